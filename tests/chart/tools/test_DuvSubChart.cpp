// The sub-chart tool: the edge test and the resize step, the stored bounds before a chart exists,
// items' events, copies and assignment, chart files with inner charts, what the host shows, and
// the mouse in a real window (dragging, resizing, forwarding, overlapping charts).
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/support_MouseChart.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

using toolstest::TAfterEvent;

namespace {

// Left, top, right, bottom: 150 wide and 100 high. A new sub-chart has these bounds too, so the
// window tests compare with this rectangle to show that nothing moved.
const TRect kBounds{50, 50, 200, 150};

TEST(SubChartEdges, EdgeTestCountsThreePixelsAndBothSidesOfTheRectangle)
{
    // The border zone reaches three pixels inwards and includes the outline itself: on the left 50
    // to 53 count and 54 does not, on the right 197 to 200 count and 196 does not. One pixel
    // outside, 49 or 201, is no edge. A corner needs both directions within reach, so (53, 53) is
    // the top left corner while (54, 50) is only the top.
    const struct {
        int X, Y;
        TSubChartEdge Edge;
    } cases[] = {
        {50, 50, seTopLeft},      {53, 53, seTopLeft},     {54, 50, seTop},          {50, 54, seLeft},
        {50, 150, seBottomLeft},  {200, 50, seTopRight},   {200, 150, seBottomRight}, {197, 147, seBottomRight},
        {200, 100, seRight},      {197, 100, seRight},     {196, 100, seNone},       {100, 150, seBottom},
        {100, 147, seBottom},     {100, 146, seNone},      {100, 100, seNone},       {201, 100, seNone},
        {49, 100, seNone},        {100, 151, seNone},      {53, 100, seLeft},        {100, 53, seTop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
        EXPECT_EQ(SubChartEdgeAt(kBounds, c.X, c.Y), c.Edge);
    }
}

TEST(SubChartEdges, EachEdgeShowsItsCursor)
{
    const std::vector<TCursor> expected{-9, -7, -9, -7, -8, -6, -6, -8};
    std::vector<TCursor> shown;
    // The loop depends on the enumerators from seLeft to seBottomRight following each other
    // without a gap and without seNone among them. Comparing whole lists checks their number,
    // eight, together with each cursor.
    for (int edge = seLeft; edge <= seBottomRight; ++edge) shown.push_back(SubChartEdgeCursor(TSubChartEdge(edge)));
    EXPECT_EQ(shown, expected);
}

TEST(SubChartEdges, ResizeMovesTheGrabbedSidesAndKeepsThreePixels)
{
    const TPoint none{0, 0};
    // A side pulled past the opposite one stops three pixels short of it: dragging the left side
    // to 500 gives 200 - 3 = 197, and dragging the right side to -100 gives 50 + 3 = 53. A corner
    // applies this to both of its sides. Outwards there is no such limit, as the last row shows.
    const struct {
        TSubChartEdge Edge;
        int X, Y;
        TRect Result;
    } cases[] = {
        {seLeft, 60, 0, {60, 50, 200, 150}},        {seLeft, 500, 0, {197, 50, 200, 150}},
        {seTop, 0, 70, {50, 70, 200, 150}},         {seTop, 0, 500, {50, 147, 200, 150}},
        {seRight, 180, 0, {50, 50, 180, 150}},      {seRight, -100, 0, {50, 50, 53, 150}},
        {seBottom, 0, 120, {50, 50, 200, 120}},     {seBottom, 0, -100, {50, 50, 200, 53}},
        {seTopLeft, 500, 500, {197, 147, 200, 150}}, {seBottomLeft, 500, -100, {197, 50, 200, 53}},
        {seTopRight, -100, 500, {50, 147, 53, 150}}, {seBottomRight, -100, -100, {50, 50, 53, 53}},
        {seBottomRight, 260, 190, {50, 50, 260, 190}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edge);
        EXPECT_EQ(SubChartResized(kBounds, c.Edge, c.X, c.Y, none), c.Result);
    }
    // The grab offset keeps the side where it was relative to the pointer.
    EXPECT_EQ(SubChartResized(kBounds, seRight, 210, 0, {2, 0}), (TRect{50, 50, 208, 150}));
}

// A tool whose loading state a test switches.
class TLoadingTool : public TSubChartTool {
public:
    using TSubChartTool::TSubChartTool;
    // Only switches the flag; unlike Finish it does not run the work that is due at the end of a
    // load.
    void SetLoading(bool on) { SetStateFlags(csLoading, on); }
    void Finish() { Loaded(); }
};

// Gathers events of different kinds in one list, so that a test can check their order and number
// together.
struct TItemLog {
    std::vector<std::string> Heard;
    void Added(TSubChartTool*, TSubChart* item) { Heard.push_back("added " + std::to_string(item->Index())); }
    // The index is read inside the event, which works because the item is still in its collection
    // at that time.
    void Deleting(TSubChartTool*, TSubChart* item) { Heard.push_back("deleting " + std::to_string(item->Index())); }
    // Notes the class of the sender, which shows whether an event comes from the tool or from the
    // item that holds the handler.
    void Sender(TObject* sender) { Heard.push_back(sender ? sender->ClassName() : "none"); }
};

class SubChartTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolstest::PlainChart(chart, 400, 300, false);
        chart.SetName("Chart1");
        tool = new TSubChartTool(&chart);
        tool->SetName("SubChart1");
        tool->SetParentChart(&chart);
    }

