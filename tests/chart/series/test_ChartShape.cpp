// Shape series: the corner points in axis values or pixels, the fourteen figures flat and in
// 3D, the text inside them, clicks, the gallery, copying and the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/SeriesShape.h"
#include "support_AxisChart.h"

using namespace seriestest;

namespace {

// Draws shape series on a recording chart and compares the calls, corner values and click results
// with positions worked out from the axes. Box and PixelBox build the two kinds of shape used
// here, one placed in axis values and one in pixels; Drawn then filters the recorded calls of the
// shape's group by name. Tests that go through the figures free a shape before adding the next, so
// the calls found belong to a single series. The copy and stream tests compare a second shape with
// the first, and the last test checks painted pixels.
class ChartShapeTest : public AxisChartTest {
protected:
    // A shape from (2, 2) to (8, 6) in axis values.
    TChartShape* Box(TChartShapeStyle style)
    {
        auto* shape = Add<TChartShape>("Shape");
        shape->SetStyle(style);
        shape->SetX0(2);
        shape->SetY0(2);
        shape->SetX1(8);
        shape->SetY1(6);
        return shape;
    }
    // One with pixel corners.
    TChartShape* PixelBox(TChartShapeStyle style, int x0, int y0, int x1, int y1)
    {
        auto* shape = Add<TChartShape>("Shape");
        // With xysPixels the corners are screen positions, so no axis scale enters the expected
        // numbers. Point 0 gets (x0, y0) and point 1 gets (x1, y1).
        shape->SetXYStyle(xysPixels);
        shape->SetStyle(style);
        shape->SetX0(x0);
        shape->SetY0(y0);
        shape->SetX1(x1);
        shape->SetY1(y1);
        return shape;
    }
};

// Names of the calls that count as part of a figure, flat and 3D alike. Text calls are left out,
// so a shape's text does not disturb the comparison, while a figure drawn with the wrong one of
// these calls still shows up.
const std::set<std::string> kFigureCalls{"Rectangle", "RoundRect", "Ellipse", "MoveTo", "LineTo", "Polygon",
                                         "RectangleAtZ", "EllipseWithZ", "TriangleWithZ", "PlaneFour3D",
                                         "Cube", "Pyramid"};

TEST_F(ChartShapeTest, ANewShapeIsAWhiteEllipseOverItsTwoDefaultPoints)
{
    // The default points are (0, 0) and (100, 100), so the axes are opened to that range for the
    // whole ellipse to fit. Pixels grow downwards, which is why its box starts at Y(100) and ends
    // at Y(0).
    chart.BottomAxis()->SetMinMax(0, 100);
    chart.LeftAxis()->SetMinMax(0, 100);
    auto* shape = Add<TChartShape>("Shape");
    EXPECT_EQ(Describe(*shape), "0:0 100:100");
    EXPECT_EQ(shape->Style(), chasCircle);
    EXPECT_EQ(shape->XYStyle(), xysAxis);
    EXPECT_EQ(shape->Brush().Color(), clWhite);
    EXPECT_EQ(shape->SeriesColor(), clWhite);
    chart.Draw();
    EXPECT_EQ(Drawn("Shape", kFigureCalls),
              std::vector<std::string>{"Ellipse(" + XYArgs(X(0), Y(100)) + "," + XYArgs(X(100), Y(0)) + ")"});
    // The series colour and the fill move together.
    shape->SetSeriesColor(clRed);
    EXPECT_EQ(shape->Brush().Color(), clRed);
}

TEST_F(ChartShapeTest, CornersOfAnEmptyShapeComeAsZeroPoints)
{
    auto* shape = Add<TChartShape>("Shape");
    // Reading a corner of an empty shape adds the zero points it needs: X1 needs point 1 and so
    // adds two, while Y0 needs point 0 and adds one. The shape is cleared between the reads
    // because the getters change it.
    shape->ClearPoints();
    EXPECT_EQ(shape->X1(), 0);
    EXPECT_EQ(Describe(*shape), "0:0 0:0");
    shape->ClearPoints();
    EXPECT_EQ(shape->Y0(), 0);
    EXPECT_EQ(shape->PointCount(), 1);
    shape->ClearPoints();
    // The flag is cleared first, so that finding it set below proves SetY1 did it. Writing Y1
    // creates both points, giving 0:0 0:7.
    shape->DataLoaded = false;
    shape->SetY1(7);
    EXPECT_EQ(Describe(*shape), "0:0 0:7");
    EXPECT_TRUE(shape->DataLoaded) << "written corners are stored with the chart";
    // Drawing and clicks read the corners without adding points.
    shape->ClearPoints();
    TRect corners;
    shape->GetShapePoints(corners);
    EXPECT_EQ(shape->PointCount(), 0);
    EXPECT_EQ(shape->PointAtScreen(0, 0), -1);
}

TEST_F(ChartShapeTest, TheXYStyleSaysHowCornersAreRead)
{
    chart.Draw();
    // Both corners have x = 10. GetShapeRectangle gives such a box one pixel of width, 10 to 11,
    // while the height, 20 to 50, stays as it is.
    auto* pixels = PixelBox(chasRectangle, 10, 20, 10, 50);
    TRect r;
    pixels->GetShapeRectangle(r);
    EXPECT_EQ(std::vector<int>({r.Left, r.Top, r.Right, r.Bottom}), std::vector<int>({10, 20, 11, 50}));
    EXPECT_FALSE(pixels->UsesAxes());
    chart.SetView3D(true);
    // CalcZOrder takes a slot by raising MaxZOrder. The same shape is asked twice, first with
    // pixel corners and then on the axes, so the one slot gained comes from the change of style.
    const int depthSlots = chart.MaxZOrder;
    pixels->CalcZOrder();
    EXPECT_EQ(chart.MaxZOrder, depthSlots) << "a pixel shape takes no depth slot";
    pixels->SetXYStyle(xysAxis);
    pixels->CalcZOrder();
    EXPECT_EQ(chart.MaxZOrder, depthSlots + 1);
    chart.SetView3D(false);

    auto* origin = Add<TChartShape>("Origin");
    origin->SetXYStyle(xysAxisOrigin);
    origin->SetX0(2);
    origin->SetY0(3);
    origin->SetX1(30);
    origin->SetY1(-20);
    origin->GetShapePoints(r);
    EXPECT_EQ(std::vector<int>({r.Left, r.Top, r.Right, r.Bottom}),
              std::vector<int>({X(2), Y(3), X(2) + 30, Y(3) - 20}))
        << "30 pixels right and 20 up from point 0";

    // xysAxis with a single point reads point 1 as a pixel offset.
    auto* single = Add<TChartShape>("Single");
    // With point 1 gone its values are taken as 0, so the offset is nothing and both corners fall
    // on point 0.
    single->DeletePoint(1);
    single->GetShapePoints(r);
    EXPECT_EQ(std::vector<int>({r.Left, r.Top, r.Right, r.Bottom}), std::vector<int>({X(0), Y(0), X(0), Y(0)}));
}

TEST_F(ChartShapeTest, PixelCornersFromHugeValuesStayOnTheScreenRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct TCase {
        // Values beyond the limit stop at 32767 on either side, NaN becomes 0 and fractions are
        // cut towards zero, -12.9 to -12. The limiting has to come before the conversion, since
        // turning NaN or a double outside the int range into an int is undefined in C++.
        double value;
        int pixel;
    } const cases[] = {{1e12, 32767}, {-1e300, -32767}, {inf, 32767}, {-inf, -32767}, {nan, 0}, {-12.9, -12}, {40000.5, 32767}};
    chart.Draw();
    for (const TCase& c : cases) {
        auto* shape = PixelBox(chasRectangle, 0, 0, 0, 0);
        shape->SetX0(c.value);
        shape->SetY1(c.value);
        TRect r;
        shape->GetShapePoints(r);
        EXPECT_EQ(r.Left, c.pixel) << c.value;
        EXPECT_EQ(r.Bottom, c.pixel) << c.value;
        // As an offset from point 0 on the axes; the far corner stays within the range too.
        shape->SetXYStyle(xysAxisOrigin);
        shape->SetX0(5);
        // The limit applies to the sum as well. If X(5) were 200, an offset of 32767 would give
        // 32967 and be held at 32767, while -32767 would give -32567.
        shape->SetX1(c.value);
        shape->GetShapePoints(r);
        EXPECT_EQ(r.Left, X(5));
        EXPECT_EQ(r.Right, std::clamp(X(5) + c.pixel, -32767, 32767)) << "as an offset: " << c.value;
        chart.Draw();  // and the drawing does not trip over it
        FreeComponent(shape);
    }
}

TEST_F(ChartShapeTest, OnlyATwoPointShapeInsideTheChartDraws)
{
    auto* shape = Box(chasRectangle);
    chart.Draw();
    EXPECT_EQ(Drawn("Shape", kFigureCalls).size(), 1u);
    // The extra point gets index 2, and while it is there the shape draws nothing. DeletePoint(2)
    // brings back the two corners and leaves the position as the sole reason for the next empty
    // result.
    shape->AddPointXY(5, 5);
    chart.Draw();
    EXPECT_TRUE(Drawn("Shape", kFigureCalls).empty()) << "a third point";
    shape->DeletePoint(2);
    shape->SetX0(20);
    shape->SetX1(30);
    chart.Draw();
    EXPECT_TRUE(Drawn("Shape", kFigureCalls).empty()) << "wholly outside the chart rectangle";
}

TEST_F(ChartShapeTest, TheFourteenFiguresFlat)
{
    // The probe is there so that the chart has been drawn with a shape on the axes before pixel
    // positions are read. T is Y(6), the higher value, because pixels grow downwards.
    auto* probe = Box(chasRectangle);
    chart.Draw();
    const int L = X(2), R = X(8), T = Y(6), B = Y(2), mx = (L + R) / 2, my = (T + B) / 2;
    FreeComponent(probe);
    auto line = [](int x0, int y0, int x1, int y1) {
        return std::vector<std::string>{"MoveTo(" + XYArgs(x0, y0) + ")", "LineTo(" + XYArgs(x1, y1) + ")"};
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The crossing lines end one pixel past the box: B + 1 down, R + 1 across, and T - 1 for the
    // diagonal that climbs. The single vertical and sloping lines in the table end on the box
    // itself, so the two cases are not interchangeable.
    const auto cross = join(line(mx, T, mx, B + 1), line(L, my, R + 1, my));
    const auto diagonals = join(line(L, T, R + 1, B + 1), line(L, B, R + 1, T - 1));
    const std::string up = "Polygon([" + PointArg(L, B) + " " + PointArg(mx, T) + " " + PointArg(R, B) + "])";
    const std::string down = "Polygon([" + PointArg(L, T) + " " + PointArg(mx, B) + " " + PointArg(R, T) + "])";
    // One row for each figure, in the order of the enumeration, as the loop uses the style as the
    // index; a new style needs its row in the same place. Without 3D a cube comes out as a
    // rectangle and the pyramids as triangles, and the star is the cross followed by the
    // diagonals. The cube's rectangle stops at R, B, the plain one at R + 1, B + 1.
    const std::vector<std::vector<std::string>> expected{
        {"Rectangle(" + XYArgs(L, T) + "," + XYArgs(R + 1, B + 1) + ")"},
        {"Ellipse(" + XYArgs(L, T) + "," + XYArgs(R, B) + ")"},
        line(mx, T, mx, B),
        line(L, my, R + 1, my),
        {up},
        {down},
        line(L, B, R, T),  // from point 0 (2, 2) to point 1 (8, 6)
        {"Polygon([" + PointArg(L, my) + " " + PointArg(mx, T) + " " + PointArg(R, my) + " " + PointArg(mx, B) + "])"},
        {"Rectangle(" + XYArgs(L, T) + "," + XYArgs(R, B) + ")"},
        cross,
        diagonals,
        join(cross, diagonals),
        {up},
        {down},
    };
    for (int style = chasRectangle; style <= chasInvertPyramid; ++style) {
        auto* shape = Box(static_cast<TChartShapeStyle>(style));
        chart.Draw();
        EXPECT_EQ(Drawn("Shape", kFigureCalls), expected[static_cast<std::size_t>(style)])
            << EnumTypeInfo(TChartShapeStyle{}).Name(style);
        FreeComponent(shape);
    }
    auto* round = Box(chasRectangle);
    round->SetRoundRectangle(true);
    chart.Draw();
    EXPECT_EQ(Drawn("Shape", kFigureCalls), std::vector<std::string>{"RoundRect(" + XYArgs(L, T) + "," + XYArgs(R, B) + ",12,12)"});
    FreeComponent(round);
    // A line keeps its direction: from (8, 2) back to (2, 6).
    auto* back = Box(chasLine);
    back->SetX0(8);
    back->SetX1(2);
    chart.Draw();
    EXPECT_EQ(Drawn("Shape", kFigureCalls), line(R, B, L, T));
}

TEST_F(ChartShapeTest, TheFourteenFiguresIn3D)
{
    chart.SetView3D(true);
    // The probe's depths are copied before it is freed. They hold for the shapes in the loop
    // because each of those is again the sole series on the chart.
    auto* probe = Box(chasRectangle);
    chart.Draw();
    const int L = X(2), R = X(8), T = Y(6), B = Y(2), mx = (L + R) / 2, my = (T + B) / 2;
    const int z = probe->MiddleZ, z0 = probe->StartZ, z1 = probe->EndZ;
    const std::string zs = std::to_string(z), range = std::to_string(z0) + "," + std::to_string(z1);
    FreeComponent(probe);
    const std::vector<std::string> twoLines{"MoveTo", "LineTo", "MoveTo", "LineTo"};
    // Flat figures are placed at the middle depth, while the cube and the pyramids run from StartZ
    // to EndZ. Cube takes left, right, top, bottom, unlike the corner pairs of the others. The
    // inverted pyramid is the same call with B and T exchanged. Lines are listed by name alone.
    const std::vector<std::vector<std::string>> expected{
        {"RectangleAtZ(" + XYArgs(L, T) + "," + XYArgs(R, B) + "," + zs + ")"},
        {"EllipseWithZ(" + XYArgs(L, T) + "," + XYArgs(R, B) + "," + zs + ")"},
        {"MoveTo", "LineTo"},
        {"MoveTo", "LineTo"},
        {"TriangleWithZ(" + PointArg(L, B) + "," + PointArg(mx, T) + "," + PointArg(R, B) + "," + zs + ")"},
        {"TriangleWithZ(" + PointArg(L, T) + "," + PointArg(mx, B) + "," + PointArg(R, T) + "," + zs + ")"},
        {"MoveTo", "LineTo"},
        {"PlaneFour3D(" + PointArg(L, my) + "," + PointArg(mx, T) + "," + PointArg(R, my) + "," + PointArg(mx, B) + "," + zs + ")"},
        {"Cube(" + std::to_string(L) + "," + std::to_string(R) + "," + std::to_string(T) + "," + std::to_string(B) + "," +
         range + ",true,0)"},
        twoLines,
        twoLines,
        {"MoveTo", "LineTo", "MoveTo", "LineTo", "MoveTo", "LineTo", "MoveTo", "LineTo"},
        {"Pyramid(true," + XYArgs(L, T) + "," + XYArgs(R, B) + "," + range + ",true)"},
        {"Pyramid(true," + XYArgs(L, B) + "," + XYArgs(R, T) + "," + range + ",true)"},
    };
    for (int style = chasRectangle; style <= chasInvertPyramid; ++style) {
        auto* shape = Box(static_cast<TChartShapeStyle>(style));
        chart.Draw();
        std::vector<std::string> drawn;
        // MoveTo and LineTo are cut to their six letters, so the positions of lines are not
        // compared here; rfind with start 0 tests for a prefix. The star still has to show four
        // pairs.
        for (const std::string& call : Drawn("Shape", kFigureCalls))
            drawn.push_back(call.rfind("MoveTo", 0) == 0 || call.rfind("LineTo", 0) == 0 ? call.substr(0, 6) : call);
        EXPECT_EQ(drawn, expected[static_cast<std::size_t>(style)]) << EnumTypeInfo(TChartShapeStyle{}).Name(style);
        FreeComponent(shape);
    }
    // Hollow solids keep their sides light; a pixel shape stays flat in a 3D chart.
    auto* hollow = Box(chasCube);
    hollow->SetTransparent(true);
    chart.Draw();
    // The size is asserted before element 0 is read. The flag before the closing 0 is true for the
    // solid cube in the table above and false for the hollow one.
    ASSERT_EQ(Drawn("Shape", {"Cube"}).size(), 1u);
    EXPECT_NE(Drawn("Shape", {"Cube"})[0].find("false,0)"), std::string::npos);
    FreeComponent(hollow);
    PixelBox(chasCircle, 50, 60, 150, 120);
    chart.Draw();
    EXPECT_EQ(Drawn("Shape", kFigureCalls), std::vector<std::string>{"Ellipse(50,60,150,120)"});
}

TEST_F(ChartShapeTest, TheBrushFollowsTransparentClearAndTheDefaultColour)
{
    auto* shape = Box(chasRectangle);
    shape->SetSeriesColor(clRed);
    chart.Draw();
    // Looks through the latest recording each time it is called, so it has to follow a Draw. If no
    // rectangle was drawn it returns an empty record.
    auto figure = [&] {
        for (const TRecordedCall& call : enginetest::GroupCalls(chart.Recording().Calls, "Shape"))
            if (call.Name == "Rectangle") return call;
        return TRecordedCall{};
    };
    EXPECT_EQ(figure().BrushColor, clRed);
    EXPECT_EQ(figure().BrushStyle, bsSolid);
    shape->SetTransparent(true);
    chart.Draw();
    EXPECT_EQ(figure().BrushStyle, bsClear);
    shape->SetTransparent(false);
    shape->Brush().SetColor(clDefault);
    chart.Draw();
    EXPECT_EQ(figure().BrushColor, chart.ColorFromPalette(shape->GetSeriesIndex()));
}

TEST_F(ChartShapeTest, TextLinesArePlacedByTheAlignments)
{
    auto* shape = PixelBox(chasRectangle, 0, 50, 200, 150);
    shape->Text().Add("a");
    shape->Text().Add("bb");
    shape->Text().Add("ccc");
    const int h = chart.Recording().LineHeight, w = chart.Recording().CharWidth;
    ASSERT_EQ(h, 13);
    // The box is 0 to 200 across and 50 to 150 down. Centred lines start half their own width left
    // of 100, left ones start 5 pixels in, and right ones end 5 pixels short of 200. Bottom text
    // begins at 150 - 3 * 13 = 111, so its lines stand at 111, 124 and 137.
    struct TCase {
        TAlignment alignment;
        TDuvVertAlign vertical;
        int firstTop;
        std::vector<int> xs;
    } const cases[] = {
        {taCenter, vaCenter, 100 - 20, {100 - w / 2, 100 - w, 100 - 3 * w / 2}},  // 100 - round(19.5) = 80
        {taLeftJustify, vaTop, 50, {5, 5, 5}},
        {taRightJustify, vaBottom, 150 - 3 * h, {200 - 1 - w - 4, 200 - 1 - 2 * w - 4, 200 - 1 - 3 * w - 4}},
    };
    for (const TCase& c : cases) {
        shape->SetAlignment(c.alignment);
        shape->SetVertAlign(c.vertical);
        chart.Draw();
        const std::vector<std::string> expected{
            "TextOut(" + XYArgs(c.xs[0], c.firstTop) + ",\"a\")", "TextOut(" + XYArgs(c.xs[1], c.firstTop + h) + ",\"bb\")",
            "TextOut(" + XYArgs(c.xs[2], c.firstTop + 2 * h) + ",\"ccc\")"};
        EXPECT_EQ(Drawn("Shape", {"TextOut", "TextOut3D"}), expected) << static_cast<int>(c.alignment);
    }
    // On the axes the text goes out at the front depth.
    shape->SetXYStyle(xysAxis);
    // The old pixel corners would now be read as axis values, so the corners are set again within
    // the axis range.
    shape->SetX0(2);
    shape->SetY0(2);
    shape->SetX1(8);
    shape->SetY1(6);
    chart.Draw();
    const std::vector<std::string> calls = Drawn("Shape", {"TextOut", "TextOut3D"});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].rfind("TextOut3D(", 0), 0u);
}

