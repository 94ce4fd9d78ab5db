#pragma once
// The kind editor of the transform animations. "Options" holds how the part moves (slide,
// zoom, scale, fade, turn), "Target" which part of the chart moves, and "Gallery" a live mini
// chart per effect: choosing one copies its effect into the edited animation. Every control
// writes straight into the animation in Tag.
#include <vector>

#include "chart/editor/DuvEditorForm.h"
#include "chart/engine/Chart.h"
#include "platform/core/Component.h"

class QCheckBox;
class QComboBox;
class QTabWidget;
class TChartAxis;
class TChartGalleryPanel;
class TCustomAxisPanel;
class TDuvAnimate;
class TGalleryChart;
class TTransformAnimation;

class TTransformEditor : public TDuvEditorForm {
public:
    explicit TTransformEditor(QWidget* owner = nullptr);
    ~TTransformEditor() override;

    static const TControlTable& Table();
    TTransformAnimation* Animation() const;

    // The target list's items stand for these parts; a part it does not list shows as the last.
    static TChartClickedPartStyle ItemTarget(int item);
    static int TargetItem(TChartClickedPartStyle part);
    // The axes the axis list offers after "(all)": the six standard ones, then the custom axes.
    static std::vector<TChartAxis*> AxisChoices(TCustomAxisPanel* chart);

    // The gallery's player (none before the gallery was first shown) and the animation that
    // plays in the gallery chart at index.
    TDuvAnimate* Player() const { return player_.get(); }
    TTransformAnimation* GalleryAnimation(int index) const;
    // Copies the effect of the gallery chart into the edited animation and shows it.
    void ChooseGalleryChart(TGalleryChart* chart);

    // Handlers a test drives as the controls do.
    void CBRotateClick();
    void CBTargetChange();
    void CBSeriesChange();
    void CBAxesChange();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabGallery = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabTarget = nullptr;
    QCheckBox* CBRotate = nullptr;
    QComboBox* CBTarget = nullptr;
    QComboBox* CBSeries = nullptr;
    QComboBox* CBAxes = nullptr;
    TChartGalleryPanel* Gallery = nullptr;

protected:
    void LoadControls() override;

private:
    void FillGallery();
    void FillAxes(TTransformAnimation& animation);
    void EnableTargetLists();
    void GalleryChangeChart(TObject* sender);
    void GallerySelectedChart(TObject* sender);

    TComponentPtr<TDuvAnimate> player_;
    bool filling_ = false;
    // The gallery chart whose effect was copied last, or that matched the animation when shown.
    TGalleryChart* chosen_ = nullptr;
};

void DuvTransformEditorInitialization();
void DuvTransformEditorFinalization();
