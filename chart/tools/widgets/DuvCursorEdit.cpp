/*
 * Builds the form that edits a cursor tool: its shape, snapping, mouse behaviour, pen and value
 * annotation. Nearly all controls are bound to properties by the table, so the class itself holds
 * mostly the rules for enabling them and the two embedded editors. Small predicates adapt the
 * static rules ScopeControlsEnabled and SnapStates to the table's EnabledWhen entries. The pen and
 * annotation editors are made on the first visit to their pages, and LoadControls points them at
 * the current tool again on later loads.
 */
#include "chart/tools/widgets/DuvCursorEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The table's predicates receive a plain TObject. The unchecked cast relies on the table naming
// TCursorTool as the edited class, so these functions must not be used in a table for another
// class.
bool ScopeChosen(TObject& tool)
{
    return TCursorToolEditor::ScopeControlsEnabled(static_cast<TCursorTool&>(tool).Style());
}
// Each of the three snap predicates picks one field of SnapStates, which keeps the rule in one
// place; a change there reaches all three controls.
bool SnapsAtAll(TObject& tool) { return TCursorToolEditor::SnapStates(static_cast<TCursorTool&>(tool)).Snap; }
bool SnapStyleMatters(TObject& tool)
{
    return TCursorToolEditor::SnapStates(static_cast<TCursorTool&>(tool)).SnapStyle;
}
bool SeriesZMatters(TObject& tool) { return TCursorToolEditor::SnapStates(static_cast<TCursorTool&>(tool)).Z; }

}  // namespace

// The page rows come on top of those of the series tool editor. Controls whose use depends on the
// tool's state name a predicate in EnabledWhen instead of being switched by a handler. "TabBorder"
// and "TabAnnotation" stay empty here until PageControl1Change fills them.
const TControlTable& TCursorToolEditor::Table()
{
    using K = TControlKind;
    // Offsetting the pages by the top panel's height and subtracting it from 250 keeps their lower
    // edge at the bottom of the design area.
    constexpr int top = TopHeight;
    static const TControlTable table = Extended(
        "CursorToolEditor", &TCursorTool::StaticClass, {330, 250},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Cursor pages", .Place = {0, top, 330, 250 - top},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabStyle", .Caption = "Style", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "St&yle:", .Place = {8, 12, 100, 16}, .Parent = "TabStyle",
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Accessible = "Style", .Place = {112, 8, 120, 22},
             .Parent = "TabStyle", .Property = "Style",
             .Choices = {"Horizontal", "Vertical", "Both", "Scope", "Scope only"}},
            {.Kind = K::Label, .Name = "LHorizSize", .Caption = "&Horizontal size:", .Place = {8, 42, 100, 16},
             .Parent = "TabStyle", .Buddy = "UDHorizSize"},
            {.Kind = K::SpinEdit, .Name = "UDHorizSize", .Accessible = "Horizontal size", .Place = {112, 38, 64, 22},
             .Parent = "TabStyle", .Property = "HorizSize", .Min = 0, .Max = 1000},
            {.Kind = K::Label, .Name = "LVertSize", .Caption = "&Vertical size:", .Place = {8, 72, 100, 16},
             .Parent = "TabStyle", .Buddy = "UDVertSize"},
            {.Kind = K::SpinEdit, .Name = "UDVertSize", .Accessible = "Vertical size", .Place = {112, 68, 64, 22},
             .Parent = "TabStyle", .Property = "VertSize", .Min = 0, .Max = 1000},
            {.Kind = K::Label, .Name = "LScope", .Caption = "S&cope size:", .Place = {8, 102, 100, 16},
             .Parent = "TabStyle", .Buddy = "UDScope"},
            {.Kind = K::SpinEdit, .Name = "UDScope", .Accessible = "Scope size", .Place = {112, 98, 64, 22},
             .Parent = "TabStyle", .Property = "ScopeSize", .Min = 0, .Max = 1000, .EnabledWhen = ScopeChosen},
            {.Kind = K::Label, .Name = "LScopeStyle", .Caption = "Sco&pe style:", .Place = {8, 132, 100, 16},
             .Parent = "TabStyle", .Buddy = "CBScopeStyle"},
            {.Kind = K::ComboBox, .Name = "CBScopeStyle", .Accessible = "Scope style", .Place = {112, 128, 120, 22},
             .Parent = "TabStyle", .Property = "ScopeStyle",
             .Choices = {"Rectangle", "Circle", "Diamond", "Empty", "Camera"}, .EnabledWhen = ScopeChosen},
            {.Kind = K::CheckBox, .Name = "CBFullRepaint", .Caption = "&Full Repaint", .Place = {8, 160, 150, 20},
             .Parent = "TabStyle", .Property = "FullRepaint"},
            {.Kind = K::TabSheet, .Name = "TabSnap", .Caption = "Snap", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBSnap", .Caption = "S&nap", .Place = {8, 10, 150, 20}, .Parent = "TabSnap",
             .Property = "Snap", .EnabledWhen = SnapsAtAll},
            {.Kind = K::Label, .Name = "LSnapStyle", .Caption = "Snap st&yle:", .Place = {8, 42, 80, 16},
             .Parent = "TabSnap", .Buddy = "CBSnapStyle"},
            {.Kind = K::ComboBox, .Name = "CBSnapStyle", .Accessible = "Snap style", .Place = {92, 38, 110, 22},
             .Parent = "TabSnap", .Property = "SnapStyle", .Choices = {"Default", "Horizontal", "Vertical"},
             .EnabledWhen = SnapStyleMatters},
            {.Kind = K::CheckBox, .Name = "CBZ", .Caption = "Use Series &Z", .Place = {8, 70, 150, 20},
             .Parent = "TabSnap", .Property = "UseSeriesZ", .EnabledWhen = SeriesZMatters},
            {.Kind = K::TabSheet, .Name = "TabMouse", .Caption = "Mouse", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBFollow", .Caption = "&Follow mouse", .Place = {8, 10, 150, 20},
             .Parent = "TabMouse", .Property = "FollowMouse"},
            {.Kind = K::Label, .Name = "LClick", .Caption = "Click &tolerance:", .Place = {8, 42, 100, 16},
             .Parent = "TabMouse", .Buddy = "UDClick"},
            {.Kind = K::SpinEdit, .Name = "UDClick", .Accessible = "Click tolerance", .Place = {112, 38, 64, 22},
             .Parent = "TabMouse", .Property = "ClickTolerance", .Min = 0, .Max = 1000},
            {.Kind = K::Label, .Name = "LPixels", .Caption = "pixels", .Place = {180, 42, 50, 16}, .Parent = "TabMouse"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabAnnotation", .Caption = "Annotation", .Parent = "PageControl1"},
        });
    return table;
}

