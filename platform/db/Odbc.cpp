/*
 * Connects the program to ODBC data sources, from the ini files that define them to tables that
 * can be edited. TOdbcTable loads a whole table into memory on opening, and sends each post or
 * delete as SQL before it changes that copy. The SQL runs through TOdbcConnection, which keeps the
 * statements Execute prepares for reuse and tracks the transaction; once a rollback has failed, it
 * refuses new statements. TOdbcTableDestination puts the replacing and filling of a table into one
 * transaction. TOdbcIniFile edits data-source definitions line by line, and after saving makes the
 * driver manager read them again.
 */
#include "platform/db/Odbc.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/core/DateTime.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

namespace fs = std::filesystem;

namespace {

// ODBC declares its input texts as non-const although it only reads them. The pointer is good as
// long as the string lives, so a temporary may be passed only to a call that is done with it on
// return.
SQLCHAR* Text(const std::string& text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())); }

// Must run before the next ODBC call on the same handle, which replaces the messages. Records are
// numbered from 1, and the loop ends at the first number that yields none.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::string text;
    SQLCHAR state[6];
    SQLCHAR message[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length) == SQL_SUCCESS; ++i)
        text += (text.empty() ? "" : "; ") + std::string(reinterpret_cast<char*>(message));
    return text.empty() ? "no details from the driver" : text;
}

void Check(SQLRETURN result, SQLSMALLINT type, SQLHANDLE handle, const std::string& what)
{
    // SQL_NO_DATA is no error: an UPDATE or DELETE that matches no row returns it. Callers for
    // whom it means the end of the data test for it first.
    if (result == SQL_NO_DATA || SQL_SUCCEEDED(result)) return;
    DatabaseError(what + ": " + Diagnostics(type, handle));
}

// The field type chosen here also decides how TStatement::Value reads the column. Times without a
// date become date-times, and a type not listed is read as text.
TFieldType FieldTypeOf(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return ftMemo;
    case SQL_TINYINT:
    case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_BIT: return ftBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL: return ftFloat;
    case SQL_TYPE_DATE:
    case SQL_DATE: return ftDate;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIME:
    case SQL_TIME: return ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ftBlob;
    default: return ftString;
    }
}

// For a fixed-point column the two numbers change places: NUMERIC(8,2) arrives with size 8 and
// digits 2 and leaves with Size 2 and Precision 8, as TFieldDef defines them.
TOdbcColumn MakeColumn(std::string name, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits)
{
    TOdbcColumn column{std::move(name), FieldTypeOf(sqlType), 0, 0};
    if (column.DataType == ftString) column.Size = int(std::clamp<SQLULEN>(size, 1, 8000));
    // Only a fixed-point column has a width and decimals a value is fitted to; a FLOAT column's
    // size is its binary precision, and its values keep their decimals.
    if (sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL) column.Size = digits, column.Precision = int(size);
    return column;
}

TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts)
{
    TDateTime date = 0;
    // A date that cannot be encoded counts as day 0, which leaves just the time of day.
    if (!TryEncodeDate(ts.year, ts.month, ts.day, date)) date = 0;
    // The fraction is in nanoseconds: 250000000 becomes 250 milliseconds, and anything finer is
    // cut off.
    return date + EncodeTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
}

SQL_TIMESTAMP_STRUCT ToTimestamp(TDateTime value)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    // The way back from milliseconds to nanoseconds: 250 becomes 250000000.
    return SQL_TIMESTAMP_STRUCT{SQLSMALLINT(year), SQLUSMALLINT(month), SQLUSMALLINT(day), SQLUSMALLINT(hour),
                                SQLUSMALLINT(minute), SQLUSMALLINT(second), SQLUINTEGER(msec) * 1000000u};
}

// A parameter's value kept alive from binding to execution.
struct TBoundParam {
    // What ODBC reads beside the value: SQL_NULL_DATA for a null, the length in bytes for a text,
    // and 0 for the types of fixed size, which do not need it.
    SQLLEN indicator = 0;
    long long integer = 0;
    double number = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    std::string text;
};

// Splits at ';', trims each name and drops empty ones, so "A; B;" gives A and B.
std::vector<std::string> IndexFieldList(const std::string& names)
{
    TStringList list;
    list.Delimiter = ';';
    list.StrictDelimiter = true;
    list.SetDelimitedText(names);
    std::vector<std::string> result;
    for (int i = 0; i < list.Count(); ++i)
        if (!Trim(list[i]).empty()) result.push_back(Trim(list[i]));
    return result;
}

}  // namespace

// ---- statements

class TOdbcConnection::TStatement {
public:
    TStatement(TOdbcConnection& connection, const std::string& sql) : sql_(sql)
    {
        // Every statement is made here, so this one test keeps all SQL away from a connection
        // whose rollback failed.
        connection.CheckNotLost();
        ::Check(SQLAllocHandle(SQL_HANDLE_STMT, connection.connection_, &handle_), SQL_HANDLE_DBC,
              connection.connection_, "Cannot create an ODBC statement");
        // An empty text only allocates the handle, for callers that run something directly on it,
        // such as SQLExecDirect or SQLTables.
        if (!sql.empty()) Check(SQLPrepare(handle_, Text(sql), SQL_NTS), "Cannot prepare '" + sql + "'");
    }
    ~TStatement() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
    // A copy would free the same handle a second time.
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    SQLHSTMT Handle() const { return handle_; }

