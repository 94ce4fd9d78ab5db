/*
 * Builds the chart editor window from a table of controls and fills its pages as the user visits
 * them. The constructor makes controls, then menus, then connections; SetChart supplies the chart,
 * and FormShow hides tabs and picks the start page. A tab change creates the page form it needs
 * and later visits reuse it, while the selection in LBSeries drives the command buttons and the
 * series page. The series sheet moves between the page control, the panel under the list and the
 * tree. Widths added for the tree or a page are tracked so that saving can take them off again.
 */
#include "chart/editor/DuvEditCha.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <charconv>

#include "chart/editor/DuvEditChaTree.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvProcsWidgets.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/Graphics.h"
#include "chart/output/DuvStore.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/widgets/DuvCommaBar.h"
#include "chart/output/widgets/DuvExportDlg.h"
#include "chart/output/widgets/DuvNavigator.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowFit.h"

namespace {

// The series' editor restrictions (its Style bits).
enum : int { ssLocked = 1, ssNoChangeType = 2, ssNoDelete = 4, ssNoClone = 8 };

// Both colour constants lie above 0xFFFFFF, the highest value ParseEditorFontSetting accepts, so
// neither can be mistaken for a plain stored colour. The grid menu writes them as the current
// point's colour, and PopupDataPopup compares a point's own colour with the automatic one.
constexpr TColor kAutomaticColor = 0x20000000;
constexpr TColor kNullColor = 0x1FFFFFFF;

// The list is a local static, so it is built on the first call. An extension registered while
// other units are still initialising finds it ready.
std::vector<TChartEditorExtension>& Extensions()
{
    static std::vector<TChartEditorExtension> list;
    return list;
}

// These four factories are registered under class names in DuvEditChaInitialization, and the
// Custom rows of the table find them by the Class text. Each gives the new widget to the parent,
// which then owns it.
QWidget* MakeListBox(QWidget* parent) { return new TChartListBox(parent); }
QWidget* MakeChartGrid(QWidget* parent) { return new TChartGrid(parent); }
QWidget* MakeGridNavigator(QWidget* parent) { return new TChartGridNavigator(parent); }
QWidget* MakeTreeView(QWidget* parent) { return new QTreeWidget(parent); }

// Scales a length designed at 96 pixels per inch and drops the fraction: 414 at 144 gives 621, and
// 347 at 120 gives 433.
int DesignToScreen(int value, int pixelsPerInch) { return value * pixelsPerInch / 96; }

// Accepts a text only when all of it is one decimal number. "12" gives 12 and "-5" gives -5, while
// "12a", " 12", "+12", an empty text and a number too large for long long give no value.
std::optional<long long> IntegerItem(const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Checking ptr against end is what refuses trailing characters: from_chars itself succeeds on
    // "12a" and stops at the letter.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

// ---------------------------------------------------------------- extensions

void AddChartEditorExtension(TChartEditorExtension extension)
{
    // A null pointer is dropped here, so CallExtensions can call each entry without a test. The
    // same function added twice is kept twice and runs twice.
    if (extension) Extensions().push_back(extension);
}

// Removes each occurrence of the function, so one call also undoes a double registration. A
// function that was not registered changes nothing.
void RemoveChartEditorExtension(TChartEditorExtension extension)
{
    std::erase(Extensions(), extension);
}

// Hands out the live list, not a copy. Adding or removing an extension while walking it would
// invalidate the walk, which is why CallExtensions takes its own copy first.
const std::vector<TChartEditorExtension>& ChartEditorExtensions() { return Extensions(); }

// ---------------------------------------------------------------- stored settings

std::optional<TEditorFontSetting> ParseEditorFontSetting(const std::string& text)
{
    // An empty text means that no setting is stored. Any other text yields a setting whose parts
    // are judged one by one: "Arial;9;255" gives all three, ";12" gives a size alone, and
    // "Arial;300" keeps the name but drops the size, which is over 200.
    if (text.empty()) return std::nullopt;
    std::vector<std::string> items;
    // Splits at each semicolon and keeps empty items, so positions stay fixed: "a;;b" gives three
    // items with the middle one empty. The loop ends at the item that has no semicolon after it,
    // and items past the third are not read.
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(';', from);
        items.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    // An item beyond the end reads as an empty text, which IntegerItem refuses, so a short setting
    // needs no length checks below.
    auto item = [&items](std::size_t n) { return n < items.size() ? items[n] : std::string(); };
    TEditorFontSetting setting;
    setting.Name = item(0);
    if (auto size = IntegerItem(item(1)); size && *size >= 1 && *size <= 200)
        setting.Size = static_cast<int>(*size);
    if (auto color = IntegerItem(item(2)); color && *color >= 0 && *color <= 0xFFFFFF)
        setting.Color = static_cast<TColor>(*color);
    return setting;
}

// Limits a tree width to between 10 and half the screen: on a 1024 wide screen 700 becomes 512 and
// 3 becomes 10. The upper limit is itself kept at 10 or more, because std::clamp is undefined when
// its upper bound is below its lower one.
int FitTreeWidth(int stored, int screenWidth)
{
    // Half the screen leaves the pages room however wide the stored tree was.
    const int most = std::max(10, screenWidth / 2);
    return std::clamp(stored, 10, most);
}

// ---------------------------------------------------------------- the table

const TControlTable& ChartEditFormTable()
{
    using K = TControlKind;
    // Built once and handed out by reference, as both the constructor and resizeEvent read it. The
    // order of the SubPage sheets matters: ApplyHideTabs and ChooseStartPage use a TChartEditorTab
    // value directly as a tab index there. TabSeries stands second in MainPage, the place
    // PutSeriesSheetBack returns it to. Names and kinds must agree with the lookups in the
    // constructor. The designed height of 329 is the 295 of the pages plus the 34 of the bottom
    // strip.
    static const TControlTable table{
        .Name = "ChartEditForm",
        .Caption = "Editing",
        .DesignClient = {414, 329},
        .Rows = {
            {.Kind = K::Custom, .Name = "Tree", .Caption = "Chart parts", .Place = {0, 0, 140, 295},
             .Anchors = faLeft | faTop | faBottom, .Class = "TTreeView", .Hidden = true, .MayOverlap = true},
            {.Kind = K::Panel, .Name = "TreeSplitter", .Caption = "Tree splitter", .Place = {140, 0, 3, 295},
             .Anchors = faLeft | faTop | faBottom, .Hidden = true, .MayOverlap = true},
            {.Kind = K::PageControl, .Name = "MainPage", .Caption = "Editor pages", .Place = {0, 0, 414, 295},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabChart", .Caption = "Chart", .Parent = "MainPage"},
            {.Kind = K::TabSheet, .Name = "TabSeries", .Caption = "Series", .Parent = "MainPage"},
            {.Kind = K::TabSheet, .Name = "TabData", .Caption = "Data", .Parent = "MainPage"},
            {.Kind = K::TabSheet, .Name = "TabTools", .Caption = "Tools", .Parent = "MainPage"},
            {.Kind = K::TabSheet, .Name = "TabAnimations", .Caption = "Animations", .Parent = "MainPage"},
            {.Kind = K::TabSheet, .Name = "TabExport", .Caption = "Export", .Parent = "MainPage"},
            {.Kind = K::TabSheet, .Name = "TabPrint", .Caption = "Print", .Parent = "MainPage"},
            {.Kind = K::VBox, .Name = "TabChartBox", .Parent = "TabChart", .Margin = 2},
            {.Kind = K::PageControl, .Name = "SubPage", .Caption = "Chart pages", .Parent = "TabChartBox", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabSeriesList", .Caption = "Series", .Parent = "SubPage"},
            {.Kind = K::TabSheet, .Name = "TabGeneral", .Caption = "General", .Parent = "SubPage"},
            {.Kind = K::TabSheet, .Name = "TabAxis", .Caption = "Axis", .Parent = "SubPage"},
            {.Kind = K::TabSheet, .Name = "TabTitle", .Caption = "Titles", .Parent = "SubPage"},
            {.Kind = K::TabSheet, .Name = "TabLegend", .Caption = "Legend", .Parent = "SubPage"},
            {.Kind = K::TabSheet, .Name = "TabPanel", .Caption = "Panel", .Parent = "SubPage"},
            {.Kind = K::TabSheet, .Name = "TabPaging", .Caption = "Paging", .Parent = "SubPage"},
            {.Kind = K::TabSheet, .Name = "TabWalls", .Caption = "Walls", .Parent = "SubPage"},
            {.Kind = K::TabSheet, .Name = "Tab3D", .Caption = "3D", .Parent = "SubPage"},
            // The series list page.
            {.Kind = K::VBox, .Name = "SeriesListBox", .Parent = "TabSeriesList", .Margin = 2},
            {.Kind = K::Panel, .Name = "PanTop", .Caption = "Series groups", .Place = {0, 0, 0, 26},
             .Parent = "SeriesListBox"},
            {.Kind = K::HBox, .Name = "PanTopBox", .Parent = "PanTop", .Margin = 0},
            {.Kind = K::Button, .Name = "BAddGroup", .Caption = "+", .Hint = "Add group", .Accessible = "Add group",
             .Parent = "PanTopBox", .Hidden = true},
            {.Kind = K::Button, .Name = "BDeleteGroup", .Caption = "-", .Hint = "Delete group",
             .Accessible = "Delete group", .Parent = "PanTopBox", .Hidden = true},
            {.Kind = K::Button, .Name = "BRenameGroup", .Caption = "...", .Hint = "Rename group",
             .Accessible = "Rename group", .Parent = "PanTopBox", .Hidden = true},
            {.Kind = K::Stretch, .Name = "PanTopStretch", .Parent = "PanTopBox"},
            {.Kind = K::ToolButton, .Name = "SpeedSeries", .Caption = "View", .Parent = "PanTopBox", .Hidden = true},
            {.Kind = K::Panel, .Name = "PanelFront", .Caption = "Series list", .Parent = "SeriesListBox", .Stretch = 1},
            {.Kind = K::HBox, .Name = "PanelFrontBox", .Parent = "PanelFront", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelGroups", .Caption = "Groups", .Parent = "PanelFrontBox", .Hidden = true},
            {.Kind = K::VBox, .Name = "PanelGroupsBox", .Parent = "PanelGroups", .Margin = 0},
            {.Kind = K::ListBox, .Name = "Groups", .Caption = "Groups", .Parent = "PanelGroupsBox",
             .Unbound = "chooses the group whose series the list shows"},
            {.Kind = K::Panel, .Name = "Splitter1", .Caption = "Groups splitter", .Parent = "PanelFrontBox",
             .Hidden = true},
            {.Kind = K::Custom, .Name = "LBSeries", .Caption = "Series", .Parent = "PanelFrontBox", .Stretch = 1,
             .Class = "TChartListBox"},
            {.Kind = K::Panel, .Name = "PanRight", .Caption = "Series commands", .Parent = "PanelFrontBox"},
            {.Kind = K::VBox, .Name = "PanRightBox", .Parent = "PanRight", .Margin = 0},
            {.Kind = K::HBox, .Name = "ArrowsBox", .Parent = "PanRightBox", .Margin = 0},
            {.Kind = K::ToolButton, .Name = "BMoveUP", .Hint = "Move up", .Parent = "ArrowsBox"},
            {.Kind = K::ToolButton, .Name = "BMoveDown", .Hint = "Move down", .Parent = "ArrowsBox"},
            {.Kind = K::Button, .Name = "BAddSeries", .Caption = "&Add...", .Parent = "PanRightBox"},
            {.Kind = K::Button, .Name = "BDeleteSeries", .Caption = "&Delete", .Parent = "PanRightBox"},
            {.Kind = K::Button, .Name = "BRenameSeries", .Caption = "&Title...", .Parent = "PanRightBox"},
            {.Kind = K::Button, .Name = "BCloneSeries", .Caption = "C&lone", .Parent = "PanRightBox"},
            {.Kind = K::Button, .Name = "BChangeTypeSeries", .Caption = "&Change...", .Parent = "PanRightBox"},
            {.Kind = K::Stretch, .Name = "PanRightStretch", .Parent = "PanRightBox"},
            {.Kind = K::Panel, .Name = "Splitter2", .Caption = "Series page splitter", .Place = {0, 0, 0, 3},
             .Parent = "SeriesListBox", .Hidden = true},
            {.Kind = K::Panel, .Name = "PanBot", .Caption = "Embedded series page", .Place = {0, 0, 0, 12},
             .Parent = "SeriesListBox"},
            {.Kind = K::VBox, .Name = "PanBotBox", .Parent = "PanBot", .Margin = 0},
            // The data page.
            {.Kind = K::VBox, .Name = "TabDataBox", .Parent = "TabData", .Margin = 2},
            {.Kind = K::Custom, .Name = "ChartGrid1", .Caption = "Data", .Parent = "TabDataBox", .Stretch = 1,
             .Class = "TChartGrid"},
            {.Kind = K::HBox, .Name = "DataButtonsBox", .Parent = "TabDataBox", .Margin = 0},
            {.Kind = K::Custom, .Name = "ChartGridNavigator1", .Caption = "Data navigator", .Parent = "DataButtonsBox",
             .Class = "TChartGridNavigator"},
            {.Kind = K::ToolButton, .Name = "SBGridText", .Caption = "T", .Hint = "Show labels",
             .Accessible = "Show labels", .Parent = "DataButtonsBox"},
            {.Kind = K::ToolButton, .Name = "SBGridCol", .Caption = "C", .Hint = "Show colors",
             .Accessible = "Show colors", .Parent = "DataButtonsBox"},
            {.Kind = K::ToolButton, .Name = "SBGrid3D", .Caption = "XYZ", .Hint = "XYZ series",
             .Accessible = "XYZ series", .Parent = "DataButtonsBox"},
            {.Kind = K::ToolButton, .Name = "SBGridX", .Caption = "X", .Hint = "Show X values",
             .Accessible = "Show X values", .Parent = "DataButtonsBox"},
            {.Kind = K::ToolButton, .Name = "SBCopyData", .Hint = "Copy", .Parent = "DataButtonsBox"},
            {.Kind = K::ToolButton, .Name = "SBGridVisuals", .Caption = "V", .Hint = "Show Visuals",
             .Accessible = "Show Visuals", .Parent = "DataButtonsBox"},
            {.Kind = K::Stretch, .Name = "DataButtonsStretch", .Parent = "DataButtonsBox"},
            // The bottom strip.
            {.Kind = K::Panel, .Name = "PanBottom", .Caption = "Close", .Place = {0, 295, 414, 34},
             .Anchors = faLeft | faRight | faBottom},
            {.Kind = K::HBox, .Name = "PanBottomBox", .Parent = "PanBottom", .Margin = 4},
            {.Kind = K::Label, .Name = "LabelWWW", .Caption = "Web page", .Parent = "PanBottomBox", .Hidden = true},
            {.Kind = K::Stretch, .Name = "PanBottomStretch", .Parent = "PanBottomBox"},
            {.Kind = K::Button, .Name = "BClose", .Caption = "Close", .Parent = "PanBottomBox"},
        },
    };
    return table;
}

// ---------------------------------------------------------------- creation

TChartEditForm::TChartEditForm(QWidget* owner) : TDuvEditorForm(owner)
{
    // The controls must exist before anything else here, since the lookups below, the menus and
    // the connections all work on them.
    BuildControls(ChartEditFormTable());
    // An empty caption becomes "Editing <chart>" at show.
    setWindowTitle(QString());
    // The members filled from here on are shortcuts to widgets that belong to the form. Each name
    // must match a row of the table, and each type must fit the kind of control that row creates.
    const TBuiltForm& b = Built();
    Tree = b.Get<QTreeWidget>("Tree");
    TreeSplitter = b.Get<QFrame>("TreeSplitter");
    MainPage = b.Get<QTabWidget>("MainPage");
    TabChart = b.Control("TabChart");
    TabSeries = b.Control("TabSeries");
    TabData = b.Control("TabData");
    TabTools = b.Control("TabTools");
    TabAnimations = b.Control("TabAnimations");
    TabExport = b.Control("TabExport");
    TabPrint = b.Control("TabPrint");
    SubPage = b.Get<QTabWidget>("SubPage");
    TabSeriesList = b.Control("TabSeriesList");
    TabGeneral = b.Control("TabGeneral");
    TabAxis = b.Control("TabAxis");
    TabTitle = b.Control("TabTitle");
    TabLegend = b.Control("TabLegend");
    TabPanel = b.Control("TabPanel");
    TabPaging = b.Control("TabPaging");
    TabWalls = b.Control("TabWalls");
    Tab3D = b.Control("Tab3D");
    PanTop = b.Get<QFrame>("PanTop");
    BAddGroup = b.Get<QPushButton>("BAddGroup");
    BDeleteGroup = b.Get<QPushButton>("BDeleteGroup");
    BRenameGroup = b.Get<QPushButton>("BRenameGroup");
    SpeedSeries = b.Get<QToolButton>("SpeedSeries");
    PanelFront = b.Get<QFrame>("PanelFront");
    PanelGroups = b.Get<QFrame>("PanelGroups");
    Groups = b.Control("Groups");
    Splitter1 = b.Get<QFrame>("Splitter1");
    LBSeries = b.Get<TChartListBox>("LBSeries");
    PanRight = b.Get<QFrame>("PanRight");
    BMoveUP = b.Get<QToolButton>("BMoveUP");
    BMoveDown = b.Get<QToolButton>("BMoveDown");
    BAddSeries = b.Get<QPushButton>("BAddSeries");
    BDeleteSeries = b.Get<QPushButton>("BDeleteSeries");
    BRenameSeries = b.Get<QPushButton>("BRenameSeries");
    BCloneSeries = b.Get<QPushButton>("BCloneSeries");
    BChangeTypeSeries = b.Get<QPushButton>("BChangeTypeSeries");
    Splitter2 = b.Get<QFrame>("Splitter2");
    PanBot = b.Get<QFrame>("PanBot");
    ChartGrid1 = b.Get<TChartGrid>("ChartGrid1");
    ChartGridNavigator1 = b.Get<TChartGridNavigator>("ChartGridNavigator1");
    SBGridText = b.Get<QToolButton>("SBGridText");
    SBGridCol = b.Get<QToolButton>("SBGridCol");
    SBGrid3D = b.Get<QToolButton>("SBGrid3D");
    SBGridX = b.Get<QToolButton>("SBGridX");
    SBCopyData = b.Get<QToolButton>("SBCopyData");
    SBGridVisuals = b.Get<QToolButton>("SBGridVisuals");
    PanBottom = b.Get<QFrame>("PanBottom");
    LabelWWW = b.Get<QLabel>("LabelWWW");
    BClose = b.Get<QPushButton>("BClose");

    BorderIcons = TBorderIcons{biSystemMenu, biMaximize};
    Position = poScreenCenter;
    // The window flags repeat BorderIcons for Qt: a maximize button but no minimize button.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The panel under the series list starts closed. EmbeddedEditorClick releases this fixed
    // height when the series page moves into the panel and sets it again when the page leaves.
    PanBot->setFixedHeight(kPanBotClosed);
    Splitter2->setFixedHeight(3);
    PanBottom->setFixedHeight(34);
    BClose->setDefault(true);
    // The buttons are checkable because their checked state carries the choice: GridButtonClick,
    // SBCopyDataClick and EnterDataPage all read or set it. SBCopyData is left out, being a plain
    // command.
    for (QToolButton* button : {SBGridText, SBGridCol, SBGrid3D, SBGridX, SBGridVisuals}) {
        button->setCheckable(true);
        button->setAutoRaise(true);
    }
    SBCopyData->setAutoRaise(true);
    // The toolbar's copy picture, else its name.
    if (const QIcon glyph = CommanderGlyph("DuvCopy"); !glyph.isNull())
        SBCopyData->setIcon(glyph);
    else
        SBCopyData->setText(QStringLiteral("Copy"));
    QFont bold = SBGridVisuals->font();
    bold.setBold(true);
    SBGridVisuals->setFont(bold);
    SpeedSeries->setAutoRaise(true);
    SpeedSeries->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    LBSeries->setMinimumWidth(120);
    ChartGridNavigator1->SetGrid(ChartGrid1);
    // With this policy Qt sends customContextMenuRequested instead of opening a menu itself. Wire
    // connects that signal to the data menu.
    ChartGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    // The frame is the one Qt reports for the window (nothing before the desktop framed it).
    const int ppi = ScreenPixelsPerInchOf(this);
    // The height the window's frame adds around the client area. It is 0 while the desktop has not
    // framed the window yet.
    const int caption = FrameSize().height() - height();
    const int width =
        DesignToScreen(std::stoi(DuvMsgDefaultEditorWidth.empty() ? "414" : DuvMsgDefaultEditorWidth), ppi);
    // The default height of 347 less 18 is 329, the designed client height, and the measured frame
    // is added to it. With a frame of 30 at 96 pixels per inch the outer height is 359 and the
    // client area stays 329.
    const int heightValue =
        DesignToScreen(std::stoi(DuvMsgDefaultEditorHeight.empty() ? "347" : DuvMsgDefaultEditorHeight), ppi) +
        caption - 18;
    SetFrameBounds(x(), y(), width, heightValue);

    // The menus come before the connections: Wire looks each entry up by its caption, and Item
    // throws when it is not there.
    BuildMenus();
    Wire();

    // Runs when the watched chart is freed elsewhere. The list lets go of the chart and the pages
    // are disabled, so no control goes on working on a chart that is gone.
    chart_.OnGone = [this](TComponent*) {
        LBSeries->SetChart(nullptr);
        MainPage->setEnabled(false);
        SubPage->setEnabled(false);
    };
    // Puts the form in its state without a chart, with both page controls disabled. SetChart skips
    // only a repeated chart, so a null one passes through.
    SetChart(nullptr);
    MainPage->setCurrentWidget(TabChart);
    SubPage->setCurrentWidget(TabSeriesList);
    // The tab handlers compare a new index with these two. lastMain_ is also the tab a refused
    // change returns to.
    lastMain_ = MainPage->currentIndex();
    lastSub_ = SubPage->currentIndex();

    // Read before the owner gives the form a chart, because SetChart restores the placement by
    // these flags. An owner that wants something else changes them between construction and
    // SetChart.
    RememberPosition = ReadEditorBool("RememberPosition", true);
    RememberSize = ReadEditorBool("RememberSize", true);
    treeMode_ = ReadEditorBool("TreeMode", true);
    treeWidth_ = FitTreeWidth(ReadEditorInteger("TreeWidth", kDesignedTreeWidth), screen() ? screen()->availableGeometry().width() : 1024);
    ReadFontSetting();
    // A stored true adds the groups option. A stored false, or none, leaves Options as they are.
    if (ReadEditorBool("SeriesGroups", false)) Options.Include(ceGroups);
}

// Rounds the vertical resolution of the widget's screen, or of the primary screen when it has
// none, and falls back to 96, the design resolution, when there is no screen at all.
int TChartEditForm::ScreenPixelsPerInchOf(const QWidget* widget)
{
    const QScreen* shown = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return shown ? static_cast<int>(std::lround(shown->logicalDotsPerInchY())) : 96;
}

// Applies name, size and colour independently, so a setting that gives one of them leaves the
// others as the form had them. Child controls without a font or palette of their own take the
// change from the form.
void TChartEditForm::ReadFontSetting()
{
    const std::optional<TEditorFontSetting> setting = ParseEditorFontSetting(ReadEditorString("DefaultEditorFont", ""));
    if (!setting) return;
    QFont shown = font();
    if (!setting->Name.empty()) shown.setFamily(QString::fromStdString(setting->Name));
    if (setting->Size) shown.setPointSize(*setting->Size);
    setFont(shown);
    // Tests whether a colour was given, not its value: 0 is black and is applied like any other.
    // Three roles are set because labels, buttons and text fields each draw with their own.
    if (setting->Color) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, ToQColor(*setting->Color));
        colours.setColor(QPalette::ButtonText, ToQColor(*setting->Color));
        colours.setColor(QPalette::Text, ToQColor(*setting->Color));
        setPalette(colours);
    }
}

// The captions written here are also the keys for Item, ampersands included. Changing one means
// changing each lookup of it, or that lookup throws. The form is the parent of the menus and frees
// them.
void TChartEditForm::BuildMenus()
{
    auto menu = [this](const char* name, std::initializer_list<const char*> captions) {
        auto* made = new QMenu(this);
        made->setObjectName(name);
        made->setAccessibleName(name);
        for (const char* caption : captions) {
            if (std::string(caption) == "-") {
                made->addSeparator();
                continue;
            }
            made->addAction(QString::fromUtf8(caption));
        }
        return made;
    };
    // Positions count in this menu: PopupDataPopup reaches the separator after the null point
    // entry as action 3.
    PopupData = menu("PopupData", {"&Edit Color...", "Default &Color", "Make &null point", "-", "&Append row",
                                   "&Delete row", "-", "&Text font..."});
    PopupSeries = menu("PopupSeries", {"View Series &Names", "View Series &Groups", "Embedded Editor"});
    // Qt flips a checkable entry before it reports the click, so the handlers find the new state
    // when they ask the entry.
    for (QAction* action : PopupSeries->actions()) action->setCheckable(true);
    PopupListSeries = menu("PopupListSeries", {"Hide &Other", "-", "Show &All", "&Hide All", "-", "&Select All",
                                               "Select &None"});
    PopupTree = menu("PopupTree", {"&Add Sub Axis", "&Delete Sub Axis"});
    LBSeries->setContextMenuPolicy(Qt::CustomContextMenu);
}

// Finds an entry by its exact caption, ampersand included. It throws instead of returning null, so
// callers use the result without a check.
QAction* TChartEditForm::Item(QMenu* menu, const std::string& caption) const
{
    for (QAction* action : menu->actions())
        if (action->text().toStdString() == caption) return action;
    throw EComponentError("Menu " + menu->objectName().toStdString() + " has no item " + caption);
}

void TChartEditForm::Wire()
{
    auto click = [this](QAbstractButton* button, void (TChartEditForm::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, Guarded(this, handler));
    };
    click(BAddSeries, &TChartEditForm::BAddSeriesClick);
    click(BDeleteSeries, &TChartEditForm::BDeleteSeriesClick);
    click(BRenameSeries, &TChartEditForm::BRenameSeriesClick);
    click(BCloneSeries, &TChartEditForm::BCloneSeriesClick);
    click(BChangeTypeSeries, &TChartEditForm::BChangeTypeSeriesClick);
    click(BMoveUP, &TChartEditForm::BMoveUPClick);
    click(BAddGroup, &TChartEditForm::BAddGroupClick);
    click(BRenameGroup, &TChartEditForm::BRenameGroupClick);
    click(BDeleteGroup, &TChartEditForm::BDeleteGroupClick);
    click(BMoveDown, &TChartEditForm::BMoveDownClick);
    click(SBCopyData, &TChartEditForm::SBCopyDataClick);
    connect(BClose, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Connected to clicked, which setChecked does not send. EnterDataPage can therefore set the
    // buttons to match the grid without starting GridButtonClick.
    for (QToolButton* button : {SBGridText, SBGridCol, SBGrid3D, SBGridX, SBGridVisuals})
        connect(button, &QToolButton::clicked, this, [this, button] { RunHandler([&] { GridButtonClick(button); }); });
    connect(SpeedSeries, &QToolButton::clicked, this,
            [this] { PopupSeries->popup(SpeedSeries->mapToGlobal(SpeedSeries->rect().bottomLeft())); });

    auto item = [this](QMenu* menu, const char* caption, auto handler) {
        connect(Item(menu, caption), &QAction::triggered, this, [handler] { RunHandler([&] { handler(); }); });
    };
    item(PopupSeries, "View Series &Names", [this] { ViewNamesClick(); });
    item(PopupSeries, "View Series &Groups", [this] { ViewGroupsClick(); });
    item(PopupSeries, "Embedded Editor", [this] { EmbeddedEditorClick(); });
    item(PopupListSeries, "Hide &Other", [this] { HideOtherClick(); });
    item(PopupListSeries, "Show &All", [this] { ShowAllClick(true); });
    item(PopupListSeries, "&Hide All", [this] { ShowAllClick(false); });
    item(PopupListSeries, "&Select All", [this] { SelectAllClick(true); });
    item(PopupListSeries, "Select &None", [this] { SelectAllClick(false); });
    connect(PopupListSeries, &QMenu::aboutToShow, this, [this] { PopupListSeriesPopup(); });
    // The menu's commands work also on a grid the user may not type into.
    auto onGrid = [this](auto command) {
        return [this, command] {
            // Works on the grid whose menu opened last, which may be the one inside the series
            // page. ChartGrid1 stands in until PopupDataPopup has run.
            TCustomChartGrid* grid = popupGrid_ ? popupGrid_ : static_cast<TCustomChartGrid*>(ChartGrid1);
            const bool readOnly = grid->ReadOnly();
            grid->SetReadOnly(false);
            // Puts the read-only state back when the command ends, also when it ends with an
            // exception. A grid closed to typing is open for the command alone.
            const TScopeGuard restore([grid, readOnly] { grid->SetReadOnly(readOnly); });
            command(grid);
        };
    };
    item(PopupData, "&Edit Color...", onGrid([](TCustomChartGrid* g) { g->EditCurrentColor(); }));
    item(PopupData, "Default &Color", onGrid([](TCustomChartGrid* g) { g->SetCurrentColor(kAutomaticColor); }));
    item(PopupData, "Make &null point", onGrid([](TCustomChartGrid* g) { g->SetCurrentColor(kNullColor); }));
    item(PopupData, "&Append row", onGrid([](TCustomChartGrid* g) { g->AppendRow(); }));
    item(PopupData, "&Delete row", onGrid([](TCustomChartGrid* g) { g->DeleteRow(); }));
    item(PopupData, "&Text font...", [this] { TextFontClick(); });
    // The menu is prepared before it opens, since PopupDataPopup records the grid for the commands
    // and hides the entries that do not fit the current cell. The position arrives in the
    // viewport's coordinates, so the viewport maps it.
    connect(ChartGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupDataPopup(ChartGrid1);
        PopupData->popup(ChartGrid1->viewport()->mapToGlobal(at));
    });
    connect(LBSeries, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupListSeries->popup(LBSeries->viewport()->mapToGlobal(at)); });

    LBSeries->OnRefresh = TNotifyEvent(this, &TChartEditForm::LBSeriesRefresh);
    LBSeries->OnDblClickSeries = TDblClickSeriesEvent(this, &TChartEditForm::LBSeriesDblClick);
    LBSeries->OnOtherItemsChange = TNotifyEvent(this, &TChartEditForm::LBSeriesOtherItemsChange);
    LBSeries->OnRemovedSeries = TNotifySeriesEvent(this, &TChartEditForm::LBSeriesRemovedSeries);
    // The list reports a drag that has left it. The row of the groups list under the pointer is
    // found once, a drop is carried out on it, and the answer says whether that row takes the
    // drag.
    LBSeries->OnDragOutside = [this](const QPoint& globalPos, bool drop) {
        const int row = GroupsRowAt(globalPos);
        if (drop) GroupsDragDrop(row);
        return GroupsDragOver(row);
    };

    connect(Tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { RunHandler([this, node] { TreeChange(node); }); });
    auto* groups = static_cast<QListWidget*>(Groups);
    // While fillingGroups_ is set the current row changes because of the code, not the user, and
    // GroupsClick is left out.
    connect(groups, &QListWidget::currentRowChanged, this, [this] {
        if (!fillingGroups_) RunHandler([this] { GroupsClick(); });
    });
    connect(groups, &QListWidget::itemChanged, this,
            [this, groups](QListWidgetItem* row) { RunHandler([&] { GroupsClickCheck(groups->row(row)); }); });
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupTree->popup(Tree->viewport()->mapToGlobal(at)); });
    connect(PopupTree, &QMenu::aboutToShow, this, [this] { PopupTreePopup(); });
    item(PopupTree, "&Add Sub Axis", [this] { AddSubAxisClick(); });
    item(PopupTree, "&Delete Sub Axis", [this] { DeleteSubAxisClick(); });
    Tree->setHeaderHidden(true);
    // Qt reports a tab change after it has happened, so a refusal has to be undone by switching
    // back. Going from tab 0 to tab 1, a refusal by MainPageChanging selects tab 0 again and
    // leaves lastMain_ at 0. Nothing is handled while treeMoving_ is set.
    connect(MainPage, &QTabWidget::currentChanged, this, [this](int index) {
        if (changingBack_ || treeMoving_) return;
        if (lastMain_ >= 0 && lastMain_ != index) {
            bool allowed = true;
            RunHandler([&] { allowed = MainPageChanging(); });
            if (!allowed) {
                // Selecting the old tab sends this same signal again. changingBack_ makes that
                // inner call return at once, without asking MainPageChanging a second time, and
                // the guard clears it on the way out.
                const TScopeGuard back([this] { changingBack_ = false; });
                changingBack_ = true;
                MainPage->setCurrentIndex(lastMain_);
                return;
            }
        }
        // The new index is recorded before the page is built, so code run by MainPageChange
        // already finds the right tab in lastMain_. The tree's node follows last.
        lastMain_ = index;
        RunHandler([this] { MainPageChange(); });
        RunHandler([this] { SelectTreeNode(MainPage->currentWidget()); });
    });
    connect(SubPage, &QTabWidget::currentChanged, this, [this](int index) {
        if (treeMoving_) return;
        // The old tab loses its highlight while lastSub_ still names it. SubPageChange then
        // colours the new one.
        if (HighLightTabs && lastSub_ >= 0) SetHighlighted(SubPage, lastSub_, false);
        lastSub_ = index;
        RunHandler([this] { SubPageChange(); });
        RunHandler([this] { SelectTreeNode(SubPage->currentWidget()); });
    });
    // In a scrolling widget the viewport receives the mouse presses, not the widget itself, so the
    // filter for the Alt and right button switch sits there.
    ChartGrid1->viewport()->installEventFilter(this);
}

