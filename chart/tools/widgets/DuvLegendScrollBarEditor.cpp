/*
 * Edits a scroll bar through a main set of pages, two of which hold page sets of their own. Plain
 * values are tied to the bar by property names in the control table, while pens and brushes are
 * edited by six embedded dialogs. All three page sets report to PageChange, which works out the
 * page now in view and makes its dialog on the first visit. LoadControls then keeps the dialogs
 * made so far pointed at the current bar, so a dialog is created once and reused when the form is
 * loaded again.
 */
#include "chart/tools/widgets/DuvLegendScrollBarEditor.h"

#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/tools/DuvToolsScrollBar.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The axis scroll bar sets the thumb from its axis' range: its size is not the user's.
bool ThumbSizedByUser(TObject& bar) { return dynamic_cast<TAxisScrollBarTool*>(&bar) == nullptr; }

// Rows that name a Property have no handler in the class; the colour button names none and is
// linked in LoadControls. The thumb size label and its field share one visibility test, so they
// disappear together for an axis scroll bar. The empty tab sheets are the places PageChange fills
// with dialogs.
const TControlTable& ScrollbarEditorTable()
{
    using K = TControlKind;
    // Made on first use and never destroyed before program exit, so both the forms and the
    // registry can refer to the same table.
    static const TControlTable table{
        .Name = "ScrollbarEditor",
        .Caption = "ScrollBar",
        .DesignClient = {528, 328},
        .Edited = &TDuvScrollBar::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Scroll bar pages",
             .Place = {0, 0, 528, 328}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBAuto", .Caption = "A&uto-repeat", .Place = {8, 10, 160, 20},
             .Parent = "TabOptions", .Property = "AutoRepeat"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "&Size:", .Place = {8, 42, 90, 16}, .Parent = "TabOptions",
             .Buddy = "UDSize"},
            {.Kind = K::SpinEdit, .Name = "UDSize", .Accessible = "Size", .Place = {102, 38, 70, 22},
             .Parent = "TabOptions", .Property = "Size", .Min = 1, .Max = 300},
            {.Kind = K::Label, .Name = "LDelay", .Caption = "&Initial delay:", .Place = {8, 72, 90, 16},
             .Parent = "TabOptions", .Buddy = "UDDelay"},
            {.Kind = K::SpinEdit, .Name = "UDDelay", .Accessible = "Initial delay", .Place = {102, 68, 70, 22},
             .Parent = "TabOptions", .Property = "InitialDelay", .Min = 0, .Max = 5000, .Frequency = 25},
            {.Kind = K::CheckBox, .Name = "CBArrows", .Caption = "&Arrows", .Place = {8, 100, 160, 20},
             .Parent = "TabOptions", .Property = "Arrows"},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "ButtonColor1", .Caption = "Back &Color...", .Place = {8, 6, 110, 25},
             .Parent = "TabFormat", .Class = "TButtonColor"},
            {.Kind = K::PageControl, .Name = "PageFormat", .Accessible = "Format pages", .Place = {4, 38, 514, 260},
             .Parent = "TabFormat"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageFormat"},
            {.Kind = K::TabSheet, .Name = "TabBack", .Caption = "Back", .Parent = "PageFormat"},
            {.Kind = K::TabSheet, .Name = "TabArrows", .Caption = "Arrows", .Parent = "PageFormat"},
            {.Kind = K::TabSheet, .Name = "TabDisabled", .Caption = "Disabled", .Parent = "PageFormat"},
            {.Kind = K::TabSheet, .Name = "TabThumb", .Caption = "Thumb", .Parent = "PageControl1"},
            {.Kind = K::PageControl, .Name = "PageThumb", .Accessible = "Thumb pages", .Place = {4, 4, 514, 294},
             .Parent = "TabThumb"},
            {.Kind = K::TabSheet, .Name = "TabThumbOptions", .Caption = "Options", .Parent = "PageThumb"},
            {.Kind = K::Label, .Name = "LThumbSize", .Caption = "&Size:", .Place = {8, 12, 90, 16},
             .Parent = "TabThumbOptions", .Buddy = "UDThumbSize", .VisibleWhen = &ThumbSizedByUser},
            {.Kind = K::SpinEdit, .Name = "UDThumbSize", .Accessible = "Thumb size", .Place = {102, 8, 70, 22},
             .Parent = "TabThumbOptions", .Property = "ThumbSize", .Min = 0, .Max = 30000,
             .VisibleWhen = &ThumbSizedByUser},
            {.Kind = K::Label, .Name = "LBevel", .Caption = "B&evel:", .Place = {8, 42, 90, 16},
             .Parent = "TabThumbOptions", .Buddy = "CBBevel"},
            {.Kind = K::ComboBox, .Name = "CBBevel", .Accessible = "Bevel", .Place = {102, 38, 110, 22},
             .Parent = "TabThumbOptions", .Property = "Bevel", .Choices = {"None", "Lowered", "Raised"}},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Style:", .Place = {8, 72, 90, 16},
             .Parent = "TabThumbOptions", .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Accessible = "Thumb style", .Place = {102, 68, 110, 22},
             .Parent = "TabThumbOptions", .Property = "Thumb.Style",
             .Choices = {"Custom", "Thumb 1", "Thumb 2", "Thumb 3", "Thumb 4"}},
            {.Kind = K::Label, .Name = "LRoundSize", .Caption = "&Round Size:", .Place = {8, 102, 90, 16},
             .Parent = "TabThumbOptions", .Buddy = "UDRoundSize"},
            {.Kind = K::SpinEdit, .Name = "UDRoundSize", .Accessible = "Round size", .Place = {102, 98, 70, 22},
             .Parent = "TabThumbOptions", .Property = "RoundSize", .Min = 0, .Max = 300},
            {.Kind = K::TabSheet, .Name = "TabThumbBorder", .Caption = "Border", .Parent = "PageThumb"},
            {.Kind = K::TabSheet, .Name = "TabThumbPattern", .Caption = "Pattern", .Parent = "PageThumb"},
        },
    };
    return table;
}

}  // namespace

