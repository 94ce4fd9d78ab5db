/*
 * Paints a grid of nodes as coloured cells and maps pixels back to nodes. DrawAllPoints runs the
 * sequence: it refreshes the grid index, works out screenRect_, paints the cells by picture or one
 * by one, then puts grid lines and frame on top; these steps read screenRect_, so it has to be set
 * first. The picture path keeps its image between drawings and rebuilds it when bitmapDirty_, the
 * visible range or the brush's clear state says so. Centring shifts each cell by half a unit, and
 * drawing, extents and hit test must apply the same shift to agree. LoadFromBitmap goes the other
 * way and turns pixels into points.
 */
#include "chart/series-ext/DuvSurfaColorGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Stands for an empty column or row. Callers must test it with std::isnan, because NaN compares
// unequal even to itself.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// A column (row) number from a value, kept inside what an int holds.
int ClampedCell(double value, int low, int high)
{
    // The negated comparisons matter: NaN fails both tests, so it ends here as low and never
    // reaches the cast, which would be undefined for it.
    if (!(value > low)) return low;
    if (!(value < high)) return high;
    return static_cast<int>(value);
}

// TColor holds red in its lowest byte, QRgb holds blue there, so the channels are taken apart and
// repacked: 0x0000FF becomes pure red. qRgb also sets alpha to 255, which BuildBitmap needs when
// it compares pixels with white.
QRgb ToRgb(TColor color)
{
    return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF), static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace

// The frame pen gets a callback that asks this series for a repaint, so the callback lives no
// longer than the series that owns the pen.
TColorGridSeries::TColorGridSeries(TComponent* owner)
    : TCustom3DGridSeries(owner), frame_(std::make_unique<TDuvHiddenPen>([this](TObject*) { RequestRepaint(); }))
{
    // Default and current length are both set to 0, so a mark sits at its cell and the length in
    // use equals the default.
    Marks().Callout().DefaultLength = 0;
    Marks().Callout().SetLength(0);
}

TColorGridSeries::~TColorGridSeries() = default;

// The defaults given here repeat the member initialisers in the class; change both together, or a
// fresh series would differ from its declared defaults.
void TColorGridSeries::DeclareProperties(TPropertyDeclarer<TColorGridSeries>& p)
{
    using S = TColorGridSeries;
    p.Boolean("CenteredPoints", &S::CenteredPoints, &S::SetCenteredPoints).Default(false);
    p.Enum("DrawPlane3D", &S::DrawPlane3D, &S::SetDrawPlane3D).Default(cpZ);
    p.Integer("DrawPosition", &S::DrawPosition, &S::SetDrawPosition).Default(0);
    p.Object("Frame", &S::Frame, &S::SetFrame);
    p.Boolean("SmoothBitmap", &S::SmoothBitmap, &S::SetSmoothBitmap).Default(false);
    p.Integer("XGridEvery", &S::XGridEvery, &S::SetXGridEvery).Default(1);
    p.Integer("ZGridEvery", &S::ZGridEvery, &S::SetZGridEvery).Default(1);
}

void TColorGridSeries::SetDrawPlane3D(TCanvas3DPlane value)
{
    // A stored number outside the three planes is refused by the enum reader; callers passing one
    // get the default plane.
    if (value != cpX && value != cpY && value != cpZ) value = cpZ;
    // The picture stores colours by cell and knows nothing of the plane, so a new plane needs a
    // repaint but does not mark the bitmap dirty.
    if (drawPlane3D_ == value) return;
    drawPlane3D_ = value;
    RequestRepaint();
}

// ---------------------------------------------------------------- extents

double TColorGridSeries::Spacing(const TChartValueList& list) const
{
    // The distance between the two largest distinct values; 1 when there is one value.
    const int count = list.Count();
    // One pass keeps the two largest distinct values. For 1, 2, 4, 4 it ends with 4 and 2, so the
    // spacing is 2; the repeated 4 matches neither branch.
    const double* v = list.Values();
    double largest = -std::numeric_limits<double>::infinity(), second = largest;
    for (int i = 0; i < count; ++i) {
        if (v[i] > largest) {
            second = largest;
            largest = v[i];
        } else if (v[i] < largest && v[i] > second) {
            second = v[i];
        }
    }
    // With a single distinct value second is still minus infinity and the difference is infinite;
    // with an empty list it is NaN. Both fail isfinite and give 1, as does a gap below 1e-12, so a
    // cell never gets a vanishing width.
    const double s = largest - second;
    return std::isfinite(s) && s >= 1e-12 ? s : 1.0;
}

