/*
 * Shows one part of the chart editor at a time beside a tree, by lifting a sheet, or the inner
 * part of a page, out of its tab control. BuildTree makes the nodes from the visible tabs and the
 * chart, then hands the first choice to TreeChange. TreeChange sorts the node by kind, has
 * PutBackAll undo the last move, and has MoveIntoClient make the next one. Those two share the
 * stack moved_, while treeMoving_ turns away a nested TreeChange. A null treeClient_ means tree
 * mode is off, so BuildTree has to run before a node can show anything.
 */
#include "chart/editor/DuvEditChaTree.h"

#include <QApplication>
#include <QBoxLayout>
#include <QChildEvent>
#include <QFrame>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <vector>

#include "chart/editor/DuvLisB.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/FormTable.h"

namespace {

constexpr int kNodeKindRole = Qt::UserRole;
constexpr int kNodeDataRole = Qt::UserRole + 1;

// Keeps whatever it holds filling it, as a client-aligned control would, also when the page
// form it came from lays its controls out again.
class TTreeClientPanel : public QFrame {
public:
    explicit TTreeClientPanel(QWidget* parent) : QFrame(parent) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        // Child windows such as dialogs are left out: they have this panel as parent but place
        // themselves on the screen.
        for (QObject* child : children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) widget->setGeometry(rect());
    }
    void childEvent(QChildEvent* event) override
    {
        QFrame::childEvent(event);
        // The child may still be under construction when it is added, so nothing is done here
        // beyond what a plain QObject allows. The filter then sees its later moves and resizes.
        if (event->added()) event->child()->installEventFilter(this);
        if (event->removed()) event->child()->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The comparison with rect() also ends the recursion: setGeometry sends a new Move or
        // Resize through this filter, and by then the geometry already matches.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && widget &&
            widget->parentWidget() == this && !widget->isWindow() && widget->geometry() != rect())
            widget->setGeometry(rect());
        return QFrame::eventFilter(watched, event);
    }
};

// Without a parent the node becomes a top one of the tree. The pointer is kept as a bare number,
// so its type is lost: chart objects have to be passed as TObject*, because TreeNodeObject reads
// them back as exactly that, and a cast from another base could give a different address.
QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, QTreeWidget* tree, const std::string& caption,
                         TChartEditForm::TTreeNodeKind kind, const void* data)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, QString::fromStdString(caption));
    node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    node->setData(0, kNodeKindRole, static_cast<int>(kind));
    node->setData(0, kNodeDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    return node;
}

const void* NodeData(const QTreeWidgetItem* node)
{
    return node ? reinterpret_cast<const void*>(node->data(0, kNodeDataRole).value<quintptr>()) : nullptr;
}

}  // namespace

TChartEditForm::TTreeNodeKind TChartEditForm::TreeNodeKind(const QTreeWidgetItem* node)
{
    return static_cast<TTreeNodeKind>(node->data(0, kNodeKindRole).toInt());
}

// Gives null for a missing node and for chart objects, so callers can use it as the test for "is
// this a sheet node" while they climb the tree.
QWidget* TChartEditForm::TreeNodeSheet(const QTreeWidgetItem* node)
{
    if (!node || TreeNodeKind(node) != TTreeNodeKind::Sheet) return nullptr;
    return static_cast<QWidget*>(const_cast<void*>(NodeData(node)));
}

TObject* TChartEditForm::TreeNodeObject(const QTreeWidgetItem* node)
{
    if (!node || TreeNodeKind(node) == TTreeNodeKind::Sheet) return nullptr;
    return static_cast<TObject*>(const_cast<void*>(NodeData(node)));
}

