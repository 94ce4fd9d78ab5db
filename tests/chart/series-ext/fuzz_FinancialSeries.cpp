// Chart files with candle, Darvas, big candle and volume series, read as the chart toolbar
// reads them (binary or text form): hostile prices (NaN, infinite), hostile widths and empty lists
// end in a read error or a finished drawing, flat and in 3D, with hit tests; the chart then
// writes itself again.
#include <cstdint>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/BigCandl.h"
#include "chart/series/SeriesFuzzStart.h"
#include "platform/core/ComponentWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        for (const TClassInfo* cls : {&TCandleSeries::StaticClass(), &TDarvasSeries::StaticClass(),
                                      &TBigCandleSeries::StaticClass(), &TVolumeSeries::StaticClass()})
            RegisterClassForStreaming(*cls);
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
    qbtest::DrawOnSmallCanvas(chart);
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    for (const bool view3D : {false, true}) {
        chart.SetView3D(view3D);
        try {
            chart.DrawToCanvas(nullptr, chart.GetPanelRect());
            for (int i = 0; i < chart.CountSeries(); ++i) chart.GetSeries(i)->PointAtScreen(200, 120);
        } catch (const Exception&) {
        }
    }
    TMemoryStream out;
    WriteComponentToStream(out, &chart);
    return 0;
}