TScrollbarEditor::TScrollbarEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // Has to come first: Built() and the lookups below depend on the controls it creates from the
    // table.
    BuildControls(ScrollbarEditorTable());
    SetAlign(alClient);
    // These lookups go by the row names of the table, so both places must change together.
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    PageFormat = b.Get<QTabWidget>("PageFormat");
    PageThumb = b.Get<QTabWidget>("PageThumb");
    TabOptions = b.Control("TabOptions");
    TabFormat = b.Control("TabFormat");
    TabThumb = b.Control("TabThumb");
    TabBorder = b.Control("TabBorder");
    TabBack = b.Control("TabBack");
    TabArrows = b.Control("TabArrows");
    TabDisabled = b.Control("TabDisabled");
    TabThumbOptions = b.Control("TabThumbOptions");
    TabThumbBorder = b.Control("TabThumbBorder");
    TabThumbPattern = b.Control("TabThumbPattern");
    ButtonColor1 = b.Get<TButtonColor>("ButtonColor1");
    // The start pages are chosen before the signals are connected, so setting them up does not run
    // PageChange.
    PageControl1->setCurrentWidget(TabOptions);
    PageFormat->setCurrentWidget(TabBorder);
    PageThumb->setCurrentWidget(TabThumbOptions);
    // One handler serves all three, because it reads the current page of each set and need not
    // know which one changed.
    for (QTabWidget* pages : {PageControl1, PageFormat, PageThumb})
        connect(pages, &QTabWidget::currentChanged, this, Guarded(this, &TScrollbarEditor::PageChange));
}

const TControlTable& TScrollbarEditor::Table() { return ScrollbarEditorTable(); }

