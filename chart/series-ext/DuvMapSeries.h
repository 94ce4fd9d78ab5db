#pragma once
// Maps: a list of polygon shapes, each with its own outline points, a value Z that picks its
// palette colour, a label and a code. Point i of the map stands for shape i: the map's Z list
// holds the shapes' values, its labels their texts and its colour list their own colours; the
// outline of each shape lives in a small internal series of its own.
//
// What always holds between operations: the map has exactly as many points as shapes, and shape
// i is paired with point i (adding, deleting, swapping or loading keeps the pairs). The screen
// caches (outline pixels of every shape in one array, boxes, centroids and the hit grid) are
// made once per drawing, or on the first hit test after the points or the axes changed.
#include <memory>
#include <string>
#include <vector>

#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series/RuRazaziPointer.h"
#include "platform/core/Collection.h"

class TMapSeries;
class TBackImage;
class TDuvPicture;
class TDuvPolygon;

QB_ENUM(TMapMarksText, mtLabel, mtCode, mtBoth)
QB_ENUM(TMapRenderMode, rmDefault, rm2D, rm3D)

// The outline of one shape. It has no owner and no chart; Tag is its shape.
class TPolygonSeries : public TChartSeries {
    QB_CLASS(TPolygonSeries, TChartSeries)
public:
    explicit TPolygonSeries(TDuvPolygon* shape = nullptr);
    TDuvPolygon* Shape() const { return shape_; }

    void RequestRepaint() override;
    void SetActive(bool value) override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    void NotifyDependents(TDependentChange code, int index) override;
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    void SetSeriesColor(TColor value) override;
    void FillSampleValues(int) override {}

private:
    TDuvPolygon* shape_;
};

class TDuvPolygon : public TCollectionItem {
    QB_CLASS(TDuvPolygon, TCollectionItem)
public:
    explicit TDuvPolygon(TCollection* collection = nullptr);
    ~TDuvPolygon() override;
    static void DeclareProperties(TPropertyDeclarer<TDuvPolygon>& p);

    // The map this shape belongs to; none once detached.
    TMapSeries* Map() const { return map_; }
    void Detach() { map_ = nullptr; }
    TPolygonSeries& Points() const { return *series_; }
    int AddXY(double x, double y) { return series_->AddPointXY(x, y); }

    TDuvBrush* GetBrush() const { return &series_->Brush(); }
    void SetBrush(const TDuvBrush* value) { series_->SetBrush(value); }
    TDuvPen* GetPen() const { return &series_->Pen(); }
    void SetPen(const TDuvPen* value) { series_->SetPen(value); }
    bool Closed() const { return closed_; }
    void SetClosed(bool value);
    const std::string& Code() const { return code_; }
    void SetCode(const std::string& value);
    TColor Color() const;
    void SetColor(TColor value);
    bool ColorStored() const;
    TDuvGradient* GetGradient();
    TDuvGradient* PeekGradient() const { return gradient_.get(); }
    void SetGradient(const TDuvGradient* value);
    bool ParentBrush() const { return parentBrush_; }
    void SetParentBrush(bool value);
    bool ParentPen() const { return parentPen_; }
    void SetParentPen(bool value);
    // The picture of the shape's legend symbol; made on first read.
    TBackImage* GetPicture() const;
    TBackImage* PeekPicture() const;
    void SetPicture(const TDuvPicture* value);
    float Size() const { return size_; }
    void SetSize(float value);
    std::string Text() const;
    void SetText(const std::string& value);
    int Transparency() const { return transparency_; }
    void SetTransparency(int value);
    bool Transparent() const;
    void SetTransparent(bool value);
    double Z() const;
    void SetZ(double value);

    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

private:
    void Repaint() const;

    TMapSeries* map_ = nullptr;
    std::unique_ptr<TPolygonSeries> series_;
    std::unique_ptr<TDuvGradient> gradient_;
    bool closed_ = true, parentBrush_ = true, parentPen_ = true;
    std::string code_;
    float size_ = 0;
    int transparency_ = 0;
};

class TDuvPolygonList : public TCollection {
    QB_CLASS(TDuvPolygonList, TCollection)
public:
    explicit TDuvPolygonList(TMapSeries* map = nullptr);
    TMapSeries* Map() const { return map_; }
    TDuvPolygon* Polygon(int index) const { return static_cast<TDuvPolygon*>(Items(index)); }
    TDuvPolygon* AddPolygon();
    void ExchangePolygons(int a, int b) { Exchange(a, b); }
    // Frees count shapes from start, each detached first so no map point goes with it.
    void FreeRange(int start, int count);

protected:
    void Update(TCollectionItem* item) override;

private:
    TMapSeries* map_;
};

