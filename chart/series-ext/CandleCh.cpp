/*
 * Draws prices as candles, bars or a close line, lays Darvas boxes over candles, and draws volumes
 * as vertical lines. A candle pass first converts the visible points to pixels and works out an up
 * or down flag per point; drawing and hit tests then read both through PositionOf and IsUp. Dense
 * flat charts take a path by pixel columns that leaves out candles hidden by later ones. The width
 * in drawnWidth_ is set by PrepareToDraw and AdjustAxisLimits, and drawing and hit tests share it.
 * The close line also carries its last point in lastLine_, so its points have to be visited in
 * order.
 */
#include "chart/series-ext/CandleCh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include <QImage>
#include <QPainter>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {

std::string SubNoOpen = "No Open", SubNoClose = "No Close", SubOrigin = "Origin";

// A body rectangle runs from open to close, so its Top can be the lower edge on screen. Gradients
// and hit tests need the corners in order.
TRect Ordered(TRect r)
{
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    return r;
}

// An exact match in x, without tolerance. The ends may come in either order, since an inverted
// axis swaps high and low.
bool OnVertical(int x, int y0, int y1, int px, int py)
{
    return px == x && py >= std::min(y0, y1) && py <= std::max(y0, y1);
}

bool OnHorizontal(int y, int x0, int x1, int px, int py)
{
    return py == y && px >= std::min(x0, x1) && px <= std::max(x0, x1);
}

// Screen positions of far or hostile values stay inside int.
int ClampPixel(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); }

}  // namespace

// ---------------------------------------------------------------- computing

std::vector<bool> CandleUpDown(const double* open, const double* close, int count, TCandleColorStyle style)
{
    // One flag per point, true for up. With opens of 10 throughout and closes of 9, 10 and 10, the
    // first point is down. The second ties with its open but closes above the point before, so it
    // is up. The third ties on both and keeps the previous flag, so it is up too.
    std::vector<bool> up(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        // Only read for a tie after the first point; the value for index 0 just keeps the access
        // inside the vector.
        const bool previous = i > 0 ? up[static_cast<std::size_t>(i - 1)] : true;
        bool result;
        // In this style the open matters for the first point alone, which has no earlier close to
        // compare with.
        if (style == cssRelativeToClose && i > 0)
            result = close[i] > close[i - 1] ? true : close[i] < close[i - 1] ? false : previous;
        else if (close[i] > open[i])
            result = true;
        else if (close[i] < open[i])
            result = false;
        else if (i == 0)
            result = true;
        else
            result = close[i] > close[i - 1] ? true : close[i] < close[i - 1] ? false : previous;
        up[static_cast<std::size_t>(i)] = result;
    }
    return up;
}

// Half of the smallest gap between neighbours, looking at the first ten gaps at most. Pixels 10,
// 18 and 30 have gaps of 8 and 12 and give a width of 4. Points on the same pixel have a gap of 0,
// which the clamp raises to a width of 1.
int MeasuredCandleWidth(const std::vector<int>& xs, int fallback)
{
    // A lone point has no spacing to measure.
    if (xs.size() < 2) return fallback;
    // Kept in long long, because the difference of two int positions can be too large for int.
    long long smallest = LLONG_MAX;
    const std::size_t gaps = std::min<std::size_t>(10, xs.size() - 1);
    // Absolute: on an inverted axis every difference is negative.
    for (std::size_t i = 1; i <= gaps; ++i)
        smallest = std::min(smallest, std::llabs(static_cast<long long>(xs[i]) - xs[i - 1]));
    return static_cast<int>(std::clamp<long long>(smallest / 2, 1, INT_MAX));
}

// ---------------------------------------------------------------- candle series

TCandleSeries::TCandleSeries(TComponent* owner)
    : TOHLCSeries(owner),
      downGradient_(std::make_unique<TDuvGradient>([this](TObject*) { RequestRepaint(); })),
      highLowPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      upGradient_(std::make_unique<TDuvGradient>([this](TObject*) { RequestRepaint(); }))
{
    // The start colour of each gradient doubles as the plain up or down colour of a candle, even
    // while the gradient is not visible. The end colours are passed back unchanged.
    upGradient_->InitColors(clWhite, upGradient_->EndColor());
    downGradient_->InitColors(clRed, downGradient_->EndColor());
    // The default colour makes the wick follow the colour of the candle pen, as ApplyHighLowPen
    // resolves it.
    highLowPen_->SetColor(clDefault);
    highLowPen_->InitEndStyle(esSquare);
    Pointer().InitVisible(true);
    Pointer().SetDraw3D(true);
}

TCandleSeries::~TCandleSeries() = default;

