/*
 * Checks the series page of the chart editor, from loading a series through its General, Marks and
 * Data Source tabs to its use inside the whole editor and as a modal window. Most tests prepare a
 * series, show a page on it with Page(), open a tab with Enter() and then compare controls and
 * series in both directions. Editors that the page finds by name can be swapped for stubs through
 * scoped registrations, which must be made before the page. Message answers are queued before the
 * action that asks, and dialogs that block are driven from a zero timer started beforehand.
 */
#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvFormatting.h"
#include "chart/editor/DuvFuncEdit.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvMACDFuncEdit.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSelectList.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/support_ChartEngine.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/output/ChartGridModel.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/widgets/DuvNavigator.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "chart/series/StatCharIndicators.h"
#include "platform/core/StringList.h"
#include "support/WindowChecks.h"

using namespace editortest;

namespace {

// Puts back what the registry held under a name when the test ends.
class TScopedEditorName {
public:
    // A null creator means the name is to be unregistered for the test, which shows how the page
    // copes without that editor.
    TScopedEditorName(std::string name, TEditorFormCreator creator) : name_(std::move(name))
    {
        // The entry is copied, not pointed to, because the registration below changes what the
        // registry holds.
        if (const TEditorFormClass* found = FindEditorFormClass(name_)) before_ = *found;
        if (creator)
            RegisterEditorFormClass(name_, creator);
        else
            UnregisterEditorFormClass(name_);
    }
    ~TScopedEditorName()
    {
        // An empty Create means nothing was found under the name at the start, so the name is
        // taken out again. Otherwise the entry goes back together with its Table.
        if (before_.Create)
            RegisterEditorFormClass(before_.Name, before_.Create, before_.Table);
        else
            UnregisterEditorFormClass(name_);
    }

private:
    std::string name_;
    TEditorFormClass before_;
};

// A bar editor that adds a "Stack" page the first time it shows.
class TStackingEditor : public TDuvEditorForm {
public:
    using TDuvEditorForm::TDuvEditorForm;
    // Static, so it counts over all instances and has to be set to 0 by the test that reads it.
    static int Made;
    TDuvEditorForm* Stack = nullptr;

protected:
    void FormShow() override
    {
        // The guard keeps a second showing from adding a second page. Tag() hands the new page the
        // series this editor has, and 1 is the tab position it asks for.
        if (!Stack) Stack = TFormDuvSeries::InsertEditorTab(this, &CreateEditorFormOf<TDuvEditorForm>, Tag(), "Stack", 1);
    }
};
int TStackingEditor::Made = 0;
// Counts the editors the registry asks for, so a test can tell an editor that was kept from one
// that was made again.
TDuvEditorForm* MakeStackingEditor(QWidget* owner)
{
    ++TStackingEditor::Made;
    return new TStackingEditor(owner);
}

// A source editor standing in for the function editor: notes its Tag and its AfterEmbed.
class TStubSourceEditor : public TBaseSourceEditor {
public:
    // Last points to the newest stub, which lets a test reach an editor that the page made by
    // itself.
    explicit TStubSourceEditor(QWidget* owner) : TBaseSourceEditor(owner) { Last = this; }
    ~TStubSourceEditor() override
    {
        // Clears Last only when it still means this object: a newer stub may have been made before
        // the older one is destroyed.
        if (Last == this) Last = nullptr;
    }
    static TStubSourceEditor* Last;
    int Embedded = 0;
    void AfterEmbed() override
    {
        // The base class does its own part first; the count then shows whether the page made the
        // call exactly once.
        TBaseSourceEditor::AfterEmbed();
        ++Embedded;
    }
};
TStubSourceEditor* TStubSourceEditor::Last = nullptr;

// A source kind that asks for the New, Edit and Delete buttons, and one the chart refuses.
class TAskingSource : public TDuvSeriesSource {
    QB_CLASS(TAskingSource, TDuvSeriesSource)
public:
    explicit TAskingSource(TComponent* owner = nullptr) : TDuvSeriesSource(owner) {}
    std::string GetDescription() const override { return "Asking"; }
    // Asks for the buttons, but the page shows only those that also have a handler, as the test
    // for registered kinds checks.
    bool ShowsNewEditDelete() const override { return true; }
    // Must match the name that TScopedSourceKinds registers, since the page finds the editor
    // through it.
    std::string GetEditorClassName() const override { return "TAskingSourceEditor"; }
};

class TRefusedSource : public TDuvSeriesSource {
    QB_CLASS(TRefusedSource, TDuvSeriesSource)
public:
    explicit TRefusedSource(TComponent* owner = nullptr) : TDuvSeriesSource(owner) {}
    std::string GetDescription() const override { return "Refused"; }
    // Refuses whatever chart it is asked about, so the page has to leave "Refused" out of its
    // style list.
    bool AcceptsChart(const TCustomAxisPanel*) const override { return false; }
};

// The two kinds registered for a test's life.
class TScopedSourceKinds {
public:
    // The stub editor's name is registered before the kinds join the global list, so a kind is not
    // listed without its editor.
    TScopedSourceKinds() : editor_("TAskingSourceEditor", &CreateEditorFormOf<TStubSourceEditor>)
    {
        SeriesSourceClasses().push_back(&TAskingSource::StaticClass());
        SeriesSourceClasses().push_back(&TRefusedSource::StaticClass());
    }
    // The kinds leave the list here; editor_ is destroyed after this body and then puts the name
    // back.
    ~TScopedSourceKinds()
    {
        std::erase(SeriesSourceClasses(), &TAskingSource::StaticClass());
        std::erase(SeriesSourceClasses(), &TRefusedSource::StaticClass());
    }

private:
    TScopedEditorName editor_;
};

class SeriesTab : public ChartEditorFixture {
protected:
    // A shown series page on series (the page as the chart editor embeds it, without the editor).
    std::unique_ptr<TFormDuvSeries> Page(TChartSeries* series, const std::function<void(TFormDuvSeries&)>& before = {})
    {
        // The caller owns the page. Tests that free its series themselves mostly reset the page
        // first, and those that do not are testing that very case.
        auto page = std::make_unique<TFormDuvSeries>();
        page->resize(520, 380);
        // Runs before the page is shown and given its series, so that flags such as ShowMarksTab
        // are set by the time the tabs are worked out.
        if (before) before(*page);
        page->show();
        // SetEditedSeries names the series and RefreshSeries then loads it; tests that move a
        // shown page with SetEditedSeries repeat this pair.
        page->SetEditedSeries(series);
        page->RefreshSeries();
        return page;
    }
    // Values run from 1 and labels from P0, so the first point is 1 with "P0". With 0 points the
    // series stays empty for the caller to fill.
    TBarSeries* AddBar(const std::string& name, int points = 3)
    {
        auto* series = new TBarSeries(&owner);
        series->SetName(name);
        series->SetParentChart(chart);
        for (int i = 0; i < points; ++i) series->AddPointY(i + 1, "P" + std::to_string(i));
        return series;
    }
    static bool TabShown(const TFormDuvSeries& page, QWidget* sheet)
    {
        // Tells whether the tab is offered, not whether it is the one open.
        return page.PageSeries->isTabVisible(page.PageSeries->indexOf(sheet));
    }
    static void Enter(TFormDuvSeries& page, QWidget* sheet)
    {
        // Selecting a sheet that is already open emits no change, and the page would not load it.
        // Going to the first tab in between makes the next call a real change.
        if (page.PageSeries->currentWidget() == sheet) page.PageSeries->setCurrentIndex(0);
        page.PageSeries->setCurrentWidget(sheet);
    }
};

// ---------------------------------------------------------------- loading

TEST_F(SeriesTab, LoadingShowsTheTypeTheSwatchAndTheTabsTheFlagsAllow)
{
    // These are bits of Style. As the table shows, locked takes away both the Data Source tab and
    // the persistent box, while noDataSourceChange takes away only the tab.
    constexpr int locked = 1, persistent = 16, noDataSourceChange = 32;
    // Columns up to Persistent are what the test sets; those from Caption on are what the page
    // must show.
    const struct {
        const char* Name;
        const char* Kind;
        int Style;
        bool General, Marks, DataSource, Persistent;
        const char* Caption;
        bool Swatch, GeneralTab, MarksTab, DataSourceTab, PersistentBox;
    } cases[] = {
        {"line, all shown", "line", 0, true, true, true, false, "Line: S", true, true, true, true, false},
        {"bar", "bar", 0, true, true, true, false, "Bar: S", true, true, true, true, false},
        {"pie has no one colour", "pie", 0, true, true, true, false, "Pie: S", false, true, true, true, false},
        {"general hidden", "line", 0, false, true, true, false, "Line: S", true, false, true, true, false},
        {"marks hidden", "line", 0, true, false, true, false, "Line: S", true, true, false, true, false},
        {"data source hidden", "line", 0, true, true, false, false, "Line: S", true, true, true, false, false},
        {"locked", "line", locked, true, true, true, true, "Line: S", true, true, true, false, false},
        {"no data source change", "line", noDataSourceChange, true, true, true, true, "Line: S", true, true, true,
         false, true},
        {"persistent asked for", "line", persistent, true, true, true, true, "Line: S", true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TChartSeries* series = nullptr;
        if (std::string(c.Kind) == "bar")
            series = new TBarSeries(&owner);
        else if (std::string(c.Kind) == "pie")
            series = new TPieSeries(&owner);
        else
            series = new TLineSeries(&owner);
        series->SetName("S");
        series->SetParentChart(chart);
        // Set before the page is made, since the page reads the style while it loads.
        series->Style = c.Style;
        auto page = Page(series, [&](TFormDuvSeries& p) {
            p.ShowGeneralTab = c.General;
            p.ShowMarksTab = c.Marks;
            p.ShowDataSourceTab = c.DataSource;
            p.ShowPersistent = c.Persistent;
        });
        EXPECT_EQ(page->LabelSeriesClass->text().toStdString(), c.Caption);
        EXPECT_TRUE(page->ImageSeries->isVisibleTo(page.get()));
        EXPECT_EQ(page->PaintBox1->isVisibleTo(page.get()), c.Swatch);
        EXPECT_EQ(TabShown(*page, page->TabGeneral), c.GeneralTab);
        EXPECT_EQ(TabShown(*page, page->TabMarks), c.MarksTab);
        EXPECT_EQ(TabShown(*page, page->TabDataSource), c.DataSourceTab);
        EXPECT_EQ(page->CBPersistent->isVisibleTo(page.get()), c.PersistentBox);
        if (c.PersistentBox) {
            // Of the two rows that show the box, style 16 has the persistent bit and must be
            // checked, and style 32 lacks it and must not be.
            EXPECT_EQ(page->CBPersistent->isChecked(), (c.Style & persistent) != 0);
        }
        // The page goes before its series, and the series is freed so that the next row can use
        // the name "S" again.
        page.reset();
        FreeComponent(series);
    }
}

// Only the first ampersand is doubled, so "Li&ne && more" becomes "Li&&ne && more" and the later
// pair stays as it is.
TEST_F(SeriesTab, TheTypeCaptionDoublesItsFirstAmpersand)
{
    TLineSeries* line = AddLine("Alpha");
    TDuvSeriesType* entry = GetGalleryTypeList().FindSeriesType(&TLineSeries::StaticClass(), 0);
    ASSERT_NE(entry, nullptr);
    // The gallery list is shared by the whole program and holds a pointer to the text, so the old
    // pointer is kept to be put back.
    const std::string* before = entry->Description;
    // Static, so the text outlives the time the shared list points to it.
    static const std::string amp = "Li&ne && more";
    entry->Description = &amp;
    auto page = Page(line);
    // The caption has been built by now, so the entry can be restored before anything is checked.
    entry->Description = before;
    EXPECT_EQ(page->LabelSeriesClass->text().toStdString(), "Li&&ne && more: Alpha");
}

TEST_F(SeriesTab, PersistentIsNeverShownByTheChartEditor)
{
    // 16 is the persistent bit, so the box stays hidden because the chart editor does not ask for
    // it and not because the style lacks it.
    AddLine("Alpha")->Style = 16;
    auto form = Open();
    form->LBSeries->SetItemIndex(0);
    form->LBSeriesEditSeries();
    auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->CBPersistent->isVisibleTo(page));
}

TEST_F(SeriesTab, AnUnregisteredEditorLeavesNoFormatTabAndOpensAtGeneral)
{
    // Null takes the name out of the registry for this test, so the page finds no editor for the
    // line series.
    const TScopedEditorName none("TCustomSeriesEditor", nullptr);
    auto page = Page(AddLine("Alpha"));
    EXPECT_FALSE(TabShown(*page, page->TheTabSheet));
    EXPECT_EQ(page->SeriesEditor(), nullptr);
    EXPECT_EQ(page->PageSeries->currentWidget(), page->TabGeneral);
}

TEST_F(SeriesTab, TheSameSeriesAgainKeepsItsEditorAndABarEditorsPageStaysOpen)
{
    // The count is static and may carry over from another test.
    TStackingEditor::Made = 0;
    const TScopedEditorName stacking("TBarSeriesEditor", &MakeStackingEditor);
    TBarSeries* first = AddBar("B1");
    TBarSeries* second = AddBar("B2");
    auto page = Page(first);
    ASSERT_TRUE(TabShown(*page, page->TheTabSheet));
    EXPECT_EQ(TStackingEditor::Made, 1);
    QWidget* stack = page->PageByCaption("Stack");
    ASSERT_NE(stack, nullptr);
    // The stub asks for position 1, straight after the first tab.
    EXPECT_EQ(page->PageSeries->indexOf(stack), 1);
    TDuvEditorForm* editor = page->SeriesEditor();

    page->RefreshSeries();  // the same series chosen again
    // Still one made and the same pointer below: choosing the series already shown must not
    // rebuild its editor.
    EXPECT_EQ(TStackingEditor::Made, 1);
    EXPECT_EQ(page->SeriesEditor(), editor);

    // The open tab belongs to the first bar's editor, which goes when the series changes. The page
    // has to find the second editor's tab by its caption.
    page->PageSeries->setCurrentWidget(stack);
    page->SetEditedSeries(second);
    page->RefreshSeries();
    EXPECT_EQ(TStackingEditor::Made, 2);
    EXPECT_EQ(page->ActivePageCaption(), "Stack");
    EXPECT_EQ(page->SeriesEditor()->Tag(), second);
    // One "Stack" page: the first editor's went with it.
    int stacks = 0;
    // A comparison adds 1 for each matching tab, which would show a page left over from the first
    // editor.
    for (int i = 0; i < page->PageSeries->count(); ++i) stacks += page->PageSeries->tabText(i) == "Stack";
    EXPECT_EQ(stacks, 1);
}

// ---------------------------------------------------------------- the host

TEST_F(SeriesTab, InsertEditorTabEmbedsInsideTheSeriesPageAndMakesAFormOutside)
{
    TLineSeries* line = AddLine("Alpha");
    auto page = Page(line);
    // InsertEditorTab is static and gets only a widget, so it has to find the series page from
    // where that widget sits. The tab sheet serves when the series has no editor of its own.
    TDuvEditorForm* inside = TFormDuvSeries::InsertEditorTab(page->SeriesEditor() ? static_cast<QWidget*>(page->SeriesEditor())
                                                                                  : page->TheTabSheet,
                                                             &CreateEditorFormOf<TDuvEditorForm>, line, "Extra", 2);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(page->PageSeries->tabText(2).toStdString(), "Extra");
    EXPECT_EQ(inside->parentWidget(), page->PageSeries->widget(2));
    EXPECT_EQ(inside->Tag(), line);
    EXPECT_EQ(inside->Align(), alClient);

    QWidget caller;
    const int pages = page->PageSeries->count();
    // This caller is not inside a series page. The form then becomes the caller's child, takes the
    // caption as its window title and is left hidden.
    TDuvEditorForm* outside = TFormDuvSeries::InsertEditorTab(&caller, &CreateEditorFormOf<TDuvEditorForm>, line, "Alone", 0);
    EXPECT_EQ(outside->parentWidget(), &caller);
    EXPECT_EQ(outside->windowTitle().toStdString(), "Alone");
    EXPECT_EQ(outside->Tag(), line);
    EXPECT_FALSE(outside->isVisible());
    // The page shown earlier must not gain a tab from a call that had nothing to do with it.
    EXPECT_EQ(page->PageSeries->count(), pages);
}

// ---------------------------------------------------------------- General

TEST_F(SeriesTab, TheGeneralControlsLoadAndWriteTheirProperties)
{
    // Point and comma trade places for this test. The series keeps "#,##0.###" while the control
    // shows "#.##0,###", which proves the conversion on loading, and the writes below prove it on
    // the way back.
    const ScopedFormatSettings locale(SwappedFormatSettings());
    TLineSeries* line = AddLine("Alpha");
    line->SetDepth(12);
    line->SetValueFormat("#,##0.###");
    line->SetPercentFormat("##0.## %");
    line->SetShowInLegend(false);
    line->SetLegendTitle("In legend");
    line->SetCursor(crCross);
    // Only the X values hold dates, so the X and Y boxes must load differently.
    line->XValues()->SetDateTime(true);
    auto page = Page(line);
    Enter(*page, page->TabGeneral);
    EXPECT_FALSE(page->CBDepth->isChecked());
    EXPECT_EQ(page->EDepth->value(), 12);
    EXPECT_EQ(page->CBFormat->currentText().toStdString(), "#.##0,###");
    EXPECT_EQ(page->EPercentFormat->text().toStdString(), "##0,## %");
    EXPECT_FALSE(page->Built().Get<QCheckBox>("CBShowInLegend")->isChecked());
    EXPECT_EQ(page->Built().Get<QLineEdit>("ELegendText")->text().toStdString(), "In legend");
    EXPECT_EQ(page->CBCursor->currentText().toStdString(), CursorName(crCross));
    EXPECT_TRUE(page->Built().Get<QCheckBox>("CBXDateTime")->isChecked());
    EXPECT_FALSE(page->Built().Get<QCheckBox>("CBYDateTime")->isChecked());
    EXPECT_FALSE(page->CBZDateTime->isVisibleTo(page.get()));
    // An untouched line series shows row 1 of the horizontal list and row 0 of the vertical one.
    // The writes below pick other rows: 0 for the top axis and 2 for both vertical axes.
    EXPECT_EQ(page->CBHorizAxis->currentIndex(), 1);
    EXPECT_EQ(page->CBVertAxis->currentIndex(), 0);

    // The rows run in order on one page and one series. "Depth auto" leaves -1 before a depth is
    // typed, and the single click on the legend box turns it on because the series was loaded with
    // it off.
    const struct {
        const char* Name;
        std::function<void(TFormDuvSeries&)> Act;
        std::function<bool(TLineSeries&)> Holds;
    } writes[] = {
        {"depth auto", [](TFormDuvSeries& p) { p.CBDepth->click(); }, [](TLineSeries& s) { return s.Depth == -1; }},
        {"depth typed", [](TFormDuvSeries& p) { p.EDepth->setValue(30); },
         [](TLineSeries& s) { return s.Depth == 30; }},
        {"value format", [](TFormDuvSeries& p) { p.CBFormat->setCurrentText("0,00"); },
         [](TLineSeries& s) { return s.ValueFormat() == "0.00"; }},
        {"percent format",
         [](TFormDuvSeries& p) {
             // setText emits no textEdited, the signal of a user's typing, so the handler is
             // called directly.
             p.EPercentFormat->setText("0,0 %");
             p.EPercentFormatChange();
         },
         [](TLineSeries& s) { return s.PercentFormat() == "0.0 %"; }},
        {"top axis", [](TFormDuvSeries& p) { p.CBHorizAxis->setCurrentIndex(0); p.CBHorizAxisChange(); },
         [](TLineSeries& s) { return s.HorizAxis() == aTopAxis; }},
        {"both vertical", [](TFormDuvSeries& p) { p.CBVertAxis->setCurrentIndex(2); p.CBVertAxisChange(); },
         [](TLineSeries& s) { return s.VertAxis() == aBothVertAxis; }},
        {"y date time", [](TFormDuvSeries& p) { p.Built().Get<QCheckBox>("CBYDateTime")->click(); },
         [](TLineSeries& s) { return s.YValues()->DateTime(); }},
        {"legend hidden then shown", [](TFormDuvSeries& p) { p.Built().Get<QCheckBox>("CBShowInLegend")->click(); },
         [](TLineSeries& s) { return s.ShowInLegend(); }},
        {"legend text",
         [](TFormDuvSeries& p) {
             // Real key presses this time; selecting the old text first lets "Other" replace it
             // instead of being added to it.
             p.Built().Get<QLineEdit>("ELegendText")->selectAll();
             QTest::keyClicks(p.Built().Get<QLineEdit>("ELegendText"), "Other");
         },
         [](TLineSeries& s) { return s.LegendTitle() == "Other"; }},
        {"cursor",
         [](TFormDuvSeries& p) {
             // A choice made from code emits no activated signal, so the handler is called by hand
             // here as well.
             p.CBCursor->setCurrentText(QString::fromStdString(CursorName(crHandPoint)));
             p.CBCursorChange();
         },
         [](TLineSeries& s) { return s.Cursor() == crHandPoint; }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.Name);
        w.Act(*page);
        EXPECT_TRUE(w.Holds(*line));
    }
}

// A custom axis is captioned with its index among all custom axes, not with its place in the
// combo. Axes 0 and 2 are vertical, so they fill rows 3 and 4 after the three fixed entries, and
// axis 1 is row 3 of the horizontal list.
TEST_F(SeriesTab, TheAxisCombosListTheCustomAxesOfTheirDirection)
{
    TLineSeries* line = AddLine("Alpha");
    TChartAxis* vertical = static_cast<TChartAxis*>(chart->CustomAxes()->Add());
    TChartAxis* horizontal = static_cast<TChartAxis*>(chart->CustomAxes()->Add());
    // Add() gives a vertical axis; this one is turned so that it splits the two vertical ones in
    // the index order.
    horizontal->SetHorizontal(true);
    TChartAxis* vertical2 = static_cast<TChartAxis*>(chart->CustomAxes()->Add());
    auto page = Page(line);
    Enter(*page, page->TabGeneral);
    ASSERT_EQ(page->CBVertAxis->count(), 5);
    EXPECT_EQ(page->CBVertAxis->itemText(3).toStdString(), "Custom  0");
    EXPECT_EQ(page->CBVertAxis->itemText(4).toStdString(), "Custom  2");
    ASSERT_EQ(page->CBHorizAxis->count(), 4);
    EXPECT_EQ(page->CBHorizAxis->itemText(3).toStdString(), "Custom  1");

    page->CBVertAxis->setCurrentIndex(4);
    page->CBVertAxisChange();
    EXPECT_EQ(line->VertAxis(), aCustomVertAxis);
    // Row 4 must lead to axis 2. Simply subtracting the three fixed rows would give axis 1, which
    // is horizontal.
    EXPECT_EQ(line->CustomVertAxis(), vertical2);
    page->CBHorizAxis->setCurrentIndex(3);
    page->CBHorizAxisChange();
    EXPECT_EQ(line->CustomHorizAxis(), horizontal);
    // Loaded again, the combos show the custom axes.
    Enter(*page, page->TabMarks);
    Enter(*page, page->TabGeneral);
    EXPECT_EQ(page->CBVertAxis->currentIndex(), 4);
    EXPECT_EQ(page->CBHorizAxis->currentIndex(), 3);
    (void)vertical;
}

TEST_F(SeriesTab, SortingByTextAndByAValueListOrdersThePoints)
{
    // Starts empty, so the three points below come in an order that is sorted neither by label nor
    // by value.
    TBarSeries* bar = AddBar("B", 0);
    bar->AddPointY(3, "b");
    bar->AddPointY(1, "C");
    bar->AddPointY(2, "a");
    // With the X list's order cleared nothing sorts the points, which is what row 0 of the sort
    // list stands for.
    bar->XValues()->SetOrder(loNone);
    auto page = Page(bar);
    Enter(*page, page->TabGeneral);
    EXPECT_EQ(page->CBSortBy->currentIndex(), 0);
    EXPECT_FALSE(page->CBSortOrder->isEnabled());
    EXPECT_FALSE(page->CBCaseSensitive->isEnabled());
    // Joins the labels in point order, so one string shows the whole arrangement.
    auto labels = [bar] {
        std::string text;
        for (int i = 0; i < bar->PointCount(); ++i) text += bar->Labels().GetLabelText(i);
        return text;
    };
    // By character code C is 67, a is 97 and b is 98, which gives "Cab" ascending. With the
    // case-sensitive box checked the letters count first, which gives "abC".
    const struct {
        const char* Name;
        int Order;
        bool CaseSensitive;
        const char* Labels;
    } cases[] = {
        // Case sensitive: letters first, case breaking ties; otherwise the plain character codes.
        {"ascending, case sensitive", 0, true, "abC"},
        {"descending, case sensitive", 1, true, "Cba"},
        {"ascending", 0, false, "Cab"},
        {"descending", 1, false, "baC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        page->CBSortOrder->setCurrentIndex(c.Order);
        // Row 0 of this list is no sorting, row 1 is the text, and the value lists follow from row
        // 2.
        page->CBSortBy->setCurrentIndex(1);
        page->CBSortByChange();
        EXPECT_TRUE(page->CBCaseSensitive->isEnabled());
        // A click toggles, so it is made only when the box differs from what the row wants.
        if (page->CBCaseSensitive->isChecked() != c.CaseSensitive) page->CBCaseSensitive->click();
        EXPECT_EQ(bar->Labels().CaseSensitive(), c.CaseSensitive);
        EXPECT_EQ(labels(), c.Labels);
    }
    // A named value list: the points follow its order.
    const int yItem = page->CBSortBy->findText(QString::fromStdString(bar->YValues()->Name()));
    ASSERT_GE(yItem, 2);
    page->CBSortOrder->setCurrentIndex(1);
    page->CBSortBy->setCurrentIndex(yItem);
    page->CBSortByChange();
    EXPECT_EQ(bar->YValues()->Order(), loDescending);
    // Sorting by Y must not give X an order as well.
    EXPECT_EQ(bar->XValues()->Order(), loNone);
    EXPECT_DOUBLE_EQ(bar->YValues()->GetValueAt(0), 3);
    EXPECT_DOUBLE_EQ(bar->YValues()->GetValueAt(2), 1);
    EXPECT_FALSE(page->CBCaseSensitive->isEnabled());
    page->CBSortBy->setCurrentIndex(0);
    page->CBSortByChange();
    // Going back to no sorting clears the list's order and switches the direction combo off again.
    EXPECT_EQ(bar->YValues()->Order(), loNone);
    EXPECT_FALSE(page->CBSortOrder->isEnabled());
}

TEST_F(SeriesTab, TheFormatAndCursorButtonsWriteWhatTheirEditorsAnswer)
{
    TLineSeries* line = AddLine("Alpha");
    auto page = Page(line);
    Enter(*page, page->TabGeneral);
    std::string composed;
    // The click further down opens a modal dialog and does not return until it closes. A zero
    // timer started first fires inside the dialog's own event loop and can work its controls.
    QTimer::singleShot(0, [&composed] {
        auto* editor = dynamic_cast<TFormatEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->CBThousands->setChecked(true);
        editor->EDecimals->setValue(2);
        composed = editor->Compose();
        editor->BOK->click();
    });
    page->Button1->click();
    // A failed ASSERT in the timer's function leaves only that function, so an empty string here
    // tells that the dialog was not reached.
    ASSERT_FALSE(composed.empty());
    EXPECT_EQ(line->ValueFormat(), composed);
    EXPECT_EQ(page->CBFormat->currentText().toStdString(), composed);
    QTimer::singleShot(0, [] {
        auto* editor = dynamic_cast<TFormatEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->BCancel->click();
    });
    // Read before the dialog opens, so Cancel can be compared with whatever the default is.
    const std::string percent = line->PercentFormat();
    page->Button2->click();
    EXPECT_EQ(line->PercentFormat(), percent);  // cancelled
    QTimer::singleShot(0, [] {
        auto* editor = dynamic_cast<TMouseCursorEdit*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->CBCursor->setCurrentIndex(editor->CBCursor->findText(QString::fromStdString(CursorName(crHandPoint))));
        // This dialog is just closed, with no OK pressed, and the cursor chosen in it still
        // reaches the series.
        editor->close();
    });
    page->SpeedButton1->click();
    EXPECT_EQ(line->Cursor(), crHandPoint);
    EXPECT_EQ(page->CBCursor->currentText().toStdString(), CursorName(crHandPoint));
}

TEST_F(SeriesTab, TheLegendPictureAndHoverPagesAreMadeOnTheirFirstVisit)
{
    TLineSeries* line = AddLine("Alpha");
    auto page = Page(line);
    Enter(*page, page->TabGeneral);
    EXPECT_EQ(page->LegendPictureEditor(), nullptr);
    EXPECT_EQ(page->HoverEditor(), nullptr);
    page->PageControl1->setCurrentWidget(page->TabLegend);
    ASSERT_NE(page->LegendPictureEditor(), nullptr);
    EXPECT_EQ(page->LegendPictureEditor()->Picture(), line->GetLegend()->GetPicture());
    // The picture editor is embedded here without its bounds page.
    EXPECT_FALSE(page->LegendPictureEditor()->PageControl1->isTabVisible(
        page->LegendPictureEditor()->PageControl1->indexOf(page->LegendPictureEditor()->TabBounds)));
    page->PageControl1->setCurrentWidget(page->TabHover);
    ASSERT_NE(page->HoverEditor(), nullptr);
    EXPECT_EQ(page->HoverEditor()->Shape(), line->GetSelected()->Hover());
    // Kept to compare after the second visit, which must show the same editor and not a new one.
    TBackImageEditor* legend = page->LegendPictureEditor();
    page->PageControl1->setCurrentWidget(page->TabLegend);
    EXPECT_EQ(page->LegendPictureEditor(), legend);
}

// ---------------------------------------------------------------- Marks

TEST_F(SeriesTab, TheMarksControlsLoadAndWriteTheirProperties)
{
    // The numbers differ from one another, 3, 90, 14, 5 and 11, so a control bound to the wrong
    // property shows up.
    TLineSeries* line = AddLine("Alpha");
    TSeriesMarks& marks = line->Marks();
    marks.SetStyle(smsPercent);
    marks.SetClip(true);
    marks.SetDrawEvery(3);
    marks.SetMarksAngle(90);
    marks.Callout().SetLength(14);
    marks.Callout().SetDistance(5);
    marks.Callout().SetArrowHead(ahSolid);
    marks.Callout().SetArrowHeadSize(11);
    auto page = Page(line);
    Enter(*page, page->TabMarks);
    // A row of the style list is the number of its enum value, so the two convert by a cast.
    EXPECT_EQ(page->RGMarkStyle->currentIndex(), static_cast<int>(smsPercent));
    EXPECT_TRUE(page->Built().Get<QCheckBox>("CBMarkClip")->isChecked());
    EXPECT_EQ(page->Built().Get<QSpinBox>("EMarksEvery")->value(), 3);
    EXPECT_EQ(page->Built().Get<QSlider>("TBAngle")->value(), 90);
    EXPECT_EQ(page->LAngle->text().toStdString(), "90");
    EXPECT_EQ(page->Built().Get<QSpinBox>("SEArrowLength")->value(), 14);
    EXPECT_EQ(page->Built().Get<QSpinBox>("EArrowDist")->value(), 5);
    EXPECT_EQ(page->Built().Get<QComboBox>("CBHead")->currentIndex(), static_cast<int>(ahSolid));
    EXPECT_EQ(page->Built().Get<QSpinBox>("Edit1")->value(), 11);

    // Each row pairs a box's name with the getter of the property it should write. The getters
    // capture nothing, so plain function pointers do.
    const struct {
        const char* Name;
        const char* Box;
        bool (*Get)(const TSeriesMarks&);
    } boxes[] = {
        {"clip", "CBMarkClip", [](const TSeriesMarks& m) { return m.Clip(); }},
        {"on top", "CBOnTop", [](const TSeriesMarks& m) { return m.OnTop(); }},
        {"soft clip", "CBSoftClip", [](const TSeriesMarks& m) { return m.SoftClip(); }},
        {"transparent", "CBTransparent", [](const TSeriesMarks& m) { return m.Transparent(); }},
        {"auto position", "CBAutoPos", [](const TSeriesMarks& m) { return m.AutoPosition(); }},
        {"series transparency", "CBSeriesTransp",
         [](const TSeriesMarks& m) { return m.UseSeriesTransparency(); }},
        {"font series colour", "CBFontSeriesColor",
         [](const TSeriesMarks& m) { return m.FontSeriesColor(); }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.Name);
        auto* box = page->Built().Get<QCheckBox>(b.Box);
        EXPECT_EQ(box->isChecked(), b.Get(marks));
        // Two clicks test the box in both directions and leave the property as it was found.
        box->click();
        EXPECT_EQ(box->isChecked(), b.Get(marks));
        box->click();
        EXPECT_EQ(box->isChecked(), b.Get(marks));
    }
    page->RGMarkStyle->setCurrentIndex(static_cast<int>(smsXY));
    page->RGMarkStyleClick();
    EXPECT_EQ(marks.Style(), smsXY);
    page->Built().Get<QSpinBox>("EMarksEvery")->setValue(7);
    EXPECT_EQ(marks.DrawEvery(), 7);
    // Moving the slider from code emits valueChanged, so no handler is called by hand; the label
    // beside it must follow too.
    page->Built().Get<QSlider>("TBAngle")->setValue(45);
    EXPECT_EQ(marks.MarksAngle(), 45);
    EXPECT_EQ(page->LAngle->text().toStdString(), "45");
    page->Built().Get<QSpinBox>("SEArrowLength")->setValue(20);
    // The distance may be negative, unlike a length.
    page->Built().Get<QSpinBox>("EArrowDist")->setValue(-4);
    page->Built().Get<QSpinBox>("Edit1")->setValue(6);
    page->Built().Get<QComboBox>("CBHead")->setCurrentIndex(static_cast<int>(ahLine));
    EXPECT_EQ(marks.Callout().Length(), 20);
    EXPECT_EQ(marks.Callout().Distance(), -4);
    EXPECT_EQ(marks.Callout().ArrowHeadSize(), 6);
    EXPECT_EQ(marks.Callout().ArrowHead(), ahLine);
}

// Each arrow setting writes only itself: one changed elsewhere meanwhile keeps its value.
TEST_F(SeriesTab, AnArrowSettingWritesOnlyItself)
{
    TLineSeries* line = AddLine("A");
    auto page = Page(line);
    Enter(*page, page->TabMarks);
    // The controls were loaded when the tab opened. The callout is now changed directly, so the
    // length, distance and head controls show old values.
    TMarksCallout& callout = line->Marks().Callout();
    callout.SetLength(30);
    callout.SetDistance(7);
    callout.SetArrowHead(ahSolid);
    // Adding 1 to what the box shows guarantees a change, as a spin box emits nothing when set to
    // its own value.
    page->Built().Get<QSpinBox>("Edit1")->setValue(page->Built().Get<QSpinBox>("Edit1")->value() + 1);
    // If the page wrote all its arrow controls at once, their old values would overwrite these
    // three.
    EXPECT_EQ(callout.Length(), 30);
    EXPECT_EQ(callout.Distance(), 7);
    EXPECT_EQ(callout.ArrowHead(), ahSolid);
}

// The all-series box is checked only while the marks of both series are visible. It writes to
// every series, while the own box writes to the edited one.
TEST_F(SeriesTab, AllSeriesVisibleCoversTheChartAndFollowsTheOwnBox)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    a->Marks().SetVisible(true);
    b->Marks().SetVisible(false);
    auto page = Page(a);
    Enter(*page, page->TabMarks);
    EXPECT_TRUE(page->Built().Get<QCheckBox>("CBMarksVisible")->isChecked());
    EXPECT_FALSE(page->CBAllVisible->isChecked());
    page->CBAllVisible->click();
    EXPECT_TRUE(a->Marks().Visible());
    EXPECT_TRUE(b->Marks().Visible());
    EXPECT_TRUE(page->Built().Get<QCheckBox>("CBMarksVisible")->isChecked());
    // Hiding one series is enough to uncheck the all-series box, and B keeps its marks.
    page->Built().Get<QCheckBox>("CBMarksVisible")->click();
    EXPECT_FALSE(a->Marks().Visible());
    EXPECT_TRUE(b->Marks().Visible());
    EXPECT_FALSE(page->CBAllVisible->isChecked());
    // The first click shows the marks of both series again and the second hides them all.
    page->CBAllVisible->click();
    page->CBAllVisible->click();
    EXPECT_FALSE(a->Marks().Visible());
    EXPECT_FALSE(b->Marks().Visible());
}

TEST_F(SeriesTab, MultiLineIsOfferedForExactlyTheStylesWithTwoParts)
{
    auto page = Page(AddLine("A"));
    Enter(*page, page->TabMarks);
    const std::vector<int> multi{smsLabelPercent, smsLabelValue, smsPercentTotal, smsLabelPercentTotal, smsXY};
    // Goes through every row of the list, so the styles missing from multi are tested as well as
    // those in it.
    for (int style = 0; style < page->RGMarkStyle->count(); ++style) {
        SCOPED_TRACE(page->RGMarkStyle->itemText(style).toStdString());
        page->RGMarkStyle->setCurrentIndex(style);
        page->RGMarkStyleClick();
        const bool offered = std::find(multi.begin(), multi.end(), style) != multi.end();
        EXPECT_EQ(page->Built().Get<QCheckBox>("CBMultiLine")->isEnabled(), offered);
        // Another marks setting written through its box shows every row again: the style still rules.
        page->Built().Get<QCheckBox>("CBMarkClip")->click();
        EXPECT_EQ(page->Built().Get<QCheckBox>("CBMultiLine")->isEnabled(), offered);
    }
}

TEST_F(SeriesTab, MarkChildrenAreListedAddedEditedAndDeleted)
{
    TLineSeries* line = AddLine("A");
    TSeriesMarks& marks = line->Marks();
    for (int i = 0; i < 2; ++i) marks.Children()->Add();
    // Row 1 of the layout combo, which the check below expects.
    marks.SetChildLayout(slLeftRight);
    TDuvCustomShape* first = marks.Children()->Get(0)->Shape();
    TDuvCustomShape* second = marks.Children()->Get(1)->Shape();
    auto page = Page(line);
    Enter(*page, page->TabMarks);
    page->PageControlMarks->setCurrentWidget(page->TabMarksText);
    // Row 0 stands for the marks themselves, so the list has one row more than there are children,
    // and child n is in row n + 1.
    ASSERT_EQ(page->LBChildren->count(), 3);
    EXPECT_EQ(page->LBChildren->item(1)->text().toStdString(), "Item 0");
    EXPECT_EQ(page->LBChildren->item(2)->text().toStdString(), "Item 1");
    EXPECT_EQ(page->Built().Get<QComboBox>("CBLayout")->currentIndex(), 1);
    // With row 0 chosen there is no child to delete or hide, so both controls are off.
    EXPECT_FALSE(page->BDelete->isEnabled());
    EXPECT_FALSE(page->CBMarkChildVisible->isEnabled());

    // Row 0's format page is the marks' shape editor without its children page.
    page->PageMarksItems->setCurrentWidget(page->TabMarksFormat);
    ASSERT_NE(page->MarksShapeEditor(), nullptr);
    EXPECT_EQ(page->MarksShapeEditor()->Shape(), &marks);
    EXPECT_FALSE(page->MarksShapeEditor()->PC1->isTabVisible(page->MarksShapeEditor()->PC1->indexOf(page->MarksShapeEditor()->TabChildren)));

    // A child row edits its child, with the child's own editor.
    page->LBChildren->setCurrentRow(2);
    // The format page holds one editor at a time: choosing a child row removes the marks' shape
    // editor and puts the child's in its place.
    EXPECT_EQ(page->MarksShapeEditor(), nullptr);
    ASSERT_NE(page->ChildEditor(), nullptr);
    EXPECT_EQ(page->ChildEditor()->Tag(), second);
    EXPECT_TRUE(page->BDelete->isEnabled());
    page->CBTextAlign->setCurrentIndex(1);
    page->CBTextAlignChange();
    EXPECT_EQ(dynamic_cast<TCustomTextShape*>(second)->TextAlignment(), taRightJustify);
    page->CBMarkChildVisible->click();
    // Compared with the box and not with a fixed value, so the child's initial visibility does not
    // matter.
    EXPECT_EQ(second->Visible(), page->CBMarkChildVisible->isChecked());
    page->RGMarkStyle->setCurrentIndex(static_cast<int>(smsValue));
    page->RGMarkStyleClick();
    // The style list writes to the row chosen. The marks' own style has to stay different, or the
    // write went to the parent as well.
    EXPECT_EQ(dynamic_cast<TSeriesMarkShape*>(second)->Style(), smsValue);
    EXPECT_NE(marks.Style(), smsValue);

    // The layout belongs to the marks as a whole, so it is written there even while a child row is
    // chosen.
    page->Built().Get<QComboBox>("CBLayout")->setCurrentIndex(0);
    EXPECT_EQ(marks.ChildLayout(), slTopBottom);

    page->BAdd->click();
    EXPECT_EQ(marks.Children()->Count(), 3);
    ASSERT_EQ(page->LBChildren->count(), 4);
    // Three children and row 0 make four rows, and the new child is chosen straight away in the
    // last one.
    EXPECT_EQ(page->LBChildren->currentRow(), 3);
    EXPECT_EQ(page->LBChildren->item(3)->text().toStdString(), "Item 2");

    // The second row stands for the first child: only that one goes.
    page->LBChildren->setCurrentRow(1);
    // The deletion asks first, so the answer must be waiting before the click.
    ui.Push(TUiAnswer::Press(mrYes));
    page->BDelete->click();
    EXPECT_EQ(ui.Log().back().Text, "Delete Item 0 ?");
    ASSERT_EQ(marks.Children()->Count(), 2);
    EXPECT_EQ(marks.Children()->Get(0)->Shape(), second);
    ASSERT_EQ(page->LBChildren->count(), 3);
    // Captions are not renumbered: the child now at index 0 still reads "Item 1". The selection
    // stays on row 1, which now means that child.
    EXPECT_EQ(page->LBChildren->item(1)->text().toStdString(), "Item 1");
    EXPECT_EQ(page->LBChildren->currentRow(), 1);
    (void)first;
}

TEST_F(SeriesTab, TheSymbolMarginsAndArrowPagesAreMadeOnTheirFirstVisit)
{
    TLineSeries* line = AddLine("A");
    auto page = Page(line);
    Enter(*page, page->TabMarks);
    EXPECT_EQ(page->SymbolEditor(), nullptr);
    page->PageControlMarks->setCurrentWidget(page->TabSymbol);
    ASSERT_NE(page->SymbolEditor(), nullptr);
    EXPECT_EQ(page->SymbolEditor()->Shape(), line->Marks().GetSymbol());
    // A symbol has its font page hidden in this use of the shape editor.
    EXPECT_FALSE(page->SymbolEditor()->PC1->isTabVisible(page->SymbolEditor()->PC1->indexOf(page->SymbolEditor()->TabFont)));
    page->PageControlMarks->setCurrentWidget(page->TabMargins);
    ASSERT_NE(page->MarginsEditor(), nullptr);
    EXPECT_EQ(page->MarginsEditor()->Margins(), line->Marks().Margins());
    // The arrow pages sit one level deeper, inside this tab, so it has to be opened before any of
    // them.
    page->PageControlMarks->setCurrentWidget(page->TabSheet2);
    page->PageArrows->setCurrentWidget(page->TabArrowBorder);
    ASSERT_NE(page->ArrowPenEditor(), nullptr);
    EXPECT_EQ(page->ArrowPenEditor()->Pen(), &line->Marks().Callout().Arrow());
    // The pointer editor registered by name edits the callout.
    page->PageArrows->setCurrentWidget(page->TabArrowPointer);
    ASSERT_NE(page->PointerEditor(), nullptr);
    // The cast makes both sides the same base pointer, so the comparison is of like addresses.
    EXPECT_EQ(page->PointerEditor()->Tag(), static_cast<TPersistent*>(&line->Marks().Callout()));
}

// Every part editor of the General and Marks tabs, once visited on one series, edits the
// next series chosen, and never the first one after it is freed.
TEST_F(SeriesTab, PartEditorsFollowTheChosenSeriesAndNeverReadOneFreed)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    auto page = Page(a);
    // Opens every tab that holds a part editor. The first walk makes the editors and the second
    // one, after the change of series, must show them bound to the new one.
    const auto visitAll = [&page] {
        Enter(*page, page->TabGeneral);
        page->PageControl1->setCurrentWidget(page->TabLegend);
        page->PageControl1->setCurrentWidget(page->TabHover);
        Enter(*page, page->TabMarks);
        page->PageControlMarks->setCurrentWidget(page->TabSymbol);
        page->PageControlMarks->setCurrentWidget(page->TabMargins);
        page->PageControlMarks->setCurrentWidget(page->TabSheet2);
        page->PageArrows->setCurrentWidget(page->TabArrowBorder);
        page->PageArrows->setCurrentWidget(page->TabArrowPointer);
    };
    visitAll();
    ASSERT_NE(page->HoverEditor(), nullptr);
    ASSERT_NE(page->ArrowPenEditor(), nullptr);
    page->SetEditedSeries(b);
    page->RefreshSeries();
    // A is freed after the page has moved on, so an editor still holding one of A's parts would
    // touch freed memory in the walk that follows.
    FreeComponent(a);
    visitAll();
    struct Part {
        const char* Name;
        TDuvEditorForm* Editor;
        TPersistent* Edited;
    };
    // Filled after the second walk, so it holds the editors as they stand for B.
    const Part parts[] = {
        {"legend picture", page->LegendPictureEditor(), b->GetLegend()->GetPicture()},
        {"hover", page->HoverEditor(), b->GetSelected()->Hover()},
        {"symbol", page->SymbolEditor(), b->Marks().GetSymbol()},
        {"margins", page->MarginsEditor(), b->Marks().Margins()},
        {"arrow pen", page->ArrowPenEditor(), &b->Marks().Callout().Arrow()},
        {"pointer", page->PointerEditor(), &b->Marks().Callout()},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.Name);
        ASSERT_NE(part.Editor, nullptr);
        EXPECT_EQ(part.Editor->Tag(), part.Edited);
        EXPECT_TRUE(part.Editor->isEnabled());
    }
    // A change in the arrow pen editor reaches the series shown.
    page->PageControlMarks->setCurrentWidget(page->TabSheet2);
    page->PageArrows->setCurrentWidget(page->TabArrowBorder);
    const bool visible = b->Marks().Callout().Arrow().Visible();
    // Found by object name inside the pen editor, because only the effect on the series matters
    // here.
    page->ArrowPenEditor()->findChild<QCheckBox*>(QStringLiteral("CBVisible"))->click();
    EXPECT_NE(b->Marks().Callout().Arrow().Visible(), visible);
}

