/*
 * Draws data points with whiskers that show their errors, each a stem from the edge of the pointer
 * and a crossbar at its far end, for a flat series and for one with depth. An errors object holds
 * one value list per direction, and its format holds the pens. For each point a short-lived
 * painter turns these into pixel lines, which both drawing and hit testing use, so a whisker is
 * hit where it is drawn. The view's rotation and elevation decide which whiskers are painted
 * before the pointer and which after it. The margin methods widen the inherited margins to make
 * room for the outermost whiskers.
 */
#include "chart/series-ext/DuvErrorPoint.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

// ---------------------------------------------------------------- formats

std::unique_ptr<TDuvPen> TErrorsFormat::MakePen(TChartSeries* series)
{
    // The pen keeps the bare series pointer for its change callback, so it must not be changed
    // once the series is gone. A null series is allowed and then no repaint is asked for.
    return std::make_unique<TDuvPen>([series](TObject*) {
        if (series) series->RequestRepaint();
    });
}

TErrorsFormat::TErrorsFormat(TChartSeries* series)
{
    for (auto& pen : pens_) pen = MakePen(series);
}

TErrorsFormat::~TErrorsFormat() = default;

void TErrorsFormat::DeclareProperties(TPropertyDeclarer<TErrorsFormat>& p)
{
    using F = TErrorsFormat;
    p.Object("Left", &F::Left, &F::SetLeft);
    p.Object("Right", &F::Right, &F::SetRight);
    p.Object("Top", &F::Top, &F::SetTop);
    p.Object("Bottom", &F::Bottom, &F::SetBottom);
}

