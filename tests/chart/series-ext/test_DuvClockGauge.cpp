// The clock gauge with its clock function replaced: the hands' values and angles at a few times,
// the timer that runs exactly while the clock is active and shows no time of its own, and the
// dial's labels in Roman and decimal numbers.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvCircularGauge.h"
#include "chart/series/SeriesCircled.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;
using specialtest::CallsNamed;

// Sets the time every clock reads, and puts the system's clock back afterwards.
class FixedClock {
public:
    explicit FixedClock(TDateTime time) : saved_(TClockGauge::Clock)
    {
        TClockGauge::Clock = [this] { return Time; };
        Time = time;
    }
    ~FixedClock() { TClockGauge::Clock = saved_; }
    TDateTime Time = 0;

private:
    std::function<TDateTime()> saved_;
};

TDateTime At(int h, int m, int s) { return EncodeDate(2024, 5, 17) + EncodeTime(h, m, s, 0); }

TEST(ClockGauge, HandsAndAnglesAtAFewTimes)
{
    seriesexttest::StartSeriesExtModules();
    struct TCase {
        int H, M, S;
        double Hours, Minutes, Seconds;
        double HourAngle;  // on the scale: 90 is the top, growing clockwise
    };
    for (const TCase c : {TCase{0, 0, 0, 0, 0, 0, 90}, TCase{3, 0, 0, 3, 0, 0, 180}, TCase{6, 30, 0, 6.5, 6, 0, 285},
                          TCase{21, 15, 30, 21.2583, 3.1, 6, 7.75}}) {
        FixedClock clock(At(c.H, c.M, c.S));
        TTestChart chart;
        auto* gauge = AddSeriesTo<TClockGauge>(chart);
        gauge->UpdateTime();
        chart.Draw();
        SCOPED_TRACE(c.H);
        EXPECT_NEAR(gauge->Value(), c.Hours, 1e-4);
        EXPECT_NEAR(gauge->Hands()->Hand(1)->Value(), c.Minutes, 1e-9);
        EXPECT_NEAR(gauge->Hands()->Hand(2)->Value(), c.Seconds, 1e-9);
        // Every unit is 30 degrees and hour 0 (or 12) points up.
        const double angle = std::fmod(gauge->ScaleAngle(gauge->Value() - gauge->Minimum()) + 720, 360);
        EXPECT_NEAR(angle, c.HourAngle, 0.01);
    }
}

TEST(ClockGauge, MidnightPutsEveryHandAtTheTop)
{
    seriesexttest::StartSeriesExtModules();
    FixedClock clock(At(0, 0, 0));
    TTestChart chart;
    auto* gauge = AddSeriesTo<TClockGauge>(chart);
    gauge->CustomBounds = {0, 0, 200, 200};
    gauge->Frame()->SetVisible(false);
    chart.Draw();
    for (int i = 0; i < 3; ++i) {
        const double angle = gauge->ScaleAngle(gauge->Hands()->Hand(i)->Value() - gauge->Minimum());
        const TPoint tip = gauge->HandPoint(gauge->Hands()->Hand(i)->Format()->Offset(), angle);
        EXPECT_EQ(tip.X, 100) << i;
        EXPECT_LT(tip.Y, 100) << i;
    }
}

TEST(ClockGauge, TheTimerRunsWhileActiveWithoutACustomTime)
{
    seriesexttest::StartSeriesExtModules();
    FixedClock clock(At(10, 9, 8));
    TTestChart chart;
    auto* gauge = AddSeriesTo<TClockGauge>(chart);
    EXPECT_TRUE(gauge->TimerRunning());
    EXPECT_EQ(gauge->Timer()->interval(), 1000);
    EXPECT_DOUBLE_EQ(gauge->Time(), At(10, 9, 8));
    gauge->SetActive(false);
    EXPECT_FALSE(gauge->TimerRunning());
    gauge->SetActive(true);
    EXPECT_TRUE(gauge->TimerRunning());
    // A tick reads the clock again.
    clock.Time = At(4, 0, 0);
    // The wait only catches a timer that never ticks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gauge->Value() == 4; }, 60000));
    EXPECT_DOUBLE_EQ(gauge->Value(), 4);
    EXPECT_TRUE(gauge->TimerRunning());
    // Writing a time shows it and stops the clock.
    gauge->SetTime(At(2, 30, 0));
    EXPECT_TRUE(gauge->CustomTime());
    EXPECT_FALSE(gauge->TimerRunning());
    EXPECT_DOUBLE_EQ(gauge->Value(), 2.5);
    clock.Time = At(9, 0, 0);
    EXPECT_DOUBLE_EQ(gauge->Time(), At(2, 30, 0));
    gauge->SetActive(false);
    gauge->SetActive(true);
    EXPECT_FALSE(gauge->TimerRunning());
    gauge->SetCustomTime(false);
    EXPECT_TRUE(gauge->TimerRunning());
    EXPECT_DOUBLE_EQ(gauge->Time(), At(9, 0, 0));
}

