#include <gtest/gtest.h>

#include <QImage>

#include "chart/tools/ChartToolsModules.h"
#include "chart/tools/support_ToolsTest.h"

// The tools modules stop and start again as often as a test program needs.
TEST(ChartToolsModules, StopAndStartAgain)
{
    toolstest::StartToolsModules();
    FinalizeChartToolsModules();
    InitializeChartToolsModules();
    SUCCEED();
}

// The tools gallery finds each class's picture under its class name.
TEST(ChartToolsModules, GalleryPicturesStandUnderTheClassNames)
{
    toolstest::StartToolsModules();
    for (const char* name : {"TSeriesBandTool", "TSeriesRegionTool", "TExtraLegendTool", "TTransposeSeriesTool",
                             "TGridTransposeTool", "TFrameTool", "TFaderTool", "TMagnifyTool",
                             "TCustomLegendTool", "TArrowTool", "TText3DTool", "TLegendPaletteTool"}) {
        const QImage picture(QStringLiteral(":/bitmaps/") + QString::fromLatin1(name));
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_EQ(picture.size(), QSize(16, 16)) << name;
    }
}
