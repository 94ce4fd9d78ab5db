// The series data exporters, with python3, xmllint and LibreOffice as judges of what they write.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "chart/output/DuvStore.h"
#include "platform/core/CodePage.h"
#include "platform/core/NumText.h"
#include "platform/core/Random.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"
#include "support_DuvStoreTest.h"

namespace {

using namespace storetest;

// Writes through SaveToStream into memory, for the tests that check sizes or single records byte
// by byte and need no outside reader.
std::string ExportedBytes(TSeriesData& data)
{
    TMemoryStream stream;
    data.SaveToStream(stream);
    return stream.Bytes();
}

// Returns the path so that the call can stand inside the one that starts the reader. Loops write
// the same name again on each pass, so a file has to be read before the next pass replaces it.
std::string SaveFile(TSeriesData& data, const qbtest::TempDir& dir, const std::string& name)
{
    const std::string path = dir.file(name);
    data.SaveToFile(path);
    return path;
}

// Two plain series of 3 and 5 points, Y only.
class ExportTest : public testing::Test {
protected:
    // The modules are started before the first series is made. A goes in before B, and the
    // headings and columns expected of the two-series tests rely on that order.
    ExportTest()
    {
        StartStoreModules();
        a_ = Add("A", {1, 2, 3});
        b_ = Add("B", {10, 20, 30, 40, 50});
    }
    // The chart is passed as owner and as parent, and the test deletes no series itself. AddPointY
    // gives only a Y, so the X values count 0, 1, 2 and so on, which the text export leaves out as
    // a column.
    TStoreSeries* Add(const std::string& name, const std::vector<double>& ys)
    {
        auto* series = new TStoreSeries(&chart_);
        series->SetName(name);
        series->SetParentChart(&chart_);
        for (double y : ys) series->AddPointY(y);
        return series;
    }
    TChart chart_;
    TStoreSeries* a_;
    TStoreSeries* b_;
};

TEST_F(ExportTest, ColoursAreWrittenRedFirstInEveryFormat)
{
    // A TColor holds red in its lowest byte, so the three bytes are turned round: 0x123456 has red
    // 56, green 34 and blue 12 and becomes "#563412". clDefault has a bit above those three bytes
    // and is written as the whole number, not turned round.
    const struct {
        TColor color;
        const char* text;
    } cases[] = {{0x0000FF, "#ff0000"}, {0xFF0000, "#0000ff"}, {0x123456, "#563412"}, {clDefault, "#20000000"}};
    for (const auto& k : cases) {
        EXPECT_EQ(ColorToHexText(k.color), k.text);
        EXPECT_EQ(ColorToJsonText(k.color), k.text);
    }
}

// Numbers are written as the chart shows them: 15 significant digits, so a sum that carries
// binary rounding error is written without it.
TEST_F(ExportTest, ValuesAreWrittenAsTheGeneralTextOfFifteenDigits)
{
    // The cases sit on the edges of the general format. 123456789012345 has 15 digits and stays
    // plain, while 1e15 needs 16 and takes an exponent; 0.0001 stays plain and 1e-5 does not. The
    // last two are ties at the sixteenth digit: 1234567890123465 goes up to ...347E15, where
    // rounding half to even would give ...346E15.
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.1 + 0.2, "0.3"}, {1.13 + 0.4, "1.53"}, {1.6625 + 0.1, "1.7625"}, {0.3, "0.3"}, {100, "100"},
                 {-7.25, "-7.25"}, {1e20, "1E20"}, {1.5e-7, "1.5E-7"}, {0.001, "0.001"},
                 {123456789012345, "123456789012345"}, {0, "0"}, {1.0 / 3, "0.333333333333333"}, {0.5, "0.5"},
                 {-0.25, "-0.25"}, {1.05, "1.05"}, {0.0001, "0.0001"}, {0.00012, "0.00012"},
                 {-12345.6789, "-12345.6789"}, {2.675, "2.675"}, {1e-5, "1E-5"}, {99999999999999.5, "99999999999999.5"},
                 {99215070451957.39, "99215070451957.4"}, {1e15, "1E15"}, {-600, "-600"}, {2.0 / 3, "0.666666666666667"},
                 {1234567890123455, "1.23456789012346E15"}, {1234567890123465, "1.23456789012347E15"}};
    for (const auto& k : cases) EXPECT_EQ(ShortestFloatText(k.value, '.'), k.text) << k.text;
    EXPECT_EQ(ShortestFloatText(2.5, ','), "2,5");
    EXPECT_EQ(ShortestFloatText(1.13 + 0.4, ','), "1,53");
    // The three sources of a format, in rising order of precedence: none gives the general text,
    // then the exporter's ValueFormat applies, then the series' own format. ValueFormat is still
    // "0.00" at the last check, so "1,234.6" shows that UseSeriesFormat overrides it.
    TSeriesDataText text(&chart_, a_);
    EXPECT_EQ(text.FormatValue(a_, 1234.5), "1234.5");
    EXPECT_EQ(text.FormatValue(a_, 1.13 + 0.4), "1.53");
    text.ValueFormat = "0.00";
    EXPECT_EQ(text.FormatValue(a_, 1234.5), "1234.50");
    a_->SetValueFormat("#,##0.#");
    text.UseSeriesFormat = true;
    EXPECT_EQ(text.FormatValue(a_, 1234.56), "1,234.6");
}

