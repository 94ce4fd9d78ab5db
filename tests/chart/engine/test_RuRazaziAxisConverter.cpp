// An axis' installable converter and the hooks tools put on axes and charts: conversions go
// through the converter with the standard conversion handed in, the batch form keeps to one call,
// the converter stays through every choice of the standard functions, and taking it away gives
// back the very functions the axis had; the sizing hook is asked once per paint, on the final
// range, before any position.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/graphics/RecordingCanvas.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

namespace {

class TConverterTestPanel : public TCustomAxisPanel {
    QB_CLASS(TConverterTestPanel, TCustomAxisPanel)
public:
    explicit TConverterTestPanel(TComponent* owner = nullptr) : TCustomAxisPanel(owner)
    {
        // A range of 0..100 gives 4 pixels per unit on the bottom axis and 3 on the left one,
        // which is what the expected pixels below are worked out from.
        ChartRect = {100, 50, 500, 350};
        ChartWidth = 400;
        ChartHeight = 300;
    }
};

// Moves every pixel by a fixed amount (the horizontal and vertical functions apart) and counts
// its calls, so a test sees which path a conversion took.
class TShiftConverter : public TAxisConverter {
public:
    // The shifts differ in size and sign, so a horizontal result cannot pass for a vertical one.
    int HorizontalShift = 7, VerticalShift = -3;
    // Mutable because the conversion methods are const and still have to keep their records.
    mutable int Calls = 0, BatchCalls = 0;
    mutable std::vector<int> StandardSeen;
    int ValueToPixel(const TChartAxis&, const TAxisConversion& standard, bool horizontal, double value) const override
    {
        ++Calls;
        // The standard pixel is recorded before the shift, so a test can tell what was handed in
        // from what came out: 25 on the bottom axis records 200 and returns 207.
        const int p = standard(value);
        StandardSeen.push_back(p);
        return p + (horizontal ? HorizontalShift : VerticalShift);
    }
    void ValuesToPixels(const TChartAxis& axis, const TAxisConversion& standard, bool horizontal, const double* values,
                        int* pixels, std::size_t count) const override
    {
        // Counts the batch, then leaves the work to the base class, so the tests also cover the
        // batch form a converter inherits.
        ++BatchCalls;
        TAxisConverter::ValuesToPixels(axis, standard, horizontal, values, pixels, count);
    }
    double PixelToValue(const TChartAxis& axis, int pixel) const override
    {
        // Undoes the shift before the standard inversion: 207 becomes 200 and then 25. It must
        // call the standard function, because the axis' own PixelToValue would lead back here.
        return axis.StandardPixelToValue(pixel - (axis.Horizontal() ? HorizontalShift : VerticalShift));
    }
};

class AxisConverterTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
        for (TChartAxis* axis : {chart.BottomAxis(), chart.LeftAxis()}) {
            // The range comes before the calculations that derive from it, so each test starts
            // with both axes ready to convert.
            axis->SetRange(0, 100);
            axis->UpdateInternalRange();
            axis->CalcPixelRange();
        }
    }
    TConverterTestPanel chart;
    TShiftConverter converter;
};

// The standard pixel is the one without a converter. The test adds the shift itself, so the same
// row serves with the converter attached and after its removal.
struct ConverterCase {
    const char* name;
    bool bottom;
    double value;
    int standard;
};

// Chart rectangle 100..500 x 50..350, both axes 0..100.
const ConverterCase kCases[] = {
    {"horizontal", true, 25, 200},
    {"horizontal at the maximum", true, 100, 500},
    {"vertical", false, 25, 275},
    {"vertical below the range", false, -50, 500},
};

}  // namespace

TEST_F(AxisConverterTest, ConversionsGoThroughTheConverterWithTheStandardHandedIn)
{
    for (const ConverterCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TChartAxis& axis = c.bottom ? *chart.BottomAxis() : *chart.LeftAxis();
        // Attached and removed within the row, because several rows use the same axis and must
        // begin without a converter.
        axis.AddConverter(&converter);
        // The record grows with each conversion, so without clearing it the front entry would be
        // from an earlier row.
        converter.StandardSeen.clear();
        const int shift = c.bottom ? converter.HorizontalShift : converter.VerticalShift;
        EXPECT_EQ(axis.ValueToPixel(c.value), c.standard + shift);
        EXPECT_EQ(c.bottom ? axis.CalcXPosValue(c.value) : axis.CalcYPosValue(c.value), c.standard + shift);
        EXPECT_EQ(converter.StandardSeen.front(), c.standard);
        // The inversion is the converter's too.
        EXPECT_NEAR(axis.PixelToValue(c.standard + shift), c.value, 1e-9);
        axis.RemoveConverter(&converter);
        EXPECT_EQ(axis.ValueToPixel(c.value), c.standard);
    }
}

