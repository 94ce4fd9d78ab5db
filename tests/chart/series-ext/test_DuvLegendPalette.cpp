// The legend palette tool: the scale's points taken from each family of palette series, its bands
// and lines as canvas calls, its size, place, transparency and marker, the mouse over it, its
// chart files and a contour chart with its scale as reviewed.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdio>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series-ext/DuvLegendPalette.h"
#include "chart/series-ext/DuvPolarGrid.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;

// One entry of the scale as its series holds it. The defaulted comparison lets whole vectors be
// matched in one expectation, with coordinates compared exactly, so the test values have to be
// ones a double holds without rounding.
struct TPalettePoint {
    double X, Y;
    TColor Color;
    bool operator==(const TPalettePoint&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed vector comparison shows position
// and colour instead of raw bytes.
void PrintTo(const TPalettePoint& p, std::ostream* os) { *os << p.X << "," << p.Y << "," << p.Color; }

// Holds a flat 600 x 400 host chart with one palette tool. The tool draws on a chart of its own,
// whose canvas records its calls, so the tests can check both the entries and the drawing. The
// tool is made with the host chart as its constructor argument and is not deleted here.
class LegendPaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The modules are started before the tool or a series is made.
        seriesexttest::StartSeriesExtModules();
        chart.SetName("Chart1");
        chart.SetBounds(0, 0, 600, 400);
        chart.SetView3D(false);
        tool = new TLegendPaletteTool(&chart);
        tool->SetName("Palette1");
        tool->SetParentChart(&chart);
        // The recording canvas goes into the tool's inner chart, not the host, so the recorded
        // calls are those of the scale alone.
        tool->PaletteChart().ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    }
    // The static cast holds because SetUp put a TRecordingCanvas there. A test that replaces the
    // inner canvas with another type must not call this or Draw() afterwards.
    TRecordingCanvas& Scale() { return static_cast<TRecordingCanvas&>(tool->PaletteChart().Canvas()); }
    // The scale's calls of one host drawing.
    std::vector<TRecordedCall> Draw()
    {
        // Cleared first, or the calls of earlier drawings would be counted again. The host is what
        // gets drawn, and the scale draws as part of it. The result is a copy, so it outlives the
        // next Clear().
        Scale().Clear();
        chart.Draw();
        return Scale().Calls;
    }
    std::vector<TPalettePoint> Points()
    {
        // Drawing comes first, so the entries are read as they stand after the latest change to
        // the source series or the tool.
        Draw();
        std::vector<TPalettePoint> points;
        const auto& s = tool->PaletteSeries();
        for (int i = 0; i < s.PointCount(); ++i) points.push_back({s.GetXValue(i), s.GetYValue(i), s.GetPointColor(i)});
        return points;
    }
    // Adds a 3 x 3 grid whose values are x * z, running from 1 to 9, with three levels at 2, 5 and
    // 9. The tests depend on these numbers and on the order red, lime, blue.
    TContourSeries* Contour()
    {
        auto* contour = AddSeriesTo<TContourSeries>(chart);
        for (int x = 1; x <= 3; ++x)
            for (int z = 1; z <= 3; ++z) contour->AddXYZ(x, x * z, z);
        // Automatic levels are switched off and the list emptied before the three are added, so
        // the levels come from the test and not from the data.
        contour->SetAutomaticLevels(false);
        contour->Levels().Clear();
        contour->Levels().AddLevel(clRed, 2);
        contour->Levels().AddLevel(clLime, 5);
        contour->Levels().AddLevel(clBlue, 9);
        return contour;
    }

    TTestChart chart;
    TLegendPaletteTool* tool = nullptr;
};

// Copies the calls with exactly this name in drawing order, which lets a test pair the n-th fill
// with the n-th band.
std::vector<TRecordedCall> Named(const std::vector<TRecordedCall>& calls, const std::string& name)
{
    std::vector<TRecordedCall> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [&](const TRecordedCall& call) { return call.Name == name; });
    return found;
}

