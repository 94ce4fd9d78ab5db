// Turning one bar into pixels: the per-point sequence (shadow, emboss, blending), the bar pen
// and brush, the flat rectangle with its pen rules and rounded ends, relative gradients,
// bevels, tick lines, the legend symbol, marks on bars and the shared hit tests.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/graphics/DuvCorners.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {

// In these kinds bars lie on top of one another, so a zero value adds no length. DrawPoint and the
// merging pass both ask this to leave such a bar out.
bool IsStackedKind(TMultiBar kind) { return kind == mbStacked || kind == mbStacked100 || kind == mbSelfStack; }

// DrawBarShadow uses this to pick the styles whose shadow can be drawn as one plain rectangle. The
// rounded rectangle is judged there separately, since it depends on which ends are round.
bool IsFlatStyle(TBarStyle style)
{
    return style == bsRectangle || style == bsRectGradient || style == bsBevel;
}

// No see-through byte; system colours carry their index there.
bool OpaqueColor(TColor color)
{
    const auto top = static_cast<std::uint32_t>(color) >> 24;
    return top == 0 || top == 0xFF;
}
}  // namespace

// Needs a parent chart, as the pointer is followed without a test. Entry points such as DrawPoint
// and PaintLegendSymbol return early when there is none.
TCanvas3D& TCustomBarSeries::ChartCanvas() const { return ParentChart()->Canvas(); }

// ---------------------------------------------------------------- one point

void TCustomBarSeries::DrawPoint(int index)
{
    if (!ParentChart()) return;
    BarColor = GetPointColor(index);
    // A point without colour leaves before BarBounds is touched, and before it can count as the
    // last bar for the repeat test.
    if (BarColor == clNone) return;
    BarBoundsOf(index, BarBounds);
    if (IsStackedKind(multiBar_) && GetMandatoryValue(index) == 0) return;
    // The cut changes BarBounds itself, so the shadows, the bar and the repeat test below all work
    // with the shortened bar. A bar wholly outside is dropped.
    if (!CutToPlotBox(BarBounds)) return;
    // Has to come after colour, bounds and cut are settled, because it compares those members with
    // the ones of the bar before.
    const TRepeat repeat = RepeatOfLastBar(index);
    if (repeat == TRepeat::LeftOut) return;
    // A watched repeat is still painted, while the pixels around it are compared. Of five equal
    // bars the first is drawn and the second watched; if the second changed nothing, the other
    // three are left out, otherwise the third is watched in turn. When Keep fails nothing is
    // learnt and the bar is simply drawn.
    const bool watched = repeat == TRepeat::Watched && underRepeat_.Keep(ChartCanvas(), BarReach());
    // Both shadows go first so that the bar itself is painted over them. Each call puts BarBounds
    // and BarColor back, which the bar below relies on.
    DrawBarShadow(index, *shadow_);
    DrawBarShadow(index, *emboss_);
    DrawBarBlended(index, Transparency());
    if (watched) repeatChangesNothing_ = underRepeat_.Unchanged();
}

// Gives the area in which a bar can change pixels, for comparing before and after a repeat. Too
// small an area would miss a change and let visible bars be skipped, so it is measured generously.
// In 3D it is the union of the projected front and back faces.
QRect TCustomBarSeries::BarReach() const
{
    TRect r = OrientRect(BarBounds);
    if (ParentChart()->View3D()) {
        TRect front, back;
        ChartCanvas().ProjectedBounds(r, StartZ, front);
        ChartCanvas().ProjectedBounds(r, EndZ, back);
        r = {std::min(front.Left, back.Left), std::min(front.Top, back.Top), std::max(front.Right, back.Right),
             std::max(front.Bottom, back.Bottom)};
    }
    // Half a wide pen outside the edges, a mitred corner as much again, a smoothed edge a pixel.
    const int margin = 2 * std::max(Pen().Width(), 1) + 2;
    // QRect built from two points includes both of them, so the far edges are covered too. With a
    // pen 3 wide the margin is 2 * 3 + 2 = 8 pixels on every side.
    return QRect(QPoint(r.Left - margin, r.Top - margin), QPoint(r.Right + margin, r.Bottom + margin));
}

