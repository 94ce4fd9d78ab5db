#pragma once
// A light over the chart: the picture filter that darkens a picture with the distance from a
// light centre, and the tool that lights the chart's picture at one stage of its drawing.
//
// What always holds: the light never draws into a metafile and never runs inside itself; each
// stage lights the picture of that very stage (the snapshot is dropped on every chart event).
#include <memory>

#include <QImage>

#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvFilterBase.h"
#include "platform/core/ChangeNotice.h"

QB_ENUM(TLightStyle, lsLinear, lsSpotLight)
QB_ENUM(TLightDrawStyle, ldsAfterChart, ldsBeforeChart, ldsAfterSeries, ldsBeforeSeries, ldsBeforeAxes)

class TLightFilter : public TDuvFilter {
    QB_CLASS(TLightFilter, TDuvFilter)
public:
    explicit TLightFilter(TCollection* collection = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TLightFilter>& p);

    void ApplyToRect(QImage& bitmap, const TRect& rect) override;
    void FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify) override;
    std::string Description() const override;

    int Factor = 10;
    // The light centre in picture pixels; -1: the middle of the picture.
    int Left = -1;
    int Top = -1;
    TLightStyle Style = lsLinear;
};

class TLightTool : public TDuvCustomTool {
    QB_CLASS(TLightTool, TDuvCustomTool)
public:
    explicit TLightTool(TComponent* owner = nullptr);
    ~TLightTool() override;
    static void DeclareProperties(TPropertyDeclarer<TLightTool>& p);

    TLightDrawStyle DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(TLightDrawStyle value);
    int Factor() const { return filter_->Factor; }
    void SetFactor(int value);
    int Left() const { return filter_->Left; }
    void SetLeft(int value);
    int Top() const { return filter_->Top; }
    void SetTop(int value);
    TLightStyle Style() const { return filter_->Style; }
    void SetStyle(TLightStyle value);
    bool FollowMouse() const { return followMouse_; }
    void SetFollowMouse(bool value) { ChangeAndAnnounce(this, followMouse_, value); }
    TLightFilter& Filter() const { return *filter_; }

    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TLightToolEditor"; }

private:
    void ApplyLight();

    std::unique_ptr<TLightFilter> filter_;
    std::unique_ptr<QImage> snapshot_;
    bool applying_ = false;
    TLightDrawStyle drawStyle_ = ldsAfterChart;
    bool followMouse_ = false;
};

void DuvLightingInitialization();
void DuvLightingFinalization();
