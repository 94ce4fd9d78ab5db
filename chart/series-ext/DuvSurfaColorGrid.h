#pragma once
// A grid series shown as a flat map of coloured cells: X along the horizontal axis, Z along the
// vertical axis, the Y value of a node only decides its cell's colour. A regular grid is painted
// through a picture of one pixel per visible cell stretched over its rectangle; an irregular
// grid cell by cell. The grid can also lie on one of three planes of a 3D chart.
//
// What always holds: the cell picture is rebuilt only when the data, the palette or the visible
// cell range changed since it was made; a missing node or a null colour leaves its pixel (and
// every white pixel of that picture) transparent.
#include <QImage>
#include <memory>

#include "chart/series-ext/DuvSurfaGrid.h"

class TGraphic;

// The planes' names for chart files.
inline const TEnumInfo& EnumTypeInfo(TCanvas3DPlane)
{
    static const TEnumInfo info = TEnumInfo::FromList("TCanvas3DPlane", "cpX, cpY, cpZ");
    return info;
}

class TColorGridSeries : public TCustom3DGridSeries {
    QB_CLASS(TColorGridSeries, TCustom3DGridSeries)
public:
    explicit TColorGridSeries(TComponent* owner = nullptr);
    ~TColorGridSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TColorGridSeries>& p);

    bool CenteredPoints() const { return centeredPoints_; }
    void SetCenteredPoints(bool value) { ChangeBoolean(centeredPoints_, value); }
    bool SmoothBitmap() const { return smoothBitmap_; }
    void SetSmoothBitmap(bool value) { ChangeBoolean(smoothBitmap_, value); }
    TCanvas3DPlane DrawPlane3D() const { return drawPlane3D_; }
    void SetDrawPlane3D(TCanvas3DPlane value);
    int DrawPosition() const { return drawPosition_; }
    void SetDrawPosition(int value) { ChangeInteger(drawPosition_, value); }
    TDuvHiddenPen* Frame() const { return frame_.get(); }
    void SetFrame(const TDuvHiddenPen* value) { frame_->Assign(value); }
    int XGridEvery() const { return xGridEvery_; }
    void SetXGridEvery(int value) { ChangeInteger(xGridEvery_, value); }
    int ZGridEvery() const { return zGridEvery_; }
    void SetZGridEvery(int value) { ChangeInteger(zGridEvery_, value); }

    // Refills the series from the picture: X 1..width, Z 1..height, centred, each point in its
    // pixel's colour. A picture too large for memory raises Exception and changes nothing.
    void LoadFromBitmap(const QImage& picture);
    void LoadFromBitmap(const TGraphic& graphic);

    // The visible cells of the last picture, as grid columns and rows (from 1), and the picture.
    struct TCellRange {
        int FirstColumn = 0, LastColumn = -1, FirstRow = 0, LastRow = -1;
        bool operator==(const TCellRange&) const = default;
    };
    const TCellRange& VisibleCells() const { return range_; }
    const QImage& Bitmap() const { return bitmap_; }
    bool BitmapTransparent() const { return transparent_; }
    int BitmapBuilds() const { return builds_; }
    // Where the grid lies: the rectangle of the visible cells, in pixels.
    TRect BitmapScreenRect() const { return screenRect_; }
    int DrawPositionPixel() const;

    std::string GetEditorClassName() const override { return "TColorGridEditor"; }
    void AssignFormat(const TCustomChartSeries* source) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void DrawAllPoints() override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void NotifyDependents(TDependentChange code, int index) override;
    void ApplySubGalleryStyle(int index) override;
    double MaxXValue() override;
    double MaxYValue() override { return MaxZValue(); }
    double MaxZValue() override;
    double MinXValue() override;
    double MinYValue() override { return MinZValue(); }
    double MinZValue() override;
    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    int PointAtScreen(int x, int y) override;
    void PaletteChanged() override { bitmapDirty_ = true; }
    void SetGalleryView3D(bool value) override;
    void SetGalleryLook() override;

protected:
    bool WholeColumnCells() const override { return true; }

private:
    bool Irregular() const { return IrregularGrid(); }
    double CenteredMin(double value) const { return centeredPoints_ ? value - 0.5 : value; }
    double Spacing(const TChartValueList& list) const;
    // The axis extent of the X or Z values: cells reach past the last value.
    double LowExtent(TChartValueList& list) const;
    double HighExtent(TChartValueList& list) const;
    TCellRange CalcVisibleCells() const;
    void BuildBitmap(const TCellRange& range);
    void DrawBitmap(TCanvas3D& canvas);
    void DrawCells(TCanvas3D& canvas);
    TRect CellRect(int column, int row) const;
    void DrawGridLines(TCanvas3D& canvas);
    void DrawFrame(TCanvas3D& canvas);
    // The value of the first node of a column (row), NaN when the column (row) is empty.
    double ColumnValue(int column) const;
    double RowValue(int row) const;
    int HorizPos(double value) const;
    int VertPos(double value) const;

    bool centeredPoints_ = false, smoothBitmap_ = false;
    TCanvas3DPlane drawPlane3D_ = cpZ;
    int drawPosition_ = 0;
    std::unique_ptr<TDuvHiddenPen> frame_;
    int xGridEvery_ = 1, zGridEvery_ = 1;

    QImage bitmap_;
    bool bitmapDirty_ = true, transparent_ = false, builtClear_ = false;
    TCellRange range_;
    TRect screenRect_;
    int builds_ = 0;
    std::vector<TColor> colors_;
};

void DuvSurfaColorGridInitialization();
