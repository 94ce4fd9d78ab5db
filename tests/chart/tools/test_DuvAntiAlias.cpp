// The anti-alias tool and canvas: the chart drawing through the tool's canvas, smoothing on and
// off, the tool's filters over each finished picture, files, and the editor of both.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <algorithm>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <set>

#include "chart/editor/DuvEdi3D.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAntiAlias.h"
#include "chart/tools/DuvLighting.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvAntiAliasEditor.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

class AntiAliasTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetName("Chart1");
        chart.SetBounds(0, 0, 200, 150);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.Title()->SetVisible(false);
        chart.SetAxisVisible(false);
        chart.SetColor(clWhite);
        chart.BackWall()->SetVisible(false);
        line->SetName("Series1");
        line->SetParentChart(&chart);
        line->SetSeriesColor(clBlack);
        line->AddPointXY(0, 0);
        line->AddPointXY(10, 7);
    }
    TAntiAliasTool* AddTool()
    {
        auto* tool = new TAntiAliasTool(&chart);
        tool->SetName("AntiAlias1");
        tool->SetParentChart(&chart);
        return tool;
    }
    // The colours inside the middle of the diagonal's box.
    std::set<QRgb> ColoursAlongTheLine()
    {
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        std::set<QRgb> colours;
        for (int y = 60; y < 90; ++y)
            for (int x = 80; x < 120; ++x) colours.insert(picture->pixel(x, y) & 0xFFFFFFu);
        return colours;
    }

    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
    TLineSeries* line = new TLineSeries(&chart);
};

TEST_F(AntiAliasTest, ANewToolDrawsTheChartThroughItsCanvasAndSmoothingCanBeSwitchedOff)
{
    TAntiAliasTool* tool = AddTool();
    EXPECT_EQ(chart.DefaultCanvas(), "TAntiAliasCanvas");
    ASSERT_EQ(&chart.Canvas(), tool->Canvas());
    EXPECT_TRUE(tool->AntiAlias());
    EXPECT_GT(ColoursAlongTheLine().size(), 2u) << "a smooth diagonal has shades between line and ground";

    tool->SetAntiAlias(false);
    EXPECT_EQ(&chart.Canvas(), tool->Canvas()) << "the canvas stays";
    EXPECT_EQ(ColoursAlongTheLine(), (std::set<QRgb>{0x000000u, 0xFFFFFFu}));

    // Deactivating switches smoothing off; activating on again.
    tool->SetAntiAlias(true);
    tool->SetActive(false);
    EXPECT_FALSE(tool->AntiAlias());
    tool->SetActive(true);
    EXPECT_TRUE(tool->AntiAlias());
}

TEST_F(AntiAliasTest, FreeingTheToolLeavesTheChartDrawingWithItsCanvas)
{
    TAntiAliasTool* tool = AddTool();
    auto* canvas = tool->Canvas();
    tool->Free();
    ASSERT_EQ(&chart.Canvas(), canvas);
    EXPECT_EQ(canvas->Tool, nullptr);
    EXPECT_FALSE(chart.CreatePanelBitmap()->isNull());
    // The other way round: the chart choosing another canvas frees this one, and the tool hears.
    TAntiAliasTool* second = AddTool();
    ASSERT_EQ(&chart.Canvas(), second->Canvas());
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    EXPECT_EQ(second->Canvas(), nullptr);
    EXPECT_FALSE(second->AntiAlias());
}