TEST_F(ChartShapeTest, TextInTheFillColourIsSwappedForAReadableOne)
{
    struct TCase {
        // The swap happens when the font colour equals the fill: black on black is written in
        // white, red on red in black. Blue on red differs and is left as it is.
        TColor series, font, written;
    } const cases[] = {{clBlack, clBlack, clWhite}, {clRed, clRed, clBlack}, {clRed, clBlue, clBlue}};
    for (const TCase& c : cases) {
        auto* shape = PixelBox(chasRectangle, 10, 10, 100, 100);
        shape->Text().Add("x");
        shape->SetSeriesColor(c.series);
        shape->Font().SetColor(c.font);
        // Called directly, without drawing the chart, so the canvas font read next still holds the
        // colour the text was written in.
        shape->DrawText({10, 10, 100, 100});
        EXPECT_EQ(chart.Canvas().Font().Color(), c.written) << c.series << " " << c.font;
        EXPECT_EQ(shape->Font().Color(), c.font) << "the setting stays";
        FreeComponent(shape);
    }
}

TEST_F(ChartShapeTest, EachFigureAnswersClicksOnItsOwnArea)
{
    chart.Draw();
    // Corners (100, 100) and (200, 160): middle (150, 130).
    struct TCase {
        TChartShapeStyle style;
        // The first point has to hit and the second to miss. The rectangle's edges count: it takes
        // (200, 160) and refuses x = 201. For the circle, (102, 102) is inside the box but not the
        // ellipse, as (48/50)^2 + (28/30)^2 is about 1.79, above 1. The cross answers in its whole
        // box, since (190, 110) lies on neither arm.
        TPoint in, out;
    } const cases[] = {
        {chasRectangle, {200, 160}, {201, 130}},   {chasCircle, {150, 130}, {102, 102}},
        {chasVertLine, {150, 120}, {151, 120}},    {chasHorizLine, {120, 130}, {120, 131}},
        {chasTriangle, {150, 110}, {105, 155}},    {chasInvertTriangle, {150, 150}, {105, 105}},
        {chasLine, {150, 130}, {150, 133}},        {chasDiamond, {150, 130}, {105, 105}},
        {chasCube, {100, 100}, {99, 99}},          {chasCross, {190, 110}, {201, 161}},
        {chasDiagCross, {110, 150}, {100, 99}},    {chasStar, {150, 130}, {99, 130}},
        {chasPyramid, {150, 110}, {105, 155}},     {chasInvertPyramid, {150, 150}, {105, 105}},
    };
    for (const TCase& c : cases) {
        auto* shape = PixelBox(c.style, 100, 100, 200, 160);
        const std::string name = EnumTypeInfo(TChartShapeStyle{}).Name(c.style);
        EXPECT_EQ(shape->PointAtScreen(c.in.X, c.in.Y), 0) << name;
        EXPECT_EQ(shape->PointAtScreen(c.out.X, c.out.Y), -1) << name;
        FreeComponent(shape);
    }
}

