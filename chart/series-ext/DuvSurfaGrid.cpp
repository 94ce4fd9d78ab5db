/*
 * Turns a list of X, Y, Z points into an addressable grid: a table gives for each column and row
 * the number of the point there, or -1. The table is built from the X and Z values when something
 * needs it and the recorded point count and change marks no longer match. Near-whole coordinates
 * get columns by rounding, others by their rank among the distinct values, and either way the grid
 * size is then taken from the points. Samples, pictures and single nodes are written through the
 * same table. The last part colours all nodes at once, using a sliced palette table in place of a
 * search for each value.
 */
#include "chart/series-ext/DuvSurfaGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/NumText.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/ScopeGuard.h"

// Columns and rows count from 1, so the table has a spare column and row at 0: 3 columns by 2 rows
// take a stride of 4 and 12 cells. Negative sizes count as 0, which still leaves one cell, so
// taking the address of cell (0, 0) stays valid.
void TGridIndex::Resize(int columns, int rows)
{
    columns_ = std::max(0, columns);
    rows_ = std::max(0, rows);
    stride_ = static_cast<std::size_t>(columns_) + 1;
    cells_.assign((static_cast<std::size_t>(rows_) + 1) * stride_, -1);
}

// With no points yet, this clearing serves to set X to no ordering and to mark the index stale
// before the first point arrives.
TCustom3DGridSeries::TCustom3DGridSeries(TComponent* owner) : TCustom3DPaletteSeries(owner) { ClearPoints(); }

void TCustom3DGridSeries::DeclareProperties(TPropertyDeclarer<TCustom3DGridSeries>& p)
{
    using S = TCustom3DGridSeries;
    p.Boolean("IrregularGrid", &S::IrregularGrid, &S::SetIrregularGrid).Default(false);
    // The grid's size, which the data copy takes with the points (setting it makes a new grid).
    p.Integer("NumXValues", &S::DataNumXValues, &S::SetNumXValues).Default(10).ViewOfState();
    p.Integer("NumZValues", &S::DataNumZValues, &S::SetNumZValues).Default(10).ViewOfState();
}

// Filling the index overwrites the stored size with the one found in the points, so a stale index
// is refreshed before the size is read. Without points the stored size is returned as it was set.
int TCustom3DGridSeries::DataNumXValues()
{
    if (PointCount() > 0 && IndexStale()) FillGridIndex();
    return numXValues_;
}

int TCustom3DGridSeries::DataNumZValues()
{
    if (PointCount() > 0 && IndexStale()) FillGridIndex();
    return numZValues_;
}

// A new size discards the existing points. They are replaced only if CanCreateValues holds;
// otherwise the series stays empty with the new size.
void TCustom3DGridSeries::SetNumXValues(int value)
{
    if (numXValues_ == value) return;
    numXValues_ = value;
    // Needed although CreateGridValues clears too, because that method returns before its own
    // clearing when there is no source of values.
    ClearPoints();
    CreateGridValues(numXValues_, numZValues_);
}

void TCustom3DGridSeries::SetNumZValues(int value)
{
    if (numZValues_ == value) return;
    numZValues_ = value;
    ClearPoints();
    CreateGridValues(numXValues_, numZValues_);
}

bool TCustom3DGridSeries::CanCreateValues() const { return !NoSamples && (OnGetYValue || Sampling); }

// The event takes precedence over the formula. Dividing by the grid size gives the samples the
// same shape at any resolution: with 10 columns, x = 10 gives 10 / 2 = 5 radians, and so does x =
// 50 with 50 columns.
double TCustom3DGridSeries::GetGridSampleY(int x, int z)
{
    if (OnGetYValue) return OnGetYValue(this, x, z);
    if (!Sampling) return 0;
    const double cx = std::cos(x / (0.2 * numXValues_));
    const double cz = std::cos(z / (0.2 * numZValues_));
    return 0.5 * cx * cx + cz * cz - std::cos(z / (0.5 * numZValues_));
}

