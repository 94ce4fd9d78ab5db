/*
 * Builds the page that edits how a 3D grid or surface series is coloured: one colour, a
 * start-middle-end range, or a palette. A static table describes the controls, and the constructor
 * looks them up by name and wires their handlers. FormShow takes the series from the form's tag
 * and LoadSeries fills the controls with guard_ raised, so that filling them does not write back.
 * After that, handlers write to the series and call the Refresh methods to bring dependent
 * controls in line. The palette is shown through a private series that mirrors its entries.
 * TGrid3DPage at the end owns one such page inside a host.
 */
#include "chart/series-ext/widgets/DuvGriEd.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/EditChart.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/series-ext/DuvSurfaGrid.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/UiServices.h"

namespace {

// Enables the minimum's edit box for the binder. The static_cast checks nothing, so the bound
// object must be a palette series; LoadSeries binds no other kind.
bool PaletteMinUsed(TObject& series) { return static_cast<TCustom3DPaletteSeries&>(series).UsePaletteMin(); }

// Why input rows of the page are not bound through the table.
constexpr const char* kAlphaByte = "sets the transparency byte of a colour of the range";
constexpr const char* kAutoStep = "a step of 0 stands for Auto, which its own box sets";
// Shared by both size boxes: SEZGridChange passes the two values to CreateGridValues in one call,
// so neither row can be bound to a property alone.
constexpr const char* kGridSize = "remakes the grid's points with both of its sizes at once";

// The names here are the keys the constructor looks controls up by, and the names the Parent and
// Buddy entries refer to, so a rename has to be made in all of these places. The sheets of
// PageControl1 must stay in the order Single, Range, Palette: their index is cast to and from
// TGrid3DColoring.
const TControlTable& Grid3DTable()
{
    using K = TControlKind;
    // In the design the pages take x 0 to 344 and PanelGrid 348 to 476, the full width. The panel
    // starts hidden; Timer1Timer shows it for series that have a grid size.
    static const TControlTable table{
        .Name = "Grid3DSeriesEditor",
        .Caption = "Grid 3D",
        .DesignClient = {476, 272},
        .Edited = &TSurfaceSeries::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Colouring", .Place = {0, 0, 344, 272},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabSingle", .Caption = "Single", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "C&olor...", .Place = {8, 8, 110, 27}, .Parent = "TabSingle",
             .Class = "TButtonColor"},
            {.Kind = K::Button, .Name = "BRemove", .Caption = "&Remove custom colors", .Place = {8, 44, 190, 25},
             .Parent = "TabSingle"},
            {.Kind = K::TabSheet, .Name = "TabRange", .Caption = "Range", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BFromColor", .Caption = "&Start...", .Place = {8, 8, 96, 27}, .Parent = "TabRange",
             .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LTranspStart", .Caption = "&Transp:", .Place = {110, 14, 50, 16}, .Parent = "TabRange",
             .Buddy = "TBStart"},
            {.Kind = K::TrackBar, .Name = "TBStart", .Accessible = "Start transparency", .Place = {162, 8, 120, 28},
             .Parent = "TabRange", .Min = 0, .Max = 255, .Unbound = kAlphaByte},
            {.Kind = K::Custom, .Name = "BMidColor", .Caption = "&Middle...", .Place = {8, 44, 96, 27},
             .Parent = "TabRange", .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LTranspMid", .Caption = "T&ransp:", .Place = {110, 50, 50, 16}, .Parent = "TabRange",
             .Buddy = "TBMid"},
            {.Kind = K::TrackBar, .Name = "TBMid", .Accessible = "Middle transparency", .Place = {162, 44, 120, 28},
             .Parent = "TabRange", .Min = 0, .Max = 255, .Unbound = kAlphaByte},
            {.Kind = K::CheckBox, .Name = "CheckBox1", .Caption = "&No middle", .Place = {110, 74, 150, 20},
             .Parent = "TabRange", .Unbound = "gives the range no middle colour; a colour chosen gives it one"},
            {.Kind = K::Custom, .Name = "BToColor", .Caption = "&End...", .Place = {8, 98, 96, 27}, .Parent = "TabRange",
             .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LTranspEnd", .Caption = "Tr&ansp:", .Place = {110, 104, 50, 16}, .Parent = "TabRange",
             .Buddy = "TBEnd"},
            {.Kind = K::TrackBar, .Name = "TBEnd", .Accessible = "End transparency", .Place = {162, 98, 120, 28},
             .Parent = "TabRange", .Min = 0, .Max = 255, .Unbound = kAlphaByte},
            {.Kind = K::Button, .Name = "Button1", .Caption = "S&wap", .Place = {8, 140, 80, 25}, .Parent = "TabRange"},
            {.Kind = K::Button, .Name = "Button2", .Caption = "&Gallery...", .Place = {96, 140, 96, 25},
             .Parent = "TabRange"},
            {.Kind = K::TabSheet, .Name = "TabPalette", .Caption = "Palette", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutPalette", .Parent = "TabPalette", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl2", .Accessible = "Palette pages", .Parent = "LayoutPalette",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabPaletteSteps", .Caption = "Steps", .Parent = "PageControl2"},
            {.Kind = K::Label, .Name = "LSteps", .Caption = "S&teps:", .Place = {8, 10, 90, 16},
             .Parent = "TabPaletteSteps", .Buddy = "SEPalette"},
            {.Kind = K::SpinEdit, .Name = "SEPalette", .Caption = "S&teps:", .Place = {100, 6, 70, 22},
             .Parent = "TabPaletteSteps", .Property = "PaletteSteps", .Min = 1, .Max = 1000, .WhileShown = true},
            {.Kind = K::CheckBox, .Name = "CBUseMin", .Caption = "&Use palette minimum", .Place = {8, 36, 220, 20},
             .Parent = "TabPaletteSteps", .Property = "UsePaletteMin"},
            {.Kind = K::Label, .Name = "LMin", .Caption = "&Minimum:", .Place = {8, 66, 90, 16}, .Parent = "TabPaletteSteps",
             .Buddy = "EPaletteMin"},
            {.Kind = K::Edit, .Name = "EPaletteMin", .Caption = "&Minimum:", .Place = {100, 62, 100, 22},
             .Parent = "TabPaletteSteps", .Property = "PaletteMin", .EnabledWhen = &PaletteMinUsed, .WhileTyped = true},
            {.Kind = K::Label, .Name = "LStep", .Caption = "&Step:", .Place = {8, 96, 90, 16}, .Parent = "TabPaletteSteps",
             .Buddy = "EPaletteStep"},
            {.Kind = K::Edit, .Name = "EPaletteStep", .Caption = "&Step:", .Place = {100, 92, 100, 22},
             .Parent = "TabPaletteSteps", .Unbound = kAutoStep},
            {.Kind = K::CheckBox, .Name = "CBAutoStep", .Caption = "&Auto", .Place = {208, 94, 80, 20},
             .Parent = "TabPaletteSteps", .Unbound = kAutoStep},
            {.Kind = K::Label, .Name = "LLegendEvery", .Caption = "&Legend every:", .Place = {8, 126, 90, 16},
             .Parent = "TabPaletteSteps", .Buddy = "Edit1"},
            {.Kind = K::SpinEdit, .Name = "Edit1", .Caption = "&Legend every:", .Place = {100, 122, 70, 22},
             .Parent = "TabPaletteSteps", .Property = "LegendEvery", .Min = 1, .Max = 1000},
            {.Kind = K::TabSheet, .Name = "TabSheet2", .Caption = "Colors", .Parent = "PageControl2"},
            {.Kind = K::Label, .Name = "LPalStyle", .Caption = "St&yle:", .Place = {8, 8, 44, 16}, .Parent = "TabSheet2",
             .Buddy = "CBPalStyle"},
            {.Kind = K::ComboBox, .Name = "CBPalStyle", .Caption = "St&yle:", .Place = {54, 4, 110, 22},
             .Parent = "TabSheet2", .Property = "PaletteStyle",
             .Choices = {"Pale", "Strong", "Gray scale", "Inverted Gray", "Rainbow", "Custom"}},
            {.Kind = K::Button, .Name = "Button4", .Caption = "&Invert", .Place = {168, 3, 60, 24}, .Parent = "TabSheet2"},
            {.Kind = K::ToolButton, .Name = "SBLoad", .Hint = "Load palette", .Place = {232, 3, 26, 24},
             .Parent = "TabSheet2", .Picture = QStyle::SP_DialogOpenButton},
            {.Kind = K::ToolButton, .Name = "SBSave", .Hint = "Save palette", .Place = {260, 3, 26, 24},
             .Parent = "TabSheet2", .Picture = QStyle::SP_DialogSaveButton},
            {.Kind = K::ToolButton, .Name = "SBNew", .Hint = "New palette", .Place = {288, 3, 26, 24},
             .Parent = "TabSheet2", .Picture = QStyle::SP_FileIcon},
            {.Kind = K::Label, .Name = "LPalettes", .Caption = "&Custom Palettes:", .Place = {8, 36, 100, 16},
             .Parent = "TabSheet2", .Buddy = "CBPalettes"},
            {.Kind = K::ComboBox, .Name = "CBPalettes", .Caption = "&Custom Palettes:", .Place = {110, 32, 150, 22},
             .Parent = "TabSheet2", .Unbound = "copies a chart palette into the custom one"},
            {.Kind = K::Custom, .Name = "ChartGrid1", .Accessible = "Palette colours", .Place = {8, 60, 306, 132},
             .Anchors = faAll, .Parent = "TabSheet2", .Class = "TChartGrid"},
            {.Kind = K::Panel, .Name = "PanelGrid", .Accessible = "Grid size", .Place = {348, 0, 128, 272},
             .Anchors = faTop | faRight | faBottom, .Hidden = true},
            {.Kind = K::GroupBox, .Name = "GBGrid", .Caption = "Grid size:", .Place = {4, 4, 120, 146},
             .Parent = "PanelGrid"},
            {.Kind = K::Label, .Name = "LXGrid", .Caption = "&X:", .Place = {8, 26, 46, 16}, .Parent = "GBGrid",
             .Buddy = "SEXGrid"},
            {.Kind = K::SpinEdit, .Name = "SEXGrid", .Caption = "&X:", .Place = {56, 22, 58, 22}, .Parent = "GBGrid",
             .Min = 1, .Max = 1000, .Unbound = kGridSize},
            {.Kind = K::Label, .Name = "LZGrid", .Caption = "&Z:", .Place = {8, 56, 46, 16}, .Parent = "GBGrid",
             .Buddy = "SEZGrid"},
            {.Kind = K::SpinEdit, .Name = "SEZGrid", .Caption = "&Z:", .Place = {56, 52, 58, 22}, .Parent = "GBGrid",
             .Min = 1, .Max = 1000, .Unbound = kGridSize},
            {.Kind = K::Label, .Name = "LDepth", .Caption = "&Depth:", .Place = {8, 86, 46, 16}, .Parent = "GBGrid",
             .Buddy = "EDepth"},
            {.Kind = K::SpinEdit, .Name = "EDepth", .Caption = "&Depth:", .Place = {56, 82, 58, 22}, .Parent = "GBGrid",
             .Property = "TimesZOrder", .Min = 1, .Max = 1000},
            {.Kind = K::CheckBox, .Name = "CBIrreg", .Caption = "&Irregular", .Place = {8, 116, 106, 20},
             .Parent = "GBGrid", .Property = "IrregularGrid"},
            {.Kind = K::Button, .Name = "BLoad", .Caption = "&Load...", .Place = {4, 158, 90, 25}, .Parent = "PanelGrid"},
        },
    };
    return table;
}

