// Where a bar lies and how each bar style is painted, hit-tested and crossed by tick lines, for
// vertical bars (value = y) and horizontal bars (value = x); the two series classes.
#include <algorithm>
#include <cmath>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/PixelRange.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {

// A point given across the bar (category axis) and along it (value axis).
TPoint At(bool vertical, int across, int along) { return vertical ? TPoint{across, along} : TPoint{along, across}; }

// Uses the ellipse equation with distances measured in radii. In a box 20 by 10 at the origin, the
// point (15, 5) gives 0.25 and is inside, while (19, 9) gives 0.81 + 0.64 and is outside. A box
// without width or height contains nothing, which also avoids dividing by zero.
bool InsideEllipse(const TRect& box, const TPoint& p)
{
    const double rx = (box.Right - box.Left) * 0.5, ry = (box.Bottom - box.Top) * 0.5;
    if (rx <= 0 || ry <= 0) return false;
    const double dx = (p.X - (box.Left + box.Right) * 0.5) / rx, dy = (p.Y - (box.Top + box.Bottom) * 0.5) / ry;
    return dx * dx + dy * dy <= 1;
}
}  // namespace

// ---------------------------------------------------------------- geometry of both orientations

// A category far off the plot (an infinite one sits at an end of int) is held where the bar's own
// pixels still add up within int; it draws nothing there either way.
int TCustomBarSeries::CategoryPixel(double value) const
{
    return DrawingCoordinate(YMandatory() ? ValueToScreenX(value) : ValueToScreenY(value));
}

// Gives the left edge of a vertical bar or the upper edge of a horizontal one. Painting,
// neighbouring bars and hit tests all start from it, so a change here moves all of them together.
int TCustomBarSeries::BarNearEdge(int valueIndex)
{
    const int half = BarSize / 2;
    int p;
    switch (multiBar_) {
    // The points of this series come after those counted in PrecedingPoints, so each bar has a
    // category of its own and the category list is not consulted.
    case mbSideAll: p = CategoryPixel(valueIndex + PrecedingPoints) - half; break;
    // The whole series forms one pile, so its bars share one place, given by the index of the
    // series.
    case mbSelfStack: p = CategoryPixel(GetSeriesIndex()) - half; break;
    default:
        p = CategoryPixel(SecondaryList()->GetValueAt(valueIndex));
        // Centres a group of bars on its category. With NumBars 3 and BarSize 20, orders 1, 2 and
        // 3 start at -30, -10 and +10, which fills the range from -30 to +30.
        p += multiBar_ == mbNone ? -half : RoundPixel((BarOrder - NumBars * 0.5 - 1) * BarSize);
        break;
    }
    return ApplyBarOffset(p);
}

// The value axis must exist, since it is used without a test. The axis end handed on differs
// because pixels grow downwards for vertical bars and to the right for horizontal ones.
int TCustomBarSeries::BarBasePos(int valueIndex) const
{
    const TChartAxis* axis = ValueAxis();
    return BarOriginPos(valueIndex, YMandatory() ? axis->PixelEnd : axis->PixelStart);
}

