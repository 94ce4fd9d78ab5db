// The map series: shapes and points stay paired, extents and visibility, drawing on the recording
// canvas, marks (centroids judged by shapely), the hit test (judged by shapely's contains over a
// sample map), samples and the chart file.
#include <gtest/gtest.h>

#include <QImage>

#include <QTemporaryDir>
#include <climits>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/engine/DuvShape.h"
#include "chart/series-ext/DuvMapSeries.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

using seriestest::TTestChart;

namespace {

// Fixture of the map tests. GoogleTest builds a new object for each test, so a chart, its axes and
// its recording are not carried from one test into the next. Tests that need pixels add their map
// to this chart; tests of the lists and texts alone use a TMapSeries outside it.
class MapTest : public ::testing::Test {
public:
    // Runs after the chart member is constructed and before the test body, so the started modules
    // can be relied on in the bodies but not in the chart's own construction.
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    // Puts a new map into the fixture's chart. The name matters: the drawing tests pick this map's
    // calls out of the recording with SeriesCalls(chart, "Map1"), so a test that gives another
    // name must look for that one.
    TMapSeries* Add(const std::string& name = "Map1")
    {
        auto* series = seriestest::AddSeriesTo<TMapSeries>(chart);
        series->SetName(name);
        return series;
    }
    // A square shape from (x, y), side d, with a text.
    static TDuvPolygon* Square(TMapSeries* map, double x, double y, double d, const std::string& text, double z = 0)
    {
        // The shape is made through the map's own list, so its point exists before the outline,
        // text and Z are filled in. The corners go round from (x, y): point 0 is that corner, 1
        // has the larger x, 2 is opposite and 3 has the larger y. Tests recognise a square by
        // point 0 and change corners by these indices.
        TDuvPolygon* shape = map->Shapes()->AddPolygon();
        shape->AddXY(x, y);
        shape->AddXY(x + d, y);
        shape->AddXY(x + d, y + d);
        shape->AddXY(x, y + d);
        shape->SetText(text);
        shape->SetZ(z);
        return shape;
    }
    TTestChart chart;
};

// "text:firstX" of every shape, and whether shapes and points agree.
std::string Pairs(TMapSeries& map)
{
    std::string text;
    // A non-fatal check, since this helper returns a string: a mismatch is reported and the text
    // is still built for the caller's comparison.
    EXPECT_EQ(map.PointCount(), map.Shapes()->Count());
    for (int i = 0; i < map.Shapes()->Count(); ++i) {
        TDuvPolygon* shape = map.Shape(i);
        std::string label;
        // The label is read from the map's point and the text from the shape, so a point and a
        // shape that slipped out of step show up here even when their counts agree.
        map.GetStoredLabel(i, label);
        EXPECT_EQ(label, shape->Text());
        // The first X is cut to a whole number, which suits the squares at integer positions; an
        // outline with no points gives "-". A new shape without text therefore reads ":-", and
        // square B at x = 1 reads "B:1".
        const std::string first = shape->Points().PointCount() ? std::to_string(static_cast<int>(shape->Points().GetXValue(0))) : "-";
        text += (text.empty() ? "" : " ") + label + ":" + first;
    }
    return text;
}

// Runs one change of the points or of the shapes on a fresh map and compares the pairs left
// afterwards. The changes come from both sides, because either list may be the one a caller edits
// and the other has to follow.
TEST_F(MapTest, ShapesAndPointsStayPaired)
{
    const struct {
        const char* Case;
        std::function<void(TMapSeries&)> Act;
        std::string Expected;
    } cases[] = {
        {"adding a point adds a shape", [](TMapSeries& m) { m.AddPointXY(0, 0, "F"); }, "A:0 B:1 C:2 D:3 E:4 F:-"},
        {"adding a shape adds a point", [](TMapSeries& m) { m.Shapes()->AddPolygon(); }, "A:0 B:1 C:2 D:3 E:4 :-"},
        {"deleting point 3", [](TMapSeries& m) { m.DeletePoint(3); }, "A:0 B:1 C:2 E:4"},
        {"deleting points 1..3", [](TMapSeries& m) { m.DeletePoints(1, 3); }, "A:0 E:4"},
        {"deleting past the end", [](TMapSeries& m) { m.DeletePoints(3, 10); }, "A:0 B:1 C:2"},
        {"swapping", [](TMapSeries& m) { m.SwapPoints(0, 4); }, "E:4 B:1 C:2 D:3 A:0"},
        {"freeing a shape", [](TMapSeries& m) { delete m.Shape(1); }, "A:0 C:2 D:3 E:4"},
        {"clearing", [](TMapSeries& m) { m.ClearPoints(); }, ""},
        {"clearing the shapes", [](TMapSeries& m) { m.Shapes()->Clear(); }, ""},
    };
    for (const auto& c : cases) {
        TMapSeries map;
        // Five unit squares A to E at x = 0 to 4 with Z = 0.0 to 0.4. Label, position and Z all
        // derive from the same index, so a value that stays behind when its shape moves can be
        // told from the right one.
        for (int i = 0; i < 5; ++i) Square(&map, i, 0, 1, std::string(1, static_cast<char>('A' + i)), i / 10.0);
        ASSERT_EQ(Pairs(map), "A:0 B:1 C:2 D:3 E:4");
        c.Act(map);
        EXPECT_EQ(Pairs(map), c.Expected) << c.Case;
        for (int i = 0; i < map.Shapes()->Count(); ++i) {
            // Z and text travel with their shapes.
            const std::string& text = map.Shape(i)->Text();
            // The letter gives back the Z the square was made with, wherever it now stands: D must
            // still have ('D' - 'A') / 10 = 0.3 after the points before it are deleted. The added
            // F and the shape without text were given no Z here and are passed over.
            if (text.size() == 1 && text[0] <= 'E') {
                EXPECT_DOUBLE_EQ(map.Shape(i)->Z(), (text[0] - 'A') / 10.0) << c.Case;
            }
        }
    }
}

// A shape stores its Z, colour and text in the map's lists, so a write through one side must be
// read back through the other. Transparency is the exception that moves a shape to a brush of its
// own.
TEST_F(MapTest, ShapePropertiesReadAndWriteTheMapsLists)
{
    TMapSeries map;
    Square(&map, 0, 0, 1, "A", 0.5);
    TDuvPolygon* b = Square(&map, 1, 0, 1, "B", 0.25);
    EXPECT_EQ(map.ZValues()->GetValueAt(1), 0.25);
    EXPECT_EQ(map.ZValues()->Name(), "Value");
    b->SetColor(clRed);
    EXPECT_EQ(map.StoredPointColor(1), clRed);
    EXPECT_EQ(b->Color(), clRed);
    // Without a colour of its own a shape reads the palette's colour of its Z.
    EXPECT_EQ(map.Shape(0)->Color(), map.GetPointColor(0));
    EXPECT_FALSE(map.Shape(0)->ColorStored());
    map.SetPointLabel(1, "changed");
    EXPECT_EQ(b->Text(), "changed");
    // Transparent: the brush in use is clear; writing takes the shape off the map's brush.
    EXPECT_FALSE(b->Transparent());
    // Shape B still uses the map's brush at this point, so clearing that brush alone makes it
    // transparent, and making it solid again undoes it.
    map.Brush().SetStyle(bsClear);
    EXPECT_TRUE(b->Transparent());
    map.Brush().SetStyle(bsSolid);
    // Writing the property on the shape ends the sharing: ParentBrush turns false and the clear
    // style lands in the shape's own brush, so the map's brush stays solid for the others.
    b->SetTransparent(true);
    EXPECT_FALSE(b->ParentBrush());
    EXPECT_EQ(b->Points().Brush().Style(), bsClear);
    EXPECT_TRUE(b->Transparent());
    // The map's setter writes to its shapes one by one, which is why shape 0, untouched until now,
    // also leaves the map's brush.
    map.SetTransparent(false);
    EXPECT_FALSE(b->Transparent());
    EXPECT_FALSE(map.Shape(0)->ParentBrush());
    // The internal series: no owner, its shape as tag, not in the legend.
    EXPECT_EQ(b->Points().Owner(), nullptr);
    // The tag holds the address of the shape, which leads from the internal series back to the
    // shape it belongs to.
    EXPECT_EQ(b->Points().Tag(), reinterpret_cast<std::intptr_t>(b));
    EXPECT_FALSE(b->Points().ShowInLegend());
}

TEST_F(MapTest, ExtentsAndVisibility)
{
    TMapSeries* map = Add();
    // A map without shapes reports 0 for its extents instead of the start values of a minimum or
    // maximum search.
    EXPECT_EQ(map->MinXValue(), 0);
    EXPECT_EQ(map->MaxYValue(), 0);
    // A covers 2..6 by 3..7 and B covers -5..-4 by 10..11, so the union is -5..6 by 3..11: each
    // square supplies two of the four limits.
    Square(map, 2, 3, 4, "A");
    Square(map, -5, 10, 1, "B");
    EXPECT_EQ(map->MinXValue(), -5);
    EXPECT_EQ(map->MaxXValue(), 6);
    EXPECT_EQ(map->MinYValue(), 3);
    EXPECT_EQ(map->MaxYValue(), 11);
    // An inactive outline no longer counts for the extents, so the minimum goes from B's -5 back
    // to A's 2.
    map->Shape(1)->Points().SetActive(false);
    EXPECT_EQ(map->MinXValue(), 2);
    map->Shape(1)->Points().SetActive(true);
    // In sphere mode the extents are those of the unit sphere, -1..1, whatever coordinates the
    // outlines hold.
    map->SetRenderMode(rm3D);
    EXPECT_EQ(map->MinXValue(), -1);
    EXPECT_EQ(map->MaxYValue(), 1);
    map->SetRenderMode(rmDefault);

    // Axis ranges 6..20 x 0..10: A touches at x = 6, B lies left of it.
    chart.BottomAxis()->SetMinMax(6, 20);
    chart.LeftAxis()->SetMinMax(0, 10);
    chart.SetClipPoints(true);
    EXPECT_TRUE(map->ShapeVisible(0));
    EXPECT_FALSE(map->ShapeVisible(1));
    // The comparison with the axis range is inclusive. A ends at x = 6, so it is visible on an
    // axis starting at 6 and hidden on one starting at 6.5.
    chart.BottomAxis()->SetMinMax(6.5, 20);
    EXPECT_FALSE(map->ShapeVisible(0));
    chart.SetClipPoints(false);
    EXPECT_TRUE(map->ShapeVisible(0));
    chart.SetClipPoints(true);
    // With clipping on and the axis still at 6.5..20, A would be hidden in flat mode. In sphere
    // mode its coordinates are not compared with the axis ranges in that way, so it counts as
    // visible.
    map->SetRenderMode(rm3D);
    EXPECT_TRUE(map->ShapeVisible(0));
}

// The three squares have Z values 0.9, 0.1 and 0.5, so the order by index (0, 1, 2) and the order
// by falling Z (0, 2, 1) differ. The first part checks the flat drawing with its pens and brushes,
// the second the order and depth in 3D.
TEST_F(MapTest, DrawingOrderPensAndBrushes)
{
    TMapSeries* map = Add();
    Square(map, 0, 0, 1, "A", 0.9);
    Square(map, 2, 0, 1, "B", 0.1);
    Square(map, 4, 0, 1, "C", 0.5);
    map->Shape(1)->SetColor(clNone);
    map->Shape(2)->SetParentPen(false);
    map->Shape(2)->GetPen()->SetColor(clGreen);
    map->Shape(2)->SetParentBrush(false);
    map->Shape(2)->GetBrush()->SetStyle(bsCross);
    map->Pen().SetColor(clBlue);
    chart.Draw();
    // Reads the recording anew at each call, so it must be called after the drawing it is to
    // describe. The count of three after the later drawings also shows that earlier calls are not
    // still in the list.
    auto polygons = [&] {
        std::vector<TRecordedCall> calls;
        for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Map1"))
            if (call.Name == "Polygon") calls.push_back(call);
        return calls;
    };
    std::vector<TRecordedCall> drawn = polygons();
    ASSERT_EQ(drawn.size(), 3u);
    // A polygon is recognised by its first vertex, the pixel of the square's corner (x, y). In the
    // recorded text it stands right after the bracket, so rfind with position 0 works as a test
    // for the beginning of the string.
    const int ax = map->ScreenPoints(0)[0].X, bx = map->ScreenPoints(1)[0].X;
    // 2D: index order.
    EXPECT_EQ(drawn[0].Args.rfind("[" + std::to_string(ax) + ":", 0), 0u);
    EXPECT_EQ(drawn[1].Args.rfind("[" + std::to_string(bx) + ":", 0), 0u);
    EXPECT_EQ(drawn[0].PenColor, clBlue);
    EXPECT_EQ(drawn[0].BrushColor, map->GetPointColor(0));
    // clNone: outlined, not filled.
    EXPECT_EQ(drawn[1].BrushStyle, bsClear);
    EXPECT_TRUE(drawn[1].PenVisible);
    // Own pen and brush.
    EXPECT_EQ(drawn[2].PenColor, clGreen);
    EXPECT_EQ(drawn[2].BrushStyle, bsCross);
    EXPECT_EQ(drawn[2].BrushColor, map->GetPointColor(2));
    // The map brush's top byte goes with the shape colour.
    map->Brush().SetColor(static_cast<TColor>(0x40000000 | clYellow));
    chart.Draw();
    // The top byte comes from the map's brush and the lower three from the shape's palette colour:
    // a shape colour of 0x00112233 is drawn as 0x40112233, and the yellow itself does not appear.
    EXPECT_EQ(polygons()[0].BrushColor, static_cast<TColor>(0x40000000 | (map->GetPointColor(0) & 0xFFFFFF)));
    // Back to the default before the 3D part, so that the brush colour set above does not carry on
    // into it.
    map->Brush().SetColor(clDefault);

    // 3D: by Z from the largest, each at the depth of its value.
    chart.SetView3D(true);
    chart.Draw();
    drawn = polygons();
    ASSERT_EQ(drawn.size(), 3u);
    const std::vector<int> order = {0, 2, 1};
    for (std::size_t k = 0; k < 3; ++k) {
        TPoint p;
        // The expected first vertex is the flat pixel projected at the depth of the shape's own
        // value. A wrong order or a wrong depth both change the text compared below.
        chart.Canvas().Project(map->ScreenPoints(order[k])[0].X, map->ScreenPoints(order[k])[0].Y, map->CalcZPos(order[k]), p);
        EXPECT_EQ(drawn[k].Args.rfind("[" + std::to_string(p.X) + ":" + std::to_string(p.Y), 0), 0u) << k << drawn[k].Args;
    }
    // In this mode the shapes lie flat at the middle depth even in a 3D chart. Shape 0 comes first
    // by index as well as by Z, so this check tells the depth and not the order.
    map->SetRenderMode(rm2D);
    chart.Draw();
    drawn = polygons();
    TPoint p;
    chart.Canvas().Project(map->ScreenPoints(0)[0].X, map->ScreenPoints(0)[0].Y, map->MiddleZ, p);
    EXPECT_EQ(drawn[0].Args.rfind("[" + std::to_string(p.X) + ":" + std::to_string(p.Y), 0), 0u) << drawn[0].Args;
}

// Shapes in a row share pens and brushes, and the canvas is not told them again: every kind of
// shape after every other still draws with its own.
TEST_F(MapTest, EveryShapeDrawsWithItsOwnPenAndBrushAfterAnyOther)
{
    // kKinds stands last and is the number of kinds: it bounds the loops and has no entry in
    // names.
    enum TKind { kParent, kOwnPen, kOwnBrush, kNoColour, kDot, kGlass, kKinds };
    const char* names[] = {"parent", "own pen", "own brush", "no colour", "dot", "glass"};
    TMapSeries* map = Add();
    map->Pen().SetColor(clBlue);
    std::vector<TKind> kinds;
    // Appends both members of each ordered pair, a then b, side by side: 6 x 6 pairs give 72
    // shapes. Each kind thus follows each kind, itself included, at least once, which is what a
    // pen or brush wrongly kept from the shape before would need to show.
    for (int a = 0; a < kKinds; ++a)
        for (int b = 0; b < kKinds; ++b) kinds.insert(kinds.end(), {static_cast<TKind>(a), static_cast<TKind>(b)});
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Twelve shapes to a row, 2 apart with a side of 1, so the squares do not touch. Index 13
        // lands at (2, 2).
        const double x = static_cast<double>(i % 12) * 2, y = static_cast<double>(i / 12) * 2;
        // A dot starts as an empty polygon and gets its single point in the switch below; the
        // other kinds start as a square and have one property changed.
        TDuvPolygon* shape = kinds[i] == kDot ? map->Shapes()->AddPolygon() : Square(map, x, y, 1, "", 0.01 * static_cast<double>(i));
        switch (kinds[i]) {
        case kOwnPen:
            shape->SetParentPen(false);
            shape->GetPen()->SetColor(clGreen);
            break;
        case kOwnBrush:
            shape->SetParentBrush(false);
            shape->GetBrush()->SetStyle(bsCross);
            break;
        case kNoColour: shape->SetColor(clNone); break;
        case kDot: shape->AddXY(x, y); break;
        case kGlass: shape->SetTransparency(30); break;
        default: break;
        }
    }
    chart.Draw();
    std::vector<TRecordedCall> drawn;
    for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Map1"))
        if (call.Name == "Polygon") drawn.push_back(call);
    // k counts recorded polygons while i counts shapes. One-point shapes are drawn as pointers and
    // not as polygons, so i passes over them without moving k. This pairing needs the flat
    // drawing's index order.
    std::size_t k = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == kDot) continue;
        ASSERT_LT(k, drawn.size());
        const TRecordedCall& call = drawn[k++];
        const int index = static_cast<int>(i);
        // Names the kind and its predecessor in the failure message, such as "glass after own
        // pen", because the predecessor is the likely source of a wrong pen or brush.
        const std::string where = std::string(names[kinds[i]]) + " after " + (i ? names[kinds[i - 1]] : "none");
        EXPECT_EQ(call.PenColor, kinds[i] == kOwnPen ? clGreen : clBlue) << where;
        EXPECT_TRUE(call.PenVisible) << where;
        // Just two kinds depart from the solid brush: no colour is clear and own brush is crossed.
        // The colour is compared below except for the clear brush, which fills nothing.
        EXPECT_EQ(call.BrushStyle, kinds[i] == kNoColour ? bsClear : kinds[i] == kOwnBrush ? bsCross : bsSolid) << where;
        if (kinds[i] != kNoColour) {
            EXPECT_EQ(call.BrushColor, map->GetPointColor(index)) << where;
        }
    }
    // No polygon may be left over: a dot drawn as an outline, or a shape drawn twice, would leave
    // k short of the count.
    EXPECT_EQ(k, drawn.size());
}

