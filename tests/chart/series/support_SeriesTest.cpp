/*
 * Provides the small series, functions, chart and event listener that the series tests work with,
 * and the texts they compare. The test series log the outermost call that reaches them and then
 * pass it to the base class, so the log shows what was asked and not the work inside it. The test
 * chart draws on a recording canvas, which leaves a list of calls to inspect. The modules must be
 * started before classes are streamed, and the start can be requested any number of times.
 */
#include "support_SeriesTest.h"

#include <cmath>
#include <cstdlib>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/series/ChartSeriesModules.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace seriestest {

void StartSeriesModules()
{
    // A static local is initialised once, so later calls skip the lambda. The test classes are
    // registered after the modules are up.
    static const bool started = [] {
        enginetest::StartChartModules();
        InitializeChartSeriesModules();
        for (const TClassInfo* info : {&TTestSeries::StaticClass(), &THorizTestSeries::StaticClass(),
                                       &TThreeListSeries::StaticClass(),
                                       &TDoublingFunction::StaticClass(), &TCountingFunction::StaticClass(),
                                       &TTestChart::StaticClass()})
            RegisterClassForStreaming(*info);
        return true;
    }();
    (void)started;
}

TTestSeries::~TTestSeries()
{
    // Detaching happens while the object is still a TTestSeries; inside the base destructor,
    // virtual calls would no longer reach these overrides.
    if (ParentChart()) SetParentChart(nullptr);
}

void TTestSeries::CopyPointFromSeries(TChartSeries* source, int index)
{
    // The depth is shared by the four logging overrides. If the base code of a load calls
    // ClearPoints, the depth is then 1 and only "load" is logged. The guard lowers it again even
    // when the base call throws.
    if (depth_ == 0) Heard.push_back("copy " + std::to_string(index));
    ++depth_;
    TScopeGuard done([this] { --depth_; });
    TChartSeries::CopyPointFromSeries(source, index);
}

void TTestSeries::DeletePointAt(TChartSeries* source, int index)
{
    if (depth_ == 0) Heard.push_back("delete " + std::to_string(index));
    ++depth_;
    TScopeGuard done([this] { --depth_; });
    TChartSeries::DeletePointAt(source, index);
}

void TTestSeries::LoadFromSourceSeries(TCustomChartSeries* source)
{
    if (depth_ == 0) Heard.push_back("load");
    ++depth_;
    TScopeGuard done([this] { --depth_; });
    TChartSeries::LoadFromSourceSeries(source);
}

void TTestSeries::ClearPoints()
{
    if (depth_ == 0) Heard.push_back("clear");
    ++depth_;
    TScopeGuard done([this] { --depth_; });
    TChartSeries::ClearPoints();
}

void TTestSeries::DrawPoint(int index)
{
    // Noted before the parent check, so a series without a chart records its points too.
    DrawnPoints.push_back(index);
    if (!ParentChart()) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.Brush().SetColor(GetPointColor(index));
    const int x = GetPointScreenX(index), y = GetPointScreenY(index);
    canvas.Rectangle(x - kHalfSize, y - kHalfSize, x + kHalfSize, y + kHalfSize);
}

// Values are pixels here, so mouse tests need no axes.
int TTestSeries::PointAtScreen(int x, int y)
{
    // Both limits count: a point at X 50 answers from 47 to 53. Where squares overlap, the lowest
    // index wins.
    for (int i = 0; i < PointCount(); ++i)
        if (std::abs(XValues()->GetValueAt(i) - x) <= kHalfSize && std::abs(YValues()->GetValueAt(i) - y) <= kHalfSize)
            return i;
    return -1;
}

THorizTestSeries::THorizTestSeries(TComponent* owner) : TTestSeries(owner)
{
    MakeHorizontal();
    // A series on its side is ordered by Y, while X stays as given.
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
}

void TDoublingFunction::CalculateFromSources(TChartSeries* source)
{
    // Counted before the check, so a calculation without source or output also shows.
    ++Calculations;
    if (!source || !OutputSeries()) return;
    for (int i = 0; i < source->PointCount(); ++i)
        OutputSeries()->AddPointXY(source->XValues()->GetValueAt(i), 2 * source->YValues()->GetValueAt(i));
}

void TCountingFunction::CalculateFromSources(TChartSeries*)
{
    if (!OutputSeries()) return;
    for (int i = 0; i < 3; ++i) OutputSeries()->AddPointXY(i, i + 1);
}

void TSeriesEventLog::PanelEvent(TDuvEvent& event)
{
    // Other panel events are ignored. Both lists grow together, so one index names an event's code
    // and its series.
    if (auto* series = dynamic_cast<TDuvSeriesEvent*>(&event)) {
        Codes.push_back(series->Event);
        Series.push_back(series->Series);
    }
}

int TSeriesEventLog::Count(TSeriesEventKind code, const TCustomChartSeries* series) const
{
    int n = 0;
    // The comparison adds 1 or 0, since && binds tighter than +=.
    for (std::size_t i = 0; i < Codes.size(); ++i) n += Codes[i] == code && Series[i] == series;
    return n;
}

std::vector<TSeriesEventKind> TSeriesEventLog::CodesOf(const TCustomChartSeries* series) const
{
    std::vector<TSeriesEventKind> codes;
    for (std::size_t i = 0; i < Codes.size(); ++i)
        if (Series[i] == series) codes.push_back(Codes[i]);
    return codes;
}

TTestChart::TTestChart(TComponent* owner) : TChart(owner)
{
    SetBounds(0, 0, 400, 300);
    // Recording() casts the canvas without a check, so it must remain a TRecordingCanvas.
    ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    Legend()->SetVisible(false);
    SetView3D(false);
}

void TTestChart::Draw()
{
    // Clearing first leaves only the latest drawing's calls in the recording.
    Recording().Clear();
    DrawToCanvas(nullptr, GetPanelRect());
}

std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}

Points PointsOf(const TChartSeries& series)
{
    Points points;
    for (int i = 0; i < series.PointCount(); ++i) points.emplace_back(series.GetXValue(i), series.GetYValue(i));
    return points;
}

std::string PointArg(int x, int y) { return std::to_string(x) + ":" + std::to_string(y); }

std::string XYArgs(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::string Describe(const TChartSeries& series)
{
    // Two points may read "0:1 1:2 c=def,255 l=a,b". Colours are decimal apart from the two named
    // ones, and the raw value lists are used.
    std::string text;
    for (int i = 0; i < series.PointCount(); ++i) {
        if (i > 0) text += ' ';
        text += FloatToStr(series.XValues()->GetValueAt(i)) + ":" + FloatToStr(series.YValues()->GetValueAt(i));
    }
    if (const std::vector<TColor>* colors = series.PointColors()) {
        text += " c=";
        for (std::size_t i = 0; i < colors->size(); ++i) {
            const TColor c = (*colors)[i];
            text += (i > 0 ? "," : "") + (c == clDefault ? std::string("def") : c == clNone ? std::string("none")
                                                                                             : std::to_string(c));
        }
    }
    if (series.Labels().Count() > 0) {
        text += " l=";
        for (int i = 0; i < series.Labels().Count(); ++i) text += (i > 0 ? "," : "") + series.Labels().GetLabelText(i);
    }
    return text;
}

}  // namespace seriestest
