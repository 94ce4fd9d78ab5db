// The nearest point: the search as a table over a series whose values are pixels, the tool under
// QTest in a window (full repaints and marks inverted on the last picture), the point drawn again
// in the tool's pen, its hint, and chart files with the point tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolTip>
#include <optional>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/support_TestSeries.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvToolsNearest.h"
#include "chart/tools/support_PointToolsTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_ToolsWindow.h"
#include "platform/core/Streams.h"
#include "platform/ui/HintSettings.h"
#include "support/TestSupport.h"

namespace {

using pointtest::Saved;
using pointtest::Settle;

// Pixel points that may be null (drawn in clNone) and may carry a "Z" list.
class TPixelSeries : public enginetest::TTestSeries {
public:
    // The Z list is made with the series as its owner and only when asked for; its mere presence
    // changes which points the search accepts.
    TPixelSeries(TComponent* owner, bool withZ)
        : TTestSeries(owner), z_(withZ ? new TChartValueList(this, "Z") : nullptr)
    {
    }
    void Add(int x, int y, bool isNull, double z)
    {
        // The colour clNone is what marks a point as null. AddXY returns the index at which the
        // point landed, and the Z value goes in at that same index, so the lists stay in step.
        const int index = AddXY(x, y, {}, isNull ? clNone : clDefault);
        if (z_) z_->InsertValueAt(index, z);
    }
    bool IsNullPoint(int index) const override { return GetPointColor(index) == clNone; }

private:
    // Null when the series has no Z list, which Add checks before it stores a value.
    TChartValueList* z_;
};

// Each case builds its own chart and asks for the index once; -1 means that no point qualifies.
TEST(NearestPointIndexTest, FindsThePointUnderTheMouseElseTheNearestInWholePixels)
{
    toolstest::StartToolsModules();
    // Declared ahead of the charts, the configuration directory outlives each of them.
    qbtest::ScopedConfigDir config;
    struct TPixel {
        int X, Y;
        bool Null = false;
    };
    struct TCase {
        const char* Name;
        std::vector<TPixel> Points;
        TPoint Mouse;
        // The distance must be less than this: a point 10 away is not found with 10, a point 9
        // away is. 0 sets no limit.
        int Maximum;
        bool IncludeNulls;
        bool WithZ;
        // The first point under the mouse is the answer even if a later one is nearer: with the
        // mouse at 103, points at 100 and 102 are both within 3 pixels, and index 0 wins.
        // Otherwise the smallest distance decides, and a tie, such as 5 against 5, keeps the lower
        // index.
        int Expected;
    };
    // The chart rectangle is (50, 50, 350, 250); a point is under the mouse within 3 pixels.
    const TCase cases[] = {
        {"distances round to whole pixels", {{100, 100}, {109, 104}}, {104, 100}, 0, false, false, 0},
        {"a point at the limit is not found", {{100, 100}, {109, 104}}, {104, 100}, 4, false, false, -1},
        {"a point inside the limit is", {{100, 100}, {109, 104}}, {104, 100}, 5, false, false, 0},
        {"10 away with limit 10", {{120, 100}}, {110, 100}, 10, false, false, -1},
        {"9 away with limit 10", {{119, 100}}, {110, 100}, 10, false, false, 0},
        {"under the mouse wins over a nearer centre", {{100, 100}, {102, 100}}, {103, 100}, 0, false, false, 0},
        {"ties keep the lower index", {{100, 100}, {110, 100}}, {105, 100}, 0, false, false, 0},
        {"null points are skipped", {{100, 100, true}, {110, 100}}, {104, 100}, 0, false, false, 1},
        {"null points count when asked", {{100, 100, true}, {110, 100}}, {104, 100}, 0, true, false, 0},
        {"the chart rectangle's edge counts", {{50, 250}}, {60, 240}, 0, false, false, 0},
        {"outside the chart rectangle never", {{30, 100}, {360, 100}}, {40, 100}, 0, false, false, -1},
        {"with a Z list always", {{30, 100}}, {40, 100}, 0, false, true, 0},
        {"an empty series", {}, {40, 100}, 0, false, false, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TChart chart;
        chart.SetBounds(0, 0, 400, 300);
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        auto* series = new TPixelSeries(&chart, c.WithZ);
        series->SetParentChart(&chart);
        for (const TPixel& p : c.Points) series->Add(p.X, p.Y, p.Null, 0);
        chart.DrawToCanvas(nullptr, {0, 0, 400, 300});
        // The rectangle is set after the drawing, so that the chart's own layout cannot replace
        // the one the cases are written for.
        chart.ChartRect = {50, 50, 350, 250};
        EXPECT_EQ(NearestPointIndex(*series, c.Mouse.X, c.Mouse.Y, c.Maximum, c.IncludeNulls), c.Expected);
    }
}

// ---------------------------------------------------------------- the tool in a window

struct TChangeLog {
    int Changes = 0;
    void On(TObject*) { ++Changes; }
};

// The tools' chart window with its bars switched off and a labelled line series with pointers
// in their place, and a nearest tool on the line.
class NearestToolTest : public toolstest::BarChartWindowTest {
protected:
    // The base comes first because it makes the chart and the bars that are used here. The hint
    // settings belong to the whole application, so they start from their defaults whatever an
    // earlier test did.
    void SetUp() override
    {
        BarChartWindowTest::SetUp();
        ApplicationHints() = THintSettings{};
        // With the bars off, the line is the only series drawn, so changes in the picture come
        // from it or from the tool.
        bars->SetActive(false);
        line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        line->Pointer().SetVisible(true);
        const char* labels[] = {"a", "b", "c", "d", "e"};
        const double values[] = {3, 5, 2, 6, 4};
        for (int i = 0; i < 5; ++i) line->AddPointXY(i, values[i], labels[i]);
        tool = new TNearestTool(&chart);
        tool->SetParentChart(&chart);
        tool->SetSeries(line);
        // The log is a member of the fixture and counts from the first change of point onwards.
        tool->OnChange = {&changes, &TChangeLog::On};
        Settle();
    }
    void TearDown() override
    {
        BarChartWindowTest::TearDown();
        // The settings go back to their defaults for the tests that run after this one.
        ApplicationHints() = THintSettings{};
    }
    // A pixel off the point by (dx, dy).
    QPoint Near(int index, int dx, int dy) const
    {
        // The positions come from the last layout, so the chart must have been painted before this
        // is asked; SetUp settles for that reason.
        return {line->GetPointScreenX(index) + dx, line->GetPointScreenY(index) + dy};
    }
    void Move(QPoint p)
    {
        QTest::mouseMove(host.get(), p);
        Settle();
    }
    void Leave()
    {
        // A synthetic Leave event stands for the mouse going out of the window, which must clear
        // the found point.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(host.get(), &leave);
        Settle();
    }

    TLineSeries* line = nullptr;
    TNearestTool* tool = nullptr;
    TChangeLog changes;
};

// The mark goes on and comes off directly on the finished picture. Equal pictures before and
// after, with an unchanged draw count, show that the chart took no part in it.
TEST_F(NearestToolTest, WithoutFullRepaintTheMarkIsInvertedOnAndOffThePicture)
{
    struct TCase {
        const char* Name;
        bool DrawLine;
    };
    for (const TCase c : {TCase{"figure only", false}, TCase{"figure and line", true}}) {
        SCOPED_TRACE(c.Name);
        tool->SetFullRepaint(false);
        tool->SetDrawLine(c.DrawLine);
        // Repaints caused by the settings are over before the reference picture and the count are
        // taken.
        Settle();
        const QImage before = Buffer();
        const int drawn = draws.Count;
        Move(Near(2, 6, 5));
        EXPECT_EQ(tool->Point(), 2);
        const QImage first = Buffer();
        EXPECT_NE(first, before);
        // The same point from another pixel: the figure is where it was.
        Move(Near(2, 5, 6));
        EXPECT_EQ(tool->Point(), 2);
        // The figure is placed by the point and stays put, but the line also ends at the mouse, so
        // one pixel of movement changes the picture when it is drawn.
        EXPECT_EQ(Buffer() == first, !c.DrawLine);
        Leave();
        EXPECT_EQ(tool->Point(), -1);
        EXPECT_EQ(Buffer(), before);
        EXPECT_EQ(draws.Count, drawn);
    }
    // Each of the two cases changes the point twice, from -1 to 2 and back to -1. The second move
    // finds the same point and does not count.
    EXPECT_EQ(changes.Changes, 4);
}

// The tool is used as SetUp leaves it, with full repaint not touched, so the marked point has to
// come with a new drawing of the chart.
TEST_F(NearestToolTest, AFullRepaintDrawsTheMarkWithTheChart)
{
    const QImage before = Buffer();
    const int drawn = draws.Count;
    Move(Near(3, -4, 8));
    EXPECT_EQ(tool->Point(), 3);
    EXPECT_GT(draws.Count, drawn);
    EXPECT_NE(Buffer(), before);
    // The circle goes round the point, Size pixels away on either side.
    const QPoint centre = Near(3, 0, 0);
    const QImage marked = Buffer();
    // This looks for a changed pixel in a 5 x 5 square whose centre is dx to the side of the
    // point, so the check bears the circle being up to 2 pixels off.
    auto changedAt = [&](int dx) {
        bool changed = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int x = centre.x() + dx - 2; x <= centre.x() + dx + 2; ++x)
                changed = changed || marked.pixel(x, centre.y() + dy) != before.pixel(x, centre.y() + dy);
        return changed;
    };
    EXPECT_TRUE(changedAt(20));
    EXPECT_TRUE(changedAt(-20));
    Leave();
    EXPECT_EQ(tool->Point(), -1);
    EXPECT_EQ(Buffer(), before);
    // Back in the chart, the first move marks again.
    Move(Near(1, 2, 2));
    EXPECT_EQ(tool->Point(), 1);
    EXPECT_NE(Buffer(), before);
}

// A point drawn again in the series' way cannot be inverted off the picture: the chart repaints.
TEST_F(NearestToolTest, TheSeriesStyleRepaintsEvenWithoutFullRepaint)
{
    tool->SetStyle(hsSeries);
    tool->SetFullRepaint(false);
    Settle();
    const int drawn = draws.Count;
    Move(Near(2, 4, 4));
    EXPECT_EQ(tool->Point(), 2);
    EXPECT_GT(draws.Count, drawn);
    // The second move starts from an already marked point: the old mark has to go and the new one
    // come, which takes another repaint.
    const int afterFirst = draws.Count;
    Move(Near(3, 4, 4));
    EXPECT_EQ(tool->Point(), 3);
    EXPECT_GT(draws.Count, afterFirst);
}

struct THintLog {
    std::vector<TDuvCustomTool*> Senders;
    // The text arrives by reference, so the brackets added here end up in the hint that is shown.
    void OnGetHint(TDuvCustomTool* sender, std::string& text)
    {
        Senders.push_back(sender);
        text = "[" + text + "]";
    }
};

TEST_F(NearestToolTest, TheHintShowsThePointsMarkText)
{
    tool->SetHint(true);
    // The mouse is (3, 7) from the point, about 8 pixels, well inside the limit of 15.
    tool->SetDistance(15);
    Move(Near(4, 3, 7));
    ASSERT_EQ(tool->Point(), 4);
    // The last point has the label "e" and the value 4, which together make the mark text. The
    // chart's hint and Qt's own tooltip are both checked, since the first could be set without the
    // second being shown.
    EXPECT_EQ(chart.Hint(), "e 4");
    EXPECT_TRUE(chart.ShowHint());
    EXPECT_EQ(QToolTip::text().toStdString(), "e 4");
    tool->SetHintStyle(smsPointIndex);
    Move(Near(0, 1, 2));
    EXPECT_EQ(chart.Hint(), "0");
    // Farther than Distance from every point: the hint goes.
    Move({395, 295});
    EXPECT_EQ(tool->Point(), -1);
    EXPECT_TRUE(chart.Hint().empty());
    // The hint event hears the tool that asks.
    THintLog log;
    tool->OnGetHint = {&log, &THintLog::OnGetHint};
    Move(Near(1, 2, 3));
    // The index 1 passes through the event and comes back in brackets. The sender list holds the
    // tool once, so this move asked for the text a single time.
    EXPECT_EQ(chart.Hint(), "[1]");
    EXPECT_EQ(log.Senders, std::vector<TDuvCustomTool*>{tool});
}

// The point drawn again in the tool's pen, recorded: only its pointer, or without a pointer only
// the segment that reaches it.
TEST(NearestToolSeriesStyleTest, TheSeriesDrawsOnlyThatPointInTheToolsPen)
{
    toolstest::StartToolsModules();
    qbtest::ScopedConfigDir config;
    struct TCase {
        const char* Name;
        bool Pointer;
    };
    for (const TCase c : {TCase{"pointer", true}, TCase{"segment", false}}) {
        SCOPED_TRACE(c.Name);
        TChart chart;
        chart.SetBounds(0, 0, 400, 300);
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        auto* line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        line->Pointer().SetVisible(c.Pointer);
        line->Pointer().SetStyle(psRectangle);
        line->Pen().SetColor(clBlue);
        for (double v : {3.0, 5.0, 2.0, 6.0}) line->AddPointY(v);
        auto* tool = new TNearestTool(&chart);
        tool->SetParentChart(&chart);
        tool->SetSeries(line);
        tool->SetStyle(hsSeries);
        // A line to the mouse would add its own MoveTo and LineTo to the recording and mix with
        // the segment under test.
        tool->SetDrawLine(false);
        tool->Pen().SetColor(clRed);
        tool->Pen().SetStyle(psSolid);
        tool->Pen().SetWidth(1);
        // The cast holds because ReplaceCanvas has just put a recording canvas in this chart.
        auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
        // The chart is drawn once so that its points have screen positions, which both the search
        // and the expected texts need.
        chart.DrawToCanvas(nullptr, {0, 0, 400, 300});
        const int x = line->GetPointScreenX(2), y = line->GetPointScreenY(2);
        chart.MouseMove({}, x + 2, y + 1);
        ASSERT_EQ(tool->Point(), 2);
        // What the chart drew itself is dropped, and the event is then sent by hand, so the
        // recording holds only the tool's own drawing.
        canvas.Clear();
        tool->HandleChartEvent(TChartEventCode::AfterDraw);
        std::vector<std::string> drawn;
        for (const TRecordedCall& call : canvas.Calls) {
            // Only calls that draw or start a shape are kept; pen and brush changes do not matter
            // to the comparison.
            if (call.Name != "Rectangle" && call.Name != "LineTo" && call.Name != "MoveTo" && call.Name != "Polygon" &&
                call.Name != "Ellipse")
                continue;
            drawn.push_back(call.Text());
            EXPECT_EQ(call.PenColor, clRed) << call.Text();
        }
        const std::string px = std::to_string(x), py = std::to_string(y);
        if (c.Pointer) {
            ASSERT_EQ(drawn.size(), 1u) << testing::PrintToString(drawn);
            EXPECT_TRUE(drawn[0].starts_with("Rectangle(")) << drawn[0];
        } else {
            // Without a pointer, point 2 is shown by the segment that ends in it, so the drawing
            // starts at point 1.
            const std::string from = std::to_string(line->GetPointScreenX(1)) + "," +
                                     std::to_string(line->GetPointScreenY(1));
            EXPECT_EQ(drawn, (std::vector<std::string>{"MoveTo(" + from + ")", "LineTo(" + px + "," + py + ")"}));
        }
        // The series and its pointer have their own pens back.
        EXPECT_EQ(line->Pen().Color(), clBlue);
        EXPECT_NE(line->Pointer().Pen().Color(), clRed);
    }
}

// ---------------------------------------------------------------- files

// A chart with a bar series and the three point tools, set away from their defaults.
void AddPointTools(TChart& chart)
{
    auto* bars = new TBarSeries(&chart);
    bars->SetName("Bars1");
    bars->SetParentChart(&chart);
    for (double v : {3.0, 5.0, 2.0}) bars->AddPointY(v);
    // The tools are numbered in the order they join the chart: marks dragging 0, the tip 1, the
    // nearest tool 2. The file test finds them by these numbers, so the order must be kept.
    auto* drag = new TDragMarksTool(&chart);
    drag->SetName("DragMarks1");
    drag->SetParentChart(&chart);
    drag->SetSeries(bars);
    auto* tip = new TMarksTipTool(&chart);
    tip->SetName("Tip1");
    tip->SetParentChart(&chart);
    tip->SetSystemHints(false);
    tip->SetStyle(smsLabelPercent);
    tip->Format().SetColor(clYellow);
    tip->Format().Font()->SetSize(12);
    tip->Format().Pen().SetColor(clNavy);
    auto* nearest = new TNearestTool(&chart);
    nearest->SetName("Nearest1");
    nearest->SetParentChart(&chart);
    nearest->SetSeries(bars);
    nearest->SetStyle(hsDiamond);
    nearest->SetDistance(25);
    nearest->SetFullRepaint(false);
    nearest->LinePen().SetColor(clGreen);
    nearest->LinePen().SetWidth(2);
    nearest->SetSize(12);
}

// A chart is saved, loaded into a second one and saved again. Equal bytes show that nothing was
// lost or changed on the way, and the single checks then confirm that the values really arrived in
// the tools.
TEST(PointToolFilesTest, ChartFilesKeepThePointToolsByteForByte)
{
    toolstest::StartToolsModules();
    qbtest::ScopedConfigDir config;
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        TChart chart;
        chart.SetName("Chart1");
        AddPointTools(chart);
        const std::string first = Saved(chart, text);
        TChart loaded;
        // Both charts carry the same name, so the name cannot be what makes the two savings
        // differ.
        loaded.SetName("Chart1");
        TMemoryStream stream(first);
        LoadChartFromStream(loaded, stream);
        // The tools are fetched by index below, so a wrong count ends the test here.
        ASSERT_EQ(loaded.Tools()->Count(), 3);
        EXPECT_EQ(Saved(loaded, text), first);
        auto* nearest = dynamic_cast<TNearestTool*>(loaded.Tools()->GetTool(2));
        ASSERT_NE(nearest, nullptr);
        // The tool must point to the loaded chart's own series, not to the one in the chart that
        // was saved.
        EXPECT_EQ(nearest->Series(), loaded.GetSeries(0));
        EXPECT_EQ(nearest->LinePen().Color(), clGreen);
        EXPECT_EQ(nearest->LinePen().Width(), 2);
        EXPECT_EQ(nearest->Style(), hsDiamond);
        EXPECT_FALSE(nearest->FullRepaint());
        auto* tip = dynamic_cast<TMarksTipTool*>(loaded.Tools()->GetTool(1));
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->Format().Color(), clYellow);
        // The size was set through Format and is read through the tool's Font, so both must lead
        // to the same font.
        EXPECT_EQ(tip->Font()->Size(), 12);
        EXPECT_FALSE(tip->SystemHints());
    }
}

