// Series drawn without axes (round series, gauges and the like) added to a chart whose series are
// drawn against the axes: the axes keep the ranges and labels those series give them, and the
// chart keeps its 3D view.
#include <gtest/gtest.h>

#include <string>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/Component.h"
#include "platform/core/Properties.h"
#include "platform/core/ScopeGuard.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;

std::string AxesAndView(TTestChart& chart)
{
    std::string s;
    for (TChartAxis* axis : {chart.LeftAxis(), chart.BottomAxis()})
        s += std::to_string(axis->Minimum()) + ".." + std::to_string(axis->Maximum()) + " style " +
             std::to_string(static_cast<int>(axis->EffectiveLabelStyle())) + " series " +
             std::to_string(axis->AxisSeries.size()) + "; ";
    const TView3DOptions& view = chart.View3DOptions();
    return s + "view " + std::to_string(view.Orthogonal()) + " " + std::to_string(view.Rotation()) + " " +
           std::to_string(view.Elevation()) + " " + std::to_string(view.Perspective());
}

TEST(RoundSeriesAmongAxisSeries, EveryRegisteredTypeLeavesTheAxesAndTheViewAlone)
{
    seriesexttest::StartSeriesExtModules();
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    int walked = 0;
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType& type = *types.TypeAt(i);
        if (!type.SeriesClass || type.FunctionClass || type.SubIndex != 0) continue;
        TScopedComponent<TTestChart> chart(nullptr);
        chart.View3DOptions().SetOrthogonal(true);
        auto* line = AddSeriesTo<TLineSeries>(chart);
        for (int x = 0; x <= 10; ++x) line->AddPointXY(x, 1 + x * 0.1);
        chart.Draw();
        const std::string before = AxesAndView(chart);
        TCustomChartSeries* series = chart.NewSeriesOfClass(*type.SeriesClass);
        // The chart has no owner to give the series to.
        const TScopeGuard freeSeries([series] { series->Free(); });
        if (series->UsesAxes()) continue;
        SCOPED_TRACE(type.SeriesClass->Name());
        ++walked;
        series->FillSampleValues(8);
        if (auto* values = dynamic_cast<TChartSeries*>(series); values && values->GetPointCount() > 0)
            values->YValues()->SetValueAt(0, 5000);
        chart.Draw();
        EXPECT_EQ(AxesAndView(chart), before);
    }
    // Pie, gauges, polar, calendar and more.
    EXPECT_GT(walked, 10);
}

}  // namespace
