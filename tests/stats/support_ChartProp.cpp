/*
 * Opens the chart properties dialog on the fixture's chart for each test and drives it by calling
 * its handlers directly instead of sending mouse events.
 */
#include "support_ChartProp.h"

#include <QListWidget>

#include "chart/engine/ChartLegend.h"

namespace statstest {

void ChartPropFixture::SetUp()
{
    seriestest::StartSeriesModules();
    // The test chart starts with its legend hidden; the program's charts show theirs.
    chart.Legend()->SetVisible(true);
    ShowChartProperties(&chart);
    form = FormChartProp;
}

// Runs before the fixture's members are destroyed, so the dialog goes while its chart still
// exists.
void ChartPropFixture::TearDown() { delete FormChartProp; }

void ChartPropFixture::Select(int row)
{
    form->FormActivate();
    form->ListSeries->setCurrentRow(row);
    form->ListSeriesContextPopup();
    form->PopupSeriesPopup();
}

QLineEdit* ChartPropFixture::Edit(const char* name) const { return form->Built().Get<QLineEdit>(name); }

QCheckBox* ChartPropFixture::Box(const char* name) const { return form->Built().Get<QCheckBox>(name); }

void ChartPropFixture::Trigger(std::initializer_list<const char*> path)
{
    QAction* action = MenuItem(form->PopupSeries, path);
    // A fatal assertion returns from this helper only; the calling test runs on.
    ASSERT_NE(action, nullptr) << *path.begin();
    action->trigger();
}

}  // namespace statstest