// Adds the scroll bar's width to the designed one: a page designed 400 wide with a bar of 16 asks
// for 416. Without a registered table the answer is 0.
int TChartEditForm::SeriesPageRoom() const
{
    // The series page scrolls down in its part: its designed width beside the vertical bar, so a
    // series' pages designed for it do not scroll across too.
    const TControlTable* page = FindControlTable("FormDuvSeries");
    if (!page) return 0;
    return page->DesignClient.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TChartEditForm::BuildTree()
{
    TCustomChart* chart = Chart();
    TreeSplitter->show();
    // Has to be read before the resize below, since LeaveTreeMode returns the window to this
    // width.
    widthWithoutTree_ = width();
    Tree->resize(treeWidth_, Tree->height());
    MainPage->hide();
    treeClient_ = new TTreeClientPanel(this);
    treeClient_->setObjectName(QStringLiteral("TreeClient"));
    treeClient_->setAccessibleName(QStringLiteral("Chart part"));
    treeClient_->show();
    roomAdded_ = 0;
    resize(widthWithoutTree_ + Tree->width() + TreeSplitter->width(), height());
    AddRoom(SeriesPageRoom() - widthWithoutTree_);
    LayOutTree();
    // Stays in force to the end of the method, so neither clearing nor the first setCurrentItem
    // reaches the tree's listeners. That is why TreeChange is called by hand at the end.
    const QSignalBlocker quiet(Tree);
    Tree->clear();
    // The old nodes went with clear(). A pointer stays null when its sheet's tab is hidden, and
    // the methods that add or remove child nodes test for that.
    seriesNode_ = toolsNode_ = animationsNode_ = nullptr;
    using K = TTreeNodeKind;
    auto shown = [](QTabWidget* pages, QWidget* sheet) { return pages->isTabVisible(pages->indexOf(sheet)); };

    if (shown(SubPage, TabSeriesList) || shown(MainPage, TabSeries)) {
        seriesNode_ = AddNode(nullptr, Tree, SubPage->tabText(SubPage->indexOf(TabSeriesList)).toStdString(), K::Sheet,
                              TabSeriesList);
        FillSeriesNodes();
        // Up to 10 series the node starts open; from 11 on it starts closed, so a long list does
        // not push the other parts out of view.
        seriesNode_->setExpanded(chart->CountSeries() < 11);
    }
    bool anySheet = false;
    for (int i = 1; i < SubPage->count(); ++i) anySheet = anySheet || SubPage->isTabVisible(i);
    if (anySheet) {
        QTreeWidgetItem* chartNode =
            AddNode(nullptr, Tree, MainPage->tabText(MainPage->indexOf(TabChart)).toStdString(), K::Sheet, SubPage);
        // Index 0 is passed over here and in the test above; the series list has its own top node.
        for (int i = 1; i < SubPage->count(); ++i) {
            if (!SubPage->isTabVisible(i)) continue;
            QWidget* sheet = SubPage->widget(i);
            QTreeWidgetItem* node = AddNode(chartNode, Tree, SubPage->tabText(i).toStdString(), K::Sheet, sheet);
            if (sheet == TabAxis) {
                auto addAxis = [&](TChartAxis* axis, const std::string& caption) {
                    // Sub axes hang under the node of their axis, so the parent of a sub axis node
                    // is of the Axis kind too. PopupTreePopup tells the two apart by this, and
                    // TreeChange climbs past it to the sheet.
                    QTreeWidgetItem* axisNode = AddNode(node, Tree, caption, K::Axis, static_cast<TObject*>(axis));
                    if (TChartCustomAxes* subs = axis->PeekSubAxes())
                        for (int s = 0; s < subs->Count(); ++s)
                            AddNode(axisNode, Tree, "SubAxis " + std::to_string(s), K::Axis,
                                    static_cast<TObject*>(subs->GetAxis(s)));
                };
                addAxis(chart->LeftAxis(), DuvMsgLeftAxis);
                addAxis(chart->RightAxis(), DuvMsgRightAxis);
                addAxis(chart->TopAxis(), DuvMsgTopAxis);
                addAxis(chart->BottomAxis(), DuvMsgBottomAxis);
                addAxis(chart->DepthAxis(), DuvMsgDepthRightAxis);
                addAxis(chart->DepthTopAxis(), DuvMsgDepthTopAxis);
                if (TChartCustomAxes* custom = chart->CustomAxes())
                    for (int c = 0; c < custom->Count(); ++c) addAxis(custom->GetAxis(c), "Custom " + std::to_string(c));
            } else if (sheet == TabTitle) {
                const std::pair<TChartTitle*, std::string> titles[] = {
                    {chart->Title(), DuvMsgTitle}, {chart->SubTitle(), DuvMsgSubTitle},
                    {chart->SubFoot(), DuvMsgSubFoot}, {chart->Foot(), DuvMsgFooter}};
                for (const auto& [title, caption] : titles)
                    AddNode(node, Tree, caption, K::Title, static_cast<TObject*>(title));
            } else if (sheet == TabWalls) {
                const std::pair<TObject*, const char*> walls[] = {
                    {chart->LeftWall(), "Left"}, {chart->RightWall(), "Right"},
                    {chart->BottomWall(), "Bottom"}, {chart->BackWall(), "Back"}};
                for (const auto& [wall, caption] : walls) AddNode(node, Tree, TranslateString(caption), K::Wall, wall);
            }
        }
        chartNode->setExpanded(true);
    }
    for (int i = 2; i < MainPage->count(); ++i) {
        if (!MainPage->isTabVisible(i)) continue;
        QWidget* sheet = MainPage->widget(i);
        QTreeWidgetItem* node = AddNode(nullptr, Tree, MainPage->tabText(i).toStdString(), K::Sheet, sheet);
        const bool animations = sheet == TabAnimations;
        // Sheets other than the tools and animations ones have no child nodes, and the pointer set
        // next must not take them.
        if (sheet != TabTools && !animations) continue;
        (animations ? animationsNode_ : toolsNode_) = node;
        TChartTools* list = animations ? static_cast<TChartTools*>(chart->Animations()) : chart->Tools();
        for (int t = 0; list && t < list->Count(); ++t) {
            TDuvCustomTool* tool = list->GetTool(t);
            if (tool->ShowInEditor)
                AddNode(node, Tree, tool->GetDescription(), animations ? K::Animation : K::Tool,
                        static_cast<TObject*>(tool));
        }
    }
    if (seriesNode_) {
        Tree->setCurrentItem(seriesNode_);
        TreeChange(seriesNode_);
    }
    Tree->setFocus();
}

// Deletes and remakes the children of the series node with the tree's signals held, so the part
// shown beside the tree does not change by this call. Series with ShowInEditor off get a node only
// while the chart is being designed.
void TChartEditForm::FillSeriesNodes()
{
    if (!seriesNode_ || !Chart()) return;
    const QSignalBlocker quiet(Tree);
    const bool wasCurrent = Tree->currentItem() && Tree->currentItem()->parent() == seriesNode_;
    // The chosen series keeps its node chosen; one that went leaves the "Series" node chosen.
    const TObject* current = wasCurrent ? TreeNodeObject(Tree->currentItem()) : nullptr;
    qDeleteAll(seriesNode_->takeChildren());
    // Done before the new nodes come, so that when the chosen series is no longer found the choice
    // rests on the parent and not on whatever item Qt picked during the removal.
    if (wasCurrent) Tree->setCurrentItem(seriesNode_);
    TCustomChart* chart = Chart();
    const bool designing = (chart->ComponentState() & csDesigning) != 0;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* series = chart->GetSeries(i);
        if (!series->ShowInEditor && !designing) continue;
        QTreeWidgetItem* node = AddNode(seriesNode_, Tree, SeriesTitleOrName(*series, true), TTreeNodeKind::Series,
                                        static_cast<TObject*>(series));
        if (current == static_cast<TObject*>(series)) Tree->setCurrentItem(node);
    }
}

