#pragma once
// Point 3D and bubble 3D series: a scatter placed by X, Y and Z, each point drawn with a pointer,
// optionally joined in index order and dropped to the bottom of the vertical axis; the bubble
// takes its pointer size from a radius per point.
#include <algorithm>
#include <memory>

#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series/RuRazaziPointer.h"

// Screen coordinates the 3D point series (and the error points built on them) hand to the
// canvas stay within this range.
constexpr int Point3DPixelLimit = 32767;
inline int Point3DPixel(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, -Point3DPixelLimit, Point3DPixelLimit));
}

class TPoint3DSeries;
using TSeriesClickPointer3DEvent = TEvent<void(TPoint3DSeries* sender, int valueIndex, int x, int y)>;
using TOnGetPointerStyle = TEvent<TSeriesPointerStyle(TChartSeries* sender, int valueIndex)>;

class TPoint3DSeries : public TCustom3DPaletteSeries {
    QB_CLASS(TPoint3DSeries, TCustom3DPaletteSeries)
public:
    explicit TPoint3DSeries(TComponent* owner = nullptr);
    ~TPoint3DSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TPoint3DSeries>& p);

    TDuvHiddenPen* BaseLine() const { return baseLine_.get(); }
    void SetBaseLine(const TDuvPen* value) { baseLine_->Assign(value); }
    double DepthSize() const { return depthSize_; }
    void SetDepthSize(double value) { ChangeDouble(depthSize_, value); }
    TDuvPen* LinePen() const { return &Pen(); }
    void SetLinePen(const TDuvPen* value) { SetPen(value); }
    int LineTransparency() const { return lineTransparency_; }
    void SetLineTransparency(int value) { ChangeInteger(lineTransparency_, value); }
    TSeriesPointer& Pointer() const { return *pointer_; }
    TSeriesPointer* PointerObject() const { return pointer_.get(); }
    void SetPointer(const TSeriesPointer* value) { pointer_->Assign(value); }

    TSeriesClickPointer3DEvent OnClickPointer;
    TOnGetPointerStyle OnGetPointerStyle;

    // The depth range of point index: MiddleZ at its Z position, StartZ and EndZ around it.
    virtual void CalcPointDepth(int index);
    virtual int PointDepthHalfSize(int index);
    virtual bool OffersPointerStyles() const { return true; }

    std::string GetEditorClassName() const override { return "TPoint3DSeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void DrawAllPoints() override;
    void DrawPoint(int index) override;
    // The mark rises by the callout's arrow length above the point, at the point's depth.
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    int PointAtScreen(int x, int y) override;
    // The projected point lies within the pointer's sizes of the mouse.
    bool IsPointHit(int index, int pointX, int pointY, int mouseX, int mouseY) override;
    bool HasClickHandlers() const override;
    void FireClick(int index, TMouseButton button, TShiftState shift, int x, int y, bool onPointer) override;
    using TCustom3DPaletteSeries::FireClick;
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    double MaxZValue() override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void SetGalleryLook() override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override;

protected:
    // Sets the pointer's sizes for point index and answers the half sizes it is drawn with.
    virtual void SizePointerFor(int index, int& horizontal, int& vertical);

    std::unique_ptr<TSeriesPointer> pointer_;

private:
    std::unique_ptr<TDuvHiddenPen> baseLine_;
    double depthSize_ = 0;
    int lineTransparency_ = 0;
    // End of the last drawn point; index -1 before the first.
    int prevIndex_ = -1, prevX_ = 0, prevY_ = 0, prevZ_ = 0;
};

class TBubble3DSeries : public TPoint3DSeries {
    QB_CLASS(TBubble3DSeries, TPoint3DSeries)
public:
    explicit TBubble3DSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TBubble3DSeries>& p);

    TChartValueList* RadiusValues() const { return radiusValues_; }
    void SetRadiusValues(const TChartValueList* value);
    int AddXYZRadius(double x, double y, double z, double radius, const std::string& label = {},
                     TColor color = clDefault);

    void CalcPointDepth(int index) override;
    int PointDepthHalfSize(int index) override;
    bool OffersPointerStyles() const override { return false; }
    bool AcceptsSourceSeries(const TChartSeries* source) const override;
    double MaxYValue() override;
    double MinYValue() override;
    double MaxZValue() override;
    double MinZValue() override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void SetGalleryLook() override;
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;

protected:
    // The radius' pixel length on the vertical axis; a radius of 0 draws a pointer of size 0,
    // which the pointer itself (whose sizes are at least 1) does not keep.
    void SizePointerFor(int index, int& horizontal, int& vertical) override;

private:
    double Radius(int index) const;
    // Margins measure the largest bubble, not the one a drawing handled last.
    void SizePointerForLargest();
    TChartValueList* radiusValues_;
};

void DuvPoin3Initialization();
void DuvPoin3Finalization();
