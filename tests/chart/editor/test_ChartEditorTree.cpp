// The chart editor's navigation tree offscreen: the nodes of a fixed chart, what choosing each
// kind of node shows, the series nodes following the list, and leaving the tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTabBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <QTreeWidget>

#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvEdiTitl.h"
#include "chart/editor/DuvEdiWall.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvToolsGallery.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/RuRazaziSeries.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

namespace {

using editortest::TTestSeriesPage;
using Kind = TChartEditForm::TTreeNodeKind;

// The description becomes the caption of the tool's node. Two classes with different descriptions
// let the tests tell nodes apart and check their order.
class TTreeTestTool : public TDuvCustomTool {
    QB_CLASS(TTreeTestTool, TDuvCustomTool)
public:
    using TDuvCustomTool::TDuvCustomTool;
    std::string GetDescription() const override { return "Tree test tool"; }
};

class TOtherTreeTestTool : public TDuvCustomTool {
    QB_CLASS(TOtherTreeTestTool, TDuvCustomTool)
public:
    using TDuvCustomTool::TDuvCustomTool;
    std::string GetDescription() const override { return "Other test tool"; }
};

// Play does nothing, since the tree only needs the group to exist and to have a description.
class TTreeTestAnimation : public TDuvCustomAnimation {
    QB_CLASS(TTreeTestAnimation, TDuvCustomAnimation)
public:
    using TDuvCustomAnimation::TDuvCustomAnimation;
    std::string GetDescription() const override { return "Tree test animation"; }
    void Play() override {}
};

// The animations page as tree mode sees it: it shows the group it is given in its editor panel.
class TTreeAnimationsPage : public TDuvEditorForm, public TChartEditorPage {
public:
    // The form is made through the class registry, not by the test, so the constructor leaves its
    // address in Last as the test's way to reach it.
    explicit TTreeAnimationsPage(QWidget* owner) : TDuvEditorForm(owner), Panel(new QWidget(this))
    {
        Panel->setAccessibleName("Animation editor");
        Last = this;
    }
    // Records the object even when it refuses it, so a test can see what was handed over; only an
    // animation is accepted.
    bool ShowObject(TObject* object) override
    {
        Shown = object;
        return dynamic_cast<TDuvCustomAnimation*>(object) != nullptr;
    }
    // The part of the page that tree mode moves into its client panel while a group is chosen.
    QWidget* ObjectPart() const override { return Panel; }
    QWidget* Panel;
    TObject* Shown = nullptr;
    // Cleared by ~TScopedTreeAnimations and not by the page itself, so it may be read only while
    // the form holding the page is alive.
    static inline TTreeAnimationsPage* Last = nullptr;
};

// The test animation class and the page above under the animations page's name, for its life.
struct TScopedTreeAnimations {
    TScopedTreeAnimations()
    {
        // Copies the entry found instead of keeping the pointer, because the next line registers
        // another class under the same name.
        if (const TEditorFormClass* found = FindEditorFormClass("TFormDuvAnimations")) before = *found;
        RegisterEditorFormClass("TFormDuvAnimations", &CreateEditorFormOf<TTreeAnimationsPage>);
        GetAnimationToolClassList().Add(&TTreeTestAnimation::StaticClass());
    }
    // Undoes the constructor: the test's page goes first, then a page class registered earlier
    // under that name, if there was one, comes back with its own creator and table.
    ~TScopedTreeAnimations()
    {
        GetAnimationToolClassList().Remove(&TTreeTestAnimation::StaticClass());
        UnregisterEditorFormClass("TFormDuvAnimations");
        if (before) RegisterEditorFormClass(before->Name, before->Create, before->Table);
        TTreeAnimationsPage::Last = nullptr;
    }
    std::optional<TEditorFormClass> before;
};

// Registers both test tools for its life. Used after TScopedNoClasses, it makes them the only tool
// classes, so the tree does not depend on which tools the test program registers elsewhere.
struct TScopedTreeToolClasses {
    TScopedTreeToolClasses()
    {
        GetToolClassList().Add(&TTreeTestTool::StaticClass());
        GetToolClassList().Add(&TOtherTreeTestTool::StaticClass());
    }
    ~TScopedTreeToolClasses()
    {
        GetToolClassList().Remove(&TOtherTreeTestTool::StaticClass());
        GetToolClassList().Remove(&TTreeTestTool::StaticClass());
    }
};

// Empties the tool and animation class lists for its life.
struct TScopedNoClasses {
    // Takes entry 0 until each list is empty, since every removal moves the remaining entries up.
    // The pairs are kept in the order found, with the list each class came from.
    TScopedNoClasses()
    {
        for (TDuvToolTypes* list : {&GetToolClassList(), &GetAnimationToolClassList()})
            while (list->Count() > 0) {
                kept.emplace_back(list, list->ToolClassAt(0));
                list->Remove(kept.back().second);
            }
    }
    // Adds the classes back in the order they were taken. An object that registers test classes
    // has to be declared after this one, so that it is destroyed first and its classes are gone by
    // now.
    ~TScopedNoClasses()
    {
        for (auto [list, cls] : kept) list->Add(cls);
    }
    std::vector<std::pair<TDuvToolTypes*, const TClassInfo*>> kept;
};

// One line of the flattened tree. A sub-axis lies three levels deep under Chart, Axis and Left
// Axis, so its caption starts with six spaces: "      SubAxis 0".
struct TNode {
    std::string Caption;  // indented two spaces per level
    Kind NodeKind;
    // The address of the node's sheet or, without a sheet, of its chart object; only identity is
    // compared.
    const void* Data;
    bool operator==(const TNode&) const = default;
};

// Found by the test library through the namespace of TNode, so a failed comparison prints
// captions, kinds and addresses instead of raw bytes.
void PrintTo(const TNode& node, std::ostream* out)
{
    *out << '"' << node.Caption << "\" kind " << static_cast<int>(node.NodeKind) << " data " << node.Data;
}

// Lists the tree from top to bottom, each parent before its children, collapsed nodes included, so
// the result can be compared with a plain list.
std::vector<TNode> Nodes(QTreeWidget* tree)
{
    std::vector<TNode> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The depth is the number of parents: 0 for "Series", 1 for a series below it.
        int depth = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
        const void* data = TChartEditForm::TreeNodeSheet(*it) ? static_cast<const void*>(TChartEditForm::TreeNodeSheet(*it))
                                                              : static_cast<const void*>(TChartEditForm::TreeNodeObject(*it));
        nodes.push_back({std::string(2 * depth, ' ') + (*it)->text(0).toStdString(), TChartEditForm::TreeNodeKind(*it), data});
    }
    return nodes;
}

// Compares the whole caption without indentation and returns the first match from the top, or
// null. "Left" therefore finds the wall and not "Left Axis", and charts in these tests need
// distinct captions for the nodes they look up.
QTreeWidgetItem* Node(QTreeWidget* tree, const std::string& caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).toStdString() == caption) return *it;
    return nullptr;
}

// Converts to TObject first and to void only then. TreeNodeObject gives a TObject pointer, and
// with several base classes a direct conversion from the derived class could yield a different
// address.
const void* Obj(TObject* object) { return object; }

// One row of the groups list as the user sees it: its caption and its check box.
struct Row {
    std::string Text;
    Qt::CheckState State;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.Text << ':' << row.State; }

