// The chart editor's series page choosing each registered series class the way a user does, from
// the page's series combo: after a series of another class, after the series it showed was
// deleted, twice in a row, and on a page whose tabs were never shown. Right after the choice,
// while the page still shows the series' own editor, every bound control of the page and of the
// editors nested in it, and every control of the page's own tabs, shows what a page made for that
// series alone shows once its tabs were visited; so do the page's own controls once each tab was
// shown again. A change made elsewhere shows on the page as on a page made after it.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/engine/Chart.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/Component.h"
#include "platform/core/Properties.h"
#include "platform/core/Random.h"
#include "platform/ui/FormTable.h"

namespace {

// What an input control shows; empty for a control that shows no value.
std::string Shown(QWidget* control)
{
    if (auto* box = qobject_cast<QCheckBox*>(control)) return box->isChecked() ? "checked" : "clear";
    if (auto* radio = qobject_cast<QRadioButton*>(control)) return radio->isChecked() ? "chosen" : "not chosen";
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return std::to_string(combo->currentIndex()) + " " + combo->currentText().toStdString();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->text().toStdString();
    if (auto* slider = qobject_cast<QAbstractSlider*>(control)) return std::to_string(slider->value());
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return "\"" + edit->text().toStdString() + "\"";
    return {};
}

// The named widgets from the page down to widget: where a nested editor sits on the page.
std::string PlaceOnPage(const QWidget* widget, const QWidget* page)
{
    std::string place;
    for (const QWidget* w = widget; w && w != page; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"))) place = w->objectName().toStdString() + (place.empty() ? "" : "/") + place;
    return place;
}

// "place.row" -> what the row's control shows, for every row bound to a property on the page and
// on the series' editor and the editors nested in that.
std::map<std::string, std::string> BoundValues(TFormDuvSeries& page)
{
    std::vector<TDuvEditorForm*> forms{&page};
    if (TDuvEditorForm* editor = page.SeriesEditor()) {
        forms.push_back(editor);
        for (auto* nested : editor->findChildren<TDuvEditorForm*>())
            if (!nested->isWindow() && nested->Binder()) forms.push_back(nested);
    }
    std::map<std::string, std::string> values;
    for (TDuvEditorForm* form : forms) {
        const std::string place = PlaceOnPage(form, &page);
        for (const TControlRow& row : form->Built().Table().Rows) {
            if (!*row.Property) continue;
            const std::string shown = Shown(form->Built().Control(row.Name));
            if (!shown.empty()) values[place + "." + row.Name] = shown;
        }
    }
    return values;
}

// "row" -> what each input control of the page's own tabs shows, with its state: the chooser of
// the series aside, every one of them belongs to the series shown.
// The Data Source tab picks its style as it shows (withDataSource: count its controls).
std::map<std::string, std::string> OwnValues(TFormDuvSeries& page, bool withDataSource = true)
{
    const std::set<std::string> dataSource{"CBDataSourcestyle", "ESamples", "CBSamplesDefault", "CBSeriesSource"};
    std::map<std::string, std::string> values;
    for (const TControlRow& row : page.Built().Table().Rows) {
        if (!*row.Property && !*row.Unbound) continue;
        if (std::string(row.Name) == "CBSeries") continue;
        if (!withDataSource && dataSource.count(row.Name)) continue;
        QWidget* control = page.Built().Control(row.Name);
        std::string shown = Shown(control);
        if (auto* list = qobject_cast<QListWidget*>(control))
            shown = std::to_string(list->count()) + " items, row " + std::to_string(list->currentRow());
        if (control->isHidden()) shown += ", hidden";
        if (!control->isEnabledTo(&page)) shown += ", disabled";
        values[row.Name] = shown;
    }
    return values;
}

void ExpectSame(const std::map<std::string, std::string>& shown, const std::map<std::string, std::string>& expected,
                const char* when)
{
    for (const auto& [row, value] : expected) {
        // A row left out of what is shown is not compared.
        const auto found = shown.find(row);
        if (found == shown.end()) continue;
        EXPECT_EQ(found->second, value) << row << " " << when;
    }
}

// Shows every tab of the page's own page controls (the series' editor keeps its own), then
// goes back to the series' editor as the page opens; General when the series has none.
void VisitOwnTabs(TFormDuvSeries& page)
{
    for (const char* name : {"PageSeries", "PageControl1", "PageControlMarks", "PageMarksItems", "PageArrows"}) {
        auto* pages = page.Built().Get<QTabWidget>(name);
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i) || !pages->isTabEnabled(i)) continue;
            editortest::Reveal(pages->widget(i), &page);
            pages->setCurrentIndex(i);
            QApplication::processEvents();
        }
    }
    auto* pages = page.Built().Get<QTabWidget>("PageSeries");
    QWidget* format = page.Built().Control("TheTabSheet");
    pages->setCurrentWidget(pages->isTabVisible(pages->indexOf(format)) ? format : page.Built().Control("TabGeneral"));
    QApplication::processEvents();
}