// Four shapes, four ways of drawing: a closed square, an open one, a single point and a half
// transparent square. The counts that follow tell them apart by canvas call: two polygons, one
// polyline and one rectangle.
TEST_F(MapTest, PointsOpenShapesTransparencyAndShadows)
{
    TMapSeries* map = Add();
    Square(map, 0, 0, 4, "A");
    TDuvPolygon* open = Square(map, 5, 0, 4, "B");
    open->SetClosed(false);
    TDuvPolygon* dot = map->Shapes()->AddPolygon();
    dot->AddXY(2, 6);
    TDuvPolygon* glass = Square(map, 0, 7, 2, "D");
    glass->SetTransparency(40);
    chart.Draw();
    const auto calls = roundtest::SeriesCalls(chart, "Map1");
    const auto texts = roundtest::Texts(calls);
    EXPECT_EQ(roundtest::Count(texts, "Polyline("), 1);
    EXPECT_EQ(roundtest::Count(texts, "Polygon("), 2);
    // The one-point shape is the map's pointer: a rectangle at its pixel.
    EXPECT_EQ(roundtest::Count(texts, "Rectangle("), 1);
    for (const TRecordedCall& call : calls)
        if (call.Name == "Polygon") {
            // Shape 3 is the glass square. The space after the Y value closes the number, so that
            // a pixel 12 does not also match 120. The closed square must be drawn with
            // transparency 0, which shows that the 40 stays with its own shape.
            const TPoint first = map->ScreenPoints(3)[0];
            const bool glassy = call.Args.rfind("[" + std::to_string(first.X) + ":" + std::to_string(first.Y) + " ", 0) == 0;
            EXPECT_EQ(call.Transparency, glassy ? 40 : 0) << call.Args;
        }
    // An open shape is skipped when its pen is clear.
    map->Pen().SetVisible(false);
    chart.Draw();
    EXPECT_EQ(roundtest::Count(roundtest::Texts(roundtest::SeriesCalls(chart, "Map1")), "Polyline("), 0);
    map->Pen().SetVisible(true);

    // Shadow first, emboss with the opposite offset, then the shapes.
    map->Shadow()->SetVisible(true);
    map->Shadow()->SetSize(3);
    map->Shadow()->SetTransparency(0);
    map->Shadow()->SetColor(clGray);
    map->Emboss()->SetVisible(true);
    map->Emboss()->SetSize(2);
    map->Emboss()->SetTransparency(0);
    map->Emboss()->SetColor(clSilver);
    chart.Draw();
    std::vector<TRecordedCall> shadowCalls;
    for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Map1"))
        if (call.Name == "Polygon") shadowCalls.push_back(call);
    // At least six polygons are needed before indexing: three of the shadow, then three of the
    // emboss, whose first is at index 3. The shapes themselves follow.
    ASSERT_GE(shadowCalls.size(), 6u);
    const TPoint a = map->ScreenPoints(0)[0];
    // The shadow's first outline is square A moved by +3 in both directions, and the emboss's
    // first is the same square moved by -2, the sizes set above with opposite signs.
    EXPECT_EQ(shadowCalls[0].BrushColor, clGray);
    EXPECT_EQ(shadowCalls[0].Args.rfind("[" + std::to_string(a.X + 3) + ":" + std::to_string(a.Y + 3), 0), 0u)
        << shadowCalls[0].Args;
    EXPECT_EQ(shadowCalls[3].BrushColor, clSilver);
    EXPECT_EQ(shadowCalls[3].Args.rfind("[" + std::to_string(a.X - 2) + ":" + std::to_string(a.Y - 2), 0), 0u)
        << shadowCalls[3].Args;
}