class EditorTree : public editortest::ChartEditorFixture {
protected:
    // Switches tree mode on before running the caller's own settings, so those can still change
    // it. The caller owns the form; an empty function means no further settings.
    std::unique_ptr<TChartEditForm> OpenTree(const std::function<void(TChartEditForm&)>& configure = {})
    {
        return Open([&](TChartEditForm& form) {
            form.SetTreeMode(true);
            if (configure) configure(form);
        });
    }
};

}  // namespace

TEST_F(EditorTree, AFixedChartGivesItsNodes)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    TChartAxis* sub = chart->LeftAxis()->GetSubAxes()->AddAxis();
    TChartAxis* custom = chart->CustomAxes()->AddAxis();
    // Two passes over the same chart: without any tool class there must be no "Tools" node, with
    // two classes and a tool of each it must stand between "Data" and "Export".
    for (const bool tools : {false, true}) {
        SCOPED_TRACE(tools ? "two tools" : "no tool classes");
        // Declared before the test classes, so at the end of the pass those are unregistered first
        // and the original classes come back to empty lists.
        TScopedNoClasses none;
        // Optional, so that the classes are registered in the second pass only and still stay
        // registered until that pass ends.
        std::optional<TScopedTreeToolClasses> classes;
        TDuvCustomTool *first = nullptr, *second = nullptr;
        if (tools) {
            classes.emplace();
            first = chart->Tools()->CreateTool(TTreeTestTool::StaticClass());
            second = chart->Tools()->CreateTool(TOtherTreeTestTool::StaticClass());
        }
        auto form = OpenTree();
        // The "Chart" node stands for the inner page control as a whole and not for TabChart, the
        // sheet that holds it.
        QWidget* subPage = form->SubPage;
        std::vector<TNode> expected = {
            {"Series", Kind::Sheet, form->TabSeriesList},
            {"  A", Kind::Series, Obj(a)},
            {"  B", Kind::Series, Obj(b)},
            {"Chart", Kind::Sheet, subPage},
            {"  General", Kind::Sheet, form->TabGeneral},
            {"  Axis", Kind::Sheet, form->TabAxis},
            {"    Left Axis", Kind::Axis, Obj(chart->LeftAxis())},
            {"      SubAxis 0", Kind::Axis, Obj(sub)},
            {"    Right Axis", Kind::Axis, Obj(chart->RightAxis())},
            {"    Top Axis", Kind::Axis, Obj(chart->TopAxis())},
            {"    Bottom Axis", Kind::Axis, Obj(chart->BottomAxis())},
            {"    Depth Right", Kind::Axis, Obj(chart->DepthAxis())},
            {"    Depth Top", Kind::Axis, Obj(chart->DepthTopAxis())},
            {"    Custom 0", Kind::Axis, Obj(custom)},
            {"  Titles", Kind::Sheet, form->TabTitle},
            {"    Title", Kind::Title, Obj(chart->Title())},
            {"    SubTitle", Kind::Title, Obj(chart->SubTitle())},
            {"    SubFoot", Kind::Title, Obj(chart->SubFoot())},
            {"    Footer", Kind::Title, Obj(chart->Foot())},
            {"  Legend", Kind::Sheet, form->TabLegend},
            {"  Panel", Kind::Sheet, form->TabPanel},
            {"  Paging", Kind::Sheet, form->TabPaging},
            {"  Walls", Kind::Sheet, form->TabWalls},
            {"    Left", Kind::Wall, Obj(chart->LeftWall())},
            {"    Right", Kind::Wall, Obj(chart->RightWall())},
            {"    Bottom", Kind::Wall, Obj(chart->BottomWall())},
            {"    Back", Kind::Wall, Obj(chart->BackWall())},
            {"  3D", Kind::Sheet, form->Tab3D},
            {"Data", Kind::Sheet, form->TabData},
        };
        if (tools) {
            // Added between the fixed part and the last two sheets, because the comparison depends
            // on order.
            expected.push_back({"Tools", Kind::Sheet, form->TabTools});
            expected.push_back({"  Tree test tool", Kind::Tool, Obj(first)});
            expected.push_back({"  Other test tool", Kind::Tool, Obj(second)});
        }
        expected.push_back({"Export", Kind::Sheet, form->TabExport});
        expected.push_back({"Print", Kind::Sheet, form->TabPrint});
        std::vector<TNode> got = Nodes(form->Tree);
        // Sheets editor extensions append come last.
        ASSERT_GE(got.size(), expected.size());
        got.resize(expected.size());
        EXPECT_EQ(got, expected);
        for (QTreeWidgetItemIterator it(form->Tree); *it; ++it)
            EXPECT_FALSE((*it)->flags() & Qt::ItemIsEditable) << (*it)->text(0).toStdString();
        // The tree opens on the series list and takes the place of the main tabs, which are
        // hidden.
        EXPECT_EQ(form->Tree->currentItem(), form->SeriesNode());
        EXPECT_TRUE(form->MainPage->isHidden());
        // The form goes before the tools are cleared, because its nodes refer to them, and the
        // tools go before their classes are unregistered at the end of the pass.
        form.reset();
        chart->Tools()->Clear();
    }
}

TEST_F(EditorTree, TheSeriesNodeIsCollapsedFromElevenSeries)
{
    // Ten series, S0 to S9, are the most that still open expanded; S10 below is the eleventh.
    for (int i = 0; i < 10; ++i) AddLine("S" + std::to_string(i));
    auto form = OpenTree();
    EXPECT_TRUE(form->SeriesNode()->isExpanded());
    EXPECT_EQ(form->SeriesNode()->childCount(), 10);
    form.reset();
    AddLine("S10");
    form = OpenTree();
    EXPECT_FALSE(form->SeriesNode()->isExpanded());
    EXPECT_EQ(form->SeriesNode()->childCount(), 11);
}

TEST_F(EditorTree, OnlyTheSeriesListLeftGivesNoChartNode)
{
    AddLine("One");
    auto form = OpenTree([](TChartEditForm& f) {
        // Relies on the tabs from cetGeneral to cet3D following one another in the enumeration.
        // With all of them hidden only the series list remains on the inner page control, and that
        // has a node of its own.
        for (int t = cetGeneral; t <= cet3D; ++t) f.HideTabs.Include(static_cast<TChartEditorTab>(t));
    });
    EXPECT_EQ(Node(form->Tree, "Chart"), nullptr);
    EXPECT_NE(Node(form->Tree, "Series"), nullptr);
}

