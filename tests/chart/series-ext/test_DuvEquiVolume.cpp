// The equi-volume series: taking over and giving back the horizontal axis, the volume placement
// of the boxes, the recorded drawing of both fill styles with the volume pointer, the date labels
// under the axis and the relative-volume marks.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <numeric>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/CandleChIndicators.h"
#include "chart/series-ext/DuvEquiVolume.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/DateTime.h"
#include "support/TestSupport.h"

using seriestest::TTestChart;

namespace {

// Volume comes first, so {200, 12, 15, 9, 10} is a volume of 200, open 12, high 15, low 9 and
// close 10.
struct TVolumeBar {
    double Volume, Open, High, Low, Close;
};

// Bars a day apart from 2 January 2023.
TEquiVolumeSeries* AddEquiVolume(TCustomAxisPanel& chart, const std::vector<TVolumeBar>& bars,
                                 TComponent* owner = nullptr)
{
    // The chart owns the series unless a test passes another owner, which it needs if the series
    // is to outlive the chart.
    auto* series = new TEquiVolumeSeries(owner ? owner : &chart);
    // BoxCalls finds this series' part of the recording by the name, and the file test finds the
    // loaded series by it.
    series->SetName("Equi");
    series->SetParentChart(&chart);
    const double first = EncodeDate(2023, 1, 2);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const TVolumeBar& b = bars[i];
        series->AddVolumeCandle(first + double(i), b.Volume, b.Open, b.High, b.Low, b.Close);
    }
    return series;
}

// The expected values below are worked out from these bars, so changing one breaks several tests.
// The volumes add up to 700, a mean of 175. Bar 1 falls from 12 to 10 while the others rise, and
// bar 2 has the lowest low, 7.
const std::vector<TVolumeBar> kBars = {
    {100, 10, 14, 8, 12}, {200, 12, 15, 9, 10}, {100, 10, 13, 7, 12}, {300, 12, 16, 11, 15}};

// The user's label handler: marks every label it sees.
class TLabelMarker : public TComponent {
public:
    TLabelMarker() : TComponent(nullptr) {}
    std::vector<TChartAxis*> Asked;
    void GetLabel(TChartAxis* axis, TCustomChartSeries*, int, std::string& text)
    {
        // The prefix goes before the incoming text, so "5" becomes "user 5" and a test can tell a
        // label this handler saw from one it did not.
        Asked.push_back(axis);
        text = "user " + text;
    }
};

class EquiVolumeTest : public ::testing::Test {
protected:
    // Runs after the chart member has been constructed but before the test body creates a series.
    // The picture tests use no fixture and make this call themselves.
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    TTestChart chart;
};

}  // namespace

// ---------------------------------------------------------------- holding the axis