// The edges are deliberately not sorted. A vertical bar keeps its value end in Top and its base in
// Bottom, a horizontal one its base in Left and its value end in Right. A reversed rectangle thus
// says that the bar runs the other way, which rounding and merging read from it.
void TCustomBarSeries::CalcOrientedBarBounds(int valueIndex, TRect& r)
{
    const bool vertical = YMandatory();
    const int p = BarNearEdge(valueIndex), end = DrawingCoordinate(BarValueEndPos(valueIndex)),
              base = DrawingCoordinate(BarBasePos(valueIndex));
    // Bars of full width should meet without gaps. Each takes its far edge from the near edge of
    // its neighbour, because adding BarSize would repeat rounding errors as gaps or overlaps. This
    // expects neighbouring indexes to be neighbouring categories.
    const bool touching =
        barWidthPercent_ == 100 && customBarSize_ == 0 && multiBar_ != mbSelfStack && multiBar_ != mbSide;
    const bool pen = Pen().Visible();
    const bool inverted = CategoryAxisInverted();
    const int last = PointCount() - 1;
    int far;
    if (vertical) {
        far = p + BarSize + 1;
        if (touching) {
            const int pe = pen ? std::max(1, Pen().Width()) : 0;
            // On an inverted axis the bar to the right is the previous index, otherwise the next.
            // With the neighbour starting at 121 and a pen 1 wide, far becomes 122. The rectangle
            // is drawn up to one less, so both outlines share column 121. The last bar has no
            // neighbour and uses its own size.
            if (inverted)
                far = valueIndex > 0 ? BarNearEdge(valueIndex - 1) : p + BarSize + pe;
            else
                far = valueIndex < last ? BarNearEdge(valueIndex + 1) + 1 - pe / 2 : p + BarSize + 1 - pe / 2;
        }
        r = {p, end, far, base};
        // Without an outline the last row and column would stay empty, so the rectangle grows by
        // one. Top 40 and Bottom 90 becomes 40 and 91, while a reversed bar with Top 90 has it
        // raised to 91.
        if (!pen) {
            ++r.Right;
            if (r.Top < r.Bottom)
                ++r.Bottom;
            else
                ++r.Top;
        }
        return;
    }
    far = p + BarSize - 1;
    if (touching) {
        const int pw = pen ? Pen().Width() : 0;
        // Vertical pixels grow downwards, so here the bar below is the previous index on a normal
        // axis and the next one on an inverted axis, the opposite of the vertical case.
        if (inverted)
            far = valueIndex < last ? BarNearEdge(valueIndex + 1) : p + BarSize - pw;
        else
            far = valueIndex > 0 ? BarNearEdge(valueIndex - 1) : p + BarSize - pw;
    }
    r = {base, p, end, far};
    // The same growth without a pen. A reversed bar is extended at both ends, so Left 80 and Right
    // 50 become 81 and 49.
    if (!pen) {
        ++r.Bottom;
        if (r.Left < r.Right) {
            ++r.Right;
        } else {
            ++r.Left;
            --r.Right;
        }
    }
}

// Adds room for the marks past the ends of the bars to the margins already collected. Low and high
// mean the ends of the axis values, and the callers pass the matching sides of the chart.
void TCustomBarSeries::ValueAxisMargins(int markIndex, int& low, int& high)
{
    int a = ValueAxisMarginNeeded(markIndex);
    if (a <= 0) return;
    ++a;
    const double minimum = YMandatory() ? TChartSeries::MinYValue() : TChartSeries::MinXValue();
    const double maximum = YMandatory() ? TChartSeries::MaxYValue() : TChartSeries::MaxXValue();
    const bool inverted = ValueAxisInverted();
    // With origin 0, values from -5 to 10 need room at both ends, 2 to 10 at the high end alone
    // and -8 to -1 at the low end alone. An inverted axis exchanges the sides. Without an origin
    // the high end alone gets room.
    if (useYOrigin_ && minimum < yOrigin_) (inverted ? high : low) += a;
    if (!(useYOrigin_ && maximum <= yOrigin_)) (inverted ? low : high) += a;
}

// ---------------------------------------------------------------- painting the styles

