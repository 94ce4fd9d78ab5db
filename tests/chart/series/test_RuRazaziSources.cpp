// Data sources, dependent series, the function link and streaming of linked series.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/BubbleCh.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

// Checks that series fed by other series, by functions or by source components follow what feeds
// them, and that these links survive being written as text and read back. The tests link series
// with SetDataSource, AddDataSource and SetFunction, change a source and compare the Describe
// texts of both ends. Heard, in which a test series notes its reactions, is usually cleared just
// before the change, because linking has already filled the dependent. Other tests cover links
// that must be refused and who owns or forgets a source or function when it is replaced, moved or
// freed.
class SeriesSourcesTest : public ::testing::Test {
protected:
    void SetUp() override { StartSeriesModules(); }
};

// A chart that owns its series: Add makes a named series on it.
struct TSourcesChart {
    TTestChart chart;
    // The chart is given as owner, so a test does not delete the series; the returned reference
    // holds until the series is freed or the chart goes. The name matters, as sources are compared
    // and logged by name.
    TTestSeries& Add(const std::string& name)
    {
        auto* series = new TTestSeries(&chart);
        series->SetName(name);
        series->SetParentChart(&chart);
        return *series;
    }
};

std::vector<std::string> SourceNames(const TChartSeries& series)
{
    std::vector<std::string> names;
    for (int i = 0; i < series.DataSourceCount(); ++i) names.push_back(series.DataSource(i)->Name());
    return names;
}

// A series source component that puts one point into its series when it loads.
class TOnePointSource : public TDuvSeriesSource {
public:
    explicit TOnePointSource(TComponent* owner) : TDuvSeriesSource(owner) {}
    void LoadData() override
    {
        // The source may have no series, or one that is not a TChartSeries; the cast then gives
        // null and nothing is loaded.
        auto* series = dynamic_cast<TChartSeries*>(Series());
        if (!series) return;
        // Clearing first keeps a repeated load at one point instead of adding another.
        series->ClearPoints();
        series->AddPointXY(1, 1);
    }
};

}  // namespace

TEST_F(SeriesSourcesTest, DependentsReactToEachCodeAsTheirReactionsAllow)
{
    // The act changes a source of five points; heard is the dependent's complete list of
    // reactions, and sameAsSource tells whether both still describe alike afterwards. Masking one
    // bit out of srAll, as in srAll & ~srDelete, switches off the reaction to that change alone.
    // The case with 0 switches off all of them and still expects a refill, so a general data
    // change cannot be ignored.
    struct Case {
        const char* name;
        int reactions;
        std::function<void(TTestSeries&)> act;
        std::vector<std::string> heard;
        bool sameAsSource;
    } const cases[] = {
        {"0 clear", srAll, [](TTestSeries& s) { s.ClearPoints(); }, {"clear"}, true},
        {"0 clear ignored", srAll & ~srClear, [](TTestSeries& s) { s.ClearPoints(); }, {}, false},
        {"1 added copies the point", srAll, [](TTestSeries& s) { s.AddPointXY(2.5, 7, "new"); }, {"copy 3"},
         false},
        {"1 added ignored", srAll & ~srAdd, [](TTestSeries& s) { s.AddPointXY(2.5, 7); }, {}, false},
        {"2 deleted deletes the same index", srAll, [](TTestSeries& s) { s.DeletePoint(3); }, {"delete 3"}, true},
        {"2 deleted ignored", srAll & ~srDelete, [](TTestSeries& s) { s.DeletePoint(3); }, {}, false},
        {"2 a run deleted refills", srAll, [](TTestSeries& s) { s.DeletePoints(1, 2); }, {"load"}, true},
        {"3 data changed always refills", 0,
         [](TTestSeries& s) {
             // Between suspending and resuming, the added point is not reported by itself; what
             // the dependent hears is a single general change, hence "load" and not "copy".
             s.SuspendUpdates();
             s.AddPointXY(9, 9);
             s.ResumeUpdates();
         },
         {"load"}, true},
        {"4 value modified refills", srAll, [](TTestSeries& s) { s.SetYValue(1, 99); }, {"load"}, true},
        {"4 value modified ignored", srAll & ~srModify, [](TTestSeries& s) { s.SetYValue(1, 99); }, {}, false},
        {"4 two points exchanged refill once", srAll,
         [](TTestSeries& s) {
             // Exchanging points 0 and 4 breaks the ascending X order, so the list has to give up
             // its order first.
             s.XValues()->SetOrder(loNone);
             s.SwapPoints(0, 4);
         },
         {"load"}, true},
    };
    for (const Case& c : cases) {
        TSourcesChart t;
        TTestSeries& source = t.Add("Source");
        TTestSeries& dependent = t.Add("Dependent");
        for (int i = 0; i < 5; ++i) source.AddPointXY(i, i * 10, "p" + std::to_string(i));
        // Makes the added point visible as a difference: 2.5 enters the sorted source at index 3,
        // which is the 3 in "copy 3", while the unsorted dependent puts its copy at the end. The
        // two texts therefore differ although the reaction was right.
        dependent.XValues()->SetOrder(loNone);
        dependent.SetDataSource(&source);
        // The starting point must be equal, or the comparison after the change would say nothing
        // about the reaction.
        ASSERT_EQ(Describe(dependent), Describe(source)) << c.name;
        dependent.SourceReactions = c.reactions;
        dependent.Heard.clear();
        c.act(source);
        EXPECT_EQ(dependent.Heard, c.heard) << c.name;
        EXPECT_EQ(Describe(dependent) == Describe(source), c.sameAsSource) << c.name << ": " << Describe(dependent);
    }
}

