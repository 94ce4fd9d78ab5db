#pragma once
// Value segments cut out of one axis: each break (StartValue .. EndValue) leaves the scale and a
// gap of GapSize pixels stands in for it, marked with a zig-zag band, a plain band or nothing.
//
// The tool works only through entries of its own in the hook lists the engine declares: the
// axis' converters and its range, label-value and line hooks, the chart's label, scroll and point
// hooks, and the mark-text hooks of the series the chart held when the axis was set. It removes
// them when its axis changes, when it leaves the chart and when it goes; the user's events stay
// untouched and run before its entries.
//
// What always holds between calls: a conversion reads the break table prepared at the drawing
// only while it fits (same axis, scale, gap and breaks' Version, no update open); otherwise it
// builds one of its own for that call, so a change between drawings never gives a stale shift.
// The series address it keeps for its point spans is only compared, never followed.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/Collection.h"
#include "platform/core/ComponentRef.h"

class TChartSeries;
class TChartValueList;
class TAxisBreaksTool;

QB_ENUM(TAxisBreakStyle, tabSmallZigZag, tabZigZag, tabLine, tabNone)

class TAxisBreak : public TCollectionItem {
    QB_CLASS(TAxisBreak, TCollectionItem)
public:
    explicit TAxisBreak(TCollection* collection);
    static void DeclareProperties(TPropertyDeclarer<TAxisBreak>& p);

    TAxisBreakStyle AxisBreakStyle() const { return style_; }
    void SetAxisBreakStyle(TAxisBreakStyle value) { Change(style_, value); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { Change(enabled_, value); }
    double EndValue() const { return endValue_; }
    void SetEndValue(double value) { Change(endValue_, value); }
    double StartValue() const { return startValue_; }
    void SetStartValue(double value) { Change(startValue_, value); }
    // Enabled and not empty: only such a break changes anything.
    bool Effective() const { return enabled_ && endValue_ - startValue_ != 0; }

private:
    template <class V>
    void Change(V& field, V value)
    {
        if (SetIfChanged(field, value)) Changed(false);
    }

    TAxisBreakStyle style_ = tabZigZag;
    bool enabled_ = true;
    double endValue_ = 0;
    double startValue_ = 0;
};

// The breaks of a tool; any change repaints the tool's chart.
class TAxisBreaks : public TCollection {
    QB_CLASS(TAxisBreaks, TCollection)
public:
    explicit TAxisBreaks(TAxisBreaksTool* tool);
    TAxisBreak* Break(int index) const { return static_cast<TAxisBreak*>(Items(index)); }
    TAxisBreak* AddBreak(double startValue, double endValue);
    // Grows with every reported change of the list or of a break: what is prepared from the
    // breaks compares it to know when to prepare again.
    unsigned Version() const { return version_; }

protected:
    void Update(TCollectionItem* item) override;

private:
    unsigned version_ = 0;
};

// One zig-zag band: its outline along the first side and back along the second (gap pixels
// further), the wave amplitude given, vertices only at the ends and where the offset is 0 or the
// amplitude. from and to run along the band (up the chart for a horizontal axis).
TPointArray ZigZagBand(bool horizontalAxis, int edge, int gap, int from, int to, int amplitude);

class TAxisBreaksTool : public TDuvCustomToolAxis, public TAxisConverter, public TDrawPointHook {
    QB_CLASS(TAxisBreaksTool, TDuvCustomToolAxis)
public:
    explicit TAxisBreaksTool(TComponent* owner = nullptr);
    ~TAxisBreaksTool() override;
    static void DeclareProperties(TPropertyDeclarer<TAxisBreaksTool>& p);

    TAxisBreaks* Breaks() const { return breaks_.get(); }
    void SetBreaks(const TAxisBreaks* value) { breaks_->Assign(value); }
    int GapSize() const { return gapSize_; }
    void SetGapSize(int value) { ChangeInteger(gapSize_, value); }
    double ScaleAdjustment() const { return scaleAdjustment_; }
    void SetScaleAdjustment(double value) { ChangeAndAnnounce(this, scaleAdjustment_, value); }

