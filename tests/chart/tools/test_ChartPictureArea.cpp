// A chart picture is made at the size of the area it fills: a picture declared far larger than
// the chart that shows it costs the pixels that can be seen, wherever the chart places it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvShape.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/output/DuvEditPro.h"
#include "chart/tools/DuvToolsImage.h"
#include "support_ToolsTest.h"

namespace {

class ChartPictureArea : public ::testing::Test {
protected:
    toolstest::TModulesStarted started;
};

TEST_F(ChartPictureArea, IsMadeNoLargerThanTheAreaItFills)
{
    struct TCase {
        const char* Place;
        std::function<void(TChart&, std::unique_ptr<TGraphic>)> Put;
    };
    const TCase cases[] = {
        {"back image",
         [](TChart& chart, std::unique_ptr<TGraphic> picture) {
             chart.GetBackImage()->SetMode(pbmStretch);
             chart.GetBackImage()->SetGraphic(std::move(picture));
         }},
        {"back image, centred",
         [](TChart& chart, std::unique_ptr<TGraphic> picture) {
             chart.GetBackImage()->SetMode(pbmCenter);
             chart.GetBackImage()->SetGraphic(std::move(picture));
         }},
        {"back wall picture",
         [](TChart& chart, std::unique_ptr<TGraphic> picture) {
             chart.BackWall()->GetPicture()->SetGraphic(std::move(picture));
         }},
        {"chart image tool",
         [](TChart& chart, std::unique_ptr<TGraphic> picture) {
             auto* tool = new TChartImageTool(&chart);
             tool->SetParentChart(&chart);
             tool->Picture()->SetGraphic(std::move(picture));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Place);
        TChart chart;
        toolstest::PlainChart(chart, 400, 300, false);
        auto picture = std::make_unique<TChartImage>();
        TChart& inner = picture->Chart();
        picture->SetWidth(3000);
        picture->SetHeight(2000);
        c.Put(chart, std::move(picture));
        ASSERT_NE(chart.CreatePanelBitmap(), nullptr);
        // The inner chart was drawn once, into the picture made for it.
        const TRect made = inner.PanelBounds;
        EXPECT_GT(made.Right - made.Left, 0);
        EXPECT_LE(made.Right - made.Left, 400);
        EXPECT_LE(made.Bottom - made.Top, 300);
    }
}

TEST_F(ChartPictureArea, OnItsOwnIsMadeAtItsSizeWithinThePictureLimit)
{
    TChartImage picture;
    picture.SetWidth(300);
    picture.SetHeight(200);
    EXPECT_EQ(picture.Image().size(), QSize(300, 200));
    EXPECT_EQ(picture.ImageFor(1000, 1000).size(), QSize(300, 200));
    EXPECT_EQ(picture.ImageFor(150, 400).size(), QSize(150, 200));
    // A size far past what a file may hold is asked for without its pixels being made.
    picture.SetWidth(20000);
    picture.SetHeight(20000);
    EXPECT_GE(picture.Width(), 4000);
    EXPECT_EQ(picture.Height(), picture.Width());
    EXPECT_LE(std::int64_t{picture.Width()} * picture.Height(), std::int64_t{1} << 24);
    EXPECT_EQ(picture.ImageFor(-800, 600).size(), QSize(800, 600));
}

}  // namespace