TEST_F(LegendPaletteTest, EachPaletteFamilyGivesTheScaleItsEntries)
{
    EXPECT_TRUE(Points().empty());

    TContourSeries* contour = Contour();
    tool->SetSeries(contour);
    // Upright, X is the entry's index and Y its level: the second level, lime up to 5, becomes the
    // point (1, 5).
    EXPECT_EQ(Points(), (std::vector<TPalettePoint>{{0, 2, clRed}, {1, 5, clLime}, {2, 9, clBlue}}));
    // Across, the index runs up the scale and the value along it.
    tool->SetVertical(false);
    EXPECT_EQ(Points(), (std::vector<TPalettePoint>{{2, 0, clRed}, {5, 1, clLime}, {9, 2, clBlue}}));
    tool->SetVertical(true);
    // Freeing the source must also clear the tool's reference to it, otherwise the next drawing
    // would reach a dead series.
    FreeComponent(contour);
    EXPECT_EQ(tool->Series(), nullptr);

    auto* surface = AddSeriesTo<TSurfaceSeries>(chart);
    for (int x = 1; x <= 2; ++x)
        for (int z = 1; z <= 2; ++z) surface->AddXYZ(x, x + z, z);
    surface->SetUsePalette(true);
    surface->SetPaletteStyle(psCustom);
    surface->ClearPalette();
    surface->AddPalette(clYellow, 3);
    surface->AddPalette(clNavy, 4);
    tool->SetSeries(surface);
    EXPECT_EQ(Points(), (std::vector<TPalettePoint>{{0, 3, clYellow}, {1, 4, clNavy}}));
    // Without the palette the entries take the colour range's colour for their value.
    surface->SetUsePalette(false);
    // Taken before the palette is looked at, so both sides of the comparison reflect the state
    // after the palette was switched off. The size is asserted ahead of the loop because the loop
    // indexes both lists.
    const std::vector<TPalettePoint> ranged = Points();
    ASSERT_EQ(ranged.size(), surface->Palette().size());
    for (std::size_t i = 0; i < ranged.size(); ++i)
        EXPECT_EQ(ranged[i].Color, surface->ValueColor(surface->Palette()[i].UpToValue)) << i;

    auto* polar = AddSeriesTo<TPolarGridSeries>(chart);
    polar->SetNumSectors(4);
    polar->SetNumTracks(2);
    // The four sectors get 0, 10, 20 and 30, which gives the palette a range of values to spread
    // over.
    for (int s = 0; s < 4; ++s) polar->AddSectorValue(s, 1, s * 10.0);
    tool->SetSeries(polar);
    const std::vector<TPalettePoint> rings = Points();
    const TCustom3DPalette& palette = polar->Palette().GetPalette();
    ASSERT_EQ(rings.size(), palette.size());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(rings.empty());
    for (std::size_t i = 0; i < rings.size(); ++i) {
        EXPECT_EQ(rings[i].Y, palette[i].UpToValue) << i;
        EXPECT_EQ(rings[i].Color, polar->ValueColor(palette[i].UpToValue)) << i;
    }

    // A series without a palette leaves the scale empty, still framed, titled and with its axes.
    auto* line = AddSeriesTo<TLineSeries>(chart);
    line->AddPointY(3);
    tool->SetSeries(line);
    tool->Title()->AssignText("Scale");
    EXPECT_TRUE(Points().empty());
    const std::vector<TRecordedCall> calls = Draw();
    EXPECT_TRUE(Named(calls, "FillRect").empty() || Named(calls, "GradientFill").empty());
    // The name is matched by its beginning, so variants of the text call count too. The title is
    // searched with its quotes, as the recorder writes text arguments.
    const auto title = std::find_if(calls.begin(), calls.end(),
                                    [](const TRecordedCall& c) { return c.Name.starts_with("TextOut") && c.Args.find("\"Scale\"") != std::string::npos; });
    EXPECT_NE(title, calls.end());
}