// Gives null for a palette series without a grid of its own, and for a null series. Callers use
// that as the test for whether the grid size applies.
TCustom3DGridSeries* GridSeries(TCustom3DPaletteSeries* series) { return dynamic_cast<TCustom3DGridSeries*>(series); }

}  // namespace

// Leaves the page without a series; FormShow or LoadSeries supplies one. Signals are connected
// last, after the controls have their first contents, so setting those up runs no handler.
TGrid3DSeriesEditor::TGrid3DSeriesEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // Has to come before the lookups below, which find the controls this call creates.
    BuildControls(Grid3DTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabSingle = b.Control("TabSingle");
    TabRange = b.Control("TabRange");
    TabPalette = b.Control("TabPalette");
    BColor = b.Get<TButtonColor>("BColor");
    BRemove = b.Get<QPushButton>("BRemove");
    BFromColor = b.Get<TButtonColor>("BFromColor");
    BMidColor = b.Get<TButtonColor>("BMidColor");
    BToColor = b.Get<TButtonColor>("BToColor");
    TBStart = b.Get<QSlider>("TBStart");
    TBMid = b.Get<QSlider>("TBMid");
    TBEnd = b.Get<QSlider>("TBEnd");
    CheckBox1 = b.Get<QCheckBox>("CheckBox1");
    Button1 = b.Get<QPushButton>("Button1");
    Button2 = b.Get<QPushButton>("Button2");
    PageControl2 = b.Get<QTabWidget>("PageControl2");
    TabPaletteSteps = b.Control("TabPaletteSteps");
    TabSheet2 = b.Control("TabSheet2");
    EPaletteStep = b.Get<QLineEdit>("EPaletteStep");
    CBAutoStep = b.Get<QCheckBox>("CBAutoStep");
    CBPalettes = b.Get<QComboBox>("CBPalettes");
    Button4 = b.Get<QPushButton>("Button4");
    SBLoad = b.Get<QToolButton>("SBLoad");
    SBSave = b.Get<QToolButton>("SBSave");
    SBNew = b.Get<QToolButton>("SBNew");
    ChartGrid1 = b.Get<TChartGrid>("ChartGrid1");
    PanelGrid = b.Control("PanelGrid");
    SEXGrid = b.Get<QSpinBox>("SEXGrid");
    SEZGrid = b.Get<QSpinBox>("SEZGrid");
    BLoad = b.Get<QPushButton>("BLoad");

    // A single shot of 1 ms, started by FormShow, runs Timer1Timer once control is back in the
    // event loop, after the showing itself is done.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);

    // The chart palettes by name, without a default entry.
    if (ChartPaletteNames) {
        TStringList names;
        ChartPaletteNames->AddNamesTo(names, false);
        // The position in the list matters: CBPalettesChange turns item i into built-in palette i
        // + 1, so the names must be added in order and without gaps.
        for (int i = 0; i < names.Count(); ++i) CBPalettes->addItem(QString::fromStdString(names[i]));
    }
    // Stays disabled until RefreshPaletteGrid finds a series with the custom style.
    CBPalettes->setEnabled(false);

    // The grid shows the palette through a plain series of its own.
    gridSeries_ = std::make_unique<TChartSeries>(nullptr);
    gridSeries_->MandatoryList()->SetName(DuvMsgSubUpToValue);
    ChartGrid1->SetShowSeriesTitles(false);
    ChartGrid1->SetShowLabels(false);
    ChartGrid1->SetShowColors(true);
    // The grid is handed a plain pointer while gridSeries_ keeps ownership, so the destructor has
    // to detach it.
    ChartGrid1->SetSeries(gridSeries_.get());
    ChartGrid1->setColumnWidth(2, 90);
    ChartGrid1->OnEditingCell = TEditingCellEvent(this, &TGrid3DSeriesEditor::ChartGrid1EditingCell);
    ChartGrid1->OnChangeColor = TChartGridNotifyEvent(this, &TGrid3DSeriesEditor::ChartGrid1ChangeColor);
    Invert1 = new QAction(QStringLiteral("&Invert"), ChartGrid1);
    Invert1->setObjectName("Invert1");
    ChartGrid1->addAction(Invert1);
    // With this policy Qt builds the context menu from the widget's own actions, so adding Invert1
    // to the grid is enough to make it appear there.
    ChartGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    // A newly picked colour can bring a different transparency byte, so the bars are read again
    // from the series.
    BFromColor->OnClick = [this] { RefreshBars(); };
    BToColor->OnClick = [this] { RefreshBars(); };
    BMidColor->OnClick = [this] { RunHandler([this] { BMidColorClick(); }); };

    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TGrid3DSeriesEditor::Timer1Timer));
    // Both size boxes share one handler, because a change to either remakes the grid with the
    // pair.
    connect(SEXGrid, &QSpinBox::valueChanged, this, Guarded(this, &TGrid3DSeriesEditor::SEZGridChange));
    connect(SEZGrid, &QSpinBox::valueChanged, this, Guarded(this, &TGrid3DSeriesEditor::SEZGridChange));
    // The palette's steps and style make its entries again: the grid lists them.
    Binder()->OnWritten = [this](const TControlRow& row) {
        // A new style also decides whether the grid and the list of chart palettes can be edited,
        // which RefreshPaletteGrid sets along with the rows.
        const std::string name = row.Name;
        if (name == "SEPalette" || name == "CBPalStyle") RefreshPaletteGrid();
    };
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TGrid3DSeriesEditor::PageControl1Change));
    connect(EPaletteStep, &QLineEdit::textChanged, this, Guarded(this, &TGrid3DSeriesEditor::EPaletteStepChange));
    // The check boxes use clicked, which Qt emits for the user's clicks but not for setChecked, so
    // refreshing a box does not run its handler.
    connect(CBAutoStep, &QCheckBox::clicked, this, Guarded(this, &TGrid3DSeriesEditor::CBAutoStepClick));
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TGrid3DSeriesEditor::Button1Click));
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded(this, &TGrid3DSeriesEditor::CheckBox1Click));
    // Unlike clicked, valueChanged is also emitted when code moves a bar, which is why the code
    // below sets the bars through SetValueQuietly.
    connect(TBStart, &QSlider::valueChanged, this, Guarded(this, &TGrid3DSeriesEditor::TBStartChange));
    connect(TBMid, &QSlider::valueChanged, this, Guarded(this, &TGrid3DSeriesEditor::TBMidChange));
    connect(TBEnd, &QSlider::valueChanged, this, Guarded(this, &TGrid3DSeriesEditor::TBEndChange));
    connect(BRemove, &QPushButton::clicked, this, Guarded(this, &TGrid3DSeriesEditor::BRemoveClick));
    connect(Button2, &QPushButton::clicked, this, Guarded(this, &TGrid3DSeriesEditor::Button2Click));
    connect(SBNew, &QToolButton::clicked, this, Guarded(this, &TGrid3DSeriesEditor::Button3Click));
    connect(Button4, &QPushButton::clicked, this, Guarded(this, &TGrid3DSeriesEditor::Invert1Click));
    connect(Invert1, &QAction::triggered, this, Guarded(this, &TGrid3DSeriesEditor::Invert1Click));
    // Connected after the list is filled: the first item added to an empty combo box becomes
    // current, which would emit this signal.
    connect(CBPalettes, &QComboBox::currentIndexChanged, this, Guarded(this, &TGrid3DSeriesEditor::CBPalettesChange));
    connect(SBSave, &QToolButton::clicked, this, Guarded(this, &TGrid3DSeriesEditor::SBSaveClick));
    connect(SBLoad, &QToolButton::clicked, this, Guarded(this, &TGrid3DSeriesEditor::SBLoadClick));
    connect(BLoad, &QPushButton::clicked, this, Guarded(this, &TGrid3DSeriesEditor::BLoadClick));
}

