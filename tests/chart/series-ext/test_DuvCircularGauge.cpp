// The circular gauge: the angles of its scale without a canvas, then call tables on the recording
// canvas (characters 7 wide, lines 13 high) for its face, bands, axis line, ticks, labels, minor
// ticks, hands, end point and centre; the sub-styles; and the embedded read-outs, which belong
// to the gauge alone (never listed, never written, freed with it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QTest>
#include <cstdlib>

#include <algorithm>
#include <cmath>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/output/DuvStore.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvGally.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/series-ext/DuvCircularGauge.h"
#include "chart/series-ext/DuvGauges.h"
#include "chart/series-ext/DuvKnobGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/SeriesCircled.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;
using specialtest::CallsNamed;

// A gauge in the square (0, 0, 200, 200) without frame: centre (100, 100), radius 100, ticks 10
// long; value 50 on 0 .. 100 with ticks every 25.
struct TDialFixture {
    TTestChart Chart;
    TCircularGauge* Gauge;
    TDialFixture()
    {
        Gauge = AddSeriesTo<TCircularGauge>(Chart);
        Gauge->CustomBounds = {0, 0, 200, 200};
        Gauge->Frame()->SetVisible(false);
        Gauge->SetValue(50);
        Gauge->GetAxis()->SetIncrement(25);
    }
    // Only the scale: no bands, hands, centre or minor ticks.
    void ScaleOnly()
    {
        Gauge->GreenLine()->SetVisible(false);
        Gauge->RedLine()->SetVisible(false);
        Gauge->Hand()->SetVisible(false);
        Gauge->Center()->SetVisible(false);
        Gauge->EndPoint()->SetVisible(false);
        Gauge->MinorTicks()->SetVisible(false);
    }
    std::vector<std::string> Draw(const std::vector<std::string>& names)
    {
        Chart.Draw();
        std::vector<std::string> calls = CallsNamed(Chart, names);
        std::erase(calls, "Rectangle(0,0,401,301)");
        return calls;
    }
};

TEST(CircularGaugeAngles, ValuesGrowClockwiseFromTheLowerLeft)
{
    const TPoint centre{100, 100};
    TDialAngles angles;  // 0 .. 100 over 300 degrees, not turned
    angles.Range = 100;
    struct TCase {
        double Value;
        TPoint Expected;
        const char* Where;
    };
    for (const TCase& c : {TCase{0, {50, 187}, "lower left"}, TCase{20, {0, 100}, "left"}, TCase{50, {100, 0}, "top"},
                           TCase{80, {200, 100}, "right"}, TCase{100, {150, 187}, "lower right"}})
        EXPECT_EQ(DialPoint(centre, angles.ScaleAngle(c.Value), 100, 100), c.Expected) << c.Where;
    EXPECT_DOUBLE_EQ(angles.AngleOfValue(0), 30);
    EXPECT_DOUBLE_EQ(angles.ScaleAngle(50), 90);
    // No range: one degree per unit, so hands and bands still have their angles.
    angles.Range = 0;
    EXPECT_DOUBLE_EQ(angles.Factor(), 1);
    EXPECT_DOUBLE_EQ(angles.ScaleAngle(60), 0);
    EXPECT_DOUBLE_EQ(angles.AngleOfValue(10), 40);
}

TEST(CircularGaugeAngles, SettersHoldTheAngleAndTheValueAboveTheMinimum)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    struct TCase {
        double Set, Stored;
    };
    for (const TCase c : {TCase{400, 360}, TCase{-5, 0}, TCase{180, 180}}) {
        f.Gauge->SetTotalAngle(c.Set);
        EXPECT_EQ(f.Gauge->TotalAngle(), c.Stored) << c.Set;
    }
    f.Gauge->SetMinimum(60);
    EXPECT_EQ(f.Gauge->Value(), 60);
    f.Gauge->SetMinimum(10);
    EXPECT_EQ(f.Gauge->Value(), 60);
    f.Gauge->SetCircled(false);
    EXPECT_FALSE(f.Gauge->IsCircled);
}