// Checks that the bands join up along the value axis, then how they are filled: one solid fill per
// level, or one gradient per level when smooth.
TEST_F(LegendPaletteTest, BandsTileTheScaleFromEntryToEntry)
{
    tool->SetSeries(Contour());
    struct TCase {
        bool Vertical, Inverted, Smooth;
        TGradientDirection Direction;
    };
    // The eight rows are all combinations of the three flags. Direction matters in the smooth rows
    // alone, as the solid ones leave the loop earlier.
    const TCase cases[] = {
        {true, false, false, gdTopBottom}, {true, true, false, gdBottomTop},
        {false, false, false, gdRightLeft}, {false, true, false, gdLeftRight},
        {true, false, true, gdTopBottom}, {true, true, true, gdBottomTop},
        {false, false, true, gdRightLeft}, {false, true, true, gdLeftRight},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "vertical " << c.Vertical << " inverted " << c.Inverted << " smooth "
                                        << c.Smooth);
        tool->SetVertical(c.Vertical);
        tool->SetInverted(c.Inverted);
        tool->SetSmooth(c.Smooth);
        const std::vector<TRecordedCall> calls = Draw();
        const TChartAxis& axis = c.Vertical ? *tool->PaletteChart().LeftAxis() : *tool->PaletteChart().BottomAxis();
        // Band a lies between the pixels of entries a - 1 and a; the first starts at the axis' low end.
        std::vector<TRect> bands;
        std::vector<TColor> colors;
        // The rectangles are read after Draw(), so they belong to the same layout as the recorded
        // calls and the axis pixels below.
        for (int a = 0; a < 3; ++a) bands.push_back(tool->PaletteSeries().BandRect(a));
        // Pixels grow downwards, so the low end of an upright axis is PixelEnd, and inverting
        // moves it to PixelStart. Across it is the reverse: PixelStart at the left, PixelEnd when
        // inverted. Comparing the two flags covers all four cases.
        const int low = axis.Inverted() == c.Vertical ? axis.PixelStart : axis.PixelEnd;
        const int value0 = axis.CalcPosValue(2), value1 = axis.CalcPosValue(5);
        if (c.Vertical) {
            EXPECT_EQ(c.Inverted ? bands[0].Top : bands[0].Bottom, low);
            EXPECT_EQ(c.Inverted ? bands[0].Bottom : bands[0].Top, value0);
            // The second band of an inverted scale starts a pixel past the first one's end.
            EXPECT_EQ(c.Inverted ? bands[1].Top : bands[1].Bottom, value0 + (c.Inverted ? 1 : 0));
            EXPECT_EQ(c.Inverted ? bands[1].Bottom : bands[1].Top, value1);
        } else {
            EXPECT_EQ(c.Inverted ? bands[0].Right : bands[0].Left, low);
            EXPECT_EQ(c.Inverted ? bands[0].Left : bands[0].Right, value0);
            EXPECT_EQ(c.Inverted ? bands[1].Left : bands[1].Right, value1);
        }
        if (!c.Smooth) {
            const std::vector<TRecordedCall> fills = Named(calls, "FillRect");
            // Asserted, not expected, because the next lines index the list up to its third entry.
            ASSERT_EQ(fills.size(), 3u);
            EXPECT_EQ(fills[0].BrushColor, clRed);
            EXPECT_EQ(fills[2].BrushColor, clBlue);
            EXPECT_FALSE(fills[0].PenVisible);
            continue;
        }
        const std::vector<std::string> gradients = [&] {
            std::vector<std::string> texts;
            for (const TRecordedCall& call : Named(calls, "GradientFill")) texts.push_back(call.Text());
            return texts;
        }();
        // Builds the text the recorder gives for one gradient: the band's corners, the two colours
        // and the direction as plain numbers. It must follow the recorder's format exactly, since
        // whole strings are compared.
        const auto expected = [&](int a, TColor start, TColor end) {
            const TRect& r = bands[static_cast<std::size_t>(a)];
            return "GradientFill(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                   std::to_string(r.Right) + "," + std::to_string(r.Bottom) + "," + std::to_string(start) + "," +
                   std::to_string(end) + "," + std::to_string(c.Direction) + ",50,0,0)";
        };
        // A band blends from the colour of the entry before it to its own. The first has none
        // before it, so it runs from red to red, the second from red to lime, the third from lime
        // to blue.
        EXPECT_EQ(gradients, (std::vector<std::string>{expected(0, clRed, clRed), expected(1, clRed, clLime),
                                                       expected(2, clLime, clBlue)}));
    }
}