// Cuts a 3D bar to the plot rectangle and returns false when nothing of it is left. Flat charts,
// and charts that do not clip, return true with the rectangle unchanged.
bool TCustomBarSeries::CutToPlotBox(TRect& r)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart->View3D() || !chart->ClipPoints() || !chart->ClippingAllowed()) return true;
    const TRect& plot = chart->ChartRect;
    // Clamps each edge by itself, so a reversed bar stays reversed. With limits 10 and 200, edges
    // 250 and 150 become 200 and 150, while 220 and 250 report a miss. Touching a limit still
    // counts as inside. std::clamp needs low to be no greater than high.
    auto cut = [](int& a, int& b, int low, int high) {
        if (std::max(a, b) < low || std::min(a, b) > high) return false;
        a = std::clamp(a, low, high);
        b = std::clamp(b, low, high);
        return true;
    };
    return cut(r.Left, r.Right, plot.Left, plot.Right) && cut(r.Top, r.Bottom, plot.Top, plot.Bottom);
}

// ---------------------------------------------------------------- many thin bars

bool TCustomBarSeries::CanMergeThinBars()
{
    // Merging is for flat, plain rectangles. A style handler could give a single bar another
    // shape, so its mere presence rules merging out, as does a descendant that draws more than
    // bars.
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || chart->View3D() || OnGetBarStyle || barStyle_ != bsRectangle || !DrawsOnlyBars()) return false;
    // A gradient or image is fitted to the figure it fills and would look different over a union,
    // and see-through bars add up where they overlap.
    if (Brush().Style() != bsSolid || Brush().HasGradient() || Brush().HasImage() || Transparency() > 0) return false;
    // The merged pass never calls DrawBarShadow, so an active shadow would be lost. Tick lines are
    // drawn strictly inside a bar: with pieces 10 to 20 and 20 to 30, a tick at 20 would cross the
    // union but neither piece.
    if (shadow_->IsActive() || emboss_->IsActive() || (tickLines_ && tickLines_->Visible())) return false;
    // Hovering can give one bar a pen of its own, which a group painted in one go could not show.
    if (Pen().Width() > 1 || HoverEnabled()) return false;
    // The union paints what its pieces do only where a piece sets its pixels alone: smoothed
    // ends, a see-through colour or an inverting pen mode add up where pieces overlap.
    if (Pen().Mode() != pmCopy || !ChartCanvas().PaintsWholePixels()) return false;
    TVisualsList* visuals = Visuals();
    return !visuals->Template() && visuals->Count() == 0;
}

// What BarRectangle paints in the brush colour alone: a line for a bar of no width, the outline
// of a bar no wider than its one-pixel pen when that outline leaves no inside (the rectangle is
// drawn to its right and bottom edges less one, so a reversed one covers a pixel more).
bool TCustomBarSeries::IsSolidThinBar(const TRect& r) const
{
    // Near and far are the edges across the bar, along is its signed length. Near 10 with far 10
    // or 11 passes if the length is not zero and the pen is visible and one pixel wide. Far 12
    // fails the first distance test and far 9 the second, where |9 - 1 - 10| is 2.
    const bool vertical = YMandatory();
    const int near = vertical ? r.Left : r.Top, far = vertical ? r.Right : r.Bottom;
    const int along = vertical ? r.Bottom - r.Top : r.Right - r.Left;
    // A bar of no length has no direction, and merging compares directions, so it goes the
    // ordinary way through DrawPoint.
    if (along == 0) return false;
    if (near == far) return true;
    return Pen().Visible() && Pen().Width() == 1 && std::abs(far - near) <= 1 && std::abs(far - 1 - near) <= 1;
}

