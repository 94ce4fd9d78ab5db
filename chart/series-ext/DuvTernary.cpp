/*
 * Plots points made of three values as shares of a whole, each vertex of a triangle standing for
 * 100 percent of one value. Before the values are drawn, FireBeforeDrawValues takes room for the
 * vertex titles from the chart rectangle, and CalcLayout turns what is left into lines, ticks and
 * texts kept in layout_. DrawAllPoints then paints that layout and draws the points over it,
 * recording the pixel of each one drawn, so the layout has to be computed first. PointAtScreen
 * answers from those recorded pixels and not from the current values. Radius and weight travel in
 * two extra lists beside X, Y and Z: the radius sizes bubbles, the weight decides whether palette
 * colouring makes sense.
 */
#include "chart/series-ext/DuvTernary.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvTypes.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/Filer.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
// value must fit an int, so callers limit large input before they come here.
int Round(double value) { return static_cast<int>(std::nearbyint(value)); }

TPoint Between(const TPoint& from, const TPoint& to, double t)
{
    return {from.X + Round((to.X - from.X) * t), from.Y + Round((to.Y - from.Y) * t)};
}

}  // namespace

// Fits an equilateral triangle into the largest centred square of r, then centres it vertically in
// that square. For r = {0, 0, 200, 100} the square is {50, 0, 150, 100}, the height Round(86.6) =
// 87 and the gap (100 - 87) / 2 = 6, which puts the apex at (100, 7) and the lower vertices at
// (50, 94) and (150, 94).
TTernaryTriangle TernaryTriangle(const TRect& r)
{
    TTernaryTriangle t;
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const int hh = (r.Bottom - r.Top) / 2, hw = (r.Right - r.Left) / 2;
    t.Square = hh < hw ? TRect{cx - hh, r.Top, cx + hh, r.Bottom} : TRect{r.Left, cy - hw, r.Right, cy + hw};
    const int half = (t.Square.Right - t.Square.Left) / 2;
    // The height of an equilateral triangle is half its side times the square root of 3. It is
    // always less than the side, so the gap below is not negative for a rectangle with ordinary,
    // ordered edges.
    const int height = Round(half * 1.7320508076);
    const int gap = ((t.Square.Bottom - t.Square.Top) - height) / 2;
    t.Apex = {cx, t.Square.Bottom - height - gap};
    t.Left = {t.Square.Left, t.Square.Bottom - gap};
    t.Right = {t.Square.Right, t.Square.Bottom - gap};
    return t;
}

// Moves x percent of the height up from the left vertex and y percent of the side to the right, so
// x = 100 is the apex, y = 100 the right vertex and z = 100 the left one. With the apex at (100,
// 7) and left at (50, 94), the values 1, 1, 2 scale to 25, 25, 50; both shares are 21.75 pixels,
// giving X = 50 + 13 + 25 = 88 and Y = 72.
TPoint TernaryToScreen(double x, double y, double z, const TPoint& apex, const TPoint& left)
{
    const double s = x + y + z;
    // A sum of zero cannot be scaled to 100, so such a point goes to the left vertex. Any other
    // sum is scaled, which makes 1, 1, 2 and 25, 25, 50 the same point.
    if (s == 0) {
        x = y = 0;
    } else if (s != 100) {
        x *= 100 / s;
        y *= 100 / s;
    }
    const double height = left.Y - apex.Y;
    // Values that are no numbers land on the left vertex rather than on an undefined pixel.
    auto share = [height](double v) { return std::isfinite(v) ? std::clamp(v * height / 100, -1e9, 1e9) : 0.0; };
    // z has no term of its own: it acts through the sum alone. The factors are 1 and 2 over the
    // square root of 3, turning a height into half a side and a whole side. The limit of 1e9 in
    // share keeps the two rounded terms, at most about 1.73e9 together, within an int.
    const double hx = share(x), hy = share(y);
    return {left.X + Round(hx * 0.57735026919) + Round(hy * 1.1547005383851697), Round(left.Y - hx)};
}

// How many equal parts each edge is cut into, from 2 to 100, and 10 whenever the increment gives
// no usable count. An increment of 20 gives 5 and 25 gives 4; 30 rounds to 3, which does not
// divide 100, and so gives 10.
int TernaryDivisions(double increment)
{
    if (increment == 0) return 10;
    // The test below is written as a negation so that a NaN, for which every comparison is false,
    // also ends at 10.
    const double parts = 100 / increment;
    // A tiny increment would round to a count beyond any integer: it counts as invalid.
    if (!(std::fabs(parts) <= 100)) return 10;
    const int k = Round(parts);
    // Only divisors of 100 pass, which keeps the step between labels a whole number. Negative
    // increments give a negative k and fall back to 10 as well.
    return k >= 2 && 100 % k == 0 ? k : 10;
}

