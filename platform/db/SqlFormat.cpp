/*
 * Puts a checking callback in place of printf() and format() on the caller's connection. Each call
 * scans the format with its arguments read as integers. If that passes, it binds the original
 * values to a prepared SELECT on an in-memory connection and hands the single result back. The
 * callback reaches that connection and its statements, kept by argument count, through a raw
 * pointer to Impl, so Impl has to outlive every call made on db.
 */
#include "platform/db/SqlFormat.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "platform/db/DbError.h"

namespace {

constexpr const char* kFlags = "-+ #!0,";

// Digits of a width or precision, saturated well above any length bound.
long long ReadNumber(const char*& p)
{
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // The cap keeps value * 10 far from overflowing however many digits the format has.
        value = std::min(value * 10 + (*p - '0'), 1LL << 40);
        ++p;
    }
    return value;
}

}  // namespace

bool FormatExceedsLength(const char* format, const std::vector<long long>& arguments, long long maxLength)
{
    size_t next = 0;
    const auto argument = [&]() -> long long {
        const long long value = next < arguments.size() ? arguments[next] : 0;
        ++next;
        // A negative '*' argument counts by its size, so -500 is checked as 500; LLONG_MIN has no
        // positive counterpart and becomes LLONG_MAX.
        return value < 0 ? (value == LLONG_MIN ? LLONG_MAX : -value) : value;
    };
    // Arguments are taken in the order the format uses them: "%*d" with {500, 7} reads 500 as the
    // width and then steps over 7, while "%%" takes none.
    for (const char* p = format; (p = std::strchr(p, '%')) != nullptr;) {
        ++p;
        if (*p == '%') {
            ++p;
            continue;
        }
        while (*p && std::strchr(kFlags, *p)) ++p;
        const long long width = *p == '*' ? (++p, argument()) : ReadNumber(p);
        long long precision = 0;
        if (*p == '.') {
            ++p;
            precision = *p == '*' ? (++p, argument()) : ReadNumber(p);
        }
        while (*p == 'l') ++p;
        // The text ended inside a specification, so there is no conversion left to check.
        if (!*p) break;
        const char conversion = *p++;
        if (width > maxLength || (conversion == 'c' && precision > maxLength)) return true;
        if (conversion != 'n') ++next;  // the converted value
    }
    return false;
}

struct TSqlFormatFunctions::Impl {
    sqlite3* own = nullptr;                    // the private connection that formats
    std::map<int, sqlite3_stmt*> statements;  // "SELECT printf(?1, ..)" by argument count

    ~Impl()
    {
        // Finalized before the close, because sqlite3_close refuses a connection that still has
        // statements. A null entry from a failed prepare does no harm here.
        for (const auto& [count, statement] : statements) sqlite3_finalize(statement);
        sqlite3_close(own);
    }

    sqlite3_stmt* Statement(int count)
    {
        // A reference into the map, so the prepare below fills the entry itself; a failure leaves
        // it null and the next call tries again.
        sqlite3_stmt*& statement = statements[count];
        if (statement) return statement;
        std::string sql = "SELECT printf(";
        for (int i = 1; i <= count; ++i) sql += (i > 1 ? ",?" : "?") + std::to_string(i);
        sql += ")";
        if (sqlite3_prepare_v2(own, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) statement = nullptr;
        return statement;
    }
};

namespace {

void BoundedPrintf(sqlite3_context* context, int count, sqlite3_value** values)
{
    auto* impl = static_cast<TSqlFormatFunctions::Impl*>(sqlite3_user_data(context));
    // A limit of -1 only reads the current value.
    const int maxLength = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    const auto* format = count > 0 ? reinterpret_cast<const char*>(sqlite3_value_text(values[0])) : nullptr;
    if (format) {
        std::vector<long long> arguments;
        for (int i = 1; i < count; ++i) arguments.push_back(sqlite3_value_int64(values[i]));
        if (FormatExceedsLength(format, arguments, maxLength)) return sqlite3_result_null(context);
    }
    sqlite3_stmt* statement = count > 0 ? impl->Statement(count) : nullptr;
    if (!statement) return sqlite3_result_null(context);
    // Set on every call, since the caller's limit may have changed since the last one.
    sqlite3_limit(impl->own, SQLITE_LIMIT_LENGTH, maxLength);
    for (int i = 0; i < count; ++i) sqlite3_bind_value(statement, i + 1, values[i]);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) sqlite3_result_value(context, sqlite3_column_value(statement, 0));
    else if (rc == SQLITE_TOOBIG) sqlite3_result_error_toobig(context);
    else if (rc == SQLITE_NOMEM) sqlite3_result_error_nomem(context);
    else sqlite3_result_error(context, sqlite3_errmsg(impl->own), -1);
    // The statement is used again: binding to it fails until it is reset, and clearing drops the
    // values of this call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

}  // namespace

TSqlFormatFunctions::TSqlFormatFunctions(sqlite3* db) : impl_(std::make_unique<Impl>())
{
    if (sqlite3_open_v2(":memory:", &impl_->own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        DatabaseError("Cannot start the local SQL engine");
    // -1 registers the name for any number of arguments.
    for (const char* name : {"printf", "format"})
        if (sqlite3_create_function_v2(db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, impl_.get(), BoundedPrintf, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            DatabaseError("Cannot start the local SQL engine");
}

TSqlFormatFunctions::~TSqlFormatFunctions() = default;