// Both links must be cut by hand. The chart would otherwise keep a destroyed listener. The grid is
// a child widget, deleted by the QWidget base only after this class's members, gridSeries_ among
// them, are gone, so it would hold a dangling series for that time.
TGrid3DSeriesEditor::~TGrid3DSeriesEditor()
{
    ListenTo(nullptr);
    ChartGrid1->SetSeries(nullptr);
}

const TControlTable& TGrid3DSeriesEditor::Table() { return Grid3DTable(); }

// The series comes in through the form's tag; a tag of another class casts to null, and LoadSeries
// then returns early.
void TGrid3DSeriesEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    LoadSeries(dynamic_cast<TCustom3DPaletteSeries*>(Tag()));
    // LoadSeries puts guard_ back to the value it found, so the guard is lowered here outright,
    // once the controls hold the series' values.
    guard_ = false;
    // The last of the layout waits for the timer, as the form is still being shown at this point.
    Timer1->start();
}

void TGrid3DSeriesEditor::Timer1Timer()
{
    Timer1->stop();
    // Selecting the page again lays it out.
    const int page = PageControl1->currentIndex();
    {
        // Setting the index that is already current does nothing in Qt, hence the detour: page 2
        // goes to 0 and back to 2, page 0 goes to 1 and back. Without the blocker
        // PageControl1Change would run for the passing page and change the series' colouring.
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(page == 0 ? 1 : 0);
        PageControl1->setCurrentIndex(page);
    }
    // Must come before PlacePages, which works out the width from whether the panel is hidden.
    PanelGrid->setVisible(GridSeries(series_.Get()) != nullptr);
    PlacePages();
}