// ---------------------------------------------------------------- series

TTernarySeries::TTernarySeries(TComponent* owner)
    : TCustom3DPaletteSeries(owner),
      vertexTitle_(std::make_unique<TTextShape>()),
      linesPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      pointer_(std::make_unique<TSeriesPointer>(this))
{
    // These lists hold one value per point beside X, Y and Z; AddTernary fills them through their
    // PendingValue.
    radiusValues_ = new TChartValueList(this, DuvMsgValuesBubbleRadius);
    weightValues_ = new TChartValueList(this, DuvMsgValuesWeighting);
    vertexTitle_->SetTransparent(true);
    pointer_->SetStyle(psCircle);
    InitColorEachPoint(true);
    Brush().GetGradient()->SetVisible(true);
    Brush().GetGradient()->SetMidColor(clWhite);
    SetHorizAxis(aBottomAxis);
    // The left and right axes each serve one slanted edge and the bottom axis the base, so the
    // series is bound to both vertical axes.
    SetVertAxis(aBothVertAxis);
    galleryView3D_ = false;
}

TTernarySeries::~TTernarySeries() = default;

// AddPointXYZ has no parameters for radius and weight, so both must be pending in their lists
// before the point is added. The values need not sum to 100, as TernaryToScreen scales them.
int TTernarySeries::AddTernary(double x, double y, double z, double radius, double weight, TColor color,
                               const std::string& label)
{
    radiusValues_->PendingValue = radius;
    weightValues_->PendingValue = weight;
    return AddPointXYZ(x, y, z, label, color);
}

// Vertex 0 is the apex, 1 the right and 2 the left vertex, the order in which CalcLayout places
// them. Another number is ignored without a repaint.
void TTernarySeries::SetVertexTitle(int vertex, const std::vector<std::string>& lines)
{
    if (vertex < 0 || vertex > 2) return;
    vertexTitles_[static_cast<std::size_t>(vertex)] = lines;
    RequestRepaint();
}

// The title lines are no declared property, so they are copied by hand here. A source of another
// class leaves them as they are and still goes to the base.
void TTernarySeries::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TTernarySeries*>(source)) {
        vertexTitles_ = other->vertexTitles_;
    }
    TCustom3DPaletteSeries::Assign(source);
}

// Takes over looks only: the listed properties include the title's shape, but the lines of the
// vertex titles are copied by Assign alone.
void TTernarySeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TTernarySeries*>(source)) {
        AssignPublishedNamed(*this, *other,
                             {"LinesPen", "Pointer", "RotateLabels", "TernaryStyle", "TernaryLegendStyle",
                              "TernaryMarkStyle", "VertexTitle"});
    }
    TCustom3DPaletteSeries::AssignFormat(source);
}

// The pointer and the title shape have to follow the series to its new panel, so both are attached
// again on each change of parent.
void TTernarySeries::SetParentChart(TCustomAxisPanel* value)
{
    TCustom3DPaletteSeries::SetParentChart(value);
    pointer_->AttachToPanel(value);
    vertexTitle_->AttachToPanel(value);
}

void TTernarySeries::SetUpChart(TCustomAxisPanel& chart)
{
    // The triangle is flat.
    if (chart.View3D()) chart.SetView3D(false);
}

// Room for the vertex titles: the apex title above, the taller of the two others below. With a
// font height of 16 and 2, 1 and 3 lines the margins are 32 and 48. Both are 0 without a chart or
// with the title hidden. Measuring leaves the title font on the canvas.
void TTernarySeries::GetVertMargins(int& top, int& bottom)
{
    top = bottom = 0;
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !vertexTitle_->Visible()) return;
    chart->Canvas().AssignFont(*vertexTitle_->Font());
    const int h = chart->Canvas().FontHeight();
    top = static_cast<int>(vertexTitles_[0].size()) * h;
    bottom = static_cast<int>(std::max(vertexTitles_[1].size(), vertexTitles_[2].size())) * h;
}

// This has to run before the base prepares its colours, because it may change which colouring is
// in use. It changes the properties themselves, not just this drawing: weights added later do not
// turn the palette or colour range back on.
void TTernarySeries::PrepareToDraw()
{
    double sum = 0;
    for (int i = 0; i < weightValues_->Count(); ++i) sum += weightValues_->Values()[i];
    // Without weights there is nothing to colour by.
    if (sum == 0) {
        SetUsePalette(false);
        SetUseColorRange(false);
        if (!PointColors()) SetColorEachPoint(true);
    }
    TCustom3DPaletteSeries::PrepareToDraw();
}

