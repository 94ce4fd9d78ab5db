// Callouts of marks (their defaults, copies, files and arrows), the marks' symbol and the box
// settings marks start with.
#include <gtest/gtest.h>

#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/RuRazaziCallout.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

class SeriesCalloutTest : public ::testing::Test {
protected:
    // GoogleTest runs this before the body of each test, so the series modules are started before
    // a test makes its first chart or series.
    void SetUp() override { StartSeriesModules(); }
};

// Keeps the recorded calls whose name is in the list, in drawing order and joined by single
// spaces. Calls with other names drop out, so an expected string holds just the geometry under
// test.
std::string CallsNamed(const TRecordingCanvas& canvas, const std::vector<std::string>& names)
{
    std::string text;
    for (const TRecordedCall& call : canvas.Calls)
        if (std::find(names.begin(), names.end(), call.Name) != names.end())
            text += (text.empty() ? "" : " ") + call.Text();
    return text;
}

// The lines about the marks in a chart's text.
std::string JoinedMarksLines(const std::string& text)
{
    std::string lines;
    // The next search starts one character after the last hit, so the loop moves on. On a last
    // line without a line break find_first_of gives npos; the count is then huge and substr stops
    // at the end of the text.
    for (std::size_t at = text.find("Marks."); at != std::string::npos; at = text.find("Marks.", at + 1))
        lines += text.substr(at, text.find_first_of("\r\n", at) - at) + ";";
    return lines;
}

}  // namespace

TEST_F(SeriesCalloutTest, CalloutsStartWithTheirOwnDefaults)
{
    TCallout callout;
    EXPECT_TRUE(callout.Visible());
    EXPECT_TRUE(callout.FullGradient());
    EXPECT_TRUE(callout.DefaultFullGradient());
    EXPECT_FALSE(callout.Draw3D());
    EXPECT_TRUE(callout.InflateMargins());
    EXPECT_EQ(callout.Style(), psRectangle);
    EXPECT_EQ(callout.Brush().Color(), clBlack);
    EXPECT_EQ(callout.ArrowHead(), ahNone);
    EXPECT_EQ(callout.ArrowHeadSize(), 8);
    EXPECT_EQ(callout.Distance(), 0);

    // The callout of marks starts hidden, unlike the plain TCallout above, and adds a length.
    TMarksCallout marks;
    EXPECT_FALSE(marks.Visible());
    EXPECT_EQ(marks.Length(), 8);

    // These values differ from the defaults checked above (length 8 becomes 3, head size 8 becomes
    // 5, hidden becomes visible), so a setting that Assign left out would show up in the copy.
    marks.SetLength(3);
    marks.SetDistance(2);
    marks.SetArrowHead(ahSolid);
    marks.SetArrowHeadSize(5);
    marks.Arrow().SetColor(clRed);
    marks.SetStyle(psDiamond);
    marks.SetVisible(true);
    TMarksCallout copy;
    copy.Assign(&marks);
    EXPECT_EQ(copy.Length(), 3);
    EXPECT_EQ(copy.Distance(), 2);
    EXPECT_EQ(copy.ArrowHead(), ahSolid);
    EXPECT_EQ(copy.ArrowHeadSize(), 5);
    EXPECT_EQ(copy.Arrow().Color(), clRed);
    EXPECT_EQ(copy.Style(), psDiamond);
    EXPECT_TRUE(copy.Visible());
}

