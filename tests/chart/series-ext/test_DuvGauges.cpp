// The gauge base: its value (the first Y value) and change event, the share of the chart each
// gauge takes, the colour scheme by role with the chart palette behind it, the frame and face
// drawn in that order, and the value animation of the gallery preview.
#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/SeriesCircled.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/DuvGradient.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;

// Counts the change events of one gauge.
class TChangeCount : public TObject {
public:
    int Heard = 0;
    void Changed(TObject*) { ++Heard; }
};

int Invalidations(TTestChart& chart) { return static_cast<int>(chart.Recording().Texts("Invalidate").size()); }

TEST(GaugeValue, SetAfterClearingAddsThePointAndEqualValuesStayQuiet)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TCustomGauge>(chart);
    TChangeCount count;
    gauge->OnChange = TNotifyEvent(&count, &TChangeCount::Changed);
    ASSERT_EQ(gauge->PointCount(), 1);
    gauge->ClearPoints();
    // No point reads as 0.
    EXPECT_EQ(gauge->Value(), 0);
    gauge->SetValue(0);
    EXPECT_EQ(gauge->PointCount(), 1);
    EXPECT_EQ(count.Heard, 1);
    gauge->SetValue(42.5);
    EXPECT_EQ(gauge->Value(), 42.5);
    EXPECT_EQ(gauge->PointCount(), 1);
    EXPECT_EQ(count.Heard, 2);
    chart.Recording().Clear();
    gauge->SetValue(42.5);
    EXPECT_EQ(count.Heard, 2);
    EXPECT_EQ(Invalidations(chart), 0);
    gauge->SetValue(7);
    EXPECT_EQ(count.Heard, 3);
    EXPECT_GT(Invalidations(chart), 0);
}

// The bounds of each gauge after drawing a chart of that size.
std::vector<TRect> DrawnBounds(TTestChart& chart, const std::vector<TCustomGauge*>& gauges, int width, int height)
{
    chart.SetBounds(0, 0, width, height);
    chart.Draw();
    std::vector<TRect> bounds;
    for (TCustomGauge* gauge : gauges) bounds.push_back(gauge->Bounds);
    return bounds;
}

TEST(GaugeLayout, GaugesShareTheChartRectangle)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        const char* Name;
        int Width, Height;
        bool Circled;
        // Per gauge: left, top, right, bottom as offsets from the chart rectangle's corner, with
        // w and h its width and height: a share is (size div n) - 3.
        bool SideBySide;
    } cases[] = {
        {"three in a tall chart", 300, 600, false, false},
        {"three circled in a tall chart", 300, 600, true, false},
        {"three not circled in a wide chart", 700, 300, false, false},
        {"three circled in a wide chart", 700, 300, true, true},
    };
    for (const auto& c : cases) {
        TTestChart chart;
        std::vector<TCustomGauge*> gauges;
        for (int i = 0; i < 3; ++i) {
            gauges.push_back(AddSeriesTo<TCustomGauge>(chart));
            gauges.back()->IsCircled = c.Circled;
        }
        const std::vector<TRect> bounds = DrawnBounds(chart, gauges, c.Width, c.Height);
        const TRect r = chart.ChartRect;
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        for (int p = 0; p < 3; ++p) {
            const TRect expected = c.SideBySide
                                       ? TRect{r.Left + p * (w / 3), r.Top, r.Left + p * (w / 3) + w / 3 - 3, r.Bottom}
                                       : TRect{r.Left, r.Top + p * (h / 3), r.Right, r.Top + p * (h / 3) + h / 3 - 3};
            EXPECT_EQ(bounds[static_cast<std::size_t>(p)], expected) << c.Name << " gauge " << p;
        }
    }
}

