// The chart editor form offscreen: its sheets and their order, start pages and hidden pages,
// the series list's buttons for option sets and selections, the pages made through the form
// registry, the data page, the list's menus, the stored settings and the accessibility walk.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>
#include <QApplication>
#include <QClipboard>
#include <QAbstractSpinBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/editor/support_EditorDialogs.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/output/DuvStore.h"
#include "chart/output/support_ChartGridTest.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/widgets/DuvExportDlg.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "platform/core/Registry.h"
#include "platform/core/Streams.h"
#include "support/WindowChecks.h"

namespace {

using editortest::TRecordingPage;
using editortest::TTestSeriesPage;
using EditForm = editortest::ChartEditorFixture;

// Gives the tab texts from left to right. count() takes in tabs that are hidden too, so the result
// shows the order of the sheets whatever their visibility.
std::vector<std::string> TabTexts(QTabWidget* pages)
{
    std::vector<std::string> texts;
    for (int i = 0; i < pages->count(); ++i) texts.push_back(pages->tabText(i).toStdString());
    return texts;
}

// Tells whether the sheet's tab is on show, not whether the sheet is the current one. For a sheet
// that has left the page control indexOf gives -1, and isTabVisible answers false for that index.
bool SheetShown(QTabWidget* pages, QWidget* sheet) { return pages->isTabVisible(pages->indexOf(sheet)); }

// A class for the tool and animation lists, so their tabs show.
class TListedTool : public TComponent {
    QB_CLASS(TListedTool, TComponent)
public:
    using TComponent::TComponent;
};

// Empties the tool class list for its life.
struct TScopedNoToolClasses {
    // Takes classes from the front until the list is empty; the loop ends because each Remove
    // lowers Count. The classes are kept in the order they stood in, so the destructor adds them
    // back in that same order.
    TScopedNoToolClasses()
    {
        while (GetToolClassList().Count() > 0) {
            kept.push_back(GetToolClassList().ToolClassAt(0));
            GetToolClassList().Remove(kept.back());
        }
    }
    ~TScopedNoToolClasses()
    {
        for (const TClassInfo* cls : kept) GetToolClassList().Add(cls);
    }
    std::vector<const TClassInfo*> kept;
};

// Puts one class on both the tool list and the animation list, so neither count is zero while the
// object lives. The tests that use it declare it ahead of their forms: a form then opens with the
// classes listed and is gone before they are taken off again. The lists outlive the test, so the
// removal keeps the class away from later ones.
struct TScopedToolClasses {
    TScopedToolClasses()
    {
        GetToolClassList().Add(&TListedTool::StaticClass());
        GetAnimationToolClassList().Add(&TListedTool::StaticClass());
    }
    ~TScopedToolClasses()
    {
        GetAnimationToolClassList().Remove(&TListedTool::StaticClass());
        GetToolClassList().Remove(&TListedTool::StaticClass());
    }
};

}  // namespace

// Opens the form on a chart without adding a series and checks the untouched state. The expected
// main texts include Tools and Animations even when those tabs are hidden, because TabTexts reads
// hidden tabs as well.
TEST_F(EditForm, TheSheetsComeInTheirOrder)
{
    auto form = Open();
    EXPECT_EQ(TabTexts(form->MainPage),
              (std::vector<std::string>{"Chart", "Series", "Data", "Tools", "Animations", "Export", "Print", "Themes"}));
    EXPECT_EQ(TabTexts(form->SubPage), (std::vector<std::string>{"Series", "General", "Axis", "Titles", "Legend",
                                                                 "Panel", "Paging", "Walls", "3D"}));
    EXPECT_EQ(form->windowTitle(), "Editing Chart1");
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabChart);
    EXPECT_EQ(form->SubPage->currentWidget(), form->TabSeriesList);
    EXPECT_TRUE(form->Tree->isHidden()) << "the form shows tabs until the tree is built";
    EXPECT_TRUE(form->LabelWWW->isHidden());
    EXPECT_EQ(form->PanBottom->height(), 34);
    EXPECT_EQ(form->PanBot->height(), TChartEditForm::kPanBotClosed);
    EXPECT_TRUE(form->HelpFile.empty());
    EXPECT_FALSE(form->BorderIcons.Contains(biHelp)) << "no help files, so no help icon";
    // The two tabs are compared with the class lists as they stand, not with a fixed answer, so
    // the check holds whether or not tool classes are registered in this test program.
    EXPECT_EQ(SheetShown(form->MainPage, form->TabTools), GetToolClassList().Count() > 0);
    EXPECT_EQ(SheetShown(form->MainPage, form->TabAnimations), GetAnimationToolClassList().Count() > 0);
}

// The pages stretch with the window, the bottom strip keeps to its bottom; the print page's
// dialog, less small than the pages, scrolls there at its least size: neither squeezed nor
// growing the window.
TEST_F(EditForm, ThePagesFollowTheWindowsSize)
{
    AddLine("One");
    auto form = Open();
    const QSize before = form->size();
    form->resize(before + QSize(100, 80));
    // The main pages take the whole gain in width, and the full height less the 34 pixels of the
    // bottom strip. A form 500 high grows to 580, which leaves 546 for the pages.
    EXPECT_EQ(form->MainPage->size(), QSize(before.width() + 100, before.height() + 80 - 34));
    // bottom() of a QRect is y plus height less one, so a strip that touches the form's lower edge
    // ends at height() - 1.
    EXPECT_EQ(form->PanBottom->geometry().bottom(), form->height() - 1);
    form->MainPage->setCurrentWidget(form->TabPrint);
    // Pending layout work is done here, so the sizes read below are the settled ones. The form's
    // own size is read last, since a page that demanded more room would have grown the window by
    // then.
    QApplication::processEvents();
    const QSize least = form->PreviewForm()->minimumSizeHint();
    EXPECT_GE(form->PreviewForm()->width(), least.width());
    EXPECT_GE(form->PreviewForm()->height(), least.height());
    EXPECT_EQ(form->size(), before + QSize(100, 80));
}

// The print page shows the chart as it prints: Proportional ticked keeps the strip's own
// proportions on the page, and the chart keeps the setting the page shows.
TEST_F(EditForm, ThePrintPageKeepsTheChartsProportions)
{
    AddLine("One");
    chart->SetBounds(0, 0, 1320, 122);
    chart->SetPrintProportional(true);
    auto form = Open();
    form->MainPage->setCurrentWidget(form->TabPrint);
    QApplication::processEvents();
    TChartPreview* preview = form->PreviewForm();
    ASSERT_NE(preview, nullptr);
    // grab() paints the preview's host at once, offscreen, so the image rectangle is read after a
    // paint and not before the first one.
    preview->PreviewHost()->grab();
    EXPECT_TRUE(preview->ProportionalCheck()->isChecked());
    EXPECT_TRUE(chart->PrintProportional());
    const TRect image = preview->Preview().ImageRect();
    // Stops the test before the division below when the image has no height.
    ASSERT_GT(image.Height(), 0);
    // Divides the image's ratio by the chart's, 1320 / 122 or about 10.82, so a perfect match
    // gives 1. An image of 660 x 61 gives 1.0 and one of 660 x 64 gives about 0.95, which still
    // passes; 660 x 65 gives about 0.94 and fails. The tolerance leaves room for rounding to whole
    // pixels in such a flat image.
    EXPECT_NEAR(static_cast<double>(image.Width()) / image.Height() / (1320.0 / 122), 1.0, 0.05)
        << image.Width() << " x " << image.Height();
    // The native text export written next says what the page showed.
    form->MainPage->setCurrentWidget(form->TabExport);
    QApplication::processEvents();
    ASSERT_NE(form->ExportForm(), nullptr);
    form->ExportForm()->Tabs->setCurrentIndex(etNative);
    form->ExportForm()->RBText->setChecked(true);
    EXPECT_EQ(form->ExportForm()->NativeStream()->Bytes().find("PrintProportional"), std::string::npos)
        << "stored only when off";
    // The form goes while the chart stays, so the last check shows that closing the editor does
    // not alter the chart's setting either.
    form.reset();
    EXPECT_TRUE(chart->PrintProportional());
}

