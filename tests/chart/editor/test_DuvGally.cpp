// The series gallery offscreen: its page tabs over the registry, the search, what adding and
// changing a series through the chart editor's list does, and its sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <set>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/RuRazaziFunction.h"
#include <QListWidget>
#include <QSpinBox>
#include <cmath>
#include "chart/series/DuvFunci.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/NumText.h"
#include "platform/core/Random.h"
#include "platform/core/ScopeGuard.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

namespace {

using Gallery = editortest::ChartEditorFixture;

// A series that takes no other series as its source, for the type-change check.
class TRefusingSeries : public TLineSeries {
    // The class info made here gives the type an identity of its own: ChartOfClass and the
    // registry calls below tell it from TLineSeries by the address of StaticClass(), although it
    // draws like a line.
    QB_CLASS(TRefusingSeries, TLineSeries)
public:
    using TLineSeries::TLineSeries;
    // The argument is left unread, so the refusal holds for whatever series is offered, a null one
    // included. The compatibility check of the gallery then has one entry that is sure to be
    // disabled.
    bool AcceptsSourceSeries(const TChartSeries*) const override { return false; }
};

// Registration takes the description by address and the entries are read through a pointer, so the
// string has static lifetime and outlasts an entry that points to it.
std::string refusingDescription = "Refusing";

// Registers the refusing series on the "Standard" page for its life.
struct TScopedRefusingEntry {
    // The registry behind GalleryTypeList is shared by the tests of the program, so the entry is
    // added on construction and taken out again on destruction. Declare an object of this type
    // before the gallery that uses it: locals die in reverse order, and the gallery then goes
    // first.
    TScopedRefusingEntry()
    {
        RegisterSeriesType(&TRefusingSeries::StaticClass(), &refusingDescription, &DuvMsgGalleryStandard, 1);
    }
    ~TScopedRefusingEntry() { RemoveGalleryEntries(true, &TRefusingSeries::StaticClass()); }
};

// A series that tells whether a sub-style was applied after its settings were copied over.
class TStyledSeries : public TLineSeries {
    QB_CLASS(TStyledSeries, TLineSeries)
public:
    using TLineSeries::TLineSeries;
    // Holds -1 while no sub-style has been applied since construction or since the last Assign,
    // otherwise the index last applied.
    int LastStyle = -1;
    void ApplySubGalleryStyle(int index) override
    {
        TLineSeries::ApplySubGalleryStyle(index);
        LastStyle = index;
    }
    void Assign(const TPersistent* source) override
    {
        TLineSeries::Assign(source);
        // The reset makes the order of the two calls visible. Assign followed by
        // ApplySubGalleryStyle(2) leaves 2, while the style applied first and the settings copied
        // over it would leave -1.
        LastStyle = -1;
    }
};

// Two descriptions for one class: the first goes with the plain entry, the second with the entry
// of sub-style 2. They have static lifetime because both are registered by address.
std::string styledPlain = "Styled", styledSecond = "Styled second";

std::vector<std::string> TabBarTexts(QTabBar* tabs)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tabs->count(); ++i) texts.push_back(tabs->tabText(i).toStdString());
    return texts;
}

// Finds the first chart whose first series is exactly of the class. Class infos are compared by
// address, so a chart of a derived class does not match, and where a class has several sub-style
// charts the earliest in the panel is returned. Charts without series are passed over before
// GetSeries(0) is asked, and null means no match.
TGalleryChart* ChartOfClass(TChartGalleryPanel* panel, const TClassInfo& cls)
{
    for (TGalleryChart* chart : panel->Charts())
        if (chart->CountSeries() > 0 && &chart->GetSeries(0)->ClassType() == &cls) return chart;
    return nullptr;
}

// Shows a gallery and runs its show steps, as the modal run would.
std::unique_ptr<TDuvGallery> ShownGallery(const std::function<void(TDuvGallery&)>& configure = {})
{
    auto gallery = std::make_unique<TDuvGallery>();
    // The caller's settings go in before show(), because the gallery's show steps are what act on
    // them. Values set after this function returns would come too late for the opening state.
    if (configure) configure(*gallery);
    gallery->show();
    // Lets posted events such as layout and paint requests run, so that callers find a gallery
    // that has settled. The caller owns the dialog, which is destroyed with the returned pointer.
    QApplication::processEvents();
    return gallery;
}

// The answer the scripted dialog gives once it shows.
enum class Answer { DoubleClickBar, DoubleClickOwnClass, OKNothingSelected, Cancel };

// Call this before the code that opens the gallery: that code blocks inside the modal run, so the
// answer has to be waiting by then. The class is needed for DoubleClickOwnClass alone and may stay
// null for the other answers.
void AnswerGallery(Answer answer, const TClassInfo* ownClass = nullptr)
{
    // Both values are captured by copy because the handler runs after AnswerGallery has returned,
    // when its parameters no longer exist.
    qbtest::WhenModal([answer, ownClass](QWidget* window) {
        auto* gallery = dynamic_cast<TDuvGallery*>(window);
        // A failed ASSERT leaves just this handler, not the test that armed it, so the tests still
        // check the outcome of the gallery call for themselves.
        ASSERT_NE(gallery, nullptr);
        TChartGalleryPanel* grid = gallery->ChartGalleryPanel1;
        switch (answer) {
            case Answer::DoubleClickBar:
            case Answer::DoubleClickOwnClass: {
                // The own class is dereferenced only on the second branch, so the default null
                // does no harm when the answer is a bar.
                const TClassInfo& cls = answer == Answer::DoubleClickBar ? TBarSeries::StaticClass() : *ownClass;
                TGalleryChart* chart = ChartOfClass(grid, cls);
                ASSERT_NE(chart, nullptr);
                // The double click goes to the widget that hosts the mini chart, at its centre,
                // and so takes the same path as a user's choice, without a separate press of OK.
                QTest::mouseDClick(chart->Host(), Qt::LeftButton, {}, chart->Host()->rect().center());
                break;
            }
            case Answer::OKNothingSelected:
                // The gallery selects a chart by itself when a page opens, so the selection has to
                // be taken away first for OK to meet the case of nothing chosen.
                grid->SelectedChart = nullptr;
                gallery->BOK->click();
                break;
            case Answer::Cancel:
                gallery->reject();
                break;
        }
        // An answer may leave the dialog open. Closing it here ends the modal run, so that the
        // test reaches its checks instead of waiting in the dialog.
        if (gallery->isVisible()) gallery->reject();
    });
}

}  // namespace

// The expected tabs are worked out from the registry itself instead of being listed, so the test
// keeps holding when series types are added. An extra entry on a page of its own makes sure that
// there is a page besides Standard.
TEST_F(Gallery, PageTabsFollowTheRegistryWithStandardFirstAndEachPageOnce)
{
    static std::string lateDescription = "Late", latePage = "ZLate";
    RegisterSeriesType(&TRefusingSeries::StaticClass(), &lateDescription, &latePage, 1);
    // Declared before the gallery, so it runs after the gallery is gone and no open dialog loses
    // entries it is showing.
    const TScopeGuard unregister([] { RemoveGalleryEntries(true, &TRefusingSeries::StaticClass()); });
    auto gallery = ShownGallery();
    std::vector<std::string> expected;
    for (int i = 0; i < GalleryTypeList->Count(); ++i) {
        const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
        // Function entries and entries without gallery series earn no page tab, so a page made up
        // of nothing else must not show up among the tabs.
        if (entry.FunctionClass || entry.NumGallerySeries <= 0) continue;
        if (std::find(expected.begin(), expected.end(), *entry.GalleryPage) == expected.end())
            expected.push_back(*entry.GalleryPage);
    }
    auto standard = std::find(expected.begin(), expected.end(), DuvMsgGalleryStandard);
    // An ASSERT, because the swap below would dereference the end iterator if the registry had no
    // Standard page.
    ASSERT_NE(standard, expected.end());
    // Standard changes places with the first page; the pages between are not shifted. Pages found
    // in the order A, B, Standard are expected as Standard, B, A and not as Standard, A, B.
    std::iter_swap(expected.begin(), standard);
    EXPECT_EQ(TabBarTexts(gallery->TabPages), expected);
    EXPECT_EQ(gallery->TabPages->currentIndex(), 0);

    // Each page shows one chart per series entry on it, sub-styles included.
    for (int tab = 0; tab < gallery->TabPages->count(); ++tab) {
        SCOPED_TRACE(expected[static_cast<std::size_t>(tab)]);
        gallery->TabPages->setCurrentIndex(tab);
        int entries = 0;
        for (int i = 0; i < GalleryTypeList->Count(); ++i) {
            const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
            if (!entry.FunctionClass && *entry.GalleryPage == expected[static_cast<std::size_t>(tab)]) ++entries;
        }
        EXPECT_EQ(gallery->ChartGalleryPanel1->Charts().Count(), entries);
    }
}

