#pragma once
// The chart editor's Series page: a chooser of the chart's series on top, then the series type's
// own editor ("Format"), "General", "Marks" and "Data Source". Every control writes its series
// property the moment it changes; there is no OK button. Also a modal dialog (EditSeriesModal).
//
// How a series editor joins this page (the contract of every series editor form):
//  - A series names its editor by class name (GetEditorClassName); the page makes the form
//    registered under that name (RegisterEditorFormClass) owned by the page, fills the "Format"
//    tab with it and passes the series as its Tag. The editor reads its series from Tag when it
//    shows. A name nobody registered hides "Format" and the page opens at "General".
//  - An editor that wants more tabs calls InsertEditorTab(itself, creator, object, caption,
//    index) from its show: inside a series page the tab is added to PageSeries at the index,
//    owned by the page, holding a form of the creator embedded with the object as Tag. Outside
//    one (a modal editor, a test) the form is made owned by the caller with the caption and Tag
//    set, neither embedded nor shown. The answer is the new form either way.
//  - Inserted tabs and the "Format" editor live until the next series is loaded
//    (RemoveEditorTabs); pages are found again by caption, so a tab an editor inserts for each
//    series of its kind ("Stack") stays the open page as the user moves between them.
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/DuvPanel.h"
#include "platform/core/ComponentRef.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class TBackImageEditor;
class TBaseSourceEditor;
class TChartGalleryPanel;
class TChartGrid;
class TChartGridNavigator;
class TChartListBox;
class TFormDuvShape;
class TMarginsEditor;
class TPenDialog;
class TStringList;

// The number of random values the Random style fills at most; more would exhaust memory.
inline constexpr int kMostRandomSamples = 10000000;

class TFormDuvSeries : public TDuvEditorForm, public TChartEditorSeriesPage, public IPanelEventListener {
public:
    explicit TFormDuvSeries(QWidget* owner = nullptr);
    ~TFormDuvSeries() override;

    static const TControlTable& Table();

    // ------------------------------------------------ the editor host
    static TDuvEditorForm* InsertEditorTab(QWidget* caller, TEditorFormCreator create, TPersistent* object,
                                           const std::string& caption, int pageIndex);
    // The series page a widget sits in; none.
    static TFormDuvSeries* HostOf(const QWidget* widget);
    // The creator registered under the series' editor class name; none when unregistered.
    static TEditorFormCreator SeriesEditorClass(const TChartSeries* series);
    // The series in a modal copy of this page (no chooser, no data source), freed afterwards.
    static void EditSeriesModal(QWidget* owner, TChartSeries* series);
    // The 15 mark styles in order.
    static void GetMarksStyleItems(TStringList& items);

    // ------------------------------------------------ the series page the chart editor sees
    TChartSeries* EditedSeries() const override { return series_.Get(); }
    // The page edits the series given (none: an empty page) from then on, as CBSeriesChange does.
    void RefreshControls(TPersistent* series) override;
    void SetEditedSeries(TChartSeries* series) override;
    void SetSeriesList(TChartListBox* list) override;
    QComboBox* SeriesCombo() const override { return CBSeries; }
    void SetTabVisible(TSeriesPageTab tab, bool visible) override;
    void SetActiveTab(TSeriesPageTab tab) override;
    void SetPersistentVisible(bool visible) override { ShowPersistent = visible; }
    void SetTopPanelVisible(bool visible) override;
    TCustomChartGrid* DataGrid() const override;
    bool PageSeriesChanging() override;
    void RefreshSeries() override;
    void FillAxisCombos() override;
    bool CanClose() override { return PageSeriesChanging(); }
    void RemoveEditorTabs();
    void PanelEvent(TDuvEvent& event) override;

    bool ShowDataSourceTab = true, ShowGeneralTab = true, ShowMarksTab = true, ShowPersistent = false;
    // The form in "Format"; none without a registered editor.
    TDuvEditorForm* SeriesEditor() const { return seriesEditor_; }
    TBaseSourceEditor* SourceEditor() const { return sourceEditor_; }
    // The page shown (its caption).
    std::string ActivePageCaption() const;
    // The page of PageSeries with that caption; none.
    QWidget* PageByCaption(const std::string& caption) const;

