/*
 * Edits an organization-like series: line style and spacing, the nodes as a tree, and the text,
 * size, margins and format of one node. RebuildTree() fills the tree from the series and ends in
 * LoadItem(), which loads the current node into the item pages. Changes made there go back through
 * ItemChanged(), and OwnFormat() gives an item a format of its own when a format setting is first
 * changed. The item being edited is remembered in chosen_ and not by its index, so it is found
 * again after points move. The form listens to the chart for data changes and must leave its
 * listeners before it is destroyed.
 */
#include "chart/series-ext/widgets/DuvOrgSeriesEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvStringsEditor.h"
#include "chart/engine/AxisPanel.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The item's text has its lines split by carriage returns; the memo by line feeds.
QString ItemTextToMemo(const std::string& text)
{
    // Line feeds go first, so "A\r\nB" reaches the memo as "A\nB" with a single break. In the
    // opposite order the breaks just made would be removed as well.
    QString memo = QString::fromStdString(text);
    memo.remove('\n');
    memo.replace('\r', '\n');
    return memo;
}

std::string MemoToItemText(const QString& memo)
{
    // The replacement works in place, hence the copy. "A\nB" in the memo is stored as "A\rB", the
    // form ItemTextToMemo() reads back.
    QString text = memo;
    text.replace('\n', '\r');
    return text.toStdString();
}

// Makes the control for the row whose Class is "TOrgTreeView". It has to be registered under that
// name before a form with such a row is built.
QWidget* MakeTreeView(QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setColumnCount(1);
    tree->header()->hide();
    return tree;
}

// This mark tells the selected item's rows from those of the series. The constructor hands it to
// TChosenItemControls, so a new control of the item needs it on its row.
constexpr const char* kOfTheItem = TOrgSeriesEditor::kOfTheItem;

// Only an organization chart has a line style; the tree map's table leaves the row unbound.
bool IsOrganization(TObject& series) { return dynamic_cast<TOrgSeries*>(&series) != nullptr; }

