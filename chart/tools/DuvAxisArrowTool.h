#pragma once
// Arrows at the ends of one axis; clicking one scrolls the axis by a share of its range, and
// the axis on the other side with it when a series is drawn against both.
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"

class TChartAxis;

QB_ENUM(TAxisArrowToolPosition, aaStart, aaEnd, aaBoth)

class TAxisArrowTool;
using TAxisArrowClickEvent = TEvent<void(TAxisArrowTool* sender, bool atStart)>;

// The axis on the other side of the chart that scrolls with axis: some series of the chart
// uses axis and is bound to both horizontal (or both vertical) axes. Nothing when none is.
bool FindPairedAxis(const TChartAxis* axis, TChartAxis*& paired);

class TAxisArrowTool : public TDuvCustomToolAxis {
    QB_CLASS(TAxisArrowTool, TDuvCustomToolAxis)
public:
    explicit TAxisArrowTool(TComponent* owner = nullptr);
    ~TAxisArrowTool() override;
    static void DeclareProperties(TPropertyDeclarer<TAxisArrowTool>& p);

    int HeadWidth() const { return headWidth_; }
    void SetHeadWidth(int value) { ChangeInteger(headWidth_, value); }
    int Length() const { return length_; }
    void SetLength(int value) { ChangeInteger(length_, value); }
    TAxisArrowToolPosition Position() const { return position_; }
    void SetPosition(TAxisArrowToolPosition value);
    bool ScrollInverted() const { return scrollInverted_; }
    void SetScrollInverted(bool value) { ChangeAndAnnounce(this, scrollInverted_, value); }
    int ScrollPercent() const { return scrollPercent_; }
    void SetScrollPercent(int value) { ChangeAndAnnounce(this, scrollPercent_, value); }
    int SizePercent() const { return sizePercent_; }
    void SetSizePercent(int value) { ChangeInteger(sizePercent_, value); }

    TAxisArrowClickEvent OnClick;

    // 0 over the start arrow, 1 over the end arrow, -1 elsewhere.
    int ArrowAt(int x, int y) const;
    // Moves the axis (and its pair) by offset unless the chart vetoes; the chart's handler may
    // give other limits, which the axis then takes.
    void ScrollAxis(double offset);

    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetEditorClassName() const override { return "TAxisArrowToolEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

private:
    void DrawArrow(int position, int length, int z);

    int headWidth_ = 8;
    int length_ = 16;
    TAxisArrowToolPosition position_ = aaBoth;
    bool scrollInverted_ = false;
    int scrollPercent_ = 10;
    int sizePercent_ = 50;
};
