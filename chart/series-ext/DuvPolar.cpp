/*
 * Draws series whose points lie around a circle at an angle and a radius, along with the round
 * background, spokes, rings, scales and angle labels. In each drawing FireBeforeDrawValues fixes
 * the layout and paints the background, DrawAllPoints computes the pixels once and draws lines and
 * markers from them, and FireAfterDrawValues adds the axes if they belong in front. Values become
 * pixels through TPolarScale and ScaledPolarToScreen. The hooks, the cached pixels, the layout and
 * the state of the last segment are shared between these calls and hold for one drawing, so the
 * order of the calls matters.
 */
#include "chart/series-ext/DuvPolar.h"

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
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {

constexpr double kPi = std::numbers::pi;
// A hair under 360, so that a step landing on the full turn is not drawn again on top of angle 0.
// With a step of 10 the division gives just under 36, which rounds up to 36 steps: 0 to 350.
constexpr double kFullCircle = 360 - 1e-12;
// More spokes or ring corners than this fill the circle solid: the grid is left out (or the
// ring drawn round) instead of spending minutes on it.
constexpr double kMostGridSteps = 10000;
constexpr int kMostRadarSides = 3600;

double Radians(double degrees) { return degrees * kPi / 180; }

TRect Inflated(const TRect& r, int n) { return {r.Left - n, r.Top - n, r.Right + n, r.Bottom + n}; }

// The list must hold at least one point, since the first one seeds all four sides.
TRect BoundsOf(std::initializer_list<TPoint> points)
{
    TRect r{points.begin()->X, points.begin()->Y, points.begin()->X, points.begin()->Y};
    for (const TPoint& p : points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

// Tells the side of each edge the point lies on by the sign of a cross product; mixed signs mean
// outside. For the triangle (0,0), (10,0), (0,10) the point (2,2) gives 20, 60 and 20 and is
// inside, while (8,8) gives 80, -60 and 80 and is not. A point on an edge gives 0 there, which
// counts as neither sign, so edges belong to the triangle.
bool InTriangle(const TPoint& p, const TPoint& a, const TPoint& b, const TPoint& c)
{
    auto side = [&](const TPoint& u, const TPoint& v) {
        // Widened before multiplying: the product of two large pixel distances may not fit in an
        // int.
        return static_cast<long long>(v.X - u.X) * (p.Y - u.Y) - static_cast<long long>(v.Y - u.Y) * (p.X - u.X);
    };
    const long long d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Sets an axis' inversion and logarithmic scale for one drawing, quietly, and puts them back.
template <class F>
void WithAxisLook(TCustomAxisPanel& chart, TChartAxis& axis, bool logarithmic, bool inverted, F draw)
{
    const bool repaint = chart.AutoRepaint;
    chart.AutoRepaint = false;
    const bool savedLog = axis.Logarithmic(), savedInverted = axis.Inverted();
    // Set up before the first change, so the axis and the chart's repainting are put back even
    // when a setter or the drawing throws.
    const TScopeGuard restore([&] {
        axis.SetInverted(savedInverted);
        // The guard runs this while the scope is being left, possibly because of another
        // exception, so a refused scale must not throw out of it.
        try {
            axis.SetLogarithmic(savedLog);
        } catch (const AxisException&) {
        }
        chart.AutoRepaint = repaint;
    });
    axis.SetInverted(inverted);
    try {
        axis.SetLogarithmic(logarithmic);
    } catch (const AxisException&) {
        // A scale over values below 0 cannot be logarithmic: drawn linear.
    }
    draw();
}

}  // namespace

// ================================================================= circled base

TCustomCircledSeries::TCustomCircledSeries(TComponent* owner)
    : TCircledSeries(owner),
      circlePen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      pointer_(std::make_unique<TSeriesPointer>(this))
{
    // A clear brush is how the rest of the code recognises an unfilled series: it decides between
    // polygon and polyline, whether sectors are filled and whether clicks inside the shape count.
    Brush().SetStyle(bsClear);
    Brush().InitColor(clDefault);
}

TCustomCircledSeries::~TCustomCircledSeries() = default;

void TCustomCircledSeries::SetDrawStyle(TCustomSeriesDrawStyle value)
{
    if (SetIfChanged(drawStyle_, value)) RequestRepaint();
}

void TCustomCircledSeries::SetTreatNulls(TTreatNullsStyle value)
{
    if (SetIfChanged(treatNulls_, value)) RequestRepaint();
}

// The inner radii are where the largest value lands. They leave room for half the circle's pen
// and, if the pointer asks for margins, for the pointer itself: an XRadius of 100 with a half
// width of 1 and a pointer size of 4 gives 95. CalcAngleGrid adds the pointer's part back for the
// spokes.
void TCustomCircledSeries::CalcRadii()
{
    TCircledSeries::CalcRadii();
    const int half = circlePen_->HalfWidth();
    InnerXRadius = XRadius - half;
    InnerYRadius = YRadius - half;
    if (pointer_->Visible() && pointer_->InflateMargins()) {
        InnerXRadius -= pointer_->HorizSize();
        InnerYRadius -= pointer_->VertSize();
    }
}

// A null point has the colour clNone. When nulls are ignored it is still drawn, so it needs a real
// colour: the palette's for its index, or the series colour if points are not coloured one by one
// or there is no chart.
TColor TCustomCircledSeries::DrawColor(int index) const
{
    const TColor color = GetPointColor(index);
    if (color != clNone || treatNulls_ != tnIgnore) return color;
    if (!ColorEachPoint()) return GetSeriesColor();
    return ParentChart() ? ParentChart()->ColorFromPalette(index) : GetSeriesColor();
}

// The event is asked only about real points. The legend symbol of the whole series passes -1 and
// gets the pointer's own style.
TSeriesPointerStyle TCustomCircledSeries::PointerStyleOf(int index)
{
    return OnGetPointerStyle && index >= 0 ? OnGetPointerStyle(this, index) : pointer_->Style();
}

void TCustomCircledSeries::Assign(const TPersistent* source)
{
    // The polar classes declare it each in their own table, which takes it only from its class.
    const auto* other = dynamic_cast<const TCustomCircledSeries*>(source);
    // Class descriptions are compared by address, so even a derived class counts as different and
    // has the value copied here.
    if (other && &other->ClassType() != &ClassType()) treatNulls_ = other->treatNulls_;
    TCircledSeries::Assign(source);
}

void TCustomCircledSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TCustomCircledSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"CirclePen", "ColorEachLine", "DrawStyle", "Pointer", "PointerBehind"});
    }
    TCircledSeries::AssignFormat(source);
    // An unfilled series with a hidden pen would show no shape. This comes after the inherited
    // copying, so nothing copied there can hide the pen again.
    if (Brush().Style() == bsClear) Pen().SetVisible(true);
}

// Chooses the line colour in rising priority: the pen's own, then the series colour if the pen has
// none or the index is -1 for the whole series, then the point's colour. The last applies only
// when both ColorEachPoint and the setting for coloured lines are on.
void TCustomCircledSeries::SetLinePen(int index)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    TColor color = Pen().Color();
    if (index == -1 || color == clDefault) color = GetSeriesColor();
    if (index >= 0 && ColorEachPoint() && colorEachLine_) color = DrawColor(index);
    canvas.AssignPenColor(Pen(), color);
    canvas.SetBackMode(TRANSPARENT);
}

void TCustomCircledSeries::DrawMarker(int index)
{
    if (!pointer_->Visible() || !ShowsPoint(index)) return;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    TColor color = DrawColor(index);
    // A colour given to the pointer itself wins over the point's colour.
    if (pointer_->GetColor() != clDefault) color = pointer_->GetColor();
    pointer_->PreparePen(canvas, color);
    // Comes after PreparePen, which would otherwise set the pen over the hover look.
    ApplyHoverPen(index);
    const TSeriesPointerStyle style = PointerStyleOf(index);
    const TPoint p = PixelAt(index);
    pointer_->DrawStyled(canvas, chart->View3D(), p.X, p.Y, pointer_->HorizSize(), pointer_->VertSize(), color, style);
}

// Walks only the runs of points that no hook has taken over, so a point drawn elsewhere does not
// get a second marker here.
void TCustomCircledSeries::DrawMarkers(const THookedPoints& hooked)
{
    if (!pointer_->Visible() || FirstVisibleIndex < 0) return;
    hooked.ForEachOwnRun(FirstVisibleIndex, LastVisibleIndex, [this](int from, int to) {
        for (int i = from; i <= to; ++i) DrawMarker(i);
    });
}