// The order of the sheets in PageItem matters: ShowItemPages() relies on "Text" and "Size" being
// pages 0 and 1. The alignment choices must keep their order too, because their index is cast to
// TAlignment.
const TControlTable& OrgTable()
{
    using K = TControlKind;
    const char* n = "TabNodes";
    static const TControlTable table{
        .Name = "OrgSeriesEditor",
        .Caption = "Organization",
        .DesignClient = {470, 320},
        .Edited = &TOrgSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Organization pages",
             .Parent = "LayoutForm", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LLineStyle", .Caption = "&Line style:", .Place = {8, 12, 90, 16},
             .Parent = "TabOptions", .Buddy = "CBLineStyle"},
            {.Kind = K::ComboBox, .Name = "CBLineStyle", .Caption = "&Line style:", .Place = {100, 8, 120, 22},
             .Parent = "TabOptions", .Property = "LineStyle", .Choices = {"Squared", "Diagonal"},
             .EnabledWhen = &IsOrganization},
            {.Kind = K::GroupBox, .Name = "GBSpacing", .Caption = "Spacing:", .Place = {8, 40, 300, 84},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LHoriz", .Caption = "&Horiz:", .Place = {8, 24, 50, 16}, .Parent = "GBSpacing",
             .Buddy = "SBHoriz"},
            {.Kind = K::ScrollBar, .Name = "SBHoriz", .Caption = "&Horiz:", .Place = {60, 22, 220, 18},
             .Parent = "GBSpacing", .Property = "Spacing.Horizontal", .Min = 0, .Max = 200},
            {.Kind = K::Label, .Name = "LVert", .Caption = "&Vert:", .Place = {8, 54, 50, 16}, .Parent = "GBSpacing",
             .Buddy = "SBVert"},
            {.Kind = K::ScrollBar, .Name = "SBVert", .Caption = "&Vert:", .Place = {60, 52, 220, 18},
             .Parent = "GBSpacing", .Property = "Spacing.Vertical", .Min = 0, .Max = 200},
            {.Kind = K::TabSheet, .Name = n, .Caption = "Nodes", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "TreeNodes", .Accessible = "Nodes", .Place = {4, 4, 160, 232},
             .Parent = n, .Class = "TOrgTreeView"},
            {.Kind = K::ToolButton, .Name = "SBAdd", .Caption = "+", .Hint = "Add", .Place = {4, 240, 30, 24},
             .Parent = n},
            {.Kind = K::ToolButton, .Name = "SBDelete", .Caption = "-", .Hint = "Delete", .Place = {38, 240, 30, 24},
             .Parent = n},
            {.Kind = K::CheckBox, .Name = "CBDefault", .Caption = "Use &default format", .Place = {172, 4, 220, 20},
             .Parent = n, .Unbound = kOfTheItem},
            // The item's own format pages are the shape editor's, designed wider than this place:
            // they take the room the page is given.
            {.Kind = K::PageControl, .Name = "PageItem", .Accessible = "Item pages", .Place = {170, 28, 288, 236},
             .Anchors = faAll, .Parent = n},
            {.Kind = K::TabSheet, .Name = "TabText", .Caption = "Text", .Parent = "PageItem"},
            {.Kind = K::Label, .Name = "LText", .Caption = "&Text:", .Place = {4, 6, 60, 16}, .Parent = "TabText",
             .Buddy = "Memo1"},
            {.Kind = K::Memo, .Name = "Memo1", .Caption = "&Text:", .Place = {4, 24, 180, 70}, .Parent = "TabText",
             .Unbound = kOfTheItem},
            {.Kind = K::Button, .Name = "BEdit", .Caption = "&Edit...", .Place = {190, 24, 84, 25},
             .Parent = "TabText"},
            {.Kind = K::Label, .Name = "LAlign", .Caption = "Text &alignment:", .Place = {4, 104, 100, 16},
             .Parent = "TabText", .Buddy = "ComboAlign"},
            {.Kind = K::ComboBox, .Name = "ComboAlign", .Caption = "Text &alignment:", .Place = {106, 100, 100, 22},
             .Parent = "TabText", .Choices = {"Left", "Right", "Center"}, .Unbound = kOfTheItem},
            {.Kind = K::Label, .Name = "LCursor", .Caption = "&Cursor:", .Place = {4, 134, 100, 16},
             .Parent = "TabText", .Buddy = "CBCursor"},
            {.Kind = K::ComboBox, .Name = "CBCursor", .Caption = "&Cursor:", .Place = {106, 130, 130, 22},
             .Parent = "TabText", .Unbound = kOfTheItem},
            {.Kind = K::Button, .Name = "BCursor", .Caption = "...", .Accessible = "Mouse cursor editor",
             .Place = {240, 129, 30, 24}, .Parent = "TabText"},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {4, 162, 120, 20},
             .Parent = "TabText", .Unbound = kOfTheItem},
            {.Kind = K::TabSheet, .Name = "TabSize", .Caption = "Size", .Parent = "PageItem"},
            {.Kind = K::CheckBox, .Name = "CBAuto", .Caption = "&Automatic", .Place = {4, 8, 160, 20},
             .Parent = "TabSize", .Unbound = kOfTheItem},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {4, 40, 60, 16}, .Parent = "TabSize",
             .Buddy = "SEWidth"},
            {.Kind = K::SpinEdit, .Name = "SEWidth", .Caption = "&Width:", .Place = {70, 36, 80, 22},
             .Parent = "TabSize", .Min = 0, .Max = 32000, .Unbound = kOfTheItem},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height:", .Place = {4, 70, 60, 16},
             .Parent = "TabSize", .Buddy = "SEHeight"},
            {.Kind = K::SpinEdit, .Name = "SEHeight", .Caption = "&Height:", .Place = {70, 66, 80, 22},
             .Parent = "TabSize", .Min = 0, .Max = 32000, .Unbound = kOfTheItem},
            {.Kind = K::CheckBox, .Name = "CBClip", .Caption = "C&lip Text", .Place = {4, 98, 160, 20},
             .Parent = "TabSize", .Unbound = kOfTheItem},
            {.Kind = K::TabSheet, .Name = "TabMargins", .Caption = "Margins", .Parent = "PageItem"},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabLines", .Caption = "Lines", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TOrgSeriesEditor::TOrgSeriesEditor(QWidget* owner) : TOrgSeriesEditor(owner, OrgTable()) {}