TEST_F(AxisConverterTest, TheBatchFormCallsTheConverterOnceAndAgreesWithSingleValues)
{
    TChartAxis& bottom = *chart.BottomAxis();
    bottom.AddConverter(&converter);
    std::vector<double> values;
    // These are 141 values from -15 to 90. The first twenty lie below the axis' minimum, so
    // positions outside the chart are covered too.
    for (int i = -20; i <= 120; ++i) values.push_back(i * 0.75);
    std::vector<int> pixels(values.size());
    bottom.CalcPosValues(values.data(), pixels.data(), values.size());
    EXPECT_EQ(converter.BatchCalls, 1);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(pixels[i], bottom.ValueToPixel(values[i])) << values[i];
}

TEST_F(AxisConverterTest, TheStandardConversionHandedInDoesNotClamp)
{
    TChartAxis& bottom = *chart.BottomAxis();
    bottom.ClampPositions = true;
    // The position would be 100 + 100000 * 4 = 400100, so the axis on its own cuts it off. The
    // converter must receive that same number uncut.
    EXPECT_EQ(bottom.ValueToPixel(100000), 32767);
    bottom.AddConverter(&converter);
    converter.StandardSeen.clear();
    bottom.ValueToPixel(100000);
    EXPECT_EQ(converter.StandardSeen.front(), 100 + 400000);
}

TEST_F(AxisConverterTest, RemovingTheConverterGivesBackTheSameFunctionsAndTheyFollowRangeChanges)
{
    TChartAxis& bottom = *chart.BottomAxis();
    // Comparing the function itself, and not just a pixel, shows that no wrapper stays behind once
    // the converter is gone.
    const auto before = bottom.ValueToPixelFunction().Calc;
    bottom.AddConverter(&converter);
    EXPECT_NE(bottom.ValueToPixelFunction().Calc, before);
    EXPECT_EQ(bottom.Converter(), &converter);
    // A new range reaches the standard conversion inside the converter.
    bottom.SetRange(0, 200);
    bottom.UpdateInternalRange();
    // Over 0..200 a unit is 2 pixels, so 100 lies at 100 + 200 = 300 before the shift. A
    // conversion still holding the old range would give 500.
    EXPECT_EQ(bottom.ValueToPixel(100), 300 + converter.HorizontalShift);
    bottom.RemoveConverter(&converter);
    EXPECT_EQ(bottom.ValueToPixelFunction().Calc, before);
    EXPECT_EQ(bottom.ValueToPixelX().Calc, before);
    EXPECT_EQ(bottom.ValueToPixel(100), 300);
    EXPECT_DOUBLE_EQ(bottom.PixelToValue(300), 100);
    // A correct pixel alone would not show that the converter is out of the path, but a call count
    // that stands still does.
    const int calls = converter.Calls;
    bottom.ValueToPixel(50);
    EXPECT_EQ(converter.Calls, calls);
}

TEST_F(AxisConverterTest, CustomLabelsOutsideTheRangeAreDrawnOnlyWithIgnoreRange)
{
    TChartAxis& bottom = *chart.BottomAxis();
    bottom.Items().Add("inside", 50);
    bottom.Items().Add("outside", 150);
    // Calculates the labels anew at each call, so the same lambda shows the state before and after
    // the switch.
    const auto texts = [&] {
        std::vector<std::string> result;
        for (const TAxisLabelEntry& entry : bottom.CalcLabels()) result.push_back(entry.Text);
        return result;
    };
    EXPECT_EQ(texts(), std::vector<std::string>({"inside"}));
    bottom.Items().IgnoreRange = true;
    EXPECT_EQ(texts(), std::vector<std::string>({"inside", "outside"}));
}

