// Series with a third value: the Z list beside X and Y, depth order, picture pixels, colour
// ranges, stepped palettes, the legend, palette files, the grid index and chart files.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/DuvSurfaGrid.h"
#include "chart/series-ext/support_RefillCounting.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/engine/support_ChartEngine.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/NumText.h"
#include "platform/core/Streams.h"

using seriestest::TTestChart;

namespace {

// Base of all the fixtures here; each test gets a chart of its own, without series.
class SurfaTest : public ::testing::Test {
protected:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    template <class S>
    S* Add()
    {
        // The chart is passed as the owner and then set as the parent, two separate links. Tests
        // do not delete these series; those that need many in a row release them with
        // FreeComponent.
        auto* series = new S(&chart);
        series->SetParentChart(&chart);
        return series;
    }
    TTestChart chart;
};

TEST_F(SurfaTest, AddXYZKeepsZBesideXAndYAndRefusedPointsAddNoZ)
{
    auto* series = Add<TCustom3DSeries>();
    // AddXYZ returns the index of the new point, or -1 when the point is refused.
    EXPECT_EQ(series->AddXYZ(3, 1, 7), 0);
    EXPECT_EQ(series->AddXYZ(1, 2, 8), 1);  // decreasing X keeps its place
    bool refuse = true;
    // The handler is bound to this object by pointer, so the object has to outlive its use by the
    // series. Returning false refuses the point.
    struct TRefuser {
        bool* Refuse;
        bool Before(TChartSeries*) { return !*Refuse; }
    } refuser{&refuse};
    series->OnBeforeAdd = TSeriesOnBeforeAdd(&refuser, &TRefuser::Before);
    EXPECT_EQ(series->AddXYZ(5, 5, 5), -1);
    // Still two: if the refused point had left its Z behind, each later Z would belong to the
    // wrong point.
    ASSERT_EQ(series->ZValues()->Count(), 2);
    EXPECT_EQ(series->XValues()->GetValueAt(0), 3);
    EXPECT_EQ(series->XValues()->GetValueAt(1), 1);
    EXPECT_EQ(series->ZValues()->GetValueAt(1), 8);
    EXPECT_EQ(series->GetPointColor(0), series->GetSeriesColor());
    // Deleting takes the Z along with X and Y, so the 8 of the second point moves to index 0.
    series->DeletePoint(0);
    EXPECT_EQ(series->ZValues()->Count(), 1);
    EXPECT_EQ(series->ZValues()->GetValueAt(0), 8);
}

TEST_F(SurfaTest, ThreeDSeriesClaimsTimesZOrderDepthSlots)
{
    chart.SetView3D(true);
    auto* first = Add<TCustom3DSeries>();
    // One series takes five depth slots here, and MaxZOrder must count them all, so that the next
    // series starts behind them.
    first->SetTimesZOrder(5);
    first->AddXYZ(0, 0, 0);
    auto* after = Add<TCustom3DSeries>();
    after->AddXYZ(0, 0, 0);
    first->CalcZOrder();
    EXPECT_EQ(chart.MaxZOrder, 5);
    after->ZOrder = -1;
    // The qualified call runs the base class's version, which takes a single slot: after the five
    // claimed ones that is slot 6.
    after->TChartSeries::CalcZOrder();
    EXPECT_EQ(after->DepthSlot, 6);
}

TEST_F(SurfaTest, OnlyThreeDSeriesAreAcceptedAsSources)
{
    auto* series = Add<TCustom3DSeries>();
    auto* other = Add<TCustom3DSeries>();
    auto* line = Add<TLineSeries>();
    EXPECT_TRUE(series->AcceptsSourceSeries(other));
    EXPECT_FALSE(series->AcceptsSourceSeries(line));
    // Attached as data source, a line series is refused with a message; a 3D series joins.
    line->SetName("Line1");
    // The message quotes the series' name, so the name has to be set before the attempt. The count
    // afterwards shows that the refused source was not kept.
    EXPECT_EQ(seriestest::ErrorOf([&] { series->SetDataSource(line); }), "No valid DataSource: Line1");
    EXPECT_EQ(series->DataSourceCount(), 0);
    series->SetDataSource(other);
    EXPECT_EQ(series->DataSourceCount(), 1);
}

// Records each mark drawn, "index:depth", the depth "-" when the mark was given none.
class TMarkDepthSeries : public TCustom3DSeries {
public:
    using TCustom3DSeries::TCustom3DSeries;
    // One entry per mark, in drawing order, so a comparison with a whole list also catches a
    // missing or an extra mark.
    std::vector<std::string> Drawn;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override
    {
        // Reset before the base class draws: a mark for which MarksSetZ is not called then shows
        // "-" and not the depth of the mark before it.
        depth_ = "-";
        TCustom3DSeries::DrawPointMark(index, text, position);
        Drawn.push_back(std::to_string(index) + ":" + depth_);
    }

protected:
    // Notes the depth on its way to the base class, which still gets it, so the drawing itself is
    // unchanged.
    void MarksSetZ(int z) override
    {
        depth_ = std::to_string(z);
        TCustom3DSeries::MarksSetZ(z);
    }

private:
    std::string depth_;
};

// The marks of the points stand at their points' depths; the legend, which shows the series'
// own symbol, gives no mark a depth.
TEST_F(SurfaTest, MarksStandAtTheirPointsDepthTheLegendSymbolAtNone)
{
    chart.SetView3D(true);
    chart.Legend()->SetVisible(true);
    auto* series = Add<TMarkDepthSeries>();
    series->Marks().SetVisible(true);
    // The Z values 2, 7 and 4 are not in order, so a depth taken from the index instead of the
    // point would show.
    for (const auto& [x, z] : {std::pair{0.0, 2.0}, {1.0, 7.0}, {2.0, 4.0}}) series->AddXYZ(x, x + 1, z);
    chart.Draw();
    // If the points had equal depths, the comparison below could not tell them apart.
    ASSERT_NE(series->CalcZPos(0), series->CalcZPos(1));
    const std::vector<std::string> expected = {"0:" + std::to_string(series->CalcZPos(0)),
                                               "1:" + std::to_string(series->CalcZPos(1)),
                                               "2:" + std::to_string(series->CalcZPos(2))};
    // The whole list is compared: a mark drawn for the legend symbol would add a fourth entry and
    // fail here.
    EXPECT_EQ(series->Drawn, expected);
}

// A picture with more pixels than a series can hold points is refused before the series changes.
TEST_F(SurfaTest, ATooLargePictureLeavesTheSeriesAsItWas)
{
    auto* series = Add<TCustom3DSeries>();
    series->AddXYZ(99, 98, 97);
    // The pixels are never read: the size alone refuses the picture.
    uchar pixels[16] = {};
    // One bit a pixel makes a line of 100000 / 8 = 12500 bytes. QImage wraps the buffer without
    // copying it, so the 16 bytes can pose as 10,000,000,000 pixels, more than an int can count.
    const QImage huge(pixels, 100000, 100000, 12500, QImage::Format_Mono);
    ASSERT_FALSE(huge.isNull());
    EXPECT_EQ(seriestest::ErrorOf([&] { AddGraphicPixels(series, huge); }),
              "The picture of 100000 x 100000 pixels is too large to load as points");
    // The old point must still be there, so the size has to be checked before the series is
    // cleared.
    ASSERT_EQ(series->PointCount(), 1);
    EXPECT_EQ(series->XValues()->GetValueAt(0), 99);
    EXPECT_EQ(series->YValues()->GetValueAt(0), 98);
    EXPECT_EQ(series->ZValues()->GetValueAt(0), 97);
}

TEST_F(SurfaTest, DepthOrderFollowsRotationAndInversion)
{
    auto* series = Add<TCustom3DSeries>();
    // The order turns for rotations strictly between 90 and 270 degrees, and an inverted depth
    // axis turns it once more. At 91 it is reversed, at 91 with the axis inverted it is not; 90
    // and 270 themselves count as not turned.
    struct TCase {
        int rotation;
        bool inverted, reversed;
    } const cases[] = {{90, false, false}, {91, false, true}, {269, false, true}, {270, false, false},
                       {90, true, true},   {91, true, false}, {269, true, false}, {270, true, true}};
    for (const TCase& c : cases) {
        chart.View3DOptions().SetRotation(c.rotation);
        chart.DepthAxis()->SetInverted(c.inverted);
        EXPECT_EQ(DepthOrderReversed(series), c.reversed) << c.rotation << " " << c.inverted;
    }
}

TEST_F(SurfaTest, DrawnBoundsChangeWithSizeAndDepthOnly)
{
    chart.SetView3D(true);
    auto* series = Add<TCustom3DSeries>();
    series->AddXYZ(1, 1, 1);
    chart.Draw();
    // The bounds are compared with those of the last drawing, so right after a drawing there is no
    // change.
    EXPECT_FALSE(series->DrawnBoundsChanged());
    chart.Draw();
    EXPECT_FALSE(series->DrawnBoundsChanged());
    chart.SetBounds(0, 0, 500, 300);
    chart.Draw();
    EXPECT_FALSE(series->DrawnBoundsChanged());
    // The rectangle is changed directly, without a drawing, so the stored bounds are now out of
    // date.
    chart.ChartRect.Right -= 10;
    EXPECT_TRUE(series->DrawnBoundsChanged());
    // This drawing stores the new bounds, so the next change can come from the depth alone.
    chart.Draw();
    series->EndZ += 3;
    EXPECT_TRUE(series->DrawnBoundsChanged());
}

// ---------------------------------------------------------------- colour range

class PaletteTest : public SurfaTest {
protected:
    // Two points set the value range: low and high are the Y values. PrepareToDraw does what a
    // drawing does first, without drawing, so the colours can be asked for at once.
    TCustom3DPaletteSeries* Filled(double low, double high)
    {
        auto* series = Add<TCustom3DPaletteSeries>();
        series->AddXYZ(0, low, 0);
        series->AddXYZ(1, high, 0);
        series->PrepareToDraw();
        return series;
    }
};

TEST_F(PaletteTest, ColourRangeBlendsEndToStart)
{
    // The low end has the end colour, the high end the start colour, and each byte is blended by
    // itself with halves rounded to even. For 2.5 of 0 to 10 the top colour byte is 255 + rnd(0.25
    // x -127) = 223 = DF, the other two 255 + rnd(-63.75) = 191 = BF. Values outside the range
    // take the colour of the nearer end.
    struct TCase {
        TColor mid;
        double value;
        TColor expected;
    } const cases[] = {
        {clNone, 0, 0xFFFFFF}, {clNone, 2.5, 0xDFBFBF}, {clNone, 5, 0xBF7F7F}, {clNone, 7.5, 0xA04040},
        {clNone, 10, 0x800000}, {clNone, -1, 0xFFFFFF}, {clNone, 11, 0x800000},
        // Mid 0x000019 over end 0: s = 2 x 0.05 is 0.1, and 0.1 x 25 = 2.5 rounds to 2 in double
        // but 0.1f x 25 = 2.50000004 gives 3: the half-range factor is single precision.
        {0x000019, 0.5, 0x000003},
        {0x000019, 7.5, 0x40000D},
    };
    for (const TCase& c : cases) {
        // A new series for each case, so that the middle and end colours of one do not reach the
        // next.
        auto* series = Filled(0, 10);
        series->SetMidColor(c.mid);
        // With the end colour at 0 the lower half runs from 0 to 0x19 and the upper half from
        // there to the start colour: 7.5 is halfway up, 25 + rnd(-12.5) = 13 = 0D and rnd(64) =
        // 40.
        if (c.mid != clNone) series->SetEndColor(0);
        EXPECT_EQ(series->ValueColor(c.value), c.expected) << c.value;
        FreeComponent(series);
    }
}

TEST_F(PaletteTest, ColourRangeOfEqualValuesIsEndColour)
{
    // Equal values leave a range of zero width, in which no fraction can be worked out; the end
    // colour is the answer.
    auto* series = Filled(4, 4);
    EXPECT_EQ(series->ValueColor(4), 0xFFFFFF);
    series->SetEndColor(0x7F010203);
    series->SetStartColor(0x01000000);
    auto* spread = Filled(0, 10);
    spread->SetEndColor(0x7F000000);
    spread->SetStartColor(0x01000000);
    // The highest byte is blended like the other three. The cast makes the shift work on an
    // unsigned number.
    EXPECT_EQ(static_cast<std::uint32_t>(spread->ValueColor(5)) >> 24, 0x40u);  // 127 + rnd(-63) = 64
}

// The upper limits alone, so that a palette can be compared without its colours.
std::vector<double> UpToValues(const TCustom3DPaletteSeries& series)
{
    std::vector<double> out;
    for (const TGridPalette& entry : series.Palette()) out.push_back(entry.UpToValue);
    return out;
}

TEST_F(PaletteTest, SteppedPaletteBuildsAndLooksUp)
{
    // One series goes through all the steps below, so each block starts from the settings the
    // block before it left.
    auto* series = Filled(0, 10);
    series->SetUseColorRange(false);
    series->SetUsePalette(true);

    series->SetPaletteSteps(5);
    // Five entries split 0 to 10 into four equal steps, with both ends included.
    EXPECT_EQ(UpToValues(*series), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
    // An entry holds up to and including its value: 2.5 still belongs to entry 1, 2.6 to entry 2.
    // A value above the last limit takes the last entry.
    EXPECT_EQ(series->ValueColor(2.5), series->Palette()[1].Color);
    EXPECT_EQ(series->ValueColor(2.6), series->Palette()[2].Color);
    EXPECT_EQ(series->ValueColor(99), series->Palette()[4].Color);

    // With a step and a minimum of its own the palette no longer follows the values: -5, then 3
    // more each time.
    series->SetPaletteStep(3);
    series->SetPaletteMin(-5);
    series->SetUsePaletteMin(true);
    series->SetPaletteSteps(4);
    EXPECT_EQ(UpToValues(*series), (std::vector<double>{-5, -2, 1, 4}));
    series->SetUsePaletteMin(false);
    // A step of 0 gives the spacing back to the value range.
    series->SetPaletteStep(0);

    series->SetPaletteStyle(psGrayScale);
    series->SetPaletteSteps(32);
    EXPECT_EQ(series->Palette()[0].Color, 0);
    // The scale stops one step short of white: 255 x 31 / 32 is 247, or F7.
    EXPECT_EQ(series->Palette()[31].Color, 0xF7F7F7);

    series->SetPaletteStyle(psRainbow);
    series->CreateDefaultPalette();
    EXPECT_EQ(series->Palette()[27].Color, 0x0000EE);
    // Without a chart the rainbow style yields no entries at all. This series also has no owner,
    // so the test deletes it itself.
    auto* orphan = new TCustom3DPaletteSeries(nullptr);
    orphan->SetPaletteStyle(psRainbow);
    orphan->CreateDefaultPalette(32);
    EXPECT_TRUE(orphan->Palette().empty());
    delete orphan;

    series->SetPaletteStyle(psCustom);
    series->SetPaletteSteps(3);
    series->ApplyColorsToPalette({0x11, 0x22, 0x33});
    series->SetPaletteSteps(5);
    std::vector<TColor> colors;
    for (const TGridPalette& entry : series->Palette()) colors.push_back(entry.Color);
    // The colours given are remembered and repeated when there are more steps than colours:
    // entries 3 and 4 start again with the first two.
    EXPECT_EQ(colors, (std::vector<TColor>{0x11, 0x22, 0x33, 0x11, 0x22}));

    InvertPalette(series);
    // The order of the colours is turned round: the 0x22 that was last comes first.
    EXPECT_EQ(series->Palette()[0].Color, 0x22);
    EXPECT_EQ(series->Palette()[4].Color, 0x11);
    series->ColorRangeToPalette();
    // The colour range replaces the custom colours, with the end colour at the lowest entry and
    // the start colour at the highest.
    EXPECT_EQ(series->Palette()[0].Color, 0xFFFFFF);
    EXPECT_EQ(series->Palette()[4].Color, 0x800000);

    series->SetPaletteStyle(psPale);
    // Coming from another style, the custom one starts empty: the colours of the built palette are
    // not taken over.
    series->SetPaletteStyle(psCustom);
    EXPECT_TRUE(series->Palette().empty());
}

TEST_F(PaletteTest, EqualUpToValuesGoAfterExistingOnes)
{
    auto* series = Filled(0, 1);
    series->ClearPalette();
    series->AddPalette(1, 5);
    series->AddPalette(2, 3);
    // Entries are kept sorted by their limit, and AddPalette returns the place. After limits 5 and
    // 3 the order is 3, 5; a second 5 goes behind the first, to index 2.
    EXPECT_EQ(series->AddPalette(3, 5), 2);
    EXPECT_EQ(series->Palette()[1].Color, 1);
    // Adding an entry by hand is enough to mark the palette as the user's.
    EXPECT_TRUE(series->PaletteUserColored());
}

TEST_F(PaletteTest, UserColouredPaletteSurvivesDataChangesBuiltOneFollows)
{
    auto* series = Filled(0, 10);
    series->SetUseColorRange(false);
    series->SetUsePalette(true);
    series->SetPaletteSteps(3);
    series->AddXYZ(2, 40, 0);
    series->PrepareToDraw();
    // Built palettes are made anew when the values have changed, so the last limit follows the new
    // maximum from 10 to 40.
    EXPECT_EQ(series->Palette().back().UpToValue, 40);
    // From here the palette counts as the user's. The later value 80 must not rebuild it, as that
    // would lose the colours; its limit stays at 40.
    series->ApplyColorsToPalette({0x123456});
    series->AddXYZ(3, 80, 0);
    series->PrepareToDraw();
    EXPECT_EQ(series->Palette().back().UpToValue, 40);
    EXPECT_EQ(series->Palette().back().Color, 0x123456);
}

TEST_F(PaletteTest, OwnColoursAndTheEventHaveTheirSay)
{
    auto* series = Filled(0, 10);
    series->AddPointXYZ(2, 5, 0, "", 0x0000FF);
    series->PrepareToDraw();
    // A colour given with the point goes before the colour range; point 0 has none and gets the
    // end colour of the lowest value.
    EXPECT_EQ(series->GetPointColor(2), 0x0000FF);
    EXPECT_EQ(series->GetPointColor(0), 0xFFFFFF);
    struct TColorer {
        // The handler receives the colour already worked out and may replace it, so it has the
        // last word even over a point's own colour.
        void Get(TChartSeries*, int index, TColor& color) { color = index == 2 ? 0x00FF00 : color; }
    } colorer;
    series->OnGetColor = TChartSurfaceGetColor(&colorer, &TColorer::Get);
    EXPECT_EQ(series->GetPointColor(2), 0x00FF00);
    series->OnGetColor = {};
    series->SetColorEachPoint(true);
    // With a colour for each point the palette steps aside and the base class decides.
    EXPECT_EQ(series->GetPointColor(0), series->TChartSeries::GetPointColor(0));
}

// ---------------------------------------------------------------- legend

TEST_F(PaletteTest, LegendListsEveryNthEntryHighestFirst)
{
    auto* series = Filled(0, 31);
    series->SetUseColorRange(false);
    series->SetUsePalette(true);
    series->SetPaletteSteps(32);
    series->SetLegendEvery(0);
    // A step of 0 would make no progress through the palette, so it is raised to 1.
    EXPECT_EQ(series->LegendEvery(), 1);
    series->SetLegendEvery(5);
    // GetPointCount is the number of legend items here, not of points: 32 entries in steps of 5
    // give seven items, entries 31 down to 1.
    ASSERT_EQ(series->GetPointCount(), 7);
    std::vector<TColor> colors, expected;
    for (int i = 0; i < 7; ++i) colors.push_back(series->GetLegendItemColor(i));
    for (int entry : {31, 26, 21, 16, 11, 6, 1}) expected.push_back(series->Palette()[static_cast<std::size_t>(entry)].Color);
    EXPECT_EQ(colors, expected);
    // 30 entries, every 5th: six items, the last standing for entry 4, none for entry -1.
    series->SetPaletteSteps(30);
    EXPECT_EQ(series->GetPointCount(), 6);
    std::string text;
    // ltsXValue writes the number of the palette entry, which shows which entry the item stands
    // for.
    series->BuildMarkText(5, ltsXValue, text);
    EXPECT_EQ(text, "4");
}

TEST_F(PaletteTest, LegendTextsForEveryStyle)
{
    auto* series = Filled(0, 10);
    series->SetValueFormat("0.##");
    series->SetUsePalette(true);
    series->SetUseColorRange(false);
    series->SetPaletteSteps(3);
    // This character stands between the two columns of a legend text; the one-sided styles keep
    // it, so their text stays in its own column.
    const std::string sep(1, '\x06');
    // Item 0 is the highest entry, number 2 with the limit 10. The percent styles show the same
    // value as the plain ones, and the styles that would show a point's label leave that part
    // empty.
    struct TCase {
        TLegendTextStyle style;
        std::string text;
    } const cases[] = {{ltsPlain, ""},          {ltsLeftValue, "10" + sep},   {ltsRightValue, sep + "10"},
                       {ltsLeftPercent, "10" + sep}, {ltsRightPercent, sep + "10"}, {ltsXValue, "2"},
                       {ltsValue, "10"},         {ltsPercent, "10"},           {ltsXAndValue, "2" + sep + "10"},
                       {ltsXAndPercent, "2" + sep + "10"}, {ltsXAndText, "2" + sep}};
    for (const TCase& c : cases) {
        std::string text;
        series->BuildMarkText(0, c.style, text);
        EXPECT_EQ(text, c.text) << static_cast<int>(c.style);
    }
    // Filled beforehand, because an item past the end must empty the text and not leave the old
    // one in place.
    std::string past = "x";
    series->BuildMarkText(3, ltsValue, past);
    EXPECT_EQ(past, "");
}

TEST_F(PaletteTest, SeriesSymbolIsAFramedGradient)
{
    auto* series = Filled(0, 10);
    series->SetMidColor(0x00FF00);
    // Clears what was recorded before, so that the first call is the symbol's own.
    chart.Recording().Clear();
    // Index -1 asks for the symbol of the series itself, not that of a palette entry.
    series->PaintLegendSymbol(-1, TRect{10, 10, 40, 20});
    const auto& calls = chart.Recording().Calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().Name, "Rectangle");
    EXPECT_EQ(calls.front().Text(), "Rectangle(10,10,40,20)");
    bool inset = false;
    // The gradient has to stay one pixel inside the frame on each side, or it would cover the
    // lines. The search goes by coordinates and leaves open which call draws it.
    for (const TRecordedCall& call : calls)
        if (call.Text().find("11,11,39,19") != std::string::npos) inset = true;
    EXPECT_TRUE(inset);
}

TEST_F(PaletteTest, GalleryViewSetsTheChartsThreeDLook)
{
    auto* series = Filled(0, 10);
    // The flat look is still a 3D chart, seen from above: elevation 270 with neither rotation nor
    // perspective. That is why View3D must be true in both cases.
    struct TCase {
        bool view3D;
        int rotation, elevation, perspective;
    } const cases[] = {{false, 0, 270, 0}, {true, 335, 340, 100}};  // the view holds at most 100
    for (const TCase& c : cases) {
        series->SetGalleryView3D(c.view3D);
        EXPECT_TRUE(chart.View3D());
        EXPECT_EQ(chart.View3DOptions().Zoom(), 60);
        EXPECT_EQ(chart.View3DOptions().VertOffset(), -2);
        EXPECT_EQ(chart.View3DOptions().Rotation(), c.rotation);
        EXPECT_EQ(chart.View3DOptions().Elevation(), c.elevation);
        EXPECT_EQ(chart.View3DOptions().Perspective(), c.perspective);
    }
}

// ---------------------------------------------------------------- palette files

std::string TempName(const char* name) { return ::testing::TempDir() + name; }

TEST_F(PaletteTest, PaletteFilesReadWhatTheyWrite)
{
    auto* series = Filled(0, 6000);
    series->SetUsePalette(true);
    series->SetPaletteSteps(4);
    const std::string file = TempName("palette.txt");
    SavePaletteToFile(series, file);
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    // getline removes only the line feed, so the carriage return left at the end shows that lines
    // end in CR LF.
    EXPECT_EQ(first, "// Color Up to Value\r");
    // Another value range on purpose: equal limits afterwards can only have come from the file.
    auto* loaded = Filled(0, 1);
    loaded->LoadPaletteFromFile(file);
    EXPECT_EQ(UpToValues(*loaded), UpToValues(*series));
    EXPECT_TRUE(loaded->PaletteUserColored());

    // Comment lines, blank lines and leading blanks are skipped; a line holds the colour first and
    // then its limit.
    const TCustom3DPalette sample = ReadPaletteText("// a comment\n\n  255 2.5\n");
    ASSERT_EQ(sample.size(), 1u);
    EXPECT_EQ(sample[0].Color, 255);
    EXPECT_EQ(sample[0].UpToValue, 2.5);

    // A bad line leaves the palette as it was.
    {
        // The first line is good and the second is not. The palette may therefore be replaced only
        // after the whole text has been read, or the good line would already have changed it.
        std::ofstream bad(file, std::ios::trunc);
        bad << "1 2\nabc 5\n";
    }
    const std::size_t before = loaded->Palette().size();
    EXPECT_THROW(loaded->LoadPaletteFromFile(file), EConvertError);
    EXPECT_EQ(loaded->Palette().size(), before);
    std::remove(file.c_str());
}

// The hidden chart has no window: a change of the palette repaints the chart of its owner.
TEST_F(PaletteTest, HiddenPaletteChartRepaintsItsOwnersChart)
{
    // Counts the repaint requests and passes them on, so the chart behaves as usual.
    struct TCountingChart : TTestChart {
        int Invalidated = 0;
        void Invalidate() override
        {
            ++Invalidated;
            TTestChart::Invalidate();
        }
    } owners;
    auto* owner = new TCustom3DSeries(&owners);
    owner->SetParentChart(&owners);
    // Declared after the owner's chart, so it is destroyed before it.
    TSeriesColorPalette palette(owner);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"start colour", [&] { palette.SetStartColor(clRed); }},
        {"palette style", [&] { palette.SetPaletteStyle(psRainbow); }},
        {"value range", [&] { palette.SetValueRange(clBlue, 0, 10); }},
    };
    for (const auto& [name, change] : changes) {
        // Each change is counted from zero, so one that asks for no repaint cannot hide behind the
        // one before it.
        owners.Invalidated = 0;
        change();
        EXPECT_GT(owners.Invalidated, 0) << name;
    }
}

