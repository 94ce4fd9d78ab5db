/*
 * Edits a magnify tool on two pages of its own plus two pages taken from an annotation editor,
 * which is created on the first show and kept alive behind them. Table rows bind the plain
 * properties, while the cursor choice is carried between combo and tool by hand. Loading refreshes
 * the form's own controls and then the annotation editor, so the borrowed pages follow the same
 * tool. The pen dialog on Border is made on the first visit, and the destructor removes the
 * borrowed pages before the editor they depend on.
 */
#include "chart/tools/widgets/DuvMagnifyToolEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/DuvProcs.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvToolCursorChoice.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& MagnifyToolEditorTable()
{
    using K = TControlKind;
    // The cursor combo is unbound and starts without choices here; LoadControls fills it. The
    // wheel zoom accepts negative values as well, from -100 to 100.
    static const TControlTable table{
        .Name = "MagnifyToolEditor",
        .Caption = "Magnify",
        .DesignClient = {326, 269},
        .Edited = &TMagnifyTool::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Magnify pages", .Place = {0, 0, 326, 269},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LCursor", .Caption = "&Cursor:", .Place = {8, 12, 52, 16}, .Parent = "TabOptions",
             .Buddy = "CBCursor"},
            {.Kind = K::ComboBox, .Name = "CBCursor", .Accessible = "Cursor", .Place = {64, 8, 140, 22},
             .Parent = "TabOptions", .Unbound = kCursorNames},
            {.Kind = K::Button, .Name = "SpeedButton2", .Caption = "...", .Hint = "Cursor editor",
             .Accessible = "Cursor editor", .Place = {208, 8, 28, 22}, .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBFollow", .Caption = "&Follow mouse", .Place = {8, 40, 150, 20},
             .Parent = "TabOptions", .Property = "FollowMouse"},
            {.Kind = K::Label, .Name = "LFactor", .Caption = "&Zoom %:", .Place = {8, 76, 60, 16}, .Parent = "TabOptions",
             .Buddy = "TBFactor"},
            {.Kind = K::TrackBar, .Name = "TBFactor", .Accessible = "Zoom %", .Place = {70, 70, 208, 28},
             .Parent = "TabOptions", .Property = "Percent", .Min = 1, .Max = 100, .Frequency = 5},
            {.Kind = K::Label, .Name = "LMark0", .Caption = "0", .Place = {72, 100, 20, 14}, .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LMark25", .Caption = "25", .Place = {118, 100, 20, 14}, .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LMark50", .Caption = "50", .Place = {168, 100, 20, 14}, .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LMark100", .Caption = "100%", .Place = {248, 100, 34, 14},
             .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBCircled", .Caption = "C&ircled", .Place = {8, 124, 150, 20},
             .Parent = "TabOptions", .Property = "Circled"},
            {.Kind = K::CheckBox, .Name = "CBDrag", .Caption = "Allow &Drag", .Place = {8, 148, 150, 20},
             .Parent = "TabOptions", .Property = "AllowDrag"},
            {.Kind = K::CheckBox, .Name = "CBResize", .Caption = "Allow &Resize", .Place = {8, 172, 150, 20},
             .Parent = "TabOptions", .Property = "AllowResize"},
            {.Kind = K::Label, .Name = "LWheel", .Caption = "Mouse &Wheel zoom:", .Place = {8, 204, 130, 16},
             .Parent = "TabOptions", .Buddy = "UDWheel"},
            {.Kind = K::SpinEdit, .Name = "UDWheel", .Accessible = "Mouse Wheel zoom", .Place = {142, 200, 64, 22},
             .Parent = "TabOptions", .Property = "WheelZoom", .Min = -100, .Max = 100},
            {.Kind = K::Label, .Name = "LWheelPercent", .Caption = "%", .Place = {210, 204, 14, 16},
             .Parent = "TabOptions"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TMagnifyToolEditor::TMagnifyToolEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(MagnifyToolEditorTable());
    SetAlign(alClient);
    // Looked up by the names in the table's rows, which must stay in step with these strings.
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    CBCursor = b.Get<QComboBox>("CBCursor");
    SpeedButton2 = b.Get<QPushButton>("SpeedButton2");
    // This signal is also emitted when code fills the combo or selects an entry, which is why
    // CBCursorChange tests Loading().
    connect(CBCursor, &QComboBox::currentIndexChanged, this, Guarded(this, &TMagnifyToolEditor::CBCursorChange));
    connect(SpeedButton2, &QPushButton::clicked, this, Guarded(this, &TMagnifyToolEditor::SpeedButton2Click));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TMagnifyToolEditor::PageControl1Change));
}

