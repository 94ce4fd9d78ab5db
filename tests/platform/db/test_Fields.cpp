// Field values through a real table: text in the locale format, typed access, null, clear,
// and the conversions a field refuses.
#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/Table.h"
#include "support/TestSupport.h"

namespace {

// Every test starts inside a newly appended record that is not posted yet, so fields can be set at
// once. The locale is Czech in style (decimal comma, dates as 5.3.2024). It is held by pointer
// because it can only be made in SetUp, and it stays in force until the fixture is destroyed,
// which is after TearDown.
class FieldsTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetProgramCodePage(1250);
        // Starting from the invariant settings leaves just these three different.
        TFormatSettings czech = TFormatSettings::Invariant();
        czech.DecimalSeparator = ',';
        czech.DateSeparator = '.';
        czech.ShortDateFormat = "d.M.yyyy";
        locale_ = std::make_unique<ScopedFormatSettings>(czech);
        const std::string path = dir_.file("f.dbf");
        TDbfFile::Create(path, {{"NAME", 'C', 5, 0}, {"PRICE", 'N', 8, 2}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0},
                                {"NOTE", 'M', 10, 0}},
                         4, 1250);
        table_.SetTableName(path);
        table_.Open();
        table_.Append();
    }
    void TearDown() override
    {
        // The table is closed while 1250 is still the program's code page.
        table_.Close();
        SetProgramCodePage(0);
    }
    // Looks the field up anew on each call; a name the table does not have raises EDatabaseError.
    TField& F(const char* name) { return table_.FieldByName(name); }

    qbtest::TempDir dir_;
    std::unique_ptr<ScopedFormatSettings> locale_;
    TTable table_;
};

}  // namespace

// For a number, Size is the count of decimals and Precision the whole width, the reverse of the
// order in the file definition: PRICE N(8,2) gives 2 and 8. For text, Size is the width. The other
// types report 0 for both, whatever width the file gives them.
TEST_F(FieldsTest, DefinitionsFollowTheFile)
{
    const struct {
        const char* name;
        TFieldType type;
        int size;
        int precision;
    } cases[] = {{"NAME", ftString, 5, 0}, {"PRICE", ftFloat, 2, 8}, {"BORN", ftDate, 0, 0}, {"OK", ftBoolean, 0, 0}, {"NOTE", ftMemo, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(F(c.name).DataType(), c.type);
        EXPECT_EQ(F(c.name).Size(), c.size);
        EXPECT_EQ(F(c.name).Precision(), c.precision);
    }
    // Names are found in any letter case, and field numbers start at 1.
    EXPECT_EQ(F("price").FieldNo(), 2);
    // The two lookups differ on an unknown name: FieldByName raises, FindField returns null.
    EXPECT_THROW(table_.FieldByName("MISSING"), EDatabaseError);
    EXPECT_EQ(table_.FindField("missing"), nullptr);
}

// What is read back may differ from what was set: trailing blanks go, "f" becomes "False", and an
// empty text makes the field null.
TEST_F(FieldsTest, TextValuesUseTheLocaleAndRoundTrip)
{
    const struct {
        const char* field;
        const char* text;
        const char* shown;
    } cases[] = {
        {"NAME", "Kůň", "Kůň"},      {"NAME", "Žluťo", "Žluťo"},
        {"NAME", "ab  ", "ab"},      {"PRICE", "1,5", "1,5"},
        {"PRICE", "-1234,56", "-1234,56"}, {"BORN", "5.3.2024", "5.3.2024"},
        {"OK", "True", "True"},      {"OK", "f", "False"},
        {"NOTE", "dlouhý\r\ntext", "dlouhý\r\ntext"},
        {"PRICE", "", ""},           {"NOTE", "", ""},
    };
    // All cases write to the same record, so the last one for each field is what gets posted: NAME
    // "ab", PRICE empty, BORN 5.3.2024, NOTE empty. The checks after Post rely on that order.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        F(c.field).SetAsString(c.text);
        EXPECT_EQ(F(c.field).AsString(), c.shown);
        EXPECT_EQ(F(c.field).IsNull(), *c.shown == '\0');
    }
    // Longer than the field's 5 characters: refused, not cut; the field keeps its value.
    EXPECT_THROW(F("NAME").SetAsString("Žluťoučký"), EDatabaseError);
    EXPECT_EQ(F("NAME").AsString(), "ab");
    table_.Post();  // and read back from the file
    EXPECT_EQ(F("PRICE").AsString(), "");
    EXPECT_EQ(F("BORN").AsString(), "5.3.2024");
    EXPECT_EQ(F("NAME").AsString(), "ab");
    // Small letters stand for an empty memo; one that holds text shows "(MEMO)".
    EXPECT_EQ(F("NOTE").DisplayText(), "(memo)");
}