void TCustomBarSeries::PaintBarStyle(int valueIndex, int startPos, int endPos)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    const TBarStyle style = GetBarStyle(valueIndex);
    // Has to happen before SetBarBrush, which hands the brush and its gradient to the canvas.
    if (style == bsRectGradient) Gradient()->SetVisible(true);
    SetBarBrush(BarColor, valueIndex);
    // Each bar's colours go to the canvas' copy of the gradient: the series' own stays as set.
    TDuvGradient* gradient = canvas.Brush().PeekGradient();
    // Notes whether the two colours were exchanged, so that this can be undone once the shape is
    // painted.
    const bool swapped = gradient && gradient->Visible() && ApplyGradientRelative(*gradient, valueIndex);
    if (Pen().Visible()) {
        // Half of a wide pen falls outside the edge it follows, so the bar shrinks by that half:
        // by 2 on each side for a pen of 5, by nothing for a pen of 1. BarBounds itself changes,
        // and the bevel and tick lines below use the smaller bar.
        if (const int w = Pen().Width() / 2; w > 0) InflateRectBy(BarBounds, -w, -w);
    }
    const bool vertical = YMandatory();
    const int L = BarBounds.Left, T = BarBounds.Top, R = BarBounds.Right, B = BarBounds.Bottom;
    const int lo = vertical ? L : T, hi = vertical ? R : B, c = (lo + hi) / 2;
    // Vertical shapes point up the screen (to S), horizontal ones to the right (to E).
    const int tip = vertical ? startPos : endPos, tail = vertical ? endPos : startPos;
    const int S = startPos, E = endPos;
    const bool in3D = chart->View3D();
    const int z0 = StartZ, z1 = EndZ, zm = MiddleZ;
    const int savedSides = canvas.CylinderSides, savedPoints = canvas.EllipsePointCount;
    // The number of sides and of ellipse points belongs to the canvas and is shared with other
    // figures, so both are put back however the method ends.
    const TScopeGuard restoreCanvas([&] {
        canvas.CylinderSides = savedSides;
        canvas.EllipsePointCount = savedPoints;
    });
    if (in3D) {
        canvas.CylinderSides = std::max(2, sides_);
        if (vertical) canvas.EllipsePointCount = 2 * canvas.CylinderSides;
    }
    // Spans the full width of the bar, with the ends along it in the order given. Passing E before
    // S yields a reversed rectangle, which is how the inverted pyramids and cones are turned over.
    auto box = [&](int along0, int along1) {
        const TPoint a = At(vertical, lo, along0), b = At(vertical, hi, along1);
        return TRect{a.X, a.Y, b.X, b.Y};
    };
    auto triangle = [&](int apex, int foot) {
        canvas.Polygon({At(vertical, lo, foot), At(vertical, c, apex), At(vertical, hi, foot)});
    };
    auto arrow = [&](int from, int to) {
        const TPoint a = At(vertical, c, from), b = At(vertical, c, to);
        if (in3D)
            canvas.Arrow3D(true, a, b, hi - lo, (hi - lo) / 2, z0, z1, 50);
        else
            canvas.ArrowAtZ(true, a, b, hi - lo, (hi - lo) / 2, zm);
    };
    switch (style) {
    case bsRectangle:
    case bsRectGradient:
    case bsBevel:
    case bsRoundRectangle: {
        const bool round = style == bsRoundRectangle;
        if (in3D) {
            const TRect r = box(S, E);
            canvas.Cube(r.Left, r.Right, r.Top, r.Bottom, z0, z1, dark3D_, round ? roundSize_ : 0);
        } else {
            // The flat rectangle gets the unsorted bounds, as BarRectangle finds the base from
            // their order and leaves that end square.
            BarRectangle({L, T, R, B}, round);
        }
        break;
    }
    case bsPyramid:
    case bsInvPyramid:
    case bsCone:
    case bsInvCone: {
        const bool inverse = style == bsInvPyramid || style == bsInvCone;
        const bool cone = style == bsCone || style == bsInvCone;
        if (in3D) {
            const TRect r = inverse ? box(E, S) : box(S, E);
            if (cone)
                canvas.Cone(vertical, r.Left, r.Top, r.Right, r.Bottom, z0, z1, dark3D_, conePercent_);
            else
                canvas.Pyramid(vertical, r.Left, r.Top, r.Right, r.Bottom, z0, z1, dark3D_);
        } else {
            inverse ? triangle(tail, tip) : triangle(tip, tail);
        }
        break;
    }
    case bsCilinder:
    case bsSlantCube:
        if (in3D) {
            // The slanted cube is a cylinder reduced to four sides. The guard above brings the
            // usual number back for the next bar.
            if (style == bsSlantCube) canvas.CylinderSides = 4;
            canvas.Cylinder(vertical, L, T, R, B, z0, z1, dark3D_);
        } else {
            BarRectangle({L, T, R, B}, false);
            // In a flat chart a line down the middle sets this style apart from a plain rectangle.
            if (style == bsSlantCube) {
                const int along0 = vertical ? T : L, along1 = vertical ? B : R;
                canvas.LinePoints(At(vertical, c, along0), At(vertical, c, along1));
            }
        }
        break;
    case bsEllipse:
        if (in3D)
            canvas.EllipseWithZ(L, T, R, B, zm);
        else
            canvas.Ellipse(L, T, R, B);
        break;
    case bsDiamond: {
        const TRect r = box(S, E);
        canvas.Rhombus(r.Left, r.Top, r.Right, r.Bottom, z0, z1);
        break;
    }
    case bsArrow: arrow(tail, tip); break;
    case bsInvArrow: arrow(tip, tail); break;
    case bsCustom: break;
    }
    // Exchanges the colours back, so the canvas gradient is not left with its end colour as the
    // start.
    if (swapped) {
        const TColor end = gradient->EndColor();
        gradient->SetEndColor(gradient->StartColor());
        gradient->SetStartColor(end);
    }
    // The bevel lies on the finished rectangle, and the tick lines come last so that they stay
    // visible on top of it.
    if (style == bsBevel) DrawBevel();
    DrawTickLines(startPos, endPos, style);
}

