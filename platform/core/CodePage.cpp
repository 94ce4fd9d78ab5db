/*
 * Converts text between 8-bit code pages and UTF-8, and turns the bytes of a text file into UTF-8.
 * Code pages of one byte per character go through tables, built on first use and kept; the rest go
 * through an iconv converter opened for the call. ConvertCodePage chooses between the two, and
 * AnsiToUtf8 and Utf8ToAnsi call it with the program's code page. TextBytesToUtf8 settles a file's
 * encoding first, by its mark or by testing all its bytes. The loops that step through UTF-8 rely
 * on ValidUtf8Length to find where each character ends.
 */
#include "platform/core/CodePage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <iconv.h>

#include "platform/core/SysUtils.h"

namespace {

constexpr int kDefaultCodePage = 1250;

std::atomic<int> g_programCodePage{0};  // 0: none set, the default

// Writes six bits per trailing byte, the rest in the lead byte: U+010C gives 0xC0 | 4 and 0x80 |
// 0x0C, so C4 8C. The value is not checked, so callers must keep kNone and surrogates out.
void AppendUtf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}


std::string IconvName(int codePage)
{
    switch (codePage) {
    case kUtf8CodePage: return "UTF-8";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    // An unknown number still gets a name here; it is iconv_open that turns it down.
    default: return "CP" + std::to_string(codePage);
    }
}

