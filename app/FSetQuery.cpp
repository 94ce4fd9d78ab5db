/*
 * Composes a SELECT on a table from choices in a form, lets the user edit it as text, runs it and
 * leaves the open query on the form for the caller. Free functions build the conditions and
 * statements; the form's handlers feed them from the lists and put the results into ListConds or
 * MemoSQL. The text in MemoSQL is what RunSQL executes. RunQueryBuilder alternates between dialog
 * and RunSQL until a result is accepted or the user cancels, working on the global FormSetQuery,
 * which has to be set first.
 */
#include "app/FSetQuery.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <regex>

#include "app/FSetRelation.h"
#include "app/UORUCommon.h"
#include "app/ULng.h"
#include "platform/core/CodePage.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlLexer.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/WindowFit.h"

namespace fs = std::filesystem;

// ExecuteQueryBuilder sets it. It stays set after a successful run, because the caller goes on
// using the form's Query; cancelling or deleting the form clears it.
TFormSetQuery* FormSetQuery = nullptr;

// ---- Composing the SQL text -------------------------------------------------------------------

const std::vector<std::string>& QueryOperatorTexts()
{
    // A text's position is its TQueryOperator value: OperatorText indexes this list and the
    // combo's index is cast to the enum, so the order must match the enum's. The word operators
    // carry a leading space to part them from the attribute, while signs join directly.
    static const std::vector<std::string> texts{"=", "<", "<=", "<>", ">=", ">", " LIKE", " BETWEEN", " IN", " IS NULL"};
    return texts;
}

bool IsAttributeFieldType(TFieldType type)
{
    // The ranges here and in IsNumericValueType rest on the order of the TFieldType enumerators; a
    // type inserted there may fall into them or out of them.
    return (type >= ftString && type <= ftAutoInc) || int(type) >= 30;
}

bool IsNumericValueType(TFieldType type)
{
    return (type >= ftSmallint && type <= ftBCD) || type == ftAutoInc;
}

std::string ValueListText(const TField& field)
{
    // A null gives an empty text, so it appears in the value list as an empty line.
    if (field.IsNull())
        return "";
    switch (field.DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        const Variant value = field.Value();
        // Digits are used as they stand when the value carries them; otherwise the float is
        // converted. The text may go into the statement without quotes, where IsBareValue accepts
        // nothing but a dot as decimal sign.
        return value.Digits().empty() ? DotFloatToStr(value.FloatValue()) : value.Digits();
    }
    default: return field.AsString();
    }
}

std::string QuoteValue(const std::string& value, bool quoted)
{
    // An unquoted value passes through unchanged; ValueCondition checks such values with
    // IsBareValue.
    if (!quoted)
        return value;
    std::string text = "'";
    for (char c : value) {
        // An apostrophe is doubled so that it does not end the literal: O'Brien becomes
        // 'O''Brien'.
        if (c == '\'')
            text += '\'';
        text += c;
    }
    return text + "'";
}

// The table name is written as a quoted literal, so a file name with dots or blanks stays one
// piece: orders.dbf gives 'orders.dbf'.
std::string FromClause(const std::string& tableName) { return QuoteValue(tableName, true); }

std::string ParameterName(const std::string& attribute, const std::string& suffix)
{
    // Attribute PRICE with suffix 1 gives :PRICE_1. The suffixes 1 and 2 keep the two bounds of a
    // BETWEEN apart.
    return ":" + attribute + "_" + suffix;
}

namespace {
// at() throws for a value outside the list instead of reading past its end.
std::string OperatorText(TQueryOperator op) { return QueryOperatorTexts().at(op); }

// Relies on the six comparison signs being neighbours in the enum.
bool ComparesOne(TQueryOperator op) { return op >= qoEqual && op <= qoGreater; }

std::string JoinQuoted(const std::vector<std::string>& values, bool quoted)
{
    std::string text;
    for (const std::string& value : values)
        text += (text.empty() ? "" : ",") + QuoteValue(value, quoted);
    return text;
}

// The part after the operator; the warning id when the selection does not fit the operator.
TConditionResult ValueOperand(TQueryOperator op, const std::vector<std::string>& values, bool quoted)
{
    // A comparison uses the first value only. The numbers are ids of the texts Warn shows, and 0
    // stands for no warning.
    if (ComparesOne(op))
        return values.empty() ? TConditionResult{"", 60} : TConditionResult{QuoteValue(values[0], quoted)};
    switch (op) {
    // The added % makes LIKE search for a beginning: the value Ab gives LIKE 'Ab%'.
    case qoLike: return values.empty() ? TConditionResult{"", 60} : TConditionResult{" " + QuoteValue(values[0] + "%", quoted)};
    case qoBetween:
        // BETWEEN needs exactly two values. They arrive in list order, and the list is read with
        // ORDER BY, so the one sorted first becomes the first bound.
        if (values.size() != 2) return {"", 50};
        return {" " + QuoteValue(values[0], quoted) + " AND " + QuoteValue(values[1], quoted)};
    case qoIn: return values.empty() ? TConditionResult{"", 10} : TConditionResult{" (" + JoinQuoted(values, quoted) + ")"};
    // IS NULL comes here: it has no operand, and Enclosed completes it as it is.
    default: return {};
    }
}

TConditionResult ParamOperand(const std::string& attribute, TQueryOperator op)
{
    if (ComparesOne(op))
        return {ParameterName(attribute)};
    switch (op) {
    case qoLike: return {" " + ParameterName(attribute)};
    case qoBetween: return {" " + ParameterName(attribute, "1") + " AND " + ParameterName(attribute, "2")};
    // IN and IS NULL have no form with a parameter here and end in a warning.
    default: return {"", 110};
    }
}

TConditionResult Enclosed(const std::string& attribute, TQueryOperator op, const TConditionResult& operand)
{
    // A warning is passed on untouched. Otherwise the parts are joined in parentheses, as in
    // (PRICE>=10) or (PRICE BETWEEN 10 AND 20), which keep the AND of a BETWEEN apart from those
    // WhereLine puts between conditions.
    if (operand.Warning != 0)
        return operand;
    return {"(" + attribute + OperatorText(op) + operand.Condition + ")"};
}

std::vector<std::string> WithoutParameters(const std::vector<std::string>& conditions)
{
    std::vector<std::string> plain;
    std::copy_if(conditions.begin(), conditions.end(), std::back_inserter(plain),
                 [](const std::string& condition) { return !HasSqlParameters(condition); });
    return plain;
}
}  // namespace