TEST_F(PaletteTest, SeriesColorPaletteColoursLikeAPaletteSeries)
{
    TSeriesColorPalette palette(nullptr);
    palette.SetValueRange(clRed, 0, 100);
    auto* series = Filled(0, 100);
    EXPECT_EQ(palette.GetPalette().size(), 32u);
    // The same range and the default colours must give the same colour as a real palette series,
    // though there is no owner here.
    EXPECT_EQ(palette.ValueColor(37), series->ValueColor(37));
    TSeriesColorPalette copy(nullptr);
    copy.Assign(&palette);
    // The copy gets its entries from the source; no value range was ever set on it.
    EXPECT_EQ(copy.GetPalette().size(), 32u);
    EXPECT_EQ(palette.Chart().Window(), nullptr);
}

// A copy of the palette takes its settings through the table, and what the table cannot say (the
// entries, the range they were made for); the owner's chart is asked for one repaint.
TEST_F(PaletteTest, APaletteCopyTakesItsEntriesAndRepaintsItsOwnerOnce)
{
    struct TCountingChart : TTestChart {
        int Repaints = 0;
        void Invalidate() override
        {
            // Requests made while AutoRepaint is off do not count, so a copy that holds repaints
            // back while it sets many properties still passes with a single one.
            if (AutoRepaint) ++Repaints;
            TTestChart::Invalidate();
        }
    } owners;
    auto* owner = new TCustom3DSeries(&owners);
    owner->SetParentChart(&owners);
    TSeriesColorPalette source(nullptr), copy(owner);
    source.SetPaletteStyle(psRainbow);
    source.SetPaletteSteps(5);
    source.SetUseColorRange(false);
    source.SetUsePaletteMin(true);
    source.SetPaletteMin(2);
    source.SetValueRange(clBlue, 0, 10);
    // An entry added by hand cannot be worked out again from the settings, so it shows whether the
    // entries themselves were copied.
    source.Series().AddPalette(clGreen, 20);
    // Starts the count at the copy alone.
    owners.Repaints = 0;

    copy.Assign(&source);
    EXPECT_EQ(owners.Repaints, 1);
    EXPECT_EQ(copy.PaletteStyle(), psRainbow);
    EXPECT_EQ(copy.GetPaletteSteps(), 5);
    EXPECT_FALSE(copy.UseColorRange());
    EXPECT_TRUE(copy.UsePaletteMin());
    EXPECT_EQ(copy.PaletteMin(), 2);
    ASSERT_EQ(copy.GetPalette().size(), source.GetPalette().size());
    for (std::size_t i = 0; i < source.GetPalette().size(); ++i) {
        EXPECT_EQ(copy.GetPalette()[i].UpToValue, source.GetPalette()[i].UpToValue) << i;
        EXPECT_EQ(copy.GetPalette()[i].Color, source.GetPalette()[i].Color) << i;
    }
    // 15 lies above the range of 0 to 10, where the entry added by hand comes into play.
    for (double value : {1.0, 7.0, 15.0}) EXPECT_EQ(copy.ValueColor(value), source.ValueColor(value)) << value;
}

