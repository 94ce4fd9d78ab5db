#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <set>
#include <string>

#include "chart/demos/DuvToolsGalleryDemos.h"
#include "chart/demos/support_DemosTest.h"
#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/support_EditorDialogs.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/Random.h"
#include "support/TestSupport.h"

namespace {

using ToolDemos = demostest::DemoFixture;

// Every row of the table: its class is listed in the gallery; choosing it builds one chart in the
// demo panel with the row's title and series class and a tool of the class, and the chart draws
// on the real canvas.
TEST_F(ToolDemos, EveryRowBuildsItsChartInThePanel)
{
    for (const TToolDemoRow& row : TToolDemos::Rows()) {
        SCOPED_TRACE(row.ToolClass);
        SetRandSeed(1);
        TChart* chart = Select(row.ToolClass);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(ChartsInPanel(), 1);
        // The title as the chart shows it, in the demos' own look.
        std::string lines = row.Title;
        for (std::size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; at += 2) lines.replace(at, 1, "\r\n");
        EXPECT_EQ(chart->Title()->Text(), lines);
        EXPECT_EQ(chart->Title()->Font()->Size(), 12);
        EXPECT_TRUE(chart->Title()->Font()->PeekShadow() && chart->Title()->Font()->PeekShadow()->Visible());
        ASSERT_GT(chart->CountSeries(), 0);
        EXPECT_EQ(chart->GetSeries(0)->ClassType().Name(), *row.SeriesClass ? row.SeriesClass : "TLineSeries");
        bool hasTool = false;
        for (int i = 0; i < chart->Tools()->Count(); ++i)
            hasTool = hasTool || chart->Tools()->GetTool(i)->ClassType().Name() == row.ToolClass;
        EXPECT_TRUE(hasTool);
        const QImage shown = DemoHost()->grab().toImage();
        EXPECT_FALSE(shown.isNull());
    }
}

// A class without a row gives no chart.
TEST_F(ToolDemos, AnyOtherClassGivesNoChart)
{
    const std::unique_ptr<TToolDemo> demo =
        CreateToolDemos(*gallery, gallery->PanelDemos, TDuvCustomTool::StaticClass());
    EXPECT_EQ(static_cast<TToolDemos&>(*demo).Chart(), nullptr);
    EXPECT_EQ(TToolDemos::RowOf("TNoSuchTool"), nullptr);
}

// Paints of the chart windows while it lives.
struct TChartPaints : QObject {
    int Paints = 0;
    TChartPaints() { QCoreApplication::instance()->installEventFilter(this); }
    ~TChartPaints() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && dynamic_cast<TDuvPanelHost*>(watched)) ++Paints;
        return false;
    }
};

// Going through every demo twice frees each one before the next: the gallery holds as much
// afterwards as after the first round, and each switch is quick: the new demo's chart is
// painted once as it shows, not again for each part the demo sets up.
TEST_F(ToolDemos, SwitchingFreesThePreviousDemoAndIsQuick)
{
    std::size_t objects = 0;
    for (int round = 0; round < 2; ++round) {
        for (const TToolDemoRow& row : TToolDemos::Rows()) {
            SCOPED_TRACE(row.ToolClass);
            TChartPaints paints;
            ASSERT_NE(Select(row.ToolClass), nullptr);
            EXPECT_LE(paints.Paints, 1);
            EXPECT_EQ(ChartsInPanel(), 1);
        }
        const std::size_t now = gallery->findChildren<QObject*>().size();
        if (round == 1) {
            EXPECT_EQ(now, objects);
        }
        objects = now;
    }
}

// A double click on the demo opens nothing; "&View 3D" turns the demo's 3D on and off; "&Edit..."
// hands the demo's first tool to the tool editor.
TEST_F(ToolDemos, DoubleClickView3DAndEdit)
{
    ASSERT_FALSE(TToolDemos::Rows().empty());
    TChart* chart = Select(TToolDemos::Rows().front().ToolClass);
    ASSERT_NE(chart, nullptr);
    auto* host = DemoHost();
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(host, &twice);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const bool view3D = chart->View3D();
    gallery->CBView3D->click();
    EXPECT_EQ(chart->View3D(), !view3D);
    gallery->CBView3D->click();
    EXPECT_EQ(chart->View3D(), view3D);
    TDuvCustomTool* edited = nullptr;
    TScriptedEditorDialogs dialogs;
    dialogs.ToolEditor = [&](QWidget*, TDuvCustomTool& tool) { edited = &tool; };
    {
        TScopedChartEditorServices installed(dialogs);
        gallery->BEditToolClick();
    }
    EXPECT_EQ(edited, chart->Tools()->GetTool(0));
}

// "&Edit..." opens the registered editor of the demo's first tool, editing that tool.
TEST_F(ToolDemos, EditOpensTheToolsOwnEditor)
{
    TChart* chart = Select("TCursorTool");
    ASSERT_NE(chart, nullptr);
    TDuvCustomTool* tool = chart->Tools()->GetTool(0);
    ASSERT_FALSE(tool->GetEditorClassName().empty());
    std::string shownClass;
    TPersistent* edited = nullptr;
    qbtest::WhenModal([&](QWidget* window) {
        if (auto* form = dynamic_cast<TDuvEditorForm*>(window)) {
            shownClass = form->metaObject()->className();
            edited = form->Tag();
        }
        if (window) window->close();
    });
    gallery->BEditToolClick();
    EXPECT_EQ(edited, static_cast<TPersistent*>(tool));
    EXPECT_FALSE(shownClass.empty());
}

// Each registered tool, on whichever tab of the gallery lists it, shows a picture of its own
// beside its name, not the faint glyph of its kind (which a selected line hides).
TEST_F(ToolDemos, EveryToolShowsAPictureOfItsOwn)
{
    const QImage kinds[] = {ToolClassPicture(TDuvCustomToolSeries::StaticClass()),
                            ToolClassPicture(TDuvCustomToolAxis::StaticClass()),
                            ToolClassPicture(TDuvCustomTool::StaticClass())};
    const TDuvToolTypes& classes = GetToolClassList();
    std::set<std::string> glyphOnly;
    for (int i = 0; i < classes.Count(); ++i) {
        const TClassInfo& cls = *classes.ToolClassAt(i);
        const QImage picture = ToolClassPicture(cls);
        EXPECT_FALSE(picture.isNull()) << cls.Name();
        if (std::find(std::begin(kinds), std::end(kinds), picture) != std::end(kinds))
            glyphOnly.insert(cls.Name());
    }
    EXPECT_GT(classes.Count(), 40);
    EXPECT_TRUE(glyphOnly.empty()) << testing::PrintToString(glyphOnly);
}
}  // namespace
