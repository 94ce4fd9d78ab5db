// The tag cloud: word sizes from the values, the gap, rows and their breaks, the filter, points
// left over at the bottom, the per-word event, sorting, and the flat chart and legend symbol.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/series-ext/DuvTagCloud.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"

namespace {

// Sets up a chart with one empty tag cloud. Texts are measured on the recording canvas, where a
// character has a fixed width, so word positions can be worked out by hand.
class TTagCloudTest : public testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        cloud = seriestest::AddSeriesTo<TTagCloudSeries>(chart);
        chart.Draw();  // the chart rectangle
    }
    int Width() const { return chart.ChartRect.Right - chart.ChartRect.Left; }
    int CharWidth() { return chart.Recording().CharWidth; }

    seriestest::TTestChart chart;
    TTagCloudSeries* cloud = nullptr;
};

// Notes the canvas font each word starts from, and changes it for one word.
struct TTagWatcher {
    // The default of -1 matches no word, so the watcher then merely listens.
    TTagWatcher(TTagCloudSeries* cloud, int changed = -1) : Cloud(cloud), Changed(changed) {}
    TTagCloudSeries* Cloud = nullptr;
    int Changed = -1;
    std::vector<int> Sizes;
    std::vector<std::string> Names;
    // Called with the canvas font already prepared for the word. It notes size and name before
    // changing anything, so the lists show what the word started with.
    void DrawTag(TTagCloudSeries*, int index)
    {
        TDuvFont& font = Cloud->ParentChart()->Canvas().Font();
        Sizes.push_back(font.Size());
        Names.push_back(font.Name());
        if (index == Changed) {
            font.SetName("Courier");
            font.SetSize(5);
        }
    }
};

// Sizes run evenly from a quarter of the font size for the smallest value to the full size for the
// largest. With size 32 and values 0 to 100, the value 50 gets 8 + 24 * 0.5 = 20. Equal values
// leave no range to divide by and get the full size.
TEST_F(TTagCloudTest, WordSizesFollowTheValues)
{
    const struct {
        const char* Name;
        int FontSize;
        std::vector<double> Values;
        std::vector<int> Sizes;
    } cases[] = {
        {"all values equal", 32, {7, 7, 7}, {32, 32, 32}},
        {"largest at the font size, smallest at a quarter", 32, {0, 50, 100}, {8, 20, 32}},
        {"never below 1", 2, {0, 100}, {1, 2}},
    };
    for (const auto& c : cases) {
        cloud->ClearPoints();
        cloud->Font()->SetSize(c.FontSize);
        for (const double v : c.Values) cloud->AddTag("w", v);
        TTagWatcher watcher(cloud);
        cloud->OnDrawTag = TDrawTagEvent(&watcher, &TTagWatcher::DrawTag);
        chart.Draw();
        // The watcher is gone at the end of this pass, so the event must not keep pointing to it.
        cloud->OnDrawTag = nullptr;
        for (std::size_t i = 0; i < c.Sizes.size(); ++i) EXPECT_EQ(cloud->FontSizeOf(static_cast<int>(i)), c.Sizes[i]) << c.Name;
        // Measured, then drawn: each word's font comes twice.
        std::vector<int> expected;
        // All words are measured before the first is drawn, so the sizes come as one whole list
        // followed by the same list again: 8, 20, 32, 8, 20, 32.
        for (const int size : c.Sizes) expected.push_back(size);
        for (const int size : c.Sizes) expected.push_back(size);
        EXPECT_EQ(watcher.Sizes, expected) << c.Name;
    }
}

TEST_F(TTagCloudTest, TheGapComesFromTagSeparationAndTheWidthOfW)
{
    // Gap = TagSeparation x 5 x width of "W" x 0.01, rounded.
    const struct {
        // "W" is 7 pixels wide here. A separation of 5 gives 5 x 5 x 7 x 0.01 = 1.75, rounded to
        // 2, and 40 gives 14.
        int Separation, Gap;
    } cases[] = {{5, 2}, {40, 14}, {0, 0}};
    for (const auto& c : cases) {
        cloud->ClearPoints();
        cloud->SetTagSeparation(c.Separation);
        cloud->AddTag("abc", 1);
        cloud->AddTag("de", 1);
        chart.Draw();
        // Rectangles are kept by point index, so r[0] and r[1] belong to the two tags in the order
        // they were added.
        const std::vector<TRect>& r = cloud->WordRects();
        EXPECT_EQ(r[0].Left, chart.ChartRect.Left) << c.Separation;
        EXPECT_EQ(r[0].Right - r[0].Left, 3 * CharWidth()) << c.Separation;
        EXPECT_EQ(r[1].Left, r[0].Right + c.Gap) << c.Separation;
        EXPECT_EQ(cloud->Rows().size(), 1u) << c.Separation;
    }
}