TEST_F(SeriesSourcesTest, FunctionDependentsAreRefilledWhole)
{
    TSourcesChart t;
    TTestSeries& source = t.Add("Source");
    TTestSeries& output = t.Add("Output");
    auto* function = new TDoublingFunction;
    output.SetFunction(function);
    output.SetDataSource(&source);
    // The changes run in this order and build on one another. After the first three the source
    // holds 0:5 1:1, with the point at 0 sorted to the front, so the output must read 0:10 1:2.
    // Even a single added or deleted point needs a whole new calculation, since a function's
    // result cannot be patched point by point from outside.
    const std::function<void()> changes[] = {
        [&] { source.AddPointXY(1, 1); },
        [&] { source.AddPointXY(0, 2); },
        [&] { source.SetYValue(0, 5); },
        [&] { source.DeletePoint(1); },
        [&] { source.AddXYArrays({3, 4}, {1, 1}); },
        [&] { source.DeletePoints(0, 2); },
    };
    for (const auto& change : changes) {
        output.Heard.clear();
        const int before = function->Calculations;
        change();
        EXPECT_EQ(output.Heard, (std::vector<std::string>{"load"}));
        // One calculation per change, also for the changes that touch several points at once.
        EXPECT_EQ(function->Calculations, before + 1);
        std::string doubled;
        // The expected text is built from the source's present points, with whole numbers only, so
        // that it matches the form Describe gives.
        for (int i = 0; i < source.PointCount(); ++i)
            doubled += (i ? " " : "") + std::to_string(static_cast<int>(source.XValues()->GetValueAt(i))) + ":" +
                       std::to_string(static_cast<int>(2 * source.YValues()->GetValueAt(i)));
        EXPECT_EQ(Describe(output), doubled);
    }
}

