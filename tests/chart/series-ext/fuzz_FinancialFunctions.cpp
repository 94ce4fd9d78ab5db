// Chart files with the ADX, ATR, RSI and compression functions and equi-volume series, read as
// the chart toolbar reads them: hostile prices and volumes (NaN, infinite), huge periods and
// settings out of range end in a read error or in finished recalculations and drawings.
#include <cstdint>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/CandleChIndicators.h"
#include "chart/series-ext/DuvEquiVolume.h"
#include "chart/series/SeriesFuzzStart.h"
#include "chart/series/SeriesFastLine.h"
#include "platform/core/ComponentWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        for (const TClassInfo* cls :
             {&TCandleSeries::StaticClass(), &TEquiVolumeSeries::StaticClass(), &TADXFunction::StaticClass(),
              &TATRFunction::StaticClass(), &TRSIFunction::StaticClass(), &TCompressFunction::StaticClass()})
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
    for (int i = 0; i < chart.CountSeries(); ++i)
        if (auto* series = dynamic_cast<TChartSeries*>(chart.GetSeries(i)); series && series->Function()) {
            try {
                series->Function()->Recalculate();
            } catch (const Exception&) {
            }
        }
    for (const bool view3D : {false, true}) {
        chart.SetView3D(view3D);
        try {
            chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        } catch (const Exception&) {
        }
    }
    TMemoryStream out;
    WriteComponentToStream(out, &chart);
    return 0;
}
