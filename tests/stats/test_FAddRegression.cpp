// The add-regression window driven offscreen through the UI-services double, numpy judging the
// fitted coefficients.
#include <gtest/gtest.h>

#include <limits>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <cmath>

#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/NumText.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/ui/UpDown.h"
#include "stats/FAddRegression.h"
#include "support/TestSupport.h"
#include "support_StatsJudges.h"

namespace {

// Each test gets a fresh window tied to a chart and to scripted UI services. A dialog the window
// raises takes its answer from the queue, so a test pushes the answer before the click that causes
// the dialog.
class AddRegression : public testing::Test {
protected:
    void SetUp() override
    {
        seriestest::StartSeriesModules();
        form = new TFormAddRegression;
        form->SetChart(chart.get());
        form->SetSeriesTitle("Weight");
    }
    // Runs before the members are destroyed, so the window goes while the scripted services are
    // still in place. The QPointer lets a test delete and replace the window itself; only the
    // current one is left to delete here.
    void TearDown() override { delete form.data(); }

    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
    qbtest::TempDir dir;
    TComponentPtr<seriestest::TTestChart> chart = MakeComponent<seriestest::TTestChart>();
    QPointer<TFormAddRegression> form;

    // A copy of what Fill gave the window, for Numpy to filter on its own. Tests that call
    // AddDataPoint directly leave it empty and can't use Numpy.
    std::vector<std::pair<double, double>> points;
    void Fill(int count)
    {
        // The fixed seed makes the curve the same on each run. noise[0] belongs to x = 1; at x = 2
        // the value is 1.2 - 4 + 1 = -1.8 plus noise of at most 0.5 either way.
        const std::vector<double> noise = statstest::SampleValues(count, 11, -0.5, 0.5);
        for (int i = 1; i <= count; ++i) {
            const double x = i, y = 0.3 * x * x - 2 * x + 1 + noise[i - 1];
            points.push_back({x, y});
            form->AddDataPoint(x, y);
        }
        // Comes after the points, since the range and count edits are expected to describe them
        // once the window is shown.
        form->FormShow();
    }
    void Calculate(double from, double to, int degree)
    {
        // The settings go in as text, so the window's own parsing is tested too. The degree is
        // passed on unchecked, which lets the tests try values out of range.
        form->EditMin->setText(QString::fromStdString(FloatToStr(from)));
        form->EditMax->setText(QString::fromStdString(FloatToStr(to)));
        form->EditDegree->setText(QString::number(degree));
        form->BtnCalculateClick();
    }
    // numpy.polyfit of the points within [from, to]; r last.
    std::vector<double> Numpy(double from, double to, int degree)
    {
        // One flat list, x and y in turn, for the script to pair up again. Both bounds are
        // inclusive: 3 to 8 keeps six of the points 1 to 10.
        std::vector<double> pairs;
        for (const auto& [x, y] : points)
            if (x >= from && x <= to) {
                pairs.push_back(x);
                pairs.push_back(y);
            }
        statstest::WriteNumbers(dir.file("pairs.txt"), pairs);
        return statstest::JudgeNumbers({"polyfit", dir.file("pairs.txt"), std::to_string(degree)});
    }
    std::vector<double> Memo() const
    {
        std::vector<double> values;
        // Expects one number per line. Splitting an empty memo still gives one empty string, so
        // call this only after a calculation that filled the memo.
        for (const QString& line : form->MemoCoeff->toPlainText().split('\n')) values.push_back(StrToFloat(line.toStdString()));
        return values;
    }
};

}  // namespace

TEST_F(AddRegression, ShowsTheSeriesAndItsRange)
{
    Fill(10);
    EXPECT_EQ(form->windowTitle().toStdString(), "Add regression [Weight]");
    EXPECT_EQ(form->EditMin->text(), "1");
    EXPECT_EQ(form->EditMax->text(), "10");
    EXPECT_EQ(form->EditCount->text(), "10");
    form->EditMin->setText("2");
    // The count belongs to the range it was taken for, so changing a bound must empty it until the
    // next calculation.
    form->EditMxxChange();
    EXPECT_EQ(form->EditCount->text(), "");
}

// Each calculation filters all the points added: a wider range brings back what a narrower one
// left out (they once were deleted for good).
TEST_F(AddRegression, RangesAndDegreesAgainstNumpy)
{
    Fill(10);
    struct Case {
        double from, to;
        int degree, count;
    };
    // The last case has 5 points for the 5 coefficients of degree 4, the fewest that determine the
    // curve.
    const Case cases[] = {{3, 8, 1, 6}, {1, 10, 1, 10}, {2, 9, 2, 8}, {1, 10, 3, 10}, {4, 8, 4, 5}};
    for (const Case& c : cases) {
        Calculate(c.from, c.to, c.degree);
        EXPECT_EQ(form->EditCount->text().toInt(), c.count);
        const std::vector<double> numpy = Numpy(c.from, c.to, c.degree);
        const std::vector<double> memo = Memo();
        ASSERT_EQ(memo.size(), static_cast<size_t>(c.degree + 1));
        // The tolerance is relative for coefficients above 1 in size and absolute below: 250 may
        // differ by 2.5e-7, 0.3 by 1e-9. Without the floor of 1, a coefficient near zero would
        // need an almost exact match.
        for (int i = 0; i <= c.degree; ++i) EXPECT_NEAR(memo[i], numpy[i], 1e-9 * std::max(1.0, std::fabs(numpy[i])));
        EXPECT_NEAR(StrToFloat(form->EditR->text().toStdString()), numpy.back(), 1e-12);
        const TStatRes& r = form->Engine().Results;
        // These two compare the edits with the engine's own results, so they check what is
        // displayed and not the arithmetic.
        EXPECT_EQ(form->EditR2->text().toStdString(), FloatToStr(static_cast<double>(r.Determination)));
        EXPECT_EQ(form->EditP->text().toStdString(), FloatToStr(static_cast<double>(r.ProbabilityR)));
    }
    EXPECT_TRUE(ui.Log().empty());
}