// The outline's coordinates are taken as angles in degrees on a unit sphere: the corners (0, 0),
// (90, 0) and (0, 90) make one eighth of it. The view must be 3D, and the drawing then uses
// Polygon3D with a depth for each vertex.
TEST_F(MapTest, SphereMode)
{
    TMapSeries* map = Add();
    TDuvPolygon* shape = map->Shapes()->AddPolygon();
    shape->AddXY(0, 0);
    shape->AddXY(90, 0);
    shape->AddXY(0, 90);
    map->SetRenderMode(rm3D);
    chart.SetView3D(true);
    chart.Draw();
    const auto polygons = roundtest::Texts(roundtest::SeriesCalls(chart, "Map1"), "Polygon3D");
    ASSERT_EQ(polygons.size(), 1u);
    // (0, 0) sits at the sphere point (0, 0, 1).
    const int x = chart.BottomAxis()->CalcPosValue(0), y = chart.LeftAxis()->CalcPosValue(0),
              z = chart.DepthAxis()->CalcPosValue(1);
    EXPECT_EQ(polygons[0].rfind("Polygon3D([" + std::to_string(x) + ":" + std::to_string(y) + ":" + std::to_string(z), 0), 0u)
        << polygons[0];
    // The axes take their range from the map's extents, which in sphere mode are -1..1 and not the
    // outline's 0..90.
    EXPECT_EQ(chart.BottomAxis()->Minimum(), -1);
    EXPECT_EQ(chart.BottomAxis()->Maximum(), 1);
}

