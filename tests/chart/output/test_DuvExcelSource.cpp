/*
 * Checks the way from a range of cells in a real workbook to the points of a chart series. Python
 * scripts write the workbooks into a temporary folder; the loading tests then set file, sheet and
 * ranges through Load, which ends in LoadData, and read the points back from the series. The loops
 * over two file names expect the same results from both formats. Further tests cover files of
 * other kinds, cell references, and a linked source that is saved as text, read back and opened
 * again.
 */
#include <QProcess>
#include <fstream>

#include "chart/output/DuvExcelSource.h"
#include "chart/output/DuvSpreadsheet.h"
#include "chart/engine/support_ChartEngine.h"
#include "chart/engine/DuvProcs.h"
#include "support_DBChartTest.h"
#include "support_SmoothCanvas.h"

using namespace outputtest;
using enginetest::ComponentTextOf;
using enginetest::ReadComponentText;

namespace {

// Two workbooks with the same cells, written by the real libraries: openpyxl (.xlsx) and xlwt
// (.xls). Sheet "Intro" first, then "Data":
//   A1:A10 1..10, B1:B10 2..20, C1:C10 "p1".."p10", E1:E3 1, "abc", 3, F1:F20 1..20,
//   A25:J25 10..100; the .xlsx also has D1 = B1*2 with its stored result 4 and a text D2 "2.5".
constexpr const char* kWriteWorkbooks = R"(
import re, sys, zipfile
import openpyxl, xlwt
folder = sys.argv[1]
def cells():
    for r in range(10):
        yield r, 0, r + 1
        yield r, 1, 2 * (r + 1)
        yield r, 2, 'p%d' % (r + 1)
    for r, v in enumerate([1, 'abc', 3]):
        yield r, 4, v
    for r in range(20):
        yield r, 5, r + 1
    for c in range(10):
        yield 24, c, 10 * (c + 1)
book = openpyxl.Workbook()
book.active.title = 'Intro'
book['Intro']['A1'] = 'nothing here'
sheet = book.create_sheet('Data')
for r, c, v in cells():
    sheet.cell(row=r + 1, column=c + 1, value=v)
sheet['D1'] = '=B1*2'
sheet['D2'] = '2.5'
book.save(folder + '/plain.xlsx')
# openpyxl stores no formula results; give D1 the one a spreadsheet program would store.
with zipfile.ZipFile(folder + '/plain.xlsx') as z:
    parts = {n: z.read(n) for n in z.namelist()}
name = 'xl/worksheets/sheet2.xml'
text = parts[name].decode()
text, n = re.subn(r'(<c r="D1"[^>]*>\s*<f>B1\*2</f>)\s*(<v\s*/>|<v></v>)?', r'\1<v>4</v>', text)
assert n == 1, text[:400]
parts[name] = text.encode()
with zipfile.ZipFile(folder + '/formula.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)
xls = xlwt.Workbook()
xls.add_sheet('Intro').write(0, 0, 'nothing here')
data = xls.add_sheet('Data')
for r, c, v in cells():
    data.write(r, c, v)
xls.save(folder + '/plain.xls')
long = openpyxl.Workbook()
long.active.title = 'Data'
for r in range(3):
    long.active.cell(row=r + 1, column=1, value='A' * 100000)
long.save(folder + '/long.xlsx')
)";

// Googletest builds a new fixture for each test, so each one writes its own workbooks and starts
// with an empty series. One test may call Load many times; the series then still holds the points
// of the call before, which the tests of failed loads rely on.
class ExcelSourceTest : public testing::Test {
protected:
    ExcelSourceTest()
    {
        StartOutputModules();
        QProcess python;
        // With -c, Python puts the first argument after the script into sys.argv[1], so the script
        // finds the temporary folder there.
        python.start("/usr/bin/python3", {"-c", kWriteWorkbooks, QString::fromStdString(dir_.path().string())});
        // Blocks for up to 60 seconds; the workbooks must be complete on disk before a test opens
        // them.
        python.waitForFinished(60000);
        // A constructor cannot use the ASSERT macros, which return from the function, so a script
        // error is recorded with Python's own message and the test body still runs.
        if (python.exitCode() != 0) ADD_FAILURE() << python.readAllStandardError().toStdString();
        series_.SetParentChart(&chart_);
        source_.SetSeries(&series_);
    }
    // Unlinks the source while both objects are alive, since the body of a destructor runs before
    // the members are destroyed.
    ~ExcelSourceTest() override { source_.SetSeries(nullptr); }