// A derived editor passes its own table, which needs the same control names because they are all
// looked up here.
TOrgSeriesEditor::TOrgSeriesEditor(QWidget* owner, const TControlTable& table) : TDuvEditorForm(owner)
{
    BuildControls(table);
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    PageItem = b.Get<QTabWidget>("PageItem");
    TabOptions = b.Control("TabOptions");
    TabNodes = b.Control("TabNodes");
    TabFormat = b.Control("TabFormat");
    TabLines = b.Control("TabLines");
    TabText = b.Control("TabText");
    TabSize = b.Control("TabSize");
    TabMargins = b.Control("TabMargins");
    ComboAlign = b.Get<QComboBox>("ComboAlign");
    CBCursor = b.Get<QComboBox>("CBCursor");
    TreeNodes = b.Get<QTreeWidget>("TreeNodes");
    SBAdd = b.Get<QToolButton>("SBAdd");
    SBDelete = b.Get<QToolButton>("SBDelete");
    CBDefault = b.Get<QCheckBox>("CBDefault");
    CBVisible = b.Get<QCheckBox>("CBVisible");
    CBAuto = b.Get<QCheckBox>("CBAuto");
    CBClip = b.Get<QCheckBox>("CBClip");
    Memo1 = b.Get<QPlainTextEdit>("Memo1");
    BEdit = b.Get<QPushButton>("BEdit");
    BCursor = b.Get<QPushButton>("BCursor");
    SEWidth = b.Get<QSpinBox>("SEWidth");
    SEHeight = b.Get<QSpinBox>("SEHeight");
    // The item's controls are found by their mark. These three buttons carry no such mark in the
    // table and are named one by one.
    chosen_ = TChosenItemControls(b, {kOfTheItem}, {"BEdit", "BCursor", "SBDelete"});
    // The first pages are chosen before any signal is connected, so no handler runs while the form
    // is being built.
    PageControl1->setCurrentWidget(TabOptions);
    PageItem->setCurrentWidget(TabText);
    // Both makers use Series() unchecked; the page handler below visits a page only after it has
    // found a series.
    tabs_.Add(TabFormat, [this](QWidget* tab) { return TFormDuvShape::CreateForShape(this, Series()->Format(), tab); });
    tabs_.Add(TabLines, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pen(), tab); });

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        RunHandler([this] {
            TCustomOrgSeries* series = Series();
            if (!series) return;
            tabs_.Visit(PageControl1->currentWidget());
            // Points added or deleted elsewhere (the data page) show on the way back.
            int nodes = 0;
            // The iterator walks the nodes of every level. Counting the top-level items alone
            // would miss the children and rebuild the tree on each page change.
            for (QTreeWidgetItemIterator it(TreeNodes); *it; ++it) ++nodes;
            if (nodes != series->PointCount()) RebuildTree(SelectedItem());
        });
    });
    // The shape editor's pages are placed in PageItem, so it has to be told when the page changes.
    // There is no shape editor until LoadItem() has met its first item.
    connect(PageItem, &QTabWidget::currentChanged, this, [this] {
        RunHandler([this] {
            if (itemShape_) itemShape_->PC1Change();
        });
    });
    connect(TreeNodes, &QTreeWidget::currentItemChanged, this, [this] { RunHandler([this] { LoadItem(); }); });
    connect(SBAdd, &QToolButton::clicked, this, Guarded(this, &TOrgSeriesEditor::SBAddClick));
    connect(SBDelete, &QToolButton::clicked, this, Guarded(this, &TOrgSeriesEditor::SBDeleteClick));
    connect(CBDefault, &QCheckBox::clicked, this, Guarded(this, &TOrgSeriesEditor::CBDefaultClick));
    connect(BEdit, &QPushButton::clicked, this, Guarded(this, &TOrgSeriesEditor::BEditClick));
    connect(BCursor, &QPushButton::clicked, this, Guarded(this, &TOrgSeriesEditor::BCursorClick));
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        ItemChanged([this](TCustomOrgSeries& series, int item) {
            series.Item(item)->SetText(MemoToItemText(Memo1->toPlainText()));
            series.ManualData = true;
            series.RequestRepaint();
            // The tree shows only the first line: "Sales\nEurope" is listed as "Sales". Changing
            // this one node keeps the tree's open branches and selection, which a rebuild would
            // not.
            if (QTreeWidgetItem* node = TreeNodes->currentItem())
                node->setText(0, Memo1->toPlainText().section('\n', 0, 0));
        });
    });
    connect(ComboAlign, &QComboBox::currentIndexChanged, this, [this](int index) {
        ItemChanged([this, index](TCustomOrgSeries& series, int item) {
            // An index of -1 means no choice. It is turned away before OwnFormat(), so it cannot
            // give the item a format of its own.
            if (index < 0) return;
            OwnFormat(item)->SetTextAlignment(static_cast<TAlignment>(index));
            series.ManualData = true;
        });
    });
    connect(CBCursor, &QComboBox::currentIndexChanged, this, [this] {
        ItemChanged([this](TCustomOrgSeries&, int item) {
            TOrgShape* format = OwnFormat(item);
            format->SetCursor(CursorByName(format->Cursor(), CBCursor->currentText().toStdString()));
        });
    });
    // Qt sends clicked for the user's action and not for setChecked(), so loading an item does not
    // come back here as a change.
    connect(CBVisible, &QCheckBox::clicked, this, [this](bool checked) {
        ItemChanged([this, checked](TCustomOrgSeries& series, int item) {
            OwnFormat(item)->SetVisible(checked);
            series.ManualData = true;
        });
    });
    connect(CBAuto, &QCheckBox::clicked, this, [this](bool checked) {
        ItemChanged([this, checked](TCustomOrgSeries&, int item) { OwnFormat(item)->SetAutoSize(checked); });
    });
    connect(CBClip, &QCheckBox::clicked, this, [this](bool checked) {
        ItemChanged([this, checked](TCustomOrgSeries&, int item) { OwnFormat(item)->SetClipText(checked); });
    });
    // One handler serves both sizes. Typing 120 as the width of an item using the default format
    // gives it its own format, turns automatic size off, unticks the box and sets the width; the
    // height is not written.
    for (QSpinBox* size : {SEWidth, SEHeight})
        connect(size, &QSpinBox::valueChanged, this, [this, size](int value) {
            ItemChanged([this, size, value](TCustomOrgSeries& series, int item) {
                // A size typed in is the item's own: it is measured no more.
                OwnFormat(item)->SetAutoSize(false);
                // SetAutoSize() changes the format only, so the box is unticked here. It is done
                // quietly because the change has already been made.
                SetCheckedQuietly(CBAuto, false);
                if (size == SEWidth)
                    series.Item(item)->SetWidth(value);
                else
                    series.Item(item)->SetHeight(value);
                series.RequestRepaint();
            });
        });
}