double TColorGridSeries::LowExtent(TChartValueList& list) const
{
    const double minimum = list.GetMinimum();
    return centeredPoints_ ? minimum - 0.5 : minimum;
}

// A cell starts at its value, or half a unit before it when centred, so the extent must reach past
// the last value. Regular values 1 to 4 end at 5, or at 4.5 centred. Irregular values 1, 2, 4 end
// at 4 + 2 = 6, or at 5.5 centred.
double TColorGridSeries::HighExtent(TChartValueList& list) const
{
    const double maximum = list.GetMaximum();
    if (!Irregular()) return maximum + (centeredPoints_ ? 0.5 : 1.0);
    return maximum + Spacing(list) - (centeredPoints_ ? 0.5 : 0.0);
}

double TColorGridSeries::MinXValue() { return LowExtent(*XValues()); }

double TColorGridSeries::MaxXValue() { return HighExtent(*XValues()); }

// The vertical axis carries Z, which is why the class also answers MinYValue and MaxYValue with
// these two.
double TColorGridSeries::MinZValue() { return LowExtent(*ZValues()); }

double TColorGridSeries::MaxZValue() { return HighExtent(*ZValues()); }

namespace {
// Far-off values land far off screen, but where projecting them stays within int.
int OnScreen(long long pixel)
{
    // The limit is 16777216 pixels either way, which leaves room to add or subtract a few such
    // positions in an int.
    constexpr long long far = 1 << 24;
    return static_cast<int>(std::clamp(pixel, -far, far));
}
}  // namespace

// Without an axis the position is 0, so callers need no null test of their own.
int TColorGridSeries::HorizPos(double value) const
{
    const TChartAxis* axis = HorizAxisObject();
    return axis ? OnScreen(axis->CalcPosValue(value)) : 0;
}

int TColorGridSeries::VertPos(double value) const
{
    const TChartAxis* axis = VertAxisObject();
    return axis ? OnScreen(axis->CalcPosValue(value)) : 0;
}

// A cell that is not centred begins at its value, so half a unit is added to reach its middle.
int TColorGridSeries::GetPointScreenX(int index)
{
    const int x = HorizPos(XValues()->GetValueAt(index));
    return centeredPoints_ ? x : x + CalcXSizeValue(0.5);
}

int TColorGridSeries::GetPointScreenY(int index)
{
    // Half a unit is subtracted here, where X adds it, because pixel rows count downwards while
    // values grow upwards.
    const int y = VertPos(ZValues()->GetValueAt(index));
    return centeredPoints_ ? y : y - CalcYSizeValue(0.5);
}

void TColorGridSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    // The half unit is added to the value before it becomes a pixel, so the axis itself decides
    // the direction. Centred cells already have their value in the middle.
    const double h = centeredPoints_ || Irregular() ? 0 : 0.5;
    Marks().PlaceAt(position, HorizPos(XValues()->GetValueAt(index) + h), VertPos(ZValues()->GetValueAt(index) + h));
    TCustom3DGridSeries::DrawPointMark(index, text, position);
}

// Searches upwards from row 1 and takes the X of the first node found, so holes in the column do
// no harm. The cost grows with the number of rows for a sparse column.
double TColorGridSeries::ColumnValue(int column) const
{
    const TGridIndex& index = GridIndex();
    for (int row = 1; row <= index.Rows(); ++row)
        if (const int i = index.NodeAt(column, row); i != -1) return XValues()->GetValueAt(i);
    return kNoValue;
}

double TColorGridSeries::RowValue(int row) const
{
    const TGridIndex& index = GridIndex();
    for (int column = 1; column <= index.Columns(); ++column)
        if (const int i = index.NodeAt(column, row); i != -1) return ZValues()->GetValueAt(i);
    return kNoValue;
}

