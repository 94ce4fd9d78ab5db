// The axis arrows: where they are drawn and hit, how a click scrolls the axis and its pair, and
// what the chart's scroll handlers may do about it.
#include <gtest/gtest.h>

#include <QImage>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/support_ToolsTest.h"

namespace {

// Puts an arrow tool on the bottom axis of a flat chart whose canvas records its calls as text, so
// drawings can be compared as strings. The round axis ranges let the scrolled limits be worked out
// by hand. The tests pass events straight to the tool instead of going through a window.
class AxisArrowToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolstest::StartToolsModules();
        chart.SetBounds(0, 0, 500, 400);
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.TopAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 10);
        tool = new TAxisArrowTool(&chart);
        tool->SetAxis(chart.BottomAxis());
        // Drawing works out the axis pixel positions that Click and the hit tests read, so it has
        // to come after the ranges and the bounds are set.
        Draw();
    }
    TRecordingCanvas& Recording() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    void Draw() { chart.DrawToCanvas(nullptr, chart.GetPanelRect()); }
    // A press at the middle of the start (0) or end (1) arrow of the bottom axis.
    TEventReply Click(int arrow)
    {
        const TChartAxis& axis = *chart.BottomAxis();
        // Half a length in from the axis end falls well inside the arrow: with a length of 16 that
        // is 8 pixels, where pixels 1 to 15 count as a hit.
        const int x = arrow == 0 ? axis.PixelStart + tool->Length() / 2 : axis.PixelEnd - tool->Length() / 2;
        return tool->HandleMouseEvent(TMouseEventKind::Down, mbLeft, {}, x, axis.AxisPos);
    }
    std::pair<double, double> Range(const TChartAxis* axis) const { return {axis->Minimum(), axis->Maximum()}; }

    TChart chart;
    TAxisArrowTool* tool = nullptr;
};

TEST_F(AxisArrowToolTest, ArrowsSitOnTheAxisEndsAndPointOutward)
{
    // A vertical axis from pixel 40 (start) to 340 with its line at x 60.
    TChartAxis& axis = *chart.LeftAxis();
    tool->SetAxis(&axis);
    tool->SetLength(20);
    // The positions are written by hand and only the AfterDraw event is raised afterwards. A full
    // drawing here would work them out again and spoil the expected coordinates.
    axis.PixelStart = 40;
    axis.PixelEnd = 340;
    axis.AxisPos = 60;
    struct TCase {
        TAxisArrowToolPosition Position;
        bool View3D, OtherSide;
        std::vector<std::string> Calls;
    };
    // The first point is the tail, 20 pixels inside the axis, and the second is the tip on the
    // axis end. The start arrow therefore runs from 60 to 40 and the end arrow from 320 to 340.
    const std::string start = "Arrow3D(true,60:60,60:40,8,8,", end = "Arrow3D(true,60:320,60:340,8,8,";
    const TCase cases[] = {
        {aaBoth, false, false, {start + "-5,5,50)", end + "-5,5,50)"}},
        {aaStart, false, false, {start + "-5,5,50)"}},
        {aaEnd, false, false, {end + "-5,5,50)"}},
        // On the far side of a 3D chart they stand at the chart's depth.
        {aaStart, true, true, {start + "DEPTH)"}},
        {aaStart, true, false, {start + "-5,5,50)"}},
        {aaStart, false, true, {start + "-5,5,50)"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Position) << " 3D " << c.View3D << " other side "
                                        << c.OtherSide);
        tool->SetPosition(c.Position);
        chart.SetView3D(c.View3D);
        axis.SetOtherSide(c.OtherSide);
        chart.DepthWidth = 30;
        Recording().Clear();
        tool->HandleChartEvent(TChartEventCode::AfterDraw);
        std::vector<std::string> expected = c.Calls;
        // The depth band reaches 5 to either side of its centre: -5 to 5 about zero, and 25 to 35
        // about the depth of 30 set above. It moves back only when the chart is 3D and the axis is
        // on the other side as well.
        for (std::string& call : expected)
            if (const auto at = call.find("DEPTH"); at != std::string::npos) call.replace(at, 5, "25,35,50");
        EXPECT_EQ(Recording().Texts("Arrow3D"), expected);
    }
}