// The marks rows bound through the page's table follow the series chosen while another tab is
// open, and never write to the series shown before, alive or freed.
TEST_F(SeriesTab, BoundMarksRowsFollowTheChosenSeriesBeforeTheirTabIsShownAgain)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    auto page = Page(a);
    // Opening Marks binds its rows to A, and moving to General leaves them bound but out of sight.
    Enter(*page, page->TabMarks);
    Enter(*page, page->TabGeneral);
    // Moves the page to B while Marks stays closed, so the hidden rows have to be rebound by this
    // call and not by a later visit.
    page->RefreshControls(b);
    auto* clipped = page->findChild<QCheckBox*>(QStringLiteral("CBMarkClip"));
    ASSERT_NE(clipped, nullptr);
    const bool before = a->Marks().Clip();
    clipped->click();
    // A is compared with its own earlier value, and B with the box, which shows where the click
    // was written.
    EXPECT_EQ(a->Marks().Clip(), before);
    EXPECT_EQ(b->Marks().Clip(), clipped->isChecked());
    FreeComponent(a);
    clipped->click();  // a write to the freed series is what the sanitizer build reports
    EXPECT_EQ(b->Marks().Clip(), clipped->isChecked());
}

// The "Text" list shows the children of the series shown, however many the one before had.
TEST_F(SeriesTab, TheMarkChildrenListIsRefilledForEachSeries)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    // A gets two children and B one, so rows left over from A would be counted.
    for (int i = 0; i < 2; ++i) a->Marks().Children()->Add();
    b->Marks().Children()->Add();
    auto page = Page(a);
    Enter(*page, page->TabMarks);
    page->PageControlMarks->setCurrentWidget(page->TabMarksText);
    ASSERT_EQ(page->LBChildren->count(), 3);
    // Row 2 does not exist for B, so a selection carried over from A would point past the end of
    // its list.
    page->LBChildren->setCurrentRow(2);
    page->SetEditedSeries(b);
    page->RefreshSeries();
    Enter(*page, page->TabMarks);
    page->PageControlMarks->setCurrentWidget(page->TabMarksText);
    // Row 0 for the marks and one row for B's only child.
    ASSERT_EQ(page->LBChildren->count(), 2);
    EXPECT_EQ(page->LBChildren->item(1)->text().toStdString(), "Item 0");
    page->LBChildren->setCurrentRow(1);
    page->PageMarksItems->setCurrentWidget(page->TabMarksFormat);
    ASSERT_NE(page->ChildEditor(), nullptr);
    EXPECT_EQ(page->ChildEditor()->Tag(), b->Marks().Children()->Get(0)->Shape());
    ui.Push(TUiAnswer::Press(mrYes));
    page->BDelete->click();
    EXPECT_EQ(b->Marks().Children()->Count(), 0);
    // The deletion must take B's child and leave both of A's, although A was the series shown
    // before.
    EXPECT_EQ(a->Marks().Children()->Count(), 2);
    EXPECT_EQ(page->LBChildren->count(), 1);

    // The first "+" on a series without children adds one row, not two.
    page->BAdd->click();
    EXPECT_EQ(b->Marks().Children()->Count(), 1);
    EXPECT_EQ(page->LBChildren->count(), 2);
}

