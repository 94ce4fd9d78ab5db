// The banner tool: blink phases and scroll steps driven tick by tick, what a hidden phase draws,
// and its chart files.
#include <gtest/gtest.h>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/tools/DuvBannerTool.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Steps a banner tool through its blink phases and scroll positions by calling BlinkTick and
// ScrollTick directly, so no test waits on a clock. The fixture puts the banner on a flat 400 by
// 300 chart with a recording canvas, and DrawnCalls counts what a single AfterDraw event leaves
// there, which tells a hidden phase from a shown one. Each tick starts from the phase or offset
// the tick before it left, so the order of the steps matters. The last test saves the chart, loads
// it and saves it again, then assigns the banner to one built without a chart.
class BannerToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetName("Chart1");
        chart.SetBounds(0, 0, 400, 300);
        chart.SetView3D(false);
        // DrawnCalls casts the chart's canvas to this class without a check, so the swap has to
        // come before the first count.
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        // DrawnCalls sends its event to the banner alone, without a chart paint, so the panel
        // rectangle is given by hand.
        chart.PanelBounds = {0, 0, 400, 300};
        banner->SetName("Banner1");
        banner->SetParentChart(&chart);
        banner->SetText("Breaking news");
    }
    // The calls one paint of the banner makes.
    std::size_t DrawnCalls()
    {
        auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
        canvas.Clear();
        banner->HandleChartEvent(TChartEventCode::AfterDraw);
        return canvas.Calls.size();
    }
    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
    TBannerTool* banner = new TBannerTool(&chart);
};

TEST_F(BannerToolTest, BlinkAlternatesTheShownAndHiddenPhases)
{
    banner->SetScroll(false);
    banner->SetBlink(true);
    EXPECT_TRUE(banner->Blink());
    EXPECT_GT(DrawnCalls(), 0u);
    struct TTick {
        int DelayOff;  // set before the tick
        bool Showing;
        int NextInterval;
    };
    // The interval after a tick is the length of the phase just entered. In the fourth row the
    // hidden time is still 200, yet the tick shows the banner and so gives 1000.
    const TTick ticks[] = {
        {1000, false, 1000}, {1000, true, 1000},
        // A new hidden time counts from the next tick that hides.
        {200, false, 200}, {200, true, 1000}, {200, false, 200},
    };
    for (const TTick& t : ticks) {
        banner->SetBlinkDelayOff(t.DelayOff);
        banner->BlinkTick();
        EXPECT_EQ(banner->Showing(), t.Showing);
        EXPECT_EQ(banner->BlinkInterval(), t.NextInterval);
        EXPECT_EQ(DrawnCalls() > 0, t.Showing);
    }
    // An inactive banner does not blink.
    banner->SetActive(false);
    // The fifth tick left the banner hidden, so a tick that still worked would show it here.
    banner->BlinkTick();
    EXPECT_FALSE(banner->Showing());
}

TEST_F(BannerToolTest, ScrollStepsThroughTwiceTheWidthAndStartsAgain)
{
    struct TCase {
        TScrollDirection Direction;
        int Step;
        int Ticks;  // until the offset returns to 0
        int LastOffset;
        int FirstTextOffset, LastTextOffset;
    };
    // With width 100 the offset may reach 200. Step 5 gets there in 40 ticks and the 41st returns
    // to 0; step 7 stops at 28 * 7 = 196, since 203 would pass the limit. The text offset is the
    // start plus the offset: 100 - 196 = -96.
    const TCase cases[] = {
        {sdRightLeft, 5, 41, -200, 100, -100},
        {sdLeftRight, 5, 41, 200, -100, 100},
        {sdRightLeft, 7, 29, -196, 100, -96},
        // Below 1 a step becomes 1.
        {sdLeftRight, 0, 201, 200, -100, 100},
    };
    banner->SetAutoSize(false);
    banner->SetWidth(100);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Direction << " step " << c.Step);
        banner->SetScrollDirection(c.Direction);
        banner->SetScrollStep(c.Step);
        EXPECT_EQ(banner->ScrollStep(), std::max(1, c.Step));
        EXPECT_EQ(banner->Offset(), 0);
        EXPECT_EQ(banner->GetTextOffset(), c.FirstTextOffset);
        int last = 0, lastText = 0;
        for (int i = 1; i < c.Ticks; ++i) {
            banner->ScrollTick();
            last = banner->Offset();
            lastText = banner->GetTextOffset();
            EXPECT_EQ(std::abs(last), i * std::max(1, c.Step));
        }
        EXPECT_EQ(last, c.LastOffset);
        EXPECT_EQ(lastText, c.LastTextOffset);
        banner->ScrollTick();
        EXPECT_EQ(banner->Offset(), 0);
    }
    // Without scrolling the text keeps its place.
    banner->ScrollTick();
    banner->SetScroll(false);
    // The tick above moved the offset off 0, so a 0 here shows that the offset is ignored once
    // scrolling is off.
    EXPECT_EQ(banner->GetTextOffset(), 0);
}

TEST_F(BannerToolTest, ChartFilesKeepTheBannerAndACopyTakesItsTimers)
{
    banner->SetBlink(true);
    banner->SetBlinkDelayOff(200);
    banner->SetScrollDelay(80);
    banner->SetScrollDirection(sdLeftRight);
    banner->SetScrollStep(3);
    const std::string first = toolstest::Saved(chart);
    const auto loaded = toolstest::Loaded(first);
    ASSERT_EQ(loaded->Tools()->Count(), 1);
    auto* back = dynamic_cast<TBannerTool*>(loaded->Tools()->GetTool(0));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Blink());
    EXPECT_EQ(back->BlinkDelayOff(), 200);
    EXPECT_EQ(back->ScrollDelay(), 80);
    EXPECT_EQ(back->ScrollDirection(), sdLeftRight);
    EXPECT_EQ(back->ScrollStep(), 3);
    // Comparing the whole text also covers the properties not checked one by one above.
    EXPECT_EQ(toolstest::Saved(*loaded), first);

    TBannerTool copy;
    copy.Assign(banner);
    EXPECT_TRUE(copy.Blink());
    EXPECT_TRUE(copy.Scroll());
    EXPECT_EQ(copy.ScrollDelay(), 80);
    EXPECT_EQ(copy.ScrollStep(), 3);
    toolstest::ExpectSeedsHoldChart(chart, "banner");
}

}  // namespace
