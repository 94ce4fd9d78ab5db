// Arrow series: outline or filled arrows, the axis range the arrow ends widen, clicks on the
// shaft and head, copying, streaming and the gallery.
#include <gtest/gtest.h>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/ArrowCha.h"
#include "support_AxisChart.h"

using namespace seriestest;

namespace {

using ArrowTest = AxisChartTest;

// An arrow is filled when either Fill2D or the 3D view is on, so the table switches on one at a
// time and leaves both off once.
TEST_F(ArrowTest, ArrowsAreOutlinesInFlatChartsAndFilledWithFill2DOrIn3D)
{
    struct TCase {
        const char* name;
        bool fill2D, view3D, filled;
    } const cases[] = {
        {"outline", false, false, false},
        {"Fill2D", true, false, true},
        {"3D", false, true, true},
    };
    for (const TCase& c : cases) {
        auto* arrows = Add<TArrowSeries>("Arrows");
        arrows->SetFill2D(c.fill2D);
        chart.SetView3D(c.view3D);
        arrows->SetArrowWidth(10);
        arrows->SetArrowHeight(14);
        arrows->SetArrowPercent(30);
        arrows->AddArrow(1, 2, 6, 8, "", clGreen);
        chart.Draw();
        // After the fill flag come the start and end pixels, the head's width and height, the
        // front and back depth and the head percentage. The depths are read after drawing, from
        // the series itself.
        const std::string expected = std::string("Arrow3D(") + (c.filled ? "true" : "false") + "," + PointArg(X(1), Y(2)) +
                                     "," + PointArg(X(6), Y(8)) + ",10,14," + std::to_string(arrows->StartZ) + "," +
                                     std::to_string(arrows->EndZ) + ",30)";
        EXPECT_EQ(Drawn("Arrows", {"Arrow3D"}), std::vector<std::string>{expected}) << c.name;
        // The call text holds no colours, so they are checked on the recorded call.
        for (const TRecordedCall& call : enginetest::GroupCalls(chart.Recording().Calls, "Arrows"))
            if (call.Name == "Arrow3D") {
                // Filled arrows take the pointer's pen and fill in the point colour.
                EXPECT_EQ(c.filled ? call.BrushColor : call.PenColor, clGreen) << c.name;
            }
        // The next case adds another series called "Arrows"; freeing this one keeps its calls out
        // of that group.
        FreeComponent(arrows);
    }
}

TEST_F(ArrowTest, BothEndsWidenTheAxes)
{
    auto* arrows = Add<TArrowSeries>("Arrows");
    // The starts have X 0 and 2 and Y 0 throughout, so the maximum of 10 and the minimum of -3 can
    // only come from the arrow ends.
    arrows->AddArrow(0, 0, 10, 10);
    arrows->AddArrow(2, 0, -3, 0);
    EXPECT_EQ(arrows->MaxXValue(), 10);
    EXPECT_EQ(arrows->MinXValue(), -3);
    EXPECT_EQ(arrows->MaxYValue(), 10) << "even though every Y is 0";
    EXPECT_EQ(arrows->MinYValue(), 0);
    // SetUp fixed both axes at 0 to 10; only automatic axes can follow the series down to -3.
    chart.LeftAxis()->SetAutomatic(true);
    chart.BottomAxis()->SetAutomatic(true);
    chart.Draw();
    EXPECT_GE(chart.LeftAxis()->Maximum(), 10);
    EXPECT_LE(chart.BottomAxis()->Minimum(), -3);
}

TEST_F(ArrowTest, AClickNearTheShaftOrHeadFindsTheArrow)
{
    auto* arrows = Add<TArrowSeries>("Arrows");
    arrows->SetArrowWidth(12);
    arrows->SetArrowHeight(12);
    arrows->AddArrow(1, 5, 9, 5);  // horizontal
    arrows->AddArrow(5, 1, 5, 3);  // vertical, short
    chart.Draw();
    // The probe sits 40 pixels right of the vertical arrow's column, so that only the horizontal
    // shaft is near.
    const int midX = X(5) + 40, y = Y(5);
    struct TCase {
        // Three pixels off the shaft still hits and four misses on either side. The last case lies
        // level with the shaft but far left of its start.
        int dx, dy, index;
    } const cases[] = {{0, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 3, 0}, {0, 4, -1}, {0, -4, -1}, {-1000, 0, -1}};
    for (const TCase& c : cases)
        EXPECT_EQ(arrows->PointAtScreen(midX + c.dx, y + c.dy), c.index) << c.dx << "," << c.dy;
    // The head's sides answer too: a point on the side from the tip back to a head corner.
    TPointArray outline;
    // The arguments must match the series: 12 and 12 as set above, and 50 as the default head
    // percentage.
    CalcArrowPoints({X(1), y}, {X(9), y}, outline, 12, 12, 50);
    ASSERT_EQ(outline.size(), 7u);
    // The midpoint of that side lies well off the shaft, so the shaft test alone could not find
    // it.
    const TPoint side{(outline[4].X + outline[3].X) / 2, (outline[4].Y + outline[3].Y) / 2};
    EXPECT_EQ(arrows->PointAtScreen(side.X, side.Y), 0);
    // Halfway up the short arrow, 2 pixels aside finds index 1 and 5 pixels aside finds nothing.
    EXPECT_EQ(arrows->PointAtScreen(X(5) + 2, (Y(1) + Y(3)) / 2), 1);
    EXPECT_EQ(arrows->PointAtScreen(X(5) + 5, (Y(1) + Y(3)) / 2), -1);
    // In 3D the outline polygon answers.
    chart.SetView3D(true);
    chart.Draw();
    TPoint start, end;
    // The ends and the depth are taken from the series, so the outline is worked out from the same
    // input as the arrow.
    arrows->ArrowEnds(0, start, end);
    chart.Canvas().CalcArrowPoints3D(start, end, outline, arrows->MiddleZ, 12, 12, 50);
    // Averaging four outline corners gives a point away from the edges, where rounding cannot
    // decide the result.
    const TPoint inside{(outline[0].X + outline[1].X + outline[2].X + outline[6].X) / 4,
                        (outline[0].Y + outline[1].Y + outline[2].Y + outline[6].Y) / 4};
    EXPECT_EQ(arrows->PointAtScreen(inside.X, inside.Y), 0);
}

TEST_F(ArrowTest, TheHeadSizesLiveInThePointer)
{
    auto* arrows = Add<TArrowSeries>("Arrows");
    // A width of 0 is raised to 1, while the height of 9 below is kept and can be read back from
    // the pointer.
    arrows->SetArrowWidth(0);
    EXPECT_EQ(arrows->ArrowWidth(), 1) << "sizes stay at least 1";
    arrows->SetArrowHeight(9);
    EXPECT_EQ(arrows->Pointer().VertSize(), 9);
    EXPECT_EQ(arrows->ArrowPercent(), 50);
    EXPECT_TRUE(arrows->XValues()->DateTime());
    EXPECT_TRUE(arrows->EndXValues()->DateTime());
    EXPECT_FALSE(arrows->EndYValues()->DateTime());
    // The start lists are the series' own X and Y lists, not copies: the pointers are equal.
    EXPECT_EQ(arrows->StartXValues(), arrows->XValues());
    EXPECT_EQ(arrows->StartYValues(), arrows->YValues());
    EXPECT_FALSE(arrows->Pointer().InflateMargins());
    EXPECT_FALSE(arrows->ComputeVisiblePoints);
    EXPECT_EQ(arrows->GetEditorClassName(), "TArrowSeriesEditor");
    auto* other = Add<TArrowSeries>("Other");
    other->SetArrowPercent(20);
    other->SetFill2D(true);
    // The percentage was 50 and Fill2D had not been set, so both values after this must have come
    // from the other series.
    arrows->AssignFormat(other);
    EXPECT_EQ(arrows->ArrowPercent(), 20);
    EXPECT_TRUE(arrows->Fill2D());
    EXPECT_TRUE(arrows->AcceptsSourceSeries(other));
    // Another arrow series is accepted as a source, but a plain point series is not.
    EXPECT_FALSE(arrows->AcceptsSourceSeries(Add<TPointSeries>("Points")));
    std::vector<std::string> styles;
    arrows->ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "Colors", "Marks", "Hollow", "No Border", "Gradient"}))
        << "no pointer styles";
}