// ---------------------------------------------------------------- marks looks

TEST_F(SeriesTab, TheMarksGalleryOffersDefaultAndSixLooksOnTheSeriesFirstPoint)
{
    const struct {
        const char* Name;
        int Points;
        double Value;
        const char* Label;
    } cases[] = {{"with points", 3, 1, "P0"}, {"empty", 0, 123, "Text"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBarSeries* bar = AddBar(std::string("B") + std::to_string(c.Points), c.Points);
        auto page = Page(bar);
        Enter(*page, page->TabMarks);
        page->PageControlMarks->setCurrentWidget(page->TabMarksGallery);
        TChartGalleryPanel* gallery = page->MarksGallery;
        // The default look and six others, one small chart for each.
        ASSERT_EQ(gallery->Charts().Count(), 7);
        const char* titles[] = {"Default", "Business", "Cream", "Ocean", "Dark", "Hot", "Wine"};
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(titles[i]);
            TGalleryChart* shown = gallery->GetChart(i);
            EXPECT_EQ(shown->Title()->Lines().Strings(0), titles[i]);
            ASSERT_EQ(shown->CountSeries(), 1);
            auto* point = dynamic_cast<TPointSeries*>(shown->GetSeries(0));
            ASSERT_NE(point, nullptr);
            EXPECT_EQ(point->SeriesColor(), clSilver);
            // The pointer is hidden, so the picture shows the mark alone.
            EXPECT_FALSE(point->Pointer().Visible());
            EXPECT_TRUE(point->Marks().Visible());
            ASSERT_EQ(point->PointCount(), 1);
            EXPECT_DOUBLE_EQ(point->GetMandatoryValue(0), c.Value);
            EXPECT_EQ(point->Labels().GetLabelText(0), c.Label);
            EXPECT_FALSE(shown->View3D());
        }
        // Nothing has been chosen yet, so the series' own look is the one selected.
        EXPECT_EQ(gallery->SelectedChart, gallery->GetChart(0));
        page.reset();
        FreeComponent(bar);
    }
}

