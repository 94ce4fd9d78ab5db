#pragma once
// Price bars drawn as candles, Darvas boxes over them, and the thin volume lines under them.
//
// What always holds while a candle series paints:
//  - the screen positions of the visible points come from one pass over the four price lists
//    (CalcPosValues) and the up/down choice from one pass in index order (CalcUpDown); drawing,
//    hit tests and the legend read that same prepared block;
//  - the drawn width is at least 1; it is CandleWidth (4 for 0) until the horizontal axis asks
//    for its margins, where it may be measured from the spacing of the points.
#include <memory>
#include <vector>

#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/OHLChart.h"
#include "platform/core/ChangeNotice.h"

QB_ENUM(TCandleStyle, csCandleStick, csCandleBar, csOpenClose, csLine)
QB_ENUM(TCandleColorStyle, cssRelativeToOpen, cssRelativeToClose)
QB_ENUM(TCandleBorderColor, cbUseColor, cbSameAsCandle)

// One candle in pixels.
struct TCandlePos {
    int X = 0, Open = 0, Close = 0, High = 0, Low = 0;
};

// Up (true) or down for every point by the colour rule: against the open, or against the
// previous close; a tie keeps the previous point's choice and the first point is up.
std::vector<bool> CandleUpDown(const double* open, const double* close, int count, TCandleColorStyle style);

// The smallest distance between neighbouring screen positions over the first ten gaps, halved
// and at least 1; fallback when there is no gap to measure.
int MeasuredCandleWidth(const std::vector<int>& xs, int fallback);

class TCandleSeries : public TOHLCSeries {
    QB_CLASS(TCandleSeries, TOHLCSeries)
public:
    explicit TCandleSeries(TComponent* owner = nullptr);
    ~TCandleSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TCandleSeries>& p);

    int AddCandle(double date, double open, double high, double low, double close, const std::string& label = {},
                  TColor color = clDefault)
    {
        return AddPriceBar(date, open, high, low, close, label, color);
    }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { ChangeBoolean(autoSize_, value); }
    TCandleBorderColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TCandleBorderColor value);
    TCandleStyle CandleStyle() const { return candleStyle_; }
    void SetCandleStyle(TCandleStyle value);
    int CandleWidth() const { return candleWidth_; }
    void SetCandleWidth(int value) { ChangeInteger(candleWidth_, value); }
    TCandleColorStyle ColorStyle() const { return colorStyle_; }
    void SetColorStyle(TCandleColorStyle value);
    TDuvGradient* UpCloseGradient() const { return upGradient_.get(); }
    void SetUpCloseGradient(const TDuvGradient* value) { upGradient_->Assign(value); }
    TDuvGradient* DownCloseGradient() const { return downGradient_.get(); }
    void SetDownCloseGradient(const TDuvGradient* value) { downGradient_->Assign(value); }
    TColor UpCloseColor() const { return upGradient_->StartColor(); }
    void SetUpCloseColor(TColor value);
    TColor DownCloseColor() const { return downGradient_->StartColor(); }
    void SetDownCloseColor(TColor value);
    TCandleBorderColor HighLowColor() const { return highLowColor_; }
    void SetHighLowColor(TCandleBorderColor value);
    TDuvPen* HighLowPen() const { return highLowPen_.get(); }
    void SetHighLowPen(const TDuvPen* value) { highLowPen_->Assign(value); }
    bool RemoveGaps() const { return removeGaps_; }
    void SetRemoveGaps(bool value);
    bool ShowOpenTick() const { return showOpenTick_; }
    void SetShowOpenTick(bool value) { ChangeBoolean(showOpenTick_, value); }
    bool ShowCloseTick() const { return showCloseTick_; }
    void SetShowCloseTick(bool value) { ChangeBoolean(showCloseTick_, value); }
    TColor OpenTickColor() const { return openTickColor_; }
    void SetOpenTickColor(TColor value) { ChangeColor(openTickColor_, value); }
    TColor CloseTickColor() const { return closeTickColor_; }
    void SetCloseTickColor(TColor value) { ChangeColor(closeTickColor_, value); }
    // The body outline and the pen of the bar styles: the pointer's pen.
    TDuvPen* CandlePen() const { return &Pointer().Pen(); }
    void SetCandlePen(const TDuvPen* value) { Pointer().Pen().Assign(value); }
    bool Draw3D() const { return Pointer().Draw3D(); }
    void SetDraw3D(bool value)
    {
        SetThroughPart(this, [this] { return Draw3D(); }, [&] { Pointer().SetDraw3D(value); });
    }
    bool Dark3D() const { return Pointer().Dark3D(); }
    void SetDark3D(bool value)
    {
        SetThroughPart(this, [this] { return Dark3D(); }, [&] { Pointer().SetDark3D(value); });
    }
    int CandleDepth() const { return Pointer().Depth(); }
    void SetCandleDepth(int value) { Pointer().SetDepth(value); }

    // The width the current paint draws with.
    int DrawnWidth() const { return drawnWidth_; }
    // On: where flat candle sticks crowd many to a pixel column on the aliased raster canvas, the
    // candles whose pixels later candles cover are left out; the picture stays the same.
    bool DrawByColumns = true;
    // Whether the last paint drew that way.
    bool DrewByColumns() const { return drewByColumns_; }
    // The pixels of the visible points, then the up/down choice of every point.
    void CalcPosValues();
    void CalcUpDown();
    // The prepared pixels of point index (computed on the spot outside the prepared range).
    TCandlePos PositionOf(int index);
    bool IsUp(int index);
    TColor CandleColor(int index);

    std::string GetEditorClassName() const override { return "TCandleEditor"; }
    void PrepareToDraw() override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    void DrawAllPoints() override;
    bool DrawsPointByPoint() const override { return false; }
    void DrawPoint(int index) override;
    bool SkipsGaps() const override { return removeGaps_; }
    bool IsPointInChartRect(int index) override;
    TColor GetLegendItemColor(int index) const override;
    double MaxXValue() override;
    double MinXValue() override;
    double MaxYValue() override;
    double MinYValue() override;
    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    int PointAtScreen(int x, int y) override;
    void AdjustAxisLimits(TChartAxis* axis, int& left, int& top, int& right, int& bottom) override;
    void SetGalleryView3D(bool value) override;
    void SetGalleryLook() override;
    void NotifyDataChanged() override;

