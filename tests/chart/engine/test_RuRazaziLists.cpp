/*
 * Checks the lists a chart keeps (series, series groups, tools and animations) and the links
 * between their members and the chart. The tests build a list, add members, and then look at what
 * happens when a member is switched, moved to another chart or freed: pointers must be let go on
 * both sides, whichever goes first. Events sent through a tool list are recorded as text to show
 * which tools got them and in what order. Other tests write components as text and read them back;
 * positions in that text turn into pointers only once the chart's series or axes are at hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

using enginetest::ComponentTextOf;
using enginetest::ReadComponentText;
using enginetest::TCountingWindow;
using enginetest::TTestSeries;

namespace {

using CountedChart = enginetest::TCountedChart;

// A chart's axes by position.
struct TChartAxesOf {
    // Borrowed from the fixture's chart. Axes are looked up on each access, so no axis pointer is
    // kept here.
    TCustomAxisPanel* chart;
    TChartAxis* operator[](int i) const { return chart->AxesList().GetAxis(i); }
};

// Two charts, each with its tool and animation lists and its own axes.
class ListsTest : public testing::Test {
protected:
    void SetUp() override { enginetest::StartChartModules(); }

    // Declared before the members below, which are initialised from it in the order of
    // declaration.
    CountedChart charts[2];
    // The chart's own lists, not copies. Tools put here by a test must be gone from them before
    // the next step counts on an empty list.
    TChartTools* toolLists[2] = {charts[0].chart.Tools(), charts[1].chart.Tools()};
    TChartAnimations* animationLists[2] = {charts[0].chart.Animations(), charts[1].chart.Animations()};
    TChartAxesOf axes[2] = {{&charts[0].chart}, {&charts[1].chart}};
};

// ---------------------------------------------------------------- series lists

struct AtPixelCase {
    const char* name;
    bool firstActive, secondActive;
    int x, y;
    int expectedSeries;  // 0 first, 1 second, -1 none
    // The index of the point within the series found, or -1 when there is none.
    int expectedIndex;
};

// The search goes by list order and not by distance. At (50,51) the first series has the nearer
// point, (50,50), but (52,52) of the second is close enough and the second is drawn later. At
// (47,47) that point is too far away, so the first series answers.
TEST_F(ListsTest, SeriesAtPixelAnswersTheActiveSeriesDrawnLast)
{
    // The first series has points at (10,10) and (50,50); the second at (10,10), (30,30), (52,52).
    const AtPixelCase cases[] = {
        {"both have a point there: the later wins", true, true, 10, 10, 1, 0},
        {"the later is inactive", true, false, 11, 9, 0, 0},
        {"overlapping points at other indexes", true, true, 50, 51, 1, 2},
        {"only the earlier has a point there", true, true, 47, 47, 0, 1},
        {"nothing under the pixel", true, true, 200, 200, -1, -1},
        {"both inactive", false, false, 10, 10, -1, -1},
    };
    for (const AtPixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestSeries first, second;
        first.AddXY(10, 10);
        first.AddXY(50, 50);
        second.AddXY(10, 10);
        second.AddXY(30, 30);
        second.AddXY(52, 52);
        first.SetActive(c.firstActive);
        second.SetActive(c.secondActive);
        TCustomSeriesList list;
        list.Add(&first);
        list.Add(&second);
        // A value no case expects, so a call that finds nothing is seen to write -1 and not to
        // leave the variable alone.
        int index = 99;
        TCustomChartSeries* found = list.SeriesAtPixel(c.x, c.y, index);
        TCustomChartSeries* expected = c.expectedSeries < 0 ? nullptr : list.GetSeries(c.expectedSeries);
        EXPECT_EQ(found, expected);
        EXPECT_EQ(index, c.expectedIndex);
    }
}

TEST_F(ListsTest, AListSwitchesAndClearsAllItsSeries)
{
    TCustomSeriesList list;
    // An empty list counts as all active, as there is no inactive series in it. An empty group
    // differs: it reports gaNo.
    EXPECT_TRUE(list.AllActive()) << "an empty list";
    EXPECT_EQ(list.GetLastSeries(), nullptr);
    TTestSeries a, b;
    a.AddXY(1, 1);
    b.AddXY(2, 2);
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(list.GetLastSeries(), &b);
    b.SetActive(false);
    EXPECT_FALSE(list.AllActive());
    list.SetAllActive(true);
    EXPECT_TRUE(a.Active() && b.Active());
    // Removes the points and not the series, which is why the enumerator below still finds both.
    list.ClearAll();
    EXPECT_EQ(a.PointCount() + b.PointCount(), 0);

    std::vector<TCustomChartSeries*> walked;
    TSeriesEnumerator e = list.GetEnumerator();
    while (e.MoveNext()) walked.push_back(e.Current());
    EXPECT_EQ(walked, (std::vector<TCustomChartSeries*>{&a, &b}));
    // MoveNext may be called again after the end and keeps answering false.
    EXPECT_FALSE(e.MoveNext()) << "stays at the end";
}

// ---------------------------------------------------------------- groups

struct GroupCase {
    const char* name;
    std::vector<bool> active;  // one entry per series of the group
    TSeriesGroupActive expected;
};

TEST_F(ListsTest, AGroupIsActiveWhenAllItsSeriesAreAndSwitchesThemTogether)
{
    // gaSome is the answer when active and inactive series are mixed. An empty group is gaNo, so
    // it does not look switched on.
    const GroupCase cases[] = {
        {"empty", {}, gaNo},
        {"all active", {true, true}, gaYes},
        {"some active", {true, false}, gaSome},
        {"none active", {false, false}, gaNo},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        TChartSeriesList list;
        TSeriesGroup* group = list.AddGroup("Rain");
        // The series belong to the test, and the group just refers to them. This vector is
        // declared after the list, so the series are destroyed while the list and its group still
        // exist.
        std::vector<TComponentPtr<TTestSeries>> series;
        for (bool active : c.active) {
            series.push_back(MakeComponent<TTestSeries>());
            series.back()->SetActive(active);
            group->AddSeries(series.back().get());
        }
        EXPECT_EQ(group->GetActive(), c.expected);
        // gaSome doesn't say which series to switch, so setting it leaves each of them as it was.
        // Reading a stored group relies on this.
        group->SetActive(gaSome);
        EXPECT_EQ(group->GetActive(), c.expected) << "setting gaSome changes nothing";
        group->SetActive(gaYes);
        // An empty group has nothing to switch on and stays gaNo.
        EXPECT_EQ(group->GetActive(), c.active.empty() ? gaNo : gaYes);
        group->DeactivateAll();
        for (const auto& s : series) EXPECT_FALSE(s->Active());
    }
}

TEST_F(ListsTest, GroupsAreNamedInOrderAndFindTheirSeries)
{
    TSeriesGroups groups(&charts[0].chart);
    TSeriesGroup* first = groups.Add();
    TSeriesGroup* second = groups.Add();
    EXPECT_EQ(first->Name, "Group1");
    EXPECT_EQ(second->Name, "Group2");
    // The owner given to the groups is passed on to the series list of a new group.
    EXPECT_EQ(first->Series().Owner, &charts[0].chart);
    TTestSeries a, b, c;
    second->AddSeries(&a);
    first->AddSeries(&b);
    // Puts the series into a second group as well. Groups may share a series, and GroupOfSeries
    // then answers the lowest position.
    second->AddSeries(&b);
    EXPECT_EQ(groups.GroupOfSeries(&a), 1);
    EXPECT_EQ(groups.GroupOfSeries(&b), 0) << "the first group that holds it";
    EXPECT_EQ(groups.GroupOfSeries(&c), -1);

    TSeriesGroups copy(nullptr);
    // Assign takes the name and the same series pointers; the series themselves are not cloned.
    // Group2 keeps its name although it is the first group of the copy.
    copy.Add()->Assign(second);
    EXPECT_EQ(copy.GetGroup(0)->Name, "Group2");
    EXPECT_EQ(copy.GetGroup(0)->Series().Count(), 2);
    EXPECT_EQ(copy.GetGroup(0)->Series().GetSeries(1), &b);
}

// A series that knows its place in a chart's series list.
class TListedSeries : public TTestSeries {
public:
    explicit TListedSeries(const TCustomSeriesList* list) : list_(list) {}
    // Looked up in the list on each call, so the position is right as soon as the series is added
    // and follows later changes of order.
    int GetSeriesIndex() const override { return list_->IndexOf(this); }

private:
    // Borrowed: the list must outlive the series. The tests declare it first for that reason.
    const TCustomSeriesList* list_;
};

// Publishes groups the way a chart does.
class TGroupHolder : public TComponent {
    QB_CLASS(TGroupHolder, TComponent)
public:
    explicit TGroupHolder(TComponent* owner) : TComponent(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TGroupHolder>& p)
    {
        // Makes the groups part of the holder's stored text, as a collection called SeriesGroups.
        p.Collection("SeriesGroups", &TGroupHolder::Groups);
    }
    TSeriesGroups* Groups() { return &groups; }
    TSeriesGroups groups{nullptr};
};

TEST_F(ListsTest, GroupsAreRebuiltFromTheStoredSeriesPositions)
{
    TChartSeriesList all;
    // Not in the list yet: each series is given the list to look itself up in and joins it in the
    // loop below.
    TScopedComponent<TListedSeries> s0(&all), s1(&all), s2(&all);
    for (TTestSeries* s : {&s0, &s1, &s2}) all.Add(s);
    TGroupHolder holder(nullptr);
    holder.SetName("Holder1");
    TSeriesGroup* group = holder.groups.Add();
    group->Name = "Wet";
    // The group's order, s2 before s0, differs from the chart's. The text stores positions in the
    // chart's list, so "2" must come before "0".
    group->AddSeries(&s2);
    group->AddSeries(&s0);
    // With one series active and one not, the group is written as gaSome. Reading that back must
    // not switch either series.
    s0.SetActive(false);
    holder.groups.Add();  // empty: writes no series
    const std::string text = ComponentTextOf(holder);
    EXPECT_NE(text.find("Name = 'Wet'"), std::string::npos) << text;
    EXPECT_NE(text.find("Active = gaSome"), std::string::npos) << text;
    // The search starts at the second group's name, so the series of the first group are not found
    // by mistake.
    EXPECT_EQ(text.find("Series = ", text.find("Group2")), std::string::npos) << text;

    TGroupHolder copy(nullptr);
    ReadComponentText(copy, text);
    ASSERT_EQ(copy.groups.Count(), 2);
    // Reading keeps the positions as text. They can become pointers only when the chart's series
    // exist, so the lookup is a separate call.
    EXPECT_EQ(copy.groups.GetGroup(0)->PendingSeries, (std::vector<std::string>{"2", "0"}));
    copy.groups.ResolvePendingSeries(all);
    const TCustomSeriesList& read = copy.groups.GetGroup(0)->Series();
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.GetSeries(0), &s2);
    EXPECT_EQ(read.GetSeries(1), &s0);
    EXPECT_TRUE(copy.groups.GetGroup(0)->PendingSeries.empty());
    EXPECT_EQ(copy.groups.GetGroup(1)->Name, "Group2");
    // The copy writes the same text, so names, order and the state gaSome have survived both
    // steps.
    EXPECT_EQ(ComponentTextOf(copy), text);
}

TEST_F(ListsTest, StoredGroupPositionsThatNameNoSeriesAreDropped)
{
    TChartSeriesList all;
    TScopedComponent<TListedSeries> s0(&all), s1(&all);
    all.Add(&s0);
    all.Add(&s1);
    TSeriesGroup group(nullptr);
    // With two series, "2" is one past the end and "-1" lies before the start. "1x" begins with a
    // digit but is not a number as a whole, so it is dropped and not read as 1. The valid entries
    // keep their order: s1, then s0.
    group.PendingSeries = {"1", "2", "-1", "x", "1x", "", "0"};
    group.ResolvePendingSeries(all);
    ASSERT_EQ(group.Series().Count(), 2);
    EXPECT_EQ(group.Series().GetSeries(0), &s1);
    EXPECT_EQ(group.Series().GetSeries(1), &s0);
}

// ---------------------------------------------------------------- tools

// Records every slot call as text.
class TRecordingTool : public TDuvCustomTool {
public:
    // The log is borrowed and shared by the tools of a test, so the order of its lines is the
    // order of the calls across tools. It must outlive them.
    explicit TRecordingTool(std::vector<std::string>* log, std::string name, TComponent* owner = nullptr)
        : TDuvCustomTool(owner), log_(log), name_(std::move(name))
    {
    }
    // When set, mouse and wheel events are answered with CancelChart. Keys, drags and chart stages
    // don't look at it.
    bool CancelMouse = false;
    void HandleChartEvent(TChartEventCode code) override { Note("chart " + enginetest::CodeText(code)); }
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y) override
    {
        Note("mouse " + enginetest::CodeText(kind) + " " + std::to_string(x) + "," + std::to_string(y));
        return Reply();
    }
    void HandleDragEvent(TDragEventKind kind, TObject*, bool& accept, int, int) override
    {
        Note("drag " + enginetest::CodeText(kind));
        // The base tool leaves accept as it was; this one changes it through the reference.
        accept = true;
    }
    TEventReply HandleKeyEvent(TKeyEventKind kind, int& key, TShiftState, char&) override
    {
        Note("key " + enginetest::CodeText(kind) + " " + std::to_string(key));
        // Changes the caller's key, so that the next tool's line in the log shows whether it got
        // the changed value.
        ++key;
        return TEventReply::PassOn;
    }
    void HandleSeriesEvent(TSeriesEventCode code, TCustomChartSeries*) override { Note("series " + enginetest::CodeText(code)); }
    TEventReply HandleMouseWheel(TWheelEventKind kind, int delta, int, int) override
    {
        Note("wheel " + enginetest::CodeText(kind) + " " + std::to_string(delta));
        return Reply();
    }

private:
    TEventReply Reply() const { return CancelMouse ? TEventReply::CancelChart : TEventReply::PassOn; }
    void Note(const std::string& text) { log_->push_back(name_ + ": " + text); }
    std::vector<std::string>* log_;
    std::string name_;
};

// A derived tool may override just the slots it needs: the inherited ones neither change the key,
// the character or accept, nor give a text for the description or the summary.
TEST_F(ListsTest, TheBaseToolsSlotsDoNothing)
{
    TDuvCustomTool tool(nullptr);
    int key = 65;
    char keyChar = 'a';
    bool accept = false;
    tool.HandleChartEvent(TChartEventCode::BeforeDraw);
    tool.HandleMouseEvent(TMouseEventKind::Down, mbLeft, {}, 1, 2);
    tool.HandleDragEvent(TDragEventKind::Drop, nullptr, accept, 1, 2);
    tool.HandleKeyEvent(TKeyEventKind::Press, key, {}, keyChar);
    tool.HandleSeriesEvent(TSeriesEventCode::BeforeDrawValues, nullptr);
    tool.HandleMouseWheel(TWheelEventKind::StepDown, 120, 1, 2);
    EXPECT_EQ(key, 65);
    EXPECT_EQ(keyChar, 'a');
    EXPECT_FALSE(accept);
    EXPECT_EQ(tool.GetDescription(), "");
    EXPECT_EQ(tool.GetSummary(), "");
}

struct DispatchCase {
    const char* name;
    // Takes a const list, since sending an event does not change which tools are in it.
    std::function<void(const TChartTools&)> send;
    std::vector<std::string> expected;  // from tools A (active), B (inactive), C (active)
};

TEST_F(ListsTest, TheChartsEventsReachTheActiveToolsInListOrder)
{
    // The digits after the kind are the numbers of the enum values, so renumbering an enum changes
    // these texts. B is inactive and appears in no case. In the key case A gets 10 and raises it
    // by one, so C gets 11.
    const DispatchCase cases[] = {
        {"before drawing", [](const TChartTools& t) { t.BroadcastChartEvent(TChartEventCode::BeforeDraw); }, {"A: chart 2", "C: chart 2"}},
        {"before the axes", [](const TChartTools& t) { t.BroadcastChartEvent(TChartEventCode::BeforeDrawAxes); }, {"A: chart 3", "C: chart 3"}},
        {"before the series", [](const TChartTools& t) { t.BroadcastChartEvent(TChartEventCode::BeforeDrawSeries); }, {"A: chart 1", "C: chart 1"}},
        {"after the series", [](const TChartTools& t) { t.BroadcastChartEvent(TChartEventCode::AfterDrawSeries); }, {"A: chart 4", "C: chart 4"}},
        {"after drawing", [](const TChartTools& t) { t.BroadcastChartEvent(TChartEventCode::AfterDraw); }, {"A: chart 0", "C: chart 0"}},
        {"mouse leaves", [](const TChartTools& t) { t.BroadcastChartEvent(TChartEventCode::MouseLeave); }, {"A: chart 5", "C: chart 5"}},
        {"mouse move", [](const TChartTools& t) { t.BroadcastMouseEvent(TMouseEventKind::Move, mbLeft, {}, 4, 5); },
         {"A: mouse 1 4,5", "C: mouse 1 4,5"}},
        {"drag over", [](const TChartTools& t) { bool accept = false; t.BroadcastDragEvent(TDragEventKind::DragOver, nullptr, accept, 0, 0); },
         {"A: drag 0", "C: drag 0"}},
        {"key down changes the key for the next tool",
         [](const TChartTools& t) {
             int key = 10;
             char c = 0;
             t.BroadcastKeyEvent(TKeyEventKind::Down, key, {}, c);
         },
         {"A: key 0 10", "C: key 0 11"}},
        {"wheel", [](const TChartTools& t) { t.BroadcastMouseWheel(TWheelEventKind::StepDown, -120, 3, 3); }, {"A: wheel 0 -120", "C: wheel 0 -120"}},
        {"after a series' values", [](const TChartTools& t) { t.BroadcastSeriesEvent(TSeriesEventCode::AfterDrawValues, nullptr); },
         {"A: series 4", "C: series 4"}},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        // Declared before the tools, so the tools are destroyed first and can take themselves out
        // of a list that still exists.
        TChartTools tools;
        TScopedComponent<TRecordingTool> a(&log, "A"), b(&log, "B"), t(&log, "C");
        b.SetActive(false);
        for (TDuvCustomTool* tool : {static_cast<TDuvCustomTool*>(&a), static_cast<TDuvCustomTool*>(&b),
                                     static_cast<TDuvCustomTool*>(&t)})
            tools.AddTool(tool);
        c.send(tools);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(ListsTest, MouseAndWheelStopAtTheToolThatCancelsTheMouse)
{
    // Both kinds of event follow the same rule. The two tools live for one round, so the chart's
    // list is empty again when the next round starts.
    for (bool wheel : {false, true}) {
        SCOPED_TRACE(wheel ? "wheel" : "mouse");
        std::vector<std::string> log;
        TChartTools& tools = *toolLists[0];
        TScopedComponent<TRecordingTool> a(&log, "A"), b(&log, "B");
        tools.AddTool(&a);
        tools.AddTool(&b);
        // Only the first tool cancels, so a single line in the log means that the second was never
        // asked.
        a.CancelMouse = true;
        if (wheel)
            tools.BroadcastMouseWheel(TWheelEventKind::StepDown, 120, 0, 0);
        else
            tools.BroadcastMouseEvent(TMouseEventKind::Down, mbLeft, {}, 0, 0);
        EXPECT_EQ(log.size(), 1u);
        log.clear();
        tools.BroadcastChartEvent(TChartEventCode::AfterDraw);
        EXPECT_EQ(log.size(), 2u) << "chart stages go to every tool";
    }
}

TEST_F(ListsTest, ToolsJoinAndLeaveTheirChartsLists)
{
    TChartTools& tools = *toolLists[0];
    // A tool made by the list is owned by the list's chart and is a member of the list at once.
    auto* created = tools.CreateTool(TDuvCustomTool::StaticClass());
    EXPECT_EQ(created->ParentChart(), &charts[0].chart);
    EXPECT_EQ(created->Owner(), &charts[0].chart);
    EXPECT_EQ(tools.IndexOf(created), 0);

    // Repaints are counted as differences, because earlier steps have already caused some.
    const int before = charts[0].Repaints();
    created->SetParentChart(&charts[1].chart);
    EXPECT_EQ(tools.Count(), 0);
    EXPECT_EQ(toolLists[1]->IndexOf(created), 0) << "joins the other chart's list";
    EXPECT_EQ(charts[0].Repaints(), before) << "moving to another chart is not a detach";

    const int beforeDetach = charts[1].Repaints();
    // Here the tool ends up with no chart at all, and the chart it leaves must draw itself without
    // it.
    created->SetParentChart(nullptr);
    EXPECT_EQ(toolLists[1]->Count(), 0);
    EXPECT_GT(charts[1].Repaints(), beforeDetach) << "the chart it left repaints";

    std::vector<std::string> log;
    // A plain tool without an owner. It is freed while still listed, to show that the list loses
    // the pointer.
    auto* animation = new TRecordingTool(&log, "X");
    tools.AddTool(animation);
    FreeComponent(animation);
    EXPECT_EQ(tools.Count(), 0) << "a freed tool leaves its list";
    FreeComponent(created);
}

TEST_F(ListsTest, AChartThatGoesTakesItsToolsOutOfTheLists)
{
    // List and chart can go in either order. If the chart goes first, its tools must leave a list
    // that is still there; if the list goes first, freeing the chart must not reach for it.
    for (bool listFirst : {false, true}) {
        SCOPED_TRACE(listFirst ? "the list goes first" : "the chart goes first");
        auto* chart = new TCustomAxisPanel(nullptr);
        auto list = std::make_unique<TChartTools>(chart);
        list->CreateTool(TDuvCustomTool::StaticClass());
        list->CreateTool(TDuvCustomToolSeries::StaticClass());
        // The chart owns both tools although they were made through a separate list, so freeing
        // the chart frees them too.
        ASSERT_EQ(chart->ComponentCount(), 2);
        if (listFirst) list.reset();
        FreeComponent(chart);  // frees the tools it owns
        if (list) {
            EXPECT_EQ(list->Count(), 0);
        }
    }
}

class TTestAnimation : public TDuvCustomAnimation {
    QB_CLASS(TTestAnimation, TDuvCustomAnimation)
public:
    explicit TTestAnimation(TComponent* owner) : TDuvCustomAnimation(owner) {}
    // Empty at first, which lets the name fall back to that of the class.
    std::string Description;
    std::string GetDescription() const override { return Description; }
    void Play() override {}
};

TEST_F(ListsTest, AnimationsJoinTheAnimationListAndNameThemselves)
{
    TScopedComponent<TTestAnimation> animation(nullptr);
    // The kind of the component decides which list it joins: an animation goes to the animations
    // and not to the tools, although it can be switched like a tool.
    animation.SetParentChart(&charts[0].chart);
    EXPECT_EQ(animationLists[0]->IndexOf(&animation), 0);
    EXPECT_EQ(animationLists[0]->GetAnimation(0), &animation);
    EXPECT_EQ(toolLists[0]->Count(), 0);

    // A component name comes first, then the description, then the class name. The steps below add
    // them from the weakest to the strongest, each replacing the answer before.
    EXPECT_EQ(animation.DescriptiveName(), "TTestAnimation");
    animation.Description = "Fade";
    EXPECT_EQ(animation.DescriptiveName(), "Fade");
    animation.SetName("Intro");
    EXPECT_EQ(animation.DescriptiveName(), "Intro");
}

TEST_F(ListsTest, ClearingAListFreesItsTools)
{
    std::vector<std::string> log;
    TChartTools tools;
    // These tools have no owner and the test keeps no pointer to them, so freeing them is up to
    // Clear.
    tools.AddTool(new TRecordingTool(&log, "A"));
    tools.AddTool(new TRecordingTool(&log, "B"));
    tools.Clear();
    EXPECT_EQ(tools.Count(), 0);
}

TEST_F(ListsTest, SeriesAndAxisToolsLetGoOfWhatIsFreed)
{
    TChartTools tools;
    TScopedComponent<TDuvCustomToolSeries> seriesTool(nullptr);
    TScopedComponent<TDuvCustomToolAxis> axisTool(nullptr);
    tools.AddTool(&seriesTool);
    tools.AddTool(&axisTool);
    {
        // The series ends with this block while the tool still refers to it; its notification must
        // reset the tool's pointer.
        TScopedComponent<TTestSeries> series;
        seriesTool.SetSeries(&series);
        EXPECT_EQ(seriesTool.Series(), &series);
    }
    EXPECT_EQ(seriesTool.Series(), nullptr) << "the freed series' notification";

    TScopedComponent<TTestSeries> kept;
    seriesTool.SetSeries(&kept);
    // The series is still alive here: the list tells its tools to let go of it, which is the other
    // way to lose the pointer.
    tools.ForgetSeries(&kept);
    EXPECT_EQ(seriesTool.Series(), nullptr);

    // StoreAxis just sets the pointer. SetAxis would also take the tool to that axis's chart, and
    // this test needs it in its own list.
    axisTool.StoreAxis(axes[0][1]);
    tools.ForgetAxis(axes[0][0]);
    EXPECT_EQ(axisTool.Axis(), axes[0][1]) << "another axis";
    tools.ForgetAxis(axes[0][1]);
    EXPECT_EQ(axisTool.Axis(), nullptr);

    TScopedComponent<TDuvCustomToolSeries> copy(nullptr);
    seriesTool.SetSeries(&kept);
    seriesTool.SetActive(false);
    // Assign copies the reference to the series and the active state; both tools then refer to the
    // same series.
    copy.Assign(&seriesTool);
    EXPECT_EQ(copy.Series(), &kept);
    EXPECT_FALSE(copy.Active());
}

TEST_F(ListsTest, AnAxisToolMovesToTheChartOfItsAxis)
{
    TDuvCustomToolAxis tool(nullptr);
    // The tool has no chart yet. Taking an axis gives it the axis's chart and puts it into that
    // chart's list.
    tool.SetAxis(axes[0][1]);
    EXPECT_EQ(tool.ParentChart(), &charts[0].chart);
    EXPECT_EQ(toolLists[0]->IndexOf(&tool), 0);
    const int before = charts[1].Repaints();
    // An axis of the other chart moves the tool: it leaves the first list, joins the second, and
    // the new chart repaints.
    tool.SetAxis(axes[1][2]);
    EXPECT_EQ(tool.ParentChart(), &charts[1].chart);
    EXPECT_EQ(toolLists[0]->Count(), 0);
    EXPECT_EQ(toolLists[1]->IndexOf(&tool), 0);
    EXPECT_GT(charts[1].Repaints(), before);
    // Without an axis the tool belongs to no chart, so it leaves the list as well.
    tool.SetAxis(nullptr);
    EXPECT_EQ(tool.ParentChart(), nullptr);
    EXPECT_EQ(toolLists[1]->Count(), 0);
}

struct AxisIdCase {
    // Wider than an int on purpose: 4294967296 is 2 to the power of 32 and would become 0, a valid
    // position, if it were cut to 32 bits before the check.
    std::int64_t stored;
    int count;
    bool valid;
};

TEST_F(ListsTest, AStoredAxisPositionOutsideTheChartsAxesIsAReadError)
{
    // Valid positions run from 0 to count - 1. With no axes at all, even 0 is refused.
    const AxisIdCase cases[] = {{0, 2, true}, {1, 2, true}, {2, 2, false}, {-1, 2, false}, {7, 2, false},
                                {0, 0, false}, {4294967296LL, 2, false}};
    for (const AxisIdCase& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.valid) {
            EXPECT_EQ(CheckedAxisIndex(c.stored, c.count), c.stored);
            continue;
        }
        try {
            CheckedAxisIndex(c.stored, c.count);
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            // The message must name the position that was stored, so that the faulty entry can be
            // found in the file.
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.stored)), std::string::npos) << e.what();
        }
    }

    // Read into a tool of a chart with two axes.
    for (const auto& [stored, axis] : {std::pair{"1", 1}, {"7", -1}, {"-3", -1}}) {
        SCOPED_TRACE(stored);
        TScopedComponent<TDuvCustomToolAxis> tool(nullptr);
        // Set before reading, because the stored position is looked up among the axes of the
        // tool's chart.
        tool.SetParentChart(&charts[0].chart);
        const std::string text = std::string("object Tool1: TDuvCustomToolAxis\r\n  AxisID = ") + stored + "\r\nend\r\n";
        if (axis >= 0) {
            ReadComponentText(tool, text);
            EXPECT_EQ(tool.Axis(), axes[0][axis]);
        } else {
            try {
                ReadComponentText(tool, text);
                ADD_FAILURE() << "read";
            } catch (const EReadError& e) {
                EXPECT_NE(std::string(e.what()).find(stored), std::string::npos) << e.what();
            }
            // After the error the tool is left without an axis and not with some other one.
            EXPECT_EQ(tool.Axis(), nullptr);
        }
    }

    // With no chart there are no axes to check against, so even 7 is passed over without an error.
    TDuvCustomToolAxis free(nullptr);
    ReadComponentText(free, "object Tool1: TDuvCustomToolAxis\r\n  AxisID = 7\r\nend\r\n");
    EXPECT_EQ(free.Axis(), nullptr) << "without a chart the position is skipped";
}

// ---------------------------------------------------------------- streaming

struct ToolStreamCase {
    const char* name;
    // Called twice for each case, for the original and for the copy, so both start from the same
    // defaults and the same chart.
    std::function<TComponentPtr<TComponent>()> make;
    std::function<void(TComponent&)> change;
    // Lines the text must contain after the change, without their indentation.
    std::vector<std::string> lines;
    std::function<void(TComponent&)> checkCopy;
};

TEST_F(ListsTest, ToolsAndSourcesStreamOnlyWhatChanged)
{
    const ToolStreamCase cases[] = {
        {"tool", [] { return MakeComponent<TDuvCustomTool>(nullptr); },
         [](TComponent& c) { static_cast<TDuvCustomTool&>(c).SetActive(false); }, {"Active = False"},
         [](TComponent& c) { EXPECT_FALSE(static_cast<TDuvCustomTool&>(c).Active()); }},
        {"series tool", [] { return MakeComponent<TDuvCustomToolSeries>(nullptr); },
         [](TComponent& c) { static_cast<TDuvCustomTool&>(c).ShowInEditor = false; }, {"ShowInEditor = False"},
         [](TComponent& c) { EXPECT_FALSE(static_cast<TDuvCustomTool&>(c).ShowInEditor); }},
        {"axis tool",
         [this] {
             // The axis tool needs a chart before it is read, as AxisID is a position among that
             // chart's axes. The copy comes from the same function and so finds the same axis
             // again.
             auto tool = MakeComponent<TDuvCustomToolAxis>(nullptr);
             tool->SetParentChart(&charts[1].chart);
             return tool;
         },
         [this](TComponent& c) { static_cast<TDuvCustomToolAxis&>(c).SetAxis(axes[1][2]); }, {"AxisID = 2"},
         [this](TComponent& c) { EXPECT_EQ(static_cast<TDuvCustomToolAxis&>(c).Axis(), axes[1][2]); }},
        {"animation", [] { return MakeComponent<TTestAnimation>(nullptr); },
         [](TComponent& c) { static_cast<TDuvCustomTool&>(c).SetActive(false); }, {"Active = False"},
         [](TComponent& c) { EXPECT_FALSE(static_cast<TDuvCustomTool&>(c).Active()); }},
        {"series source", [] { return MakeComponent<TDuvSeriesSource>(nullptr); }, [](TComponent& c) { c.SetTag(3); },
         {"Tag = 3"}, [](TComponent& c) { EXPECT_EQ(c.Tag(), 3); }},
    };
    for (const ToolStreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto component = c.make();
        component->SetName("Tool1");
        // A component with default values writes its header and its end and nothing between, so a
        // property that loses its default shows up here.
        EXPECT_EQ(ComponentTextOf(*component), "object Tool1: " + component->ClassName() + "\r\nend\r\n");
        c.change(*component);
        const std::string changed = ComponentTextOf(*component);
        for (const std::string& line : c.lines)
            EXPECT_NE(changed.find("  " + line + "\r\n"), std::string::npos) << line << "\n" << changed;
        auto copy = c.make();
        ReadComponentText(*copy, changed);
        c.checkCopy(*copy);
        // Writing the copy again gives the same text, which also covers properties that checkCopy
        // doesn't look at.
        EXPECT_EQ(ComponentTextOf(*copy), changed);
    }
}

// ---------------------------------------------------------------- series sources

// A series that keeps the components offered as its sources.
class TSourcedSeries : public TTestSeries {
public:
    std::vector<TComponent*> Sources;
    int DataSourceCount() const override { return static_cast<int>(Sources.size()); }
    // The index is not checked; it must lie between 0 and DataSourceCount() - 1.
    TComponent* DataSource(int index) const override { return Sources[static_cast<std::size_t>(index)]; }
    // Replaces what was there, so the series has at most one source.
    void AddDataSource(TComponent* source) override { Sources.assign(1, source); }
    // Removing a source that is not in the list changes nothing.
    void RemoveDataSource(TComponent* source) override { std::erase(Sources, source); }
};

class TFillingSource : public TDuvSeriesSource {
    QB_CLASS(TFillingSource, TDuvSeriesSource)
public:
    explicit TFillingSource(TComponent* owner) : TDuvSeriesSource(owner) {}
    int Loads = 0;
    void LoadData() override
    {
        ++Loads;
        // The cast requires a TTestSeries or a class derived from it, and a series must be set.
        // The base class sees to the second by not loading without one.
        static_cast<TTestSeries*>(Series())->AddXY(1, 2);
    }
};

TEST_F(ListsTest, ASeriesSourceFillsItsSeriesWhileOpen)
{
    // Held by a pointer, so that the test can free the series in the middle while the source is
    // still open.
    auto series = MakeComponent<TSourcedSeries>();
    TFillingSource source(nullptr);
    source.SetSeries(series.get());
    // Setting the series on the source also enters the source at the series, so each side knows
    // the other.
    EXPECT_EQ(series->Sources, (std::vector<TComponent*>{&source}));
    EXPECT_TRUE(source.IsSourceOf(series.get()));
    EXPECT_FALSE(TDuvSeriesSource(nullptr).IsSourceOf(series.get())) << "another class";

    source.Open();
    EXPECT_EQ(source.Loads, 1);
    EXPECT_EQ(series->PointCount(), 1);
    // Loads again because the source is open. After Close the same call does nothing, and the
    // count stays at 2.
    source.RefreshIfActive();
    EXPECT_EQ(source.Loads, 2);
    source.Close();
    EXPECT_FALSE(source.Active());
    EXPECT_EQ(series->PointCount(), 0) << "closing clears the series";
    source.RefreshIfActive();
    EXPECT_EQ(source.Loads, 2);

    // The third load. The series is freed right after it, which must reset the source's pointer
    // and close the source as well.
    source.Open();
    series.reset();
    EXPECT_EQ(source.Series(), nullptr) << "the freed series is let go";
    EXPECT_FALSE(source.Active());
    source.Open();  // without a series nothing loads
    EXPECT_EQ(source.Loads, 3);

    TSourcedSeries other;
    // The opposite case: here the source goes first and must take itself out of the series' list
    // of sources.
    auto* owned = new TFillingSource(nullptr);
    owned->SetSeries(&other);
    FreeComponent(owned);
    EXPECT_TRUE(other.Sources.empty()) << "a freed source leaves its series";
}

}  // namespace
