// Double horizontal bars: the left margin they take while active, the inner chart placed in it,
// the left half's axes, 3D settings, walls and marks following the chart, point operations and
// samples reaching the left half, the gallery entry, chart files that bring back one tool and
// one left half (the series' own, not a sub-chart the user added), and population pyramids on
// the real canvas compared with pictures a person has looked at.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvDoubleHorizBar.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"

namespace {

// The chart is the constructor's argument, but SetParentChart is the call that puts the series
// among the chart's series. The name goes into saved files with it, and tests with two double bars
// tell them apart by position after loading.
TDoubleHorizBarSeries* AddDoubleBar(TChart& chart, const std::string& name)
{
    auto* series = new TDoubleHorizBarSeries(&chart);
    series->SetName(name);
    series->SetParentChart(&chart);
    return series;
}

// Age groups of a small town, men on the right and women on the left.
void FillPyramid(TDoubleHorizBarSeries& series)
{
    // The three arrays run in parallel: entry i of each describes the same age group. The loop
    // below counts to 6, so a group added here needs a value in both number arrays and a higher
    // bound.
    static const char* const groups[] = {"0-14", "15-29", "30-44", "45-59", "60-74", "75+"};
    static const double men[] = {310, 280, 330, 300, 210, 90};
    static const double women[] = {295, 270, 325, 310, 240, 150};
    THorizBarSeries* left = series.LeftSeries();
    for (int i = 0; i < 6; ++i) {
        // The bars are horizontal, so the value is the X and the group's index is the Y. Both
        // halves get positive numbers; the left one grows leftwards because its horizontal axis is
        // inverted, not because its values are negative.
        series.AddPointXY(men[i], i, groups[i]);
        left->AddPointXY(women[i], i, groups[i]);
    }
}

// Counts by type, so a user's sub-chart counts as much as the tool of a double bar. A chart with
// one of each gives 2.
int SubChartTools(TCustomAxisPanel& chart)
{
    int count = 0;
    for (int i = 0; i < chart.Tools()->Count(); ++i)
        if (dynamic_cast<TSubChartTool*>(chart.Tools()->GetTool(i))) ++count;
    return count;
}

// Sends the chart through its saved form, binary or text, into a newly made chart, leaving the
// source in place for comparison. The caller owns the result, and pointers to series or tools
// found in it are valid just as long as the returned pointer keeps the chart alive.
std::unique_ptr<TChart> Reloaded(TChart& chart, bool text = false)
{
    auto loaded = std::make_unique<TChart>();
    TMemoryStream in(toolstest::Saved(chart, text));
    LoadChartFromStream(*loaded, in);
    return loaded;
}

// Returns null when the chart has no double bar, so callers assert the result before using it.
TDoubleHorizBarSeries* FirstDoubleBar(TCustomAxisPanel& chart)
{
    for (int i = 0; i < chart.CountSeries(); ++i)
        if (auto* bar = dynamic_cast<TDoubleHorizBarSeries*>(chart.GetSeries(i))) return bar;
    return nullptr;
}

// Gives each test a 400 by 300 chart without a legend and one double bar named "Pyramid", still
// without points. The chart is a member, so it is constructed before SetUp starts the modules; the
// series is added after that.
class DoubleHorizBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.SetBounds(0, 0, 400, 300);
        chart.Legend()->SetVisible(false);
        series = AddDoubleBar(chart, "Pyramid");
    }
    TChart chart;
    TDoubleHorizBarSeries* series = nullptr;
};

TEST_F(DoubleHorizBarTest, TakesTheLeftMarginWhileActive)
{
    // 50 is the margin the series takes before any split size has been set.
    EXPECT_EQ(chart.MarginLeft(), 50);
    series->SetSplitSize(40);
    EXPECT_EQ(chart.MarginLeft(), 40);
    series->SetActive(false);
    // 3 is the chart's margin once the series no longer claims it.
    EXPECT_EQ(chart.MarginLeft(), 3);
    // The new split is stored though the margin stays at 3; reactivating the series below applies
    // the 35.
    series->SetSplitSize(35);
    EXPECT_EQ(chart.MarginLeft(), 3) << "an inactive series leaves the margin alone";
    series->SetActive(true);
    EXPECT_EQ(chart.MarginLeft(), 35);
}

