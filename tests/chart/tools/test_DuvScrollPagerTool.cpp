// The scroll pager: the band's start on the middle third, the overview's place for each alignment
// and orientation, changes of series and orientation, its file, and the mouse in a real window
// (dragging the band, its edges by the markers, the host's own zoom moving the band).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/support_MouseChart.h"
#include "chart/tools/support_ToolsTest.h"

namespace {

// X 0, 10 .. 90 with Y values that rise and fall.
TLineSeries* AddLine(TChart& chart, const std::string& name)
{
    auto* line = new TLineSeries(&chart);
    line->SetName(name);
    line->SetParentChart(&chart);
    // Y repeats every five points as 1, 3, 5, 2, 4, so it stays within 1 to 5 while X runs evenly
    // from 0 to 90.
    for (int i = 0; i <= 9; ++i) line->AddPointXY(i * 10.0, (i * 7) % 5 + 1.0);
    return line;
}

// Works without a window: a test that needs the work done before a drawing hands the pager the
// BeforeDraw event itself.
class ScrollPagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolstest::PlainChart(chart, 400, 300);
        chart.SetName("Chart1");
        line = AddLine(chart, "Line1");
        pager = new TScrollPagerTool(&chart);
        pager->SetName("Pager1");
        pager->SetParentChart(&chart);
        // Set last, when chart, line and pager are in place: the series gives the overview its
        // copy and the band its start.
        pager->SetSeries(line);
    }

    // Declared before the chart, so it is constructed first and destroyed after it.
    toolstest::TModulesStarted modules_;
    TChart chart;
    TLineSeries* line = nullptr;
    TScrollPagerTool* pager = nullptr;
};

TEST_F(ScrollPagerTest, TheMainChartStartsOnTheMiddleThird)
{
    TColorBandTool* band = pager->ColorBandTool();
    // X runs from 0 to 90, so the middle third is 30 to 60; the host's bottom axis must show the
    // same range.
    EXPECT_DOUBLE_EQ(band->StartValue(), 30);
    EXPECT_DOUBLE_EQ(band->EndValue(), 60);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), 30);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), 60);
    // The band lives on the overview's axis, not on the host's; the two are kept in step by value.
    EXPECT_EQ(band->Axis(), pager->SubChartTChart()->BottomAxis());
    EXPECT_EQ(chart.Zoom().Direction(), tzdHorizontal);
    EXPECT_EQ(chart.AllowPanning(), pmHorizontal);
    EXPECT_FALSE(chart.Legend()->Visible());
    EXPECT_FALSE(chart.View3D());
    // The copy follows the series' points.
    ASSERT_EQ(pager->SubChartTChart()->CountSeries(), 1);
    TCustomChartSeries* copy = pager->SubChartTChart()->GetSeries(0);
    EXPECT_EQ(copy->PointCount(), 10);
    // One point more in the source gives one more in the copy without another SetSeries.
    line->AddPointXY(100, 2);
    EXPECT_EQ(copy->PointCount(), 11);
    EXPECT_EQ(pager->PeekSubChartTool()->Tag(), 1);
    EXPECT_EQ(band->Tag(), 1);
    EXPECT_FALSE(pager->PeekSubChartTool()->ShowInEditor);
}

TEST_F(ScrollPagerTest, DivisionRatioBelowOneIsStoredAsOne)
{
    // The setter raises smaller ratios to 1, so the overview can't be asked to be larger than the
    // chart it divides.
    pager->SetDivisionRatio(0.5);
    EXPECT_EQ(pager->DivisionRatio(), 1.0);
    pager->SetDivisionRatio(4);
    EXPECT_EQ(pager->DivisionRatio(), 4.0);
}

TEST_F(ScrollPagerTest, AnotherSeriesReplacesTheCopyInTheOverview)
{
    TLineSeries* other = AddLine(chart, "Line2");
    pager->SetSeries(other);
    TChart* overview = pager->SubChartTChart();
    ASSERT_EQ(overview->CountSeries(), 1);
    // The copy is told apart by its data source: the count stays 1 when the series changes, so the
    // old copy has to be gone.
    EXPECT_EQ(dynamic_cast<TChartSeries*>(overview->GetSeries(0))->DataSource(), other);
    pager->SetSeries(line);
    ASSERT_EQ(overview->CountSeries(), 1);
    EXPECT_EQ(dynamic_cast<TChartSeries*>(overview->GetSeries(0))->DataSource(), line);
    // No series is allowed: the copy goes and the overview stays, empty.
    pager->SetSeries(nullptr);
    EXPECT_EQ(overview->CountSeries(), 0);
}

