// 3D vectors: the end lists, extents, the heads and their colours, samples, sources, chart files
// and a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series-ext/DuvSurfaVector.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

namespace {

// Sets up a chart with one vector series. Tests look at its lists and extents directly, and at its
// lines through the calls recorded under its name.
class VectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = seriestest::AddSeriesTo<TVector3DSeries>(chart);
        // Calls() finds the recorded lines by this name, so the two must match.
        series->SetName("Vector1");
    }
    std::vector<TRecordedCall> Calls() { return roundtest::SeriesCalls(chart, "Vector1"); }
    seriestest::TTestChart chart;
    TVector3DSeries* series = nullptr;
};

// A vector is given as its start followed by its end. The smallest and largest values are spread
// over both: the lowest X, -4, is an end, while the lowest Y, -1, is a start.
TEST_F(VectorTest, EndValuesAndExtentsTakeBothEnds)
{
    // The return value is the index of the new point, which is also its index in the end lists.
    EXPECT_EQ(series->AddVector(1, 2, 3, -4, 20, 1.5), 0);
    EXPECT_EQ(series->AddVector(5, -1, 0, 6, 7, 8, "b", 0x00FF00), 1);
    EXPECT_EQ(series->EndXValues()->GetValueAt(1), 6);
    EXPECT_EQ(series->EndYValues()->GetValueAt(0), 20);
    EXPECT_EQ(series->EndZValues()->GetValueAt(0), 1.5);
    EXPECT_EQ(series->MinXValue(), -4);
    EXPECT_EQ(series->MaxXValue(), 6);
    EXPECT_EQ(series->MinYValue(), -1);
    EXPECT_EQ(series->MaxYValue(), 20);
    EXPECT_EQ(series->MinZValue(), 0);
    EXPECT_EQ(series->MaxZValue(), 8);
    // The end lists run parallel to the point lists. After deleting point 0 the former point 1
    // must be at index 0 in all of them, so its end Z of 8 is found there.
    series->DeletePoint(0);
    EXPECT_EQ(series->EndXValues()->Count(), 1) << "the end lists lose the point too";
    EXPECT_EQ(series->EndZValues()->GetValueAt(0), 8);
}

// The wings lie 4 pixels back from the tip and 4 to either side, turned with the line. At 45
// degrees that offset becomes about 5.66 pixels along one screen axis: 200 - 5.66 rounds to 194
// and 100 + 5.66 to 106.
TEST(VectorHeads, WingsFollowTheAngle)
{
    struct TCase {
        TPoint Start, End;
        // The first wing is the one on the left when looking along the vector, the second the one
        // on the right.
        TPoint First, Second;
    } const cases[] = {
        {{0, 50}, {100, 50}, {96, 46}, {96, 54}},      // pointing right
        {{100, 200}, {200, 100}, {194, 100}, {200, 106}},  // up and right at 45 degrees
        {{50, 100}, {50, 0}, {46, 4}, {54, 4}},       // straight up
    };
    for (const TCase& c : cases) {
        // Screen Y grows downwards, so the difference is taken as start minus end to make an
        // upward line give a positive angle.
        const double angle = std::atan2(static_cast<double>(c.Start.Y - c.End.Y), static_cast<double>(c.End.X - c.Start.X));
        TPoint first, second;
        TVector3DSeries::HeadWings(c.End, angle, 4, 4, first, second);
        EXPECT_EQ(first, c.First) << c.End.X << "," << c.End.Y;
        EXPECT_EQ(second, c.Second) << c.End.X << "," << c.End.Y;
    }
}

// A head whose pen colour is clDefault takes the colour of its point, and a colour set on the pen
// wins over it. The line itself keeps the point colour either way.
TEST_F(VectorTest, HeadsAreDrawnAtTheEndInThePointColourUnlessTheirPenHasOne)
{
    EXPECT_FALSE(series->StartArrow()->Visible());
    EXPECT_TRUE(series->EndArrow()->Visible());
    EXPECT_EQ(series->EndArrow()->Color(), clDefault);
    // Start and end share Y and Z, so the line is level on screen and the wings lie exactly 4
    // pixels back and 4 above or below the tip.
    series->AddVector(0, 5, 0, 10, 5, 0, {}, 0x0000FF);
    chart.Draw();
    auto calls = Calls();
    // The line, then the head: wing, tip, wing.
    ASSERT_EQ(roundtest::Texts(calls, "MoveTo").size(), 2u);
    const TPoint end{series->ValueToScreenX(10), series->ValueToScreenY(5)};
    const auto lines = roundtest::Texts(calls, "LineTo");
    // One LineTo belongs to the line and two to the head, from the first wing to the tip and on to
    // the second wing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(roundtest::Texts(calls, "MoveTo")[1], "MoveTo(" + std::to_string(end.X - 4) + "," + std::to_string(end.Y - 4) + ")");
    EXPECT_EQ(lines[1], "LineTo(" + std::to_string(end.X) + "," + std::to_string(end.Y) + ")");
    EXPECT_EQ(lines[2], "LineTo(" + std::to_string(end.X - 4) + "," + std::to_string(end.Y + 4) + ")");
    for (const auto& call : calls)
        if (call.Name == "LineTo") {
            EXPECT_EQ(call.PenColor, static_cast<TColor>(0x0000FF));
        }

    // A second visible head adds two more lines, 3 + 2 = 5. The second case also puts the end
    // colour back to clDefault, so its head has to follow the point colour again.
    struct TCase {
        bool StartVisible;
        TColor EndColor;
        std::size_t Lines;
        TColor HeadColor;
    } const cases[] = {{false, 0x00FF00, 3, 0x00FF00}, {true, clDefault, 5, 0x0000FF}};
    for (const TCase& c : cases) {
        series->StartArrow()->SetVisible(c.StartVisible);
        series->EndArrow()->SetColor(c.EndColor);
        chart.Draw();
        calls = Calls();
        std::vector<TColor> colours;
        for (const auto& call : calls)
            if (call.Name == "LineTo") colours.push_back(call.PenColor);
        ASSERT_EQ(colours.size(), c.Lines);
        EXPECT_EQ(colours[0], static_cast<TColor>(0x0000FF)) << "the line keeps the point colour";
        // The last line recorded belongs to a head, which is why the head colour is looked for at
        // the back.
        EXPECT_EQ(colours.back(), c.HeadColor);
    }
}