// Decides whether a bar equals the one before it. A new bar is remembered and drawn, an equal one
// is watched until a repeat has proved to change nothing, and from then on equal bars are left
// out. Outside DrawAllPoints the skipping is off and every bar is drawn.
TCustomBarSeries::TRepeat TCustomBarSeries::RepeatOfLastBar(int valueIndex)
{
    if (!canSkipRepeats_) return TRepeat::Drawn;
    // The hovered bar may be drawn with another pen, so it is never skipped. Forgetting the last
    // bar makes the next one draw in full over it, even if the two have equal bounds.
    if (valueIndex == hoveredBar_) {
        lastBarKept_ = false;
        return TRepeat::Drawn;
    }
    const TBarStyle style = GetBarStyle(valueIndex);
    // With a relative gradient the colours depend on the value, so equal bounds and colour are not
    // enough. Otherwise a constant 0 keeps the value out of the comparison.
    const double value = gradientRelative_ ? GetMandatoryValue(valueIndex) : 0;
    const bool repeats = lastBarKept_ && BarBounds == lastBarBounds_ && BarColor == lastBarColor_ &&
                         style == lastBarStyle_ && value == lastBarValue_;
    if (repeats) {
        if (!repeatChangesNothing_) return TRepeat::Watched;
        TDrawingWatch::Tell(TDrawingStep::RepeatLeftOut);
        return TRepeat::LeftOut;
    }
    lastBarKept_ = true;
    // What was learnt holds for one run of equal bars; a different bar starts again without proof.
    repeatChangesNothing_ = false;
    lastBarBounds_ = BarBounds;
    lastBarColor_ = BarColor;
    lastBarStyle_ = style;
    lastBarValue_ = value;
    return TRepeat::Drawn;
}

// Takes one of two ways. Usually the base class visits the points and calls back to DrawPoint,
// with repeats skipped where that is allowed. When the bars are plain and thin enough to merge,
// neighbours in draw order are gathered into a group and painted as one bar.
void TCustomBarSeries::DrawAllPoints()
{
    if (!CanMergeThinBars() || !THookedPoints(this).Empty()) {
        // A repeat is the same change of the pixels as the bar before it only when nothing else
        // draws between bars (hooks, visuals, a descendant's own figures) or beside them
        // (shadows), and a bar paints no picture made for it (gradients, blends).
        TVisualsList* visuals = Visuals();
        const TDuvGradient* gradient = Brush().PeekGradient();
        canSkipRepeats_ = DrawsOnlyBars() && THookedPoints(this).Empty() && !visuals->Template() && visuals->Count() == 0 &&
                          !OnGetBarStyle && Transparency() == 0 && !shadow_->IsActive() && !emboss_->IsActive() &&
                          barStyle_ != bsRectGradient && (!gradient || !gradient->Visible());
        // An index of -1 matches no bar, so without hovering the test in RepeatOfLastBar never
        // succeeds.
        hoveredBar_ = HoverEnabled() ? PeekSelected()->HoverIndex() : -1;
        lastBarKept_ = false;
        repeatChangesNothing_ = false;
        // Skipping is armed only while the base class draws, and the guard disarms it even when
        // that throws. A DrawPoint call from elsewhere, such as the merging pass below, then
        // paints in full.
        const TScopeGuard disarm([this] { canSkipRepeats_ = false; });
        TChartSeries::DrawAllPoints();
        return;
    }
    // Bars of one colour in one pixel column whose pieces overlap paint the same pixels as one
    // bar over their union: with hundreds of bars to a column that saves nearly all the work.
    const bool vertical = YMandatory();
    TRect group;
    TColor groupColor = clNone;
    int groupIndex = -1;
    // Paints the waiting group, if there is one, and marks it as gone with index -1. PaintBar
    // reads BarColor and BarBounds, so both are set first. The index of the first bar stands for
    // the whole group, which works because the bars share colour, pen and style.
    auto flush = [&] {
        if (groupIndex < 0) return;
        BarColor = groupColor;
        BarBounds = group;
        DrawBarBlended(groupIndex, 0);
        groupIndex = -1;
    };
    // A bar joins when it has the same edges across, runs the same way and overlaps or touches the
    // group. With a group from 80 to 100, a bar from 60 to 80 joins, and one from 60 to 78 does
    // not, as the gap would be filled in.
    auto joins = [&](const TRect& r) {
        if (vertical) {
            if (r.Left != group.Left || r.Right != group.Right) return false;
            if ((r.Bottom > r.Top) != (group.Bottom > group.Top)) return false;
            return std::max(r.Top, r.Bottom) >= std::min(group.Top, group.Bottom) &&
                   std::min(r.Top, r.Bottom) <= std::max(group.Top, group.Bottom);
        }
        if (r.Top != group.Top || r.Bottom != group.Bottom) return false;
        if ((r.Right > r.Left) != (group.Right > group.Left)) return false;
        return std::max(r.Left, r.Right) >= std::min(group.Left, group.Right) &&
               std::min(r.Left, r.Right) <= std::max(group.Left, group.Right);
    };
    // Widens the group without turning it round. A group running from 50 down to 20 that takes in
    // 40 to 10 becomes 50 to 10. The direction matters later, when joins compares it with the next
    // bar.
    auto extend = [&](int& from, int& to, int otherFrom, int otherTo) {
        if (to >= from) {
            from = std::min(from, otherFrom);
            to = std::max(to, otherTo);
        } else {
            from = std::max(from, otherFrom);
            to = std::min(to, otherTo);
        }
    };
    TRect r;
    bool merged = false;
    VisitPointsInDrawOrder(true, [&](int index) {
        const TColor color = GetPointColor(index);
        if (color == clNone) return;
        BarBoundsOf(index, r);
        if (IsStackedKind(multiBar_) && GetMandatoryValue(index) == 0) return;
        // A bar that cannot be merged is drawn alone. The group is painted first so that bars
        // still cover each other in draw order.
        if (!IsSolidThinBar(r) || !OpaqueColor(color)) {
            flush();
            DrawPoint(index);
            return;
        }
        // Only the current group is considered. Bars that alternate between two colours therefore
        // do not merge, since gathering them by colour would change which one ends on top.
        if (groupIndex >= 0 && color == groupColor && joins(r)) {
            merged = true;
            if (vertical)
                extend(group.Top, group.Bottom, r.Top, r.Bottom);
            else
                extend(group.Left, group.Right, r.Left, r.Right);
            return;
        }
        flush();
        group = r;
        groupColor = color;
        groupIndex = index;
    });
    // The last group is still waiting when the visit ends; without this call it would never
    // appear.
    flush();
    if (merged) TDrawingWatch::Tell(TDrawingStep::ThinBarsMerged);
}

