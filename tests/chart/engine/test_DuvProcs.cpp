/*
 * Checks the chart engine's helper routines by calling them with small tables of inputs and
 * comparing the results with values worked out by hand: palette colours, separated lists, text,
 * dates, geometry, sorting, files, editor options and the conversion of component text to XML.
 * Several of these routines work on state shared by the whole process, such as the palette, the
 * list separator, the format settings, the installed services and the settings store. Tests that
 * change such state put it back through scoped objects or explicit calls, so that the order of the
 * tests does not matter. In the XML tests, lines are joined into component text, converted in a
 * memory stream and compared byte for byte, or read back by a separate XML parser. A loop over
 * cases adds the failing input to its message, because the line number alone would not tell the
 * cases apart.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <thread>

#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Collection.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Registry.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// The last line gets its line break too, so the inputs and the expected XML built here both end in
// CR LF, and an empty list gives an empty text.
std::string CrLfText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The conversion replaces the text inside the same stream, which is why the result is read from
// the stream that held the input.
std::string ToXml(const std::string& componentText, bool withDeclaration = false)
{
    TMemoryStream stream(componentText);
    ConvertTextStreamToXml(stream, withDeclaration);
    return stream.Bytes();
}

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }

// Shows the value only to the minute, so dates compared through this text ignore the tiny rounding
// errors that sums of day fractions leave in a double.
std::string DateText(TDateTime value) { return FormatDateTime("yyyy-mm-dd hh:nn", value); }

// A collection item and a component with a string list and a collection, as charts have them.
class TXmlSampleItem : public TCollectionItem {
    QB_CLASS(TXmlSampleItem, TCollectionItem)
public:
    explicit TXmlSampleItem(TCollection* collection) : TCollectionItem(collection) {}
    int Value = 0;
    std::string Caption;
    static void DeclareProperties(TPropertyDeclarer<TXmlSampleItem>& p)
    {
        p.Integer("Value", &TXmlSampleItem::Value).Default(0);
        p.String("Caption", &TXmlSampleItem::Caption);
    }
};

class TXmlSample : public TComponent {
    QB_CLASS(TXmlSample, TComponent)
public:
    explicit TXmlSample(TComponent* owner) : TComponent(owner) {}
    std::string Title;
    TStringList Lines;
    static void DeclareProperties(TPropertyDeclarer<TXmlSample>& p)
    {
        p.String("Title", &TXmlSample::Title);
        p.Strings("Lines", &TXmlSample::Lines);
        // Declared through the accessor rather than a field, since the collection itself is
        // private and Items() hands out its address.
        p.Collection("Items", &TXmlSample::Items);
    }
    TCollection* Items() { return &items_; }

private:
    // The collection is given the class of its items here, which is what lets a test cast the
    // result of Add() to TXmlSampleItem.
    TCollection items_{TXmlSampleItem::StaticClass(), this};
};

// Every attribute of an XML document as "element attribute=value" lines, read by Python.
std::vector<std::string> AttributesByPython(const std::string& xml)
{
    // The directory has to outlive the Python process, which reads the XML file from it.
    qbtest::TempDir dir;
    qbtest::WriteFileBytes(dir.file("chart.xml"), xml);
    QProcess python;
    // A parser independent of the converter shows that the output is well-formed and that escaped
    // characters come back. iter() walks the elements in document order, so the lines can be
    // compared as a sequence. Elements without attributes print nothing.
    python.start("/usr/bin/python3",
                 {"-c",
                  "import sys, xml.etree.ElementTree as E\n"
                  "for e in E.parse(sys.argv[1]).iter():\n"
                  "    for k, v in e.attrib.items():\n"
                  "        sys.stdout.buffer.write((e.tag + ' ' + k + '=' + v + '\\n').encode('utf-8'))\n",
                  QString::fromStdString(dir.file("chart.xml"))});
    // Waits up to 30 seconds. These are EXPECT checks because the ASSERT forms return without a
    // value and cannot be used in a function that returns one.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::string> lines;
    // Python ends each line with a newline, so the split leaves an empty last piece, which is
    // dropped.
    for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
}

}  // namespace

// ---------------------------------------------------------------- palette, lists, text

TEST(DuvProcsPalette, BuiltInColoursSetAndReset)
{
    EXPECT_EQ(DefaultColorPalette.size(), 20u);
    EXPECT_EQ(DefaultPaletteColor(0), clRed);
    // With 20 colours, index 21 becomes 21 mod 20 = 1, the second colour.
    EXPECT_EQ(DefaultPaletteColor(21), clGreen);  // wraps around
    EXPECT_EQ(DefaultPaletteColor(19), clMedGray);
    EXPECT_EQ(DefaultPaletteColor(-1), clMedGray);  // never outside the palette
    SetDefaultColorPalette({clBlack, clWhite});
    // The index wraps at the size of the palette in use: with two colours, 3 mod 2 = 1 gives
    // white.
    EXPECT_EQ(DefaultPaletteColor(3), clWhite);
    // An empty list means the built-in colours, not a palette without colours. The call also
    // undoes the change above for the tests that follow.
    SetDefaultColorPalette({});
    EXPECT_EQ(DefaultColorPalette.size(), 20u);
    EXPECT_EQ(DefaultPaletteColor(15), clBlack);
}

TEST(DuvProcsPalette, ModuleShutdownEmptiesAndStartUpRefills)
{
    // Set to something other than the usual separator, so that the check below shows the shutdown
    // restoring it.
    ListSeparator = ",";
    DuvProcsFinalization();
    EXPECT_TRUE(DefaultColorPalette.empty());
    EXPECT_EQ(ListSeparator, ";");
    // The palette has no entries at this point, so an index taken modulo its size would divide by
    // zero. The answer is still the built-in colour at index 1.
    EXPECT_EQ(DefaultPaletteColor(1), clGreen);  // still answers
    // Besides being tested, this call refills the palette that the rest of the process uses.
    DuvProcsInitialization();
    EXPECT_EQ(DefaultColorPalette.size(), 20u);
}

TEST(DuvProcsLists, CountAndItems)
{
    // Items are numbered from 1. Each row also asks for item 0 and for the one after the last, and
    // both give an empty text instead of an error.
    struct Case {
        std::string text;
        int count;
        std::vector<std::string> items;  // items 0 .. count + 1
    };
    // A separator ends an item, and text after the last separator counts as one more. So \"a;b;\"
    // has 2 items and \"a;b;c\" has 3, while \";\" alone has one empty item and \";b\" has an
    // empty one followed by \"b\".
    const Case cases[] = {
        {"", 0, {"", "", ""}},
        {"a", 1, {"", "a", ""}},
        {";", 1, {"", "", ""}},
        {"a;b;", 2, {"", "a", "b", ""}},
        {"a;b;c", 3, {"", "a", "b", "c", ""}},
        {";b", 2, {"", "", "b", ""}},
        {"a;;c", 3, {"", "a", "", "c", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountListItems(c.text), c.count) << c.text;
        for (int n = 0; n < static_cast<int>(c.items.size()); ++n) EXPECT_EQ(ListItemOf(c.text, n), c.items[n]) << c.text << " " << n;
    }
    EXPECT_EQ(ListItemOf("a;b", -1), "");
}

TEST(DuvProcsLists, OtherSeparatorForOneCall)
{
    // The separator may be longer than one character: with \", \" the second item is \"b\" without
    // a leading space.
    EXPECT_EQ(CountListItemsWith("a, b, c", ", "), 3);
    EXPECT_EQ(ListItemOfWith("a, b, c", 2, ", "), "b");
    EXPECT_EQ(ListItemOfWith("x|y", 2, "|"), "y");
    // The separator passed to the calls above must not stay behind in the global one.
    EXPECT_EQ(ListSeparator, ";");
    // An empty separator cannot divide anything, so the whole text is a single item.
    EXPECT_EQ(CountListItemsWith("abc", ""), 1);
}

TEST(DuvProcsText, NumberTextAndLocale)
{
    TFormatSettings german = TFormatSettings::Invariant();
    german.DecimalSeparator = ',';
    german.ThousandSeparator = '.';
    {
        ScopedFormatSettings scope(german);
        // Both separators have to be exchanged in one pass. Replacing them one after the other
        // would turn 1,234.5 into 1.234.5 and then into 1,234,5.
        EXPECT_EQ(NumberTextToLocale("#,##0.00"), "#.##0,00");
        EXPECT_EQ(NumberTextToLocale("1,234.5"), "1.234,5");
        EXPECT_EQ(NumberTextFromLocale("1.234,5"), "1,234.5");
    }
    TFormatSettings same = TFormatSettings::Invariant();
    // When both separators are the same character, converting would make them indistinguishable,
    // so the text is expected back unchanged.
    same.ThousandSeparator = same.DecimalSeparator = '.';
    ScopedFormatSettings scope(same);
    EXPECT_EQ(NumberTextToLocale("1,234.5"), "1,234.5");
}

TEST(DuvProcsText, SmallTextHelpers)
{
    EXPECT_EQ(IntToText(-42), "-42");
    // Positions count from 1, which leaves 0 free to mean not found. Searching for an empty text
    // also gives 0.
    EXPECT_EQ(TextPos("lo", "hello"), 4);
    EXPECT_EQ(TextPos("x", "hello"), 0);
    EXPECT_EQ(TextPos("", "hello"), 0);
    // A null character as the replacement deletes the matches instead of writing zero bytes into
    // the text.
    EXPECT_EQ(ReplaceOrDeleteChar("&File &Save", '&', '\0'), "File Save");
    EXPECT_EQ(ReplaceOrDeleteChar("a.b.c", '.', ','), "a,b,c");
    // Only a dot in the last path part starts an extension. The dot in the directory chart.v2 is
    // left alone, also when the file itself has no extension, as in the next line.
    EXPECT_EQ(FileNameWithoutExt("/var/data/chart.v2/plot.duv"), "/var/data/chart.v2/plot");
    EXPECT_EQ(FileNameWithoutExt("/var/data/chart.v2/plot"), "/var/data/chart.v2/plot");
    EXPECT_EQ(FileNameWithoutExt("archive.tar.gz"), "archive.tar");
    // The address prefix is found in either case and anywhere in the text, so leading blanks or
    // words before it do not matter.
    for (const char* address : {"http://x.org", "  ftp://host/file ", "see HTTP://X"}) EXPECT_TRUE(IsInternetAddress(address)) << address;
    // The letters http alone are not enough, as http.txt shows, and the file scheme does not count
    // as an internet address.
    for (const char* other : {"/var/home/u/http.txt", "", "file://x"}) EXPECT_FALSE(IsInternetAddress(other)) << other;
}

TEST(DuvProcsText, StringsStack)
{
    TStringsStack stack;
    // Popping an empty stack gives an empty text and leaves the stack usable. StackPush returns
    // the index of the new entry, counted from 0.
    EXPECT_EQ(stack.StackPop(), "");
    EXPECT_EQ(stack.StackPush("a"), 0);
    EXPECT_EQ(stack.StackPush("b"), 1);
    EXPECT_EQ(stack.StackPop(), "b");
    EXPECT_EQ(stack.StackPop(), "a");
    EXPECT_EQ(stack.Count(), 0);
}

TEST(DuvProcsText, TranslationGoesThroughTheInstalledServices)
{
    EXPECT_EQ(TranslateString("Close"), "Close");
    TranslateControl(nullptr);  // no services: nothing happens
    struct TBracketLanguage : TChartEditorServices {
        int Calls = 0;
        std::string TranslateString(const std::string& text) override { return "[" + text + "]"; }
        void TranslateForm(QWidget*, const std::vector<QWidget*>& excluded) override
        {
            // Adds one for the call and one for each excluded control, so a single number shows
            // both how often the services were reached and that the list arrived. The calls below
            // add 1 + 0 and 1 + 2, which makes 4.
            Calls += 1 + static_cast<int>(excluded.size());
        }
    } language;
    {
        // The inner block limits how long the services are installed. After it, the same text
        // comes back untranslated again.
        TScopedChartEditorServices installed(language);
        EXPECT_EQ(TranslateString("Close"), "[Close]");
        TranslateControl(nullptr);
        TranslateControlWith(nullptr, {nullptr, nullptr});
        EXPECT_EQ(language.Calls, 4);
    }
    EXPECT_EQ(TranslateString("Close"), "Close");
}

TEST(DuvProcsText, NextFreeComponentName)
{
    TComponent form(nullptr);
    EXPECT_EQ(NextFreeComponentName(&form, "Series"), "Series1");
    // The component is created with the form as its owner, so the test does not delete it itself.
    auto* second = new TComponent(&form);
    second->SetName("Series2");
    // Only Series2 exists, so the gap at 1 is used. Counting the components or adding one to the
    // highest number would give Series2 or Series3 instead.
    EXPECT_EQ(NextFreeComponentName(&form, "Series"), "Series1");
    auto* first = new TComponent(&form);
    first->SetName("series1");
    // The name series1 also blocks Series1, because names are compared without regard to case.
    // With 1 and 2 taken, 3 is the first free number.
    EXPECT_EQ(NextFreeComponentName(&form, "Series"), "Series3");
    // Without an owner no name can be taken, so the first number is the answer.
    EXPECT_EQ(NextFreeComponentName(nullptr, "Series"), "Series1");
}

TEST(DuvProcsText, RegisterClassForStreaming)
{
    RegisterClassForStreaming(TXmlSample::StaticClass());
    // The lookup ignores case and returns the very same class object, not an equal one.
    EXPECT_EQ(GetClass("txmlsample"), &TXmlSample::StaticClass());
    // Takes the class out again, so that the registry is left without it, and shows that a lookup
    // then gives null.
    UnregisterClass(TXmlSample::StaticClass());
    EXPECT_EQ(GetClass("TXmlSample"), nullptr);
}

// ---------------------------------------------------------------- dates

TEST(DuvProcsDates, DaysOfMonthAndFormats)
{
    // Century years are the interesting ones: 1900 is divisible by 100 but not by 400 and has no
    // leap day, while 2000 has one.
    const int cases[][3] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2023, 4, 30}, {2023, 12, 31}};
    for (const auto& c : cases) EXPECT_EQ(DaysOfMonth(c[0], c[1]), c[2]) << c[0] << "-" << c[1];
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.ShortDateFormat = "d.m.yyyy";
    settings.ShortTimeFormat = "hh:nn";
    ScopedFormatSettings scope(settings);
    // Only a step longer than one day gets the date format. A step of exactly one day still gets
    // the time format, as the next line shows.
    EXPECT_EQ(DateOrTimeFormat(1.5), "d.m.yyyy");
    EXPECT_EQ(DateOrTimeFormat(1), "hh:nn");
    EXPECT_EQ(DateOrTimeFormat(0.01), "hh:nn");
}

TEST(DuvProcsDates, NextLargerAndMatchingStep)
{
    // Steps are measured in days, so the smallest one is a tiny fraction. It is taken from the
    // table, and the inputs that lie just beside a step are built from it.
    const double microsecond = DateTimeSteps[0];
    struct Larger {
        double step;
        double next;
    };
    // The result is strictly larger than the input, so a step of 1 gives 2 and not 1 again. The
    // exception is the top of the table: 365 is the largest step, and 400 is brought back to it.
    const Larger larger[] = {
        {1, 2}, {1.5, 2}, {400, 365}, {182, 365}, {120, 182}, {1.0 / 24, 2.0 / 24}, {microsecond, DateTimeSteps[1]},
        {microsecond / 10, microsecond}, {0, microsecond}, {-5, microsecond},  // tiny steps: the smallest one
    };
    for (const Larger& c : larger) EXPECT_DOUBLE_EQ(NextLargerDateTimeStep(c.step), c.next) << c.step;
    struct Match {
        double step;
        int index;
    };
    // A match allows for rounding of about one microsecond. A day plus half a microsecond is still
    // step 16, a day plus two microseconds matches nothing, and neither does 0.3, which lies
    // between two steps.
    const Match matches[] = {
        {1.0 / 24, 12}, {0.3, NoDateTimeStep}, {365, 26}, {7, 19}, {1.0 / 86400, 2}, {microsecond, 0},
        {1 + microsecond / 2, 16}, {1 + 2 * microsecond, NoDateTimeStep},
    };
    for (const Match& c : matches) EXPECT_EQ(MatchDateTimeStep(c.step), c.index) << c.step;
}

TEST(DuvProcsDates, RoundDateToStep)
{
    // The step is an index into DateTimeSteps, not a number of days: 16 is one day, 19 is a week
    // and 26 is a year.
    struct Case {
        int step;
        TDateTime date;
        TDateTime rounded;
    };
    // A week goes to the nearest Monday: Thursday is three days past one, Friday only three before
    // the next. Half months go back to the 15th or the 1st. The month steps go back to the first
    // of the date's own month, so the half-year step turns 29 February into 1 February and not 1
    // January. Step 17 is two days: 5 / 2 = 2.5 goes to the even 2, which gives 4. A date of zero
    // stays zero, even for the year step.
    const Case cases[] = {
        {19, Day(2024, 3, 14), Day(2024, 3, 11)},  // Thursday: back to Monday
        {19, Day(2024, 3, 15), Day(2024, 3, 18)},  // Friday: on to Monday
        {20, Day(2024, 3, 20), Day(2024, 3, 15)},
        {20, Day(2024, 3, 14), Day(2024, 3, 1)},
        {20, Day(2024, 3, 15) + 0.75, Day(2024, 3, 15)},
        {21, Day(2024, 3, 31) + 0.5, Day(2024, 3, 1)},
        {25, Day(2024, 2, 29), Day(2024, 2, 1)},
        {26, Day(2024, 12, 31) + 0.9, Day(2024, 1, 1)},
        {16, 10.5, 10},  // halves to even
        {16, 11.5, 12},
        {17, 5, 4},
        {18, 7.6, 9},
        {15, 10.3, 10.3},  // time steps leave the value
        {0, 10.3, 10.3},
        {26, 0, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundDateToStep(c.step, c.date), c.rounded) << c.step << " " << DateText(c.date);
}

TEST(DuvProcsDates, IncDecDateTime)
{
    // With exact set, the step decides how the calendar is followed and the amount how far to go.
    // Without it, the amount is simply added or subtracted as days.
    struct Case {
        bool exact;
        bool increase;
        TDateTime from;
        int step;
        double amount;
        TDateTime to;
    };
    // Month steps land on the first of a month. The amount gives how many months to move: 90 days
    // at step 23 are three, so 15 November goes to 1 February. The year step keeps the day and
    // month instead, and 730 moves two years. Half months alternate between the 1st and the 15th,
    // so 20 March goes forward to 1 April and back to 15 March. Without exact, 20 March minus 30
    // days is 18 February, in the middle of a month.
    const Case cases[] = {
        {true, false, Day(2010, 3, 20), 21, 30, Day(2010, 2, 1)},
        {true, false, Day(2010, 3, 20) + 0.5, 21, 30, Day(2010, 2, 1)},  // time of day dropped
        {true, true, Day(2010, 12, 31), 21, 30, Day(2011, 1, 1)},
        {true, false, Day(2010, 1, 15), 22, 60, Day(2009, 11, 1)},
        {true, true, Day(2010, 11, 15), 23, 90, Day(2011, 2, 1)},
        {true, true, Day(2010, 8, 10), 25, 182, Day(2011, 2, 1)},
        {true, false, Day(2010, 2, 10), 25, 182, Day(2009, 8, 1)},
        {true, true, Day(2010, 6, 15), 26, 365, Day(2011, 6, 15)},
        {true, true, Day(2010, 6, 15), 26, 730, Day(2012, 6, 15)},
        {true, false, Day(2011, 1, 1), 26, 365, Day(2010, 1, 1)},
        {true, true, Day(2012, 2, 29), 26, 365, Day(2013, 2, 28)},  // no 29 February in 2013
        {true, false, Day(2012, 2, 29), 26, 365, Day(2011, 2, 28)},
        {true, true, Day(2010, 3, 10), 20, 15, Day(2010, 3, 15)},  // half months forward
        {true, true, Day(2010, 3, 15), 20, 15, Day(2010, 4, 1)},
        {true, true, Day(2010, 3, 20), 20, 15, Day(2010, 4, 1)},
        {true, true, Day(2010, 12, 20), 20, 15, Day(2011, 1, 1)},
        {true, false, Day(2010, 3, 20), 20, 15, Day(2010, 3, 15)},  // and back
        {true, false, Day(2010, 3, 10), 20, 15, Day(2010, 3, 1)},
        {true, false, Day(2010, 3, 1), 20, 15, Day(2010, 2, 15)},
        {true, false, Day(2010, 1, 1), 20, 15, Day(2009, 12, 15)},
        {true, true, Day(2010, 3, 1) + 0.25, 16, 1.5, Day(2010, 3, 2) + 0.75},  // other steps: plain sum
        {false, true, Day(2010, 6, 15) + 0.5, 26, 365, Day(2011, 6, 15) + 0.5},
        {false, false, Day(2010, 3, 20), 21, 30, Day(2010, 2, 18)},
        {true, true, Day(2010, 3, 20) + 0.5, 21, 0, Day(2010, 3, 20) + 0.5},  // no amount: unchanged
    };
    for (const Case& c : cases) {
        // The routine changes its argument in place, so it works on a copy and the case keeps its
        // start date for the message.
        TDateTime date = c.from;
        IncDecDateTime(c.exact, c.increase, date, c.step, c.amount);
        EXPECT_EQ(DateText(date), DateText(c.to)) << "step " << c.step << (c.increase ? " + " : " - ") << DateText(c.from);
    }
}

// Milliseconds: a sleep of 30 takes at least 30 of them, and no more than a clock read around
// the two calls saw pass (a busy machine only makes both longer).
TEST(DuvProcsDates, MillisecondsNowRuns)
{
    // This clock is read first here and last below, so its span encloses both calls of
    // MillisecondsNow and is a true upper limit on a slow machine too.
    const auto outerStart = std::chrono::steady_clock::now();
    const double before = MillisecondsNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double elapsed = MillisecondsNow() - before;
    const double outer = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - outerStart).count();
    // The limit lies 5 ms under the sleep, to leave room for a clock that ticks coarsely.
    EXPECT_GE(elapsed, 25);
    EXPECT_LE(elapsed, outer);
}

// ---------------------------------------------------------------- geometry

TEST(DuvProcsGeometry, PointInsidePolygon)
{
    const TPointArray square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The sides are 4,000,000,000 long, beyond a 32-bit integer, and the product of two of them is
    // 1.6e19, beyond a signed 64-bit one. The test fails if the arithmetic overflows on the way.
    const TPointArray huge = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
    // A square with a slot cut in from y = 10 down to y = 4, between x = 4 and x = 6. The point
    // (5, 8) lies in the slot and is outside, while (2, 8) in the left arm and (5, 2) below the
    // slot are inside.
    const TPointArray notch = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}};
    struct Case {
        const TPointArray* points;
        // This is the last index to use, not the number of points: 3 takes in all four corners of
        // the square, and -1 means no points.
        int high;
        TPoint p;
        bool inside;
    };
    // The left and top edges belong to the polygon, the right and bottom edges do not, so two
    // polygons that share an edge do not both claim a point on it.
    const Case cases[] = {
        {&square, 3, {5, 5}, true},    {&square, 3, {0, 5}, true},    // left edge
        {&square, 3, {10, 5}, false},  // right edge
        {&square, 3, {5, 0}, true},    {&square, 3, {5, 10}, false},  // top in, bottom out
        {&square, 3, {-1, 5}, false},  {&square, 3, {5, -1}, false},  {&square, -1, {5, 5}, false},
        {&square, 1, {5, 0}, false},   // two points: no area
        {&square, 9, {5, 5}, true},    // a last index beyond the points is held to them
        {&huge, 3, {0, 0}, true},      {&huge, 3, {2000000000, 0}, false},
        {&notch, 7, {5, 8}, false},    {&notch, 7, {2, 8}, true},     {&notch, 7, {5, 2}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(PointInsidePolygon(c.p, *c.points, c.high), c.inside) << c.p.X << "," << c.p.Y << " high " << c.high;
}

TEST(DuvProcsGeometry, TrianglesAndEllipses)
{
    // The slanted side is the line x + y = 10: the point (2, 1) adds up to 3 and is inside, while
    // (6, 6) adds up to 12 and is outside.
    EXPECT_TRUE(PointInsideTriangle({2, 1}, {0, 0}, {10, 0}, {0, 10}));
    EXPECT_FALSE(PointInsideTriangle({6, 6}, {0, 0}, {10, 0}, {0, 10}));
    // The base lies at y = 10 and the apex at (5, 0). At y = 1 the triangle only reaches from 4.5
    // to 5.5, which is why (1, 1) in the next line is outside.
    EXPECT_TRUE(PointInsideVertTriangle({5, 5}, 0, 10, 10, 0));
    EXPECT_FALSE(PointInsideVertTriangle({1, 1}, 0, 10, 10, 0));
    // The apex of -3..0 lies at -1 (halves toward zero), which leaves (-2, 1) outside.
    EXPECT_FALSE(PointInsideVertTriangle({-2, 1}, -3, 0, 10, 0));
    // The two x values add up to 4,000,000,000, too much for a 32-bit integer, so the middle must
    // not be computed from a plain int sum.
    EXPECT_TRUE(PointInsideVertTriangle({2000000000, 5}, 1900000000, 2100000000, 10, 0));
    // Here the base is at x = 0 and the apex at (10, 5). At x = 9 only y from 4.5 to 5.5 is left,
    // so (9, 1) is outside.
    EXPECT_TRUE(PointInsideSidewaysTriangle({5, 5}, 0, 10, 0, 10));
    EXPECT_FALSE(PointInsideSidewaysTriangle({9, 1}, 0, 10, 0, 10));
    struct Ellipse {
        TRect r;
        TPoint p;
        bool inside;
    };
    // Points on the outline count as inside. In the 10 by 20 rectangle the radii are 5 and 10, so
    // (9, 3) gives 0.64 + 0.49 = 1.13, over 1 and outside. In the circle of radius 10, (-7, 7)
    // gives 98 against 100 and (-8, 8) gives 128. A rectangle one pixel wide holds no point, not
    // even one on its edge.
    const Ellipse ellipses[] = {
        {{0, 0, 10, 20}, {5, 10}, true}, {{0, 0, 10, 20}, {0, 10}, true},  {{0, 0, 10, 20}, {5, 0}, true},
        {{0, 0, 10, 20}, {0, 0}, false}, {{0, 0, 10, 20}, {9, 3}, false},  {{0, 0, 1, 20}, {0, 10}, false},
        {{-10, -10, 10, 10}, {-7, 7}, true}, {{-10, -10, 10, 10}, {-8, 8}, false},
    };
    for (const Ellipse& e : ellipses) {
        EXPECT_EQ(PointInsideEllipseRect(e.p, e.r), e.inside) << e.p.X << "," << e.p.Y;
        EXPECT_EQ(PointInsideEllipse(e.p, e.r.Left, e.r.Top, e.r.Right, e.r.Bottom), e.inside);
    }
}

TEST(DuvProcsGeometry, PointsOnSegments)
{
    struct Case {
        TPoint p;
        TPoint a;
        TPoint b;
        int tolerance;
        bool on;
    };
    // The distance allowed is the tolerance plus one pixel, also beyond the ends: at tolerance 0,
    // (11, 0) is still on the line and (12, 0) is not. Distance is measured at right angles, so
    // (4, 2) is about 1.41 from the diagonal and misses. When both ends coincide, the distance to
    // that single point decides.
    const Case cases[] = {
        {{5, 1}, {0, 0}, {10, 0}, 0, true},  // within one pixel at tolerance 0
        {{5, 2}, {0, 0}, {10, 0}, 0, false}, {{5, 2}, {0, 0}, {10, 0}, 1, true},
        {{12, 0}, {0, 0}, {10, 0}, 0, false},  // beyond the end
        {{11, 0}, {0, 0}, {10, 0}, 0, true},   {{10, 0}, {0, 0}, {10, 0}, 0, true},
        {{3, 3}, {0, 0}, {10, 10}, 0, true},   {{4, 2}, {0, 0}, {10, 10}, 0, false},
        {{1, 1}, {1, 1}, {1, 1}, 0, true},     {{3, 1}, {1, 1}, {1, 1}, 1, true}, {{4, 1}, {1, 1}, {1, 1}, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointOnSegmentTolerance(c.p, c.a, c.b, c.tolerance), c.on) << c.p.X << "," << c.p.Y << " tol " << c.tolerance;
        EXPECT_EQ(PointOnLineXY(c.p, c.a.X, c.a.Y, c.b.X, c.b.Y, c.tolerance), c.on);
        // The forms without a tolerance argument correspond to tolerance 0, so they can only be
        // compared in those rows.
        if (c.tolerance == 0) {
            EXPECT_EQ(PointOnSegment(c.p, c.a, c.b), c.on);
            EXPECT_EQ(PointOnLineXYExact(c.p, c.a.X, c.a.Y, c.b.X, c.b.Y), c.on);
        }
    }
}

TEST(DuvProcsGeometry, SegmentsIntersectionAndRects)
{
    struct Case {
        double s[8];
        bool crosses;
        double x, y;
    };
    // Even when the result is false, the point where the extended lines meet is reported. The
    // lines y = x and y = 3 - x meet at (1.5, 1.5), past the first segment's end at (1, 1).
    const Case cases[] = {
        {{0, 0, 10, 10, 0, 10, 10, 0}, true, 5, 5},
        {{0, 0, 1, 1, 3, 0, 4, -1}, false, 1.5, 1.5},  // the lines cross, the segments do not
        {{0, 0, 5, 5, 5, 5, 10, 0}, true, 5, 5},       // touching ends
        {{0, 0, 10, 0, 0, 1, 10, 1}, false, 10, 0},    // parallel: the second end of the first
    };
    for (const Case& c : cases) {
        // Starting values that no case expects, so that a call that leaves the results unset is
        // noticed.
        double x = -99, y = -99;
        EXPECT_EQ(SegmentsIntersection(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], x, y), c.crosses);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
    }
    double x = -99, y = -99;
    EXPECT_FALSE(SegmentsIntersection(0, 0, 0, 10, -5, 5, 5, 5, x, y));  // vertical: no point
    EXPECT_EQ(x, -99);
    EXPECT_EQ(y, -99);
    EXPECT_EQ(RectAroundPoint({10, 20}, 3), (TRect{7, 17, 13, 23}));
    // The horizontal distance comes first, then the vertical one: 10 - 3 and 10 + 3 for x, 20 - 5
    // and 20 + 5 for y.
    EXPECT_EQ(RectAroundXY(10, 20, 3, 5), (TRect{7, 15, 13, 25}));
}

// ---------------------------------------------------------------- sorting

TEST(DuvProcsSort, QuickSortRangeEqualsStdSort)
{
    // The fixed seed makes each run sort the same numbers, so a failure can be repeated.
    std::mt19937 random(7);
    // The sort knows only positions: it asks one callback to compare two of them and the other to
    // exchange them. The items stay with the caller, which is how the routine can sort data of
    // different kinds. Both bounds are included.
    const auto sortWith = [](std::vector<int>& items, int first, int last) {
        QuickSortRange(
            first, last, [&](int a, int b) { return items[a] < items[b] ? -1 : items[a] > items[b] ? 1 : 0; },
            [&](int a, int b) { std::swap(items[a], items[b]); });
    };
    std::vector<int> big(10000);
    std::iota(big.begin(), big.end(), 0);
    std::shuffle(big.begin(), big.end(), random);
    std::vector<int> expected = big;
    std::sort(expected.begin(), expected.end());
    sortWith(big, 0, 9999);
    EXPECT_EQ(big, expected);
    // Small ranges with many equal items, sorted, reversed and all alike; outside the range nothing moves.
    for (int size = 0; size < 40; ++size) {
        for (int round = 0; round < 20; ++round) {
            // One extra item on each side of the sorted range 1 .. size acts as a guard. For size
            // 0 the call gets the bounds 1 and 0, an empty range.
            std::vector<int> items(size + 2);
            // The rounds cycle through one to four different values: round 0 gives zeros alone,
            // round 3 gives 0 to 3. Equal items are what index loops in a quick sort most easily
            // run past.
            for (int& item : items) item = static_cast<int>(random() % (round % 4 + 1));
            // Rounds 18 and 19 replace the random order of the inner items with ascending and
            // descending order. The reverse iterators of the next line cover the same inner range.
            if (round == 18) std::sort(items.begin() + 1, items.end() - 1);
            if (round == 19) std::sort(items.rbegin() + 1, items.rend() - 1);
            std::vector<int> want = items;
            std::sort(want.begin() + 1, want.end() - 1);
            sortWith(items, 1, size);
            ASSERT_EQ(items, want) << "size " << size << " round " << round;
        }
    }
}

// ---------------------------------------------------------------- files, resources, clipboard

TEST(DuvProcsFiles, FindFileNames)
{
    qbtest::TempDir dir;
    for (const char* name : {"b.duv", "A.DUV", "c.txt", "d.duv.bak"}) qbtest::WriteFileBytes(dir.file(name), "x");
    std::filesystem::create_directory(dir.path() / "sub.duv");
    const std::unique_ptr<TStringList> found = FindFileNames(dir.file("*.duv"));
    // The pattern ignores case and also matches the directory sub.duv, while d.duv.bak fails
    // because the pattern has to cover the whole name. The list comes back in sorted order.
    EXPECT_EQ(found->CommaText(), "A.DUV,b.duv,sub.duv");
    // A directory that does not exist gives an empty list, not a null pointer or an error.
    EXPECT_EQ(FindFileNames(dir.file("none/*.duv"))->Count(), 0);
}

TEST(DuvProcsFiles, MissingBitmapResourceLoadsNothing)
{
    // Given a size of its own so that the check below can tell an untouched image from one that
    // was cleared by the failed search.
    QImage bitmap(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(LoadBitmapFromModules(bitmap, "TNoSuchThing", "TNoSuchParent"));
    EXPECT_EQ(bitmap.size(), QSize(3, 3));
    TComponent component(nullptr);
    EXPECT_FALSE(LoadClassBitmap(component, bitmap));
}

TEST(DuvProcsFiles, ExportDataToStreamFileAndClipboard)
{
    class TTextExport : public TDuvExportData {
    public:
        // The only method a kind of export has to supply for this test. The stream, the file and
        // the clipboard all receive this text. The two escaped bytes are one letter in UTF-8 and
        // must pass through as they are.
        std::string AsString() const override { return "x\ty\r\n1\t\xC5\x99\r\n"; }
    };
    TTextExport exporter;
    TMemoryStream stream;
    exporter.SaveToStream(stream);
    EXPECT_EQ(stream.Bytes(), exporter.AsString());
    qbtest::TempDir dir;
    // The old content is 100 bytes and the export only 11, so any bytes left over from the old
    // file would show up in the comparison.
    qbtest::WriteFileBytes(dir.file("data.txt"), std::string(100, 'o'));
    exporter.SaveToFile(dir.file("data.txt"));  // replaces a longer file whole
    EXPECT_EQ(qbtest::ReadFileBytes(dir.file("data.txt")), exporter.AsString());
    // The directory is not created on demand: the failure to open the file reaches the caller as
    // an exception.
    EXPECT_THROW(exporter.SaveToFile(dir.file("missing/data.txt")), EStreamError);
    exporter.CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), exporter.AsString());
    CopyTextToClipboard("plain");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "plain");
}

// ---------------------------------------------------------------- editor options

TEST(DuvProcsEditorOptions, RoundTripThroughTheSettingsStore)
{
    // These first reads need a store without the three options, since only then does the default
    // passed in come back. The key is deleted at the end for the same reason.
    EXPECT_EQ(ReadEditorInteger("DefaultPalette", 13), 13);
    EXPECT_TRUE(ReadEditorBool("TreeMode", true));
    EXPECT_EQ(ReadEditorString("DefaultCanvas", "TGDIPlusCanvas"), "TGDIPlusCanvas");
    WriteEditorInteger("DefaultPalette", 4);
    WriteEditorBool("TreeMode", false);
    WriteEditorString("DefaultCanvas", "TDuvCanvas3D");
    WriteEditorString("VCLThemesPath", "/var/home/u/Motivy č");
    EXPECT_EQ(ReadEditorInteger("DefaultPalette", 13), 4);
    EXPECT_FALSE(ReadEditorBool("TreeMode", true));
    // Option names are found regardless of case.
    EXPECT_EQ(ReadEditorString("defaultcanvas", ""), "TDuvCanvas3D");
    EXPECT_EQ(ReadEditorString("VCLThemesPath", ""), "/var/home/u/Motivy č");
    // Stored where the editor's key says, under the current user.
    TRegistry registry;
    // Reading through the registry class, past the option functions, shows that the value is
    // really in the store and not just remembered by them.
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\ORU\\DuvChart\\Editor"));
    EXPECT_EQ(registry.ReadInteger("DefaultPalette"), 4);
    // A value of another type reads as the default.
    EXPECT_EQ(ReadEditorInteger("DefaultCanvas", 7), 7);
    EXPECT_EQ(ReadEditorString("DefaultPalette", "none"), "none");
    registry.CloseKey();
    // Removes the options for later tests. The read that follows must give the default again, so a
    // remembered 4 has to be dropped when the key goes away.
    registry.DeleteKey("Software\\ORU\\DuvChart");
    EXPECT_EQ(ReadEditorInteger("DefaultPalette", 13), 13);
}

namespace {

// Changes the user's settings file as an editor outside the program would.
void EditSettingsFile(const std::string& from, const std::string& to)
{
    // The variable must be set when this is called, since a std::string cannot be made from a null
    // pointer.
    const std::string file = std::string(std::getenv("QUELLBROOK_CONFIG_DIR")) + "/HKEY_CURRENT_USER.ini";
    std::string bytes = qbtest::ReadFileBytes(file);
    const std::size_t at = bytes.find(from);
    // A failed ASSERT leaves only this helper, and the calling test goes on with the file
    // unchanged. The message then shows the whole file.
    ASSERT_NE(at, std::string::npos) << bytes;
    // Changes the first occurrence only, so the searched text should appear once in the file.
    bytes.replace(at, from.size(), to);
    qbtest::WriteFileBytes(file, bytes);
}

}  // namespace

// Every chart made reads options: each is looked up in the settings store once, and again only
// after the store changed, by this program or by an edit of its file.
TEST(DuvProcsEditorOptions, LookedUpOncePerChangeOfTheStore)
{
    struct TCase {
        const char* Name;
        std::function<void()> Write;
        std::function<std::string()> Read;
        // Written and Edited are what Read returns after the program's write and after the edit of
        // the file. EditFrom and EditTo are the pieces of the file that are exchanged for it.
        std::string Written, EditFrom, EditTo, Edited;
    };
    // In the file, integers and flags are dwords with eight hex digits and texts are in quotes.
    // The edits of the integer and the flag keep the length of the file, so a change cannot be
    // recognised by its size alone. The default in each Read differs from the written value, so a
    // fallback is noticed.
    const std::vector<TCase> cases = {
        {"integer", [] { WriteEditorInteger("DefaultPalette", 4); },
         [] { return std::to_string(ReadEditorInteger("DefaultPalette", 13)); }, "4", "dword:00000004", "dword:00000007", "7"},
        {"flag", [] { WriteEditorBool("TreeMode", true); }, [] { return std::string(ReadEditorBool("TreeMode", false) ? "on" : "off"); },
         "on", "dword:00000001", "dword:00000000", "off"},
        {"text", [] { WriteEditorString("DefaultCanvas", "TDuvCanvas3D"); },
         [] { return ReadEditorString("DefaultCanvas", "none"); }, "TDuvCanvas3D", "\"TDuvCanvas3D\"", "\"TGDIPlusCanvas\"",
         "TGDIPlusCanvas"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with its own settings directory, so a value left by the case before
        // cannot match the text to be edited.
        qbtest::ScopedConfigDir config;
        c.Write();
        // The counter runs on for the whole process, so only its difference across the three reads
        // says anything.
        int reads = EditorOptionStoreReads();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Read(), c.Written);
        // Three reads cost one look into the store: the first fetches the value, the other two
        // reuse it.
        EXPECT_EQ(EditorOptionStoreReads() - reads, 1);
        EditSettingsFile(c.EditFrom, c.EditTo);
        // Taken again after the edit, so that the single new lookup caused by the changed file is
        // counted by itself.
        reads = EditorOptionStoreReads();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Read(), c.Edited);
        EXPECT_EQ(EditorOptionStoreReads() - reads, 1);
        // Written again by the program, and gone with its key.
        c.Write();
        EXPECT_EQ(c.Read(), c.Written);
        TRegistry registry;
        registry.DeleteKey("\\Software\\ORU\\DuvChart");
        // With the key gone, Read falls back to its default, 13, off or none, and each of these
        // differs from what was written.
        EXPECT_NE(c.Read(), c.Written);
    }
}

// ---------------------------------------------------------------- component text to XML

TEST(DuvProcsXml, DeclarationAndDefaultEncoding)
{
    // Without an encoding the attribute is left out altogether, not written with an empty value.
    EXPECT_EQ(XmlDeclaration(""), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(XmlDeclaration("ISO-8859-1"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    // The default is not the same in every environment, so either of the two names is accepted.
    const std::string encoding = DefaultXmlEncoding();
    EXPECT_TRUE(encoding == "ISO-8859-1" || encoding == "shift_jis") << encoding;
}

TEST(DuvProcsXml, ComponentTextBecomesXmlLineForLine)
{
    struct Case {
        std::vector<std::string> text;
        std::vector<std::string> xml;
    };
    // Outside collections, a dotted name opens one element per part, while inside an item it stays
    // a single tag such as Title.Caption. Quotes of the component text remain part of the value.
    // An object without content becomes one self-closing element, but an empty item keeps an
    // opening and a closing tag. The line that ends a collection also closes its last item, so it
    // stands for two closing tags.
    const Case cases[] = {
        {{"object Chart1: TChart", "  View3D = False", "  Title.Text.Strings = (", "    'Sales')", "end"},
         {"<TChart Name=\"Chart1\">", "  <View3D value=\"False\"/>", "  <Title>", "    <Text>", "      <Strings>",
          "        <String value=\"'Sales'\"/>", "      </Strings>", "    </Text>", "  </Title>", "</TChart>"}},
        {{"object S1: TLineSeries", "end"}, {"<TLineSeries Name=\"S1\"/>"}},
        {{"Items = <", "item", "Value = 1", "end>"},
         {"<Items>", "  <item>", "    <Value value=\"1\"/>", "  </item>", "</Items>"}},
        {{"Items = <>"}, {"<Items value=\"\"/>"}},
        // Dotted paths share their open elements; a value's own dots open nothing.
        {{"object C: TChart", "  Title.Font.Color = clRed", "  Title.Font.Size = 10", "  Title.Visible = False",
          "  Width = 1.5", "  object S: TBarSeries", "    Marks.Visible = True", "  end", "end"},
         {"<TChart Name=\"C\">", "  <Title>", "    <Font>", "      <Color value=\"clRed\"/>", "      <Size value=\"10\"/>",
          "    </Font>", "    <Visible value=\"False\"/>", "  </Title>", "  <Width value=\"1.5\"/>",
          "  <TBarSeries Name=\"S\">", "    <Marks>", "      <Visible value=\"True\"/>", "    </Marks>", "  </TBarSeries>",
          "</TChart>"}},
        // Binary data and the blank lines between.
        {{"object P: TPicture", "", "  Data = {", "    0A0B", "    0C}", "end"},
         {"<TPicture Name=\"P\">", "  <Data>", "    <String value=\"0A0B\"/>", "    <String value=\"0C\"/>", "  </Data>",
          "</TPicture>"}},
        // Lists and collections inside a collection item are elements too.
        {{"object A: TAxes", "  Axes = <", "    item", "      Title.Caption = 'x'", "      Lines = (", "        'a'",
          "        'b')", "      Sub = <", "        item", "          Min = 1", "        end>", "    end", "    item", "    end>",
          "end"},
         {"<TAxes Name=\"A\">", "  <Axes>", "    <item>", "      <Title.Caption value=\"'x'\"/>", "      <Lines>",
          "        <String value=\"'a'\"/>", "        <String value=\"'b'\"/>", "      </Lines>", "      <Sub>",
          "        <item>", "          <Min value=\"1\"/>", "        </item>", "      </Sub>", "    </item>", "    <item>", "    </item>",
          "  </Axes>", "</TAxes>"}},
        // A line that opened an item without an end of its own closes with its collection.
        {{"Items = <", "item", "stray", "end>"},
         {"<Items>", "  <item>", "    <stray>", "    </stray>", "  </item>", "</Items>"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToXml(CrLfText(c.text)), CrLfText(c.xml)) << c.text.front();
    }
    // The declaration comes as a line of its own before the root element and names UTF-8, not the
    // result of DefaultXmlEncoding.
    EXPECT_EQ(ToXml(CrLfText({"object S1: TLineSeries", "end"}), true),
              CrLfText({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<TLineSeries Name=\"S1\"/>"}));
}

TEST(DuvProcsXml, MarkupInNamesAndValuesIsEscaped)
{
    const std::string xml = ToXml(CrLfText({"object C: TChart", "  Caption = 'a & <b> \"c\"'", "end"}));
    // The single quotes stay as they are, since the attributes are written in double quotes and
    // only those could end a value early.
    EXPECT_EQ(xml, CrLfText({"<TChart Name=\"C\">", "  <Caption value=\"'a &amp; &lt;b&gt; &quot;c&quot;'\"/>", "</TChart>"}));
}

TEST(DuvProcsXml, PythonReadsBackTheTexts)
{
    // Real component text: the writer spells the Czech letters as character codes.
    TXmlSample sample(nullptr);
    sample.SetName("Sample1");
    sample.Title = "Příliš & <b> \"x\"";
    sample.Lines.Add("line <1>");
    sample.Lines.Add("a & b");
    auto* item = static_cast<TXmlSampleItem*>(sample.Items()->Add());
    item->Value = 5;
    item->Caption = "x > y";
    TMemoryStream binary;
    TWriter(binary).WriteRootComponent(&sample);
    // Writing leaves the position at the end of the stream, so it has to go back to the start
    // before the next step reads. The same holds for the text stream below.
    binary.SetPosition(0);
    TMemoryStream text;
    ObjectBinaryToText(binary, text);
    const std::string componentText = text.Bytes();
    // Takes a value as the component text spells it, so the expectation follows the writer's
    // character codes instead of repeating them. The 3 skips the blank, the equals sign and the
    // blank: for Title the value starts 5 + 3 = 8 characters after the name.
    const auto valueOf = [&](const std::string& property) {
        const std::size_t at = componentText.find(property + " = ");
        const std::size_t end = componentText.find("\r\n", at);
        return componentText.substr(at + property.size() + 3, end - at - property.size() - 3);
    };
    text.SetPosition(0);
    ConvertTextStreamToXml(text, true);
    const std::vector<std::string> attributes = AttributesByPython(text.Bytes());
    // The list, the collection and the item element have no attributes and so leave no line here,
    // only their contents do.
    const std::vector<std::string> expected = {
        "TXmlSample Name=Sample1",
        "Title value=" + valueOf("Title"),
        "String value='line <1>'",
        "String value='a & b'",
        "Value value=5",
        "Caption value='x > y'",
    };
    EXPECT_EQ(attributes, expected) << componentText;
    // Text typed in the program's own UTF-8 arrives as the same letters.
    const std::string typed = ToXml(CrLfText({"object F: TForm", "  Caption = 'Příliš žluťoučký & <kůň> \"úpěl\"'", "end"}), true);
    EXPECT_EQ(AttributesByPython(typed),
              (std::vector<std::string>{"TForm Name=F", "Caption value='Příliš žluťoučký & <kůň> \"úpěl\"'"}));
}

TEST(DuvProcsXml, ShorterXmlLeavesNoOldBytes)
{
    std::string text = "object A: TChart\r\n";
    // Blank lines produce no XML but make the input far longer than the result, so a stream that
    // was not cut to its new length would still show old bytes at the end.
    for (int i = 0; i < 50; ++i) text += "                                                            \r\n";
    text += "  X = 1\r\nend\r\n";
    TMemoryStream stream(text);
    ConvertTextStreamToXml(stream, false);
    EXPECT_EQ(stream.Bytes(), CrLfText({"<TChart Name=\"A\">", "  <X value=\"1\"/>", "</TChart>"}));
}

// Read from the stream's position and written there, as the binary and text conversions do: a
// stream that holds other bytes before the component text keeps them.
TEST(DuvProcsXml, ConvertsInPlaceFromTheStreamsPosition)
{
    const std::string text = CrLfText({"object A: TChart", "  X = 1", "end"});
    const std::string xml = CrLfText({"<TChart Name=\"A\">", "  <X value=\"1\"/>", "</TChart>"});
    const struct {
        const char* name;
        std::string before;
        std::string after;  // behind the component text, dropped with it
    } cases[] = {
        {"at the start", "", ""},
        {"after a header", "HEAD\r\n", ""},
        {"after a longer header than the XML", std::string(500, 'h'), ""},
        {"with padding after the text", "HEAD", std::string(300, ' ') + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream(c.before + text + c.after);
        // The conversion starts at this position, so the bytes before it are neither parsed nor
        // overwritten.
        stream.SetPosition(static_cast<std::int64_t>(c.before.size()));
        ConvertTextStreamToXml(stream, false);
        EXPECT_EQ(stream.Bytes(), c.before + xml);
        // The position ends up behind the XML, where a caller can go on writing.
        EXPECT_EQ(stream.Position(), stream.Size());
    }
    // A refused text leaves the bytes before it as they were too.
    TMemoryStream refused("HEAD" + CrLfText({"object A: TChart"}));
    refused.SetPosition(4);
    EXPECT_THROW(ConvertTextStreamToXml(refused, false), EParserError);
    EXPECT_EQ(refused.Bytes(), "HEAD" + CrLfText({"object A: TChart"}));
}

TEST(DuvProcsXml, UnclosedInputRaisesTheLine)
{
    struct Case {
        std::vector<std::string> text;
        std::string message;
    };
    const Case cases[] = {
        {{"object A: TChart"}, "Line 1: the object has no end line"},
        {{"object A: TChart", "  X = 1", "  object B: TSeries"}, "Line 3: the object has no end line"},
        {{"object A: TChart", "  X = 1"}, "Line 1: the object has no end line"},
        {{"object A: TChart", "  Lines = (", "    'a'", "    'b'"}, "Line 2: the list is not closed"},
        {{"object A: TChart", "  Data = {", "    0A"}, "Line 2: the list is not closed"},
        {{"object A: TChart", "  Items = <", "    item", "      X = 1", "    end"}, "Line 2: the collection is not closed"},
        {{"object A: TChart", "  Items = <", "    item", "      Sub = <", "        item", "        end>"},
         "Line 2: the collection is not closed"},
        {{"object A: TChart", "end", "end"}, "Line 3: end without an object"},
        {{"object A: TChart", "  Items = <", "    end", "  end>", "end"}, "Line 3: end without a collection item"},
    };
    for (const Case& c : cases) {
        const std::string text = CrLfText(c.text);
        TMemoryStream stream(text);
        // Caught by hand because the message is compared as well as the type of the exception.
        try {
            ConvertTextStreamToXml(stream, true);
            // Reached only if the conversion accepted the text, which would otherwise pass without
            // a check.
            ADD_FAILURE() << "no error for " << text;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message) << text;
        }
        // The error must come before the first byte is written back, so a caller still has its
        // original text after a failure.
        EXPECT_EQ(stream.Bytes(), text);  // untouched
    }
}