    void Check(SQLRETURN result, const std::string& what) const { ::Check(result, SQL_HANDLE_STMT, handle_, what); }

    void Execute(const std::vector<Variant>& params)
    {
        // A kept statement may still have a cursor open from its last run, and its old bindings
        // point into a vector that is gone. Both must be cleared before new values are bound.
        SQLFreeStmt(handle_, SQL_CLOSE);
        SQLFreeStmt(handle_, SQL_RESET_PARAMS);
        // Sized once and never grown: the driver keeps the addresses of these elements until
        // SQLExecute reads them, and a reallocation would move them.
        std::vector<TBoundParam> bound(params.size());
        for (size_t i = 0; i < params.size(); ++i) Bind(SQLUSMALLINT(i + 1), params[i], bound[i]);
        Check(SQLExecute(handle_), "Cannot run '" + sql_ + "'");
    }

    // Gives -1 when the driver cannot tell the number, which is different from 0 rows.
    long long RowCount() const
    {
        SQLLEN count = -1;
        return SQL_SUCCEEDED(SQLRowCount(handle_, &count)) ? count : -1;
    }

    // A statement without a result set has 0 columns and gives an empty list. ODBC counts columns
    // from 1.
    std::vector<TOdbcColumn> DescribeColumns() const
    {
        SQLSMALLINT count = 0;
        Check(SQLNumResultCols(handle_, &count), "Cannot read the columns of '" + sql_ + "'");
        std::vector<TOdbcColumn> columns;
        for (SQLUSMALLINT c = 1; c <= count; ++c) {
            SQLCHAR name[256];
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            Check(SQLDescribeCol(handle_, c, name, sizeof name, &nameLength, &sqlType, &size, &digits, &nullable),
                  "Cannot read the columns of '" + sql_ + "'");
            columns.push_back(MakeColumn(reinterpret_cast<char*>(name), sqlType, size, digits));
        }
        return columns;
    }

    std::vector<std::vector<Variant>> FetchAll(const std::vector<TOdbcColumn>& columns)
    {
        std::vector<std::vector<Variant>> rows;
        for (;;) {
            const SQLRETURN result = SQLFetch(handle_);
            if (result == SQL_NO_DATA) break;
            Check(result, "Cannot read the rows of '" + sql_ + "'");
            std::vector<Variant> row;
            // Columns are read from left to right, since many drivers let SQLGetData only move
            // forward within a row.
            for (size_t c = 0; c < columns.size(); ++c) row.push_back(Value(SQLUSMALLINT(c + 1), columns[c].DataType));
            rows.push_back(std::move(row));
        }
        // Closes the cursor, so a result already read to its end does not stay open on the
        // connection.
        SQLFreeStmt(handle_, SQL_CLOSE);
        return rows;
    }

private:
    // Copies the value into p and passes addresses inside p to the driver, so p must stay where it
    // is until the statement has run.
    void Bind(SQLUSMALLINT number, const Variant& value, TBoundParam& p)
    {
        // These defaults serve a null, which needs some type although it has no data: a VARCHAR of
        // size 1.
        SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
        SQLULEN size = 1;
        void* data = nullptr;
        SQLLEN length = 0;
        switch (value.Type()) {
        case TVarType::Null: p.indicator = SQL_NULL_DATA; break;
        case TVarType::Integer:
        case TVarType::Boolean:
            p.integer = value.IntegerValue(), cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, size = 19, data = &p.integer;
            break;
        case TVarType::Float:
            p.number = value.FloatValue(), cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, size = 15, data = &p.number;
            break;
        case TVarType::Date:
            p.timestamp = ToTimestamp(value.FloatValue()), cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP;
            // With three decimals of a second, a timestamp written out has 23 characters: 19 up to
            // the seconds, the point and 3 digits.
            size = 23, digits = 3, data = &p.timestamp;
            break;
        case TVarType::String:
            // The indicator gives the length in bytes, so the driver does not look for a
            // terminating zero and a text containing one is passed whole.
            p.text = value.StringValue(), p.indicator = SQLLEN(p.text.size()), data = p.text.data();
            // An empty text still declares size 1, because drivers may refuse a VARCHAR parameter
            // of width 0.
            size = std::max<SQLULEN>(p.text.size(), 1), length = SQLLEN(p.text.size());
            // Long texts are declared as the long type, as a VARCHAR has a length limit in many
            // data sources.
            if (p.text.size() > 4000) sqlType = SQL_LONGVARCHAR;
            break;
        }
        Check(SQLBindParameter(handle_, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, length, &p.indicator),
              "Cannot pass a value to '" + sql_ + "'");
    }