// The exporters' own writer agrees with the library's number-to-text conversion for decimal
// values of every size and for arbitrary doubles.
TEST_F(ExportTest, TheWriterAgreesWithTheLibraryConversion)
{
    // A fixed seed makes the same values, and so the same failure, come up on each run.
    SetRandSeed(20261211);
    const TFormatSettings plain = TFormatSettings::Invariant();
    for (int i = 0; i < 200000; ++i) {
        double value = 0;
        if (i % 2 == 0) {
            // A whole number from -1000000 to 1000000 divided by a power of ten from 0 to 8: 12345
            // and 3 give 12.345. These are the short decimals whose binary form is slightly off.
            value = (Random(2000001) - 1000000) / std::pow(10.0, Random(9));
        } else {
            // Three draws fill the 64 bits without overlap, since the shifts bind tighter than the
            // ^: 30 bits at 34 to 63, 30 bits at 4 to 33 and 4 bits at 0 to 3. Sign, exponent and
            // fraction are thus all random.
            std::uint64_t bits = static_cast<std::uint64_t>(Random(1 << 30)) << 34 ^
                                 static_cast<std::uint64_t>(Random(1 << 30)) << 4 ^ Random(16);
            std::memcpy(&value, &bits, sizeof value);
            // An exponent field of all ones is an infinity or a NaN, which has no decimal digits
            // to compare.
            if (!std::isfinite(value)) continue;
        }
        // An ASSERT ends the test at the first difference, so that a broken writer does not report
        // up to 200,000 of them.
        ASSERT_EQ(ShortestFloatText(value, '.'), FloatToStr(value, plain)) << std::to_string(value);
    }
}

TEST_F(ExportTest, TextOfTwoSeriesOfDifferentLengths)
{
    // Built from the chart alone, the exporter takes all its series; given a series as well, as in
    // other tests, it takes only that one.
    TSeriesDataText text(&chart_);
    text.IncludeColors = true;
    text.IncludeIndex = true;
    text.IncludeHeader = true;
    // The colours are read from the series and not spelled out, because the test does not set
    // them. Point 0 can stand for the whole series, as no point here is given a colour of its own.
    const std::string a = ColorToHexText(a_->GetPointColor(0));
    const std::string b = ColorToHexText(b_->GetPointColor(0));
    EXPECT_EQ(text.AsString(),
              "Index\tColors\tA\tColors\tB\r\n"
              "0\t" + a + "\t1\t" + b + "\t10\r\n"
              "1\t" + a + "\t2\t" + b + "\t20\r\n"
              "2\t" + a + "\t3\t" + b + "\t30\r\n"
              "3\t\t\t" + b + "\t40\r\n"
              "4\t\t\t" + b + "\t50\r\n"
              "\r\n")
        << "each series its own colours, empty past its points";
    // Five points of the longer series and the header make 6; the blank line that closes the text
    // is not counted. The 5 columns are the index and a colour and a value for each series.
    EXPECT_EQ(text.RowCount(), 6);
    EXPECT_EQ(text.ColumnCount(), 5);
}

TEST_F(ExportTest, WhatTheDataHoldDecidesTheColumns)
{
    // The cases run in order on the same series. Each changes one thing, and the next relies on
    // its being undone. One X of 7 is enough to bring in the whole column, so the first line then
    // shows its own X of 0 before the value.
    const struct {
        const char* name;
        std::function<void()> change;
        bool includeColors;
        const char* firstLine;
    } cases[] = {
        {"X 0, 1, 2 is no column", [] {}, false, "1"},
        {"X that differs is", [this] { a_->SetXValue(1, 7); }, false, "0\t1"},
        {"colours without own colours", [] {}, true, "COLOUR\t1"},
        {"labels when a point has one", [this] { a_->SetPointLabel(0, "first"); }, false, "first\t1"},
        {"no label cells without labels", [] {}, false, "1"},
    };
    for (const auto& k : cases) {
        k.change();
        TSeriesDataText text(&chart_, a_);
        text.IncludeColors = k.includeColors;
        const std::string all = text.AsString();
        // COLOUR holds the place of the series' colour, which is known only at run time.
        std::string expected = k.firstLine;
        if (expected.rfind("COLOUR", 0) == 0) expected.replace(0, 6, ColorToHexText(a_->GetPointColor(0)));
        EXPECT_EQ(all.substr(0, all.find("\r\n")), expected) << k.name;
        // Both possible changes are undone whichever case ran. Without X 1 back at 1 the later
        // cases would show an X column, and without the cleared label the last case could not show
        // that the label column goes away again.
        a_->SetXValue(1, 1);
        a_->SetPointLabel(0, "");
    }
}