TEST_F(SeriesTab, ChoosingALookCopiesItsMarksAndKeepsTheirVisibility)
{
    TBarSeries* bar = AddBar("B");
    // The marks start hidden, so a look that copied its own visibility would turn them on.
    bar->Marks().SetVisible(false);
    auto page = Page(bar);
    Enter(*page, page->TabMarks);
    page->PageControlMarks->setCurrentWidget(page->TabMarksGallery);
    TChartGalleryPanel* gallery = page->MarksGallery;
    // Index 5 counts "Default" as 0, so the same look is template 4 in ChartMarks().
    page->MarksGallery->SelectChart(gallery->GetChart(5));  // "Hot"
    page->MarksGalleryChange();
    TSeriesMarks& marks = bar->Marks();
    EXPECT_FALSE(marks.Visible());
    EXPECT_EQ(marks.RoundSize(), 14);
    EXPECT_EQ(marks.Font()->Color(), 159);
    EXPECT_EQ(marks.Frame()->Color(), 33023);
    ASSERT_NE(marks.PeekGradient(), nullptr);
    EXPECT_TRUE(marks.PeekGradient()->Visible());
    // Three colours spread evenly put the middle one at 0.5.
    ASSERT_EQ(marks.PeekGradient()->PeekColors()->Count(), 3);
    EXPECT_DOUBLE_EQ(marks.PeekGradient()->PeekColors()->Stop(1)->Offset(), 0.5);
    // A later visit shows the series' marks as they are now in "Default".
    page->PageControlMarks->setCurrentWidget(page->TabSheet1);
    page->PageControlMarks->setCurrentWidget(page->TabMarksGallery);
    auto* first = static_cast<TChartSeries*>(gallery->GetChart(0)->GetSeries(0));
    EXPECT_EQ(first->Marks().RoundSize(), 14);
    // The series' marks are still hidden, but the gallery shows them regardless, as a hidden mark
    // could not be judged.
    EXPECT_TRUE(first->Marks().Visible());
}