// The mark text is put together when it is asked for, from the shape's text, its code or both with
// the library's line separator between them. Upper case applies to both halves.
TEST_F(MapTest, MarkTexts)
{
    const std::string cr = LibraryLineSeparator;
    const struct {
        TMapMarksText Style;
        bool Upper;
        std::string Expected;
    } cases[] = {
        {mtLabel, false, "Spain"}, {mtCode, false, "es"}, {mtBoth, false, "Spain" + cr + "es"}, {mtBoth, true, "SPAIN" + cr + "ES"},
    };
    for (const auto& c : cases) {
        TMapSeries map;
        Square(&map, 0, 0, 1, "Spain")->SetCode("es");
        map.MapMarks()->SetTextStyle(c.Style);
        map.MapMarks()->SetUppercase(c.Upper);
        std::string text;
        map.GetPointLabel(0, text);
        EXPECT_EQ(text, c.Expected) << c.Style;
    }
}

// PlaceMark gets the shape's index, the mark's width and height and the font size, and gives back
// the place, the new width and font size, or Skip. The test goes through its branches: a fitted
// mark, one too wide for its shape, a single point, and the box centre at a fixed size.
TEST_F(MapTest, MarkPlaces)
{
    TMapSeries* map = Add();
    Square(map, 0, 0, 10, "wide");
    Square(map, 20, 0, 0.05, "narrow");
    TDuvPolygon* dot = map->Shapes()->AddPolygon();
    dot->AddXY(5, 20);
    TDuvPolygon* wedge = map->Shapes()->AddPolygon();  // its centroid is off its box's centre
    // A right triangle with its centroid at about (33.3, 3.3) and its box centre at (35, 5), so
    // using one in place of the other gives different pixels.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{30, 0}, {40, 0}, {30, 10}}) wedge->AddXY(x, y);
    chart.Draw();
    const TRect b = map->ScreenBounds(0);
    const int width = b.Right - b.Left;
    // AutoSize: 4 sqrt(box width / mark width), the mark scaled with the font.
    TMapMarkPlace place = map->PlaceMark(0, 40, 10, 8);
    ASSERT_FALSE(place.Skip);
    // A worked case: a box 90 pixels wide and a mark 40 wide give 4 x sqrt(90 / 40) = 6, and the
    // mark measured at font size 8 shrinks to 40 x 6 / 8 = 30 pixels. The root makes the font grow
    // more slowly than the shape.
    const double size = 4 * std::sqrt(width / 40.0);
    EXPECT_DOUBLE_EQ(place.FontSize, size);
    EXPECT_EQ(place.Width, static_cast<int>(std::nearbyint(40 * size / 8)));
    const TDoublePoint centroid = map->ScreenCentroid(0);
    // The mark is centred across the centroid by half its scaled width, not the original one,
    // while its top edge sits at the centroid's height.
    EXPECT_EQ(place.LeftTop.X, static_cast<int>(std::nearbyint(centroid.X)) - place.Width / 2);
    EXPECT_EQ(place.LeftTop.Y, static_cast<int>(std::nearbyint(centroid.Y)));
    // Narrower than a sixteenth of the mark: no mark.
    const TRect n = map->ScreenBounds(1);
    EXPECT_LT((n.Right - n.Left) * 16, 40 * 16);
    // Both sides of the limit: on a box 3 pixels wide a mark of 49 is skipped and one of 47 is
    // kept.
    EXPECT_TRUE(map->PlaceMark(1, 16 * (n.Right - n.Left) + 1, 10, 8).Skip);
    EXPECT_FALSE(map->PlaceMark(1, std::max(1, 16 * (n.Right - n.Left) - 1), 10, 8).Skip);
    // One point: above the pointer, the font unchanged.
    place = map->PlaceMark(2, 30, 10, 8);
    const TPoint p = map->ScreenPoints(2)[0];
    int h = 0, v = 0;
    map->GetPointer()->CurrentSize(h, v);
    // The mark's bottom must clear the pointer, so its height of 10 and the pointer's vertical
    // size are both taken off the pixel. Half of the width 30 centres it, and a font size of 0
    // means that the font is left as it is.
    EXPECT_EQ(place.LeftTop.Y, p.Y - 10 - v);
    EXPECT_EQ(place.LeftTop.X, p.X - 15);
    EXPECT_EQ(place.FontSize, 0);
    // The box centre instead of the centroid; without AutoSize the size stays.
    map->MapMarks()->SetCentroid(false);
    map->MapMarks()->SetAutoSize(false);
    place = map->PlaceMark(3, 20, 10, 8);
    const TRect w = map->ScreenBounds(3);
    // Half of the given width 20 is taken off the middle of the box; with AutoSize off the width
    // comes back unchanged.
    EXPECT_EQ(place.LeftTop.X, (w.Left + w.Right) / 2 - 10);
    EXPECT_EQ(place.LeftTop.Y, (w.Top + w.Bottom) / 2);
    EXPECT_EQ(place.Width, 20);
    // The marks draw at those places.
    map->Marks().SetVisible(true);
    map->MapMarks()->SetAutoSize(true);
    chart.Draw();
    // At least three of the four shapes: the narrow square's mark may be left out by the width
    // rule above.
    EXPECT_GE(roundtest::Count(roundtest::Texts(roundtest::SeriesCalls(chart, "Map1")), "TextOut"), 3);
}