TEST(CircularGaugeScale, AFullCircleLeavesOutTheTickOverTheFirst)
{
    struct TCase {
        double TotalAngle;
        int Ticks;
    };
    for (const TCase c : {TCase{300, 5}, TCase{360, 4}, TCase{359.9, 5}})
        EXPECT_EQ(DialTickSteps(100, 25, c.TotalAngle, 500).Count, c.Ticks) << c.TotalAngle;
    // More steps than pixels of arc, a reversed scale, a step that is no number: no ticks.
    EXPECT_EQ(DialTickSteps(100, 1e-9, 300, 500).Count, 0);
    EXPECT_EQ(DialTickSteps(-100, 25, 300, 500).Count, 0);
    EXPECT_EQ(DialTickSteps(100, std::nan(""), 300, 500).Count, 0);
    EXPECT_DOUBLE_EQ(DialTickSteps(1, 0.1, 300, 500).Value(7), 0.7);

    seriesexttest::StartSeriesExtModules();
    for (const TCase c : {TCase{300, 5}, TCase{360, 4}}) {
        TDialFixture f;
        f.ScaleOnly();
        f.Gauge->SetTotalAngle(c.TotalAngle);
        EXPECT_EQ(f.Draw({"Polygon"}).size(), static_cast<std::size_t>(c.Ticks)) << c.TotalAngle;
    }
}

TEST(CircularGaugeScale, TaperedTicksAndLabelsInsideAndOutside)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    f.ScaleOnly();
    f.Gauge->Ticks()->SetHorizSize(10);
    // The axis line (2 wide) takes 2 off the radius: 98 outside, 88 inside the 10 long ticks.
    // At 50 (the top): 1 degree either side inside, 2 outside.
    const std::vector<std::string> ticks = f.Draw({"Polygon"});
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_EQ(ticks[2], "Polygon([103:2 97:2 98:12 102:12])");
    // Rotated labels: on radius 88 - 13/4 (inside) or 98 + 13 (outside), turned by 90 - angle.
    EXPECT_EQ(f.Draw({"RotateLabel"})[2], "RotateLabel(100,15,\"50\",0)");
    EXPECT_EQ(f.Draw({"RotateLabel"})[0], "RotateLabel(58,173,\"0\",150)");
    f.Gauge->SetLabelsInside(false);
    EXPECT_EQ(f.Draw({"RotateLabel"})[2], "RotateLabel(100,-11,\"50\",0)");
    // Upright labels: radius 88 - 13/2 inside or 98 + 13/2 outside, raised by half a line.
    f.Gauge->SetRotateLabels(false);
    f.Gauge->SetLabelsInside(true);
    EXPECT_EQ(f.Draw({"TextOut"})[2], "TextOut(100,12,\"50\")");
    f.Gauge->SetLabelsInside(false);
    EXPECT_EQ(f.Draw({"TextOut"})[2], "TextOut(100,-10,\"50\")");
    f.Gauge->GetAxis()->Labels().SetVisible(false);
    EXPECT_TRUE(f.Draw({"TextOut", "RotateLabel"}).empty());
    EXPECT_EQ(f.Draw({"Polygon"}).size(), 5u);
}

TEST(CircularGaugeScale, NoRangeDrawsNoTicksButHandsAndBands)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    f.Gauge->SetMaximum(0);
    f.Gauge->SetMinimum(0);
    f.Gauge->GreenLine()->SetEndValue(60);
    f.Gauge->RedLine()->SetVisible(false);
    f.Gauge->Center()->SetVisible(false);
    f.Gauge->EndPoint()->SetVisible(false);
    f.Gauge->Hand()->GetShadow()->SetVisible(false);
    f.Draw({});
    EXPECT_TRUE(f.Draw({"TextOut", "RotateLabel", "Ellipse"}).empty());
    // The hand: no ticks, so its polygon is the only one.
    EXPECT_EQ(f.Draw({"Polygon"}).size(), 1u);
    // The band keeps its angles (start clipped to 0): one degree per unit.
    EXPECT_TRUE(f.Draw({"PolygonFloat"}).empty());
    f.Gauge->SetMaximum(100);
    f.Gauge->SetMinimum(0);
    f.Gauge->GreenLine()->SetStartValue(-10);
    EXPECT_EQ(f.Draw({"PolygonFloat"}).size(), 1u);
}

