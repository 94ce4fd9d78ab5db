/*
 * Draws two families of chart series: values with an error whisker, alone or on a bar, and pairs
 * of high and low values joined into a band. For errors, WhiskerOf turns the point's rectangle in
 * BarBounds and the pixel lengths of its error into lines, which PaintBar draws; the hit test
 * refills BarBounds point by point and asks for the same lines. The band is built from state
 * carried from one DrawPoint call to the next, so DrawAllPoints must reset that state before each
 * pass. Start-up and shutdown calls are counted and have to be paired.
 */
#include "chart/series-ext/ErrorBar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/engine/DuvProcs.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Squared distance from (x, y) to the line; lines are axis-aligned, so the nearest point is the
// clamped one.
long long DistanceSquared(const TWhiskerLine& line, int x, int y)
{
    // Stems that run left or up have From greater than To, and std::clamp needs its lower bound
    // first, so the ends are sorted here.
    const int lo = std::min(line.From, line.To), hi = std::max(line.From, line.To);
    const long long along = line.Horizontal ? x : y, across = line.Horizontal ? y : x;
    const long long nearest = std::clamp<long long>(along, lo, hi);
    const long long da = along - nearest, dc = across - line.Fixed;
    return da * da + dc * dc;
}

}  // namespace

// Each direction adds a stem that starts at (x, y) and a crossbar at its far end, so a two-sided
// style fills all four slots of Lines. For essTopBottom at (100, 50) with lengths 20 and width 10
// the lines are x = 100 from 50 to 30, y = 30 from 95 to 105, x = 100 from 50 to 70, and y = 70
// from 95 to 105.
TWhisker ErrorWhisker(TErrorSeriesStyle style, int x, int y, int plusPixels, int minusPixels, int width)
{
    // Huge errors and widths saturate instead of wrapping round.
    const long long half = width / 2;
    // The limits are half the int range, so the difference of two saturated coordinates still fits
    // in an int.
    auto pixel = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); };
    TWhisker w;
    auto horizontalTo = [&](long long p) {
        w.Lines[w.Count++] = {true, y, x, pixel(p)};
        w.Lines[w.Count++] = {false, pixel(p), pixel(y - half), pixel(y + half)};
    };
    auto verticalTo = [&](long long p) {
        w.Lines[w.Count++] = {false, x, y, pixel(p)};
        w.Lines[w.Count++] = {true, pixel(p), pixel(x - half), pixel(x + half)};
    };
    // Widened before the additions below; x + plusPixels in int could overflow before pixel() had
    // a chance to clamp it.
    const long long plus = plusPixels, minus = minusPixels;
    switch (style) {
    case essLeft: horizontalTo(x - minus); break;
    case essRight: horizontalTo(x + plus); break;
    case essLeftRight:
        horizontalTo(x - minus);
        horizontalTo(x + plus);
        break;
    case essTop: verticalTo(y - minus); break;
    case essBottom: verticalTo(y + plus); break;
    case essTopBottom:
        verticalTo(y - minus);
        verticalTo(y + plus);
        break;
    }
    return w;
}

bool WhiskerNear(const TWhisker& whisker, int x, int y, int distance)
{
    // Comparing squares avoids a square root, and the limit itself counts as a hit. With distance
    // 3 the limit is 9: an offset of (2, 2) past the end of a line gives 8 and hits, (3, 1) gives
    // 10 and misses.
    const long long limit = static_cast<long long>(distance) * distance;
    for (int i = 0; i < whisker.Count; ++i)
        if (DistanceSquared(whisker.Lines[i], x, y) <= limit) return true;
    return false;
}

// ---------------------------------------------------------------- the error series

TCustomErrorSeries::TCustomErrorSeries(TComponent* owner)
    : TBarSeries(owner),
      errorPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      errorValues_(new TChartValueList(this, "StdError"))
{
    Marks().InitVisible(false);
}

