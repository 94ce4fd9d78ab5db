/*
 * Plots resistance and reactance pairs as a joined line on a Smith chart and paints that chart's
 * disc, grid and labels. Before the points are drawn, FireBeforeDrawValues resets the line and
 * grid state, shrinks the chart rectangle and lets the base class lay out the circle; the first
 * series of the class then paints the disc and, when the axes are visible and behind, the grid.
 * CalcGrid only fills grid_ from the radii, and DrawGrid only paints what it finds there. The free
 * ImpedanceToScreen places both the data points and the rim labels. Grid pens, label fonts and
 * label visibility live in the series' two axes.
 */
#include "chart/series-ext/DuvSmith.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvTypes.h"
#include "platform/core/NumText.h"

namespace {

// The reactances with an arc and the resistances with a circle.
constexpr double kReactances[] = {0, 0.1, 0.3, 0.5, 0.8, 1, 1.5, 2, 3, 5, 7, 10};
// A value r gives a circle of radius 1 / (r + 1) of the disc, so 0 is the rim itself and larger
// values shrink towards the right end.
constexpr double kResistances[] = {0, 0.2, 0.5, 1, 2, 5, 10};
// The angle comes out of atan2 and a division by pi, so an exact comparison with 90 or 180 could
// miss by a rounding error.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

// Maps z = resistance + i * reactance to (z - 1) / (z + 1), which puts every non-negative
// resistance inside or on the unit circle, then scales by the radii. For 1 and 0, g - 1 is 0 and
// the result is the centre; for 0 and 1, g = 1 and d = 2, giving (0, 1), the top of the circle.
TPoint ImpedanceToScreen(double resistance, double reactance, const TPoint& centre, double rx, double ry)
{
    const double g = resistance * resistance + reactance * reactance;
    const double d = 2 * resistance + g + 1;
    // The denominator equals (resistance + 1)² + reactance², so it is zero only for -1 and 0. That
    // point has no finite image; with f = 1 both terms vanish and it lands on the centre.
    const double f = d == 0 ? 1 : 1 / d;
    return {centre.X + RoundPixel(rx * (g - 1) * f), centre.Y - RoundPixel(ry * 2 * reactance * f)};
}

// Chooses the anchor and alignment by the pixel's direction from the centre, so that the text lies
// outside the rim and does not run back over the disc.
TSmithLabel PlaceReactanceLabel(const TPoint& pixel, const TPoint& centre, int fontHeight, int zeroWidth)
{
    // Screen Y grows downwards, so the vertical difference is taken as centre minus pixel; 90
    // degrees is then the top. The negative angles that atan2 gives for the lower half are moved
    // up to 180 .. 360.
    double angle = std::atan2(static_cast<double>(centre.Y - pixel.Y), static_cast<double>(pixel.X - centre.X)) * 180 /
                   std::numbers::pi;
    if (angle < 0) angle += 360;
    if (angle >= 360) angle -= 360;
    TSmithLabel label;
    label.Anchor = pixel;
    // Upper labels rise by the whole font height and those at the left and right ends by half of
    // it; lower ones stay at the anchor. With a height of 12, a label at the top moves up 12
    // pixels and one at 0 degrees moves up 6.
    if (Near(angle, 0) || Near(angle, 180))
        label.Anchor.Y -= fontHeight / 2;
    else if (angle > 0 && angle < 180)
        label.Anchor.Y -= fontHeight;
    if (Near(angle, 90) || Near(angle, 270))
        label.Align = TA_CENTER;
    else if (angle <= 90 || angle >= 270)
        label.Align = TA_LEFT;
    else
        label.Align = TA_RIGHT;
    // At the two ends the diameter meets the rim, so the label is also pushed outwards by half the
    // width of a zero.
    if (Near(angle, 0))
        label.Anchor.X += zeroWidth / 2;
    else if (Near(angle, 180))
        label.Anchor.X -= zeroWidth / 2;
    return label;
}

TSmithSeries::TSmithSeries(TComponent* owner) : TCustomCircledSeries(owner)
{
    Shadow().SetVisible(false);
    MarksTakeRoom = false;
    XValues()->SetName(DuvMsgValuesResistance);
    // The points are joined in index order, so sorting by resistance would change the shape of the
    // curve.
    XValues()->SetOrder(loNone);
    YValues()->SetName(DuvMsgValuesReactance);
}

// ---------------------------------------------------------------- axis settings

bool TSmithSeries::CLabels() const { return VertAxisObject() ? VertAxisObject()->Labels().Visible() : true; }

// Without a vertical axis the value is dropped, and CLabels goes on returning true. The other
// setters that write to an axis also do nothing when it is absent.
void TSmithSeries::SetCLabels(bool value)
{
    if (TChartAxis* axis = VertAxisObject()) axis->Labels().SetVisible(value);
}

// Falls back to the marks' font, so the callers that dereference the result get a font even
// without an axis.
TDuvFont* TSmithSeries::CLabelsFont() const
{
    return VertAxisObject() ? VertAxisObject()->Labels().Font() : Marks().Font();
}

void TSmithSeries::SetCLabelsFont(const TDuvFont* value)
{
    if (TChartAxis* axis = VertAxisObject()) axis->Labels().SetFont(value);
}

bool TSmithSeries::RLabels() const { return HorizAxisObject() ? HorizAxisObject()->Labels().Visible() : true; }

void TSmithSeries::SetRLabels(bool value)
{
    if (TChartAxis* axis = HorizAxisObject()) axis->Labels().SetVisible(value);
}

TDuvFont* TSmithSeries::RLabelsFont() const
{
    return HorizAxisObject() ? HorizAxisObject()->Labels().Font() : Marks().Font();
}

void TSmithSeries::SetRLabelsFont(const TDuvFont* value)
{
    if (TChartAxis* axis = HorizAxisObject()) axis->Labels().SetFont(value);
}

// Without the axis this is the series' own pen, so changing the returned pen then changes the data
// line too.
TDuvPen* TSmithSeries::CCirclePen() const { return VertAxisObject() ? VertAxisObject()->Grid() : &Pen(); }

void TSmithSeries::SetCCirclePen(const TDuvPen* value)
{
    if (TChartAxis* axis = VertAxisObject()) axis->Grid()->Assign(value);
}

TDuvPen* TSmithSeries::RCirclePen() const { return HorizAxisObject() ? HorizAxisObject()->Grid() : &Pen(); }

void TSmithSeries::SetRCirclePen(const TDuvPen* value)
{
    if (TChartAxis* axis = HorizAxisObject()) axis->Grid()->Assign(value);
}

// ---------------------------------------------------------------- layout and grid

void TSmithSeries::FireBeforeDrawValues()
{
    lineStarted_ = false;
    grid_ = {};
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return TCustomCircledSeries::FireBeforeDrawValues();
    TCanvas3D& canvas = chart->Canvas();
    // A reference: the shrinking below changes the chart's own rectangle. It has to come before
    // the inherited call so that the base class sees the reduced area.
    TRect& r = chart->ChartRect;
    if (const int w = CirclePen().HalfWidth(); w > 0) r = {r.Left + w, r.Top + w, r.Right - w, r.Bottom - w};
    const bool first = IsFirstOfClass();
    // Only the first series of the class reserves room for the labels, because it alone draws
    // them.
    if (first && CLabels()) {
        canvas.AssignFont(*CLabelsFont());
        const int h = canvas.FontHeight() + 2, w = canvas.TextWidth("360");
        r = {r.Left + w, r.Top + h, r.Right - w, r.Bottom - h};
    }
    TCustomCircledSeries::FireBeforeDrawValues();
    // Later series share the disc already painted; painting it again would cover the lines of the
    // series before them.
    if (!first) return;
    DrawCircleShadow();
    canvas.AssignBrushBack(CircleBrush(), EffectiveBackColor());
    canvas.AssignPen(CirclePen());
    canvas.EllipseWithZ(CircleRect.Left, CircleRect.Top, CircleRect.Right, CircleRect.Bottom, EndZ);
    // The grid follows the disc because the filled ellipse would hide it, and CalcGrid needs the
    // radii set by the inherited call.
    if (chart->AxisVisible() && chart->AxisBehind()) {
        CalcGrid();
        DrawGrid();
    }
}

// Each grid curve is stored as the bounding box of a full circle that touches the right end of the
// diameter, where infinite impedance lies. Reactances give pairs of arcs above and below the
// diameter, resistances give whole circles. A hidden or absent axis leaves its part of grid_
// empty.
void TSmithSeries::CalcGrid()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const TPoint centre{CircleXCenter, CircleYCenter};
    const double rx = InnerXRadius, ry = InnerYRadius;
    const int half = CirclePen().HalfWidth();
    const int ex = CircleXCenter + InnerXRadius, cy = CircleYCenter;
    if (TChartAxis* axis = VertAxisObject(); axis && axis->Visible()) {
        canvas.AssignFont(*CLabelsFont());
        const int fontHeight = canvas.FontHeight(), zeroWidth = canvas.TextWidth("0");
        auto label = [&](double r, double x, const std::string& text) {
            // Uses the outer radii plus half the pen width, so that the labels start beyond the
            // drawn rim while the arcs end on the inner radii.
            TSmithLabel place = PlaceReactanceLabel(::ImpedanceToScreen(r, x, centre, XRadius + half, YRadius + half),
                                                    centre, fontHeight, zeroWidth);
            place.Text = text;
            if (CLabels()) grid_.ReactanceLabels.push_back(place);
        };
        for (const double x : kReactances) {
            // Zero reactance is a circle of infinite radius, that is the horizontal diameter. It
            // is handled apart because the radius below divides by x, and it needs one label
            // instead of a pair.
            if (x == 0) {
                grid_.Diameter = true;
                grid_.DiameterFrom = {CircleXCenter - InnerXRadius, cy};
                grid_.DiameterTo = {ex, cy};
                TSmithLabel place = PlaceReactanceLabel({CircleXCenter - XRadius - half, cy}, centre, fontHeight, zeroWidth);
                place.Text = "0";
                if (CLabels()) grid_.ReactanceLabels.push_back(place);
                continue;
            }
            // The circle for reactance x has radius 1 / x of the disc. With rx = ry = 100 and x =
            // 2, both radii are 50 and the upper box runs from ex - 50 to ex + 50 and from cy -
            // 100 to cy.
            const int kx = RoundPixel(rx / x), ky = RoundPixel(ry / x);
            grid_.Arcs.push_back({{ex - kx, cy - 2 * ky, ex + kx, cy}, ImpedanceToScreen(0, x), ImpedanceToScreen(100, x)});
            // The end points are swapped against the upper arc: both arcs must sweep in the same
            // turning direction and still keep to the part inside the disc. A resistance of 100
            // stands in for infinity, close to the right end.
            grid_.Arcs.push_back({{ex - kx, cy, ex + kx, cy + 2 * ky}, ImpedanceToScreen(100, x), ImpedanceToScreen(0, -x)});
            label(0, x, FloatToStr(x) + imagSymbol_);
            label(0, -x, FloatToStr(-x) + imagSymbol_);
        }
    }
    if (TChartAxis* axis = HorizAxisObject(); axis && axis->Visible()) {
        for (const double r : kResistances) {
            // With rx = 100 and r = 1 the radius is 50, so the circle runs from the disc's centre
            // to its right end, and its label sits at the centre.
            const int kx = RoundPixel(rx / (r + 1)), ky = RoundPixel(ry / (r + 1));
            grid_.Circles.push_back({ex - 2 * kx, cy - ky, ex, cy + ky});
            if (RLabels()) grid_.ResistanceLabels.push_back({{ex - 2 * kx, cy}, TA_CENTER, FloatToStr(r)});
        }
    }
}