TEST(CircularGaugeScale, TheAxisLineIsOneArcOrOneArcPerRange)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    f.ScaleOnly();
    // From the maximum at the lower right counterclockwise round the top to the minimum.
    EXPECT_EQ(f.Draw({"Arc"}), std::vector<std::string>{"Arc(0,0,200,200,150,187,50,187)"});
    f.Gauge->AxisLineRanges().AddRange(clRed, 0, 50);
    f.Gauge->AxisLineRanges().AddRange(clBlue, 50, 100);
    EXPECT_EQ(f.Draw({"Arc"}).size(), 2u);
    f.Gauge->GetAxis()->Axis()->SetVisible(false);
    EXPECT_TRUE(f.Draw({"Arc"}).empty());
}

TEST(CircularGaugeScale, MinorTicksBetweenTheTicksAndATinyIncrementEnds)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    f.ScaleOnly();
    f.Gauge->MinorTicks()->SetVisible(true);
    f.Gauge->MinorTicks()->SetColor(clGray);
    // Three between each of the four steps (the axis' default count).
    EXPECT_EQ(f.Draw({"Ellipse"}).size(), 12u);
    f.Gauge->GetAxis()->SetMinorTickCount(0);
    EXPECT_TRUE(f.Draw({"Ellipse"}).empty());
    // A step of 1e-9 would put a hundred billion ticks on the arc: none are drawn, and the
    // drawing makes fewer canvas calls than the scale of four steps.
    f.Gauge->GetAxis()->SetMinorTickCount(3);
    f.Draw({});
    const std::size_t fourSteps = f.Chart.Recording().Calls.size();
    f.Gauge->GetAxis()->SetIncrement(1e-9);
    {
        const qbtest::HangGuard guard("drawing a dial with a step of 1e-9");
        EXPECT_TRUE(f.Draw({"Polygon", "Ellipse", "RotateLabel"}).empty());
    }
    EXPECT_LT(f.Chart.Recording().Calls.size(), fourSteps);
}

TEST(CircularGaugeBands, DrawingClipsACopyAndTheRangeKeepsItsValues)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture clipped, within;
    for (TDialFixture* f : {&clipped, &within}) {
        f->ScaleOnly();
        f->Gauge->GreenLine()->SetVisible(true);
    }
    clipped.Gauge->GreenLine()->SetStartValue(-30);
    clipped.Gauge->GreenLine()->SetEndValue(120);
    within.Gauge->GreenLine()->SetStartValue(0);
    within.Gauge->GreenLine()->SetEndValue(100);
    EXPECT_EQ(clipped.Draw({"PolygonFloat"}), within.Draw({"PolygonFloat"}));
    EXPECT_EQ(clipped.Gauge->GreenLine()->StartValue(), -30);
    EXPECT_EQ(clipped.Gauge->GreenLine()->EndValue(), 120);
    // The band: 300 degrees, both edges, spiralling in.
    const std::string band = within.Draw({"PolygonFloat"}).at(0);
    EXPECT_EQ(std::count(band.begin(), band.end(), ':'), 600);
    // Start not below end: nothing.
    within.Gauge->GreenLine()->SetStartValue(100);
    EXPECT_TRUE(within.Draw({"PolygonFloat"}).empty());
}