TEST_F(LegendPaletteTest, LinesFollowTheAxisChoice)
{
    tool->SetSeries(Contour());
    // A colour none of the levels uses, so the tool's own lines can be told from other lines drawn
    // on the scale.
    tool->Pen().SetColor(clFuchsia);
    struct TCase {
        bool Vertical;
        TLegendPaletteAxis Axis;
        int Across, Along;  // lines across the scale and along one of its edges
        bool AlongRightOrTop;
    };
    // A line across at each band's end and at the second band's start; one along each band but
    // the first, which is empty (the axis starts at the lowest level).
    const TCase cases[] = {
        {true, laDefault, 4, 2, true}, {true, laOther, 4, 2, false}, {true, laBoth, 4, 0, false},
        {false, laDefault, 4, 2, false}, {false, laOther, 4, 2, true}, {false, laBoth, 4, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "vertical " << c.Vertical << " axis " << static_cast<int>(c.Axis));
        tool->SetVertical(c.Vertical);
        tool->SetAxis(c.Axis);
        EXPECT_EQ(tool->Axis(), c.Axis);
        // Lines are a move and a draw in the tool's pen: (x0, y0, x1, y1).
        std::vector<std::array<int, 4>> across, along;
        const std::vector<TRecordedCall> calls = Draw();
        // Starts at the second call because each LineTo is read together with the call right
        // before it, which holds the starting point.
        for (std::size_t i = 1; i < calls.size(); ++i) {
            if (calls[i].Name != "LineTo" || calls[i - 1].Name != "MoveTo" || calls[i].PenColor != clFuchsia) continue;
            std::array<int, 4> line{};
            // Both calls carry "x,y", so joining them with a comma gives the four numbers in one
            // scan.
            std::sscanf((calls[i - 1].Args + "," + calls[i].Args).c_str(), "%d,%d,%d,%d", &line[0], &line[1], &line[2],
                        &line[3]);
            // The empty first band leaves a line of no length. Without this check it would count
            // as horizontal and raise the number of lines across an upright scale.
            if (line[0] == line[2] && line[1] == line[3]) continue;
            // On an upright scale a horizontal line runs across; on a lying one a vertical line
            // does. Both cases make the two flags equal.
            const bool horizontal = line[1] == line[3];
            (horizontal == c.Vertical ? across : along).push_back(line);
        }
        EXPECT_EQ(static_cast<int>(across.size()), c.Across);
        ASSERT_EQ(static_cast<int>(along.size()), c.Along);
        // With laBoth there are no lines along the edges, so there is no first one to look at.
        if (along.empty()) continue;
        // The second band is used because the first has no extent. The line's x is compared on an
        // upright scale and its y on a lying one.
        const TRect band = tool->PaletteSeries().BandRect(1);
        const int edge = c.Vertical ? (c.AlongRightOrTop ? band.Right : band.Left)
                                    : (c.AlongRightOrTop ? band.Top : band.Bottom);
        EXPECT_EQ(c.Vertical ? along[0][0] : along[0][1], edge);
    }
    // Without a visible pen there are no lines.
    tool->Pen().SetVisible(false);
    for (const TRecordedCall& call : Draw()) {
        if (call.Name != "LineTo") continue;
        EXPECT_NE(call.PenColor, clFuchsia) << call.Text();
    }
}