TEST_F(DoubleHorizBarTest, InnerChartFillsTheMarginUpToTheLabels)
{
    chart.SetView3D(false);
    series->LeftSeries();
    TSubChart* item = series->SubChartTool()->Charts()->GetItem(0);
    struct Case {
        // Width is the chart's left edge less the label size: 180 - 25 = 155, while 20 - 40 would
        // be -20 and becomes 0. The plot area's right edge is 4 pixels inside that width, 155 - 4
        // = 151, but no less than 51, one pixel beyond its left edge at 50.
        int chartLeft, labelsSize, width, right;
    };
    // Labels wider than the margin leave no room rather than a negative width; the plot area
    // keeps a few pixels off the labels.
    for (const Case c : {Case{180, 25, 155, 151}, Case{20, 40, 0, 51}}) {
        chart.ChartRect = {c.chartLeft, 20, 380, 270};
        // The label size is set by hand and Layout is called directly, without a drawing, so the
        // numbers in the table do not depend on fonts.
        series->VertAxisObject()->Labels().SetSize(c.labelsSize);
        series->Layout();
        EXPECT_EQ(item->Left(), 0);
        EXPECT_EQ(item->Top(), 0);
        EXPECT_EQ(item->Width(), c.width);
        // The inner chart is as tall as the whole chart, while its plot area takes top 20 and
        // bottom 270 from the chart's own rectangle, which keeps the bars of both halves on the
        // same rows.
        EXPECT_EQ(item->Height(), 300);
        TInnerChart* inner = series->LeftChart();
        EXPECT_TRUE(inner->ChartRectFixed());
        EXPECT_EQ(inner->FixedChartRect, (TRect{50, 20, c.right, 270}));
    }
}

// Before the chart's first drawing the left half already has the room that drawing gives it:
// laid out on the empty rectangle of a chart never drawn it was 0 pixels wide, and the preview of
// the pyramid editor's left chart stretched a 1-pixel chart.
TEST(DoubleHorizBarLayout, TheLeftHalfHasItsRoomBeforeTheChartsFirstDrawing)
{
    seriesexttest::StartSeriesExtModules();
    struct Case {
        int width, height, split;
        TDuvUnits units;
    };
    // The third split, 120, is in pixels, which is why the units are set on the chart before the
    // split size.
    for (const Case c : {Case{400, 300, 50, muPercent}, Case{640, 480, 30, muPercent}, Case{500, 320, 120, muPixels}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " split " + std::to_string(c.split));
        TChart chart;
        chart.SetBounds(0, 0, c.width, c.height);
        chart.Legend()->SetVisible(false);
        chart.SetView3D(false);
        chart.SetMarginUnits(c.units);
        TDoubleHorizBarSeries* series = AddDoubleBar(chart, "Pyramid");
        series->SetSplitSize(c.split);
        FillPyramid(*series);
        // This is a reference, so reading it after the drawing gives the new layout. The width and
        // plot rectangle below are copies taken before the drawing; the comparison works because
        // of that difference.
        const TInnerChart& inner = *series->LeftChart();
        const int width = inner.Width();
        const TRect plot = inner.FixedChartRect;
        ASSERT_TRUE(chart.CreatePanelBitmap());
        // Without this check, a half that is 0 pixels wide both before and after the drawing would
        // pass the equality below.
        EXPECT_GT(width, 50);
        EXPECT_EQ(width, inner.Width()) << "the width the drawing gives";
        EXPECT_EQ(plot, inner.FixedChartRect);
    }
}

TEST_F(DoubleHorizBarTest, InvertedHorizTurnsTheLeftHalf)
{
    FillPyramid(*series);
    struct Case {
        bool inverted;
        bool leftGrowsRight;
    };
    // The left half's axis is inverted exactly when the series is not. A normal pyramid has its
    // left bars end at a smaller screen X than their origin; an inverted one has them grow to the
    // right, from the outer edge towards the labels.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        series->SetInvertedHoriz(c.inverted);
        EXPECT_EQ(series->InvertedHoriz(), c.inverted);
        // Drawing comes before the positions are read, because the screen coordinates of the axis
        // and of the point depend on the layout.
        ASSERT_TRUE(chart.CreatePanelBitmap());
        THorizBarSeries* left = series->PeekLeftSeries();
        EXPECT_EQ(left->HorizAxisObject()->Inverted(), !c.inverted);
        const int origin = left->HorizAxisObject()->CalcPosValue(0);
        const int end = left->GetPointScreenX(0);
        EXPECT_EQ(end > origin, c.leftGrowsRight) << "inverted " << c.inverted << ": " << origin << " -> " << end;
    }
    series->SetInvertedVert(true);
    EXPECT_TRUE(series->VertAxisObject()->Inverted());
    EXPECT_TRUE(series->PeekLeftSeries()->VertAxisObject()->Inverted());
}