TCustomErrorSeries::~TCustomErrorSeries() = default;

void TCustomErrorSeries::DeclareProperties(TPropertyDeclarer<TCustomErrorSeries>& p)
{
    using S = TCustomErrorSeries;
    p.Object("ErrorPen", &S::ErrorPen, &S::SetErrorPen);
    p.Object("ErrorValues", &S::ErrorValues, &S::SetErrorValues);
    // The two defaults repeat the initial values of errorWidth_ and errorWidthUnits_ in the class;
    // change them together.
    p.Integer("ErrorWidth", &S::ErrorWidth, &S::SetErrorWidth).Default(100);
    p.Enum("ErrorWidthUnits", &S::ErrorWidthUnits, &S::SetErrorWidthUnits).Default(ewuPercent);
}

void TErrorSeries::DeclareProperties(TPropertyDeclarer<TErrorSeries>& p)
{
    // Published here and not in the shared base, so TErrorBarSeries does not declare a style of
    // its own.
    p.Enum("ErrorStyle", &TErrorSeries::ErrorStyle, &TErrorSeries::SetErrorStyle).Default(essTopBottom);
}

TErrorBarSeries::TErrorBarSeries(TComponent* owner) : TCustomErrorSeries(owner)
{
    // Both fields are set directly, without SetErrorStyle, so no repaint is requested while the
    // series is being built.
    showBar_ = true;
    errorStyle_ = essTop;
}

void TCustomErrorSeries::SetErrorPen(const TDuvPen* value)
{
    errorPen_->Assign(value);
    // Without a bar the whisker is all there is to see, so the pen's colour also becomes the
    // series colour. SetSeriesColor passes that same colour back to the pen, which therefore keeps
    // it.
    if (!showBar_) SetSeriesColor(errorPen_->Color());
}

void TCustomErrorSeries::SetErrorStyle(TErrorSeriesStyle value)
{
    if (errorStyle_ == value) return;
    errorStyle_ = value;
    RequestRepaint();
}

void TCustomErrorSeries::SetErrorValues(const TChartValueList* value)
{
    AssignValueList(errorValues_, value);
    RequestRepaint();
}

void TCustomErrorSeries::SetErrorWidthUnits(TErrorWidthUnits value)
{
    if (errorWidthUnits_ == value) return;
    errorWidthUnits_ = value;
    RequestRepaint();
}

void TCustomErrorSeries::SetSeriesColor(TColor value)
{
    TBarSeries::SetSeriesColor(value);
    // With a bar shown the series colour belongs to the bar, and the pen keeps its own.
    if (!showBar_) PenFollowsSeriesColor(*errorPen_, value);
}

int TCustomErrorSeries::AddXYError(double x, double y, double error, const std::string& label, TColor color)
{
    // The error has to be waiting in PendingValue before AddPointXY runs, as that call takes no
    // error argument and adds the point to the series' lists. An error of -2 is kept as 2.
    errorValues_->PendingValue = std::fabs(error);
    return AddPointXY(x, y, label, color);
}

// ---------------------------------------------------------------- geometry

double TCustomErrorSeries::ErrorAt(int index) const
{
    // A stored file may hold fewer or negative errors than points.
    return index < errorValues_->Count() ? std::fabs(errorValues_->GetValueAt(index)) : 0.0;
}