// Gives the two ends along the value axis in screen order, whichever way the bar runs. A vertical
// bar with Top 90 and Bottom 40 yields 40 and 90, so the direction must be read from BarBounds.
void TCustomBarSeries::BarValueSpan(int& startPos, int& endPos) const
{
    if (YMandatory()) {
        startPos = BarBounds.Top;
        endPos = BarBounds.Bottom;
    } else {
        startPos = BarBounds.Left;
        endPos = BarBounds.Right;
    }
    if (startPos > endPos) std::swap(startPos, endPos);
}

// Paints the bar that BarBounds and BarColor describe, so callers set both first. With
// transparency 0 it paints directly, otherwise the painting is enclosed in one blend and pen, fill
// and tick lines fade together.
void TCustomBarSeries::DrawBarBlended(int valueIndex, int transparency)
{
    int startPos = 0, endPos = 0;
    BarValueSpan(startPos, endPos);
    TCanvas3D& canvas = ChartCanvas();
    TDuvBlend* blend = nullptr;
    if (transparency > 0) {
        TRect r;
        // Without native blending the area to blend has to be known beforehand. It includes the
        // pen on the right and bottom, so an edge at 30 with a pen 2 wide goes to 32, and in 3D
        // both projected faces.
        if (!canvas.NativeBlending) {
            r = OrientRect(BarBounds);
            if (Pen().Visible()) {
                r.Right += Pen().Width();
                r.Bottom += Pen().Width();
            }
            if (ParentChart()->View3D()) {
                TRect front, back;
                canvas.ProjectedBounds(r, StartZ, front);
                canvas.ProjectedBounds(r, EndZ, back);
                r = {std::min(front.Left, back.Left), std::min(front.Top, back.Top), std::max(front.Right, back.Right),
                     std::max(front.Bottom, back.Bottom)};
            }
        }
        blend = canvas.BeginBlending(r, transparency);
    }
    PaintBar(valueIndex, startPos, endPos);
    if (blend) canvas.EndBlending(blend);
}