// ---------------------------------------------------------------- grid index

class GridTest : public SurfaTest {
protected:
    // PrepareToDraw builds the grid index, so the series comes back with an index that fits its
    // points. The height is x + z.
    TCustom3DGridSeries* Grid(const std::vector<std::pair<double, double>>& xz, bool irregular = false)
    {
        auto* series = Add<TCustom3DGridSeries>();
        series->SetIrregularGrid(irregular);
        for (const auto& [x, z] : xz) series->AddXYZ(x, x + z, z);
        series->PrepareToDraw();
        return series;
    }
    // Rows of the index, "." for an empty node, else the point index.
    static std::string Cells(const TCustom3DGridSeries& series)
    {
        std::string out;
        const TGridIndex& index = series.GridIndex();
        // Row 0 and column 0 are part of the index but hold no points, so each text begins with an
        // empty row and each row with a dot.
        for (int r = 0; r <= index.Rows(); ++r) {
            for (int c = 0; c <= index.Columns(); ++c)
                out += index.At(c, r) == -1 ? std::string(".") : std::to_string(index.At(c, r));
            out += "|";
        }
        return out;
    }
};

TEST_F(GridTest, IndexPlacesPointsByRoundedPosition)
{
    // In the second case 0.4 and 1.6 round to 0 and 2, which makes three columns with an empty one
    // between. In the third the columns are the sorted values 0, 2, 2.5, 3.5, 4, hence the point
    // order 0, 2, 1, 3, 4. In the last, halves would collide too, so each value has its column.
    struct TCase {
        std::vector<std::pair<double, double>> xz;
        std::string cells;
        int numX, numZ, xOffset;
    } const cases[] = {
        {{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}, "....|.012|.345|", 3, 2, 1},
        {{{0.4, 0}, {1.6, 0}}, "....|.0.1|", 3, 1, 1},
        // Rounding would put 2.5 on 2.0 and 3.5 on 4: such a grid keeps a column per value.
        {{{0, 0}, {2.5, 0}, {2.0, 0}, {3.5, 0}, {4, 0}}, "......|.02134|", 5, 1, 0},
        {{{0, 0}, {0.5, 0}, {1, 0}, {0, 0.5}, {0.5, 0.5}, {1, 0.5}}, "....|.012|.345|", 3, 2, 0},
    };
    for (const TCase& c : cases) {
        auto* series = Grid(c.xz);
        EXPECT_EQ(Cells(*series), c.cells);
        EXPECT_EQ(series->NumXValues(), c.numX);
        EXPECT_EQ(series->NumZValues(), c.numZ);
        EXPECT_EQ(series->XOffset(), c.xOffset);
        FreeComponent(series);
    }
    // The colour grid's regular cells are one unit wide: its values still round to them.
    auto* colours = Add<TColorGridSeries>();
    for (const double x : {0.0, 2.5, 2.0, 3.5, 4.0}) colours->AddXYZ(x, x, 0);
    colours->PrepareToDraw();
    // Here 2.5 and 2.0 share a node, and so do 3.5 and 4; the later point takes it, so points 1
    // and 3 do not appear.
    EXPECT_EQ(Cells(*colours), "......|.0.2.4|");
}