// Measures the error on the axis along which the style draws: X values on the horizontal axis for
// the left and right styles, Y values on the vertical axis otherwise. Both results are zero or
// more and at most INT_MAX / 2, so a caller may negate them.
void TCustomErrorSeries::WhiskerLengths(int index, int& plusPixels, int& minusPixels) const
{
    const bool horizontal = errorStyle_ == essLeft || errorStyle_ == essRight || errorStyle_ == essLeftRight;
    TChartAxis* axis = horizontal ? HorizAxisObject() : VertAxisObject();
    const double v = horizontal ? XValues()->GetValueAt(index) : YValues()->GetValueAt(index);
    const double e = ErrorAt(index);
    // A logarithmic axis measures signed pixel differences.
    auto length = [](int pixels) { return static_cast<int>(std::min<long long>(std::llabs(pixels), INT_MAX / 2)); };
    // The two sides are measured separately because a logarithmic axis gives them different
    // lengths. For a value of 100 with error 50, the step from 50 to 100 covers about 0.30 of a
    // decade, the step from 100 to 150 only about 0.18.
    minusPixels = length(axis->PixelsBetween(v - e, v));
    plusPixels = length(axis->PixelsBetween(v + e, v));
    // On an inverted horizontal axis v + e lies to the left of v, while ErrorWhisker draws
    // minusPixels to the left, so the two lengths change places.
    if (axis->Inverted()) std::swap(plusPixels, minusPixels);
}

// Reads BarBounds, which must already hold the rectangle of this very point; a rectangle left over
// from another point would put the whisker at that point's X position and give it that bar's
// width.
TWhisker TCustomErrorSeries::WhiskerOf(int index)
{
    int plusPixels = 0, minusPixels = 0;
    WhiskerLengths(index, plusPixels, minusPixels);
    // A bar hanging below its origin ends at its bottom: its top whisker points down from there.
    if (showBar_ && YValues()->GetValueAt(index) < YOrigin()) minusPixels = -minusPixels;
    const int left = BarBounds.Left, right = BarBounds.Right;
    const int x = (left + right) / 2;
    const int y = VertAxisObject()->CalcPosValue(MultiBar() == mbStacked100 ? 100.0 : YValues()->GetValueAt(index));
    // A width of 0 means the full bar width. Otherwise it is pixels or a percentage of the bar: 50
    // percent of a bar 40 pixels wide gives 50 * 40 * 0.01 = 20, so the crossbar reaches 10 pixels
    // to each side.
    int width;
    if (errorWidth_ == 0)
        width = right - left;
    else if (errorWidthUnits_ == ewuPixels)
        width = errorWidth_;
    else
        width = RoundPixel(errorWidth_ * static_cast<double>(right - left) * 0.01);
    return ErrorWhisker(errorStyle_, x, y, plusPixels, minusPixels, width);
}

// ---------------------------------------------------------------- drawing

void TCustomErrorSeries::PrepareWhiskerPen(int index)
{
    TCanvas3D& canvas = ChartCanvas();
    // The pen keeps its own colour beside a bar and in a legend entry without a point (index below
    // 0). A whisker that stands alone takes the colour of its point.
    canvas.AssignPenColor(*errorPen_, showBar_ || index < 0 ? errorPen_->Color() : GetPointColor(index));
    canvas.SetBackMode(1);
}

void TCustomErrorSeries::DrawWhisker(const TWhisker& whisker, bool draw3D)
{
    // Draws with whatever pen the canvas holds, so PrepareWhiskerPen has to come first. In 3D the
    // lines lie in the plane at MiddleZ, the same depth PointAtScreen uses to take the mouse
    // position back.
    TCanvas3D& canvas = ChartCanvas();
    for (int i = 0; i < whisker.Count; ++i) {
        const TWhiskerLine& l = whisker.Lines[i];
        if (l.Horizontal)
            draw3D ? canvas.HorizLine3D(l.From, l.To, l.Fixed, MiddleZ) : canvas.HorizLine(l.From, l.To, l.Fixed);
        else
            draw3D ? canvas.VertLine3D(l.Fixed, l.From, l.To, MiddleZ) : canvas.VertLine(l.Fixed, l.From, l.To);
    }
}

// Every point goes through PaintBar, where its whisker is drawn.
void TCustomErrorSeries::DrawAllPoints() { TChartSeries::DrawAllPoints(); }

