// Line, point and area series read their points' positions from a window converted in batch
// while they draw; a class of their own (not known to that road) converts point by point. Both
// must draw the same calls, whatever the axes, converters, nulls and drawing styles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/Series.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

// The same class seen from outside the batch road: it converts each point on its own.
template <class S>
class TPerPoint : public S {
public:
    explicit TPerPoint(TComponent* owner) : S(owner) {}
};

// Moves values past 40 by 9 pixels, as breaks shift what lies beyond them.
class TShiftingConverter : public TAxisConverter {
public:
    int ValueToPixel(const TChartAxis&, const TAxisConversion& standard, bool, double value) const override
    {
        return standard(value) + (value > 40 ? 9 : 0);
    }
    double PixelToValue(const TChartAxis& axis, int pixel) const override { return axis.StandardPixelToValue(pixel); }
};

struct TCase {
    const char* Name;
    std::function<void(TChart&, TCustomSeries&)> Set;
};

// The recorded calls of a chart holding one series of class S with the case's settings.
template <class S>
std::vector<std::string> Recorded(const TCase& c, const std::vector<double>& xs, const std::vector<double>& ys,
                                  const std::vector<int>& nulls, const TShiftingConverter& converter)
{
    TTestChart chart;
    auto* series = new S(&chart);
    series->SetName("S");
    series->SetParentChart(&chart);
    series->AddXYArrays(xs, ys);
    for (int i : nulls) series->SetNull(i);
    chart.BottomAxis()->SetMinMax(0, 100);
    chart.LeftAxis()->SetMinMax(0, 100);
    c.Set(chart, *series);
    chart.Draw();
    std::vector<std::string> out;
    for (const TRecordedCall& call : chart.Recording().Calls) out.push_back(call.Text());
    chart.BottomAxis()->RemoveConverter(&converter);
    chart.LeftAxis()->RemoveConverter(&converter);
    return out;
}

template <class S>
void ExpectBothRoadsAlike(const char* className)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-5, 105);
    // More points than one window holds, so that the window moves along (and back, for a
    // series drawn against its axis).
    constexpr int kPoints = 2600;
    std::vector<double> xs(kPoints), ys(kPoints);
    double x = 0;
    for (int i = 0; i < kPoints; ++i) {
        x += 100.0 / kPoints;
        xs[static_cast<std::size_t>(i)] = x;
        ys[static_cast<std::size_t>(i)] = value(random);
    }
    const std::vector<int> nulls{0, 5, 6, 1500, kPoints - 1};
    TShiftingConverter converter;
    const TCase cases[] = {
        {"plain", [](TChart&, TCustomSeries&) {}},
        {"inverted axes", [](TChart& c, TCustomSeries&) {
             c.BottomAxis()->SetInverted(true);
             c.LeftAxis()->SetInverted(true);
         }},
        {"logarithmic axes", [](TChart& c, TCustomSeries&) {
             c.BottomAxis()->SetLogarithmic(true);
             c.LeftAxis()->SetLogarithmic(true);
         }},
        {"converters on both axes", [&converter](TChart& c, TCustomSeries&) {
             c.BottomAxis()->AddConverter(&converter);
             c.LeftAxis()->AddConverter(&converter);
         }},
        {"stairs and pointers", [](TChart&, TCustomSeries& s) {
             s.SetStairs(true);
             s.Pointer().SetVisible(true);
         }},
        {"one polyline", [](TChart&, TCustomSeries& s) { s.SetDrawStyle(dsAll); }},
        {"curve", [](TChart&, TCustomSeries& s) { s.SetDrawStyle(dsCurve); }},
        {"nulls skipped", [](TChart&, TCustomSeries& s) { s.SetTreatNulls(tnSkip); }},
        {"3D", [](TChart& c, TCustomSeries&) { c.SetView3D(true); }},
        {"stacked", [](TChart&, TCustomSeries& s) { s.SetStacked(cssStack); }},
    };
    for (const TCase& c : cases) {
        const auto batch = Recorded<S>(c, xs, ys, nulls, converter);
        const auto perPoint = Recorded<TPerPoint<S>>(c, xs, ys, nulls, converter);
        EXPECT_FALSE(batch.empty()) << className << ", " << c.Name;
        EXPECT_EQ(batch, perPoint) << className << ", " << c.Name;
    }
}

TEST(SeriesPositions, EachLinePointAndAreaClassDrawsAsWhenEachPointIsConvertedAlone)
{
    StartSeriesModules();
    ExpectBothRoadsAlike<TLineSeries>("TLineSeries");
    ExpectBothRoadsAlike<THorizLineSeries>("THorizLineSeries");
    ExpectBothRoadsAlike<TPointSeries>("TPointSeries");
    ExpectBothRoadsAlike<TAreaSeries>("TAreaSeries");
    ExpectBothRoadsAlike<THorizAreaSeries>("THorizAreaSeries");
}

}  // namespace