TEST_F(GridTest, NewHeightsKeepTheIndexNewPlacesRebuildIt)
{
    // The index stores point numbers by X and Z. A height changes neither, so the index stays; a
    // moved, added, removed or swapped point would leave numbers in the wrong nodes.
    const struct {
        const char* what;
        std::function<void(TCustom3DGridSeries&)> change;
        bool stale;
    } cases[] = {
        {"heights refilled in place", [](TCustom3DGridSeries& s) {
             // Writes past the list's own methods, so the series has to be told afterwards.
             double* y = s.YValues()->WritableValues();
             for (int i = 0; i < s.PointCount(); ++i) y[i] = 10 * i;
             s.NotifyDataChanged();
         }, false},
        {"one height", [](TCustom3DGridSeries& s) { s.YValues()->SetValueAt(2, 7); }, false},
        {"one height through the grid", [](TCustom3DGridSeries& s) { s.SetGridValue(2, 1, 7); }, false},
        {"an X moved", [](TCustom3DGridSeries& s) { s.XValues()->SetValueAt(0, 9); }, true},
        {"a Z moved", [](TCustom3DGridSeries& s) { s.ZValues()->SetValueAt(0, 9); }, true},
        {"a point added", [](TCustom3DGridSeries& s) { s.AddXYZ(4, 1, 1); }, true},
        {"a point deleted", [](TCustom3DGridSeries& s) { s.DeletePoint(5); }, true},
        {"points swapped", [](TCustom3DGridSeries& s) { s.SwapPoints(0, 5); }, true},
        {"cleared", [](TCustom3DGridSeries& s) { s.ClearPoints(); }, true},
    };
    for (const auto& c : cases) {
        auto* series = Grid({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}});
        // The starting state must be fresh, or the stale cases would pass without the change doing
        // anything.
        ASSERT_FALSE(series->IndexStale()) << c.what;
        c.change(*series);
        EXPECT_EQ(series->IndexStale(), c.stale) << c.what;
        FreeComponent(series);
    }
}

