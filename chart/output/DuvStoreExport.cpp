// The series data exporters. Every export is built into one string (or, for the spreadsheet,
// one byte buffer) with no allocation per value: numbers go through std::to_chars.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "chart/engine/ChartRegistry.h"
#include "chart/graphics/DuvConst.h"
#include "chart/output/DuvStore.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/Streams.h"

namespace {

const char* const kCrLf = "\r\n";
// Both limits are checked in TSeriesDataXLS::SaveToStream before a record is built. A row number
// goes out as a 16-bit word, so a larger count would wrap around instead of failing.
constexpr int kMaxSheetRows = 65535;
constexpr int kMaxSheetColumns = 256;
constexpr int kGeneralPrecision = 15;

// Lets the savers and the sheet writer skip a code page conversion: text with no byte of 0x80 or
// above is passed on as it is. Empty text counts as ASCII.
bool IsAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Code point of the UTF-8 character at text[i]; i moves past it. Broken bytes give U+FFFD.
char32_t NextCodePoint(const std::string& text, std::size_t& i)
{
    const std::size_t length = ValidUtf8Length(text.data() + i, text.size() - i);
    if (length == 0) {
        // One broken byte is skipped at a time, so a valid character right after it is still read
        // whole.
        ++i;
        return 0xFFFD;
    }
    auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
    // The lead byte loses its length marker bits, then each following byte adds six bits. For the
    // euro sign, E2 82 AC: 0x02, then 0x82, then 0x20AC.
    char32_t code = length == 1 ? byte(0)
                    : length == 2 ? byte(0) & 0x1F
                    : length == 3 ? byte(0) & 0x0F
                                  : byte(0) & 0x07;
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byte(k) & 0x3F);
    i += length;
    return code;
}

// Writes the decimal form, so U+20AC becomes &#8364;. The result is plain ASCII and therefore fits
// whatever encoding the surrounding text ends up in.
void AppendReference(std::string& out, char32_t code)
{
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(code));
    out += ';';
}

// Text for an XML attribute or HTML cell: markup characters escaped, line breaks kept as
// references, other control characters (not allowed in XML) as blanks; with asciiOnly every
// other character as a reference too.
void AppendMarkupText(std::string& out, const std::string& text, bool asciiOnly)
{
    // The index is advanced inside the body, because a character of several bytes is consumed in
    // one pass by NextCodePoint.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t start = i;
            const char32_t code = NextCodePoint(text, i);
            // U+FFFD stands for broken bytes here, so the reference &#65533; is written and the
            // bytes themselves do not reach the output. A valid character is copied as its
            // original bytes from start up to i.
            if (asciiOnly || code == 0xFFFD) AppendReference(out, code);
            else out.append(text, start, i - start);
            continue;
        }
        ++i;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c < 0x20 ? ' ' : static_cast<char>(c);
        }
    }
}

// Works byte by byte: bytes of 0x80 and above fall to the default case and are copied, so UTF-8
// characters pass through unbroken. Quotes, backslashes and control characters below 0x20 are
// escaped, and the surrounding quotes are added here, not by the caller.
void AppendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// UTF-8 text in the named encoding; characters the encoding lacks become character references.
std::string EncodeWithReferences(const std::string& utf8, const std::string& encoding)
{
    if (encoding.empty() || SameText(encoding, "UTF-8") || SameText(encoding, "UTF8")) return utf8;
    iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw EConvertError("Unknown XML encoding \"" + encoding + "\"");
    std::string out;
    out.reserve(utf8.size());
    char buffer[16];
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            // Every encoding an XML declaration may name keeps ASCII as it is.
            out += utf8[i++];
            continue;
        }
        // start keeps the first byte of the character, since NextCodePoint moves i past it; the
        // difference is the number of bytes handed to iconv.
        const std::size_t start = i;
        const char32_t code = NextCodePoint(utf8, i);
        char* in = const_cast<char*>(utf8.data() + start);
        std::size_t inLeft = i - start;
        char* target = buffer;
        std::size_t targetLeft = sizeof buffer;
        // A character counts as converted if iconv reports no error and has used up its input
        // bytes. Otherwise the buffer is ignored and the reference is written, so half a
        // conversion does not get into the text.
        if (code != 0xFFFD && iconv(cd, &in, &inLeft, &target, &targetLeft) != static_cast<std::size_t>(-1) && inLeft == 0)
            out.append(buffer, static_cast<std::size_t>(target - buffer));
        else
            AppendReference(out, code);
        // Puts the converter back into its starting state, so that a failed character leaves
        // nothing behind that would affect the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

void AppendInt(std::string& out, long long value)
{
    // The longest 64-bit value has 19 digits and a sign, so to_chars cannot run out of room and
    // its error code needs no check.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(result.ptr - text));
}