// Each chosen node puts its sheet (or the chart's page control) alone into the client panel;
// everything else is back in its page control.
TEST_F(EditorTree, ChoosingANodeShowsItsPage)
{
    editortest::TScopedTestPages pages;
    AddLine("A");
    TLineSeries* b = AddLine("B");
    auto form = OpenTree();
    struct Case {
        std::string Node;
        QWidget* Shown;
    };
    // The order matters: each step also has to put back what the one before took out, and the
    // cases alternate between inner sheets, main sheets and the inner page control itself.
    const Case cases[] = {
        {"General", form->TabGeneral}, {"Legend", form->TabLegend}, {"Chart", form->SubPage},
        {"Data", form->TabData},       {"Export", form->TabExport}, {"Series", form->TabSeriesList},
        {"B", form->TabSeries},        {"Walls", form->TabWalls},   {"Print", form->TabPrint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Node);
        form->Tree->setCurrentItem(Node(form->Tree, c.Node));
        // Lets pending layout work run, since the geometry is compared below.
        QApplication::processEvents();
        // Looks at direct children only; widgets inside the shown sheet do not count. Exactly one
        // may be there, so a sheet left behind by the previous node fails the comparison.
        std::vector<QWidget*> inClient;
        for (QObject* child : form->TreeClient()->children())
            if (auto* w = qobject_cast<QWidget*>(child)) inClient.push_back(w);
        EXPECT_EQ(inClient, std::vector<QWidget*>{c.Shown});
        EXPECT_EQ(c.Shown->geometry(), form->TreeClient()->rect());
        // TabChart itself is not among the widgets shown, as its node shows SubPage, so it has to
        // stay in the main page control in every case.
        for (QWidget* sheet : {form->TabChart, form->TabSeries, form->TabData, form->TabExport, form->TabPrint})
            if (sheet != c.Shown) {
                EXPECT_GE(form->MainPage->indexOf(sheet), 0) << sheet->objectName().toStdString();
            }
        for (QWidget* sheet : {form->TabSeriesList, form->TabGeneral, form->TabLegend, form->TabWalls})
            if (sheet != c.Shown) {
                EXPECT_GE(form->SubPage->indexOf(sheet), 0) << sheet->objectName().toStdString();
            }
        if (c.Shown == form->SubPage) {
            // While the inner page control is shown, its series list tab is hidden but still
            // present, since the list is reached through the "Series" node.
            EXPECT_FALSE(form->SubPage->isTabVisible(form->SubPage->indexOf(form->TabSeriesList)));
        } else {
            EXPECT_EQ(form->SubPage->parentWidget(), form->TabChart);
        }
    }
    // "Walls" and "Print" were chosen after "B", so this also shows that choosing other nodes
    // leaves the selected series alone.
    EXPECT_EQ(form->LBSeries->SelectedSeries(), b) << "the series node chose its series in the list";
    EXPECT_NE(form->PageForm(form->TabGeneral), nullptr) << "the page was made on the way";
}

