#pragma once
// The series gallery: the dialog in which the user picks a series type (or one of its
// sub-styles) to add to a chart or to change a series into. Every registered entry shows as a
// live mini chart drawn by its own series class, one tab per gallery page; a search box finds
// entries by their description. The chart editor's series list reaches it through the editor
// services.
#include <functional>
#include <memory>
#include <string>

#include "chart/editor/DuvPenDlg.h"
#include "platform/core/ComponentRef.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSlider;
class QSpinBox;
class TChart;
class TChartListBox;
class TDuvFunction;
class QPushButton;
class QTabBar;
class QTabWidget;
class TChartGalleryPanel;
class TChartSeries;
class TCustomChart;
class TGalleryChart;
class TDuvGallery;
struct TDuvSeriesType;

// Fills the gallery's "Templates" page with whole charts; the chosen one is copied into the
// chart being added to. A builder lives for one filling of the page.
class TDuvTemplate : public TPersistent {
    QB_CLASS(TDuvTemplate, TPersistent)
public:
    TDuvGallery* Owner = nullptr;
    TChartGalleryPanel* Templates = nullptr;
    virtual void AddTemplates();
    // A template chart titled caption, on the template page.
    TGalleryChart* NewChart(const std::string& caption);
};

// The builder class the gallery uses: the richer one registered as "TDuvProTemplate" by a later
// library while it runs, else the plain one.
const TClassInfo& GalleryTemplateClass();

class TDuvGallery : public TDuvEditorForm {
public:
    explicit TDuvGallery(QWidget* owner = nullptr);
    ~TDuvGallery() override;

    static const TControlTable& Table();

    // ------------------------------------------------ set before showing
    bool ListMode = false;
    bool FunctionsOnly = false;
    bool NoFunctions = false;
    TComponentRef<TChartSeries> ChangingSeries;
    TComponentRef<TCustomChart> TemplateTarget;
    int RequestedWidth = 0, RequestedHeight = 0;

    // The chosen entry; false when nothing is selected.
    bool GetSelection(const TClassInfo*& seriesClass, const TClassInfo*& functionClass, int& subIndex);

    // Handlers a test drives as the controls do.
    void TabTypesChange();
    void TabPagesChange();
    void CBPaletteChange();
    void CB3DClick();
    void CBSmoothClick();
    void ESearchChange();
    void ChartChosen(TObject* sender);

    // Functions page: fills the list for the page combo's choice, previews an entry.
    void CBFuncPageChange();
    void LBFuncsClick();
    void TBDataChange();
    void CBPeriodChange();
    void PreviewFunction(int entryIndex);
    TDuvFunction* PreviewedFunction() const { return previewed_; }
    bool FunctionsMode() const { return functionsMode_; }

    // List mode: a list of series types beside the sub-styles of the selected one.
    void ApplyListMode();
    void CBPageChange();
    void ListClick();
    void SpeedButton1Click();
    void ShowSubGallery(TObject* sender);
    TChart* ListChart() const { return listChart_.get(); }
    const TClassInfo* LastListClass = nullptr;
    QWidget* TopPanel = nullptr;
    QComboBox* CBPage = nullptr;
    TChartListBox* ChartListBox1 = nullptr;
    TChartGalleryPanel* ChartSubGallery = nullptr;

    // Copies the selected template into TemplateTarget, keeping the target's title and its
    // zoom, panning, 3D and legend settings.
    void ApplyTemplate();

    QWidget* TabSeries = nullptr;
    QWidget* TabFunctions = nullptr;
    QComboBox* CBFuncPage = nullptr;
    QListWidget* LBFuncs = nullptr;
    QSlider* TBData = nullptr;
    QSpinBox* CBPeriod = nullptr;
    TChart* ChartFunctions = nullptr;
    QTabWidget* TabTypes = nullptr;
    QWidget* TabTemplates = nullptr;
    TChartGalleryPanel* Templates = nullptr;
    QTabBar* TabPages = nullptr;
    TChartGalleryPanel* ChartGalleryPanel1 = nullptr;
    QCheckBox* CB3D = nullptr;
    QCheckBox* CBSmooth = nullptr;
    QLineEdit* ESearch = nullptr;
    QComboBox* CBPalette = nullptr;
    QPushButton* BOK = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override {}

private:
    bool sizeRequested() const { return RequestedWidth > 0 && RequestedHeight > 0; }
    void FillPageTabs();
    std::string SearchText() const;
    // The series sheet shows the series types holding the search text in place of its pages.
    void SearchGrid();
    // Its pages back.
    void EndGridSearch();
    void FillSources();
    void BuildPreview(int entryIndex);
    // The palette and the 3D box applied to the function preview.
    void ApplyPreviewLook();
    bool shown_ = false;
    bool functionsMode_ = false;
    // The texts the grid and the function list were last searched for (empty: not searched).
    std::string gridSearch_, listSearch_;
    std::unique_ptr<TChart> chartFunctions_;
    // Freed through its notification round: the list box keeps a reference to it.
    struct TFreeComponent {
        void operator()(TChart* chart) const;
    };
    std::unique_ptr<TChart, TFreeComponent> listChart_;
    QWidget* functionsHost_ = nullptr;
    TDuvFunction* previewed_ = nullptr;
};

// The function-only gallery: the chosen function class, or none.
const TClassInfo* ChooseFunctionClass(QWidget* owner);
// An entry's description on one line, as lists show it.
std::string FlatDescription(const TDuvSeriesType& entry);

// Runs the dialog; true with a series choice (class, sub-style index or -1, 3D flag and palette
// index set). The palette index is read back on OK, the 3D flag only with a choice.
bool RunGalleryDialog(bool listMode, QWidget* owner, TChartSeries* oldSeries, bool noFunctions, TCustomChart* chart,
                      int width, int height, int& paletteIndex, int& subIndex, bool checkCompatibility,
                      const TClassInfo*& functionClass, bool& view3D, const TClassInfo*& seriesClass);

// A new series of the chosen type on chart, or null when the user cancelled or chose what the
// old series already is. chosen (when given) tells whether the dialog ended with a choice.
TChartSeries* CreateSeriesFromGallery(QWidget* owner, TChartSeries* oldSeries, TCustomChart* chart,
                                      bool allowFunctions, bool checkCompatibility, bool* chosen = nullptr);
// The series list's Add and Change buttons (through the editor services): a new series from the
// gallery for chart, none when cancelled; another type for series (see
// TChartEditorServices::ChangeSeriesGallery).
TChartSeries* AddSeriesFromGallery(QWidget* owner, TCustomChart& chart);
const TClassInfo* ChangeSeriesGallery(QWidget* owner, TChartSeries*& series);

void DuvGallyInitialization();
void DuvGallyFinalization();