// Paints the shadow either as a single soft figure or by painting the whole bar again, moved and
// in the shadow colour. It borrows BarBounds, BarColor and the pen colour for this and returns
// them through the guard on each way out.
void TCustomBarSeries::DrawBarShadow(int valueIndex, TDuvShadow& shadow)
{
    if (!shadow.IsActive()) return;
    const TRect saved = BarBounds;
    barStateApplied_ = false;
    const TScopeGuard restore([&] {
        // The canvas was last set up for the shadow, so the next bar must set its pen and brush
        // again rather than reuse them.
        barStateApplied_ = false;
        BarBounds = saved;
        BarColor = GetPointColor(valueIndex);
        penColorOverride_ = clNone;
    });
    BarColor = shadow.Color();
    penColorOverride_ = shadow.Color();
    const int d = shadow.OffsetSign();
    if (YMandatory()) {
        // Across the bar both edges move by the same amount, which keeps the shadow as wide as the
        // bar.
        BarBounds.Left += d * shadow.HorizSize();
        BarBounds.Right += d * shadow.HorizSize();
        if (BarBounds.Top < BarBounds.Bottom)
            BarBounds.Top += d * shadow.VertSize();
        else
            BarBounds.Bottom -= d * shadow.VertSize();
    } else {
        BarBounds.Top += d * shadow.VertSize();
        BarBounds.Bottom += d * shadow.VertSize();
        if (BarBounds.Left < BarBounds.Right)
            BarBounds.Right += d * shadow.HorizSize();
        else
            BarBounds.Left -= d * shadow.HorizSize();
    }
    const TBarStyle style = GetBarStyle(valueIndex);
    // The soft shadow takes one corner size for the whole rectangle. A bar rounded at just one end
    // cannot be described that way and is painted as a moved bar instead.
    const bool flatShadow =
        shadow.Smooth() && (IsFlatStyle(style) || (style == bsRoundRectangle && barRound_ == brBothEnds));
    if (!flatShadow) {
        DrawBarBlended(valueIndex, shadow.Transparency());
        return;
    }
    TCanvas3D& canvas = ChartCanvas();
    // The soft shadow is given the bounds from before the move. In a rotated view they are first
    // projected at the back of the bar.
    const TRect r = OrientRect(saved);
    if (Rotated3D()) {
        TPoint corners[4];
        canvas.ProjectRectCorners(r, EndZ, corners);
        shadow.DrawPolygon(canvas, TPointArray(corners, corners + 4), 3);
    } else {
        shadow.DrawRect(canvas, r, 0, style == bsRoundRectangle ? roundSize_ : 0);
    }
}

// ---------------------------------------------------------------- pen, brush and legend

void TCustomBarSeries::SetBarPen(int valueIndex)
{
    TCanvas3D& canvas = ChartCanvas();
    // The hover pen wins over everything else. After it comes the shadow colour, then the darkened
    // point colour, then the plain pen colour. Index -1 stands for no particular bar and is never
    // darkened.
    if (ApplyHoverPen(valueIndex)) return;
    TColor color = Pen().Color();
    if (penColorOverride_ != clNone)
        color = penColorOverride_;
    else if (darkPen_ > 0 && valueIndex != -1)
        color = DarkenColor(GetPointColor(valueIndex), static_cast<std::uint8_t>(std::clamp(255 - darkPen_, 0, 255)));
    canvas.AssignPenColor(Pen(), color);
}