// The "Series" node reached by the arrows leaves the focus in the tree: the next arrow goes on
// in the tree, not in the series list.
TEST_F(EditorTree, TheSeriesNodeReachedByKeysKeepsTheKeysInTheTree)
{
    AddLine("A");
    AddLine("B");
    auto form = OpenTree();
    form->activateWindow();
    // Without an active window QApplication::focusWidget would not report the tree, and the focus
    // checks below would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTreeWidgetItem* series = Node(form->Tree, "Series");
    // From the neighbouring node, by the arrow towards it.
    QTreeWidgetItem* above = form->Tree->itemAbove(series);
    // When "Series" is the topmost node nothing lies above it; the test then starts on the node
    // below and presses Up.
    QTreeWidgetItem* start = above ? above : form->Tree->itemBelow(series);
    ASSERT_NE(start, nullptr);
    form->Tree->setCurrentItem(start);
    form->Tree->setFocus();
    QTest::keyClick(form->Tree, above ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(form->Tree->currentItem(), series);
    // Gives timers and queued events time to run, so a focus change that comes late is caught as
    // well.
    QTest::qWait(600);
    EXPECT_EQ(QApplication::focusWidget(), form->Tree);
    // Sent to the widget that has the focus and not to the tree directly, so a series list that
    // had taken the focus would swallow the key and the next check would fail.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(form->Tree->currentItem(), form->Tree->itemBelow(series));
}

TEST_F(EditorTree, TheSeriesPageCanRefuseTheSeriesNode)
{
    editortest::TScopedTestPages pages;
    AddLine("A");
    AddLine("B");
    auto form = OpenTree();
    form->Tree->setCurrentItem(Node(form->Tree, "A"));
    // Choosing "A" made the page; it is dereferenced below, so the test cannot go on without it.
    ASSERT_NE(TTestSeriesPage::Last, nullptr);
    EXPECT_EQ(form->TabSeries->parentWidget(), form->TreeClient());
    // From here on the page refuses to leave its series. Choosing "B" must then change neither the
    // sheet in the client panel nor the series selected in the list.
    TTestSeriesPage::Last->AllowChange = false;
    form->Tree->setCurrentItem(Node(form->Tree, "B"));
    EXPECT_EQ(form->TabSeries->parentWidget(), form->TreeClient());
    EXPECT_EQ(form->LBSeries->SelectedSeries(), chart->GetSeries(0)) << "still the first series";
}

TEST_F(EditorTree, ChangingPagesByCodeSelectsTheNode)
{
    editortest::TScopedTestPages pages;
    AddLine("A");
    auto form = OpenTree();
    // The opposite direction to the other tests: the page control changes first, and the tree has
    // to follow with both its current node and the sheet in its client panel.
    form->MainPage->setCurrentWidget(form->TabData);
    EXPECT_EQ(form->Tree->currentItem(), Node(form->Tree, "Data"));
    EXPECT_EQ(form->TabData->parentWidget(), form->TreeClient());
    // Brings the inner page control into the client panel first. Switching its tab then moves on
    // to the "Legend" node, which takes that sheet out of the page control and shows it alone.
    form->Tree->setCurrentItem(Node(form->Tree, "Chart"));
    form->SubPage->setCurrentWidget(form->TabLegend);
    EXPECT_EQ(form->Tree->currentItem(), Node(form->Tree, "Legend"));
    EXPECT_EQ(form->TabLegend->parentWidget(), form->TreeClient());
}

TEST_F(EditorTree, SeriesNodesFollowTheList)
{
    AddLine("A");
    TLineSeries* b = AddLine("B");
    auto form = OpenTree();
    // Reads the nodes anew on each call, so the same lambda serves before and after a rebuild.
    auto captions = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < form->SeriesNode()->childCount(); ++i)
            texts.push_back(form->SeriesNode()->child(i)->text(0).toStdString());
        return texts;
    };
    form->LBSeries->SelectSeries(b);
    // The answer has to be queued before DeleteSeries, which asks its question while it runs.
    ui.Push(TUiAnswer::Press(mrYes));
    form->LBSeries->DeleteSeries();
    EXPECT_EQ(captions(), std::vector<std::string>{"A"});
    // This series goes straight to the chart. The test then refills the list and calls the list's
    // refresh handler itself, and checks the nodes only after both.
    AddLine("C");
    form->LBSeries->FillSeries(nullptr);
    form->LBSeriesRefreshButtons();
    EXPECT_EQ(captions(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(EditorTree, LeavingTheTreeGivesEverythingBack)
{
    editortest::TScopedTestPages pages;
    AddLine("A");
    auto form = OpenTree();
    const int without = form->WidthWithoutTree();
    // The tree's part gives the series page its designed width beside its vertical bar; the
    // width without the tree, which is stored, stays as it was.
    const int room = TFormDuvSeries::Table().DesignClient.width() + form->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(without, 414);
    // The client part takes the larger of the two widths: a page needing no more than 414 leaves
    // it at 414, a wider one widens the form for as long as the tree shows.
    EXPECT_EQ(form->width(), std::max(without, room) + form->Tree->width() + form->TreeSplitter->width());
    // The three nodes put different kinds of widget into the client panel: the inner page control,
    // a sheet of it, and a sheet of the main page control. Each has its own way back.
    for (const char* node : {"Chart", "Legend", "A"}) {
        SCOPED_TRACE(node);
        form->Tree->setCurrentItem(Node(form->Tree, node));
        form->LeaveTreeMode();
        EXPECT_EQ(form->width(), without);
        // The counts show that no sheet was lost: one left in the client panel would be missing
        // from its page control.
        EXPECT_EQ(form->MainPage->count(), 8);
        EXPECT_EQ(form->SubPage->count(), 9);
        EXPECT_TRUE(form->SubPage->isTabVisible(form->SubPage->indexOf(form->TabSeriesList)));
        EXPECT_EQ(form->SubPage->parentWidget(), form->TabChart);
        EXPECT_FALSE(form->MainPage->isHidden());
        EXPECT_TRUE(form->Tree->isHidden());
        // Starts the next pass with a fresh form in tree mode. The new form is opened before the
        // assignment destroys the old one.
        form = OpenTree();
    }
    form.reset();
    form = Open();
    EXPECT_TRUE(form->Tree->isHidden()) << "tree mode off keeps the tabs";
    // Without tree mode the client panel does not exist, so callers of TreeClient have to expect
    // null.
    EXPECT_EQ(form->TreeClient(), nullptr);
}

TEST_F(EditorTree, SubAxesAreAddedAndDeletedFromTheTree)
{
    TLineSeries* line = AddLine("A");
    auto form = OpenTree();
    QAction* add = form->Item(form->PopupTree, "&Add Sub Axis");
    QAction* remove = form->Item(form->PopupTree, "&Delete Sub Axis");
    // Chooses the node, runs the handler that prepares the popup menu, and returns whether adding
    // and deleting are offered, in that order. The node stays chosen afterwards.
    auto offered = [&](const std::string& node) {
        form->Tree->setCurrentItem(Node(form->Tree, node));
        form->PopupTreePopup();
        return std::pair{add->isVisible(), remove->isVisible()};
    };
    // An axis of the chart offers only adding and a sub-axis, checked further down, only deleting;
    // nodes that are not axes offer neither.
    EXPECT_EQ(offered("Left Axis"), std::pair(true, false));
    EXPECT_EQ(offered("General"), std::pair(false, false));
    EXPECT_EQ(offered("A"), std::pair(false, false));

    // The calls above left "A" chosen, so the axis has to be chosen again before the command runs.
    form->Tree->setCurrentItem(Node(form->Tree, "Left Axis"));
    add->trigger();
    QTreeWidgetItem* subNode = form->Tree->currentItem();
    ASSERT_NE(subNode, nullptr);
    EXPECT_EQ(subNode->text(0), "SubAxis 0");
    EXPECT_EQ(subNode->parent(), Node(form->Tree, "Left Axis"));
    ASSERT_EQ(chart->LeftAxis()->PeekSubAxes()->Count(), 1);
    TChartAxis* sub = chart->LeftAxis()->PeekSubAxes()->GetAxis(0);
    EXPECT_EQ(form->TreeNodeObject(subNode), static_cast<TObject*>(sub));
    EXPECT_EQ(offered("SubAxis 0"), std::pair(false, true));

    // Ties the series to the sub-axis, so the deletion has a user of the axis to release; a
    // pointer kept by the series would outlive the axis.
    line->SetCustomVertAxis(sub);
    ASSERT_EQ(line->CustomVertAxis(), sub);
    // The last call of offered left "SubAxis 0" chosen, so that is the axis the command deletes.
    // The tree then falls back to the parent axis.
    remove->trigger();
    EXPECT_EQ(form->Tree->currentItem(), Node(form->Tree, "Left Axis"));
    EXPECT_EQ(Node(form->Tree, "SubAxis 0"), nullptr);
    EXPECT_EQ(chart->LeftAxis()->PeekSubAxes()->Count(), 0);
    EXPECT_EQ(line->CustomVertAxis(), nullptr) << "the series went back to its own axis";
}

// A sub-axis deleted from the tree takes nothing of the axis page with it: the pen editors made
// on it edit the axis shown next, also on tabs not shown at the deletion.
TEST_F(EditorTree, DeletingASubAxisMovesTheAxisPagesEditorsToItsParent)
{
    AddLine("A");
    auto form = OpenTree();
    form->Tree->setCurrentItem(Node(form->Tree, "Left Axis"));
    // Adding also chooses the new node, so the axis page now edits the sub-axis.
    form->Item(form->PopupTree, "&Add Sub Axis")->trigger();
    auto* page = dynamic_cast<TFormDuvAxis*>(form->PageForm(form->TabAxis));
    ASSERT_NE(page, nullptr);
    // Visits both pen tabs while the sub-axis is shown, so editors made on opening a tab are made
    // for the axis that will be deleted.
    page->PageAxis->setCurrentWidget(page->Built().Control("TabAxisLine"));
    page->PageAxis->setCurrentWidget(page->Built().Control("TabGrid"));
    auto* axisPen = page->Built().Control("PanelAxisPen")->findChild<TPenDialog*>();
    ASSERT_NE(axisPen, nullptr);
    // Leaves the pen tabs, so their editors are hidden when the axis goes and have to be moved to
    // the parent all the same.
    page->PageAxis->setCurrentWidget(page->Built().Control("TabScales"));
    form->Item(form->PopupTree, "&Delete Sub Axis")->trigger();
    EXPECT_EQ(page->Axis(), chart->LeftAxis());
    EXPECT_EQ(axisPen->Tag(), chart->LeftAxis()->Axis());
    // Opens the tab with the pen editor once more after the deletion; an editor still tied to the
    // deleted axis would reach freed memory here.
    page->PageAxis->setCurrentWidget(page->Built().Control("TabAxisLine"));
}

// Choosing an axis, title, wall or tool node hands the object to its page; the page's part for
// it (the whole sheet for a wall) is alone in the client panel and goes back when another node
// is chosen.
TEST_F(EditorTree, ChoosingAChartObjectShowsItOnItsPage)
{
    AddLine("A");
    TScopedNoClasses none;
    TScopedTreeToolClasses classes;
    TChartAxis* sub = chart->BottomAxis()->GetSubAxes()->AddAxis();
    TDuvCustomTool* tool = chart->Tools()->CreateTool(TOtherTreeTestTool::StaticClass());
    chart->Tools()->CreateTool(TTreeTestTool::StaticClass());
    auto form = OpenTree();
    // Chooses the node and returns the widgets directly inside the client panel. A missing node is
    // reported with EXPECT, because ASSERT can only be used in functions that return nothing.
    auto choose = [&](const std::string& caption) {
        QTreeWidgetItem* node = Node(form->Tree, caption);
        EXPECT_NE(node, nullptr) << caption;
        form->Tree->setCurrentItem(node);
        QApplication::processEvents();
        std::vector<QWidget*> inClient;
        for (QObject* child : form->TreeClient()->children())
            if (auto* w = qobject_cast<QWidget*>(child)) inClient.push_back(w);
        return inClient;
    };
    // Chooses an axis at once, since the table and the loop below use the axis page in every case
    // and it has to exist by then.
    auto* axisPage = [&] {
        choose("Bottom Axis");
        return dynamic_cast<TFormDuvAxis*>(form->PageForm(form->TabAxis));
    }();
    ASSERT_NE(axisPage, nullptr);
    // Part and Check are functions and not values, because the title, wall and tool pages may not
    // exist until their node is chosen, which happens after the table is built.
    struct Case {
        std::string Node;
        std::function<QWidget*()> Part;
        std::function<void()> Check;
    };
    auto titles = [&] { return dynamic_cast<TFormDuvTitle*>(form->PageForm(form->TabTitle)); };
    auto walls = [&] { return dynamic_cast<TFormDuvWall*>(form->PageForm(form->TabWalls)); };
    auto tools = [&] { return dynamic_cast<TFormDuvTools*>(form->ToolsForm()); };
    // The expected rows follow the order of the nodes: Left, Right, Top, Bottom gives the bottom
    // axis row 3; Title, SubTitle, SubFoot gives index 2; Left, Right, Bottom, Back gives the back
    // wall tab 3.
    const Case cases[] = {
        {"Bottom Axis", [&] { return axisPage->PageAxis; },
         [&] {
             EXPECT_EQ(axisPage->Axis(), chart->BottomAxis());
             EXPECT_EQ(axisPage->LBAxes->currentRow(), 3);
         }},
        {"SubAxis 0", [&] { return axisPage->PageAxis; },
         [&] {
             EXPECT_EQ(axisPage->Axis(), sub);
             EXPECT_EQ(axisPage->LBAxes->currentRow(), -1) << "a sub-axis has no row of its own";
         }},
        {"Depth Right", [&] { return axisPage->PageAxis; },
         [&] { EXPECT_EQ(axisPage->Axis(), chart->DepthAxis()); }},
        {"SubFoot", [&] { return titles()->PageControl1; },
         [&] {
             EXPECT_EQ(titles()->Title(), chart->SubFoot());
             EXPECT_EQ(titles()->CBTitles->currentIndex(), 2);
         }},
        {"Footer", [&] { return titles()->PageControl1; }, [&] { EXPECT_EQ(titles()->Title(), chart->Foot()); }},
        {"Back", [&] { return form->TabWalls; },
         [&] {
             EXPECT_EQ(walls()->Wall(), chart->BackWall());
             EXPECT_EQ(walls()->TabControl1->currentIndex(), 3);
         }},
        {"Other test tool", [&] { return tools()->PanelToolEditor; },
         [&] { EXPECT_EQ(tools()->SelectedTool(), tool); }},
        {"Legend", [&] { return form->TabLegend; }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Node);
        // The node has to be chosen before Check and Part are called, as both read the page that
        // choosing it brings up.
        const std::vector<QWidget*> inClient = choose(c.Node);
        c.Check();
        EXPECT_EQ(inClient, std::vector<QWidget*>{c.Part()});
        EXPECT_EQ(c.Part()->geometry(), form->TreeClient()->rect());
        // Once another node is chosen, the axis page must have its tabs back; only the two axis
        // cases before and the one after "SubAxis 0" keep them in the client panel.
        if (c.Part() != axisPage->PageAxis) {
            EXPECT_EQ(axisPage->PageAxis->parentWidget(), axisPage);
        }
        // The title page may not have been made yet in the first cases, so it is tested for null
        // before its tabs are looked at.
        if (titles() && c.Part() != titles()->PageControl1) {
            EXPECT_EQ(titles()->PageControl1->parentWidget(), titles());
        }
    }
    form->LeaveTreeMode();
    EXPECT_EQ(form->SubPage->count(), 9);
    EXPECT_EQ(tools()->PanelToolEditor->parentWidget()->window(), form.get()) << "the editor panel is back in its page";
}

// The tools page's additions and deletions reach the "Tools" node; the series page's additions,
// removals and reordering rebuild the series nodes.
TEST_F(EditorTree, PagesKeepTheirNodesCurrent)
{
    AddLine("A");
    AddLine("B");
    TScopedNoClasses none;
    TScopedTreeToolClasses classes;
    chart->Tools()->CreateTool(TTreeTestTool::StaticClass());
    auto form = OpenTree();
    // Returns an empty list for a missing node, so a test without the node fails on the comparison
    // instead of reading through null.
    auto children = [&](QTreeWidgetItem* parent) {
        std::vector<std::string> texts;
        for (int i = 0; parent && i < parent->childCount(); ++i) texts.push_back(parent->child(i)->text(0).toStdString());
        return texts;
    };
    form->Tree->setCurrentItem(Node(form->Tree, "Tools"));
    auto* page = dynamic_cast<TFormDuvTools*>(form->ToolsForm());
    ASSERT_NE(page, nullptr);
    // Set up before the click on the add button, which does not return until the gallery is
    // closed.
    qbtest::WhenModal([](QWidget* window) {
        auto* gallery = dynamic_cast<TDuvToolsGallery*>(window);
        ASSERT_NE(gallery, nullptr);
        // The test does not know which gallery tab lists the test tools, so it moves on until a
        // tab shows any; as these are the only registered classes, the first non-empty list is the
        // right one.
        for (int tab = 0; tab < gallery->TabControl1->count() && gallery->LBTool->count() == 0; ++tab)
            gallery->TabControl1->setCurrentIndex(tab);
        for (int row = 0; row < gallery->LBTool->count(); ++row)
            if (gallery->LBTool->item(row)->text() == "Other test tool") gallery->LBTool->setCurrentRow(row);
        // Closes the gallery with the chosen row, which lets the click on the add button return.
        gallery->BOk->click();
    });
    page->BAdd->click();
    ASSERT_EQ(chart->Tools()->Count(), 2);
    EXPECT_EQ(children(form->ToolsNode()), (std::vector<std::string>{"Tree test tool", "Other test tool"}));
    EXPECT_EQ(TChartEditForm::TreeNodeObject(form->ToolsNode()->child(1)), static_cast<TObject*>(chart->Tools()->GetTool(1)));
    // Row 0 is the tool created before the form was opened. The answer to the question is queued
    // first, as the deletion asks while the click is handled.
    page->LBTools->setCurrentRow(0);
    ui.Push(TUiAnswer::Press(mrYes));
    page->BDelete->click();
    EXPECT_EQ(children(form->ToolsNode()), std::vector<std::string>{"Other test tool"});

    // Choosing a series makes the series page. The changes below are made on the chart itself, and
    // no list is refreshed by hand.
    form->Tree->setCurrentItem(Node(form->Tree, "A"));
    ASSERT_NE(form->SeriesPage(), nullptr);
    TLineSeries* c = AddLine("C");
    EXPECT_EQ(children(form->SeriesNode()), (std::vector<std::string>{"A", "B", "C"}));
    // Exchanging positions 0 and 2 turns A, B, C into C, B, A and leaves B in place.
    chart->ExchangeSeries(0, 2);
    EXPECT_EQ(children(form->SeriesNode()), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(form->Tree->currentItem(), Node(form->Tree, "A")) << "the chosen series keeps its node";
    // Frees the series directly, without the list or a question, so the nodes have to follow the
    // chart and not the list's own command.
    c->Free();
    EXPECT_EQ(children(form->SeriesNode()), (std::vector<std::string>{"B", "A"}));
}

// "Animations" lists the chart's animation groups while an animation class is registered;
// choosing one shows it in the animations page's editor panel, and the page's additions and
// removals reach the node.
TEST_F(EditorTree, AnimationNodesFollowTheAnimationsPage)
{
    AddLine("A");
    {
        auto form = OpenTree();
        // Checked only when the test program has no animation class registered; otherwise the node
        // is rightly there.
        if (GetAnimationToolClassList().Count() == 0) {
            EXPECT_EQ(Node(form->Tree, "Animations"), nullptr);
        }
    }
    // Declared before the form below, so the form and the page inside it are destroyed while the
    // page class is still registered.
    TScopedTreeAnimations animations;
    // Created before the form opens, so the first node comes from filling the tree and not from a
    // notification.
    auto* group = dynamic_cast<TDuvCustomAnimation*>(chart->Animations()->CreateTool(TTreeTestAnimation::StaticClass()));
    ASSERT_NE(group, nullptr);
    auto form = OpenTree();
    ASSERT_NE(form->AnimationsNode(), nullptr);
    ASSERT_EQ(form->AnimationsNode()->childCount(), 1);
    QTreeWidgetItem* node = form->AnimationsNode()->child(0);
    EXPECT_EQ(node->text(0), "Tree test animation");
    EXPECT_EQ(TChartEditForm::TreeNodeKind(node), Kind::Animation);
    form->Tree->setCurrentItem(node);
    TTreeAnimationsPage* page = TTreeAnimationsPage::Last;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Shown, static_cast<TObject*>(group));
    EXPECT_EQ(page->Panel->parentWidget(), form->TreeClient());

    // The test page makes no groups of its own, so the test creates one on the chart and then
    // makes the call a page would make after adding.
    auto* added = dynamic_cast<TDuvCustomAnimation*>(chart->Animations()->CreateTool(TTreeTestAnimation::StaticClass()));
    ASSERT_TRUE(page->OnObjectAdded && page->OnObjectRemoving);
    page->OnObjectAdded(added, "Second");
    ASSERT_EQ(form->AnimationsNode()->childCount(), 2);
    // The caption is the text passed with the notification, not the group's description, which
    // would read "Tree test animation".
    EXPECT_EQ(form->AnimationsNode()->child(1)->text(0), "Second");
    EXPECT_EQ(TChartEditForm::TreeNodeKind(form->AnimationsNode()->child(1)), Kind::Animation);
    // Announces the removal while the group still exists. Its node was the chosen one, so the tree
    // has to move to the parent node.
    page->OnObjectRemoving(group);
    ASSERT_EQ(form->AnimationsNode()->childCount(), 1);
    EXPECT_EQ(TChartEditForm::TreeNodeObject(form->AnimationsNode()->child(0)), static_cast<TObject*>(added));
    EXPECT_EQ(form->Tree->currentItem(), form->AnimationsNode()) << "the freed group's node was chosen";
}

// The groups list: its rows and check states, the series list filtered to the chosen group,
// and checking rows switching series on and off.
TEST_F(EditorTree, GroupsListShowsAndSwitchesTheGroups)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    TLineSeries* c = AddLine("C");
    // Gives one group for each check state: "Yes" has only active series, "Some" has B on and C
    // off, and "Empty" has no series.
    TSeriesGroup* yes = chart->SeriesList().AddGroup("Yes");
    yes->AddSeries(a);
    TSeriesGroup* some = chart->SeriesList().AddGroup("Some");
    some->AddSeries(b);
    some->AddSeries(c);
    c->SetActive(false);
    chart->SeriesList().AddGroup("Empty");
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "with (all)" : "without (all)");
        auto form = Open([&](TChartEditForm& f) {
            f.Options.Include(ceGroups);
            if (all)
                f.Options.Include(ceGroupAll);
            else
                f.Options.Exclude(ceGroupAll);
        });
        auto* list = static_cast<QListWidget*>(form->Groups);
        auto rows = [&] {
            std::vector<Row> got;
            for (int i = 0; i < list->count(); ++i) got.push_back({list->item(i)->text().toStdString(), list->item(i)->checkState()});
            return got;
        };
        std::vector<Row> expected = {{"Yes", Qt::Checked}, {"Some", Qt::PartiallyChecked}, {"Empty", Qt::Unchecked}};
        // "(all)" is unchecked and not partially checked while C is off; it becomes checked once
        // every series is on.
        if (all) expected.insert(expected.begin(), {"(all)", Qt::Unchecked});
        EXPECT_EQ(rows(), expected);
        EXPECT_FALSE(form->BAddGroup->isHidden());
        EXPECT_FALSE(form->PanelGroups->isHidden());

        // The "(all)" row moves the groups down by one, so "Some" is row 1 without it and row 2
        // with it.
        const int lead = all ? 1 : 0;
        list->setCurrentRow(lead + 1);
        EXPECT_EQ(form->LBSeries->count(), 2) << "only the group's series";
        EXPECT_TRUE(form->BRenameGroup->isEnabled());
        list->setCurrentRow(0);
        // Row 0 is "(all)" with three series in one pass and "Yes" with only A in the other.
        // "(all)" is no group of the chart, so it cannot be deleted.
        EXPECT_EQ(form->LBSeries->count(), all ? 3 : 1);
        EXPECT_EQ(form->BDeleteGroup->isEnabled(), !all);

        // Setting the state by code stands for a click on the check box; C was the only series of
        // the group that was off.
        list->item(lead + 1)->setCheckState(Qt::Checked);
        EXPECT_TRUE(c->Active()) << "checking a group switches its series on";
        if (all) {
            EXPECT_EQ(list->item(0)->checkState(), Qt::Checked) << "every series is on now";
            list->item(0)->setCheckState(Qt::Unchecked);
            EXPECT_FALSE(a->Active() || b->Active() || c->Active());
            EXPECT_EQ(rows()[1], (Row{"Yes", Qt::Unchecked})) << "the list was filled again";
            // Puts the series back as they were, with C switched off below for both passes, so the
            // second pass starts from the same states as the first.
            for (TLineSeries* s : {a, b}) s->SetActive(true);
        }
        c->SetActive(false);
    }
    // The stored choice brings the option back; switched off, the panel goes.
    auto form = Open([](TChartEditForm& f) { f.Options.Exclude(ceGroups); });
    EXPECT_TRUE(form->PanelGroups->isHidden()) << "no groups panel without the option";
    EXPECT_TRUE(form->BAddGroup->isHidden());
}