    // Reads one column of the current row in the C type that suits its field type. Whether it is
    // null is known only afterwards, from the indicator, so the value is not used before that
    // test.
    Variant Value(SQLUSMALLINT column, TFieldType type)
    {
        SQLLEN indicator = 0;
        switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
        case ftBoolean: {
            long long value = 0;
            Check(SQLGetData(handle_, column, SQL_C_SBIGINT, &value, 0, &indicator), "Cannot read a value");
            if (indicator == SQL_NULL_DATA) return Variant();
            // A bit is fetched as an integer like the others, and anything but 0 is true.
            return type == ftBoolean ? Variant::Boolean(value != 0) : Variant::Integer(value);
        }
        case ftFloat: {
            double value = 0;
            Check(SQLGetData(handle_, column, SQL_C_DOUBLE, &value, 0, &indicator), "Cannot read a value");
            return indicator == SQL_NULL_DATA ? Variant() : Variant::Float(value);
        }
        case ftDate:
        case ftDateTime: {
            SQL_TIMESTAMP_STRUCT value{};
            Check(SQLGetData(handle_, column, SQL_C_TYPE_TIMESTAMP, &value, sizeof value, &indicator), "Cannot read a value");
            if (indicator == SQL_NULL_DATA) return Variant();
            const TDateTime date = FromTimestamp(value);
            // Pure dates are cut to whole days, in the same way as TDateField stores them.
            return Variant::Date(type == ftDate ? std::floor(date) : date);
        }
        // Strings and memos are read as characters and blobs as raw bytes, which get no
        // terminating zero.
        default: return TextValue(column, type == ftBlob ? SQL_C_BINARY : SQL_C_CHAR);
        }
    }

    // Long texts come in pieces; a character piece ends with a terminating zero.
    Variant TextValue(SQLUSMALLINT column, SQLSMALLINT cType)
    {
        std::string text;
        char piece[4096];
        const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN result = SQLGetData(handle_, column, cType, piece, sizeof piece, &indicator);
            if (result == SQL_NO_DATA) break;
            Check(result, "Cannot read a value");
            if (indicator == SQL_NULL_DATA) return Variant();
            const SQLLEN room = SQLLEN(sizeof piece) - terminator;
            // The indicator tells how much was left before this piece, not how much arrived. A
            // text of 10000 bytes reports 10000, 5905 and 1810, and the pieces added are 4095,
            // 4095 and 1810. With SQL_NO_TOTAL the piece is taken as full.
            const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > room ? room : indicator;
            text.append(piece, size_t(got));
            // Plain success marks the last piece; a piece that was cut returns
            // SQL_SUCCESS_WITH_INFO, and the loop fetches the next one.
            if (result == SQL_SUCCESS) break;
        }
        return Variant::String(std::move(text));
    }

    std::string sql_;
    SQLHSTMT handle_ = nullptr;
};

// ---- connections

namespace {

// What the driver manager's own message hides: which part of a data source is missing.
std::string MissingPart(const std::string& dataSource)
{
    std::string driver;
    const TOdbcIniFile user(OdbcIniPath(TOdbcScope::User));
    const TOdbcIniFile system(OdbcIniPath(TOdbcScope::System));
    // The user's file is asked first and the system's only if that names no driver.
    if (!user.ReadString(dataSource, "Driver", driver) && !system.ReadString(dataSource, "Driver", driver)) {
        if (user.SectionExists(dataSource) || system.SectionExists(dataSource)) return "the data source names no driver";
        return "the data source is defined neither in " + user.Path() + " nor in " + system.Path();
    }
    // A full path can be checked on disk; any other text without ".so" is taken as the name of an
    // installed driver. An empty result means that nothing was found missing, and the caller then
    // shows the driver manager's message alone.
    if (driver.starts_with("/")) return fs::exists(driver) ? "" : "the driver library " + driver + " does not exist";
    if (driver.find(".so") != std::string::npos) return "";  // a library the driver manager looks for itself
    return IsOdbcDriverInstalled(driver) ? "" : "the ODBC driver '" + driver + "' is not installed";
}

}  // namespace

TOdbcConnection::TOdbcConnection(const std::string& dataSource, const std::string& userName, const std::string& password)
    : dataSource_(dataSource)
{
    const std::string what = "Cannot connect to ODBC data source '" + dataSource + "'";
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_)))
        DatabaseError(what + ": the ODBC driver manager cannot be used");
    // The version must be set before a connection handle is allocated; ODBC refuses the allocation
    // otherwise.
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
    const SQLRETURN result = SQLConnect(connection_, Text(dataSource), SQL_NTS, Text(userName), SQL_NTS,
                                        Text(password), SQL_NTS);
    if (!SQL_SUCCEEDED(result)) {
        const std::string reason = MissingPart(dataSource);
        // Read while the connection handle still exists, since freeing it discards its messages.
        const std::string diagnostics = Diagnostics(SQL_HANDLE_DBC, connection_);
        const std::string details = reason.empty() ? diagnostics : reason + " (" + diagnostics + ")";
        // The destructor does not run for a constructor that raises, so both handles are freed
        // here.
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        DatabaseError(what + ": " + details);
    }
    // A data source that does not support quoting reports a blank, which Trim turns into an empty
    // text; QuoteName then leaves names as they are.
    char quote[8] = "";
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(connection_, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)))
        quote_ = Trim(quote);
}