// The signal is connected only once the controls are built and PageControl1 is known, since the
// handler reads that pointer and the tab pointers.
TCursorToolEditor::TCursorToolEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabStyle = b.Control("TabStyle");
    TabBorder = b.Control("TabBorder");
    TabAnnotation = b.Control("TabAnnotation");
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TCursorToolEditor::PageControl1Change));
}

// The checked cast gives null for an empty tag or a tool of another class, and the methods below
// do nothing in that case.
TCursorTool* TCursorToolEditor::Cursor() const { return dynamic_cast<TCursorTool*>(Tag()); }

// Only the two styles that include a scope return true. With cssScopeOnly the scope size and style
// can be edited; with a horizontal or vertical cursor both controls are disabled.
bool TCursorToolEditor::ScopeControlsEnabled(TCursorToolStyle style)
{
    return style == cssScope || style == cssScopeOnly;
}

// Without a series all three states are false, even if the tool's Snap is on. With a series and
// Snap off the result is true, false, true: snapping can be switched on and the series depth
// chosen, but the snap style waits until Snap is on.
TCursorToolEditor::TSnapStates TCursorToolEditor::SnapStates(const TCursorTool& tool)
{
    const bool snap = tool.Series() != nullptr;
    return {.Snap = snap, .SnapStyle = snap && tool.Snap(), .Z = snap};
}

// An embedded editor holds on to the object it was given, so after the inherited load each one
// that exists is handed the pen or annotation of the current tool. Pages not yet opened are
// skipped, because PageControl1Change gives them the right object when it makes them.
void TCursorToolEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TCursorTool* tool = Cursor();
    if (tool && borderEditor_) borderEditor_->RefreshControls(&tool->Pen());
    if (tool && annotationEditor_) annotationEditor_->RefreshControls(tool->AxisAnnotation());
}

// Embeds the pen or annotation editor when its page is first shown. The stored pointer marks the
// page as done, so coming back to it does not stack a second editor. With no tool the page stays
// empty and is tried again at the next page change.
void TCursorToolEditor::PageControl1Change()
{
    TCursorTool* tool = Cursor();
    if (!tool) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->Pen()), TabBorder);
    if (page == TabAnnotation && !annotationEditor_) {
        // The pointer must be set before the next call uses it, and as this block runs once, the
        // text page is hidden once for the life of the editor.
        annotationEditor_ = TAnnotationToolEdit::Embed(tool->AxisAnnotation(), TabAnnotation, false);
        // The cursor writes the annotation's text itself.
        annotationEditor_->SetHideTextPage(true);
    }
}

// Gives the registry the class name, a function that creates the form and its table, so that the
// editor can be found by name.
void DuvCursorEditInitialization()
{
    RegisterEditorFormClass("TCursorToolEditor", &CreateEditorFormOf<TCursorToolEditor>, &TCursorToolEditor::Table());
}

// Takes out the entry made by the initialization above; it must use the same name.
void DuvCursorEditFinalization() { UnregisterEditorFormClass("TCursorToolEditor"); }
