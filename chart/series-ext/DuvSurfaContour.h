#pragma once
// The level lines of a grid of Y values over X and Z: for each level the lines along which the
// grid's surface crosses it, joined into polylines and drawn flat at one height (3D) or in the
// X/Z plane (2D, Z on the vertical axis). The bands between levels can be filled through an
// inner iso-surface series, the lines labelled with their value, smoothed, and framed.
//
// What always holds: the lines of every level are a cache, rebuilt before the next drawing after
// any change of the data, the levels, the palette or ColorEachPoint, and not otherwise. The
// levels in use are the levels in collection order, leaving out each level equal to the level
// in use before it. The inner fill series never joins the chart's series list.
#include <functional>
#include <memory>

#include "chart/series-ext/DuvSurfaIso.h"
#include "chart/series-ext/DuvSurfaLevels.h"
#include "chart/series/RuRazaziPointer.h"
#include "platform/core/Collection.h"

class TContourSeries;
class TContourLevels;

class TContourLevel : public TCollectionItem {
    QB_CLASS(TContourLevel, TCollectionItem)
public:
    explicit TContourLevel(TCollection* collection = nullptr);
    ~TContourLevel() override;
    static void DeclareProperties(TPropertyDeclarer<TContourLevel>& p);

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    // Made on first read, in the colour the level draws with.
    TDuvPen* Pen();
    TDuvPen* PeekPen() const { return pen_.get(); }
    // None frees the own pen.
    void SetPen(const TDuvPen* value);
    bool HasOwnPen() const { return pen_ != nullptr; }
    const std::string& Text() const { return text_; }
    void SetText(const std::string& value);
    double UpToValue() const { return upToValue_; }
    void SetUpToValue(double value);

    // The colour the level is drawn with: its own, else the chart palette's (ColorEachPoint),
    // else the palette or colour range's, else the series colour.
    TColor ActualColor() const { return ActualColorAt(Index()); }
    // The same for a level whose index the caller knows (finding the index walks the list).
    TColor ActualColorAt(int index) const;
    TContourSeries* Series() const;

    // The polylines of the last build.
    TLevelSegments Segments;
    int SegmentCount() const { return static_cast<int>(Segments.size()); }

    void Assign(const TPersistent* source) override;

private:
    friend class TContourSeries;
    friend class TContourLevels;
    void Repaint() const;
    TColor color_ = clDefault;
    std::unique_ptr<TDuvPen> pen_;
    std::string text_;
    double upToValue_ = 0;
};

class TContourLevels : public TCollection {
    QB_CLASS(TContourLevels, TCollection)
public:
    explicit TContourLevels(TContourSeries* series = nullptr);
    TContourLevel* GetLevel(int index) const { return static_cast<TContourLevel*>(Items(index)); }
    TContourLevel* AddLevel(TColor color, double value);

protected:
    void Notify(TCollectionItem* item, bool added) override;

private:
    TContourSeries* series_;
};

class TContourMarks : public TPersistent {
    QB_CLASS(TContourMarks, TPersistent)
public:
    explicit TContourMarks(TContourSeries* series = nullptr) : series_(series) {}
    static void DeclareProperties(TPropertyDeclarer<TContourMarks>& p);

    bool AntiOverlap() const { return antiOverlap_; }
    void SetAntiOverlap(bool value) { Change(antiOverlap_, value); }
    bool AtSegments() const { return atSegments_; }
    void SetAtSegments(bool value) { Change(atSegments_, value); }
    bool ColorLevel() const { return colorLevel_; }
    void SetColorLevel(bool value) { Change(colorLevel_, value); }
    int Margin() const { return margin_; }
    void SetMargin(int value) { Change(margin_, value); }
    int Density() const { return density_; }
    // Stores at least 1.
    void SetDensity(int value) { Change(density_, std::max(1, value)); }
    // The series' Marks.Visible.
    bool Visible() const;
    void SetVisible(bool value);
    void Assign(const TPersistent* source) override;

private:
    template <class V>
    void Change(V& field, V value);
    TContourSeries* series_;
    bool antiOverlap_ = false, atSegments_ = true, colorLevel_ = false;
    int margin_ = 0, density_ = 4;
};