// Delimiters, quotes and line breaks inside labels, and formatted numbers holding the delimiter,
// keep their cells: python's csv module reads back every cell.
TEST_F(ExportTest, TextCellsHoldingTheDelimiterOrQuotesAreQuoted)
{
    // One label for each danger: none, the delimiter together with quotes, and a line break. The
    // format turns 1234.5 into "1,234.50", so a number needs quoting too once the comma is the
    // delimiter.
    a_->SetPointLabel(0, "plain");
    a_->SetPointLabel(1, "semi;colon \"quoted\"");
    a_->SetPointLabel(2, "two\r\nlines");
    a_->SetValueFormat("#,##0.00");
    a_->SetYValue(2, 1234.5);
    // With quotes set, the header and label cells are quoted in any case. With none set, a cell is
    // still quoted when its content would otherwise break the row.
    const struct {
        char delimiter;
        std::string quotes;
    } cases[] = {{';', "\""}, {';', ""}, {',', ""}, {'\t', ""}};
    qbtest::TempDir dir;
    for (const auto& k : cases) {
        TSeriesDataText text(&chart_, a_);
        text.TextDelimiter = k.delimiter;
        text.TextQuotes = k.quotes;
        text.IncludeHeader = true;
        text.UseSeriesFormat = true;
        const std::string path = SaveFile(text, dir, "data.txt");
        if (!k.quotes.empty()) {
            const std::string all = qbtest::ReadFileBytes(path);
            // The inner find gives the end of the header line; stepping over its two bytes and
            // searching again gives the end of the first data line, so the substring is exactly
            // two lines.
            EXPECT_EQ(all.substr(0, all.find("\r\n", all.find("\r\n") + 2)), "\"Text\";\"A\"\r\n\"plain\";1.00")
                << "header texts and labels quoted, numbers not";
        }
        // newline='' keeps python from changing the CRLF inside the quoted label. The delimiter is
        // pasted into python source, so a tab goes in as the escape \t.
        const std::string script =
            "import csv, sys\n"
            "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='cp1250'), delimiter='" +
            std::string(k.delimiter == '\t' ? "\\t" : std::string(1, k.delimiter)) +
            "'))\n"
            "print(repr(rows))\n";
        int rc = 0;
        const std::string rows = RunPython(script, path, rc);
        ASSERT_EQ(rc, 0) << rows;
        // The empty list at the end is the blank line that closes the text.
        EXPECT_EQ(rows,
                  "[['Text', 'A'], ['plain', '1.00'], ['semi;colon \"quoted\"', '2.00'], ['two\\r\\nlines', "
                  "'1,234.50'], []]\n")
            << "delimiter " << k.delimiter << " quotes " << k.quotes;
    }
}

// A decimal comma: plain cells with a tab between them, quoted ones when the comma also parts them.
TEST_F(ExportTest, DecimalCommasKeepTheirCells)
{
    // The settings stay in force until this object goes out of scope at the end of the test, so
    // the exporters below run under the decimal comma.
    ScopedFormatSettings comma([] {
        TFormatSettings s = TFormatSettings::Invariant();
        s.DecimalSeparator = ',';
        return s;
    }());
    // An X of 1.5 instead of 0 brings in the X column, which gives each line two numbers and so a
    // delimiter between two decimal commas. The tiny Y shows that the comma is also used in front
    // of an exponent.
    a_->SetXValue(0, 1.5);
    a_->SetYValue(0, -2.25e-7);
    const struct {
        char delimiter;
        const char* firstLine;
    } cases[] = {{'\t', "1,5\t-2,25E-7"}, {';', "1,5;-2,25E-7"}, {',', "\"1,5\",\"-2,25E-7\""}};
    for (const auto& k : cases) {
        TSeriesDataText text(&chart_, a_);
        text.TextDelimiter = k.delimiter;
        const std::string all = text.AsString();
        EXPECT_EQ(all.substr(0, all.find("\r\n")), k.firstLine);
    }
}

TEST_F(ExportTest, DateTimeValuesAreQuotedInText)
{
    // Once the Y values are dates, the first Y of 1 is taken as day number 1. The expected text
    // comes from DateTimeToStr, so it follows whatever date format is in force.
    a_->YValues()->SetDateTime(true);
    TSeriesDataText text(&chart_, a_);
    text.TextQuotes = "'";
    text.TextDelimiter = ';';
    const std::string all = text.AsString();
    EXPECT_EQ(all.substr(0, all.find("\r\n")), "'" + DateTimeToStr(1) + "'");
}