// A gallery opened to change a series starts with the mini chart of that series' class selected.
// The bar belongs to the fixture's owner and is put into no chart, so the class of ChangingSeries
// is enough to steer the selection.
TEST_F(Gallery, ThePageSelectsTheChangedSeriesClass)
{
    auto* bar = new TBarSeries(&owner);
    auto gallery = ShownGallery([&](TDuvGallery& g) { g.ChangingSeries = bar; });
    TGalleryChart* selected = gallery->ChartGalleryPanel1->SelectedChart;
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(&selected->GetSeries(0)->ClassType(), &TBarSeries::StaticClass());
}

// The descriptions of the entries a search (or a page) shows, in registry order.
std::vector<std::string> MatchingEntries(bool functions, const std::function<bool(const TDuvSeriesType&)>& wanted)
{
    std::vector<std::string> matches;
    for (int i = 0; i < GalleryTypeList->Count(); ++i) {
        const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
        // Keeps the entries of the kind asked for. With functions true, a series entry gives false
        // != true and is skipped, and a function entry gives true != true and stays. Entries
        // without gallery series are dropped for both kinds.
        if ((entry.FunctionClass != nullptr) != functions || entry.NumGallerySeries <= 0) continue;
        // The predicate sees the raw entry, but the text handed back has its runs of white space,
        // line breaks included, reduced to single blanks. Captions and Shown do the same, so a
        // title broken over two lines still compares equal.
        if (wanted(entry)) matches.push_back(QString::fromStdString(*entry.Description).simplified().toStdString());
    }
    return matches;
}

// The mini charts' titles, each as the entry's description: the formula function's preview
// titles its chart with its sample formula instead.
std::vector<std::string> Captions(TChartGalleryPanel* grid)
{
    std::vector<std::string> captions;
    for (TGalleryChart* chart : grid->Charts()) {
        std::string caption = QString::fromStdString(chart->Caption()).simplified().toStdString();
        if (caption == "y = Sqr(Sin(x) + Cos(x))") caption = DuvMsgFunctionYFromX;
        captions.push_back(caption);
    }
    return captions;
}

// What the current sheet of the gallery shows: the series sheet its mini charts, the function
// sheet its list (sorted, as the list sorts), the template sheet its charts.
std::vector<std::string> Shown(TDuvGallery& gallery)
{
    std::vector<std::string> shown;
    // Reads whichever sheet is current, so a caller must switch TabTypes to the sheet it means
    // before calling this.
    QWidget* sheet = gallery.TabTypes->currentWidget();
    if (sheet == gallery.TabSeries) return Captions(gallery.ChartGalleryPanel1);
    if (sheet == gallery.TabTemplates) {
        for (TGalleryChart* chart : gallery.Templates->Charts())
            shown.push_back(QString::fromStdString(chart->Title()->Lines().Text()).simplified().toStdString());
        return shown;
    }
    for (int i = 0; i < gallery.LBFuncs->count(); ++i)
        shown.push_back(gallery.LBFuncs->item(i)->text().simplified().toStdString());
    // The list box keeps a locale-aware order, which can differ from the byte order used here.
    // Sorting both this result and the expected matches by bytes compares what is listed and
    // leaves the order to the test of the functions page.
    std::sort(shown.begin(), shown.end());
    return shown;
}

// Typed on any sheet of the gallery, the search shows the entries holding the text where the user
// looks: the function sheet narrows its list to the functions, the series sheet shows the series
// types up to one screen in place of its pages, and typing on the template sheet (templates are
// not searched) brings the series sheet with them. Every sheet shown afterwards shows the same
// search. Cleared, the search gives each sheet its pages back, as a fresh gallery shows them (the
// series sheet keeps the caption "Search"), and a new search finds again.
TEST_F(Gallery, SearchShowsTheMatchesOfEachSheetAndClearingBringsItsPagesBack)
{
    // The texts vary case and padding and include one that matches nothing. They are compared
    // after trimming and upper-casing, so "  LINE " searches for "LINE" and " E " has to find the
    // same entries as "e".
    const char* texts[] = {"bar", "  LINE ", "e", "no such type", "average", " E ", "x"};
    // Works out what a sheet should show for a search already trimmed and upper-cased. The
    // template sheet is outside the search, so its present content is returned as it stands, which
    // requires that sheet to be the current one.
    const auto expected = [](TDuvGallery& gallery, QWidget* sheet, const std::string& wanted) {
        if (sheet == gallery.TabTemplates) return Shown(gallery);
        const bool functions = sheet == gallery.TabFunctions;
        std::vector<std::string> matches = MatchingEntries(functions, [&](const TDuvSeriesType& entry) {
            return QString::fromStdString(*entry.Description).toUpper().toStdString().find(wanted) != std::string::npos;
        });
        TChartGalleryPanel* grid = gallery.ChartGalleryPanel1;
        // One screen is rows times columns. On a grid of 3 by 4, for instance, 15 matching series
        // types are cut to the first 12 in registry order, while 10 are all kept. The function
        // list can scroll and is sorted but not cut.
        const auto screen = static_cast<std::size_t>(grid->NumRows() * grid->NumCols());
        if (functions)
            std::sort(matches.begin(), matches.end());
        else if (matches.size() > screen)
            matches.resize(screen);
        return matches;
    };
    for (const bool functionsOnly : {false, true}) {
        const auto open = [&] { return ShownGallery([&](TDuvGallery& g) { g.FunctionsOnly = functionsOnly; }); };
        // This gallery is never searched. It supplies the page contents, page tabs and caption
        // that a searched gallery must return to once its box is cleared.
        std::unique_ptr<TDuvGallery> fresh = open();
        for (int tab = 0; tab < fresh->TabTypes->count(); ++tab) {
            if (!fresh->TabTypes->isTabVisible(tab)) continue;
            QWidget* typedOn = fresh->TabTypes->widget(tab);
            // The sheet on which the matches appear: the one typed on, except that typing on the
            // templates leads to the series sheet.
            const int resultsTab = fresh->TabTypes->indexOf(typedOn == fresh->TabTemplates ? fresh->TabSeries : typedOn);
            fresh->TabTypes->setCurrentIndex(resultsTab);
            // Read after the switch above, since Shown describes the current sheet.
            const std::vector<std::string> pages = Shown(*fresh), pageTabs = TabBarTexts(fresh->TabPages);
            const std::string caption = fresh->TabTypes->tabText(0).toStdString();
            for (const char* text : texts) {
                SCOPED_TRACE(testing::Message() << (functionsOnly ? "functions only, " : "")
                                                << fresh->TabTypes->tabText(tab).toStdString() << ", \"" << text
                                                << "\"");
                const std::string wanted = QString(text).trimmed().toUpper().toStdString();
                // A new gallery for each text, so that neither the caption "Search" nor a
                // selection left by an earlier text can affect the result.
                auto gallery = open();
                gallery->TabTypes->setCurrentIndex(tab);
                // The second round types the same text again after the clearing, which shows that
                // clearing leaves the search able to work once more.
                for (int round = 0; round < 2; ++round) {
                    gallery->ESearch->setText(text);
                    // The checks below choose what to compare by the results sheet, so they would
                    // mean nothing if the search had landed elsewhere.
                    ASSERT_EQ(gallery->TabTypes->currentIndex(), resultsTab);
                    const std::vector<std::string> matches = expected(*gallery, gallery->TabTypes->widget(resultsTab), wanted);
                    EXPECT_EQ(Shown(*gallery), matches);
                    if (gallery->TabTypes->widget(resultsTab) == gallery->TabSeries) {
                        EXPECT_EQ(gallery->TabTypes->tabText(0).toStdString(), DuvMsgSearch);
                        // While matches are shown no page is current, and the page tabs are gone
                        // until the box is cleared.
                        EXPECT_EQ(gallery->TabPages->count(), 0);
                        TChartGalleryPanel* grid = gallery->ChartGalleryPanel1;
                        // The first match is selected, so OK has something to add straight after a
                        // search. With no match the selection must be null and not a chart of the
                        // page shown before.
                        EXPECT_EQ(grid->SelectedChart, matches.empty() ? nullptr : grid->GetChart(0));
                    } else {
                        // The preview shows the function selected, none when none is listed.
                        EXPECT_EQ(gallery->LBFuncs->currentRow(), matches.empty() ? -1 : 0);
                        const QString previewed =
                            QString::fromStdString(gallery->ChartFunctions->Title()->Lines().Text()).simplified();
                        if (matches.empty())
                            EXPECT_EQ(gallery->ChartFunctions->CountSeries(), 0);
                        else
                            EXPECT_EQ(previewed, gallery->LBFuncs->currentItem()->text().simplified());
                    }
                    // The other sheets show the same search when they show.
                    for (int other = 0; other < gallery->TabTypes->count(); ++other) {
                        // Hidden sheets are left out, since a user cannot reach them; the
                        // function-only gallery hides its series sheet, for example.
                        if (!gallery->TabTypes->isTabVisible(other)) continue;
                        gallery->TabTypes->setCurrentIndex(other);
                        EXPECT_EQ(Shown(*gallery), expected(*gallery, gallery->TabTypes->widget(other), wanted))
                            << gallery->TabTypes->tabText(other).toStdString();
                    }
                    // The walk over the sheets ended on the last visible one. The clearing is
                    // checked from the sheet with the matches, because that is the sheet recorded
                    // in pages.
                    gallery->TabTypes->setCurrentIndex(resultsTab);
                    gallery->ESearch->clear();
                    EXPECT_EQ(gallery->TabTypes->currentIndex(), resultsTab);
                    EXPECT_EQ(Shown(*gallery), pages);
                    EXPECT_EQ(TabBarTexts(gallery->TabPages), pageTabs);
                    // The series sheet keeps the caption of its first search.
                    EXPECT_EQ(gallery->TabTypes->tabText(0).toStdString(),
                              gallery->TabTypes->isTabVisible(0) ? std::string(DuvMsgSearch) : caption);
                }
            }
        }
    }
}