// A tick moves the hands by the clock's own hand: a clock holding sample values keeps them as
// samples (the Data Source tab shows Random, as for a new clock), however many seconds pass.
TEST(ClockGauge, ATickKeepsSampleValuesSamples)
{
    seriesexttest::StartSeriesExtModules();
    FixedClock clock(At(10, 9, 8));
    TTestChart chart;
    auto* gauge = AddSeriesTo<TClockGauge>(chart);
    gauge->FillSampleValues(1);
    ASSERT_TRUE(gauge->HoldsSamplePoints());
    for (const TDateTime time : {At(10, 9, 9), At(23, 59, 59), At(0, 0, 0)}) {
        clock.Time = time;
        gauge->UpdateTime();
        EXPECT_TRUE(gauge->HoldsSamplePoints());
    }
    // A value written by anyone else is the series' own.
    gauge->SetValue(7);
    EXPECT_FALSE(gauge->HoldsSamplePoints());
    gauge->UpdateTime();
    EXPECT_FALSE(gauge->HoldsSamplePoints());
}

TEST(ClockGauge, DialLabelsRomanOrDecimal)
{
    seriesexttest::StartSeriesExtModules();
    FixedClock clock(At(1, 0, 0));
    TTestChart chart;
    auto* gauge = AddSeriesTo<TClockGauge>(chart);
    gauge->CustomBounds = {0, 0, 200, 200};
    auto labels = [&] {
        chart.Draw();
        std::vector<std::string> texts;
        for (const std::string& call : CallsNamed(chart, {"TextOut"})) texts.push_back(call.substr(call.find('"')));
        return texts;
    };
    // The full circle leaves out the maximum (13), which would stand on 1.
    EXPECT_EQ(labels(), (std::vector<std::string>{"\"I\")", "\"II\")", "\"III\")", "\"IV\")", "\"V\")", "\"VI\")",
                                                  "\"VII\")", "\"VIII\")", "\"IX\")", "\"X\")", "\"XI\")", "\"XII\")"}));
    gauge->SetStyle(cgsDecimal);
    const std::vector<std::string> decimal = labels();
    ASSERT_EQ(decimal.size(), 12u);
    EXPECT_EQ(decimal.front(), "\"1\")");
    EXPECT_EQ(decimal.back(), "\"12\")");
    // Outside 1 .. 12 a Roman dial shows the number.
    gauge->SetStyle(cgsRoman);
    struct TCase {
        double Value;
        const char* Text;
    };
    for (const TCase c : {TCase{1, "I"}, TCase{4.4, "IV"}, TCase{12, "XII"}, TCase{0, "0"}, TCase{13, "13"}, TCase{-2, "-2"}})
        EXPECT_EQ(gauge->GetLabelText(c.Value), c.Text) << c.Value;
}

TEST(ClockGauge, TheTimeIsWrittenOnlyWhenItIsTheClocksOwn)
{
    seriesexttest::StartSeriesExtModules();
    FixedClock clock(At(7, 45, 0));
    TChart chart;
    auto* gauge = new TClockGauge(&chart);
    gauge->SetName("Clock1");
    gauge->SetParentChart(&chart);
    EXPECT_EQ(toolstest::Saved(chart, true).find("Time ="), std::string::npos);
    gauge->SetTime(At(11, 5, 0));
    const std::string text = toolstest::Saved(chart, true);
    EXPECT_NE(text.find("CustomTime = True"), std::string::npos);
    EXPECT_NE(text.find("Time ="), std::string::npos);
}

// A clock that follows the time of day keeps no time in its file: saved at two times of day, a
// chart gives the same file, its points included. A clock with a time of its own keeps that time.
TEST(ClockGauge, AFileHoldsNoTimeOfDayButTheClocksOwn)
{
    seriesexttest::StartSeriesExtModules();
    struct TCase {
        const char* Name;
        bool Custom;
    };
    for (const TCase c : {TCase{"following the time of day", false}, TCase{"with a time of its own", true}}) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> files;
        for (const TDateTime now : {At(10, 0, 0), At(11, 20, 17)}) {
            FixedClock clock(now);
            TChart chart;
            chart.SetName("Chart1");
            auto* gauge = new TClockGauge(&chart);
            gauge->SetName("Clock1");
            gauge->SetParentChart(&chart);
            gauge->SetStyle(cgsDecimal);
            if (c.Custom) gauge->SetTime(At(9, 30, 0));
            for (const bool text : {false, true}) files.push_back(toolstest::Saved(chart, text));
        }
        EXPECT_EQ(files[0], files[2]);
        EXPECT_EQ(files[1], files[3]);
        if (!c.Custom) {
            EXPECT_EQ(files[1].find("Value ="), std::string::npos) << files[1];
        }

        // Read at yet another time, the clock shows that time or its own.
        FixedClock later(At(3, 0, 0));
        std::unique_ptr<TChart> loaded = toolstest::Loaded(files[0]);
        auto* gauge = dynamic_cast<TClockGauge*>(loaded->FindComponent("Clock1"));
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->CustomTime(), c.Custom);
        EXPECT_EQ(gauge->Style(), cgsDecimal);
        EXPECT_NEAR(gauge->Value(), c.Custom ? 9.5 : 3, 1e-9);
        EXPECT_NEAR(gauge->Hands()->Hand(1)->Value(), c.Custom ? 6 : 0, 1e-9);
        if (c.Custom) {
            EXPECT_EQ(gauge->Time(), At(9, 30, 0));
        }
    }
}

}  // namespace