// Chooses the series in the page's combo as the user does.
void Choose(TFormDuvSeries& page, TChartSeries* series)
{
    auto* combo = page.Built().Get<QComboBox>("CBSeries");
    const int index = combo->findData(QVariant::fromValue(reinterpret_cast<quintptr>(static_cast<TCustomChartSeries*>(series))));
    ASSERT_GE(index, 0) << "the series is not listed";
    combo->setCurrentIndex(index);
    combo->activated(index);
    QApplication::processEvents();
}

// A series of the class in a chart, with the values every series starts with changed, so that a
// control still showing it differs from one showing another.
TChartSeries* Before(TComponent& owner, TChart& chart, const TClassInfo& cls)
{
    TChartSeries* series = CreateChartSeries(&owner, &chart, cls);
    series->SetName("Before");
    series->FillSampleValues(6);
    const std::pair<const char*, TVariant> changed[] = {
        {"LegendTitle", TVariant(std::string("the series before"))},
        {"ShowInLegend", TVariant(false)},
        {"Marks.DrawEvery", TVariant(3)},
        {"Marks.Angle", TVariant(90)},
        {"XValues.DateTime", TVariant(true)},
    };
    for (const auto& [path, value] : changed)
        if (BoundProperty(series, path)) SetPropValue(series, path, value);
    for (const char* flag : {"Marks.Visible", "Marks.Clip", "Marks.Transparent"})
        if (BoundProperty(series, flag)) SetPropValue(series, flag, TVariant(!GetPropValue(series, flag).AsBoolean()));
    return series;
}

// Rows whose value a series changes on its own, by "class place.row", with why.
const std::map<std::string, std::string>& RowsTheSeriesChanges()
{
    static const std::map<std::string, std::string> rows = {
        {"TBubbleSeries PageSeries/TheTabSheet/BubbleSeriesEditor.SEPointHorizSize",
         "a bubble's pointer takes the size of each bubble drawn"},
        {"TBubbleSeries PageSeries/TheTabSheet/BubbleSeriesEditor.SEPointVertSize",
         "a bubble's pointer takes the size of each bubble drawn"},
        {"TClockGauge PageSeries/TheTabSheet/CircularGaugeEditor.EValue",
         "a clock's hands follow the time of day once drawn"},
    };
    return rows;
}

// How the page came to the chosen series: it showed the series before (on every tab, then back
// at the series' editor, unless Unvisited says otherwise), then this. Deletes: the way deletes the
// series before.
struct TWayThere {
    const char* About;
    std::function<void(TFormDuvSeries& page, TChartSeries* before, TChartSeries* chosen)> Go;
    bool Unvisited = false;
    bool Deletes = false;
};

const std::vector<TWayThere>& WaysThere()
{
    static const std::vector<TWayThere> ways{
        {"chosen after a series of another class",
         [](TFormDuvSeries& page, TChartSeries*, TChartSeries* chosen) { Choose(page, chosen); }},
        {"chosen after the series shown was deleted",
         [](TFormDuvSeries& page, TChartSeries* before, TChartSeries* chosen) {
             FreeComponent(before);
             QApplication::processEvents();
             Choose(page, chosen);
         },
         false, true},
        {"chosen twice in a row",
         [](TFormDuvSeries& page, TChartSeries*, TChartSeries* chosen) {
             Choose(page, chosen);
             Choose(page, chosen);
         }},
        {"chosen on a page whose tabs were never shown",
         [](TFormDuvSeries& page, TChartSeries*, TChartSeries* chosen) { Choose(page, chosen); }, true},
    };
    return ways;
}

class SeriesPageChoosing : public testing::Test {
protected:
    SeriesPageChoosing() { demostest::StartDemoModules(); }
};

// A chart with a series of the class before and one of the class chosen. The generator is seeded
// first, so every chart made for one pair is the same down to its sample values.
struct TTwoSeries {
    TComponent Owner{nullptr};
    TChartSeries* BeforeSeries = nullptr;
    TChartSeries* Chosen = nullptr;

    TTwoSeries(const TClassInfo& before, const TClassInfo& chosen)
    {
        SetRandSeed(17);
        auto* chart = new TChart(&Owner);
        chart->SetBounds(0, 0, 400, 300);
        BeforeSeries = Before(Owner, *chart, before);
        Chosen = CreateChartSeries(&Owner, chart, chosen);
        Chosen->SetName("Chosen");
        Chosen->FillSampleValues(6);
    }
};

// What a page made for the chosen series alone shows once its tabs were visited: its bound rows
// and its own tabs with the series before in the chart, and its own tabs once that was deleted
// ("All Series Visible" asks the series the chart has). The same for every way there: made once.
struct TShownAlone {
    std::map<std::string, std::string> Bound, Own, OwnAfterDeletion;