// Typed into the search box letter by letter, as the keyboard sends them to whatever has the
// focus, every letter lands in the box: the found charts do not take the focus.
TEST_F(Gallery, TheSearchBoxKeepsEveryLetterTyped)
{
    auto gallery = ShownGallery();
    gallery->activateWindow();
    // Qt reports a focus widget for the active window alone, so the test waits for activation
    // before it relies on where the keys go.
    ASSERT_TRUE(QTest::qWaitForWindowActive(gallery.get()));
    gallery->ESearch->setFocus();
    QApplication::processEvents();
    // A std::string instead of the bare literal, whose range would also include the closing null
    // character.
    for (const char letter : std::string("line")) {
        // The focus is looked up again for each letter. If the charts found for "l" took the
        // focus, the "i" would be sent to them and the box would end up short of "line".
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, letter);
        QApplication::processEvents();
    }
    EXPECT_EQ(gallery->ESearch->text().toStdString(), "line");
    EXPECT_EQ(QApplication::focusWidget(), gallery->ESearch);
    EXPECT_FALSE(Captions(gallery->ChartGalleryPanel1).empty());
}

// A search that finds nothing leaves an empty grid with nothing to scroll, even after a page that
// scrolled; cleared, the page scrolls as it did before the search.
TEST_F(Gallery, AnEmptySearchGridHasNothingToScroll)
{
    auto gallery = ShownGallery();
    // Small enough for the first page to overflow the grid. The ASSERT on the range below stops
    // the test if that ceases to be so, as an empty scroll range would then prove nothing.
    gallery->resize(560, 300);
    QApplication::processEvents();
    QScrollBar* bar = gallery->ChartGalleryPanel1->verticalScrollBar();
    const int pageRange = bar->maximum();
    ASSERT_GT(pageRange, 0) << "the first page is meant to scroll";
    // The second round starts from a page that was restored after a search, not from one freshly
    // opened.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        gallery->ESearch->setText("zzz");
        QApplication::processEvents();
        ASSERT_EQ(gallery->ChartGalleryPanel1->Charts().Count(), 0);
        EXPECT_EQ(bar->maximum(), 0);
        EXPECT_FALSE(bar->isVisible());
        gallery->ESearch->clear();
        QApplication::processEvents();
        EXPECT_EQ(bar->maximum(), pageRange);
        EXPECT_EQ(bar->value(), 0);
    }
}

// A page of the grid shows the function entries on it only in the function-only gallery, the
// series entries otherwise.
TEST_F(Gallery, TheGridShowsFunctionEntriesOnlyInTheFunctionOnlyGallery)
{
    // Takes the first page that holds a function entry with gallery series, so the test does not
    // depend on the name of a function page.
    std::string page;
    for (int i = 0; i < GalleryTypeList->Count() && page.empty(); ++i)
        if (GalleryTypeList->TypeAt(i)->FunctionClass && GalleryTypeList->TypeAt(i)->NumGallerySeries > 0)
            page = *GalleryTypeList->TypeAt(i)->GalleryPage;
    ASSERT_FALSE(page.empty());
    for (const std::string& shown : {page, std::string(DuvMsgGalleryStandard)})
        for (const bool functionsOnly : {false, true}) {
            SCOPED_TRACE(shown + (functionsOnly ? " functions only" : " series"));
            auto gallery = ShownGallery([&](TDuvGallery& g) { g.FunctionsOnly = functionsOnly; });
            {
                // Silences the tab bar while its tabs are exchanged. Removing and adding tabs
                // changes the current index, and each such signal could load a page halfway
                // through. The blocker ends with this block, and TabPagesChange is then called
                // once by hand.
                const QSignalBlocker quiet(gallery->TabPages);
                while (gallery->TabPages->count() > 0) gallery->TabPages->removeTab(0);
                gallery->TabPages->addTab(QString::fromStdString(shown));
            }
            gallery->TabPagesChange();
            EXPECT_EQ(gallery->ChartGalleryPanel1->FunctionsMode, functionsOnly);
            const std::vector<std::string> expected = MatchingEntries(
                functionsOnly, [&](const TDuvSeriesType& entry) { return *entry.GalleryPage == shown; });
            EXPECT_EQ(Captions(gallery->ChartGalleryPanel1), expected);
            // Of the four combinations, this is the one known to have matches, since the page was
            // picked for its function entry. Without the check, an empty grid and an empty
            // expectation would agree here too.
            if (functionsOnly && shown == page) {
                EXPECT_FALSE(expected.empty());
            }
        }
}

// The charts of the mode shown take the dialog's height: nothing empty above them.
TEST_F(Gallery, TheShownModeFillsTheDialog)
{
    for (const bool listMode : {false, true}) {
        SCOPED_TRACE(listMode ? "list mode" : "grid");
        auto gallery = ShownGallery([&](TDuvGallery& g) { g.ListMode = listMode; });
        QApplication::processEvents();
        QWidget* charts = listMode ? static_cast<QWidget*>(gallery->ChartSubGallery) : gallery->ChartGalleryPanel1;
        const QWidget* options = gallery->Built().Control("P1");
        ASSERT_TRUE(charts->isVisible());
        EXPECT_LT(charts->mapTo(gallery.get(), QPoint(0, 0)).y(), 80);
        EXPECT_GT(charts->mapTo(gallery.get(), QPoint(0, charts->height())).y(), options->y() - 10);
    }
}

// Runs the whole path from the editor's button through the modal gallery to the chart and back to
// the editor's list. The line added first shows that the new series is appended, at index before,
// and that the list moves its selection to it.
TEST_F(Gallery, TheEditorsAddButtonAddsTheChosenSeries)
{
    AddLine("A");
    auto form = Open();
    const int before = chart->CountSeries();
    // Armed before the click, because click() does not return until the gallery has closed.
    AnswerGallery(Answer::DoubleClickBar);
    form->BAddSeries->click();
    ASSERT_EQ(chart->CountSeries(), before + 1);
    auto* bar = dynamic_cast<TBarSeries*>(chart->GetSeries(before));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Owner(), &owner);
    EXPECT_EQ(form->LBSeries->count(), before + 1);
    EXPECT_EQ(form->LBSeries->SelectedSeries(), bar);
}

