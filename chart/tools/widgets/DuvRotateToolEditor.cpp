/*
 * Builds the form that edits a rotate tool, with pages for options, cursor and outline pen.
 * Inversion, style, speed and inertia are bound by property name in the table, while the button
 * and cursor lists are loaded and stored by hand. LoadControls copies the tool's state into those
 * two lists with their signals held back, and the change handlers write the user's choice to the
 * tool at once. The cursor picture is redrawn from the tool's own value after a load or a change,
 * and the outline editor is made when its page is first opened.
 */
#include "chart/tools/widgets/DuvRotateToolEditor.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvToolCursorChoice.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Both the constructor and the public Table() take the table from here, so the form built and the
// table registered for it are the same object.
const TControlTable& RotateToolEditorTable()
{
    using K = TControlKind;
    // CBButton has choices but no Property, because its item numbers are not the setting's values;
    // ItemButton and ButtonItem translate between them. The order of its Choices must match the
    // cases in those two functions.
    static const TControlTable table{
        .Name = "RotateToolEditor",
        .Caption = "Rotate",
        .DesignClient = {300, 220},
        .Edited = &TRotateTool::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Rotate pages", .Place = {0, 0, 300, 220},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "&Inverted", .Place = {8, 10, 150, 20},
             .Parent = "TabOptions", .Property = "Inverted"},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "St&yle:", .Place = {8, 42, 70, 16}, .Parent = "TabOptions",
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Accessible = "Style", .Place = {82, 38, 110, 22},
             .Parent = "TabOptions", .Property = "Style", .Choices = {"All", "Rotation", "Elevation"}},
            {.Kind = K::Label, .Name = "LButton", .Caption = "&Button:", .Place = {8, 72, 70, 16},
             .Parent = "TabOptions", .Buddy = "CBButton"},
            {.Kind = K::ComboBox, .Name = "CBButton", .Accessible = "Button", .Place = {82, 68, 110, 22},
             .Parent = "TabOptions", .Choices = {"Left", "Middle", "Right"},
             .Unbound = "lists the buttons in another order than the setting's"},
            {.Kind = K::Label, .Name = "LSpeed", .Caption = "Sp&eed:", .Place = {8, 102, 70, 16}, .Parent = "TabOptions",
             .Buddy = "UDSpeed"},
            {.Kind = K::SpinEdit, .Name = "UDSpeed", .Accessible = "Speed", .Place = {82, 98, 64, 22},
             .Parent = "TabOptions", .Property = "Speed", .Min = 0, .Max = 300, .Frequency = 5},
            {.Kind = K::Label, .Name = "LInertia", .Caption = "&Inertia:", .Place = {8, 134, 70, 16},
             .Parent = "TabOptions", .Buddy = "SBInertia"},
            {.Kind = K::ScrollBar, .Name = "SBInertia", .Accessible = "Inertia", .Place = {82, 132, 150, 18},
             .Parent = "TabOptions", .Property = "Inertia", .Min = 0, .Max = 100, .ShownIn = "LabelInertia"},
            {.Kind = K::Label, .Name = "LabelInertia", .Accessible = "Inertia value", .Place = {240, 134, 36, 16},
             .Parent = "TabOptions"},
            {.Kind = K::TabSheet, .Name = "TabCursor", .Caption = "Cursor", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LCursor", .Caption = "&Cursor:", .Place = {8, 12, 60, 16}, .Parent = "TabCursor",
             .Buddy = "CBCursor"},
            {.Kind = K::ComboBox, .Name = "CBCursor", .Accessible = "Cursor", .Place = {72, 8, 150, 22},
             .Parent = "TabCursor", .Unbound = kCursorNames},
            {.Kind = K::Button, .Name = "SpeedButton1", .Caption = "...", .Hint = "Cursor editor",
             .Accessible = "Cursor editor", .Place = {226, 8, 28, 22}, .Parent = "TabCursor"},
            {.Kind = K::Picture, .Name = "ImageCursor", .Accessible = "Cursor picture", .Place = {72, 40, 32, 32},
             .Parent = "TabCursor"},
            {.Kind = K::TabSheet, .Name = "TabOutline", .Caption = "Outline", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TRotateToolEditor::TRotateToolEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(RotateToolEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabCursor = b.Control("TabCursor");
    TabOutline = b.Control("TabOutline");
    CBButton = b.Get<QComboBox>("CBButton");
    CBCursor = b.Get<QComboBox>("CBCursor");
    SpeedButton1 = b.Get<QPushButton>("SpeedButton1");
    ImageCursor = b.Get<QLabel>("ImageCursor");
    // Done before the connections below, so choosing the opening page calls no handler.
    PageControl1->setCurrentWidget(TabOptions);
    connect(CBButton, &QComboBox::currentIndexChanged, this, Guarded(this, &TRotateToolEditor::CBButtonChange));
    connect(CBCursor, &QComboBox::currentIndexChanged, this, Guarded(this, &TRotateToolEditor::CBCursorChange));
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded(this, &TRotateToolEditor::SpeedButton1Click));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TRotateToolEditor::PageControl1Change));
}

