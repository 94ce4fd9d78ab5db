/*
 * Checks the ini classes by giving them text or files and comparing what they look up, convert and
 * write back. FromText builds an ini from a string and Written turns its content into the text
 * that would be stored, so a single string comparison covers parsing and layout together. Tests
 * that touch the disk work in a temporary folder, and several compare the raw bytes found there.
 * The bad-input tests hold stored lines to general rules where no fixed output can be given, and
 * the timing tests compare processor times measured in the same process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <random>

#include "platform/core/CodePage.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "support/TestSupport.h"
#include "support_StringLists.h"

namespace {

TStringList LinesOf(const std::string& text)
{
    // The string list cuts the text into lines, so cases with mixed line ends pass through SetText
    // as well as through the ini's own parsing.
    TStringList lines;
    lines.SetText(text);
    return lines;
}

// The ini content as it would be written.
std::string Written(const TMemIniFile& ini)
{
    TStringList text;
    ini.GetStrings(text);
    return text.Text();
}

// The content comes wholly from the lines handed to SetStrings. The ini has an empty file name, so
// it is meant for tests that stay in memory and do not call UpdateFile.
TMemIniFile FromText(const std::string& text)
{
    TMemIniFile ini("");
    ini.SetStrings(LinesOf(text));
    return ini;
}

// Every rule of the layout holds for what was stored, whatever the input was.
void ExpectStoredLinesFollowTheRules(const TMemIniFile& ini)
{
    TStringList sections;
    ini.ReadSections(sections);
    // Trim has to leave a stored name as it is; a difference means a blank was kept at one of its
    // ends.
    for (int s = 0; s < sections.Count(); ++s) EXPECT_EQ(Trim(sections[s]), sections[s]);
    TStringList written;
    ini.GetStrings(written);
    for (int i = 0; i < written.Count(); ++i) {
        const std::string& line = written[i];
        if (line.empty()) continue;  // the line after each section
        EXPECT_EQ(Trim(line), line);
        // line[0] exists here because empty lines were skipped above.
        EXPECT_NE(line[0], ';');
        const size_t equals = line.find('=');
        // A line that starts with '[' can be a header such as "[a = b]", where '=' is part of the
        // name and may have blanks around it, so the two checks on name and value leave it out.
        if (equals != std::string::npos && line[0] != '[') {
            EXPECT_EQ(Trim(line.substr(0, equals)), line.substr(0, equals));
            EXPECT_EQ(Trim(line.substr(equals + 1)), line.substr(equals + 1));
        }
    }
    // Reading what was written gives the same content again.
    EXPECT_EQ(Written(FromText(written.Text())), written.Text());
}

std::string RandomBytes(size_t size, unsigned seed)
{
    // The C++ standard fixes the numbers mt19937 gives for a seed, so a failing seed gives the
    // same bytes again on another machine.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Processor seconds the action takes: other work on the machine stretches the wall clock, not
// these. Speed claims compare two such times, never a time against a constant.
double CpuSecondsFor(const std::function<void()>& action)
{
    // Seconds and nanoseconds are joined into one number: 2 s and 500000000 ns give 2.5. The clock
    // counts the processor time of the whole process.
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double start = now();
    action();
    return now() - start;
}

// Processor seconds of reading a file and writing its content back into lines.
double SecondsToReadAndWriteBack(const std::string& path, std::optional<TMemIniFile>& ini)
{
    return CpuSecondsFor([&] {
        // emplace destroys the content of the previous run before it reads the file, and that work
        // is part of the measured time. The new ini stays with the caller, which checks it after
        // the clock has stopped.
        ini.emplace(path);
        TStringList written;
        ini->GetStrings(written);
    });
}

}  // namespace

TEST(MemIniFile, ReadingRules)
{
    struct Case {
        const char* rule;
        // These are std::string and not char pointers because some cases contain NUL bytes, which
        // need an explicit length: "[A]\r\nx=a\0b" is 10 bytes, and a pointer would end at the
        // 'a'.
        std::string in;
        std::string stored;
    } cases[] = {
        {"plain section", "[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n\r\n"},
        {"lines before the first section ignored", "x=1\r\nloose\r\n[A]\r\ny=2", "[A]\r\ny=2\r\n\r\n"},
        {"';' comments skipped", "[A]\r\n;c=1\r\n   ; indented\r\nx=1", "[A]\r\nx=1\r\n\r\n"},
        {"empty and blank lines skipped", "[A]\r\n\r\n   \r\n\t\r\nx=1", "[A]\r\nx=1\r\n\r\n"},
        {"blanks around name and value removed", "[A]\r\n  key  =  value with blanks  ", "[A]\r\nkey=value with blanks\r\n\r\n"},
        {"control characters trimmed", "\t[A]\x01\r\n\x02key\t=\tv\x03\r\n", "[A]\r\nkey=v\r\n\r\n"},
        {"section name trimmed", "[  Name  ]\r\nx=1", "[Name]\r\nx=1\r\n\r\n"},
        {"line without '=' kept unchanged", "[A]\r\n  free  text  \r\n", "[A]\r\nfree  text\r\n\r\n"},
        {"split at the first '='", "[A]\r\na = b = c", "[A]\r\na=b = c\r\n\r\n"},
        {"empty name", "[A]\r\n = v", "[A]\r\n=v\r\n\r\n"},
        {"repeated keys kept in order", "[A]\r\nk=1\r\nK=2\r\nk=3", "[A]\r\nk=1\r\nK=2\r\nk=3\r\n\r\n"},
        {"repeated section kept twice", "[A]\r\nx=1\r\n[a]\r\nx=2", "[A]\r\nx=1\r\n\r\n[a]\r\nx=2\r\n\r\n"},
        {"unterminated section line is a line", "[A]\r\n[B\r\nx=1", "[A]\r\n[B\r\nx=1\r\n\r\n"},
        {"'[' not at the end is no section", "[A]x\r\ny=1", ""},
        {"empty section name", "[]\r\nx=1", "[]\r\nx=1\r\n\r\n"},
        {"section without lines", "[A]\r\n[B]\r\nx=1", "[A]\r\n\r\n[B]\r\nx=1\r\n\r\n"},
        {"LF and CR line ends", "[A]\nx=1\ry=2\n", "[A]\r\nx=1\r\ny=2\r\n\r\n"},
        {"NUL bytes trimmed at the ends", std::string("\0[A]\0\r\n\0x=1\0", 12), "[A]\r\nx=1\r\n\r\n"},
        {"NUL inside kept", std::string("[A]\r\nx=a\0b", 10), std::string("[A]\r\nx=a\0b\r\n\r\n", 14)},
        {"Czech text", "[Počasí]\r\nText = Příliš žluťoučký kůň", "[Počasí]\r\nText=Příliš žluťoučký kůň\r\n\r\n"},
    };
    // The stored text has CR LF ends and an empty line after each section, whatever the input
    // used. "[A]x\r\ny=1" stores nothing: its first line does not end in ']', so no section is
    // open when y=1 arrives.
    for (const Case& c : cases) EXPECT_EQ(Written(FromText(c.in)), c.stored) << c.rule;
}

TEST(MemIniFile, LookupsIgnoreCaseAndFindTheFirstOfRepeatedNames)
{
    // The first section has two keys that differ only in case and a line without '='. The second
    // section of the same name has a key the first lacks, so merging the two or taking the last
    // match would change the answers below.
    const TMemIniFile ini = FromText(
        "[Weather]\r\n"
        "Text=first\r\n"
        "text=second\r\n"
        "fn=WEATH\r\n"
        "no key here\r\n"
        "url=a=b\r\n"
        "[WEATHER]\r\n"
        "fn=OTHER\r\n"
        "extra=1\r\n"
        "[Počasí]\r\n"
        "Č=ř\r\n");
    struct Case {
        std::string section, key, value;
        bool exists;
    } cases[] = {
        {"weather", "TEXT", "first", true},
        {"WEATHER", "fn", "WEATH", true},      // the first section of the name
        {"Weather", "extra", "-", false},      // only in the second one
        {"Weather", "url", "a=b", true},
        {"Weather", "no key here", "-", false},
        {"POČASÍ", "č", "ř", true},
        {"missing", "fn", "-", false},
        {"Weather", "missing", "-", false},
    };
    // "-" is the default given to ReadString, so it shows up where nothing was found. "no key
    // here" ends that way too, because a line without '=' has no name to look up.
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.value) << c.section << "/" << c.key;
        EXPECT_EQ(ini.ValueExists(c.section, c.key), c.exists) << c.section << "/" << c.key;
    }
    // Case is ignored for accented letters too, not only for ASCII, and the next check shows that
    // the beginning of a name is no match.
    EXPECT_TRUE(ini.SectionExists("počasí"));
    EXPECT_FALSE(ini.SectionExists("Weathe"));

    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(coretest::Items(list), (std::vector<std::string>{"Weather", "WEATHER", "Počasí"}));
    // The same list is passed to each read, so the exact comparisons also show that a call
    // replaces the earlier content. Reading a missing section must empty it.
    ini.ReadSection("weather", list);
    // Only names are listed, repeated ones included. The line without '=' is left out here,
    // although ReadSectionValues below returns it.
    EXPECT_EQ(coretest::Items(list), (std::vector<std::string>{"Text", "text", "fn", "url"}));
    ini.ReadSectionValues("WEATHER", list);
    EXPECT_EQ(coretest::Items(list), (std::vector<std::string>{"Text=first", "text=second", "fn=WEATH", "no key here", "url=a=b"}));
    ini.ReadSectionValues("missing", list);
    EXPECT_EQ(list.Count(), 0);
}

TEST(MemIniFile, WritingReplacesTheFirstKeyOrAppends)
{
    TMemIniFile ini = FromText("[A]\r\nk=1\r\nK=2\r\n[a]\r\nk=3");
    // "a" finds [A], the first section that matches without regard to case, and "K" finds its
    // first line k=1. That line becomes K=new in the caller's spelling, while K=2 below it stays.
    ini.WriteString("a", "K", "new");
    ini.WriteString("A", "added", "x");
    // There is no [B] yet, so the write adds the section at the end.
    ini.WriteString("B", "k", "y");
    EXPECT_EQ(Written(ini), "[A]\r\nK=new\r\nK=2\r\nadded=x\r\n\r\n[a]\r\nk=3\r\n\r\n[B]\r\nk=y\r\n\r\n");

    ini.DeleteKey("A", "k");
    // A missing key or section is passed over without an error or a change.
    ini.DeleteKey("A", "missing");
    // The name matches [A] before [a], so the section spelled exactly like the argument is the one
    // that remains.
    ini.EraseSection("a");  // the first of the two
    ini.EraseSection("missing");
    EXPECT_EQ(Written(ini), "[a]\r\nk=3\r\n\r\n[B]\r\nk=y\r\n\r\n");
    ini.Clear();
    EXPECT_EQ(Written(ini), "");
}

TEST(MemIniFile, TypedValues)
{
    TMemIniFile ini = FromText(
        "[N]\r\ndec=12\r\nneg=-5\r\nhex=$1F\r\ncx=0x1f\r\nword=abc\r\nempty=\r\nreal=1.5\r\nbig=99999999999\r\n"
        "comma=1,5\r\nexp=2.5E-3\r\n");
    // The default 7 is returned for text that is no integer and for a number out of range:
    // 99999999999 is larger than an int can hold and is not cut down to fit. "$1F" and "0x1f" are
    // both hexadecimal 31.
    struct IntCase {
        std::string key;
        int value;
    } ints[] = {{"dec", 12}, {"neg", -5}, {"hex", 31}, {"cx", 31}, {"word", 7},
                {"empty", 7}, {"real", 7}, {"big", 7}, {"missing", 7}};
    for (const IntCase& c : ints) EXPECT_EQ(ini.ReadInteger("N", c.key, 7), c.value) << c.key;

    // A number other than zero counts as true, here 12. Text that is no number gives the default,
    // as "abc" does below.
    EXPECT_TRUE(ini.ReadBool("N", "dec", false));
    EXPECT_FALSE(ini.ReadBool("N", "missing", false));
    EXPECT_TRUE(ini.ReadBool("N", "word", true));

    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "real", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "exp", 0), 0.0025);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "comma", -1), -1);  // the decimal separator is always '.'
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "word", -1), -1);

    ini.WriteInteger("W", "i", -42);
    ini.WriteBool("W", "t", true);
    ini.WriteBool("W", "f", false);
    ini.WriteFloat("W", "x", 0.1);
    ini.WriteFloat("W", "y", -1234.5);
    TStringList lines;
    ini.ReadSectionValues("W", lines);
    // Booleans are stored as 1 and 0, and a float is stored in its short decimal form: 0.1 is
    // written as "0.1", without the further digits of its binary value.
    EXPECT_EQ(coretest::Items(lines), (std::vector<std::string>{"i=-42", "t=1", "f=0", "x=0.1", "y=-1234.5"}));
    EXPECT_EQ(ini.ReadInteger("W", "i", 0), -42);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("W", "x", 0), 0.1);
}

TEST(MemIniFile, FileRoundTripWithCrLfAndAnEmptyLineAfterEachSection)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("definition.ini");
    {
        TMemIniFile ini(path);
        EXPECT_FALSE(ini.SectionExists("Weather"));  // a missing file is an empty ini
        ini.WriteString("Weather", "Text", "Příliš žluťoučký kůň");
        ini.WriteString("Weather", "fn", "WEATH");
        ini.WriteString("Other", "item1", "clear");
        EXPECT_FALSE(std::filesystem::exists(path));  // nothing written before UpdateFile
        ini.UpdateFile();
    }
    const std::string expected = "[Weather]\r\nText=Příliš žluťoučký kůň\r\nfn=WEATH\r\n\r\n[Other]\r\nitem1=clear\r\n\r\n";
    // Strings in memory are UTF-8 (code page 65001), while this file is stored in code page 1250,
    // so the expected text is converted before the bytes are compared. The letter ř takes two
    // bytes in memory and one in the file.
    EXPECT_EQ(qbtest::ReadFileBytes(path), ConvertCodePage(expected, 65001, 1250));

    TMemIniFile back(path);
    EXPECT_EQ(back.ReadString("weather", "text", ""), "Příliš žluťoučký kůň");
    EXPECT_EQ(Written(back), expected);
}

TEST(MemIniFile, RenameWritesElsewhereAndReloads)
{
    qbtest::TempDir dir;
    qbtest::WriteFileBytes(dir.file("b.ini"), "[B]\r\nx=2\r\n");
    TMemIniFile ini(dir.file("a.ini"));
    ini.WriteString("A", "x", "1");
    // With false the content stays and only the target changes, so the following UpdateFile writes
    // the section made for a.ini into c.ini.
    ini.Rename(dir.file("c.ini"), false);
    ini.UpdateFile();
    EXPECT_EQ(TMemIniFile(dir.file("c.ini")).ReadString("A", "x", ""), "1");
    // With true the content in memory is dropped and read again from the new file, so nothing of
    // section A is left.
    ini.Rename(dir.file("b.ini"), true);
    EXPECT_EQ(Written(ini), "[B]\r\nx=2\r\n\r\n");
    // Reloading from a file that does not exist gives an empty ini and no error, and the new name
    // is kept all the same.
    ini.Rename(dir.file("missing.ini"), true);
    EXPECT_EQ(Written(ini), "");
    EXPECT_EQ(ini.FileName(), dir.file("missing.ini"));
}

TEST(IniFile, EveryChangeReachesTheFileAtOnce)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("settings.ini");
    TIniFile ini(path);
    ini.WriteInteger("Mode", "Normal", 2);
    // A second object reads the file from disk, so the value cannot come from what ini holds in
    // memory.
    EXPECT_EQ(TMemIniFile(path).ReadInteger("mode", "normal", 0), 2);
    ini.WriteString("Mode", "Name", "x");
    ini.DeleteKey("Mode", "Normal");
    EXPECT_EQ(qbtest::ReadFileBytes(path), "[Mode]\r\nName=x\r\n\r\n");
    ini.EraseSection("Mode");
    // Erasing the only section must leave no bytes, not even the empty line that followed it.
    EXPECT_EQ(qbtest::ReadFileBytes(path), "");
}

// ---- Bad input ----------------------------------------------------------------------------

TEST(MemIniFileBadInput, DefinitionWithBinaryGarbageKeepsItsGoodLines)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("garbage.ini");
    // The seed is fixed, so the garbage is the same in each run. With '[' replaced, no line in it
    // can open a section, and the "type" line after it still belongs to [Weather].
    std::string garbage = RandomBytes(4000, 1);
    std::replace(garbage.begin(), garbage.end(), '[', '(');  // no section inside the garbage
    // The length 7 keeps the leading NUL bytes; built from the literal alone, the string would end
    // before the first of them.
    qbtest::WriteFileBytes(path, "[Weather]\r\ntext=Weather\r\n" + garbage + "\r\nfn=WEATH\r\n" +
                                     std::string("\0\0\0\x81\x98\r\n", 7) + "type=NUMERIC(2,0)\r\n");
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Weather", "text", ""), "Weather");
    EXPECT_EQ(ini.ReadString("Weather", "type", ""), "NUMERIC(2,0)");
    ExpectStoredLinesFollowTheRules(ini);
}

TEST(MemIniFileBadInput, RandomBytesFollowTheRules)
{
    qbtest::TempDir dir;
    for (unsigned seed = 2; seed < 12; ++seed) {
        // Bracket, equals and line-break bytes made common, so sections and keys appear.
        std::string bytes = RandomBytes(20000, seed);
        // The byte found at each seventh place picks one of the eight characters. Without the mask
        // a negative char would give a negative index; with it the index stays between 0 and 7.
        for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = "[]=;\r\n \t"[(bytes[i] & 0xFF) % 8];
        const std::string path = dir.file("random" + std::to_string(seed) + ".ini");
        qbtest::WriteFileBytes(path, bytes);
        TMemIniFile ini(path);
        ExpectStoredLinesFollowTheRules(ini);
    }
}

TEST(MemIniFileBadInput, UnterminatedSectionLineIsJustALine)
{
    // "[Weather" comes before any real section, so it and fn=X are dropped. "[Third" comes after
    // [Other] and is stored there as an ordinary line, together with the key that follows it.
    const TMemIniFile ini = FromText("[Weather\r\nfn=X\r\n[Other]\r\n[Third\r\nfn=Y");
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(coretest::Items(sections), std::vector<std::string>{"Other"});
    TStringList lines;
    ini.ReadSectionValues("Other", lines);
    EXPECT_EQ(coretest::Items(lines), (std::vector<std::string>{"[Third", "fn=Y"}));
}

TEST(MemIniFileBadInput, TenMegabyteLinesReadInLinearTime)
{
    qbtest::TempDir dir;
    const std::string big(10 * 1024 * 1024, 'x');
    // The baseline: as many bytes in lines of about a hundred.
    std::string ordinary = "[A]\r\n";
    // The loop stops once the text is at least as long as the big string, so both measurements
    // handle about the same number of bytes. The first line is 97 bytes long, and later ones grow
    // only with the digits of the counter.
    for (int i = 0; ordinary.size() < big.size(); ++i) ordinary += "key" + std::to_string(i) + "=" + std::string(90, 'v') + "\r\n";
    const std::string baselinePath = dir.file("ordinary.ini");
    qbtest::WriteFileBytes(baselinePath, ordinary);
    std::optional<TMemIniFile> ini;
    // The baseline is taken before the long lines are read and serves as the measure for each case
    // below.
    const double baseline = SecondsToReadAndWriteBack(baselinePath, ini);
    struct Case {
        const char* what;
        std::string content;
        bool hasLongValue;
    } cases[] = {
        {"one long value", "[A]\r\nk=" + big + "\r\nafter=1\r\n", true},
        {"one long line, no section", big, false},
        {"one long unterminated section", "[" + big, false},
        {"one long line of '='", "[A]\r\n" + std::string(big.size(), '='), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("big.ini");
        qbtest::WriteFileBytes(path, c.content);
        // A reading that went back over a long line would take thousands of times as long.
        const double seconds = SecondsToReadAndWriteBack(path, ini);
        // The factor 10 leaves room for ordinary differences, and the constant keeps a very short
        // baseline from making the limit too tight. A baseline of 0.05 s allows 0.51 s.
        EXPECT_LT(seconds, 10 * baseline + 0.01) << "baseline " << baseline << " s";
        ExpectStoredLinesFollowTheRules(*ini);
        if (c.hasLongValue) {
            // Only the sizes are compared, so a failure prints two numbers and not ten megabytes
            // of text. The key after the long line shows that reading went on correctly.
            EXPECT_EQ(ini->ReadString("A", "k", "").size(), big.size());
            EXPECT_EQ(ini->ReadString("A", "after", ""), "1");
        }
    }
}

TEST(MemIniFileBadInput, ManyShortLinesReadInLinearTime)
{
    // The blanks around '=' make the reader trim the name and the value of each line.
    const auto text = [](int lines) {
        std::string text = "[A]\r\n";
        for (int i = 0; i < lines; ++i) text += "key" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
        return text;
    };
    const std::string small = text(20000), large = text(200000);
    TMemIniFile ini("");
    // Ten times the lines take about ten times as long; a quadratic reading would take a hundred.
    // The best of three runs each: a page-fault storm on a busy machine hits one run, not all.
    double baseline = 1e9, seconds = 1e9;
    for (int run = 0; run < 3; ++run) {
        baseline = std::min(baseline, CpuSecondsFor([&] { TMemIniFile("").SetStrings(LinesOf(small)); }));
        // This ini outlives the loop, so the look-up at the end can use the content of the last
        // run.
        seconds = std::min(seconds, CpuSecondsFor([&] { ini.SetStrings(LinesOf(large)); }));
    }
    // Linear work gives a ratio near 10 and quadratic work one near 100; the limit of 30 lies
    // between them.
    EXPECT_LT(seconds, 30 * baseline + 0.01) << "baseline " << baseline << " s";
    // This is the last of the 200000 lines, so the whole text was read.
    EXPECT_EQ(ini.ReadString("A", "key199999", ""), "199999");
}

// A definition of many label-only sections whose names share a long prefix: every section is
// looked up by its name once, as the input panels are built. Ten times the sections may take
// about ten times as long; a look-up that compares names one by one takes a hundred.
TEST(MemIniFileBadInput, ManySectionsLookedUpInLinearTime)
{
    // [Observer] has four lines and each further section has one, which makes the expected totals
    // below 2000 + 4 and 20000 + 4.
    const auto definition = [](int sections) {
        std::string text = "[Observer]\r\ntext=Observer\r\nfield=edit\r\nfn=OBS\r\ntype=CHARACTER(20)\r\n\r\n";
        char name[64];
        for (int i = 0; i < sections; ++i) {
            // The counter is padded to seven digits, so all these names have the same length and
            // differ only near the end. The longest text needs 42 bytes with its NUL and fits the
            // buffer.
            std::snprintf(name, sizeof name, "[sectionprefixforlookup%07d]\r\ntext=x\r\n", i);
            text += name;
        }
        return text;
    };
    const auto lookUpEach = [](const std::string& text) {
        const TMemIniFile ini = FromText(text);
        TStringList sections, lines;
        ini.ReadSections(sections);
        std::size_t found = 0;
        for (int i = 0; i < sections.Count(); ++i) {
            // The upper-case name differs from the stored one, so an index on exact spelling would
            // find nothing and the total would be too small.
            ini.ReadSectionValues(UpperCase(sections[i]), lines);
            found += std::size_t(lines.Count());
        }
        return found;
    };
    const std::string small = definition(2000), large = definition(20000);
    std::size_t found = 0;
    const double baseline = CpuSecondsFor([&] { found = lookUpEach(small); });
    EXPECT_EQ(found, 2000u + 4u);
    const double seconds = CpuSecondsFor([&] { found = lookUpEach(large); });
    EXPECT_EQ(found, 20000u + 4u);
    EXPECT_LT(seconds, 30 * baseline + 0.05) << "baseline " << baseline << " s";
}

// Writing changes the sections the look-ups find: a new one is found, an erased one is not,
// and the first of two sections of one name stays the one found.
TEST(MemIniFile, LookupsFollowWritesAndErasures)
{
    TMemIniFile ini = FromText("[A]\r\nk=1\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\n");
    ini.WriteString("c", "k", "4");
    EXPECT_EQ(ini.ReadString("C", "k", "-"), "4");
    // Once [A] is gone, the name must lead to the later [a], and [B], which has moved one place
    // forward, must still be found.
    ini.EraseSection("A");
    EXPECT_EQ(ini.ReadString("a", "k", "-"), "3") << "the second section of the name is the first now";
    EXPECT_EQ(ini.ReadString("b", "k", "-"), "2");
    ini.EraseSection("a");
    EXPECT_FALSE(ini.SectionExists("A"));
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("B"));
    // After Clear the name must be free again: the write makes a new section and does not go to
    // the one that was removed.
    ini.WriteString("B", "k", "5");
    EXPECT_EQ(ini.ReadString("b", "k", "-"), "5");
}

// A file's byte-order mark: UTF-8 is read as UTF-8 (the mark hid the first section line) and
// written back as it came; UTF-16 is refused with its name, as no 8-bit code page reads it.
TEST(MemIniFile, ByteOrderMarks)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("marked.ini");
    qbtest::WriteFileBytes(path, "\xEF\xBB\xBF[Observer]\r\ntext=Pozorovatel \xC4\x8D\r\nfn=OBS\r\n\r\n[Weather]\r\nfn=W\r\n");
    {
        TMemIniFile ini(path);
        TStringList sections;
        ini.ReadSections(sections);
        EXPECT_EQ(coretest::Items(sections), (std::vector<std::string>{"Observer", "Weather"}));
        EXPECT_EQ(ini.ReadString("Observer", "text", ""), "Pozorovatel \xC4\x8D");
        // The literal is split after \x8D because the following 'a' is a hexadecimal digit and
        // would be taken into the escape.
        ini.WriteString("Weather", "text", "Po\xC4\x8D" "as\xC3\xAD");
        ini.UpdateFile();
    }
    // The file keeps its mark and stays UTF-8, including the text added in between; it is not
    // turned into code page 1250.
    EXPECT_EQ(qbtest::ReadFileBytes(path), "\xEF\xBB\xBF[Observer]\r\ntext=Pozorovatel \xC4\x8D\r\nfn=OBS\r\n\r\n"
                                           "[Weather]\r\nfn=W\r\ntext=Po\xC4\x8D" "as\xC3\xAD\r\n\r\n");
    const struct {
        const char* encoding;
        // Each text is 12 bytes with a NUL in every character after the mark, so the length has to
        // be given.
        std::string bytes;
    } refused[] = {
        {"UTF-16 (little-endian)", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0", 12)},
        {"UTF-16 (big-endian)", std::string("\xFE\xFF\0[\0A\0]\0\r\0\n", 12)},
    };
    for (const auto& c : refused) {
        qbtest::WriteFileBytes(path, c.bytes);
        try {
            TMemIniFile ini(path);
            // Reached only when the constructor returns, which means the file was accepted.
            ADD_FAILURE() << c.encoding << " was read";
        } catch (const EConvertError& error) {
            EXPECT_NE(error.Message().find(c.encoding), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find(path), std::string::npos) << error.Message();
        }
    }
}