// The angle t runs through four full turns over the n points. With n = 4 point 1 has t = 2 pi, so
// it goes from (1, 1, 1) to (1, 1, 2).
TEST_F(VectorTest, SamplesFollowTheirFormula)
{
    series->FillSampleValues(4);
    ASSERT_EQ(series->PointCount(), 4);
    const double n = 4;
    for (int i = 0; i < 4; ++i) {
        const double a = i, t = i * 8 * std::numbers::pi / n;
        // The sines are tiny rounding remainders rather than exact zeros, so the values are
        // compared with a small tolerance.
        EXPECT_NEAR(series->XValues()->GetValueAt(i), a + std::sin(t), 1e-12);
        EXPECT_NEAR(series->YValues()->GetValueAt(i), a, 1e-12);
        EXPECT_NEAR(series->ZValues()->GetValueAt(i), std::cos(t), 1e-12);
        EXPECT_NEAR(series->EndXValues()->GetValueAt(i), a + 2 * std::sin(t), 1e-12);
        EXPECT_NEAR(series->EndYValues()->GetValueAt(i), a + 0.6 * n * std::sin(t) * std::cos(t), 1e-12);
        EXPECT_NEAR(series->EndZValues()->GetValueAt(i), (a + 1) * std::cos(t), 1e-12);
    }
    // The default count does not follow the number of samples filled in above.
    EXPECT_EQ(series->DefaultSampleCount(), 250);
}

// A source needs end lists to copy from, so a series with just three lists is refused. The series
// itself is refused too, although its class fits.
TEST_F(VectorTest, OnlyVectorSeriesAreSources)
{
    auto* other = seriestest::AddSeriesTo<TVector3DSeries>(chart);
    auto* plain = seriestest::AddSeriesTo<seriestest::TThreeListSeries>(chart);
    EXPECT_TRUE(series->AcceptsSourceSeries(other));
    EXPECT_FALSE(series->AcceptsSourceSeries(plain));
    EXPECT_FALSE(series->AcceptsSourceSeries(series));
}

TEST_F(VectorTest, RegisteredInTheGalleryAndNamesItsEditor)
{
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TVector3DSeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type->Description, "Vector 3D");
    EXPECT_EQ(type->GalleryPage, &DuvMsgGallery3D);
    EXPECT_EQ(series->GetEditorClassName(), "TVectorSeriesEditor");
}

// The second vector has a label and a colour while the first has neither, so both kinds of point
// go through the files.
TEST_F(VectorTest, ChartFilesKeepEndsAndArrowPens)
{
    series->AddVector(1, 2, 3, 4, 5, 6);
    series->AddVector(-1, 0.5, 2, 7, 8, 9, "x", 0x112233);
    series->ForceSaveData = true;
    series->SetArrowWidth(9);
    series->SetArrowHeight(3);
    series->StartArrow()->SetVisible(true);
    series->StartArrow()->SetColor(0x00AA00);
    // Only the width of this pen is changed. Its colour must still be clDefault after reading, or
    // the heads would stop following the point colour.
    series->EndArrow()->SetWidth(2);
    seriestest::TTestChart copy, binary;
    const std::string text = seriesexttest::ExpectWrittenAgainAlike(chart, copy, binary);
    EXPECT_NE(text.find("ArrowWidth = 9"), std::string::npos) << text;
    auto* read = dynamic_cast<TVector3DSeries*>(binary.GetSeries(0));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->PointCount(), 2);
    EXPECT_EQ(read->EndZValues()->GetValueAt(1), 9);
    EXPECT_EQ(read->StartArrow()->Color(), static_cast<TColor>(0x00AA00));
    EXPECT_EQ(read->EndArrow()->Color(), clDefault);
}

TEST(VectorPictures, VectorsWithHeads)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* series = seriestest::AddSeriesTo<TVector3DSeries>(chart);
    series->FillSampleValues(24);
    // Start heads are hidden by default. In black they stand apart from the end heads, which take
    // the colours of the points.
    series->StartArrow()->SetVisible(true);
    series->StartArrow()->SetColor(clBlack);
    roundtest::ExpectPicture(chart, "vectors_with_heads");
}

}  // namespace