void TCustomErrorSeries::PaintBar(int index, int startPos, int endPos)
{
    // Shadows and embossing paint the bar in their own colour; they carry no whisker.
    if (BarColor != GetPointColor(index)) {
        // A series without bars paints nothing in such a pass, since it has neither a bar to shade
        // nor a whisker to repeat.
        if (showBar_) TBarSeries::PaintBar(index, startPos, endPos);
        return;
    }
    const double error = ErrorAt(index);
    // A zero error would leave a stem of no length with a bare crossbar on the value, so the point
    // is painted as a plain bar, or not at all when bars are off.
    if (!errorPen_->Visible() || !(error != 0)) {
        if (showBar_) TBarSeries::PaintBar(index, startPos, endPos);
        return;
    }
    // The whisker is computed before the base class paints, while BarBounds still describes this
    // point.
    const TWhisker whisker = WhiskerOf(index);
    // The bar normally comes first and the whisker is drawn over its end. For a bar below the
    // origin the order is reversed, so the bar is painted over the start of the whisker.
    const bool below = showBar_ && YValues()->GetValueAt(index) < YOrigin();
    if (showBar_ && !below) TBarSeries::PaintBar(index, startPos, endPos);
    PrepareWhiskerPen(index);
    DrawWhisker(whisker, ParentChart()->View3D());
    if (below) TBarSeries::PaintBar(index, startPos, endPos);
}

void TCustomErrorSeries::PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle)
{
    TBarSeries::PrepareLegendCanvas(index, backColor, brushStyle);
    // Comes after the base class has set up the canvas, so that the whisker pen is the one left in
    // place for PaintLegendSymbol, which sets no pen itself.
    PrepareWhiskerPen(index);
}

void TCustomErrorSeries::PaintLegendSymbol(int, const TRect& rect)
{
    if (!ParentChart()) return;
    // Half the height less one pixel keeps vertical stems inside the entry: a height of 20 gives
    // 10 - 1 = 9 pixels from the middle. The crossbar of a vertical style takes the full width of
    // the rectangle.
    const int length = (rect.Bottom - rect.Top) / 2 - 1;
    DrawWhisker(ErrorWhisker(errorStyle_, (rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2, length, length,
                             rect.Right - rect.Left),
                false);
}

// ---------------------------------------------------------------- margins and ranges

void TCustomErrorSeries::GetHorizMargins(int& left, int& right)
{
    TBarSeries::GetHorizMargins(left, right);
    // The pen width is a minimum for the sides the whisker points to, not an addition: a base
    // margin of 5 with a pen of 2 stays 5, a margin of 0 becomes 2.
    const int w = errorPen_->Width();
    if (errorStyle_ == essLeft || errorStyle_ == essLeftRight) left = std::max(left, w);
    if (errorStyle_ == essRight || errorStyle_ == essLeftRight) right = std::max(right, w);
}

void TCustomErrorSeries::GetVertMargins(int& top, int& bottom)
{
    TBarSeries::GetVertMargins(top, bottom);
    const int w = errorPen_->Width();
    if (errorStyle_ == essTop || errorStyle_ == essTopBottom) top = std::max(top, w);
    if (errorStyle_ == essBottom || errorStyle_ == essTopBottom) bottom = std::max(bottom, w);
}

double TCustomErrorSeries::MaxYValue()
{
    const int n = PointCount();
    const double* y = YValues()->Values();
    if (showBar_) {
        double result = TBarSeries::MaxYValue();
        // With a bar the error extends away from zero: 10 with error 2 counts as 12, and -10 with
        // error 2 as -12. MinYValue uses the same rule, so both ends of the axis range see the
        // same whisker tips.
        for (int i = 0; i < n; ++i) result = FiniteMax(result, y[i] >= 0 ? y[i] + ErrorAt(i) : y[i] - ErrorAt(i));
        return result;
    }
    if (n == 0) return 0;
    const bool inverted = VertAxisObject() && VertAxisObject()->Inverted();
    const bool withError = errorStyle_ == essTopBottom || (errorStyle_ == essTop && !inverted);
    // Starting from 0 would report 0 as the maximum of a set of negative values, so the search
    // starts from NaN as "nothing found yet". The empty series has already returned 0 above.
    double result = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < n; ++i) result = FiniteMax(result, y[i] + (withError ? ErrorAt(i) : 0));
    return result;
}