TEST_F(DoubleHorizBarTest, PointOperationsReachTheLeftHalf)
{
    series->FillSampleValues(5);
    THorizBarSeries* left = series->PeekLeftSeries();
    ASSERT_TRUE(left);
    // Asserted, because the loop below reads five points from the left half by index.
    ASSERT_EQ(left->PointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(left->Labels().GetLabelText(i), series->Labels().GetLabelText(i)) << i;
        EXPECT_EQ(left->YValues()->GetValueAt(i), series->YValues()->GetValueAt(i)) << i;
        EXPECT_GE(left->XValues()->GetValueAt(i), 0) << i;
        // The left half is a random share below one of the value, which may itself be zero.
        EXPECT_LE(left->XValues()->GetValueAt(i), series->XValues()->GetValueAt(i)) << i;
    }
    // The same left series is read throughout: deleting one of the five points leaves 4 there, and
    // clearing leaves 0, with no call made on the left half itself.
    series->DeletePoint(1);
    EXPECT_EQ(left->PointCount(), 4);
    series->SetColorEachPoint(true);
    EXPECT_TRUE(left->ColorEachPoint());
    series->ClearPoints();
    EXPECT_EQ(left->PointCount(), 0);
}

TEST_F(DoubleHorizBarTest, InnerChartFollowsTheChart)
{
    FillPyramid(*series);
    chart.SetView3D(true);
    chart.SetChart3DPercent(30);
    chart.View3DOptions().SetOrthogonal(true);
    chart.Walls()->Back()->SetColor(0x00C0FF);
    series->Marks().SetVisible(true);
    // The settings above are made on the outer chart and series; Synchronize is called before the
    // inner chart is read, so the test needs no drawing.
    series->Synchronize();
    TInnerChart* inner = series->LeftChart();
    EXPECT_TRUE(inner->View3D());
    EXPECT_EQ(inner->Chart3DPercent(), 30);
    EXPECT_EQ(inner->Walls()->Back()->Color(), 0x00C0FFu);
    // The back wall takes the chart's colour, but the side walls stay hidden in the left half.
    EXPECT_FALSE(inner->Walls()->Left()->Visible());
    EXPECT_FALSE(inner->Walls()->GetRight()->Visible());
    EXPECT_TRUE(series->PeekLeftSeries()->Marks().Visible());
    // The right axis is the side of the inner chart that faces the category labels, where the left
    // bars start when not inverted.
    EXPECT_EQ(series->PeekLeftSeries()->VertAxis(), aRightAxis);
}

TEST_F(DoubleHorizBarTest, LeftHalfShowsNoCategoryLabels)
{
    FillPyramid(*series);
    THorizBarSeries* left = series->PeekLeftSeries();
    TInnerChart* inner = series->LeftChart();
    // The test calls the handler itself instead of drawing, so it has to be set first.
    ASSERT_TRUE(inner->OnGetAxisLabel);
    std::string text = "30-44";
    inner->OnGetAxisLabel(left->VertAxisObject(), left, 2, text);
    // The handler replaces the text with a single space, not with an empty string. It tells the
    // axes apart: the value "300" on the horizontal axis passes through unchanged.
    EXPECT_EQ(text, " ");
    text = "300";
    inner->OnGetAxisLabel(left->HorizAxisObject(), left, 2, text);
    EXPECT_EQ(text, "300");
}

TEST_F(DoubleHorizBarTest, ToolStaysOutOfTheEditorsList)
{
    series->LeftSeries();
    TSubChartTool* tool = series->SubChartTool();
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->ShowInEditor);
    EXPECT_EQ(tool->ParentChart(), &chart);
    // The tool follows the series' active state, so hiding the series hides the left half too.
    series->SetActive(false);
    EXPECT_FALSE(tool->Active());
}

TEST(DoubleHorizBarGallery, ListedOnTheStandardPage)
{
    seriesexttest::StartSeriesExtModules();
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TDoubleHorizBarSeries::StaticClass(), 0);
    ASSERT_TRUE(type);
    EXPECT_EQ(*type->Description, "Double Horiz. Bar");
    EXPECT_EQ(*type->GalleryPage, "Standard");
    EXPECT_EQ(type->NumGallerySeries, 1);
}