// xmllint judges the data XML; python reads back the attributes, non-ASCII and markup included.
TEST_F(ExportTest, DataXmlIsWellFormedInItsDeclaredEncoding)
{
    TChart chart;
    FillSampleChart(chart);
    qbtest::TempDir dir;
    // The empty name stands for leaving the encoding to the exporter; the file must parse in that
    // case too.
    for (const std::string encoding : {"ISO-8859-1", "UTF-8", "windows-1250", ""}) {
        TSeriesDataXML xml(&chart);
        xml.Encoding = encoding;
        xml.IncludeIndex = true;
        xml.IncludeColors = true;
        const std::string path = SaveFile(xml, dir, "data.xml");
        const std::string bytes = qbtest::ReadFileBytes(path);
        int rc = 0;
        // With --noout xmllint prints only its complaints, so its output can go straight into the
        // failure message.
        const std::string lint = RunCommand("/usr/bin/xmllint --noout '" + path + "'", rc);
        EXPECT_EQ(rc, 0) << encoding << ": " << lint << bytes.substr(0, 300);
        // The attributes are sorted before printing, so the checks do not depend on their order in
        // the file; capitals come first, which puts X before color.
        const std::string script =
            "import sys, xml.etree.ElementTree as E\n"
            "root = E.parse(sys.argv[1]).getroot()\n"
            "for s in root:\n"
            "    print(s.get('title'), '|', s.get('type'), '|', s.get('color'))\n"
            "    for p in s.iter('point'):\n"
            "        print(' ', sorted(p.attrib.items()))\n";
        const std::string read = RunPython(script, path, rc);
        ASSERT_EQ(rc, 0) << read;
        EXPECT_NE(read.find("Déšť & <sníh> | Lines & Bars & <more> | #cc6633"), std::string::npos) << read;
        EXPECT_NE(read.find("('text', 'Čtvrtek & <b>')"), std::string::npos) << read;
        EXPECT_NE(read.find("('Y', '0.3')"), std::string::npos) << "0.1 + 0.2 as the chart shows it\n" << read;
        EXPECT_NE(read.find("[('X', '3.5'), ('color', '#1fffffff'), ('index', '2'), ('text', 'Wed')]"),
                  std::string::npos)
            << "a null point has no Y\n" << read;
        // Latin-1 has é as the byte E9 but neither of the other two letters, so those become
        // references by code point, 353 and 357. The parse above cannot tell a reference from a
        // byte, so the raw bytes are searched.
        if (encoding == "ISO-8859-1") {
            EXPECT_NE(bytes.find("D\xE9&#353;&#357;"), std::string::npos) << "é in Latin-1, š and ť as references";
        }
    }
    // For a single series the series element is the root, with no chart element around it. The
    // whole text is compared here, down to the two spaces after "<point" and the blank line at the
    // end.
    auto* depth = static_cast<TChartSeries*>(chart.GetSeries(1));
    TSeriesDataXML one(&chart, depth);
    EXPECT_EQ(one.AsString(),
              "<?xml version=\"1.0\" encoding=\"" + DefaultXmlEncoding() +
                  "\"?>\r\n"
                  "<series title=\"Depth\" type=\"TStoreThreeListSeries\" color=\"" +
                  ColorToHexText(depth->GetSeriesColor()) +
                  "\">\r\n"
                  "<points count=\"2\">\r\n"
                  "<point  Y=\"3\" Z=\"0\"/>\r\n"
                  "<point  Y=\"4\" Z=\"30\"/>\r\n"
                  "</points>\r\n"
                  "</series>\r\n"
                  "\r\n");
}

// xmllint reads the table as HTML; its cells are the values, labels and colours.
TEST_F(ExportTest, HtmlTableParsesIntoTheSameCells)
{
    // The first label holds characters that would end or open markup if written as they are, the
    // second letters outside ASCII.
    a_->SetPointLabel(0, "a < b & \"c\"");
    a_->SetPointLabel(1, "Čtvrtek");
    TSeriesDataHTML html(&chart_);
    html.IncludeHeader = true;
    html.IncludeIndex = true;
    qbtest::TempDir dir;
    const std::string path = SaveFile(html, dir, "data.html");
    int rc = 0;
    const std::string out = dir.file("out.xml");
    // xmllint reads with its HTML parser and writes XML, which ElementTree can then load. The
    // script turns the missing text of an empty cell into '', so empty cells still count.
    const std::string lint = RunCommand("/usr/bin/xmllint --html --xmlout --output '" + out + "' '" + path + "'", rc);
    ASSERT_EQ(rc, 0) << lint;
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "for row in root.iter('tr'):\n"
        "    print([c.text or '' for c in row])\n";
    const std::string cells = RunPython(script, out, rc);
    ASSERT_EQ(rc, 0) << cells;
    // Each series has its own Text column, even B, which has no labels; the text export has one
    // label column for all of them.
    EXPECT_EQ(cells,
              "['Index', 'Text', 'A', 'Text', 'B']\n"
              "['0', 'a < b & \"c\"', '1', '', '10']\n"
              "['1', 'Čtvrtek', '2', '', '20']\n"
              "['2', '', '3', '', '30']\n"
              "['3', '', '', '', '40']\n"
              "['4', '', '', '', '50']\n")
        << "labels are given for every series; a missing point is all empty cells";
}

