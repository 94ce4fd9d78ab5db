// The demos of the tools that work on one series (or a pair of them) and of the tools that add
// panels of series data to the chart.
#include "chart/demos/DuvToolsGalleryDemos.h"

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series-ext/DuvFibonacci.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaceTool.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/tools/DuvClusteringTool.h"
#include "chart/series/DuvSeriesStats.h"
#include "chart/series/GanttCh.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvDataTableTool.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/DuvExtraLegendTool.h"
#include "chart/tools/DuvGanttTool.h"
#include "chart/tools/DuvPageNumTool.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSelectorTool.h"
#include "chart/tools/DuvSeriesBandTool.h"
#include "chart/tools/DuvSeriesRegion.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/Random.h"
#include "platform/core/StringList.h"
#include "platform/ui/Controls.h"

namespace {

// One more series of the class on the demo chart, owned with the rest of the demo.
TChartSeries& AddSeries(TToolDemos& demos, TChart& chart, const TClassInfo& seriesClass, int points)
{
    TChartSeries& series = *CreateChartSeries(demos.Owner(), &chart, seriesClass);
    // A count of 0 asks for the default number of sample values, as in DemoChart, so a caller that
    // passes 0 gets a second series filled the same way as the first.
    series.FillSampleValues(points);
    return series;
}

// Halfway between the lowest and highest Y value: a range of 20 to 80 gives 50. The range is read
// at the time of the call, so the series must already hold its final values. A later refill does
// not move a bound that was set from this result.
double MiddleY(TChartSeries& series) { return (series.MinYValue() + series.MaxYValue()) / 2; }

}  // namespace