// Draws the whole series as one curve, polygon or polyline. The pieces from the hooks are only
// collected here and nothing is drawn until all are in. Points that ShowsPoint refuses are left
// out, so their neighbours are joined straight across the gap.
void TCustomCircledSeries::DrawAtOnce(const THookedPoints& hooked)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    TPointArray points;
    points.reserve(static_cast<std::size_t>(std::max(0, LastVisibleIndex - FirstVisibleIndex + 1)));
    // A taken point is left out: the shape runs through the others.
    hooked.DrawPieces(this, FirstVisibleIndex, LastVisibleIndex, [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            if (ShowsPoint(i)) points.push_back(PixelAt(i));
    });
    if (points.empty()) return;
    canvas.AssignPenColor(Pen(), Pen().Color() == clDefault ? GetSeriesColor() : Pen().Color());
    canvas.SetBackMode(TRANSPARENT);
    const bool filled = Brush().Style() != bsClear;
    if (filled)
        canvas.AssignBrushBack(Brush(), Brush().Color() == clDefault ? GetSeriesColor() : Brush().Color());
    else
        canvas.Brush().SetStyle(bsClear);
    // The curve is handled before the fill and depth cases below and leaves at once, so none of
    // them applies to it.
    if (drawStyle_ == dsCurve) {
        canvas.PolygonOrPolyline(points, IsClosedCurve(), MiddleZ, 0.5);
        return;
    }
    const bool is3D = chart->View3D();
    if (filled) {
        if (is3D)
            canvas.PolygonWithZ(points, MiddleZ);
        else
            canvas.Polygon(points);
    } else if (is3D) {
        canvas.PolylineWithZ(points, MiddleZ);
    } else {
        canvas.Polyline(points);
    }
}

// Fills out with one pixel per index from first to last, so the caller must provide last - first +
// 1 places. Derived classes replace it with loops that read the axis once, and must give the same
// pixels as GetPointScreenX and GetPointScreenY, which the mouse code uses.
void TCustomCircledSeries::CalcPixels(int first, int last, TPoint* out)
{
    for (int i = first; i <= last; ++i) *out++ = {GetPointScreenX(i), GetPointScreenY(i)};
}

// Answers from the pixels of the running drawing if index is among them, otherwise computes the
// place anew. With pixelsFirst_ at 10 and five pixels kept, index 12 reads entry 2 and index 15 is
// computed. A pixelsFirst_ of -1 turns the cache off, whatever pixels_ still holds.
TPoint TCustomCircledSeries::PixelAt(int index)
{
    const int k = index - pixelsFirst_;
    if (pixelsFirst_ >= 0 && k >= 0 && k < static_cast<int>(pixels_.size())) return pixels_[static_cast<std::size_t>(k)];
    return {GetPointScreenX(index), GetPointScreenY(index)};
}

void TCustomCircledSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || FirstVisibleIndex < 0 || LastVisibleIndex < FirstVisibleIndex) return;
    // CalcPixels writes through a bare pointer, so the array must have its full size first.
    // pixelsFirst_ is set only after the filling, so PixelAt cannot read half-filled entries.
    pixels_.resize(static_cast<std::size_t>(LastVisibleIndex - FirstVisibleIndex + 1));
    CalcPixels(FirstVisibleIndex, LastVisibleIndex, pixels_.data());
    pixelsFirst_ = FirstVisibleIndex;
    // Only this drawing reads them: points may change before the next.
    const TScopeGuard forget([this] { pixelsFirst_ = -1; });
    TCanvas3D& canvas = chart->Canvas();
    // With native blending one blend covers lines and markers together. Without it nothing is
    // blended here, and FillSector blends each sector by itself.
    TDuvBlend* blend = Transparency() > 0 && canvas.NativeBlending ? canvas.BeginBlending({}, Transparency()) : nullptr;
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    const THookedPoints& hooked = DrawingHooks();
    // The reference above points into hooked_, so it may be dropped only when the drawing is over.
    // Guards run in reverse order: the hooks go first, then the blend ends, then the pixels are
    // forgotten.
    const TScopeGuard forgetHooks([this] { hooked_.reset(); });
    if (pointerBehind_) DrawMarkers(hooked);
    const bool rotated3D = chart->View3D() && !chart->View3DOptions().Orthogonal();
    // Lines coloured one by one, the segment style and a rotated 3D view cannot use the single
    // shape of DrawAtOnce. The inherited drawing receives the same hooks, so both ways leave out
    // the same points.
    if ((ColorEachPoint() && colorEachLine_) || drawStyle_ == dsSegments || rotated3D)
        TCircledSeries::DrawAllPointsWith(hooked);
    else
        DrawAtOnce(hooked);
    if (!pointerBehind_) DrawMarkers(hooked);
}

// Builds the hooks on first use and keeps them for the rest of the drawing. FireBeforeDrawValues
// of the polar base already needs them to find the last point, and DrawAllPoints then works with
// the same answers.
const THookedPoints& TCustomCircledSeries::DrawingHooks()
{
    if (!hooked_) hooked_.emplace(this);
    return *hooked_;
}

void TCustomCircledSeries::FireBeforeDrawValues()
{
    // Drops what an earlier drawing may have left, so that the next call of DrawingHooks sees the
    // present state.
    hooked_.reset();
    TCircledSeries::FireBeforeDrawValues();
}

void TCustomCircledSeries::FireAfterDrawValues()
{
    hooked_.reset();
    TCircledSeries::FireAfterDrawValues();
}

void TCustomCircledSeries::EndDrawValues()
{
    hooked_.reset();
    TCircledSeries::EndDrawValues();
}

void TCustomCircledSeries::SetCircledGalleryView()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    chart->SetChart3DPercent(5);
    chart->RightAxis()->Labels().SetVisible(false);
    chart->TopAxis()->Labels().SetVisible(false);
    TView3DOptions& view = chart->View3DOptions();
    view.SetOrthogonal(false);
    view.SetElevation(360);
    view.SetZoom(90);
}

void TCustomCircledSeries::PaintCircledLegendSymbol(int index, const TRect& rect)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    const bool pointer = pointer_->Visible(), pen = Pen().Visible();
    // With neither pointer nor line to show, the inherited symbol stands in; otherwise the legend
    // entry would be empty.
    if (!pointer && !pen) return TCircledSeries::PaintLegendSymbol(index, rect);
    auto marker = [&] {
        if (!pointer) return;
        TColor color = index == -1 ? GetSeriesColor() : DrawColor(index);
        // A null point keeps the colour from DrawColor even when the pointer has its own, so the
        // legend can tell it from the others.
        if (pointer_->GetColor() != clDefault && !(index >= 0 && IsNullPoint(index))) color = pointer_->GetColor();
        DrawPointerLegendSymbol(*pointer_, color, rect, PointerStyleOf(index), false);
    };
    if (pointerBehind_) marker();
    if (pen) {
        TCanvas3D& canvas = chart->Canvas();
        SetLinePen(index);
        // Keeps a thick line inside the symbol: a pen of 20 in a symbol 12 high is drawn with 12.
        // The inner maximum keeps the width at 1 or more when the rectangle has no height.
        canvas.Pen().SetWidth(std::min(Pen().Width(), std::max(1, rect.Bottom - rect.Top)));
        canvas.HorizLine(rect.Left, rect.Right, (rect.Top + rect.Bottom) / 2);
    }
    if (!pointerBehind_) marker();
}

// ================================================================= angle labels

TPolarLabels::TPolarLabels(TCustomPolarSeries* series) : series_(series)
{
    SetDefaultTransparent(true);
    InitVisible(false);
}

void TPolarLabels::DeclareProperties(TPropertyDeclarer<TPolarLabels>& p)
{
    using L = TPolarLabels;
    p.Boolean("AntiOverlap", &L::AntiOverlap, &L::SetAntiOverlap).Default(true);
    p.Boolean("ClockWise", &L::ClockWise, &L::SetClockWise).Default(false);
    p.Boolean("Inside", &L::Inside, &L::SetInside).Default(false);
    // Counted in hundredths of the radius: PlaceAngleLabel multiplies it by 0.01, so 3 moves the
    // labels 3 percent away from the circle.
    p.Integer("Margin", &L::Margin, &L::SetMargin).Default(3);
    p.Boolean("Rotated", &L::Rotated, &L::SetRotated).Default(false);
}