// The chart would otherwise go on calling a form that no longer exists.
TOrgSeriesEditor::~TOrgSeriesEditor()
{
    if (TCustomAxisPanel* chart = chart_.Get()) chart->RemoveListener(this);
}

const TControlTable& TOrgSeriesEditor::Table() { return OrgTable(); }

void TOrgSeriesEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    TCustomOrgSeries* series = Series();
    if (!series) return;
    // The form can be shown again for a series in another chart, and then the listener moves with
    // it. When the chart is the same nothing is added, so repeated shows do not register the form
    // twice. A series without a chart still gets its tree, only without news of data changes.
    if (chart_.Get() != series->ParentChart()) {
        if (TCustomAxisPanel* old = chart_.Get()) old->RemoveListener(this);
        chart_ = series->ParentChart();
        if (TCustomAxisPanel* chart = chart_.Get()) chart->AddListener(this);
    }
    RebuildTree(SelectedItem());
}

// Only a data change of the edited series rebuilds the tree; the cast gives null for other kinds
// of event. The selection is looked up by item, so the same node stays selected although its index
// may have moved.
void TOrgSeriesEditor::PanelEvent(TDuvEvent& event)
{
    const auto* seriesEvent = dynamic_cast<TDuvSeriesEvent*>(&event);
    if (seriesEvent && seriesEvent->Event == TSeriesEventKind::DataChanged && seriesEvent->Series == Series())
        RebuildTree(SelectedItem());
}

