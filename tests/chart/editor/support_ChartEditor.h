#pragma once
// What the chart editor tests share: a chart of line series owned by the fixture, page forms
// that stand in for the pages later units register (they record what the editor gave them),
// a series page that can refuse to let go, and services that record what was translated.
#include <gtest/gtest.h>

#include <QComboBox>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/ChartEditorModules.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/Chart.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/series/Series.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace editortest {

// A page form: counts how often it was made, notes its Tag at each show and how often the
// editor told it its sheet was entered; leaves its "Untranslated" edit out of translation.
class TRecordingPage : public TDuvEditorForm, public TChartEditorPage {
public:
    explicit TRecordingPage(QWidget* owner);
    ~TRecordingPage() override;
    static std::vector<TRecordingPage*> Made;
    std::vector<TPersistent*> Tags;
    int Entered = 0;
    QWidget* Untranslated;
    std::vector<QWidget*> TranslationExclusions() const override { return {Untranslated}; }
    void PageEntered() override { ++Entered; }

protected:
    void FormShow() override;
};

// The series page: records the calls the editor makes and answers PageSeriesChanging with
// AllowChange.
class TTestSeriesPage : public TDuvEditorForm, public TChartEditorSeriesPage {
public:
    explicit TTestSeriesPage(QWidget* owner);
    static TTestSeriesPage* Last;
    TChartSeries* Series = nullptr;
    TChartListBox* List = nullptr;
    QComboBox* Combo;
    bool AllowChange = true;
    bool AllowClose = true;
    bool TopPanel = true;
    int Refreshes = 0;
    std::vector<std::pair<TSeriesPageTab, bool>> TabsShown;
    std::vector<TSeriesPageTab> Activated;

    TChartSeries* EditedSeries() const override { return Series; }
    void SetEditedSeries(TChartSeries* series) override { Series = series; }
    void SetSeriesList(TChartListBox* list) override;
    QComboBox* SeriesCombo() const override { return Combo; }
    void SetTabVisible(TSeriesPageTab tab, bool visible) override { TabsShown.emplace_back(tab, visible); }
    void SetActiveTab(TSeriesPageTab tab) override { Activated.push_back(tab); }
    void SetPersistentVisible(bool) override {}
    void SetTopPanelVisible(bool visible) override { TopPanel = visible; }
    TCustomChartGrid* DataGrid() const override { return nullptr; }
    bool PageSeriesChanging() override { return AllowChange; }
    void RefreshSeries() override { ++Refreshes; }
    void FillAxisCombos() override {}
    bool CanClose() override { return AllowClose; }
};

// The page names the editor asks the registry for.
const std::vector<std::string>& PageNames();
// Registers the recording pages under every page name (the series page too) for its life.
class TScopedTestPages {
public:
    TScopedTestPages();
    ~TScopedTestPages();
    TScopedTestPages(const TScopedTestPages&) = delete;
    TScopedTestPages& operator=(const TScopedTestPages&) = delete;

private:
    // The pages the editor modules registered under those names, back afterwards.
    std::vector<TEditorFormClass> before_;
};

// The editor services with the translation recorded: each translated form and what it left out.
class TRecordingTranslation : public TChartEditorFormServices {
public:
    struct TTranslated {
        QWidget* Form;
        std::vector<QWidget*> Excluded;
    };
    std::vector<TTranslated> Translated;
    void TranslateForm(QWidget* form, const std::vector<QWidget*>& excluded) override
    {
        Translated.push_back({form, excluded});
    }
};

// A chart a test can mark as being designed (custom items belong to charts at run time).
struct TDesignedChart : TChart {
    using TChart::TChart;
    using TComponent::SetStateFlags;
};

// A fresh settings store, the scripted dialogs, the editor modules and a chart of line series.
class ChartEditorFixture : public testing::Test {
protected:
    ChartEditorFixture();
    ~ChartEditorFixture() override;

    TLineSeries* AddLine(const std::string& title, int points = 3);
    // A form for the chart, configured by the caller, then shown (its show steps run).
    std::unique_ptr<TChartEditForm> Open(const std::function<void(TChartEditForm&)>& configure = {});

    qbtest::ScopedConfigDir config;
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
    TComponent owner{nullptr};
    TChart* chart = nullptr;
};

// Takes the series gallery's first choice (the line) as soon as it shows modally.
void AcceptGalleryWhenShown();

}  // namespace editortest
