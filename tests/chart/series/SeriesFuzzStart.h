#pragma once
// The series fuzz targets start the chart modules once per process, as the program does.
#include "chart/engine/Chart.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/ChartSeriesModules.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "support/FuzzDraw.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace seriesfuzz {

inline void StartSeriesModulesOnce()
{
    static const bool started = [] {
        InitializeChartGraphicsModules();
        InitializeChartEngineModules();
        InitializeChartSeriesModules();
        return true;
    }();
    (void)started;
}

// Reads the bytes into root as a component stream, in text form when they begin with "object",
// else in binary form; a rejected stream leaves whatever the reader kept.
inline void ReadChartBytes(const std::uint8_t* data, std::size_t size, TComponent* root)
{
    try {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        if (bytes.rfind("object", 0) == 0) {
            TMemoryStream text(bytes);
            TMemoryStream binary;
            ObjectTextToBinary(text, binary);
            binary.SetPosition(0);
            ReadComponentFromStream(binary, root);
        } else {
            TMemoryStream stream(bytes);
            ReadComponentFromStream(stream, root);
        }
    } catch (const Exception&) {
    }
}

// Reads the bytes into a 400 x 250 chart, draws it once on a small real canvas, then on the
// recording canvas flat and in 3D, calling probe (hit tests and the like) after each drawing,
// then writes it.
inline void ReadDrawAndWriteChart(const std::uint8_t* data, std::size_t size,
                                  const std::function<void(TChart&)>& probe = {})
{
    TChart chart;
    chart.SetBounds(0, 0, 400, 250);
    ReadChartBytes(data, size, &chart);
    qbtest::DrawOnSmallCanvas(chart);
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    for (const bool view3D : {false, true}) {
        chart.SetView3D(view3D);
        try {
            chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        } catch (const Exception&) {
        }
        if (probe) probe(chart);
    }
    TMemoryStream out;
    WriteComponentToStream(out, &chart);
}

// The hit test, extents and legend symbol of every series of the chart, then more (when given)
// for each; an exception ends the probe of that series only.
inline void ProbeEverySeries(TChart& chart, const std::function<void(TCustomChartSeries&)>& more = {})
{
    for (int i = 0; i < chart.CountSeries(); ++i) {
        TCustomChartSeries* series = chart.GetSeries(i);
        try {
            series->PointAtScreen(200, 120);
            series->MaxXValue();
            series->MinYValue();
            series->DrawLegendItemSymbol(0, {0, 0, 20, 10});
            if (more) more(*series);
        } catch (const Exception&) {
        }
    }
}

}  // namespace seriesfuzz