TEST(DoubleHorizBarFiles, SavedLoadedAndSavedAgainAlike)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    chart.SetBounds(0, 0, 400, 300);
    TDoubleHorizBarSeries* series = AddDoubleBar(chart, "Pyramid");
    FillPyramid(*series);
    series->SetSplitSize(45);
    series->SetInvertedHoriz(true);
    // The chart is drawn before saving, while this test never draws the loaded copy. Equal files
    // therefore also mean that a drawing leaves nothing in the file that loading would not bring
    // back.
    ASSERT_TRUE(chart.CreatePanelBitmap());
    for (const bool text : {false, true}) {
        const std::string first = toolstest::Saved(chart, text);
        std::unique_ptr<TChart> loaded = Reloaded(chart, text);
        EXPECT_EQ(toolstest::Saved(*loaded, text), first) << (text ? "text\n" + first : "binary");
        TDoubleHorizBarSeries* back = FirstDoubleBar(*loaded);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->SplitSize(), 45);
        EXPECT_TRUE(back->InvertedHoriz());
        EXPECT_EQ(SubChartTools(*loaded), 1) << "no second tool is made";
        ASSERT_TRUE(back->LeftChart());
        EXPECT_EQ(back->LeftChart()->CountSeries(), 1);
        // The left half must be the one series that came from the file. A half made anew beside
        // the loaded one would show as a second series in the inner chart or as missing points.
        EXPECT_EQ(back->PeekLeftSeries(), back->LeftChart()->GetSeries(0));
        EXPECT_EQ(back->PeekLeftSeries()->PointCount(), 6);
    }
}

// A sub-chart the user put into the chart before the series made its tool is the user's: the
// double bar takes its own hidden tool back, and only files without a hidden one fall back.
TEST(DoubleHorizBarFiles, AdoptsItsOwnToolBeforeTheUsers)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool ownHidden : {true, false}) {
        TChart chart;
        chart.SetBounds(0, 0, 400, 300);
        // The user's tool is made before the double bar, so it comes first in the chart. Adopting
        // simply the first sub-chart found would take this one.
        auto* users = new TSubChartTool(&chart);
        users->SetName("UsersTool");
        users->SetParentChart(&chart);
        auto* line = new TLineSeries(users->Charts()->AddChart("UsersChart"));
        line->SetParentChart(users->Charts()->GetItem(0)->Chart());
        TDoubleHorizBarSeries* series = AddDoubleBar(chart, "Pyramid");
        FillPyramid(*series);
        // Files of older programs may show the series' tool in the editor.
        if (!ownHidden) series->SubChartTool()->ShowInEditor = true;
        std::unique_ptr<TChart> loaded = Reloaded(chart);
        TDoubleHorizBarSeries* back = FirstDoubleBar(*loaded);
        ASSERT_TRUE(back && back->SubChartTool());
        // Loading makes new objects, so the tool is recognised by its name, not by its address.
        const bool tookUsers = back->SubChartTool()->Name() == "UsersTool";
        EXPECT_EQ(tookUsers, !ownHidden);
        // In both cases the count stays at 2: the series adopts one of the two loaded tools and
        // does not make a third.
        EXPECT_EQ(SubChartTools(*loaded), 2);
        if (ownHidden) {
            EXPECT_EQ(back->PeekLeftSeries()->PointCount(), 6);
        }
    }
}

TEST(DoubleHorizBarFiles, TwoDoubleBarsKeepTheirOwnHalves)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    TDoubleHorizBarSeries* first = AddDoubleBar(chart, "First");
    TDoubleHorizBarSeries* second = AddDoubleBar(chart, "Second");
    // One point in the first half and two in the second make swapped or shared halves visible in
    // the counts after loading.
    first->LeftSeries()->AddPointXY(1, 0);
    second->LeftSeries()->AddPointXY(2, 0);
    second->LeftSeries()->AddPointXY(3, 1);
    std::unique_ptr<TChart> loaded = Reloaded(chart);
    auto* a = dynamic_cast<TDoubleHorizBarSeries*>(loaded->GetSeries(0));
    auto* b = dynamic_cast<TDoubleHorizBarSeries*>(loaded->GetSeries(1));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->SubChartTool(), b->SubChartTool());
    EXPECT_EQ(a->PeekLeftSeries()->PointCount(), 1);
    EXPECT_EQ(b->PeekLeftSeries()->PointCount(), 2);
}