// Writes the general text of the value (15 significant digits) at p and answers its end; 32
// bytes always suffice.
char* WriteShortest(char* p, double value, char decimalSeparator)
{
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
        const std::size_t length = std::strlen(text);
        std::memcpy(p, text, length);
        return p + length;
    }
    // Minus zero compares equal to zero and so is written as a plain 0, without a sign.
    if (value == 0) {
        *p = '0';
        return p + 1;
    }
    // Values with up to four decimals (most measured values) are found without the digit search:
    // the fewest decimals that divide back to the same double are the shortest text. Below 1E11
    // the scaled value stays under 2^51, so rounding it finds that decimal whenever one exists.
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    const double size = std::fabs(value);
    if (size >= 1e-4 && size < 1e11)
        for (int decimals = 0; decimals <= 4; ++decimals) {
            // Decimals are tried from none upwards, and the first exact match wins. With -12.5, no
            // decimals gives -12, which differs; one decimal gives -125, and -125 / 10 is the
            // value again.
            const double scaled = std::nearbyint(value * kScale[decimals]);
            if (scaled / kScale[decimals] != value) continue;
            auto whole = static_cast<long long>(scaled);
            if (whole < 0) {
                *p++ = '-';
                // The sign has been written already, so the digits are taken from the positive
                // number and can be split by position alone.
                whole = -whole;
            }
            char digits[24];
            const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
            // Number of digits left of the separator; zero or less means the value is below 1. For
            // -12.5 the digits 125 with one decimal give 2, so 12 goes before the separator and 5
            // after it.
            const int before = count - decimals;
            if (before <= 0) {
                *p++ = '0';
            } else {
                std::memcpy(p, digits, static_cast<std::size_t>(before));
                p += before;
            }
            if (decimals == 0) return p;
            *p++ = decimalSeparator;
            // Fills the zeros between the separator and the first digit. For 0.05 the digit text
            // is 5 with two decimals, before is -1, and one zero is added: 0.05.
            for (int k = before; k < 0; ++k) *p++ = '0';
            const int from = std::max(before, 0);
            std::memcpy(p, digits + from, static_cast<std::size_t>(count - from));
            return p + (count - from);
        }
    // Else the general text's 15 significant digits, rounded as it rounds: a sum that carries
    // binary rounding error (1.13 + 0.4) is written as the chart shows it (1.53).
    char text[40];
    // The precision of the scientific form counts the digits after the first one, hence one less
    // than the 15 significant digits wanted.
    const auto rounded = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                       kGeneralPrecision - 1);
    // Digits 16 and 17 reading "50" may be an exact half, which the general text rounds away
    // from zero and to_chars to even: those rare values take the library's own conversion.
    char longer[40];
    // A second conversion with 17 significant digits, used only to look at the last two; its text
    // is not written out.
    const auto seventeen = std::to_chars(longer, longer + sizeof longer, value, std::chars_format::scientific,
                                         kGeneralPrecision + 1);
    // Finds the exponent mark, so the two characters before it are digits 16 and 17.
    const char* mark = std::find(longer, seventeen.ptr, 'e');
    if (mark[-2] == '5' && mark[-1] == '0') {
        TFormatSettings settings = TFormatSettings::Invariant();
        settings.DecimalSeparator = decimalSeparator;
        const std::string general = FloatToStr(value, settings);
        std::memcpy(p, general.data(), general.size());
        return p + general.size();
    }
    const char* q = text;
    if (*q == '-') {
        *p++ = '-';
        ++q;
    }
    // Collects the significant digits without sign, separator and trailing zeros, so that the code
    // below can place the separator itself. 1.53000000000000e+00 becomes the digits 153 with
    // exponent 0.
    char digits[20];
    int count = 0;
    for (; q < rounded.ptr && *q != 'e'; ++q)
        if (*q != '.') digits[count++] = *q;
    while (count > 1 && digits[count - 1] == '0') --count;
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus after the e has to be stepped
    // over; otherwise the exponent would stay 0.
    std::from_chars(q + 1 + (q[1] == '+' ? 1 : 0), rounded.ptr, exponent);
    const int whole = exponent + 1;  // digits before the point
    // Chooses the exponent form for more than 15 digits before the separator, or more than three
    // zeros right after it. 1E15 has whole = 16 and is written as 1E15; 0.000015 has whole = -4
    // and becomes 1.5E-5, while 0.00012345 has whole = -3 and is written out.
    if (whole > kGeneralPrecision || whole < -3) {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = decimalSeparator;
            std::memcpy(p, digits + 1, static_cast<std::size_t>(count - 1));
            p += count - 1;
        }
        *p++ = 'E';
        return std::to_chars(p, p + 8, exponent).ptr;
    }
    // Values below 1 that are written out: -whole is the number of zeros after the separator. With
    // exponent -4, whole is -3, and the digits 12345 give 0.00012345.
    if (whole <= 0) {
        *p++ = '0';
        *p++ = decimalSeparator;
        for (int k = 0; k < -whole; ++k) *p++ = '0';
        std::memcpy(p, digits, static_cast<std::size_t>(count));
        return p + count;
    }
    // The trailing zeros stripped earlier are put back where they stand before the separator: 1E14
    // has the single digit 1 and whole = 15, so fourteen zeros follow it.
    for (int k = 0; k < whole; ++k) *p++ = k < count ? digits[k] : '0';
    if (count > whole) {
        *p++ = decimalSeparator;
        std::memcpy(p, digits + whole, static_cast<std::size_t>(count - whole));
        p += count - whole;
    }
    return p;
}

void AppendShortest(std::string& out, double value, char decimalSeparator)
{
    char text[40];
    out.append(text, static_cast<std::size_t>(WriteShortest(text, value, decimalSeparator) - text));
}

char LocaleDecimal() { return FormatSettings().DecimalSeparator; }

const TChartValueList* ListAt(const TChartSeries& series, int index) { return series.ValueLists()[index]; }

int ListCount(const TChartSeries& series) { return series.ValueLists().Count(); }

std::string LabelOf(const TChartSeries& series, int index) { return series.Labels().GetLabelText(index); }

// The series whose labels fill the one label column: the exported series, or without one the
// first series that has labels, so that a line never shows the labels of two series.
const TChartSeries* LabelSeriesOf(const TChartSeries* only, const std::vector<TChartSeries*>& list)
{
    if (only) return only;
    for (const TChartSeries* series : list)
        if (series->LabelsNeedStoring()) return series;
    return nullptr;
}