TEST_F(ChartShapeTest, SubGalleryStylesPickTheFigureOrToggleTheFill)
{
    auto* shape = Add<TChartShape>("Shape");
    std::vector<std::string> names;
    shape->ListSubGalleryStyles([&](const std::string& name) { names.push_back(name); });
    EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Rectangle", "Vert.Line", "Horiz.Line", "Ellipse", "Down Tri.",
                                               "Line", "Diamond", "Cube", "Cross", "Diag.Cross", "Star", "Pyramid",
                                               "Inv. Pyramid", "Hollow"}));
    // Index 0 of the names is Normal, so gallery style i matches styles[i - 1]: 4, Ellipse, gives
    // styles[3], chasCircle.
    const TChartShapeStyle styles[] = {chasRectangle, chasVertLine, chasHorizLine, chasCircle, chasInvertTriangle,
                                       chasLine, chasDiamond, chasCube, chasCross, chasDiagCross, chasStar,
                                       chasPyramid, chasInvertPyramid};
    for (int i = 1; i <= 13; ++i) {
        // The shape is put back to a triangle first. That style is not in the list, so a call that
        // changes nothing cannot pass by holding on to the previous figure.
        shape->SetStyle(chasTriangle);
        shape->ApplySubGalleryStyle(i);
        EXPECT_EQ(shape->Style(), styles[i - 1]) << i;
    }
    shape->ApplySubGalleryStyle(14);
    EXPECT_TRUE(shape->Transparent());
    shape->ApplySubGalleryStyle(14);
    EXPECT_FALSE(shape->Transparent()) << "twice leaves it as it was";
    // 15 is past the last name and 0 is the normal look; neither touches the figure, which is
    // still the one index 13 set.
    shape->ApplySubGalleryStyle(15);
    shape->ApplySubGalleryStyle(0);
    EXPECT_EQ(shape->Style(), chasInvertPyramid);
}

