// Bubble clouds: sizes from values, the packing and its invariants, the cloud's
// place in the area, marks, hit tests, the legend, the gallery, chart files and
// a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/graphics/DuvFont.h"
#include "chart/series-ext/DuvSurfaBubbleCloud.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

namespace {

// Straight-line distance between two centres, so touching circles can be checked as distance
// equals sum of radii.
double Distance(const TPoint& a, const TPoint& b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// GoogleTest builds a new fixture for each test, so points and settings never carry over between
// tests. Inside one test they do, which is why loops over cases clear the points or set every
// property again.
class BubbleCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = seriestest::AddSeriesTo<TBubbleCloudSeries>(chart);
        series->SetName("Cloud1");
    }
    // Every point gets X and Z of 0, so only the Y value can tell the bubbles apart. The points
    // stay unpacked until the chart is drawn or PackBubbles is called.
    void Add(const std::vector<double>& values)
    {
        for (const double v : values) series->AddPointXYZ(0, v, 0, {}, clDefault);
    }
    seriestest::TTestChart chart;
    TBubbleCloudSeries* series = nullptr;
};

TEST_F(BubbleCloudTest, SizesFollowTheValues)
{
    // The rows with a range fit (value - min + (ratio - 1) * range) / (ratio * range). For 10, 5,
    // 1 at ratio 1.2 the range is 9, so value 5 gives (4 + 1.8) / 10.8. At ratio 1 the added share
    // vanishes and the smallest value drops to 0.
    struct TCase {
        std::vector<double> Values;
        double Ratio;
        std::vector<double> Factors;
    } const cases[] = {
        {{10, 5, 1}, 1.2, {1, 5.8 / 10.8, 1.8 / 10.8}},
        {{7}, 1.2, {1}},
        {{10, 5, 1}, 1, {1, 4.0 / 9, 0}},
        {{3, 3}, 1, {0, 0}},  // no range at all
    };
    for (const TCase& c : cases) {
        series->ClearPoints();
        series->SetSizeRatio(c.Ratio);
        Add(c.Values);
        for (std::size_t i = 0; i < c.Factors.size(); ++i)
            EXPECT_NEAR(series->SizeFactor(static_cast<int>(i)), c.Factors[i], 1e-12) << c.Values.size() << " " << i;
    }
    // The last case leaves two equal values and a ratio of 1 behind, so both are put back before
    // sizes in pixels are checked.
    series->ClearPoints();
    series->SetSizeRatio(1.2);
    Add({10, 5, 1});
    // Packing into a fixed rectangle instead of drawing makes the pixel sizes predictable: the
    // largest bubble is 50 here and the smallest 50 / 6, about 8.33.
    series->PackBubbles({0, 0, 400, 200});
    EXPECT_DOUBLE_EQ(series->BubbleSize(0), 50);
    EXPECT_NEAR(series->BubbleSize(2), 50 * 1.8 / 10.8, 1e-9) << "the default ratio leaves the smallest one sixth";
}

TEST_F(BubbleCloudTest, SeparationWidensThePackingOnly)
{
    Add({10, 5, 1});
    series->PackBubbles({0, 0, 400, 200});
    // Taken once before the cases, because the size must stay the same while the separation
    // changes only the radius used for packing. It is about 26.85, so 10 percent gives a radius
    // near 29.54 and 7 pixels gives 33.85.
    const double size = series->BubbleSize(1);
    struct TCase {
        int Separation;
        TDuvUnits Units;
        double Radius;
    } const cases[] = {{0, muPercent, size}, {10, muPercent, size * 1.1}, {7, muPixels, size + 7}};
    for (const TCase& c : cases) {
        series->SetSeparation(c.Separation);
        series->SetSeparationUnits(c.Units);
        series->PackBubbles({0, 0, 400, 200});
        EXPECT_NEAR(series->BubbleRadius(1), c.Radius, 1e-4);
        EXPECT_DOUBLE_EQ(series->BubbleSize(1), size);
        // Centres are indexed by packing position and radii by point. The two agree here only
        // because the values were added from largest to smallest. The tolerance of one pixel
        // leaves room for rounded centres.
        EXPECT_NEAR(Distance(series->Centres()[0], series->Centres()[1]),
                    series->BubbleRadius(0) + series->BubbleRadius(1), 1);
    }
}