// The digits after the point (and, with an exponent, the significant digits) of the first
// section of a number format.
struct TFormatDecimals {
    int Decimals = 0;
    int Significant = 0;
    bool Exponent = false;
};

// Reads the mask, not a value. Scanning stops at the first semicolon, at an exponent or at a quote
// that is not closed, and quoted literals are skipped so that a 0 or # inside them does not count.
// "#,##0.00" gives Decimals 2 and Significant 6; "0.00E+00" gives Significant 3 and Exponent true.
TFormatDecimals DecimalsOf(const std::string& format)
{
    TFormatDecimals result;
    bool afterPoint = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == ';') break;
        if (c == '"' || c == '\'') {
            const std::size_t end = format.find(c, i + 1);
            if (end == std::string::npos) break;
            i = end;
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == '0' || c == '#') {
            ++result.Significant;
            if (afterPoint) ++result.Decimals;
        } else if ((c == 'E' || c == 'e') && i + 1 < format.size() && (format[i + 1] == '+' || format[i + 1] == '-')) {
            result.Exponent = true;
            break;
        }
    }
    return result;
}

// Rounded as the format rounds (half away from zero), without reading its text back.
double RoundToFormat(double value, const std::string& format)
{
    if (!std::isfinite(value) || value == 0) return value;
    const TFormatDecimals shape = DecimalsOf(format);
    std::string mask;
    if (shape.Exponent) {
        // One digit stands before the point, so the mask has one decimal fewer than the
        // significant digits. "0.00E+00" gives "0.00E+0", and 12345 becomes 1.23E+4, that is
        // 12300. The clamp covers a format with no digit at all.
        mask = "0." + std::string(static_cast<std::size_t>(std::clamp(shape.Significant - 1, 0, 17)), '0') + "E+0";
    } else {
        const int decimals = std::min(shape.Decimals, 17);
        mask = decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
        // Beyond what a double tells apart the value is as exact as it gets.
        if (std::fabs(value) >= 1e17) return value;
    }
    // Formatting and parsing must share the same settings; with the user's locale on one side, a
    // decimal comma would not be read back.
    const TFormatSettings plain = TFormatSettings::Invariant();
    return StrToFloat(FormatFloat(mask, value, plain), plain);
}

// ---------------------------------------------------------------- spreadsheet records

class TSheetWriter {
public:
    // Appends the low 16 bits, low byte first: 0x0204 goes out as 04 02. Higher bits are dropped,
    // so callers have to keep rows, columns and lengths in range.
    void Word(int value)
    {
        out_ += static_cast<char>(value & 0xFF);
        out_ += static_cast<char>((value >> 8) & 0xFF);
    }
    // Begins a cell record. The length counts what follows the length word itself: two bytes each
    // for row and column plus the three zero bytes make 7, and the caller adds the size of its own
    // data.
    void CellStart(int type, int length, int row, int column)
    {
        Word(type);
        Word(length);
        Word(row);
        Word(column);
        out_.append(3, '\0');
    }
    void Label(int row, int column, const std::string& utf8)
    {
        std::string text = IsAscii(utf8) ? utf8 : Utf8ToAnsi(utf8);
        // The text is preceded by a single length byte, so it is cut to 255 bytes. The cut comes
        // after the conversion, because the limit applies to the bytes written, not to the UTF-8
        // text.
        if (text.size() > 255) text.resize(255);
        // The length is the 7 bytes of the cell head, one length byte and the text: "Text" gives
        // 12.
        CellStart(0x0004, 8 + static_cast<int>(text.size()), row, column);
        out_ += static_cast<char>(text.size());
        out_ += text;
    }
    void Number(int row, int column, double value)
    {
        // The 7 bytes of the cell head plus the 8 bytes of the double make 15. The double is
        // copied in the machine's own byte order, which agrees with Word on a little-endian
        // machine.
        CellStart(0x0003, 15, row, column);
        char bytes[8];
        std::memcpy(bytes, &value, 8);
        out_.append(bytes, 8);
    }
    void Blank(int row, int column) { CellStart(0x0001, 7, row, column); }
    void Raw(const char* bytes, std::size_t size) { out_.append(bytes, size); }
    std::string& Bytes() { return out_; }

private:
    std::string out_;
};

}  // namespace

// ---------------------------------------------------------------- colours and numbers

std::string ColorToHexText(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    const unsigned red = value & 0xFF, green = (value >> 8) & 0xFF, blue = (value >> 16) & 0xFF, top = value >> 24;
    char text[16];
    if (top != 0)
        std::snprintf(text, sizeof text, "#%.2x%.2x%.2x%.2x", top, red, green, blue);
    else
        std::snprintf(text, sizeof text, "#%.2x%.2x%.2x", red, green, blue);
    return text;
}

std::string ColorToJsonText(TColor color) { return ColorToHexText(color); }

std::string ShortestFloatText(double value, char decimalSeparator)
{
    std::string text;
    AppendShortest(text, value, decimalSeparator);
    return text;
}

// ---------------------------------------------------------------- base

TSeriesData::TSeriesData(TCustomAxisPanel* chart, TChartSeries* series) : chart_(chart), series_(series) {}

