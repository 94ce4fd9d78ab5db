#pragma once
// What the tests of the brick, line, pipe, image and 3D bar series share: a canvas that records
// every blend step beside the drawing, and short-hands for the recorded calls.
#include <string>
#include <vector>

#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/support_SeriesTest.h"

namespace specialtest {

// The recording canvas, with "Blend.Rect(l,t,r,b)" and "Blend.Onto(percent)" recorded for each
// step of a blend.
class TBlendRecordingCanvas : public TRecordingCanvas {
protected:
    TDuvBlend* CreateBlend(const TRect& rect) override;
};

// A test chart drawing on that canvas.
void UseBlendRecording(seriestest::TTestChart& chart);

// "Name(args)" of the recorded calls whose name is one of names.
std::vector<std::string> CallsNamed(seriestest::TTestChart& chart, const std::vector<std::string>& names);

// "Name(a,b,...)".
std::string Call(const std::string& name, const std::vector<int>& args);

// A width x height chart on the real canvas, flat or in 3D, without legend, for pictures.
void PreparePictureChart(TChart& chart, int width, int height, bool view3D);
// The same at 360 x 240, the size of most special series pictures.
void PreparePictureChart(TChart& chart, bool view3D);
// The chart's panel picture matches the fixture chart/series-ext/<name>.png (QB_UPDATE_PICTURES
// writes it anew; look at it before committing).
void ExpectChartPicture(TChart& chart, const std::string& name);

}  // namespace specialtest