    // Declared before the chart so that the modules are started before the chart is built and are
    // still there when it is destroyed.
    toolstest::TModulesStarted modules_;
    TChart chart;
    // Owned by the chart that was passed to its constructor, so the tests never delete it.
    TSubChartTool* tool = nullptr;
};

TEST_F(SubChartTest, StoredBoundsServeUntilTheChartExists)
{
    TLoadingTool loading;
    // The flag must be set before the item is added and moved: it is what keeps the bounds in the
    // item instead of having a chart made for them.
    loading.SetLoading(true);
    auto* item = static_cast<TSubChart*>(loading.Charts()->Add());
    EXPECT_EQ(item->PeekChart(), nullptr);
    item->SetLeft(10);
    // Moving the left side carries the right one along: the width of 150 stays, so the right side
    // goes from 200 to 160. SetWidth then counts from the new left side, 10 + 40 = 50, and top and
    // height behave alike, 5 + 20 = 25.
    EXPECT_EQ(item->StoredBounds(), (TRect{10, 50, 160, 150}));
    item->SetWidth(40);
    EXPECT_EQ(item->StoredBounds(), (TRect{10, 50, 50, 150}));
    item->SetTop(5);
    item->SetHeight(20);
    EXPECT_EQ(item->StoredBounds(), (TRect{10, 5, 50, 25}));
    // The chart made on first use takes them.
    EXPECT_EQ(item->Chart()->Left(), 10);
    EXPECT_EQ(item->Chart()->Width(), 40);
    EXPECT_EQ(item->Chart()->Height(), 20);
    // Switched off before the tool is destroyed, because items that go while the flag is set leave
    // their charts waiting for the end of the load.
    loading.SetLoading(false);
}

TEST_F(SubChartTest, ItemsGoneWhileLoadingLeaveTheirChartsUntilLoaded)
{
    TLoadingTool loading;
    // The parent chart becomes the owner of the inner chart, which is why the test can look it up
    // by name among the host's components.
    loading.SetParentChart(&chart);
    TInnerChart* kept = loading.Charts()->AddChart("Kept");
    loading.SetLoading(true);
    loading.Charts()->Clear();
    // The item is gone, but its chart is put aside and still belongs to the host until Finish.
    EXPECT_EQ(loading.PendingCount(), 1);
    EXPECT_EQ(chart.FindComponent("Kept"), kept);
    loading.Finish();
    EXPECT_EQ(loading.PendingCount(), 0);
    // Looked up by name again, since the pointer kept above refers to a deleted chart by now.
    EXPECT_EQ(chart.FindComponent("Kept"), nullptr);
    // The tool is a local object without an owner, so it is taken off the fixture's chart before
    // it goes out of scope.
    loading.SetParentChart(nullptr);
}