// Dragging a series from the series list onto the groups list: onto another group it joins
// that group, leaving the group chosen before; onto its own group nothing happens; onto "(all)"
// it leaves the group chosen before.
TEST_F(EditorTree, DraggingASeriesOntoTheGroups)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    // ChosenRow is the group the series is dragged from, as the series list shows only the chosen
    // group. G1 and G2 are the expected members, in order, after the drop.
    struct Case {
        const char* Name;
        int ChosenRow;  // rows: "(all)", "G1" (with A), "G2" (with B)
        TLineSeries* Dragged;
        int DropRow;
        bool Accepted;
        std::vector<std::string> G1, G2;
    };
    // From "(all)" there is no group to leave, so A ends in both groups. Dragged from G1 it leaves
    // G1 and is added after B. Dropped on "(all)", B leaves G2 and joins nothing.
    const Case cases[] = {
        {"from (all) onto another group", 0, a, 2, true, {"A"}, {"B", "A"}},
        {"onto its own group", 1, a, 1, false, {"A"}, {"B"}},
        {"from one group to another", 1, a, 2, true, {}, {"B", "A"}},
        {"onto (all)", 2, b, 0, true, {"A"}, {}},
    };
    auto names = [](const TSeriesGroup* group) {
        std::vector<std::string> texts;
        for (int i = 0; i < group->Series().Count(); ++i) texts.push_back(group->Series().GetSeries(i)->Name());
        return texts;
    };
    // Each case runs once by calling the drop handler and once with real mouse events, and both
    // must end the same way.
    for (const bool mouse : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (mouse ? " with the mouse" : ""));
            // Earlier cases moved series between groups, so every case builds both groups anew
            // before its form is opened.
            chart->SeriesList().Groups().Clear();
            chart->SeriesList().AddGroup("G1")->AddSeries(a);
            chart->SeriesList().AddGroup("G2")->AddSeries(b);
            auto form = Open([](TChartEditForm& f) { f.Options.Include(ceGroups); f.Options.Include(ceGroupAll); });
            auto* list = static_cast<QListWidget*>(form->Groups);
            // The row is chosen first because that filters the series list; the dragged series is
            // then selected among the series that remain.
            list->setCurrentRow(c.ChosenRow);
            form->LBSeries->SelectSeries(c.Dragged);
            EXPECT_EQ(form->GroupsDragOver(c.DropRow), c.Accepted);
            if (mouse) {
                QWidget* from = form->LBSeries->viewport();
                const QPoint start(100, form->LBSeries->visualItemRect(form->LBSeries->currentItem()).center().y());
                // The button was pressed on the series list, which therefore goes on receiving the
                // mouse events. The middle of the target row is converted to that list's
                // coordinates, where it lies outside the list.
                const QPoint target = from->mapFromGlobal(list->viewport()->mapToGlobal(list->visualItemRect(list->item(c.DropRow)).center()));
                QTest::mousePress(from, Qt::LeftButton, {}, start);
                // A first short move begins the drag on the list itself before the pointer jumps
                // to the target.
                QTest::mouseMove(from, start + QPoint(0, 20));
                QTest::mouseMove(from, target);
                // Read before the release, while the drag is still going on and the cursor shows
                // whether the target accepts the series.
                EXPECT_EQ(from->cursor().shape(), c.Accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
                QTest::mouseRelease(from, Qt::LeftButton, {}, target);
            } else {
                // Called for a refused target too, so the handler itself has to leave the groups
                // alone when a series is dropped on its own group.
                form->GroupsDragDrop(c.DropRow);
            }
            EXPECT_EQ(names(chart->SeriesList().Groups().GetGroup(0)), c.G1);
            EXPECT_EQ(names(chart->SeriesList().Groups().GetGroup(1)), c.G2);
            // An accepted drop chooses the target row; a refused one leaves the chosen row as it
            // was.
            EXPECT_EQ(list->currentRow(), c.Accepted ? c.DropRow : c.ChosenRow);
        }
    }
}

