/*
 * Fills the gaps between one axis' grid lines with two brushes in turn. HookAxis leaves a callback
 * on the axis; when it fires, DrawBands has GridBandSpans turn the tick pixels into numbered
 * spans, which needs no canvas, and DrawBand paints each span with the brush its number picks. The
 * callback captures the tool, so hooked_ remembers which axis holds it, and it has to be removed
 * before the tool goes.
 */
#include "chart/tools/DuvToolsGridBand.h"

#include <algorithm>
#include <cstdlib>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvBlend.h"
#include "platform/core/ScopeGuard.h"

// ---------------------------------------------------------------- brush

TGridBandBrush::TGridBandBrush(TChangeHandler changed) : TDuvBrush(changed), changed_(std::move(changed)) {}

void TGridBandBrush::DeclareProperties(TPropertyDeclarer<TGridBandBrush>& p)
{
    p.Integer("Transparency", &TGridBandBrush::Transparency, &TGridBandBrush::SetTransparency).Default(0);
}

void TGridBandBrush::SetTransparency(int value)
{
    if (transparency_ == value) return;
    transparency_ = value;
    if (changed_) changed_(this);
}

// ---------------------------------------------------------------- band spans

namespace {

// Numbers spans 1, 2, 1 and so on as they are added, and swaps their ends where needed, so callers
// may pass them in either direction.
class TSpanList {
public:
    std::vector<TGridBandSpan> Spans;
    void Add(int p1, int p2)
    {
        if (p1 > p2) std::swap(p1, p2);
        Spans.push_back({p1, p2, band_});
        Toggle();
    }
    void Toggle() { band_ = band_ == 1 ? 2 : 1; }

private:
    int band_ = 1;
};

// On a horizontal axis with s = 0, e = 100 and ticks 80, 50, 20 this gives 80-99 in band 1, 50-80
// in band 2, 20-50 in band 1 and 0-20 in band 2.
std::vector<TGridBandSpan> PlainSpans(const std::vector<int>& t, int s, int e, bool horizontal)
{
    TSpanList list;
    const std::size_t a = t.size() - 1;
    if (horizontal) {
        // With no strip beyond the first tick its number is still used up, so the cell after that
        // tick is band 2 either way and the colours do not swap as the strip vanishes.
        if (t[0] < e) list.Add(t[0], e - 1);
        else list.Toggle();
    } else {
        if (s < t[0]) list.Add(s + 1, t[0]);
        else list.Toggle();
    }
    if (t.size() < 3) return list.Spans;
    for (std::size_t i = 1; i <= a; ++i) list.Add(t[i - 1], t[i]);
    if (horizontal) {
        if (t[a] > s) list.Add(s, t[a]);
    } else if (t[a] < e) {
        list.Add(t[a], e);
    }
    return list.Spans;
}

// Each tick is the middle of a cell reaching h to both sides. With s = 0, e = 100 and ticks 80,
// 50, 20, h is 15 and the spans are 95-99, 65-95, 35-65, 5-35 and 1-5, in bands 1, 2, 1, 2, 1.
std::vector<TGridBandSpan> CentredSpans(const std::vector<int>& t, int s, int e)
{
    TSpanList list;
    const std::size_t a = t.size() - 1;
    const int h = t.size() >= 3 ? std::abs((t[a - 1] - t[a - 2]) / 2) : 0;
    // The first tick's end of the axis, and which way it lies from the ticks.
    const bool firstAtEnd = std::abs(t[0] - e) <= std::abs(t[0] - s);
    const int inside0 = firstAtEnd ? e - 1 : s + 1;
    const int insideA = firstAtEnd ? s + 1 : e - 1;
    // Cell sides towards the first tick's end (near) and away from it (far).
    auto nearSide = [&](int tick) { return firstAtEnd ? tick + h : tick - h; };
    auto farSide = [&](int tick) { return firstAtEnd ? tick - h : tick + h; };
    auto clip = [&](int p) { return std::clamp(p, s + 1, e - 1); };
    // Ticks 90, 50, 10 on an axis from 0 to 100 make h 20: the near side, 110, lies past 99, so
    // there is no strip and the first cell is cut to 70-99.
    const bool firstStrip = firstAtEnd ? inside0 > nearSide(t[0]) : inside0 < nearSide(t[0]);
    if (firstStrip) {
        list.Add(inside0, nearSide(t[0]));
        list.Add(nearSide(t[0]), farSide(t[0]));
    } else {
        list.Add(inside0, farSide(t[0]));
    }
    if (t.size() < 3) return list.Spans;
    for (std::size_t k = 1; k < a; ++k) list.Add(clip(nearSide(t[k])), clip(farSide(t[k])));
    const bool lastStrip = firstAtEnd ? farSide(t[a]) > insideA : farSide(t[a]) < insideA;
    if (lastStrip) {
        list.Add(nearSide(t[a]), farSide(t[a]));
        list.Add(farSide(t[a]), insideA);
    } else {
        list.Add(nearSide(t[a]), insideA);
    }
    return list.Spans;
}

}  // namespace

std::vector<TGridBandSpan> GridBandSpans(const std::vector<int>& ticks, int s, int e, bool horizontal, bool centred)
{
    if (ticks.size() < 2) return {};
    return centred ? CentredSpans(ticks, s, e) : PlainSpans(ticks, s, e, horizontal);
}

