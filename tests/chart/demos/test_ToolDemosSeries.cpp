/*
 * Checks the gallery's demos for tools that work on series, legends and pages, first by their
 * settings and then by how they behave. Expectations holds a row per tool class, and CheckEachDemo
 * runs each row's lambda on the chart shown. The remaining tests select one demo, draw its host
 * widget where screen positions matter, and compare the tool's results with the chart's own data.
 * Where random data could sway the outcome, the seed is set before Select, so that the chart is
 * filled the same way on each run.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <functional>
#include <set>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series-ext/DuvFibonacci.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaceTool.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "chart/tools/DuvClusteringTool.h"
#include "chart/series/DuvSeriesStats.h"
#include "chart/series/GanttCh.h"
#include "chart/series/Series.h"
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
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/Random.h"
#include "platform/core/StringList.h"
#include "platform/ui/Controls.h"

namespace {

using SeriesToolDemos = demostest::DemoFixture;

// The nth tool of the class on the chart; none when it has fewer.
template <class T>
T* ToolOf(TChart& chart, int nth = 0)
{
    // The counter drops only on a tool of the wanted class, because the test for the tool comes
    // before nth-- in the condition. With nth 1 the first match compares 1 with 0 and lowers it,
    // and the second match is returned.
    for (int i = 0; i < chart.Tools()->Count(); ++i)
        if (auto* tool = dynamic_cast<T*>(chart.Tools()->GetTool(i)); tool && nth-- == 0) return tool;
    return nullptr;
}

// Asks for tool 0, 1, 2 and so on until none is found, so the first index without a tool is the
// count. With two tools, index 2 answers null and the result is 2.
template <class T>
int ToolCount(TChart& chart)
{
    int count = 0;
    while (ToolOf<T>(chart, count)) ++count;
    return count;
}

// The cast is unchecked and the index must exist, so rows that read series 1 first assert that
// there are two. Rows that need a particular series class use dynamic_cast on the result.
TChartSeries& SeriesOf(TChart& chart, int index) { return *static_cast<TChartSeries*>(chart.GetSeries(index)); }

// Halfway between the lowest and the highest Y value, not the average of the points: values 10, 12
// and 30 give 20.
double MiddleY(TChartSeries& series) { return (series.MinYValue() + series.MaxYValue()) / 2; }


using demostest::TDemoExpectation;

// The table is built on the first call and lives until the program ends, so the reference handed
// out stays valid.
const std::vector<TDemoExpectation>& Expectations()
{
    static const std::vector<TDemoExpectation> rows = {
        {"TSurfaceNearestTool",
         [](TChart& chart) {
             demostest::ExpectDemoView3D(chart);
             auto& surface = dynamic_cast<TSurfaceSeries&>(SeriesOf(chart, 0));
             EXPECT_TRUE(surface.HideCells());
             EXPECT_GT(surface.PointCount(), 0);
             // The tool has to point to the same series object that the chart shows, as it does in
             // the other rows that compare Series() with an address.
             EXPECT_EQ(ToolOf<TSurfaceNearestTool>(chart)->Series(), &surface);
             EXPECT_EQ(ToolCount<TRotateTool>(chart), 1);
             EXPECT_FALSE(chart.LeftWall()->Visible());
             EXPECT_FALSE(chart.BackWall()->Visible());
         }},
        {"TDragPointTool",
         [](TChart& chart) {
             auto& points = dynamic_cast<TPointSeries&>(SeriesOf(chart, 0));
             EXPECT_EQ(points.PointCount(), 10);
             EXPECT_TRUE(points.ColorEachPoint());
             EXPECT_EQ(points.Cursor(), crHandPoint);
             EXPECT_EQ(ToolOf<TDragPointTool>(chart)->Series(), &points);
             // PeekShadow can answer null, so the pointer is asserted before the settings behind
             // it are read.
             ASSERT_NE(points.Pointer().PeekShadow(), nullptr);
             EXPECT_TRUE(points.Pointer().PeekShadow()->Visible());
             EXPECT_EQ(points.Pointer().PeekShadow()->GetSize(), 6);
         }},
        {"TExtraLegendTool",
         [](TChart& chart) {
             ASSERT_EQ(chart.CountSeries(), 2);
             EXPECT_EQ(SeriesOf(chart, 1).ClassType().Name(), "TBarSeries");
             EXPECT_TRUE(chart.Legend()->Visible());
             EXPECT_EQ(chart.Legend()->GetTitle()->Text(), "Legend");
             auto* extra = ToolOf<TExtraLegendTool>(chart);
             EXPECT_EQ(extra->Series(), chart.GetSeries(1));
             // This legend belongs to the tool and is separate from chart.Legend(), which is why
             // the two have titles of their own.
             TChartLegend& legend = *extra->Legend();
             EXPECT_EQ(legend.GetTitle()->Text(), "Extra Legend");
             // The position is measured from the right side of the chart: a chart 400 wide puts
             // the extra legend at 300.
             EXPECT_EQ(legend.Left(), chart.Width() - 100);
             EXPECT_EQ(legend.Top(), 100);
         }},
        {"TGanttTool",
         [](TChart& chart) {
             EXPECT_FALSE(chart.View3D());
             auto& gantt = dynamic_cast<TGanttSeries&>(SeriesOf(chart, 0));
             EXPECT_EQ(gantt.PointCount(), 10);
             EXPECT_EQ(gantt.Pointer().VertSize(), 10);
             ASSERT_NE(gantt.Pointer().PeekShadow(), nullptr);
             EXPECT_TRUE(gantt.Pointer().PeekShadow()->Visible());
             EXPECT_EQ(ToolOf<TGanttTool>(chart)->Series(), &gantt);
         }},
        {"TPieTool",
         [](TChart& chart) {
             EXPECT_EQ(chart.Chart3DPercent(), 70);
             auto& pie = dynamic_cast<TPieSeries&>(SeriesOf(chart, 0));
             EXPECT_EQ(ToolOf<TPieTool>(chart)->Series(), &pie);
             EXPECT_EQ(pie.Pen().Color(), clGray);
             EXPECT_EQ(pie.Pen().Width(), 3);
             EXPECT_TRUE(pie.Shadow().Visible());
             EXPECT_EQ(pie.Shadow().GetSize(), 20);
         }},
        {"TSeriesStatsTool",
         [](TChart& chart) {
             auto* stats = ToolOf<TSeriesStatsTool>(chart);
             EXPECT_EQ(stats->Series(), chart.GetSeries(0));
             // The statistics are shown by a second tool on the same chart, so the row checks the
             // annotation's text as well as the statistics tool's series.
             auto* annotation = ToolOf<TAnnotationTool>(chart);
             ASSERT_NE(annotation, nullptr);
             EXPECT_EQ(annotation->Shape().Transparency(), 10);
             EXPECT_EQ(annotation->Shape().Left(), 80);
             EXPECT_EQ(annotation->Shape().Top(), 30);
             // The annotation shows the report line by line.
             TStringList lines;
             // The report is worked out afresh from the series, so the comparison holds for
             // whatever data the demo is filled with.
             stats->FillStatistics(lines);
             // With more than one line the join below has at least one separator in it, so the
             // line breaks are compared too.
             ASSERT_GT(lines.Count(), 1);
             std::string text;
             for (int i = 0; i < lines.Count(); ++i) text += (i > 0 ? LibraryLineSeparator : "") + lines[i];
             EXPECT_EQ(annotation->Text(), text);
         }},
        {"TSeriesBandTool",
         [](TChart& chart) {
             EXPECT_FALSE(chart.View3D());
             ASSERT_EQ(chart.CountSeries(), 2);
             TChartSeries& first = SeriesOf(chart, 0);
             TChartSeries& second = SeriesOf(chart, 1);
             EXPECT_EQ(second.ClassType().Name(), "TLineSeries");
             EXPECT_EQ(first.PointCount(), 10);
             EXPECT_EQ(second.PointCount(), 10);
             EXPECT_EQ(first.Pen().Width(), 3);
             EXPECT_EQ(second.Pen().Width(), 3);
             auto* band = ToolOf<TSeriesBandTool>(chart);
             EXPECT_EQ(band->Series(), &first);
             EXPECT_EQ(band->Series2(), &second);
             // The bound is derived from the first series only; the second has no part in it.
             EXPECT_DOUBLE_EQ(band->BoundValue(), MiddleY(first));
             EXPECT_TRUE(band->Gradient()->Visible());
             EXPECT_EQ(band->Gradient()->StartColor(), 0xC0C0C0);
             EXPECT_TRUE(band->Pen().Visible());
             // Two series of ten points give a band to fill.
             EXPECT_GT(band->Polygons().Count(), 0);
         }},
        {"TSelectorTool",
         [](TChart& chart) {
             ASSERT_EQ(chart.CountSeries(), 2);
             EXPECT_EQ(SeriesOf(chart, 0).PointCount(), 4);
             EXPECT_EQ(SeriesOf(chart, 1).PointCount(), 4);
             EXPECT_EQ(SeriesOf(chart, 1).ClassType().Name(), "TBarSeries");
             EXPECT_TRUE(chart.Legend()->Visible());
             auto* annotation = ToolOf<TAnnotationTool>(chart);
             ASSERT_NE(annotation, nullptr);
             EXPECT_EQ(annotation->Text(), "Click me");
             EXPECT_EQ(annotation->Position(), ppLeftBottom);
             EXPECT_FALSE(chart.Title()->Transparent());
             EXPECT_FALSE(chart.Foot()->Transparent());
             EXPECT_EQ(chart.Foot()->Text(), "Footer text");
         }},
        {"TPageNumTool",
         [](TChart& chart) {
             EXPECT_EQ(SeriesOf(chart, 0).PointCount(), 25);
             EXPECT_EQ(chart.Pages()->MaxPointsPerPage(), 5);
             auto* pages = ToolOf<TPageNumTool>(chart);
             // The expected text is made from the tool's own format with page 1 of 5, so the check
             // doesn't depend on the wording of that format.
             EXPECT_TRUE(pages->ShowButtons());
             // 25 points at 5 a page: the first of five pages.
             EXPECT_EQ(pages->GetText(), FillPageFormat(pages->Format(), 1, 5));
         }},
        {"TDataTableTool",
         [](TChart& chart) {
             ASSERT_EQ(chart.CountSeries(), 2);
             for (int i = 0; i < 2; ++i) {
                 EXPECT_EQ(SeriesOf(chart, i).ClassType().Name(), "TBarSeries");
                 EXPECT_EQ(SeriesOf(chart, i).PointCount(), 4);
                 EXPECT_EQ(SeriesOf(chart, i).ValueFormat(), "#.00");
             }
             auto* table = ToolOf<TDataTableTool>(chart);
             EXPECT_EQ(table->Brush().Color(), 0xF0FBFF);
             // Both series show, with two decimals.
             EXPECT_EQ(table->CalcLayout().Shown.size(), 2U);
             const std::string value = TDataTableTool::FormattedValue(SeriesOf(chart, 0), 0);
             // Guards the index below: the size is unsigned, so taking 3 from a shorter string
             // would wrap round to a huge number.
             ASSERT_GE(value.size(), 3U);
             // Two decimals put the point third from the end: in "12.50" the size is 5 and index 2
             // holds the point.
             EXPECT_EQ(value[value.size() - 3], '.');
         }},
        {"TSeriesRegionTool",
         [](TChart& chart) {
             TChartSeries& series = SeriesOf(chart, 0);
             auto* region = ToolOf<TSeriesRegionTool>(chart);
             EXPECT_EQ(region->Series(), &series);
             // The region starts from the middle of the series' Y range, and its bounds below take
             // in the full X range, from the lowest to the highest value.
             EXPECT_DOUBLE_EQ(region->Origin(), MiddleY(series));
             EXPECT_DOUBLE_EQ(region->LowerBound(), series.MinXValue());
             EXPECT_DOUBLE_EQ(region->UpperBound(), series.MaxXValue());
             EXPECT_TRUE(region->Gradient()->Visible());
             EXPECT_EQ(region->Pen().Color(), clNavy);
             EXPECT_TRUE(region->Pen().Visible());
         }},
        {"TFibonacciTool",
         [](TChart& chart) {
             TChartSeries& candle = SeriesOf(chart, 0);
             auto* fibonacci = ToolOf<TFibonacciTool>(chart);
             EXPECT_EQ(fibonacci->Series(), &candle);
             const int last = candle.PointCount() - 1;
             // The formulas below need a first and a last point that are different, so a series
             // with one point or none stops the row.
             ASSERT_GT(last, 0);
             const TChartValueList& xs = *candle.XValues();
             const TChartValueList& ys = *candle.YValues();
             // The line starts midway between the first and last points and runs on by 0.3 of the
             // distance between them. With X from 0 to 100 it goes from 50 to 80; with Y from 20
             // to 40 it goes from 30 to 36. When the last Y is below the first, the end lies below
             // the start.
             const double startX = (xs[0] + xs[last]) / 2, startY = (ys[0] + ys[last]) / 2;
             EXPECT_DOUBLE_EQ(fibonacci->StartX(), startX);
             EXPECT_DOUBLE_EQ(fibonacci->EndX(), startX + 0.3 * (xs[last] - xs[0]));
             EXPECT_DOUBLE_EQ(fibonacci->StartY(), startY);
             EXPECT_DOUBLE_EQ(fibonacci->EndY(), startY + 0.3 * (ys[last] - ys[0]));
             TFibonacciLevels& levels = *fibonacci->Levels();
             // At least two levels are needed, or the last and the first compared below would be
             // the same one.
             ASSERT_GT(levels.Count(), 1);
             EXPECT_EQ(levels.Level(levels.Count() - 1)->Pen()->Color(), clGreen);
             // The first level must not be green, which shows that the colour was given to the
             // last level and not to the whole set.
             EXPECT_NE(levels.Level(0)->Pen()->Color(), clGreen);
             EXPECT_TRUE(fibonacci->LabelsFont()->Style().Contains(fsBold));
             EXPECT_EQ(fibonacci->LabelsFont()->Name(), "Verdana");
         }},
        {"TClusteringTool",
         [](TChart& chart) {
             auto& points = dynamic_cast<TPointSeries&>(SeriesOf(chart, 0));
             ASSERT_EQ(points.PointCount(), 100);
             for (int i = 0; i < points.PointCount(); ++i) {
                 const double x = (*points.XValues())[i], y = (*points.YValues())[i];
                 // Each coordinate lies from 0 up to but not including 1000. The index is added to
                 // the message so that a failure names the point.
                 EXPECT_TRUE(x >= 0 && x < 1000 && y >= 0 && y < 1000) << i;
             }
             EXPECT_FALSE(points.Pointer().Draw3D());
             auto* clustering = ToolOf<TClusteringTool>(chart);
             EXPECT_EQ(clustering->Series(), &points);
             EXPECT_EQ(clustering->Transparency(), 50);
             EXPECT_TRUE(clustering->Centers()->Visible());
             EXPECT_TRUE(clustering->Centroids()->Visible());
             EXPECT_TRUE(clustering->ShowBounds());
         }},
        {"TScrollPagerTool",
         [](TChart& chart) {
             EXPECT_EQ(SeriesOf(chart, 0).PointCount(), 1000);
             EXPECT_EQ(ToolOf<TScrollPagerTool>(chart)->Series(), chart.GetSeries(0));
         }},
    };
    return rows;
}

// Each row's settings, read back from the chart the gallery shows; with QB_EDITOR_SHOTS naming a
// folder, a picture of each demo goes there.
TEST_F(SeriesToolDemos, EachDemoIsSetUpAsItsRowSays)
{
    CheckEachDemo(Expectations());
}

// The selector demo starts with the legend selected: once drawn, the four handles sit on the
// legend's corners.
TEST_F(SeriesToolDemos, SelectorStartsWithTheLegendSelected)
{
    TChart* chart = Select("TSelectorTool");
    ASSERT_NE(chart, nullptr);
    auto* selector = ToolOf<TSelectorTool>(*chart);
    ASSERT_NE(selector, nullptr);
    // Read before anything is drawn, so the selection has to come from the demo's set-up and not
    // from painting.
    EXPECT_EQ(selector->Part.Part, cpLegend);
    // The grab draws the chart, which settles the legend's bounds and the handles that are read
    // next.
    EXPECT_FALSE(gallery->PanelDemos->findChild<TDuvPanelHost*>()->grab().isNull());
    const TRect legend = chart->Legend()->Bounds;
    // A legend without width would have its left and right corners in the same place, and the
    // comparison would lose its meaning.
    ASSERT_GT(legend.Right - legend.Left, 0);
    const std::vector<TRect> handles = selector->HandleRects();
    ASSERT_EQ(handles.size(), 4U);
    // Sets leave out the order in which the handles are listed. Two handles with the same centre
    // would become one entry, and the set would then be short of a corner.
    std::set<std::pair<int, int>> centres;
    // The centre is found in whole pixels: a handle from 10 to 16 has its centre at 13.
    for (const TRect& r : handles) centres.insert({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    const std::set<std::pair<int, int>> corners{{legend.Left, legend.Top},
                                                {legend.Left, legend.Bottom},
                                                {legend.Right, legend.Top},
                                                {legend.Right, legend.Bottom}};
    EXPECT_EQ(centres, corners);
}

// The clustering demo has its clusters before anything is clicked: every one of the 100 points
// in a cluster, and the points coloured by cluster.
TEST_F(SeriesToolDemos, ClusteringRunsAtOnce)
{
    // The seed comes before Select, since the demo's points are already in place when Select
    // returns.
    SetRandSeed(1);
    TChart* chart = Select("TClusteringTool");
    ASSERT_NE(chart, nullptr);
    auto* clustering = ToolOf<TClusteringTool>(*chart);
    ASSERT_NE(clustering, nullptr);
    // The clusters are read straight after the selection, with no click or explicit run in
    // between, so null here means that the demo did not cluster by itself.
    TCluster* clusters = clustering->CurrentClusters();
    ASSERT_NE(clusters, nullptr);
    // The number of clusters found must be the number the K-means settings ask for.
    EXPECT_EQ(clusters->Count(), clustering->KMeans()->NumClusters);
    std::size_t clustered = 0;
    // Adds up the sizes of the clusters, so a single point left out would give 99.
    for (int i = 0; i < clusters->Count(); ++i) clustered += clusters->Cluster(i)->Points().size();
    EXPECT_EQ(clustered, 100U);
    TChartSeries& points = SeriesOf(*chart, 0);
    std::set<TColor> colours;
    // Collects the distinct colours of the points. One colour for all of them would mean that the
    // clusters don't show in the chart.
    for (int i = 0; i < points.PointCount(); ++i) colours.insert(points.GetPointColor(i));
    EXPECT_GT(colours.size(), 1U);
}

// The scroll pager demo's overview holds one copy of the 1,000-point fast line with its values.
TEST_F(SeriesToolDemos, ScrollPagerOverviewShowsTheWholeFastLine)
{
    TChart* chart = Select("TScrollPagerTool");
    ASSERT_NE(chart, nullptr);
    auto* pager = ToolOf<TScrollPagerTool>(*chart);
    ASSERT_NE(pager, nullptr);
    // The overview is reached in steps, from the pager to its sub-chart tool, to the overview item
    // and to that item's chart. Each pointer is asserted before the next step relies on it.
    ASSERT_NE(pager->PeekSubChartTool(), nullptr);
    ASSERT_NE(pager->OverviewItem(), nullptr);
    TChart* overview = pager->OverviewItem()->Chart();
    ASSERT_NE(overview, nullptr);
    ASSERT_EQ(overview->CountSeries(), 1);
    // The copy is a series in the overview's chart, while line is the original in the demo's
    // chart; both are read below to compare them.
    TChartSeries& copy = SeriesOf(*overview, 0);
    TChartSeries& line = SeriesOf(*chart, 0);
    EXPECT_EQ(copy.ClassType().Name(), "TFastLineSeries");
    // Asserted because index 999 is read below, and that is the last valid one for 1000 points.
    ASSERT_EQ(copy.PointCount(), 1000);
    // The first and the last values stand for the whole line: a copy that was shifted or cut off
    // at either end would show here.
    EXPECT_DOUBLE_EQ((*copy.YValues())[0], (*line.YValues())[0]);
    EXPECT_DOUBLE_EQ((*copy.YValues())[999], (*line.YValues())[999]);
    EXPECT_FALSE(gallery->PanelDemos->findChild<TDuvPanelHost*>()->grab().isNull());
}

// The mouse reaches each interactive demo's tool on the demo's series: hovering highlights,
// dragging moves the point or bar under the mouse.
TEST_F(SeriesToolDemos, TheMouseWorksTheDemoTool)
{
    // One row of the table: Start picks the spot and says whether to hover or drag, Read takes the
    // value that a drag should change, and Check judges the result. The loop below calls them in
    // that order, with Read before the mouse moves and Check after.
    struct TMouseCase {
        const char* ToolClass;
        // Where to press (drag) or hover, from the drawn chart; answers false to drag.
        std::function<bool(TChart& chart, QPoint& at)> Start;
        // The second argument is what Read answered before the mouse was used. The hovering rows
        // ignore it and look at what the tool has selected.
        std::function<void(TChart& chart, double before)> Check;
        // What the drag changes, read before and after.
        std::function<double(TChart& chart)> Read;
    };
    const std::vector<TMouseCase> cases = {
        {"TSurfaceNearestTool",
         [](TChart& chart, QPoint& at) {
             // The middle of the plotting area, where the surface is expected to lie under the
             // mouse.
             at = {(chart.ChartRect.Left + chart.ChartRect.Right) / 2, (chart.ChartRect.Top + chart.ChartRect.Bottom) / 2};
             return true;
         },
         [](TChart& chart, double) { EXPECT_GE(ToolOf<TSurfaceNearestTool>(chart)->SelectedIndex(), 0); },
         [](TChart&) { return 0.0; }},
        {"TPieTool",
         [](TChart& chart, QPoint& at) {
             auto& pie = dynamic_cast<TPieSeries&>(SeriesOf(chart, 0));
             // A sixth of the circle's width to the right of the centre and a sixth of its height
             // above it, as screen Y grows downwards. This keeps clear of the centre itself, where
             // the slices meet.
             at = {pie.CircleXCenter + pie.CircleWidth / 6, pie.CircleYCenter - pie.CircleHeight / 6};
             return true;
         },
         [](TChart& chart, double) {
             auto* tool = ToolOf<TPieTool>(chart);
             EXPECT_EQ(tool->Pie(), chart.GetSeries(0));
             EXPECT_GE(tool->Slice(), 0);
         },
         [](TChart&) { return 0.0; }},
        {"TDragPointTool",
         [](TChart& chart, QPoint& at) {
             TChartSeries& points = SeriesOf(chart, 0);
             // Point 4 is the one pressed, so Read and Check below must use the same index.
             at = {points.GetPointScreenX(4), points.GetPointScreenY(4)};
             return false;
         },
         [](TChart& chart, double before) { EXPECT_NE((*SeriesOf(chart, 0).YValues())[4], before); },
         [](TChart& chart) { return (*SeriesOf(chart, 0).YValues())[4]; }},
        {"TGanttTool",
         [](TChart& chart, QPoint& at) {
             // Presses halfway along bar 4 and not near an end of it. Read takes the bar's X
             // value, since moving the bar sideways changes its start.
             const TGanttBarGeometry bar = GanttBarGeometry(dynamic_cast<TGanttSeries&>(SeriesOf(chart, 0)), 4);
             at = {(bar.Start + bar.End) / 2, bar.Row};
             return false;
         },
         [](TChart& chart, double before) { EXPECT_NE((*SeriesOf(chart, 0).XValues())[4], before); },
         [](TChart& chart) { return (*SeriesOf(chart, 0).XValues())[4]; }},
    };
    for (const TMouseCase& c : cases) {
        SCOPED_TRACE(c.ToolClass);
        // Seeded again for each row, so a row's data doesn't depend on how many random numbers the
        // rows before it used.
        SetRandSeed(1);
        TChart* chart = Select(c.ToolClass);
        ASSERT_NE(chart, nullptr);
        auto* host = gallery->PanelDemos->findChild<TDuvPanelHost*>();
        // Draws the chart before Start, which works out its spot from screen positions that the
        // drawing sets.
        ASSERT_FALSE(host->grab().isNull());
        QPoint at;
        const bool hover = c.Start(*chart, at);
        // Has to be read before the first mouse event, or the drag would already be part of the
        // value it is compared with.
        const double before = c.Read(*chart);
        if (hover) {
            // The first move stops one pixel to the side, so the second is a real change of
            // position even if the mouse was already at the spot.
            QTest::mouseMove(host, at + QPoint(1, 0));
            QTest::mouseMove(host, at);
        } else {
            // The drag goes in two steps of 15 pixels across and down, with the button let go
            // where the second ends. The slanting path serves both rows: the dragged point must
            // change its Y value and the Gantt bar its X value.
            QTest::mousePress(host, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseMove(host, at + QPoint(15, 15));
            QTest::mouseMove(host, at + QPoint(30, 30));
            QTest::mouseRelease(host, Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 30));
        }
        c.Check(*chart, before);
    }
}

}  // namespace