// Cancelling and pressing OK without a selection must look alike to the caller: null, chosen set
// to false, and a chart that keeps its series, 3D flag and palette.
TEST_F(Gallery, EndingWithoutAChoiceChangesNothing)
{
    struct Case {
        const char* name;
        Answer answer;
    } cases[] = {{"cancel", Answer::Cancel}, {"OK with nothing selected", Answer::OKNothingSelected}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that the last two checks would notice a gallery that wrote
        // its own 3D flag or palette into the chart without a choice having been made.
        chart->SetView3D(false);
        chart->SetColorPaletteIndex(3);
        const int before = chart->CountSeries();
        AnswerGallery(c.answer);
        // Starts as true, so the check below passes only if the call really writes false.
        bool chosen = true;
        EXPECT_EQ(CreateSeriesFromGallery(nullptr, nullptr, chart, true, false, &chosen), nullptr);
        EXPECT_FALSE(chosen);
        EXPECT_EQ(chart->CountSeries(), before);
        EXPECT_FALSE(chart->View3D());
        EXPECT_EQ(chart->ColorPaletteIndex(), 3);
    }
}

// Changing a type puts a new object in the old one's place, even when the class chosen in the grid
// is the class it already had. A cancelled change returns no class and leaves both the object and
// the pointer alone.
TEST_F(Gallery, ChangingASeriesReplacesItAndCancelReportsNoClass)
{
    struct Case {
        const char* name;
        Answer answer;
        const TClassInfo* result;  // null: cancelled
        bool replaced;
    } cases[] = {
        {"to a bar", Answer::DoubleClickBar, &TBarSeries::StaticClass(), true},
        {"to its own class through the grid", Answer::DoubleClickOwnClass, &TLineSeries::StaticClass(), true},
        {"cancelled", Answer::Cancel, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroys the chart and series of the previous case. The fixture's chart pointer dangles
        // from here until the next line gives it a new chart, so nothing may use it in between.
        owner.DestroyComponents();
        chart = new TChart(&owner);
        TLineSeries* line = AddLine("A");
        // ChangeSeriesGallery updates this pointer to the replacement, so it has the base type,
        // which can hold a bar as well as a line. The variable line keeps the old address for
        // comparison and is not read through after the call.
        TChartSeries* series = line;
        AnswerGallery(c.answer, &TLineSeries::StaticClass());
        const TClassInfo* result = ChartEditorServices().ChangeSeriesGallery(nullptr, series);
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(chart->CountSeries(), 1);
        EXPECT_EQ(chart->GetSeries(0), series);
        EXPECT_EQ(series != line, c.replaced);
        if (c.result) {
            EXPECT_EQ(&series->ClassType(), c.result);
        }
        // The title is a setting of the old series that has to be carried over to the new one,
        // whatever its class.
        EXPECT_EQ(series->GetDisplayTitle(), "A");
    }
}

// The chart's legend keeps its symbols while the Change gallery is open over the chart editor:
// the chart on screen is painted, as the gallery covers and uncovers it, with every symbol.
TEST_F(Gallery, TheLegendKeepsItsSymbolsWhileTheChangeGalleryIsOpen)
{
    // This test needs a chart that stands in a host widget of its own, so the fixture's chart is
    // given up and the fixture's pointer is turned to the chart held by shown.
    owner.DestroyComponents();
    TComponentPtr<TChart> shown = MakeComponent<TChart>(nullptr);
    chart = shown.get();
    const TColor colours[] = {0x0000C0, 0x00C000};
    for (int i = 0; i < 2; ++i) {
        auto* bar = new TBarSeries(chart);
        bar->SetTitle(i == 0 ? "first" : "second");
        bar->SetSeriesColor(colours[i]);
        bar->SetParentChart(chart);
        // Gives the bars 1, 2, 3 to the first series and 2, 3, 4 to the second, so that both have
        // something to draw.
        for (int k = 0; k < 3; ++k) bar->AddPointY(k + 1 + i);
    }
    TDuvPanelHost host(*chart);
    host.resize(500, 320);
    host.show();
    QApplication::processEvents();
    // Pixels of each series colour inside the legend.
    auto symbolPixels = [&] {
        // Grabbing renders the host anew, so the counts tell what the chart paints at this moment
        // and not what an earlier paint left on screen.
        const QImage image = host.grab().toImage();
        const TRect legend = chart->Legend()->Bounds;
        std::vector<int> counts(2, 0);
        // The legend's rectangle is clipped to the image, since pixelColor is valid only inside
        // it. Just exact matches of a series colour count; blended edge pixels are left out, in
        // the counts before and during alike.
        for (int y = std::max(0, legend.Top); y < std::min(image.height(), legend.Bottom); ++y)
            for (int x = std::max(0, legend.Left); x < std::min(image.width(), legend.Right); ++x)
                for (int i = 0; i < 2; ++i)
                    if (image.pixelColor(x, y) == ToQColor(colours[i])) ++counts[static_cast<std::size_t>(i)];
        return counts;
    };
    const std::vector<int> before = symbolPixels();
    // Two counts of zero would also be equal, so the symbols must be seen once before the later
    // comparisons can mean anything.
    ASSERT_GT(before[0], 0);
    ASSERT_GT(before[1], 0);
    auto form = Open();
    // The row is chosen and the buttons are brought up to date by hand before the Change button is
    // clicked below, because a disabled Qt button ignores click().
    form->LBSeries->SetItemIndex(0);
    form->LBSeriesRefreshButtons();
    // Pixels of each series colour in the editor's series list, which draws the legend symbols.
    auto listPixels = [&] {
        const QImage image = form->LBSeries->viewport()->grab().toImage();
        std::vector<int> counts(2, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                for (int i = 0; i < 2; ++i)
                    if (image.pixelColor(x, y) == ToQColor(colours[i])) ++counts[static_cast<std::size_t>(i)];
        return counts;
    };
    QApplication::processEvents();
    const std::vector<int> listBefore = listPixels();
    ASSERT_GT(listBefore[0], 0);
    // Filled by the handler through references. That is sound because the handler runs inside the
    // click below, while these locals are still alive.
    std::vector<int> during, listDuring;
    qbtest::WhenModal([&](QWidget* window) {
        auto* gallery = dynamic_cast<TDuvGallery*>(window);
        ASSERT_NE(gallery, nullptr);
        QApplication::processEvents();
        // The chart behind repaints first, as the gallery uncovers it, then the list.
        chart->Invalidate();
        QApplication::processEvents();
        during = symbolPixels();
        listDuring = listPixels();
        gallery->reject();
    });
    form->BChangeTypeSeries->click();
    // Shows that the handler got as far as taking its counts. Had no gallery opened, the vector
    // would still be empty.
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during, before);
    EXPECT_EQ(listDuring, listBefore);
    // The editor goes before the last look at the chart, so the symbols are also checked once
    // nothing is open over it any more.
    form.reset();
    EXPECT_EQ(symbolPixels(), before);
    // The chart dies with shown at the end of this test, so the fixture's pointer is cleared to
    // keep it from outliving its object.
    chart = nullptr;
}

// The replacement takes over the old series' settings and also gets the chosen sub-style. The test
// pins the order of the two steps: a style applied before the settings were copied would be lost
// under them.
TEST_F(Gallery, AChosenSubStyleSurvivesTheReplacement)
{
    RegisterSeriesType(&TStyledSeries::StaticClass(), &styledPlain, &DuvMsgGalleryStandard, 1);
    RegisterGalleryEntry(&TStyledSeries::StaticClass(), nullptr, &styledSecond, 2, 1, &DuvMsgGalleryStandard);
    const TScopeGuard unregister([] { RemoveGalleryEntries(true, &TStyledSeries::StaticClass()); });
    TChartSeries* series = AddLine("A");
    qbtest::WhenModal([](QWidget* window) {
        auto* gallery = static_cast<TDuvGallery*>(window);
        // The tag is compared as well as the class, because both entries show a TStyledSeries and
        // ChartOfClass would return whichever comes first.
        for (TGalleryChart* chart : gallery->ChartGalleryPanel1->Charts())
            if (chart->Tag() == 2 && &chart->GetSeries(0)->ClassType() == &TStyledSeries::StaticClass()) {
                QTest::mouseDClick(chart->Host(), Qt::LeftButton, {}, chart->Host()->rect().center());
                return;
            }
        // Reached only when no chart matched. The dialog still has to be closed, or the modal run
        // would not end.
        ADD_FAILURE() << "no chart of the second style";
        gallery->reject();
    });
    EXPECT_EQ(ChartEditorServices().ChangeSeriesGallery(nullptr, series), &TStyledSeries::StaticClass());
    auto* styled = dynamic_cast<TStyledSeries*>(series);
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->LastStyle, 2);
}