// Shapely computes the centroids from the same integer pixels the map uses, so the two can be
// compared to 1e-9. The test needs /usr/bin/python3 with shapely; if the script fails, the exit
// code stops the test and its output is shown.
TEST_F(MapTest, CentroidsAreShapelys)
{
    TMapSeries* map = Add();
    map->FillSampleValues(12);
    chart.Draw();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string input = dir.filePath("shapes.txt").toStdString(), script = dir.filePath("judge.py").toStdString();
    {
        // The inner block closes the stream, so the file is complete before the script reads it.
        // The script's own stream is a temporary and closes at the end of its statement.
        std::ofstream out(input);
        for (int i = 0; i < 12; ++i) {
            for (int k = 0; k < map->ScreenCount(i); ++k) out << map->ScreenPoints(i)[k].X << " " << map->ScreenPoints(i)[k].Y << " ";
            out << "\n";
        }
    }
    std::ofstream(script) << "import sys\n"
                             "from shapely.geometry import Polygon\n"
                             "for line in open(sys.argv[1]):\n"
                             "    v = [int(t) for t in line.split()]\n"
                             "    c = Polygon(list(zip(v[0::2], v[1::2]))).centroid\n"
                             "    print('%.17g %.17g' % (c.x, c.y))\n";
    int rc = 0;
    const std::string output = qbtest::RunProgram({"/usr/bin/python3", script, input}, rc);
    ASSERT_EQ(rc, 0) << output;
    std::istringstream lines(output);
    for (int i = 0; i < 12; ++i) {
        double x = 0, y = 0;
        ASSERT_TRUE(lines >> x >> y);
        EXPECT_NEAR(map->ScreenCentroid(i).X, x, 1e-9) << i;
        EXPECT_NEAR(map->ScreenCentroid(i).Y, y, 1e-9) << i;
    }
    // Outlines without an area are given by hand: no points give (0, 0), one point gives itself,
    // two give their middle, here (1.5, 2.5), and three on a line enclose nothing and give (0, 0).
    const struct {
        std::vector<TPoint> Points;
        double X, Y;
    } cases[] = {{{}, 0, 0}, {{{3, 4}}, 3, 4}, {{{0, 0}, {3, 5}}, 1.5, 2.5}, {{{0, 0}, {2, 2}, {4, 4}}, 0, 0}};
    for (const auto& c : cases) {
        const TDoublePoint p = ShapeCentroid(c.Points.data(), static_cast<int>(c.Points.size()));
        EXPECT_EQ(p.X, c.X);
        EXPECT_EQ(p.Y, c.Y);
    }
}

// Shapes are tried from the last to the first, so the one drawn on top answers. The small square
// and the dot both lie within the large one, which is the answer whenever they do not take the
// hit.
TEST_F(MapTest, HitTestLastShapeFirst)
{
    TMapSeries* map = Add();
    Square(map, 0, 0, 10, "under");
    Square(map, 2, 2, 4, "over");
    TDuvPolygon* dot = map->Shapes()->AddPolygon();
    dot->AddXY(8, 8);
    chart.Draw();
    const TDoublePoint inner = map->ScreenCentroid(1);
    const int x = static_cast<int>(inner.X), y = static_cast<int>(inner.Y);
    EXPECT_EQ(map->PointAtScreen(x, y), 1);
    // Deactivating the shape is enough to change the answer; no drawing comes between.
    map->Shape(1)->Points().SetActive(false);
    EXPECT_EQ(map->PointAtScreen(x, y), 0);
    map->Shape(1)->Points().SetActive(true);
    chart.BottomAxis()->SetMinMax(0, 10);
    chart.LeftAxis()->SetMinMax(0, 10);
    chart.Draw();
    const TPoint d = map->ScreenPoints(2)[0];
    EXPECT_EQ(map->PointAtScreen(d.X, d.Y), 2);
    // The pointer is hit within a box around its pixel, with the odd pixel of its size added on
    // the right. For a size of 9, h = 4 and r = 1: d.X + 5 still hits the dot, while d.X + 6 falls
    // through to the large square.
    const int s = map->PointerHitSize(), h = s / 2, r = s % 2;
    EXPECT_EQ(map->PointAtScreen(d.X + h + r, d.Y - h + 1), 2);
    EXPECT_EQ(map->PointAtScreen(d.X + h + r + 1, d.Y), 0);
    EXPECT_EQ(map->PointAtScreen(-50, -50), -1);
    // Invisible shapes (outside the axes) are skipped.
    chart.SetClipPoints(true);
    // The small square ends at x = 6 and so lies outside the axis, while the large one reaches to
    // 10 and stays visible. The large square's centre (5, 5) is inside both outlines, so the
    // answer 0 shows that the hidden one was passed over.
    chart.BottomAxis()->SetMinMax(6.5, 10);
    chart.Draw();
    const TDoublePoint under = map->ScreenCentroid(0);
    EXPECT_EQ(map->PointAtScreen(static_cast<int>(under.X), static_cast<int>(under.Y)), 0);
}

