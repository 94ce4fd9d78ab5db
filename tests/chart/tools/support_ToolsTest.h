#pragma once
// Start-up of the tools tests: every chart module up to the tools, once per test program, as the
// program starts them; a chart's file as the tools tests compare it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/graphics/RecordingCanvas.h"

class TChart;
class TFormDuvTools;

namespace toolstest {

void StartToolsModules();

// As a fixture's first member: the modules start before the fixture's chart is made, which
// takes its default canvas from them.
struct TModulesStarted {
    TModulesStarted() { StartToolsModules(); }
};

// The chart's file with its points, binary or as text.
std::string Saved(TChart& chart, bool text = false);
// The chart's file, binary and as text, read into a new chart and written again gives the same
// bytes; check then looks at the chart read.
void ExpectFileReadsBack(TChart& chart, const std::function<void(TChart& loaded)>& check);
// A chart named "Chart1" read from file.
std::unique_ptr<TChart> Loaded(const std::string& file);
// The tools fuzz target's seeds <name>.bin and <name>.txt hold the chart's files (both forms);
// QB_UPDATE_SEEDS in the environment writes them anew first.
void ExpectSeedsHoldChart(TChart& chart, const std::string& name);
// A chart as the drawing tests take it: flat, without legend and title, of that size, drawing
// on the recording canvas unless the real one is asked for.
void PlainChart(TChart& chart, int width, int height, bool recording = true);
// A recording canvas that also notes the rectangles blending begins over.
class TBlendRecordingCanvas : public TRecordingCanvas {
public:
    std::vector<TRect> Blends;
    TDuvBlend* BeginBlending(const TRect& rect, int transparency) override
    {
        Blends.push_back(rect);
        return TRecordingCanvas::BeginBlending(rect, transparency);
    }
};
// The chart editor's Tools page for the chart, shown at 520 x 330 with its events run.
std::unique_ptr<TFormDuvTools> ShownToolsPage(TChart& chart);
// A chart file holding a tool of the class whose stored axis lies outside the axis list fails
// to read, and the chart is left without tools.
void ExpectAxisOutsideFailsRead(const std::string& toolClass);

}  // namespace toolstest
