// The statistics results window: its tables against numpy and scipy, read back from the saved
// file by Python's csv module, its layout, the quantile question and its popup commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QGuiApplication>
#include <QTabWidget>
#include <cmath>

#include "platform/core/CodePage.h"
#include "platform/core/NumText.h"
#include "platform/ui/QtUiServices.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WindowFit.h"
#include "stats/FStatResults.h"
#include "support/TestSupport.h"
#include "support_StatsJudges.h"

namespace {

// Fixture for the results window, which collects one page for each named result. Tests fill pages
// through the Show functions and read them back from the grid, the clipboard or a saved file. The
// quantile probability is a global that outlives both window and test, so it is put back to -1,
// meaning not asked yet, before and after each test.
class StatResults : public testing::Test {
protected:
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
    qbtest::TempDir dir;

    void SetUp() override { QuantileProbability = -1; }
    void TearDown() override
    {
        // The window is freed here, while the scripted services it may call are still installed;
        // the members are destroyed only after TearDown.
        FreeFormStatResults();
        QuantileProbability = -1;
    }
    // Fetches the window anew at each call. Some tests free it halfway, and a reference kept from
    // before would then point to a dead object.
    TFormStatResults& Form() { return FormStatResults(); }

    // Saves every page through the popup command; the file's rows as the csv module reads them.
    std::vector<std::string> SavedRows(const std::string& name = "results.csv")
    {
        ui.Push(TUiAnswer::SaveFile(dir.file(name)));
        Form().mnSaveresults1Click();
        return statstest::CsvRows(dir.file(name));
    }
    // Column 1.. of the row whose first cell is name, as numbers.
    static std::vector<double> RowNumbers(const std::vector<std::string>& rows, const std::string& name)
    {
        for (const std::string& row : rows) {
            // rfind with position 0 matches only at the start of the row. The added "|" demands
            // the whole first cell: "Q 5" does not match a row that starts with "Q 50|".
            if (row.rfind(name + "|", 0) != 0) continue;
            std::vector<double> values;
            std::string cell;
            std::istringstream in(row.substr(name.size() + 1));
            while (std::getline(in, cell, '|')) values.push_back(cell.empty() ? NAN : std::stod(cell));
            return values;
        }
        return {};
    }
};

// The tolerance is relative above 1 and absolute below: a judge value of 1000 allows 1e-10. A NaN
// on our side fails, because every comparison with NaN is false.
void ExpectRelative(double ours, double judge, const std::string& what)
{
    EXPECT_LE(std::fabs(ours - judge), 1e-13 * std::max(1.0, std::fabs(judge))) << what << " " << ours << " " << judge;
}

}  // namespace