TEST_F(ChartShapeTest, TheGalleryLookAndTheRegistration)
{
    auto* first = Add<TChartShape>("First");
    auto* second = Add<TChartShape>("Second");
    // The look depends on which of the two shapes asks for it: the first becomes the triangle with
    // 123, the second the circle with abc.
    first->SetGalleryLook();
    second->SetGalleryLook();
    EXPECT_EQ(first->Style(), chasTriangle);
    EXPECT_EQ(first->Text().Text(), "123\r\n");
    EXPECT_EQ(second->Style(), chasCircle);
    EXPECT_EQ(second->Text().Text(), "abc\r\n");
    EXPECT_EQ(second->X0(), 10);
    EXPECT_EQ(second->X1(), 50);
    EXPECT_EQ(first->Font().Color(), static_cast<TColor>(0x00FFFF));
    EXPECT_EQ(first->Font().Size(), 12);
    EXPECT_TRUE(first->Font().Style().Contains(fsBold));
    EXPECT_EQ(first->Brush().Color(), clDefault);
    EXPECT_EQ(first->PointCount(), 2);
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TChartShape::StaticClass(), 0);
    ASSERT_TRUE(type);
    EXPECT_EQ(*type->Description, "Shape");
    EXPECT_EQ(*type->GalleryPage, "Standard");
    EXPECT_EQ(type->NumGallerySeries, 2);
    // Samples alone on a chart are the two default points.
    TChartShape alone(nullptr);
    alone.ClearPoints();
    // Five samples are asked for, yet two points come back; with a third the shape would draw
    // nothing.
    alone.AddRandomSamples(5, false);
    EXPECT_EQ(Describe(alone), "0:0 100:100");
    EXPECT_EQ(alone.GetEditorClassName(), "TChartShapeEditor");
    EXPECT_TRUE(first->AcceptsSourceSeries(second));
    EXPECT_FALSE(first->AcceptsSourceSeries(Add<TTestSeries>("Other")));
}