TEST_F(LegendPaletteTest, SizePlaceAndTransparency)
{
    EXPECT_EQ(tool->Width(), 100);
    EXPECT_EQ(tool->Height(), 200);
    // Turning the scale swaps width and height, 100 x 200 becoming 200 x 100, and moves the
    // visible axis from the left to the bottom.
    tool->SetVertical(false);
    EXPECT_EQ(tool->Width(), 200);
    EXPECT_EQ(tool->Height(), 100);
    EXPECT_TRUE(tool->PaletteChart().BottomAxis()->Visible());
    EXPECT_FALSE(tool->PaletteChart().LeftAxis()->Visible());
    // Setting the same orientation again must not swap the sizes back.
    tool->SetVertical(false);
    EXPECT_EQ(tool->Width(), 200);

    EXPECT_EQ(tool->PaletteRect(), (TRect{10, 10, 210, 110}));
    tool->SetPositionUnits(muPercent);
    tool->SetLeft(50);
    tool->SetTop(50);
    // The percentages apply to the place, not the size: 50 % of 600 and of 400 give the corner
    // 300, 200, while the scale stays 200 x 100 pixels.
    EXPECT_EQ(tool->PaletteRect(), (TRect{300, 200, 500, 300}));

    struct TCase {
        TColor Color;
        bool Transparent;
    };
    // Transparency hangs on one exact colour value: the neighbour one below it is an ordinary
    // colour, and so is 0.
    for (const TCase& c : {TCase{clWhite, false}, TCase{0x1FFFFFFF, true}, TCase{0x1FFFFFFE, false}, TCase{0, false}}) {
        tool->SetColor(c.Color);
        EXPECT_EQ(tool->Transparent(), c.Transparent) << c.Color;
    }
    tool->SetTransparent(true);
    EXPECT_EQ(tool->Color(), clNone);
    // Turning transparency off gives white and does not bring back the colour set before, which
    // was 0 here.
    tool->SetTransparent(false);
    EXPECT_EQ(tool->Color(), clWhite);
}

TEST_F(LegendPaletteTest, TheMarkerPointsAtItsValue)
{
    tool->SetSeries(Contour());
    // Peeking does not create the marker, so it is null until Pointer() is first called.
    EXPECT_EQ(tool->PeekPointer(), nullptr);
    Draw();
    TLegendPointer* pointer = tool->Pointer();
    EXPECT_EQ(pointer->HorizSize(), 8);
    EXPECT_EQ(pointer->Style(), psDonut);
    pointer->SetValue(5);
    const std::vector<TRecordedCall> calls = Draw();
    const TChart& scale = tool->PaletteChart();
    // The marker sits in the middle of the scale's width, at the height of its value. The position
    // is worked out after the drawing, when the axis has its final pixels.
    const int x = (scale.ChartRect.Left + scale.ChartRect.Right) / 2, y = scale.LeftAxis()->CalcYPosValue(5);
    const std::vector<TRecordedCall> donuts = Named(calls, "DonutSlice");
    ASSERT_FALSE(donuts.empty());
    // The trailing comma keeps a y of 12 from matching 123.
    EXPECT_TRUE(donuts.back().Args.starts_with(std::to_string(x) + "," + std::to_string(y) + ","))
        << donuts.back().Text() << " at " << x << "," << y;
}

TEST_F(LegendPaletteTest, APressOnTheScaleIsTheScales)
{
    struct TCase {
        int X, Y;
        TEventReply Reply;
    };
    // The scale covers 10..109 x 10..209.
    for (const TCase& c : {TCase{10, 10, TEventReply::CancelChart}, TCase{109, 209, TEventReply::CancelChart},
                           TCase{110, 50, TEventReply::PassOn}, TCase{50, 210, TEventReply::PassOn},
                           TCase{9, 50, TEventReply::PassOn}}) {
        // Each press follows a drawing, so the tool is hit against a laid out scale.
        Draw();
        EXPECT_EQ(tool->HandleMouseEvent(TMouseEventKind::Down, mbLeft, {}, c.X, c.Y), c.Reply) << c.X << "," << c.Y;
        // The button is released after each case, so the next press does not start with one still
        // held.
        tool->HandleMouseEvent(TMouseEventKind::Up, mbLeft, {}, c.X, c.Y);
    }
}