// The rectangle must shrink before CalcLayout, which fits the triangle into what is left of it.
// The margins are taken from the chart's own ChartRect, so each call shrinks it again unless it
// has been set anew in between.
void TTernarySeries::FireBeforeDrawValues()
{
    TCustom3DPaletteSeries::FireBeforeDrawValues();
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    int top = 0, bottom = 0;
    GetVertMargins(top, bottom);
    chart->ChartRect.Top += top;
    chart->ChartRect.Bottom -= bottom;
    CalcLayout();
}

// ---------------------------------------------------------------- layout

void TTernarySeries::CalcLayout()
{
    // Without a chart the previous layout stays. Otherwise everything is gathered in a local
    // layout and moved into layout_ at the end, so layout_ is replaced as a whole.
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    TTernaryLayout l;
    l.Triangle = TernaryTriangle(chart->ChartRect);
    const TPoint apex = l.Triangle.Apex, left = l.Triangle.Left, right = l.Triangle.Right;
    if (auto* full = dynamic_cast<TCustomChart*>(chart)) l.BackWall = full->BackWall()->Visible();
    TChartAxis* bottomAxis = chart->BottomAxis();
    TChartAxis* leftAxis = chart->LeftAxis();
    TChartAxis* rightAxis = chart->RightAxis();
    // The bottom axis's increment rules all three edges. The grid below joins points of two edges
    // by index and needs the same count on each.
    const int n = TernaryDivisions(bottomAxis->Increment());
    l.Divisions = n;
    // The n - 1 inner points of each edge run in a fixed direction: the base from right to left,
    // the left edge from the apex down, the right edge from the right vertex up. For n = 10,
    // BasePoints[0] lies nine tenths of the way from the left vertex to the right one. Grid, ticks
    // and labels all depend on these directions.
    for (int i = 0; i < n - 1; ++i) {
        l.BasePoints.push_back(Between(left, right, static_cast<double>(n - 1 - i) / n));
        l.LeftPoints.push_back(Between(apex, left, static_cast<double>(i + 1) / n));
        l.RightPoints.push_back(Between(right, apex, static_cast<double>(i + 1) / n));
    }
    l.AxesVisible = chart->AxisVisible();
    const double step = 100.0 / n;
    // The fraction scale shows the same positions divided by 100, so a step of 20 reads 0.2.
    auto text = [&](double v) { return axisScale_ == tlasPercent ? FloatToStr(v) : FormatFloat("0.0", v / 100); };
    const bool baseOnAxis = (HorizAxisObject() ? HorizAxisObject() : bottomAxis)->Labels().OnAxis();
    TChartAxis* const edgeAxes[3] = {bottomAxis, leftAxis, rightAxis};
    for (int a = 0; a < 3 && l.AxesVisible; ++a) {
        TChartAxis* axis = edgeAxes[a];
        TTernaryAxis& out = l.Axes[static_cast<std::size_t>(a)];
        out.Visible = axis->Visible();
        if (!out.Visible) continue;
        const TTernaryLine edges[3] = {{left, right}, {apex, left}, {right, apex}};
        out.Edge = edges[a];
        canvas.AssignFont(*axis->Labels().Font());
        const int labelsFontSize = axis->Labels().Font()->Size();
        if (const TChartAxisTitle* title = axis->PeekTitle(); title && title->Visible() && !title->Caption().empty()) {
            canvas.AssignFont(*title->Font());
            // w is half the title's width. On the slanted edges it is split by 0.5 and 0.866, the
            // cosine and sine of 60 degrees, to move the start of the text half its length along
            // the slope. With w = 40 the title of the right edge starts 20 to the right of the
            // edge's middle and 35 above it.
            const int w = canvas.TextWidth(title->Caption()) / 2, h = canvas.FontHeight();
            const TPoint mid{(out.Edge.From.X + out.Edge.To.X) / 2, (out.Edge.From.Y + out.Edge.To.Y) / 2};
            out.HasTitle = true;
            out.Title.Text = title->Caption();
            if (a == 0) {
                out.Title.At = {mid.X - w, mid.Y + Round(0.5 * h) + labelsFontSize};
                out.Title.Angle = 0;
            } else if (a == 2) {
                out.Title.At = {mid.X + Round(0.5 * w), mid.Y - Round(0.866 * w)};
                out.Title.Angle = 300;
            } else {
                // The label font's size pushes this title further out to leave room for the
                // labels; 1.5 and 2.598 are three times the cosine and sine of 60 degrees.
                out.Title.At = {mid.X - Round(0.5 * w) - Round(1.4 * h) - Round(1.5 * labelsFontSize),
                                mid.Y + Round(0.866 * w) - Round(2.598 * labelsFontSize)};
                out.Title.Angle = 60;
            }
            // Measuring the title changed the canvas font. The label heights and widths taken
            // below need the label font again.
            canvas.AssignFont(*axis->Labels().Font());
        }
        if (axis->Grid()->Visible()) {
            // Each pair lies equally far from one vertex, which makes its line parallel to the
            // opposite edge: the left axis's lines go round the left vertex, the right axis's
            // round the right one, and the bottom axis's are horizontal. For n = 4 and i = 0 the
            // last pair is LeftPoints[2], three quarters down from the apex, and RightPoints[0], a
            // quarter up from the base, so both have the same height.
            for (int i = 0; i < n - 1; ++i) {
                const auto k = static_cast<std::size_t>(i);
                if (a == 1) out.Grid.push_back({l.BasePoints[k], l.LeftPoints[k]});
                if (a == 2) out.Grid.push_back({l.BasePoints[k], l.RightPoints[k]});
                if (a == 0) out.Grid.push_back({l.LeftPoints[static_cast<std::size_t>(n - 2 - i)], l.RightPoints[k]});
            }
        }
        if (axis->Ticks()->Visible()) {
            const int length = axis->TickLength();
            // The step of a tick along a 60 degree slope; a length of 4 gives (2, 3). Every inner
            // point gets two ticks, both pointing into the triangle along the two grid directions
            // that meet there.
            const TPoint t{Round(0.5 * length), Round(0.86602540378 * length)};
            for (int i = 0; i < n - 1; ++i) {
                const auto k = static_cast<std::size_t>(i);
                if (a == 0) {
                    const TPoint p = l.BasePoints[k];
                    out.Ticks.push_back({p, {p.X + t.X, p.Y - t.Y}});
                    out.Ticks.push_back({p, {p.X - t.X, p.Y - t.Y}});
                } else if (a == 1) {
                    const TPoint p = l.LeftPoints[k];
                    out.Ticks.push_back({p, {p.X + t.X, p.Y + t.Y}});
                    out.Ticks.push_back({p, {p.X + length, p.Y}});
                } else {
                    const TPoint p = l.RightPoints[k];
                    out.Ticks.push_back({p, {p.X - t.X, p.Y + t.Y}});
                    out.Ticks.push_back({p, {p.X - length, p.Y}});
                }
            }
        }
        if (!axis->Labels().Visible()) continue;
        const int textHeight = canvas.FontHeight();
        // Places one label for value v at p, using the label font now on the canvas. Left edge
        // labels are never rotated: they are moved left by their own width plus 5, so they end
        // just before the edge. With a text height of 16 they start 12 above the point.
        auto place = [&](const TPoint& p, double v) {
            TTernaryText label;
            label.Text = text(v);
            if (a == 0) {
                if (rotateLabels_) {
                    label.At = p;
                    label.Angle = 300;
                } else {
                    label.At = {p.X, p.Y + 2};
                    label.Align = TA_CENTER;
                }
            } else if (a == 1) {
                label.At = {p.X - canvas.TextWidth(label.Text) - 5, p.Y - 3 * textHeight / 4};
            } else if (rotateLabels_) {
                label.At = p;
                label.Angle = 60;
            } else {
                label.At = {p.X + 5, p.Y - 3 * textHeight / 4};
            }
            out.Labels.push_back(label);
        };
        const std::vector<TPoint>& points = a == 0 ? l.BasePoints : a == 1 ? l.LeftPoints : l.RightPoints;
        const bool onAxis = a == 0 ? baseOnAxis : axis->Labels().OnAxis();
        // Labels at the vertices appear only with OnAxis. They are added before the inner ones, so
        // where unrotated labels collide, PaintLayout keeps the vertex labels and drops the inner
        // ones.
        if (onAxis && a == 0) {
            place(right, 0);
            place(left, 100);
        } else if (onAxis && a == 1) {
            place(apex, 100);
            place(left, 0);
        } else if (onAxis) {
            place(right, 100);
            place(apex, 0);
        }
        // The base counts up from the right vertex to the left and reads z; the left edge reads x,
        // with 100 at the apex, and the right edge reads y, with 100 at the right vertex. For n =
        // 5 the base labels are 20, 40, 60, 80, while the other two lists start at 80 and fall.
        for (std::size_t i = 0; i < points.size(); ++i)
            place(points[i], a == 0 ? (static_cast<double>(i) + 1) * step : 100 - (static_cast<double>(i) + 1) * step);
    }
    if (vertexTitle_->Visible()) {
        canvas.AssignFont(*vertexTitle_->Font());
        const int h = canvas.FontHeight();
        int top = 0, bottom = 0;
        GetVertMargins(top, bottom);
        (void)top;
        const auto& a = vertexTitles_[0];
        int y = apex.Y - static_cast<int>(a.size()) * h;
        // With OnAxis the right edge has a label at the apex, so the title moves up one more line
        // to clear it.
        if (rightAxis->Labels().OnAxis()) y -= h;
        for (const std::string& line : a) {
            l.VertexTitles.push_back({{apex.X - canvas.TextWidth(line) / 2, y}, line, 0, TA_LEFT});
            y += h;
        }
        // Both lower titles move down by the same amount, the height of the taller one, and so
        // begin on the same line whatever their own line counts.
        const int lowered = baseOnAxis ? bottom : 0;
        y = right.Y + lowered;
        for (const std::string& line : vertexTitles_[1]) {
            l.VertexTitles.push_back({{right.X, y}, line, 0, TA_LEFT});
            y += h;
        }
        y = left.Y + lowered;
        for (const std::string& line : vertexTitles_[2]) {
            l.VertexTitles.push_back({{left.X - canvas.TextWidth(line), y}, line, 0, TA_LEFT});
            y += h;
        }
    }
    layout_ = std::move(l);
}