TEST_F(StatResults, BasicStatisticsAgreeWithNumpy)
{
    struct Case {
        std::vector<double> xs, ys;
        const char* answer;  // the quantile probability in percent
    };
    // The second case has Y values within 1 of each other near a million. A deviation worked out
    // from plain sums of squares would lose many digits there.
    const Case cases[] = {
        {{1, 2, 3, 4}, {4, 3, 2, 1}, "25"},
        {statstest::SampleValues(1000, 7, -50, 150), statstest::SampleValues(1000, 8, 1e6, 1e6 + 1), "5"},
        {statstest::SampleValues(37, 9, 0, 1), statstest::SampleValues(37, 10, -1, 0), "12.5"},
    };
    for (const Case& c : cases) {
        // The reset makes the window ask again, and the freed window makes sure that the saved
        // file holds this case's page only.
        QuantileProbability = -1;
        FreeFormStatResults();
        ui.Push(TUiAnswer::Input(c.answer));
        ShowBasicStatistics("Basic statistics", c.xs, c.ys);
        const std::vector<std::string> rows = SavedRows();
        const double p = std::stod(c.answer) / 100;
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0], "");
        EXPECT_EQ(rows[1], "[Basic statistics]");
        EXPECT_EQ(rows[2], "|X|Y");  // the fixed header row
        // The two quantile rows mirror each other around the median: an answer of 12.5 gives the
        // rows Q 12.5 and Q 87.5.
        const std::string q = std::string("Q ") + c.answer, q2 = "Q " + FloatToStr(100 - std::stod(c.answer));
        for (int column = 0; column < 2; ++column) {
            const std::vector<double>& values = column == 0 ? c.xs : c.ys;
            const std::string file = dir.file("values.txt");
            statstest::WriteNumbers(file, values);
            // The judge's order is count, sum, mean, deviation, lower quantile, median, upper
            // quantile, minimum, maximum. It wants the probability as a fraction, so 25 goes in as
            // 0.25.
            const std::vector<double> numpy = statstest::JudgeNumbers({"moments", file, std::to_string(p)});
            ASSERT_EQ(numpy.size(), 9u);
            const char* names[] = {"Count", "Sum", "Average", "Standard deviation", "Minimum", "Maximum"};
            // Minimum and maximum come from positions 7 and 8, because the quantiles take 4 to 6.
            const double expected[] = {numpy[0], numpy[1], numpy[2], numpy[3], numpy[7], numpy[8]};
            for (int i = 0; i < 6; ++i) ExpectRelative(RowNumbers(rows, names[i]).at(column), expected[i], names[i]);
            ExpectRelative(RowNumbers(rows, q).at(column), numpy[4], q);
            ExpectRelative(RowNumbers(rows, "Median").at(column), numpy[5], "Median");
            ExpectRelative(RowNumbers(rows, q2).at(column), numpy[6], q2);
        }
    }
}

TEST_F(StatResults, BasicStatisticsOfOneToFourFillEveryRow)
{
    // A probability set beforehand counts as already answered, so no reply is queued.
    QuantileProbability = 0.25;
    ShowBasicStatistics("Basic", TFloatArray{1, 2, 3, 4}, TFloatArray{1, 2, 3, 4});
    TStringGrid& grid = *Form().ActiveGrid();
    // The deviation divides by n: the squares sum to 5, and the root of 5/4 is 1.118. The quantile
    // interpolates at p*(n - 1): 0.25*3 = 0.75 steps above the first value gives 1.75, and 2.25
    // steps give 3.25.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Count", "4"},   {"Sum", "10"},     {"Average", "2.5"}, {"Standard deviation", "1.11803398874989"},
        {"Minimum", "1"}, {"Q 25", "1.75"}, {"Median", "2.5"},  {"Q 75", "3.25"},
        {"Maximum", "4"}};
    // Nine result rows under the header in row 0.
    ASSERT_EQ(grid.RowCount(), 10);
    for (int row = 1; row < grid.RowCount(); ++row) {
        EXPECT_EQ(grid.Cells(0, row), expected[row - 1].first);
        EXPECT_EQ(grid.Cells(1, row), expected[row - 1].second);
    }
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_GE(grid.ColWidths(0), grid.TextWidth("Standard deviation") + 4);
    EXPECT_TRUE(ui.Log().empty());  // p was known
}

