/*
 * Edits a surface series with a table-built form whose pen and brush pages are embedded through
 * functions handed to AddTab. The drawing mode has no property of its own: DrawingMode folds two
 * flags of the series into one index, FormShow checks the matching radio button, and
 * RadioGroup1Click writes the choice back through SetDrawingMode. The side walls have a page
 * control nested in the main one, and PageChanged handles the passage between the two. Descendants
 * reuse the rows and the protected constructor with a table of their own.
 */
#include "chart/series-ext/widgets/DuvSurfEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

using K = TControlKind;

// One drawing mode spread over radio buttons, kept in two settings of the series.
constexpr const char* kDrawingMode = "one radio button per drawing mode, kept in two settings";

// Kept apart from the table so that Rows() can hand the list to descendants. The vector is filled
// during static initialization, so static initializers in other files must not read it. Controls
// are placed relative to their parent: the radio buttons start at y 20 inside RadioGroup1, not on
// the sheet. TabSides holds a layout and a second page control, whose two sheets are found by
// their own names, TabSideBorder and TabSidePattern.
const std::vector<TControlRow> SurfaceRows = {
    {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
    {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Surface pages", .Parent = "LayoutForm", .Stretch = 1},
    {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
    {.Kind = K::Label, .Name = "LabelTransp", .Caption = "&Transparency:", .Place = {8, 12, 90, 16},
     .Parent = "TabOptions", .Buddy = "TBTransp"},
    {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 6, 150, 28},
     .Parent = "TabOptions", .Property = "Transparency", .Min = 0, .Max = 100,
     .Frequency = 5, .ShownIn = "LTransp", .WhileShown = true},
    {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value", .Place = {256, 12, 40, 16},
     .Parent = "TabOptions"},
    {.Kind = K::GroupBox, .Name = "RadioGroup1", .Caption = "&Drawing Mode:", .Place = {8, 42, 140, 92},
     .Parent = "TabOptions"},
    {.Kind = K::RadioButton, .Name = "RBSolid", .Caption = "Solid", .Place = {10, 20, 120, 20}, .Parent = "RadioGroup1",
     .Unbound = kDrawingMode},
    {.Kind = K::RadioButton, .Name = "RBWireFrame", .Caption = "WireFrame", .Place = {10, 42, 120, 20},
     .Parent = "RadioGroup1", .Unbound = kDrawingMode},
    {.Kind = K::RadioButton, .Name = "RBDotFrame", .Caption = "DotFrame", .Place = {10, 64, 120, 20},
     .Parent = "RadioGroup1", .Unbound = kDrawingMode},
    {.Kind = K::CheckBox, .Name = "CBSmooth", .Caption = "&Smooth palette", .Place = {160, 48, 150, 20},
     .Parent = "TabOptions", .Property = "SmoothPalette"},
    {.Kind = K::CheckBox, .Name = "CBFastBrush", .Caption = "&Fast Brush", .Place = {160, 72, 150, 20},
     .Parent = "TabOptions", .Property = "FastBrush"},
    {.Kind = K::CheckBox, .Name = "CBHideCells", .Caption = "&Hide Cells", .Place = {160, 96, 150, 20},
     .Parent = "TabOptions", .Property = "HideCells"},
    {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
    {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
    {.Kind = K::TabSheet, .Name = "TabSides", .Caption = "Sides", .Parent = "PageControl1"},
    {.Kind = K::VBox, .Name = "LayoutSides", .Parent = "TabSides", .Margin = 2},
    {.Kind = K::PageControl, .Name = "PageSides", .Accessible = "Sides pages", .Parent = "LayoutSides", .Stretch = 1},
    {.Kind = K::TabSheet, .Name = "TabSideBorder", .Caption = "Border", .Parent = "PageSides"},
    {.Kind = K::TabSheet, .Name = "TabSidePattern", .Caption = "Pattern", .Parent = "PageSides"},
};

const TControlTable& SurfaceTable()
{
    static const TControlTable table{
        .Name = "SurfaceSeriesEditor",
        .Caption = "Surface",
        .DesignClient = {340, 230},
        .Edited = &TSurfaceSeries::StaticClass,
        .Rows = SurfaceRows,
    };
    return table;
}

}  // namespace

TSurfaceSeriesEditor::TSurfaceSeriesEditor(QWidget* owner) : TSurfaceSeriesEditor(owner, SurfaceTable()) {}

// The lookups go by name, so a descendant that renames or drops one of these rows breaks this
// constructor even if its own code never uses the control.
TSurfaceSeriesEditor::TSurfaceSeriesEditor(QWidget* owner, const TControlTable& table) : TPaletteSeriesEditor(owner, table)
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    TabPattern = b.Control("TabPattern");
    TabSides = b.Control("TabSides");
    PageSides = b.Get<QTabWidget>("PageSides");
    TabSideBorder = b.Control("TabSideBorder");
    TabSidePattern = b.Control("TabSidePattern");
    RadioGroup1 = b.Get<QGroupBox>("RadioGroup1");
    RBMode[0] = b.Get<QRadioButton>("RBSolid");
    RBMode[1] = b.Get<QRadioButton>("RBWireFrame");
    RBMode[2] = b.Get<QRadioButton>("RBDotFrame");
    PageControl1->setCurrentWidget(TabOptions);

    // The functions read Series() when a page is filled, not now, so a series set after
    // construction is the one edited. Pen and Brush are passed by address, while SideLines and
    // SideBrush are handed on as returned.
    AddTab(TabBorder, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pen(), tab); });
    AddTab(TabPattern, [this](QWidget* tab) { return TBrushDialog::Embed(&Series()->Brush(), tab); });
    AddTab(TabSideBorder, [this](QWidget* tab) { return TPenDialog::Embed(Series()->SideLines(), tab); });
    AddTab(TabSidePattern, [this](QWidget* tab) { return TBrushDialog::Embed(Series()->SideBrush(), tab); });
    WatchPages(PageControl1);
    WatchPages(PageSides);
    // Qt emits clicked for a user's click but not for setChecked, so checking a button from code
    // does not write to the series. The toggled signal would also fire for the button that loses
    // its check.
    for (QRadioButton* button : RBMode)
        connect(button, &QRadioButton::clicked, this, Guarded(this, &TSurfaceSeriesEditor::RadioGroup1Click));
}