TEST_F(ScrollPagerTest, TheOverviewTakesItsPlaceForEachAlignmentAndOrientation)
{
    // The overview takes a third of the 400 by 300 chart: 100 high, or 133 wide. The chart
    // rectangle ends one margin away from it. In pixels that is 200 - 12 = 188. In percent the gap
    // matches that share of the edge's coordinate: 4% of 200 is 8, giving 192, while 4% of 100 is
    // 4, giving 104.
    const struct {
        const char* Name;
        bool Horizontal;
        TScrollPagerAlign Align;
        TDuvUnits Units;
        TRect Item;
        int Side;  // the chart rectangle's side next to the overview
    } cases[] = {
        {"after percent", false, saAfter, muPercent, {0, 200, 400, 300}, 192},
        {"after pixels", false, saAfter, muPixels, {0, 200, 400, 300}, 188},
        {"before percent", false, saBefore, muPercent, {0, 0, 400, 100}, 104},
        {"before pixels", false, saBefore, muPixels, {0, 0, 400, 100}, 112},
        {"horizontal after percent", true, saAfter, muPercent, {267, 0, 400, 300}, 259},
        {"horizontal after pixels", true, saAfter, muPixels, {267, 0, 400, 300}, 257},
        {"horizontal before percent", true, saBefore, muPercent, {0, 0, 133, 300}, 136},
        {"horizontal before pixels", true, saBefore, muPixels, {0, 0, 133, 300}, 143},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // One chart serves all the rows, so each sets its units and margins anew.
        chart.SetMarginUnits(c.Units);
        if (c.Units == muPixels) {
            chart.SetMarginLeft(10);
            chart.SetMarginRight(10);
            chart.SetMarginTop(12);
            chart.SetMarginBottom(12);
        } else {
            chart.SetMarginLeft(3);
            chart.SetMarginRight(3);
            chart.SetMarginTop(4);
            chart.SetMarginBottom(4);
        }
        // Nothing turns the line back, so the vertical rows must stand before the horizontal ones
        // in the table.
        if (c.Horizontal) line->MakeHorizontal();
        pager->SetAlign(c.Align);
        // The place is worked out at this event, so the bounds may be read only after it.
        pager->HandleChartEvent(TChartEventCode::BeforeDraw);
        EXPECT_EQ(pager->OverviewItem()->Bounds(), c.Item);
        // The side that faces the overview: right or left when it stands beside the chart, bottom
        // or top when it lies below or above.
        const int side = c.Horizontal ? (c.Align == saAfter ? chart.ChartRect.Right : chart.ChartRect.Left)
                                      : (c.Align == saAfter ? chart.ChartRect.Bottom : chart.ChartRect.Top);
        EXPECT_EQ(side, c.Side);
        EXPECT_EQ(pager->SubChartTChart()->MarginUnits(), c.Units);
    }
}

TEST_F(ScrollPagerTest, CustomAlignmentLeavesTheChartRectangleAndTheOverviewAlone)
{
    pager->SetAlign(saCustom);
    // Left, top, width and height here, while the rectangle compared below holds edges: 20 + 100 =
    // 120 and 30 + 50 = 80.
    pager->OverviewItem()->Chart()->SetBounds(20, 30, 100, 50);
    // Computed first, so that a difference afterwards can come only from the pager's handling of
    // the event.
    chart.ComputeChartRect();
    const TRect before = chart.ChartRect;
    pager->HandleChartEvent(TChartEventCode::BeforeDraw);
    EXPECT_EQ(chart.ChartRect, before);
    EXPECT_EQ(pager->OverviewItem()->Bounds(), (TRect{20, 30, 120, 80}));
}

TEST_F(ScrollPagerTest, ASeriesTurningHorizontalRebuildsTheOverviewAtTheNextDrawing)
{
    line->MakeHorizontal();
    // Turning the series alone isn't relied on to change the overview; the next BeforeDraw brings
    // the rebuild.
    pager->HandleChartEvent(TChartEventCode::BeforeDraw);
    TChart* overview = pager->SubChartTChart();
    EXPECT_EQ(pager->ColorBandTool()->Axis(), overview->LeftAxis());
    ASSERT_EQ(overview->CountSeries(), 1);
    EXPECT_EQ(dynamic_cast<TChartSeries*>(overview->GetSeries(0))->DataSource(), line);
    // The bottom axis was held at 30 to 60 for the band; with the band now on the left axis it
    // must be set free again.
    EXPECT_TRUE(chart.BottomAxis()->Automatic());
    EXPECT_EQ(chart.Zoom().Direction(), tzdVertical);
    EXPECT_EQ(chart.AllowPanning(), pmVertical);
}