// Draws one tick line across the bar in a form that suits its shape. Styles not listed here, such
// as pyramids, cones and ellipses, get no line.
void TCustomBarSeries::DrawTickLineStyle(int position, TBarStyle style)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const bool vertical = YMandatory(), in3D = chart->View3D();
    const int L = BarBounds.Left, T = BarBounds.Top, R = BarBounds.Right, B = BarBounds.Bottom;
    switch (style) {
    case bsRectangle:
    case bsRectGradient:
    case bsBevel:
    case bsRoundRectangle: {
        // The line belongs on the face turned to the viewer, which is the back of the bar when the
        // chart is seen from behind.
        const int z = in3D && chart->View3DOptions().ViewFromBack() ? EndZ : StartZ;
        if (vertical)
            canvas.HorizLine3D(L, R, position, z);
        else
            canvas.VertLine3D(position, T, B, z);
        if (!in3D) return;
        // The depth part goes on the side face that faces the viewer.
        auto turnsClockwise = [&](int side) {
            // Projects three corners of one side face, and the direction in which they turn on
            // screen tells which way the face looks.
            TPoint p[3];
            if (vertical) {
                canvas.Project(side, B, StartZ, p[0]);
                canvas.Project(side, B, EndZ, p[1]);
                canvas.Project(side, T, EndZ, p[2]);
            } else {
                canvas.Project(L, side, StartZ, p[0]);
                canvas.Project(L, side, EndZ, p[1]);
                canvas.Project(R, side, EndZ, p[2]);
            }
            return IsBackFaceTriangle(p);
        };
        // Both side faces are projected in the same corner order, so their turning has opposite
        // meanings. The first is taken when its triangle does not count as a back face, the second
        // when it does. If neither holds, no side is visible and no depth line is drawn.
        const int first = vertical ? R : T, second = vertical ? L : B;
        int face;
        if (!turnsClockwise(first))
            face = first;
        else if (turnsClockwise(second))
            face = second;
        else
            return;
        if (vertical)
            canvas.ZLine3D(face, position, StartZ, EndZ);
        else
            canvas.ZLine3D(position, face, StartZ, EndZ);
        return;
    }
    case bsCilinder:
        // The half ring is drawn in flat charts and in the orthogonal 3D view; in other 3D views
        // the cylinder gets no tick lines.
        if (!in3D || chart->View3DOptions().Orthogonal()) DrawCylinderTickLine(position);
        return;
    case bsArrow:
        // The line covers just the middle half, where the shaft of the arrow is. With edges 10 and
        // 50 it runs from 20 to 40.
        if (vertical)
            canvas.LineWithZ(L + (R - L) / 4, position, R - (R - L) / 4, position, MiddleZ);
        else
            canvas.LineWithZ(position, T + (B - T) / 4, position, B - (B - T) / 4, MiddleZ);
        return;
    default: return;
    }
}