// The chart starts in 3D with palette 1 and the gallery is left with 3D off and palette 4. Both
// values differ from the start, so neither check can pass by the chart simply staying as it was.
TEST_F(Gallery, TheChosenSeriesBringsThe3DFlagAndPalette)
{
    chart->SetView3D(true);
    chart->SetColorPaletteIndex(1);
    qbtest::WhenModal([](QWidget* window) {
        auto* gallery = static_cast<TDuvGallery*>(window);
        gallery->CB3D->click();  // off
        gallery->CBPalette->setCurrentIndex(4);
        // No chart is clicked first: OK takes the one that the gallery selected on opening.
        gallery->BOK->click();
    });
    TChartSeries* made = CreateSeriesFromGallery(nullptr, nullptr, chart, true, false);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(chart->View3D());
    EXPECT_EQ(chart->ColorPaletteIndex(), 4);
}

// Refusal is guarded at two places. SelectChart does not take a disabled chart, and GetSelection
// turns one down even if it has been put into SelectedChart directly.
TEST_F(Gallery, AChartThatRefusesTheChangedSeriesCannotBeChosen)
{
    // Stands before the gallery, so the entry is still registered when the gallery is destroyed.
    const TScopedRefusingEntry entry;
    TLineSeries* line = AddLine("A");
    auto gallery = ShownGallery([&](TDuvGallery& g) {
        g.ChangingSeries = line;
        g.NoFunctions = true;
        g.ChartGalleryPanel1->CheckCompatibility = true;
    });
    TGalleryChart* refusing = ChartOfClass(gallery->ChartGalleryPanel1, TRefusingSeries::StaticClass());
    ASSERT_NE(refusing, nullptr);
    // The refusing chart stays on the page and is marked Disabled; it is not left out of the grid.
    EXPECT_TRUE(refusing->Disabled);
    gallery->ChartGalleryPanel1->SelectChart(refusing);
    EXPECT_NE(gallery->ChartGalleryPanel1->SelectedChart, refusing);
    // Even when it ends up selected, it is no choice.
    gallery->ChartGalleryPanel1->SelectedChart = refusing;
    const TClassInfo* seriesClass = nullptr;
    const TClassInfo* functionClass = nullptr;
    int index = -1;
    EXPECT_FALSE(gallery->GetSelection(seriesClass, functionClass, index));
}

// A full request of width and height decides the size and leaves the stored one untouched. Without
// it, the stored size is used and written back, provided that remembering is switched on.
TEST_F(Gallery, SizesFollowTheRequestOrTheRememberedSize)
{
    struct Case {
        const char* name;
        int requestedWidth, requestedHeight;
        bool remember;
        int expectedWidth, expectedHeight;  // 0: not the stored 600 x 500
        bool written;
    } cases[] = {
        {"a request wins over the stored size", 640, 480, true, 640, 480, false},
        {"no request: the stored size", 0, 0, true, 600, 500, true},
        {"a half request counts as none", 640, 0, true, 600, 500, true},
        {"not remembered: the designed size", 0, 0, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three settings are written before the gallery opens, and written again for each
        // case, because an earlier case may have stored 733.
        WriteEditorBool("RememberGallerySize", c.remember);
        WriteEditorInteger("GalleryWidth", 600);
        WriteEditorInteger("GalleryHeight", 500);
        {
            auto gallery = ShownGallery([&](TDuvGallery& g) {
                g.RequestedWidth = c.requestedWidth;
                g.RequestedHeight = c.requestedHeight;
            });
            if (c.expectedWidth > 0) {
                EXPECT_EQ(gallery->FrameSize(), QSize(c.expectedWidth, c.expectedHeight));
            } else {
                EXPECT_NE(gallery->FrameSize(), QSize(600, 500));
            }
            // A width found neither in the requests nor in the stored settings. Reading 733
            // afterwards therefore means that this gallery wrote its size, and reading 600 means
            // that it did not.
            gallery->SetFrameBounds(0, 0, 733, 522);
        }
        // Read after the inner block has destroyed the gallery, so a size stored as late as its
        // destruction is seen as well.
        EXPECT_EQ(ReadEditorInteger("GalleryWidth", 0), c.written ? 733 : 600);
    }
}

// The stored flag has to reach both the check box and the grid on opening, and a click has to
// change the box, the grid and the stored value together. Both starting values are tried, so a
// fixed default cannot pass.
TEST_F(Gallery, TheSmoothBoxStartsFromTheStoredSettingAndWritesItBack)
{
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        WriteEditorBool("SmoothGallery", stored);
        auto gallery = ShownGallery();
        EXPECT_EQ(gallery->CBSmooth->isChecked(), stored);
        EXPECT_EQ(gallery->ChartGalleryPanel1->Smooth(), stored);
        gallery->CBSmooth->click();
        EXPECT_EQ(gallery->ChartGalleryPanel1->Smooth(), !stored);
        // The fallback passed to the read is the old value, the opposite of what is expected, so a
        // setting that was never written fails the check.
        EXPECT_EQ(ReadEditorBool("SmoothGallery", stored), !stored);
    }
}

// The size asked for through the editor's fields has to be the frame size of the gallery that its
// Add button opens.
TEST_F(Gallery, TheEditorsGallerySizeIsRequested)
{
    auto form = Open([](TChartEditForm& f) {
        f.GalleryWidth = 720;
        f.GalleryHeight = 520;
    });
    // A default QSize is invalid and equals no real size, so the comparison fails if the handler
    // never ran.
    QSize seen;
    qbtest::WhenModal([&](QWidget* window) {
        seen = static_cast<TDuvGallery*>(window)->FrameSize();
        static_cast<TDuvGallery*>(window)->reject();
    });
    form->BAddSeries->click();
    EXPECT_EQ(seen, QSize(720, 520));
}

TEST_F(Gallery, EveryControlHasAName)
{
    auto gallery = ShownGallery();
    std::vector<std::string> faults;
    int controls = 0;
    qbtest::AppendAccessibilityFaults(gallery.get(), faults, controls);
    // The message is evaluated only when the check fails, that is when the list holds at least one
    // fault, so front() is not called on an empty vector.
    EXPECT_TRUE(faults.empty()) << faults.front();
    // Guards against a pass with nothing inspected: no faults among no controls would satisfy the
    // line above.
    EXPECT_GT(controls, 5);
}

// Checks the four templates in the order of the panel, which other code relies on when it picks
// one by index. The point count in each case is that of the first series alone.
TEST_F(Gallery, TheTemplatesHoldTheirSeriesAndSettings)
{
    auto gallery = ShownGallery();
    gallery->TabTypes->setCurrentWidget(gallery->TabTemplates);
    TChartGalleryPanel* panel = gallery->Templates;
    ASSERT_EQ(panel->Charts().Count(), 4);
    struct Case {
        std::string title;
        std::vector<const TClassInfo*> classes;
        int points;
    } cases[] = {
        {"Stacked Bars", {&TBarSeries::StaticClass(), &TBarSeries::StaticClass(), &TBarSeries::StaticClass()}, 4},
        {"Line and Point", {&TLineSeries::StaticClass(), &TPointSeries::StaticClass()}, 14},
        {"Concentric Donuts", {&TPieSeries::StaticClass(), &TPieSeries::StaticClass(), &TPieSeries::StaticClass()}, 4},
        {DuvMsgFunctionPareto, {&TBarSeries::StaticClass(), &TLineSeries::StaticClass()}, 8},
    };
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.title);
        TGalleryChart* chart = panel->GetChart(i);
        EXPECT_EQ(QString::fromStdString(chart->Title()->Lines().Text()).trimmed().toStdString(), c.title);
        ASSERT_EQ(chart->CountSeries(), static_cast<int>(c.classes.size()));
        for (int k = 0; k < chart->CountSeries(); ++k) {
            EXPECT_EQ(&chart->GetSeries(k)->ClassType(), c.classes[static_cast<std::size_t>(k)]);
        }
        EXPECT_EQ(static_cast<TChartSeries*>(chart->GetSeries(0))->YValues()->Count(), c.points);
    }
    EXPECT_EQ(static_cast<TBarSeries*>(panel->GetChart(0)->GetSeries(0))->MultiBar(), mbStacked);
    for (int k = 0; k < 3; ++k) {
        auto* pie = static_cast<TPieSeries*>(panel->GetChart(2)->GetSeries(k));
        EXPECT_EQ(pie->MultiPie(), mpConcentric);
        EXPECT_FALSE(pie->Marks().Visible());
    }
    TGalleryChart* pareto = panel->GetChart(3);
    auto* bars = static_cast<TChartSeries*>(pareto->GetSeries(0));
    auto* line = static_cast<TChartSeries*>(pareto->GetSeries(1));
    // The bars are ordered by falling value and not by x. The line holds no data of its own: its
    // function computes it from the bars, and it is read in per cent on the right axis.
    EXPECT_EQ(bars->XValues()->Order(), loNone);
    EXPECT_EQ(bars->YValues()->Order(), loDescending);
    EXPECT_NE(dynamic_cast<TParetoDuvFunction*>(line->Function()), nullptr);
    EXPECT_EQ(line->DataSource(), bars);
    EXPECT_EQ(line->VertAxis(), aRightAxis);
    EXPECT_EQ(pareto->RightAxis()->AxisValuesFormat(), DuvMsgDefPercentFormat);
    // Built once: a second visit makes no more.
    gallery->TabTypes->setCurrentIndex(0);
    gallery->TabTypes->setCurrentWidget(gallery->TabTemplates);
    EXPECT_EQ(panel->Charts().Count(), 4);
}

