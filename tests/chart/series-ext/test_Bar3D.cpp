// 3D bars: each bar from its own offset, the stacked end value, the value range by bar layout,
// no stacking entries in the gallery, and the sample values.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series-ext/Bar3D.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/Random.h"

using seriestest::TTestChart;

namespace {

class Bar3DTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        // The chart is passed as owner, which is why the fixture has no clean-up of its own.
        series = new TBar3DSeries(&chart);
        series->SetName("Bars");
        series->SetParentChart(&chart);
    }
    TTestChart chart;
    TBar3DSeries* series = nullptr;
};

TEST_F(Bar3DTest, ABarSpansFromItsOffsetToItsValue)
{
    series->AddBar3D(0, 12, 5);
    chart.LeftAxis()->SetMinMax(0, 20);
    chart.Draw();
    TRect r;
    series->CalcBarBounds(0, r);
    // Screen y grows downwards, so the smaller edge belongs to the larger value 12; min and max
    // keep the check independent of which edge the series stores as Top.
    EXPECT_EQ(std::min(r.Top, r.Bottom), chart.LeftAxis()->CalcPosValue(12));
    EXPECT_EQ(std::max(r.Top, r.Bottom), chart.LeftAxis()->CalcPosValue(5));
    // Stacking adds value and offset, 12 + 5 = 17, although the bar itself is drawn only from 5 to
    // 12.
    EXPECT_EQ(series->GetStackedEndValue(0), 17);
    EXPECT_EQ(series->OffsetValues()->Name(), "Offset");
}

TEST_F(Bar3DTest, ValueRangeByLayout)
{
    series->AddBar3D(0, 12, 5);
    series->AddBar3D(1, 3, -4);
    // This bar's offset exceeds its value, so it sets both maxima: 20 as an offset alone, 8 + 20 =
    // 28 when stacked.
    series->AddBar3D(2, 8, 20);
    const struct {
        TMultiBar Layout;
        double Min, Max;
    } cases[] = {
        // The largest offset, and 3 + (-4) for the negative offset.
        {mbNone, -1, 20},
        {mbSide, -1, 20},
        // Stacked: the bars' own ends (offset + value) decide.
        {mbStacked, -1, 28},
    };
    for (const auto& c : cases) {
        series->SetMultiBar(c.Layout);
        EXPECT_EQ(series->MinYValue(), c.Min) << static_cast<int>(c.Layout);
        EXPECT_EQ(series->MaxYValue(), c.Max) << static_cast<int>(c.Layout);
    }
}

TEST_F(Bar3DTest, GalleryOffersNoStackingStyles)
{
    std::vector<std::string> styles;
    series->ListSubGalleryStyles([&](const std::string& style) { styles.push_back(style); });
    for (const std::string* stacking : {&DuvMsgSubStack, &DuvMsgSubStack100, &DuvMsgSubSelfStacked})
        EXPECT_EQ(std::find(styles.begin(), styles.end(), *stacking), styles.end()) << *stacking;
    EXPECT_FALSE(series->UsesOrigin());
}

TEST_F(Bar3DTest, SampleOffsetsAreShares)
{
    SetRandSeed(11);
    series->FillSampleValues(6);
    ASSERT_EQ(series->PointCount(), 6);
    std::vector<double> offsets;
    for (int i = 0; i < 6; ++i) {
        EXPECT_GE(series->YValues()->GetValueAt(i), 10) << i;
        offsets.push_back(series->OffsetValues()->GetValueAt(i));
    }
    // Each offset is one value range divided by 1 .. 5.
    const double largest = *std::max_element(offsets.begin(), offsets.end());
    // Tries the divisors in turn: an offset of 20 is a share of 60 because 20 * 3 = 60. The
    // tolerance is relative, so it suits ranges of any size.
    auto isShareOf = [](double offset, double range) {
        for (int k = 1; k <= 5; ++k)
            if (std::fabs(offset * k - range) <= 1e-9 * range) return true;
        return false;
    };
    // The range itself is unknown, but the largest offset must be a share of it, so its multiples
    // are tried. With offsets 30 and 20, range 30 fails for 20, while range 60 fits both as 60 / 2
    // and 60 / 3.
    bool found = false;
    for (int k = 1; k <= 5 && !found; ++k)
        found = std::all_of(offsets.begin(), offsets.end(), [&](double o) { return isShareOf(o, largest * k); });
    EXPECT_TRUE(found);
}

}  // namespace