TEST_F(EquiVolumeTest, TheAxisIsTakenOverAndGivenBackExactly)
{
    struct TCase {
        const char* What;
        // The series is passed as a reference to the pointer so that a release that frees it can
        // also clear the caller's pointer.
        std::function<void(TEquiVolumeSeries*&, TTestChart& other)> Release;
    };
    // Four ways for the series to lose its axis. The same checks follow each one, so a new way of
    // letting go belongs in this table.
    const TCase cases[] = {
        {"deactivated", [](TEquiVolumeSeries*& s, TTestChart&) { s->SetActive(false); }},
        {"removed from the chart", [](TEquiVolumeSeries*& s, TTestChart&) { s->SetParentChart(nullptr); }},
        {"moved to another chart", [](TEquiVolumeSeries*& s, TTestChart& other) { s->SetParentChart(&other); }},
        {"freed", [](TEquiVolumeSeries*& s, TTestChart&) {
             FreeComponent(s);
             // The check after the release reads the series again, so a freed one has to be null
             // by then.
             s = nullptr;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case gets fresh charts. In the moved case the series is still owned by local while
        // its parent is other, and other, declared later, is destroyed first.
        TTestChart local, other;
        TChartAxis* bottom = local.BottomAxis();
        // 30, 11 and 2 differ from the 90, 6 and 1 the series sets, so the checks can tell a
        // restored setting from one left behind.
        bottom->Labels().SetAngle(30);
        bottom->Labels().Font()->SetSize(11);
        bottom->SetIncrement(2);
        TLabelMarker marker;
        // The handler is in place before the series exists, so the series has to work alongside it
        // and leave it installed.
        local.OnGetAxisLabel = {&marker, &TLabelMarker::GetLabel};
        int toolKey = 0;
        // A size hook under a key that is not the series'. It adds 1, so 10 gives 11 both while
        // the axis is held and after release; a release that cleared the whole hook list would
        // give 10.
        local.AxesList().LabelSizeHooks.Add(&toolKey, [](TChartAxis*, int size) { return size + 1; });
        TEquiVolumeSeries* series = AddEquiVolume(local, kBars);

        EXPECT_EQ(series->HeldAxis(), bottom);
        EXPECT_EQ(bottom->Labels().Angle(), 90);
        EXPECT_EQ(bottom->Labels().Font()->Size(), 6);
        EXPECT_EQ(bottom->Increment(), 1);
        EXPECT_TRUE(bottom->Labels().GridIgnoresLabelSize());
        EXPECT_EQ(bottom->Converter(), series);
        EXPECT_TRUE(bottom->SizeHooks.Contains(series));
        // The held axis shows blanks; the user's handler still labels the other axes.
        std::string text = "5";
        // The label is asked for directly, without a series or a point index, so no drawing is
        // needed to see who answers.
        bottom->FireGetAxisLabel(nullptr, -1, text);
        EXPECT_EQ(text, " ");
        text = "5";
        local.LeftAxis()->FireGetAxisLabel(nullptr, -1, text);
        EXPECT_EQ(text, "user 5");
        EXPECT_EQ(local.AxesList().LabelSize(local.LeftAxis(), 10), 11);

        c.Release(series, other);
        EXPECT_EQ(bottom->Labels().Angle(), 30);
        EXPECT_EQ(bottom->Labels().Font()->Size(), 11);
        EXPECT_EQ(bottom->Increment(), 2);
        EXPECT_FALSE(bottom->Labels().GridIgnoresLabelSize());
        EXPECT_EQ(bottom->Converter(), nullptr);
        EXPECT_TRUE(bottom->SizeHooks.Empty());
        EXPECT_EQ(local.AxesList().LabelSize(local.LeftAxis(), 10), 11);
        EXPECT_TRUE(local.AxisLabelHooks.Empty());
        // Compares both the object and the method, so a handler that was wrapped or replaced would
        // be noticed even if it gave the same text.
        EXPECT_TRUE(local.OnGetAxisLabel == decltype(local.OnGetAxisLabel)(&marker, &TLabelMarker::GetLabel));
        text = "5";
        bottom->FireGetAxisLabel(nullptr, -1, text);
        EXPECT_EQ(text, "user 5");
        // True just for the moved case: deactivating leaves the parent as local, removing makes it
        // null and freeing clears the pointer. The move has to release the old axis and also take
        // the new chart's.
        if (series && series->ParentChart() == &other) {
            EXPECT_EQ(series->HeldAxis(), other.BottomAxis());
            EXPECT_EQ(other.BottomAxis()->Labels().Angle(), 90);
        }
    }
}

TEST_F(EquiVolumeTest, AChartFreedFirstLeavesNothingToGiveBack)
{
    // A separate owner keeps the series alive when the chart is freed, so it can be examined
    // afterwards.
    TComponent owner(nullptr);
    auto* local = new TTestChart;
    TEquiVolumeSeries* series = AddEquiVolume(*local, kBars, &owner);
    EXPECT_NE(series->HeldAxis(), nullptr);
    FreeComponent(local);
    EXPECT_EQ(series->HeldAxis(), nullptr);
    EXPECT_EQ(series->ParentChart(), nullptr);
    // Without a chart there is no axis to release or take. Nothing is asserted here; the test
    // passes if both switches run through.
    series->SetActive(false);
    series->SetActive(true);
}

TEST_F(EquiVolumeTest, ReactivatingTakesTheAxisAgain)
{
    TEquiVolumeSeries* series = AddEquiVolume(chart, kBars);
    series->SetActive(false);
    EXPECT_EQ(series->HeldAxis(), nullptr);
    series->SetActive(true);
    EXPECT_EQ(series->HeldAxis(), chart.BottomAxis());
    EXPECT_EQ(chart.BottomAxis()->Converter(), series);
}

// The axis settings a held axis shows are the series'; a file keeps the user's, and the series
// reading them takes the axis over again and gives them back at release.
TEST_F(EquiVolumeTest, AChartFileKeepsTheUsersAxisSettings)
{
    // The user's values are set before the series takes the axis, so they are what it has to
    // remember and what the file has to contain.
    TChartAxis* bottom = chart.BottomAxis();
    bottom->Labels().SetAngle(30);
    bottom->Labels().Font()->SetSize(11);
    bottom->SetIncrement(2);
    TEquiVolumeSeries* series = AddEquiVolume(chart, kBars);
    TTestChart loaded;
    const auto [first, second] = seriesexttest::BinaryWrittenTwice(chart, loaded);
    EXPECT_EQ(first, second);
    // Writing leaves the series holding its axis.
    EXPECT_EQ(series->HeldAxis(), bottom);
    EXPECT_EQ(bottom->Labels().Angle(), 90);
    EXPECT_EQ(bottom->Converter(), series);

    // An assertion that stops the test, because the pointer is used on the following lines.
    auto* back = dynamic_cast<TEquiVolumeSeries*>(loaded.FindComponent("Equi"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->HeldAxis(), loaded.BottomAxis());
    EXPECT_EQ(loaded.BottomAxis()->Labels().Angle(), 90);
    // Release brings out what the loaded series had remembered. Getting 30, 11 and 2 here shows
    // that the file carried the user's values and not the held 90, 6 and 1.
    back->SetActive(false);
    EXPECT_EQ(loaded.BottomAxis()->Labels().Angle(), 30);
    EXPECT_EQ(loaded.BottomAxis()->Labels().Font()->Size(), 11);
    EXPECT_EQ(loaded.BottomAxis()->Increment(), 2);
    EXPECT_FALSE(loaded.BottomAxis()->Labels().GridIgnoresLabelSize());
}

// ---------------------------------------------------------------- placement

TEST_F(EquiVolumeTest, BoxWidthsFollowTheVolumesAndFillTheChart)
{
    struct TCase {
        const char* What;
        std::vector<double> Volumes;
        int Gap;
    };
    // Worked for the gaps case: the volumes add up to 700 and four gaps take 40 pixels, so in a
    // chart W wide box 0 gets (W - 40) / 7 and box 3 three times that. A zero volume gives a box
    // of no width.
    const TCase cases[] = {
        {"equal volumes", {100, 100, 100, 100}, 0},
        {"one doubled", {100, 200, 100, 100}, 0},
        {"with gaps", {100, 200, 100, 300}, 10},
        {"a zero volume", {100, 0, 100, 100}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTestChart local;
        std::vector<TVolumeBar> bars;
        for (double v : c.Volumes) bars.push_back({v, 10, 14, 8, 12});
        TEquiVolumeSeries* series = AddEquiVolume(local, bars);
        series->SetPointGap(c.Gap);
        local.Draw();
        const int n = static_cast<int>(c.Volumes.size());
        const double width = local.ChartRect.Right - local.ChartRect.Left;
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += series->BoxWidth(i);
        // There are as many gaps as boxes, not one fewer, because a gap also precedes the first
        // box.
        EXPECT_NEAR(sum, width - n * c.Gap, 1e-9);
        // The ratio is checked by cross-multiplying, so the zero volume needs no division: its
        // width times 100 must equal box 0's width times 0.
        for (int i = 1; i < n; ++i)
            EXPECT_NEAR(series->BoxWidth(i) * c.Volumes[0], series->BoxWidth(0) * c.Volumes[i], 1e-9);
        // Centres: half of each neighbour and one gap apart.
        for (int i = 1; i < n; ++i) {
            // With a gap of 10 and widths of 50 and 100 the centres are 25 + 50 + 10 = 85 pixels
            // apart. The check allows one pixel, since widths are fractional and screen positions
            // are rounded.
            const double expected = (series->BoxWidth(i - 1) + series->BoxWidth(i)) / 2 + c.Gap;
            EXPECT_NEAR(series->GetPointScreenX(i) - series->GetPointScreenX(i - 1), expected, 1);
        }
        EXPECT_NEAR(series->GetPointScreenX(0), local.ChartRect.Left + c.Gap + series->BoxWidth(0) / 2, 1);
        // Values left of the first point go to the chart rectangle's left edge.
        EXPECT_EQ(local.BottomAxis()->CalcXPosValue(EncodeDate(2022, 1, 1)), local.ChartRect.Left);
    }
}

TEST_F(EquiVolumeTest, AnAxisMinimumOfMinusOneStillPlacesTheBoxes)
{
    TEquiVolumeSeries* series = AddEquiVolume(chart, kBars);
    series->DateValues()->SetDateTime(false);
    // The points move to -1, 0, 1 and 2, so the first lies exactly on the axis minimum set below.
    // Its volume must still count and its box must still have a width.
    for (int i = 0; i < series->PointCount(); ++i) series->DateValues()->SetValueAt(i, i - 1);
    chart.BottomAxis()->SetMinMax(-1, 5);
    chart.Draw();
    EXPECT_GT(series->TotalVolume(), 0);
    EXPECT_GT(series->BoxWidth(0), 0);
}

TEST_F(EquiVolumeTest, NoVolumeAtAllDrawsNoBoxAndConvertsAsUsual)
{
    // With a total volume of 0 the scale cannot be width divided by volume; it has to come out as
    // 0.
    TEquiVolumeSeries* series = AddEquiVolume(chart, {{0, 10, 14, 8, 12}, {0, 12, 15, 9, 10}});
    chart.Draw();
    EXPECT_EQ(series->TotalVolume(), 0);
    EXPECT_EQ(series->PixelsPerVolume(), 0);
    // A division of zero by zero would not stop the paint but would show up as "nan" among the
    // recorded arguments, so the text of each call is searched.
    for (const TRecordedCall& call : chart.Recording().Calls) EXPECT_EQ(call.Text().find("nan"), std::string::npos);
}

TEST_F(EquiVolumeTest, PointsAtTheLowAndRelativeVolumeMarks)
{
    TEquiVolumeSeries* series = AddEquiVolume(chart, kBars);
    chart.Draw();
    for (int i = 0; i < series->PointCount(); ++i)
        EXPECT_EQ(series->GetPointScreenY(i), chart.LeftAxis()->CalcYPosValue(kBars[i].Low));
    // Mean volume 175.
    const std::vector<std::string> expected = {"0.6", "1.1", "0.6", "1.7"};
    // The text is the bar's volume over the mean, to one decimal: 100 / 175 = 0.57 gives "0.6",
    // 200 / 175 = 1.14 gives "1.1" and 300 / 175 = 1.71 gives "1.7". The marks must show the same
    // text.
    for (int i = 0; i < series->PointCount(); ++i) {
        EXPECT_EQ(series->RelativeVolumeText(i), expected[i]);
        EXPECT_EQ(series->MarkTextOf(i), expected[i]);
    }
}

TEST_F(EquiVolumeTest, MarksUnderTheLowestBoxesStayInTheChart)
{
    TEquiVolumeSeries* series = AddEquiVolume(chart, kBars);
    chart.Draw();
    // Bar 2 has the lowest low: the axis minimum.
    const TSeriesMarkPosition* lowest = series->Marks().Positions().PositionAt(2);
    ASSERT_NE(lowest, nullptr);
    // Y grows downwards, so top plus height is the mark's lower edge. A mark simply hung below the
    // low of 7 would run into the date labels.
    EXPECT_LE(lowest->LeftTop.Y + lowest->Height, chart.ChartRect.Bottom) << "above the label band";
}

// ---------------------------------------------------------------- pictures

namespace {
// A flat chart without legend on the aliased canvas.
void PreparePicture(TChart& chart)
{
    // Has to come before the caller adds its series; these tests have no fixture to do it.
    seriesexttest::StartSeriesExtModules();
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    // The size is fixed because the result is compared with a stored picture.
    chart.SetBounds(0, 0, 420, 260);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
}
}  // namespace

TEST(FinancialIndicatorPictures, EquiVolumeBoxesWithTheirDateLabels)
{
    TChart chart;
    PreparePicture(chart);
    std::vector<TVolumeBar> bars;
    const double volumes[] = {215, 171, 121, 415, 212, 73, 300, 150, 90, 260, 180, 120};
    double close = 12.9;
    for (int i = 0; i < 12; ++i) {
        const double open = close;
        // The step factor repeats -2, 0, 2, -1, 1, so the closes wander without drifting and the
        // picture is the same on each run. Bar 0 goes from 12.9 to 11.7, with a high of 13.7 and a
        // low of 11.0; bar 1 closes where it opened.
        close = open + ((i * 7) % 5 - 2) * 0.6;
        bars.push_back({volumes[i], open, std::max(open, close) + 0.8, std::min(open, close) - 0.7, close});
    }
    TEquiVolumeSeries* series = AddEquiVolume(chart, bars);
    series->SetPointGap(2);
    series->VolumePointer()->SetVisible(true);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/equivolume-flat.png", 100));
}

TEST(FinancialIndicatorPictures, CandlesWithADXOnTheRightAxis)
{
    TChart chart;
    PreparePicture(chart);
    auto* prices = new TCandleSeries(&chart);
    prices->SetParentChart(&chart);
    prices->SetUpCloseColor(0x00A000);
    prices->SetDownCloseColor(0x0000D0);
    double close = 50;
    for (int i = 0; i < 40; ++i) {
        const double open = close;
        // A sine wave with a small repeating offset gives trends in both directions without random
        // numbers. Bar 0 opens at 50 and closes at 49.1, as the sine is 0 and the offset is -3 *
        // 0.3.
        close = open + std::sin(i * 0.45) * 2.5 + ((i * 13) % 7 - 3) * 0.3;
        prices->AddCandle(44927 + i, open, std::max(open, close) + 1 + (i % 3) * 0.4,
                          std::min(open, close) - 1 - (i % 2) * 0.5, close);
    }
    auto* adx = new TADXFunction;
    adx->SetPeriod(5);
    auto* output = new TFastLineSeries(&chart);
    output->SetParentChart(&chart);
    output->SetSeriesColor(0x800080);
    output->SetFunction(adx);
    output->SetDataSource(prices);
    // The output and the two direction lines are moved separately, so that the three share the
    // right scale. The recalculation comes last, once the source and the axes are set.
    adx->MoveOutputToRightAxis();
    adx->UpLine()->SetVertAxis(aRightAxis);
    adx->DownLine()->SetVertAxis(aRightAxis);
    adx->Recalculate();
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/candles-adx-right-axis.png", 100));
}

// ---------------------------------------------------------------- recorded drawing

namespace {

// The boxes and pointer shapes a paint drew, as "name(args) brush pen" texts.
std::vector<std::string> BoxCalls(TTestChart& chart)
{
    // Collects from the series' own PushTransform up to the next PopTransform. Calls before that
    // are skipped, including the PopTransform of anything drawn earlier, so axes and walls stay
    // out of the list.
    std::vector<std::string> calls;
    bool inside = false;
    for (const TRecordedCall& call : chart.Recording().Calls) {
        if (call.Text() == "PushTransform(\"Equi\")") inside = true;
        if (!inside) continue;
        if (call.Name == "RectangleAtZ" || call.Name == "Polygon" || call.Name == "Polygon3D")
            calls.push_back(call.Text() + " brush " +
                            (call.BrushStyle == bsClear ? std::string("clear") : std::to_string(call.BrushColor)) +
                            " pen " + std::to_string(call.PenColor));
        if (call.Name == "PopTransform") break;
    }
    return calls;
}

}  // namespace

TEST_F(EquiVolumeTest, BothFillStylesDrawTheirBoxesAndTheVolumePointer)
{
    TEquiVolumeSeries* series = AddEquiVolume(chart, kBars);
    series->VolumePointer()->SetVisible(true);
    series->CandlePen()->SetColor(0x404040);
    chart.Draw();
    const auto x = [&](int i) { return series->GetPointScreenX(i); };
    // Rounded to whole pixels as the drawing is expected to do; in the default rounding mode a
    // half goes to the even neighbour, so 62.5 becomes 62.
    const auto w = [&](int i) { return static_cast<int>(std::nearbyint(series->BoxWidth(i))); };
    const auto y = [&](double v) { return chart.LeftAxis()->CalcYPosValue(v); };
    const auto box = [&](int i, double top, double bottom, const std::string& brush, TColor pen) {
        // An odd width puts its spare pixel on the right. A width of 7 splits into 3 and 4, and
        // with the extra 1 on the right edge the box runs from x - 3 to x + 5.
        const int wl = w(i) / 2, wr = w(i) - wl;
        return "RectangleAtZ(" + std::to_string(x(i) - wl) + "," + std::to_string(y(top)) + "," +
               std::to_string(x(i) + wr + 1) + "," + std::to_string(y(bottom)) + ",0) brush " + brush + " pen " +
               std::to_string(pen);
    };
    const std::string white = std::to_string(clWhite), up = std::to_string(series->UpCloseColor()),
                      down = std::to_string(series->DownCloseColor());
    std::vector<std::string> calls = BoxCalls(chart);
    // Falling bar 1 and rising bar 3 trade more than the bar before: a pointer each.
    std::vector<std::string> boxes, shapes;
    // BoxCalls returns rectangles and polygons alone, so whatever is not a rectangle belongs to a
    // volume pointer.
    for (const std::string& c : calls) (c.rfind("RectangleAtZ", 0) == 0 ? boxes : shapes).push_back(c);
    // Each bar has a white box from high to low. From the second bar on, a coloured one follows: a
    // falling bar is filled from the high down to the close, a rising bar from the close down to
    // the low. Bar 0 rises too but has no bar before it and stays white. The order matters, as the
    // white box would otherwise cover the colour.
    const std::vector<std::string> expected = {
        box(0, 14, 8, white, 0x404040),  box(1, 15, 9, white, 0x404040), box(1, 15, 10, down, 0x404040),
        box(2, 13, 7, white, 0x404040),  box(2, 12, 7, up, 0x404040),    box(3, 16, 11, white, 0x404040),
        box(3, 15, 11, up, 0x404040),
    };
    EXPECT_EQ(boxes, expected);
    // Volume rises from 100 to 200 at bar 1 and from 100 to 300 at bar 3. Bar 2 trades less than
    // bar 1, and bar 0 has nothing to compare with.
    EXPECT_EQ(shapes.size(), 2u);

    // Outlined bars are one unfilled box each, with the direction shown by the pen: the down
    // colour for bar 1 and black for the rest, not the candle pen's colour. The pointer is still
    // switched on, yet no polygon is expected.
    series->SetBoxFillStyle(bfsOutline);
    // BoxCalls stops at the first block it finds, so this check relies on the recording starting
    // afresh with each paint.
    chart.Draw();
    const std::vector<std::string> outlined = {
        box(0, 14, 8, "clear", clBlack), box(1, 15, 9, "clear", series->DownCloseColor()),
        box(2, 13, 7, "clear", clBlack), box(3, 16, 11, "clear", clBlack)};
    EXPECT_EQ(BoxCalls(chart), outlined);
}

TEST_F(EquiVolumeTest, TheLabelsPassSkipsDatesThatWouldOverlap)
{
    // Two tiny volumes before a large one put the second date too close to the first.
    TEquiVolumeSeries* series = AddEquiVolume(chart, {{1, 10, 14, 8, 12}, {1, 12, 15, 9, 10}, {500, 10, 13, 7, 12}});
    chart.Draw();
    // The volumes add up to 502, so the first two centres lie about 1/502 of the usable width
    // apart while the third is far to the right. Labels are recognised by their quoted text,
    // whichever of the two calls drew them.
    std::vector<std::string> labels;
    for (const TRecordedCall& call : chart.Recording().Calls)
        if (call.Name == "RotateLabel" || call.Name == "TextOut")
            for (int i = 0; i < series->PointCount(); ++i)
                if (call.Args.find("\"" + series->LabelText(i) + "\"") != std::string::npos)
                    labels.push_back(series->LabelText(i));
    EXPECT_EQ(labels, (std::vector<std::string>{series->LabelText(0), series->LabelText(2)}));
}

// The band under the held axis is as deep as the widest of the series' own labels, not only the
// first point's: a later date with a two-digit month or day, a longer number.
TEST_F(EquiVolumeTest, TheLabelBandHoldsTheWidestLabel)
{
    struct TCase {
        const char* What;
        std::vector<double> Xs;
        bool Dates;
        int Angle;
        int Band;  // the recording canvas measures 7 pixels a character
    };
    const double jan2 = EncodeDate(2023, 1, 2);
    // The recorded widths make the bands countable: "1000.25" has seven characters, so 49 + 2 = 51
    // pixels, and "-1000.25" has eight, so 58. A band of 0 stands for the font height, which is
    // what labels that are not turned need.
    const TCase cases[] = {
        {"dates from a short one on", {jan2, jan2 + 1, jan2 + 340}, true, 90, 7 * 10},  // "12/28/2023"
        // A lone date spans no time: its label is the time of day ("23:58:58" at the widest).
        {"one date", {jan2}, true, 90, 7 * 8},
        {"numbers, the last the longest", {1, 2.5, 1000.25}, false, 90, 7 * 7 + 2},
        {"numbers, the first the longest", {-1000.25, 2.5, 3}, false, 90, 7 * 8 + 2},
        {"labels not turned", {jan2, jan2 + 1}, true, 0, 0},
    };
    for (const TCase& c : cases) {
        TTestChart local;
        auto* series = new TEquiVolumeSeries(&local);
        series->SetParentChart(&local);
        series->DateValues()->SetDateTime(c.Dates);
        for (const double x : c.Xs) series->AddVolumeCandle(x, 100, 10, 12, 9, 11);
        TChartAxis* axis = local.BottomAxis();
        // Set after the series has joined the chart, because taking the axis turns the labels to
        // 90 and would overwrite an earlier angle.
        axis->Labels().SetAngle(c.Angle);
        local.Draw();
        // The size passed in is 0, so the depth that comes back has to come from measuring the
        // labels and not from the caller.
        const int band = local.AxesList().LabelSize(axis, 0);
        const int expected = c.Band > 0 ? c.Band : local.Canvas().FontHeight();
        EXPECT_EQ(band, expected) << c.What;
        // The band lies under the axis and inside the panel.
        EXPECT_LE(axis->LabelsPos + band, local.Height()) << c.What;
    }
}

// Drawn on the real canvas, December dates after a short January one end above the panel's
// bottom edge.
TEST(FinancialIndicatorPictures, EquiVolumeDateLabelsAreNotCut)
{
    TChart chart;
    seriesexttest::StartSeriesExtModules();
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetBounds(0, 0, 300, 200);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    auto* series = new TEquiVolumeSeries(&chart);
    series->SetParentChart(&chart);
    // Without marks, the dates are the texts of interest near the bottom edge.
    series->Marks().SetVisible(false);
    series->AddVolumeCandle(EncodeDate(2026, 1, 1), 100, 10, 12, 9, 11);
    const double december = EncodeDate(2026, 12, 20);
    // Equal volumes give six boxes of equal width, although eleven months lie between the first
    // two dates. The first label is shorter than the December ones, so a band measured from it
    // alone would be too shallow.
    for (int i = 0; i < 5; ++i) series->AddVolumeCandle(december + i, 100, 10, 12, 9, 11);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    // The reference colour is taken near the left end of the bottom row, which must itself be free
    // of labels for the comparison to mean anything.
    const QColor back = picture->pixelColor(2, picture->height() - 1);
    // Nothing but the background in the two bottom rows.
    for (int y = picture->height() - 2; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            ASSERT_EQ(picture->pixelColor(x, y), back) << x << ", " << y;
}
