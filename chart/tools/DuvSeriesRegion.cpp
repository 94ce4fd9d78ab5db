/*
 * Fills the area between a series' line and a horizontal base, and outlines the line and the base
 * with separate pens. HandleSeriesEvent waits for the event just before or just after the series
 * draws its values and calls DrawRegion. That method has BuildRegionOutline work out the polygon
 * in data units, maps it to pixels in screen_, then fills and outlines it. The two depend on one
 * point order: the line's points first, then four closing points that DrawRegion finds by index
 * from SeriesPoints.
 */
#include "chart/tools/DuvSeriesRegion.h"

#include <algorithm>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ScopeGuard.h"

namespace {

int SeriesRegionStarts = 0;

// The line's value at position at: a point's own value where one lies there; between points the
// straight line, or for steps the value of the point before.
double ValueAt(const double* x, const double* y, int count, bool stairs, double at)
{
    // The scan stops at the first position not below at, so interpolation expects ascending
    // positions. With positions 0 and 10, values 0 and 20 and at 4, a straight line gives 0 + 4 *
    // 20 / 10 = 8, while steps give 0.
    int i = 0;
    while (i < count && x[i] < at) ++i;
    if (i < count && x[i] == at) return y[i];
    // Here x[i - 1] < at < x[i], so the division below never has a zero divisor, even when points
    // share a position.
    if (i >= 1 && i <= count - 1) {
        if (stairs) return y[i - 1];
        return y[i - 1] + (at - x[i - 1]) * (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    }
    // Outside the points the nearest end's value holds. The count must be at least 1, because y[0]
    // is read otherwise; BuildRegionOutline returns earlier for an empty series.
    return i >= count && count > 0 ? y[count - 1] : y[0];
}

}  // namespace

bool BuildRegionOutline(const double* x, const double* y, int count, bool stairs, bool autoBounds, double lower,
                        double upper, double base, TRegionOutline& outline)
{
    // Emptied before the first return, so a false result never leaves the previous outline behind.
    outline.Points.clear();
    outline.SeriesPoints = 0;
    if (count <= 0) return false;
    // The extremes are searched for instead of taken from the first and last point, as positions
    // need not be in order.
    const auto [lowest, highest] = std::minmax_element(x, x + count);
    double minX = *lowest, maxX = *highest;
    if (!autoBounds) {
        if (lower > upper) return false;
        // Given bounds can only narrow the range: with points from 0 to 10, bounds of -5 and 7
        // give 0 to 7.
        minX = std::max(lower, minX);
        maxX = std::min(upper, maxX);
    }
    // Bounds that miss the points, or only touch an end of their range, give no region. A single
    // point ends here too, since its lowest and highest position are equal and leave no width.
    if (*lowest >= maxX || *highest <= minX) return false;

    auto& p = outline.Points;
    // For steps each call after the first adds two points: (0, 1) followed by (10, 5) becomes (0,
    // 1), (10, 1), (10, 5). SeriesPoints can therefore be larger than the number of series points
    // used.
    const auto add = [&p, stairs](double px, double py) {
        // A step runs along first, then up or down to the next point.
        if (stairs && !p.empty()) p.push_back({px, p.back().Y});
        p.push_back({px, py});
    };
    const double yA = ValueAt(x, y, count, stairs, minX);
    const double yB = ValueAt(x, y, count, stairs, maxX);
    add(minX, yA);
    // Both comparisons are strict because the corners at minX and maxX are added separately; a
    // point lying on a bound would otherwise appear twice.
    for (int i = 0; i < count; ++i)
        if (x[i] > minX && x[i] < maxX) add(x[i], y[i]);
    add(maxX, yB);
    // Taken before the closing points go in. With n as this count, index n repeats the line's end,
    // n + 1 and n + 2 lie on the base, and n + 3 is back at the start. DrawRegion relies on
    // exactly this order.
    outline.SeriesPoints = static_cast<int>(p.size());
    p.push_back({maxX, yB});
    p.push_back({maxX, base});
    p.push_back({minX, base});
    p.push_back({minX, yA});
    return true;
}

// The pen's change callback asks for the repaint, which is why SetOriginPen has no RequestRepaint
// of its own.
TSeriesRegionTool::TSeriesRegionTool(TComponent* owner)
    : TDuvCustomToolSeries(owner), originPen_(std::make_unique<TDuvHiddenPen>([this](TObject*) { RequestRepaint(); }))
{
    Brush().SetBackColor(clWhite);
}

// Leaves the chart while the pen and the point lists still exist; members are destroyed only after
// this body.
TSeriesRegionTool::~TSeriesRegionTool() { SetParentChart(nullptr); }

void TSeriesRegionTool::DeclareProperties(TPropertyDeclarer<TSeriesRegionTool>& p)
{
    using T = TSeriesRegionTool;
    // The defaults given in this method repeat the initial values in the class declaration, so the
    // two must change together.
    p.Boolean("AutoBounds", &T::AutoBounds, &T::SetAutoBounds).Default(true);
    p.Object("Brush", &T::GetBrush, [](T& t, const TDuvBrush* value) { t.SetBrush(value); });
    // The brush carries its back colour and gradient in the stream.
    p.Color("Color", &T::Color, &T::SetColor).NotStored();
    p.Boolean("DrawBehindSeries", &T::DrawBehindSeries, &T::SetDrawBehindSeries).Default(true);
    p.Object("Gradient", &T::Gradient, &T::SetGradient).NotStored();
    p.Float("LowerBound", &T::LowerBound, &T::SetLowerBound);
    p.Float("Origin", &T::Origin, &T::SetOrigin);
    p.Object("OriginPen", &T::OriginPen, &T::SetOriginPen);
    p.Object("Pen", &T::GetPen, [](T& t, const TDuvPen* value) { t.SetPen(value); });
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Integer("Transparency", &T::Transparency, &T::SetTransparency).Default(0);
    p.Float("UpperBound", &T::UpperBound, &T::SetUpperBound);
    p.Boolean("UseOrigin", &T::UseOrigin, &T::SetUseOrigin).Default(true);
}

void TSeriesRegionTool::SetSeries(TCustomChartSeries* value)
{
    TDuvCustomToolSeries::SetSeries(value);
    RequestRepaint();
}

TColor TSeriesRegionTool::Color() const { return Brush().BackColor(); }

void TSeriesRegionTool::SetColor(TColor value)
{
    if (value == Brush().BackColor()) return;
    Brush().SetBackColor(value);
    RequestRepaint();
}

TDuvGradient* TSeriesRegionTool::Gradient() const { return Brush().GetGradient(); }

void TSeriesRegionTool::SetGradient(const TDuvGradient* value)
{
    // The settings are copied into the brush's own gradient; the caller keeps value. Null changes
    // nothing but still repaints.
    if (value) Brush().GetGradient()->Assign(value);
    RequestRepaint();
}

void TSeriesRegionTool::SetOriginPen(const TDuvHiddenPen* value)
{
    // Null and the tool's own pen are ignored, so originPen_ is never replaced and pointers from
    // OriginPen stay valid.
    if (value && value != originPen_.get()) originPen_->Assign(value);
}

void TSeriesRegionTool::HandleSeriesEvent(TSeriesEventCode code, TCustomChartSeries* series)
{
    if (!Series() || series != Series()) return;
    const TSeriesEventCode heard =
        drawBehindSeries_ ? TSeriesEventCode::BeforeDrawValues : TSeriesEventCode::AfterDrawValues;
    if (code == heard) DrawRegion();
}

void TSeriesRegionTool::DrawRegion()
{
    TCustomAxisPanel* chart = ParentChart();
    auto* series = dynamic_cast<TChartSeries*>(Series());
    if (!Active() || !chart || !series) return;
    const TChartValueList* positions = series->YMandatory() ? series->XValues() : series->YValues();
    const TChartValueList* values = series->MandatoryList();
    const auto* line = dynamic_cast<const TCustomSeries*>(series);
    const bool stairs = line && line->Stairs();
    const TChartAxis* horizontal = chart->SeriesAxis(series, true);
    const TChartAxis* vertical = chart->SeriesAxis(series, false);
    // The smaller of the two counts keeps the reads inside both lists when their lengths differ.
    if (!BuildRegionOutline(positions->Values(), values->Values(), std::min(positions->Count(), values->Count()),
                            stairs, autoBounds_, lowerBound_, upperBound_, origin_, outline_))
        return;

    // Pixels grow downwards, so the larger end is the bottom, whichever way the axis runs.
    const int axisBottom = vertical ? std::max(vertical->PixelStart, vertical->PixelEnd) : chart->ChartRect.Bottom;
    // An origin below the axis is held at its bottom: with the bottom at 220 and the origin at
    // pixel 300, the base is 220.
    const int base = useOrigin_ ? std::min(axisBottom, series->ValueToScreenY(origin_)) : axisBottom;
    const int n = outline_.SeriesPoints;
    screen_.clear();
    for (int i = 0; i < static_cast<int>(outline_.Points.size()); ++i) {
        const TRegionPoint& p = outline_.Points[static_cast<std::size_t>(i)];
        const int x = series->ValueToScreenX(p.X);
        // The two base corners take the pixel base worked out above, not the mapped origin; this
        // is what applies UseOrigin and the limit at the axis bottom.
        screen_.push_back({x, i == n + 1 || i == n + 2 ? base : series->ValueToScreenY(p.Y)});
    }

    TCanvas3D& canvas = chart->Canvas();
    const bool is3D = chart->View3D();
    const int z = series->StartZ;
    const bool clip = chart->ClipPoints();
    if (clip) {
        TRect r = chart->ChartRect;
        if (series->UsesAxes() && horizontal && vertical)
            r = TRect{std::min(horizontal->PixelStart, horizontal->PixelEnd), std::min(vertical->PixelStart, vertical->PixelEnd),
                      std::max(horizontal->PixelStart, horizontal->PixelEnd), std::max(vertical->PixelStart, vertical->PixelEnd)};
        r = TRect{r.Left + 1, r.Top + 2, r.Right - 1, r.Bottom - 2};
        // The first argument is a copy because r also receives the result.
        if (is3D) canvas.ProjectRect(TRect(r), z, r);
        canvas.ClipToRect(r);
    }
    TDuvBlend* blend = nullptr;
    if (transparency_ > 0) {
        // screen_[0] exists: a successful outline has at least two line points and the four
        // closing ones.
        TRect box{screen_[0].X, screen_[0].Y, screen_[0].X, screen_[0].Y};
        for (const TPoint& p : screen_) {
            box.Left = std::min(box.Left, p.X);
            box.Top = std::min(box.Top, p.Y);
            box.Right = std::max(box.Right, p.X);
            box.Bottom = std::max(box.Bottom, p.Y);
        }
        if (is3D) canvas.ProjectRect(TRect(box), z, box);
        blend = canvas.BeginBlending(canvas.NativeBlending ? TRect{} : box, transparency_);
    }
    // Blending ends before the clip is lifted, the reverse of how they began, and this also
    // happens when drawing throws.
    const TScopeGuard restore([&canvas, blend, clip] {
        if (blend) canvas.EndBlending(blend);
        if (clip) canvas.Unclip();
    });

    canvas.AssignBrushColor(Brush(), Brush().Color(), Brush().BackColor());
    // The fill gets no border of its own; the line and the base are outlined afterwards with their
    // own pens.
    canvas.Pen().SetStyle(psClear);
    canvas.ApplyPen();
    if (is3D) canvas.PolygonWithZ(screen_, z);
    else canvas.Polygon(screen_);
    const auto outlinePart = [&](TDuvPen& pen, std::size_t from, std::size_t to) {
        if (!pen.Visible()) return;
        canvas.AssignPen(pen);
        const TPointArray part(screen_.begin() + static_cast<std::ptrdiff_t>(from),
                               screen_.begin() + static_cast<std::ptrdiff_t>(to));
        if (is3D) canvas.PolylineWithZ(part, z);
        else canvas.Polyline(part);
    };
    outlinePart(Pen(), 0, static_cast<std::size_t>(n));
    // Starts at the repeated end of the line, so this part draws the right side, the base and the
    // left side, and joins the line at both ends.
    outlinePart(*originPen_, static_cast<std::size_t>(n), screen_.size());
}

void TSeriesRegionTool::Assign(const TPersistent* source)
{
    if (const auto* tool = dynamic_cast<const TSeriesRegionTool*>(source); tool && tool != this) {
    }
    TDuvCustomToolSeries::Assign(source);
}

void DuvSeriesRegionInitialization() { StartToolUnit(SeriesRegionStarts, {&TSeriesRegionTool::StaticClass()}); }

void DuvSeriesRegionFinalization() { StopToolUnit(SeriesRegionStarts, {&TSeriesRegionTool::StaticClass()}); }