// What a new nearest tool writes: its pen's width 3 is the default and stays out.
TEST(PointToolFilesTest, ANewNearestToolWritesOnlyWhatDiffersFromItsDefaults)
{
    toolstest::StartToolsModules();
    qbtest::ScopedConfigDir config;
    TChart chart;
    chart.SetName("Chart1");
    auto* nearest = new TNearestTool(&chart);
    nearest->SetName("Nearest1");
    nearest->SetParentChart(&chart);
    EXPECT_EQ(nearest->Pen().Width(), 3);
    EXPECT_EQ(nearest->Pen().Style(), psDot);
    EXPECT_EQ(nearest->Pen().Color(), clWhite);
    const std::string text = Saved(chart, true);
    EXPECT_EQ(text.find("Pen.Width"), std::string::npos) << text;
    // A width of 1 differs from this tool's default of 3, so now it has to be written; left out,
    // it would come back as 3 on loading.
    nearest->Pen().SetWidth(1);
    EXPECT_NE(Saved(chart, true).find("Pen.Width = 1"), std::string::npos);
}

// The fuzz target's seeds: the chart above as binary and text files.
TEST(PointToolFilesTest, TheFuzzSeedsAreTheChartsOfTheseTests)
{
    toolstest::StartToolsModules();
    qbtest::ScopedConfigDir config;
    TChart chart;
    chart.SetName("Chart1");
    AddPointTools(chart);
    // The chart comes from AddPointTools, so a change there also changes what the stored seeds
    // must hold.
    toolstest::ExpectSeedsHoldChart(chart, "point-tools");
}

}  // namespace