double TCustomErrorSeries::MinYValue()
{
    const int n = PointCount();
    const double* y = YValues()->Values();
    if (showBar_) {
        double result = TBarSeries::MinYValue();
        for (int i = 0; i < n; ++i) result = FiniteMin(result, y[i] >= 0 ? y[i] + ErrorAt(i) : y[i] - ErrorAt(i));
        return result;
    }
    if (n == 0) return 0;
    const bool inverted = VertAxisObject() && VertAxisObject()->Inverted();
    const bool withError = errorStyle_ == essTopBottom || (errorStyle_ == essBottom && !inverted);
    // NaN again marks that nothing is found yet; a start of 0 would become the minimum of a set of
    // positive values.
    double result = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < n; ++i) result = FiniteMin(result, y[i] - (withError ? ErrorAt(i) : 0));
    return result;
}

// ---------------------------------------------------------------- mouse

int TCustomErrorSeries::PointAtScreen(int x, int y)
{
    if (!ParentChart()) return -1;
    CalcFirstLastVisible();
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0) return -1;
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    if (showBar_) {
        // Bars are tested first and get the unchanged screen position. The whisker test further
        // down works on a copy that in 3D has been taken back to the plane at MiddleZ.
        const int bar = TBarSeries::PointAtScreen(x, y);
        if (bar != -1) return bar;
    }
    int px = x, py = y;
    if (ParentChart()->View3D()) ChartCanvas().Unproject(px, py, MiddleZ);
    for (int i = FirstVisibleIndex; i <= last; ++i) {
        // Overwrites the shared BarBounds for each point, because WhiskerOf reads its rectangle
        // from there. Where whiskers overlap, the lowest index wins.
        BarBoundsOf(i, BarBounds);
        if (WhiskerNear(WhiskerOf(i), px, py, 3)) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- look and samples

void TCustomErrorSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TCustomErrorSeries*>(source)) {
        // These settings exist only on error series, hence the cast; a source of another kind
        // still passes its common format on through the base class below.
        AssignPublishedNamed(*this, *other, {"ErrorPen", "ErrorStyle", "ErrorWidth", "ErrorWidthUnits"});
    }
    TBarSeries::AssignFormat(source);
}

void TCustomErrorSeries::AddRandomSamples(int count, bool)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    const int range = static_cast<int>(Rnd(ranges.YRange));
    double x = ranges.StartX;
    for (int i = 0; i < count; ++i) {
        const double y = static_cast<double>(Rnd(RandomInt(range)));
        // The error is a small share of the whole value range, not of y: with a divisor of 20, a
        // range of 100 gives an error of 5.
        AddXYError(x, y, ranges.YRange / (RandomInt(4) + 20));
        x += ranges.XStep;
    }
}

void TCustomErrorSeries::SetGalleryLook()
{
    TBarSeries::SetGalleryLook();
    // The pen is coloured before the series: without a bar, SetSeriesColor hands its colour on to
    // the pen, so this one is kept apart only where bars are shown.
    errorPen_->SetColor(static_cast<TColor>(0x0000FF));
    SetSeriesColor(static_cast<TColor>(0xFF0000));
}

void TErrorBarSeries::SetGalleryLook()
{
    ErrorPen()->SetWidth(2);
    TCustomErrorSeries::SetGalleryLook();
}

// ---------------------------------------------------------------- high-low

TBaseHighLowSeries::TBaseHighLowSeries(TComponent* owner)
    : TChartSeries(owner), lowValues_(new TChartValueList(this, "Low"))
{
    // The high values are the ordinary Y values under another name; just the low values need a
    // list of their own.
    YValues()->SetName("High");
}

