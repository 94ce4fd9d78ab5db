// Chart files with a month calendar, binary or text: dates that are not numbers, too large or
// before the first year, hidden headers and charts with no room end in a read error or a finished
// drawing, flat and in 3D; then points over the whole chart are asked for their dates and
// clicked, and the month buttons are pressed; the chart then writes itself again.
#include <cstdint>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/series-ext/DuvCalendar.h"
#include "chart/series/SeriesFuzzStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        DuvCalendarInitialization();
        return true;
    }();
    (void)started;
    seriesfuzz::ReadDrawAndWriteChart(data, size, [](TChart& chart) {
        seriesfuzz::ProbeEverySeries(chart, [&chart](TCustomChartSeries& series) {
            auto* calendar = dynamic_cast<TCalendarSeries*>(&series);
            if (!calendar) return;
            for (int x = -10; x <= chart.Width() + 10; x += 37)
                for (int y = -10; y <= chart.Height() + 10; y += 23) {
                    calendar->DateAt(x, y);
                    // The month menu needs the user interface, which a fuzz run has not.
                    if (!PointInRect(calendar->Months()->Bounds, x, y)) calendar->ClickAt(x, y);
                }
            for (TCalendarButton b : {TCalendarButton::Previous, TCalendarButton::Next}) {
                // A hidden button's click would reach the month header.
                if (!calendar->ButtonShown(b)) continue;
                const TRect r = calendar->ButtonRect(b);
                chart.MouseMove({}, r.Left + 2, r.Top + 2);
                chart.MouseDown(mbLeft, {}, r.Left + 2, r.Top + 2);
                chart.MouseUp(mbLeft, {}, r.Left + 2, r.Top + 2);
            }
            calendar->NextMonth();
            calendar->PreviousMonth();
        });
    });
    return 0;
}