// Stores a setting and repaints only if it really changed. The labels may exist without a series,
// so the pointer is tested first.
template <class V>
void TPolarLabels::Change(V& field, V value)
{
    if (SetIfChanged(field, value) && series_) series_->RequestRepaint();
}

// The setters in the header call these.
template void TPolarLabels::Change<bool>(bool&, bool);
template void TPolarLabels::Change<int>(int&, int);

void TPolarLabels::SetClockWise(bool value)
{
    // Needed for more than speed: setting the same value twice would otherwise mirror the angles a
    // second time and move the points.
    if (clockWise_ == value) return;
    clockWise_ = value;
    // The points keep their places: only the way round the angles count turns. A copy of the
    // settings leaves the series' angles as they are.
    if (series_ && !Copying() && series_->StoresAngles() && !(series_->ComponentState() & csLoading)) {
        // An angle of 30 becomes 330. ScaledPolarToScreen negates it when the labels run
        // clockwise, and -330 is the same direction as 30, so the point stays where it was.
        // Switching back mirrors 330 to 30 again.
        TChartValueList* angles = series_->GetAngleValues();
        for (int i = 0; angles && i < angles->Count(); ++i) angles->SetValueAt(i, 360 - angles->GetValueAt(i));
    }
    if (series_) series_->RequestRepaint();
}

// ================================================================= polar base

TCustomPolarSeries::TCustomPolarSeries(TComponent* owner)
    : TCustomCircledSeries(owner), angleLabels_(std::make_unique<TPolarLabels>(this))
{
    Shadow().SetVisible(false);
    // IsRadiusValuesStored compares the list's name with this one, so a list that keeps it, with
    // no other setting changed, need not be stored.
    YValues()->SetName(DuvMsgRadius);
    // Lines and sectors follow the series colour until given one of their own.
    Pen().SetColor(clDefault);
    ZoomsByOwnValues = true;
}

TCustomPolarSeries::~TCustomPolarSeries() = default;

// An axis given to the series itself goes first, then the one the chart assigns to it. The answer
// is null when there is neither, so callers must test it.
TChartAxis* TCustomPolarSeries::AngleAxis() const
{
    if (TChartAxis* axis = HorizAxisObject()) return axis;
    return ParentChart() ? ParentChart()->SeriesAxis(this, true) : nullptr;
}

TChartAxis* TCustomPolarSeries::RadiusAxis() const
{
    if (TChartAxis* axis = VertAxisObject()) return axis;
    return ParentChart() ? ParentChart()->SeriesAxis(this, false) : nullptr;
}

// Falls back to 10 degrees without an axis or with an increment of 0, so that the ring corners in
// DrawRingShape do not all fall on one spot.
double TCustomPolarSeries::AngleIncrement() const
{
    const TChartAxis* axis = AngleAxis();
    if (!axis || axis->Increment() == 0) return 10;
    return axis->Increment();
}

void TCustomPolarSeries::SetAngleIncrement(double value)
{
    if (TChartAxis* axis = AngleAxis(); axis && ParentChart()) axis->SetIncrement(value);
}

double TCustomPolarSeries::RadiusIncrement() const
{
    const TChartAxis* axis = RadiusAxis();
    return axis && ParentChart() ? axis->Increment() : 0;
}

void TCustomPolarSeries::SetRadiusIncrement(double value)
{
    if (TChartAxis* axis = RadiusAxis(); axis && ParentChart()) axis->SetIncrement(value);
}

bool TCustomPolarSeries::IsRadiusValuesStored() const
{
    const TChartValueList* list = YValues();
    return list->Name() != DuvMsgRadius || list->DateTime() || list->Order() != loNone || !list->ValueSource().empty();
}

void TCustomPolarSeries::SetAngleValue(int index, double value)
{
    XValues()->SetValueAt(index, value);
    RequestRepaint();
}

void TCustomPolarSeries::SetCircleLabelsFont(const TDuvFont* value) { angleLabels_->SetFont(value); }

// ---------------------------------------------------------------- mapping

TPolarScale::TPolarScale(const TChartAxis* axis)
{
    // Without an axis the scale is not marked valid, and ScaledPolarToScreen then answers the
    // centre.
    if (!axis) return;
    Valid = true;
    Minimum = axis->Minimum();
    Maximum = axis->Maximum();
    Logarithmic = axis->Logarithmic();
    Inverted = axis->Inverted();
    // The logarithms are taken once here instead of for each point. A minimum of 0 or less has
    // none, so the scale then starts at 0, the logarithm of 1.
    LogStart = Minimum > 0 ? std::log(Minimum) : 0;
    LogMaximum = Maximum > 0 ? std::log(Maximum) : 0;
}

// Turns a value into a distance from the centre in pixels, or -1 if it cannot be placed. On a
// linear axis from 0 to 200 with 100 pixels, 50 gives 25, or 75 when inverted. On a logarithmic
// axis from 1 to 1000 with 90 pixels, 10 gives 30, or 60 when inverted.
double TPolarScale::Radius(double radiusPixels, double value) const
{
    const double d = Maximum - Minimum;
    const double r = Inverted ? Maximum - value : value - Minimum;
    double pixels;
    if (Logarithmic) {
        // The tests are written as negated comparisons so that a NaN, for which each comparison is
        // false, is refused as well.
        if (d == 0 || !(r > 0) || !(value > 0) || !(Maximum > 0) || LogMaximum == LogStart) return -1;
        const double span = LogMaximum - LogStart;
        pixels = Inverted ? radiusPixels * (LogMaximum - std::log(value)) / span
                          : radiusPixels * (std::log(value) - LogStart) / span;
    } else {
        if (d == 0 || !(r >= 0)) return -1;
        pixels = r * radiusPixels / d;
    }
    // A division by a tiny range can overflow, so the result is checked before it is rounded to a
    // pixel.
    return std::isfinite(pixels) ? RoundPixel(pixels) : -1;
}

TPoint TCustomPolarSeries::ScaledPolarToScreen(const TPolarScale& scale, double radiusPixels, double value,
                                               double angle) const
{
    if (!scale.Valid) return Centre();
    const double radius = scale.Radius(radiusPixels, value);
    // The angle comes in degrees and is negated for clockwise labels. A value outside the scale,
    // or an angle that is not finite, puts the point on the centre, so it still has a pixel and is
    // not dropped.
    double radians = Radians(angle);
    if (angleLabels_->ClockWise()) radians = -radians;
    if (radius < 0 || !std::isfinite(radians)) return Centre();
    return PointAtAngle(radians, radius, radius);
}

// For single points: it reads the axis anew at each call. Loops over many points should build one
// TPolarScale, as CalcPixels does.
TPoint TCustomPolarSeries::AxisPolarToScreen(double radiusPixels, const TChartAxis* axis, double value, double angle) const
{
    return ScaledPolarToScreen(TPolarScale(axis), radiusPixels, value, angle);
}

void TCustomPolarSeries::CalcPixels(int first, int last, TPoint* out)
{
    const TPolarScale scale(RadiusAxis());
    const double* radii = YValues()->Values();
    const double* angles = XValues()->Values();
    // Each point is mapped twice because the circle may be an ellipse: X comes from the horizontal
    // radius and Y from the vertical one.
    for (int i = first; i <= last; ++i)
        *out++ = {ScaledPolarToScreen(scale, InnerXRadius, radii[i], angles[i]).X,
                  ScaledPolarToScreen(scale, InnerYRadius, radii[i], angles[i]).Y};
}

TPoint TCustomPolarSeries::PolarToScreen(double radiusPixels, double value, double angle) const
{
    return AxisPolarToScreen(radiusPixels, RadiusAxis(), value, angle);
}

int TCustomPolarSeries::GetPointScreenX(int index) { return PolarToScreen(InnerXRadius, GetYValue(index), GetXValue(index)).X; }

int TCustomPolarSeries::GetPointScreenY(int index) { return PolarToScreen(InnerYRadius, GetYValue(index), GetXValue(index)).Y; }

// ---------------------------------------------------------------- class membership

bool TCustomCircledSeries::IsFirstOfClass() const
{
    // Several series can share one circle, and only the first active one draws the background and
    // reserves the label room. A series of a derived class counts as well. Without a chart there
    // is nobody to share with, so the answer is true.
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return true;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* other = chart->GetSeries(i);
        if (other->Active() && other->ClassType().InheritsFrom(ClassType())) return other == this;
    }
    return true;
}

