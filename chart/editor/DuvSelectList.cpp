/*
 * Runs a chooser in which rows move between two lists and the second list can be reordered.
 * Buttons and double clicks lead to the same move methods, which shift the rows, refresh the
 * buttons' enabled state and then tell the OnChange listener. The rows of the second list, in
 * their order, are the result, so a caller fills both lists beforehand and reads that one
 * afterwards.
 */
#include "chart/editor/DuvSelectList.h"

#include <QListWidget>
#include <QToolButton>

#include "chart/editor/DuvPenDlg.h"
#include "platform/ui/Application.h"

const TControlTable& SelectListFormTable()
{
    static const TControlTable table{
        .Name = "SelectListForm",
        .Caption = "Select",
        .DesignClient = {330, 200},
        .Rows = {
            {.Kind = TControlKind::Label, .Name = "L22", .Caption = "A&vailable:", .Place = {4, 4, 120, 16},
             .Buddy = "FromList"},
            {.Kind = TControlKind::ListBox, .Name = "FromList", .Caption = "Available", .Place = {4, 22, 130, 174},
             .Anchors = faLeft | faTop | faBottom, .Unbound = "picks the items the arrows move"},
            {.Kind = TControlKind::ToolButton, .Name = "BRightOne", .Caption = ">", .Hint = "Add",
             .Place = {140, 40, 30, 24}},
            {.Kind = TControlKind::ToolButton, .Name = "BRightAll", .Caption = ">>", .Hint = "Add all",
             .Place = {140, 70, 30, 24}},
            {.Kind = TControlKind::ToolButton, .Name = "BLeftOne", .Caption = "<", .Hint = "Remove",
             .Place = {140, 110, 30, 24}},
            {.Kind = TControlKind::ToolButton, .Name = "BLeftAll", .Caption = "<<", .Hint = "Remove all",
             .Place = {140, 140, 30, 24}},
            {.Kind = TControlKind::Label, .Name = "L24", .Caption = "&Selected: ", .Place = {176, 4, 110, 16},
             .Buddy = "ToList"},
            {.Kind = TControlKind::ListBox, .Name = "ToList", .Caption = "Selected", .Place = {176, 22, 116, 174},
             .Anchors = faAll, .Unbound = "the dialog's answer, its order kept; picks the items the arrows move"},
            {.Kind = TControlKind::ToolButton, .Name = "BMoveUP", .Hint = "Move up", .Place = {298, 40, 26, 24},
             .Anchors = faRight | faTop},
            {.Kind = TControlKind::ToolButton, .Name = "BMoveDown", .Hint = "Move down", .Place = {298, 70, 26, 24},
             .Anchors = faRight | faTop},
        },
    };
    return table;
}

TSelectListForm::TSelectListForm(QWidget* owner) : TDuvEditorForm(owner)
{
    // The controls must be built first, since the lookups below find them by the names in the
    // table.
    BuildControls(SelectListFormTable());
    BorderIcons = TBorderIcons{biSystemMenu};
    ParentFont = true;
    FromList = Built().Get<QListWidget>("FromList");
    ToList = Built().Get<QListWidget>("ToList");
    BRightOne = Built().Get<QToolButton>("BRightOne");
    BRightAll = Built().Get<QToolButton>("BRightAll");
    BLeftOne = Built().Get<QToolButton>("BLeftOne");
    BLeftAll = Built().Get<QToolButton>("BLeftAll");
    BMoveUP = Built().Get<QToolButton>("BMoveUP");
    BMoveDown = Built().Get<QToolButton>("BMoveDown");
    // Several rows can be selected at once, so the single-arrow buttons may move more than one
    // row.
    for (QListWidget* list : {FromList, ToList}) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetAlign(alClient);
    QImage up, down;
    LoadArrowGlyphs(up, down);
    BMoveUP->setIcon(QIcon(QPixmap::fromImage(up)));
    BMoveDown->setIcon(QIcon(QPixmap::fromImage(down)));

    connect(BRightOne, &QToolButton::clicked, this, Guarded(this, &TSelectListForm::BRightOneClick));
    connect(BRightAll, &QToolButton::clicked, this, Guarded(this, &TSelectListForm::BRightAllClick));
    connect(BLeftOne, &QToolButton::clicked, this, Guarded(this, &TSelectListForm::BLeftOneClick));
    connect(BLeftAll, &QToolButton::clicked, this, Guarded(this, &TSelectListForm::BLeftAllClick));
    connect(BMoveUP, &QToolButton::clicked, this, [this] { RunHandler([this] { MoveClick(true); }); });
    connect(BMoveDown, &QToolButton::clicked, this, [this] { RunHandler([this] { MoveClick(false); }); });
    connect(FromList, &QListWidget::itemDoubleClicked, this, Guarded(this, &TSelectListForm::FromListDblClick));
    connect(ToList, &QListWidget::itemDoubleClicked, this, Guarded(this, &TSelectListForm::ToListDblClick));
    for (QListWidget* list : {FromList, ToList}) {
        // Both signals are needed: the current row can change while the selection stays the same,
        // and the move buttons depend on the current row.
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { EnableButtons(); });
        connect(list, &QListWidget::currentRowChanged, this, [this] { EnableButtons(); });
    }
    // Focus given to the form as a whole goes to the first list.
    setFocusProxy(FromList);
}

