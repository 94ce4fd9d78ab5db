#pragma once
// The extended series' editor forms under test: the modules started as the program starts them,
// a chart owned by the fixture, and the chart's file to tell whether an editor wrote anything.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/Component.h"

class QTabWidget;
class QWidget;

namespace seriesexteditortest {

void StartSeriesExtEditorModules();

// One change a user makes in an editor and what the series then holds.
template <class E, class S>
struct TChange {
    const char* Name;
    std::function<void(E&)> Act;
    std::function<bool(const S&)> Holds;
};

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
    // The editor of series shown at that size; showing it writes nothing to the series.
    template <class E>
    std::unique_ptr<E> OpenEditor(TPersistent* series, int width, int height)
    {
        const std::string before = Saved();
        auto editor = std::make_unique<E>();
        editor->SetTag(series);
        editor->resize(width, height);
        editor->show();
        QApplication::processEvents();
        EXPECT_EQ(Saved(), before) << "showing the editor wrote to the series";
        return editor;
    }
    // Each change reaches the series, which repaints.
    template <class E, class S>
    void Drive(E& editor, const S& series, const std::vector<TChange<E, S>>& changes)
    {
        for (const TChange<E, S>& change : changes) {
            SCOPED_TRACE(change.Name);
            const int repaints = Repaints();
            change.Act(editor);
            EXPECT_TRUE(change.Holds(series));
            EXPECT_GT(Repaints(), repaints) << "no repaint";
        }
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
// Every control the window shows is named and fits; the window's picture is shot as shot.
void ExpectNamedAndFitting(QWidget* window, const std::string& shot);

}  // namespace seriesexteditortest
