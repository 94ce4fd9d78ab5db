#pragma once
// A grid series drawn as a 3D surface: every cell between four neighbouring nodes is a filled
// quadrilateral in the colour of its value, or its outline, or its corner dots, with optional
// side walls down to the lowest value. The water fall draws one strip per row instead, from
// each pair of neighbouring nodes down to the bottom of the vertical axis.
//
// What always holds: a drawing first computes, then paints. The screen positions of all nodes
// (the axis cache), the cell walk and the hidden-cell order are arrays filled once per drawing;
// the cell loop reads them and calls the canvas, nothing else per cell.
#include <memory>
#include <vector>

#include "chart/series-ext/DuvSurfaGrid.h"

class TDuvBlend;
class TCustomChart;

class TSurfaceSeries : public TCustom3DGridSeries {
    QB_CLASS(TSurfaceSeries, TCustom3DGridSeries)
public:
    explicit TSurfaceSeries(TComponent* owner = nullptr);
    ~TSurfaceSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TSurfaceSeries>& p);

    bool WireFrame() const { return wireFrame_; }
    void SetWireFrame(bool value);
    bool DotFrame() const { return dotFrame_; }
    void SetDotFrame(bool value);
    bool FastBrush() const { return fastBrush_; }
    void SetFastBrush(bool value) { ChangeBoolean(fastBrush_, value); }
    bool HideCells() const { return hideCells_; }
    void SetHideCells(bool value) { ChangeBoolean(hideCells_, value); }
    bool SmoothPalette() const { return smoothPalette_; }
    void SetSmoothPalette(bool value) { ChangeBoolean(smoothPalette_, value); }
    TDuvBrush* SideBrush() const { return sideBrush_.get(); }
    void SetSideBrush(const TDuvBrush* value) { sideBrush_->Assign(value); }
    TDuvHiddenPen* SideLines() const { return sideLines_.get(); }
    void SetSideLines(const TDuvHiddenPen* value) { sideLines_->Assign(value); }
    bool WaterFall() const { return waterFall_; }
    void SetWaterFall(bool value) { ChangeBoolean(waterFall_, value); }
    TDuvPen* WaterLines() const { return waterLines_.get(); }
    void SetWaterLines(const TDuvPen* value) { waterLines_->Assign(value); }

    // The cell walk of the next drawing: columns (outer) and rows (inner) in visiting order.
    // ColumnStep and RowStep then hold the walk steps of the cells.
    struct TDrawOrder {
        std::vector<int> Columns, Rows;
        bool ColumnsForward = true;  // columns visited upwards
        bool RowsForward = true;     // rows visited upwards
    };
    const TDrawOrder& CalcDrawOrder();
    const TDrawOrder& DrawOrder() const { return order_; }

    // One cell of the hidden-cell order: the Z value of its node [column][row].
    struct TCell {
        double Z;
        int Column, Row;
        bool Complete;
    };
    // The view is near the front or the back, where cells are drawn sorted by depth.
    bool UsesHiddenCellOrder() const;
    // The complete cells of the walk (the ones drawn), sorted by Z.
    const std::vector<TCell>& CalcHiddenCells();

    // Screen X, Y and depth of every node, filled by PrepareAxisCache.
    const std::vector<int>& ScreenX() const { return screenX_; }
    const std::vector<int>& ScreenY() const { return screenY_; }
    const std::vector<int>& ScreenZ() const { return screenZ_; }
    TPoint CalcPointXY(int index) const { return {screenX_[static_cast<std::size_t>(index)], screenY_[static_cast<std::size_t>(index)]}; }
    bool FillCellPoints(int column, int row);
    void ProjectCell(int z0, int z1, TPoint projected[4]);
    // Corner 0's point of the complete cell whose projected quadrilateral holds the pixel; -1
    // when none. Rows are searched from the front towards the back.
    int CellAtPoint(int x, int y);

    virtual void DrawCell(int column, int row);
    virtual void DrawSidePlane(const TPoint points[4], int z0, int z1);
    virtual void PrepareAxisCache();
    virtual bool UsesFullRotation();
    virtual bool SidesVisible() const;

    void Assign(const TPersistent* source) override;
    std::string GetEditorClassName() const override { return "TSurfaceSeriesEditor"; }
    void AssignFormat(const TCustomChartSeries* source) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void DrawAllPoints() override;
    void DrawPoint(int index) override;
    void ApplySubGalleryStyle(int index) override;
    int PointAtScreen(int x, int y) override;
    void SetGalleryLook() override;

    // The point colour the cell shows: the node with the smaller column and the larger row.
    static int ColourCorner(int columnStep, int rowStep);

protected:
    // A descendant that overrides DrawCell sets this, so the cell loops call it; otherwise they
    // call the own cell drawing directly.
    bool CellDrawingOverridden = false;
    TPoint CellPoints[4];
    // A descendant drawing in the X/Z plane puts the Z positions here after PrepareAxisCache.
    std::vector<int>& CachedScreenY() { return screenY_; }

private:
    void PaintCell(int column, int row);
    void PaintSurfaceCell(TCanvas3D& canvas, TColor color);
    void PaintWaterFallStrip(TCanvas3D& canvas, TColor color);
    void SetCellColor(TCanvas3D& canvas, TColor color);
    TColor NodeColor(int index) const { return colors_[static_cast<std::size_t>(index)]; }
    void FillNodeColors();
    void WalkCells();
    void DrawSides(bool frontPass);
    void DrawSideAlongColumn(TCanvas3D& canvas, int column, int base);
    void DrawSideAlongRow(TCanvas3D& canvas, int row, int base);
    void DrawHoverMark(TCanvas3D& canvas);
    void ApplyCellPenAndBrush(TCanvas3D& canvas);

    bool wireFrame_ = false, dotFrame_ = false, fastBrush_ = false, hideCells_ = true, smoothPalette_ = false;
    bool waterFall_ = false;
    std::unique_ptr<TDuvBrush> sideBrush_;
    std::unique_ptr<TDuvHiddenPen> sideLines_;
    std::unique_ptr<TDuvPen> waterLines_;

    TDrawOrder order_;
    std::vector<TCell> cells_;
    std::vector<int> screenX_, screenY_, screenZ_;
    std::vector<TColor> colors_;
    TPointArray polygon_;
    // Per drawing.
    bool singleColor_ = false;
    QPainter* fastPainter_ = nullptr;
    TDuvBlend* blend_ = nullptr;
    int bottom_ = 0;
};

class TWaterFallSeries : public TSurfaceSeries {
    QB_CLASS(TWaterFallSeries, TSurfaceSeries)
public:
    explicit TWaterFallSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TWaterFallSeries>& p);

    void Assign(const TPersistent* source) override;
    std::string GetEditorClassName() const override { return "TWaterFallEditor"; }
    void SetGalleryView3D(bool value) override;
};

void DuvSurfaSurfaceInitialization();
