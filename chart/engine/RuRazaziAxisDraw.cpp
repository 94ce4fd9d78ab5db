// Axis placement and painting: the bands an axis takes out of the chart rectangle, where its
// line, labels and title sit, and the painting of line, ticks, grid, back shape, title and labels.
// Placement only computes positions; painting reads them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <unordered_set>
#include <utility>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {

// The grid's colour when its pen asks for the default one.
constexpr TColor GridDefaultGrey = 0x808080;

// Both ends are excluded and a and b may come in either order: 10 is not between 10 and 50, while
// 11 is. Grid lines and minor marks that fall exactly on an end of the axis are left out by this.
bool Between(int p, int a, int b) { return std::min(a, b) < p && p < std::max(a, b); }

TRect Normalized(const TRect& r)
{
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

bool RectInside(const TRect& inner, const TRect& outer)
{
    return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
           inner.Bottom <= outer.Bottom;
}

// The comparisons are strict, so rectangles that merely touch do not overlap: one ending at x = 10
// and one starting at x = 10 may stand side by side.
bool Overlaps(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// An empty a counts as nothing, so a loop can collect boxes starting from {}. Without that test
// the point 0,0 would be drawn into every sum. b is not tested and is merged as it stands.
TRect Union(const TRect& a, const TRect& b)
{
    if (a.IsEmpty()) return b;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// A projected label keeps its flat size: its text stands at the projected place, turned about
// its middle, however the projection squeezed or stretched the rectangle. The box covers the
// ways the text may be aligned in it; a projection that turns the rectangle over (seen from
// high above) leaves the text's top-left corner where the flat one went, below or right of the rest.
TRect ShownLabelBox(const TRect& flat, const TRect& projected, int angle)
{
    const TRect n = Normalized(projected);
    const int fw = std::abs(flat.Right - flat.Left), fh = std::abs(flat.Bottom - flat.Top);
    const double theta = angle * std::numbers::pi / 180;
    // The bounding size of the turned text: a flat 40 by 10 label at 90 degrees becomes 10 wide
    // and 40 high, at 0 degrees it stays 40 by 10.
    const int w = RndToInt(std::abs(fw * std::cos(theta)) + std::abs(fh * std::sin(theta)));
    const int h = RndToInt(std::abs(fw * std::sin(theta)) + std::abs(fh * std::cos(theta)));
    const int cx = (n.Left + n.Right) / 2, cy = (n.Top + n.Bottom) / 2;
    TRect box = Union(n, {cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h});
    // Two tops and five lefts are tried. Where the projection did not turn the rectangle over,
    // projected equals n and several of them coincide, which does no harm in a union.
    for (const int top : {n.Top, projected.Top})
        for (const int left : {n.Left, projected.Left, cx - w / 2, n.Right - w, projected.Right - w})
            box = Union(box, {left, top, left + w, top + h});
    return box;
}

// Where a projected label's text most likely stands: its flat size turned about the middle of
// the projected rectangle.
TRect TextAtMiddle(const TRect& flat, const TRect& projected, int angle)
{
    const TRect n = Normalized(projected);
    const int fw = std::abs(flat.Right - flat.Left), fh = std::abs(flat.Bottom - flat.Top);
    const double theta = angle * std::numbers::pi / 180;
    const int w = RndToInt(std::abs(fw * std::cos(theta)) + std::abs(fh * std::sin(theta)));
    const int h = RndToInt(std::abs(fw * std::sin(theta)) + std::abs(fh * std::cos(theta)));
    const int cx = (n.Left + n.Right) / 2, cy = (n.Top + n.Bottom) / 2;
    return {cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
}

// Counts line feeds plus one, so an empty text still counts as one line and "a\nb" as two.
int LineCountOf(const std::string& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A pass over an axis's labels paints them with one detached copy of the axis's format: copying
// the format for each label cost more than painting the label. Formats of single labels and a
// hovered one are copied for their label as before; so is every label while a hook sees each
// label (it may change the format between labels).
struct TLabelCopyPass {
    const TChartAxis* Axis;
    // Empty until the first label of the pass needs it, so a pass in which no label gets as far as
    // being painted makes no copy.
    std::unique_ptr<TAxisLabelsFormat> Copy;
    TRect CopiedBounds;  // the place a new copy has
    // The pass that was running when this one began. PaintLabels puts it back at the end, so
    // passes can nest, and the pointer never outlives the local it points to.
    TLabelCopyPass* Outer;
};
thread_local TLabelCopyPass* labelCopyPass = nullptr;

}  // namespace

// The box that TextOut would fill for text at x, y under the canvas's current alignment and font,
// so both must be set before the call.
TRect TLabelPlaces::TextBox(TCanvas3D& canvas, int x, int y, const std::string& text)
{
    const int w = canvas.TextWidth(text), h = canvas.TextHeight(text);
    const int align = canvas.GetTextAlign();
    // The alignment values share bits, so the masked value is compared as a whole; testing a
    // single bit would take centred text for right-aligned text.
    const int across = align & TA_CENTER;
    const int left = across == TA_CENTER ? x - w / 2 : across == TA_RIGHT ? x - w : x;
    const int down = align & TA_BASELINE;
    // The baseline is estimated at three quarters of the text height: with h = 16 and y = 100 the
    // top is 88.
    const int top = down == TA_BASELINE ? y - h * 3 / 4 : down == TA_BOTTOM ? y - h : y;
    return {left, top, left + w, top + h};
}

// First come, first served. A refused box is not recorded, so a label that was left out cannot
// keep a later one from its place.
bool TLabelPlaces::Take(const TRect& box)
{
    for (const TRect& kept : boxes_)
        if (Overlaps(box, kept)) return false;
    boxes_.push_back(box);
    return true;
}

// ---------------------------------------------------------------- placement

std::string TChartAxis::AxisGroupName() const
{
    // Compared by identity with the chart's own axes; any other axis, and one without a chart,
    // gets an empty name. Draw uses the result as the name of its transform group.
    if (!chart_) return {};
    if (this == chart_->BottomAxis()) return "Bottom";
    if (this == chart_->TopAxis()) return "Top";
    if (this == chart_->LeftAxis()) return "Left";
    if (this == chart_->RightAxis()) return "Right";
    if (this == chart_->DepthAxis()) return "Depth";
    if (this == chart_->DepthTopAxis()) return "DepthTop";
    return {};
}

int TChartAxis::MoveOutward(int pos, int n) const
{
    // Bottom and right grow outward; top and left shrink.
    return horizontal_ != otherSide_ ? pos + n : pos - n;
}

// Moves just the edge on the axis's own side and leaves at least one pixel: for a left axis with
// Left 0 and Right 50, taking 80 gives Left 49 and not a rectangle turned inside out.
void TChartAxis::ShrinkRectOnSide(TRect& rect, int n) const
{
    if (horizontal_) {
        if (otherSide_)
            rect.Top = std::min(rect.Bottom - 1, rect.Top + n);
        else
            rect.Bottom = std::max(rect.Top + 1, rect.Bottom - n);
    } else if (otherSide_) {
        rect.Right = std::max(rect.Left + 1, rect.Right - n);
    } else {
        rect.Left = std::min(rect.Right - 1, rect.Left + n);
    }
}

int TChartAxis::AxisBasePos(const TRect& rect) const
{
    if (horizontal_) return otherSide_ ? rect.Top : rect.Bottom;
    return otherSide_ ? rect.Right : rect.Left;
}

// A positive setting moves the axis into the rectangle from whichever side it is on, a negative
// one moves it out. A bottom axis at 400 with a height of 300 and 10 percent goes to 370; a top
// axis at 100 goes to 130.
int TChartAxis::PositionPercentAdjust(int pos, const TRect& rect) const
{
    if (positionPercent_ == 0) return pos;
    int m = positionUnits_ == muPixels
                ? RndToInt(positionPercent_)
                : RndToInt(positionPercent_ * 0.01 * (horizontal_ ? rect.Height() : rect.Width()));
    if (otherSide_) m = -m;
    return horizontal_ ? pos - m : pos + m;
}

// The band from the axis line to the labels. Minor ticks lie beside the major ones, so they raise
// the size by a maximum, not a sum: pen width 2 and tick length 4 give 3 + 4 = 7, and minor ticks
// of 9 would make it 9. They count even when withTicks is false.
int TChartAxis::LineAndTicksSize(bool withTicks) const
{
    int size = axisPen_->Visible() ? axisPen_->Width() + 1 : 0;
    if (withTicks && ticks_->Visible()) size += tickLength_;
    if (minorTicks_->Visible()) size = std::max(size, minorTickLength_);
    return size;
}

// How far a text reaches away from the axis. An empty text stands for the labels as a whole and
// asks for the widest of them; the title passes its caption.
int TChartAxis::TextExtentAcross(TCustomTextShape& shape, int angle, int fixedSize, const std::string& text)
{
    // A size set by the user wins over measuring, and zero means measure. This comes before the
    // chart test because it needs no canvas.
    if (fixedSize != 0) return fixedSize;
    if (!chart_) return 0;
    TCanvas3D& canvas = chart_->Canvas();
    canvas.AssignFont(*shape.Font());
    // True when the text runs parallel to the axis: level on a horizontal axis, upright on a
    // vertical one. It then takes one line height, and LabelsThickness multiplies by the number of
    // lines; otherwise it takes its width.
    const bool along = horizontal_ ? angle % 180 == 0 : angle == 90 || angle == 270;
    int result = 0;
    if (along) {
        result = canvas.TextHeight("W");
    } else if (text.empty()) {
        result = WidestLabelWidth();
    } else {
        TSize size;
        int lines = 0;
        chart_->MeasureTextLines(text, shape.TextFormat() == ttfHtml, size, lines);
        result = size.cx;
    }
    if (!shape.Transparent()) {
        TAxisLabelsFormat& format = *labels_->Format();
        if (format.Pen().Visible()) result += 2 * format.Pen().Width();
        if (TDuvShadow* shadow = format.PeekShadow(); shadow && shadow->Visible())
            result += std::abs(shadow->GetSize());
    }
    return result;
}

int TChartAxis::LabelsThickness()
{
    // Zero marks the factor as not counted yet. PlaceInRect resets it when the range or the
    // drawing changes, so later calls in the same drawing reuse the count and do not ask the
    // points again.
    if (labels_->LineFactor == 0) {
        labels_->LineFactor = 1;
        const TAxisLabelStyle style = EffectiveLabelStyle();
        const bool pointLabels = style == talMark || style == talText || style == talPointValue;
        // Lines are counted just for level, automatic labels on a horizontal axis whose text comes
        // from the points. In the other cases the factor stays 1.
        if (chart_ && horizontal_ && labels_->Angle() == 0 && items_->AutomaticLabels && pointLabels) {
            for (TCustomChartSeries* series : chart_->SeriesList()) {
                if (!series->Active() || !chart_->SeriesUsesAxis(series, this)) continue;
                series->CalcFirstLastVisible();
                // The visible indices are valid after CalcFirstLastVisible, which therefore runs
                // first. The lower bound guards against a negative first index.
                for (int i = std::max(0, series->FirstVisibleIndex); i <= series->LastVisibleIndex; ++i) {
                    double value = 0;
                    const std::string text = SeriesLabelOf(series, i, style, value);
                    if (text.empty() || value < CurMinimum || value > CurMaximum) continue;
                    labels_->LineFactor = std::max(labels_->LineFactor, LineCountOf(text));
                }
            }
        }
    }
    int result = TextExtentAcross(*labels_->Format(), labels_->Angle(), labels_->Size(), {}) * labels_->LineFactor;
    // Alternating labels stand in two rows or columns. A line height of 14 with two-line labels
    // gives 28, and 56 when alternating.
    if (labels_->Alternate()) result *= 2;
    return result;
}

// Returns 0 for a missing chart or axis, so callers may pass the result of SideAxis without
// testing it.
int TChartAxis::WallOf(const TChartAxis* axis) const
{
    return chart_ && axis ? chart_->GetAxisWallSize(axis) : 0;
}

// Takes the axis's bands out of rect from the outside inward: sub-axes, title, scroll bar room,
// labels, then wall, line and ticks. Each position is read right after its band is cut, so the
// order of the steps decides the layout. In the standard case AxisPos is not set here; Draw or
// MeasureLabelsOnScreen derives it from the final ChartRect.
void TChartAxis::PlaceInRect(TRect& rect, bool standard)
{
    if (subAxes_)
        for (int i = 0; i < subAxes_->Count(); ++i) {
            TChartAxis& sub = *subAxes_->GetAxis(i);
            if (!sub.Visible()) continue;
            // The side and direction must be copied before the sub-axis is placed, since they
            // decide which edge of rect it shrinks. It works on the same rect, so its bands end up
            // outside those of this axis.
            CopyToSubAxis(sub);
            sub.SelectPositionCalculators();
            sub.PlaceInRect(rect, true);
            sub.AxisPos = sub.PositionPercentAdjust(sub.AxisBasePos(rect), rect);
        }
    IsDateTimeAxis = ShowsDateTime();
    // A non-standard axis takes nothing from rect and counts its positions outward from its line:
    // a bottom axis at 300 with 7 for line and ticks and 14 for labels gets its labels at 307 and
    // its title at 321.
    if (!standard) {
        AxisPos = PositionPercentAdjust(AxisBasePos(rect), rect);
        LabelsPos = MoveOutward(AxisPos, LineAndTicksSize(true));
        TitlePos = MoveOutward(LabelsPos, LabelsThickness());
        return;
    }
    if (IsDepthAxis) {
        if (ExtraSpace > 0) ShrinkRectOnSide(rect, ExtraSpace);
        TitlePos = otherSide_ ? rect.Right : rect.Left;
    } else if (title_ && title_->Visible() && !title_->Caption().empty()) {
        // The band is cut first and the inner edge it leaves becomes TitlePos; the title is then
        // painted outward from there.
        ShrinkRectOnSide(rect, TextExtentAcross(*title_, title_->Angle(), titleSize_, title_->Caption()));
        TitlePos = AxisBasePos(rect);
    }
    // The scroll bar's room lies next to the labels, where the bar is drawn, inside the title.
    if (ExtraSpace > 0 && !IsDepthAxis) ShrinkRectOnSide(rect, ExtraSpace);
    // Cleared before the test, so hidden labels leave no room from an earlier placement for
    // ScreenRoomRect and HookRowsOnScreen to find.
    LabelsThicknessPlaced = LabelsRoom = 0;
    if (labels_->Visible()) {
        // Counted again for another range or drawing only: counting asks each point's label.
        TLabelsState state = LabelsState();
        // The fields cleared here have no bearing on how many lines a label has. Left in, they
        // would force a new count whenever another label pass ran or the pixel range moved.
        state.Pass = 0;
        state.Start = state.End = 0;
        state.DateTime = false;
        if (state.Stamp == 0 || state != lineFactorFor_) labels_->LineFactor = 0;
        lineFactorFor_ = state;
        LabelsThicknessPlaced = LabelsThickness();
        int d = LabelsThicknessPlaced;
        // The list of axes may ask for more room than the labels need. The two values are kept
        // apart: LabelsRoom minus LabelsThicknessPlaced is what the extra rows get.
        if (chart_) d = chart_->AxesList().LabelSize(this, d);
        ShrinkRectOnSide(rect, d);
        LabelsPos = AxisBasePos(rect);
        LabelsRoom = d;
    }
    // Major ticks are part of the band when labels stand at the ticks; with other label positions
    // the labels may lie beside them.
    const int lineBand = WallOf(this) + LineAndTicksSize(labels_->Position() == lpAtTick);
    if (lineBand > 0) ShrinkRectOnSide(rect, lineBand);
    // Done after this axis's last cut, so a percentage refers to the rectangle left by all its
    // bands.
    TitlePos = PositionPercentAdjust(TitlePos, rect);
    LabelsPos = PositionPercentAdjust(LabelsPos, rect);
}

// Along the axis this runs between the two pixel ends in either order. Across, visible labels
// widen it to at least three pixels on both sides of the line: AxisPos 300 and LabelsPos 307 give
// 297 to 307. With hidden labels it has no thickness.
TRect TChartAxis::OccupiedRect() const
{
    const int a0 = std::min(PixelStart, PixelEnd), a1 = std::max(PixelStart, PixelEnd);
    int c0 = AxisPos, c1 = AxisPos;
    if (labels_->Visible()) {
        c0 = std::min(LabelsPos, AxisPos - 3);
        c1 = std::max(LabelsPos, AxisPos + 3);
    }
    return horizontal_ ? TRect{a0, c0, a1, c1} : TRect{c0, a0, c1, a1};
}

// OccupiedRect stops at the near edge of the labels, so their thickness is added here. In a
// projected view the result also depends on LabelsOnScreen, so MeasureLabelsOnScreen has to run
// first. With hookRoom the rows kept beyond the labels are added on the outer side.
TRect TChartAxis::ScreenRoomRect(bool hookRoom) const
{
    TRect r = OccupiedRect();
    const auto widen = [this](TRect& rect, int edge) {
        if (horizontal_) {
            rect.Top = std::min(rect.Top, edge);
            rect.Bottom = std::max(rect.Bottom, edge);
        } else {
            rect.Left = std::min(rect.Left, edge);
            rect.Right = std::max(rect.Right, edge);
        }
    };
    if (labels_->Visible()) widen(r, MoveOutward(LabelsPos, LabelsThicknessPlaced));
    if (Is3D() && !chart_->Canvas().SupportsFullRotation()) {
        TRect projected;
        chart_->Canvas().ProjectedBounds(r, IsDepthAxis ? 0 : DepthPos, projected);
        // The labels keep their flat size where the projection squeezes their band.
        r = labels_->Visible() ? Union(projected, LabelsOnScreen) : projected;
    }
    if (hookRoom && labels_->Visible() && LabelsRoom > LabelsThicknessPlaced) {
        const int outer = horizontal_ != otherSide_ ? (horizontal_ ? r.Bottom : r.Right) : (horizontal_ ? r.Top : r.Left);
        widen(r, MoveOutward(outer, LabelsRoom - LabelsThicknessPlaced));
    }
    return r;
}

// Collects the projected boxes of the labels into LabelsOnScreen, going through them as
// PaintLabels does. It stays empty for flat charts, canvases that rotate by themselves, depth axes
// and hidden labels.
void TChartAxis::MeasureLabelsOnScreen()
{
    LabelsOnScreen = {};
    if (!chart_ || !Is3D() || chart_->Canvas().SupportsFullRotation() || IsDepthAxis || !labels_->Visible()) return;
    AxisPos = PositionPercentAdjust(AxisBasePos(chart_->ChartRect), chart_->ChartRect);
    TCanvas3D& canvas = chart_->Canvas();
    measuredLabels_.Labels = CalcLabels();
    // Read after CalcLabels, so it describes the axis as that call left it. LabelsToPaint compares
    // it to decide whether the list can be painted without working it out again.
    measuredLabels_.State = LabelsState();
    const std::vector<TAxisLabelEntry>& labels = measuredLabels_.Labels;
    // Starts the same way as labelToggle_ in PaintLabels: on a horizontal axis the first label
    // takes the near row, on a vertical one the first takes the outer column. If the two differed,
    // the boxes measured here would not be those painted.
    bool toggle = horizontal_;
    int widest = 0;
    if (labels_->Alternate() && !horizontal_)
        for (const TAxisLabelEntry& label : labels) {
            int width = 0, lines = 1;
            MeasureLabel(label.Text, width, lines);
            widest = std::max(widest, width);
        }
    const int angle = labels_->Angle();
    for (const TAxisLabelEntry& label : labels) {
        // The negated test also skips a value that is not a number. A label exactly at the minimum
        // is kept even if the range is empty or reversed.
        if (!items_->IgnoreRange && !(label.Value >= CurMinimum && label.Value <= CurMaximum) &&
            label.Value != CurMinimum)
            continue;
        int across = LabelsPos;
        if (labels_->Alternate()) {
            if (!toggle) across = MoveOutward(LabelsPos, horizontal_ ? canvas.TextHeight("W") : widest);
            toggle = !toggle;
        }
        const TRect flat = horizontal_ ? LabelRect(label.Pos, across, label.Format, label.Text, angle, labels_->Exponent())
                                       : LabelRect(across, label.Pos, label.Format, label.Text, angle, labels_->Exponent());
        TRect projected;
        canvas.ProjectRect(flat, DepthPos, projected);
        LabelsOnScreen = Union(LabelsOnScreen, ShownLabelBox(flat, projected, angle));
    }
}

// The band beyond the labels that was reserved through LabelSize, as it lies on the screen. It
// spans the whole panel along the axis, and is empty when no extra room was given or nothing is
// projected.
TRect TChartAxis::HookRowsOnScreen() const
{
    if (!chart_ || !Is3D() || chart_->Canvas().SupportsFullRotation() || IsDepthAxis || !labels_->Visible() ||
        LabelsRoom <= LabelsThicknessPlaced)
        return {};
    // Asked for without the hook room: the rows start where the labels end, and including them
    // would count them twice.
    const TRect room = ScreenRoomRect(false);
    // Moved as the data table moves its rows: inside the room the titles and legend leave.
    const TRect panel = chart_->ChartRoomInBounds();
    const bool grows = horizontal_ != otherSide_;
    const int from = horizontal_ ? (grows ? room.Bottom : room.Top) : (grows ? room.Right : room.Left);
    const int to = MoveOutward(from, LabelsRoom - LabelsThicknessPlaced);
    int low = std::min(from, to), high = std::max(from, to);
    const int lowLimit = horizontal_ ? panel.Top : panel.Left, highLimit = horizontal_ ? panel.Bottom : panel.Right;
    // Rows that pass the far limit are pushed back by the excess: 390 to 430 in a panel ending at
    // 400 become 360 to 400. The low limit is tested second and wins when the rows are taller than
    // the panel.
    int shift = high > highLimit ? highLimit - high : 0;
    if (low + shift < lowLimit) shift = lowLimit - low;
    low += shift;
    high += shift;
    return horizontal_ ? TRect{panel.Left, low, panel.Right, high} : TRect{low, panel.Top, high, panel.Bottom};
}

bool TChartAxis::HitTest(int x, int y)
{
    if (!chart_ || !chart_->AxisShown(this)) return false;
    TRect r = OccupiedRect();
    if (Is3D()) {
        // An axis on the other side is tested at the back of the depth, the others at the front.
        // Two opposite corners are projected and then put in order, because a turned view may swap
        // them.
        const int z = otherSide_ ? chart_->DepthWidth : 0;
        TPoint p0, p1;
        chart_->Canvas().Project(r.Left, r.Top, z, p0);
        chart_->Canvas().Project(r.Right, r.Bottom, z, p1);
        r = Normalized({p0.X, p0.Y, p1.X, p1.Y});
    }
    return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

// ---------------------------------------------------------------- painting

bool TChartAxis::Is3D() const { return chart_ && chart_->View3D(); }

void TChartAxis::Line3DOr2D(int x0, int y0, int x1, int y1, int z)
{
    TCanvas3D& canvas = chart_->Canvas();
    if (Is3D())
        canvas.LineWithZ(x0, y0, x1, y1, z);
    else
        canvas.Line(x0, y0, x1, y1);
}

// Paints back shape, title, labels, line, ticks and grid, then the sub-axes. Pass calcPos as false
// when the caller has set AxisPos itself, as DrawAtPositions and the sub-axis loop do; otherwise
// it would be overwritten from ChartRect.
void TChartAxis::Draw(bool calcPos)
{
    if (!chart_) return;
    TCanvas3D& canvas = chart_->Canvas();
    canvas.PushTransform(AxisGroupName(), GetTransform(), this);
    {
        // The inner block ends before the sub-axes are drawn, so this axis's transform is popped
        // by then and does not apply to them as well.
        const TScopeGuard pop([&] { canvas.PopTransform(); });
        IsDateTimeAxis = MasterAxis ? MasterAxis->IsDateTimeAxis : ShowsDateTime();
        if (calcPos) AxisPos = PositionPercentAdjust(AxisBasePos(chart_->ChartRect), chart_->ChartRect);
        if (shape_ && shape_->Visible()) DrawBackShape();
        DrawTitle();
        // Fetched even when the labels are hidden, and before any tick is drawn: the label pass
        // also leaves the tick positions that DrawLineTicksGrid reads.
        const std::vector<TAxisLabelEntry> labels = LabelsToPaint();
        if (labels_->Behind() && labels_->Visible()) PaintLabels(labels);
        DrawLineTicksGrid();
        if (!labels_->Behind() && labels_->Visible()) PaintLabels(labels);
    }
    if (!subAxes_) return;
    for (int i = 0; i < subAxes_->Count(); ++i) {
        TChartAxis& sub = *subAxes_->GetAxis(i);
        if (!sub.Visible()) continue;
        CopyToSubAxis(sub);
        // A sub-axis has its own scale but runs over the same pixels as its parent. The factors
        // are recalculated after the pixel range is copied, since they tie the two together.
        sub.PixelStart = PixelStart;
        sub.PixelEnd = PixelEnd;
        sub.PixelSize = PixelSize;
        sub.PixelCentre = PixelCentre;
        sub.SelectPositionCalculators();
        sub.RecalcFactors();
        sub.Draw(false);
    }
}

// Everything that must be unchanged for measured labels to be used again. With no chart the stamp
// is 0, which the callers treat as never matching.
TChartAxis::TLabelsState TChartAxis::LabelsState() const
{
    return {chart_ ? chart_->DrawingStamp() : 0, changes_, labelPasses_, CurMinimum, CurMaximum,
            PixelStart, PixelEnd, IsDateTimeAxis};
}

std::vector<TAxisLabelEntry> TChartAxis::LabelsToPaint()
{
    TMeasuredLabels& measured = measuredLabels_;
    // The list is handed out once, as it is moved away below. A second drawing of the axis under
    // the same stamp therefore works its labels out anew.
    if (measured.State.Stamp == 0 || measured.State != LabelsState()) return CalcLabels();
    // Taken once; no label pass ran since, so ticks and recorded items are as the measuring left them.
    measured.State.Stamp = 0;
    return std::move(measured.Labels);
}

void TChartAxis::PaintLabels(const std::vector<TAxisLabelEntry>& labels)
{
    TCanvas3D& canvas = chart_->Canvas();
    canvas.PushTransform("Labels", nullptr, this);
    const TScopeGuard pop([&] { canvas.PopTransform(); });
    rowsToAvoid_.clear();
    TLabelPlaces places;
    // Points at a local, so the guard clears it on every way out. While it is null PaintLabel
    // skips the test for labels on top of one another; that is how the title, painted before the
    // labels, gets past it.
    labelPlaces_ = &places;
    const TScopeGuard placed([this] { labelPlaces_ = nullptr; });
    // Rows of all visible axes are gathered, not just this one's, because a turned label may run
    // into the rows of another axis.
    for (TChartAxis* axis : chart_->AxesList())
        if (axis->AxisIsVisible)
            if (const TRect rows = axis->HookRowsOnScreen(); !rows.IsEmpty()) rowsToAvoid_.push_back(rows);
    const TScopeGuard avoided([this] { rowsToAvoid_.clear(); });
    labelToggle_ = horizontal_;
    widestLabel_ = 0;
    // With a hook on OnDrawLabel the pointer is left alone, so PaintLabel makes a fresh copy for
    // each label; the guard below then puts back the same value.
    TLabelCopyPass copyPass{this, nullptr, {}, labelCopyPass};
    if (!OnDrawLabel) labelCopyPass = &copyPass;
    const TScopeGuard passed([&] { labelCopyPass = copyPass.Outer; });
    if (labels_->Alternate() && !horizontal_)
        for (const TAxisLabelEntry& label : labels) {
            int width = 0, lines = 1;
            MeasureLabel(label.Text, width, lines);
            widestLabel_ = std::max(widestLabel_, width);
        }
    // The index counts skipped labels too, so it stays the position in the whole list, which
    // DrawAxisLabel compares with the hovered index.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const TAxisLabelEntry& label = labels[i];
        // A tool that moves values (axis breaks) shows labels beyond the internal range too.
        if (!items_->IgnoreRange && !(label.Value >= CurMinimum && label.Value <= CurMaximum) &&
            label.Value != CurMinimum)
            continue;
        DrawAxisLabel(static_cast<int>(i), label.Pos, label.Text, label.Format, label.Value);
    }
}

// What a sub-axis must share with its parent: side, direction and kind of scale. Its minimum and
// maximum are not touched.
void TChartAxis::CopyToSubAxis(TChartAxis& sub) const
{
    sub.horizontal_ = horizontal_;
    sub.otherSide_ = otherSide_;
    sub.inverted_ = inverted_;
    sub.logarithmic_ = logarithmic_;
    sub.logarithmicBase_ = logarithmicBase_;
    sub.IsDepthAxis = IsDepthAxis;
}

// Draws the axis once at given places. Note the order of the arguments: pixelEnd comes before
// pixelStart. The guard puts the grid's visibility back and has the pixel range calculated again;
// the three positions passed in are not saved.
void TChartAxis::DrawAtPositions(int labelsPos, int titlePos, int axisPos, int pixelEnd, int pixelStart,
                                 bool gridVisible)
{
    LabelsPos = labelsPos;
    TitlePos = titlePos;
    AxisPos = axisPos;
    PixelStart = pixelStart;
    PixelEnd = pixelEnd;
    PixelSize = PixelEnd - PixelStart;
    PixelCentre = (PixelStart + PixelEnd) / 2;
    RecalcFactors();
    // Shown or hidden for this drawing only: nobody hears of it.
    auto setGridQuietly = [this](bool visible) {
        // The handler is moved out for the duration of SetVisible and moved back after it. Leaving
        // it in place would report a change to the chart in the middle of a drawing.
        TChangeHandler saved = std::move(grid_->OnChange);
        grid_->OnChange = nullptr;
        grid_->SetVisible(visible);
        grid_->OnChange = std::move(saved);
    };
    const bool savedGrid = grid_->Visible();
    setGridQuietly(gridVisible);
    const TScopeGuard restore([&] {
        setGridQuietly(savedGrid);
        CalcPixelRange();
    });
    Draw(false);
}

// Draws with another range and increment and then restores them. The fields are written directly,
// and automatic scaling is switched off so that the given limits stand. The guard inside
// DrawAtPositions runs first, still under the temporary range; the one here then brings back the
// old values.
void TChartAxis::DrawTemporaryRange(int labelsPos, int titlePos, int axisPos, int pixelEnd, int pixelStart,
                                    bool gridVisible, double minimum, double maximum, double increment)
{
    const double savedMinimum = minimum_, savedMaximum = maximum_, savedIncrement = increment_;
    const bool savedAutomatic = automatic_;
    const double savedCurMinimum = CurMinimum, savedCurMaximum = CurMaximum;
    minimum_ = minimum;
    maximum_ = maximum;
    increment_ = increment;
    automatic_ = false;
    CurMinimum = minimum;
    CurMaximum = maximum;
    const TScopeGuard restore([&] {
        minimum_ = savedMinimum;
        maximum_ = savedMaximum;
        increment_ = savedIncrement;
        automatic_ = savedAutomatic;
        CurMinimum = savedCurMinimum;
        CurMaximum = savedCurMaximum;
        // Must come last in the guard: the factors are derived from the values restored just
        // above.
        RecalcFactors();
    });
    RecalcFactors();
    DrawAtPositions(labelsPos, titlePos, axisPos, pixelEnd, pixelStart, gridVisible);
}

void TChartAxis::DrawBackShape()
{
    TAxisLabelsFormat& format = *labels_->Format();
    const TRect& m = format.Margins()->ComputedMargins;
    int a = LabelsThickness() + (horizontal_ ? m.Top + m.Bottom : m.Left + m.Right);
    // Labels not placed at the ticks share the band with them, so the larger of the two counts; at
    // the ticks the bands add up. With 14 for the labels, no margins and 7 for line and ticks the
    // shape is 14 or 21 thick.
    if (labels_->Position() != lpAtTick)
        a = std::max(LineAndTicksSize(true) - 2, a);
    else
        a += LineAndTicksSize(true);
    // One sign serves both directions: the negative value puts the shape above a top axis through
    // AxisPos + a, and right of a right axis through AxisPos - a.
    if (otherSide_) a = -a;
    TAxisBackShape& shape = *GetShape();
    const TRect bounds = horizontal_ ? TRect{PixelStart, AxisPos, PixelEnd, AxisPos + a}
                                     : TRect{AxisPos - a, PixelStart, AxisPos, PixelEnd};
    // Kept with Left <= Right and Top <= Bottom so the top and right sides draw and contain too.
    shape.Bounds = Normalized(bounds);
    shape.DrawInPanel(chart_, shape.Bounds, 0, shape.Angle());
}

void TChartAxis::DrawLineTicksGrid()
{
    TCanvas3D& canvas = chart_->Canvas();
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    canvas.SetBackMode(TRANSPARENT);
    // Set before the line and ticks are painted, since PaintAxisLine and DrawTickAt read it to
    // step outside the wall.
    WallSize = WallOf(this);
    if (axisPen_->Visible()) {
        canvas.AssignPen(*axisPen_);
        // The other line modes paint a solid. It is filled with the pen's colour through the
        // brush, and the pen itself is hidden so that no outline is drawn.
        if (axisPen_->LineMode() != lmLine) {
            canvas.Pen().SetVisible(false);
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(axisPen_->Color());
            canvas.ApplyBrush(canvas.Brush());
        }
        // When hooks are present they paint the line instead of the axis. PaintAxisLine takes its
        // ends as arguments, so it can paint a part of the line as well as the whole.
        if (!DrawLineHooks.Empty())
            DrawLineHooks.Call(this, PixelStart, PixelEnd);
        else
            PaintAxisLine(PixelStart, PixelEnd);
    }
    // A negative offset and length turn the same drawing inward. On a bottom axis at 300 with pen
    // width 1 and no wall, outer ticks of 4 run from 301 to 305, and inner ticks of 3 from 299 to
    // 296.
    auto tickGroup = [&](const char* name, TTicks& pen, int offset, int length) {
        if (length == 0 || !pen.Visible()) return;
        canvas.PushTransform(name, nullptr, this);
        const TScopeGuard pop([&] { canvas.PopTransform(); });
        canvas.AssignPen(pen);
        for (int p : TickPositions) DrawTickAt(p, offset, length);
    };
    tickGroup("Ticks", *ticks_, 1, tickLength_);
    // The grid is drawn between the outer and inner ticks, so inner ticks lie on top of it.
    DrawGrid();
    tickGroup("InnerTicks", *ticksInner_, -1, -tickInnerLength_);
    if (!TickPositions.empty()) {
        if (minorTickLength_ != 0 && minorTicks_->Visible()) {
            canvas.PushTransform("MinorTicks", nullptr, this);
            const TScopeGuard pop([&] { canvas.PopTransform(); });
            canvas.AssignPen(*minorTicks_);
            DrawMinorMarks(false);
        }
        if (minorGrid_->Visible()) {
            canvas.AssignPen(*minorGrid_);
            DrawMinorMarks(true);
        }
    }
    canvas.SetBackMode(OPAQUE);
}

// 0 is the left axis, 1 the right one and any other number the bottom one. Null without a chart,
// which WallOf turns into a width of 0.
TChartAxis* TChartAxis::SideAxis(int which) const
{
    if (!chart_) return nullptr;
    switch (which) {
    case 0: return chart_->LeftAxis();
    case 1: return chart_->RightAxis();
    default: return chart_->BottomAxis();
    }
}

// The height at which a depth axis runs: the bottom edge below the bottom wall on the other side,
// else the top edge. With Bottom 400, a wall of 5 and DepthPos 0 the first is 405.
int TChartAxis::DepthAxisAcrossPos() const
{
    const TRect& r = chart_->ChartRect;
    return otherSide_ ? r.Bottom + WallOf(SideAxis(2)) - DepthPos : r.Top - DepthPos;
}

void TChartAxis::PaintAxisLine(int a, int b)
{
    TCanvas3D& canvas = chart_->Canvas();
    // Moves the line clear of the wall, with half the pen on either side: pen width 3 and a wall
    // of 5 give 6. The top axis does not use it.
    const int h = axisPen_->Width() / 2 + WallSize;
    if (IsDepthAxis) {
        if (!Is3D()) return;
        const int y = DepthAxisAcrossPos();
        canvas.MoveTo3D(AxisPos, y, a);
        canvas.LineTo3D(AxisPos, y, b);
        return;
    }
    int x0, y0, x1, y1;
    if (horizontal_ && otherSide_) {
        x0 = a, x1 = b, y0 = y1 = AxisPos;
    } else if (horizontal_) {
        // Lengthened at both ends by the thickness of the side walls, so the bottom line covers
        // the corners where the walls meet.
        x0 = a - WallOf(SideAxis(0));
        x1 = b + WallOf(SideAxis(1));
        y0 = y1 = AxisPos + h;
    } else {
        x0 = x1 = otherSide_ ? AxisPos + h : AxisPos - h;
        y0 = a;
        // On a vertical axis b is the lower end, so the line is carried down past the bottom wall
        // to meet the bottom axis.
        y1 = b + WallOf(SideAxis(2));
    }
    if (!Is3D() || axisPen_->LineMode() == lmLine) {
        Line3DOr2D(x0, y0, x1, y1, DepthPos);
        return;
    }
    // A solid of twice the pen width around the line and DepthPos.
    const int w = axisPen_->Width();
    // The box is put in order because a vertical or inverted range may give its ends the other way
    // round.
    const TRect r = Normalized({x0 - w, y0 - w, x1 + w, y1 + w});
    if (axisPen_->LineMode() == lmCylinder)
        canvas.Cylinder(!horizontal_, r.Left, r.Top, r.Right, r.Bottom, DepthPos - w, DepthPos + w, true);
    else
        canvas.Cube(r.Left, r.Right, r.Top, r.Bottom, DepthPos - w, DepthPos + w, true, 0);
}

// p is a position along the axis, or a depth when this is a depth axis. Offset and length are
// counted outward from the line, and negative ones go inward.
void TChartAxis::DrawTickAt(int p, int offset, int length)
{
    if (IsDepthAxis) {
        if (!Is3D()) return;
        const int y = DepthAxisAcrossPos();
        const int sign = otherSide_ ? 1 : -1;
        chart_->Canvas().LineWithZ(AxisPos + sign * offset, y, AxisPos + sign * (offset + length), y, p);
        return;
    }
    // Bottom and left ticks also start beyond the thickness of the line: with pen width 3, offset
    // 1 and no wall, a bottom axis at 300 starts its ticks at 303.
    const int penWidth = axisPen_->Width();
    if (horizontal_ && otherSide_) {
        const int y = AxisPos - offset;
        Line3DOr2D(p, y, p, y - length, DepthPos);
    } else if (otherSide_) {
        const int x = AxisPos + offset + WallSize;
        Line3DOr2D(x, p, x + length, p, DepthPos);
    } else if (horizontal_) {
        const int y = AxisPos + offset + WallSize + penWidth - 1;
        Line3DOr2D(p, y, p, y + length, DepthPos);
    } else {
        const int x = AxisPos - offset - WallSize - penWidth + 1;
        Line3DOr2D(x, p, x - length, p, DepthPos);
    }
}

namespace {
// Visits f(1) .. f(count) once per distinct result. Equal results of f come in unbroken runs
// (f is monotone in k), so each run is skipped by a doubling search instead of walked.
template <class F, class V>
void ForEachDistinct(int count, F&& f, V&& visit)
{
    // With count 10 and f(k) = k / 4 in whole numbers, f(1) = 0 is visited, 2 still matches and 4
    // does not; halving finds 3 as the end of the run, and the search goes on from 4. The values
    // 0, 1 and 2 are visited once each.
    for (long long k = 1; k <= count;) {
        const auto value = f(static_cast<int>(k));
        visit(value);
        // other starts one past the end, which stands if no different result is met. The wide type
        // keeps same + step from overflowing when count is near the largest int.
        long long same = k, step = 1, other = count + 1LL;
        while (same + step <= count) {
            if (f(static_cast<int>(same + step)) != value) {
                other = same + step;
                break;
            }
            same += step;
            step *= 2;
        }
        // Here same is known to belong to the run and other to lie beyond it. Halving keeps both
        // true until they are neighbours, so other is the start of the next run.
        while (other - same > 1) {
            const long long middle = same + (other - same) / 2;
            if (f(static_cast<int>(middle)) == value)
                same = middle;
            else
                other = middle;
        }
        k = other;
    }
}
}  // namespace

// Each pixel once, so that a count far above the pixels between two ticks (a chart file may ask
// for two billion) costs no more than those pixels.
void TChartAxis::DrawMinorMarks(bool asGrid)
{
    const std::vector<int>& t = TickPositions;
    const int m = minorTickCount_;
    if (t.empty() || m <= 0) return;
    // m marks cut an interval into m + 1 parts. With m = 3 and ticks at 100 and 140 the parts are
    // 10 pixels and the marks stand at 110, 120 and 130.
    const double parts = m + 1.0;
    // Neighbouring intervals and the ends beyond the first and last tick may reach one pixel.
    std::unordered_set<int> seen;
    // Drops marks outside or exactly on the ends of the axis, then those whose pixel is already
    // taken. Drawing a pixel twice would show with a dashed or translucent pen.
    const auto mark = [&](int p) {
        if (!Between(p, PixelStart, PixelEnd) || !seen.insert(p).second) return;
        if (asGrid)
            DrawGridLine(p);
        else
            DrawTickAt(p, 1, minorTickLength_);
    };
    if (!logarithmic_) {
        // k of m steps from one pixel towards another span pixels away.
        const auto steps = [&](int from, double span) {
            // k * span is worked out in floating point, so a huge k does not overflow before the
            // division.
            ForEachDistinct(m, [&](int k) { return from + RndToInt(k * span / parts); }, mark);
        };
        for (std::size_t i = 1; i < t.size(); ++i) steps(t[i], -double(t[i] - t[i - 1]));
        // The first gap is repeated before the first tick and after the last. For ticks at 100 and
        // 140 with m = 3 that adds 90, 80, 70 and 150, 160, 170, and mark removes those beyond the
        // axis. A single tick gives no gap to repeat, so nothing is drawn.
        if (t.size() > 1) {
            const double step = t[1] - t[0];
            steps(t.front(), -step);
            steps(t.back(), step);
        }
        return;
    }
    std::vector<double> starts;
    auto start = [&](double v) {
        if (std::find(starts.begin(), starts.end(), v) == starts.end()) starts.push_back(v);
    };
    const double base = logarithmicBase_;
    // One step of the base below the last tick, so even a single tick gets marks on both sides.
    // Values read back from pixels are not exact, so nearly equal starts can slip past the search
    // above; the set of seen pixels catches their marks.
    start(PixelToValue(t.back()) / base);
    for (std::size_t i = 0; i + 2 < t.size(); ++i) start(PixelToValue(t[i]));
    start(PixelToValue(t.back()));
    // Values outside the axis' range fall into two runs of their own.
    constexpr long long below = std::numeric_limits<long long>::min(), above = std::numeric_limits<long long>::max();
    for (double v : starts)
        ForEachDistinct(
            m,
            [&](int k) -> long long {
                // Marks are evenly spaced in value between v and v * base, not in pixels: v = 10
                // with base 10 and m = 8 gives 20, 30 and so on up to 90.
                const double value = v + k * (v * base - v) / parts;
                // The values rise with k, so those too low come first and those too high last,
                // which keeps the runs unbroken as ForEachDistinct needs. The two markers lie
                // outside the range of an int and cannot be mistaken for a pixel.
                if (!(value >= CurMinimum)) return below;
                if (value > CurMaximum) return above;
                return ValueToPixel(value);
            },
            [&](long long p) {
                if (p != below && p != above) mark(static_cast<int>(p));
            });
}

void TChartAxis::DrawGrid()
{
    // Called before the visibility test, so the hooks run even when the grid itself is hidden.
    BeforeGridHooks.Call(this);
    if (!grid_->Visible()) return;
    TCanvas3D& canvas = chart_->Canvas();
    canvas.PushTransform("Grid", nullptr, this);
    const TScopeGuard pop([&] { canvas.PopTransform(); });
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    canvas.AssignPenColor(*grid_, grid_->Color() == clDefault ? GridDefaultGrey : grid_->Color());
    const std::vector<int>& t = TickPositions;
    // At least 1, since the value is used as a divisor below. With 2, lines are drawn at the ticks
    // with index 0, 2, 4.
    const std::size_t every = static_cast<std::size_t>(std::max(1, grid_->DrawEvery()));
    if (grid_->Centered()) {
        // Centred lines stand halfway between neighbouring ticks, 120 for ticks at 100 and 140, so
        // there is one fewer than there are ticks and counting starts at 1.
        for (std::size_t i = 1; i < t.size(); ++i)
            if (i % every == 0) DrawGridLine(RndToInt((t[i] + t[i - 1]) / 2.0));
    } else {
        for (std::size_t i = 0; i < t.size(); ++i)
            if (i % every == 0) DrawGridLine(t[i]);
    }
}

void TChartAxis::DrawGridLine(int p)
{
    if (!Between(p, PixelStart, PixelEnd)) return;
    TCanvas3D& canvas = chart_->Canvas();
    const TRect& r = chart_->ChartRect;
    if (IsDepthAxis) {
        if (!Is3D()) return;
        canvas.VertLine3D(r.Left, r.Top, r.Bottom, p);
        canvas.HorizLine3D(r.Left, r.Right, r.Bottom, p);
        return;
    }
    if (!Is3D()) {
        int from = horizontal_ ? r.Top + 1 : r.Left + 1;
        int to = horizontal_ ? r.Bottom : r.Right;
        // With a partner axis the line spans just the pixels of that axis's range and not the
        // whole chart rectangle. An inverted partner has its minimum at the other end, so the ends
        // are swapped.
        if (usePartnerAxis_ && partnerAxis_) {
            from = partnerAxis_->ValueToPixel(partnerAxis_->Minimum());
            to = partnerAxis_->ValueToPixel(partnerAxis_->Maximum());
            if (partnerAxis_->Inverted()) std::swap(from, to);
        }
        if (horizontal_)
            canvas.Line(p, from, p, to);
        else
            canvas.Line(from, p, to, p);
        return;
    }
    auto across = [&](int z) {
        if (horizontal_)
            canvas.LineWithZ(p, r.Top, p, r.Bottom, z);
        else
            canvas.LineWithZ(r.Left, p, r.Right, p, z);
    };
    // When the axis is not behind, the line is drawn once at the front, and the back and side
    // settings do not apply.
    if (!chart_->AxisBehind()) {
        across(0);
        return;
    }
    const int depth = chart_->DepthWidth;
    if (!HideBackGrid) across(depth);
    if (!HideSideGrid) {
        // The side line runs from the back towards the front and stops at a percentage of the
        // depth: depth 20 and ZPosition 25 give a line from 20 to 5. At 100 it would have no
        // length and is skipped.
        const int z = RndToInt(depth * grid_->ZPosition() * 0.01);
        if (z != depth) {
            if (horizontal_)
                canvas.ZLine3D(p, AxisPos, depth, z);
            else
                canvas.ZLine3D(AxisPos, p, depth, z);
        }
    }
}

// Works out where along the axis the title's middle goes and leaves the painting to PaintTitle.
// CalcSize must come before the width is read, or the half width would belong to an earlier
// caption or font.
void TChartAxis::DrawTitle()
{
    if (!title_ || !title_->Visible() || title_->Caption().empty()) return;
    title_->CalcSize(chart_);
    const int halfWidth = title_->BoundsWidth() / 2;
    // The start is the minimum end: left on a horizontal axis, bottom on a vertical one.
    const bool startAtPixelStart = horizontal_ != inverted_;
    int along = PixelCentre;
    if (title_->Position() == tpStart)
        along = startAtPixelStart ? PixelStart + halfWidth : PixelEnd - halfWidth;
    else if (title_->Position() == tpEnd)
        along = startAtPixelStart ? PixelEnd - halfWidth : PixelStart + halfWidth;
    if (IsDepthAxis)
        PaintTitle(TitlePos, DepthAxisAcrossPos());
    else if (horizontal_)
        PaintTitle(along, TitlePos);
    else
        PaintTitle(TitlePos, along);
}

// Has three ways: a depth axis draws its caption at half depth; a perspective view goes through
// PaintLabel; otherwise the title's own rectangle is placed and drawn. x and y arrive as flat
// positions and may be replaced by screen ones on the way.
void TChartAxis::PaintTitle(int x, int y)
{
    TCanvas3D& canvas = chart_->Canvas();
    if (!title_->Transform()) title_->SetTransform(std::make_unique<TDuvTransform>());
    canvas.PushTransform("Title", title_->Transform(), this);
    const TScopeGuard pop([&] { canvas.PopTransform(); });
    canvas.AssignFont(*title_->Font());
    canvas.SetBackMode(TRANSPARENT);
    if (IsDepthAxis) {
        if (!Is3D()) return;
        canvas.SetTextAlign(otherSide_ ? TA_LEFT : TA_RIGHT);
        canvas.RotateLabel3D(x, y, chart_->DepthWidth / 2, title_->Caption(), title_->Angle(), false);
        return;
    }
    // Turned, the labels run along a slanting line, and flat rows a hook added (a data table) and
    // the scroll bar's room stand outside them as the screen shows them: the title stands beyond
    // all of them on the screen, flat as they are, where the flat chart has it.
    const TRect rows = HookRowsOnScreen();
    const bool beyondRows = Is3D() && !canvas.SupportsFullRotation() &&
                            (!rows.IsEmpty() || !chart_->View3DOptions().Orthogonal());
    if (beyondRows) {
        const bool grows = horizontal_ != otherSide_;
        const auto outer = [&](const TRect& room) {
            return horizontal_ ? (grows ? room.Bottom : room.Top) : (grows ? room.Right : room.Left);
        };
        // Starts from the outer edge of the hook rows, or of the labels when there are none, and
        // steps over the scroll bar's room. HookRowsOnScreen has already moved the rows into the
        // panel, so the title follows them.
        const int edge = MoveOutward(outer(rows.IsEmpty() ? ScreenRoomRect(false) : rows), ExtraSpace);
        TPoint centre;
        // Along the axis the title follows the projection of its flat place; across, the edge
        // found above replaces it.
        canvas.Project(horizontal_ ? x : AxisPos, horizontal_ ? AxisPos : y, DepthPos, centre);
        x = horizontal_ ? centre.X : edge;
        y = horizontal_ ? edge : centre.Y;
    }
    if (Is3D() && !chart_->View3DOptions().Orthogonal()) {
        TAxisLabelsFormat look;
        look.Assign(title_.get());
        // x and y are already screen positions here. Projecting them again would shift the title a
        // second time, so rotation is off for this one label.
        if (beyondRows) canvas.BeginNoRotation();
        const TScopeGuard turnAgain([&canvas, beyondRows] {
            if (beyondRows) canvas.EndNoRotation();
        });
        // The local look is not the labels' own format, so PaintLabel makes a separate copy and
        // leaves the shared one of a label pass alone.
        PaintLabel(x, y, 0, &look, title_->Caption(), title_->Angle(), false);
        return;
    }
    title_->CalcSize(chart_);
    const int w = title_->BoundsWidth(), h = title_->BoundsHeight();
    const int angle = title_->Angle();
    const TDuvShadow* shadow = title_->PeekShadow();
    const int shadowSize = shadow && shadow->Visible() ? shadow->VertSize() : 0;
    int left = 0, top = 0;
    // A bottom title hangs down from y, while a top one is lifted by its height and shadow. With x
    // = 200, y = 350, w = 60, h = 16 and a shadow of 3 the corner is 170, 350 or 170, 331.
    if (horizontal_) {
        left = x - w / 2;
        top = y;
        if (angle == 90) top += otherSide_ ? -h : h;
        if (otherSide_) top -= h + shadowSize;
    } else {
        top = y - h / 2;
        int p = 0;
        if (otherSide_) {
            p = h / 2;
            if (angle == 90) p -= w / 2;
        } else {
            p = angle == 270 ? 0 : -(h / 2);
            p -= shadowSize;
        }
        int a = 0;
        // The rectangle is that of the unturned text, so it is shifted until the turned text ends
        // at x. If the default is 90 on a left axis, w = 60, h = 16 and x = 40 give p = -8, a = 30
        // and left = 2. The middle is then 32, and 16 pixels of turned text reach from 24 to 40.
        if (angle == title_->DefaultAngle()) {
            double s = std::sin(angle * std::numbers::pi / 180);
            if (otherSide_) s = -s;
            a = RndToInt(w * s * 0.5);
        } else {
            a = otherSide_ ? 0 : w;
        }
        left = x + p - a;
    }
    title_->Bounds = {left, top, left + w, top + h};
    title_->DrawInPanel(chart_, title_->Bounds, 0, angle);
}

void TChartAxis::DrawAxisLabel(int index, int pos, const std::string& text, TAxisLabelsFormat* format, double)
{
    TCanvas3D& canvas = chart_->Canvas();
    TAxisLabelsFormat hovered;
    TDuvSelected* selected = items_->PeekSelected();
    if (chart_->Hover() && chart_->Hover()->Visible() && selected && selected->Hover()->Visible() &&
        index == selected->HoverIndex()) {
        // A local copy, so the hover format is not changed. It takes the size of the normal label
        // font, which keeps a hovered label from growing out of its place.
        hovered.Assign(selected->Hover());
        hovered.Font()->SetSizeFloat(labels_->Font()->GetSizeFloat());
        format = &hovered;
    }
    canvas.AssignFont(format ? *format->Font() : *labels_->Font());
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    canvas.SetBackMode(TRANSPARENT);
    if (IsDepthAxis) {
        canvas.SetTextAlign(otherSide_ ? TA_LEFT : TA_RIGHT);
        const TView3DOptions& view = chart_->View3DOptions();
        if (view.Rotation() == 360 || view.Orthogonal())
            pos += canvas.TextHeight("W") / 2;
        const int x = otherSide_ ? LabelsPos : LabelsPos - canvas.TextWidth("W") / 2 - 2;
        PaintLabel(x, DepthAxisAcrossPos(), pos, format, text, labels_->Angle(), labels_->Exponent());
        return;
    }
    int across = LabelsPos;
    if (labels_->Alternate()) {
        // The toggle moves on for labels that reach this point; those out of range were skipped by
        // PaintLabels and do not count. MeasureLabelsOnScreen counts the same way, so both put a
        // label in the same row.
        if (!labelToggle_) across = MoveOutward(LabelsPos, horizontal_ ? canvas.TextHeight("W") : widestLabel_);
        labelToggle_ = !labelToggle_;
    }
    if (horizontal_)
        PaintLabel(pos, across, 0, format, text, labels_->Angle(), labels_->Exponent());
    else
        PaintLabel(across, pos, 0, format, text, labels_->Angle(), labels_->Exponent());
}

// Gives the flat rectangle of a label before projection, and sets the canvas font to the label's.
// Measuring and painting both call it, so a change here moves the measured room and the painted
// text together. centred, if given, tells whether the text is centred on x.
TRect TChartAxis::LabelRect(int x, int y, TAxisLabelsFormat* format, const std::string& text, int angle,
                            bool exponent, bool* centred)
{
    TCanvas3D& canvas = chart_->Canvas();
    TAxisLabelsFormat& shape = format ? *format : *labels_->Format();
    canvas.AssignFont(*shape.Font());
    const int a = canvas.TextHeight("W");
    // Brings the angle into 0 to 359, so -90 is handled as 270 by the comparisons below.
    angle = ((angle % 360) + 360) % 360;
    enum { Left, Centre, Right } align = Centre;
    bool bottomAligned = false;
    const TAxisLabelAlign labelsAlign = labels_->Align();
    if (labelsAlign == alCenter) {
        x -= LabelsThickness() / 2;
    } else if (horizontal_ || labelsAlign == alDefault) {
        // By default the text of a left axis ends at x and that of a right axis starts there, so
        // both stand against the line. On a horizontal axis it stays centred, and at the top its
        // last line stands at y.
        if (!horizontal_)
            align = otherSide_ ? Left : Right;
        else
            bottomAligned = otherSide_;
    } else if (otherSide_) {
        x += LabelsThickness();
        align = Right;
    } else {
        x -= LabelsThickness();
        align = Left;
    }
    if (centred) *centred = align == Centre;
    if (!horizontal_ && !IsDepthAxis) y -= a / 2;
    TSize size;
    int lines = 0;
    chart_->MeasureTextLines(text, shape.TextFormat() == ttfHtml, size, lines);
    int w = size.cx, h = size.cy;
    if (!shape.Transparent()) {
        // As the shape sizes itself: frame and margins around the text.
        TAxisLabelsFormat sized;
        // Measured on a copy, because setting the text on the real format would change it for the
        // other labels.
        sized.Assign(&shape);
        sized.SetText(text);
        sized.CalcSize(chart_);
        w = sized.BoundsWidth();
        h = sized.BoundsHeight();
    }
    lines = LineCountOf(text);
    const int fullHeight = a * lines;
    int dx = 0, dy = 0;
    if (exponent) {
        dx = horizontal_ ? w / 10 : 0;
        dy = horizontal_ ? h / 2 : h / 8;
    }
    // Together with the half line taken off above and the full line added to r.Top below, this
    // centres the text on its tick. With a line height of 14 on a vertical axis, one line starts 7
    // above the tick and two lines start 14 above it. On a horizontal axis the two full lines
    // cancel out.
    y -= horizontal_ ? a : RndToInt(a * 0.5 * (lines + 1));
    TRect r;
    r.Left = x - dx;
    r.Top = a + y + dy - (bottomAligned ? fullHeight : 0);
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    const int shift = align == Right ? w : align == Centre ? w / 2 : 0;
    r.Left -= shift;
    r.Right -= shift;
    if (angle == 90 || angle == 270) {
        if (horizontal_) {
            if (!otherSide_) {
                // The unturned rectangle is set low enough for the upright text to clear the axis.
                // With w = 40, h = 16, a line height of 16 and a label position of 300 the top is
                // 12 + 284 + 20 = 316. The middle is 324, so the upright text covers 304 to 344.
                r.Top = RndToInt(h * 0.75) + y + (r.Right - r.Left) / 2;
                r.Bottom = r.Top + h;
            } else {
                // The same from above: the numbers used for the bottom axis give a bottom edge of
                // 24 + 284 - 20 = 288 and a middle of 280, so the upright text covers 260 to 300
                // and ends at the label position.
                r.Bottom = RndToInt(h * 1.5) + y - (r.Right - r.Left) / 2;
                r.Top = r.Bottom - h;
            }
        } else {
            r.Left = otherSide_ ? x + h - RndToInt(w / 2.0) : x - h - RndToInt(w / 2.0);
            r.Right = r.Left + w;
            r.Top = y;
            r.Bottom = r.Top + h;
        }
    } else if (angle != 0 && horizontal_ && !otherSide_) {
        const double theta = (angle % 90) * std::numbers::pi / 180;
        const int m = w / 2, d = h / 2;
        // Shifts a slanted label sideways so that its end stays near the tick. With w = 40, h = 16
        // and 30 degrees it is 20 + 17 - 2 * 4 = 29. The angle is reduced to a quarter turn first,
        // so 120 degrees gives the same shift.
        const int o = m + std::abs(RndToInt(m * std::cos(theta))) - 2 * std::abs(RndToInt(d * std::sin(theta)));
        r.Left = x - o;
        r.Right = r.Left + w;
        r.Top = y + fullHeight + std::abs(RndToInt(d * std::sin(theta))) + h;
        r.Bottom = r.Top + h;
    }
    return r;
}

// Places a label, drops it if it would leave the panel, run into hook rows or cover an earlier
// label, and then paints it from a detached copy. The tests against panel and rows come before the
// place is taken, so a label dropped by them does not block its neighbours.
void TChartAxis::PaintLabel(int x, int y, int z, TAxisLabelsFormat* format, const std::string& text, int angle,
                            bool exponent)
{
    TAxisLabelsFormat& shape = format ? *format : *labels_->Format();
    bool centred = false;
    TRect r = LabelRect(x, y, format, text, angle, exponent, &centred);
    angle = ((angle % 360) + 360) % 360;
    const int depth = IsDepthAxis ? z : DepthPos;
    // A canvas that turns by itself takes the depth; the others get the rectangle projected.
    TRect place = Normalized(r);
    if (Is3D() && !chart_->Canvas().SupportsFullRotation()) {
        TRect projected;
        chart_->Canvas().ProjectRect(r, depth, projected);
        // Two boxes for two questions: the wide one covers the ways the text might be aligned and
        // is used against the panel and the rows; the tighter one at the middle is used against
        // other labels, where the wide one would drop labels that do not really meet.
        const TRect shown = ShownLabelBox(r, projected, angle);
        place = TextAtMiddle(r, projected, angle);
        r = projected;
        // A zoomed or turned projection may carry a label past the panel's border: as a zoomed
        // flat chart leaves out the labels beyond its range, it is left out, not cut.
        const TRect& panel = chart_->PanelBounds;
        const int b = chart_->BorderAndBevelWidth();
        if (!panel.IsEmpty() &&
            !RectInside(shown, {panel.Left + b, panel.Top + b, panel.Right - b, panel.Bottom - b}))
            return;
        // Nor does it stand in the rows a data table keeps inside the panel.
        for (const TRect& rows : rowsToAvoid_)
            if (Overlaps(shown, rows)) return;
    }
    // An axis seen edge on brings its labels onto one another: the first of them stays.
    if (labelPlaces_ && !labelPlaces_->Take(place)) return;
    // A detached copy takes the text, so painting a label does not repaint the chart.
    std::optional<TAxisLabelsFormat> own;
    TAxisLabelsFormat* copy = nullptr;
    // Compared by address: the shared copy serves labels painted with the axis's own format in the
    // running pass. A hovered label, a label with its own format and the title get a copy of their
    // own.
    if (labelCopyPass && labelCopyPass->Axis == this && &shape == labels_->Format()) {
        if (!labelCopyPass->Copy) {
            labelCopyPass->Copy = std::make_unique<TAxisLabelsFormat>();
            labelCopyPass->Copy->Assign(&shape);
            labelCopyPass->CopiedBounds = labelCopyPass->Copy->Bounds;
        }
        copy = labelCopyPass->Copy.get();
        // What painting the last label left: its place.
        copy->Bounds = labelCopyPass->CopiedBounds;
    } else {
        copy = &own.emplace();
        copy->Assign(&shape);
    }
    TAxisLabelsFormat& label = *copy;
    std::string shown = text;
    int labelZ = depth;
    // The hook may move the label, change its text or refuse it. It runs after the label's place
    // was taken, so a refused label still keeps others out of that place.
    if (OnDrawLabel) {
        bool draw = true;
        OnDrawLabel(this, r.Left, r.Top, labelZ, shown, draw);
        if (!draw) return;
    }
    if (!Is3D() && shape_ && shape_->Visible() && !shape_->Transparent() &&
        !RectInside(Normalized(r), shape_->Bounds))
        return;
    // The text goes in before the size is calculated, as the hook may have changed it; the size
    // measured in LabelRect belongs to the text as it was passed in.
    label.SetText(shown);
    label.CalcSize(chart_);
    const std::size_t e = shown.find_first_of("Ee");
    if (exponent && e != std::string::npos) {
        PaintExponentLabel(r, label, shown, e, centred);
        return;
    }
    label.DrawInPanel(chart_, r, labelZ, angle);
}

// Paints "5E3" as 5 with a small raised 3: the text is cut at ePos and the letter itself is
// dropped. ePos must therefore be the index of a character in text.
void TChartAxis::PaintExponentLabel(const TRect& r, TAxisLabelsFormat& format, const std::string& text,
                                    std::size_t ePos, bool centred)
{
    TCanvas3D& canvas = chart_->Canvas();
    int x = r.Left, y = r.Top;
    if (!format.Transparent()) {
        x += format.Margins()->ComputedMargins.Left;
        y += format.Margins()->ComputedMargins.Top;
    }
    const std::string mantissa = text.substr(0, ePos);
    const std::string power = text.substr(ePos + 1);
    canvas.AssignFont(*format.Font());
    canvas.SetTextAlign(TA_LEFT);
    // Taken while the full-size font is still set; a line height of 16 raises the power by 6. The
    // mantissa's width must be read before the font changes too, or the power would start too far
    // left.
    const int raise = canvas.TextHeight("W") / 2 - 2;
    canvas.TextOut(x, y, mantissa);
    x += canvas.TextWidth(mantissa);
    // Three quarters of the label's size: 9 for a font of 12. From here on TextWidth measures the
    // small font, which is the one the power is painted in.
    canvas.AssignFontSize(*format.Font(), format.Font()->GetSizeFloat() * 0.75f);
    if (centred) x += canvas.TextWidth(power) / 2;
    canvas.TextOut(x, y - raise, power);
}

// Bounds may still hold the place from an earlier drawing, so a hidden or empty title is ruled out
// before it is looked at.
bool TChartAxisTitle::HitTest(int x, int y) const
{
    return Visible() && !Caption().empty() && ContainsPoint({x, y}, Bounds);
}

// Returns the index of the first recorded label whose box holds the point, edges included, or -1.
// It relies on the items and positions left by the last drawing, and changes the canvas font while
// measuring.
int TChartAxis::HoverLabelAt(int x, int y)
{
    if (!chart_ || items_->Count() == 0) return -1;
    // Outward is down for a bottom axis, up for a top one, left and right likewise.
    const int outward = (horizontal_ ? !otherSide_ : otherSide_) ? 1 : -1;
    if (!Is3D()) {
        // Every label's band starts at the axis line or the labels' position and reaches outward
        // only: a mouse on the inner side (over the plot, on most moves) needs no text measured.
        const int across = horizontal_ ? y : x;
        // A bottom axis at 300 with labels at 307 answers at once for y = 250. In a projected view
        // the mouse is not in flat coordinates, so this shortcut is not taken there.
        if (outward > 0 ? across < std::min(AxisPos, LabelsPos) : across > std::max(AxisPos, LabelsPos)) return -1;
    }
    TCanvas3D& canvas = chart_->Canvas();
    for (int i = 0; i < items_->Count(); ++i) {
        TAxisItem* item = items_->Item(i);
        canvas.AssignFont(*item->EffectiveFormat()->Font());
        const int w = canvas.TextWidth(item->Text()), h = canvas.TextHeight("W");
        const int extent = horizontal_ ? h : w;
        // The band runs from the axis line across the gap to the far side of the text, so the
        // mouse need not be on the letters: AxisPos 300, LabelsPos 307 and a height of 16 give 300
        // to 323.
        const int c0 = std::min({AxisPos, LabelsPos, LabelsPos + outward * extent});
        const int c1 = std::max({AxisPos, LabelsPos, LabelsPos + outward * extent});
        const int along = horizontal_ ? w / 2 : h / 2;
        TRect r = horizontal_ ? TRect{item->LabelPos - along, c0, item->LabelPos + along, c1}
                              : TRect{c0, item->LabelPos - along, c1, item->LabelPos + along};
        if (Is3D()) {
            TRect projected;
            canvas.ProjectRect(r, IsDepthAxis ? 0 : DepthPos, projected);
            r = Normalized(projected);
        }
        if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) return i;
    }
    return -1;
}