TEST_F(ChartShapeTest, TheLegendSymbolIsTheFlatFigure)
{
    chart.SetView3D(true);
    auto* shape = Box(chasDiamond);
    // Drops the calls recorded so far, so the polygon found is the symbol's. The box from (10, 20)
    // to (30, 30) has its middle at (20, 25), which gives the left, top, right and bottom tips in
    // turn. The chart is in 3D, where the series itself would use PlaneFour3D.
    chart.Recording().Clear();
    shape->PaintLegendSymbol(0, {10, 20, 30, 30});
    EXPECT_EQ(chart.Recording().Texts("Polygon"), std::vector<std::string>{"Polygon([10:25 20:20 30:25 20:30])"});
}

TEST_F(ChartShapeTest, CopyingTakesTextCornersAndLook)
{
    auto* a = Box(chasStar);
    a->Text().Add("hello");
    a->SetXYStyle(xysAxisOrigin);
    a->SetAlignment(taRightJustify);
    a->SetVertAlign(vaBottom);
    a->SetRoundRectangle(true);
    a->SetTransparent(true);
    a->Font().SetSize(15);
    auto* b = Add<TChartShape>("B");
    b->Assign(a);
    EXPECT_EQ(b->Text().Text(), "hello\r\n");
    EXPECT_EQ(b->XYStyle(), xysAxisOrigin);
    EXPECT_EQ(b->Style(), chasStar);
    EXPECT_EQ(b->Alignment(), taRightJustify);
    EXPECT_EQ(b->VertAlign(), vaBottom);
    EXPECT_TRUE(b->RoundRectangle());
    EXPECT_TRUE(b->Transparent());
    EXPECT_EQ(b->Font().Size(), 15);
    EXPECT_EQ(Describe(*b), Describe(*a));
}

