/*
 * Starts the chart modules for the tests and sets up two opposite locales for number and date
 * texts.
 */
#include "chart/editor/support_EditorTest.h"

#include "chart/editor/ChartEditorModules.h"
#include "chart/output/support_SmoothCanvas.h"
#include "chart/output/widgets/ChartOutputWidgetModules.h"
#include "chart/series/ChartSeriesModules.h"

namespace editortest {

void StartEditorModules()
{
    // A local static is initialised on the first call only, so later calls do nothing; the editor
    // modules come last.
    static const bool started = [] {
        outputtest::StartOutputModules();
        InitializeChartSeriesModules();
        InitializeChartOutputWidgetModules();
        InitializeChartEditorModules();
        return true;
    }();
    (void)started;
}

TFormatSettings EnglishFormatSettings()
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    s.CurrencyString = "$";
    s.ShortDateFormat = "M/d/yyyy";
    s.LongTimeFormat = "hh:nn:ss";
    return s;
}

TFormatSettings SwappedFormatSettings()
{
    TFormatSettings s = EnglishFormatSettings();
    // Both separators change together, or the decimal and thousand signs would be the same
    // character.
    s.DecimalSeparator = ',';
    s.ThousandSeparator = '.';
    s.DateSeparator = '.';
    s.CurrencyString = "EUR";
    s.ShortDateFormat = "dd/mm/yyyy";
    return s;
}

}  // namespace editortest
