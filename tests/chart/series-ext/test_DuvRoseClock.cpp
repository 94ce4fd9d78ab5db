// The clock: hand angles and tips, the arrows it draws in order, the clock-face labels, the
// chart axes it hides while active, the set time against the running timer, its single point,
// its registration and its chart files.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include <QImage>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvRose.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

using roundtest::SeriesCalls;
using roundtest::Texts;
using seriestest::TTestChart;

namespace {

// Moves the shown time an hour on.
struct THourLater {
    // A TDateTime counts days, so an hour is 1/24. The time comes in by reference, and changing it
    // is how a handler alters what the clock shows.
    void Shift(TClockSeries*, TDateTime& t) { t += 1.0 / 24; }
};

// Counts the repaints the chart is asked for.
class TCountingChart : public TTestChart {
public:
    // Counts first and then passes the call on, so the chart behaves as it would without the
    // counter.
    void Invalidate() override
    {
        ++Repaints;
        TTestChart::Invalidate();
    }
    int Repaints = 0;
};

class ClockTest : public ::testing::Test {
public:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    // The name given here is the one the tests use to pick the clock's calls out of the recording.
    TClockSeries* Add()
    {
        auto* clock = seriestest::AddSeriesTo<TClockSeries>(chart);
        clock->SetName("Clock1");
        return clock;
    }
    TCountingChart chart;
};

TEST(ClockHands, AnglesOfTimes)
{
    // Angles run anticlockwise from 12 o'clock, so a hand moves down from 360. At 6:30:15.500 the
    // hour hand is at 360 - 390 * 0.5 = 165, since it moves with the minutes. The minute hand is
    // at 360 - 30 * 6 = 180 and ignores the seconds. The second hand is at 360 - 15.5 * 6 = 267
    // and includes the milliseconds. Straight up comes out as 360, not 0.
    const struct {
        int H, M, S, Ms;
        double Hours, Minutes, Seconds;
    } cases[] = {
        {3, 0, 0, 0, 270, 360, 360},
        {15, 0, 0, 0, 270, 360, 360},  // a 24-hour time shows as its 12-hour twin
        {0, 0, 0, 0, 360, 360, 360},
        {6, 30, 15, 500, 165, 180, 267},
        {11, 59, 59, 999, 360 - 719 * 0.5, 6, 360 - 59.999 * 6},
    };
    for (const auto& c : cases) {
        double h, m, s;
        TClockSeries::HandAngles(EncodeTime(c.H, c.M, c.S, c.Ms), h, m, s);
        EXPECT_NEAR(h, c.Hours, 1e-9) << c.H << ":" << c.M;
        EXPECT_NEAR(m, c.Minutes, 1e-9) << c.H << ":" << c.M;
        // Seconds get a wider tolerance than the other hands. One millisecond is 0.006 degrees, so
        // a lost millisecond would still show.
        EXPECT_NEAR(s, c.Seconds, 1e-6) << c.H << ":" << c.M;
    }
    // A date in front changes nothing, a time that is no number draws midnight.
    double h, m, s;
    TClockSeries::HandAngles(45000 + EncodeTime(3, 0, 0, 0), h, m, s);
    EXPECT_NEAR(h, 270, 1e-6);
    TClockSeries::HandAngles(std::nan(""), h, m, s);
    EXPECT_EQ(h, 360);
}

TEST_F(ClockTest, TipsAndArrowsInOrder)
{
    TClockSeries* clock = Add();
    clock->SetTime(EncodeTime(3, 0, 0, 0));
    // Without the centre symbol the first polygons recorded are the hands.
    clock->Center().SetVisible(false);
    chart.Draw();
    // The hands are computed after Draw, from the same centre and radii the drawing used.
    const auto places = clock->CalcHands(clock->GetTime());
    const TPoint c{clock->CircleXCenter, clock->CircleYCenter};
    // Hours point right (3 o'clock), minutes and seconds up, each (1 + Size/100) half radii long.
    const struct {
        TPoint Tip;
    } expected[] = {
        {{c.X + static_cast<int>(std::lround(1.3 * clock->XRadius / 2)), c.Y}},
        {{c.X, c.Y - static_cast<int>(std::lround(1.7 * clock->YRadius / 2))}},
        {{c.X, c.Y - static_cast<int>(std::lround(1.8 * clock->YRadius / 2))}},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(places[i].Tip.X, expected[i].Tip.X, 1) << i;
        EXPECT_NEAR(places[i].Tip.Y, expected[i].Tip.Y, 1) << i;
    }
    // The filled arrows from the centre: head width Width, head length Height, shaft Arrow %.
    std::vector<std::string> arrows;
    const TClockHand* hands[] = {&clock->Hours(), &clock->Minutes(), &clock->Seconds()};
    // Builds the outline of each arrow with the same helper function and writes it in the
    // recorder's form, so a difference in tip, head or shaft shows up as a different text.
    for (int i = 0; i < 3; ++i) {
        TPointArray points;
        CalcArrowPoints(c, places[i].Tip, points, hands[i]->Width(), hands[i]->Height(),
                        static_cast<float>(hands[i]->Arrow()));
        std::string text = "Polygon([";
        for (std::size_t k = 0; k < points.size(); ++k)
            text += (k ? " " : "") + std::to_string(points[k].X) + ":" + std::to_string(points[k].Y);
        arrows.push_back(text + "])");
    }
    const std::vector<std::string> drawn = Texts(SeriesCalls(chart, "Clock1"), "Polygon");
    ASSERT_GE(drawn.size(), 2u);
    // The order matters because later arrows cover earlier ones: hours first, then minutes above
    // them.
    EXPECT_EQ(drawn[0], arrows[0]);
    EXPECT_EQ(drawn[1], arrows[1]);
}

TEST_F(ClockTest, FaceLabels)
{
    TClockSeries* clock = Add();
    EXPECT_EQ(clock->AngleIncrement(), 30);
    // The list runs backwards because the angle grows anticlockwise: 30 degrees is one hour before
    // twelve, which is XI.
    const char* roman[] = {"XII", "XI", "X", "IX", "VIII", "VII", "VI", "V", "IV", "III", "II", "I"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(clock->AngleLabelText(i, i * 30.0), roman[i]) << i;
    }
    clock->SetStyle(cssDecimal);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(clock->AngleLabelText(i, i * 30.0), std::to_string(12 - i)) << i;
    EXPECT_EQ(clock->AngleLabelText(0, std::nan("")), "");

    // Half-way between two hours the label rounds to the even hour.
    const struct {
        double Angle;
        const char *Roman, *Decimal;
    } halves[] = {{345, "XII", "0"}, {315, "II", "2"}, {285, "II", "2"}, {375, "XII", "0"}};
    for (const auto& h : halves) {
        clock->SetStyle(cssRoman);
        EXPECT_EQ(clock->AngleLabelText(0, h.Angle), h.Roman) << h.Angle;
        clock->SetStyle(cssDecimal);
        EXPECT_EQ(clock->AngleLabelText(0, h.Angle), h.Decimal) << h.Angle;
    }
}

TEST_F(ClockTest, AxesHiddenWhileActive)
{
    // Both starting states are tried because the clock has to put back what it found: axes that
    // were hidden before must not appear when it leaves.
    const struct {
        bool VisibleBefore;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        TCountingChart local;
        // Set before the clock is added, since adding it is the moment the axes are hidden.
        local.SetAxisVisible(c.VisibleBefore);
        auto* clock = seriestest::AddSeriesTo<TClockSeries>(local);
        EXPECT_FALSE(local.AxisVisible());
        clock->SetActive(false);
        EXPECT_EQ(local.AxisVisible(), c.VisibleBefore);
        EXPECT_FALSE(clock->TimerRunning());
        clock->SetActive(true);
        EXPECT_FALSE(local.AxisVisible());
        EXPECT_TRUE(clock->TimerRunning());
        // Leaving the chart restores the axes just as deactivating does, even though the clock is
        // still active.
        clock->SetParentChart(nullptr);
        EXPECT_EQ(local.AxisVisible(), c.VisibleBefore);
    }
}

TEST_F(ClockTest, CustomTimeStandsStillAndTheTimerRepaints)
{
    TClockSeries* clock = Add();
    EXPECT_TRUE(clock->TimerRunning());
    const TDateTime before = clock->GetTime();
    // One second as a fraction of a day. Without a set time the clock reads the system time.
    EXPECT_NEAR(before, Now(), 1.0 / 86400);
    // Adding the clock may already have asked for repaints, so counting starts afresh just before
    // the tick.
    chart.Repaints = 0;
    // Calls the timer's step directly, so the test does not have to wait for a real one.
    clock->Tick();
    EXPECT_GE(chart.Repaints, 1);
    EXPECT_TRUE(clock->TimerRunning());

    const TDateTime fixed = EncodeDateTime(2024, 5, 6, 7, 8, 9, 10);
    // Setting a time does two things at once: it switches the clock to the custom time and stops
    // the timer.
    clock->SetTime(fixed);
    EXPECT_TRUE(clock->CustomTime());
    EXPECT_FALSE(clock->TimerRunning());
    EXPECT_EQ(clock->GetTime(), fixed);
    EXPECT_EQ(clock->Time(), fixed);
    THourLater later;
    clock->OnGetTime = TClockSeriesGetTimeEvent(&later, &THourLater::Shift);
    // The handler changes what GetTime returns, and it starts from the custom time rather than the
    // system time.
    EXPECT_DOUBLE_EQ(clock->GetTime(), fixed + 1.0 / 24);
    // The handler belongs to a local object that ends with this test, while the chart and its
    // clock live on in the fixture for a little longer.
    clock->OnGetTime = nullptr;
    clock->SetCustomTime(false);
    EXPECT_TRUE(clock->TimerRunning());
}

TEST_F(ClockTest, OnePointNoLegendColourTimeAsMarkText)
{
    TClockSeries* clock = Add();
    clock->SetTime(EncodeTime(9, 15, 0, 0));
    // The clock has one point without any data being added. It carries the mark text, which is the
    // time shown.
    EXPECT_EQ(clock->GetPointCount(), 1);
    EXPECT_EQ(clock->GetLegendItemColor(0), clNone);
    std::string text;
    clock->BuildMarkText(0, ltsPlain, text);
    EXPECT_EQ(text, TimeToStr(EncodeTime(9, 15, 0, 0)));
    EXPECT_FALSE(clock->ShowInLegend());
}

TEST_F(ClockTest, HostileSettingsDraw)
{
    // Extremes that must not overflow or stop the drawing. A hand's length factor is 1 + Size/100,
    // so -100 gives a hand of no length and INT_MIN a huge negative one. The times are one far
    // beyond any date, one that is no number and one that is negative.
    const struct {
        int Size, Width, Height, Arrow;
        double Time;
    } cases[] = {
        {INT_MIN, INT_MAX, 1000000000, -5, 1e300},
        {INT_MAX, 0, 0, 0, std::nan("")},
        {-100, -1, -1, 1000, -693594.75},
    };
    TClockSeries* clock = Add();
    clock->Pointer().SetVisible(true);
    for (const auto& c : cases) {
        for (TClockHand* hand : {&clock->Hours(), &clock->Minutes(), &clock->Seconds()}) {
            hand->SetSize(c.Size);
            hand->SetWidth(c.Width);
            hand->SetHeight(c.Height);
            hand->SetArrow(c.Arrow);
        }
        clock->SetTime(c.Time);
        chart.Draw();
        std::string text;
        clock->BuildMarkText(0, ltsPlain, text);
        // A time of this size has no calendar form, so the mark text is empty instead of an error.
        if (c.Time == 1e300) {
            EXPECT_EQ(text, "");
        }
        EXPECT_FALSE(chart.Recording().Calls.empty());
    }
}

TEST(ClockRegistration, StreamedButNotInTheGallery)
{
    seriesexttest::StartSeriesExtModules();
    // A chart file names its series by class, so the class must be registered for loading even
    // though the gallery does not offer it.
    EXPECT_NE(GetClass("TClockSeries"), nullptr);
    EXPECT_EQ(GetGalleryTypeList().FindSeriesType(&TClockSeries::StaticClass(), 0), nullptr);
}

// ---------------------------------------------------------------- chart files

TEST(ClockChartFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    const TDateTime fixed = EncodeTime(10, 10, 30, 0);
    for (const bool text : {false, true}) {
        TChart chart;
        auto* clock = new TClockSeries(&chart);
        clock->SetName("Clock1");
        clock->SetParentChart(&chart);
        // The settings from here on differ from the defaults, so that they reach the file and a
        // lost one is noticed after loading.
        clock->SetStyle(cssDecimal);
        clock->SetTime(fixed);
        clock->Hours().SetWidth(20);
        clock->Minutes().SetSize(60);
        clock->Seconds().SetHandVisible(false);
        clock->Hours().Pen().SetColor(0x0000C0);
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        ASSERT_EQ(loaded.CountSeries(), 1);
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << (text ? first : "");
        auto* back = dynamic_cast<TClockSeries*>(loaded.GetSeries(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Style(), cssDecimal);
        EXPECT_TRUE(back->CustomTime());
        EXPECT_EQ(back->Time(), fixed);
        // Loading the custom time must leave the timer stopped, exactly as SetTime does.
        EXPECT_FALSE(back->TimerRunning());
        EXPECT_EQ(back->Hours().Width(), 20);
        // The height was never set, so this shows that the default of 20 stays in place next to a
        // width that was loaded.
        EXPECT_EQ(back->Hours().Height(), 20);
        EXPECT_EQ(back->Minutes().Size(), 60);
        EXPECT_FALSE(back->Seconds().Visible());
        EXPECT_EQ(back->Hours().Pen().Color(), 0x0000C0);
        // The clock makes its own point, and loading must not add a second one.
        EXPECT_EQ(back->GetPointCount(), 1);
    }
}

TEST(ClockChartFiles, TimeIsWrittenOnlyWithCustomTime)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    auto* clock = new TClockSeries(&chart);
    clock->SetName("Clock1");
    clock->SetParentChart(&chart);
    const std::string text = toolstest::Saved(chart, true);
    // The leading spaces tie the search to the start of a property line: without them "Time ="
    // would also be found inside "CustomTime =". The names ending in a dot cover every property of
    // the three hands.
    for (const char* name : {"    Time =", "    CustomTime =", "    Style =", "RotationAngle", "Hours.", "Minutes.", "Seconds."})
        EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
}

// ---------------------------------------------------------------- pictures

template <class S>
S* PictureSeries(TChart& chart, const std::string& name)
{
    // Uses a plain chart instead of the recording one, because the picture tests compare the
    // finished image. The name is set before the series joins the chart.
    auto* series = new S(&chart);
    series->SetName(name);
    series->SetParentChart(&chart);
    return series;
}

TEST(RosePictures, StackedRoseOfTwoSeries)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    for (int s = 0; s < 2; ++s) {
        auto* rose = PictureSeries<TRoseSeries>(chart, "Rose" + std::to_string(s));
        // A fixed formula gives uneven radii that are the same on every run. They lie between 10
        // and 39: for the first series i = 1 gives 10 + 17 = 27, and i = 2 gives 10 + 34 % 30 =
        // 14. The 3 * s shifts the pattern, so the two roses differ.
        for (int i = 0; i < 8; ++i) rose->AddAngleRadius(i * 45, 10 + ((i + 3 * s) * 17) % 30);
        rose->SetSeriesColor(s == 0 ? 0x3060C0 : 0x40B0F0);
        rose->Pointer().SetVisible(false);
    }
    // One call is enough, since the stacking setting reaches both roses.
    dynamic_cast<TRoseSeries*>(chart.GetSeries(1))->SetMultiRose(TMultiRose::mrStacked);
    chart.BottomAxis()->SetIncrement(45);
    roundtest::ExpectPicture(chart, "rose-stacked");
}

TEST(RosePictures, WindRose)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* wind = PictureSeries<TWindRoseSeries>(chart, "Wind1");
    // Sixteen directions of 22.5 degrees close the full circle. The lengths lie between 20 and 79:
    // i = 1 gives 57 and i = 2 gives 20 + 74 % 60 = 34.
    for (int i = 0; i < 16; ++i) wind->AddPointXY(i * 22.5, 20 + (i * 37) % 60);
    wind->SetSeriesColor(0x008000);
    wind->Pen().SetWidth(2);
    wind->SetAngleIncrement(22.5);
    roundtest::ExpectPicture(chart, "wind-rose");
}

TEST(RosePictures, ClockAtAFixedTime)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* clock = PictureSeries<TClockSeries>(chart, "Clock1");
    // A fixed time keeps the picture the same on every run. The three hands stand well apart, at
    // 56, 312 and 138 degrees anticlockwise from twelve, so none hides another.
    clock->SetTime(EncodeTime(10, 8, 37, 0));
    clock->Hours().Brush().SetColor(0x202020);
    clock->Minutes().Brush().SetColor(0x404040);
    clock->Seconds().Pen().SetColor(clRed);
    roundtest::ExpectPicture(chart, "clock");
}

}  // namespace