void TCandleSeries::DeclareProperties(TPropertyDeclarer<TCandleSeries>& p)
{
    using S = TCandleSeries;
    p.Boolean("AutoSize", &S::AutoSize, &S::SetAutoSize).Default(true);
    p.Enum("BorderColor", &S::BorderColor, &S::SetBorderColor).Default(cbUseColor);
    p.Enum("CandleStyle", &S::CandleStyle, &S::SetCandleStyle).Default(csCandleStick);
    p.Integer("CandleWidth", &S::CandleWidth, &S::SetCandleWidth).Default(4);
    p.Enum("ColorStyle", &S::ColorStyle, &S::SetColorStyle).Default(cssRelativeToOpen);
    p.Boolean("Draw3D", &S::Draw3D, &S::SetDraw3D).Default(true);
    p.Boolean("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
    p.Color("DownCloseColor", &S::DownCloseColor, &S::SetDownCloseColor).Default(clRed);
    p.Object("DownCloseGradient", &S::DownCloseGradient, &S::SetDownCloseGradient);
    p.Enum("HighLowColor", &S::HighLowColor, &S::SetHighLowColor).Default(cbUseColor);
    p.Object("HighLowPen", &S::HighLowPen, &S::SetHighLowPen);
    p.Color("OpenTickColor", &S::OpenTickColor, &S::SetOpenTickColor).Default(clNone);
    p.Color("CloseTickColor", &S::CloseTickColor, &S::SetCloseTickColor).Default(clNone);
    p.Boolean("ShowCloseTick", &S::ShowCloseTick, &S::SetShowCloseTick).Default(true);
    p.Boolean("ShowOpenTick", &S::ShowOpenTick, &S::SetShowOpenTick).Default(true);
    p.Color("UpCloseColor", &S::UpCloseColor, &S::SetUpCloseColor).Default(clWhite);
    p.Object("UpCloseGradient", &S::UpCloseGradient, &S::SetUpCloseGradient);
    p.Object("Pen", &S::CandlePen, &S::SetCandlePen);
    p.Boolean("RemoveGaps", &S::RemoveGaps, &S::SetRemoveGaps).Default(false);
}

void TCandleSeries::SetBorderColor(TCandleBorderColor value)
{
    if (borderColor_ == value) return;
    borderColor_ = value;
    RequestRepaint();
}

void TCandleSeries::SetHighLowColor(TCandleBorderColor value)
{
    if (highLowColor_ == value) return;
    highLowColor_ = value;
    RequestRepaint();
}

void TCandleSeries::SetColorStyle(TCandleColorStyle value)
{
    if (colorStyle_ == value) return;
    colorStyle_ = value;
    // The flags depend on the style, so they are marked for a new computation before the next
    // colour is asked for.
    upStale_ = true;
    RequestRepaint();
}

void TCandleSeries::SetCandleStyle(TCandleStyle value)
{
    if (candleStyle_ == value) return;
    candleStyle_ = value;
    // The pointer's visibility follows the style. Changing from the close line to another style
    // therefore shows the pointer again.
    Pointer().SetVisible(value != csLine);
    RequestRepaint();
}

// The colour has no field of its own here: it goes into the gradient's start colour, which
// CandleColor reads. The gradient was built with a callback that requests the repaint.
void TCandleSeries::SetUpCloseColor(TColor value) { upGradient_->SetStartColor(value); }

void TCandleSeries::SetDownCloseColor(TColor value) { downGradient_->SetStartColor(value); }

void TCandleSeries::SetRemoveGaps(bool value)
{
    if (removeGaps_ == value) return;
    removeGaps_ = value;
    // The X position is then the index: the X list's order says nothing about what is visible.
    ComputeVisiblePoints = !value;
    RequestRepaint();
}

void TCandleSeries::NotifyDataChanged()
{
    // Marked before the base class is told, so that a colour asked for during that call is already
    // worked out from the new data.
    upStale_ = true;
    TOHLCSeries::NotifyDataChanged();
}

bool TCandleSeries::Is3DChart() const { return ParentChart() && ParentChart()->View3D(); }

// ---------------------------------------------------------------- prepared block

int TCandleSeries::GetPointScreenX(int index)
{
    // With gaps removed a point sits at its index: dates 1, 2 and 5 are drawn at 0, 1 and 2,
    // evenly spaced.
    return removeGaps_ ? ValueToScreenX(index) : ValueToScreenX(DateValues()->GetValueAt(index));
}

int TCandleSeries::GetPointScreenY(int index) { return ValueToScreenY(CloseValues()->GetValueAt(index)); }

// Fills positions_ for the visible points only, with entry 0 belonging to posFirst_. When nothing
// is visible or there is no chart the block is emptied, and PositionOf then converts each point by
// itself.
void TCandleSeries::CalcPosValues()
{
    posFirst_ = FirstVisibleIndex;
    // The last visible index is cut to the data, so the column reads below stay inside the value
    // lists.
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    if (!ParentChart() || FirstVisibleIndex < 0 || last < FirstVisibleIndex) {
        positions_.clear();
        return;
    }
    // Every entry is written below: a block of the same size is not cleared first.
    const std::size_t count = static_cast<std::size_t>(last - FirstVisibleIndex + 1);
    positions_.resize(count);
    pixelColumn_.resize(count);
    // Each column goes through the axis' conversion as a whole, then into its field.
    const auto column = [&](const TChartAxis* axis, const double* values, int TCandlePos::*field) {
        // pixelColumn_ is reused for every column, so its pixels must be copied out before the
        // next conversion overwrites them.
        axis->CalcPosValues(values, pixelColumn_.data(), count);
        for (std::size_t k = 0; k < count; ++k) positions_[k].*field = pixelColumn_[k];
    };
    const double* dates = DateValues()->Values() + FirstVisibleIndex;
    // The axis converts arrays of values, so the indices that replace the dates are first written
    // to a column of their own. They must match what GetPointScreenX does for a single point.
    if (removeGaps_) {
        indexColumn_.resize(count);
        for (std::size_t k = 0; k < count; ++k) indexColumn_[k] = static_cast<double>(FirstVisibleIndex) + k;
        dates = indexColumn_.data();
    }
    column(HorizAxisObject(), dates, &TCandlePos::X);
    column(VertAxisObject(), OpenValues()->Values() + FirstVisibleIndex, &TCandlePos::Open);
    column(VertAxisObject(), CloseValues()->Values() + FirstVisibleIndex, &TCandlePos::Close);
    column(VertAxisObject(), HighValues()->Values() + FirstVisibleIndex, &TCandlePos::High);
    column(VertAxisObject(), LowValues()->Values() + FirstVisibleIndex, &TCandlePos::Low);
}

void TCandleSeries::CalcUpDown()
{
    up_ = CandleUpDown(OpenValues()->Values(), CloseValues()->Values(), PointCount(), colorStyle_);
    upStale_ = false;
}

// Takes a point from the prepared block if it lies there and converts it directly otherwise. The
// block carries no sign of the axis state it was made for, which is why DrawAllPoints and
// PointAtScreen rebuild it before reading.
TCandlePos TCandleSeries::PositionOf(int index)
{
    const int offset = index - posFirst_;
    if (offset >= 0 && offset < static_cast<int>(positions_.size())) return positions_[static_cast<std::size_t>(offset)];
    TCandlePos p;
    p.X = GetPointScreenX(index);
    p.Open = ValueToScreenY(OpenValues()->GetValueAt(index));
    p.Close = ValueToScreenY(CloseValues()->GetValueAt(index));
    p.High = ValueToScreenY(HighValues()->GetValueAt(index));
    p.Low = ValueToScreenY(LowValues()->GetValueAt(index));
    return p;
}

bool TCandleSeries::IsUp(int index)
{
    // The size test also catches a changed point count that did not set the stale mark.
    if (upStale_ || static_cast<int>(up_.size()) != PointCount()) CalcUpDown();
    // An index outside the data counts as up, so the caller gets a colour and not a read past the
    // end.
    return index < 0 || index >= static_cast<int>(up_.size()) || up_[static_cast<std::size_t>(index)];
}

TColor TCandleSeries::CandleColor(int index)
{
    // A colour stored with the point goes before the up and down colours; clDefault means that
    // none is stored.
    if (StoredPointColor(index) != clDefault) return GetPointColor(index);
    return IsUp(index) ? upGradient_->StartColor() : downGradient_->StartColor();
}

// The cast is needed because CandleColor may bring the up and down flags up to date on the way.
TColor TCandleSeries::GetLegendItemColor(int index) const { return const_cast<TCandleSeries*>(this)->CandleColor(index); }

// ---------------------------------------------------------------- values and width

double TCandleSeries::MaxXValue() { return removeGaps_ ? PointCount() - 1 : TOHLCSeries::MaxXValue(); }

// With gaps removed the axis runs over indices, so five points span 0 to 4.
double TCandleSeries::MinXValue() { return removeGaps_ ? 0 : TOHLCSeries::MinXValue(); }

double TCandleSeries::MaxYValue()
{
    // The close line draws no highs and lows, so they must not widen the axis.
    return candleStyle_ == csLine ? CloseValues()->GetMaximum() : TOHLCSeries::MaxYValue();
}

double TCandleSeries::MinYValue()
{
    return candleStyle_ == csLine ? CloseValues()->GetMinimum() : TOHLCSeries::MinYValue();
}

void TCandleSeries::PrepareToDraw()
{
    TOHLCSeries::PrepareToDraw();
    // A stored width of 0 asks for automatic sizing and starts from 4. AdjustAxisLimits can
    // replace this value with a measured one.
    drawnWidth_ = candleWidth_ == 0 ? 4 : candleWidth_;
}

void TCandleSeries::AdjustAxisLimits(TChartAxis* axis, int& left, int& top, int& right, int& bottom)
{
    TOHLCSeries::AdjustAxisLimits(axis, left, top, right, bottom);
    // Candle width matters along the horizontal axis only, and without points there is nothing to
    // measure.
    if (!axis || axis != HorizAxisObject() || PointCount() == 0) return;
    if (autoSize_ || candleWidth_ == 0) {
        // Eleven points give the ten gaps that MeasuredCandleWidth looks at. The points are the
        // first ones of the series, not the first visible ones.
        const int n = std::min(11, PointCount());
        std::vector<int> xs(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) xs[static_cast<std::size_t>(i)] = GetPointScreenX(i);
        drawnWidth_ = MeasuredCandleWidth(xs, candleWidth_ == 0 ? 4 : candleWidth_);
    }
    if (!Pointer().InflateMargins()) return;
    // Room for a whole candle width keeps the first and last candles inside the chart. It is asked
    // for only at an end the axis scales by itself, and a larger margin already present stays.
    if (axis->AutomaticMinimum()) left = std::max(left, drawnWidth_);
    if (axis->AutomaticMaximum()) right = std::max(right, drawnWidth_);
}

// ---------------------------------------------------------------- drawing

void TCandleSeries::DrawAllPoints()
{
    // Positions come first: CanDrawByColumns tests that the block is filled, and both drawing
    // paths read from it.
    CalcPosValues();
    CalcUpDown();
    drewByColumns_ = CanDrawByColumns();
    if (drewByColumns_)
        DrawColumns();
    else
        TOHLCSeries::DrawAllPoints();
}

namespace {

// A flat candle's body: a pixel taller when no outline is drawn, and at least a pixel tall.
TRect FlatCandleBody(const TCandlePos& p, int width, bool outlined)
{
    // In long long: a price far off the axis sits at an end of int.
    const long long wl = width / 2, wr = width - wl;
    long long yOpen = p.Open, yClose = p.Close;
    // Equal open and close at pixel 50 become 50 and 49, so something remains to fill. Without an
    // outline the upper edge then moves up once more, to 48.
    if (yOpen == yClose) --yClose;
    if (!outlined) (yOpen < yClose ? yOpen : yClose) -= 1;
    const auto pixel = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    // The open goes to Top and the close to Bottom, in whichever order they fall; BodyRect sorts
    // them for hit tests. With a width of 5 the body runs from X - 2 up to, but not including, X +
    // 4.
    return {pixel(p.X - wl), pixel(yOpen), pixel(p.X + wr + 1), pixel(yClose)};
}

// Accepts a pen that paints a solid line one pixel wide. DrawColumns reckons with such lines when
// it decides which pixels a wick covers.
bool PlainThinPen(const TDuvPen& pen)
{
    return pen.Style() == psSolid && pen.Width() <= 1 && pen.Mode() == pmCopy && !pen.SmallDots() && !pen.PeekFill();
}

// The pixels of an image covered back to front, one column at a time. Each column remembers a
// span covered throughout, so a candle inside what later candles cover costs no pixel work.
class TColumnCover {
public:
    // The cells are stored column after column, so a vertical run is one stretch of memory. The
    // start values 1 and 0 make every column's span empty.
    TColumnCover(int width, int height)
        : width_(width),
          height_(height),
          cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
          lo_(static_cast<std::size_t>(width), 1),
          hi_(static_cast<std::size_t>(width), 0)
    {
    }

    // Whether rows y0 .. y1 of column x are all covered (outside the image counts as covered).
    bool Covered(long long x, long long top, long long bottom) const
    {
        if (x < 0 || x >= width_) return true;
        // The rows are cut to the image. A run that lies wholly above or below it ends up with y0
        // greater than y1 and counts as covered.
        const int y0 = static_cast<int>(std::max(top, 0LL)), y1 = static_cast<int>(std::min<long long>(bottom, height_ - 1));
        if (y0 > y1) return true;
        const auto c = static_cast<std::size_t>(x);
        // The remembered span often settles the question without a walk over the cells. If it does
        // not, the cells decide, since rows covered apart from the span are recorded only there.
        if (lo_[c] <= y0 && y1 <= hi_[c]) return true;
        const unsigned char* cells = Column(static_cast<int>(x));
        for (int y = y0; y <= y1; ++y)
            if (!cells[y]) return false;
        return true;
    }

    // Covers rows y0 .. y1 of column x.
    void Cover(long long x, long long top, long long bottom)
    {
        if (x < 0 || x >= width_) return;
        const int y0 = static_cast<int>(std::max(top, 0LL)), y1 = static_cast<int>(std::min<long long>(bottom, height_ - 1));
        if (y0 > y1) return;
        const auto c = static_cast<std::size_t>(x);
        // References, so the changes below go straight into the column's span. With a span of 10
        // to 20, rows 21 to 25 extend it to 25, rows 40 to 60 replace it because they are longer,
        // and rows 40 to 45 are noted in the cells only. The loops at the end then grow the span
        // over neighbouring rows covered earlier.
        int& lo = lo_[c];
        int& hi = hi_[c];
        // Rows inside the span are already marked in the cells, so nothing changes.
        if (lo <= y0 && y1 <= hi) return;
        unsigned char* cells = Column(static_cast<int>(x));
        std::fill(cells + y0, cells + y1 + 1, 1);
        // Rows y0 .. y1 join the span they touch, or replace a shorter one.
        if (lo > hi || ((y0 > hi + 1 || y1 < lo - 1) && y1 - y0 > hi - lo)) {
            lo = y0;
            hi = y1;
        } else if (y0 <= hi + 1 && y1 >= lo - 1) {
            lo = std::min(lo, y0);
            hi = std::max(hi, y1);
        }
        while (lo > 0 && cells[lo - 1]) --lo;
        while (hi + 1 < height_ && cells[hi + 1]) ++hi;
    }

private:
    unsigned char* Column(int x) { return cells_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(height_); }
    const unsigned char* Column(int x) const
    {
        return cells_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(height_);
    }

    int width_, height_;
    std::vector<unsigned char> cells_;
    // Per column a span of rows covered throughout; empty while lo > hi.
    std::vector<int> lo_, hi_;
};

}  // namespace

// Allows the column path only where a candle paints opaque pixels that DrawColumns can predict.
// Any drawing feature that changes how a candle looks needs a test here as well, or candles would
// be left out that still show through. A refusal costs speed only, since the ordinary loop draws
// the same data.
bool TCandleSeries::CanDrawByColumns()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!DrawByColumns || !chart || chart->View3D() || candleStyle_ != csCandleStick) return false;
    // A chart 500 pixels wide needs at least 1000 visible points, two for each pixel column.
    const int count = LastVisibleIndex - FirstVisibleIndex + 1;
    // Only where candles crowd: with room between them drawing each is as quick.
    if (FirstVisibleIndex < 0 || positions_.empty() || count < 2 * std::max(1, chart->ChartWidth)) return false;
    TCanvas3D& canvas = chart->Canvas();
    // Pixels only match on the aliased raster canvas drawing straight into an image.
    if (typeid(canvas) != typeid(TDuvCanvas3D) || !canvas.DrawingImage() || canvas.GetMonochrome()) return false;
    // A transformed painter would place the candles on other image pixels than the ones counted.
    if (const QPainter* painter = canvas.GetHandle(); !painter || !painter->transform().isIdentity()) return false;
    // Anything that draws a candle otherwise than as opaque wick, outline and fill.
    if (Transparency() > 0 || OnGetPointerStyle || upGradient_->Visible() || downGradient_->Visible()) return false;
    // A hovered point is drawn with another pen, which the reckoning by colour does not cover.
    if (const TDuvSelected* selected = PeekSelected(); selected && selected->HoverIndex() != -1) return false;
    if (const TVisualsList* visuals = PeekVisuals(); visuals && (visuals->Template() || visuals->Count() > 0))
        return false;
    if (Shadow().IsActive() || Emboss().IsActive() || OutLineVisible()) return false;
    if (Brush().HasImage() || Brush().HasGradient()) return false;
    const TDuvPen& pen = *CandlePen();
    // The outline has to be visible, because DrawColumns works with the body size of an outlined
    // candle.
    if (!pen.Visible() || !PlainThinPen(pen) || pen.Color() == clDefault || pen.Color() == clNone) return false;
    if (highLowPen_->Visible() && !PlainThinPen(*highLowPen_)) return false;
    if (highLowPen_->Color() == clNone) return false;
    return true;
}

