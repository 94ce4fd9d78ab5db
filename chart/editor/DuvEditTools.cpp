/*
 * Lets the user choose, add, clone, delete and reorder the tools of a chart, with the editor of
 * the chosen tool embedded beside the list. The tools come from tools_, which may be taken from
 * the chart in the form's tag; FillList turns them into rows that carry a pointer to their tool.
 * Choosing a row leads to LBToolsClick, which swaps the embedded editor, and editedTool reads from
 * that editor's tag which tool it works on. Methods that change rows hold the list's signals where
 * a half-made state would open a wrong editor, then call LBToolsClick themselves.
 */
#include "chart/editor/DuvEditTools.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvToolsGallery.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/ChartSeriesCopy.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Built once and used both by the constructor and by the registration below. The constructor looks
// the controls up by these names, so a renamed row must be renamed there too. The stretches 1 and
// 3 give the tool editor about three times the list's share of the width.
const TControlTable& ToolsTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "FormDuvTools",
        .Caption = "Tools",
        .DesignClient = {420, 300},
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::Panel, .Name = "PTop", .Accessible = "Tool buttons", .Parent = "LayoutForm"},
            {.Kind = K::HBox, .Name = "LayoutTop", .Parent = "PTop", .Margin = 2},
            {.Kind = K::ToolButton, .Name = "BClone", .Caption = "Clone", .Hint = "Clone", .Parent = "LayoutTop"},
            {.Kind = K::Button, .Name = "BAdd", .Caption = "&Add...", .Hint = "Add", .Parent = "LayoutTop"},
            {.Kind = K::Button, .Name = "BDelete", .Caption = "&Delete", .Hint = "Remove", .Parent = "LayoutTop"},
            {.Kind = K::CheckBox, .Name = "CBActive", .Caption = "A&ctive", .Parent = "LayoutTop",
             .Unbound = "turns on or off the tool chosen in the list"},
            {.Kind = K::Stretch, .Name = "TopGap", .Parent = "LayoutTop"},
            {.Kind = K::ToolButton, .Name = "BMoveUp", .Hint = "Move up", .Parent = "LayoutTop"},
            {.Kind = K::ToolButton, .Name = "BMoveDown", .Hint = "Move down", .Parent = "LayoutTop"},
            {.Kind = K::HBox, .Name = "LayoutBody", .Parent = "LayoutForm", .Stretch = 1},
            {.Kind = K::ListBox, .Name = "LBTools", .Caption = "Tools", .Parent = "LayoutBody", .Stretch = 1,
             .Unbound = "chooses the tool the page edits"},
            {.Kind = K::Panel, .Name = "PanelToolEditor", .Accessible = "Tool editor", .Parent = "LayoutBody",
             .Stretch = 3},
        },
    };
    return table;
}

constexpr int kToolRole = Qt::UserRole + 1;

// The row does not own its tool. Once a tool is freed its row must not be read any more, which is
// why BDeleteClick remakes the list right after.
TDuvCustomTool* ItemTool(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<TDuvCustomTool*>(item->data(kToolRole).value<quintptr>()) : nullptr;
}

std::string GalleryName(const TDuvCustomTool* tool)
{
    const std::string name = tool->GetDescription();
    return name.empty() ? tool->ClassName() : name;
}

QListWidgetItem* ToolItem(TDuvCustomTool* tool)
{
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(ToolClassPicture(tool->ClassType()))),
                                     QString::fromStdString(GalleryName(tool)));
    item->setData(kToolRole, QVariant::fromValue(reinterpret_cast<quintptr>(tool)));
    return item;
}

// For callers that update the editor and the buttons themselves; the row change alone triggers
// nothing.
void SelectRowQuietly(QListWidget* list, int row)
{
    const QSignalBlocker quiet(list);
    list->setCurrentRow(row);
}

}  // namespace