// In tree mode the tree takes the page controls' sheets as the editor opens: neither page control
// is shown, nor laid out, on the way (each costs a layout of every sheet on view, at a larger
// window with more rows). Both modes open with the first series chosen.
TEST_F(EditForm, TreeModeOpensWithoutLayingOutThePageControls)
{
    AddLine("One");
    AddLine("Two");
    // Counts the Show and Resize events that reach a watched page control. A Resize stands for
    // being laid out. The filter returns false, so the events still go on to the control and the
    // form behaves as it would unwatched.
    struct TWatch : QObject {
        int shown = 0, laidOut = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show) ++shown;
            if (event->type() == QEvent::Resize) ++laidOut;
            return false;
        }
    };
    // The tabs round is the counterpart of the tree round: its page control does get shown, which
    // proves that the watches count and that the zeros in tree mode mean something.
    for (const bool tree : {true, false}) {
        SCOPED_TRACE(tree ? "tree" : "tabs");
        TWatch mainPages, chartPages;
        // The watches are put on in the set-up callback, so that the events of the opening itself
        // are counted. They are declared ahead of the form and so outlive it.
        auto form = Open([&](TChartEditForm& f) {
            f.SetTreeMode(tree);
            f.MainPage->installEventFilter(&mainPages);
            f.SubPage->installEventFilter(&chartPages);
        });
        ASSERT_TRUE(form->LBSeries->isVisible());
        EXPECT_EQ(form->LBSeries->ItemIndex(), 0);
        EXPECT_TRUE(form->LBSeries->item(0)->isSelected());
        if (tree) {
            // Both counters can only go up, so a sum of zero means that neither page control had a
            // single event.
            EXPECT_EQ(mainPages.shown + chartPages.shown, 0);
            EXPECT_EQ(mainPages.laidOut + chartPages.laidOut, 0);
            EXPECT_TRUE(form->MainPage->isHidden());
            EXPECT_EQ(form->Tree->currentItem(), form->SeriesNode());
            EXPECT_EQ(form->focusWidget(), form->Tree);
        } else {
            EXPECT_GT(chartPages.shown, 0);
            EXPECT_EQ(form->focusWidget(), form->LBSeries);
        }
        form->MainPage->removeEventFilter(&mainPages);
        form->SubPage->removeEventFilter(&chartPages);
    }
}

// Checks the form against its own control table: each row that stands for a widget must be found
// in the built form by its name, and the accessibility walk must report nothing.
TEST_F(EditForm, TheFormBuildsFromItsTableWithEveryControlNamed)
{
    AddLine("One");
    auto form = Open();
    std::vector<std::string> faults;
    int controls = 0;
    qbtest::AppendAccessibilityFaults(form.get(), faults, controls);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(faults.empty()) << faults.front();
    const TControlTable& table = ChartEditFormTable();
    for (const TControlRow& row : table.Rows) {
        // Boxes and stretches arrange other controls and are not widgets, so a search for a
        // QWidget by their name would find nothing.
        if (row.Kind == TControlKind::HBox || row.Kind == TControlKind::VBox || row.Kind == TControlKind::Stretch)
            continue;
        EXPECT_NE(form->findChild<QWidget*>(row.Name), nullptr) << row.Name;
    }
    for (QMenu* menu : {form->PopupData, form->PopupSeries, form->PopupListSeries, form->PopupTree})
        for (QAction* action : menu->actions())
            EXPECT_TRUE(action->isSeparator() || !action->text().isEmpty()) << menu->objectName().toStdString();
}

// Each start page, with the tool and animation tabs showing so that they can be chosen.
TEST_F(EditForm, EachStartPageOpensItsSheet)
{
    editortest::TScopedTestPages pages;
    TScopedToolClasses tools;
    AddLine("One");
    struct Case {
        TChartEditorTab tab;
        const char* main;
        const char* sub;  // the Chart sheet's page, when main is it
    } cases[] = {
        {cetMain, "TabChart", "TabSeriesList"},    {cetGeneral, "TabChart", "TabGeneral"},
        {cetAxis, "TabChart", "TabAxis"},          {cetTitles, "TabChart", "TabTitle"},
        {cetLegend, "TabChart", "TabLegend"},      {cetPanel, "TabChart", "TabPanel"},
        {cetPaging, "TabChart", "TabPaging"},      {cetWalls, "TabChart", "TabWalls"},
        {cet3D, "TabChart", "Tab3D"},              {cetSeriesGeneral, "TabSeries", ""},
        {cetSeriesMarks, "TabSeries", ""},         {cetAllSeries, "TabChart", "TabSeriesList"},
        {cetSeriesData, "TabData", ""},            {cetExport, "TabExport", ""},
        {cetExportNative, "TabChart", "TabSeriesList"}, {cetTools, "TabTools", ""},
        {cetAnimations, "TabAnimations", ""},      {cetPrintPreview, "TabPrint", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumTypeInfo(c.tab).Name(c.tab));
        auto form = Open([&](TChartEditForm& f) { f.DefaultTab = c.tab; });
        EXPECT_EQ(form->MainPage->currentWidget()->objectName().toStdString(), c.main);
        // An empty sub name means that the start page lies outside the Chart sheet, so the page
        // under it is not compared.
        if (*c.sub) {
            EXPECT_EQ(form->SubPage->currentWidget()->objectName().toStdString(), c.sub);
        }
        if (c.tab == cetSeriesGeneral || c.tab == cetSeriesMarks) {
            ASSERT_NE(TTestSeriesPage::Last, nullptr);
            const TSeriesPageTab wanted = c.tab == cetSeriesGeneral ? TSeriesPageTab::General : TSeriesPageTab::Marks;
            // Comparing the whole list checks the number of activations as well: the page must
            // have been told once, with the wanted tab, and not first with another one.
            EXPECT_EQ(TTestSeriesPage::Last->Activated, std::vector<TSeriesPageTab>{wanted});
            EXPECT_EQ(TTestSeriesPage::Last->Series, chart->GetSeries(0)) << "the selected series";
        }
    }
}

