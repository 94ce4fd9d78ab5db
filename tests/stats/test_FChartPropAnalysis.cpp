// The analysis commands of the chart properties dialog: where they stand in the series popup,
// that each opens its window on the selected series' points, and the weighted histogram against
// a hand-made table and numpy.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <functional>

#include "chart/series/Series.h"
#include "platform/core/NumText.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WindowFit.h"
#include "stats/FAddRegression.h"
#include "stats/FBrokenLine.h"
#include "stats/FSeriesTransform.h"
#include "stats/FStatResults.h"
#include "support_ChartProp.h"
#include "support_StatsJudges.h"

namespace {

using statstest::MenuItem;

// Drives the analysis commands of the series popup as a user would: it selects a series line,
// queues the answers to the questions a command will ask, triggers the menu path, then reads back
// the window that opened or the grid page that was added. The windows are reached through globals,
// and the quantile probability is a global too, so one command's outcome could leak into the next.
// CloseWindows therefore resets both around every test and before each command case that needs a
// fresh start. Numbers read from the result grids are compared with tables worked out by hand or
// with the output of an external judge.
class ChartPropAnalysis : public statstest::ChartPropFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the reset below is the last word on the globals before
        // the test body runs.
        ChartPropFixture::SetUp();
        CloseWindows();
    }
    void TearDown() override
    {
        // Runs before the base teardown because the windows hold pointers to the chart and belong
        // to the dialog; they go while both are still there.
        CloseWindows();
        ChartPropFixture::TearDown();
    }
    // The windows the commands open, and the quantile probability not yet asked.
    static void CloseWindows()
    {
        // Safe to repeat with some or all windows closed: deleting a null pointer does nothing.
        // Repeated calls do depend on each global going back to null when its window is destroyed.
        FreeFormStatResults();
        delete FormAddRegression;
        delete FormSeriesTransform;
        delete FormBrokenLine;
        // With -1 the next quantile command asks for the percentage again. If an earlier value
        // stayed, the answer a test queues would be left over and its Pending() check would fail.
        QuantileProbability = -1;
    }

    // A point series whose points stay in the order added.
    TPointSeries* AddUnordered(const std::string& title, const std::vector<double>& xs, const std::vector<double>& ys)
    {
        auto* series = Add<TPointSeries>(title);
        // Has to come before the points are added. A list sorted by X would turn 3, 1, 5, 2, 4
        // into 1, 2, 3, 4, 5, and the tests on unordered input would no longer test it.
        series->XValues()->SetOrder(loNone);
        // The count comes from xs, so ys must have at least as many entries.
        for (std::size_t i = 0; i < xs.size(); ++i) series->AddPointXY(xs[i], ys[i]);
        return series;
    }

    // The results page of that caption; nullptr when there is none.
    static TStringGrid* Page(const std::string& caption)
    {
        // Counts on the accessor giving a usable window even right after CloseWindows freed the
        // old one; a window without pages then simply ends in nullptr.
        TFormStatResults& results = FormStatResults();
        for (int i = 0; i < results.PageCount(); ++i)
            if (results.PageCaption(*results.Page(i)) == caption) return results.Page(i);
        return nullptr;
    }
    // The named rows of a page, top down, with their column-1 numbers.
    static std::vector<std::pair<std::string, double>> Rows(const TStringGrid& grid)
    {
        std::vector<std::pair<std::string, double>> rows;
        // Starts at 1 because row 0 holds the column headings. Cells takes the column first, then
        // the row.
        for (int row = 1; row < grid.RowCount(); ++row)
            if (!grid.Cells(0, row).empty()) rows.emplace_back(grid.Cells(0, row), DotStrToFloat(grid.Cells(1, row)));
        return rows;
    }
    // Looks a number up by its row name, taking the first match below the heading row, so callers
    // don't depend on the row's position.
    static double Cell(const TStringGrid& grid, const std::string& name, int column)
    {
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.Cells(0, row) == name) return DotStrToFloat(grid.Cells(column, row));
        // A fatal assertion can't be used in a function that returns a value, so a missing row
        // records a failure and returns NAN, which also fails whichever comparison the caller
        // makes.
        ADD_FAILURE() << "no row " << name;
        return NAN;
    }
};