// Works out the position of the bar from its index and does not use BarBounds, which holds
// whichever bar was painted last.
bool TCustomBarSeries::IsPointInBarStyle(int valueIndex, const TPoint& p)
{
    TCustomAxisPanel* chart = ParentChart();
    const bool vertical = YMandatory(), in3D = chart->View3D();
    TCanvas3D& canvas = chart->Canvas();
    const int near = BarNearEdge(valueIndex), half = BarSize / 2;
    const int end = BarValueEndPos(valueIndex), base = BarBasePos(valueIndex);
    const int lo = std::min(end, base), hi = std::max(end, base);
    const int across = vertical ? p.X : p.Y, along = vertical ? p.Y : p.X;
    // In a flat chart a point beside the bar is rejected at once. In 3D the mouse position is in
    // projected pixels and cannot be compared with near directly.
    if (!in3D && (across < near || across > near + BarSize)) return false;
    // Chosen as in PaintBarStyle, so that the tested shape points the same way as the painted one.
    const int tip = vertical ? lo : hi, tail = vertical ? hi : lo;
    auto project = [&](TPoint point, int z) {
        if (in3D) canvas.ProjectPointAt(TPoint(point), z, point);
        return point;
    };
    auto inTriangle = [&](int apex, int foot) {
        // The foot is projected at the front depth and the apex at the middle one, where a pyramid
        // or cone comes together.
        const TPointArray triangle{project(At(vertical, near, foot), StartZ),
                                   project(At(vertical, near + BarSize, foot), StartZ),
                                   project(At(vertical, near + half, apex), MiddleZ)};
        return PointInPolygon(p, triangle);
    };
    auto inArrow = [&](int from, int to) {
        TPointArray points;
        const TPoint a = At(vertical, near + half, from), b = At(vertical, near + half, to);
        if (in3D)
            canvas.CalcArrowPoints3D(a, b, points, MiddleZ, half, BarSize, 50);
        else
            CalcArrowPoints(a, b, points, BarSize, half, 50);
        return !points.empty() && PointInPolygon(p, points);
    };
    switch (barStyle_) {
    case bsPyramid:
    case bsCone: return inTriangle(tip, tail);
    case bsInvPyramid:
    case bsInvCone: return inTriangle(tail, tip);
    case bsArrow: return inArrow(tail, tip);
    case bsInvArrow: return inArrow(tip, tail);
    case bsDiamond: {
        const TPoint a = At(vertical, near, lo), b = At(vertical, near + BarSize, hi);
        return InRhombus({a.X, a.Y, b.X, b.Y}, p);
    }
    default: break;
    }
    // The remaining styles are tested in 3D by the box that surrounds them, so the corners around
    // a cylinder or ellipse also count as hits.
    if (in3D) {
        TRect r;
        BarBoundsOf(valueIndex, r);
        return InBox(r, p);
    }
    if (barStyle_ == bsEllipse) {
        const TPoint a = At(vertical, near, lo), b = At(vertical, near + BarSize, hi);
        return InsideEllipse(OrientRect({a.X, a.Y, b.X, b.Y}), p);
    }
    // The position across the bar was checked at the start for flat charts, so only the one along
    // it is left.
    return along >= lo && along <= hi;
}

// ---------------------------------------------------------------- vertical bars

TBarSeries::TBarSeries(TComponent* owner) : TCustomBarSeries(owner) { YValues()->SetName(DuvMsgValuesBar); }

void TBarSeries::DeclareProperties(TPropertyDeclarer<TBarSeries>& p)
{
    p.Integer("CustomBarWidth", &TBarSeries::CustomBarWidth, &TBarSeries::SetCustomBarWidth).Default(0);
}

int TBarSeries::GetPointScreenX(int index) { return BarNearEdge(index); }

int TBarSeries::GetPointScreenY(int index) { return BarValueEndPos(index); }

// GetPointScreenX returns the left edge of the bar, and this moves to its middle: with an edge at
// 100 and BarSize 20, x is 110.
void TBarSeries::GetPointScreenXY(int index, int& x, int& y)
{
    x = GetPointScreenX(index) + BarSize / 2;
    y = GetPointScreenY(index);
}

double TBarSeries::MaxXValue()
{
    // Side by side over all series, points are numbered on from the earlier ones. With 6 preceding
    // points and 4 of its own, the last bar of this series is at 9.
    if (MultiBar() == mbSideAll) return PointCount() + PrecedingPoints - 1;
    if (MultiBar() == mbSelfStack) return GetSeriesIndex();
    return TChartSeries::MaxXValue();
}

// A series stacked on itself occupies one category, so the smallest and the largest x are both its
// index.
double TBarSeries::MinXValue() { return MultiBar() == mbSelfStack ? GetSeriesIndex() : TChartSeries::MinXValue(); }