// The counterpart of IsFirstOfClass for axes in front: they must wait for the last active series,
// or a later one would paint over them.
bool TCustomPolarSeries::AnyLaterOfClass() const
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return false;
    bool later = false;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* other = chart->GetSeries(i);
        if (other == this) {
            later = true;
            continue;
        }
        if (later && other->Active() && other->ClassType().InheritsFrom(ClassType())) return true;
    }
    return false;
}

bool TCustomPolarSeries::AxesBehindSeries() const
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return true;
    bool behind = chart->AxisBehind();
    const TView3DOptions& view = chart->View3DOptions();
    // Seen from the back, what lies behind the series is nearer to the viewer, so the chart's
    // setting is turned round.
    if (chart->View3D() && !view.Orthogonal() && view.ViewFromBack()) behind = !behind;
    return behind;
}

// ---------------------------------------------------------------- layout before the points

void TCustomPolarSeries::ReserveLabelRoom()
{
    // Takes a strip for the labels off each side of ChartRect, so it must run before
    // RunCircledLayout. Only the first series of the circle does so; otherwise each further one
    // would shrink the circle again. The chart is not tested, as FireBeforeDrawValues has already
    // returned without one.
    TCustomAxisPanel* chart = ParentChart();
    layout_.LabelRoomX = layout_.LabelRoomY = 0;
    layout_.LabelsDrawn = true;
    if (!IsFirstOfClass() || !angleLabels_->Visible() || angleLabels_->Inside()) return;
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignFont(*angleLabels_->Font());
    const int t = canvas.TextWidth("360");
    TRect& r = chart->ChartRect;
    // Too narrow a chart keeps its circle and loses the labels. If "360" is 20 pixels wide, a
    // rectangle of 50 is below 60 and gets none, while one of 200 keeps 160 for the circle.
    if (r.Right - r.Left < 3 * t) {
        layout_.LabelsDrawn = false;
        return;
    }
    layout_.LabelRoomX = t;
    // A rotated label at the top or bottom stands upright, so its width is what needs room there.
    layout_.LabelRoomY = angleLabels_->Rotated() ? t : canvas.FontHeight() + 2;
    r.Left += layout_.LabelRoomX;
    r.Right -= layout_.LabelRoomX;
    r.Top += layout_.LabelRoomY;
    r.Bottom -= layout_.LabelRoomY;
}

void TCustomPolarSeries::DrawBackground()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    ApplyFrame();
    DrawCircleShadow();
    canvas.AssignBrushBack(CircleBrush(), EffectiveBackColor());
    // The image is clipped to an ellipse, which fits only a view that is not freely rotated. In an
    // orthogonal 3D view the clipping rectangle is projected first to match the back plane.
    if (chart->HasBackImage() && chart->BackImageInside() && (!chart->View3D() || chart->View3DOptions().Orthogonal())) {
        TRect r = Inflated(CircleRect, 1);
        if (chart->View3D()) canvas.ProjectRect(r, EndZ, r);
        canvas.ClipToEllipse(r, false);
        chart->DrawBackImage(CircleRect, EndZ);
        canvas.Unclip();
        // The circle is drawn after the image, and a brush left filled would cover it.
        canvas.Brush().SetStyle(bsClear);
    }
    canvas.AssignPen(CirclePen());
    DrawRingShape(CircleWidth / 2, CircleHeight / 2, EndZ);
}

void TCustomPolarSeries::FireBeforeDrawValues()
{
    TCustomAxisPanel* chart = ParentChart();
    // DrawPolarSegment carries its start and previous point from call to call, so a new drawing
    // has to begin without them.
    started_ = false;
    lastShown_ = -1;
    if (!chart) return TCustomCircledSeries::FireBeforeDrawValues();
    // Half of the circle's pen falls outside its edge, so the rectangle shrinks by that much
    // first.
    if (const int w = CirclePen().HalfWidth(); w > 0) {
        TRect& r = chart->ChartRect;
        r = {r.Left + w, r.Top + w, r.Right - w, r.Bottom - w};
    }
    TCustomCircledSeries::FireBeforeDrawValues();
    ReserveLabelRoom();
    RunCircledLayout();
    // The shape closes at the last point the series draws itself.
    const THookedPoints& hooked = DrawingHooks();
    for (int i = LastVisibleIndex; i >= FirstVisibleIndex && i >= 0; --i)
        if (ShowsPoint(i) && !hooked.TakerOf(i)) {
            // Searching from the end finds the last point that is both shown and not taken by a
            // hook. If there is none, lastShown_ stays -1 and no index matches it.
            lastShown_ = i;
            break;
        }
    layout_.DrawsBackground = IsFirstOfClass() && !ShowsNothing();
    layout_.ClearGrid();
    if (!layout_.DrawsBackground) return;
    DrawBackground();
    if (AxesBehindSeries()) DrawPolarAxes();
}

// True only if there are points and none of them is shown. An empty series answers false, so it
// still gets its circle and axes.
bool TCustomPolarSeries::ShowsNothing() const
{
    const int count = PointCount();
    for (int i = 0; i < count; ++i)
        if (ShowsPoint(i)) return false;
    return count > 0;
}

void TCustomPolarSeries::FireAfterDrawValues()
{
    if (ParentChart() && !ShowsNothing() && !AxesBehindSeries() && !AnyLaterOfClass()) DrawPolarAxes();
    TCustomCircledSeries::FireAfterDrawValues();
}

// ---------------------------------------------------------------- grid

void TCustomPolarSeries::SetGridPen(TDuvPen& pen)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    // DrawRingShape fills whenever the brush is not clear, so without this the rings would cover
    // each other and the background.
    canvas.Brush().SetStyle(bsClear);
    canvas.SetBackMode(TRANSPARENT);
    canvas.AssignPenColor(pen, pen.Color() == clDefault ? static_cast<TColor>(0x808080) : pen.Color());
}

void TCustomPolarSeries::DrawRingShape(int xRadius, int yRadius, int z)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    if (RadarSides <= 0 || RadarSides > kMostRadarSides) {
        canvas.EllipseWithZ(CircleXCenter - xRadius, CircleYCenter - yRadius, CircleXCenter + xRadius,
                            CircleYCenter + yRadius, z);
        return;
    }
    // In a radar the ring is a polygon whose corners lie one angle increment apart.
    // TRadarSeries::PrepareToDraw sets this to 360 / RadarSides: five sides give 72 degrees, and
    // the fifth step returns to the starting corner.
    const double step = AngleIncrement();
    const bool fill = canvas.Brush().Style() != bsClear;
    TPoint previous = PointAtAngle(0, xRadius, yRadius);
    canvas.MoveTo3D(previous.X, previous.Y, z);
    for (int k = 1; k <= RadarSides; ++k) {
        const TPoint next = PointAtAngle(Radians(k * step), xRadius, yRadius);
        if (fill) {
            const TPenStyle style = canvas.Pen().Style();
            // The fill is made of triangles from the centre. With the pen on, their inner edges
            // would show as spokes, so it is switched off and restored before the outer edge is
            // drawn.
            canvas.Pen().SetStyle(psClear);
            canvas.TriangleWithZ(Centre(), previous, next, z);
            canvas.Pen().SetStyle(style);
            // The triangle moves the drawing position, so the outline has to be taken up again at
            // the previous corner.
            canvas.MoveTo3D(previous.X, previous.Y, z);
        }
        canvas.LineTo3D(next.X, next.Y, z);
        previous = next;
    }
}

std::string TCustomPolarSeries::AngleLabelText(int, double angle)
{
    // Clockwise labels count the other way: the spoke at 90 reads 270. Angle 0 would become 360,
    // which is shown as 0.
    double shown = angleLabels_->ClockWise() ? 360 - angle : angle;
    if (shown == 360) shown = 0;
    return FloatToStr(shown) + DuvMsgDegreeSign;
}