void TSeriesData::DeclareProperties(TPropertyDeclarer<TSeriesData>& p)
{
    p.Boolean("IncludeColors", &TSeriesData::IncludeColors).Default(false);
    p.Boolean("IncludeIndex", &TSeriesData::IncludeIndex).Default(false);
    p.Boolean("IncludeHeader", &TSeriesData::IncludeHeader).Default(false);
    p.Boolean("IncludeLabels", &TSeriesData::IncludeLabels).Default(true);
    p.Boolean("UseSeriesFormat", &TSeriesData::UseSeriesFormat).Default(false);
    p.String("ValueFormat", &TSeriesData::ValueFormat);
}

// A set series stands for a single-series export and wins over the chart. Otherwise the chart's
// series are listed in chart order, leaving out entries that are not a TChartSeries; with no chart
// the list is empty.
std::vector<TChartSeries*> TSeriesData::ExportedSeries() const
{
    if (series_) return {series_};
    std::vector<TChartSeries*> list;
    if (!chart_) return list;
    for (int i = 0; i < chart_->CountSeries(); ++i)
        if (auto* series = dynamic_cast<TChartSeries*>(chart_->GetSeries(i))) list.push_back(series);
    return list;
}

// Without a series, the first one that has points decides for the whole export. If there is none,
// Contents keeps its earlier value. Just the X, colour and label bits are kept, since the other
// code tests no more than these.
void TSeriesData::GuessContents(const TChartSeries* series) const
{
    if (!series)
        for (const TChartSeries* candidate : ExportedSeries())
            if (candidate->PointCount() > 0) {
                series = candidate;
                break;
            }
    if (series) Contents = SeriesDataContents(*series) & (sdX | sdColors | sdLabels);
}

void TSeriesData::GuessSeriesContents() const { GuessContents(series_); }

// Sets the Contents bits that the row and heading code reads, so it has to run before them. Labels
// can be removed here but not added, whereas the colour bit follows IncludeColors alone, whatever
// was guessed.
void TSeriesData::PrepareContents(const TChartSeries* series) const
{
    if (series == series_) GuessSeriesContents();
    else GuessContents(series);
    if (!IncludeLabels) Contents &= ~sdLabels;
    if (IncludeColors) Contents |= sdColors;
    else Contents &= ~sdColors;
}

// The longest series sets the number of rows; in the tables, shorter ones leave their remaining
// cells empty.
int TSeriesData::PointCount() const
{
    if (series_) return series_->PointCount();
    int most = 0;
    for (const TChartSeries* series : ExportedSeries()) most = std::max(most, series->PointCount());
    return most;
}

int TSeriesData::SeriesCount() const
{
    if (series_) return 1;
    return chart_ ? chart_->CountSeries() : 0;
}

// Relies on Contents, so it gives a useful answer only after the contents are prepared. ListCount
// includes the X list, which the sdX bit counts separately, hence the minus 1. Two series of two
// lists with index and labels need 1 + 2 + 2 = 5 columns.
int TSeriesData::ColumnCount() const
{
    int columns = IncludeIndex ? 1 : 0;
    for (int bit : {sdLabels, sdColors, sdX})
        if (Contents & bit) columns += SeriesCount();
    for (const TChartSeries* series : ExportedSeries()) columns += ListCount(*series) - 1;
    return columns;
}

// With UseSeriesFormat on, the series' own format is taken even if it is empty; there is no
// fallback to ValueFormat. An empty result tells the callers to write the general text or the
// unrounded number.
const std::string& TSeriesData::FormatOf(const TChartSeries* series) const
{
    return UseSeriesFormat && series ? series->ValueFormat() : ValueFormat;
}

std::string TSeriesData::FormatValue(const TChartSeries* series, double value) const
{
    const std::string& format = FormatOf(series);
    if (!format.empty()) return FormatFloat(format, value);
    return ShortestFloatText(value, LocaleDecimal());
}

std::string TSeriesData::SeriesTitle(const TChartSeries& series)
{
    return series.Title().empty() ? series.Name() : series.Title();
}

// The order has to match the order in which the exporters write their value cells: X if wanted,
// the mandatory list, then the lists from index 2 on. A series with just two lists is headed by
// its title, since it has a single value column.
std::vector<std::string> TSeriesData::ValueHeadings(const TChartSeries& series) const
{
    std::vector<std::string> headings;
    if (Contents & sdX) headings.push_back(series.SecondaryList()->Name());
    if (ListCount(series) == 2) {
        headings.push_back(SeriesTitle(series));
        return headings;
    }
    headings.push_back(series.MandatoryList()->Name());
    for (int l = 2; l < ListCount(series); ++l) headings.push_back(ListAt(series, l)->Name());
    return headings;
}

std::string TSeriesData::AsString() const
{
    // Has to come before the lines are fetched: GetLine depends on Contents and does not prepare
    // it itself.
    Prepare();
    std::string out;
    const int count = PointCount();
    for (int i = 0; i < count; ++i) {
        out += GetLine(i);
        out += kCrLf;
    }
    return out;
}

void TSeriesData::SaveToStream(TStream& stream)
{
    const std::string text = AsString();
    // Pure ASCII goes out as it is, other text is converted from UTF-8 to the ANSI code page. HTML
    // built by TSeriesDataHTML is not affected, as its non-ASCII characters are already
    // references.
    stream.WriteString(IsAscii(text) ? text : Utf8ToAnsi(text));
}

// ---------------------------------------------------------------- text

TSeriesDataText::TSeriesDataText(TCustomAxisPanel* chart, TChartSeries* series) : TSeriesData(chart, series) {}

void TSeriesDataText::DeclareProperties(TPropertyDeclarer<TSeriesDataText>& p)
{
    p.String("TextQuotes", &TSeriesDataText::TextQuotes);
}