// Hides one tab at a time and collects whatever is hidden anywhere in the editor: in both page
// controls, inside the export page and inside the series page. The collected list must hold one
// name, so a tab that took a second page with it would fail as well as one that hid nothing.
TEST_F(EditForm, EachHiddenTabHidesItsPage)
{
    editortest::TScopedTestPages pages;
    TScopedToolClasses tools;
    AddLine("One");
    // The loop needs the tab values to run without gaps from cetMain to cetPrintPreview, and the
    // table below is indexed by the same value. A new tab value in this range therefore needs its
    // entry at the same place in the table.
    for (int t = cetMain; t <= cetPrintPreview; ++t) {
        const auto tab = static_cast<TChartEditorTab>(t);
        SCOPED_TRACE(EnumTypeInfo(tab).Name(t));
        auto form = Open([&](TChartEditForm& f) { f.HideTabs = {tab}; });
        std::vector<std::string> hidden;
        for (QTabWidget* pages : {form->SubPage, form->MainPage})
            for (int i = 0; i < pages->count(); ++i)
                if (!pages->isTabVisible(i)) hidden.push_back(pages->widget(i)->objectName().toStdString());
        // The series and export pages are made when their sheets are visited, so both sheets are
        // visited before the tabs inside those pages are read.
        form->MainPage->setCurrentWidget(form->TabSeries);
        form->MainPage->setCurrentWidget(form->TabExport);
        if (form->ExportForm() && !form->ExportForm()->Tabs->isTabVisible(etNative)) hidden.push_back("TabNative");
        // The page records which of its tabs it was told to show or hide. The data source tab is
        // left out of the count, as no name in the table stands for it.
        if (TTestSeriesPage* page = TTestSeriesPage::Last)
            for (auto [shown, visible] : page->TabsShown)
                if (!visible && shown != TSeriesPageTab::DataSource)
                    hidden.push_back(shown == TSeriesPageTab::General ? "series General" : "series Marks");
        static const char* const expected[] = {"TabSeriesList", "TabGeneral",    "TabAxis",   "TabTitle",
                                               "TabLegend",     "TabPanel",      "TabPaging", "TabWalls",
                                               "Tab3D",         "series General", "series Marks", "TabSeries",
                                               "TabData",       "TabExport",     "TabNative", "TabTools",
                                               "TabAnimations", "TabPrint"};
        EXPECT_EQ(hidden, std::vector<std::string>{expected[t]});
    }
}

