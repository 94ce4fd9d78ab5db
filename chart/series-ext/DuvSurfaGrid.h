#pragma once
// Palette series whose points are the nodes of a rectangular grid: point (X, Y, Z) is the node
// in column X and row Z with height Y. The grid index maps every (column, row) to the point
// stored there, so drawing walks cells and their corners without searching.
//
// What always holds: the index is one contiguous array of (rows + 1) x (columns + 1) point
// indexes, -1 for an empty node; column 0 and row 0 stay empty. A stale index is rebuilt
// before the next drawing.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/series-ext/DuvSurfaPalette.h"

using TChartSurfaceGetY = TEvent<double(TChartSeries* sender, int x, int z)>;

class TGridIndex {
public:
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // Columns 0 .. columns, rows 0 .. rows, all -1.
    void Resize(int columns, int rows);
    // Row by row: pictures and the depth-sorted cell walk read a row's nodes one after another.
    int At(int column, int row) const { return cells_[static_cast<std::size_t>(row) * stride_ + static_cast<std::size_t>(column)]; }
    int& At(int column, int row) { return cells_[static_cast<std::size_t>(row) * stride_ + static_cast<std::size_t>(column)]; }
    // The nodes of a row, columns 0 .. Columns().
    const int* Row(int row) const { return cells_.data() + static_cast<std::size_t>(row) * stride_; }
    bool Contains(int column, int row) const { return column >= 0 && row >= 0 && column <= columns_ && row <= rows_; }
    // The node at a place, -1 (as for an empty place) outside the grid.
    int NodeAt(int column, int row) const { return Contains(column, row) ? At(column, row) : -1; }

private:
    std::vector<int> cells_;
    int columns_ = 0, rows_ = 0;
    std::size_t stride_ = 1;
};

class TCustom3DGridSeries : public TCustom3DPaletteSeries {
    QB_CLASS(TCustom3DGridSeries, TCustom3DPaletteSeries)
public:
    explicit TCustom3DGridSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TCustom3DGridSeries>& p);

    int NumXValues() const { return numXValues_; }
    void SetNumXValues(int value);
    int NumZValues() const { return numZValues_; }
    void SetNumZValues(int value);
    // The sizes as the points give them, which a drawing would find: saved so, a chart saves the
    // same before and after its first drawing.
    int DataNumXValues();
    int DataNumZValues();
    bool IrregularGrid() const { return irregularGrid_; }
    void SetIrregularGrid(bool value) { ChangeBoolean(irregularGrid_, value); }
    TChartSurfaceGetY OnGetYValue;

    const TGridIndex& GridIndex() const { return index_; }
    // The index follows the X and Z values alone: new heights leave it as it is.
    bool IndexStale() const;
    int XOffset() const { return xOffset_; }
    int ZOffset() const { return zOffset_; }
    // Cell walk steps and the corners CellCorners found, in its order.
    int ColumnStep = 1, RowStep = 1;
    int Corners[4] = {-1, -1, -1, -1};
    bool Sampling = false;
    bool NoSamples = false;

    virtual void CreateGridValues(int numX, int numZ);
    virtual double GetGridSampleY(int x, int z);
    void SetGridValue(int x, int z, double y);
    bool CellCorners(int column, int row);
    void FillGridIndex();
    bool CanCreateValues() const;

    void Assign(const TPersistent* source) override;
    void PrepareToDraw() override;
    void LoadFromSourceSeries(TCustomChartSeries* source) override;
    void NotifyDependents(TDependentChange code, int index) override;
    void ClearPoints() override;
    void AddPixelValues(int width, int height, const std::vector<const std::uint8_t*>& rows) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void AddRandomSamples(int count) { AddRandomSamples(count, false); }
    bool FunctionAcceptsSource(const TChartSeries* source) const override;
    int DefaultSampleCount() const override { return numXValues_; }

    // A regular index larger than this many cells is built from the distinct values instead.
    static long long RegularIndexLimit(int pointCount) { return 16LL * pointCount + (1LL << 20); }

protected:
    // A surface read from a file spends its grid's cells from the read budget.
    void Loaded() override;
    // True where a regular grid's cells are one unit wide whatever the values (the colour grid):
    // values closer than one unit then share a column, as they always have.
    virtual bool WholeColumnCells() const { return false; }

private:
    // The regular index's origin and size; false when the values ask for the irregular one.
    bool RegularIndexSize(long long& x0, long long& z0, long long& columns, long long& rows);
    // Whether rounding to whole columns would put two distinct values in one column.
    static bool RoundingJoinsValues(const double* values, int count);
    // The cells FillGridIndex would make, worked out without making them.
    long long GridCellsNeeded();
    void FillRegularIndex();
    void FillIrregularIndex();
    // The index now holds the points as the X and Z lists are.
    void IndexCurrent();

    int numXValues_ = 10, numZValues_ = 10;
    bool irregularGrid_ = false;
    TGridIndex index_;
    bool indexStale_ = true;
    unsigned indexedX_ = 0, indexedZ_ = 0;
    int indexedCount_ = -1;
    int xOffset_ = 0, zOffset_ = 0;
};

// The colour of every point as GetPointColor gives it, for drawing loops that read an array.
void FillNodeColors(TCustom3DPaletteSeries& series, std::vector<TColor>& colors);

// The palette's colour of a value as ValueColor finds it (the first entry whose bound is not
// below the value, the last beyond them all, the first for NaN), for loops over every node. A
// table of equal slices between the first and the last bound gives for each slice how many
// bounds lie below the slice before it; the few bounds left are stepped over.
class TPaletteLookup {
public:
    // The palette holds at least one entry.
    explicit TPaletteLookup(const TCustom3DPalette& palette);
    TColor Color(double value) const;

private:
    std::vector<double> bounds_;
    std::vector<TColor> colors_;
    std::vector<std::uint32_t> below_;
    double low_ = 0, scale_ = 0;
};

inline TColor TPaletteLookup::Color(double value) const
{
    const std::size_t n = colors_.size();
    std::size_t found = 0;
    if (!(value > low_)) {
        found = 0;  // at or below the first bound, or NaN
    } else if (!below_.empty()) {
        const double slice = (value - low_) * scale_;
        found = slice < static_cast<double>(below_.size() - 1) ? below_[static_cast<std::size_t>(slice)] : below_.back();
        // Mostly no bound, seldom one, lies between the slice's count and the value.
        found += bounds_[found] < value ? 1 : 0;
        while (bounds_[found] < value) ++found;
    } else {
        found = static_cast<std::size_t>(std::lower_bound(bounds_.begin(), bounds_.end(), value) - bounds_.begin());
    }
    return colors_[std::min(found, n - 1)];
}

// The palette alone colours the points: no own colours, no colour event, no colour range.
bool ColorsByPaletteAlone(const TCustom3DPaletteSeries& series);
