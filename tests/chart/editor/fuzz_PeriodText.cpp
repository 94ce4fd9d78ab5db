// Any text typed as a function's period, under both separator conventions and both period
// styles: the function takes the period it stands for and recalculates to an end, or refuses
// it with its own message and keeps its period and its output points. Never a crash or a hang.
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/editor/DuvEdiPeri.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesFuzzStart.h"
#include "platform/core/NumText.h"

namespace {

std::vector<double> Points(const TChartSeries& series)
{
    std::vector<double> values;
    for (int i = 0; i < series.PointCount(); ++i) values.push_back(series.YValues()->GetValueAt(i));
    return values;
}

void Check(const std::string& text, TFunctionPeriodStyle style)
{
    TChart chart;
    auto* source = new TLineSeries(&chart);
    source->SetParentChart(&chart);
    for (double x : {0.0, 1.0, 25.0, 26.0}) source->AddPointXY(x, x * 2);
    auto* output = new TLineSeries(&chart);
    output->SetParentChart(&chart);
    auto* function = new TAverageDuvFunction(&chart);
    output->SetFunction(function);
    output->SetDataSource(source);
    function->SetPeriodStyle(style);
    function->SetPeriod(2);
    const std::vector<double> before = Points(*output);

    const double period = PeriodFromText(text);
    function->SuspendRecalculation();
    try {
        function->SetPeriod(period);
    } catch (const ChartException& error) {
        assert(error.Message() == DuvMsgFunctionPeriod);
        assert(function->Period() == 2);
        function->ResumeRecalculation();
        assert(Points(*output) == before);
        return;
    }
    assert(period >= 0);
    assert(function->Period() == period);
    function->ResumeRecalculation();
    assert(output->PointCount() <= TDuvFunction::MaxEmptyRanges + source->PointCount() + 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    seriesfuzz::StartSeriesModulesOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TFormatSettings english = TFormatSettings::Invariant();
    TFormatSettings swapped = english;
    swapped.DecimalSeparator = ',';
    swapped.ThousandSeparator = '.';
    for (const TFormatSettings& settings : {english, swapped}) {
        const ScopedFormatSettings scoped(settings);
        for (TFunctionPeriodStyle style : {psNumPoints, psRange}) Check(text, style);
    }
    return 0;
}