    TShownAlone(const TClassInfo& before, const TClassInfo& chosen)
    {
        TTwoSeries made(before, chosen);
        std::unique_ptr<TFormDuvSeries> alone = editortest::SeriesEditors::Page(made.Chosen, false);
        VisitOwnTabs(*alone);
        Bound = BoundValues(*alone);
        Own = OwnValues(*alone);
        alone.reset();
        FreeComponent(made.BeforeSeries);
        QApplication::processEvents();
        alone = editortest::SeriesEditors::Page(made.Chosen, false);
        VisitOwnTabs(*alone);
        OwnAfterDeletion = OwnValues(*alone);
    }
};

TEST_F(SeriesPageChoosing, EveryBoundControlShowsTheSeriesChosen)
{
    const std::vector<const TClassInfo*> classes = demostest::GallerySeriesClasses();
    ASSERT_GT(classes.size(), 30u);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (!demostest::InWalkShare(i)) continue;
        const TClassInfo& cls = *classes[i];
        const TClassInfo& other = *classes[(i + 1) % classes.size()];
        SCOPED_TRACE(std::string(cls.Name()) + " after " + other.Name());
        const TShownAlone alone(other, cls);
        for (const TWayThere& way : WaysThere()) {
            SCOPED_TRACE(way.About);
            TTwoSeries made(other, cls);
            std::unique_ptr<TFormDuvSeries> page = editortest::SeriesEditors::Page(made.BeforeSeries, false);
            if (!way.Unvisited) VisitOwnTabs(*page);
            // Drawn where a series was freed: drawing is where a control left on it would read it.
            if (way.Deletes) page->setUpdatesEnabled(true);
            way.Go(*page, made.BeforeSeries, made.Chosen);
            ASSERT_EQ(page->EditedSeries(), made.Chosen);
            const std::map<std::string, std::string> shown = BoundValues(*page);
            for (const auto& [row, value] : alone.Bound) {
                const auto found = shown.find(row);
                // An editor the page makes at its tab's first visit is missing.
                if (found == shown.end() || RowsTheSeriesChanges().count(std::string(cls.Name()) + " " + row)) continue;
                EXPECT_EQ(found->second, value) << row;
            }
            const std::map<std::string, std::string>& expectedOwn = way.Deletes ? alone.OwnAfterDeletion : alone.Own;
            ExpectSame(OwnValues(*page, false), expectedOwn, "before its tab was shown");
            VisitOwnTabs(*page);
            ExpectSame(OwnValues(*page), expectedOwn, "once its tab was shown");
            EXPECT_GT(shown.count(".ELegendText"), 0u);
        }
    }
}

// Changes made through the series' own setters while the page shows it, on a tab other than the
// one of the control that shows the value.
struct TChangeElsewhere {
    const char* About;
    void (*Make)(TChartSeries& series);
};

TEST_F(SeriesPageChoosing, AChangeMadeElsewhereShowsOnThePage)
{
    const TChangeElsewhere changes[] = {
        {"depth", [](TChartSeries& s) { s.SetDepth(7); }},
        {"depth back to auto", [](TChartSeries& s) { s.SetDepth(-1); }},
        {"values format", [](TChartSeries& s) { s.SetValueFormat("0.000"); }},
        {"percents format", [](TChartSeries& s) { s.SetPercentFormat("0.0 %"); }},
        {"horizontal axis", [](TChartSeries& s) { s.SetHorizAxis(aTopAxis); }},
        {"vertical axis", [](TChartSeries& s) { s.SetVertAxis(aBothVertAxis); }},
        {"marks on top", [](TChartSeries& s) { s.Marks().SetOnTop(!s.Marks().OnTop()); }},
        {"marks in the series' colour", [](TChartSeries& s) { s.Marks().SetFontSeriesColor(true); }},
        {"marks style", [](TChartSeries& s) { s.Marks().SetStyle(smsLabelPercent); }},
        {"marks text alignment", [](TChartSeries& s) { s.Marks().SetTextAlignment(taLeftJustify); }},
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        if (!demostest::InWalkShare(i)) continue;
        const TChangeElsewhere& change = changes[i];
        SCOPED_TRACE(change.About);
        TComponent owner(nullptr);
        auto* chart = new TChart(&owner);
        chart->SetBounds(0, 0, 400, 300);
        auto* series = new TBarSeries(&owner);
        series->SetParentChart(chart);
        series->FillSampleValues(6);
        std::unique_ptr<TFormDuvSeries> page = editortest::SeriesEditors::Page(series);
        VisitOwnTabs(*page);
        change.Make(*series);
        QApplication::processEvents();

        std::unique_ptr<TFormDuvSeries> fresh = editortest::SeriesEditors::Page(series);
        VisitOwnTabs(*fresh);
        const std::map<std::string, std::string> expected = OwnValues(*fresh);
        fresh.reset();
        ExpectSame(OwnValues(*page), expected, "after the change");
    }
}

}  // namespace