    // Loads FileName/WorkSheet with the values range and the labels range.
    void Load(const std::string& file, const std::string& from, const std::string& to, const std::string& labelsFrom = {},
              const std::string& labelsTo = {}, const std::string& sheet = "Data")
    {
        // All six properties are set on each call, so nothing is left over from an earlier Load:
        // omitted label ends become empty and an omitted sheet becomes "Data".
        source_.SetFileName(dir_.file(file));
        source_.SetWorkSheet(sheet);
        source_.SetRangeFrom(from);
        source_.SetRangeTo(to);
        source_.SetLabelsFrom(labelsFrom);
        source_.SetLabelsTo(labelsTo);
        // Exceptions pass through to the caller, which is how the tests see a refused file, sheet,
        // range or cell.
        source_.LoadData();
    }
    // Copies the Y values in point order, so one comparison covers both their number and their
    // content; a series without points gives an empty vector.
    std::vector<double> Ys() const
    {
        std::vector<double> values;
        for (int i = 0; i < series_.PointCount(); ++i) values.push_back(series_.GetYValue(i));
        return values;
    }

    qbtest::TempDir dir_;
    TDBChart chart_;
    TDBTestSeries series_;
    TDuvExcelSource source_;
};

// Builds the expected list: Range(10, 10, 10) gives 10, 20 and so on up to 100. The whole numbers
// used here are exact as doubles, so the tests can compare with EXPECT_EQ.
std::vector<double> Range(double first, double step, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(first + step * i);
    return values;
}

}  // namespace

TEST_F(ExcelSourceTest, RangesOfBothFormats)
{
    // The cases are a column, a row, a block, and a column with its corners swapped, in lower case
    // and with dollar signs. The last must give 1 to 10 from the top down, not reversed.
    struct Case {
        const char* From;
        const char* To;
        std::vector<double> Expected;
    } const cases[] = {
        {"A1", "A10", Range(1, 1, 10)},
        {"A25", "J25", Range(10, 10, 10)},
        {"A1", "B10", {1, 2}},  // a block gives its first row
        {"a10", "$A$1", Range(1, 1, 10)},
    };
    for (const char* file : {"plain.xlsx", "plain.xls"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + " " + c.From + ":" + c.To);
            // The same series is loaded again for each case, so the two values of A1:B10 also show
            // that the ten points before them were replaced and not added to.
            Load(file, c.From, c.To);
            EXPECT_EQ(Ys(), c.Expected);
            // Without a range for the X values, a point's X is its index counted from 0.
            for (int i = 0; i < series_.PointCount(); ++i) EXPECT_EQ(series_.GetXValue(i), i);
        }
    }
}

TEST_F(ExcelSourceTest, LabelsFurtherListsAndTheValueSourceRange)
{
    for (const char* file : {"plain.xlsx", "plain.xls"}) {
        SCOPED_TRACE(file);
        // With both ends of the values range empty in the Load below, the Y values come from this
        // list's own source: B1:B10, which holds 2, 4 and so on up to 20.
        series_.YValues()->SetValueSource("B1:B10");
        // Twenty cells for ten points: the rest is cut.
        series_.XValues()->SetValueSource("F1:F20");
        Load(file, "", "", "C1", "C10");
        EXPECT_EQ(Ys(), Range(2, 2, 10));
        // Stops the test on a wrong count, because the loop below asks for ten labels by index.
        ASSERT_EQ(series_.PointCount(), 10);
        for (int i = 0; i < 10; ++i) {
            std::string label;
            series_.GetStoredLabel(i, label);
            EXPECT_EQ(label, "p" + std::to_string(i + 1));
            // X runs from 1 to 10 here, as in F1:F10, where a load without an X source would give
            // 0 to 9.
            EXPECT_EQ(series_.GetXValue(i), i + 1);
        }
        series_.YValues()->SetValueSource("");
        series_.XValues()->SetValueSource("");
    }
}