double TBarSeries::MaxYValue() { return MaxMandatoryValue(TChartSeries::MaxYValue()); }

double TBarSeries::MinYValue() { return MinMandatoryValue(TChartSeries::MinYValue()); }

void TBarSeries::GetHorizMargins(int& left, int& right)
{
    TChartSeries::GetHorizMargins(left, right);
    AddCategoryMargins(left, right);
}

// Values grow upwards, so the low end of the value axis is the bottom margin and the high end the
// top one. The base class fills the margins before the room for marks is added.
void TBarSeries::GetVertMargins(int& top, int& bottom)
{
    TChartSeries::GetVertMargins(top, bottom);
    ValueAxisMargins(0, bottom, top);
}

int TBarSeries::GetMarkTextHeightExtra(int) { return ChartCanvas().TextHeight("W"); }

void TBarSeries::CalcBarBounds(int index, TRect& r) { CalcOrientedBarBounds(index, r); }

void TBarSeries::PaintBar(int index, int startPos, int endPos) { PaintBarStyle(index, startPos, endPos); }

bool TBarSeries::IsPointInBar(int index, const TPoint& p) { return IsPointInBarStyle(index, p); }

void TBarSeries::DrawTickLine(int position, TBarStyle style) { DrawTickLineStyle(position, style); }

// Moves a mark from the position proposed by the base class either past the end of the bar or onto
// the bar. The proposed x belongs to the left edge, so half a bar is added in both cases.
void TBarSeries::PlaceBarMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    const int half = BarSize / 2;
    const TMarksCallout& callout = Marks().Callout();
    const int W = position.Width, H = position.Height;
    if (!MarksOnBar()) {
        int d = callout.Length() + callout.Distance();
        // An arrow start below the base means that the bar hangs down, and the mark goes under it.
        // With length 8, distance 2 and height 14, an upright bar moves its mark up by 10. A
        // hanging one moves it down by 24, so that the box clears the bar by the same 10.
        if (BarBasePos(index) < position.ArrowFrom.Y) {
            d = -d - H;
            position.ArrowFrom.Y += callout.Distance();
        } else {
            position.ArrowFrom.Y -= callout.Distance();
        }
        position.LeftTop.X += half;
        position.ArrowTo.X += half;
        position.ArrowFrom.X += half;
        position.LeftTop.Y -= d;
        position.ArrowTo.Y -= d;
        return;
    }
    TRect r;
    BarBoundsOf(index, r);
    const int angle = Marks().Angle();
    position.LeftTop.X += half;
    if (MarksLocation() == mlCenter) {
        const int m = r.Top + (r.Bottom - r.Top) / 2;
        // Text turned by a quarter takes up its width along the bar, so that is what gets centred.
        const int k = MarkTextExtent(text, angle == 90 || angle == 270);
        position.LeftTop.Y = m - k / 2;
        return;
    }
    if (Marks().Transparent()) Marks().Margins()->CalcPixels(W, H, MarkTextExtent(text, false));
    const TRect& m = Marks().Margins()->ComputedMargins;
    const int e = angle == 90 ? m.Left : angle == 270 ? m.Right : 0;
    // For a box that turns about its middle, this places the turned text at the edge of the bar.
    // With width 40, height 16, angle 90 and margin 3 the offset is 12 + 3 = 15. The middle is
    // then 23 from the edge, and the turned half width of 20 leaves the margin of 3.
    const int b = angle != 0 && angle != 360 ? (W - H) / 2 + e : H / 2;
    const bool inverted = ValueAxisInverted();
    // Top holds the value end. On an inverted axis the bar hangs down and Top is its lower edge,
    // so the mark has to be placed above it to stay inside.
    if (MarksLocation() == mlEnd)
        position.LeftTop.Y = inverted ? r.Top - b - H : r.Top + b;
    else
        position.LeftTop.Y = inverted ? r.Bottom + b : r.Bottom - b - H;
}

bool TBarSeries::DrawForwardIn3DView(int index) const
{
    switch (MultiBar()) {
    // The two tests are combined so that either one reverses the order: a value at or above the
    // origin draws forward on a normal axis and backward on an inverted one.
    case mbSelfStack: return (GetMandatoryValue(index) >= YOrigin()) != ValueAxisInverted();
    case mbStacked:
    case mbStacked100: return !ValueAxisInverted();
    default: return TChartSeries::DrawForwardIn3DView(index);
    }
}