void TSmithSeries::DrawGrid()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const bool flatArcs = !chart->View3D() || !chart->View3DOptions().Orthogonal();
    auto prepare = [&](TDuvPen& pen) {
        // The circles are drawn as ellipses, so a solid brush would fill them over the disc and
        // the curves already there.
        canvas.Brush().SetStyle(bsClear);
        canvas.SetBackMode(TRANSPARENT);
        canvas.AssignPen(pen);
    };
    auto texts = [&](const std::vector<TSmithLabel>& labels, TDuvFont& font) {
        if (labels.empty()) return;
        canvas.AssignFont(font);
        canvas.SetBackMode(TRANSPARENT);
        // Near the rim the circles crowd together: a label that would cover one drawn before
        // is left out.
        TLabelPlaces places;
        // The order of the list decides which label survives a collision: smaller values come
        // first and so win over larger ones. Each call starts with empty places, so reactance and
        // resistance labels are not tested against each other.
        for (const TSmithLabel& label : labels) {
            canvas.SetTextAlign(label.Align);
            // The overlap test needs projected screen positions, hence the copies; TextOut3D gets
            // the unprojected anchor together with its depth.
            int x = label.Anchor.X, y = label.Anchor.Y;
            canvas.ProjectXYZ(x, y, EndZ);
            if (!places.Take(TLabelPlaces::TextBox(canvas, x, y, label.Text))) continue;
            canvas.TextOut3D(label.Anchor.X, label.Anchor.Y, EndZ, label.Text, false);
        }
        canvas.SetTextAlign(TA_LEFT);
    };
    if (grid_.Diameter || !grid_.Arcs.empty()) {
        prepare(*CCirclePen());
        if (grid_.Diameter)
            canvas.LineWithZ(grid_.DiameterFrom.X, grid_.DiameterFrom.Y, grid_.DiameterTo.X, grid_.DiameterTo.Y, MiddleZ);
        for (const TSmithArc& arc : grid_.Arcs) {
            if (flatArcs)
                canvas.Arc(arc.Box.Left, arc.Box.Top, arc.Box.Right, arc.Box.Bottom, arc.From.X, arc.From.Y, arc.To.X,
                           arc.To.Y);
            else
                canvas.ArcWithZ(arc.Box, arc.From, arc.To, EndZ);
        }
        texts(grid_.ReactanceLabels, *CLabelsFont());
    }
    if (!grid_.Circles.empty()) {
        // The pen and brush are set up again because the reactance part has used its own pen.
        prepare(*RCirclePen());
        for (const TRect& circle : grid_.Circles)
            canvas.EllipseWithZ(circle.Left, circle.Top, circle.Right, circle.Bottom, MiddleZ);
        texts(grid_.ResistanceLabels, *RLabelsFont());
    }
}