// The six active templates match the six looks the gallery offers beside "Default". The order
// matters, as the checks below reach looks by index.
TEST_F(SeriesTab, TheLookTemplatesAreNineBarSeriesWithSixActive)
{
    auto page = Page(AddLine("A"));
    TCustomChart* looks = page->ChartMarks();
    ASSERT_EQ(looks->CountSeries(), 9);
    int active = 0;
    for (int i = 0; i < 9; ++i) {
        EXPECT_NE(dynamic_cast<TBarSeries*>(looks->GetSeries(i)), nullptr);
        EXPECT_TRUE(looks->GetSeries(i)->HiddenFromLists);
        // Active() counts as 1 or 0 here, so the sum is the number of active templates.
        active += looks->GetSeries(i)->Active();
    }
    EXPECT_EQ(active, 6);
    auto& wine = static_cast<TChartSeries*>(looks->GetSeries(5))->Marks();
    EXPECT_EQ(wine.RoundSize(), 23);
    ASSERT_EQ(wine.PeekGradient()->PeekColors()->Count(), 4);
    // Four colours lie at 0, 1/3, 2/3 and 1 when spread evenly, so the second is at a third,
    // compared with a small tolerance for rounding.
    EXPECT_NEAR(wine.PeekGradient()->PeekColors()->Stop(1)->Offset(), 1.0 / 3, 1e-9);
    auto& hot = static_cast<TChartSeries*>(looks->GetSeries(4))->Marks();
    EXPECT_EQ(hot.Font()->Name(), "Tahoma");
}

// ---------------------------------------------------------------- data source

