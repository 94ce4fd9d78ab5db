/*
 * Describes the tower series' editor as a control table and turns it into a form with three pages.
 * The options page needs no handlers, since each input on it names the series property it edits.
 * The border and pattern pages are empty sheets in the table and get the common pen and brush
 * dialogs through the factories passed to AddTab. The same table serves the form's constructor and
 * its registry entry.
 */
#include "chart/series-ext/widgets/DuvTowerEdit.h"

#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// A function static holds the table, so it is filled once and the returned reference stays valid
// between calls. Group boxes stand above the rows placed in them.
const TControlTable& TowerTable()
{
    using K = TControlKind;
    // Serves as the name of the options sheet and as the Parent of the rows on it, so these cannot
    // drift apart; the constructor spells the name out again. It points to a string literal, which
    // outlives the call, so the static table can go on referring to it.
    const char* o = "TabOptions";
    // Places inside a group box count from that box: EOrigin starts at 46 and is 22 high, so it
    // ends at 68, within the 76 of GBOrigin. EOrigin is tied to the "Use Origin" box by EnabledBy.
    // Both percent fields run from 1 to 100, which leaves 0 out of their range.
    static const TControlTable table{
        .Name = "TowerSeriesEditor",
        .Caption = "Tower",
        .DesignClient = {360, 226},
        .Edited = &TTowerSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Tower pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Style:", .Place = {8, 12, 60, 16}, .Parent = o,
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Caption = "&Style:", .Place = {70, 8, 110, 22}, .Parent = o,
             .Property = "TowerStyle",
             .Choices = {"Cube", "Rectangle", "Cover", "Cylinder", "Arrow", "Cone", "Pyramid", "Slant Cube", "Visual"}},
            {.Kind = K::CheckBox, .Name = "CBDark3D", .Caption = "&Dark 3D", .Place = {8, 40, 120, 20}, .Parent = o,
             .Property = "Dark3D"},
            {.Kind = K::Label, .Name = "LStacked", .Caption = "Stac&ked:", .Place = {8, 72, 60, 16}, .Parent = o,
             .Buddy = "CBStacked"},
            {.Kind = K::ComboBox, .Name = "CBStacked", .Caption = "Stac&ked:", .Place = {70, 68, 110, 22}, .Parent = o,
             .Property = "Stacked", .Choices = {"None", "Stacked", "Stacked 100%"}},
            {.Kind = K::Label, .Name = "LabelTransp", .Caption = "&Transparency:", .Place = {8, 106, 86, 16}, .Parent = o,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {96, 100, 140, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100,
             .Frequency = 10, .ShownIn = "LTransp", .WhileShown = true},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {242, 106, 40, 16}, .Parent = o},
            {.Kind = K::GroupBox, .Name = "GBOrigin", .Caption = "Origin:", .Place = {196, 4, 150, 76}, .Parent = o},
            {.Kind = K::CheckBox, .Name = "CBOrigin", .Caption = "&Use Origin", .Place = {8, 20, 130, 20},
             .Parent = "GBOrigin", .Property = "UseOrigin"},
            {.Kind = K::Edit, .Name = "EOrigin", .Caption = "Origin:", .Place = {8, 46, 130, 22}, .Parent = "GBOrigin",
             .Property = "Origin", .EnabledBy = "CBOrigin", .WhileTyped = true, .WhileShown = true},
            {.Kind = K::GroupBox, .Name = "GBPercent", .Caption = "&Percent:", .Place = {8, 134, 250, 50}, .Parent = o},
            {.Kind = K::Label, .Name = "LDepth", .Caption = "&Depth:", .Place = {8, 24, 46, 16}, .Parent = "GBPercent",
             .Buddy = "Edit1"},
            {.Kind = K::SpinEdit, .Name = "Edit1", .Caption = "&Depth:", .Place = {56, 20, 60, 22}, .Parent = "GBPercent",
             .Property = "PercentDepth", .Min = 1, .Max = 100, .Frequency = 5},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {126, 24, 46, 16}, .Parent = "GBPercent",
             .Buddy = "Edit2"},
            {.Kind = K::SpinEdit, .Name = "Edit2", .Caption = "&Width:", .Place = {174, 20, 60, 22}, .Parent = "GBPercent",
             .Property = "PercentWidth", .Min = 1, .Max = 100, .Frequency = 5},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

// Widgets are fetched by the Name strings of the table, so a name changed there must change here
// as well.
TTowerSeriesEditor::TTowerSeriesEditor(QWidget* owner) : TPaletteSeriesEditor(owner, TowerTable())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    TabPattern = b.Control("TabPattern");
    PageControl1->setCurrentWidget(TabOptions);
    // The factories ask for the series when they run, not while the form is being constructed.
    // They use it without a null test, so Tag() must hold a tower series by then.
    AddTab(TabBorder, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pen(), tab); });
    AddTab(TabPattern, [this](QWidget* tab) { return TBrushDialog::Embed(&Series()->Brush(), tab); });
    WatchPages(PageControl1);
}

const TControlTable& TTowerSeriesEditor::Table() { return TowerTable(); }

void DuvTowerEditInitialization()
{
    // The name is the key of the entry, and DuvTowerEditFinalization has to pass the same string
    // to remove it.
    RegisterEditorFormClass("TTowerSeriesEditor", &CreateEditorFormOf<TTowerSeriesEditor>, &TTowerSeriesEditor::Table());
}

void DuvTowerEditFinalization() { UnregisterEditorFormClass("TTowerSeriesEditor"); }