// ---------------------------------------------------------------- points

void TSmithSeries::DrawPoint(int index)
{
    if (!ShowsPoint(index)) {
        if (TreatNulls() == tnSkip) lineStarted_ = false;
        return;
    }
    TCanvas3D& canvas = ParentChart()->Canvas();
    const TPoint p = PixelAt(index);
    // The first point of a line only moves the pen. Each later one draws a segment in its own
    // colour, so a segment is coloured by the point where it ends; a point on the same pixel as
    // the one before draws nothing.
    if (!lineStarted_) {
        canvas.MoveTo3D(p.X, p.Y, StartZ);
        lineStarted_ = true;
    } else if (p.X != previous_.X || p.Y != previous_.Y) {
        canvas.AssignPenColor(Pen(), DrawColor(index));
        canvas.SetBackMode(TRANSPARENT);
        canvas.LineTo3D(p.X, p.Y, StartZ);
    }
    previous_ = p;
}

// Writes last - first + 1 pixels starting at out[0], not at out[first].
void TSmithSeries::CalcPixels(int first, int last, TPoint* out)
{
    const double* r = XValues()->Values();
    const double* x = YValues()->Values();
    const TPoint centre{CircleXCenter, CircleYCenter};
    for (int i = first; i <= last; ++i)
        *out++ = ::ImpedanceToScreen(r[i], x[i], centre, InnerXRadius, InnerYRadius);
}

int TSmithSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return -1;
    // The mouse position is taken back to the StartZ plane, where the line is drawn, so that it
    // can be compared with flat pixels.
    if (chart->View3D()) chart->Canvas().Unproject(x, y, StartZ);
    if (const int inherited = TCustomCircledSeries::PointAtScreen(x, y); inherited != -1) return inherited;
    // A negative first index means that no point is visible, and the loop must not start there.
    if (!Pointer().Visible() || FirstVisibleIndex < 0) return -1;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        const TPoint p = ImpedanceToScreen(GetXValue(i), GetYValue(i));
        // The sizes are reached on both sides: a size of 4 around X = 100 accepts 96 to 104. Where
        // pointers overlap, the lowest index is returned.
        if (std::abs(p.X - x) <= Pointer().HorizSize() && std::abs(p.Y - y) <= Pointer().VertSize()) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- gallery

void TSmithSeries::SetGalleryLook()
{
    TCustomCircledSeries::SetGalleryLook();
    SetCircledGalleryView();
}

void TSmithSeries::AddRandomSamples(int count, bool)
{
    // Resistance climbs evenly from 0 and stays below 6.5: four samples give 0, 1.625, 3.25 and
    // 4.875. A count of zero never reaches the division.
    for (int i = 0; i < count; ++i) AddRX(i * 6.5 / count, (RandomInt(i) + 3.8) / count);
}

