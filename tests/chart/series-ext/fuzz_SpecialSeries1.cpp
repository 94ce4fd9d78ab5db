// Chart files with Renko, Kagi, volume pipe, line point, bar join, image point, delta point and
// 3D bar series, read as the chart toolbar reads them: hostile box sizes, reversal amounts, cone
// percentages and broken pictures end in a read error or a finished drawing, flat and in 3D,
// with hit tests and legend symbols; the chart then writes itself again.
#include <cstdint>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/Bar3D.h"
#include "chart/series-ext/DuvKagiSeries.h"
#include "chart/series-ext/DuvRenkoSeries.h"
#include "chart/series-ext/DuvVolumePipe.h"
#include "chart/series-ext/ImaPoint.h"
#include "chart/series-ext/MyPoint.h"
#include "chart/series/SeriesFuzzStart.h"
#include "platform/core/ComponentWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        DuvRenkoSeriesInitialization();
        DuvKagiSeriesInitialization();
        DuvVolumePipeInitialization();
        MyPointInitialization();
        ImaPointInitialization();
        Bar3DInitialization();
        return true;
    }();
    (void)started;
    TChart chart;
    chart.SetBounds(0, 0, 400, 250);
    try {
        TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
        LoadChartFromStream(chart, stream);
    } catch (const Exception&) {
    }
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    for (const bool view3D : {false, true}) {
        chart.SetView3D(view3D);
        try {
            chart.DrawToCanvas(nullptr, chart.GetPanelRect());
            for (int i = 0; i < chart.CountSeries(); ++i) {
                TCustomChartSeries* series = chart.GetSeries(i);
                series->PointAtScreen(200, 120);
                series->MaxXValue();
                series->MinYValue();
                series->DrawLegendItemSymbol(0, {0, 0, 20, 10});
            }
        } catch (const Exception&) {
        }
    }
    TMemoryStream out;
    WriteComponentToStream(out, &chart);
    return 0;
}