// Only flat charts: in 3D the points of series sharing a depth are drawn in turns.
bool TCustomBarSeries::CanvasHoldsBarState(TColor color, int valueIndex)
{
    // Each of these can make pen or brush differ from one bar to the next, so the canvas is not
    // trusted to match and is set again.
    if (!barStateApplied_ || penColorOverride_ != clNone || darkPen_ > 0 || Brush().HasGradient() ||
        Brush().HasImage() || HoverEnabled() || ParentChart()->View3D())
        return false;
    TCanvas3D& canvas = ChartCanvas();
    if (canvas.UsesGradient()) return false;
    (void)valueIndex;
    if (appliedBarColor_ != color) return false;
    // Everything a bar draws with, not only its colours: an earlier figure may have left a pen or
    // brush that matches in some parts.
    const TDuvPen& pen = canvas.Pen();
    const TDuvPen& own = Pen();
    // Two invisible pens count as equal whatever their other settings, since neither draws.
    // Visible ones must agree in each property compared here.
    const bool penHeld = pen.Visible() == own.Visible() &&
                         (!own.Visible() || (pen.Color() == own.Color() && pen.Width() == own.Width() &&
                                             pen.Style() == own.Style() && pen.EndStyle() == own.EndStyle() &&
                                             pen.JoinStyle() == own.JoinStyle() && pen.SmallDots() == own.SmallDots() &&
                                             pen.SmallSpace() == own.SmallSpace() && !pen.HasGradientFill() &&
                                             !own.HasGradientFill()));
    if (!penHeld) return false;
    const TDuvBrush& brush = canvas.Brush();
    // Falls back to the chart colour exactly as SetBarBrush does. If the two rules drifted apart,
    // the comparison would fail or match wrongly.
    const TColor back = Brush().Color() == clDefault ? ParentChart()->Color() : Brush().Color();
    return brush.Color() == color && brush.Style() == Brush().Style() && brush.BackColor() == back &&
           !brush.HasImageObject() && !brush.HasGradient();
}

void TCustomBarSeries::SetBarBrush(TColor color, int valueIndex)
{
    // Bars of one colour in a row keep the pen and brush already on the canvas: setting them
    // is most of the cost of a thin bar.
    if (CanvasHoldsBarState(color, valueIndex)) return;
    SetBarPen(valueIndex);
    TCustomAxisPanel* chart = ParentChart();
    const TColor back = Brush().Color() == clDefault ? chart->Color() : Brush().Color();
    chart->ApplyBrush(color, Brush(), back);
    // From here the canvas is known to hold this bar's state. Code that then changes the canvas
    // pen or brush while painting must clear the flag, as BarRectangle, DrawBevel and
    // DrawTickLines do.
    barStateApplied_ = true;
    appliedBarColor_ = color;
}

void TCustomBarSeries::PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle)
{
    SetBarPen(index);
    brushStyle = Brush().Style();
    backColor = Brush().Color() == clDefault ? ParentChart()->Color() : Brush().Color();
}

void TCustomBarSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    if (!ParentChart()) return;
    if (Brush().HasImage()) ChartCanvas().Brush().SetImage(Brush().PeekImage());
    TChartSeries::PaintLegendSymbol(index, rect);
}

// ---------------------------------------------------------------- the flat rectangle

void TCustomBarSeries::BarRectangle(const TRect& r, bool allowRound)
{
    TCanvas3D& canvas = ChartCanvas();
    // Makes the outline stand in for the fill. A clear pen is made solid and an invisible one
    // visible, because otherwise a bar this thin would leave no mark at all.
    auto outlineInBrushColour = [&] {
        barStateApplied_ = false;
        canvas.Pen().SetColor(canvas.Brush().Color());
        if (canvas.Pen().Style() == psClear) canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetVisible(true);
    };
    if (canvas.Brush().Style() == bsSolid) {
        canvas.Pen().SetWidth(Pen().Width());
        // A rectangle with no width or no height has no inside, so it is drawn as a line in the
        // bar colour.
        if (r.Left == r.Right || r.Top == r.Bottom) {
            outlineInBrushColour();
            canvas.Line(r.Left, r.Top, r.Right, r.Bottom);
            return;
        }
        const int width = Pen().Width();
        // A pen as wide as the bar would hide the fill and show just the pen colour. A bar 2
        // pixels wide with a pen of 3 is therefore outlined in its own colour and left unfilled.
        if (Pen().Visible() && (width >= std::abs(r.Right - r.Left) || width >= std::abs(r.Bottom - r.Top))) {
            outlineInBrushColour();
            canvas.Brush().SetStyle(bsClear);
        }
    }
    if (!allowRound || barRound_ == brNone) {
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        return;
    }
    const TRect n = OrientRect(r);
    if (barRound_ == brBothEnds) {
        canvas.RoundRect(n.Left, n.Top, n.Right, n.Bottom, roundSize_, roundSize_);
        return;
    }
    // Only the value end is rounded: the base stays square on its axis.
    TDuvCorners corners;
    // Top holds the value end and Bottom the base. Top 40 and Bottom 90 is a bar pointing up,
    // whose lower corners stay square; with Top 90 and Bottom 40 it hangs down and the upper ones
    // do. Horizontal bars have the base in Left.
    if (YMandatory()) {
        const bool up = r.Bottom >= r.Top;
        (up ? corners.LeftBottom() : corners.LeftTop())->SetStyle(cosNone);
        (up ? corners.RightBottom() : corners.RightTop())->SetStyle(cosNone);
    } else {
        const bool right = r.Right >= r.Left;
        (right ? corners.LeftTop() : corners.RightTop())->SetStyle(cosNone);
        (right ? corners.LeftBottom() : corners.RightBottom())->SetStyle(cosNone);
    }
    canvas.RoundRectCorners(n, roundSize_, roundSize_, &corners);
}

