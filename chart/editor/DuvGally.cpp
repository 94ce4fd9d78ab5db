/*
 * Runs the dialog in which the user picks a series type, a function or a ready-made template
 * chart, and turns the answer into a series on the calling chart. The constructor builds the
 * controls from one table and wires their signals to handlers, which fill the pages, the function
 * list and the series list from GalleryTypeList. FormShow reads the options the callers set after
 * construction, so ListMode, ChangingSeries, FunctionsOnly and the like must be set before
 * ShowModal. Accepting sets mrOk, and GetSelection then reads the answer from whichever mode is
 * showing. The free functions at the end wrap this sequence and apply palette, 3D view and new
 * series to the chart.
 */
#include "chart/editor/DuvGally.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QBoxLayout>
#include <algorithm>
#include <memory>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvLisB.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <cmath>
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/NumText.h"
#include "platform/core/Random.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FocusKeys.h"
#include "platform/ui/FormTable.h"

namespace {

// The gallery edits no object: its rows choose what it shows and how its previews look.
constexpr const char* kPreviewLook = "a look of the previews only";

// Each row names its parent, and a parent stands above its children, while a Buddy may name a row
// further down. The constructor looks controls up by these same names, so renaming a row here
// means renaming it there too. The layout rows matter as well: code below adds widgets to the
// layouts of TabSeries and PanelFunctionChart.
const TControlTable& GalleryTable()
{
    using K = TControlKind;
    // Built on the first call and shared from then on by every dialog and by the form
    // registration, so the reference returned stays valid.
    static const TControlTable table{
        .Name = "DuvGallery",
        .Caption = "Plotwise Gallery",
        .DesignClient = {680, 463},
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::Panel, .Name = "TopPanel", .Accessible = "Series type pages", .Parent = "LayoutForm",
             .Hidden = true},
            {.Kind = K::HBox, .Name = "LayoutTop", .Parent = "TopPanel", .Margin = 2},
            {.Kind = K::ComboBox, .Name = "CBPage", .Caption = "Page", .Parent = "LayoutTop",
             .Unbound = "picks the gallery page shown"},
            {.Kind = K::ToolButton, .Name = "SpeedButton1", .Caption = "...", .Hint = "Back to the gallery",
             .Parent = "LayoutTop"},
            {.Kind = K::Stretch, .Name = "TopGap", .Parent = "LayoutTop"},
            {.Kind = K::HBox, .Name = "LayoutList", .Parent = "LayoutForm", .Stretch = 1},
            {.Kind = K::Custom, .Name = "ChartListBox1", .Accessible = "Series types", .Parent = "LayoutList",
             .Stretch = 1, .Class = "TChartListBox", .Hidden = true},
            {.Kind = K::Custom, .Name = "ChartSubGallery", .Accessible = "Series styles", .Parent = "LayoutList",
             .Stretch = 3, .Class = "TChartGalleryPanel", .Hidden = true},
            {.Kind = K::PageControl, .Name = "TabTypes", .Accessible = "Gallery kinds", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabSeries", .Caption = "Series", .Parent = "TabTypes"},
            {.Kind = K::VBox, .Name = "LayoutSeries", .Parent = "TabSeries", .Margin = 0},
            {.Kind = K::Custom, .Name = "ChartGalleryPanel1", .Accessible = "Series types", .Parent = "LayoutSeries",
             .Stretch = 1, .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabFunctions", .Caption = "Functions", .Parent = "TabTypes"},
            {.Kind = K::VBox, .Name = "LayoutFunctions", .Parent = "TabFunctions", .Margin = 2},
            {.Kind = K::HBox, .Name = "LayoutFuncTop", .Parent = "LayoutFunctions"},
            {.Kind = K::ComboBox, .Name = "CBFuncPage", .Caption = "Function page", .Parent = "LayoutFuncTop",
             .Unbound = "picks the function page listed"},
            {.Kind = K::Label, .Name = "LabelSamples", .Caption = "&Samples:", .Parent = "LayoutFuncTop",
             .Buddy = "TBData"},
            {.Kind = K::TrackBar, .Name = "TBData", .Caption = "Samples", .Parent = "LayoutFuncTop", .Min = 1,
             .Max = 200, .Unbound = kPreviewLook},
            {.Kind = K::Label, .Name = "LabelPeriod", .Caption = "&Period:", .Parent = "LayoutFuncTop",
             .Buddy = "CBPeriod"},
            {.Kind = K::SpinEdit, .Name = "CBPeriod", .Caption = "Period", .Parent = "LayoutFuncTop", .Min = 0,
             .Max = 100000, .Unbound = kPreviewLook},
            {.Kind = K::HBox, .Name = "LayoutFuncBody", .Parent = "LayoutFunctions", .Stretch = 1},
            {.Kind = K::ListBox, .Name = "LBFuncs", .Caption = "Functions", .Parent = "LayoutFuncBody", .Stretch = 1,
             .Unbound = "picks the function the gallery answers"},
            {.Kind = K::Panel, .Name = "PanelFunctionChart", .Accessible = "Function preview",
             .Parent = "LayoutFuncBody", .Stretch = 3},
            {.Kind = K::VBox, .Name = "LayoutFunctionChart", .Parent = "PanelFunctionChart", .Margin = 0},
            {.Kind = K::TabSheet, .Name = "TabTemplates", .Caption = "Templates", .Parent = "TabTypes"},
            {.Kind = K::VBox, .Name = "LayoutTemplates", .Parent = "TabTemplates", .Margin = 0},
            {.Kind = K::Custom, .Name = "Templates", .Accessible = "Template charts", .Parent = "LayoutTemplates",
             .Stretch = 1, .Class = "TChartGalleryPanel"},
            {.Kind = K::Panel, .Name = "P1", .Accessible = "Gallery options", .Parent = "LayoutForm"},
            {.Kind = K::HBox, .Name = "LayoutP1", .Parent = "P1", .Margin = 2},
            {.Kind = K::CheckBox, .Name = "CB3D", .Caption = "&3D", .Parent = "LayoutP1", .Unbound = kPreviewLook},
            {.Kind = K::CheckBox, .Name = "CBSmooth", .Caption = "&Smooth", .Parent = "LayoutP1",
             .Unbound = kPreviewLook},
            {.Kind = K::Edit, .Name = "ESearch", .Caption = "Search", .Hint = "type to search", .Parent = "LayoutP1",
             .Unbound = "filters the types shown"},
            {.Kind = K::ComboBox, .Name = "CBPalette", .Caption = "Palette", .Parent = "LayoutP1",
             .Unbound = kPreviewLook},
            {.Kind = K::Stretch, .Name = "P1Gap", .Parent = "LayoutP1"},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Parent = "LayoutP1"},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Parent = "LayoutP1"},
        },
    };
    return table;
}

// The gallery pages of the entries that show in page lists, in registry order, each once.
std::vector<std::string> GalleryPages(bool functions)
{
    std::vector<std::string> pages;
    // Without a registry there are no pages, and the callers then show empty tabs or just the
    // "all" item.
    if (!GalleryTypeList) return pages;
    for (int i = 0; i < GalleryTypeList->Count(); ++i) {
        const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
        if (entry.NumGallerySeries <= 0 || !entry.GalleryPage) continue;
        // A FunctionClass marks a function entry, so the flag picks one kind: with functions
        // false, an entry that has a FunctionClass is passed over.
        if ((entry.FunctionClass != nullptr) != functions) continue;
        if (std::find(pages.begin(), pages.end(), *entry.GalleryPage) == pages.end())
            pages.push_back(*entry.GalleryPage);
    }
    return pages;
}

