/*
 * Edits one wall of a chart, with a tab bar choosing which of the four. The wall is the page's
 * only link to its chart: Chart() asks the wall, so without one the chart-wide controls do
 * nothing. A tab change goes through RefreshControls, and LoadControls then selects the tab, binds
 * the rows, reads the chart-wide controls and hands the wall to the shape editor whose pages share
 * the page control. The common size box shows the current wall's size but writes every wall's, so
 * loading it and changing it are kept apart.
 */
#include "chart/editor/DuvEdiWall.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/Chart.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"

namespace {

// A wall without thickness has no sides to darken.
bool HasThickness(TObject& edited)
{
    // Size 0, or an object that is no wall, disables Dark 3D; size 1 is enough to enable it.
    auto* wall = dynamic_cast<TChartWall*>(&edited);
    return wall && wall->Size() > 0;
}

// The bottom wall offers no automatic hiding.
bool NotTheFloor(TObject& edited)
{
    // A wall that has no chart cannot be compared with a bottom wall and counts as another one, so
    // Auto Hide stays visible for it.
    auto* wall = dynamic_cast<TChartWall*>(&edited);
    return wall && (!wall->Chart() || wall != wall->Chart()->BottomWall());
}

std::shared_ptr<TPersistent> SampleWall()
{
    // A wall lives as long as its chart; the sample keeps both.
    auto chart = std::make_shared<TChart>(nullptr);
    // The result points at the left wall but counts references to the chart, so the chart goes
    // with the last copy and takes the wall along.
    return std::shared_ptr<TPersistent>(chart, chart->LeftWall());
}

// The switch and the size of all walls have no Parent, so they stay in view above the tabs
// whichever wall or page is chosen. The rows on the Options page are bound to the current wall,
// except the button and the labels.
const TControlTable& FormDuvWallTable()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    static const TControlTable table{
        .Name = "FormDuvWall",
        .Caption = "Walls",
        .DesignClient = {402, 235},
        .Edited = &TChartWall::StaticClass,
        .Sample = &SampleWall,
        .Rows = {
            {.Kind = K::CheckBox, .Name = "CBVisibleWalls", .Caption = "&Visible Walls", .Place = {8, 6, 150, 20},
             .Unbound = "a setting of the chart, not of the wall shown"},
            {.Kind = K::Label, .Name = "LSizeAll", .Caption = "Size:", .Place = {170, 8, 40, 16}, .Buddy = "SESizeAll"},
            {.Kind = K::SpinEdit, .Name = "SESizeAll", .Caption = "Size:", .Accessible = "Size of all walls",
             .Place = {212, 4, 60, 22}, .Min = 0, .Max = 100, .Unbound = "sets the size of every wall at once"},
            {.Kind = K::Panel, .Name = "PanelTabs", .Accessible = "Walls", .Place = {2, 30, 398, 26},
             .Anchors = faLeft | faTop | faRight},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Wall settings", .Place = {2, 56, 398, 177},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "Siz&e:", .Place = {8, 12, 50, 16}, .Parent = o,
             .Buddy = "SESize"},
            {.Kind = K::SpinEdit, .Name = "SESize", .Caption = "Siz&e:", .Place = {60, 8, 60, 22}, .Parent = o,
             .Property = "Size", .Min = 0, .Max = 100},
            {.Kind = K::CheckBox, .Name = "CBDark3D", .Caption = "&Dark 3D", .Place = {140, 10, 140, 20}, .Parent = o,
             .Property = "Dark3D", .EnabledWhen = &HasThickness},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "V&isible", .Place = {8, 40, 120, 20}, .Parent = o,
             .Property = "Visible"},
            {.Kind = K::CheckBox, .Name = "CBAutoHide", .Caption = "&Auto Hide", .Place = {140, 40, 140, 20},
             .Parent = o, .Property = "AutoHide", .VisibleWhen = &NotTheFloor},
            {.Kind = K::GroupBox, .Name = "GBPosition", .Caption = "Position:", .Place = {8, 70, 260, 56},
             .Parent = o},
            {.Kind = K::Label, .Name = "LStart", .Caption = "Start:", .Place = {8, 26, 44, 16},
             .Parent = "GBPosition", .Buddy = "SEStart"},
            {.Kind = K::SpinEdit, .Name = "SEStart", .Caption = "Start:", .Place = {54, 22, 60, 22},
             .Parent = "GBPosition", .Property = "StartPosition", .Min = 0, .Max = 100},
            {.Kind = K::Label, .Name = "LEnd", .Caption = "End:", .Place = {134, 26, 44, 16}, .Parent = "GBPosition",
             .Buddy = "SEEnd"},
            {.Kind = K::SpinEdit, .Name = "SEEnd", .Caption = "End:", .Place = {180, 22, 60, 22},
             .Parent = "GBPosition", .Property = "EndPosition", .Min = 0, .Max = 100},
            // Shown only where a creator of per-point visuals is installed; this program installs none.
            {.Kind = K::Button, .Name = "BVisual", .Caption = "Visua&l...", .Place = {290, 70, 90, 26}, .Parent = o,
             .Hidden = true},
        }};
    return table;
}

}  // namespace