void TGrid3DSeriesEditor::resizeEvent(QResizeEvent* event)
{
    TDuvEditorForm::resizeEvent(event);
    // Runs after the base has handled the resize, so the width computed here is the one that
    // stays.
    PlacePages();
}

// Fits the width of the pages to the room left of the grid size panel, or to the whole form when
// the panel is hidden. The height is left alone.
void TGrid3DSeriesEditor::PlacePages()
{
    // Anchored, the pages keep the panel's distance to the right edge even with no panel there,
    // and their rows are cut while that room stays empty.
    constexpr int kGap = 4;
    // At the design size this gives 348 - 4 = 344 with the panel and 476 without it. isHidden asks
    // about the panel itself; isVisible would also be false while only the form is not yet on
    // screen.
    const int right = PanelGrid->isHidden() ? width() : PanelGrid->x() - kGap;
    // On a very narrow form the panel's x can fall below the gap, so the width is held at 0 rather
    // than going negative.
    PageControl1->resize(std::max(0, right - PageControl1->x()), PageControl1->height());
}

// Keeps the form registered with at most one chart: the old one is left before the new one is
// joined. Null just stops listening, which the destructor and a series without a chart rely on.
void TGrid3DSeriesEditor::ListenTo(TCustomAxisPanel* chart)
{
    // Loading the same series again comes through here, and must not add the form a second time.
    if (listened_.Get() == chart) return;
    if (listened_.Get()) listened_->RemoveListener(this);
    listened_ = chart;
    if (chart) chart->AddListener(this);
}