// Goes through QString so that letters outside ASCII are upper-cased too; a byte-wise toupper
// would break UTF-8 text.
std::string Upper(std::string text)
{
    return QString::fromStdString(text).toUpper().toStdString();
}

// Whether the entry's description holds the upper-cased search text (any entry for none).
bool HoldsSearch(const TDuvSeriesType& entry, const std::string& wanted)
{
    // The caller passes the text already upper-cased, since the description alone is converted
    // here. Searching "line" arrives as "LINE" and is found in "Fast Line". An entry without a
    // description matches nothing but an empty search.
    return wanted.empty() || (entry.Description && Upper(*entry.Description).find(wanted) != std::string::npos);
}

// The function preview's look, given once: the smooth canvas, the preview palette, white
// backgrounds and Verdana texts.
void StyleFunctionPreview(TChart& chart)
{
    chart.SetDefaultCanvas("TGDIPlusCanvas");
    chart.SelectCanvasClass();
    chart.SetColorPaletteIndex(13);
    chart.SetColor(clWhite);
    chart.Title()->Font()->SetName("Verdana");
    chart.Legend()->Font()->SetName("Verdana");
    for (TChartAxis* axis : {chart.LeftAxis(), chart.RightAxis(), chart.TopAxis(), chart.BottomAxis()}) {
        axis->Labels().Font()->SetName("Verdana");
        axis->GetTitle()->Font()->SetName("Verdana");
    }
}

// What a previewed function changed on the chart's axes goes back before the next one is set
// up: functions move the axes apart, fix ranges and formats and hide grids.
void ResetFunctionPreview(TChart& chart)
{
    chart.Legend()->SetVisible(true);
    for (TChartAxis* axis : {chart.LeftAxis(), chart.RightAxis(), chart.TopAxis(), chart.BottomAxis()}) {
        axis->SetAutomatic(true);
        axis->SetStartPosition(0);
        axis->SetEndPosition(100);
        axis->SetAxisValuesFormat(DuvMsgDefValueFormat);
        axis->Grid()->SetVisible(true);
        axis->GetTitle()->SetCaption("");
    }
    // The loop above leaves title angles alone; the left title is the one turned back here.
    chart.LeftAxis()->GetTitle()->SetAngle(90);
}

}  // namespace

// The controls must be built before they can be looked up. Starting values of the slider and the
// palette box are set before their signals are connected further down, so no handler runs on a
// half-made dialog.
TDuvGallery::TDuvGallery(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(GalleryTable());
    const TBuiltForm& b = Built();
    TabTypes = b.Get<QTabWidget>("TabTypes");
    ChartGalleryPanel1 = b.Get<TChartGalleryPanel>("ChartGalleryPanel1");
    TopPanel = b.Control("TopPanel");
    CBPage = b.Get<QComboBox>("CBPage");
    CBPage->setMaxVisibleItems(25);
    ChartListBox1 = b.Get<TChartListBox>("ChartListBox1");
    // The list box can also edit a chart's series; here it serves to pick a type, so adding,
    // deleting, dragging, recolouring and retyping are turned off.
    ChartListBox1->AllowAddSeries = false;
    ChartListBox1->AllowDeleteSeries = false;
    ChartListBox1->EnableDragSeries = false;
    ChartListBox1->EnableChangeColor = false;
    ChartListBox1->EnableChangeType = false;
    ChartListBox1->SetShowActiveCheck(false);
    ChartListBox1->SetShowSeriesColor(false);
    ChartSubGallery = b.Get<TChartGalleryPanel>("ChartSubGallery");
    // The three chart panels share this handler, which tells them apart by its sender.
    ChartSubGallery->OnSelectedChart = TNotifyEvent(this, &TDuvGallery::ChartChosen);
    connect(CBPage, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { CBPageChange(); }); });
    connect(b.Get<QToolButton>("SpeedButton1"), &QToolButton::clicked, this,
            [this] { RunHandler([this] { SpeedButton1Click(); }); });
    connect(ChartListBox1, &QListWidget::currentRowChanged, this, [this] { RunHandler([this] { ListClick(); }); });
    TabSeries = b.Control("TabSeries");
    TabFunctions = b.Control("TabFunctions");
    CBFuncPage = b.Get<QComboBox>("CBFuncPage");
    LBFuncs = b.Get<QListWidget>("LBFuncs");
    TBData = b.Get<QSlider>("TBData");
    CBPeriod = b.Get<QSpinBox>("CBPeriod");
    TBData->setValue(50);
    TBData->setSingleStep(5);
    TBData->setPageStep(20);
    // The preview chart lives as long as the dialog and is shown by a host in its panel.
    ChartFunctions = new TChart(nullptr);
    // chartFunctions_ holds the ownership; ChartFunctions is a plain pointer to the same chart,
    // which was created without an owner.
    chartFunctions_.reset(ChartFunctions);
    StyleFunctionPreview(*ChartFunctions);
    auto* host = new TDuvPanelHost(*ChartFunctions, b.Control("PanelFunctionChart"));
    functionsHost_ = host;
    host->setAccessibleName("Function preview chart");
    b.Control("PanelFunctionChart")->layout()->addWidget(host);
    TabTemplates = b.Control("TabTemplates");
    Templates = b.Get<TChartGalleryPanel>("Templates");
    Templates->SetNumCols(2);
    Templates->OnSelectedChart = TNotifyEvent(this, &TDuvGallery::ChartChosen);
    CB3D = b.Get<QCheckBox>("CB3D");
    CBSmooth = b.Get<QCheckBox>("CBSmooth");
    ESearch = b.Get<QLineEdit>("ESearch");
    CBPalette = b.Get<QComboBox>("CBPalette");
    BOK = b.Get<QPushButton>("BOK");
    SetOKCancelPanel(b.Control("P1"));
    CB3D->setChecked(true);
    ESearch->setPlaceholderText(QString::fromStdString("type to search"));
    CBPalette->setMaxVisibleItems(25);
    BOK->setDefault(true);

    // The page tabs sit above the grid and switch what it shows; the table has no tab strip.
    TabPages = new QTabBar(b.Control("TabSeries"));
    TabPages->setObjectName("TabPages");
    TabPages->setAccessibleName("Gallery pages");
    TabPages->setExpanding(false);
    // The cast relies on the LayoutSeries row of the table being a box layout; index 0 puts the
    // tabs above the chart grid.
    static_cast<QBoxLayout*>(b.Control("TabSeries")->layout())->insertWidget(0, TabPages);
    SetTabBarOf(ChartGalleryPanel1, TabPages);  // Ctrl+Tab among the charts turns their pages

    // The grid stands on white. A style sheet on the whole panel would route every mini chart's
    // polish and paint through the style-sheet style; only the scroll bar takes it (its look).
    {
        QPalette palette = ChartGalleryPanel1->palette();
        palette.setColor(QPalette::Window, Qt::white);
        ChartGalleryPanel1->setPalette(palette);
        ChartGalleryPanel1->verticalScrollBar()->setStyleSheet("background: white");
    }
    ChartGalleryPanel1->SetDisplaySub(true);
    // When no setting is stored, the panel's own present value serves as the default and nothing
    // changes.
    ChartGalleryPanel1->SetSmooth(ReadEditorBool("SmoothGallery", ChartGalleryPanel1->Smooth()));
    ChartGalleryPanel1->OnSelectedChart = TNotifyEvent(this, &TDuvGallery::ChartChosen);
    ChartGalleryPanel1->OnShowSubGallery = TNotifyEvent(this, &TDuvGallery::ShowSubGallery);

    // The position in this box is later passed on as the palette index itself, so the names must
    // keep their order and nothing may be inserted before them. Adding the first name makes it
    // current in Qt, so the box stands at 0 until a caller sets another index.
    if (ChartPaletteNames) {
        TStringList names;
        ChartPaletteNames->AddNamesTo(names, false);
        for (int i = 0; i < names.Count(); ++i) CBPalette->addItem(QString::fromStdString(names[i]));
    }

    connect(BOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(b.Get<QPushButton>("BCancel"), &QPushButton::clicked, this, [this] { reject(); });
    connect(TabTypes, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { TabTypesChange(); }); });
    connect(TabPages, &QTabBar::currentChanged, this, [this] { RunHandler([this] { TabPagesChange(); }); });
    connect(CBPalette, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { CBPaletteChange(); }); });
    // The signal is clicked, not toggled: setChecked from code does not run the handler, and code
    // that changes the box must call CB3DClick itself when the charts are to follow.
    connect(CB3D, &QCheckBox::clicked, this, [this] { RunHandler([this] { CB3DClick(); }); });
    connect(CBSmooth, &QCheckBox::clicked, this, [this] { RunHandler([this] { CBSmoothClick(); }); });
    connect(CBFuncPage, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { CBFuncPageChange(); }); });
    connect(LBFuncs, &QListWidget::currentRowChanged, this, [this] { RunHandler([this] { LBFuncsClick(); }); });
    // A double click on a function accepts the dialog; its first click has already made the row
    // current, which is what GetSelection reads.
    connect(LBFuncs, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(mrOk); });
    connect(TBData, &QSlider::valueChanged, this, [this] { RunHandler([this] { TBDataChange(); }); });
    connect(CBPeriod, &QSpinBox::valueChanged, this, [this] { RunHandler([this] { CBPeriodChange(); }); });
    connect(ESearch, &QLineEdit::textChanged, this, [this] { RunHandler([this] { ESearchChange(); }); });
}

