// The arrow tool: its end points turned about the midpoint, the outline it hands the canvas flat
// and in 3D, the blend under a transparent arrow, the turned gradient and its chart files.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/engine/Chart.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/tools/DuvArrowTool.h"
#include "chart/tools/support_ToolsTest.h"

namespace {

using toolstest::TBlendRecordingCanvas;

class ArrowToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetName("Chart1");
        toolstest::PlainChart(chart, 400, 300, false);
        chart.ReplaceCanvas(std::make_unique<TBlendRecordingCanvas>(), "TRecordingCanvas");
        tool = new TArrowTool(&chart);
        tool->SetName("Arrow1");
        tool->SetParentChart(&chart);
    }
    TBlendRecordingCanvas& Recording() { return static_cast<TBlendRecordingCanvas&>(chart.Canvas()); }
    void Place(int x0, int y0, int x1, int y1)
    {
        tool->FromPoint()->SetX(x0);
        tool->FromPoint()->SetY(y0);
        tool->ToPoint()->SetX(x1);
        tool->ToPoint()->SetY(y1);
    }
    // The arrow's own calls: what the tool draws after the chart.
    std::vector<std::string> ArrowCalls()
    {
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        Recording().Clear();
        Recording().Blends.clear();
        tool->HandleChartEvent(TChartEventCode::AfterDraw);
        std::vector<std::string> calls;
        for (const std::string& call : Recording().Texts())
            if (call.starts_with("Polygon(") || call.starts_with("Arrow3D(") || call.starts_with("Line") ||
                call.starts_with("MoveTo(") || call.starts_with("LineTo("))
                calls.push_back(call);
        return calls;
    }

    toolstest::TModulesStarted started;
    TChart chart;
    TArrowTool* tool = nullptr;
};

TEST_F(ArrowToolTest, EndPointsTurnAboutTheIntegerMidpoint)
{
    // The midpoint truncates towards zero ((-5 + 0) / 2 is -2); each offset rounds halves to even.
    struct TCase {
        TPoint From, To;
        double Angle;
        TPoint DrawnFrom, DrawnTo;
    };
    const TCase cases[] = {
        {{100, 50}, {200, 100}, 0, {100, 50}, {200, 100}},
        {{100, 50}, {200, 100}, 90, {125, 125}, {175, 25}},
        {{100, 50}, {200, 100}, -45, {132, 22}, {168, 128}},
        {{-30, -7}, {10, -20}, 30, {-24, 2}, {4, -29}},
        {{-5, 0}, {0, -5}, 45, {-3, 2}, {-3, -6}},
        {{1, 1}, {4, 2}, 180, {3, 1}, {0, 0}},
        {{-3, -3}, {-8, 4}, 270, {-2, 2}, {-9, -3}},
        {{0, 0}, {3, 1}, 60, {0, 1}, {3, -1}},
    };
    for (const TCase& c : cases) {
        Place(c.From.X, c.From.Y, c.To.X, c.To.Y);
        tool->SetAngle(c.Angle);
        TPoint from, to;
        tool->EndPoints(from, to);
        EXPECT_EQ(from, c.DrawnFrom) << c.Angle;
        EXPECT_EQ(to, c.DrawnTo) << c.Angle;
    }
}

TEST_F(ArrowToolTest, TheOutlineFollowsThePointsAndSizes)
{
    Place(50, 100, 150, 100);
    // Head 20 long and 20 wide; the shaft is a quarter of the head's width.
    EXPECT_EQ(ArrowCalls(), std::vector<std::string>{"Polygon([50:102 50:98 130:98 130:90 150:100 130:110 130:102])"});

    // A zero-length arrow draws nothing.
    Place(80, 80, 80, 80);
    EXPECT_TRUE(ArrowCalls().empty());

    // A head longer than the arrow is as long as the arrow: its base stands at the tail.
    Place(50, 100, 80, 100);
    tool->SetHeight(100);
    EXPECT_EQ(ArrowCalls(), std::vector<std::string>{"Polygon([50:102 50:98 50:98 50:90 80:100 50:110 50:102])"});

    // Not filled: the shaft and the two sides of the head as lines.
    tool->SetHeight(20);
    Place(50, 100, 150, 100);
    tool->SetFilled(false);
    EXPECT_EQ(ArrowCalls(), (std::vector<std::string>{"MoveTo(50,100)", "LineTo(150,100)", "LineTo(130,110)",
                                                       "MoveTo(150,100)", "LineTo(130,90)"}));
}

