/*
 * Checks the axis panel as the keeper of series, tools, axes and pages, from joining and leaving
 * through ranges, paging, streaming and printing to legend helpers and label hovering. The helper
 * classes fill in steps the panel leaves to descendants and record what they are asked, so tests
 * can compare exact lists and counters. The fixture prepares the modules and registers the test
 * classes before each test. Most series, tools and logs are local variables, so their order of
 * declaration against the chart matters, and a log is taken off its chart before it goes out of
 * scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/RecordingCanvas.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "platform/ui/Printers.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

using enginetest::ComponentTextOf;
using enginetest::TTestSeries;

namespace {

// A series with a colour the chart may pick, a look to copy and data sources of its own.
class TPanelTestSeries : public TTestSeries {
    QB_CLASS(TPanelTestSeries, TTestSeries)
public:
    explicit TPanelTestSeries(TComponent* owner = nullptr) : TTestSeries(owner) {}
    ~TPanelTestSeries() override
    {
        // Leaving the chart here lets the overrides below still answer, with their counters and
        // source list alive. The base destructor then finds no chart and does not detach a second
        // time.
        if (ParentChart()) SetParentChart(nullptr);
    }
    void SetAutoColor(TColor color) override { SeriesColor = color; }
    void AssignFormat(const TCustomChartSeries* other) override
    {
        // Any TTestSeries can lend its colour, not just this class. For null or another kind of
        // series the cast gives null and the colour stays as it was.
        if (const auto* series = dynamic_cast<const TTestSeries*>(other)) SeriesColor = series->SeriesColor;
    }
    int DataSourceCount() const override { return static_cast<int>(sources.size()); }
    // The index is not checked: it must lie between 0 and DataSourceCount() - 1.
    TComponent* DataSource(int i) const override { return sources[static_cast<std::size_t>(i)]; }
    bool CanUseAsSource(const TComponent* c) const override
    {
        // The test against this belongs to the series half only: a series may feed any other
        // series but not itself, while a source component is accepted without further conditions.
        return (dynamic_cast<const TCustomChartSeries*>(c) && c != this) || dynamic_cast<const TDuvSeriesSource*>(c);
    }
    void LoadFromSourceSeries(TCustomChartSeries* source) override { loadedFrom.push_back(source); }
    void RefreshWithoutSources() override { ++recalculated; }
    std::vector<TCustomChartSeries*> loadedFrom;
    int recalculated = 0;
    void AddDataSource(TComponent* source) override
    {
        // An unsuitable source is dropped silently. Duplicates are not looked for, so a source
        // added twice is listed twice.
        if (CanUseAsSource(source)) sources.push_back(source);
    }
    void RemoveDataSource(TComponent* source) override
    {
        // Takes out each entry equal to the source, including repeated ones, and does nothing when
        // it is not listed.
        sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
    }
    void AddedToChart() override { ++added; }
    void RemovedFromChart() override { ++removed; }
    std::vector<TComponent*> sources;
    int added = 0, removed = 0;
};

// Another class family, for the style template.
class TOtherSeries : public TPanelTestSeries {
    QB_CLASS(TOtherSeries, TPanelTestSeries)
public:
    explicit TOtherSeries(TComponent* owner = nullptr) : TPanelTestSeries(owner) {}
};

class TPanelTestTool : public TDuvCustomTool {
    QB_CLASS(TPanelTestTool, TDuvCustomTool)
public:
    explicit TPanelTestTool(TComponent* owner = nullptr) : TDuvCustomTool(owner) {}
};

// The drawing steps filled in as the chart will: a colour is free when no other series has it.
class TSmallChart : public TCustomAxisPanel {
    QB_CLASS(TSmallChart, TCustomAxisPanel)
public:
    explicit TSmallChart(TComponent* owner = nullptr) : TCustomAxisPanel(owner) {}
    bool IsFreeSeriesColor(TColor color, bool, TCustomChartSeries* series) override
    {
        // The asking series is skipped, as its own colour must not count against it. With a null
        // series every listed series is compared.
        for (TCustomChartSeries* other : SeriesList())
            if (other != series && other->GetSeriesColor() == color) return false;
        return true;
    }
    void AdjustChartRectFor3D() override {}
    int GetAxisWallSize(const TChartAxis*) override { return 0; }
    void DrawTitlesAndLegend(bool) override {}
    void DrawLegendSymbolRect(const TRect&) override {}
    void DrawWalls() override {}
    // Notes the current page in place of painting, which gives the printing test the order in
    // which pages were drawn.
    void DrawContents(const TRect&) override { DrawnPages.push_back(Pages()->Current()); }
    std::vector<int> DrawnPages;
};

// Every event the chart sends its listeners, as text.
class TEventLog : public IPanelEventListener {
public:
    // Called for every event after it has been logged. It may throw, which is how the printing
    // test makes a job fail halfway.
    std::function<void(TDuvEvent&)> Extra;
    std::vector<std::string> Events;
    void PanelEvent(TDuvEvent& event) override
    {
        // Series events are logged with their code as text and page changes as one word. Other
        // events leave no entry but still reach Extra.
        if (auto* series = dynamic_cast<TDuvSeriesEvent*>(&event))
            Events.push_back("series " + enginetest::CodeText(series->Event));
        else if (dynamic_cast<TChartChangePage*>(&event))
            Events.push_back("page");
        if (Extra) Extra(event);
    }
};

// The chart's events, as methods (events bind to methods).
struct TEventTarget {
    std::vector<std::string> calls;
    int pageChanges = 0;
    TObject* pageSender = nullptr;
    bool refuse = false;
    void Added(TCustomChartSeries* s) { calls.push_back("add " + s->Name()); }
    void Removed(TCustomChartSeries* s) { calls.push_back("remove " + s->Name()); }
    void PageChanged(TObject* sender)
    {
        pageSender = sender;
        ++pageChanges;
    }
    void ValidSource(TCustomAxisPanel*, TCustomChartSeries*, TComponent*, bool& valid)
    {
        // Only ever turns the answer to false; without refuse the value the chart passed in
        // stands.
        if (refuse) valid = false;
    }
};

class AxisPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
        // Other suites install lookups of their own and take them away again.
        RuRazaziAxisInitialization();
        AxisPanelInitialization();
        // Component text names classes, so the reader has to know these before a test reads a
        // chart with its series and tools back.
        for (const TClassInfo* info : {&TPanelTestSeries::StaticClass(), &TOtherSeries::StaticClass(),
                                       &TPanelTestTool::StaticClass(), &TSmallChart::StaticClass()})
            RegisterClassForStreaming(*info);
    }
};

// 0, 1, 2 .. count-1 as X with Y twice that.
void Fill(TTestSeries& series, int count, double start = 0)
{
    // The start shifts both values: Fill(b, 6, 25) gives X 25 to 30 and Y 50 to 60.
    for (int i = 0; i < count; ++i) series.AddXY(start + i, 2 * (start + i));
}

// Turns the text into the binary form the reader takes and fills an existing component from it.
// Both streams are rewound before they are read. A read error passes through to the caller, which
// the test of bad group entries relies on.
void ReadText(const std::string& form, TComponent& into)
{
    TMemoryStream text, binary;
    text.Write(form.data(), static_cast<std::int64_t>(form.size()));
    text.SetPosition(0);
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    ReadComponentFromStream(binary, &into);
}

// Follows series and tools through joining, leaving and moving, with a listener and the two chart
// events recording side by side. A series may join by its own SetParentChart or by the chart's
// LinkSeries, with the same outcome.
TEST_F(AxisPanelTest, SeriesAndToolsJoinAndLeaveThroughTheirChart)
{
    TSmallChart chart;
    TEventLog log;
    chart.AddListener(&log);
    TEventTarget target;
    chart.OnAddSeries = TSeriesNotifyEvent(&target, &TEventTarget::Added);
    chart.OnRemoveSeries = TSeriesNotifyEvent(&target, &TEventTarget::Removed);
    TPanelTestSeries a, b;
    a.SetName("A");
    b.SetName("B");

    a.SetParentChart(&chart);
    chart.LinkSeries(&b);
    chart.LinkSeries(&b);  // listed already: nothing
    EXPECT_EQ(chart.CountSeries(), 2);
    EXPECT_EQ(b.ParentChart(), &chart);
    EXPECT_EQ(b.GetSeriesIndex(), 1);
    // Two entries for three calls: the repeated link sent no event.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"series 0", "series 0"}));
    EXPECT_EQ(a.added, 1);

    log.Events.clear();
    a.SetParentChart(nullptr);
    // Leaving sends two events in this order, where joining sent one. The series behind moves up,
    // so b goes from index 1 to 0, and a series without a chart reports -1.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"series 1", "series 7"}));
    EXPECT_EQ(a.removed, 1);
    EXPECT_EQ(chart.CountSeries(), 1);
    EXPECT_EQ(b.GetSeriesIndex(), 0);
    EXPECT_EQ(a.GetSeriesIndex(), -1);

    // A series moving to another chart leaves the first one.
    TSmallChart other;
    b.SetParentChart(&other);
    EXPECT_EQ(chart.CountSeries(), 0);
    EXPECT_EQ(other.CountSeries(), 1);
    // The handlers are bound to the first chart only, so the move of b appears as a removal there
    // and its arrival at the other chart is not in the list.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"add A", "add B", "remove A", "remove B"}));

    // Tools and animations land in the chart's own lists.
    TScopedComponent<TPanelTestTool> tool;
    tool.SetParentChart(&chart);
    EXPECT_EQ(chart.Tools()->IndexOf(&tool), 0);
    tool.SetParentChart(&other);
    EXPECT_EQ(chart.Tools()->Count(), 0);
    EXPECT_EQ(other.Tools()->IndexOf(&tool), 0);
    chart.RemoveListener(&log);
}

// Covers both orders of destruction: one series dies inside the chart's lifetime, while another
// series and a tool are declared outside the block and outlive the chart.
TEST_F(AxisPanelTest, AFreedSeriesOrToolLeavesAndAFreedChartLetsGo)
{
    TPanelTestSeries kept;
    TPanelTestTool tool;
    {
        TSmallChart chart;
        {
            TPanelTestSeries gone;
            gone.SetParentChart(&chart);
            kept.SetParentChart(&chart);
        }
        EXPECT_EQ(chart.CountSeries(), 1);
        tool.SetParentChart(&chart);
    }
    // The chart has to clear these pointers while it is destroyed, since the destructor of the
    // surviving series calls into its chart whenever the pointer is set.
    EXPECT_EQ(kept.ParentChart(), nullptr);
    EXPECT_EQ(tool.ParentChart(), nullptr);
    EXPECT_EQ(tool.ToolList(), nullptr);
}

class TAxisTestTool : public TDuvCustomToolAxis {
    QB_CLASS(TAxisTestTool, TDuvCustomToolAxis)
public:
    explicit TAxisTestTool(TComponent* owner = nullptr) : TDuvCustomToolAxis(owner) {}
    void HandleChartEvent(TChartEventCode code) override { codes.push_back(code); }
    std::vector<TChartEventCode> codes;
};

// An axis tool is tied to a chart through an axis, which the chart owns, so both pointers have to
// be cleared when the chart goes.
TEST_F(AxisPanelTest, AxisToolsLetGoOfTheAxesOfAFreedChart)
{
    TAxisTestTool tool;
    {
        TSmallChart chart;
        // Choosing the axis is enough to join its chart; the test makes no separate call to
        // SetParentChart.
        tool.SetAxis(chart.LeftAxis());
        ASSERT_EQ(tool.ParentChart(), &chart);
        chart.MouseLeave();
        // Comparing the whole list shows that the tool heard this one event and nothing else
        // before it.
        EXPECT_EQ(tool.codes, std::vector<TChartEventCode>{TChartEventCode::MouseLeave});
    }
    EXPECT_EQ(tool.Axis(), nullptr);
    EXPECT_EQ(tool.ParentChart(), nullptr);
}

struct RangeCase {
    const char* name;
    // Runs after both series have been filled and have joined, so a case only states how it
    // departs from two active series on the default axes.
    std::function<void(TSmallChart&, TPanelTestSeries&, TPanelTestSeries&)> setUp;
    bool horizontal;
    double minimum, maximum;
};

// Each case changes one thing about the same two series and reads the automatic range of the
// bottom or the left axis.
TEST_F(AxisPanelTest, AutomaticRangesFollowTheActiveSeriesAndThePage)
{
    const RangeCase cases[] = {
        {"no series", [](TSmallChart& c, TPanelTestSeries& a, TPanelTestSeries& b) {
             a.SetParentChart(nullptr);
             b.SetParentChart(nullptr);
             (void)c;
         }, true, 0, 0},
        {"both active", [](TSmallChart&, TPanelTestSeries&, TPanelTestSeries&) {}, true, 0, 30},
        {"both active, vertical", [](TSmallChart&, TPanelTestSeries&, TPanelTestSeries&) {}, false, 0, 60},
        {"one inactive", [](TSmallChart&, TPanelTestSeries&, TPanelTestSeries& b) { b.SetActive(false); }, true, 0, 24},
        {"all inactive still scale", [](TSmallChart&, TPanelTestSeries& a, TPanelTestSeries& b) {
             // With no active series left the range is still that of both, 0 to 30, and not the 0
             // to 0 of a chart without series.
             a.SetActive(false);
             b.SetActive(false);
         }, true, 0, 30},
        {"series on the top axis do not count", [](TSmallChart&, TPanelTestSeries&, TPanelTestSeries& b) {
             b.SetHorizAxis(aTopAxis);
         }, true, 0, 24},
        {"page 3 of 10 points", [](TSmallChart& c, TPanelTestSeries&, TPanelTestSeries& b) {
             // 25 points at 10 a page make pages of indices 0 to 9, 10 to 19 and 20 to 24, so page
             // 3 spans X 20 to 24.
             b.SetParentChart(nullptr);
             c.Pages()->SetMaxPointsPerPage(10);
             c.Pages()->SetCurrent(3);
         }, true, 20, 24},
        {"page 3, last page scaled as a full one", [](TSmallChart& c, TPanelTestSeries&, TPanelTestSeries& b) {
             // The same five points now give 20 to 28: the maximum lies beyond the last value, 24,
             // to leave room on the page.
             b.SetParentChart(nullptr);
             c.Pages()->SetMaxPointsPerPage(10);
             c.Pages()->SetScaleLastPage(false);
             c.Pages()->SetCurrent(3);
         }, true, 20, 28},
        {"page 2, values of the page only", [](TSmallChart& c, TPanelTestSeries&, TPanelTestSeries& b) {
             // Page 2 holds indices 10 to 19, whose Y values are twice that: 20 to 38.
             b.SetParentChart(nullptr);
             c.Pages()->SetMaxPointsPerPage(10);
             c.Pages()->SetAutoScale(true);
             c.Pages()->SetCurrent(2);
         }, false, 20, 38},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new chart for each case keeps page and axis settings from leaking into the next. The
        // series are declared after it and so are destroyed first, while the chart they leave
        // still exists.
        TSmallChart chart;
        TPanelTestSeries a, b;
        // The first series covers X 0 to 24 and Y 0 to 48, the second X 25 to 30 and Y 50 to 60.
        // Together that makes 0 to 30 across and 0 to 60 up, and the second one can be seen to
        // drop out of a range.
        Fill(a, 25);
        Fill(b, 6, 25);
        a.SetParentChart(&chart);
        b.SetParentChart(&chart);
        c.setUp(chart, a, b);
        TChartAxis* axis = c.horizontal ? chart.BottomAxis() : chart.LeftAxis();
        EXPECT_DOUBLE_EQ(c.horizontal ? chart.LowestXValue(axis) : chart.LowestYValue(axis), c.minimum);
        EXPECT_DOUBLE_EQ(c.horizontal ? chart.HighestXValue(axis) : chart.HighestYValue(axis), c.maximum);
    }
}

// Page numbers start at 1 and are held within the page count. OnPageChange is called only when the
// number held differs from the one before.
TEST_F(AxisPanelTest, PagesCountAndTellOnlyRealChanges)
{
    TSmallChart chart;
    TPanelTestSeries series;
    Fill(series, 25);
    series.SetParentChart(&chart);
    EXPECT_EQ(chart.Pages()->Count(), 1);
    TEventLog log;
    chart.AddListener(&log);
    TEventTarget target;
    chart.OnPageChange = TNotifyEvent(&target, &TEventTarget::PageChanged);
    chart.Pages()->SetMaxPointsPerPage(10);
    // 25 points at 10 a page need three pages, the last one half full. Before a page size was set
    // they all counted as one page.
    EXPECT_EQ(chart.Pages()->Count(), 3);
    EXPECT_EQ(chart.GetPageCount(), 3);

    const struct {
        // The changes are a running total. 9 is held to 3 and counts, 3 again does not, 0 is held
        // to 1 and counts, and 2 makes the third change.
        int set, current, changes;
    } steps[] = {{9, 3, 1}, {3, 3, 1}, {0, 1, 2}, {2, 2, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.set);
        chart.Pages()->SetCurrent(step.set);
        EXPECT_EQ(chart.Pages()->Current(), step.current);
        EXPECT_EQ(target.pageChanges, step.changes);
    }
    // Starting from page 2, the first call reaches page 3 and the second has nowhere to go.
    chart.Pages()->Next();
    chart.Pages()->Next();
    EXPECT_EQ(chart.Pages()->Current(), 3);
    chart.Pages()->Previous();
    EXPECT_EQ(chart.Pages()->Current(), 2);
    // Page 2 starts after one full page: (2 - 1) * 10 = 10.
    EXPECT_EQ(chart.Pages()->FirstValueIndex(), 10);
    EXPECT_EQ(target.pageSender, chart.Pages());
    // Both counts began before the page size was set. The listener has heard one page event more
    // than the handler was called.
    EXPECT_EQ(std::count(log.Events.begin(), log.Events.end(), "page"), 1 + target.pageChanges);

    // Fewer pages bring the current one down.
    chart.Pages()->SetCurrent(3);
    // 25 points at 20 a page leave two pages, so page 3 is no longer there to stay on.
    chart.Pages()->SetMaxPointsPerPage(20);
    EXPECT_EQ(chart.Pages()->Current(), 2);
    // A try block is used because the message is checked as well as the throw. The size read
    // afterwards is still 20, so the refused value was not stored.
    try {
        chart.Pages()->SetMaxPointsPerPage(-1);
        ADD_FAILURE() << "a negative page size was taken";
    } catch (const ChartException& e) {
        EXPECT_EQ(e.Message(), "MaxPointsPerPage must be >= 0");
    }
    EXPECT_EQ(chart.Pages()->MaxPointsPerPage(), 20);
    chart.RemoveListener(&log);
}

// A chart's copy takes its pages before its series: the page is the source's, whatever the
// copying chart counts so far, and nobody hears of a page change.
TEST_F(AxisPanelTest, ACopyOfThePagesKeepsTheSourcesPageUntold)
{
    TSmallChart source;
    TPanelTestSeries series;
    Fill(series, 25);
    series.SetParentChart(&source);
    source.Pages()->SetMaxPointsPerPage(10);
    source.Pages()->SetCurrent(3);
    source.Pages()->SetAutoScale(true);

    TSmallChart copy;
    TEventLog log;
    // Log and handler are attached before Assign, so a change told during the copy would show up
    // in the counts below.
    copy.AddListener(&log);
    TEventTarget target;
    copy.OnPageChange = TNotifyEvent(&target, &TEventTarget::PageChanged);
    // The copying chart has no series yet. Held to its own points, page 3 could not come through.
    copy.Pages()->Assign(source.Pages());
    EXPECT_EQ(copy.Pages()->Current(), 3);
    EXPECT_EQ(copy.Pages()->MaxPointsPerPage(), 10);
    EXPECT_TRUE(copy.Pages()->AutoScale());
    EXPECT_EQ(target.pageChanges, 0);
    EXPECT_EQ(std::count(log.Events.begin(), log.Events.end(), "page"), 0);
    copy.RemoveListener(&log);
}

TEST_F(AxisPanelTest, Chart3DPercentOutsideItsRangeIsRefused)
{
    TSmallChart chart;
    // 0 and 101 lie just past the two ends of the range. After each refusal the percent must still
    // be the 15 the chart started with.
    for (int bad : {0, 101, -5}) {
        SCOPED_TRACE(bad);
        try {
            chart.SetChart3DPercent(bad);
            ADD_FAILURE() << "taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "3D effect percent must be between 1 and 100");
        }
        EXPECT_EQ(chart.Chart3DPercent(), 15);
    }
    // The upper end itself belongs to the range.
    chart.SetChart3DPercent(100);
    EXPECT_EQ(chart.Chart3DPercent(), 100);
}

TEST_F(AxisPanelTest, DepthSizesFollowViewPercentAndSlots)
{
    // MaxZOrder is the highest slot, so 2 means slots 0, 1 and 2: with 6 pixels each the depth is
    // 18. Without Z order all series share one slot and the depth stays 6. Turning orthogonal off
    // doubles the slot to 12, and a flat view has no depth at all.
    const struct {
        const char* name;
        bool view3D, orthogonal, zOrder;
        int maxZ, seriesWidth, seriesHeight, depthWidth, depthHeight;
    } cases[] = {
        {"2D", false, true, true, 2, 0, 0, 0, 0},
        {"orthogonal, three slots", true, true, true, 2, 6, 6, 18, 18},
        {"one shared slot", true, true, false, 2, 6, 6, 6, 6},
        {"not orthogonal doubles", true, false, true, 0, 12, 12, 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSmallChart chart;
        chart.SetView3D(c.view3D);
        chart.View3DOptions().SetOrthogonal(c.orthogonal);
        chart.ZOrderEnabled = c.zOrder;
        chart.MaxZOrder = c.maxZ;
        chart.ChartWidth = 400;
        // Works from the settings and fields assigned above, so it has to come after them; no
        // drawing takes place in this test.
        chart.CalcSize3D();
        EXPECT_EQ(chart.SeriesDepthWidth, c.seriesWidth);
        EXPECT_EQ(chart.SeriesDepthHeight, c.seriesHeight);
        EXPECT_EQ(chart.DepthWidth, c.depthWidth);
        EXPECT_EQ(chart.DepthHeight, c.depthHeight);
    }
}

TEST_F(AxisPanelTest, ExchangingSeriesSwapsThemInTheirGroupToo)
{
    TComponent form(nullptr);
    // The form owns the chart and the series. That gives all of them places in one component list,
    // whose order and length are checked below.
    TScopedComponent<TSmallChart> chart(&form);
    auto* a = new TPanelTestSeries(&form);
    auto* b = new TPanelTestSeries(&form);
    auto* c = new TPanelTestSeries(&form);
    for (TCustomChartSeries* s : {static_cast<TCustomChartSeries*>(a), static_cast<TCustomChartSeries*>(b), static_cast<TCustomChartSeries*>(c)})
        s->SetParentChart(&chart);
    TSeriesGroup* group = chart.SeriesList().AddGroup("pair");
    // The group holds a and c, which sit at 0 and 2 in the chart but at 0 and 1 in the group, so
    // the exchange has to find the group positions for itself.
    group->AddSeries(a);
    group->AddSeries(c);
    TEventLog log;
    chart.AddListener(&log);

    chart.ExchangeSeries(0, 2);
    EXPECT_EQ(chart.GetSeries(0), c);
    EXPECT_EQ(chart.GetSeries(2), a);
    EXPECT_EQ(group->Series().GetSeries(0), c);
    EXPECT_EQ(group->Series().GetSeries(1), a);
    // The exchange also reorders the two in their owner's component list, not only in the chart
    // and the group.
    EXPECT_LT(c->ComponentIndex(), a->ComponentIndex());
    EXPECT_EQ(log.Events, std::vector<std::string>{"series 4"});

    // A series outside the group leaves the group alone.
    chart.ExchangeSeries(0, 1);
    // The chart's order was c, b, a and becomes b, c, a. Only c is in the group, so there is no
    // pair to swap there.
    EXPECT_EQ(chart.GetSeries(0), b);
    EXPECT_EQ(group->Series().GetSeries(0), c);
    EXPECT_EQ(group->Series().GetSeries(1), a);
    chart.RemoveListener(&log);

    chart.RemoveAndFreeSeries(&TPanelTestSeries::StaticClass());
    EXPECT_EQ(chart.CountSeries(), 0);
    // Only the chart is left in the form, which shows that the three series were freed and not
    // merely unlinked.
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST_F(AxisPanelTest, NewSeriesTakeTheLookOfTheStyleTemplate)
{
    TSmallChart chart;
    auto style = MakeComponent<TSmallChart>();
    TOtherSeries otherModel;
    otherModel.SeriesColor = clGreen;
    TPanelTestSeries model;
    model.SeriesColor = clNavy;
    // The order of joining matters here: this model comes first in the template chart and is
    // therefore the first one found that suits the new series.
    otherModel.SetParentChart(style.get());
    model.SetParentChart(style.get());
    // Only the owning pointer moves. The template chart stays the same object, so the models
    // remain listed in it.
    chart.StyleTemplate = std::move(style);

    // TOtherSeries descends from TPanelTestSeries: the first of the family is the other model.
    TPanelTestSeries plain;
    plain.SeriesColor = clRed;
    plain.SetParentChart(&chart);
    EXPECT_EQ(plain.SeriesColor, clGreen);
    TTestSeries stranger;  // its class lends nothing: the base copies no look
    stranger.SetParentChart(&chart);
    EXPECT_EQ(stranger.SeriesColor, clRed);
    // All four series leave while both charts still exist, the template being held by the first
    // chart.
    otherModel.SetParentChart(nullptr);
    model.SetParentChart(nullptr);
    plain.SetParentChart(nullptr);
    stranger.SetParentChart(nullptr);
}

TEST_F(AxisPanelTest, FirstUnusedColorTriesEveryPaletteEntry)
{
    TSmallChart chart;
    chart.CustomPalette = {clRed, clGreen, clBlue};
    // Declared after the chart, so the series are destroyed first and can still detach from it.
    std::vector<TComponentPtr<TPanelTestSeries>> series;
    // Yellow is not in the palette and uses up no entry. Red and green are taken, which leaves
    // blue as the first free one.
    for (TColor used : {clRed, clGreen, clYellow}) {
        series.push_back(MakeComponent<TPanelTestSeries>());
        series.back()->SeriesColor = used;
        series.back()->SetParentChart(&chart);
    }
    EXPECT_EQ(chart.FirstUnusedColor(true, nullptr), clBlue);
    // With every colour taken: the one at the series count (4 of 3 colours).
    series.push_back(MakeComponent<TPanelTestSeries>());
    series.back()->SeriesColor = clBlue;
    series.back()->SetParentChart(&chart);
    // With four series and three entries the choice wraps round: 4 modulo 3 is 1, the second
    // entry, green.
    EXPECT_EQ(chart.FirstUnusedColor(true, nullptr), clGreen);

    EXPECT_EQ(chart.ColorFromPalette(4), clGreen);
    chart.CustomPalette.clear();
    // An empty custom palette hands the same index over to the default palette.
    EXPECT_EQ(chart.ColorFromPalette(4), DefaultPaletteColor(4));

    chart.CustomPalette = {clRed, clGreen, clBlue};
    // Only the last series has no colour of its own now. The others hold red, green and yellow, so
    // blue is the entry it gets.
    series.back()->SeriesColor = clDefault;
    chart.ResolveDefaultColors();
    EXPECT_EQ(series.back()->SeriesColor, clBlue);
}

TEST_F(AxisPanelTest, CircularSourcesAreRefusedAndSourcesChecked)
{
    TSmallChart chart;
    TPanelTestSeries a, b, c;
    // The sources form a chain: c takes its data from b, and b from a.
    b.SetDataSource(&a);
    c.SetDataSource(&b);
    // The check refuses when following the sources of the series leads to the component. From c
    // the chain reaches b and then a, so both are refused; from a or b it does not lead to c.
    const struct {
        const char* name;
        TComponent* component;
        TCustomChartSeries* series;
        bool circular;
    } cases[] = {
        {"direct", &b, &c, true},
        {"through another series", &a, &c, true},
        {"unrelated", &c, &a, false},
        {"the other way", &c, &b, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.circular) {
            try {
                CheckCircularSource(k.component, k.series);
                ADD_FAILURE() << "not refused";
            } catch (const ChartException& e) {
                EXPECT_EQ(e.Message(), "Circular Series dependences are not allowed");
            }
        } else {
            EXPECT_NO_THROW(CheckCircularSource(k.component, k.series));
        }
    }
    // A loop that does not pass the component ends too.
    a.SetDataSource(&c);
    // The sources now run from a to c, to b and back to a. The outsider is not on that ring, so
    // the walk has to notice for itself that it has come round.
    TPanelTestSeries outsider;
    EXPECT_NO_THROW(CheckCircularSource(&outsider, &c));

    EXPECT_TRUE(chart.IsValidDataSource(&a, &b));
    EXPECT_FALSE(chart.IsValidDataSource(&a, &a));
    TEventTarget target;
    target.refuse = true;
    chart.OnValidDataSource = TValidDataSourceEvent(&target, &TEventTarget::ValidSource);
    // The same pair was valid before the handler was set, so the refusal comes from the handler
    // alone.
    EXPECT_FALSE(chart.IsValidDataSource(&a, &b));
}

// A source that counts its loads and may refuse a chart.
class TLoadCountingSource : public TDuvSeriesSource {
    QB_CLASS(TLoadCountingSource, TDuvSeriesSource)
public:
    explicit TLoadCountingSource(TComponent* owner = nullptr) : TDuvSeriesSource(owner) {}
    void LoadData() override { ++loads; }
    bool AcceptsChart(const TCustomAxisPanel*) const override { return accepts; }
    int loads = 0;
    bool accepts = true;
};

// Takes the three ways a refresh can go: from another series, from a source component, or, with
// neither, by recalculating the series on its own.
TEST_F(AxisPanelTest, RefreshingASeriesReloadsItFromItsSource)
{
    TSmallChart chart;
    TPanelTestSeries source, fed, alone;
    TLoadCountingSource loader;
    fed.SetDataSource(&source);
    chart.RefreshSeriesData(&fed);
    EXPECT_EQ(fed.loadedFrom, std::vector<TCustomChartSeries*>{&source});

    TPanelTestSeries byLoader;
    loader.SetSeries(&byLoader);
    chart.RefreshSeriesData(&byLoader);
    EXPECT_EQ(loader.loads, 0);  // closed: nothing to load
    loader.SetActive(true);
    // Opening the source may load it already, so the count is taken afterwards and only the one
    // further load is tested.
    const int opened = loader.loads;
    chart.RefreshSeriesData(&byLoader);
    EXPECT_EQ(loader.loads, opened + 1);

    chart.RefreshSeriesData(&alone);
    EXPECT_EQ(alone.recalculated, 1);
    EXPECT_EQ(alone.GetPointCount(), 0);  // no samples outside design time

    // A source component is valid when it takes this chart; removing it lets the series go.
    EXPECT_TRUE(chart.IsValidDataSource(&byLoader, &loader));
    loader.accepts = false;
    EXPECT_FALSE(chart.IsValidDataSource(&byLoader, &loader));
    // Only the source component is tied to the series here, and removing it must clear that tie on
    // the component's side.
    chart.RemovedDataSource(&byLoader, &loader);
    EXPECT_EQ(loader.Series(), nullptr);
}

TEST_F(AxisPanelTest, CountsOfActiveSeriesAndTheirAxes)
{
    TSmallChart chart;
    EXPECT_EQ(chart.LargestPointCount(), 0);
    // On a chart without series the answer is true. The same call further down gives false, once
    // an active series exists and uses another axis.
    EXPECT_TRUE(chart.ActiveSeriesUseAxis(chart.RightAxis(), true));
    TPanelTestSeries a, b;
    Fill(a, 4);
    Fill(b, 9);
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    b.SetVertAxis(aRightAxis);
    b.SetActive(false);
    EXPECT_EQ(chart.CountActiveSeries(), 1);
    // The inactive series has nine points but does not count, so the largest is the 4 of the
    // active one.
    EXPECT_EQ(chart.LargestPointCount(), 4);
    EXPECT_TRUE(chart.ActiveSeriesUseAxis(chart.LeftAxis(), false));
    EXPECT_FALSE(chart.ActiveSeriesUseAxis(chart.RightAxis(), true));
    b.SetActive(true);
    EXPECT_TRUE(chart.ActiveSeriesUseAxis(chart.RightAxis(), false));
    EXPECT_EQ(chart.SeriesWithMostPoints(chart.BottomAxis()), &b);
    EXPECT_EQ(chart.FirstSeriesOfAxis(chart.RightAxis()), &b);
}

TEST_F(AxisPanelTest, AChartWithAxesAndGroupsReadsBackTheSame)
{
    TSmallChart chart;
    chart.SetName("Chart1");
    chart.SetChart3DPercent(30);
    chart.SetAxisBehind(false);
    chart.Pages()->SetMaxPointsPerPage(5);
    TChartAxis* custom = chart.CustomAxes()->AddAxis();
    custom->GetSubAxes()->AddAxis();
    // The chart owns these two series and the tool below, so they are written as part of it and
    // freed with it.
    auto* a = new TPanelTestSeries(&chart);
    a->SetName("SeriesA");
    auto* b = new TPanelTestSeries(&chart);
    b->SetName("SeriesB");
    Fill(*a, 3);
    a->SetParentChart(&chart);
    b->SetParentChart(&chart);
    auto* tool = new TPanelTestTool(&chart);
    tool->SetName("Tool1");
    tool->SetParentChart(&chart);
    chart.SeriesList().AddGroup("pair")->AddSeries(b);
    const std::string text = ComponentTextOf(chart);

    TSmallChart copy;
    ReadText(text, copy);
    // Writing the copy again compares all stored properties at once. The checks after it look at
    // the links between objects, which equal text alone does not prove.
    EXPECT_EQ(ComponentTextOf(copy), text);
    ASSERT_EQ(copy.CountSeries(), 2);
    EXPECT_EQ(copy.GetSeries(1)->Name(), "SeriesB");
    ASSERT_EQ(copy.SeriesGroups()->Count(), 1);
    ASSERT_EQ(copy.SeriesGroups()->GetGroup(0)->Series().Count(), 1);
    // The group must point at the copy's own second series, not at the one in the chart that was
    // written.
    EXPECT_EQ(copy.SeriesGroups()->GetGroup(0)->Series().GetSeries(0), copy.GetSeries(1));
    EXPECT_EQ(copy.Tools()->Count(), 1);
    EXPECT_EQ(copy.Chart3DPercent(), 30);

    // A stored page beyond the pages of the series read is brought down to the last one.
    std::string paged = text;
    const std::size_t at = paged.find("Pages.MaxPointsPerPage = 5");
    ASSERT_NE(at, std::string::npos) << text;
    // The insertion point lies after the indent of the existing line, so the new text ends with a
    // line break and two blanks to indent that line again. The page is thus read ahead of the page
    // size.
    paged.insert(at, "Pages.Current = 9\r\n  ");
    TSmallChart third;
    ReadText(paged, third);
    // The fuller series has three points at five a page, which makes one page, so the stored 9
    // comes down to 1.
    EXPECT_EQ(third.Pages()->Count(), 1);
    EXPECT_EQ(third.Pages()->Current(), 1);
}

TEST_F(AxisPanelTest, AGroupNamingASeriesThatIsNotThereIsAReadError)
{
    const struct {
        const char* name;
        const char* index;
    } cases[] = {{"past the end", "2"}, {"negative", "-1"}, {"not a number", "x1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSmallChart chart;
        chart.SetName("Chart1");
        auto* a = new TPanelTestSeries(&chart);
        a->SetName("SeriesA");
        a->SetParentChart(&chart);
        chart.SeriesList().AddGroup("pair")->AddSeries(a);
        std::string text = ComponentTextOf(chart);
        // The group stores its member as a quoted index, and with a single series that is '0'.
        // Only the first match is replaced, leaving the rest of the text as written.
        const std::string stored = "'0'";
        const std::size_t at = text.find(stored);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, stored.size(), std::string("'") + c.index + "'");
        TSmallChart copy;
        try {
            ReadText(text, copy);
            ADD_FAILURE() << "read without complaint";
        } catch (const EReadError& e) {
            // The message has to name both the group and the entry it could not use, so that the
            // bad place in a file can be found.
            EXPECT_NE(e.Message().find("pair"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.index), std::string::npos) << e.Message();
        }
    }
}

TEST_F(AxisPanelTest, PrintPageRangePrintsEachPageAsOneJob)
{
    TSmallChart chart;
    chart.SetName("Survey");
    chart.SetBounds(0, 0, 200, 100);
    TPanelTestSeries series;
    Fill(series, 25);
    series.SetParentChart(&chart);
    chart.Pages()->SetMaxPointsPerPage(10);
    // Starting on page 2, neither the first nor the last, makes it visible that printing returns
    // to the page shown before.
    chart.Pages()->SetCurrent(2);

    auto owned = std::make_unique<TRecordingPrinter>(800, 600);
    // Kept as a plain pointer because ownership moves to SetPrinter on the next line. The printer
    // stays alive until the previous one is put back at the end of the test.
    TRecordingPrinter* printer = owned.get();
    std::unique_ptr<TPrinter> previous = SetPrinter(std::move(owned));
    // A range of 0 to 0 prints every page. Three pages take two NewPage steps, as BeginDoc already
    // opens the first.
    chart.PrintPageRange(0, 0);
    EXPECT_EQ(printer->Title, "Survey");
    EXPECT_EQ(printer->Steps, (std::vector<std::string>{"BeginDoc", "NewPage", "NewPage", "EndDoc"}));
    EXPECT_EQ(chart.DrawnPages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(chart.Pages()->Current(), 2);

    // A failure on the way aborts the job and comes through.
    printer->Steps.clear();
    chart.DrawnPages.clear();
    TEventLog log;
    log.Extra = [&](TDuvEvent& event) {
        // Throws when page 3 becomes current. Page 2 has been drawn by then, so exactly one page
        // is recorded and the job ends with Abort in place of EndDoc.
        if (dynamic_cast<TChartChangePage*>(&event) && chart.Pages()->Current() == 3) throw Exception("paper jam");
    };
    chart.AddListener(&log);
    EXPECT_THROW(chart.PrintPageRange(2, 3), Exception);
    chart.RemoveListener(&log);
    ASSERT_FALSE(printer->Steps.empty());
    EXPECT_EQ(printer->Steps.front(), "BeginDoc");
    EXPECT_EQ(printer->Steps.back(), "Abort");
    EXPECT_EQ(chart.DrawnPages, std::vector<int>{2});
    SetPrinter(std::move(previous));
}

}  // namespace

namespace {

TEST(AxisPanelText, SingleLineTextJoinsLinesWithBlanks)
{
    // A line break pair in either order gives one blank when it stands alone; in the mixed string
    // \n\r gives one blank and \r\n two. The literal with \x06 is split because a hex escape takes
    // in all hex digits that follow, and the c of "columns" is one.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a\r\nb", "a b"},
        {"a\n\rb\r\nc", "a b  c"},
        {"two\x06" "columns", "two columns"},
        {"a\rb\nc", "a b c"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(SingleLineText(text), expected) << text;
}

TEST_F(AxisPanelTest, LegendHelpersCountTheSeriesThatShowInTheLegend)
{
    TSmallChart chart;
    TPanelTestSeries a, b, c;
    a.SetName("A");
    b.SetName("B");
    c.SetName("C");
    for (TPanelTestSeries* s : {&a, &b, &c}) s->SetParentChart(&chart);
    // One series is hidden from the legend and another is inactive but still listed there. So
    // index 1 finds c when inactive series count, and nothing when only active ones do.
    b.SetShowInLegend(false);
    c.SetActive(false);
    c.SetLegendTitle("Rain\r\nfall");
    EXPECT_EQ(chart.SeriesInLegend(0, false), &a);
    EXPECT_EQ(chart.SeriesInLegend(1, false), &c);
    EXPECT_EQ(chart.SeriesInLegend(2, false), nullptr);
    EXPECT_EQ(chart.ActiveSeriesInLegend(1), nullptr);
    EXPECT_EQ(chart.LegendSeriesTitle(0, false), "A");
    EXPECT_EQ(chart.LegendSeriesTitle(1, false), "Rain fall");
    // An index past the listed series gives an empty title and no error.
    EXPECT_EQ(chart.LegendSeriesTitle(5, false), "");

    a.AddXY(0, 1, "one\rthree");
    b.AddXY(0, 1, "eleven");
    auto canvas = std::make_unique<TRecordingCanvas>();
    chart.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
    // "eleven" has six characters of 7 pixels, 42 in all. The two-line label counts by its longer
    // line, five characters or 35 pixels; taken as a single line it would have been the widest.
    EXPECT_EQ(chart.WidestSeriesLabel(), 6 * 7) << "each line on its own";
    EXPECT_EQ(SeriesDataContents(a), 4) << "X 0 needs no storing, the label does";
    // The new point has index 1 but X 5, so its X can no longer be told from its position, and the
    // result goes from 4 to 5.
    a.AddXY(5, 1);
    EXPECT_EQ(SeriesDataContents(a), 5);
}

TEST_F(AxisPanelTest, DrawingEventsAndPlanesFacingTheViewer)
{
    TSmallChart chart;
    struct Target {
        std::vector<std::string> calls;
        void After(TObject*) { calls.push_back("after"); }
        void Axes(TObject*) { calls.push_back("axes"); }
        void Chart(TObject*) { calls.push_back("chart"); }
        void Series(TObject*) { calls.push_back("series"); }
    } target;
    // Each handler adds a different word, so an event bound to the wrong Fire call would show in
    // the list.
    chart.OnAfterDraw = {&target, &Target::After};
    chart.OnBeforeDrawAxes = {&target, &Target::Axes};
    chart.OnBeforeDrawChart = {&target, &Target::Chart};
    chart.OnBeforeDrawSeries = {&target, &Target::Series};
    chart.FireBeforeDrawChart();
    chart.FireBeforeDrawAxes();
    chart.FireBeforeDrawSeries();
    chart.FireAfterDraw();
    EXPECT_EQ(target.calls, (std::vector<std::string>{"chart", "axes", "series", "after"}));

    auto canvas = std::make_unique<TRecordingCanvas>();
    // Taken before the canvas moves into the chart. The reference remains valid because only
    // ownership changes, not the object.
    TRecordingCanvas& recording = *canvas;
    chart.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
    chart.ChartRect = {100, 50, 500, 350};
    recording.InitWindow(nullptr, &chart.View3DOptions(), clWhite, false, {0, 0, 600, 400});
    EXPECT_FALSE(chart.IsPlaneVisible(0)) << "a flat view sees every plane from the front";
}

TEST_F(AxisPanelTest, HoveringALabelMarksItOnItsAxis)
{
    TSmallChart chart;
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    chart.SetView3D(false);
    // A bottom axis at y 350 with its labels from y 354 down, one label "25" at x 200.
    TChartAxis& axis = *chart.BottomAxis();
    // The positions a drawing would work out are set by hand, so the hit test can be checked
    // without painting.
    axis.AxisPos = 350;
    axis.LabelsPos = 354;
    axis.Items().Add("25", 25);
    axis.Items().Item(0)->LabelPos = 200;
    // The label is centred on x 200, so 194 is inside and 209 is past its edge. Downwards 366 is
    // still on the text and 380 is below it, while y 100 is far above the axis line.
    struct Case {
        int x, y, index;
    } const cases[] = {{200, 360, 0}, {194, 366, 0}, {200, 100, -1}, {209, 360, -1}, {200, 380, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(chart.HoverAxisLabels(c.x, c.y), c.index >= 0) << c.x << "," << c.y;
        EXPECT_EQ(axis.Items().GetSelected()->HoverIndex(), c.index) << c.x << "," << c.y;
    }
    // The last case hovered nothing, so the label is hovered again first; otherwise leaving the
    // chart would have nothing to clear.
    chart.HoverAxisLabels(200, 360);
    chart.MouseLeave();
    EXPECT_EQ(axis.Items().GetSelected()->HoverIndex(), -1) << "leaving the chart un-hovers the label";
    chart.Hover()->SetVisible(false);
    EXPECT_FALSE(chart.HoverAxisLabels(200, 360)) << "the chart's hover is off";
}

TEST_F(AxisPanelTest, ALabelsBandReachesFromTheAxisLineOrTheLabelsOutward)
{
    // One label "25" (14 x 13 pixels on the recording canvas) at 200 along each axis. The band
    // that hovers it spans the axis line, the labels' position and the text beyond it outward;
    // a pixel one step further in, towards the plot, or one step past the text hovers nothing.
    TSmallChart chart;
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    chart.SetView3D(false);
    // The edges follow from the text size. Outward the last hits are 354 + 13 = 367 at the bottom,
    // 46 - 13 = 33 at the top, 96 - 14 = 82 on the left and 504 + 14 = 518 on the right. Along the
    // axis the text reaches 7 pixels sideways or 6 up and down from 200. Labels placed inside the
    // plot, such as 340 under an axis at 350, move the inner edge to 340.
    struct Case {
        const char* axis;
        int axisPos, labelsPos;
        int x, y, index;
    } const cases[] = {
        {"bottom", 350, 354, 200, 350, 0},  {"bottom", 350, 354, 200, 349, -1}, {"bottom", 350, 354, 200, 367, 0},
        {"bottom", 350, 354, 200, 368, -1}, {"bottom", 350, 340, 200, 340, 0},  {"bottom", 350, 340, 200, 339, -1},
        {"bottom", 350, 354, 207, 360, 0},  {"bottom", 350, 354, 208, 360, -1},
        {"top", 50, 46, 200, 50, 0},        {"top", 50, 46, 200, 51, -1},       {"top", 50, 46, 200, 33, 0},
        {"top", 50, 46, 200, 32, -1},       {"top", 50, 60, 200, 60, 0},        {"top", 50, 60, 200, 61, -1},
        {"left", 100, 96, 100, 200, 0},     {"left", 100, 96, 101, 200, -1},    {"left", 100, 96, 82, 200, 0},
        {"left", 100, 96, 81, 200, -1},     {"left", 100, 96, 90, 206, 0},      {"left", 100, 96, 90, 207, -1},
        {"right", 500, 504, 500, 200, 0},   {"right", 500, 504, 499, 200, -1},  {"right", 500, 504, 518, 200, 0},
        {"right", 500, 504, 519, 200, -1},  {"right", 500, 490, 490, 200, 0},   {"right", 500, 490, 489, 200, -1},
    };
    for (const Case& c : cases) {
        const std::string name = c.axis;
        TChartAxis& axis = name == "bottom" ? *chart.BottomAxis()
                           : name == "top"  ? *chart.TopAxis()
                           : name == "left" ? *chart.LeftAxis()
                                            : *chart.RightAxis();
        // The four axes serve many cases each, so the label of the case before has to go first or
        // index 0 would be the old one.
        axis.Items().Clear();
        axis.Items().Add("25", 25);
        axis.Items().Item(0)->LabelPos = 200;
        axis.AxisPos = c.axisPos;
        axis.LabelsPos = c.labelsPos;
        EXPECT_EQ(axis.HoverLabelAt(c.x, c.y), c.index) << name << " axis at " << c.axisPos << ", labels at "
                                                        << c.labelsPos << ", mouse " << c.x << "," << c.y;
    }
}

}  // namespace

namespace {

TEST_F(AxisPanelTest, TheChartsLabelEventsReachEveryAxis)
{
    TSmallChart chart;
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    chart.ChartRect = {100, 50, 500, 350};
    struct Target {
        void Text(TChartAxis*, TCustomChartSeries*, int, std::string& text) { text = "<" + text + ">"; }
        void Next(TChartAxis*, int index, double& value, bool& stop)
        {
            value = index * 40;
            // Indices 0, 1 and 2 give 0, 40 and 80. Index 3 sets stop, so its value, 120, must not
            // become a label.
            stop = index > 2;
        }
    } target;
    TChartAxis& axis = *chart.BottomAxis();
    axis.SetRange(0, 100);
    axis.SetIncrement(50);
    axis.Labels().SetStyle(talValue);
    // No drawing prepares the axis here, so its current range is set by hand before the
    // calculators are chosen and the pixel range worked out. The labels are asked for only after
    // that.
    axis.CurMinimum = 0;
    axis.CurMaximum = 100;
    axis.SelectPositionCalculators();
    axis.CalcPixelRange();
    // The texts are sorted because the test compares which labels there are, not the order the
    // axis yields them in.
    const auto texts = [&] {
        std::vector<std::string> result;
        for (const TAxisLabelEntry& label : axis.CalcLabels()) result.push_back(label.Text);
        std::sort(result.begin(), result.end());
        return result;
    };
    const std::vector<std::string> plain = texts();
    // Without any labels the comparisons below would hold for two empty lists and prove nothing.
    ASSERT_FALSE(plain.empty());
    chart.OnGetAxisLabel = {&target, &Target::Text};
    std::vector<std::string> wrapped;
    for (const std::string& text : plain) wrapped.push_back("<" + text + ">");
    // Sorting again is needed as the brackets can change the order: "5" comes before "50", but
    // "<5>" comes after "<50>".
    std::sort(wrapped.begin(), wrapped.end());
    EXPECT_EQ(texts(), wrapped);
    chart.OnGetNextAxisLabel = {&target, &Target::Next};
    const std::vector<std::string> given = texts();
    ASSERT_FALSE(given.empty());
    // The text handler is still set, so the values given by the second handler arrive in brackets.
    for (const std::string& text : given) EXPECT_TRUE(text == "<0>" || text == "<40>" || text == "<80>") << text;
    // The mark is added at the end. Were the chart's handler to wrap the text after this one, the
    // last character would be a bracket.
    axis.OnGetAxisLabel = [](TChartAxis*, TCustomChartSeries*, int, std::string& text) { text += "!"; };
    for (const std::string& text : texts()) EXPECT_EQ(text.back(), '!') << "the axis' own handler comes first";
}

}  // namespace