struct IconvCloser {
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle OpenConverter(int fromCodePage, int toCodePage)
{
    const iconv_t handle = iconv_open(IconvName(toCodePage).c_str(), IconvName(fromCodePage).c_str());
    // iconv_open reports failure as -1, not as null. Made an empty handle here, it can be tested
    // like any pointer and never reaches iconv_close.
    if (handle == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return IconvHandle(handle);
}

// How many bytes to pass over at a character iconv refused: a whole character that has no
// mapping, or one byte of a broken sequence.
size_t BytesToSkip(const char* in, size_t left, bool utf8Source)
{
    // Passing over the whole character gives one '?' for a three-byte character without a mapping,
    // not three.
    const size_t length = utf8Source ? ValidUtf8Length(in, left) : 0;
    return length > 0 ? length : 1;
}

std::string Convert(iconv_t converter, const std::string& text, bool utf8Source)
{
    // Only a first guess at the size; E2BIG below doubles it as often as needed.
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t used = 0;
    while (inLeft > 0) {
        // Worked out anew on each round, because a resize may have moved the buffer; only the
        // offset in used stays good.
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        // iconv moves in and inLeft itself, so after an error they stand at the bytes it refused
        // and what came before is already written.
        const size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (result != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (no mapping or a broken sequence) or EINVAL (cut off at the end)
        if (used == out.size()) out.resize(out.size() * 2);
        out[used++] = '?';
        // With EINVAL the rest is one unfinished character, so all of it goes for a single '?':
        // the UTF-8 bytes 41 E2 82 come out as "A?".
        const size_t skip = errno == EINVAL ? inLeft : BytesToSkip(in, inLeft, utf8Source);
        in += skip;
        inLeft -= skip;
    }
    out.resize(used);
    return out;
}

// A code page of one byte per character as a table both ways. A byte the code page leaves
// without a character stands for the control character of its own number (0x81 <-> U+0081),
// so text read through the table and written back keeps every byte.
struct TByteCodePage {
    // Lies above U+10FFFF, the last Unicode character, so it can't be mistaken for a real one.
    static constexpr char32_t kNone = 0xFFFFFFFF;
    char32_t character[256];
    // The way back, filled by MakeByteCodePage once the characters are final; the functions that
    // make the table before that leave it empty.
    std::unordered_map<char32_t, unsigned char> byte;
};

// The upper halves of the DOS code pages iconv does not know, as differences from code page 437.
struct TByteChange {
    unsigned char byte;
    char32_t character;
};
constexpr TByteChange kKamenicky[] = {  // 895
    {0x80, 0x010C}, {0x81, 0x00FC}, {0x82, 0x00E9}, {0x83, 0x010F}, {0x84, 0x00E4}, {0x85, 0x010E}, {0x86, 0x0164},
    {0x87, 0x010D}, {0x88, 0x011B}, {0x89, 0x011A}, {0x8A, 0x0139}, {0x8B, 0x00CD}, {0x8C, 0x013E}, {0x8D, 0x013A},
    {0x8E, 0x00C4}, {0x8F, 0x00C1}, {0x90, 0x00C9}, {0x91, 0x017E}, {0x92, 0x017D}, {0x93, 0x00F4}, {0x94, 0x00F6},
    {0x95, 0x00D3}, {0x96, 0x016F}, {0x97, 0x00DA}, {0x98, 0x00FD}, {0x99, 0x00D6}, {0x9A, 0x00DC}, {0x9B, 0x0160},
    {0x9C, 0x013D}, {0x9D, 0x00DD}, {0x9E, 0x0158}, {0x9F, 0x0165}, {0xA0, 0x00E1}, {0xA1, 0x00ED}, {0xA2, 0x00F3},
    {0xA3, 0x00FA}, {0xA4, 0x0148}, {0xA5, 0x0147}, {0xA6, 0x016E}, {0xA7, 0x00D4}, {0xA8, 0x0161}, {0xA9, 0x0159},
    {0xAA, 0x0155}, {0xAB, 0x0154}, {0xAC, 0x00BC}, {0xAD, 0x00A7},
};
constexpr TByteChange kMazovia[] = {  // 620
    {0x86, 0x0105}, {0x8D, 0x0107}, {0x8F, 0x0104}, {0x90, 0x0118}, {0x91, 0x0119}, {0x92, 0x0142},
    {0x95, 0x0106}, {0x98, 0x015A}, {0x9C, 0x0141}, {0x9E, 0x015B}, {0xA0, 0x0179}, {0xA1, 0x017B},
    {0xA3, 0x00D3}, {0xA4, 0x0144}, {0xA5, 0x0143}, {0xA6, 0x017A}, {0xA7, 0x017C},
};

// The character of the UTF-8 bytes, kNone unless they are exactly one.
char32_t OneCharacter(const char* utf8, std::size_t size)
{
    const std::size_t length = ValidUtf8Length(utf8, size);
    // A byte that decodes to two characters, or to nothing, counts as having none.
    if (length == 0 || length != size) return TByteCodePage::kNone;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (length == 1) return lead;
    // The shift leaves just the lead byte's own bits: for C4 8C the mask is 0x1F, which gives 4,
    // and (4 << 6) | 0x0C is U+010C.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[k]) & 0x3F);
    return code;
}

// Each byte through iconv alone; null for a code page iconv doesn't know or whose characters
// take more than one byte.
std::unique_ptr<TByteCodePage> ByteCodePageOfIconv(int codePage)
{
    if (codePage == kUtf8CodePage) return nullptr;
    const IconvHandle converter = OpenConverter(codePage, kUtf8CodePage);
    if (!converter) return nullptr;
    auto table = std::make_unique<TByteCodePage>();
    for (int value = 0; value < 256; ++value) {
        char in = static_cast<char>(value);
        char out[16];
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        const auto cd = static_cast<iconv_t>(converter.get());
        // Puts the converter back in its starting state, so that nothing from the byte before
        // affects this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            // EILSEQ leaves only this byte without a character. Another error means that bytes
            // don't stand alone in this code page, so the whole table is given up.
            if (errno != EILSEQ) return nullptr;  // a lead byte waiting for more
            table->character[value] = TByteCodePage::kNone;
            continue;
        }
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // what a composing converter holds back
        table->character[value] = OneCharacter(out, std::size_t(outPtr - out));
    }
    return table;
}

std::unique_ptr<TByteCodePage> OwnByteCodePage(int codePage)
{
    const bool kamenicky = codePage == 895;
    if (!kamenicky && codePage != 620) return nullptr;
    // Bytes the change lists don't name keep their character from 437, so both code pages need
    // iconv to know that one.
    auto table = ByteCodePageOfIconv(437);
    if (!table) return nullptr;
    if (kamenicky)
        for (const TByteChange& change : kKamenicky) table->character[change.byte] = change.character;
    else
        for (const TByteChange& change : kMazovia) table->character[change.byte] = change.character;
    return table;
}

std::unique_ptr<TByteCodePage> MakeByteCodePage(int codePage)
{
    // The own tables come first; null from there means only that iconv is to be asked for the
    // number itself.
    auto table = OwnByteCodePage(codePage);
    if (!table) table = ByteCodePageOfIconv(codePage);
    if (!table) return nullptr;
    // emplace keeps the first entry, so a character that two bytes stand for is written as the
    // lower byte.
    for (int value = 0; value < 256; ++value)
        if (table->character[value] != TByteCodePage::kNone) table->byte.emplace(table->character[value], value);
    // Runs after the real characters are entered, so they take precedence. If no byte stands for
    // U+0081, an empty 0x81 takes it both ways; if one does, 0x81 stays kNone and reads as '?'.
    for (int value = 0x80; value < 256; ++value)
        if (table->character[value] == TByteCodePage::kNone && table->byte.emplace(char32_t(value), value).second)
            table->character[value] = char32_t(value);
    return table;
}

// The table of a byte code page, made once; null for UTF-8, the code pages of several bytes
// per character and those not known.
const TByteCodePage* ByteCodePage(int codePage)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<TByteCodePage>> tables;
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = tables.find(codePage);
    if (found != tables.end()) return found->second.get();
    // Null is stored as well, so a code page without a table is tried only once. Entries are never
    // removed or changed, which lets callers use the pointer after the lock is released.
    return tables.emplace(codePage, MakeByteCodePage(codePage)).first->second.get();
}

std::string BytesToUtf8(const std::string& bytes, const TByteCodePage& from)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Without the cast a byte from 0x80 up would be a negative index where char is signed.
        const char32_t code = from.character[static_cast<unsigned char>(c)];
        if (code == TByteCodePage::kNone) text += '?';
        else AppendUtf8(text, code);
    }
    return text;
}