// Paints layout_ as computed, with the back wall first so that it covers nothing. It uses the
// chart without a check, since DrawAllPoints returns earlier when there is none. The pens and
// fonts are taken from the axes at this moment, the positions from the layout.
void TTernarySeries::PaintLayout()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const TTernaryLayout& l = layout_;
    if (auto* full = dynamic_cast<TCustomChart*>(chart); full && l.BackWall) {
        full->PrepareWallCanvas(full->BackWall());
        canvas.Polygon({l.Triangle.Apex, l.Triangle.Left, l.Triangle.Right});
    }
    TChartAxis* const edgeAxes[3] = {chart->BottomAxis(), chart->LeftAxis(), chart->RightAxis()};
    canvas.SetBackMode(TRANSPARENT);
    for (int a = 0; a < 3; ++a) {
        const TTernaryAxis& axis = l.Axes[static_cast<std::size_t>(a)];
        if (!axis.Visible) continue;
        TChartAxis* source = edgeAxes[a];
        canvas.AssignPen(*source->Axis());
        canvas.Line(axis.Edge.From.X, axis.Edge.From.Y, axis.Edge.To.X, axis.Edge.To.Y);
        if (!axis.Grid.empty()) canvas.AssignPen(*source->Grid());
        for (const TTernaryLine& line : axis.Grid) canvas.Line(line.From.X, line.From.Y, line.To.X, line.To.Y);
        if (!axis.Ticks.empty()) canvas.AssignPen(*source->Ticks());
        for (const TTernaryLine& line : axis.Ticks) canvas.Line(line.From.X, line.From.Y, line.To.X, line.To.Y);
        canvas.Brush().SetStyle(bsClear);
        if (!axis.Labels.empty()) canvas.AssignFont(*source->Labels().Font());
        // On a small triangle the steps come closer than a label is high: a label that would
        // cover one drawn before is left out.
        TLabelPlaces places;
        for (const TTernaryText& label : axis.Labels) {
            canvas.SetBackMode(TRANSPARENT);
            // Rotated labels are drawn without the overlap check and take no place in it.
            if (label.Angle != 0) {
                canvas.SetTextAlign(TA_LEFT);
                canvas.RotateLabel(label.At.X, label.At.Y, label.Text, label.Angle, false);
            } else {
                canvas.SetTextAlign(label.Align);
                if (!places.Take(TLabelPlaces::TextBox(canvas, label.At.X, label.At.Y, label.Text))) continue;
                canvas.TextOut(label.At.X, label.At.Y, label.Text);
            }
        }
        // The loop may end with centred alignment, from a base label or from one that was skipped,
        // and the texts that follow are placed by their left end.
        canvas.SetTextAlign(TA_LEFT);
        if (axis.HasTitle) {
            canvas.AssignFont(*source->GetTitle()->Font());
            canvas.SetBackMode(TRANSPARENT);
            canvas.RotateLabel(axis.Title.At.X, axis.Title.At.Y, axis.Title.Text, axis.Title.Angle, false);
        }
    }
    if (!l.VertexTitles.empty()) {
        canvas.AssignFont(*vertexTitle_->Font());
        canvas.SetBackMode(TRANSPARENT);
        canvas.SetTextAlign(TA_LEFT);
        for (const TTernaryText& title : l.VertexTitles) canvas.TextOut(title.At.X, title.At.Y, title.Text);
    }
}