TEST_F(SubChartTest, AChartMadeWithoutHostHasNoOwnerAndGoesWithItsItem)
{
    // Without an owner nobody else frees the tool, so the test holds it itself.
    auto owned = std::make_unique<TSubChartTool>(nullptr);
    owned->ShowInEditor = false;
    TInnerChart* inner = owned->Charts()->AddChart("");
    EXPECT_EQ(inner->Owner(), nullptr);
    TSubChart* item = owned->Charts()->GetItem(0);
    // The inner chart exists already, so these setters act on it directly, as the check of its
    // left side shows, and not on stored bounds.
    item->SetLeft(0);
    item->SetTop(0);
    item->SetWidth(80);
    EXPECT_EQ(item->Width(), 80);
    EXPECT_EQ(inner->Left(), 0);
    owned->SetParentChart(&chart);
    EXPECT_EQ(chart.Tools()->IndexOf(owned.get()), chart.Tools()->Count() - 1);
    // Detached before the pointer frees it, so that the host does not keep a deleted tool in its
    // list.
    owned->SetParentChart(nullptr);
}

TEST_F(SubChartTest, AddedAndDeletingFireForAddedAndDeletedItemsOnly)
{
    // The log is destroyed before the fixture's tool, whose events keep pointing to it. The test
    // therefore has to end with no item left that could still fire one.
    TItemLog log;
    tool->OnAdded = {&log, &TItemLog::Added};
    tool->OnDeleting = {&log, &TItemLog::Deleting};
    tool->Charts()->AddChart("A");
    tool->Charts()->AddChart("B");
    tool->Charts()->Delete(0);
    // Deleting the first item moved "B" down to index 0.
    TSubChart* extracted = tool->Charts()->GetItem(0);
    // Taking an item out of its collection is not a deletion, so no event is heard. From here on
    // the test owns the item and has to delete it, and the inner chart "B" goes with it.
    extracted->SetCollection(nullptr);
    EXPECT_EQ(tool->Charts()->Count(), 0);
    delete extracted;
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"added 0", "added 1", "deleting 0"}));
    EXPECT_EQ(chart.FindComponent("B"), nullptr);
}

TEST_F(SubChartTest, AddCloneCopiesSettingsSeriesWithTheirSourcesAndTools)
{
    TChart source;
    source.SetName("Source");
    source.BottomAxis()->SetMinMax(2, 8);
    auto* line = new TLineSeries(&source);
    line->SetName("Line1");
    line->SetParentChart(&source);
    for (double y : {1.0, 4.0, 2.0}) line->AddPointY(y);
    auto* follower = new TLineSeries(&source);
    follower->SetName("Line2");
    follower->SetParentChart(&source);
    // This link between two series is the hard part of the copy: the clone's second series must
    // follow the clone's first one, not the line in the source chart.
    follower->SetDataSource(line);
    auto* colorLine = new TColorLineTool(&source);
    colorLine->SetParentChart(&source);
    colorLine->SetAxis(source.LeftAxis());

    TSubChart* item = tool->Charts()->AddClone(&source);
    TInnerChart* clone = item->Chart();
    ASSERT_EQ(clone->CountSeries(), 2);
    auto* first = dynamic_cast<TChartSeries*>(clone->GetSeries(0));
    auto* second = dynamic_cast<TChartSeries*>(clone->GetSeries(1));
    EXPECT_EQ(first->PointCount(), 3);
    EXPECT_EQ(second->DataSource(), first);
    EXPECT_EQ(clone->BottomAxis()->Maximum(), 8);
    ASSERT_EQ(clone->Tools()->Count(), 1);
    EXPECT_TRUE(dynamic_cast<TColorLineTool*>(clone->Tools()->GetTool(0)));
    // The copies belong to the inner chart's owner, not to the source.
    EXPECT_EQ(first->Owner(), &chart);
}

