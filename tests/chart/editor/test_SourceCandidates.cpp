/*
 * Checks two helpers behind the data source choice for a series: one lists the series that may
 * feed it, the other selects a combo row for its value source. The first test builds one chart
 * with a series for each reason to be offered or left out, then compares the resulting texts in
 * order. The second runs the row choice against a fixed combo.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "chart/editor/DuvFuncEdit.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/series/Series.h"
#include "platform/core/StringList.h"

namespace {

std::vector<std::string> Texts(const TStringList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i) texts.push_back(list[i]);
    return texts;
}

// Owner and chart are passed separately, so a series can belong to the chart yet be owned by
// another component.
TLineSeries* AddSeries(TChart& chart, TComponent* owner, const char* name, const char* title = "")
{
    auto* series = new TLineSeries(owner);
    series->SetName(name);
    series->SetTitle(title);
    series->SetParentChart(&chart);
    return series;
}

// The chart's own say over sources.
struct Refuser {
    explicit Refuser(TComponent* refused) : Refused(refused) {}
    TComponent* Refused;
    // Only clears the flag, so other components keep the verdict they came with.
    void ValidSource(TCustomAxisPanel*, TCustomChartSeries*, TComponent* component, bool& valid)
    {
        if (component == Refused) valid = false;
    }
};

class SourceCandidatesTest : public testing::Test {
protected:
    void SetUp() override { editortest::StartEditorModules(); }
};

TEST_F(SourceCandidatesTest, CandidatesComeFromTheOwnerTreeLessTheRefusedOnes)
{
    TChart chart;
    TLineSeries* edited = AddSeries(chart, &chart, "Edited");
    // Listed by its title, Rainfall, not by its name.
    AddSeries(chart, &chart, "Plain", "Rainfall");
    TLineSeries* feeding = AddSeries(chart, &chart, "Feeding");
    edited->AddDataSource(feeding);
    TLineSeries* hidden = AddSeries(chart, &chart, "Hidden");
    hidden->HiddenFromLists = true;
    // Fed by the edited series: taking it would close a loop.
    TLineSeries* fed = AddSeries(chart, &chart, "Fed");
    fed->AddDataSource(edited);
    TLineSeries* refused = AddSeries(chart, &chart, "Refused");
    Refuser refuser{refused};
    chart.OnValidDataSource = TValidDataSourceEvent(&refuser, &Refuser::ValidSource);
    // Owned deeper down: found by the recursive search.
    auto* holder = new TComponent(&chart);
    AddSeries(chart, holder, "Nested");

    TStringList chooser, single;
    // Feeding already feeds the edited series, so the chooser omits it while the single list keeps
    // it.
    ListSourceCandidates(&chooser, &single, *edited, false);
    EXPECT_EQ(Texts(single), (std::vector<std::string>{"Rainfall", "Feeding", "Nested"}));
    EXPECT_EQ(Texts(chooser), (std::vector<std::string>{"Rainfall", "Nested"}));
    EXPECT_EQ(single.Objects(1), feeding);

    TStringList all;
    // With the last argument true the chooser keeps Feeding too; the second list may be null.
    ListSourceCandidates(&all, nullptr, *edited, true);
    EXPECT_EQ(Texts(all), Texts(single));
}

TEST_F(SourceCandidatesTest, ValueSourcePicksItsRowOrTheFirst)
{
    TChart chart;
    TLineSeries* series = AddSeries(chart, &chart, "Series");
    QComboBox combo;
    combo.addItems({"Y", "High", "Low"});
    struct Case {
        const char* Source;
        int Row;
    };
    for (const Case& c : {Case{"Low", 2}, Case{"", 0}, Case{"Volume", 0}}) {
        series->MandatoryList()->SetValueSource(c.Source);
        // Starting on row 1, neither expected row, proves the call moved the selection: Low goes
        // to 2, the unlisted Volume to 0.
        combo.setCurrentIndex(1);
        SelectValueSource(*series, combo);
        EXPECT_EQ(combo.currentIndex(), c.Row) << c.Source;
    }
}

}  // namespace