// A template replaces the contents of the chart instead of adding one series. The title, 3D flag
// and legend visibility given to the chart beforehand must survive the copy.
TEST_F(Gallery, AChosenTemplateIsCopiedIntoTheChartWithItsOwnTitleKept)
{
    AddLine("A");
    chart->Title()->Lines().SetText("My chart");
    chart->SetView3D(false);
    chart->Legend()->SetVisible(false);
    qbtest::WhenModal([](QWidget* window) {
        auto* gallery = static_cast<TDuvGallery*>(window);
        gallery->TabTypes->setCurrentWidget(gallery->TabTemplates);
        // Index 2 is Concentric Donuts, the order being pinned by the test before.
        TGalleryChart* donuts = gallery->Templates->GetChart(2);
        QTest::mouseDClick(donuts->Host(), Qt::LeftButton, {}, donuts->Host()->rect().center());
    });
    // A template gives the same null result and false flag as a cancelled gallery, although the
    // chart has changed. A caller cannot conclude from them that nothing happened.
    bool chosen = true;
    EXPECT_EQ(CreateSeriesFromGallery(nullptr, nullptr, chart, true, false, &chosen), nullptr);
    EXPECT_FALSE(chosen);
    // Three and not four: the line added at the start is gone, and the template's three series
    // have taken its place.
    ASSERT_EQ(chart->CountSeries(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(&chart->GetSeries(k)->ClassType(), &TPieSeries::StaticClass());
    EXPECT_EQ(QString::fromStdString(chart->Title()->Lines().Text()).trimmed().toStdString(), "My chart");
    EXPECT_FALSE(chart->View3D());
    EXPECT_FALSE(chart->Legend()->Visible());
}

// A change needs a single series class as its answer, and a template offers several series at
// once, so its tab is hidden while a series is being changed.
TEST_F(Gallery, ATypeChangeOffersNoTemplates)
{
    TLineSeries* line = AddLine("A");
    auto gallery = ShownGallery([&](TDuvGallery& g) {
        g.ChangingSeries = line;
        g.NoFunctions = true;
    });
    EXPECT_FALSE(gallery->TabTypes->isTabVisible(gallery->TabTypes->indexOf(gallery->TabTemplates)));
}

// Opening the function sheet switches 3D off for the box and the grid together, puts an entry for
// all functions first in the page box, and selects the average with a working preview.
TEST_F(Gallery, TheFunctionsPageListsSortedFunctionsAndPreviewsAverage)
{
    auto gallery = ShownGallery();
    ASSERT_TRUE(gallery->CB3D->isChecked());
    gallery->TabTypes->setCurrentWidget(gallery->TabFunctions);
    EXPECT_TRUE(gallery->FunctionsMode());
    EXPECT_FALSE(gallery->CB3D->isChecked());
    EXPECT_FALSE(gallery->ChartGalleryPanel1->View3D());
    ASSERT_GT(gallery->CBFuncPage->count(), 1);
    EXPECT_EQ(gallery->CBFuncPage->itemText(0).toStdString(), DuvMsgAll);
    std::vector<std::string> listed;
    for (int i = 0; i < gallery->LBFuncs->count(); ++i) listed.push_back(gallery->LBFuncs->item(i)->text().toStdString());
    // The comparison follows the locale, as a reader would expect of a list. Testing for less than
    // zero keeps it a strict order, as is_sorted requires, and lets equal neighbours pass.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).localeAwareCompare(QString::fromStdString(b)) < 0;
    }));
    ASSERT_NE(gallery->LBFuncs->currentItem(), nullptr);
    EXPECT_EQ(gallery->LBFuncs->currentItem()->text().toStdString(), DuvMsgFunctionAverage);
    ASSERT_NE(gallery->PreviewedFunction(), nullptr);
    // Series 0 of the preview is the sample source; the function draws into an output series of
    // its own.
    EXPECT_EQ(gallery->ChartFunctions->GetSeries(0)->Title(), DuvMsgData);
    EXPECT_NE(gallery->PreviewedFunction()->OutputSeries(), nullptr);
}

TEST_F(Gallery, EveryFunctionPreviewsWithItsSourceAndPeriod)
{
    // Price functions take their samples from the candle series, which this program does not
    // load: they show no preview here and can still be chosen.
    const std::set<std::string> needCandles = {
        "Accelerator Decelerator", "Alligator", "Awesome Oscillator", "Close Location Value",
        "Commodity Channel Index", "Gator Oscillator", "Money Flow", "On Balance Volume", "RVI", "SAR"};
    // Functions that build their own sample source in the preview.
    const std::set<std::string> ownSource = {DuvMsgFunctionPareto};
    auto gallery = ShownGallery();
    gallery->TabTypes->setCurrentWidget(gallery->TabFunctions);
    ASSERT_GT(gallery->LBFuncs->count(), 0);
    for (int row = 0; row < gallery->LBFuncs->count(); ++row) {
        const std::string name = gallery->LBFuncs->item(row)->text().toStdString();
        SCOPED_TRACE(name);
        gallery->LBFuncs->setCurrentRow(row);
        // Asked for again after each change of row, because the preview is rebuilt and an earlier
        // function pointer would no longer be the one shown.
        TDuvFunction* function = gallery->PreviewedFunction();
        if (needCandles.count(name)) {
            EXPECT_EQ(function, nullptr);
            EXPECT_FALSE(gallery->CBPeriod->isEnabled());
            const TClassInfo* seriesClass = nullptr;
            const TClassInfo* functionClass = nullptr;
            int index = -1;
            // The choice comes from the selected row and not from the preview, so a function that
            // cannot be previewed still answers with its class.
            EXPECT_TRUE(gallery->GetSelection(seriesClass, functionClass, index));
            EXPECT_NE(functionClass, nullptr);
            continue;
        }
        ASSERT_NE(function, nullptr);
        ASSERT_NE(function->OutputSeries(), nullptr);
        EXPECT_EQ(function->OutputSeries()->Title(), name);
        const TClassInfo* sourceClass = function->GetSourceSeriesClass();
        if (!ownSource.count(name)) {
            // A function that names no source class gets a fast line as its sample source.
            EXPECT_EQ(&gallery->ChartFunctions->GetSeries(0)->ClassType(),
                      sourceClass ? sourceClass : &TFastLineSeries::StaticClass());
        }
        EXPECT_EQ(gallery->CBPeriod->isEnabled(), function->PeriodEditable);
        // The box holds whole numbers, so the function's period is rounded before the two are
        // compared.
        EXPECT_EQ(gallery->CBPeriod->value(), static_cast<int>(Rnd(function->Period())));
    }
}

// With the series sheet hidden, OK alone answers the function that the list selects on opening,
// which is the average.
TEST_F(Gallery, TheFunctionOnlyGalleryAnswersTheChosenFunction)
{
    qbtest::WhenModal([](QWidget* window) {
        auto* gallery = static_cast<TDuvGallery*>(window);
        EXPECT_FALSE(gallery->TabTypes->isTabVisible(0));
        gallery->BOK->click();
    });
    const TClassInfo* chosen = ChooseFunctionClass(nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Name(), "TAverageDuvFunction");
}