TEST_F(EditorTree, GroupCommandsAskThroughTheDialogs)
{
    AddLine("A");
    auto form = Open([](TChartEditForm& f) {
        f.Options.Include(ceGroups);
        f.Options.Exclude(ceGroupAll);
    });
    auto* list = static_cast<QListWidget*>(form->Groups);
    const TSeriesGroups& groups = chart->SeriesList().Groups();
    ui.Push(TUiAnswer::Cancel(TUiCallKind::Input));
    form->BAddGroup->click();
    EXPECT_EQ(groups.Count(), 0) << "Cancel adds nothing";
    // Two answers are queued for one click: the empty name is turned down and the question comes
    // again, which takes "First". Answers are used in the order they were pushed.
    ui.Push(TUiAnswer::Input(""));
    ui.Push(TUiAnswer::Input("First"));
    form->BAddGroup->click();
    ASSERT_EQ(groups.Count(), 1) << "an empty name asked again";
    EXPECT_EQ(groups.GetGroup(0)->Name, "First");
    EXPECT_EQ(list->currentRow(), 0);
    // Renaming differs from adding here: one empty answer is enough and becomes the name, with no
    // second question.
    ui.Push(TUiAnswer::Input(""));
    form->BRenameGroup->click();
    EXPECT_EQ(groups.GetGroup(0)->Name, "") << "an empty name is kept";
    ui.Push(TUiAnswer::Input("Renamed"));
    form->BRenameGroup->click();
    EXPECT_EQ(list->item(0)->text(), "Renamed");
    // Deleting asks first; No keeps the group, and only the second click with Yes removes it and
    // its row.
    ui.Push(TUiAnswer::Press(mrNo));
    form->BDeleteGroup->click();
    EXPECT_EQ(groups.Count(), 1);
    ui.Push(TUiAnswer::Press(mrYes));
    form->BDeleteGroup->click();
    EXPECT_EQ(groups.Count(), 0);
    EXPECT_EQ(list->count(), 0);
}

