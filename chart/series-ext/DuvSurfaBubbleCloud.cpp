/*
 * Draws each point as a bubble sized by its Y value and packs the bubbles against one another into
 * a cloud in the plot area. Before the values are drawn, the points are ranked by descending
 * value, given radii and placed one after another, and the whole cloud is then centred by an
 * offset. The packing arrays are indexed by rank, not by point, so drawing, marks and hit tests go
 * through the rank table to find a point's centre. They rely on a packing made for the current
 * number of points, and most of them check this before use.
 */
#include "chart/series-ext/DuvSurfaBubbleCloud.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvFont.h"
#include "chart/series/RuRazaziMarks.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {
int RoundToInt(double value) { return static_cast<int>(Rnd(value)); }
}  // namespace

TBubbleCloudSeries::TBubbleCloudSeries(TComponent* owner) : TCustom3DPaletteSeries(owner)
{
    SetTimesZOrder(1);
    galleryView3D_ = false;
    LegendListsPoints = true;
    TSeriesMarks& marks = Marks();
    marks.Automatic().SetMove(false);
    marks.Automatic().SetResize(true);
    marks.SetVisible(true);
    marks.SetTransparent(true);
    marks.Font()->SetColor(clWhite);
}

void TBubbleCloudSeries::DeclareProperties(TPropertyDeclarer<TBubbleCloudSeries>& p)
{
    using S = TBubbleCloudSeries;
    p.Integer("Rotation", &S::Rotation, &S::SetRotation).Default(0);
    p.Integer("Separation", &S::Separation, &S::SetSeparation).Default(0);
    p.Enum("SeparationUnits", &S::SeparationUnits, &S::SetSeparationUnits).Default(muPercent);
    p.Float("SizeRatio", &S::SizeRatio, &S::SetSizeRatio).Stored(&S::SizeRatioStored);
}

void TBubbleCloudSeries::SetSeparationUnits(TDuvUnits value)
{
    // Setting the same unit again returns early and causes no repaint.
    if (separationUnits_ == value) return;
    separationUnits_ = value;
    RequestRepaint();
}

// ---------------------------------------------------------------- sizes

double TBubbleCloudSeries::SizeFactor(int index) const
{
    if (PointCount() <= 1) return 1;
    const double minimum = YValues()->GetMinimum();
    const double range = YValues()->GetMaximum() - minimum;
    const double b = range * (sizeRatio_ - 1);
    if (range + b == 0) return 0;
    // With a ratio below 1, b is negative and would make low values negative; they are held at 0.
    return std::max(b + YValues()->GetValueAt(index) - minimum, 0.0) / (range + b);
}

// The drawn radius, not the diameter: the largest bubble has a quarter of the area's shorter side.
// An area of 400 x 200 gives 50 at a cloud scale of 1. It reads area_ and cloudScale_, so both
// must be set before it is called.
double TBubbleCloudSeries::BubbleSize(int index) const
{
    const double side = std::min(area_.Right - area_.Left, area_.Bottom - area_.Top);
    return side * 0.25 * SizeFactor(index) * cloudScale_;
}

// The radius used for packing: the drawn one plus the separation, which thus shows as a gap
// between bubbles. A drawn radius of 50 with separation 10 packs as 60 in pixels and as 55 in
// percent.
float TBubbleCloudSeries::BubbleRadius(int index) const
{
    const double size = BubbleSize(index);
    if (separationUnits_ == muPixels) return static_cast<float>(size + separation_);
    return static_cast<float>(size * (1 + separation_ / 100.0));
}

// ---------------------------------------------------------------- packing