// Works in two passes. The first goes from the candle drawn last to the one drawn first and keeps
// those with a pixel still uncovered; the second draws the kept ones in normal order. It relies on
// CanDrawByColumns having accepted the current position block.
void TCandleSeries::DrawColumns()
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const QImage* image = canvas.DrawingImage();
    TColumnCover cover(image->width(), image->height());
    // The same split of the width as in FlatCandleBody, in long long so that positions at the ends
    // of int do not overflow.
    const long long wl = drawnWidth_ / 2, wr = drawnWidth_ - wl;
    const bool wick = highLowPen_->Visible();
    const int first = FirstVisibleIndex;
    // Limited to the prepared block, because the lookups below index positions_ without a test.
    const int last = std::min(LastVisibleIndex, posFirst_ + static_cast<int>(positions_.size()) - 1);
    // A candle is left out when every pixel it may draw lies under candles drawn after it. The
    // body is the rectangle's pixels (right and bottom edges left out); the wick is taken a pixel
    // longer at both ends for what it may draw and a pixel shorter for what it surely draws, so
    // the paint engine's rounding of a line's ends plays no part. The candles kept are then drawn
    // as always, in their order.
    std::vector<int> kept;
    auto visit = [&](int index) {
        // Null points are not drawn, so they must not cover anything either.
        if (IsNullPoint(index)) return;
        const TCandlePos& p = positions_[static_cast<std::size_t>(index - posFirst_)];
        // Repeats the rule of FlatCandleBody for an outlined candle; the two must stay in step, or
        // the cover would not match the pixels drawn.
        const long long yClose = p.Open == p.Close ? p.Close - 1LL : p.Close;
        const long long top = std::min<long long>(p.Open, yClose), bottom = std::max<long long>(p.Open, yClose);
        const long long left = p.X - wl, right = p.X + wr + 1;
        const long long high = std::min<long long>(p.High, p.Low), low = std::max<long long>(p.High, p.Low);
        // Columns outside the image count as covered, so the loop needs to reach no further than
        // one column beyond either side. This keeps it short for positions far off the chart.
        const long long firstColumn = std::max(left, -1LL), lastColumn = std::min<long long>(right - 1, image->width());
        bool hidden = true;
        for (long long x = firstColumn; hidden && x <= lastColumn; ++x) hidden = cover.Covered(x, top, bottom - 1);
        // The wick is tested even though part of it lies behind the body, as its ends may show
        // where the body does not.
        if (hidden && wick) hidden = cover.Covered(p.X, high - 1, low + 1);
        if (hidden) return;
        // Kept before its own pixels are marked: the test above must see only the candles drawn
        // later.
        kept.push_back(index);
        for (long long x = firstColumn; x <= lastColumn; ++x) cover.Cover(x, top, bottom - 1);
        // A short wick covers nothing: from 10 to 12 the rows would be 11 to 10, an empty range
        // that Cover ignores.
        if (wick) cover.Cover(p.X, high + 1, low - 2);
    };
    // Back to front: the reverse of the order the candles are drawn in.
    const bool forward = DrawForwardOnAxis();
    if (forward)
        for (int i = last; i >= first; --i) visit(i);
    else
        for (int i = first; i <= last; ++i) visit(i);
    canvas.AssignBrush(Brush());
    // A candle's pens and brush follow from its colour alone. When its wick is drawn in its body's
    // pen, the canvas after one candle is what the set-up of the next candle of that colour would
    // make it: such a candle is drawn without setting anything up again.
    const TDuvPen& bodyPen = *CandlePen();
    // Follows the choice in ApplyHighLowPen, as the next function follows ApplyBodyPen. A change
    // to either method has to be repeated here.
    const auto wickColor = [&](TColor color) {
        if (highLowColor_ == cbSameAsCandle) return color;
        return highLowPen_->Color() == clDefault ? bodyPen.Color() : highLowPen_->Color();
    };
    const auto bodyPenColor = [&](TColor color) { return borderColor_ == cbSameAsCandle ? color : bodyPen.Color(); };
    bool set = false;
    TColor setFor = clNone;
    // Candles were kept from front to back, so reading the list in reverse restores the drawing
    // order.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const TColor color = CandleColor(*it);
        // The pen and brush on the canvas are still right for this colour. Wick first and body
        // second, as in DrawCandleFlat.
        if (set && color == setFor) {
            const TCandlePos& p = positions_[static_cast<std::size_t>(*it - posFirst_)];
            canvas.VertLine(p.X, p.High, p.Low);
            canvas.RectangleRect(FlatCandleBody(p, drawnWidth_, bodyPen.Visible()));
            continue;
        }
        DrawPoint(*it);
        // If the wick is hidden or its colour differs from the outline's, the next candle goes
        // through DrawPoint again, because the pen left on the canvas would be wrong for its wick.
        set = wick && wickColor(color) == bodyPenColor(color);
        setFor = color;
    }
}

