#pragma once
// A grid surface painted in bands of colour between consecutive palette values: every cell is
// cut into four triangles about its centre and each triangle into the parts that lie in each
// band. The bands follow the surface in 3D, lie flat at one height (UseYPosition), or, in a 2D
// chart, lie in the X/Z plane with Z on the vertical axis. Band pens draw the level lines; the
// side walls are banded too.
//
// What always holds: palette entry i >= 1 paints the band [entry i-1, entry i] in its colour;
// nothing is painted below entry 0 or above the last entry. A borrowed grid (the filled contour)
// is read in place and never changed or freed by this series.
#include <memory>

#include "chart/series-ext/DuvSurfaLevels.h"
#include "chart/series-ext/DuvSurfaSurface.h"

class TIsoSurfaceSeries;

class TSurfaceSides : public TPersistent {
    QB_CLASS(TSurfaceSides, TPersistent)
public:
    explicit TSurfaceSides(TIsoSurfaceSeries* series = nullptr);
    ~TSurfaceSides() override;
    static void DeclareProperties(TPropertyDeclarer<TSurfaceSides>& p);

    // The series' side brush.
    TDuvBrush* Brush() const;
    void SetBrush(const TDuvBrush* value);
    bool Levels() const { return levels_; }
    void SetLevels(bool value);
    TDuvHiddenPen* Pen() const { return pen_.get(); }
    void SetPen(const TDuvHiddenPen* value) { pen_->Assign(value); }
    void Assign(const TPersistent* source) override;

private:
    TIsoSurfaceSeries* series_;
    bool levels_ = true;
    std::unique_ptr<TDuvHiddenPen> pen_;
};

// The grid of another series, read in place: values, grid index and point colours.
struct TIsoBorrowedGrid {
    const double* X = nullptr;
    const double* Y = nullptr;
    const double* Z = nullptr;
    int Count = 0;
    const TGridIndex* Index = nullptr;
    const std::vector<TColor>* Colors = nullptr;  // none: no point has a colour of its own
};

class TIsoSurfaceSeries : public TSurfaceSeries {
    QB_CLASS(TIsoSurfaceSeries, TSurfaceSeries)
public:
    explicit TIsoSurfaceSeries(TComponent* owner = nullptr);
    ~TIsoSurfaceSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TIsoSurfaceSeries>& p);

    TDuvPen* BandPen() const { return bandPen_.get(); }
    void SetBandPen(const TDuvPen* value) { bandPen_->Assign(value); }
    TSurfaceSides* Sides() const { return sides_.get(); }
    void SetSides(const TSurfaceSides* value) { sides_->Assign(value); }
    bool UseYPosition() const { return useYPosition_; }
    void SetUseYPosition(bool value) { ChangeBoolean(useYPosition_, value); }
    double YPosition() const { return yPosition_; }
    void SetYPosition(double value) { ChangeDouble(yPosition_, value); }

    // Draws another series' grid instead of the own points until detached (none).
    void BorrowGrid(const TIsoBorrowedGrid* grid) { borrowed_ = grid; }
    const TIsoBorrowedGrid* BorrowedGrid() const { return borrowed_; }

    // Where (x, z) lands in the plane of a 2D chart: x through the horizontal axis, z through the
    // vertical. Read once per drawing; a series that bends the grid answers its own.
    virtual TLevelMapping IsoMapping() const;
    TPoint CalcIsoPoint(double x, double z) const { return IsoMapping().Point(x, z); }

    std::string GetEditorClassName() const override { return "TIsoSurfaceEditor"; }
    void AssignFormat(const TCustomChartSeries* source) override;
    void DrawAllPoints() override;
    double MaxYValue() override;
    double MinYValue() override;
    void DrawCell(int column, int row) override;
    void DrawSidePlane(const TPoint points[4], int z0, int z1) override;
    void PrepareAxisCache() override;
    bool UsesFullRotation() override { return false; }
    bool SidesVisible() const override;
    void SetGalleryLook() override;

private:
    // The bands and band lines of the cell of four point indexes; false when none is drawn
    // because the cell lies outside the palette.
    bool DrawBands(const int corners[4]);
    void DrawBandPolygon(const TLevelValuedPoint* points, int high);
    void DrawBandLine(const TLevelPoint& a, const TLevelPoint& b, double level);
    void ApplyEntryBrush(TCanvas3D& canvas, const TGridPalette& entry);
    void DrawBorrowedGrid();
    void DrawPlainBorrowedCell(const int corners[4], TColor color);
    int HeightOf(double value) const;

    std::unique_ptr<TDuvPen> bandPen_;
    std::unique_ptr<TSurfaceSides> sides_;
    bool useYPosition_ = false;
    double yPosition_ = 0;
    const TIsoBorrowedGrid* borrowed_ = nullptr;

    // Per drawing.
    TLevelDifs* levels_ = nullptr;
    const double *x_ = nullptr, *y_ = nullptr, *z_ = nullptr;
    TLevelMapping map_;
    // Along the depth axis (3D), or in one plane: the chart's (2D) or a flat mapping's depth.
    bool view3D_ = true, flatIn3D_ = false, pixelOffset_ = false, brushPicture_ = false;
    int yPositionPixel_ = 0;
    std::vector<TPoint3D> polygon3D_;
    TPointArray polygon_;
};

void DuvSurfaIsoInitialization();
