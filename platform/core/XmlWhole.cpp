#include "platform/core/XmlWhole.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// Invariants: pending_ holds only what follows the last construct scanned whole; depth_ names
// the open elements, innermost last, in open_[0 .. depth_).

namespace {

constexpr std::size_t kIncomplete = std::string::npos;
constexpr std::size_t kLongestReference = 32;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the first of delimiter stands at or after at, or kIncomplete.
std::size_t Find(const char* bytes, std::size_t count, std::size_t at, std::string_view delimiter)
{
    const std::string_view text(bytes, count);
    return text.find(delimiter, at);
}

bool IsReferenceName(std::string_view name)
{
    if (name.empty()) return false;
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        for (const char c : digits)
            if (!(c >= '0' && c <= '9') && !(hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))) return false;
        return true;
    }
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':'))
            return false;
    return true;
}

// A name of an element or attribute ends at white space or at one of ends; these may not stand in it.
bool IsNameCharacter(char c) { return !IsSpace(c) && !std::strchr("<>/=\"'&", c); }

}  // namespace

void TXmlWholeCheck::Add(const char* bytes, std::size_t count)
{
    if (broken_) return;
    if (pending_.empty()) {
        const std::size_t used = Scan(bytes, count);
        pending_.assign(bytes + used, count - used);
        held_ = pending_.size();
        return;
    }
    pending_.append(bytes, count);
    // A construct that goes on over many pieces is scanned again only once the bytes held have
    // doubled, not at every piece: each byte is scanned a few times at most, however small the
    // pieces and however long the construct.
    if (pending_.size() < 2 * held_) return;
    pending_.erase(0, Scan(pending_.data(), pending_.size()));
    held_ = pending_.size();
}

bool TXmlWholeCheck::Whole()
{
    if (broken_) return false;
    if (!pending_.empty() && Scan(pending_.data(), pending_.size()) != pending_.size()) return false;
    pending_.clear();
    return !broken_ && rootSeen_ && depth_ == 0;
}

std::size_t TXmlWholeCheck::Scan(const char* bytes, std::size_t count)
{
    std::size_t at = 0;
    while (at < count && !broken_) {
        const std::size_t next = bytes[at] == '<' ? Markup(bytes, count, at) : Text(bytes, count, at);
        if (next == kIncomplete || next == at) return at;  // text stops short at a reference that goes on
        at = next;
    }
    return broken_ ? count : at;
}

std::size_t TXmlWholeCheck::Text(const char* bytes, std::size_t count, std::size_t at)
{
    const void* tag = std::memchr(bytes + at, '<', count - at);
    const std::size_t end = tag ? std::size_t(static_cast<const char*>(tag) - bytes) : count;
    if (depth_ == 0) {  // around the root only white space
        for (std::size_t i = at; i < end; ++i)
            if (!IsSpace(bytes[i])) return broken_ = true, count;
        return end;
    }
    for (std::size_t i = at; i < end;) {
        const void* amp = std::memchr(bytes + i, '&', end - i);
        if (!amp) break;
        const std::size_t start = std::size_t(static_cast<const char*>(amp) - bytes);
        const void* semicolon = std::memchr(bytes + start, ';', std::min(end - start, kLongestReference));
        if (!semicolon) {
            // The reference may go on in the next piece.
            if (!tag && end - start < kLongestReference) return start;
            return broken_ = true, count;
        }
        const std::size_t stop = std::size_t(static_cast<const char*>(semicolon) - bytes);
        if (!IsReferenceName(std::string_view(bytes + start + 1, stop - start - 1))) return broken_ = true, count;
        i = stop + 1;
    }
    return end;
}

std::size_t TXmlWholeCheck::Markup(const char* bytes, std::size_t count, std::size_t at)
{
    if (count - at < 2) return kIncomplete;
    const std::string_view rest(bytes + at, count - at);
    const auto until = [&](std::string_view opening, std::string_view closing) {
        const std::size_t found = Find(bytes, count, at + opening.size(), closing);
        return found == kIncomplete ? kIncomplete : found + closing.size();
    };
    // Whether rest starts with prefix; kIncomplete when it is too short to tell.
    const auto startsWith = [&](std::string_view prefix) -> int {
        const std::size_t n = std::min(prefix.size(), rest.size());
        if (rest.substr(0, n) != prefix.substr(0, n)) return 0;
        return n == prefix.size() ? 1 : -1;
    };
    switch (bytes[at + 1]) {
    case '?':
        return until("<?", "?>");
    case '!': {
        const int comment = startsWith("<!--");
        if (comment == 1) return until("<!--", "-->");
        const int data = startsWith("<![CDATA[");
        if (data == 1) {
            if (depth_ == 0) return broken_ = true, count;
            return until("<![CDATA[", "]]>");
        }
        if (comment < 0 || data < 0) return kIncomplete;
        return broken_ = true, count;
    }
    case '/': {
        std::size_t i = at + 2;
        while (i < count && IsNameCharacter(bytes[i])) ++i;
        const std::string_view name(bytes + at + 2, i - at - 2);
        while (i < count && IsSpace(bytes[i])) ++i;
        if (i == count) return kIncomplete;
        if (bytes[i] != '>' || depth_ == 0 || open_[depth_ - 1] != name) return broken_ = true, count;
        --depth_;
        return i + 1;
    }
    default:
        return Tag(bytes, count, at);
    }
}

std::size_t TXmlWholeCheck::Tag(const char* bytes, std::size_t count, std::size_t at)
{
    std::size_t i = at + 1;
    while (i < count && IsNameCharacter(bytes[i])) ++i;
    if (i == count) return kIncomplete;
    const std::string_view name(bytes + at + 1, i - at - 1);
    if (name.empty() || (depth_ == 0 && rootSeen_)) return broken_ = true, count;
    for (;;) {
        const std::size_t before = i;
        while (i < count && IsSpace(bytes[i])) ++i;
        if (i == count) return kIncomplete;
        if (bytes[i] == '>' || bytes[i] == '/') {
            const bool empty = bytes[i] == '/';
            if (empty && ++i == count) return kIncomplete;
            if (bytes[i] != '>') return broken_ = true, count;
            rootSeen_ = true;
            if (!empty) {
                if (depth_ == open_.size()) open_.emplace_back();
                open_[depth_++].assign(name);
            }
            return i + 1;
        }
        // An attribute: after the name or the last value's quote only past white space.
        if (i == before) return broken_ = true, count;
        const std::size_t nameStart = i;
        while (i < count && IsNameCharacter(bytes[i])) ++i;
        if (i == nameStart) return broken_ = true, count;
        while (i < count && IsSpace(bytes[i])) ++i;
        if (i == count) return kIncomplete;
        if (bytes[i++] != '=') return broken_ = true, count;
        while (i < count && IsSpace(bytes[i])) ++i;
        if (i == count) return kIncomplete;
        const char quote = bytes[i];
        if (quote != '"' && quote != '\'') return broken_ = true, count;
        const void* close = std::memchr(bytes + i + 1, quote, count - i - 1);
        if (!close) return kIncomplete;
        const std::size_t valueEnd = std::size_t(static_cast<const char*>(close) - bytes);
        if (std::memchr(bytes + i + 1, '<', valueEnd - i - 1)) return broken_ = true, count;
        i = valueEnd + 1;
    }
}