TChartEditForm::~TChartEditForm()
{
    // An exception leaving a destructor would end the program, so errors derived from
    // std::exception stop here.
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // A settings store that cannot be written costs the placement, not the program.
    }
    // SaveSettings calls this too, but may have thrown before getting that far. The call must
    // therefore do no harm the second time.
    LeaveTreeMode();
    // The list is a child widget, deleted by the QWidget base after this destructor's body and the
    // form's own members are done. Without its callbacks it cannot call into a form that is half
    // gone.
    LBSeries->OnRefresh = nullptr;
    LBSeries->OnDblClickSeries = nullptr;
    LBSeries->OnOtherItemsChange = nullptr;
    LBSeries->OnRemovedSeries = nullptr;
    LBSeries->OnDragOutside = nullptr;
}

void TChartEditForm::SaveSettings()
{
    // Saved before LeaveTreeMode below, while the tree still has its width. isVisibleTo asks
    // whether the tree would show within the form, so the answer also holds when the window is
    // already hidden.
    if (treeMode_ && Tree->isVisibleTo(this)) WriteEditorInteger("TreeWidth", Tree->width());
    WriteEditorBool("SeriesGroups", Options.Contains(ceGroups));
    // The width saved is the one without the tree: the next opening adds the tree to it again.
    LeaveTreeMode();
    // Nor the room a page asked for: the next opening adds it again when the page shows.
    // The series page must not take the room back while it is given up.
    if (roomAdded_ > 0) {
        const TScopeGuard done([this, was = fitting_] { fitting_ = was; });
        fitting_ = true;
        // Takes off what AddRoom put on: 700 wide with 120 added goes back to 580, though not
        // below the minimum width. The guard above restores the earlier value of fitting_ rather
        // than clearing it.
        resize(std::max(minimumWidth(), width() - roomAdded_), height());
    }
    roomAdded_ = 0;
    // A form that has no chart at this point leaves the stored placement untouched, just as
    // SetChart restores it only together with a chart.
    if (Chart()) SaveFormPlacement(this, EditorOptionsKey, RememberPosition, RememberSize);
}