// The fuzz target's seeds: a whole double bar, and files whose tool is missing, holds no chart
// or holds an empty chart; each loads into a double bar with a left half of its own.
TEST(DoubleHorizBarFiles, BrokenLeftHalvesAreMadeAnew)
{
    seriesexttest::StartSeriesExtModules();
    struct Case {
        const char* seed;
        // Damages the finished double bar before it is saved. A plain function pointer is enough
        // because the lambdas in the table capture nothing.
        void (*spoil)(TDoubleHorizBarSeries& series);
    };
    const Case cases[] = {
        {"double-bar", [](TDoubleHorizBarSeries&) {}},
        {"tool-missing", [](TDoubleHorizBarSeries& s) { s.SubChartTool()->SetParentChart(nullptr); }},
        {"tool-without-chart", [](TDoubleHorizBarSeries& s) { s.SubChartTool()->Charts()->Clear(); }},
        {"inner-chart-empty", [](TDoubleHorizBarSeries& s) { s.PeekLeftSeries()->Free(); }},
    };
    for (const Case& c : cases) {
        TChart chart;
        chart.SetName("Chart1");
        TDoubleHorizBarSeries* series = AddDoubleBar(chart, "Pyramid");
        FillPyramid(*series);
        c.spoil(*series);
        // The seed is checked on the spoiled chart, before loading has had a chance to repair the
        // left half.
        seriesexttest::ExpectFuzzSeeds(chart, "fuzz_DoubleHorizBar", c.seed);
        std::unique_ptr<TChart> loaded = Reloaded(chart);
        TDoubleHorizBarSeries* back = FirstDoubleBar(*loaded);
        ASSERT_TRUE(back) << c.seed;
        EXPECT_TRUE(back->SubChartTool()) << c.seed;
        EXPECT_TRUE(back->PeekLeftSeries()) << c.seed;
        // A tool made anew must be hidden as well, since the hidden state is what lets the series
        // find its own tool at the next load.
        EXPECT_FALSE(back->SubChartTool()->ShowInEditor) << c.seed;
    }
}

TEST(DoubleHorizBarPictures, PopulationPyramid)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool inverted : {false, true}) {
        TChart chart;
        roundtest::PreparePicture(chart);
        TDoubleHorizBarSeries* series = AddDoubleBar(chart, "Pyramid");
        FillPyramid(*series);
        // The low byte of a colour is red, so this is a blue and the left half's 0x4080E0 an
        // orange. The left half is coloured separately so that the two sides can be told apart in
        // the picture.
        series->SetSeriesColor(0xC08040);
        series->PeekLeftSeries()->SetSeriesColor(0x4080E0);
        series->SetInvertedHoriz(inverted);
        roundtest::ExpectPicture(chart, inverted ? "double-bar-inverted" : "double-bar");
    }
}

// Where a pyramid's marks fall against its category labels: marks filled in one colour, the
// labels written in another, both found in the drawn picture.
struct TMarkPixels {
    // The defaults describe an empty span, left beyond right. They come back unchanged when no
    // picture could be made, and the caller's check for labels then fails.
    int labelsLeft = 0, labelsRight = -1;
    int leftHalf = 0, rightHalf = 0;
    int onLabels = 0, pastLeftEnd = 0, pastRightEnd = 0;
};

// The two colours must stay apart for the pixel search: this one has full blue, which the ink test
// rejects, so a mark is never taken for a label.
constexpr TColor kMarkFill = 0xFF00FF;
constexpr TColor kLabelInk = 0x0000FF;

