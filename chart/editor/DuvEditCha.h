#pragma once
// The chart editor window: one form edits one chart. The series list page is the form's own;
// every other page is an editor form made on first visit through the editor form registry by
// its class name ("TFormDuvGeneral", "TFormDuvAxis", ... "TFormDuvSeries") and embedded in its
// sheet, so the units that build those pages register them and this unit never includes them.
// A name nobody registered leaves its sheet empty.
//
// What always holds:
//  - the form watches its chart: a chart freed elsewhere leaves the form without one (pages
//    disabled), never with a dangling pointer;
//  - Options, HideTabs, DefaultTab, EditSeries and the gallery size are read when the form
//    shows; only Options is read again, by the series list's button refresh;
//  - the settings store's values are checked on reading: a font size outside 1..200, a colour
//    outside 0..0xFFFFFF or a tree wider than half the screen are left out, so no stored value
//    can make the window unusable.
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"
#include "chart/engine/Chart.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Properties.h"

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TSeriesGroup;
class TChartGrid;
class TChartGridNavigator;
class TChartListBox;
class TChartSeries;
class TCustomChart;
class TCustomChartGrid;
class TCustomChartSeries;
class TChartPreview;
class TDuvExportForm;

QB_ENUM(TChartEditorOption, ceAdd, ceDelete, ceChange, ceClone, ceDataSource, ceTitle, ceHelp, ceGroups, ceGroupAll,
        ceOrderSeries, ceAskDelete, ceEditData)
using TChartEditorOptions = TSet<TChartEditorOption>;
// Every option except ceGroups.
inline constexpr std::uint64_t DefaultChartEditorOptions = 3967;

QB_ENUM(TChartEditorTab, cetMain, cetGeneral, cetAxis, cetTitles, cetLegend, cetPanel, cetPaging, cetWalls, cet3D,
        cetSeriesGeneral, cetSeriesMarks, cetAllSeries, cetSeriesData, cetExport, cetExportNative, cetTools,
        cetAnimations, cetPrintPreview)
using TChartEditorHiddenTabs = TSet<TChartEditorTab>;

// ---------------------------------------------------------------- what the pages offer

// The series page's tabs the editor switches.
enum class TSeriesPageTab { General, Marks, DataSource };
// What the series page tells the editor about its series combo and list.
enum class TSeriesPageEvent { Added, Removed, Swapped, Changed };

// The series page ("TFormDuvSeries") as the editor sees it. The page form derives from this
// beside the editor form base; the editor finds it with a cast of the form the registry made.
class TChartEditorSeriesPage {
public:
    virtual ~TChartEditorSeriesPage() = default;

    virtual TChartSeries* EditedSeries() const = 0;
    // Edits series from now on (none: the page is empty).
    virtual void SetEditedSeries(TChartSeries* series) = 0;
    // The editor's series list the page follows; the page makes its series combo the list's mirror.
    virtual void SetSeriesList(TChartListBox* list) = 0;
    virtual QComboBox* SeriesCombo() const = 0;
    virtual void SetTabVisible(TSeriesPageTab tab, bool visible) = 0;
    // Makes the tab active (the data source tab with the source style loaded).
    virtual void SetActiveTab(TSeriesPageTab tab) = 0;
    virtual void SetPersistentVisible(bool visible) = 0;
    virtual void SetTopPanelVisible(bool visible) = 0;
    // The page's point grid; it takes the editor's data pop-up menu. None without a grid.
    virtual TCustomChartGrid* DataGrid() const = 0;
    // False keeps the page (and the editor's main page) where it is.
    virtual bool PageSeriesChanging() = 0;
    // Reloads the page for its series.
    virtual void RefreshSeries() = 0;
    // The horizontal axis the axis page edits changed.
    virtual void FillAxisCombos() = 0;
    // False keeps the editor open.
    virtual bool CanClose() = 0;
    // Series added, removed or reordered from the page.
    std::function<void(TSeriesPageEvent event, TCustomChartSeries* series)> OnSeriesEvent;
};

// What the editor asks of the other page forms beyond the editor form base; a page form
// derives from it when it needs to hear these.
class TChartEditorPage {
public:
    virtual ~TChartEditorPage() = default;
    // The page's sheet became active again (the 3D page refreshes its controls, the axis page
    // its axis page, the tools and animations pages follow the chart's lists).
    virtual void PageEntered() {}
    // Set by the editor on the axis page: the horizontal axis it edits changed.
    std::function<void()> OnHorizAxisChange;