TEST_F(SeriesSourcesTest, AChainIsRefilledDepthFirst)
{
    TSourcesChart t;
    TTestSeries& a = t.Add("A");
    TTestSeries& b = t.Add("B");
    TTestSeries& c = t.Add("C");
    TTestSeries& d = t.Add("D");
    // A feeds B and D, and B feeds C. The branch through B is finished before D is served, so C
    // comes ahead of D although D is linked to A directly.
    b.SetDataSource(&a);
    c.SetDataSource(&b);
    d.SetDataSource(&a);
    std::vector<std::string> order;
    struct Log {
        std::vector<std::string>* order;
        void After(TChartSeries* sender, int) { order->push_back(sender->Name()); }
    } log{&order};
    // The handlers are set after linking and a single point is added, so each name stands for one
    // point stored in that series.
    for (TTestSeries* s : {&a, &b, &c, &d}) s->OnAfterAdd = {&log, &Log::After};
    a.AddPointXY(1, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(Describe(c), "1:1");
    EXPECT_EQ(Describe(d), "1:1");
}

// Series that fan out and in: at each level A and B copy the X below, and X takes both as
// sources. Every path from X0 reaches the top; a change must still reach each series once.
struct TDiamond {
    TSourcesChart t;
    std::vector<TTestSeries*> all;  // X0, then A, B, X of each level
    explicit TDiamond(int levels)
    {
        // A chart with n levels holds 1 + 3n series, 37 for the 12 levels used below. The loop
        // carries the X of the finished level on as the source of the next.
        TTestSeries* below = &t.Add("X0");
        below->XValues()->SetOrder(loNone);
        all.push_back(below);
        for (int k = 1; k <= levels; ++k) {
            TTestSeries& a = t.Add("A" + std::to_string(k));
            TTestSeries& b = t.Add("B" + std::to_string(k));
            TTestSeries& x = t.Add("X" + std::to_string(k));
            // Copies keep the source's order, exchanged points too.
            for (TTestSeries* s : {&a, &b, &x}) s->XValues()->SetOrder(loNone);
            a.SetDataSource(below);
            b.SetDataSource(below);
            // A and B hold the same points, yet X is expected to hold them once, not twice: the
            // tests compare it directly with X0.
            x.AddDataSource(&a, false);
            x.AddDataSource(&b, false);
            // Each level's X must go in last, because Top takes the last entry.
            all.insert(all.end(), {&a, &b, &x});
            below = &x;
        }
    }
    TTestSeries& Bottom() { return *all.front(); }
    TTestSeries& Top() { return *all.back(); }
};

TEST_F(SeriesSourcesTest, AChangeReachesEachDependentOnceWhateverThePaths)
{
    const struct {
        const char* name;
        std::function<void(TTestSeries&)> change;
    } cases[] = {
        {"a point added", [](TTestSeries& s) { s.AddPointXY(2.5, 7); }},
        {"a point deleted", [](TTestSeries& s) { s.DeletePoint(1); }},
        {"a run deleted", [](TTestSeries& s) { s.DeletePoints(0, 2); }},
        {"a value changed", [](TTestSeries& s) { s.SetYValue(2, 99); }},
        {"points exchanged", [](TTestSeries& s) { s.SwapPoints(0, 3); }},
        {"cleared", [](TTestSeries& s) { s.ClearPoints(); }},
        {"refilled in one batch", [](TTestSeries& s) { s.AddXYArrays({7, 8, 9}, {1, 2, 3}); }},
    };
    constexpr int levels = 12;  // along every path, the top would hear 4096 times
    for (const auto& c : cases) {
        TDiamond d(levels);
        for (int i = 0; i < 5; ++i) d.Bottom().AddPointXY(i, i % 3);
        ASSERT_EQ(Describe(d.Top()), Describe(d.Bottom())) << c.name;
        for (TTestSeries* s : d.all) s->Heard.clear();
        c.change(d.Bottom());
        for (TTestSeries* s : d.all) {
            // The bottom series made the change itself; only the 36 series above it are
            // dependents.
            if (s == &d.Bottom()) continue;
            // Only the number of reactions is checked, not their kind, as a copied point, a
            // deletion and a refill are all proper answers depending on the change.
            EXPECT_EQ(s->Heard.size(), 1u) << c.name << ": " << s->Name() << " heard " << s->Heard.size();
            EXPECT_EQ(Describe(*s), Describe(d.Bottom())) << c.name << ": " << s->Name();
        }
    }
}

TEST_F(SeriesSourcesTest, EachDependentIsRefilledAfterAllItsSources)
{
    // B is the second source of D and lies on a longer path from A than C: D must wait for it.
    std::vector<std::string> order;
    struct Log {
        std::vector<std::string>* order;
        void After(TChartSeries* sender, int) { order->push_back(sender->Name()); }
        void Cleared(TChartSeries* sender) { order->push_back(sender->Name()); }
    } log{&order};
    TSourcesChart t;  // after the log: the series still clear as they go
    TTestSeries& a = t.Add("A");
    TTestSeries& c = t.Add("C");
    TTestSeries& b0 = t.Add("B0");
    TTestSeries& b = t.Add("B");
    TTestSeries& d = t.Add("D");
    c.SetDataSource(&a);
    b0.SetDataSource(&a);
    b.SetDataSource(&b0);
    d.AddDataSource(&c, false);
    d.AddDataSource(&b, false);
    // Clearing and adding write to the same log, so D may appear in it only once in all. Setting
    // the handlers after the links keeps the first filling out of the log.
    for (TTestSeries* s : {&c, &b0, &b, &d}) s->OnClearValues = {&log, &Log::Cleared};
    for (TTestSeries* s : {&c, &b0, &b, &d}) s->OnAfterAdd = {&log, &Log::After};
    a.AddPointXY(1, 1);
    ASSERT_FALSE(order.empty());
    // Only D's place is fixed. C, B0 and B may come in other orders, as long as D is served after
    // both of its sources.
    EXPECT_EQ(order.back(), "D");
    EXPECT_EQ(std::count(order.begin(), order.end(), "D"), 1) << "one refill of D";
    EXPECT_EQ(Describe(d), "1:1");
}

// The generator's shapes as chart text, sources listed first ("fwd") or dependents first ("rev").
std::string LinkedChartText(const TTestSeries& bottom, const std::vector<std::string>& objects, bool dependentsFirst)
{
    std::string text = "object TTestChart\r\n";
    // The points of X0 are not written by hand: a temporary series on its own chart is streamed
    // and its block is cut out of the text. The lambda returns a copy, so the temporary chart can
    // go.
    const std::string data = [&] {
        TTestChart holder;
        auto* copy = new TTestSeries(&holder);
        copy->SetName("X0");
        copy->SetParentChart(&holder);
        for (int i = 0; i < bottom.PointCount(); ++i) copy->AddPointXY(bottom.GetXValue(i), bottom.GetYValue(i));
        // X0 has no source to be computed from, so its points have to be in the text themselves.
        copy->ForceSaveData = true;
        const std::string whole = ComponentTextOf(holder);
        const std::size_t from = whole.find("  object X0");
        // The two-space indent finds the end of the series object itself, as anything nested in it
        // is indented deeper. The searched text is 9 characters long (2 + 5 + 2), and adding 9
        // keeps the end line in the block.
        const std::size_t to = whole.find("\r\n  end\r\n", from);
        return whole.substr(from, to + 9 - from);
    }();
    std::vector<std::string> parts{data};
    parts.insert(parts.end(), objects.begin(), objects.end());
    // The data block is reversed along with the others, so X0 comes last and every dependent is
    // read before its source exists.
    if (dependentsFirst) std::reverse(parts.begin(), parts.end());
    for (const std::string& part : parts) text += part;
    return text + "end\r\n";
}

// Writes the form the reader expects: no line without sources, DataSource with a bare name for
// one, and DataSources with quoted names for more. The sources A1 and B1 give a list with 'A1' and
// 'B1' on lines of their own and the closing bracket right after the last name.
std::string SeriesObject(const std::string& name, const std::vector<std::string>& sources)
{
    std::string text = "  object " + name + ": TTestSeries\r\n";
    if (sources.size() == 1) text += "    DataSource = " + sources[0] + "\r\n";
    if (sources.size() > 1) {
        text += "    DataSources = (";
        for (const std::string& source : sources) text += "\r\n      '" + source + "'";
        text += ")\r\n";
    }
    return text + "  end\r\n";
}

TEST_F(SeriesSourcesTest, AReadChartComputesEachSeriesOnceAfterItsSources)
{
    TTestSeries bottom;
    for (int i = 0; i < 10; ++i) bottom.AddPointXY(i, i % 7);
    std::vector<std::string> diamond, chain;
    for (int k = 1; k <= 12; ++k) {
        const std::string below = "X" + std::to_string(k - 1), level = std::to_string(k);
        diamond.push_back(SeriesObject("A" + level, {below}));
        diamond.push_back(SeriesObject("B" + level, {below}));
        diamond.push_back(SeriesObject("X" + level, {"A" + level, "B" + level}));
    }
    // Makes X1 .. X299, so with X0 the chain is 300 series long. Read with dependents first, the
    // link order is the exact opposite of the order needed for computing.
    for (int k = 1; k < 300; ++k) chain.push_back(SeriesObject("X" + std::to_string(k), {"X" + std::to_string(k - 1)}));
    const struct {
        const char* name;
        // A reference, so the cases share the two lists above rather than copying them.
        const std::vector<std::string>& objects;
        bool dependentsFirst;
    } cases[] = {
        {"diamond, sources first", diamond, false},
        {"diamond, dependents first", diamond, true},
        {"chain, sources first", chain, false},
        {"chain, dependents first", chain, true},
    };
    for (const auto& c : cases) {
        TTestChart chart;
        ReadComponentText(chart, LinkedChartText(bottom, c.objects, c.dependentsFirst));
        ASSERT_EQ(chart.CountSeries(), static_cast<int>(c.objects.size()) + 1) << c.name;
        for (int i = 0; i < chart.CountSeries(); ++i) {
            auto* series = dynamic_cast<TTestSeries*>(chart.GetSeries(i));
            ASSERT_NE(series, nullptr);
            EXPECT_EQ(Describe(*series), Describe(bottom)) << c.name << ": " << series->Name();
            // X0 reads its own points and has nothing to load from. Each of the others must load
            // just once, even if its sources came later in the text.
            if (series->Name() == "X0") continue;
            EXPECT_EQ(series->Heard, (std::vector<std::string>{"load"})) << c.name << ": " << series->Name();
        }
    }
}

TEST_F(SeriesSourcesTest, SourcesAreCheckedBeforeTheyJoin)
{
    TSourcesChart t;
    TTestSeries& a = t.Add("A");
    TTestSeries& b = t.Add("B");
    TTestSeries& c = t.Add("C");
    TComponent other(nullptr);
    other.SetName("Other");
    TTestSeries loose;
    // Sets up A feeding B feeding C, so giving A either B or C as a source would close a loop.
    b.SetDataSource(&a);
    c.SetDataSource(&b);
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string message;
        TTestSeries* target;
    } const cases[] = {
        {"the series itself", [&] { a.SetDataSource(&a); }, "No valid DataSource: A", &a},
        {"not a series", [&] { a.SetDataSource(&other); }, "No valid DataSource: Other", &a},
        {"no chart to ask", [&] { loose.SetDataSource(&other); }, "No ParentChart to validate DataSource", &loose},
        {"a direct cycle", [&] { a.SetDataSource(&b); }, "Circular Series dependences are not allowed", &a},
        {"a cycle through two series", [&] { a.SetDataSource(&c); }, "Circular Series dependences are not allowed", &a},
        {"a cycle through a second source", [&] { a.AddDataSource(&c, false); },
         "Circular Series dependences are not allowed", &a},
    };
    for (const Case& k : cases) {
        // The list is noted before the attempt, so the comparison shows that a refused source
        // leaves the series exactly as it was.
        const std::vector<std::string> before = SourceNames(*k.target);
        EXPECT_EQ(ErrorOf(k.act), k.message) << k.name;
        EXPECT_EQ(SourceNames(*k.target), before) << k.name;
    }
    // A source already in the list is not an error: -1 is returned and the list stays as it is.
    EXPECT_EQ(b.AddDataSource(&a, false), -1) << "a source joins once";
    EXPECT_EQ(SourceNames(b), (std::vector<std::string>{"A"}));
    // Only B is linked to A; the refused attempts have left no link behind.
    EXPECT_EQ(a.GetLinkedSeries().size(), 1u);
}