// The series colour can change outside this page, and the button showing it is then repainted.
// Other events fail the cast or the kind test and are ignored.
void TGrid3DSeriesEditor::PanelEvent(TDuvEvent& event)
{
    auto* seriesEvent = dynamic_cast<TDuvSeriesEvent*>(&event);
    if (seriesEvent && seriesEvent->Event == TSeriesEventKind::ColorChanged) BColor->update();
}

// The range wins when both flags are set, so a series with UseColorRange and UsePalette both true
// opens on the Range page. With neither set it is single coloured.
TGrid3DColoring TGrid3DSeriesEditor::ColoringOf(const TCustom3DPaletteSeries& series)
{
    if (series.UseColorRange()) return gcRange;
    return series.UsePalette() ? gcPalette : gcSingle;
}

// Each case writes both flags, so whatever they were before, ColoringOf gives the same colouring
// back afterwards.
void TGrid3DSeriesEditor::ApplyColoring(TCustom3DPaletteSeries& series, TGrid3DColoring coloring)
{
    switch (coloring) {
    case gcSingle:
        // Switching colour-each on and off again drops the colours the palette gave the points.
        series.SetColorEachPoint(true);
        series.SetColorEachPoint(false);
        series.SetUseColorRange(false);
        series.SetUsePalette(false);
        break;
    case gcRange:
        series.SetUseColorRange(true);
        series.SetUsePalette(false);
        break;
    case gcPalette:
        series.SetUseColorRange(false);
        series.SetUsePalette(true);
        // The entries of a computed style can be made again, and RefreshPaletteGrid does so when
        // it finds none. Custom entries cannot be derived from anything, so they are kept.
        if (series.PaletteStyle() != psCustom) series.ClearPalette();
        break;
    }
}

// Shows the page that matches the series without changing the series: unblocked, the tab change
// would reach PageControl1Change and apply the colouring anew. The palette opens on its Steps
// page.
void TGrid3DSeriesEditor::SetActivePage(TGrid3DColoring coloring)
{
    const QSignalBlocker blocker(PageControl1);
    PageControl1->setCurrentIndex(coloring);
    if (coloring == gcPalette) PageControl2->setCurrentWidget(TabPaletteSteps);
}

// Fills every part of the page from the series. It serves the first show, a host switching to
// another series, and BLoadClick after it has changed the points. A null series is only stored,
// along with the tag.
void TGrid3DSeriesEditor::LoadSeries(TCustom3DPaletteSeries* series)
{
    series_ = series;
    SetTag(series);
    if (!series) return;
    // The earlier value is kept because calls come from both states: a load made while handlers
    // are live must leave them live, and one made before the form is ready must not lower the
    // guard early.
    const bool wasGuarded = guard_;
    guard_ = true;
    if (TCustom3DGridSeries* grid = GridSeries(series)) {
        SetValueQuietly(SEXGrid, grid->NumXValues());
        SetValueQuietly(SEZGrid, grid->NumZValues());
    }
    // Reloading the same series skips the binding, as the binder already holds it.
    if (Binder()->Object() != series) Binder()->Bind(series);
    RefreshPaletteGrid();
    SetActivePage(ColoringOf(*series));
    {
        // setText emits textChanged, whose handler writes the step, so the signal is held back
        // while the series' own step is shown.
        const QSignalBlocker step(EPaletteStep);
        EPaletteStep->setText(QString::fromStdString(FloatToStr(series->PaletteStep())));
    }
    RefreshNoMiddle();
    RefreshAutoStep();
    // There is something to remove only while points carry colours of their own; BRemoveClick
    // disables the button again.
    BRemove->setEnabled(series->PointColorsNeedStoring());
    BColor->LinkProperty(series, "SeriesColor");
    BFromColor->LinkProperty(series, "StartColor");
    BMidColor->LinkProperty(series, "MidColor");
    BToColor->LinkProperty(series, "EndColor");
    RefreshBars();
    ListenTo(series->ParentChart());
    guard_ = wasGuarded;
}

// Copies the palette into gridSeries_ so that point i is palette entry i. ChartGrid1ChangeColor
// depends on this match to find the entry behind a row.
void TGrid3DSeriesEditor::RefreshPaletteGrid()
{
    TCustom3DPaletteSeries* series = series_.Get();
    if (!series) return;
    const bool custom = series->PaletteStyle() == psCustom;
    CBPalettes->setEnabled(custom);
    // Only a custom palette can be edited in the grid, so it follows the same condition as the
    // list of chart palettes.
    ChartGrid1->SetReadOnly(!CBPalettes->isEnabled());
    // Entries missing from a computed style are made here before they are listed, for instance
    // after ApplyColoring has cleared them. An empty custom palette stays empty.
    if (!custom && series->Palette().empty()) series->CreateDefaultPalette(series->PaletteSteps());
    gridSeries_->ClearPoints();
    for (const TGridPalette& entry : series->Palette()) gridSeries_->AddPointY(entry.UpToValue, {}, entry.Color);
    ChartGrid1->RecalcDimensions();
    ChartGrid1->viewport()->update();
}

