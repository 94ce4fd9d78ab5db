// Error point series: the drawing order for every view (both tables, every cell, negative
// angles), whiskers and crossbars as drawn, pens in the point colour, margins, hit tests and
// chart files with the six error lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvErrorPoint.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"

using seriestest::TTestChart;

namespace {

// Runs ErrorPointDrawOrder and spells the parts it writes as letters, first drawn first, so that
// an order can be compared as a word: "RTPBL" is the right whisker, top, pointer, bottom, left.
std::string OrderText(bool depth, bool flat, int rotation, int elevation)
{
    // The letters stand at the numeric values of TErrorPointPart, from left at 0 to the pointer at
    // 6. Reordering that enumeration means reordering this string too.
    static const char* const kNames = "LRTBFKP";  // K: back
    // Seven is the longest order, with the front and back whiskers. Without depth five entries are
    // filled, so the loop stops at the returned count and not at the array's end.
    TErrorPointPart order[7];
    const int n = ErrorPointDrawOrder(depth, flat, rotation, elevation, order);
    std::string text;
    for (int i = 0; i < n; ++i) text += kNames[order[i]];
    return text;
}

TEST(ErrorPointOrder, EveryCellOfBothTables)
{
    // Rows by rotation quarter, columns by elevation quarter; one angle inside each quarter.
    const int angles[4] = {45, 135, 225, 315};
    // Without depth two neighbouring rotation quarters share a row, hence the index r / 2 below:
    // 225 degrees is r = 2 and reads row 1, so with an elevation of 135 the order is "RTPBL".
    const char* const flat2D[2][4] = {{"RTPBL", "LTPBR", "LBPTR", "RBPTL"}, {"LTPBR", "RTPBL", "RBPTL", "LBPTR"}};
    // With depth each rotation quarter has its own row. Dropping K and F from row r leaves row r /
    // 2 of flat2D, and the two rows of such a pair differ just in which of K and F comes before
    // the pointer.
    const char* const with3D[4][4] = {{"RTKPFBL", "LTFPKBR", "LBFPKTR", "RBKPFTL"},
                                      {"RTFPKBL", "LTKPFBR", "LBKPFTR", "RBFPKTL"},
                                      {"LTFPKBR", "RTKPFBL", "RBKPFTL", "LBFPKTR"},
                                      {"LTKPFBR", "RTFPKBL", "RBFPKTL", "LBKPFTR"}};
    for (int r = 0; r < 4; ++r)
        for (int e = 0; e < 4; ++e) {
            EXPECT_EQ(OrderText(false, false, angles[r], angles[e]), flat2D[r / 2][e]) << r << "," << e;
            EXPECT_EQ(OrderText(true, false, angles[r], angles[e]), with3D[r][e]) << r << "," << e;
        }
}

TEST(ErrorPointOrder, EdgesFlatViewsAndNegativeAngles)
{
    struct Case {
        bool Depth, Flat;
        int Rotation, Elevation;
        const char* Expected;
    };
    // 200 degrees lies in the third rotation quarter and 100 in the second elevation quarter,
    // which is flat2D[1][1]. Negative angles lead to the same cells once 360 is added: -160
    // becomes 200, -260 becomes 100, and -45 becomes 315, the last row and column of with3D.
    const Case cases[] = {
        {false, true, 200, 100, "LBPTR"},    // flat or orthogonal: one order
        {true, true, 200, 100, "LBKPFTR"},
        {false, false, 200, 100, "RTPBL"},   // the worked example
        {false, false, 90, 90, "RTPBL"},     // quarter ends belong to the lower quarter
        {false, false, 180, 91, "LTPBR"},
        {false, false, 181, 271, "LBPTR"},
        {false, false, 360 + 45, 45, "RTPBL"},
        // Negative angles are the same views as their positive counterparts.
        {false, false, -160, 100, "RTPBL"},
        {false, false, 200, -260, "RTPBL"},
        {true, false, -45, -45, "LBKPFTR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderText(c.Depth, c.Flat, c.Rotation, c.Elevation), c.Expected)
            << c.Rotation << "," << c.Elevation;
    // The length shows that a negative angle neither loses nor adds a part: four whiskers and the
    // pointer make five.
    EXPECT_EQ(OrderText(false, false, -160, 100).size(), 5u);
}

// Puts one error series on two axes running from 0 to 100. Add fills in points, Calls draws, and
// Px, Py, X and Y turn data values into the pixels expected. The tests ask for those pixels after
// a draw, so that they match the layout that was drawn.
class ErrorPointTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The chart member already exists here; the series is created after the modules have
        // started.
        seriesexttest::StartSeriesExtModules();
        chart.LeftAxis()->SetMinMax(0, 100);
        chart.BottomAxis()->SetMinMax(0, 100);
        series = new TErrorPointSeries(&chart);
        series->SetName("Points");
        series->SetParentChart(&chart);
        // These are half sizes: the pointer's rectangle starts at x - 4, and the whiskers leave
        // from 4 pixels beside the centre.
        series->Pointer().SetHorizSize(4);
        series->Pointer().SetVertSize(4);
    }
    // The errors go in under the index that AddPointXY returns, so the point has to be added
    // first. They are given in axis units, not in pixels.
    int Add(double x, double y, double left, double right, double top, double bottom, TColor color = clDefault)
    {
        const int i = series->AddPointXY(x, y, {}, color);
        series->Errors()->Left()->SetValueAt(i, left);
        series->Errors()->Right()->SetValueAt(i, right);
        series->Errors()->Top()->SetValueAt(i, top);
        series->Errors()->Bottom()->SetValueAt(i, bottom);
        return i;
    }
    std::vector<TRecordedCall> Calls()
    {
        chart.Draw();
        return roundtest::SeriesCalls(chart, "Points");
    }
    // Px and Py give the length of a span of axis units, X and Y the position of a value. The
    // upper end of a whisker is therefore Y(50) - Py(30), as screen y grows downwards.
    int Px(double v) { return chart.BottomAxis()->CalcSizeValue(v); }
    int Py(double v) { return chart.LeftAxis()->CalcSizeValue(v); }
    int X(double v) { return chart.BottomAxis()->CalcPosValue(v); }
    int Y(double v) { return chart.LeftAxis()->CalcPosValue(v); }
    TTestChart chart;
    TErrorPointSeries* series = nullptr;
};

// M and L must spell a call exactly as the recorder does, without blanks, because the call lists
// are compared as strings.
std::string M(int x, int y) { return "MoveTo(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
std::string L(int x, int y) { return "LineTo(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

TEST_F(ErrorPointTest, FlatChartDrawsLeftBottomPointerTopRight)
{
    // Four different pens let the list of colours below tell which whisker a line belongs to.
    series->Errors()->Format()->Left()->SetColor(0x000011);
    series->Errors()->Format()->Bottom()->SetColor(0x000022);
    series->Errors()->Format()->Top()->SetColor(0x000033);
    series->Errors()->Format()->Right()->SetColor(0x000044);
    Add(50, 50, 10, 20, 30, 15);
    const std::vector<TRecordedCall> calls = Calls();
    const int x = X(50), y = Y(50);
    // A whisker is four calls: from the pointer's edge to the end of the error, then its crossbar,
    // 4 pixels to both sides. The rectangle ends at x + 5 and y + 5, one more than the half size.
    const std::vector<std::string> expected{
        M(x - 4, y), L(x - Px(10), y), M(x - Px(10), y - 4), L(x - Px(10), y + 4),
        M(x, y + 4), L(x, y + Py(15)), M(x - 4, y + Py(15)), L(x + 4, y + Py(15)),
        "PushTransform(\"SeriesPointer\")", "Rectangle(" + std::to_string(x - 4) + "," + std::to_string(y - 4) + "," + std::to_string(x + 5) + "," +
            std::to_string(y + 5) + ")",
        "PopTransform()", M(x, y - 4), L(x, y - Py(30)), M(x - 4, y - Py(30)), L(x + 4, y - Py(30)),
        M(x + 4, y), L(x + Px(20), y), M(x + Px(20), y - 4), L(x + Px(20), y + 4), "Unclip()"};
    EXPECT_EQ(roundtest::Texts(calls), expected);
    std::vector<TColor> pens;
    for (const TRecordedCall& c : calls)
        if (c.Name == "LineTo") pens.push_back(c.PenColor);
    // Stem and crossbar are one line each, so a colour appears twice for its whisker, in drawing
    // order.
    EXPECT_EQ(pens, (std::vector<TColor>{0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44}));
}

TEST_F(ErrorPointTest, CrossbarSizesAndWhiskersInsideThePointer)
{
    struct Case {
        int Size;
        TErrorWidthUnits Units;
        int Half;
    };
    // Half is the crossbar's reach to one side. Percentages are taken of the pointer's half size,
    // so 50 gives 2 and 100 gives 4. Size 0 gives the pointer's own 4, and pixels count per side:
    // 7 reaches 7 both ways.
    const Case cases[] = {{0, ewuPercent, 4}, {50, ewuPercent, 2}, {100, ewuPercent, 4}, {7, ewuPixels, 7}};
    // With the other three errors at zero, the crossbar looked for below is the top one.
    Add(50, 50, 0, 0, 30, 0);
    for (const Case& c : cases) {
        series->Errors()->SetSize(c.Size);
        series->Errors()->SetSizeUnits(c.Units);
        const std::vector<std::string> texts = roundtest::Texts(Calls());
        const int x = X(50), top = Y(50) - Py(30);
        EXPECT_NE(std::find(texts.begin(), texts.end(), M(x - c.Half, top)), texts.end()) << c.Size;
        EXPECT_NE(std::find(texts.begin(), texts.end(), L(x + c.Half, top)), texts.end()) << c.Size;
    }
    // An error whose pixels do not reach past the pointer draws nothing.
    series->ClearPoints();
    // Pixels divided by pixels per unit: at exactly 2 pixels a unit the error is 4.0 / 2 = 2
    // units, which ends on the pointer's edge and not past it.
    const double inside = 4.0 / chart.LeftAxis()->CalcSizeValue(1.0);
    Add(50, 50, 0, 0, inside, 0);
    // The pointer is a Rectangle call, so a LineTo here could come just from a whisker.
    EXPECT_EQ(roundtest::Count(roundtest::Texts(Calls()), "LineTo"), 0);
}

// A view turned to negative angles still shows every whisker.
TEST_F(ErrorPointTest, NegativeAnglesStillDrawEveryWhisker)
{
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    Add(50, 50, 10, 20, 30, 15);
    // The first pair has a negative rotation, the second a negative elevation, the third both:
    // -200 and -100 are the view of 160 and 260.
    for (const auto& [rotation, elevation] : {std::pair{-30, 340}, {345, -15}, {-200, -100}}) {
        chart.View3DOptions().SetRotation(rotation);
        chart.View3DOptions().SetElevation(elevation);
        const std::vector<std::string> texts = roundtest::Texts(Calls());
        EXPECT_EQ(roundtest::Count(texts, "LineTo"), 8) << rotation << "," << elevation;
    }
}

TEST_F(ErrorPointTest, SeriesColourColoursEveryWhisker)
{
    series->Errors()->SetSeriesColor(true);
    // The top whisker gets a pen colour of its own, which has to give way to the colour of the
    // point.
    series->Errors()->Format()->Top()->SetColor(0x000033);
    Add(30, 30, 10, 10, 10, 10, 0x00AA00);
    for (const TRecordedCall& c : Calls())
        if (c.Name == "LineTo") {
            EXPECT_EQ(c.PenColor, 0x00AA00);
        }
}

TEST_F(ErrorPointTest, MarginsFromTheOutermostPoints)
{
    Add(50, 50, 10, 20, 30, 15);
    chart.Draw();
    // The whisker must clearly outrun the pointer's 4 pixels, or the margins below could come from
    // the pointer instead.
    ASSERT_GT(Px(10), 10);
    int l = 0, r = 0, t = 0, b = 0;
    series->GetHorizMargins(l, r);
    series->GetVertMargins(t, b);
    // A margin is the whisker's length in pixels plus a few more: 2 at the sides, 3 above, 4
    // below. With Px(10) at 30 the left margin is 32.
    EXPECT_EQ(l, Px(10) + 2);
    EXPECT_EQ(r, Px(20) + 2);
    EXPECT_EQ(t, Py(30) + 3);
    EXPECT_EQ(b, Py(15) + 4);
    // Another point reaching further left with a smaller error decides the left margin.
    Add(20, 50, 5, 0, 0, 0);
    // The new point reaches 20 - 5 = 15, further left than 50 - 10 = 40, so its shorter whisker
    // counts. Clearing the results keeps the first answer from passing as the second.
    l = r = 0;
    series->GetHorizMargins(l, r);
    EXPECT_EQ(l, Px(5) + 2);
}

TEST_F(ErrorPointTest, HitTestsWhiskersButNeverZeroOrNegativeErrors)
{
    Add(50, 50, -10, 0, 30, 15);
    chart.Draw();
    const int x = X(50), y = Y(50);
    struct Case {
        int X, Y, Expected;
    };
    // 0 is the index of the one point, -1 means that nothing was hit. One pixel beside a whisker
    // still hits, three pixels beside it miss.
    const Case cases[] = {{x, y - Py(20), 0},     {x + 1, y - Py(30), 0}, {x, y + Py(10), 0},
                          {x - Py(5), y, -1},     {x + Px(5), y, -1},     {x + 3, y - Py(20), -1}};
    for (const Case& c : cases) EXPECT_EQ(series->PointAtScreen(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
}

// In an orthogonal 3D view the depth whiskers go between the bottom and top ones, the back one
// first, each in its own pen.
TEST(ErrorPoint3D, DepthWhiskersInTheirPlaceAndPens)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(true);
    chart.DepthAxis()->SetMinMax(0, 10);
    chart.LeftAxis()->SetMinMax(0, 10);
    chart.BottomAxis()->SetMinMax(0, 10);
    auto* s = new TErrorPoint3DSeries(&chart);
    s->SetName("Deep");
    s->SetParentChart(&chart);
    s->AddXYZ(5, 5, 5);
    // ListOf and PenOf number the parts as kNames does, and the colour follows from the number:
    // bottom is part 3 and gets 0x10 * 4 = 0x40.
    for (int part = 0; part < 6; ++part) {
        s->Errors()->ListOf(part)->SetValueAt(0, 3);
        s->Errors()->Format()->PenOf(part)->SetColor(static_cast<TColor>(0x10 * (part + 1)));
    }
    chart.Draw();
    // A depth whisker that stays inside the pointer would not be drawn, and its colours would be
    // absent from the list below.
    ASSERT_GT(chart.DepthAxis()->CalcSizeValue(3), s->Pointer().Depth());
    std::vector<TColor> pens;
    for (const TRecordedCall& c : roundtest::SeriesCalls(chart, "Deep"))
        if (c.Name == "LineTo") pens.push_back(c.PenColor);
    // Left, bottom, back, front, top, right; the pointer between back and front draws no lines.
    const std::vector<TColor> expected{0x10, 0x10, 0x40, 0x40, 0x60, 0x60, 0x50, 0x50, 0x30, 0x30, 0x20, 0x20};
    EXPECT_EQ(pens, expected);
}

TEST(ErrorPointFiles, SaveLoadSaveKeepsEveryErrorList)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        TChart chart;
        auto* flat = new TErrorPointSeries(&chart);
        flat->SetName("Flat1");
        flat->SetParentChart(&chart);
        flat->Errors()->SetSize(7);
        flat->Errors()->SetSizeUnits(ewuPixels);
        flat->Errors()->SetSeriesColor(true);
        flat->Errors()->Format()->Top()->SetWidth(3);
        for (int i = 0; i < 3; ++i) {
            flat->AddPointXY(i, 10 * i);
            // List number p holds p + 1 + i at point i, so lists swapped on the way through the
            // file show up: top is part 2 and holds 3, 4 and 5.
            flat->Errors()->Left()->SetValueAt(i, 1 + i);
            flat->Errors()->Right()->SetValueAt(i, 2 + i);
            flat->Errors()->Top()->SetValueAt(i, 3 + i);
            flat->Errors()->Bottom()->SetValueAt(i, 4 + i);
        }
        auto* deep = new TErrorPoint3DSeries(&chart);
        deep->SetName("Deep1");
        deep->SetParentChart(&chart);
        deep->Errors()->Format()->Back()->SetColor(0x123456);
        for (int i = 0; i < 2; ++i) {
            deep->AddXYZ(i, i, i);
            // The number names both list and point: 31 is part 3 at point 1.
            for (int part = 0; part < 6; ++part) deep->Errors()->ListOf(part)->SetValueAt(i, 10 * part + i);
        }
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        ASSERT_EQ(loaded.CountSeries(), 2);
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << text;
        auto* f = dynamic_cast<TErrorPointSeries*>(loaded.GetSeries(0));
        auto* d = dynamic_cast<TErrorPoint3DSeries*>(loaded.GetSeries(1));
        ASSERT_NE(f, nullptr);
        ASSERT_NE(d, nullptr);
        // Equal bytes would also come from a property left out of both saves, so the loaded values
        // are checked one by one as well.
        EXPECT_EQ(f->Errors()->Size(), 7);
        EXPECT_EQ(f->Errors()->SizeUnits(), ewuPixels);
        EXPECT_TRUE(f->Errors()->SeriesColor());
        EXPECT_EQ(f->Errors()->Format()->Top()->Width(), 3);
        EXPECT_EQ(d->Errors()->Format()->Back()->Color(), 0x123456);
        for (int i = 0; i < 3; ++i)
            for (int part = 0; part < 4; ++part)
                EXPECT_DOUBLE_EQ(f->Errors()->ErrorAt(part, i), part + 1 + i) << part;
        for (int i = 0; i < 2; ++i)
            for (int part = 0; part < 6; ++part) EXPECT_DOUBLE_EQ(d->Errors()->ErrorAt(part, i), 10 * part + i) << part;
    }
}

// A seed of the error series' fuzz target: crossbars of size -1, NaN and negative errors and a
// 3D series turned to negative angles.
TEST(ErrorPointFiles, FuzzSeedIsCurrentChart)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(-30);
    chart.View3DOptions().SetElevation(-20);
    auto* flat = new TErrorPointSeries(&chart);
    flat->SetName("Flat1");
    flat->SetParentChart(&chart);
    flat->Errors()->SetSize(-1);
    auto* deep = new TErrorPoint3DSeries(&chart);
    deep->SetName("Deep1");
    deep->SetParentChart(&chart);
    deep->SetDepthSize(1e300);
    for (int i = 0; i < 3; ++i) {
        flat->AddPointXY(i, i);
        deep->AddXYZ(i, i, i);
        for (int part = 0; part < 6; ++part) {
            // Point 0 gets NaN, point 1 gets -5 and point 2 gets 1e250, the same in each list.
            const double value = i == 0 ? std::numeric_limits<double>::quiet_NaN() : i == 1 ? -5 : 1e250;
            // The flat series has lists for parts 0 to 3; front and back, parts 4 and 5, go to the
            // 3D series alone.
            if (part < 4) flat->Errors()->ListOf(part)->SetValueAt(i, value);
            deep->Errors()->ListOf(part)->SetValueAt(i, value);
        }
    }
    seriesexttest::ExpectFuzzSeeds(chart, "fuzz_ErrorSeries", "error-points");
}

}  // namespace
