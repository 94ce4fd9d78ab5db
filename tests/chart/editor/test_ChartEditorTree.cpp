// The chart editor's navigation tree offscreen: the nodes of a fixed chart, what choosing each
// kind of node shows, the series nodes following the list, and leaving the tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/RuRazaziSeries.h"

namespace {

using editortest::TTestSeriesPage;
using Kind = TChartEditForm::TTreeNodeKind;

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
    TScopedNoClasses()
    {
        for (TDuvToolTypes* list : {&GetToolClassList(), &GetAnimationToolClassList()})
            while (list->Count() > 0) {
                kept.emplace_back(list, list->ToolClassAt(0));
                list->Remove(kept.back().second);
            }
    }
    ~TScopedNoClasses()
    {
        for (auto [list, cls] : kept) list->Add(cls);
    }
    std::vector<std::pair<TDuvToolTypes*, const TClassInfo*>> kept;
};

struct TNode {
    std::string Caption;  // indented two spaces per level
    Kind NodeKind;
    const void* Data;
    bool operator==(const TNode&) const = default;
};

void PrintTo(const TNode& node, std::ostream* out)
{
    *out << '"' << node.Caption << "\" kind " << static_cast<int>(node.NodeKind) << " data " << node.Data;
}

std::vector<TNode> Nodes(QTreeWidget* tree)
{
    std::vector<TNode> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
        const void* data = TChartEditForm::TreeNodeSheet(*it) ? static_cast<const void*>(TChartEditForm::TreeNodeSheet(*it))
                                                              : static_cast<const void*>(TChartEditForm::TreeNodeObject(*it));
        nodes.push_back({std::string(2 * depth, ' ') + (*it)->text(0).toStdString(), TChartEditForm::TreeNodeKind(*it), data});
    }
    return nodes;
}

QTreeWidgetItem* Node(QTreeWidget* tree, const std::string& caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).toStdString() == caption) return *it;
    return nullptr;
}

const void* Obj(TObject* object) { return object; }

struct Row {
    std::string Text;
    Qt::CheckState State;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.Text << ':' << row.State; }

class EditorTree : public editortest::ChartEditorFixture {
protected:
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
    for (const bool tools : {false, true}) {
        SCOPED_TRACE(tools ? "two tools" : "no tool classes");
        TScopedNoClasses none;
        std::optional<TScopedTreeToolClasses> classes;
        TDuvCustomTool *first = nullptr, *second = nullptr;
        if (tools) {
            classes.emplace();
            first = chart->Tools()->CreateTool(TTreeTestTool::StaticClass());
            second = chart->Tools()->CreateTool(TOtherTreeTestTool::StaticClass());
        }
        auto form = OpenTree();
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
        EXPECT_EQ(form->Tree->currentItem(), form->SeriesNode());
        EXPECT_TRUE(form->MainPage->isHidden());
        form.reset();
        chart->Tools()->Clear();
    }
}

TEST_F(EditorTree, TheSeriesNodeIsCollapsedFromElevenSeries)
{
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
    const Case cases[] = {
        {"General", form->TabGeneral}, {"Legend", form->TabLegend}, {"Chart", form->SubPage},
        {"Data", form->TabData},       {"Export", form->TabExport}, {"Series", form->TabSeriesList},
        {"B", form->TabSeries},        {"Walls", form->TabWalls},   {"Print", form->TabPrint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Node);
        form->Tree->setCurrentItem(Node(form->Tree, c.Node));
        QApplication::processEvents();
        std::vector<QWidget*> inClient;
        for (QObject* child : form->TreeClient()->children())
            if (auto* w = qobject_cast<QWidget*>(child)) inClient.push_back(w);
        EXPECT_EQ(inClient, std::vector<QWidget*>{c.Shown});
        EXPECT_EQ(c.Shown->geometry(), form->TreeClient()->rect());
        for (QWidget* sheet : {form->TabChart, form->TabSeries, form->TabData, form->TabExport, form->TabPrint})
            if (sheet != c.Shown) {
                EXPECT_GE(form->MainPage->indexOf(sheet), 0) << sheet->objectName().toStdString();
            }
        for (QWidget* sheet : {form->TabSeriesList, form->TabGeneral, form->TabLegend, form->TabWalls})
            if (sheet != c.Shown) {
                EXPECT_GE(form->SubPage->indexOf(sheet), 0) << sheet->objectName().toStdString();
            }
        if (c.Shown == form->SubPage) {
            EXPECT_FALSE(form->SubPage->isTabVisible(form->SubPage->indexOf(form->TabSeriesList)));
        } else {
            EXPECT_EQ(form->SubPage->parentWidget(), form->TabChart);
        }
    }
    EXPECT_EQ(form->LBSeries->SelectedSeries(), b) << "the series node chose its series in the list";
    EXPECT_NE(form->PageForm(form->TabGeneral), nullptr) << "the page was made on the way";
}