// A series added while a group is shown joins that group and shows in the filtered list.
TEST_F(EditorTree, ASeriesAddedWhileAGroupIsShownJoinsIt)
{
    TLineSeries* a = AddLine("A");
    AddLine("B");
    TSeriesGroup* group = chart->SeriesList().AddGroup("G");
    group->AddSeries(a);
    auto form = Open([](TChartEditForm& f) {
        f.Options.Include(ceGroups);
        f.Options.Exclude(ceGroupAll);
    });
    static_cast<QListWidget*>(form->Groups)->setCurrentRow(0);
    ASSERT_EQ(form->LBSeries->count(), 1);
    // Has to be set up before the click, because the gallery is modal and would otherwise wait for
    // an answer.
    editortest::AcceptGalleryWhenShown();
    form->BAddSeries->click();
    ASSERT_EQ(chart->CountSeries(), 3);
    // The chart held A and B, so the new series is the third, at index 2.
    TCustomChartSeries* made = chart->GetSeries(2);
    EXPECT_GE(group->Series().IndexOf(made), 0);
    ASSERT_EQ(form->LBSeries->count(), 2);
    EXPECT_EQ(form->LBSeries->SelectedSeries(), made);
}

// The series list's group filter never reads a group that was freed: deleting the group in the
// panel, or elsewhere, leaves the list on a group that exists or on every series.
TEST_F(EditorTree, TheSeriesListForgetsAGroupThatWasDeleted)
{
    TLineSeries* a = AddLine("A");
    AddLine("B");
    AddLine("C");
    chart->SeriesList().AddGroup("G")->AddSeries(a);
    auto form = Open([](TChartEditForm& f) {
        f.Options.Include(ceGroups);
        f.Options.Exclude(ceGroupAll);
    });
    static_cast<QListWidget*>(form->Groups)->setCurrentRow(0);
    ASSERT_EQ(form->LBSeries->count(), 1);
    // Deletes the group without the panel knowing. The series list must drop its pointer at once,
    // before any refill, and the next update then shows all three series.
    delete chart->SeriesList().Groups().GetGroup(0);
    EXPECT_EQ(form->LBSeries->SeriesGroup(), nullptr);
    form->LBSeries->UpdateSeries();
    EXPECT_EQ(form->LBSeries->count(), 3);

    chart->SeriesList().AddGroup("H")->AddSeries(a);
    // The group was added directly to the chart, so the panel has to be filled again before its
    // row can be chosen.
    form->UpdateGroupsPanel();
    static_cast<QListWidget*>(form->Groups)->setCurrentRow(0);
    ASSERT_EQ(form->LBSeries->count(), 1);
    ui.Push(TUiAnswer::Press(mrYes));
    form->BDeleteGroup->click();
    EXPECT_EQ(form->LBSeries->SeriesGroup(), nullptr);
    EXPECT_EQ(form->LBSeries->count(), 3);
}



// The first of a control's parents, up to its window, that cuts it; none: it shows whole.
QWidget* CutBy(QWidget* control)
{
    // Checks every parent and not just the nearest, since a control may fit its own panel while
    // that panel is cut further up.
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        // For example, a control 20 wide placed at x 90 in a parent 100 wide covers 90 to 109,
        // beyond the last column 99, so that parent is returned.
        if (!up->rect().contains(QRect(control->mapTo(up, QPoint(0, 0)), control->size()))) return up;
        if (up->isWindow()) break;
    }
    return nullptr;
}