// The base version looks at one series, the first with points. As the text has a single label
// column for the whole chart, labels stored in a later series must switch it on too; LabelSeriesOf
// then picks that series by the same test.
void TSeriesDataText::GuessSeriesContents() const
{
    TSeriesData::GuessSeriesContents();
    if (Series() || !IncludeLabels || (Contents & sdLabels)) return;
    for (const TChartSeries* series : ExportedSeries())
        if (series->LabelsNeedStoring()) {
            Contents |= sdLabels;
            return;
        }
}

// With TextQuotes set, the text is quoted in any case; without it, double quotes are used, and
// just where the delimiter, a line break or a quote would upset the reading. A quote inside the
// text is doubled: a"b becomes "a""b".
std::string TSeriesDataText::Quoted(const std::string& text) const
{
    const bool breaks = text.find(TextDelimiter) != std::string::npos || text.find('\r') != std::string::npos ||
                        text.find('\n') != std::string::npos || text.find('"') != std::string::npos ||
                        (!TextQuotes.empty() && text.find(TextQuotes) != std::string::npos);
    if (TextQuotes.empty() && !breaks) return text;
    const std::string quote = TextQuotes.empty() ? std::string("\"") : TextQuotes;
    if (text.find(quote) == std::string::npos) return quote + text + quote;
    std::string result = quote;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(quote, start);
        if (at == std::string::npos) {
            result.append(text, start, std::string::npos);
            break;
        }
        result.append(text, start, at - start);
        result += quote + quote;
        // TextQuotes is a string and may be longer than one character, so the search resumes after
        // the whole quote, not one character on.
        start = at + quote.size();
    }
    return result + quote;
}

void TSeriesDataText::AppendValueCell(std::string& out, const TChartSeries& series, const TChartValueList& list,
                                      int index, char decimal) const
{
    const double value = list.Values()[index];
    if (list.DateTime()) {
        // A value no date stands for goes out as its number, as the import reads it back.
        try {
            out += Quoted(DateTimeToStr(value));
            return;
        } catch (const EConvertError&) {
        }
    }
    // The quick route appends the number straight to the line, with no string of its own. It is
    // closed when the delimiter equals the decimal separator: 1.5 with a decimal comma and a comma
    // delimiter has to be quoted as "1,5" to remain one cell.
    if (FormatOf(&series).empty() && TextDelimiter != decimal) return AppendShortest(out, value, decimal);
    // A formatted number may hold the delimiter (thousands, a decimal comma): it is quoted then.
    const std::string text = FormatValue(&series, value);
    const bool breaks = text.find(TextDelimiter) != std::string::npos || text.find('"') != std::string::npos;
    // Numbers are left unquoted unless they need it, even if TextQuotes is set; Quoted would
    // otherwise wrap each of them.
    out += breaks ? Quoted(text) : text;
}

std::string TSeriesDataText::HeaderLine(const std::vector<TChartSeries*>& list) const
{
    // Cells are counted, not looked for in the text: an unnamed list is an empty cell of its
    // own, so each heading stays over its column.
    std::string line;
    bool first = true;
    auto cell = [&](const std::string& text) {
        if (!first) line += TextDelimiter;
        first = false;
        line += Quoted(text);
    };
    if (IncludeIndex) cell(DuvMsgIndex);
    if (Contents & sdLabels) cell(DuvMsgText);
    for (const TChartSeries* series : list) {
        if (Contents & sdColors) cell(DuvMsgSubColors);
        for (const std::string& heading : ValueHeadings(*series)) cell(heading);
    }
    if (list.empty() && !first) line += TextDelimiter;
    return line;
}

// Writes one row without the line end. Cells must come in the order HeaderLine uses: index, the
// single label, then colour, X and values for each series. Contents must be prepared, and labels
// may be null.
void TSeriesDataText::AppendLine(std::string& out, int index, const std::vector<TChartSeries*>& list,
                                 const TChartSeries* labels) const
{
    const char decimal = LocaleDecimal();
    bool first = true;
    // Called before a cell whether or not it has content. A series that has run out of points thus
    // still gets its delimiters, and the columns of the series after it do not shift to the left.
    auto separate = [&] {
        if (!first) out += TextDelimiter;
        first = false;
    };
    if (IncludeIndex) {
        separate();
        AppendInt(out, index);
    }
    for (std::size_t k = 0; k < list.size(); ++k) {
        const TChartSeries& series = *list[k];
        // The label column is written once per row, with the first series, but its text comes from
        // the labels series, which may be another one and may have fewer points.
        if (k == 0 && (Contents & sdLabels)) {
            separate();
            const std::string label = labels && index < labels->PointCount() ? LabelOf(*labels, index) : std::string();
            if (!label.empty()) out += Quoted(label);
        }
        const bool has = index < series.PointCount();
        // Each series its own colours, as the other formats carry them.
        if (Contents & sdColors) {
            separate();
            if (has) out += ColorToHexText(series.GetPointColor(index));
        }
        auto value = [&](const TChartValueList& values) {
            separate();
            if (has) AppendValueCell(out, series, values, index, decimal);
        };
        if (Contents & sdX) value(*series.SecondaryList());
        value(*series.MandatoryList());
        // The first two lists are reached through SecondaryList and MandatoryList, so further
        // lists begin at index 2.
        for (int l = 2; l < ListCount(series); ++l) value(*ListAt(series, l));
    }
}