TEST_F(ScrollPagerTest, ChartFilesKeepThePagerAndLoadingAdoptsItsParts)
{
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        // Two tools on the host, the pager and its overview tool, and one on the overview, the
        // band. A pager that made new parts on loading instead of adopting those in the file would
        // raise these counts.
        ASSERT_EQ(loaded.Tools()->Count(), 2);
        auto* read = dynamic_cast<TScrollPagerTool*>(loaded.Tools()->GetTool(0));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->PeekSubChartTool(), loaded.Tools()->GetTool(1));
        TChart* overview = read->SubChartTChart();
        EXPECT_EQ(overview->CountSeries(), 1);
        ASSERT_EQ(overview->Tools()->Count(), 1);
        EXPECT_EQ(read->PeekColorBandTool(), overview->Tools()->GetTool(0));
        EXPECT_EQ(read->PeekSubChartTool()->Charts()->Count(), 1);
        // The band's start and the host's range come back as they were saved.
        EXPECT_DOUBLE_EQ(read->ColorBandTool()->StartValue(), 30);
        EXPECT_DOUBLE_EQ(loaded.BottomAxis()->Maximum(), 60);
    });
    toolstest::ExpectSeedsHoldChart(chart, "scroll_pager");
}

// ---------------------------------------------------------------- the mouse in a window

class ScrollPagerWindowTest : public toolstest::MouseChartTest {
protected:
    void SetUp() override
    {
        // The base sets up the chart that the series and the pager are then attached to.
        MouseChartTest::SetUp();
        line = AddLine(chart, "Line1");
        pager = new TScrollPagerTool(&chart);
        pager->SetParentChart(&chart);
        pager->SetSeries(line);
        band = pager->ColorBandTool();
    }
    // Where the band's values stand on the overview, in host pixels.
    int PixelOf(double value) { return pager->OverviewAxis()->CalcPosValue(value); }
    // The markers sit on the axis line, so this is the row where an edge can be grabbed.
    int MarkerRow() { return pager->OverviewAxis()->AxisPos; }
    void DragBy(QPoint from, int dx)
    {
        // Goes in two moves, halfway and then all the way, at a fixed height, so the tool sees a
        // drag under way and not just a jump before the release.
        Press(from);
        Move(from + QPoint(dx / 2, 0));
        Move(from + QPoint(dx, 0));
        Release(from + QPoint(dx, 0));
    }

    TLineSeries* line = nullptr;
    TScrollPagerTool* pager = nullptr;
    TColorBandTool* band = nullptr;
};

TEST_F(ScrollPagerWindowTest, DraggingTheBandScrollsTheHost)
{
    Show();
    // Halfway between the edges and 20 pixels above the markers, the press lands on the band's
    // body.
    const int middle = (PixelOf(30) + PixelOf(60)) / 2;
    DragBy({middle, MarkerRow() - 20}, 40);
    EXPECT_GT(band->StartValue(), 30);
    // Both edges move by the same amount, so the width of 30 stays, up to rounding.
    EXPECT_NEAR(band->EndValue() - band->StartValue(), 30, 1e-9);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), band->StartValue());
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), band->EndValue());
    // The host has its own zoom by dragging; it must not have taken this drag for itself.
    EXPECT_FALSE(chart.Zoomed);
}

TEST_F(ScrollPagerWindowTest, AMarkerGrabsItsEdgeAndTheBodyTheWholeBand)
{
    Show();
    DragBy({PixelOf(30), MarkerRow()}, 30);
    EXPECT_GT(band->StartValue(), 30);
    EXPECT_DOUBLE_EQ(band->EndValue(), 60);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), band->StartValue());
    // The second drag has to leave this edge exactly where the first one put it.
    const double start = band->StartValue();
    DragBy({PixelOf(60), MarkerRow()}, 20);
    EXPECT_DOUBLE_EQ(band->StartValue(), start);
    EXPECT_GT(band->EndValue(), 60);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), band->EndValue());
}

// The marker reaches past the line's click distance and below the overview's plot: a press
// anywhere on it grabs its edge.
TEST_F(ScrollPagerWindowTest, APressAnywhereOnAMarkerGrabsItsEdge)
{
    Show();
    const TScrollPagerPointer* marker = pager->StartLinePointer();
    // One less than the marker's size is the farthest offset tried, so the cases test the marker's
    // rim as well as its middle. Positive v is downwards, below the plot.
    const int h = marker->HorizSize() - 1, v = marker->VertSize() - 1;
    const struct {
        const char* Where;
        int Dx, Dy;
    } cases[] = {{"on the edge", 0, 0}, {"beside it", -h, 0}, {"below the plot", 0, v}, {"above and beside", h, -v}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Where);
        // The case before has moved the edge; the band is put back and settled so that PixelOf(30)
        // is again where the marker is drawn.
        band->SetStartValue(30);
        band->SetEndValue(60);
        Settle();
        DragBy({PixelOf(30) + c.Dx, MarkerRow() + c.Dy}, 30);
        EXPECT_GT(band->StartValue(), 30);
        EXPECT_DOUBLE_EQ(band->EndValue(), 60);
    }
}