TEST_F(SeriesTab, EnteringDataSourceSelectsTheStyleOfTheSeries)
{
    TLineSeries* feeder = AddLine("Feeder");
    // "Random" holds only while the sample values are untouched; changing one point makes the
    // series "Manual". So does everything that has neither a function nor another series behind
    // it, even an empty series.
    const struct {
        const char* Name;
        std::function<void(TLineSeries&)> Prepare;
        const char* Style;
    } cases[] = {
        {"function", [](TLineSeries& s) { s.SetFunction(new TAddDuvFunction(s.Owner())); }, "Function"},
        {"points written by the program", [](TLineSeries&) {}, "Manual"},
        {"sample values", [](TLineSeries& s) { s.FillSampleValues(5); }, "Random"},
        {"sample values, one changed by the program", [](TLineSeries& s) { s.FillSampleValues(5); s.YValues()->SetValueAt(2, 7); }, "Manual"},
        {"points typed in", [](TLineSeries& s) { s.ManualData = true; }, "Manual"},
        {"points of its own, as read from a file", [](TLineSeries& s) { s.DataLoaded = true; }, "Manual"},
        {"empty", [](TLineSeries& s) { s.ClearPoints(); }, "Manual"},
        {"another series", [feeder](TLineSeries& s) { s.SetDataSource(feeder); }, "Series"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // c refers to an element of the array, so the subtraction gives its index and the names
        // run from L0 to L7.
        TLineSeries* line = AddLine(std::string("L") + std::to_string(&c - cases));
        c.Prepare(*line);
        auto page = Page(line);
        Enter(*page, page->TabDataSource);
        EXPECT_EQ(page->CBDataSourcestyle->currentText().toStdString(), c.Style);
        page.reset();
        FreeComponent(line);
    }
}

TEST_F(SeriesTab, ChangingTheStyleChangesTheSeriesSource)
{
    TLineSeries* feeder = AddLine("Feeder");
    TLineSeries* line = AddLine("L");
    // The source is set before the page exists, so the style has to be worked out on entering the
    // tab.
    line->SetDataSource(feeder);
    auto page = Page(line);
    Enter(*page, page->TabDataSource);
    ASSERT_EQ(page->CBDataSourcestyle->currentText().toStdString(), "Series");
    EXPECT_TRUE(page->PanelSeriesSource->isVisibleTo(page.get()));
    EXPECT_EQ(page->CBSeriesSource->currentText().toStdString(), "Feeder");
    EXPECT_TRUE(page->BClearSource->isEnabled());
    // Nothing has been chosen differently yet, so there is nothing to apply.
    EXPECT_FALSE(page->BApplySource->isEnabled());

    page->CBDataSourcestyle->setCurrentIndex(0);  // Manual
    page->CBDataSourcestyleChange();
    EXPECT_EQ(line->DataSource(), nullptr);
    // Choosing Manual drops the other series and marks the points as the user's own.
    EXPECT_TRUE(line->ManualData);
    EXPECT_TRUE(page->ChartGrid1->isVisibleTo(page.get()));
    EXPECT_EQ(page->ChartGrid1->Series(), line);
    EXPECT_FALSE(page->PanelSeriesSource->isVisibleTo(page.get()));

    page->CBDataSourcestyle->setCurrentIndex(2);  // Series
    page->CBDataSourcestyleChange();
    // The style alone does not pick a source: the list starts with no row chosen until the user
    // takes one.
    EXPECT_EQ(page->CBSeriesSource->currentIndex(), -1);
    EXPECT_FALSE(page->BClearSource->isEnabled());
    page->CBSeriesSource->setCurrentIndex(page->CBSeriesSource->findText("Feeder"));
    page->CBSeriesSourceChange();
    // A choice in the list makes Apply available, and the series is checked for its new source
    // after the button is clicked.
    EXPECT_TRUE(page->BApplySource->isEnabled());
    page->BApplySource->click();
    EXPECT_EQ(line->DataSource(), feeder);
    EXPECT_FALSE(page->BApplySource->isEnabled());
    EXPECT_TRUE(page->BClearSource->isEnabled());
    page->BClearSource->click();
    EXPECT_EQ(line->DataSource(), nullptr);
    EXPECT_FALSE(page->BClearSource->isEnabled());

    // The source is put back directly, so that switching to Random has one to remove.
    line->SetDataSource(feeder);
    page->CBDataSourcestyle->setCurrentIndex(1);  // Random
    page->CBDataSourcestyleChange();
    EXPECT_EQ(line->DataSource(), nullptr);
    EXPECT_TRUE(page->PanelRandomSource->isVisibleTo(page.get()));
}

TEST_F(SeriesTab, RandomValuesFillTheNumberAskedAndClearGoesToManual)
{
    TLineSeries* line = AddLine("L");
    auto page = Page(line);
    Enter(*page, page->TabDataSource);
    page->CBDataSourcestyle->setCurrentIndex(1);
    page->CBDataSourcestyleChange();
    EXPECT_EQ(page->ESamples->text().toInt(), line->DefaultSampleCount());
    EXPECT_TRUE(page->CBSamplesDefault->isChecked());
    // The box can only go back to the default number, so it is disabled while that number is in
    // use.
    EXPECT_FALSE(page->CBSamplesDefault->isEnabled());

    // Remembered is what SampleCount holds after typing. Text that is no number, or a negative
    // one, is kept as 0, and Apply then fills the default number of points.
    const struct {
        const char* Name;
        std::string Typed;
        int Remembered;
        bool Default;
        int Points;
    } cases[] = {
        {"a number", "40", 40, false, 40},
        {"not a number", "forty", 0, true, line->DefaultSampleCount()},
        {"the default", std::to_string(line->DefaultSampleCount()), line->DefaultSampleCount(), true,
         line->DefaultSampleCount()},
        {"negative", "-3", 0, true, line->DefaultSampleCount()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        page->ESamples->setText(QString::fromStdString(c.Typed));
        page->ESamplesChange();
        EXPECT_EQ(line->SampleCount, c.Remembered);
        EXPECT_EQ(page->CBSamplesDefault->isChecked(), c.Default);
        EXPECT_TRUE(page->BApplyRandom->isEnabled());
        page->BApplyRandom->click();
        EXPECT_EQ(line->PointCount(), c.Points);
    }
    // The last row left the default in force and the box disabled, so another number is typed to
    // make the box usable.
    page->ESamples->setText("40");
    page->ESamplesChange();
    page->CBSamplesDefault->click();
    // The box stores the default number itself and not the 0 that unusable text leaves.
    EXPECT_EQ(line->SampleCount, line->DefaultSampleCount());
    EXPECT_EQ(page->ESamples->text().toInt(), line->DefaultSampleCount());
    EXPECT_FALSE(page->CBSamplesDefault->isEnabled());

    // Clearing the points also leaves the Random style, since an empty series has nothing random
    // to show.
    page->Button3->click();
    EXPECT_EQ(line->PointCount(), 0);
    EXPECT_EQ(page->CBDataSourcestyle->currentText().toStdString(), "Manual");
    EXPECT_TRUE(line->ManualData);
    EXPECT_TRUE(page->ChartGrid1->isVisibleTo(page.get()));
}

// The limit is 10000000, so 10000001 is the first number refused. The last one typed does not fit
// a 32-bit integer, and it must be refused too and not taken for text that means the default.
TEST_F(SeriesTab, AnAbsurdNumberOfRandomValuesIsRefusedAndNothingChanges)
{
    TLineSeries* line = AddLine("L", 5);
    auto page = Page(line);
    Enter(*page, page->TabDataSource);
    page->CBDataSourcestyle->setCurrentIndex(1);
    page->CBDataSourcestyleChange();
    for (const char* typed : {"10000001", "900000000", "99999999999"}) {
        SCOPED_TRACE(typed);
        page->ESamples->setText(typed);
        page->ESamplesChange();
        // The refusal is a warning that waits for OK, so each round needs its own answer.
        ui.Push(TUiAnswer::Press(mrOk));
        page->BApplyRandom->click();
        ASSERT_FALSE(ui.Log().empty());
        EXPECT_EQ(ui.Log().back().MsgType, TMsgDlgType::mtWarning);
        EXPECT_NE(ui.Log().back().Text.find("10000000"), std::string::npos);
        EXPECT_EQ(line->PointCount(), 5);
    }
    // An ordinary number still works after the refusals, so they left no lasting block.
    page->ESamples->setText("10000");
    page->ESamplesChange();
    page->BApplyRandom->click();
    EXPECT_EQ(line->PointCount(), 10000);
}

TEST_F(SeriesTab, TheFunctionStyleEmbedsTheRegisteredFunctionEditor)
{
    TLineSeries* line = AddLine("L");
    {
        // Without the registered name the style can still be chosen, but no source editor appears.
        // The inner block ends this page before the stub is registered.
        const TScopedEditorName none("TDuvFuncEditor", nullptr);
        auto page = Page(line);
        Enter(*page, page->TabDataSource);
        page->CBDataSourcestyle->setCurrentIndex(3);
        page->CBDataSourcestyleChange();
        EXPECT_EQ(page->SourceEditor(), nullptr);
    }
    // Declared before the page, so the page and its embedded stub are destroyed while the name is
    // still registered.
    const TScopedEditorName stub("TDuvFuncEditor", &CreateEditorFormOf<TStubSourceEditor>);
    auto page = Page(line);
    Enter(*page, page->TabDataSource);
    page->CBDataSourcestyle->setCurrentIndex(3);
    page->CBDataSourcestyleChange();
    ASSERT_NE(TStubSourceEditor::Last, nullptr);
    EXPECT_EQ(page->SourceEditor(), TStubSourceEditor::Last);
    // The page sets the edited series as the Tag, puts the editor into Panel2 and calls AfterEmbed
    // once.
    EXPECT_EQ(TStubSourceEditor::Last->Tag(), line);
    EXPECT_EQ(TStubSourceEditor::Last->Embedded, 1);
    EXPECT_EQ(TStubSourceEditor::Last->parentWidget(), page->Panel2);
    EXPECT_FALSE(page->ChartGrid1->isVisibleTo(page.get()));
    EXPECT_TRUE(page->Timer1->isActive());

    // A pending apply asks; Cancel keeps the page and refuses closing.
    TStubSourceEditor::Last->BApply->setEnabled(true);
    ui.Push(TUiAnswer::Press(mrCancel));
    // False means stay on the tab. Each question uses up one queued answer, so every attempt below
    // pushes its own.
    EXPECT_FALSE(page->PageSeriesChanging());
    ui.Push(TUiAnswer::Press(mrCancel));
    EXPECT_FALSE(page->CanClose());
    // Nor does the user's click on another tab leave the page.
    QTabBar* tabs = page->PageSeries->tabBar();
    ui.Push(TUiAnswer::Press(mrCancel));
    // A real mouse click on the tab bar, as a call from code would not show that the user's way
    // out is blocked too.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page->PageSeries->indexOf(page->TabGeneral)).center());
    EXPECT_EQ(page->PageSeries->currentWidget(), page->TabDataSource);
    // Cancel neither applies nor discards: the change is still pending.
    EXPECT_TRUE(TStubSourceEditor::Last->BApply->isEnabled());
    // No gives up the pending change, and leaving is then allowed.
    ui.Push(TUiAnswer::Press(mrNo));
    EXPECT_TRUE(page->PageSeriesChanging());
}

TEST_F(SeriesTab, TheSwatchShowsAndChangesTheSeriesColour)
{
    TLineSeries* line = AddLine("L");
    line->SetSeriesColor(clRed);
    auto page = Page(line);
    EXPECT_FALSE(page->PaintBox1->icon().isNull());
    ui.Push(TUiAnswer::ChooseColor(clNavy));
    page->PaintBox1->click();
    EXPECT_EQ(line->SeriesColor(), clNavy);
    // A cancelled choice must leave the colour from the first one.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::Color));
    page->PaintBox1->click();
    EXPECT_EQ(line->SeriesColor(), clNavy);
}

TEST_F(SeriesTab, ARegisteredSourceKindIsOfferedRecognisedAndEditedByItsEditor)
{
    // Registered before the page is made, as its style list is filled from the registered kinds.
    const TScopedSourceKinds kinds;
    TLineSeries* line = AddLine("L");
    // The line owns this source, which is why the page may free it when the style changes.
    auto* source = new TAskingSource(line);
    source->SetSeries(line);
    ASSERT_EQ(line->DataSource(), source);
    // New and Delete get handlers and Edit gets none, so Edit stays hidden although the source
    // asks for all three buttons.
    auto page = Page(line, [](TFormDuvSeries& p) { p.OnNewData = p.OnDeleteData = [] {}; });
    Enter(*page, page->TabDataSource);
    const int asking = page->CBDataSourcestyle->findText("Asking");
    // Manual, Random, Series and Function take rows 0 to 3, so a registered kind comes at 4 or
    // later.
    EXPECT_GE(asking, 4);
    // findText answers -1 for a text that is not in the list.
    EXPECT_LT(page->CBDataSourcestyle->findText("Refused"), 0);
    EXPECT_EQ(page->CBDataSourcestyle->currentIndex(), asking);
    ASSERT_NE(TStubSourceEditor::Last, nullptr);
    EXPECT_EQ(page->SourceEditor(), TStubSourceEditor::Last);
    EXPECT_EQ(TStubSourceEditor::Last->Tag(), line);
    EXPECT_EQ(TStubSourceEditor::Last->Embedded, 1);
    // Only the buttons that do something show.
    EXPECT_TRUE(page->NewDataButton->isVisibleTo(page.get()));
    EXPECT_FALSE(page->EditDataButton->isVisibleTo(page.get()));
    EXPECT_TRUE(page->DeleteDataButton->isVisibleTo(page.get()));
    // Manual detaches the source the series owns and frees it.
    TComponentRef<TAskingSource> watched(source);
    page->CBDataSourcestyle->setCurrentIndex(0);
    page->CBDataSourcestyleChange();
    EXPECT_EQ(line->DataSource(), nullptr);
    EXPECT_EQ(watched.Get(), nullptr);
    EXPECT_EQ(page->SourceEditor(), nullptr);
    EXPECT_FALSE(page->NewDataButton->isVisibleTo(page.get()));
}

TEST_F(SeriesTab, AGridEditTellsTheSeriesItsDataChanged)
{
    TLineSeries* line = AddLine("L");
    TLineSeries* follower = AddLine("F", 0);
    // The follower copies its points from the line, so it changes only if the line passes the news
    // on.
    follower->SetDataSource(line);
    line->ManualData = true;
    auto page = Page(line);
    Enter(*page, page->TabDataSource);
    ASSERT_EQ(page->ChartGrid1->Series(), line);
    // The Y values are in the last column for this series.
    const int yColumn = page->ChartGrid1->Model().columnCount() - 1;
    page->ChartGrid1->SetEditText(yColumn, page->ChartGrid1->Row(), "42");
    // The value is read from the follower: a grid that only stored the number in the line would
    // fail here.
    EXPECT_DOUBLE_EQ(follower->YValues()->GetValueAt(0), 42);
}

// Points typed into the Manual grid as a user types them (a value, Tab, the navigator's "+", the
// next value...) are kept, each with its value and colour, and the chart draws all of them.
TEST_F(SeriesTab, PointsTypedIntoTheManualGridAreKeptAndDrawn)
{
    TLineSeries* line = AddLine("L", 0);
    line->ManualData = true;
    auto page = Page(line);
    Enter(*page, page->TabDataSource);
    QApplication::processEvents();
    TChartGrid* grid = page->ChartGrid1;
    ASSERT_EQ(grid->Series(), line);
    ASSERT_TRUE(grid->isVisible());
    page->activateWindow();
    // Key presses go to the focused widget, and there is none until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const int headerRows = grid->Model().HeaderRowCount();
    int yColumn = -1;
    // The Y column is found by asking the model which series and value list a column belongs to,
    // so the test does not depend on how many columns come before it.
    for (int col = 0; col < grid->Model().columnCount(); ++col) {
        TChartValueList* list = nullptr;
        if (grid->Model().SeriesOfColumn(col, list) == line && list == line->YValues()) yColumn = col;
    }
    ASSERT_GE(yColumn, 0);
    grid->setFocus();
    // Data rows start after the header rows, so this is the row of the first point.
    grid->SetCurrentCell(yColumn, headerRows);
    const char* typed[] = {"5", "8", "3"};
    // The first value goes into the row already there on an empty series; each later one needs a
    // row from the navigator's insert button first.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(typed[i]);
        if (i > 0) {
            page->ChartGridNavigator1->Button(TDuvNavigateBtn::nbInsert)->click();
            QApplication::processEvents();
            // The click leaves the focus where it was; the user goes on typing into the grid.
            grid->setFocus();
            grid->SetCurrentCell(yColumn, headerRows + i);
        }
        // The keys are sent to whatever has the focus, as an open cell editor may have taken it
        // from the grid.
        QTest::keyClicks(QApplication::focusWidget(), typed[i]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(line->PointCount(), i + 1);
        // Every earlier point is checked again after each new one, so a later insert that wipes or
        // shifts an earlier value is caught at the step where it happens.
        for (int k = 0; k <= i; ++k) {
            EXPECT_FALSE(line->IsNullPoint(k)) << "point " << k << " lost";
            EXPECT_EQ(line->YValues()->GetValueAt(k), std::stod(typed[k])) << "point " << k;
            EXPECT_EQ(grid->Model().CellText(yColumn, headerRows + k), typed[k]) << "the cell of point " << k;
            EXPECT_NE(grid->Model().CellPointColor(headerRows + k), clNone) << "the colour cell of point " << k;
        }
    }
    // The chart draws the three points: the series' extent, which scales its axes, covers them.
    EXPECT_EQ(line->MinYValue(), 3);
    EXPECT_EQ(line->MaxYValue(), 8);
}

// ---------------------------------------------------------------- the road

TEST_F(SeriesTab, TheChartEditorShowsItsSelectedSeriesAndFollowsItsRemoval)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    auto form = Open();
    // Index 1 is B, the second series added.
    form->LBSeries->SetItemIndex(1);
    form->LBSeriesEditSeries();
    auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->EditedSeries(), b);
    EXPECT_EQ(page->CBSeries->currentText().toStdString(), "B");
    EXPECT_EQ(page->CBSeries->count(), 2);
    std::vector<TSeriesPageEvent> events;
    // Notes the events the page passes on. It is set after the page has loaded, so the list starts
    // empty.
    page->OnSeriesEvent = [&](TSeriesPageEvent event, TCustomChartSeries*) { events.push_back(event); };
    b->SetTitle("Bee");
    EXPECT_FALSE(events.empty());
    // After this b is a dangling pointer; the next line only compares its address and does not
    // follow it.
    FreeComponent(b);
    EXPECT_NE(page->EditedSeries(), b);
    EXPECT_NE(std::find(events.begin(), events.end(), TSeriesPageEvent::Removed), events.end());
    (void)a;
}

