#pragma once
// The extended series' editor forms under test: the modules started as the program starts them,
// a chart owned by the fixture, and the chart's file to tell whether an editor wrote anything.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>

#include "chart/engine/Chart.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/Component.h"

class QTabWidget;
class QWidget;

namespace seriesexteditortest {

void StartSeriesExtEditorModules();

class EditorFixture : public testing::Test {
protected:
    EditorFixture();
    ~EditorFixture() override;

    template <class S>
    S* Add(const std::string& name)
    {
        auto* series = new S(&owner);
        series->SetName(name);
        series->SetParentChart(chart);
        series->FillSampleValues(0);
        return series;
    }
    // The chart's file as text: equal before and after means nothing was written.
    std::string Saved();
    // The chart's repaint requests so far.
    int Repaints() const;

    TComponent owner{nullptr};
    TChart* chart = nullptr;
};

// The tab of pages with that caption; fails the test when there is none.
QWidget* TabWithCaption(QTabWidget* pages, const std::string& caption);

// Where the editor pictures go (QB_EDITOR_SHOTS); empty: none are taken.
QString ShotsFolder();
// Saves the window's picture as <name>.png in the shots folder, when there is one.
void Shoot(QWidget* window, const std::string& name);

}  // namespace seriesexteditortest