TPolarLabelPlace TCustomPolarSeries::PlaceAngleLabel(double angle, int index)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    if (angle >= 360) angle -= 360;
    TPolarLabelPlace place;
    place.Angle = angle;
    place.Index = index;
    place.Text = AngleLabelText(index, angle);
    // The handler may replace the text, so it runs before the width is measured for the frame
    // below.
    if (OnGetCircleLabel) OnGetCircleLabel(this, angle, index, place.Text);
    const int fontHeight = canvas.FontHeight();
    double xr, yr;
    const double margin = angleLabels_->Margin() * 0.01;
    if (!angleLabels_->Inside()) {
        const int half = CirclePen().HalfWidth();
        // Outside, the margin starts at the outer edge of the circle's pen: a radius of 100 with a
        // half width of 1 and a margin of 3 puts the anchor at 104.03. Inside, it starts at the
        // inner radius less some room for the text.
        xr = (XRadius + half) * (1 + margin);
        yr = (YRadius + half) * (1 + margin);
    } else {
        xr = (InnerXRadius - canvas.TextWidth("   ")) * (1 - margin);
        yr = (InnerYRadius - fontHeight) * (1 - margin);
    }
    place.Anchor = PointAtAngle(Radians(angle), xr, yr);
    // The direction as seen on screen, with the series' rotation included and brought into 0 to
    // below 360. Alignment depends on this and not on the angle the label names.
    double b = angle + RotationAngle();
    b = std::fmod(b, 360);
    if (b < 0) b += 360;
    if (angleLabels_->Rotated()) {
        // Text in the left half would stand on its head, so it is turned by another 180 degrees
        // and right-aligned: at 200 it is drawn at 380, the same as 20.
        const bool leftHalf = b > 90 && b < 270;
        const double shift = (leftHalf ? 0.5 : -0.5) * fontHeight;
        place.Anchor.X += RoundPixel(std::cos(Radians(b)) * shift);
        place.Anchor.Y -= RoundPixel(std::sin(Radians(b)) * shift);
        place.Align = leftHalf ? TA_RIGHT : TA_LEFT;
        place.TextAngle = leftHalf ? b + 180 : b;
        place.Rotated = true;
        return place;
    }
    // Text hangs down from its anchor. At the sides it is raised by half its height to be centred,
    // in the upper half by its full height to stay off the circle, and in the lower half not at
    // all.
    if (b == 0 || b == 180)
        place.Anchor.Y -= fontHeight / 2;
    else if (b > 0 && b < 180)
        place.Anchor.Y -= fontHeight;
    if (b == 90 || b == 270)
        place.Align = TA_CENTER;
    else if ((b <= 90 || b >= 270) != angleLabels_->Inside())
        place.Align = TA_LEFT;
    else
        place.Align = TA_RIGHT;
    if (!angleLabels_->Transparent()) {
        const int pen = angleLabels_->Pen().Visible() ? angleLabels_->Pen().Width() / 2 : 0;
        // The frame's padding follows the font: a height of 20 gives 2 pixels at the sides and 1
        // above and below, plus half the frame's pen if it is visible.
        const int h = static_cast<int>(Rnd(0.1 * fontHeight)) + pen, v = static_cast<int>(Rnd(0.04 * fontHeight)) + pen;
        const int w = canvas.TextWidth(place.Text);
        const int x = place.Anchor.X, y = place.Anchor.Y;
        const int left = place.Align == TA_LEFT ? x : place.Align == TA_RIGHT ? x - w : x - w / 2;
        place.Frame = {left - h, y - v, left + w + h, y + fontHeight + v};
        place.Framed = true;
    }
    return place;
}

// Works out spokes, ticks and labels into layout_ without drawing; DrawAngleGrid reads them from
// there. The lists must be empty on entry, which DrawPolarAxes sees to with ClearGrid.
void TCustomPolarSeries::CalcAngleGrid()
{
    TCustomAxisPanel* chart = ParentChart();
    TChartAxis* axis = AngleAxis();
    double s = axis ? axis->Increment() : 10;
    // Zero, negative, NaN or infinite steps cannot divide the circle and are replaced by 10
    // degrees.
    if (!(s > 0) || !std::isfinite(s)) s = 10;
    layout_.Step = s;
    layout_.GridXRadius = InnerXRadius;
    layout_.GridYRadius = InnerYRadius;
    // The spokes run on through the margin kept free for the pointers, so that they reach the
    // circle while the points stay inside.
    if (Pointer().Visible() && Pointer().InflateMargins()) {
        layout_.GridXRadius += Pointer().HorizSize();
        layout_.GridYRadius += Pointer().VertSize();
    }
    // Leaves out spokes, ticks and labels alike. A step of 0.01 would need 36000 and stops here.
    if (360 / s > kMostGridSteps) return;
    const int steps = static_cast<int>(std::ceil(kFullCircle / s));
    const double rx = layout_.GridXRadius, ry = layout_.GridYRadius;
    auto tick = [&](double a, int length) {
        // Tick lengths are hundredths of the radius: a length of 5 runs from 0.95 of the radius to
        // its end, towards the outside.
        const double inner = 1 - length * 0.01;
        layout_.Ticks.push_back({PointAtAngle(Radians(a), inner * rx, inner * ry), PointAtAngle(Radians(a), rx, ry)});
    };
    if (axis && axis->Grid()->Visible())
        for (int k = 0; k < steps && k * s < kFullCircle; ++k) layout_.Spokes.push_back(PointAtAngle(Radians(k * s), rx, ry));
    if (axis && RadarSides == 0 && axis->MinorTicks()->Visible() && axis->MinorTickCount() > 0 &&
        steps * static_cast<double>(axis->MinorTickCount()) <= kMostGridSteps) {
        // With a step of 30 and two minor ticks the spacing is 10, which gives ticks at 10 and 20
        // after each major step. The major positions themselves are skipped.
        const double minor = s / (axis->MinorTickCount() + 1);
        for (int k = 0; k < steps; ++k)
            for (int j = 1; j <= axis->MinorTickCount(); ++j) {
                const double a = k * s + j * minor;
                if (a >= kFullCircle) break;
                tick(a, axis->MinorTickLength());
            }
        // The helper above always fills Ticks, so the minor ones are built first and moved away.
        // The swap leaves Ticks empty for the major ticks that follow.
        layout_.MinorTicks.swap(layout_.Ticks);
    }
    if (axis && axis->Ticks()->Visible())
        for (int k = 0; k < steps && k * s < kFullCircle; ++k) tick(k * s, axis->TickLength());
    if (!layout_.LabelsDrawn || !angleLabels_->Visible()) return;
    TCanvas3D& canvas = chart->Canvas();
    // The font must be set before the heights and widths below are measured, including those in
    // PlaceAngleLabel.
    canvas.AssignFont(*angleLabels_->Font());
    int every = 1;
    if (angleLabels_->AntiOverlap()) {
        const int h = std::max(2, canvas.FontHeight());
        const int c = std::max(1, static_cast<int>(Rnd(static_cast<double>(CircleHeight) / h)));
        const int e = static_cast<int>(Rnd(180 / s));
        // Compares how many lines of text fit into the circle's height with the number of labels
        // on one half. A height of 200 with a font of 50 fits 4, while a step of 10 puts 18 on
        // each half, so every fourth label is kept: 0, 40, 80 and so on.
        if (c < e) every = std::max(1, e / c);
    }
    for (int k = 0; k < steps && k * s < kFullCircle; ++k)
        if (k % every == 0) layout_.Labels.push_back(PlaceAngleLabel(k * s, k));
}

void TCustomPolarSeries::CalcRadiusRings()
{
    TChartAxis* axis = RadiusAxis();
    if (!axis || !axis->Grid()->Visible()) return;
    const double v = axis->IncrementFromLabelWidths();
    if (!(v > 0)) return;
    const double lo = axis->Minimum(), hi = axis->Maximum();
    // Refuses an empty range and more than about 10000 rings, and keeps the quotient small enough
    // to be cut to a whole number sensibly.
    if (!(std::fabs(hi / v) < 2147483647) || !(std::fabs(hi - lo) / v < 10000) || hi == lo) return;
    // With RoundFirst the outermost ring lies on a multiple of the increment: a maximum of 105
    // with steps of 10 starts at 100, without it at 105.
    double value = axis->Labels().RoundFirst() ? std::trunc(hi / v) * v : hi;
    auto ring = [&](double at) {
        // The ring's share of the inner radii, so that it passes through points of that value: 25
        // on a scale from 0 to 100 with an inner radius of 80 gives 20 pixels.
        const double share = (at - lo) / (hi - lo);
        layout_.Rings.push_back({at, RoundPixel(InnerXRadius * share), RoundPixel(InnerYRadius * share)});
    };
    // The step count is bounded as above; the guard also stops a step lost in the rounding of
    // large values.
    int guard = 0;
    // OnAxis decides whether the ends of the scale get a ring. From 0 to 100 in steps of 25 this
    // branch gives 100, 75, 50, 25 and 0, the other one 75, 50 and 25.
    if (axis->Labels().OnAxis()) {
        while (value > hi && ++guard < 10002) value -= v;
        while (value >= lo && ++guard < 20004) {
            ring(value);
            value -= v;
        }
    } else {
        while (value >= hi && ++guard < 10002) value -= v;
        while (value > lo && ++guard < 20004) {
            ring(value);
            value -= v;
        }
    }
}