void ExpectClose(double ours, double judge, double relative, const std::string& what)
{
    // The tolerance is relative for judges above 1 in size and absolute below that. With 1e-14, a
    // judge of 10 allows 1e-13, while a judge of 0 still allows 1e-14 instead of demanding
    // equality. A NaN on either side fails.
    EXPECT_LE(std::fabs(ours - judge), relative * std::max(1.0, std::fabs(judge)))
        << what << ": " << FloatToStr(ours) << " against " << FloatToStr(judge);
}

std::vector<double> Pairs(const std::vector<double>& xs, const std::vector<double>& ys)
{
    std::vector<double> pairs;
    // Interleaves the two lists for the judge's input file: xs {3, 1} with ys {3.5, 2.5} gives 3,
    // 3.5, 1, 2.5. ys must be at least as long as xs.
    for (std::size_t i = 0; i < xs.size(); ++i) pairs.insert(pairs.end(), {xs[i], ys[i]});
    return pairs;
}

std::vector<double> Values(const TChartValueList& list)
{
    // The braces pick the iterator-range constructor, since a pointer can't become a double. The
    // result is a copy, independent of later changes to the series.
    return {list.Values(), list.Values() + list.Count()};
}

}  // namespace

TEST_F(ChartPropAnalysis, CommandsStandAfterTheSeparatorAndStatisticsNeedsThreePoints)
{
    const QList<QAction*> actions = form->PopupSeries->actions();
    const qsizetype at = actions.indexOf(form->AnalysisSeparator);
    // indexOf gives -1 for an action that is not in the menu, and the next line reads the entry
    // before it, so anything below 1 has to stop the test here.
    ASSERT_GT(at, 0);
    EXPECT_EQ(actions[at - 1]->text(), "Bar series");
    std::vector<std::string> captions;
    // Runs to the end of the menu, so an extra or misplaced command after the separator fails as
    // well as a missing one.
    for (qsizetype i = at; i < actions.size(); ++i)
        captions.push_back(actions[i]->isSeparator() ? "-" : actions[i]->text().toStdString());
    const std::vector<std::string> order{"-",         "Add regression", "Statistics", "X value transformation",
                                         "Y value transformation", "Save data", "-", "&Delete", "&Merge"};
    EXPECT_EQ(captions, order);
    std::vector<std::string> statistics;
    for (QAction* action : form->MenuStatistics->actions()) statistics.push_back(action->text().toStdString());
    const std::vector<std::string> submenu{"&Basic statistics", "Y is weight (&Histogram)", "&Correlation",
                                           "Broken line regression"};
    EXPECT_EQ(statistics, submenu);

    struct Case {
        int points;
        bool statistics;
    };
    // 2 and 3 points sit on either side of the limit; the other counts cover an empty series and
    // one well above it.
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {12, true}};
    for (const Case& c : cases) {
        auto* series = Add<TLineSeries>("S" + IntToStr(c.points));
        for (int i = 0; i < c.points; ++i) series->AddPointXY(i, i * i);
    }
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        Select(row);
        EXPECT_EQ(form->MenuStatistics->menuAction()->isVisible(), cases[row].statistics) << cases[row].points;
        // These three need no minimum number of points, so they must stay visible even for the
        // empty series.
        for (const char* always : {"Add regression", "X value transformation", "Y value transformation"})
            EXPECT_TRUE(MenuItem(form->PopupSeries, {always})->isVisible()) << always;
    }

    // A series freed while its line is current offers no statistics and its commands do nothing.
    Select(4);
    // This is the series with 12 points, for which Statistics was visible in the loop above.
    // Finding it hidden below therefore shows that the loss of the series was noticed.
    FreeComponent(chart.GetSeries(4));
    // Calls the popup's handler directly, so the visibility is worked out again after the series
    // has gone, without selecting another line.
    form->PopupSeriesPopup();
    EXPECT_FALSE(form->MenuStatistics->menuAction()->isVisible());
    // The commands are triggered even though the Statistics submenu is hidden, so it is the
    // handlers themselves that must cope with the missing series.
    for (auto path : {std::initializer_list<const char*>{"Add regression"}, {"Statistics", "&Basic statistics"},
                      {"Statistics", "Y is weight (&Histogram)"}, {"Statistics", "&Correlation"},
                      {"Statistics", "Broken line regression"}, {"X value transformation"}, {"Y value transformation"}})
        Trigger(path);
    EXPECT_EQ(FormAddRegression, nullptr);
    EXPECT_EQ(FormSeriesTransform, nullptr);
    EXPECT_EQ(FormBrokenLine, nullptr);
    EXPECT_EQ(FormStatResults().PageCount(), 0);
    // An empty log means that no command got as far as a warning or the quantile question.
    EXPECT_TRUE(ui.Log().empty());
}

