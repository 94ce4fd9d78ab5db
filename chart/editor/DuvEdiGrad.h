#pragma once
// The gradient button and the gradient editor. The editor edits one gradient at once: every
// change reaches the gradient as it is made, Cancel gives back the copy taken at the binding.
// It runs modally (EditGradient, the gradient button), embedded as a page of another editor, or
// without its OK panel and its end colour for editors whose gradient has no end of its own.
// The decisions of its colour strip (where a stop's marker lies, which stop a press hits, the
// offset a release adds) and the preset table are plain functions below.
#include <QWidget>
#include <array>
#include <functional>

#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvGradient.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTabWidget;
class TChartGalleryPanel;
class TGalleryChart;

// A click edits the gradient in the gradient editor the editor services make (without an end
// colour when EndColorHidden); without one it runs only the button's own click.
class TButtonGradient : public TDuvDialogButton {
public:
    explicit TButtonGradient(QWidget* parent = nullptr);

    // The gradient shown and edited (not owned); null unlinks.
    void LinkGradient(TCustomDuvGradient* gradient);
    TCustomDuvGradient* LinkedGradient() const;
    bool EndColorHidden = false;

    // The gradient (and its visible sub-gradient) fills the symbol, framed black when the
    // gradient is visible and grey when not. Nothing when disabled or unlinked.
    void DrawSymbol(TDuvCanvas& canvas) override;
    TDuvEditorForm* GetEditor() { return OpenDialog(); }
    TDuvEditorForm* Editor() const { return Dialog(); }

protected:
    TDuvEditorForm* CreateDialog() override;
};

// ---------------------------------------------------------------- presets

struct TGradientPreset {
    TColor Start, Middle, End;  // Middle clNone: no middle stop
    int Balance;
    TGradientDirection Direction;
};
extern const std::array<TGradientPreset, 18> GradientPresets;
// Two stops (silently), then the preset's colours, direction and balance.
void ApplyGradientPreset(TCustomDuvGradient& gradient, const TGradientPreset& preset);

// ---------------------------------------------------------------- the colour strip

// The strip's width in a panel of that width: min(334, panelWidth - 24).
int GradientStripWidth(int panelWidth);
// The 6 x 6 marker of a stop at offset under the strip (right and bottom exclusive).
TRect GradientStopMarker(const TRect& strip, double offset);
// The stop whose marker holds (x, y), -1 when none.
int GradientStopAt(const TRect& strip, const TDuvGradientColors& stops, int x, int y);
// The offset of x on the strip, clamped to 0..1.
double GradientStripOffset(const TRect& strip, int x);
// Frames every marker: red (0x0000FF) for the selected stop, black for the others.
void DrawGradientStopMarkers(TDuvCanvas& canvas, const TRect& strip, const TDuvGradientColors& stops, int selected);
// The "-" button shows for a selected stop when more than three stops remain or it is inner.
bool CanDeleteGradientStop(int selected, int count);

// The panel under the colour strip: paints the strip and the markers, and reports the mouse.
class TGradientStopPanel : public QWidget {
public:
    explicit TGradientStopPanel(QWidget* parent = nullptr);

    static constexpr int StripLeft = 12, StripTop = 8, StripHeight = 22;
    TRect Strip() const;
    // The strip's own gradient: the edited gradient's stops, drawn left to right.
    TDuvGradient StripGradient;
    std::function<int()> SelectedStop;
    std::function<void(int x, int y)> OnPanelDown, OnPanelMove, OnPanelUp, OnStripUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressedOnStrip_ = false;
};

// ---------------------------------------------------------------- the editor

class TDuvGradientEditor : public TDuvEditorForm {
public:
    // With OK and Cancel (the registry's and the modal creator's form).
    explicit TDuvGradientEditor(QWidget* owner = nullptr);
    // Bound to gradient, in the mode asked, its OK panel hidden and the form shortened by it.
    TDuvGradientEditor(QWidget* owner, bool endColorHidden, TCustomDuvGradient* gradient);
    ~TDuvGradientEditor() override;

    static TDuvGradientEditor* Embed(TCustomDuvGradient* gradient, QWidget* parent);
    static const TControlTable& Table();