const TControlTable& TRotateToolEditor::Table() { return RotateToolEditorTable(); }

TRotateTool* TRotateToolEditor::Tool() const { return dynamic_cast<TRotateTool*>(Tag()); }

// Turns a list position into a button: 0 is left, 1 middle, 2 right. Any other number, including
// the -1 of a list with no selection, also gives left.
TMouseButton TRotateToolEditor::ItemButton(int item)
{
    switch (item) {
        case 1: return mbMiddle;
        case 2: return mbRight;
        default: return mbLeft;
    }
}

// The inverse of ItemButton for the three listed buttons: mbRight becomes 2, and ItemButton(2) is
// mbRight again. A button that is neither middle nor right is shown as item 0.
int TRotateToolEditor::ButtonItem(TMouseButton button)
{
    switch (button) {
        case mbMiddle: return 1;
        case mbRight: return 2;
        default: return 0;
    }
}

void TRotateToolEditor::LoadControls()
{
    // The base loads first; the lists, the picture and the outline editor, which the table does
    // not bind, follow here.
    TDuvEditorForm::LoadControls();
    TRotateTool* tool = Tool();
    if (!tool) return;
    SetIndexQuietly(CBButton, ButtonItem(tool->Button()));
    {
        // Filling the list or moving its selection changes the current index, and without the
        // blocker CBCursorChange would be signalled for a change the user did not make.
        const QSignalBlocker quiet(CBCursor);
        // The names are filled in on the first load with a tool and kept; later loads just move
        // the selection to the current tool's cursor.
        if (CBCursor->count() == 0)
            FillCursorCombo(CBCursor, tool->Cursor());
        else
            TMouseCursorEdit::SelectCursor(CBCursor, tool->Cursor());
    }
    ShowCursor(tool->Cursor());
    // The editor exists once the Outline page has been opened, and then needs the pen of the tool
    // being loaded now.
    if (outlineEditor_) outlineEditor_->RefreshControls(tool->GetPen());
}

// CursorToPicture fills the local image through its reference argument, and the label receives a
// pixmap made from it, so the image need not outlive the call.
void TRotateToolEditor::ShowCursor(int cursor)
{
    QImage picture;
    CursorToPicture(cursor, picture);
    ImageCursor->setPixmap(QPixmap::fromImage(picture));
}

void TRotateToolEditor::CBButtonChange()
{
    TRotateTool* tool = Tool();
    // A change that arrives while the form is loading comes from the tool itself and must not be
    // written back to it.
    if (!tool || Loading()) return;
    tool->SetButton(ItemButton(CBButton->currentIndex()));
}

void TRotateToolEditor::CBCursorChange()
{
    TRotateTool* tool = Tool();
    if (!tool || Loading()) return;
    // The list holds names, not cursor numbers, so the chosen text is converted first; the tool's
    // present cursor is passed along with it.
    tool->SetCursor(CursorByName(tool->Cursor(), CBCursor->currentText().toStdString()));
    // Reads the cursor back from the tool, so the picture shows the value the tool holds after the
    // change.
    ShowCursor(tool->Cursor());
}

// Hands the current cursor to the cursor editor and stores what it returns, then brings the list
// and the picture into line with the tool. Loading() is not tested because a button click comes
// from the user and not from a load.
void TRotateToolEditor::SpeedButton1Click()
{
    TRotateTool* tool = Tool();
    if (!tool) return;
    tool->SetCursor(TMouseCursorEdit::EditCursor(tool, tool->Cursor()));
    {
        // Selecting the new name would otherwise run CBCursorChange and set the cursor a second
        // time, from the list's text.
        const QSignalBlocker quiet(CBCursor);
        TMouseCursorEdit::SelectCursor(CBCursor, tool->Cursor());
    }
    ShowCursor(tool->Cursor());
}

void TRotateToolEditor::PageControl1Change()
{
    // Creates the pen editor on the first visit only; when the page is opened again outlineEditor_
    // is set and the existing editor stays in place.
    if (TRotateTool* tool = Tool(); tool && PageControl1->currentWidget() == TabOutline && !outlineEditor_)
        outlineEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(tool->GetPen()), TabOutline);
}

void DuvRotateToolEditorInitialization()
{
    // The string here and the one in DuvRotateToolEditorFinalization must match for the entry to
    // be removed.
    RegisterEditorFormClass("TRotateToolEditor", &CreateEditorFormOf<TRotateToolEditor>, &TRotateToolEditor::Table());
}

void DuvRotateToolEditorFinalization() { UnregisterEditorFormClass("TRotateToolEditor"); }