std::string TSeriesDataText::GetLine(int index) const
{
    std::string line;
    const std::vector<TChartSeries*> list = ExportedSeries();
    AppendLine(line, index, list, LabelSeriesOf(Series(), list));
    return line;
}

// One series of two value lists, values only, in the general text: its lines are written
// straight into one buffer.
bool TSeriesDataText::AppendPlainLines(std::string& out, const std::vector<TChartSeries*>& list) const
{
    const char decimal = LocaleDecimal();
    if (list.size() != 1 || IncludeIndex || (Contents & (sdLabels | sdColors)) || TextDelimiter == decimal) return false;
    const TChartSeries& series = *list.front();
    const TChartValueList& x = *series.SecondaryList();
    const TChartValueList& y = *series.MandatoryList();
    if (ListCount(series) != 2 || !FormatOf(&series).empty() || x.DateTime() || y.DateTime()) return false;
    const bool withX = Contents & sdX;
    const std::size_t count = static_cast<std::size_t>(series.PointCount());
    // Room for two numbers of up to 32 characters, the delimiter, CR and LF: 67 bytes. The loop
    // does no bounds check, so a further cell in the line must raise this figure.
    constexpr std::size_t kLongestLine = 2 * 32 + 3;
    // The buffer is left uninitialised, since just the part up to p is read. The extra byte keeps
    // the size above zero for a series without points.
    const auto buffer = std::make_unique_for_overwrite<char[]>(count * kLongestLine + 1);
    char* p = buffer.get();
    const double* xs = x.Values();
    const double* ys = y.Values();
    for (std::size_t i = 0; i < count; ++i) {
        if (withX) {
            p = WriteShortest(p, xs[i], decimal);
            *p++ = TextDelimiter;
        }
        p = WriteShortest(p, ys[i], decimal);
        *p++ = '\r';
        *p++ = '\n';
    }
    out.append(buffer.get(), static_cast<std::size_t>(p - buffer.get()));
    return true;
}

std::string TSeriesDataText::AsString() const
{
    Prepare();
    const std::vector<TChartSeries*> list = ExportedSeries();
    std::string out;
    const int count = PointCount();
    // An estimate to save regrowing, not a limit: 24 bytes per row and series. The max keeps a
    // factor of one if the list is empty.
    out.reserve(static_cast<std::size_t>(count) * 24 * std::max<std::size_t>(1, list.size()));
    if (IncludeHeader) {
        out += HeaderLine(list);
        out += kCrLf;
    }
    // The quick route writes the complete set of rows or none, so the loop cannot repeat rows it
    // has already written.
    if (!AppendPlainLines(out, list)) {
        const TChartSeries* labels = LabelSeriesOf(Series(), list);
        for (int i = 0; i < count; ++i) {
            AppendLine(out, i, list, labels);
            out += kCrLf;
        }
    }
    // Adds a further line end after the rows, so the text closes with an empty line; an export
    // without rows or header is just this line end.
    out += kCrLf;
    return out;
}

// ---------------------------------------------------------------- XML

TSeriesDataXML::TSeriesDataXML(TCustomAxisPanel* chart, TChartSeries* series)
    : TSeriesData(chart, series), Encoding(DefaultXmlEncoding())
{
    // For XML the header is the declaration line that names the encoding, not a row of headings,
    // and it is on from the start.
    IncludeHeader = true;
}

void TSeriesDataXML::DeclareProperties(TPropertyDeclarer<TSeriesDataXML>& p)
{
    p.String("Encoding", &TSeriesDataXML::Encoding).Stored(&TSeriesDataXML::IsEncodingStored);
}

// Contents must already fit this series. The count attribute covers null points too, as each index
// gets its point element.
void TSeriesDataXML::AppendSeries(std::string& out, const TChartSeries& series) const
{
    std::string type;
    SeriesTypeCaption(&series, type);
    out += "<series title=\"";
    AppendMarkupText(out, SeriesTitle(series), false);
    out += "\" type=\"";
    AppendMarkupText(out, type, false);
    out += "\" color=\"" + ColorToHexText(series.GetSeriesColor()) + "\">";
    out += kCrLf;
    const int count = series.PointCount();
    out += "<points count=\"";
    AppendInt(out, count);
    out += "\">";
    out += kCrLf;
    auto attribute = [&](const std::string& name, const std::string& value) {
        out += ' ';
        AppendMarkupText(out, name, false);
        out += "=\"";
        AppendMarkupText(out, value, false);
        out += '"';
    };
    for (int i = 0; i < count; ++i) {
        out += "<point ";
        if (IncludeIndex) {
            out += "index=\"";
            AppendInt(out, i);
            out += '"';
        }
        if (Contents & sdLabels) attribute("text", LabelOf(series, i));
        if (Contents & sdColors) attribute("color", ColorToHexText(series.GetPointColor(i)));
        if (Contents & sdX) attribute(series.SecondaryList()->Name(), FormatValue(&series, series.SecondaryList()->Values()[i]));
        // A null point keeps its element with index, label, colour and X, but has no value
        // attributes, so a reader can tell it from a point whose value is 0.
        if (!series.IsNullPoint(i)) {
            attribute(series.MandatoryList()->Name(), FormatValue(&series, series.MandatoryList()->Values()[i]));
            for (int l = 2; l < ListCount(series); ++l)
                attribute(ListAt(series, l)->Name(), FormatValue(&series, ListAt(series, l)->Values()[i]));
        }
        out += "/>";
        out += kCrLf;
    }
    out += "</points>";
    out += kCrLf;
    out += "</series>";
    out += kCrLf;
    out += kCrLf;
}

