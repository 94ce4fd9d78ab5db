/*
 * Builds the form that edits a nearest point tool, with bound options on one page and embedded pen
 * and brush editors on three others. The table describes the tabs for border, line and pattern as
 * empty sheets; PageControl1Change fills a sheet when it first becomes current. From then on
 * LoadControls passes the current tool's pens and brush to whichever editors exist. A null editor
 * pointer therefore means that its page has not been filled yet, and both methods rely on that.
 */
#include "chart/tools/widgets/DuvNearestToolEditor.h"

#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvToolsNearest.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TNearestToolEdit::Table()
{
    using K = TControlKind;
    // Height reserved above the pages: the page control begins at top and is 250 - top high, which
    // puts its bottom edge at 250, the height of the design size given below.
    constexpr int top = TopHeight;
    // A function-local static is built on the first call and lives until the program ends, so the
    // reference returned here can be kept by the form registry.
    static const TControlTable table = Extended(
        "NearestToolEdit", &TNearestTool::StaticClass, {320, 250},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Nearest point pages",
             .Place = {0, top, 320, 250 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "S&ize:", .Place = {8, 12, 70, 16}, .Parent = "TabOptions",
             .Buddy = "UDSize"},
            {.Kind = K::SpinEdit, .Name = "UDSize", .Accessible = "Size", .Place = {82, 8, 64, 22},
             .Parent = "TabOptions", .Property = "Size", .Min = 0, .Max = 200},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "St&yle:", .Place = {8, 42, 70, 16}, .Parent = "TabOptions",
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Accessible = "Style", .Place = {82, 38, 110, 22},
             .Parent = "TabOptions", .Property = "Style",
             .Choices = {"None", "Circle", "Rectangle", "Diamond", "Series"}},
            {.Kind = K::CheckBox, .Name = "CBFull", .Caption = "&Full Repaint", .Place = {8, 68, 150, 20},
             .Parent = "TabOptions", .Property = "FullRepaint"},
            {.Kind = K::Label, .Name = "LDistance", .Caption = "&Distance:", .Place = {8, 100, 70, 16},
             .Parent = "TabOptions", .Buddy = "UDDistance"},
            {.Kind = K::SpinEdit, .Name = "UDDistance", .Accessible = "Distance", .Place = {82, 96, 70, 22},
             .Parent = "TabOptions", .Property = "Distance", .Min = 0, .Max = 10000},
            {.Kind = K::CheckBox, .Name = "CBShowHint", .Caption = "Show &Hint", .Place = {8, 128, 100, 20},
             .Parent = "TabOptions", .Property = "Hint"},
            {.Kind = K::ComboBox, .Name = "CBHintStyle", .Accessible = "Hint style", .Place = {112, 126, 180, 22},
             .Parent = "TabOptions", .Property = "HintStyle", .Choices = MarksStyleChoices()},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabLine", .Caption = "Line", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        });
    return table;
}

// The page pointers must be set before the connection is made, since the handler compares the
// current widget with them to decide which editor to create.
TNearestToolEdit::TNearestToolEdit(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    TabLine = b.Control("TabLine");
    TabPattern = b.Control("TabPattern");
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TNearestToolEdit::PageControl1Change));
}

// The cast yields null for a missing tag as well as for a tool of another class, so one test in
// the callers covers both.
TNearestTool* TNearestToolEdit::Nearest() const { return dynamic_cast<TNearestTool*>(Tag()); }

void TNearestToolEdit::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TNearestTool* tool = Nearest();
    if (!tool) return;
    // Pages not visited yet have no editor and are skipped; they will read the tool when they are
    // made. Those that exist are given the pens and brush of the tool now in Tag(), which may
    // differ from the one they were created for.
    if (borderEditor_) borderEditor_->RefreshControls(&tool->Pen());
    if (lineEditor_) lineEditor_->RefreshControls(tool->GetLinePen());
    if (patternEditor_) patternEditor_->RefreshControls(&tool->Brush());
}

void TNearestToolEdit::PageControl1Change()
{
    TNearestTool* tool = Nearest();
    if (!tool) return;
    // At most one of the three tests below can match, as a single page is current. With TabLine
    // current and lineEditor_ null, for example, just the line editor is made; coming back to that
    // page later finds the pointer set and creates nothing.
    QWidget* page = PageControl1->currentWidget();
    // The cast to TPen* settles the pointer type that the template passes on, so the border and
    // line pens reach the dialog in the same way.
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->Pen()), TabBorder);
    if (page == TabLine && !lineEditor_)
        lineEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(tool->GetLinePen()), TabLine);
    if (page == TabPattern && !patternEditor_) patternEditor_ = EmbedScrolled<TBrushDialog>(&tool->Brush(), TabPattern);
}

void DuvNearestToolEditorInitialization()
{
    // Registers the factory together with the table under one name.
    // DuvNearestToolEditorFinalization removes the entry by that name, so the two strings have to
    // stay equal.
    RegisterEditorFormClass("TNearestToolEdit", &CreateEditorFormOf<TNearestToolEdit>, &TNearestToolEdit::Table());
}

void DuvNearestToolEditorFinalization() { UnregisterEditorFormClass("TNearestToolEdit"); }