TEST_F(ExportTest, JsonParsesToTheValues)
{
    // A quote, a backslash and a line break must be escaped in a JSON string. NaN has no JSON form
    // and has to come out as null, which python reads as None.
    a_->SetPointLabel(0, "quote \" back\\slash\nline");
    a_->SetYValue(1, std::numeric_limits<double>::quiet_NaN());
    a_->SetXValue(2, 2.5);
    a_->SetSeriesColor(0x0000FF);
    a_->SetTitle("Rain ž");
    qbtest::TempDir dir;
    const std::string script =
        "import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "for s in d['chart']:\n"
        "    s = s['series']\n"
        "    print(s.get('name'), s['color'], [sorted(p.items()) for p in s['point']])\n";
    {
        // JSON knows only the point as decimal sign, so the X of 2.5 must be written with one even
        // while the program uses a comma. The settings go back at the end of this block, before
        // the export of all series.
        ScopedFormatSettings comma([] {
            TFormatSettings s = TFormatSettings::Invariant();
            s.DecimalSeparator = ',';
            return s;
        }());
        TSeriesDataJSON json(&chart_, a_);
        const std::string path = SaveFile(json, dir, "one.json");
        int rc = 0;
        // The title is given as the name. The doubled backslashes come from python's repr of the
        // label and are not in the file.
        EXPECT_EQ(RunPython(script, path, rc),
                  "Rain ž #ff0000 [[('name', 'quote \" back\\\\slash\\nline'), ('value', 1), ('x', 0)], "
                  "[('name', ''), ('value', None), ('x', 1)], [('name', ''), ('value', 3), ('x', 2.5)]]\n");
        EXPECT_EQ(rc, 0);
    }
    TSeriesDataJSON all(&chart_);
    const std::string path = SaveFile(all, dir, "all.json");
    int rc = 0;
    const std::string read = RunPython(script, path, rc);
    EXPECT_EQ(rc, 0) << read;
    // B was given no title, so its name "B" is what the export shows in front of the colour.
    EXPECT_NE(read.find("B #"), std::string::npos) << read;

    TChart empty;
    TSeriesDataJSON none(&empty);
    EXPECT_EQ(none.AsString(), "{ \"chart\": [\r\n ]\r\n}\r\n");
}

// Values carrying binary rounding error, exported in every text format and read back by the
// format's own reader: each number is the one the chart shows, with no noise digits.
TEST_F(ExportTest, EveryFormatReadsBackTheNumbersTheChartShows)
{
    // Each sum is slightly off in binary: 0.1 + 0.2 is 0.30000000000000004, which python would
    // print in full if the file held it.
    a_->SetYValue(0, 1.13 + 0.4);
    a_->SetYValue(1, 1.6625 + 0.1);
    a_->SetYValue(2, 0.1 + 0.2);
    qbtest::TempDir dir;
    // Each entry pairs a maker, called only in its own pass, with a python reader that prints one
    // value a line. With no labels, no index and plain X values, the last text cell and the only
    // text in the HTML table are the Y values.
    const struct {
        const char* name;
        std::function<std::unique_ptr<TSeriesData>()> make;
        const char* reader;
    } formats[] = {
        {"data.txt", [&] { return std::make_unique<TSeriesDataText>(&chart_, a_); },
         "import csv, sys\n"
         "for row in csv.reader(open(sys.argv[1], newline=''), delimiter='\\t'):\n"
         "    if row: print(row[-1])\n"},
        {"data.xml", [&] { return std::make_unique<TSeriesDataXML>(&chart_, a_); },
         "import sys, xml.etree.ElementTree as E\n"
         "for p in E.parse(sys.argv[1]).getroot().iter('point'): print(p.get('Y'))\n"},
        {"data.html", [&] { return std::make_unique<TSeriesDataHTML>(&chart_, a_); },
         "import sys, html.parser\n"
         "class P(html.parser.HTMLParser):\n"
         "    def handle_data(self, d):\n"
         "        if d.strip(): print(d.strip())\n"
         "P().feed(open(sys.argv[1]).read())\n"},
        {"data.json", [&] { return std::make_unique<TSeriesDataJSON>(&chart_, a_); },
         "import json, sys\n"
         "for p in json.load(open(sys.argv[1]))['chart'][0]['series']['point']: print(repr(p['value']))\n"},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const std::unique_ptr<TSeriesData> data = f.make();
        const std::string path = SaveFile(*data, dir, f.name);
        int rc = 0;
        const std::string read = RunPython(f.reader, path, rc);
        ASSERT_EQ(rc, 0) << read;
        EXPECT_EQ(read, "1.53\n1.7625\n0.3\n");
    }
}