void TCustomPolarSeries::DrawAngleGrid()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    TChartAxis* axis = AngleAxis();
    if (!layout_.Spokes.empty()) {
        // The axis needs no test here, because CalcAngleGrid adds spokes only when there is one.
        SetGridPen(*axis->Grid());
        for (const TPoint& end : layout_.Spokes) {
            canvas.MoveTo3D(CircleXCenter, CircleYCenter, EndZ);
            canvas.LineTo3D(end.X, end.Y, EndZ);
        }
    }
    auto ticks = [&](const std::vector<TPolarTick>& list, TDuvPen& pen) {
        if (list.empty()) return;
        canvas.AssignPen(pen);
        for (const TPolarTick& t : list) {
            canvas.MoveTo3D(t.From.X, t.From.Y, EndZ);
            canvas.LineTo3D(t.To.X, t.To.Y, EndZ);
        }
    };
    if (axis) {
        ticks(layout_.MinorTicks, *axis->MinorTicks());
        ticks(layout_.Ticks, *axis->Ticks());
    }
    if (layout_.Labels.empty()) return;
    canvas.AssignFont(*angleLabels_->Font());
    canvas.SetBackMode(TRANSPARENT);
    for (const TPolarLabelPlace& place : layout_.Labels) {
        if (place.Framed) {
            canvas.AssignBrush(angleLabels_->Brush());
            canvas.AssignPen(angleLabels_->Pen());
            canvas.RectangleAtZ(place.Frame, EndZ);
        }
        canvas.SetTextAlign(place.Align);
        if (place.Rotated)
            canvas.RotateLabel3D(place.Anchor.X, place.Anchor.Y, EndZ, place.Text, place.TextAngle, false);
        else
            canvas.TextOut3D(place.Anchor.X, place.Anchor.Y, EndZ, place.Text, false);
    }
    // Puts the alignment back, so that text drawn later is not shifted by that of the last label.
    canvas.SetTextAlign(TA_LEFT);
}

void TCustomPolarSeries::DrawRadiusRings()
{
    if (layout_.Rings.empty()) return;
    SetGridPen(*RadiusAxis()->Grid());
    for (const TPolarRing& ring : layout_.Rings) DrawRingShape(ring.XRadius, ring.YRadius, EndZ);
}

// Borrows the chart's four ordinary axes to draw the scales along the arms of a cross through the
// centre. Each gets its range, increment and look for this one drawing only, by way of
// WithAxisLook and DrawTemporaryRange.
void TCustomPolarSeries::DrawScales()
{
    TCustomAxisPanel& chart = *ParentChart();
    TChartAxis* radius = RadiusAxis();
    TChartAxis* angle = AngleAxis();
    if (!radius || !angle) return;
    const int cx = CircleXCenter, cy = CircleYCenter;
    if (TChartAxis* right = chart.RightAxis(); right->Visible()) {
        const int labels = cx + right->LineAndTicksSize(true);
        const bool inverted = RadarSides > 0 ? radius->Inverted() : right->Inverted();
        WithAxisLook(chart, *right, radius->Logarithmic(), inverted, [&] {
            right->DrawTemporaryRange(labels, labels, cx, cy, cy - InnerYRadius, false, radius->Minimum(),
                                      radius->Maximum(), radius->Increment());
        });
    }
    // A radar's angles merely number its spokes, so it shows the radius scale alone.
    if (RadarSides > 0) return;
    const bool log = angle->Logarithmic();
    if (TChartAxis* left = chart.LeftAxis(); left->Visible()) {
        const int labels = cx - left->LineAndTicksSize(true);
        WithAxisLook(chart, *left, log, true, [&] {
            left->DrawTemporaryRange(labels, labels, cx, cy + InnerYRadius, cy, false, radius->Minimum(),
                                     radius->Maximum(), radius->Increment());
        });
    }
    if (TChartAxis* top = chart.TopAxis(); top->Visible()) {
        const int labels = cy - top->LineAndTicksSize(true);
        WithAxisLook(chart, *top, log, true, [&] {
            top->DrawTemporaryRange(labels, labels, cy, cx, cx - InnerXRadius, false, angle->Minimum(), angle->Maximum(),
                                    angle->Increment());
        });
    }
    if (TChartAxis* bottom = chart.BottomAxis(); bottom->Visible()) {
        const int labels = cy + bottom->LineAndTicksSize(true);
        WithAxisLook(chart, *bottom, log, bottom->Inverted(), [&] {
            bottom->DrawTemporaryRange(labels, labels, cy, cx + InnerXRadius, cx, false, angle->Minimum(),
                                       angle->Maximum(), angle->Increment());
        });
    }
}

void TCustomPolarSeries::DrawPolarAxes()
{
    TCustomAxisPanel* chart = ParentChart();
    chart->FireBeforeDrawAxes();
    // The series may draw its axes again with a different step or size, and entries kept from
    // before would be drawn as well.
    layout_.ClearGrid();
    TChartAxis* angle = AngleAxis();
    // Visible labels are enough to need the angle grid, even if the axis itself is hidden.
    if ((angle && angle->Visible()) || angleLabels_->Visible()) {
        CalcAngleGrid();
        DrawAngleGrid();
    }
    CalcRadiusRings();
    DrawRadiusRings();
    if (chart->AxisVisible()) DrawScales();
}

// ---------------------------------------------------------------- points

void TCustomPolarSeries::FillSector(int index, const TPoint& from, const TPoint& to)
{
    if (Brush().Style() == bsClear) return;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignBrushBack(Brush(), DrawColor(index));
    canvas.Pen().SetStyle(psClear);
    TDuvBlend* blend = nullptr;
    // Without native blending the canvas needs the area to blend, so each sector gives its own
    // bounds, projected when the view is 3D. With native blending the whole series is already
    // inside one blend.
    if (Transparency() > 0 && !canvas.NativeBlending) {
        TRect r = BoundsOf({Centre(), from, to});
        if (chart->View3D()) canvas.ProjectRect(r, StartZ, r);
        blend = canvas.BeginBlending(r, Transparency());
    }
    canvas.TriangleWithZ(Centre(), from, to, StartZ);
    if (blend) canvas.EndBlending(blend);
    // The sector was filled with the pen switched off, so the line pen is set again for the
    // segment that follows.
    SetLinePen(index);
}

// Draws the line, and the filled sector if there is one, from the previous point to this one. It
// relies on previous_, first_ and started_ from the earlier calls of the same drawing, so the
// points must come in index order.
void TCustomPolarSeries::DrawPolarSegment(int index, int x, int y)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const TPoint p{x, y};
    // The first point only sets the starting place and has no line of its own.
    if (!started_) {
        canvas.MoveTo3D(x, y, StartZ);
        previous_ = first_ = p;
        firstIndex_ = index;
        started_ = true;
        return;
    }
    // Neighbours on the same pixel have neither a sector nor a line between them, but the end of
    // the shape is still tested below.
    if (p.X != previous_.X || p.Y != previous_.Y) {
        FillSector(index, previous_, p);
        // A filled sector moved the pen.
        if (Brush().Style() != bsClear) canvas.MoveTo3D(previous_.X, previous_.Y, StartZ);
        canvas.LineTo3D(x, y, StartZ);
    }
    if (index == lastShown_) {
        const TPoint centre = Centre();
        if (closeCircle_) {
            if (ColorEachPoint() && Brush().Style() != bsClear) canvas.Pen().SetColor(DrawColor(firstIndex_));
            FillSector(firstIndex_, p, first_);
            if (ColorEachPoint() && Brush().Style() != bsClear) canvas.Pen().SetColor(DrawColor(firstIndex_));
            canvas.MoveTo3D(x, y, StartZ);
            canvas.LineTo3D(centre.X, centre.Y, StartZ);
        }
        const bool onCentre = first_.X == centre.X && first_.Y == centre.Y;
        if ((first_.X != p.X || first_.Y != p.Y) && !onCentre) {
            canvas.MoveTo3D(centre.X, centre.Y, StartZ);
            canvas.LineTo3D(first_.X, first_.Y, StartZ);
        }
    }
    previous_ = p;
}