void TBubbleCloudSeries::PlaceTangent(int i, int anchor)
{
    const TPoint a = centres_[static_cast<std::size_t>(anchor)], p = centres_[static_cast<std::size_t>(i - 1)];
    const double dx = p.X - a.X, dy = p.Y - a.Y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Coinciding centres, as when the anchor is bubble i - 1 itself, give no direction and would
    // divide by zero.
    if (d == 0) {
        centres_[static_cast<std::size_t>(i)] = p;
        return;
    }
    const double ri = radii_[static_cast<std::size_t>(i)];
    const double e = radii_[static_cast<std::size_t>(anchor)] + ri, g = radii_[static_cast<std::size_t>(i - 1)] + ri;
    const double t = (e * e - g * g + d * d) / (2 * d);
    // When the two circles do not meet, the difference is negative; the absolute value keeps the
    // root from becoming NaN.
    const double h = std::sqrt(std::abs(e * e - t * t));
    // Rounded once: rounding the foot point first could put the bubble more than a pixel off.
    centres_[static_cast<std::size_t>(i)] = {RoundToInt(a.X + t * dx / d + h * dy / d), RoundToInt(a.Y + t * dy / d - h * dx / d)};
}

int TBubbleCloudSeries::FirstOverlap(int i) const
{
    const TPoint c = centres_[static_cast<std::size_t>(i)];
    for (int j = 0; j < i; ++j) {
        const TPoint o = centres_[static_cast<std::size_t>(j)];
        const double dx = c.X - o.X, dy = c.Y - o.Y;
        // Two pixels of overlap are allowed because centres are rounded to whole pixels and
        // touching bubbles may come out slightly close. Radii of 10 and 10 overlap at distance 17
        // but not at 18.
        if (radii_[static_cast<std::size_t>(i)] + radii_[static_cast<std::size_t>(j)] - 2 > std::sqrt(dx * dx + dy * dy)) return j;
    }
    return -1;
}

// Sets up everything drawing needs: order, radii, centres, bounds and offset. The area has to be
// stored and the points ordered before the radii are filled, since BubbleRadius depends on the
// area and radii_ follows the ranks.
void TBubbleCloudSeries::PackBubbles(const TRect& area)
{
    area_ = area;
    OrderDescending();
    const int count = PointCount();
    centres_.assign(static_cast<std::size_t>(count), TPoint{0, 0});
    anchors_.assign(static_cast<std::size_t>(count), 0);
    radii_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) radii_[static_cast<std::size_t>(i)] = BubbleRadius(order_[static_cast<std::size_t>(i)]);
    bounds_ = {};
    offset_ = {};
    if (count == 0) return;
    centres_[0] = {(area.Right - area.Left) / 2, (area.Bottom - area.Top) / 2};
    if (count > 1) {
        const double angle = rotation_ * std::numbers::pi / 180, d = radii_[0] + radii_[1];
        // The rotation turns the second bubble round the first: 0 puts it straight below, 90 to
        // the right.
        centres_[1] = {centres_[0].X + RoundToInt(std::sin(angle) * d), centres_[0].Y + RoundToInt(std::cos(angle) * d)};
    }
    int anchor = 0;
    for (int i = 2; i < count; ++i) {
        PlaceTangent(i, anchor);
        const int overlap = FirstOverlap(i);
        if (overlap >= 0) {
            // The bubble run into becomes the new anchor, and stays so for the bubbles that follow
            // until another overlap moves it on.
            anchor = overlap;
            PlaceTangent(i, anchor);
        }
        anchors_[static_cast<std::size_t>(i)] = anchor;
    }
    // The bounds use the packing radii, so the separation counts as part of the cloud's extent.
    bounds_ = RectAroundPoint(centres_[0], RoundToInt(radii_[0]), RoundToInt(radii_[0]));
    for (int i = 1; i < count; ++i) {
        const int r = RoundToInt(radii_[static_cast<std::size_t>(i)]);
        const TRect b = RectAroundPoint(centres_[static_cast<std::size_t>(i)], r, r);
        bounds_ = {std::min(bounds_.Left, b.Left), std::min(bounds_.Top, b.Top), std::max(bounds_.Right, b.Right),
                   std::max(bounds_.Bottom, b.Bottom)};
    }
    // Centred both ways: the first centre is measured from the canvas origin, not the area.
    offset_ = {(area.Left + area.Right) / 2 - (bounds_.Left + bounds_.Right) / 2,
               (area.Top + area.Bottom) / 2 - (bounds_.Top + bounds_.Bottom) / 2};
}