// Without one series, the text export's single label column takes its labels from one series:
// a line never shows the label of another series than its neighbours do.
TEST_F(ExportTest, TheTextLabelColumnHoldsTheLabelsOfOneSeries)
{
    // A label to set: second picks B over A, point is the index within that series.
    struct Label {
        bool second;
        int point;
        const char* text;
    };
    const struct {
        const char* name;
        std::vector<Label> labels;
        const char* column;  // the label cell of each line, joined by '|'
    } cases[] = {
        {"both labelled: the first series'", {{false, 0, "a0"}, {true, 1, "b1"}}, "a0||||"},
        {"only the second labelled", {{true, 2, "b2"}}, "||b2||"},
        {"the first labelled, the second past it", {{false, 1, "a1"}, {true, 3, "b3"}}, "|a1|||"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The series are shared by the cases, so labels of the case before are cleared first; a
        // leftover on A would hide those of B.
        for (TStoreSeries* series : {a_, b_})
            for (int i = 0; i < series->PointCount(); ++i) series->SetPointLabel(i, "");
        for (const Label& label : k.labels) (label.second ? b_ : a_)->SetPointLabel(label.point, label.text);
        TSeriesDataText text(&chart_);
        const std::string all = text.AsString();
        std::string column;
        // Cuts the text at each CRLF and keeps what is in front of the first tab. The closing
        // blank line is skipped, and a bar goes in before each line but the first, so five lines
        // with only a0 give "a0||||".
        for (std::size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2) {
            const std::string line = all.substr(at, end - at);
            if (line.empty()) continue;
            if (at > 0) column += '|';
            column += line.substr(0, line.find('\t'));
        }
        EXPECT_EQ(column, k.column) << all;
    }
}

TEST_F(ExportTest, JsonDatesAsTimestamps)
{
    a_->XValues()->SetDateTime(true);
    // Day 25569 is 1 January 1970, the start of Unix time, so the half day after it is 0.5 x
    // 86,400,000 = 43,200,000 milliseconds. The point has no label, and its object has no name.
    a_->SetXValue(0, 25569.5);
    TSeriesDataJSON json(&chart_, a_);
    json.DateTimeFormat = 1;
    EXPECT_NE(json.AsString().find("{ \"value\":1, \"x\":43200000 }"), std::string::npos) << json.AsString();
}

TEST_F(ExportTest, ChartsWithoutSeriesGiveTheFrameAlone)
{
    // With no series to walk, what is left is the text each exporter writes around its rows: a
    // blank line, or an opening and a closing tag.
    TChart empty;
    TSeriesDataText text(&empty);
    EXPECT_EQ(text.AsString(), "\r\n");
    TSeriesDataXML xml(&empty);
    xml.IncludeHeader = false;
    EXPECT_EQ(xml.AsString(), "<chart>\r\n</chart>");
    TSeriesDataHTML html(&empty);
    EXPECT_EQ(html.AsString(), "<table border=\"1\">\r\n</table>");
    TSeriesDataXLS xls(&empty);
    // Each size counts a 4-byte record head and its body: 4 + 8, 4 + 2, 4 + 10 and 4 + 0, 36 bytes
    // in all.
    EXPECT_EQ(ExportedBytes(xls).size(), 12u + 6u + 14u + 4u) << "BOF, CODEPAGE, DIMENSIONS, EOF";
}

// BIFF cells: a record type, its length, row, column, three attribute bytes, the payload.
struct TBiffCell {
    // Type 1 is a blank with no payload, type 3 a number of 8 bytes, and type 4 a label whose
    // first byte is its length. Row and column count from 0.
    int type, row, column;
    std::string payload;
};

// Walks the records from head to head and keeps the three cell types in file order, which the
// callers use to find a cell by its position.
std::vector<TBiffCell> BiffCells(const std::string& bytes)
{
    std::vector<TBiffCell> cells;
    // Reads two bytes, low one first. Through unsigned char a byte of 0x80 or more stays positive
    // and does not spill ones into the high half.
    auto word = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const int type = word(at), length = word(at + 2);
        // The payload starts 11 bytes into the record: 4 of head, 2 of row, 2 of column and 3 of
        // attributes. The length leaves out the head, so 7 is taken off: a number of length 15 has
        // 8 bytes of payload.
        if (type == 1 || type == 3 || type == 4)
            cells.push_back({type, word(at + 4), word(at + 6), bytes.substr(at + 11, static_cast<std::size_t>(length) - 7)});
        at += 4 + static_cast<std::size_t>(length);
    }
    return cells;
}