TEST_F(SubChartTest, AssignTakesOnlySubChartsAndCopiesTheirCharts)
{
    TInnerChart* a = tool->Charts()->AddChart("A");
    a->SetMarginLeft(7);
    tool->Charts()->AddChart("B");
    tool->Charts()->GetItem(1)->Assign(tool->Charts()->GetItem(0));
    // The margin of 7 was set on "A" only, so finding it on "B" shows that assigning an item
    // carries over the settings of its chart as well.
    EXPECT_EQ(tool->Charts()->GetItem(1)->Chart()->MarginLeft(), 7);
    // A chart part that is no sub-chart: assigning it has to be refused with an exception.
    TChartWall wall;
    EXPECT_THROW(tool->Charts()->GetItem(0)->Assign(&wall), EConvertError);
}

TEST_F(SubChartTest, AnUntouchedInnerChartWritesAlmostNothing)
{
    TInnerChart inner;
    TMemoryStream stream;
    WriteComponentToStream(stream, &inner);
    TMemoryStream text;
    // Writing leaves the position at the end of the stream, so it is set back before the
    // conversion reads from it.
    stream.SetPosition(0);
    ObjectBinaryToText(stream, text);
    const std::string form = text.Bytes();
    // The properties named here still have their defaults and so must be left out of the stream.
    // The blanks around Color keep the search from matching longer names that contain the word.
    for (const char* absent : {" Color ", "BevelOuter", "Margin", "TabStop", "Legend", "Title", "Visible"})
        EXPECT_EQ(form.find(absent), std::string::npos) << absent << " in\n" << form;
}

// Four inner charts as the tools demo shows them: line, bar, pie and area.
void FillFour(TSubChartTool& tool)
{
    const TClassInfo* classes[] = {&TLineSeries::StaticClass(), &TBarSeries::StaticClass(),
                                   &TPieSeries::StaticClass(), &TAreaSeries::StaticClass()};
    const char* names[] = {"LineChart", "BarChart", "PieChart", "AreaChart"};
    // The four charts form a two by two grid. The last one starts at 10 + 195 = 205 and 10 + 145 =
    // 155 and ends at 390 and 290, inside the 400 by 300 chart of the fixture.
    for (int i = 0; i < 4; ++i) {
        TInnerChart* inner = tool.Charts()->AddChart(names[i]);
        TSubChart* item = tool.Charts()->GetItem(i);
        item->SetLeft(10 + (i % 2) * 195);
        item->SetTop(10 + (i / 2) * 145);
        item->SetWidth(185);
        item->SetHeight(135);
        // The two conditions together give each combination once: the line chart can be dragged
        // and resized, the bar chart only resized, the pie chart only dragged and the area chart
        // neither. A reader that mixed up the two settings would be noticed.
        item->SetAllowDrag(i % 2 == 0);
        item->SetAllowResize(i < 2);
        inner->SetView3D(false);
        auto* series = static_cast<TChartSeries*>(classes[i]->Create(inner));
        series->SetName(std::string(names[i]) + "Series");
        series->SetParentChart(inner);
        series->Marks().SetVisible(false);
        series->SetColorEachPoint(i == 2);
        const double values[] = {3, 7, 4, 8, 5};
        // Adding the index gives each chart values of its own, 3 to 8 in the first and 6 to 11 in
        // the last.
        for (double v : values) series->AddPointY(v + i);
    }
    auto* annotation = new TAnnotationTool(tool.Charts()->GetItem(0)->Chart());
    annotation->SetName("Note");
    annotation->SetText("inner");
    annotation->SetParentChart(tool.Charts()->GetItem(0)->Chart());
}