    // What tree mode asks of the axis, titles, walls, tools and animations pages.
    // Edits object from now on and shows it: the axis page an axis or sub-axis (its list
    // choosing it), the titles page a title (its combo choosing it), the walls page a wall, the
    // tools page a tool and the animations page an animation group (their lists choosing it,
    // filled first when still empty). False when the object is none of the page's.
    virtual bool ShowObject(TObject* object)
    {
        (void)object;
        return false;
    }
    // The part of the page that shows that object alone in the tree's client panel: the axis
    // page's axis tabs, the titles page's tabs, the tools and animations pages' editor panels;
    // none: the whole sheet (the walls page).
    virtual QWidget* ObjectPart() const { return nullptr; }
    // Set by the editor on the tools and animations pages: the page added an object (with the
    // caption its tree node takes), or is about to free one.
    std::function<void(TObject* object, const std::string& caption)> OnObjectAdded;
    std::function<void(TObject* object)> OnObjectRemoving;
};

class TChartEditForm;

// Procedures other units add: called with the form at show with no sheet, and with each main
// sheet entered (the theme selector appends its sheet and fills it here).
using TChartEditorExtension = void (*)(TChartEditForm* form, TCustomChart* chart, QWidget* sheet, QTabWidget* mainPage);
void AddChartEditorExtension(TChartEditorExtension extension);
void RemoveChartEditorExtension(TChartEditorExtension extension);
const std::vector<TChartEditorExtension>& ChartEditorExtensions();

// ---------------------------------------------------------------- stored settings

// The "DefaultEditorFont" value: font name, size and colour separated by ";". Items that are
// missing, not integers or out of range (size 1..200, colour 0..0xFFFFFF) are left out.
struct TEditorFontSetting {
    std::string Name;
    std::optional<int> Size;
    std::optional<TColor> Color;
};
std::optional<TEditorFontSetting> ParseEditorFontSetting(const std::string& text);
// A stored tree width made fit for a screen of screenWidth pixels: at least 10, at most half the screen.
int FitTreeWidth(int stored, int screenWidth);

// ---------------------------------------------------------------- the form

class TChartEditForm : public TDuvEditorForm {
public:
    static constexpr int kPanBotClosed = 12;
    static constexpr int kPanBotEmbedded = 200;
    static constexpr int kDesignedTreeWidth = 140;

    explicit TChartEditForm(QWidget* owner = nullptr);
    ~TChartEditForm() override;

    // ------------------------------------------------ set before showing
    TCustomChart* Chart() const { return chart_.Get(); }
    void SetChart(TCustomChart* chart);
    TChartEditorOptions Options = TChartEditorOptions::FromMask(DefaultChartEditorOptions);
    TChartEditorHiddenTabs HideTabs;
    int DefaultTab = -1;  // a TChartEditorTab ordinal; -1: none
    bool HighLightTabs = false;
    bool RememberPosition = true;
    bool RememberSize = true;
    TComponentRef<TChartSeries> EditSeries;
    int GalleryHeight = 0, GalleryWidth = 0;
    // The help file the form would show; no help files ship with the program, so it stays empty.
    std::string HelpFile;
    void CheckHelpFile();

    // Tree mode: kept as the settings and callers say; the tree is built as the editor shows, and
    // in tree mode the page control stays hidden from the start.
    bool TreeMode() const { return treeMode_; }
    void SetTreeMode(bool value) { treeMode_ = value; }
    void setVisible(bool visible) override;
    int TreeWidth() const { return treeWidth_; }

    // ------------------------------------------------ the tree (built at show in tree mode)
    enum class TTreeNodeKind { Sheet, Series, Axis, Title, Wall, Tool, Animation };
    static TTreeNodeKind TreeNodeKind(const QTreeWidgetItem* node);
    // A node's sheet (or SubPage for the "Chart" node) and a node's chart object.
    static QWidget* TreeNodeSheet(const QTreeWidgetItem* node);
    static TObject* TreeNodeObject(const QTreeWidgetItem* node);
    bool TreeActive() const { return treeClient_ != nullptr; }
    // Where a chosen node's sheet or page part shows; none outside tree mode.
    QWidget* TreeClient() const { return treeClient_; }
    QTreeWidgetItem* SeriesNode() const { return seriesNode_; }
    QTreeWidgetItem* ToolsNode() const { return toolsNode_; }
    int WidthWithoutTree() const { return widthWithoutTree_; }
    void TreeChange(QTreeWidgetItem* node);
    void FillSeriesNodes();
    // In tree mode: chooses the series' node, which opens its page; false outside tree mode or
    // without a node for it.
    bool SelectSeriesNode(const TCustomChartSeries* series);
    QTreeWidgetItem* AnimationsNode() const { return animationsNode_; }
    // A node under "Tools" or "Animations" for an object the tools or animations page added,
    // and away with the node of one it frees.
    void AddToolNode(bool animation, TObject* object, const std::string& caption);
    void RemoveToolNode(TObject* object);
    // The sub-axis commands show on axis nodes only: adding on a main axis, deleting on a sub-axis.
    void PopupTreePopup();
    void AddSubAxisClick();
    void DeleteSubAxisClick();
    // Every sheet back to its page control and the width as it was without the tree.
    void LeaveTreeMode();

