#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <set>
#include <string>

#include "chart/engine/ChartRegistry.h"
#include "chart/tools/ChartToolsModules.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/ClassRegistry.h"

namespace {

// The listed classes by name, each with how often it stands in the list.
std::map<std::string, int> Listed(const TDuvToolTypes& list)
{
    std::map<std::string, int> names;
    for (int i = 0; i < list.Count(); ++i) ++names[list.ToolClassAt(i)->Name()];
    return names;
}

}  // namespace

// The tools modules stop and start again as often as a test program needs: a stop takes their
// tools and animations out of the editor's lists and out of the file reader's classes (those
// of lower libraries stay), a start brings each back once.
TEST(ChartToolsModules, StopAndStartAgain)
{
    toolstest::StartToolsModules();
    const auto tools = Listed(GetToolClassList()), animations = Listed(GetAnimationToolClassList());
    FinalizeChartToolsModules();
    const auto toolsLeft = Listed(GetToolClassList()), animationsLeft = Listed(GetAnimationToolClassList());
    std::set<std::string> gone;
    for (const auto& [list, left] : {std::pair{&tools, &toolsLeft}, std::pair{&animations, &animationsLeft}})
        for (const auto& [name, count] : *list) {
            EXPECT_EQ(count, 1) << name;
            if (!left->contains(name)) gone.insert(name);
        }
    for (const char* name : {"TText3DTool", "TFaderTool", "TMagnifyTool", "TSeriesBandTool"})
        EXPECT_TRUE(gone.contains(name)) << name << " still listed after the stop";
    for (const std::string& name : gone) EXPECT_EQ(GetClass(name), nullptr) << name << " still read from files after the stop";
    InitializeChartToolsModules();
    EXPECT_EQ(Listed(GetToolClassList()), tools);
    EXPECT_EQ(Listed(GetAnimationToolClassList()), animations);
    for (const std::string& name : gone) EXPECT_NE(GetClass(name), nullptr) << name;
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