// ---------------------------------------------------------------- chart

void TChartEditForm::SetChart(TCustomChart* chart)
{
    // Setting the same chart again must not load the placement a second time, which would move a
    // window the user has placed. A null chart goes on, so that the pages are disabled.
    if (chart && chart == Chart()) return;
    chart_.Set(chart);
    LBSeries->SetChart(chart);
    MainPage->setEnabled(chart != nullptr);
    SubPage->setEnabled(chart != nullptr);
    if (chart) LoadFormPlacement(this, EditorOptionsKey, RememberPosition, RememberSize);
    // Records whether a width was stored and used. FormShow enlarges the window to fit all its
    // pages only when it was not, so a size the user chose stays.
    sizeStored_ = chart && RememberSize && ReadEditorInteger("Width", 0) > 0;
    const int screenWidth = screen() ? screen()->availableGeometry().width() : 1024;
    // Reads the width again with the current one as the default, limited by the screen the form is
    // on now.
    treeWidth_ = FitTreeWidth(ReadEditorInteger("TreeWidth", treeWidth_), screenWidth);
    Tree->resize(treeWidth_, Tree->height());
}

void TChartEditForm::CheckHelpFile()
{
    // No help files ship with the program: nothing is found, so no help icon shows.
    HelpFile.clear();
    BorderIcons.Exclude(biHelp);
}

