// The series pointer: canvas calls of every style in 2D and 3D, hit tests, the darkened pen,
// sizes and margins.
#include <gtest/gtest.h>
#include <QImage>
#include <cmath>
#include <cstdlib>

#include "chart/engine/DuvProcs.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/SeriesPointerItems.h"
#include "support/TestSupport.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {


// Joins the recorded drawing calls into one line with spaces between them, so a whole shape can be
// compared as one string.
std::string DrawingCalls(const TRecordingCanvas& canvas)
{
    std::string text;
    for (const TRecordedCall& call : canvas.Calls) {
        // Calls starting with "Set" change pens, brushes and the like and are left out, but
        // SetPixel really draws and has to stay in.
        const bool state = call.Name.rfind("Set", 0) == 0 && call.Name.rfind("SetPixel", 0) != 0;
        if (state || call.Name.rfind("Apply", 0) == 0) continue;
        text += (text.empty() ? "" : " ") + call.Text();
    }
    return text;
}

// A series with a pointer of its own, as point-like series have.
class TPointerTestSeries : public TTestSeries {
    QB_CLASS(TPointerTestSeries, TTestSeries)
public:
    // Hands the series to its pointer, so the pointer can reach the depths, the chart and the
    // canvas through it.
    explicit TPointerTestSeries(TComponent* owner = nullptr) : TTestSeries(owner), pointer_(this) {}
    static void DeclareProperties(TPropertyDeclarer<TPointerTestSeries>& p)
    {
        // The getter gives out the pointer object itself, so its nested settings can be reached in
        // place. The setter on the next line copies with Assign, so the series keeps its own
        // object and takes over no ownership.
        p.Object("Pointer", [](const TPointerTestSeries& s) { return const_cast<TSeriesPointer*>(&s.pointer_); },
                 [](TPointerTestSeries& s, const TSeriesPointer* value) { s.pointer_.Assign(value); });
    }
    TSeriesPointer& Pointer() { return pointer_; }

private:
    TSeriesPointer pointer_;
};

class SeriesPointerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartSeriesModules();
        // The reader has to be able to create this class from its name in the text; the casts of
        // the series read back depend on it.
        RegisterClassForStreaming(TPointerTestSeries::StaticClass());
    }
};

// Collects each piece from "Pointer." to the end of its line and closes it with a semicolon. It
// matches anywhere in a line, so it suits charts with a single pointer.
std::string PointerLines(const std::string& text)
{
    std::string lines;
    for (std::size_t at = text.find("Pointer."); at != std::string::npos; at = text.find("Pointer.", at + 1))
        lines += text.substr(at, text.find_first_of("\r\n", at) - at) + ";";
    return lines;
}

}  // namespace

TEST_F(SeriesPointerTest, PointerSettingsReadBackTheSame)
{
    TTestChart chart;
    auto* series = new TPointerTestSeries(&chart);
    series->SetName("Series1");
    series->SetParentChart(&chart);
    EXPECT_EQ(PointerLines(ComponentTextOf(chart)), "") << "a new pointer writes nothing";

    TSeriesPointer& pointer = series->Pointer();
    pointer.SetStyle(psDiamond);
    pointer.SetDark3D(false);
    pointer.SetDraw3D(false);
    pointer.SetInflateMargins(false);
    pointer.SetDarkPen(30);
    pointer.SetDepth(5);
    pointer.SetHorizSize(7);
    pointer.SetVertSize(9);
    pointer.Brush().SetColor(clRed);
    const std::string text = ComponentTextOf(chart);
    EXPECT_NE(PointerLines(text).find("Pointer.Style = psDiamond"), std::string::npos) << text;

    TTestChart copy;
    ReadComponentText(copy, text);
    // As with the marks, an equal text shows that nothing was lost on the way, and the getters
    // below show that the settings had been written at all.
    EXPECT_EQ(ComponentTextOf(copy), text);
    auto* read = dynamic_cast<TPointerTestSeries*>(copy.GetSeries(0));
    ASSERT_NE(read, nullptr);
    const TSeriesPointer& got = read->Pointer();
    EXPECT_EQ(got.Style(), psDiamond);
    EXPECT_FALSE(got.Dark3D() || got.Draw3D() || got.InflateMargins());
    EXPECT_EQ(got.DarkPen(), 30);
    EXPECT_EQ(got.Depth(), 5);
    EXPECT_EQ(got.HorizSize(), 7);
    EXPECT_EQ(got.VertSize(), 9);
    EXPECT_EQ(got.Brush().Color(), clRed);
}

