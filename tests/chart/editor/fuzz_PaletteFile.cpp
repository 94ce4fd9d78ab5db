// Any bytes as a colour palette file: colours, or a refusal naming a line. Never a crash.
#include <cassert>
#include <cstdint>
#include <string>

#include "chart/editor/DuvEdiGene.h"
#include "platform/core/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<TColor> colors = ReadColorPaletteText(bytes);
        // What was read writes and reads back the same.
        assert(ReadColorPaletteText(ColorPaletteText(colors)) == colors);
    } catch (const EConvertError& error) {
        assert(std::string(error.what()).starts_with("Line "));
    }
    return 0;
}