int TColorGridSeries::PointAtScreen(int x, int y)
{
    const TChartAxis* horiz = HorizAxisObject();
    const TChartAxis* vert = VertAxisObject();
    // A stale index is not refilled here; the hit test reports a miss until drawing has brought
    // the index up to date.
    if (IndexStale() || PointCount() == 0 || !horiz || !vert) return -1;
    const double vx = horiz->CalcPosPoint(x), vz = vert->CalcPosPoint(y);
    const TGridIndex& index = GridIndex();
    const int nx = index.Columns(), nz = index.Rows();
    if (!Irregular()) {
        const double o = centeredPoints_ ? 0.5 : 0;
        // Gives the distance from the first cell's start in cells. Centred with minimum 1, a pixel
        // at 1.4 gives 0.9 and falls in column 1; one at 1.5 gives 1.0 and falls in column 2.
        const double cx = vx + o - XValues()->GetMinimum(), cz = vz + o - ZValues()->GetMinimum();
        // Written as a negated condition so that NaN from an axis also counts as a miss and is not
        // cast to int.
        if (!(cx >= 0 && cz >= 0 && cx < nx && cz < nz)) return -1;
        return index.NodeAt(static_cast<int>(cx) + 1, static_cast<int>(cz) + 1);
    }
    // The last column (row) whose start lies at or before the pixel's value, when the pixel is
    // inside the grid's extent.
    if (vx < MinXValue() || vx >= MaxXValue() || vz < MinZValue() || vz >= MaxZValue()) return -1;
    // Later matches overwrite earlier ones, and empty columns are passed over. With uncentred
    // starts 1, 2 and 4, a pixel at 3.5 ends in the second column.
    int column = -1, row = -1;
    for (int c = 1; c <= nx; ++c)
        if (const double v = ColumnValue(c); !std::isnan(v) && CenteredMin(v) <= vx) column = c;
    for (int r = 1; r <= nz; ++r)
        if (const double v = RowValue(r); !std::isnan(v) && CenteredMin(v) <= vz) row = r;
    if (column == -1 || row == -1) return -1;
    return index.NodeAt(column, row);
}

// ---------------------------------------------------------------- drawing

int TColorGridSeries::DrawPositionPixel() const
{
    // DrawPosition is a pixel offset from the middle of whichever direction the plane faces. With
    // cpX, an axis from pixel 100 to 500 and a position of 20 the result is 320. The sum is made
    // in long long, so it cannot overflow before it is clamped.
    long long base = MiddleZ;
    if (drawPlane3D_ == cpX) {
        const TChartAxis* axis = HorizAxisObject();
        base = axis ? (static_cast<long long>(axis->PixelStart) + axis->PixelEnd) / 2 : 0;
    } else if (drawPlane3D_ == cpY) {
        const TChartAxis* axis = VertAxisObject();
        base = axis ? (static_cast<long long>(axis->PixelStart) + axis->PixelEnd) / 2 : 0;
    }
    return OnScreen(base + drawPosition_);
}

TColorGridSeries::TCellRange TColorGridSeries::CalcVisibleCells() const
{
    const TChartAxis* horiz = HorizAxisObject();
    const TChartAxis* vert = VertAxisObject();
    const TGridIndex& index = GridIndex();
    const int nx = index.Columns(), nz = index.Rows();
    // The default range runs from 0 to -1, which gives a width and height of 0; BuildBitmap then
    // makes a null image and nothing is painted.
    TCellRange range;
    if (!horiz || !vert || nx < 1 || nz < 1) return range;
    // Cell k of a regular grid starts at the k-th value from the rounded minimum (half a unit
    // earlier when centred).
    const double o = centeredPoints_ ? 0.5 : 0;
    const double x0 = static_cast<double>(Rnd(const_cast<TColorGridSeries*>(this)->XValues()->GetMinimum())) - o;
    const double z0 = static_cast<double>(Rnd(const_cast<TColorGridSeries*>(this)->ZValues()->GetMinimum())) - o;
    double xa = horiz->CalcPosPoint(horiz->PixelStart), xb = horiz->CalcPosPoint(horiz->PixelEnd);
    double za = vert->CalcPosPoint(vert->PixelStart), zb = vert->CalcPosPoint(vert->PixelEnd);
    // Depending on the axis direction the start pixel may hold the larger value, so the ends are
    // put in order before cells are counted.
    if (xa > xb) std::swap(xa, xb);
    if (za > zb) std::swap(za, zb);
    // With x0 = 1 and an axis showing 3.2 to 6.7, the first column is floor(2.2) + 1 = 3 and the
    // last is ceil(5.7) = 6. These cells cover 3 to 7, so cells cut by the edge are included
    // whole. The clamp keeps a grid scrolled out of view at one cell at least.
    range.FirstColumn = ClampedCell(std::floor(xa - x0) + 1, 1, nx);
    range.LastColumn = ClampedCell(std::ceil(xb - x0), 1, nx);
    range.FirstRow = ClampedCell(std::floor(za - z0) + 1, 1, nz);
    range.LastRow = ClampedCell(std::ceil(zb - z0), 1, nz);
    return range;
}

