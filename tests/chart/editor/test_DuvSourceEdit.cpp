/*
 * Exercises the editors that bind a series or a chart to a data source: which object the tag
 * selects, the Apply button and its question on leaving, who owns and frees a source, and the
 * spreadsheet editor created by class name. Scripted UI services answer the dialogs, so an answer
 * is pushed before the code that asks for it. A second fixture opens the series page on its "Data
 * Source" tab over a database-bound chart and reads back what the embedded editor shows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/output/DuvExcelSource.h"
#include "chart/output/support_DBChartTest.h"
#include "chart/output/widgets/DuvExcelSourceEdit.h"
#include "chart/series/Series.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

class SourceEditorTest : public testing::Test {
protected:
    void SetUp() override { editortest::StartEditorModules(); }
    TScriptedUiServices ui;
    // Takes ui by reference, so it is declared after it: members are built in declaration order
    // and destroyed in reverse, which keeps ui alive as long as scoped.
    TScopedUiServices scoped{ui};
};

// Counts how often "&Apply" was clicked and whether the apply goes through.
class TApplyingEditor : public TBaseSourceEditor {
public:
    using TBaseSourceEditor::TBaseSourceEditor;
    // False imitates an apply that fails: the click is still counted, but BApply stays enabled,
    // and the close query then refuses to leave.
    bool Succeeds = true;
    int Applied = 0;

protected:
    void BApplyClick() override
    {
        ++Applied;
        if (Succeeds) BApply->setEnabled(false);
    }
};

TEST_F(SourceEditorTest, TheTagDecidesWhatIsEdited)
{
    TChart chart;
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    // The constructor argument is the owner: the chart owns the series and the series owns the
    // source, so the test deletes neither.
    auto* source = new TDuvExcelSource(series);
    source->SetSeries(series);
    struct Case {
        const char* Name;
        TPersistent* Tag;
        TChartSeries* Series;
        TCustomAxisPanel* Chart;
        TComponent* Source;
    };
    // A source tag yields its series as well, through the SetSeries link made above. A series tag
    // leaves Chart() null even though the series has a parent chart.
    const Case cases[] = {
        {"series", series, series, nullptr, nullptr},
        {"chart", &chart, nullptr, &chart, nullptr},
        {"source", source, series, nullptr, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBaseSourceEditor editor;
        // Enabled by hand, so the last check of the loop proves that loading a tag disables it
        // again.
        editor.BApply->setEnabled(true);
        editor.SetTag(c.Tag);
        editor.show();
        EXPECT_EQ(editor.Series(), c.Series);
        EXPECT_EQ(editor.Chart(), c.Chart);
        EXPECT_EQ(editor.DataSource(), c.Source);
        EXPECT_FALSE(editor.BApply->isEnabled());
    }
}

TEST_F(SourceEditorTest, LeavingWithPendingChangesAsks)
{
    struct Case {
        const char* Name;
        bool ApplyEnabled;
        int Pressed;
        bool Succeeds;
        bool Allowed, ApplyAfter;
        int Applied;
    };
    // Traced for "yes, apply failed": mrYes clicks Apply, Applied becomes 1, the button stays
    // enabled and the query returns false. "no" also ends with the button disabled, but with
    // nothing applied; "cancel" keeps the change pending.
    const Case cases[] = {
        {"nothing pending", false, mrNone, true, true, false, 0},
        {"yes, applied", true, mrYes, true, true, false, 1},
        {"yes, apply failed", true, mrYes, false, false, true, 1},
        {"no", true, mrNo, true, true, false, 0},
        {"cancel", true, mrCancel, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TApplyingEditor editor;
        editor.Succeeds = c.Succeeds;
        editor.BApply->setEnabled(c.ApplyEnabled);
        // An answer is queued only where a question is expected. The Pending() check after the
        // loop then shows that each queued answer was used up.
        if (c.ApplyEnabled) ui.Push(TUiAnswer::Press(c.Pressed));
        EXPECT_EQ(editor.FormCloseQuery(), c.Allowed);
        EXPECT_EQ(editor.BApply->isEnabled(), c.ApplyAfter);
        EXPECT_EQ(editor.Applied, c.Applied);
        if (c.ApplyEnabled) {
            ASSERT_FALSE(ui.Log().empty());
            EXPECT_EQ(ui.Log().back().Text, "Apply Changes ?");
        }
    }
    EXPECT_EQ(ui.Pending(), 0);
}

TEST_F(SourceEditorTest, ChoosingAnotherSourceEnablesApply)
{
    TBaseSourceEditor editor;
    editor.CBSources->addItems({"One", "Two"});
    // Filling an empty combo box already makes index 0 current, so Apply is disabled after the
    // items are added. Going to index 1 is then the change under test.
    editor.BApply->setEnabled(false);
    editor.CBSources->setCurrentIndex(1);
    EXPECT_TRUE(editor.BApply->isEnabled());
}

TEST_F(SourceEditorTest, ApplySourceReplacesAndFreesOnlyWhatTheSeriesOwns)
{
    TChart chart;
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    TBaseSourceEditor editor;
    editor.SetTag(series);
    editor.show();

    auto* first = new TDuvExcelSource(series);
    editor.ApplySource(first);
    EXPECT_EQ(series->GetDataSource(), first);
    EXPECT_EQ(first->Series(), series);

    // The reference turns null when the component is destroyed, so the freeing can be checked
    // below without touching the dead object.
    TComponentRef<TComponent> watch;
    watch = first;
    editor.ApplySource(first);  // already the source: nothing happens
    EXPECT_EQ(watch.Get(), first);
    EXPECT_EQ(series->GetDataSource(), first);

    TDuvExcelSource foreign(nullptr);  // owned elsewhere: detached, kept
    editor.ApplySource(&foreign);
    EXPECT_EQ(watch.Get(), nullptr);  // the series owned the previous one: freed
    EXPECT_EQ(series->GetDataSource(), &foreign);
    EXPECT_EQ(foreign.Series(), series);
    // Null only unbinds. foreign is a local variable, so it must leave the series before it goes
    // out of scope and must not be deleted by the editor.
    editor.ApplySource(nullptr);
    EXPECT_EQ(series->GetDataSource(), nullptr);
}

TEST_F(SourceEditorTest, ApplyingOnAChartMakesASeriesOfTheFirstGalleryClass)
{
    TChart chart;
    TBaseSourceEditor editor;
    editor.SetTag(&chart);
    editor.show();
    auto* source = new TDuvExcelSource(nullptr);
    editor.ApplySource(source);
    ASSERT_EQ(chart.CountSeries(), 1);
    // The expected class is read from the gallery list instead of being named here, so reordering
    // the gallery does not break the test.
    const TClassInfo* first = GetGalleryTypeList().TypeAt(0)->SeriesClass;
    EXPECT_EQ(&chart.GetSeries(0)->ClassType(), first);
    EXPECT_EQ(chart.GetSeries(0)->GetDataSource(), source);
    EXPECT_EQ(editor.Series(), chart.GetSeries(0));
    // The source was made without an owner, so the test has to free it, and unbinds it first so
    // that the series does not keep a pointer to it.
    source->SetSeries(nullptr);
    source->Free();
}

TEST_F(SourceEditorTest, GetOrCreateSourceTakesTheSeriesOwnOrMakesANamedOne)
{
    TComponent owner(nullptr);
    TChart chart;
    // Owned by owner but shown in chart: the two differ so that the Owner() check below can tell
    // which of them a new source is given to.
    auto* series = new TLineSeries(&owner);
    series->SetParentChart(&chart);
    {
        auto* own = new TDuvExcelSource(series);
        own->SetSeries(series);
        TBaseSourceEditor editor;
        editor.SetTag(series);
        editor.show();
        EXPECT_EQ(editor.GetOrCreateSource(TDuvExcelSource::StaticClass()), own);
        // Unbound and freed so that the next block starts with a series that has no source and a
        // new one has to be made.
        own->SetSeries(nullptr);
        own->Free();
    }
    TComponentRef<TComponent> made;
    {
        (new TComponent(&owner))->SetName("DuvExcelSource1");
        TBaseSourceEditor editor;
        editor.SetTag(series);
        editor.show();
        made = editor.GetOrCreateSource(TDuvExcelSource::StaticClass());
        ASSERT_NE(made.Get(), nullptr);
        EXPECT_EQ(made->Owner(), &owner);
        // Number 1 is already taken by the component placed in the same owner, so the new source
        // gets the next one, 2.
        EXPECT_EQ(made->Name(), "DuvExcelSource2");
        // Asking again returns the source already made; a second one would be left over beside it.
        EXPECT_EQ(editor.GetOrCreateSource(TDuvExcelSource::StaticClass()), made.Get());
    }
    EXPECT_EQ(made.Get(), nullptr);  // never applied: freed with the editor
    {
        TBaseSourceEditor editor;
        editor.SetTag(series);
        editor.show();
        made = editor.GetOrCreateSource(TDuvExcelSource::StaticClass());
        // Binding the source to the series is what separates this block from the one before: it
        // now outlives the editor.
        editor.ApplySource(made.Get());
    }
    EXPECT_NE(made.Get(), nullptr);  // applied: the series keeps it
    EXPECT_EQ(series->GetDataSource(), made.Get());
    {
        TBaseSourceEditor editor;  // no series: the editor's own
        made = editor.GetOrCreateSource(TDuvExcelSource::StaticClass());
        EXPECT_EQ(made->Owner(), nullptr);
    }
    EXPECT_EQ(made.Get(), nullptr);
}

TEST_F(SourceEditorTest, SpreadsheetEditorByNameLoadsAWorkbook)
{
    TChart chart;
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    auto* source = new TDuvExcelSource(series);
    // The source serves only to report the class name of its editor and is freed before the tag is
    // set, so the editor starts on a series without a source.
    std::unique_ptr<TDuvEditorForm> form(CreateEditorFormByName(source->GetEditorClassName(), nullptr));
    source->Free();
    auto* editor = dynamic_cast<TExcelSourceEditor*>(form.get());
    ASSERT_NE(editor, nullptr);
    editor->SetTag(series);
    editor->show();
    ASSERT_NE(editor->Form(), nullptr);
    // The outer editor hides its own source chooser and the inner form its Apply button, which
    // leaves the outer BApply as the one that applies both.
    EXPECT_TRUE(editor->LLabel->isHidden());
    EXPECT_TRUE(editor->CBSources->isHidden());
    EXPECT_TRUE(editor->Form()->BApply->isHidden());
    editor->Form()->EditFile->setText(QString::fromStdString(std::string(QB_TEST_DATA) + "/source_values.xlsx"));
    // Has to follow the file name and precede the choice of a sheet: it fills CBSheet from the
    // workbook, and a combo box that is not editable ignores a text it does not hold.
    editor->Form()->FillSheets();
    editor->Form()->CBSheet->setCurrentText("Values");
    editor->Form()->EditFrom->setText("A1");
    // A1 to A4 is four cells of one column, hence four points below, the first 10 and the last 40.
    editor->Form()->EditTo->setText("A4");
    // Qt ignores click() on a disabled button, so it is enabled first.
    editor->BApply->setEnabled(true);
    editor->BApply->click();
    EXPECT_FALSE(editor->BApply->isEnabled());
    ASSERT_EQ(series->PointCount(), 4);
    EXPECT_DOUBLE_EQ(series->YValues()->GetValueAt(0), 10);
    EXPECT_DOUBLE_EQ(series->YValues()->GetValueAt(3), 40);
    EXPECT_EQ(series->GetDataSource(), editor->Form()->Source());
}

}  // namespace

namespace {

class DBChartSourcePage : public outputtest::DBChartTest {
protected:
    // Done in the constructor, which googletest runs before SetUp, so that no SetUp here overrides
    // one inherited from the base fixture.
    DBChartSourcePage() { editortest::StartEditorModules(); }
    TScriptedUiServices ui;
    TScopedUiServices scoped{ui};

    // The series page on series, its "Data Source" tab entered.
    static std::unique_ptr<TFormDuvSeries> DataSourcePage(TChartSeries* series)
    {
        auto page = std::make_unique<TFormDuvSeries>();
        page->resize(520, 380);
        page->show();
        // The series is set and loaded before its tab is entered, so the page already knows the
        // binding when the source editor is needed. The caller owns the page and reads the editor
        // from it.
        page->SetEditedSeries(series);
        page->RefreshSeries();
        page->PageSeries->setCurrentWidget(page->TabDataSource);
        QApplication::processEvents();
        return page;
    }
};

}  // namespace

// A series the database-bound chart fills shows the kind of its binding, the dataset and the
// fields of its values and labels; a chart that fills nothing from datasets offers neither kind.
TEST_F(DBChartSourcePage, EachBindingShowsItsKindDatasetAndFields)
{
    // ThroughSource picks the kind of binding: false binds to the dataset itself, true goes
    // through a data source and shows up as "Single Record" with another label.
    const struct {
        const char* Name;
        bool ThroughSource;
        const char* Kind;
        const char* Label;
    } cases[] = {
        {"every record", false, "Dataset", "&Dataset:"},
        {"the current record", true, "Single Record", "&DataSource:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        outputtest::TDBTestSeries* series = AddSeries("COUNTRY", "AMOUNT", c.ThroughSource);
        // AddSeries names only the label and value fields, which come back in ELabels and
        // EValuesY. The X field is set here so that EValuesX has something to show.
        series->XValues()->SetValueSource("TS");
        auto page = DataSourcePage(series);
        EXPECT_EQ(page->CBDataSourcestyle->currentText().toStdString(), c.Kind);
        auto* editor = dynamic_cast<TDBChartSourceEditor*>(page->SourceEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->LLabel->text().toStdString(), c.Label);
        EXPECT_EQ(editor->CBSources->currentText().toStdString(), "survey.dbf");
        EXPECT_EQ(editor->Built().Get<QLineEdit>("EValuesX")->text().toStdString(), "TS");
        EXPECT_EQ(editor->Built().Get<QLineEdit>("EValuesY")->text().toStdString(), "AMOUNT");
        EXPECT_EQ(editor->Built().Get<QLineEdit>("ELabels")->text().toStdString(), "COUNTRY");
        // Shown, not changed: leaving the page asks nothing.
        EXPECT_FALSE(editor->BApply->isVisibleTo(editor));
        EXPECT_TRUE(editor->FormCloseQuery());
        EXPECT_TRUE(ui.Log().empty());
    }

    TChart plain;
    auto* line = new TLineSeries(&plain);
    line->SetParentChart(&plain);
    auto page = DataSourcePage(line);
    for (const char* kind : {"Dataset", "Single Record"})
        EXPECT_EQ(page->CBDataSourcestyle->findText(kind), -1) << kind;
}