const TControlTable& TSurfaceSeriesEditor::Table() { return SurfaceTable(); }

const std::vector<TControlRow>& TSurfaceSeriesEditor::Rows() { return SurfaceRows; }

int TSurfaceSeriesEditor::DrawingMode(const TSurfaceSeries& series)
{
    // Wire frame is tested first and wins if both flags are set. With only the dot frame on the
    // result is 2, with neither it is 0, so the result is a valid index into RBMode.
    if (series.WireFrame()) return 1;
    return series.DotFrame() ? 2 : 0;
}

void TSurfaceSeriesEditor::SetDrawingMode(TSurfaceSeries& series, int mode)
{
    // Solid has no flag of its own and is reached by clearing both. Modes 1 and 2 set just their
    // own flag here, and a value outside 0 to 2 changes nothing.
    switch (mode) {
    case 0:
        series.SetDotFrame(false);
        series.SetWireFrame(false);
        break;
    case 1: series.SetWireFrame(true); break;
    case 2: series.SetDotFrame(true); break;
    default: break;
    }
}

void TSurfaceSeriesEditor::FormShow()
{
    TSurfaceSeries* series = Series();
    // Radio buttons under one parent exclude each other in Qt, so checking one clears the other
    // two. Without a series the buttons are left alone, but the inherited code still runs.
    if (series) SetCheckedQuietly(RBMode[DrawingMode(*series)], true);
    TPaletteSeriesEditor::FormShow();
}

void TSurfaceSeriesEditor::RadioGroup1Click()
{
    TSurfaceSeries* series = Series();
    // A choice is written only from a visible form that is not loading, so filling the controls
    // cannot alter the series.
    if (!series || !isVisible() || Loading()) return;
    // The group has at most one checked button, so at most one mode is applied: with RBDotFrame
    // checked, the loop reaches mode 2 and sets the dot frame.
    for (int mode = 0; mode < 3; ++mode)
        if (RBMode[mode]->isChecked()) SetDrawingMode(*series, mode);
}

void TSurfaceSeriesEditor::PageControl1Change() { PageChanged(PageControl1); }

void TSurfaceSeriesEditor::PageChanged(QTabWidget* pages)
{
    // Opening TabSides changes the current page of PageControl1 but not that of PageSides, which
    // therefore emits no signal of its own. Without the extra visit, the sub-page already in front
    // would miss its first visit until the user switched away and back.
    TPaletteSeriesEditor::PageChanged(pages);
    // The sides' page fills the sub-page it opens on.
    if (pages == PageControl1 && pages->currentWidget() == TabSides) tabs_.Visit(PageSides->currentWidget());
}

void DuvSurfEditInitialization()
{
    RegisterEditorFormClass("TSurfaceSeriesEditor", &CreateEditorFormOf<TSurfaceSeriesEditor>, &TSurfaceSeriesEditor::Table());
}

void DuvSurfEditFinalization() { UnregisterEditorFormClass("TSurfaceSeriesEditor"); }