TEST_F(ScrollPagerWindowTest, TheHostsOwnScrollMovesTheBandAtTheNextMove)
{
    Show();
    // Changes the host's axis behind the pager's back; nothing tells the band until the mouse
    // moves.
    chart.BottomAxis()->SetMinMax(20, 50);
    Move({200, 60});
    EXPECT_DOUBLE_EQ(band->StartValue(), 20);
    EXPECT_DOUBLE_EQ(band->EndValue(), 50);
    // The host's own zoom, applied after the tools heard the release: the band follows at the next move.
    Press({120, 50});
    Move({180, 120});
    Release({180, 120});
    EXPECT_TRUE(chart.Zoomed);
    // Without this move the band would still hold the range from before the zoom.
    Move({210, 70});
    EXPECT_DOUBLE_EQ(band->StartValue(), chart.BottomAxis()->Minimum());
    EXPECT_DOUBLE_EQ(band->EndValue(), chart.BottomAxis()->Maximum());
}

TEST_F(ScrollPagerWindowTest, AMarkerUnderTheMouseTakesTheHighlightColour)
{
    pager->SetPointerHighlightColor(0x00FF00);
    Show();
    // Read before the mouse comes near, to compare with both the other marker and this one after
    // the mouse has left.
    const TColor normal = pager->StartLinePointer()->Pen().Color();
    Move({PixelOf(30), MarkerRow()});
    EXPECT_EQ(pager->StartLinePointer()->Pen().Color(), 0x00FF00);
    EXPECT_EQ(pager->EndLinePointer()->Pen().Color(), normal);
    // Almost on the same edge, but 40 pixels above the marker: the highlight belongs to the marker
    // and not to the edge's whole length.
    Move({PixelOf(30) + 1, MarkerRow() - 40});
    EXPECT_EQ(pager->StartLinePointer()->Pen().Color(), normal);
}

// A step of the band on a chart drawn again and again (every canvas class, its overview on the
// same class) gives the picture of a chart made anew with the band there and drawn once: what a
// drawing keeps for the next one is never stale.

struct TPagedChart {
    TChart chart;
    TScrollPagerTool* pager = nullptr;

    TPagedChart(const std::function<std::unique_ptr<TCanvas3D>()>& canvas, const std::string& className)
    {
        chart.SetBounds(0, 0, 500, 300);
        // Called once here and once for the overview, so each chart gets a canvas of its own from
        // the same class.
        chart.ReplaceCanvas(canvas(), className);
        chart.Canvas().SetBufferedDisplay(false);
        auto* series = new TFastLineSeries(&chart);
        series->SetParentChart(&chart);
        // Together with daMinMax this lets the series draw fewer points than it has, the path on
        // which a drawing may keep results for the next.
        series->SetDrawAllPoints(false);
        series->SetDrawAllPointsStyle(daMinMax);
        series->SetSeriesColor(clBlue);
        // A walk of many points a pixel column (some hundreds in the overview's), with steps that
        // reach over several pixels.
        std::vector<double> xs, ys;
        double y = 0;
        // X runs from 0 to 19999.8. Each step of the walk lies between -4.07 and 4.07, and any 23
        // in a row add up to nothing, so Y stays bounded. The formula uses no random numbers, so
        // two charts made apart hold the same values.
        for (int i = 0; i < 100000; ++i) {
            xs.push_back(i * 0.2);
            y += ((i * 7919) % 23 - 11) * 0.37;
            ys.push_back(y);
        }
        series->AddXYArrays(xs, ys);
        // The local of the same name hides the member, which later lets a test change the values.
        this->series = series;
        pager = new TScrollPagerTool(&chart);
        pager->SetParentChart(&chart);
        // Without this the overview would stay on its default canvas and only the host would test
        // the class.
        pager->SubChartTChart()->ReplaceCanvas(canvas(), className);
        pager->SetSeries(series);
    }
    // The destructor's body runs before the members are destroyed, so the pager goes while its
    // chart still exists.
    ~TPagedChart() { FreeComponent(pager); }