protected:
    bool Is3DChart() const;
    // The body as it is drawn, top and bottom in open and close order: a cube between them in 3D
    // with 3D pointers, otherwise at least a pixel tall. Drawing, the hit test and the
    // chart-rectangle test all take the body from here.
    TRect DrawnBody(const TCandlePos& p) const;
    // The drawn body with its top above its bottom.
    TRect BodyRect(const TCandlePos& p) const;
    // The remembered end of the close line during a paint or hit test.
    TPoint lastLine_;

private:
    void ApplyHighLowPen(TColor color, bool hover);
    void ApplyBodyPen(TColor color, bool useColor, bool hover);
    void DrawCandle3D(int index, const TCandlePos& p, TColor color, bool hover);
    void DrawCandleFlat(int index, const TCandlePos& p, TColor color, bool hover);
    void DrawBar(const TCandlePos& p, TColor color, bool hover);
    void DrawCloseLine(int index, const TCandlePos& p, TColor color, bool hover);
    void PaintGradient(int index, const TRect& rect, int z);
    bool PointHit(int index, const TCandlePos& p, int x, int y);
    bool CanDrawByColumns();
    void DrawColumns();

    bool autoSize_ = true;
    TCandleBorderColor borderColor_ = cbUseColor;
    TCandleStyle candleStyle_ = csCandleStick;
    int candleWidth_ = 4;
    TCandleColorStyle colorStyle_ = cssRelativeToOpen;
    std::unique_ptr<TDuvGradient> downGradient_;
    TCandleBorderColor highLowColor_ = cbUseColor;
    std::unique_ptr<TDuvPen> highLowPen_;
    bool removeGaps_ = false;
    bool showCloseTick_ = true;
    bool showOpenTick_ = true;
    std::unique_ptr<TDuvGradient> upGradient_;
    TColor openTickColor_ = clNone;
    TColor closeTickColor_ = clNone;
    int drawnWidth_ = 4;
    bool drewByColumns_ = false;

    // The prepared block: pixels from posFirst_ on, up/down for every point.
    std::vector<TCandlePos> positions_;
    // One column of pixels (and, without gaps, of indices) while the block is converted.
    std::vector<int> pixelColumn_;
    std::vector<double> indexColumn_;
    int posFirst_ = 0;
    std::vector<bool> up_;
    bool upStale_ = true;
};