// Shows the order of the search for another sheet: first forward from the hidden start page, then
// backward, then out of the Chart sheet. With the Axis page and all after it hidden, Series and
// General remain and the nearer one, General, wins. With no Chart page left, the editor lands on
// Data, although Series comes before Data among the main tabs.
TEST_F(EditForm, AHiddenStartPageFallsBackToTheNearestVisibleSheet)
{
    AddLine("One");
    struct Case {
        const char* name;
        TChartEditorTab start;
        TChartEditorHiddenTabs hidden;
        const char* main;
        const char* sub;
    } cases[] = {
        {"the next visible sheet", cetAxis, {cetAxis}, "TabChart", "TabTitle"},
        {"every later one hidden: the nearest before", cetAxis,
         {cetAxis, cetTitles, cetLegend, cetPanel, cetPaging, cetWalls, cet3D}, "TabChart", "TabGeneral"},
        {"every Chart sheet hidden: the data sheet", cetAxis,
         {cetMain, cetGeneral, cetAxis, cetTitles, cetLegend, cetPanel, cetPaging, cetWalls, cet3D}, "TabData", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = Open([&](TChartEditForm& f) {
            f.DefaultTab = c.start;
            f.HideTabs = c.hidden;
        });
        EXPECT_EQ(form->MainPage->currentWidget()->objectName().toStdString(), c.main);
        if (*c.sub) {
            EXPECT_EQ(form->SubPage->currentWidget()->objectName().toStdString(), c.sub);
        }
    }
    auto all = Open([](TChartEditForm& f) {
        f.HideTabs = {cetMain, cetGeneral, cetAxis, cetTitles, cetLegend, cetPanel, cetPaging, cetWalls, cet3D};
    });
    EXPECT_FALSE(SheetShown(all->MainPage, all->TabChart)) << "no Chart sheet left: the Chart tab goes too";
    // Declared after the form above and before the one below: the second form opens with no tool
    // classes and is destroyed before the classes come back.
    TScopedNoToolClasses noTools;
    auto tools = Open([](TChartEditForm& f) { f.DefaultTab = cetTools; });
    EXPECT_FALSE(SheetShown(tools->MainPage, tools->TabTools)) << "no tool classes: never shown";
    EXPECT_NE(tools->MainPage->currentWidget(), tools->TabTools);
}

// ---------------------------------------------------------------- the series list's buttons

TEST_F(EditForm, TheButtonsFollowTheOptionsAndTheSelection)
{
    // The lambda below reads this value without capturing it, which the language allows only while
    // it is a compile-time constant.
    const std::uint64_t all = DefaultChartEditorOptions;
    // Clears the one bit of the option and leaves the others: an option with the value 3 gives 1
    // << 3 = 8, and the mask loses bit 3. The one is 64 bits wide so that options past bit 31 can
    // be shifted too.
    auto without = [](TChartEditorOption option) { return all & ~(std::uint64_t{1} << option); };
    // The seven states stand in the order in which the row of button states is filled in further
    // down. Both are plain aggregates, so a field moved here must be moved there and in the table
    // as well.
    struct Expected {
        bool add, remove, rename, clone, change, up, down;
    };
    // Each row opens a form on three series, A, B and C. The style bits seen here are 1 for
    // locked, which turns off delete and clone, 2 for no type change, 4 for no delete and 8 for no
    // clone. With two rows selected, delete and change type still work, while rename, clone and
    // the arrows need a single row.
    struct Case {
        const char* name;
        std::uint64_t options;
        std::vector<int> selected;  // rows; the first is the current one
        int style;                  // the current series' restrictions
        Expected buttons;
    } cases[] = {
        {"every option, the middle row", all, {1}, 0, {true, true, true, true, true, true, true}},
        {"the first row cannot go up", all, {0}, 0, {true, true, true, true, true, false, true}},
        {"the last row cannot go down", all, {2}, 0, {true, true, true, true, true, true, false}},
        {"two rows selected", all, {1, 2}, 0, {true, true, false, false, true, false, false}},
        {"without add", without(ceAdd), {1}, 0, {false, true, true, true, true, true, true}},
        {"without delete", without(ceDelete), {1}, 0, {true, false, true, true, true, true, true}},
        {"without title", without(ceTitle), {1}, 0, {true, true, false, true, true, true, true}},
        {"without clone", without(ceClone), {1}, 0, {true, true, true, false, true, true, true}},
        {"without change", without(ceChange), {1}, 0, {true, true, true, true, false, true, true}},
        {"a locked series", all, {1}, 1, {true, false, true, false, true, true, true}},
        {"no type change", all, {1}, 2, {true, true, true, true, false, true, true}},
        {"no delete", all, {1}, 4, {true, false, true, true, true, true, true}},
        {"no clone", all, {1}, 8, {true, true, true, false, true, true, true}},
        {"nothing selected", all, {}, 0, {true, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroys the chart of the round before, whose form is already gone because it was local
        // to the loop. The chart pointer is stale after this call, so it is set anew before
        // anything uses it.
        owner.DestroyComponents();
        chart = new TChart(&owner);
        chart->SetName("Chart1");
        TLineSeries* series[] = {AddLine("A"), AddLine("B"), AddLine("C")};
        if (!c.selected.empty()) series[c.selected.front()]->Style = c.style;
        auto form = Open([&](TChartEditForm& f) { f.Options = TChartEditorOptions::FromMask(c.options); });
        TChartListBox* list = form->LBSeries;
        // Makes the first listed row the current one, or none with -1. The loop after it adds the
        // remaining rows to the selection: for {1, 2} row 1 is current and both rows end up
        // selected.
        list->SetItemIndex(c.selected.empty() ? -1 : c.selected.front());
        for (int row : c.selected) list->item(row)->setSelected(true);
        // Brings the buttons and the list's two Allow flags in line with the selection just made;
        // the states are read after this call.
        form->LBSeriesRefreshButtons();
        const Expected shown{form->BAddSeries->isEnabled(),    form->BDeleteSeries->isEnabled(),
                             form->BRenameSeries->isEnabled(), form->BCloneSeries->isEnabled(),
                             form->BChangeTypeSeries->isEnabled(), form->BMoveUP->isEnabled(),
                             form->BMoveDown->isEnabled()};
        EXPECT_EQ(shown.add, c.buttons.add);
        EXPECT_EQ(shown.remove, c.buttons.remove);
        EXPECT_EQ(shown.rename, c.buttons.rename);
        EXPECT_EQ(shown.clone, c.buttons.clone);
        EXPECT_EQ(shown.change, c.buttons.change);
        EXPECT_EQ(shown.up, c.buttons.up);
        EXPECT_EQ(shown.down, c.buttons.down);
        EXPECT_EQ(list->AllowAddSeries, c.buttons.add) << "Insert works exactly when Add does";
        EXPECT_EQ(list->AllowDeleteSeries, c.buttons.remove) << "Delete works exactly when the button does";
    }
}

// The list leaves out series not shown in the editor: the buttons judge each row's own series,
// not the chart's series at the row's index.
TEST_F(EditForm, TheButtonsJudgeTheRowsOwnSeries)
{
    // The hidden series is the chart's series 0, while row 0 of the list is the one called Shown.
    // Its style is 1 | 4 = 5, so a form that looked up the chart's series by row number would turn
    // off both Delete and Clone, and both checks at the end would fail.
    TLineSeries* hidden = AddLine("Internal");
    hidden->ShowInEditor = false;
    hidden->Style = 1 | 4;  // locked, no delete
    AddLine("Shown");
    auto form = Open();
    ASSERT_EQ(form->LBSeries->count(), 1);
    form->LBSeries->SetItemIndex(0);
    form->LBSeriesRefreshButtons();
    EXPECT_TRUE(form->BDeleteSeries->isEnabled());
    EXPECT_TRUE(form->BCloneSeries->isEnabled());
}

TEST_F(EditForm, WithoutAddTheInsertKeyAddsNothing)
{
    AddLine("One");
    bool asked = false;
    TScriptedEditorDialogs dialogs;
    // Stands in for the dialog that picks a new series. It notes that it was asked and returns no
    // series, so the chart stays as it is and only the asking is tested.
    dialogs.AddSeries = [&](QWidget*, TCustomChart&) -> TChartSeries* {
        asked = true;
        return nullptr;
    };
    // Installed after the dialogs object is made and so taken out before that object is destroyed.
    // The form comes later still and goes first, which keeps the services in place for as long as
    // the form lives.
    TScopedChartEditorServices installed(dialogs);
    auto form = Open([](TChartEditForm& f) { f.Options.Exclude(ceAdd); });
    form->LBSeries->setFocus();
    QTest::keyClick(form->LBSeries, Qt::Key_Insert);
    EXPECT_FALSE(asked);
    form->Options.Include(ceAdd);
    // Changing Options does nothing to the list by itself here; the refresh carries the option
    // over into AllowAddSeries, on which the Insert key depends.
    form->LBSeriesRefreshButtons();
    QTest::keyClick(form->LBSeries, Qt::Key_Insert);
    EXPECT_TRUE(asked) << "the key works again with the option";
}

TEST_F(EditForm, WithoutChangeTheIconDoubleClickStaysOffForTheFormsLife)
{
    AddLine("One");
    auto form = Open([](TChartEditForm& f) { f.Options.Exclude(ceChange); });
    // The icon has to be on show, or a double click that does nothing would say nothing about the
    // option.
    ASSERT_TRUE(form->LBSeries->ShowSeriesIcon());
    EXPECT_FALSE(form->LBSeries->EnableChangeType);
    form->Options.Include(ceChange);
    form->LBSeriesRefreshButtons();
    // The button does follow the option when it returns, in contrast to the double click on the
    // icon. A second form, opened with the option in place, starts with the double click on.
    EXPECT_TRUE(form->BChangeTypeSeries->isEnabled());
    EXPECT_FALSE(form->LBSeries->EnableChangeType) << "off for the rest of the form's life";

    auto with = Open();
    EXPECT_TRUE(with->LBSeries->EnableChangeType);
}

TEST_F(EditForm, OrderingOffHidesTheArrowsAndStopsDragging)
{
    AddLine("One");
    AddLine("Two");
    for (bool order : {true, false}) {
        SCOPED_TRACE(order ? "with ordering" : "without ordering");
        auto form = Open([&](TChartEditForm& f) {
            if (!order) f.Options.Exclude(ceOrderSeries);
        });
        // isVisible() is true only when the parents are on view as well, so this relies on the
        // form opening at the series list, where the arrows sit.
        EXPECT_EQ(form->BMoveUP->isVisible(), order);
        EXPECT_EQ(form->BMoveDown->isVisible(), order);
        EXPECT_EQ(form->LBSeries->EnableDragSeries, order);
    }
}

// ---------------------------------------------------------------- pages

TEST_F(EditForm, EachSheetMakesItsPageOnceWithItsObject)
{
    editortest::TScopedTestPages pages;
    editortest::TRecordingTranslation services;
    TScopedChartEditorServices installed(services);
    AddLine("One");
    auto form = Open();
    // Pairs each page of the Chart sheet with the object it must be given to edit. Pages for one
    // part of the chart get that part, and where there are several of a kind the left one comes
    // first: the left axis and the left wall. The others get the chart itself.
    struct Case {
        QWidget* sheet;
        TPersistent* edited;
    } cases[] = {
        {form->TabGeneral, chart},
        {form->TabAxis, chart->LeftAxis()},
        {form->TabTitle, chart->Title()},
        {form->TabLegend, chart->Legend()},
        {form->TabPanel, chart},
        {form->TabPaging, chart},
        {form->TabWalls, chart->LeftWall()},
        {form->Tab3D, chart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet->objectName().toStdString());
        const std::size_t before = TRecordingPage::Made.size();
        form->SubPage->setCurrentWidget(c.sheet);
        // A fatal check, because the next line takes the last page made and the list could be
        // empty.
        ASSERT_EQ(TRecordingPage::Made.size(), before + 1);
        TRecordingPage* page = TRecordingPage::Made.back();
        EXPECT_EQ(form->PageForm(c.sheet), page);
        EXPECT_EQ(page->parentWidget(), ScrolledHost(c.sheet)) << "in the sheet's scroll area";
        EXPECT_EQ(page->Tag(), c.edited);
        EXPECT_EQ(page->Tags, std::vector<TPersistent*>{c.edited}) << "shown once, with its object";
        // The page may be translated more than once, but each time the widget it names as
        // untranslated has to be left out. Translations of other forms are passed over.
        int translations = 0;
        for (const auto& t : services.Translated)
            if (t.Form == page) {
                ++translations;
                EXPECT_EQ(t.Excluded, std::vector<QWidget*>{page->Untranslated});
            }
        EXPECT_GT(translations, 0);
        // Leaves the sheet and comes back. The count of pages made must not rise again, while
        // pages that refresh themselves are entered a second time, hence the 2 in the checks after
        // the loop.
        form->SubPage->setCurrentWidget(form->TabSeriesList);
        form->SubPage->setCurrentWidget(c.sheet);
        EXPECT_EQ(TRecordingPage::Made.size(), before + 1) << "a second visit makes no other";
    }
    EXPECT_EQ(dynamic_cast<TRecordingPage*>(form->PageForm(form->Tab3D))->Entered, 2) << "refreshed at each visit";
    EXPECT_EQ(dynamic_cast<TRecordingPage*>(form->PageForm(form->TabAxis))->Entered, 2);

    form->MainPage->setCurrentWidget(form->TabSeries);
    ASSERT_NE(TTestSeriesPage::Last, nullptr);
    // The series page and the series list are joined both ways: the page holds the list, and the
    // list mirrors itself into the page's combo box, so a choice in one place can show in the
    // other.
    EXPECT_EQ(TTestSeriesPage::Last->List, form->LBSeries);
    EXPECT_EQ(form->LBSeries->Mirror(), TTestSeriesPage::Last->Combo);
    EXPECT_EQ(TTestSeriesPage::Last->Series, chart->GetSeries(0));
}

TEST_F(EditForm, AnUnregisteredPageLeavesItsSheetEmpty)
{
    // Pages the modules register are taken out for this test and put back after it.
    std::vector<TEditorFormClass> taken;
    std::vector<std::string> names = editortest::PageNames();
    names.push_back("TFormDuvSeries");
    for (const std::string& name : names)
        if (const TEditorFormClass* found = FindEditorFormClass(name)) {
            // The entry is copied before it is unregistered, because the pointer leads into the
            // registry and the copy is needed to register the class again.
            taken.push_back(*found);
            UnregisterEditorFormClass(name);
        }
    // Registers the classes again when the test ends, even when a fatal check returns early. It
    // holds a reference to the list declared above it, which therefore lives longer. The form is
    // declared later and is destroyed while the classes are still out.
    struct PutBack {
        std::vector<TEditorFormClass>& classes;
        ~PutBack()
        {
            for (const TEditorFormClass& c : classes) RegisterEditorFormClass(c.Name, c.Create, c.Table);
        }
    } putBack{taken};
    AddLine("One");
    auto form = Open();
    for (QWidget* sheet : {form->TabGeneral, form->TabAxis, form->Tab3D}) {
        form->SubPage->setCurrentWidget(sheet);
        EXPECT_EQ(form->PageForm(sheet), nullptr);
        // No child at all, so the sheet does not get an empty scroll area either when there is no
        // page to put in it.
        EXPECT_TRUE(sheet->findChildren<QWidget*>().isEmpty()) << sheet->objectName().toStdString();
    }
    form->MainPage->setCurrentWidget(form->TabSeries);
    EXPECT_EQ(form->SeriesPage(), nullptr);
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabSeries);
}

TEST_F(EditForm, TheSeriesPageCanRefuseToLetGo)
{
    editortest::TScopedTestPages pages;
    AddLine("One");
    auto form = Open();
    form->MainPage->setCurrentWidget(form->TabSeries);
    ASSERT_NE(TTestSeriesPage::Last, nullptr);
    // The series page is asked before the main tabs leave it. While it says no, the tabs must stay
    // on its sheet; once it agrees, the same change goes through.
    TTestSeriesPage::Last->AllowChange = false;
    form->MainPage->setCurrentWidget(form->TabData);
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabSeries) << "the change is refused";
    TTestSeriesPage::Last->AllowChange = true;
    form->MainPage->setCurrentWidget(form->TabData);
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabData);

    // The Data sheet is current at this point, so the check also shows that the series page has
    // its say about closing when it is not the page on view.
    TTestSeriesPage::Last->AllowClose = false;
    form->BClose->click();
    EXPECT_TRUE(form->isVisible()) << "the series page keeps the form open";
}

