/*
 * Sets up what the editor tests share: the modules started once, a chart that counts its repaint
 * requests, and helpers that find tabs, check layout and save pictures. Tests compare Saved and
 * Repaints before and after an action to tell whether it wrote to the chart or made it repaint.
 */
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"

#include <QDir>
#include <QTabWidget>

#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/widgets/ChartSeriesExtWidgetModules.h"
#include "chart/tools/support_ToolsTest.h"
#include "support/WindowChecks.h"

namespace seriesexteditortest {

namespace {

// A chart that counts how often it is asked to repaint.
class TCountingChart : public TChart {
public:
    using TChart::TChart;
    int Repaints = 0;
    void Invalidate() override
    {
        ++Repaints;
        TChart::Invalidate();
    }
};

}  // namespace

void StartSeriesExtEditorModules()
{
    // The static's initialiser runs once per process, so each further fixture finds the modules
    // already started.
    static const bool started = [] {
        seriesexttest::StartSeriesExtModules();
        InitializeChartSeriesExtWidgetModules();
        return true;
    }();
    (void)started;
}

EditorFixture::EditorFixture()
{
    StartSeriesExtEditorModules();
    chart = new TCountingChart(&owner);
    chart->SetName("Chart1");
    chart->SetBounds(0, 0, 400, 300);
}

EditorFixture::~EditorFixture() = default;

std::string EditorFixture::Saved() { return toolstest::Saved(*chart, true); }

// The cast holds because the constructor makes chart a TCountingChart; a test must not point chart
// at a plain TChart.
int EditorFixture::Repaints() const { return static_cast<TCountingChart*>(chart)->Repaints; }

QWidget* TabWithCaption(QTabWidget* pages, const std::string& caption)
{
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i).toStdString() == caption) return pages->widget(i);
    // The caller gets null after the failure is recorded and has to check for it.
    ADD_FAILURE() << "no tab " << caption;
    return nullptr;
}

QString ShotsFolder() { return qEnvironmentVariable("QB_EDITOR_SHOTS"); }

void Shoot(QWidget* window, const std::string& name)
{
    const QString folder = ShotsFolder();
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QString file = QString::fromStdString(name + ".png");
    // A name such as "Format-&Line Pen" is saved as "Format-Line_Pen.png".
    file.replace(' ', '_').remove('&');
    window->grab().save(folder + "/" + file);
}

void ExpectNamedAndFitting(QWidget* window, const std::string& shot)
{
    QApplication::processEvents();
    std::vector<std::string> faults;
    int controls = 0;
    qbtest::AppendAccessibilityFaults(window, faults, controls);
    for (const std::string& fault : qbtest::LayoutFaults(window)) faults.push_back(fault);
    for (const std::string& fault : faults) ADD_FAILURE() << shot << ": " << fault;
    Shoot(window, shot);
}

}  // namespace seriesexteditortest