TDuvGallery::~TDuvGallery()
{
    // The host paints the preview chart: it goes before the chart does.
    delete functionsHost_;
    // Some functions make their preview series without an owner: the chart frees only its own.
    while (ChartFunctions->CountSeries() > 0) ChartFunctions->GetSeries(0)->Free();
    // The size is stored just when FormShow has run and the caller asked for no size of its own,
    // matching the condition under which FormShow loads it. A dialog that was built but not shown
    // leaves the stored size alone.
    if (shown_ && !sizeRequested() && ReadEditorBool("RememberGallerySize", true)) SaveFormSize(this, "Gallery");
}

const TControlTable& TDuvGallery::Table() { return GalleryTable(); }

// Applies the caller's options in an order that matters: sheets are hidden first, then the column
// count is set, then the current sheet is filled, and ApplyListMode comes last because it reads
// the page tabs and the selected chart that filling produced.
void TDuvGallery::FormShow()
{
    if (ChangingSeries || NoFunctions) TabTypes->setTabVisible(TabTypes->indexOf(TabTemplates), false);
    if (NoFunctions) TabTypes->setTabVisible(TabTypes->indexOf(TabFunctions), false);
    if (FunctionsOnly) {
        TabTypes->setTabVisible(TabTypes->indexOf(TabSeries), false);
        TabTypes->setTabVisible(TabTypes->indexOf(TabTemplates), false);
        TabTypes->setCurrentWidget(TabFunctions);
    }
    ChartGalleryPanel1->SetNumCols(ReadEditorInteger("GalleryColumns", 4));
    ChartGalleryPanel1->CurrentSeries = ChangingSeries;
    {
        const QSignalBlocker quiet(CBSmooth);
        CBSmooth->setChecked(ChartGalleryPanel1->Smooth());
    }
    // Sheet 0 is the series sheet. With FunctionsOnly it is hidden, and the function sheet chosen
    // above stays current.
    if (TabTypes->isTabVisible(0)) TabTypes->setCurrentIndex(0);
    // Called directly because the tab widget sends no change signal when the index was already
    // current, which would leave the first sheet empty.
    TabTypesChange();
    ApplyListMode();
    if (sizeRequested()) {
        const QPoint at = pos();
        // Each side is raised to at least 100: a request of 60 by 400 gives 100 by 400. The
        // position stays where the caller's centring put it.
        SetFrameBounds(at.x(), at.y(), std::max(100, RequestedWidth), std::max(100, RequestedHeight));
    } else if (ReadEditorBool("RememberGallerySize", true)) {
        LoadFormSize(this, "Gallery");
    }
    // From here on the destructor may store the size.
    shown_ = true;
    TranslateControl(this);
}

void TDuvGallery::FillPageTabs()
{
    // Removing and adding tabs changes the current one repeatedly, and each change would rebuild
    // the grid. With the signals blocked, the caller has to run TabPagesChange once afterwards.
    const QSignalBlocker quiet(TabPages);
    while (TabPages->count() > 0) TabPages->removeTab(0);
    std::vector<std::string> pages = GalleryPages(false);
    const auto standard = std::find(pages.begin(), pages.end(), DuvMsgGalleryStandard);
    // The standard page trades places with the first one, the others keep theirs: A, B, Standard
    // becomes Standard, B, A. When it is missing or already first, the registry order stands.
    if (standard != pages.end() && standard != pages.begin()) std::iter_swap(pages.begin(), standard);
    for (const std::string& page : pages) TabPages->addTab(QString::fromStdString(page));
    if (TabPages->count() > 0) TabPages->setCurrentIndex(0);
}

// Fills a sheet when it first shows and brings it up to date with the search text on later visits.
// Also called by FormShow, since the first sheet may show without a change signal.
void TDuvGallery::TabTypesChange()
{
    functionsMode_ = FunctionsOnly || TabTypes->currentWidget() == TabFunctions;
    CBSmooth->setVisible(!functionsMode_);
    if (functionsMode_) {
        // A filled page box marks the function sheet as loaded, so pages, first selection and the
        // switch to 2D below happen once per dialog. Later visits keep the user's own function and
        // 3D choice.
        if (CBFuncPage->count() > 0) {
            // Typed while another sheet showed: the list narrows now.
            if (listSearch_ != SearchText()) CBFuncPageChange();
            return;
        }
        {
            const QSignalBlocker quiet(CBFuncPage);
            CBFuncPage->clear();
            // The "all" item must stay at index 0, because CBFuncPageChange filters by page for
            // greater indexes.
            CBFuncPage->addItem(QString::fromStdString(DuvMsgAll));
            for (const std::string& page : GalleryPages(true)) CBFuncPage->addItem(QString::fromStdString(page));
            CBFuncPage->setCurrentIndex(0);
        }
        CBFuncPageChange();
        // The list is sorted, so the row selected by CBFuncPageChange is simply the alphabetically
        // first one. The average function is preferred when it is listed; a search text may have
        // filtered it out.
        const QList<QListWidgetItem*> average =
            LBFuncs->findItems(QString::fromStdString(DuvMsgFunctionAverage), Qt::MatchExactly);
        if (!average.isEmpty()) LBFuncs->setCurrentItem(average.front());
        // Functions preview flat: every gallery turns 2D.
        CB3D->setChecked(false);
        // setChecked does not emit clicked, so the handler is called by hand to turn the charts
        // flat.
        CB3DClick();
        return;
    }
    // A waiting search goes before the pages. SearchGrid returns at once if the grid already shows
    // the result for this text.
    if (TabTypes->currentIndex() == 0 && !SearchText().empty()) {
        SearchGrid();
    } else if (TabTypes->currentIndex() == 0 && TabPages->count() == 0) {
        // Empty tabs mean the pages were not loaded yet. FillPageTabs works silently, hence the
        // explicit TabPagesChange.
        FillPageTabs();
        TabPagesChange();
    } else if (TabTypes->currentWidget() == TabTemplates && Templates->Charts().Count() == 0) {
        // The builder is dropped when this block ends. Its charts stay, as they are created with
        // the panel's chart owner and added to the panel's list; that list being filled is also
        // what keeps the templates from being built twice.
        std::unique_ptr<TPersistent> made(GalleryTemplateClass().Create());
        auto* builder = dynamic_cast<TDuvTemplate*>(made.get());
        if (!builder) return;
        builder->Owner = this;
        builder->Templates = Templates;
        builder->AddTemplates();
        Templates->ArrangeCharts();
    }
}