TEST_F(LegendPaletteTest, TheToolTravelsInChartFilesWithoutItsMarker)
{
    TContourSeries* contour = Contour();
    contour->SetName("Contour1");
    tool->SetSeries(contour);
    tool->SetAxis(laOther);
    tool->SetInverted(true);
    tool->SetSmooth(true);
    tool->SetVertical(false);
    tool->SetLeft(40);
    tool->SetPositionUnits(muPercent);
    tool->Title()->AssignText("Depth");
    tool->Foot()->AssignText("m");
    tool->Gradient()->SetVisible(true);
    tool->Gradient()->SetStartColor(clYellow);
    tool->Border()->SetVisible(true);
    tool->Border()->SetColor(clNavy);
    tool->Shadow()->SetVisible(true);
    tool->Shadow()->SetSize(5);
    // Asking for the marker creates it, so the checks below show that an existing marker is left
    // out of the file and not merely that none was there.
    tool->Pointer()->SetValue(4);
    TTestChart textCopy, binaryCopy;
    const std::string text = seriesexttest::ExpectWrittenAgainAlike(chart, textCopy, binaryCopy);
    // From here on the name tool means this text and hides the fixture's pointer. It runs from the
    // tool's object to the end of the file text.
    const std::string tool = text.substr(text.find("object Palette1"));
    EXPECT_EQ(tool.find("Pointer"), std::string::npos) << tool;
    EXPECT_EQ(tool.find("Transparent"), std::string::npos) << tool;
    for (TChart* copy : {&textCopy, &binaryCopy}) {
        ASSERT_EQ(copy->Tools()->Count(), 1);
        auto* read = dynamic_cast<TLegendPaletteTool*>(copy->Tools()->GetTool(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Axis(), laOther);
        EXPECT_TRUE(read->Inverted());
        EXPECT_FALSE(read->Vertical());
        // The file holds the lying scale's width of 200. If reading the orientation swapped sizes
        // already read, this would come out as 100.
        EXPECT_EQ(read->Width(), 200);
        EXPECT_EQ(read->Title()->ReadFirstLine(), "Depth");
        EXPECT_TRUE(read->Shadow()->Visible());
        // The reference must lead to the copy's own contour series, not to the one in the chart
        // that was written.
        EXPECT_EQ(read->Series(), copy->GetSeries(0));
        EXPECT_EQ(read->PeekPointer(), nullptr);
    }
    seriesexttest::ExpectFuzzSeeds(chart, "fuzz_DuvSurfaSeries", "legend-palette");
}

// Uses a plain chart without the fixture, because a real picture is wanted here and not recorded
// calls.
TEST(LegendPalettePictures, AContourChartWithItsScale)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    chart.SetBounds(0, 0, 420, 300);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.SetMarginLeft(30);
    auto* contour = AddSeriesTo<TContourSeries>(chart);
    for (int x = 0; x <= 20; ++x)
        for (int z = 0; z <= 20; ++z) contour->AddXYZ(x, (x - 10) * (x - 10) + (z - 8) * (z - 8), z);
    contour->SetNumLevels(8);
    auto* tool = new TLegendPaletteTool(&chart);
    tool->SetParentChart(&chart);
    tool->SetSeries(contour);
    tool->SetWidth(90);
    tool->SetHeight(260);
    tool->SetSmooth(true);
    tool->Title()->AssignText("Level");
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    // Asserted because the next line dereferences the picture.
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/legend_palette_contour.png", 200));
}

}  // namespace