    void MoveBand(double start, double end)
    {
        // The edges are set one after the other, as a user of the tool would do in code; the
        // picture is taken after both.
        pager->ColorBandTool()->SetStartValue(start);
        pager->ColorBandTool()->SetEndValue(end);
    }

    QImage Picture()
    {
        QImage image(500, 300, QImage::Format_RGB32);
        // A new QImage holds undefined pixels; any the chart didn't paint would make equal
        // drawings compare as different.
        image.fill(Qt::white);
        QPainter painter(&image);
        chart.Invalidate();
        chart.DrawToCanvas(&painter, {0, 0, 500, 300});
        return image;
    }

    TFastLineSeries* series = nullptr;
};

TEST(ScrollPagerPictures, ABandStepDrawsWhatAChartMadeAnewDraws)
{
    toolstest::TModulesStarted modules;
    ASSERT_NE(CanvasClassList, nullptr);
    ASSERT_GE(CanvasClassList->size(), 3u) << "the plain, the smoothing and the anti-aliasing canvases";
    // Forth by a tenth, on by a step that narrows the band, and back where it started.
    const std::pair<double, double> steps[] = {{8000, 14000}, {9000, 13000}, {6667, 13333}};
    for (const TCanvasClass& canvasClass : *CanvasClassList) {
        SCOPED_TRACE(canvasClass.ClassName);
        TPagedChart reused(canvasClass.Create, canvasClass.ClassName);
        reused.MoveBand(6667, 13333);
        // The first drawing also fills whatever the chart keeps, which the steps after it must not
        // show.
        const QImage first = reused.Picture();
        for (const auto& [start, end] : steps) {
            SCOPED_TRACE(std::to_string(start) + " .. " + std::to_string(end));
            reused.MoveBand(start, end);
            const QImage stepped = reused.Picture();
            // Made anew for each step and drawn once, so it has no earlier drawing to reuse.
            TPagedChart made(canvasClass.Create, canvasClass.ClassName);
            made.MoveBand(start, end);
            EXPECT_EQ(stepped, made.Picture());
        }
        // Back at the start after all the steps, the picture must match the very first one, pixel
        // for pixel.
        EXPECT_EQ(reused.Picture(), first);
    }
}

// Both charts keep what they learnt of the values between drawings; after the values change
// (the overview's copy follows the series), a band step still draws what a chart made anew with
// the changed values draws.
TEST(ScrollPagerPictures, AChangedSeriesDrawsWhatAChartMadeAnewDraws)
{
    toolstest::TModulesStarted modules;
    ASSERT_NE(CanvasClassList, nullptr);
    struct Change {
        const char* name;
        std::function<void(TFastLineSeries&)> apply;
    };
    // The value changed, at X 10002.2, and the point added, at 9000.1, both lie in the range drawn
    // afterwards. The deleted point, at X 6000, lies left of it, but moves every later index down
    // by one, so a remembered index would miss.
    const Change changes[] = {
        {"one value", [](TFastLineSeries& s) { s.YValues()->SetValueAt(50011, 400); }},
        {"a point deleted", [](TFastLineSeries& s) { s.DeletePoint(30000); }},
        {"a point added", [](TFastLineSeries& s) { s.AddPointXY(9000.1, -300); }},
        {"cleared and refilled", [](TFastLineSeries& s) {
             std::vector<double> xs, ys;
             // X again spans 0 to nearly 20000, but with 60000 points instead of 100000, so old
             // indices stand for other places; Y now lies between 0 and 100.8.
             for (int i = 0; i < 60000; ++i) {
                 xs.push_back(i / 3.0);
                 ys.push_back((i * 7919) % 1009 * 0.1);
             }
             s.ClearPoints();
             s.AddXYArrays(xs, ys);
         }},
    };
    for (const TCanvasClass& canvasClass : *CanvasClassList)
        for (const Change& change : changes) {
            SCOPED_TRACE(canvasClass.ClassName + " " + change.name);
            TPagedChart reused(canvasClass.Create, canvasClass.ClassName);
            // Drawn once before the change, since without a drawing there would be nothing kept
            // that could go stale.
            reused.MoveBand(6667, 13333);
            (void)reused.Picture();
            // Values first, band second: the next picture has to take in both the changed points
            // and the new range.
            change.apply(*reused.series);
            reused.MoveBand(8000, 14000);
            TPagedChart made(canvasClass.Create, canvasClass.ClassName);
            // The same change is made here before the first drawing, so this chart never draws the
            // old values and its picture can serve as the measure.
            change.apply(*made.series);
            made.MoveBand(8000, 14000);
            EXPECT_EQ(reused.Picture(), made.Picture());
        }
}

}  // namespace
