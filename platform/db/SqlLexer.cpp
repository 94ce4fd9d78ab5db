/*
 * Cuts SQL text into tokens that remember their place in it, and answers questions or makes
 * rewrites from that token list. The rewrites copy everything between the replaced tokens straight
 * from the SQL text by those positions. The tokens must therefore come from the very string passed
 * with them, and a text that a rewrite has changed needs tokenizing again before the next one.
 */
#include "platform/db/SqlLexer.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/db/DbError.h"

namespace {

// Bytes above 127 count as word characters, so a name with multi-byte letters stays one token. The
// cast matters because isalnum is undefined for negative values.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || (c & 0x80); }

// Skips blanks and comments; answers the next position that starts a token.
size_t SkipBlank(const std::string& sql, size_t pos)
{
    while (pos < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[pos]))) ++pos;
        else if (sql.compare(pos, 2, "--") == 0) pos = std::min(sql.find('\n', pos), sql.size());
        else if (sql.compare(pos, 2, "/*") == 0) {
            const size_t end = sql.find("*/", pos + 2);
            if (end == std::string::npos) DatabaseError("SQL syntax error: unterminated comment");
            pos = end + 2;
        } else break;
    }
    return pos;
}

// A quoted token from `pos` (the opening quote); a doubled quote stands for one.
size_t ReadQuoted(const std::string& sql, size_t pos, char close, std::string& value)
{
    for (size_t i = pos + 1; i < sql.size(); ++i) {
        if (sql[i] != close) {
            value += sql[i];
            continue;
        }
        // 'it''s' gives it's. A name in square brackets has no such doubling and ends at the first
        // ']'.
        if (i + 1 < sql.size() && sql[i + 1] == close && close != ']') {
            value += close;
            ++i;
            continue;
        }
        return i + 1;
    }
    DatabaseError("SQL syntax error: unterminated quoted text from position " + std::to_string(pos + 1));
}

size_t ReadWhile(const std::string& sql, size_t pos, bool (*accept)(char))
{
    while (pos < sql.size() && accept(sql[pos])) ++pos;
    return pos;
}

// Takes digits and dots alone, so 1.5e3 becomes the number 1.5 followed by the word e3;
// RewriteWideNumbers relies on this split.
bool IsNumberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }

// Needs pos to be inside the text and on a character that SkipBlank stopped at. Digits are word
// characters too, so the number test has to come before the word test. Whatever fits no branch is
// a symbol of one character: "<=" gives two tokens, and so does a ':' with no name after it.
TSqlToken NextToken(const std::string& sql, size_t pos)
{
    TSqlToken token;
    token.Start = pos;
    const char c = sql[pos];
    size_t end = pos + 1;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
        token.Kind = c == '\'' ? TSqlTokenKind::String : TSqlTokenKind::QuotedName;
        end = ReadQuoted(sql, pos, c == '[' ? ']' : c, token.Value);
    } else if (c == ':' && pos + 1 < sql.size() && IsWordChar(sql[pos + 1])) {
        token.Kind = TSqlTokenKind::Parameter;
        end = ReadWhile(sql, pos + 1, IsWordChar);
        token.Value = sql.substr(pos + 1, end - pos - 1);
    } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && pos + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[pos + 1])))) {
        token.Kind = TSqlTokenKind::Number;
        end = ReadWhile(sql, pos, IsNumberChar);
        token.Value = sql.substr(pos, end - pos);
    } else if (IsWordChar(c)) {
        token.Kind = TSqlTokenKind::Word;
        end = ReadWhile(sql, pos, IsWordChar);
        token.Value = sql.substr(pos, end - pos);
    } else {
        token.Value = std::string(1, c);
    }
    token.Length = end - pos;
    return token;
}

bool IsAggregate(const TSqlToken& token)
{
    static const char* const kAggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT"};
    // Looks at the name alone; the caller checks for the bracket that makes it a call.
    return std::any_of(std::begin(kAggregates), std::end(kAggregates), [&](const char* name) { return token.Is(name); });
}

}  // namespace

std::string IsoDateOfText(const std::string& text)
{
    const TFormatSettings& settings = FormatSettings();
    // Two separators and otherwise only digits are required before parsing, so a text with a time
    // or a month name is turned away here. With '.' as separator and the day first, 31.12.2024
    // gives 2024-12-31.
    if (std::count(text.begin(), text.end(), settings.DateSeparator) != 2) return "";
    if (!std::all_of(text.begin(), text.end(), [&](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == settings.DateSeparator; }))
        return "";
    TDateTime date = 0;
    if (!TryStrToDate(text, date, settings)) return "";
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
    return iso;
}

bool TSqlToken::Is(const char* word) const
{
    // Strings and quoted names never match, so a column written "order" is not taken for the
    // keyword.
    return (Kind == TSqlTokenKind::Word || Kind == TSqlTokenKind::Symbol) && strcasecmp(Value.c_str(), word) == 0;
}

std::vector<TSqlToken> TokenizeSql(const std::string& sql)
{
    std::vector<TSqlToken> tokens;
    // Each token is at least one character long, so the loop moves on every time.
    for (size_t pos = SkipBlank(sql, 0); pos < sql.size(); pos = SkipBlank(sql, pos)) {
        tokens.push_back(NextToken(sql, pos));
        pos += tokens.back().Length;
    }
    return tokens;
}