// ---------------------------------------------------------------- horizontal bars

THorizBarSeries::THorizBarSeries(TComponent* owner) : TCustomBarSeries(owner)
{
    // Turns the roles of the axes round: x holds the values and y the categories. That is why y is
    // kept ascending, while x stays in the order of the points.
    MakeHorizontal();
    XValues()->SetName(DuvMsgValuesBar);
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
    Gradient()->InitDirection(gdLeftRight);
}

void THorizBarSeries::DeclareProperties(TPropertyDeclarer<THorizBarSeries>& p)
{
    p.Integer("CustomBarHeight", &THorizBarSeries::CustomBarHeight, &THorizBarSeries::SetCustomBarHeight).Default(0);
}

int THorizBarSeries::GetPointScreenX(int index) { return BarValueEndPos(index); }

int THorizBarSeries::GetPointScreenY(int index) { return BarNearEdge(index); }

void THorizBarSeries::GetPointScreenXY(int index, int& x, int& y)
{
    x = GetPointScreenX(index);
    y = GetPointScreenY(index) + BarSize / 2;
}

double THorizBarSeries::MaxXValue() { return MaxMandatoryValue(TChartSeries::MaxXValue()); }

double THorizBarSeries::MinXValue() { return MinMandatoryValue(TChartSeries::MinXValue()); }

double THorizBarSeries::MaxYValue()
{
    if (MultiBar() == mbSideAll) return PointCount() + PrecedingPoints - 1;
    if (MultiBar() == mbSelfStack) return GetSeriesIndex();
    return TChartSeries::MaxYValue();
}

double THorizBarSeries::MinYValue() { return MultiBar() == mbSelfStack ? GetSeriesIndex() : TChartSeries::MinYValue(); }

// The value axis runs from left to right here, so the left margin is the low end. The index -1
// stands for all marks together rather than for one of them.
void THorizBarSeries::GetHorizMargins(int& left, int& right)
{
    TChartSeries::GetHorizMargins(left, right);
    ValueAxisMargins(-1, left, right);
}

void THorizBarSeries::GetVertMargins(int& top, int& bottom)
{
    TChartSeries::GetVertMargins(top, bottom);
    AddCategoryMargins(top, bottom);
}

// Marks sit beside horizontal bars, so the room they need is a width. Index -1 asks for the widest
// box of all; any other index gives the text width of that mark alone.
int THorizBarSeries::GetMarkTextHeightExtra(int index)
{
    if (index == -1) return WidestMarkBox();
    return ChartCanvas().TextWidth(MarkTextOf(index));
}

int THorizBarSeries::WidestMarkBox()
{
    // The axis' room must hold the box as drawn: the text alone leaves its margins, symbol and
    // shadow past the end of the axis.
    int widest = 0;
    TSeriesMarkPosition box;
    for (int i = 0; i < PointCount(); ++i) {
        TCustomTextShape& format = *Marks().FormatFor(i);
        if (!format.Visible()) continue;
        MeasureMark(i, MarkTextOf(i), box);
        // A shadow adds width only when it falls to the right. A box of 40 with a shadow of 3
        // needs 43, and with -3 it still needs 40. Hidden marks are passed over, so the result is
        // 0 when none is visible.
        int width = box.Width;
        if (const TDuvShadow* shadow = format.PeekShadow(); shadow && shadow->Visible())
            width += std::max(0, shadow->HorizSize());
        widest = std::max(widest, width);
    }
    return widest;
}

void THorizBarSeries::CalcBarBounds(int index, TRect& r) { CalcOrientedBarBounds(index, r); }

void THorizBarSeries::PaintBar(int index, int startPos, int endPos) { PaintBarStyle(index, startPos, endPos); }

bool THorizBarSeries::IsPointInBar(int index, const TPoint& p) { return IsPointInBarStyle(index, p); }

void THorizBarSeries::DrawTickLine(int position, TBarStyle style) { DrawTickLineStyle(position, style); }

