// The knob gauge: its square bounds with room for the labels, the ring the scale takes outside
// the face, the bands in that ring, the highlight crescents, and a real mouse turning it in a
// chart window (QTest presses, moves and releases; the screen cursor is the model's).
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/output/DBChart.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvKnobGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_ToolsWindow.h"
#include "platform/core/Streams.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;
using specialtest::CallsNamed;

TEST(KnobGeometry, TurnsByQuadrantAndDirection)
{
    const TPoint c{100, 100};
    struct TCase {
        TPoint Last, Now;
        int Turn;
        const char* Why;
    };
    for (const TCase& t : {TCase{{120, 80}, {125, 85}, 1, "upper right, right and down"},
                           TCase{{125, 85}, {120, 80}, -1, "upper right, left and up"},
                           TCase{{120, 120}, {115, 125}, 1, "lower right, left and down"},
                           TCase{{115, 125}, {120, 120}, -1, "lower right, right and up"},
                           TCase{{80, 120}, {75, 115}, 1, "lower left, left and up"},
                           TCase{{75, 115}, {80, 120}, -1, "lower left, right and down"},
                           TCase{{80, 80}, {85, 75}, 1, "upper left, right and up"},
                           TCase{{85, 75}, {80, 80}, -1, "upper left, left and down"},
                           TCase{{120, 80}, {130, 80}, 0, "only across"},
                           TCase{{120, 80}, {120, 70}, 0, "only up"}})
        EXPECT_EQ(KnobTurn(c, t.Last, t.Now), t.Turn) << t.Why;
}

TEST(KnobGeometry, CrescentPointsAndTheirShiftedEllipse)
{
    const TRect r{0, 0, 100, 60};
    struct TCase {
        int First, Last;
        std::size_t Points;
    };
    // e - a + 1 on the outer edge, e - a - 39 back along the inner one when there is room.
    for (const TCase c : {TCase{90, 180, 91 + 51}, TCase{270, 360, 91 + 51}, TCase{0, 40, 41 + 1}, TCase{0, 30, 31},
                          TCase{10, 5, 0}})
        EXPECT_EQ(KnobCrescent(r, c.First, c.Last, 0.02).size(), c.Points) << c.First << ".." << c.Last;
    const TPointFloatArray points = KnobCrescent(r, 90, 180, 0.38);
    // The outer edge starts at the top of the ellipse (50, 0).
    EXPECT_NEAR(points[0].X, 50, 1e-4);
    EXPECT_NEAR(points[0].Y, 0, 1e-4);
    // The inner edge: the ellipse grown by half to the right and down (125 x 75), then moved up
    // and left by 0.38 of its half sizes (24, 14): centre (38.5, 23.5); it starts at 160 degrees.
    const double a = 160 * 3.14159265358979 / 180;
    EXPECT_NEAR(points[91].X, 38.5 + std::cos(a) * 62.5, 1e-3);
    EXPECT_NEAR(points[91].Y, 23.5 - std::sin(a) * 37.5, 1e-3);
}

// A knob in the square (0, 0, 200, 200) without frame.
struct TKnobFixture {
    TTestChart Chart;
    TKnobGauge* Knob;
    TKnobFixture()
    {
        Knob = AddSeriesTo<TKnobGauge>(Chart);
        Knob->CustomBounds = {0, 0, 200, 200};
        Knob->SetValue(50);
        Knob->GetAxis()->SetIncrement(25);
    }
};

TEST(KnobGauge, SquareBoundsWithRoomForTheLabels)
{
    seriesexttest::StartSeriesExtModules();
    TKnobFixture f;
    f.Knob->CustomBounds = {0, 0, 300, 200};
    f.Chart.Draw();
    // Half a label line (13) off the top, then cut square from the sides.
    EXPECT_EQ(f.Knob->Bounds, (TRect{53, 6, 247, 200}));
    f.Knob->GetAxis()->Labels().SetVisible(false);
    f.Knob->CustomBounds = {0, 0, 200, 300};
    f.Chart.Draw();
    EXPECT_EQ(f.Knob->Bounds, (TRect{0, 50, 200, 250}));
}