TEST_F(SeriesTab, RemovingTheEditedSeriesElsewhereEmptiesThePage)
{
    TLineSeries* a = AddLine("A");
    auto page = Page(a);
    Enter(*page, page->TabMarks);
    ASSERT_TRUE(page->PageSeries->isVisibleTo(page.get()));
    // The series goes while the page is open on it, so the page has to notice the removal by
    // itself.
    FreeComponent(a);
    EXPECT_EQ(page->EditedSeries(), nullptr);
    EXPECT_EQ(page->SeriesEditor(), nullptr);
    // With no series there is nothing to edit, so the whole set of tabs is hidden, not just
    // emptied.
    EXPECT_FALSE(page->PageSeries->isVisibleTo(page.get()));
    // The controls write nowhere now.
    page->Built().Get<QCheckBox>("CBMarkClip")->click();
    page->Built().Get<QSpinBox>("EMarksEvery")->setValue(9);
    page->CBOnTop->click();
}

TEST_F(SeriesTab, AddingALineSeriesInTheEditorShowsItOnTheSeriesPage)
{
    AddLine("A");
    auto form = Open();
    // The gallery opens on the standard series with the line selected: take it.
    AcceptGalleryWhenShown();
    form->BAddSeries->click();
    ASSERT_EQ(chart->CountSeries(), 2);
    // The line added by the fixture is series 0, so the new one is 1.
    auto* made = dynamic_cast<TLineSeries*>(chart->GetSeries(1));
    ASSERT_NE(made, nullptr);
    // A new line does not open its page by itself in this test, so the page is asked for.
    form->LBSeriesEditSeries();
    auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->EditedSeries(), made);
}

TEST_F(SeriesTab, AddingAFunctionInTheEditorOpensItsDataSourceForTheSourceChoice)
{
    const TScopedEditorName stub("TDuvFuncEditor", &CreateEditorFormOf<TStubSourceEditor>);
    AddLine("A");
    auto form = Open();
    // Runs inside the gallery's modal loop, which the click on BAddSeries starts.
    QTimer::singleShot(0, [] {
        auto* gallery = dynamic_cast<TDuvGallery*>(QApplication::activeModalWidget());
        ASSERT_NE(gallery, nullptr);
        // The function that is selected when the tab opens is taken as it is.
        gallery->TabTypes->setCurrentWidget(gallery->TabFunctions);
        gallery->BOK->click();
    });
    form->BAddSeries->click();
    ASSERT_EQ(chart->CountSeries(), 2);
    auto* made = dynamic_cast<TChartSeries*>(chart->GetSeries(1));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->Function(), nullptr);
    auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
    ASSERT_NE(page, nullptr);
    // Nothing here opens the series page: after adding a function the editor must go there itself,
    // and on to Data Source, because the function has no sources yet.
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabSeries);
    EXPECT_EQ(page->EditedSeries(), made);
    EXPECT_EQ(page->PageSeries->currentWidget(), page->TabDataSource);
    EXPECT_EQ(page->CBDataSourcestyle->currentText().toStdString(), "Function");
    ASSERT_NE(TStubSourceEditor::Last, nullptr);
    EXPECT_EQ(TStubSourceEditor::Last->Tag(), made);
}

// The whole road with the real function editor: "&Add..." of the gallery's average opens the
// function page on the Data Source tab; choosing the sources there and "&Apply" computes the series.
TEST_F(SeriesTab, AddingAnAverageAndChoosingItsSourcesComputesIt)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    // The points that AddLine gave are replaced with known ones. The averages are (1 + 5) / 2 = 3,
    // (2 + 6) / 2 = 4 and (3 + 7) / 2 = 5, which the loop at the end writes as 3.0 + i.
    a->ClearPoints();
    b->ClearPoints();
    for (double v : {1.0, 2.0, 3.0}) a->AddPointY(v);
    for (double v : {5.0, 6.0, 7.0}) b->AddPointY(v);
    auto form = Open();
    QTimer::singleShot(0, [] {
        auto* gallery = dynamic_cast<TDuvGallery*>(QApplication::activeModalWidget());
        ASSERT_NE(gallery, nullptr);
        gallery->TabTypes->setCurrentWidget(gallery->TabFunctions);
        gallery->BOK->click();
    });
    form->BAddSeries->click();
    ASSERT_EQ(chart->CountSeries(), 3);
    auto* made = dynamic_cast<TChartSeries*>(chart->GetSeries(2));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->Function(), nullptr);
    auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CBDataSourcestyle->currentText().toStdString(), "Function");
    auto* functions = dynamic_cast<TDuvFuncEditor*>(page->SourceEditor());
    ASSERT_NE(functions, nullptr) << "the real function editor is embedded";
    EXPECT_EQ(functions->Tag(), made);
    ASSERT_NE(functions->Chooser(), nullptr);
    // Both lines go to the chosen sources, in order, then Apply.
    TSelectListForm& chooser = *functions->Chooser();
    // A and B only: the new series is not offered as a source of itself.
    ASSERT_EQ(chooser.FromList->count(), 2);
    chooser.FromList->setCurrentRow(0);
    chooser.BRightAllClick();
    ASSERT_EQ(chooser.ToList->count(), 2);
    functions->BApply->click();
    ASSERT_EQ(made->DataSourceCount(), 2);
    // The sources must keep the order of the list.
    EXPECT_EQ(made->DataSource(0), a);
    EXPECT_EQ(made->DataSource(1), b);
    ASSERT_EQ(made->PointCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(made->YValues()->GetValueAt(i), 3.0 + i);
    // Once applied nothing is pending, so leaving the tab would not ask.
    EXPECT_FALSE(functions->BApply->isEnabled());
}