TEST_F(ChartShapeTest, TheStreamHoldsTheShapeInItsPropertyOrder)
{
    auto* shape = Box(chasDiamond);
    shape->SetAlignment(taLeftJustify);
    shape->SetSeriesColor(clRed);
    shape->Font().SetSize(14);
    shape->Text().Add("first");
    shape->Text().Add("second");
    shape->Pen().SetWidth(3);
    shape->SetRoundRectangle(true);
    shape->SetTransparent(true);
    shape->SetVertAlign(vaTop);
    shape->SetXYStyle(xysAxisOrigin);
    shape->SetX1(40);
    const std::string text = ComponentTextOf(chart);
    // Each search starts where the last name was found, so a name that stands only earlier in the
    // text is missed. The loop thus checks the order along with the presence.
    std::size_t at = 0;
    for (const char* name : {"Alignment = ", "Brush.Color", "Font.", "Text.Strings", "Pen.Width", "RoundRectangle = ",
                             "Style = ", "Transparent = ", "VertAlign = ", "XYStyle = ", "X0 = ", "X1 = ", "Y0 = ",
                             "Y1 = "}) {
        const std::size_t found = text.find(name, at);
        ASSERT_NE(found, std::string::npos) << name << " after " << at << " in\n" << text;
        at = found;
    }
    TTestChart other;
    ReadComponentText(other, text);
    auto* read = dynamic_cast<TChartShape*>(other.SeriesList().GetSeries(0));
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(Describe(*read), Describe(*shape));
    EXPECT_EQ(read->Style(), chasDiamond);
    EXPECT_EQ(read->Alignment(), taLeftJustify);
    EXPECT_EQ(read->VertAlign(), vaTop);
    EXPECT_EQ(read->XYStyle(), xysAxisOrigin);
    EXPECT_TRUE(read->RoundRectangle());
    EXPECT_TRUE(read->Transparent());
    EXPECT_EQ(read->Text().Text(), "first\r\nsecond\r\n");
    EXPECT_EQ(read->Font().Size(), 14);
    EXPECT_EQ(read->Pen().Width(), 3);
    EXPECT_EQ(read->Brush().Color(), clRed);
    EXPECT_EQ(read->X1(), 40);
}