std::string TSeriesDataXML::AsString() const
{
    Prepare();
    std::string out;
    if (IncludeHeader) {
        // The declaration names Encoding, yet the string returned here is still UTF-8; the
        // conversion takes place in SaveToStream.
        out += XmlDeclaration(Encoding);
        out += kCrLf;
    }
    if (Series()) {
        AppendSeries(out, *Series());
        return out;
    }
    out += "<chart>";
    out += kCrLf;
    for (TChartSeries* series : ExportedSeries()) {
        // Prepare made one choice for the whole chart. Here the contents are worked out again for
        // each series, so one without labels or X does not carry those attributes because another
        // has them.
        PrepareContents(series);
        AppendSeries(out, *series);
    }
    out += "</chart>";
    return out;
}

// Goes round the base version's ANSI conversion, so that the bytes agree with the encoding named
// in the declaration.
void TSeriesDataXML::SaveToStream(TStream& stream) { stream.WriteString(EncodeWithReferences(AsString(), Encoding)); }

// ---------------------------------------------------------------- HTML

void TSeriesDataHTML::AppendRow(std::string& out, int index, const std::vector<TChartSeries*>& list) const
{
    auto cell = [&](const std::string& text) {
        out += "<td>";
        AppendMarkupText(out, text, true);
        out += "</td>";
    };
    out += "<tr>";
    if (IncludeIndex) {
        out += "<td>";
        AppendInt(out, index);
        out += "</td>";
    }
    for (const TChartSeries* series : list) {
        const int further = ListCount(*series) - 2;
        if (index >= series->PointCount()) {
            // Counts the cells a full row would have for this series, so the next series stays
            // under its headings. With labels and X on, colours off and three lists: 1 + 0 + 1 + 1
            // + 1 = 4. A new column in the row needs a new term here.
            const int cells = ((Contents & sdLabels) ? 1 : 0) + ((Contents & sdColors) ? 1 : 0) +
                              ((Contents & sdX) ? 1 : 0) + 1 + further;
            for (int k = 0; k < cells; ++k) out += "<td></td>";
            continue;
        }
        if (Contents & sdLabels) cell(LabelOf(*series, index));
        if (Contents & sdColors) cell(ColorToHexText(series->GetPointColor(index)));
        if (Contents & sdX) cell(FormatValue(series, series->SecondaryList()->Values()[index]));
        cell(FormatValue(series, series->MandatoryList()->Values()[index]));
        for (int l = 2; l < ListCount(*series); ++l) cell(FormatValue(series, ListAt(*series, l)->Values()[index]));
    }
    out += "</tr>";
}

std::string TSeriesDataHTML::GetLine(int index) const
{
    std::string row;
    AppendRow(row, index, ExportedSeries());
    return row;
}

std::string TSeriesDataHTML::AsString() const
{
    Prepare();
    const std::vector<TChartSeries*> list = ExportedSeries();
    std::string out = "<table border=\"1\">";
    out += kCrLf;
    if (IncludeHeader) {
        auto head = [&](const std::string& text) {
            out += "<th>";
            AppendMarkupText(out, text, true);
            out += "</th>";
        };
        out += "<tr>";
        if (IncludeIndex) head(DuvMsgIndex);
        for (const TChartSeries* series : list) {
            if (Contents & sdLabels) head(DuvMsgText);
            if (Contents & sdColors) head(DuvMsgSubColors);
            for (const std::string& heading : ValueHeadings(*series)) head(heading);
        }
        out += "</tr>";
        out += kCrLf;
    }
    const int count = PointCount();
    for (int i = 0; i < count; ++i) {
        AppendRow(out, i, list);
        out += kCrLf;
    }
    out += "</table>";
    return out;
}

// ---------------------------------------------------------------- spreadsheet

double TSeriesDataXLS::CellValue(const TChartSeries* series, double value) const
{
    const std::string& format = FormatOf(series);
    return format.empty() ? value : RoundToFormat(value, format);
}