class TMapMarks : public TPersistent {
    QB_CLASS(TMapMarks, TPersistent)
public:
    explicit TMapMarks(TMapSeries* series = nullptr) : series_(series) {}
    static void DeclareProperties(TPropertyDeclarer<TMapMarks>& p);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { Change(autoSize_, value); }
    bool Centroid() const { return centroid_; }
    void SetCentroid(bool value) { Change(centroid_, value); }
    TMapMarksText TextStyle() const { return textStyle_; }
    void SetTextStyle(TMapMarksText value) { Change(textStyle_, value); }
    bool Uppercase() const { return uppercase_; }
    void SetUppercase(bool value) { Change(uppercase_, value); }
    void Assign(const TPersistent* source) override;

private:
    template <class V>
    void Change(V& field, V value)
    {
        if (field == value) return;
        field = value;
        Repaint();
    }
    void Repaint() const;
    TMapSeries* series_;
    bool autoSize_ = true, centroid_ = true, uppercase_ = false;
    TMapMarksText textStyle_ = mtLabel;
};

// Where the mark of a shape goes and at which font size; Skip when it gets none.
struct TMapMarkPlace {
    bool Skip = false;
    TPoint LeftTop;
    int Width = 0, Height = 0;
    double FontSize = 0;  // 0: the font as it is
};

struct TDoublePoint {
    double X = 0, Y = 0;
};
// The area-weighted centroid in full precision: one point gives itself, two their midpoint,
// no area (0, 0).
TDoublePoint ShapeCentroid(const TPoint* points, int count);