// The closing step of handlers that have just replaced or reordered the entries: the result no
// longer belongs to a computed style.
void TGrid3DSeriesEditor::MakePaletteCustom()
{
    TCustom3DPaletteSeries* series = series_.Get();
    if (!series) return;
    series->SetPaletteStyle(psCustom);
    // The entries no longer stand for a listed chart palette, so none stays selected. This also
    // lets the same name be picked again, as the index then changes.
    SetIndexQuietly(CBPalettes, -1);
    RefreshPaletteGrid();
}

// The box works one way: ticking it removes the middle colour and then locks it. It is released by
// choosing a colour with BMidColor, not by unticking.
void TGrid3DSeriesEditor::RefreshNoMiddle()
{
    const bool none = series_.Get() && series_->MidColor() == clNone;
    SetCheckedQuietly(CheckBox1, none);
    CheckBox1->setEnabled(!none);
    // Without a middle colour its bar has no byte to set.
    TBMid->setEnabled(!none);
}

// A step of 0 means Auto. The ticked box is locked, and entering another step such as 2.5 unticks
// and releases it.
void TGrid3DSeriesEditor::RefreshAutoStep()
{
    const bool automatic = series_.Get() && series_->PaletteStep() == 0;
    SetCheckedQuietly(CBAutoStep, automatic);
    CBAutoStep->setEnabled(!automatic);
}

void TGrid3DSeriesEditor::RefreshBars()
{
    TCustom3DPaletteSeries* series = series_.Get();
    if (!series) return;
    SetValueQuietly(TBStart, TDuvCanvas::ColorAlpha(series->StartColor()));
    // clNone is a marker and not a colour, so its top byte is not read as a transparency; the bar
    // rests at 0 instead.
    SetValueQuietly(TBMid, series->MidColor() == clNone ? 0 : TDuvCanvas::ColorAlpha(series->MidColor()));
    SetValueQuietly(TBEnd, TDuvCanvas::ColorAlpha(series->EndColor()));
}

// For handlers that set the range colours on the series directly instead of through the buttons.
void TGrid3DSeriesEditor::RepaintColorButtons()
{
    for (TButtonColor* button : {BFromColor, BMidColor, BToColor}) button->update();
}

// ---------------------------------------------------------------- handlers

void TGrid3DSeriesEditor::SEZGridChange()
{
    // With the guard raised during a load, the boxes may hold one new size and one old, which must
    // not reach the grid.
    if (Idle()) return;
    TCustom3DGridSeries* grid = GridSeries(series_.Get());
    // Remaking the points is skipped when the sizes already match. On a 10 by 10 grid, setting X
    // to 12 calls CreateGridValues(12, 10).
    if (grid && (SEXGrid->value() != grid->NumXValues() || SEZGrid->value() != grid->NumZValues()))
        grid->CreateGridValues(SEXGrid->value(), SEZGrid->value());
}

// Choosing a tab is itself an edit: the page in front decides how the series is coloured. The cast
// relies on the sheets' order in the table.
void TGrid3DSeriesEditor::PageControl1Change()
{
    if (!series_.Get() || Loading()) return;
    ApplyColoring(*series_, static_cast<TGrid3DColoring>(PageControl1->currentIndex()));
    // ApplyColoring may just have emptied a computed palette, so the entries are made again and
    // listed.
    if (PageControl1->currentIndex() == gcPalette) RefreshPaletteGrid();
}

void TGrid3DSeriesEditor::EPaletteStepChange()
{
    if (Idle()) return;
    // Text that yields no number keeps the current step, and the text is left as it stands so that
    // typing can go on. Entering 0 switches to Auto, which the refresh then shows.
    series_->SetPaletteStep(TypedNumber(EPaletteStep).value_or(series_->PaletteStep()));
    RefreshAutoStep();
}

void TGrid3DSeriesEditor::CBAutoStepClick()
{
    // Unticking has no meaning of its own, since there would be no step to return to.
    if (Idle() || !CBAutoStep->isChecked()) return;
    series_->SetPaletteStep(0);
    {
        // The field shows the same 0 the series now has; blocked, it does not send the value
        // through EPaletteStepChange a second time.
        const QSignalBlocker blocker(EPaletteStep);
        EPaletteStep->setText(QStringLiteral("0"));
    }
    RefreshAutoStep();
}

// Swaps the whole colour values, so each transparency moves with its colour and the bars have to
// be read again. The middle colour is not touched.
void TGrid3DSeriesEditor::Button1Click()
{
    if (Idle()) return;
    const TColor start = series_->StartColor();
    series_->SetStartColor(series_->EndColor());
    series_->SetEndColor(start);
    RepaintColorButtons();
    RefreshBars();
}

void TGrid3DSeriesEditor::CheckBox1Click()
{
    if (Idle() || !CheckBox1->isChecked()) return;
    series_->SetMidColor(clNone);
    // Moved without its handler, as there is no longer a colour whose byte the bar could set.
    SetValueQuietly(TBMid, 0);
    BMidColor->update();
    RefreshNoMiddle();
}