TEST_F(AntiAliasTest, FiltersWorkOnEachNewPictureNotOnTheLastOne)
{
    TAntiAliasTool* tool = AddTool();
    tool->Filters().AddFilter(TSharpenFilter::StaticClass());
    TDuvPanelHost host(chart);
    host.resize(200, 150);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    std::vector<QImage> pictures;
    for (int i = 0; i < 2; ++i) {
        chart.Invalidate();
        host.repaint();
        auto* buffer = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap();
        ASSERT_NE(buffer, nullptr);
        pictures.push_back(buffer->copy());
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    // The filter did work: without it the picture differs.
    tool->Filters().Clear();
    chart.Invalidate();
    host.repaint();
    EXPECT_NE(static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy(), pictures[0]);
}

// The tool filters the back buffer while the canvas's painter is still open on it: whatever a
// filter makes of the picture (another size, a new image), the buffer keeps its memory and its
// size, painting after painting. Every registered filter class, with its own defaults and with
// the gallery's.
TEST_F(AntiAliasTest, EveryFilterClassKeepsTheCanvasPictureTheChartsOwn)
{
    TAntiAliasTool* tool = AddTool();
    TDuvPanelHost host(chart);
    host.resize(200, 150);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const TStringList* names = FilterClassNames();
    ASSERT_NE(names, nullptr);
    ASSERT_GT(names->Count(), 20);
    for (int k = 0; k < names->Count(); ++k)
        for (const bool gallery : {false, true}) {
            SCOPED_TRACE((*names)[k] + (gallery ? " (gallery)" : ""));
            tool->Filters().Clear();
            TDuvFilter* filter = tool->Filters().AddFilter(FindClass((*names)[k]));
            if (gallery) filter->SetGalleryDefaults();
            for (int paint = 0; paint < 2; ++paint) {
                chart.Invalidate();
                host.repaint();
                const QImage* buffer = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap();
                ASSERT_NE(buffer, nullptr);
                EXPECT_EQ(buffer->size(), QSize(200, 150));
            }
        }
}

// A resize or mirror filter that grows the picture shows its top left part in the chart.
TEST_F(AntiAliasTest, AFilterThatGrowsThePictureShowsItsTopLeftPart)
{
    TAntiAliasTool* tool = AddTool();
    TDuvPanelHost host(chart);
    host.resize(200, 150);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    chart.Invalidate();
    host.repaint();
    const QImage plain = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy();
    auto* mirror = static_cast<TMirrorFilter*>(tool->Filters().AddFilter(TMirrorFilter::StaticClass()));
    mirror->Direction = mdRight;
    chart.Invalidate();
    host.repaint();
    // The unchanged picture stays left of its mirror image, which falls outside the chart.
    EXPECT_EQ(static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy(), plain);
}

TEST_F(AntiAliasTest, ChartFilesKeepFiltersOnlyWhenThereAreSome)
{
    TAntiAliasTool* tool = AddTool();
    EXPECT_EQ(toolstest::Saved(chart, true).find("FilterItems"), std::string::npos);
    tool->SetAntiAlias(false);
    tool->Filters().AddFilter(TSharpenFilter::StaticClass());
    tool->Filters().AddFilter(TGrayScaleFilter::StaticClass());
    tool->Filters().AddFilter(TInvertFilter::StaticClass())->SetEnabled(false);
    for (bool text : {false, true}) {
        const std::string saved = toolstest::Saved(chart, text);
        EXPECT_NE(saved.find("FilterItems"), std::string::npos);
        TChart loaded;
        TMemoryStream stream(saved);
        LoadChartFromStream(loaded, stream);
        EXPECT_EQ(toolstest::Saved(loaded, text), saved);
        auto* back = dynamic_cast<TAntiAliasTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Filters().Count(), 3);
        EXPECT_FALSE(back->AntiAlias());
        EXPECT_EQ(&loaded.Canvas(), back->Canvas());
    }
}

TEST_F(AntiAliasTest, TheEditorOfTheToolAndOfTheCanvas)
{
    TAntiAliasTool* tool = AddTool();
    {
        TAntiAliasEditor editor;
        editor.SetTag(tool);
        editor.show();
        EXPECT_TRUE(editor.CBAnti->isChecked());
        EXPECT_TRUE(editor.BFilters->isVisible());
        editor.CBAnti->click();
        EXPECT_FALSE(tool->AntiAlias());
    }
    {
        // The canvas' own editor works on the chart that draws with it.
        TAntiAliasEditor editor;
        editor.SetTag(&chart);
        editor.show();
        EXPECT_FALSE(editor.CBAnti->isChecked());
        EXPECT_FALSE(editor.BFilters->isVisible());
        editor.CBAnti->click();
        EXPECT_FALSE(tool->Canvas()->SmoothingOff());
    }
}

