// Values that do not fit their fields are refused, never cut: the one rule of the fields, the
// report a batch of writes gives before it writes anything, and the table file itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/FieldFit.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/TestSupport.h"

namespace {

// Each test gets its own fit.dbf in a new temporary folder, with one column for every kind of
// field checked here, and finds the table open on it. dir_ is declared first so that it is
// destroyed last, after the table that has a file open in the folder.
class FieldFitTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before the file is created and opened. In 1250 a Czech letter is one byte, so
        // "Žluťo" fills NAME exactly; as UTF-8 the same word would take seven bytes.
        SetProgramCodePage(1250);
        path_ = dir_.file("fit.dbf");
        TDbfFile::Create(path_,
                         {{"NAME", 'C', 5, 0}, {"WIDE", 'C', 254, 0}, {"COUNT", 'N', 4, 0}, {"SIZE", 'N', 6, 2},
                          {"BIG", 'N', 20, 0}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}},
                         4, 1250);
        table_.SetTableName(path_);
        table_.Open();
    }
    // Puts the program-wide setting back, so that a later test in the same process does not
    // inherit 1250.
    void TearDown() override { SetProgramCodePage(0); }

    qbtest::TempDir dir_;
    std::string path_;
    TTable table_;
};

// Every kind of field: what fits is taken as it is, what does not is refused with a reason.
TEST_F(FieldFitTest, EveryFieldTypeRefusesWhatDoesNotFit)
{
    // The limits are tried from both sides. A sign or a decimal point uses up a place of the
    // width: -999 fills N(4,0) just as 9999 does and 10000 needs five; 999.99 fills the six places
    // of N(6,2) and 1000.00 needs seven.
    const struct {
        const char* field;
        Variant value;
        const char* refusal;  // "" when it fits
    } cases[] = {
        {"NAME", Variant::String("Kůň"), ""},
        {"NAME", Variant::String("Žluťo"), ""},
        {"NAME", Variant::String("Žluťoučký"), "The text \"Žluťoučký\" has 9 characters; field NAME holds 5"},
        {"NAME", Variant::String("abc   "), ""},  // trailing blanks are the field's padding
        {"WIDE", Variant::String(std::string(254, 'a')), ""},
        {"WIDE", Variant::String(std::string(255, 'a')),
         "The text \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" has 255 characters; field WIDE holds 254"},
        {"COUNT", Variant::Float(9999), ""},
        {"COUNT", Variant::Float(-999), ""},
        {"COUNT", Variant::Float(10000), "Value 10000 does not fit into field COUNT N(4,0)"},
        {"COUNT", Variant::String("12345"), "Value 12345 does not fit into field COUNT N(4,0)"},
        {"COUNT", Variant::String("abc"), "'abc' is not a valid whole number for field 'COUNT'; write it as 12"},
        {"SIZE", Variant::Float(999.99), ""},
        {"SIZE", Variant::Float(1000), "Value 1000.00 does not fit into field SIZE N(6,2)"},
        {"BORN", Variant::Date(EncodeDate(2024, 2, 29)), ""},
        {"OK", Variant::String("maybe"), "'maybe' is not a valid boolean value for field 'OK'; write it as True or False (or T or F)"},
        {"NOTE", Variant::String(std::string(5000, 'n')), ""},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters, or the trace would print the whole 5000-character memo.
        SCOPED_TRACE(std::string(c.field) + " " + c.value.StringValue().substr(0, 40));
        TFitReport report;
        report.Check(table_.FieldByName(c.field), c.value, 1);
        // A value that fits must leave the report empty; the rest of the loop is for refused
        // values only.
        if (*c.refusal == 0) {
            EXPECT_TRUE(report.Empty()) << report.Text();
            continue;
        }
        EXPECT_EQ(report.Text(), "None of the records was written: the values of 1 record do not fit their fields.\r\n"
                                 "Field " + std::string(c.field) + ", record 1: " + c.refusal);
        // The field itself must refuse what the report refused. Append gives it a record that can
        // be edited, so the value is the only ground left for the exception, and Cancel drops that
        // record before the next case.
        table_.Append();
        EXPECT_THROW(table_.FieldByName(c.field).SetValue(c.value), Exception) << "set as it is";
        table_.Cancel();
    }
}

// A batch move (the collection's import) whose values do not fit writes nothing and names each
// field with its first ten records; SQL does not cut a text either.
TEST_F(FieldFitTest, ABatchMoveOrStatementWithValuesThatDoNotFitWritesNothing)
{
    const std::string sourcePath = dir_.file("source.dbf");
    // Both columns are wider than their namesakes in fit.dbf (20 against 5, 10 against 4), so the
    // source takes every value and only the move can refuse it.
    TDbfFile::Create(sourcePath, {{"NAME", 'C', 20, 0}, {"COUNT", 'N', 10, 0}}, 4, 1250);
    {
        TTable source;
        source.SetTableName(sourcePath);
        source.Open();
        // COUNT is too big in records 1 to 12 and NAME too long in 7 and 14. Record 7 fails twice
        // but counts once, which makes 13 bad records, and only record 13 would fit.
        for (int i = 1; i <= 14; ++i) {
            source.Append();
            source.FieldByName("NAME").SetAsString(i % 7 == 0 ? "far too long" : "ok");
            source.FieldByName("COUNT").SetAsInteger(i <= 12 ? 100000 + i : i);
            source.Post();
        }
    }
    // The bytes are read while the table is closed, here and again after the move, so both copies
    // show the file in the same state.
    table_.Close();
    const std::string before = qbtest::ReadFileBytes(path_);
    table_.Open();
    TTable source;
    source.SetTableName(sourcePath);
    TBatchMove move;
    move.Source = &source;
    move.SetDestination(&table_);
    // With this set, record 13 is held back too, although its values fit.
    move.AllOrNothing = true;
    try {
        move.Execute();
        ADD_FAILURE() << "moved";
    } catch (const EDatabaseError& e) {
        // The list of records stops after ten and then gives the total. The reason quoted is that
        // of the field's first bad record: 100001 comes from record 1.
        EXPECT_EQ(std::string(e.what()),
                  "None of the records was written: the values of 13 records do not fit their fields.\r\n"
                  "Field COUNT, records 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ... (12 records): Value 100001 does not fit into field "
                  "COUNT N(4,0)\r\n"
                  "Field NAME, records 7, 14: The text \"far too long\" has 12 characters; field NAME holds 5");
    }
    EXPECT_EQ(move.MovedCount(), 0);
    table_.Close();
    EXPECT_EQ(qbtest::ReadFileBytes(path_), before);

    TQuery query;
    query.SetDatabaseName(dir_.path().string());
    // The update below needs a record to work on; on an empty table it would change nothing and
    // have nothing to refuse.
    query.SQL().Add("insert into 'fit.dbf' (NAME) values ('abc')");
    query.ExecSQL();
    const std::string oneRecord = qbtest::ReadFileBytes(path_);
    for (const char* statement : {"insert into 'fit.dbf' (NAME) values ('Žluťoučký')", "update 'fit.dbf' set NAME = 'abcdef'"}) {
        query.SQL().Clear();
        query.SQL().Add(statement);
        EXPECT_THROW(query.ExecSQL(), EDatabaseError) << statement;
        EXPECT_EQ(qbtest::ReadFileBytes(path_), oneRecord) << statement;
    }
}

}  // namespace
