/*
 * Turns mouse moves over the chart into a remembered pie and slice, and either outlines that slice
 * on the overlay or pushes it out with an animation. A move looks the slice up, gives the old one
 * back when the mouse has left it, then remembers and highlights the new one. The mouse code draws
 * no outline itself: it asks for a repaint, and the overlay painter works from the remembered
 * pair. The animation keeps a pie and slice of its own, because pulling a slice back goes on after
 * the mouse has left it.
 */
#include "chart/tools/DuvPieTool.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvToolUnitStart.h"

namespace {

constexpr int ExplodeDuration = 300;
constexpr int ExplodedDistance = 50;

int PieToolStarts = 0;

TPieSeries* HitPie(TCustomChartSeries* series, int x, int y, int& slice)
{
    auto* pie = dynamic_cast<TPieSeries*>(series);
    if (!pie || !pie->Active()) return nullptr;
    slice = pie->SliceAtPixel(x, y, true);
    // A point in the gap that a pushed-out slice leaves behind still finds that slice, so it does
    // not fall back just because it moved from under the mouse.
    if (slice == -1) slice = pie->SliceAtPixel(x, y, false);
    return slice == -1 ? nullptr : pie;
}

}  // namespace

TPieTool::TPieTool(TComponent* owner) : TDuvCustomToolSeries(owner)
{
    Pen().InitWidth(4);
    Pen().SetStyle(psSolid);
    // A pie being freed first ends its animation, which then writes nowhere.
    target_.OnGone = [this](TComponent*) {
        // Cleared before Stop, because stopping still delivers the end value and SetExplodeValue
        // drops it on a negative slice.
        targetSlice_ = -1;
        if (player_ && player_->IsPlaying()) player_->Stop();
    };
}

TPieTool::~TPieTool()
{
    // The player goes with the tool; its last frames must not reach the tool's handler.
    if (animation_) animation_->OnSetValue = {};
    SetParentChart(nullptr);
}

void TPieTool::DeclareProperties(TPropertyDeclarer<TPieTool>& p)
{
    using T = TPieTool;
    using E = TCustomChartElement;
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Enum("Style", &T::Style, &T::SetStyle).Default(ptFocus);
}

TPieSeries* TPieTool::SliceAt(int x, int y, int& slice) const
{
    slice = -1;
    // With a pie of its own the tool looks at no other: a miss there is a miss, even over another
    // pie.
    if (auto* own = dynamic_cast<TPieSeries*>(Series())) return HitPie(own, x, y, slice);
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return nullptr;
    for (TCustomChartSeries* series : chart->SeriesList())
        if (TPieSeries* pie = HitPie(series, x, y, slice)) return pie;
    slice = -1;
    return nullptr;
}

TEventReply TPieTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    if (kind != TMouseEventKind::Move) return TEventReply::PassOn;
    int slice = -1;
    TPieSeries* pie = SliceAt(x, y, slice);
    if (pie_ && (pie != pie_.Get() || slice != slice_)) {
        Release();
        // Pulling a slice back can move the slices.
        pie = SliceAt(x, y, slice);
    }
    if (pie == pie_.Get() && slice == slice_) return TEventReply::PassOn;
    pie_ = pie;
    slice_ = slice;
    if (pie && slice != -1) Highlight();
    return TEventReply::PassOn;
}

void TPieTool::Highlight()
{
    if (style_ == ptExplode) {
        Explode(pie_, slice_, ExplodedDistance);
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // The outline is on the overlay: only that is drawn again.
    chart->RepaintLayer(TPanelLayer::Overlay);
}

void TPieTool::Release()
{
    const bool outlined = style_ == ptFocus;
    if (!outlined) Explode(pie_, slice_, 0);
    // Explode has copied the pair into its own target by now, and the painter must find no slice
    // at the next drawing.
    pie_ = nullptr;
    slice_ = -1;
    if (TCustomAxisPanel* chart = ParentChart(); chart && outlined) chart->Invalidate();
}

void TPieTool::DrawOutline()
{
    TPieSeries* pie = pie_;
    TCustomAxisPanel* chart = ParentChart();
    // The remembered index can outlive points removed from the series, so it is checked against
    // the present count.
    if (!pie || slice_ < 0 || slice_ >= pie->GetPointCount() || !chart) return;
    TCanvas3D& canvas = chart->Canvas();
    TColor color = Pen().Color();
    // An outline in the slice's own colour would not show: it turns black, or white when that
    // colour is black.
    if (pie->GetPointColor(slice_) == color) color = color == clBlack ? clWhite : clBlack;
    canvas.AssignPenColor(Pen(), color);
    canvas.Brush().SetStyle(bsClear);
    if (TDuvGradient* gradient = canvas.Brush().PeekGradient()) gradient->SetVisible(false);
    pie->DrawSlice(slice_);
}

void TPieTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomToolSeries::SetParentChart(value);
    outline_.Join(HasState(csDestroying) ? nullptr : value, TPanelLayer::Overlay);
}

void TPieTool::PaintOutline()
{
    // Any repaint while the slice is under the mouse (the chart's own hover repaints too)
    // keeps its outline.
    if (Active() && style_ == ptFocus) DrawOutline();
}

void TPieTool::Explode(TPieSeries* pie, int slice, int distance)
{
    if (!pie || slice < 0) return;
    if (!animation_) {
        player_ = new TDuvAnimate(this);
        animation_ = new TNumberAnimation(player_);
        animation_->SetDuration(ExplodeDuration);
        animation_->SetKeepEndValue(true);
        animation_->OnSetValue = TAnimationSetValue(this, &TPieTool::SetExplodeValue);
        player_->Animations().Add(animation_);
    }
    // The running animation ends at its end value, in the pie it was started for.
    if (player_->IsPlaying()) player_->Stop();
    // Set only after Stop, whose last write belongs to the previous slice. Moving from slice 2 to
    // slice 5 starts pulling 2 back, then stops that at once with 2 at 0, and only then aims at 5.
    target_ = pie;
    targetSlice_ = slice;
    // Read after Stop too: a slice left half way out has jumped to 50 and starts back from there.
    animation_->SetStartValue(pie->ExplodedSlice.Get(slice));
    animation_->SetEndValue(distance);
    animation_->SetTag(slice);
    player_->Play();
}

void TPieTool::SetExplodeValue(TDuvAnimation*, double value)
{
    TPieSeries* pie = target_;
    if (!pie || targetSlice_ < 0) return;
    pie->ExplodedSlice.Set(targetSlice_, static_cast<int>(std::nearbyint(value)));
}

std::string TPieTool::GetDescription() const { return DuvMsgToolPieSlices; }
std::string TPieTool::GetSummary() const { return DuvMsgToolPieSlicesSummary; }

void DuvPieToolInitialization() { StartToolUnit(PieToolStarts, {&TPieTool::StaticClass()}); }

void DuvPieToolFinalization() { StopToolUnit(PieToolStarts, {&TPieTool::StaticClass()}); }