// ---------------------------------------------------------------- points

void TTernarySeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // Clearing both arrays first means that a point left out of this drawing cannot be hit at a
    // pixel from an earlier one.
    positions_.assign(static_cast<std::size_t>(PointCount()), TPoint{});
    drawn_.assign(static_cast<std::size_t>(PointCount()), false);
    PaintLayout();
    // Blending begins after the layout is painted, so Transparency affects the points and not the
    // triangle, its labels or its titles.
    TDuvBlend* blend = Transparency() > 0 ? chart->Canvas().BeginBlending(chart->ChartRect, Transparency()) : nullptr;
    // In bubble style DrawPoint writes each point's radius into the shared pointer. The sizes are
    // kept here and put back after the last point, or the pointer would stay at the size of the
    // last bubble.
    const int h = pointer_->HorizSize(), v = pointer_->VertSize();
    TCustom3DPaletteSeries::DrawAllPoints();
    if (ternaryStyle_ == tsBubble) {
        pointer_->StoreHorizSize(h);
        pointer_->StoreVertSize(v);
    }
    if (blend) chart->Canvas().EndBlending(blend);
}

TPoint TTernarySeries::PointPixel(int index) const
{
    return TernaryToScreen(GetXValue(index), GetYValue(index), ZValues()->GetValueAt(index));
}