// Picks the wick's colour: the candle's own, the candle pen's when the wick pen has the default
// colour, or else that of the wick pen. During hover the pen set by ApplyHoverPen stays.
void TCandleSeries::ApplyHighLowPen(TColor color, bool hover)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    if (!hover) {
        if (highLowColor_ == cbSameAsCandle)
            canvas.AssignPenColor(*highLowPen_, color);
        else if (highLowPen_->Color() == clDefault)
            canvas.AssignPenColor(*highLowPen_, CandlePen()->Color());
        else
            canvas.AssignPen(*highLowPen_);
    }
    canvas.SetBackMode(TRANSPARENT);
}

// useColor gives the outline the candle's colour. The flat path asks for it through the border
// colour setting, the 3D path when open and close fall on the same pixel.
void TCandleSeries::ApplyBodyPen(TColor color, bool useColor, bool hover)
{
    if (hover) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    TDuvPen& pen = *CandlePen();
    if (!pen.Visible()) {
        canvas.Pen().SetStyle(psClear);
        canvas.ApplyPen();
    } else {
        canvas.AssignPenColor(pen, useColor ? color : pen.Color());
    }
}

void TCandleSeries::PaintGradient(int index, const TRect& rect, int z)
{
    if (!upGradient_->Visible() && !downGradient_->Visible()) return;
    // Each direction has its own gradient, so one may be visible while the other is not; then the
    // plain fill stays for that direction.
    TDuvGradient& gradient = IsUp(index) ? *upGradient_ : *downGradient_;
    if (!gradient.Visible()) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    // Sorted first, since a flat body may come with its open below its close.
    TRect face = Ordered(rect);
    if (Is3DChart()) canvas.ProjectedBounds(face, z, face);
    gradient.Draw(canvas, face);
    // The flat path draws its rectangle after the gradient; a solid brush would paint over it and
    // leave only the fill colour.
    canvas.Brush().SetStyle(bsClear);
}