TEST(GaugeLayout, OneGaugeCustomBoundsFrameEffectsAndUncountedGauges)
{
    seriesexttest::StartSeriesExtModules();
    {
        // A lone gauge takes the chart rectangle, 3 pixels short.
        TTestChart chart;
        auto* gauge = AddSeriesTo<TCustomGauge>(chart);
        chart.Draw();
        const TRect r = chart.ChartRect;
        EXPECT_EQ(gauge->Bounds, (TRect{r.Left, r.Top, r.Right, r.Bottom - 3}));
        EXPECT_EQ(gauge->InnerRect, gauge->Bounds);
        // A visible frame's shadow takes room at its side, its emboss at the other.
        TFramedBorder* frame = gauge->Frame();
        frame->SetVisible(true);
        frame->Shadow().SetVisible(true);
        frame->Shadow().SetHorizSize(4);
        frame->Shadow().SetVertSize(6);
        frame->Emboss().SetVisible(true);
        frame->Emboss().SetHorizSize(2);
        frame->Emboss().SetVertSize(3);
        chart.Draw();
        EXPECT_EQ(gauge->Bounds, (TRect{r.Left + 2, r.Top + 3, r.Right - 4, r.Bottom - 6 - 3}));
        // The face and the scale go inside the frame.
        const int inset = GaugeRound(frame->Thickness(gauge->Bounds)) - 1;
        EXPECT_GT(inset, 0);
        EXPECT_EQ(gauge->InnerRect, (TRect{gauge->Bounds.Left + inset, gauge->Bounds.Top + inset,
                                           gauge->Bounds.Right - inset, gauge->Bounds.Bottom - inset}));
        // Custom bounds ignore the layout and the frame's effects.
        gauge->CustomBounds = {20, 30, 120, 90};
        chart.Draw();
        EXPECT_EQ(gauge->Bounds, (TRect{20, 30, 120, 90}));
    }
    {
        // Inactive gauges and gauges another one embeds take no share.
        TTestChart chart;
        auto* shown = AddSeriesTo<TCustomGauge>(chart);
        auto* inactive = AddSeriesTo<TCustomGauge>(chart);
        auto* embedded = AddSeriesTo<TCustomGauge>(chart);
        inactive->SetActive(false);
        embedded->HiddenFromLists = true;
        embedded->CustomBounds = {0, 0, 10, 10};
        chart.Draw();
        const TRect r = chart.ChartRect;
        EXPECT_EQ(shown->Bounds, (TRect{r.Left, r.Top, r.Right, r.Bottom - 3}));
    }
}

TEST(GaugeColors, SchemeRolesWithThePaletteBehind)
{
    seriesexttest::StartSeriesExtModules();
    TCustomGauge alone;
    EXPECT_EQ(alone.GetColor(4), 0);
    TTestChart chart;
    auto* gauge = AddSeriesTo<TCustomGauge>(chart);
    for (int i : {0, 3, 12, 23}) EXPECT_EQ(gauge->GetColor(i), chart.ColorFromPalette(i)) << i;
    gauge->SetColors({0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666});
    EXPECT_EQ(gauge->GetColor(0), 0x111111);
    EXPECT_EQ(gauge->GetColor(5), 0x666666);
    // Past the end, the last colour.
    EXPECT_EQ(gauge->GetColor(20), 0x666666);
    const TDuvGradient* gradient = gauge->Face().PeekGradient();
    ASSERT_NE(gradient, nullptr);
    EXPECT_TRUE(gradient->Visible());
    EXPECT_EQ(gradient->StartColor(), 0x444444);
    EXPECT_EQ(gradient->MidColor(), 0x555555);
    EXPECT_EQ(gradient->EndColor(), 0x666666);
    // The four built-in schemes hold a colour for every role.
    for (TGaugeScheme scheme : {TGaugeScheme::NumericDefault, TGaugeScheme::NumericDot, TGaugeScheme::MinMax, TGaugeScheme::Knob})
        EXPECT_EQ(GaugeSchemeColors(scheme).size(), static_cast<std::size_t>(GaugeColorCount));
    EXPECT_EQ(GaugeSchemeColors(TGaugeScheme::MinMax)[7], clNone);
    EXPECT_EQ(GaugeSchemeColors(TGaugeScheme::Knob)[0], 0xFE0000);
}

TEST(GaugeDrawing, FrameThenFaceAndHitsInsideTheBounds)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TCustomGauge>(chart);
    gauge->CustomBounds = {40, 20, 240, 220};
    gauge->Frame()->SetVisible(true);
    gauge->Frame()->Shadow().SetVisible(false);
    gauge->Frame()->Emboss().SetVisible(false);
    gauge->Face().SetVisible(true);
    gauge->SetColors(GaugeSchemeColors(TGaugeScheme::NumericDefault));
    const TRect in{59, 39, 221, 201};  // less the frame: 10% of 200, less 1
    auto rectangles = [&] {
        chart.Draw();
        return chart.Recording().Texts("Rectangle");
    };
    const std::vector<std::string> drawn = rectangles();
    EXPECT_EQ(gauge->InnerRect, in);
    // The background, the frame's bands from the outside in (its clear centre fills nothing),
    // and last the face.
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[1], "Rectangle(44,24,236,216)");
    EXPECT_EQ(drawn[2], "Rectangle(46,26,234,214)");
    EXPECT_EQ(drawn[4], "Rectangle(59,39,221,201)");
    gauge->Face().SetVisible(false);
    const std::vector<std::string> frameOnly = rectangles();
    EXPECT_EQ(frameOnly, std::vector<std::string>(drawn.begin(), drawn.end() - 1));
    EXPECT_EQ(gauge->PointAtScreen(40, 20), 0);
    EXPECT_EQ(gauge->PointAtScreen(239, 219), 0);
    EXPECT_EQ(gauge->PointAtScreen(39, 100), -1);
    EXPECT_EQ(gauge->PointAtScreen(100, 221), -1);
}