void TCustom3DGridSeries::CreateGridValues(int numX, int numZ)
{
    if (!CanCreateValues()) return;
    // The sizes must be stored before the loop, since GetGridSampleY divides by them.
    numXValues_ = numX;
    numZValues_ = numZ;
    ClearPoints();
    // Multiplied in 64 bits: 50000 by 50000 is 2.5 billion, too many for an int, and then the
    // reservation is skipped.
    const long long total = static_cast<long long>(std::max(0, numX)) * std::max(0, numZ);
    if (total <= 0x7FFFFFFF)
        for (int i = 0; i < ValueLists().Count(); ++i) ValueLists()[i]->Reserve(static_cast<int>(total));
    {
        SuspendUpdates();
        const TScopeGuard resume([this] { ResumeUpdates(); });
        for (int z = 1; z <= numZ; ++z)
            for (int x = 1; x <= numX; ++x) AddXYZ(x, GetGridSampleY(x, z), z);
    }
    CreateDefaultPalette();
}

// Y is left out on purpose: the index holds only positions, so changed heights leave it valid.
bool TCustom3DGridSeries::IndexStale() const
{
    return indexStale_ || indexedCount_ != XValues()->Count() || indexedX_ != XValues()->ChangeMark() ||
           indexedZ_ != ZValues()->ChangeMark();
}

void TCustom3DGridSeries::IndexCurrent()
{
    indexStale_ = false;
    indexedCount_ = XValues()->Count();
    indexedX_ = XValues()->ChangeMark();
    indexedZ_ = ZValues()->ChangeMark();
}

// With a stale index or a node outside it, the point is just appended, and the next fill places
// it. Otherwise the table tells whether to add or overwrite. Adding changes the count, which would
// make the index stale, so the marks are taken over at once and writing a whole grid node by node
// needs no rebuild.
void TCustom3DGridSeries::SetGridValue(int x, int z, double y)
{
    if (IndexStale() || !index_.Contains(x, z)) {
        AddXYZ(x, y, z);
        return;
    }
    int& cell = index_.At(x, z);
    if (cell == -1) {
        cell = AddXYZ(x, y, z);
        // The new point is in the index.
        IndexCurrent();
    } else {
        // Written in place, telling no dependent: pictures are written node by node.
        YValues()->WritableValues()[cell] = y;
    }
}

// Walks around the cell, so neighbouring entries of Corners share an edge. It stops at the first
// missing node and leaves the later entries as they were, so Corners may be used only after a true
// result.
bool TCustom3DGridSeries::CellCorners(int column, int row)
{
    const int cols[4] = {column, column + ColumnStep, column + ColumnStep, column};
    const int rows[4] = {row, row, row + RowStep, row + RowStep};
    for (int k = 0; k < 4; ++k) {
        Corners[k] = index_.Contains(cols[k], rows[k]) ? index_.At(cols[k], rows[k]) : -1;
        if (Corners[k] == -1) return false;
    }
    return true;
}

// With no points, an empty table of the stored size is made so that SetGridValue can place nodes
// directly. If that size exceeds the limit, the table is made empty while the stored size is kept.
void TCustom3DGridSeries::FillGridIndex()
{
    if (PointCount() == 0) {
        // Sizes read from a stream are not trusted to fit in memory.
        const long long cells = (static_cast<long long>(numXValues_) + 1) * (static_cast<long long>(numZValues_) + 1);
        if (cells > RegularIndexLimit(0))
            index_.Resize(0, 0);
        else
            index_.Resize(numXValues_, numZValues_);
    }
    else if (irregularGrid_)
        FillIrregularIndex();
    else
        FillRegularIndex();
    IndexCurrent();
}

// Answers whether rounding can give each value its own column within the size limit, and if so the
// first values and the extent. X from 3 to 7 gives x0 = 3 and 5 columns, gaps included. On false
// the outputs may be only partly set and must not be used.
bool TCustom3DGridSeries::RegularIndexSize(long long& x0, long long& z0, long long& columns, long long& rows)
{
    TChartValueList* xs = XValues();
    TChartValueList* zs = ZValues();
    const double minX = xs->GetMinimum(), minZ = zs->GetMinimum();
    // Values beyond exact integers (infinite ones among them) have no regular column.
    constexpr double exact = 4503599627370496.0;  // 2^52
    const auto inRange = [](double v) { return std::abs(v) < exact; };
    // Tested before any rounding, so that the integer conversions and the differences below stay
    // in range. NaN fails the comparison too.
    if (!inRange(minX) || !inRange(minZ) || !inRange(xs->GetMaximum()) || !inRange(zs->GetMaximum())) return false;
    x0 = Rnd(minX);
    z0 = Rnd(minZ);
    columns = Rnd(xs->GetMaximum()) - x0 + 1;
    rows = Rnd(zs->GetMaximum()) - z0 + 1;
    // Far-apart values would ask for a huge sparse index: their distinct values serve instead.
    const long long limit = RegularIndexLimit(PointCount());
    // Dividing the limit avoids a product that could overflow. With a limit of 1000 and 9 rows, 99
    // columns pass (100 against 1000 / 10) and 100 do not.
    if (columns < 1 || rows < 1 || columns >= limit || rows >= limit || (columns + 1) > limit / (rows + 1)) return false;
    // A fine grid (steps below one) would lose nodes to rounding: its distinct values keep them.
    return WholeColumnCells() || !(RoundingJoinsValues(xs->Values(), PointCount()) || RoundingJoinsValues(zs->Values(), PointCount()));
}