TEST_F(ArrowToolTest, AHalfTurnSwapsTheDirectionAroundTheMidpoint)
{
    Place(10, 20, 50, 40);
    tool->SetAngle(180);
    const std::vector<std::string> turned = ArrowCalls();
    tool->SetAngle(0);
    Place(50, 40, 10, 20);
    EXPECT_EQ(turned, ArrowCalls());
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NE(turned[0].find(" 10:20 "), std::string::npos) << turned[0];
}

TEST_F(ArrowToolTest, AThreeDChartDrawsTheArrowAtItsDepthUnlessFlat)
{
    Place(50, 100, 150, 100);
    tool->SetZ(30);
    const std::vector<std::string> flat = ArrowCalls();
    chart.SetView3D(true);
    EXPECT_EQ(ArrowCalls(), std::vector<std::string>{"Arrow3D(true,50:100,150:100,20,20,35,25,25)"});
    // Drawn flat, the 3D chart's arrow is the 2D one and its depth is ignored.
    tool->SetDraw2D(true);
    EXPECT_EQ(ArrowCalls(), flat);
}

TEST_F(ArrowToolTest, ATransparentArrowBlendsOverItsBoundsOrTheWholeCanvas)
{
    Place(50, 100, 150, 100);
    ArrowCalls();
    EXPECT_TRUE(Recording().Blends.empty());
    tool->SetTransparency(40);
    struct TCase {
        bool Native;
        TRect Blend;
    };
    // The outline spans 50..150 x 90..110; the rectangle takes in its right and bottom pixels.
    for (const TCase& c : {TCase{false, {50, 90, 151, 111}}, TCase{true, {}}}) {
        Recording().NativeBlending = c.Native;
        ArrowCalls();
        ASSERT_EQ(Recording().Blends.size(), 1u) << c.Native;
        EXPECT_EQ(Recording().Blends[0], c.Blend) << c.Native;
        const auto polygon = std::find_if(Recording().Calls.begin(), Recording().Calls.end(),
                                          [](const TRecordedCall& call) { return call.Name == "Polygon"; });
        ASSERT_NE(polygon, Recording().Calls.end());
        EXPECT_EQ(polygon->Transparency, 40);
    }
}

TEST_F(ArrowToolTest, TheGradientTurnsWithTheArrow)
{
    Place(50, 100, 150, 100);
    tool->Gradient()->SetVisible(true);
    tool->Gradient()->SetAngle(10);
    struct TCase {
        double Angle;
        bool Rotate;
        int GradientAngle;
    };
    for (const TCase& c : {TCase{0, true, 10}, TCase{30.5, true, -20}, TCase{31.5, true, -22}, TCase{30, false, 10}}) {
        tool->SetAngle(c.Angle);
        tool->SetRotateGradient(c.Rotate);
        ArrowCalls();
        ASSERT_NE(Recording().GetBrushGradient(), nullptr);
        EXPECT_EQ(Recording().GetBrushGradient()->Angle(), c.GradientAngle) << c.Angle << " " << c.Rotate;
        // The tool's own gradient stays as set.
        EXPECT_EQ(tool->Gradient()->Angle(), 10);
    }
}

TEST_F(ArrowToolTest, TheToolTravelsInChartFiles)
{
    tool->SetAngle(-30.5);
    tool->SetDraw2D(true);
    tool->SetFilled(false);
    Place(-10, 20, 300, 250);
    tool->Gradient()->SetVisible(true);
    tool->Gradient()->SetStartColor(clRed);
    tool->SetHeight(35);
    tool->SetPercent(40);
    tool->SetRotateGradient(false);
    tool->SetTransparency(25);
    tool->SetWidth(18);
    tool->SetZ(12);
    tool->Pen().SetColor(clBlue);
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        ASSERT_EQ(loaded.Tools()->Count(), 1);
        auto* read = dynamic_cast<TArrowTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Angle(), -30.5);
        EXPECT_EQ(read->FromPoint()->X(), -10);
        EXPECT_EQ(read->ToPoint()->Y(), 250);
        EXPECT_TRUE(read->Gradient()->Visible());
        EXPECT_EQ(read->Percent(), 40);
        EXPECT_FALSE(read->RotateGradient());
        EXPECT_EQ(read->Z(), 12);
    });
    toolstest::ExpectSeedsHoldChart(chart, "arrow");

    // Copying takes every setting.
    TArrowTool copy;
    copy.Assign(tool);
    EXPECT_EQ(copy.ToPoint()->X(), 300);
    EXPECT_EQ(copy.Width(), 18);
    EXPECT_EQ(copy.Transparency(), 25);
    EXPECT_FALSE(copy.Filled());
}

}  // namespace