TEST_F(ChartPropAnalysis, EachCommandOpensItsWindowWithTheSeriesPoints)
{
    // Takes row 0, so a command that used the first series instead of the selected one would show
    // the wrong title and points.
    Add<TLineSeries>("Other", {{1, 1}, {2, 2}, {3, 3}});
    TPointSeries* height = AddUnordered("Height", {3, 1, 5, 2, 4}, {3.5, 2.5, 7.25, 4, 6});
    // The extremes are not at the ends: the first point is the largest X and the last is 11. The
    // range 1 to 12 expected below can't come from reading the first and last points.
    TPointSeries* twelve = AddUnordered("Twelve", {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, std::vector<double>(12, 1));
    // Read back from the series, so the expected points follow the order in which it really holds
    // them.
    const std::vector<double> xs = Values(*height->XValues()), ys = Values(*height->YValues());
    qbtest::TempDir judgeDir;
    statstest::WriteNumbers(judgeDir.file("pairs.txt"), Pairs(xs, ys));
    const std::vector<double> pearson = statstest::JudgeNumbers({"pearson", judgeDir.file("pairs.txt")});
    ASSERT_EQ(pearson.size(), 3u);

    struct Case {
        // The braces in the table below initialise this list directly, which keeps its strings'
        // array alive as long as the table. A list assigned from a temporary later on would
        // dangle.
        std::initializer_list<const char*> path;
        std::vector<TUiAnswer> answers;
        std::function<void()> check;
        // Row 1 is Height; the case that needs enough points to avoid the broken line warning
        // overrides it with row 2.
        int row = 1;
    };
    const Case cases[] = {
        {{"Add regression"}, {}, [&] {
             TFormAddRegression* window = FormAddRegression;
             ASSERT_NE(window, nullptr);
             EXPECT_TRUE(window->isVisible());
             EXPECT_EQ(window->windowTitle(), "Add regression [Height]");
             EXPECT_EQ(window->Chart(), &chart);
             const std::vector<TStatPoint>& points = window->Engine().Points;
             ASSERT_EQ(points.size(), xs.size());
             for (std::size_t i = 0; i < xs.size(); ++i) {
                 EXPECT_EQ(points[i].X, xs[i]) << i;
                 EXPECT_EQ(points[i].Y, ys[i]) << i;
             }
             EXPECT_EQ(window->EditCount->text(), "5");
         }},
        {{"Statistics", "&Basic statistics"}, {TUiAnswer::Input("25")}, [&] {
             const TStringGrid* page = Page("Statistics: Height");
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->Cells(1, 0), "X");
             EXPECT_EQ(page->Cells(2, 0), "Y");
             struct Row {
                 const char* name;
                 double x, y;
             };
             // Every expected value is exact in binary, so plain equality works. For Q 25, a
             // quarter of 5 points is 1.25, which the second smallest value is the first to reach:
             // 2 for X and 3.5 for Y.
             for (const Row& r : {Row{"Count", 5, 5}, Row{"Sum", 15, 23.25}, Row{"Minimum", 1, 2.5},
                                  Row{"Q 25", 2, 3.5}, Row{"Median", 3, 4}, Row{"Maximum", 5, 7.25}}) {
                 EXPECT_EQ(Cell(*page, r.name, 1), r.x) << r.name;
                 EXPECT_EQ(Cell(*page, r.name, 2), r.y) << r.name;
             }
         }},
        {{"Statistics", "Y is weight (&Histogram)"}, {TUiAnswer::Input("25")}, [&] {
             const TStringGrid* page = Page("Histogram: Height");
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(Cell(*page, "Count of classes", 1), 5);
             // The Y values act as weights, so the total is their sum: 3.5 + 2.5 + 7.25 + 4 + 6 =
             // 23.25.
             EXPECT_EQ(Cell(*page, "Weight total", 1), 23.25);
             EXPECT_EQ(Cell(*page, "Minimum", 1), 1);
             EXPECT_EQ(Cell(*page, "Maximum", 1), 5);
         }},
        {{"Statistics", "&Correlation"}, {}, [&] {
             const TStringGrid* page = Page("Correlation: Height");
             ASSERT_NE(page, nullptr);
             ExpectClose(Cell(*page, "Correlation (r)", 1), pearson[0], 1e-13, "r");
             // P is held to a looser tolerance than r.
             ExpectClose(Cell(*page, "Probability (P %)", 1), pearson[1], 1e-9, "P %");
             EXPECT_EQ(Cell(*page, "Count", 1), 5);
         }},
        // Below 10 points the window warns and still opens on the series.
        {{"Statistics", "Broken line regression"}, {TUiAnswer::Press(mrOk)}, [&] {
             TFormBrokenLine* window = FormBrokenLine;
             ASSERT_NE(window, nullptr);
             EXPECT_TRUE(window->isVisible());
             EXPECT_EQ(window->Series(), height);
             EXPECT_EQ(window->Chart(), &chart);
             EXPECT_EQ(ui.Log().back().Text, "Too low count of data point (5)");
         }},
        {{"Statistics", "Broken line regression"}, {}, [&] {
             TFormBrokenLine* window = FormBrokenLine;
             ASSERT_NE(window, nullptr);
             EXPECT_EQ(window->Series(), twelve);
             EXPECT_EQ(window->Chart(), &chart);
             EXPECT_EQ(window->EditXmin->text().toStdString(), FloatToStr(1));
             EXPECT_EQ(window->EditXmax->text().toStdString(), FloatToStr(12));
         }, 2},
        {{"X value transformation"}, {}, [&] {
             TFormSeriesTransform* window = FormSeriesTransform;
             ASSERT_NE(window, nullptr);
             EXPECT_TRUE(window->isVisible());
             EXPECT_EQ(window->Source(), height);
             EXPECT_EQ(window->Axis(), 0);
             EXPECT_EQ(window->windowTitle(), "Series transformation [Height]");
         }},
        {{"Y value transformation"}, {}, [&] {
             TFormSeriesTransform* window = FormSeriesTransform;
             ASSERT_NE(window, nullptr);
             EXPECT_EQ(window->Source(), height);
             EXPECT_EQ(window->Axis(), 1);
         }},
    };
    for (const Case& c : cases) {
        // Names the case by the first and last parts of its path; a path of one part shows the
        // same caption twice.
        SCOPED_TRACE(*c.path.begin() + std::string(" ") + *(c.path.end() - 1));
        CloseWindows();
        Select(c.row);
        // The answers must be queued before the trigger, because the command asks its questions
        // while Trigger is still running.
        for (const TUiAnswer& answer : c.answers) ui.Push(answer);
        Trigger(c.path);
        // A failed ASSERT inside the lambda leaves only the lambda, so the checks below still run
        // and the loop goes on.
        c.check();
        // An answer left in the queue means a question that was expected was not asked, and it
        // would be handed to a later case.
        EXPECT_EQ(ui.Pending(), 0);
        EXPECT_EQ(chart.CountSeries(), 3) << "the series stay as they were";
    }
}

