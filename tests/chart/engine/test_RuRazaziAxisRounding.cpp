// Pixel rounding of the linear conversions: the batch form and the single form agree with
// rounding halves to even, whichever conversion the axis uses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "support_ChartEngine.h"

namespace {

// Fixes a chart rectangle 400 pixels wide starting at x = 100, so a bottom axis ranged 0 to 400
// maps one unit to one pixel and a value v is expected at 100 + v.
class AxisRoundingTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
        chart.ChartRect = {100, 50, 500, 350};
        chart.ChartWidth = 400;
        chart.ChartHeight = 300;
    }
    TCustomAxisPanel chart{nullptr};
};

TEST_F(AxisRoundingTest, BatchAndSingleConversionsRoundHalvesToEven)
{
    // Exact halves of both signs, plus the largest double below 0.5: adding 0.5 to it and
    // truncating would give 1 instead of 0.
    std::vector<double> values{0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 199.5, 200.5, 0.49999999999999994, -0.0};
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int i = 0; i < 200; ++i) values.push_back(any(random));
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double special : {nan, inf, -inf, 1e300, -1e300, 4e15, -4e15}) values.push_back(special);

    struct TCase {
        const char* name;
        bool fast, clamp;
    };
    for (const TCase& c : {TCase{"guarded", false, false}, TCase{"guarded and clamped", false, true}, TCase{"fast", true, false}}) {
        SCOPED_TRACE(c.name);
        chart.AxesList().SetFastCalculation(c.fast);
        TChartAxis& bottom = *chart.BottomAxis();
        // With one pixel per unit, halves in the values stay halves in pixels.
        bottom.SetRange(0, 400);
        bottom.ClampPositions = c.clamp;
        bottom.UpdateInternalRange();
        bottom.CalcPixelRange();
        std::vector<int> pixels(values.size());
        bottom.CalcPosValues(values.data(), pixels.data(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double v = values[i];
            // Only NaN differs from itself; it is expected at the axis start, 100. As 100 is even,
            // rounding before adding keeps the ties: 1.5 and 2.5 both give 102.
            double expected = v != v ? 100 : 100 + std::nearbyint(v);
            if (c.clamp) expected = std::clamp(expected, -double(AxisPixelClampLimit), double(AxisPixelClampLimit));
            // Converting a double outside int's range is undefined, so 1e300 is limited to INT_MAX
            // before the cast below.
            expected = std::clamp(expected, double(INT_MIN), double(INT_MAX));
            // An infinite value stands where a figure's own pixels still add up within int.
            if (std::isinf(v) && !c.clamp) expected = v > 0 ? DrawingCoordinateLimit : -DrawingCoordinateLimit;
            EXPECT_EQ(pixels[i], static_cast<int>(expected)) << v;
            EXPECT_EQ(bottom.CalcPosValue(v), pixels[i]) << v;
        }
    }
}

}  // namespace
