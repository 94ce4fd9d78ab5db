/*
 * Darkens a picture increasingly with distance from a light's centre, and applies this to a chart
 * while it is being painted. The tool waits for the drawing stage that matches its draw style,
 * copies what the canvas has drawn so far into snapshot_, runs the filter over the copy and draws
 * the result back. Centre, factor and light style live in the filter alone; the tool's setters and
 * mouse handling write them there, then ask for a repaint.
 */
#include "chart/tools/DuvLighting.h"

#include <QPainter>
#include <cmath>
#include <optional>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ScopeGuard.h"

namespace {

int LightingStarts = 0;

}  // namespace

// ---------------------------------------------------------------- filter

TLightFilter::TLightFilter(TCollection* collection) : TDuvFilter(collection) {}

void TLightFilter::DeclareProperties(TPropertyDeclarer<TLightFilter>& p)
{
    using F = TLightFilter;
    p.Integer("Factor", &F::Factor).Default(10);
    p.Integer("Left", &F::Left).Default(-1);
    p.Integer("Top", &F::Top).Default(-1);
    p.Enum("Style", &F::Style).Default(lsLinear);
}

void TLightFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    // The base call comes first, because the row access below depends on the lines it prepares;
    // with none, the picture stays as it is.
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const int width = bitmap.width(), height = bitmap.height();
    // Expresses distances as a percentage of the picture's diagonal, so the light looks alike at
    // any size. A 300 by 400 picture has a diagonal of 500 and a scale of 0.2.
    const double scale = 100.0 / std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    double c = Factor * 0.01;
    // With Factor 10 the linear c is 2, so at scale 0.2 a pixel 100 away loses 2 * 0.2 * 100 = 40
    // from each channel. The spotlight keeps c at 0.1 and squares the distance: 99 away gives 0.1
    // * 20 * 20 = 40 as well, but it rises faster further out.
    if (Style == lsLinear) c *= 20;
    // -1 stands for the middle, worked out anew for each picture, so the light stays centred when
    // the size changes.
    const int cx = Left == -1 ? width / 2 : Left;
    const int cy = Top == -1 ? height / 2 : Top;
    const bool spot = Style == lsSpotLight;
    // Both edges of the rectangle are included, so Bottom and Right must be valid pixel indexes.
    for (int y = rect.Top; y <= rect.Bottom; ++y) {
        TRGBQuad* row = Row(y);
        const double dy2 = static_cast<double>(y - cy) * (y - cy);
        for (int x = rect.Left; x <= rect.Right; ++x) {
            const double d = std::sqrt(static_cast<double>(x - cx) * (x - cx) + dy2);
            // Nearest integer, halves to even (the default rounding mode).
            const double exact = spot ? c * (((d + 1) * scale) * ((d + 1) * scale)) : c * scale * d;
            const double rounded = std::rint(exact);
            // Written as a negation so that a NaN is skipped along with zero and negative amounts;
            // a negative factor thus never brightens.
            if (!(rounded > 0)) continue;
            TRGBQuad& pixel = row[x];
            // Handled before the conversion to int, which is undefined for values too large for
            // it. Subtracting 255 or more leaves black in any case.
            if (rounded >= 255) {
                pixel.Blue = pixel.Green = pixel.Red = 0;
                continue;
            }
            const int amount = static_cast<int>(rounded);
            // The channels are unsigned bytes, so the test stops a wrap: 30 less 40 becomes 0, not
            // 246.
            pixel.Blue = pixel.Blue > amount ? static_cast<std::uint8_t>(pixel.Blue - amount) : 0;
            pixel.Green = pixel.Green > amount ? static_cast<std::uint8_t>(pixel.Green - amount) : 0;
            pixel.Red = pixel.Red > amount ? static_cast<std::uint8_t>(pixel.Red - amount) : 0;
        }
    }
}

void TLightFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    // The lower limit of -1 keeps the centred setting selectable.
    builder.AddIntegerControl("Left", "Left", -1, 2000);
    builder.AddIntegerControl("Top", "Top", -1, 2000);
    builder.AddScrollControl("Factor", 1, 100);
    builder.AddChoiceControl("Style");
}

std::string TLightFilter::Description() const { return DuvMsgTool2DLighting; }

// ---------------------------------------------------------------- tool

TLightTool::TLightTool(TComponent* owner) : TDuvCustomTool(owner), filter_(std::make_unique<TLightFilter>()) {}

// Leaves the chart while this class's members, the filter among them, still exist.
TLightTool::~TLightTool() { SetParentChart(nullptr); }

void TLightTool::DeclareProperties(TPropertyDeclarer<TLightTool>& p)
{
    using T = TLightTool;
    p.Enum("DrawStyle", &T::DrawStyle, &T::SetDrawStyle).Default(ldsAfterChart);
    p.Integer("Factor", &T::Factor, &T::SetFactor).Default(10);
    p.Boolean("FollowMouse", &T::FollowMouse, &T::SetFollowMouse).Default(false);
    p.Integer("Left", &T::Left, &T::SetLeft).Default(-1);
    p.Enum("Style", &T::Style, &T::SetStyle).Default(lsLinear);
    p.Integer("Top", &T::Top, &T::SetTop).Default(-1);
}