// ---------------------------------------------------------------- tool

TGridBandTool::TGridBandTool(TComponent* owner)
    : TDuvCustomToolAxis(owner),
      band1_(std::make_unique<TGridBandBrush>([this](TObject*) { RequestRepaint(); })),
      band2_(std::make_unique<TGridBandBrush>([this](TObject*) { RequestRepaint(); }))
{
    band2_->InitColor(clWhite);
}

TGridBandTool::~TGridBandTool()
{
    // The hook leaves first and the brushes last, so no call through the axis can find them gone.
    ReleaseHook();
    SetParentChart(nullptr);
    band1_.reset();
    band2_.reset();
}

void TGridBandTool::DeclareProperties(TPropertyDeclarer<TGridBandTool>& p)
{
    p.Object("Band1", &TGridBandTool::Band1, &TGridBandTool::SetBand1);
    p.Object("Band2", &TGridBandTool::Band2, &TGridBandTool::SetBand2);
}

void TGridBandTool::SetBand1(const TGridBandBrush* value)
{
    if (value) band1_->Assign(value);
}

void TGridBandTool::SetBand2(const TGridBandBrush* value)
{
    if (value) band2_->Assign(value);
}

void TGridBandTool::ReleaseHook()
{
    if (hooked_) hooked_->BeforeGridHooks.Remove(this);
    hooked_ = nullptr;
}

void TGridBandTool::HookAxis()
{
    ReleaseHook();
    if (TChartAxis* axis = Axis()) {
        hooked_ = axis;
        axis->BeforeGridHooks.Add(this, [this](TChartAxis* drawn) { DrawBands(drawn); });
    }
}

void TGridBandTool::SetAxis(TChartAxis* value)
{
    ReleaseHook();
    TDuvCustomToolAxis::SetAxis(value);
    // HookAxis reads Axis(), so it has to follow the base call that stores the new axis.
    HookAxis();
}

// Drops the pointer without calling Remove, so a later ReleaseHook does not reach into an axis
// that is gone; null drops it too.
void TGridBandTool::ForgetAxis(const TChartAxis* axis)
{
    // The axis is going: its hook goes with it.
    if (!axis || axis == hooked_) hooked_ = nullptr;
}

void TGridBandTool::SetParentChart(TCustomAxisPanel* value)
{
    // An axis of another chart must not go on calling this tool; one that already belongs to value
    // keeps its hook.
    if (hooked_ && hooked_->ParentChart() != value) ReleaseHook();
    TDuvCustomToolAxis::SetParentChart(value);
}

void TGridBandTool::DrawBands(TChartAxis* axis)
{
    if (!Active() || !axis || axis != Axis() || !ParentChart()) return;
    if (band1_->Style() == bsClear && band2_->Style() == bsClear) return;
    const std::vector<int>& ticks = axis->TickPositions;
    if (ticks.size() < 2) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.Pen().SetStyle(psClear);
    canvas.ApplyPen();
    const int s = std::min(axis->PixelStart, axis->PixelEnd);
    const int e = std::max(axis->PixelStart, axis->PixelEnd);
    for (const TGridBandSpan& span : GridBandSpans(ticks, s, e, axis->Horizontal(), axis->GridCentered()))
        DrawBand(*axis, span.Band == 1 ? *band1_ : *band2_, span.P1, span.P2);
}

void TGridBandTool::DrawBand(TChartAxis& axis, TGridBandBrush& brush, int p1, int p2)
{
    if (brush.Style() == bsClear) return;
    TCustomAxisPanel& chart = *ParentChart();
    TCanvas3D& canvas = chart.Canvas();
    const TRect& c = chart.ChartRect;
    const TRect r = axis.Horizontal() ? TRect{p1, c.Top + 1, p2, c.Bottom} : TRect{c.Left + 1, p1, c.Right, p2 + 1};
    const bool is3D = chart.View3D();
    const bool blending = brush.Transparency() != 0;
    TDuvBlend* blend = nullptr;
    if (blending) {
        // In 3D the band lies at DepthWidth, so blending covers the projected area instead of r.
        TRect area = r;
        if (is3D) canvas.ProjectRect(r, chart.DepthWidth, area);
        blend = canvas.BeginBlending(area, brush.Transparency());
    }
    const TScopeGuard endBlend([&canvas, blend, blending] {
        if (blending) canvas.EndBlending(blend);
    });
    TColor back = brush.BackColor();
    if (back == clNone)
        if (auto* full = dynamic_cast<TCustomChart*>(&chart)) back = full->BackWall()->Color();
    canvas.AssignBrushColor(brush, brush.Color(), back);
    if (is3D) canvas.RectangleAtZ(r, chart.DepthWidth);
    else canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

std::string TGridBandTool::GetDescription() const { return DuvMsgToolGridBand; }
std::string TGridBandTool::GetSummary() const { return DuvMsgToolGridBandSummary; }

void TGridBandTool::Assign(const TPersistent* source)
{
    TDuvCustomToolAxis::Assign(source);
    // The base copy may have changed the axis; a hook already in place is left alone.
    if (Axis() != hooked_) HookAxis();
}
