/*
 * Converts one component tree between the binary stream form and its text form, in both
 * directions. BinaryToText walks the bytes once with a cursor and appends text as it goes;
 * TextToBinary is a recursive descent parser that writes tags and values as soon as it has
 * recognised them. Each class mirrors the other's grammar, so a change to one side needs its
 * counterpart on the other. StreamFloatText and ParseStreamFloat are such a pair too: a finite
 * number's text is accepted when parsing it gives the same value back. Both entry points build the
 * whole result in memory, so a malformed input raises before anything reaches the target.
 */
#include "platform/core/ComponentText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/Filer.h"
#include "platform/core/Streams.h"

namespace {

// The fixed layout is padded to this many decimals; a number that needs more is written with an
// exponent instead.
constexpr int kMaxDecimals = 18;

// ---------------------------------------------------------------- float text

std::string ToChars(double value, std::chars_format format)
{
    // A tiny double in fixed form is a zero, a point, some 300 zeros and up to 17 digits, about
    // 330 characters, so this size covers the calls made here.
    char text[400];
    auto r = std::to_chars(text, text + sizeof text, value, format);
    return std::string(text, r.ptr);
}

// Shortest digits of a double in the layout of the text form.
std::string DoubleText(double value)
{
    // Magnitudes from 1e-4 up to 1e15, and zero, get the fixed layout: 0.5 gives "0.5" with one
    // decimal, then 17 zeros. From 1e15 on the exponent form is used, so 1e15 becomes "1E15".
    if (std::fabs(value) < 1e15) {
        std::string fixed = ToChars(value, std::chars_format::fixed);
        std::size_t point = fixed.find('.');
        std::size_t decimals = point == std::string::npos ? 0 : fixed.size() - point - 1;
        // The test on decimals also keeps the subtraction below from wrapping.
        // 0.00012345678901234567 has 20 decimals, so it falls through to "1.2345678901234567E-4".
        if (decimals <= kMaxDecimals && (value == 0 || std::fabs(value) >= 1e-4)) {
            if (point == std::string::npos) fixed += '.';
            return fixed + std::string(kMaxDecimals - decimals, '0');
        }
    }
    std::string text = ToChars(value, std::chars_format::scientific);
    std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    // Going through an integer drops the plus sign and the leading zero that to_chars writes:
    // "e-05" becomes "E-5".
    int exponent = std::stoi(text.substr(e + 1));
    return mantissa + "E" + std::to_string(exponent);
}

std::string FloatSpecial(long double value)
{
    // NaN must be tested first: it compares false with 0 and would otherwise come out as INF.
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Significant digits of a number text, leading and trailing zeros left out.
int SignificantDigits(const char* first, const char* last)
{
    // Sign and point are skipped and the exponent ends the scan. "0.0012300" collects 00012300,
    // whose nonzero span runs from index 3 to 5, so the answer is 3; a text of zeros gives 0.
    std::string digits;
    for (const char* p = first; p != last && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    std::size_t b = digits.find_first_not_of('0');
    if (b == std::string::npos) return 0;
    std::size_t e = digits.find_last_not_of('0');
    return static_cast<int>(e - b + 1);
}

// Whether value's decimal expansion ends after its first digits significant digits.
bool ExactlyDecimal(long double value, int digits)
{
    // Prints 60 digits after the point and requires a zero in each place past the first digits
    // ones. 0.5 with one digit passes; the binary value nearest to 0.1 fails, because its
    // expansion goes on after the 1.
    char text[128];
    auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 60);
    int seen = 0;
    for (const char* p = text; p != r.ptr && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (++seen > digits && *p != '0') return false;
    }
    return true;
}

}  // namespace

std::string StreamFloatText(long double value)
{
    if (!std::isfinite(value)) return FloatSpecial(value);
    auto asDouble = static_cast<double>(value);
    // The double layout is tried first but has to survive parsing. With a 64-bit mantissa in long
    // double, 2^63 prints as 9.223372036854776E18, which the wider format holds exactly as a
    // different number, so the text is refused and the loop below supplies more digits.
    if (static_cast<long double>(asDouble) == value) {
        std::string text = DoubleText(asDouble);
        if (ParseStreamFloat(text) == value) return text;
    }
    // More digits until the text reads back as exactly this value.
    for (int precision : {20, 25, 30, 40, 70}) {
        // The precision counts digits after the point. Each candidate is stripped of trailing
        // zeros and parsed back, and the first that gives exactly this value is used, so 2^63 ends
        // as 9.223372036854775808E18.
        char text[512];
        auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, precision);
        std::string s(text, r.ptr);
        std::size_t e = s.find('e');
        // The search starts before the 'e' so that zeros of the exponent are left alone. When it
        // stops on the point, the point goes as well: "2.000e+10" leaves the mantissa "2".
        std::size_t last = s.find_last_not_of('0', e - 1);
        std::string mantissa = s.substr(0, s[last] == '.' ? last : last + 1);
        std::string candidate = mantissa + "E" + std::to_string(std::stoi(s.substr(e + 1)));
        if (ParseStreamFloat(candidate) == value) return candidate;
    }
    return FloatSpecial(std::nanl(""));
}

