/*
 * Draws a cross-hair over a chart and lets the mouse or arrow keys move it. The axis values are
 * the lasting position and the pixels are worked out from them, so a move turns the new pixel into
 * values, may replace these with those of a series point, then derives the pixels again and
 * repaints. Painting follows the same path, and the first paint must come before values turn into
 * pixels at all. The free functions at the top supply axis choice, nearest-value search and
 * clipping to the room the chart leaves.
 */
#include "chart/tools/DuvCursorTool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"

namespace {

// Takes the place of the tool's own pen colour when the chart is monochrome; its three channels
// are equal, so it is a neutral grey.
constexpr TColor MonochromeCursorColor = 0xC0C0C0;

// Compares without regard to case. The length test comes first so that b is not read past its end,
// and the casts matter because tolower is undefined for negative char values.
bool SameText(const std::string& a, const char* b)
{
    if (a.size() != std::char_traits<char>::length(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The series' own "Z" list; none for a series of X and Y only.
const TChartValueList* ZListBeyondXY(const TCustomChartSeries& series)
{
    const TChartValueLists& lists = series.ValueLists();
    // Starting at 2 passes over the first two lists, so neither can be taken for the extra one,
    // whatever its name.
    for (int i = 2; i < lists.Count(); ++i)
        if (SameText(lists[i]->Name(), "Z")) return lists[i];
    return nullptr;
}

// Which of the two axes a side takes: the other side's axis only when every active series
// there is on it and none on the usual one.
TChartAxis* DefaultAxis(TCustomAxisPanel* chart, TChartAxis* usual, TChartAxis* other)
{
    bool onUsual = false, onOther = false;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* series = chart->GetSeries(i);
        if (!series->Active()) continue;
        onUsual = onUsual || series->UsesAxis(usual);
        onOther = onOther || series->UsesAxis(other);
    }
    // With no active series both flags stay false and the usual axis wins; it also wins when one
    // series is on each axis.
    return onOther && !onUsual ? other : usual;
}

// A hidden axis counts as 0 wide, so the annotation then starts right at the axis position.
int AxisLineWidth(const TChartAxis& axis) { return axis.Axis()->Visible() ? axis.Axis()->Width() : 0; }

// Cuts the segment a-b to r; false when nothing of it lies inside.
bool ClipSegment(TPoint& a, TPoint& b, const TRect& r)
{
    // The segment is a + t * (b - a), and t0 .. t1 is the part still inside after each edge. For a
    // (0,5), b (20,5) and r from 5 to 15 across and 0 to 10 down, the left edge raises t0 to 0.25
    // and the right one lowers t1 to 0.75, which leaves (5,5) to (15,5).
    double t0 = 0, t1 = 1;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.X - r.Left), static_cast<double>(r.Right - a.X),
                         static_cast<double>(a.Y - r.Top), static_cast<double>(r.Bottom - a.Y)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // A zero here means the segment runs parallel to this edge, so dividing is impossible:
            // it is either wholly outside it or not cut by it. A single point has four zeros and
            // is kept when it lies inside.
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both new ends are measured from the old a, which the next line overwrites.
    const TPoint from = a;
    a = {from.X + static_cast<int>(std::lround(t0 * dx)), from.Y + static_cast<int>(std::lround(t0 * dy))};
    b = {from.X + static_cast<int>(std::lround(t1 * dx)), from.Y + static_cast<int>(std::lround(t1 * dy))};
    return true;
}

// Whether the rectangle r, projected at depth z when in 3D, lies inside room.
bool ProjectedInside(TCanvas3D& canvas, const TRect& r, bool is3D, int z, const TRect& room)
{
    // Testing the four corners is enough: a shape with straight edges whose corners all lie in a
    // rectangle lies in it as a whole.
    for (const int x : {r.Left, r.Right})
        for (const int y : {r.Top, r.Bottom}) {
            TPoint p{x, y};
            if (is3D) canvas.Project(x, y, z, p);
            if (!PointInRectP(room, p)) return false;
        }
    return true;
}

// A cursor line at depth z, projected: a zoomed 3D chart reaches past the room its titles and
// legend leave it, and the line stops there instead of running through them.
void CursorLine3D(TCustomAxisPanel& chart, TCanvas3D& canvas, int x0, int y0, int x1, int y1, int z)
{
    TPoint a, b;
    canvas.Project(x0, y0, z, a);
    canvas.Project(x1, y1, z, b);
    const TRect& room = chart.ChartRoom;
    // An empty room sets no limit, and a canvas with full rotation is left to draw the line
    // itself. Otherwise the cheaper clipping is needed just when an end falls outside the room.
    if (room.IsEmpty() || canvas.SupportsFullRotation() || (PointInRectP(room, a) && PointInRectP(room, b))) {
        if (y0 == y1) canvas.HorizLine3D(x0, x1, y0, z);
        else canvas.VertLine3D(x0, y0, y1, z);
        return;
    }
    if (!ClipSegment(a, b, room)) return;
    // The ends are already projected and cut, so a plain line joins them; the 3D line calls would
    // project them a second time.
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
}

}  // namespace

// Gives null when the tool has neither series nor chart, so callers test the result before reading
// the axis.
TChartAxis* ToolHorizAxis(const TDuvCustomToolSeries& tool)
{
    if (tool.Series()) return tool.GetHorizAxis();
    TCustomAxisPanel* chart = tool.ParentChart();
    return chart ? DefaultAxis(chart, chart->BottomAxis(), chart->TopAxis()) : nullptr;
}

TChartAxis* ToolVertAxis(const TDuvCustomToolSeries& tool)
{
    if (tool.Series()) return tool.GetVertAxis();
    TCustomAxisPanel* chart = tool.ParentChart();
    return chart ? DefaultAxis(chart, chart->LeftAxis(), chart->RightAxis()) : nullptr;
}

int NearestIndexScan(const double* values, int first, int last, double target)
{
    int best = -1;
    double bestDistance = 0;
    for (int i = first; i <= last; ++i) {
        const double d = std::fabs(target - values[i]);
        // The first distance that is a number becomes the best; after that a NaN compares false
        // and is passed over. The strict comparison keeps the lower index on a tie: for values 1,
        // 3, 3 and target 2 all distances are 1 and the first index is returned.
        if (best < 0 ? !std::isnan(d) : d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int NearestIndexAscending(const double* values, int first, int last, double target)
{
    // Infinities and gaps make every distance equal or undefined: the walk decides those.
    if (first > last || !std::isfinite(target)) return NearestIndexScan(values, first, last, target);
    const double* begin = values + first;
    const double* end = values + last + 1;
    // Finds the first value not below the target; the nearest is this one or its left neighbour.
    // For 1, 4, 4, 9 and target 6 it finds 9, which is 3 away against 2 for the 4, and the last
    // search then goes back to the first 4, index 1.
    const double* right = std::lower_bound(begin, end, target);
    if (right == begin) return first;
    const double* left = right - 1;
    // The end test must come first, since a target above all values leaves nothing to read at
    // right. A tie falls through to the left value, in line with the scan.
    if (right != end && *right - target < target - *left) return static_cast<int>(right - values);
    // The left value may repeat: its first place is the lower index.
    return static_cast<int>(std::lower_bound(begin, right, *left) - values);
}

// ---------------------------------------------------------------- cursor

const TClassInfo* CursorToolClassInfo() { return &TCursorTool::StaticClass(); }

TCursorTool::TCursorTool(TComponent* owner) : TDuvCustomToolSeries(owner) {}

// Leaves the chart while the members still exist: inside the destructor the call reaches this
// class's own SetParentChart, which takes cross_ off the overlay.
TCursorTool::~TCursorTool() { SetParentChart(nullptr); }

void TCursorTool::DeclareProperties(TPropertyDeclarer<TCursorTool>& p)
{
    using C = TCursorTool;
    using E = TCustomChartElement;
    // The defaults from here on repeat the initial values of the fields in the class declaration,
    // so the two have to change together.
    p.Integer("ClickTolerance", &C::ClickTolerance, &C::SetClickTolerance).Default(3);
    p.Boolean("FollowMouse", &C::FollowMouse, &C::SetFollowMouse).Default(false);
    p.Boolean("FullRepaint", &C::FullRepaint, &C::SetFullRepaint).Default(false);
    p.Integer("HorizSize", &C::HorizSize, &C::SetHorizSize).Default(0);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Component("Series", &TDuvCustomToolSeries::Series, &C::SetSeries);
    p.Integer("ScopeSize", &C::ScopeSize, &C::SetScopeSize).Default(4);
    p.Enum("ScopeStyle", &C::ScopeStyle, &C::SetScopeStyle).Default(scsRectangle);
    p.Boolean("Snap", &C::Snap, &C::SetSnap).Default(false);
    p.Enum("SnapStyle", &C::SnapStyle, &C::SetSnapStyle).Default(ssDefault);
    p.Enum("Style", &C::Style, &C::SetStyle).Default(cssBoth);
    p.Boolean("UseSeriesZ", &C::UseSeriesZ, &C::SetUseSeriesZ).Default(false);
    p.Integer("VertSize", &C::VertSize, &C::SetVertSize).Default(0);
    p.Event("OnChange", &C::OnChange);
    p.Event("OnSnapChange", &C::OnSnapChange);
}

std::string TCursorTool::GetDescription() const { return DuvMsgToolCursor; }
std::string TCursorTool::GetSummary() const { return DuvMsgToolCursorSummary; }

TAnnotationTool* TCursorTool::AxisAnnotation()
{
    // Painting and GetChildren look at annotation_ directly, so neither of them creates an
    // annotation; asking through this method does.
    if (!annotation_) annotation_ = CreateToolAnnotation(this, ParentChart());
    return annotation_;
}

void TCursorTool::SetAxisAnnotation(const TAnnotationTool* value)
{
    // Assign passes the source's annotation straight here, so copying from a cursor without one
    // frees the annotation this tool had.
    if (!value) {
        if (TAnnotationTool* own = annotation_) own->Free();
        RequestRepaint();
        return;
    }
    // Copies the content into the tool's own annotation, made now if need be; the caller keeps
    // ownership of value. Passing the tool's own one changes nothing.
    if (value != annotation_.Get()) AxisAnnotation()->Assign(value);
}

void TCursorTool::AdoptAnnotation(TAnnotationTool* annotation)
{
    // Makes the tool the owner, which matters for an annotation read from a stream, as ReadState
    // finds it among the components of the tool's owner.
    if (annotation->Owner() != this) InsertComponent(annotation);
    annotation->NotStreamed = true;
    annotation->ShowInEditor = false;
    annotation_ = annotation;
    annotation->AttachForDrawing(ParentChart());
}

void TCursorTool::GetChildren(const TGetChildProc& proc, TComponent*)
{
    if (annotation_) proc(annotation_);
}

void TCursorTool::ReadState(TReader& reader)
{
    // A stored annotation replaces one made before; it arrives as the first child read.
    if (TAnnotationTool* made = annotation_) made->Free();
    TComponent* owner = Owner();
    // The count is taken after the old annotation is freed and before reading, so it marks where
    // new components begin. With 5 components before, one added by the read sits at index 5, where
    // the loop starts.
    const int before = owner ? owner->ComponentCount() : 0;
    TDuvCustomToolSeries::ReadState(reader);
    if (!owner) return;
    for (int i = before; i < owner->ComponentCount(); ++i)
        if (auto* annotation = dynamic_cast<TAnnotationTool*>(owner->Components(i))) {
            // The loop ends here because adopting gives the component another owner, and the list
            // being walked is that of the old one.
            AdoptAnnotation(annotation);
            return;
        }
}

void TCursorTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomToolSeries::SetParentChart(value);
    // While the tool is being destroyed the painter joins no chart, whatever value is, so the
    // overlay does not call back into a dying tool.
    cross_.Join(HasState(csDestroying) ? nullptr : value, TPanelLayer::Overlay);
    if (HasState(csDestroying)) return;
    if (annotation_ && value) {
        annotation_->AttachForDrawing(value);
        value->Invalidate();
    }
}

void TCursorTool::SetScopeStyle(TScopeCursorStyle value)
{
    if (scopeStyle_ == value) return;
    scopeStyle_ = value;
    RequestRepaint();
}

void TCursorTool::SetStyle(TCursorToolStyle value)
{
    if (style_ == value) return;
    style_ = value;
    // The style decides which values a snap may write and, with ssDefault, which ones it compares,
    // so the nearest point has to be looked up again.
    SnapToPoint();
    RequestRepaint();
}

void TCursorTool::SetSeries(TCustomChartSeries* value)
{
    TDuvCustomToolSeries::SetSeries(value);
    // The index belonged to the former series. Without the reset, the same index in the new one
    // would not raise OnSnapChange, and the arrow keys would step on from it.
    lastSnap_ = -1;
    if (value && !HasState(csLoading | csReading)) {
        SnapToPoint();
        RequestRepaint();
    }
}

void TCursorTool::SetXValue(double value)
{
    // Takes the value as given, without snapping to a point. Before the first paint the pixel
    // position is left alone and follows at that paint.
    xValue_ = value;
    xKnown_ = true;
    ScreenFromValues();
    RequestRepaint();
}

void TCursorTool::SetYValue(double value)
{
    yValue_ = value;
    yKnown_ = true;
    ScreenFromValues();
    RequestRepaint();
}

void TCursorTool::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TCursorTool*>(source)) {
        // The annotation, the bounds switch and the position are not among the declared
        // properties, so they are copied by hand. The pixel position is left out, being derived
        // from the values.
        SetAxisAnnotation(other->annotation_);
        BoundToChartRect = other->BoundToChartRect;
        xValue_ = other->xValue_;
        yValue_ = other->yValue_;
        xKnown_ = other->xKnown_;
        yKnown_ = other->yKnown_;
    }
    TDuvCustomToolSeries::Assign(source);
}

// ---------------------------------------------------------------- geometry

TRect TCursorTool::Bounds()
{
    TRect bounds;
    TCustomAxisPanel* chart = ParentChart();
    TChartAxis* h = ToolHorizAxis(*this);
    TChartAxis* v = ToolVertAxis(*this);
    if (BoundToChartRect && chart) bounds = chart->ChartRect;
    else if (h && v) bounds = {h->PixelStart, v->PixelStart, h->PixelEnd, v->PixelEnd};
    // The handler runs last and so has the final say, even over the empty rectangle left when no
    // axes are found. It runs on hit tests, moves and paints, often more than once for each.
    if (OnCalcBounds) OnCalcBounds(this, bounds);
    return bounds;
}

TRect TCursorTool::NarrowedBounds()
{
    TRect r = Bounds();
    // A size of 0 leaves the line at full length; otherwise it is half the length, so 20 with the
    // cross at 100 gives 80 to 120. The result is not cut back to Bounds.
    if (horizSize_ != 0) {
        r.Left = x_ - horizSize_;
        r.Right = x_ + horizSize_;
    }
    if (vertSize_ != 0) {
        r.Top = y_ - vertSize_;
        r.Bottom = y_ + vertSize_;
    }
    return r;
}

int TCursorTool::CursorDepth() const
{
    TCustomChartSeries* series = Series();
    if (useSeriesZ_ && series) {
        // A free cursor lies at the front depth of its series. A snapping one takes the depth of
        // its nearest point when the series has Z values, and the middle of the series when it has
        // none or no point is found.
        if (!snap_) return series->StartZ;
        const TChartValueList* z = ZListBeyondXY(*series);
        const int index = z ? NearestPoint() : -1;
        TCustomAxisPanel* chart = ParentChart();
        if (index >= 0 && chart && index < z->Count()) return chart->DepthAxis()->CalcPosValue(z->GetValueAt(index));
        return series->MiddleZ;
    }
    return static_cast<int>(std::lround(z_));
}

int TCursorTool::NearestPoint() const
{
    TCustomChartSeries* series = Series();
    if (!series) return -1;
    const TChartValueList* xs = series->XValues();
    const TChartValueList* ys = series->YValues();
    if (!xs || !ys) return -1;
    // The shorter list sets the limit, so an index found here can be read from both X and Y. If
    // LastVisibleIndex is -1 the range is 0 .. -1, and the result is -1.
    const int count = std::min(xs->Count(), ys->Count());
    const int first = std::max(series->FirstVisibleIndex, 0);
    const int last = std::min(series->LastVisibleIndex, count - 1);
    if (count == 0 || first > last) return -1;
    TSnapStyle by = snapStyle_;
    // A lone horizontal line looks for the nearest Y and a lone vertical one for the nearest X.
    // The other styles keep ssDefault and go on to the distance over both values.
    if (by == ssDefault) {
        if (style_ == cssHorizontal) by = ssHorizontal;
        else if (style_ == cssVertical) by = ssVertical;
    }
    if (by == ssVertical) {
        // Halving the range needs sorted values, which the list's order vouches for; Y values
        // carry no such check here and are walked.
        if (xs->Order() == loAscending) return NearestIndexAscending(xs->Values(), first, last, xValue_);
        return NearestIndexScan(xs->Values(), first, last, xValue_);
    }
    if (by == ssHorizontal) return NearestIndexScan(ys->Values(), first, last, yValue_);
    // Both values: the distance in axis units, to the Z values where the series has them.
    const TChartValueList* zs = ZListBeyondXY(*series);
    const double* x = xs->Values();
    // The Z values stand in for Y when they cover all points, since a shorter list could be read
    // past its end.
    const double* v = zs && zs->Count() >= count ? zs->Values() : ys->Values();
    int best = -1;
    double bestDistance = 0;
    for (int i = first; i <= last; ++i) {
        const double dx = xValue_ - x[i], dy = yValue_ - v[i];
        // The distance is in axis units, not pixels, so the axis with the larger numbers weighs
        // more. From (10, 5) the point (12, 5) is 2 away and beats (10, 8), which is 3 away,
        // however far apart they look on the screen.
        const double d = std::sqrt(dx * dx + dy * dy);
        if (best < 0 ? !std::isnan(d) : d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int TCursorTool::SnapToPoint()
{
    if (!Series() || !snap_) return -1;
    const int index = NearestPoint();
    // Without a point to snap to, the values stay where the move put them.
    if (index < 0) return -1;
    const double x = Series()->XValues()->GetValueAt(index);
    const double y = Series()->YValues()->GetValueAt(index);
    // A style with one line takes one coordinate of the point, and the other value keeps what it
    // had.
    if (style_ != cssHorizontal) {
        xValue_ = x;
        xKnown_ = true;
    }
    if (style_ != cssVertical) {
        yValue_ = y;
        yKnown_ = true;
    }
    return index;
}

void TCursorTool::RedoPosition(int x, int y)
{
    TChartAxis* h = ToolHorizAxis(*this);
    TChartAxis* v = ToolVertAxis(*this);
    if (!h || !v) return;
    // In 3D the mouse point is first brought back to the cursor's own depth, because the axes
    // convert flat positions. This has to happen before either value is read.
    if (useSeriesZ_ && ParentChart() && ParentChart()->View3D()) ParentChart()->Canvas().Unproject(x, y, CursorDepth());
    // A dragged vertical line leaves Y alone and a dragged horizontal one leaves X alone. When
    // nothing is dragged, as when following the mouse, both values are set.
    if (part_ != TCursorToolPart::ctpVertical) {
        yValue_ = v->CalcPosPoint(y);
        yKnown_ = true;
    }
    if (part_ != TCursorToolPart::ctpHorizontal) {
        xValue_ = h->CalcPosPoint(x);
        xKnown_ = true;
    }
}

void TCursorTool::ScreenFromValues()
{
    TChartAxis* h = ToolHorizAxis(*this);
    TChartAxis* v = ToolVertAxis(*this);
    // Does nothing until the first paint. A coordinate whose value is not known yet keeps its
    // pixel.
    if (!painted_ || !h || !v) return;
    if (xKnown_) x_ = h->CalcPosValue(xValue_);
    if (yKnown_) y_ = v->CalcPosValue(yValue_);
}

void TCursorTool::CalcScreenPositions()
{
    TChartAxis* h = ToolHorizAxis(*this);
    TChartAxis* v = ToolVertAxis(*this);
    if (!painted_ || !h || !v) return;
    ScreenFromValues();
    // The usual case ends here; the rest runs while a value is still missing.
    if (xKnown_ && yKnown_) return;
    // A cursor never placed starts at the centre (at the corner when it follows the mouse).
    if (!xKnown_) x_ = followMouse_ ? 0 : h->PixelCentre;
    if (!yKnown_) y_ = followMouse_ ? 0 : v->PixelCentre;
    // The starting pixels become axis values, snapping may then move those, and the pixels are
    // derived once more, so OnChange gets a position and values that agree.
    RedoPosition(x_, y_);
    const int index = SnapToPoint();
    ScreenFromValues();
    Changed(index);
}

TCursorToolPart TCursorTool::CursorPartAt(int x, int y)
{
    if (!PointInRect(NarrowedBounds(), x, y)) return TCursorToolPart::ctpNone;
    if (useSeriesZ_ && ParentChart() && ParentChart()->View3D()) ParentChart()->Canvas().Unproject(x, y, CursorDepth());
    const bool nearY = std::abs(y - y_) <= clickTolerance_;
    const bool nearX = std::abs(x - x_) <= clickTolerance_;
    // The crossing is tested before the single lines, otherwise one line would win there and the
    // cross could not be dragged as a whole. With a tolerance of 3 and the cross at (100, 50), a
    // press at (102, 52) takes both and one at (102, 70) the vertical line.
    if ((style_ == cssBoth || style_ == cssScope || style_ == cssScopeOnly) && nearX && nearY)
        return TCursorToolPart::ctpBoth;
    if (style_ != cssVertical && style_ != cssScopeOnly && nearY) return TCursorToolPart::ctpHorizontal;
    if (style_ != cssHorizontal && style_ != cssScopeOnly && nearX) return TCursorToolPart::ctpVertical;
    return TCursorToolPart::ctpNone;
}

bool TCursorTool::NeedsFullRepaint() const
{
    TCustomAxisPanel* chart = ParentChart();
    // Moved uses this answer to pick the layer to repaint and DrawCursor to pick the pen, so both
    // must see the same one for a given state.
    if (fullRepaint_ || !chart || !chart->Canvas().CanDrawDirect()) return true;
    return annotation_ && annotation_->Active() && annotation_->Shape().Visible();
}

void TCursorTool::Changed(int valueIndex)
{
    if (OnChange) OnChange(this, x_, y_, xValue_, yValue_, Series(), valueIndex);
}

// ---------------------------------------------------------------- drawing

void TCursorTool::DrawScope(TCanvas3D& canvas, bool is3D, int z)
{
    // Like the cursor's lines, the scope stops at the room the titles and legend leave: a zoomed
    // 3D chart would carry it into them.
    const TRect& room = ParentChart()->ChartRoom;
    // The scope's half width and half height with its outer arms: size 4 and HorizSize 20 reach 24
    // pixels to each side.
    const int across = scopeSize_ + horizSize_, along = scopeSize_ + vertSize_;
    const bool clipped = !room.IsEmpty() && !canvas.SupportsFullRotation() &&
                         !ProjectedInside(canvas, {x_ - across, y_ - along, x_ + across, y_ + along}, is3D, z, room);
    // A polygon clips alike on every canvas (a rectangle's clip differs by a pixel between them).
    const TPointArray outline{{room.Left, room.Top}, {room.Right + 1, room.Top}, {room.Right + 1, room.Bottom + 1},
                              {room.Left, room.Bottom + 1}};
    // The outline goes one pixel past Right and Bottom so that the pixels on those two edges stay
    // within the clip.
    if (clipped) canvas.ClipToPolygon(outline, 4, false);
    // Undoes the clip on each way out, including the early return of the camera style; a clip left
    // behind would cut whatever is drawn next.
    const TScopeGuard unclip([&canvas, clipped] {
        if (clipped) canvas.Unclip();
    });
    const TRect s{x_ - scopeSize_, y_ - scopeSize_, x_ + scopeSize_, y_ + scopeSize_};
    auto horizontal = [&](int x0, int x1, int y) {
        if (is3D) canvas.HorizLine3D(x0, x1, y, z);
        else canvas.HorizLine(x0, x1, y);
    };
    auto vertical = [&](int x, int y0, int y1) {
        if (is3D) canvas.VertLine3D(x, y0, y1, z);
        else canvas.VertLine(x, y0, y1);
    };
    auto rectangle = [&](const TRect& r) {
        if (is3D) canvas.RectangleWithZ(r, z);
        else canvas.RectangleRect(r);
    };
    // The camera is an outer frame with a small cross in the middle. With size 4 and HorizSize 20
    // the frame reaches 24 pixels to each side and the cross 4. It has no outer arms, hence the
    // return.
    if (scopeStyle_ == scsCamera) {
        rectangle({s.Left - horizSize_, s.Top - vertSize_, s.Right + horizSize_, s.Bottom + vertSize_});
        horizontal(s.Left, s.Right, y_);
        vertical(x_, s.Top, s.Bottom);
        return;
    }
    // The four arms begin at the edge of the scope and run outward, leaving its inside open; with
    // a size of 0 they have no length.
    horizontal(s.Left - horizSize_, s.Left, y_);
    horizontal(s.Right, s.Right + horizSize_, y_);
    vertical(x_, s.Top - vertSize_, s.Top);
    vertical(x_, s.Bottom, s.Bottom + vertSize_);
    switch (scopeStyle_) {
    case scsRectangle: rectangle(s); break;
    case scsCircle:
        if (is3D) canvas.EllipseWithZRect(s, z);
        else canvas.EllipseRect(s);
        break;
    case scsDiamond: canvas.RhombusRect(s, z, z); break;
    case scsEmpty:
    case scsCamera: break;
    }
}

void TCursorTool::DrawCursor()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // Without a clear brush the scope's rectangle or circle would be filled and hide the points
    // under it.
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    // The plain canvas shows the cross-hair inverted; elsewhere it is drawn plainly, on whole
    // pixels as the inverted one.
    const bool inverted = !NeedsFullRepaint() && chart->InvertsNatively();
    const bool plainLines = !NeedsFullRepaint() && !inverted;
    // Monochrome comes before the inverting pen, so such a chart gets the fixed grey even where
    // inverting is possible.
    if (chart->Monochrome()) {
        canvas.Pen().SetColor(MonochromeCursorColor);
        canvas.ApplyPen();
    } else if (inverted) {
        chart->ApplyInvertingPen(Pen());
    } else {
        canvas.AssignPen(Pen());
    }
    if (plainLines) canvas.SetFastLineMode(true);
    // Fast line mode belongs to the shared canvas, so it is switched off again however this method
    // ends.
    const TScopeGuard smoothAgain([&canvas, plainLines] {
        if (plainLines) canvas.SetFastLineMode(false);
    });
    const bool is3D = chart->View3D();
    const int z = is3D ? CursorDepth() : 0;
    if (style_ != cssScopeOnly) {
        // The full bounds decide whether a line shows at all, and the narrowed ones how long it
        // is. A cross whose value has scrolled out of the axis range thus loses that line.
        const TRect b = Bounds();
        const TRect n = NarrowedBounds();
        if (style_ == cssScope && scopeStyle_ != scsEmpty) DrawScope(canvas, is3D, z);
        if (style_ != cssVertical && b.Top <= y_ && y_ <= b.Bottom) {
            if (is3D) CursorLine3D(*chart, canvas, n.Left, y_, n.Right, y_, z);
            else canvas.HorizLine(n.Left, n.Right, y_);
        }
        if (style_ != cssHorizontal && b.Left <= x_ && x_ <= b.Right) {
            if (is3D) CursorLine3D(*chart, canvas, x_, n.Top, x_, n.Bottom, z);
            else canvas.VertLine(x_, n.Top, n.Bottom);
        }
    } else if (scopeStyle_ != scsEmpty) {
        DrawScope(canvas, is3D, z);
    }
    if (annotation_ && annotation_->Active() && annotation_->Shape().Visible()) DrawAnnotation();
    // Puts the shared pen back to plain copying, so that an inverting mode does not carry over to
    // whatever draws next.
    canvas.Pen().SetMode(pmCopy);
    canvas.ApplyPen();
}

void TCursorTool::DrawAnnotation()
{
    TCustomAxisPanel* chart = ParentChart();
    TChartAxis* h = ToolHorizAxis(*this);
    TChartAxis* v = ToolVertAxis(*this);
    if (!h || !v) return;
    TAnnotationTool& note = *annotation_;
    // A cursor with a vertical line shows its X value at the horizontal axis; a lone horizontal
    // line shows its Y value at the vertical axis.
    const bool vertical = style_ != cssHorizontal;
    note.SetText(vertical ? h->FormatLabelValue(xValue_) : v->FormatLabelValue(yValue_));
    TTextShape& shape = note.Shape();
    // The size depends on the text, so it is computed after SetText and before the placing below.
    // A note 40 wide with the cross at 100 starts at 80 and is centred on the line.
    shape.CalcSize(chart);
    const int w = shape.BoundsWidth(), height = shape.BoundsHeight();
    int left = 0, top = 0;
    if (vertical) {
        left = x_ - w / 2;
        top = h->AxisPos + AxisLineWidth(*h);
    } else {
        top = y_ - height / 2;
        left = v->AxisPos + AxisLineWidth(*v) - w;
    }
    // The annotation places itself relative to the panel.
    note.SetLeft(left - chart->PanelBounds.Left);
    note.SetTop(top - chart->PanelBounds.Top);
    note.DrawAnnotation(chart);
}

void TCursorTool::PaintCross()
{
    if (!Active() || !ParentChart()) return;
    // Must be set before the next call, which returns at once while it is false.
    painted_ = true;
    CalcScreenPositions();
    DrawCursor();
}

// ---------------------------------------------------------------- mouse

TEventReply TCursorTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return TEventReply::PassOn;
    switch (kind) {
    case TMouseEventKind::Down:
        // A cursor that follows the mouse needs no grabbing, so presses go on to the chart.
        if (followMouse_) return TEventReply::PassOn;
        part_ = CursorPartAt(x, y);
        return part_ == TCursorToolPart::ctpNone ? TEventReply::PassOn : TEventReply::CancelChart;
    case TMouseEventKind::Up: {
        // Remembers the drag before clearing it: the release that ends a drag is kept from the
        // chart, and other releases pass.
        const bool dragging = part_ != TCursorToolPart::ctpNone;
        part_ = TCursorToolPart::ctpNone;
        return dragging ? TEventReply::CancelChart : TEventReply::PassOn;
    }
    case TMouseEventKind::Move: break;
    }
    const bool dragging = part_ != TCursorToolPart::ctpNone;
    if ((dragging || followMouse_) && PointInRect(Bounds(), x, y)) {
        // First the raw position, then the snap that may replace it, then the repaint and events.
        // SnapToPoint starts from the values RedoPosition has just set.
        RedoPosition(x, y);
        Moved(SnapToPoint());
        return dragging ? TEventReply::CancelChart : TEventReply::PassOn;
    }
    // A drag that leaves the bounds stops moving the cross but still holds the mouse until the
    // button is released.
    if (dragging) return TEventReply::CancelChart;
    const TCursorToolPart part = CursorPartAt(x, y);
    switch (part) {
    // The pointer shows the direction of movement, not of the line: a horizontal line is dragged
    // up and down.
    case TCursorToolPart::ctpHorizontal: chart->SetCursor(crVSplit); break;
    case TCursorToolPart::ctpVertical: chart->SetCursor(crHSplit); break;
    case TCursorToolPart::ctpBoth: chart->SetCursor(crSizeAll); break;
    case TCursorToolPart::ctpNone: break;
    }
    return part == TCursorToolPart::ctpNone ? TEventReply::PassOn : TEventReply::CancelChart;
}

void TCursorTool::Moved(int index)
{
    // Comes first so that the repaint and both events see the new pixels. The callers have made
    // sure there is a chart.
    ScreenFromValues();
    // The annotation sits in the live layer's way; otherwise the overlay alone is drawn again.
    ParentChart()->RepaintLayer(NeedsFullRepaint() ? TPanelLayer::Live : TPanelLayer::Overlay);
    Changed(index);
    // OnChange is raised on each move, but this one just when the snapped index differs from the
    // last. Going from a point to none, index -1, counts as a difference too.
    if (OnSnapChange && index != lastSnap_) OnSnapChange(this, x_, y_, xValue_, yValue_, Series(), index);
    lastSnap_ = index;
}

// ---------------------------------------------------------------- keys

TEventReply TCursorTool::HandleKeyEvent(TKeyEventKind kind, int& key, TShiftState shift, char& keyChar)
{
    // The base class sees each key first, and its reply is returned for whatever the cursor does
    // not use.
    const TEventReply base = TDuvCustomToolSeries::HandleKeyEvent(kind, key, shift, keyChar);
    // A keyboard user moves the cross as a mouse user drags it: the arrows move the line they
    // point along by one pixel (ten with Ctrl); a snapping cursor steps from point to point.
    if (kind != TKeyEventKind::Down || !Active() || !painted_ || !ParentChart()) return base;
    const bool across = key == VK_LEFT || key == VK_RIGHT;
    if (!across && key != VK_UP && key != VK_DOWN) return base;
    const bool vertical = style_ != cssHorizontal;    // a line that Left and Right move
    const bool horizontal = style_ != cssVertical;    // a line that Up and Down move
    if (across ? !vertical : !horizontal) return base;
    const int forward = key == VK_RIGHT || key == VK_UP ? 1 : -1;
    TCustomChartSeries* series = Series();
    if (snap_ && series) {
        const int count = std::min(series->XValues()->Count(), series->YValues()->Count());
        // Steps on from the last snapped index while it is still valid. Searching anew each time
        // would stick at repeated values, as the lower index wins: with X values 1, 2, 2, 3 a step
        // from index 1 to 2 would be followed by finding 1 again.
        const int from = lastSnap_ >= 0 && lastSnap_ < count ? lastSnap_ : NearestPoint();
        if (from < 0) return base;
        // Stepping stops at the first and last visible points and does not wrap around.
        const int index = std::clamp(from + forward, std::max(series->FirstVisibleIndex, 0),
                                     std::min(series->LastVisibleIndex, count - 1));
        if (style_ != cssHorizontal) {
            xValue_ = series->XValues()->GetValueAt(index);
            xKnown_ = true;
        }
        if (style_ != cssVertical) {
            yValue_ = series->YValues()->GetValueAt(index);
            yKnown_ = true;
        }
        // Goes straight to Moved, since SnapToPoint might choose another point that is just as
        // near.
        Moved(index);
        return TEventReply::Handled;
    }
    const int step = shift.Contains(ssCtrl) ? 10 : 1;
    const TRect bounds = Bounds();
    int x = x_, y = y_;
    // At 295 with a right bound of 300, Ctrl and Right asks for 305 and gets 300. The inner max
    // keeps the upper limit from falling below the lower one, which std::clamp requires. Screen Y
    // grows downward, so Up subtracts the step.
    if (across) x = std::clamp(x_ + forward * step, bounds.Left, std::max(bounds.Left, bounds.Right));
    else y = std::clamp(y_ - forward * step, bounds.Top, std::max(bounds.Top, bounds.Bottom));
    // The dragged part is borrowed for one call so that RedoPosition changes just the value of the
    // moved line, and is then put back, as otherwise the next mouse move would count as a drag.
    const TCursorToolPart was = part_;
    part_ = across ? TCursorToolPart::ctpVertical : TCursorToolPart::ctpHorizontal;
    RedoPosition(x, y);
    part_ = was;
    Moved(SnapToPoint());
    return TEventReply::Handled;
}