TOdbcConnection::~TOdbcConnection()
{
    // Statement handles belong to the connection, so they are freed before it is disconnected.
    statements_.clear();
    // A transaction never ended, or whose rollback failed, is taken back, never switched to
    // statements of their own (that would commit): one more try, else the data source drops it
    // with the connection.
    if (lost_ || inTransaction_) SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    SQLDisconnect(connection_);
    // The connection was allocated from the environment and has to be freed before it.
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

// Keeps one prepared statement for each SQL text, so a run of inserts is prepared once. The
// reference is good until statements_ is cleared, which a statement without parameters or a
// rollback does.
TOdbcConnection::TStatement& TOdbcConnection::Prepared(const std::string& sql)
{
    auto& statement = statements_[sql];
    if (!statement) {
        try {
            statement = std::make_unique<TStatement>(*this, sql);
        } catch (...) {
            // The lookup above has already made an empty entry; it is removed so that texts which
            // failed to prepare do not pile up.
            statements_.erase(sql);
            throw;
        }
    }
    return *statement;
}

// Raises once TakeBackTransaction has set lost_. Both new statements and new transactions ask this
// first.
void TOdbcConnection::CheckNotLost() const
{
    if (lost_)
        DatabaseError("The changes to " + dataSource_ + " could not be taken back; the connection takes no more work. "
                      "Connect again.");
}

void TOdbcConnection::StartTransaction()
{
    // Transactions do not nest: a second start joins the open one, and the first Commit or
    // Rollback ends it for all.
    if (inTransaction_) return;
    CheckNotLost();
    ::Check(SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
            SQL_HANDLE_DBC, connection_, "Cannot start a transaction on " + dataSource_);
    // Set only after the switch has succeeded; if that raises, the connection still counts as
    // having no transaction.
    inTransaction_ = true;
}

void TOdbcConnection::Commit()
{
    if (!inTransaction_) return;
    const SQLRETURN ended = SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT);
    if (SQL_SUCCEEDED(ended)) {
        inTransaction_ = false;
        // Later statements commit on their own again; without this switch they would silently
        // gather in a new transaction.
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        return;
    }
    // The refused changes are still open on the connection: the statements that came next
    // would join them. They are taken back, and the user reads that they were not written.
    const std::string reason = Diagnostics(SQL_HANDLE_DBC, connection_);
    // The reason had to be read before this, because the rollback runs on the same handle and
    // replaces its messages. The commit raises below whether or not the rollback works.
    TakeBackTransaction();
    DatabaseError("Cannot write the changes to " + dataSource_ + ": " + reason);
}

void TOdbcConnection::Rollback()
{
    if (!inTransaction_) return;
    // TakeBackTransaction makes no further call on the connection after a failed rollback, so its
    // messages can still be read here.
    if (!TakeBackTransaction())
        DatabaseError("Cannot take back the changes to " + dataSource_ + ": " + Diagnostics(SQL_HANDLE_DBC, connection_));
}

bool TOdbcConnection::TakeBackTransaction()
{
    // Cleared whatever the outcome. After a failure lost_ takes its place: another Rollback then
    // returns quietly, while StartTransaction raises.
    inTransaction_ = false;
    statements_.clear();  // a statement still open would hold the changes
    const SQLRETURN ended = SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    // Switched back to statements of their own, the connection would commit what the failed
    // rollback left: it stays in the transaction and takes no more work.
    if (SQL_SUCCEEDED(ended))
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    else
        lost_ = true;
    return SQL_SUCCEEDED(ended);
}

long long TOdbcConnection::Execute(const std::string& sql, const std::vector<Variant>& params)
{
    // Statements without parameters (DDL) are not kept: a table they drop may come back changed.
    if (params.empty()) {
        // Also invalidates references obtained from Prepared, so none may be held across such a
        // call.
        statements_.clear();
        // Run directly and without preparing, on a handle that is freed on return.
        TStatement statement(*this, "");
        statement.Check(SQLExecDirect(statement.Handle(), Text(sql), SQL_NTS), "Cannot run '" + sql + "'");
        return statement.RowCount();
    }
    // With parameters the text stays the same from row to row, so the prepared statement can be
    // reused.
    TStatement& statement = Prepared(sql);
    statement.Execute(params);
    return statement.RowCount();
}

// Returns the whole result in memory. The statement is not kept, so its cursor and handle are gone
// when the caller gets the rows.
TOdbcResult TOdbcConnection::Select(const std::string& sql, const std::vector<Variant>& params)
{
    TStatement statement(*this, sql);
    statement.Execute(params);
    TOdbcResult result;
    // Must come before the rows, because the column types decide how FetchAll reads each value.
    result.Columns = statement.DescribeColumns();
    result.Rows = statement.FetchAll(result.Columns);
    return result;
}

std::vector<TOdbcColumn> TOdbcConnection::Columns(const std::string& tableName)
{
    // No row satisfies 1 = 0, so the result brings the columns and none of the data.
    TStatement statement(*this, "SELECT * FROM " + QuoteName(tableName) + " WHERE 1 = 0");
    statement.Execute({});
    return statement.DescribeColumns();
}

std::vector<std::string> TOdbcConnection::TableNames(bool systemTables)
{
    TStatement statement(*this, "");
    // SQLTables takes the wanted kinds as a list separated by commas. Views are a kind of their
    // own and do not appear.
    const std::string types = systemTables ? "TABLE,SYSTEM TABLE" : "TABLE";
    statement.Check(SQLTables(statement.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, Text(types), SQL_NTS),
                    "Cannot list the tables of ODBC data source '" + dataSource_ + "'");
    const std::vector<TOdbcColumn> columns = statement.DescribeColumns();
    std::vector<std::string> names;
    for (const auto& row : statement.FetchAll(columns)) {
        // SQLTables returns the catalog, the schema and the table name in its first three columns,
        // so the schema is at index 1 and the name at 2. With a schema the entry reads
        // "schema.name".
        const std::string schema = row.size() > 1 ? row[1].StringValue() : "";
        const std::string name = row.size() > 2 ? row[2].StringValue() : "";
        names.push_back(schema.empty() ? name : schema + "." + name);
    }
    // Sorted without regard to case, so "apple" comes before "Banana".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return names;
}