// A height written into an occupied node is stored and seen by the next drawing, and tells
// no dependent: a whole picture is written node by node (one value per pixel).
TEST_F(GridTest, AHeightWrittenIntoANodeTellsNoDependent)
{
    auto* series = Grid({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}});
    auto* copy = new seriesexttest::TRefillCounting<TPointSeries>(&chart);
    copy->SetParentChart(&chart);
    copy->SetDataSource(series);
    // Taken after the source is attached, so a refill caused by attaching is not counted.
    const int refills = copy->Refills;
    const unsigned mark = series->YValues()->ChangeMark();
    series->SetGridValue(2, 1, 7);
    EXPECT_EQ(series->YValues()->GetValueAt(1), 7);
    // The new mark is how a later drawing learns of the height, since no dependent is told.
    EXPECT_NE(series->YValues()->ChangeMark(), mark);
    EXPECT_FALSE(series->IndexStale());
    EXPECT_EQ(copy->Refills, refills);
}

TEST_F(GridTest, IrregularColumnsAreTheDistinctValues)
{
    std::mt19937 random(5);
    std::vector<std::pair<double, double>> xz;
    for (double x : {0.7, 2.0, 0.1, 0.7, 13.25, -4.5})
        for (double z : {1.0, 0.5}) xz.emplace_back(x, z);
    // The columns must come out sorted whatever order the points arrive in.
    std::shuffle(xz.begin(), xz.end(), random);
    auto* series = Grid(xz, true);
    std::string list;
    for (const auto& [x, z] : xz) list += FloatToStr(x) + " ";
    // numpy counts the distinct X values independently: six are given, 0.7 twice, so five remain.
    // Its print ends the line, hence the line feed added in the comparison.
    const std::string unique = enginetest::Run({"/usr/bin/python3", "-c",
                                                "import numpy,sys; print(len(numpy.unique([float(v) for v in sys.argv[1].split()])))", list});
    EXPECT_EQ(std::to_string(series->NumXValues()) + "\n", unique);
    EXPECT_EQ(series->NumZValues(), 2);
    const TGridIndex& index = series->GridIndex();
    const std::vector<double> columns = {-4.5, 0.1, 0.7, 2.0, 13.25};
    for (int c = 1; c <= index.Columns(); ++c)
        for (int r = 1; r <= index.Rows(); ++r) {
            // Every X was paired with both Z values, so no node may be empty.
            ASSERT_NE(index.At(c, r), -1);
            EXPECT_EQ(series->XValues()->GetValueAt(index.At(c, r)), columns[static_cast<std::size_t>(c - 1)]);
        }
}