void TDuvGallery::TabPagesChange()
{
    // The page's chart is selected without taking the focus from the page tabs (Right turning the
    // page); a focus among the charts goes on to the new page's chart.
    TChartGalleryPanel& grid = *ChartGalleryPanel1;
    QWidget* focus = QApplication::focusWidget();
    const bool focusOnSelect = grid.FocusOnSelect;
    grid.FocusOnSelect = focusOnSelect && focus && (focus == &grid || grid.isAncestorOf(focus));
    // Runs on leaving the method, also after an exception. Charts carry a FocusOnSelect of their
    // own, so the charts made meanwhile need the old value as well as the panel.
    const TScopeGuard focusBack([&] {
        grid.FocusOnSelect = focusOnSelect;
        for (TGalleryChart* chart : grid.Charts()) chart->FocusOnSelect = focusOnSelect;
    });
    ChartGalleryPanel1->FunctionsMode = FunctionsOnly;
    ChartGalleryPanel1->SetView3D(CB3D->isChecked());
    const int tab = TabPages->currentIndex();
    // No current tab means there are no pages, so the charts of the previous page must not stay
    // behind.
    if (tab < 0)
        ChartGalleryPanel1->ClearCharts();
    else
        ChartGalleryPanel1->ShowPage(TabPages->tabText(tab).toStdString());
    // The page's charts are new and do not have the chosen palette yet.
    CBPaletteChange();
}

// Besides the box's own signal, the methods that create charts call this to give the new ones the
// current look. With no palette chosen it returns before touching either palette or 3D view.
void TDuvGallery::CBPaletteChange()
{
    const int index = CBPalette->currentIndex();
    if (index < 0) return;
    // All three panels are updated, also those not showing, so that changing sheet or mode does
    // not bring back an older look.
    for (TChartGalleryPanel* panel : {ChartGalleryPanel1, ChartSubGallery, Templates})
        for (TGalleryChart* chart : panel->Charts()) {
            chart->SetColorPaletteIndex(index);
            ApplyGalleryView3D(chart, CB3D->isChecked());
        }
    ApplyPreviewLook();
}

void TDuvGallery::CB3DClick()
{
    for (TChartGalleryPanel* panel : {ChartGalleryPanel1, ChartSubGallery, Templates}) panel->SetView3D(CB3D->isChecked());
    ApplyPreviewLook();
}

void TDuvGallery::CBSmoothClick()
{
    ChartGalleryPanel1->SetSmooth(CBSmooth->isChecked());
    // Stored at once, so the setting stays even if the dialog is then cancelled. The value is read
    // back from the panel rather than from the check box.
    WriteEditorBool("SmoothGallery", ChartGalleryPanel1->Smooth());
}

// Blanks at the ends do not count, so typing just spaces is the same as no search.
std::string TDuvGallery::SearchText() const { return ESearch->text().trimmed().toStdString(); }

// The search shows where the user looks: the function sheet narrows its list, the series sheet
// shows the series types found in place of its pages. Each sheet catches up with the text when it
// shows; the templates are not searched, so typing there shows the series types found.
void TDuvGallery::ESearchChange()
{
    const std::string text = SearchText();
    if (!text.empty() && TabTypes->currentWidget() == TabTemplates && TabTypes->isTabVisible(0)) {
        TabTypes->setCurrentIndex(0);  // its change handler searches
        return;
    }
    if (functionsMode_) {
        // listSearch_ is the text the list was last filtered by. Adding a blank after "sum" leaves
        // the trimmed text the same and the preview is not rebuilt.
        if (text != listSearch_) CBFuncPageChange();
    } else if (TabTypes->currentIndex() == 0 && !text.empty())
        SearchGrid();
    // A non-empty gridSearch_ means the grid holds search results in place of a page. Emptying the
    // box ends that from whichever sheet is showing: after "bar" is deleted, the pages return even
    // if the function sheet is in front.
    if (text.empty() && !gridSearch_.empty()) {
        EndGridSearch();
        ESearch->setFocus();
    }
}

// Shows the matching series types in the grid. Callers make sure the text is not empty: an empty
// text would equal the idle gridSearch_ and return at once.
void TDuvGallery::SearchGrid()
{
    const std::string text = SearchText();
    if (text == gridSearch_) return;
    // The first search takes the page tabs away. Unblocked, removing them would run TabPagesChange
    // for each new current tab and rebuild the grid every time. Empty tabs are also what makes
    // ApplyListMode fall back to the standard page.
    if (gridSearch_.empty()) {
        const QSignalBlocker quiet(TabPages);
        while (TabPages->count() > 0) TabPages->removeTab(0);
        // The sheet keeps this caption from the first search on.
        TabTypes->setTabText(0, QString::fromStdString(DuvMsgSearch));
    }
    gridSearch_ = text;
    TChartGalleryPanel& grid = *ChartGalleryPanel1;
    // The found charts are selected without taking the focus: the next letter goes to the box.
    const bool focusOnSelect = grid.FocusOnSelect;
    grid.FocusOnSelect = false;
    const TScopeGuard focusBack([&] {
        grid.FocusOnSelect = focusOnSelect;
        for (TGalleryChart* chart : grid.Charts()) chart->FocusOnSelect = focusOnSelect;
    });
    grid.ClearCharts();
    const std::string wanted = Upper(text);
    for (int i = 0; GalleryTypeList && i < GalleryTypeList->Count(); ++i) {
        const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
        // Function entries have their own sheet, and entries without gallery series are shown
        // nowhere.
        if (entry.NumGallerySeries <= 0 || entry.FunctionClass || !HoldsSearch(entry, wanted)) continue;
        grid.CreateChart(entry);
        // The result is capped at what rows times columns can hold: with 4 columns and 3 rows the
        // loop ends at the twelfth match, and a longer search text is needed to reach the rest.
        if (grid.Charts().Count() >= grid.NumRows() * grid.NumCols()) break;
    }
    grid.ArrangeCharts();
    // The old selection is dropped first. If every chart found is disabled, nothing is selected
    // and GetSelection answers false.
    grid.SelectChart(nullptr);
    for (TGalleryChart* chart : grid.Charts())
        if (!chart->Disabled) {
            grid.SelectChart(chart);
            break;
        }
    CBPaletteChange();
}