// A frame brush fills the centre with its back colour; without one (the default) the centre
// shows the inner band below it, also on the GDI+ canvas, which takes no colour for none.
TEST(GaugeDrawing, TheFrameFillsItsCentreOnlyWithAColour)
{
    seriesexttest::StartSeriesExtModules();
    constexpr QRgb innerBand = 0xFF0000, blue = 0x0000FF;
    const struct {
        TBrushStyle Style;
        TColor Back;
        QRgb Centre;
    } cases[] = {
        {bsSolid, clNone, innerBand},
        {bsClear, static_cast<TColor>(0xFF0000), innerBand},
        {bsSolid, static_cast<TColor>(0xFF0000), blue},
    };
    for (const auto& c : cases) {
        TChart chart;
        chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
        chart.SetBounds(0, 0, 200, 200);
        auto* gauge = AddSeriesTo<TCustomGauge>(chart);
        gauge->CustomBounds = {20, 20, 180, 180};
        TFramedBorder* frame = gauge->Frame();
        frame->SetVisible(true);
        frame->Brush().SetStyle(c.Style);
        frame->Brush().SetBackColor(c.Back);
        EXPECT_EQ(chart.CreatePanelBitmap()->pixel(100, 100) & 0xFFFFFFu, c.Centre) << c.Style << " " << c.Back;
    }
}

TEST(GaugeAssign, CopiesFaceFrameAndValueAndResetsTheCircledFrame)
{
    seriesexttest::StartSeriesExtModules();
    TCustomGauge source, target;
    source.SetValue(12.5);
    source.Face().SetVisible(true);
    source.Frame()->SetVisible(true);
    source.Frame()->SetWidth(20);
    source.Frame()->InitCircled(true);
    target.Assign(&source);
    EXPECT_EQ(target.Value(), 12.5);
    EXPECT_TRUE(target.Face().Visible());
    ASSERT_NE(target.PeekFrame(), nullptr);
    EXPECT_EQ(target.PeekFrame()->Width(), 20);
    EXPECT_FALSE(target.PeekFrame()->Circled());
    EXPECT_FALSE(target.PeekFrame()->IsCircledStored());
    // A source without a frame takes this gauge's away.
    TCustomGauge plain;
    target.Assign(&plain);
    EXPECT_EQ(target.PeekFrame(), nullptr);
}

TEST(GaugeGallery, TheValueSweepsThroughTheAnimation)
{
    seriesexttest::StartSeriesExtModules();
    animtest::HandClock clock{1000};
    TTestChart chart;
    auto* gauge = AddSeriesTo<TCustomGauge>(chart);
    TChangeCount count;
    gauge->OnChange = TNotifyEvent(&count, &TChangeCount::Changed);
    gauge->SetGalleryLook();
    TNumberAnimation* animation = gauge->ValueAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->Instance(), gauge);
    EXPECT_EQ(animation->PropertyName(), "Value");
    EXPECT_EQ(animation->StartValue(), 0.0);
    EXPECT_EQ(animation->EndValue(), 100.0);
    EXPECT_EQ(animation->Duration(), 150000);
    EXPECT_TRUE(animation->TwoWay());
    EXPECT_TRUE(animation->KeepEndValue());
    TDuvAnimate* player = gauge->ValueAnimationPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Speed(), 20);
    EXPECT_TRUE(player->Loop());
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_EQ(player->Animations().Count(), 1);
    player->Play();
    // A quarter of the way the two-way sweep is at half its range; at the half, at its end.
    player->NextFrame(nullptr);
    count.Heard = 0;
    clock.Now = 1000 + 37500;
    player->NextFrame(nullptr);
    EXPECT_NEAR(gauge->Value(), 50, 1e-3);
    clock.Now = 1000 + 75000;
    player->NextFrame(nullptr);
    EXPECT_NEAR(gauge->Value(), 100, 1e-3);
    EXPECT_EQ(count.Heard, 2);
    // A second gallery look keeps the same animation.
    gauge->SetGalleryLook();
    EXPECT_EQ(gauge->ValueAnimation(), animation);

    auto* still = AddSeriesTo<TCustomGauge>(chart);
    still->SkipGalleryAnimation = true;
    still->SetGalleryLook();
    EXPECT_EQ(still->ValueAnimation(), nullptr);
    still->SetGalleryView3D(true);
    EXPECT_FALSE(chart.View3D());
}

}  // namespace