TEST_F(GridTest, FarApartValuesGetADistinctValueIndex)
{
    // Columns one unit wide would need a thousand million and one of them for two points; the
    // index takes one per distinct value instead.
    auto* series = Grid({{0, 0}, {1e9, 0}});
    EXPECT_EQ(series->GridIndex().Columns(), 2);
    EXPECT_EQ(Cells(*series), "...|.01|");
}

TEST_F(GridTest, SetGridValueAndCellCorners)
{
    auto* series = Grid({{1, 1}, {2, 1}, {1, 2}});
    // Node (2, 1) is occupied by point 1, so its height changes and no point is added.
    series->SetGridValue(2, 1, 50);  // occupied
    EXPECT_EQ(series->YValues()->GetValueAt(1), 50);
    EXPECT_FALSE(series->CellCorners(1, 1));  // node (2, 2) is empty
    series->SetGridValue(2, 2, 7);  // empty
    EXPECT_EQ(series->PointCount(), 4);
    // The new point is entered into the index at once, without waiting for a drawing.
    EXPECT_EQ(series->GridIndex().At(2, 2), 3);
    EXPECT_TRUE(series->CellCorners(1, 1));
    // The corners go round the cell: (1, 1), (2, 1), (2, 2), (1, 2). Point 3 was added last but
    // sits at the third corner.
    EXPECT_EQ((std::vector<int>(series->Corners, series->Corners + 4)), (std::vector<int>{0, 1, 3, 2}));
    series->AddXYZ(9, 9, 9);  // stale now: a plain add
    series->SetGridValue(2, 1, 1);
    // Four points, the plain add and one more: with a stale index the series cannot know that the
    // node is occupied.
    EXPECT_EQ(series->PointCount(), 6);
}

