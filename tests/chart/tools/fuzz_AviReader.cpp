// Feeds arbitrary bytes to the video player's AVI reader: opening answers a result code and keeps
// nothing of a refused file; every frame of an opened one decodes or answers a null picture,
// never crashing, hanging or taking memory beyond reason.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chart/tools/DuvAviFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TAviReader reader;
    const TAviResult result = reader.OpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (result != TAviResult::Ok) {
        if (reader.IsOpen() || reader.Length() != 0) std::abort();
        return 0;
    }
    if (!reader.CanDecode()) return 0;
    // A few frames from the start and the last one, also one position past the end.
    const int start = reader.Start(), length = reader.Length();
    for (int position : {start, start + 1, start + length - 1, start + length, start - 1}) {
        const QImage frame = reader.Frame(position);
        if (!frame.isNull() && frame.format() != QImage::Format_RGB32) std::abort();
    }
    return 0;
}