// ---------------------------------------------------------------- showing

void TChartEditForm::FormShow()
{
    // The steps up to the chart test need no chart: the menu's check mark, the arrow pictures and
    // the two tabs that depend on registered classes.
    Item(PopupSeries, "View Series &Groups")->setChecked(Options.Contains(ceGroups));
    QImage up, down;
    LoadArrowGlyphs(up, down);
    BMoveUP->setIcon(QPixmap::fromImage(up));
    BMoveDown->setIcon(QPixmap::fromImage(down));
    // The tools and animations tabs show only when at least one class of their kind is registered.
    // ApplyHideTabs can hide them later but does not bring them back.
    MainPage->setTabVisible(MainPage->indexOf(TabTools), GetToolClassList().Count() > 0);
    MainPage->setTabVisible(MainPage->indexOf(TabAnimations), GetAnimationToolClassList().Count() > 0);
    TCustomChart* chart = Chart();
    // Without a chart the rest is skipped and shown_ stays false, so the fitting at the end still
    // happens at the first show with a chart.
    if (!chart) return;
    SpeedSeries->setVisible(Options.Contains(ceGroups));
    LBSeries->SetChart(chart);
    UpdateGroupsPanel();
    // A title set by the owner is kept. Otherwise the first "%s" of the message is replaced by the
    // chart's name, and a message without it is used as it is.
    if (windowTitle().isEmpty()) {
        std::string caption = DuvMsgEditing;
        if (const auto at = caption.find("%s"); at != std::string::npos) caption.replace(at, 2, chart->Name());
        setWindowTitle(QString::fromStdString(caption));
    }
    // Tabs are hidden first, because ChooseStartPage looks for one that is still visible.
    ApplyHideTabs();
    // A null sheet marks the call made as the editor opens. MainPageChange passes the sheet just
    // entered.
    CallExtensions(nullptr);
    // -1 means that no start page is wanted; the first series in the list is then selected
    // instead.
    if (DefaultTab != -1) ChooseStartPage();
    // With a series to edit, the editor selects its row and goes straight to its page, so this
    // overrides the page chosen above.
    if (TChartSeries* series = EditSeries.Get()) {
        LBSeries->SelectSeries(series);
        LBSeriesEditSeries();
    } else if (DefaultTab == -1) {
        SelectFirstSeries();
    }
    // In tree mode the series sheet is on view once the tree is built below.
    const bool listShown = LBSeries->isVisible() || (treeMode_ && !treeClient_ && LBSeries->isVisibleTo(MainPage));
    if (listShown && LBSeries->count() > 0) {
        if (DefaultTab == cetSeriesGeneral || DefaultTab == cetSeriesMarks) {
            if (LBSeries->ItemIndex() < 0) LBSeries->SetItemIndex(0);
            MainPage->setCurrentWidget(TabSeries);
            ShowSeriesPage();
            // Changing the page's inner tab needs the same consent as leaving the page. If it is
            // refused, the tab it shows stays.
            if (seriesPage_ && seriesPage_->PageSeriesChanging())
                seriesPage_->SetActiveTab(DefaultTab == cetSeriesGeneral ? TSeriesPageTab::General : TSeriesPageTab::Marks);
        } else {
            SelectFirstSeries();
        }
    } else {
        LBSeriesRefreshButtons();
    }
    ChartGrid1->SetAllowSeriesChanges(true);
    ChartGrid1->SetShowColors(true);
    Tree->setVisible(treeMode_);
    // A set treeClient_ means that the tree already holds the sheets. Building it after the start
    // page is chosen lets it take over tabs that are already settled.
    if (treeMode_ && !treeClient_) BuildTree();
    // Opened without a stored size, the editor shows each page whole from the start: a page that
    // grew it when visited would move the window under the user's hand.
    if (!shown_ && !sizeStored_) FitEveryPage();
    // Set last, so the fitting runs at the first show alone and later shows keep the size the
    // window has.
    shown_ = true;
}

// Both show and hide arrive here, since Qt routes them through this virtual method. Hiding the
// page control is needed only on the way from hidden to visible.
void TChartEditForm::setVisible(bool visible)
{
    // In tree mode the tree takes the page control's sheets as the editor shows: shown with it,
    // the page control would lay out every sheet on its way, for nothing.
    if (visible && !isVisible() && treeMode_ && !treeClient_ && Chart()) MainPage->hide();
    TDuvEditorForm::setVisible(visible);
}

void TChartEditForm::SelectFirstSeries()
{
    if (LBSeries->isVisible() && LBSeries->isEnabled()) LBSeries->setFocus();
    if (LBSeries->count() > 0) {
        LBSeries->SetItemIndex(0);
        // The row is marked as well as made current, because LBSeriesRefreshButtons counts the
        // marked rows and looks at the current one separately.
        LBSeries->item(0)->setSelected(true);
    }
    LBSeriesRefreshButtons();
}