// Appends one row per tool; nothing is built here. TToolDemos::BuildFor runs a row's set-up later,
// when the chart already has its first series, the shared look and one tool of the row's class.
// The static_casts in the set-ups are unchecked, so the tool and series class names in a row must
// change together with the casts below them. An empty series class means that the first series is
// a line.
void AddSeriesToolDemos(std::vector<TToolDemoRow>& rows)
{
    rows.push_back({"TSurfaceNearestTool", "Move mouse over Surface to highlight cells", "TSurfaceSeries",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        TToolDemosBase::SetDemoView3D(chart);
                        auto& surface = static_cast<TSurfaceSeries&>(DemoFirstSeries(chart));
                        surface.SetHideCells(true);
                        // DemoChart has already filled the series with its default count; this
                        // call asks for 20 instead.
                        surface.FillSampleValues(20);
                        static_cast<TSurfaceNearestTool&>(tool).SetSeries(&surface);
                        // A second tool beside the one the row is about, created in the same tool
                        // list and therefore released with the chart.
                        AddDemoTool<TRotateTool>(chart);
                        chart.LeftWall()->SetVisible(false);
                        chart.BackWall()->SetVisible(false);
                    }});
    rows.push_back({"TDragPointTool", "Click and drag Series points", "TPointSeries",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& points = static_cast<TPointSeries&>(DemoFirstSeries(chart));
                        points.FillSampleValues(10);
                        points.SetColorEachPoint(true);
                        points.SetCursor(crHandPoint);
                        // The tool made by DemoChartWithTool is not tied to a series yet; this
                        // call names the one whose points can be dragged.
                        static_cast<TDragPointTool&>(tool).SetSeries(&points);
                        TDuvShadow& shadow = *points.Pointer().GetShadow();
                        shadow.SetVisible(true);
                        shadow.SetSize(6);
                    }});
    rows.push_back({"TExtraLegendTool", "Show additional Legend panels", "TBarSeries",
                    [](TToolDemos& demos, TChart& chart, TDuvCustomTool& tool) {
                        // The chart now has two bar series, both with the default number of
                        // values. The new one gets index 1, so DemoFirstSeries still answers the
                        // original.
                        TChartSeries& second = AddSeries(demos, chart, TBarSeries::StaticClass(), 0);
                        // DemoChart hides the legend, so it is switched back on here to stand next
                        // to the extra one.
                        chart.Legend()->SetVisible(true);
                        chart.Legend()->GetTitle()->AssignText("Legend");
                        auto& extra = static_cast<TExtraLegendTool&>(tool);
                        extra.SetSeries(&second);
                        TChartLegend& legend = *extra.Legend();
                        legend.GetTitle()->AssignText("Extra Legend");
                        // Places the panel 100 in from the chart's right edge: a chart 400 wide
                        // gives a left of 300. The width is read once, during set-up, and
                        // DemoChart starts the chart at no less than 100 wide, which keeps this
                        // from going below zero.
                        legend.SetLeft(chart.Width() - 100);
                        legend.SetTop(100);
                    }});
    rows.push_back({"TGanttTool", "Click Gantt bars to drag and resize", "TGanttSeries",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        chart.SetView3D(false);
                        auto& gantt = static_cast<TGanttSeries&>(DemoFirstSeries(chart));
                        gantt.FillSampleValues(10);
                        gantt.Pointer().SetVertSize(10);
                        gantt.Pointer().GetShadow()->SetVisible(true);
                        static_cast<TGanttTool&>(tool).SetSeries(&gantt);
                    }});
    rows.push_back({"TPieTool", "Move mouse over Pie slices", "TPieSeries",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        // Replaces the depth for this chart only. SetDemoView3D is not used here,
                        // so the other view options stay as DemoChart left them.
                        chart.SetChart3DPercent(70);
                        auto& pie = static_cast<TPieSeries&>(DemoFirstSeries(chart));
                        static_cast<TPieTool&>(tool).SetSeries(&pie);
                        pie.Pen().SetColor(clGray);
                        pie.Pen().SetWidth(3);
                        pie.Shadow().SetSize(20);
                        pie.Shadow().SetVisible(true);
                    }});
    rows.push_back({"TSeriesStatsTool", "Statistics of Series data", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& stats = static_cast<TSeriesStatsTool&>(tool);
                        // The series has to be set before FillStatistics below, which reports on
                        // the series the tool is tied to. The data is the default sample that
                        // DemoChart made, as this demo does not refill it.
                        stats.SetSeries(&DemoFirstSeries(chart));
                        auto& annotation = AddDemoTool<TAnnotationTool>(chart);
                        annotation.Shape().SetTransparency(10);
                        annotation.Shape().SetLeft(80);
                        annotation.Shape().SetTop(30);
                        TStringList lines;
                        // The statistics are taken once and copied into the annotation as plain
                        // text. If the series changes afterwards, the text stays as it is until
                        // FillStatistics and SetText run again.
                        stats.FillStatistics(lines);
                        std::string text;
                        // The separator goes in front of each line but the first, so lines a, b
                        // and c are joined without a break at the start or end, and an empty list
                        // leaves the text empty. The parentheses are needed because + binds
                        // tighter than the conditional operator.
                        for (int i = 0; i < lines.Count(); ++i) text += (i > 0 ? LibraryLineSeparator : "") + lines[i];
                        annotation.SetText(text);
                    }});
    rows.push_back({"TSeriesBandTool", "Fill the region between two Series", "",
                    [](TToolDemos& demos, TChart& chart, TDuvCustomTool& tool) {
                        chart.SetView3D(false);
                        TChartSeries& first = DemoFirstSeries(chart);
                        // Both series get 10 points, so the two edges of the band have the same
                        // number of values. This must also come before MiddleY(first) below, which
                        // reads the range of the refilled data.
                        first.FillSampleValues(10);
                        TChartSeries& second = AddSeries(demos, chart, TLineSeries::StaticClass(), 10);
                        first.Pen().SetWidth(3);
                        second.Pen().SetWidth(3);
                        auto& band = static_cast<TSeriesBandTool&>(tool);
                        band.SetSeries(&first);
                        // The band needs both edges: SetSeries names the first and SetSeries2 the
                        // second.
                        band.SetSeries2(&second);
                        band.SetBoundValue(MiddleY(first));
                        band.Gradient()->SetVisible(true);
                        band.Gradient()->SetStartColor(0xC0C0C0);
                        band.Pen().SetVisible(true);
                    }});
    rows.push_back({"TSelectorTool", "Click to select Chart items", "TBarSeries",
                    [](TToolDemos& demos, TChart& chart, TDuvCustomTool& tool) {
                        DemoFirstSeries(chart).FillSampleValues(4);
                        // The legend is hidden by DemoChart and has to be visible here, since the
                        // selection below starts on it.
                        chart.Legend()->SetVisible(true);
                        AddSeries(demos, chart, TBarSeries::StaticClass(), 4);
                        // The annotation, title and footer give the user more items to click
                        // besides the bars, axes and legend.
                        auto& annotation = AddDemoTool<TAnnotationTool>(chart);
                        annotation.SetText("Click me");
                        annotation.SetPosition(ppLeftBottom);
                        chart.Title()->SetTransparent(false);
                        chart.Foot()->AssignText("Footer text");
                        chart.Foot()->SetTransparent(false);
                        auto& selector = static_cast<TSelectorTool&>(tool);
                        // Part is written directly as a field, so SelectionChanged is called by
                        // hand right after it to make the tool take notice of the new selection.
                        // The order matters: the call has to see the legend as the selected part.
                        selector.Part.Part = cpLegend;
                        selector.SelectionChanged();
                    }});
    rows.push_back({"TPageNumTool", "Shows Page numbering", "TBarSeries",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        DemoFirstSeries(chart).FillSampleValues(25);
                        // With 25 values and 5 per page the chart gets 5 pages, which gives the
                        // page buttons something to step through.
                        chart.Pages()->SetMaxPointsPerPage(5);
                        static_cast<TPageNumTool&>(tool).SetShowButtons(true);
                    }});
    rows.push_back({"TDataTableTool", "Displays a grid with Series data", "TBarSeries",
                    [](TToolDemos& demos, TChart& chart, TDuvCustomTool& tool) {
                        TChartSeries& first = DemoFirstSeries(chart);
                        first.FillSampleValues(4);
                        TChartSeries& second = AddSeries(demos, chart, TBarSeries::StaticClass(), 4);
                        // Both series get the same format, with two decimals, so 12.5 is written
                        // as 12.50.
                        first.SetValueFormat("#.00");
                        second.SetValueFormat("#.00");
                        // The brush is reached through the base tool type, so no cast is needed.
                        // TColor keeps red in the lowest byte, as RandomColor builds it, so this
                        // is red 255, green 251 and blue 240, a pale cream.
                        tool.Brush().SetColor(0xF0FBFF);
                    }});
    rows.push_back({"TSeriesRegionTool", "Fills region between Series and value", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        TChartSeries& series = DemoFirstSeries(chart);
                        auto& region = static_cast<TSeriesRegionTool&>(tool);
                        region.SetSeries(&series);
                        // With the origin at the middle of the values, the curve runs on both
                        // sides of it: values from 10 to 50 put the origin at 30.
                        region.SetOrigin(MiddleY(series));
                        // The two bounds cover the full X range of the series, so the region
                        // reaches from the first to the last X value. Narrower bounds would fill
                        // only a part.
                        region.SetLowerBound(series.MinXValue());
                        region.SetUpperBound(series.MaxXValue());
                        region.Gradient()->SetVisible(true);
                        region.Pen().SetColor(clNavy);
                        region.Pen().SetVisible(true);
                    }});
    rows.push_back({"TFibonacciTool", "Fibonnaci financial arcs or fans", "TCandleSeries",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        TChartSeries& candle = DemoFirstSeries(chart);
                        auto& fibonacci = static_cast<TFibonacciTool&>(tool);
                        fibonacci.SetSeries(&candle);
                        // For an empty series this is -1 and the block below is skipped, because
                        // there is no first or last value to read.
                        const int last = candle.PointCount() - 1;
                        if (last >= 0) {
                            const TChartValueList& xs = *candle.XValues();
                            const TChartValueList& ys = *candle.YValues();
                            // The start lies halfway between the first and last point, and the end
                            // 30 % of their distance further on. X from 0 to 100 gives 50 and 80;
                            // Y falling from 200 to 100 gives 150 and 120, so the line follows the
                            // direction of the data. With a single point, start and end coincide.
                            const double startX = (xs[0] + xs[last]) / 2;
                            const double startY = (ys[0] + ys[last]) / 2;
                            fibonacci.SetStartX(startX);
                            fibonacci.SetEndX(startX + 0.3 * (xs[last] - xs[0]));
                            fibonacci.SetStartY(startY);
                            fibonacci.SetEndY(startY + 0.3 * (ys[last] - ys[0]));
                        }
                        TFibonacciLevels& levels = *fibonacci.Levels();
                        // Only the last level is recoloured, and only when there is one, as index
                        // Count() - 1 would be -1 for an empty list.
                        if (levels.Count() > 0) levels.Level(levels.Count() - 1)->Pen()->SetColor(clGreen);
                        fibonacci.LabelsFont()->SetStyle(TFontStyles{fsBold});
                        fibonacci.LabelsFont()->SetName("Verdana");
                    }});
    rows.push_back({"TClusteringTool", "Points grouped into clusters", "TPointSeries",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& points = static_cast<TPointSeries&>(DemoFirstSeries(chart));
                        // Removes the sample values from DemoChart; otherwise they would be mixed
                        // with the 100 random points added below.
                        points.ClearPoints();
                        for (int i = 0; i < 100; ++i) {
                            // X is drawn in a statement of its own because C++ does not fix the
                            // order in which arguments are evaluated. With both calls inside
                            // AddPointXY, the same random sequence could give swapped coordinates
                            // on another compiler.
                            const int x = Random(1000);
                            points.AddPointXY(x, Random(1000));
                        }
                        points.Pointer().SetDraw3D(false);
                        auto& clustering = static_cast<TClusteringTool&>(tool);
                        clustering.SetTransparency(50);
                        clustering.Centers()->SetVisible(true);
                        clustering.Centroids()->SetVisible(true);
                        clustering.SetSeries(&points);
                        clustering.SetShowBounds(true);
                        // Runs last, when the points are in place and the tool knows its series;
                        // points added later are not part of this run.
                        clustering.RunClustering();
                    }});
    rows.push_back({"TScrollPagerTool", "Showing portion of total Series", "TFastLineSeries",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        TChartSeries& line = DemoFirstSeries(chart);
                        // A long series, so that the portion shown is clearly smaller than the
                        // whole.
                        line.FillSampleValues(1000);
                        static_cast<TScrollPagerTool&>(tool).SetSeries(&line);
                    }});
}