// The points of a recorded "PolygonFloat([x:y x:y ...])".
std::vector<std::pair<double, double>> FloatPoints(const std::string& call)
{
    std::vector<std::pair<double, double>> points;
    std::istringstream in(call.substr(call.find('[') + 1, call.find(']') - call.find('[') - 1));
    for (std::string p; in >> p;) points.emplace_back(std::stod(p.substr(0, p.find(':'))), std::stod(p.substr(p.find(':') + 1)));
    return points;
}

// A band that is not spiralled starts and ends on one angle: outer edge first, inner edge last.
double BandDepth(const std::string& call)
{
    const auto points = FloatPoints(call);
    return std::hypot(points.front().first - points.back().first, points.front().second - points.back().second);
}

TEST(KnobGauge, TheScaleRingIsAsWideAsItsTicks)
{
    seriesexttest::StartSeriesExtModules();
    struct TCase {
        bool Ticks, Minor;
        int Space;
    };
    for (const TCase c : {TCase{true, true, 11}, TCase{true, false, 8}, TCase{false, true, 4}, TCase{false, false, 1}}) {
        SCOPED_TRACE(std::to_string(c.Ticks) + std::to_string(c.Minor));
        TKnobFixture f;
        f.Knob->Ticks()->SetVertSize(7);
        f.Knob->MinorTicks()->SetVertSize(3);
        f.Knob->Ticks()->Pen().SetVisible(c.Ticks);
        f.Knob->MinorTicks()->Pen().SetVisible(c.Minor);
        f.Knob->GetAxis()->Labels().SetVisible(false);
        // A third range keeps its own width; the green and red lines fill the ring.
        f.Knob->Ranges()->AddRange(0x00FFFF, 40, 60)->Format()->SetVertSize(3);
        f.Chart.Draw();
        f.Chart.Draw();
        EXPECT_EQ(f.Knob->AxisSpace, c.Space);
        const std::vector<std::string> bands = CallsNamed(f.Chart, {"PolygonFloat"});
        ASSERT_GE(bands.size(), 3u);
        EXPECT_NEAR(BandDepth(bands[0]), std::max(1, c.Space - 1), 1e-3);
        EXPECT_NEAR(BandDepth(bands[1]), std::max(1, c.Space - 1), 1e-3);
        EXPECT_NEAR(BandDepth(bands[2]), 3, 1e-3);
        // The ring's width is the drawing's: the lines keep the width they are saved with.
        EXPECT_EQ(f.Knob->GreenLine()->VertSize(), 5);
        EXPECT_EQ(f.Knob->RedLine()->VertSize(), 5);
    }
}

// A knob whose user removed its ranges is drawn without them and keeps none.
TEST(KnobGauge, DrawingMakesNoRanges)
{
    seriesexttest::StartSeriesExtModules();
    TKnobFixture f;
    f.Knob->Ranges()->Clear();
    f.Chart.Draw();
    EXPECT_EQ(f.Knob->Ranges()->Count(), 0);
}