bool IsBareValue(const std::string& value)
{
    if (SameText(value, "True") || SameText(value, "False"))
        return true;  // the values of a logical field
    // The whole text has to match: 12, -3.5, .5 and 1e3 pass, while an empty text, 1,5 and
    // 2020-01-01 do not. The expression is compiled once, at the first call that gets this far.
    static const std::regex number(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    return std::regex_match(value, number);
}

TConditionResult ValueCondition(const std::string& attribute, TQueryOperator op,
                                const std::vector<std::string>& values, bool quoted)
{
    if (attribute.empty())
        return {"", 70};
    // A warning from the operand wins over the number check below. That check sees LIKE values
    // with their % added, which never form a number, so LIKE always needs C. IS NULL is exempt
    // because its values do not enter the statement. A refusal carries id 0 and its own text,
    // which AddCondition shows.
    TConditionResult result = Enclosed(attribute, op, ValueOperand(op, values, quoted));
    // A bare value becomes part of the statement: anything but a number would change its meaning.
    if (!quoted && result.Warning == 0 && op != qoIsNull)
        for (const std::string& value : values)
            if (!IsBareValue(op == qoLike ? value + "%" : value))
                return {"", 0, "The value '" + value + "' is not a number. Choose C to compare it as a text."};
    return result;
}

TConditionResult ParamCondition(const std::string& attribute, TQueryOperator op)
{
    if (attribute.empty())
        return {"", 70};
    return Enclosed(attribute, op, ParamOperand(attribute, op));
}

std::string MemoCondition(const std::string& memo, bool isNull)
{
    // A memo field is tested only for being null or not: NOTES gives (NOTES is NULL) or (NOTES is
    // not NULL).
    return "(" + memo + (isNull ? " is NULL)" : " is not NULL)");
}

// A ':' inside a quoted literal (a time such as '10:30') is text, not a parameter.
bool HasSqlParameters(const std::string& text)
{
    try {
        return !SqlParameterNames(TokenizeSql(text)).empty();
    } catch (const EDatabaseError&) {
        return false;  // no statement at all: running it reports why
    }
}

std::string WhereLine(const std::vector<std::string>& conditions)
{
    if (conditions.empty())
        return "";
    // One condition stands alone, as in WHERE (A=1); several share an outer pair of parentheses,
    // as in WHERE ((A=1) AND (B=2)).
    if (conditions.size() == 1)
        return "WHERE " + conditions[0];
    std::string line = "WHERE (" + conditions[0];
    for (size_t i = 1; i < conditions.size(); ++i)
        line += " AND " + conditions[i];
    return line + ")";
}

std::vector<std::string> ValueListSql(const std::string& field, const std::string& tableName,
                                      const std::vector<std::string>& conditions)
{
    // Conditions with parameters are left out, because this query is opened at once and has no
    // values for them. The others narrow the list to values found among the records that already
    // match.
    std::vector<std::string> lines{"SELECT DISTINCT " + field + " FROM " + FromClause(tableName)};
    if (!conditions.empty())
        lines.push_back(WhereLine(WithoutParameters(conditions)));
    lines.push_back("ORDER BY " + field);
    return lines;
}

std::vector<std::string> QuerySqlText(const std::string& fieldList, bool distinct, const std::string& tableName,
                                      const std::vector<std::string>& conditions)
{
    // Without fields there is no statement, and the result has no lines at all.
    if (fieldList.empty())
        return {};
    std::vector<std::string> lines{"SELECT " + std::string(distinct ? "DISTINCT " : "") + fieldList + " FROM " +
                                   FromClause(tableName)};
    if (!conditions.empty())
        lines.push_back(WhereLine(conditions));
    return lines;
}

std::vector<std::string> TemplateSqlText(const std::string& fieldList, const std::string& tableName)
{
    if (fieldList.empty())
        return {};
    // The second line stops after WHERE for the user to complete in the SQL box.
    return {"SELECT " + fieldList + " FROM " + FromClause(tableName), "WHERE "};
}

std::string OrderByLine(const std::string& attribute)
{
    // Without an attribute the bare words are returned, to be completed by hand.
    return "order by" + (attribute.empty() ? std::string() : " " + attribute);
}

std::string AddedToFieldList(const std::string& fieldList, const std::string& name)
{
    // The first chosen name replaces the star, since the star already stands for every field.
    // After that names are joined by commas: NAME and PRICE give NAME,PRICE. A name chosen twice
    // is listed twice.
    if (fieldList.empty() || fieldList == "*")
        return name;
    return fieldList + "," + name;
}

TSqlRunText SqlRunText(const std::vector<std::string>& memoLines)
{
    // Builds two versions of the text. MemoLines keeps empty lines and is meant for the SQL box;
    // QueryLines drops them and is meant for the query. In both, the first line holding WHERE is
    // cut there, so "SELECT A FROM 'T' WHERE A=:X" becomes two lines, the second beginning with
    // WHERE.
    TSqlRunText run;
    std::string afterWhere;
    bool whereSeen = false;
    auto take = [&run](const std::string& line) {
        if (!line.empty())
            run.QueryLines.push_back(line);
    };
    for (const std::string& line : memoLines) {
        // After the first WHERE, lines are copied whole; a later WHERE is not cut again.
        if (whereSeen) {
            run.MemoLines.push_back(line);
            afterWhere += line + "\n";
            take(line);
            continue;
        }
        // Searched in upper case, so a small "where" is found too, while the pieces are cut from
        // the line as it was typed.
        const size_t at = UpperCase(line).find("WHERE");
        if (at == std::string::npos) {
            run.MemoLines.push_back(line);
            take(line);
            continue;
        }
        whereSeen = true;
        // A line that begins with WHERE has nothing before it, and no empty line is made for that.
        if (at > 0) {
            run.MemoLines.push_back(line.substr(0, at));
            take(line.substr(0, at));
        }
        run.MemoLines.push_back(line.substr(at));
        afterWhere += line.substr(at) + "\n";
        take(line.substr(at));
    }
    // Parameters are looked for only from WHERE on. The newline added to each line keeps the last
    // word of one from running into the first of the next.
    run.HasParameters = HasSqlParameters(afterWhere);
    return run;
}

std::string FreeSqlFileName(const std::string& base)
{
    // Counts up from 0 to the first unused name: with orders_0.sql present, the base orders_ gives
    // orders_1.sql. The file is not created here.
    for (int n = 0;; ++n) {
        const std::string name = base + std::to_string(n) + ".sql";
        if (!fs::exists(name))
            return name;
    }
}

// ---- The builder form -------------------------------------------------------------------------

namespace {

constexpr int kClientWidth = 620;
constexpr int kMargin = 8;
constexpr int kSideColumn = 116;  // the buttons right of the SQL text
constexpr int kMemoTop = 124;
constexpr int kMemoHeight = 110;
constexpr int kMinMemoHeight = 80;
// The SQL box's top 124, its least height 80 and the gap of 5 below it.
constexpr int kMinClientHeight = 209;
constexpr int kTablePanelHeight = 200;
constexpr int kValueLimit = 1000;
// How long an attribute chosen by keys stays chosen before its values are read.
constexpr int kValuesSettleMs = 400;

constexpr TNavButtonSet kTableButtons =
    NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel, nbRefresh});

const char* const kSqlFilter = "Dotaz SQL|*.sql|Všechny soubory|*.*";