// The moved pages are now children of this form's tab widget. Left alone, they would be deleted by
// the QWidget base destructor, after the members, and with them the annotation editor, are gone.
// Deleting a page here also detaches it from its parent, so it is not deleted twice.
TMagnifyToolEditor::~TMagnifyToolEditor()
{
    // The borrowed pages go first: their controls answer to the annotation editor.
    for (QWidget* page : borrowed_) delete page;
}

const TControlTable& TMagnifyToolEditor::Table() { return MagnifyToolEditorTable(); }

TMagnifyTool* TMagnifyToolEditor::Tool() const { return dynamic_cast<TMagnifyTool*>(Tag()); }

void TMagnifyToolEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    // Borrowing needs a tool and happens once; showing the form again finds boxEditor_ set and
    // leaves the tabs as they are. If there was no tool, the next show tries again.
    if (TMagnifyTool* tool = Tool(); tool && !boxEditor_) BorrowBoxPages(tool);
}

void TMagnifyToolEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TMagnifyTool* tool = Tool();
    if (!tool) return;
    // An empty combo marks the first load, when the names are filled in. Later loads just move the
    // selection, so the entries are not added again.
    if (CBCursor->count() == 0)
        FillCursorCombo(CBCursor, tool->Cursor());
    else
        TMouseCursorEdit::SelectCursor(CBCursor, tool->Cursor());
    // Null until the first show, when BorrowBoxPages does the first refresh itself.
    if (boxEditor_) boxEditor_->RefreshControls(tool);
}

void TMagnifyToolEditor::BorrowBoxPages(TMagnifyTool* tool)
{
    // Created without a parent, so the smart pointer alone owns it. Its form serves as the source
    // of the pages and goes on running their controls.
    boxEditor_ = std::make_unique<TAnnotationToolEdit>();
    // Moved before the editor has its tool, so no page change of it makes a text shape editor.
    for (QWidget* page : {boxEditor_->TabPosition, boxEditor_->TabSize}) {
        QTabWidget* from = boxEditor_->PageControl1;
        const int at = from->indexOf(page);
        // Read before the removal, after which the index no longer refers to this page.
        const QString caption = from->tabText(at);
        {
            // Removing a tab can change the current page, and the blocker keeps the annotation
            // editor from reacting. removeTab does not delete the page, so it can be added
            // elsewhere.
            const QSignalBlocker quiet(from);
            from->removeTab(at);
        }
        // Keeps PageControl1Change from running while the tabs are added. The new tabs follow
        // Options and Border, in the order of the loop.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->addTab(page, caption);
        // Remembered for the destructor, since the page now has a different parent from the editor
        // that runs it.
        borrowed_.push_back(page);
    }
    boxEditor_->Built().Get<QCheckBox>("CBAutoSize")->hide();
    boxEditor_->RefreshControls(tool);
    TranslateControl(boxEditor_.get());
}

void TMagnifyToolEditor::CBCursorChange()
{
    TMagnifyTool* tool = Tool();
    // While loading, the combo is following the tool, so nothing may be written back.
    if (!tool || Loading()) return;
    // The choice is passed on by its text rather than its index, so the order of the combo's
    // entries does not matter here.
    tool->SetCursor(CursorByName(tool->Cursor(), CBCursor->currentText().toStdString()));
}

void TMagnifyToolEditor::SpeedButton2Click()
{
    TMagnifyTool* tool = Tool();
    if (!tool) return;
    tool->SetCursor(TMouseCursorEdit::EditCursor(tool, tool->Cursor()));
    // The cursor is read back from the tool after the dialog, so the combo shows what the tool now
    // holds.
    TMouseCursorEdit::SelectCursor(CBCursor, tool->Cursor());
}

void TMagnifyToolEditor::PageControl1Change()
{
    // The dialog is made once, on the first visit to Border with a tool present; other page
    // changes, including those to the borrowed pages, do nothing here.
    if (TMagnifyTool* tool = Tool(); tool && PageControl1->currentWidget() == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->Pen()), TabBorder);
}

void DuvMagnifyToolEditorInitialization()
{
    // The creating function lets the registry build the form from its class name alone.
    RegisterEditorFormClass("TMagnifyToolEditor", &CreateEditorFormOf<TMagnifyToolEditor>, &TMagnifyToolEditor::Table());
}

void DuvMagnifyToolEditorFinalization() { UnregisterEditorFormClass("TMagnifyToolEditor"); }