// Fills two tables that are inverses of each other: order_ gives the point at a rank, rank_ the
// rank of a point. Values 5, 9, 7 give order_ 1, 2, 0 and rank_ 2, 0, 1.
void TBubbleCloudSeries::OrderDescending()
{
    // The cloud packs through an order of its own: the points are the user's data and keep
    // their places; equal values keep theirs from one drawing to the next.
    const int count = PointCount();
    order_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order_[static_cast<std::size_t>(i)] = i;
    const double* ys = YValues()->Values();
    std::stable_sort(order_.begin(), order_.end(), [ys](int a, int b) { return ys[a] > ys[b]; });
    rank_.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) rank_[static_cast<std::size_t>(order_[static_cast<std::size_t>(k)])] = k;
}

void TBubbleCloudSeries::FireBeforeDrawValues()
{
    TCustom3DPaletteSeries::FireBeforeDrawValues();
    const TChartAxis* horizontal = HorizAxisObject();
    const TChartAxis* vertical = VertAxisObject();
    // Without both axes there is no plot area to pack into, and the previous packing stays.
    if (!horizontal || !vertical) return;
    const double cx = (horizontal->PixelStart + horizontal->PixelEnd) / 2.0, hw = std::abs(horizontal->PixelEnd - horizontal->PixelStart) / 2.0;
    const double cy = (vertical->PixelStart + vertical->PixelEnd) / 2.0, hh = std::abs(vertical->PixelEnd - vertical->PixelStart) / 2.0;
    // The area has the full width of the axes but half their height: a vertical axis from 0 to 200
    // gives 50 to 150.
    const TRect area{RoundToInt(cx - hw), RoundToInt(cy - hh / 2), RoundToInt(cx + hw), RoundToInt(cy + hh / 2)};
    // Back to 1 before the first packing, or the scale of the previous drawing would enter the
    // measurement and the cloud would be fitted from the wrong size.
    cloudScale_ = 1;
    PackBubbles(area);
    if (!fitCloud_ || PointCount() == 0) return;
    // The packing grows with the radii: packed again at the scale that fills the plot area.
    const double width = std::max(1, bounds_.Right - bounds_.Left), height = std::max(1, bounds_.Bottom - bounds_.Top);
    // The tighter direction decides, with 5 percent left as margin. A cloud of 200 x 100 in a plot
    // of 400 x 300 gives min(2, 3) * 0.95 = 1.9.
    const double scale = std::min(2 * hw / width, 2 * hh / height) * 0.95;
    // Fitting enlarges but does not shrink; written as a negation, the test also stops on NaN.
    if (!(scale > 1) || !std::isfinite(scale)) return;
    cloudScale_ = scale;
    PackBubbles(area);
}

void TBubbleCloudSeries::SetGalleryLook()
{
    TCustom3DPaletteSeries::SetGalleryLook();
    // The second bubble beside the first: the cloud then lies across, as a cell is wider than tall.
    SetRotation(90);
    fitCloud_ = true;
}

// ---------------------------------------------------------------- drawing

void TBubbleCloudSeries::GetPointDrawOrder(int first, int last, std::vector<int>& order, bool)
{
    // Largest first, as packed, so a smaller bubble is never hidden under a larger one.
    order.clear();
    // Points added or removed since the last packing make the ranks stale, so the order is left
    // empty.
    if (order_.size() != static_cast<std::size_t>(PointCount())) return;
    for (const int index : order_)
        if (index >= first && index <= last) order.push_back(index);
}

// The offset is added here and not to centres_, so callers get the centred position. The index is
// a point's and must lie within the last packing.
TPoint TBubbleCloudSeries::DrawnCentre(int index) const
{
    const TPoint c = centres_[static_cast<std::size_t>(rank_[static_cast<std::size_t>(index)])];
    return {c.X + offset_.X, c.Y + offset_.Y};
}