// The whole range is read first: a text cell leaves the series as it was.
TEST_F(ExcelSourceTest, TextCellLeavesTheSeries)
{
    for (const char* file : {"plain.xlsx", "plain.xls"}) {
        SCOPED_TRACE(file);
        // Gives the series known points, 1, 2 and 3, to compare with after the failed load.
        Load(file, "A1", "A3");
        // E2 holds "abc", but E1 holds a good 1. Code that cleared the series and added points
        // while reading would leave just that 1 behind.
        EXPECT_THROW(Load(file, "E1", "E3"), EConvertError);
        EXPECT_EQ(Ys(), (std::vector<double>{1, 2, 3}));
        // A single cell is no range: nothing changes.
        Load(file, "A5", "A5");
        EXPECT_EQ(Ys(), (std::vector<double>{1, 2, 3}));
    }
}

// A cell may hold a text of megabytes: the message quotes only its start.
TEST_F(ExcelSourceTest, ALongTextInTheValuesIsQuotedShort)
{
    try {
        Load("long.xlsx", "A1", "A3");
        // Reached only when the load raised nothing, since a thrown EConvertError goes straight to
        // the handler.
        FAIL() << "read";
    } catch (const EConvertError& e) {
        const std::string message = e.what();
        // The cell holds 100000 letters. The ending checked below takes 40 bytes from its dots on,
        // so a message of at most 99 bytes has room for 58 letters after the opening quote.
        EXPECT_LT(message.size(), 100u) << message.substr(0, 100);
        EXPECT_TRUE(message.starts_with("'AAAAAAAAAA")) << message.substr(0, 100);
        EXPECT_TRUE(message.ends_with("...' is not a valid floating point value")) << message.substr(0, 100);
    }
}

TEST_F(ExcelSourceTest, FormulaResultsTextNumbersAndSheets)
{
    // D1 is a formula, so its stored result 4 is read. D2 is a text cell, but "2.5" converts to a
    // number and is accepted, unlike the "abc" in E2.
    Load("formula.xlsx", "D1", "D2");
    EXPECT_EQ(Ys(), (std::vector<double>{4, 2.5}));
    for (const char* file : {"plain.xlsx", "plain.xls"}) {
        SCOPED_TRACE(file);
        // The names come in workbook order, which is also the order that sheet numbers count in.
        EXPECT_EQ(WorkbookSheetNames(dir_.file(file)), (std::vector<std::string>{"Intro", "Data"}));
        // A number given as the sheet counts from 1: "2" is Data, and "3" below is past the end.
        Load(file, "A1", "A2", {}, {}, "2");
        EXPECT_EQ(Ys(), (std::vector<double>{1, 2}));
        // The sheet is called "Data", so its name is matched without regard to case.
        Load(file, "B1", "B2", {}, {}, "data");
        EXPECT_EQ(Ys(), (std::vector<double>{2, 4}));
        EXPECT_THROW(Load(file, "A1", "A2", {}, {}, "3"), ESpreadsheetError);
        EXPECT_THROW(Load(file, "A1", "A2", {}, {}, "Nope"), ESpreadsheetError);
        // Still B1:B2 from the last good load. The refused loads asked for A1:A2, which would have
        // given 1 and 2.
        EXPECT_EQ(Ys(), (std::vector<double>{2, 4}));
    }
}

