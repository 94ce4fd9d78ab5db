#pragma once
// The knob: a square circular gauge whose large centre cap is drawn as a knob with a highlight,
// whose scale may lie in a ring around the face, and whose value the user turns by dragging the
// knob with the left mouse button (it listens to its chart's mouse events for that).
#include <memory>

#include "chart/engine/DuvPanel.h"
#include "chart/series-ext/DuvCircularGauge.h"

class TDuvGradient;

// The outline of a highlight crescent in rect over the whole degrees first .. last: the outer
// edge, then back along the ellipse grown by half and moved up and left by shift.
TPointFloatArray KnobCrescent(const TRect& rect, int first, int last, double shift);

// Which way a drag from last to now turns a knob centred at centre: 1 clockwise, -1 back, 0 not
// at all (a move along one axis only).
int KnobTurn(const TPoint& centre, const TPoint& last, const TPoint& now);

class TKnobGauge : public TCircularGauge, public IPanelEventListener {
    QB_CLASS(TKnobGauge, TCircularGauge)
public:
    explicit TKnobGauge(TComponent* owner = nullptr);
    ~TKnobGauge() override;
    static void DeclareProperties(TPropertyDeclarer<TKnobGauge>& p);

    bool ActiveCenter() const { return activeCenter_; }
    void SetActiveCenter(bool value) { ChangeBoolean(activeCenter_, value); }
    bool AxisInside() const { return axisInside_; }
    void SetAxisInside(bool value) { ChangeBoolean(axisInside_, value); }
    TDuvGradient* HighlightGradient() const { return highlight_.get(); }
    void SetHighlightGradient(const TDuvGradient* value);

    bool Dragging = false;
    TRect KnobRect;
    int AxisSpace = 0;

    void PanelEvent(TDuvEvent& event) override;

    void SetColors(const TGaugeColors& colors) override;
    void SetupAxis() override;
    void CalcGaugeBounds() override;
    // The knob's cap, a quarter of its bounds either way, and hand 0, a fifth of its width.
    TSize CenterSize() const override;
    int HandWidth(int index) const override;
    void DrawFace() override;
    void DrawRange(TGaugePointerRange& range) override;
    void DrawScale() override;
    void DrawCenter() override;
    void DrawAllPoints() override;
    void SetParentChart(TCustomAxisPanel* value) override;
    std::string GetEditorClassName() const override { return "TKnobGaugeEditor"; }
    void SetGalleryLook() override;

private:
    void MouseDown(int x, int y);
    void MouseUp();
    void MouseMove(int x, int y);
    void RestoreCursor();
    void DrawCrescent(const TRect& rect, int first, int last, double shift);

    bool activeCenter_ = false;
    bool axisInside_ = false;
    std::unique_ptr<TDuvGradient> highlight_;
    TPoint last_{-1, -1};
    bool cursorSaved_ = false;
    TCursor savedCursor_ = 0;
    TComponentRef<TCustomAxisPanel> listened_{this};
};

void DuvKnobGaugeInitialization();
void DuvKnobGaugeFinalization();