TEST_F(SubChartTest, ChartFilesKeepInnerChartsWithSeriesBoundsAndTools)
{
    FillFour(*tool);
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        ASSERT_EQ(loaded.Tools()->Count(), 1);
        auto* read = dynamic_cast<TSubChartTool*>(loaded.Tools()->GetTool(0));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->Charts()->Count(), 4);
        const char* classes[] = {"TLineSeries", "TBarSeries", "TPieSeries", "TAreaSeries"};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            TSubChart* item = read->Charts()->GetItem(i);
            // PeekChart only looks, whereas Chart would make a missing chart on first use and so
            // hide that the file did not bring one.
            TInnerChart* inner = item->PeekChart();
            ASSERT_TRUE(inner);
            // Right and bottom follow from the grid in FillFour: 10 + 185 = 195 and 10 + 135 =
            // 145, each shifted by the column or row step.
            EXPECT_EQ(item->Bounds(), (TRect{10 + (i % 2) * 195, 10 + (i / 2) * 145, 195 + (i % 2) * 195,
                                             145 + (i / 2) * 145}));
            EXPECT_EQ(item->AllowDrag(), i % 2 == 0);
            EXPECT_EQ(item->AllowResize(), i < 2);
            EXPECT_EQ(inner->Owner(), &loaded);
            EXPECT_EQ(inner->Item(), item);
            ASSERT_EQ(inner->CountSeries(), 1);
            EXPECT_EQ(inner->GetSeries(0)->ClassName(), classes[i]);
            EXPECT_EQ(inner->GetSeries(0)->PointCount(), 5);
        }
        EXPECT_EQ(read->Charts()->GetItem(0)->PeekChart()->Tools()->Count(), 1);
        // Reading the file must leave no inner chart set aside without an item.
        EXPECT_EQ(read->PendingCount(), 0);
    });
    toolstest::ExpectSeedsHoldChart(chart, "sub_chart");
}

TEST_F(SubChartTest, AnInnerChartStreamOfAnotherClassFailsTheReadAndLeavesTheHost)
{
    FillFour(*tool);
    std::string bytes = toolstest::Saved(chart);
    // The same length: the inner chart streams now name a series class.
    const std::string inner = "\x0bTInnerChart", other = "\x0bTLineSeries";
    // The leading byte is the length of the name, 11 for both classes, so the exchange leaves
    // every later byte where it was. Only the first match is replaced, so just one of the four
    // inner charts has the wrong class.
    std::size_t at = bytes.find(inner);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, inner.size(), other);
    TChart target;
    target.SetName("Chart1");
    auto* kept = new TLineSeries(&target);
    kept->SetName("Kept");
    kept->SetParentChart(&target);
    // Taken before the read and compared afterwards, to show that a read which fails halfway
    // leaves the target as it was.
    const std::string before = toolstest::Saved(target);
    TMemoryStream stream(bytes);
    // Caught by hand because the message is checked along with the type of the exception.
    try {
        LoadChartFromStream(target, stream);
        ADD_FAILURE() << "the read succeeded";
    } catch (const EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid class typecast");
    }
    EXPECT_EQ(toolstest::Saved(target), before);
    EXPECT_EQ(target.Tools()->Count(), 0);
    // Only "Kept" may be left: components made before the failure must be gone from the target
    // too.
    EXPECT_EQ(target.ComponentCount(), 1);
}

TEST_F(SubChartTest, TheHostShowsItsInnerChartsOnTheRealCanvas)
{
    auto* host = new TBarSeries(&chart);
    host->SetName("HostBars");
    host->SetParentChart(&chart);
    host->Marks().SetVisible(false);
    for (double v : {2.0, 6.0, 4.0}) host->AddPointY(v);
    FillFour(*tool);
    // Two alternating background colours make each inner chart stand out from its neighbours and
    // from the host's bars in the picture.
    for (int i = 0; i < 4; ++i) {
        TInnerChart* inner = tool->Charts()->GetItem(i)->Chart();
        inner->SetColor(i % 2 ? 0xE0FFE0 : 0xFFE8E0);
    }
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/tools/sub_chart_four.png", 200));
}

// ---------------------------------------------------------------- the mouse in a window