TEST_F(ArrowTest, TheGalleryShowsThreeLargeHeadedArrows)
{
    auto* arrows = Add<TArrowSeries>("Arrows");
    arrows->SetGalleryLook();
    EXPECT_EQ(arrows->PointCount(), 3);
    EXPECT_EQ(arrows->ArrowWidth(), 12);
    EXPECT_EQ(arrows->ArrowHeight(), 12);
    for (int i = 0; i < 3; ++i) {
        // No sample arrow points left or down; an end may equal its start in one direction.
        EXPECT_GE(arrows->EndXValues()->GetValueAt(i), arrows->XValues()->GetValueAt(i));
        EXPECT_GE(arrows->EndYValues()->GetValueAt(i), arrows->YValues()->GetValueAt(i));
    }
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TArrowSeries::StaticClass(), 0);
    ASSERT_TRUE(type);
    EXPECT_EQ(*type->Description, "Arrow");
    EXPECT_EQ(*type->GalleryPage, "Extended");
    EXPECT_EQ(type->NumGallerySeries, 2);
}

TEST_F(ArrowTest, ArrowsSurviveTheStreamWithTheirEnds)
{
    auto* arrows = Add<TArrowSeries>("Arrows");
    arrows->AddArrow(1, 2, 3, 4, "a", clRed);
    arrows->AddArrow(5, 6, 7, 8);
    arrows->SetArrowPercent(35);
    arrows->SetFill2D(true);
    arrows->SetArrowWidth(11);
    // This and all other settings come before the chart is written, since the text is a snapshot.
    arrows->DataLoaded = true;
    const std::string text = ComponentTextOf(chart);
    TTestChart other;
    ReadComponentText(other, text);
    // The second chart starts without series, so the arrows read are its first. If the cast fails,
    // the message shows the whole text.
    auto* read = dynamic_cast<TArrowSeries*>(other.SeriesList().GetSeries(0));
    ASSERT_TRUE(read) << text;
    // Describe covers X, Y, colours and labels but not the arrow ends, so those are checked
    // separately, one value from each arrow.
    EXPECT_EQ(Describe(*read), Describe(*arrows));
    EXPECT_EQ(read->EndXValues()->GetValueAt(1), 7);
    EXPECT_EQ(read->EndYValues()->GetValueAt(0), 4);
    EXPECT_EQ(read->ArrowPercent(), 35);
    EXPECT_TRUE(read->Fill2D());
    EXPECT_EQ(read->ArrowWidth(), 11);
}

