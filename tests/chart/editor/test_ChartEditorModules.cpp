/*
 * Checks what the editor modules set up at start and take down at shutdown: the extra library
 * texts, and the services through which low-level editor units open the real dialogs. The text
 * tests walk ExtraLibraryTextEntries, whose entries point at global string variables, so a test
 * that changes a text or stops the modules has to set the texts again before it ends. The dialog
 * test runs one table of cases twice, first with the services of the started editor and then with
 * an empty set, and compares the class name of whatever was opened.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "chart/editor/ChartEditorModules.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/EditChart.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazazi.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/Series.h"
#include "platform/core/ClassRegistry.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::string> ExtraTexts()
{
    std::vector<std::string> texts;
    // Copies the string itself, not its address, so a list taken before FinalizeChartEditorModules
    // still holds the texts after the variables are emptied.
    for (const TExtraLibraryTextEntry& entry : ExtraLibraryTextEntries()) texts.push_back(*entry.Variable);
    return texts;
}

class ExtraLibraryTextsTest : public testing::Test {
protected:
    // Runs before each test of the fixture, so a single test picked by a filter also finds the
    // texts set.
    void SetUp() override { editortest::StartEditorModules(); }
};

// Holds the address of the variable, not its text: the table is built before the modules start,
// and the text is read only when a test dereferences the pointer.
struct TTextCase {
    const char* Group;
    const std::string* Variable;
    const char* Text;
};

// Some texts of each group, the two-line ones and those with spaces at their ends among them.
const TTextCase kTextCases[] = {
    {"gallery names", &DuvMsgGalleryPolar, "Polar"},
    {"gallery names", &DuvMsgGalleryRSI, "R.S.I."},
    {"gallery names", &DuvMsgGalleryHorizBoxPlot, "Horizontal\rBoxPlot"},
    {"gallery names", &DuvMsgGalleryNumericGauge, "Numeric\rGauge"},
    {"gallery names", &DuvMsgGalleryCircularGauge, "Circular\rGauge"},
    {"gallery names", &DuvMsgGalleryLinearGauge, "Linear\rGauge"},
    {"gallery names", &DuvMsgGalleryLogarithmicTrend, "Logarithmic\rTrend"},
    {"gallery names", &DuvMsgGalleryBubbleCloud, "Bubble Cloud"},
    {"gallery pages", &DuvMsgGalleryOther, "Other"},
    {"gallery pages", &DuvMsgGalleryGauges, "Gauges"},
    {"gallery pages", &DuvMsgGallery3D, "3D"},
    {"tool names", &DuvMsgToolCursor, "Cursor"},
    {"tool names", &DuvMsgCursor, "Cursor"},
    {"tool names", &DuvMsgToolVideoCreator, "Video creator"},
    {"tool names", &DuvMsgToolAxisScrollBar, "Axis ScrollBar"},
    {"tool descriptions", &DuvMsgToolMarkTipsSummary,
     "Displays \"tips\" or \"hints\" when the end-user moves or clicks the mouse over a series point."},
    {"tool descriptions", &DuvMsgTool2DLightingSummary, "Displays a 2 dimensional \"light\" effect over the chart Canvas."},
    {"tool descriptions", &DuvMsgToolAxisScrollBarSummary, "Scrolls an Axis"},
    {"toolbar texts", &DuvMsgToolbarLoad, "Load..."},
    {"toolbar texts", &DuvMsgToolbar3DHint, "Switch 2D / 3D"},
    {"toolbar texts", &DuvMsgToolbarSaveCaption, "&Save..."},
    {"value-list and sub-style names", &DuvMsgValuesStdError, "StdError"},
    {"value-list and sub-style names", &DuvMsgSegment, "Segment "},
    {"value-list and sub-style names", &DuvMsgWithinQuota, " within quota"},
    {"value-list and sub-style names", &DuvMsgBelowQuota, " or more below quota"},
    {"value-list and sub-style names", &DuvMsgQuotaPercentFormat, "0.00 %"},
    {"value-list and sub-style names", &DuvMsgFacts, "Facts"},
    {"value-list and sub-style names", &DuvMsgFlat, "Flat"},
    {"editor captions", &DuvMsgExecute, "Execute !"},
    {"editor captions", &DuvMsgThemes, "Themes"},
    {"editor captions", &DuvMsgEditEllipsis, "&Edit..."},
    {"messages", &DuvMsgAnswerVectorIndex, "Answer Vector index must be between 1 and %d"},
    {"messages", &DuvMsgFieldIndex, "SeriesText: Field index should be greater than zero."},
    {"file types", &DuvMsgWapBitmapFilter, "Wap Bitmaps (*.wbmp)|*.wbmp"},
    {"file types", &DuvMsgOpenChartFile, "Open Plotwise Chart"},
    {"file types", &DuvMsgSaveChartFile, "Save Plotwise Chart"},
    {"file types", &DuvMsgChartFileType, "Plotwise Chart"},
    {"map names", &DuvMsgMapWorld, "World"},
    {"map names", &DuvMsgMaps, "Maps"},
    {"map names", &DuvMsgMapUSAAlaskaCounties, "USA Alaska Counties"},
};

}  // namespace

TEST_F(ExtraLibraryTextsTest, EachGroupHoldsItsTextsAfterStart)
{
    for (const TTextCase& c : kTextCases) EXPECT_EQ(*c.Variable, c.Text) << c.Group;
    // The table above only samples the texts; this loop covers the remaining entries, asking no
    // more than that none is empty.
    for (const TExtraLibraryTextEntry& entry : ExtraLibraryTextEntries()) EXPECT_FALSE(entry.Variable->empty()) << entry.Name;
}

// Two-line captions split at the first table's separator into two non-empty lines.
TEST_F(ExtraLibraryTextsTest, TwoLineTextsShowOnTwoLines)
{
    // The checks below step over the separator with at + 1, which fits a separator of one
    // character, so the test stops here if it is anything else.
    ASSERT_EQ(LibraryLineSeparator, "\r");
    int twoLine = 0;
    for (const TExtraLibraryTextEntry& entry : ExtraLibraryTextEntries()) {
        const std::string& text = *entry.Variable;
        const std::size_t at = text.find(LibraryLineSeparator);
        if (at == std::string::npos) continue;
        ++twoLine;
        // For "Numeric\rGauge" the separator is at 7 and the size is 13: 7 > 0 gives a first line,
        // 8 < 13 a second, and the search from 8 finds no further separator.
        EXPECT_GT(at, 0u) << entry.Name;
        EXPECT_LT(at + 1, text.size()) << entry.Name;
        EXPECT_EQ(text.find(LibraryLineSeparator, at + 1), std::string::npos) << entry.Name;
    }
    // kTextCases holds five texts with the separator, so a different count means a two-line text
    // was added or lost without that table following.
    EXPECT_EQ(twoLine, 5);
}

TEST_F(ExtraLibraryTextsTest, ListHoldsTheTextsNoLowerLibraryHolds)
{
    // A pinned count: adding or removing an entry has to change this number as well.
    EXPECT_EQ(ExtraLibraryTextEntries().size(), 285u);
}

TEST_F(ExtraLibraryTextsTest, FirstTableToolNameReadsAntiAlias)
{
    EXPECT_EQ(DuvMsgAntialias, "Anti-Alias");
}

// No text is defined twice: every variable name and every variable appears once in both tables.
TEST_F(ExtraLibraryTextsTest, EveryVariableOnceAcrossBothTables)
{
    // Names are compared by content and variables by address. Two entries for one variable fail on
    // the second set even under different names, while two variables may share a text, as
    // DuvMsgToolCursor and DuvMsgCursor do with "Cursor".
    std::set<std::string> names;
    std::set<const std::string*> variables;
    for (const TLibraryTextEntry& entry : LibraryTextEntries()) {
        EXPECT_TRUE(names.insert(entry.Name).second) << entry.Name;
        EXPECT_TRUE(variables.insert(entry.Variable).second) << entry.Name;
    }
    // Goes on with the same two sets, so an entry that repeats one of the first table fails here
    // too.
    for (const TExtraLibraryTextEntry& entry : ExtraLibraryTextEntries()) {
        EXPECT_TRUE(names.insert(entry.Name).second) << entry.Name;
        EXPECT_TRUE(variables.insert(entry.Variable).second) << entry.Name;
    }
}

// The gallery keeps the variable, so a translation made after registering shows there.
TEST_F(ExtraLibraryTextsTest, GalleryEntryShowsTextChangedLater)
{
    // Static, so the object whose address RegisterSeriesType receives outlives the test body, even
    // when the ASSERT below returns before the unregistering.
    static const TClassInfo boxPlot("TExtraTextsBoxPlot", &TCustomChartSeries::StaticClass(), nullptr, nullptr);
    RegisterSeriesType(&boxPlot, &DuvMsgGalleryHorizBoxPlot, &DuvMsgGalleryOther, 1);
    DuvMsgGalleryHorizBoxPlot = "Vodorovný\rkrabicový graf";
    DuvMsgGalleryOther = "Ostatní";
    const TDuvSeriesType* entry = GetGalleryTypeList().FindSeriesType(&boxPlot, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(*entry->Description, "Vodorovný\rkrabicový graf");
    EXPECT_EQ(*entry->GalleryPage, "Ostatní");
    // Takes the gallery entry away before the class it refers to. SetExtraLibraryTexts then puts
    // the standard texts back into the two overwritten globals, which other tests compare with
    // "Horizontal\rBoxPlot" and "Other".
    UnregisterSeriesClasses({&boxPlot});
    UnregisterClass(boxPlot);
    SetExtraLibraryTexts();
}

TEST_F(ExtraLibraryTextsTest, ShutdownEmptiesTheTableAndStartSetsItAgain)
{
    const std::vector<std::string> started = ExtraTexts();
    FinalizeChartEditorModules();
    for (const TExtraLibraryTextEntry& entry : ExtraLibraryTextEntries()) EXPECT_TRUE(entry.Variable->empty()) << entry.Name;
    // The first table stays as its own module left it.
    EXPECT_EQ(DuvMsgAntialias, "Anti-Alias");
    EXPECT_EQ(DuvMsgTopAxis, "Top Axis");
    // The restart is half of the check and also leaves the process with its texts set for the
    // tests that follow.
    InitializeChartEditorModules();
    EXPECT_EQ(ExtraTexts(), started);
}

// The editor modules stop and start again as often as a test program needs.
TEST(ChartEditorModules, StopAndStartAgain)
{
    // Makes sure the modules are running first, so the stop below acts on a started editor
    // whichever tests ran before.
    editortest::StartEditorModules();
    FinalizeChartEditorModules();
    InitializeChartEditorModules();
    EXPECT_EQ(DuvMsgGalleryPolar, "Polar");
}

// ---------------------------------------------------------------- the editor's own dialogs

namespace {

// What a caller low in the editor opened: the class of the form it made or embedded, or of the
// modal window it ran; empty when none.
struct TOpenedDialog {
    std::string Class;
    void Note(const QWidget* form)
    {
        // The first form noted wins. A null form leaves the class empty, so a caller that returns
        // nothing gives the "" expected without services. As QWidget is polymorphic, typeid names
        // the actual class of the form, not QWidget.
        if (form && Class.empty()) Class = typeid(*form).name();
    }
};

// Rejects the modal window that opens next, noting its class.
void RejectNextModal(TOpenedDialog& opened)
{
    // Has to be called before the window opens, because a modal call does not return until its
    // window is closed. The handler keeps a reference, so the TOpenedDialog must live until then.
    qbtest::WhenModal([&opened](QWidget* window) {
        opened.Note(window);
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    });
}

struct TDialogCase {
    const char* Caller;
    const char* Form;  // the class the editor's own services make
    bool Modal;        // the caller runs it modally (the test rejects it)
    // Non-modal cases note their form themselves. Modal ones ignore the argument, since
    // RejectNextModal notes the window while the call is still running.
    std::function<void(TOpenedDialog& opened)> Open;
};

const std::vector<TDialogCase>& DialogCases()
{
    static const std::vector<TDialogCase> cases = {
        {"pen button", typeid(TPenDialog).name(), false,
         [](TOpenedDialog& opened) {
             // Declared before the button and the dialog, so it is destroyed after both and the
             // pen they are linked to stays valid for their whole life.
             TDuvPen pen;
             TButtonPen button;
             button.LinkPen(&pen);
             std::unique_ptr<TDuvEditorForm> dialog(button.GetDialog());
             opened.Note(dialog.get());
         }},
        {"gradient button", typeid(TDuvGradientEditor).name(), false,
         [](TOpenedDialog& opened) {
             TDuvGradient gradient;
             TButtonGradient button;
             button.LinkGradient(&gradient);
             std::unique_ptr<TDuvEditorForm> editor(button.GetEditor());
             opened.Note(editor.get());
         }},
        {"pen dialog's gradient page", typeid(TDuvGradientEditor).name(), false,
         [](TOpenedDialog& opened) {
             TDuvPen pen;
             std::unique_ptr<TPenDialog> dialog(CreatePenDialog(nullptr, &pen));
             dialog->show();
             QApplication::processEvents();
             dialog->PageControl1->setCurrentWidget(dialog->TabGradient);
             // When nothing was embedded in the page, findChild returns null and the class stays
             // empty.
             opened.Note(dialog->TabGradient->findChild<TDuvEditorForm*>());
         }},
        {"brush dialog's gradient page", typeid(TDuvGradientEditor).name(), false,
         [](TOpenedDialog& opened) {
             TDuvBrush brush;
             QWidget sheet;
             sheet.resize(400, 300);
             sheet.show();
             TBrushDialog* dialog = TBrushDialog::Embed(&brush, &sheet);
             dialog->PageControl1->setCurrentWidget(dialog->TabGradient);
             QApplication::processEvents();
             opened.Note(dialog->GradientEditor());
         }},
        {"series list's Add", typeid(TDuvGallery).name(), true,
         [](TOpenedDialog&) {
             TChart chart(nullptr);
             TChartListBox list;
             list.SetChart(&chart);
             // A rejected gallery and a gallery that cannot be opened give the same result, no
             // series, so the same expectations hold in both runs.
             EXPECT_EQ(list.AddSeriesFromGallery(), nullptr);
             EXPECT_EQ(chart.CountSeries(), 0);
         }},
        {"series list's Change", typeid(TDuvGallery).name(), true,
         [](TOpenedDialog&) {
             TComponentPtr<TChart> chart(new TChart(nullptr));
             auto* line = new TLineSeries(chart.get());
             line->SetParentChart(chart.get());
             TChartListBox list;
             list.SetChart(chart.get());
             list.SetItemIndex(0);
             list.ChangeTypeSeries();
             // Compares addresses: without a chosen type the chart must keep the very same series
             // object, not an equal replacement.
             EXPECT_EQ(chart->GetSeries(0), line);
         }},
    };
    return cases;
}

}  // namespace

// The pen and gradient buttons, the Gradient pages and the series list sit below the dialogs they
// open: with the editor started each reaches its real dialog through the editor services; with
// services that have none (a program without the editor) each opens nothing.
TEST(ChartEditorModules, TheEditorsLowerUnitsReachItsDialogsThroughTheServices)
{
    editortest::StartEditorModules();
    TChartEditorServices none;
    for (const TDialogCase& c : DialogCases()) {
        SCOPED_TRACE(c.Caller);
        TOpenedDialog withEditor;
        // Only the first run needs the handler; with the empty services no window opens, and a
        // handler set for that run would be left without one.
        if (c.Modal) RejectNextModal(withEditor);
        c.Open(withEditor);
        EXPECT_EQ(withEditor.Class, c.Form);
        // Lasts to the end of the loop body, so the next case starts with the editor's own
        // services again.
        TScopedChartEditorServices withoutEditor(none);
        TOpenedDialog withNone;
        c.Open(withNone);
        EXPECT_EQ(withNone.Class, "");
    }
}
