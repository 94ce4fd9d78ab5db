#pragma once
// What the picture tests of figures drawn with and without a shortcut share: every canvas a chart
// can have, the chart drawn on one of them, and the count of pixels two pictures differ in.
#include <QImage>
#include <string>
#include <vector>

class TChart;

namespace canvaspictures {

struct TCanvasCase {
    std::string ClassName;
    bool SmoothingOff = false;
    std::string Name() const { return ClassName + (SmoothingOff ? " not smoothed" : ""); }
};

// Every canvas class listed, and each smooth one with its smoothing off as well.
std::vector<TCanvasCase> CanvasCases();
// The chart draws on the canvas of the case; false when it took another class.
bool DrawOn(TChart& chart, const TCanvasCase& canvas);
// -1 for pictures of different sizes.
long DifferentPixels(const QImage& a, const QImage& b);

}  // namespace canvaspictures