void TColorGridSeries::BuildBitmap(const TCellRange& range)
{
    const int width = range.LastColumn - range.FirstColumn + 1, height = range.LastRow - range.FirstRow + 1;
    // A rebuild of the same size writes over the last picture instead of asking for new memory.
    const QSize size(std::max(width, 0), std::max(height, 0));
    // A picture that was turned into ARGB32 by an earlier transparent build is replaced as well,
    // so filling starts from RGB32 each time.
    if (bitmap_.size() != size || bitmap_.format() != QImage::Format_RGB32) bitmap_ = QImage(size, QImage::Format_RGB32);
    builtClear_ = Brush().Style() == bsClear;
    // A clear brush makes white pixels transparent even when no cell is missing. builtClear_
    // remembers the brush state so that DrawBitmap notices a change.
    transparent_ = builtClear_;
    ++builds_;
    // The image is null for an empty range or when its memory could not be had; DrawBitmap tests
    // for this again before painting.
    if (bitmap_.isNull()) return;
    const TGridIndex& index = GridIndex();
    const bool leftToRight = !HorizAxisObject()->Inverted();
    const bool topIsLast = !VertAxisObject()->Inverted();
    const QRgb white = qRgb(255, 255, 255);
    // Row by row from the index; the picture's top row is the row shown at the top.
    const auto fill = [&](auto colorOf) {
        for (int j = 0; j < height; ++j) {
            // The non-const scanLine detaches shared pixel data, so writing here cannot alter an
            // image still held elsewhere, such as one handed to LoadFromBitmap.
            auto* line = reinterpret_cast<QRgb*>(bitmap_.scanLine(j));
            const int row = topIsLast ? range.LastRow - j : range.FirstRow + j;
            // The row pointer is indexed by column number, so it is moved to the column shown
            // leftmost and then walked right or, on an inverted axis, left.
            const int* nodes = index.Row(row) + (leftToRight ? range.FirstColumn : range.LastColumn);
            const int step = leftToRight ? 1 : -1;
            bool empty = false;
            for (int i = 0; i < width; ++i) {
                const int node = nodes[i * step];
                const TColor color = node == -1 ? clNone : colorOf(node);
                empty = empty || color == clNone;
                // Holes are written as white, the same value a truly white cell has, so the last
                // pass clears both alike.
                line[i] = color == clNone ? white : ToRgb(color);
            }
            transparent_ = transparent_ || empty;
        }
    };
    if (ColorsByPaletteAlone(*this)) {
        // Only the visible cells are looked up, straight from their values.
        const TPaletteLookup lookup(Palette());
        const double* y = MandatoryList()->Values();
        fill([&](int node) { return lookup.Color(y[node]); });
    } else {
        // Points may carry colours of their own here, so the whole node list is coloured first and
        // the cells then look up by node index.
        FillNodeColors(*this, colors_);
        const TColor* colors = colors_.data();
        fill([colors](int node) { return colors[node]; });
    }
    if (!transparent_) return;
    // White is the transparent colour.
    bitmap_ = bitmap_.convertToFormat(QImage::Format_ARGB32);
    // The conversion gives each pixel an alpha of 255, so the comparison with white still holds;
    // writing 0 clears colour and alpha together.
    for (int j = 0; j < height; ++j) {
        auto* line = reinterpret_cast<QRgb*>(bitmap_.scanLine(j));
        for (int i = 0; i < width; ++i)
            if (line[i] == white) line[i] = 0;
    }
}

