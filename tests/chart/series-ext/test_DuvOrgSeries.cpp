// The organisation chart: its item model (adding, levels, deleting subtrees, clearing, loading,
// swapping, measuring), superiors that form cycles or name no item, and the layout as rectangles
// and as the connector lines drawn on the recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series-ext/DuvOrgSeries.h"
#include "chart/series-ext/DuvTreeMapSeries.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/support_SeriesTest.h"

namespace {

using seriestest::TTestChart;

// Loaded is what reading a chart file ends with; the state flags say a file is being read.
class TLoadableOrg : public TOrgSeries {
public:
    using TOrgSeries::Loaded;
    using TOrgSeries::SetStateFlags;
    using TOrgSeries::TOrgSeries;
};

// The fixture gives each test a new chart with one organisation series in it. Tests build items,
// call Draw, and then read Layout(), Bounds or the recording canvas; the helpers below describe
// the last drawing, so they are called after Draw.
class TOrgTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The modules are started before the first series is made; OrgFitted below doesn't use
        // this fixture and repeats the same two steps itself.
        seriesexttest::StartSeriesExtModules();
        org = seriestest::AddSeriesTo<TOrgSeries>(chart);
    }
    // Items from (superior, label) pairs.
    void Build(const std::vector<std::pair<int, std::string>>& items)
    {
        // The pairs put the superior first while AddOrgItem takes it second. A superior is an
        // item's index, or -1 for a top item, and may name an item that comes later in the list.
        for (const auto& [superior, text] : items) org->AddOrgItem(text, superior);
    }
    // Every box of a fixed size: each item keeps the size given here.
    void FixedBoxes(int width, int height)
    {
        // Auto-sizing has to be off, or drawing would measure the text and replace the sizes set
        // here. The loop touches only the items that exist now, so call this after Build and
        // change single boxes after it.
        org->Format()->SetAutoSize(false);
        for (int i = 0; i < org->Items()->Count(); ++i) {
            org->Item(i)->SetWidth(width);
            org->Item(i)->SetHeight(height);
        }
    }
    // Boxes and connectors share one list of steps: an item index of 0 or more is a box, a
    // negative one is a connector whose ends are in From and To.
    std::vector<int> DrawnItems() const
    {
        std::vector<int> items;
        for (const TOrgStep& step : org->Layout().Steps)
            if (step.Item >= 0) items.push_back(step.Item);
        return items;
    }
    // "x0,y0-x1,y1" of every connector, in drawing order.
    std::vector<std::string> Lines() const
    {
        // Each connector becomes a string so that a failed comparison prints readable coordinates.
        // The ends keep their order, so a line drawn upwards differs from the same line drawn
        // downwards.
        std::vector<std::string> lines;
        for (const TOrgStep& step : org->Layout().Steps)
            if (step.Item < 0)
                lines.push_back(std::to_string(step.From.X) + "," + std::to_string(step.From.Y) + "-" +
                                std::to_string(step.To.X) + "," + std::to_string(step.To.Y));
        return lines;
    }
    // Builds an expected connector in the format Lines() produces; the two must change together,
    // as they are compared as text.
    std::string Line(int x0, int y0, int x1, int y1) const
    {
        return std::to_string(x0) + "," + std::to_string(y0) + "-" + std::to_string(x1) + "," + std::to_string(y1);
    }
    // Integer division drops a half pixel. Expected positions are derived from this same value, so
    // they hold for an even or an odd chart width.
    int Centre() const { return (chart.ChartRect.Left + chart.ChartRect.Right) / 2; }
    int Top() const { return chart.ChartRect.Top; }

    TTestChart chart;
    // The tests don't delete this pointer; the series lives in the chart.
    TOrgSeries* org = nullptr;
};

// ---------------------------------------------------------------- the model