TFormDuvTools::TFormDuvTools(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(ToolsTable());
    const TBuiltForm& b = Built();
    LBTools = b.Get<QListWidget>("LBTools");
    PanelToolEditor = b.Control("PanelToolEditor");
    BClone = b.Get<QToolButton>("BClone");
    BAdd = b.Get<QPushButton>("BAdd");
    BDelete = b.Get<QPushButton>("BDelete");
    CBActive = b.Get<QCheckBox>("CBActive");
    BMoveUp = b.Get<QToolButton>("BMoveUp");
    BMoveDown = b.Get<QToolButton>("BMoveDown");
    SetToolItemPainter(LBTools, [](const QListWidgetItem* item) {
        const TDuvCustomTool* tool = ItemTool(item);
        return tool ? &tool->ClassType() : nullptr;
    });
    BClone->setEnabled(false);
    BDelete->setEnabled(false);
    QImage up, down;
    LoadArrowGlyphs(up, down);
    BMoveUp->setIcon(QIcon(QPixmap::fromImage(up)));
    BMoveDown->setIcon(QIcon(QPixmap::fromImage(down)));
    connect(LBTools, &QListWidget::currentRowChanged, this, [this] { RunHandler([this] { LBToolsClick(); }); });
    connect(BAdd, &QPushButton::clicked, this, [this] { RunHandler([this] { BAddClick(); }); });
    connect(BDelete, &QPushButton::clicked, this, [this] { RunHandler([this] { BDeleteClick(); }); });
    connect(BClone, &QToolButton::clicked, this, [this] { RunHandler([this] { BCloneClick(); }); });
    // clicked comes from the user's click and not from a check set in code, so showing a tool's
    // state does not write it back.
    connect(CBActive, &QCheckBox::clicked, this, [this] { RunHandler([this] { CBActiveClick(); }); });
    connect(BMoveUp, &QToolButton::clicked, this, [this] { RunHandler([this] { BMoveUpClick(); }); });
    connect(BMoveDown, &QToolButton::clicked, this, [this] { RunHandler([this] { BMoveDownClick(); }); });
}

TFormDuvTools::~TFormDuvTools() = default;

const TControlTable& TFormDuvTools::Table() { return ToolsTable(); }

// Returns null when the list is missing or has no chart, or when the class is not a tool class.
// AddTool relies on the first of these, as it passes tools_ on untested.
TDuvCustomTool* TFormDuvTools::CreateTool(TChartTools* tools, const TClassInfo& toolClass, const std::string& base)
{
    TCustomAxisPanel* chart = tools ? tools->Chart : nullptr;
    if (!chart || !toolClass.InheritsFrom(TDuvCustomTool::StaticClass())) return nullptr;
    TDuvCustomTool* tool = CreateChartTool(chart, toolClass, base);
    tool->PlaceAmongOtherTools();
    return tool;
}

// The copy gets the owner and the parent chart of the original, which must not be null.
TDuvCustomTool* TFormDuvTools::CloneTool(TDuvCustomTool* tool)
{
    TDuvCustomTool* copy = DuplicateTool(tool, tool->Owner());
    copy->SetParentChart(tool->ParentChart());
    return copy;
}

// Null stands for a closed or cancelled gallery as well as for a tool that could not be made, and
// BAddClick then changes nothing.
TDuvCustomTool* TFormDuvTools::AddTool()
{
    std::unique_ptr<TDuvToolsGallery> gallery(new TDuvToolsGallery(parentWidget() ? window() : this));
    CenterForm(gallery.get());
    if (gallery->ShowModal() != mrOk || !gallery->SelectedTool()) return nullptr;
    return CreateTool(tools_, *gallery->SelectedTool(), "ChartTool");
}

TDuvCustomTool* TFormDuvTools::SelectedTool() const
{
    return LBTools->currentRow() >= 0 ? ItemTool(LBTools->currentItem()) : nullptr;
}

TDuvCustomTool* TFormDuvTools::editedTool() const
{
    return editor_ ? dynamic_cast<TDuvCustomTool*>(editor_->Tag()) : nullptr;
}

// A list that is already set stays, so a later change of the tag does not switch the page to
// another chart.
void TFormDuvTools::TakeToolsFromTag()
{
    if (tools_) return;
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(Tag())) tools_ = chart->Tools();
}

// Chooses the tool and opens its editor for a caller outside the page, also before the form was
// ever shown, hence the filling here. Returns false for an object that is no tool or has no row,
// such as a tool with ShowInEditor off.
bool TFormDuvTools::ShowObject(TObject* object)
{
    auto* tool = dynamic_cast<TDuvCustomTool*>(object);
    if (!tool) return false;
    TakeToolsFromTag();
    if (LBTools->count() == 0) FillList();
    for (int i = 0; i < LBTools->count(); ++i) {
        if (ItemTool(LBTools->item(i)) != tool) continue;
        SelectRowQuietly(LBTools, i);
        LBToolsClick();
        return true;
    }
    return false;
}