class TSmoothPoints : public TPersistent {
    QB_CLASS(TSmoothPoints, TPersistent)
public:
    static constexpr int Factor = 4;
    explicit TSmoothPoints(TContourSeries* series = nullptr) : series_(series) {}
    static void DeclareProperties(TPropertyDeclarer<TSmoothPoints>& p);

    bool Active() const { return active_; }
    void SetActive(bool value);
    bool Interpolate() const { return interpolate_; }
    void SetInterpolate(bool value);
    void Assign(const TPersistent* source) override;

private:
    TContourSeries* series_;
    bool active_ = false, interpolate_ = false;
};

// The points of a polyline smoothed by a B-spline: points x Factor fragments (at most 600),
// fragments + 1 points.
void SmoothLevelPoints(const TPointFloatArray& points, bool interpolate, TPointFloatArray& result);

// The angle in degrees of a label on the chord from one screen point to another: across the
// chord, turned by 180 where the text would stand upside down.
double LevelLabelAngle(const TPointFloat& from, const TPointFloat& to);

using TOnBeforeDrawLevelEvent = TEvent<void(TContourSeries* sender, int levelIndex)>;
using TOnGetLevelEvent = TEvent<void(TContourSeries* sender, int levelIndex, double& value, TColor& color)>;

class TContourSeries : public TCustom3DGridSeries {
    QB_CLASS(TContourSeries, TCustom3DGridSeries)
public:
    explicit TContourSeries(TComponent* owner = nullptr);
    ~TContourSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TContourSeries>& p);

    bool AutomaticLevels() const { return automaticLevels_; }
    void SetAutomaticLevels(bool value);
    int NumLevels() const;
    void SetNumLevels(int value);
    TContourLevels& Levels() const { return *levels_; }
    TContourLevels* GetLevels() const { return levels_.get(); }
    void SetLevels(const TContourLevels* value);
    bool LevelsStored() const { return !automaticLevels_; }
    bool Filled() const;
    void SetFilled(bool value);
    TColor LinesColor() const { return linesColor_; }
    void SetLinesColor(TColor value);
    // Made on first read; none frees it.
    TDuvHiddenPen* CellPen();
    TDuvHiddenPen* PeekCellPen() const { return cellPen_.get(); }
    void SetCellPen(const TDuvHiddenPen* value);
    bool HasCellPen() const { return cellPen_ != nullptr; }
    TDuvHiddenPen* Frame() const { return frame_.get(); }
    void SetFrame(const TDuvHiddenPen* value) { frame_->Assign(value); }
    bool LegendLines() const { return legendLines_; }
    void SetLegendLines(bool value) { ChangeBoolean(legendLines_, value); }
    TSeriesPointer& Pointer() const { return *pointer_; }
    TSeriesPointer* GetPointer() const { return pointer_.get(); }
    void SetPointer(const TSeriesPointer* value) { pointer_->Assign(value); }
    TSmoothPoints* Smoothing() const { return smoothing_.get(); }
    void SetSmoothing(const TSmoothPoints* value) { smoothing_->Assign(value); }
    TContourMarks* ContourMarks() const { return contourMarks_.get(); }
    void SetContourMarks(const TContourMarks* value) { contourMarks_->Assign(value); }
    double YPosition() const { return yPosition_; }
    void SetYPosition(double value);
    bool YPositionLevel() const { return yPositionLevel_; }
    void SetYPositionLevel(bool value) { ChangeBoolean(yPositionLevel_, value); }
    TOnBeforeDrawLevelEvent OnBeforeDrawLevel;
    TOnGetLevelEvent OnGetLevel;

    // ------------------------------------------------ levels and lines
    void ClearLevels();
    void CreateAutoLevels();
    // The indexes of the levels in use, in collection order.
    const std::vector<int>& UsedLevels();
    // The lines of every level in use, joined into polylines; rebuilt only when dirty.
    void BuildLines();
    void MarkLinesDirty() { linesDirty_ = true; }
    bool LinesDirty() const { return linesDirty_; }
    int LineBuilds() const { return lineBuilds_; }
    // An outside change of a level: automatic levels end (not while they are being made).
    void LevelChanged(bool valueChanged);
    bool RebuildingLevels() const { return rebuilding_ > 0; }

    // Where level points land: x through the horizontal axis, z through the depth axis (3D) or
    // the vertical axis (2D). Read once per drawing; a series that bends the grid answers its own.
    virtual TLevelMapping LevelMapping() const;
    TPoint CalcLevelPoint(double x, double z) const { return LevelMapping().Point(x, z); }
    TPointFloat CalcLevelPointFloat(double x, double z) const { return LevelMapping().PointFloat(x, z); }
    // A new series for the filled bands, owned by the caller.
    virtual std::unique_ptr<TIsoSurfaceSeries> CreateFillSeries();
    TIsoSurfaceSeries* FillSeries() const { return fill_.get(); }
    // The rectangles of the labels drawn along lines in the last drawing.
    const std::vector<TRect>& LabelRects() const { return labelRects_; }

    // ------------------------------------------------ series protocol
    void Assign(const TPersistent* source) override;
    std::string GetEditorClassName() const override { return "TContourSeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void PrepareToDraw() override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void DrawAllPoints() override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void DrawAllMarks() override;
    void ColorEachPointChanged(int index) override;
    void NotifyDependents(TDependentChange code, int index) override;
    void ApplySubGalleryStyle(int index) override;
    int GetPointCount() const override;
    TColor GetLegendItemColor(int index) const override;
    void BuildMarkText(int index, TLegendTextStyle style, std::string& text) const override;
    double MaxYValue() override;
    double MinYValue() override;
    int PointAtScreen(int x, int y) override;
    void PaletteChanged() override { linesDirty_ = true; }
    void PaletteValueRange(double& minimum, double& range) override;
    void AssignPaletteArray(const TCustom3DPalette& palette) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    using TCustom3DGridSeries::AddRandomSamples;

private:
    friend class TContourLevels;
    const TChartAxis* ZAxis() const;
    // The fill series, made on first use.
    TIsoSurfaceSeries* Fill();
    int LevelHeight(double value) const;
    void DrawLines();
    void DrawLevel(int index, const std::string& label, bool withMarks, TColor lineColor, TDuvPen& pen, int height);
    void DrawPolylineWithLabels(const TPointFloatArray& points, const std::string& label, const TPointFloat& size,
                                int height, TDuvPen& pen, TColor lineColor);
    void DrawLabel(const TPointFloat& centre, double angle, const std::string& label, double depth, int height,
                   TColor color);
    void DrawPointsOnLevel(int index, double value, bool withMarks, const std::string& label, int height);
    void DrawFill();
    void DrawFrame();
    void LineTo(const TPointFloat& p, int height);
    void MoveTo(const TPointFloat& p, int height);

    bool automaticLevels_ = true;
    int numLevels_ = 10;
    std::unique_ptr<TContourLevels> levels_;
    TColor linesColor_ = clBlack;
    std::unique_ptr<TDuvHiddenPen> cellPen_;
    std::unique_ptr<TDuvHiddenPen> frame_;
    bool legendLines_ = false;
    std::unique_ptr<TSeriesPointer> pointer_;
    std::unique_ptr<TSmoothPoints> smoothing_;
    std::unique_ptr<TContourMarks> contourMarks_;
    double yPosition_ = 0;
    bool yPositionLevel_ = false;

    bool linesDirty_ = true;
    int lineBuilds_ = 0;
    int rebuilding_ = 0;
    bool destroying_ = false;
    std::unique_ptr<TIsoSurfaceSeries> fill_;
    TIsoBorrowedGrid borrowed_;
    std::vector<int> used_;
    std::vector<TLevelJoiner> joiners_;
    std::vector<TRect> labelRects_;
    TPointFloatArray screen_, smoothed_;
    // Per drawing: the mapping, and whether lines go along the depth axis at a level height
    // (3D) or lie in one plane (2D, or a flat mapping at its depth in a 3D chart).
    TLevelMapping map_;
    bool view3D_ = false, flatIn3D_ = false;
};

template <class V>
void TContourMarks::Change(V& field, V value)
{
    if (field == value) return;
    field = value;
    if (series_) series_->RequestRepaint();
}

void DuvSurfaContourInitialization();
