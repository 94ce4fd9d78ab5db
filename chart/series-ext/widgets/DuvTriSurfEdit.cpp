/*
 * Defines the triangle surface series' editor: an options page driven by the control table alone,
 * and three pages that embed the common pen and brush dialogs. The constructor builds the form
 * from the table, picks up its sheets by name and registers a factory for each embedded dialog. No
 * handlers are needed, as every edit goes through a bound property or an embedded dialog.
 */
#include "chart/series-ext/widgets/DuvTriSurfEdit.h"

#include <QCheckBox>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "platform/ui/FormTable.h"

namespace {

// The table is created on first use and then shared by the constructor and the registration. The
// three sheets after the options have no rows of their own; their content comes from the
// factories.
const TControlTable& TriSurfaceTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "TriSurfaceSeriesEditor",
        .Caption = "Triangle Surface",
        .DesignClient = {320, 170},
        .Edited = &TTriSurfaceSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Triangle surface pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBHide", .Caption = "&Hide Triangles", .Place = {8, 8, 180, 20},
             .Parent = "TabOptions", .Property = "HideTriangles"},
            {.Kind = K::Label, .Name = "LabelTransp", .Caption = "Tra&nsparency:", .Place = {8, 42, 86, 16},
             .Parent = "TabOptions", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {96, 36, 160, 28},
             .Parent = "TabOptions", .Property = "Transparency", .Min = 0, .Max = 100,
             .Frequency = 5, .ShownIn = "LTransp", .WhileShown = true},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {262, 42, 40, 16}, .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBFastBrush", .Caption = "&Fast Brush", .Place = {8, 74, 180, 20},
             .Parent = "TabOptions", .Property = "FastBrush"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabOutline", .Caption = "Outline", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TTriSurfaceSeriesEditor::TTriSurfaceSeriesEditor(QWidget* owner) : TPaletteSeriesEditor(owner, TriSurfaceTable())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    TabPattern = b.Control("TabPattern");
    TabOutline = b.Control("TabOutline");
    PageControl1->setCurrentWidget(TabOptions);
    // The page names do not match the member names: "Border" edits the series' Pen(), while its
    // Border() is edited on the "Outline" page. Exchanging the two would make each page change the
    // wrong lines. Border() is already a pointer, so it is passed without taking an address.
    AddTab(TabBorder, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pen(), tab); });
    AddTab(TabPattern, [this](QWidget* tab) { return TBrushDialog::Embed(&Series()->Brush(), tab); });
    AddTab(TabOutline, [this](QWidget* tab) { return TPenDialog::Embed(Series()->Border(), tab); });
    WatchPages(PageControl1);
}

const TControlTable& TTriSurfaceSeriesEditor::Table() { return TriSurfaceTable(); }

void DuvTriSurfEditInitialization()
{
    // Registration and removal use the same class name as key, so both strings must change
    // together.
    RegisterEditorFormClass("TTriSurfaceSeriesEditor", &CreateEditorFormOf<TTriSurfaceSeriesEditor>,
                            &TTriSurfaceSeriesEditor::Table());
}

void DuvTriSurfEditFinalization() { UnregisterEditorFormClass("TTriSurfaceSeriesEditor"); }