long double ParseStreamFloat(const std::string& number)
{
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
    const char* first = number.data() + (!number.empty() && number[0] == '+' ? 1 : 0);
    const char* last = number.data() + number.size();
    long double wide = 0;
    auto rw = std::from_chars(first, last, wide);
    // The whole text must be used up, so trailing characters are refused just like an empty or
    // out-of-range number.
    if (rw.ec != std::errc() || rw.ptr != last) throw EConvertError("'" + number + "' is not a valid floating point value");
    // 17 significant digits are enough to name any double, so a longer text can only mean a value
    // of the wider format.
    if (SignificantDigits(first, last) > 17) return wide;
    double narrow = 0;
    auto rn = std::from_chars(first, last, narrow);
    if (rn.ec != std::errc()) return wide;  // beyond the range of a double
    // Up to 17 digits name a double, unless the text is exactly a value only the wider format holds.
    if (static_cast<long double>(narrow) == wide || !ExactlyDecimal(wide, SignificantDigits(first, last))) return narrow;
    return wide;
}

namespace {

// ---------------------------------------------------------------- binary -> text

class BinaryToText {
public:
    BinaryToText(std::string_view bytes, const TConvertStep& step) : in_(bytes), step_(step) {}

    // Converts exactly one root object and stops behind it; bytes that follow are left alone and
    // Consumed tells where they start. The result is moved out, so a converter serves one call.
    std::string Convert()
    {
        Need(4);
        if (std::memcmp(in_.data(), kFilerSignature, 4) != 0) Bad("the signature TPF0 is missing");
        pos_ = 4;
        ConvertObject(0);
        return std::move(out_);
    }
    std::size_t Consumed() const { return pos_; }

private:
    [[noreturn]] void Bad(const std::string& detail) { throw EReadError("Invalid stream format: " + detail); }
    void Need(std::size_t n)
    {
        // pos_ stays within the input, so the subtraction cannot wrap, whereas pos_ + n could for
        // a huge n. Each read goes through this check or through Length before it touches the
        // bytes.
        if (n > in_.size() - pos_) throw EReadError("Stream read error: the stream ends inside an object");
    }
    std::uint8_t Byte()
    {
        Need(1);
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    std::uint8_t Peek()
    {
        Need(1);
        return static_cast<std::uint8_t>(in_[pos_]);
    }
    template <class T>
    T Fixed()
    {
        Need(sizeof(T));
        T value;
        // Copied rather than read through a pointer, because a value may start at any address. The
        // bytes are taken in the machine's own order, as TextToBinary::Fixed writes them.
        std::memcpy(&value, in_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    std::string Bytes(std::size_t n)
    {
        Need(n);
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    std::string Str() { return Bytes(Byte()); }
    // Names and identifiers must read back as such from the text.
    std::string Ident(bool allowEmpty = false)
    {
        std::string s = Str();
        // An empty name is allowed for a component without a name and for the end of a set;
        // elsewhere it is an error.
        if (s.empty() && allowEmpty) return s;
        bool ok = !s.empty() && IdentStartChar(s[0]);
        for (char c : s) ok = ok && (IdentStartChar(c) || (c >= '0' && c <= '9') || c == '.');
        if (!ok) Bad("'" + s + "' is not an identifier");
        return s;
    }
    // Ident accepts the same characters as IdentStart and IdentChar of TextToBinary. If this side
    // took more, it would write text that the other side cannot parse.
    static bool IdentStartChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    std::size_t Length(std::size_t unit)
    {
        auto length = Fixed<std::int32_t>();
        if (length < 0) Bad("negative length " + std::to_string(length));
        // The length counts units, and the product is formed in 64 bits so it cannot overflow.
        // Checking against the bytes left comes before anything is allocated, so a false length
        // costs no memory.
        if (static_cast<std::uint64_t>(length) * unit > in_.size() - pos_)
            Bad("length " + std::to_string(length) + " exceeds the " + std::to_string(in_.size() - pos_) + " bytes left");
        return static_cast<std::size_t>(length);
    }
    void Enter()
    {
        // Objects, lists and collections share one depth count, which bounds the recursion. Each
        // Enter is paired with a decrement at the end of its method; an error skips that, but it
        // also ends the conversion.
        if (++depth_ > kMaxStreamDepth) Bad("nesting deeper than " + std::to_string(kMaxStreamDepth) + " levels");
    }
    void Line(int indent, const std::string& text)
    {
        out_.append(static_cast<std::size_t>(indent), ' ');
        out_ += text;
    }
    void NewLine() { out_ += "\r\n"; }
    // One comparison per line written; the step itself every kStepBytes of the source.
    void Progress(std::size_t at)
    {
        // nextStep_ starts at 0, so the first property reports at once. A report at byte 10 sets
        // the next one for the first call at or after byte 65546. An empty step reports nothing.
        if (at < nextStep_ || !step_) return;
        nextStep_ = at + kStepBytes;
        step_(static_cast<std::int64_t>(at), static_cast<std::int64_t>(in_.size()));
    }

    // The caller has already consumed the tag; only the payload is read here, so callers pass
    // Byte() as the argument.
    std::string IntegerText(std::uint8_t tag)
    {
        switch (tag) {
        case vaInt8: return std::to_string(Fixed<std::int8_t>());
        case vaInt16: return std::to_string(Fixed<std::int16_t>());
        case vaInt32: return std::to_string(Fixed<std::int32_t>());
        case vaInt64: return std::to_string(Fixed<std::int64_t>());
        default: Bad("integer value expected");
        }
    }

    void ConvertObject(int indent)
    {
        Enter();
        std::uint8_t flags = 0;
        std::string position;
        // A first byte of 0xF0 or more is a prefix whose low four bits are flags. Any smaller byte
        // is already the length of the class name, which is why it is only peeked at.
        if ((Peek() & 0xF0) == 0xF0) {
            flags = Byte() & 0x0F;
            if (flags & ffChildPos) position = IntegerText(Byte());
        }
        // The text has room for one keyword, so inherited wins when both flags are set.
        std::string keyword = (flags & ffInherited) ? "inherited" : (flags & ffInline) ? "inline" : "object";
        std::string className = Ident();
        std::string name = Ident(true);
        std::string header = keyword + " " + (name.empty() ? "" : name + ": ") + className;
        if (!position.empty()) header += " [" + position + "]";
        Line(indent, header);
        NewLine();
        while (Peek() != vaNull) ConvertProperty(indent + 2);
        // Steps over the marker that stopped the loop. Properties and children each end with their
        // own, and Peek raises at the end of the input, so neither loop can run past the data.
        ++pos_;
        while (Peek() != vaNull) ConvertObject(indent + 2);
        ++pos_;
        Line(indent, "end");
        NewLine();
        --depth_;
    }

    void ConvertProperty(int indent)
    {
        Progress(pos_);
        Line(indent, Ident() + " = ");
        ConvertValue(indent);
        NewLine();
    }

    void ConvertValue(int indent)
    {
        std::uint8_t tag = Byte();
        switch (tag) {
        case vaList: return ConvertList(indent);
        case vaInt8: case vaInt16: case vaInt32: case vaInt64: out_ += IntegerText(tag); return;
        case vaExtended: {
            unsigned char bytes[10];
            // The temporary string from Bytes lives until the end of this statement, long enough
            // for the copy.
            std::memcpy(bytes, Bytes(10).data(), 10);
            out_ += StreamFloatText(ExtendedToLongDouble(bytes));
            return;
        }
        // The suffixes s, c and d let TextToBinary choose the same tag again. A plain vaDouble has
        // none and comes back as vaExtended, with the same value in another form.
        case vaSingle: out_ += SuffixedText(SingleText(Fixed<float>()), "s"); return;
        case vaCurrency: out_ += CurrencyText(Fixed<std::int64_t>()) + "c"; return;
        case vaDate: out_ += SuffixedText(StreamFloatText(Fixed<double>()), "d"); return;
        case vaDouble: out_ += StreamFloatText(Fixed<double>()); return;
        // Strings of all four tags become 16-bit code units first, so the text does not show which
        // tag they had; TextToBinary picks one again from the content and length.
        case vaString: return Quote(ByteUnits(Str()));
        case vaLString: return Quote(ByteUnits(Bytes(Length(1))));
        case vaWString: return Quote(WideUnits(Length(2)));
        case vaUTF8String: return Quote(Utf8Units(Bytes(Length(1))));
        case vaIdent: out_ += Ident(); return;
        case vaFalse: out_ += "False"; return;
        case vaTrue: out_ += "True"; return;
        case vaNil: out_ += "nil"; return;
        case vaBinary: return ConvertBinary(indent);
        case vaSet: return ConvertSet();
        case vaCollection: return ConvertCollection(indent);
        default: Bad("value tag " + std::to_string(tag) + " is not a value");
        }
    }

    void ConvertList(int indent)
    {
        Enter();
        out_ += "(";
        // Each value goes on a line of its own, and the closing bracket follows the last one
        // directly. An empty list gives "()".
        while (Peek() != vaNull) {
            NewLine();
            Line(indent + 2, "");
            ConvertValue(indent + 2);
        }
        ++pos_;
        out_ += ")";
        --depth_;
    }

    void ConvertSet()
    {
        out_ += "[";
        for (bool first = true;; first = false) {
            // A set has no count: its names run until an empty one, which is a single zero length
            // byte.
            std::string name = Ident(true);
            if (name.empty()) break;
            if (!first) out_ += ", ";
            out_ += name;
        }
        out_ += "]";
    }

    void ConvertCollection(int indent)
    {
        Enter();
        out_ += "<";
        while (Peek() != vaNull) {
            NewLine();
            std::string index;
            std::uint8_t tag = Peek();
            // An item may carry an index before its vaList tag. Peek looks at the tag without
            // using it, so an item without an index still finds its vaList in the next statement.
            if (tag == vaInt8 || tag == vaInt16 || tag == vaInt32 || tag == vaInt64) index = " [" + IntegerText(Byte()) + "]";
            if (Byte() != vaList) Bad("collection item expected");
            Line(indent + 2, "item" + index);
            NewLine();
            while (Peek() != vaNull) ConvertProperty(indent + 4);
            ++pos_;
            Line(indent + 2, "end");
        }
        ++pos_;
        out_ += ">";
        --depth_;
    }

    // Long values (a series' points) run to millions of lines: each line is made whole and
    // appended at once.
    void ConvertBinary(int indent)
    {
        static const char hex[] = "0123456789ABCDEF";
        constexpr std::size_t kLineBytes = 32;
        const std::size_t count = Length(1);
        const bool multiLine = count >= kLineBytes;
        // Room for the line break, the indentation and two more spaces. At indent 2 that is 6
        // characters, so a full line is 6 + 64 = 70. Values under 32 bytes stay on the property's
        // line and need none.
        const std::size_t prefix = multiLine ? 2 + static_cast<std::size_t>(indent) + 2 : 0;
        std::string line(prefix + 2 * kLineBytes, ' ');
        if (multiLine) line.replace(0, 2, "\r\n");
        // Two braces, two digits a byte and one prefix a line: 70 bytes at indent 2 take 2 + 140 +
        // 3 * 6 = 160 characters.
        const std::size_t needed = out_.size() + 2 + 2 * count + (count + kLineBytes - 1) / kLineBytes * prefix;
        // Growing to at least double the capacity matters when many binary values follow each
        // other; reserving just the needed size each time would copy all earlier text again for
        // each of them.
        if (needed > out_.capacity()) out_.reserve(std::max(needed, 2 * out_.capacity()));
        out_ += '{';
        const auto* bytes = reinterpret_cast<const unsigned char*>(in_.data() + pos_);
        for (std::size_t i = 0; i < count; i += kLineBytes) {
            if (multiLine) Progress(pos_ + i);
            const std::size_t n = std::min(kLineBytes, count - i);
            // Only the digits are overwritten; the line break and indentation in front of them
            // stay from one round to the next.
            char* digit = line.data() + prefix;
            for (std::size_t k = 0; k < n; ++k) {
                const unsigned char b = bytes[i + k];
                *digit++ = hex[b >> 4];
                *digit++ = hex[b & 15];
            }
            out_.append(line.data(), prefix + 2 * n);
        }
        // The cursor moves after the loop, as the progress calls inside add i to the starting
        // position.
        pos_ += count;
        out_ += '}';
    }

    // Infinities and NaN have no suffixed form; they read back as plain floats.
    static std::string SuffixedText(const std::string& number, const char* suffix)
    {
        return number.back() >= '0' && number.back() <= '9' ? number + suffix : number;
    }

    static std::vector<std::uint32_t> ByteUnits(const std::string& bytes)
    {
        // Reading through unsigned char keeps a byte such as 0xE9 at 233; a signed char would turn
        // into a huge unit.
        return std::vector<std::uint32_t>(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size());
    }
    std::vector<std::uint32_t> WideUnits(std::size_t count)
    {
        std::vector<std::uint32_t> units(count);
        for (auto& unit : units) unit = Fixed<std::uint16_t>();
        return units;
    }
    static std::vector<std::uint32_t> Utf8Units(const std::string& bytes);

    // Printable ASCII in quotes, everything else as #code between the quoted runs.
    void Quote(const std::vector<std::uint32_t>& units)
    {
        if (units.empty()) {
            out_ += "''";
            return;
        }
        bool open = false;
        for (std::uint32_t unit : units) {
            // The apostrophe counts as not plain, so it's is written as 'it'#39's'. Line breaks
            // become codes too, which keeps a string on one line, as the parser demands.
            bool plain = unit >= 32 && unit <= 126 && unit != '\'';
            if (plain != open) out_ += '\'';
            open = plain;
            if (plain) out_ += static_cast<char>(unit);
            else out_ += "#" + std::to_string(unit);
        }
        if (open) out_ += '\'';
    }

    static std::string SingleText(float value)
    {
        if (!std::isfinite(value)) return FloatSpecial(value);
        char text[64];
        // The digits are made from the float itself. Through a double, 0.1f would print as
        // 0.10000000149011612 instead of 0.1. The longest fixed form is around 50 characters, so
        // the buffer holds it.
        auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
        std::string fixed(text, r.ptr);
        std::size_t point = fixed.find('.');
        std::size_t decimals = point == std::string::npos ? 0 : fixed.size() - point - 1;
        if (std::fabs(value) < 1e15f && decimals <= kMaxDecimals && (value == 0 || std::fabs(value) >= 1e-4f)) {
            if (point == std::string::npos) fixed += '.';
            return fixed + std::string(kMaxDecimals - decimals, '0');
        }
        r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
        std::string s(text, r.ptr);
        std::size_t e = s.find('e');
        return s.substr(0, e) + "E" + std::to_string(std::stoi(s.substr(e + 1)));
    }

    static std::string CurrencyText(std::int64_t value)
    {
        bool negative = value < 0;
        // Negated as unsigned, because the lowest 64-bit value has no positive counterpart. The
        // sign is kept apart, since the whole part may be 0: -50 gives 0 and "0050", written as
        // -0.0050.
        auto magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        std::string fraction = std::to_string(magnitude % 10000);
        fraction.insert(0, 4 - fraction.size(), '0');
        return (negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
    }

    static constexpr std::size_t kStepBytes = std::size_t{1} << 16;
    // Both the bytes and the step function are only referred to, so they must outlive the
    // converter.
    std::string_view in_;
    const TConvertStep& step_;
    std::size_t nextStep_ = 0;
    std::size_t pos_ = 0;
    std::string out_;
    int depth_ = 0;
};

std::vector<std::uint32_t> BinaryToText::Utf8Units(const std::string& bytes)
{
    // UTF-8 to UTF-16 code units; a byte that starts no valid sequence stands for itself.
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i < bytes.size();) {
        auto b = static_cast<unsigned char>(bytes[i]);
        // The number of continuation bytes the lead byte asks for. 0xC0, 0xC1 and bytes from 0xF5
        // up start no sequence and get 0, as plain ASCII does.
        int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
        std::uint32_t cp = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : b & 0x1Fu;
        // ASCII has no extra bytes, so it also takes the branch below that passes a byte through
        // as its own unit.
        bool valid = extra > 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= bytes.size()) { valid = false; break; }
            auto c = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Refuses values above the Unicode range, surrogates, and sequences longer than their
        // value needs. Two-byte forms need no such test, because 0xC0 and 0xC1 were excluded as
        // lead bytes.
        if (valid && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)))
            valid = false;
        if (!valid) {
            units.push_back(b);
            // Moves on by one byte only, since the next byte may start a valid sequence.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // Splits the value into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
            // 0xD83D and 0xDE00.
            units.push_back(0xD800 + (cp >> 10));
            units.push_back(0xDC00 + (cp & 0x3FF));
        } else {
            units.push_back(cp);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return units;
}

// ---------------------------------------------------------------- text -> binary

class TextToBinary {
public:
    explicit TextToBinary(const std::string& text) : in_(text) {}

    std::string Convert()
    {
        out_.append(kFilerSignature, 4);
        SkipBlanks();
        ConvertObject();
        SkipBlanks();
        // The text must hold a single object; only blanks may follow it, unlike the binary
        // direction, which stops behind the object.
        if (pos_ < in_.size()) Fail("text after the last 'end'");
        return std::move(out_);
    }

private:
    [[noreturn]] void Fail(const std::string& problem)
    {
        throw EParserError("Line " + std::to_string(line_) + ": " + problem);
    }
    void Enter()
    {
        if (++depth_ > kMaxStreamDepth) Fail("nesting deeper than " + std::to_string(kMaxStreamDepth) + " levels");
    }
    void SkipBlanks()
    {
        while (pos_ < in_.size()) {
            char c = in_[pos_];
            // The one place that counts lines for error messages. Nothing else steps over a line
            // break, since strings may not contain one, and counting only '\n' makes a CR LF pair
            // one line.
            if (c == '\n') ++line_;
            else if (c != ' ' && c != '\t' && c != '\r') break;
            ++pos_;
        }
    }
    char Peek()
    {
        SkipBlanks();
        // The end of the text reads as a zero character, which matches nothing the callers look
        // for, so they run into their own error.
        return pos_ < in_.size() ? in_[pos_] : '\0';
    }
    void Expect(char c)
    {
        if (Peek() != c) Fail(std::string("'") + c + "' expected");
        ++pos_;
    }
    static bool IdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IdentChar(char c) { return IdentStart(c) || (c >= '0' && c <= '9') || c == '.'; }
    static bool Same(const std::string& a, const char* b)
    {
        if (a.size() != std::strlen(b)) return false;
        // Setting bit 0x20 folds the case of ASCII letters. That is enough for comparing
        // identifiers with the keywords used here, but not a general comparison of text.
        for (std::size_t i = 0; i < a.size(); ++i)
            if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
        return true;
    }
    std::string Ident()
    {
        if (!IdentStart(Peek())) Fail("identifier expected");
        std::size_t start = pos_;
        while (pos_ < in_.size() && IdentChar(in_[pos_])) ++pos_;
        return in_.substr(start, pos_ - start);
    }
    // The identifier ahead and whether '=' follows it, without moving.
    std::string LookAhead(bool& assignment)
    {
        SkipBlanks();
        // Peek and Ident may pass line breaks, so the line number is restored together with the
        // position. The '=' test lets a property be called End or Object without being taken for a
        // keyword.
        std::size_t savedPos = pos_;
        int savedLine = line_;
        std::string ident = IdentStart(Peek()) ? Ident() : std::string();
        assignment = Peek() == '=';
        pos_ = savedPos;
        line_ = savedLine;
        return ident;
    }
    void Byte(std::uint8_t b) { out_ += static_cast<char>(b); }
    template <class T>
    void Fixed(T value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out_.append(bytes, sizeof(T));
    }
    void Str(const std::string& s)
    {
        // The length is stored in a single byte.
        if (s.size() > 255) Fail("name longer than 255 characters");
        Byte(static_cast<std::uint8_t>(s.size()));
        out_ += s;
    }
    void Integer(std::int64_t v)
    {
        // Picks the narrowest tag that holds the value: 100 takes one byte, 200 takes two. The
        // width an integer had in an earlier binary stream is therefore not kept.
        if (v >= INT8_MIN && v <= INT8_MAX) { Byte(vaInt8); Fixed(static_cast<std::int8_t>(v)); }
        else if (v >= INT16_MIN && v <= INT16_MAX) { Byte(vaInt16); Fixed(static_cast<std::int16_t>(v)); }
        else if (v >= INT32_MIN && v <= INT32_MAX) { Byte(vaInt32); Fixed(static_cast<std::int32_t>(v)); }
        else { Byte(vaInt64); Fixed(v); }
    }

    void ConvertObject()
    {
        Enter();
        std::string keyword = Ident();
        std::uint8_t flags = Same(keyword, "inherited") ? ffInherited : Same(keyword, "inline") ? ffInline : 0;
        if (!flags && !Same(keyword, "object")) Fail("'object' expected");
        // This word is the component's name if a colon follows and its class otherwise, so "object
        // TButton" has an empty name.
        std::string first = Ident();
        std::string name, className = first;
        if (Peek() == ':') {
            ++pos_;
            name = first;
            className = Ident();
        }
        std::string position;
        std::int64_t index = 0;
        if (Peek() == '[') {
            ++pos_;
            index = ParseInteger();
            Expect(']');
            flags |= ffChildPos;
        }
        // The binary form puts flags and position before the class name, so both are parsed from
        // the text before anything is written.
        if (flags) Byte(0xF0 | flags);
        if (flags & ffChildPos) Integer(index);
        Str(className);
        Str(name);
        for (;;) {
            bool assignment = false;
            std::string ahead = LookAhead(assignment);
            if (ahead.empty()) Fail("property or 'end' expected");
            if (!assignment && IsObjectKeyword(ahead)) break;
            if (!assignment && Same(ahead, "end")) break;
            ConvertProperty();
        }
        // Closes the property list. From here on only child objects are accepted, so a property
        // after the first child is an error.
        Byte(vaNull);
        for (;;) {
            bool assignment = false;
            std::string ahead = LookAhead(assignment);
            if (!assignment && IsObjectKeyword(ahead)) {
                ConvertObject();
                continue;
            }
            if (Same(ahead, "end") && !assignment) break;
            Fail("'end' expected");
        }
        // LookAhead only saw the closing word; this consumes it.
        Ident();
        Byte(vaNull);
        --depth_;
    }
    static bool IsObjectKeyword(const std::string& s) { return Same(s, "object") || Same(s, "inherited") || Same(s, "inline"); }

    void ConvertProperty()
    {
        Str(Ident());
        Expect('=');
        ConvertValue();
    }

    std::int64_t ParseInteger()
    {
        SkipBlanks();
        std::size_t start = pos_;
        if (pos_ < in_.size() && (in_[pos_] == '-' || in_[pos_] == '+')) ++pos_;
        while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') ++pos_;
        std::int64_t v = 0;
        // When no digit follows, the range handed to from_chars is empty or just a sign, and the
        // test below reports it.
        const char* first = in_.data() + start + (in_[start] == '+' ? 1 : 0);
        auto r = std::from_chars(first, in_.data() + pos_, v);
        if (r.ec != std::errc() || r.ptr != in_.data() + pos_) Fail("integer expected");
        return v;
    }

    void ConvertValue()
    {
        char c = Peek();
        if (c == '\'' || c == '#') return ConvertString();
        if (c == '-' || c == '+' || (c >= '0' && c <= '9') || c == '$') return ConvertNumber();
        if (c == '[') return ConvertSet();
        if (c == '(') return ConvertList();
        if (c == '{') return ConvertBinary();
        if (c == '<') return ConvertCollection();
        if (!IdentStart(c)) Fail("value expected");
        std::string ident = Ident();
        // Neither has a digit to start with, so they are caught among the words; a negative
        // infinity arrives at ConvertNumber through its minus sign. They are stored as vaExtended.
        if (Same(ident, "NAN") || Same(ident, "INF")) return WriteExtended(Same(ident, "NAN") ? std::nanl("") : HUGE_VALL);
        if (Same(ident, "True")) return Byte(vaTrue);
        if (Same(ident, "False")) return Byte(vaFalse);
        if (Same(ident, "nil")) return Byte(vaNil);
        // Any other word is kept as an identifier, without a check of what it names.
        Byte(vaIdent);
        Str(ident);
    }

    void WriteExtended(long double value)
    {
        unsigned char bytes[10];
        LongDoubleToExtended(value, bytes);
        Byte(vaExtended);
        out_.append(reinterpret_cast<const char*>(bytes), 10);
    }

    void ConvertNumber()
    {
        std::size_t start = pos_;
        if (in_[pos_] == '-' && pos_ + 1 < in_.size() && IdentStart(in_[pos_ + 1])) {
            ++pos_;
            if (!Same(Ident(), "INF")) Fail("number expected");
            return WriteExtended(-HUGE_VALL);
        }
        if (in_[pos_] == '$') {
            ++pos_;
            std::size_t digits = pos_;
            while (pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) ++pos_;
            std::uint64_t v = 0;
            auto r = std::from_chars(in_.data() + digits, in_.data() + pos_, v, 16);
            if (r.ec != std::errc() || pos_ == digits) Fail("hexadecimal number expected");
            // Hexadecimal is read as a 64-bit pattern, so $FFFFFFFFFFFFFFFF becomes -1 and is
            // stored in one byte.
            return Integer(static_cast<std::int64_t>(v));
        }
        if (in_[pos_] == '-' || in_[pos_] == '+') ++pos_;
        bool isFloat = false;
        auto digits = [&] {
            std::size_t from = pos_;
            while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        bool any = digits();
        if (pos_ < in_.size() && in_[pos_] == '.') {
            ++pos_;
            // digits() has to come first in this expression: with any in front, "1.5" would skip
            // the call and leave the 5 unread.
            any = digits() || any;
            isFloat = true;
        }
        if (!any) Fail("number expected");
        if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < in_.size() && (in_[pos_] == '-' || in_[pos_] == '+')) ++pos_;
            if (!digits()) Fail("exponent expected");
            isFloat = true;
        }
        std::string number = in_.substr(start, pos_ - start);
        // A suffix may follow a number without a point as well: 5s is stored as a single, not as
        // an integer.
        char suffix = pos_ < in_.size() ? static_cast<char>(in_[pos_] | 0x20) : '\0';
        if (suffix == 's' || suffix == 'c' || suffix == 'd') {
            ++pos_;
            return FloatWithSuffix(number, suffix);
        }
        // A word glued to a number, as in 12x, is refused here rather than read as the next item.
        if (pos_ < in_.size() && IdentChar(in_[pos_])) Fail("invalid number");
        if (!isFloat) {
            std::int64_t v = 0;
            const char* first = number.data() + (number[0] == '+' ? 1 : 0);
            auto r = std::from_chars(first, number.data() + number.size(), v);
            // The digits were checked above, so a value outside 64 bits is what remains to fail.
            if (r.ec != std::errc()) Fail("integer out of range");
            return Integer(v);
        }
        Extended(number);
    }

    // Up to 17 significant digits name a double (what our writer produces); more, the wider format.
    void Extended(const std::string& number)
    {
        long double value = 0;
        try {
            value = ParseStreamFloat(number);
        } catch (const EConvertError&) {
            // Raised again as a parser error so that the message carries the line number.
            Fail("number out of range: " + number);
        }
        WriteExtended(value);
    }

    void FloatWithSuffix(const std::string& number, char suffix)
    {
        const char* first = number.data() + (number[0] == '+' ? 1 : 0);
        const char* last = number.data() + number.size();
        if (suffix == 's') {
            float f = 0;
            // Read straight into a float, so the text is rounded once; going through a double
            // could round twice and miss the nearest float.
            auto r = std::from_chars(first, last, f);
            if (r.ec != std::errc()) Fail("number out of range: " + number);
            Byte(vaSingle);
            return Fixed(f);
        }
        if (suffix == 'd') {
            double d = 0;
            auto r = std::from_chars(first, last, d);
            if (r.ec != std::errc()) Fail("number out of range: " + number);
            Byte(vaDate);
            return Fixed(d);
        }
        Byte(vaCurrency);
        Fixed(CurrencyValue(number));
    }

    std::int64_t CurrencyValue(const std::string& number)
    {
        // Exact for up to four decimals; the value is stored times 10000.
        std::size_t point = number.find('.');
        std::string whole = number.substr(0, point);
        std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
        bool negative = !whole.empty() && whole[0] == '-';
        if (!whole.empty() && (whole[0] == '-' || whole[0] == '+')) whole.erase(0, 1);
        if (fraction.size() > 4 || number.find_first_of("eE") != std::string::npos) {
            long double v = 0;
            std::from_chars(number.data() + (number[0] == '+' ? 1 : 0), number.data() + number.size(), v);
            // Too many decimals or an exponent leave the exact path, and the scaled value is
            // rounded: 1.23456 becomes 12345.6 and is stored as 12346.
            long double scaled = std::nearbyint(v * 10000.0L);
            // Written as a negated comparison so that NaN is refused too.
            if (!(std::fabs(scaled) < 9.2e18L)) Fail("currency value out of range");
            return static_cast<std::int64_t>(scaled);
        }
        // Padding makes the fraction count ten-thousandths: 1.5 has the fraction "5000" and gives
        // 1 * 10000 + 5000 = 15000.
        fraction.append(4 - fraction.size(), '0');
        std::int64_t w = 0, f = 0;
        if (!whole.empty() && std::from_chars(whole.data(), whole.data() + whole.size(), w).ec != std::errc()) Fail("currency value out of range");
        std::from_chars(fraction.data(), fraction.data() + fraction.size(), f);
        // Tested before multiplying, because signed overflow is undefined and could not be
        // detected afterwards.
        if (w > (INT64_MAX - f) / 10000) Fail("currency value out of range");
        std::int64_t v = w * 10000 + f;
        return negative ? -v : v;
    }

    void ConvertString()
    {
        std::vector<std::uint32_t> units;
        for (;;) {
            StringPieces(units);
            // A '+' joins strings, also across lines, but only if another string follows it.
            // Otherwise the position goes back to before the plus and the string ends there.
            std::size_t savedPos = pos_;
            int savedLine = line_;
            if (Peek() == '+') {
                ++pos_;
                char c = Peek();
                if (c == '\'' || c == '#') continue;
            }
            pos_ = savedPos;
            line_ = savedLine;
            break;
        }
        bool wide = false;
        // One unit above 255 makes the whole string wide: #8364 needs vaWString, while #233 still
        // fits one byte. The length written for the wide form counts units, not bytes.
        for (std::uint32_t u : units) wide = wide || u > 255;
        if (wide) {
            Byte(vaWString);
            Fixed(static_cast<std::int32_t>(units.size()));
            for (std::uint32_t u : units) Fixed(static_cast<std::uint16_t>(u));
            return;
        }
        std::string bytes(units.begin(), units.end());
        if (bytes.size() <= 255) {
            Byte(vaString);
            Str(bytes);
        } else {
            Byte(vaLString);
            Fixed(static_cast<std::int32_t>(bytes.size()));
            out_ += bytes;
        }
    }

    // Adjacent 'quoted' runs and #codes.
    void StringPieces(std::vector<std::uint32_t>& units)
    {
        // Blanks are skipped only in front of the first piece. After that pieces must touch, so in
        // a list 'a' 'b' stays two values, while 'a'#13'b' is one.
        SkipBlanks();
        while (pos_ < in_.size()) {
            char c = in_[pos_];
            if (c == '\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= in_.size() || in_[pos_] == '\n' || in_[pos_] == '\r') Fail("unterminated string");
                    if (in_[pos_] == '\'') {
                        // Two quotes in a row inside a string stand for one, so 'it''s' yields
                        // it's.
                        if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
                            units.push_back('\'');
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    units.push_back(static_cast<unsigned char>(in_[pos_++]));
                }
            } else if (c == '#') {
                ++pos_;
                std::size_t start = pos_;
                int base = 10;
                if (pos_ < in_.size() && in_[pos_] == '$') {
                    base = 16;
                    start = ++pos_;
                }
                while (pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
                    // isxdigit also accepts A to F, so a decimal code has to stop at a letter by
                    // itself.
                    if (base == 10 && !(in_[pos_] >= '0' && in_[pos_] <= '9')) break;
                    ++pos_;
                }
                std::uint32_t code = 0;
                auto r = std::from_chars(in_.data() + start, in_.data() + pos_, code, base);
                // A unit has 16 bits, so a character beyond that range is written as two codes,
                // one for each surrogate.
                if (r.ec != std::errc() || pos_ == start || code > 0xFFFF) Fail("invalid character code");
                units.push_back(code);
            } else {
                break;
            }
        }
    }

    void ConvertSet()
    {
        ++pos_;
        Byte(vaSet);
        if (Peek() != ']') {
            for (;;) {
                Str(Ident());
                if (Peek() != ',') break;
                ++pos_;
            }
        }
        Expect(']');
        // An empty name ends the set, so "[]" is just the tag and this byte.
        Byte(0);
    }

    void ConvertList()
    {
        ++pos_;
        Enter();
        Byte(vaList);
        while (Peek() != ')') {
            if (pos_ >= in_.size()) Fail("')' expected");
            ConvertValue();
        }
        ++pos_;
        Byte(vaNull);
        --depth_;
    }

    void ConvertBinary()
    {
        ++pos_;
        std::string bytes;
        int nibbles = 0;
        unsigned value = 0;
        for (;;) {
            // Peek skips blanks, so digits may be broken over lines anywhere. At the end of the
            // text it returns a zero character, which fails the digit test and ends the loop with
            // an error.
            char c = Peek();
            if (c == '}') break;
            if (!std::isxdigit(static_cast<unsigned char>(c))) Fail("hexadecimal digit expected");
            ++pos_;
            // Two digits build a byte from the high half down: 4F gives 4, then 4 * 16 + 15 = 79.
            value = (value << 4) | static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            if (++nibbles % 2 == 0) {
                bytes += static_cast<char>(value);
                value = 0;
            }
        }
        if (nibbles % 2) Fail("odd number of hexadecimal digits");
        ++pos_;
        // The length is stored as a signed 32-bit number, so a larger value could not be written.
        if (bytes.size() > INT32_MAX) Fail("binary value too large");
        Byte(vaBinary);
        Fixed(static_cast<std::int32_t>(bytes.size()));
        out_ += bytes;
    }

    void ConvertCollection()
    {
        ++pos_;
        Enter();
        Byte(vaCollection);
        while (Peek() != '>') {
            std::string item = IdentStart(Peek()) ? Ident() : std::string();
            if (!Same(item, "item")) Fail("'item' expected");
            if (Peek() == '[') {
                ++pos_;
                // The index is optional and stands in front of the item's vaList tag, where
                // ConvertCollection of the other class looks for it.
                Integer(ParseInteger());
                Expect(']');
            }
            Byte(vaList);
            for (;;) {
                bool assignment = false;
                std::string ahead = LookAhead(assignment);
                if (ahead.empty()) Fail("property or 'end' expected");
                if (Same(ahead, "end") && !assignment) break;
                ConvertProperty();
            }
            Ident();
            // Ends this item's properties; the marker after the loop ends the collection itself.
            Byte(vaNull);
        }
        ++pos_;
        Byte(vaNull);
        --depth_;
    }

    // Holds a reference, so the text must stay alive and unchanged while the converter is used.
    const std::string& in_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::string out_;
    int depth_ = 0;
};

std::string Remaining(TStream& source)
{
    // A position beyond the end counts as nothing left. The string is then cut to what Read really
    // delivered.
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, source.Size() - source.Position())), '\0');
    bytes.resize(static_cast<std::size_t>(source.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()))));
    return bytes;
}

}  // namespace

