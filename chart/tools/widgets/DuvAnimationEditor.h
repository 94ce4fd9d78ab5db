#pragma once
// The general editor of an animation: its timing window, title and switches on "Options", its
// easing curve on "Timing". Every control writes straight into the animation in Tag.
// "Timing" shows one mini chart per curve in the chosen easing style; a preview animation of
// the form's own runs a marker along the chosen curve while the page is shown.
#include "chart/editor/DuvEditorForm.h"
#include "chart/tools/DuvAnimate.h"
#include "platform/core/Component.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TChartGalleryPanel;
class TChartSeries;
class TGalleryChart;

class TAnimationEditor : public TDuvEditorForm {
public:
    explicit TAnimationEditor(QWidget* owner = nullptr);
    ~TAnimationEditor() override;

    static const TControlTable& Table();
    TDuvAnimation* Animation() const;
    // Edits another animation from now on, without making the form again.
    void SetAnimation(TDuvAnimation* animation);

    // The preview's animation and its player (the player is owned by the animation).
    TDuvAnimation* Preview() const { return preview_.get(); }
    TDuvAnimate* PreviewPlayer() const { return preview_->Animate(); }
    // The line and the marker of a gallery chart; null for anything else.
    static TChartSeries* CurveOf(TGalleryChart* chart);
    static TChartSeries* MarkerOf(TGalleryChart* chart);

    // Handlers a test drives as the controls do.
    void PageControl1Change();
    void GalleryChangeChart(TObject* sender);
    void PreviewFrame(TDuvAnimation* sender, float fraction);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabTiming = nullptr;
    TChartGalleryPanel* Gallery = nullptr;

protected:
    void LoadControls() override;

private:
    void BuildGallery();
    // The gallery, once built, draws the animation's easing and marks its curve.
    void ShowTimingGallery();
    // Selects the chart of the animation's curve (the gallery then moves the marker there).
    void SelectTimingChart();
    bool TimingShown() const;

    TComponentPtr<TDuvAnimation> preview_;
    TGalleryChart* marked_ = nullptr;  // the chart whose marker shows; one of the gallery's
    int markerX_ = -1;  // where the marker stands; -1: not yet placed
    // The easing the gallery's curves were drawn for; -1 before it is built.
    int galleryStyle_ = -1;
};

void DuvAnimationEditorInitialization();
void DuvAnimationEditorFinalization();