// Works in two passes over the drawn picture. The first finds the columns that the label ink
// spans; the second sorts each mark pixel by its column against that span. The picture has to be
// drawn first, because the plot rectangles read in between come from that layout.
TMarkPixels FindMarkPixels(TChart& chart, TDoubleHorizBarSeries& series)
{
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    TMarkPixels found;
    if (!picture) return found;
    const QRgb mark = qRgb(0xFF, 0x00, 0xFF);
    // Text is smoothed: its ink is any strong red.
    auto isInk = [](QRgb p) { return qRed(p) > 160 && qGreen(p) < 120 && qBlue(p) < 120; };
    // Starts at the far edge so that the first ink pixel lowers it. With no ink at all it stays at
    // the picture's width while labelsRight stays at -1. Strong red anywhere else in the picture
    // would widen the span.
    found.labelsLeft = picture->width();
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            if (isInk(picture->pixel(x, y))) {
                found.labelsLeft = std::min(found.labelsLeft, x);
                found.labelsRight = std::max(found.labelsRight, x);
            }
    // The left half's axis ends where its plot area starts; the right half's at the chart's
    // right edge, behind the depth in 3D.
    const int leftEnd = series.LeftChart()->ChartRect.Left;
    const int rightEnd = chart.ChartRect.Right + std::abs(chart.DepthWidth);
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) {
            // The mask drops the alpha byte, so the comparison is on colour alone and must be
            // exact. Smoothed edge pixels of a mark do not count.
            if ((picture->pixel(x, y) & 0xFFFFFF) != (mark & 0xFFFFFF)) continue;
            // One column on either side belongs to the labels here, so a mark touching them counts
            // too. A pixel at labelsLeft - 1 is counted both here and in the left half.
            if (x >= found.labelsLeft - 1 && x <= found.labelsRight + 1) ++found.onLabels;
            if (x < found.labelsLeft) {
                ++found.leftHalf;
                if (x < leftEnd) ++found.pastLeftEnd;
            } else if (x > found.labelsRight) {
                ++found.rightHalf;
                // The last column counts as past the end whatever the axis position, because a
                // mark running out of the picture is cut off there and shows no pixel further
                // right.
                if (x > rightEnd || x >= picture->width() - 1) ++found.pastRightEnd;
            }
        }
    return found;
}

TEST(DoubleHorizBarPictures, MarksStayInsideTheirHalfAndOffTheLabels)
{
    seriesexttest::StartSeriesExtModules();
    struct Case {
        int width, height;
        double scale;
    };
    // Four sizes and scales, each in 2D and 3D and both directions, give 16 pictures. The scale
    // changes the length of the mark texts: 310 becomes 310000 at 1000 and 3.1 at 0.01.
    for (const Case c : {Case{320, 300, 1}, Case{600, 400, 1}, Case{600, 400, 1000}, Case{800, 500, 0.01}})
        for (const bool view3D : {false, true})
            for (const bool inverted : {false, true}) {
                TChart chart;
                roundtest::PreparePicture(chart);
                chart.SetBounds(0, 0, c.width, c.height);
                chart.SetView3D(view3D);
                TDoubleHorizBarSeries* series = AddDoubleBar(chart, "Pyramid");
                FillPyramid(*series);
                THorizBarSeries* left = series->PeekLeftSeries();
                // Both halves are scaled by the same factor, so the shape of the pyramid stays and
                // the numbers change.
                for (int i = 0; i < series->PointCount(); ++i) {
                    series->XValues()->SetValueAt(i, series->XValues()->GetValueAt(i) * c.scale);
                    left->XValues()->SetValueAt(i, left->XValues()->GetValueAt(i) * c.scale);
                }
                // The mark colour is set on the right half alone; the left half takes it over from
                // the series, and the count of left pixels below relies on that.
                series->Marks().SetColor(kMarkFill);
                series->VertAxisObject()->Labels().Font()->SetColor(kLabelInk);
                series->SetInvertedHoriz(inverted);
            const TMarkPixels found = FindMarkPixels(chart, *series);
                const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " values x" +
                                         std::to_string(c.scale) + (view3D ? " 3D" : " 2D") +
                                         (inverted ? " inverted" : "");
                // Checked first and fatal, because without a label span the other counts mean
                // nothing.
                ASSERT_LE(found.labelsLeft, found.labelsRight) << what << ": no category labels drawn";
                // Marks must be found on both sides, or the zero counts below would also hold for
                // a picture without marks.
                EXPECT_GT(found.leftHalf, 0) << what << ": no marks on the left";
                EXPECT_GT(found.rightHalf, 0) << what << ": no marks on the right";
                EXPECT_EQ(found.onLabels, 0) << what << ": mark pixels on or beside the labels";
                EXPECT_EQ(found.pastLeftEnd, 0) << what << ": mark pixels past the left half's axis";
                EXPECT_EQ(found.pastRightEnd, 0) << what << ": mark pixels past the right half's axis";
            }
}

}  // namespace