TEST(ChartShapePixels, FiguresFillTheirAreaAndTheTextStaysReadable)
{
    TRealChart real;
    auto* circle = new TChartShape(&real.Chart);
    circle->SetParentChart(&real.Chart);
    circle->SetSeriesColor(clRed);
    circle->Pen().SetVisible(false);
    circle->SetX0(1);
    circle->SetY0(1);
    circle->SetX1(5);
    circle->SetY1(9);
    auto* box = new TChartShape(&real.Chart);
    box->SetParentChart(&real.Chart);
    box->SetStyle(chasRectangle);
    box->SetSeriesColor(clBlack);
    // Font and fill are both black, so the text has to be painted in another colour to be seen.
    box->Font().SetColor(clBlack);
    box->Font().SetSize(14);
    box->Font().SetStyle(TFontStyles{fsBold});
    box->Text().Add("WWW");
    box->SetX0(6);
    box->SetY0(2);
    box->SetX1(9.5);
    box->SetY1(8);
    real.Paint();
    EXPECT_EQ(real.At(3, 5), Rgb(clRed)) << "the ellipse's middle";
    EXPECT_NE(real.Pixel(real.X(1) + 2, real.Y(9) + 2), Rgb(clRed)) << "outside the ellipse, inside its rectangle";
    int white = 0, black = 0;
    // The scan stays 2 pixels inside the box to avoid its outline, and runs from Y(8) down to
    // Y(2). Pixels blended at the letters' edges count as neither colour, so the limits are loose:
    // some white, and still more black than white.
    for (int x = real.X(6) + 2; x < real.X(9.5) - 2; ++x)
        for (int y = real.Y(8) + 2; y < real.Y(2) - 2; ++y) {
            white += real.Pixel(x, y) == 0xFFFFFF;
            black += real.Pixel(x, y) == 0;
        }
    EXPECT_GT(white, 20) << "the black text turned white on the black fill";
    EXPECT_GT(black, white);
}

}  // namespace