TEST_F(Gallery, ListModeListsPlainTypesWithTheirSubStyles)
{
    auto gallery = ShownGallery();
    TChartGalleryPanel* grid = gallery->ChartGalleryPanel1;
    TGalleryChart* bar = ChartOfClass(grid, TBarSeries::StaticClass());
    ASSERT_NE(bar, nullptr);
    // Selected in the grid first, to show that switching to list mode carries the choice over.
    grid->SelectChart(bar);
    gallery->ShowSubGallery(nullptr);
    EXPECT_TRUE(gallery->TopPanel->isVisible());
    EXPECT_FALSE(gallery->TabTypes->isVisible());
    // "(all)" first, then the pages sorted.
    ASSERT_GT(gallery->CBPage->count(), 1);
    EXPECT_EQ(gallery->CBPage->itemText(0).toStdString(), DuvMsgAll);
    std::vector<std::string> pages;
    // Starts at 1 because the entry for all pages stands outside the sorted order.
    for (int i = 1; i < gallery->CBPage->count(); ++i) pages.push_back(gallery->CBPage->itemText(i).toStdString());
    EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end()));
    EXPECT_EQ(gallery->CBPage->currentText().toStdString(), DuvMsgGalleryStandard);
    // One row per plain series type of the page, titled by its plain entry.
    std::vector<std::string> expected;
    for (int i = 0; i < GalleryTypeList->Count(); ++i) {
        const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
        // SubIndex 0 marks the plain entry of a type. Its other styles get no row of their own and
        // show up in the sub-gallery next to the list.
        if (!entry.FunctionClass && entry.SubIndex == 0 && *entry.GalleryPage == DuvMsgGalleryStandard)
            expected.push_back(QString::fromStdString(*entry.Description).simplified().toStdString());
    }
    std::vector<std::string> listed;
    for (int i = 0; i < gallery->ListChart()->CountSeries(); ++i)
        listed.push_back(QString::fromStdString(static_cast<TChartSeries*>(gallery->ListChart()->GetSeries(i))->Title())
                             .simplified()
                             .toStdString());
    EXPECT_EQ(listed, expected);
    // The grid's bar stays chosen, and its sub-styles show with their positions as tags.
    ASSERT_NE(gallery->ChartListBox1->SelectedSeries(), nullptr);
    EXPECT_EQ(&gallery->ChartListBox1->SelectedSeries()->ClassType(), &TBarSeries::StaticClass());
    TChartGalleryPanel* sub = gallery->ChartSubGallery;
    ASSERT_GT(sub->Charts().Count(), 1);
    // The tag is what GetSelection reports as the sub-style index, so chart 1 of the sub-gallery
    // is answered as index 1 below.
    for (int i = 0; i < sub->Charts().Count(); ++i) EXPECT_EQ(sub->GetChart(i)->Tag(), i);
    const TClassInfo* seriesClass = nullptr;
    const TClassInfo* functionClass = nullptr;
    int index = -1;
    sub->SelectChart(sub->GetChart(1));
    ASSERT_TRUE(gallery->GetSelection(seriesClass, functionClass, index));
    EXPECT_EQ(seriesClass, &TBarSeries::StaticClass());
    EXPECT_EQ(index, 1);
    // With no sub-style selected the list still yields a class, so the selection counts as valid,
    // and -1 says that no style is to be applied.
    sub->SelectedChart = nullptr;
    ASSERT_TRUE(gallery->GetSelection(seriesClass, functionClass, index));
    EXPECT_EQ(index, -1);
    // "..." goes back to the grid.
    gallery->SpeedButton1Click();
    EXPECT_TRUE(gallery->TabTypes->isVisible());
    EXPECT_FALSE(gallery->ChartSubGallery->isVisible());
}

// Here the same class does not lead to a replacement, unlike a choice of the own class through the
// grid. The call still returns the class and not null, since the gallery was confirmed and not
// cancelled.
TEST_F(Gallery, TheOwnClassInListModeWithoutASubStyleChangesNothing)
{
    // Stored before the gallery opens, so that it comes up in list mode.
    WriteEditorInteger("GalleryMode", 1);
    TLineSeries* line = AddLine("A");
    TChartSeries* series = line;
    qbtest::WhenModal([](QWidget* window) {
        auto* gallery = static_cast<TDuvGallery*>(window);
        gallery->ChartSubGallery->SelectedChart = nullptr;
        gallery->BOK->click();
    });
    EXPECT_EQ(ChartEditorServices().ChangeSeriesGallery(nullptr, series), &TLineSeries::StaticClass());
    EXPECT_EQ(series, line);
    EXPECT_EQ(chart->CountSeries(), 1);
}

TEST_F(Gallery, TheSamplesFollowTheTrackBar)
{
    auto gallery = ShownGallery();
    gallery->TabTypes->setCurrentWidget(gallery->TabFunctions);
    auto select = [&](const std::string& name) {
        const QList<QListWidgetItem*> found = gallery->LBFuncs->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name;
        gallery->LBFuncs->setCurrentItem(found.front());
    };
    // The multiply function's source wanders from a random start in small random steps.
    SetRandSeed(7);
    select("Multiply");
    SetRandSeed(7);
    int x = Random(1000);
    auto* source = static_cast<TChartSeries*>(gallery->ChartFunctions->GetSeries(0));
    ASSERT_EQ(source->YValues()->Count(), gallery->TBData->value());
    for (int i = 0; i < source->YValues()->Count(); ++i) {
        // The walk is kept in whole thousandths. A start of 500 gives 0.5, and a draw of 30 then
        // adds 30 - 25 = 5, so the next point is 0.505.
        EXPECT_DOUBLE_EQ((*source->YValues())[i], x * 0.001) << i;
        x += Random(50) - 25;
    }
    // Moving the bar refills the sources.
    gallery->TBData->setValue(20);
    EXPECT_EQ(static_cast<TChartSeries*>(gallery->ChartFunctions->GetSeries(0))->YValues()->Count(), 20);
    select(DuvMsgFunctionAverage);
    // A value other than the 20 set above, so that the bar really moves and the average's source
    // has to be refilled.
    gallery->TBData->setValue(30);
    EXPECT_EQ(static_cast<TChartSeries*>(gallery->ChartFunctions->GetSeries(0))->YValues()->Count(), 30);
    // A period typed in goes to the previewed function.
    gallery->CBPeriod->setValue(3);
    EXPECT_EQ(gallery->PreviewedFunction()->Period(), 3);
}

// The preview chart's axes as a previewed function may leave them.
struct TPreviewAxes {
    // Each vector holds one item per axis in the order left, right, top, bottom, so index 0 is the
    // left axis and index 1 the right one.
    std::vector<bool> automatic, grids;
    std::vector<double> starts, ends;
    std::vector<std::string> formats, titles;
    // Compares all the vectors item by item and the positions exactly, so the smallest shift of an
    // axis counts as a difference.
    bool operator==(const TPreviewAxes&) const = default;
};

TPreviewAxes PreviewAxes(TChart& chart)
{
    TPreviewAxes state;
    for (TChartAxis* axis : {chart.LeftAxis(), chart.RightAxis(), chart.TopAxis(), chart.BottomAxis()}) {
        state.automatic.push_back(axis->Automatic());
        state.grids.push_back(axis->Grid()->Visible());
        state.starts.push_back(axis->StartPosition());
        state.ends.push_back(axis->EndPosition());
        state.formats.push_back(axis->AxisValuesFormat());
        state.titles.push_back(axis->GetTitle()->Caption());
    }
    return state;
}

// Whatever a function does to the preview's axes (moves them apart, fixes a range and a
// format, titles them), the next preview starts afresh: previewing the average again after
// any other function gives the same axes as at first.
TEST_F(Gallery, EachFunctionPreviewStartsOnAFreshChart)
{
    auto gallery = ShownGallery();
    gallery->TabTypes->setCurrentWidget(gallery->TabFunctions);
    ASSERT_NE(gallery->LBFuncs->currentItem(), nullptr);
    const int average = gallery->LBFuncs->currentRow();
    const TPreviewAxes fresh = PreviewAxes(*gallery->ChartFunctions);
    // These pin the reference itself: the left axis ends at 100, the right axis starts at 0 and
    // carries a plain number format. Without them, a first preview that was already altered could
    // serve as the measure.
    EXPECT_EQ(fresh.ends[0], 100);
    EXPECT_EQ(fresh.starts[1], 0);
    EXPECT_EQ(fresh.formats[1], "#,##0.###");
    for (int row = 0; row < gallery->LBFuncs->count(); ++row) {
        // The average is the row returned to each time, so moving from it to itself would test
        // nothing.
        if (row == average) continue;
        SCOPED_TRACE(gallery->LBFuncs->item(row)->text().toStdString());
        gallery->LBFuncs->setCurrentRow(row);
        gallery->LBFuncs->setCurrentRow(average);
        EXPECT_EQ(PreviewAxes(*gallery->ChartFunctions), fresh);
    }
}