// ---------------------------------------------------------------- published properties

void TSmithSeries::DeclareProperties(TPropertyDeclarer<TSmithSeries>& p)
{
    using S = TSmithSeries;
    p.Object("ResistanceValues", &S::ResistanceValues, &S::SetResistanceValues);
    p.Object("ReactanceValues", &S::ReactanceValues, &S::SetReactanceValues);
    // The symbol is appended to the reactance labels; it is written to the file only when it
    // differs from "i".
    p.String("ImagSymbol", &S::ImagSymbol, &S::SetImagSymbol).Stored([](const S& s) { return s.ImagSymbol() != "i"; });
    // Kept in the series' axes, which the file holds.
    p.Boolean("CLabels", &S::CLabels, &S::SetCLabels).NotStored();
    p.Object("CLabelsFont", &S::CLabelsFont, &S::SetCLabelsFont).NotStored();
    p.Boolean("RLabels", &S::RLabels, &S::SetRLabels).NotStored();
    p.Object("RLabelsFont", &S::RLabelsFont, &S::SetRLabelsFont).NotStored();
    p.Object("CCirclePen", &S::CCirclePen, &S::SetCCirclePen).NotStored();
    p.Object("RCirclePen", &S::RCirclePen, &S::SetRCirclePen).NotStored();
    p.Object("CirclePen", [](const S& s) { return &s.CirclePen(); }, &S::SetCirclePen);
    p.Color("CircleBackColor", &S::CircleBackColor, &S::SetCircleBackColor).Default(clDefault);
    p.Object("CircleGradient", &S::CircleGradient, &S::SetCircleGradient);
    p.Boolean("ColorEachLine", &S::ColorEachLine, &S::SetColorEachLine).Default(true);
    p.Enum("DrawStyle", &S::DrawStyle, &S::SetDrawStyle).Default(dsSegments);
    p.Object("Pen", [](const S& s) { return &s.Pen(); }, &S::SetPen);
    p.Object("Pointer", &S::GetPointer, &S::SetPointer);
    p.Boolean("PointerBehind", &S::PointerBehind, &S::SetPointerBehind).Default(false);
    p.Enum("TreatNulls", &S::TreatNulls, &S::SetTreatNulls).Default(tnDontPaint);
    p.Event("OnGetPointerStyle", &S::OnGetPointerStyle);
}

// ---------------------------------------------------------------- start-up

namespace {
// Counts the start-ups not yet matched by a finalization.
int duvSmithStarted = 0;
}  // namespace

void DuvSmithInitialization()
{
    // Only the step from 0 to 1 registers; further calls just count.
    if (duvSmithStarted++ != 0) return;
    RegisterClassForStreaming(TSmithSeries::StaticClass());
    RegisterSeriesType(&TSmithSeries::StaticClass(), &DuvMsgGallerySmith, &DuvMsgGalleryExtended, 2);
}

// Must be paired with an earlier initialization. After two start-ups the first call goes from 2 to
// 1 and returns, and the second reaches 0 and unregisters the class.
void DuvSmithFinalization()
{
    if (--duvSmithStarted != 0) return;
    UnregisterSeriesClasses({&TSmithSeries::StaticClass()});
}