TEST(ArrowPixels, AnOutlineArrowLeavesItsHeadEmptyUntilFilled)
{
    // There is no fixture here; the TRealChart constructor starts the series modules itself.
    TRealChart real;
    auto* arrows = new TArrowSeries(&real.Chart);
    arrows->SetParentChart(&real.Chart);
    arrows->SetArrowWidth(30);
    arrows->SetArrowHeight(30);
    arrows->AddArrow(1, 5, 9, 5, "", clBlue);
    real.Paint();
    // The arrow points right, so its tip is at X 9. With a 30 by 30 head, 20 pixels behind the tip
    // the head reaches about 20/30 of 15, or 10 pixels, from the centre line. A probe 6 pixels
    // above it is therefore inside the head.
    const int tip = real.X(9), y = real.Y(5);
    EXPECT_EQ(real.Pixel(real.X(5), y), Rgb(clBlue)) << "the shaft";
    EXPECT_NE(real.Pixel(tip - 20, y - 6), Rgb(clBlue)) << "inside the head, beside the shaft";
    arrows->SetFill2D(true);
    // The picture is a finished bitmap, so the fill shows only after painting again.
    real.Paint();
    EXPECT_EQ(real.Pixel(tip - 20, y - 6), Rgb(clBlue));
    EXPECT_EQ(real.Pixel(real.X(5), y), Rgb(clBlue));
}

}  // namespace