// Compares hit tests over 400 sample shapes with shapely's. Points near an edge are left out,
// since the two may count a boundary differently. The script first discards shapes by their box
// with a margin of 1 pixel, more than the half pixel used for an edge, so the shortcut cannot hide
// a near miss.
TEST_F(MapTest, HitTestAgreesWithShapely)
{
    TMapSeries* map = Add();
    map->FillSampleValues(400);
    chart.SetBounds(0, 0, 900, 700);
    chart.Draw();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string shapes = dir.filePath("shapes.txt").toStdString(), mice = dir.filePath("mice.txt").toStdString(),
                      script = dir.filePath("judge.py").toStdString();
    {
        std::ofstream out(shapes);
        for (int i = 0; i < 400; ++i) {
            for (int k = 0; k < map->ScreenCount(i); ++k) out << map->ScreenPoints(i)[k].X << " " << map->ScreenPoints(i)[k].Y << " ";
            out << "\n";
        }
    }
    // A fixed seed, so a failing pixel comes up again on the next run.
    std::mt19937 random(20261213);
    // The limits come from the plot area, which is read after the drawing at the new chart size.
    std::uniform_int_distribution<int> px(chart.ChartRect.Left, chart.ChartRect.Right), py(chart.ChartRect.Top, chart.ChartRect.Bottom);
    std::vector<TPoint> points;
    {
        std::ofstream out(mice);
        for (int i = 0; i < 10000; ++i) {
            points.push_back({px(random), py(random)});
            out << points.back().X << " " << points.back().Y << "\n";
        }
    }
    // The last shape containing the point, or -2 when the point lies within half a pixel of an
    // edge of a shape above every container (left out).
    std::ofstream(script) << "import sys\n"
                             "from shapely.geometry import Polygon, Point\n"
                             "polys = []\n"
                             "for line in open(sys.argv[1]):\n"
                             "    v = [int(t) for t in line.split()]\n"
                             "    polys.append(Polygon(list(zip(v[0::2], v[1::2]))))\n"
                             "boxes = [q.bounds for q in polys]\n"
                             "for line in open(sys.argv[2]):\n"
                             "    x, y = (int(t) for t in line.split())\n"
                             "    p = Point(x, y)\n"
                             "    answer = -1\n"
                             "    for i in range(len(polys) - 1, -1, -1):\n"
                             "        b = boxes[i]\n"
                             "        if x < b[0] - 1 or x > b[2] + 1 or y < b[1] - 1 or y > b[3] + 1:\n"
                             "            continue\n"
                             "        if polys[i].exterior.distance(p) < 0.5:\n"
                             "            answer = -2\n"
                             "            break\n"
                             "        if polys[i].contains(p):\n"
                             "            answer = i\n"
                             "            break\n"
                             "    print(answer)\n";
    int rc = 0;
    const std::string output = qbtest::RunProgram({"/usr/bin/python3", script, shapes, mice}, rc);
    ASSERT_EQ(rc, 0) << output;
    std::istringstream lines(output);
    int compared = 0, inside = 0;
    for (const TPoint& p : points) {
        int expected = 0;
        ASSERT_TRUE(lines >> expected);
        // The line is read before it is skipped, which keeps the script's answers in step with the
        // points. An answer of -1, no shape at all, is still compared.
        if (expected == -2) continue;
        ++compared;
        if (expected >= 0) ++inside;
        EXPECT_EQ(map->PointAtScreen(p.X, p.Y), expected) << p.X << " " << p.Y;
    }
    // These floors keep the test from passing on too little: most of the 10000 points must be
    // compared, and over 1000 must lie in a shape instead of on empty ground.
    EXPECT_GT(compared, 9000);
    EXPECT_GT(inside, 1000);
}