TEST_F(TOrgTest, AddOrgItemStoresSuperiorIndexLabelAndDefaultColour)
{
    // AddOrgItem returns the index of the new item, which later calls can pass on as the superior.
    EXPECT_EQ(org->AddOrgItem("Boss", -1), 0);
    EXPECT_EQ(org->AddOrgItem("Aide\rNight", 0), 1);
    EXPECT_EQ(org->AddOrgItem("Clerk", 1), 2);
    // The superior is stored as the X value and the item's own index as the Y value, so "Clerk",
    // added third under item 1, is the point (1, 2). The carriage return stays in the stored
    // label; it counts as a line break only when the box is measured.
    const struct {
        int Index;
        double X, Y;
        const char* Label;
    } rows[] = {{0, -1, 0, "Boss"}, {1, 0, 1, "Aide\rNight"}, {2, 1, 2, "Clerk"}};
    ASSERT_EQ(org->Items()->Count(), 3);
    for (const auto& r : rows) {
        EXPECT_EQ(org->XValues()->GetValueAt(r.Index), r.X) << r.Index;
        EXPECT_EQ(org->YValues()->GetValueAt(r.Index), r.Y) << r.Index;
        EXPECT_EQ(org->Item(r.Index)->Text(), r.Label);
        EXPECT_EQ(org->Item(r.Index)->Superior(), static_cast<int>(r.X));
        EXPECT_EQ(org->StoredPointColor(r.Index), clDefault);
    }
    // The X list keeps the order points came in.
    EXPECT_EQ(org->XValues()->Order(), loNone);
    // X and Y hold tree links here, not positions on a scale, so the series asks for no axes.
    EXPECT_FALSE(org->UsesAxes());
    EXPECT_FALSE(org->ShowInLegend());
}

