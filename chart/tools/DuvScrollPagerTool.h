#pragma once
// An overview strip for a chart that shows a large series: a small inner chart (held by a
// sub-chart tool) shows a copy of the whole series, and a half-transparent colour band on it
// marks the range the main chart shows. Dragging or resizing the band scrolls and zooms the main
// chart's axis; zooming or panning the main chart moves the band. Two triangle markers at the
// band's edges are handles for resizing it.
//
// What always holds: the sub-chart tool, the overview chart and the band are made on first use
// and carry Tag 1, by which the pager finds them again after loading; the overview shows one
// copy of the series, the current one, fed by the series itself (the copy is never written to a
// file: loading makes it afresh).
#include <memory>
#include <string>

#include "chart/engine/RuRazaziLists.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentRef.h"

class TChart;
class TChartAxis;
class TChartSeries;

QB_ENUM(TScrollPagerAlign, saAfter, saBefore, saCustom)

// A triangle marker that remembers its pen colour while highlighted.
class TScrollPagerPointer : public TSeriesPointer {
    QB_CLASS(TScrollPagerPointer, TSeriesPointer)
public:
    explicit TScrollPagerPointer(TChartSeries* series = nullptr);
    TColor SavedColor = clBlack;
    bool ColorSaved = false;
    bool Highlighted = false;
};

class TScrollPagerTool : public TDuvCustomToolSeries {
    QB_CLASS(TScrollPagerTool, TDuvCustomToolSeries)
public:
    explicit TScrollPagerTool(TComponent* owner = nullptr);
    ~TScrollPagerTool() override;
    static void DeclareProperties(TPropertyDeclarer<TScrollPagerTool>& p);

    TScrollPagerAlign Align() const { return align_; }
    void SetAlign(TScrollPagerAlign value);
    double DivisionRatio() const { return divisionRatio_; }
    // Kept at 1 or more.
    void SetDivisionRatio(double value);
    bool NoLimitDrag() const;
    // Ignored while the tool is being read.
    void SetNoLimitDrag(bool value);
    TColor PointerHighlightColor() const { return pointerHighlightColor_; }
    void SetPointerHighlightColor(TColor value) { ChangeAndAnnounce(this, pointerHighlightColor_, value); }

    // Made on first use.
    TSubChartTool* SubChartTool();
    TChart* SubChartTChart();
    TColorBandTool* ColorBandTool();
    TScrollPagerPointer* StartLinePointer();
    TScrollPagerPointer* EndLinePointer();
    // Without making anything.
    TSubChartTool* PeekSubChartTool() const { return subTool_.Get(); }
    TSubChart* OverviewItem() const;
    TColorBandTool* PeekColorBandTool() const { return band_.Get(); }

    // The main chart's scrolled axis, and the overview's axis the band lies on.
    TChartAxis* HostAxis() const;
    TChartAxis* OverviewAxis();
    // Puts the overview and the host's chart rectangle where Align says.
    void Reposition();

    void SetSeries(TCustomChartSeries* value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void SetActive(bool value) override;
    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetEditorClassName() const override { return "TScrollPagerEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    // DivisionRatio, PointerHighlightColor, the markers and the sub-chart tool of another pager.
    void Assign(const TPersistent* source) override;

protected:
    void Loaded() override;

private:
    bool Horizontal() const;
    TChartSeries* PagedSeries() const;
    void SetHostDirections();
    // Frees the copies in the overview and adds one of the series.
    void RefreshCopy();
    void FreeCopies(bool all);
    void SetUpBand();
    void RangeUpdate(TObject* sender);
    void FollowHostAxis();
    void TakeOverviewEvents(TChart* overview);
    void TakeBandEvents(TColorBandTool* band);
    bool MarkerHit(TScrollPagerPointer* marker, double value, int x, int y);
    int MarkerPixel(double value);
    void DrawMarkers(TObject* sender);
    void MarkerPress(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void MarkerHighlight(TObject* sender, TShiftState shift, int x, int y);
    void MarkerRelease(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Highlight(TScrollPagerPointer& marker, bool on);

    TScrollPagerAlign align_ = saAfter;
    double divisionRatio_ = 3.0;
    TColor pointerHighlightColor_ = 255;
    TComponentRef<TSubChartTool> subTool_{this};
    TComponentRef<TColorBandTool> band_{this};
    std::unique_ptr<TScrollPagerPointer> startPointer_, endPointer_;
    bool startPressed_ = false;
    bool endPressed_ = false;
};

void DuvScrollPagerToolInitialization();
void DuvScrollPagerToolFinalization();
