/*
 * Moves a chart's appearance between the chart, a settings record and a fixed-layout binary file.
 * Saving collects the whole record from the chart, encodes it and writes it together with one use
 * flag per settings group. Loading reads the head of the file, decodes and checks it, and only
 * then changes the chart, group by group as the flags allow. The byte offsets, the group order and
 * the order of the flag bytes form the file format, so changing any of them makes existing files
 * read wrongly.
 */
#include "stats/UChartProp.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/CodePage.h"
#include "platform/core/NumText.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"

// Indexed like TChartUseFlags, so the order has to match TGroup below.
const char* const ChartUseGroupNames[ChartSettingsFlagCount] = {
    "Title",       "Title Font",        "Left Axis Scale",    "Left Axis Format", "Left Axis Grid",
    "Bottom Axis Scale", "Bottom Axis Format", "Bottom Axis Grid", "Border",    "Legend",
    "Legend Width", "Legend Font",      "Bevel",              "Color",
};

void SetAllUseFlags(TChartUseFlags& flags) { flags.fill(true); }

namespace {
// The values index the use flags, and the flags are stored in the file in this order. Inserting or
// moving a group would shift the meaning of the flags in saved files.
enum TGroup {
    gTitle,
    gTitleFont,
    gLeftScale,
    gLeftFormat,
    gLeftGrid,
    gBottomScale,
    gBottomFormat,
    gBottomGrid,
    gBorder,
    gLegend,
    gLegendWidth,
    gLegendFont,
    gBevel,
    gColor,
};

// Offsets of the record; a text field is 256 bytes, a font block 268.
constexpr int kTextSize = 256;
// 256 bytes of name, 4 of size, 4 single-byte styles and 4 of colour make 268.
constexpr int kFontBlockSize = 268;
// Positions count from the start of the record, not of the axis, so one routine serves both axes
// with a different table.
struct TAxisOffsets {
    int Automatic, Minimum, Maximum, Increment, Format, LabelsFont, Caption, TitleFont, Grid;
};
// Each offset is the one before plus that field's size: the format text at 560 takes 256 bytes, so
// the labels font starts at 816 and, 268 bytes on, the caption at 1084. The flag at 528 is
// followed by 7 unused bytes that put the first double on a multiple of 8.
constexpr TAxisOffsets kLeftAxis{528, 536, 544, 552, 560, 816, 1084, 1340, 1608};
// The same layout as the left axis, 1088 bytes further on.
constexpr TAxisOffsets kBottomAxis{1616, 1624, 1632, 1640, 1648, 1904, 2172, 2428, 2696};
// The visible flag takes one byte at 256, and the font starts at 260, the next multiple of 4.
constexpr int kTitleText = 0, kTitleVisible = 256, kTitleFont = 260;
constexpr int kBorder = 2704, kLegendVisible = 2705, kLegendWidth = 2708, kLegendFont = 2712;
constexpr int kBevel = 2980, kColor = 2984;
constexpr int kMaxFontSize = 1638;  // the largest point size fonts of the platform take

// ---- writing: into a zeroed buffer, so the file is the same for the same chart

void PutInt(std::string& out, int at, std::int32_t value)
{
    // Stores the low byte first whatever the byte order of the machine: 1638 is hexadecimal 666
    // and becomes the bytes 66 06 00 00. The unsigned copy keeps the shifts well defined for
    // negative values.
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
void PutDouble(std::string& out, int at, double value)
{
    std::uint64_t u;
    // Copies the bit pattern, so the value comes back exactly, without passing through text.
    std::memcpy(&u, &value, sizeof u);
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
void PutBool(std::string& out, int at, bool value) { out[at] = value ? 1 : 0; }
// One length byte, then the characters in the ANSI code page. The rest of the field keeps the
// zeros of the buffer.
void PutText(std::string& out, int at, const std::string& utf8)
{
    std::string ansi = Utf8ToAnsi(utf8);
    // The cut comes after the conversion because the length counts ANSI bytes. A text of 256 bytes
    // would store a length of 0 and run over into the next field.
    if (ansi.size() > kTextSize - 1) ansi.resize(kTextSize - 1);
    out[at] = static_cast<char>(ansi.size());
    std::memcpy(&out[at + 1], ansi.data(), ansi.size());
}
// These offsets within the font block must agree with those in GetFont.
void PutFont(std::string& out, int at, const TFontBlock& font)
{
    PutText(out, at, font.Name);
    PutInt(out, at + 256, font.Size);
    PutBool(out, at + 260, font.Bold);
    PutBool(out, at + 261, font.Italic);
    PutBool(out, at + 262, font.Underline);
    PutBool(out, at + 263, font.StrikeOut);
    PutInt(out, at + 264, font.Color);
}
void PutAxis(std::string& out, const TAxisOffsets& at, const TAxisSettings& axis)
{
    PutBool(out, at.Automatic, axis.Automatic);
    PutDouble(out, at.Minimum, axis.Minimum);
    PutDouble(out, at.Maximum, axis.Maximum);
    PutDouble(out, at.Increment, axis.Increment);
    PutText(out, at.Format, axis.ValuesFormat);
    PutFont(out, at.LabelsFont, axis.LabelsFont);
    PutText(out, at.Caption, axis.TitleCaption);
    PutFont(out, at.TitleFont, axis.TitleFont);
    PutBool(out, at.Grid, axis.GridVisible);
}

// ---- reading: the caller has checked the record's length

std::int32_t GetInt(const std::string& in, int at)
{
    std::uint32_t u = 0;
    // Without the cast to unsigned char a byte of 128 or more could be sign-extended and set all
    // the higher bits of the result.
    for (int i = 0; i < 4; ++i) u |= std::uint32_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
    return static_cast<std::int32_t>(u);
}
double GetDouble(const std::string& in, int at)
{
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
    double value;
    std::memcpy(&value, &u, sizeof value);
    return value;
}
// Any byte other than 0 counts as true.
bool GetBool(const std::string& in, int at) { return in[at] != 0; }
std::string GetText(const std::string& in, int at)
{
    // Read as unsigned, the length is at most 255, so the text cannot reach beyond its own
    // 256-byte field.
    const auto length = static_cast<unsigned char>(in[at]);
    return AnsiToUtf8(in.substr(at + 1, length));
}
TFontBlock GetFont(const std::string& in, int at)
{
    TFontBlock font;
    font.Name = GetText(in, at);
    font.Size = GetInt(in, at + 256);
    font.Bold = GetBool(in, at + 260);
    font.Italic = GetBool(in, at + 261);
    font.Underline = GetBool(in, at + 262);
    font.StrikeOut = GetBool(in, at + 263);
    font.Color = GetInt(in, at + 264);
    return font;
}
TAxisSettings GetAxis(const std::string& in, const TAxisOffsets& at)
{
    TAxisSettings axis;
    axis.Automatic = GetBool(in, at.Automatic);
    axis.Minimum = GetDouble(in, at.Minimum);
    axis.Maximum = GetDouble(in, at.Maximum);
    axis.Increment = GetDouble(in, at.Increment);
    axis.ValuesFormat = GetText(in, at.Format);
    axis.LabelsFont = GetFont(in, at.LabelsFont);
    axis.TitleCaption = GetText(in, at.Caption);
    axis.TitleFont = GetFont(in, at.TitleFont);
    axis.GridVisible = GetBool(in, at.Grid);
    return axis;
}

// ---- chart side

void CollectAxis(TChartAxis& axis, TAxisSettings& settings)
{
    settings.Automatic = axis.Automatic();
    settings.Minimum = axis.Minimum();
    settings.Maximum = axis.Maximum();
    settings.Increment = axis.Increment();
    settings.ValuesFormat = axis.AxisValuesFormat();
    FontToBlock(*axis.Labels().Font(), settings.LabelsFont);
    settings.TitleCaption = axis.GetTitle()->Caption();
    FontToBlock(*axis.GetTitle()->Font(), settings.TitleFont);
    settings.GridVisible = axis.Grid()->Visible();
}

// Each step keeps the range valid: a stored range wholly above the current one moves the
// maximum first.
void ApplyAxisScale(TChartAxis& axis, const TAxisSettings& settings)
{
    axis.SetAutomatic(settings.Automatic);
    // An automatic axis does not take the stored range, but the increment below is set in either
    // case.
    if (!settings.Automatic) {
        // With a current range of 0 to 10 and a stored one of 20 to 30, setting the minimum first
        // would put 20 above 10, so the maximum goes to 30 first. For a stored -5 to -1 the other
        // branch lowers the minimum first, as a maximum of -1 would fall below 0.
        if (settings.Minimum >= axis.Maximum()) {
            axis.SetMaximum(settings.Maximum);
            axis.SetMinimum(settings.Minimum);
        } else {
            axis.SetMinimum(settings.Minimum);
            axis.SetMaximum(settings.Maximum);
        }
    }
    axis.SetIncrement(settings.Increment);
}

// The axis title and both fonts belong to the format group; the grid lines have a flag of their
// own.
void ApplyAxisFormat(TChartAxis& axis, const TAxisSettings& settings)
{
    axis.SetAxisValuesFormat(settings.ValuesFormat);
    FontFromBlock(*axis.Labels().Font(), settings.LabelsFont);
    axis.GetTitle()->SetCaption(settings.TitleCaption);
    FontFromBlock(*axis.GetTitle()->Font(), settings.TitleFont);
}

void CheckFont(const TFontBlock& font, const char* what)
{
    if (font.Size < 1 || font.Size > kMaxFontSize)
        throw EChartSettingsError(std::string("The ") + what + " size " + IntToStr(font.Size) +
                                  " is not a font size (1 to " + IntToStr(kMaxFontSize) + " points).");
}

void CheckAxisScale(const TAxisSettings& axis, const char* name)
{
    // Checked first because comparisons with NaN are false, so the tests below would let one
    // through. This applies to an automatic axis as well.
    for (double value : {axis.Minimum, axis.Maximum, axis.Increment})
        if (!std::isfinite(value))
            throw EChartSettingsError(std::string("The ") + name + " axis range holds a value that is not a number.");
    // Equal limits pass, and the order matters only when the range is going to be applied.
    if (!axis.Automatic && axis.Minimum > axis.Maximum)
        throw EChartSettingsError(std::string("The ") + name + " axis minimum lies above its maximum.");
    if (axis.Increment < 0)
        throw EChartSettingsError(std::string("The ") + name + " axis increment is negative.");
}

// Returns at most limit bytes, and fewer when the file is shorter; the decoder judges the file by
// that length.
std::string ReadHead(const std::string& fileName, std::size_t limit)
{
    std::string reason;
    const int fd = OpenFileForReading(fileName, reason);
    if (fd < 0) throw EInOutError("Cannot open file \"" + fileName + "\". " + reason, errno);
    std::string bytes(limit, '\0');
    std::size_t got = 0;
    // A single read may deliver less than was asked for, so the loop goes on until the limit or
    // the end of the file.
    while (got < limit) {
        const ssize_t n = ::read(fd, &bytes[got], limit - got);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the call before it read anything; it is simply repeated.
            if (errno == EINTR) continue;
            // Saved before the close, which may change errno.
            const int error = errno;
            ::close(fd);
            throw EInOutError("Cannot read file \"" + fileName + "\". " + std::strerror(error), error);
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cuts off the unread zeros, which would otherwise make a short file look complete.
    bytes.resize(got);
    return bytes;
}
}  // namespace

void FontToBlock(const TFont& font, TFontBlock& block)
{
    block.Name = font.Name();
    block.Size = font.Size();
    const TFontStyles style = font.Style();
    block.Bold = style.Contains(fsBold);
    block.Italic = style.Contains(fsItalic);
    block.Underline = style.Contains(fsUnderline);
    block.StrikeOut = style.Contains(fsStrikeOut);
    block.Color = font.Color();
}

void FontFromBlock(TFont& font, const TFontBlock& block)
{
    font.SetName(block.Name);
    font.SetSize(block.Size);
    // Starts from an empty style set, so a style that is off in the block is also switched off in
    // the font.
    TFontStyles style;
    if (block.Bold) style.Include(fsBold);
    if (block.Italic) style.Include(fsItalic);
    if (block.Underline) style.Include(fsUnderline);
    if (block.StrikeOut) style.Include(fsStrikeOut);
    font.SetStyle(style);
    font.SetColor(block.Color);
}

// Collects every group regardless of the use flags, which matter only when settings are checked or
// applied.
void CollectChartSettings(TCustomChart& chart, TChartSettingsRecord& record)
{
    TChartTitle* title = chart.Title();
    record.TitleText = title->Lines().Text();
    record.TitleVisible = title->Visible();
    FontToBlock(*title->Font(), record.TitleFont);
    CollectAxis(*chart.LeftAxis(), record.LeftAxis);
    CollectAxis(*chart.BottomAxis(), record.BottomAxis);
    record.BorderVisible = chart.GetBorderStyle() == 1;
    TChartLegend& legend = *chart.Legend();
    record.LegendVisible = legend.Visible();
    record.LegendColorWidth = legend.ColorWidth();
    FontToBlock(*legend.Font(), record.LegendFont);
    // The record has no field for the bevel's kind: a width of 0 stands for no bevel, even if the
    // chart still holds a width from earlier.
    const bool bevelled = chart.BevelInner() != bvNone || chart.BevelOuter() != bvNone;
    record.BevelWidth = bevelled ? chart.BevelWidth() : 0;
    record.ChartColor = chart.Color();
}

// Looks only at groups whose flag is set, so a bad value in an unused group does not stop the rest
// from being applied. Throws EChartSettingsError at the first value it refuses.
void CheckChartSettings(const TChartSettingsRecord& record, const TChartUseFlags& flags)
{
    if (flags[gTitleFont]) CheckFont(record.TitleFont, "title font");
    if (flags[gLeftScale]) CheckAxisScale(record.LeftAxis, "left");
    if (flags[gLeftFormat]) {
        CheckFont(record.LeftAxis.LabelsFont, "left axis labels font");
        CheckFont(record.LeftAxis.TitleFont, "left axis title font");
    }
    if (flags[gBottomScale]) CheckAxisScale(record.BottomAxis, "bottom");
    if (flags[gBottomFormat]) {
        CheckFont(record.BottomAxis.LabelsFont, "bottom axis labels font");
        CheckFont(record.BottomAxis.TitleFont, "bottom axis title font");
    }
    // The width comes from four raw bytes of the file and may hold any integer; 0 and 10000 are
    // still accepted.
    if (flags[gLegendWidth] && (record.LegendColorWidth < 0 || record.LegendColorWidth > 10000))
        throw EChartSettingsError("The legend colour width " + IntToStr(record.LegendColorWidth) + " is out of range.");
    if (flags[gLegendFont]) CheckFont(record.LegendFont, "legend font");
    if (flags[gBevel] && (record.BevelWidth < 0 || record.BevelWidth > 10000))
        throw EChartSettingsError("The bevel width " + IntToStr(record.BevelWidth) + " is out of range.");
}

void ApplyChartSettings(TCustomChart& chart, const TChartSettingsRecord& record, const TChartUseFlags& flags)
{
    // All checks run before the first setter, so refused settings leave the chart as it was.
    CheckChartSettings(record, flags);
    if (flags[gTitle]) {
        TChartTitle* title = chart.Title();
        TStringList lines;
        // The title travels as one text and is split into lines again here.
        lines.SetText(record.TitleText);
        title->SetLines(lines);
        title->SetVisible(record.TitleVisible);
    }
    if (flags[gTitleFont]) FontFromBlock(*chart.Title()->Font(), record.TitleFont);
    if (flags[gLeftScale]) ApplyAxisScale(*chart.LeftAxis(), record.LeftAxis);
    if (flags[gLeftFormat]) ApplyAxisFormat(*chart.LeftAxis(), record.LeftAxis);
    if (flags[gLeftGrid]) chart.LeftAxis()->Grid()->SetVisible(record.LeftAxis.GridVisible);
    if (flags[gBottomScale]) ApplyAxisScale(*chart.BottomAxis(), record.BottomAxis);
    if (flags[gBottomFormat]) ApplyAxisFormat(*chart.BottomAxis(), record.BottomAxis);
    if (flags[gBottomGrid]) chart.BottomAxis()->Grid()->SetVisible(record.BottomAxis.GridVisible);
    if (flags[gBorder]) chart.SetBorderStyle(record.BorderVisible ? 1 : 0);
    if (flags[gLegend]) chart.Legend()->SetVisible(record.LegendVisible);
    if (flags[gLegendWidth]) chart.Legend()->SetColorWidth(record.LegendColorWidth);
    if (flags[gLegendFont]) FontFromBlock(*chart.Legend()->Font(), record.LegendFont);
    if (flags[gBevel]) {
        // The inner bevel is cleared in both cases and a width other than 0 gives a raised outer
        // one, so a lowered or inner bevel comes back as raised and outer.
        chart.SetBevelInner(bvNone);
        if (record.BevelWidth != 0) {
            chart.SetBevelOuter(bvRaised);
            chart.SetBevelWidth(record.BevelWidth);
        } else {
            chart.SetBevelOuter(bvNone);
        }
    }
    if (flags[gColor]) chart.SetColor(record.ChartColor);
}

// Writes all groups, used or not; the flags only record which of them a later load should apply.
std::string EncodeChartSettings(const TChartSettingsRecord& record, const TChartUseFlags& flags)
{
    // The full length is allocated at once because the Put functions write at fixed positions and
    // do not extend the string.
    std::string out(ChartSettingsFileSize, '\0');
    PutText(out, kTitleText, record.TitleText);
    PutBool(out, kTitleVisible, record.TitleVisible);
    PutFont(out, kTitleFont, record.TitleFont);
    PutAxis(out, kLeftAxis, record.LeftAxis);
    PutAxis(out, kBottomAxis, record.BottomAxis);
    PutBool(out, kBorder, record.BorderVisible);
    PutBool(out, kLegendVisible, record.LegendVisible);
    PutInt(out, kLegendWidth, record.LegendColorWidth);
    PutFont(out, kLegendFont, record.LegendFont);
    PutInt(out, kBevel, record.BevelWidth);
    PutInt(out, kColor, record.ChartColor);
    // The flag bytes follow directly after the record, one per group in TGroup order.
    for (int i = 0; i < ChartSettingsFlagCount; ++i) out[ChartSettingsRecordSize + i] = flags[i] ? 1 : 0;
    return out;
}

void DecodeChartSettings(const std::string& bytes, TChartSettingsRecord& record, TChartUseFlags& flags)
{
    // The Get functions do not check positions themselves, so this test has to come before the
    // first of them.
    if (bytes.size() < static_cast<std::size_t>(ChartSettingsRecordSize))
        throw EChartSettingsError("This is not a chart settings file: it holds " + IntToStr(bytes.size()) +
                                  " bytes, fewer than the " + IntToStr(ChartSettingsRecordSize) + " of its record.");
    // Decoding fills local copies that are handed over at the end, so an exception leaves the
    // caller's record and flags unchanged.
    TChartSettingsRecord read;
    read.TitleText = GetText(bytes, kTitleText);
    read.TitleVisible = GetBool(bytes, kTitleVisible);
    read.TitleFont = GetFont(bytes, kTitleFont);
    read.LeftAxis = GetAxis(bytes, kLeftAxis);
    read.BottomAxis = GetAxis(bytes, kBottomAxis);
    read.BorderVisible = GetBool(bytes, kBorder);
    read.LegendVisible = GetBool(bytes, kLegendVisible);
    read.LegendColorWidth = GetInt(bytes, kLegendWidth);
    read.LegendFont = GetFont(bytes, kLegendFont);
    read.BevelWidth = GetInt(bytes, kBevel);
    read.ChartColor = GetInt(bytes, kColor);
    TChartUseFlags use;
    // A file that holds the record but not the complete set of flags is taken to use every group;
    // a partial set of flags is ignored.
    if (bytes.size() < static_cast<std::size_t>(ChartSettingsFileSize)) {
        SetAllUseFlags(use);
    } else {
        for (int i = 0; i < ChartSettingsFlagCount; ++i) use[i] = bytes[ChartSettingsRecordSize + i] != 0;
    }
    record = std::move(read);
    flags = use;
}

void SaveChartSettings(TCustomChart& chart, const std::string& fileName, const TChartUseFlags& flags)
{
    TChartSettingsRecord record;
    CollectChartSettings(chart, record);
    // Encoding is finished before the file is touched.
    WriteFileSafely(fileName, EncodeChartSettings(record, flags));
}

void LoadChartSettings(TCustomChart& chart, const std::string& fileName)
{
    TChartSettingsRecord record;
    TChartUseFlags flags;
    try {
        // Reads no further than the format's size, so additional bytes at the end of a file are
        // ignored.
        DecodeChartSettings(ReadHead(fileName, ChartSettingsFileSize), record, flags);
        // ApplyChartSettings checks again, but a refusal raised here still gets the file name put
        // before its message.
        CheckChartSettings(record, flags);
    } catch (const EChartSettingsError& error) {
        throw EChartSettingsError("\"" + fileName + "\": " + error.what());
    }
    ApplyChartSettings(chart, record, flags);
}