bool TOdbcConnection::TableExists(const std::string& tableName)
{
    for (const std::string& name : TableNames(true)) {
        const size_t dot = name.find('.');
        // A name matches with or without its schema and in any case: "dbo.Orders" is found as
        // "dbo.orders" and as "ORDERS". System tables count as well.
        if (SameText(name, tableName) || (dot != std::string::npos && SameText(name.substr(dot + 1), tableName)))
            return true;
    }
    return false;
}

std::string TOdbcConnection::QuoteName(const std::string& name) const
{
    if (quote_.empty()) return name;
    std::string quoted = quote_;
    // A quote character inside the name is doubled so that it does not end the name early: with
    // the double quote, a"b becomes "a""b".
    for (char c : name) quoted += quote_.size() == 1 && c == quote_[0] ? quote_ + c : std::string(1, c);
    return quoted + quote_;
}

// Opens the database when it is asked for, so callers need not do it first. The connection belongs
// to the database; the caller only borrows it.
TOdbcConnection& OdbcConnectionOf(const std::string& databaseName)
{
    TDatabase* database = Session().FindDatabase(databaseName);
    if (!database) DatabaseError("Unknown database '" + databaseName + "'");
    database->Open();
    // A database may have another kind of connection; the cast then gives null, and the error
    // below names the database.
    auto* connection = dynamic_cast<TOdbcConnection*>(database->Connection());
    if (!connection) DatabaseError("Database '" + databaseName + "' is not an ODBC data source");
    return *connection;
}

void InitializeOdbcModule()
{
    // The user name and password are read when a connection is made, so changing the parameters
    // later has no effect on one that exists.
    RegisterConnectionKind({"ODBC DSN", [](const TDatabase& database, const std::string& dataSource) {
                                return std::make_unique<TOdbcConnection>(dataSource, database.Param("USER NAME"),
                                                                         database.Param("PASSWORD"));
                            }});
}

// ---- tables

TOdbcTable::~TOdbcTable() { CloseDestroying(); }

void TOdbcTable::SetDatabaseName(const std::string& name)
{
    // The names are used afresh for each statement. Changed on an open table, they would send
    // edits of the loaded rows to a different table.
    CheckInactive();
    databaseName_ = name;
}

void TOdbcTable::SetTableName(const std::string& name)
{
    CheckInactive();
    tableName_ = name;
}

std::string TOdbcTable::QuotedTable() const { return Connection().QuoteName(tableName_); }

bool TOdbcTable::Exists() { return Connection().TableExists(tableName_); }

namespace {

// Column types that SQL servers and the file databases alike accept; "" for none.
std::string ColumnType(const TFieldDef& def)
{
    switch (def.DataType) {
    case ftString:
    case ftFixedChar:
    // A string without a stated size gets 255 characters.
    case ftWideString: return "VARCHAR(" + std::to_string(def.Size > 0 ? def.Size : 255) + ")";
    case ftSmallint: return "SMALLINT";
    case ftInteger:
    case ftWord:
    case ftAutoInc: return "INTEGER";
    case ftLargeint: return "BIGINT";
    case ftBoolean: return "BIT";
    case ftFloat:
    case ftCurrency:
    // Currency and BCD become FLOAT too, so their width and decimals are not kept in the new
    // table.
    case ftBCD: return "FLOAT";
    case ftDate: return "DATE";
    case ftTime:
    case ftDateTime: return "DATETIME";
    case ftMemo:
    case ftFmtMemo: return "TEXT";
    // Types without a column type, blobs among them, are left out by CreateTable, and the other
    // columns are still created.
    default: return "";
    }
}

}  // namespace

void TOdbcTable::CreateTable()
{
    CheckInactive();
    TOdbcConnection& connection = Connection();
    std::string columns;
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        const TFieldDef& def = FieldDefs().Items(i);
        const std::string type = ColumnType(def);
        if (!type.empty()) columns += (columns.empty() ? "" : ", ") + connection.QuoteName(def.Name) + " " + type;
    }
    // Checked before the old table is dropped, so definitions that give no column do not cost the
    // existing data.
    if (columns.empty()) DatabaseError("Table '" + tableName_ + "' would have no columns");
    // Dropping and creating are two statements. Only inside a transaction, such as
    // TOdbcTableDestination starts, can the drop be taken back if the create fails, and only where
    // the data source includes such statements in transactions.
    if (Exists()) connection.Execute("DROP TABLE " + QuotedTable());
    connection.Execute("CREATE TABLE " + QuotedTable() + " (" + columns + ")");
}

void TOdbcTable::DefineFields(const std::vector<TOdbcColumn>& columns)
{
    // The old definitions have to go first, or Add would refuse the same names as duplicates.
    FieldDefs().Clear();
    for (const TOdbcColumn& column : columns)
        FieldDefs().Add(column.Name, column.DataType, column.Size).Precision = column.Precision;
}