void TGrid3DSeriesEditor::BMidColorClick()
{
    // A chosen colour ends the "No middle" state, so the box is released and the bar enabled
    // before the bar takes the new colour's transparency.
    RefreshNoMiddle();
    RefreshBars();
}

// The shared body of the three transparency bars, given the getter and setter of the range colour
// to change. It replaces the transparency byte and keeps the rest of the colour. The table limits
// the bars to 0 to 255, so the value fits the byte.
void TGrid3DSeriesEditor::SetTopByte(QSlider* bar, TColor (TCustom3DPaletteSeries::*get)() const,
                                     void (TCustom3DPaletteSeries::*set)(TColor))
{
    if (Idle()) return;
    TCustom3DPaletteSeries& series = *series_;
    const TColor color = (series.*get)();
    // No middle colour has no byte to set.
    if (color == clNone) return;
    (series.*set)(TDuvCanvas::ColorWithAlpha(color, static_cast<std::uint8_t>(bar->value())));
}

void TGrid3DSeriesEditor::TBStartChange()
{
    SetTopByte(TBStart, &TCustom3DPaletteSeries::StartColor, &TCustom3DPaletteSeries::SetStartColor);
}

void TGrid3DSeriesEditor::TBMidChange()
{
    SetTopByte(TBMid, &TCustom3DPaletteSeries::MidColor, &TCustom3DPaletteSeries::SetMidColor);
    RefreshNoMiddle();
}

void TGrid3DSeriesEditor::TBEndChange()
{
    SetTopByte(TBEnd, &TCustom3DPaletteSeries::EndColor, &TCustom3DPaletteSeries::SetEndColor);
}

void TGrid3DSeriesEditor::BRemoveClick()
{
    if (Idle()) return;
    TCustom3DPaletteSeries& series = *series_;
    // clDefault takes the place of each point's own colour. One repaint is requested after the
    // loop for all points.
    for (int i = 0; i < series.PointCount(); ++i) series.SetPointColor(i, clDefault);
    series.RequestRepaint();
    BRemove->setEnabled(false);
}

// Edits a scratch gradient, so the caller's three colours change only when the dialog is accepted;
// on false they are as they were passed. With colorsPage the Colors tab is offered and opened,
// otherwise it is hidden and TabDefault is opened.
bool TGrid3DSeriesEditor::EditGradientColors(QWidget* owner, TColor& start, TColor& mid, TColor& end, bool colorsPage)
{
    TDuvGradient gradient;
    gradient.SetStartColor(start);
    gradient.SetEndColor(end);
    gradient.SetMidColor(mid);
    // The editor works on the local gradient and is declared after it, so it is destroyed first
    // and never outlives what it edits.
    std::unique_ptr<TDuvGradientEditor> editor(CreateGradientEditor(owner, &gradient, false, true));
    // Only the colours matter here: direction, visibility and the other pages say nothing of a range.
    editor->PanelTop->hide();
    QTabWidget* pages = editor->PageControl1;
    for (QWidget* page : {editor->TabColors, editor->TabOptions, editor->TabDirections, editor->TabSub})
        pages->setTabVisible(pages->indexOf(page), page == editor->TabColors && colorsPage);
    pages->setCurrentWidget(colorsPage ? editor->TabColors : editor->TabDefault);
    if (editor->ShowModal() != mrOk) return false;
    start = gradient.StartColor();
    mid = gradient.MidColor();
    end = gradient.EndColor();
    return true;
}

// Dereferences series_ without a test, so callers must have made sure there is a series.
void TGrid3DSeriesEditor::ApplyRangeColors(TColor start, TColor mid, TColor end)
{
    TCustom3DPaletteSeries& series = *series_;
    series.SetStartColor(start);
    series.SetMidColor(mid);
    series.SetEndColor(end);
}

void TGrid3DSeriesEditor::Button2Click()
{
    if (Idle()) return;
    // Working copies: the series is written only after the dialog is accepted, and a cancelled
    // dialog leaves it untouched.
    TColor start = series_->StartColor(), mid = series_->MidColor(), end = series_->EndColor();
    if (!EditGradientColors(this, start, mid, end, false)) return;
    ApplyRangeColors(start, mid, end);
    RepaintColorButtons();
    RefreshBars();
    // The chosen gradient may come with or without a middle colour, so the box and the middle bar
    // must follow it.
    RefreshNoMiddle();
}

// Makes a palette by way of the range colouring: the chosen colours are put on the series as its
// range, converted to entries, and the range it had is then put back. Cancelling returns before
// anything is changed.
void TGrid3DSeriesEditor::Button3Click()
{
    if (Idle()) return;
    TColor start = clRed, mid = 0xFFFF, end = clGreen;
    if (!EditGradientColors(this, start, mid, end, true)) return;
    TCustom3DPaletteSeries& series = *series_;
    series.SetUsePalette(false);
    series.SetUseColorRange(true);
    // Saved before the chosen colours overwrite them, so the Range page keeps its own colours
    // after the conversion.
    const TColor oldStart = series.StartColor(), oldMid = series.MidColor(), oldEnd = series.EndColor();
    ApplyRangeColors(start, mid, end);
    // The range is otherwise only measured when the series draws.
    series.UpdateValueRange();
    series.ColorRangeToPalette();
    // Safe to restore only now, as ColorRangeToPalette above works from the colours currently set
    // on the series.
    ApplyRangeColors(oldStart, oldMid, oldEnd);
    series.SetUseColorRange(false);
    series.SetUsePalette(true);
    // As a custom palette the new entries survive a later switch of tabs; ApplyColoring clears the
    // other styles.
    MakePaletteCustom();
}