void TChartEditForm::ApplyHideTabs()
{
    bool anyChartSheet = false;
    // The tab value serves directly as the index in SubPage, which holds only while the sheets
    // stand in the order of the enumeration.
    for (int tab = cetMain; tab <= cet3D; ++tab) {
        const bool visible = !HideTabs.Contains(static_cast<TChartEditorTab>(tab));
        SubPage->setTabVisible(tab, visible);
        anyChartSheet = anyChartSheet || visible;
    }
    const std::pair<TChartEditorTab, QWidget*> mainSheets[] = {
        {cetAllSeries, TabSeries}, {cetSeriesData, TabData}, {cetExport, TabExport},
        {cetTools, TabTools},      {cetAnimations, TabAnimations}, {cetPrintPreview, TabPrint},
    };
    // Hiding only: the tools and animations tabs stay hidden without classes whatever this says.
    for (const auto& [tab, sheet] : mainSheets)
        if (HideTabs.Contains(tab)) MainPage->setTabVisible(MainPage->indexOf(sheet), false);
    // The Chart tab goes too when each sheet inside it is hidden, instead of showing an empty page
    // control.
    if (!anyChartSheet) MainPage->setTabVisible(MainPage->indexOf(TabChart), false);
    // A hidden current sheet would still show: the first visible one takes its place.
    auto showVisible = [](QTabWidget* pages) {
        // A current tab that is visible is left alone. If no tab is visible at all, the loop ends
        // without changing anything.
        if (pages->currentIndex() >= 0 && pages->isTabVisible(pages->currentIndex())) return;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i)) {
                pages->setCurrentIndex(i);
                return;
            }
    };
    showVisible(SubPage);
    showVisible(MainPage);
}

void TChartEditForm::ChooseStartPage()
{
    const int d = DefaultTab;
    // Selecting the sheet that is already current sends no signal, so its page would stay empty.
    // In that case MainPageChange is called directly. A hidden sheet is not activated.
    auto activateMain = [this](QWidget* sheet) {
        if (!MainPage->isTabVisible(MainPage->indexOf(sheet))) return;
        if (MainPage->currentWidget() == sheet)
            MainPageChange();
        else
            MainPage->setCurrentWidget(sheet);
    };
    switch (d) {
    case cetSeriesData: activateMain(TabData); return;
    case cetExport: activateMain(TabExport); return;
    case cetTools: activateMain(TabTools); return;
    case cetAnimations: activateMain(TabAnimations); return;
    case cetPrintPreview: activateMain(TabPrint); return;
    default: break;
    }
    // A value outside the range of the chart pages chooses nothing here.
    if (d < cetMain || d > cet3D) return;
    // Searches for a visible chart page from the wanted one onward, then backward. With the wanted
    // page 8, the last of nine, hidden, the first loop reaches 9 and the second starts at 8 and
    // finds 7 if that shows.
    int found = d;
    while (found < SubPage->count() && !SubPage->isTabVisible(found)) ++found;
    if (found >= SubPage->count()) {
        found = d;
        while (found > 0 && !SubPage->isTabVisible(found)) --found;
    }
    // Keeps the page actually found, so a later show starts from it rather than from the hidden
    // one.
    DefaultTab = found;
    // The backward search stops at 0 without knowing whether page 0 is visible, so the result is
    // tested once more.
    if (SubPage->isTabVisible(found)) {
        activateMain(TabChart);
        if (SubPage->currentIndex() == found)
            SubPageChange();
        else
            SubPage->setCurrentIndex(found);
        return;
    }
    // No chart page is left: the first visible sheet of this list opens, and if none is visible
    // the current tab stays.
    for (QWidget* sheet : {TabData, TabTools, TabAnimations, TabExport, TabPrint})
        if (MainPage->isTabVisible(MainPage->indexOf(sheet))) {
            activateMain(sheet);
            return;
        }
}

void TChartEditForm::CallExtensions(QWidget* sheet)
{
    // A copy: an extension may add or remove others while it runs.
    const std::vector<TChartEditorExtension> list = Extensions();
    for (TChartEditorExtension extension : list) extension(this, Chart(), sheet, MainPage);
}

void TChartEditForm::SetHighlighted(QTabWidget* pages, int index, bool on)
{
    // Callers may pass -1 from a tab control without a current tab. An invalid colour makes the
    // tab bar fall back to its normal text colour.
    if (index < 0 || index >= pages->count()) return;
    pages->tabBar()->setTabTextColor(index, on ? palette().color(QPalette::Highlight) : QColor());
}

// ---------------------------------------------------------------- the chart's pages

TDuvEditorForm* TChartEditForm::PageForm(QWidget* sheet) const
{
    // Looks up the form already made for a sheet. Null means that the page has not been created,
    // which is the sign for SubPageChange to create it.
    for (const auto& [page, form] : pageForms_)
        if (page == sheet) return form;
    return nullptr;
}

// Creates a page on its first visit only, so opening the editor does not pay for pages nobody
// looks at. The series list has no page form, as its controls come from the table.
void TChartEditForm::SubPageChange()
{
    QWidget* sheet = SubPage->currentWidget();
    if (HighLightTabs) SetHighlighted(SubPage, SubPage->currentIndex(), true);
    if (Chart() && sheet != TabSeriesList && !PageForm(sheet)) CreateSubPageForm(sheet);
    // Just these two pages are told of each visit, the first included, and only if their form is a
    // TChartEditorPage.
    if (sheet == Tab3D || sheet == TabAxis)
        if (auto* page = dynamic_cast<TChartEditorPage*>(PageForm(sheet))) page->PageEntered();
}

void TChartEditForm::CreateSubPageForm(QWidget* sheet)
{
    TCustomChart* chart = Chart();
    std::string name;
    // The chart is what a page edits unless its sheet names a part of it. For axis, title and
    // wall, an object set by the owner comes before the default part.
    TPersistent* edited = chart;
    if (sheet == TabGeneral) {
        name = "TFormDuvGeneral";
    } else if (sheet == TabAxis) {
        name = "TFormDuvAxis";
        edited = AxisPageObject ? AxisPageObject : static_cast<TPersistent*>(chart->LeftAxis());
    } else if (sheet == TabTitle) {
        name = "TFormDuvTitle";
        edited = TitlePageObject ? TitlePageObject : static_cast<TPersistent*>(chart->Title());
    } else if (sheet == TabLegend) {
        name = "TFormDuvLegend";
        edited = chart->Legend();
    } else if (sheet == TabPanel) {
        name = "TFormDuvPanel";
    } else if (sheet == TabPaging) {
        name = "TFormDuvPage";
    } else if (sheet == TabWalls) {
        name = "TFormDuvWall";
        edited = WallPageObject ? WallPageObject : static_cast<TPersistent*>(chart->LeftWall());
    } else if (sheet == Tab3D) {
        // No chart class of this program names a 3D editor of its own.
        name = "TFormDuv3D";
    } else {
        return;
    }
    TDuvEditorForm* form = CreateEditorFormByName(name, this);
    // When no form is registered under the name, nothing is recorded. The sheet stays empty and
    // its next visit tries again.
    if (!form) return;
    pageForms_.emplace_back(sheet, form);
    // seriesPage_ is read when the event fires, not now, because the series page may be created
    // after this one. Until it exists there are no axis combos to refill.
    if (auto* page = dynamic_cast<TChartEditorPage*>(form); page && sheet == TabAxis)
        page->OnHorizAxisChange = [this] {
            if (seriesPage_) seriesPage_->FillAxisCombos();
        };
    form->SetAlign(alClient);
    // A page keeps the places it was designed with and scrolls in a smaller sheet.
    EmbedFormScrolled(form, sheet, edited);
    TranslateControlWith(form, form->TranslationExclusions());
}

// ---------------------------------------------------------------- the main pages

bool TChartEditForm::MainPageChanging()
{
    // The series page, once made, is asked on each change of the main tab, not only when its own
    // tab is left. It can hold the user back while its contents cannot be accepted.
    if (seriesPage_ && !seriesPage_->PageSeriesChanging()) return false;
    // lastMain_ still names the tab being left, because the caller updates it only after this
    // method agrees.
    if (HighLightTabs) SetHighlighted(MainPage, lastMain_, false);
    return true;
}

// The editor grows to what a page in sheet needs at least rather than squeezing its controls.
void GrowToFit(QWidget* sheet, QSize want)
{
    // Takes only what is missing in each direction. A sheet of 400 by 200 that should be 450 by
    // 180 makes the window 50 wider and no taller.
    const QSize grow(std::max(0, want.width() - sheet->width()), std::max(0, want.height() - sheet->height()));
    // A sheet that is its own window is not resized, since there is no surrounding editor to grow.
    if (QWidget* window = sheet->window(); window != sheet && (grow.width() > 0 || grow.height() > 0))
        window->resize(window->size() + grow);
}

// What a shown part asks at least: its own least size, or that of a page form embedded in it.
QSize NeededSize(const QWidget* part)
{
    // A minimum size set by hand and one worked out by a layout can differ, so the larger counts
    // in each direction.
    QSize want = part->minimumSize().expandedTo(part->minimumSizeHint());
    // Looks at direct children only: forms nested deeper are the concern of the page that holds
    // them.
    for (const TDuvEditorForm* form : part->findChildren<TDuvEditorForm*>(Qt::FindDirectChildrenOnly))
        want = want.expandedTo(form->minimumSize().expandedTo(form->minimumSizeHint()));
    return want;
}

void TChartEditForm::MainPageChange()
{
    QWidget* sheet = MainPage->currentWidget();
    if (HighLightTabs) SetHighlighted(MainPage, MainPage->currentIndex(), true);
    if (sheet == TabSeries)
        ShowSeriesPage();
    else if (sheet == TabData)
        EnterDataPage();
    else if (sheet == TabTools || sheet == TabAnimations)
        EnterToolsPage(sheet == TabAnimations);
    else if (sheet == TabExport)
        EnterExportPage();
    else if (sheet == TabPrint)
        EnterPrintPage();
    // Extensions run after the page has been set up, so they find its contents in place.
    CallExtensions(sheet);
}

void TChartEditForm::EnterDataPage()
{
    TCustomChart* chart = Chart();
    ChartGrid1->SetChart(chart);
    // The first series stands for the whole chart in the settings below. A chart without series
    // gives null, which leaves the colour and X switches off.
    TCustomChartSeries* first = chart && chart->CountSeries() > 0 ? chart->GetSeries(0) : nullptr;
    ChartGrid1->SetShowColors(first && first->PointColorsNeedStoring());
    ChartGrid1->RecalcDimensions();
    // The buttons are set from the grid, not the other way round, so they show what it displays
    // after the chart was given to it.
    SBGridCol->setChecked(ChartGrid1->ShowColors());
    SBGridText->setChecked(ChartGrid1->ShowLabels());
    SBGrid3D->setChecked(ChartGrid1->Grid3D());
    SBGrid3D->setEnabled(IsGrid3DSeries(first));
    SBGridX->setChecked(first && first->XValuesNeedStoring());
    SBGridVisuals->setChecked(ChartGrid1->ShowVisuals() == cgsYes);
    // With the tree on view the focus stays where it is, so moving through the tree by keyboard is
    // not interrupted when a node opens this page.
    if (!treeMode_ || !Tree->isVisible()) ChartGrid1->setFocus();
}