    // ------------------------------------------------ handlers a test drives as the controls do
    void CBSeriesChange();
    void PageSeriesChange();
    void PageControl1Change();
    void PageControlMarksChange();
    void PaintBox1Click();
    // General
    void CBCursorChange();
    void SpeedButton1Click();
    void CBDepthClick();
    void EDepthChange();
    void CBFormatChange();
    void Button1Click();
    void EPercentFormatChange();
    void Button2Click();
    void CBHorizAxisChange();
    void CBVertAxisChange();
    void CBZDateTimeClick();
    void CBSortByChange();
    void CBCaseSensitiveClick();
    // Marks
    void RGMarkStyleClick();
    void MarksBoxClick(QCheckBox* box);
    void CBAllVisibleClick();
    void LBChildrenClick();
    void BAddClick();
    void BDeleteClick();
    void CBTextAlignChange();
    void CBMarkChildVisibleClick();
    void PageMarksItemsChange();
    void MarksGalleryChange();
    void MarksGalleryChangeChart(TObject* sender);
    void ChartGrid1SetEditText(TCustomChartGrid* sender, int col, int row, const std::string& value);
    // Data source
    void CBDataSourcestyleChange();
    void ESamplesChange();
    void CBSamplesDefaultClick();
    void BApplyRandomClick();
    void Button3Click();
    void CBSeriesSourceChange();
    void BApplySourceClick();
    void BClearSourceClick();

    // What the New, Edit and Delete buttons do; a source kind that asks for them shows those set.
    std::function<void()> OnNewData, OnEditData, OnDeleteData;

    // The style selected on entering "Data Source" for the series (index into the style combo).
    int DataSourceStyleOf(TChartSeries* series) const;

    // ------------------------------------------------ controls
    // Those the page handles itself; a row bound to a property is the binder's (Built()).
    QFrame* PanelTop = nullptr;
    QComboBox* CBSeries = nullptr;
    QLabel *ImageSeries = nullptr, *LabelSeriesClass = nullptr;
    QToolButton* PaintBox1 = nullptr;
    QTabWidget* PageSeries = nullptr;
    QWidget *TheTabSheet = nullptr, *TabGeneral = nullptr, *TabMarks = nullptr, *TabDataSource = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabLegend = nullptr, *TabHover = nullptr;
    QComboBox* CBCursor = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QSpinBox* EDepth = nullptr;
    QCheckBox* CBDepth = nullptr;
    QComboBox* CBFormat = nullptr;
    QLineEdit* EPercentFormat = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QGroupBox *GBHorizAxis = nullptr, *GBVertAxis = nullptr;
    QComboBox *CBHorizAxis = nullptr, *CBVertAxis = nullptr;
    QCheckBox *CBZDateTime = nullptr, *CBShowInEditor = nullptr;
    QComboBox *CBSortBy = nullptr, *CBSortOrder = nullptr;
    QPushButton* BVisual = nullptr;
    QCheckBox* CBCaseSensitive = nullptr;
    QTabWidget* PageControlMarks = nullptr;
    QWidget *TabSheet1 = nullptr, *TabMarksText = nullptr, *TabSymbol = nullptr, *TabSheet2 = nullptr,
            *TabMargins = nullptr, *TabMarksGallery = nullptr;
    QCheckBox *CBAllVisible = nullptr, *CBFontSeriesColor = nullptr, *CBOnTop = nullptr;
    QLabel* LAngle = nullptr;
    QListWidget* LBChildren = nullptr;
    QPushButton *BAdd = nullptr, *BDelete = nullptr;
    QTabWidget* PageMarksItems = nullptr;
    QWidget *TabSheet4 = nullptr, *TabMarksFormat = nullptr;
    QComboBox* RGMarkStyle = nullptr;
    QComboBox* CBTextAlign = nullptr;
    QCheckBox* CBMarkChildVisible = nullptr;
    QTabWidget* PageArrows = nullptr;
    QWidget *TabSheet3 = nullptr, *TabArrowBorder = nullptr, *TabArrowPointer = nullptr;
    TChartGalleryPanel* MarksGallery = nullptr;
    QFrame* PanTop = nullptr;
    QComboBox* CBDataSourcestyle = nullptr;
    QPushButton *NewDataButton = nullptr, *EditDataButton = nullptr, *DeleteDataButton = nullptr;
    QFrame* Panel2 = nullptr;
    TChartGrid* ChartGrid1 = nullptr;
    TChartGridNavigator* ChartGridNavigator1 = nullptr;
    QFrame* PanelRandomSource = nullptr;
    QLineEdit* ESamples = nullptr;
    QCheckBox* CBSamplesDefault = nullptr;
    QPushButton *BApplyRandom = nullptr, *Button3 = nullptr;
    QFrame* PanelSeriesSource = nullptr;
    QComboBox* CBSeriesSource = nullptr;
    QPushButton *BApplySource = nullptr, *BClearSource = nullptr;
    QCheckBox* CBPersistent = nullptr;
    QTimer* Timer1 = nullptr;
    // The look templates of the marks gallery (nine bar series, six titled).
    TCustomChart* ChartMarks() const { return chartMarks_; }