// A series that copies points takes only the kinds of source it copies from; one that computes
// them leaves the choice to its function.
TEST_F(SeriesSourcesTest, SeriesTakeOnlySourcesTheyCanUse)
{
    struct Case {
        const char* name;
        bool bubbleTarget, bubbleSource, computing;
        std::string message;
    } const cases[] = {
        {"a bubble series from a bubble series", true, true, false, "no error"},
        {"a bubble series from a plain series", true, false, false, "No valid DataSource: Source"},
        {"a bubble series computing from a plain series", true, false, true, "no error"},
        {"a plain series from a bubble series", false, true, false, "no error"},
    };
    for (const Case& k : cases) {
        TTestChart chart;
        auto make = [&chart](bool bubble, const char* name) -> TChartSeries& {
            // Without the cast the two branches would be pointers to unrelated classes, for which
            // the conditional has no common type.
            TChartSeries* series = bubble ? static_cast<TChartSeries*>(new TBubbleSeries(&chart)) : new TTestSeries(&chart);
            series->SetName(name);
            series->SetParentChart(&chart);
            return *series;
        };
        TChartSeries& source = make(k.bubbleSource, "Source");
        TChartSeries& target = make(k.bubbleTarget, "Target");
        // The function has to be in place before the source is offered, since it decides which
        // sources are accepted.
        if (k.computing) target.SetFunction(new TDoublingFunction);
        const bool joins = k.message == "no error";
        // The chart's answer and the outcome of SetDataSource must agree, so a caller can ask
        // first and rely on it.
        EXPECT_EQ(chart.IsValidDataSource(&target, &source), joins) << k.name;
        EXPECT_EQ(ErrorOf([&] { target.SetDataSource(&source); }), k.message) << k.name;
        EXPECT_EQ(target.DataSourceCount(), joins ? 1 : 0) << k.name;
    }
}