int TOrgSeriesEditor::SelectedItem() const
{
    // The item loaded last, wherever the series' changes moved it: the tree may not show them yet.
    const TCustomOrgSeries* series = Series();
    // If item 4 was loaded and item 1 is then deleted, this gives 3, while the tree's node still
    // holds 4 until it is rebuilt. Without a series the answer is -1.
    return series ? chosen_.Find(series->Items()) : -1;
}

// This is the index stored when the tree was last built, so it can lag behind the series. Only
// LoadItem() uses it, and it checks the range.
int TOrgSeriesEditor::NodeItem() const
{
    const QTreeWidgetItem* node = TreeNodes->currentItem();
    return node ? node->data(0, Qt::UserRole).toInt() : -1;
}

// The argument is the index of the item to select; -1, or an index no node carries, leaves nothing
// selected.
void TOrgSeriesEditor::RebuildTree(int item)
{
    TCustomOrgSeries* series = Series();
    {
        // Clearing the tree and choosing a node would each signal a new current item. With signals
        // blocked the item is loaded just once, by the call at the end.
        const QSignalBlocker quiet(TreeNodes);
        TreeNodes->clear();
        if (!series) return;
        std::vector<QTreeWidgetItem*> made;
        QTreeWidgetItem* select = nullptr;
        for (const TOrgTreeNode& node : series->TreeNodes()) {
            // Parent is a position in the node list, not an item index, so a parent has to be
            // listed before its children. With parents -1, 0 and 1, the third node hangs under
            // made[1], which hangs under made[0]. Each node must therefore add one entry to made.
            QTreeWidgetItem* parent = node.Parent >= 0 ? made[static_cast<std::size_t>(node.Parent)] : nullptr;
            auto* shown = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeNodes);
            shown->setText(0, QString::fromStdString(node.Caption));
            shown->setData(0, Qt::UserRole, node.Item);
            made.push_back(shown);
            if (node.Item == item) select = shown;
        }
        if (!made.empty()) made.front()->setExpanded(true);
        if (select) {
            // The selected node may lie deep in closed branches, so every branch above it is
            // opened.
            for (QTreeWidgetItem* up = select->parent(); up; up = up->parent()) up->setExpanded(true);
            TreeNodes->setCurrentItem(select);
        }
    }
    const bool points = series->PointCount() > 0;
    TreeNodes->setEnabled(TreeNodes->topLevelItemCount() > 0);
    // Read before setVisible(), which changes the answer. isHidden() tells whether the pages
    // themselves were hidden, even when the whole form is not on screen.
    const bool itemPagesShown = points && PageItem->isHidden();
    PageItem->setVisible(points);
    // The item pages were hidden when the scroll area around this page measured its room.
    if (itemPagesShown) KeepRoomAnew(this);
    CBDefault->setVisible(points);
    SBDelete->setEnabled(points);
    // The tree's signals were blocked above, so the load is called directly. It also clears the
    // item pages when no node was selected.
    LoadItem();
}

