// The General page's font list over a chart with tools and a series that carries a font of its
// own: the classes live above the editor, so the list is checked here.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "chart/editor/DuvEdiGene.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/SeriesShape.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Component.h"

namespace {

struct FontItemsOfTools : testing::Test {
    toolstest::TModulesStarted started;
    TComponent owner{nullptr};
    TChart* chart = new TChart(&owner);
};

TEST_F(FontItemsOfTools, SeriesAndToolsWithFontsAreListedInOrder)
{
    auto* line = new TLineSeries(&owner);
    line->SetTitle("Heights");
    line->SetParentChart(chart);
    auto* shape = new TChartShape(&owner);
    shape->SetTitle("Box");
    shape->SetParentChart(chart);
    auto* note = new TAnnotationTool(&owner);
    note->SetName("Note");
    note->SetParentChart(chart);
    // No font: left out of the list that asks for fonts.
    auto* colorLine = new TColorLineTool(&owner);
    colorLine->SetName("Level");
    colorLine->SetParentChart(chart);
    // Unnamed: listed by its gallery description.
    auto* unnamed = new TAnnotationTool(&owner);
    unnamed->SetParentChart(chart);
    TChartAxis* custom = chart->CustomAxes()->AddAxis();

    struct Expected {
        const char* text;
        TPersistent* object;
        TDuvFont* font;
    };
    const Expected head[] = {
        {"Legend", chart->Legend(), chart->Legend()->Font()},
        {"Legend title", chart->Legend()->GetTitle(), chart->Legend()->GetTitle()->Font()},
        {"Title", chart->Title(), chart->Title()->Font()},
        {"Footer", chart->Foot(), chart->Foot()->Font()},
        {"SubTitle", chart->SubTitle(), chart->SubTitle()->Font()},
        {"SubFoot", chart->SubFoot(), chart->SubFoot()->Font()},
        {"Heights (Marks)", &line->Marks(), line->Marks().Font()},
        // The shape's own text font, not its marks' font.
        {"Box", shape, &shape->Font()},
        {"Box (Marks)", &shape->Marks(), shape->Marks().Font()},
        {"Note", note, note->Shape().Font()},
        {"Annotation", unnamed, unnamed->Shape().Font()},
        {"Left Axis", chart->LeftAxis(), chart->LeftAxis()->Labels().Font()},
    };
    const Expected tail[] = {
        {"Custom axis 0", custom, custom->Labels().Font()},
        {"Custom axis 0 (Axis Title)", custom->GetTitle(), custom->GetTitle()->Font()},
    };
    const std::vector<TFontItem> items = FillFontItems(chart, true);
    // Six axes with their titles between the head and the custom axis.
    ASSERT_EQ(items.size(), std::size(head) - 1 + 12 + std::size(tail));
    const auto check = [&](const TFontItem& item, const Expected& expected) {
        SCOPED_TRACE(expected.text);
        EXPECT_EQ(item.Text, expected.text);
        EXPECT_EQ(item.Object, expected.object);
        ASSERT_NE(expected.font, nullptr);
        EXPECT_EQ(FontOfItem(item.Object), expected.font);
    };
    for (std::size_t i = 0; i < std::size(head); ++i) check(items[i], head[i]);
    for (std::size_t i = 0; i < std::size(tail); ++i) check(items[items.size() - std::size(tail) + i], tail[i]);

    // Without the flag every series and every tool is listed, the fontless ones too.
    std::vector<std::string> texts;
    for (const TFontItem& item : FillFontItems(chart, false)) texts.push_back(item.Text);
    const std::vector<std::string> middle(texts.begin() + 6, texts.begin() + 13);
    EXPECT_EQ(middle, (std::vector<std::string>{"Heights", "Heights (Marks)", "Box", "Box (Marks)", "Note", "Level",
                                                 "Annotation"}));
}

}  // namespace