TEST_F(SeriesSourcesTest, TheFirstSourceLeavingTakesTheOthersAlong)
{
    TSourcesChart t;
    TTestSeries& a = t.Add("A");
    TTestSeries& b = t.Add("B");
    TTestSeries& c = t.Add("C");
    TTestSeries& d = t.Add("D");
    a.AddPointXY(0, 1);
    // Only A has points, so D shows 0:1. B and C are in the list but contribute nothing here.
    d.AddDataSource(&a, false);
    d.AddDataSource(&b, false);
    d.AddDataSource(&c, false);
    EXPECT_EQ(SourceNames(d), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Describe(d), "0:1");
    d.Heard.clear();
    // Null removes the whole list and not just the first source, together with the points and the
    // links the sources held to D.
    d.SetDataSource(nullptr);
    EXPECT_TRUE(SourceNames(d).empty());
    EXPECT_EQ(Describe(d), "") << "points that came from the sources go";
    for (TTestSeries* s : {&a, &b, &c}) EXPECT_TRUE(s->GetLinkedSeries().empty()) << s->Name();

    d.AddDataSource(&a, false);
    d.AddDataSource(&b, false);
    // Freeing the second source takes out just that one; A stays until it is freed itself. The
    // references b and a must not be used after their Free.
    b.Free();
    EXPECT_EQ(SourceNames(d), (std::vector<std::string>{"A"})) << "a freed source leaves the list";
    a.Free();
    EXPECT_TRUE(SourceNames(d).empty());
}