void TFormDuvTools::FormShow()
{
    TakeToolsFromTag();
    if (tools_) {
        FillList();
        if (LBTools->count() > 0) {
            LBTools->setCurrentRow(0);
            // Covers the case where setting the row brought no signal. If it did, the editor
            // already has this tool and the call just refreshes the buttons.
            LBToolsClick();
        } else {
            RefreshButtons();
        }
    }
    TranslateControl(this);
}

// Leaves the choice of a row to the caller, and sets the buttons by whether there are rows at all;
// RefreshButtons later sets them by the chosen row.
void TFormDuvTools::FillList()
{
    const QSignalBlocker quiet(LBTools);
    LBTools->clear();
    for (int i = 0; tools_ && i < tools_->Count(); ++i) {
        TDuvCustomTool* tool = tools_->GetTool(i);
        if (tool->ShowInEditor) LBTools->addItem(ToolItem(tool));
    }
    CBActive->setEnabled(LBTools->count() > 0);
    BDelete->setEnabled(CBActive->isEnabled());
    BClone->setEnabled(CBActive->isEnabled());
}

// With three rows, the first can only go down, the last only up, and the middle one both ways.
// Without a chosen row (-1) all four buttons are off.
void TFormDuvTools::RefreshButtons()
{
    const int row = LBTools->currentRow();
    BMoveUp->setEnabled(row > 0);
    BMoveDown->setEnabled(row >= 0 && row < LBTools->count() - 1);
    BDelete->setEnabled(row >= 0);
    BClone->setEnabled(BDelete->isEnabled());
}

void TFormDuvTools::RefreshTools()
{
    if (!tools_) return;
    if (tools_->Count() != LBTools->count()) {
        // Read before FillList clears the rows, and afterwards only compared. If the tool is gone,
        // the first row is taken.
        TDuvCustomTool* selected = SelectedTool();
        FillList();
        int row = 0;
        for (int i = 0; i < LBTools->count(); ++i)
            if (ItemTool(LBTools->item(i)) == selected) row = i;
        if (LBTools->count() > 0) SelectRowQuietly(LBTools, row);
    }
    if (SelectedTool()) {
        // Shown again, also when the same tool stays selected.
        if (editor_) {
            // LBToolsClick returns early for a tool that is already being edited, so the old
            // editor has to go first to get a fresh one.
            delete editor_;
            editor_ = nullptr;
        }
        LBToolsClick();
    } else {
        RefreshButtons();
    }
}

// Brings the editor in line with the chosen row. The old editor may refuse to close, and then the
// row goes back to its tool, so list and editor do not drift apart. A tool whose editor class is
// not registered leaves the panel without an editor.
void TFormDuvTools::LBToolsClick()
{
    TDuvCustomTool* tool = SelectedTool();
    if (!tool || (editor_ && editedTool() == tool)) {
        RefreshButtons();
        return;
    }
    if (editor_) {
        if (!editor_->close()) {
            // The editor keeps its tool: so does the list.
            for (int i = 0; i < LBTools->count(); ++i)
                if (ItemTool(LBTools->item(i)) == editedTool()) SelectRowQuietly(LBTools, i);
            RefreshButtons();
            return;
        }
        delete editor_;
        editor_ = nullptr;
    }
    // Set quietly, as this shows the state of the tool and is not a change by the user.
    SetCheckedQuietly(CBActive, tool->Active());
    if (FindEditorFormClass(tool->GetEditorClassName())) {
        editor_ = CreateEditorFormByName(tool->GetEditorClassName(), this);
        TranslateControl(editor_);
        editor_->SetAlign(alClient);
        // In a scroll area: at the editor's size a tool editor's pages may need more room.
        EmbedFormScrolled(editor_, PanelToolEditor, tool);
    }
    RefreshButtons();
}

void TFormDuvTools::BAddClick()
{
    TDuvCustomTool* tool = AddTool();
    if (!tool) return;
    if (OnToolAdded) OnToolAdded(this, tool);
    if (OnObjectAdded) OnObjectAdded(tool, tool->GetDescription());
    FillList();
    LBTools->setCurrentRow(LBTools->count() - 1);
    LBTools->setFocus();
    LBToolsClick();
}

