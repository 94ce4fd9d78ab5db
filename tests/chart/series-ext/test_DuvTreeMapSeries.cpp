// The tree map: the tiling as rectangles (bands, strips, the turn at each level, the nested frame,
// empty groups, truncation), colours from the palette or the points, the hit test and the sample
// values.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/graphics/DuvShadow.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/DuvTreeMapSeries.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/Random.h"

namespace {

struct TTiling {
    std::vector<double> Superiors, Values;
    TTreeMapTiling Style = tmSlice;
    TRect Frame{0, 0, 100, 200};
    int Spacing = 0, Caption = 0;

    std::vector<TRect> Rects() const
    {
        TOrgChildrenIndex index;
        index.Build(Superiors.data(), static_cast<int>(Superiors.size()));
        TTreeMapTilingInput in;
        in.Index = &index;
        in.Values = Values.data();
        in.Count = static_cast<int>(Values.size());
        in.DefaultCaptionHeight = Caption;
        in.Frame = Frame;
        in.Horizontal = in.Vertical = Spacing;
        in.MapStyle = Style;
        std::vector<TRect> rects;
        TileTreeMap(in, rects);
        return rects;
    }
};

std::string Text(const TRect& r) { return specialtest::Call("", {r.Left, r.Top, r.Right, r.Bottom}); }

// "(l,t,r,b)" of every box drawn as a round rectangle, in drawing order.
std::vector<std::string> Boxes(seriestest::TTestChart& chart)
{
    std::vector<std::string> boxes;
    for (const TRecordedCall& call : chart.Recording().Calls) {
        if (call.Name != "RoundRect") continue;
        std::size_t cut = call.Args.size();
        for (int k = 0; k < 2; ++k) cut = call.Args.rfind(',', cut - 1);
        boxes.push_back("(" + call.Args.substr(0, cut) + ")");
    }
    return boxes;
}

std::vector<std::string> Texts(const std::vector<TRect>& rects)
{
    std::vector<std::string> texts;
    for (const TRect& r : rects) texts.push_back(Text(r));
    return texts;
}

TEST(TreeMapTiling, RectanglesOfEachCase)
{
    const struct {
        const char* Name;
        TTiling Tiling;
        std::vector<std::string> Rects;
    } cases[] = {
        {"slice: top items are bands across the full width",
         {{-1, -1}, {1, 3}},
         {"(0,0,100,50)", "(0,50,100,200)"}},
        {"strip: top items are strips over the full height",
         {{-1, -1}, {1, 3}, tmStrip},
         {"(0,0,25,200)", "(25,0,100,200)"}},
        // The nested frame starts past the spacing and the superior's caption (font height -11),
        // and the next level lies the other way.
        {"slice: children side by side inside their superior",
         {{-1, -1, 0, 0}, {1, 3, 1, 1}, tmSlice, {0, 0, 100, 200}, 5, -11},
         {"(0,0,100,50)", "(0,50,100,200)", "(10,21,47,45)", "(52,21,89,45)"}},
        {"strip: children stacked inside their superior",
         {{-1, -1, 0, 0}, {1, 3, 1, 1}, tmStrip, {0, 0, 100, 200}, 5, -11},
         {"(0,0,25,200)", "(25,0,100,200)", "(10,21,20,103)", "(10,108,20,190)"}},
        {"a group summing to 0 gives empty rectangles",
         {{-1, -1, 0, 0}, {0, 0, 0, 0}, tmSlice, {0, 0, 100, 200}, 5, -11},
         {"(0,0,100,0)", "(0,0,100,0)", "(10,21,10,21)", "(5,21,5,21)"}},
        {"rounding down leaves the far end uncovered",
         {{-1, -1, -1}, {1, 1, 1}, tmStrip, {0, 0, 100, 10}},
         {"(0,0,33,10)", "(33,0,66,10)", "(66,0,99,10)"}},
        // The offset grows by the length before the negative height is raised to 0.
        {"a negative value",
         {{-1, -1}, {-1, 3}, tmSlice, {0, 0, 100, 100}},
         {"(0,0,100,0)", "(0,-50,100,100)"}},
        {"items whose superior is no item are not reached",
         {{-1, 7, 0}, {1, 1, 1}, tmSlice, {0, 0, 100, 100}},
         {"(0,0,100,100)", "(0,0,0,0)", "(0,0,100,100)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts(c.Tiling.Rects()), c.Rects) << c.Name;
}

TEST(TreeMapTiling, EveryLevelTurnsTheCutsByNinetyDegrees)
{
    // A chain of single children: each child fills its frame, so the cut direction shows in
    // which side the spacing eats: bands keep the frame's width less 2H, strips its height less 2V.
    TTiling tiling{{-1, 0, 1, 2}, {1, 1, 1, 1}, tmSlice, {0, 0, 400, 400}, 4, 0};
    const std::vector<TRect> rects = tiling.Rects();
    for (int level = 1; level < 4; ++level) {
        const TRect& p = rects[static_cast<std::size_t>(level - 1)];
        const TRect& r = rects[static_cast<std::size_t>(level)];
        if (level % 2 == 1) {  // side by side: full height of the frame less the gaps
            EXPECT_EQ(r.Top, p.Top + 4 + 4) << level;
            EXPECT_EQ(r.Bottom, p.Bottom - 4) << level;
        } else {  // stacked: full width of the frame less the gaps
            EXPECT_EQ(r.Left, p.Left + 4 + 4) << level;
            EXPECT_EQ(r.Right, p.Right - 4) << level;
        }
    }
}

class TTreeMapTest : public testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        map = seriestest::AddSeriesTo<TTreeMapSeries>(chart);
        // Boxes without shadows: one round rectangle each.
        map->Format()->GetShadow()->SetVisible(false);
    }
    seriestest::TTestChart chart;
    TTreeMapSeries* map = nullptr;
};

TEST_F(TTreeMapTest, DrawingTilesTheChartRectangle)
{
    map->AddTreeMapItem("A", -1, 30);
    map->AddTreeMapItem("B", -1, 10);
    map->AddTreeMapItem("C", 0, 5);
    map->AddTreeMapItem("D", 0, 15);
    chart.Draw();
    TTiling tiling{{-1, -1, 0, 0}, {30, 10, 5, 15}, tmSlice, chart.ChartRect, 5, map->Format()->Font()->Height()};
    EXPECT_EQ(Texts(map->Rects()), Texts(tiling.Rects()));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(map->Item(i)->Bounds), Text(map->Rects()[static_cast<std::size_t>(i)])) << i;
    // A round rectangle for each box, parents before their children.
    EXPECT_EQ(Boxes(chart), Texts(map->Rects()));
    EXPECT_EQ(map->DefaultSampleCount(), 15);
    EXPECT_EQ(map->Spacing()->Horizontal(), 5);
    EXPECT_EQ(map->Spacing()->Vertical(), 5);
}

TEST_F(TTreeMapTest, TheHitTestPrefersTheNestedChild)
{
    map->AddTreeMapItem("A", -1, 1);
    map->AddTreeMapItem("B", 0, 1);
    map->AddTreeMapItem("Zero", -1, 0);
    chart.Draw();
    const TRect& a = map->Rects()[0];
    const TRect& b = map->Rects()[1];
    EXPECT_EQ(map->PointAtScreen((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2), 1);
    EXPECT_EQ(map->PointAtScreen(a.Left + 1, a.Top + 1), 0);
    EXPECT_EQ(map->PointAtScreen(chart.ChartRect.Right + 5, a.Top), -1);
    // The empty rectangle of a zero value is never hit.
    const TRect& zero = map->Rects()[2];
    EXPECT_EQ(zero.Top, zero.Bottom);
    EXPECT_NE(map->PointAtScreen(zero.Left, zero.Top), 2);
}

TEST_F(TTreeMapTest, ColoursFromThePaletteOrThePoint)
{
    map->AddTreeMapItem("Root", -1, 10);
    map->AddTreeMapItem("Child", 0, 20);
    map->AddTreeMapItem("Grandchild", 1, 30);
    map->AddTreeMapItem("Own", 0, 40, 0x00FF00);
    const struct {
        TTreeMapColorStyle Style;
        double Low, High;
    } cases[] = {{csByLevel, 0, 2}, {csByValue, 10, 40}};
    for (const auto& c : cases) {
        map->SetColorStyle(c.Style);
        chart.Draw();
        TPaletteSeries& palette = map->Palette()->Series();
        EXPECT_EQ(palette.YValues()->GetMinimum(), c.Low) << c.Style;
        EXPECT_EQ(palette.YValues()->GetMaximum(), c.High) << c.Style;
        const double v = c.Style == csByLevel ? 1 : 20;
        EXPECT_EQ(map->GetPointColor(1), map->Palette()->ValueColor(v)) << c.Style;
        EXPECT_EQ(map->GetPointColor(3), 0x00FF00) << c.Style;
    }
    // A point of no colour is not drawn; its children are.
    map->SetPointColor(0, clNone);
    chart.Draw();
    const std::vector<std::string> drawn = Boxes(chart);
    EXPECT_EQ(drawn, (std::vector<std::string>{Text(map->Rects()[1]), Text(map->Rects()[3]), Text(map->Rects()[2])}));
}

TEST_F(TTreeMapTest, SampleValuesNameTheItemsAndStayInRange)
{
    SetRandSeed(11);
    map->FillSampleValues(40);
    ASSERT_EQ(map->PointCount(), 40);
    ASSERT_EQ(map->Items()->Count(), 40);
    EXPECT_EQ(map->XValues()->GetValueAt(0), -1);
    for (int i = 0; i < 40; ++i) {
        const std::string expected = i < 26 ? std::string(1, static_cast<char>('A' + i)) : std::to_string(i);
        EXPECT_EQ(map->Item(i)->Text(), expected);
        const double v = map->YValues()->GetValueAt(i);
        EXPECT_GE(v, 50) << i;
        EXPECT_LE(v, 150) << i;
        EXPECT_EQ(v, std::floor(v)) << i;
        if (i > 0) {
            EXPECT_GE(map->Item(i)->Superior(), 0) << i;
            EXPECT_LT(map->Item(i)->Superior(), i) << i;
        }
    }
}

}  // namespace
