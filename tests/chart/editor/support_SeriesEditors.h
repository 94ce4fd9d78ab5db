#pragma once
// What the series editor tests share: the user's hand on a control, the chart as saved text, a
// tab's visibility, and a fixture that makes series in the chart and shows their editors
// embedded in a sheet or inside the chart editor's series page.
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>

#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/support_ChartEditor.h"

namespace editortest {

// What the user does to a control: ticks ("1") or clears ("0") a box, picks a radio button
// ("1"), picks a list line by its text, sets a track bar, scroll bar or spin edit, or types a
// text and leaves the edit.
void Change(QWidget* control, const std::string& value);
// Makes every tab on the way from form down to control the current one, as the user reaches it.
void Reveal(QWidget* control, QWidget* form);
std::string ChartText(TCustomAxisPanel& chart);
bool TabShown(QTabWidget* pages, const char* caption);
// How many tabs of pages carry that caption.
int TabCount(QTabWidget* pages, const char* caption);

class SeriesEditors : public ChartEditorFixture {
public:
    template <class S>
    S* Add(const std::string& name)
    {
        auto* series = new S(&owner);
        series->SetName(name);
        series->SetParentChart(chart);
        series->FillSampleValues(6);
        return series;
    }

    // The editor the series names, embedded in a sheet the user sees, as the series tab does.
    TDuvEditorForm* Show(TChartSeries* series);
    // The chart editor's series page shown on series, its editor in "Format"; drawn only when
    // asked: a walk that compares what the controls show need not draw every tab it visits.
    static std::unique_ptr<TFormDuvSeries> Page(TChartSeries* series, bool drawn = true);
    // No editor and no series left.
    void Clear();

    std::unique_ptr<QWidget> sheet;
};

// Makes a series of class S in the fixture's chart, set up as given.
using TMake = std::function<TChartSeries*(SeriesEditors&)>;
template <class S>
TMake Made(const char* name, void (*setup)(S&) = nullptr)
{
    return [name, setup](SeriesEditors& t) -> TChartSeries* {
        S* series = t.Add<S>(name);
        if (setup) setup(*series);
        return series;
    };
}

}  // namespace editortest