TEST_F(AntiAliasTest, TheFiltersButtonRestoresTheToolAndRepaintsOnlyOnChange)
{
    TAntiAliasTool* tool = AddTool();
    struct TDraws {
        int Count = 0;
        void On(TObject*) { ++Count; }
    } draws;
    chart.OnAfterDraw = {&draws, &TDraws::On};
    TDuvPanelHost host(chart);
    host.resize(200, 150);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    TAntiAliasEditor editor;
    editor.SetTag(tool);
    editor.show();
    struct TCase {
        const char* Name;
        bool AddFilter;
        int Draws;  // the picture for the dialog, and a repaint when the filters changed
    };
    for (const TCase c : {TCase{"unchanged", false, 1}, TCase{"a filter added", true, 2}}) {
        SCOPED_TRACE(c.Name);
        bool sawInactive = false;
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        qbtest::WhenModal([&](QWidget* window) {
            auto* filters = dynamic_cast<TFiltersEditor*>(window);
            ASSERT_NE(filters, nullptr);
            EXPECT_FALSE(filters->PreviewBitmap().isNull());
            sawInactive = chart.AutoRepaint == false;
            if (c.AddFilter) filters->AddFilterOfClass(TSepiaFilter::StaticClass());
            filters->BOK->click();
        });
        const int before = draws.Count;
        editor.BFilters->click();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(draws.Count - before, c.Draws);
        EXPECT_TRUE(sawInactive) << "AutoRepaint is off while the dialog shows";
        EXPECT_TRUE(tool->Active());
        EXPECT_TRUE(chart.AutoRepaint);
    }
    EXPECT_EQ(tool->Filters().Count(), 1);
    // A failing drawing of the picture still gives the tool and the chart back.
    struct TFailing {
        void On(TObject*) { throw Exception("drawing failed"); }
    } failing;
    chart.OnAfterDraw = {&failing, &TFailing::On};
    EXPECT_THROW(editor.BFiltersClick(), Exception);
    EXPECT_TRUE(tool->Active());
    EXPECT_TRUE(chart.AutoRepaint);
}

// The chart editor's 3D page lists the anti-alias canvas (by its description) while the chart draws
// with it, and shows its editor, given the chart, with the filters button hidden.
TEST_F(AntiAliasTest, TheRenderPageShowsTheCanvasAndItsEditor)
{
    AddTool();
    std::unique_ptr<TFormDuv3D> page(static_cast<TFormDuv3D*>(CreateEditorFormByName("TFormDuv3D", nullptr)));
    ASSERT_TRUE(page);
    page->SetTag(&chart);
    page->show();
    page->PageControl1->setCurrentWidget(page->TabRender);
    QApplication::processEvents();
    const std::vector<std::string>& listed = page->ListedCanvases();
    const auto at = std::find(listed.begin(), listed.end(), "TAntiAliasCanvas");
    ASSERT_NE(at, listed.end());
    const int row = static_cast<int>(at - listed.begin());
    EXPECT_EQ(page->LBCanvas->currentRow(), row);
    EXPECT_EQ(page->LBCanvas->item(row)->text().toStdString(), TAntiAliasCanvas().GetDescription());
    auto* editor = dynamic_cast<TAntiAliasEditor*>(page->CanvasEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Tag(), &chart);
    EXPECT_TRUE(editor->CBAnti->isChecked());
    EXPECT_FALSE(editor->BFilters->isVisibleTo(editor));
    editor->CBAnti->click();
    EXPECT_TRUE(static_cast<TAntiAliasCanvas&>(chart.Canvas()).SmoothingOff());
}

// The tools fuzz target starts from a chart with a light and an anti-alias tool with filters.
TEST_F(AntiAliasTest, TheToolsSeedsHoldLightAndAntiAlias)
{
    TAntiAliasTool* tool = AddTool();
    tool->Filters().AddFilter(TSharpenFilter::StaticClass());
    tool->Filters().AddFilter(TLightFilter::StaticClass());
    auto* light = new TLightTool(&chart);
    light->SetName("Light1");
    light->SetStyle(lsSpotLight);
    light->SetDrawStyle(ldsBeforeAxes);
    light->SetParentChart(&chart);
    toolstest::ExpectSeedsHoldChart(chart, "light_antialias");
}

}  // namespace