TEST(CircularGaugeFace, APartFaceIsAPathPieFromTheDisplayRotation)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    f.ScaleOnly();
    f.Gauge->Face().SetVisible(true);
    f.Gauge->SetDisplayTotalAngle(180);
    f.Gauge->SetDisplayRotationAngle(10);
    const std::vector<std::string> path = f.Draw({"Path.MoveTo", "Path.AddArc", "Path.CloseFigure", "Path.Draw"});
    EXPECT_EQ(path, (std::vector<std::string>{"Path.MoveTo(100,100)", "Path.AddArc(0,0,200,200,145,180)",
                                              "Path.CloseFigure()", "Path.Draw()"}));
    f.Gauge->SetDisplayTotalAngle(360);
    EXPECT_TRUE(f.Draw({"Path.AddArc"}).empty());
}

TEST(CircularGaugeHands, PolygonsOfTheThreeShapes)
{
    const TPoint centre{100, 100}, tip{100, 20};
    // Pointing up (angle 90): the tail 10 below the centre, 5 either side.
    EXPECT_EQ(GaugeHandPolygon(psTriangle, centre, tip, 10, 90, 5, 30), (TPointArray{{95, 110}, {105, 110}, tip}));
    EXPECT_EQ(GaugeHandPolygon(psRectangle, centre, tip, 10, 90, 5, 30),
              (TPointArray{{95, 110}, {105, 110}, {103, 32}, tip, {97, 32}}));
    TPointArray arrow;
    CalcArrowPoints({100, 110}, tip, arrow, 10, 30, 50);
    EXPECT_EQ(GaugeHandPolygon(psArrow, centre, tip, 10, 90, 5, 30), arrow);
    EXPECT_EQ(arrow.size(), 7u);
}

TEST(CircularGaugeHands, OffsetReachesFromTheCentreToTheScale)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    f.Draw({});
    // The scale's inner edge is 100 - 10 (tick length) from the centre.
    struct TCase {
        double Percent;
        TPoint Expected;
    };
    for (const TCase c : {TCase{0, {100, 100}}, TCase{-5, {100, 100}}, TCase{50, {100, 55}}, TCase{100, {100, 10}}})
        EXPECT_EQ(f.Gauge->HandPoint(c.Percent, 90), c.Expected) << c.Percent;
    EXPECT_EQ(f.Gauge->PercentOfRadius(100), 90);
    EXPECT_EQ(f.Gauge->PercentOfRadius(0), 0);
}

TEST(CircularGaugeHands, ShadowFirstThenEachHandThenEndPointAndCentre)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    f.ScaleOnly();
    TGaugeHand& hand = *f.Gauge->Hand();
    hand.SetVisible(true);
    hand.SetTransparency(0);
    hand.SetDistance(30);
    hand.SetStyle(psTriangle);
    hand.GetShadow()->SetVisible(true);
    hand.GetShadow()->SetSize(3);
    f.Gauge->EndPoint()->SetVisible(true);
    f.Gauge->Center()->SetVisible(true);
    f.Gauge->Hands()->AddHand(0)->Format()->SetVisible(false);
    f.Gauge->Ticks()->Pen().SetVisible(false);
    f.Gauge->GetAxis()->Labels().SetVisible(false);
    // The centre's gradient turns with the value on the canvas; the saved one keeps its angle.
    struct TDrawnAngle {
        TCanvas3D* Canvas;
        int Angle = -1;
        void Read(TObject*) { Angle = Canvas->GetBrushGradient()->Angle(); }
    } drawn{&f.Chart.Canvas()};
    f.Gauge->AfterDrawValues = TNotifyEvent(&drawn, &TDrawnAngle::Read);
    const int savedAngle = f.Gauge->Center()->GetGradient()->Angle();
    // Without ticks the axis keeps its tick length 4: the scale's inner radius is 96. Hand 0
    // follows the value: up, tip at 80 % (77), tail 30 % (29) below the centre, 5 either side.
    const std::vector<std::string> calls = f.Draw({"Polygon", "Ellipse"});
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "Polygon([98:132 108:132 103:26])");  // the shadow, 3 right and down
    EXPECT_EQ(calls[1], "Polygon([95:129 105:129 100:23])");
    // The end point at 95 % (91) on each hand (the hidden one's too), then the centre.
    EXPECT_EQ(calls[2], "Ellipse(96,5,104,13)");
    EXPECT_EQ(calls[3], "Ellipse(51,175,59,183)");
    EXPECT_EQ(calls.back(), "Ellipse(84,84,116,116)");
    EXPECT_EQ(drawn.Angle, 270);  // the band angle of 50 (180), plus 90
    f.Gauge->SetValue(0);
    f.Draw({});
    EXPECT_EQ(drawn.Angle, 120);
    EXPECT_EQ(f.Gauge->Center()->GetGradient()->Angle(), savedAngle);
}