void TErrorsFormat::Assign(const TPersistent* source)
{
    // A false result means the table of published properties could not be used for this source,
    // which then goes to the inherited Assign.
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

TErrors3DFormat::TErrors3DFormat(TChartSeries* series)
    : TErrorsFormat(series), front_(MakePen(series)), back_(MakePen(series))
{
}

TErrors3DFormat::~TErrors3DFormat() = default;

void TErrors3DFormat::DeclareProperties(TPropertyDeclarer<TErrors3DFormat>& p)
{
    p.Object("Front", &TErrors3DFormat::Front, &TErrors3DFormat::SetFront);
    p.Object("Back", &TErrors3DFormat::Back, &TErrors3DFormat::SetBack);
}

// Front and back have pens of their own; each other part is left to the base format. Callers must
// be ready for a null pen, as Shows is.
TDuvPen* TErrors3DFormat::PenOf(int part) const
{
    if (part == eppFront) return front_.get();
    if (part == eppBack) return back_.get();
    return TErrorsFormat::PenOf(part);
}

// ---------------------------------------------------------------- error lists

TErrorsBase::TErrorsBase(TChartSeries* series)
    : series_(series),
      lists_{new TChartValueList(series, "LeftErrors"), new TChartValueList(series, "RightErrors"),
             new TChartValueList(series, "TopErrors"), new TChartValueList(series, "BottomErrors")}
{
}

void TErrorsBase::DeclareProperties(TPropertyDeclarer<TErrorsBase>& p)
{
    using E = TErrorsBase;
    p.Object("Bottom", &E::Bottom, &E::SetBottom);
    p.Object("Left", &E::Left, &E::SetLeft);
    p.Object("Right", &E::Right, &E::SetRight);
    p.Boolean("SeriesColor", &E::SeriesColor, &E::SetSeriesColor).Default(false);
    // With the default of 100 percent the crossbar reaches as far from the centre as the pointer
    // does: a half width of 4 gives 4 pixels to each side.
    p.Integer("Size", &E::Size, &E::SetSize).Default(100);
    p.Enum("SizeUnits", &E::SizeUnits, &E::SetSizeUnits).Default(ewuPercent);
    p.Object("Top", &E::Top, &E::SetTop);
}

void TErrorsBase::SetList(int part, const TChartValueList* value)
{
    // The values go into the list already there, so pointers to it stay good. A part without a
    // list is skipped, but the repaint is still requested.
    if (TChartValueList* list = ListOf(part)) list->Assign(value);
    series_->RequestRepaint();
}

void TErrorsBase::SetSeriesColor(bool value)
{
    // An unchanged value returns early, so setting a property again costs no repaint; the two
    // setters below do the same.
    if (seriesColor_ == value) return;
    seriesColor_ = value;
    series_->RequestRepaint();
}

void TErrorsBase::SetSize(int value)
{
    if (size_ == value) return;
    size_ = value;
    series_->RequestRepaint();
}

void TErrorsBase::SetSizeUnits(TErrorWidthUnits value)
{
    if (sizeUnits_ == value) return;
    sizeUnits_ = value;
    series_->RequestRepaint();
}

// Reads a missing list, or an index past the end of the list, as an error of 0, which draws no
// whisker. So a list may be shorter than the series. A negative index is not caught here.
double TErrorsBase::ErrorAt(int part, int index) const
{
    const TChartValueList* list = ListOf(part);
    return list && index < list->Count() ? list->GetValueAt(index) : 0.0;
}

void TErrorsBase::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

void TErrorsBase::AssignFormatOfOtherKind(const TPersistent* source, TErrorsFormat& format)
{
    // Errors of the other kind publish their format as an entry of their own, which the table
    // does not take for this one.
    const auto* other = dynamic_cast<const TErrorsBase*>(source);
    // A source of the same class is left out because its Format entry was already taken over
    // through the table. A null source, or one that holds no errors, fails the cast and changes
    // nothing.
    if (other && &other->ClassType() != &ClassType()) format.Assign(&other->FormatObject());
}

TErrors::TErrors(TChartSeries* series) : TErrorsBase(series), format_(std::make_unique<TErrorsFormat>(series)) {}

void TErrors::DeclareProperties(TPropertyDeclarer<TErrors>& p)
{
    p.Object("Format", &TErrors::Format, &TErrors::SetFormat);
}

void TErrors::Assign(const TPersistent* source)
{
    // The shared entries come first, then the format if the source is the other kind of errors, so
    // that flat and depth errors can be assigned to each other.
    TErrorsBase::Assign(source);
    AssignFormatOfOtherKind(source, *format_);
}

TErrors3D::TErrors3D(TChartSeries* series)
    : TErrorsBase(series),
      format_(std::make_unique<TErrors3DFormat>(series)),
      front_(new TChartValueList(series, "FrontErrors")),
      back_(new TChartValueList(series, "BackErrors"))
{
}

void TErrors3D::DeclareProperties(TPropertyDeclarer<TErrors3D>& p)
{
    p.Object("Back", &TErrors3D::Back, &TErrors3D::SetBack);
    p.Object("Format", &TErrors3D::Format, &TErrors3D::SetFormat);
    p.Object("Front", &TErrors3D::Front, &TErrors3D::SetFront);
}

// Only the two depth lists are kept here; the four flat directions stay with the base class.
TChartValueList* TErrors3D::ListOf(int part) const
{
    if (part == eppFront) return front_;
    if (part == eppBack) return back_;
    return TErrorsBase::ListOf(part);
}

void TErrors3D::Assign(const TPersistent* source)
{
    TErrorsBase::Assign(source);
    AssignFormatOfOtherKind(source, *format_);
}

// ---------------------------------------------------------------- geometry

namespace {

// Left first, top first, front first, by rotation and elevation quarter.
struct TOrderFlags {
    // A true flag puts that side before the pointer and its opposite after it; false swaps the
    // two.
    bool LeftFirst, TopFirst, FrontFirst;
};
// Indexed by rotation half, then elevation quarter. FrontFirst is false throughout because this
// table serves only points without depth whiskers, where it is not read.
constexpr TOrderFlags kFlatOrder2D[2][4] = {
    {{false, true, false}, {true, true, false}, {true, false, false}, {false, false, false}},
    {{true, true, false}, {false, true, false}, {false, false, false}, {true, false, false}}};
// Indexed by rotation quarter, then elevation quarter.
constexpr TOrderFlags kOrder3D[4][4] = {
    {{false, true, false}, {true, true, true}, {true, false, true}, {false, false, false}},
    {{false, true, true}, {true, true, false}, {true, false, false}, {false, false, true}},
    {{true, true, true}, {false, true, false}, {false, false, false}, {true, false, true}},
    {{true, true, false}, {false, true, true}, {false, false, true}, {true, false, false}}};

// Expects degrees from 0 to 359. The upper bound belongs to the lower quarter: 90 gives 0, 91
// gives 1, 270 gives 2 and 271 gives 3.
int Quarter(int degrees)
{
    return degrees <= 90 ? 0 : degrees <= 180 ? 1 : degrees <= 270 ? 2 : 3;
}

}  // namespace

// Fills order from back to front and returns the number of entries used: 7 with depth whiskers,
// otherwise 5. The list mirrors around the pointer, so the side painted first has its opposite
// painted last. With depth whiskers, rotation 300 and elevation 350 both fall in quarter 3, which
// gives left, bottom, back, pointer, front, top, right.
int ErrorPointDrawOrder(bool depthWhiskers, bool flatView, int rotation, int elevation, TErrorPointPart order[7])
{
    // These flags stand for a flat view, whatever the angles are: left, bottom, back, pointer,
    // front, top, right, without back and front if there are no depth whiskers.
    TOrderFlags flags{true, false, false};
    if (!flatView) {
        // A view turned to a negative angle is the same view turned the other way round.
        const int r = ((rotation % 360) + 360) % 360, e = ((elevation % 360) + 360) % 360;
        // The C++ remainder keeps the sign, hence the added 360: a rotation of -30 becomes 330,
        // which is quarter 3, or row 1 of the flat table.
        flags = depthWhiskers ? kOrder3D[Quarter(r)][Quarter(e)] : kFlatOrder2D[r <= 180 ? 0 : 1][Quarter(e)];
    }
    int n = 0;
    order[n++] = flags.LeftFirst ? eppLeft : eppRight;
    order[n++] = flags.TopFirst ? eppTop : eppBottom;
    if (depthWhiskers) order[n++] = flags.FrontFirst ? eppFront : eppBack;
    order[n++] = eppPointer;
    if (depthWhiskers) order[n++] = flags.FrontFirst ? eppBack : eppFront;
    order[n++] = flags.TopFirst ? eppBottom : eppTop;
    order[n++] = flags.LeftFirst ? eppRight : eppLeft;
    return n;
}

// The length in pixels counts from the centre of the point, not from the edge of the pointer. For
// a left whisker at X 100, Y 50 with HorizSize 4, VertCross 4 and 20 pixels, the stem runs from 96
// to 80 at Y 50 and the crossbar stands at X 80 from Y 46 to 54.
TErrorPointWhiskerLines ErrorPointWhisker(TErrorPointPart part, const TErrorPointShape& s, int pixels)
{
    // The sums are done in long long so that large sizes cannot overflow an int before
    // Point3DPixel makes coordinates of them.
    const long long x = s.X, y = s.Y, z = s.Z, p = pixels;
    TErrorPointWhiskerLines w;
    auto line = [](long long x0, long long y0, long long z0, long long x1, long long y1, long long z1) {
        return TErrorLine{Point3DPixel(x0), Point3DPixel(y0), Point3DPixel(z0),
                          Point3DPixel(x1), Point3DPixel(y1), Point3DPixel(z1)};
    };
    switch (part) {
    case eppLeft:
        w.Stem = line(x - s.HorizSize, y, z, x - p, y, z);
        w.Crossbar = line(x - p, y - s.VertCross, z, x - p, y + s.VertCross, z);
        break;
    case eppRight:
        w.Stem = line(x + s.HorizSize, y, z, x + p, y, z);
        w.Crossbar = line(x + p, y - s.VertCross, z, x + p, y + s.VertCross, z);
        break;
    case eppTop:
        w.Stem = line(x, y - s.VertSize, z, x, y - p, z);
        w.Crossbar = line(x - s.HorizCross, y - p, z, x + s.HorizCross, y - p, z);
        break;
    case eppBottom:
        w.Stem = line(x, y + s.VertSize, z, x, y + p, z);
        w.Crossbar = line(x - s.HorizCross, y + p, z, x + s.HorizCross, y + p, z);
        break;
    // Front lies towards smaller Z and back towards larger Z. Both crossbars stand upright, as a
    // depth whisker has no cross size of its own.
    case eppFront:
        w.Stem = line(x, y, z - s.Depth, x, y, z - p);
        w.Crossbar = line(x, y - s.VertCross, z - p, x, y + s.VertCross, z - p);
        break;
    case eppBack:
        w.Stem = line(x, y, z + s.Depth, x, y, z + p);
        w.Crossbar = line(x, y - s.VertCross, z + p, x, y + s.VertCross, z + p);
        break;
    case eppPointer: break;
    }
    return w;
}

// ---------------------------------------------------------------- drawing and hit tests shared

namespace {

// One point of an error point series on the chart: what both series draw and hit-test.
class TErrorPointPainter {
public:
    // Takes the position and the pointer sizes once, so these must be final for this point before
    // the painter is built. The series must be in a chart, since the canvas and the view mode are
    // read from it.
    TErrorPointPainter(TChartSeries& series, const TErrorsBase& errors, const TSeriesPointer& pointer, int index,
                       int z, bool depthWhiskers)
        : series_(series), errors_(errors), canvas_(series.ParentChart()->Canvas()), index_(index),
          is3D_(series.ParentChart()->View3D()), depthWhiskers_(depthWhiskers)
    {
        shape_.X = Point3DPixel(series.GetPointScreenX(index));
        shape_.Y = Point3DPixel(series.GetPointScreenY(index));
        shape_.Z = z;
        shape_.HorizSize = pointer.HorizSize();
        shape_.VertSize = pointer.VertSize();
        shape_.Depth = pointer.Depth();
        const int size = errors.Size();
        // Size 0 does not remove the crossbar; it makes it as long as the pointer is wide or high.
        if (size == 0) {
            shape_.HorizCross = shape_.HorizSize;
            shape_.VertCross = shape_.VertSize;
        } else if (errors.SizeUnits() == ewuPixels) {
            shape_.HorizCross = shape_.VertCross = size;
        } else {
            // For example, a size of 150 percent with a HorizSize of 4 gives 6 pixels to each side
            // of the stem. Multiplying as double keeps a large size from overflowing.
            shape_.HorizCross = Point3DPixel(Rnd(size * static_cast<double>(shape_.HorizSize) * 0.01));
            shape_.VertCross = Point3DPixel(Rnd(size * static_cast<double>(shape_.VertSize) * 0.01));
        }
    }

    // Pixel length of the error in one direction, measured from 0 on its axis.
    int PixelsOf(int part) const
    {
        const double error = errors_.ErrorAt(part, index_);
        // The comparisons rely on the order of the enum: left and right first, then top and
        // bottom, then front and back. HalfOf needs the same order.
        const TChartAxis* axis = part <= eppRight  ? series_.HorizAxisObject()
                                 : part <= eppBottom ? series_.VertAxisObject()
                                                     : series_.ParentChart()->DepthAxis();
        // The cap keeps a huge error, or a strongly zoomed axis, within the range of the 3D
        // coordinates.
        return std::min(axis->CalcSizeValue(error), Point3DPixelLimit);
    }
    int HalfOf(int part) const
    {
        return part <= eppRight ? shape_.HorizSize : part <= eppBottom ? shape_.VertSize : shape_.Depth;
    }
    // A zero or negative error has no whisker; neither has one that would start inside the pointer.
    bool Shows(int part) const
    {
        const TDuvPen* pen = errors_.FormatObject().PenOf(part);
        // With a pointer half width of 4, an error of 4 pixels stays hidden, while one of 5 shows
        // a stem one pixel long. The pen is tested first because it may be null.
        return pen && pen->Visible() && errors_.ErrorAt(part, index_) > 0 && PixelsOf(part) > HalfOf(part);
    }
    TErrorPointWhiskerLines Whisker(int part) const
    {
        return ErrorPointWhisker(static_cast<TErrorPointPart>(part), shape_, PixelsOf(part));
    }

    void Draw(int part)
    {
        if (!Shows(part)) return;
        TDuvPen& pen = *errors_.FormatObject().PenOf(part);
        // SeriesColor uses the colour of this very point, so points coloured one by one get
        // matching whiskers.
        canvas_.AssignPenColor(pen, errors_.SeriesColor() ? series_.GetPointColor(index_) : pen.Color());
        const TErrorPointWhiskerLines w = Whisker(part);
        DrawLine(w.Stem);
        DrawLine(w.Crossbar);
    }

    bool Hits(int part, int x, int y) const
    {
        if (!Shows(part)) return false;
        const int width = errors_.FormatObject().PenOf(part)->Width();
        const TErrorPointWhiskerLines w = Whisker(part);
        // The pen width is the reach to either side of the line, so a pen of width 3 is hit up to
        // 3 pixels from the middle of the line.
        return Near(w.Stem, x, y, width) || Near(w.Crossbar, x, y, width);
    }

    const TErrorPointShape& Shape() const { return shape_; }
    bool DepthWhiskers() const { return depthWhiskers_; }

private:
    void DrawLine(const TErrorLine& l)
    {
        // Only the stems of front and back change in Z, and their X and Y are constant, so this
        // test must come first. Each other line is either horizontal or vertical.
        if (l.Z0 != l.Z1)
            canvas_.ZLine3D(l.X0, l.Y0, l.Z0, l.Z1);
        else if (l.Y0 == l.Y1)
            is3D_ ? canvas_.HorizLine3D(l.X0, l.X1, l.Y0, l.Z0) : canvas_.HorizLine(l.X0, l.X1, l.Y0);
        else
            is3D_ ? canvas_.VertLine3D(l.X0, l.Y0, l.Y1, l.Z0) : canvas_.VertLine(l.X0, l.Y0, l.Y1);
    }
    bool Near(const TErrorLine& l, int x, int y, int width) const
    {
        TPoint a{l.X0, l.Y0}, b{l.X1, l.Y1};
        // The mouse position is in screen pixels, so in a 3D view the ends are projected before
        // the distance is measured.
        if (is3D_) {
            canvas_.Project(l.X0, l.Y0, l.Z0, a);
            canvas_.Project(l.X1, l.Y1, l.Z1, b);
        }
        const double dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
        // Finds the nearest place on the segment, with t running from 0 at a to 1 at b. For a line
        // from (0,0) to (10,0) and the point (12,1), t is 1.2 and is cut to 1, so the squared
        // distance is 5: a miss at width 2, a hit at width 3. A depth stem seen end on may shrink
        // to one pixel; t is then 0.
        double t = length2 > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = a.X + t * dx - x, ey = a.Y + t * dy - y;
        return ex * ex + ey * ey <= static_cast<double>(width) * width;
    }

    TChartSeries& series_;
    const TErrorsBase& errors_;
    TCanvas3D& canvas_;
    int index_;
    bool is3D_, depthWhiskers_;
    TErrorPointShape shape_;
};

// The pointer comes in as a callback because the two series draw it differently, yet it has to be
// painted between the whiskers.
template <class DrawPointer>
void PaintErrorPoint(TErrorPointPainter& painter, TCustomAxisPanel& chart, DrawPointer drawPointer)
{
    TErrorPointPart order[7];
    // An orthogonal 3D view counts as flat here, so its angles do not affect the order.
    const bool flat = !chart.View3D() || chart.View3DOptions().Orthogonal();
    const int n = ErrorPointDrawOrder(painter.DepthWhiskers(), flat, chart.View3DOptions().Rotation(),
                                      chart.View3DOptions().Elevation(), order);
    for (int i = 0; i < n; ++i)
        if (order[i] == eppPointer)
            drawPointer();
        else
            painter.Draw(order[i]);
}

bool HitErrorPoint(TErrorPointPainter& painter, int x, int y)
{
    static constexpr int kOrder[] = {eppTop, eppBottom, eppLeft, eppRight, eppFront, eppBack};
    for (int part : kOrder) {
        // Ending the loop here works only because front and back stand last in kOrder.
        if (part >= eppFront && !painter.DepthWhiskers()) break;
        if (painter.Hits(part, x, y)) return true;
    }
    return false;
}

// The first visible point with a whisker under (x, y), or -1; depthOf gives a point's depth.
template <class DepthOf>
int WhiskerAtScreen(TChartSeries& series, const TErrorsBase& errors, const TSeriesPointer& pointer, bool depthWhiskers,
                    int x, int y, DepthOf depthOf)
{
    // The visible range has to be worked out before it is read; a negative first index means that
    // no point is visible.
    series.CalcFirstLastVisible();
    if (series.FirstVisibleIndex < 0) return -1;
    const int last = std::min(series.LastVisibleIndex, series.PointCount() - 1);
    for (int i = series.FirstVisibleIndex; i <= last; ++i) {
        // The painter reads the parent chart, so callers must check that there is one. Where
        // whiskers overlap, the point with the lowest index wins.
        TErrorPointPainter painter(series, errors, pointer, i, depthOf(i), depthWhiskers);
        if (HitErrorPoint(painter, x, y)) return i;
    }
    return -1;
}

// The margins that show the outermost whiskers.
void ErrorMargins(TChartSeries& series, const TErrorsBase& errors, bool horizontal, int& low, int& high)
{
    // low is the left or bottom margin and high the right or top one. Both are only ever raised,
    // so the caller must fill in the inherited margins first; an empty series leaves them as they
    // are.
    const int n = series.PointCount();
    if (n == 0) return;
    const TChartValueList* values = horizontal ? series.XValues() : series.YValues();
    const int minusPart = horizontal ? eppLeft : eppBottom, plusPart = horizontal ? eppRight : eppTop;
    int a = 0, b = 0;
    for (int i = 1; i < n; ++i) {
        // Compares the ends of the whiskers, not the values: for values 10 and 12 with minus
        // errors 1 and 5 the ends are 9 and 7, so the second point sets the margin. On a tie the
        // earlier point stays.
        if (values->GetValueAt(i) - errors.ErrorAt(minusPart, i) < values->GetValueAt(a) - errors.ErrorAt(minusPart, a))
            a = i;
        if (values->GetValueAt(i) + errors.ErrorAt(plusPart, i) > values->GetValueAt(b) + errors.ErrorAt(plusPart, b))
            b = i;
    }
    const TChartAxis* axis = horizontal ? series.HorizAxisObject() : series.VertAxisObject();
    auto pixels = [&](int part, int index) {
        return std::min(axis->CalcSizeValue(errors.ErrorAt(part, index)), Point3DPixelLimit);
    };
    const TErrorsFormat& format = errors.FormatObject();
    // A hidden pen asks for no room. The few added pixels keep the crossbar off the border: 2 at
    // the sides, 4 at the bottom and 3 at the top.
    if (format.PenOf(minusPart)->Visible()) low = std::max(low, pixels(minusPart, a) + (horizontal ? 2 : 4));
    if (format.PenOf(plusPart)->Visible()) high = std::max(high, pixels(plusPart, b) + (horizontal ? 2 : 3));
}

double RandomError(TChartValueList* list)
{
    // Gives at most about a twentieth of the range of the list. If its values are all equal the
    // error is 0, and no whisker appears.
    return (list->GetMaximum() - list->GetMinimum()) / (TChartSeries::RandomInt(4) + 20);
}

}  // namespace

// ---------------------------------------------------------------- 2D series

TCustomErrorPointSeries::TCustomErrorPointSeries(TComponent* owner)
    : TPointSeries(owner), errors_(std::make_unique<TErrors>(this))
{
}

TCustomErrorPointSeries::~TCustomErrorPointSeries() = default;

void TErrorPointSeries::DeclareProperties(TPropertyDeclarer<TErrorPointSeries>& p)
{
    p.Object("Errors", &TErrorPointSeries::Errors, &TErrorPointSeries::SetErrors);
}

void TCustomErrorPointSeries::GetHorizMargins(int& left, int& right)
{
    TPointSeries::GetHorizMargins(left, right);
    ErrorMargins(*this, *errors_, true, left, right);
}

void TCustomErrorPointSeries::GetVertMargins(int& top, int& bottom)
{
    TPointSeries::GetVertMargins(top, bottom);
    // Bottom goes in as the low margin and top as the high one, the reverse of this method's
    // parameters, because the minus error of a vertical value points down.
    ErrorMargins(*this, *errors_, false, bottom, top);
}

void TCustomErrorPointSeries::DrawPoint(int index)
{
    TErrorPointPainter painter(*this, *errors_, Pointer(), index, MiddleZ, false);
    PaintErrorPoint(painter, *ParentChart(), [&] {
        const TColor color = GetPointColor(index);
        // A point coloured clNone loses only its pointer here; the painter handles its whiskers
        // separately.
        if (color != clNone) DrawPointerAt(painter.Shape().X, painter.Shape().Y, index, color);
    });
}

int TCustomErrorPointSeries::PointAtScreen(int x, int y)
{
    const int base = TPointSeries::PointAtScreen(x, y);
    // The pointer takes precedence over the whiskers. Without a chart the search must stop here,
    // as the painter needs one.
    if (base != -1 || !ParentChart()) return base;
    return WhiskerAtScreen(*this, *errors_, Pointer(), false, x, y, [this](int) { return MiddleZ; });
}

void TCustomErrorPointSeries::AddRandomSamples(int count, bool valuesOnly)
{
    // Remembered before the base class adds points, so that only the new ones get random errors.
    // The errors are made afterwards, when the range of the values includes the new points.
    const int first = PointCount();
    TPointSeries::AddRandomSamples(count, valuesOnly);
    for (int i = first; i < PointCount(); ++i) {
        errors_->Left()->SetValueAt(i, RandomError(XValues()));
        errors_->Right()->SetValueAt(i, RandomError(XValues()));
        errors_->Top()->SetValueAt(i, RandomError(YValues()));
        errors_->Bottom()->SetValueAt(i, RandomError(YValues()));
    }
}

void TCustomErrorPointSeries::Assign(const TPersistent* source)
{
    TPointSeries::Assign(source);
}

// ---------------------------------------------------------------- 3D series

TCustomErrorPoint3DSeries::TCustomErrorPoint3DSeries(TComponent* owner)
    : TPoint3DSeries(owner), errors_(std::make_unique<TErrors3D>(this))
{
    // Hides only the series' own pen; the whiskers use the pens of the errors' format and stay
    // visible.
    Pen().SetVisible(false);
}

TCustomErrorPoint3DSeries::~TCustomErrorPoint3DSeries() = default;

void TErrorPoint3DSeries::DeclareProperties(TPropertyDeclarer<TErrorPoint3DSeries>& p)
{
    p.Object("Errors", &TErrorPoint3DSeries::Errors, &TErrorPoint3DSeries::SetErrors);
}

// Drawing and hit testing both take the depth from here, so they agree on where a whisker lies. It
// needs a parent chart.
int TCustomErrorPoint3DSeries::WhiskerDepth(int index) const
{
    return ParentChart()->View3D() ? Point3DPixel(CalcZPos(index)) : MiddleZ;
}

void TCustomErrorPoint3DSeries::GetHorizMargins(int& left, int& right)
{
    TPoint3DSeries::GetHorizMargins(left, right);
    ErrorMargins(*this, *errors_, true, left, right);
}

void TCustomErrorPoint3DSeries::GetVertMargins(int& top, int& bottom)
{
    TPoint3DSeries::GetVertMargins(top, bottom);
    ErrorMargins(*this, *errors_, false, bottom, top);
}

void TCustomErrorPoint3DSeries::DrawPoint(int index)
{
    // Has to run before the painter is built, because the painter copies the pointer's depth in
    // its constructor and does not look again.
    CalcPointDepth(index);
    TErrorPointPainter painter(*this, *errors_, Pointer(), index, WhiskerDepth(index), true);
    PaintErrorPoint(painter, *ParentChart(), [&] {
        const TColor color = GetPointColor(index);
        // Skips the pointer only. The whiskers are still painted and still begin at the pointer's
        // edge, leaving a gap in the middle.
        if (color == clNone || !Pointer().Visible()) return;
        TCanvas3D& canvas = ParentChart()->Canvas();
        Pointer().PreparePen(canvas, color);
        Pointer().DrawStyled(canvas, ParentChart()->View3D(), painter.Shape().X, painter.Shape().Y,
                             Pointer().HorizSize(), Pointer().VertSize(), color, Pointer().Style());
    });
}

int TCustomErrorPoint3DSeries::PointAtScreen(int x, int y)
{
    const int base = TPoint3DSeries::PointAtScreen(x, y);
    if (base != -1 || !ParentChart()) return base;
    return WhiskerAtScreen(*this, *errors_, Pointer(), true, x, y, [this](int i) { return WhiskerDepth(i); });
}

void TCustomErrorPoint3DSeries::AddRandomSamples(int count, bool valuesOnly)
{
    const int first = PointCount();
    TPoint3DSeries::AddRandomSamples(count, valuesOnly);
    for (int i = first; i < PointCount(); ++i) {
        errors_->Left()->SetValueAt(i, RandomError(XValues()));
        errors_->Right()->SetValueAt(i, RandomError(XValues()));
        errors_->Top()->SetValueAt(i, RandomError(YValues()));
        errors_->Bottom()->SetValueAt(i, RandomError(YValues()));
        // The depth errors are scaled to the range of the Z values, as the others are to X and Y.
        errors_->Front()->SetValueAt(i, RandomError(ZValues()));
        errors_->Back()->SetValueAt(i, RandomError(ZValues()));
    }
}

void TCustomErrorPoint3DSeries::Assign(const TPersistent* source)
{
    TPoint3DSeries::Assign(source);
}

// ---------------------------------------------------------------- start-up

namespace {
// Counts start-ups not yet matched by a finalization. Only the first start registers the two
// series and only the last finalization removes them, so the calls must come in pairs.
int errorPointStarted = 0;
}  // namespace

void DuvErrorPointInitialization()
{
    if (errorPointStarted++ != 0) return;
    for (const TClassInfo* cls : {&TErrorPointSeries::StaticClass(), &TErrorPoint3DSeries::StaticClass()})
        RegisterClassForStreaming(*cls);
    RegisterSeriesType(&TErrorPointSeries::StaticClass(), &DuvMsgGalleryErrorPoint, &SeriesExtGalleryStats, 1);
    RegisterSeriesType(&TErrorPoint3DSeries::StaticClass(), &DuvMsgGalleryErrorPoint3D, &SeriesExtGalleryStats, 1);
}

void DuvErrorPointFinalization()
{
    if (--errorPointStarted != 0) return;
    UnregisterSeriesClasses({&TErrorPointSeries::StaticClass(), &TErrorPoint3DSeries::StaticClass()});
}