    // Sub-editors made on first visit; none before.
    TFormDuvShape* MarksShapeEditor() const { return marksShapeEditor_; }
    TDuvEditorForm* ChildEditor() const { return childEditor_; }
    TFormDuvShape* SymbolEditor() const;
    TMarginsEditor* MarginsEditor() const;
    TPenDialog* ArrowPenEditor() const;
    TDuvEditorForm* PointerEditor() const { return partEditors_.Editor(TabArrowPointer); }
    TBackImageEditor* LegendPictureEditor() const;
    TFormDuvShape* HoverEditor() const;

protected:
    void FormShow() override;
    // The binder's rows and the page's own controls show the series.
    void LoadControls() override;
    bool FormCloseQuery() override { return PageSeriesChanging(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::vector<QWidget*> TranslationExclusions() const override;

private:
    bool Writable() const { return series_ && !loading_ && !Loading(); }
    // Every control, bound row and part editor of the page edits series_ (none: nothing), whichever
    // tab is open; the series' own editor is made by OpenSeriesEditor.
    void Rebind();
    void LoadSeries(const std::string& pageCaption);
    void OpenSeriesEditor(const std::string& pageCaption);
    void ListenTo(TCustomAxisPanel* chart);
    void FillSourceKinds();
    void ShowTabs();
    // The controls of every tab that no row carries show the series, at each rebind and after
    // each change the series announces (keepTyping: an edit with the focus keeps its text).
    void ShowOwnValues(bool keepTyping);
    void ShowGeneralValues(bool keepTyping);
    void ShowMarksValues();
    bool AllMarksVisible() const;
    void LoadMarkRow();
    void FillMarkChildren();
    void FillMarksGallery();
    void EnterMarksFormat();
    void SelectDataSourceStyle();
    void ShowDataSourcePage();
    void RemoveDataSource();
    void FreeMarksFormatEditor();
    void PaintSwatch();
    void Sort();
    // The shape row r of the children list edits: the marks for row 0, else child r-1.
    TDuvCustomShape* MarkRowShape() const;

    TComponentRef<TChartSeries> series_;
    TComponentRef<TChartSeries> lastLoaded_;
    const TCustomChartSeries* editedAddress_ = nullptr;
    TChartListBox* list_ = nullptr;
    TComponentRef<TCustomAxisPanel> listenedRef_;
    bool loading_ = true;
    bool pageLeave_ = false;
    bool destroying_ = false;
    bool fillingGallery_ = false;
    QPointer<TDuvEditorForm> seriesEditor_;
    QPointer<TBaseSourceEditor> sourceEditor_;
    TCustomChart* chartMarks_ = nullptr;
    TFormDuvShape* marksShapeEditor_ = nullptr;
    QPointer<TDuvEditorForm> childEditor_;
    // The editors of the series' parts on the General and Marks tabs (legend picture, hover,
    // symbol, margins, arrow pen and pointer): made at the first visit, rebound per series.
    TFirstVisitTabs partEditors_{this};
    // The series whose marks children the "Text" list shows.
    TComponentRef<TChartSeries> childrenOf_;
    // The list back to its "Default" row, its format editor freed.
    void ForgetMarkChildren();
    void AddPartEditors();
    std::vector<QWidget*> fixedTabs_;
};

void DuvEdiSeriInitialization();
void DuvEdiSeriFinalization();
