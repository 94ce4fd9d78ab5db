/*
 * Checks which labels a chart axis works out: their values, texts, order, step and measured width.
 * The fixture owns one panel whose text is measured by a recording canvas, so label widths are
 * plain products of characters and pixels and the expected steps can be worked out by hand. A case
 * sets the label options first, then gives the axis its range and pixel length through Axis(), and
 * then asks for the labels or a measurement. Series come from AddSeries, which keeps them alive in
 * the fixture while the panel's list points at them. The axis is reused from case to case, so a
 * loop sets again whatever its cases vary.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/RecordingCanvas.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

namespace {

// A series bound to the bottom and left axes of its chart, with mark texts "m<x>".
class TAxisBoundSeries : public enginetest::TTestSeries {
public:
    using TTestSeries::TTestSeries;
    // Returned by SkipsGaps. Tests flip it on a series already in the chart, which turns the
    // automatic style from point texts to point values.
    bool Gaps = false;
    // Asks the chart on each call, so a series answers null until SetParentChart has been called
    // and needs no axis pointer of its own.
    TChartAxis* HorizAxisObject() const override { return ParentChart() ? ParentChart()->BottomAxis() : nullptr; }
    TChartAxis* VertAxisObject() const override { return ParentChart() ? ParentChart()->LeftAxis() : nullptr; }
    bool SkipsGaps() const override { return Gaps; }
    // Built from the X value and not from the index: points at 1, 2 and 3 give "m1", "m2" and
    // "m3". Mark texts thus differ from both the point labels and the plain values, and a test can
    // tell which source was used.
    std::string MarkTextOf(int index) const override { return "m" + FormatFloat("0", X().GetValueAt(index)); }
};

// A chart 400 pixels wide whose text is measured by the recording canvas (7 pixels a character
// unless a case says otherwise, 13 a line).
class LabelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
        auto canvas = std::make_unique<TRecordingCanvas>();
        // Taken before the move below, because the unique_ptr is empty afterwards. The panel owns
        // the canvas from then on; this pointer just lets tests change the character width and
        // read the counters.
        canvas_ = canvas.get();
        panel_.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
        panel_.ChartRect = {0, 0, 400, 300};
        panel_.ChartWidth = 400;
        panel_.ChartHeight = 300;
    }
    void TearDown() override
    {
        // series_ is declared after panel_ and so is destroyed before it. Taking the series out
        // here means the panel's list holds none of them when they go.
        for (auto& series : series_) panel_.SeriesList().Remove(series.get());
    }
    TChartAxis& Bottom() { return *panel_.BottomAxis(); }
    // The bottom axis showing min..max on width pixels.
    TChartAxis& Axis(double min, double max, int width = 400)
    {
        // The width is held twice, as ChartWidth and as the right edge of ChartRect, and both must
        // agree before the pixel range is computed below.
        panel_.ChartWidth = width;
        panel_.ChartRect.Right = width;
        TChartAxis& axis = Bottom();
        axis.SetRange(min, max);
        // The current range is set directly besides the configured one, so labels can be asked for
        // without drawing the chart first.
        axis.CurMinimum = min;
        axis.CurMaximum = max;
        // Follows the axis's mode at this moment. A test that switches to logarithmic after
        // calling Axis() has to call this again.
        axis.SelectPositionCalculators();
        axis.CalcPixelRange();
        return axis;
    }
    TAxisBoundSeries& AddSeries(const std::vector<double>& xs, const std::vector<std::string>& labels = {})
    {
        // The vector holds pointers, so a reference returned earlier stays valid when later calls
        // make the vector grow.
        series_.push_back(std::make_unique<TAxisBoundSeries>());
        TAxisBoundSeries& series = *series_.back();
        // The list of labels may be shorter than the list of values; the remaining points get an
        // empty label, which counts as unlabelled. Y is ten times X, so the two axes carry
        // different numbers.
        for (std::size_t i = 0; i < xs.size(); ++i)
            series.AddXY(xs[i], 10 * xs[i], i < labels.size() ? labels[i] : std::string());
        series.SetParentChart(&panel_);  // joins the chart's series list
        return series;
    }
    static std::vector<double> Values(const std::vector<TAxisLabelEntry>& labels)
    {
        // The order of CalcLabels is kept, so comparing the result checks the order of the labels
        // as well as their values.
        std::vector<double> values;
        for (const TAxisLabelEntry& label : labels) values.push_back(label.Value);
        return values;
    }
    static std::vector<std::string> Texts(const std::vector<TAxisLabelEntry>& labels)
    {
        std::vector<std::string> texts;
        for (const TAxisLabelEntry& label : labels) texts.push_back(label.Text);
        return texts;
    }

    TCustomAxisPanel panel_{nullptr};
    // Borrowed from panel_, which owns the canvas once SetUp has handed it over.
    TRecordingCanvas* canvas_ = nullptr;
    // Owns the series; the panel's list holds plain pointers to them. Whoever empties this vector
    // must first remove its series from that list.
    std::vector<std::unique_ptr<TAxisBoundSeries>> series_;
};

// Counts up or down by the sign of step, both ends included. The slack of 1e-9 keeps the last
// value when repeated addition has drifted: 2 to 8 by 0.1 must give 61 values. A step of 0 would
// never end when from is not below to.
std::vector<double> Steps(double from, double to, double step)
{
    std::vector<double> values;
    for (double v = from; step > 0 ? v <= to + 1e-9 : v >= to - 1e-9; v += step) values.push_back(v);
    return values;
}

// The tolerance is relative for large values and absolute for small ones: 1e-6 at 1000, 1e-9 at 0.
// A difference in size ends this helper before the loop could read past the shorter vector, but
// the calling test carries on.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << name << " #" << i;
}

// The answer is strictly above the input, even when the input is itself a step: 1 gives 2 and 5
// gives 10. Values between steps go up to the next one, as 5.26 to 10 and 70 to 100.
TEST(LabelStepSequence, NextValueOfOneTwoFive)
{
    struct Case {
        double x, next;
    };
    // An infinite input has no power of ten to start from and is answered with 1, so a caller
    // still gets a usable step.
    const Case cases[] = {{1, 2}, {2, 5}, {5, 10}, {0.3, 0.5}, {70, 100}, {5.26, 10}, {0.05, 0.1}, {999, 1000},
                          {std::numeric_limits<double>::infinity(), 1}};
    for (const Case& c : cases) EXPECT_NEAR(NextLabelStep(c.x), c.next, 1e-12 * c.next) << c.x;
}

// Linear and logarithmic axes: the increment and the values labelled, largest first.
TEST_F(LabelsTest, ValueLabelsOfLinearAndLogarithmicAxes)
{
    struct Case {
        const char* name;
        double min, max;
        // Pixels per character for this case. It matters where the increment is 0, since the step
        // then depends on how many labels fit.
        int charWidth;
        // 0 asks for an automatic step; another value is used as given if the labels have room.
        double increment;
        // Decides where the first label of a linear axis goes. For 3..97 by 10, rounding starts at
        // 90 and ends at 10; without it the labels start at the maximum itself and run 97, 87 down
        // to 7.
        bool roundFirst;
        bool logarithmic;
        std::vector<double> values;
    };
    // The linear cases run downwards from the maximum, while the logarithmic ones run upwards.
    // Whole decades are labelled when the range spans several; within one decade, 2..8 gets a
    // label every 0.1.
    const std::vector<Case> cases = {
        // Widest label "12.5" is 20 pixels: 18 labels fit, 100 / 19 grows by 1-2-5 to 10.
        {"0..100 on 400 pixels", 0, 100, 5, 0, true, false, Steps(100, 0, -10)},
        {"first label rounded", 3, 97, 7, 10, true, false, Steps(90, 10, -10)},
        {"first label at the maximum", 3, 97, 7, 10, false, false, Steps(97, 7, -10)},
        {"negative range", -50, -10, 7, 10, true, false, Steps(-10, -50, -10)},
        {"logarithmic decades", 1, 1000, 7, 0, true, true, {1, 10, 100, 1000}},
        {"logarithmic within a decade", 2, 8, 7, 0, true, true, Steps(2, 8, 0.1)},
        // The power below 4 is 1: without it no label would be found at all.
        {"logarithmic 4..8", 4, 8, 7, 0, true, true, Steps(4, 8, 0.1)},
    };
    for (const Case& c : cases) {
        canvas_->CharWidth = c.charWidth;
        TChartAxis& axis = Bottom();
        // The axis still has the mode of the case before. It returns to linear before the range
        // changes, and logarithmic mode is switched on only once the new range, which lies above 0
        // in those cases, is in place.
        axis.SetLogarithmic(false);
        axis.SetIncrement(c.increment);
        axis.Labels().SetRoundFirst(c.roundFirst);
        Axis(c.min, c.max);
        axis.SetLogarithmic(c.logarithmic);
        // Axis() made its choice while the axis was still linear, so it has to be made again after
        // the switch.
        axis.SelectPositionCalculators();
        axis.Labels().SetStyle(talValue);
        std::vector<double> values = Values(axis.CalcLabels());
        ExpectNear(values, c.values, c.name);
        // CalcLabels also leaves its result in Items. These entries still count as automatic, so
        // the next pass may replace them.
        EXPECT_EQ(axis.Items().Count(), static_cast<int>(c.values.size())) << c.name;
        EXPECT_TRUE(axis.Items().AutomaticLabels) << c.name;
    }
}

// The separation is a percentage added to the label's size, and the step is the range divided by
// one more than the labels that fit, raised to 1-2-5. Size 100 with 100 % takes 200 pixels: 2
// labels fit, 100 / 3 is 33.3 and the step becomes 50. Size 0 gives the whole range as the step.
TEST_F(LabelsTest, IncrementForLabelSizeFollowsSeparation)
{
    struct Case {
        int size, separation;
        double increment;
    };
    // 400 pixels for 0..100: 20 + 2 pixels give 18 labels (step 10), 20 alone 20 (step 5).
    const Case cases[] = {{20, 10, 10}, {20, 0, 5}, {0, 10, 100}, {100, 100, 50}};
    TChartAxis& axis = Axis(0, 100);
    for (const Case& c : cases) {
        axis.Labels().SetSeparation(c.separation);
        EXPECT_DOUBLE_EQ(IncrementForLabelSize(&axis, c.size), c.increment) << c.size << " " << c.separation;
    }
}

// A date-time axis of span days with room for n labels steps through the table.
TEST_F(LabelsTest, DateTimeIncrementsStepThroughTheTable)
{
    struct Case {
        double span;
        int n;
        double increment;
    };
    // The span divided by the labels is raised to the next step: 10 days for 4 labels need 2.5
    // days each, which becomes 3, and for 2 labels 5 days become 7. Half a day for 12 labels gives
    // one hour. With room for no label the first entry of the table is taken, so nothing is
    // divided by 0.
    const Case cases[] = {{10, 10, 1},  {10, 5, 2},  {10, 4, 3},          {10, 2, 7},
                          {30, 2, 15},  {90, 3, 30}, {20 * 365.25, 5, 1460}, {0.5, 12, 1.0 / 24},
                          {10, 0, DateTimeSteps[0]}};
    TChartAxis& axis = Axis(40000, 40010);
    axis.IsDateTimeAxis = true;
    for (const Case& c : cases) {
        // Dates are day numbers, so the span in days is simply added to the start.
        Axis(40000, 40000 + c.span);
        EXPECT_NEAR(axis.LabelsIncrementFor(c.n), c.increment, 1e-9) << c.span << " days, " << c.n << " labels";
    }
    axis.IsDateTimeAxis = false;
}

// Calendar steps on an exact date-time axis: labels on the 1st and 15th, 1st of months, 1st of
// January.
TEST_F(LabelsTest, DateTimeLabelsOnCalendarSteps)
{
    struct Case {
        const char* name;
        // In days. 15, 30 and 365 stand for half months, months and years here, so the real
        // distance between labels varies.
        double increment;
        TDateTime from, to;
        std::vector<std::string> texts;
    };
    // The labels fall on calendar days inside the range. The half months from January 3 to March
    // 10 lie 15, 14 and 17 days apart, and January 1 is missing because it comes before the start.
    // The step of one day labels both ends of its range.
    const std::vector<Case> cases = {
        {"half months", 15, EncodeDate(2020, 1, 3), EncodeDate(2020, 3, 10),
         {"2020-03-01", "2020-02-15", "2020-02-01", "2020-01-15"}},
        {"months", 30, EncodeDate(2020, 1, 10), EncodeDate(2020, 6, 20),
         {"2020-06-01", "2020-05-01", "2020-04-01", "2020-03-01", "2020-02-01"}},
        {"years", 365, EncodeDate(2015, 6, 1), EncodeDate(2020, 3, 1),
         {"2020-01-01", "2019-01-01", "2018-01-01", "2017-01-01", "2016-01-01"}},
        {"days", 1, EncodeDate(2020, 1, 1), EncodeDate(2020, 1, 4),
         {"2020-01-04", "2020-01-03", "2020-01-02", "2020-01-01"}},
    };
    TChartAxis& axis = Bottom();
    axis.IsDateTimeAxis = true;
    axis.SetDateTimeFormat("yyyy-mm-dd");
    axis.Labels().SetStyle(talValue);
    for (const Case& c : cases) {
        axis.SetIncrement(c.increment);
        Axis(c.from, c.to);
        EXPECT_EQ(Texts(axis.CalcLabels()), c.texts) << c.name;
    }
    axis.IsDateTimeAxis = false;
}

TEST_F(LabelsTest, LabelTextsFollowFormats)
{
    struct Case {
        const char* name;
        bool dateTime;
        std::string valueFormat, dateFormat;
        // The axis range and the value to format. The range picks the format of dates; plain
        // numbers ignore it, as 1234.56789 on an axis 0..1 shows.
        double min, max, value;
        std::string text;
    };
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.ShortDateFormat = "d.m.yyyy";
    settings.ShortTimeFormat = "hh:nn";
    // Replaces the format settings until the end of the test, so the expected texts don't depend
    // on the locale of the machine.
    ScopedFormatSettings scoped(settings);
    // February 29, 2024 at 13:05, with the time as a fraction of a day: 13 of 24 hours and 5 of
    // 1440 minutes.
    const TDateTime day = EncodeDate(2024, 2, 29) + 13.0 / 24 + 5.0 / 1440;
    // With an empty date format the span decides: three days show the short date, half a day the
    // short time. A format set on the axis wins over both.
    const std::vector<Case> cases = {
        {"default mask", false, "#,##0.###", "", 0, 1, 1234.56789, "1,234.568"},
        {"fixed decimals", false, "0.00", "", 0, 1, 2, "2.00"},
        {"exponent", false, "0.0E-0", "", 0, 1, 1500, "1.5E3"},
        {"short date above one day", true, "", "", day - 3, day, day, "29.2.2024"},
        {"short time within one day", true, "", "", day - 0.5, day, day, "13:05"},
        {"own date format", true, "", "dd/mm hh:nn", day - 3, day, day, "29/02 13:05"},
    };
    TChartAxis& axis = Bottom();
    for (const Case& c : cases) {
        axis.IsDateTimeAxis = c.dateTime;
        axis.SetAxisValuesFormat(c.valueFormat);
        axis.SetDateTimeFormat(c.dateFormat);
        Axis(c.min, c.max);
        EXPECT_EQ(axis.FormatLabelValue(c.value), c.text) << c.name;
    }
    axis.IsDateTimeAxis = false;
}

TEST_F(LabelsTest, LabelEventAndMultiLineChangeTexts)
{
    TChartAxis& axis = Axis(0, 10);
    std::vector<int> indexes;
    // The handler receives the text already formatted and may change it. For a value label there
    // is no series, and the index is -1.
    axis.OnGetAxisLabel = [&](TChartAxis*, TCustomChartSeries* series, int index, std::string& text) {
        EXPECT_EQ(series, nullptr);
        indexes.push_back(index);
        text = "at " + text;
    };
    EXPECT_EQ(axis.FormatLabelValue(5), "at 5");
    axis.Labels().SetMultiLine(true);
    // The blank that is broken here came from the handler, so lines are split after the event and
    // not before it.
    EXPECT_EQ(axis.FormatLabelValue(5), "at" + LibraryLineSeparator + "5");
    EXPECT_EQ(indexes, (std::vector<int>{-1, -1}));
    // The handler refers to a local vector and must be off the axis before that vector goes.
    axis.OnGetAxisLabel = nullptr;
}

TEST_F(LabelsTest, NextLabelEventProducesTheValues)
{
    struct Case {
        const char* name;
        std::function<void(int index, double& value, bool& stop)> handler;
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {"own values then stop",
         [](int index, double& value, bool& stop) {
             // The value written together with stop is not used: index 3 would give 35, yet the
             // labels end at 25. Labels keep the handler's order, here upwards.
             stop = index >= 3;
             value = 5 + 10 * index;
         },
         {5, 15, 25}},
        {"stop kept: the ordinary labels", [](int, double&, bool&) {}, Steps(100, 0, -10)},
        {"a value outside ends", [](int index, double& value, bool& stop) {
             // Saying "go on" does not help a value outside the axis: 500 at index 2 ends the
             // labels, and the two before it stay. The case above leaves stop untouched, which
             // means the event takes no part and the ordinary labels are made.
             stop = false;
             value = index == 2 ? 500 : index;
         },
         {0, 1}},
    };
    // Narrow characters, so that the ordinary labels of 0..100 come out at step 10, as in the
    // first case of the value label test.
    canvas_->CharWidth = 5;
    TChartAxis& axis = Axis(0, 100);
    axis.Labels().SetStyle(talValue);
    for (const Case& c : cases) {
        axis.OnGetNextAxisLabel = [&](TChartAxis*, int index, double& value, bool& stop) { c.handler(index, value, stop); };
        ExpectNear(Values(axis.CalcLabels()), c.values, c.name);
    }
    // A handler that never stops is cut off after label 2000.
    int calls = 0;
    // The same value each time: repeated values are not dropped, so the count of labels shows
    // where the loop is cut. Indexes 0 to 2000 make 2001 calls.
    axis.OnGetNextAxisLabel = [&](TChartAxis*, int, double& value, bool& stop) {
        ++calls;
        stop = false;
        value = 50;
    };
    EXPECT_EQ(axis.CalcLabels().size(), 2001u);
    EXPECT_EQ(calls, 2001);
    axis.OnGetNextAxisLabel = nullptr;
}

TEST_F(LabelsTest, TenThousandIncrementsGetNoLabels)
{
    struct Case {
        double max;
        std::size_t count;
    };
    // Every label measures 1 pixel on a long axis, so the fixed increment 1 stays.
    const Case cases[] = {{9999, 10000}, {10000, 0}, {1000000, 0}};
    TChartAxis& axis = Bottom();
    axis.Labels().SetGridIgnoresLabelSize(true);
    axis.Labels().SetStyle(talValue);
    axis.SetIncrement(1);
    for (const Case& c : cases) {
        // At 2,000,000 pixels even the range of a million leaves 2 pixels a label, so the step is
        // not widened for lack of room.
        Axis(0, c.max, 2000000);
        // Shows that the missing labels are due to the limit and not to a larger step.
        EXPECT_DOUBLE_EQ(axis.IncrementFromLabelWidths(), 1) << c.max;
        EXPECT_EQ(axis.CalcLabels().size(), c.count) << c.max;
    }
}

TEST_F(LabelsTest, IncrementMeasuresTheWidestLabel)
{
    struct Case {
        const char* name;
        bool alternate;
        bool ignoreSize;
        int angle;
        double increment;
    };
    // 0..1000: "1,000" and "62.5" measured; 35 and a blank of 7 pixels are more than 10 labels,
    // 40 pixels apart, leave room for: step 200.
    const Case cases[] = {{"widest label", false, false, 0, 200},
                          {"alternate rows keep it", true, false, 0, 200},
                          {"grid ignores label size", false, true, 0, 5},
                          {"labels across the axis take the line height", false, false, 90, 50}};
    TChartAxis& axis = Bottom();
    for (const Case& c : cases) {
        // All three options are set for each case, since the axis keeps those of the case before.
        axis.Labels().SetAlternate(c.alternate);
        axis.Labels().SetGridIgnoresLabelSize(c.ignoreSize);
        axis.Labels().SetAngle(c.angle);
        Axis(0, 1000);
        EXPECT_DOUBLE_EQ(axis.IncrementFromLabelWidths(), c.increment) << c.name;
    }
}

// Alternate rows show the labels of one row, on linear and date-time axes, with or without a
// fixed Increment: no step is halved.
TEST_F(LabelsTest, AlternateRowsShowTheLabelsOfOneRow)
{
    struct Case {
        const char* name;
        double min, max, increment;
        bool dateTime;
    };
    const Case cases[] = {{"automatic step", 0, 1000, 0, false},
                          {"fixed increment", 0, 100, 10, false},
                          {"small range", 0, 1, 0, false},
                          {"dates", 40000, 40090, 0, true}};
    TChartAxis& axis = Bottom();
    axis.Labels().SetStyle(talValue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        axis.IsDateTimeAxis = c.dateTime;
        axis.SetDateTimeFormat(c.dateTime ? "yyyy-mm-dd" : "");
        axis.SetIncrement(c.increment);
        std::vector<std::vector<double>> values;
        // The same axis and range are measured in one row first and in alternate rows second;
        // values[0] and values[1] hold the two results.
        for (bool alternate : {false, true}) {
            axis.Labels().SetAlternate(alternate);
            Axis(c.min, c.max);
            values.push_back(Values(axis.CalcLabels()));
        }
        // Without at least two labels there would be no step to compare, and two empty lists would
        // pass as equal.
        EXPECT_GE(values[0].size(), 2u);
        EXPECT_EQ(values[1], values[0]);
    }
    axis.IsDateTimeAxis = false;
    axis.SetDateTimeFormat("");
    axis.Labels().SetAlternate(false);
}

// Which labels each style gives for three labelled points at 1, 2 and 3 on an axis 0..4.
TEST_F(LabelsTest, LabelStylesChooseTheTexts)
{
    struct Case {
        const char* name;
        TAxisLabelStyle style;
        bool gaps;
        std::vector<std::string> texts;
    };
    // The value style labels the steps of the axis, largest first, and ignores the points. The
    // text, mark and point value styles give one label for each point, in the order of the points.
    // Automatic becomes text when the points have labels, unless the series skips gaps.
    const std::vector<Case> cases = {
        {"value", talValue, false, {"4", "3", "2", "1", "0"}},
        {"text", talText, false, {"a", "b", "c"}},
        {"mark", talMark, false, {"m1", "m2", "m3"}},
        {"point value", talPointValue, false, {"1", "2", "3"}},
        {"none", talNone, false, {}},
        {"auto with labels", talAuto, false, {"a", "b", "c"}},
        {"auto of a series that skips gaps", talAuto, true, {"1", "2", "3"}},
    };
    TAxisBoundSeries& series = AddSeries({1, 2, 3}, {"a", "b", "c"});
    TChartAxis& axis = Bottom();
    axis.SetIncrement(1);
    for (const Case& c : cases) {
        // Changed on the series while it stays in the chart; the style must follow at the next
        // CalcLabels.
        series.Gaps = c.gaps;
        axis.Labels().SetStyle(c.style);
        Axis(0, 4);
        EXPECT_EQ(Texts(axis.CalcLabels()), c.texts) << c.name;
    }
}

TEST_F(LabelsTest, AutomaticStyleFromTheSeries)
{
    struct Case {
        const char* name;
        // leftAxis asks the vertical axis instead of the horizontal one. Point labels belong to
        // the horizontal axis of the series, so the vertical one keeps to values even when labels
        // exist.
        bool withSeries, labelled, gaps, leftAxis;
        TAxisLabelStyle style;
    };
    const Case cases[] = {
        {"no series", false, false, false, false, talNone},
        {"plain values", true, false, false, false, talValue},
        {"point labels", true, true, false, false, talText},
        {"skipping gaps", true, false, true, false, talPointValue},
        {"labels on the value axis", true, true, false, true, talValue},
    };
    for (const Case& c : cases) {
        // The series must leave the panel's list before clear() destroys them, or the list would
        // be left with pointers to freed series.
        for (auto& old : series_) panel_.SeriesList().Remove(old.get());
        series_.clear();
        if (c.withSeries) {
            TAxisBoundSeries& series = AddSeries({1, 2}, c.labelled ? std::vector<std::string>{"a", "b"}
                                                                    : std::vector<std::string>{});
            series.Gaps = c.gaps;
        }
        TChartAxis* axis = c.leftAxis ? panel_.LeftAxis() : panel_.BottomAxis();
        // CalcAutoLabelStyle is the choice made from the series. EffectiveLabelStyle must come to
        // the same answer when the axis is set to talAuto.
        EXPECT_EQ(axis->CalcAutoLabelStyle(), c.style) << c.name;
        axis->Labels().SetStyle(talAuto);
        EXPECT_EQ(axis->EffectiveLabelStyle(), c.style) << c.name;
    }
}

// Point labels closer than their width overlap unless the separation test is off.
TEST_F(LabelsTest, OverlappingPointLabelsSkippedWithSeparation)
{
    struct Case {
        int separation;
        bool trim;
        std::vector<std::string> texts;
    };
    // At 100, 102, 130 and 200 pixels; "aaaa" with a blank (more than its 10 %) reaches 82..118,
    // so "cčč" at 130 (115..145) overlaps it and is shortened by whole characters until "cč"
    // (119..141) stands a blank apart.
    const Case cases[] = {{0, false, {"aaaa", "bbbb", "cčč", "dddd"}},
                          {10, false, {"aaaa", "dddd"}},
                          {10, true, {"aaaa", "cč", "dddd"}}};
    AddSeries({1, 1.02, 1.30, 2}, {"aaaa", "bbbb", "cčč", "dddd"});
    TChartAxis& axis = Bottom();
    axis.Labels().SetStyle(talText);
    for (const Case& c : cases) {
        axis.Labels().SetSeparation(c.separation);
        axis.Labels().AutoText().SetTrim(c.trim);
        Axis(0, 4);
        EXPECT_EQ(Texts(axis.CalcLabels()), c.texts) << c.separation << " " << c.trim;
    }
}

TEST_F(LabelsTest, CustomLabelsReplaceAutomaticOnes)
{
    TChartAxis& axis = Axis(0, 4);
    axis.SetIncrement(1);
    axis.Labels().SetStyle(talValue);
    // Fills Items with the five automatic labels, so that the first Add below has something to
    // replace.
    ASSERT_EQ(axis.CalcLabels().size(), 5u);
    // The first custom label discards the automatic ones and ends automatic mode: Items later
    // counts 3 and not 8.
    axis.Items().Add("low", 1);
    // An empty text stands for the formatted value, so this label reads "3".
    axis.Items().Add("", 3);
    axis.Items().Add("outside", 10);
    EXPECT_FALSE(axis.Items().AutomaticLabels);
    const std::vector<TAxisLabelEntry> labels = axis.CalcLabels();
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"low", "3"}));
    // The label at 10 lies outside 0..4 and is not shown, but it stays in Items and can appear
    // when the range changes.
    EXPECT_EQ(axis.Items().Count(), 3);
    // Value 1 on 0..4 across 400 pixels lies at pixel 100. CalcLabels stores the position in the
    // item as well.
    EXPECT_EQ(axis.Items().Item(0)->LabelPos, 100);
    // Clearing keeps custom mode: no labels at all now.
    axis.Items().Clear();
    EXPECT_FALSE(axis.Items().AutomaticLabels);
    EXPECT_TRUE(axis.CalcLabels().empty());
}

// The depth axis labels its slots with the titles of the series in the legend, front first.
TEST_F(LabelsTest, DepthAxisShowsSeriesTitles)
{
    panel_.DepthWidth = 100;
    AddSeries({1}).SetTitle("first");
    AddSeries({2}).SetTitle("second");
    TChartAxis& depth = *panel_.DepthAxis();
    EXPECT_EQ(depth.CalcAutoLabelStyle(), talText);
    // Set by hand because Axis() serves the bottom axis alone. Two series need two slots, so the
    // range is 0..2.
    depth.CurMinimum = 0;
    depth.CurMaximum = 2;
    depth.CalcPixelRange();
    std::vector<int> indexes;
    depth.OnGetAxisLabel = [&](TChartAxis*, TCustomChartSeries* series, int index, std::string& text) {
        // The titles come from series, yet the event gets no series pointer; the index tells which
        // title is meant.
        EXPECT_EQ(series, nullptr);
        // Value texts measured for the increment come with -1.
        if (index >= 0) indexes.push_back(index);
        text += "!";
    };
    const std::vector<TAxisLabelEntry> labels = depth.CalcLabels();
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"first!", "second!"}));
    // Slot centres count down: the first series, in front, sits at 1.5 and the second at 0.5.
    ExpectNear(Values(labels), {1.5, 0.5}, "slot centres");
    EXPECT_EQ(indexes, (std::vector<int>{0, 1}));
    depth.OnGetAxisLabel = nullptr;
}

// A copy takes custom labels along; an automatic source leaves custom labels custom.
TEST_F(LabelsTest, CopiedAxisKeepsCustomLabels)
{
    TChartAxis& source = Bottom();
    TChartAxis& target = *panel_.TopAxis();
    source.Items().Add("one", 1);
    // Gives the item a format that differs from the default, so the copy can be seen to have taken
    // it along.
    source.Items().Item(0)->GetFormat()->SetVisible(false);
    target.Assign(&source);
    ASSERT_EQ(target.Items().Count(), 1);
    EXPECT_FALSE(target.Items().AutomaticLabels);
    EXPECT_EQ(target.Items().Item(0)->Text(), "one");
    EXPECT_FALSE(target.Items().Item(0)->EffectiveFormat()->Visible());
    // The copy has a format object of its own. With a shared one, a change to one axis would show
    // on the other.
    EXPECT_NE(target.Items().Item(0)->EffectiveFormat(), source.Items().Item(0)->EffectiveFormat());
    // The left axis has no custom labels. Assigning it must neither clear the target's labels nor
    // switch it back to automatic.
    target.Assign(panel_.LeftAxis());
    EXPECT_FALSE(target.Items().AutomaticLabels);
    EXPECT_EQ(target.Items().Count(), 1);
}

// A long series' labels are measured in one font taken once per pass: taking it for each label
// cost more than the measuring (200,000 bar labels froze the chart).
TEST_F(LabelsTest, AMeasuringPassTakesTheFontOnceWhateverTheNumberOfLabels)
{
    constexpr int Count = 2000;
    std::vector<double> xs;
    std::vector<std::string> labels;
    for (int i = 0; i < Count; ++i) {
        xs.push_back(i);
        labels.push_back("label " + std::to_string(i));
    }
    AddSeries(xs, labels);
    TChartAxis& axis = Bottom();
    struct Case {
        const char* name;
        TAxisLabelStyle style;
        std::function<void()> pass;
    };
    // The longest text, "label 1999", has 10 characters and the longest mark, "m1999", has 5, at 7
    // pixels each. The last case covers placing the point labels instead of just measuring them.
    const Case cases[] = {
        {"widest text", talText, [&] { EXPECT_EQ(axis.WidestLabelWidth(), 7 * 10); }},
        {"widest mark", talMark, [&] { EXPECT_EQ(axis.WidestLabelWidth(), 7 * 5); }},
        {"point labels", talText, [&] { EXPECT_FALSE(axis.CalcLabels().empty()); }},
    };
    for (const Case& c : cases) {
        axis.Labels().SetStyle(c.style);
        // From -1 to 2000, so that all points from 0 to 1999 lie inside the range and take part in
        // the pass.
        Axis(-1, Count);
        // The counter runs on through the whole test, so the difference counts the font changes of
        // this pass alone.
        const unsigned before = canvas_->FontChanges();
        c.pass();
        // A few changes for setting up a pass are allowed. The bound is far below 2000, so taking
        // the font once for each label would go over it.
        EXPECT_LE(canvas_->FontChanges() - before, 8u) << c.name;
    }
}

TEST_F(LabelsTest, WidestLabelWidth)
{
    struct Case {
        const char* name;
        TAxisLabelStyle style;
        int width;
    };
    // Step 1 on 0..4: "4" .. "0" are 7 pixels, plus one blank; the series' labels "long" 28.
    const Case cases[] = {{"values", talValue, 14}, {"texts", talText, 28}, {"marks", talMark, 14}, {"none", talNone, 0}};
    AddSeries({1, 2}, {"long", "b"});
    TChartAxis& axis = Bottom();
    axis.SetIncrement(1);
    for (const Case& c : cases) {
        axis.Labels().SetStyle(c.style);
        Axis(0, 4);
        EXPECT_EQ(axis.WidestLabelWidth(), c.width) << c.name;
    }
}

}  // namespace