// Each series' colours and the same headings in every table format, read back by python's csv
// module, its HTML parser and the workbook's cell records.
TEST_F(ExportTest, EveryTableFormatCarriesEachSeriesColoursUnderTheSameHeadings)
{
    // Fixed colours let one expected text serve for the three formats. Point 1 of B gets a colour
    // of its own, which shows that the column is filled point by point and not from the series.
    a_->SetSeriesColor(0x0000FF);
    b_->SetSeriesColor(0xFF0000);
    b_->SetPointColor(1, 0x00FF00);
    const std::string a = ColorToHexText(0x0000FF), b = ColorToHexText(0xFF0000), g = ColorToHexText(0x00FF00);
    const std::string expected = "Colors|A|Colors|B\n" + a + "|1|" + b + "|10\n" + a + "|2|" + g + "|20\n" + a + "|3|" +
                                 b + "|30\n||" + b + "|40\n||" + b + "|50\n";
    qbtest::TempDir dir;
    TSeriesDataText text(&chart_);
    TSeriesDataHTML html(&chart_);
    TSeriesDataXLS xls(&chart_);
    // The three options objects share the base class, so one loop gives them the same settings
    // before anything is written.
    for (TSeriesData* data : std::initializer_list<TSeriesData*>{&text, &html, &xls}) {
        data->IncludeColors = true;
        data->IncludeHeader = true;
    }
    // The workbook is missing from this list because its cells are read from the records further
    // down. The HTML reader adds an empty cell at each td or th, so a cell without text still
    // takes its place in the row.
    const struct {
        const char* name;
        TSeriesData& data;
        const char* reader;
    } formats[] = {
        {"data.txt", text,
         "import csv, sys\n"
         "for row in csv.reader(open(sys.argv[1], newline=''), delimiter='\\t'):\n"
         "    if row: print('|'.join(row))\n"},
        {"data.htm", html,
         "import sys, html.parser\n"
         "class P(html.parser.HTMLParser):\n"
         "    rows = []\n"
         "    def handle_starttag(self, tag, attrs):\n"
         "        if tag == 'tr': self.rows.append([])\n"
         "        if tag in ('td', 'th'): self.rows[-1].append('')\n"
         "    def handle_data(self, d):\n"
         "        if self.rows and self.rows[-1]: self.rows[-1][-1] += d.strip()\n"
         "p = P()\n"
         "p.feed(open(sys.argv[1]).read())\n"
         "for row in p.rows: print('|'.join(row))\n"},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        int rc = 0;
        const std::string read = RunPython(f.reader, SaveFile(f.data, dir, f.name), rc);
        ASSERT_EQ(rc, 0) << read;
        EXPECT_EQ(read, expected);
    }
    // The workbook: the same cells, row by row (its numbers as the chart shows them).
    std::vector<std::vector<std::string>> grid(6, std::vector<std::string>(4));
    for (const TBiffCell& cell : BiffCells(ExportedBytes(xls))) {
        std::string shown;
        // The first byte is the length of the label, not part of it.
        if (cell.type == 4) shown = cell.payload.substr(1);
        if (cell.type == 3) {
            double value = 0;
            std::memcpy(&value, cell.payload.data(), 8);
            shown = ShortestFloatText(value, '.');
        }
        grid.at(static_cast<std::size_t>(cell.row)).at(static_cast<std::size_t>(cell.column)) = shown;
    }
    std::string sheet;
    for (const auto& row : grid) {
        for (std::size_t c = 0; c < row.size(); ++c) sheet += (c ? "|" : "") + row[c];
        sheet += "\n";
    }
    EXPECT_EQ(sheet, expected);
}

TEST_F(ExportTest, SpreadsheetRecords)
{
    a_->SetPointLabel(0, std::string(300, 'x'));
    TSeriesDataXLS xls(&chart_);
    xls.IncludeHeader = true;
    const std::string bytes = ExportedBytes(xls);
    // Here and below the length is passed along with the literal, because it holds zero bytes and
    // would otherwise be cut at the first one.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x09\x08\x08\x00\x00\x05\x10\x00\x00\x00\x00\x00", 12));
    EXPECT_EQ(bytes.substr(12, 6), std::string("\x42\x00\x02\x00", 4) + char(ProgramCodePage() & 0xFF) +
                                       char(ProgramCodePage() >> 8))
        << "the code page follows BOF";
    // After the head come five words: first row 0, row count 6, first column 0, column count 4 and
    // a zero.
    EXPECT_EQ(bytes.substr(18, 14), std::string("\x00\x02\x0A\x00\x00\x00\x06\x00\x00\x00\x04\x00\x00\x00", 14))
        << "DIMENSIONS: 5 points + header, Text A Text B";
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x0A\x00\x00\x00", 4));
    const std::vector<TBiffCell> cells = BiffCells(bytes);
    ASSERT_GE(cells.size(), 8u);
    EXPECT_EQ(cells[0].payload, std::string("\x04", 1) + "Text");
    EXPECT_EQ(cells[4].row, 1) << "the first data cell is in row 1";
    // One byte for the length and 255 characters, the most that one byte can count. Cells 0 to 3
    // are the headings, so cell 4 is the label of A's first point.
    EXPECT_EQ(cells[4].payload.size(), 256u) << "a 300-character label is cut to 255";
    // The last row: A has no point 4 (an empty label, a blank), B has (its empty label, its value).
    const std::size_t n = cells.size();
    // The last four cells are the row of point 4, counted from the end. An empty label is still a
    // label record with a length byte of 0, while a missing value is a blank record.
    EXPECT_EQ(cells[n - 4].type, 4);
    EXPECT_EQ(cells[n - 4].payload, std::string(1, '\0'));
    EXPECT_EQ(cells[n - 3].type, 1);
    EXPECT_EQ(cells[n - 1].type, 3);
    EXPECT_EQ(cells[n - 1].column, 3);
}