TEST_F(SeriesPointerTest, EachStyleDrawsItsShapeFlatAndAtDepth)
{
    TTestChart chart;
    TTestSeries series;
    // The three depths differ so that the expected calls show which one is used: solids run from
    // 10 to 20, and the circle lies at the front depth of 10.
    series.StartZ = 10;
    series.MiddleZ = 15;
    series.EndZ = 20;
    TSeriesPointer pointer(&series);
    // The centre is (50, 60) and the size 4 to each side, so shapes span 46 to 54 and 56 to 64.
    // The flat rectangle and the lines go one pixel further, to 55 and 65. The cube takes left,
    // right, top, bottom, unlike the ellipse, and the down triangle is the same pyramid with top
    // and bottom exchanged.
    struct Case {
        // A style without a solid of its own must give the same calls in 3D as in 2D, so both
        // strings are equal for it.
        TSeriesPointerStyle style;
        const char* flat;
        const char* deep;
    } const cases[] = {
        // The recording canvas shows shapes at depth through their flat calls; solids keep
        // their own calls.
        {psRectangle, "Rectangle(46,56,55,65)", "Cube(46,54,56,64,10,20,true,0)"},
        {psCircle, "Ellipse(46,56,54,64)", "EllipseWithZ(46,56,54,64,10)"},
        {psTriangle, "Polygon([46:64 54:64 50:56])", "Pyramid(true,46,56,54,64,10,20,true)"},
        {psDownTriangle, "Polygon([46:56 54:56 50:64])", "Pyramid(true,46,64,54,56,10,20,true)"},
        {psCross, "MoveTo(50,56) LineTo(50,65) MoveTo(46,60) LineTo(55,60)",
         "MoveTo(50,56) LineTo(50,65) MoveTo(46,60) LineTo(55,60)"},
        {psDiagCross, "MoveTo(46,56) LineTo(55,65) MoveTo(54,56) LineTo(45,65)",
         "MoveTo(46,56) LineTo(55,65) MoveTo(54,56) LineTo(45,65)"},
        {psStar, "MoveTo(50,56) LineTo(50,65) MoveTo(46,60) LineTo(55,60) MoveTo(46,56) LineTo(55,65) MoveTo(54,56) LineTo(45,65)",
         "MoveTo(50,56) LineTo(50,65) MoveTo(46,60) LineTo(55,60) MoveTo(46,56) LineTo(55,65) MoveTo(54,56) LineTo(45,65)"},
        {psDiamond, "Polygon([46:60 50:56 54:60 50:64])", "Polygon([46:60 50:56 54:60 50:64])"},
        {psSmallDot, "SetPixel", "SetPixel"},
        {psNothing, "", ""},
        {psLeftTriangle, "Polygon([46:60 54:64 54:56])", "Polygon([46:60 54:64 54:56])"},
        {psRightTriangle, "Polygon([54:60 46:64 46:56])", "Polygon([54:60 46:64 46:56])"},
        {psHexagon, "Polygon([50:56 54:58 54:62 50:64 46:62 46:58])", "Polygon([50:56 54:58 54:62 50:64 46:62 46:58])"},
        {psVisual, "", ""},
        // One whole turn, in radians as the canvas takes its angles.
        {psDonut, "DonutSlice(50,60,4,4,0,6.28319,50)", "DonutSlice(50,60,4,4,0,6.28319,50)"},
        // The head at the bottom end.
        {psArrow, "Polygon([48:56 52:56 52:60 54:60 50:64 46:60 48:60])",
         "Polygon([48:56 52:56 52:60 54:60 50:64 46:60 48:60])"},
    };
    for (const Case& k : cases)
        for (bool is3D : {false, true}) {
            // Each run needs an empty recording, since the calls are compared as a whole.
            chart.Recording().Clear();
            pointer.DrawStyled(chart.Recording(), is3D, 50, 60, 4, 4, clRed, k.style);
            const std::string calls = DrawingCalls(chart.Recording());
            const std::string wanted = is3D ? k.deep : k.flat;
            // For the dot the comparison covers the start of the calls, so neither its position
            // nor the number of pixels is fixed here.
            if (k.style == psSmallDot)
                EXPECT_EQ(calls.rfind(wanted, 0), 0u) << "style " << static_cast<int>(k.style) << " " << calls;
            else
                EXPECT_EQ(calls, wanted) << "style " << static_cast<int>(k.style) << (is3D ? " 3D" : " 2D");
        }
    // With solids switched off the 3D request still holds, so the rectangle keeps its flat size
    // but is placed at the front depth of 10.
    pointer.SetDraw3D(false);
    chart.Recording().Clear();
    pointer.DrawStyled(chart.Recording(), true, 50, 60, 4, 4, clRed, psRectangle);
    EXPECT_EQ(DrawingCalls(chart.Recording()), "RectangleAtZ(46,56,55,65,10)") << "without solids: a rectangle at depth";
}