// The question stays until it gets a probability in its range; a cancelled box means 5 %.
TEST_F(StatResults, QuantileProbabilityIsAskedOnceUntilItIsInRange)
{
    const TUiAnswer ok = TUiAnswer::Press(mrOk);
    const TUiAnswer cancel = TUiAnswer::Cancel(TUiCallKind::Input);
    // answers mixes replies to the question with an OK for each warning, in the order in which
    // they are used. p is the fraction that must be stored, and refused lists the inputs that
    // raise a warning.
    struct Case {
        std::vector<TUiAnswer> answers;
        double p;
        std::vector<std::string> refused;
    };
    // The limits themselves are tested: 0.01 % is taken and stored as 0.0001, while 0 and 50 are
    // refused. Spaces around 49.99 do no harm. Cancelling after refusals still gives 5 %.
    const Case cases[] = {
        {{TUiAnswer::Input("5")}, 0.05, {}},
        {{cancel}, 0.05, {}},
        {{TUiAnswer::Input("0.01")}, 0.0001, {}},
        {{TUiAnswer::Input("five"), ok, TUiAnswer::Input("10")}, 0.10, {"five"}},
        {{TUiAnswer::Input("60"), ok, TUiAnswer::Input("0"), ok, TUiAnswer::Input(" 49.99 ")}, 0.4999, {"60", "0"}},
        {{TUiAnswer::Input(""), ok, TUiAnswer::Input("50"), ok, cancel}, 0.05, {"", "50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused.empty() ? "taken at once" : c.refused.front());
        QuantileProbability = -1;
        FreeFormStatResults();
        const size_t before = ui.Log().size();
        for (const TUiAnswer& answer : c.answers) ui.Push(answer);
        ShowBasicStatistics("Basic", TFloatArray{1, 2, 3}, TFloatArray{1, 2, 3});
        EXPECT_DOUBLE_EQ(QuantileProbability, c.p);
        // Each reply belongs to one logged call. More calls would mean an extra question or
        // warning, fewer a reply that was never used.
        ASSERT_EQ(ui.Log().size(), before + c.answers.size());
        std::vector<std::string> warnings;
        for (size_t i = before; i < ui.Log().size(); ++i) {
            const TUiCall& call = ui.Log()[i];
            // Warnings and questions share the log, so they are told apart by kind: warnings are
            // collected for comparison, anything else must be the question with its fixed caption
            // and text.
            if (call.Kind == TUiCallKind::Message) {
                EXPECT_EQ(call.MsgType, TMsgDlgType::mtWarning);
                warnings.push_back(call.Text);
                continue;
            }
            EXPECT_EQ(call.Caption, "Quantile calculation");
            EXPECT_EQ(call.Text, "Probability 0.01 .. 49.99 %");
        }
        ASSERT_EQ(warnings.size(), c.refused.size());
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_EQ(warnings[i], "\"" + c.refused[i] + "\" is not a probability from 0.01 to 49.99 %.");
        EXPECT_EQ(ui.Log()[before].Default, "5");
        EXPECT_EQ(Form().ActiveGrid()->RowCount(), 10);
        // Row 6 follows the header, Count, Sum, Average, Standard deviation and Minimum. Its label
        // shows the percentage, so 0.05 reads Q 5.
        EXPECT_EQ(Form().ActiveGrid()->Cells(0, 6), "Q " + FloatToStr(c.p * 100));
        // No reply is queued for this second call; the stored probability has to be enough.
        ShowBasicStatistics("Basic", TFloatArray{1, 2, 3}, TFloatArray{1, 2, 3});
        EXPECT_EQ(ui.Log().size(), before + c.answers.size()) << "asked again";
    }
}

TEST_F(StatResults, CorrelationAgreesWithScipy)
{
    const std::vector<double> xs = statstest::SampleValues(60, 3, 0, 10), noise = statstest::SampleValues(60, 4, -3, 3);
    // Noise on top of a slope of 0.5 keeps r away from 0 and 1, where a wrong formula could still
    // look right. The same points go to the engine and to the judge's file.
    TStatistics engine;
    std::vector<double> pairs;
    for (size_t i = 0; i < xs.size(); ++i) {
        engine.AddPoint(xs[i], 0.5 * xs[i] + noise[i]);
        pairs.push_back(xs[i]);
        pairs.push_back(0.5 * xs[i] + noise[i]);
    }
    // ShowCorrelation displays what the engine holds, so the calculation has to come first.
    engine.Calculate(1);
    ShowCorrelation("Correlation", engine);
    const std::vector<std::string> rows = SavedRows();
    const std::string file = dir.file("pairs.txt");
    statstest::WriteNumbers(file, pairs);
    const std::vector<double> scipy = statstest::JudgeNumbers({"pearson", file});
    ASSERT_EQ(scipy.size(), 3u);
    // An empty first line, the bracketed caption, the empty row 0 of a two-column page.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "[Correlation]");
    EXPECT_EQ(rows[2], "|");
    EXPECT_EQ(rows[5], "Count|60");
    ExpectRelative(RowNumbers(rows, "Correlation (r)").at(0), scipy[0], "r");
    // The probability is compared with an absolute tolerance of 1e-9 percentage points, looser
    // than the one for r.
    EXPECT_NEAR(RowNumbers(rows, "Probability (P %)").at(0), scipy[1], 1e-9);
    EXPECT_EQ(RowNumbers(rows, "Count").at(0), scipy[2]);
}

// r of a series without a spread has no value: the page says so instead of r = 0 and P = 50 %.
TEST_F(StatResults, CorrelationOfAConstantSeriesIsShownAsUndefined)
{
    // The correlation divides by the spread of both series. With one of them constant that is a
    // division by zero, and the text names the series at fault.
    const struct {
        std::vector<double> xs, ys;
        const char* shown;
    } cases[] = {
        {{1, 2, 3, 4}, {5, 5, 5, 5}, "undefined: all Y values are equal"},
        {{7, 7, 7}, {1, 2, 3}, "undefined: all X values are equal"},
        {{2, 2, 2}, {3, 3, 3}, "undefined: all X and all Y values are equal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TStatistics engine;
        for (std::size_t i = 0; i < c.xs.size(); ++i) engine.AddPoint(c.xs[i], c.ys[i]);
        engine.Calculate(1);
        ShowCorrelation("Constant", engine);
        const TStringGrid& grid = *Form().ActiveGrid();
        EXPECT_EQ(grid.Cells(0, 1), "Correlation (r)");
        EXPECT_EQ(grid.Cells(1, 1), c.shown);
        EXPECT_EQ(grid.Cells(0, 2), "Probability (P %)");
        // The probability is derived from r, so it has no value either and shows the same reason.
        EXPECT_EQ(grid.Cells(1, 2), c.shown);
        // The count does not depend on the spread and is still shown as a number.
        EXPECT_EQ(grid.Cells(1, 3), std::to_string(c.xs.size()));
    }
}

TEST_F(StatResults, CopyGivesThePageWithTabs)
{
    TStatistics engine;
    // y = 2x is an exact line, so r is 1 and P is 100.
    for (double x : {1.0, 2.0, 3.0}) engine.AddPoint(x, 2 * x);
    engine.Calculate(1);
    ShowCorrelation("Correlation of ř", engine);
    TStringGrid& grid = *Form().ActiveGrid();
    EXPECT_EQ(grid.RowCount(), 4);  // row 0 stays empty
    EXPECT_EQ(grid.FixedRows(), 0);
    // Cleared first, so that text left by an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    Form().mnCopy1Click();
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    // Row 0 has two empty cells and therefore shows as a single tab. There is no line break after
    // the last row.
    EXPECT_EQ(text, "[Correlation of ř]\r\n\t\r\nCorrelation (r)\t1\r\nProbability (P %)\t100\r\nCount\t3");
    EXPECT_EQ(text, Form().PageText(grid, "\t"));
}

TEST_F(StatResults, SavedFileLayoutInTheProgramCodePage)
{
    // 0.6 is neither -1, so nothing is asked, nor below one half, so the page leaves out its
    // quantile rows. That keeps the expected text short.
    QuantileProbability = 0.6;
    ShowBasicStatistics("Řada A", TFloatArray{1, 2}, TFloatArray{3, 4});
    TStatistics engine;
    for (double x : {1.0, 2.0, 4.0}) engine.AddPoint(x, x);
    engine.Calculate(1);
    ShowCorrelation("Second", engine);
    ui.Push(TUiAnswer::SaveFile(dir.file("two.csv")));
    Form().mnSaveresults1Click();
    const std::string bytes = qbtest::ReadFileBytes(dir.file("two.csv"));
    // The expected text is turned from UTF-8 into the program's one-byte code page before
    // comparing, since the file is checked byte for byte. Two rows of empty cells separate the
    // pages; they have two semicolons because the first page has three columns. Unlike copied
    // text, the file ends with a line break.
    EXPECT_EQ(bytes, Utf8ToAnsi("\r\n[Řada A]\r\n;X;Y\r\nCount;2;2\r\nSum;3;7\r\nAverage;1.5;3.5\r\n"
                                "Standard deviation;0.5;0.5\r\nMinimum;1;3\r\nMedian;1.5;3.5\r\nMaximum;2;4"
                                "\r\n;;\r\n;;\r\n"
                                "[Second]\r\n;\r\nCorrelation (r);1\r\nProbability (P %);100\r\nCount;3\r\n"));
    const std::vector<std::string> rows = statstest::CsvRows(dir.file("two.csv"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1], "[Řada A]");  // the csv module, reading Windows-1250, sees the caption
    const TUiCall& dialog = ui.Log().back();
    EXPECT_EQ(dialog.Caption, "Save results as");
    EXPECT_EQ(dialog.Text, "Delimited text|*.csv|Any file|*.*");
}

TEST_F(StatResults, CommandsWithoutAPageDoNothing)
{
    // Form() gives a window without pages here. The empty log below also shows that saving stops
    // before the file dialog opens.
    Form().mnCopy1Click();
    Form().mnSaveresults1Click();
    Form().mnClosepage1Click();
    EXPECT_EQ(Form().PageCount(), 0);
    EXPECT_TRUE(ui.Log().empty());
}

TEST_F(StatResults, ClosePageFreesTheActivePage)
{
    QuantileProbability = 0.6;
    ShowBasicStatistics("A", TFloatArray{1, 2}, TFloatArray{1, 2});
    ShowBasicStatistics("B", TFloatArray{1, 2}, TFloatArray{1, 2});
    // The first page is chosen explicitly, so the close command must follow the active page and
    // not simply take the newest one.
    Form().PageControl->setCurrentIndex(0);
    Form().mnClosepage1Click();
    ASSERT_EQ(Form().PageCount(), 1);
    EXPECT_EQ(Form().PageCaption(*Form().Page(0)), "B");
}

TEST_F(StatResults, BrokenLineResultUpdatesItsPage)
{
    // The numbers make the RMSD easy to follow: the root of 16/4 is 2, of 4/16 is 0.5, and for
    // both lines together (16 + 4)/(4 + 16) gives 1.
    TBreakPointRecord record;
    record.BreakPoint = 4.5;
    record.Count1 = 4;
    record.Count2 = 16;
    record.Correlation1 = 0.5;
    record.Correlation2 = -0.25;
    record.ResidualSum1 = 16;
    record.ResidualSum2 = 4;
    record.Intercept1 = 1;
    record.Slope1 = 2;
    record.Intercept2 = 3;
    record.Slope2 = 4;
    // Each statistic has its own value, k + 0.5, so a swapped row would show. Number 3 is missing
    // and gets no row, which is why 3.5 does not appear in the expected text.
    for (int k = 0; k < 6; ++k) record.Statistics[k] = k == 3 ? MissingValue : k + 0.5L;
    ShowBrokenLineResult("Broken line", record);
    record.BreakPoint = 5.5;
    // The same caption again must refill the existing page: the page count stays 1 and the break
    // point reads 5.5, not 4.5.
    ShowBrokenLineResult("Broken line", record);
    ASSERT_EQ(Form().PageCount(), 1);
    const std::string text = Form().PageText(*Form().ActiveGrid(), ";");
    EXPECT_EQ(text,
              "[Broken line]\r\n;;;\r\nSubset;1;2;\r\nCount;4;16;\r\nCorrelation;0.5;-0.25;\r\nRMSD;2;0.5;1\r\n"
              "Regression intercept;1;3;\r\nRegression slope;2;4;\r\nBreak point;;;5.5\r\n"
              "Difference of estimation in BP;;;0.5\r\nCommon point;;;1.5\r\nCorrelation difference;;;2.5\r\n"
              "F test;;;4.5\r\nProbability of F;;;5.5");  // both lines' RMSD shares the subsets' row
}

// Every text shows whole: a column is as wide as its widest text, header or value, and the window
// grows to show all columns where the screen allows. A text wider than the screen is cut at the
// screen's width and the grid scrolls to it. No strip of Qt's own stands above the header row.
TEST_F(StatResults, ColumnsAreAsWideAsTheirTextsWithinTheScreen)
{
    // Thirds and sevenths give long decimal texts, so in some columns a value and not the header
    // decides the width.
    QuantileProbability = 0.05;
    ShowBasicStatistics("Basic statistics", SortedFloatArray({1.0 / 3, 2.0 / 3, 1e-7 / 3}),
                        SortedFloatArray({12345.678901234, -2.0 / 7, 3}));
    TBreakPointRecord record;
    record.BreakPoint = 4.0 / 3;
    record.Count1 = 4;
    record.Count2 = 16;
    record.Correlation1 = 0.123456789012345;
    record.Correlation2 = -0.25 / 3;
    record.ResidualSum1 = 16.0 / 7;
    record.ResidualSum2 = 4;
    record.Intercept1 = 1.0 / 9;
    record.Slope1 = 2;
    record.Intercept2 = -3e-12 / 7;
    record.Slope2 = 4;
    for (int k = 0; k < 6; ++k) record.Statistics[k] = (k + 0.5L) / 3;
    ShowBrokenLineResult("Broken line 3", record);
    const QRect screen = Form().screen()->availableGeometry();

    for (int page = 0; page < Form().PageCount(); ++page) {
        TStringGrid& grid = *Form().Page(page);
        SCOPED_TRACE(Form().PageCaption(grid));
        EXPECT_FALSE(grid.horizontalHeader()->isVisible()) << "one header row";
        const QFontMetrics metrics(grid.font());
        // The room a cell's text loses on both sides, taken from the grid's own style: with a
        // focus margin of 2 it is 2*(2 + 1) = 6 pixels.
        const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
        int total = 0;
        for (int column = 0; column < grid.ColCount(); ++column) {
            total += grid.ColWidths(column);
            for (int row = 0; row < grid.RowCount(); ++row) {
                const QString text = QString::fromStdString(grid.Cells(column, row));
                EXPECT_LE(metrics.horizontalAdvance(text) + margins, grid.ColWidths(column))
                    << text.toStdString() << " is cut";
            }
        }
        // The page must be the current one, and the pending layout events handled, before the
        // viewport has its real width.
        Form().PageControl->setCurrentIndex(page);
        QApplication::processEvents();
        // The 100 pixels leave room for the frame and the borders. On a narrower screen the
        // columns may rightly be out of sight, so nothing is checked there.
        if (total + 100 < screen.width()) {
            EXPECT_GE(grid.viewport()->width(), total) << "columns out of sight";
        }
    }

    TStringGrid& wide = *Form().AddResultsPage("Wide", 2, 2);
    // 400 wide letters are meant to exceed the screen, which makes the width limit take effect.
    SetRowFloat(wide, std::string(400, 'W'), 1);
    // This page was added directly and not through a Show function, so the fitting is called by
    // hand.
    Form().FitActivePage();
    Form().show();
    QApplication::processEvents();
    EXPECT_LT(wide.ColWidths(0), screen.width());
    EXPECT_LE(Form().frameGeometry().width(), screen.width());
    // A scroll range above 0 means that the cut column can still be reached.
    EXPECT_GT(wide.horizontalScrollBar()->maximum(), 0) << "the grid scrolls to the rest";
}

TEST_F(StatResults, HistogramRowsFollowTheQuantileProbability)
{
    for (double p : {0.1, 0.6}) {
        QuantileProbability = p;
        // The expected text shows the order of the arguments: classes, upper quantile, lower
        // quantile, maximum, minimum, deviation, average, total weight.
        ShowHistogram("Histogram", 7, 9.5, 0.5, 10, 0, 2.5, 5, 120);
        const std::string text = Form().PageText(*Form().ActiveGrid(), ";");
        // The quantile rows appear only for a probability below one half: 0.1 gives Q 10 and Q 90,
        // 0.6 gives neither.
        const std::string quantiles = p < 0.5 ? "\r\nQ 10;0.5\r\nQ 90;9.5" : "";
        EXPECT_EQ(text, "[Histogram]\r\n;\r\nCount of classes;7\r\nWeight total;120\r\nAverage;5\r\nStd;2.5"
                        "\r\nMinimum;0" + quantiles + "\r\nMaximum;10");
    }
}

TEST(MeanStdDev, DeviationNeverBelowZeroNorNaN)
{
    struct Case {
        TFloatArray values;
        long double mean, deviation;
    };
    // For equal values rounding can push a computed variance slightly below 0, and its root would
    // be NaN; 2000.3 and 1e9 + 0.1 have no exact binary form and provoke this. The five values
    // around 1e9 + 3 have squared distances that sum to 10, so the deviation is the root of 10/5 =
    // 2. One value or none gives 0.
    const Case cases[] = {
        {{2000.3, 2000.3, 2000.3}, 2000.3, 0},
        {TFloatArray(1000, 1e9 + 0.1), 1e9 + 0.1, 0},
        {{1, 2, 3, 4}, 2.5, std::sqrt(1.25L)},
        {{3, 1, 2}, 2, std::sqrt(2.0L / 3)},
        {{1e9 + 5, 1e9 + 1, 1e9 + 4, 1e9 + 2, 1e9 + 3}, 1e9 + 3, std::sqrt(2.0L)},
        {{5}, 5, 0},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        const TMeanStdDev m = ComputeMeanStdDev(c.values);
        EXPECT_EQ(m.Count, static_cast<int>(c.values.size()));
        // The mean may differ by 1e-6 because it can be as large as 1e9, where doubles are about
        // 1e-7 apart. The deviation gets no such allowance.
        EXPECT_NEAR(m.Mean, c.mean, 1e-6L);
        EXPECT_NEAR(m.StdDev, c.deviation, 1e-12L);
        EXPECT_FALSE(std::isnan(m.StdDev));
    }
}

// The chart properties window stays on top; the statistics window opens above it, and the quantile
// question it asks stands over the statistics window, so the window manager raising the question's
// owner with it leaves the statistics window in front of the chart properties.
TEST_F(StatResults, TheQuantileQuestionStandsOverTheStatisticsWindow)
{
    TQtUiServices real;
    // This test needs real Qt dialogs with real parents, so the scripted services are replaced for
    // its duration.
    TScopedUiServices qt{real};
    QWidget chartProperties(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    chartProperties.show();
    // The user works in it: the popup command comes from there.
    QApplication::setActiveWindow(&chartProperties);
    // Both are filled in while the question is open, since the dialog and its parent link cannot
    // be looked at afterwards.
    QWidget* questionOwner = nullptr;
    bool statisticsShown = false;
    // Registered before the call below, because that call does not return until its modal question
    // is closed.
    qbtest::WhenModal([&](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        // The parent may be a widget inside a window; window() climbs to the top-level one, which
        // can be compared with the form.
        questionOwner = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
        statisticsShown = Form().isVisible();
        // Closes the question as a cancel would. Without it the modal loop would wait for a user
        // forever.
        static_cast<QDialog*>(modal)->reject();
    });
    ShowBasicStatistics("Basic", TFloatArray{1, 2, 3}, TFloatArray{1, 2, 3}, &chartProperties);
    EXPECT_TRUE(statisticsShown);
    EXPECT_EQ(questionOwner, &Form());
    // The owner stays on top, so the statistics window needs the same flag; without it, it would
    // open behind the chart properties.
    EXPECT_TRUE(Form().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(WindowOwner(&Form()), &chartProperties);
}