void TCustom3DGridSeries::FillRegularIndex()
{
    long long x0 = 0, z0 = 0, columns = 0, rows = 0;
    if (!RegularIndexSize(x0, z0, columns, rows)) {
        FillIrregularIndex();
        return;
    }
    TChartValueList* xs = XValues();
    TChartValueList* zs = ZValues();
    const double minX = xs->GetMinimum(), minZ = zs->GetMinimum();
    xOffset_ = minX != 0 ? 1 : 0;
    zOffset_ = minZ != 0 ? 1 : 0;
    index_.Resize(static_cast<int>(columns), static_cast<int>(rows));
    const double* x = xs->Values();
    const double* z = zs->Values();
    const double maxX = xs->GetMaximum(), maxZ = zs->GetMaximum();
    const int count = PointCount();
    // Node (column, row) of the index sits at row * stride + column, rows and columns from 1.
    int* const cells = &index_.At(0, 0);
    // The origin folds the shift to 1-based positions into one constant. With x0 = 3, z0 = 2 and 5
    // columns, the stride is 6 and the origin -8, so the node X = 3, Z = 2 lands at -8 + 12 + 3 =
    // 7, which is row 1, column 1.
    const long long stride = columns + 1, origin = (1 - z0) * stride + 1 - x0;
    // Where several points share a node, the one with the highest number stays in the table.
    for (int i = 0; i < count; ++i) {
        // A NaN value has no place in the grid.
        if (!(x[i] >= minX && x[i] <= maxX && z[i] >= minZ && z[i] <= maxZ)) continue;
        // Whole numbers, the usual grid values, need no rounding call.
        auto column = static_cast<long long>(x[i]), row = static_cast<long long>(z[i]);
        // The cast cuts off the fraction, so a difference shows that rounding is needed: 2.6
        // becomes 2, differs, and is rounded to 3.
        if (static_cast<double>(column) != x[i]) column = Rnd(x[i]);
        if (static_cast<double>(row) != z[i]) row = Rnd(z[i]);
        cells[origin + row * stride + column] = i;
    }
    numXValues_ = static_cast<int>(columns);
    numZValues_ = static_cast<int>(rows);
}

namespace {

// Equality is exact, so values that differ only in their last bits count as separate columns.
std::vector<double> DistinctValues(const double* values, int count)
{
    std::vector<double> distinct;
    distinct.reserve(static_cast<std::size_t>(count));
    // NaN has no order: its points stay out of the index.
    for (int i = 0; i < count; ++i)
        if (!std::isnan(values[i])) distinct.push_back(values[i]);
    // Sorting must come first, because std::unique removes only adjacent duplicates.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    return distinct;
}

// The position counts from 0. A NaN equals nothing and so gives -1, as does any value not in the
// list.
int PositionOf(const std::vector<double>& sorted, double value)
{
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), value);
    return it != sorted.end() && *it == value ? static_cast<int>(it - sorted.begin()) : -1;
}

}  // namespace

// Tells whether two different values would share a column, as 1.1 and 1.2 do, while 1.2, 2.3 and
// 3.4 stay apart. Comparing neighbours in sorted order is enough, since rounding keeps the order.
bool TCustom3DGridSeries::RoundingJoinsValues(const double* values, int count)
{
    // Whole numbers, the usual grid values, keep their columns.
    const double* fraction = std::find_if(values, values + count, [](double v) { return v != std::floor(v) && !std::isnan(v); });
    if (fraction == values + count) return false;
    const std::vector<double> distinct = DistinctValues(values, count);
    for (std::size_t i = 1; i < distinct.size(); ++i)
        if (Rnd(distinct[i - 1]) == Rnd(distinct[i])) return true;
    return false;
}