void TBaseHighLowSeries::DeclareProperties(TPropertyDeclarer<TBaseHighLowSeries>& p)
{
    using S = TBaseHighLowSeries;
    p.Object("HighValues", &S::HighValues, &S::SetHighValues);
    p.Object("LowValues", &S::LowValues, &S::SetLowValues);
    // Pen() returns a reference while the property needs a pointer, hence the lambda.
    p.Object("Pen", [](const S& s) { return &s.Pen(); }, &S::SetPen);
}

void TBaseHighLowSeries::SetHighValues(const TChartValueList* value)
{
    AssignValueList(YValues(), value);
    RequestRepaint();
}

int TBaseHighLowSeries::AddHighLowPoint(double x, double high, double low, const std::string& label, TColor color)
{
    // As with AddXYError, the second value must be pending before the point is added, or the new
    // point would not get this low value.
    lowValues_->PendingValue = low;
    return AddPointXY(x, high, label, color);
}

bool TBaseHighLowSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    return dynamic_cast<const TBaseHighLowSeries*>(source) != nullptr && source != this;
}

double TBaseHighLowSeries::MaxYValue()
{
    const double high = TChartSeries::MaxYValue();
    // A low value may lie above its high value, so both lists count towards the maximum, and
    // likewise towards the minimum. An empty low list is left out, since it has no extreme to
    // offer.
    return lowValues_->Count() > 0 ? std::max(high, lowValues_->GetMaximum()) : high;
}

double TBaseHighLowSeries::MinYValue()
{
    const double low = TChartSeries::MinYValue();
    return lowValues_->Count() > 0 ? std::min(low, lowValues_->GetMinimum()) : low;
}

void TBaseHighLowSeries::AddRandomSamples(int count, bool)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    const int range = static_cast<int>(Rnd(ranges.YRange)), fifth = static_cast<int>(Rnd(ranges.YRange / 5));
    double x = ranges.StartX;
    double v = static_cast<double>(RandomInt(range));
    for (int i = 0; i < count; ++i) {
        // A random walk: YRange / 10 is half of the fifth used as the random bound, so steps go
        // both up and down. With a range of 100 the bound is 20 and 10 is taken off.
        v += RandomInt(fifth) - ranges.YRange / 10;
        AddHighLowPoint(x, v, v - RandomInt(fifth));
        x += ranges.XStep;
    }
}

THighLowSeries::THighLowSeries(TComponent* owner)
    : TBaseHighLowSeries(owner),
      highPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      lowPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      lowBrush_(std::make_unique<TDuvBrush>([this](TObject*) { RequestRepaint(); }))
{
    // Both brushes start clear, so DrawBandPiece fills nothing until a style is set. The clDefault
    // pen colour tells DrawPoint to use each point's own colour for the vertical lines.
    lowBrush_->InitStyle(bsClear);
    Brush().InitStyle(bsClear);
    Pen().SetColor(clDefault);
    // Every point is looked at: the band joins neighbours whatever the axis shows.
    ComputeVisiblePoints = false;
}

THighLowSeries::~THighLowSeries() = default;

void THighLowSeries::DeclareProperties(TPropertyDeclarer<THighLowSeries>& p)
{
    using S = THighLowSeries;
    p.Object("HighBrush", &S::HighBrush, &S::SetHighBrush);
    p.Object("HighPen", &S::HighPen, &S::SetHighPen);
    p.Object("LowBrush", &S::LowBrush, &S::SetLowBrush);
    p.Object("LowPen", &S::LowPen, &S::SetLowPen);
}

void THighLowSeries::DrawAllPoints()
{
    // Without this reset the first point of a new pass would be joined to the last point of the
    // previous one.
    prevIndex_ = -1;
    TBaseHighLowSeries::DrawAllPoints();
}