    void SetAxis(TChartAxis* value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void ForgetAxis(const TChartAxis* axis) override;
    void HandleChartEvent(TChartEventCode code) override;
    std::string GetEditorClassName() const override { return "TAxisBreaksEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    // Breaks and GapSize of another breaks tool, then the axis; ScaleAdjustment stays.
    void Assign(const TPersistent* source) override;

    // The amount of value range the breaks take out of axis' range (also sets its gap total).
    double RangeReduction(TChartAxis* axis) const;
    // A value's shift along the axis in pixels (subtracted on a horizontal axis, added on a
    // vertical one).
    int PixelShift(const TChartAxis& axis, double value) const;
    // The gaps along the axis, each [first, last pixel], in break order.
    std::vector<std::pair<int, int>> Gaps() const;

    // The breaks as the conversions read them: the effective ones sorted by start, each with the
    // shift of a value at or past its end, on one scale of one axis.
    struct TBreakTable {
        struct TEntry {
            double Start, End;
            std::int64_t Full;  // the shift of values at or past the end
            bool Partial;       // values inside shift by their distance from the start
        };
        std::vector<TEntry> Entries;
        // Disjoint breaks: Passed[k] is the shift of the entries before k, so that one search
        // answers a value; overlapping ones are summed entry by entry.
        std::vector<std::int64_t> Passed;
        // The same disjoint breaks apart, for the batch conversion: the starts alone, so that
        // counting them reads one short array, and the shift of a value at or past each end.
        std::vector<double> Starts;
        std::vector<std::int64_t> After;
        bool Disjoint = true;
        // What the table was prepared from.
        const TChartAxis* Axis = nullptr;
        double Minimum = 0, PerValue = 0;
        bool Inverted = false;
        int Gap = 0;
        unsigned Version = 0;
    };

private:
    // TAxisConverter
    int ValueToPixel(const TChartAxis& axis, const TAxisConversion& standard, bool horizontal,
                     double value) const override;
    void ValuesToPixels(const TChartAxis& axis, const TAxisConversion& standard, bool horizontal, const double* values,
                        int* pixels, std::size_t count) const override;
    double PixelToValue(const TChartAxis& axis, int pixel) const override;
    // TDrawPointHook
    void HookedRuns(TCustomChartSeries* series, std::vector<std::pair<int, int>>& runs) override;
    void DrawPoint(TCustomChartSeries* series, int index) override;

    // GapSize as the drawing uses it: a file may hold any number, a gap is 0 .. 32767 pixels.
    int Gap() const { return std::clamp(gapSize_, 0, 32767); }
    void BuildTable(const TChartAxis& axis, TBreakTable& table) const;
    bool TableFits(const TBreakTable& table, const TChartAxis& axis) const;
    // The shift of a value along the axis in pixels, towards the smaller values.
    static std::int64_t ShiftOf(const TBreakTable& table, double value);
    // The batch conversion's shifts over N disjoint breaks, added to the standard pixels.
    template <std::size_t N>
    static void ShiftDisjoint(const TBreakTable& table, std::int64_t direction, const double* values, int* pixels,
                              std::size_t count);
    // Prepared where the chart draws, on its own thread, so that the conversions, which may run
    // on the drawing threads, only read it.
    void PrepareTable();
    // The spans the point hook found in the series last asked about: every active breaks tool of
    // the chart, in tool and break order.
    struct TPointSpan {
        const TAxisBreaksTool* Tool;
        const TChartValueList* List;
        double Start, End;
    };
    void CollectSpans(TCustomChartSeries* series);
    bool Working() const;
    bool ShiftsOn(const TChartAxis& axis, bool horizontal) const;
    // Puts the tool's pieces on the axis and chart it has now, taking them from the old ones.
    void Sync();
    void Release();
    void InstallOnAxis(TChartAxis* axis);
    void RemoveFromAxis();
    void HookChart(TCustomAxisPanel* chart);
    void UnhookChart();
    void DrawLine(TChartAxis* axis, int from, int to);
    void AdjustLabelValue(TChartAxis* axis, double& value, bool& skip);
    void FilterAxisLabel(TChartAxis* axis, TCustomChartSeries* series, int index, std::string& text);
    void FilterMarkText(TChartSeries* sender, int index, std::string& text);
    void AdjustScroll(TChartAxis* axis, double& minimum, double& maximum, bool& allow);
    void DrawGapMarks();
    void DrawGapMark(const TAxisBreak& item, int pixel);

    std::unique_ptr<TAxisBreaks> breaks_;
    int gapSize_ = 5;
    double scaleAdjustment_ = 1e-7;

    TChartAxis* installedAxis_ = nullptr;
    TComponentRef<TCustomAxisPanel> hookedChart_{this};  // the chart holding this tool's entries
    // The series whose mark texts the tool filters.
    std::vector<TComponentRef<TChartSeries>> filtered_;
    TBreakTable table_;
    TCustomChartSeries* spansSeries_ = nullptr;
    std::vector<TPointSpan> spans_;
    std::vector<unsigned char> insideScratch_;  // kept between drawings: no allocation per drawing
    // The value the label-value hook last handed on: the label the axis formats next.
    double labelValue_ = 0;
    bool labelPending_ = false;
};

void DuvAxisBreaksInitialization();
void DuvAxisBreaksFinalization();