void TLightTool::SetDrawStyle(TLightDrawStyle value)
{
    if (value == drawStyle_) return;
    drawStyle_ = value;
    RequestRepaint();
}

// These setters change the filter's own fields; the tool keeps no second copy that could drift
// apart from them.
void TLightTool::SetFactor(int value) { ChangeInteger(filter_->Factor, value); }
void TLightTool::SetLeft(int value) { ChangeInteger(filter_->Left, value); }
void TLightTool::SetTop(int value) { ChangeInteger(filter_->Top, value); }

void TLightTool::SetStyle(TLightStyle value)
{
    if (value == filter_->Style) return;
    filter_->Style = value;
    RequestRepaint();
}

void TLightTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomTool::SetParentChart(value);
    if (ParentChart()) RequestRepaint();
}

TEventReply TLightTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y)
{
    const TEventReply reply = TDuvCustomTool::HandleMouseEvent(kind, button, shift, x, y);
    if (Active() && followMouse_ && kind == TMouseEventKind::Move && ParentChart()) {
        // Written directly, so that one mouse move asks for a single repaint after both
        // coordinates are set. The followed position replaces any Left and Top set before.
        filter_->Left = x;
        filter_->Top = y;
        ParentChart()->Invalidate();
    }
    return reply;
}

void TLightTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomTool::HandleChartEvent(code);
    if (!Active()) return;
    // Each stage needs the picture as drawn up to that moment, so a copy from an earlier stage or
    // painting must not be used again.
    snapshot_.reset();
    std::optional<TLightDrawStyle> stage;
    switch (code) {
    case TChartEventCode::AfterDraw: stage = ldsAfterChart; break;
    case TChartEventCode::BeforeDraw: stage = ldsBeforeChart; break;
    case TChartEventCode::AfterDrawSeries: stage = ldsAfterSeries; break;
    case TChartEventCode::BeforeDrawSeries: stage = ldsBeforeSeries; break;
    case TChartEventCode::BeforeDrawAxes: stage = ldsBeforeAxes; break;
    case TChartEventCode::MouseLeave: break;
    }
    // MouseLeave leaves stage empty, so it never applies light. Each drawing event matches exactly
    // one draw style.
    if (stage && *stage == drawStyle_) ApplyLight();
}

void TLightTool::ApplyLight()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || applying_ || chart->Canvas().Metafiling) return;
    // Blocks a nested call, should drawing the result raise a chart event again. The guard clears
    // the flag on every way out, including the early returns below; a flag left set would switch
    // the light off for good.
    applying_ = true;
    const TScopeGuard done([this] { applying_ = false; });
    const int width = chart->Width(), height = chart->Height();
    if (width <= 0 || height <= 0) return;
    if (!snapshot_ || snapshot_->width() != width || snapshot_->height() != height) {
        snapshot_.reset();
        // The picture drawn so far: the canvas' back buffer, or the picture it draws into. A
        // printer or a window drawn on directly has none to read back: no light there.
        const QPainter* device = chart->Canvas().GetHandle();
        // The device type is checked before the cast, since only an image device may be treated as
        // a QImage.
        const QImage* source = device && device->device() && device->device()->devType() == QInternal::Image
                                   ? static_cast<const QImage*>(device->device())
                                   : nullptr;
        if (!source || source->isNull()) return;
        snapshot_ = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
        // The copy has no alpha channel, so transparent parts of the source need the panel's
        // colour beneath them, as does any area the source does not cover.
        snapshot_->fill(ToQColor(PanelColorToRGB(chart->Color())));
        // This painter ends with the block, before the filter changes the same image.
        QPainter painter(snapshot_.get());
        painter.drawImage(0, 0, *source);
    }
    if (!snapshot_ || snapshot_->isNull()) return;
    // The filter works on the copy because the canvas still has its painter open on the source
    // image.
    filter_->Apply(*snapshot_);
    chart->Canvas().DrawGraphic(0, 0, *snapshot_);
}

std::string TLightTool::GetDescription() const { return DuvMsgTool2DLighting; }
std::string TLightTool::GetSummary() const { return DuvMsgTool2DLightingSummary; }

void DuvLightingInitialization()
{
    // The count is tested before StartToolUnit receives it, so the filter class is registered at
    // the first start only. The finalization mirrors this by testing for 1 before StopToolUnit.
    if (LightingStarts == 0) RegisterFilterClasses({&TLightFilter::StaticClass()});
    StartToolUnit(LightingStarts, {&TLightTool::StaticClass()});
}

void DuvLightingFinalization()
{
    if (LightingStarts == 1) UnregisterFilterClasses({&TLightFilter::StaticClass()});
    StopToolUnit(LightingStarts, {&TLightTool::StaticClass()});
}
