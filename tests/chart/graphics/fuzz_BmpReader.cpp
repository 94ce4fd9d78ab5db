// Bitmap files from outside: reading never crashes or leaks, and what reads is written and
// read back to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart/graphics/BmpCodec.h"
#include "chart/graphics/GraphicClasses.h"

namespace {
bool SameRows(const QImage& x, const QImage& y)
{
    const std::size_t rowBytes = (std::size_t(x.width()) * x.depth() + 7) / 8;
    for (int row = 0; row < x.height(); ++row)
        if (std::memcmp(x.constScanLine(row), y.constScanLine(row), rowBytes) != 0) return false;
    return true;
}

// Compared a row at a time, and as they are when both have one format and palette: a tall
// picture of few bytes must cost neither a call per pixel nor copies four times its size.
bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return false;
    if (a.format() == b.format() && a.colorTable() == b.colorTable() && a.depth() >= 8) return SameRows(a, b);
    return SameRows(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32));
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