TEST_F(SeriesPointerTest, HitTestsFollowTheDrawnShapes)
{
    // A pointer without a series is enough here, because HitTest is given the style, the mouse and
    // the centre.
    TSeriesPointer pointer;
    pointer.SetHorizSize(4);
    pointer.SetVertSize(4);
    // With size 4 the rectangle ends before x = 54, so 53 hits and 54 does not. The corner point
    // (53, 63) is 3 off both ways: about 4.2 from the centre, outside the circle, and 3 + 3 = 6,
    // outside the diamond. At (47, 57) the up triangle is still near its tip, while the down
    // triangle is almost at full width.
    struct Case {
        TSeriesPointerStyle style;
        TPoint mouse;
        bool hit;
    } const cases[] = {
        {psRectangle, {53, 63}, true},   {psRectangle, {54, 60}, false},
        {psCircle, {50, 60}, true},      {psCircle, {53, 63}, false},
        {psTriangle, {50, 62}, true},    {psTriangle, {47, 57}, false},
        {psDownTriangle, {47, 57}, true}, {psDownTriangle, {47, 63}, false},
        {psDiamond, {50, 58}, true},     {psDiamond, {53, 63}, false},
        {psNothing, {50, 60}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(pointer.HitTest(k.style, k.mouse, 50, 60), k.hit)
            << "style " << static_cast<int>(k.style) << " at " << k.mouse.X << "," << k.mouse.Y;

    // The arrow's head is drawn at the bottom end, its narrow shaft above; an arrow turned
    // upside down would answer the other way round at both places.
    pointer.SetHorizSize(8);
    // At size 8 the shaft spans 46 to 54, and the head starts at y = 60 with 42 to 58 and narrows
    // to its tip at 68. At y = 62 it still reaches 6 pixels to each side, so x = 45 is inside.
    pointer.SetVertSize(8);
    EXPECT_TRUE(pointer.HitTest(psArrow, {45, 62}, 50, 60)) << "beside the shaft, inside the head";
    EXPECT_FALSE(pointer.HitTest(psArrow, {45, 58}, 50, 60)) << "beside the shaft, above the head";
    EXPECT_TRUE(pointer.HitTest(psArrow, {50, 53}, 50, 60)) << "in the shaft";
}

TEST_F(SeriesPointerTest, DarkPenSizesMarginsAndDepths)
{
    TTestSeries series;
    series.MiddleZ = 20;
    series.StartZ = 0;
    series.EndZ = 40;
    TSeriesPointer pointer(&series);
    // The dark pen value is taken off each colour channel on its own and the result is held within
    // 0 to 255. For 64, the channels 100, 30 and 200 become 36, 0 and 136.
    pointer.SetDarkPen(64);
    EXPECT_EQ(pointer.PenColorFor(100 | 30 << 8 | 200 << 16), static_cast<TColor>(36 | 0 << 8 | 136 << 16));
    // A negative value lightens instead: 100 and 30 become 200 and 130, and 200 + 100 is held at
    // 255 so that it does not spill over into another channel.
    pointer.SetDarkPen(-100);
    EXPECT_EQ(pointer.PenColorFor(100 | 30 << 8 | 200 << 16), static_cast<TColor>(200 | 130 << 8 | 255 << 16));
    pointer.SetDarkPen(0);
    // A pen in the default colour with no darkening takes the point's colour unchanged.
    pointer.Pen().SetColor(clDefault);
    EXPECT_EQ(pointer.PenColorFor(0x123456), 0x123456u);

    // Sizes below 1 are raised to 1, for zero and negative input alike.
    pointer.SetHorizSize(0);
    EXPECT_EQ(pointer.HorizSize(), 1);
    pointer.SetVertSize(-5);
    EXPECT_EQ(pointer.VertSize(), 1);

    // The depth counts to each side of the series' middle: 20 - 3 = 17 and 20 + 3 = 23.
    pointer.SetDepth(3);
    EXPECT_EQ(pointer.StartZ(), 17);
    EXPECT_EQ(pointer.EndZ(), 23);
    // Zero means no depth of its own, so the pointer fills the series' whole range from 0 to 40.
    pointer.SetDepth(0);
    EXPECT_EQ(pointer.StartZ(), 0);
    EXPECT_EQ(pointer.EndZ(), 40);

    pointer.SetHorizSize(4);
    pointer.SetVertSize(5);
    pointer.Pen().SetWidth(3);
    // The right margin starts larger than needed to show that the call can widen a margin but does
    // not shrink one.
    int left = 0, right = 9, top = 0, bottom = 0;
    pointer.HorizMarginsNeeded(left, right);
    pointer.VertMarginsNeeded(top, bottom);
    // Size 4, half the pen width of 3 rounded down to 1, and one extra pixel make 6. The vertical
    // margin below is 5 + 1 = 6 without the extra pixel.
    EXPECT_EQ(left, 4 + 3 / 2 + 1);
    EXPECT_EQ(right, 9) << "a wider margin stays";
    EXPECT_EQ(top, 5 + 3 / 2) << "vertically without the extra pixel";
    // A hidden pen adds no width, which leaves 4 + 1 = 5.
    pointer.Pen().SetVisible(false);
    left = right = 0;
    pointer.HorizMarginsNeeded(left, right);
    EXPECT_EQ(left, 5);
    // With inflating off the call leaves the margins as they were passed in.
    pointer.SetInflateMargins(false);
    left = 0;
    pointer.HorizMarginsNeeded(left, right);
    EXPECT_EQ(left, 0);
}

// The shadow, emboss and gradient are objects made when first asked for. The Get functions create
// them and the Peek functions only look, so the test can tell an extra that is absent from one
// that is merely hidden.
TEST_F(SeriesPointerTest, ExtrasAreCopiedAndKeptInChartFiles)
{
    TTestChart chart;
    auto* series = new TPointerTestSeries(&chart);
    series->SetName("Series1");
    series->SetParentChart(&chart);
    TSeriesPointer& pointer = series->Pointer();
    pointer.GetShadow()->SetVisible(true);
    pointer.GetEmboss()->SetColor(clRed);
    pointer.SetFullGradient(true);
    pointer.GetGradient()->SetVisible(true);
    pointer.SetSizeUnits(suAxis);
    pointer.SetTransparency(40);
    // This size is not among the lines looked for in the text; it is checked after the assignment
    // to another pointer.
    pointer.SetFloatSize(2.5f);
    const std::string text = ComponentTextOf(chart);
    for (const char* line : {"Pointer.Shadow.Visible = True", "Pointer.Emboss.Color = clRed", "Pointer.FullGradient = True",
                             "Pointer.Gradient.Visible = True", "Pointer.SizeUnits = suAxis", "Pointer.Transparency = 40"})
        EXPECT_NE(PointerLines(text).find(line), std::string::npos) << line << "\n" << text;

    TTestChart copy;
    ReadComponentText(copy, text);
    EXPECT_EQ(ComponentTextOf(copy), text);

    // Starts without a series and without extras, so whatever it shows afterwards came through
    // Assign.
    TSeriesPointer assigned;
    assigned.Assign(&pointer);
    EXPECT_TRUE(assigned.PeekShadow() && assigned.PeekShadow()->Visible());
    EXPECT_EQ(assigned.PeekEmboss()->Color(), clRed);
    EXPECT_TRUE(assigned.FullGradient());
    EXPECT_EQ(assigned.SizeUnits(), suAxis);
    EXPECT_EQ(assigned.Transparency(), 40);
    EXPECT_EQ(assigned.SizeFloat(), 2.5f);
    TSeriesPointer plain;
    // Assigning must also take away what the source lacks. If it copied just the extras that
    // exist, the old shadow and emboss would stay on.
    assigned.Assign(&plain);
    EXPECT_EQ(assigned.PeekShadow(), nullptr) << "a source without a shadow frees the copy's";
    EXPECT_EQ(assigned.PeekEmboss(), nullptr);

    // The pointer paints on its series' chart, also when the series joined it later.
    chart.Recording().Clear();
    pointer.SetStyle(psCircle);
    // The recording was emptied just before, so the single Invalidate belongs to the change of
    // style: one change asks for one repaint.
    EXPECT_EQ(chart.Recording().Texts("Invalidate").size(), 1u);
}

TEST_F(SeriesPointerTest, FractionalSizesTransparencyGradientAndPicture)
{
    TTestChart chart;
    auto* series = new TPointerTestSeries(&chart);
    series->SetParentChart(&chart);
    TSeriesPointer& pointer = series->Pointer();
    // A fractional size of 0 means that the whole-number size applies, here 4. Other values are
    // rounded, with halves going to the even number: 2.5 gives 2, 3.5 gives 4, and 6.2 gives 6.
    struct Size {
        float value;
        int pixels;
    } const sizes[] = {{0, 4}, {2.5f, 2}, {3.5f, 4}, {6.2f, 6}};
    for (const Size& k : sizes) {
        pointer.SetFloatSize(k.value);
        int h = 0, v = 0;
        pointer.CurrentSize(h, v);
        EXPECT_EQ(h, k.pixels) << k.value;
        EXPECT_EQ(v, k.pixels) << k.value;
    }
    pointer.SetFloatSize(0);

    pointer.SetTransparency(30);
    chart.Recording().Clear();
    pointer.DrawStyled(chart.Recording(), false, 50, 60, 4, 4, clRed, psRectangle);
    for (const TRecordedCall& call : chart.Recording().Calls) {
        if (call.Name == "Rectangle") {
            // The recording notes the transparency in force at each call, so this shows that the
            // rectangle was drawn inside the blending and not before or after it.
            EXPECT_EQ(call.Transparency, 30);
        }
    }
    EXPECT_EQ(chart.Recording().Transparency, 0) << "the blending ends with the shape";
    // Put back to 0 so that the gradient and picture checks below run without blending.
    pointer.SetTransparency(0);

    TDuvGradient& gradient = *pointer.GetGradient();
    gradient.SetVisible(true);
    gradient.SetEndColor(clBlue);
    pointer.SetFullGradient(true);
    pointer.DrawStyled(chart.Recording(), false, 50, 60, 4, 4, clRed, psRectangle);
    EXPECT_EQ(gradient.EndColor(), clBlue) << "a full gradient keeps its colours";
    // The first gradient draw left the end colour alone. With the full gradient off, the point
    // colour replaces it for the drawing, and that may happen only on what the canvas receives.
    pointer.SetFullGradient(false);
    pointer.PreparePen(chart.Recording(), clRed);
    pointer.DrawStyled(chart.Recording(), false, 50, 60, 4, 4, clRed, psRectangle);
    // The gradient used is read back from the canvas brush, separate from the pointer's own, so
    // both colours can be checked after the same draw.
    ASSERT_TRUE(chart.Recording().Brush().PeekGradient());
    EXPECT_EQ(chart.Recording().Brush().PeekGradient()->EndColor(), clRed) << "otherwise it is drawn ending at the point colour";
    EXPECT_EQ(gradient.EndColor(), clBlue) << "and keeps its own";
    gradient.SetVisible(false);

    // Eight pixels square is exactly the area of a pointer of size 4 around (50, 60), so the
    // recorded target runs from 46, 56 to 54, 64.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    pointer.GetPicture()->SetGraphic(&image);
    for (TSeriesPointerStyle style : {psRectangle, psCircle}) {
        chart.Recording().Clear();
        pointer.DrawStyled(chart.Recording(), false, 50, 60, 4, 4, clRed, style);
        EXPECT_EQ(chart.Recording().Texts("StretchDraw"), std::vector<std::string>{"StretchDraw(46,56,54,64,8,8)"});
        // A picture is rectangular, so the circle needs one clip to its outline and the rectangle
        // none.
        EXPECT_EQ(chart.Recording().Texts("ClipToEllipse").size(), style == psCircle ? 1u : 0u)
            << "round pointers clip their picture";
    }
}

TEST_F(SeriesPointerTest, ShadowsFollowTheShapesThatHaveThem)
{
    TTestChart chart;
    TSeriesPointer pointer;
    pointer.GetShadow()->SetVisible(true);
    // Each style is drawn with and without the shadow, and the numbers of calls are compared. The
    // test thus needs no knowledge of how a shadow is drawn, only that it adds calls for the
    // styles that have one.
    for (TSeriesPointerStyle style : {psRectangle, psCircle, psHexagon, psDonut, psArrow, psTriangle, psCross}) {
        chart.Recording().Clear();
        pointer.DrawStyled(chart.Recording(), false, 50, 60, 4, 4, clRed, style);
        const std::size_t withShadow = chart.Recording().Calls.size();
        pointer.GetShadow()->SetVisible(false);
        chart.Recording().Clear();
        pointer.DrawStyled(chart.Recording(), false, 50, 60, 4, 4, clRed, style);
        // The triangle and the cross are the two styles in the list that ignore the shadow, so
        // their call counts must be equal.
        const bool shadowed = style != psTriangle && style != psCross;
        EXPECT_EQ(withShadow > chart.Recording().Calls.size(), shadowed) << "style " << static_cast<int>(style);
        // The shadow was switched off for the second draw and must be on again for the next style.
        pointer.GetShadow()->SetVisible(true);
    }
}

TEST_F(SeriesPointerTest, LegendSymbolsKeepThePointersProportionsAndSize)
{
    // The symbol area is 20 by 10, so its centre is (10, 5). Size 4 gives 6 to 14 across, recorded
    // with right edge 15. Size 10 would not fit, so it is cut to 6 each way, or to 5 with a line
    // behind. A pointer of 8 by 4 fits and keeps its shape. The shadow of 4 moves the middle 2
    // pixels to the left.
    struct Case {
        const char* what;
        int h, v;
        bool lineBehind;
        bool continuous;
        int shadow;
        const char* rectangle;
    } const cases[] = {
        {"small pointer", 4, 4, false, false, 0, "Rectangle(6,1,15,10)"},
        {"large pointer, held by the height", 10, 10, false, false, 0, "Rectangle(4,-1,17,12)"},
        {"wide pointer", 8, 4, false, false, 0, "Rectangle(2,1,19,10)"},
        {"line behind", 4, 4, true, false, 0, "Rectangle(6,1,15,10)"},
        {"line behind, large", 10, 10, true, false, 0, "Rectangle(5,0,16,11)"},
        {"continuous symbol", 4, 4, false, true, 0, "Rectangle(-1,-1,22,12)"},
        {"shadow", 10, 10, false, false, 4, "Rectangle(2,-1,15,12)"},
    };
    for (const Case& k : cases) {
        TTestChart chart;
        // The choice belongs to the legend, not the pointer: a continuous symbol fills the whole
        // area and a pixel beyond it, whatever size the pointer has.
        chart.Legend()->Symbol()->SetContinuous(k.continuous);
        auto* series = new TPointerTestSeries(&chart);
        series->SetParentChart(&chart);
        TSeriesPointer& pointer = series->Pointer();
        pointer.SetHorizSize(k.h);
        pointer.SetVertSize(k.v);
        // Axis units would scale the pointer by the axes, which makes no sense in a legend. The
        // expected rectangles are in plain pixels, and the setting must be back once the symbol is
        // drawn.
        pointer.SetSizeUnits(suAxis);
        if (k.shadow) {
            pointer.GetShadow()->SetVisible(true);
            pointer.GetShadow()->SetSize(k.shadow);
        }
        chart.Recording().Clear();
        DrawPointerLegendSymbol(pointer, clRed, {0, 0, 20, 10}, psRectangle, k.lineBehind);
        // Takes the last rectangle recorded, which is the pointer's own even if others were drawn
        // before it.
        EXPECT_EQ(chart.Recording().Texts("Rectangle").back(), k.rectangle) << k.what;
        EXPECT_EQ(pointer.SizeUnits(), suAxis) << "the units come back";
    }
    // This pointer belongs to no series and so has no chart to draw on. The chart made next to it
    // is unrelated and must stay untouched.
    TSeriesPointer lonely;
    TTestChart chart;
    chart.Recording().Clear();
    DrawPointerLegendSymbol(lonely, clRed, {0, 0, 20, 10}, psRectangle, false);
    EXPECT_TRUE(chart.Recording().Calls.empty()) << "nothing without a chart";
}

// TSeriesPointerItems is itself the series' pointer and also holds the pointers of single points.
// ItemOrSelf never creates anything: for an index that is negative, past the end or empty it
// answers with the object itself.
TEST_F(SeriesPointerTest, PerPointPointersAreCopiesMadeOnFirstUse)
{
    TTestSeries series;
    TSeriesPointerItems items(&series);
    // Set before the first item is made, so that the copy can be recognised by its style.
    items.SetStyle(psDiamond);
    EXPECT_EQ(items.Count(), 0);
    struct Case {
        int index;
    } const missing[] = {{-1}, {0}, {7}};
    for (const Case& k : missing) EXPECT_EQ(&items.ItemOrSelf(k.index), &items) << k.index;

    // The reference is used again after entries are deleted, and its address is compared. Items
    // must therefore stay where they are in memory while their index changes.
    TSeriesPointer& third = items.GetPointerItem(2);
    EXPECT_EQ(items.Count(), 3) << "entries 0 and 1 stay empty";
    EXPECT_EQ(&items.ItemOrSelf(0), &items);
    EXPECT_EQ(&items.ItemOrSelf(2), &third);
    EXPECT_EQ(third.Style(), psDiamond) << "a copy of the series pointer";
    EXPECT_EQ(third.Series(), &series);
    third.SetStyle(psCircle);
    // Changing the item must not reach back to the pointer it was copied from.
    EXPECT_EQ(items.Style(), psDiamond);
    EXPECT_EQ(&items.GetPointerItem(2), &third) << "made once";

    // Removing the empty entry 0 moves the item from index 2 to index 1, as happens when the point
    // before it goes.
    items.DeleteItem(0);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(&items.ItemOrSelf(1), &third) << "later entries move down";
    // An index past the end is ignored and the count stays at 2.
    items.DeleteItem(5);
    EXPECT_EQ(items.Count(), 2);
    items.ClearItems();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(&items.ItemOrSelf(1), &items);
}

namespace {

// Draws point i with pointer style i, so one chart shows every style.
class TStylesSeries : public TPointerTestSeries {
    QB_CLASS(TStylesSeries, TPointerTestSeries)
public:
    explicit TStylesSeries(TComponent* owner = nullptr) : TPointerTestSeries(owner) {}
    // The point's index is cast straight to a style, so such a series may have at most as many
    // points as there are styles, and its points must keep the order in which they were added.
    void DrawPoint(int index) override
    {
        const TColor color = GetPointColor(index);
        // The pen is prepared for the point's colour before the shape is drawn on the same canvas.
        Pointer().PreparePen(ParentChart()->Canvas(), color);
        Pointer().DrawStyleAt(GetPointScreenX(index), GetPointScreenY(index), static_cast<TSeriesPointerStyle>(index),
                              color);
    }
};

}  // namespace

// A donut is a whole ring: its hole shows what lies behind it, its ring is the brush's colour
// all round, and no border line cuts across either.
TEST_F(SeriesPointerTest, TheDonutIsAWholeRingWithoutACut)
{
    // A real chart instead of the recording one, because the ring and its hole have to be judged
    // by their pixels.
    TChart chart;
    chart.SetBounds(0, 0, 200, 200);
    chart.SetView3D(false);
    chart.SetAxisVisible(false);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
    auto* series = new TStylesSeries(&chart);
    series->SetParentChart(&chart);
    series->SetSeriesColor(clBlue);
    series->Pointer().SetBothSizes(40);
    series->Pointer().Pen().SetColor(clRed);
    for (TChartAxis* axis : {chart.BottomAxis(), chart.LeftAxis()}) {
        axis->SetAutomatic(false);
        // With the range -1 to 1 the donut at (0, 0) stands in the middle, while the helper points
        // at x = 5 fall outside the range, away from it.
        axis->SetMinMax(-1, 1);
    }
    // Sorting by X would bring the donut, added last at x = 0, to the front, and its changed index
    // would give it another style.
    series->XValues()->SetOrder(loNone);
    // The styles series draws point i in style i.
    for (int i = 0; i <= psDonut; ++i) series->AddPointXY(i == psDonut ? 0 : 5, 0, "", clDefault);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    const int x = series->GetPointScreenX(psDonut), y = series->GetPointScreenY(psDonut);
    // This pixel is 45 off both ways, about 64 from the centre and so well outside the radius of
    // 40. It gives the background colour the hole must show.
    const QRgb behind = picture->pixel(x + 45, y + 45);
    int hole = 0, ring = 0;
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -40; dx <= 40; ++dx) {
            // The outer radius is 40 and the hole's edge lies at about half of it. The pixels from
            // 17 to 23 and from 37 outwards are skipped, because the red border and its smoothed
            // edges lie there.
            const double r = std::hypot(dx, dy);
            const QRgb pixel = picture->pixel(x + dx, y + dy);
            if (r < 17) {
                ++hole;
                EXPECT_EQ(pixel, behind) << "hole at " << dx << "," << dy;
            } else if (r > 23 && r < 37) {
                ++ring;
                EXPECT_EQ(pixel, QColor(Qt::blue).rgb()) << "ring at " << dx << "," << dy;
            }
        }
    // Guards against a loop that checked too little: a disc of radius 17 has about 908 pixels, and
    // the ring between 23 and 37 about 2639.
    EXPECT_GT(hole, 800);
    EXPECT_GT(ring, 2000);
}

// All sixteen styles on the real canvas, compared with a picture a person has looked at. Rerun
// with QB_UPDATE_PICTURES set to write the picture anew after a deliberate change.
TEST_F(SeriesPointerTest, TheSixteenStylesLookAsTheirPicture)
{
    TChart chart;
    chart.SetBounds(0, 0, 320, 320);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
    auto* series = new TStylesSeries(&chart);
    series->SetParentChart(&chart);
    series->SetSeriesColor(clBlue);
    series->Pointer().SetBothSizes(9);
    series->Pointer().Pen().SetColor(clBlack);
    // The X values repeat from 0 to 3 in each row, so sorting would mix the rows and break the
    // link between a point's index and its style.
    series->XValues()->SetOrder(loNone);
    for (TChartAxis* axis : {chart.BottomAxis(), chart.LeftAxis()}) {
        axis->SetAutomatic(false);
        // Half a unit of room on each side of the values 0 to 3 centres the sixteen points in a
        // grid of four by four equal cells.
        axis->SetMinMax(-0.5, 3.5);
    }
    // Styles run from left to right and from the top down: style 5 stands at x = 5 % 4 = 1 and y =
    // 3 - 5 / 4 = 2. Odd styles are red, and the even ones have the default colour and so take the
    // blue of the series.
    for (int i = 0; i < 16; ++i) series->AddPointXY(i % 4, 3 - i / 4, "", i % 2 ? clRed : clDefault);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    // Stops the test here if no picture was made, since the comparison dereferences it.
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series/pointer_styles.png", 200));
}