// The search text is cleared before the tabs are filled, so a later search removes the tabs again.
// The grid comes back on the first page, not on the one open before the search.
void TDuvGallery::EndGridSearch()
{
    gridSearch_.clear();
    FillPageTabs();
    TabPagesChange();
}

void TDuvGallery::ChartChosen(TObject* sender)
{
    // A disabled chart cannot be chosen; the panel never reports one, this keeps it so.
    auto* panel = dynamic_cast<TChartGalleryPanel*>(sender);
    // A sender that is not a panel is treated as the main grid.
    if (!panel) panel = ChartGalleryPanel1;
    if (panel->SelectedChart && panel->SelectedChart->Disabled) return;
    SetModalResult(mrOk);
}

// Makes one line of a description for list items and titles. Each control character becomes its
// own blank, so "Fast\r\nLine" gets two blanks in between. A missing description gives an empty
// text.
std::string FlatDescription(const TDuvSeriesType& entry)
{
    std::string text = entry.Description ? *entry.Description : std::string();
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

namespace {

// List items keep their entry's index in GalleryTypeList under this role. The list is filtered and
// sorted, so a row number says nothing about the registry position.
constexpr int kEntryRole = Qt::UserRole + 1;

}  // namespace

// Rebuilds the function list from the chosen page and the search text, then previews the first
// row.
void TDuvGallery::CBFuncPageChange()
{
    const int pageIndex = CBFuncPage->currentIndex();
    const std::string page = pageIndex > 0 ? CBFuncPage->currentText().toStdString() : std::string();
    // Remembered so that ESearchChange and TabTypesChange can tell whether the list is out of
    // date.
    listSearch_ = SearchText();
    const std::string wanted = Upper(listSearch_);
    {
        // Without the block, clearing the list would run LBFuncsClick and build a preview for a
        // row that is about to vanish.
        const QSignalBlocker quiet(LBFuncs);
        LBFuncs->clear();
        for (int i = 0; GalleryTypeList && i < GalleryTypeList->Count(); ++i) {
            const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
            if (entry.NumGallerySeries <= 0 || !entry.FunctionClass) continue;
            // An entry without a page of its own is listed under "all" alone.
            if (pageIndex > 0 && (!entry.GalleryPage || *entry.GalleryPage != page)) continue;
            if (!HoldsSearch(entry, wanted)) continue;
            auto* item = new QListWidgetItem(QString::fromStdString(FlatDescription(entry)));
            item->setData(kEntryRole, i);
            LBFuncs->addItem(item);
        }
        LBFuncs->sortItems();
    }
    if (LBFuncs->count() > 0) {
        // The signals are on again here, so this runs LBFuncsClick, which builds the preview for
        // the new list.
        LBFuncs->setCurrentRow(0);
        return;
    }
    // Nothing listed: the preview shows no function either.
    ChartFunctions->Title()->Lines().SetText("");
    // Index -1 lies outside the registry, which makes BuildPreview clear the chart and stop.
    PreviewFunction(-1);
    CBPeriod->setEnabled(false);
}

void TDuvGallery::LBFuncsClick()
{
    QListWidgetItem* item = LBFuncs->currentItem();
    // The row signal also arrives when the list loses its current item.
    if (!item) return;
    ChartFunctions->Title()->Lines().SetText(item->text().toStdString());
    PreviewFunction(item->data(kEntryRole).toInt());
}

namespace {

// The multiply function's sources: small values wandering around, so the product stays readable.
void FillSource(TChartSeries* series, const TDuvFunction* function, int count)
{
    // A null function fails this cast as well and gets ordinary sample values.
    if (!dynamic_cast<const TMultiplyDuvFunction*>(function)) {
        series->FillSampleValues(count);
        return;
    }
    series->ClearPoints();
    int x = Random(1000);
    for (int i = 0; i < count; ++i) {
        series->AddPointY(x * 0.001);
        // Each step moves x by a random amount shifted down by 25, so the values drift both ways.
        // From x = 400, added as 0.4, a draw of 10 gives 400 + 10 - 25 = 385, added as 0.385.
        x += Random(50) - 25;
    }
}

}  // namespace

// Gives the preview's source series new data when the sample count changes. The last series is
// left out, and so are series with a function, whose values are calculated: with source, output
// and a spare line, just the source is refilled.
void TDuvGallery::FillSources()
{
    for (int i = 0; i + 1 < ChartFunctions->CountSeries(); ++i) {
        auto* series = static_cast<TChartSeries*>(ChartFunctions->GetSeries(i));
        if (series->Function()) continue;
        FillSource(series, previewed_, TBData->value());
    }
}

// Shields the dialog from functions that fail while being set up. Series already placed on the
// chart are freed again, so no half-built preview stays, and previewed_ is null, which turns the
// period handler into a no-op.
void TDuvGallery::PreviewFunction(int entryIndex)
{
    try {
        BuildPreview(entryIndex);
    } catch (const std::exception&) {
        // A function whose sample source is missing in this program cannot be previewed; it
        // can still be chosen, so the page shows an empty preview instead of an error.
        previewed_ = nullptr;
        while (ChartFunctions->CountSeries() > 0) ChartFunctions->GetSeries(0)->Free();
        CBPeriod->setEnabled(false);
    }
}

// Replaces the preview: the old series go, the axes are reset, then a source series, an output
// series and the function are created and joined. The entry index must belong to an entry with a
// FunctionClass, which holds for every index stored in the function list.
void TDuvGallery::BuildPreview(int entryIndex)
{
    // Cleared before the series are freed, so it does not point into the preview being torn down
    // if anything below returns early or throws.
    previewed_ = nullptr;
    while (ChartFunctions->CountSeries() > 0) ChartFunctions->GetSeries(0)->Free();
    ResetFunctionPreview(*ChartFunctions);
    if (!GalleryTypeList || entryIndex < 0 || entryIndex >= GalleryTypeList->Count()) return;
    const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(entryIndex);
    auto* function = dynamic_cast<TDuvFunction*>(entry.FunctionClass->Create(ChartFunctions));
    if (!function) return;
    const TClassInfo* sourceClass = function->GetSourceSeriesClass();
    // A function may ask for a particular kind of source; the others get a fast line.
    if (!sourceClass) sourceClass = &TFastLineSeries::StaticClass();
    auto* source = static_cast<TChartSeries*>(sourceClass->Create(ChartFunctions));
    source->SetParentChart(ChartFunctions);
    FillSource(source, function, TBData->value());
    if (auto* fast = dynamic_cast<TFastLineSeries*>(source)) fast->SetDrawStyle(flAll);
    source->SetTitle(DuvMsgData);
    ChartFunctions->Legend()->SetVisible(true);
    auto* output = new TFastLineSeries(ChartFunctions);
    output->LinePen().SetWidth(2);
    output->SetDrawStyle(flAll);
    output->SetParentChart(ChartFunctions);
    // The function may connect itself to series of its own here. Source and output are already on
    // the chart at this point, at index 0 and 1.
    function->SetUpInGallery(ChartFunctions);
    // Still no output series means the function left the wiring to this code: series 1 gets the
    // function and reads from series 0. The further line is added last and stays empty, because
    // FillSources skips the last series.
    if (!function->OutputSeries()) {
        auto* further = new TFastLineSeries(ChartFunctions);
        further->LinePen().SetWidth(2);
        further->SetParentChart(ChartFunctions);
        auto* second = static_cast<TChartSeries*>(ChartFunctions->GetSeries(1));
        second->SetFunction(function);
        second->SetDataSource(ChartFunctions->GetSeries(0));
    }
    // Set once the preview is complete, so a failure above leaves it null.
    previewed_ = function;
    CBPeriod->setEnabled(function->PeriodEditable);
    // The box holds whole numbers. Setting it quietly keeps CBPeriodChange from writing the
    // converted number back as the function's period.
    SetValueQuietly(CBPeriod, static_cast<int>(Rnd(function->Period())));
    if (TChartSeries* out = function->OutputSeries()) {
        out->SetTitle(FlatDescription(entry));
        if (TChartAxis* vertical = out->VertAxisObject()) vertical->Grid()->SetVisible(false);
    }
    // Comes last so that series added by SetUpInGallery get the palette and 3D view too.
    ApplyPreviewLook();
}

void TDuvGallery::ApplyPreviewLook()
{
    // With no palette chosen the preview keeps the one it has, at first the one from
    // StyleFunctionPreview.
    if (CBPalette->currentIndex() >= 0) ChartFunctions->SetColorPaletteIndex(CBPalette->currentIndex());
    ChartFunctions->SetView3D(CB3D->isChecked());
    for (int i = 0; i < ChartFunctions->CountSeries(); ++i)
        if (auto* series = dynamic_cast<TChartSeries*>(ChartFunctions->GetSeries(i)))
            series->SetGalleryView3D(CB3D->isChecked());
}

void TDuvGallery::TBDataChange()
{
    // A custom function takes its number of points from the slider and is recalculated; for other
    // functions the source data is made anew. With no function previewed the cast fails, and
    // FillSources finds no series to fill.
    if (auto* custom = dynamic_cast<TCustomDuvFunction*>(previewed_)) {
        custom->NumPoints = TBData->value();
        custom->Recalculate();
    } else {
        FillSources();
    }
}

void TDuvGallery::CBPeriodChange()
{
    if (previewed_) previewed_->SetPeriod(CBPeriod->value());
}

// Deleter for the charts the dialog owns: they are released through Free(), not by a plain delete.
void TDuvGallery::TFreeComponent::operator()(TChart* chart) const { chart->Free(); }

// The main grid asks for the styles of a type. The dialog switches to list mode, and ApplyListMode
// carries the page and the selected type over.
void TDuvGallery::ShowSubGallery(TObject*)
{
    ListMode = true;
    ApplyListMode();
}

void TDuvGallery::SpeedButton1Click()
{
    ListMode = false;
    ApplyListMode();
}

// Shows either the tabbed gallery or the type list with its style panel, according to ListMode.
// Entering list mode also brings the list to the page and type selected in the gallery.
void TDuvGallery::ApplyListMode()
{
    TopPanel->setVisible(ListMode);
    ChartListBox1->setVisible(ListMode);
    TabTypes->setVisible(!ListMode);
    // The room goes to the mode shown: the hidden list row would keep a share of it empty.
    if (auto* form = dynamic_cast<QBoxLayout*>(layout())) {
        form->setStretchFactor(Built().Layout("LayoutList"), ListMode ? 1 : 0);
        form->setStretchFactor(TabTypes, ListMode ? 0 : 1);
    }
    ESearch->setVisible(!ListMode);
    if (!ListMode) {
        ChartSubGallery->setVisible(false);
        return;
    }
    // The list box displays the series of a chart, so a private chart holds one series for each
    // listed type. It is made on the first switch to list mode and kept, and the page box is
    // filled along with it.
    if (!listChart_) {
        listChart_.reset(new TChart(nullptr));
        ChartListBox1->SetChart(listChart_.get());
        std::vector<std::string> pages = GalleryPages(false);
        std::sort(pages.begin(), pages.end());
        const QSignalBlocker quiet(CBPage);
        for (const std::string& page : pages) CBPage->addItem(QString::fromStdString(page));
        // Inserted after the sort so that "all" stays at index 0, which CBPageChange takes to mean
        // no page filter.
        CBPage->insertItem(0, QString::fromStdString(DuvMsgAll));
    }
    const int tab = TabPages->currentIndex();
    const QString page = tab >= 0 ? TabPages->tabText(tab) : QString::fromStdString(DuvMsgGalleryStandard);
    // A page that is not found gives -1, which max turns into 0, the "all" item. The index is set
    // quietly, so the list is filled by the explicit call that follows.
    SetIndexQuietly(CBPage, std::max(0, CBPage->findText(page)));
    CBPageChange();
    if (TGalleryChart* selected = ChartGalleryPanel1->SelectedChart; selected && selected->CountSeries() > 0) {
        // Types are matched by the address of their class information. If the grid's type is not
        // among those listed, the list keeps its own selection.
        const TClassInfo& cls = selected->GetSeries(0)->ClassType();
        for (int i = 0; i < listChart_->CountSeries(); ++i)
            if (&listChart_->GetSeries(i)->ClassType() == &cls) ChartListBox1->SelectSeries(listChart_->GetSeries(i));
        ListClick();
    }
    ChartSubGallery->setVisible(true);
    ChartSubGallery->ArrangeCharts();
}

// Refills the private chart with one series for each type of the chosen page and keeps the
// selected type if it is still there.
void TDuvGallery::CBPageChange()
{
    if (!listChart_) return;
    TCustomChartSeries* selected = ChartListBox1->SelectedSeries();
    // The name is copied before the loop below frees the series it comes from.
    const std::string rememberedClass = selected ? selected->ClassName() : std::string();
    while (listChart_->CountSeries() > 0) listChart_->GetSeries(0)->Free();
    const bool all = CBPage->currentIndex() <= 0;
    const std::string page = CBPage->currentText().toStdString();
    TCustomChartSeries* again = nullptr;
    for (int i = 0; GalleryTypeList && i < GalleryTypeList->Count(); ++i) {
        const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
        // Entries with another SubIndex are variants of a type; their styles appear in the style
        // panel, so the list shows each type through its entry 0.
        if (entry.FunctionClass || !entry.SeriesClass || entry.SubIndex != 0) continue;
        if (!all && (!entry.GalleryPage || *entry.GalleryPage != page)) continue;
        auto* series = static_cast<TChartSeries*>(entry.SeriesClass->Create(listChart_.get()));
        const TDuvSeriesType* plain = GalleryTypeList->FindSeriesType(entry.SeriesClass, 0);
        series->SetTitle(FlatDescription(plain ? *plain : entry));
        series->SetParentChart(listChart_.get());
        if (series->ClassName() == rememberedClass) again = series;
    }
    // When the earlier type is not on this page, again is null and the list box is filled without
    // a type to return to.
    ChartListBox1->FillSeries(again);
    ListClick();
}

// Fills the style panel for the type selected in the list. Selecting the same type again keeps the
// existing charts, because LastListClass remembers the type they were made for.
void TDuvGallery::ListClick()
{
    TCustomChartSeries* selected = ChartListBox1->SelectedSeries();
    if (!selected) return;
    const TClassInfo* cls = &selected->ClassType();
    if (cls != LastListClass) {
        ChartSubGallery->SetDisplaySub(false);
        const std::string description = selected->ClassName();
        // A temporary entry describes the type to the panel. It and the description live on the
        // stack, so the panel may point at them during this block and no longer.
        TDuvSeriesType entry;
        entry.SeriesClass = cls;
        entry.Description = &description;
        entry.NumGallerySeries = 1;
        auto* example = static_cast<TChartSeries*>(cls->Create(nullptr));
        const TScopeGuard freeExample([example] { example->Free(); });
        ChartSubGallery->ClearCharts();
        // The charts were just cleared, so the panel must not keep pointing at one of them.
        ChartSubGallery->SelectedChart = nullptr;
        ChartSubGallery->SubGalleryEntry = &entry;
        ChartSubGallery->ExampleSeries = example;
        // Guards run in reverse order of declaration: the panel forgets the entry and the example
        // first, and only then is the example freed. Swapping the two would leave the panel
        // pointing at a freed series for a moment.
        const TScopeGuard forget([this] {
            ChartSubGallery->SubGalleryEntry = nullptr;
            ChartSubGallery->ExampleSeries = nullptr;
        });
        // The example calls back once for each style it has. The order of these calls is the order
        // of the charts, and GetSelection answers a chart's position as the sub-style index.
        example->ListSubGalleryStyles([this](const std::string& style) { ChartSubGallery->AddSubChart(style); });
        ChartSubGallery->ArrangeCharts();
        for (TGalleryChart* chart : ChartSubGallery->Charts())
            if (!chart->Disabled) {
                ChartSubGallery->SelectChart(chart);
                break;
            }
        // Recorded after the charts are made; had an exception cut the work short, the next click
        // on the type would try again.
        LastListClass = cls;
    }
    CBPaletteChange();
    if (ChartListBox1->isVisible()) ChartListBox1->setFocus();
}

// Gives the chosen template's contents to the calling chart. The template first takes over the
// target's zoom, panning, 3D, legend and title settings, so that these do not come from the
// template when its contents are cloned. Does nothing without a selected template or without a
// target, as when a series is being changed.
void TDuvGallery::ApplyTemplate()
{
    TGalleryChart* source = Templates->SelectedChart;
    TCustomChart* target = TemplateTarget;
    if (!source || !target) return;
    // Read now, because the title assignment below overwrites the template's caption with the
    // target's title.
    const std::string templateTitle = source->Title()->Lines().Text();
    source->SetAllowZoom(target->GetAllowZoom());
    source->SetAllowPanning(target->AllowPanning());
    source->SetChart3DPercent(target->Chart3DPercent());
    source->SetClipPoints(target->ClipPoints());
    source->Legend()->SetVisible(target->Legend()->Visible());
    source->SetView3D(target->View3D());
    source->View3DOptions().Assign(&target->View3DOptions());
    source->Title()->Assign(target->Title());
    target->Title()->Lines().SetText(templateTitle);
    CloneChartContents(target, source, target->Owner(), false);
}

// Reads the user's answer from the mode showing. The order of the tests is part of the result:
// templates first, then list mode, then functions, then the main grid. False means there is no
// series class for the caller to create.
bool TDuvGallery::GetSelection(const TClassInfo*& seriesClass, const TClassInfo*& functionClass, int& subIndex)
{
    functionClass = nullptr;
    if (TabTypes->currentWidget() == TabTemplates) {
        ApplyTemplate();
        // The template has already been applied to the target, so callers must not go on to add a
        // series.
        return false;
    }
    if (ListMode) {
        TCustomChartSeries* listed = ChartListBox1->SelectedSeries();
        if (!listed) return false;
        seriesClass = &listed->ClassType();
        // -1 stands for no style chosen; callers then leave the new series in its default style.
        subIndex = ChartSubGallery->SelectedChart ? ChartSubGallery->Charts().IndexOf(ChartSubGallery->SelectedChart) : -1;
        return true;
    }
    if (functionsMode_) {
        QListWidgetItem* item = LBFuncs->currentItem();
        if (!item || !GalleryTypeList) return false;
        const int entry = item->data(kEntryRole).toInt();
        if (entry < 0 || entry >= GalleryTypeList->Count()) return false;
        const int count = ChartFunctions->CountSeries();
        // The answer is the class of the preview's last series. If the preview could not be built
        // the chart is empty, and a fast line stands in, so the function can still be chosen.
        seriesClass = count > 0 ? &ChartFunctions->GetSeries(count - 1)->ClassType() : &TFastLineSeries::StaticClass();
        functionClass = GalleryTypeList->TypeAt(entry)->FunctionClass;
        subIndex = 0;
        return true;
    }
    TGalleryChart* selected = ChartGalleryPanel1->SelectedChart;
    if (!selected || selected->Disabled) return false;
    return ChartGalleryPanel1->GetSelection(seriesClass, functionClass, subIndex) && seriesClass;
}

// ---------------------------------------------------------------- templates

const TClassInfo& GalleryTemplateClass()
{
    // A class registered under this name replaces the basic builder, provided it descends from
    // TDuvTemplate; TabTypesChange casts the created object to that type.
    const TClassInfo* richer = GetClass("TDuvProTemplate");
    return richer && richer->InheritsFrom(TDuvTemplate::StaticClass()) ? *richer : TDuvTemplate::StaticClass();
}

// Templates must be set before this is called. The chart belongs to the panel's chart owner and is
// entered in the panel's list, so it outlives the builder.
TGalleryChart* TDuvTemplate::NewChart(const std::string& caption)
{
    auto* chart = new TGalleryChart(Templates->ChartOwner());
    chart->Title()->Lines().SetText(caption);
    Templates->Charts().Add(chart);
    Templates->PrepareChart(chart, false);
    chart->SetParentWidget(Templates->ContentWidget());
    return chart;
}

void TDuvTemplate::AddTemplates()
{
    // The series is created with its chart as owner and joined to it before the sample values are
    // filled in.
    auto add = [](TGalleryChart* chart, const TClassInfo& cls, int points) {
        auto* series = static_cast<TChartSeries*>(cls.Create(chart));
        series->SetParentChart(chart);
        series->FillSampleValues(points);
        return series;
    };
    TGalleryChart* bars = NewChart("Stacked Bars");
    for (int i = 0; i < 3; ++i) add(bars, TBarSeries::StaticClass(), 4);
    static_cast<TBarSeries*>(bars->GetSeries(0))->SetMultiBar(mbStacked);

    TGalleryChart* linePoint = NewChart("Line and Point");
    add(linePoint, TLineSeries::StaticClass(), 14);
    add(linePoint, TPointSeries::StaticClass(), 14);

    TGalleryChart* donuts = NewChart("Concentric Donuts");
    for (int i = 0; i < 3; ++i) {
        auto* pie = static_cast<TPieSeries*>(add(donuts, TPieSeries::StaticClass(), 4));
        pie->SetMarksVisible(false);
        pie->SetMultiPie(mpConcentric);
    }

    TGalleryChart* pareto = NewChart(DuvMsgFunctionPareto);
    auto* bar = static_cast<TChartSeries*>(TBarSeries::StaticClass().Create(pareto));
    // Both orders are set before the samples arrive: bars are kept in descending height, as a
    // Pareto chart needs, while the x values are not sorted. Sample heights 3, 9, 5 then stand as
    // 9, 5, 3.
    bar->XValues()->SetOrder(loNone);
    bar->YValues()->SetOrder(loDescending);
    bar->SetParentChart(pareto);
    bar->FillSampleValues(8);
    auto* line = static_cast<TLineSeries*>(TLineSeries::StaticClass().Create(pareto));
    line->Pointer().SetVisible(true);
    line->SetParentChart(pareto);
    line->SetDataSource(bar);
    line->SetFunction(new TParetoDuvFunction(Templates->ChartOwner()));
    // The line carries accumulated percentages, so it gets the right axis with a percent format
    // instead of sharing the bars' scale.
    line->SetVertAxis(aRightAxis);
    pareto->RightAxis()->SetAxisValuesFormat(DuvMsgDefPercentFormat);
}

// ---------------------------------------------------------------- running the dialog

bool RunGalleryDialog(bool listMode, QWidget* owner, TChartSeries* oldSeries, bool noFunctions,
                      TCustomChart* chart, int width, int height, int& paletteIndex, int& subIndex,
                      bool checkCompatibility, const TClassInfo*& functionClass, bool& view3D,
                      const TClassInfo*& seriesClass)
{
    // Palette index and 3D flag go in as starting values and come back as the user's choice; the
    // classes and sub-style are answers. All options are set between construction and ShowModal,
    // since FormShow acts on them. False covers cancelling, an unusable selection and a template,
    // which was applied already.
    std::unique_ptr<TDuvGallery> dialog(new TDuvGallery(owner));
    dialog->ListMode = listMode;
    dialog->RequestedWidth = width;
    dialog->RequestedHeight = height;
    CenterForm(dialog.get());
    dialog->CB3D->setChecked(view3D);
    dialog->ChangingSeries = oldSeries;
    dialog->ChartGalleryPanel1->CurrentSeries = oldSeries;
    dialog->NoFunctions = noFunctions;
    // Templates replace a chart's contents, so there is a target just when no single series is
    // being changed.
    dialog->TemplateTarget = oldSeries ? nullptr : chart;
    dialog->ChartGalleryPanel1->CheckCompatibility = checkCompatibility;
    {
        const QSignalBlocker quiet(dialog->CBPalette);
        // An index beyond the listed palettes selects none: with 20 names, 25 becomes -1. The box
        // then stays without a choice unless the user makes one, and the caller's paletteIndex is
        // left as it was.
        dialog->CBPalette->setCurrentIndex(paletteIndex < dialog->CBPalette->count() ? paletteIndex : -1);
    }
    if (dialog->ShowModal() != mrOk) return false;
    if (dialog->CBPalette->currentIndex() >= 0) paletteIndex = dialog->CBPalette->currentIndex();
    if (!dialog->GetSelection(seriesClass, functionClass, subIndex)) return false;
    TGalleryChart* selected = dialog->ChartGalleryPanel1->SelectedChart;
    // A checked box is not enough: when the grid's selected chart is itself flat, the answer is
    // 2D.
    view3D = dialog->CB3D->isChecked() && (!selected || selected->View3D());
    return true;
}

namespace {

// Asks the user and creates the series chosen. A null result has several causes, so chosen tells
// them apart: it is true when a type was accepted, even if no new series was needed.
TChartSeries* CreateFromGallery(QWidget* owner, TChartSeries* oldSeries, TCustomChart* chart, bool allowFunctions,
                                bool checkCompatibility, bool& chosen, int& subIndex)
{
    chosen = false;
    subIndex = -1;
    if (!chart) return nullptr;
    bool view3D = chart->View3D();
    int paletteIndex = chart->ColorPaletteIndex();
    int width = 0, height = 0;
    // The chart editor may dictate the gallery's size, if both sides are positive. Otherwise 0 by
    // 0 is passed.
    if (auto* editor = dynamic_cast<TChartEditForm*>(owner); editor && editor->GalleryWidth > 0 &&
                                                             editor->GalleryHeight > 0) {
        width = editor->GalleryWidth;
        height = editor->GalleryHeight;
    }
    const TClassInfo* seriesClass = nullptr;
    const TClassInfo* functionClass = nullptr;
    if (!RunGalleryDialog(ReadEditorInteger("GalleryMode", 0) != 0, owner, oldSeries, !allowFunctions, chart, width,
                          height, paletteIndex, subIndex, checkCompatibility, functionClass, view3D, seriesClass))
        return nullptr;
    chosen = true;
    // Applied before the test below, so the chart takes the new look even when the series itself
    // stays as it is.
    chart->SetView3D(view3D);
    chart->SetColorPaletteIndex(paletteIndex);
    // Picking the type the series already has, without a sub-style, needs no replacement. With a
    // sub-style, even index 0, a new series is made to carry it.
    if (oldSeries && !allowFunctions && seriesClass == &oldSeries->ClassType() && subIndex == -1) return nullptr;
    // A replacement gets the same owner as the series it replaces, so it lives as long as that one
    // would have.
    TComponent* seriesOwner = oldSeries ? oldSeries->Owner() : chart->GetSeriesOwner();
    TChartSeries* series = CreateChartSeries(seriesOwner, chart, *seriesClass, functionClass);
    if (subIndex != -1) series->ApplySubGalleryStyle(subIndex);
    return series;
}

}  // namespace

// Shows the function sheet alone and answers the chosen class, or null when cancelled or nothing
// was selected. The series class and sub-style are asked for because GetSelection needs them, and
// then dropped.
const TClassInfo* ChooseFunctionClass(QWidget* owner)
{
    std::unique_ptr<TDuvGallery> dialog(new TDuvGallery(owner));
    CenterForm(dialog.get());
    dialog->FunctionsOnly = true;
    if (dialog->ShowModal() != mrOk) return nullptr;
    const TClassInfo* seriesClass = nullptr;
    const TClassInfo* functionClass = nullptr;
    int subIndex = 0;
    return dialog->GetSelection(seriesClass, functionClass, subIndex) ? functionClass : nullptr;
}

TChartSeries* CreateSeriesFromGallery(QWidget* owner, TChartSeries* oldSeries, TCustomChart* chart,
                                      bool allowFunctions, bool checkCompatibility, bool* chosen)
{
    bool answered = false;
    int subIndex = -1;
    TChartSeries* series =
        CreateFromGallery(owner, oldSeries, chart, allowFunctions, checkCompatibility, answered, subIndex);
    // The caller may pass null when it has no use for the flag.
    if (chosen) *chosen = answered;
    return series;
}

// ---------------------------------------------------------------- the series list's buttons

TChartSeries* AddSeriesFromGallery(QWidget* owner, TCustomChart& chart)
{
    return CreateSeriesFromGallery(owner, nullptr, &chart, true, false);
}

// Changes one series to a type the user picks and returns the class now in force, so the caller
// can convert further series the same way. The series must not be null, and the reference points
// to the replacement afterwards. If its parent is not a TCustomChart, the cast gives null and
// nothing is chosen.
const TClassInfo* ChangeSeriesGallery(QWidget* owner, TChartSeries*& series)
{
    bool chosen = false;
    int subIndex = -1;
    TChartSeries* replacement = CreateFromGallery(owner, series, dynamic_cast<TCustomChart*>(series->ParentChart()),
                                                  false, true, chosen, subIndex);
    // Ended without a choice: the list converts nothing else either.
    if (!chosen) return nullptr;
    if (replacement) {
        // Replacing copies the old settings over the new series; its sub-style comes back after.
        ReplaceSeries(series, replacement);
        series = replacement;
        if (subIndex != -1) series->ApplySubGalleryStyle(subIndex);
    }
    // Without a replacement this is the class the series already had, which still counts as a
    // choice, unlike the null above.
    return &series->ClassType();
}

// Makes the dialog known by name, with a creating function and its control table. The name must
// match the one given to DuvGallyFinalization's unregister call.
void DuvGallyInitialization()
{
    RegisterEditorFormClass("TDuvGallery", &CreateEditorFormOf<TDuvGallery>, &TDuvGallery::Table());
}

void DuvGallyFinalization()
{
    UnregisterEditorFormClass("TDuvGallery");
}