TEST(CircularGaugeMarks, TheValueMarkSitsUnderTheCentre)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    f.Gauge->Marks().SetVisible(true);
    f.Draw({});
    TSeriesMarkPosition position;
    position.Width = 30;
    position.Height = 12;
    f.Gauge->DrawPointMark(0, "50", position);
    EXPECT_EQ(position.LeftTop, (TPoint{85, 124}));
}

TEST(CircularGaugeStyles, WhatEachSubStyleSets)
{
    seriesexttest::StartSeriesExtModules();
    std::vector<std::string> styles;
    TDialFixture probe;
    probe.Gauge->ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "Light", "Flat", "Facts"}));
    struct TCase {
        int Index;
        bool FaceTransparent, FrameVisible;
        TGradientDirection InnerDirection;
    };
    for (const TCase c : {TCase{0, false, true, gdTopBottom}, TCase{1, true, true, gdTopBottom},
                          TCase{2, true, false, gdTopBottom}, TCase{3, true, true, gdRadial}}) {
        TTestChart chart;
        auto* gauge = AddSeriesTo<TCircularGauge>(chart);
        const TGradientDirection before = gauge->Frame()->InnerBrush().GetGradient()->Direction();
        gauge->ApplySubGalleryStyle(c.Index);
        EXPECT_EQ(gauge->Face().Transparent(), c.FaceTransparent) << c.Index;
        EXPECT_EQ(gauge->Frame()->Visible(), c.FrameVisible) << c.Index;
        TDuvGradient* inner = gauge->Frame()->InnerBrush().GetGradient();
        if (c.Index == 3) {
            EXPECT_EQ(inner->Direction(), gdRadial);
            EXPECT_EQ(inner->StartColor(), static_cast<TColor>(0x0062C4));
            EXPECT_EQ(inner->MidColor(), clWhite);
            EXPECT_EQ(inner->EndColor(), static_cast<TColor>(0x006AD5));
            EXPECT_EQ(inner->Balance(), 4);
            EXPECT_TRUE(inner->Visible());
        } else {
            EXPECT_EQ(inner->Direction(), before) << c.Index;
        }
    }
}

// ---------------------------------------------------------------- embedded read-outs

TEST(CircularGaugeEmbedded, ReadOutRectanglesUnderTheCentre)
{
    const TPoint centre{100, 100};
    const TRect inner{0, 0, 200, 200};
    EXPECT_EQ(EmbeddedLinearGaugeRect(centre, inner, true), (TRect{72, 169, 128, 193}));
    EXPECT_EQ(EmbeddedLinearGaugeRect(centre, inner, false), (TRect{80, 140, 120, 200}));
    EXPECT_EQ(EmbeddedNumericGaugeRect(centre, inner), (TRect{75, 173, 125, 193}));
}