// ArrowAt answers 0 for the start arrow, 1 for the end arrow and -1 for neither. Both limits along
// the axis are exclusive: with a length of 16, s + 1 and s + 15 hit while s and s + 16 miss.
// Across the axis the limit is exclusive too, so a head of 8 takes an offset of 3 but not 4.
TEST_F(AxisArrowToolTest, TheHitAreaRunsAlongTheArrowWithinHalfTheHead)
{
    const TChartAxis& axis = *chart.BottomAxis();
    const int s = axis.PixelStart, e = axis.PixelEnd, line = axis.AxisPos;
    struct TCase {
        int HeadWidth;
        int Along, Across;
        int Arrow;
    };
    const TCase cases[] = {
        {8, s + 1, 0, 0},     {8, s + 15, 3, 0},   {8, s, 0, -1},       {8, s + 16, 0, -1},
        {8, s + 5, 4, -1},    {8, e - 1, -3, 1},   {8, e - 16, 0, -1},  {8, e, 0, -1},
        // A narrow head still leaves 3 pixels; a wide one half its width.
        {4, s + 5, 2, 0},     {4, s + 5, 3, -1},   {20, s + 5, 9, 0},   {20, s + 5, 10, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "head " << c.HeadWidth << " at " << c.Along << "," << c.Across);
        tool->SetHeadWidth(c.HeadWidth);
        EXPECT_EQ(tool->ArrowAt(c.Along, line + c.Across), c.Arrow);
    }
    // The same point hit the start arrow in the cases above. With only the end arrow in place it
    // must miss.
    tool->SetPosition(aaEnd);
    tool->SetHeadWidth(8);
    EXPECT_EQ(tool->ArrowAt(s + 5, line), -1);
}

// What the click and scroll events heard.
struct TScrollLog {
    std::vector<bool> Clicks;
    int Scrolls = 0;
    bool Veto = false;
    // Far below every range used here, so OnAllowScroll holds nothing back until a test sets a
    // floor.
    double Floor = -1e300;
    void OnClick(TAxisArrowTool*, bool atStart) { Clicks.push_back(atStart); }
    void OnScroll(TObject*) { ++Scrolls; }
    // The limits and the permission come by reference, so what the handler writes is what the tool
    // goes on with.
    void OnAllowScroll(TChartAxis*, double& minimum, double& maximum, bool& allow)
    {
        if (Veto) allow = false;
        // Keeps the range above a floor by holding it there.
        if (minimum < Floor) {
            // The maximum has to move first, since the shift is taken from the old minimum. For
            // -10..90 and a floor of -4 the shift is 6, which gives -4..96 and keeps the width of
            // 100.
            maximum += Floor - minimum;
            minimum = Floor;
        }
    }
};

TEST_F(AxisArrowToolTest, AClickScrollsByItsShareOfTheRange)
{
    struct TCase {
        double Minimum, Maximum;
        int Percent;
        bool Inverted;
        int Arrow;
        double NewMinimum, NewMaximum;
    };
    // The step is the percentage of the current width: 10 percent of 0..50 is 5. The start arrow
    // moves the range up and the end arrow moves it down, and inverting swaps the two.
    const TCase cases[] = {
        {0, 100, 10, false, 0, 10, 110}, {0, 100, 10, false, 1, -10, 90}, {0, 100, 10, true, 0, -10, 90},
        {0, 100, 10, true, 1, 10, 110},  {0, 50, 10, false, 0, 5, 55},    {0, 100, 25, false, 1, -25, 75},
    };
    TScrollLog log;
    tool->OnClick = {&log, &TScrollLog::OnClick};
    chart.OnScroll = {&log, &TScrollLog::OnScroll};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Minimum << ".." << c.Maximum << " arrow " << c.Arrow);
        chart.BottomAxis()->SetMinMax(c.Minimum, c.Maximum);
        // Drawn again after the range changes, so that Click aims with current pixel positions.
        Draw();
        tool->SetScrollPercent(c.Percent);
        tool->SetScrollInverted(c.Inverted);
        EXPECT_EQ(Click(c.Arrow), TEventReply::CancelChart);
        EXPECT_EQ(Range(chart.BottomAxis()), std::make_pair(c.NewMinimum, c.NewMaximum));
        EXPECT_EQ(log.Clicks.back(), c.Arrow == 0);
    }
    // One scroll for each of the six clicks; setting the range by code between them adds none.
    EXPECT_EQ(log.Scrolls, 6);
    // The top axis has no series bound to both: it stays.
    EXPECT_EQ(Range(chart.TopAxis()), std::make_pair(0.0, 100.0));
}

TEST_F(AxisArrowToolTest, WithoutAShareAClickDoesNothingButTheHandStillShows)
{
    TScrollLog log;
    tool->OnClick = {&log, &TScrollLog::OnClick};
    tool->SetScrollPercent(0);
    // PassOn leaves the press to the chart, and neither the range nor OnClick is touched.
    EXPECT_EQ(Click(0), TEventReply::PassOn);
    EXPECT_EQ(Range(chart.BottomAxis()), std::make_pair(0.0, 100.0));
    EXPECT_TRUE(log.Clicks.empty());
    const TChartAxis& axis = *chart.BottomAxis();
    // Moving over an arrow does not depend on the scroll share: the tool still takes the event and
    // sets the cursor.
    EXPECT_EQ(tool->HandleMouseEvent(TMouseEventKind::Move, mbLeft, {}, axis.PixelStart + 5, axis.AxisPos),
              TEventReply::CancelChart);
    EXPECT_EQ(chart.Cursor(), crHandPoint);
}