void TCustomPolarSeries::DrawPoint(int index)
{
    // A hidden point leaves the previous one in place, so the next shown point is joined to that.
    if (!ShowsPoint(index)) return;
    const TPoint p = PixelAt(index);
    SetLinePen(index);
    DrawPolarSegment(index, p.X, p.Y);
}

void TCustomPolarSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    Marks().ApplyCalloutLength(position);
    TCustomCircledSeries::DrawPointMark(index, text, position);
}

// ---------------------------------------------------------------- mouse and legend

bool TCustomPolarSeries::HitsSegment(int x, int y, const TPoint& from, const TPoint& to) const
{
    const TPoint p{x, y};
    // In a filled series the whole triangle to the centre belongs to the segment; in an unfilled
    // one only the line does, with a tolerance of its pen's width.
    if (Brush().Style() != bsClear && InTriangle(p, Centre(), from, to)) return true;
    return Pen().Visible() && PointOnSegmentTolerance(p, from, to, std::max(1, Pen().Width()));
}

int TCustomPolarSeries::PointAtScreen(int x, int y)
{
    if (const int inherited = TCustomCircledSeries::PointAtScreen(x, y); inherited != -1) return inherited;
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || FirstVisibleIndex < 0 || LastVisibleIndex < FirstVisibleIndex) return -1;
    // Points are drawn at StartZ, so the mouse position is taken back to that depth before it is
    // compared with their flat pixels.
    if (chart->View3D()) chart->Canvas().Unproject(x, y, StartZ);
    TPoint previous{0, 0};
    int previousIndex = -1;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        const TPoint p{GetPointScreenX(i), GetPointScreenY(i)};
        if (p.X == x && p.Y == y) return i;
        if (Pointer().Visible() && std::abs(x - p.X) <= Pointer().HorizSize() && std::abs(y - p.Y) <= Pointer().VertSize())
            return i;
        // A segment belongs to the point it starts from. The points are tried in index order, so
        // where several lie under the mouse the lowest match is answered.
        if (previousIndex != -1 && HitsSegment(x, y, previous, p)) return previousIndex;
        previous = p;
        previousIndex = i;
    }
    if (closeCircle_ && LastVisibleIndex - FirstVisibleIndex >= 1) {
        const TPoint first{GetPointScreenX(FirstVisibleIndex), GetPointScreenY(FirstVisibleIndex)};
        // The closing segment starts at the last point and so counts as that one.
        if (HitsSegment(x, y, previous, first)) return LastVisibleIndex;
    }
    return -1;
}

void TCustomPolarSeries::PaintLegendSymbol(int index, const TRect& rect) { PaintCircledLegendSymbol(index, rect); }

void TCustomPolarSeries::GetHorizMargins(int& left, int& right)
{
    TCustomCircledSeries::GetHorizMargins(left, right);
    Pointer().HorizMarginsNeeded(left, right);
}

void TCustomPolarSeries::GetVertMargins(int& top, int& bottom)
{
    TCustomCircledSeries::GetVertMargins(top, bottom);
    Pointer().VertMarginsNeeded(top, bottom);
}

void TCustomPolarSeries::SetSeriesColor(TColor value)
{
    TCustomCircledSeries::SetSeriesColor(value);
    // An unfilled series consists of its line, so the line takes the new colour. A filled one
    // keeps the colour of its outline.
    if (Brush().Style() == bsClear) Pen().SetColor(value);
}

void TCustomPolarSeries::DragPoint(int x, int y, bool moveRadius, bool moveAngle, int index)
{
    if (index < 0 || index >= PointCount()) return;
    if (moveAngle) SetAngleValue(index, DraggedAngle(x, y));
    if (moveRadius) SetYValue(index, RadiusValueAt(x, y));
    RequestRepaint();
}

double TCustomPolarSeries::DraggedAngle(int x, int y) const
{
    // Clockwise angles run the other way round: the point lands under the mouse either way.
    const double angle = AngleOfPixel(x, y) * 180 / kPi;
    if (!angleLabels_->ClockWise()) return angle;
    // The inverse of the negation in ScaledPolarToScreen: a mouse at 30 degrees stores 330, which
    // is drawn back at 30. Zero stays 0 and does not become 360.
    return angle == 0 ? 0 : 360 - angle;
}

// ---------------------------------------------------------------- copying and membership

void TCustomPolarSeries::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TCustomPolarSeries*>(source);
    if (other && &other->ClassType() != &ClassType()) closeCircle_ = other->closeCircle_;
    TCustomCircledSeries::Assign(source);
}

void TCustomPolarSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TCustomPolarSeries*>(source)) AssignPublishedNamed(*this, *other, {"AngleLabels"});
    TCustomCircledSeries::AssignFormat(source);
}

void TCustomPolarSeries::ReadState(TReader& reader)
{
    // The constructor leaves the brush clear. Loading begins from a solid one instead, so a stored
    // series that names no style comes out filled.
    Brush().SetStyle(bsSolid);
    TCustomCircledSeries::ReadState(reader);
}

void TCustomPolarSeries::SetParentChart(TCustomAxisPanel* value)
{
    TCustomCircledSeries::SetParentChart(value);
    angleLabels_->AttachToPanel(ParentChart());
}

// ---------------------------------------------------------------- gallery

void TCustomPolarSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustomCircledSeries::ListSubGalleryStyles(callback);
    // The order of these texts must match the cases in ApplySubGalleryStyle, which knows them only
    // by number.
    for (const std::string* text :
         {&DuvMsgSubNoPoint, &DuvMsgSubNoLine, &DuvMsgSubFilled, &DuvMsgValuesLabels, &DuvMsgSubNoBorder, &DuvMsgSubNoCircle})
        callback(*text);
}

void TCustomPolarSeries::ApplySubGalleryStyle(int index)
{
    int inherited = 0;
    // Counts the inherited styles to find where this class' own begin. If the base lists three,
    // index 3 is case 0 here; lower ones give a negative number and go to the base.
    TCustomCircledSeries::ListSubGalleryStyles([&](const std::string&) { ++inherited; });
    switch (index - inherited) {
    case 0: Pointer().SetVisible(false); break;
    case 1: Pen().SetVisible(false); break;
    case 2: Brush().SetStyle(bsSolid); break;
    case 3: SetCircleLabels(true); break;
    case 4: Pointer().Pen().SetVisible(false); break;
    case 5: CirclePen().SetVisible(false); break;
    default: TCustomCircledSeries::ApplySubGalleryStyle(index);
    }
}

void TCustomPolarSeries::SetGalleryLook()
{
    TCustomCircledSeries::SetGalleryLook();
    SetCircled(true);
    if (!ParentChart()) return;
    if (TChartAxis* axis = AngleAxis()) axis->SetIncrement(90);
    SetCircledGalleryView();
}

void TCustomPolarSeries::AddRandomSamples(int count, bool)
{
    for (int i = 1; i <= count; ++i) AddPointXY(360.0 / count * i, RandomInt(1000) + 1);
}

// ================================================================= polar

TPolarSeries::TPolarSeries(TComponent* owner)
    : TCustomPolarSeries(owner), angleValues_(new TChartValueList(this, "AngleValues"))
{
    // Points are sorted by angle. The X list only repeats the radius and must not sort them, so
    // its order is switched off.
    angleValues_->SetOrder(loAscending);
    XValues()->SetOrder(loNone);
}

int TPolarSeries::AddAngleRadius(double angle, double radius, const std::string& label, TColor color)
{
    // Has to be set before the point is added, as AddPointXY has no parameter for the angle. The
    // radius goes into both X and Y.
    angleValues_->PendingValue = angle;
    return AddPointXY(radius, radius, label, color);
}

int TPolarSeries::AddNullPoint(const std::string& label)
{
    const int index = AddAngleRadius(0, 0, label, clNone);
    return index;
}

int TPolarSeries::AddNullPointXY(double x, double y, const std::string& label)
{
    // For this series x is the angle and y the radius, so they are passed on in that order.
    return AddAngleRadius(x, y, label, clNone);
}

// This class keeps its angles in a list of their own; the base would write to X, which holds the
// radius here.
void TPolarSeries::SetAngleValue(int index, double value)
{
    angleValues_->SetValueAt(index, value);
    RequestRepaint();
}

