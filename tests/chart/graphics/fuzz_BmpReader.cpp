// Bitmap files from outside: reading never crashes or leaks, and what reads is written and
// read back to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart/graphics/BmpCodec.h"
#include "chart/graphics/GraphicClasses.h"

namespace {
// Both as 32-bit colours, compared a row at a time: a tall picture of few bytes must not cost
// a call per pixel.
bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    const std::size_t rowBytes = std::size_t(x.width()) * 4;
    for (int row = 0; row < x.height(); ++row)
        if (std::memcmp(x.constScanLine(row), y.constScanLine(row), rowBytes) != 0) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QImage image;
    try {
        image = ReadBitmapData(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (!SamePixels(ReadBitmapData(WriteBitmapData(image)), image)) std::abort();
    return 0;
}