// Works out the grid's extent from the values alone, without allocating the index. It must choose
// between rounding and distinct values the same way as FillGridIndex.
long long TCustom3DGridSeries::GridCellsNeeded()
{
    const int count = PointCount();
    if (count == 0) return 0;
    long long x0 = 0, z0 = 0, columns = 0, rows = 0;
    if (!irregularGrid_ && RegularIndexSize(x0, z0, columns, rows)) return columns * rows;
    return static_cast<long long>(DistinctValues(XValues()->Values(), count).size()) *
           static_cast<long long>(DistinctValues(ZValues()->Values(), count).size());
}

void TCustom3DGridSeries::Loaded()
{
    TCustom3DPaletteSeries::Loaded();
    if (TReadBudget::Reading()) TReadBudget::Spend(TReadItem::GridCells, GridCellsNeeded());
}

// Columns are ranks, so gaps vanish: X values 1, 1.5 and 4 become columns 1, 2 and 3. It also
// serves grids not marked irregular when RegularIndexSize refuses them.
void TCustom3DGridSeries::FillIrregularIndex()
{
    const int count = PointCount();
    const double* x = XValues()->Values();
    const double* z = ZValues()->Values();
    const std::vector<double> columns = DistinctValues(x, count);
    const std::vector<double> rows = DistinctValues(z, count);
    index_.Resize(static_cast<int>(columns.size()), static_cast<int>(rows.size()));
    for (int i = 0; i < count; ++i) {
        const int p = PositionOf(columns, x[i]), q = PositionOf(rows, z[i]);
        if (p >= 0 && q >= 0) index_.At(p + 1, q + 1) = i;
    }
    numXValues_ = static_cast<int>(columns.size());
    numZValues_ = static_cast<int>(rows.size());
}

void TCustom3DGridSeries::Assign(const TPersistent* source)
{
    // Set outright, so that the refill does not depend on the copied lists showing a different
    // count or change mark.
    if (dynamic_cast<const TCustom3DGridSeries*>(source)) indexStale_ = true;
    TCustom3DPaletteSeries::Assign(source);
}

void TCustom3DGridSeries::PrepareToDraw()
{
    TCustom3DPaletteSeries::PrepareToDraw();
    // Comes after the inherited preparation, so that any change of the points made there is still
    // picked up before drawing.
    if (IndexStale()) FillGridIndex();
}

void TCustom3DGridSeries::LoadFromSourceSeries(TCustomChartSeries* source)
{
    if (const auto* grid = dynamic_cast<const TCustom3DGridSeries*>(source)) {
        numXValues_ = grid->numXValues_;
        numZValues_ = grid->numZValues_;
    }
    TCustom3DPaletteSeries::LoadFromSourceSeries(source);
    RequestRepaint();
}

void TCustom3DGridSeries::NotifyDependents(TDependentChange code, int index)
{
    TCustom3DPaletteSeries::NotifyDependents(code, index);
    // Points added or removed, or moved along X or Z, show in IndexStale.
    if (code == TDependentChange::Cleared) indexStale_ = true;
}

void TCustom3DGridSeries::ClearPoints()
{
    TCustom3DPaletteSeries::ClearPoints();
    // A grid repeats its X values in every row, and the index refers to points by number, so the
    // points must stay in the order they were added.
    XValues()->SetOrder(loNone);
    indexStale_ = true;
}

// Each pixel takes three bytes and becomes one number with the first byte highest: bytes 1, 2, 3
// give 3 + 512 + 65536 = 66051. The caller must supply a pointer for each of the height rows, each
// with at least 3 * width bytes.
void TCustom3DGridSeries::AddPixelValues(int width, int height, const std::vector<const std::uint8_t*>& rows)
{
    SetNumXValues(width);
    SetNumZValues(height);
    // The size setters may have filled the grid with generated values, which must go before the
    // picture is written.
    ClearPoints();
    FillGridIndex();
    for (int x = 0; x < width; ++x)
        for (int z = 0; z < height; ++z) {
            const std::uint8_t* pixel = rows[static_cast<std::size_t>(z)] + 3 * x;
            SetGridValue(x, z, pixel[2] + pixel[1] * 256.0 + pixel[0] * 65536.0);
        }
}