// ---------------------------------------------------------------- gradient and bevel

bool TCustomBarSeries::ApplyGradientRelative(TDuvGradient& drawn, int valueIndex)
{
    TDuvGradient* gradient = &drawn;
    // Without relative colours each gradient simply ends in the colour of its bar.
    if (!gradientRelative_) {
        gradient->SetEndColor(BarColor);
        return false;
    }
    const double v = GetMandatoryValue(valueIndex);
    const double maximum = MandatoryList()->GetMaximum(), minimum = MandatoryList()->GetMinimum();
    // A span of zero yields 1 instead of a division by zero, as when the largest value equals the
    // origin.
    auto fraction = [](double part, double whole) { return whole != 0 ? part / whole : 1.0; };
    double f;
    // The fraction tells how far the end colour moves from the start colour to BarColor. With
    // values from -50 to 200 and origin 0, a value of 50 gives 0.25 and -25 gives 0.5. A channel
    // starting at 100 with 200 in BarColor becomes 125 at 0.25.
    if (!useYOrigin_)
        f = 1 - fraction(maximum - v, maximum - minimum);
    else if (v >= yOrigin_)
        f = fraction(v - yOrigin_, maximum - yOrigin_);
    else
        f = fraction(yOrigin_ - v, yOrigin_ - minimum);
    const TColor start = gradient->StartColor();
    auto channel = [&](int shift) {
        const int a = static_cast<int>((start >> shift) & 0xFF), b = static_cast<int>((BarColor >> shift) & 0xFF);
        return static_cast<TColor>(std::clamp(a + RoundPixel((b - a) * f), 0, 255)) << shift;
    };
    gradient->SetEndColor(channel(0) | channel(8) | channel(16));
    // A bar below the origin runs the other way, so its colours are exchanged, and an inverted
    // axis exchanges them once more. The result tells PaintBarStyle to undo the exchange after
    // painting.
    bool swap = useYOrigin_ && v < yOrigin_;
    if (ValueAxisInverted()) swap = !swap;
    if (swap) {
        const TColor end = gradient->EndColor();
        gradient->SetEndColor(gradient->StartColor());
        gradient->SetStartColor(end);
    }
    return swap;
}

void TCustomBarSeries::DrawBevel()
{
    // The frame is an upright rectangle and would not fit the slanted face of a rotated bar.
    if (Rotated3D()) return;
    TCanvas3D& canvas = ChartCanvas();
    TRect r = OrientRect(BarBounds);
    if (Pen().Visible()) {
        // Moves the bevel inside the outline, which would otherwise be painted over.
        InflateRectBy(r, -Pen().Width(), -Pen().Width());
        if (ParentChart()->View3D()) {
            ++r.Right;
            ++r.Bottom;
        }
    }
    if (ParentChart()->View3D()) canvas.ProjectRect(r, StartZ, r);
    canvas.Frame3D(r, LightenColor(BarColor, 128), DarkenColor(BarColor, 64), bevelSize_);
    barStateApplied_ = false;
}

// ---------------------------------------------------------------- tick lines