    void RefreshControls(TPersistent* gradient) override;
    TCustomDuvGradient* Gradient() const { return gradient_; }
    bool EndColorHidden() const { return endColorHidden_; }
    void SetEndColorHidden(bool value) { endColorHidden_ = value; }
    bool Modified() const { return modified_; }

    void LoadControls() override;
    virtual void GradientChanged();
    void SetEnabling();
    void SetDirectionEnabling();
    void ApplyEndColorMode();
    // index -1: none.
    void SelectStop(int index);
    int SelectedStop() const;
    void ApplyPreset(int index);

    // Handlers a test drives as the controls do.
    void CBVisibleClick();
    void CBDirectionChange();
    void BSwapClick();
    void CBMidClick();
    void BMidClick();
    void BStartClick();
    void BEndClick();
    void CBSameAsEndClick();
    void TrackBar1Change();
    void TrackBar2Change();
    void EAngleChange();
    void TBAngleChange();
    void TBBalanceChange();
    void SBTranspChange();
    void CBSubVisibleClick();
    void BColorClick();
    void TrackTranspChange();
    void BDeleteColorClick();
    void PageControl1Change();
    void GalleryChangeChart(TObject* sender);
    void DirectionsChangeChart(TObject* sender);
    void BCancelClick();
    // The mouse on the stop panel (panel coordinates) and released on the strip.
    void Draw3D1MouseDown(int x, int y);
    void Draw3D1MouseMove(int x, int y);
    void Draw3D1MouseUp(int x, int y);
    void ColorsMouseUp(int x, int y);
    void Draw3D1Resize();

    QWidget* PanelTop = nullptr;
    QCheckBox* CBVisible = nullptr;
    QComboBox* CBDirection = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabDefault = nullptr;
    QWidget* TabColors = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabDirections = nullptr;
    QWidget* TabSub = nullptr;
    TChartGalleryPanel* Gallery = nullptr;
    TButtonColor* BStart = nullptr;
    TButtonColor* BMid = nullptr;
    TButtonColor* BEnd = nullptr;
    QPushButton* BSwap = nullptr;
    QCheckBox* CBMid = nullptr;
    QCheckBox* CBSameAsEnd = nullptr;
    TGradientStopPanel* Draw3D1 = nullptr;
    TButtonColor* BColor = nullptr;
    QLabel* LTransp = nullptr;
    QSlider* TrackTransp = nullptr;
    QLabel* LTranspValue = nullptr;
    QPushButton* BDeleteColor = nullptr;
    QSlider* TBBalance = nullptr;
    QLabel* LBalance = nullptr;
    QSpinBox* EAngle = nullptr;
    QSlider* TBAngle = nullptr;
    QLabel* LHoriz = nullptr;
    QLabel* LVert = nullptr;
    QSlider* TrackBar1 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QLabel* LRadialX = nullptr;
    QLabel* LRadialY = nullptr;
    TChartGalleryPanel* Directions = nullptr;
    QScrollBar* SBTransp = nullptr;
    TButtonGradient* BSubEdit = nullptr;
    QCheckBox* CBSubVisible = nullptr;
    QWidget* PanelButtons = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

    void done(int result) override;

protected:
    void FormShow() override;

private:
    void Build();
    void BindGradient(TCustomDuvGradient* gradient);
    void FillDirections();
    void FillPresets();
    void PrepareThumbnail(TGalleryChart* chart);
    void SetBalanceLabel();
    void ShowStopTransparency(int transparency);
    TDuvGradientColors* Stops() const;

    TCustomDuvGradient* gradient_ = nullptr;
    std::unique_ptr<TDuvGradient> backup_;
    bool endColorHidden_ = false;
    bool modified_ = false;
    int dragged_ = -1;
};

// A gradient editor made for control (OK and Cancel shown), bound to gradient, the Visible box
// hidden when asked.
TDuvGradientEditor* CreateGradientEditor(QWidget* control, TCustomDuvGradient* gradient, bool endColorHidden,
                                         bool hideVisible);
// Runs the editor modally on gradient; true on OK.
bool EditGradient(QWidget* control, TCustomDuvGradient* gradient);

// Registers the form and its control classes.
void DuvEdiGradInitialization();
void DuvEdiGradFinalization();
