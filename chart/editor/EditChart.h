#pragma once
// The entry routines that open the chart editor. The editor's second text table lies below the
// model libraries (chart/texts/DuvProCo.h); it comes with this header for the editor's own units.
#include "chart/texts/DuvProCo.h"

class QWidget;
class TChartEditForm;
class TCustomChart;

// A new editor form for chart, owned by owner (none: the caller frees it), translated with
// its series list left alone. No help files ship with the program, so none is set up.
TChartEditForm* CreateChartEditForm(QWidget* owner, TCustomChart* chart);
// Runs the editor for chart modally at page (a TChartEditorTab ordinal) over owner, or over
// the active window when owner is none; the form is freed in every case.
void EditChartPage(QWidget* owner, TCustomChart* chart, int page);
// The editor at the series list, as the chart toolbar's Edit command opens it.
void EditChart(QWidget* owner, TCustomChart* chart);