int TPolarSeries::GetPointScreenX(int index)
{
    // The same radius is measured on the horizontal axis for X and on the vertical one for Y. If
    // the two ranges differ, the shape is stretched accordingly.
    return AxisPolarToScreen(InnerXRadius, AngleAxis(), GetYValue(index), GetAngleValue(index)).X;
}

int TPolarSeries::GetPointScreenY(int index)
{
    return AxisPolarToScreen(InnerYRadius, RadiusAxis(), GetYValue(index), GetAngleValue(index)).Y;
}

void TPolarSeries::CalcPixels(int first, int last, TPoint* out)
{
    // Two scales, to match GetPointScreenX and GetPointScreenY: a change in one place needs the
    // same change in the other.
    const TPolarScale horizontal(AngleAxis()), vertical(RadiusAxis());
    const double* radii = YValues()->Values();
    const double* angles = angleValues_->Values();
    for (int i = first; i <= last; ++i)
        *out++ = {ScaledPolarToScreen(horizontal, InnerXRadius, radii[i], angles[i]).X,
                  ScaledPolarToScreen(vertical, InnerYRadius, radii[i], angles[i]).Y};
}

double TPolarSeries::ScreenToXValue(int pixel) { return std::fabs(TCustomPolarSeries::ScreenToXValue(pixel)); }

double TPolarSeries::ScreenToYValue(int pixel)
{
    const TChartAxis* axis = RadiusAxis();
    const double value = TCustomPolarSeries::ScreenToYValue(pixel);
    // Mirrors the inherited value within the axis' range: on a scale from 0 to 100, 30 becomes 70.
    return axis ? std::fabs(axis->Maximum() + axis->Minimum() - value) : std::fabs(value);
}

void TPolarSeries::DragPoint(int x, int y, bool moveRadius, bool moveAngle, int index)
{
    if (index < 0 || index >= PointCount()) return;
    if (moveAngle) SetAngleValue(index, DraggedAngle(x, y));
    if (moveRadius) {
        // Read once and written to both lists, since X and Y must keep holding the same radius.
        const double radius = RadiusValueAt(x, y);
        XValues()->SetValueAt(index, radius);
        YValues()->SetValueAt(index, radius);
    }
    RequestRepaint();
}

void TPolarSeries::FireBeforeDrawValues()
{
    // Background and rear axes are drawn in here, before the clipping starts, because labels
    // outside the circle would be cut off.
    TCustomPolarSeries::FireBeforeDrawValues();
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !chart->ClipPoints()) return;
    TCanvas3D& canvas = chart->Canvas();
    TRect r = Inflated(CircleRect, 1);
    if (chart->View3D()) canvas.ProjectRect(r, EndZ, r);
    canvas.ClipToEllipse(r, false);
    clipped_ = true;
}

void TPolarSeries::FireAfterDrawValues()
{
    // Clipping ends before the inherited call, which may draw the front axes and their labels. The
    // flag ensures that only clipping begun by this series is ended.
    if (clipped_ && ParentChart()) ParentChart()->Canvas().Unclip();
    clipped_ = false;
    TCustomPolarSeries::FireAfterDrawValues();
}

void TPolarSeries::AddRandomSamples(int count, bool)
{
    for (int i = 1; i <= count; ++i) AddAngleRadius(360.0 / count * i, RandomInt(1000) + 1);
}

// ================================================================= radar

TRadarSeries::TRadarSeries(TComponent* owner) : TCustomPolarSeries(owner) {}

void TRadarSeries::PrepareToDraw()
{
    TCustomPolarSeries::PrepareToDraw();
    // Turns angle 0 to the top, where the first spoke of the radar stands.
    SetRotationAngle(90);
    TCustomAxisPanel* chart = ParentChart();
    RadarSides = chart ? chart->LargestPointCount() : 0;
    if (RadarSides > 0 && AngleIncrement() != 360.0 / RadarSides) {
        // Changing the axis would ask for another drawing in the middle of this one, so repainting
        // is off for the change. Five sides give an increment of 72.
        const bool repaint = chart->AutoRepaint;
        chart->AutoRepaint = false;
        SetAngleIncrement(360.0 / RadarSides);
        chart->AutoRepaint = repaint;
    }
}

double TRadarSeries::GetXValue(int index) const
{
    // Until PrepareToDraw has counted the sides there is no step to multiply, and dividing by 0
    // would give no usable angle.
    if (RadarSides <= 0) return 0;
    const int place = AngleLabels().ClockWise() ? PointCount() - 1 - index : index;
    return 360.0 / RadarSides * place;
}

void TRadarSeries::CalcPixels(int first, int last, TPoint* out)
{
    const TPolarScale scale(RadiusAxis());
    const double* radii = YValues()->Values();
    const bool clockWise = AngleLabels().ClockWise();
    const int count = PointCount();
    const double step = RadarSides > 0 ? 360.0 / RadarSides : 0;
    for (int i = first; i <= last; ++i) {
        // The same formula as in GetXValue, with the step worked out once; the two must stay in
        // step, or drawn points and mouse hits would part.
        const double angle = step * (clockWise ? count - 1 - i : i);
        *out++ = {ScaledPolarToScreen(scale, InnerXRadius, radii[i], angle).X,
                  ScaledPolarToScreen(scale, InnerYRadius, radii[i], angle).Y};
    }
}

std::string TRadarSeries::AngleLabelText(int index, double)
{
    const int point = AngleLabels().ClockWise() ? PointCount() - 1 - index : index;
    std::string text = point >= 0 && point < PointCount() ? Labels().GetLabelText(point) : std::string();
    // A spoke without a text, or beyond this series' points because another series has more, shows
    // its number.
    return text.empty() ? std::to_string(index) : text;
}

void TRadarSeries::SetGalleryLook()
{
    TCustomPolarSeries::SetGalleryLook();
    FillSampleValues(5);
}

void TRadarSeries::AddRandomSamples(int count, bool)
{
    const std::string* names[] = {&DuvMsgSampleCars, &DuvMsgSamplePhones, &DuvMsgSampleTables, &DuvMsgSampleMonitors,
                                  &DuvMsgSampleLamps};
    for (int i = 0; i < count; ++i) AddPointY(RandomInt(1000), *names[i % 5]);
}

// ================================================================= polar bar

void TPolarBarSeries::DrawPolarSegment(int index, int x, int y)
{
    // Each bar is a line of its own from the centre, so nothing is remembered between points and
    // nothing is closed at the end.
    if (!ShowsPoint(index) || !Pen().Visible()) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    SetLinePen(index);
    canvas.MoveTo3D(CircleXCenter, CircleYCenter, StartZ);
    canvas.LineTo3D(x, y, StartZ);
}

// ================================================================= published properties

namespace {

int duvPolarStarted = 0;

}  // namespace

void TPolarSeries::DeclareProperties(TPropertyDeclarer<TPolarSeries>& p) { DeclarePolarProperties(p, 0); }

void TRadarSeries::DeclareProperties(TPropertyDeclarer<TRadarSeries>& p) { DeclarePolarProperties(p, pubPolarRadar); }

// ================================================================= start-up

void DuvPolarInitialization()
{
    // Start-ups are counted, so only the first one registers the classes. Each call needs a
    // matching DuvPolarFinalization, and only the last of those removes the series types.
    if (duvPolarStarted++ != 0) return;
    for (const TClassInfo* cls : {&TPolarLabels::StaticClass(), &TPolarSeries::StaticClass(), &TRadarSeries::StaticClass(),
                                  &TPolarBarSeries::StaticClass()})
        RegisterClassForStreaming(*cls);
    RegisterSeriesType(&TPolarSeries::StaticClass(), &DuvMsgGalleryPolar, &DuvMsgGalleryExtended, 2);
    RegisterSeriesType(&TRadarSeries::StaticClass(), &DuvMsgGalleryRadar, &DuvMsgGalleryExtended, 2);
    RegisterSeriesType(&TPolarBarSeries::StaticClass(), &DuvMsgGalleryPolarBar, &DuvMsgGalleryExtended, 2);
}

void DuvPolarFinalization()
{
    if (--duvPolarStarted != 0) return;
    UnregisterSeriesClasses(
        {&TPolarSeries::StaticClass(), &TRadarSeries::StaticClass(), &TPolarBarSeries::StaticClass()});
}