void TColorGridSeries::DrawBitmap(TCanvas3D& canvas)
{
    const TCellRange range = CalcVisibleCells();
    // The old range must be compared before range_ is overwritten below. A mere repaint, with
    // nothing changed, reuses the picture.
    if (bitmapDirty_ || !(range == range_) || (Brush().Style() == bsClear) != builtClear_) BuildBitmap(range);
    bitmapDirty_ = false;
    range_ = range;
    if (bitmap_.isNull()) return;
    TCustomAxisPanel* chart = ParentChart();
    const TCanvasStretchQuality quality = canvas.StretchQuality;
    if (!smoothBitmap_) canvas.StretchQuality = sqLow;
    // The guard puts the canvas's own quality back on the early return of the flat case as well as
    // at the end.
    const TScopeGuard restore([&canvas, quality] { canvas.StretchQuality = quality; });
    // In an orthogonal view the Z plane is drawn as an upright rectangle, so two projected corners
    // describe it and a plain stretch will do.
    const bool flat = !chart->View3D() || (chart->View3DOptions().Orthogonal() && drawPlane3D_ == cpZ);
    if (flat) {
        TRect r = screenRect_;
        if (chart->View3D()) {
            TPoint a, b;
            canvas.Project(r.Left, r.Top, DrawPositionPixel(), a);
            canvas.Project(r.Right, r.Bottom, DrawPositionPixel(), b);
            r = {a.X, a.Y, b.X, b.Y};
        }
        // The picture consists of whole cells and may stick out over the axis ends, so it is cut
        // to the chart rectangle.
        canvas.ClipToRect(chart->ChartRect);
        canvas.StretchDraw(r, bitmap_);
        canvas.Unclip();
        return;
    }
    TRect r = screenRect_;
    const TChartAxis* depth = chart->DepthAxis();
    const int dMin = OnScreen(depth->CalcPosValue(ZValues()->GetMinimum()));
    const int dMax = OnScreen(depth->CalcPosValue(ZValues()->GetMaximum()));
    // On the X plane the picture's width runs along the depth axis, on the Y plane its height
    // does, so that pair of edges is replaced by the depth positions of the Z values.
    if (drawPlane3D_ == cpX) {
        r.Left = dMin;
        r.Right = dMax;
    } else if (drawPlane3D_ == cpY) {
        r.Top = dMax;
        r.Bottom = dMin;
    }
    canvas.DrawImage3D(r, bitmap_, drawPlane3D_, DrawPositionPixel());
}

TRect TColorGridSeries::CellRect(int column, int row) const
{
    const TGridIndex& index = GridIndex();
    const int nx = index.Columns(), nz = index.Rows();
    // The caller must pass a cell that has a node, since the values below are read with this index
    // unchecked; DrawCells skips the holes first.
    const int node = index.At(column, row);
    const double* xs = XValues()->Values();
    const double* zs = ZValues()->Values();
    auto horizontal = [&](int c) { return index.NodeAt(c, row); };
    auto vertical = [&](int r) { return index.NodeAt(column, r); };
    TRect rect;
    rect.Left = HorizPos(CenteredMin(xs[node]));
    const int next = horizontal(column + 1), previous = horizontal(column - 1);
    // The width of the left neighbour serves a cell that has no right neighbour. For uncentred
    // columns 1, 2 and 4 the cells run 1 to 2, 2 to 4 and, repeating the width of 2, 4 to 6.
    const int previousWidth = previous != -1 ? rect.Left - HorizPos(CenteredMin(xs[previous])) : 0;
    if (nx == 1)
        rect.Right = HorizPos(CenteredMin(const_cast<TColorGridSeries*>(this)->XValues()->GetMaximum() + 1));
    else if (column < nx && next != -1)
        rect.Right = HorizPos(CenteredMin(xs[next]));
    else
        // The last column, or one whose next node is missing, repeats the width before it.
        rect.Right = rect.Left + previousWidth + (column == nx && centeredPoints_ ? 1 : 0);
    // Top takes the row's start value and Bottom its end, so on an upright axis Top is the larger
    // pixel; do not rely on the usual order of the edges.
    rect.Top = VertPos(CenteredMin(zs[node]));
    const int above = vertical(row + 1), below = vertical(row - 1);
    // The height carries a sign. If this row starts at pixel 200 and the one below at 240, it is
    // -40, and a last row ends at 160, further up the screen.
    const int previousHeight = below != -1 ? rect.Top - VertPos(CenteredMin(zs[below])) : 0;
    if (nz == 1)
        rect.Bottom = VertPos(CenteredMin(const_cast<TColorGridSeries*>(this)->ZValues()->GetMaximum() + 1));
    else if (row < nz && above != -1)
        rect.Bottom = VertPos(CenteredMin(zs[above]));
    else
        rect.Bottom = rect.Top + previousHeight;
    return rect;
}