TEST_F(GridTest, RandomSamplesFollowTheFormula)
{
    auto* series = Add<TCustom3DGridSeries>();
    series->AddRandomSamples(5);
    ASSERT_EQ(series->PointCount(), 25);
    std::string xs, zs, ys;
    for (int i = 0; i < 25; ++i) {
        xs += FloatToStr(series->XValues()->GetValueAt(i)) + " ";
        zs += FloatToStr(series->ZValues()->GetValueAt(i)) + " ";
    }
    // X runs fastest and both coordinates start at 1, so a new Z begins every five points.
    EXPECT_EQ(xs, "1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 ");
    EXPECT_EQ(series->ZValues()->GetValueAt(5), 2);
    // The meshgrid puts Z on the outer axis, so ravel gives the heights in the order of the
    // points.
    const std::string numpy = enginetest::Run(
        {"/usr/bin/python3", "-c",
         "import numpy as np\n"
         "z, x = np.meshgrid(np.arange(1, 6), np.arange(1, 6), indexing='ij')\n"
         "y = 0.5 * np.cos(x / (0.2 * 5)) ** 2 + np.cos(z / (0.2 * 5)) ** 2 - np.cos(z / (0.5 * 5))\n"
         "print(' '.join(repr(float(v)) for v in y.ravel()))"});
    std::istringstream values(numpy);
    for (int i = 0; i < 25; ++i) {
        double expected = 0;
        values >> expected;
        EXPECT_NEAR(series->YValues()->GetValueAt(i), expected, 1e-15) << i;
    }
    // Capacity for exactly 25 shows that the list got its room in one go instead of growing point
    // by point.
    EXPECT_EQ(series->ValueLists()[0]->Capacity(), 25);
}

TEST_F(GridTest, SizesClearOtherDataAndGenerateOnlyWhenAllowed)
{
    auto* series = Grid({{1, 1}, {2, 2}});
    // A new size no longer fits the points there are, so they are dropped.
    series->SetNumXValues(4);
    EXPECT_EQ(series->PointCount(), 0);
    // While NoSamples and Sampling are both set, a new size must not invent values. With NoSamples
    // off the same call fills 3 x 3 nodes.
    series->NoSamples = true;
    series->Sampling = true;
    series->CreateGridValues(3, 3);
    EXPECT_EQ(series->PointCount(), 0);
    series->NoSamples = false;
    series->CreateGridValues(3, 3);
    EXPECT_EQ(series->PointCount(), 9);
}

// ---------------------------------------------------------------- chart files

class TTestGridSeries : public TCustom3DGridSeries {
    // Gives the class its own type information, which the registration and the reader need to
    // create it by name.
    QB_CLASS(TTestGridSeries, TCustom3DGridSeries)
public:
    using TCustom3DGridSeries::TCustom3DGridSeries;
};

// A grid series on a chart, both named, that saves its points.
TTestGridSeries* SavedGridOn(TTestChart& chart)
{
    // The reader creates components from the class name in the file, so the class has to be
    // registered before a chart is read back.
    RegisterClassForStreaming(TTestGridSeries::StaticClass());
    chart.SetName("Chart1");
    auto* series = new TTestGridSeries(&chart);
    series->SetName("Grid1");
    series->SetParentChart(&chart);
    // Makes the points part of the saved chart, so that a copy read back has data.
    series->ForceSaveData = true;
    return series;
}