TEST_F(EditorTree, TheSeriesPageCanRefuseTheSeriesNode)
{
    editortest::TScopedTestPages pages;
    AddLine("A");
    AddLine("B");
    auto form = OpenTree();
    form->Tree->setCurrentItem(Node(form->Tree, "A"));
    ASSERT_NE(TTestSeriesPage::Last, nullptr);
    EXPECT_EQ(form->TabSeries->parentWidget(), form->TreeClient());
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
    form->MainPage->setCurrentWidget(form->TabData);
    EXPECT_EQ(form->Tree->currentItem(), Node(form->Tree, "Data"));
    EXPECT_EQ(form->TabData->parentWidget(), form->TreeClient());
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
    auto captions = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < form->SeriesNode()->childCount(); ++i)
            texts.push_back(form->SeriesNode()->child(i)->text(0).toStdString());
        return texts;
    };
    form->LBSeries->SelectSeries(b);
    ui.Push(TUiAnswer::Press(mrYes));
    form->LBSeries->DeleteSeries();
    EXPECT_EQ(captions(), std::vector<std::string>{"A"});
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
    EXPECT_EQ(form->width(), without + form->Tree->width() + form->TreeSplitter->width());
    for (const char* node : {"Chart", "Legend", "A"}) {
        SCOPED_TRACE(node);
        form->Tree->setCurrentItem(Node(form->Tree, node));
        form->LeaveTreeMode();
        EXPECT_EQ(form->width(), without);
        EXPECT_EQ(form->MainPage->count(), 8);
        EXPECT_EQ(form->SubPage->count(), 9);
        EXPECT_TRUE(form->SubPage->isTabVisible(form->SubPage->indexOf(form->TabSeriesList)));
        EXPECT_EQ(form->SubPage->parentWidget(), form->TabChart);
        EXPECT_FALSE(form->MainPage->isHidden());
        EXPECT_TRUE(form->Tree->isHidden());
        form = OpenTree();
    }
    form.reset();
    form = Open();
    EXPECT_TRUE(form->Tree->isHidden()) << "tree mode off keeps the tabs";
    EXPECT_EQ(form->TreeClient(), nullptr);
}

TEST_F(EditorTree, SubAxesAreAddedAndDeletedFromTheTree)
{
    TLineSeries* line = AddLine("A");
    auto form = OpenTree();
    QAction* add = form->Item(form->PopupTree, "&Add Sub Axis");
    QAction* remove = form->Item(form->PopupTree, "&Delete Sub Axis");
    auto offered = [&](const std::string& node) {
        form->Tree->setCurrentItem(Node(form->Tree, node));
        form->PopupTreePopup();
        return std::pair{add->isVisible(), remove->isVisible()};
    };
    EXPECT_EQ(offered("Left Axis"), std::pair(true, false));
    EXPECT_EQ(offered("General"), std::pair(false, false));
    EXPECT_EQ(offered("A"), std::pair(false, false));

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

    line->SetCustomVertAxis(sub);
    ASSERT_EQ(line->CustomVertAxis(), sub);
    remove->trigger();
    EXPECT_EQ(form->Tree->currentItem(), Node(form->Tree, "Left Axis"));
    EXPECT_EQ(Node(form->Tree, "SubAxis 0"), nullptr);
    EXPECT_EQ(chart->LeftAxis()->PeekSubAxes()->Count(), 0);
    EXPECT_EQ(line->CustomVertAxis(), nullptr) << "the series went back to its own axis";
}

// The groups list: its rows and check states, the series list filtered to the chosen group,
// and checking rows switching series on and off.
TEST_F(EditorTree, GroupsListShowsAndSwitchesTheGroups)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    TLineSeries* c = AddLine("C");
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
        if (all) expected.insert(expected.begin(), {"(all)", Qt::Unchecked});
        EXPECT_EQ(rows(), expected);
        EXPECT_FALSE(form->BAddGroup->isHidden());
        EXPECT_FALSE(form->PanelGroups->isHidden());

        const int lead = all ? 1 : 0;
        list->setCurrentRow(lead + 1);
        EXPECT_EQ(form->LBSeries->count(), 2) << "only the group's series";
        EXPECT_TRUE(form->BRenameGroup->isEnabled());
        list->setCurrentRow(0);
        EXPECT_EQ(form->LBSeries->count(), all ? 3 : 1);
        EXPECT_EQ(form->BDeleteGroup->isEnabled(), !all);

        list->item(lead + 1)->setCheckState(Qt::Checked);
        EXPECT_TRUE(c->Active()) << "checking a group switches its series on";
        if (all) {
            EXPECT_EQ(list->item(0)->checkState(), Qt::Checked) << "every series is on now";
            list->item(0)->setCheckState(Qt::Unchecked);
            EXPECT_FALSE(a->Active() || b->Active() || c->Active());
            EXPECT_EQ(rows()[1], (Row{"Yes", Qt::Unchecked})) << "the list was filled again";
            for (TLineSeries* s : {a, b}) s->SetActive(true);
        }
        c->SetActive(false);
    }
    // The stored choice brings the option back; switched off, the panel goes.
    auto form = Open([](TChartEditForm& f) { f.Options.Exclude(ceGroups); });
    EXPECT_TRUE(form->PanelGroups->isHidden()) << "no groups panel without the option";
    EXPECT_TRUE(form->BAddGroup->isHidden());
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
    ui.Push(TUiAnswer::Input(""));
    ui.Push(TUiAnswer::Input("First"));
    form->BAddGroup->click();
    ASSERT_EQ(groups.Count(), 1) << "an empty name asked again";
    EXPECT_EQ(groups.GetGroup(0)->Name, "First");
    EXPECT_EQ(list->currentRow(), 0);
    ui.Push(TUiAnswer::Input(""));
    form->BRenameGroup->click();
    EXPECT_EQ(groups.GetGroup(0)->Name, "") << "an empty name is kept";
    ui.Push(TUiAnswer::Input("Renamed"));
    form->BRenameGroup->click();
    EXPECT_EQ(list->item(0)->text(), "Renamed");
    ui.Push(TUiAnswer::Press(mrNo));
    form->BDeleteGroup->click();
    EXPECT_EQ(groups.Count(), 1);
    ui.Push(TUiAnswer::Press(mrYes));
    form->BDeleteGroup->click();
    EXPECT_EQ(groups.Count(), 0);
    EXPECT_EQ(list->count(), 0);
}