void TColorGridSeries::DrawCells(TCanvas3D& canvas)
{
    // Cells get no outline and no smoothing, so neighbours meet edge to edge without lines of
    // their own between them.
    canvas.Pen().SetStyle(psClear);
    canvas.Brush().SetStyle(bsSolid);
    canvas.SetSmoothing(false);
    // Unlike the picture, the colours are worked out afresh for each drawing, and the loops visit
    // the whole grid, not just the visible cells.
    FillNodeColors(*this, colors_);
    const TGridIndex& index = GridIndex();
    const int z = MiddleZ;
    for (int row = 1; row <= index.Rows(); ++row)
        for (int column = 1; column <= index.Columns(); ++column) {
            const int node = index.At(column, row);
            if (node == -1) continue;
            const TColor color = colors_[static_cast<std::size_t>(node)];
            if (color == clNone) continue;
            canvas.Brush().SetColor(color);
            canvas.RectangleAtZ(CellRect(column, row), z);
        }
    canvas.SetSmoothing(true);
}

void TColorGridSeries::DrawGridLines(TCanvas3D& canvas)
{
    TCustomAxisPanel* chart = ParentChart();
    canvas.AssignPen(Pen());
    canvas.SetBackMode(TRANSPARENT);
    const TGridIndex& index = GridIndex();
    const double h = centeredPoints_ ? 0.5 : 0;
    const TRect& r = screenRect_;
    const bool flat = !chart->View3D();
    const int plane = DrawPositionPixel();
    const TChartAxis* depth = chart->DepthAxis();
    const int dMin = OnScreen(depth->CalcPosValue(ZValues()->GetMinimum()));
    const int dMax = OnScreen(depth->CalcPosValue(ZValues()->GetMaximum()));
    // The step is held at 1 or more, because a property set to 0 or below would keep the loops
    // from ending. A setting of 3 draws lines at rows 1, 4, 7 and so on.
    const int rowStep = std::max(1, zGridEvery_), columnStep = std::max(1, xGridEvery_);
    for (int row = 1; row <= index.Rows(); row += rowStep) {
        const double value = RowValue(row);
        if (std::isnan(value)) continue;
        // The line lies on the cell's starting edge, which is half a unit before the value when
        // centred. The far edge of the last cell gets no line here.
        const int y = VertPos(value - h);
        if (flat)
            canvas.HorizLine(r.Left, r.Right, y);
        else if (drawPlane3D_ == cpZ)
            canvas.HorizLine3D(r.Left, r.Right, y, plane);
        else if (drawPlane3D_ == cpY)
            canvas.HorizLine3D(r.Left, r.Right, plane, OnScreen(depth->CalcPosValue(value - h)));
        else
            canvas.ZLine3D(plane, y, dMin, dMax);
    }
    for (int column = 1; column <= index.Columns(); column += columnStep) {
        const double value = ColumnValue(column);
        if (std::isnan(value)) continue;
        // On the X plane this pixel is rescaled from the rectangle's width to the depth span: with
        // edges 100 and 300, depth 0 to 50 and x = 150 the line stands at 12. The product is made
        // in long long against overflow, and a rectangle of no width uses dMin to avoid dividing
        // by zero.
        const int x = HorizPos(value - h);
        if (flat)
            canvas.VertLine(x, r.Top, r.Bottom);
        else if (drawPlane3D_ == cpZ)
            canvas.VertLine3D(x, r.Top, r.Bottom, plane);
        else if (drawPlane3D_ == cpY)
            canvas.ZLine3D(x, plane, dMin, dMax);
        else
            canvas.VertLine3D(plane, r.Top, r.Bottom, r.Right == r.Left ? dMin
                                                                         : dMin + static_cast<int>(static_cast<long long>(x - r.Left) * (dMax - dMin) / (r.Right - r.Left)));
    }
}