// The horizontal counterpart, with value and category directions exchanged. LeftTop is moved by a
// further half of the box size, which the arrow ends do not get.
void THorizBarSeries::PlaceBarMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    const int half = BarSize / 2;
    const TMarksCallout& callout = Marks().Callout();
    const int W = position.Width, H = position.Height;
    if (!MarksOnBar()) {
        int d = callout.Length() + callout.Distance();
        // An arrow start left of the base means a bar running to the left. With length 8, distance
        // 2 and width 40, the arrow end moves right by 10 for an ordinary bar and left by 50 for
        // this one, which leaves space for the whole box.
        if (position.ArrowFrom.X < BarBasePos(index)) {
            d = -d - W;
            position.ArrowFrom.X -= callout.Distance();
        } else {
            position.ArrowFrom.X += callout.Distance();
        }
        position.LeftTop.X += d + W / 2;
        position.LeftTop.Y += half + H / 2;
        position.ArrowTo.X += d;
        position.ArrowTo.Y += half;
        position.ArrowFrom.Y += half;
        return;
    }
    TRect r;
    BarBoundsOf(index, r);
    const int angle = Marks().Angle();
    position.LeftTop.Y += half + H / 2;
    if (MarksLocation() == mlCenter) {
        position.LeftTop.X = (r.Left + r.Right) / 2 - W / 2;
        return;
    }
    if (Marks().Transparent()) Marks().Margins()->CalcPixels(W, H, MarkTextExtent(text, false));
    const TRect& m = Marks().Margins()->ComputedMargins;
    const int e = angle == 0 || angle == 360 ? m.Left : angle == 180 ? m.Right : 0;
    const bool inverted = ValueAxisInverted();
    // The mark stays within the bar at the chosen end. With Right 200, margin 4 and width 40 it
    // begins at 156 and ends at 196. On an inverted axis the bar runs to the left, so Right is the
    // smaller edge and the mark starts just after it.
    if (MarksLocation() == mlEnd)
        position.LeftTop.X = inverted ? r.Right + e : r.Right - e - W;
    else
        position.LeftTop.X = inverted ? r.Left - e - W : r.Left + e;
}

bool THorizBarSeries::DrawForwardIn3DView(int index) const
{
    const bool framework = TChartSeries::DrawForwardIn3DView(index);
    bool r;
    // Bars without a multiple arrangement keep the answer of the base class, and bars side by side
    // always draw backward. For the stacked kinds the order along the pile is worked out first.
    switch (MultiBar()) {
    case mbNone: return framework;
    case mbSide:
    case mbSideAll: return false;
    case mbSelfStack: r = (GetMandatoryValue(index) >= 0) != ValueAxisInverted(); break;
    default: r = !ValueAxisInverted(); break;
    }
    // The order of the pile was worked out for a forward base class, so it is reversed when that
    // one answers backward.
    return framework ? r : !r;
}

// Horizontal bars are arranged from the bottom up, while a legend reads from the top down.
// Reversing the legend makes both agree, unless the axis is inverted; a missing axis counts as not
// inverted.
bool THorizBarSeries::ReversesLegendOrder() const
{
    const TChartAxis* axis = VertAxisObject();
    return !(axis && axis->Inverted());
}

bool THorizBarSeries::DrawForwardInDepth() const
{
    bool forward = TCustomBarSeries::DrawForwardInDepth();
    if ((MultiBar() == mbSideAll || MultiBar() == mbSelfStack) && ParentChart()) {
        const int rotation = ParentChart()->View3DOptions().Rotation();
        // Between 0 and 180 degrees, both excluded, the chart is seen from the other side and the
        // order turns round. A rotation of 45 reverses it, 345 does not.
        if (rotation > 0 && rotation < 180) forward = !forward;
    }
    return forward;
}

bool THorizBarSeries::DrawForwardOnAxis() const
{
    bool forward = TCustomBarSeries::DrawForwardOnAxis();
    // The same turn as for the depth order, but it applies just to a series stacked on itself;
    // other arrangements keep the order of the base class.
    if (MultiBar() == mbSelfStack && ParentChart()) {
        const int rotation = ParentChart()->View3DOptions().Rotation();
        if (rotation > 0 && rotation < 180) forward = !forward;
    }
    return forward;
}
