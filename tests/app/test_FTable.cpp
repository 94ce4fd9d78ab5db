/*
 * Tests the table window end to end: browsing, clearing, filling, importing, and copying or
 * exporting a dataset to dBase, Paradox, workbook and text files. Most tests share a fixture that
 * writes a three-record sample table to a temporary folder, opens it and shows it in a window; the
 * later ones drive the main window through a harness. Dialogs are answered by scripts, so an
 * answer must be pushed or a dialog handler armed before the click or call that opens the dialog.
 * Results are then read back from disk, by Python libraries where possible, and compared in one
 * canonical text form. Windows closed in a test are destroyed only when the deferred deletions are
 * delivered, which the tests do by hand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QToolButton>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "app/DataModules.h"
#include "app/FInfo.h"
#include "app/FMemoField.h"
#include "app/FReplaceField.h"
#include "app/FSelectCase.h"
#include "app/FSelectField.h"
#include "app/FSetQuery.h"
#include "app/FTable.h"
#include "app/FTextFieldAnalyze.h"
#include "app/FTextInput.h"
#include "app/ULng.h"
#include "app/UMSSql.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/ParadoxFile.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/FileLimits.h"
#include "support/TestSupport.h"
#include "support_DbTools.h"

namespace {

// Lies outside the item indexes, which start at 0, so one list of answers can mix choices and
// closed dialogs.
constexpr int kCancel = -1;

// A record of the sample table; empty optionals are NULL.
struct TableSample {
    // The one value that is set in every sample; it tells the records apart and serves as the key
    // in the copy modes.
    int id;
    // A null pointer stands for NULL here, where the other fields use an empty optional.
    const char* name;
    std::optional<double> value;
    std::optional<TDateTime> born;
    std::optional<bool> ok;
};

// The three records cover ordinary values, then a negative number, a non-ASCII name and a date
// before 2000, then NULL in every field but ID. Tests rely on this order: ID 2 is the second row,
// and the last row prints as 3 followed by four empty fields.
const TableSample kTableSamples[] = {
    {1, "Anna", 2.5, EncodeDate(2024, 1, 5), true},
    {2, "Bohumil Říha", -10.25, EncodeDate(1999, 12, 31), false},
    {3, nullptr, std::nullopt, std::nullopt, std::nullopt},
};

// Gives the sample table and the 5000-record tables the same five fields in the same order. Tests
// count on that order, for instance when they choose item 0 for ID or item 2 for VALUE.
void DefineSampleFields(TFieldDefs& defs)
{
    // Clearing first makes the result independent of what the definitions held before.
    defs.Clear();
    defs.Add("ID", ftInteger).Precision = 6;
    defs.Add("NAME", ftString, 20);
    defs.Add("VALUE", ftFloat, 2).Precision = 10;
    defs.Add("BORN", ftDate);
    defs.Add("OK", ftBoolean);
}

// Creates the table at the path and fills it, then closes it so that others can open the file.
// Some tests call it again on the same path to go back to a known state; a table of their own that
// is open on that file is closed first. An empty list leaves a table with fields and no records.
void WriteTableSamples(const std::string& path, std::initializer_list<TableSample> samples)
{
    TTable table;
    table.SetTableName(path);
    DefineSampleFields(table.FieldDefs());
    table.CreateTable();
    table.Open();
    for (const TableSample& s : samples) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(s.id);
        // A field without a value is not assigned at all, which leaves it NULL in the appended
        // record; assigning an empty text or a zero would test something else.
        if (s.name) table.FieldByName("NAME").SetAsString(s.name);
        if (s.value) table.FieldByName("VALUE").SetAsFloat(*s.value);
        if (s.born) table.FieldByName("BORN").SetAsDateTime(*s.born);
        if (s.ok) table.FieldByName("OK").SetAsBoolean(*s.ok);
        table.Post();
    }
    table.Close();
}

// A value as every reader below prints it: '' for NULL, T/F, yyyy-mm-dd, numbers shortest.
std::string Canonical(const TField& field)
{
    // Tested before the type, so that a NULL number or logical value prints as an empty text and
    // not as 0 or F.
    if (field.IsNull()) return "";
    switch (field.DataType()) {
    case ftBoolean: return field.AsBoolean() ? "T" : "F";
    case ftDate:
    // The time of day is dropped, as the Python counterpart does, so a reader that returns dates
    // as date-times still gives the same text.
    case ftDateTime: return FormatDateTime("yyyy-mm-dd", field.AsDateTime(), TFormatSettings::Invariant());
    case ftString:
    case ftMemo: return field.AsString();
    // Integers take this way too: 2 prints as 2 and -10.25 with a point, whatever the decimal
    // separator of the system.
    default: return FloatToStr(field.AsFloat(), TFormatSettings::Invariant());
    }
}

// The field names, then one line per record, fields joined by '|'.
std::vector<std::string> CanonicalRows(TDataSet& dataSet)
{
    // Remembered so that a dataset that came closed is closed again, while one already open stays
    // open.
    const bool wasActive = dataSet.Active();
    dataSet.Open();
    std::vector<std::string> rows;
    std::string header;
    // The separator goes before each name but the first, so a row of five fields has four bars and
    // no trailing one. Records below are joined the same way.
    for (int i = 0; i < dataSet.FieldCount(); ++i) header += (i ? "|" : "") + dataSet.Fields().Fields(i).FieldName();
    rows.push_back(header);
    // The walk moves the dataset's own cursor: one that was open before the call is left past its
    // last record, so a caller that needs a position must set it afterwards.
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        std::string row;
        for (int i = 0; i < dataSet.FieldCount(); ++i) row += (i ? "|" : "") + Canonical(dataSet.Fields().Fields(i));
        rows.push_back(row);
    }
    if (!wasActive) dataSet.Close();
    return rows;
}

// The Python twin of Canonical, put in front of each reading script; the two must change together
// or equal files compare as different. The order of the tests matters: datetime is a subclass of
// date, so it is tested first, or its text would include the time. A float such as 1.0 prints as
// 1, as the C++ side prints whole numbers.
const char* const kPythonCanonical = R"(
import sys, datetime
def norm(v):
    if v is None: return ''
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, datetime.datetime): return v.date().isoformat()
    if isinstance(v, datetime.date): return v.isoformat()
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
def show(rows):
    for row in rows: print('|'.join(norm(v) for v in row))
)";

// Reads the table with a library independent of the program, so a mistake shared by its own writer
// and reader would still show. The text is decoded as cp1250, which the Czech letters of the
// second sample need. The field names are printed as the first line to match CanonicalRows.
std::vector<std::string> DbfRows(const std::string& path)
{
    const std::string script = std::string(kPythonCanonical) + R"(
from dbfread import DBF
table = DBF(sys.argv[1], encoding='cp1250')
print('|'.join(table.field_names))
show(list(r.values()) for r in table)
)";
    return dbtest::Lines(dbtest::RunPython(script, {path}));
}

// Prints the rows of the active sheet. The field names need no line of their own here, since the
// copy writes them as the sheet's first row.
std::vector<std::string> XlsxRows(const std::string& path)
{
    const std::string script = std::string(kPythonCanonical) + R"(
from openpyxl import load_workbook
sheet = load_workbook(sys.argv[1]).active
show(sheet.iter_rows(values_only=True))
)";
    return dbtest::Lines(dbtest::RunPython(script, {path}));
}

// Uses the program's own Paradox reader. The table is handed over closed, so CanonicalRows opens
// it and closes it again, leaving the file free for a later copy onto it.
std::vector<std::string> ParadoxRows(const std::string& path)
{
    TParadoxTable table;
    table.TableName = path;
    return CanonicalRows(table);
}

// The memo viewers open now.
int FindMemoWindows()
{
    // Only visible viewers count, so one that is closed but not yet destroyed is left out although
    // it is still among the top-level widgets.
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        count += qobject_cast<TFormMemoField*>(top) != nullptr && top->isVisible();
    return count;
}

// The choices the dialog showed: caption, group and items.
struct ShownChoice {
    // The title of the dialog window, which tells the mode question from the index question.
    std::string caption;
    // The title of the box around the choices.
    std::string group;
    // The texts in the order shown, so an answer's index can be checked against the text it stands
    // for.
    std::vector<std::string> items;
};

// Answers the next choice dialogs in turn: an index is chosen with OK, kCancel closes the dialog.
void AnswerChoices(std::vector<int> answers, std::shared_ptr<std::vector<ShownChoice>> shown)
{
    // Ends the recursion: with no answers left no handler is armed, and an empty list given by a
    // test means that no choice dialog is expected.
    if (answers.empty()) return;
    // The handler owns its copy of the answers and has to be mutable to take the first one off.
    // The list of shown choices is shared instead, so the handlers of all the dialogs add to the
    // one the caller reads.
    qbtest::WhenDialogShows<TFormSelectCase>([answers, shown](TFormSelectCase& form) mutable {
        // Recorded before the dialog is answered, while its controls still hold what the user
        // would see.
        ShownChoice choice{form.windowTitle().toStdString(), form.RadioGroup->title().toStdString(), {}};
        for (int i = 0; i < form.ItemCount(); ++i) choice.items.push_back(form.ItemText(i));
        shown->push_back(choice);
        const int answer = answers.front();
        answers.erase(answers.begin());
        // The next handler is armed before this dialog closes, because the command may open its
        // next dialog as soon as this one returns.
        AnswerChoices(answers, shown);
        if (answer == kCancel) {
            form.reject();
        } else {
            form.SetItemIndex(answer);
            form.accept();
        }
    });
}

// Counts the paint events the application delivers that the filter takes.
class PaintWatch : public QObject {
public:
    // Installed on the application object, the filter sees events on their way to any widget, and
    // the predicate decides which of them count.
    explicit PaintWatch(std::function<bool(QObject*)> takes) : takes_(std::move(takes)) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    // Grows by one for each paint event accepted; it is read after the command under test has
    // finished.
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The predicate is asked only about paint events, as the right side of the condition is
        // not evaluated for others. The truth value adds 1 or 0.
        Count += event->type() == QEvent::Paint && takes_(watched);
        // Returning false passes the event on, so watching does not change what gets painted.
        return false;
    }

private:
    std::function<bool(QObject*)> takes_;
};

// Sets up what most tests need: a temporary folder, scripted answers for the dialogs and an open
// sample table with its data source. The destructor closes the remaining windows and then checks
// that every scripted answer was used and no failure was recorded, so a test that expects no
// dialog gets that checked without further code.
class FormTableTest : public testing::Test {
protected:
    FormTableTest() : scope_(ui_)
    {
        // The language texts come from the shipped folder, so it is set before a window is set up.
        CommonDirectory = qbtest::ShippedCommonFolder();
        sourcePath_ = dir_.file("source.dbf");
        WriteTableSamples(sourcePath_, {kTableSamples[0], kTableSamples[1], kTableSamples[2]});
        source_.SetTableName(sourcePath_);
        sourceLink_.SetDataSet(&source_);
        source_.Open();
    }
    ~FormTableTest() override
    {
        // The windows go first because they are attached to the table through its data source.
        // Their deferred deletion is then delivered by hand, as no event loop runs here, and only
        // after that is the table closed.
        CloseTableWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        source_.Close();
        // An answer left over means that the command never opened the dialog the test prepared
        // for.
        EXPECT_EQ(ui_.Pending(), 0) << "a scripted answer was not asked for";
        EXPECT_TRUE(ui_.Failures().empty()) << ui_.Failures().front();
        // The language modules and the folder name outlive a single test, so both are put back for
        // the next one.
        FreeLngModules();
        CommonDirectory.clear();
    }

    // A browse window set up as the main window sets it up, showing the sample table.
    TFormTable* OpenWindow(int number = 0, TDataSource* source = nullptr)
    {
        // The caller receives a plain pointer but need not delete it: the window goes when it is
        // closed, at the latest in the destructor of the fixture.
        auto* window = new TFormTable;
        SetupTableWindow(window, 409);
        window->SetDatabaseName(dir_.path().string());
        // The number is the window's place among the browse windows. Without a source of its own
        // the window shows the sample table.
        ShowTableWindow(window, number, source ? source : &sourceLink_);
        return window;
    }

    // Runs a copy whose choice dialogs get the answers; tells the choices shown, also when the copy fails.
    static void CopyWithChoices(TFormTable& window, const std::string& path, std::vector<int> answers,
                                std::vector<ShownChoice>* shown = nullptr)
    {
        // Shared ownership keeps the list alive for the dialog handlers, which run later, from
        // inside the copy.
        auto choices = std::make_shared<std::vector<ShownChoice>>();
        AnswerChoices(std::move(answers), choices);
        try {
            window.CopyToFile(path);
        } catch (...) {
            // Filled in before the exception goes on, so a test can check both the error and the
            // dialogs that came before it.
            if (shown) *shown = *choices;
            throw;
        }
        if (shown) *shown = *choices;
    }

    // Declared first and so destroyed last: the folder is still there while the tables on its
    // files are destroyed.
    qbtest::TempDir dir_;
    TScriptedUiServices ui_;
    // Has to follow ui_, which it refers to: members are built in this order and destroyed in the
    // reverse one.
    TScopedUiServices scope_;
    std::string sourcePath_;
    TTable source_;
    // Declared after the table it points to, so it is destroyed before it.
    TDataSource sourceLink_;
};

// The browse list does not exist before the first window of the process is shown.
TEST_F(FormTableTest, QueryWindowsBeforeAnyBrowseWindowAndTheirNumbers)
{
    // Other tests in the same process would already have shown browse windows, so the body runs
    // only where this call reports a fresh process.
    if (!qbtest::InAFreshProcess()) return;
    // A null pointer means that no list exists yet. After the first window, even a query window,
    // there is a list, though still an empty one.
    EXPECT_EQ(BrowseTableWindows(), nullptr);
    TQuery query;
    query.SetDatabaseName(dir_.path().string());
    query.SQL().Add("SELECT * FROM source");
    query.Open();
    TDataSource link;
    link.SetDataSet(&query);

    std::vector<QObject*> released;
    // The callback below captures nothing, so it reaches the list through a static pointer, which
    // a lambda may use without capturing it. The pointer is set anew on each run, as the vector is
    // a local.
    static std::vector<QObject*>* releasedList;
    releasedList = &released;
    auto openQuery = [&] {
        auto* window = new TFormTable;
        SetupTableWindow(window, 409);
        // The number -1 makes it a query window. The window passes itself as the owner, so the
        // callback records which window was released.
        ShowTableWindowWithCallback(window, -1, &link, window, [](QObject* owner) { releasedList->push_back(owner); });
        return window;
    };
    TFormTable* first = openQuery();
    ASSERT_NE(BrowseTableWindows(), nullptr);
    EXPECT_TRUE(BrowseTableWindows()->empty());
    // Asking for a window that is not there gives a null pointer and does not fail.
    EXPECT_EQ(BrowseTableWindow(0), nullptr);
    TFormTable* second = openQuery();
    EXPECT_EQ(first->BrowseNumber(), -1);
    EXPECT_TRUE(first->windowTitle().startsWith("Query 0 (Time ")) << first->windowTitle().toStdString();
    EXPECT_TRUE(second->windowTitle().startsWith("Query 1 (Time ")) << second->windowTitle().toStdString();
    EXPECT_EQ(QueryTableWindows(), (std::vector<TFormTable*>{first, second}));

    // A query result without the editable option offers no edit command.
    EXPECT_FALSE(first->BtnFill->isVisibleTo(first));
    EXPECT_FALSE(first->BtnImport->isVisibleTo(first));
    EXPECT_FALSE(first->BtnDelAll->isVisibleTo(first));
    // The visible buttons are a bit mask, so a single button is tested with its own bit.
    EXPECT_FALSE(first->DBNavigator->VisibleButtons() & NavButton(nbDelete));

    first->close();
    // The callback has run by the time close returns, without any deferred deletion being
    // delivered, and the window has already left the list.
    EXPECT_EQ(released, (std::vector<QObject*>{first}));
    EXPECT_EQ(QueryTableWindows(), (std::vector<TFormTable*>{second}));
    TFormTable* third = openQuery();
    // The number is the place in the list of open query windows. With the first one gone, the
    // second stands at 0 and the new one at 1, so its title has the number 1 although the second
    // window was titled with 1 too.
    EXPECT_TRUE(third->windowTitle().startsWith("Query 1 (Time ")) << third->windowTitle().toStdString();
    CloseTableWindows();
    // Closing all windows runs the callback for each of the two still open, which with the first
    // makes three.
    EXPECT_EQ(released.size(), 3u);
    EXPECT_TRUE(QueryTableWindows().empty());
}

// Compares the texts of a newly made window with those after SetupTableWindow. Each case names a
// control and the function that reads its text, so one button can be checked once for its hint and
// once for its caption.
TEST_F(FormTableTest, CaptionsAndHintsFromTheLanguageTexts)
{
    auto* window = new TFormTable;
    struct Case {
        QWidget* control;
        const char* name;
        // A plain function pointer is enough here, since the two reading lambdas capture nothing.
        std::string (*text)(QWidget*);
        const char* designed;
        const char* fromLanguage;
    };
    // Whatever is not a label must be a button here, because the cast is not checked; a new case
    // with another kind of control needs its own branch.
    auto caption = [](QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
        return static_cast<QAbstractButton*>(w)->text().toStdString();
    };
    auto hint = [](QWidget* w) { return w->toolTip().toStdString(); };
    const Case cases[] = {
        {window->BtnDelAll, "BtnDelAll", hint, "Clear all lines", "Delete all records"},
        {window->BtnImport, "BtnImport", hint, "Import from file", "Import from a text file"},
        {window->BtnFill, "BtnFill", hint, "Fill specific values", "Fill field values"},
        {window->BtnFill, "BtnFill", caption, "Fill", "Fill"},
        {window->BtnDBcopy, "BtnDBcopy", caption, "DB Copy", "DB copy"},
        {window->BtnExport, "BtnExport", caption, "Save as text", "Save as text"},
        {window->LblCountTitle, "LblCountTitle", caption, "Number", "Number"},
    };
    // Checked before the setup, so that a text replaced below is known to come from the language
    // file and not from the design.
    for (const Case& c : cases) EXPECT_EQ(c.text(c.control), c.designed) << c.name;
    EXPECT_EQ(window->SaveDlg.Title, "Uložit data jako");
    SetupTableWindow(window, 409);
    for (const Case& c : cases) {
        EXPECT_EQ(c.text(c.control), c.fromLanguage) << c.name;
        // The object names are the same after the setup, so code and tests can go on finding the
        // controls by name.
        EXPECT_EQ(c.control->objectName(), c.name);
        // Picture buttons are known by their hints, the others by their captions.
        const bool picture = qobject_cast<QToolButton*>(c.control) != nullptr;
        EXPECT_EQ(c.control->accessibleName().toStdString(), picture ? hint(c.control) : caption(c.control)) << c.name;
    }
    EXPECT_EQ(window->SaveDlg.Title, "Save data as");
    EXPECT_EQ(window->DBNavigator->Hint(nbFirst), "First record");
    EXPECT_EQ(window->PanelBtns->height(), 41);
    EXPECT_EQ(window->PanelGraph->objectName(), "PanelGraph");
    // The graph strip and the progress panel exist from the start but stay hidden until a command
    // shows them.
    EXPECT_FALSE(window->PanelGraph->isVisibleTo(window));
    EXPECT_FALSE(window->PanelPrg->isVisibleTo(window));
    // This window was never shown, so it is deleted directly and does not go through closing.
    delete window;
}

// Follows the record count in the window through inserting, posting, cancelling, deleting, closing
// and reopening. The window puts its own handlers on the dataset, so the test also checks that the
// earlier handler is still called meanwhile and that no window handler is left on the dataset
// after closing.
TEST_F(FormTableTest, BrowseWindowCountsRecordsAndFollowsTheDataset)
{
    int mainInserts = 0;
    // Set before the window opens, since the window takes over the handler it finds at that moment
    // and calls it along with its own.
    source_.AfterInsert = [&](TDataSet&) {
        ++mainInserts;
        throw Exception("the replaced handler fails");  // swallowed: the count still follows
    };
    TFormTable* window = OpenWindow();
    EXPECT_EQ(window->windowTitle(), "T0 Browse");
    EXPECT_EQ(BrowseTableWindow(0), window);
    EXPECT_EQ(window->LblCount->text(), "3");
    EXPECT_TRUE(window->BtnFill->isVisibleTo(window));
    EXPECT_TRUE(window->BtnImport->isVisibleTo(window));
    EXPECT_TRUE(window->BtnDelAll->isVisibleTo(window));
    EXPECT_TRUE(window->DBNavigator->VisibleButtons() & NavButton(nbDelete));

    source_.Append();
    // The replaced handler ran once although it throws, and the exception did not stop the insert.
    EXPECT_EQ(mainInserts, 1);
    source_.FieldByName("ID").SetAsInteger(4);
    source_.Post();
    source_.Append();  // the count follows inserts as they begin
    // Three samples and the posted record make four; the record just begun is not counted yet.
    EXPECT_EQ(window->LblCount->text(), "4");
    source_.Cancel();
    // Moves to the record added above, so the deletion leaves the three samples for the checks
    // that follow.
    source_.Last();
    source_.Delete();
    EXPECT_EQ(window->LblCount->text(), "3");
    source_.Close();
    // A closed dataset has no count to show. The label is brought up to date by this call, while
    // the reopening below does it without one.
    window->ShowRecordCount();
    EXPECT_EQ(window->LblCount->text(), "---");
    source_.Open();
    EXPECT_EQ(window->LblCount->text(), "3");

    // Showing the same dataset again reuses the window; closing it gives the handlers back.
    ShowTableWindow(BrowseTableWindow(0), 0, &sourceLink_);
    EXPECT_EQ(BrowseTableWindow(0), window);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(BrowseTableWindow(0), nullptr);
    EXPECT_EQ(FormTable, nullptr);
    // Replaces the throwing handler with a plain one. Two inserts were counted while the window
    // was open, and the one below makes three.
    source_.AfterInsert = [&](TDataSet&) { ++mainInserts; };
    source_.Append();
    source_.Cancel();
    EXPECT_EQ(mainInserts, 3);
    // Empty again: the window's own handler for opening was taken off the dataset when the window
    // closed.
    EXPECT_FALSE(source_.AfterOpen);
}

// Opens a second, read-only table on the sample file and expects a window without the commands
// that change data. The window number 2 also shows how the list of browse windows grows.
TEST_F(FormTableTest, ReadOnlyTableShowsNoEditCommands)
{
    TTable readOnly;
    readOnly.SetTableName(sourcePath_);
    readOnly.ReadOnly = true;
    TDataSource link;
    link.SetDataSet(&readOnly);
    readOnly.Open();
    TFormTable* window = OpenWindow(2, &link);
    EXPECT_EQ(window->windowTitle(), "T2 Browse");
    // Window 2 needs three places, 0 to 2. Those before it stay empty and read as null pointers.
    EXPECT_EQ(BrowseTableWindows()->size(), 3u);
    EXPECT_EQ(BrowseTableWindow(1), nullptr);
    EXPECT_FALSE(window->BtnFill->isVisibleTo(window));
    EXPECT_FALSE(window->BtnDelAll->isVisibleTo(window));
    // Compares the whole mask, so a button for inserting, editing or posting that stayed visible
    // would be noticed too.
    EXPECT_EQ(window->DBNavigator->VisibleButtons(), NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbRefresh}));
    // Closed here because the table and its data source are locals that go before the fixture
    // closes the remaining windows.
    window->close();
}

// Without a mouse: the window opens in its grid, not on "Delete all records"; Tab (Ctrl+Tab out
// of the grid) reaches the navigator, every command and the graph strip's lists and buttons in
// reading order, but not the strip's chart, on which no key acts; the navigator deletes a record.
TEST_F(FormTableTest, TheKeyboardWalksTheWindowInReadingOrder)
{
    TFormTable* window = OpenWindow();
    // Keyboard focus is given only within the active window, so the walk cannot start earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Shows the graph strip, which brings its lists and buttons into the tab order.
    window->BtnGraph->click();
    window->DBGrid->setFocus();
    QApplication::processEvents();
    const auto focused = [] { return QApplication::focusWidget(); };
    ASSERT_EQ(focused(), window->DBGrid);
    std::vector<QWidget*> stops;
    // Walks until the focus is back on the first stop. The limit of 40 steps ends the loop if the
    // focus gets caught somewhere, and the assertion after it then fails.
    for (int guard = 0; guard < 40 && (stops.empty() || focused() != stops.front()); ++guard) {
        stops.push_back(focused());
        QTest::keyClick(focused(), Qt::Key_Tab, focused() == window->DBGrid ? Qt::ControlModifier : Qt::NoModifier);
    }
    ASSERT_EQ(focused(), stops.front()) << "Tab went round without coming back to the grid";
    // Gives the number of stops when the control was never reached, which the check against the
    // size below reports.
    const auto at = [&](QWidget* control) { return std::find(stops.begin(), stops.end(), control) - stops.begin(); };
    const std::vector<QWidget*> order{window->DBNavigator, window->BtnDelAll, window->BtnImport, window->BtnFill,
                                      window->BtnDBcopy, window->BtnExport, window->BtnGraph, window->DBGrid,
                                      window->CB_X, window->CB_Y, window->CB_date, window->BtnAddPoints,
                                      window->BtnAddLine, window->findChild<QWidget*>("DBChart")};
    // Read from the top: from the navigator round to it.
    std::rotate(stops.begin(),
                std::find_if(stops.begin(), stops.end(), [&](QWidget* w) { return window->DBNavigator->isAncestorOf(w); }),
                stops.end());
    // Starts below 0, so a control at the very first stop still counts as later than nothing.
    long previous = -1;
    // The navigator itself never has the focus, only a button in it, so it is looked up by
    // ancestry and the other controls by identity. Each control must come strictly after the one
    // before it in the list.
    for (QWidget* control : order) {
        SCOPED_TRACE(control->objectName().toStdString());
        const long index = control == window->DBNavigator
                               ? std::find_if(stops.begin(), stops.end(), [&](QWidget* w) { return control->isAncestorOf(w); }) - stops.begin()
                               : at(control);
        // A hidden control cannot get the focus, so its place in the order is not checked.
        if (!control->isVisible()) continue;
        ASSERT_LT(index, static_cast<long>(stops.size())) << "never reached";
        EXPECT_GT(index, previous) << "out of reading order";
        previous = index;
    }

    // Delete the current record from the navigator.
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier);
    // Goes backwards until the focus is inside the navigator. The list of stops serves only as a
    // step counter here, which ends the loop at 80 entries.
    while (focused() && !window->DBNavigator->isAncestorOf(focused()) && stops.size() < 80) {
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        stops.push_back(focused());
    }
    ASSERT_TRUE(window->DBNavigator->isAncestorOf(focused()));
    // The arrow key moves the focus between the buttons of the navigator. The limit of ten ends
    // the loop if the delete button is not reached, and the assertion below tells.
    for (int guard = 0; guard < 10 && focused() != window->DBNavigator->Button(nbDelete); ++guard)
        QTest::keyClick(focused(), Qt::Key_Right);
    ASSERT_EQ(focused(), window->DBNavigator->Button(nbDelete));
    // The deletion asks for confirmation from inside the key press, so the answer has to be
    // waiting already.
    ui_.Push(TUiAnswer::Press(mrOk));
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(source_.RecordCount(), 2);
    window->close();
}

// Runs the command with the answers No and Yes, and with Yes on a table that is already empty,
// where the question is asked all the same. The result is checked in the file and in the window's
// count.
TEST_F(FormTableTest, ClearAllLinesAsksFirst)
{
    struct Case {
        int answer;
        bool emptyFirst;
        int recordsLeft;
    };
    for (const Case& c : {Case{mrNo, false, 3}, Case{mrYes, false, 0}, Case{mrYes, true, 0}}) {
        // The sample file is written anew for every case, so the open table is closed first and
        // opened again on the new contents.
        source_.Close();
        if (c.emptyFirst)
            WriteTableSamples(sourcePath_, {});
        else
            WriteTableSamples(sourcePath_, {kTableSamples[0], kTableSamples[1], kTableSamples[2]});
        source_.Open();
        TFormTable* window = OpenWindow();
        ui_.Push(TUiAnswer::Press(c.answer));
        window->BtnDelAll->click();
        // The scripted calls are logged; this makes sure there is an entry before the last one is
        // read.
        ASSERT_FALSE(ui_.Log().empty());
        EXPECT_EQ(ui_.Log().back().Text, "Delete all records?");
        EXPECT_EQ(ui_.Log().back().Buttons, mbYesNo);
        EXPECT_EQ(ui_.Log().back().DefaultButton, mbNo) << "Enter deletes nothing";
        // Counted by another library while the program still has the table open, so the deletion
        // must already have reached the file. The Python print ends with a line feed, hence the
        // one added to the expected text.
        EXPECT_EQ(dbtest::RunPython("import sys\nfrom dbfread import DBF\nprint(len(DBF(sys.argv[1])))", {sourcePath_}),
                  std::to_string(c.recordsLeft) + "\n");
        EXPECT_EQ(window->LblCount->text().toStdString(), std::to_string(c.recordsLeft));
        // Closed in each round, so the next one begins with a new window on the rewritten table.
        window->close();
    }
}

// Every format gets the same values: dBase read by dbfread, the workbook by openpyxl, Paradox
// by our reader.
TEST_F(FormTableTest, CopiesToNewFilesHoldTheSameValues)
{
    // Taken from the source itself, then compared with every copy: the field names and three
    // records make four lines.
    const std::vector<std::string> expected = CanonicalRows(source_);
    ASSERT_EQ(expected.size(), 4u);
    // Pins one line as a literal text; without it a mistake in the canonical form could pass
    // unseen on both sides.
    EXPECT_EQ(expected[2], "2|Bohumil Říha|-10.25|1999-12-31|F");
    struct Case {
        const char* fileName;
        // The name found on disk afterwards, which differs from the chosen one when .xls becomes
        // .xlsx.
        const char* written;
        std::vector<std::string> (*read)(const std::string&);
    };
    const Case cases[] = {
        {"copy.dbf", "copy.dbf", DbfRows},
        {"copy.xlsx", "copy.xlsx", XlsxRows},
        {"sheet.xls", "sheet.xlsx", XlsxRows},  // spreadsheet copies are always workbooks
        {"copy.db", "copy.db", ParadoxRows},
    };
    TFormTable* window = OpenWindow();
    for (const Case& c : cases) {
        const bool workbook = std::string(c.written).ends_with(".xlsx");
        // Only a workbook copy ends with a message that needs an answer.
        if (workbook) ui_.Push(TUiAnswer::Press(mrOk));
        const size_t logged = ui_.Log().size();
        window->CopyToFile(dir_.file(c.fileName));
        EXPECT_EQ(c.read(dir_.file(c.written)), expected) << c.fileName;
        // The other copies must add nothing to the log, so the number of calls is compared
        // exactly.
        ASSERT_EQ(ui_.Log().size(), logged + (workbook ? 1 : 0)) << c.fileName;
        if (workbook) {
            EXPECT_EQ(ui_.Log().back().Text, "File " + dir_.file(c.written) + " has been written.");
        }
    }
    // Nothing may be left under the name that was asked for when the copy was written under
    // another one.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("sheet.xls")));
}

// A copy onto a link the user chose replaces the file the link leads to and names it; nothing
// named like the link appears beside that file.
TEST_F(FormTableTest, CopiesThroughALinkReplaceTheFileItLeadsTo)
{
    const std::vector<std::string> expected = CanonicalRows(source_);
    // The text file has no reader in canonical form, so its null pointer selects a weaker check
    // below: that the earlier contents are gone.
    const struct {
        const char* extension;
        std::vector<std::string> (*read)(const std::string&);
    } cases[] = {{".xlsx", XlsxRows}, {".dbf", DbfRows}, {".txt", nullptr}};
    TFormTable* window = OpenWindow();
    std::filesystem::create_directory(dir_.file("coll"));
    std::filesystem::create_directory(dir_.file("other"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string book = dir_.file(std::string("other/book") + c.extension);
        const std::string link = dir_.file(std::string("coll/out") + c.extension);
        qbtest::WriteFileBytes(book, "earlier");
        // A relative target is resolved from the folder of the link, so ../other/book leads from
        // coll to the file in other.
        std::filesystem::create_symlink(std::string("../other/book") + c.extension, link);
        // The reading function also tells the kind of case, so no separate flag is needed.
        const bool workbook = c.read == XlsxRows;
        if (workbook) ui_.Push(TUiAnswer::Press(mrOk));
        // An existing workbook is replaced without a question about the mode, hence the empty list
        // for it.
        CopyWithChoices(*window, link, workbook ? std::vector<int>{} : std::vector<int>{3});  // over the earlier file: Copy
        // The link itself must survive; renaming a new file over it would have turned it into a
        // plain file.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        if (c.read) {
            EXPECT_EQ(c.read(book), expected);
        } else {
            EXPECT_NE(qbtest::ReadFileBytes(book), "earlier");
        }
        // Looks for a file with the link's name in the folder of the target, where a copy that
        // mixed the two paths would leave it.
        EXPECT_FALSE(std::filesystem::exists(dir_.file(std::string("other/out") + c.extension)));
        if (workbook) {
            // The message names the real file, so the expected path is resolved in full, which
            // also covers a temporary folder that is itself reached through a link.
            EXPECT_EQ(ui_.Log().back().Text, "File " + std::filesystem::canonical(book).string() + " has been written.");
        }
    }
}

// Watches the progress bar during a copy of the three samples. While the copy runs, the panel is
// visible and the grid has no data source, so it does not follow the cursor; afterwards both are
// as before, also when the copy failed.
TEST_F(FormTableTest, WorkbookCopyShowsItsProgressAndGivesTheGridBack)
{
    TFormTable* window = OpenWindow();
    std::vector<int> progress;
    bool panelShown = false;
    QObject::connect(window->PrgBar, &QProgressBar::valueChanged, [&](int value) {
        // Setting the bar back to 0 is left out, so the list holds only the steps forward.
        if (value > 0) progress.push_back(value);
        panelShown = panelShown || window->PanelPrg->isVisible();
        // Checked at each change of the bar, that is, in the middle of the copy, where the test
        // has no other way to look.
        EXPECT_EQ(window->DBGrid->DataSource(), nullptr);
    });
    ui_.Push(TUiAnswer::Press(mrOk));
    window->CopyToFile(dir_.file("progress.xlsx"));
    EXPECT_EQ(progress, (std::vector<int>{50, 75, 100}));
    EXPECT_TRUE(panelShown);
    EXPECT_FALSE(window->PanelPrg->isVisible());
    EXPECT_EQ(window->DBGrid->DataSource(), &sourceLink_);

    // A failing write reports its error and still gives the grid back.
    EXPECT_THROW(window->CopyToFile(dir_.file("missing/folder.xlsx")), Exception);
    EXPECT_FALSE(window->PanelPrg->isVisible());
    EXPECT_EQ(window->DBGrid->DataSource(), &sourceLink_);
}

// The workbook copy runs inside its command: the screen catches up with it (timers fire and the
// window paints while it runs), and a request to close the window meanwhile (the window
// manager's) is held back, so the dataset stays under the copy and the workbook comes out whole.
TEST_F(FormTableTest, WorkbookCopyLetsTheScreenCatchUpAndHoldsCloseRequests)
{
    const TProgressTiming immediate(0, 0);
    // This pointer becomes null if the window is destroyed, so the checks can tell a window that
    // was closed during the copy.
    QPointer<TFormTable> window = OpenWindow();
    QApplication::processEvents();
    // The progress panel is visible only while a copy runs, so it separates events inside the
    // command from those before and after it.
    const auto copying = [&window] { return window && window->PanelPrg->isVisible(); };
    int timerTicks = 0, paints = 0;
    bool closeAsked = false;
    QTimer timer;
    timer.callOnTimeout([&] {
        if (!copying()) return;
        ++timerTicks;
        // One request is enough. The flag is set before the request is made, so a tick that
        // arrives while it is handled does not repeat it.
        if (!closeAsked) {
            closeAsked = true;
            // Goes through the native window, the way a request from the window manager arrives,
            // and not through the widget's own close.
            window->windowHandle()->close();
        }
    });
    // With an interval of 0 the timer fires whenever events are processed, so a tick during the
    // copy shows that the copy lets events through.
    timer.start(0);
    // Counts paints of the table window and the widgets in it, and only during the copy. The type
    // is tested before the cast, because the filter also sees objects that are not widgets.
    PaintWatch painted([&](QObject* watched) {
        return copying() && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window;
    });
    ui_.Push(TUiAnswer::Press(mrOk));
    window->CopyToFile(dir_.file("caught.xlsx"));
    timer.stop();
    paints = painted.Count;
    EXPECT_GT(timerTicks, 0) << "no timer fired during the copy";
    EXPECT_GT(paints, 0) << "the window did not paint during the copy";
    EXPECT_TRUE(closeAsked);
    // Comes before the window is used again, as the pointer is null if the close request got
    // through.
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->DBGrid->DataSource(), &sourceLink_);
    EXPECT_EQ(XlsxRows(dir_.file("caught.xlsx")), CanonicalRows(source_));
}

// The long commands of the window (the copies to a workbook, a dBase, Paradox or text table, Save
// as text) show their progress with Cancel focused; Escape cancels, also while the workbook is
// being packed, and leaves the folder as it was: the earlier file of that name and nothing else;
// done or cancelled, the button the user started from has the focus again.
TEST_F(FormTableTest, LongCommandsCancelByEscapeAndGiveTheFocusBack)
{
    constexpr int kRecords = 5000;  // the work goes on while the progress window takes the keyboard
    const std::string bigPath = dir_.file("big.dbf");
    {
        TTable table;
        table.SetTableName(bigPath);
        DefineSampleFields(table.FieldDefs());
        table.CreateTable();
        table.Open();
        // The appends run as one batch, which has to be ended before the table goes out of scope.
        table.BeginAppendBatch();
        for (int i = 1; i <= kRecords; ++i) {
            table.Append();
            table.FieldByName("ID").SetAsInteger(i);
            table.FieldByName("NAME").SetAsString("name " + std::to_string(i));
            table.Post();
        }
        table.EndAppendBatch();
    }
    TTable big;
    big.SetTableName(bigPath);
    TDataSource link;
    link.SetDataSet(&big);
    big.Open();
    TFormTable* window = OpenWindow(1, &link);
    const TProgressTiming immediate(0, 0);
    // Chooses the first field and confirms. Selecting an item in code sends no click, so the click
    // handler is called by hand to let the form take note of the selection.
    const auto chooseId = [](TFormSelectField& chooser) {
        chooser.ListBox->item(0)->setSelected(true);
        chooser.ListBoxClick();
        chooser.accept();
    };
    // Tells when Escape is pressed: not at all, as soon as the progress window has the keyboard,
    // or only once the packing has begun.
    enum TEscape { never, atOnce, whilePacking };
    const struct {
        const char* name;
        QPushButton* button;
        const char* file;
        TEscape escape;
    } cases[] = {
        {"workbook copy", window->BtnDBcopy, "copy.xlsx", never},
        {"workbook copy cancelled", window->BtnDBcopy, "copy.xlsx", atOnce},
        {"workbook copy cancelled while packed", window->BtnDBcopy, "copy.xlsx", whilePacking},
        {"dBase copy", window->BtnDBcopy, "copy.dbf", never},
        {"dBase copy cancelled", window->BtnDBcopy, "copy.dbf", atOnce},
        {"Paradox copy", window->BtnDBcopy, "copy.db", never},
        {"Paradox copy cancelled", window->BtnDBcopy, "copy.db", atOnce},
        {"text copy", window->BtnDBcopy, "copied.txt", never},
        {"text copy cancelled", window->BtnDBcopy, "copied.txt", atOnce},
        {"Save as text", window->BtnExport, "copy.txt", never},
        {"Save as text cancelled", window->BtnExport, "copy.txt", atOnce},
    };
    // Each file's name and a digest of its bytes.
    const auto folder = [this, &bigPath] {
        // Sorted by name, so two pictures of the folder can be compared directly. The 5000-record
        // source table is left out.
        std::map<std::string, std::size_t> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            if (entry.path() != bigPath)
                files[entry.path().filename().string()] = std::hash<std::string>()(qbtest::ReadFileBytes(entry.path().string()));
        return files;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.file(c.file);
        // Every case starts over an earlier file, so a cancelled command that had already replaced
        // or removed it shows in the comparison.
        qbtest::WriteFileBytes(path, "earlier");
        const auto before = folder();
        window->activateWindow();
        c.button->setFocus();
        QApplication::processEvents();
        // Both buttons begin with the dialog for the file name, so this answer is common to all
        // cases.
        ui_.Push(TUiAnswer::SaveFile(path));
        const bool workbook = std::string(c.file).ends_with(".xlsx");
        auto shown = std::make_shared<std::vector<ShownChoice>>();
        // Save as text asks for the fields, and a copy onto an existing table or text asks for the
        // mode. A workbook copy asks neither, so no handler is armed for it.
        if (c.button == window->BtnExport) qbtest::WhenDialogShows<TFormSelectField>(chooseId);
        else if (!workbook) AnswerChoices({3}, shown);  // over the earlier file: Copy
        // The message about the written workbook comes only when the copy runs to its end; a
        // cancelled one would leave the answer unused.
        if (c.escape == never && workbook) ui_.Push(TUiAnswer::Press(mrOk));
        // As the user sees it: once the progress window has the keyboard (and, for the packing,
        // once its bar tells no share). The watch ends with the command.
        std::string focusWhenShown;
        // The context object of the timer calls below: when it goes at the end of the round, calls
        // still waiting are dropped and cannot touch the locals of a finished round.
        QObject watch;
        // Looks for the active progress window and, while it finds nothing to do, schedules itself
        // again. Being run by timers, it gets its turn only when the command processes events.
        std::function<void()> whenShown = [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "ProgressWindow" && top->isVisible() && QApplication::activeWindow() == top) {
                    QWidget* focus = QApplication::focusWidget();
                    // Keeps the first focus seen, since later calls may come after the focus has
                    // moved.
                    if (focusWhenShown.empty()) focusWhenShown = focus ? focus->objectName().toStdString() : "";
                    const auto* bar = top->findChild<QProgressBar*>();
                    // A bar with a maximum of 0 is Qt's busy indicator, shown while no share of
                    // the work can be told.
                    const bool packing = bar && bar->maximum() == 0;
                    // Leaves the loop over the windows and so reaches the rescheduling below,
                    // whereas the return further down ends the watch for good.
                    if (c.escape == whilePacking && !packing) break;
                    if (c.escape != never && focus) QTest::keyClick(focus, Qt::Key_Escape);
                    return;
                }
            // Reached when the window is not there yet or not yet packing; the next look follows
            // as soon as events are processed again.
            QTimer::singleShot(0, &watch, whenShown);
        };
        QTimer::singleShot(0, &watch, whenShown);
        // The whole command runs inside this call, dialogs and progress window included.
        c.button->click();
        QApplication::processEvents();
        EXPECT_EQ(focusWhenShown, "BtnCancel");
        EXPECT_EQ(QApplication::focusWidget(), c.button);
        EXPECT_EQ(window->DBGrid->DataSource(), &link);
        if (c.escape != never) {
            // Compares names and digests, so both a changed earlier file and a leftover one would
            // be found.
            EXPECT_EQ(folder(), before);
        } else {
            EXPECT_NE(qbtest::ReadFileBytes(path), "earlier");
        }
        // Applies to finished commands too: no temporary file may stay beside the result.
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
    // The table and its data source are locals of this test, so the window must be gone before
    // they are.
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A copy walks every record of the grid's dataset; afterwards the grid stands again on the record
// the user was on, whatever the copy wrote and also when it failed.
TEST_F(FormTableTest, EveryCopyLeavesTheGridOnTheRecordTheUserWasOn)
{
    const struct {
        const char* fileName;
        bool workbook;  // tells where it was written
        bool fails;
    } cases[] = {
        {"copy.xlsx", true, false}, {"sheet.xls", true, false}, {"copy.dbf", false, false},
        {"copy.db", false, false},  {"copy.txt", false, false}, {"missing/folder.xlsx", false, true},
    };
    TFormTable* window = OpenWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Row 1 is the second record. Selecting it moves the dataset as well, which the assertion
        // confirms before the copy begins.
        window->DBGrid->setCurrentIndex(window->DBGrid->model()->index(1, 0));
        ASSERT_EQ(source_.FieldByName("ID").AsInteger(), 2);
        if (c.workbook) ui_.Push(TUiAnswer::Press(mrOk));
        if (c.fails) {
            EXPECT_THROW(window->CopyToFile(dir_.file(c.fileName)), Exception);
        } else {
            window->CopyToFile(dir_.file(c.fileName));
        }
        // The position is checked in the dataset and below in the grid, because the two are joined
        // again only after the copy.
        EXPECT_EQ(source_.FieldByName("ID").AsInteger(), 2);
        EXPECT_EQ(window->DBGrid->CurrentRow(), 1);
        EXPECT_EQ(window->DBGrid->DataSource(), &sourceLink_);
    }
}

// The workbook library packs whatever its temporary files hold and reports no error when writing
// them fell short (a full temporary folder, a size limit): the copy finds the broken part, says
// why, and the old workbook stays.
TEST_F(FormTableTest, WorkbookThatCannotBeWrittenWholeLeavesTheOldOne)
{
    const std::string longPath = dir_.file("long.dbf");
    {
        TTable table;
        table.SetTableName(longPath);
        table.FieldDefs().Clear();
        table.FieldDefs().Add("TEXT", ftMemo);
        table.CreateTable();
        table.Open();
        // Twelve texts of 30000 equal letters make 360000 characters, far more than the limit set
        // below, while the packed workbook would stay small. So the unpacked part is what runs
        // into the limit.
        for (int i = 0; i < 12; ++i) {  // long texts that pack small
            table.Append();
            table.FieldByName("TEXT").SetAsString(std::string(30000, char('a' + i)));
            table.Post();
        }
        table.Close();
    }
    TTable longTable;
    longTable.SetTableName(longPath);
    TDataSource link;
    link.SetDataSet(&longTable);
    longTable.Open();
    QPointer<TFormTable> window = OpenWindow(1, &link);
    const std::string path = dir_.file("copy.xlsx");
    qbtest::WriteFileBytes(path, "old workbook");
    std::string message;
    {
        // 64 * 1024 is 65536 bytes. The limit ends with this block, before the checks and the
        // second copy.
        qbtest::FileSizeLimit limit(64 * 1024);
        try {
            window->CopyToFile(path);
        } catch (const Exception& e) {
            // The message stays empty when nothing is thrown, and the comparison below then fails.
            message = e.Message();
        }
    }
    EXPECT_EQ(message, "Cannot write the workbook " + path + ": File too large");
    // The earlier file must hold its old bytes, which rules out a copy that writes straight into
    // it.
    EXPECT_EQ(qbtest::ReadFileBytes(path), "old workbook");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_FALSE(window->PanelPrg->isVisible());
    EXPECT_EQ(window->DBGrid->DataSource(), &link);

    // Without the limit the same copy is whole.
    ui_.Push(TUiAnswer::Press(mrOk));
    window->CopyToFile(path);
    // The field name and the twelve records.
    EXPECT_EQ(XlsxRows(path).size(), 13u);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A sheet holds 1,048,576 rows, the field names in the first: a table of one record more is
// refused at once, naming the limit and its count, and the old workbook stays. It was refused by
// the library after every record was written (seconds and hundreds of megabytes).
TEST_F(FormTableTest, WorkbookCopyOverTheSheetsRowsIsRefusedBeforeWriting)
{
    // 1048576 is exactly the number of rows in a sheet; with the row of field names the table
    // needs one more than there are.
    constexpr int kRecords = 1048576;
    const std::string bigPath = dir_.file("rows.dbf");
    {
        // The table is created empty, only to get a valid header; the records are then written
        // into the file as bytes, which is much quicker than appending over a million of them.
        TTable table;
        table.SetTableName(bigPath);
        table.FieldDefs().Add("A", ftString, 1);
        table.CreateTable();
    }
    {
        // Records of two bytes: not deleted, the letter x.
        std::string bytes = qbtest::ReadFileBytes(bigPath);
        // The length of the dBase header stands in bytes 8 and 9, low byte first. The casts to
        // unsigned keep a byte above 127 from turning negative.
        const size_t header = size_t(uint8_t(bytes[8])) | size_t(uint8_t(bytes[9])) << 8;
        // Cuts everything after the header, so the first record starts exactly where the header
        // says.
        bytes.resize(header);
        // The record count takes bytes 4 to 7, low byte first: 1048576 is 0x00100000, which gives
        // 00 00 10 00.
        for (int i = 0; i < 4; ++i) bytes[4 + i] = char(uint32_t(kRecords) >> (8 * i));
        for (int i = 0; i < kRecords; ++i) bytes += " x";
        qbtest::WriteFileBytes(bigPath, bytes);
    }
    TTable big;
    big.SetTableName(bigPath);
    TDataSource link;
    link.SetDataSet(&big);
    big.Open();
    // Makes sure the header written by hand is understood before the copy is tried.
    ASSERT_EQ(big.RecordCount(), kRecords);
    TFormTable* window = OpenWindow(1, &link);
    const std::string path = dir_.file("copy.xlsx");
    qbtest::WriteFileBytes(path, "old workbook");
    std::string message;
    try {
        window->CopyToFile(path);
    } catch (const Exception& e) {
        message = e.Message();
    }
    // The last number is the limit less the row of field names: 1048576 - 1 = 1048575.
    EXPECT_EQ(message, "Cannot write the workbook " + path +
                           ": the table has 1048576 records, and a worksheet holds at most 1048576 rows, the field names "
                           "and 1048575 records");
    EXPECT_EQ(qbtest::ReadFileBytes(path), "old workbook");
    // The cursor still stands on the first record, in keeping with a refusal that comes before the
    // records are walked.
    EXPECT_EQ(big.RecNo(), 1);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A memo longer than a workbook cell takes (32,767 characters) is cut there, at a whole
// character, and a message names the records and the field; the rest of the workbook is whole.
TEST_F(FormTableTest, WorkbookCutsTextsLongerThanACellAndSaysWhere)
{
    const std::string longPath = dir_.file("long.dbf");
    // The letter takes two bytes in UTF-8, so 40000 of them are 80000 bytes. A cut that counted
    // bytes would keep too few characters or split one.
    std::string wide;
    for (int i = 0; i < 40000; ++i) wide += "ž";
    // The texts lie around the limit: record 4 is one character over it and record 5 exactly at
    // it, so only 2 and 4 are cut. The empty text must not disturb the numbering of the records.
    const std::vector<std::string> notes = {"short", wide, "", std::string(32768, 'a'), std::string(32767, 'b')};
    {
        TTable table;
        table.SetTableName(longPath);
        table.FieldDefs().Clear();
        table.FieldDefs().Add("ID", ftInteger);
        table.FieldDefs().Add("NOTE", ftMemo);
        table.CreateTable();
        table.Open();
        for (size_t i = 0; i < notes.size(); ++i) {
            table.Append();
            table.FieldByName("ID").SetAsInteger(int(i + 1));
            table.FieldByName("NOTE").SetAsString(notes[i]);
            table.Post();
        }
    }
    TTable longTable;
    longTable.SetTableName(longPath);
    TDataSource link;
    link.SetDataSet(&longTable);
    longTable.Open();
    QPointer<TFormTable> window = OpenWindow(1, &link);
    const std::string path = dir_.file("long.xlsx");
    // Two messages follow a successful copy here: that the file was written and that texts were
    // cut. The second is the last one in the log.
    ui_.Push(TUiAnswer::Press(mrOk));
    ui_.Push(TUiAnswer::Press(mrOk));
    window->CopyToFile(path);
    EXPECT_EQ(ui_.Log().back().Text, "The field NOTE of records 2, 4 holds more than 32,767 characters, the most a workbook "
                                     "cell takes; the workbook has the text cut there.");
    // Prints the ID, the length in characters and the last character of each text. Python counts
    // characters and not bytes, so a letter cut in half would show.
    const std::string cells = dbtest::RunPython(R"(
import sys
from openpyxl import load_workbook
for row in load_workbook(sys.argv[1]).active.iter_rows(min_row=2, values_only=True):
    print(row[0], len(row[1] or ''), (row[1] or '')[-1:])
)",
                                                {path});
    // Records 2 and 4 end at 32767 characters and with a whole letter, while record 5 keeps all of
    // its own.
    EXPECT_EQ(cells, "1 5 t\n2 32767 ž\n3 0 \n4 32767 a\n5 32767 b\n");
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shares ID 1 with the first sample, so a keyed update changes this record, while a plain append
// adds a second one with the same ID.
const TableSample kOld = {1, "Old", 1.0, std::nullopt, std::nullopt};
// Its ID does not occur in the source, so it must survive the keyed modes and vanish only when the
// table is replaced.
const TableSample kNine = {9, "Nine", 9.0, std::nullopt, std::nullopt};

// Onto an existing table the user picks the mode; keyed modes ask for the index first.
TEST_F(FormTableTest, CopyOntoAnExistingTableInEveryMode)
{
    // The position in this list is the answer used in the cases: 0 appends, 3 copies and 4
    // deletes.
    const std::vector<std::string> modes = {"Append", "Update", "Append and Update", "Copy", "Delete"};
    const std::vector<std::string> fields = {"ID", "NAME", "VALUE", "BORN", "OK"};
    struct Case {
        const char* name;
        // The first number answers the question for the mode, the second, if present, the one for
        // the index field.
        std::vector<int> answers;
        std::vector<std::string> idsAndNames;  // the destination afterwards
        bool fails;
    };
    const std::vector<std::string> untouched = {"1|Old", "9|Nine"};
    // Closing the mode dialog changes nothing. Closing the index dialog still lets an append go
    // on, as it needs no key, but makes an update fail. Delete fails without asking for an index,
    // which is why its list has a single answer.
    const Case cases[] = {
        {"closed chooser", {kCancel}, untouched, false},
        {"copy", {3}, {"1|Anna", "2|Bohumil Říha", "3|"}, false},
        {"append with new index", {0, 0}, {"1|Old", "9|Nine", "1|Anna", "2|Bohumil Říha", "3|"}, false},
        {"append, index chooser closed", {0, kCancel}, {"1|Old", "9|Nine", "1|Anna", "2|Bohumil Říha", "3|"}, false},
        {"update by ID", {1, 0}, {"1|Anna", "9|Nine"}, false},
        {"append and update by ID", {2, 0}, {"1|Anna", "9|Nine", "2|Bohumil Říha", "3|"}, false},
        {"update without index", {1, kCancel}, untouched, true},
        {"delete without index", {4}, untouched, true},
    };
    TFormTable* window = OpenWindow();
    const std::string path = dir_.file("existing.dbf");
    // Prints the ID and the name in the order of the file, so records added by a copy must stand
    // below the old ones.
    const std::string script = "import sys\nfrom dbfread import DBF\n"
                               "for r in DBF(sys.argv[1], encoding='cp1250'): print('%d|%s' % (r['ID'], r['NAME'] or ''))";
    for (const Case& c : cases) {
        // Rewritten for every case, since most of the cases change it.
        WriteTableSamples(path, {kOld, kNine});
        const std::string before = qbtest::ReadFileBytes(path);
        std::vector<ShownChoice> shown;
        if (c.fails)
            EXPECT_THROW(CopyWithChoices(*window, path, c.answers, &shown), EDatabaseError) << c.name;
        else
            CopyWithChoices(*window, path, c.answers, &shown);
        EXPECT_EQ(dbtest::Lines(dbtest::RunPython(script, {path})), c.idsAndNames) << c.name;
        if (c.idsAndNames == untouched) {
            // Where nothing should change the bytes are compared as well; equal records alone
            // would not show a file that was rewritten.
            EXPECT_EQ(qbtest::ReadFileBytes(path), before) << c.name;
        }
        ASSERT_FALSE(shown.empty()) << c.name;
        EXPECT_EQ(shown[0].caption, "Select");
        EXPECT_EQ(shown[0].group, "Copy mode");
        EXPECT_EQ(shown[0].items, modes);
        if (shown.size() > 1) {
            EXPECT_EQ(shown[1].caption, "Define new index") << c.name;
            EXPECT_EQ(shown[1].items, fields) << c.name;
        }
        // One dialog for each answer: an index question that did not come, or a further one, makes
        // the numbers differ.
        EXPECT_EQ(shown.size(), c.answers.size()) << c.name;
    }
}

// A copy the destination refuses names the file the user chose, not the folder it is made in.
TEST_F(FormTableTest, ARefusedParadoxCopyNamesTheChosenFile)
{
    // A table that dBase can hold but the Paradox copy refuses, with a record of 129 * 254 = 32766
    // bytes.
    TTable wide;
    wide.SetTableName(dir_.file("wide.dbf"));
    for (int i = 0; i < 129; ++i) wide.FieldDefs().Add("F" + std::to_string(i), ftString).Size = 254;  // 32,766 bytes a record
    wide.CreateTable();
    TDataSource link;
    link.SetDataSet(&wide);
    wide.Open();
    TFormTable* window = OpenWindow(1, &link);
    const std::string path = dir_.file("px.db");
    try {
        window->CopyToFile(path);
        // Reached only when the copy went through; the catch block checks the refusal itself.
        ADD_FAILURE() << "no refusal";
    } catch (const EDatabaseError& error) {
        const std::string message = error.what();
        // The path is searched for with its quotes, so a longer path that merely contains it does
        // not pass.
        EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
        EXPECT_EQ(message.find(".tmp-"), std::string::npos) << message;
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Copies onto a Paradox table that already exists, first replacing it with another dataset and
// then appending to it with a key.
TEST_F(FormTableTest, ExistingParadoxTableIsReplacedByCopy)
{
    TFormTable* window = OpenWindow();
    const std::string path = dir_.file("existing.db");
    // The first copy makes the table; it goes to a new name and so asks nothing.
    window->CopyToFile(path);
    WriteTableSamples(dir_.file("other.dbf"), {kNine});
    TTable other;
    other.SetTableName(dir_.file("other.dbf"));
    TDataSource otherLink;
    otherLink.SetDataSet(&other);
    other.Open();
    // A second window on a table with one record, so a replaced destination differs clearly from
    // the three samples it held.
    TFormTable* second = OpenWindow(1, &otherLink);
    CopyWithChoices(*second, path, {3});
    EXPECT_EQ(ParadoxRows(path), CanonicalRows(other));
    // Append with a new index keys the Paradox table by the chosen field.
    std::vector<ShownChoice> shown;
    CopyWithChoices(*window, path, {0, 0}, &shown);
    EXPECT_EQ(shown.size(), 2u);
    // The one record left by the replacement, three appended samples and the line of field names
    // make five.
    EXPECT_EQ(ParadoxRows(path).size(), 5u);
    // The window lets go of its table before that table is closed.
    second->close();
    other.Close();
}

// Calls the choice of an index directly on a table that is set up but not opened. If it has index
// fields already, the dialog offers just those; if not, it offers all the fields so that a new
// index can be defined.
TEST_F(FormTableTest, ChooseIndexPicksOrDefinesTheIndex)
{
    TFormTable* window = OpenWindow();
    struct Case {
        // Field names joined by semicolons: ID;NAME gives two choices, and answer 1 leaves NAME
        // alone as the index.
        const char* indexBefore;
        int answer;
        const char* caption;
        std::vector<std::string> items;
        // Closing the dialog has to leave the index as it was, be it set or empty.
        const char* indexAfter;
    };
    const Case cases[] = {
        {"ID;NAME", 1, "Select index", {"ID", "NAME"}, "NAME"},
        {"ID;NAME", kCancel, "Select index", {"ID", "NAME"}, "ID;NAME"},
        {"", 2, "Define new index", {"ID", "NAME", "VALUE", "BORN", "OK"}, "VALUE"},
        {"", kCancel, "Define new index", {"ID", "NAME", "VALUE", "BORN", "OK"}, ""},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so an index defined in one round does not carry over to the
        // next.
        WriteTableSamples(dir_.file("keyed.dbf"), {kNine});
        TTable table;
        table.SetDatabaseName(dir_.path().string());
        table.SetTableName("keyed.dbf");
        table.SetIndexFieldNames(c.indexBefore);
        auto shown = std::make_shared<std::vector<ShownChoice>>();
        AnswerChoices({c.answer}, shown);
        window->ChooseIndex(table);
        ASSERT_EQ(shown->size(), 1u);
        EXPECT_EQ(shown->front().caption, c.caption);
        EXPECT_EQ(shown->front().group, "Field");
        EXPECT_EQ(shown->front().items, c.items);
        EXPECT_EQ(table.IndexFieldNames(), c.indexAfter);
    }
}

// Presses the right button on the copy button and follows each item of the menu dialog to the next
// dialog it opens. Closing the dialog and choosing its item Cancel both end without a further
// call.
TEST_F(FormTableTest, CopyMenuOfTheRightButton)
{
    TFormTable* window = OpenWindow();
    struct Case {
        int answer;
        // The calls expected after the choice, as short texts that are compared with the log
        // translated into the same form.
        std::vector<std::string> uiCalls;
    };
    // Has to come before the cases, because the expected text of the last one asks for the
    // settings path while the table is built.
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);  // where the user's own settings copies are looked for
    const Case cases[] = {
        {kCancel, {}},
        {0, {}},
        {1, {"save dialog"}},
        {2, {"save dialog"}},
        {3, {"message box: File " + LocateMSSqlSettings() + " with MS SQL ODBC settings does not exist!"}},
    };
    for (const Case& c : cases) {
        const size_t logged = ui_.Log().size();
        // The prepared answer must match the kind of dialog: a cancelled file dialog, or OK for
        // the message.
        for (size_t i = 0; i < c.uiCalls.size(); ++i)
            ui_.Push(c.uiCalls[i] == "save dialog" ? TUiAnswer::Cancel(TUiCallKind::SaveFile) : TUiAnswer::Press(mrOk));
        auto shown = std::make_shared<std::vector<ShownChoice>>();
        AnswerChoices({c.answer}, shown);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        // The event is delivered directly and not queued, so the menu and the dialogs after it are
        // finished when this returns.
        QApplication::sendEvent(window->BtnDBcopy, &press);
        ASSERT_EQ(shown->size(), 1u);
        EXPECT_EQ(shown->front().caption, "Copy data to");
        EXPECT_EQ(shown->front().group, "Database type");
        EXPECT_EQ(shown->front().items, (std::vector<std::string>{"Cancel", "Single table (DB,DBF,TXT,XLS)",
                                                                  "MS Access (MDB)", "MS SQL database"}));
        std::vector<std::string> calls;
        // Starts at the number of calls logged before this case, leaving out those of earlier
        // rounds.
        for (size_t i = logged; i < ui_.Log().size(); ++i) {
            const TUiCall& call = ui_.Log()[i];
            calls.push_back(call.Kind == TUiCallKind::SaveFile ? "save dialog" : "message box: " + call.Text);
        }
        EXPECT_EQ(calls, c.uiCalls) << c.answer;
        if (c.answer == 1 || c.answer == 2) {
            // The filter fits the chosen target: 2 stands for dbf and 5 for mdb, as the test of
            // the default extensions at the end lists them.
            EXPECT_EQ(window->SaveDlg.FilterIndex, c.answer == 1 ? 2 : 5);
        }
    }
}

// Pins the text format byte by byte, then appends to the same file and tries a mode that needs a
// key.
TEST_F(FormTableTest, TextCopyWritesDelimitedLines)
{
    TFormTable* window = OpenWindow();
    const std::string path = dir_.file("copy.txt");
    window->CopyToFile(path);
    // The file is in the ANSI code page, so the expected text is converted before the bytes are
    // compared. Names are quoted, numbers, dates and logical values are not, and a NULL leaves
    // nothing between the commas. Lines end with CR and LF.
    EXPECT_EQ(qbtest::ReadFileBytes(path), Utf8ToAnsi("\"ID\",\"NAME\",\"VALUE\",\"BORN\",\"OK\"\r\n"
                                                      "1,\"Anna\",2.5,2024-01-05,T\r\n"
                                                      "2,\"Bohumil Říha\",-10.25,1999-12-31,F\r\n"
                                                      "3,,,,\r\n"));
    // Appending to the text keeps what it holds.
    CopyWithChoices(*window, path, {0});
    const std::string text = AnsiToUtf8(qbtest::ReadFileBytes(path));
    // Four lines from the first copy and three from the second: the field names are not written
    // again.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
    // The text has no index: a keyed mode is refused and the file stays.
    const std::string before = qbtest::ReadFileBytes(path);
    EXPECT_THROW(CopyWithChoices(*window, path, {1}), EDatabaseError);
    EXPECT_EQ(qbtest::ReadFileBytes(path), before);
}

// Follows the export button through the file dialog and the field chooser to the finished text.
TEST_F(FormTableTest, SaveAsTextAsksForTheFileThenTheFields)
{
    TFormTable* window = OpenWindow();
    const std::string path = dir_.file("export.txt");
    ui_.Push(TUiAnswer::SaveFile(path));
    std::string chooserCaption;
    qbtest::WhenDialogShows<TFormSelectField>([&](TFormSelectField& chooser) {
        chooserCaption = chooser.windowTitle().toStdString();
        // Chooses the second field only, to show that the fields left unselected stay out of the
        // file.
        chooser.ListBox->item(1)->setSelected(true);
        chooser.ListBoxClick();
        chooser.accept();
    });
    window->BtnExport->click();
    // The file dialog is the only logged call: a finished export shows no message.
    ASSERT_EQ(ui_.Log().size(), 1u);
    EXPECT_EQ(ui_.Log()[0].Caption, "Save data as");
    EXPECT_EQ(window->SaveDlg.FilterIndex, 1);
    EXPECT_EQ(chooserCaption, "Fields to export");
    // Columns are separated by tabs and led by a running line number under the heading line. The
    // third record has a NULL name, so its line ends right after the tab.
    EXPECT_EQ(AnsiToUtf8(qbtest::ReadFileBytes(path)), "line\tNAME\r\n1\tAnna\r\n2\tBohumil Říha\r\n3\t\r\n");
}

// A record whose memo pointer lies past the end of its memo file stops every copy with the
// table's own message, and the program goes on: the grid and the panels show the table again, on
// the record the user was on, and no file is left. Save as text writes no memos: it writes its
// file, and the panels, shown again on the last record, tell the damage through the error box.
// Both ended the program: what shows the panels again read the damaged record and threw.
TEST_F(FormTableTest, ADamagedMemoStopsEveryCopyWithItsMessage)
{
    const std::string path = dir_.file("notes.dbf");
    {
        TTable notes;
        notes.SetTableName(path);
        notes.FieldDefs().Add("NAME", ftString, 10);
        notes.FieldDefs().Add("NOTE", ftMemo);
        notes.CreateTable();
        notes.Open();
        for (const char* name : {"Ab", "Cd", "Ef"}) {
            notes.Append();
            notes.FieldByName("NAME").SetAsString(name);
            notes.FieldByName("NOTE").SetAsString(std::string("remark of ") + name);
            notes.Post();
        }
    }
    {
        // Works on the records below the table layer, as the damage cannot be made by assigning a
        // field.
        TDbfFile file(path, false);
        std::string record(file.RecordLength(), ' ');
        // Records count from 0 here, so this is the third one, named Ef.
        file.ReadRecord(2, record.data());
        // The field holds its block number as ten characters, right-aligned: eight spaces and 99.
        // Writing exactly ten keeps the rest of the record as it was.
        std::memcpy(record.data() + file.Fields()[1].Offset, "        99", 10);
        file.WriteRecord(2, record.data());
    }
    TTable notes;
    notes.SetTableName(path);
    notes.Open();
    TDataSource link;
    link.SetDataSet(&notes);
    TDBMemo memo;  // as an input panel of the main window shows the memo
    memo.SetDataSource(&link);
    memo.SetDataField("NOTE");
    TFormTable* window = OpenWindow(0, &link);
    // The message counts records from 1, hence 3 for the record at index 2.
    const std::string damage = "memo block 99 of record 3, field NOTE lies outside the file";
    for (const char* name : {"copy.dbf", "copy.db", "copy.txt", "copy.xlsx", "sheet.xls"}) {
        // Empty unless the copy throws, in which case the search for the damage text finds it.
        std::string message;
        try {
            window->CopyToFile(dir_.file(name));
        } catch (const EDatabaseError& error) {
            message = error.what();
        }
        EXPECT_NE(message.find(damage), std::string::npos) << name << ": " << message;
        EXPECT_FALSE(std::filesystem::exists(dir_.file(name))) << name;
        // The .xls copy would be written under this name, so checking the chosen name alone would
        // miss it.
        EXPECT_FALSE(std::filesystem::exists(dir_.file("sheet.xlsx"))) << name;
        EXPECT_EQ(window->DBGrid->DataSource(), &link) << name;
        // The dataset is back on the first record, and the memo control must show that record's
        // text again and not an empty one.
        EXPECT_EQ(notes.FieldByName("NAME").AsString(), "Ab") << name;
        EXPECT_EQ(memo.toPlainText().toStdString(), "remark of Ab") << name;
    }
    // The memo panel that could not read the damaged record follows the records still.
    notes.Next();
    EXPECT_EQ(memo.toPlainText().toStdString(), "remark of Cd");
    notes.First();
    ui_.Push(TUiAnswer::SaveFile(dir_.file("export.txt")));
    // For the error box that appears when the controls are shown again and read the damaged
    // record.
    ui_.Push(TUiAnswer::Press(mrOk));
    qbtest::WhenDialogShows<TFormSelectField>([](TFormSelectField& chooser) {
        chooser.ListBox->item(0)->setSelected(true);
        chooser.ListBoxClick();
        chooser.accept();
    });
    window->BtnExport->click();
    ASSERT_EQ(ui_.Log().size(), 2u);
    EXPECT_EQ(ui_.Log()[1].MsgType, TMsgDlgType::mtError);
    EXPECT_NE(ui_.Log()[1].Text.find(damage), std::string::npos) << ui_.Log()[1].Text;
    // All three records are there, the damaged one too, since its name can be read without its
    // memo.
    EXPECT_EQ(qbtest::ReadFileBytes(dir_.file("export.txt")), "line\tNAME\r\n1\tAb\r\n2\tCd\r\n3\tEf\r\n");
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts what the controls of a data source are told while a command runs.
class TScrollCounter : public TDataLink {
public:
    // Reset by the test just before the command and read just after it.
    int Count = 0;

protected:
    // Changes and scrolls go into one count, since either would make a grid repaint.
    void DataSetChanged() override { ++Count; }
    void DataSetScrolled() override { ++Count; }
};

// Save as text writes in one pass that the grid does not follow record by record (it painted
// every record: 200,000 took minutes); a window shows the progress, and Cancel leaves no file,
// an earlier one as it was.
TEST_F(FormTableTest, SaveAsTextShowsProgressAndCancelLeavesNoFile)
{
    constexpr int kRecords = 5000;
    const std::string bigPath = dir_.file("big.dbf");
    {
        TTable table;
        table.SetTableName(bigPath);
        DefineSampleFields(table.FieldDefs());
        table.CreateTable();
        table.Open();
        for (int i = 1; i <= kRecords; ++i) {
            table.Append();
            table.FieldByName("ID").SetAsInteger(i);
            table.Post();
        }
    }
    TTable big;
    big.SetTableName(bigPath);
    TDataSource link;
    link.SetDataSet(&big);
    big.Open();
    TFormTable* window = OpenWindow(1, &link);
    // Attached to the same data source as the window's grid, so it is told what the grid is told.
    TScrollCounter grid;
    grid.SetDataSource(&link);
    const TProgressTiming immediate(0, 0);
    const auto chooseId = [](TFormSelectField& chooser) {
        chooser.ListBox->item(0)->setSelected(true);
        chooser.ListBoxClick();
        chooser.accept();
    };
    const struct {
        const char* name;
        const char* file;
        bool cancel;
        const char* before;  // an earlier file of that name, or nullptr
    } cases[] = {
        {"written", "all.txt", false, nullptr},
        {"cancelled", "none.txt", true, nullptr},
        {"cancelled over an earlier file", "kept.txt", true, "earlier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.file(c.file);
        if (c.before) qbtest::WriteFileBytes(path, c.before);
        ui_.Push(TUiAnswer::SaveFile(path));
        qbtest::WhenDialogShows<TFormSelectField>(chooseId);
        bool progressShown = false;
        QTimer watch;
        // Only notes whether the progress window was ever visible; it appears and goes while the
        // click below is still running.
        watch.callOnTimeout([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                progressShown |= top->objectName() == "ProgressWindow" && top->isVisible();
        });
        watch.start(0);
        if (c.cancel) qbtest::CancelProgressWindowWhenShown();
        // Opening the window and the earlier cases have sent notices of their own, which must not
        // count.
        grid.Count = 0;
        window->BtnExport->click();
        watch.stop();
        // Leaves room for a notice or two around the command; following the records would give
        // thousands.
        EXPECT_LE(grid.Count, 2) << "the grid followed the export record by record";
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->objectName() == "ProgressWindow" && top->isVisible());
        if (c.cancel) {
            // After a cancelled export the file exists only if it was there before.
            EXPECT_EQ(std::filesystem::exists(path), c.before != nullptr);
            if (c.before) {
                EXPECT_EQ(qbtest::ReadFileBytes(path), c.before);
            }
            for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
                EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
            continue;
        }
        EXPECT_TRUE(progressShown);
        // The export has walked the dataset to its end and left it there.
        EXPECT_TRUE(big.Eof());
        const std::string text = qbtest::ReadFileBytes(path);
        // One line for each record and one for the headings.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kRecords + 1);
        // The tail of 11 characters is 4 + 1 + 4 + 2: the line number, a tab, the ID, and CR with
        // LF. Both numbers are 5000 because the IDs count from 1 without a gap.
        EXPECT_EQ(text.substr(text.size() - 11), "5000\t5000\r\n");
    }
    grid.SetDataSource(nullptr);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Fill and Import hand the grid's dataset to their forms; closing a form changes nothing.
TEST_F(FormTableTest, FillAndImportOpenTheirForms)
{
    TFormTable* window = OpenWindow();
    // The whole file is kept for the comparison at the end, so any change to a record or to the
    // header would be seen.
    const std::string before = qbtest::ReadFileBytes(sourcePath_);
    std::string fillCaption;
    qbtest::WhenDialogShows<TFormReplaceField>([&](TFormReplaceField& form) { fillCaption = form.windowTitle().toStdString(); });
    window->BtnFill->click();
    EXPECT_EQ(fillCaption, "Fill values");  // text 2000 of the window's language module, capitalised
    // Opening the form must leave the grid connected to its data.
    EXPECT_EQ(window->DBGrid->DataSource(), &sourceLink_);

    const std::string textFile = dir_.file("values.txt");
    // The import form is opened for an actual file with one line, whose values must not reach the
    // table.
    qbtest::WriteFileBytes(textFile, "1;Eva\r\n");
    ui_.Push(TUiAnswer::OpenFile(textFile));
    bool importShown = false;
    qbtest::WhenDialogShows<TFormTextInput>([&](TFormTextInput&) { importShown = true; });
    window->BtnImport->click();
    EXPECT_TRUE(importShown);
    ASSERT_EQ(ui_.Log().size(), 1u);
    EXPECT_EQ(ui_.Log()[0].Text, "Textový soubor (*.txt)|*.txt|Text oddělený středníkem (*.csv)|*.csv|Všechny soubory|*.*");
    // Closed before the comparison, so that a write made on closing would show as well.
    source_.Close();
    EXPECT_EQ(qbtest::ReadFileBytes(sourcePath_), before);
}

// A memo cell opens its viewer (one per field), a text cell's double click the character view;
// closing the table window closes its memo viewers.
TEST_F(FormTableTest, MemoAndTextCellsOpenTheirViews)
{
    TTable notes;
    notes.SetTableName(dir_.file("notes.dbf"));
    notes.FieldDefs().Add("NAME", ftString, 10);
    notes.FieldDefs().Add("NOTE", ftMemo);
    notes.CreateTable();
    notes.Open();
    notes.Append();
    notes.FieldByName("NAME").SetAsString("Ab");
    notes.FieldByName("NOTE").SetAsString("a long remark");
    notes.Post();
    TDataSource link;
    link.SetDataSet(&notes);
    TFormTable* window = OpenWindow(0, &link);

    // The grid's handlers are called directly with the field, which spares finding the cell on the
    // screen.
    window->DBGrid->OnCellClick(notes.FieldByName("NAME"));
    EXPECT_EQ(FindMemoWindows(), 0);
    window->DBGrid->OnCellClick(notes.FieldByName("NOTE"));
    // The second call for the same field must find the viewer that is already open.
    window->DBGrid->OnCellClick(notes.FieldByName("NOTE"));
    EXPECT_EQ(FindMemoWindows(), 1);

    // The handler for the double click takes no field, so the cell it works on is made current
    // first.
    window->DBGrid->setCurrentIndex(window->DBGrid->model()->index(0, 0));
    window->DBGrid->OnDblClick();
    // Stays null when no such window is found, which the assertion reports before the pointer is
    // used.
    QPointer<TFormTextFieldAnalyze> analyze;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* view = qobject_cast<TFormTextFieldAnalyze*>(top)) analyze = view;
    ASSERT_NE(analyze, nullptr);
    EXPECT_EQ(analyze->windowTitle(), "Text field analyze [NAME]");
    analyze->close();

    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindMemoWindows(), 0);
    notes.Close();
}

// "Show data table" of the main window: browse window 0, created once and again after closing.
TEST(MainWindowShowsTheDataTable, BrowseWindowZeroIsReusedUntilClosed)
{
    qbtest::MainFormHarness main;
    // The harness has a common folder of its own, so the language files the table window needs are
    // copied there before the collection is opened.
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        std::filesystem::copy_file(qbtest::ShippedCommonFolder() + name, main.Dir.file(std::string("common/") + name));
    ASSERT_TRUE(main.Open(main.WriteDefinition("weather.ini", "[Weather]\ntext=Weather\nfn=WEATH\ntype=NUMERIC(2,0)\nfield=edit\n")));
    main.Form->TB_Table->click();
    TFormTable* window = BrowseTableWindow(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FormTable, window);
    EXPECT_EQ(window->windowTitle(), "T0 Browse");
    EXPECT_EQ(window->DatabaseName(), "collection");
    EXPECT_EQ(window->BtnDBcopy->text(), "DB copy");
    EXPECT_EQ(window->LblCount->text(), "0");
    // The main window's own insert handler still gives the new record its ID.
    main.Form->Table.Append();
    // The table window has put its own insert handler on this table by now, so the ID shows that
    // the main window's handler is still called from it.
    EXPECT_EQ(main.Form->Table.FieldByName("ID").AsInteger(), 1);
    main.Form->Table.Post();
    window->ShowRecordCount();  // as activating the window does
    EXPECT_EQ(window->LblCount->text(), "1");
    main.Form->TB_Table->click();
    EXPECT_EQ(BrowseTableWindow(0), window);
    window->close();
    // Delivers the deferred deletion, after which place 0 is empty and the next click has to make
    // a new window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(BrowseTableWindow(0), nullptr);
    main.Form->TB_Table->click();
    ASSERT_NE(BrowseTableWindow(0), nullptr);
    EXPECT_EQ(BrowseTableWindow(0)->LblCount->text(), "1");
    // The window is still open when the main window goes: it lets go of the table first.
}

// The main window on a collection of one text item, with the language files the table window reads.
void OpenObserverCollection(qbtest::MainFormHarness& main, const std::string& name)
{
    for (const char* file : {"SetQuery409.lng", "NvgHint409.lng"})
        if (!std::filesystem::exists(main.Dir.file(std::string("common/") + file)))
            std::filesystem::copy_file(qbtest::ShippedCommonFolder() + file,
                                       main.Dir.file(std::string("common/") + file));
    // A failed assertion here leaves only this helper; the calling test goes on and meets the
    // trouble in its next checks.
    ASSERT_TRUE(main.Open(main.WriteDefinition(name, qbtest::kObserverSection)));
}

// A cell of the grid typed into without Enter: the text is there only in the cell editor.
void TypeIntoCell(TFormTable& window, int row, int column, const QString& text)
{
    const QModelIndex cell = window.DBGrid->model()->index(row, column);
    window.DBGrid->setCurrentIndex(cell);
    window.DBGrid->edit(cell);
    // The editor that edit has opened over the cell; it is null when the cell cannot be edited.
    auto* editor = qobject_cast<QLineEdit*>(window.DBGrid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    // Only the text of the editor changes. No key is pressed, so nothing has been passed to the
    // dataset yet.
    editor->setText(text);
}

// Whichever way the data or the window closes, what was typed into a cell is kept, or dropped
// only when the user says so.
TEST(TableWindowOnTheCollection, TextTypedIntoACellIsKeptWhenTheDataCloses)
{
    using Harness = qbtest::MainFormHarness;
    // Each way closes something and names the text the file must hold afterwards: Cleo where the
    // edit is kept, Anna where the user drops it.
    const struct {
        const char* name;
        std::function<void(Harness&, TFormTable*)> close;
        const char* stored;
    } ways[] = {
        {"Close button", [](Harness& h, TFormTable*) {
             h.Form->TB_Close->click();
             // Delivers the deferred deletion, so the check sees whether the window is really
             // gone.
             QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             EXPECT_EQ(BrowseTableWindow(0), nullptr) << "the window goes with the collection";
         }, "Cleo"},
        {"closing the program", [](Harness& h, TFormTable*) {
             h.Ui.Push(TUiAnswer::Press(mrYes));
             EXPECT_TRUE(h.Form->close());
             // Destroys the main window, which is part of closing the program, before the file is
             // read.
             h.Form.reset();
         }, "Cleo"},
        {"closing the table window, Yes", [](Harness& h, TFormTable* window) {
             h.Ui.Push(TUiAnswer::Press(mrYes));
             EXPECT_TRUE(window->close());
             // Fetches the questions asked so far and compares the whole list, so a second
             // question would be noticed.
             EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"Save the changes of the current record?"});
             EXPECT_EQ(h.Ui.Log().back().Buttons, mbYes | mbNo | mbCancel);
             EXPECT_EQ(h.Ui.Log().back().DefaultButton, mbYes);
             h.Form->TB_Close->click();
         }, "Cleo"},
        {"closing the table window, No", [](Harness& h, TFormTable* window) {
             h.Ui.Push(TUiAnswer::Press(mrNo));
             EXPECT_TRUE(window->close());
             // The user has answered No, so closing the collection must not bring the typed text
             // back.
             h.Form->TB_Close->click();
         }, "Anna"},
        {"closing the table window, Cancel", [](Harness& h, TFormTable* window) {
             h.Ui.Push(TUiAnswer::Press(mrCancel));
             // Cancel keeps the window open with the edit still in it. Closing the collection
             // afterwards then stores the text, as the first way does.
             EXPECT_FALSE(window->close());
             EXPECT_TRUE(window->isVisible());
             h.Form->TB_Close->click();
         }, "Cleo"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Every way gets its own harness, as some of them close the collection or destroy the main
        // window.
        Harness h;
        OpenObserverCollection(h, "survey.ini");
        TTable& table = h.Form->Table;
        table.Append();
        table.FieldByName("OBSERVER").SetAsString("Anna");
        table.Post();
        h.Form->TB_Table->click();
        TFormTable* window = BrowseTableWindow(0);
        ASSERT_NE(window, nullptr);
        // Row 0 is the only record and column 1 the OBSERVER field, after the ID.
        TypeIntoCell(*window, 0, 1, "Cleo");
        way.close(h, window);
        // The line feed at the end of the searched text makes the stored value match as a whole
        // and not just in its beginning.
        EXPECT_NE(qbtest::DbfDump(h.Dir.file("survey.dbf")).find(std::string("ID=1|OBSERVER=") + way.stored + "\n"),
                  std::string::npos)
            << qbtest::DbfDump(h.Dir.file("survey.dbf"));
        EXPECT_EQ(h.Ui.Pending(), 0);
        EXPECT_TRUE(h.Ui.Failures().empty());
    }
}

// Fill, by keys, from every way the table window is reached: it writes the field of every record,
// and the input panel on the same records shows the written value.
TEST(TableWindowOnTheCollection, FillWritesTheFieldFromEveryWayTheWindowIsReached)
{
    using Harness = qbtest::MainFormHarness;
    const auto runQuery = [](Harness& h, bool live) {
        // Fills in the query builder and confirms it. The flag asks for a result whose records can
        // be changed, which decides whether the window offers Fill.
        qbtest::WhenDialogShows<TFormSetQuery>([live](TFormSetQuery& builder) {
            builder.SetSqlLines({"SELECT * FROM 'survey.dbf'"});
            builder.CB_RequestLive->setChecked(live);
            builder.BtnOK->click();
        });
        h.Form->TB_SQL->click();
        EXPECT_EQ(QueryTableWindows().size(), 1u);
    };
    const auto browse = [](Harness& h) {
        h.Form->TB_Table->click();
        return BrowseTableWindow(0);
    };
    const struct {
        const char* name;
        std::function<TFormTable*(Harness&)> reach;
    } ways[] = {
        {"the table window", browse},
        {"the table window over the shown input panel", [&](Harness& h) {
             // Shows the input panel first, so the window and the panel work on the same table at
             // the same time.
             h.Form->TB_DataInsert->click();
             return browse(h);
         }},
        {"the table window after a query", [&](Harness& h) {
             // A query without changeable records is opened and its window closed again before the
             // table window is reached, to show that nothing of it stays in the way.
             runQuery(h, false);
             QueryTableWindows().front()->close();
             QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             h.Form->TB_DataInsert->click();
             return browse(h);
         }},
        {"the window of a query whose records can be changed", [&](Harness& h) {
             h.Form->TB_DataInsert->click();
             runQuery(h, true);
             // Gives a null pointer when no window was opened, so the assertion in the loop fails
             // in good order and front is not called on an empty list.
             return QueryTableWindows().empty() ? nullptr : QueryTableWindows().front();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Harness h;
        OpenObserverCollection(h, "survey.ini");
        h.Modals.reset();
        TTable& table = h.Form->Table;
        for (const char* name : {"Anna", "Ben", "Cleo"}) {
            table.Append();
            table.FieldByName("OBSERVER").SetAsString(name);
            table.Post();
        }
        TFormTable* window = way.reach(h);
        ASSERT_NE(window, nullptr);
        // Armed before the key press: it picks the field, chooses the constant value and starts
        // from the first record, so all three names are replaced.
        qbtest::WhenDialogShows<TFormReplaceField>([](TFormReplaceField& form) {
            form.CBfields->setCurrentText("OBSERVER");
            form.RadioButton2->setChecked(true);
            form.EditConst->setText("Zoe");
            form.RG_startFirst->setChecked(true);
            form.BtnOK->click();
        });
        // The button is worked by the space bar, so the command must run without a mouse.
        window->BtnFill->setFocus();
        QTest::keyClick(window->BtnFill, Qt::Key_Space);
        EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{});
        // Only some of the ways show an input panel. There the table is read again first, because
        // a query window writes through its own dataset.
        if (h.Form->CurrentPanel() && !h.Form->CurrentPanel()->isHidden()) {
            table.Refresh();
            EXPECT_EQ(h.Current().Edit()->text(), "Zoe");
        }
        // The windows are closed before the collection, so the file is read after both have let go
        // of it.
        CloseTableWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        h.Form->TB_Close->click();
        // Compares the whole dump, structure and records: the IDs are unchanged and only OBSERVER
        // has the new value.
        EXPECT_EQ(qbtest::DbfDump(h.Dir.file("survey.dbf")),
                  "ID N 6 0\nOBSERVER C 20 0\n--\nID=1|OBSERVER=Zoe\nID=2|OBSERVER=Zoe\nID=3|OBSERVER=Zoe\n");
        EXPECT_EQ(h.Ui.Pending(), 0);
        EXPECT_TRUE(h.Ui.Failures().empty());
    }
}

// "Number" follows records posted through the input panels and records imported.
TEST(TableWindowOnTheCollection, NumberFollowsEnteredAndImportedRecords)
{
    qbtest::MainFormHarness h;
    // Builds a first collection just to get a table with two records, whose IDs will collide with
    // those of the second collection.
    OpenObserverCollection(h, "source.ini");
    for (const char* name : {"Anna", "Ben"}) {
        h.Form->Table.Append();
        h.Form->Table.FieldByName("OBSERVER").SetAsString(name);
        h.Form->Table.Post();
    }
    h.Form->TB_Close->click();
    OpenObserverCollection(h, "survey.ini");
    h.Form->TB_Table->click();
    TFormTable* window = BrowseTableWindow(0);
    ASSERT_NE(window, nullptr);
    // The second collection starts empty, so each later number comes from the steps below alone.
    EXPECT_EQ(window->LblCount->text(), "0");

    h.Form->TB_DataInsert->click();
    qbtest::TypeText(h.Current().Edit(), "Cleo");
    h.Ui.Push(TUiAnswer::Press(mrNo));  // "Append new record?"
    h.Current().BtnNextModule->click();
    // The record typed into the panel was posted by going on past it, and the open table window
    // shows it without being activated.
    EXPECT_EQ(window->LblCount->text(), "1");
    h.Form->TB_DataInsert->click();

    // The import asks for the file and then reports its result, so both answers are prepared.
    h.Ui.Push(TUiAnswer::OpenFile(h.Dir.file("source.dbf")));
    h.Ui.Push(TUiAnswer::Press(mrOk));
    h.Form->TB_Import->click();
    // One typed record and two imported ones.
    EXPECT_EQ(window->LblCount->text(), "3");
    // Cleo holds ID 1: the source's records 1 and 2 count on from the largest ID.
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{"Append new record?", "2 records were imported.\r\n"
                                                          "2 of them were given new IDs, as their IDs were taken or missing."}));
    EXPECT_EQ(h.Ui.Pending(), 0);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// The table window opened while the input panels add a record shows that record where it will
// be posted, below the records there are, and each of those in its own row.
TEST(TableWindowOnTheCollection, ARecordBeingAddedShowsBelowTheOthers)
{
    qbtest::MainFormHarness h;
    OpenObserverCollection(h, "survey.ini");
    for (const char* name : {"Anna", "Ben", "Cleo"}) {
        h.Form->Table.Append();
        h.Form->Table.FieldByName("OBSERVER").SetAsString(name);
        h.Form->Table.Post();
    }
    h.Form->TB_DataInsert->click();
    h.Ui.Push(TUiAnswer::Press(mrYes));  // "Append new record?" past the last panel
    h.Current().BtnNextModule->click();
    // The record is begun but not posted, which is the state the table window must cope with when
    // it opens.
    ASSERT_EQ(h.Form->Table.State(), dsInsert);
    h.Form->TB_Table->click();
    TFormTable* window = BrowseTableWindow(0);
    ASSERT_NE(window, nullptr);
    QAbstractItemModel& grid = *window->DBGrid->model();
    // FieldNo counts from 1 and the columns of the grid from 0. Looking the columns up by name
    // keeps the test independent of their order.
    const int id = h.Form->Table.FieldByName("ID").FieldNo() - 1;
    const int observer = h.Form->Table.FieldByName("OBSERVER").FieldNo() - 1;
    // Three stored records and the one being added.
    ASSERT_EQ(grid.rowCount(), 4);
    std::vector<std::string> rows;
    for (int row = 0; row < grid.rowCount(); ++row)
        rows.push_back((grid.headerData(row, Qt::Vertical).toString() + "|" + grid.index(row, id).data().toString() + "|" +
                        grid.index(row, observer).data().toString()).toStdString());
    // Each text is the row's header, the ID and the name. The row being added is marked with a
    // star and already has the next ID, 4, though its name is still empty.
    EXPECT_EQ(rows, (std::vector<std::string>{"|1|Anna", "|2|Ben", "|3|Cleo", "*|4|"}));
}

// Checks the file extension that belongs to each filter of the save dialog. The filters count from
// 1; numbers without an extension of their own, here 6 and 0, give an empty text.
TEST(SaveDialogOfTheTableWindow, DefaultExtensionFollowsTheFilter)
{
    const std::pair<int, const char*> cases[] = {{1, "txt"}, {2, "dbf"}, {3, "db"}, {4, "xlsx"}, {5, "mdb"}, {6, ""}, {0, ""}};
    for (const auto& [index, extension] : cases) EXPECT_EQ(SaveDlgDefaultExt(index), extension) << index;
}

}  // namespace