int TBubbleCloudSeries::GetPointScreenX(int index)
{
    // Until a packing fits the current points, the position comes from the base.
    if (centres_.size() == static_cast<std::size_t>(PointCount()) && index >= 0 && index < PointCount()) return DrawnCentre(index).X;
    return TCustom3DPaletteSeries::GetPointScreenX(index);
}

int TBubbleCloudSeries::GetPointScreenY(int index)
{
    if (centres_.size() == static_cast<std::size_t>(PointCount()) && index >= 0 && index < PointCount()) return DrawnCentre(index).Y;
    return TCustom3DPaletteSeries::GetPointScreenY(index);
}

void TBubbleCloudSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || centres_.size() != static_cast<std::size_t>(PointCount())) return;
    TCanvas3D& canvas = chart->Canvas();
    const bool hovered = ApplyHoverPen(index);
    if (!hovered) canvas.AssignPen(Pen());
    // The point gives the colour and the series brush the opacity.
    const TColor color = TDuvCanvas::ColorWithAlpha(GetPointColor(index), TDuvCanvas::ColorAlpha(Brush().Color()));
    canvas.AssignBrushColor(Brush(), color, Brush().BackColor());
    // Drawn with BubbleSize, without the separation, so the gap made by the packing stays visible.
    const int r = RoundToInt(BubbleSize(index));
    const TRect rect = RectAroundPoint(DrawnCentre(index), r, r);
    // Blending is begun just for a transparent series, and the null pointer otherwise skips the
    // matching end below.
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(rect, Transparency()) : nullptr;
    if (chart->View3D())
        canvas.EllipseWithZ(rect.Left, rect.Top, rect.Right, rect.Bottom, StartZ);
    else
        canvas.Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom);
    if (blend) canvas.EndBlending(blend);
}

void TBubbleCloudSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    TSeriesMarks& marks = Marks();
    TDuvFont& font = *marks.Font();
    // The size and colour are this mark's only: the saved font stays as the user set it.
    const float fontSize = font.GetSizeFloat();
    const TColor fontColor = font.Color();
    const TScopeGuard restore([&font, fontSize, fontColor] {
        font.SetSizeFloat(fontSize);
        font.SetColor(fontColor);
    });
    if (marks.Automatic().Resize()) {
        const int length = static_cast<int>(text.size());
        // Infinite values make the size NaN; a huge one is held within int.
        const double size = length == 0 ? 1 : BubbleSize(index) / length;
        font.SetSize(size >= 1 ? static_cast<int>(std::min(size, static_cast<double>(INT_MAX))) : 1);
        // Centred by the size it is drawn in.
        MeasureMark(index, text, position);
    }
    // This comes after the measuring above, because centring needs the width and height of the
    // final font size.
    if (index >= 0 && static_cast<std::size_t>(index) < centres_.size()) {
        const TPoint c = DrawnCentre(index);
        position.LeftTop = {c.X - position.Width / 2, c.Y - position.Height / 2};
    }
    // Text in the bubble's own colour would vanish against it, so black is used for this mark.
    if (fontColor == GetPointColor(index)) font.SetColor(clBlack);
    TCustom3DPaletteSeries::DrawPointMark(index, text, position);
}

int TBubbleCloudSeries::PointAtScreen(int x, int y)
{
    if (centres_.size() != static_cast<std::size_t>(PointCount())) return -1;
    // Searched in reverse drawing order, smallest bubble first, so where bubbles overlap the one
    // drawn on top is found.
    for (auto k = order_.rbegin(); k != order_.rend(); ++k) {
        const int i = *k;
        const int r = RoundToInt(BubbleSize(i));
        if (PointInsideEllipseRect({x, y}, RectAroundPoint(DrawnCentre(i), r, r))) return i;
    }
    return -1;
}

// Must run before the module's rows are registered; a class named later is not picked up by that
// registration.
void DuvSurfaBubbleCloudInitialization()
{
    RegisterClassForStreaming(TBubbleCloudSeries::StaticClass());
    SetDuvSurfaRowClass(&DuvMsgGalleryBubbleCloud, &TBubbleCloudSeries::StaticClass());
}