void TCustomBarSeries::DrawTickLines(int startPos, int endPos, TBarStyle style)
{
    if (!tickLines_ || !tickLines_->Visible()) return;
    TChartAxis* axis = ValueAxis();
    if (!axis) return;
    ChartCanvas().AssignPen(*tickLines_);
    barStateApplied_ = false;
    // The bounds are exclusive: for a bar from 40 to 90, ticks at 40 and 90 would fall on its
    // edges and are not drawn. The test needs startPos to be the smaller one, which BarValueSpan
    // ensures.
    for (const int tick : axis->TickPositions)
        if (tick > startPos && tick < endPos) DrawTickLine(tick, style);
}

// Draws the line as a chain of points around the front half of the cylinder, starting at the far
// edge across the bar at middle depth. With edges 10 and 30 and four sides the points lie at 30,
// 27, 20 and 13, and the third, at 270 degrees, reaches StartZ.
void TCustomBarSeries::DrawCylinderTickLine(int position)
{
    TCanvas3D& canvas = ChartCanvas();
    const int sides = std::max(canvas.CylinderSides, 2);
    const TRect r = OrientRect(BarBounds);
    const bool vertical = YMandatory();
    const double centre = vertical ? (r.Left + r.Right) * 0.5 : (r.Top + r.Bottom) * 0.5;
    const double half = (vertical ? r.Right - r.Left : r.Bottom - r.Top) * 0.5;
    const double halfDepth = (EndZ - StartZ) * 0.5;
    for (int k = 0; k < sides; ++k) {
        const double angle = (k * 180.0 / sides + 180.0) * std::numbers::pi / 180.0;
        const int across = RoundPixel(centre - std::cos(angle) * half);
        const int z = RoundPixel(MiddleZ + std::sin(angle) * halfDepth);
        const int x = vertical ? across : position, y = vertical ? position : across;
        if (k == 0)
            canvas.MoveTo3D(x, y, z);
        else
            canvas.LineTo3D(x, y, z);
    }
}

// ---------------------------------------------------------------- shared hit tests

bool TCustomBarSeries::InRhombus(const TRect& r, const TPoint& p)
{
    // The corners are the middles of the four edges, so a reversed rectangle gives the same shape.
    // In 3D they are projected at the front depth before the test.
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    TPointArray points{{cx, r.Top}, {r.Right, cy}, {cx, r.Bottom}, {r.Left, cy}};
    if (ParentChart()->View3D())
        for (TPoint& point : points) ChartCanvas().ProjectPointAt(TPoint(point), StartZ, point);
    return PointInPolygon(p, points);
}

bool TCustomBarSeries::InBox(const TRect& r, const TPoint& p)
{
    // In 3D the point is tested against the projected outline of the whole cube, so the side and
    // top faces count as part of the bar.
    if (ParentChart()->View3D()) {
        TPointArray outline;
        ChartCanvas().CubeOutline(OrientRect(r), StartZ, EndZ, outline);
        return PointInPolygon(p, outline);
    }
    return PointInRect(OrientRect(r), p.X, p.Y);
}

// ---------------------------------------------------------------- marks

int TCustomBarSeries::MarkTextExtent(const std::string& text, bool across)
{
    TCanvas3D& canvas = ChartCanvas();
    // The font goes to the canvas first, because the size would otherwise be measured in whatever
    // font was used last.
    canvas.AssignFont(*Marks().Font());
    return across ? canvas.TextWidth(text) : canvas.TextHeight(text);
}

void TCustomBarSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    // The series class shifts the position for its own orientation before the base class draws the
    // mark there.
    if (ParentChart()) PlaceBarMark(index, text, position);
    if (!marksOnBar_) {
        TChartSeries::DrawPointMark(index, text, position);
        return;
    }
    // On a bar the mark stays where it was put and needs no arrow to its point.
    const bool move = Marks().AutoPosition();
    TWhitePen& arrow = Marks().Callout().Arrow();
    const bool arrowVisible = arrow.Visible();
    // These settings are shared by all marks of the series, so they are changed for this one call
    // and restored even if drawing throws.
    const TScopeGuard restore([&] {
        Marks().SetAutoPosition(move);
        arrow.SetVisible(arrowVisible);
    });
    Marks().SetAutoPosition(false);
    arrow.SetVisible(false);
    TChartSeries::DrawPointMark(index, text, position);
}