TEST(ValueListChangeMark, GrowsWithEveryChangeOfTheValues)
{
    enginetest::StartChartModules();
    enginetest::TTestSeries series;
    TChartValueList& y = series.Y();
    struct Step {
        const char* name;
        void (*change)(enginetest::TTestSeries&);
    };
    // The steps build on one another: the first append supplies the value that is set and
    // overwritten, and the second supplies another so that rotating has something to move.
    // Reordering them could leave a step without a value to work on.
    const Step steps[] = {
        {"append", [](enginetest::TTestSeries& s) { s.AddXY(1, 2); }},
        {"set", [](enginetest::TTestSeries& s) { s.Y().SetValueAt(0, 5); }},
        {"write in place", [](enginetest::TTestSeries& s) { s.Y().WritableValues()[0] = 6; }},
        {"date-time flag", [](enginetest::TTestSeries& s) { s.Y().SetDateTime(true); }},
        {"append another", [](enginetest::TTestSeries& s) { s.AddXY(3, 4); }},
        // Rotating moves values without marking the list modified; caches must still see it.
        {"rotate", [](enginetest::TTestSeries& s) { s.Y().RotateLeft(); }},
        {"delete", [](enginetest::TTestSeries& s) { s.Y().DeleteValue(0); }},
    };
    for (const Step& step : steps) {
        const unsigned before = y.ChangeMark();
        step.change(series);
        // Any difference will do. A cache has to notice that the values changed, not by how much
        // the mark moved.
        EXPECT_NE(y.ChangeMark(), before) << step.name;
    }
    const unsigned settled = y.ChangeMark();
    // Reading must not count as a change, or a cache that asks for the maximum would invalidate
    // itself.
    y.GetMaximum();
    EXPECT_EQ(y.ChangeMark(), settled);
}

TEST_F(AxisConverterTest, TheConverterStaysThroughEveryChoiceOfTheStandardFunctions)
{
    TChartAxis& bottom = *chart.BottomAxis();
    bottom.AddConverter(&converter);
    // The changes add up and are not undone: fast calculation stays on for the later steps, and
    // the last range is set on an inverted axis. The value 20 lies inside the range at each step.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"position calculators", [&] { bottom.SelectPositionCalculators(); }},
        {"fast calculation", [&] { chart.AxesList().SetFastCalculation(true); }},
        {"logarithmic", [&] { bottom.SetLogarithmic(true); }},
        {"linear again", [&] { bottom.SetLogarithmic(false); }},
        {"inverted", [&] { bottom.SetInverted(true); }},
        {"range", [&] {
             bottom.SetRange(10, 30);
             bottom.UpdateInternalRange();
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        // Cleared after the change, so that conversions made by the change itself are not counted.
        converter.StandardSeen.clear();
        const int pixel = bottom.ValueToPixel(20);
        // Exactly one entry means the converter was used once, neither bypassed nor wrapped around
        // itself. It also guards the call to front() below against an empty record.
        ASSERT_EQ(converter.StandardSeen.size(), 1u);
        // Scale and direction move the standard pixel from step to step, so the result is measured
        // against what the converter was handed and not against a fixed number.
        EXPECT_EQ(pixel, converter.StandardSeen.front() + converter.HorizontalShift);
    }
}

namespace {

// A chart on the recording canvas whose bottom axis spans the points 0 .. 100.
class AxisSizeHookTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
        chart.SetBounds(0, 0, 400, 300);
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.Legend()->SetVisible(false);
        chart.SetView3D(false);
        chart.BottomAxis()->SetMinMax(0, 100);
        // Attached so that the positions calculated during a paint show up in its call count.
        chart.BottomAxis()->AddConverter(&counter);
        // A series on the axes, so that they show and label themselves.
        auto* series = new enginetest::TTestSeries(&chart);
        series->AddXY(10, 20);
        series->SetParentChart(&chart);
    }
    void Draw() { chart.DrawToCanvas(nullptr, chart.GetPanelRect()); }
    TChart chart;
    TShiftConverter counter;
};

}  // namespace