// Draws from back to front: the wick from the body down to the low, the body, then the wick from
// the body up to the high. The wick is split because it passes through a solid body.
void TCandleSeries::DrawCandle3D(int index, const TCandlePos& p, TColor color, bool hover)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const int top = std::min(p.Open, p.Close), bottom = std::max(p.Open, p.Close);
    ApplyHighLowPen(color, hover);
    if (candleStyle_ == csCandleStick) canvas.VertLine3D(p.X, bottom, p.Low, MiddleZ);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    // With open and close on one pixel the body has no height and the outline is what shows, so it
    // takes the candle's colour.
    ApplyBodyPen(color, p.Open == p.Close, hover);
    const TRect body = DrawnBody(p);
    TSeriesPointer& pointer = Pointer();
    TVisualsList* visuals = PeekVisuals();
    // A visual set for this point draws the body in place of the cube; the wick and the gradient
    // are the same for both.
    if (auto* visual = visuals ? dynamic_cast<TSeriesVisual*>(visuals->GetVisual(index)) : nullptr) {
        visual->FormatVisual(body, pointer.StartZ(), pointer.EndZ(), *CandlePen(), Brush(), Transparency(), color);
        visual->DrawVisual(canvas);
    } else {
        canvas.Cube(body.Left, body.Right, body.Top, body.Bottom, pointer.StartZ(), pointer.EndZ(), pointer.Dark3D(), 0);
    }
    // The gradient lies on the front face when the pointer is 3D.
    PaintGradient(index, body, pointer.Draw3D() ? pointer.StartZ() : MiddleZ);
    // Set again, because ApplyBodyPen has put the outline's pen on the canvas since the lower part
    // of the wick.
    ApplyHighLowPen(color, hover);
    if (candleStyle_ == csCandleStick) canvas.VertLine3D(p.X, top, p.High, MiddleZ);
}

void TCandleSeries::DrawCandleFlat(int index, const TCandlePos& p, TColor color, bool hover)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const bool is3D = Is3DChart();
    // The wick goes first and in one piece, so that the body covers its middle.
    ApplyHighLowPen(color, hover);
    if (candleStyle_ == csCandleStick) {
        if (is3D)
            canvas.VertLine3D(p.X, p.High, p.Low, MiddleZ);
        else
            canvas.VertLine(p.X, p.High, p.Low);
    }
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    ApplyBodyPen(color, borderColor_ == cbSameAsCandle, hover);
    // The hit test uses the same rectangle through BodyRect, so a click lands on what is drawn.
    const TRect body = DrawnBody(p);
    PaintGradient(index, body, MiddleZ);
    if (is3D)
        canvas.RectangleWithZ(body, MiddleZ);
    else
        canvas.RectangleRect(body);
}

// Draws a vertical line from low to high, with a tick to the left for the open and one to the
// right for the close. PointHit repeats the tick ends: with a width of 5 they reach X - 3 and X +
// 4.
void TCandleSeries::DrawBar(const TCandlePos& p, TColor color, bool hover)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const bool is3D = Is3DChart();
    const int wl = drawnWidth_ / 2, wr = drawnWidth_ - wl;
    canvas.SetBackMode(TRANSPARENT);
    if (!hover) canvas.AssignPenColor(*CandlePen(), color);
    auto vertical = [&](int x, int y0, int y1) {
        if (is3D)
            canvas.VertLine3D(x, y0, y1, MiddleZ);
        else
            canvas.VertLine(x, y0, y1);
    };
    auto horizontal = [&](int x0, int x1, int y) {
        if (is3D)
            canvas.HorizLine3D(x0, x1, y, MiddleZ);
        else
            canvas.HorizLine(x0, x1, y);
    };
    vertical(p.X, p.Low, p.High);
    if (showOpenTick_) {
        if (openTickColor_ != clNone && !hover) canvas.AssignPenColor(*CandlePen(), openTickColor_);
        horizontal(p.X, p.X - wl - 1, p.Open);
    }
    if (showCloseTick_) {
        if (closeTickColor_ != clNone && !hover) canvas.AssignPenColor(*CandlePen(), closeTickColor_);
        horizontal(p.X, p.X + wr + 1, p.Close);
    }
}

// Connects each point with the one drawn before it, whose position is kept in lastLine_. The first
// point in drawing order only sets that position. A null point draws nothing, and the point after
// it starts a new stretch without a line.
void TCandleSeries::DrawCloseLine(int index, const TCandlePos& p, TColor color, bool hover)
{
    const TPoint point{p.X, p.Close};
    if (index == FirstIndexInDrawOrder()) {
        lastLine_ = point;
        return;
    }
    if (IsNullPoint(index)) return;
    // The neighbour drawn just before this one, which is the higher index when the axis is drawn
    // backwards.
    const int previous = DrawForwardOnAxis() ? index - 1 : index + 1;
    if (previous >= 0 && previous < PointCount() && !IsNullPoint(previous)) {
        TCanvas3D& canvas = ParentChart()->Canvas();
        if (!hover) canvas.AssignPenColor(*CandlePen(), color);
        canvas.SetBackMode(TRANSPARENT);
        if (Is3DChart())
            canvas.LineWithZ(lastLine_.X, lastLine_.Y, point.X, point.Y, MiddleZ);
        else
            canvas.Line(lastLine_.X, lastLine_.Y, point.X, point.Y);
    }
    // Also stored when no line was drawn, so that the next segment starts here and not before the
    // gap.
    lastLine_ = point;
}

void TCandleSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // The close line keeps its first point even when that point is null.
    if (IsNullPoint(index) && !(candleStyle_ == csLine && index == FirstIndexInDrawOrder())) return;
    // The handler runs before pen, position and colour are read, so changes it makes apply to this
    // same point.
    if (OnGetPointerStyle) OnGetPointerStyle(this, index);
    TCanvas3D& canvas = chart->Canvas();
    Pointer().PreparePen(canvas, clDefault);
    const TCandlePos p = PositionOf(index);
    TDuvBlend* blend = nullptr;
    if (Transparency() > 0) {
        const int wl = drawnWidth_ / 2, wr = drawnWidth_ - wl;
        TRect area;
        // Only blending without native support is given an area: the extent of the candle with a
        // margin, which takes in the ticks of the bar style. In 3D the area is projected to where
        // it appears on screen.
        if (!canvas.NativeBlending) {
            area = Ordered(TRect{p.X - wl - 1, std::min({p.High, p.Low, p.Open, p.Close}) - 1, p.X + wr + 2,
                                 std::max({p.High, p.Low, p.Open, p.Close}) + 1});
            if (Is3DChart()) canvas.ProjectedBounds(area, MiddleZ, area);
        }
        blend = canvas.BeginBlending(area, Transparency());
    }
    // Ends the blending however the function is left; the guard does nothing when none was begun.
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    const TColor color = CandleColor(index);
    // When this is true the hover pen is already on the canvas, and the drawing methods leave it
    // alone.
    const bool hover = ApplyHoverPen(index);
    switch (candleStyle_) {
    case csCandleStick:
    case csOpenClose:
        // Both conditions are needed: a 3D chart with a flat pointer goes through the flat path,
        // which then draws at MiddleZ.
        if (Is3DChart() && Pointer().Draw3D())
            DrawCandle3D(index, p, color, hover);
        else
            DrawCandleFlat(index, p, color, hover);
        break;
    case csCandleBar: DrawBar(p, color, hover); break;
    case csLine: DrawCloseLine(index, p, color, hover); break;
    }
}