// Fills the piece first and then draws the high and low lines over it, so the fill cannot cover
// them. The prev fields must still describe the previous point when this is called.
void THighLowSeries::DrawBandPiece(int index, int x, int yh, int yl, TColor color, bool draw3D)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    // The values at the right end choose the brush for the whole piece: high 8 and low 5 take the
    // main brush, high 5 and low 8, or two equal values, take lowBrush_.
    TDuvBrush& brush = HighValues()->GetValueAt(index) > LowValues()->GetValueAt(index) ? Brush() : *lowBrush_;
    if (brush.Style() != bsClear) {
        // The corners run round the outline (high, low, then low, high), so the polygon does not
        // cross itself while high stays on one side of low.
        const TPoint corners[4] = {{prevX_, prevHigh_}, {prevX_, prevLow_}, {x, yl}, {x, yh}};
        TDuvBlend* blend = nullptr;
        if (Transparency() > 0) {
            TRect r;
            if (!canvas.NativeBlending) {
                // Without native blending the canvas is given the rectangle that encloses the
                // piece. It starts inside out, so the first corner replaces all four sides. The
                // loop works on copies of the corners, as PlaneFour3D below needs them
                // unprojected.
                r = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
                for (TPoint c : corners) {
                    if (draw3D) canvas.ProjectPointAt(TPoint(c), MiddleZ, c);
                    r = {std::min(r.Left, c.X), std::min(r.Top, c.Y), std::max(r.Right, c.X), std::max(r.Bottom, c.Y)};
                }
            }
            blend = canvas.BeginBlending(r, Transparency());
        }
        canvas.AssignBrushColor(brush, color, clNone);
        // The fill gets no outline of its own; the line lambda assigns the real pens afterwards.
        canvas.Pen().SetStyle(psClear);
        if (draw3D)
            canvas.PlaneFour3D(corners[0], corners[1], corners[2], corners[3], MiddleZ);
        else
            canvas.Polygon(TPointArray(corners, corners + 4));
        if (blend) canvas.EndBlending(blend);
    }
    auto line = [&](TDuvPen& pen, int y0, int y1) {
        if (!pen.Visible()) return;
        canvas.AssignPen(pen);
        canvas.SetBackMode(1);
        if (draw3D)
            canvas.LineWithZ(prevX_, y0, x, y1, MiddleZ);
        else
            canvas.Line(prevX_, y0, x, y1);
    };
    line(*highPen_, prevHigh_, yh);
    line(*lowPen_, prevLow_, yl);
}

// Each call draws the piece to the left of the point and then the previous point's vertical line,
// which thus lies above the pieces on both of its sides. For points 0, 1 and 2: the first call
// only stores; the second draws piece 0-1 and the line at 0; the third draws piece 1-2 and the
// lines at 1 and 2, as the last point has no successor to do it.
void THighLowSeries::DrawPoint(int index)
{
    TChartAxis* vert = VertAxisObject();
    const int x = GetPointScreenX(index);
    const int yh = vert->CalcPosValue(HighValues()->GetValueAt(index));
    const int yl = vert->CalcPosValue(LowValues()->GetValueAt(index));
    const bool draw3D = ParentChart()->View3D();
    TCanvas3D& canvas = ParentChart()->Canvas();
    auto verticalLine = [&](int at, int top, int bottom, TColor color) {
        canvas.AssignPenColor(Pen(), Pen().Color() == clDefault ? color : Pen().Color());
        if (draw3D)
            canvas.VertLine3D(at, top, bottom, MiddleZ);
        else
            canvas.VertLine(at, top, bottom);
    };
    if (prevIndex_ >= 0) {
        const TColor color = GetPointColor(prevIndex_);
        const bool prevNull = IsNullPoint(prevIndex_);
        if (!IsNullPoint(index) && !prevNull) DrawBandPiece(index, x, yh, yl, color, draw3D);
        if (Pen().Visible() && !prevNull) verticalLine(prevX_, prevHigh_, prevLow_, color);
        if (Pen().Visible() && index == LastIndexInDrawOrder() && !IsNullPoint(index))
            verticalLine(x, yh, yl, GetPointColor(index));
    }
    // Null points are remembered too. The next point then finds a null neighbour and leaves a gap,
    // instead of bridging it from the last real point.
    prevIndex_ = index;
    prevX_ = x;
    prevHigh_ = yh;
    prevLow_ = yl;
}

