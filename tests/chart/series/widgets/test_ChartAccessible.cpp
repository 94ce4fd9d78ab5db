// What a screen reader learns of a chart shown in a window: a chart, described by its title, its
// series and its axes' ranges, set anew at each drawing that changes it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

TEST(ChartAccessible, AChartDescribesItsTitleSeriesAndAxesAndTellsChanges)
{
    seriestest::StartSeriesModules();
    qbtest::ScopedConfigDir config;
    TChart chart;
    chart.SetBounds(0, 0, 400, 300);
    chart.SetView3D(false);
    chart.Title()->AssignText("Rain");
    auto* line = new TLineSeries(&chart);
    line->SetName("Line1");
    line->SetParentChart(&chart);
    for (double y : {1.0, 4.0, 9.0}) line->AddPointY(y);
    auto* bars = new TBarSeries(&chart);
    bars->SetTitle("Sun");
    bars->SetParentChart(&chart);
    bars->AddPointY(2);
    chart.LeftAxis()->SetMinMax(0, 10);
    chart.BottomAxis()->SetMinMax(0, 2);

    TDuvPanelHost host(chart);
    host.show();
    host.grab();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&host);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Chart);
    EXPECT_EQ(reader->text(QAccessible::Description).toStdString(),
              "Rain. 2 series: Line1, Line, 3 points; Sun, Bar, 1 point. Bottom axis from 0 to 2. Left axis from 0 to 10.");

    // Each drawing that changes the description sets it anew, which Qt announces.
    line->AddPointY(5);
    chart.LeftAxis()->SetMinMax(-5, 10);
    host.grab();
    const std::string changed = reader->text(QAccessible::Description).toStdString();
    EXPECT_NE(changed.find("Line1, Line, 4 points"), std::string::npos) << changed;
    EXPECT_NE(changed.find("Left axis from -5 to 10."), std::string::npos) << changed;
}