// A Darvas box in point indices.
struct TDarvasBox {
    int Start = 0, Top = 0, End = 0, Bottom = 0;
    bool operator==(const TDarvasBox&) const = default;
};

// The boxes of the price history by the Darvas rule: a new top needs High >= Top, a break-out
// High > Top; a new bottom needs Low <= Bottom, a break-down Low < Bottom.
std::vector<TDarvasBox> FindDarvasBoxes(const double* high, const double* low, int count);

class TDarvasSeries : public TCandleSeries {
    QB_CLASS(TDarvasSeries, TCandleSeries)
public:
    explicit TDarvasSeries(TComponent* owner = nullptr);
    ~TDarvasSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TDarvasSeries>& p);

    TDuvBrush* BoxBrush() const { return boxBrush_.get(); }
    void SetBoxBrush(const TDuvBrush* value) { boxBrush_->Assign(value); }
    TDuvPen* BoxPen() const { return boxPen_.get(); }
    void SetBoxPen(const TDuvPen* value) { boxPen_->Assign(value); }
    int BoxTransparency() const { return boxTransparency_; }
    void SetBoxTransparency(int value) { ChangeInteger(boxTransparency_, value); }
    // The boxes and their rectangles of the last paint.
    const std::vector<TDarvasBox>& Boxes() const { return boxes_; }
    const std::vector<TRect>& BoxRects() const { return boxRects_; }

    void DrawAllPoints() override;
    void AssignFormat(const TCustomChartSeries* source) override;

private:
    void DrawBoxes();

    std::unique_ptr<TDuvBrush> boxBrush_;
    std::unique_ptr<TDuvPen> boxPen_;
    int boxTransparency_ = 70;
    std::vector<TDarvasBox> boxes_;
    std::vector<TRect> boxRects_;
};

class TVolumeSeries : public TCustomSeries {
    QB_CLASS(TVolumeSeries, TCustomSeries)
public:
    explicit TVolumeSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TVolumeSeries>& p);

    TChartValueList* VolumeValues() const { return YValues(); }
    void SetVolumeValues(const TChartValueList* value) { SetYValues(value); }
    bool UseYOrigin() const { return useYOrigin_; }
    void SetUseYOrigin(bool value) { ChangeBoolean(useYOrigin_, value); }
    double YOrigin() const { return yOrigin_; }
    void SetYOrigin(double value) { ChangeDouble(yOrigin_, value); }

    // The pixel row the lines start from.
    int BasePosition() const;
    // The blend percentage of a paint: the larger of Transparency and the pen colour's alpha.
    int PaintTransparency() const;

    std::string GetEditorClassName() const override { return "TVolumeSeriesEditor"; }
    int DefaultSampleCount() const override { return 40; }
    void SetSeriesColor(TColor value) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void DrawAllPoints() override;
    // Its loop blends the lines and applies the pen only when the colour changes: drawn point
    // by point among other series, the lines lost the blend and took the others' pens.
    bool DrawsPointByPoint() const override { return false; }
    void DrawPoint(int index) override;
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    void GetHorizMargins(int& left, int& right) override;
    int PointAtScreen(int x, int y) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override;
    void SetGalleryLook() override;

private:
    void ApplyLinePen(bool force, TColor color);

    bool useYOrigin_ = false;
    double yOrigin_ = 0;
    TColor lastPenColor_ = clNone;
};

void CandleChInitialization();
void CandleChFinalization();