// A character without a byte, or a byte that breaks the UTF-8, becomes one '?'.
std::string Utf8ToBytes(const std::string& text, const TByteCodePage& to)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = ValidUtf8Length(text.data() + at, text.size() - at);
        if (length == 0) {
            bytes += '?';
            ++at;
            continue;
        }
        // With the table of 895, the bytes C4 8C become U+010C here and are written as 0x80.
        const auto found = to.byte.find(OneCharacter(text.data() + at, length));
        bytes += found == to.byte.end() ? '?' : static_cast<char>(found->second);
        at += length;
    }
    return bytes;
}

}  // namespace

size_t ValidUtf8Length(const char* text, size_t left)
{
    if (left == 0) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return 1;
    // Allowed range of the second byte for each lead byte; later bytes are 0x80..0xBF.
    struct Form {
        unsigned char leadFrom, leadTo, secondFrom, secondTo;
        size_t length;
    };
    // The limits on the second byte shut out overlong forms (E0 80 80), surrogates (ED A0 80) and
    // values past U+10FFFF (F4 90 80 80). The lead bytes C0, C1 and F5 to FF, and stray trailing
    // bytes, match no row and give 0.
    static constexpr Form kForms[] = {
        {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    for (const Form& form : kForms) {
        if (lead < form.leadFrom || lead > form.leadTo) continue;
        // Tested before any further byte is read, so a character cut off by the end counts as
        // malformed and nothing past left is touched.
        if (left < form.length) return 0;
        const auto second = static_cast<unsigned char>(text[1]);
        if (second < form.secondFrom || second > form.secondTo) return 0;
        for (size_t k = 2; k < form.length; ++k)
            if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return 0;
        return form.length;
    }
    return 0;
}

bool IsCodePageSupported(int codePage)
{
    // The converter is opened only for code pages without a table, UTF-8 among them, and is closed
    // again at once.
    return codePage > 0 && (ByteCodePage(codePage) != nullptr || OpenConverter(codePage, kUtf8CodePage) != nullptr);
}

int ProgramCodePage()
{
    // Read once, so that the test and the answer use the same value even if another thread sets it
    // in between.
    const int codePage = g_programCodePage.load();
    return codePage != 0 ? codePage : kDefaultCodePage;
}

void SetProgramCodePage(int codePage)
{
    // Checked before storing, so a refused number leaves the code page in use as it was.
    if (codePage != 0 && !IsCodePageSupported(codePage))
        throw EConvertError("Code page " + std::to_string(codePage) + " is not supported");
    g_programCodePage.store(codePage);
}

std::string ConvertCodePage(const std::string& text, int fromCodePage, int toCodePage)
{
    // Equal code pages and empty text return at once, without a check that the code page is known
    // or the text well formed.
    if (fromCodePage == toCodePage || text.empty()) return text;
    const TByteCodePage* from = ByteCodePage(fromCodePage);
    const TByteCodePage* to = ByteCodePage(toCodePage);
    // UTF-8 is the step between two tables: byte 0xA3 of 620 is U+00D3, passes as C3 93 and
    // becomes 0x95 in 895.
    if (from && to) return Utf8ToBytes(BytesToUtf8(text, *from), *to);
    if (from && toCodePage == kUtf8CodePage) return BytesToUtf8(text, *from);
    if (to && fromCodePage == kUtf8CodePage) return Utf8ToBytes(text, *to);
    // Reached only when at least one side is neither UTF-8 nor a code page with a table.
    const IconvHandle converter = OpenConverter(fromCodePage, toCodePage);
    if (!converter)
        throw EConvertError("No conversion from code page " + std::to_string(fromCodePage) + " to code page " +
                            std::to_string(toCodePage));
    return Convert(static_cast<iconv_t>(converter.get()), text, fromCodePage == kUtf8CodePage);
}

// The code page is looked up at each call, so the same bytes may read differently after
// SetProgramCodePage.
std::string AnsiToUtf8(const std::string& ansi) { return ConvertCodePage(ansi, ProgramCodePage(), kUtf8CodePage); }

std::string Utf8ToAnsi(const std::string& utf8) { return ConvertCodePage(utf8, kUtf8CodePage, ProgramCodePage()); }

namespace {

// UTF-16 units after a byte-order mark as UTF-8; a lone surrogate or a last odd byte becomes
// the replacement character.
std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian)
{
    constexpr char32_t kReplacement = 0xFFFD;
    // Reads two bytes, so at + 1 must lie within the text; the conditions below see to that before
    // each call.
    auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]), second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::string text;
    text.reserve(bytes.size());
    // Starts behind the two bytes of the mark.
    std::size_t at = 2;
    for (; at + 1 < bytes.size(); at += 2) {
        const char32_t code = unit(at);
        if (code < 0xD800 || code > 0xDFFF) {
            AppendUtf8(text, code);
        } else if (code <= 0xDBFF && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF) {
            // A pair makes one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600. The extra step then passes over the second half.
            AppendUtf8(text, 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00));
            at += 2;
        } else {
            // Only this unit is replaced; the next one is read in its own right, so a valid
            // character after a lone surrogate is kept.
            AppendUtf8(text, kReplacement);
        }
    }
    if (at < bytes.size()) AppendUtf8(text, kReplacement);
    return text;
}