TEST_F(AddRegression, RefusalsLeaveTheResults)
{
    Fill(10);
    Calculate(1, 10, 1);
    const QString memo = form->MemoCoeff->toPlainText();
    struct Case {
        double from, to;
        int degree;
        const char* message;
    };
    // The first case keeps only x = 3, 4 and 5, while degree 3 has four coefficients.
    const Case cases[] = {
        {3, 5, 3, "Too few data points!"},
        {1, 10, 0, "The degree must be 1 .. 10!"},
        {1, 10, 11, "The degree must be 1 .. 10!"},
        {1, 10, 257, "The degree must be 1 .. 10!"},  // once wrapped to 1 by the byte
    };
    for (const Case& c : cases) {
        ui.Push(TUiAnswer::Press(mrOk));
        Calculate(c.from, c.to, c.degree);
        EXPECT_EQ(ui.Log().back().Text, c.message);
        EXPECT_EQ(ui.Log().back().MsgType, TMsgDlgType::mtWarning);
        EXPECT_EQ(form->MemoCoeff->toPlainText(), memo);
    }
    form->EditMin->setText("abc");
    // The handler is called directly, so the exception reaches the test and no dialog answer is
    // queued.
    EXPECT_THROW(form->BtnCalculateClick(), EConvertError);
}

TEST_F(AddRegression, AddLineDrawsWithTheChosenLook)
{
    Fill(10);
    ui.Push(TUiAnswer::Press(mrOk));
    form->BtnAddLineClick();  // before any calculation
    EXPECT_EQ(ui.Log().back().Text, "Regression was not calculated");
    EXPECT_EQ(chart->CountSeries(), 0);

    Calculate(1, 10, 1);
    ui.Push(TUiAnswer::ChooseColor(0x00FF00));
    form->PanelColorClick();
    EXPECT_EQ(form->LineColor(), TColor(0x00FF00));
    form->EditWidth->setText("3");
    form->CB_pattern->setCurrentIndex(3);  // DashDot
    form->EditExtent->setText("10");
    form->BtnAddLineClick();
    // The up-down works on the degree edit, taking it from 1 to 2. The line comes from the last
    // results, so the calculation has to run again before the second line is added.
    form->UpDown1->Step(1);
    EXPECT_EQ(form->EditDegree->text(), "2");
    form->BtnCalculateClick();
    form->BtnAddLineClick();
    ASSERT_EQ(chart->CountSeries(), 2);
    auto* first = static_cast<TLineSeries*>(chart->GetSeries(0));
    EXPECT_EQ(first->Title(), "Regression (1)");
    EXPECT_EQ(first->LinePen().Style(), psDashDot);
    EXPECT_EQ(first->LinePen().Width(), 3);
    EXPECT_EQ(first->LinePen().Color(), TColor(0x00FF00));
    EXPECT_DOUBLE_EQ(first->GetXValue(0), 0.1);  // 10 % of 1..10 would start at 0.1
    // The extent is a share of the range's width on each side: 10 % of 9 is 0.9, giving 1 - 0.9 =
    // 0.1 and 10 + 0.9 = 10.9. The second point is already the right end, as two points are enough
    // for a straight line.
    EXPECT_DOUBLE_EQ(first->GetXValue(1), 10.9);
    EXPECT_EQ(chart->GetSeries(1)->Title(), "Regression (2)");
    // A curve needs many points to look smooth; 101 points make 100 intervals.
    EXPECT_EQ(static_cast<TChartSeries*>(chart->GetSeries(1))->PointCount(), 101);
}

// The calculation says why the mean stands in; drawing then says only what it can't do.
TEST_F(AddRegression, FallbackToTheMeanIsExplainedOnce)
{
    // Three points would be enough for degree 2 by count alone, but they share one X. This
    // separates the check on different X values from the one on the number of points.
    for (double y : {1.0, 2.0, 6.0}) form->AddDataPoint(4, y);
    form->FormShow();
    ui.Push(TUiAnswer::Press(mrOk));
    Calculate(0, 10, 2);
    EXPECT_EQ(ui.Log().back().Text, "A regression of degree 2 needs at least 3 different X values; the data have 1 "
                                    "(3 points). The mean of Y stands in for the regression (degree 0).");
    EXPECT_EQ(ui.Log().back().MsgType, TMsgDlgType::mtWarning);
    EXPECT_EQ(form->Engine().Results.Degree, 0);
    // The mean is (1 + 2 + 6) / 3 = 3. Comparing whole vectors also proves that the memo holds a
    // single line.
    EXPECT_EQ(Memo(), std::vector<double>{3});  // the mean, no coefficient that does not exist
    ui.Push(TUiAnswer::Press(mrOk));
    form->BtnAddLineClick();
    EXPECT_EQ(ui.Log().back().Text, "All X values are equal: no regression line can be drawn");
    EXPECT_EQ(chart->CountSeries(), 0);
}