void TFormDuvTools::BDeleteClick()
{
    TDuvCustomTool* tool = SelectedTool();
    if (!tool || !ConfirmDelete(GalleryName(tool), BDelete)) return;
    const int previous = LBTools->currentRow();
    // Both reports go out while the tool still exists, so that listeners can drop what they hold
    // of it.
    if (OnToolDeleting) OnToolDeleting(this, tool);
    if (OnObjectRemoving) OnObjectRemoving(tool);
    if (editor_) {
        // The editor's tag points to the tool, so the editor goes before the tool is freed.
        delete editor_;
        editor_ = nullptr;
    }
    tool->Free();
    FillList();
    if (previous > 1)
        SelectRowQuietly(LBTools, previous - 1);
    else if (LBTools->count() > 0)
        SelectRowQuietly(LBTools, LBTools->count() - 1);
    if (SelectedTool()) LBToolsClick();
    RefreshButtons();
}

void TFormDuvTools::BCloneClick()
{
    TDuvCustomTool* tool = SelectedTool();
    if (!tool) return;
    TDuvCustomTool* copy = CloneTool(tool);
    {
        const QSignalBlocker quiet(LBTools);
        LBTools->addItem(ToolItem(copy));
        // Signals are held here so that the editor is opened once, by the call below.
        LBTools->setCurrentRow(LBTools->count() - 1);
    }
    LBToolsClick();
}

void TFormDuvTools::CBActiveClick()
{
    if (TDuvCustomTool* tool = SelectedTool()) tool->SetActive(CBActive->isChecked());
}

// Swaps the chosen tool with its neighbour, by -1 for up and 1 for down, and does nothing beyond
// either end: row 0 with -1 would give -1.
void TFormDuvTools::Move(int by)
{
    const int row = LBTools->currentRow();
    const int other = row + by;
    if (row < 0 || other < 0 || other >= LBTools->count()) return;
    TDuvCustomTool* a = ItemTool(LBTools->item(row));
    TDuvCustomTool* b = ItemTool(LBTools->item(other));
    {
        // Taking the item out makes another row current for a moment; with signals on, that tool's
        // editor would open.
        const QSignalBlocker quiet(LBTools);
        QListWidgetItem* moved = LBTools->takeItem(row);
        LBTools->insertItem(other, moved);
        LBTools->setCurrentRow(other);
    }
    // Rows and list indexes can differ, since hidden tools have no row: with the second of three
    // tools hidden, rows 0 and 1 are tools 0 and 2. So the indexes are looked up by tool.
    tools_->Exchange(tools_->IndexOf(a), tools_->IndexOf(b));
    // The stored order follows the owner's component order.
    if (a->Owner() && a->Owner() == b->Owner()) {
        // Both are read before either is set, because placing one component can shift the other.
        const int ia = a->ComponentIndex(), ib = b->ComponentIndex();
        a->SetComponentIndex(ib);
        b->SetComponentIndex(ia);
    }
    if (tools_->Chart) tools_->Chart->Invalidate();
    RefreshButtons();
}

void TFormDuvTools::BMoveUpClick() { Move(-1); }
void TFormDuvTools::BMoveDownClick() { Move(1); }

// Opens the tool's editor as a modal window of its own, without the list. Does nothing for a null
// tool or one without a registered editor; the form is deleted when the window is done.
void ShowToolEditor(QWidget* owner, TDuvCustomTool* tool)
{
    if (!tool || !FindEditorFormClass(tool->GetEditorClassName())) return;
    std::unique_ptr<TDuvEditorForm> form(CreateEditorFormByName(tool->GetEditorClassName(), owner));
    if (!form) return;
    form->SetAlign(alNone);
    CenterForm(form.get());
    form->SetTag(tool);
    TranslateControl(form.get());
    form->ShowModal();
}

void DuvEditToolsInitialization()
{
    // The form can be created by this name from here on, until the finalization below takes the
    // name out again.
    RegisterEditorFormClass("TFormDuvTools", &CreateEditorFormOf<TFormDuvTools>, &TFormDuvTools::Table());
}

void DuvEditToolsFinalization()
{
    UnregisterEditorFormClass("TFormDuvTools");
}