// Returns false when tree mode is off or the series has no node, so the caller can tell that
// nothing was chosen.
bool TChartEditForm::SelectSeriesNode(const TCustomChartSeries* series)
{
    if (!treeClient_ || !seriesNode_ || !series) return false;
    // A differing count shows that the nodes lag behind the series list, so they are remade before
    // the search.
    if (seriesNode_->childCount() != LBSeries->count()) FillSeriesNodes();
    for (int i = 0; i < seriesNode_->childCount(); ++i) {
        QTreeWidgetItem* node = seriesNode_->child(i);
        if (TreeNodeObject(node) != static_cast<const TObject*>(series)) continue;
        seriesNode_->setExpanded(true);
        // Choosing the item that is already current emits no change, so the page is shown again by
        // a direct call.
        if (Tree->currentItem() == node)
            TreeChange(node);
        else
            Tree->setCurrentItem(node);
        return true;
    }
    return false;
}

// Places tree, splitter and client panel side by side at the height of the hidden MainPage. With a
// tree of 150, a splitter of 4 and a form of 700, the client starts at 154 and is 546 wide; in a
// form narrower than 154 its width stops at 0.
void TChartEditForm::LayOutTree()
{
    if (!treeClient_) return;
    // The pages keep their place from the table; the tree takes the left of it.
    const QRect pages = MainPage->geometry();
    Tree->setGeometry(0, pages.top(), Tree->width(), pages.height());
    TreeSplitter->setGeometry(Tree->width(), pages.top(), TreeSplitter->width(), pages.height());
    const int left = Tree->width() + TreeSplitter->width();
    treeClient_->setGeometry(left, pages.top(), std::max(0, width() - left), pages.height());
}