void TChartEditForm::AddRoom(int grow)
{
    const QScreen* shown = screen();
    const int frame = frameGeometry().width() - width();
    // Limits the growth to the work area: 1920 available, a frame of 16 and a width of 1800 allow
    // 104 more. For a window already too wide the result is negative and nothing is added.
    if (shown) grow = std::min(grow, shown->availableGeometry().width() - frame - width());
    if (grow > 0) {
        // Before the resize, which records the width without the tree from it.
        roomAdded_ += grow;
        resize(width() + grow, height());
    }
    // Called even when nothing was added. After growing to the right, the window may reach past
    // the screen's edge and is moved back.
    KeepOnScreen();
}

namespace {
// What a page control takes around the sheet it shows: its tabs and frame, as its style lays them.
QSize TabChrome(const QTabWidget* pages)
{
    // Asks the style where the contents would lie in an imaginary tab control of 1000 by 1000 and
    // returns the difference. Contents of 996 by 970 mean 4 by 30 for tabs and frame, whatever
    // size the real control has now.
    constexpr int probe = 1000;
    QStyleOptionTabWidgetFrame option;
    option.initFrom(pages);
    option.rect = QRect(0, 0, probe, probe);
    option.lineWidth = pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pages);
    option.shape = pages->tabBar()->shape();
    option.tabBarSize = pages->tabBar()->sizeHint();
    option.tabBarRect = QRect(QPoint(0, 0), option.tabBarSize);
    const QRect contents = pages->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, pages);
    return QSize(probe, probe) - contents.size();
}

// The least room of a page form of that registered name, made for the measure only.
QSize RegisteredPageRoom(const std::string& name, const QFont& font)
{
    // The form has no parent and is freed on return. An unregistered name gives an invalid QSize,
    // whose sides are -1, so expandedTo in the caller ignores it.
    std::unique_ptr<TDuvEditorForm> form(CreateEditorFormByName(name, nullptr));
    if (!form) return {};
    // Without a parent the form inherits no font, so it is given the editor's, and it is polished
    // so that the style's changes are in the measure too.
    form->setFont(font);
    form->ensurePolished();
    return PlacedRoom(form.get());
}

// Takes the dialog over and frees it on return, so it serves for this one measure.
template <class Dialog>
QSize DialogRoom(std::unique_ptr<Dialog> dialog, const QFont& font)
{
    dialog->setFont(font);
    dialog->ensurePolished();
    return dialog->minimumSize().expandedTo(dialog->minimumSizeHint());
}
}  // namespace

// Finds the least room that the pages need by building each one briefly and taking the larger side
// each time. Chart pages and main pages are kept apart because the chart sheets have a second row
// of tabs around them.
TChartEditForm::TPagesRoom TChartEditForm::PagesRoom() const
{
    TPagesRoom room;
    for (const char* name : {"TFormDuvGeneral", "TFormDuvAxis", "TFormDuvTitle", "TFormDuvLegend", "TFormDuvPanel",
                             "TFormDuvPage", "TFormDuvWall", "TFormDuv3D"})
        room.Chart = room.Chart.expandedTo(RegisteredPageRoom(name, font()));
    // The theme selector is laid out in boxes and takes the sheet's size: it is not measured.
    for (const char* name : {"TFormDuvTools", "TFormDuvAnimations"})
        room.Main = room.Main.expandedTo(RegisteredPageRoom(name, font()));
    // Measured without its Close button, which EnterExportPage hides in the embedded dialog as
    // well.
    auto exporter = std::make_unique<TDuvExportForm>(nullptr);
    exporter->BClose->hide();
    room.Main = room.Main.expandedTo(DialogRoom(std::move(exporter), font()));
    auto preview = std::make_unique<TChartPreview>(nullptr, ChartPageNavigatorClass);
    preview->HideClosePanel();
    // Its page navigator joins the controls at its left when it first shows.
    QSize navigator;
    if (ChartPageNavigatorClass)
        if (QWidget* made = ChartPageNavigatorClass(preview.get())) {
            made->ensurePolished();
            navigator = made->minimumSizeHint().expandedTo(made->minimumSize());
            // The gap between the navigator and the controls beside it belongs to the height added
            // below.
            navigator.rheight() += style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
            delete made;
        }
    room.Main = room.Main.expandedTo(DialogRoom(std::move(preview), font()) + QSize(0, navigator.height()));
    return room;
}