// The road to a function's option page: the MACD added from the gallery's Functions page, its
// source chosen and its periods set on its page; pandas' exponential averages judge the result.
TEST_F(SeriesTab, TheMACDSetOnItsOptionPageComputesWhatPandasComputes)
{
    TLineSeries* prices = AddLine("Prices");
    prices->ClearPoints();
    // A wave around 50 on a slow rise, with a step pattern that repeats every 7 points, so the
    // averages keep changing. X is the plain index, which the comparison uses as its key.
    for (int i = 0; i < 60; ++i) prices->AddPointXY(i, 50 + 10 * std::sin(i / 5.0) + 0.3 * i + (i % 7) * 0.45);
    auto form = Open();
    QTimer::singleShot(0, [] {
        auto* gallery = dynamic_cast<TDuvGallery*>(QApplication::activeModalWidget());
        ASSERT_NE(gallery, nullptr);
        gallery->TabTypes->setCurrentWidget(gallery->TabFunctions);
        // An exact match, so a function whose name merely contains "MACD" is not picked.
        const QList<QListWidgetItem*> found = gallery->LBFuncs->findItems("MACD", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        gallery->LBFuncs->setCurrentItem(found.front());
        gallery->BOK->click();
    });
    form->BAddSeries->click();
    ASSERT_EQ(chart->CountSeries(), 2);
    auto* made = dynamic_cast<TChartSeries*>(chart->GetSeries(1));
    ASSERT_NE(made, nullptr);
    auto* macd = dynamic_cast<TMACDFunction*>(made->Function());
    ASSERT_NE(macd, nullptr);
    auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CBDataSourcestyle->currentText().toStdString(), "Function");
    auto* functions = dynamic_cast<TDuvFuncEditor*>(page->SourceEditor());
    ASSERT_NE(functions, nullptr);
    ASSERT_FALSE(functions->PanSingle->isHidden()) << "the MACD reads one series";
    functions->CBSingle->setCurrentIndex(functions->CBSingle->findText("Prices"));
    // The option page is read only after its tab has been opened.
    functions->PageControl1->setCurrentWidget(functions->TabOptions);
    auto* options = dynamic_cast<TMACDFuncEditor*>(functions->OptionsEditor());
    ASSERT_NE(options, nullptr) << "the Options tab shows the MACD's page";
    ASSERT_TRUE(options->isVisible());
    // The old period is selected so that the typed one replaces it.
    for (auto [edit, text] : {std::pair{options->Edit1, "5"}, std::pair{options->Edit2, "10"}, std::pair{options->Edit3, "3"}}) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // One Apply writes both the chosen source and the three periods.
    functions->BApply->click();
    EXPECT_EQ(macd->Period(), 5);
    EXPECT_EQ(macd->Period2(), 10);
    EXPECT_EQ(macd->Period3(), 3);
    ASSERT_EQ(made->DataSource(), prices);

    qbtest::TempDir dir;
    const std::string path = dir.file("points.txt");
    {
        std::ofstream out(path);
        char line[100];
        for (int i = 0; i < prices->PointCount(); ++i) {
            // 17 significant digits bring a double back exactly, so the script works on the same
            // prices as the chart and the small tolerance below is fair.
            std::snprintf(line, sizeof line, "%.17g %.17g\n", prices->GetXValue(i), prices->GetYValue(i));
            out << line;
        }
    }
    // The script gets the file and the same three periods, and prints lines of curve name, x and
    // y, which are sorted into one map per curve.
    std::istringstream judged(enginetest::Run(
        {"/usr/bin/python3", qbtest::DataPath("chart/editor/macd_judge.py"), path, "5", "10", "3"}));
    std::map<std::string, std::map<double, double>> curves;
    std::string name;
    double x = 0, y = 0;
    while (judged >> name >> x >> y) curves[name][x] = y;
    const std::pair<const char*, TChartSeries*> computed[] = {
        {"macd", made}, {"signal", macd->SignalLine()}, {"histogram", macd->Histogram()}};
    for (const auto& [curve, series] : computed) {
        SCOPED_TRACE(curve);
        // All three curves have a value for each of the 60 prices, the first ones included.
        ASSERT_EQ(series->PointCount(), 60);
        for (int i = 0; i < series->PointCount(); ++i) {
            // Looking up a double as a key works because the x values are the whole numbers 0 to
            // 59, which are held exactly.
            const double at = series->GetXValue(i);
            // Checked first, because operator[] would quietly add a 0 for a missing x.
            ASSERT_TRUE(curves[curve].count(at)) << at;
            EXPECT_NEAR(series->GetYValue(i), curves[curve][at], 1e-9) << at;
        }
    }
    EXPECT_FALSE(functions->BApply->isEnabled());
}

TEST_F(SeriesTab, ARefusingSourceEditorKeepsTheChartEditorOnTheSeriesPage)
{
    const TScopedEditorName stub("TDuvFuncEditor", &CreateEditorFormOf<TStubSourceEditor>);
    TLineSeries* line = AddLine("A");
    // The function is there before the editor opens, so the Data Source tab comes up in the
    // Function style with the stub embedded.
    line->SetFunction(new TAddDuvFunction(&owner));
    auto form = Open();
    form->LBSeries->SetItemIndex(0);
    form->LBSeriesEditSeries();
    auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
    ASSERT_NE(page, nullptr);
    page->SetActiveTab(TSeriesPageTab::DataSource);
    EXPECT_EQ(page->CBDataSourcestyle->currentText().toStdString(), "Function");
    ASSERT_NE(TStubSourceEditor::Last, nullptr);
    // Makes the stub look as if it had a change to apply.
    TStubSourceEditor::Last->BApply->setEnabled(true);
    ui.Push(TUiAnswer::Press(mrCancel));
    // The question travels from the chart editor to its series page and on to the source editor.
    // Cancel there must keep the main page from changing.
    EXPECT_FALSE(form->MainPageChanging());
    ui.Push(TUiAnswer::Press(mrNo));
    EXPECT_TRUE(form->MainPageChanging());
}

// ---------------------------------------------------------------- modal use

TEST_F(SeriesTab, EditSeriesModalShowsTheSeriesAloneWithoutDataSource)
{
    TLineSeries* line = AddLine("Alpha");
    AddLine("Beta");
    // Set inside the timer's function; without the check at the end the test would pass even if no
    // dialog had opened.
    bool seen = false;
    // EditSeriesModal blocks until its window closes, so everything about the window is checked
    // from within its event loop.
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TFormDuvSeries*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        seen = true;
        EXPECT_EQ(form->windowTitle().toStdString(), "Editing Alpha");
        EXPECT_FALSE(form->PanelTop->isVisible());
        EXPECT_FALSE(form->PageSeries->isTabVisible(form->PageSeries->indexOf(form->TabDataSource)));
        // The chart has two series but the window lists just the one it was opened for.
        EXPECT_EQ(form->CBSeries->count(), 1);
        EXPECT_EQ(form->CBSeries->currentIndex(), 0);
        EXPECT_EQ(form->EditedSeries(), line);
        EXPECT_EQ(form->Tag(), line);
        // Ends the modal loop, so that EditSeriesModal returns to the test.
        form->reject();
    });
    QWidget owner;
    TFormDuvSeries::EditSeriesModal(&owner, line);
    EXPECT_TRUE(seen);
}

// The order counts as much as the texts, because a row's number is used directly as the style
// value.
TEST_F(SeriesTab, TheMarkStylesAreTheFifteenInOrder)
{
    TStringList items;
    TFormDuvSeries::GetMarksStyleItems(items);
    ASSERT_EQ(items.Count(), 15);
    EXPECT_EQ(items[0], "Value");
    EXPECT_EQ(items[9], "X and Y values");
    EXPECT_EQ(items[14], "Label Or Value");
}

// ---------------------------------------------------------------- every page

// Every page and sub-page of the tab on a bar series with marks children: every control named,
// every caption fitting, the window within a 1366 x 768 screen. With QB_EDITOR_SHOTS naming a
// folder, a picture of each page is written there for a person to look at.
TEST_F(SeriesTab, EveryPageHasItsNamesAndFits)
{
    // One mark child is added so that the Text tab has a child row to walk through.
    TBarSeries* bar = AddBar("Heights", 6);
    bar->Marks().Children()->Add();
    auto page = Page(bar);
    page->resize(560, 420);
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    auto check = [&](const std::string& name) {
        // Lets pending layout work finish, so that sizes are measured as a user would see them.
        QApplication::processEvents();
        SCOPED_TRACE(name);
        std::vector<std::string> faults;
        int controls = 0;
        qbtest::AppendAccessibilityFaults(page.get(), faults, controls);
        for (const std::string& fault : qbtest::LayoutFaults(page.get())) faults.push_back(fault);
        // ADD_FAILURE does not stop the test, so one run lists the faults of every page.
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        EXPECT_LE(page->frameGeometry().width(), 1366);
        EXPECT_LE(page->frameGeometry().height(), 768);
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        QString file = QString::fromStdString("series_" + name + ".png");
        // Tab captions become file names: spaces and slashes are replaced and the ampersand that
        // marks a shortcut key is dropped.
        file.replace(' ', '_').replace('/', '-').remove('&');
        page->grab().save(shots + "/" + file);
    };
    // Opens each visible tab in turn and checks it, then hands the open sheet to inner, which
    // walks the tabs inside it. The prefix grows with each level, so a fault's trace names the
    // full way to its page.
    auto walk = [&](QTabWidget* pages, const std::string& prefix, const std::function<void(QWidget*, const std::string&)>& inner) {
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            pages->setCurrentIndex(i);
            const std::string name = prefix + pages->tabText(i).toStdString();
            check(name);
            if (inner) inner(pages->widget(i), name + " ");
        }
    };
    walk(page->PageSeries, "", [&](QWidget* sheet, const std::string& name) {
        if (sheet == page->TabGeneral) walk(page->PageControl1, name, {});
        if (sheet == page->TabMarks)
            walk(page->PageControlMarks, name, [&](QWidget* inner, const std::string& innerName) {
                if (inner == page->TabMarksText) {
                    // Row 1 is the child, so the item pages are checked with the child's own
                    // editor and not that of the marks.
                    page->LBChildren->setCurrentRow(1);
                    walk(page->PageMarksItems, innerName, {});
                }
                if (inner == page->TabSheet2) walk(page->PageArrows, innerName, {});
            });
        // Leaving the function's editor for the next style asks whether to apply it: no.
        if (sheet == page->TabDataSource) ui.Push(TUiAnswer::Press(mrNo));
        if (sheet == page->TabDataSource)
            for (int style = 0; style < page->CBDataSourcestyle->count(); ++style) {
                // The handler is called after each change from code, so the panel for the style is
                // in place before it is checked.
                page->CBDataSourcestyle->setCurrentIndex(style);
                page->CBDataSourcestyleChange();
                check(name + page->CBDataSourcestyle->currentText().toStdString());
            }
    });
}

}  // namespace