TEST(CircularGaugeEmbedded, ReadOutsFollowTheDialUnlessTold)
{
    seriesexttest::StartSeriesExtModules();
    TDialFixture f;
    const int series = f.Chart.CountSeries();
    TLinearGauge* linear = f.Gauge->LinearGauge();
    TNumericGauge* numeric = f.Gauge->NumericGauge();
    ASSERT_TRUE(linear && numeric);
    EXPECT_EQ(f.Gauge->LinearGauge(), linear);
    EXPECT_EQ(f.Chart.CountSeries(), series + 2);
    EXPECT_TRUE(linear->HiddenFromLists && linear->NotStreamed && !linear->Active() && !linear->Horizontal());
    EXPECT_TRUE(numeric->HiddenFromLists && numeric->NotStreamed && !numeric->Active());
    EXPECT_EQ(numeric->Markers().Count(), 1);
    EXPECT_EQ(linear->GetAxis(), f.Gauge->LinearGaugeVertAxis());
    f.Gauge->SetValue(70);
    f.Draw({});
    EXPECT_EQ(linear->Value(), 70);
    EXPECT_EQ(numeric->Value(), 70);
    EXPECT_EQ(linear->CustomBounds, (TRect{80, 140, 120, 200}));
    EXPECT_EQ(numeric->CustomBounds, (TRect{75, 173, 125, 193}));
    // Fixed: the value and place the user gave stay.
    f.Gauge->SetAutoValueLinearGauge(false);
    f.Gauge->SetAutoPositionNumericGauge(false);
    numeric->CustomBounds = {1, 2, 3, 4};
    f.Gauge->SetValue(20);
    f.Draw({});
    EXPECT_EQ(linear->Value(), 70);
    EXPECT_EQ(numeric->Value(), 20);
    EXPECT_EQ(numeric->CustomBounds, (TRect{1, 2, 3, 4}));
    // Shown, they stand in their rectangles and do not take a share of the chart.
    linear->SetActive(true);
    numeric->SetActive(true);
    f.Draw({});
    EXPECT_EQ(f.Gauge->Bounds, (TRect{0, 0, 200, 200}));
    EXPECT_EQ(linear->Bounds, linear->CustomBounds);
}

TEST(CircularGaugeEmbedded, ReadOutsGoWithTheirGaugeAndNeverReachAFile)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    const int axes = chart.AxesList().Count();
    auto* gauge = AddSeriesTo<TCircularGauge>(chart);
    gauge->SetName("Circular1");
    gauge->LinearGauge()->SetActive(true);
    gauge->NumericGauge();
    EXPECT_EQ(chart.AxesList().Count(), axes + 2);
    EXPECT_EQ(chart.CountSeries(), 3);
    // Written and read twice: one gauge each time, and the same file.
    std::string file;
    for (int round = 0; round < 2; ++round) {
        const std::string bytes = toolstest::Saved(chart);
        if (round == 1) {
            EXPECT_EQ(bytes, file);
        }
        file = bytes;
        EXPECT_EQ(file.find("TLinearGauge"), std::string::npos);
        EXPECT_EQ(file.find("TNumericGauge"), std::string::npos);
        TChart copy;
        TMemoryStream in(file);
        LoadChartFromStream(copy, in);
        EXPECT_EQ(copy.CountSeries(), 1);
    }
    gauge->Free();
    EXPECT_EQ(chart.CountSeries(), 0);
    EXPECT_EQ(chart.AxesList().Count(), axes);
}

TEST(CircularGaugeEmbedded, AGaugeLeavingItsChartTakesItsReadOutsAlong)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart first, second;
    auto* gauge = AddSeriesTo<TCircularGauge>(first);
    gauge->LinearGauge();
    gauge->NumericGauge();
    gauge->SetParentChart(&second);
    EXPECT_EQ(first.CountSeries(), 0);
    EXPECT_EQ(second.CountSeries(), 1);
    EXPECT_EQ(gauge->PeekLinearGauge(), nullptr);
    // A chart that goes with them in it.
    {
        TTestChart third;
        gauge->SetParentChart(&third);
        gauge->LinearGauge()->SetActive(true);
        third.Draw();
    }
    EXPECT_EQ(gauge->PeekLinearGauge(), nullptr);
    EXPECT_EQ(gauge->ParentChart(), nullptr);
}

// ---------------------------------------------------------------- gallery