void TColorGridSeries::DrawFrame(TCanvas3D& canvas)
{
    TCustomAxisPanel* chart = ParentChart();
    canvas.AssignPen(*frame_);
    // The brush is cleared so that the frame draws its outline only and leaves the cells inside
    // visible.
    canvas.Brush().SetStyle(bsClear);
    const TRect& r = screenRect_;
    if (!chart->View3D()) {
        canvas.RectangleRect(r);
        return;
    }
    const TChartAxis* depth = chart->DepthAxis();
    const int dMin = OnScreen(depth->CalcPosValue(ZValues()->GetMinimum()));
    const int dMax = OnScreen(depth->CalcPosValue(ZValues()->GetMaximum()));
    switch (drawPlane3D_) {
    case cpZ: canvas.RectangleAtZ(r, DrawPositionPixel()); break;
    case cpY: canvas.PlaneAtY(r.Left, DrawPositionPixel(), r.Right, dMax, dMin); break;
    case cpX: canvas.PlaneAtX(DrawPositionPixel(), r.Top, r.Bottom, dMax, dMin); break;
    }
}

void TColorGridSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    // Even with nothing to draw the bounds are stored, so none remain from an earlier drawing.
    if (!chart || PointCount() == 0 || !HorizAxisObject() || !VertAxisObject()) {
        StoreDrawnBounds();
        return;
    }
    // This must come before the extents and cells are worked out, as they read columns, rows and
    // nodes from the index.
    if (IndexStale()) FillGridIndex();
    TCanvas3D& canvas = chart->Canvas();
    if (Irregular()) {
        screenRect_ = {HorizPos(MinXValue()), VertPos(MaxZValue()), HorizPos(MaxXValue()), VertPos(MinZValue())};
    } else {
        const TCellRange range = CalcVisibleCells();
        const double o = centeredPoints_ ? 0.5 : 0;
        const double x0 = static_cast<double>(Rnd(XValues()->GetMinimum())) - o;
        const double z0 = static_cast<double>(Rnd(ZValues()->GetMinimum())) - o;
        // The origin has to match the one in CalcVisibleCells. With x0 = 1 and columns 3 to 6 the
        // edges are 1 + 3 - 1 = 3 and 1 + 6 = 7.
        screenRect_ = {HorizPos(x0 + range.FirstColumn - 1), VertPos(z0 + range.LastRow),
                       HorizPos(x0 + range.LastColumn), VertPos(z0 + range.FirstRow - 1)};
    }
    // Inverted axes swap the edges; the picture is already built the way the screen shows it.
    if (screenRect_.Left > screenRect_.Right) std::swap(screenRect_.Left, screenRect_.Right);
    // From here on Left and Top are the smaller pixels, which the projection, the grid lines and
    // the depth rescaling count on.
    if (screenRect_.Top > screenRect_.Bottom) std::swap(screenRect_.Top, screenRect_.Bottom);
    TDuvBlend* blend = nullptr;
    if (Transparency() > 0) {
        TRect area = screenRect_;
        if (canvas.NativeBlending) {
            area = {};
        } else if (chart->View3D()) {
            TPoint a, b;
            canvas.Project(area.Left, area.Top, MiddleZ, a);
            canvas.Project(area.Right, area.Bottom, MiddleZ, b);
            area = {a.X, a.Y, b.X, b.Y};
        }
        // Cells, grid lines and frame are drawn between this call and EndBlending, so they fade
        // together as one layer.
        blend = canvas.BeginBlending(area, Transparency());
    }
    // A canvas that prefers general fills gets rectangles even for a regular grid, and no picture
    // is built for it.
    if (Irregular() || canvas.PrefersGeneralFill())
        DrawCells(canvas);
    else
        DrawBitmap(canvas);
    if (Pen().Visible()) DrawGridLines(canvas);
    if (frame_->Visible()) DrawFrame(canvas);
    if (blend) canvas.EndBlending(blend);
    StoreDrawnBounds();
}

void TColorGridSeries::NotifyDependents(TDependentChange code, int index)
{
    TCustom3DGridSeries::NotifyDependents(code, index);
    // Whatever the change code, the picture is marked for rebuilding; it costs one extra build at
    // worst, while a missed change would leave old colours on screen.
    bitmapDirty_ = true;
}

// ---------------------------------------------------------------- pictures