QListWidgetItem* SelectedItem(const QListWidget* list)
{
    // Goes by the selection, not the current row, which may remain after the selection was
    // cleared. The answer is null when nothing is selected.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void CopyToClipboard(const QListWidget* list)
{
    // With nothing selected the clipboard keeps its content.
    if (const QListWidgetItem* item = SelectedItem(list))
        QGuiApplication::clipboard()->setText(item->text());
}

std::string WithoutExtension(const std::string& fileName)
{
    const fs::path path(fileName);
    // Removes the last extension only: data/orders.dbf gives data/orders. A name without one is
    // returned exactly as written.
    return path.has_extension() ? fs::path(path).replace_extension().string() : fileName;
}

std::string WithTrailingSlash(const std::string& folder)
{
    // An empty folder stays empty; with a slash added it would become the root directory.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Why the input rows name no property: the dialog edits no object.
constexpr const char* kPartOfCondition = "a part of the condition the arrow adds, read when it is added";
constexpr const char* kReadForSql = "read when the SQL text is made";

}  // namespace

const TControlTable& FormSetQueryTable()
{
    using K = TControlKind;
    // 620 - 116 = 504. FormResize reaches the same place as the box's left edge 8 plus its width
    // 488 plus the margin 8, so a change of these sizes has to keep both sums equal.
    constexpr int kSide = kClientWidth - kSideColumn;  // right of the SQL text, where FormResize keeps them
    static const TControlTable table{
        .Name = "FormSetQuery",
        .Caption = "Konstrukce dotazu",
        .DesignClient = {kClientWidth, kMemoTop + kMemoHeight + 5},
        .Rows = {
            {.Kind = K::Label, .Name = "Lbl510", .Caption = "Attributes", .Place = {8, 4, 130, 14}},
            {.Kind = K::Label, .Name = "Lbl560", .Caption = "Values", .Place = {222, 4, 170, 14}},
            {.Kind = K::Label, .Name = "Lbl530", .Caption = "Conditions", .Place = {400, 4, 212, 14}},
            {.Kind = K::ListBox, .Name = "ListFields", .Caption = "Attributes", .Place = {8, 20, 130, 72},
             .Unbound = "picks the field whose values are listed"},
            {.Kind = K::ListBox, .Name = "ListVals", .Caption = "Values", .Place = {222, 20, 170, 72},
             .Unbound = kPartOfCondition},
            {.Kind = K::ListBox, .Name = "ListConds", .Caption = "Conditions", .Place = {400, 20, 212, 72},
             .Unbound = "lists the conditions added; its menu edits them"},
            {.Kind = K::ComboBox, .Name = "CBoper", .Caption = "Operator", .Place = {144, 20, 72, 22},
             .Unbound = kPartOfCondition},
            {.Kind = K::RadioButton, .Name = "RB_Number", .Caption = "N", .Place = {144, 45, 36, 20},
             .Unbound = kPartOfCondition},
            {.Kind = K::RadioButton, .Name = "RB_Character", .Caption = "C", .Place = {180, 45, 36, 20},
             .Unbound = kPartOfCondition},
            {.Kind = K::Button, .Name = "BtnConds", .Caption = "->", .Place = {144, 68, 24, 24}},
            {.Kind = K::ToolButton, .Name = "BtnParamCond", .Caption = "P", .Place = {170, 68, 22, 24}},
            {.Kind = K::ToolButton, .Name = "BtnRelation", .Caption = "R", .Place = {194, 68, 22, 24}},
            {.Kind = K::Label, .Name = "Lbl550", .Caption = "Field list", .Place = {8, 101, 60, 14}},
            {.Kind = K::Edit, .Name = "EditQueryFields", .Caption = "Field list", .Place = {70, 98, 250, 22},
             .Unbound = kReadForSql},
            {.Kind = K::ToolButton, .Name = "BtnAddAtrib", .Caption = "+", .Place = {324, 98, 22, 22}},
            {.Kind = K::ToolButton, .Name = "BtnMemos", .Caption = "Memo", .Place = {350, 98, 40, 22}, .Hidden = true},
            {.Kind = K::CheckBox, .Name = "CBdistinct", .Caption = "DST", .Place = {396, 100, 46, 18},
             .Unbound = kReadForSql},
            {.Kind = K::Button, .Name = "BtnSQL", .Caption = "SQL", .Place = {446, 98, 40, 22}},
            {.Kind = K::CheckBox, .Name = "CB_RequestLive", .Caption = "editovatelné", .Place = {492, 100, 120, 18},
             .Unbound = "read when the query opens"},
            {.Kind = K::Memo, .Name = "MemoSQL", .Caption = "SQL",
             .Place = {kMargin, kMemoTop, kClientWidth - 2 * kMargin - kSideColumn, kMemoHeight},
             .Unbound = "the query's text, run as it stands"},
            {.Kind = K::Button, .Name = "BtnOK", .Caption = "OK", .Place = {kSide, kMemoTop, kSideColumn - 4, 24}},
            {.Kind = K::Button, .Name = "BtnCancel", .Caption = "Cancel", .Place = {kSide, kMemoTop + 28, kSideColumn - 4, 24}},
            {.Kind = K::Button, .Name = "BtnShowTable", .Caption = "Zobrazit tabulku",
             .Place = {kSide, kMemoTop + 56, kSideColumn - 4, 24}},
            // Laid over the lists while memo conditions are chosen.
            {.Kind = K::Panel, .Name = "PanelMemo", .Accessible = "Memo", .Place = {8, 20, 384, 72}, .Hidden = true,
             .MayOverlap = true},
            {.Kind = K::ListBox, .Name = "ListMemos", .Caption = "Memo", .Place = {0, 0, 200, 72},
             .Parent = "PanelMemo", .Unbound = kPartOfCondition},
            {.Kind = K::RadioButton, .Name = "RBmemo1", .Caption = "NULL", .Place = {206, 4, 90, 18},
             .Parent = "PanelMemo", .Unbound = kPartOfCondition},
            {.Kind = K::RadioButton, .Name = "RBmemo2", .Caption = "not NULL", .Place = {206, 26, 90, 18},
             .Parent = "PanelMemo", .Unbound = kPartOfCondition},
            {.Kind = K::ToolButton, .Name = "BtnMemoClose", .Caption = "Close", .Place = {206, 48, 60, 22},
             .Parent = "PanelMemo"},
            // Below the SQL text, shown on request: the window grows for it.
            {.Kind = K::Panel, .Name = "PanelTable", .Accessible = "Tabulka",
             .Place = {kMargin, 0, kClientWidth - 2 * kMargin, kTablePanelHeight}, .Hidden = true, .MayOverlap = true},
            {.Kind = K::Label, .Name = "Label1", .Caption = "Tabulka", .Place = {0, 4, 46, 14}, .Parent = "PanelTable"},
            {.Kind = K::ComboBox, .Name = "CBtables", .Caption = "Tabulka", .Place = {50, 0, 200, 22},
             .Parent = "PanelTable", .Unbound = "picks the table shown below the query"},
            {.Kind = K::DBNavigator, .Name = "DBNavigator", .Caption = "Navigator", .Place = {260, 0, 240, 24},
             .Parent = "PanelTable"},
            {.Kind = K::DBGrid, .Name = "DBGrid", .Caption = "Tabulka",
             .Place = {0, 28, kClientWidth - 2 * kMargin, kTablePanelHeight - 28}, .Parent = "PanelTable"},
        },
    };
    return table;
}

TFormSetQuery::TFormSetQuery(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), form_(BuildForm(this, FormSetQueryTable()))
{
    setFont(FormFont());
    KeepOnScreen(this);
    // Connect comes last: it needs the widgets and menu actions the other calls make, and filling
    // the controls before it, such as the operator combo, sets off no handler.
    BuildControls();
    BuildMemoPanel();
    BuildTablePanel();
    BuildMenus();
    Connect();
    // DS_table gets no dataset here. TableShown takes that as the table being hidden, so Table can
    // be opened to read its fields without appearing in the grid.
    DS_query.SetDataSet(&Query);
    // A table another program writes is still read here; only a change of it is refused.
    Table.OtherWriters = TDbfOtherWriters::ReadOnly;
    OpenDlg.Filter = kSqlFilter;
    OpenDlg.Title = "Načíst dotaz";

    // Sizes here are of the client area: the window manager adds its own frame.
    resize(kClientWidth, kMemoTop + kMemoHeight + 5);
    setMinimumHeight(kMinClientHeight);
    // The width is the SQL box's as designed, 488. In a window that narrow FormResize leaves the
    // box 488 - 16 - 116 = 356.
    setMinimumWidth(MemoSQL->width());
    // Zero means that no height has been recorded yet, so a resize gives nothing to the SQL box.
    // FormResize then records the first one.
    rememberedHeight_ = 0;
    FormResize(false);
}

TFormSetQuery::~TFormSetQuery()
{
    // Clears the global only when it points to this form; another builder's pointer is left alone.
    if (FormSetQuery == this)
        FormSetQuery = nullptr;
    // The grid and navigator outlive these members (children go last): detach them first.
    DBGrid->SetDataSource(nullptr);
    DBNavigator->SetDataSource(nullptr);
    DS_table.SetDataSet(nullptr);
    DS_query.SetDataSet(nullptr);
    // An exception leaving a destructor would end the program, so each close goes through
    // RunRestore, and on its own.
    RunRestore([this] { Query.Close(); });
    RunRestore([this] { Table.Close(); });
}

void TFormSetQuery::BuildControls()
{
    // The names have to match the rows of FormSetQueryTable, and the widget types their kinds.
    Lbl510 = form_.Get<QLabel>("Lbl510");
    Lbl560 = form_.Get<QLabel>("Lbl560");
    Lbl530 = form_.Get<QLabel>("Lbl530");
    ListFields = form_.Get<QListWidget>("ListFields");
    ListVals = form_.Get<QListWidget>("ListVals");
    ListConds = form_.Get<QListWidget>("ListConds");
    CBoper = form_.Get<QComboBox>("CBoper");
    RB_Number = form_.Get<QRadioButton>("RB_Number");
    RB_Character = form_.Get<QRadioButton>("RB_Character");
    BtnConds = form_.Get<QPushButton>("BtnConds");
    BtnParamCond = form_.Get<QToolButton>("BtnParamCond");
    BtnRelation = form_.Get<QToolButton>("BtnRelation");
    Lbl550 = form_.Get<QLabel>("Lbl550");
    EditQueryFields = form_.Get<QLineEdit>("EditQueryFields");
    BtnAddAtrib = form_.Get<QToolButton>("BtnAddAtrib");
    BtnMemos = form_.Get<QToolButton>("BtnMemos");
    CBdistinct = form_.Get<QCheckBox>("CBdistinct");
    BtnSQL = form_.Get<QPushButton>("BtnSQL");
    CB_RequestLive = form_.Get<QCheckBox>("CB_RequestLive");
    MemoSQL = form_.Get<QPlainTextEdit>("MemoSQL");
    BtnOK = form_.Get<QPushButton>("BtnOK");
    BtnCancel = form_.Get<QPushButton>("BtnCancel");
    BtnShowTable = form_.Get<QPushButton>("BtnShowTable");

    // Filled in list order, so that the combo's index is the operator's value.
    for (const std::string& text : QueryOperatorTexts())
        CBoper->addItem(QText(text));
    CBoper->setCurrentIndex(0);
    // Starts with C, under which values are quoted; ListFieldsClick sets it anew from the field's
    // type.
    RB_Character->setChecked(true);
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mouse events of a text edit arrive at its viewport, so the filter for the double click has
    // to sit there and not on the edit itself.
    MemoSQL->viewport()->installEventFilter(this);
    BtnOK->setEnabled(false);
}

void TFormSetQuery::BuildMemoPanel()
{
    PanelMemo = form_.Get<QFrame>("PanelMemo");
    ListMemos = form_.Get<QListWidget>("ListMemos");
    RBmemo1 = form_.Get<QRadioButton>("RBmemo1");
    RBmemo2 = form_.Get<QRadioButton>("RBmemo2");
    BtnMemoClose = form_.Get<QToolButton>("BtnMemoClose");
    PanelMemo->setAutoFillBackground(true);  // covers the lists it is laid over
    QPalette red = ListMemos->palette();
    red.setColor(QPalette::Text, Qt::red);
    ListMemos->setPalette(red);
    // Radio buttons exclude one another within their parent, so this pair in PanelMemo does not
    // disturb N and C on the form.
    RBmemo2->setChecked(true);
}

void TFormSetQuery::BuildTablePanel()
{
    PanelTable = form_.Get<QFrame>("PanelTable");
    // The one control whose member name differs from its name in the table.
    LblTable = form_.Get<QLabel>("Label1");
    CBtables = form_.Get<QComboBox>("CBtables");
    DBNavigator = form_.Get<TDBNavigator>("DBNavigator");
    DBGrid = form_.Get<TDBGrid>("DBGrid");
    DBNavigator->SetVisibleButtons(kTableButtons);
    DBNavigator->SetDataSource(&DS_table);
    DBGrid->SetDataSource(&DS_table);
}

void TFormSetQuery::BuildMenus()
{
    // The form is the parent of both menus and deletes them. The captions given here stand until
    // ApplyLanguage replaces them; the object names stay the same in any language.
    PopupConds = Named(new QMenu(this), "PopupConds", "Conditions");
    PopEdit = PopupConds->addAction("&Edit");
    PopEdit->setObjectName("PopEdit");
    PopDelete = PopupConds->addAction("&Delete");
    PopDelete->setObjectName("PopDelete");
    PopupQuery = Named(new QMenu(this), "PopupQuery", "SQL");
    PopLoad = PopupQuery->addAction(QString::fromUtf8("&Načíst"));
    PopLoad->setObjectName("PopLoad");
    PopSave = PopupQuery->addAction(QString::fromUtf8("&Uložit"));
    PopSave->setObjectName("PopSave");
    PopOrderBy = PopupQuery->addAction("AddOrderBy");
    PopOrderBy->setObjectName("PopOrderBy");
    // This policy makes the widgets send customContextMenuRequested, which Connect answers. In the
    // SQL box it also replaces the editor's own menu.
    ListConds->setContextMenuPolicy(Qt::CustomContextMenu);
    MemoSQL->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TFormSetQuery::Connect()
{
    connect(ListConds, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupConds->popup(ListConds->viewport()->mapToGlobal(at)); });
    connect(MemoSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupQuery->popup(MemoSQL->mapToGlobal(at)); });
    // The mouse's click only: the list box also says itemClicked for an item reached by keys,
    // which waits below until it stays chosen.
    connect(ListFields, &QAbstractItemView::clicked, this, Guarded(this, &TFormSetQuery::ListFieldsClick));
    // An attribute chosen by keys (arrows, a typed letter) lists its values as a click does, once
    // it stays chosen a moment: walking past attributes reads none of them (the values of a large
    // table take seconds). A click is heard once, on release, and lists at once, as Enter does.
    valuesTimer_ = new QTimer(this);
    valuesTimer_->setSingleShot(true);
    valuesTimer_->setInterval(kValuesSettleMs);
    connect(valuesTimer_, &QTimer::timeout, this, [this] { RunHandler([this] { ListFieldsClick(); }); });
    connect(ListFields, &QListWidget::currentRowChanged, this, [this] {
        // A press of the mouse is left to the clicked signal, and a row change while the list
        // lacks the focus, as when code refills it, starts nothing. start() on a running timer
        // begins the 400 ms anew, so only the last of several quick keys leads to a query.
        if (ListFields->hasFocus() && QGuiApplication::mouseButtons() == Qt::NoButton) valuesTimer_->start();
    });
    ListFields->installEventFilter(this);
    connect(ListFields, &QListWidget::itemDoubleClicked, this, Guarded(this, &TFormSetQuery::ListFieldsDblClick));
    connect(ListVals, &QListWidget::itemDoubleClicked, this, Guarded(this, &TFormSetQuery::ListValsDblClick));
    connect(BtnConds, &QPushButton::clicked, this, Guarded(this, &TFormSetQuery::BtnCondsClick));
    connect(BtnParamCond, &QToolButton::clicked, this, Guarded(this, &TFormSetQuery::BtnParamCondClick));
    connect(BtnRelation, &QToolButton::clicked, this, Guarded(this, &TFormSetQuery::BtnRelationClick));
    connect(BtnAddAtrib, &QToolButton::clicked, this, Guarded(this, &TFormSetQuery::BtnAddAtribClick));
    connect(BtnSQL, &QPushButton::clicked, this, Guarded(this, &TFormSetQuery::BtnSQLClick));
    connect(BtnMemos, &QToolButton::clicked, this, Guarded(this, &TFormSetQuery::BtnMemosClick));
    connect(BtnMemoClose, &QToolButton::clicked, this, Guarded(this, &TFormSetQuery::BtnMemoCloseClick));
    connect(BtnShowTable, &QPushButton::clicked, this, Guarded(this, &TFormSetQuery::BtnShowTableClick));
    connect(MemoSQL, &QPlainTextEdit::textChanged, this, Guarded(this, &TFormSetQuery::MemoSQLChange));
    // This signal also reports changes made by code, so the value list's selection mode follows
    // the operator however it was set.
    connect(CBoper, &QComboBox::currentIndexChanged, this, Guarded(this, &TFormSetQuery::CBoperChange));
    // activated reports only the user's choice. AddTableFields sets the index itself and must not
    // reopen the table through CBtablesChange.
    connect(CBtables, &QComboBox::activated, this, Guarded(this, &TFormSetQuery::CBtablesChange));
    connect(PopEdit, &QAction::triggered, this, Guarded(this, &TFormSetQuery::PopEditClick));
    connect(PopDelete, &QAction::triggered, this, Guarded(this, &TFormSetQuery::PopDeleteClick));
    connect(PopSave, &QAction::triggered, this, Guarded(this, &TFormSetQuery::PopSaveClick));
    connect(PopLoad, &QAction::triggered, this, Guarded(this, &TFormSetQuery::PopLoadClick));
    connect(PopOrderBy, &QAction::triggered, this, Guarded(this, &TFormSetQuery::PopOrderByClick));
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Before ApplyLanguage has loaded the texts, the id itself is shown, such as [510].
std::string TFormSetQuery::Text(int id) const { return lng_ ? lng_->GetText(id) : "[" + std::to_string(id) + "]"; }

void TFormSetQuery::Warn(int id) const { UiServices().ShowWarning(Text(id) + "."); }

void TFormSetQuery::ApplyLanguage(std::uint16_t number)
{
    lng_ = GetLngModule(number, "SetQuery");
    setWindowTitle(QText(Text(1)));
    setAccessibleName(windowTitle());
    const std::pair<QAction*, int> items[] = {{PopDelete, 120}, {PopEdit, 121}, {PopSave, 122}, {PopLoad, 123}, {PopOrderBy, 1015}};
    // The ampersand makes the first letter of the text the menu's access key.
    for (const auto& [action, id] : items)
        action->setText(QText("&" + Text(id)));
    const std::pair<QLabel*, int> labels[] = {{Lbl510, 510}, {Lbl530, 530}, {Lbl550, 550}, {Lbl560, 560}};
    for (const auto& [label, id] : labels)
        SetCaption(label, Text(id));
    SetCaption(CB_RequestLive, Text(540));
    SetCaption(BtnShowTable, Text(90));
    SetCaption(BtnCancel, Text(520));
    const std::pair<QWidget*, int> hints[] = {{BtnRelation, 1060}, {BtnParamCond, 1040}, {BtnAddAtrib, 1010},
                                              {RB_Number, 1050},   {RB_Character, 1030}, {BtnConds, 1020},
                                              {CBdistinct, 1080},  {BtnSQL, 1070}};
    for (const auto& [control, id] : hints) {
        control->setToolTip(QText(Text(id)));
        control->setAccessibleDescription(QText(Text(id)));
    }
    // Works on a copy of the hints, which takes effect when it is handed back below.
    TStringList navigatorHints = DBNavigator->Hints();
    LoadNavigatorHints(number, navigatorHints);
    DBNavigator->SetHints(navigatorHints);
}

void TFormSetQuery::SetDatabaseAndTable(const std::string& databaseName, const std::string& tableName)
{
    Table.SetDatabaseName(databaseName);
    Query.SetDatabaseName(databaseName);
    // AddTableFields appends to these lists, so without clearing them a second call would show the
    // fields of both tables.
    ListFields->clear();
    ListMemos->clear();
    if (!tableName.empty())
        AddTableFields(tableName);
    // AddTableFields leaves the table open. It is closed again here, so the builder starts with
    // the table view off; conditions made for a former table go too.
    Table.Close();
    ListConds->clear();
}

void TFormSetQuery::AddTableFields(const std::string& tableName)
{
    // This name goes into the generated SQL. Choosing another table in the table view does not
    // change it.
    tableName_ = tableName;
    Table.Close();
    Table.SetTableName(tableName);
    Table.FieldDefs().Update();
    Table.Open();
    // The item keeps the name's bytes: a name that is not UTF-8 is shown with stand-ins.
    CBtables->addItem(QText(tableName), QByteArray::fromStdString(tableName));
    CBtables->setCurrentIndex(CBtables->count() - 1);
    for (int i = 0; i < Table.FieldDefs().Count(); ++i) {
        const TFieldDef& def = Table.FieldDefs().Items(i);
        // Attributes and memo fields go to separate lists; a field of any other type appears in
        // neither.
        if (IsAttributeFieldType(def.DataType))
            ListFields->addItem(QText(def.Name));
        else if (def.DataType == ftMemo)
            ListMemos->addItem(QText(def.Name));
    }
    // The button that opens the memo panel is of use only when there is a memo field to choose.
    BtnMemos->setVisible(ListMemos->count() > 0);
}

std::vector<std::string> TFormSetQuery::Conditions() const
{
    std::vector<std::string> conditions;
    for (int row = 0; row < ListConds->count(); ++row)
        conditions.push_back(ListConds->item(row)->text().toStdString());
    return conditions;
}

std::vector<std::string> TFormSetQuery::SqlLines() const
{
    TStringList lines;
    lines.SetText(MemoSQL->toPlainText().toStdString());
    std::vector<std::string> result;
    for (int i = 0; i < lines.Count(); ++i)
        result.push_back(lines[i]);
    return result;
}

void TFormSetQuery::SetSqlLines(const std::vector<std::string>& lines)
{
    std::string text;
    // Newlines go between the lines and not after the last, so reading the lines and writing them
    // back does not add an empty one.
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    // Replaces the whole text and drops the editor's undo history. The change signal then reaches
    // MemoSQLChange, which sets OK.
    MemoSQL->setPlainText(QText(text));
}

void TFormSetQuery::AppendSqlLine(const std::string& line)
{
    std::vector<std::string> lines = SqlLines();
    lines.push_back(line);
    SetSqlLines(lines);
}

std::string TFormSetQuery::SelectedAttribute() const { return SelectedListText(ListFields); }
std::string TFormSetQuery::SelectedMemo() const { return SelectedListText(ListMemos); }
// isHidden() reports the panel's own state; isVisible() would also be false whenever the form
// itself is not on screen.
bool TFormSetQuery::MemoPanelShown() const { return !PanelMemo->isHidden(); }
// Both tests are needed: AddTableFields opens Table without attaching it, and an attached table
// may have failed to open.
bool TFormSetQuery::TableShown() const { return DS_table.DataSet() != nullptr && Table.Active(); }

std::vector<std::string> TFormSetQuery::SelectedValues() const
{
    std::vector<std::string> values;
    for (int row = 0; row < ListVals->count(); ++row)
        if (ListVals->item(row)->isSelected())
            values.push_back(ListVals->item(row)->text().toStdString());
    return values;
}

void TFormSetQuery::ListFieldsClick()
{
    // A click or Enter cancels a wait begun by the arrow keys, so the values are not read a second
    // time when it runs out.
    valuesTimer_->stop();
    const std::string field = SelectedAttribute();
    if (field.empty())
        return;
    // Borrows the Query that RunSQL later uses for the user's statement; whatever it held is
    // closed and its text replaced. It is closed again at the end.
    Query.Close();
    Query.SQL().Clear();
    for (const std::string& line : ValueListSql(field, tableName_, Conditions()))
        Query.SQL().Add(line);
    Query.Open();
    FillValueList();
    // Preselects N for a numeric field and C for any other, so that the values are quoted as their
    // type needs. The query must still be open here, since the type comes from its column.
    const bool numeric = Query.FieldCount() > 0 && IsNumericValueType(Query.Fields().Fields(0).DataType());
    (numeric ? RB_Number : RB_Character)->setChecked(true);
    Query.Close();
}

// Past the first thousand values the user is asked once whether to read the rest; No stops there.
void TFormSetQuery::FillValueList()
{
    ListVals->clear();
    if (Query.FieldCount() == 0)
        return;
    const TField& field = Query.Fields().Fields(0);
    QStringList texts;  // added in one go: item by item, a list of 200,000 values takes long
    for (Query.First(); !Query.Eof(); Query.Next()) {
        texts << QText(ValueListText(field));
        // The test is for equality, so the question comes once. At value 1000 the list is empty
        // and texts holds 1000; afterwards the list holds 1000 and the sum has gone past the
        // limit.
        if (ListVals->count() + texts.size() != kValueLimit) continue;
        ListVals->addItems(texts);  // the values asked about stand in the list
        texts.clear();
        if (!UiServices().AskYesNo("More then " + std::to_string(kValueLimit) + " values in the list. Continue?")) break;
    }
    // Adds what was gathered since the question, or the complete list when it stayed below the
    // limit. After No there is nothing left to add.
    ListVals->addItems(texts);
}

void TFormSetQuery::AddCondition(const TConditionResult& result)
{
    // A text id comes first, then a ready message, then the condition itself. A result with none
    // of the three changes nothing.
    if (result.Warning != 0)
        Warn(result.Warning);
    else if (!result.Problem.empty())
        UiServices().ShowWarning(result.Problem);
    else if (!result.Condition.empty())
        ListConds->addItem(QText(result.Condition));
}

void TFormSetQuery::BtnCondsClick()
{
    // The open memo panel covers the attributes and values, so the arrow then takes its condition
    // from the memo list. The operator, N and C play no part in it.
    if (MemoPanelShown()) {
        const std::string memo = SelectedMemo();
        AddCondition(memo.empty() ? TConditionResult{"", 70} : TConditionResult{MemoCondition(memo, RBmemo1->isChecked())});
        return;
    }
    const auto op = static_cast<TQueryOperator>(CBoper->currentIndex());
    AddCondition(ValueCondition(SelectedAttribute(), op, SelectedValues(), RB_Character->isChecked()));
}

void TFormSetQuery::BtnParamCondClick()
{
    AddCondition(ParamCondition(SelectedAttribute(), static_cast<TQueryOperator>(CBoper->currentIndex())));
}

void TFormSetQuery::BtnRelationClick()
{
    TStringList fields;
    // The relation dialog is offered every attribute in the list, whether selected or not.
    for (int row = 0; row < ListFields->count(); ++row)
        fields.Add(ListFields->item(row)->text().toStdString());
    std::string condition;
    if (AskRelation(fields, condition))
        ListConds->addItem(QText(condition));
}

void TFormSetQuery::BtnAddAtribClick()
{
    // The plus button follows the same rule as the arrow: while the memo panel is open, the name
    // comes from the memo list.
    const std::string name = MemoPanelShown() ? SelectedMemo() : SelectedAttribute();
    if (name.empty())
        return;
    EditQueryFields->setText(QText(AddedToFieldList(EditQueryFields->text().toStdString(), name)));
}

void TFormSetQuery::BtnSQLClick()
{
    const std::string fieldList = EditQueryFields->text().toStdString();
    if (fieldList.empty())
        return Warn(30);
    // Replaces the whole SQL text, including changes typed by hand since it was last made.
    SetSqlLines(QuerySqlText(fieldList, CBdistinct->isChecked(), tableName_, Conditions()));
}

void TFormSetQuery::MemoSQLDblClick()
{
    const std::string fieldList = EditQueryFields->text().toStdString();
    if (fieldList.empty())
        return Warn(30);
    // The template takes the field list and table alone, leaving out DISTINCT and the conditions
    // gathered; it too replaces the whole text.
    SetSqlLines(TemplateSqlText(fieldList, tableName_));
}

void TFormSetQuery::MemoSQLChange() { BtnOK->setEnabled(!SqlLines().empty()); }

void TFormSetQuery::CBoperChange()
{
    const int op = CBoper->currentIndex();
    // BETWEEN and IN use several values, so the list lets more than one be selected for them; the
    // other operators get a single selection.
    const bool several = op == qoBetween || op == qoIn;
    ListVals->setSelectionMode(several ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TFormSetQuery::PopEditClick()
{
    QListWidgetItem* item = SelectedItem(ListConds);
    if (!item)
        return;
    const std::string condition = item->text().toStdString();
    std::string answer = condition;
    // Cancelling or leaving the text as it was changes nothing.
    if (!UiServices().InputQuery(Text(80), "", answer) || answer == condition)
        return;
    // An emptied answer removes the condition; deleting an item also takes it out of its list.
    if (answer.empty())
        delete item;
    else
        item->setText(QText(answer));
}

void TFormSetQuery::PopDeleteClick()
{
    // Deleting the null pointer returned for an empty selection does nothing.
    delete SelectedItem(ListConds);
}

void TFormSetQuery::PopSaveClick()
{
    TStringList lines;
    for (const std::string& line : SqlLines())
        lines.Add(line);
    // What Load would refuse is not saved.
    const std::uintmax_t size = Utf8ToAnsi(lines.Text()).size();
    // The size is measured in the ANSI code page, not in the UTF-8 of the form. The shift by 20
    // turns bytes into megabytes for the message: 1048576 >> 20 is 1.
    if (size > MaxSqlFileBytes)
        throw EInOutError("The query is " + std::to_string(size) + " bytes long; a saved query of more than " +
                          std::to_string(MaxSqlFileBytes >> 20) + " MB could not be loaded again, so it was not saved.");
    std::string base = WithoutExtension(tableName_);
    // The folder is asked for only when the table's name has none; otherwise the query is saved
    // beside the table. Cancelling the question leaves the name without a folder, which puts the
    // file into the current directory.
    if (base.find('/') == std::string::npos && base.find('\\') == std::string::npos) {
        std::string folder = fs::current_path().string();
        if (UiServices().SelectDirectory("Select directory", folder))
            base = WithTrailingSlash(folder) + base;
    }
    // The table orders.dbf gives orders_0.sql, or the next free number.
    const std::string fileName = FreeSqlFileName(base + "_");
    lines.SaveToFile(fileName);
    // The full path is shown, since the name may be relative to the current directory.
    UiServices().ShowInformation(Text(100) + " " + fs::absolute(fileName).lexically_normal().string());
}

namespace {
// A query holds no NUL character: NUL bytes in a file without a byte-order mark are the other
// halves of UTF-16 characters, in the byte order that reads as more plain ASCII (SQL's words).
std::string SqlFileText(const std::string& fileName, const std::string& bytes)
{
    const bool marked = bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
    // Text with a mark, or without any NUL, needs no guess and is converted directly.
    if (marked || bytes.find('\0') == std::string::npos) return TextBytesToUtf8(bytes);
    std::string best;
    std::ptrdiff_t bestAscii = -1;
    // UTF-16 uses two bytes a unit, so an odd number of bytes rules it out and leads to the
    // exception.
    if (bytes.size() % 2 == 0)
        for (const char* mark : {"\xFF\xFE", "\xFE\xFF"}) {
            // Putting a mark in front makes the converter read the bytes in that order,
            // little-endian first.
            std::string text = TextBytesToUtf8(mark + bytes);
            // An order that yields a NUL or the replacement character U+FFFD, here as its UTF-8
            // bytes, did not fit the bytes.
            if (text.find('\0') != std::string::npos || text.find("\xEF\xBF\xBD") != std::string::npos) continue;
            const std::ptrdiff_t ascii = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
            // The bytes 53 00 45 00 read as "SE" in little-endian order, with two ASCII
            // characters, and as two non-ASCII characters in the other, so the first wins. On a
            // tie the order tried first stays. Starting from -1 lets even a text without any ASCII
            // be accepted.
            if (ascii > bestAscii) best = std::move(text), bestAscii = ascii;
        }
    if (bestAscii >= 0) return best;
    throw EInOutError("The query file " + fileName +
                      " holds NUL bytes and is no UTF-16 text either: it is not text in UTF-8, UTF-16 or the code page " +
                      std::to_string(ProgramCodePage()) + ", and was not loaded.");
}
}  // namespace

std::vector<std::string> LoadSqlFile(const std::string& fileName)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(fileName, error);
    // The size is tested before the file is read, so an oversized one never comes into memory. A
    // size that cannot be found out is let through, and the reading that follows has to deal with
    // the file.
    if (!error && size > MaxSqlFileBytes)
        throw EInOutError("The query file " + fileName + " is " + std::to_string(size) + " bytes long; a saved query of more than " +
                          std::to_string(MaxSqlFileBytes >> 20) + " MB is not loaded.");
    // Read as the text import reads a file: UTF-8 and UTF-16 with their marks, else the code page.
    TStringList lines;
    lines.SetText(SqlFileText(fileName, ReadFileWhole(fileName)));
    std::vector<std::string> loaded;
    for (int i = 0; i < lines.Count(); ++i)
        loaded.push_back(lines[i]);
    return loaded;
}

void TFormSetQuery::PopLoadClick()
{
    if (!UiServices().OpenFileDialog(OpenDlg))
        return;
    // LoadSqlFile throws before the box is touched, so a file that is refused leaves the present
    // text in place.
    SetSqlLines(LoadSqlFile(OpenDlg.FileName));
}

void TFormSetQuery::PopOrderByClick() { AppendSqlLine(OrderByLine(SelectedAttribute())); }

void TFormSetQuery::ListFieldsDblClick() { CopyToClipboard(ListFields); }
void TFormSetQuery::ListValsDblClick() { CopyToClipboard(ListVals); }

void TFormSetQuery::BtnMemosClick()
{
    // Nothing stays selected under the panel, so P pressed meanwhile finds no attribute and warns.
    ListFields->clearSelection();
    PanelMemo->move(PanelMemo->x(), ListFields->y());
    PanelMemo->show();
    // Brings the panel to the front of its siblings, over the lists it shares the place with.
    PanelMemo->raise();
    BtnMemos->hide();
}

void TFormSetQuery::BtnMemoCloseClick()
{
    // The button comes back in exchange for the panel; the two are never both shown by these
    // handlers.
    ListMemos->clearSelection();
    PanelMemo->hide();
    BtnMemos->show();
}

void TFormSetQuery::BtnShowTableClick()
{
    if (TableShown()) {
        Table.Close();
        DS_table.SetDataSet(nullptr);
        SetCaption(BtnShowTable, Text(90));
    } else {
        // Attached first, then opened: if opening throws, the table is not active and TableShown
        // still answers false.
        DS_table.SetDataSet(&Table);
        Table.Open();
        SetCaption(BtnShowTable, Text(40));
    }
    // Shows or hides the panel and fits the window's height to it.
    FormResize(false);
}

void TFormSetQuery::CBtablesChange()
{
    Table.Close();
    // The bytes stored with the item are used, not its shown text, which may differ for a name
    // that is not UTF-8. The generated SQL goes on using tableName_.
    Table.SetTableName(CBtables->currentData().toByteArray().toStdString());
    Table.Open();
}

void TFormSetQuery::FormResize(bool byUser)
{
    // The resize() below can bring a resize event that calls this method again; the flag ends that
    // second call at once.
    if (layingOut_)
        return;
    layingOut_ = true;
    const int client = width();
    // The user's change of height goes to the SQL box alone. From 239 dragged to 269, a box of 110
    // becomes 140; dragged to 209 it becomes 80, its least height.
    if (byUser && rememberedHeight_ > 0)
        MemoSQL->resize(MemoSQL->width(), std::max(kMinMemoHeight, MemoSQL->height() + height() - rememberedHeight_));
    MemoSQL->resize(std::max(kMinMemoHeight, client - 2 * kMargin - kSideColumn), MemoSQL->height());
    const int side = MemoSQL->x() + MemoSQL->width() + kMargin;
    for (QPushButton* button : {BtnOK, BtnCancel, BtnShowTable})
        button->move(side, button->y());
    // The panel's place follows from the box's new height, so it has to be worked out after the
    // box is resized.
    const int panelTop = MemoSQL->y() + MemoSQL->height() + 5;
    PanelTable->setGeometry(kMargin, panelTop, client - 2 * kMargin, kTablePanelHeight);
    DBGrid->resize(PanelTable->width(), DBGrid->height());
    PanelTable->setVisible(TableShown());
    // The window's height is derived from its content: with a box of 110 it is 124 + 110 + 5 =
    // 239, or 439 with the table shown.
    resize(client, panelTop + (TableShown() ? kTablePanelHeight : 0));
    // Recorded after the form's own resize, so that the next drag is measured from this layout and
    // the table panel's height is not taken for a drag.
    rememberedHeight_ = height();
    layingOut_ = false;
}

void TFormSetQuery::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Events caused by FormResize itself are stopped by its flag; the rest are treated as the
    // user's.
    FormResize(true);
}

bool TFormSetQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MemoSQL->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        RunHandler([this] { MemoSQLDblClick(); });
        // The event ends here, so the double click does not also select a word.
        return true;
    }
    // Enter on an attribute lists its values, not a condition without one.
    if (watched == ListFields && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunHandler([this] { ListFieldsClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The SQL box holds text: a table name whose bytes are not UTF-8 stands there with U+FFFD in
// place of those bytes, which no one types. The query runs on the file's own name.
std::string TFormSetQuery::WithTableNameBytes(std::string line) const
{
    const std::string shown = QText(tableName_).toStdString();
    // For a name in valid UTF-8 the two are equal and the line needs no change.
    if (shown == tableName_) return line;
    // The search goes on behind the bytes just put in, whose length can differ from the shown
    // name's: a single stray byte is shown as the three bytes of U+FFFD.
    for (size_t at = line.find(shown); at != std::string::npos; at = line.find(shown, at + tableName_.size()))
        line.replace(at, shown.size(), tableName_);
    return line;
}

bool TFormSetQuery::RunSQL()
{
    Query.Close();
    Query.SQL().Clear();
    // Cleared first, so that a query with parameters, which also answers false, does not carry the
    // reason of an earlier failure.
    failureReason_.clear();
    const TSqlRunText run = SqlRunText(SqlLines());
    // The box is rewritten only when the cut at WHERE changed something, which otherwise spares
    // the cursor and the undo history.
    if (run.MemoLines != SqlLines())
        SetSqlLines(run.MemoLines);
    for (const std::string& line : run.QueryLines)
        Query.SQL().Add(WithTableNameBytes(line));
    try {
        if (run.HasParameters) {
            Query.Prepare();  // kept for use elsewhere; a query with parameters never opens here
            return false;
        }
        // Has to be set before the query is opened, which is when it is read.
        Query.RequestLive = CB_RequestLive->isChecked();
        Query.Open();
    } catch (const std::exception& error) {
        failureReason_ = error.what();  // the builder asks whether to return to it, and says why
        return false;
    }
    return Query.Active();
}

// ---- Running the builder ----------------------------------------------------------------------

const char* const kQueryFoundNoRecords = "The query found no records; OK returns to the query builder.";

namespace {
// A dialog without owner comes up centred on the screen.
bool ShowBuilder(TFormSetQuery& form) { return form.exec() == QDialog::Accepted; }

int Cancelled()
{
    // The query and table are closed by the destructor. The -1 tells the caller that there is no
    // form left to read from.
    delete FormSetQuery;
    FormSetQuery = nullptr;
    return -1;
}
}  // namespace

int ExecuteQueryBuilder(const std::string& databaseName, const std::string& tableName, const TStringList* sqlLines,
                        std::uint16_t language, bool autoRun, std::string& fieldList)
{
    // Made without a parent, so nothing deletes it by itself: a cancelled run does, and after a
    // successful one the caller passes it to ReleaseQueryBuilder.
    FormSetQuery = new TFormSetQuery;
    return RunQueryBuilder(databaseName, tableName, sqlLines, language, autoRun, fieldList);
}

int RunQueryBuilder(const std::string& databaseName, const std::string& tableName, const TStringList* sqlLines,
                    std::uint16_t language, bool autoRun, std::string& fieldList)
{
    TFormSetQuery& form = *FormSetQuery;
    form.ApplyLanguage(language);
    form.SetDatabaseAndTable(databaseName, tableName);
    form.EditQueryFields->setText(QText(fieldList));
    if (sqlLines) {
        std::vector<std::string> lines;
        for (int i = 0; i < sqlLines->Count(); ++i)
            lines.push_back((*sqlLines)[i]);
        form.SetSqlLines(lines);
    }
    // Comes after SetSqlLines, whose change signal sets the button too. A given text enables OK at
    // the start even when it has no lines.
    form.BtnOK->setEnabled(sqlLines != nullptr);
    // With autoRun and a given text the dialog is skipped and the query runs at once; it appears
    // later only if the user chooses to return to it.
    bool confirmed = autoRun && form.BtnOK->isEnabled() ? true : ShowBuilder(form);
    // A table view left open by the user is closed before the query runs.
    form.Table.Close();
    // Cancelling the dialog, or declining to return to it after a failure, ends with -1. A query
    // with records, or an empty one the user keeps, leaves the loop with the form alive.
    while (true) {
        if (!confirmed)
            return Cancelled();
        if (form.RunSQL()) {
            // A query that finds nothing opens no window: the user hears so and may change it.
            if (form.Query.RecordCount() > 0 ||
                UiServices().MessageDlg(kQueryFoundNoRecords, TMsgDlgType::mtInformation, mbOKCancel) != mrOk)
                break;
        } else {
            // The reason is empty for a query with parameters, which was prepared but not opened;
            // the message then has its first line alone.
            const std::string reason = form.FailureReason();
            if (UiServices().MessageDlg(form.Text(20) + "." + (reason.empty() ? "" : "\n" + reason), TMsgDlgType::mtWarning,
                                        mbOKCancel) != mrOk)
                return Cancelled();
        }
        confirmed = ShowBuilder(form);
    }
    // Written back only on success, so a cancelled builder leaves the caller's field list as it
    // was.
    fieldList = form.EditQueryFields->text().toStdString();
    return form.Query.Active() ? form.Query.RecordCount() : 0;
}

void ReleaseQueryBuilder(QObject* builder)
{
    // The cast gives null for a null pointer or an object of another class, and the call then does
    // nothing.
    auto* form = qobject_cast<TFormSetQuery*>(builder);
    if (!form)
        return;
    if (form->Query.Active())
        form->Query.Close();
    // The destructor also clears FormSetQuery when it points to this form, so the pointer does not
    // outlast it.
    delete form;
}