// The knob's green and red lines are its first two ranges, as the gauge's GreenLine and RedLine
// are (the editor keeps them there): those two fill the scale's ring and every further range
// keeps its own width, whatever values it holds. Saved and opened again, a knob gives back its
// ranges and the same picture, a hidden highlight hidden.
TEST(KnobGauge, TheFirstTwoRangesFillTheRingAndAFileGivesThemBack)
{
    seriesexttest::StartSeriesExtModules();
    constexpr int ring = -1;
    const auto third = [](TGaugeRanges& r) { r.AddRange(0x00FFFF, 40, 60)->Format()->SetVertSize(3); };
    struct TCase {
        const char* Edit;
        std::function<void(TGaugeRanges&)> Apply;
        std::vector<int> Depths;
    };
    const TCase cases[] = {
        {"as made", [](TGaugeRanges&) {}, {ring, ring}},
        {"a third range", third, {ring, ring, 3}},
        {"a third range alike the green line",
         [](TGaugeRanges& r) { r.AddRange(0x00FFFF, 0, 0)->Format()->Assign(r.Range(0)->Format()); }, {ring, ring, 5}},
        {"the green line deleted",
         [&](TGaugeRanges& r) {
             third(r);
             r.Delete(0);
         },
         {ring, ring}},
        {"the third range moved first",
         [&](TGaugeRanges& r) {
             third(r);
             r.Items(2)->SetIndex(0);
         },
         {ring, ring, 5}},
        {"all ranges deleted", [](TGaugeRanges& r) { r.Clear(); }, {}},
    };
    for (const TCase& c : cases)
        for (const bool text : {false, true}) {
            SCOPED_TRACE(std::string(c.Edit) + (text ? ", text" : ", binary"));
            TKnobFixture f;
            f.Knob->SetName("Knob1");
            f.Knob->HighlightGradient()->SetVisible(false);
            f.Knob->GetAxis()->Labels().SetVisible(false);
            f.Knob->GreenLine()->SetEndValue(30);
            c.Apply(*f.Knob->Ranges());
            f.Chart.Draw();
            const std::vector<std::string> bands = CallsNamed(f.Chart, {"PolygonFloat"});
            ASSERT_EQ(bands.size(), c.Depths.size());
            for (std::size_t i = 0; i < bands.size(); ++i)
                EXPECT_NEAR(BandDepth(bands[i]), c.Depths[i] == ring ? f.Knob->AxisSpace - 1 : c.Depths[i], 1e-3) << "band " << i;

            const std::string saved = toolstest::Saved(f.Chart, text);
            TTestChart loaded;
            TMemoryStream in(saved);
            LoadChartFromStream(loaded, in);
            EXPECT_EQ(toolstest::Saved(loaded, text), saved);
            ASSERT_EQ(loaded.CountSeries(), 1);
            auto* knob = dynamic_cast<TKnobGauge*>(loaded.GetSeries(0));
            ASSERT_NE(knob, nullptr);
            ASSERT_EQ(knob->Ranges()->Count(), f.Knob->Ranges()->Count());
            for (int i = 0; i < knob->Ranges()->Count(); ++i) {
                const TGaugePointerRange& was = *f.Knob->Ranges()->Range(i)->Format();
                const TGaugePointerRange& is = *knob->Ranges()->Range(i)->Format();
                EXPECT_EQ(is.StartValue(), was.StartValue()) << "range " << i;
                EXPECT_EQ(is.EndValue(), was.EndValue()) << "range " << i;
                EXPECT_EQ(is.VertSize(), was.VertSize()) << "range " << i;
                EXPECT_EQ(is.GetColor(), was.GetColor()) << "range " << i;
            }
            EXPECT_FALSE(knob->HighlightGradient()->Visible());
            knob->CustomBounds = f.Knob->CustomBounds;
            // The file names the recording canvas, which no chart module registers.
            loaded.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
            loaded.Draw();
            EXPECT_EQ(CallsNamed(loaded, {"PolygonFloat"}), bands);
        }
}

TEST(KnobGauge, BandsLieInTheRingAroundTheFace)
{
    seriesexttest::StartSeriesExtModules();
    TKnobFixture f;
    f.Knob->RedLine()->SetVisible(false);
    f.Knob->GetAxis()->Labels().SetVisible(false);
    // The first drawing sets the axis' tick lengths the ring is measured from.
    f.Chart.Draw();
    f.Chart.Draw();
    const std::vector<std::string> bands = CallsNamed(f.Chart, {"PolygonFloat"});
    ASSERT_FALSE(bands.empty());
    // Axis space 1 + 10 + 1: the band's rectangle is the face's grown by 11, (1, 1, 199, 199);
    // the green line starts at the minimum (band angle 30 + 90) on radius 99.
    EXPECT_EQ(bands[0].substr(0, 26), "PolygonFloat([50.5:185.737");
    f.Knob->SetAxisInside(true);
    f.Chart.Draw();
    EXPECT_EQ(CallsNamed(f.Chart, {"PolygonFloat"})[0].substr(0, 26), "PolygonFloat([44.5:196.129");
}

