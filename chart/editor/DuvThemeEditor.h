#pragma once
// The theme selector: previews the standard themes and the theme files of the themes folder on
// a copy of a chart, shows them side by side as a gallery, and applies the chosen one to the
// chart. It is the chart editor's "Themes" sheet (through the editor extension list) and can
// also run as a modal dialog.
#include <memory>
#include <string>

#include "chart/editor/DuvEditorForm.h"

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TChart;
class TChartGalleryPanel;
class TCustomChart;
class TDuvPanelHost;
class TGalleryChart;
class TObject;

// The image index of the "Current" node and of the gallery chart that stands for it.
inline constexpr int CurrentThemeImage = 5555;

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

    // The selected standard theme's class; none for "Current", a file or nothing.
    const TClassInfo* SelectedThemeClass() const;
    // The node a gallery chart's Tag (an image index) stands for.
    QTreeWidgetItem* NodeOfImage(int image) const;
    static int ImageOf(const QTreeWidgetItem* node);
    // Gives chart the node's theme: a standard class or a file of the themes folder.
    void ApplyNodeTheme(const QTreeWidgetItem* node, TCustomChart* chart) const;

    // Handlers a test drives as the controls do.
    void LBThemesChange();
    void BOKClick();
    void PageControl1Change();
    void ChartGalleryPanel1ChangeChart(TObject* sender);
    void ChartGalleryPanel1SelectedChart(TObject* sender);
    void View3DClick();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabGallery = nullptr;
    QWidget* TabPreview = nullptr;
    QTreeWidget* LBThemes = nullptr;
    TChartGalleryPanel* ChartGalleryPanel1 = nullptr;
    QToolButton* SpeedView = nullptr;
    QMenu* ViewMenu = nullptr;
    QAction* View3D = nullptr;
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

private:
    void FillThemes();
    void ShowNode(QTreeWidgetItem* node);
    void FillGallery();
    void SelectGalleryChart();

    TCustomChart* target_ = nullptr;
    std::unique_ptr<TChart> preview_;
    TDuvPanelHost* previewHost_ = nullptr;
    QTreeWidgetItem* current_ = nullptr;
    QTreeWidgetItem* standard_ = nullptr;
    QTreeWidgetItem* custom_ = nullptr;
    bool embedded_ = false;
    bool selectingFromTree_ = false;
};

// Runs the selector modally over chart; the chosen standard theme's class on OK, else none.
const TClassInfo* ShowThemeSelector(TCustomChart* chart);
using TThemeSelectorHook = const TClassInfo* (*)(TCustomChart* chart);
// Set at start-up; nothing in the program calls it, outside callers may.
extern TThemeSelectorHook ThemeSelectorHook;

void DuvThemeEditorInitialization();
void DuvThemeEditorFinalization();