// Without a spread r is undefined and the window says so instead of 0; R² is undefined only
// without a spread of Y (with X alone constant the mean stands in and explains nothing).
TEST_F(AddRegression, ACorrelationWithoutSpreadIsShownAsUndefined)
{
    const struct {
        double xs[3], ys[3];
        bool warned;  // the fit of a constant X falls back to the mean
        const char* r;
        const char* r2;
    } cases[] = {
        {{1, 2, 3}, {4, 4, 4}, false, "undefined: all Y values are equal", "undefined: all Y values are equal"},
        {{5, 5, 5}, {1, 2, 6}, true, "undefined: all X values are equal", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        // Points add up in a window, so each case needs a new one.
        delete form.data();
        form = new TFormAddRegression;
        for (int i = 0; i < 3; ++i) form->AddDataPoint(c.xs[i], c.ys[i]);
        form->FormShow();
        // Only the fallback raises a dialog; an answer queued without one would stay for a later
        // dialog.
        if (c.warned) ui.Push(TUiAnswer::Press(mrOk));
        Calculate(0, 10, 1);
        EXPECT_EQ(form->EditR->text().toStdString(), c.r);
        EXPECT_EQ(form->EditP->text().toStdString(), c.r);
        EXPECT_EQ(form->EditR2->text().toStdString(), c.r2);
    }
}

// A value that is no finite number (a dBase number field may hold "nan") is refused with the
// point it stands in, and no result of it is shown; drawing then has nothing to draw.
TEST_F(AddRegression, NotFiniteValuesAreRefusedByName)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double x, y;
        // The third text stops after X because the check looks for a part of the message. NaN
        // compares false with both bounds, so a plain range filter would drop that point silently;
        // the window has to name it instead.
        const char* shown;
    } cases[] = {{3, nan, "Point 3 (X = 3, Y = NAN)"}, {3, inf, "Point 3 (X = 3, Y = INF)"}, {nan, 5, "Point 3 (X = NAN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        delete form.data();
        form = new TFormAddRegression;
        form->SetChart(chart.get());
        // Only point 3 takes the case's values; the other four lie on y = 2x.
        for (int i = 1; i <= 5; ++i) form->AddDataPoint(i == 3 ? c.x : i, i == 3 ? c.y : 2.0 * i);
        form->FormShow();
        ui.Push(TUiAnswer::Press(mrOk));
        Calculate(1, 5, 1);
        EXPECT_EQ(ui.Log().back().MsgType, TMsgDlgType::mtWarning);
        EXPECT_NE(ui.Log().back().Text.find(c.shown), std::string::npos) << ui.Log().back().Text;
        EXPECT_NE(ui.Log().back().Text.find("not a finite number"), std::string::npos) << ui.Log().back().Text;
        EXPECT_FALSE(form->Engine().Results.Calculated);
        EXPECT_TRUE(form->EditR->text().isEmpty());
        EXPECT_TRUE(form->EditP->text().isEmpty());
        EXPECT_TRUE(form->MemoCoeff->toPlainText().isEmpty());
        // Drawing raises a dialog of its own, which needs a second answer and must repeat the
        // reason.
        ui.Push(TUiAnswer::Press(mrOk));
        form->BtnAddLineClick();
        EXPECT_NE(ui.Log().back().Text.find("not a finite number"), std::string::npos) << ui.Log().back().Text;
        EXPECT_EQ(chart->CountSeries(), 0);
    }
}

TEST_F(AddRegression, AFreedChartIsNotDrawnInto)
{
    Fill(5);
    Calculate(1, 5, 1);
    // The results are still there, so the refusal that follows is due to the chart alone. The
    // window must notice by itself that the chart has gone.
    chart.reset();
    EXPECT_EQ(form->Chart(), nullptr);
    ui.Push(TUiAnswer::Press(mrOk));
    form->BtnAddLineClick();
    EXPECT_EQ(ui.Log().back().Text, "The chart of this window no longer exists!");
}

TEST_F(AddRegression, EveryControlHasAnAccessibleName)
{
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        // Qt gives its inner widgets names such as qt_scrollarea_viewport; those and unnamed
        // widgets are not the window's own controls.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith("qt_")) continue;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
    }
    EXPECT_EQ(form->CB_pattern->count(), 5);
    EXPECT_EQ(form->CB_pattern->itemText(4), "DashDotDot");
    EXPECT_EQ(form->EditExtent->text(), "0");
    EXPECT_EQ(form->UpDown2->Max(), 8);
}