void TColorGridSeries::LoadFromBitmap(const QImage& picture)
{
    const int width = picture.width(), height = picture.height();
    // Multiplied in 64 bits: 50000 x 50000 is 2500000000, which would overflow an int and is
    // refused below.
    const long long points = static_cast<long long>(width) * height;
    auto tooLarge = [&] {
        return Exception("The picture of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is too large to load as points");
    };
    // The series changes only once the points are sure to fit.
    if (points > 0x7FFFFFFF) throw tooLarge();
    try {
        std::vector<double> probe;
        // A trial allocation of one double per point for each value list, and one list more. It is
        // freed at the end of the block, before the real lists reserve their space.
        probe.reserve(static_cast<std::size_t>(points) * static_cast<std::size_t>(ValueLists().Count() + 1));
    } catch (const std::bad_alloc&) {
        throw tooLarge();
    } catch (const std::length_error&) {
        throw tooLarge();
    }
    // Converted before ClearPoints, so a failed conversion still leaves the old points in place.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull() && !picture.isNull()) throw tooLarge();
    SuspendUpdates();
    // The guard resumes updates even if adding points throws, so the series cannot stay suspended.
    const TScopeGuard resume([this] { ResumeUpdates(); });
    ClearPoints();
    bitmap_ = pixels;
    bitmapDirty_ = true;
    // Centred cells put pixel column i, with X = i + 1, over the span from i + 0.5 to i + 1.5.
    SetCenteredPoints(true);
    SetNumXValues(width);
    SetNumZValues(height);
    for (int i = 0; i < ValueLists().Count(); ++i) ValueLists()[i]->Reserve(static_cast<int>(points));
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) {
            const QRgb rgb = pixels.pixel(i, j);
            // The reverse of ToRgb: red goes to the lowest byte. The number also becomes the
            // point's Y value, so pure green is stored as 65280.
            const auto color = static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
            // Points are added column by column, so pixel (i, j) becomes point i * height + j; in
            // a picture 3 pixels high, pixel (2, 1) is point 7.
            AddPointXYZ(i + 1, static_cast<double>(color), j + 1, {}, color);
        }
}

void TColorGridSeries::LoadFromBitmap(const TGraphic& graphic) { LoadFromBitmap(graphic.Image()); }

// ---------------------------------------------------------------- series protocol

void TColorGridSeries::AssignFormat(const TCustomChartSeries* source)
{
    // A source of another class contributes only what the base class copies.
    if (const auto* other = dynamic_cast<const TColorGridSeries*>(source))
        AssignPublishedNamed(*this, *other, {"CenteredPoints", "SmoothBitmap", "Frame"});
    TCustom3DGridSeries::AssignFormat(source);
}

void TColorGridSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    // The base entries come first. ApplySubGalleryStyle numbers the three added here 2, 3 and 4,
    // so it counts on exactly two before them; keep both methods in step.
    TCustom3DGridSeries::ListSubGalleryStyles(callback);
    callback(DuvMsgSubNoGrid);
    callback(DuvMsgBottomAxis);
    callback(DuvMsgLeftAxis);
}

void TColorGridSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 2: Pen().SetVisible(false); break;
    case 3: SetDrawPlane3D(cpY); break;
    case 4: SetDrawPlane3D(cpX); break;
    default: TCustom3DGridSeries::ApplySubGalleryStyle(index); break;
    }
}

void TColorGridSeries::SetGalleryView3D(bool value)
{
    TCustom3DGridSeries::SetGalleryView3D(value);
    // A series without a chart has no view to switch, so only the base part runs for it.
    if (TCustomAxisPanel* chart = ParentChart()) {
        chart->SetView3D(value);
        chart->SetClipPoints(true);
    }
}

void TColorGridSeries::SetGalleryLook()
{
    TCustom3DGridSeries::SetGalleryLook();
    Sampling = true;
    // A small sample grid of 8 by 4 values, so single cells stay visible in the gallery.
    CreateGridValues(8, 4);
}

void DuvSurfaColorGridInitialization()
{
    // Registers the class for streaming, then ties it to its gallery entry; both have to happen
    // before either is used for this series.
    RegisterClassForStreaming(TColorGridSeries::StaticClass());
    SetDuvSurfaRowClass(&DuvMsgGalleryColorGrid, &TColorGridSeries::StaticClass());
}
