#pragma once
// An annotation whose text scrolls through its box and blinks, each on a timer of its own.
#include <memory>

#include "chart/tools/DuvTools.h"

class QTimer;

QB_ENUM(TScrollDirection, sdRightLeft, sdLeftRight)

class TBannerTool : public TAnnotationTool {
    QB_CLASS(TBannerTool, TAnnotationTool)
public:
    explicit TBannerTool(TComponent* owner = nullptr);
    ~TBannerTool() override;
    static void DeclareProperties(TPropertyDeclarer<TBannerTool>& p);

    bool Blink() const;
    void SetBlink(bool value);
    // Milliseconds shown and hidden; a running blink keeps its interval until its next tick.
    int BlinkDelayOn() const { return blinkDelayOn_; }
    void SetBlinkDelayOn(int value);
    int BlinkDelayOff() const { return blinkDelayOff_; }
    void SetBlinkDelayOff(int value);
    bool Scroll() const;
    void SetScroll(bool value);
    // The scroll timer's interval.
    int ScrollDelay() const;
    void SetScrollDelay(int value);
    TScrollDirection ScrollDirection() const { return scrollDirection_; }
    void SetScrollDirection(TScrollDirection value);
    // Pixels a scroll step moves; at least 1.
    int ScrollStep() const { return scrollStep_; }
    void SetScrollStep(int value);

    // The timers' work, which a test drives without waiting.
    void BlinkTick();
    void ScrollTick();
    bool Showing() const { return showing_; }
    int Offset() const { return offset_; }
    int BlinkInterval() const;

    int GetTextOffset() override;
    void HandleChartEvent(TChartEventCode code) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TBannerEditor"; }
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<QTimer> scrollTimer_;
    std::unique_ptr<QTimer> blinkTimer_;
    int blinkDelayOn_ = 1000;
    int blinkDelayOff_ = 1000;
    int scrollStep_ = 5;
    TScrollDirection scrollDirection_ = sdRightLeft;
    bool showing_ = true;
    int offset_ = 0;
};

void DuvBannerToolInitialization();
void DuvBannerToolFinalization();