// The map keeps its shapes' values and pixels between drawings: after any change of a shape,
// drawn or only hit-tested, the pixels are those of the outline as it now stands and the hit
// test answers from them.
TEST_F(MapTest, ScreenCachesFollowEveryChangeOfAShape)
{
    const struct {
        const char* Case;
        std::function<void(TMapSeries&)> Act;
    } cases[] = {
        {"a value set in an outline's list", [](TMapSeries& m) { m.Shape(1)->Points().XValues()->SetValueAt(1, 18); }},
        {"a point added to an outline", [](TMapSeries& m) { m.Shape(0)->AddXY(5, 1); }},
        {"a point deleted from an outline", [](TMapSeries& m) { m.Shape(2)->Points().DeletePoint(3); }},
        {"values written in place, then the shape repainted",
         [](TMapSeries& m) {
             TPolygonSeries& s = m.Shape(1)->Points();
             // Writes through the list's array and not through SetValueAt, so the change is
             // announced afterwards: SetModified for the list, RequestRepaint for the series.
             for (int k = 0; k < s.PointCount(); ++k) s.YValues()->WritableValues()[k] += 3;
             s.YValues()->SetModified(true);
             s.RequestRepaint();
         }},
        {"an outline emptied", [](TMapSeries& m) { m.Shape(0)->Points().ClearPoints(); }},
        {"a shape deactivated", [](TMapSeries& m) { m.Shape(2)->Points().SetActive(false); }},
        {"two shapes swapped", [](TMapSeries& m) { m.SwapPoints(0, 2); }},
        {"a shape deleted", [](TMapSeries& m) { m.DeletePoint(0); }},
        {"clipping turned on with a shape outside the axes", [](TMapSeries& m) { m.ParentChart()->SetClipPoints(true); }},
    };
    for (const auto& c : cases) {
        // Once with a drawing after the change and once without, because the hit test may be the
        // first to need the new pixels.
        for (const bool draw : {true, false}) {
            SCOPED_TRACE(std::string(c.Case) + (draw ? ", drawn" : ", hit-tested only"));
            // A chart of its own for each run, hiding the fixture's, so that a case starts with
            // caches no earlier case has touched.
            TTestChart chart;
            auto* map = seriestest::AddSeriesTo<TMapSeries>(chart);
            Square(map, 0, 0, 4, "A");
            Square(map, 10, 0, 4, "B");
            Square(map, 20, 0, 4, "C");
            chart.BottomAxis()->SetMinMax(0, 20);
            chart.LeftAxis()->SetMinMax(0, 10);
            chart.Draw();
            // An axis change between drawings, as a scroll makes it.
            chart.BottomAxis()->SetMinMax(-1, 19);
            // The hit test brings the caches up to the moved axis before the change is made. What
            // is checked afterwards is then the effect of the change itself, not of the axis
            // moving.
            map->PointAtScreen(0, 0);
            c.Act(*map);
            if (draw) chart.Draw();
            map->RefreshScreenCaches();
            TChartAxis* h = map->HorizAxisObject();
            TChartAxis* v = map->VertAxisObject();
            ASSERT_EQ(map->Shapes()->Count(), map->PointCount());
            for (int i = 0; i < map->Shapes()->Count(); ++i) {
                TPolygonSeries& s = map->Shape(i)->Points();
                ASSERT_EQ(map->ScreenCount(i), s.PointCount()) << "shape " << i;
                int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
                for (int k = 0; k < s.PointCount(); ++k) {
                    // The expected pixel is computed afresh from the outline's values and the
                    // axes, without the map's cache.
                    const TPoint want{h->CalcPosValue(s.GetXValue(k)), v->CalcPosValue(s.GetYValue(k))};
                    EXPECT_EQ(map->ScreenPoints(i)[k].X, want.X) << "shape " << i << " point " << k;
                    EXPECT_EQ(map->ScreenPoints(i)[k].Y, want.Y) << "shape " << i << " point " << k;
                    left = std::min(left, want.X);
                    right = std::max(right, want.X);
                    top = std::min(top, want.Y);
                    bottom = std::max(bottom, want.Y);
                }
                // An emptied outline encloses nothing, and its limits would still be INT_MAX and
                // INT_MIN, so that top + 2 would overflow.
                if (s.PointCount() < 3) continue;
                // The squares lie apart: a point well inside one is that shape's, when it is shown.
                const bool shown = s.Active() && map->ShapeVisible(i);
                EXPECT_EQ(map->PointAtScreen((left + right) / 2, top + 2), shown ? i : -1) << "shape " << i;
            }
        }
    }
}

TEST_F(MapTest, SamplesAndGallery)
{
    TMapSeries* map = Add();
    // Two more than the twelve built-in outlines, so the last two repeat the first: shape 12 is an
    // A again and shape 13 has the outline of shape 1.
    map->FillSampleValues(14);
    ASSERT_EQ(map->Shapes()->Count(), 14);
    ASSERT_EQ(map->PointCount(), 14);
    EXPECT_EQ(map->Shape(0)->Text(), "A");
    EXPECT_EQ(map->Shape(11)->Text(), "L");
    EXPECT_EQ(map->Shape(12)->Text(), "A");
    EXPECT_EQ(map->Shape(1)->Points().PointCount(), 9);
    EXPECT_EQ(map->Shape(1)->Points().GetXValue(0), 5);
    for (int i = 0; i < 14; ++i) {
        EXPECT_GE(map->Shape(i)->Z(), 0);
        EXPECT_LT(map->Shape(i)->Z(), 1);
    }
    // Beyond twelve points every outline is shifted as a whole.
    const double dx = map->Shape(13)->Points().GetXValue(0) - map->Shape(1)->Points().GetXValue(0);
    const double dy = map->Shape(13)->Points().GetYValue(0) - map->Shape(1)->Points().GetYValue(0);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(map->Shape(13)->Points().GetXValue(k) - map->Shape(1)->Points().GetXValue(k), dx);
        EXPECT_EQ(map->Shape(13)->Points().GetYValue(k) - map->Shape(1)->Points().GetYValue(k), dy);
    }
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TMapSeries::StaticClass(), 0);
    // Checked before the type's texts are read through the pointer.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type->Description, "Map");
    EXPECT_EQ(*type->GalleryPage, "Extended");
}

// Shapes 0 to 7 are each given one different property, so that a property lost or read into the
// wrong shape can be told by its index. The thirteenth shape is a single point with a fractional
// position.
TEST_F(MapTest, ChartFileRoundTrip)
{
    TMapSeries* map = Add();
    map->FillSampleValues(12);
    map->Shape(0)->SetColor(clRed);
    map->Shape(1)->SetParentPen(false);
    map->Shape(1)->GetPen()->SetColor(clGreen);
    map->Shape(1)->GetPen()->SetWidth(3);
    map->Shape(2)->SetParentBrush(false);
    map->Shape(2)->GetBrush()->SetStyle(bsDiagCross);
    map->Shape(3)->GetGradient()->SetVisible(true);
    map->Shape(3)->GetGradient()->SetStartColor(clYellow);
    map->Shape(4)->SetTransparency(35);
    map->Shape(5)->SetClosed(false);
    map->Shape(6)->SetCode("G-06");
    QImage flag(6, 4, QImage::Format_RGB32);
    flag.fill(Qt::darkCyan);
    map->Shape(7)->GetPicture()->SetGraphic(&flag);
    TDuvPolygon* dot = map->Shapes()->AddPolygon();
    dot->AddXY(3.5, 2.25);
    dot->SetText("M");
    dot->SetZ(0.75);
    map->MapMarks()->SetTextStyle(mtBoth);
    map->SetRenderMode(rm2D);
    map->ForceSaveData = true;
    TTestChart loaded;
    // The two written forms must be equal byte for byte, and loaded then holds the map that was
    // read back. The checks below look at the values themselves, since a property missing from
    // both forms would not show in that comparison.
    const auto [first, second] = seriesexttest::BinaryWrittenTwice(chart, loaded);
    EXPECT_EQ(first, second);
    auto* copy = dynamic_cast<TMapSeries*>(loaded.GetSeries(0));
    ASSERT_NE(copy, nullptr);
    // Loading pairs each shape with its point once.
    ASSERT_EQ(copy->Shapes()->Count(), 13);
    ASSERT_EQ(copy->PointCount(), 13);
    EXPECT_EQ(Pairs(*copy), Pairs(*map));
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(copy->Shape(i)->Z(), map->Shape(i)->Z());
        ASSERT_EQ(copy->Shape(i)->Points().PointCount(), map->Shape(i)->Points().PointCount());
        for (int k = 0; k < copy->Shape(i)->Points().PointCount(); ++k) {
            EXPECT_EQ(copy->Shape(i)->Points().GetXValue(k), map->Shape(i)->Points().GetXValue(k));
            EXPECT_EQ(copy->Shape(i)->Points().GetYValue(k), map->Shape(i)->Points().GetYValue(k));
        }
    }
    EXPECT_EQ(copy->StoredPointColor(0), clRed);
    // Shape 1 never had a colour of its own, so it must come back as the default and not with the
    // palette colour it was drawn in.
    EXPECT_EQ(copy->StoredPointColor(1), clDefault);
    EXPECT_EQ(copy->Shape(1)->GetPen()->Width(), 3);
    EXPECT_EQ(copy->Shape(2)->GetBrush()->Style(), bsDiagCross);
    ASSERT_NE(copy->Shape(3)->PeekGradient(), nullptr);
    EXPECT_EQ(copy->Shape(3)->PeekGradient()->StartColor(), clYellow);
    EXPECT_EQ(copy->Shape(4)->Transparency(), 35);
    EXPECT_FALSE(copy->Shape(5)->Closed());
    EXPECT_EQ(copy->Shape(6)->Code(), "G-06");
    // Only the shape given a picture has one.
    ASSERT_NE(copy->Shape(7)->PeekPicture(), nullptr);
    ASSERT_NE(copy->Shape(7)->PeekPicture()->Graphic(), nullptr);
    EXPECT_EQ(copy->Shape(7)->PeekPicture()->Graphic()->pixel(0, 0), flag.pixel(0, 0));
    // Peek returns null when there is no picture, so asking here does not give the shape one.
    EXPECT_EQ(copy->Shape(6)->PeekPicture(), nullptr);
    EXPECT_EQ(copy->MapMarks()->TextStyle(), mtBoth);
    EXPECT_EQ(copy->RenderMode(), rm2D);
    // The text form holds no "Data" of the map itself, one per shape.
    const std::string text = seriestest::ComponentTextOf(chart);
    EXPECT_EQ(roundtest::Count({text}, "object"), 1);
    // Counts the data blocks of the outlines, twelve samples and the dot. Shape 7's image is also
    // written as "Data = {" but with "Picture." in the 8 characters before it, so it is left out;
    // the test at < 8 comes first to keep at - 8 from wrapping round.
    std::size_t data = 0;
    for (std::size_t at = text.find("Data = {"); at != std::string::npos; at = text.find("Data = {", at + 1))
        if (at < 8 || text.compare(at - 8, 8, "Picture.") != 0) ++data;
    EXPECT_EQ(data, 13u);
}

}  // namespace