TEST(KnobGauge, TheKnobAndItsHighlight)
{
    seriesexttest::StartSeriesExtModules();
    TKnobFixture f;
    f.Knob->GetAxis()->Labels().SetVisible(false);
    f.Knob->CustomBounds = {0, 0, 240, 240};
    f.Knob->Center()->SetBothSizes(7);
    f.Knob->Hand()->SetHorizSize(3);
    f.Chart.Draw();
    // A quarter of the bounds either side of the centre, hand 0 a fifth of them either side of
    // its line; drawn so, the cap and the hand keep the sizes they are saved with.
    EXPECT_EQ(f.Knob->KnobRect, (TRect{60, 60, 180, 180}));
    EXPECT_EQ(f.Knob->Center()->HorizSize(), 7);
    EXPECT_EQ(f.Knob->Hand()->HorizSize(), 3);
    const std::vector<std::string> cap = CallsNamed(f.Chart, {"Ellipse"});
    EXPECT_NE(std::find(cap.begin(), cap.end(), "Ellipse(60,60,180,180)"), cap.end());
    // Value 50 of 0 .. 100 points the hand straight up: its base runs across the centre.
    const std::vector<std::string> hands = CallsNamed(f.Chart, {"Polygon"});
    EXPECT_NE(std::find(hands.begin(), hands.end(), "Polygon([72:120 168:120 120:10])"), hands.end());
    const std::vector<std::string> crescents = CallsNamed(f.Chart, {"PolygonFloat"});
    ASSERT_GE(crescents.size(), 2u);
    for (std::size_t i = crescents.size() - 2; i < crescents.size(); ++i)
        EXPECT_EQ(std::count(crescents[i].begin(), crescents[i].end(), ':'), 142) << crescents[i].substr(0, 40);
    f.Knob->HighlightGradient()->SetVisible(false);
    const std::size_t before = crescents.size();
    f.Chart.Draw();
    EXPECT_EQ(CallsNamed(f.Chart, {"PolygonFloat"}).size(), before - 2);
}

// ---------------------------------------------------------------- the mouse

class KnobMouseTest : public toolstest::ChartWindowTest {
protected:
    void Fill() override
    {
        seriesexttest::StartSeriesExtModules();
        knob = new TKnobGauge(&chart);
        knob->SetParentChart(&chart);
        knob->SetActiveCenter(true);
        knob->SetValue(50);
    }
    TPoint Centre() const { return {(knob->Bounds.Left + knob->Bounds.Right) / 2, (knob->Bounds.Top + knob->Bounds.Bottom) / 2}; }
    QPoint At(int dx, int dy) const { return {Centre().X + dx, Centre().Y + dy}; }
    // From a press at from, one move to to; the value's change.
    double Turn(QPoint from, QPoint to, double start = 50)
    {
        knob->SetValue(start);
        // QTest drops a move to where its last move went: a step aside first.
        QTest::mouseMove(host.get(), from + QPoint(1, 1));
        QTest::mouseMove(host.get(), from);
        QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(host.get(), to);
        const double change = knob->Value() - start;
        QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, to);
        Settle();
        return change;
    }
    TKnobGauge* knob = nullptr;
};

TEST_F(KnobMouseTest, DragsInEachQuadrantTurnByAHundredthOfTheRange)
{
    ASSERT_GT(knob->KnobRect.Right - knob->KnobRect.Left, 60);
    struct TCase {
        QPoint From, To;
        double Change;
        const char* Why;
    };
    for (const TCase& c : {TCase{At(20, -20), At(25, -15), 1, "upper right, clockwise"},
                           TCase{At(25, -15), At(20, -20), -1, "upper right, back"},
                           TCase{At(20, 20), At(15, 25), 1, "lower right, clockwise"},
                           TCase{At(-20, 20), At(-25, 15), 1, "lower left, clockwise"},
                           TCase{At(-20, -20), At(-15, -25), 1, "upper left, clockwise"},
                           TCase{At(-15, -25), At(-20, -20), -1, "upper left, back"},
                           TCase{At(20, -20), At(30, -20), 0, "only across"},
                           TCase{At(20, -20), At(20, -30), 0, "only up"}})
        EXPECT_DOUBLE_EQ(Turn(c.From, c.To), c.Change) << c.Why;
    // Scaled by the range.
    knob->SetMaximum(300);
    EXPECT_DOUBLE_EQ(Turn(At(20, -20), At(25, -15)), 3);
}