// At the size tree mode opens with and at full screen: the series page's DateTime and Sort
// controls show whole, and the groups panel leaves the series list at least its own width.
TEST_F(EditorTree, TheSeriesPagesShowWholeBesideTheTree)
{
    AddLine("A");
    chart->SeriesList().AddGroup("A group with a long name");
    auto form = OpenTree([](TChartEditForm& f) { f.Options.Include(ceGroups); });
    EXPECT_EQ(form->width(), 627) << "the designed width with the tree, widened for the series page";
    EXPECT_GE(form->height(), 329) << "the designed height, or taller for a page that needs it";
    // The opening size is copied into the list before the loop starts, so resizing the form in the
    // second pass does not affect it.
    for (const QSize size : {form->size(), QSize(1366, 768)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        form->Tree->setCurrentItem(Node(form->Tree, "Series"));
        QApplication::processEvents();
        EXPECT_FALSE(form->PanelGroups->isHidden());
        // Compares the two widths and not fixed numbers, because the long group name could make
        // the groups panel wider than designed.
        EXPECT_GE(form->LBSeries->width(), form->PanelGroups->width()) << "the groups squeeze the list";
        EXPECT_EQ(CutBy(form->LBSeries), nullptr);

        form->Tree->setCurrentItem(Node(form->Tree, "A"));
        auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
        ASSERT_NE(page, nullptr);
        page->SetActiveTab(TSeriesPageTab::General);
        QApplication::processEvents();
        // Showing a page may not enlarge the form, or the checks below would pass at a size the
        // user did not choose.
        EXPECT_EQ(form->size(), size) << "the page did not grow the editor";
        for (QWidget* control : std::initializer_list<QWidget*>{page->CBHorizAxis, page->Built().Get<QCheckBox>("CBXDateTime"), page->CBVertAxis,
                                                                 page->Built().Get<QCheckBox>("CBYDateTime"), page->CBSortBy, page->CBSortOrder,
                                                                 page->CBCaseSensitive}) {
            ASSERT_TRUE(control->isVisibleTo(form.get())) << control->objectName().toStdString();
            QWidget* cut = CutBy(control);
            EXPECT_EQ(cut, nullptr) << control->objectName().toStdString() << " cut by "
                                    << (cut ? cut->objectName().toStdString() : "");
            // Whole, and its caption fits it too.
            const std::string named = "(" + control->objectName().toStdString() + ")";
            // The layout check covers the whole form and names controls in parentheses, as in
            // "(CBXDateTime)"; only faults of the control at hand count here.
            for (const std::string& fault : qbtest::LayoutFaults(form.get()))
                if (fault.find(named) != std::string::npos) ADD_FAILURE() << fault;
        }
    }
}

// What opens a series' pages in the tabs opens them beside the tree too: a double click on its
// title in the list, and a function just added, whose sources are chosen on its "Data Source" tab.
TEST_F(EditorTree, TheListsDoubleClickAndANewFunctionOpenTheSeriesPages)
{
    AddLine("A");
    TLineSeries* b = AddLine("B");
    auto form = OpenTree();
    ASSERT_EQ(form->Tree->currentItem(), form->SeriesNode());
    ASSERT_EQ(form->TabSeriesList->parentWidget(), form->TreeClient());
    QListWidget* list = form->LBSeries;
    // Row 1 is "B". Row 0 would prove less, as the first series could be shown without the double
    // click having chosen it.
    const QPoint title = list->visualItemRect(list->item(1)).center();
    // The single click selects the row as a user's would, and the double click then opens the page
    // of the selected series.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, title);
    QApplication::processEvents();
    EXPECT_EQ(form->Tree->currentItem(), Node(form->Tree, "B"));
    EXPECT_EQ(form->TabSeries->parentWidget(), form->TreeClient());
    auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->EditedSeries(), b);
    EXPECT_TRUE(page->isVisibleTo(form.get()));

    // Back on the list, a function from the gallery.
    form->Tree->setCurrentItem(form->SeriesNode());
    QApplication::processEvents();
    // Set up before the click on the add button, which returns only after the gallery has closed.
    qbtest::WhenModal([](QWidget* window) {
        auto* gallery = dynamic_cast<TDuvGallery*>(window);
        ASSERT_NE(gallery, nullptr);
        gallery->TabTypes->setCurrentWidget(gallery->TabFunctions);
        // Uses the function already selected on the tab and not a named one, so the test does not
        // depend on which functions are listed.
        QListWidgetItem* chosen = gallery->LBFuncs->currentItem();
        ASSERT_NE(chosen, nullptr);
        const QPoint at = gallery->LBFuncs->visualItemRect(chosen).center();
        QTest::mouseClick(gallery->LBFuncs->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(gallery->LBFuncs->viewport(), Qt::LeftButton, {}, at);
        // A double click that closes nothing must not leave the test waiting for ever.
        if (gallery->isVisible()) {
            ADD_FAILURE() << "the double click did not choose the function";
            gallery->reject();
        }
    });
    form->BAddSeries->click();
    QApplication::processEvents();
    ASSERT_EQ(chart->CountSeries(), 3);
    auto* made = dynamic_cast<TChartSeries*>(chart->GetSeries(2));
    ASSERT_NE(made, nullptr);
    // Shows that the gallery added a series with a function; a plain series would not need the
    // data source tab to open.
    ASSERT_NE(made->Function(), nullptr);
    ASSERT_NE(form->Tree->currentItem(), nullptr);
    EXPECT_EQ(TChartEditForm::TreeNodeObject(form->Tree->currentItem()), static_cast<TObject*>(made));
    EXPECT_EQ(form->TabSeries->parentWidget(), form->TreeClient());
    // Still the page found after the double click: the form keeps one series page and hands it the
    // new series.
    EXPECT_EQ(page->EditedSeries(), made);
    EXPECT_TRUE(page->isVisibleTo(form.get()));
    EXPECT_EQ(page->PageSeries->currentWidget(), page->TabDataSource);
}

// By keys alone the tree leads into the page it shows, and the page on to the buttons below:
// Tab from the tree enters the page before Close, Shift+Tab from the page's first control goes
// back to the tree.
TEST_F(EditorTree, TabGoesFromTheTreeIntoThePageAndThenToClose)
{
    AddLine("A");
    auto form = OpenTree();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget* client = form->findChild<QWidget*>("TreeClient");
    ASSERT_NE(client, nullptr);
    form->Tree->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Tree, Qt::Key_Tab);
    QWidget* entered = QApplication::focusWidget();
    ASSERT_NE(entered, nullptr);
    EXPECT_TRUE(client->isAncestorOf(entered)) << "Tab from the tree went to " << entered->objectName().toStdString();
    // Sent to the control that was entered first, so going back one step has to leave the page
    // again and reach the tree.
    QTest::keyClick(entered, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form->Tree);
    // On through the page, Close comes after it.
    QTest::keyClick(form->Tree, Qt::Key_Tab);
    // Stops after 80 presses, so a tab order that circles without reaching the button ends in a
    // failed check and not in an endless loop.
    for (int i = 0; i < 80 && QApplication::focusWidget() != form->BClose; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->BClose);
}