class TMapSeries : public TCustom3DPaletteSeries {
    QB_CLASS(TMapSeries, TCustom3DPaletteSeries)
public:
    explicit TMapSeries(TComponent* owner = nullptr);
    ~TMapSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TMapSeries>& p);

    TDuvPolygonList* Shapes() const { return shapes_.get(); }
    void SetShapes(const TDuvPolygonList* value) { shapes_->Assign(value); }
    TDuvPolygon* Shape(int index) const { return shapes_->Polygon(index); }
    TDuvEmboss* Emboss() const { return emboss_.get(); }
    void SetEmboss(const TDuvEmboss* value) { emboss_->Assign(value); }
    TDuvShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(const TDuvShadow* value) { shadow_->Assign(value); }
    TMapMarks* MapMarks() const { return mapMarks_.get(); }
    void SetMapMarks(const TMapMarks* value) { mapMarks_->Assign(value); }
    // Made on first read (0.1 axis units); assigning none frees it.
    TSeriesPointer* GetPointer();
    TSeriesPointer* PeekPointer() const { return pointer_.get(); }
    void SetPointer(const TSeriesPointer* value);
    float PointSize() const;
    void SetPointSize(float value);
    TMapRenderMode RenderMode() const { return renderMode_; }
    void SetRenderMode(TMapRenderMode value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    // Whether shape index is drawn: its value box meets the axis ranges (touching counts).
    bool ShapeVisible(int index);
    // The screen caches for the axes as they stand.
    void RefreshScreenCaches();
    // The cached outline pixels of shape index (the caches must be fresh).
    const TPoint* ScreenPoints(int index) const { return screenPoints_.data() + screenStart_[static_cast<std::size_t>(index)]; }
    int ScreenCount(int index) const
    {
        return screenStart_[static_cast<std::size_t>(index) + 1] - screenStart_[static_cast<std::size_t>(index)];
    }
    const TRect& ScreenBounds(int index) const { return bounds_[static_cast<std::size_t>(index)]; }
    TDoublePoint ScreenCentroid(int index) const { return centroids_[static_cast<std::size_t>(index)]; }
    // The caches go stale: an outline or a setting that moves pixels changed.
    void InvalidateScreenCaches()
    {
        cachesValid_ = false;
        valuesValid_ = false;
    }
    // Where the mark of shape index goes, given the measured mark size and the marks font size.
    TMapMarkPlace PlaceMark(int index, int width, int height, double fontSize);
    // The point size in pixels (pointer size in axis units converted), rounded, plus one.
    int PointerHitSize();

    TChartValueList* PaletteValueList() const override { return ZValues(); }
    double GetMandatoryValue(int index) const override { return ZValues()->GetValueAt(index); }
    void DefineProperties(TFiler& filer) override;
    void Assign(const TPersistent* source) override;
    std::string GetEditorClassName() const override { return "TMapSeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void GetPointScreenXY(int index, int& x, int& y) override;
    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    void FreeDrawCache(TChartAxis* axis) override;
    void FireBeforeDrawValues() override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void DrawAllPoints() override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void DrawPoint(int index) override;
    void GetPointLabel(int index, std::string& text) const override;
    void ApplySubGalleryStyle(int index) override;
    int AddPointXY(double x, double y, const std::string& label = {}, TColor color = clDefault) override;
    void ClearPoints() override;
    void DeletePoint(int index) override;
    void DeletePoints(int start, int quantity, bool renumber = false) override;
    double MaxXValue() override;
    double MaxYValue() override;
    double MinXValue() override;
    double MinYValue() override;
    int PointAtScreen(int x, int y) override;
    void SetGalleryView3D(bool value) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void SwapPoints(int i, int j) override;

protected:
    void Loaded() override;

private:
    friend class TDuvPolygon;
    friend class TDuvPolygonList;
    // Removes point index without touching the shapes (a freed shape takes its point with it).
    void DeletePointOnly(int index);
    double Extreme(bool x, bool maximum);
    int ShapeDepth(int index);
    TPointArray ProjectedAt(int index, int z) const;
    void DrawShadows(TDuvShadow& shadow);
    void RefreshShapeValues();
    // Whether shapes outside the axis ranges are left out, and whether a value box meets them.
    bool ClipsShapes() const;
    bool BoxMeetsAxes(double left, double right, double bottom, double top) const;
    void BuildHitGrid();
    bool HitsShape(int index, int x, int y);

    std::unique_ptr<TDuvPolygonList> shapes_;
    std::unique_ptr<TDuvEmboss> emboss_;
    std::unique_ptr<TDuvShadow> shadow_;
    std::unique_ptr<TMapMarks> mapMarks_;
    std::unique_ptr<TSeriesPointer> pointer_;
    TMapRenderMode renderMode_ = rmDefault;
    bool transparent_ = false;
    bool addingShape_ = false;

    // The shapes' values one after another (shape i from screenStart_[i] to screenStart_[i + 1]),
    // with each shape's value box and whether it is active: copied when a shape changes, so that
    // an axis change converts one array instead of visiting every shape's own lists.
    bool valuesValid_ = false;
    std::vector<double> valueXs_, valueYs_;
    struct TShapeFacts {
        double Left = 0, Right = 0, Bottom = 0, Top = 0;
        bool Active = false;
    };
    std::vector<TShapeFacts> shapeFacts_;
    // The screen caches: every shape's pixels at the places of its values, sphere points in rm3D,
    // boxes, centroids.
    bool cachesValid_ = false;
    TRect cachedChartRect_;
    double cachedRanges_[4] = {0, 0, 0, 0};
    std::vector<TPoint> screenPoints_;
    std::vector<TPoint3D> spherePoints_;
    std::vector<int> screenStart_;
    std::vector<TRect> bounds_;
    std::vector<TDoublePoint> centroids_;
    // Per shape: active, with points and inside the axis ranges, as the caches were made (the
    // hit test reads no shape object but the one it answers).
    std::vector<unsigned char> shown_;
    bool cachedClip_ = true;
    // The hit grid: cells over the union of the boxes, each listing the shapes whose box meets it.
    bool gridValid_ = false;
    TRect gridArea_;
    int gridColumns_ = 0, gridRows_ = 0, cellSize_ = 1;
    std::vector<int> cellStart_, cellShapes_;
    // Shapes tried outside the grid, ascending: one-point shapes (their pointer reaches beyond
    // their box) and shapes whose box spans too many cells to list.
    std::vector<int> looseShapes_;
    // While all shapes are drawn: the pen and brush last assigned to the canvas (none when
    // unknown), so that shapes sharing them do not assign them again.
    void AssignShapeBrush(TCanvas3D& canvas, TDuvBrush& brush, TColor color);
    bool drawingAll_ = false;
    const TDuvPen* penOnCanvas_ = nullptr;
    const TDuvBrush* brushOnCanvas_ = nullptr;
    // The outline handed to the canvas and the pixels of each axis, kept from draw to draw.
    TPointArray outline_;
    std::vector<int> xPixels_, yPixels_;
};

void DuvMapSeriesInitialization();
void DuvMapSeriesFinalization();
