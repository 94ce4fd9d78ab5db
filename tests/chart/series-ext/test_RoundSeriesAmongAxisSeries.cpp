// Series drawn without axes (round series, gauges and the like) added to a chart whose series are
// drawn against the axes: the axes keep the ranges and labels those series give them, and the
// chart keeps its 3D view.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvGauges.h"
#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/Component.h"
#include "platform/core/Properties.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"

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

// The chart's own settings as its file holds them (the axes' pens, fonts and titles among them),
// without the series.
std::string StoredChart(TTestChart& chart)
{
    TMemoryStream text;
    SaveChartToStream(chart, text, false, true);
    std::istringstream lines(text.Bytes());
    std::string own;
    for (std::string line; std::getline(lines, line);) {
        const bool chartLevel = line.starts_with("  ") && !line.starts_with("   ");
        if (chartLevel && !line.starts_with("  object ") && !line.starts_with("  end")) own += line + "\n";
    }
    return own;
}

// A gauge added to a chart of axis series leaves the chart's axes and its other settings as the
// user has them: it dresses only a chart of its own.
TEST(RoundSeriesAmongAxisSeries, EveryGaugeLeavesTheStoredChartAlone)
{
    seriesexttest::StartSeriesExtModules();
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    int walked = 0;
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType& type = *types.TypeAt(i);
        if (!type.SeriesClass || type.FunctionClass || type.SubIndex != 0) continue;
        if (!type.SeriesClass->InheritsFrom(TCustomGauge::StaticClass()) &&
            !type.SeriesClass->InheritsFrom(TGaugeSeries::StaticClass()))
            continue;
        TScopedComponent<TTestChart> chart(nullptr);
        auto* bars = AddSeriesTo<TBarSeries>(chart);
        bars->FillSampleValues(6);
        chart.Draw();
        const std::string before = StoredChart(chart);
        TCustomChartSeries* series = chart.NewSeriesOfClass(*type.SeriesClass);
        SCOPED_TRACE(type.SeriesClass->Name());
        ++walked;
        {
            const TScopeGuard freeSeries([series] { series->Free(); });
            series->FillSampleValues(8);
            chart.Draw();
            EXPECT_EQ(StoredChart(chart), before);
        }
        // Nor does it take the axes' titles with it when it goes.
        EXPECT_EQ(StoredChart(chart), before);
    }
    // Needle, circular, clock, knob, linear and numeric.
    EXPECT_GE(walked, 6);
}

}  // namespace