TEST_F(SeriesSourcesTest, SourceComponentsMoveToTheirNewSeries)
{
    TSourcesChart t;
    TTestSeries& a = t.Add("A");
    TTestSeries& b = t.Add("B");
    auto* source = new TOnePointSource(&a);
    source->SetSeries(&a);
    source->Open();
    EXPECT_EQ(Describe(a), "1:1");
    // Handing the open source component to another series changes its owner as well as its series,
    // so it now lives and dies with B. It stays active and B is filled without another Open.
    b.SetDataSource(source);
    EXPECT_EQ(source->Owner(), &b) << "ownership moves with the source";
    EXPECT_EQ(source->Series(), &b);
    EXPECT_TRUE(source->Active());
    EXPECT_EQ(Describe(b), "1:1");
    source->Close();
    EXPECT_EQ(Describe(b), "") << "closing clears the points";
}

TEST_F(SeriesSourcesTest, FunctionsBelongToTheirSeries)
{
    TSourcesChart t;
    TTestSeries& a = t.Add("A");
    TTestSeries& b = t.Add("B");
    auto* counting = new TCountingFunction;
    a.SetFunction(counting);
    EXPECT_EQ(counting->OutputSeries(), &a);
    EXPECT_EQ(Describe(a), "0:1 1:2 2:3") << "a function without source calculates at once";
    // Three points again and not six: a refresh drops the former result before it calculates.
    a.RefreshFromSources();
    EXPECT_EQ(Describe(a), "0:1 1:2 2:3") << "and again from scratch";

    // Reports the end of a component it does not own. Only the counting function is registered
    // with it, so the flag can mean nothing else, and the inherited handling still has to run.
    struct Watch : TComponent {
        using TComponent::TComponent;
        bool freed = false;
        void Notification(TComponent* c, TOperation op) override
        {
            if (op == TOperation::opRemove) freed = true;
            TComponent::Notification(c, op);
        }
    } watch(nullptr);
    watch.FreeNotification(counting);
    a.SetFunction(new TDoublingFunction);
    EXPECT_TRUE(watch.freed) << "a new function frees the former one";

    // This function is owned by the chart and freed from outside, so the series cannot rely on
    // being the one that deletes it and must clear its pointer when told.
    auto* doubling = new TDoublingFunction(&t.chart);
    b.SetFunction(doubling);
    b.SetDataSource(&a);
    EXPECT_FALSE(b.CanUseAsSource(&b));
    FreeComponent(doubling);
    EXPECT_EQ(b.Function(), nullptr) << "a freed function is forgotten";
}

TEST_F(SeriesSourcesTest, AHalfStoredPointIsNeverSeenByDependents)
{
    // A value list that turns modified tells the dependents at once; while a point is entering
    // the lists, they must not refill from lists of different lengths.
    TSourcesChart t;
    TTestSeries& source = t.Add("Source");
    TTestSeries& dependent = t.Add("Dependent");
    TTestSeries& output = t.Add("Output");
    auto* function = new TDoublingFunction;
    output.SetFunction(function);
    for (int i = 0; i < 3; ++i) source.AddPointXY(i, i);
    dependent.SetDataSource(&source);
    output.SetDataSource(&source);
    // The third step copies a point back from the dependent into its own source. The dependent is
    // then read from and notified by the same change, and must still end up equal to the source
    // with one reaction.
    const std::function<void()> steps[] = {
        [&] { source.AddPointXY(1.5, 9); },
        [&] { source.DeletePoint(0); },
        [&] { source.CopyPointFromSeries(&dependent, 0); },
    };
    for (const auto& step : steps) {
        (void)source.MinXValue();  // the statistics are clean: the next change turns the lists modified
        (void)source.MinYValue();
        dependent.Heard.clear();
        step();
        EXPECT_EQ(Describe(dependent), Describe(source));
        EXPECT_EQ(dependent.Heard.size(), 1u) << dependent.Heard.size();
        // Counting is enough for the output: a calculation on lists of different lengths would
        // leave it with another number of points.
        EXPECT_EQ(output.PointCount(), source.PointCount());
    }
}

