// Import from delimited text on a real table read back by dbfread: records found by their keys
// (and constant conditions) get the line's values; separators, no quoting, missing keys, short
// lines and a leading TAB; errors stop the import with earlier lines kept; the form's grid.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>
#include <algorithm>
#include <optional>

#include "app/FTextInput.h"
#include "platform/ui/ProgressWindow.h"
#include "support_DbTools.h"
#include "support_Dialogs.h"
#include "support_TableTools.h"

using tabletest::TableToolTest;

namespace {

// Returns the processor time this thread has used, in seconds. Only the difference between two
// readings means anything, and time spent blocked is not in it.
double ThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The clock gives whole seconds and nanoseconds apart: 2 s and 500,000,000 ns become 2.5.
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// ID N(6,0), YEAR N(4,0), NAME C(12), SIZE N(8,2); two records share ID 7.
std::vector<TDbfField> ImportFields()
{
    // This order is also the order of the values in kRecords, in the expected "ID|YEAR|NAME|SIZE"
    // texts and in the form's field list, where NAME is item 2.
    return {{"ID", 'N', 6, 0}, {"YEAR", 'N', 4, 0}, {"NAME", 'C', 12, 0}, {"SIZE", 'N', 8, 2}};
}

// The two records with ID 7 differ in YEAR, so a key of ID alone must take the first of them,
// while ID with YEAR 2024 must reach the last.
const std::vector<tabletest::Row> kRecords = {
    {"5", "2023", "Buk", "1"},
    {"7", "2023", "Dub", "2"},
    {"7", "2024", "Lipa", "3"},
};

TStringList StringListOf(std::initializer_list<const char*> texts)
{
    TStringList list;
    for (const char* text : texts) list.Add(text);
    return list;
}

// The mark "P" makes a row a key and an empty mark makes it a value. The rows stand in the order
// of the line's columns.
const std::vector<TMapRow> kIdName = {{"ID", "P"}, {"NAME", ""}};
const std::vector<TMapRow> kIdNameSize = {{"ID", "P"}, {"NAME", ""}, {"SIZE", ""}};

class TextInputTest : public TableToolTest {
protected:
    // Each test starts from a newly made table with the three records and can import into table_
    // at once.
    TextInputTest() { MakeTable(ImportFields(), kRecords); }
};

TEST(SplitLine, ColumnsBySeparator)
{
    using Texts = std::vector<std::string>;
    // The number of columns is an upper limit: a line that ends earlier gives fewer texts, which
    // is how a missing column differs from an empty one.
    struct Case {
        const char* line;
        char separator;
        int columns;
        Texts texts;
    };
    // With a blank as separator a run of blanks counts once, and blanks at either end open no
    // column. With any other separator each occurrence ends a column, and only the blanks at the
    // ends of the whole line go: " 7 ; x " keeps the blank after 7 and the one before x.
    const Case cases[] = {
        {"7;Jasan", ';', 2, {"7", "Jasan"}},
        {"7   Jasan", ' ', 2, {"7", "Jasan"}},
        {"  7 Jasan  ", ' ', 2, {"7", "Jasan"}},
        {"7\tJasan\r", '\t', 2, {"7", "Jasan"}},
        {"\t7\tJasan", '\t', 3, {"", "7", "Jasan"}},           // a leading TAB is an empty column
        {"7\t\tJasan", '\t', 3, {"7", "", "Jasan"}},
        {"7;", ';', 3, {"7", ""}},                              // an empty second column, no third
        {"7", ';', 3, {"7"}},
        {"", ';', 2, {}},
        {"   ", ';', 2, {}},
        {"1;2;3;4", ';', 2, {"1", "2"}},                         // text after the last column is not used
        {"\"7;8\";x", ';', 3, {"\"7", "8\"", "x"}},              // no quoting: a separator always separates
        {" 7 ; x ", ';', 2, {"7 ", " x"}},
        {"a|b", '|', 2, {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLine(c.line, c.separator, c.columns), c.texts) << c.line;
}

TEST(ImportMapping, RowKindsKeysAndConstants)
{
    // The field name decides first whether a row is skipped. Then "P:" at the start of the mark
    // makes a constant, another non-empty mark a key, and an empty mark a value.
    EXPECT_EQ(MapRowKind("ID", "P"), TMapRowKind::Key);
    EXPECT_EQ(MapRowKind("ID", "x"), TMapRowKind::Key);
    EXPECT_EQ(MapRowKind("ID", "P:"), TMapRowKind::Constant);  // an empty constant
    EXPECT_EQ(MapRowKind("YEAR", "P:2024"), TMapRowKind::Constant);
    EXPECT_EQ(MapRowKind(".NULL.", ""), TMapRowKind::Skip);
    EXPECT_EQ(MapRowKind("", ""), TMapRowKind::Skip);
    EXPECT_EQ(MapRowKind("NAME", ""), TMapRowKind::Value);

    // Constants take no column of the line, so these six rows map to four columns: ID, the skipped
    // one, NAME and SUB.
    const TImportMapping mapping =
        BuildImportMapping({{"ID", "P"}, {"A", "P:1"}, {".NULL.", ""}, {"NAME", ""}, {"B", "P:x y"}, {"SUB", "P"}});
    // The keys read from the line come first, in row order, then the constants, here the last row
    // first. KeyValues has to return its values in this same order, or they would be compared with
    // the wrong fields.
    EXPECT_EQ(mapping.KeyFields, "ID;SUB;B;A");
    ASSERT_EQ(mapping.Columns.size(), 4u);
    EXPECT_EQ(mapping.Columns[3].Field, "SUB");
    // Column 0 gives ID and column 3 gives SUB, and the constants follow, so the result is "9",
    // "s", "x y", "1". The texts "skip" and "name" belong to no key.
    const auto keys = mapping.KeyValues({"9", "skip", "name", "s"});
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 4u);
    EXPECT_EQ((*keys)[1].StringValue(), "s");
    EXPECT_EQ((*keys)[2].StringValue(), "x y");
    EXPECT_FALSE(mapping.KeyValues({"9", "skip", "name"}));  // the line lacks the SUB column

    // A mapping needs at least one key read from the line. A constant condition alone is refused
    // too, since then every line would name the same record.
    EXPECT_THROW(BuildImportMapping({{"NAME", ""}}), Exception);
    EXPECT_THROW(BuildImportMapping({{"YEAR", "P:2024"}, {"NAME", ""}}), Exception);
    EXPECT_THROW(BuildImportMapping({}), Exception);
}

TEST_F(TextInputTest, UpdatesTheRecordsTheLinesName)
{
    // The count in updated is of lines that found a record, not of values changed: the short line
    // "7" writes nothing, yet it is counted.
    struct Case {
        const char* what;
        std::vector<TMapRow> rows;
        char separator;
        TStringList lines;
        int updated;
        std::vector<std::string> stored;
    };
    // A column that is absent and one that is empty act differently: "5;Jasan" leaves SIZE as it
    // was, while "5;;" clears both NAME and SIZE. A line whose key matches no record, such as a
    // header, is passed over without an error.
    const std::vector<Case> cases = {
        {"semicolon", kIdName, ';', StringListOf({"5;Jasan"}), 1, {"5|2023|Jasan|1", "7|2023|Dub|2", "7|2024|Lipa|3"}},
        {"spaces", kIdName, ' ', StringListOf({"5   Jasan"}), 1, {"5|2023|Jasan|1", "7|2023|Dub|2", "7|2024|Lipa|3"}},
        {"other character", kIdNameSize, '|', StringListOf({"5|Jasan|4.5"}), 1,
         {"5|2023|Jasan|4.5", "7|2023|Dub|2", "7|2024|Lipa|3"}},
        {"first match of a key", kIdName, '\t', StringListOf({"7\tJilm"}), 1,
         {"5|2023|Buk|1", "7|2023|Jilm|2", "7|2024|Lipa|3"}},
        {"constant condition", {{"ID", "P"}, {"YEAR", "P:2024"}, {"NAME", ""}}, ';', StringListOf({"7;Jilm"}), 1,
         {"5|2023|Buk|1", "7|2023|Dub|2", "7|2024|Jilm|3"}},
        {"two keys", {{"YEAR", "P"}, {"ID", "P"}, {"NAME", ""}}, ';', StringListOf({"2024;7;Jilm", "2023;5;Tis"}), 2,
         {"5|2023|Tis|1", "7|2023|Dub|2", "7|2024|Jilm|3"}},
        {"skipped column", {{"ID", "P"}, {".NULL.", ""}, {"NAME", ""}}, ';', StringListOf({"5;ignored;Jasan"}), 1,
         {"5|2023|Jasan|1", "7|2023|Dub|2", "7|2024|Lipa|3"}},
        {"missing key and header line", kIdName, ';', StringListOf({"ID;NAME", "99;Nobody", "5;Jasan"}), 1,
         {"5|2023|Jasan|1", "7|2023|Dub|2", "7|2024|Lipa|3"}},
        {"keys match exactly", {{"NAME", "P"}, {"SIZE", ""}}, ';', StringListOf({"buk;9", "BUK;9", "Dub;8"}), 1,
         {"5|2023|Buk|1", "7|2023|Dub|8", "7|2024|Lipa|3"}},
        {"quotes are text", kIdName, ';', StringListOf({"\"5\";Jasan", "7;\"Jilm\""}), 1,
         {"5|2023|Buk|1", "7|2023|\"Jilm\"|2", "7|2024|Lipa|3"}},
        {"short line keeps the fields it does not reach", kIdNameSize, ';', StringListOf({"5;Jasan", "7"}), 2,
         {"5|2023|Jasan|1", "7|2023|Dub|2", "7|2024|Lipa|3"}},
        {"empty columns clear", kIdNameSize, ';', StringListOf({"5;;"}), 1, {"5|2023||", "7|2023|Dub|2", "7|2024|Lipa|3"}},
        {"line without its key column", {{"NAME", ""}, {"ID", "P"}}, ';', StringListOf({"Jasan", "", "Tis;5"}), 1,
         {"5|2023|Tis|1", "7|2023|Dub|2", "7|2024|Lipa|3"}},
        {"leading TAB is an empty first column", {{"SIZE", ""}, {"ID", "P"}, {"NAME", ""}}, '\t',
         StringListOf({"\t5\tJasan"}), 1, {"5|2023|Jasan|", "7|2023|Dub|2", "7|2024|Lipa|3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is made anew for every case, because the case before has changed its records.
        MakeTable(ImportFields(), kRecords);
        EXPECT_EQ(RunTextImport(table_, BuildImportMapping(c.rows), c.lines, c.separator), c.updated);
        // FileRows reads the file itself, so the table is closed first and the comparison is with
        // what was really stored.
        table_.Close();
        EXPECT_EQ(FileRows(), c.stored);
    }
}

// An import that cannot be done whole changes no record: every value is tried first, and the
// refusal names each field and its lines.
TEST_F(TextInputTest, AValueTheFieldRefusesStopsTheImportBeforeItWritesAnything)
{
    // The table is closed while the file's rows are read for the later comparison, then opened
    // again for the import.
    table_.Close();
    const std::vector<std::string> before = FileRows();
    table_.Open();
    // The first line is valid by itself. Were the lines checked and written one at a time, Jasan
    // would already be stored when "abc" is refused in the second.
    const TStringList lines = StringListOf({"5;Jasan;4", "7;Jilm;abc", "7;Tis;6"});
    try {
        RunTextImport(table_, BuildImportMapping(kIdNameSize), lines, ';');
        // Reached only when the import threw nothing, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "imported";
    } catch (const Exception& e) {
        // Lines are counted from 1 in the message, so "7;Jilm;abc" is record 2.
        EXPECT_NE(std::string(e.what()).find("Field SIZE, record 2: 'abc' is not a valid"), std::string::npos) << e.what();
    }
    // The refusal must not leave the table in the middle of an edit.
    EXPECT_EQ(table_.State(), dsBrowse);
    table_.Close();
    EXPECT_EQ(FileRows(), before);

    table_.Open();
    // A field the table does not have is refused whether it stands as a value, like COLOUR, or as
    // a key, like KEY below.
    EXPECT_THROW(RunTextImport(table_, BuildImportMapping({{"ID", "P"}, {"COLOUR", ""}}), StringListOf({"5;red"}), ';'),
                 Exception);
    EXPECT_THROW(RunTextImport(table_, BuildImportMapping({{"KEY", "P"}}), StringListOf({"5"}), ';'), Exception);
}

// The records found through the import's key table are the ones Locate finds line by line:
// first match in the table's order, values converted by the field, exact text.
TEST_F(TextInputTest, LinesFindTheRecordsLocateFinds)
{
    // These records hold the values on which two ways of searching could disagree: 7 and 07, names
    // that differ in case or in a trailing blank, an empty ID and YEAR, and a SIZE of -0.
    const std::vector<tabletest::Row> records = {
        {"7", "2023", "Dub", "2"}, {"07", "2024", "Buk", "1"}, {"3", "2023", "dub", "5"},
        {"", "2022", "", ""},      {"3", "2024", "Dub ", "6"}, {"8", "", "Jilm", "-0"},
    };
    const struct {
        const char* what;
        std::vector<TMapRow> rows;
        TStringList lines;
    } cases[] = {
        {"numbers as the field reads them", kIdName, StringListOf({"7.0;a", "3;b", "+8;c", "x;d", ";e", "99;f", "3;g"})},
        {"texts exactly", {{"NAME", "P"}, {"SIZE", ""}}, StringListOf({"Dub;1", "dub;2", "Dub ;3", "DUB;4", ";5", "Jilm;6"})},
        {"two keys and a constant", {{"NAME", "P"}, {"ID", "P"}, {"YEAR", "P:2024"}, {"SIZE", ""}},
         StringListOf({"Dub;3;9", "Buk;7;8", "Dub;7;7"})},
        {"numbers of a float key", {{"SIZE", "P"}, {"NAME", ""}}, StringListOf({"0;zero", "2.00;two", "6;six", "-6;minus"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeTable(ImportFields(), records);
        int expected = 0;
        // The expected result comes from ImportLine, called once for each line. The number of rows
        // serves as the column limit; with a constant among them it is one more than the line
        // needs, which does no harm as the lines hold no extra text.
        for (int i = 0; i < c.lines.Count(); ++i)
            expected += ImportLine(table_, BuildImportMapping(c.rows), SplitLine(c.lines[i], ';', int(c.rows.size())));
        table_.Close();
        // The outcome of the line-by-line run is kept, and the table is then rebuilt so that both
        // runs start from the same records.
        const std::vector<std::string> lineByLine = FileRows();
        MakeTable(ImportFields(), records);
        // The count and the stored rows must both agree, since equal counts could still hide a
        // different record having been chosen.
        EXPECT_EQ(RunTextImport(table_, BuildImportMapping(c.rows), c.lines, ';'), expected);
        table_.Close();
        EXPECT_EQ(FileRows(), lineByLine);
    }
}

// A value column that writes a key field changes the keys under the import: each line still
// finds the record as it is now.
TEST_F(TextInputTest, AKeyFieldWrittenByTheImportIsLookedUpAnew)
{
    // NAME is both the key in column 0 and the value in column 1. Buk becomes Jasan, the second
    // line finds that Jasan and makes it Tis, and the third finds no Buk any more, so two lines
    // count.
    EXPECT_EQ(RunTextImport(table_, BuildImportMapping({{"NAME", "P"}, {"NAME", ""}}),
                            StringListOf({"Buk;Jasan", "Jasan;Tis", "Buk;Javor"}), ';'),
              2);
    table_.Close();
    EXPECT_EQ(FileRows(), (std::vector<std::string>{"5|2023|Tis|1", "7|2023|Dub|2", "7|2024|Lipa|3"}));
}

// Each line used to walk the table for its record: 20,000 lines naming 20,000 records from the
// last one back (the lines the hostile-input generator writes) took minutes. Four times the lines
// and records now take about four times as long (ten, on a busy machine), where walking took sixteen.
// The thread's processor time is compared: waits for the disk and for other programs are not the
// import's.
TEST_F(TextInputTest, ImportTimeGrowsWithLinesAndRecordsNotTheirProduct)
{
    // Builds a table of count records, imports count lines that name them from the last to the
    // first, and returns the thread time the import took.
    const auto importReversed = [this](int count) {
        // The file is replaced under the table, so the table is closed first and opened only when
        // the records are in place.
        table_.Close();
        TDbfFile::Create(path_, ImportFields(), 4, 1250);
        dbtest::AppendNumberedRecords(path_, count);
        table_.Open();
        TStringList lines;  // gen_textimport.py reverse count count
        // For 5,000 the lines run from "5000;v0" to "1;v999", so each record is named exactly
        // once.
        for (int i = 0; i < count; ++i) lines.Add(std::to_string(count - i % count) + ";v" + std::to_string(i % 1000));
        std::vector<std::pair<int, int>> progress;
        const double start = ThreadSeconds();
        EXPECT_EQ(RunTextImport(table_, BuildImportMapping(kIdName), lines, ';',
                                [&progress](int done, int total) {
                                    // Returning true lets the import go on; the pairs are kept to
                                    // be checked after the clock has been read.
                                    progress.emplace_back(done, total);
                                    return true;
                                }),
                  count);
        const double seconds = ThreadSeconds() - start;
        // Reading the records before the first line is heard too (at nought), at least once in
        // every thousand records, so the progress window shows and Cancel works meanwhile; then
        // every line.
        const auto atNought = std::count(progress.begin(), progress.end(), std::make_pair(0, count));
        // The 1 stands for the first line's own report, which also comes at nought. For 5,000
        // records at least 6 such reports are expected, for 20,000 at least 21.
        EXPECT_GE(atNought, 1 + count / 1000);
        // What remains are the reports for the lines after the first, 4,999 of them for 5,000
        // lines.
        EXPECT_EQ(progress.size() - size_t(atNought), size_t(count - 1));
        // A line is reported before it is imported, so the last report is one short of the total.
        EXPECT_EQ(progress.back(), std::make_pair(count - 1, count));
        // The last line names the first record and the first line the last one, so the two ends
        // show that the lines reached the records they name.
        table_.First();
        EXPECT_EQ(table_.FieldByName("NAME").AsString(), "v" + std::to_string((count - 1) % 1000));
        table_.Last();
        EXPECT_EQ(table_.FieldByName("NAME").AsString(), "v0");
        return seconds;
    };
    const double small = importReversed(5000);
    const double large = importReversed(20000);
    // The added half second keeps a very short first run from making the limit too tight: with
    // 0.01 s for the small import, the large one may take 0.6 s.
    EXPECT_LT(large, 10 * small + 0.5) << small << " s for 5,000, " << large << " s for 20,000";
}

// Cancelled in its progress window, the import stops before the next line; the lines before
// stay imported.
TEST_F(TextInputTest, TheProgressWindowCancelsBeforeTheNextLine)
{
    // Held in an optional so that it can be ended right after the import instead of at the end of
    // the test.
    std::optional<TProgressTiming> immediate(std::in_place, 0, 0);
    const TStringList lines = StringListOf({"5;Jasan", "7;Jilm", "7;Tis"});
    int seen = 0;
    // The callback plays the caller's part: it shows the progress window and hands the answer of
    // Step back to the import. The first two lines pass, and at the third the window is cancelled.
    const int updated = RunTextImport(table_, BuildImportMapping(kIdName), lines, ';', [&seen](int done, int total) {
        EXPECT_EQ(total, 3);
        seen = done;
        TProgressWindow window("Import", kImportProgressText);
        if (done < 2) return window.Step(done, total);
        // The click cannot be made directly, as Step has not run yet. The timer fires once events
        // are processed, by which time the window is up and its button can be found.
        QTimer::singleShot(0, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "ProgressWindow" && widget->isVisible())
                    widget->findChild<QPushButton*>("BtnCancel")->click();
        });
        // After Cancel this gives false, and the import stops with two lines done, before "7;Tis".
        return window.Step(done, total);
    });
    immediate.reset();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(updated, 2);
    table_.Close();
    // The second line's Jilm is still there, so the third line was not imported and the earlier
    // ones were not undone.
    EXPECT_EQ(FileRows(), (std::vector<std::string>{"5|2023|Jasan|1", "7|2023|Jilm|2", "7|2024|Lipa|3"}));
}

// Adds the import form on the same table, with a one-line file already loaded.
class TextInputFormTest : public TextInputTest {
protected:
    TextInputFormTest() { form_.LoadFile(WriteData("5;x\n")); }
    // Every call writes the same data.txt, so a later call replaces the earlier content.
    std::string WriteData(const std::string& bytes)
    {
        const std::string path = dir_.file("data.txt");
        qbtest::WriteFileBytes(path, bytes);
        return path;
    }
    // Chooses a field as the user would, by its exact name. The ASSERT leaves only this helper,
    // and it requires the helper to return void.
    void Select(const char* field)
    {
        const auto found = form_.ListBoxAttrib->findItems(field, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        form_.ListBoxAttrib->setCurrentItem(found[0]);
    }
    // The rows are turned into pairs of field and mark so that a whole grid can be compared in one
    // expectation.
    std::vector<std::pair<std::string, std::string>> Grid() const
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const TMapRow& row : form_.MapRows()) rows.emplace_back(row.Field, row.Mark);
        return rows;
    }

    // Refers to the table of the base fixture, which is built before the form and destroyed after
    // it.
    TFormTextInput form_{table_};
};

TEST_F(TextInputFormTest, AddButtonsFillTheGridOnceForEachField)
{
    using Rows = std::vector<std::pair<std::string, std::string>>;
    form_.BtnAdd1->click();  // no field selected: nothing
    // A grid with nothing added still reads as one blank row, which MapRowKind takes as a row to
    // skip.
    EXPECT_EQ(Grid(), (Rows{{"", ""}}));
    Select("ID");
    form_.BtnAdd1->click();
    form_.BtnAdd2->click();  // ID stands in the grid already
    // The skip row may be repeated, unlike a field, because a line can have several columns to
    // pass over.
    form_.BtnAdd3->click();
    form_.BtnAdd3->click();
    Select("NAME");
    form_.BtnAdd2->click();
    Select("YEAR");
    // The text in EditCnd becomes the constant after "P:", and the box is emptied when the row has
    // been added.
    form_.EditCnd->setText("2024");
    form_.BtnAddC->click();
    EXPECT_TRUE(form_.EditCnd->text().isEmpty());
    EXPECT_EQ(Grid(), (Rows{{"ID", "P"}, {".NULL.", ""}, {".NULL.", ""}, {"NAME", ""}, {"YEAR", "P:2024"}}));

    // Deletion works on the row of the current cell, here the first of the two skip rows.
    form_.SelectGrid->setCurrentCell(1, 0);
    form_.BtnDel->click();
    EXPECT_EQ(Grid(), (Rows{{"ID", "P"}, {".NULL.", ""}, {"NAME", ""}, {"YEAR", "P:2024"}}));
    // A row moved by the user counts where it is shown.
    form_.SelectGrid->verticalHeader()->moveSection(2, 0);
    // NAME, shown third before the move, is now read first. The order matters because it decides
    // which column of the line each field gets.
    EXPECT_EQ(Grid(), (Rows{{"NAME", ""}, {"ID", "P"}, {".NULL.", ""}, {"YEAR", "P:2024"}}));
}

TEST_F(TextInputFormTest, LoadFileFillsTheListAndTheDataAndTheMarkColumnFollowsTheGrid)
{
    // The line ends become single line breaks in the memo, and the one at the end of the file adds
    // no empty last line.
    form_.LoadFile(WriteData("ID;NAME\r\n5;Jasan\r\n7;Jilm\r\n"));
    EXPECT_EQ(form_.ListBoxAttrib->count(), 4);
    EXPECT_EQ(form_.ListBoxAttrib->item(2)->text(), "NAME");
    EXPECT_EQ(form_.DataMemo->toPlainText(), "ID;NAME\n5;Jasan\n7;Jilm");
    EXPECT_EQ(form_.SelectGrid->columnWidth(0), 120);
    form_.show();
    form_.resize(700, 500);
    // The new size reaches the grid through events, so they are processed before the column width
    // is read.
    QApplication::processEvents();
    EXPECT_EQ(form_.SelectGrid->columnWidth(1), form_.SelectGrid->width() - 120 - 30);
}

TEST_F(TextInputFormTest, ImportFromTextFileRunsTheMappingOnTheEditedLines)
{
    const std::string path = WriteData("ID\tNAME\r\n5\tJasan\r\n7\tJilm\r\n");
    // The steps are set up beforehand, because ImportFromTextFile returns only after the dialog
    // has been closed.
    qbtest::WhenDialogShows<TFormTextInput>([](TFormTextInput& form) {
        EXPECT_EQ(form.windowTitle().toStdString(), "Načtení dat z textového souboru");
        // ID goes in as a key and NAME as a value. The separator is not touched, since the form
        // starts with TAB, which this file uses.
        for (const char* field : {"ID", "NAME"}) {
            const auto found = form.ListBoxAttrib->findItems(field, Qt::MatchExactly);
            form.ListBoxAttrib->setCurrentItem(found[0]);
            (std::string(field) == "ID" ? form.BtnAdd1 : form.BtnAdd2)->click();
        }
        // A line that exists only in the memo. Record 5 first gets Jasan from the file and then
        // Tis from here, which proves that the edited text is imported. The header line matches no
        // record.
        form.DataMemo->appendPlainText("5\tTis");
        form.BtnOK->click();
    });
    EXPECT_TRUE(ImportFromTextFile(path, table_));
    table_.Close();
    EXPECT_EQ(FileRows(), (std::vector<std::string>{"5|2023|Tis|1", "7|2023|Jilm|2", "7|2024|Lipa|3"}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TextInputFormTest, AMappingWithoutKeyIsReportedAndTheFormStaysOpen)
{
    const std::string path = WriteData("5;Jasan\r\n");
    qbtest::WhenDialogShows<TFormTextInput>([](TFormTextInput& form) {
        form.RBsep3->setChecked(true);
        // Item 2 is NAME. Added as a value with no key beside it, it gives a mapping that
        // BuildImportMapping refuses.
        form.ListBoxAttrib->setCurrentRow(2);
        form.BtnAdd2->click();
        form.BtnOK->click();
        // OK must not have closed the form, so the user can still correct the mapping; Cancel then
        // ends it and the import returns false.
        EXPECT_TRUE(form.isVisible());
        form.BtnCancel->click();
    });
    // The answer to the message box is queued before the import starts, as the box appears while
    // the import call is still running.
    ui_.Push(TUiAnswer::Press(mrOk));
    EXPECT_FALSE(ImportFromTextFile(path, table_));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("key column"), std::string::npos);
    table_.Close();
    EXPECT_EQ(FileRows()[0], "5|2023|Buk|1");
}

// A UTF-8 file, with or without its byte-order mark, is read as UTF-8; any other file in the
// program's code page. Its names then reach the table as they were written.
TEST_F(TextInputFormTest, AUtf8FileIsRecognisedAndItsTextStoredAsWritten)
{
    // The byte FC followed by "l" is not valid UTF-8, so the last case has to fall back to the
    // code page. The first literal is split after BF because the hex escape would otherwise take
    // in the digit 5.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "5;M\xC3\xBCller\r\n7;\xC5\xBDofie\r\n"},
        {"UTF-8", "5;M\xC3\xBCller\r\n7;\xC5\xBDofie\r\n"},
        {"Windows-1250", "5;M\xFCller\r\n7;\x8E" "ofie\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeTable(ImportFields(), kRecords);
        TFormTextInput form(table_);
        form.LoadFile(WriteData(c.bytes));
        EXPECT_EQ(form.DataMemo->toPlainText().toStdString(), "5;Müller\n7;Žofie");
        form.RBsep3->setChecked(true);
        // The grid is filled directly here, without the buttons. The mark cell of the NAME row is
        // never set and counts as empty, which makes NAME a value.
        form.SelectGrid->setRowCount(2);
        form.SelectGrid->setItem(0, 0, new QTableWidgetItem("ID"));
        form.SelectGrid->setItem(0, 1, new QTableWidgetItem("P"));
        form.SelectGrid->setItem(1, 0, new QTableWidgetItem("NAME"));
        // The import runs without the form being shown and returns the number of lines that found
        // a record.
        EXPECT_EQ(form.RunImport(), 2);
        table_.Close();
        EXPECT_EQ(FileRows(), (std::vector<std::string>{"5|2023|Müller|1", "7|2023|Žofie|2", "7|2024|Lipa|3"}));
    }
}

TEST_F(TextInputFormTest, SeparatorFollowsTheRadioButtons)
{
    // TAB is what a new form starts with.
    EXPECT_EQ(form_.Separator(), '\t');
    form_.RBsep2->setChecked(true);
    EXPECT_EQ(form_.Separator(), ' ');
    // The third button takes its character from EditSep, which holds a semicolon at first.
    // Changing that text changes the separator at once, and with the box empty there is no
    // character to return, so the call throws.
    form_.RBsep3->setChecked(true);
    EXPECT_EQ(form_.Separator(), ';');
    form_.EditSep->setText("|");
    EXPECT_EQ(form_.Separator(), '|');
    form_.EditSep->clear();
    EXPECT_THROW(form_.Separator(), Exception);
}

}  // namespace