int THighLowSeries::PointAtScreen(int x, int y)
{
    if (!ParentChart()) return -1;
    CalcFirstLastVisible();
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0) return -1;
    TCanvas3D& canvas = ParentChart()->Canvas();
    const bool in3D = ParentChart()->View3D();
    TChartAxis* vert = VertAxisObject();
    TPoint prevLow, prevHigh;
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    for (int i = FirstVisibleIndex; i <= last; ++i) {
        const int px = GetPointScreenX(i);
        TPoint low{px, vert->CalcPosValue(LowValues()->GetValueAt(i))};
        TPoint high{px, vert->CalcPosValue(HighValues()->GetValueAt(i))};
        if (in3D) {
            canvas.ProjectPointAt(TPoint(low), MiddleZ, low);
            canvas.ProjectPointAt(TPoint(high), MiddleZ, high);
        }
        // Tests the same four-cornered pieces that are drawn and returns the point at the right
        // end. The first visible point has no piece to its left and serves only as the start of
        // the next.
        if (i > FirstVisibleIndex && PointInPolygon({x, y}, TPointArray{prevLow, low, high, prevHigh})) return i;
        prevLow = low;
        prevHigh = high;
    }
    return -1;
}

void THighLowSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const THighLowSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"HighPen", "LowPen", "LowBrush"});
    }
    TBaseHighLowSeries::AssignFormat(source);
}

void THighLowSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TBaseHighLowSeries::ListSubGalleryStyles(callback);
    // The captions stand in the order in which ApplySubGalleryStyle handles the indexes 1 to 4;
    // keep the two in step.
    for (const std::string& caption : {DuvMsgSubFilled, DuvMsgSubNoLines, DuvMsgSubNoHigh, DuvMsgSubNoLow})
        callback(caption);
}

void THighLowSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 1: Brush().SetStyle(bsSolid); break;
    case 2: Pen().SetVisible(false); break;
    case 3: highPen_->SetVisible(false); break;
    case 4: lowPen_->SetVisible(false); break;
    default: TBaseHighLowSeries::ApplySubGalleryStyle(index);
    }
}

// ---------------------------------------------------------------- start-up

namespace {
// Number of initializations not yet matched by a finalization. After two starts the first
// finalization leaves 1 and does nothing; the second reaches 0 and unregisters.
int errorBarStarted = 0;
}  // namespace

void ErrorBarInitialization()
{
    if (errorBarStarted++ != 0) return;
    for (const TClassInfo* cls :
         {&TErrorBarSeries::StaticClass(), &TErrorSeries::StaticClass(), &THighLowSeries::StaticClass()})
        RegisterClassForStreaming(*cls);
    RegisterSeriesType(&TErrorBarSeries::StaticClass(), &DuvMsgGalleryErrorBar, &SeriesExtGalleryStats, 1);
    RegisterSeriesType(&TErrorSeries::StaticClass(), &DuvMsgGalleryError, &SeriesExtGalleryStats, 1);
    RegisterSeriesType(&THighLowSeries::StaticClass(), &DuvMsgGalleryHighLow, &SeriesExtGalleryStats, 1);
}

void ErrorBarFinalization()
{
    if (--errorBarStarted != 0) return;
    UnregisterSeriesClasses(
        {&TErrorBarSeries::StaticClass(), &TErrorSeries::StaticClass(), &THighLowSeries::StaticClass()});
}