void TOdbcTable::ReadRows()
{
    // Loaded into a local result first: if the query fails during a refresh, the rows held so far
    // are still there.
    TOdbcResult result = Connection().Select("SELECT * FROM " + QuotedTable());
    DefineFields(result.Columns);
    rows_ = std::move(result.Rows);
    ids_.clear();
    // Each load gives new numbers, and nextId_ goes on counting, so a bookmark from before a
    // refresh matches no row instead of a wrong one.
    for (size_t i = 0; i < rows_.size(); ++i) ids_.push_back(nextId_++);
    // Stands before the first row, where GetFieldData gives null.
    current_ = -1;
}

void TOdbcTable::InternalOpen()
{
    if (tableName_.empty()) DatabaseError("Table name missing");
    ReadRows();
}

void TOdbcTable::InternalClose()
{
    rows_.clear();
    ids_.clear();
    buffer_.clear();
    current_ = -1;
}

// Asks only for the columns, so the definitions of a closed table can be read without loading its
// rows.
void TOdbcTable::InternalInitFieldDefs() { DefineFields(Connection().Columns(tableName_)); }

void TOdbcTable::InternalRefresh() { ReadRows(); }

void TOdbcTable::InternalInitRecord()
{
    // A new record starts with nulls and nothing marked as changed. Columns that stay so are left
    // out of the INSERT, and the data source fills in its defaults.
    buffer_.assign(size_t(FieldCount()), Variant());
    changed_.assign(size_t(FieldCount()), false);
}

void TOdbcTable::InternalEdit()
{
    // Edits a copy. The loaded row keeps its old values until the post, because the UPDATE has to
    // look for those.
    buffer_ = rows_[size_t(current_)];
    changed_.assign(buffer_.size(), false);
}

// "A = ? AND B IS NULL" over the key fields (all fields but memos when there is no key).
std::string TOdbcTable::RowCondition(const std::vector<Variant>& row, std::vector<Variant>& params)
{
    std::vector<int> key;
    // FieldNo counts from 1 and rows from 0. A name in the key list that is not a field raises
    // here.
    for (const std::string& name : IndexFieldList(indexFieldNames_)) key.push_back(FieldByName(name).FieldNo() - 1);
    for (int i = 0; key.empty() && i < FieldCount(); ++i)
        if (!Fields().Fields(i).IsBlob()) key.push_back(i);
    std::string condition;
    for (int column : key) {
        condition += condition.empty() ? "" : " AND ";
        condition += Connection().QuoteName(Fields().Fields(column).FieldName());
        if (row[size_t(column)].IsNull()) {
            // In SQL nothing equals NULL, so "= NULL" would find no row. This form has no mark and
            // therefore adds no parameter.
            condition += " IS NULL";
        } else {
            condition += " = ?";
            // Added behind what the caller has already collected, so that the values stay in the
            // order of the question marks.
            params.push_back(row[size_t(column)]);
        }
    }
    return condition;
}

// Sends the buffer as an INSERT or UPDATE and only then changes the rows in memory, so a refused
// statement leaves them as they were. Returns the position of the posted row.
int TOdbcTable::InternalPost(bool inserting)
{
    TOdbcConnection& connection = Connection();
    std::string names, marks, assignments;
    std::vector<Variant> params;
    for (size_t c = 0; c < buffer_.size(); ++c) {
        // Only columns that were set are written. An insert also skips nulls, leaving the default
        // to the data source, but an update must write them, or a field could not be cleared.
        if (!changed_[c] || (inserting && buffer_[c].IsNull())) continue;
        const std::string name = connection.QuoteName(Fields().Fields(int(c)).FieldName());
        names += (names.empty() ? "" : ", ") + name;
        marks += marks.empty() ? "?" : ", ?";
        assignments += (assignments.empty() ? "" : ", ") + name + " = ?";
        // One value for each mark, in the order of the names; both the VALUES list and the SET
        // list depend on it.
        params.push_back(buffer_[c]);
    }
    if (inserting) {
        // With no column set there is nothing to list, and "() VALUES ()" is not accepted by every
        // data source.
        connection.Execute(names.empty() ? "INSERT INTO " + QuotedTable() + " DEFAULT VALUES"
                                         : "INSERT INTO " + QuotedTable() + " (" + names + ") VALUES (" + marks + ")",
                           params);
        // The row is kept as it was entered, at the end. Values that the data source filled in
        // itself show only after a refresh.
        rows_.push_back(buffer_);
        ids_.push_back(nextId_++);
        return int(rows_.size()) - 1;
    }
    // An edit that set no field sends no statement.
    if (!assignments.empty()) {
        // Uses the loaded row, not the buffer: a changed key field still has its old value in the
        // database. The SET values are already in params, and the WHERE values follow them as
        // their marks do.
        const std::string condition = RowCondition(rows_[size_t(current_)], params);
        connection.Execute("UPDATE " + QuotedTable() + " SET " + assignments + " WHERE " + condition, params);
    }
    rows_[size_t(current_)] = buffer_;
    return current_;
}

// The row leaves the memory only after the data source has accepted the statement. rows_ and ids_
// run in parallel, so both lose the same position.
void TOdbcTable::InternalDelete(int position)
{
    std::vector<Variant> params;
    const std::string condition = RowCondition(rows_[size_t(position)], params);
    Connection().Execute("DELETE FROM " + QuotedTable() + " WHERE " + condition, params);
    rows_.erase(rows_.begin() + position);
    ids_.erase(ids_.begin() + position);
}