// The numbers are the tab positions in the order the constructor adds them. Any other number gives
// null, which covers the -1 of a tab bar with nothing selected.
TChartWall* WallOfTab(TCustomChart& chart, int tab)
{
    switch (tab) {
    case 0: return chart.LeftWall();
    case 1: return chart.RightWall();
    case 2: return chart.BottomWall();
    case 3: return chart.BackWall();
    default: return nullptr;
    }
}

// The reverse of WallOfTab, found by asking it for each tab so that the two cannot disagree. The
// bottom wall differs at 0 and 1 and returns 2; a wall of another chart returns -1.
int TabOfWall(TCustomChart& chart, const TChartWall* wall)
{
    for (int tab = 0; tab < 4; ++tab)
        if (WallOfTab(chart, tab) == wall) return tab;
    return -1;
}

TFormDuvWall::TFormDuvWall(QWidget* owner, TChartWall* wall) : TDuvEditorForm(owner), wall_(wall)
{
    BuildControls(FormDuvWallTable());
    const TBuiltForm& b = Built();
    CBVisibleWalls = b.Get<QCheckBox>("CBVisibleWalls");
    SESizeAll = b.Get<QSpinBox>("SESizeAll");
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    BVisual = b.Get<QPushButton>("BVisual");
    QWidget* tabs = b.Control("PanelTabs");
    // A bare tab bar and not a page control: one set of controls serves all four walls, and a tab
    // only changes which wall they edit.
    TabControl1 = new QTabBar(tabs);
    TabControl1->setObjectName("TabControl1");
    TabControl1->setAccessibleName("Walls");
    // The order must match the cases of WallOfTab, or a tab would edit another wall than it names.
    for (const char* name : {"Left", "Right", "Bottom", "Back"}) TabControl1->addTab(name);
    FillWith(tabs, TabControl1);
    SetAlign(alClient);
    shapeEditor_ = AddShapeEditorTabs(PageControl1, nullptr);
    // These two pages stay hidden for every wall; ShowShapeTabs decides about the shadow and
    // emboss pages each time a wall is loaded.
    PageControl1->setTabVisible(PageControl1->indexOf(shapeEditor_->TabFont), false);
    PageControl1->setTabVisible(PageControl1->indexOf(shapeEditor_->TabChildren), false);
    PageControl1->setCurrentWidget(TabOptions);

    // Connected after the tabs exist, because the first tab added to a QTabBar becomes current and
    // emits currentChanged, which would call the handler in the middle of construction.
    connect(TabControl1, &QTabBar::currentChanged, this,
            [this] { RunUnlessLoading(this, [this] { TabControl1Change(); }); });
    connect(CBVisibleWalls, &QCheckBox::clicked, this,
            [this] { RunUnlessLoading(this, [this] { CBVisibleWallsClick(); }); });
    connect(SESizeAll, &QSpinBox::valueChanged, this, [this] { RunUnlessLoading(this, [this] { SESizeAllChange(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });
    FollowAnchors(this);
    KeepWindowShowing(this);
}

TFormDuvWall::~TFormDuvWall() = default;

const TControlTable& TFormDuvWall::Table() { return FormDuvWallTable(); }

// Null without a wall; the handlers test the result before they use it.
TCustomChart* TFormDuvWall::Chart() const { return wall_ ? wall_->Chart() : nullptr; }

void TFormDuvWall::RefreshControls(TPersistent* wall)
{
    wall_ = dynamic_cast<TChartWall*>(wall);
    TDuvEditorForm::RefreshControls(wall_);
}

// Refuses other objects before RefreshControls could replace the current wall with null.
bool TFormDuvWall::ShowObject(TObject* object)
{
    auto* wall = dynamic_cast<TChartWall*>(object);
    if (!wall) return false;
    RefreshControls(wall);
    return true;
}

void TFormDuvWall::FormShow()
{
    // A wall in Tag replaces the constructor's wall before the base form's showing starts.
    if (auto* wall = dynamic_cast<TChartWall*>(Tag())) wall_ = wall;
    TDuvEditorForm::FormShow();
    GrowWindowToShow(this);
}

void TFormDuvWall::LoadControls()
{
    if (!wall_) wall_ = dynamic_cast<TChartWall*>(Tag());
    TCustomChart* chart = Chart();
    // A wall outside a chart is not loaded, since both its tab and the 3D switch come from the
    // chart.
    if (!wall_ || !chart) return;
    // Needed when the wall came from outside the tab bar. A changed index emits currentChanged,
    // whose handler is wrapped in RunUnlessLoading so that it does not start another load from
    // inside this one.
    TabControl1->setCurrentIndex(TabOfWall(*chart, wall_));
    if (Binder()->Object() != wall_) Binder()->Bind(wall_);
    SetCheckedQuietly(CBVisibleWalls, chart->View3DWalls());
    {
        // Second guard beside the quiet setter: if showing a wall of size 5 were taken for a
        // change, the other three walls would get size 5 as well. The scope guard clears the flag
        // even when setting the value throws.
        loadingSizeAll_ = true;
        const TScopeGuard done([this] { loadingSizeAll_ = false; });
        SetValueQuietly(SESizeAll, wall_->Size());
    }
    // Without this the frame and fill pages would go on editing the wall shown before.
    shapeEditor_->RefreshControls(wall_);
    ShowShapeTabs();
}

// Runs at each load, since the answer changes with the wall. Pages are hidden, not removed, so
// indexOf keeps finding them; if the shadow page is open when a side wall is chosen, Qt moves to
// another visible page.
void TFormDuvWall::ShowShapeTabs()
{
    const bool back = Chart() && wall_ == Chart()->BackWall();
    PageControl1->setTabVisible(PageControl1->indexOf(shapeEditor_->TabShadow), back);
    PageControl1->setTabVisible(PageControl1->indexOf(shapeEditor_->TabEmboss), back);
}

void TFormDuvWall::TabControl1Change()
{
    TCustomChart* chart = Chart();
    if (!chart) return;
    // With no tab selected WallOfTab gives null, and the current wall stays.
    if (TChartWall* wall = WallOfTab(*chart, TabControl1->currentIndex())) RefreshControls(wall);
}

// Changes the chart's one switch for all walls, whichever tab is chosen; the Visible box on the
// Options page is the one for a single wall.
void TFormDuvWall::CBVisibleWallsClick()
{
    if (TCustomChart* chart = Chart()) chart->SetView3DWalls(CBVisibleWalls->isChecked());
}

void TFormDuvWall::SESizeAllChange()
{
    TCustomChart* chart = Chart();
    // Changes before the page is on screen are ignored as well, so setting up the form cannot
    // resize the walls.
    if (!chart || loadingSizeAll_ || !isVisible()) return;
    chart->Walls()->SetSize(SESizeAll->value());
    // The current wall's own Size box must follow: after 10 is entered for all walls, the reload
    // makes it show 10 too.
    LoadUnderFlag();
}

void TFormDuvWall::PageControl1Change()
{
    // The Options page is this form's own; every other page belongs to the shape editor, which
    // needs a wall to work on.
    if (shapeEditor_ && wall_ && PageControl1->currentWidget() != TabOptions) shapeEditor_->PC1Change();
}

void DuvEdiWallInitialization()
{
    // Registers the form under its class name with the function that makes it and its table; the
    // finalization removes it by the same name.
    RegisterEditorFormClass("TFormDuvWall", &CreateEditorFormOf<TFormDuvWall>, &TFormDuvWall::Table());
}

void DuvEdiWallFinalization() { UnregisterEditorFormClass("TFormDuvWall"); }