TEST(DialGaugeGallery, EntriesOnTheGaugesPageAndTheirLooks)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        const TClassInfo* Class;
        const char* Caption;
    } entries[] = {
        {&TCircularGauge::StaticClass(), "Circular\rGauge"},
        {&TClockGauge::StaticClass(), "Clock"},
        {&TKnobGauge::StaticClass(), "KnobGauge"},
        {&TGaugeSeries::StaticClass(), "Gauge"},
    };
    for (const auto& e : entries) {
        const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(e.Class, 0);
        ASSERT_NE(type, nullptr) << e.Caption;
        EXPECT_EQ(*type->Description, e.Caption);
        EXPECT_EQ(*type->GalleryPage, "Gauges");
        EXPECT_EQ(type->NumGallerySeries, 1);
    }
    TTestChart chart;
    auto* clock = AddSeriesTo<TClockGauge>(chart);
    clock->SetGalleryLook();
    EXPECT_EQ(clock->ValueAnimation(), nullptr);
    auto* knob = AddSeriesTo<TKnobGauge>(chart);
    knob->Hand()->SetDistance(20);
    knob->SetGalleryLook();
    EXPECT_EQ(knob->Hand()->Distance(), 0);
    EXPECT_EQ(knob->GetAxis()->Labels().Font()->Color(), static_cast<TColor>(0x808080));
    EXPECT_NE(knob->ValueAnimation(), nullptr);
    TTestChart needleChart;
    auto* needle = AddSeriesTo<TGaugeSeries>(needleChart);
    needle->SetGalleryLook();
    EXPECT_TRUE(needle->FullRepaint());
    EXPECT_EQ(needle->Center()->HorizSize(), 2);
    EXPECT_EQ(needleChart.LeftAxis()->MinorTickCount(), 1);
    EXPECT_EQ(needleChart.LeftAxis()->TickLength(), 4);
    EXPECT_TRUE(needle->GetFrame()->Visible());
}

// As a user does: the "Gauges" page (shot into QB_EDITOR_SHOTS when set), the mini chart of the
// type double-clicked, a new gauge on the chart.
TEST(DialGaugeGallery, ChosenFromTheGaugesPage)
{
    seriesexttest::StartSeriesExtModules();
    for (const TClassInfo* chosen : {&TCircularGauge::StaticClass(), &TClockGauge::StaticClass(),
                                     &TKnobGauge::StaticClass(), &TGaugeSeries::StaticClass()}) {
        TChart chart;
        bool found = false;
        qbtest::WhenModal([&](QWidget* window) {
            auto* gallery = static_cast<TDuvGallery*>(window);
            for (int i = 0; i < gallery->TabPages->count(); ++i)
                if (gallery->TabPages->tabText(i).remove('&') == "Gauges") gallery->TabPages->setCurrentIndex(i);
            QApplication::processEvents();
            if (const char* shots = std::getenv("QB_EDITOR_SHOTS"); shots && chosen == &TCircularGauge::StaticClass()) {
                QTest::qWait(300);
                gallery->grab().save(QDir(shots).filePath("gallery-gauges.png"));
            }
            TChartGalleryPanel* panel = gallery->ChartGalleryPanel1;
            for (int i = 0; i < panel->Charts().Count(); ++i) {
                TGalleryChart* mini = panel->GetChart(i);
                if (mini->CountSeries() == 0 || &mini->GetSeries(0)->ClassType() != chosen) continue;
                found = true;
                QTest::mouseDClick(mini->Host(), Qt::LeftButton, {}, mini->Host()->rect().center());
                return;
            }
            gallery->reject();
        });
        TChartSeries* series = CreateSeriesFromGallery(nullptr, nullptr, &chart, false, false);
        ASSERT_TRUE(found) << chosen->Name();
        ASSERT_NE(series, nullptr) << chosen->Name();
        EXPECT_EQ(&series->ClassType(), chosen);
        EXPECT_EQ(series->ParentChart(), &chart);
    }
}

}  // namespace