namespace {
// The extension is passed as a plain function, which can carry no state of its own, so its calls
// are gathered here. The list outlives a test, so a test that uses it has to clear it first.
std::vector<std::string> extensionCalls;
void RecordExtension(TChartEditForm*, TCustomChart* chart, QWidget* sheet, QTabWidget*)
{
    // Writes a call as chart name and sheet name, such as Chart1:TabData. A missing chart becomes
    // a dash and a missing sheet the word none, which is what the call at the form's opening
    // gives.
    extensionCalls.push_back((chart ? chart->Name() : "-") + ":" + (sheet ? sheet->objectName().toStdString() : "none"));
}
}  // namespace

TEST_F(EditForm, EditorExtensionsHearTheShowAndEachMainSheet)
{
    AddLine("One");
    extensionCalls.clear();
    // Added before the form opens, or the call at the opening would be missed. After the removal
    // one more sheet change follows, and the expected list has no entry for it: three calls for
    // one opening and two changes.
    AddChartEditorExtension(&RecordExtension);
    auto form = Open();
    form->MainPage->setCurrentWidget(form->TabData);
    form->MainPage->setCurrentWidget(form->TabChart);
    RemoveChartEditorExtension(&RecordExtension);
    form->MainPage->setCurrentWidget(form->TabData);
    EXPECT_EQ(extensionCalls, (std::vector<std::string>{"Chart1:none", "Chart1:TabData", "Chart1:TabChart"}));
}

TEST_F(EditForm, ExportAndPrintPagesEmbedTheOutputDialogs)
{
    AddLine("One");
    // Hiding the native tab must reach the tabs inside the embedded export dialog, which is
    // checked further down.
    auto form = Open([](TChartEditForm& f) { f.HideTabs = {cetExportNative}; });
    form->MainPage->setCurrentWidget(form->TabExport);
    TDuvExportForm* exporter = form->ExportForm();
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->parentWidget(), ScrolledHost(form->TabExport));
    EXPECT_FALSE(exporter->isWindow());
    EXPECT_EQ(exporter->Panel, chart);
    EXPECT_TRUE(exporter->BClose->isHidden());
    EXPECT_FALSE(exporter->Tabs->isTabVisible(etNative));
    // Ticked by hand, then the sheet is left and visited again. The box must come back unticked
    // although the export form is still the same object.
    exporter->CBFileSize->setChecked(true);
    form->MainPage->setCurrentWidget(form->TabPrint);
    form->MainPage->setCurrentWidget(form->TabExport);
    EXPECT_FALSE(exporter->CBFileSize->isChecked()) << "unchecked at every visit";
    EXPECT_EQ(form->ExportForm(), exporter);


    TChartPreview* preview = form->PreviewForm();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->parentWidget(), ScrolledHost(form->TabPrint));
    EXPECT_FALSE(preview->isWindow());
    EXPECT_EQ(preview->Preview().Panel(), chart);
    EXPECT_TRUE(preview->ClosePanel()->isHidden());
}