// The dialog stays on top, so every window its commands open stays on top too and belongs to it:
// the window manager keeps such a window above the dialog instead of beneath it. A results
// window opened later from a window that does not stay on top goes back to the normal layer.
TEST_F(ChartPropAnalysis, EveryWindowItOpensStandsAboveTheDialog)
{
    std::vector<double> xs(12), ys(12);
    // 12 points avoid the broken line warning, and as weights these Y values add up to 21, so the
    // histogram opens a window instead of refusing.
    for (int i = 0; i < 12; ++i) xs[i] = i, ys[i] = i % 5;
    AddUnordered("Twelve", xs, ys);
    // The dialog needs a native window of its own before the transient parent check below can
    // compare against it.
    form->show();
    struct Case {
        std::initializer_list<const char*> path;
        std::vector<TUiAnswer> answers;
        // Called after the trigger, so each global is read once the command has had its chance to
        // create the window.
        std::function<QWidget*()> window;
    };
    const Case cases[] = {
        {{"Add regression"}, {}, [] { return FormAddRegression; }},
        {{"Statistics", "&Basic statistics"}, {TUiAnswer::Input("5")}, [] { return &FormStatResults(); }},
        {{"Statistics", "Y is weight (&Histogram)"}, {TUiAnswer::Input("5")}, [] { return &FormStatResults(); }},
        {{"Statistics", "&Correlation"}, {}, [] { return &FormStatResults(); }},
        {{"Statistics", "Broken line regression"}, {}, [] { return FormBrokenLine; }},
        {{"X value transformation"}, {}, [] { return FormSeriesTransform; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*(c.path.end() - 1));
        CloseWindows();
        Select(0);
        for (const TUiAnswer& answer : c.answers) ui.Push(answer);
        Trigger(c.path);
        QWidget* window = c.window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(WindowOwner(window), form);
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), form->windowHandle());
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(ui.Pending(), 0);
    }

    TStatistics engine;
    for (int i = 0; i < 5; ++i) engine.AddPoint(i, 2 * i);
    engine.Calculate(1);
    // A plain widget without the stay-on-top flag; the results window must take on both its
    // ownership and its layer.
    QWidget other;
    other.show();
    ShowCorrelation("Correlation: later", engine, &other);
    EXPECT_EQ(WindowOwner(&FormStatResults()), &other);
    EXPECT_FALSE(FormStatResults().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(FormStatResults().isVisible());
}

