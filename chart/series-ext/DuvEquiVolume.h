#pragma once
// Price bars as boxes from high to low whose widths follow their traded volumes, so that the
// boxes of the visible points fill the chart's width side by side.
//
// What always holds:
//  - while the series is active in a chart it holds that chart's horizontal axis: its conversion
//    is the volume placement (unless a converter added later acts), its labels are the series'
//    own; the label settings it changed on the axis were saved first and come back exactly at
//    release (deactivating, leaving the chart, moving to another chart, being freed);
//  - its converter, sizing step, label band, label text and mark text are entries of its own in
//    the hook lists of the axis, the chart and the series, added at take-over and removed at
//    release; it saves and restores no one else's hook.
//  - the volume totals are computed once per paint from the axis' sizing step, when the range
//    is final; with a total volume not above 0 no box is drawn and the axis converts as usual.
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/CandleCh.h"
#include "platform/core/ComponentRef.h"

QB_ENUM(TBoxFillStyle, bfsFillToClose, bfsOutline)

class TEquiVolumeSeries : public TCandleSeries, public TAxisConverter {
    QB_CLASS(TEquiVolumeSeries, TCandleSeries)
public:
    explicit TEquiVolumeSeries(TComponent* owner = nullptr);
    ~TEquiVolumeSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TEquiVolumeSeries>& p);

    // Adds the bar with its volume; the index of the new bar.
    int AddVolumeCandle(double date, double volume, double open, double high, double low, double close);

    TBoxFillStyle BoxFillStyle() const { return boxFillStyle_; }
    void SetBoxFillStyle(TBoxFillStyle value);
    int PointGap() const { return pointGap_; }
    void SetPointGap(int value) { ChangeInteger(pointGap_, value); }
    TChartValueList* VolumeValues() const { return volume_; }
    void SetVolumeValues(const TChartValueList* value) { AssignValueList(volume_, value); }
    // Made on first read; none frees it.
    TSeriesPointer* VolumePointer();
    TSeriesPointer* PeekVolumePointer() const { return volumePointer_.get(); }
    void SetVolumePointer(const TSeriesPointer* value);

    // The axis this series holds now; none while released.
    TChartAxis* HeldAxis() const { return held_ ? heldAxis_ : nullptr; }
    // The totals of the current range (computed when not yet done for this paint).
    double TotalVolume();
    int TotalGap();
    // Pixels per unit of volume.
    double PixelsPerVolume();
    // The drawn width of a box before rounding.
    double BoxWidth(int index);
    std::string LabelText(int index) const;
    std::string LabelTextOf(double x) const;
    std::string RelativeVolumeText(int index) const;

    std::string GetEditorClassName() const override { return "TEquiVolumeEditor"; }
    void SetActive(bool value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void ChartBeingWritten(bool writing) override;
    void PrepareToDraw() override;
    void NotifyDataChanged() override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void AdjustAxisLimits(TChartAxis* axis, int& left, int& top, int& right, int& bottom) override;
    void GetVertMargins(int& top, int& bottom) override;
    void DrawAllPoints() override;
    void DrawPoint(int index) override;
    bool IsPointInChartRect(int index) override;
    int GetPointScreenY(int index) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void SetGalleryView3D(bool value) override;

    // The volume placement as the held axis' conversion.
    int ValueToPixel(const TChartAxis& axis, const TAxisConversion& standard, bool horizontal,
                     double value) const override;
    double PixelToValue(const TChartAxis& axis, int pixel) const override;

private:
    void TakeOver();
    void Release();
    void CalcVolumeTotals(bool force) const;
    double XAt(int index) const;
    // The first point at or right of the axis minimum and the index the gaps count from.
    void FirstPlaced(int& first, int& gapBase) const;
    double Placement(double value) const;
    // The band under the held axis: room for the widest of the series' own labels.
    int LabelSize(TChartAxis* axis, int size);
    std::vector<std::string> LabelCandidates() const;
    void HeldAxisLabel(TChartAxis* axis, std::string& text);
    void MarkText(TChartSeries* sender, int index, std::string& text);
    void DrawAxisLabels();

    TBoxFillStyle boxFillStyle_ = bfsFillToClose;
    int pointGap_ = 0;
    TChartValueList* volume_;
    std::unique_ptr<TSeriesPointer> volumePointer_;

    // The totals of one paint; the prefix sums of the volumes make a placement a search.
    mutable bool volumesReady_ = false;
    mutable double totalVolume_ = 0;
    mutable int totalGap_ = 0;
    mutable std::vector<double> volumeSums_;

    // The label settings the take-over changed, as they were.
    struct TSaved {
        bool GridIgnoresLabelSize = false;
        int Angle = 0;
        int FontSize = 0;
        double Increment = 0;
    } saved_;
    bool held_ = false;
    TChartAxis* heldAxis_ = nullptr;
    TComponentRef<TCustomAxisPanel> heldChart_{this};
};

void DuvEquiVolumeInitialization();
void DuvEquiVolumeFinalization();