TEST_F(FieldsTest, TypedAccessAndNull)
{
    // Nothing has been set in the new record yet. A null field does not raise when read; it gives
    // 0, false or an empty text.
    EXPECT_TRUE(F("PRICE").IsNull());
    EXPECT_EQ(F("PRICE").AsInteger(), 0);
    EXPECT_EQ(F("OK").AsBoolean(), false);
    EXPECT_EQ(F("NAME").AsString(), "");
    F("PRICE").SetAsFloat(2.5);
    EXPECT_EQ(F("PRICE").AsInteger(), 2);  // halves to even
    F("PRICE").SetAsInteger(7);
    EXPECT_DOUBLE_EQ(F("PRICE").AsFloat(), 7.0);
    // The added 0.75 is 18:00, the part of a day that a date column has no place for.
    F("BORN").SetAsDateTime(EncodeDate(2024, 3, 5) + 0.75);
    EXPECT_DOUBLE_EQ(F("BORN").AsDateTime(), EncodeDate(2024, 3, 5));  // dates keep whole days
    EXPECT_DOUBLE_EQ(F("BORN").AsFloat(), EncodeDate(2024, 3, 5));
    F("OK").SetAsBoolean(true);
    // A text field takes a number as its digits and turns them back into a number when asked.
    F("NAME").SetAsInteger(42);
    EXPECT_EQ(F("NAME").AsInteger(), 42);
    F("NAME").SetAsString("y");
    EXPECT_TRUE(F("NAME").AsBoolean());
    F("NOTE").SetAsString("memo");
    EXPECT_EQ(F("NOTE").DisplayText(), "(MEMO)");
    table_.Post();
    // Post ended the editing, so the record must be put into edit mode again before Clear; the
    // field reaches its table through DataSet.
    F("PRICE").DataSet()->Edit();
    F("PRICE").Clear();
    EXPECT_TRUE(F("PRICE").IsNull());
    table_.Post();
    table_.Refresh();
    EXPECT_TRUE(F("PRICE").IsNull());
    EXPECT_TRUE(F("OK").AsBoolean());
}

// PRICE and OK get known values first, and the checks after the loop prove that none of the
// refused calls changed them.
TEST_F(FieldsTest, RefusedValuesRaiseAndLeaveTheFieldUnchanged)
{
    F("PRICE").SetAsFloat(1);
    F("OK").SetAsBoolean(true);
    // The last two actions first store a value the field accepts, so it is the read after the
    // comma that has to raise. 1234567 with two decimals needs ten places where PRICE has eight,
    // and February has no 31st.
    const struct {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        {"letters into a number", [&] { F("PRICE").SetAsString("abc"); }},
        {"a number too wide for N(8,2)", [&] { F("PRICE").SetAsFloat(1234567.0); }},
        {"a bad date", [&] { F("BORN").SetAsString("31.2.2024"); }},
        {"a bad logical", [&] { F("OK").SetAsString("maybe"); }},
        {"a date as a number", [&] { F("PRICE").SetAsDateTime(45000); }},
        {"a logical as integer", [&] { F("OK").SetAsInteger(1); }},
        {"a logical read as float", [&] { (void)F("OK").AsFloat(); }},
        {"a date read as integer", [&] { F("BORN").SetAsDateTime(45000), (void)F("BORN").AsInteger(); }},
        {"a text read as a number", [&] { F("NAME").SetAsString("x"), (void)F("NAME").AsFloat(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the common base class is asked for; the exact type of the exception is left open
        // here.
        EXPECT_THROW(c.action(), Exception);
    }
    EXPECT_DOUBLE_EQ(F("PRICE").AsFloat(), 1.0);
    EXPECT_TRUE(F("OK").AsBoolean());
}

// A number the field can't read names the field, as a bad date does, and asks for a whole
// number where the column has no decimals.
TEST_F(FieldsTest, ABadNumberNamesItsFieldAndTheKindOfNumber)
{
    // A second table is needed because the fixture's has no whole-number column. The example in
    // the message follows the column and the locale: 12 without decimals, 12,5 with the decimal
    // comma.
    const std::string path = dir_.file("n.dbf");
    TDbfFile::Create(path, {{"COUNT", 'N', 4, 0}, {"SIZE", 'N', 6, 2}}, 4, 1250);
    TTable table;
    table.SetTableName(path);
    table.Open();
    table.Append();
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"COUNT", "abc", "'abc' is not a valid whole number for field 'COUNT'; write it as 12"},
        {"COUNT", "1x", "'1x' is not a valid whole number for field 'COUNT'; write it as 12"},
        {"SIZE", "abc", "'abc' is not a valid number for field 'SIZE'; write it as 12,5"},
    };
    for (const auto& c : cases) {
        try {
            table.FieldByName(c.field).SetAsString(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The refusals leave the field usable: the next good text is taken, and its comma is read as
    // the decimal point.
    table.FieldByName("SIZE").SetAsString("2,5");
    EXPECT_DOUBLE_EQ(table.FieldByName("SIZE").AsFloat(), 2.5);
    table.Cancel();
    table.Close();
}

// A date the field can't read tells the user how to write one in this locale.
TEST_F(FieldsTest, ABadDateNamesTheExpectedFormat)
{
    try {
        // Slashes and month first do not match d.M.yyyy. The field had no value before, so after
        // the refusal it is still null.
        F("BORN").SetAsString("12/31/2024");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'12/31/2024' is not a valid date for field 'BORN'; write it as day.month.year, for example 31.12.2024");
    }
    EXPECT_TRUE(F("BORN").IsNull());
}

TEST_F(FieldsTest, FieldNamesWhileClosed)
{
    // The record appended by SetUp is dropped first. The names then come from a closed table, in
    // the order of the file's columns.
    table_.Cancel();
    table_.Close();
    TStringList names;
    table_.GetFieldNames(names);
    EXPECT_EQ(names.CommaText(), "NAME,PRICE,BORN,OK,NOTE");
    table_.Open();
}

// A logical the field can't read says which values it takes, and each of those is taken.
TEST_F(FieldsTest, ABadLogicalNamesTheValuesItTakes)
{
    try {
        F("OK").SetAsString("maybe");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'maybe' is not a valid boolean value for field 'OK'; write it as True or False (or T or F)");
    }
    // True and false alternate, so a text that was silently ignored would leave the previous value
    // and fail its check.
    const struct {
        const char* text;
        bool value;
    } taken[] = {{"True", true}, {"False", false}, {"T", true}, {"F", false}, {"true", true}, {"f", false}};
    for (const auto& t : taken) {
        F("OK").SetAsString(t.text);
        EXPECT_EQ(F("OK").AsBoolean(), t.value) << t.text;
    }
}