std::vector<std::string> SqlParameterNames(const std::vector<TSqlToken>& tokens)
{
    std::vector<std::string> names;
    for (const TSqlToken& token : tokens)
        if (token.Kind == TSqlTokenKind::Parameter && std::find(names.begin(), names.end(), token.Value) == names.end())
            names.push_back(token.Value);
    return names;
}

size_t LiveSelectInsertPoint(const std::vector<TSqlToken>& tokens)
{
    // The first token has to be SELECT itself; a statement that opens with WITH is refused.
    if (tokens.empty() || !tokens[0].Is("SELECT")) return std::string::npos;
    static const char* const kBlocking[] = {"DISTINCT", "GROUP", "HAVING", "UNION", "INTERSECT", "EXCEPT", "JOIN", "SELECT", "LIMIT"};
    bool inFrom = false, inOrder = false;
    int depth = 0;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        if (std::any_of(std::begin(kBlocking), std::end(kBlocking), [&](const char* w) { return t.Is(w); })) return std::string::npos;
        // Without the bracket, a word such as count or min is taken as a column name.
        if (IsAggregate(t) && i + 1 < tokens.size() && tokens[i + 1].Is("(")) return std::string::npos;
        if (t.Is("(")) ++depth;
        if (t.Is(")")) --depth;
        if (t.Is("FROM")) inFrom = true;
        // Commas matter only in the table list: "FROM t, u" is refused, while "FROM t ORDER BY a,
        // b" passes because ORDER ends the list.
        if (t.Is("WHERE") || t.Is("ORDER")) inFrom = false;
        inOrder = inOrder || t.Is("ORDER");
        if (inOrder && t.Kind == TSqlTokenKind::Number) return std::string::npos;  // ORDER BY 1 counts result columns
        if (inFrom && depth == 0 && t.Is(",")) return std::string::npos;  // a second table
    }
    // 6 for a text that begins with SELECT, more when blanks or comments come first.
    return tokens[0].Start + tokens[0].Length;
}

std::string RewriteDateLiterals(const std::string& sql, const std::vector<TSqlToken>& tokens)
{
    std::string out;
    // End of the last replaced literal in sql; the text from there on has not been written to out
    // yet.
    size_t copied = 0;
    for (const TSqlToken& token : tokens) {
        if (token.Kind != TSqlTokenKind::String) continue;
        const std::string iso = IsoDateOfText(token.Value);
        if (iso.empty()) continue;
        out.append(sql, copied, token.Start - copied);
        out += "'" + iso + "'";
        copied = token.Start + token.Length;
    }
    out.append(sql, copied, std::string::npos);
    return out;
}

namespace {

size_t SignificantDigits(const std::string& number)
{
    // Leading zeros and the point do not count but trailing zeros do: 0.00120 has 3 digits, and
    // 000 has none.
    const size_t first = number.find_first_not_of("0.");
    return first == std::string::npos ? 0 : size_t(std::count_if(number.begin() + long(first), number.end(), [](char c) { return c != '.'; }));
}

// A '-' before a number is its sign where no value stands before it.
bool IsSignAt(const std::vector<TSqlToken>& tokens, size_t minus)
{
    if (!tokens[minus].Is("-")) return false;
    if (minus == 0) return true;
    const TSqlToken& before = tokens[minus - 1];
    // After '=' or '(' the minus is a sign; after ')' it subtracts.
    if (before.Kind == TSqlTokenKind::Symbol) return !before.Is(")");
    // A number, string, parameter or quoted name is a value, so the minus subtracts. The same goes
    // for a plain word missing from the list below, such as the column in "a - 5".
    if (before.Kind != TSqlTokenKind::Word) return false;
    static const char* const kBeforeAValue[] = {"SELECT", "WHERE", "AND", "OR", "NOT", "WHEN", "THEN", "ELSE", "BETWEEN", "IN", "VALUES",
                                                "SET", "IS", "LIKE", "ON", "HAVING", "BY", "CASE", "DISTINCT", "ALL", "RETURN"};
    return std::any_of(std::begin(kBeforeAValue), std::end(kBeforeAValue), [&](const char* word) { return before.Is(word); });
}

}  // namespace

std::string RewriteWideNumbers(const std::string& sql, const std::vector<TSqlToken>& tokens)
{
    std::string out;
    size_t copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TSqlToken& token = tokens[i];
        // A double keeps any 15 significant digits, so shorter numbers stay as written.
        if (token.Kind != TSqlTokenKind::Number || SignificantDigits(token.Value) <= 15) continue;
        const size_t end = token.Start + token.Length;
        // A word directly against the number is part of it, as an exponent is; quoting the digits
        // alone would tear the two apart.
        if (i + 1 < tokens.size() && tokens[i + 1].Start == end && tokens[i + 1].Kind == TSqlTokenKind::Word) continue;  // 1...5e3
        const bool hasSign = i > 0 && IsSignAt(tokens, i - 1) && tokens[i - 1].Start >= copied;
        // Starting at the sign moves it inside the quotes and drops blanks after it: "= -
        // 1234567890123456" becomes "= '-1234567890123456'". In "a - 1234567890123456" the minus
        // stays outside as an operator.
        const size_t start = hasSign ? tokens[i - 1].Start : token.Start;
        out.append(sql, copied, start - copied);
        out += "'" + std::string(hasSign ? "-" : "") + token.Value + "'";
        copied = end;
    }
    out.append(sql, copied, std::string::npos);
    return out;
}

std::string SqlQuotedName(const std::string& name)
{
    std::string quoted = "\"";
    // The name a"b becomes "a""b", which ReadQuoted turns back into a"b.
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}