TEST_F(ExportTest, SpreadsheetsTooLargeAreRefusedBeforeWriting)
{
    // With the header the 65,535 points need 65,536 rows, one too many; without it they just fit.
    // The size of 0 after the exception shows that the check comes before the first record.
    TStoreSeries* big = Add("Big", std::vector<double>(65535, 1.0));
    TSeriesDataXLS xls(&chart_, big);
    xls.IncludeHeader = true;
    TMemoryStream stream;
    EXPECT_THROW(xls.SaveToStream(stream), ChartException);
    EXPECT_EQ(stream.Size(), 0);
    // The same exporter and stream are used again, so the refusal must leave both fit for use.
    xls.IncludeHeader = false;
    xls.SaveToStream(stream);
    EXPECT_GT(stream.Size(), 0) << "65,535 rows fit";

    TChart wide;
    for (int i = 0; i < 129; ++i) {
        auto* series = new TStoreSeries(&wide);
        series->SetParentChart(&wide);
        series->AddPointY(i);
    }
    TSeriesDataXLS columns(&wide);
    // That makes 258 columns, and a BIFF sheet has 256. The values alone would fit, so it is the
    // colour columns that cause the refusal.
    columns.IncludeColors = true;  // 129 colour columns and 129 value columns
    TMemoryStream none;
    EXPECT_THROW(columns.SaveToStream(none), ChartException);
    EXPECT_EQ(none.Size(), 0);
}

// The thousands separator of a format no longer fails the values from 1000 up.
TEST_F(ExportTest, SpreadsheetNumbersAreRoundedToTheFormat)
{
    // The cell gets a number that has gone through the format: 123456 under "0.0E+00" is 1.2E+05,
    // so 120000. Ties go away from zero, as -2.5 becomes -3. An empty format leaves the value
    // alone, even its binary rounding error. 1.005 is stored slightly below the tie but still
    // gives 1.01.
    const struct {
        const char* format;
        double value, cell;
    } cases[] = {{"#,##0.###", 1234.56789, 1234.568}, {"0.00", 2.345, 2.35}, {"0", -2.5, -3},
                 {"#,##0", 1234567.8, 1234568}, {"0.0E+00", 123456, 120000}, {"", 0.1 + 0.2, 0.1 + 0.2},
                 {"0.00 \"mm\"", 1.005, 1.01}};  // a tie as the value reads, as the number fields round it
    for (const auto& k : cases) {
        TSeriesDataXLS xls(&chart_, a_);
        xls.ValueFormat = k.format;
        EXPECT_DOUBLE_EQ(xls.CellValue(a_, k.value), k.cell) << k.format;
    }
    // The same rounding through the whole export, with the series' format. There is no header,
    // index, label or X column, so cell 0 is the first Y.
    TSeriesDataXLS xls(&chart_, a_);
    xls.UseSeriesFormat = true;
    a_->SetValueFormat("#,##0.###");
    a_->SetYValue(0, 98765.4321);
    TMemoryStream stream;
    xls.SaveToStream(stream);
    double first = 0;
    const std::vector<TBiffCell> cells = BiffCells(stream.Bytes());
    std::memcpy(&first, cells[0].payload.data(), 8);
    EXPECT_EQ(first, 98765.432);
}

// LibreOffice opens the spreadsheet and finds the same cells, non-ASCII labels included.
TEST_F(ExportTest, LibreOfficeReadsTheSpreadsheet)
{
    const char* const office = "/usr/bin/soffice";
    // A missing program fails the test and does not skip it, so a machine without it cannot pass
    // unnoticed.
    ASSERT_TRUE(std::filesystem::exists(office)) << "LibreOffice is missing: install it with scripts/common.sh";
    a_->SetPointLabel(0, "Čtvrtek");
    a_->SetPointLabel(1, "a,b \"c\"");
    a_->SetYValue(2, -1234.5678);
    b_->SetNull(1);
    TSeriesDataXLS xls(&chart_);
    xls.IncludeHeader = true;
    xls.IncludeIndex = true;
    qbtest::TempDir dir;
    const std::string path = SaveFile(xls, dir, "data.xls");
    // A profile inside the temporary folder keeps the run apart from the user's own settings and
    // from an office that is already open. The timeout ends a conversion that hangs.
    const std::string command = "timeout 240 " + std::string(office) + " -env:UserInstallation=file://" +
                                dir.file("profile") +
                                " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
                                dir.path().string() + "' '" + path + "'";
    int rc = 0;
    const std::string log = RunCommand(command, rc);
    ASSERT_EQ(rc, 0) << log;
    // Checked apart from the exit code, since a run can end with 0 and still leave no file.
    ASSERT_TRUE(std::filesystem::exists(dir.file("data.csv"))) << "LibreOffice converted nothing (is Calc installed?)\n"
                                                               << log;
    // utf-8-sig drops a byte order mark if there is one, which would otherwise stick to the
    // heading "Index".
    const std::string script =
        "import csv, sys\n"
        "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig')):\n"
        "    print('|'.join(row))\n";
    const std::string rows = RunPython(script, dir.file("data.csv"), rc);
    EXPECT_EQ(rows,
              "Index|Text|A|Text|B\n"
              "0|Čtvrtek|1||10\n"
              "1|a,b \"c\"|2||\n"
              "2||-1234.5678||30\n"
              "3||||40\n"
              "4||||50\n")
        << "the null point of B is blank";
}

}  // namespace