// A point that leaves early, because the pointer is hidden or its colour is clNone, keeps its
// drawn_ flag false and so cannot be hit.
void TTernarySeries::DrawPoint(int index)
{
    if (!pointer_->Visible()) return;
    const TColor color = GetPointColor(index);
    if (color == clNone) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    pointer_->PreparePen(canvas, color);
    if (ApplyHoverPen(index)) canvas.ApplyPen();
    const TSeriesPointerStyle style = OnGetPointerStyle ? OnGetPointerStyle(this, index) : pointer_->Style();
    const TPoint p = PointPixel(index);
    // The check covers a call for a point the arrays have not been sized for; the point is then
    // drawn but not recorded.
    if (static_cast<std::size_t>(index) < positions_.size()) {
        positions_[static_cast<std::size_t>(index)] = p;
        drawn_[static_cast<std::size_t>(index)] = true;
    }
    if (ternaryStyle_ == tsBubble) {
        // The radius is taken as a size in pixels, not scaled to the axes or the triangle: 12.6
        // becomes 13 and a negative one 0. It is limited before the cast because a double outside
        // the range of int must not be converted.
        const int size = static_cast<int>(std::clamp(std::nearbyint(radiusValues_->GetValueAt(index)), 0.0, 1e6));
        pointer_->StoreHorizSize(size);
        pointer_->StoreVertSize(size);
    }
    pointer_->DrawStyleAt(p.X, p.Y, style, color);
}

// The sizes used for hits. Unlike in DrawPoint, a bubble counts as at least 1 here, so one of
// radius 0 can still be hit within a pixel of its centre.
void TTernarySeries::PointerHalfSizes(int index, int& h, int& v) const
{
    h = pointer_->HorizSize();
    v = pointer_->VertSize();
    if (ternaryStyle_ == tsBubble) h = v = std::max(1, static_cast<int>(std::clamp(std::nearbyint(radiusValues_->GetValueAt(index)), 0.0, 1e6)));
}

// Tests the plain rectangle round the point, borders included: with px = 50 and h = 4, x from 46
// to 54 hits. PointAtScreen goes by the pointer's style instead.
bool TTernarySeries::IsPointHit(int index, int px, int py, int x, int y)
{
    int h = 0, v = 0;
    PointerHalfSizes(index, h, v);
    return std::abs(px - x) <= h && std::abs(py - y) <= v;
}

int TTernarySeries::PointAtScreen(int x, int y)
{
    // Points may have been added or removed since the last drawing; only indices valid in both are
    // looked at. The search runs backwards, so the highest index wins where points overlap.
    const int count = std::min(PointCount(), static_cast<int>(positions_.size()));
    for (int i = count - 1; i >= 0; --i) {
        if (!drawn_[static_cast<std::size_t>(i)]) continue;
        const TPoint p = positions_[static_cast<std::size_t>(i)];
        if (p.X == x && p.Y == y) return i;
        if (!pointer_->Visible()) continue;
        const int h = pointer_->HorizSize(), v = pointer_->VertSize();
        int bh = 0, bv = 0;
        PointerHalfSizes(i, bh, bv);
        // HitTest is given no size, so the point's own size is lent to the shared pointer for the
        // test and the former one put back before any return. OnGetPointerStyle is asked here as
        // well as in drawing, and its handler should give the same answer both times.
        pointer_->StoreHorizSize(bh);
        pointer_->StoreVertSize(bv);
        const TSeriesPointerStyle style = OnGetPointerStyle ? OnGetPointerStyle(this, i) : pointer_->Style();
        const bool hit = pointer_->HitTest(style, {x, y}, p.X, p.Y);
        pointer_->StoreHorizSize(h);
        pointer_->StoreVertSize(v);
        if (hit) return i;
    }
    return -1;
}

