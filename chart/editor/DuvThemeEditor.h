#pragma once
// The theme selector: previews the standard themes and the theme files of the themes folder on
// a copy of a chart, shows them side by side as a gallery, and applies the chosen one to the
// chart. It is the chart editor's "Themes" sheet (through the editor extension list); made on
// its own it is a form with OK and Cancel.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Colors.h"
#include "chart/graphics/DuvTypes.h"
#include "platform/core/Component.h"

#include "chart/editor/DuvEditorForm.h"
#include "platform/core/ComponentRef.h"

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TChart;
class TChartGrid;
class TCustomChartGrid;
class TChartSeries;
class TDuvCanvas;
class QListWidget;
class QSlider;
class TChartGalleryPanel;
class TCustomChart;
class TDuvPanelHost;
class TDraw3D;
class QImage;
class TGalleryChart;
class TObject;

// The image index of the "Current" node and of the gallery chart that stands for it.
inline constexpr int CurrentThemeImage = 5555;

// The colour rows of the "Colors" page: n boxes of width (W - 2) div n - 2 and height H - 4 across
// an item rectangle, box i at left + i x (w + 2) + 2, each outlined in black.
int SchemeBoxWidth(int itemWidth, int count);
TRect SchemeBoxRect(const TRect& item, int count, int index);
void DrawSchemeRow(TDuvCanvas& canvas, const TRect& item, const std::vector<TColor>& colors);
// The box under x (the item's own coordinates), or -1 between or beyond the boxes.
int SchemeBoxAt(const TRect& item, int count, int x);

// A theme name not yet taken in the folder: "My Theme", else "My Theme 1", "My Theme 2", ...
std::string FreeThemeName(const std::string& folder);

class TChartThemeSelector : public TDuvEditorForm {
public:
    explicit TChartThemeSelector(QWidget* owner = nullptr);
    ~TChartThemeSelector() override;

    static const TControlTable& Table();
    // The selector for chart, made to live inside a parent: "Cancel" hidden, "OK" in its place
    // as "&Apply" without a modal result.
    static TChartThemeSelector* CreateEmbedded(QWidget* owner, TCustomChart* chart);

    TCustomChart* TargetChart() const { return target_; }
    void SetTargetChart(TCustomChart* chart) { target_ = chart; }
    bool Embedded() const { return embedded_; }

    // The node a gallery chart's Tag (an image index) stands for.
    QTreeWidgetItem* NodeOfImage(int image) const;
    static int ImageOf(const QTreeWidgetItem* node);
    // Gives chart the node's theme: a standard class or a file of the themes folder.
    void ApplyNodeTheme(const QTreeWidgetItem* node, TCustomChart* chart) const;
    // The chart takes the palette the preview shows.
    void TakePreviewPalette();

    // Handlers a test drives as the controls do.
    void LBThemesChange();
    void BOKClick();
    void PageControl1Change();
    void ChartGalleryPanel1ChangeChart(TObject* sender);
    void ChartGalleryPanel1SelectedChart(TObject* sender);
    void View3DClick();
    // Saves the chart's look as a theme file of the themes folder (asking for a folder when
    // none is set) and lists it under "Custom".
    void BSaveAsClick();
    void LBPaletteClick();
    void ChartGrid1ChangeColor(TCustomChartGrid* sender);
    void LBFontsClick();
    void SBFontUpClick();
    void SBFontDownClick();
    void LBColorsClick();
    void LBColorsDblClick(int x);
    void TBOffsetChange();
    // The colours of the schemes list's item: the chart's own (item 0) or a scheme's.
    std::vector<TColor> SchemeColors(int item) const;
    const std::vector<TColor>& CurrentColors() const { return currentColors_; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabGallery = nullptr;
    QWidget* TabPreview = nullptr;
    QTreeWidget* LBThemes = nullptr;
    QWidget* TabPalette = nullptr;
    QWidget* TabFonts = nullptr;
    QWidget* TabColors = nullptr;
    QListWidget* LBPalette = nullptr;
    TChartGrid* ChartGrid1 = nullptr;
    QListWidget* LBFonts = nullptr;
    QPushButton* SBFontUp = nullptr;
    QPushButton* SBFontDown = nullptr;
    QListWidget* LBColors = nullptr;
    QSlider* TBOffset = nullptr;
    TChartGalleryPanel* ChartGalleryPanel1 = nullptr;
    QToolButton* SpeedView = nullptr;
    QMenu* ViewMenu = nullptr;
    QAction* View3D = nullptr;
    QAction* ScaleView = nullptr;
    TDraw3D* ScaledChart() const { return scaled_.get(); }
    // The preview drawn at the chart's size, resampled to width x height.
    QImage ScaledPicture(int width, int height);
    void ScaleClick();
    void ScaledChartPaint(TObject* sender, const TRect& rect);
    QPushButton* BSaveAs = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
    TChart* PreviewChart() const { return preview_.get(); }
    QTreeWidgetItem* StandardNode() const { return standard_; }
    QTreeWidgetItem* CustomNode() const { return custom_; }
    QTreeWidgetItem* CurrentNode() const { return current_; }

protected:
    void FormShow() override;
    void LoadControls() override {}
    bool FormCloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillThemes();
    void ShowNode(QTreeWidgetItem* node);
    void FillGallery();
    void SelectGalleryChart();
    void EnterPalette();
    void FillPaletteGrid();
    void EnterFonts();
    void EnterColors();
    void ApplyScheme();
    void RepaintPreview();
    QTreeWidgetItem* SelectedNode() const;
    TComponentPtr<TChartSeries> paletteSeries_;
    std::vector<TColor> currentColors_;
    bool loadingFonts_ = true;
    bool loadingColors_ = false;

    TComponentRef<TCustomChart> target_;  // the chart themed; empty once its owner frees it
    std::unique_ptr<TChart> preview_;
    TDuvPanelHost* previewHost_ = nullptr;
    std::unique_ptr<TDraw3D> scaled_;
    TDuvPanelHost* scaledHost_ = nullptr;
    void ApplyScaling();
    void RepaintScaled();
    QTreeWidgetItem* current_ = nullptr;
    QTreeWidgetItem* standard_ = nullptr;
    QTreeWidgetItem* custom_ = nullptr;
    bool embedded_ = false;
    bool selectingFromTree_ = false;
};

void DuvThemeEditorInitialization();
void DuvThemeEditorFinalization();