TEST_F(TTagCloudTest, RowsBreakBeforeAWordThatWouldPassTheRightEdge)
{
    // Ten-letter words with gaps of 2: the first takes 70 pixels, each further one 72.
    const int perRow = 1 + (Width() - 10 * CharWidth()) / (10 * CharWidth() + 2);
    // One word more than fits, so exactly one has to move to the second row.
    for (int i = 0; i < perRow + 1; ++i) cloud->AddTag("abcdefghij", 1);
    chart.Draw();
    ASSERT_EQ(cloud->Rows().size(), 2u);
    EXPECT_EQ(static_cast<int>(cloud->Rows()[0].Words.size()), perRow);
    const TTagRow& second = cloud->Rows()[1];
    EXPECT_EQ(second.Top, cloud->Rows()[0].Top + cloud->Rows()[0].Height);
    const TRect& last = cloud->WordRects()[static_cast<std::size_t>(perRow)];
    EXPECT_EQ(last.Left, chart.ChartRect.Left);
    // Words stand on the bottom of their row, so in a row of mixed sizes the smaller ones would
    // start lower than the tallest.
    EXPECT_EQ(last.Bottom, second.Top + second.Height);
    EXPECT_EQ(last.Top, last.Bottom - chart.Recording().LineHeight);
    // The text goes where the rectangle starts.
    const std::vector<std::string> texts = chart.Recording().Texts("TextOut");
    ASSERT_EQ(static_cast<int>(texts.size()), perRow + 1);
    EXPECT_EQ(texts.back(), "TextOut(" + std::to_string(last.Left) + "," + std::to_string(last.Top) + ",\"abcdefghij\")");
}

// A word too wide for any row must still be placed, otherwise the layout could not go on. It gets
// a row to itself, keeps its full width and pushes the next word down.
TEST_F(TTagCloudTest, AWordWiderThanTheChartStandsAloneAndIsClipped)
{
    // Five characters more than fit into the chart.
    const std::string wide(Width() / CharWidth() + 5, 'x');
    cloud->AddTag("a", 1);
    cloud->AddTag(wide, 1);
    cloud->AddTag("b", 1);
    int clips[2] = {};
    const TRect& r = chart.ChartRect;
    const std::string area = "ClipToRect(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                             std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
    for (const bool clip : {true, false}) {
        chart.SetClipPoints(clip);
        chart.Draw();
        ASSERT_EQ(cloud->Rows().size(), 3u) << clip;
        EXPECT_EQ(cloud->Rows()[1].Words, std::vector<int>{1}) << clip;
        EXPECT_GT(cloud->WordRects()[1].Right, chart.ChartRect.Right) << clip;
        const std::vector<std::string> calls = chart.Recording().Texts("ClipToRect");
        // Counts the clips to exactly the chart rectangle, kept at index 1 with clipping on and at
        // index 0 with it off.
        clips[clip ? 1 : 0] = static_cast<int>(std::count(calls.begin(), calls.end(), area));
    }
    // The words' own clip to the chart rectangle (the pen is hidden).
    EXPECT_EQ(clips[1] - clips[0], 1);
}

TEST_F(TTagCloudTest, WordsFailingTheFilterAreNeitherPlacedNorHit)
{
    cloud->AddTag("žluťoučký", 1);
    cloud->AddTag("kůň", 1);
    cloud->AddTag("ŽÍRAFA", 1);
    // The match ignores case beyond plain ASCII too: the small letter finds the capital one at the
    // start of the third tag.
    cloud->SetFilter("ž");
    EXPECT_TRUE(cloud->PassesFilter(0));
    EXPECT_FALSE(cloud->PassesFilter(1));
    EXPECT_TRUE(cloud->PassesFilter(2));
    chart.Draw();
    const std::vector<TRect>& r = cloud->WordRects();
    // A filtered word keeps its entry, so rectangles still line up with point indexes, but the
    // entry is empty.
    EXPECT_EQ(r[1].Right - r[1].Left, 0);
    // The third word follows the first after a single gap of 2, so the skipped word leaves no
    // hole.
    EXPECT_EQ(r[2].Left, r[0].Right + 2);
    EXPECT_EQ(cloud->PointAtScreen(r[2].Left + 1, r[2].Top + 1), 2);
    EXPECT_EQ(cloud->PointAtScreen(r[1].Left, r[1].Top), -1);
    EXPECT_EQ(chart.Recording().Texts("TextOut").size(), 2u);
}