// The count is per side, so 10 makes 100 points. Sampling is switched on only for the call, to let
// CanCreateValues pass; NoSamples still prevents it, and an OnGetYValue handler still supplies the
// heights.
void TCustom3DGridSeries::AddRandomSamples(int count, bool)
{
    if (count <= 0) return;
    const bool sampling = Sampling;
    Sampling = true;
    const TScopeGuard restore([this, sampling] { Sampling = sampling; });
    CreateGridValues(count, count);
}

bool TCustom3DGridSeries::FunctionAcceptsSource(const TChartSeries* source) const
{
    return dynamic_cast<const TCustom3DGridSeries*>(source) != nullptr;
}

// Cuts the palette's range into equal slices and notes for each how many bounds lie below it, so a
// lookup can start next to its entry. The palette must not be empty. Bounds 0, 10, 20, 40 give
// 1024 slices at 25.6 per unit; slice 300 stores 2, the index of bound 20.
TPaletteLookup::TPaletteLookup(const TCustom3DPalette& palette)
{
    for (const TGridPalette& entry : palette) {
        bounds_.push_back(entry.UpToValue);
        colors_.push_back(entry.Color);
    }
    const std::size_t n = bounds_.size();
    low_ = bounds_.front();
    const double span = bounds_.back() - low_;
    // Slices finer than the spacing of doubles near the bounds could start past a value of
    // theirs; such palettes are searched instead.
    const double magnitude = std::max(std::abs(low_), std::abs(bounds_.back()));
    // Leaving here keeps just the bounds and colours, with no slice table and no infinite end
    // bound.
    if (n < 2 || !std::isfinite(low_) || !std::isfinite(span) || !(span > 1e-9 * magnitude) ||
        !std::is_sorted(bounds_.begin(), bounds_.end()))
        return;
    const std::size_t slices = 256 * n;
    scale_ = static_cast<double>(slices) / span;
    // A last bound no value passes ends each step without a test of the count.
    bounds_.push_back(std::numeric_limits<double>::infinity());
    // One entry more than there are slices, because the last bound itself falls at position 1024
    // in a table of 1024 slices.
    below_.resize(slices + 1);
    std::size_t count = 0;
    for (std::size_t k = 0; k <= slices; ++k) {
        // Starts one slice early, so that rounding in the slice position cannot skip a bound; the
        // cost is at most a few extra steps.
        const double start = low_ + (static_cast<double>(k) - 1.0) / scale_;
        while (count < n && bounds_[count] < start) ++count;
        below_[k] = static_cast<std::uint32_t>(count);
    }
}

// True when a node's colour follows from its Y value and the palette alone. A non-empty list of
// point colours already makes it false, even if its entries are all clDefault.
bool ColorsByPaletteAlone(const TCustom3DPaletteSeries& series)
{
    const std::vector<TColor>* own = series.PointColors();
    return (!own || own->empty()) && !series.OnGetColor && !series.ColorEachPoint() && !series.UseColorRange() &&
           series.UsePalette() && !series.Palette().empty();
}

// A point's own colour wins over the colour by value or by series, and an OnGetColor handler comes
// last. The sliced lookup is used only without a handler, since the handler must be called for
// each point.
void FillNodeColors(TCustom3DPaletteSeries& series, std::vector<TColor>& colors)
{
    const int count = series.PointCount();
    colors.resize(static_cast<std::size_t>(count));
    const double* y = series.MandatoryList()->Values();
    const std::vector<TColor>* own = series.PointColors();
    // The list of own colours may be shorter than the point count; points beyond its end are
    // treated as clDefault.
    const int owned = own ? static_cast<int>(own->size()) : 0;
    const bool byValue = !series.ColorEachPoint() && (series.UseColorRange() || series.UsePalette());
    const bool byPalette = byValue && !series.UseColorRange() && !series.Palette().empty();
    if (byPalette && !series.OnGetColor) {
        const TPaletteLookup lookup(series.Palette());
        TColor* out = colors.data();
        for (int i = 0; i < count; ++i) {
            const TColor color = i < owned ? (*own)[static_cast<std::size_t>(i)] : clDefault;
            out[i] = color == clDefault ? lookup.Color(y[i]) : color;
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        TColor color = i < owned ? (*own)[static_cast<std::size_t>(i)] : clDefault;
        if (color == clDefault) color = byValue ? series.ValueColor(y[i]) : series.TCustom3DSeries::GetPointColor(i);
        // Called for points with their own colour too, with the colour chosen so far.
        if (series.OnGetColor) series.OnGetColor(&series, i, color);
        colors[static_cast<std::size_t>(i)] = color;
    }
}