// Serves both the Invert button and the grid's context menu. The reversed entries are marked
// custom so that they are not made again in the style's own order.
void TGrid3DSeriesEditor::Invert1Click()
{
    if (Idle()) return;
    InvertPalette(series_.Get());
    MakePaletteCustom();
}

void TGrid3DSeriesEditor::CBPalettesChange()
{
    if (Idle() || CBPalettes->currentIndex() < 0) return;
    // The list counts from 0 and the built-in palettes from 1, so the first name asks for palette
    // 1. An index of -1, set by MakePaletteCustom, means no choice and has returned above.
    series_->ApplyColorsToPalette(TColorPalettes::BuiltInPalette(CBPalettes->currentIndex() + 1));
    RefreshPaletteGrid();
}

// Carries a colour picked in the grid back to the series. The grid has changed only its own
// mirror, so the colour is read from there, put into a copy of the palette, and the whole palette
// is assigned again.
void TGrid3DSeriesEditor::ChartGrid1ChangeColor(TCustomChartGrid* sender)
{
    if (!series_.Get()) return;
    // Header rows count as rows of the grid: with one header row, row 3 is entry 2. A header row
    // gives a negative entry, which the test below rejects.
    const int entry = sender->Row() - sender->Model().HeaderRowCount();
    TCustom3DPalette palette = series_->Palette();
    if (entry < 0 || entry >= static_cast<int>(palette.size())) return;
    palette[static_cast<std::size_t>(entry)].Color = gridSeries_->GetPointColor(entry);
    series_->AssignPaletteArray(palette);
    series_->RequestRepaint();
}

// Only colours can be edited, matching ChartGrid1ChangeColor, which writes back colours but not
// the values beside them.
void TGrid3DSeriesEditor::ChartGrid1EditingCell(TCustomChartGrid* sender, int col, int, bool& allow)
{
    allow = col == sender->Model().ColorColumn();
}

void TGrid3DSeriesEditor::SBSaveClick()
{
    if (Idle()) return;
    TFileDialogOptions dialog;
    dialog.Title = "Save color palette";
    dialog.Filter = "Color Palette files|*.txt";
    dialog.DefaultExt = "txt";
    // Saving only reads the palette, so unlike loading it leaves the style and the grid as they
    // are.
    if (UiServices().SaveFileDialog(dialog)) SavePaletteToFile(series_.Get(), dialog.FileName);
}

void TGrid3DSeriesEditor::SBLoadClick()
{
    if (Idle()) return;
    TFileDialogOptions dialog;
    dialog.Title = "Load color palette";
    dialog.Filter = "Color palette files|*.txt";
    dialog.DefaultExt = "txt";
    if (!UiServices().OpenFileDialog(dialog)) return;
    series_->LoadPaletteFromFile(dialog.FileName);
    // Loaded entries belong to no computed style, so the style becomes custom and the grid lists
    // them.
    MakePaletteCustom();
}

void TGrid3DSeriesEditor::BLoadClick()
{
    if (Idle()) return;
    const std::string file = ChoosePictureFile(this);
    if (file.empty()) return;
    TDuvPicture picture;
    picture.LoadFromFile(file);
    if (const QImage* image = picture.Graphic()) AddGraphicPixels(series_.Get(), *image);
    // The added pixels can change the grid's size and its points' colours, so the whole page is
    // read again, not just the size boxes.
    LoadSeries(series_.Get());
}

// ---------------------------------------------------------------- the page of the hosts

TGrid3DSeriesEditor* AddGrid3DEditorPage(QWidget* parent, TCustom3DPaletteSeries* series)
{
    // The cast is sound because the factory passed in the same call makes exactly this class of
    // form.
    return static_cast<TGrid3DSeriesEditor*>(TFormDuvSeries::InsertEditorTab(
        parent, &CreateEditorFormOf<TGrid3DSeriesEditor>, series, DuvMsgGrid3D, 1));
}

// Removes the page and, in a tabbed host, the sheet made to hold it, which would otherwise stay
// behind as an empty tab.
TGrid3DPage::~TGrid3DPage()
{
    if (!page_) return;
    // In a series page the tab sheet holding the page goes with it.
    QWidget* sheet = page_->parentWidget();
    // QTabWidget keeps its sheets in an inner QStackedWidget, so such a grandparent marks a tab
    // sheet. Any other parent is left alone. This is worked out before the delete, while the page
    // can still name its parent.
    const bool inHost = sheet && qobject_cast<QStackedWidget*>(sheet->parentWidget());
    delete page_.data();
    if (inHost) delete sheet;
}

// The first call makes the page in the host. Later calls give the existing page another series and
// do not use host.
void TGrid3DPage::Show(QWidget* host, TCustom3DPaletteSeries* series)
{
    if (page_)
        page_->LoadSeries(series);
    else
        page_ = AddGrid3DEditorPage(host, series);
}

// Registers the form under its class name with its factory and table. DuvGriEdFinalization removes
// it by the same string, so the two must change together.
void DuvGriEdInitialization()
{
    RegisterEditorFormClass("TGrid3DSeriesEditor", &CreateEditorFormOf<TGrid3DSeriesEditor>, &TGrid3DSeriesEditor::Table());
}

void DuvGriEdFinalization() { UnregisterEditorFormClass("TGrid3DSeriesEditor"); }