// Records where the part comes from before taking it away, as a tab (page control, index, caption,
// visibility) or as a plain child (parent, geometry). PutBackAll must have run before, or a second
// part would cover the first in the panel.
void TChartEditForm::MoveIntoClient(QWidget* part)
{
    TMovedPart moved{part, nullptr, -1, {}, true, part->parentWidget(), part->geometry()};
    for (QTabWidget* pages : {MainPage, SubPage}) {
        const int index = pages->indexOf(part);
        if (index < 0) continue;
        moved.Pages = pages;
        moved.Index = index;
        moved.Caption = pages->tabText(index);
        moved.TabVisible = pages->isTabVisible(index);
        pages->removeTab(index);
    }
    moved_.push_back(moved);
    part->setParent(treeClient_);
    part->setGeometry(treeClient_->rect());
    // setParent hides a widget, so it has to be shown again.
    part->show();
    GrowToFit(treeClient_, NeededSize(part));
}

// Undoes the recorded moves, last one first, so that each tab index fits the state it was taken
// in. The page indexes are read again at the end because taking tabs out and putting them in can
// shift the current one.
void TChartEditForm::PutBackAll()
{
    // Restores the former value rather than false: TreeChange calls this in the middle of its own
    // move and needs the flag to stay set afterwards.
    const TScopeGuard done([this, was = treeMoving_] { treeMoving_ = was; });
    treeMoving_ = true;
    while (!moved_.empty()) {
        const TMovedPart moved = moved_.back();
        moved_.pop_back();
        if (moved.Pages) {
            // The index is cut to the tabs there are: a part recorded at 5 goes to 3 when the
            // control now holds three. Visibility comes after, since a newly inserted tab is
            // visible.
            moved.Pages->insertTab(std::min(moved.Index, moved.Pages->count()), moved.Part, moved.Caption);
            moved.Pages->setTabVisible(moved.Pages->indexOf(moved.Part), moved.TabVisible);
        } else if (moved.Parent) {
            moved.Part->setParent(moved.Parent);
            if (auto* box = qobject_cast<QBoxLayout*>(moved.Parent->layout()))
                box->addWidget(moved.Part, 1);
            else
                moved.Part->setGeometry(moved.Geometry);
            moved.Part->show();
        }
    }
    if (seriesListTabHidden_) SubPage->setTabVisible(SubPage->indexOf(TabSeriesList), true);
    seriesListTabHidden_ = false;
    lastMain_ = MainPage->currentIndex();
    lastSub_ = SubPage->currentIndex();
}