TEST_F(AxisSizeHookTest, AskedOncePerPaintWithTheFinalRangeBeforeAnyPosition)
{
    // Without a shift the converter merely counts, and the pixels stay the standard ones.
    counter.HorizontalShift = 0;
    TChartAxis* bottom = chart.BottomAxis();
    // No call count can be -1, so this start value tells a hook that was not asked from one asked
    // before any position.
    int asked = 0, positionsBefore = -1, start = 0, end = 0;
    double minimum = 0, maximum = 0;
    bottom->SizeHooks.Add(this, [&](TChartAxis* axis, int& startPixels, int& endPixels) {
        ++asked;
        // Asking for no room at either end lets the hook watch the paint without changing the
        // range.
        startPixels = endPixels = 0;
        EXPECT_EQ(axis, bottom);
        positionsBefore = counter.Calls;
        minimum = axis->CurMinimum;
        maximum = axis->CurMaximum;
        start = axis->PixelStart;
        end = axis->PixelEnd;
    });
    // Drops the calls made before the paint, so the count seen in the hook belongs to this paint.
    counter.Calls = 0;
    Draw();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(positionsBefore, 0);
    // The values noted inside the hook are compared with those after the paint. If they are equal,
    // the range and the pixel span were already settled when the hook was asked.
    EXPECT_EQ(minimum, bottom->CurMinimum);
    EXPECT_EQ(maximum, bottom->CurMaximum);
    EXPECT_EQ(start, bottom->PixelStart);
    EXPECT_EQ(end, bottom->PixelEnd);
    Draw();
    EXPECT_EQ(asked, 2);
    // The pointer given to Add is the key for taking the hook back. The count standing still over
    // the next paint shows that it is gone.
    bottom->SizeHooks.Remove(this);
    Draw();
    EXPECT_EQ(asked, 2);
}

TEST_F(AxisSizeHookTest, TheAnswerKeepsPixelsFreeAtBothEnds)
{
    counter.HorizontalShift = 0;
    TChartAxis* bottom = chart.BottomAxis();
    Draw();
    // Positions from a paint without hooks, against which the freed pixels are measured.
    const int start = bottom->ValueToPixel(0), end = bottom->ValueToPixel(100);
    // Two users' answers add up, and each takes back only its own.
    int other = 0;
    bottom->SizeHooks.Add(this, [](TChartAxis*, int& a, int& b) {
        a = 20;
        b = 30;
    });
    // Only the address of the variable matters: it is a second key beside this, so the two hooks
    // can be removed separately.
    bottom->SizeHooks.Add(&other, [](TChartAxis*, int& a, int& b) {
        a = 0;
        b = 10;
    });
    Draw();
    // The answers add up to 20 + 0 pixels at the start and 30 + 10 at the end. One pixel of
    // tolerance allows for rounding.
    EXPECT_NEAR(bottom->ValueToPixel(0), start + 20, 1);
    EXPECT_NEAR(bottom->ValueToPixel(100), end - 40, 1);
    bottom->SizeHooks.Remove(&other);
    Draw();
    // The 10 pixels of the removed hook are given back while the other user's 30 remain.
    EXPECT_NEAR(bottom->ValueToPixel(100), end - 30, 1);
    bottom->SizeHooks.Remove(this);
}

// Two users' converters on one axis: the one added last acts, and taking either away leaves the
// other's in place, whatever the order.
TEST_F(AxisConverterTest, ConvertersStackAndEachUserTakesBackOnlyItsOwn)
{
    TChartAxis& bottom = *chart.BottomAxis();
    TShiftConverter second;
    second.HorizontalShift = 20;
    const struct {
        const char* name;
        bool firstGoesFirst;
    } cases[] = {{"first taken back first", true}, {"last taken back first", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bottom.AddConverter(&converter);
        bottom.AddConverter(&second);
        EXPECT_EQ(bottom.Converter(), &second);
        // The converters do not chain: the result is 200 + 20 = 220, without the 7 of the one
        // underneath.
        EXPECT_EQ(bottom.ValueToPixel(25), 200 + second.HorizontalShift);
        // The converter that remains after the first removal. It must act alone, whether it was
        // added first or last.
        TShiftConverter* left = c.firstGoesFirst ? &second : &converter;
        bottom.RemoveConverter(c.firstGoesFirst ? &converter : &second);
        EXPECT_EQ(bottom.Converter(), left);
        EXPECT_EQ(bottom.ValueToPixel(25), 200 + left->HorizontalShift);
        bottom.RemoveConverter(left);
        // With both gone the axis converts by itself again, which is also the state the next case
        // starts from.
        EXPECT_EQ(bottom.Converter(), nullptr);
        EXPECT_EQ(bottom.ValueToPixel(25), 200);
    }
}