// Moves the controls to the tree's current node. Values are set quietly or with signals blocked,
// so that showing an item does not count as editing it.
void TOrgSeriesEditor::LoadItem()
{
    TCustomOrgSeries* series = Series();
    const int item = NodeItem();
    if (!series) return;
    // Besides -1 for no node, this catches an index the tree kept from before items were deleted.
    if (item < 0 || item >= series->Items()->Count()) {
        // Nothing may show an item or take a change for one; nor may the pages keep a format
        // that went with its item.
        chosen_.Show(nullptr);
        ShowItemPages(false);
        // The shape and margin editors are made together, so one test covers both.
        if (itemShape_) {
            itemShape_->RefreshControls(series->Format());
            itemMargins_->RefreshControls(series->Format()->Margins());
        }
        return;
    }
    loadingItem_ = true;
    TOrgItem* orgItem = series->Item(item);
    chosen_.Show(orgItem);
    TOrgShape* shape = series->ItemShape(item);
    // PeekFormat() only looks, while GetFormat() makes a format when there is none. Merely
    // selecting a node must not take it off the default format.
    const bool ownFormat = orgItem->PeekFormat() != nullptr;
    SetCheckedQuietly(CBDefault, !ownFormat);
    {
        const QSignalBlocker quiet(Memo1);
        Memo1->setPlainText(ItemTextToMemo(orgItem->Text()));
    }
    SetValueQuietly(SEWidth, orgItem->Width());
    SetValueQuietly(SEHeight, orgItem->Height());
    SetCheckedQuietly(CBVisible, shape->Visible());
    SetCheckedQuietly(CBAuto, shape->AutoSize());
    SetCheckedQuietly(CBClip, shape->ClipText());
    SetIndexQuietly(ComboAlign, static_cast<int>(shape->TextAlignment()));
    {
        const QSignalBlocker quiet(CBCursor);
        FillCursorCombo(CBCursor, shape->Cursor());
    }
    if (!itemShape_) {
        // The shape pages go once between "Size" and "Margins".
        PageItem->removeTab(PageItem->indexOf(TabMargins));
        itemShape_ = AddShapeEditorTabs(PageItem, shape);
        PageItem->addTab(TabMargins, QString("Margins"));
        itemMargins_ = new TMarginsEditor(TabMargins);
        itemMargins_->SetAlign(alClient);
        EmbedFormWithTag(itemMargins_, TabMargins, shape->Margins());
        // Taking out and adding pages can change the current one, so "Text" is brought to the
        // front again.
        PageItem->setCurrentWidget(TabText);
    }
    // From the second item on the editors already exist, and these calls are what move them to the
    // new item's shape and margins.
    itemShape_->RefreshControls(shape);
    itemMargins_->RefreshControls(shape->Margins());
    ShowItemPages(ownFormat);
    ItemLoaded(item);
    loadingItem_ = false;
}

// "Text" and "Size" always stay. The pages from index 2 on, the shape pages and "Margins", edit
// the format and are shown only for an item that has its own.
void TOrgSeriesEditor::ShowItemPages(bool show)
{
    for (int i = 2; i < PageItem->count(); ++i) PageItem->setTabVisible(i, show);
}

// Every change to an item's format goes through here first, so that it lands on the item's own
// format and not on the one shared by default. It relies on the item having been loaded, since
// LoadItem() creates the two editors used below.
TOrgShape* TOrgSeriesEditor::OwnFormat(int item)
{
    TCustomOrgSeries* series = Series();
    // This has to be asked before GetFormat(), after which a format always exists.
    const bool made = series->Item(item)->PeekFormat() == nullptr;
    TOrgShape* format = series->Item(item)->GetFormat();
    // Ticking "Clip Text" on an item with the default format is such a first change: the default
    // box is unticked, the format pages appear and their editors move to the new format. Later
    // changes skip this.
    if (made) {
        SetCheckedQuietly(CBDefault, false);
        itemShape_->RefreshControls(format);
        itemMargins_->RefreshControls(format->Margins());
        ShowItemPages(true);
    }
    return format;
}