TEST_F(ExcelSourceTest, BadInput)
{
    // The other properties are left unset, so the missing file name has to be reported first, with
    // exactly this message.
    source_.SetFileName("");
    try {
        source_.LoadData();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Excel file empty");
    }
    // Rows are numbered from 1, so a row 0 does not exist.
    EXPECT_THROW(Load("plain.xlsx", "A0", "A3"), ESpreadsheetError);
    // XFD is column 16384, the last one of a sheet, and XFE is the next after it. A bad second
    // corner is refused just like a bad first one.
    EXPECT_THROW(Load("plain.xlsx", "A1", "XFE1"), ESpreadsheetError);
    EXPECT_THROW(Load("missing.xlsx", "A1", "A3"), ESpreadsheetError);
    // The unnamed stream is destroyed at the end of the statement, so the text is in the file
    // before Load opens it. It starts with the letters of a zip signature but has no archive
    // behind them.
    std::ofstream(dir_.file("junk.xlsx")) << "PK not a zip at all";
    EXPECT_THROW(Load("junk.xlsx", "A1", "A3"), ESpreadsheetError);
    std::ofstream(dir_.file("junk.xls")) << "neither";
    EXPECT_THROW(Load("junk.xls", "A1", "A3"), ESpreadsheetError);
}

// Files that are no workbook of the kinds read are refused by their name and by what they are.
TEST(ExcelSourceFiles, OtherFilesAreRefusedNamingTheirKind)
{
    qbtest::TempDir dir;
    QProcess python;
    // Each archive gets just a few entries, enough to show which kind of file it is; none could be
    // opened by a spreadsheet program.
    python.start("/usr/bin/python3", {"-c", R"(
import sys, zipfile
folder = sys.argv[1]
with zipfile.ZipFile(folder + '/sheet.ods', 'w') as z:
    z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', '<office:document-content/>')
with zipfile.ZipFile(folder + '/book.xlsb', 'w') as z:
    z.writestr('[Content_Types].xml', '<Types/>')
    z.writestr('xl/workbook.bin', b'\x83\x01\x00')
with zipfile.ZipFile(folder + '/photos.zip', 'w') as z:
    z.writestr('a.txt', 'a')
)",
                                      QString::fromStdString(dir.path().string())});
    python.waitForFinished(60000);
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // A worksheet of Excel 2 to 4 is a bare stream of records from its BOF record on.
    for (const auto& [name, version] : {std::pair{"old2.xls", '\0'}, {"old3.xls", '\2'}, {"old4.xls", '\4'}})
        qbtest::WriteFileBytes(dir.file(name), std::string("\x09") + version + std::string("\x06\0\0\0\x10\0\0\0", 8));
    // The expected texts are parts of the messages, searched for with find, so the wording around
    // them may differ.
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"sheet.ods", "it is an OpenDocument spreadsheet (.ods); Excel workbooks (.xlsx, .xls) are read"},
        {"book.xlsb", "it is an Excel binary workbook (.xlsb)"},
        {"photos.zip", "it is a zip archive without an Excel workbook"},
        {"old2.xls", "it is an Excel 2 worksheet (BIFF2), a format older than Excel 97 that is not read"},
        {"old3.xls", "it is an Excel 3 worksheet (BIFF3)"},
        {"old4.xls", "it is an Excel 4 worksheet (BIFF4)"},
    };
    for (const auto& c : cases) {
        try {
            WorkbookSheetNames(dir.file(c.file));
            // Records the failure without leaving the test, so the remaining kinds are still
            // tried.
            ADD_FAILURE() << c.file << " was read";
        } catch (const ESpreadsheetError& e) {
            // The message must give the full path in double quotes, so the user can tell which
            // file was refused.
            EXPECT_NE(std::string(e.what()).find("\"" + dir.file(c.file) + "\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// A source saved with its owner comes back linked to the same chart and series; it reads its
// file only when the user refreshes it, and is written back as active meanwhile.
TEST_F(ExcelSourceTest, SourceStreamsItsLinksAndWaitsForARefresh)
{
    // The series class belongs to the tests, so it is registered here for the reader to create it
    // from its class name in the text.
    RegisterClassForStreaming(TDBTestSeries::StaticClass());
    TComponent root(nullptr);
    // Links are written as component names, such as "Chart = Chart1", so each component that takes
    // part in one needs a name.
    root.SetName("Form1");
    auto* chart = new TDBChart(&root);
    chart->SetName("Chart1");
    auto* series = new TDBTestSeries(&root);
    series->SetName("Series1");
    series->SetParentChart(chart);
    auto* source = new TDuvExcelSource(&root);
    source->SetName("Source1");
    source->SetChart(chart);
    source->SetSeries(series);
    source->SetFileName(dir_.file("plain.xlsx"));
    source->SetWorkSheet("Data");
    source->SetRangeFrom("B1");
    source->SetRangeTo("B10");
    source->Open();
    ASSERT_EQ(series->PointCount(), 10);
    // Taken while the source is open, so the text says "Active = True". The link between source
    // and series appears in it twice, once from each side.
    const std::string text = ComponentTextOf(root);
    for (const char* line : {"Active = True", "Chart = Chart1", "Series = Series1", "DataSource = Source1"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    // The copy has a root of its own, so its links can only lead to components created from the
    // text.
    TComponent copy(nullptr);
    ReadComponentText(copy, text);
    auto* readSource = dynamic_cast<TDuvExcelSource*>(copy.FindComponent("Source1"));
    auto* readSeries = dynamic_cast<TDBTestSeries*>(copy.FindComponent("Series1"));
    // FindComponent or the casts may have given null; the checks below dereference both pointers.
    ASSERT_TRUE(readSource && readSeries);
    EXPECT_EQ(readSource->Chart(), copy.FindComponent("Chart1"));
    EXPECT_EQ(readSource->Series(), readSeries);
    // The text names the link on the source and on the series, and reading both must still add the
    // source just once.
    EXPECT_EQ(readSeries->DataSourceCount(), 1);
    EXPECT_FALSE(readSource->Active());
    EXPECT_TRUE(readSource->WaitsForRefresh());
    EXPECT_EQ(readSeries->PointCount(), 0);
    // Active() is false, yet the text still has "Active = True": saving a source before its first
    // refresh does not lose that it was open.
    EXPECT_EQ(ComponentTextOf(copy), text);
    // Open is the refresh the source waited for, and it reads the file now.
    readSource->Open();
    EXPECT_TRUE(readSource->Active());
    EXPECT_FALSE(readSource->WaitsForRefresh());
    EXPECT_EQ(readSeries->PointCount(), 10);
    // The last point comes from B10, which holds 20.
    EXPECT_EQ(readSeries->GetYValue(9), 20);
    EXPECT_EQ(ComponentTextOf(copy), text);
}

TEST(CellReferences, Parse)
{
    struct Case {
        const char* Text;
        bool Ok;
        // Both count from 0: "aa3" is row 2 and column 26, as AA is the 27th column. In the
        // refused cases they are fillers that nothing compares.
        int Row, Col;
    } const cases[] = {
        {"A1", true, 0, 0}, {"$B$10", true, 9, 1}, {"aa3", true, 2, 26}, {"XFD1048576", true, 1048575, 16383},
        {"XFE1", false, 0, 0}, {"A0", false, 0, 0}, {"1A", false, 0, 0}, {"", false, 0, 0}, {"A1B", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1, a value no case expects, so a parser that reports success without setting
        // them is caught.
        int row = -1, col = -1;
        EXPECT_EQ(ParseCellReference(c.Text, row, col), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(row, c.Row) << c.Text;
            EXPECT_EQ(col, c.Col) << c.Text;
        }
    }
    // Both corners are valid references by themselves; the refusal comes from the size, 26 columns
    // by 100000 rows, or 2.6 million cells.
    EXPECT_THROW(CellRange("A1", "Z100000"), ESpreadsheetError);  // too many cells
}
