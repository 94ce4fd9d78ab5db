#pragma once
// Scrolling an axis by pressing on the axis itself (its line or labels) and dragging along it;
// the axes that share a series with it follow, each by its own scale.
//
// What always holds: the chart's OnAllowScroll hears of every axis before it moves, with that
// axis as sender, and OnScroll after each step.
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"

QB_ENUM(TAxisScrollLimit, slNone, slMinimum, slMaximum, slBoth)

class TAxisScrollTool : public TDuvCustomToolAxis {
    QB_CLASS(TAxisScrollTool, TDuvCustomToolAxis)
public:
    explicit TAxisScrollTool(TComponent* owner = nullptr);
    ~TAxisScrollTool() override;
    static void DeclareProperties(TPropertyDeclarer<TAxisScrollTool>& p);

    TAxisScrollLimit Limit() const { return limit_; }
    void SetLimit(TAxisScrollLimit value) { ChangeAndAnnounce(this, limit_, value); }
    bool ScrollInverted() const { return scrollInverted_; }
    void SetScrollInverted(bool value) { ChangeAndAnnounce(this, scrollInverted_, value); }

    // The tool's axis when shown and hit at the point, else the chart's first visible axis hit.
    TChartAxis* AxisAt(int x, int y) const;
    // Scrolls the axis by pixels along it, when OnAllowScroll lets it.
    void ScrollAxis(TChartAxis* axis, int pixels);
    TChartAxis* DraggedAxis() const { return dragged_; }

    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    void ForgetAxis(const TChartAxis* axis) override;
    std::string GetEditorClassName() const override { return "TAxisScrollEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

private:
    TAxisScrollLimit limit_ = slNone;
    bool scrollInverted_ = false;
    TChartAxis* dragged_ = nullptr;
    int lastX_ = 0, lastY_ = 0;
};