// Null when nothing is being edited or the object is no scroll bar; LoadControls and PageChange
// both allow for it.
TDuvScrollBar* TScrollbarEditor::Bar() const { return dynamic_cast<TDuvScrollBar*>(Tag()); }

void TScrollbarEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TDuvScrollBar* bar = Bar();
    // Stands before the null test, so the button is told about the bar even when there is none.
    ButtonColor1->LinkProperty(bar, "BackColor");
    if (!bar) return;
    // Only dialogs whose page has been visited exist. Each is handed the pen or brush of the
    // current bar, as it may have been made for a different one; the others receive theirs when
    // PageChange creates them.
    if (borderEditor_) borderEditor_->RefreshControls(bar->GetPen());
    if (backEditor_) backEditor_->RefreshControls(bar->GetBrush());
    if (arrowsEditor_) arrowsEditor_->RefreshControls(bar->ArrowBrush());
    if (disabledEditor_) disabledEditor_->RefreshControls(bar->DisabledArrow());
    // The thumb has a pen and brush of its own, reached through Thumb(), apart from the bar's pen
    // and brush used above.
    if (thumbBorderEditor_) thumbBorderEditor_->RefreshControls(bar->Thumb()->GetPen());
    if (thumbPatternEditor_) thumbPatternEditor_->RefreshControls(bar->Thumb()->GetBrush());
}

void TScrollbarEditor::PageChange()
{
    TDuvScrollBar* bar = Bar();
    // Without a bar there is no pen or brush to hand to a dialog. The pointers stay null, so a
    // later page change can still create it.
    if (!bar) return;
    // A page shows the inner page it holds: that one is filled as if it had been chosen.
    QWidget* page = PageControl1->currentWidget();
    // Choosing Format while its inner set stands on Border gives TabFormat first, then TabBorder,
    // and the pen dialog is made at once. Without this step the inner page would stay empty until
    // the user switched inner tabs, because showing the outer page does not change the inner set's
    // current one.
    if (page == TabFormat) page = PageFormat->currentWidget();
    // Likewise for Thumb. On its first visit the result is the thumb's Options page, which matches
    // none of the tests below, as its controls come from the table.
    if (page == TabThumb) page = PageThumb->currentWidget();
    // The null tests in this chain make each dialog once. At most one branch applies per call,
    // since page is a single widget, so opening the form does not pay for dialogs nobody looks at.
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(bar->GetPen()), TabBorder);
    if (page == TabBack && !backEditor_) backEditor_ = EmbedScrolled<TBrushDialog>(bar->GetBrush(), TabBack);
    if (page == TabArrows && !arrowsEditor_) arrowsEditor_ = EmbedScrolled<TBrushDialog>(bar->ArrowBrush(), TabArrows);
    // Disabled arrows are filled from a separate brush, so this dialog and the one for Arrows edit
    // different objects.
    if (page == TabDisabled && !disabledEditor_)
        disabledEditor_ = EmbedScrolled<TBrushDialog>(bar->DisabledArrow(), TabDisabled);
    // Takes the pen from the thumb, not from the bar; the bar's own border is edited on the Border
    // page under Format.
    if (page == TabThumbBorder && !thumbBorderEditor_)
        thumbBorderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(bar->Thumb()->GetPen()), TabThumbBorder);
    if (page == TabThumbPattern && !thumbPatternEditor_)
        thumbPatternEditor_ = EmbedScrolled<TBrushDialog>(bar->Thumb()->GetBrush(), TabThumbPattern);
}

void DuvLegendScrollBarEditorInitialization()
{
    // Registers the creating function together with the table's address, which stays valid because
    // the table is a function static.
    RegisterEditorFormClass("TScrollbarEditor", &CreateEditorFormOf<TScrollbarEditor>, &TScrollbarEditor::Table());
}

// Removes the entry by the same name under which it was added.
void DuvLegendScrollBarEditorFinalization() { UnregisterEditorFormClass("TScrollbarEditor"); }