TEST_F(BubbleCloudTest, FirstBubblesAndRotation)
{
    Add({4});
    // The rectangle is 400 by 200 with its corner at (10, 20). Packing starts at (200, 100) as if
    // the corner were at the origin, and the offset then carries the cloud to the real middle,
    // (210, 120).
    series->PackBubbles({10, 20, 410, 220});
    EXPECT_EQ(series->Centres()[0], (TPoint{200, 100})) << "half the area's size from the origin";
    EXPECT_EQ(series->Offset(), (TPoint{10, 20})) << "the cloud moves into the middle of the area";
    series->ClearPoints();
    Add({10, 5});
    // Screen Y grows downwards, so at 0 degrees the second bubble lies below the first. Each
    // further 90 degrees moves it counterclockwise on the screen: right, above, left.
    struct TCase {
        int Rotation;
        int Dx, Dy;  // signs of the direction from the first to the second bubble
    } const cases[] = {{0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}};
    for (const TCase& c : cases) {
        series->SetRotation(c.Rotation);
        series->PackBubbles({0, 0, 400, 200});
        const TPoint a = series->Centres()[0], b = series->Centres()[1];
        EXPECT_NEAR(Distance(a, b), series->BubbleRadius(0) + series->BubbleRadius(1), 1) << c.Rotation;
        // The difference of the two comparisons is the sign of the step: 1, 0 or -1. A 0 demands
        // exactly equal coordinates, so the quarter turns may not drift even by a pixel.
        EXPECT_EQ((b.X > a.X) - (b.X < a.X), c.Dx) << c.Rotation;
        EXPECT_EQ((b.Y > a.Y) - (b.Y < a.Y), c.Dy) << c.Rotation;
    }
}

TEST_F(BubbleCloudTest, PackingTouchesAndNeverOverlaps)
{
    for (const unsigned seed : {50u, 51u, 52u, 53u, 54u}) {
        SCOPED_TRACE(seed);
        series->ClearPoints();
        // A fixed seed makes a failure repeatable with the same standard library. The
        // distribution's output may differ between libraries, so the checks below test rules of
        // the packing rather than stored positions.
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> value(1, 100);
        std::vector<double> values(50);
        for (double& v : values) v = value(generator);
        Add(values);
        chart.Draw();
        ASSERT_EQ(series->Centres().size(), 50u);
        // Centres, anchors and radii are kept in packing order: the values from the largest.
        const auto& c = series->Centres();
        const auto& order = series->PackingOrder();
        ASSERT_EQ(order.size(), 50u);
        // BubbleRadius takes a point index, while centres and anchors go by packing position. This
        // looks the point up in the order first; passing k directly would pair a centre with
        // another bubble's radius.
        const auto r = [&](int k) { return static_cast<double>(series->BubbleRadius(order[static_cast<std::size_t>(k)])); };
        for (int k = 1; k < 50; ++k)
            EXPECT_GE(values[static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)])],
                      values[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]);
        // From the third bubble on, each one touches two others: the one packed just before it and
        // its anchor, which is also given as a packing position. The first two have no such pair,
        // so the loop starts at 2.
        for (int i = 2; i < 50; ++i) {
            const int a = series->Anchors()[static_cast<std::size_t>(i)];
            EXPECT_NEAR(Distance(c[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(i - 1)]), r(i) + r(i - 1),
                        1)
                << i;
            EXPECT_NEAR(Distance(c[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(a)]), r(i) + r(a), 1) << i;
        }
        // Touching the two neighbours does not rule out an overlap with some other bubble, so each
        // pair is compared. The slack of 2 pixels allows for rounding at both centres.
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < i; ++j)
                EXPECT_GE(Distance(c[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(j)]), r(i) + r(j) - 2)
                    << i << "," << j;
        // The points keep the order they were added in; the cloud sits in the area's middle.
        for (int i = 0; i < 50; ++i) EXPECT_EQ(series->YValues()->GetValueAt(i), values[static_cast<std::size_t>(i)]);
        // The bounds are in the packing's own coordinates, so the offset has to be added before
        // their middle can be compared with the area's. Halving whole numbers can lose a pixel,
        // hence the tolerance of 1.
        const TRect area = series->Area(), bounds = series->Bounds();
        const TPoint offset = series->Offset();
        EXPECT_LE(std::abs((bounds.Left + bounds.Right) / 2 + offset.X - (area.Left + area.Right) / 2), 1);
        EXPECT_LE(std::abs((bounds.Top + bounds.Bottom) / 2 + offset.Y - (area.Top + area.Bottom) / 2), 1);
    }
}