// Runs in three ways: a sheet node shows the whole sheet, a series node shows the series page for
// that series, and any other node shows its object through ShowTreeObject.
void TChartEditForm::TreeChange(QTreeWidgetItem* node)
{
    if (!node || !treeClient_ || treeMoving_) return;
    // Made after the test above, so a nested call that is turned away does not clear the flag of
    // the outer one. It also covers the early returns below and the flag ShowTreeObject leaves
    // set.
    const TScopeGuard done([this] { treeMoving_ = false; });
    using K = TTreeNodeKind;
    QWidget* sheet = TreeNodeSheet(node);
    if (sheet == SubPage) {
        treeMoving_ = true;
        PutBackAll();
        MoveIntoClient(SubPage);
        // The series list has its own node, so its tab is hidden while SubPage shows as a whole.
        // The old visibility is kept so PutBackAll does not reveal a tab that was hidden before.
        seriesListTabHidden_ = SubPage->isTabVisible(SubPage->indexOf(TabSeriesList));
        SubPage->setTabVisible(SubPage->indexOf(TabSeriesList), false);
        treeMoving_ = false;
        SubPageChange();
    } else if (sheet) {
        treeMoving_ = true;
        PutBackAll();
        // The sheet is found among the tabs here because PutBackAll has just returned it; while in
        // the client panel it belongs to neither control.
        QTabWidget* pages = MainPage->indexOf(sheet) >= 0 ? MainPage : SubPage;
        if (pages->indexOf(sheet) < 0) return;
        pages->setCurrentWidget(sheet);
        (pages == MainPage ? lastMain_ : lastSub_) = pages->currentIndex();
        // The flag is lowered for the change handler alone, which would otherwise do nothing. The
        // sheet is still in its page control then, and it moves only after the handler is through.
        treeMoving_ = false;
        if (pages == MainPage)
            MainPageChange();
        else
            SubPageChange();
        treeMoving_ = true;
        MoveIntoClient(sheet);
        if (sheet == TabSeriesList) {
            // A node reached by the tree's own keys keeps the keys in the tree: the next arrow
            // goes on to the next node, not into the series list.
            if (!Tree->hasFocus()) LBSeries->setFocus();
            LBSeries->viewport()->update();
            UpdateGroupsPanel();
        }
    } else if (TreeNodeKind(node) == K::Series) {
        // Asked before anything moves, so a refusal leaves the shown part where it is.
        if (seriesPage_ && !seriesPage_->PageSeriesChanging()) return;
        treeMoving_ = true;
        PutBackAll();
        LBSeries->SelectSeries(dynamic_cast<TChartSeries*>(TreeNodeObject(node)));
        if (MainPage->indexOf(TabSeries) < 0 && TabSeries->parentWidget() != PanBot) PutSeriesSheetBack();
        MoveIntoClient(TabSeries);
        ShowSeriesPage();
    } else if (QTreeWidgetItem* parent = node->parent()) {
        // A chart object's node shows the object on the page of its kind.
        while (parent->parent() && !TreeNodeSheet(parent)) parent = parent->parent();
        ShowTreeObject(TreeNodeObject(node), TreeNodeSheet(parent));
    }
}

// Moves only the part of the page that edits the object, or the whole sheet when the page cannot
// show the object or names no part. Leaves treeMoving_ set on return; the guard in TreeChange
// clears it.
void TChartEditForm::ShowTreeObject(TObject* object, QWidget* sheet)
{
    treeMoving_ = true;
    PutBackAll();
    QTabWidget* pages = MainPage->indexOf(sheet) >= 0 ? MainPage : SubPage;
    if (!sheet || pages->indexOf(sheet) < 0) return;
    pages->setCurrentWidget(sheet);
    (pages == MainPage ? lastMain_ : lastSub_) = pages->currentIndex();
    auto* page = dynamic_cast<TChartEditorPage*>(EnsurePageForm(sheet));
    QWidget* part = page && page->ShowObject(object) ? page->ObjectPart() : nullptr;
    MoveIntoClient(part ? part : sheet);
}

// Makes the page form of a sheet at first need and may still return null. A sheet of SubPage has
// to be back among its tabs, because the test goes by its index there.
TDuvEditorForm* TChartEditForm::EnsurePageForm(QWidget* sheet)
{
    if (sheet == TabTools || sheet == TabAnimations) {
        EnterToolsPage(sheet == TabAnimations);
        return sheet == TabAnimations ? animationsForm_ : toolsForm_;
    }
    if (Chart() && SubPage->indexOf(sheet) > 0 && !PageForm(sheet)) CreateSubPageForm(sheet);
    return PageForm(sheet);
}

void TChartEditForm::AddToolNode(bool animation, TObject* object, const std::string& caption)
{
    QTreeWidgetItem* parent = animation ? animationsNode_ : toolsNode_;
    if (!parent || !object) return;
    const QSignalBlocker quiet(Tree);
    AddNode(parent, Tree, caption, animation ? TTreeNodeKind::Animation : TTreeNodeKind::Tool, object);
}

void TChartEditForm::RemoveToolNode(TObject* object)
{
    for (QTreeWidgetItem* parent : {animationsNode_, toolsNode_})
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            if (TreeNodeObject(parent->child(i)) != object) continue;
            const QSignalBlocker quiet(Tree);
            // The choice goes to the parent before the node does, so Qt does not settle on a
            // neighbour by itself. The signals are held, so no page is opened by the removal.
            if (Tree->currentItem() == parent->child(i)) Tree->setCurrentItem(parent);
            delete parent->takeChild(i);
            return;
        }
}