TEST_F(SeriesSourcesTest, ARunDeletedRefillsInsteadOfDeletingIndexMinusOne)
{
    TSourcesChart t;
    TTestSeries& source = t.Add("Source");
    TTestSeries& dependent = t.Add("Dependent");
    for (int i = 0; i < 5; ++i) source.AddPointXY(i, i);
    dependent.SetDataSource(&source);
    // Indexes 1 and 2 of 0 .. 4 go, leaving 0, 3 and 4. A run has no single index to pass on to
    // the dependents, so they refill.
    EXPECT_EQ(ErrorOf([&] { source.DeletePoints(1, 2); }), "no error");
    EXPECT_EQ(Describe(dependent), "0:0 3:3 4:4");
}

TEST_F(SeriesSourcesTest, ChartWithLinkedSeriesReadsBackTheSame)
{
    TTestChart chart;
    auto& first = *new TTestSeries(&chart);
    auto& second = *new TTestSeries(&chart);
    auto& third = *new TTestSeries(&chart);
    first.SetName("Rain");
    second.SetName("Doubled");
    third.SetName("Both");
    for (TTestSeries* s : {&first, &second, &third}) s->SetParentChart(&chart);
    first.SetTitle("Rain fall");
    // Owned by the chart and named, the function is written as an object of its own, which the
    // series can then refer to.
    auto* function = new TDoublingFunction(&chart);
    function->SetName("DoublingFunction1");
    second.SetFunction(function);
    second.SetDataSource(&first);
    third.AddDataSource(&first, false);
    third.AddDataSource(&second, false);
    TChartAxis* custom = chart.CustomAxes()->AddAxis();
    // The second axis is the one used, so that the stored index is 1 and cannot be mistaken for a
    // default of 0.
    chart.CustomAxes()->AddAxis();
    third.SetCustomVertAxis(chart.CustomAxes()->GetAxis(1));
    (void)custom;
    third.SetSeriesColor(0x00FF00);
    third.SourceReactions = srAll;

    const std::string text = ComponentTextOf(chart);
    EXPECT_NE(text.find("DataSource = Rain"), std::string::npos) << text;
    EXPECT_NE(text.find("DataSources = (\r\n      'Rain'\r\n      'Doubled')"), std::string::npos) << text;
    EXPECT_NE(text.find("CustomVertAxis = 1"), std::string::npos) << text;
    EXPECT_NE(text.find("object DoublingFunction1: TDoublingFunction"), std::string::npos) << text;

    TTestChart copy;
    ReadComponentText(copy, text);
    // Writing the copy again must give the very same text, which covers every stored property at
    // once; the checks below then look at the links as objects.
    EXPECT_EQ(ComponentTextOf(copy), text);
    ASSERT_EQ(copy.CountSeries(), 3);
    auto* rain = dynamic_cast<TTestSeries*>(copy.GetSeries(0));
    auto* doubled = dynamic_cast<TTestSeries*>(copy.GetSeries(1));
    auto* both = dynamic_cast<TTestSeries*>(copy.GetSeries(2));
    // The casts give null for any other class, so the test stops here before the pointers are
    // used.
    ASSERT_TRUE(rain && doubled && both);
    EXPECT_EQ(doubled->DataSource(), rain);
    ASSERT_NE(doubled->Function(), nullptr);
    EXPECT_EQ(doubled->Function()->OutputSeries(), doubled);
    EXPECT_EQ(SourceNames(*both), (std::vector<std::string>{"Rain", "Doubled"}));
    EXPECT_EQ(both->CustomVertAxis(), copy.CustomAxes()->GetAxis(1));
    EXPECT_EQ(both->VertAxisObject(), copy.CustomAxes()->GetAxis(1));
    EXPECT_EQ(both->VertAxis(), aCustomVertAxis);
    // One new point in the read chart has to pass through the function: 4 comes out as 8. The two
    // series linked to Rain are Doubled and Both.
    rain->AddPointXY(1, 4);
    EXPECT_EQ(Describe(*doubled), "1:8") << "the links work after reading";
    EXPECT_EQ(rain->GetLinkedSeries().size(), 2u);
}