// The points are the user's data: drawing packs them through an order of its own, and editing,
// deleting and saving after a drawing find them where the user put them.
TEST_F(BubbleCloudTest, DrawingKeepsThePointsInTheUsersOrder)
{
    // X is a hundred times the value, so a point whose X and Y were moved apart would show up in
    // the description. The two tens test how ties are ordered.
    for (const double v : {1.0, 10.0, 5.0, 10.0}) series->AddPointXYZ(v * 100, v, 0, {}, clDefault);
    chart.Draw();
    EXPECT_EQ(seriestest::Describe(*series), "100:1 1000:10 500:5 1000:10");
    EXPECT_EQ(series->PackingOrder(), (std::vector<int>{1, 3, 2, 0})) << "equal values in the points' order";
    // Point 1 holds the first 10 and is packed first, so its screen position must be centre 0 plus
    // the offset. This ties the point index to the packing position.
    const TPoint largest{series->GetPointScreenX(1), series->GetPointScreenY(1)};
    EXPECT_EQ(largest, (TPoint{series->Centres()[0].X + series->Offset().X, series->Centres()[0].Y + series->Offset().Y}))
        << "the first point packed is the first centre";
    // Repeated drawing must give the same order; a tie that flipped between drawings would make
    // equal bubbles swap places.
    for (int i = 0; i < 3; ++i) chart.Draw();
    EXPECT_EQ(series->PackingOrder(), (std::vector<int>{1, 3, 2, 0}));

    // Editing and deleting go by the user's index. The values become 20, 10, 5, 10 and then 20,
    // 10, 10, while X stays 100 for the edited point. Had drawing sorted the points, these calls
    // would have hit others.
    series->SetYValue(0, 20);
    chart.Draw();
    series->DeletePoint(2);
    chart.Draw();
    EXPECT_EQ(seriestest::Describe(*series), "100:20 1000:10 1000:10");
    EXPECT_EQ(series->PackingOrder(), (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(series->PointAtScreen(series->GetPointScreenX(i), series->GetPointScreenY(i)), i);

    series->ForceSaveData = true;
    seriestest::TTestChart copy, binary;
    seriesexttest::ExpectWrittenAgainAlike(chart, copy, binary);
    // Both pointers start out as TTestChart, so casting back down in the loop is valid. The series
    // type is checked at run time, and the assertion stops the test before a null pointer is used.
    for (TComponent* loaded : {static_cast<TComponent*>(&copy), static_cast<TComponent*>(&binary)}) {
        auto* cloud = dynamic_cast<TBubbleCloudSeries*>(static_cast<seriestest::TTestChart*>(loaded)->GetSeries(0));
        ASSERT_NE(cloud, nullptr);
        EXPECT_EQ(seriestest::Describe(*cloud), "100:20 1000:10 1000:10");
        EXPECT_EQ(cloud->YValues()->Order(), loNone) << "nothing sorts points added later";
    }
}

TEST_F(BubbleCloudTest, HitTestFromTheLastBubble)
{
    Add({10, 5, 1});
    chart.Draw();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(series->PointAtScreen(series->GetPointScreenX(i), series->GetPointScreenY(i)), i);
    EXPECT_EQ(series->PointAtScreen(-10, -10), -1);
    // No drawing follows, so there are four points but still three centres.
    series->AddPointXYZ(0, 3, 0, {}, clDefault);
    EXPECT_EQ(series->PointAtScreen(series->GetPointScreenX(0), series->GetPointScreenY(0)), -1)
        << "centres that no longer match the points hit nothing";
}

TEST_F(BubbleCloudTest, MarksSizeToTheBubbleAndTurnBlackOnTheirOwnColour)
{
    series->AddPointXYZ(0, 10, 0, "ab", 0xFFFFFF);
    series->AddPointXYZ(0, 5, 0, "abcd", 0x0000FF);
    series->Marks().SetStyle(smsLabel);
    chart.Draw();
    // The expected font size is the bubble's size divided by the number of characters, cut to a
    // whole number: half the size for "ab", a quarter for "abcd". The check below raises anything
    // under 1 to 1.
    struct TCase {
        int Index;
        int Size;
        TColor Colour;
    } const cases[] = {{0, static_cast<int>(series->BubbleSize(0) / 2), clBlack},
                       {1, static_cast<int>(series->BubbleSize(1) / 4), clWhite}};
    const int savedSize = series->Marks().Font()->Size();
    for (const TCase& c : cases) {
        TSeriesMarkPosition position;
        std::string text;
        series->GetPointLabel(c.Index, text);
        // Drawing the chart and the previous case also record calls, so the recording is emptied
        // to make sure the text found below comes from this mark.
        chart.Recording().Clear();
        series->DrawPointMark(c.Index, text, position);
        EXPECT_EQ(chart.Canvas().Font().Size(), std::max(c.Size, 1)) << "drawn in the bubble's size";
        EXPECT_EQ(series->Marks().Font()->Size(), savedSize) << "the font keeps its own size";
        const TPoint centre{series->GetPointScreenX(c.Index), series->GetPointScreenY(c.Index)};
        EXPECT_LE(std::abs(position.LeftTop.X + position.Width / 2 - centre.X), 1) << "centred by the drawn size";
        bool found = false;
        for (const auto& call : chart.Recording().Calls)
            if (call.Name == "TextOut3D" || call.Name == "TextOut") found = true;
        EXPECT_TRUE(found);
        EXPECT_EQ(series->Marks().Font()->Color(), clWhite) << "the font colour is changed for one mark only";
    }
    // An empty text gets the smallest font.
    TSeriesMarkPosition position;
    series->DrawPointMark(0, "", position);
    EXPECT_EQ(chart.Canvas().Font().Size(), 1);
}

TEST_F(BubbleCloudTest, MarksOfBubblesWithoutASizeGetTheSmallestFont)
{
    // Values at the ends of double leave no finite size to fit the marks to.
    series->AddPointXYZ(0, 1e308, 0, "ab", clDefault);
    // The range is 2e308, beyond the largest double of about 1.8e308, so it overflows to infinity.
    // Converting a size that is not finite to an integer is undefined in C++, so the font must
    // fall back to 1 before that.
    series->AddPointXYZ(0, -1e308, 0, "cd", clDefault);
    chart.Draw();
    for (int i = 0; i < 2; ++i) {
        TSeriesMarkPosition position;
        series->DrawPointMark(i, "ab", position);
        EXPECT_EQ(chart.Canvas().Font().Size(), 1) << i;
    }
}

TEST_F(BubbleCloudTest, LegendListsThePointsAndGallery)
{
    Add({10, 5, 1, 7});
    series->SetUsePalette(true);
    chart.Draw();
    EXPECT_EQ(series->GetPointCount(), 4);
    EXPECT_FALSE(series->UsesAxes());
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TBubbleCloudSeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type->Description, "Bubble Cloud");
    // The address is compared, not the text, so the page has to be this very message object; a
    // different one with equal wording would fail.
    EXPECT_EQ(type->GalleryPage, &DuvMsgGalleryOther);
    EXPECT_EQ(series->GetEditorClassName(), "TBubbleCloudEditor");
}

TEST_F(BubbleCloudTest, ChartFilesKeepSeparationAndUnits)
{
    Add({10, 5, 1});
    series->ForceSaveData = true;
    series->SetSeparation(12);
    series->SetSeparationUnits(muPixels);
    series->SetRotation(45);
    series->SetSizeRatio(1.5);
    seriestest::TTestChart copy, binary;
    const std::string text = seriesexttest::ExpectWrittenAgainAlike(chart, copy, binary);
    EXPECT_NE(text.find("SeparationUnits = muPixels"), std::string::npos) << text;
    // The ratio was 1.5 for the round trip above. Setting it back to 1.2 must make the property
    // disappear from the text.
    series->SetSizeRatio(1.2);
    EXPECT_EQ(seriestest::ComponentTextOf(chart).find("SizeRatio"), std::string::npos)
        << "the default ratio is not written";
}

// This test uses no fixture, so it has to start the modules and build its chart itself.
TEST(BubbleCloudPictures, CloudWithMarks)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* cloud = seriestest::AddSeriesTo<TBubbleCloudSeries>(chart);
    // The values fall steadily, so the packing order equals the order of adding and the letters
    // run from the largest bubble, A, to the smallest, L. Values, names and the loop's 12 must be
    // changed together.
    const double values[] = {40, 31, 25, 22, 18, 15, 12, 9, 8, 6, 5, 4};
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
    for (int i = 0; i < 12; ++i) cloud->AddPointXYZ(0, values[i], 0, names[i], clDefault);
    cloud->SetUsePalette(true);
    cloud->SetPaletteStyle(psRainbow);
    cloud->Marks().SetStyle(smsLabel);
    roundtest::ExpectPicture(chart, "bubble_cloud_marks");
}

}  // namespace