TEST_F(SeriesCalloutTest, TheMarksCalloutIsMadeOnFirstUseAndKeptInChartFiles)
{
    TTestChart chart;
    auto* series = new TTestSeries(&chart);
    series->SetName("Series1");
    series->SetParentChart(&chart);
    const std::string fresh = ComponentTextOf(chart);
    EXPECT_EQ(JoinedMarksLines(fresh), "Marks.Visible = False;") << "no callout, symbol or gradient is written";
    // PeekCallout and PeekSymbol report what exists without making it. They have to be asked
    // before the first Callout() call below, which makes the callout.
    EXPECT_EQ(series->Marks().PeekCallout(), nullptr) << "writing does not make the callout";
    EXPECT_EQ(series->Marks().PeekSymbol(), nullptr);

    // The arrow length is set on the marks but kept in the callout: it is written as
    // Marks.Callout.Length and comes back through ArrowLength.
    series->Marks().SetArrowLength(12);
    series->Marks().Callout().SetDistance(3);
    series->Marks().Callout().SetArrowHead(ahLine);
    series->Marks().GetArrow()->SetColor(clBlue);
    const std::string text = ComponentTextOf(chart);
    EXPECT_NE(text.find("Marks.Callout.Length = 12"), std::string::npos) << text;

    TTestChart copy;
    ReadComponentText(copy, text);
    TSeriesMarks& read = dynamic_cast<TChartSeries&>(*copy.GetSeries(0)).Marks();
    // This check comes before the Callout() calls on the same marks, as those would make a missing
    // callout and hide that reading had not.
    ASSERT_NE(read.PeekCallout(), nullptr);
    EXPECT_EQ(read.ArrowLength(), 12);
    EXPECT_EQ(read.Callout().Distance(), 3);
    EXPECT_EQ(read.Callout().ArrowHead(), ahLine);
    EXPECT_EQ(read.GetArrow()->Color(), clBlue);
    // Writing the copy again also compares the properties that have no check of their own here.
    EXPECT_EQ(ComponentTextOf(copy), text);

    // Older files name the arrow settings on the marks themselves.
    std::string old = fresh;
    // The inserted line takes over the indentation in front of Marks.Visible, and its own line
    // break and four spaces give Marks.Visible a line of its own again.
    old.insert(old.find("Marks.Visible"), "Marks.ArrowLength = 20\n    ");
    TTestChart older;
    ReadComponentText(older, old);
    EXPECT_EQ(dynamic_cast<TChartSeries&>(*older.GetSeries(0)).Marks().ArrowLength(), 20);
}

// With both sizes 2, the pointer around (100,150) runs from 98 to 103 and from 148 to 153: 2
// pixels to each side, plus 1 because the right and bottom edges are exclusive. A head of size 8
// starts 8 pixels before the tip, at y 142, and reaches 4 to each side, x 96 and 104. The cases
// with a head expect no Rectangle although the callout is visible: the head takes the pointer's
// place.
TEST_F(SeriesCalloutTest, CalloutsDrawTheirArrowHeadsAndThePointerAtThePointEnd)
{
    TTestChart chart;
    struct Case {
        TArrowHeadStyle head;
        bool visible;
        bool midPoint;
        const char* calls;
    } const cases[] = {
        {ahNone, false, false, "MoveTo(100,150) LineTo(100,120)"},
        {ahNone, false, true, "MoveTo(100,150) LineTo(90,135) MoveTo(90,135) LineTo(100,120)"},
        // The pointer shape sits on the point, flat.
        {ahNone, true, false, "MoveTo(100,150) LineTo(100,120) Rectangle(98,148,103,153)"},
        {ahLine, true, false, "MoveTo(100,120) LineTo(100,150) LineTo(96,142) MoveTo(100,150) LineTo(104,142)"},
        {ahSolid, true, false, "Polygon([98:120 102:120 102:142 104:142 100:150 96:142 98:142])"},
    };
    for (const Case& k : cases) {
        TCallout callout;
        callout.SetArrowHead(k.head);
        callout.SetVisible(k.visible);
        callout.SetBothSizes(2);
        callout.SetArrowHeadSize(8);
        // The cases share one chart, so calls recorded for the case before must go first.
        chart.Recording().Clear();
        // The last point is the end at the data point and the first is the other end. The middle
        // one, (90,135), is passed in each case but shows up in the calls only when midPoint is
        // true.
        callout.DrawCallout(&chart, clRed, k.midPoint, 0, {100, 120}, {90, 135}, {100, 150});
        EXPECT_EQ(CallsNamed(chart.Recording(), {"MoveTo", "LineTo", "Rectangle", "Polygon"}), k.calls)
            << "head " << static_cast<int>(k.head) << (k.visible ? " with pointer" : "")
            << (k.midPoint ? " through the mid point" : "");
    }
}