class SubChartWindowTest : public toolstest::MouseChartTest {
protected:
    void SetUp() override
    {
        MouseChartTest::SetUp();
        tool = new TSubChartTool(&chart);
        tool->SetParentChart(&chart);
        inner = tool->Charts()->AddChart("Inner1");
        item = tool->Charts()->GetItem(0);
        // Both axes get a range of exactly 10, so that a zoom can be recognised later by a shorter
        // range.
        inner->BottomAxis()->SetMinMax(0, 10);
        inner->LeftAxis()->SetMinMax(0, 10);
        auto* points = new TPointSeries(inner);
        points->SetParentChart(inner);
        for (double x : {1.0, 5.0, 9.0}) points->AddPointXY(x, x);
        // Four events share one log. The entries hold only the sender, so the tests tell them
        // apart by number and by the mouse steps that caused them.
        item->OnDragging = {&log, &TItemLog::Sender};
        item->OnDragged = {&log, &TItemLog::Sender};
        item->OnResizing = {&log, &TItemLog::Sender};
        item->OnResized = {&log, &TItemLog::Sender};
        // Records what reaches the inner chart itself, as opposed to what the tool keeps for
        // dragging and resizing.
        inner->OnMouseDown = {this, &SubChartWindowTest::InnerPressed};
    }
    void InnerPressed(TObject*, TMouseButton button, TShiftState, int, int)
    {
        presses.push_back(button == mbRight ? "right" : "left");
    }

    TSubChartTool* tool = nullptr;
    TInnerChart* inner = nullptr;
    TSubChart* item = nullptr;
    TItemLog log;
    std::vector<std::string> presses;
};

TEST_F(SubChartWindowTest, DraggingMovesTheChartWhichNeverHearsTheMouse)
{
    item->SetAllowDrag(true);
    Show();
    EXPECT_EQ(Move({100, 100}), (TAfterEvent{true, crHandPoint}));
    EXPECT_TRUE(Press({100, 100}).Cancelled);
    EXPECT_TRUE(Move({130, 120}).Cancelled);
    EXPECT_TRUE(Move({140, 125}).Cancelled);
    EXPECT_TRUE(Release({140, 125}).Cancelled);
    // From the press at (100, 100) to the release at (140, 125) the pointer went 40 right and 25
    // down, which takes the top left corner from (50, 50) to (90, 75) with the size unchanged.
    EXPECT_EQ(item->Bounds(), (TRect{90, 75, 240, 175}));
    EXPECT_FALSE(inner->Zoom().Active);
    EXPECT_FALSE(inner->Zoomed);
    EXPECT_FALSE(chart.Zoom().Active);
    EXPECT_TRUE(presses.empty());
    // Three entries fit two moves and one release. The handlers sit on the item, but the sender is
    // the tool.
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"TSubChartTool", "TSubChartTool", "TSubChartTool"}));
}

TEST_F(SubChartWindowTest, EveryEdgeAndCornerResizes)
{
    item->SetAllowResize(true);
    Show();
    const struct {
        QPoint At;
        TCursor Cursor;
        TRect Result;
    } cases[] = {
        {{50, 100}, crSizeWE, {40, 50, 200, 150}},    {{120, 50}, crSizeNS, {50, 40, 200, 150}},
        {{198, 100}, crSizeWE, {50, 50, 190, 150}},   {{120, 148}, crSizeNS, {50, 50, 200, 140}},
        {{51, 51}, crSizeNWSE, {40, 40, 200, 150}},   {{51, 148}, crSizeNESW, {40, 50, 200, 140}},
        {{198, 51}, crSizeNESW, {50, 40, 190, 150}},  {{198, 148}, crSizeNWSE, {50, 50, 190, 140}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.At.x()) + "," + std::to_string(c.At.y()));
        // Each row starts again from the same rectangle, since the row before has resized the
        // chart.
        item->Chart()->SetBounds(50, 50, 150, 100);
        log.Heard.clear();
        EXPECT_EQ(Move(c.At), (TAfterEvent{true, c.Cursor}));
        EXPECT_TRUE(Press(c.At).Cancelled);
        // The expected rectangle tells which way to pull: a changed left or right side means 10
        // pixels to the left, a changed top or bottom 10 pixels up. The grab offset is kept:
        // pressed at 198, two pixels inside the right side, and released at 188, the side ends at
        // 190 and not at 188.
        const int dx = c.Result.Left != 50 || c.Result.Right != 200 ? -10 : 0;
        const int dy = c.Result.Top != 50 || c.Result.Bottom != 150 ? -10 : 0;
        Move(c.At + QPoint(dx, dy));
        Release(c.At + QPoint(dx, dy));
        EXPECT_EQ(item->Bounds(), c.Result);
        EXPECT_EQ(log.Heard, (std::vector<std::string>{"TSubChartTool", "TSubChartTool"}));
        EXPECT_TRUE(presses.empty() || presses.back() == "left");
    }
}