void TChartEditForm::FitEveryPage()
{
    // Around a main sheet: the tree and the bottom strip, or the page control's tabs.
    const QSize aroundMain =
        treeClient_ ? size() - treeClient_->size() : QSize(0, PanBottom->height()) + TabChrome(MainPage);
    // Around a chart sheet the chart pages' tabs too, and in tabs mode the margins of their sheet.
    QSize aroundChart = aroundMain + TabChrome(SubPage);
    // In tree mode the sheets stand outside the Chart tab, so the margins of its box do not
    // surround them.
    if (!treeClient_ && TabChart->layout()) {
        const QMargins margins = TabChart->layout()->contentsMargins();
        aroundChart += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    const TPagesRoom room = PagesRoom();
    // Starting from the present size means that the window is never made smaller. At 414 by 329, a
    // page needing 500 by 300 with 4 by 60 around it gives 504 by 360.
    const QSize want = size().expandedTo(room.Main + aroundMain).expandedTo(room.Chart + aroundChart);
    if (want == size()) return;
    QSize fits = want;
    if (const QScreen* shown = screen()) {
        const QSize frame = frameGeometry().size() - size();
        fits = want.boundedTo(shown->availableGeometry().size() - frame);
    }
    const bool wider = fits.width() > width();
    // The limit set by the screen may lie below the present size. The second expandedTo keeps the
    // window from shrinking then.
    resize(fits.expandedTo(size()));
    // A first size wider than the series page asked is the editor's own: stored whole, the next
    // opening has it again.
    if (wider) {
        roomAdded_ = 0;
        // The resize above has already set this width in resizeEvent, but with the old roomAdded_
        // taken off. It is worked out again now that none is to be taken off.
        if (treeClient_) widthWithoutTree_ = std::max(0, width() - Tree->width() - TreeSplitter->width());
    }
    // Growth goes to the right and downward, so a window meant to be centred is centred again,
    // counting its frame.
    if (const QScreen* shown = screen(); shown && Position == poScreenCenter) {
        const QSize frame = frameGeometry().size();
        move(shown->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
    KeepOnScreen();
}

void TChartEditForm::KeepOnScreen()
{
    const QScreen* shown = screen();
    if (!shown) return;
    // Up and down as well as sideways: a grown editor opened low keeps its bottom in sight, one
    // standing high its title bar.
    const QRect window = frameGeometry();
    const QPoint fitted = FitIntoArea(window, shown->availableGeometry()).topLeft();
    // Moves by the distance between the fitted and the present frame, and only if there is one, so
    // a window that already fits is not touched.
    if (fitted != window.topLeft()) move(pos() + (fitted - window.topLeft()));
}

void TChartEditForm::FitSeriesPage()
{
    // The host sits in the viewport and the viewport in the scroll area, hence two steps up. The
    // cast gives null if the host was placed in some other way, and nothing is fitted then.
    auto* area = seriesHost_ ? qobject_cast<QScrollArea*>(seriesHost_->parentWidget()->parentWidget()) : nullptr;
    // AddRoom resizes the window, which resizes the host and leads back here through eventFilter.
    // fitting_ stops that second round. A hidden host is skipped because its size says nothing
    // about the page on view.
    if (!area || fitting_ || !seriesHost_->isVisible()) return;
    const TScopeGuard done([this] { fitting_ = false; });
    fitting_ = true;
    // What the page lacks in width: a minimum of 420 in a viewport of 380 asks for 40 more.
    const int grow = seriesHost_->minimumWidth() - area->viewport()->width();
    if (grow <= 0) return;
    AddRoom(grow);
    // The sheet's box lays the scroll area out at the next round: its bars would show the room
    // before the widening until then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

bool TChartEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // Each new size of the host leads to a fresh fit, so the window follows when a series of
    // another type needs a wider page.
    if (watched == seriesHost_ && event->type() == QEvent::Resize) FitSeriesPage();
    // Alt and the right button switch the grid of a 3D first series between XYZ and plain.
    if (watched == ChartGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TCustomChart* chart = Chart();
        if (mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::AltModifier) && chart &&
            chart->CountSeries() > 0 && IsGrid3DSeries(chart->GetSeries(0))) {
            // setChecked does not send clicked, so the handler is called by hand after the button
            // is flipped.
            SBGrid3D->setChecked(!SBGrid3D->isChecked());
            RunHandler([this] { GridButtonClick(SBGrid3D); });
            // Reporting the press as handled keeps it from the grid, which would otherwise act on
            // it as well.
            return true;
        }
    }
    return TDuvEditorForm::eventFilter(watched, event);
}

void TChartEditForm::resizeEvent(QResizeEvent* event)
{
    TDuvEditorForm::resizeEvent(event);
    // The pages and the bottom strip keep their distances to the window's edges.
    const_cast<TBuiltForm&>(Built()).Replace(ChartEditFormTable().DesignClient);
    if (treeClient_) {
        // The tree is laid out first, because the width recorded next uses its size and the
        // splitter's.
        LayOutTree();
        // The width the window would have without the tree or added room: 800 less a tree of 140,
        // a splitter of 3 and 57 added is 600. This subtraction is why AddRoom raises roomAdded_
        // before it resizes.
        widthWithoutTree_ = std::max(0, width() - Tree->width() - TreeSplitter->width() - roomAdded_);
    }
}

void TChartEditForm::GridButtonClick(QToolButton* button)
{
    // The button has already changed state when its click arrives, so this is the new choice.
    const bool down = button->isChecked();
    if (button == SBGridText) {
        ChartGrid1->SetShowLabels(down);
    } else if (button == SBGridCol) {
        ChartGrid1->SetShowColors(down);
    } else if (button == SBGrid3D) {
        ChartGrid1->SetGrid3D(down);
        // Labels and colours are applied again from their buttons after the grid changes between
        // the two forms, so the buttons and the columns still agree.
        ChartGrid1->SetShowLabels(SBGridText->isChecked());
        ChartGrid1->SetShowColors(SBGridCol->isChecked());
    } else if (button == SBGridX) {
        ChartGrid1->SetShowXValues(down ? cgsYes : cgsNo);
    } else if (button == SBGridVisuals) {
        ChartGrid1->SetShowVisuals(down ? cgsYes : cgsNo);
    }
}

void TChartEditForm::SBCopyDataClick()
{
    TSeriesDataText data(Chart(), nullptr);
    data.IncludeHeader = true;
    data.IncludeIndex = true;
    // Labels and colours follow the grid's buttons, so the copied text has the columns the user
    // chose. Header and index are always included.
    data.IncludeLabels = SBGridText->isChecked();
    data.IncludeColors = SBGridCol->isChecked();
    data.CopyToClipboard();
}

void TChartEditForm::PopupDataPopup(TCustomChartGrid* grid)
{
    // Remembered for the menu's commands, which run after this method has returned.
    popupGrid_ = grid;
    TColor color = kNullColor;
    TChartSeries* series = grid->CurrentColorSeries(color);
    // Grid rows count the header and points do not: with one header row, row 3 is point 2.
    const int index = grid->Row() - grid->Model().HeaderRowCount();
    // The point's own colour decides: the automatic one has nothing to go back to.
    const TColor own = series ? series->StoredPointColor(index) : kNullColor;
    Item(PopupData, "&Edit Color...")->setVisible(series);
    // Action 3 is the separator after the three colour entries. It goes with them, so the menu
    // does not open with a lone line.
    PopupData->actions()[3]->setVisible(series);
    Item(PopupData, "Default &Color")->setVisible(series && own != kAutomaticColor);
    Item(PopupData, "Make &null point")->setVisible(series && !series->IsNullPoint(index));
}

void TChartEditForm::TextFontClick()
{
    TCustomChartGrid* grid = popupGrid_ ? popupGrid_ : ChartGrid1;
    const QFont current = grid->font();
    TFont font;
    font.SetName(current.family().toStdString());
    // Qt reports -1 as the point size of a font that was set in pixels. The dialog then starts at
    // 8.
    font.SetSize(current.pointSize() > 0 ? current.pointSize() : 8);
    TFontStyles style;
    if (current.bold()) style.Include(fsBold);
    if (current.italic()) style.Include(fsItalic);
    if (current.underline()) style.Include(fsUnderline);
    if (current.strikeOut()) style.Include(fsStrikeOut);
    font.SetStyle(style);
    // Leaving the dialog without a choice keeps the grid's font and row height.
    if (!PickFont(this, font)) return;
    QFont chosen(QString::fromStdString(font.Name()), font.Size());
    chosen.setBold(font.Style().Contains(fsBold));
    chosen.setItalic(font.Style().Contains(fsItalic));
    chosen.setUnderline(font.Style().Contains(fsUnderline));
    chosen.setStrikeOut(font.Style().Contains(fsStrikeOut));
    grid->setFont(chosen);
    // The rows follow the new font: the height of a capital W plus 2 pixels, so large text is not
    // cut off.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(chosen).boundingRect(QStringLiteral("W")).height() + 2);
}


void TChartEditForm::EnterToolsPage(bool animations)
{
    // A reference to the member, so the assignment below fills the right one of the two and both
    // pages share this code.
    TDuvEditorForm*& form = animations ? animationsForm_ : toolsForm_;
    // An existing form is only told that it has been entered again. A first visit creates it and
    // does not send that notice.
    if (form) {
        if (auto* page = dynamic_cast<TChartEditorPage*>(form)) page->PageEntered();
        return;
    }
    if (!Chart()) return;
    form = CreateEditorFormByName(animations ? "TFormDuvAnimations" : "TFormDuvTools", this);
    // The member is still null when no such form is registered, so the next visit tries once more.
    if (!form) return;
    if (auto* page = dynamic_cast<TChartEditorPage*>(form)) {
        // The page reports tools added or about to be removed, which keeps the tree's nodes in
        // step with it. The flag picks the branch the new node belongs to.
        page->OnObjectAdded = [this, animations](TObject* object, const std::string& caption) {
            AddToolNode(animations, object, caption);
        };
        page->OnObjectRemoving = [this](TObject* object) { RemoveToolNode(object); };
    }
    form->SetAlign(alClient);
    // The tools page is laid out in boxes: at the sheet's width it narrows its list and editor
    // instead of scrolling across. The animations page needs its player's width.
    EmbedFormScrolled(form, animations ? TabAnimations : TabTools, Chart(), animations);
}

namespace {
// A dialog of the output library shown inside a sheet, scrolled in a sheet smaller than its
// least size: the editor keeps its size.
void PutInSheet(QWidget* dialog, QWidget* sheet)
{
    // The box lies on the host inside the scroll area, not on the sheet. That way the host can be
    // larger than the sheet and be scrolled.
    QWidget* host = ScrolledHost(sheet);
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(0, 0, 0, 0);
    // Its least size changes as it lays out (the margins block): the host follows each change.
    box->setSizeConstraint(QLayout::SetMinimumSize);
    EmbedDialog(dialog, host);
    box->addWidget(dialog);
    // A widget added to a parent that is already visible stays hidden until it is shown
    // explicitly.
    dialog->show();
}
}  // namespace

void TChartEditForm::EnterExportPage()
{
    // The dialog is made once and kept. The lines after this block run on each visit, as its
    // options may have changed meanwhile.
    if (!exportForm_) {
        exportForm_ = new TDuvExportForm(this);
        exportForm_->Panel = Chart();
        exportForm_->BClose->hide();
        PutInSheet(exportForm_, TabExport);
    }
    exportForm_->CBFileSize->setChecked(false);
    const bool native = !HideTabs.Contains(cetExportNative);
    // Moves off the native tab before it is hidden, so the dialog does not keep showing the
    // contents of a tab that is gone.
    if (!native && exportForm_->Tabs->currentIndex() == etNative) exportForm_->Tabs->setCurrentIndex(etPicture);
    exportForm_->Tabs->setTabVisible(etNative, native);
    exportForm_->EnableButtons();
}

void TChartEditForm::EnterPrintPage()
{
    // A second visit redraws the existing preview, since the chart may have been edited in
    // between.
    if (previewForm_) {
        previewForm_->Preview().Invalidate();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked in Qt, and each one set needs one restore. The guard provides
    // it even when building the preview fails.
    const TScopeGuard restore([] { QApplication::restoreOverrideCursor(); });
    previewForm_ = new TChartPreview(this, ChartPageNavigatorClass);
    previewForm_->HideClosePanel();
    previewForm_->TagPanel = Chart();
    PutInSheet(previewForm_, TabPrint);
}

// ---------------------------------------------------------------- the series page

void TChartEditForm::PutSeriesSheetBack()
{
    // Nothing happens while the sheet is a tab already, lies in the panel under the list or is
    // held by the tree. The handlers can therefore call this freely before they use the sheet.
    // Otherwise it returns as the second tab, after Chart.
    if (MainPage->indexOf(TabSeries) >= 0 || TabSeries->parentWidget() == PanBot) return;
    if (treeClient_ && TabSeries->parentWidget() == treeClient_) return;
    MainPage->insertTab(1, TabSeries, QStringLiteral("Series"));
}

void TChartEditForm::EnsureSeriesPage()
{
    // Null when no row is selected or when the series is not a TChartSeries. The page then has
    // nothing to edit.
    TChartSeries* selected = dynamic_cast<TChartSeries*>(LBSeries->SelectedSeries());
    // Once the form exists, a call only hands it the selected series. The set-up below runs a
    // single time.
    if (seriesForm_) {
        if (seriesPage_) seriesPage_->SetEditedSeries(selected);
        return;
    }
    seriesForm_ = CreateEditorFormByName("TFormDuvSeries", this);
    if (!seriesForm_) return;
    seriesPage_ = dynamic_cast<TChartEditorSeriesPage*>(seriesForm_);
    if (seriesPage_) {
        seriesPage_->SetSeriesList(LBSeries);
        // All events but Changed refill the tree's series nodes. A plain change does not, which
        // spares rebuilding them at each edit.
        seriesPage_->OnSeriesEvent = [this](TSeriesPageEvent event, TCustomChartSeries*) {
            if (event != TSeriesPageEvent::Changed) FillSeriesNodes();
        };
        seriesPage_->SetTabVisible(TSeriesPageTab::DataSource, Options.Contains(ceDataSource));
        seriesPage_->SetTabVisible(TSeriesPageTab::General, !HideTabs.Contains(cetSeriesGeneral));
        seriesPage_->SetTabVisible(TSeriesPageTab::Marks, !HideTabs.Contains(cetSeriesMarks));
        seriesPage_->SetPersistentVisible(false);
        seriesPage_->SetEditedSeries(selected);
        LBSeries->FillSeries(selected);
        // The page's own grid shares the data menu. PopupDataPopup receives this grid, so the
        // commands act on it and not on ChartGrid1.
        if (TCustomChartGrid* grid = seriesPage_->DataGrid()) {
            grid->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
                PopupDataPopup(grid);
                PopupData->popup(grid->viewport()->mapToGlobal(at));
            });
        }
    }
    seriesForm_->SetAlign(alClient);
    // At the sheet's width (its controls follow their anchors there), scrolled down to the rest.
    EmbedFormScrolled(seriesForm_, TabSeries, selected, false);
    // The host is kept and watched so that eventFilter can widen the window when the page needs
    // more than the sheet gives.
    seriesHost_ = ScrolledHost(TabSeries, false);
    seriesHost_->installEventFilter(this);
    std::vector<QWidget*> excluded = seriesForm_->TranslationExclusions();
    // The combo's entries are the chart's series, not fixed words of the editor, and must not be
    // translated.
    if (seriesPage_ && seriesPage_->SeriesCombo()) excluded.push_back(seriesPage_->SeriesCombo());
    TranslateControlWith(seriesForm_, excluded);
}

// The page is made before its sheet is put in place, and the refresh comes last so that it works
// on the series EnsureSeriesPage has just set.
void TChartEditForm::ShowSeriesPage()
{
    EnsureSeriesPage();
    PutSeriesSheetBack();
    if (seriesPage_) seriesPage_->RefreshSeries();
}

void TChartEditForm::LBSeriesEditSeries()
{
    if (LBSeries->ItemIndex() < 0) return;
    // In tree mode the series' own node opens its page, as a click on that node does.
    if (SelectSeriesNode(LBSeries->SelectedSeries())) return;
    // An embedded page is already on view below the list, so switching to its tab is left out and
    // only its contents are refreshed.
    if (!EmbeddedEditor()) {
        PutSeriesSheetBack();
        MainPage->setCurrentWidget(TabSeries);
    }
    ShowSeriesPage();
}

void TChartEditForm::LBSeriesDblClick(TObject*, int) { RunHandler([this] { LBSeriesEditSeries(); }); }

void TChartEditForm::LBSeriesOtherItemsChange(TObject*)
{
    if (!seriesPage_) return;
    PutSeriesSheetBack();
    // The combo follows the list by row number, which requires that both hold the series in the
    // same order.
    if (QComboBox* combo = seriesPage_->SeriesCombo()) combo->setCurrentIndex(LBSeries->ItemIndex());
}

void TChartEditForm::LBSeriesRemovedSeries(TObject*, TCustomChartSeries*) { FillSeriesNodes(); }

// ---------------------------------------------------------------- the series list page

void TChartEditForm::LBSeriesRefresh(TObject*) { LBSeriesRefreshButtons(); }

// Decides from the owner's options, the series' own restrictions and the number of marked rows
// which commands can be used. It runs after each refresh of the list, so a rule changed here takes
// effect with the next selection.
void TChartEditForm::LBSeriesRefreshButtons()
{
    TCustomChart* chart = Chart();
    if (!chart) return;
    const int index = LBSeries->ItemIndex();
    // The row's own series: the list leaves out internal series and those not shown in the
    // editor, so the chart's series at the row's index may be another one.
    TCustomChartSeries* series = index >= 0 ? LBSeries->SeriesAt(index) : nullptr;
    // A current row alone is not enough: the list must be enabled and the row must have a series.
    const bool selected = chart->CountSeries() > 0 && LBSeries->isEnabled() && series;
    const int marked = static_cast<int>(LBSeries->selectedItems().size());
    const int style = series ? series->Style : 0;

    const bool add = Options.Contains(ceAdd);
    BAddSeries->setEnabled(add);
    LBSeries->AllowAddSeries = add;
    // The restrictions are single bits. A Style of 5 is ssLocked and ssNoDelete, so deleting and
    // cloning are off, but changing the type is still allowed because bit 2 is not set.
    const bool remove = selected && Options.Contains(ceDelete) && !(style & (ssLocked | ssNoDelete));
    BDeleteSeries->setEnabled(remove);
    LBSeries->AllowDeleteSeries = remove;
    LBSeries->AskDelete = Options.Contains(ceAskDelete);
    // Only ever turns editing off. A grid made read-only for another reason stays so when the
    // option is present.
    if (!Options.Contains(ceEditData)) ChartGrid1->SetReadOnly(true);
    // Renaming and cloning work on one series, so they are off as soon as two rows are marked.
    // Deleting and changing the type are not limited in this way.
    BRenameSeries->setEnabled(selected && marked < 2 && Options.Contains(ceTitle));
    BChangeTypeSeries->setEnabled(selected && Options.Contains(ceChange) && !(style & ssNoChangeType));
    BCloneSeries->setEnabled(selected && marked < 2 && Options.Contains(ceClone) && !(style & (ssLocked | ssNoClone)));
    const bool single = marked <= 1 && index >= 0;
    // With three rows, row 2 is the last and cannot go down, and row 0 cannot go up. Several
    // marked rows cannot be moved.
    BMoveDown->setEnabled(single && index < LBSeries->count() - 1);
    BMoveUP->setEnabled(single && index > 0);
    const bool order = Options.Contains(ceOrderSeries);
    LBSeries->EnableDragSeries = order;
    BMoveUP->setVisible(order);
    BMoveDown->setVisible(order);
    // Once set, changeTypeOff_ stays set, and each later refresh turns off changing the type in
    // the list again.
    if (!Options.Contains(ceChange) && LBSeries->ShowSeriesIcon()) changeTypeOff_ = true;
    if (changeTypeOff_) LBSeries->EnableChangeType = false;
    // An embedded page follows the selection at once. As a tab of its own it is refreshed when it
    // is entered.
    if (selected && EmbeddedEditor()) ShowSeriesPage();
    // A difference in number tells that rows came or went, which is enough to rebuild the nodes
    // without doing it at each refresh.
    if (seriesNode_ && seriesNode_->childCount() != LBSeries->count()) FillSeriesNodes();
}

void TChartEditForm::BMoveUPClick() { LBSeries->MoveUp(); }
void TChartEditForm::BMoveDownClick() { LBSeries->MoveDown(); }

void TChartEditForm::BAddSeriesClick()
{
    PutSeriesSheetBack();
    TChartSeries* made = LBSeries->AddSeriesFromGallery();
    // A series added while a group is shown joins it, so the filtered list shows it.
    if (TSeriesGroup* group = made && PanelGroups->isVisibleTo(this) ? SelectedGroup() : nullptr) {
        group->AddSeries(made);
        // The groups are refilled after the series has joined. The list is then filled again with
        // the new series as the one to select.
        FillGroups();
        LBSeries->FillSeries(made);
    }
    // A series with a function needs its source chosen next, so its page opens at the data source
    // tab. Nothing opens for a plain series or when no series was made.
    if (made && made->Function()) {
        LBSeries->SelectSeries(made);
        if (!SelectSeriesNode(made)) {
            MainPage->setCurrentWidget(TabSeries);
            ShowSeriesPage();
        }
        if (seriesPage_) seriesPage_->SetActiveTab(TSeriesPageTab::DataSource);
    }
    LBSeries->setFocus();
}

void TChartEditForm::BDeleteSeriesClick()
{
    PutSeriesSheetBack();
    LBSeries->DeleteSeries();
    if (seriesPage_) {
        // The page lets go of the series it was editing first. ShowSeriesPage then gives it
        // whatever the list has selected now, or nothing if the list is empty.
        seriesPage_->SetEditedSeries(nullptr);
        ShowSeriesPage();
    }
}

void TChartEditForm::BRenameSeriesClick()
{
    LBSeries->RenameSeries();
    if (!ParentCustomForm(this)) LBSeries->setFocus();
}

void TChartEditForm::BCloneSeriesClick() { LBSeries->CloneSeries(); }

void TChartEditForm::BChangeTypeSeriesClick()
{
    LBSeries->ChangeTypeSeries();
    // The page is refreshed only if it was made before. Changing a type does not create it.
    if (seriesPage_) ShowSeriesPage();
}

void TChartEditForm::ViewNamesClick()
{
    QAction* names = Item(PopupSeries, "View Series &Names");
    PutSeriesSheetBack();
    LBSeries->SetShowNames(names->isChecked());
    // The button's caption follows what the list shows, since the same command then edits the name
    // or the title.
    BRenameSeries->setText(QString::fromStdString(TranslateString(names->isChecked() ? "&Name..." : "&Title...")));
    SpeedSeries->setDown(false);
}

// Copies the entry's check mark into Options, where SaveSettings reads it, so the choice comes
// back at the next opening.
void TChartEditForm::ViewGroupsClick()
{
    if (Item(PopupSeries, "View Series &Groups")->isChecked())
        Options.Include(ceGroups);
    else
        Options.Exclude(ceGroups);
    UpdateGroupsPanel();
}

// The menu entry's check mark is the mode itself; no second flag has to be kept equal to it.
bool TChartEditForm::EmbeddedEditor() const { return Item(PopupSeries, "Embedded Editor")->isChecked(); }

void TChartEditForm::EmbeddedEditorClick()
{
    auto* box = static_cast<QBoxLayout*>(Built().Layout("SeriesListBox"));
    auto* bottom = static_cast<QBoxLayout*>(Built().Layout("PanBotBox"));
    if (EmbeddedEditor()) {
        Splitter2->setVisible(true);
        // The list gives up the height the embedded page takes but keeps at least 80, so some rows
        // remain visible in a low window.
        PanelFront->setFixedHeight(std::max(PanelFront->height() - kPanBotEmbedded, 80));
        PanBot->setMinimumHeight(kPanBotEmbedded);
        // Lifts the upper limit left by setFixedHeight, so the panel can take the spare height
        // through its stretch factor.
        PanBot->setMaximumHeight(QWIDGETSIZE_MAX);
        box->setStretchFactor(PanelFront, 0);
        box->setStretchFactor(PanBot, 1);
        // removeTab takes the sheet out without deleting it. The index is -1 when the sheet is not
        // a tab at the moment, for instance while the tree holds it.
        if (const int at = MainPage->indexOf(TabSeries); at >= 0) MainPage->removeTab(at);
        TabSeries->setParent(PanBot);
        bottom->addWidget(TabSeries);
        // Qt hides a widget when it gets a new parent, so it has to be shown again.
        TabSeries->show();
        EnsureSeriesPage();
        if (seriesPage_) {
            // The list directly above already chooses the series, so the page's own top panel is
            // not needed.
            seriesPage_->SetTopPanelVisible(false);
            seriesPage_->RefreshSeries();
        }
        return;
    }
    Splitter2->setVisible(false);
    PanelFront->setMinimumHeight(0);
    // Undoes the fixed height given above. With a maximum still in force the list could not grow
    // back into the freed space.
    PanelFront->setMaximumHeight(QWIDGETSIZE_MAX);
    box->setStretchFactor(PanelFront, 1);
    box->setStretchFactor(PanBot, 0);
    PanBot->setFixedHeight(kPanBotClosed);
    if (seriesPage_) seriesPage_->SetTopPanelVisible(true);
    bottom->removeWidget(TabSeries);
    // The sheet must have left the panel before the next call, because PutSeriesSheetBack does
    // nothing while PanBot is its parent.
    TabSeries->setParent(nullptr);
    PutSeriesSheetBack();
}

void TChartEditForm::PopupListSeriesPopup()
{
    TCustomChart* chart = Chart();
    Item(PopupListSeries, "Hide &Other")->setEnabled(!LBSeries->selectedItems().isEmpty());
    Item(PopupListSeries, "Show &All")->setEnabled(chart && !chart->SeriesList().AllActive());
}

// Shows the marked rows' series and hides those of the other rows. A series that the list leaves
// out keeps its state.
void TChartEditForm::HideOtherClick()
{
    // Each row's own series: the chart's order holds series the list does not show.
    for (int row = 0; row < LBSeries->count(); ++row)
        if (TCustomChartSeries* series = LBSeries->SeriesAt(row)) series->SetActive(LBSeries->item(row)->isSelected());
}

// Acts on the chart's own series list, so it does not stop at the rows on view as HideOtherClick
// does.
void TChartEditForm::ShowAllClick(bool active)
{
    if (TCustomChart* chart = Chart()) chart->SeriesList().SetAllActive(active);
}

void TChartEditForm::SelectAllClick(bool select)
{
    if (select)
        LBSeries->SelectAll();
    else
        LBSeries->clearSelection();
}

// The series page may object to closing, for example through contents it cannot accept yet. Before
// that page has been made there is nothing to object.
bool TChartEditForm::FormCloseQuery() { return seriesPage_ ? seriesPage_->CanClose() : true; }

// ---------------------------------------------------------------- start-up

void DuvEditChaInitialization()
{
    // The names must be registered before a form is built, since the table's Custom rows refer to
    // them by text. They have to match the Class entries there exactly.
    RegisterControlClass("TChartListBox", &MakeListBox);
    RegisterControlClass("TChartGrid", &MakeChartGrid);
    RegisterControlClass("TChartGridNavigator", &MakeGridNavigator);
    RegisterControlClass("TTreeView", &MakeTreeView);
    RegisterControlTable(ChartEditFormTable());
}

void DuvEditChaFinalization()
{
    // Released in the reverse order of registration. No editor form can be built from the table
    // after this.
    UnregisterControlClass("TTreeView");
    UnregisterControlClass("TChartGridNavigator");
    UnregisterControlClass("TChartGrid");
    UnregisterControlClass("TChartListBox");
}