TEST_F(SeriesCalloutTest, TheSymbolWidensTheMarkAndTakesThePointColour)
{
    TTestChart chart;
    auto* series = new TTestSeries(&chart);
    series->SetParentChart(&chart);
    series->Marks().SetVisible(true);
    series->Marks().GetShadow()->SetVisible(false);
    series->AddPointXY(1, 5, "mark", clGreen);
    chart.Draw();
    // Positions are filled in by drawing, so the sizes are read after Draw. They are copied as
    // numbers because the later draws lay the mark out again.
    const int plain = series->Marks().Positions().PositionAt(0)->Width;
    const int height = series->Marks().Positions().PositionAt(0)->Height;

    TSeriesMarksSymbol& symbol = *series->Marks().GetSymbol();
    EXPECT_FALSE(symbol.Visible());
    EXPECT_EQ(symbol.PeekShadow()->HorizSize(), 1);
    EXPECT_EQ(symbol.PeekEmboss()->HorizSize(), 1);
    symbol.SetVisible(true);
    chart.Draw();
    const TSeriesMarkPosition& p = *series->Marks().Positions().PositionAt(0);
    EXPECT_EQ(p.Width, plain + height - 4) << "room for a square of the text height";
    const int h = chart.Recording().LineHeight;
    // Both halves are integer divisions, so two pens of width 1 give 0 + 0 = 0. The expected box
    // is a square with sides of d + h - 5: for d = 0 and h = 14 it spans 4 to 13 across and 3 to
    // 12 down from the mark's corner.
    const int d = series->Marks().Pen().Width() / 2 + symbol.Pen().Width() / 2;
    const TRect expected{p.LeftTop.X + d + 4, p.LeftTop.Y + d + 3, p.LeftTop.X + 2 * d + h - 1,
                         p.LeftTop.Y + 2 * d + h - 2};
    EXPECT_EQ(symbol.Bounds, expected);
    bool drawn = false;
    // The mark draws other shapes too, so a call counts only when its name, its brush colour and
    // all four edges match.
    for (const TRecordedCall& call : chart.Recording().Calls)
        if (call.Name == "Rectangle" && call.BrushColor == clGreen &&
            call.Args == std::to_string(expected.Left) + "," + std::to_string(expected.Top) + "," +
                             std::to_string(expected.Right) + "," + std::to_string(expected.Bottom))
            drawn = true;
    EXPECT_TRUE(drawn) << "a box in the point colour beside the text";

    // The symbol is still visible here; being transparent is enough to give the mark its plain
    // width back.
    symbol.SetTransparent(true);
    chart.Draw();
    EXPECT_EQ(series->Marks().Positions().PositionAt(0)->Width, plain) << "a transparent symbol takes no room";
}

TEST_F(SeriesCalloutTest, MarksStartWithTheirGradientShadowAndEmboss)
{
    TTestSeries series;
    TSeriesMarks& marks = series.Marks();
    ASSERT_NE(marks.PeekGradient(), nullptr);
    EXPECT_FALSE(marks.PeekGradient()->Visible());
    EXPECT_EQ(marks.PeekGradient()->Direction(), gdRightLeft);
    EXPECT_EQ(marks.PeekGradient()->StartColor(), static_cast<TColor>(12632256));
    EXPECT_EQ(marks.PeekGradient()->EndColor(), clWhite);
    EXPECT_EQ(marks.GetShadow()->Color(), static_cast<TColor>(8421504));
    EXPECT_EQ(marks.GetShadow()->HorizSize(), 3);
    EXPECT_EQ(marks.GetEmboss()->Color(), static_cast<TColor>(8421504));
    EXPECT_EQ(marks.GetEmboss()->VertSize(), 3);

    // The box shadow and emboss clip as the marks do while they draw; what they store stays.
    TTestChart chart;
    auto* drawn = new TTestSeries(&chart);
    drawn->SetParentChart(&chart);
    drawn->Marks().SetVisible(true);
    drawn->AddPointXY(1, 5, "a");
    // The result is not used. The call is there so that the marks have an emboss before PeekEmboss
    // is dereferenced in the loop.
    drawn->Marks().GetEmboss();
    // The pass with true is the telling one: if drawing left its temporary clipping in the shadow
    // or emboss, their stored flag would read true afterwards.
    for (bool clip : {true, false}) {
        drawn->Marks().SetClip(clip);
        chart.Draw();
        EXPECT_FALSE(drawn->Marks().PeekShadow()->Clip());
        EXPECT_FALSE(drawn->Marks().PeekEmboss()->Clip());
    }
}
