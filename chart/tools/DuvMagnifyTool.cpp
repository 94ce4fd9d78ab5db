#include "chart/tools/DuvMagnifyTool.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ScopeGuard.h"

namespace {

int MagnifyStarts = 0;

// Wheel zoom never cuts the whole picture away, nor less than nothing.
constexpr double MostPercent = 100;
constexpr double LeastPercent = 0.001;

}  // namespace

TMagnifyTool::TMagnifyTool(TComponent* owner) : TRectangleTool(owner)
{
    Shape().SetTransparency(0);
    Shape().Brush().SetStyle(bsClear);
}

void TMagnifyTool::DeclareProperties(TPropertyDeclarer<TMagnifyTool>& p)
{
    using M = TMagnifyTool;
    p.Boolean("Circled", &M::Circled, &M::SetCircled).Default(false);
    p.Boolean("FollowMouse", &M::FollowMouse, &M::SetFollowMouse).Default(false);
    p.Object("Pen", &M::Pen, &M::SetPen);
    // Always written, as the glass has always stored it.
    p.Float("Percent", &M::Percent, &M::SetPercent);
    p.Boolean("Smooth", &M::Smooth, &M::SetSmooth).Default(false);
    p.Integer("WheelZoom", &M::WheelZoom, &M::SetWheelZoom).Default(5);
}

void TMagnifyTool::HandleChartEvent(TChartEventCode code)
{
    if (code != TChartEventCode::AfterDraw) {
        TRectangleTool::HandleChartEvent(code);
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    // A metafile or a printout shows the chart itself, not what the glass shows on screen.
    if (!Active() || !chart || chart->Canvas().Metafiling || chart->IsPrinting) return;
    DrawGlass(*chart);
}

void TMagnifyTool::DrawGlass(TCustomAxisPanel& chart)
{
    if (Width() <= 0 || Height() <= 0) return;
    TCanvas3D& canvas = chart.Canvas();
    // A buffered canvas holds the chart just drawn, but only while the canvas draws into it:
    // a picture drawn unbuffered (an export) leaves the last screen picture there, glass and all.
    // Then, as on any other canvas, the chart is drawn anew.
    const auto* gdi = dynamic_cast<TDuvCanvas3D*>(&canvas);
    const bool buffered = gdi && gdi->BufferBitmap() && gdi->BufferBitmap() == canvas.DrawingImage();
    const std::unique_ptr<QImage> picture = CaptureBitmap(!buffered);
    // A glass too big for memory (a size read from a file) shows nothing.
    if (picture->isNull()) return;
    TZoomFilter zoom;
    zoom.Percent = percent_;
    zoom.Smooth = smooth_;
    zoom.Apply(*picture);
    const TRect r = GetBounds();
    {
        if (circled_) canvas.ClipToEllipse(r, false);
        const TScopeGuard unclip([&canvas, this] {
            if (circled_) canvas.Unclip();
        });
        const int transparency = Shape().Transparency();
        TDuvBlend* blend = transparency != 0 ? canvas.BeginBlending(r, transparency) : nullptr;
        const TScopeGuard blendEnd([&canvas, blend] {
            if (blend) canvas.EndBlending(blend);
        });
        canvas.DrawGraphic(r.Left, r.Top, *picture);
    }
    if (!Pen().Visible()) return;
    canvas.AssignPen(Pen());
    canvas.Brush().SetStyle(bsClear);
    if (circled_)
        canvas.EllipseRect(r);
    else
        canvas.RectangleRect(r);
}

TEventReply TMagnifyTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!Active() || !followMouse_ || kind != TMouseEventKind::Move || !chart)
        return TRectangleTool::HandleMouseEvent(kind, button, shift, x, y);
    x -= Width() / 2;
    y -= Height() / 2;
    if (PositionUnits() == muPercent) {
        // The glass centres on the mouse in either unit, as a dragged box lands under it.
        if (chart->Width() <= 0 || chart->Height() <= 0) return TEventReply::PassOn;
        x = static_cast<int>(std::nearbyint(x * 100.0 / chart->Width()));
        y = static_cast<int>(std::nearbyint(y * 100.0 / chart->Height()));
    }
    Shape().SetCustomPosition(true);
    Shape().MoveBoundsTo(x, y);
    return TEventReply::PassOn;
}

TEventReply TMagnifyTool::HandleMouseWheel(TWheelEventKind kind, int wheelDelta, int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (wheelZoom_ == 0 || !chart || !PointInRect(GetBounds(), x, y)) return TEventReply::PassOn;
    if (IPanelWindow* window = chart->Window(); window && !window->Focused() && window->CanFocus())
        window->TakeFocus();
    if (kind != TWheelEventKind::Turn) return TEventReply::PassOn;
    const double step = std::abs(static_cast<double>(wheelZoom_));
    SetPercent(wheelDelta > 0 ? std::min(percent_ + step, MostPercent) : std::max(percent_ - step, LeastPercent));
    return TEventReply::Handled;
}

std::string TMagnifyTool::GetDescription() const { return DuvMsgToolMagnify; }
std::string TMagnifyTool::GetSummary() const { return DuvMsgToolMagnifySummary; }

void TMagnifyTool::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TMagnifyTool*>(source); other && other != this) {
    }
    TRectangleTool::Assign(source);
}

void DuvMagnifyToolInitialization() { StartToolUnit(MagnifyStarts, {&TMagnifyTool::StaticClass()}); }
void DuvMagnifyToolFinalization() { StopToolUnit(MagnifyStarts, {&TMagnifyTool::StaticClass()}); }