TEST_F(KnobMouseTest, TheHandCursorShowsOnlyWhileDraggingTheKnob)
{
    SetScreenCursor(crDefault);
    const QPoint inside = At(10, -10);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(knob->Dragging);
    EXPECT_EQ(ScreenCursor(), crHandPoint);
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(knob->Dragging);
    EXPECT_EQ(ScreenCursor(), crDefault);
    // Outside the knob's ellipse (its rectangle's corner): no drag, the cursor stays.
    const QPoint corner{knob->KnobRect.Left + 2, knob->KnobRect.Top + 2};
    SetScreenCursor(crCross);
    EXPECT_EQ(Turn(corner, corner + QPoint(5, 5)), 0);
    EXPECT_FALSE(knob->Dragging);
    EXPECT_EQ(ScreenCursor(), crCross);
    SetScreenCursor(crDefault);
}

TEST_F(KnobMouseTest, AnOvershootIsClampedByTheNextStep)
{
    knob->SetValue(99.5);
    QTest::mouseMove(host.get(), At(20, -20));
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, At(20, -20));
    QTest::mouseMove(host.get(), At(25, -15));
    EXPECT_DOUBLE_EQ(knob->Value(), 100.5);
    QTest::mouseMove(host.get(), At(30, -10));
    EXPECT_DOUBLE_EQ(knob->Value(), 100);
    QTest::mouseMove(host.get(), At(25, -15));
    EXPECT_DOUBLE_EQ(knob->Value(), 99);
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, At(25, -15));
    knob->SetValue(0.5);
    EXPECT_DOUBLE_EQ(Turn(At(-20, -20), At(-25, -15), 0.5), -1);
    EXPECT_DOUBLE_EQ(Turn(At(-20, -20), At(-25, -15), -0.5), 0.5);
}

TEST_F(KnobMouseTest, WithoutAnActiveCentreTheMouseChangesNothing)
{
    knob->SetActiveCenter(false);
    EXPECT_EQ(Turn(At(20, -20), At(25, -15)), 0);
    EXPECT_FALSE(knob->Dragging);
}

TEST_F(KnobMouseTest, AmongSeriesDrawnOnAxesTheKnobTurnsAndTheChartDoesNotZoom)
{
    auto* line = new TLineSeries(&chart);
    line->SetParentChart(&chart);
    for (int x = 0; x <= 10; ++x) line->AddPointXY(x, x);
    Settle();
    knob->SetValue(50);
    QTest::mouseMove(host.get(), At(19, -21));
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, At(20, -20));
    // Clockwise twice, farther than the zoom's smallest rectangle.
    QTest::mouseMove(host.get(), At(30, -12));
    QTest::mouseMove(host.get(), At(45, -1));
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, At(45, -1));
    Settle();
    EXPECT_DOUBLE_EQ(knob->Value(), 52);
    EXPECT_FALSE(chart.Zoomed);
    EXPECT_TRUE(chart.BottomAxis()->Automatic());
    EXPECT_TRUE(chart.LeftAxis()->Automatic());
}

TEST_F(KnobMouseTest, AKnobThatLeavesItsChartHearsNoMore)
{
    TTestChart other;
    knob->SetParentChart(&other);
    knob->SetActiveCenter(true);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, At(10, -10));
    EXPECT_FALSE(knob->Dragging);
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, At(10, -10));
    knob->SetParentChart(&chart);
}

}  // namespace
