#pragma once
// The chart editor's 3D page: the panel's 3D switch and view (zoom, rotation, elevation,
// offsets, perspective, ortho angle, text zoom), the chart's depth and point clipping, a
// gallery of preset views, and the canvas the panel draws with and that canvas' options.
#include <string>
#include <vector>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditorForm.h"
#include "platform/core/ComponentRef.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QTabWidget;
class TChartGalleryPanel;
class TCustomDuvPanel;
class TGalleryChart;
class TView3DOptions;

// The five values a preset view sets, and whether a panel shows that view.
struct TPresetView {
    bool View3D = true;
    bool Orthogonal = true;
    int OrthoAngle = 45;
    int Rotation = 345;
    int Elevation = 345;
};
TPresetView PresetViewOf(const TCustomDuvPanel& panel);
void ApplyPresetView(const TPresetView& view, TCustomDuvPanel& panel);
bool operator==(const TPresetView& a, const TPresetView& b);
// The range an offset track bar needs to show offset: the designed one, widened to 1.5 times a
// larger offset (at most 32767) on both sides.
int OffsetBarMaximum(int designed, int offset);

class TFormDuv3D : public TDuvEditorForm, public TChartEditorPage {
public:
    explicit TFormDuv3D(QWidget* owner = nullptr);
    ~TFormDuv3D() override;

    static const TControlTable& Table();
    // The preset views' titles, in gallery order.
    static const std::vector<std::string>& ViewNames();

    TCustomDuvPanel* Panel() const { return panel_; }
    // Recomputes which controls may be used; the chart editor calls it on each entry.
    void EnableControls();
    void PageEntered() override;

    // Handlers a test drives as the controls do.
    void PageControl1Change();
    void GalleryChangeChart(TObject* sender);
    void LBCanvasClick();
    void CBBufferedClick();
    void CBTextQualityChange();

    // The preset view charts, once the Views tab was shown; empty before.
    std::vector<TGalleryChart*> Previews() const;
    // The canvas classes the Render list shows, in its order.
    const std::vector<std::string>& ListedCanvases() const { return listedCanvases_; }
    // The options editor of the current canvas, when it names a registered one.
    TDuvEditorForm* CanvasEditor() const { return canvasEditor_; }

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabViews = nullptr, *TabRender = nullptr;
    QLabel *LZoom = nullptr, *LZoomValue = nullptr, *LRotation = nullptr, *LRotationValue = nullptr,
           *LElevation = nullptr, *LElevationValue = nullptr, *LHorizOffsetValue = nullptr,
           *LVertOffsetValue = nullptr, *LPerspectiveValue = nullptr, *LAngle = nullptr, *LDepth = nullptr;
    TChartGalleryPanel* Gallery = nullptr;
    QListWidget* LBCanvas = nullptr;
    QWidget *PanelOptions = nullptr, *PanelGDI = nullptr;
    QCheckBox* CBBuffered = nullptr;
    QComboBox* CBTextQuality = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    TView3DOptions* Options() const;
    void BuildViews();
    void ShowViews();
    void LoadRender();
    void LoadCanvasOptions();

    TComponentRef<TCustomDuvPanel> panel_;  // the panel edited; empty once its owner frees it
    bool buildingViews_ = false;
    bool optionsToFront_ = true;
    std::vector<std::string> listedCanvases_;
    TDuvEditorForm* canvasEditor_ = nullptr;
};

void DuvEdi3DInitialization();
void DuvEdi3DFinalization();