namespace {

// The map files of the fuzz seeds: hostile outlines are refused with a message naming the
// problem; a map with points of its own besides its shapes comes out paired, nothing dropped.
TEST_F(MapTest, HostileFilesAreRefusedOrPaired)
{
    // An Error is the part of the message that must appear; for those files the shape count is not
    // looked at. An empty Error means that the file must load and give that many shapes and as
    // many points.
    const struct {
        const char* File;
        std::string Error;  // empty: read
        int Shapes;
    } cases[] = {
        {"map-count-huge.txt", "Invalid series data: 2147483647 points", 0},
        {"map-count-negative.txt", "Invalid series data: negative point count", 0},
        {"map-truncated.txt", "Invalid series data: 5 points need", 0},
        {"map-nan.txt", "", 2},
        {"map-huge-coordinates.txt", "", 2},
        {"map-more-points.txt", "", 4},
        {"map-more-shapes.txt", "", 3},
    };
    for (const auto& c : cases) {
        TTestChart loaded;
        const std::string text = qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_MapTernary/") + c.File);
        // Turns a thrown error into its text, or "no error" when the reading goes through, so both
        // sorts of file are handled by one call.
        const std::string error = seriestest::ErrorOf([&] { seriestest::ReadComponentText(loaded, text); });
        if (!c.Error.empty()) {
            EXPECT_NE(error.find(c.Error), std::string::npos) << c.File << ": " << error;
            continue;
        }
        EXPECT_EQ(error, "no error") << c.File;
        ASSERT_EQ(loaded.SeriesList().Count(), 1) << c.File;
        auto* map = dynamic_cast<TMapSeries*>(loaded.GetSeries(0));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->Shapes()->Count(), c.Shapes) << c.File;
        EXPECT_EQ(map->PointCount(), c.Shapes) << c.File;
        // The file names no canvas: the chart draws on its default one, into a picture.
        loaded.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        // Drawing and hit testing have to get through the coordinates that are not numbers or are
        // huge, not just the reading of them.
        loaded.Draw();
        EXPECT_EQ(map->PointAtScreen(-100, -100), -1);
    }
    // The map's own values survive the pairing.
    TTestChart loaded;
    seriestest::ReadComponentText(loaded, qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_MapTernary/map-more-points.txt")));
    auto* map = dynamic_cast<TMapSeries*>(loaded.GetSeries(0));
    ASSERT_NE(map, nullptr);
    // Shape 1 keeps the Z from the file, shape 3 has its own, and shape 0 still has its outline of
    // three points: pairing the surplus points did not overwrite what was there.
    EXPECT_EQ(map->Shape(1)->Z(), 0.25);
    EXPECT_EQ(map->Shape(3)->Z(), 1);
    EXPECT_EQ(map->Shape(0)->Points().PointCount(), 3);
}

}  // namespace

namespace {

// A copy gets a shape per point, each with the source shape's outline, look and values.
TEST_F(MapTest, AssignCopiesTheShapes)
{
    // The two squares differ in code, closing, colour and Z, so a copy that gives both shapes the
    // same look, or mixes them up, fails. The copy stands outside any chart.
    TMapSeries* map = Add();
    Square(map, 0, 0, 2, "A", 0.5)->SetCode("a");
    Square(map, 3, 0, 1, "B", 0.25)->SetClosed(false);
    map->Shape(1)->SetColor(clRed);
    map->SetRenderMode(rm2D);
    map->MapMarks()->SetTextStyle(mtCode);
    TMapSeries copy;
    copy.Assign(map);
    ASSERT_EQ(copy.Shapes()->Count(), 2);
    ASSERT_EQ(copy.PointCount(), 2);
    // Pairs also compares the counts and the labels of the copy, so it covers the link between its
    // points and its shapes as well as their order.
    EXPECT_EQ(Pairs(copy), "A:0 B:3");
    EXPECT_EQ(copy.Shape(0)->Code(), "a");
    EXPECT_FALSE(copy.Shape(1)->Closed());
    EXPECT_EQ(copy.Shape(1)->Z(), 0.25);
    EXPECT_EQ(copy.StoredPointColor(1), clRed);
    EXPECT_EQ(copy.Shape(0)->Points().PointCount(), 4);
    EXPECT_EQ(copy.RenderMode(), rm2D);
    EXPECT_EQ(copy.MapMarks()->TextStyle(), mtCode);
}

}  // namespace