TEST_F(TOrgTest, LevelsOfTheShownTree)
{
    // LevelCount looks at the shown tree, ItemLevel at the superiors alone. In "a hidden branch"
    // item 2 is hidden and item 3 lies under it: only items 0 and 1 count, giving 2 levels, yet
    // ItemLevel(3) is still 2. The last case has items 0 and 1 naming item 2, so levels can't be
    // found in one forward pass.
    const struct {
        const char* Name;
        std::vector<int> Superiors;
        std::vector<int> Hidden;
        int Levels;
        std::vector<int> ItemLevels;
    } cases[] = {
        {"empty", {}, {}, 0, {}},
        {"only top items", {-1, -1, -1}, {}, 1, {0, 0, 0}},
        {"a chain", {-1, 0, 1, 2}, {}, 4, {0, 1, 2, 3}},
        {"two branches", {-1, 0, 0, 2, -1}, {}, 3, {0, 1, 1, 2, 0}},
        {"a hidden branch", {-1, 0, 0, 2}, {2}, 2, {0, 1, 1, 2}},
        {"superiors later in the list", {2, 2, -1}, {}, 2, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        // Clearing the points drops the items and their formats too, so an item hidden in one case
        // doesn't stay hidden in the next.
        org->ClearPoints();
        for (const int s : c.Superiors) org->AddOrgItem("x", s);
        // GetFormat gives the item a format of its own, so hiding it leaves the other items shown.
        for (const int h : c.Hidden) org->Item(h)->GetFormat()->SetVisible(false);
        EXPECT_EQ(org->LevelCount(), c.Levels) << c.Name;
        for (std::size_t i = 0; i < c.ItemLevels.size(); ++i)
            EXPECT_EQ(org->ItemLevel(static_cast<int>(i)), c.ItemLevels[i]) << c.Name << " item " << i;
    }
}

TEST_F(TOrgTest, ChildrenInAscendingOrderAndCountedShownOrNot)
{
    // A has the children B, D and E, at indexes 1, 3 and 4. C at index 2 names item 3, which is
    // added after it, so C is a child of D.
    Build({{-1, "A"}, {0, "B"}, {3, "C"}, {0, "D"}, {0, "E"}});
    org->Item(3)->GetFormat()->SetVisible(false);
    std::vector<int> children;
    // The flag says whether hidden children are left out. The result replaces what the vector
    // held: the second call, with the same vector, gives {1, 4} and not the two lists joined.
    org->GetChildren(0, false, children);
    EXPECT_EQ(children, (std::vector<int>{1, 3, 4}));
    org->GetChildren(0, true, children);
    EXPECT_EQ(children, (std::vector<int>{1, 4}));
    EXPECT_EQ(org->ChildCount(0), 3);
    EXPECT_EQ(org->ChildCount(3), 1);
    // For -1 the count is that of the top items, here just A. An index past the end counts 0 and
    // raises no error.
    EXPECT_EQ(org->ChildCount(-1), 1);
    EXPECT_EQ(org->ChildCount(99), 0);
    // A changed superior is seen at once.
    org->Item(2)->SetSuperior(0);
    org->GetChildren(0, false, children);
    EXPECT_EQ(children, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(TOrgTest, DeletingAnItemTakesItsSubtreeAndRenumbersTheSuperiors)
{
    // 0 Root; 1 Sales < 0; 2 North < 1; 3 Finance < 0; 4 South < 1; 5 Audit < 3; 6 Desk < 4
    Build({{-1, "Root"}, {0, "Sales"}, {1, "North"}, {0, "Finance"}, {1, "South"}, {3, "Audit"}, {4, "Desk"}});
    // The colour marks Audit, so the end of the test can tell whether a format followed its item
    // through the renumbering.
    org->Item(5)->GetFormat()->SetColor(0x123456);
    // Deleting Sales takes North and South, and Desk through South. Root, Finance and Audit move
    // from 0, 3, 5 to 0, 1, 2, so Audit's superior has to change from 3 to 1.
    org->DeletePoint(1);
    ASSERT_EQ(org->PointCount(), 3);
    ASSERT_EQ(org->Items()->Count(), 3);
    const struct {
        const char* Label;
        const char* Superior;
    } rows[] = {{"Root", ""}, {"Finance", "Root"}, {"Audit", "Finance"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(org->Item(i)->Text(), rows[i].Label);
        // The superior is compared by label. A number that wasn't adjusted would still look
        // plausible, but it would name the wrong item or none.
        const int s = org->Item(i)->Superior();
        EXPECT_EQ(s < 0 ? std::string() : org->Item(s)->Text(), rows[i].Superior) << rows[i].Label;
    }
    // The item's own format went with its item to its new place.
    ASSERT_NE(org->Item(2)->PeekFormat(), nullptr);
    EXPECT_EQ(org->Item(2)->PeekFormat()->Color(), 0x123456);
    // Root never had a format of its own, and PeekFormat reports that as null rather than creating
    // one.
    EXPECT_EQ(org->Item(0)->PeekFormat(), nullptr);
}

TEST_F(TOrgTest, DeletingKeepsSuperiorsThatNameNoItemApart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Build({{-1, "A"}, {0, "B"}, {-1, "C"}});
    // AddPointXY writes the superior straight into X, which allows values that name no item: past
    // the end, not a number, or below -1.
    org->AddPointXY(50, 3, "far");
    org->AddPointXY(nan, 4, "nan");
    org->AddPointXY(-7, 5, "below");
    // Removing point 1 lowers superiors above 1 by one, so 50 becomes 49 even though it names
    // nothing. NaN and -7 are not above the deleted index and stay as they are.
    org->DeletePoint(1);
    ASSERT_EQ(org->PointCount(), 5);
    EXPECT_EQ(org->XValues()->GetValueAt(2), 49);  // one point below it went
    EXPECT_TRUE(std::isnan(org->XValues()->GetValueAt(3)));
    EXPECT_EQ(org->XValues()->GetValueAt(4), -7);
    // Five points are left, so index 5 is one past the last. The call must report an error and
    // leave the points untouched.
    EXPECT_EQ(seriestest::ErrorOf([&] { org->DeletePoint(5); }).empty(), false);
    EXPECT_EQ(org->PointCount(), 5);
}

// Superiors that point at each other (a chart file may hold them): levels and deleting end.
TEST_F(TOrgTest, CyclicSuperiorsEndTheWalks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The level is the number of steps up until there is no item or one comes up a second time.
    // With superiors {1, 2, 3, 1, -1}, item 0 goes 1, 2, 3 and 1 again, which is 4 steps; item 1
    // needs 3. Deleting item 2 takes 1, which names it, then 0 and 3, which name 1, and leaves
    // only item 4.
    const struct {
        const char* Name;
        std::vector<double> Superiors;
        std::vector<int> Levels;
        std::vector<int> Drawn;
        int Delete;
        int Left;
    } cases[] = {
        {"two items naming each other", {1, 0, -1}, {2, 2, 0}, {2}, 0, 1},
        {"an item naming itself", {0, -1}, {1, 0}, {1}, 0, 1},
        {"a tail into a cycle of three", {1, 2, 3, 1, -1}, {4, 3, 3, 3, 0}, {4}, 4, 4},
        {"a tail into a cycle, deleted from the cycle", {1, 2, 3, 1, -1}, {4, 3, 3, 3, 0}, {4}, 2, 1},
        {"superiors past the end and not numbers", {7, nan, 0, -1}, {1, 1, 2, 0}, {3}, 0, 2},
    };
    for (const auto& c : cases) {
        org->ClearPoints();
        for (const double s : c.Superiors) org->AddPointXY(s, 0, "x");
        for (std::size_t i = 0; i < c.Levels.size(); ++i)
            EXPECT_EQ(org->ItemLevel(static_cast<int>(i)), c.Levels[i]) << c.Name << " item " << i;
        // No item of a cycle is ever reached from a top item; colouring by level ends too.
        chart.Draw();
        EXPECT_EQ(DrawnItems(), c.Drawn) << c.Name;
        EXPECT_EQ(org->LevelCount(), 1) << c.Name;
        org->DeletePoint(c.Delete);
        EXPECT_EQ(org->PointCount(), c.Left) << c.Name;
        EXPECT_EQ(org->Items()->Count(), c.Left) << c.Name;
    }
}

TEST_F(TOrgTest, ClearingPointsClearsItemsExceptWhileLoading)
{
    // The fixture's own series can't be used, since Loaded and SetStateFlags are made public only
    // in TLoadableOrg.
    auto* series = new TLoadableOrg(&chart);
    for (const bool loading : {false, true}) {
        series->AddOrgItem("A", -1);
        series->AddOrgItem("B", 0);
        // The flag is raised just around ClearPoints, after the items are added. While loading,
        // the two items must outlive the cleared points; Loaded later brings both lists to the
        // same length.
        series->SetStateFlags(csLoading, loading);
        series->ClearPoints();
        series->SetStateFlags(csLoading, false);
        EXPECT_EQ(series->PointCount(), 0) << loading;
        EXPECT_EQ(series->Items()->Count(), loading ? 2 : 0) << loading;
    }
}

TEST_F(TOrgTest, LoadingTrimsAndExtendsTheItems)
{
    auto* series = new TLoadableOrg(&chart);
    // With 3 the series has five items for two points and must drop to two. With -2, AddXYArrays
    // adds two points without items, so two items must grow to four.
    for (const int extra : {3, -2}) {
        series->ClearPoints();
        series->AddOrgItem("A", -1);
        series->AddOrgItem("B", 0);
        if (extra > 0)
            for (int k = 0; k < extra; ++k) series->Items()->Add();
        else
            series->AddXYArrays(std::vector<double>{0, 0}, std::vector<double>{2, 3});
        // Makes sure the lists really differ beforehand; otherwise the check after Loaded would
        // pass without Loaded doing anything.
        EXPECT_NE(series->Items()->Count(), series->PointCount());
        series->Loaded();
        EXPECT_EQ(series->Items()->Count(), series->PointCount()) << extra;
    }
}

TEST_F(TOrgTest, SwappingPointsSwapsTheirItems)
{
    Build({{-1, "A"}, {0, "B"}, {0, "C"}});
    org->Item(1)->GetFormat()->SetColor(0x00FF00);
    // The pointer is kept to show that the item object itself changes place. Copying text and
    // format between two objects that stay put would fail this check.
    TOrgItem* b = org->Item(1);
    org->SwapPoints(1, 2);
    EXPECT_EQ(org->Item(2), b);
    EXPECT_EQ(org->Item(2)->Text(), "B");
    EXPECT_EQ(org->Item(2)->PeekFormat()->Color(), 0x00FF00);
    EXPECT_EQ(org->Item(1)->PeekFormat(), nullptr);
}

TEST_F(TOrgTest, AcceptsOnlyOrganisationSeriesAsSource)
{
    auto* other = seriestest::AddSeriesTo<TOrgSeries>(chart);
    auto* treeMap = seriestest::AddSeriesTo<TTreeMapSeries>(chart);
    auto* plain = seriestest::AddSeriesTo<seriestest::TTestSeries>(chart);
    // Acceptance is not symmetrical: an organisation series takes a tree map as its source, but a
    // tree map refuses an organisation series. The last row offers the series to itself, which it
    // refuses.
    const struct {
        const TChartSeries* Source;
        bool Org, TreeMap;
    } cases[] = {{other, true, false}, {treeMap, true, true}, {plain, false, false}, {org, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(org->AcceptsSourceSeries(c.Source), c.Org) << c.Source->ClassName();
        // The tree map is not offered to itself here; self-assignment is tested on the
        // organisation series only.
        if (c.Source != treeMap) {
            EXPECT_EQ(treeMap->AcceptsSourceSeries(c.Source), c.TreeMap) << c.Source->ClassName();
        }
    }
}

TEST_F(TOrgTest, MeasuringSizesAutoSizedBoxesAndKeepsFixedOnes)
{
    Build({{-1, "Anna"}, {0, "Bo\rCarlsson"}, {0, "Di"}});
    // Item 2 has a box of its own of a fixed size.
    TOrgShape* own = org->Item(2)->GetFormat();
    // Auto-size is turned off for this item alone, so the 70 by 30 set next must survive the
    // drawing while its neighbours are measured.
    own->SetAutoSize(false);
    org->Item(2)->SetWidth(70);
    org->Item(2)->SetHeight(30);
    chart.Draw();
    TRecordingCanvas& canvas = chart.Recording();
    const TOrgItem& anna = *org->Item(0);
    const TOrgItem& bo = *org->Item(1);
    EXPECT_EQ(anna.LineCount, 1);
    EXPECT_EQ(bo.LineCount, 2);
    // Four characters of text plus margins must be wider than four bare characters, hence greater
    // and not equal.
    EXPECT_GT(anna.Width(), 4 * canvas.CharWidth);
    // "Carlsson" against "Anna", a second line; the margins grow with the text.
    EXPECT_GE(bo.Width() - anna.Width(), 4 * canvas.CharWidth);
    EXPECT_GE(bo.Height() - anna.Height(), canvas.LineHeight);
    EXPECT_EQ(org->Item(2)->Width(), 70);
    EXPECT_EQ(org->Item(2)->Height(), 30);
    // A box of fixed size still has its lines counted, though its width and height are left alone.
    EXPECT_EQ(org->Item(2)->LineCount, 1);
    // The series' format and the own one are left without text.
    EXPECT_EQ(org->Format()->Text(), "");
    EXPECT_EQ(own->Text(), "");
    // A fixed series format gives every item a box of its own, at the item's size.
    org->Format()->SetAutoSize(false);
    // Item 0 was measured by the first drawing. With auto-size off, the width set by hand must now
    // hold through the second one.
    org->Item(0)->SetWidth(33);
    chart.Draw();
    ASSERT_NE(org->Item(0)->PeekFormat(), nullptr);
    EXPECT_EQ(org->Item(0)->Width(), 33);
}

// ---------------------------------------------------------------- layout

TEST_F(TOrgTest, TopItemsSideBySideUnderNoConnector)
{
    Build({{-1, "A"}, {-1, "B"}, {-1, "C"}});
    FixedBoxes(40, 20);
    chart.Draw();
    EXPECT_EQ(DrawnItems(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Lines().empty());
    // W = 2 x 8 + 3 x 41 = 139.
    const int x0 = Centre() - 139 / 2;
    for (int i = 0; i < 3; ++i) {
        const TRect& r = org->Item(i)->Bounds;
        EXPECT_EQ(r.Left, x0 + i * 49) << i;
        EXPECT_EQ(r.Right, r.Left + 40) << i;
        EXPECT_EQ(r.Top, Top()) << i;
        EXPECT_EQ(r.Bottom, Top() + 20) << i;
    }
    EXPECT_TRUE(chart.Recording().Texts("LineTo").empty());
}

TEST_F(TOrgTest, ASingleChildIsCentredAndJoinedByOneVerticalLine)
{
    for (const TOrgLineStyle style : {lsSquared, lsDiagonal}) {
        org->ClearPoints();
        Build({{-1, "Boss"}, {0, "Aide"}});
        FixedBoxes(40, 20);
        // The child is made smaller than its superior, so centring and equal left edges can't be
        // mistaken for each other.
        org->Item(1)->SetWidth(20);
        org->Item(1)->SetHeight(10);
        org->SetLineStyle(style);
        chart.Draw();
        const int c = Centre();
        const TRect& child = org->Item(1)->Bounds;
        EXPECT_EQ(child.Left, c - 10) << style;
        EXPECT_EQ(child.Right, c + 10) << style;
        // Row height 21, vertical spacing 16.
        EXPECT_EQ(child.Top, Top() + 37) << style;
        // Both styles give the same stretch, from the superior's bottom at 20 to the child's top
        // at 21 + 16 = 37. Only the direction differs: squared lines run down from the superior,
        // diagonal ones up from the child.
        const std::vector<std::string> expected{style == lsSquared ? Line(c, Top() + 20, c, Top() + 37)
                                                                   : Line(c, Top() + 37, c, Top() + 20)};
        EXPECT_EQ(Lines(), expected) << style;
        // Drawn with the series pen: one move and one line.
        EXPECT_EQ(chart.Recording().Texts("LineTo").size(), 1u) << style;
    }
}

TEST_F(TOrgTest, SquaredLinesOfThreeChildren)
{
    Build({{-1, "Boss"}, {0, "A"}, {0, "B"}, {0, "C"}});
    FixedBoxes(20, 10);
    // FixedBoxes sets every item, so the superior's larger size has to be set after it.
    org->Item(0)->SetWidth(40);
    org->Item(0)->SetHeight(20);
    chart.Draw();
    const int c = Centre(), t = Top();
    // Children: W = 2 x 8 + 3 x 21 = 79, from c - 39; their middles c - 29, c, c + 29.
    const int y0 = t + 21 + 8, top = t + 37;
    // The superior's stem comes first, then one vertical for each child from left to right, and
    // the bar joining the outer two last.
    EXPECT_EQ(Lines(), (std::vector<std::string>{Line(c, t + 20, c, y0), Line(c - 29, y0, c - 29, top),
                                                  Line(c, y0, c, top), Line(c + 29, y0, c + 29, top),
                                                  Line(c - 29, y0, c + 29, y0)}));
    // Lines and boxes interleave as they are drawn.
    std::vector<int> order;
    for (const TOrgStep& step : org->Layout().Steps) order.push_back(step.Item);
    // Box 0 and its stem come first, then each child's vertical directly before its box, and the
    // bar at the end.
    EXPECT_EQ(order, (std::vector<int>{0, -1, -1, 1, -1, 2, -1, 3, -1}));
}

TEST_F(TOrgTest, DiagonalLinesRunFromEachChildToItsSuperior)
{
    Build({{-1, "Boss"}, {0, "A"}, {0, "B"}, {0, "C"}});
    FixedBoxes(20, 10);
    org->Item(0)->SetWidth(40);
    org->Item(0)->SetHeight(20);
    org->SetLineStyle(lsDiagonal);
    chart.Draw();
    const int c = Centre(), t = Top(), top = t + 37;
    // A diagonal line goes straight from the middle of a child's top to the middle of the
    // superior's bottom, with no stem or bar. For the middle child it is vertical.
    EXPECT_EQ(Lines(), (std::vector<std::string>{Line(c - 29, top, c, t + 20), Line(c, top, c, t + 20),
                                                  Line(c + 29, top, c, t + 20)}));
}

TEST_F(TOrgTest, TheLastItemOfALevelAddsItsShadow)
{
    // The level's right edge is the last box's right edge plus 1 plus the horizontal shadow size.
    // An untouched shadow adds 3, and a hidden one adds nothing whatever its size.
    const struct {
        const char* Name;
        bool Shadow, Visible;
        int Size, Added;
    } cases[] = {{"the shape's own shadow", false, false, 0, 3}, {"a hidden shadow", true, false, 5, 0},
                 {"a shadow of 5", true, true, 5, 5}};
    for (const auto& c : cases) {
        org->ClearPoints();
        Build({{-1, "A"}, {-1, "B"}});
        FixedBoxes(40, 20);
        if (c.Shadow) {
            // The shadow is set on item 1 because it stands last in its level.
            TDuvShadow* shadow = org->Item(1)->GetFormat()->GetShadow();
            shadow->SetVisible(c.Visible);
            shadow->SetHorizSize(c.Size);
        }
        chart.Draw();
        ASSERT_EQ(org->Layout().Levels.size(), 1u) << c.Name;
        EXPECT_EQ(org->Layout().Levels[0].Right, org->Item(1)->Bounds.Right + 1 + c.Added) << c.Name;
    }
}

TEST_F(TOrgTest, AHiddenItemIsNotDrawnNorItsSubtreeLaidOut)
{
    Build({{-1, "Boss"}, {0, "Hidden"}, {1, "Under"}, {0, "Shown"}});
    FixedBoxes(30, 10);
    org->Item(1)->GetFormat()->SetVisible(false);
    chart.Draw();
    EXPECT_EQ(DrawnItems(), (std::vector<int>{0, 3}));
    // Being hidden doesn't change the tree: ChildCount still includes the hidden child.
    EXPECT_EQ(org->ChildCount(0), 2);
    // The shown child stands alone, centred under its superior.
    EXPECT_EQ((org->Item(3)->Bounds.Left + org->Item(3)->Bounds.Right) / 2, Centre());
    // "Under" is visible itself but hangs from a hidden item, so the pointer must not find it at
    // its own bounds either.
    EXPECT_EQ(org->PointAtScreen(org->Item(2)->Bounds.Left, org->Item(2)->Bounds.Top), -1);
    EXPECT_EQ(org->LevelCount(), 2);
}

TEST_F(TOrgTest, ItemsWithoutPointsAndPointsWithoutItemsAreLeftOut)
{
    // X is the superior, so the points added by the arrays are 2, under item 0, and 3, a top item.
    // With the three extra items there are four points and five items.
    Build({{-1, "A"}, {0, "B"}});
    // Two points the item list never heard of, and three items without points.
    org->AddXYArrays(std::vector<double>{0, -1}, std::vector<double>{2, 3});
    for (int k = 0; k < 3; ++k) org->Items()->Add();
    ASSERT_EQ(org->PointCount(), 4);
    ASSERT_EQ(org->Items()->Count(), 5);
    // The smaller of the two counts is in use: 4 of 5 items here, and 2 once three items are
    // deleted below.
    EXPECT_EQ(org->ItemsInUse(), 4);
    chart.Draw();
    // Drawing goes level by level: the top items 0 and 3 come before 1 and 2, the children of item
    // 0.
    EXPECT_EQ(DrawnItems(), (std::vector<int>{0, 3, 1, 2}));
    // The item without a point is neither measured nor placed.
    EXPECT_EQ(org->Item(4)->LineCount, 0);
    EXPECT_EQ(org->Item(4)->Width(), 0);
    // Deleting from the back keeps the lower indexes valid. Afterwards points 2 and 3 have no
    // items, so the layout and GetChildren must pass over them.
    org->Items()->Delete(4);
    org->Items()->Delete(3);
    org->Items()->Delete(2);
    ASSERT_EQ(org->ItemsInUse(), 2);
    chart.Draw();
    EXPECT_EQ(DrawnItems(), (std::vector<int>{0, 1}));
    std::vector<int> tops;
    // Point 3 also has -1 as its superior, but without an item it isn't listed among the top
    // items.
    org->GetChildren(-1, false, tops);
    EXPECT_EQ(tops, std::vector<int>{0});
    for (int i = 0; i < 2; ++i) {
        const TRect& r = org->Item(i)->Bounds;
        EXPECT_EQ(org->PointAtScreen((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), i);
    }
}

TEST_F(TOrgTest, TheHoveredItemGetsAFrameInTheHoverPen)
{
    Build({{-1, "A"}, {0, "B"}});
    FixedBoxes(30, 12);
    org->GetSelected()->Hover()->Pen().SetColor(0x0000FF);
    // The hovered item is set before the drawing, as the frame is drawn along with the series.
    org->GetSelected()->SetHoverItem(1);
    chart.Draw();
    const TRect& r = org->Item(1)->Bounds;
    // The frame has the same corners as the box itself, so the text of the call isn't enough. The
    // clear brush and the hover pen's colour tell the two apart, and exactly one such call is
    // expected.
    const std::string frame = specialtest::Call("Rectangle", {r.Left, r.Top, r.Right, r.Bottom});
    int found = 0;
    for (const TRecordedCall& call : chart.Recording().Calls)
        if (call.Text() == frame && call.BrushStyle == bsClear && call.PenColor == 0x0000FF) ++found;
    EXPECT_EQ(found, 1);
}

TEST_F(TOrgTest, AnItemsCursorIsTakenOverTheChartsOwn)
{
    Build({{-1, "A"}, {0, "B"}});
    FixedBoxes(30, 12);
    org->Item(1)->GetFormat()->SetCursor(-21);
    chart.Draw();
    // The cursor is reset after drawing, so whatever it holds after CheckMouseOver comes from that
    // call.
    chart.SetCursor(0);
    const TRect& a = org->Item(0)->Bounds;
    const TRect& b = org->Item(1)->Bounds;
    EXPECT_TRUE(org->CheckMouseOver(b.Left + 1, b.Top + 1));
    EXPECT_EQ(chart.Cursor(), -21);
    // Without this second reset the cursor would still be that of item 1, and the check on item 0,
    // which has none of its own, would fail.
    chart.SetCursor(0);
    org->CheckMouseOver(a.Left + 1, a.Top + 1);
    EXPECT_EQ(chart.Cursor(), 0);
    // A point's screen position is the middle of its box's bottom edge.
    EXPECT_EQ(org->GetPointScreenX(1), (b.Left + b.Right) / 2);
    EXPECT_EQ(org->GetPointScreenY(1), b.Bottom);
}

// A gallery preview fits its boxes' font to the chart for each drawing; the saved font keeps the
// user's size, so a larger chart gets larger boxes back.
TEST(OrgFitted, TheFittedFontBelongsToTheDrawing)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    auto* org = seriestest::AddSeriesTo<TOrgSeries>(chart);
    // The temporary vector is the range of the loop itself, so it lives until the loop ends.
    for (const auto& [superior, text] : std::vector<std::pair<int, std::string>>{
             {-1, "President"}, {0, "Sales Director"}, {0, "Product Manager"}, {0, "Human Relations"}, {1, "Asian Sales"}})
        org->AddOrgItem(text, superior);
    org->SetGalleryLook();
    // The size is read after the gallery look is set, so it is the saved size that each drawing
    // has to leave alone.
    const float saved = org->Format()->Font()->GetSizeFloat();
    const auto widest = [&] {
        int width = 0;
        for (int i = 0; i < org->Items()->Count(); ++i) width = std::max(width, org->Item(i)->Width());
        return width;
    };
    struct TCase {
        int Width, Height;
    } const sizes[] = {{160, 120}, {900, 600}, {160, 120}};
    std::vector<int> widths;
    for (const TCase& size : sizes) {
        chart.SetBounds(0, 0, size.Width, size.Height);
        // This does the drawing, so Layout and the item widths below belong to the current size.
        ASSERT_TRUE(chart.CreatePanelBitmap());
        EXPECT_EQ(org->Format()->Font()->GetSizeFloat(), saved) << size.Width;
        for (const TOrgStep& step : org->Layout().Steps)
            if (step.Item >= 0) {
                // Fitting has to work at each size: no drawn box may reach past the right edge of
                // the chart's rectangle.
                EXPECT_LE(org->Item(step.Item)->Bounds.Right, chart.ChartRect.Right) << size.Width;
            }
        widths.push_back(widest());
    }
    EXPECT_GT(widths[1], widths[0]) << "the larger chart fits a larger font";
    EXPECT_EQ(widths[2], widths[0]) << "the same chart draws the same boxes again";
}

}  // namespace