// Escape on any page, wherever the keyboard is, leaves the page whole: the dialogs shown inside
// the pages (the output ones on the Export and Print pages too) are no windows of their own there,
// and the corner of the page they sit in is no window place to keep.
TEST_F(EditForm, EscapeOnEveryPageLeavesThePageWhole)
{
    AddLine("One");
    auto form = Open();
    std::vector<std::string> emptied;
    int escapes = 0;
    for (int index = 0; index < form->MainPage->count(); ++index) {
        if (!form->MainPage->isTabVisible(index)) continue;
        QWidget* sheet = form->MainPage->widget(index);
        // Comes before the search for dialogs and controls, because pages are made when their
        // sheet is visited and there would be nothing to find yet.
        form->MainPage->setCurrentIndex(index);
        QApplication::processEvents();
        // The dialogs that live inside the sheet, on view and not windows of their own. A QDialog
        // answers Escape by hiding itself, which inside a page would leave a blank area, so these
        // are the widgets watched after each key.
        std::vector<QDialog*> parts;
        for (QDialog* part : sheet->findChildren<QDialog*>())
            if (part->isVisible() && !part->isWindow()) parts.push_back(part);
        // The first stop and every box one types into (the print page's margins among them), on
        // each tab of the page's own tabs (the export page's native tab among them).
        std::vector<std::pair<QWidget*, std::function<void()>>> targets;
        // Gathers the controls to press Escape in, each with the step that brings it on view.
        // Controls that are hidden or cannot be reached with Tab are passed over without using up
        // the first stop, so the first one kept is the first that the keyboard can reach.
        const auto collect = [&](const std::function<void()>& reach) {
            bool first = true;
            for (QWidget* control : sheet->findChildren<QWidget*>()) {
                if (!control->isVisible() || !(control->focusPolicy() & Qt::TabFocus)) continue;
                if (first || qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QLineEdit*>(control))
                    targets.emplace_back(control, reach);
                first = false;
            }
        };
        collect([] {});
        for (QTabWidget* tabs : sheet->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible()) continue;
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (!tabs->isTabVisible(tab)) continue;
                // Kept with each target and run again just before the key is sent. After the
                // gathering the last inner tab is left open, so a target on the first of three
                // tabs would be hidden by then. The values are captured by copy because the loop
                // goes on.
                const auto reach = [tabs, tab] { tabs->setCurrentIndex(tab); };
                // The tab is opened before its controls are gathered, as controls on a closed tab
                // are not visible and would be left out.
                reach();
                collect(reach);
            }
        }
        for (auto& [target, reach] : targets) {
            // Escape may close the editor itself, which this test allows. The form is then shown
            // again on the same sheet, so the next target still has a window to get the key in.
            if (!form->isVisible()) {
                form->show();
                form->MainPage->setCurrentIndex(index);
                QApplication::processEvents();
            }
            reach();
            target->setFocus();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent straight to the target and handled before the call returns. If the target does
            // not accept the key, Qt passes it on to the parents, which is how it can reach an
            // embedded dialog.
            QApplication::sendEvent(target, &escape);
            ++escapes;
            for (QDialog* part : parts)
                if (part->isHidden())
                    emptied.push_back(form->MainPage->tabText(index).toStdString() + ": " + target->objectName().toStdString() +
                                      " hid " + part->objectName().toStdString());
        }
    }
    EXPECT_EQ(emptied, std::vector<std::string>{});
    // Guards against a walk that finds no controls and passes without having pressed a key.
    EXPECT_GT(escapes, 10);
    for (QWidget* sheet : {form->TabPrint, form->TabExport}) {
        form->show();
        form->MainPage->setCurrentWidget(sheet);
        qbtest::ScreenShotIfAsked("escape-" + sheet->objectName().toStdString());
    }
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_FALSE(registry.OpenKeyReadOnly("PrintPreview")) << "the page's corner was stored as the preview's place";
}

// ---------------------------------------------------------------- data page