// Looks the row up by its number, since its position shifts when rows before it are deleted. A row
// that is gone gives -1.
int TOdbcTable::InternalBookmarkPosition(TBookmark bookmark) const
{
    const auto found = std::find(ids_.begin(), ids_.end(), bookmark);
    return found == ids_.end() ? -1 : int(found - ids_.begin());
}

Variant TOdbcTable::GetFieldData(const TField& field) const
{
    const size_t column = size_t(field.FieldNo() - 1);
    // While a record is being edited or inserted, its fields show the values not yet posted.
    if (ShowsEditBuffer()) return buffer_[column];
    return current_ < 0 ? Variant() : rows_[size_t(current_)][column];
}

void TOdbcTable::SetFieldData(const TField& field, const Variant& value)
{
    const size_t column = size_t(field.FieldNo() - 1);
    buffer_[column] = value;
    // Marked even when the new value equals the old one; such a column is written too.
    changed_[column] = true;
}

void TOdbcTableDestination::Start()
{
    // Forgets the outcome of an earlier move, which DiscardRecreate would otherwise report for
    // this one.
    rolledBack_ = false;
    table_.Connection().StartTransaction();
}

void TOdbcTableDestination::Recreate(TDataSet& source)
{
    // The transaction must be open before the old table is replaced, so that a rollback covers
    // that step as well.
    Start();
    RecreateWithFieldsOf(table_, source);
}

void TOdbcTableDestination::BeginAppends()
{
    // After Recreate the transaction is already open, and the appends join it; only appends to an
    // existing table start one here.
    if (!table_.Connection().InTransaction()) Start();
}

// Commit raises when the data source refuses the changes, after trying to take them back.
void TOdbcTableDestination::EndAppends() { table_.Connection().Commit(); }

void TOdbcTableDestination::CancelAppends()
{
    table_.Connection().Rollback();
    // Reached only if Rollback did not raise, so a failed rollback is not reported as done.
    rolledBack_ = true;
}

// A move that failed before its appends (or after a copy's new table) still holds the
// transaction: the old table comes back.
bool TOdbcTableDestination::DiscardRecreate()
{
    if (table_.Connection().InTransaction()) CancelAppends();
    // Also true when CancelAppends has run before this call; Start sets it back for the next move.
    return rolledBack_;
}

// ---- data-source definitions

std::string OdbcIniPath(TOdbcScope scope)
{
    if (scope == TOdbcScope::User) {
        // ODBCINI names the file itself. Set but empty, it counts as not set.
        if (const char* file = std::getenv("ODBCINI"); file && *file) return file;
        const char* home = std::getenv("HOME");
        return std::string(home ? home : "") + "/.odbc.ini";
    }
    // ODBCSYSINI, in contrast, names a folder, to which the file name is added.
    const char* folder = std::getenv("ODBCSYSINI");
    return (folder && *folder ? std::string(folder) : std::string("/etc")) + "/odbc.ini";
}

std::string OdbcDriverFolder()
{
    // The drivers lie in "odbc" beside the driver manager's own library.
    Dl_info info{};
    // Finds the library in which SQLConnect was loaded: /usr/lib/libodbc.so.2 gives
    // /usr/lib/odbc/. This follows the driver manager really in use, wherever the system keeps it.
    if (dladdr(reinterpret_cast<void*>(&SQLConnect), &info) && info.dli_fname)
        return fs::path(info.dli_fname).parent_path().string() + "/odbc/";
    return "/usr/lib/odbc/";
}

bool IsOdbcDriverInstalled(const std::string& name)
{
    char drivers[16384] = "";
    WORD length = 0;
    // A failed query counts as not installed.
    if (!SQLGetInstalledDrivers(drivers, sizeof drivers, &length)) return false;
    // The names stand one after another, each with a terminating zero, and an empty name ends the
    // list. Each step skips a name and its zero.
    for (const char* driver = drivers; *driver; driver += std::char_traits<char>::length(driver) + 1)
        if (SameText(driver, name)) return true;
    return false;
}

TOdbcIniFile::TOdbcIniFile(std::string path) : path_(std::move(path))
{
    // None yet is an empty one; anything else is read through the shared opener, which refuses a
    // FIFO or a device instead of waiting on it.
    std::error_code missing;
    // The error code keeps this from raising: a path that cannot be examined is treated like a
    // file that is not there.
    if (!fs::exists(path_, missing)) return;
    // Each line keeps its own ending (a CR before the LF, or a stray one of its own), so the
    // lines we don't touch are written back byte for byte; the readers trim it.
    std::istringstream file(ReadFileWhole(path_));
    for (std::string line; std::getline(file, line);) lines_.push_back(line);
    // The first line decides the ending for lines added later, so a file with CR LF endings gets
    // new lines of the same kind.
    if (!lines_.empty() && lines_.front().ends_with('\r')) ending_ = "\r";
}

bool TOdbcIniFile::FileExists() const { return fs::is_regular_file(path_); }

// An existing file must itself be writable. For a new one the folder must exist and be writable,
// and a path without a folder means the current one.
bool TOdbcIniFile::CanWrite() const
{
    if (FileExists()) return ::access(path_.c_str(), W_OK) == 0;
    const fs::path folder = fs::path(path_).parent_path();
    return fs::is_directory(folder.empty() ? "." : folder) && ::access((folder.empty() ? "." : folder.c_str()), W_OK) == 0;
}

