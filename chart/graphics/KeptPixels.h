#pragma once
// The pixels a canvas's picture has under a rectangle, kept before something is drawn so that
// the drawing can be asked afterwards whether it changed any of them.
#include <QRect>
#include <cstdint>
#include <vector>

class QImage;
class TDuvCanvas;

class TKeptPixels {
public:
    // Keeps the pixels under area (the canvas's coordinates, through the painter's transform,
    // a pixel more on each side). False, keeping nothing, when the canvas does not draw into a
    // picture it can read back (a printer, a file, a recording).
    bool Keep(TDuvCanvas& canvas, const QRect& area);
    // Whether the kept pixels are still as they were.
    bool Unchanged() const;

private:
    const QImage* image_ = nullptr;
    QRect pixels_;
    std::vector<std::uint8_t> kept_;
};