TEST_F(EditForm, TheDataButtonsShowTheFirstSeries)
{
    // The first four flags describe a series and the last three the buttons expected for it. The
    // 3D grid button works only for the XYZ series; the colour and X buttons are down when the
    // series has something of its own to show in those columns.
    struct Case {
        const char* name;
        bool xyz;
        bool ownColors;
        bool ownX;
        bool grid3DEnabled, colorsDown, xDown;
    } cases[] = {
        {"a plain line", false, false, false, false, false, false},
        {"points of their own colour", false, true, false, false, true, false},
        {"X values of its own", false, false, true, false, false, true},
        {"an XYZ series", true, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.DestroyComponents();
        chart = new TChart(&owner);
        chart->SetName("Chart1");
        if (c.xyz) {
            auto* series = new gridtest::TGridTestSeries(&owner);
            series->SetParentChart(chart);
            series->FillGrid(3, 2);
        } else {
            TLineSeries* line = AddLine("Line");
            // One coloured point is enough to bring the colour column up, and likewise one changed
            // X value is enough for the X column.
            if (c.ownColors) line->SetPointColor(1, 0x0000FF);
            if (c.ownX) line->XValues()->SetValueAt(2, 40);
        }
        auto form = Open();
        form->MainPage->setCurrentWidget(form->TabData);
        EXPECT_EQ(form->ChartGrid1->Chart(), chart);
        EXPECT_EQ(form->SBGrid3D->isEnabled(), c.grid3DEnabled);
        EXPECT_EQ(form->SBGridCol->isChecked(), c.colorsDown);
        EXPECT_EQ(form->ChartGrid1->ShowColors(), c.colorsDown);
        EXPECT_EQ(form->SBGridX->isChecked(), c.xDown);
        // The text button is compared with the grid and not with a fixed state, so this checks
        // that the two agree and does not settle whether labels are shown at the start.
        EXPECT_EQ(form->SBGridText->isChecked(), form->ChartGrid1->ShowLabels());
        EXPECT_FALSE(form->SBGridVisuals->isChecked());
    }
}

TEST_F(EditForm, EachDataButtonSwitchesTheGrid)
{
    AddLine("Line");
    auto form = Open([](TChartEditForm& f) { f.DefaultTab = cetSeriesData; });
    TChartGrid* grid = form->ChartGrid1;
    struct Case {
        QToolButton* button;
        std::function<bool()> on;
    } cases[] = {
        {form->SBGridText, [grid] { return grid->ShowLabels(); }},
        {form->SBGridCol, [grid] { return grid->ShowColors(); }},
        {form->SBGridX, [grid] { return grid->ShowXValues() == cgsYes; }},
        {form->SBGridVisuals, [grid] { return grid->ShowVisuals() == cgsYes; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        // Two clicks take each button through both states and back to where it began, and the grid
        // must agree with the button after each of them.
        for (int i = 0; i < 2; ++i) {
            c.button->click();
            EXPECT_EQ(c.on(), c.button->isChecked());
        }
    }
    EXPECT_EQ(grid->ShowXValues(), cgsNo) << "released: shown never";
}

TEST_F(EditForm, CopyPutsTheDataExportOnTheClipboard)
{
    TLineSeries* line = AddLine("Line");
    // Gives the series a label and a coloured point, so that turning labels or colours on has
    // something to add to the copied text.
    line->Labels().SetLabelText(0, "first");
    line->SetPointColor(1, 0x00FF00);
    auto form = Open([](TChartEditForm& f) { f.DefaultTab = cetSeriesData; });
    for (bool labels : {false, true})
        for (bool colors : {false, true}) {
            SCOPED_TRACE(std::string("labels ") + (labels ? "on" : "off") + ", colours " + (colors ? "on" : "off"));
            form->SBGridText->setChecked(labels);
            form->SBGridCol->setChecked(colors);
            // Emptied in each of the four rounds, so text left over from the round before cannot
            // pass for the new copy.
            QApplication::clipboard()->clear();
            form->SBCopyData->click();
            // The expected text is built with the export class itself, so the check is that the
            // button passes on the right settings: header and index in all four rounds, labels and
            // colours as the two grid buttons stand.
            TSeriesDataText expected(chart, nullptr);
            expected.IncludeHeader = true;
            expected.IncludeIndex = true;
            expected.IncludeLabels = labels;
            expected.IncludeColors = colors;
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected.AsString());
        }
}

TEST_F(EditForm, TheDataMenuShowsWhatTheCellAllows)
{
    TLineSeries* line = AddLine("Line");
    line->SetPointColor(1, 0x00FF00);
    // This colour value is what makes point 2 the null point of the table below.
    line->SetPointColor(2, 0x1FFFFFFF);
    auto form = Open([](TChartEditForm& f) { f.DefaultTab = cetSeriesData; });
    TChartGrid* grid = form->ChartGrid1;
    ASSERT_TRUE(grid->ShowColors()) << "the first series has colours of its own";
    const int colorColumn = grid->Model().ColorColumn();
    // The header rows come first in the grid, so the cell of point p is in row firstRow + p: with
    // one header row, point 2 is in row 3.
    const int firstRow = grid->Model().HeaderRowCount();
    ASSERT_GE(colorColumn, 0);
    struct Case {
        const char* name;
        int point;
        bool defaultColor, makeNull;
    } cases[] = {
        {"a point of automatic colour", 0, false, true},
        {"a point of its own colour", 1, true, true},
        {"a null point", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetCurrentCell(colorColumn, firstRow + c.point);
        // Called directly because the menu is not opened here. It sets which items are visible
        // from the grid's current cell, so it has to be called again after each move to another
        // cell.
        form->PopupDataPopup(grid);
        EXPECT_TRUE(form->Item(form->PopupData, "&Edit Color...")->isVisible());
        EXPECT_EQ(form->Item(form->PopupData, "Default &Color")->isVisible(), c.defaultColor);
        EXPECT_EQ(form->Item(form->PopupData, "Make &null point")->isVisible(), c.makeNull);
    }
    grid->SetCurrentCell(0, firstRow);
    form->PopupDataPopup(grid);
    EXPECT_FALSE(form->Item(form->PopupData, "&Edit Color...")->isVisible()) << "the index column";
    EXPECT_FALSE(form->Item(form->PopupData, "Default &Color")->isVisible());

    // The items act on the grid's cell, also when the grid may not be edited.
    form->Options.Exclude(ceEditData);
    // The refresh also applies the option for editing data to the grid, which becomes read-only.
    // The menu items below must still change the series.
    form->LBSeriesRefreshButtons();
    EXPECT_TRUE(grid->ReadOnly());
    grid->SetCurrentCell(colorColumn, firstRow + 1);
    form->PopupDataPopup(grid);
    form->Item(form->PopupData, "Default &Color")->trigger();
    EXPECT_EQ(line->StoredPointColor(1), TColor(0x20000000));
    grid->SetCurrentCell(colorColumn, firstRow);
    form->PopupDataPopup(grid);
    form->Item(form->PopupData, "Make &null point")->trigger();
    EXPECT_TRUE(line->IsNullPoint(0));
    // Append and Delete are checked as a pair through the number of points: one more after the
    // first, the old number after the second.
    const int before = line->PointCount();
    form->Item(form->PopupData, "&Append row")->trigger();
    EXPECT_EQ(line->PointCount(), before + 1);
    form->Item(form->PopupData, "&Delete row")->trigger();
    EXPECT_EQ(line->PointCount(), before);
}

TEST_F(EditForm, TheTextFontSetsTheRowHeightFromAW)
{
    AddLine("Line");
    auto form = Open([](TChartEditForm& f) { f.DefaultTab = cetSeriesData; });
    TFontChoice chosen;
    chosen.Name = "Liberation Sans";
    chosen.Size = 20;
    // The answer is queued before the menu item is triggered, since the font choice is asked for
    // during the trigger.
    ui.Push(TUiAnswer::ChooseFont(chosen));
    form->PopupDataPopup(form->ChartGrid1);
    form->Item(form->PopupData, "&Text font...")->trigger();
    const QFont font = form->ChartGrid1->font();
    EXPECT_EQ(font.pointSize(), 20);
    // The rows are as high as the letter W in the chosen font plus 2 pixels: a W that is 15 high
    // gives rows of 17.
    EXPECT_EQ(form->ChartGrid1->verticalHeader()->defaultSectionSize(),
              QFontMetrics(font).boundingRect(QStringLiteral("W")).height() + 2);
}

// ---------------------------------------------------------------- list menus

TEST_F(EditForm, HideOtherKeepsOnlyTheSelectedRowsSeries)
{
    TLineSeries* internal = AddLine("Internal");
    internal->ShowInEditor = false;
    TLineSeries* b = AddLine("B");
    TLineSeries* c = AddLine("C");
    auto form = Open();
    ASSERT_EQ(form->LBSeries->count(), 2);
    // The list leaves out the internal series, so B is row 0 and C is row 1.
    form->LBSeries->SetItemIndex(1);  // C
    // Sent by hand, as the menu does not open in the test. The signal is what brings the items'
    // enabled states up to date.
    emit form->PopupListSeries->aboutToShow();
    EXPECT_TRUE(form->Item(form->PopupListSeries, "Hide &Other")->isEnabled());
    EXPECT_FALSE(form->Item(form->PopupListSeries, "Show &All")->isEnabled()) << "every series is active";
    form->Item(form->PopupListSeries, "Hide &Other")->trigger();
    EXPECT_TRUE(internal->Active()) << "a series the list does not show is left alone";
    EXPECT_FALSE(b->Active());
    EXPECT_TRUE(c->Active());

    emit form->PopupListSeries->aboutToShow();
    EXPECT_TRUE(form->Item(form->PopupListSeries, "Show &All")->isEnabled());
    form->Item(form->PopupListSeries, "Show &All")->trigger();
    EXPECT_TRUE(internal->Active() && b->Active() && c->Active());
    // In contrast to Hide Other, this reaches the series that the list does not show: all three
    // are inactive afterwards.
    form->Item(form->PopupListSeries, "&Hide All")->trigger();
    EXPECT_FALSE(internal->Active() || b->Active() || c->Active());
    form->Item(form->PopupListSeries, "&Select All")->trigger();
    EXPECT_EQ(form->LBSeries->selectedItems().size(), 2);
    form->Item(form->PopupListSeries, "Select &None")->trigger();
    EXPECT_TRUE(form->LBSeries->selectedItems().isEmpty());
    emit form->PopupListSeries->aboutToShow();
    EXPECT_FALSE(form->Item(form->PopupListSeries, "Hide &Other")->isEnabled());
}

TEST_F(EditForm, TheViewMenuSwitchesNamesAndTheEmbeddedEditor)
{
    editortest::TScopedTestPages pages;
    TLineSeries* line = AddLine("Line");
    line->SetTitle("Heights");
    auto form = Open();
    QAction* names = form->Item(form->PopupSeries, "View Series &Names");
    // The item works as a switch. The first use lists the series by name and turns the rename
    // button to names; the second goes back to titles. Name and title differ here, Line against
    // Heights, so the row text shows which one is in use.
    names->trigger();
    EXPECT_EQ(form->BRenameSeries->text(), "&Name...");
    EXPECT_EQ(form->LBSeries->item(0)->text(), "Line");
    names->trigger();
    EXPECT_EQ(form->BRenameSeries->text(), "&Title...");
    EXPECT_EQ(form->LBSeries->item(0)->text(), "Heights");

    QAction* embedded = form->Item(form->PopupSeries, "Embedded Editor");
    // Moves the whole series sheet out of the main tabs and into the panel under the list, without
    // its top panel. The second use must undo all of it: the sheet returns to index 1, between
    // Chart and Data, the panel shuts and the splitter goes.
    embedded->trigger();
    EXPECT_EQ(form->TabSeries->parentWidget(), form->PanBot);
    EXPECT_EQ(form->MainPage->indexOf(form->TabSeries), -1);
    EXPECT_EQ(form->PanBot->minimumHeight(), TChartEditForm::kPanBotEmbedded);
    EXPECT_TRUE(form->Splitter2->isVisible());
    ASSERT_NE(TTestSeriesPage::Last, nullptr);
    EXPECT_FALSE(TTestSeriesPage::Last->TopPanel);
    EXPECT_EQ(TTestSeriesPage::Last->Series, line);
    embedded->trigger();
    EXPECT_EQ(form->MainPage->indexOf(form->TabSeries), 1);
    EXPECT_EQ(form->PanBot->height(), TChartEditForm::kPanBotClosed);
    EXPECT_FALSE(form->Splitter2->isVisible());
    EXPECT_TRUE(TTestSeriesPage::Last->TopPanel);

    form->Item(form->PopupSeries, "View Series &Groups")->trigger();
    EXPECT_TRUE(form->Options.Contains(ceGroups));
}

// ---------------------------------------------------------------- stored settings

TEST_F(EditForm, AFreshStoreGivesTheDefaults)
{
    // Made directly and not through Open, and without a chart, so the checks see what the
    // constructor sets up by itself.
    TChartEditForm form;
    EXPECT_TRUE(form.TreeMode());
    EXPECT_TRUE(form.RememberPosition);
    EXPECT_TRUE(form.RememberSize);
    EXPECT_FALSE(form.Options.Contains(ceGroups));
    EXPECT_EQ(form.Options.Mask(), DefaultChartEditorOptions);
    // -1 is none of the tabs: no start page is chosen until the caller sets one.
    EXPECT_EQ(form.DefaultTab, -1);
    EXPECT_TRUE(form.HideTabs.Empty());
    EXPECT_EQ(form.TreeWidth(), TChartEditForm::kDesignedTreeWidth);
    EXPECT_FALSE(form.MainPage->isEnabled()) << "no chart: the pages are off";
}

TEST_F(EditForm, GroupsAndPlacementAreWrittenAtDestruction)
{
    AddLine("One");
    {
        // The inner block ends the form's life before the store is read, as these values are
        // written when the form is destroyed.
        auto form = Open();
        form->Options.Include(ceGroups);
        form->move(40, 50);
        form->resize(600, 450);
    }
    EXPECT_TRUE(ReadEditorBool("SeriesGroups", false));
    EXPECT_EQ(ReadEditorInteger("Width", 0), 600);
    EXPECT_EQ(ReadEditorInteger("Height", 0), 450);
    TChartEditForm again;
    EXPECT_TRUE(again.Options.Contains(ceGroups)) << "read back at creation";
    // The options are back once the form exists, whereas the stored size is checked after the
    // chart has been set.
    again.SetChart(chart);
    EXPECT_EQ(again.FrameSize(), QSize(600, 450));
}

TEST_F(EditForm, AStoredTreeWidthIsKeptUsable)
{
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    struct Case {
        int stored;
        int expected;
    } cases[] = {{200, 200}, {3, 10}, {-50, 10}, {100000, screenWidth / 2}};
    // A stored width is held between 10 pixels and half the available screen width. 3 and -50 both
    // become 10, and 100000 becomes 960 on a screen 1920 wide. The 200 comes through unchanged
    // only on a screen at least 400 wide. Setting the chart must not bring the stored value back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteEditorInteger("TreeWidth", c.stored);
        TChartEditForm form;
        EXPECT_EQ(form.TreeWidth(), c.expected);
        form.SetChart(chart);
        EXPECT_EQ(form.TreeWidth(), c.expected);
    }
}

// A series page wider than its sheet widens the editor; wherever the editor stood, past the
// screen's bottom right corner or with its title bar above the top, it ends whole in the screen's
// available area, in tabs and in tree mode.
TEST_F(EditForm, AGrownEditorLiesWholeInItsScreen)
{
    AddLine("A");
    struct Place {
        const char* name;
        Qt::Corner corner;
        QPoint beyond;  // how far the frame's corner stands past that corner of the area
    } places[] = {
        {"low right", Qt::BottomRightCorner, {60, 40}},
        {"high left", Qt::TopLeftCorner, {-30, -20}},
        {"low left", Qt::BottomLeftCorner, {-30, 40}},
    };
    for (const bool tree : {false, true})
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(tree ? "tree, " : "tabs, ") + place.name);
            auto form = Open([&](TChartEditForm& f) { f.SetTreeMode(tree); });
            // Tree mode has no tabs to switch, so the series page is reached through the first
            // child of the series node.
            if (tree)
                form->Tree->setCurrentItem(form->SeriesNode()->child(0));
            else
                form->MainPage->setCurrentWidget(form->TabSeries);
            QApplication::processEvents();
            const QRect area = form->screen()->availableGeometry();
            QRect frame = form->frameGeometry();
            // Moves the frame so that the named corner lies beyond the same corner of the screen's
            // area: a bottom right at 1919, 1079 goes to 1979, 1119 for the offset of 60 and 40.
            switch (place.corner) {
                case Qt::BottomRightCorner: frame.moveBottomRight(area.bottomRight() + place.beyond); break;
                case Qt::BottomLeftCorner: frame.moveBottomLeft(area.bottomLeft() + place.beyond); break;
                default: frame.moveTopLeft(area.topLeft() + place.beyond); break;
            }
            // For a window, move() places the frame with its title bar and not the inner area,
            // which is why the frame's rectangle is the one worked with.
            form->move(frame.topLeft());
            QApplication::processEvents();
            auto* scroll = form->findChild<QScrollArea*>("TabSeriesScroll");
            ASSERT_NE(scroll, nullptr);
            const int before = form->width();
            // Asks for 80 pixels more than the scroll area can show, which makes the editor widen.
            // The events processed next carry that out.
            scroll->widget()->setMinimumWidth(scroll->viewport()->width() + 80);
            QApplication::processEvents();
            EXPECT_GT(form->width(), before) << "the editor grows for the page";
            const QRect window = form->frameGeometry();
            EXPECT_TRUE(area.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "x"
                                               << window.height() << " in " << area.x() << "," << area.y() << " "
                                               << area.width() << "x" << area.height();
        }
}

// The text is a name, a size and a colour with semicolons between them, and each item stands or
// falls alone: in Verdana;large;255 the size is dropped and the colour kept. A size of 0, a
// fraction, a word or a number too large is left out, and a colour must lie between 0 and
// 16777215, which is 0xFFFFFF. Empty text gives no setting, while ;9 gives one with an empty name.
TEST(EditorFontSetting, OnlySoundItemsAreTaken)
{
    struct Case {
        const char* text;
        bool present;
        const char* name;
        std::optional<int> size;
        std::optional<TColor> color;
    } cases[] = {
        {"", false, "", {}, {}},
        {"Verdana", true, "Verdana", {}, {}},
        {"Verdana;12", true, "Verdana", 12, {}},
        {"Verdana;12;255", true, "Verdana", 12, 255},
        {"Verdana;large;255", true, "Verdana", {}, 255},
        {"Verdana;12;red", true, "Verdana", 12, {}},
        {"Verdana;12.5", true, "Verdana", {}, {}},
        {"Verdana;100000", true, "Verdana", {}, {}},
        {"Verdana;0", true, "Verdana", {}, {}},
        {"Verdana;200;16777215", true, "Verdana", 200, 0xFFFFFF},
        {"Verdana;8;16777216", true, "Verdana", 8, {}},
        {"Verdana;8;-1", true, "Verdana", 8, {}},
        {";9", true, "", 9, {}},
        {"Verdana;99999999999999999999", true, "Verdana", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TEditorFontSetting> setting = ParseEditorFontSetting(c.text);
        ASSERT_EQ(setting.has_value(), c.present);
        // With no setting there is nothing to read, and the check above has already confirmed that
        // none was expected.
        if (!setting) continue;
        EXPECT_EQ(setting->Name, c.name);
        EXPECT_EQ(setting->Size, c.size);
        EXPECT_EQ(setting->Color, c.color);
    }
}

TEST_F(EditForm, TheStoredEditorFontIsTheFormsFont)
{
    WriteEditorString("DefaultEditorFont", "Liberation Sans;14;255");
    TChartEditForm form;
    EXPECT_EQ(form.font().family(), "Liberation Sans");
    EXPECT_EQ(form.font().pointSize(), 14);
    // The stored colour 255 has only its lowest byte set, and that byte is red, so the text colour
    // comes out as full red.
    EXPECT_EQ(form.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The second form reads the store anew when it is made, so it sees this value and not the one
    // the first form took.
    WriteEditorString("DefaultEditorFont", "Liberation Sans;100000");
    TChartEditForm huge;
    EXPECT_NE(huge.font().pointSize(), 100000) << "an absurd size is left out";
}
