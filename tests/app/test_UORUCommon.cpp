/*
 * Checks common helpers for number texts, delimiters, paths and trace files, mostly by running
 * tables of cases. The number tests change the program's format settings and then set up the
 * conversion hooks again, since both are shared by the whole program. The trace tests follow a
 * sink from opening to closing and look at the file on disk in between.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "app/UORUCommon.h"
#include "platform/core/NumText.h"
#include "platform/core/SysUtils.h"
#include "support/FileLimits.h"
#include "support/TestSupport.h"

namespace {

TFormatSettings WithDecimalSeparator(char separator)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = separator;
    // The thousand separator takes the other character, so the two are never the same.
    settings.ThousandSeparator = separator == ',' ? '.' : ',';
    return settings;
}

// The hooks are program-wide; every test leaves them as the start-up made them.
class DotDecimal : public testing::Test {
protected:
    // Runs after the test body has ended and its ScopedFormatSettings is gone, so the hooks are
    // not set up under the test's separator.
    void TearDown() override { InitDotDecimalHooks(); }
};

TEST_F(DotDecimal, NumbersGetADotInEveryLocale)
{
    struct Case {
        double value;
        const char* text;
    };
    // Besides the dot, these fix the form: no decimals on a whole number, and an exponent with a
    // capital E and no padding, as in 1.5E-7.
    const Case cases[] = {{1.5, "1.5"}, {-2.25, "-2.25"}, {100, "100"}, {1.5e-7, "1.5E-7"}, {0, "0"}};
    for (char separator : {',', '.'}) {
        ScopedFormatSettings scope(WithDecimalSeparator(separator));
        // Has to follow the change of settings, so that the hooks are made under the separator
        // being tested.
        InitDotDecimalHooks();
        for (const Case& c : cases) {
            EXPECT_EQ(DotFloatToStr(c.value), c.text) << "separator " << separator;
            EXPECT_EQ(NumberToTextHook(c.value), c.text) << "hook, separator " << separator;
            EXPECT_DOUBLE_EQ(DotStrToFloat(c.text), c.value) << "separator " << separator;
            EXPECT_DOUBLE_EQ(TextToNumberHook(c.text), c.value) << "hook, separator " << separator;
        }
    }
}

TEST_F(DotDecimal, TextThatIsNoNumberRaisesAConversionErrorNamingIt)
{
    ScopedFormatSettings scope(WithDecimalSeparator(','));
    for (const char* text : {"", "abc", "1.2.3", "1.5x"}) {
        try {
            DotStrToFloat(text);
            // Notes the failure without leaving the test, so the remaining texts are still tried.
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid floating point value");
        }
    }
}

TEST(EncloseText, EachKindHasItsDelimiters)
{
    struct Case {
        int kind;
        const char* expected;
    };
    // Kinds 0 to 5 have delimiters. Values outside that range, here 6 and -1, give the text back
    // unchanged.
    const Case cases[] = {
        {0, "'abc'"}, {1, "\"abc\""}, {2, "(abc)"}, {3, "[abc]"}, {4, "{abc}"}, {5, "<abc>"}, {6, "abc"}, {-1, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncloseText(c.kind, "abc"), c.expected) << "kind " << c.kind;
    EXPECT_EQ(EncloseText(2, ""), "()");
}

TEST(AddTrailingBackslash, AddsOnlyWhereMissing)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // An empty text stays empty and does not become a lone backslash, which would name the root
    // folder.
    const Case cases[] = {
        {"C:\\data", "C:\\data\\"}, {"C:\\data\\", "C:\\data\\"}, {"", ""}, {"x", "x\\"}, {"\\", "\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddTrailingBackslash(c.text), c.expected) << c.text;
}

// The table window and the graph window choose the format of a copy by it.
TEST(LowerFileExtension, LastDotOfTheNameInLowerCase)
{
    struct Case {
        const char* fileName;
        const char* expected;
    };
    // Only the last part counts, so copy.Tar.Gz gives .gz. A dot in a folder's name, as in v1.0,
    // is not taken for an extension.
    const Case cases[] = {
        {"Data.XLS", ".xls"}, {"/tmp/copy.Tar.Gz", ".gz"}, {"/tmp/graph.emf", ".emf"}, {"name", ""},
        {"/tmp/v1.0/name", ""}, {"/tmp/.emf", ""},  // a name that starts with its only dot has no extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(LowerFileExtension(c.fileName), c.expected) << c.fileName;
}

TEST(PathExists, FilesAndFoldersButNoPathThatCannotBeExamined)
{
    qbtest::TempDir temp;
    qbtest::WriteFileBytes(temp.file("file.txt"), "x");
    struct Case {
        std::string path;
        bool exists;
    };
    // The path that goes on below file.txt treats a plain file as a folder, so the system refuses
    // to examine it. The answer is then false, not an error.
    const Case cases[] = {
        {temp.file("file.txt"), true}, {temp.path().string(), true}, {temp.file("missing.txt"), false},
        {temp.file("file.txt/inside"), false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathExists(c.path), c.exists) << c.path;
}

TEST_F(DotDecimal, TraceWritesOneLinePerCall)
{
    EXPECT_EQ(TraceSink, nullptr) << "nothing opens a trace sink by default";
    qbtest::TempDir dir;
    // A comma is the local separator here, yet the slope must still be written as 1.5.
    ScopedFormatSettings scope(WithDecimalSeparator(','));
    InitDotDecimalHooks();
    {
        TTraceSink sink(dir.file("trace.txt"));
        TraceLine(&sink, "regression start");
        TraceFloat(&sink, "slope", 1.5);
        TraceInt(&sink, "n", -42);
        // Closed before the file is read, since the text reaches the final path only then.
        sink.Close();
        EXPECT_EQ(qbtest::ReadFileBytes(dir.file("trace.txt")), "regression start\nslope 1.5\nn -42\n");
    }
    // A null sink is ignored. As TraceSink is null by default, callers need no check of their own.
    TraceLine(nullptr, "ignored");
    TraceFloat(nullptr, "ignored", 1);
    TraceInt(nullptr, "ignored", 1);
}

TEST(Trace, FailedWritesRaiseAnIoError)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("trace.txt");
    TTraceSink sink(path);
    try {
        // The line "n 1" with its line end takes 4 bytes, so it cannot fit into 2. The system
        // reports a write past the limit as EFBIG, which the error has to carry.
        const qbtest::FileSizeLimit limit(2);  // as a full disk
        TraceInt(&sink, "n", 1);
        FAIL() << "no error on a full disk";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, EFBIG);
        EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    }
    {
        const qbtest::FileSizeLimit limit(2);
        EXPECT_THROW(TraceLine(&sink, "again"), EInOutError) << "every later write fails too";
    }

    EXPECT_THROW(TTraceSink(dir.file("missing/trace.txt")), EInOutError);
    EXPECT_THROW(TTraceSink("/dev/full"), EInOutError) << "a device is no file to replace";
}

// A trace replaces an older file only when it is closed: until then, and when it is dropped
// unclosed (the program ended midway), the older file stays whole.
TEST(Trace, AnOlderTraceStaysUntilTheNewOneIsClosed)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("trace.txt");
    qbtest::WriteFileBytes(path, "older trace\n");
    {
        // The sink goes out of scope without Close, which stands for a program that ended midway.
        // The file is checked both before and after that moment.
        TTraceSink dropped(path);
        TraceLine(&dropped, "half");
        EXPECT_EQ(qbtest::ReadFileBytes(path), "older trace\n");
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path), "older trace\n");
    TTraceSink sink(path);
    TraceLine(&sink, "whole");
    sink.Close();
    EXPECT_EQ(qbtest::ReadFileBytes(path), "whole\n");
}

}  // namespace