void TCandleSeries::PaintLegendSymbol(int, const TRect& r)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // In a box 30 wide and 20 high, a is 5 and c is 4. The body then spans 5 to 25 by 4 to 16, and
    // the wicks take the rows 0 to 3 and 20 to 17.
    const int a = (r.Right - r.Left) / 5 - 1, c = (r.Bottom - r.Top) / 5;
    canvas.Rectangle(r.Left + a, r.Top + c, r.Right - a, r.Bottom - c);
    const int x = (r.Left + r.Right) / 2;
    canvas.VertLine(x, r.Top, r.Top + c - 1);
    canvas.VertLine(x, r.Bottom, r.Bottom - c + 1);
}

// ---------------------------------------------------------------- hit tests

TRect TCandleSeries::DrawnBody(const TCandlePos& p) const
{
    // Gives the body as each drawing path paints it: sorted corners for the cube, the outlined or
    // filled flat shape on a 2D chart, and open to close for a flat pointer in 3D. Drawing and hit
    // tests both depend on it.
    const int wl = drawnWidth_ / 2, wr = drawnWidth_ - wl;
    if (Is3DChart() && Pointer().Draw3D())
        return {p.X - wl, std::min(p.Open, p.Close), p.X + wr, std::max(p.Open, p.Close)};
    if (!Is3DChart()) return FlatCandleBody(p, drawnWidth_, CandlePen()->Visible());
    return {p.X - wl, p.Open, p.X + wr, p.Open == p.Close ? p.Close - 1 : p.Close};
}

TRect TCandleSeries::BodyRect(const TCandlePos& p) const { return Ordered(DrawnBody(p)); }

bool TCandleSeries::IsPointInChartRect(int index)
{
    // The close line has no body to test. For the other styles, touching the chart's edge counts
    // as inside.
    if (candleStyle_ == csLine || !ParentChart()) return false;
    const TRect body = BodyRect(PositionOf(index));
    const TRect& chart = ParentChart()->ChartRect;
    return body.Left <= chart.Right && body.Right >= chart.Left && body.Top <= chart.Bottom && body.Bottom >= chart.Top;
}

// Tests the shapes that the current style draws. For the close line it also moves lastLine_ along,
// so the points must be passed in rising order from the first visible one.
bool TCandleSeries::PointHit(int index, const TCandlePos& p, int x, int y)
{
    const int wl = drawnWidth_ / 2, wr = drawnWidth_ - wl;
    switch (candleStyle_) {
    case csCandleStick:
    case csOpenClose: {
        if (candleStyle_ == csCandleStick) {
            // The 3D wick is drawn in two parts outside the body, so both are tested separately;
            // the flat wick runs from high to low in one piece.
            if (Is3DChart() && Pointer().Draw3D()) {
                const int top = std::min(p.Open, p.Close), bottom = std::max(p.Open, p.Close);
                if (OnVertical(p.X, bottom, p.Low, x, y) || OnVertical(p.X, top, p.High, x, y)) return true;
            } else if (OnVertical(p.X, p.High, p.Low, x, y)) {
                return true;
            }
        }
        return PointInRect(BodyRect(p), x, y);
    }
    case csCandleBar:
        return OnVertical(p.X, p.Low, p.High, x, y) || (showOpenTick_ && OnHorizontal(p.Open, p.X, p.X - wl - 1, x, y)) ||
               (showCloseTick_ && OnHorizontal(p.Close, p.X, p.X + wr + 1, x, y));
    case csLine: {
        const TPoint point{p.X, p.Close};
        bool hit = false;
        // Starts the walk afresh: lastLine_ may still hold a point from drawing. Drawing in turn
        // sets it again at its own first point, so the two can share the field.
        if (index == FirstVisibleIndex) {
            lastLine_ = point;
            return false;
        }
        if (IsNullPoint(index)) return false;
        // After a null point there is no segment to hit, just as none is drawn.
        if (index > 0 && !IsNullPoint(index - 1)) hit = PointOnSegmentTolerance({x, y}, lastLine_, point, 0);
        lastLine_ = point;
        return hit;
    }
    }
    return false;
}

int TCandleSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || FirstVisibleIndex == -1 || LastVisibleIndex < FirstVisibleIndex) return -1;
    // The mouse position is taken back to the plane of the pointer's front before it is compared
    // with chart positions.
    if (chart->View3D()) chart->Canvas().Unproject(x, y, Pointer().StartZ());
    // Rebuilt here, because the axis or the visible range may have changed since the last drawing.
    CalcPosValues();
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex && i < PointCount(); ++i) {
        // The close line has to see null points too, since the first visible one sets the start of
        // its walk.
        if (IsNullPoint(i) && candleStyle_ != csLine) continue;
        // Where candles overlap, the lowest index wins.
        if (PointHit(i, PositionOf(i), x, y)) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- format and gallery

void TCandleSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TCandleSeries*>(source)) {
        // The up and down colours are not named here: they are the start colours of the two
        // gradients and travel with them.
        AssignPublishedNamed(*this, *other,
                             {"AutoSize", "BorderColor", "CandleWidth", "CandleStyle", "ColorStyle", "UpCloseGradient",
                              "DownCloseGradient", "HighLowPen", "HighLowColor", "ShowOpenTick", "ShowCloseTick",
                              "Draw3D", "Pen"});
        // The copied colour style may differ, so the flags have to be worked out again.
        upStale_ = true;
    }
    // Runs for any source, so that a series of another kind still passes on what the base class
    // knows to copy.
    TOHLCSeries::AssignFormat(source);
}

void TCandleSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TOHLCSeries::ListSubGalleryStyles(callback);
    // The order has to follow cases 1 to 5 of ApplySubGalleryStyle, which knows a style only by
    // its number.
    for (const std::string* text : {&DuvMsgGalleryBar, &SubNoOpen, &SubNoClose, &DuvMsgSubNoBorder, &DuvMsgSubLine})
        callback(*text);
}

// Puts pen and ticks back to visible before the chosen style hides one of them. Without this,
// going from one style to the next would leave the earlier one's parts hidden.
void TCandleSeries::ApplySubGalleryStyle(int index)
{
    SetGalleryView3D(ParentChart() && ParentChart()->View3D());
    CandlePen()->SetVisible(true);
    SetShowOpenTick(true);
    SetShowCloseTick(true);
    switch (index) {
    case 0: SetCandleStyle(csCandleStick); break;
    case 1: SetCandleStyle(csCandleBar); break;
    case 2:
        SetCandleStyle(csCandleBar);
        SetShowOpenTick(false);
        break;
    case 3:
        SetCandleStyle(csCandleBar);
        SetShowCloseTick(false);
        break;
    case 4:
        SetCandleStyle(csCandleStick);
        CandlePen()->SetVisible(false);
        break;
    case 5: SetCandleStyle(csLine); break;
    default: break;
    }
}