void ObjectBinaryToText(TStream& source, TStream& target, const TConvertStep& step)
{
    // Taken before reading, because the copying branch moves the source and the final position is
    // counted from here.
    const std::int64_t start = source.Position();
    // A stream in memory (what a save converts) is read where it lies.
    std::string copied;
    std::string_view bytes;
    if (const auto* memory = dynamic_cast<const TMemoryStream*>(&source)) {
        const std::string& all = memory->Bytes();
        // The start is clamped to the content, because substr throws when it lies beyond the end.
        // The view points into the stream's own bytes, so step must not change the source while
        // the conversion runs.
        bytes = std::string_view(all).substr(std::min(all.size(), static_cast<std::size_t>(std::max<std::int64_t>(0, start))));
    } else {
        copied = Remaining(source);
        bytes = copied;
    }
    BinaryToText converter(bytes, step);
    const std::string text = converter.Convert();
    // Leaves the source right behind the object, even when the copying branch had read on to the
    // end, so whatever follows can be read next.
    source.SetPosition(start + static_cast<std::int64_t>(converter.Consumed()));
    target.WriteString(text);
}

void ObjectTextToBinary(TStream& source, TStream& target)
{
    std::string text = Remaining(source);
    TextToBinary converter(text);
    target.WriteString(converter.Convert());
}