// The preview follows the palette and the 3D box as the gallery's charts do.
TEST_F(Gallery, ThePaletteAndThe3DBoxReachTheFunctionPreview)
{
    auto gallery = ShownGallery();
    gallery->TabTypes->setCurrentWidget(gallery->TabFunctions);
    ASSERT_GT(gallery->CBPalette->count(), 3);
    gallery->CBPalette->setCurrentIndex(3);
    EXPECT_EQ(gallery->ChartFunctions->ColorPaletteIndex(), 3);
    // The box is off on the function sheet, so this click turns it on, and the preview has to
    // follow.
    gallery->CB3D->click();
    EXPECT_EQ(gallery->ChartFunctions->View3D(), gallery->CB3D->isChecked());
    // Another function starts on a fresh chart, which must be given the chosen palette again
    // instead of falling back to a default.
    gallery->LBFuncs->setCurrentRow(0);
    EXPECT_EQ(gallery->ChartFunctions->ColorPaletteIndex(), 3);
    EXPECT_EQ(gallery->ChartFunctions->DefaultCanvas(), "TGDIPlusCanvas");
}

// A page tab opens at its top with its selected chart in sight, wherever the page before was
// scrolled to: OK adds what the user sees selected.
TEST_F(Gallery, APageOpensWithItsSelectedChartInSight)
{
    auto gallery = ShownGallery();
    gallery->resize(560, 300);
    QApplication::processEvents();
    TChartGalleryPanel* grid = gallery->ChartGalleryPanel1;
    ASSERT_GT(gallery->TabPages->count(), 1);
    int scrolled = 0;
    for (int tab = 0; tab < gallery->TabPages->count(); ++tab) {
        SCOPED_TRACE(gallery->TabPages->tabText(tab).toStdString());
        QScrollBar* bar = grid->verticalScrollBar();
        // Scrolls the present page to its end before turning, so that the next one would open
        // scrolled down if the position were carried over.
        bar->setValue(bar->maximum());
        if (bar->value() > 0) ++scrolled;
        // Goes round once: with three tabs the pages open in the order 1, 2, 0, so the first page
        // is also checked when it is returned to.
        gallery->TabPages->setCurrentIndex((tab + 1) % gallery->TabPages->count());
        QApplication::processEvents();
        ASSERT_NE(grid->SelectedChart, nullptr);
        ASSERT_NE(grid->SelectedChart->Host(), nullptr);
        EXPECT_EQ(bar->value(), 0);
        // The chart's rectangle is brought into the coordinates of the viewport, so contains()
        // below demands that the whole chart is visible and not just a part of it.
        const QRect place(grid->SelectedChart->Host()->mapTo(grid->viewport(), QPoint(0, 0)),
                          grid->SelectedChart->Host()->size());
        EXPECT_TRUE(grid->viewport()->rect().contains(place)) << "the selected chart lies out of sight";
    }
    // On pages that all fit the window, the position would be 0 in any case. At least one must
    // have been scrolled for the checks above to count.
    EXPECT_GT(scrolled, 0) << "no page was long enough to scroll";
}

// The grid stands on white with the scroll bar of a white style sheet, as it always looked, but
// the mini charts stay out of the style-sheet style: it polishes and paints each of them slowly.
TEST_F(Gallery, TheGridLooksAsUnderAWhiteSheetWithoutStylingItsCharts)
{
    const auto picture = [](bool wholeSheet) {
        // Both pictures start from the same seed, so random numbers drawn while the gallery is
        // built cannot make them differ.
        SetRandSeed(11);
        auto gallery = ShownGallery([wholeSheet](TDuvGallery& g) {
            if (wholeSheet) g.ChartGalleryPanel1->setStyleSheet("background: white");
        });
        gallery->resize(420, 380);
        QApplication::processEvents();
        TChartGalleryPanel* grid = gallery->ChartGalleryPanel1;
        // An EXPECT, because the lambda returns an image and an ASSERT can be used only where
        // nothing is returned.
        EXPECT_TRUE(grid->verticalScrollBar()->isVisible()) << "the scroll bar is part of the look";
        if (!wholeSheet) {
            for (TGalleryChart* chart : grid->Charts())
                EXPECT_FALSE(chart->Host()->style()->inherits("QStyleSheetStyle")) << chart->Caption();
        }
        // One fixed pixel format for both pictures, so that the comparison below sees colours and
        // not differences of storage or alpha.
        return grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage sheet = picture(true);
    const QImage ours = picture(false);
    // The loop uses the same coordinates in both images, so unequal sizes must stop the test
    // before it reads outside one of them.
    ASSERT_EQ(ours.size(), sheet.size());
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) differing += ours.pixel(x, y) != sheet.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// Turning the pages keeps the titles' size: each page once took the size of its own longest
// title, so the Standard page's titles stood smaller than the others'.
TEST_F(Gallery, EveryPageShowsItsTitlesInOneSize)
{
    // A page of one short title beside the Standard page's long ones.
    static std::string shortDescription = "Dot", shortPage = "Short";
    RegisterSeriesType(&TRefusingSeries::StaticClass(), &shortDescription, &shortPage, 1);
    const TScopeGuard unregister([] { RemoveGalleryEntries(true, &TRefusingSeries::StaticClass()); });
    auto gallery = ShownGallery();
    TChartGalleryPanel* grid = gallery->ChartGalleryPanel1;
    ASSERT_GT(gallery->TabPages->count(), 1);
    // Zero stands for not yet known. The first shown chart that is not selected sets the size, and
    // the others on all pages are held to it.
    float common = 0;
    std::vector<std::pair<std::string, float>> selected;
    for (int tab = 0; tab < gallery->TabPages->count(); ++tab) {
        gallery->TabPages->setCurrentIndex(tab);
        QApplication::processEvents();
        const std::string page = gallery->TabPages->tabText(tab).toStdString();
        for (TGalleryChart* chart : grid->Charts()) {
            // Charts that are not shown are left out, as the rule concerns the titles a user sees.
            if (!chart->IsShown()) continue;
            const float size = chart->Title()->Font()->GetSizeFloat();
            if (chart == grid->SelectedChart) {
                selected.emplace_back(page + ": " + chart->Caption(), size);
            } else {
                if (common == 0) common = size;
                EXPECT_EQ(size, common) << page << ": " << chart->Caption();
            }
            TDuvFont& font = *chart->Title()->Font();
            // The title's font is set on the canvas before measuring, since the width of a text
            // depends on it. The first line of the title must then fit the width of its chart,
            // which rules out reaching one size by letting long titles run over.
            chart->Canvas().AssignFontSize(font, font.GetSizeFloat());
            EXPECT_LE(chart->Canvas().TextWidth(chart->Title()->ReadFirstLine()), chart->Width()) << page << ": " << chart->Caption();
        }
    }
    // The selected chart's bold title stands up to 2 points larger, as far as it fits.
    for (const auto& [which, size] : selected) {
        EXPECT_GE(size, common) << which;
        EXPECT_LE(size, common + 2) << which;
    }
    // Readable in a gallery of its usual size: at least the axis labels' 7 points.
    EXPECT_GE(common, 8.0f);
}

// From the page tabs and from among the charts, by keys: Right on the tabs turns the page and the
// focus stays on the tabs; Ctrl+PageDown and Ctrl+Tab among the charts turn the page (Shift and
// Ctrl+PageUp back) and the focus stays among the charts.
TEST_F(Gallery, TheKeysTurnThePagesWhereverTheFocusIsInThem)
{
    auto gallery = ShownGallery();
    gallery->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(gallery.get()));
    QTabBar* tabs = gallery->TabPages;
    // The key cases go as far as page index 2, so at least three tabs are needed.
    ASSERT_GT(tabs->count(), 2);
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), tabs) << "the focus jumped into the charts";
    gallery->ChartGalleryPanel1->setFocus();
    QApplication::processEvents();
    const struct {
        const char* keys;
        int key;
        Qt::KeyboardModifiers modifiers;
        // The page expected after the key. The cases build on each other, starting from page 1,
        // where the Right key left the tabs: 2, 1, 2, 1. Changing their order changes these
        // numbers.
        int page;
    } cases[] = {
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, 2},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, 1},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 2},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Looked up again for each case, because turning the page exchanges the charts and the
        // focus may be on another widget than before. It must still be the grid or something
        // inside it.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == gallery->ChartGalleryPanel1 || gallery->ChartGalleryPanel1->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key(c.key), c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(tabs->currentIndex(), c.page);
        // A QTabWidget also answers Ctrl+Tab by turning its own tabs, so the grid has to handle
        // the key before it reaches the outer tabs.
        EXPECT_EQ(gallery->TabTypes->currentIndex(), 0) << "the outer tabs turned instead";
    }
}