void TCandleSeries::SetGalleryView3D(bool value)
{
    TOHLCSeries::SetGalleryView3D(value);
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // The colours come from the chart's palette, so choosing a sub-style replaces the up and down
    // colours as well.
    SetDownCloseColor(chart->ColorFromPalette(2));
    SetUpCloseColor(chart->ColorFromPalette(5));
}

void TCandleSeries::SetGalleryLook()
{
    TOHLCSeries::SetGalleryLook();
    SetColorEachPoint(true);
    CandlePen()->SetWidth(2);
    SetCandleWidth(12);
    // With this on, AdjustAxisLimits measures a width from the points, which then takes the place
    // of the 12 set above.
    SetAutoSize(true);
    SetRemoveGaps(true);
}

// ---------------------------------------------------------------- Darvas boxes

std::vector<TDarvasBox> FindDarvasBoxes(const double* high, const double* low, int count)
{
    // Each box needs a high that the next points stay below, then a low that the next points stay
    // above. Highs 10, 9, 8, 8, 8, 12 with lows 8, 7, 6, 7, 7, 10 give a box from 0 to 5 with its
    // top at 0 and its bottom at 2. Point 5 breaks it and opens a second box, which the end of the
    // data closes at once.
    std::vector<TDarvasBox> boxes;
    if (count <= 0) return boxes;
    double top = *std::min_element(high, high + count);
    double bottom = *std::max_element(low, low + count);
    int i = 0, state = 0, start = 0, topIndex = -1, bottomIndex = -1;
    // Every state but 0 and 6 moves i on, so the machine ends after at most 2 * count steps.
    for (;;) {
        // Past the end every search still open closes its box.
        if (i >= count && state >= 1 && state <= 4) state = 5;
        switch (state) {
        case 0:
            start = i;
            state = 1;
            break;
        case 1:
            top = high[i];
            topIndex = i;
            // The bottom starts at the top's own index, so a box cut short before a low was looked
            // for still has a valid one.
            bottomIndex = i;
            ++i;
            // While highs keep rising or stay equal the state remains 1 and the top moves along
            // with them.
            if (i < count && !(high[i] >= top)) state = 2;
            break;
        case 2:
            ++i;
            // Reaching the top again restarts the search for it, here and in the two states below,
            // but the box keeps its start.
            if (i < count) state = high[i] >= top ? 1 : 3;
            break;
        case 3:
            bottom = low[i];
            bottomIndex = i;
            ++i;
            // An equal or lower low becomes the new bottom; a higher one moves on to be confirmed
            // by the next point.
            if (i < count) state = high[i] >= top ? 1 : low[i] <= bottom ? 3 : 4;
            break;
        case 4:
            ++i;
            // A second point above the bottom settles the box. A low at or below it goes back to
            // state 3.
            if (i < count) state = high[i] >= top ? 1 : low[i] > bottom ? 5 : 3;
            break;
        case 5:
            if (i >= count) {
                state = 6;
                break;
            }
            ++i;
            // A settled box goes on until a point leaves it. Touching the top or bottom exactly is
            // still inside.
            if (i < count && (high[i] > top || low[i] < bottom)) state = 6;
            break;
        case 6:
            // The end is the point that left the box, or the last point when the data ran out.
            boxes.push_back({start, topIndex, i < count ? i : count - 1, bottomIndex});
            if (i >= count) return boxes;
            // The index does not move, so the point that ended this box is the start of the next.
            state = 0;
            break;
        }
    }
}

TDarvasSeries::TDarvasSeries(TComponent* owner)
    : TCandleSeries(owner),
      boxBrush_(std::make_unique<TDuvBrush>([this](TObject*) { RequestRepaint(); })),
      boxPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); }))
{
    // The default back colour makes DrawBoxes take one from the chart's palette.
    boxBrush_->SetBackColor(clDefault);
}

TDarvasSeries::~TDarvasSeries() = default;

void TDarvasSeries::DeclareProperties(TPropertyDeclarer<TDarvasSeries>& p)
{
    using S = TDarvasSeries;
    p.Object("BoxBrush", &S::BoxBrush, &S::SetBoxBrush);
    p.Object("BoxPen", &S::BoxPen, &S::SetBoxPen);
    p.Integer("BoxTransparency", &S::BoxTransparency, &S::SetBoxTransparency).Default(70);
    p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
}

void TDarvasSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TDarvasSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"BoxBrush", "BoxPen", "BoxTransparency"});
    }
    TCandleSeries::AssignFormat(source);
}

void TDarvasSeries::DrawAllPoints()
{
    // The candles are drawn first, so that the boxes lie over them.
    TCandleSeries::DrawAllPoints();
    // Worked out over all points and not just the visible ones, because where a box starts depends
    // on the boxes before it. Scrolling thus does not move the boxes.
    boxes_ = FindDarvasBoxes(HighValues()->Values(), LowValues()->Values(), PointCount());
    boxRects_.clear();
    boxRects_.reserve(boxes_.size());
    for (const TDarvasBox& box : boxes_)
        boxRects_.push_back({GetPointScreenX(box.Start), ValueToScreenY(HighValues()->GetValueAt(box.Top)),
                             GetPointScreenX(box.End), ValueToScreenY(LowValues()->GetValueAt(box.Bottom))});
    DrawBoxes();
}

void TDarvasSeries::DrawBoxes()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || boxRects_.empty()) return;
    TCanvas3D& canvas = chart->Canvas();
    const bool is3D = chart->View3D();
    // The box setting and the series' own transparency are not added up: with 70 and 40 the
    // percentage is 70.
    const int percent = std::max(boxTransparency_, Transparency());
    // Begun with an empty rectangle; the loop gives it the area of each box in turn.
    TDuvBlend* blend = boxTransparency_ > 0 ? canvas.BeginBlending(TRect{}, percent) : nullptr;
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    canvas.AssignPen(*boxPen_);
    const TColor back = boxBrush_->BackColor() == clDefault ? chart->ColorFromPalette(1) : boxBrush_->BackColor();
    for (std::size_t k = 0; k < boxRects_.size(); ++k) {
        const TRect& r = boxRects_[k];
        if (blend) {
            TRect area = r;
            if (is3D) canvas.ProjectedBounds(r, StartZ, area);
            // Each box is its own blend step, so overlapping boxes are equally translucent.
            blend->SetRectangle(area);
        }
        canvas.AssignBrushColor(*boxBrush_, boxBrush_->Color(), back);
        if (is3D)
            canvas.RectangleWithZ(r, StartZ);
        else
            canvas.RectangleRect(r);
        // The last box is left out here, since ending the blending in the guard finishes it.
        if (blend && k + 1 < boxRects_.size()) blend->BlendOnto(percent);
    }
}

// ---------------------------------------------------------------- volume series

TVolumeSeries::TVolumeSeries(TComponent* owner) : TCustomSeries(owner)
{
    // A volume is a single line from the base to its value, so the area, the clickable line and
    // the pointers of the base class are switched off.
    SetDrawArea(false);
    InitClickableLine(false);
    Pointer().InitVisible(false);
}

