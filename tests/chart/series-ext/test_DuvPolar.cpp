// Polar, radar and polar bar series: the polar mapping, the settings that live in the axes, the
// grid laid out before drawing (label room, spokes, ticks, labels, rings, scales), segments and
// sectors, hit tests, the legend symbol and the three series' own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/texts/DuvProCo.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series-ext/DuvPolar.h"
#include "chart/series-ext/DuvSmith.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/ScopeGuard.h"

using roundtest::Count;
using roundtest::HideGrid;
using roundtest::Pt;
using roundtest::SeriesCalls;
using roundtest::Texts;
using seriestest::TTestChart;

namespace {

// Records the curve call itself instead of the polygon or polyline a plain canvas makes of it.
class TCurveCanvas : public TRecordingCanvas {
public:
    // Stands in for the canvas's own drawing, and the base method is not called, so a curve leaves
    // one "Curve" record and no Polygon or Polyline record that a test could mistake for the shape
    // drawn at once.
    void PolygonOrPolyline(const TPointArray& points, bool filled, int z, double tension) override
    {
        // std::to_string writes a double with six decimals, so four points closed at depth 0 with
        // a tension of 0.5 read "Curve(4,closed,0,0.500000)". Expected texts must spell the
        // tension that way.
        Record("Curve", std::to_string(points.size()) + "," + (filled ? "closed" : "open") + "," + std::to_string(z) +
                            "," + std::to_string(tension));
    }
};

// The clip to the series' circle grown by a pixel.
std::string CircleClip(const TCircledSeries& series)
{
    // The text is built from the rectangle as it stands at the call, so ask for it after
    // chart.Draw() has laid the circle out; a clip text made before drawing would not match the
    // recorded one.
    const TRect& r = series.CircleRect;
    return "ClipToEllipse(" + std::to_string(r.Left - 1) + "," + std::to_string(r.Top - 1) + "," +
           std::to_string(r.Right + 1) + "," + std::to_string(r.Bottom + 1) + ",false)";
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own chart.
// Within one test, settings made on the chart or a series carry over from one loop pass to the
// next unless the test resets them or uses a local chart.
class PolarTest : public ::testing::Test {
public:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    // The name given here is the key by which SeriesCalls later picks this series' calls out of
    // the chart's recording, so two series on one chart need different names.
    template <class S = TPolarSeries>
    S* Add(const std::string& name = "Polar1")
    {
        auto* series = seriestest::AddSeriesTo<S>(chart);
        series->SetName(name);
        return series;
    }
    // A polar series without pointer whose radius axis runs 0 .. 100.
    TPolarSeries* Plain(const std::string& name = "Polar1")
    {
        // Fixing the radius axis keeps pixel positions independent of the data: a point of radius
        // 50 lies halfway out whatever else is added. Hiding the pointer also keeps the inner
        // radii from giving up room for markers.
        TPolarSeries* series = Add(name);
        series->Pointer().SetVisible(false);
        chart.LeftAxis()->SetMinMax(0, 100);
        chart.BottomAxis()->SetMinMax(0, 100);
        return series;
    }
    TTestChart chart;
};

// ---------------------------------------------------------------- mapping

TEST_F(PolarTest, AxisPolarToScreenMapsValueAndAngle)
{
    TPolarSeries* series = Add();
    // Nothing is drawn in this test, so the centre is set by hand and the radius of 200 is passed
    // to the call. Value 50 of 0 .. 100 lies 100 pixels out. Counterclockwise, 30 degrees plus the
    // rotation of 90 is 120 degrees, which gives x = 250 - 50 = 200 and y = 250 - 86.6, so 163.
    // Clockwise it is 90 - 30 = 60 degrees, which mirrors x to 300.
    series->CircleXCenter = series->CircleYCenter = 250;
    TChartAxis* axis = chart.LeftAxis();
    const struct {
        const char* Case;
        std::function<void()> Setup;
        // Each setup changes the one shared axis. Inverted, value 25 lies three quarters out, 150
        // of 200 pixels, so x is 400. Logarithmic from 1 to 100, value 10 is half way, so x is
        // 350, and a minimum of 0 is expected to give the same place. Values that have no place on
        // the scale end up on the centre.
        double Value, Angle;
        int Rotation;
        bool ClockWise;
        TPoint Expected;
    } cases[] = {
        {"linear", [&] { axis->SetMinMax(0, 100); }, 50, 30, 90, true, {300, 163}},
        {"linear counterclockwise", [&] { axis->SetMinMax(0, 100); }, 50, 30, 90, false, {200, 163}},
        {"inverted", [&] { axis->SetMinMax(0, 100); axis->SetInverted(true); }, 25, 0, 0, false, {400, 250}},
        {"log above 0", [&] { axis->SetMinMax(1, 100); axis->SetLogarithmic(true); }, 10, 0, 0, false, {350, 250}},
        {"log from 0", [&] { axis->SetMinMax(0, 100); axis->SetLogarithmic(true); }, 10, 0, 0, false, {350, 250}},
        {"empty range", [&] { axis->SetMinMax(0, 100); axis->SetMinimum(5); axis->SetMaximum(5); }, 5, 45, 0, false, {250, 250}},
        {"below minimum", [&] { axis->SetMinMax(0, 100); }, -10, 45, 0, false, {250, 250}},
        {"log of 0", [&] { axis->SetMinMax(1, 100); axis->SetLogarithmic(true); }, 0, 45, 0, false, {250, 250}},
        {"log below 0", [&] { axis->SetMinMax(1, 100); axis->SetLogarithmic(true); }, -3, 45, 0, false, {250, 250}},
        {"not a number", [&] { axis->SetMinMax(0, 100); }, std::nan(""), 45, 0, false, {250, 250}},
        {"angle not a number", [&] { axis->SetMinMax(0, 100); }, 50, std::nan(""), 0, false, {250, 250}},
    };
    // The flags are cleared before each setup because they stay on the axis; without this the
    // inverted case would still turn the logarithmic ones round. Clearing them first also lets a
    // setup switch its own flag on afterwards.
    for (const auto& c : cases) {
        axis->SetLogarithmic(false);
        axis->SetInverted(false);
        c.Setup();
        series->SetRotationAngle(c.Rotation);
        series->AngleLabels().SetClockWise(c.ClockWise);
        const TPoint p = series->AxisPolarToScreen(200, axis, c.Value, c.Angle);
        EXPECT_EQ(p.X, c.Expected.X) << c.Case;
        EXPECT_EQ(p.Y, c.Expected.Y) << c.Case;
    }
}

// Points are placed on the inner radii, not on the circle itself. The expected loss is half the
// pen width in whole pixels, plus 4 when the pointer shows: a pen of 1 loses 0, a pen of 4 loses
// 2, and a pen of 6 with a pointer loses 3 + 4 = 7.
TEST_F(PolarTest, PointsUseTheInnerRadiiOfAnOvalCircle)
{
    const struct {
        int PenWidth;
        bool Pointer;
        int Less;  // what the inner radii lose
    } cases[] = {{1, false, 0}, {4, false, 2}, {1, true, 4}, {6, true, 7}};
    for (const auto& c : cases) {
        TTestChart local;
        auto* series = seriestest::AddSeriesTo<TPolarSeries>(local);
        // A circled series would keep both radii equal, and then a mix-up of the X and Y radius
        // could not show. The check that the radii differ guards this premise.
        series->SetCircled(false);
        series->CirclePen().SetWidth(c.PenWidth);
        series->Pointer().SetVisible(c.Pointer);
        local.LeftAxis()->SetMinMax(0, 100);
        local.BottomAxis()->SetMinMax(0, 100);
        // Both points lie at the axis maximum, so they sit exactly on the inner edge: angle 0 at
        // the right and angle 90 at the top. Screen Y grows downwards, which is why the second
        // point subtracts the radius from the centre.
        series->AddAngleRadius(0, 100);
        series->AddAngleRadius(90, 100);
        local.Draw();
        EXPECT_NE(series->XRadius, series->YRadius);
        EXPECT_EQ(series->InnerXRadius, series->XRadius - c.Less) << c.PenWidth;
        EXPECT_EQ(series->InnerYRadius, series->YRadius - c.Less) << c.PenWidth;
        EXPECT_EQ(series->GetPointScreenX(0), series->CircleXCenter + series->InnerXRadius);
        EXPECT_EQ(series->GetPointScreenY(0), series->CircleYCenter);
        EXPECT_EQ(series->GetPointScreenX(1), series->CircleXCenter);
        EXPECT_EQ(series->GetPointScreenY(1), series->CircleYCenter - series->InnerYRadius);
    }
}

// ---------------------------------------------------------------- settings

TEST_F(PolarTest, IncrementsLiveInTheAxes)
{
    // Without a chart there is no axis to hold the increments: the angle step reads as 10, the
    // radius step as 0, and a step that is set is lost, so 45 still reads as 10.
    TPolarSeries loose;
    EXPECT_EQ(loose.AngleIncrement(), 10);
    EXPECT_EQ(loose.RadiusIncrement(), 0);
    loose.SetAngleIncrement(45);
    EXPECT_EQ(loose.AngleIncrement(), 10);

    TPolarSeries* series = Add();
    // An axis increment of 0 reads as 10 degrees through the series while the axis itself has no
    // step set. Code that needs the step in use must therefore ask the series and not the axis.
    chart.BottomAxis()->SetIncrement(0);
    EXPECT_EQ(series->AngleIncrement(), 10);
    series->SetAngleIncrement(30);
    EXPECT_EQ(chart.BottomAxis()->Increment(), 30);
    EXPECT_EQ(series->AngleIncrement(), 30);
    series->SetRadiusIncrement(25);
    EXPECT_EQ(chart.LeftAxis()->Increment(), 25);
    EXPECT_EQ(series->RadiusIncrement(), 25);
}

TEST_F(PolarTest, ClockWiseTurnsTheAnglesAndLabels)
{
    // Switching the direction rewrites the point angles as 360 minus the angle: 30 becomes 330 and
    // 200 becomes 160. Switching back applies the same rule again and restores them. Angle 0 has
    // to stay 0 and its label has to read "0", not "360".
    TPolarSeries* series = Add();
    for (double a : {0.0, 30.0, 200.0}) series->AddAngleRadius(a, 10);
    series->SetClockWiseLabels(true);
    EXPECT_EQ(series->GetAngleValue(1), 330);
    EXPECT_EQ(series->GetAngleValue(2), 160);
    EXPECT_EQ(series->AngleLabelText(0, 0), "0" + DuvMsgDegreeSign);
    EXPECT_EQ(series->AngleLabelText(1, 90), "270" + DuvMsgDegreeSign);
    series->SetClockWiseLabels(false);
    EXPECT_EQ(series->GetAngleValue(0), 0);
    EXPECT_EQ(series->GetAngleValue(1), 30);
    EXPECT_EQ(series->GetAngleValue(2), 200);
    EXPECT_EQ(series->AngleLabelText(1, 90), "90" + DuvMsgDegreeSign);
}

// A copy of the labels' settings is no user turning them: the series' angles stay.
TEST_F(PolarTest, ACopyOfClockWiseLabelsLeavesTheAngles)
{
    TPolarSeries* series = Add();
    for (double a : {0.0, 30.0}) series->AddAngleRadius(a, 10);
    TPolarLabels clockWise;
    clockWise.SetClockWise(true);
    // Assign carries the flag over without the mirroring that SetClockWiseLabels does, so the 30
    // does not become 330. Routing the copy through the series' setter would turn the points each
    // time settings are copied.
    series->AngleLabels().Assign(&clockWise);
    EXPECT_TRUE(series->AngleLabels().ClockWise());
    EXPECT_EQ(series->GetAngleValue(1), 30);
}

TEST_F(PolarTest, ForwardersReadAndWriteTheAngleLabels)
{
    TPolarSeries* series = Add();
    // The labels object is fetched once, before the setters run, so each check also shows that the
    // series writes into this same object and does not replace it.
    TPolarLabels& labels = series->AngleLabels();
    series->SetCircleLabels(true);
    EXPECT_TRUE(labels.Visible());
    series->SetCircleLabelsInside(true);
    EXPECT_TRUE(labels.Inside());
    series->SetCircleLabelsRotated(true);
    EXPECT_TRUE(labels.Rotated());
    series->SetLabelsMargin(9);
    EXPECT_EQ(labels.Margin(), 9);
    series->SetClockWiseLabels(true);
    EXPECT_TRUE(labels.ClockWise());
    TDuvFont font;
    font.SetSize(17);
    series->SetCircleLabelsFont(&font);
    EXPECT_EQ(labels.Font()->Size(), 17);
    EXPECT_EQ(series->CircleLabelsFont(), labels.Font());
}

// ---------------------------------------------------------------- layout

TEST_F(PolarTest, LabelsTakeRoomUnlessTheChartIsTooNarrow)
{
    // With labels upright, the room below and above is one 13 pixel line and 2 more. Rotated
    // labels may stand on end, so their 21 pixel width is needed in both directions. On a chart 60
    // pixels wide the labels are dropped, and no room may be kept for them either, or the circle
    // would shrink for nothing.
    const struct {
        int Width;
        bool Rotated;
        bool Drawn;
        int RoomX, RoomY;
    } cases[] = {
        // "360" is 3 x 7 pixels wide; lines are 13 high.
        {400, false, true, 21, 15},
        {400, true, true, 21, 21},
        {60, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        TTestChart local;
        local.SetBounds(0, 0, c.Width, 300);
        auto* series = seriestest::AddSeriesTo<TPolarSeries>(local);
        series->SetName("P");
        series->SetCircleLabels(true);
        series->SetCircleLabelsRotated(c.Rotated);
        series->AddAngleRadius(10, 5);
        local.Draw();
        EXPECT_EQ(series->Layout().LabelsDrawn, c.Drawn) << c.Width;
        EXPECT_EQ(series->Layout().LabelRoomX, c.RoomX) << c.Width;
        EXPECT_EQ(series->Layout().LabelRoomY, c.RoomY) << c.Width;
        const auto texts = Texts(SeriesCalls(local, "P"));
        // Upright labels are recorded as TextOut3D and rotated ones as RotateLabel3D, so the sum
        // answers whether labels were drawn in either form. This ties the layout's flag to what
        // really reached the canvas.
        EXPECT_EQ(Count(texts, "TextOut3D") + Count(texts, "RotateLabel3D") > 0, c.Drawn) << c.Width;
    }
}

// Two series of one class share the chart's axes, so a second grid would paint over the first
// series' points. The first one draws circle, rings and labels for both, and the second draws its
// points alone.
TEST_F(PolarTest, OnlyTheFirstSeriesOfAClassDrawsTheGrid)
{
    TPolarSeries* first = Plain("First");
    TPolarSeries* second = Add("Second");
    for (TPolarSeries* s : {first, second}) {
        s->SetCircleLabels(true);
        s->AddAngleRadius(0, 50);
        s->AddAngleRadius(120, 80);
    }
    chart.Draw();
    EXPECT_TRUE(first->Layout().DrawsBackground);
    EXPECT_FALSE(second->Layout().DrawsBackground);
    const auto a = Texts(SeriesCalls(chart, "First")), b = Texts(SeriesCalls(chart, "Second"));
    EXPECT_GT(Count(a, "EllipseWithZ"), 1);
    EXPECT_GT(Count(a, "TextOut3D"), 0);
    EXPECT_EQ(Count(b, "EllipseWithZ"), 0);
    EXPECT_EQ(Count(b, "TextOut3D"), 0);
    // This reads the whole chart's recording and not one series' calls, because a scale drawn a
    // second time by either series must be caught. Each of the four axis groups has to open
    // exactly once.
    const auto all = chart.Recording().Texts("PushTransform");
    for (const char* axis : {"Right", "Left", "Top", "Bottom"})
        EXPECT_EQ(std::count(all.begin(), all.end(), std::string("PushTransform(\"") + axis + "\")"), 1) << axis;
}

TEST_F(PolarTest, BackImageIsClippedToTheCircle)
{
    TPolarSeries* series = Plain();
    series->AddAngleRadius(0, 50);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    chart.GetBackImage()->SetGraphic(&image);
    chart.SetBackImageInside(true);
    chart.Draw();
    const auto texts = Texts(SeriesCalls(chart, "Polar1"));
    const std::string clip = CircleClip(*series);
    ASSERT_FALSE(texts.empty());
    // The picture and the release of the clip are searched from the clip's position onwards, so
    // the test proves the order clip, picture, Unclip. A picture drawn before the clip would spill
    // over the circle's edge.
    const auto at = std::find(texts.begin(), texts.end(), clip);
    ASSERT_NE(at, texts.end());
    // The picture may reach the canvas by either of two calls, so both are accepted. rfind with
    // position 0 tests whether the text starts with the given word.
    EXPECT_TRUE(std::any_of(at, texts.end(), [](const std::string& t) { return t.rfind("StretchDraw", 0) == 0 || t.rfind("DrawGraphic", 0) == 0; }));
    EXPECT_NE(std::find(at, texts.end(), "Unclip()"), texts.end());
}

TEST_F(PolarTest, SpokesTicksAndMinorTicks)
{
    // Spokes stand at 0, one step, two steps and so on, below 360 degrees. A step of 7 gives 52 of
    // them, the last at 51 x 7 = 357. A step of 0 falls back to 10 degrees and 36 spokes. A step
    // of 1e-9 would mean hundreds of billions, so none are laid out.
    const struct {
        double Step;
        int Spokes;
    } steps[] = {{30, 12}, {7, 52}, {120, 3}, {360, 1}, {0, 36}, {1e-9, 0}};
    for (const auto& s : steps) {
        TTestChart local;
        auto* series = seriestest::AddSeriesTo<TPolarSeries>(local);
        series->Pointer().SetVisible(false);
        series->AddAngleRadius(0, 5);
        local.BottomAxis()->SetIncrement(s.Step);
        local.BottomAxis()->MinorTicks()->SetVisible(false);
        local.Draw();
        const TPolarLayout& layout = series->Layout();
        ASSERT_EQ(static_cast<int>(layout.Spokes.size()), s.Spokes) << s.Step;
        // Without spokes there is no first element to look at, and reading Spokes[0] below would
        // run past the end of an empty vector.
        if (s.Spokes == 0) continue;
        EXPECT_EQ(layout.Spokes[0].X, series->CircleXCenter + series->InnerXRadius);
        EXPECT_EQ(layout.Spokes[0].Y, series->CircleYCenter);
        EXPECT_EQ(layout.Ticks.size(), layout.Spokes.size());
    }
    // Ticks run inward from the radius by their length in percent.
    TPolarSeries* series = Plain();
    series->AddAngleRadius(0, 5);
    // A step of 90 gives four ticks. A length of 50 percent starts each at half the radius, and
    // one minor tick between two spokes falls on 45, 135, 225 and 315 degrees. The expected values
    // are rounded with nearbyint so that they land on the same whole pixels as the layout.
    chart.BottomAxis()->SetIncrement(90);
    chart.BottomAxis()->SetTickLength(50);
    chart.BottomAxis()->MinorTicks()->SetVisible(true);
    chart.BottomAxis()->SetMinorTickCount(1);
    chart.BottomAxis()->SetMinorTickLength(25);
    chart.Draw();
    const TPolarLayout& layout = series->Layout();
    const int cx = series->CircleXCenter, cy = series->CircleYCenter, r = series->InnerXRadius;
    ASSERT_EQ(layout.Ticks.size(), 4u);
    EXPECT_EQ(layout.Ticks[0].From.X, cx + static_cast<int>(std::nearbyint(0.5 * r)));
    EXPECT_EQ(layout.Ticks[0].To.X, cx + r);
    ASSERT_EQ(layout.MinorTicks.size(), 4u);
    // The minor tick at 45 degrees from three quarters of the radius.
    EXPECT_EQ(layout.MinorTicks[0].To.X, cx + static_cast<int>(std::nearbyint(std::cos(M_PI / 4) * r)));
    EXPECT_EQ(layout.MinorTicks[0].From.Y, cy - static_cast<int>(std::nearbyint(std::sin(M_PI / 4) * 0.75 * r)));
}

TEST_F(PolarTest, AntiOverlapDropsLabelsOnlyWhenTheyCrowd)
{
    const struct {
        double Step;
        bool AntiOverlap;
        // A count of -1 marks the case whose expected number depends on the circle's height and is
        // worked out after drawing.
        int Labels;
    } cases[] = {
        {10, true, 36},
        // 180 labels to a half circle of about 20 lines: every 8th or so.
        {1, true, -1},
        {1, false, 360},
    };
    for (const auto& c : cases) {
        TTestChart local;
        local.SetBounds(0, 0, 340, 342);
        auto* series = seriestest::AddSeriesTo<TPolarSeries>(local);
        series->Pointer().SetVisible(false);
        series->SetCircleLabels(true);
        series->AngleLabels().SetAntiOverlap(c.AntiOverlap);
        series->AddAngleRadius(0, 5);
        local.BottomAxis()->SetIncrement(c.Step);
        local.Draw();
        int expected = c.Labels;
        if (expected < 0) {
            // A half circle has room for its height divided by the 13 pixel line. At a height of
            // 300, for example, that is 23 lines, so 180 / 23 = 7 and every 7th of the one degree
            // labels stays. Rounding 360 / 7 up gives 52 labels, at 0, 7 and so on to 357.
            const int every = 180 / static_cast<int>(std::nearbyint(series->CircleHeight / 13.0));
            EXPECT_GT(every, 1);
            expected = (360 + every - 1) / every;
        }
        EXPECT_EQ(static_cast<int>(series->Layout().Labels.size()), expected) << c.Step;
        // At 10 degrees all 36 labels fit. The last must read 350, because a 360 would sit on top
        // of the 0. The height check keeps the circle in the range for which this case was chosen.
        if (c.Step == 10) {
            EXPECT_NEAR(series->CircleHeight, 300, 40);
            EXPECT_EQ(series->Layout().Labels[35].Text, "350" + DuvMsgDegreeSign);
        }
    }
}

TEST_F(PolarTest, LabelPlacesFollowTheirSideOfTheCircle)
{
    TPolarSeries* series = Plain();
    series->SetCircleLabels(true);
    series->AddAngleRadius(0, 5);
    // A step of 45 gives eight labels, so the index times 45 is the angle: 0 is right, 2 top, 4
    // left and 6 bottom.
    chart.BottomAxis()->SetIncrement(45);
    chart.Draw();
    const auto& labels = series->Layout().Labels;
    ASSERT_EQ(labels.size(), 8u);
    // Text must grow away from the circle. Labels on the right are anchored at their left edge,
    // those on the left at their right edge, and top and bottom ones are centred. Upwards they
    // move by a whole 13 pixel line above the circle, by half a line (6) at the sides and not at
    // all below it.
    const struct {
        int Index;
        int Align;
        int YShift;  // font heights up from the circle point
    } cases[] = {{0, TA_LEFT, 6}, {1, TA_LEFT, 13}, {2, TA_CENTER, 13}, {3, TA_RIGHT, 13},
                 {4, TA_RIGHT, 6}, {5, TA_RIGHT, 0}, {6, TA_CENTER, 0}, {7, TA_LEFT, 0}};
    for (const auto& c : cases) {
        const TPolarLabelPlace& place = labels[static_cast<std::size_t>(c.Index)];
        EXPECT_EQ(place.Align, c.Align) << c.Index;
        // Labels are anchored 3 percent outside the circle's radius, so on a radius of 100 they
        // start at 103. The side's shift is taken off afterwards, as screen Y grows downwards.
        const double r = series->YRadius * 1.03;
        const int y = series->CircleYCenter - static_cast<int>(std::lround(std::sin(c.Index * M_PI / 4) * r));
        EXPECT_EQ(place.Anchor.Y, y - c.YShift) << c.Index;
    }
}

TEST_F(PolarTest, RadiusRings)
{
    // Rings are listed from the outside in. From a maximum of 90 in steps of 25 they fall on 65,
    // 40 and 15; with the first one rounded they move to the multiples 75, 50 and 25. The ends 0
    // and 100 get a ring just when labels on the axis are wanted. The last two cases must come
    // back with no rings.
    const struct {
        const char* Case;
        double Minimum, Maximum, Increment;
        bool RoundFirst, OnAxis;
        std::vector<double> Values;
    } cases[] = {
        {"steps below the maximum", 0, 100, 25, false, false, {75, 50, 25}},
        {"labels on axis keep the ends", 0, 100, 25, false, true, {100, 75, 50, 25, 0}},
        {"from the maximum", 0, 90, 25, false, false, {65, 40, 15}},
        {"rounded first", 0, 90, 25, true, false, {75, 50, 25}},
        {"far from zero", 1e15, 1e15 + 1000, 100, false, false, {}},
        {"too many steps", 0, 1, 0, false, false, {}},
    };
    for (const auto& c : cases) {
        TTestChart local;
        const bool many = std::string(c.Case) == "too many steps";
        // Labels that take no room and a very tall chart give more than 10000 steps.
        if (many) local.SetBounds(0, 0, 400, 40000);
        auto* series = seriestest::AddSeriesTo<TPolarSeries>(local);
        series->Pointer().SetVisible(false);
        series->AddAngleRadius(0, 5);
        TChartAxis* axis = local.LeftAxis();
        axis->SetMinMax(c.Minimum, c.Maximum);
        axis->SetIncrement(c.Increment);
        // No separation and, for the crowded case, no regard to label size let the automatic step
        // become tiny; otherwise the axis would widen the step to make labels fit and the limit
        // would not be reached.
        axis->Labels().SetSeparation(0);
        axis->Labels().SetRoundFirst(c.RoundFirst);
        axis->Labels().SetOnAxis(c.OnAxis);
        axis->Labels().SetGridIgnoresLabelSize(many);
        local.Draw();
        if (many) {
            // Checks the premise of the crowded case: the range of 1 divided by the step in use
            // must come to 10000 or more. Without this check an empty ring list could have some
            // other cause and the test would still pass.
            EXPECT_GE((c.Maximum - c.Minimum) / axis->IncrementFromLabelWidths(), 10000);
        }
        std::vector<double> values;
        for (const TPolarRing& ring : series->Layout().Rings) values.push_back(ring.Value);
        EXPECT_EQ(values, c.Values) << c.Case;
        if (!c.Values.empty()) {
            // A ring's radius is its value's share of the range: 75 of 0 .. 100 lies at three
            // quarters of the inner radius, and 65 of 0 .. 90 at 65 / 90 of it. The guard is
            // needed because front() on an empty vector is undefined.
            const double share = (c.Values.front() - c.Minimum) / (c.Maximum - c.Minimum);
            EXPECT_EQ(series->Layout().Rings.front().XRadius, static_cast<int>(std::nearbyint(series->InnerXRadius * share)));
        }
    }
}

TEST_F(PolarTest, ScalesRunFromTheCentre)
{
    TPolarSeries* series = Plain();
    series->AddAngleRadius(0, 5);
    chart.LeftAxis()->SetMinMax(0, 100);
    // The two axes get different ranges so that the horizontal scales can be told from the
    // vertical ones. On 0 .. 50 the label looked up is "20", also for the points named top50 and
    // bottom50.
    chart.BottomAxis()->SetMinMax(0, 50);
    chart.Draw();
    const int cx = series->CircleXCenter, cy = series->CircleYCenter;
    // The labels show which end each scale puts its minimum at.
    auto labelAt = [&](const std::string& axis, const std::string& text) {
        // The flag turns on at the axis' group and stays on, so the result is the first matching
        // text recorded after that group opens. Ask for labels that the wanted axis is sure to
        // draw, or a later group's text could answer.
        bool inside = false;
        for (const TRecordedCall& call : chart.Recording().Calls) {
            if (call.Text() == "PushTransform(\"" + axis + "\")") inside = true;
            // The text is matched with its quotation marks, so looking for "0" does not stop at
            // "100".
            if (inside && call.Name == "TextOut" && call.Args.find("\"" + text + "\"") != std::string::npos) {
                const auto comma = call.Args.find(',');
                // The recorded arguments start with x and y. std::stoi stops at the first
                // character that is not a digit, so the rest of the arguments does no harm.
                const int x = std::stoi(call.Args.substr(0, comma));
                const int y = std::stoi(call.Args.substr(comma + 1));
                return TPoint{x, y};
            }
        }
        return TPoint{-1, -1};
    };
    const TPoint right0 = labelAt("Right", "0"), right100 = labelAt("Right", "100");
    // Screen Y grows downwards, so a larger Y for 0 than for 100 means that the values climb. All
    // four scales have their minimum at the centre's end, which makes the left and the top one run
    // against the usual direction of an axis.
    EXPECT_GT(right0.Y, right100.Y);  // upwards
    EXPECT_GT(right0.X, cx);
    const TPoint left0 = labelAt("Left", "0"), left100 = labelAt("Left", "100");
    EXPECT_LT(left0.Y, left100.Y);  // downwards
    EXPECT_LT(left0.X, cx);
    const TPoint top0 = labelAt("Top", "0"), top50 = labelAt("Top", "20");
    EXPECT_GT(top0.X, top50.X);  // leftwards
    EXPECT_LT(top0.Y, cy);
    const TPoint bottom0 = labelAt("Bottom", "0"), bottom50 = labelAt("Bottom", "20");
    EXPECT_LT(bottom0.X, bottom50.X);  // rightwards
    EXPECT_GT(bottom0.Y, cy);
    // The axes keep their own settings afterwards.
    EXPECT_FALSE(chart.LeftAxis()->Inverted());
    EXPECT_FALSE(chart.TopAxis()->Inverted());
}

TEST_F(PolarTest, AxesBehindTurnsOverForAViewFromTheBack)
{
    TPolarSeries* series = Add();
    // The setting is turned over in just one situation among these: a 3D view in perspective, seen
    // from the back at a rotation of 180. There "behind" becomes in front and the other way round.
    // A flat view, an orthogonal one and a rotation of 345 leave the setting as it is.
    const struct {
        bool View3D, Orthogonal;
        int Rotation;
        bool Behind, Expected;
    } cases[] = {
        {false, true, 345, true, true},   {false, true, 180, false, false}, {true, true, 180, true, true},
        {true, false, 345, true, true},   {true, false, 180, true, false},  {true, false, 180, false, true},
    };
    for (const auto& c : cases) {
        chart.SetView3D(c.View3D);
        chart.View3DOptions().SetOrthogonal(c.Orthogonal);
        chart.View3DOptions().SetRotation(c.Rotation);
        chart.SetAxisBehind(c.Behind);
        EXPECT_EQ(series->AxesBehindSeries(), c.Expected) << c.View3D << c.Orthogonal << c.Rotation << c.Behind;
    }
}

// ---------------------------------------------------------------- segments

class PolarSegmentsTest : public PolarTest {
public:
    // Four points at the full radius, at the right, top, left and bottom of the circle. With the
    // grid hidden, the lines and triangles found among the series' calls belong to its points, so
    // tests can count them directly.
    TPolarSeries* Square(const std::string& name = "Polar1")
    {
        TPolarSeries* series = Plain(name);
        HideGrid(chart);
        for (double a : {0.0, 90.0, 180.0, 270.0}) series->AddAngleRadius(a, 100);
        return series;
    }
    // The position depends on the centre and radii that drawing lays out, so call this after
    // chart.Draw().
    TPoint P(TPolarSeries* series, int i) { return {series->GetPointScreenX(i), series->GetPointScreenY(i)}; }
    std::string Xy(const TPoint& p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

    // The gallery's series classes that descend from base, each once.
    static std::vector<const TClassInfo*> GalleryClassesOf(const TClassInfo& base)
    {
        // Walks the gallery's entries in their order. An entry may have no class, which is tested
        // before InheritsFrom is called on it, and a class listed under several entries is kept
        // once so that tests do not repeat it.
        std::vector<const TClassInfo*> classes;
        const TDuvSeriesTypes& types = GetGalleryTypeList();
        for (int i = 0; i < types.Count(); ++i) {
            const TClassInfo* cls = types.TypeAt(i)->SeriesClass;
            if (cls && cls->InheritsFrom(base) && std::find(classes.begin(), classes.end(), cls) == classes.end())
                classes.push_back(cls);
        }
        return classes;
    }

    // A series of the class with six sample points on the chart, taken off it and freed at the end.
    static auto SampleSeries(TTestChart& on, const TClassInfo& cls)
    {
        // The series leaves the chart before it is deleted, so the chart does not keep a pointer
        // to freed memory. The chart must outlive the returned pointer: declare it first, as the
        // callers do, since locals are destroyed in reverse order.
        auto release = [](TCustomChartSeries* s) {
            s->SetParentChart(nullptr);
            delete s;
        };
        std::unique_ptr<TCustomChartSeries, decltype(release)> made(on.NewSeriesOfClass(cls), release);
        // Six points leave neighbours on both sides of point 2, the one the hook tests take.
        made->FillSampleValues(6);
        return made;
    }
};

TEST_F(PolarSegmentsTest, SectorsOnlyWithABrush)
{
    TPolarSeries* series = Square();
    chart.Draw();
    // A new series has no fill, so lines alone are drawn. The solid brush set next is what
    // switches the sectors on.
    EXPECT_EQ(Count(Texts(SeriesCalls(chart, "Polar1")), "TriangleWithZ"), 0);
    series->Brush().SetStyle(bsSolid);
    series->SetSeriesColor(clRed);
    chart.Draw();
    const auto calls = SeriesCalls(chart, "Polar1");
    const auto triangles = Texts(calls, "TriangleWithZ");
    const TPoint c{series->CircleXCenter, series->CircleYCenter};
    // Four points give four triangles from the centre: 0 to 1, 1 to 2, 2 to 3 and the closing 3 to
    // 0. The count is asserted because the indexes 0 and 3 are read right after it.
    ASSERT_EQ(triangles.size(), 4u);
    EXPECT_EQ(triangles[0], "TriangleWithZ(" + Pt(c) + "," + Pt(P(series, 0)) + "," + Pt(P(series, 1)) + ",0)");
    // The closing sector from the last point back to the first.
    EXPECT_EQ(triangles[3], "TriangleWithZ(" + Pt(c) + "," + Pt(P(series, 3)) + "," + Pt(P(series, 0)) + ",0)");
    for (const TRecordedCall& call : calls)
        if (call.Name == "TriangleWithZ") {
            // The fill takes the series' colour, and the pen is off so that no spokes appear along
            // the edges shared by two neighbouring sectors.
            EXPECT_EQ(call.BrushColor, clRed);
            EXPECT_FALSE(call.PenVisible);
        }
}

TEST_F(PolarSegmentsTest, NullsAndTheClosingLines)
{
    // Point 1 is null. Left out, the lines go on to points 2 and 3; with tnIgnore it is drawn like
    // any other, so the line to point 1 comes back. Without closing, the line to the centre falls
    // away while the one to the first point remains.
    const struct {
        const char* Case;
        TTreatNullsStyle Nulls;
        bool Close;
        std::vector<int> LinesTo;  // point indexes, -1 the centre
        int FromCentreToFirst;
    } cases[] = {
        {"skipped null", tnDontPaint, true, {2, 3, -1}, 1},
        {"skip", tnSkip, true, {2, 3, -1}, 1},
        {"ignored null", tnIgnore, true, {1, 2, 3, -1}, 1},
        {"open", tnDontPaint, false, {2, 3}, 1},
    };
    for (const auto& c : cases) {
        TTestChart local;
        chart.SetBounds(0, 0, 400, 300);
        auto* series = seriestest::AddSeriesTo<TPolarSeries>(local);
        series->SetName("S");
        series->Pointer().SetVisible(false);
        HideGrid(local);
        local.LeftAxis()->SetMinMax(0, 100);
        local.BottomAxis()->SetMinMax(0, 100);
        series->AddAngleRadius(0, 100);
        series->AddAngleRadius(90, 100);
        series->SetNull(1);
        series->AddAngleRadius(180, 100);
        series->AddAngleRadius(270, 100);
        series->SetTreatNulls(c.Nulls);
        series->SetCloseCircle(c.Close);
        local.Draw();
        std::vector<std::string> expected;
        for (int i : c.LinesTo) {
            const TPoint p = i < 0 ? TPoint{series->CircleXCenter, series->CircleYCenter}
                                   : TPoint{series->GetPointScreenX(i), series->GetPointScreenY(i)};
            expected.push_back("LineTo(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")");
        }
        for (int k = 0; k < c.FromCentreToFirst; ++k)
            expected.push_back("LineTo(" + std::to_string(series->GetPointScreenX(0)) + "," +
                               std::to_string(series->GetPointScreenY(0)) + ")");
        // Whole call texts are compared in order, so a line that is missing, doubled or drawn at
        // another moment fails the test, not just a wrong end point.
        EXPECT_EQ(Texts(SeriesCalls(local, "S"), "LineTo"), expected) << c.Case;
    }
}

TEST_F(PolarSegmentsTest, NoLineBackToAFirstPointOnTheCentre)
{
    // A radius of 0 puts the first point on the centre, where a line from the centre back to it
    // would have no length. So the line to the second point is the sole one left, whereas the open
    // shape in the test above also draws one to its first point.
    TPolarSeries* series = Plain();
    HideGrid(chart);
    series->AddAngleRadius(0, 0);
    series->AddAngleRadius(90, 100);
    series->SetCloseCircle(false);
    chart.Draw();
    EXPECT_EQ(Texts(SeriesCalls(chart, "Polar1"), "LineTo").size(), 1u);
}

TEST_F(PolarSegmentsTest, ColorEachLineGivesEachSegmentItsPointColour)
{
    TPolarSeries* series = Square();
    // A segment takes the colour of the point it runs to: the first line ends at point 1 and must
    // be red, the second at point 2 and must be blue. With the setting off both stay green, even
    // though the points keep their own colours.
    series->SetPointColor(1, clRed);
    series->SetPointColor(2, clBlue);
    series->SetSeriesColor(clGreen);
    for (const bool each : {false, true}) {
        series->SetColorEachPoint(each);
        chart.Draw();
        std::vector<TColor> colours;
        for (const TRecordedCall& call : SeriesCalls(chart, "Polar1"))
            if (call.Name == "LineTo") colours.push_back(call.PenColor);
        // Both of the first two entries are read below, so the test must stop here if fewer lines
        // were drawn.
        ASSERT_GE(colours.size(), 2u);
        EXPECT_EQ(colours[0], each ? clRed : clGreen);
        EXPECT_EQ(colours[1], each ? clBlue : clGreen);
    }
}

TEST_F(PolarSegmentsTest, SectorsBlendOnACanvasThatDoesNotBlendItself)
{
    TPolarSeries* series = Square();
    series->Brush().SetStyle(bsSolid);
    series->SetTransparency(40);
    chart.Draw();
    for (const TRecordedCall& call : SeriesCalls(chart, "Polar1")) {
        // The transparency belongs to the fill. The sectors must reach the canvas at 40 and the
        // lines at 0, so that the outline stays solid over a faded area.
        if (call.Name == "TriangleWithZ") {
            EXPECT_EQ(call.Transparency, 40);
        }
        if (call.Name == "LineTo") {
            EXPECT_EQ(call.Transparency, 0);
        }
    }
}

TEST_F(PolarSegmentsTest, AllAtOnceAndCurve)
{
    // The canvas is exchanged before the first drawing, as an ordinary one would record a curve as
    // a plain polygon or polyline and hide the tension from the test.
    chart.ReplaceCanvas(std::make_unique<TCurveCanvas>(), "TRecordingCanvas");
    TPolarSeries* series = Square();
    series->SetDrawStyle(dsAll);
    chart.Draw();
    auto texts = Texts(SeriesCalls(chart, "Polar1"));
    const std::string points = Pt(P(series, 0)) + " " + Pt(P(series, 1)) + " " + Pt(P(series, 2)) + " " + Pt(P(series, 3));
    // One Polyline with all four points and no LineTo shows that the shape is drawn in a single
    // call. Once the brush is solid, the same four points become a Polygon.
    EXPECT_EQ(Count(texts, "Polyline([" + points + "])"), 1);
    EXPECT_EQ(Count(texts, "LineTo"), 0);
    series->Brush().SetStyle(bsSolid);
    chart.Draw();
    EXPECT_EQ(Count(Texts(SeriesCalls(chart, "Polar1")), "Polygon([" + points + "])"), 1);
    series->SetDrawStyle(dsCurve);
    chart.Draw();
    EXPECT_EQ(Texts(SeriesCalls(chart, "Polar1"), "Curve"), std::vector<std::string>{"Curve(4,closed,0,0.500000)"});
    // The brush is still solid from the steps above, so closed or open follows the closing setting
    // here and not the fill.
    series->SetCloseCircle(false);
    chart.Draw();
    EXPECT_EQ(Texts(SeriesCalls(chart, "Polar1"), "Curve"), std::vector<std::string>{"Curve(4,open,0,0.500000)"});
}

// A point a point hook takes (as the axis breaks take a point inside a break) is left out of the
// lines, sectors, the shape drawn at once and the markers as a null point is: the shape closes at
// the last point the series draws itself.
TEST_F(PolarSegmentsTest, APointAHookTakesIsLeftOutAsANullPointIs)
{
    // The hook answers with runs, pairs of first and last index, so {Index, Index} is a run of a
    // single point. Its DrawPoint is empty on purpose: whatever a hook drew itself would show up
    // as a difference from the null point.
    struct TTakesOne : TDrawPointHook {
        int Index = -1;
        void HookedRuns(TCustomChartSeries*, std::vector<std::pair<int, int>>& runs) override { runs = {{Index, Index}}; }
        void DrawPoint(TCustomChartSeries*, int) override {}
    } hook;
    const struct {
        const char* Case;
        TCustomSeriesDrawStyle Style;
        bool Filled;
    } looks[] = {
        {"segments", dsSegments, false}, {"sectors", dsSegments, true}, {"polyline", dsAll, false},
        {"polygon", dsAll, true},        {"curve", dsCurve, false},
    };
    for (const auto& look : looks)
        for (const int taken : {0, 1, 3}) {
            SCOPED_TRACE(std::string(look.Case) + ", point " + std::to_string(taken));
            // Builds the same chart twice, with the way the point is taken out as the single
            // difference, and returns the calls as text. Comparing the two runs saves spelling out
            // what each of the five looks draws. Markers are shown so that they are compared as
            // well.
            const auto calls = [&](bool byHook) {
                TTestChart local;
                local.ReplaceCanvas(std::make_unique<TCurveCanvas>(), "TRecordingCanvas");
                auto* series = seriestest::AddSeriesTo<TPolarSeries>(local);
                series->SetName("S");
                HideGrid(local);
                local.LeftAxis()->SetMinMax(0, 100);
                local.BottomAxis()->SetMinMax(0, 100);
                for (double a : {0.0, 90.0, 180.0, 270.0}) series->AddAngleRadius(a, 100);
                series->SetDrawStyle(look.Style);
                series->Brush().SetStyle(look.Filled ? bsSolid : bsClear);
                series->Pointer().SetVisible(true);
                series->Pointer().SetStyle(psRectangle);
                hook.Index = taken;
                if (byHook)
                    local.DrawPointHooks.Add(&hook, &hook);
                else
                    series->SetNull(taken);
                local.Draw();
                // The hook lives longer than the chart and serves every run, so it is taken off
                // before the chart goes. The line also runs when the point was made null and the
                // hook had not been added.
                local.DrawPointHooks.Remove(&hook);
                return Texts(SeriesCalls(local, "S"));
            };
            EXPECT_EQ(calls(true), calls(false));
        }
}

// Every circled series of the gallery asks the point hooks once per drawing, in every drawing
// style, whether the hook takes a point or none: the shape's closing point, the lines, the shape
// drawn at once and the markers read the one answer.
TEST_F(PolarSegmentsTest, EveryCircledSeriesAsksTheHooksOncePerDrawing)
{
    // Counts the questions by series, so a series that draws through an inner one does not have
    // the inner one's question added to its own.
    struct TCountsAsks : TDrawPointHook {
        std::vector<std::pair<int, int>> Runs;
        std::map<const TCustomChartSeries*, int> Asked;
        void HookedRuns(TCustomChartSeries* series, std::vector<std::pair<int, int>>& runs) override
        {
            ++Asked[series];
            runs = Runs;
        }
        void DrawPoint(TCustomChartSeries*, int) override {}
    } hook;
    const std::vector<const TClassInfo*> classes = GalleryClassesOf(TCustomCircledSeries::StaticClass());
    // An empty class list would let the loops below pass without testing anything, so a minimum
    // number of classes is required first.
    ASSERT_GE(classes.size(), 4u);
    for (const TClassInfo* cls : classes)
        for (const TCustomSeriesDrawStyle style : {dsSegments, dsAll, dsCurve})
            for (const bool takes : {false, true}) {
                SCOPED_TRACE(cls->Name() + " style " + std::to_string(style) + (takes ? ", one taken" : ", none taken"));
                TTestChart local;
                const auto made = SampleSeries(local, *cls);
                auto* series = dynamic_cast<TCustomCircledSeries*>(made.get());
                ASSERT_NE(series, nullptr);
                series->SetDrawStyle(style);
                hook.Runs = takes ? std::vector<std::pair<int, int>>{{2, 2}} : std::vector<std::pair<int, int>>{};
                local.DrawPointHooks.Add(&hook, &hook);
                // The guard also runs when an ASSERT leaves the test early. Being declared after
                // the chart and the series, it is destroyed before them and so takes the hook off
                // while the chart still exists.
                const TScopeGuard remove([&] { local.DrawPointHooks.Remove(&hook); });
                // A series that draws through an inner one (the polar contour) answers for itself.
                for (int drawing = 1; drawing <= 2; ++drawing) {
                    // The counts start afresh for each drawing. Two drawings are needed: one
                    // question in the second shows that the answer is shared within a drawing but
                    // not carried over to the next.
                    hook.Asked.clear();
                    local.Draw();
                    // Indexing the map adds a 0 for a series that did not ask, so the check also
                    // fails when the question was left out altogether.
                    EXPECT_EQ(hook.Asked[series], 1) << "drawing " << drawing;
                    for (const auto& [asker, times] : hook.Asked) EXPECT_EQ(times, 1) << "drawing " << drawing;
                }
            }
}

// A polar series whose drawing an exception leaves after it asked the point hooks keeps no answer
// of theirs: drawing its points again asks anew (here the hook took point 2, then none).
TEST_F(PolarSegmentsTest, EveryPolarSeriesForgetsTheHooksAnswerOfADrawingAnExceptionLeft)
{
    // Handed counts the points that the series passes to the hook instead of drawing them. That
    // makes an answer kept too long visible: point 2 would still be handed over although the hook
    // no longer takes any.
    struct TTakesGiven : TDrawPointHook {
        std::vector<std::pair<int, int>> Runs;
        int Handed = 0;
        void HookedRuns(TCustomChartSeries*, std::vector<std::pair<int, int>>& runs) override { runs = Runs; }
        void DrawPoint(TCustomChartSeries*, int) override { ++Handed; }
        void FailLabel(TCustomPolarSeries*, double, int, std::string&) { throw std::runtime_error("label"); }
    } hook;
    const std::vector<const TClassInfo*> classes = GalleryClassesOf(TCustomPolarSeries::StaticClass());
    ASSERT_GE(classes.size(), 3u);
    for (const TClassInfo* cls : classes) {
        SCOPED_TRACE(cls->Name());
        TTestChart local;
        const auto made = SampleSeries(local, *cls);
        auto* series = dynamic_cast<TCustomPolarSeries*>(made.get());
        ASSERT_NE(series, nullptr);
        // The circle's labels are drawn with its background, after the series asked the hooks.
        series->SetCircleLabels(true);
        series->OnGetCircleLabel = {&hook, &TTakesGiven::FailLabel};
        hook.Runs = {{2, 2}};
        local.DrawPointHooks.Add(&hook, &hook);
        const TScopeGuard remove([&] { local.DrawPointHooks.Remove(&hook); });
        // The label event throws in the middle of the drawing, after the hook has taken point 2,
        // so the normal end of the drawing is not reached. Any clean-up of the answer has to
        // happen while the exception passes.
        EXPECT_THROW(local.Draw(), std::runtime_error);
        hook.Runs.clear();
        hook.Handed = 0;
        // Draws the points directly, without the chart's drawing around them that could renew the
        // answer. The runs were emptied and the counter reset before, so a single point handed
        // over here must come from the old answer.
        series->DrawAllPoints();
        EXPECT_EQ(hook.Handed, 0);
    }
}

TEST_F(PolarSegmentsTest, MarkersBeforeOrAfterTheLinesAndTheirStyle)
{
    TPolarSeries* series = Square();
    series->Pointer().SetVisible(true);
    series->Pointer().SetStyle(psRectangle);
    for (const bool behind : {false, true}) {
        series->SetPointerBehind(behind);
        chart.Draw();
        const auto texts = Texts(SeriesCalls(chart, "Polar1"));
        // Both searches run over the same vector, so comparing the two iterators tells which call
        // was recorded first. The asserts before it make sure that neither is the end.
        const auto firstMarker = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Rectangle(", 0) == 0; });
        const auto firstLine = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("LineTo(", 0) == 0; });
        ASSERT_NE(firstMarker, texts.end());
        ASSERT_NE(firstLine, texts.end());
        EXPECT_EQ(firstMarker < firstLine, behind);
        EXPECT_EQ(Count(texts, "Rectangle("), 4);
    }
    struct TStyles {
        // The event is asked for each point by index and answers with a circle for point 2, so
        // four markers split into three rectangles and one ellipse. The bracket in "Ellipse("
        // keeps EllipseWithZ out of the count.
        TSeriesPointerStyle Style(TChartSeries*, int index) { return index == 2 ? psCircle : psRectangle; }
    } styles;
    series->OnGetPointerStyle = TOnGetPointerStyle(&styles, &TStyles::Style);
    chart.Draw();
    const auto texts = Texts(SeriesCalls(chart, "Polar1"));
    EXPECT_EQ(Count(texts, "Rectangle("), 3);
    EXPECT_EQ(Count(texts, "Ellipse("), 1);
}

TEST_F(PolarSegmentsTest, PointAtScreen)
{
    TPolarSeries* series = Square();
    series->Pointer().SetVisible(true);
    chart.Draw();
    const TPoint c{series->CircleXCenter, series->CircleYCenter};
    const TPoint p0 = P(series, 0), p1 = P(series, 1), p3 = P(series, 3);
    // A segment or sector belongs to the point it starts from: halfway between points 0 and 1
    // gives 0, and on the closing line from 3 to 0 gives 3. The spot 20 pixels right of and above
    // the centre lies in the first sector, which counts as hit when the brush fills it and gives
    // -1 when it does not.
    const struct {
        const char* Case;
        bool Brush;
        TPoint At;
        int Expected;
    } cases[] = {
        {"on a point", false, p1, 1},
        {"within a pointer", false, {p1.X + 3, p1.Y - 2}, 1},
        {"inside a sector", true, {c.X + 20, c.Y - 20}, 0},
        {"on a segment", false, {(p0.X + p1.X) / 2, (p0.Y + p1.Y) / 2}, 0},
        {"on the closing segment", false, {(p3.X + p0.X) / 2, (p3.Y + p0.Y) / 2}, 3},
        {"inside without a brush", false, {c.X + 20, c.Y - 20}, -1},
        {"nowhere", true, {2, 2}, -1},
    };
    for (const auto& k : cases) {
        // The brush changes between cases without a new drawing; the hit test reads the current
        // brush together with the positions of the one drawing above.
        series->Brush().SetStyle(k.Brush ? bsSolid : bsClear);
        EXPECT_EQ(series->PointAtScreen(k.At.X, k.At.Y), k.Expected) << k.Case;
    }
}

TEST_F(PolarSegmentsTest, LegendSymbol)
{
    TPolarSeries* series = Square();
    series->SetSeriesColor(clRed);
    // The line runs through the middle of the rectangle: from x 10 to 30 at y = (10 + 20) / 2 =
    // 15.
    const TRect rect{10, 10, 30, 20};
    const struct {
        bool Pen, Pointer;
        int Lines, Markers, Fills;
    } cases[] = {{true, false, 1, 0, 0}, {true, true, 1, 1, 0}, {false, true, 0, 1, 0}, {false, false, 0, 0, 1}};
    for (const auto& c : cases) {
        series->Pen().SetVisible(c.Pen);
        series->Pointer().SetVisible(c.Pointer);
        // The symbol is painted straight onto the canvas without drawing the chart, so the
        // recording is emptied first; otherwise the square's own lines and the earlier symbols
        // would be counted too.
        chart.Recording().Clear();
        series->PaintLegendSymbol(-1, rect);
        const auto texts = chart.Recording().Texts();
        // The line can be recorded in three ways, and the sum accepts whichever was used.
        EXPECT_EQ(Count(texts, "Polyline([10:15 30:15])") + Count(texts, "Line(10,15,30,15)") + Count(texts, "MoveTo(10,15)"), c.Lines)
            << c.Pen << c.Pointer;
        // With neither pen nor pointer the symbol falls back to a filled box, so it does not end
        // up empty. A marker and such a box can be recorded by the same calls, so the test asks
        // whether one of them is there and not which.
        EXPECT_EQ(Count(texts, "Rectangle(") > 0 || Count(texts, "FillRect") > 0, c.Markers + c.Fills > 0) << c.Pen << c.Pointer;
    }
}

// ---------------------------------------------------------------- polar

TEST_F(PolarTest, AddAngleRadiusAndNullPoints)
{
    TPolarSeries* series = Add();
    EXPECT_EQ(series->AddAngleRadius(30, 7), 0);
    // A smaller angle added later gets the next index: points keep the order in which they were
    // added and are not sorted by angle. The lines between points depend on this order.
    EXPECT_EQ(series->AddAngleRadius(10, 3), 1);
    // The radius is returned as X value and as Y value alike; the angle lives in a list of its
    // own.
    EXPECT_EQ(series->GetXValue(1), 3);
    EXPECT_EQ(series->GetYValue(1), 3);
    EXPECT_EQ(series->GetAngleValue(0), 30);
    EXPECT_EQ(series->GetAngleValues()->Name(), "AngleValues");
    // A null point added without values gets angle 0 and radius 0, while AddNullPointXY keeps the
    // 45 and 9 it was given. Both count as points and take an index.
    EXPECT_EQ(series->AddNullPoint(), 2);
    EXPECT_TRUE(series->IsNullPoint(2));
    EXPECT_EQ(series->GetAngleValue(2), 0);
    EXPECT_EQ(series->GetYValue(2), 0);
    EXPECT_EQ(series->AddNullPointXY(45, 9), 3);
    EXPECT_EQ(series->GetAngleValue(3), 45);
    EXPECT_EQ(series->GetYValue(3), 9);
    EXPECT_TRUE(series->IsNullPoint(3));
}

TEST_F(PolarTest, DragPointMovesAngleRadiusOrBoth)
{
    for (const bool clockWise : {false, true}) {
        TTestChart local;
        auto* series = seriestest::AddSeriesTo<TPolarSeries>(local);
        series->Pointer().SetVisible(false);
        local.LeftAxis()->SetMinMax(0, 100);
        local.BottomAxis()->SetMinMax(0, 100);
        series->SetClockWiseLabels(clockWise);
        series->AddAngleRadius(0, 50);
        local.Draw();
        // The cast goes from the general series type across to the interface at run time, the way
        // code that knows nothing of polar series has to find it.
        ISeriesPointDrag* drag = dynamic_cast<ISeriesPointDrag*>(static_cast<TChartSeries*>(series));
        ASSERT_NE(drag, nullptr);
        const int cx = series->CircleXCenter, cy = series->CircleYCenter;
        // Straight up, a quarter of the radius out.
        const int x = cx, y = cy - series->YRadius / 4;
        // The third argument lets the radius change and the fourth the angle. Here the angle alone
        // moves: the point turns upwards and keeps its radius of 50, though the position given is
        // just a quarter of the radius out.
        drag->DragPoint(x, y, false, true, 0);
        EXPECT_NEAR(series->GetYValue(0), 50, 1e-9);
        local.Draw();
        // The place on the screen is checked instead of the angle, so that one check serves both
        // directions.
        EXPECT_EQ(series->GetPointScreenX(0), cx) << clockWise;
        EXPECT_LT(series->GetPointScreenY(0), cy) << clockWise;
        drag->DragPoint(x, y, true, false, 0);
        // A quarter of the radius is rounded to whole pixels, so the value read back is near 25
        // and not exactly 25.
        EXPECT_NEAR(series->GetYValue(0), 25, 0.5);
        EXPECT_EQ(series->GetXValue(0), series->GetYValue(0));
        drag->DragPoint(cx - series->XRadius / 2, cy, true, true, 0);
        EXPECT_NEAR(series->GetYValue(0), 50, 0.5);
        // Half way out to the left is 180 degrees in both directions, as 360 - 180 is 180 again.
        EXPECT_NEAR(series->GetAngleValue(0), 180, 1e-9);
        // A point that is not there is left alone.
        drag->DragPoint(x, y, true, true, 5);
        EXPECT_EQ(series->PointCount(), 1);
    }
}

TEST_F(PolarTest, ClipPointsClipsToTheCircleWhileThePointsDraw)
{
    TPolarSeries* series = Plain();
    series->AddAngleRadius(0, 50);
    for (const bool clip : {false, true}) {
        chart.SetClipPoints(clip);
        chart.Draw();
        const auto texts = Texts(SeriesCalls(chart, "Polar1"));
        const std::string call = CircleClip(*series);
        // With clipping on, one clip must be matched by one release, and the depth of 0 at the end
        // confirms it. A clip left open would cut off whatever the chart draws next.
        EXPECT_EQ(Count(texts, call), clip ? 1 : 0);
        EXPECT_EQ(Count(texts, "Unclip"), clip ? 1 : 0);
        EXPECT_EQ(chart.Recording().ClipDepth(), 0);
    }
}

// ---------------------------------------------------------------- radar

TEST_F(PolarTest, RadarSpreadsItsPointsOverTheLargestCount)
{
    auto* five = Add<TRadarSeries>("Five");
    auto* seven = Add<TRadarSeries>("Seven");
    five->Pointer().SetVisible(false);
    seven->Pointer().SetVisible(false);
    // The counts differ on purpose: the grid has one corner for each point of the longest series,
    // so both use 7 sides and a step of 360 / 7, about 51.4 degrees. The shorter series' last
    // point then stands at about 205.7 degrees and leaves two spokes free.
    for (int i = 0; i < 5; ++i) five->AddPointY(10 + i);
    for (int i = 0; i < 7; ++i) seven->AddPointY(20 + i);
    chart.Draw();
    for (TRadarSeries* s : {five, seven}) {
        EXPECT_EQ(s->RadarSides, 7);
        // The rotation of 90 turns angle 0 from the right to the top, so the first point stands
        // straight up.
        EXPECT_EQ(s->RotationAngle(), 90);
        EXPECT_NEAR(s->AngleIncrement(), 360.0 / 7, 1e-9);
    }
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(five->GetXValue(i), 360.0 / 7 * i, 1e-9);
    EXPECT_EQ(static_cast<int>(five->Layout().Spokes.size()), 7);
    EXPECT_TRUE(five->Layout().MinorTicks.empty());
    // Polygonal rings: no ellipse but the grid's corners; no left, top or bottom scale.
    const auto texts = Texts(SeriesCalls(chart, "Five"));
    EXPECT_EQ(Count(texts, "EllipseWithZ"), 0);
    const auto groups = chart.Recording().Texts("PushTransform");
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "PushTransform(\"Right\")"), 1);
    for (const char* axis : {"Left", "Top", "Bottom"})
        EXPECT_EQ(std::count(groups.begin(), groups.end(), std::string("PushTransform(\"") + axis + "\")"), 0) << axis;
}

TEST_F(PolarTest, RadarRingsAreFilledByTrianglesWithABrush)
{
    auto* radar = Add<TRadarSeries>("R");
    radar->Pointer().SetVisible(false);
    for (int i = 0; i < 4; ++i) radar->AddPointY(10 + i);
    // Giving the circle a colour turns the fill on. With four points the area is a square made of
    // four triangles around the centre, and counting by brush colour leaves out triangles of
    // another colour. The pen is off so that their shared edges do not show.
    radar->SetCircleBackColor(clYellow);
    chart.Draw();
    const auto calls = SeriesCalls(chart, "R");
    int filled = 0;
    for (const TRecordedCall& call : calls)
        if (call.Name == "TriangleWithZ" && call.BrushColor == clYellow) {
            ++filled;
            EXPECT_FALSE(call.PenVisible);
        }
    EXPECT_EQ(filled, 4);
}

TEST_F(PolarTest, RadarOfAMillionPointsDrawsWithoutASpokeForEach)
{
    auto* radar = Add<TRadarSeries>("R");
    radar->Pointer().SetVisible(false);
    // Drawn at once, the million points make a single Polyline, which the last check counts;
    // separate segments would mean a call for each.
    radar->SetDrawStyle(dsAll);
    radar->SetCircleLabels(true);
    std::vector<double> values(1000000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 97);
    radar->AddValueArray(values);
    chart.Draw();
    EXPECT_EQ(radar->RadarSides, 1000000);
    // At a million sides the step is 0.00036 degrees, far too fine to tell spokes or labels apart,
    // so both lists must stay empty instead of taking a million entries.
    EXPECT_TRUE(radar->Layout().Spokes.empty());
    EXPECT_TRUE(radar->Layout().Labels.empty());
    // Rings of that many corners are drawn round.
    const auto texts = Texts(SeriesCalls(chart, "R"));
    EXPECT_GT(Count(texts, "EllipseWithZ"), 0);
    EXPECT_EQ(Count(texts, "Polyline"), 1);
}

TEST_F(PolarTest, RadarWithoutPointsKeepsCircles)
{
    auto* radar = Add<TRadarSeries>("R");
    chart.Draw();
    EXPECT_EQ(radar->RadarSides, 0);
    radar->AddPointY(5);
    // Forces the state of a series that has a point but no sides yet. Its angle is 360 divided by
    // the sides, times the index, so 0 sides must be caught and answered with 0 instead of a
    // division by zero.
    radar->RadarSides = 0;
    EXPECT_EQ(radar->GetXValue(0), 0);
}

TEST_F(PolarTest, RadarLabelsComeFromThePoints)
{
    auto* radar = Add<TRadarSeries>("R");
    radar->AddPointY(1, "North");
    radar->AddPointY(2, "");
    radar->AddPointY(3, "South");
    radar->SetCircleLabels(true);
    chart.Draw();
    EXPECT_EQ(radar->AngleLabelText(0, 0), "North");
    // A point with an empty label is named by its index, so that its spoke does not stay bare.
    EXPECT_EQ(radar->AngleLabelText(1, 0), "1");
    radar->AngleLabels().SetClockWise(true);
    // Clockwise, the spokes read the points in reverse: with three points spoke 0 shows point 2
    // and spoke 2 shows point 0.
    EXPECT_EQ(radar->AngleLabelText(0, 0), "South");
    EXPECT_EQ(radar->AngleLabelText(2, 0), "North");
    // The values stay: only which spoke a point sits on turns.
    EXPECT_EQ(radar->GetYValue(0), 1);
    // Point 0 now sits on spoke 2, and 2 x 360 / 3 is 240. The count of three sides comes from the
    // drawing above.
    EXPECT_EQ(radar->GetXValue(0), 240);
    radar->ClearPoints();
    radar->FillSampleValues(5);
    std::vector<std::string> labels;
    for (int i = 0; i < 5; ++i) labels.push_back(radar->Labels().GetLabelText(i));
    EXPECT_EQ(labels, (std::vector<std::string>{DuvMsgSampleCars, DuvMsgSamplePhones, DuvMsgSampleTables,
                                                DuvMsgSampleMonitors, DuvMsgSampleLamps}));
}

// ---------------------------------------------------------------- polar bar

TEST_F(PolarTest, PolarBarsRunFromTheCentre)
{
    auto* bars = Add<TPolarBarSeries>("Bars");
    bars->Pointer().SetVisible(false);
    chart.LeftAxis()->SetMinMax(0, 100);
    chart.BottomAxis()->SetMinMax(0, 100);
    HideGrid(chart);
    // The brush is solid so that the check for no triangles means something: bars are single
    // lines, even where a polar series would fill its sectors.
    bars->Brush().SetStyle(bsSolid);
    bars->AddAngleRadius(0, 50);
    bars->AddAngleRadius(90, 100);
    bars->SetNull(1);
    bars->AddAngleRadius(180, 100);
    chart.Draw();
    auto texts = Texts(SeriesCalls(chart, "Bars"));
    const std::string centre = std::to_string(bars->CircleXCenter) + "," + std::to_string(bars->CircleYCenter);
    // Each bar starts anew at the centre, so there is one MoveTo and one LineTo for each of the
    // points 0 and 2. The null point between them gives neither, and no line joins one bar's end
    // to the next.
    EXPECT_EQ(Texts(SeriesCalls(chart, "Bars"), "LineTo"),
              (std::vector<std::string>{"LineTo(" + std::to_string(bars->GetPointScreenX(0)) + "," + std::to_string(bars->GetPointScreenY(0)) + ")",
                                        "LineTo(" + std::to_string(bars->GetPointScreenX(2)) + "," + std::to_string(bars->GetPointScreenY(2)) + ")"}));
    EXPECT_EQ(Count(texts, "MoveTo(" + centre + ")"), 2);
    EXPECT_EQ(Count(texts, "TriangleWithZ"), 0);
    bars->Pen().SetVisible(false);
    chart.Draw();
    EXPECT_EQ(Count(Texts(SeriesCalls(chart, "Bars")), "LineTo"), 0);
}

// ---------------------------------------------------------------- gallery

TEST_F(PolarTest, GalleryListsTheSeriesOnTheExtendedPage)
{
    const struct {
        const TClassInfo* Class;
        const std::string* Caption;
    } cases[] = {{&TPolarSeries::StaticClass(), &DuvMsgGalleryPolar},
                 {&TRadarSeries::StaticClass(), &DuvMsgGalleryRadar},
                 {&TPolarBarSeries::StaticClass(), &DuvMsgGalleryPolarBar}};
    for (const auto& c : cases) {
        // The class and the sub-type index 0 together pick the entry. It is asserted before use,
        // since a class that is not listed gives a null pointer.
        const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(c.Class, 0);
        ASSERT_NE(type, nullptr) << *c.Caption;
        // Both sides are pointers, so this compares addresses: the gallery has to refer to the
        // message variable itself. An equal text held elsewhere would fail.
        EXPECT_EQ(type->Description, c.Caption);
        EXPECT_EQ(type->GalleryPage, &DuvMsgGalleryExtended);
        EXPECT_EQ(type->NumGallerySeries, 2);
    }
}

TEST_F(PolarTest, GalleryPreviewsFillAndDrawEachSeries)
{
    const struct {
        const TClassInfo* Class;
        int Points;
    } cases[] = {{&TPolarSeries::StaticClass(), 4}, {&TRadarSeries::StaticClass(), 5},
                 {&TPolarBarSeries::StaticClass(), 4}, {&TSmithSeries::StaticClass(), 4}};
    for (const auto& c : cases) {
        TTestChart local;
        // The chart has no owner to own what it makes.
        auto release = [](TCustomChartSeries* s) {
            s->SetParentChart(nullptr);
            delete s;
        };
        const std::unique_ptr<TCustomChartSeries, decltype(release)> made(local.NewSeriesOfClass(*c.Class), release);
        auto* series = dynamic_cast<TCustomCircledSeries*>(made.get());
        ASSERT_NE(series, nullptr);
        series->SetName("G");
        // No points are added beforehand, so the counts below are those the gallery look fills in
        // by itself: five for the radar and four for the others. The call also changes the chart,
        // its 3D depth, perspective and right axis labels, which is why each class gets a chart of
        // its own.
        series->SetGalleryLook();
        EXPECT_EQ(series->PointCount(), c.Points) << c.Class->Name();
        EXPECT_EQ(local.Chart3DPercent(), 5);
        EXPECT_FALSE(local.View3DOptions().Orthogonal());
        EXPECT_FALSE(local.RightAxis()->Labels().Visible());
        local.Draw();
        const auto texts = Texts(SeriesCalls(local, "G"));
        // A radar has polygonal rings and may record no ellipse at all, so triangles are accepted
        // as proof that something was drawn.
        EXPECT_GT(Count(texts, "EllipseWithZ") + Count(texts, "TriangleWithZ"), 0) << c.Class->Name();
    }
}

TEST_F(PolarTest, SubGalleryStyles)
{
    TPolarSeries* series = Add();
    std::vector<std::string> styles;
    series->ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    ASSERT_EQ(styles.size(), 7u);
    EXPECT_EQ(styles[1], DuvMsgSubNoPoint);
    EXPECT_EQ(styles[6], DuvMsgSubNoCircle);
    // The indexes are positions in the list of names above, so the two orders have to stay in
    // step. Index 0 is left out of the cases.
    const struct {
        int Index;
        std::function<bool()> Applied;
    } cases[] = {
        {1, [&] { return !series->Pointer().Visible(); }},
        {2, [&] { return !series->Pen().Visible(); }},
        {3, [&] { return series->Brush().Style() == bsSolid; }},
        {4, [&] { return series->CircleLabels(); }},
        {5, [&] { return !series->Pointer().Pen().Visible(); }},
        {6, [&] { return !series->CirclePen().Visible(); }},
    };
    for (const auto& c : cases) {
        // The styles are applied one after another to the same series, and what an earlier one
        // changed may still be in force. Each check therefore looks at the one property its own
        // style sets.
        series->ApplySubGalleryStyle(c.Index);
        EXPECT_TRUE(c.Applied()) << c.Index;
    }
}

}  // namespace