// Text after a UTF-8 mark: the mark names the encoding, so a byte that breaks it is a fault of
// the file (the replacement character), not a sign of code page text.
std::string MarkedUtf8(const std::string& bytes)
{
    std::string text;
    // The caller has already found the three bytes of the mark, so the subtraction can't go below
    // zero.
    text.reserve(bytes.size() - 3);
    for (std::size_t at = 3; at < bytes.size();) {
        const std::size_t length = ValidUtf8Length(bytes.data() + at, bytes.size() - at);
        if (length == 0) {
            AppendUtf8(text, 0xFFFD);
            ++at;
            continue;
        }
        text.append(bytes, at, length);
        at += length;
    }
    return text;
}

}  // namespace

std::string TextBytesToUtf8(const std::string& bytes)
{
    // rfind from position 0 can match only at the very start, so it works as a test for a prefix.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return MarkedUtf8(bytes);
    if (bytes.rfind("\xFF\xFE", 0) == 0) return Utf16ToUtf8(bytes, false);
    if (bytes.rfind("\xFE\xFF", 0) == 0) return Utf16ToUtf8(bytes, true);
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t length = ValidUtf8Length(bytes.data() + pos, bytes.size() - pos);
        // One malformed byte sends the whole text through the code page, including what has
        // already passed. In 63 61 66 E9 the last byte asks for two more, so all four are read as
        // code page text.
        if (length == 0) return AnsiToUtf8(bytes);
        pos += length;
    }
    return bytes;
}

std::vector<std::string> CharactersMissingIn(const std::string& utf8, int codePage)
{
    std::vector<std::string> missing;
    if (codePage == kUtf8CodePage) return missing;
    const TByteCodePage* table = ByteCodePage(codePage);
    // Opened only where there is no table, and then shared by all characters of the text.
    const IconvHandle converter = table ? nullptr : OpenConverter(kUtf8CodePage, codePage);
    if (!table && !converter) throw EConvertError("No conversion from UTF-8 to code page " + std::to_string(codePage));
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t length = ValidUtf8Length(utf8.data() + pos, utf8.size() - pos);
        // Broken bytes and ASCII are both passed over; ASCII is taken to be in the code page
        // without a test. A real '?' therefore never gets as far as the comparisons with "?"
        // below.
        if (length <= 1) {
            pos += 1;
            continue;
        }
        const std::string character = utf8.substr(pos, length);
        pos += length;
        // Looked up before converting, so a repeated character costs no second conversion.
        if (std::find(missing.begin(), missing.end(), character) != missing.end()) continue;
        if (table) {
            if (Utf8ToBytes(character, *table) == "?") missing.push_back(character);
            continue;
        }
        // Each character is tried on its own, so the shared converter must carry no state over
        // from the one before.
        iconv(static_cast<iconv_t>(converter.get()), nullptr, nullptr, nullptr, nullptr);
        // Convert puts a single '?' for a whole refused character, which is what makes this
        // comparison work.
        if (Convert(static_cast<iconv_t>(converter.get()), character, true) == "?") missing.push_back(character);
    }
    return missing;
}
