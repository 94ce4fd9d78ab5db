#pragma once
// The tool that fades the shown chart in from a colour or out to one: each timer step mixes the
// chart's last complete picture with the colour and shows the mix on the panel's overlay, until
// the chart is painted anew.
//
// What always holds: the fade ends (OnStop) after the step that showed progress 100, also for a
// speed not above 0 and when there is no picture of the chart to mix.
#include <functional>
#include <memory>

#include <QImage>

#include "chart/engine/DuvPanel.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"

class QTimer;

QB_ENUM(TFaderStyle, fsFadeIn, fsFadeOut)

class TFaderTool : public TDuvCustomTool {
    QB_CLASS(TFaderTool, TDuvCustomTool)
public:
    explicit TFaderTool(TComponent* owner = nullptr);
    ~TFaderTool() override;
    static void DeclareProperties(TPropertyDeclarer<TFaderTool>& p);

    TColor Color() const { return color_; }
    void SetColor(TColor value) { ChangeAndAnnounce(this, color_, value); }
    // Milliseconds between the first and the second picture.
    int InitialDelay() const { return initialDelay_; }
    void SetInitialDelay(int value) { ChangeAndAnnounce(this, initialDelay_, value); }
    // The colour of the window holding the chart instead of Color.
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value) { ChangeAndAnnounce(this, parentColor_, value); }
    // Percentage points of progress per picture.
    double Speed() const { return speed_; }
    void SetSpeed(double value) { ChangeAndAnnounce(this, speed_, value); }
    TFaderStyle Style() const { return style_; }
    void SetStyle(TFaderStyle value) { ChangeAndAnnounce(this, style_, value); }
    TNotifyEvent OnStop;

    // Starts (or restarts) a fade from progress 0.
    void Start();
    // One timer step; public so a test can drive the fade picture by picture.
    void Step();
    bool Running() const;
    // The step timer, made by the first Start.
    QTimer* Timer() const { return timer_.get(); }
    double Progress() const { return progress_; }
    // Told the transparency percent of every picture drawn (a test's view of the fade).
    std::function<void(int percent)> OnPicture;

    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TFaderEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;

private:
    TColor FadeColor() const;
    void Stop();

    TColor color_ = clBlack;
    int initialDelay_ = 100;
    bool parentColor_ = false;
    double speed_ = 3;
    TFaderStyle style_ = fsFadeIn;
    double progress_ = 0;
    bool firstSteps_ = false;
    // The last mix, shown over the chart's picture until the chart is painted anew.
    QImage work_;
    bool shown_ = false;
    std::unique_ptr<QTimer> timer_;

    void PaintMix();
    TOwnedPainter<TFaderTool> mix_{*this, &TFaderTool::PaintMix};
};

void DuvFaderToolInitialization();
void DuvFaderToolFinalization();