TEST_F(AxisArrowToolTest, AHiddenAxisTakesNoClicksButKeepsItsArrows)
{
    chart.BottomAxis()->SetVisible(false);
    // Click still aims at the arrow, because the pixel positions from the drawing in SetUp remain.
    // The press is refused for the axis being hidden, not for missing the arrow.
    EXPECT_EQ(Click(0), TEventReply::PassOn);
    EXPECT_EQ(Range(chart.BottomAxis()), std::make_pair(0.0, 100.0));
    Recording().Clear();
    tool->HandleChartEvent(TChartEventCode::AfterDraw);
    EXPECT_EQ(Recording().Texts("Arrow3D").size(), 2u);
}

TEST_F(AxisArrowToolTest, TheAxisOnTheOtherSideFollowsASeriesBoundToBoth)
{
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    series->AddPointXY(1, 1);
    TChartAxis* paired = nullptr;
    // A series bound to the bottom axis alone makes no pair; one bound to both horizontal axes
    // does, and the pair is found from either side.
    EXPECT_FALSE(FindPairedAxis(chart.BottomAxis(), paired));
    series->SetHorizAxis(aBothHorizAxis);
    struct TCase {
        TChartAxis* Axis;
        TChartAxis* Paired;
    };
    for (const TCase c : {TCase{chart.BottomAxis(), chart.TopAxis()}, TCase{chart.TopAxis(), chart.BottomAxis()},
                          TCase{chart.LeftAxis(), nullptr}}) {
        SCOPED_TRACE(c.Axis->GetDisplayName());
        EXPECT_EQ(FindPairedAxis(c.Axis, paired), c.Paired != nullptr);
        // The variable is shared by all cases, so before the left axis is tried it still holds the
        // bottom axis. Expecting null there shows that a failed search clears it.
        EXPECT_EQ(paired, c.Paired);
    }
    series->SetVertAxis(aBothVertAxis);
    EXPECT_TRUE(FindPairedAxis(chart.LeftAxis(), paired));
    EXPECT_EQ(paired, chart.RightAxis());
    EXPECT_TRUE(FindPairedAxis(chart.RightAxis(), paired));
    EXPECT_EQ(paired, chart.LeftAxis());

    // The series and its bindings came after the drawing in SetUp, so the chart is drawn again
    // before the click.
    Draw();
    Click(0);
    EXPECT_EQ(Range(chart.BottomAxis()), std::make_pair(10.0, 110.0));
    EXPECT_EQ(Range(chart.TopAxis()), std::make_pair(10.0, 110.0));
}

TEST_F(AxisArrowToolTest, AVetoLeavesBothAxesAndTheGivenLimitsHold)
{
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    series->SetHorizAxis(aBothHorizAxis);
    TScrollLog log;
    chart.OnScroll = {&log, &TScrollLog::OnScroll};
    chart.OnAllowScroll = {&log, &TScrollLog::OnAllowScroll};
    log.Veto = true;
    // The arrow was hit, so the press is still taken from the chart even though the handler
    // forbids the scroll. OnScroll stays silent because no axis moved.
    EXPECT_EQ(Click(0), TEventReply::CancelChart);
    EXPECT_EQ(Range(chart.BottomAxis()), std::make_pair(0.0, 100.0));
    EXPECT_EQ(Range(chart.TopAxis()), std::make_pair(0.0, 100.0));
    EXPECT_EQ(log.Scrolls, 0);
    // The handler holds the range at -4: the axis stops there and its pair moves as far.
    log.Veto = false;
    log.Floor = -4;
    // The end arrow asks for -10..90, which the handler turns into -4..96. The top axis must
    // follow the corrected range and not the one first asked for.
    Click(1);
    EXPECT_EQ(Range(chart.BottomAxis()), std::make_pair(-4.0, 96.0));
    EXPECT_EQ(Range(chart.TopAxis()), std::make_pair(-4.0, 96.0));
    EXPECT_EQ(log.Scrolls, 1);
}

// A tool as a new file holds it, drawn on the smooth canvas the program draws with.
TEST(AxisArrowToolDrawing, ADefaultToolDrawsItsArrowsOnTheSmoothCanvas)
{
    toolstest::StartToolsModules();
    // Builds a fresh chart for each picture, so the tool is the only difference between the two.
    const auto picture = [](bool withTool) {
        TChart chart;
        chart.SetBounds(0, 0, 400, 300);
        chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        if (withTool) {
            auto* tool = new TAxisArrowTool(&chart);
            // The chart's own drawing has to reach the tool here, as no event is passed to it by
            // hand.
            tool->SetParentChart(&chart);
            tool->SetAxis(chart.LeftAxis());
        }
        // One common format without alpha means the pictures can differ only in their visible
        // colours.
        return chart.CreatePanelBitmap()->convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_NE(picture(true), picture(false));
}

}  // namespace
