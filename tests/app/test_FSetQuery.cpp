/*
 * Checks a query builder from three sides: the functions that turn fields, operators and values
 * into SQL text, the form that collects those choices, and the calls that run the result and hand
 * it to a window. Generated statements run on small tables in a temporary folder, so a case can
 * prove both the text and the rows it brings. Message boxes and file dialogs take their answers
 * from a queue filled before the action that asks, and modal dialogs are driven by a callback
 * registered beforehand. The builder lives in the global FormSetQuery, and the format settings,
 * language folder and SQL limits are global as well, so whatever a test changes there has to be
 * put back for the next one.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "app/FInfo.h"
#include "app/FSetQuery.h"
#include "app/FSetRelation.h"
#include "app/FTable.h"
#include "app/ULng.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/db/Database.h"
#include "platform/db/SqlEngine.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/ScriptedUiServices.h"

namespace {

namespace fs = std::filesystem;

// The expected statements spell this name out as 'data.dbf', so a new name here means new expected
// texts as well. Saved queries take their file name from it too, as in data_0.sql.
const std::string kTable = "data.dbf";

using Lines = std::vector<std::string>;

// A record of the sample table; empty optionals are NULL.
struct QuerySample {
    int id;
    std::optional<int> count;
    // For the three text members a null pointer plays the part of the empty optional:
    // WriteQuerySamples then leaves the field unset.
    const char* name;
    std::optional<double> size;
    std::optional<TDateTime> seen;
    std::optional<bool> ok;
    const char* time;
    const char* note;
};

// The values are picked for the expected rows below: SIZE 2.5 and TIME 10:30 occur twice for
// DISTINCT, COUNT equals ID in records 1 and 3 for the relation, O'Brien needs its quote doubled,
// and record 4 is NULL in every field but ID. Changing a value here shifts the results of many
// tests.
const QuerySample kQuerySamples[] = {
    {1, 1, "Anna", 2.5, EncodeDate(2024, 1, 5), true, "10:30", "first"},
    {2, 5, "Bohumil", -10.25, EncodeDate(1999, 12, 31), false, "08:00", nullptr},
    {3, 3, "O'Brien", 7, EncodeDate(2020, 6, 15), true, nullptr, "third"},
    {4, std::nullopt, nullptr, std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr},
    {5, 0, "Karel", 2.5, EncodeDate(2024, 1, 5), false, "10:30", nullptr},
};

// Takes the full path of the file, so it can run before the "collection" database exists. The
// fields are defined first, CreateTable writes them, and only then is the table opened for
// appending.
void WriteQuerySamples(const std::string& path)
{
    TTable table;
    table.SetTableName(path);
    TFieldDefs& defs = table.FieldDefs();
    defs.Add("ID", ftInteger).Precision = 4;
    defs.Add("COUNT", ftInteger).Precision = 4;
    defs.Add("NAME", ftString, 20);
    defs.Add("SIZE", ftFloat, 2).Precision = 8;
    defs.Add("SEEN", ftDate);
    defs.Add("OK", ftBoolean);
    defs.Add("TIME", ftString, 5);
    defs.Add("NOTE", ftMemo);
    table.CreateTable();
    table.Open();
    for (const QuerySample& s : kQuerySamples) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(s.id);
        // A field that is not assigned stays NULL, which is what the IS NULL cases and the empty
        // entries of the value lists rely on.
        if (s.count) table.FieldByName("COUNT").SetAsInteger(*s.count);
        if (s.name) table.FieldByName("NAME").SetAsString(s.name);
        if (s.size) table.FieldByName("SIZE").SetAsFloat(*s.size);
        if (s.seen) table.FieldByName("SEEN").SetAsDateTime(*s.seen);
        if (s.ok) table.FieldByName("OK").SetAsBoolean(*s.ok);
        if (s.time) table.FieldByName("TIME").SetAsString(s.time);
        if (s.note) table.FieldByName("NOTE").SetAsString(s.note);
        table.Post();
    }
    table.Close();
}

// Each record as its field texts joined by ',' (invariant number and date texts).
Lines RowsOf(TDataSet& dataSet)
{
    Lines rows;
    // Starts from the first record whatever the current position is, and leaves the data set at
    // its end.
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        std::string row;
        // The comma goes before each field but the first, and a NULL field adds an empty text.
        // Record 4 with its eight fields therefore reads "4,,,,,,,", with seven commas.
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            row += (i ? "," : "") + dataSet.Fields().Fields(i).AsString();
        rows.push_back(row);
    }
    return rows;
}

// Works on its own copy, so the caller's rows keep their order. It is meant for statements without
// ORDER BY, whose row order SQL leaves open.
Lines Sorted(Lines rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

Lines ItemsOf(const QListWidget* list)
{
    Lines items;
    for (int row = 0; row < list->count(); ++row) items.push_back(list->item(row)->text().toStdString());
    return items;
}

// A text that is not in the list ends this helper, not the calling test, since ASSERT returns only
// from the function it stands in. The test goes on with the failure recorded.
void SelectItems(QListWidget* list, const Lines& texts)
{
    // Without this, items chosen by an earlier call would stay selected in a list that allows
    // several.
    list->clearSelection();
    for (const std::string& text : texts) {
        const auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text;
        found.front()->setSelected(true);
        // The Select flag makes the item current and adds it to the selection, so texts chosen
        // earlier in the loop stay selected where the list allows several.
        list->setCurrentItem(found.front(), QItemSelectionModel::Select);
    }
}

// The sample table in a fresh folder, the "collection" database on that folder, invariant
// number and date texts, the shipped language files and a scripted UI.
class QueryBuilderTest : public testing::Test {
protected:
    QueryBuilderTest() : scope_(ui_)
    {
        // Set before anything is written or shown, because the expected texts hold invariant forms
        // such as 2.5 and 1/5/2024.
        SetFormatSettings(TFormatSettings::Invariant());
        CommonDirectory = qbtest::ShippedCommonFolder();
        WriteQuerySamples(dir_.file(kTable));
        database_.SetDatabaseName("collection");
        database_.LoginPrompt = false;
        // Ties the name "collection" to the temporary folder. Statements and SetDatabaseAndTable
        // can then give the bare file name without a path.
        database_.Params.Add("PATH=" + dir_.path().string());
    }
    // Takes things down from the outside in: table windows first, then the objects Qt has only
    // scheduled for deletion, then the builder whose query such a window may show. Deleting a null
    // FormSetQuery does nothing, which covers the tests that released it themselves.
    ~QueryBuilderTest() override
    {
        CloseTableWindows();
        // Objects given to deleteLater are normally freed by a running event loop. None runs here,
        // so the deferred deletions are delivered by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete FormSetQuery;
        EXPECT_EQ(ui_.Pending(), 0) << "a scripted answer was not asked for";
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(ui_.Failures().empty()) << ui_.Failures().front();
        FreeLngModules();
        CommonDirectory.clear();
        // The locale test switches to a decimal comma and another date format. The settings are
        // global, so they are reset for whatever test runs next.
        SetFormatSettings(TFormatSettings::Invariant());
    }

    // The rows the SQL lines give on the sample table, parameters set by name.
    Lines Run(const Lines& sql, const std::vector<std::pair<std::string, Variant>>& params = {})
    {
        // The query is local and goes away on return; RowsOf has copied its rows into plain
        // strings by then.
        TQuery query;
        query.SetDatabaseName("collection");
        for (const std::string& line : sql) query.SQL().Add(line);
        // Parameters are looked up by the name that follows the colon in the text, so ":ID_" is
        // set as "ID_". The lines are therefore added first, the values next, and Open comes last.
        for (const auto& [name, value] : params) query.ParamByName(name).SetValue(value);
        query.Open();
        return RowsOf(query);
    }

    // A builder as ExecuteQueryBuilder sets it up, not shown.
    TFormSetQuery& Builder()
    {
        // The global holds the only pointer to the form, and the fixture's destructor deletes it.
        // Calling this twice in one test would lose the first form.
        FormSetQuery = new TFormSetQuery;
        // The number selects the language texts and is the one found in the file name
        // SetQuery409.lng.
        FormSetQuery->ApplyLanguage(409);
        FormSetQuery->SetDatabaseAndTable("collection", kTable);
        return *FormSetQuery;
    }

    // Queues the answers before the clicks that ask for them. The count must match the warnings
    // exactly, since the destructor reports any answer left over.
    void AnswerWarnings(int count)
    {
        for (int i = 0; i < count; ++i) ui_.Push(TUiAnswer::Press(mrOk));
    }

    // Collects the message boxes from the log in the order they appeared, leaving out input boxes
    // and file dialogs. The log grows through the whole test, so a test that looks at one step
    // alone has to skip the earlier entries.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const TUiCall& call : ui_.Log())
            if (call.Kind == TUiCallKind::Message) texts.push_back(call.Text);
        return texts;
    }

    // Members are built in this order and destroyed in reverse. The folder thus outlives the
    // database that points to it, and ui_ exists before scope_, which is constructed from it, and
    // until after scope_ is gone.
    qbtest::TempDir dir_;
    TDatabase database_;
    TScriptedUiServices ui_;
    TScopedUiServices scope_;
};

// ---- The SQL text of builder states, each run on the sample table ------------------------------

struct SqlCase {
    const char* name;
    std::string fields;
    bool distinct;
    // Finished conditions, each already in its own parentheses, as Cond, Param, MemoCondition and
    // RelationCondition return them.
    Lines conditions;
    // The expected statement, one entry per line: the SELECT line and, if there are conditions,
    // the WHERE line.
    Lines sql;
    Lines rows;  // in any order
    // Defaults to empty so that cases without parameters can leave it out.
    std::vector<std::pair<std::string, Variant>> params = {};
};

// Builds a condition from values and expects no warning, so a mistake in a case shows up here and
// not as a puzzling SQL error. With quoted false the value is written bare: SIZE and 2.5 give
// (SIZE<2.5), while NAME and Anna give (NAME='Anna').
std::string Cond(const std::string& attribute, TQueryOperator op, const Lines& values, bool quoted = true)
{
    const TConditionResult result = ValueCondition(attribute, op, values, quoted);
    EXPECT_EQ(result.Warning, 0) << attribute;
    return result.Condition;
}

// Builds a condition with a placeholder named after the attribute plus an underscore: ID gives
// (ID>=:ID_). BETWEEN needs two and numbers them, :ID_1 and :ID_2. The params of a case must use
// these names.
std::string Param(const std::string& attribute, TQueryOperator op)
{
    const TConditionResult result = ParamCondition(attribute, op);
    EXPECT_EQ(result.Warning, 0) << attribute;
    return result.Condition;
}

// A function and not a constant, because Cond and Param contain EXPECT checks. Called from the
// running test, they are reported there; a constant would run them before any test has started.
std::vector<SqlCase> SqlCases()
{
    // NULL matches no comparison, so NAME<>'Anna' gives records 2, 3 and 5 but not 4. LIKE appends
    // the percent sign to a value, K becoming 'K%', but not to a parameter, so the last case
    // passes "B%" itself. A single condition keeps just its own parentheses; several are joined by
    // AND inside another pair. A quote inside a value is doubled, so x' OR '1'='1 stays one
    // literal and finds nothing.
    return {
        {"all fields", "*", false, {}, {"SELECT * FROM 'data.dbf'"},
         {"1,1,Anna,2.5,1/5/2024,True,10:30,first", "2,5,Bohumil,-10.25,12/31/1999,False,08:00,",
          "3,3,O'Brien,7,6/15/2020,True,,third", "4,,,,,,,", "5,0,Karel,2.5,1/5/2024,False,10:30,"}},
        {"distinct", "SIZE", true, {}, {"SELECT DISTINCT SIZE FROM 'data.dbf'"}, {"", "-10.25", "2.5", "7"}},
        {"field list", "ID,NAME", false, {Cond("NAME", qoEqual, {"Anna"})},
         {"SELECT ID,NAME FROM 'data.dbf'", "WHERE (NAME='Anna')"}, {"1,Anna"}},
        {"less", "ID", false, {Cond("SIZE", qoLess, {"2.5"}, false)},
         {"SELECT ID FROM 'data.dbf'", "WHERE (SIZE<2.5)"}, {"2"}},
        {"less or equal", "ID", false, {Cond("SIZE", qoLessEqual, {"2.5"}, false)},
         {"SELECT ID FROM 'data.dbf'", "WHERE (SIZE<=2.5)"}, {"1", "2", "5"}},
        {"not equal", "ID", false, {Cond("NAME", qoNotEqual, {"Anna"})},
         {"SELECT ID FROM 'data.dbf'", "WHERE (NAME<>'Anna')"}, {"2", "3", "5"}},
        {"greater or equal, a date", "ID", false, {Cond("SEEN", qoGreaterEqual, {"1/5/2024"})},
         {"SELECT ID FROM 'data.dbf'", "WHERE (SEEN>='1/5/2024')"}, {"1", "5"}},
        {"greater", "ID", false, {Cond("ID", qoGreater, {"3"}, false)},
         {"SELECT ID FROM 'data.dbf'", "WHERE (ID>3)"}, {"4", "5"}},
        {"like", "ID", false, {Cond("NAME", qoLike, {"K"})},
         {"SELECT ID FROM 'data.dbf'", "WHERE (NAME LIKE 'K%')"}, {"5"}},
        {"between", "ID", false, {Cond("ID", qoBetween, {"2", "4"}, false)},
         {"SELECT ID FROM 'data.dbf'", "WHERE (ID BETWEEN 2 AND 4)"}, {"2", "3", "4"}},
        {"in", "ID", false, {Cond("NAME", qoIn, {"Anna", "Karel"})},
         {"SELECT ID FROM 'data.dbf'", "WHERE (NAME IN ('Anna','Karel'))"}, {"1", "5"}},
        {"is null", "ID", false, {Cond("SIZE", qoIsNull, {})},
         {"SELECT ID FROM 'data.dbf'", "WHERE (SIZE IS NULL)"}, {"4"}},
        {"memo is null", "ID", false, {MemoCondition("NOTE", true)},
         {"SELECT ID FROM 'data.dbf'", "WHERE (NOTE is NULL)"}, {"2", "4", "5"}},
        {"memo is not null", "ID", false, {MemoCondition("NOTE", false)},
         {"SELECT ID FROM 'data.dbf'", "WHERE (NOTE is not NULL)"}, {"1", "3"}},
        {"relation", "ID", false, {RelationCondition("ID", "COUNT")},
         {"SELECT ID FROM 'data.dbf'", "WHERE (ID=COUNT)"}, {"1", "3"}},
        {"a logical value", "ID", false, {Cond("OK", qoEqual, {"True"}, false)},
         {"SELECT ID FROM 'data.dbf'", "WHERE (OK=True)"}, {"1", "3"}},
        {"two conditions, distinct", "SIZE,OK", true, {Cond("SIZE", qoEqual, {"2.5"}, false), Cond("TIME", qoEqual, {"10:30"})},
         {"SELECT DISTINCT SIZE,OK FROM 'data.dbf'", "WHERE ((SIZE=2.5) AND (TIME='10:30'))"}, {"2.5,False", "2.5,True"}},
        {"three conditions", "ID", false,
         {Cond("SIZE", qoGreater, {"0"}, false), MemoCondition("NOTE", false), Cond("NAME", qoLike, {"O'"})},
         {"SELECT ID FROM 'data.dbf'", "WHERE ((SIZE>0) AND (NOTE is not NULL) AND (NAME LIKE 'O''%'))"}, {"3"}},
        {"a quote in a value", "ID", false, {Cond("NAME", qoEqual, {"O'Brien"})},
         {"SELECT ID FROM 'data.dbf'", "WHERE (NAME='O''Brien')"}, {"3"}},
        {"a value that tries to widen the condition", "ID", false, {Cond("NAME", qoEqual, {"x' OR '1'='1"})},
         {"SELECT ID FROM 'data.dbf'", "WHERE (NAME='x'' OR ''1''=''1')"}, {}},
        {"a parameter", "ID", false, {Param("ID", qoGreaterEqual)},
         {"SELECT ID FROM 'data.dbf'", "WHERE (ID>=:ID_)"}, {"3", "4", "5"}, {{"ID_", Variant::Integer(3)}}},
        {"parameters of between", "ID", false, {Param("ID", qoBetween)},
         {"SELECT ID FROM 'data.dbf'", "WHERE (ID BETWEEN :ID_1 AND :ID_2)"}, {"2", "3"},
         {{"ID_1", Variant::Integer(2)}, {"ID_2", Variant::Integer(3)}}},
        {"a parameter of like and a value", "ID", false, {Param("NAME", qoLike), Cond("OK", qoEqual, {"False"}, false)},
         {"SELECT ID FROM 'data.dbf'", "WHERE ((NAME LIKE :NAME_) AND (OK=False))"}, {"2"},
         {{"NAME_", Variant::String("B%")}}},
    };
}

TEST_F(QueryBuilderTest, SqlTextOfEachBuilderStateRunsWithTheExpectedRows)
{
    // One loop with a trace per case, so a failure names its case and the remaining cases still
    // run.
    for (const SqlCase& c : SqlCases()) {
        SCOPED_TRACE(c.name);
        const Lines sql = QuerySqlText(c.fields, c.distinct, kTable, c.conditions);
        EXPECT_EQ(sql, c.sql);
        // Runs the text just generated, not the expected one, so the rows show whether the
        // builder's own output works in the engine. Both sides are sorted, as none of these
        // statements orders its rows.
        EXPECT_EQ(Sorted(Run(sql, c.params)), Sorted(c.rows));
    }
}

TEST_F(QueryBuilderTest, OrderByLineOrdersTheRows)
{
    // ID>1 leaves records 2 to 5. Their names are Bohumil, O'Brien, NULL and Karel, which sorted
    // give the IDs 4, 2, 5, 3.
    Lines sql = QuerySqlText("ID", false, kTable, {Cond("ID", qoGreater, {"1"}, false)});
    sql.push_back(OrderByLine("NAME"));
    EXPECT_EQ(sql.back(), "order by NAME");
    // Without a field the line still holds the bare keywords, which the user can complete.
    EXPECT_EQ(OrderByLine(""), "order by");
    EXPECT_EQ(Run(sql), (Lines{"4", "2", "5", "3"}));  // NULL first
}

TEST(QueryBuilderConditions, SelectionsThatDoNotFitTheOperatorAnswerTheirWarning)
{
    struct Case {
        const char* name;
        std::string attribute;
        TQueryOperator op;
        Lines values;
        // 0 means the selection was accepted. Any other number goes together with an empty
        // condition.
        int warning;
        std::string condition;
    };
    // BETWEEN takes exactly two values, IN takes one or more, and IS NULL ignores whatever is
    // selected. A missing attribute is reported although a value is there.
    const Case cases[] = {
        {"no attribute", "", qoEqual, {"1"}, 70, ""},
        {"no value", "A", qoLess, {}, 60, ""},
        {"like without value", "A", qoLike, {}, 60, ""},
        {"between with one value", "A", qoBetween, {"1"}, 50, ""},
        {"between with three values", "A", qoBetween, {"1", "2", "3"}, 50, ""},
        {"in without value", "A", qoIn, {}, 10, ""},
        {"in with one value", "A", qoIn, {"x"}, 0, "(A IN ('x'))"},
        {"is null takes no value", "A", qoIsNull, {"x"}, 0, "(A IS NULL)"},
        {"N writes a number bare", "A", qoEqual, {"-2.5"}, 0, "(A=-2.5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case whose name begins with a capital N writes its values bare. New cases that want
        // quotes must therefore not start their name with that letter.
        const TConditionResult result = ValueCondition(c.attribute, c.op, c.values, c.name[0] != 'N');
        EXPECT_EQ(result.Warning, c.warning);
        EXPECT_EQ(result.Condition, c.condition);
        // A selection that does not fit is reported by its number alone; Problem is kept for
        // values that cannot be written.
        EXPECT_EQ(result.Problem, "");
    }
    // IN and IS NULL refuse a parameter. The other operators put the placeholder where the value
    // would stand, and LIKE gets no percent sign.
    const std::tuple<std::string, TQueryOperator, int, std::string> params[] = {
        {"", qoEqual, 70, ""}, {"A", qoIn, 110, ""}, {"A", qoIsNull, 110, ""},
        {"A", qoNotEqual, 0, "(A<>:A_)"}, {"A", qoLike, 0, "(A LIKE :A_)"},
    };
    for (const auto& [attribute, op, warning, condition] : params) {
        const TConditionResult result = ParamCondition(attribute, op);
        EXPECT_EQ(result.Warning, warning) << condition;
        EXPECT_EQ(result.Condition, condition);
    }
}

// With "N" a value goes into the statement bare: only numbers (and the values of logical fields)
// may; anything else would become part of the statement, so the user is told instead.
TEST(QueryBuilderConditions, BareValuesMustBeNumbers)
{
    struct Case {
        TQueryOperator op;
        Lines values;
        std::string condition;  // "" when refused
    };
    // A sign, a leading dot and an exponent all pass, and so does True. One value that does not
    // pass refuses the whole condition, as with 1 and "5 OR 1=1" for BETWEEN. The text "1,5" is
    // refused too, since bare in a statement the comma would separate two items. LIKE is refused
    // without quotes even for the number 1.
    const Case cases[] = {
        {qoEqual, {"7"}, "(A=7)"},
        {qoGreater, {"-10.25"}, "(A>-10.25)"},
        {qoLess, {"1e3"}, "(A<1e3)"},
        {qoEqual, {".5"}, "(A=.5)"},
        {qoEqual, {"True"}, "(A=True)"},
        {qoBetween, {"1", "5"}, "(A BETWEEN 1 AND 5)"},
        {qoIn, {"1", "2.5", "+3"}, "(A IN (1,2.5,+3))"},
        {qoEqual, {"1 OR 1=1"}, ""},
        {qoEqual, {"(SELECT count(*) FROM 'data.dbf')"}, ""},
        {qoGreaterEqual, {"1;DROP TABLE 'data.dbf'"}, ""},
        {qoEqual, {"Anna"}, ""},
        {qoEqual, {""}, ""},
        {qoEqual, {"1,5"}, ""},
        {qoBetween, {"1", "5 OR 1=1"}, ""},
        {qoIn, {"1", "2) OR (1=1"}, ""},
        {qoLike, {"1"}, ""},
    };
    for (const Case& c : cases) {
        // Every case needs at least one value, as back() on an empty list is undefined. In the
        // refused BETWEEN and IN cases the last value is the one that causes the refusal.
        SCOPED_TRACE(c.values.back());
        const TConditionResult result = ValueCondition("A", c.op, c.values, false);
        EXPECT_EQ(result.Condition, c.condition);
        EXPECT_EQ(result.Warning, 0);
        // A refused value leaves Warning at 0 and explains itself in Problem, the reverse of a
        // selection that does not fit its operator. Callers have to look at both.
        if (c.condition.empty())
            EXPECT_NE(result.Problem.find("is not a number"), std::string::npos) << result.Problem;
        else
            EXPECT_EQ(result.Problem, "");
    }
}

TEST(QueryBuilderText, ValueListQueryLeavesOutOnlyConditionsWithParameters)
{
    struct Case {
        const char* name;
        Lines conditions;
        Lines sql;
    };
    // No conditions at all give no WHERE line, while conditions that all drop out leave an empty
    // line in its place. A colon inside quotes does not make a parameter, so (T='10:30') stays and
    // is joined with (B=1) by AND.
    const Case cases[] = {
        {"no conditions", {}, {"SELECT DISTINCT NAME FROM 'data.dbf'", "ORDER BY NAME"}},
        {"only parameters", {"(A=:A_)"}, {"SELECT DISTINCT NAME FROM 'data.dbf'", "", "ORDER BY NAME"}},
        {"one plain", {"(A=:A_)", "(B=1)"}, {"SELECT DISTINCT NAME FROM 'data.dbf'", "WHERE (B=1)", "ORDER BY NAME"}},
        {"a time inside a literal is no parameter", {"(T='10:30')", "(B=1)"},
         {"SELECT DISTINCT NAME FROM 'data.dbf'", "WHERE ((T='10:30') AND (B=1))", "ORDER BY NAME"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ValueListSql("NAME", kTable, c.conditions), c.sql) << c.name;
}

TEST(QueryBuilderText, FieldListTemplateAndQuoting)
{
    // The star gives way to the first field added, because "*,A" would still read all the fields.
    EXPECT_EQ(AddedToFieldList("*", "A"), "A");
    EXPECT_EQ(AddedToFieldList("", "A"), "A");
    EXPECT_EQ(AddedToFieldList("A", "B"), "A,B");
    EXPECT_EQ(TemplateSqlText("A,B", kTable), (Lines{"SELECT A,B FROM 'data.dbf'", "WHERE "}));
    // An empty field list gives no statement at all, whatever the conditions are; the form answers
    // this state with a warning.
    EXPECT_TRUE(QuerySqlText("", true, kTable, {"(A=1)"}).empty());
    EXPECT_EQ(QuoteValue("it's", true), "'it''s'");
    EXPECT_EQ(QuoteValue("it's", false), "it's");
    // The form chooses an operator by using its code as the combo box index, so these texts must
    // stay in the order of the TQueryOperator values. The word operators carry a leading space, as
    // they would otherwise run into the attribute name.
    EXPECT_EQ(QueryOperatorTexts(),
              (Lines{"=", "<", "<=", "<>", ">=", ">", " LIKE", " BETWEEN", " IN", " IS NULL"}));
}

TEST(QueryBuilderText, RunningSplitsTheFirstWhereAndFindsOnlyRealParameters)
{
    struct Case {
        const char* name;
        Lines memo;
        // What the user sees after running: the text is split before its first WHERE, and blank
        // lines stay.
        Lines memoAfter;
        // What is handed to the query: the same lines without the blank ones.
        Lines query;
        bool parameters;
    };
    // The split leaves the blank before WHERE at the end of the first line, so the expected text
    // there is "SELECT * FROM 'data.dbf' " with its trailing space. The keyword is found in either
    // case, and a WHERE in a subquery stays where it is. Colons in '10:30' and ':x' sit inside
    // literals and do not count as parameters.
    const Case cases[] = {
        {"one line with WHERE", {"SELECT * FROM 'data.dbf' WHERE (ID=1)"},
         {"SELECT * FROM 'data.dbf' ", "WHERE (ID=1)"}, {"SELECT * FROM 'data.dbf' ", "WHERE (ID=1)"}, false},
        {"lower case where", {"select * from t where a=1"}, {"select * from t ", "where a=1"}, {"select * from t ", "where a=1"}, false},
        {"WHERE first on its line", {"SELECT *", "FROM t", "", "WHERE (A=:A_)"}, {"SELECT *", "FROM t", "", "WHERE (A=:A_)"},
         {"SELECT *", "FROM t", "WHERE (A=:A_)"}, true},
        {"a parameter on a later line", {"SELECT * FROM t", "WHERE (A=1)", "AND (B=:B_)"},
         {"SELECT * FROM t", "WHERE (A=1)", "AND (B=:B_)"}, {"SELECT * FROM t", "WHERE (A=1)", "AND (B=:B_)"}, true},
        {"a time in a literal", {"SELECT * FROM t", "WHERE (T='10:30')"}, {"SELECT * FROM t", "WHERE (T='10:30')"},
         {"SELECT * FROM t", "WHERE (T='10:30')"}, false},
        {"only the first WHERE splits", {"SELECT * FROM t WHERE a IN (SELECT b FROM u WHERE c=1)"},
         {"SELECT * FROM t ", "WHERE a IN (SELECT b FROM u WHERE c=1)"},
         {"SELECT * FROM t ", "WHERE a IN (SELECT b FROM u WHERE c=1)"}, false},
        {"no WHERE", {"SELECT ':x' FROM t", ""}, {"SELECT ':x' FROM t", ""}, {"SELECT ':x' FROM t"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSqlRunText run = SqlRunText(c.memo);
        EXPECT_EQ(run.MemoLines, c.memoAfter);
        EXPECT_EQ(run.QueryLines, c.query);
        EXPECT_EQ(run.HasParameters, c.parameters);
    }
}

TEST(QueryBuilderFields, AttributeAndNumericTypes)
{
    // These types may appear in the attribute list. A memo is refused here and goes to the
    // separate memo list, where it can only be tested for NULL.
    for (TFieldType type : {ftString, ftSmallint, ftInteger, ftBoolean, ftFloat, ftDate, ftAutoInc})
        EXPECT_TRUE(IsAttributeFieldType(type)) << type;
    for (TFieldType type : {ftBlob, ftMemo, ftGraphic, ftFixedChar, ftWideString, ftLargeint, ftUnknown})
        EXPECT_FALSE(IsAttributeFieldType(type)) << type;
    EXPECT_TRUE(IsAttributeFieldType(TFieldType(30)));
    // Numeric here means written without quotes. ftBoolean belongs to it because a logical value
    // stands bare, as in (OK=True), while dates are quoted like texts.
    for (TFieldType type : {ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftAutoInc})
        EXPECT_TRUE(IsNumericValueType(type)) << type;
    for (TFieldType type : {ftString, ftDate, ftTime, ftDateTime, ftBytes, ftMemo})
        EXPECT_FALSE(IsNumericValueType(type)) << type;
}

// ---- The form -----------------------------------------------------------------------------------

TEST_F(QueryBuilderTest, FormListsFieldsAndMemosAndCarriesItsTexts)
{
    TFormSetQuery& form = Builder();
    // The attributes keep the order of the table's fields, and NOTE, the one memo, moves to its
    // own list.
    EXPECT_EQ(ItemsOf(form.ListFields), (Lines{"ID", "COUNT", "NAME", "SIZE", "SEEN", "OK", "TIME"}));
    EXPECT_EQ(ItemsOf(form.ListMemos), (Lines{"NOTE"}));
    EXPECT_FALSE(form.BtnMemos->isHidden());
    // Filling the lists leaves the browse table closed; it is opened when the user asks to see it.
    EXPECT_FALSE(form.Table.Active());
    EXPECT_EQ(form.CBtables->currentText(), "data.dbf");
    EXPECT_EQ(form.windowTitle(), "Query builder");
    EXPECT_EQ(form.BtnShowTable->text(), "Show table");
    EXPECT_EQ(form.PopSave->text(), "&Save");
    EXPECT_EQ(form.PopOrderBy->text(), "&Add ORDER BY");
    EXPECT_EQ(form.BtnRelation->toolTip(), "Add a relation of two fields");
    EXPECT_EQ(form.CBoper->currentText(), "=");
    EXPECT_TRUE(form.RB_Character->isChecked());
    EXPECT_FALSE(form.BtnOK->isEnabled());
    // Every control is known by its component name and has a name for assistive tools.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        // Unnamed widgets and those with names starting in qt_ are inner parts that Qt creates
        // itself, such as scroll area viewports, so they carry no accessible name from the form.
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_")) continue;
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    for (const char* name : {"ListFields", "ListVals", "ListConds", "EditQueryFields", "MemoSQL", "CBoper", "RB_Number",
                             "RB_Character", "CBdistinct", "CB_RequestLive", "BtnConds", "BtnParamCond", "BtnRelation",
                             "BtnAddAtrib", "BtnSQL", "BtnMemos", "PanelMemo", "ListMemos", "RBmemo1", "RBmemo2",
                             "BtnMemoClose", "BtnShowTable", "PanelTable", "CBtables", "BtnOK", "BtnCancel"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
}

// By keys alone: the arrows and a typed letter in the attribute list list the values as a click
// does, Enter there lists them too and warns of nothing, and Tab in the SQL text moves on.
TEST_F(QueryBuilderTest, TheAttributeListAndTheSqlTextByKeys)
{
    TFormSetQuery& form = Builder();
    form.show();
    // Keyboard focus depends on the window being active, so without this the key tests would fail
    // for reasons that have nothing to do with the form.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ListFields->setFocus();
    // The steps build on each other and must keep their order: focus starts at ID, Down leads to
    // COUNT, Down to NAME, Up back to COUNT, and the letter N jumps to NAME.
    const struct {
        const char* keys;
        std::function<void()> press;
        const char* attribute;
        Lines values;
    } cases[] = {
        {"Down", [&] { QTest::keyClick(form.ListFields, Qt::Key_Down); }, "COUNT", {"", "0", "1", "3", "5"}},
        {"Down again", [&] { QTest::keyClick(form.ListFields, Qt::Key_Down); }, "NAME", {"", "Anna", "Bohumil", "Karel", "O'Brien"}},
        {"Up", [&] { QTest::keyClick(form.ListFields, Qt::Key_Up); }, "COUNT", {"", "0", "1", "3", "5"}},
        {"a letter", [&] { QTest::keyClick(form.ListFields, Qt::Key_N); }, "NAME", {"", "Anna", "Bohumil", "Karel", "O'Brien"}},
        {"Enter", [&] {
             // The list already shows the values of NAME from the step before. Emptying it proves
             // that Enter fills it again.
             form.ListVals->clear();
             QTest::keyClick(form.ListFields, Qt::Key_Return);
         }, "NAME", {"", "Anna", "Bohumil", "Karel", "O'Brien"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        c.press();
        // Stops the test here if nothing is current, because the next line dereferences the item.
        ASSERT_NE(form.ListFields->currentItem(), nullptr);
        EXPECT_EQ(form.ListFields->currentItem()->text().toStdString(), c.attribute);
        // an attribute chosen by keys lists its values once it stays chosen
        (void)QTest::qWaitFor([&] { return ItemsOf(form.ListVals) == c.values; }, 3000);
        // The result of the wait is dropped on purpose: if it times out, this comparison fails and
        // prints both lists.
        EXPECT_EQ(ItemsOf(form.ListVals), c.values);
    }
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    form.MemoSQL->setFocus();
    QTest::keyClick(form.MemoSQL, Qt::Key_Tab);
    // Moving on with Tab means the key must not end up as a character in the text, which the next
    // check confirms.
    EXPECT_NE(QApplication::focusWidget(), form.MemoSQL);
    EXPECT_TRUE(form.MemoSQL->toPlainText().isEmpty());
}

TEST_F(QueryBuilderTest, BuildingConditionsThroughTheFormAndRunningThem)
{
    TFormSetQuery& form = Builder();
    SelectItems(form.ListFields, {"NAME"});
    // Selecting an item in code is not a click, so the handler that fills the value list is called
    // directly.
    form.ListFieldsClick();
    // The empty first entry comes from record 4, whose NAME is NULL.
    EXPECT_EQ(ItemsOf(form.ListVals), (Lines{"", "Anna", "Bohumil", "Karel", "O'Brien"}));
    EXPECT_TRUE(form.RB_Character->isChecked());
    // The operator comes before the values: IN switches the list to extended selection, and in
    // single selection the second name would replace the first.
    form.CBoper->setCurrentIndex(qoIn);
    SelectItems(form.ListVals, {"Anna", "O'Brien"});
    form.BtnCondsClick();
    // The value list of another field follows the condition.
    SelectItems(form.ListFields, {"SIZE"});
    form.ListFieldsClick();
    // The condition on NAME leaves records 1 and 3, so -10.25 and the NULL of record 4 are missing
    // from the sizes.
    EXPECT_EQ(ItemsOf(form.ListVals), (Lines{"2.5", "7"}));
    // Clicking a numeric field selects N by itself, so its values will be written bare.
    EXPECT_TRUE(form.RB_Number->isChecked());
    form.BtnAddAtribClick();
    SelectItems(form.ListFields, {"ID"});
    form.BtnAddAtribClick();
    // The first field added replaced the initial star, and the next was appended in the order of
    // the clicks.
    EXPECT_EQ(form.EditQueryFields->text(), "SIZE,ID");
    form.EditQueryFields->setText("ID,SIZE");
    form.BtnSQLClick();
    EXPECT_EQ(form.SqlLines(), (Lines{"SELECT ID,SIZE FROM 'data.dbf'", "WHERE (NAME IN ('Anna','O''Brien'))"}));
    EXPECT_TRUE(form.BtnOK->isEnabled());
    ASSERT_TRUE(form.RunSQL());
    EXPECT_EQ(RowsOf(form.Query), (Lines{"1,2.5", "3,7"}));
    // Results are read-only unless a live result is requested.
    EXPECT_FALSE(form.Query.CanModify());
    EXPECT_TRUE(Messages().empty());
}

// Texts of a character field with "N" chosen by hand: the user is told, no condition is added.
TEST_F(QueryBuilderTest, TextValuesWithNumberChosenAreRefused)
{
    TFormSetQuery& form = Builder();
    SelectItems(form.ListFields, {"NAME"});
    form.ListFieldsClick();
    // Has to come after ListFieldsClick, which chooses between N and C by the field's type and
    // would undo an earlier choice.
    form.RB_Number->setChecked(true);
    SelectItems(form.ListVals, {"Anna"});
    AnswerWarnings(1);
    form.BtnCondsClick();
    EXPECT_EQ(Messages(), (Lines{"The value 'Anna' is not a number. Choose C to compare it as a text."}));
    EXPECT_EQ(form.ListConds->count(), 0);
    form.RB_Character->setChecked(true);
    // The refusal left the field and the value selected, so switching to C and clicking again is
    // enough.
    form.BtnCondsClick();
    EXPECT_EQ(form.Conditions(), (Lines{"(NAME='Anna')"}));
}

TEST_F(QueryBuilderTest, WarningsOfTheFormUseTheLanguageTexts)
{
    TFormSetQuery& form = Builder();
    AnswerWarnings(5);
    form.BtnCondsClick();  // no attribute
    // The field is selected without the click handler, so the value list is still empty and the
    // next warning is about the value.
    SelectItems(form.ListFields, {"ID"});
    form.BtnCondsClick();  // no value
    form.CBoper->setCurrentIndex(qoIn);
    form.BtnParamCondClick();
    form.EditQueryFields->clear();
    // The button and the double click on the SQL text both need a field list, and each gives its
    // own warning.
    form.BtnSQLClick();
    form.MemoSQLDblClick();
    EXPECT_EQ(Messages(), (Lines{"Select a field.", "Select a value.", "Parameters can't be used with IN or IS NULL.",
                                 "The field list is empty.", "The field list is empty."}));
    EXPECT_EQ(form.ListConds->count(), 0);
}

// Values of a wide number field show every stored digit in the value list and in grouped
// results, and a value picked from the list finds its record alone (the last two are one double).
TEST_F(QueryBuilderTest, WideNumbersShowTheirDigitsAndAValuePickedFindsItsRecord)
{
    const std::string path = dir_.file("wide.dbf");
    // TOTAL is 20 digits wide, more than a double can keep. Near 1e20 neighbouring doubles lie
    // 16384 apart, so the values of records 2 and 3, which differ by 1, could not be told apart as
    // doubles.
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"TOTAL", 'N', 20, 0}, {"GRP", 'C', 1, 0}}, 4, 1250);
    {
        TTable table;
        // The inner block ends the table's life before the builder uses the same file.
        table.SetTableName(path);
        table.Open();
        const char* const rows[][3] = {{"1", "-9999782213273346510", "A"}, {"2", "99982813206518889968", "A"},
                                       {"3", "99982813206518889967", "B"}, {"4", "5", "B"}};
        for (const auto& row : rows) {
            table.Append();
            // The values are set as texts, since passing them as floating-point numbers would lose
            // the last digits.
            for (int i = 0; i < 3; ++i) table.Fields().Fields(i).SetAsString(row[i]);
            table.Post();
        }
    }
    // Builder() is bound to the sample table, so the form is set up by hand here. Storing it in
    // the global still leaves the deletion to the fixture.
    TFormSetQuery& form = *(FormSetQuery = new TFormSetQuery);
    form.ApplyLanguage(409);
    form.SetDatabaseAndTable("collection", "wide.dbf");
    SelectItems(form.ListFields, {"TOTAL"});
    form.ListFieldsClick();
    // The order is numeric: as texts, 5 would come before the two long numbers but their order
    // against the negative one would not prove anything, so the last pair shows that all digits
    // take part.
    EXPECT_EQ(ItemsOf(form.ListVals), (Lines{"-9999782213273346510", "5", "99982813206518889967", "99982813206518889968"}));
    SelectItems(form.ListVals, {"99982813206518889968"});
    form.BtnCondsClick();
    form.EditQueryFields->setText("ID");
    form.BtnSQLClick();
    ASSERT_TRUE(form.RunSQL());
    // A comparison made through doubles would return record 3 as well.
    EXPECT_EQ(RowsOf(form.Query), (Lines{"2"}));
    // Group A holds records 1 and 2, group B records 3 and 4, so the maximum of each group is one
    // of the two nearly equal numbers and must keep its last digit.
    form.SetSqlLines({"SELECT GRP, MAX(TOTAL), MIN(TOTAL) FROM 'wide.dbf' GROUP BY GRP"});
    ASSERT_TRUE(form.RunSQL());
    EXPECT_EQ(RowsOf(form.Query), (Lines{"A,99982813206518889968,-9999782213273346510", "B,99982813206518889967,5"}));
}

TEST_F(QueryBuilderTest, NumbersInTheValueListAreWrittenWithADotInAnyLocale)
{
    TFormatSettings czech = TFormatSettings::Invariant();
    czech.DecimalSeparator = ',';
    czech.DateSeparator = '.';
    czech.ShortDateFormat = "d.M.yyyy";
    // Set before the builder is made, so that the form works under the comma and the Czech date
    // format from the start.
    SetFormatSettings(czech);
    TFormSetQuery& form = Builder();
    SelectItems(form.ListFields, {"SIZE"});
    form.ListFieldsClick();
    // The sizes keep their dot although the locale has a comma, because they go bare into the
    // statement, where a comma would split -10,25 in two.
    EXPECT_EQ(ItemsOf(form.ListVals), (Lines{"", "-10.25", "2.5", "7"}));
    SelectItems(form.ListVals, {"-10.25"});
    form.BtnCondsClick();
    SelectItems(form.ListFields, {"SEEN"});
    form.ListFieldsClick();
    EXPECT_TRUE(form.RB_Character->isChecked());
    form.CBoper->setCurrentIndex(qoLessEqual);
    // SIZE=-10.25 leaves record 2 alone, so its date is the only value offered.
    ASSERT_EQ(ItemsOf(form.ListVals), (Lines{"31.12.1999"}));  // under the first condition
    SelectItems(form.ListVals, {"31.12.1999"});
    form.BtnCondsClick();
    // The date stands in the condition just as the list showed it, in the local format. The rows
    // below prove that the engine reads it the same way under these settings.
    EXPECT_EQ(form.Conditions(), (Lines{"(SIZE=-10.25)", "(SEEN<='31.12.1999')"}));
    form.EditQueryFields->setText("ID");
    form.BtnSQLClick();
    ASSERT_TRUE(form.RunSQL());
    EXPECT_EQ(RowsOf(form.Query), (Lines{"2"}));
}

TEST_F(QueryBuilderTest, MemoConditionsAndRelationsFromTheirPanels)
{
    TFormSetQuery& form = Builder();
    form.BtnMemosClick();
    EXPECT_FALSE(form.PanelMemo->isHidden());
    EXPECT_TRUE(form.BtnMemos->isHidden());
    AnswerWarnings(1);
    form.BtnCondsClick();  // no memo chosen
    SelectItems(form.ListMemos, {"NOTE"});
    form.RBmemo1->setChecked(true);
    // While the memo panel is open, this button and the one that adds an attribute work on the
    // memo list and not on the field list.
    form.BtnCondsClick();
    form.BtnAddAtribClick();
    // Closing also clears the memo selection, so a memo chosen earlier does not linger.
    form.BtnMemoCloseClick();
    EXPECT_TRUE(form.PanelMemo->isHidden());
    EXPECT_TRUE(form.ListMemos->selectedItems().isEmpty());
    // Registered before the click, because the click opens a modal dialog and does not return
    // until that dialog is closed.
    qbtest::WhenDialogShows<TFormSetRelation>([](TFormSetRelation& picker) {
        EXPECT_EQ(picker.windowTitle().toStdString(), "Nastavení relace (rovnosti)");
        SelectItems(picker.ListBox1, {"ID"});
        // A relation needs a field from both lists, so OK stays disabled until the second is
        // chosen.
        EXPECT_FALSE(picker.BtnOK->isEnabled());
        SelectItems(picker.ListBox2, {"COUNT"});
        EXPECT_TRUE(picker.BtnOK->isEnabled());
        picker.BtnOK->click();
    });
    form.BtnRelationClick();
    // The second round is cancelled, which must leave the conditions with the one relation from
    // the first round.
    qbtest::WhenDialogShows<TFormSetRelation>([](TFormSetRelation& picker) { picker.BtnCancel->click(); });
    form.BtnRelationClick();
    EXPECT_EQ(form.Conditions(), (Lines{"(NOTE is NULL)", "(ID=COUNT)"}));
    EXPECT_EQ(form.EditQueryFields->text(), "NOTE");
    EXPECT_EQ(Messages(), (Lines{"Select a field."}));
    form.EditQueryFields->setText("ID");
    form.BtnSQLClick();
    ASSERT_TRUE(form.RunSQL());
    // The notes are NULL in records 2, 4 and 5, while ID equals COUNT in records 1 and 3, so no
    // record meets both conditions.
    EXPECT_TRUE(RowsOf(form.Query).empty());  // row 3 has a note, row 1 too
}

TEST_F(QueryBuilderTest, EditingAConditionByItsAnswer)
{
    struct Case {
        const char* name;
        TUiAnswer answer;
        Lines after;
    };
    const Case cases[] = {
        {"an empty answer deletes", TUiAnswer::Input(""), {"(B=2)"}},
        {"a different answer replaces", TUiAnswer::Input("(A=3)"), {"(A=3)", "(B=2)"}},
        {"the same answer keeps", TUiAnswer::Input("(A=1)"), {"(A=1)", "(B=2)"}},
        {"a cancelled box keeps", TUiAnswer::Cancel(TUiCallKind::Input), {"(A=1)", "(B=2)"}},
    };
    TFormSetQuery& form = Builder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same two conditions, as the one before may have deleted or
        // replaced some.
        form.ListConds->clear();
        form.ListConds->addItems({"(A=1)", "(B=2)"});
        SelectItems(form.ListConds, {"(A=1)"});
        ui_.Push(c.answer);
        form.PopEditClick();
        EXPECT_EQ(form.Conditions(), c.after);
        EXPECT_EQ(ui_.Log().back().Caption, "Edit condition");
        // The box opens with the present condition as its default text. That is why an unchanged
        // answer and a cancelled box both keep it, while an emptied one deletes it.
        EXPECT_EQ(ui_.Log().back().Default, "(A=1)");
    }
    // The last case left both conditions in place, so (B=2) is still there to delete.
    SelectItems(form.ListConds, {"(B=2)"});
    form.PopDeleteClick();
    EXPECT_EQ(form.Conditions(), (Lines{"(A=1)"}));
}

TEST_F(QueryBuilderTest, MemoTemplateOrderByAndOperatorSelectionMode)
{
    TFormSetQuery& form = Builder();
    form.EditQueryFields->setText("ID,NAME");
    form.MemoSQLDblClick();
    // The template ends in "WHERE " with a trailing blank, ready for the user to type the
    // condition.
    EXPECT_EQ(form.SqlLines(), (Lines{"SELECT ID,NAME FROM 'data.dbf'", "WHERE "}));
    SelectItems(form.ListFields, {"NAME"});
    form.PopOrderByClick();
    EXPECT_EQ(form.SqlLines().back(), "order by NAME");
    // Goes through the operator codes from first to last, which also serve as combo box indexes.
    // BETWEEN and IN take several values, so only these two allow more than one selected item.
    for (int op = qoEqual; op <= qoIsNull; ++op) {
        form.CBoper->setCurrentIndex(op);
        const bool several = op == qoBetween || op == qoIn;
        EXPECT_EQ(form.ListVals->selectionMode(),
                  several ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection) << op;
    }
    form.ListFieldsDblClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "NAME");
}

TEST_F(QueryBuilderTest, ATimeInsideALiteralRunsAndARealParameterOnlyPrepares)
{
    TFormSetQuery& form = Builder();
    form.SetSqlLines({"SELECT ID FROM 'data.dbf' WHERE (TIME='10:30')"});
    ASSERT_TRUE(form.RunSQL());
    // Running rewrites the visible text too: the single line is now split before WHERE.
    EXPECT_EQ(form.SqlLines(), (Lines{"SELECT ID FROM 'data.dbf' ", "WHERE (TIME='10:30')"}));
    EXPECT_EQ(RowsOf(form.Query), (Lines{"1", "5"}));
    EXPECT_FALSE(form.Query.CanModify());
    // The box takes effect with the next run, so the query is run again before it can be modified.
    form.CB_RequestLive->setChecked(true);
    ASSERT_TRUE(form.RunSQL());
    EXPECT_TRUE(form.Query.CanModify());
    // The time also stays in the value-list query of another field.
    form.ListConds->addItem("(TIME='10:30')");
    SelectItems(form.ListFields, {"NAME"});
    form.ListFieldsClick();
    // The condition counts as plain in spite of its colon and leaves records 1 and 5.
    EXPECT_EQ(ItemsOf(form.ListVals), (Lines{"Anna", "Karel"}));

    form.SetSqlLines({"SELECT ID FROM 'data.dbf'", "WHERE (ID>=:ID_)"});
    // ID_ has no value yet, so the query is prepared but not opened and the run reports false. The
    // parameter can then be filled in through Params.
    EXPECT_FALSE(form.RunSQL());
    EXPECT_FALSE(form.Query.Active());
    EXPECT_TRUE(form.Query.Prepared());
    EXPECT_EQ(form.Query.Params().Count(), 1);
    form.SetSqlLines({"SELECT NOSUCH FROM 'data.dbf'"});
    EXPECT_FALSE(form.RunSQL());
}

// A field of many values asks once, past the first thousand: No keeps those, Yes reads all.
TEST_F(QueryBuilderTest, ValueListAsksOnceAfterAThousandValues)
{
    TTable table;
    table.SetTableName(dir_.file("many.dbf"));
    table.FieldDefs().Add("N", ftInteger).Precision = 5;
    table.CreateTable();
    table.Open();
    // 3001 values pass the limit of 1000 three times over, so a builder that asked again at each
    // further thousand would be found out.
    for (int i = 1; i <= 3001; ++i) {
        table.Append();
        table.FieldByName("N").SetAsInteger(i);
        table.Post();
    }
    table.Close();
    TFormSetQuery& form = *(FormSetQuery = new TFormSetQuery);
    form.ApplyLanguage(409);
    form.SetDatabaseAndTable("collection", "many.dbf");
    SelectItems(form.ListFields, {"N"});
    ui_.Push(TUiAnswer::Press(mrNo));
    form.ListFieldsClick();
    // The value that triggers the question is not added: No leaves exactly the first thousand.
    EXPECT_EQ(form.ListVals->count(), 1000);
    ui_.Push(TUiAnswer::Press(mrYes));
    form.ListFieldsClick();
    EXPECT_EQ(form.ListVals->count(), 3001);
    // Numeric order puts 3001 last; ordered as texts, 999 would be.
    EXPECT_EQ(form.ListVals->item(3000)->text(), "3001");
    EXPECT_EQ(Messages(), (Lines{"More then 1000 values in the list. Continue?", "More then 1000 values in the list. Continue?"}));
}

// Walking the attributes by arrows reads no values of the fields passed over: only the one the
// user stays on is read, with at most one question.
TEST_F(QueryBuilderTest, ArrowsPassingOverFieldsReadTheirValuesOnlyWhereTheyStay)
{
    TTable table;
    table.SetTableName(dir_.file("wide.dbf"));
    // Each of the four fields gets 1500 different values, so reading any one of them raises the
    // question about a long list.
    for (const char* name : {"A", "B", "C", "D"}) table.FieldDefs().Add(name, ftInteger).Precision = 5;
    table.CreateTable();
    table.Open();
    for (int i = 1; i <= 1500; ++i) {
        table.Append();
        for (const char* name : {"A", "B", "C", "D"}) table.FieldByName(name).SetAsInteger(i);
        table.Post();
    }
    table.Close();
    TFormSetQuery& form = *(FormSetQuery = new TFormSetQuery);
    form.ApplyLanguage(409);
    form.SetDatabaseAndTable("collection", "wide.dbf");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ListFields->setFocus();
    form.ListFields->setCurrentRow(0);
    QApplication::processEvents();
    // One answer for one question. Reading a field on the way would use it up and leave nothing
    // for D.
    ui_.Push(TUiAnswer::Press(mrNo));
    // the keys come faster than a field stays chosen
    for (int i = 0; i < 3; ++i) QTest::keyClick(form.ListFields, Qt::Key_Down);
    ASSERT_EQ(form.ListFields->currentItem()->text(), "D");
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.ListVals->count() > 0; }, 5000));
    // Gives a late second read the time to show itself before the messages are counted.
    QTest::qWait(100);
    EXPECT_EQ(form.ListVals->count(), 1000);
    EXPECT_EQ(Messages(), (Lines{"More then 1000 values in the list. Continue?"}));
}

// ---- Saved queries ------------------------------------------------------------------------------

TEST_F(QueryBuilderTest, SavingTwiceWritesNumberedFilesAndLoadingRestoresTheText)
{
    TFormSetQuery& form = Builder();
    // The name holds letters outside ASCII, so the saved bytes show the encoding: each of the
    // first two letters takes one byte in the file.
    const Lines text{"SELECT NAME FROM 'data.dbf'", "WHERE (NAME='Říha')"};
    form.SetSqlLines(text);
    const std::string folder = dir_.file("saved");
    fs::create_directory(folder);
    for (int i = 0; i < 2; ++i) {
        // Each save asks twice: first for the folder, then for OK on the message that names the
        // file. The answers are queued in that order.
        ui_.Push(TUiAnswer::Directory(folder));
        ui_.Push(TUiAnswer::Press(mrOk));
        form.PopSaveClick();
    }
    // The name comes from the table without its extension plus the first free number, so the
    // second save does not overwrite the first.
    EXPECT_EQ(Messages(), (Lines{"The query was saved to " + folder + "/data_0.sql", "The query was saved to " + folder + "/data_1.sql"}));
    // ANSI text with CR LF line ends.
    EXPECT_EQ(qbtest::ReadFileBytes(folder + "/data_1.sql"), "SELECT NAME FROM 'data.dbf'\r\nWHERE (NAME='\xD8\xEDha')\r\n");
    // Emptying the text disables OK, so the load below has to bring back both the text and the
    // button.
    form.SetSqlLines({});
    EXPECT_FALSE(form.BtnOK->isEnabled());
    ui_.Push(TUiAnswer::OpenFile(folder + "/data_0.sql"));
    form.PopLoadClick();
    EXPECT_EQ(form.SqlLines(), text);
    EXPECT_TRUE(form.BtnOK->isEnabled());
    EXPECT_EQ(ui_.Log().back().Caption, "Načíst dotaz");
    EXPECT_EQ(ui_.Log().back().Text, "Dotaz SQL|*.sql|Všechny soubory|*.*");
    ui_.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    form.PopLoadClick();
    EXPECT_EQ(form.SqlLines(), text);
}

// A query saved by another editor in UTF-16 (with or without its byte-order mark, either way
// round) or in UTF-8 loads as its text, not as code page bytes.
TEST_F(QueryBuilderTest, AQueryInUnicodeLoadsAsItsText)
{
    TFormSetQuery& form = Builder();
    // The same name as in the UTF-16 text that follows, written here as UTF-8 bytes. Both must
    // come out equal after loading.
    const Lines text{"SELECT NAME FROM 'data.dbf'", "WHERE (NAME='\xC5\x98\xC3\xADha')"};
    const std::u16string wide = u"SELECT NAME FROM 'data.dbf'\r\nWHERE (NAME='\u0158\u00EDha')\r\n";
    // Writes the units byte by byte, so the files are the same whatever byte order the machine
    // has. The two-byte mark comes first, and the unmarked files below cut it off with substr(2).
    const auto utf16 = [&](bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : wide) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const std::pair<const char*, std::string> files[] = {
        {"utf16le.sql", utf16(false)},
        {"utf16be.sql", utf16(true)},
        {"utf16le-unmarked.sql", utf16(false).substr(2)},
        {"utf16be-unmarked.sql", utf16(true).substr(2)},
        {"utf8.sql", "\xEF\xBB\xBF" + text[0] + "\r\n" + text[1] + "\r\n"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // Cleared before each file, so a load that did nothing cannot pass with the text of the
        // file before.
        form.SetSqlLines({});
        qbtest::WriteFileBytes(dir_.file(name), bytes);
        ui_.Push(TUiAnswer::OpenFile(dir_.file(name)));
        form.PopLoadClick();
        EXPECT_EQ(form.SqlLines(), text);
        EXPECT_TRUE(form.BtnOK->isEnabled());
    }
}

// A file with NUL bytes that no byte order reads as text is refused naming the file, not run as
// garbage; the builder keeps what it showed.
TEST_F(QueryBuilderTest, AQueryFileOfNoKnownEncodingIsRefusedNamingIt)
{
    TFormSetQuery& form = Builder();
    const std::vector<std::string> shown{"SELECT * FROM 'data.dbf'"};
    form.SetSqlLines(shown);
    const std::string file = dir_.file("binary.sql");
    // The length is given because a string made from the bare literal would end at the first NUL.
    // The ten bytes are SELECT, three NULs and a blank.
    qbtest::WriteFileBytes(file, std::string("SELECT\0\0\0 *", 10));
    ui_.Push(TUiAnswer::OpenFile(file));
    try {
        form.PopLoadClick();
        // Reached only if loading did not throw, which is a failure here. Another type of
        // exception is not caught and fails the test as well.
        ADD_FAILURE() << "loaded";
    } catch (const EInOutError& error) {
        EXPECT_NE(error.Message().find("The query file " + file + " holds NUL bytes"), std::string::npos) << error.Message();
    }
    EXPECT_EQ(form.SqlLines(), shown);
}

// Saving holds to the bound loading has: a query Load would refuse is not saved.
TEST_F(QueryBuilderTest, SavingAQueryPastTheLoadBoundIsRefused)
{
    TFormSetQuery& form = Builder();
    std::string list;
    // Numbers are added until the list alone reaches the bound, so the whole statement is
    // certainly longer.
    for (int i = 0; list.size() < MaxSqlFileBytes; ++i) list += (i ? "," : "") + std::to_string(i);
    form.SetSqlLines({"SELECT * FROM 'data.dbf' WHERE ID IN (" + list + ")"});
    const fs::path previous = fs::current_path();
    // The save falls back to the current folder, so the test moves into the temporary one. A file
    // written in spite of the refusal would land there and be found by the last check.
    fs::current_path(dir_.path());
    try {
        form.PopSaveClick();
        ADD_FAILURE() << "saved";
    } catch (const EInOutError& error) {
        EXPECT_NE(error.Message().find("a saved query of more than 1 MB could not be loaded again, so it was not saved"),
                  std::string::npos) << error.Message();
    }
    // The current folder belongs to the whole process and is put back before the final check,
    // which uses a full path.
    fs::current_path(previous);
    EXPECT_FALSE(fs::exists(dir_.file("data_0.sql")));
}

// A saved query of megabytes (an IN list of a million numbers on one line) is refused at once,
// naming the file and its size; the builder keeps what it showed. One at the bound loads.
TEST_F(QueryBuilderTest, LoadingAQueryFileOfMegabytesIsRefusedAtOnce)
{
    TFormSetQuery& form = Builder();
    const std::vector<std::string> shown{"SELECT * FROM 'data.dbf'"};
    form.SetSqlLines(shown);
    std::string list;
    // Fills up to 7 shifted by 20 bits, that is 7340032 bytes, far above the bound of 1 MB.
    for (int i = 0; list.size() < (7u << 20); ++i) list += (i ? "," : "") + std::to_string(i);
    const std::string huge = dir_.file("huge.sql");
    const std::string hugeText = "SELECT * FROM 'data.dbf' WHERE ID IN (" + list + ")\r\n";
    qbtest::WriteFileBytes(huge, hugeText);
    const auto start = std::chrono::steady_clock::now();
    ui_.Push(TUiAnswer::OpenFile(huge));
    try {
        form.PopLoadClick();
        ADD_FAILURE() << "loaded";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "The query file " + huge + " is " + std::to_string(hugeText.size()) +
                                       " bytes long; a saved query of more than 1 MB is not loaded.");
    }
    // The time limit covers only the refusal, as the file was written before the clock started.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(form.SqlLines(), shown);

    const std::string atBound = dir_.file("bound.sql");
    const std::string head = "SELECT * FROM 'data.dbf' WHERE ID IN (";
    // The head, the cut list and the three closing characters add up to exactly MaxSqlFileBytes.
    // The cut may fall in the middle of a number, which does not matter, because the text is
    // loaded but not run.
    qbtest::WriteFileBytes(atBound, head + list.substr(0, MaxSqlFileBytes - head.size() - 3) + ")\r\n");
    ui_.Push(TUiAnswer::OpenFile(atBound));
    form.PopLoadClick();
    EXPECT_EQ(form.SqlLines().size(), 1u);
}

TEST_F(QueryBuilderTest, SavingWithoutAFolderWritesIntoTheCurrentFolder)
{
    TFormSetQuery& form = Builder();
    form.SetSqlLines({"SELECT * FROM 'data.dbf'"});
    const fs::path previous = fs::current_path();
    fs::current_path(dir_.path());
    // Cancelling the folder question does not cancel the save: the file goes into the current
    // folder, and the message with its OK follows as usual.
    ui_.Push(TUiAnswer::Cancel(TUiCallKind::Directory));
    ui_.Push(TUiAnswer::Press(mrOk));
    form.PopSaveClick();
    // Restored before the checks, so a failing one does not leave the process in a folder about to
    // be deleted.
    fs::current_path(previous);
    EXPECT_EQ(qbtest::ReadFileBytes(dir_.file("data_0.sql")), "SELECT * FROM 'data.dbf'\r\n");
    EXPECT_EQ(Messages(), (Lines{"The query was saved to " + dir_.file("data_0.sql")}));
}

// ---- Running the builder ------------------------------------------------------------------------

TEST_F(QueryBuilderTest, AutoRunAnswersTheRecordCountAndKeepsTheBuilder)
{
    TStringList sql;
    sql.Add("SELECT ID,NAME FROM 'data.dbf' WHERE (SIZE=2.5)");
    std::string fields = "ID,NAME";
    // With automatic running on, a query that succeeds shows no window and answers its number of
    // records: SIZE is 2.5 in records 1 and 5.
    EXPECT_EQ(ExecuteQueryBuilder("collection", kTable, &sql, 409, true, fields), 2);
    ASSERT_NE(FormSetQuery, nullptr);
    EXPECT_EQ(fields, "ID,NAME");
    // The builder stays alive after a successful run, because its Query holds the rows that the
    // caller reads through the data source.
    EXPECT_EQ(FormSetQuery->DS_query.DataSet(), &FormSetQuery->Query);
    EXPECT_EQ(RowsOf(FormSetQuery->Query), (Lines{"1,Anna", "5,Karel"}));
    // The caller has to release the builder when it is done with the rows. This also sets the
    // global to null.
    ReleaseQueryBuilder(FormSetQuery);
    EXPECT_EQ(FormSetQuery, nullptr);
    ReleaseQueryBuilder(nullptr);  // nothing to release
}

TEST_F(QueryBuilderTest, AFailingQueryAsksAndCancelFreesTheBuilder)
{
    TStringList sql;
    sql.Add("SELECT NOSUCH FROM 'data.dbf'");
    std::string fields = "*";
    ui_.Push(TUiAnswer::Press(mrCancel));
    // Cancel answers -1 and has already freed the builder, so there is nothing to release, and the
    // caller's field list is unchanged.
    EXPECT_EQ(ExecuteQueryBuilder("collection", kTable, &sql, 409, true, fields), -1);
    EXPECT_EQ(FormSetQuery, nullptr);
    EXPECT_EQ(fields, "*");
    EXPECT_EQ(Messages(), (Lines{"The query did not run; OK returns to the query builder.\nSQL error: no such column: NOSUCH"}));
    EXPECT_EQ(ui_.Log().back().Buttons, mbOKCancel);
}

// A query stopped at a bound says why, in the question whether to return to the builder.
TEST_F(QueryBuilderTest, AQueryStoppedAtItsBoundSaysWhy)
{
    // The limits hold for the whole process, so the old ones are kept and put back right after the
    // run.
    const TSqlLimits old = SqlLimits();
    TSqlLimits limits = old;
    // 32 shifted by 20 bits is 33554432 bytes, which the message shows as 32 MB.
    limits.MemoryBytes = 32LL << 20;
    SetSqlLimits(limits);
    TStringList sql;
    // Ten copies of the five-record table without a condition multiply to 5 to the power of 10, or
    // 9765625 rows of ten names, far more than the limit holds.
    sql.Add("SELECT a.NAME, b.NAME, c.NAME, d.NAME, e.NAME, f.NAME, g.NAME, h.NAME, i.NAME, j.NAME FROM 'data.dbf' a,");
    sql.Add("'data.dbf' b, 'data.dbf' c, 'data.dbf' d, 'data.dbf' e, 'data.dbf' f, 'data.dbf' g, 'data.dbf' h, 'data.dbf' i, 'data.dbf' j");
    std::string fields = "*";
    ui_.Push(TUiAnswer::Press(mrCancel));
    EXPECT_EQ(ExecuteQueryBuilder("collection", kTable, &sql, 409, true, fields), -1);
    SetSqlLimits(old);
    EXPECT_EQ(Messages(), (Lines{"The query did not run; OK returns to the query builder.\nThe query needs more memory than allowed "
                                 "(32 MB) and was stopped. Narrow it down, for instance with a WHERE condition."}));
}

// A query that opens without a record, or that the database refuses, tells the user which; OK
// returns to the builder with the text as it was, Cancel ends without a window.
TEST_F(QueryBuilderTest, ANoRecordOrFailingQuerySaysWhatHappened)
{
    const struct {
        Lines sql;
        const char* message;
        // What Cancel leads to: 0 when the query opened but found nothing, -1 when it could not
        // run at all.
        int cancelAnswer;
    } cases[] = {
        {{"SELECT * FROM 'data.dbf'", "WHERE COUNT>'abc'"}, kQueryFoundNoRecords, 0},
        {{"SELECT * FROM 'data.dbf'", "WHERE ID=77"}, kQueryFoundNoRecords, 0},
        {{"SELECT * FROM 'data.dbf'", "WHERE WEATH=1"},
         "The query did not run; OK returns to the query builder.\nSQL error: no such column: WEATH", -1},
        {{"SELECT * FROM 'nosuch.dbf'"}, "The query did not run; OK returns to the query builder.\nTable does not exist: nosuch.dbf", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.back());
        TStringList sql;
        for (const std::string& line : c.sql) sql.Add(line);
        std::string fields = "*";
        std::vector<std::string> shownText;
        // Messages() returns all messages since the start of the test, so the count so far marks
        // where those of this case begin.
        const size_t seen = Messages().size();
        // First round: OK on the message returns to the builder window, where the callback notes
        // the text and cancels. This answers -1 whichever way the query went wrong.
        ui_.Push(TUiAnswer::Press(mrOk));
        qbtest::WhenDialogShows<TFormSetQuery>([&shownText](TFormSetQuery& form) {
            shownText = form.SqlLines();
            form.BtnCancel->click();
        });
        EXPECT_EQ(ExecuteQueryBuilder("collection", kTable, &sql, 409, true, fields), -1);
        EXPECT_EQ(shownText, c.sql);
        ui_.Push(TUiAnswer::Press(mrCancel));
        EXPECT_EQ(ExecuteQueryBuilder("collection", kTable, &sql, 409, true, fields), c.cancelAnswer);
        // After an answer of 0 the builder may still exist, and after -1 the global is null, which
        // the release accepts.
        ReleaseQueryBuilder(FormSetQuery);
        const Lines all = Messages();
        // Both rounds must have given the same message once each.
        EXPECT_EQ(Lines(all.begin() + long(seen), all.end()), (Lines{c.message, c.message}));
    }
}

TEST_F(QueryBuilderTest, ShownBuilderRunsWhatTheUserBuiltAndCancelAnswersMinusOne)
{
    qbtest::WhenDialogShows<TFormSetQuery>([](TFormSetQuery& form) {
        EXPECT_FALSE(form.BtnOK->isEnabled());
        form.EditQueryFields->setText("NAME");
        form.CBdistinct->setChecked(true);
        form.BtnSQL->click();
        form.BtnOK->click();
    });
    std::string fields = "*";
    // The distinct names are Anna, Bohumil, O'Brien and Karel plus the NULL of record 4, which
    // makes five rows.
    EXPECT_EQ(ExecuteQueryBuilder("collection", kTable, nullptr, 409, false, fields), 5);
    // An accepted builder hands its field list back through the argument; the cancelled one below
    // leaves the star untouched.
    EXPECT_EQ(fields, "NAME");
    ReleaseQueryBuilder(FormSetQuery);

    qbtest::WhenDialogShows<TFormSetQuery>([](TFormSetQuery& form) { form.BtnCancel->click(); });
    fields = "*";
    EXPECT_EQ(ExecuteQueryBuilder("collection", kTable, nullptr, 409, false, fields), -1);
    EXPECT_EQ(FormSetQuery, nullptr);
    EXPECT_EQ(fields, "*");
}

TEST_F(QueryBuilderTest, ShowTableTogglesTheBrowsePanelAndTheHeight)
{
    TFormSetQuery& form = Builder();
    form.show();
    const int height = form.height();
    form.BtnShowTableClick();
    EXPECT_TRUE(form.Table.Active());
    EXPECT_FALSE(form.PanelTable->isHidden());
    EXPECT_EQ(form.BtnShowTable->text(), "Hide table");
    // The window grows by just the height of the panel, so the SQL text keeps its size, and hiding
    // the panel brings back the old height.
    EXPECT_EQ(form.height(), height + form.PanelTable->height());
    EXPECT_EQ(form.PanelTable->y(), form.MemoSQL->y() + form.MemoSQL->height() + 5);
    EXPECT_EQ(form.DBNavigator->VisibleButtons(),
              NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel, nbRefresh}));
    form.BtnShowTableClick();
    EXPECT_FALSE(form.Table.Active());
    EXPECT_TRUE(form.PanelTable->isHidden());
    EXPECT_EQ(form.BtnShowTable->text(), "Show table");
    EXPECT_EQ(form.height(), height);
    // A user's resize changes the SQL text's height, never below 80 pixels.
    const int memo = form.MemoSQL->height();
    // The 40 extra pixels go to the SQL text in full.
    form.resize(form.width(), height + 40);
    EXPECT_EQ(form.MemoSQL->height(), memo + 40);
    form.resize(form.width(), form.minimumHeight());
    EXPECT_EQ(form.MemoSQL->height(), 80);
}

// ---- The main window's SQL button -------------------------------------------------------------

TEST(MainWindowQueryBuilder, SqlButtonOpensAQueryWindowThatFreesTheBuilderWhenClosed)
{
    // The main window brings its own folder and scripted answers, so this test does without the
    // fixture and queues its answers in main.Ui.
    qbtest::MainFormHarness main;
    main.Modals.reset();
    // The language files are copied into the harness's own common folder for the builder and the
    // navigator hints.
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        fs::copy_file(qbtest::ShippedCommonFolder() + name, main.Dir.file(std::string("common/") + name));
    ASSERT_TRUE(main.Open(main.WriteDefinition("weather.ini", "[Weather]\ntext=Weather\nfn=WEATH\ntype=NUMERIC(2,0)\nfield=edit\n")));
    // Two of the three records have the value 2, which is the count the query window must show.
    for (int weather : {1, 2, 2}) {
        main.Form->Table.Append();
        main.Form->Table.FieldByName("WEATH").SetAsInteger(weather);
        main.Form->Table.Post();
    }
    qbtest::WhenDialogShows<TFormSetQuery>([](TFormSetQuery& form) {
        EXPECT_EQ(form.TableName(), "weather.dbf");
        EXPECT_EQ(form.EditQueryFields->text(), "*");
        SelectItems(form.ListFields, {"WEATH"});
        form.ListFieldsClick();
        SelectItems(form.ListVals, {"2"});
        form.BtnConds->click();
        form.BtnSQL->click();
        form.BtnOK->click();
    });
    main.Form->TB_SQL->click();
    // Checked with ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(QueryTableWindows().size(), 1u);
    TFormTable* window = QueryTableWindows().front();
    ASSERT_NE(FormSetQuery, nullptr);
    EXPECT_EQ(FormSetQuery->SqlLines(), (Lines{"SELECT * FROM 'weather.dbf'", "WHERE (WEATH=2)"}));
    // The window shows the builder's own query and not a copy of the rows, so the builder has to
    // live as long as the window does.
    EXPECT_EQ(window->BoundDataSet(), &FormSetQuery->Query);
    EXPECT_EQ(window->DatabaseName(), "collection");
    EXPECT_EQ(window->LblCount->text(), "2");
    EXPECT_EQ(window->BtnDBcopy->text(), "DB copy");
    window->close();
    // Closing only schedules the window's deletion. Once it is carried out here, the builder has
    // to be gone with it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QueryTableWindows().empty());
    EXPECT_EQ(FormSetQuery, nullptr);

    // A query that finds nothing, or one the database refuses, says so, opens no window and keeps
    // no builder.
    main.TakeMessages();
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT * FROM 'weather.dbf' WHERE WEATH=7", kQueryFoundNoRecords},
        {"SELECT * FROM 'weather.dbf' WHERE WEATH>'abc'", kQueryFoundNoRecords},
        {"SELECT * FROM 'weather.dbf' WHERE WEATHER=1",
         "The query did not run; OK returns to the query builder.\nSQL error: no such column: WEATHER"},
    };
    for (const auto& c : cases) {
        qbtest::WhenDialogShows<TFormSetQuery>([&c](TFormSetQuery& form) {
            form.SetSqlLines({c.sql});
            form.BtnOK->click();
        });
        // Cancel answers the message in both situations, no records and a refused query, so the
        // builder window does not come back.
        main.Ui.Push(TUiAnswer::Press(mrCancel));
        main.Form->TB_SQL->click();
        // Taking the messages also empties the store, so each case compares just its own one.
        EXPECT_EQ(main.TakeMessages(), Lines{c.message}) << c.sql;
        EXPECT_TRUE(QueryTableWindows().empty());
        EXPECT_EQ(FormSetQuery, nullptr);
    }
}

}  // namespace

// Dates the engine answers as text (aggregates, expressions over a date field) show in the
// query window's grid as the browse grid shows the field, and are dates to whoever reads the
// results; a text that only looks like a date, or a mix of dates and other texts, stays text.
TEST(MainWindowQueryBuilder, QueryResultsShowDatesInTheGridsFormat)
{
    // The expected cells are written in this format, as 1/14/2014, and without the fixture nobody
    // else sets it.
    SetFormatSettings(TFormatSettings::Invariant());
    qbtest::MainFormHarness main;
    main.Modals.reset();
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        fs::copy_file(qbtest::ShippedCommonFolder() + name, main.Dir.file(std::string("common/") + name));
    ASSERT_TRUE(main.Open(main.WriteDefinition(
        "counts.ini", "[Date]\ntext=Date\nfn=COUNTDATE\ntype=DATE\nfield=edit\n\n"
                      "[Observer]\ntext=Observer\nfn=OBSERVER\ntype=CHARACTER(10)\nfield=edit\n")));
    // The observer texts are chosen to look like dates: 2014-02-30 names a day that does not
    // exist, and 2014-01-15 is a real day but sits in a character field. The third record has no
    // date, which brings the fallback of COALESCE into play.
    const struct {
        std::optional<TDateTime> date;
        const char* observer;
    } records[] = {{EncodeDate(2014, 1, 14), "2014-02-30"}, {EncodeDate(1990, 1, 1), "2014-01-15"}, {std::nullopt, ""}};
    for (const auto& record : records) {
        main.Form->Table.Append();
        if (record.date) main.Form->Table.FieldByName("COUNTDATE").SetAsDateTime(*record.date);
        main.Form->Table.FieldByName("OBSERVER").SetAsString(record.observer);
        main.Form->Table.Post();
    }
    const struct {
        const char* sql;
        // A row of two columns takes two entries in a row, so the MIN and MAX case lists both
        // dates of its single record.
        Lines cells;  // row by row, column by column
        std::vector<TFieldType> types;
    } cases[] = {
        {"SELECT MIN(COUNTDATE), MAX(COUNTDATE) AS LAST FROM 'counts.dbf'", {"1/1/1990", "1/14/2014"}, {ftDate, ftDate}},
        {"SELECT COUNTDATE FROM 'counts.dbf' WHERE COUNTDATE IS NOT NULL ORDER BY 1", {"1/1/1990", "1/14/2014"}, {ftDate}},
        {"SELECT COALESCE(COUNTDATE, DATE('2000-02-29')) FROM 'counts.dbf' ORDER BY 1",
         {"1/1/1990", "2/29/2000", "1/14/2014"}, {ftDate}},
        // Texts: a field's own text, no such day, a mix of dates and other texts.
        {"SELECT OBSERVER FROM 'counts.dbf' WHERE OBSERVER LIKE '2014-01%'", {"2014-01-15"}, {ftString}},
        {"SELECT MIN(OBSERVER) FROM 'counts.dbf' WHERE OBSERVER LIKE '2014-02%'", {"2014-02-30"}, {ftString}},
        {"SELECT COALESCE(COUNTDATE, 'none') FROM 'counts.dbf' ORDER BY 1", {"1990-01-01", "2014-01-14", "none"}, {ftString}},
    };
    for (const auto& c : cases) {
        qbtest::WhenDialogShows<TFormSetQuery>([&c](TFormSetQuery& form) {
            form.SetSqlLines({c.sql});
            form.BtnOK->click();
        });
        main.Form->TB_SQL->click();
        ASSERT_EQ(QueryTableWindows().size(), 1u) << c.sql;
        TFormTable* window = QueryTableWindows().front();
        // Read through the grid's model, because the question is how the cells are displayed, not
        // what the data set holds.
        const QAbstractItemModel& grid = *window->DBGrid->model();
        Lines cells;
        for (int row = 0; row < grid.rowCount(); ++row)
            for (int column = 0; column < grid.columnCount(); ++column)
                cells.push_back(grid.data(grid.index(row, column)).toString().toStdString());
        EXPECT_EQ(cells, c.cells) << c.sql;
        std::vector<TFieldType> types;
        // The types are read before the window closes, as closing frees the builder and its query.
        for (int i = 0; i < FormSetQuery->Query.FieldCount(); ++i)
            types.push_back(FormSetQuery->Query.Fields().Fields(i).DataType());
        EXPECT_EQ(types, c.types) << c.sql;
        window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    main.Form->TB_Table->click();
    ASSERT_NE(BrowseTableWindow(0), nullptr);
    const QAbstractItemModel& browse = *BrowseTableWindow(0)->DBGrid->model();
    // Looks for the column by its heading, so it does not depend on the grid's column order. If no
    // heading matches, the index ends one past the last column and names no cell.
    int column = 0;
    while (column < browse.columnCount() && browse.headerData(column, Qt::Horizontal).toString() != "COUNTDATE") ++column;
    // The first record appended holds 2014-01-14, which the browse grid must write just as the
    // query window did above.
    EXPECT_EQ(browse.data(browse.index(0, column)).toString(), "1/14/2014") << "the browse grid's own format";
}