// The base has to come first, because MouseReply is read after it to learn whether OnClickPointer
// may still run.
void TTernarySeries::FireClick(int index, TMouseButton button, TShiftState shift, int x, int y, bool onPointer)
{
    TCustom3DPaletteSeries::FireClick(index, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    // A click the series' OnClick took goes no further.
    if (onPointer && chart && chart->MouseReply() == TEventReply::PassOn && OnClickPointer)
        OnClickPointer(this, index, x, y);
}

bool TTernarySeries::HasClickHandlers() const
{
    // OnClickPointer counts only while the pointer is visible, as there is no pointer to click
    // otherwise.
    return TCustom3DPaletteSeries::HasClickHandlers() || (pointer_->Visible() && static_cast<bool>(OnClickPointer));
}

void TTernarySeries::PaintLegendSymbol(int index, const TRect& rect)
{
    // Index -1 stands for the series as a whole and takes its colour. The symbol has the pointer's
    // own style; OnGetPointerStyle is not asked.
    const TColor color = index == -1 ? GetSeriesColor() : GetLegendItemColor(index);
    DrawPointerLegendSymbol(*pointer_, color, rect, pointer_->Style(), false);
}

// Not the number of stored points while the palette is in use: it is then the number of palette
// steps. Loops over the data must use PointCount().
int TTernarySeries::GetPointCount() const { return UsePalette() ? PaletteSteps() : PointCount(); }

// ---------------------------------------------------------------- texts

std::string TTernarySeries::ValuesText(int index) const
{
    return FloatToStr(GetXValue(index)) + " " + FloatToStr(GetYValue(index)) + " " + FloatToStr(ZValues()->GetValueAt(index));
}

// Each value as a percentage of the absolute sum of its own list over all points, not of the
// point's three values. With X values 10 and 30 the first point shows 25 for X. When all weights
// are zero the text is a single 100. The sums are computed afresh on each call.
std::string TTernarySeries::PercentsText(int index) const
{
    auto absSum = [](const TChartValueList* list) {
        double sum = 0;
        for (int i = 0; i < list->Count(); ++i) sum += std::fabs(list->Values()[i]);
        return sum;
    };
    if (absSum(weightValues_) == 0) return FormatFloat(PercentFormat(), 100);
    std::string text;
    for (const TChartValueList* list : {XValues(), YValues(), ZValues()}) {
        const double sum = absSum(list);
        if (!text.empty()) text += " ";
        text += FormatFloat(PercentFormat(), sum == 0 ? 0 : list->GetValueAt(index) * 100 / sum);
    }
    return text;
}

// The marks style picks the order of label, values and percentages; then legendStyle_ appends
// radius and weight or replaces the text with them. For label P1, values 20 30 50, radius 8 and
// weight 3, smsLabel with tlsValuesBubble gives P1, a line break and 20 30 50 8, while
// tlsBubbleWeight leaves just 8 3. smsValue returns the bare label before any of this.
std::string TTernarySeries::TernaryText(int index, TSeriesMarksStyle style) const
{
    std::string label;
    GetPointLabel(index, label);
    if (style == smsValue) return label;
    const std::string sep = label.empty() ? std::string() : LibraryLineSeparator;
    const std::string values = ValuesText(index);
    std::string text;
    switch (style) {
    case smsPercent: text = values + sep + label; break;
    case smsLabel: text = label + sep + values; break;
    case smsLabelPercent: text = PercentsText(index) + sep + label; break;
    case smsLabelValue: text = label + sep + PercentsText(index); break;
    case smsLegend:
    case smsPercentTotal:
    case smsXValue: text = values; break;
    case smsLabelPercentTotal: text = PercentsText(index); break;
    case smsXY: text = values + sep + PercentsText(index); break;
    case smsSeriesTitle: text = values + sep + label; break;
    default: text = label; break;
    }
    const std::string radius = FloatToStr(radiusValues_->GetValueAt(index));
    const std::string weight = FloatToStr(weightValues_->GetValueAt(index));
    switch (legendStyle_) {
    case tlsValues: break;
    case tlsValuesBubble: text += " " + radius; break;
    case tlsValuesBubbleWeight: text += " " + radius + " " + weight; break;
    case tlsBubble: text = radius; break;
    case tlsBubbleWeight: text = radius + " " + weight; break;
    case tlsWeight: text = weight; break;
    }
    return text;
}

// While the palette or colour range decides the colours, the base makes the text. The index is
// checked only after that, and one that is no point gives an empty text. Outside the palette case
// the style argument is not used: the marks' own style decides.
void TTernarySeries::BuildMarkText(int index, TLegendTextStyle style, std::string& text) const
{
    if (!ColorEachPoint() && (UsePalette() || UseColorRange())) {
        TCustom3DPaletteSeries::BuildMarkText(index, style, text);
        return;
    }
    text.clear();
    if (index < 0 || index >= PointCount()) return;
    text = TernaryText(index, Marks().Style());
}

// Starts from BuildMarkText, so the legend style shapes marks too, then adds radius and weight as
// markStyle_ asks. The event comes last, so its handler sees the finished text and has the final
// say.
std::string TTernarySeries::MarkTextOf(int index) const
{
    std::string text;
    BuildMarkText(index, ltsPlain, text);
    const std::string radius = FloatToStr(radiusValues_->GetValueAt(index));
    const std::string weight = FloatToStr(weightValues_->GetValueAt(index));
    if (markStyle_ == tmsLong) text += " " + radius + " " + weight;
    if (markStyle_ == tmsLongLabelled)
        text += LibraryLineSeparator + DuvMsgValuesBubbleRadius + " " + radius + LibraryLineSeparator +
                DuvMsgValuesWeighting + " " + weight;
    if (OnGetMarkText) OnGetMarkText(const_cast<TTernarySeries*>(this), index, text);
    return text;
}

// ---------------------------------------------------------------- gallery and samples

void TTernarySeries::SetGalleryLook()
{
    TCustom3DPaletteSeries::SetGalleryLook();
    Brush().GetGradient()->SetVisible(true);
    SetTernaryStyle(tsPoint);
    ClearPoints();
    AddRandomSamples(10, false);
}

void TTernarySeries::AddRandomSamples(int count, bool)
{
    // The three values are drawn independently and need no common sum. Weights are supplied too,
    // because PrepareToDraw gives up the palette when they add up to zero.
    for (int i = 0; i < count; ++i)
        AddTernary(RandomInt(100), RandomInt(100), RandomInt(100), 30 - RandomInt(25), 10 - RandomInt(10), clDefault);
}

// ---------------------------------------------------------------- published properties

void TTernarySeries::DefineProperties(TFiler& filer)
{
    TCustom3DPaletteSeries::DefineProperties(filer);
    static const char* const names[3] = {"VertexTitleA", "VertexTitleB", "VertexTitleC"};
    // A title equal to its default here is marked as not needing to be stored. These defaults must
    // therefore match the lines a new series starts with, or a title would change when read back.
    static const std::vector<std::string> defaults[3] = {{"A"}, {"B"}, {"C"}};
    for (std::size_t i = 0; i < 3; ++i)
        filer.DefineStringListProperty(
            names[i], [this, i](const std::vector<std::string>& lines) { vertexTitles_[i] = lines; },
            [this, i] { return vertexTitles_[i]; }, vertexTitles_[i] != defaults[i]);
}

void TTernarySeries::DeclareProperties(TPropertyDeclarer<TTernarySeries>& p)
{
    using S = TTernarySeries;
    p.Enum("TernaryStyle", &S::TernaryStyle, &S::SetTernaryStyle).Default(tsPoint);
    p.Enum("AxisScale", &S::AxisScale, &S::SetAxisScale).Default(tlasPercent);
    p.Enum("TernaryLegendStyle", &S::TernaryLegendStyle, &S::SetTernaryLegendStyle).Default(tlsValues);
    p.Enum("TernaryMarkStyle", &S::TernaryMarkStyle, &S::SetTernaryMarkStyle).Default(tmsShort);
    p.Boolean("RotateLabels", &S::RotateLabels, &S::SetRotateLabels).Default(true);
    // The cast picks the overload that takes a shape; SetVertexTitle also exists with a vertex
    // number and lines.
    p.Object("VertexTitle", &S::VertexTitle, static_cast<void (S::*)(const TTextShape*)>(&S::SetVertexTitle));
    p.Object("LinesPen", &S::LinesPen, &S::SetLinesPen);
    p.Object("Pointer", &S::GetPointer, &S::SetPointer);
    // The brush's, and the brush is copied whole.
    p.Object("Gradient", &S::Gradient, &S::SetGradient).ViewOfState();
    p.Object("RadiusValues", &S::RadiusValues, &S::SetRadiusValues);
    p.Object("WeightValues", &S::WeightValues, &S::SetWeightValues);
    p.Event("OnClickPointer", &S::OnClickPointer);
    p.Event("OnGetPointerStyle", &S::OnGetPointerStyle);
}

// ---------------------------------------------------------------- start-up

namespace {
// Counts the initializations still open. The class is registered on the step from 0 to 1 and
// removed on the step back to 0, so several users can share it as long as each initialization is
// matched by one finalization.
int duvTernaryStarted = 0;
}  // namespace

void DuvTernaryInitialization()
{
    if (duvTernaryStarted++ != 0) return;
    RegisterClassForStreaming(TTernarySeries::StaticClass());
    RegisterSeriesType(&TTernarySeries::StaticClass(), &DuvMsgGalleryTernary, &SeriesExtGalleryStats, 1);
}

void DuvTernaryFinalization()
{
    if (--duvTernaryStarted != 0) return;
    UnregisterSeriesClasses({&TTernarySeries::StaticClass()});
}