TEST_F(ChartPropAnalysis, HistogramRowsMatchAHandMadeTable)
{
    struct Case {
        const char* name;
        std::vector<double> xs, weights;
        const char* percent;
        // The expected rows in page order. The typed percentage yields two quantiles, so 25 gives
        // both Q 25 and Q 75.
        std::vector<std::pair<std::string, double>> rows;
    };
    // The variance divides by the weight total, not by one less: for 1 to 4 with weight 1 it is 5
    // / 4 = 1.25. A quantile is the first class, in ascending X, whose cumulative weight reaches
    // its share. In the descending case the sums for X = 1, 2, 3, 4 are 4, 7, 9, 10, so 2.5 is
    // reached at 1 and 7.5 at 3.
    const Case cases[] = {
        {"four equal classes", {1, 2, 3, 4}, {1, 1, 1, 1}, "25",
         {{"Count of classes", 4}, {"Weight total", 4}, {"Average", 2.5}, {"Std", std::sqrt(1.25)},
          {"Minimum", 1}, {"Q 25", 1}, {"Q 75", 3}, {"Maximum", 4}}},
        // In series order the cumulative weight would give Q 25 = 3 and Q 75 = 1.
        {"classes in descending X", {4, 3, 2, 1}, {1, 2, 3, 4}, "25",
         {{"Count of classes", 4}, {"Weight total", 10}, {"Average", 2}, {"Std", 1},
          {"Minimum", 1}, {"Q 25", 1}, {"Q 75", 3}, {"Maximum", 4}}},
        // 10 % of 10 is 1 although 0.1 has no exact binary form: the first class reaches it.
        {"a threshold met exactly", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, std::vector<double>(10, 1), "10",
         {{"Count of classes", 10}, {"Weight total", 10}, {"Average", 5.5}, {"Std", std::sqrt(8.25)},
          {"Minimum", 1}, {"Q 10", 1}, {"Q 90", 9}, {"Maximum", 10}}},
        // The weighted variance is -2 here; it counts as 0.
        {"a variance below 0", {0, 1, 2}, {-1, 3, -1}, "25",
         {{"Count of classes", 3}, {"Weight total", 1}, {"Average", 1}, {"Std", 0}, {"Minimum", 0}, {"Q 25", 1},
          {"Q 75", 1}, {"Maximum", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindows();
        while (chart.CountSeries() > 0) FreeComponent(chart.GetSeries(0));
        AddUnordered("H", c.xs, c.weights);
        // The chart was emptied for this case, so the new series is on row 0.
        Select(0);
        ui.Push(TUiAnswer::Input(c.percent));
        Trigger({"Statistics", "Y is weight (&Histogram)"});
        const TStringGrid* page = Page("Histogram: H");
        ASSERT_NE(page, nullptr);
        const auto rows = Rows(*page);
        // Equal sizes rule out extra rows on the page and keep the indexing of the expected rows
        // below within range.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].first, c.rows[i].first);
            ExpectClose(rows[i].second, c.rows[i].second, 1e-14, c.rows[i].first);
        }
        EXPECT_EQ(ui.Pending(), 0);
    }
}

TEST_F(ChartPropAnalysis, HistogramOfWeightsNotAddingUpAbove0WarnsAndAddsNoPage)
{
    // 0.1 + 0.2 - 0.3 leaves a rounding residue of about 3e-17, which is no weight either.
    const std::vector<double> cases[] = {{1, -1, 2, -2}, {0.1, 0.2, -0.3}, {0, 0, 0}, {-1, -2, -3}};
    for (const std::vector<double>& weights : cases) {
        CloseWindows();
        while (chart.CountSeries() > 0) FreeComponent(chart.GetSeries(0));
        std::vector<double> xs(weights.size());
        for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<double>(i);
        AddUnordered("Z", xs, weights);
        Select(0);
        ui.Push(TUiAnswer::Press(mrOk));
        // The log keeps growing across the cases, so the warning is counted from here.
        const std::size_t logged = ui.Log().size();
        Trigger({"Statistics", "Y is weight (&Histogram)"});
        // Fatal, because the lines below read the last log entry and would otherwise judge one
        // from an earlier case.
        ASSERT_EQ(ui.Log().size(), logged + 1) << "one warning, no quantile question";
        EXPECT_EQ(ui.Log().back().Text, ZeroWeightTotalText);
        EXPECT_EQ(ui.Log().back().MsgType, TMsgDlgType::mtWarning);
        EXPECT_EQ(FormStatResults().PageCount(), 0);
        // Still the value CloseWindows set, so the weight total was checked before the probability
        // was asked for.
        EXPECT_EQ(QuantileProbability, -1) << "not asked";
        EXPECT_EQ(ui.Pending(), 0);
    }
}

TEST_F(ChartPropAnalysis, HistogramAgreesWithNumpy)
{
    struct Case {
        const char* name;
        std::vector<double> xs, weights;
        const char* percent;
    };
    std::vector<double> classes = statstest::SampleValues(300, 23, 0, 20);
    for (double& x : classes) x = std::round(x);  // many points per class
    // With X near 1e6 the squares are near 1e12, and a variance taken as the difference of two
    // such numbers would keep only a few correct digits. The 1e-12 tolerance below would expose
    // that.
    const Case cases[] = {
        {"classes far from 0", statstest::SampleValues(1000, 21, 1e6, 1e6 + 1), statstest::SampleValues(1000, 22, 0, 5),
         "5"},
        {"repeated classes", classes, statstest::SampleValues(300, 24, 0, 1), "25"},
        {"few classes", statstest::SampleValues(37, 25, -50, 150), statstest::SampleValues(37, 26, 0.5, 2), "12.5"},
    };
    qbtest::TempDir judgeDir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindows();
        while (chart.CountSeries() > 0) FreeComponent(chart.GetSeries(0));
        AddUnordered("N", c.xs, c.weights);
        Select(0);
        ui.Push(TUiAnswer::Input(c.percent));
        Trigger({"Statistics", "Y is weight (&Histogram)"});
        const TStringGrid* page = Page("Histogram: N");
        ASSERT_NE(page, nullptr);

        const double p = std::stod(c.percent) / 100;
        // The same file is rewritten for each case, so it must be written before the judge is
        // called.
        statstest::WriteNumbers(judgeDir.file("pairs.txt"), Pairs(c.xs, c.weights));
        char probability[40];
        // 17 significant digits reproduce a double exactly, so the judge works with the very same
        // probability and a threshold can't fall on another class through rounding of the text.
        std::snprintf(probability, sizeof probability, "%.17g", p);
        const std::vector<double> judge = statstest::JudgeNumbers({"weighted", judgeDir.file("pairs.txt"), probability});
        ASSERT_EQ(judge.size(), 8u);
        // The quantile rows are named after their percentages, so the names are built from p: 12.5
        // gives "Q 12.5" and "Q 87.5". The text must match the page's own label exactly, or Cell
        // finds no row.
        const std::pair<std::string, double> expected[] = {
            {"Count of classes", judge[0]},       {"Weight total", judge[1]}, {"Average", judge[2]},
            {"Std", judge[3]},                    {"Minimum", judge[4]},      {"Maximum", judge[5]},
            {"Q " + DotFloatToStr(p * 100), judge[6]}, {"Q " + DotFloatToStr((1 - p) * 100), judge[7]},
        };
        // Rows are looked up by name, so their order on the page plays no part here, unlike in the
        // hand-made table test.
        for (const auto& [name, value] : expected) ExpectClose(Cell(*page, name, 1), value, 1e-12, name);
    }
}