void TSelectListForm::FormShow()
{
    TDuvEditorForm::FormShow();
    // The caller may have filled the lists since construction, so the buttons are brought up to
    // date before the focus goes to a list that has rows, the first one preferred.
    EnableButtons();
    (FromList->count() > 0 ? FromList : ToList)->setFocus();
}

void TSelectListForm::EnableButtons()
{
    // The arrows depend on whether a list has rows, not on whether one is selected.
    BRightOne->setEnabled(FromList->count() > 0);
    BRightAll->setEnabled(BRightOne->isEnabled());
    BLeftOne->setEnabled(ToList->count() > 0);
    BLeftAll->setEnabled(BLeftOne->isEnabled());
    const int current = ToList->currentRow();
    // Without a current row currentRow is -1 and both buttons are off. With three rows, row 0 can
    // only go down, row 1 both ways and row 2 only up.
    BMoveUP->setEnabled(current > 0);
    BMoveDown->setEnabled(current >= 0 && current < ToList->count() - 1);
}

void TSelectListForm::Changed()
{
    // The buttons are updated first, so the listener finds them matching the lists.
    EnableButtons();
    if (OnChange) OnChange(this);
}

void TSelectListForm::BRightOneClick()
{
    MoveSelectedItems(FromList, ToList);
    // With nothing left to add, the keyboard focus goes on to the list that now holds the rows.
    if (FromList->count() == 0) ToList->setFocus();
    Changed();
}

void TSelectListForm::BRightAllClick()
{
    MoveAllItems(FromList, ToList);
    Changed();
}

void TSelectListForm::BLeftOneClick()
{
    MoveSelectedItems(ToList, FromList);
    Changed();
}

void TSelectListForm::BLeftAllClick()
{
    MoveAllItems(ToList, FromList);
    Changed();
}

void TSelectListForm::FromListDblClick()
{
    // This call already moves the rows and tells the listener. Selecting the last row afterwards
    // tells it a second time, so a listener must cope with two calls for one double click.
    BRightOneClick();
    if (ToList->count() == 0) return;
    ToList->clearSelection();
    // Row numbers start at 0, so with four rows this selects row 3, and the move buttons then act
    // on it.
    ToList->setCurrentRow(ToList->count() - 1, QItemSelectionModel::ClearAndSelect);
    Changed();
}

void TSelectListForm::ToListDblClick() { BLeftOneClick(); }

void TSelectListForm::MoveClick(bool up)
{
    const int current = ToList->currentRow();
    const int other = up ? current - 1 : current + 1;
    // The method is public and can be called whatever state the buttons are in, so it checks the
    // range itself; a move past either end does nothing and is not reported.
    if (current < 0 || other < 0 || other >= ToList->count()) return;
    // takeItem hands the item over and insertItem gives it back to the list, so its data stays
    // with it. The target row is right after the removal in both directions: in A, B, C, moving B
    // down leaves A, C and inserts at 2, giving A, C, B.
    QListWidgetItem* item = ToList->takeItem(current);
    ToList->insertItem(other, item);
    // Taking the item out made another row current, so the moved one is selected again and
    // repeated clicks carry the same row along.
    ToList->setCurrentRow(other, QItemSelectionModel::ClearAndSelect);
    ToList->setFocus();
    Changed();
}

void DuvSelectListInitialization()
{
    RegisterEditorFormClass("TSelectListForm", &CreateEditorFormOf<TSelectListForm>, &SelectListFormTable());
}

void DuvSelectListFinalization() { UnregisterEditorFormClass("TSelectListForm"); }
