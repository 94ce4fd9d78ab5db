#include <gtest/gtest.h>

#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/tools/DuvCursorTool.h"

namespace {

using AxisToolDemos = demostest::DemoFixture;

TEST_F(AxisToolDemos, CursorScope)
{
    TChart* chart = Select("TCursorTool");
    ASSERT_NE(chart, nullptr);
    auto* cursor = dynamic_cast<TCursorTool*>(chart->Tools()->GetTool(0));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->ScopeSize(), 20);
    EXPECT_EQ(cursor->Style(), cssScope);
}

}  // namespace