    // ------------------------------------------------ controls
    QTabWidget* MainPage;
    QWidget *TabChart, *TabSeries, *TabData, *TabTools, *TabAnimations, *TabExport, *TabPrint;
    QTabWidget* SubPage;
    QWidget *TabSeriesList, *TabGeneral, *TabAxis, *TabTitle, *TabLegend, *TabPanel, *TabPaging, *TabWalls, *Tab3D;
    QFrame* PanTop;
    QPushButton *BAddGroup, *BDeleteGroup, *BRenameGroup;
    QToolButton* SpeedSeries;
    QFrame* PanelFront;
    QFrame* PanelGroups;
    QWidget* Groups;
    QFrame* Splitter1;
    TChartListBox* LBSeries;
    QFrame* PanRight;
    QToolButton *BMoveUP, *BMoveDown;
    QPushButton *BAddSeries, *BDeleteSeries, *BRenameSeries, *BCloneSeries, *BChangeTypeSeries;
    QFrame* Splitter2;
    QFrame* PanBot;
    TChartGrid* ChartGrid1;
    TChartGridNavigator* ChartGridNavigator1;
    QToolButton *SBGridText, *SBGridCol, *SBGrid3D, *SBGridX, *SBCopyData, *SBGridVisuals;
    QFrame* PanBottom;
    QLabel* LabelWWW;
    QPushButton* BClose;
    QTreeWidget* Tree;
    QFrame* TreeSplitter;
    QMenu *PopupData, *PopupSeries, *PopupListSeries, *PopupTree;

    QAction* Item(QMenu* menu, const std::string& caption) const;

    // ------------------------------------------------ pages
    // The page form in a sheet; none before its first visit or when its name is not registered.
    TDuvEditorForm* PageForm(QWidget* sheet) const;
    TDuvEditorForm* SeriesPageForm() const { return seriesForm_; }
    TChartEditorSeriesPage* SeriesPage() const { return seriesPage_; }
    TDuvExportForm* ExportForm() const { return exportForm_; }
    TChartPreview* PreviewForm() const { return previewForm_; }
    TDuvEditorForm* ToolsForm() const { return toolsForm_; }
    TDuvEditorForm* AnimationsForm() const { return animationsForm_; }
    // The objects the axis, titles and walls pages edit; none: the left axis, the chart's
    // title, the left wall.
    TPersistent* AxisPageObject = nullptr;
    TPersistent* TitlePageObject = nullptr;
    TPersistent* WallPageObject = nullptr;

    // ------------------------------------------------ what the controls do
    void FormShow() override;
    void SubPageChange();
    void MainPageChange();
    // False when the series page refuses to let go.
    bool MainPageChanging();
    void LBSeriesRefreshButtons();
    void LBSeriesEditSeries();
    void ShowSeriesPage();
    void BAddSeriesClick();
    void BDeleteSeriesClick();
    void BRenameSeriesClick();
    void BCloneSeriesClick();
    void BChangeTypeSeriesClick();
    void BMoveUPClick();
    void BMoveDownClick();
    void ViewNamesClick();
    void ViewGroupsClick();
    // The groups panel shows with ceGroups; its rows: "(all)" with ceGroupAll, then one per group.
    void UpdateGroupsPanel();
    void FillGroups();
    void GroupsClick();
    void GroupsClickCheck(int row);
    // A series dragged from the series list over a row of the groups list: any row takes it but
    // the row of a group it is in already. The drop adds it to that group and takes it out of
    // the group chosen before, so it moves between groups and leaves its group onto "(all)".
    bool GroupsDragOver(int row) const;
    void GroupsDragDrop(int row);
    // The groups list's row under a point of the screen; -1 off its rows.
    int GroupsRowAt(const QPoint& globalPos) const;
    void BAddGroupClick();
    void BRenameGroupClick();
    void BDeleteGroupClick();
    void EmbeddedEditorClick();
    bool EmbeddedEditor() const;
    void PopupListSeriesPopup();
    void HideOtherClick();
    void ShowAllClick(bool active);
    void SelectAllClick(bool select);
    void GridButtonClick(QToolButton* button);
    void SBCopyDataClick();
    // The data pop-up menu for grid (the form's grid or the series page's).
    void PopupDataPopup(TCustomChartGrid* grid);
    TCustomChartGrid* PopupGrid() const { return popupGrid_; }
    void TextFontClick();

protected:
    bool FormCloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // In the tree layout Tab leads from the tree into the shown page and from its last control on
    // to Close (and back): the pages' controls stand where they were made in the focus chain.
    QWidget* TreeTabTarget(const QWidget* from, bool next) const;
    void BuildMenus();
    void Wire();
    void ApplyHideTabs();
    void ChooseStartPage();
    void SelectFirstSeries();
    void SetHighlighted(QTabWidget* pages, int index, bool on);
    void CreateSubPageForm(QWidget* sheet);
    void EnsureSeriesPage();
    void PutSeriesSheetBack();
    void EnterDataPage();
    void EnterExportPage();
    void EnterPrintPage();
    void EnterToolsPage(bool animations);
    void CallExtensions(QWidget* sheet);
    void SaveSettings();
    void ReadFontSetting();
    static int ScreenPixelsPerInchOf(const QWidget* widget);
    void LBSeriesRefresh(TObject* sender);
    void LBSeriesDblClick(TObject* sender, int index);
    void LBSeriesOtherItemsChange(TObject* sender);
    void LBSeriesRemovedSeries(TObject* sender, TCustomChartSeries* series);