// Every grid series saves the grid's sizes its points give, as a drawing finds them: filled
// with samples or with points of its own, saved before its first drawing, after it and read
// back, it saves the same.
TEST_F(GridTest, TheSavedGridSizesDoNotWaitForADrawing)
{
    int walked = 0;
    for (const std::string& name : RegisteredClassNames()) {
        const TClassInfo* info = GetClass(name);
        // Keeps the classes derived from the grid series and leaves out that class itself, so a
        // newly registered grid series is tested without being listed here.
        if (!info->InheritsFrom(TCustom3DGridSeries::StaticClass()) || info == &TCustom3DGridSeries::StaticClass()) continue;
        for (const bool samples : {true, false}) {
            SCOPED_TRACE(name + (samples ? " samples" : " points"));
            TChart chart;
            chart.SetBounds(0, 0, 300, 200);
            chart.SetName("Chart1");
            auto* series = dynamic_cast<TCustom3DGridSeries*>(info->Create(&chart));
            ASSERT_NE(series, nullptr);
            series->SetName("Grid1");
            series->SetParentChart(&chart);
            series->ForceSaveData = true;
            if (samples) {
                series->FillSampleValues(7);
            } else {
                // Starts from an empty series; the loops then give 3 X values and 4 Z values.
                series->ClearPoints();
                for (int x = 0; x < 3; ++x)
                    for (int z = 0; z < 4; ++z) series->AddXYZ(x, x * z, z);
            }
            // Taken before the first drawing, so the sizes must be found from the points at the
            // time of saving.
            const std::string before = seriestest::ComponentTextOf(chart);
            EXPECT_NE(before.find(samples ? "NumXValues = 7" : "NumXValues = 3"), std::string::npos) << before;
            // Rendering is what could change the sizes, so the text is compared again after it,
            // here and for the chart read back.
            ASSERT_TRUE(chart.CreatePanelBitmap());
            EXPECT_EQ(seriestest::ComponentTextOf(chart), before);
            TChart loaded;
            loaded.SetBounds(0, 0, 300, 200);
            seriestest::ReadComponentText(loaded, before);
            EXPECT_EQ(seriestest::ComponentTextOf(loaded), before);
            ASSERT_TRUE(loaded.CreatePanelBitmap());
            EXPECT_EQ(seriestest::ComponentTextOf(loaded), before);
        }
        ++walked;
    }
    // Guards against a loop that finds no class and so checks nothing.
    EXPECT_GE(walked, 6);
}

TEST_F(GridTest, ChartFilesKeepPaletteZAndGrid)
{
    for (const bool custom : {true, false}) {
        TTestChart source;
        TTestGridSeries* series = SavedGridOn(source);
        series->SetIrregularGrid(true);
        series->SetTimesZOrder(7);
        // Fractions in X and Z show whether the coordinates survive as they are and not as rounded
        // grid positions.
        series->AddXYZ(0.5, 1, 2.25);
        series->AddXYZ(1.5, 2, 3.75);
        if (custom) {
            series->SetPaletteStyle(psCustom);
            series->SetPaletteSteps(3);
            series->ApplyColorsToPalette({0x10, 0x20, 0x30});
        }
        const std::string text = seriestest::ComponentTextOf(source);
        // The palette is written only when it is the user's own; a built one can be made again
        // from the settings.
        EXPECT_EQ(text.find("CustomPalette") != std::string::npos, custom) << text;
        // The binary form read back writes the same bytes.
        TMemoryStream binary;
        WriteComponentToStream(binary, &source);
        TTestChart fromBinary;
        // Writing leaves the position at the end of the stream, so it goes back to the start
        // before reading.
        binary.SetPosition(0);
        ReadComponentFromStream(binary, &fromBinary);
        TMemoryStream again;
        WriteComponentToStream(again, &fromBinary);
        // Comparing bytes catches a property that is written but not read back, without listing
        // the properties.
        EXPECT_EQ(again.Bytes(), binary.Bytes()) << custom;
        TTestChart copy;
        seriestest::ReadComponentText(copy, text);
        EXPECT_EQ(seriestest::ComponentTextOf(copy), text);
        auto* read = dynamic_cast<TTestGridSeries*>(copy.GetSeries(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->ZValues()->GetValueAt(1), 3.75);
        if (custom) {
            EXPECT_EQ(read->Palette()[2].Color, 0x30);
        }
    }
}

// The palette a file holds is the one drawn: reading the points after it must not make the first
// drawing build it anew from the values (a chart opened and saved would change).
TEST_F(GridTest, ACustomPaletteReadFromAFileIsDrawnAsSaved)
{
    TTestChart source;
    TTestGridSeries* series = SavedGridOn(source);
    series->AddXYZ(0, 1, 0);
    series->AddXYZ(1, 9, 0);
    series->SetUseColorRange(false);
    series->SetUsePalette(true);
    series->SetPaletteStyle(psCustom);
    series->ClearPalette();
    // Limits of 2.5 and 4.5 do not follow from the values 1 to 9, so a palette built anew from
    // those would not match.
    series->AddPalette(0x10, 2.5);
    series->AddPalette(0x20, 4.5);
    const std::string text = seriestest::ComponentTextOf(source);
    TTestChart copy;
    seriestest::ReadComponentText(copy, text);
    auto* read = dynamic_cast<TTestGridSeries*>(copy.GetSeries(0));
    ASSERT_NE(read, nullptr);
    // Does the work ahead of the first drawing, the moment at which a built palette would be
    // remade.
    read->PrepareToDraw();
    ASSERT_EQ(read->Palette().size(), 2u);
    EXPECT_EQ(read->Palette()[0].UpToValue, 2.5);
    EXPECT_EQ(read->Palette()[1].UpToValue, 4.5);
}

}  // namespace

TEST_F(PaletteTest, ARangePaletteOfASeriesNeverDrawnSpansItsValues)
{
    // Filled is not used, because it prepares the series. Here ColorRangeToPalette has to find the
    // range 0 to 10 from the values by itself.
    auto* series = Add<TCustom3DPaletteSeries>();
    series->AddXYZ(0, 0, 0);
    series->AddXYZ(1, 10, 0);
    series->SetPaletteStyle(psCustom);
    series->SetPaletteSteps(5);
    series->ApplyColorsToPalette({0x11});
    series->ColorRangeToPalette();
    ASSERT_EQ(series->Palette().size(), 5u);
    EXPECT_EQ(series->Palette()[0].Color, series->EndColor());
    EXPECT_EQ(series->Palette()[4].Color, series->StartColor());
    // Were the range still empty, every entry would get the end colour; the middle entry shows
    // that the colours really spread.
    EXPECT_NE(series->Palette()[2].Color, series->EndColor());
}