void TSeriesDataXLS::SaveToStream(TStream& stream)
{
    // Comes before the size checks because ColumnCount reads Contents. Both checks throw before
    // the stream is touched, so a refused export writes nothing.
    Prepare();
    const int rows = RowCount(), columns = ColumnCount();
    if (rows > kMaxSheetRows)
        throw ChartException("A spreadsheet holds at most " + std::to_string(kMaxSheetRows) + " rows; the data need " +
                             std::to_string(rows));
    if (columns > kMaxSheetColumns)
        throw ChartException("A spreadsheet holds at most " + std::to_string(kMaxSheetColumns) +
                             " columns; the data need " + std::to_string(columns));
    const std::vector<TChartSeries*> list = ExportedSeries();
    TSheetWriter sheet;
    static const char bof[12] = {0x09, 0x08, 0x08, 0x00, 0x00, 0x05, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
    sheet.Raw(bof, sizeof bof);
    // Readers take labels in the code page the file names, not in their own.
    sheet.Word(0x0042);
    sheet.Word(2);
    sheet.Word(ProgramCodePage());
    sheet.Word(0x0200);
    sheet.Word(10);
    // These five words are the 10 bytes announced as the length just above. The sizes are stated
    // before the cells are written, so RowCount and ColumnCount have to agree with the loops
    // below.
    for (int word : {0, rows, 0, columns, 0}) sheet.Word(word);
    int row = 0;
    if (IncludeHeader) {
        int column = 0;
        if (IncludeIndex) sheet.Label(row, column++, DuvMsgIndex);
        for (const TChartSeries* series : list) {
            if (Contents & sdLabels) sheet.Label(row, column++, DuvMsgText);
            if (Contents & sdColors) sheet.Label(row, column++, DuvMsgSubColors);
            for (const std::string& heading : ValueHeadings(*series)) sheet.Label(row, column++, heading);
        }
        ++row;
    }
    const int count = PointCount();
    // row and i part ways once a header is written: the sheet row is then one ahead of the point
    // index.
    for (int i = 0; i < count; ++i, ++row) {
        int column = 0;
        if (IncludeIndex) sheet.Number(row, column++, i);
        for (const TChartSeries* series : list) {
            const int values = ListCount(*series) - 1;
            if (i >= series->PointCount()) {
                // Past the end of a series, label and colour become empty text cells and the
                // numbers blank cells; column still advances by the same amount as in a full row.
                if (Contents & sdLabels) sheet.Label(row, column++, {});
                if (Contents & sdColors) sheet.Label(row, column++, {});
                if (Contents & sdX) sheet.Blank(row, column++);
                for (int k = 0; k < values; ++k) sheet.Blank(row, column++);
                continue;
            }
            if (Contents & sdLabels) sheet.Label(row, column++, LabelOf(*series, i));
            if (Contents & sdColors) sheet.Label(row, column++, ColorToHexText(series->GetPointColor(i)));
            if (Contents & sdX) sheet.Number(row, column++, CellValue(series, series->SecondaryList()->Values()[i]));
            // A null point keeps its label, colour and X. Its value cells are blank, so no 0 or
            // stored number is shown as if it were measured.
            if (series->IsNullPoint(i)) {
                for (int k = 0; k < values; ++k) sheet.Blank(row, column++);
                continue;
            }
            sheet.Number(row, column++, CellValue(series, series->MandatoryList()->Values()[i]));
            for (int l = 2; l < ListCount(*series); ++l)
                sheet.Number(row, column++, CellValue(series, ListAt(*series, l)->Values()[i]));
        }
    }
    static const char eof[4] = {0x0A, 0x00, 0x00, 0x00};
    sheet.Raw(eof, sizeof eof);
    // The stream gets the complete sheet in one write, once the last record is in the buffer.
    stream.WriteString(sheet.Bytes());
}

// ---------------------------------------------------------------- JSON

void TSeriesDataJSON::AppendNumber(std::string& out, const TChartValueList& list, double value) const
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (DateTimeFormat == 1 && list.DateTime()) {
        // Turns a day number into whole milliseconds: 25570.5 is 1.5 days past 25569 and gives
        // 129600000.
        const double milliseconds = (value - 25569) * 86400000.0;
        // Keeps the result well within a 64-bit integer. A date outside this range is written as
        // its plain day number instead.
        if (std::fabs(milliseconds) < 9e15) {
            AppendInt(out, Rnd(milliseconds));
            return;
        }
    }
    // The point is fixed, whatever the locale, because a decimal comma would break the JSON.
    AppendShortest(out, value, '.');
}

void TSeriesDataJSON::AppendSeries(std::string& out, const TChartSeries& series) const
{
    // Done here for each series, as AsString does not call Prepare. The x, color and name members
    // can therefore differ from one series to the next.
    PrepareContents(&series);
    const std::string p = "  ";
    out += p + "{" + kCrLf;
    out += p + " \"series\": {" + kCrLf;
    const std::string title = SeriesTitle(series);
    if (!title.empty()) {
        out += p + " \"name\":";
        AppendJsonString(out, title);
        out += std::string(",") + kCrLf;
    }
    out += p + " \"color\":\"" + ColorToJsonText(series.GetSeriesColor()) + "\"," + kCrLf;
    out += p + " \"point\": [" + kCrLf;
    const int count = series.PointCount();
    const TChartValueList& mandatory = *series.MandatoryList();
    const TChartValueList& secondary = *series.SecondaryList();
    for (int i = 0; i < count; ++i) {
        out += p;
        out += "   { \"value\":";
        AppendNumber(out, mandatory, mandatory.Values()[i]);
        if (Contents & sdX) {
            out += ", \"x\":";
            AppendNumber(out, secondary, secondary.Values()[i]);
        }
        if (Contents & sdColors) out += ", \"color\":\"" + ColorToJsonText(series.GetPointColor(i)) + "\"";
        if (Contents & sdLabels) {
            out += ", \"name\":";
            AppendJsonString(out, LabelOf(series, i));
        }
        out += " }";
        // JSON allows no comma after the last element, so one is written only if another point
        // follows.
        if (i + 1 < count) out += ',';
        out += kCrLf;
    }
    out += p + " ]" + kCrLf;
    out += p + " }" + kCrLf;
    out += p + "}";
}

std::string TSeriesDataJSON::AsString() const
{
    std::string out = "{ \"chart\": [";
    out += kCrLf;
    const std::vector<TChartSeries*> list = ExportedSeries();
    std::size_t points = 0;
    for (const TChartSeries* series : list) points += static_cast<std::size_t>(series->PointCount());
    // A rough guess of 32 bytes per point plus the frame, to save regrowing; longer points simply
    // make the string grow.
    out.reserve(points * 32 + 64);
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (k > 0) out += ',';
        AppendSeries(out, *list[k]);
        out += kCrLf;
    }
    out += " ]";
    out += kCrLf;
    out += "}";
    out += kCrLf;
    return out;
}

// Writes the UTF-8 text as it is, without the ANSI conversion of the base version.
void TSeriesDataJSON::SaveToStream(TStream& stream) { stream.WriteString(AsString()); }