TEST_F(SeriesSourcesTest, StoredSourceNamesThatLoopFailTheRead)
{
    TTestChart chart;
    auto& a = *new TTestSeries(&chart);
    auto& b = *new TTestSeries(&chart);
    auto& c = *new TTestSeries(&chart);
    a.SetName("A");
    b.SetName("B");
    c.SetName("C");
    for (TTestSeries* s : {&a, &b, &c}) s->SetParentChart(&chart);
    a.AddDataSource(&b, false);
    a.AddDataSource(&c, false);
    b.AddDataSource(&c, false);
    // AddDataSource refuses a loop, so one cannot be built directly. The test writes a valid chart
    // and then changes its text, so that the reader is what has to notice.
    const std::string text = ComponentTextOf(chart);
    const std::string sources = "DataSources = (\r\n      'B'\r\n      'C')";
    // Confirms how the list is laid out in the text, as the replacements below are written in the
    // same form.
    ASSERT_NE(text.find(sources), std::string::npos) << text;

    struct Case {
        const char* name;
        std::string from, to;
    } const cases[] = {
        {"B names A, which names B", "object B: TTestSeries\r\n",
         "object B: TTestSeries\r\n    DataSources = (\r\n      'A'\r\n      'C')\r\n"},
        {"C names itself", "object C: TTestSeries\r\n",
         "object C: TTestSeries\r\n    DataSources = (\r\n      'C'\r\n      'B')\r\n"},
    };
    for (const Case& k : cases) {
        std::string bad = text;
        const std::size_t at = bad.find(k.from);
        ASSERT_NE(at, std::string::npos) << k.name;
        // Puts the list directly after the object's first line, where its properties begin.
        bad.replace(at, k.from.size(), k.to);
        TTestChart target;
        EXPECT_EQ(ErrorOf([&] { ReadComponentText(target, bad); }), "Circular Series dependences are not allowed")
            << k.name << "\n" << bad;
        // A failed read must leave the chart empty: series and other components created before the
        // loop was noticed are gone again.
        EXPECT_EQ(target.CountSeries(), 0) << k.name << ": nothing half-built";
        EXPECT_EQ(target.ComponentCount(), 0) << k.name;
    }
}

TEST_F(SeriesSourcesTest, ASeriesOffItsChartForgetsAFreedSource)
{
    // Off its chart a series no longer hears its sources; it must still not keep a freed one.
    TSourcesChart t;
    TTestSeries& source = t.Add("Source");
    TTestSeries& dependent = t.Add("Dependent");
    dependent.SetDataSource(&source);
    dependent.SetParentChart(nullptr);
    // The link from the source is dropped at once, but the dependent still names the source.
    // Freeing it must therefore reach the dependent by another way than the links.
    EXPECT_TRUE(source.GetLinkedSeries().empty());
    source.Free();
    EXPECT_EQ(dependent.DataSourceCount(), 0);
}

TEST_F(SeriesSourcesTest, CopiedPointsKeepColoursAndLabelsInStep)
{
    TSourcesChart t;
    TTestSeries& source = t.Add("Source");
    TTestSeries& dependent = t.Add("Dependent");
    source.AddPointXY(0, 1);
    source.AddPointXY(1, 2, "one");
    dependent.SetDataSource(&source);
    // The dependent gets a colour and a label of its own, which a full refill would replace by
    // those of the source. That they survive shows that the new points are copied in singly.
    dependent.SetPointColor(0, 0x0000FF);
    dependent.SetPointLabel(1, "mine");
    source.AddPointXY(0.5, 3);
    // The new point enters at index 1, so the label must move from index 1 to 2 with its point
    // while the colour at index 0 stays. 255 is the 0x0000FF set above, and 65280 below is
    // 0x00FF00.
    EXPECT_EQ(Describe(dependent), "0:1 0.5:3 1:2 c=255,def,def l=,,mine");
    source.AddPointXY(2, 4, "two", 0x00FF00);
    EXPECT_EQ(Describe(dependent), "0:1 0.5:3 1:2 2:4 c=255,def,def,65280 l=,,mine,two");
}