TEST_F(SubChartWindowTest, TheRightButtonOverAnEdgeStartsNothingButReachesTheChart)
{
    item->SetAllowResize(true);
    Show();
    // Pressed right on the left edge, where the left button would begin to resize.
    Press({50, 100}, Qt::RightButton);
    Move({30, 100});
    Release({30, 100}, Qt::RightButton);
    EXPECT_EQ(item->Bounds(), kBounds);
    EXPECT_EQ(presses, (std::vector<std::string>{"right"}));
    EXPECT_TRUE(log.Heard.empty());
}

TEST_F(SubChartWindowTest, WithoutDragTheInnerChartZoomsItselfAndTheHostDoesNot)
{
    Show();
    // The inner chart's zoom keeps the host's out.
    EXPECT_TRUE(Press({70, 60}).Cancelled);
    EXPECT_FALSE(chart.Zoom().Active);
    EXPECT_TRUE(inner->Zoom().Active);
    EXPECT_TRUE(Move({170, 130}).Cancelled);
    Release({170, 130});
    EXPECT_TRUE(inner->Zoomed);
    EXPECT_FALSE(chart.Zoomed);
    // The range was set to 10, so anything shorter comes from the inner chart's own zoom.
    EXPECT_LT(inner->BottomAxis()->Maximum() - inner->BottomAxis()->Minimum(), 10);
    EXPECT_EQ(presses, (std::vector<std::string>{"left"}));
}

TEST_F(SubChartWindowTest, OverlappingChartsDrawTheLaterOnTopAndGiveTheMouseToTheEarlier)
{
    item->SetAllowDrag(true);
    TInnerChart* second = tool->Charts()->AddChart("Inner2");
    TSubChart* secondItem = tool->Charts()->GetItem(1);
    secondItem->SetAllowDrag(true);
    // From (150, 100) to (300, 200), so the two charts share the area from (150, 100) to (200,
    // 150). Both the pixel and the press below lie in it.
    second->SetBounds(150, 100, 150, 100);
    inner->SetColor(0x0000FF);
    second->SetColor(0xFF0000);
    Show();
    // The overlap shows the second chart's colour.
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    // Chart colours hold blue in the high byte while the image holds red there, so the second
    // chart's 0xFF0000 is read back as 0x0000FF. The mask drops the alpha byte.
    EXPECT_EQ(picture->pixel(155, 105) & 0xFFFFFF, 0x0000FFu);
    Press({170, 120});
    Move({180, 130});
    Release({180, 130});
    // Only the first chart follows the 10 pixels right and down, although the second one is drawn
    // over it at the point of the press.
    EXPECT_EQ(item->Bounds(), (TRect{60, 60, 210, 160}));
    EXPECT_EQ(secondItem->Bounds(), (TRect{150, 100, 300, 200}));
}

TEST_F(SubChartWindowTest, AnInactiveToolDrawsAndForwardsNothing)
{
    item->SetAllowDrag(true);
    // Reads the same with red and blue exchanged, so the count below can compare with the very
    // same number.
    inner->SetColor(0xFF00FF);
    Show();
    const auto magenta = [this] {
        // A new picture is drawn for each call, so the second count reflects the tool after it was
        // made inactive.
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        int count = 0;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x) count += (picture->pixel(x, y) & 0xFFFFFF) == 0xFF00FFu;
        return count;
    };
    // The inner chart covers 150 by 100 pixels. The low bound leaves room for what the chart draws
    // over its background.
    EXPECT_GT(magenta(), 1000);
    tool->SetActive(false);
    EXPECT_EQ(magenta(), 0);
    // With the tool inactive nothing claims the press for the sub-chart, although it hits the
    // place where dragging worked before.
    EXPECT_FALSE(Press({100, 100}).Cancelled);
    Move({130, 120});
    Release({130, 120});
    EXPECT_EQ(item->Bounds(), kBounds);
    EXPECT_TRUE(presses.empty());
}

}  // namespace