TEST_F(TTagCloudTest, PointsLeftWhenTheRowsReachTheBottomGetNoRectangle)
{
    // One character short of the full width, so a second such word can never join the row.
    const std::string line(Width() / CharWidth() - 1, 'w');  // one word per row
    // The whole rows that fit, plus the one that crosses the bottom. With a height of 100 and
    // lines of 15 that is 6 + 1 = 7, the last running from 90 to 105.
    const int rows = (chart.ChartRect.Bottom - chart.ChartRect.Top) / chart.Recording().LineHeight + 1;
    for (int i = 0; i < rows + 10; ++i) cloud->AddTag(line, 1);
    chart.Draw();
    // The first row passing the bottom is still drawn.
    ASSERT_EQ(static_cast<int>(cloud->Rows().size()), rows);
    EXPECT_GT(cloud->Rows().back().Top + cloud->Rows().back().Height, chart.ChartRect.Bottom);
    EXPECT_LE(cloud->Rows().back().Top, chart.ChartRect.Bottom);
    // Words and rows match one to one here, so the last visible point is the one in the last row.
    EXPECT_EQ(cloud->LastVisibleIndex, rows - 1);
    for (int i = rows; i < rows + 10; ++i) {
        const TRect& r = cloud->WordRects()[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.Right - r.Left, 0) << i;
        EXPECT_EQ(cloud->GetPointScreenX(i), 0) << i;
    }
    // An index past the last point is answered with 0 as well, the same as a point that found no
    // room.
    EXPECT_EQ(cloud->GetPointScreenX(rows + 50), 0);
}

// The handler gives the second word another font name and size. The third must start from the
// cloud's font again, and so must the words when drawing follows measuring.
TEST_F(TTagCloudTest, OnDrawTagChangesTheFontOfOneWordOnly)
{
    cloud->AddTag("one", 1);
    cloud->AddTag("two", 1);
    cloud->AddTag("three", 1);
    TTagWatcher watcher(cloud, 1);
    cloud->OnDrawTag = TDrawTagEvent(&watcher, &TTagWatcher::DrawTag);
    chart.Draw();
    // Three words, each reported once for measuring and once for drawing.
    ASSERT_EQ(watcher.Names.size(), 6u);
    for (const std::string& name : watcher.Names) EXPECT_EQ(name, cloud->Font()->Name());
    for (const int size : watcher.Sizes) EXPECT_EQ(size, 32);
}

TEST_F(TTagCloudTest, SortingByTextAndByValueBothWays)
{
    const struct {
        int By;
        TChartListOrder Order;
        std::vector<std::string> Labels;
    } cases[] = {
        {0, loAscending, {"apple", "kiwi", "pear"}},
        {0, loDescending, {"pear", "kiwi", "apple"}},
        {1, loAscending, {"pear", "apple", "kiwi"}},
        {1, loDescending, {"kiwi", "apple", "pear"}},
        {2, loAscending, {"kiwi", "pear", "apple"}},
    };
    for (const auto& c : cases) {
        cloud->ClearPoints();
        // The order of an earlier case must not rearrange the tags while they are added again.
        cloud->YValues()->SetOrder(loNone);
        // The values rank the words differently from the alphabet, so sorting by the wrong key
        // gives a different list.
        cloud->AddTag("kiwi", 30);
        cloud->AddTag("pear", 10);
        cloud->AddTag("apple", 20);
        // A first argument of 0 sorts by text and 1 by value. With 2 the tags stay in the order
        // they were added.
        cloud->SortTags(c.By, c.Order);
        std::vector<std::string> labels;
        for (int i = 0; i < 3; ++i) labels.push_back(cloud->Labels().GetLabelText(i));
        EXPECT_EQ(labels, c.Labels) << c.By << " " << c.Order;
    }
}

// A tag cloud has no depth, so it turns the 3D view off when it joins a chart, and again when the
// gallery asks for 3D.
TEST_F(TTagCloudTest, FlatChartSolidLegendSymbolAndDefaults)
{
    seriestest::TTestChart other;
    other.SetView3D(true);
    auto* added = seriestest::AddSeriesTo<TTagCloudSeries>(other);
    EXPECT_FALSE(other.View3D());
    // Switched on again so that the next check shows the gallery call turning it off, not the
    // earlier addition.
    other.SetView3D(true);
    added->SetGalleryView3D(true);
    EXPECT_FALSE(other.View3D());
    TColor back = clWhite;
    // Starts as clear, which is also the style of the cloud's own brush, so finding it solid shows
    // that the call has set it. With a clear brush the legend symbol would have no fill.
    TBrushStyle style = bsClear;
    cloud->AddTag("a", 1);
    cloud->PrepareLegendCanvas(0, back, style);
    EXPECT_EQ(style, bsSolid);
    EXPECT_EQ(cloud->EndColor(), 0x144CF1);
    EXPECT_EQ(cloud->Font()->Size(), 32);
    EXPECT_FALSE(cloud->Pen().Visible());
    EXPECT_EQ(cloud->Brush().Style(), bsClear);
    EXPECT_FALSE(cloud->UsesAxes());
}

}  // namespace