    void BuildTree();
    // The width the tree's part gives the series page whole beside its vertical bar.
    int SeriesPageRoom() const;
    // Widens the form by up to grow pixels of room for a page, as far as its screen allows, and
    // keeps it on that screen; the room is left out of the width stored.
    void AddRoom(int grow);
    void KeepOnScreen();
    // The least room of the pages, each as a page form made for the measure: those shown in a
    // main sheet, and those shown in a sheet of the chart's pages.
    struct TPagesRoom {
        QSize Main;
        QSize Chart;
    };
    TPagesRoom PagesRoom() const;
    // Grows the form, within its screen, to show every page whole.
    void FitEveryPage();
    // A series page keeping more width than its sheet shows (it scrolls across) widens the form.
    void FitSeriesPage();
    void SelectTreeNode(const QWidget* sheet);
    // The chart object's page shows it: its sheet becomes current without the change handling
    // and the page's part for the object (else the sheet) goes into the client panel.
    void ShowTreeObject(TObject* object, QWidget* sheet);
    // The page form of a sheet, made when missing; none for sheets without a page form.
    TDuvEditorForm* EnsurePageForm(QWidget* sheet);
    void LayOutTree();
    void MoveIntoClient(QWidget* part);
    void PutBackAll();
    // Where a part moved into the tree's client panel came from.
    struct TMovedPart {
        QWidget* Part;
        QTabWidget* Pages;  // a sheet: its page control, index, caption and tab visibility
        int Index;
        QString Caption;
        bool TabVisible;
        QWidget* Parent;  // else its parent and place
        QRect Geometry;
    };
    std::vector<TMovedPart> moved_;
    QWidget* treeClient_ = nullptr;
    QTreeWidgetItem* seriesNode_ = nullptr;
    QTreeWidgetItem* toolsNode_ = nullptr;
    QTreeWidgetItem* animationsNode_ = nullptr;
    int widthWithoutTree_ = 0;
    // Added to the width for the series page; kept out of the width stored.
    int roomAdded_ = 0;
    QWidget* seriesHost_ = nullptr;
    bool fitting_ = false;
    bool treeMoving_ = false;
    bool seriesListTabHidden_ = false;
    bool fillingGroups_ = false;
    int GroupRowOffset() const;
    bool AllSeriesActive() const;
    TSeriesGroup* SelectedGroup() const;

    TComponentRef<TCustomChart> chart_;
    bool treeMode_ = true;
    int treeWidth_ = kDesignedTreeWidth;
    bool changeTypeOff_ = false;  // icon double click switched off for the form's life
    bool shown_ = false;
    bool sizeStored_ = false;  // a remembered size was restored
    bool changingBack_ = false;
    std::vector<std::pair<QWidget*, TDuvEditorForm*>> pageForms_;
    int lastMain_ = -1;
    int lastSub_ = -1;
    TDuvEditorForm* seriesForm_ = nullptr;
    TChartEditorSeriesPage* seriesPage_ = nullptr;
    TDuvExportForm* exportForm_ = nullptr;
    TChartPreview* previewForm_ = nullptr;
    TDuvEditorForm* toolsForm_ = nullptr;
    TDuvEditorForm* animationsForm_ = nullptr;
    TCustomChartGrid* popupGrid_ = nullptr;
};

const TControlTable& ChartEditFormTable();
void DuvEditChaInitialization();
void DuvEditChaFinalization();