void TVolumeSeries::DeclareProperties(TPropertyDeclarer<TVolumeSeries>& p)
{
    using S = TVolumeSeries;
    p.Object("LinePen", [](const S& s) { return &s.LinePen(); }, &S::SetLinePen);
    p.Boolean("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin).Default(false);
    p.Object("VolumeValues", &S::VolumeValues, &S::SetVolumeValues).NotStored();
    p.Float("YOrigin", &S::YOrigin, &S::SetYOrigin);
}

void TVolumeSeries::SetSeriesColor(TColor value)
{
    TCustomSeries::SetSeriesColor(value);
    PenFollowsSeriesColor(LinePen(), value);
}

void TVolumeSeries::AssignFormat(const TCustomChartSeries* source)
{
    TCustomSeries::AssignFormat(source);
    // Comes after the copy, so that a hidden pen in the source does not hide this series.
    Pen().SetVisible(true);
}

int TVolumeSeries::BasePosition() const
{
    // A chosen origin goes before the axis end, and lines for values below it then run the other
    // way.
    if (useYOrigin_) return ValueToScreenY(yOrigin_);
    const TChartAxis* axis = VertAxisObject();
    if (!axis) return 0;
    // The end where the axis' minimum lies.
    return axis->Inverted() ? axis->PixelStart : axis->PixelEnd;
}

int TVolumeSeries::PaintTransparency() const
{
    // Scales the colour's alpha from 0 to 255 down to percent: 128 gives 50. The larger of this
    // and the series' transparency is used.
    const int alpha = static_cast<int>(Rnd(TDuvCanvas::ColorAlpha(LinePen().Color()) / 2.55));
    return std::max(Transparency(), alpha);
}

void TVolumeSeries::ApplyLinePen(bool force, TColor color)
{
    // A forced application always happens: the canvas pen may have changed since the last point.
    if (!force && color == lastPenColor_) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.AssignPenColor(LinePen(), color);
    canvas.SetBackMode(TRANSPARENT);
    // Remembered so that a run of points in one colour sets the pen once.
    lastPenColor_ = color;
}

void TVolumeSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    const int percent = PaintTransparency();
    // One blending step spans all the lines of the series, and the single points do not begin
    // their own.
    TDuvBlend* blend = percent > 0 ? canvas.BeginBlending(canvas.NativeBlending ? TRect{} : chart->ChartRect, percent)
                                   : nullptr;
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    TCustomSeries::DrawAllPoints();
}

void TVolumeSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    const TDuvSelected* selected = PeekSelected();
    const bool hovering = selected && selected->HoverIndex() != -1;
    // The pen is forced for the first point drawn, as other drawing may have used the canvas
    // before. It is also forced for every point while one is hovered, since the hover pen may have
    // been put in between.
    ApplyLinePen(hovering || index == FirstIndexInDrawOrder(), GetPointColor(index));
    // The hover pen is now on the canvas, so the remembered colour no longer describes it.
    if (ApplyHoverPen(index)) lastPenColor_ = clNone;
    TCanvas3D& canvas = chart->Canvas();
    const int x = GetPointScreenX(index), y = GetPointScreenY(index), base = BasePosition();
    if (chart->View3D())
        canvas.VertLine3D(x, y, base, MiddleZ);
    else
        canvas.VertLine(x, base, y);
}

void TVolumeSeries::PrepareLegendCanvas(int, TColor&, TBrushStyle&)
{
    if (ParentChart()) ApplyLinePen(true, GetSeriesColor());
}

void TVolumeSeries::PaintLegendSymbol(int, const TRect& r)
{
    if (!ParentChart()) return;
    ParentChart()->Canvas().HorizLine(r.Left, r.Right, (r.Top + r.Bottom) / 2);
}

void TVolumeSeries::GetHorizMargins(int& left, int& right)
{
    TCustomSeries::GetHorizMargins(left, right);
    // Half the line plus one pixel lies beyond the outer points: a pen 4 wide adds 3 on each side.
    const int extra = static_cast<int>(Rnd(LinePen().Width() * 0.5)) + 1;
    left += extra;
    right += extra;
}

int TVolumeSeries::PointAtScreen(int x, int y)
{
    if (!ParentChart() || FirstVisibleIndex == -1) return -1;
    // A thicker line can be hit further from its centre: a width of 3 allows 2 pixels, a width of
    // 1 none.
    const int tolerance = std::max(0, LinePen().Width() - 1);
    const int base = BasePosition();
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex && i < PointCount(); ++i) {
        const TPoint top{GetPointScreenX(i), GetPointScreenY(i)};
        if (PointOnSegmentTolerance({x, y}, top, {top.X, base}, tolerance)) return i;
    }
    return -1;
}

void TVolumeSeries::AddRandomSamples(int count, bool)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    // Clamped before the division so that a huge range still fits an int. A range of 1500 gives
    // volumes below 100.
    const int range = ClampPixel(Rnd(ranges.YRange)) / 15;
    for (int k = 0; k < count; ++k) AddPointXY(ranges.StartX + k * ranges.XStep, RandomInt(range), {}, clDefault);
}

void TVolumeSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustomSeries::ListSubGalleryStyles(callback);
    // In the order of cases 1 to 3 of ApplySubGalleryStyle; other numbers go to the base class
    // there.
    for (const std::string* text : {&DuvMsgSubDotted, &DuvMsgSubColors, &SubOrigin}) callback(*text);
}

void TVolumeSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 1: LinePen().SetSmallDots(true); break;
    case 2: SetColorEachPoint(true); break;
    case 3: SetUseYOrigin(true); break;
    default: TCustomSeries::ApplySubGalleryStyle(index);
    }
}

void TVolumeSeries::SetGalleryLook()
{
    TCustomSeries::SetGalleryLook();
    FillSampleValues(26);
    Pointer().SetInflateMargins(true);
}

// ---------------------------------------------------------------- start-up

namespace {
int candleChStarted = 0;
}  // namespace

void CandleChInitialization()
{
    // Counted, so several users can start the unit and only the first call registers. Each call
    // needs a matching finalization.
    if (candleChStarted++ != 0) return;
    for (const TClassInfo* cls :
         {&TCandleSeries::StaticClass(), &TVolumeSeries::StaticClass(), &TDarvasSeries::StaticClass()})
        RegisterClassForStreaming(*cls);
    RegisterSeriesType(&TCandleSeries::StaticClass(), &DuvMsgGalleryCandle, &SeriesExtGalleryFinancial, 1);
    RegisterSeriesType(&TVolumeSeries::StaticClass(), &DuvMsgGalleryVolume, &SeriesExtGalleryFinancial, 1);
    RegisterSeriesType(&TDarvasSeries::StaticClass(), &DuvMsgGalleryDarvas, &SeriesExtGalleryFinancial, 1);
    // These two pointers are valid until the last finalization, which sets them back to null.
    CandleSeriesClass = &TCandleSeries::StaticClass();
    VolumeSeriesClass = &TVolumeSeries::StaticClass();
}

void CandleChFinalization()
{
    // Earlier calls only lower the count, so the classes stay registered for whoever still uses
    // them.
    if (--candleChStarted != 0) return;
    UnregisterSeriesClasses(
        {&TCandleSeries::StaticClass(), &TVolumeSeries::StaticClass(), &TDarvasSeries::StaticClass()});
    CandleSeriesClass = nullptr;
    VolumeSeriesClass = nullptr;
}