// Offers adding on an axis and deleting on a sub axis, which keeps the nesting to one level: the
// left axis has a sheet as parent and gets "Add", while "SubAxis 0" has an axis as parent and gets
// "Delete".
void TChartEditForm::PopupTreePopup()
{
    QTreeWidgetItem* node = Tree->currentItem();
    const bool axis = node && TreeNodeKind(node) == TTreeNodeKind::Axis;
    const bool sub = axis && node->parent() && TreeNodeKind(node->parent()) == TTreeNodeKind::Axis;
    Item(PopupTree, "&Add Sub Axis")->setVisible(axis && !sub);
    Item(PopupTree, "&Delete Sub Axis")->setVisible(sub);
}

void TChartEditForm::AddSubAxisClick()
{
    QTreeWidgetItem* node = Tree->currentItem();
    auto* axis = node ? dynamic_cast<TChartAxis*>(TreeNodeObject(node)) : nullptr;
    if (!axis) return;
    TChartCustomAxes* subs = axis->GetSubAxes();
    TChartAxis* sub = subs->AddAxis();
    // The count already includes the new axis, so the first one is named "SubAxis 0", as BuildTree
    // would name it.
    QTreeWidgetItem* subNode = AddNode(node, Tree, "SubAxis " + std::to_string(subs->Count() - 1),
                                       TTreeNodeKind::Axis, static_cast<TObject*>(sub));
    Tree->setCurrentItem(subNode);
}

void TChartEditForm::DeleteSubAxisClick()
{
    QTreeWidgetItem* node = Tree->currentItem();
    auto* sub = node ? dynamic_cast<TChartAxis*>(TreeNodeObject(node)) : nullptr;
    if (!sub || !node->parent()) return;
    // The parent first, so no page keeps editing the axis that goes.
    Tree->setCurrentItem(node->parent());
    // Deleting the item also takes it out of its parent. It goes before the axis, so no node is
    // left holding a freed object.
    delete node;
    delete sub;
}

// The way back from the page controls to the tree: finds the node of a sheet that was brought up
// by other means and makes it current.
void TChartEditForm::SelectTreeNode(const QWidget* sheet)
{
    if (!treeClient_ || treeMoving_ || !sheet) return;
    // A chosen object's node stays chosen while its page shows.
    for (QTreeWidgetItem* node = Tree->currentItem(); node; node = node->parent())
        if (TreeNodeSheet(node)) {
            if (TreeNodeSheet(node) == sheet) return;
            break;
        }
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (TreeNodeSheet(*it) == sheet) {
            Tree->setCurrentItem(*it);
            return;
        }
}

// Joins the client panel into the Tab order as Tree, the panel's controls, then BClose, and the
// same backwards. It answers only at the seams; null leaves the step to the default order.
QWidget* TChartEditForm::TreeTabTarget(const QWidget* from, bool next) const
{
    if (!treeClient_ || !from) return nullptr;
    std::vector<QWidget*> stops;
    // The focus chain is a ring, so the walk ends when it comes round to the panel. Widgets with a
    // focus proxy are passed over, as they hand the focus to another one.
    for (QWidget* w = treeClient_->nextInFocusChain(); w && w != treeClient_; w = w->nextInFocusChain())
        if (treeClient_->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            stops.push_back(w);
    if (stops.empty()) return nullptr;
    const bool closeTakes = BClose->isVisible() && BClose->isEnabled();
    if (next && from == Tree) return stops.front();
    if (!next && from == stops.front()) return Tree;
    if (next && from == stops.back() && closeTakes) return BClose;
    if (!next && from == BClose) return stops.back();
    return nullptr;
}

bool TChartEditForm::focusNextPrevChild(bool next)
{
    if (QWidget* target = TreeTabTarget(QApplication::focusWidget(), next)) {
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return TDuvEditorForm::focusNextPrevChild(next);
}

void TChartEditForm::LeaveTreeMode()
{
    if (!treeClient_) return;
    {
        const QSignalBlocker quiet(Tree);
        // Has to come before the panel is deleted, since a widget deletes its children and the
        // sheet inside would go with it.
        PutBackAll();
    }
    delete treeClient_;
    treeClient_ = nullptr;
    Tree->hide();
    TreeSplitter->hide();
    MainPage->show();
    resize(widthWithoutTree_, height());
    roomAdded_ = 0;
}