namespace {

bool IsSectionLine(const std::string& line) { return Trim(line).starts_with("[") && Trim(line).ends_with("]"); }
// Expects a line that IsSectionLine has accepted, which guarantees the two brackets removed here;
// "[ Sales ]" gives "Sales".
std::string SectionName(const std::string& line)
{
    const std::string text = Trim(line);
    return Trim(text.substr(1, text.size() - 2));
}

}  // namespace

// Case does not matter, and of several sections with the same name the first is used.
int TOdbcIniFile::SectionLine(const std::string& section) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (IsSectionLine(lines_[i]) && SameText(SectionName(lines_[i]), section)) return int(i);
    return -1;
}

// The line after the section's last key line.
int TOdbcIniFile::SectionEnd(int sectionLine) const
{
    // Blank lines at the end of a section stay behind a key inserted here. With the section at 4,
    // keys at 5 and 6 and a blank line at 7, the result is 7, so the new key goes before the blank
    // line. An empty section gives the line after its heading.
    int end = sectionLine + 1;
    for (int i = sectionLine + 1; i < int(lines_.size()) && !IsSectionLine(lines_[size_t(i)]); ++i)
        if (!Trim(lines_[size_t(i)]).empty()) end = i + 1;
    return end;
}

// Searches up to the next section heading and returns the first match. The name is what stands
// before the first '=', so a commented ";Driver = x" is not taken for Driver.
int TOdbcIniFile::KeyLine(int sectionLine, const std::string& key) const
{
    for (int i = sectionLine + 1; i < int(lines_.size()) && !IsSectionLine(lines_[size_t(i)]); ++i) {
        const std::string& line = lines_[size_t(i)];
        const size_t equals = line.find('=');
        if (equals != std::string::npos && SameText(Trim(line.substr(0, equals)), key)) return i;
    }
    return -1;
}

bool TOdbcIniFile::SectionExists(const std::string& section) const { return SectionLine(section) >= 0; }

// Leaves value untouched when the section or the key is missing, so callers must test the result.
bool TOdbcIniFile::ReadString(const std::string& section, const std::string& key, std::string& value) const
{
    const int sectionLine = SectionLine(section);
    const int line = sectionLine < 0 ? -1 : KeyLine(sectionLine, key);
    if (line < 0) return false;
    const std::string& text = lines_[size_t(line)];
    // Cut at the first '=', so the value may contain others. Trim also removes the CR that the
    // line may have kept.
    value = Trim(text.substr(text.find('=') + 1));
    return true;
}

void TOdbcIniFile::AddSection(const std::string& section)
{
    if (SectionExists(section)) return;
    // Separates the new section from the one before by a blank line, unless the file is empty or
    // already ends with one.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back(ending_);
    lines_.push_back("[" + section + "]" + ending_);
}

// Changes only the lines in memory; Save writes them. The check comes before any change, so a
// refused setting leaves no half-made section behind.
void TOdbcIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // A line break would start lines of its own (another data source's keys, say), a ']' end the
    // section name early, a '=' make another key.
    const auto breaks = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
    if (breaks(section) || breaks(key) || breaks(value) || section.find(']') != std::string::npos ||
        key.find('=') != std::string::npos)
        DatabaseError("The ODBC setting [" + section + "] " + key + " cannot be written: a line break, ']' in the section "
                      "or '=' in the name would change other settings");
    // Makes sure that the section exists, so the line number looked up next cannot be -1.
    AddSection(section);
    const int sectionLine = SectionLine(section);
    const std::string line = key + " = " + value + ending_;
    const int existing = KeyLine(sectionLine, key);
    // An existing key is replaced where it stands, which keeps the order of the file and does not
    // leave two lines for one key.
    if (existing >= 0)
        lines_[size_t(existing)] = line;
    else
        lines_.insert(lines_.begin() + SectionEnd(sectionLine), line);
}

namespace {

// The driver manager keeps what it has read of the ini files for the life of the process, and
// forgets it only when something is written through it: a write to a scratch file makes it read
// the data sources afresh, so a data source changed by us is not used with its old values.
void ForgetCachedOdbcSettings()
{
    // mkstemp writes the name it chose over the six X in place, so path must be a string that can
    // be changed.
    std::string path = (fs::temp_directory_path() / "quellbrook-odbc-XXXXXX").string();
    const int file = ::mkstemp(path.data());
    // Without a scratch file the old settings merely stay cached; the save itself has succeeded,
    // so nothing is raised.
    if (file < 0) return;
    ::close(file);
    // What is written does not matter, only that it passes through the driver manager; the file is
    // deleted right after.
    SQLWritePrivateProfileString("Quellbrook", "Refresh", "1", path.c_str());
    ::unlink(path.c_str());
}

}  // namespace

void TOdbcIniFile::Save() const
{
    std::string text;
    // Each line gets back the LF that getline removed, and a last line that had none gains one.
    for (const std::string& line : lines_) text += line + '\n';
    try {
        WriteFileSafely(path_, text);
    } catch (const EFileWriteError& e) {
        DatabaseError("Cannot write the ODBC settings file " + path_ + ": " + e.Reason);
    }
    // Comes after the write, because the driver manager must find the new contents when it reads
    // again. A failed write raises before this point.
    ForgetCachedOdbcSettings();
}