// The change goes to the item last loaded, as its controls show that one, and not to whatever
// index the tree holds. Nothing runs while the form loads, when it is not writable, or when the
// item is no longer in the series.
void TOrgSeriesEditor::ItemChanged(const std::function<void(TCustomOrgSeries&, int)>& change)
{
    RunUnlessLoading(this, [this, &change] {
        const int item = SelectedItem();
        TCustomOrgSeries* series = Series();
        if (!Writable() || item < 0 || item >= series->Items()->Count()) return;
        change(*series, item);
    });
}

// With no item selected the series receives -1. The index it returns is the one selected in the
// rebuilt tree.
void TOrgSeriesEditor::SBAddClick()
{
    if (TCustomOrgSeries* series = Series()) RebuildTree(series->AddItemByHand(SelectedItem()));
}

// The series answers with the index to select next. If no node carries it, RebuildTree() selects
// nothing and the item pages are cleared.
void TOrgSeriesEditor::SBDeleteClick()
{
    TCustomOrgSeries* series = Series();
    const int item = SelectedItem();
    if (series && item >= 0) RebuildTree(series->DeleteItemByHand(item));
}

// The box already has its new state here. Switching may replace the shape in use, so it is asked
// for again afterwards and both editors are moved to it before the format pages are shown or
// hidden.
void TOrgSeriesEditor::CBDefaultClick()
{
    ItemChanged([this](TCustomOrgSeries& series, int item) {
        const bool useDefault = CBDefault->isChecked();
        series.UseDefaultFormat(item, useDefault);
        TOrgShape* format = series.ItemShape(item);
        itemShape_->RefreshControls(format);
        itemMargins_->RefreshControls(format->Margins());
        ShowItemPages(!useDefault);
    });
}

void TOrgSeriesEditor::BEditClick()
{
    TStringList lines;
    lines.SetText(Memo1->toPlainText().toStdString());
    if (!EditStrings(this, lines, false)) return;
    QString text = QString::fromStdString(lines.Text());
    // A string list ends every line with a break, so "A\nB" comes back as "A\r\nB\r\n". It is
    // turned into "A\nB\n", and then the last break is dropped. Only one is removed, so a blank
    // last line the user typed is kept.
    text.replace("\r\n", "\n");
    if (text.endsWith('\n')) text.chop(1);
    // Signals stay on here: the memo's own handler stores the text in the item and updates the
    // tree. A cancelled dialog has already returned above.
    Memo1->setPlainText(text);
}

void TOrgSeriesEditor::BCursorClick()
{
    ItemChanged([this](TCustomOrgSeries&, int item) {
        TOrgShape* format = OwnFormat(item);
        format->SetCursor(TMouseCursorEdit::EditCursor(nullptr, format->Cursor()));
        // The cursor is already stored, so the list is refilled without its handler storing it
        // again.
        const QSignalBlocker quiet(CBCursor);
        FillCursorCombo(CBCursor, format->Cursor());
    });
}

void DuvOrgSeriesEditorInitialization()
{
    // The form's table names this control class, so the class must be known before such a form is
    // created.
    RegisterControlClass("TOrgTreeView", &MakeTreeView);
    RegisterEditorFormClass("TOrgSeriesEditor", &CreateEditorFormOf<TOrgSeriesEditor>, &TOrgSeriesEditor::Table());
}

void DuvOrgSeriesEditorFinalization()
{
    // The form goes first, as its table still refers to the tree control.
    UnregisterEditorFormClass("TOrgSeriesEditor");
    UnregisterControlClass("TOrgTreeView");
}
