/*
 * Checks the text form of a colour palette: SaveColorPaletteFile writes one colour per line,
 * LoadColorPaletteFile reads the file back, and ReadColorPaletteText parses text already in
 * memory. The tests go from a round trip and an independent Python reader, through tables of good
 * and bad lines, to saves and loads that fail. FileText and WriteText move raw bytes, so a file
 * can be inspected or prepared without the code under test. Tests that touch the disk each make
 * their own TempDir and share only the constant kColors.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "chart/editor/DuvEdiGene.h"
#include "platform/core/SysUtils.h"
#include "support/TestSupport.h"

namespace {

std::string FileText(const std::string& path)
{
    // Binary mode keeps line ends as they lie on the disk. A file that cannot be opened gives an
    // empty string, not an error.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The last two values have the top bit set, so they are negative as TColor and need the cast;
// 0xFFFFFFFF is -1.
const std::vector<TColor> kColors = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456,
                                     0x7FFFFFFF, static_cast<TColor>(0x80000005), static_cast<TColor>(0xFFFFFFFF)};

TEST(PaletteFile, SavedFileLoadsTheSameColours)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("palette.txt");
    SaveColorPaletteFile(path, kColors);
    EXPECT_EQ(LoadColorPaletteFile(path), kColors);
    // Two lines of a dollar sign, eight digits and a newline make 20 characters, so this fixes the
    // padding, the upper-case digits and the bare newline.
    EXPECT_EQ(FileText(path).substr(0, 20), "$00000000\n$000000FF\n");
}

// An outside reader finds one "$" and eight hexadecimal digits per line, and the same colours.
TEST(PaletteFile, APythonReaderFindsTheSavedColours)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("palette.txt");
    SaveColorPaletteFile(path, kColors);
    // newline='' keeps Python from translating line ends, so a stray carriage return would fail
    // the match. Values from 2^31 up are printed as signed: 80000005 gives 2147483653 - 4294967296
    // = -2147483643.
    const char* script = R"(
import re, sys
for line in open(sys.argv[1], newline='').read().split('\n'):
    if line == '':
        continue
    assert re.fullmatch(r'\$[0-9a-fA-F]{8}', line), line
    v = int(line[1:], 16)
    print(v - (1 << 32) if v >= 1 << 31 else v)
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, QString::fromStdString(path)});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::istringstream out(python.readAllStandardOutput().toStdString());
    std::vector<TColor> theirs;
    for (long long v; out >> v;) theirs.push_back(static_cast<TColor>(v));
    EXPECT_EQ(theirs, kColors);
}

TEST(PaletteFile, ReadingSkipsCommentsAndBlankLinesAndTakesNumbers)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<TColor> colors;
    } cases[] = {
        {"empty", "", {}},
        {"comments and blanks", "// my palette\n\n$000000ff\n   // indented note\n  \n$00ff0000\n", {0xFF, 0xFF0000}},
        {"carriage returns", "$00000001\r\n$00000002\r\n", {1, 2}},
        {"no last newline", "$0000000a", {10}},
        {"decimal and 0x", "255\n0x10\n-1\n", {255, 16, -1}},
        {"blanks around", "  $00000003  \n\t7\t\n", {3, 7}},
        {"upper-case digits", "$00ABCDEF\n", {0xABCDEF}},
        {"short hexadecimal", "$ff\n", {0xFF}},
        {"top bit", "$80000005\n", {static_cast<TColor>(0x80000005)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadColorPaletteText(c.text), c.colors);
    }
}

TEST(PaletteFile, ABadLineIsNamedAndNothingIsTaken)
{
    struct Case {
        const char* name;
        const char* text;
        const char* line;
    } cases[] = {
        {"a word", "$000000ff\nred\n$00ff0000\n", "Line 2 "},
        {"after comments", "// a\n\n$01\n$zz\n", "Line 4 "},
        {"too many digits", "$123456789\n", "Line 1 "},
        {"a bare dollar", "$000000ff\n$\n", "Line 2 "},
        {"decimal too large", "4294967296\n", "Line 1 "},
        {"a number and more", "12 34\n", "Line 1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadColorPaletteText(c.text);
            ADD_FAILURE() << "read a bad palette";
        } catch (const EConvertError& error) {
            EXPECT_NE(std::string(error.what()).find(c.line), std::string::npos) << error.what();
        }
    }
}

TEST(PaletteFile, AFailedSaveLeavesTheOldFile)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("palette.txt");
    SaveColorPaletteFile(path, {1, 2, 3});
    const std::string before = FileText(path);
    // A folder that is read-only: the temporary file cannot be made beside the target.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool writable = std::ofstream(dir.file("probe")).good();  // root writes anyway
    if (!writable) {
        EXPECT_ANY_THROW(SaveColorPaletteFile(path, {4, 5}));
        EXPECT_EQ(FileText(path), before);
    }
    // Write permission comes back before the last check, which runs for root too and then compares
    // only the first save.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(LoadColorPaletteFile(path), (std::vector<TColor>{1, 2, 3}));
}

TEST(PaletteFile, LoadingReadsTheWholeFileOrRefusesIt)
{
    qbtest::TempDir dir;
    EXPECT_THROW(LoadColorPaletteFile(dir.file("none.txt")), EFOpenError);
    const std::string good = dir.file("good.txt"), bad = dir.file("bad.txt");
    WriteText(good, "// two colours\r\n\r\n$000000ff\r\n$0000ff00\r\n");
    EXPECT_EQ(LoadColorPaletteFile(good), (std::vector<TColor>{0xFF, 0xFF00}));
    WriteText(bad, "$000000ff\n$0000ff00\nnot a colour\n");
    EXPECT_THROW(LoadColorPaletteFile(bad), EConvertError);
}

}  // namespace
