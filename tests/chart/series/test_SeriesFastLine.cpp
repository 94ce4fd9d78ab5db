// The fast line series on a chart: reduction per pixel column, nulls, the prepared polyline and
// its parallel preparation, incremental drawing, streaming, margins and hit tests.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <random>
#include <set>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/SeriesFastLine.h"
#include "platform/core/Streams.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

// gtest builds a new fixture for each test, so SetUp runs before each one and both calls are
// repeated within one process. The registration matters to the streaming test, which has to
// recreate the series from text that names its class.
class FastLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartSeriesModules();
        RegisterClassForStreaming(TFastLineSeries::StaticClass());
    }
};

// The series' drawing calls (moves and lines, polylines) of the last drawing.
std::vector<std::string> LineCalls(TTestChart& chart)
{
    // Only the recorded group "Series" is searched, so axis and frame lines drawn with the same
    // calls stay out. The order of drawing is kept. FastLineTo is not in the list, so lines drawn
    // in segments with the fast pen do not show here.
    std::vector<std::string> out;
    for (const TRecordedCall& call : enginetest::GroupCalls(chart.Recording().Calls, "Series"))
        if (call.Name == "MoveTo" || call.Name == "LineTo" || call.Name == "Polyline") out.push_back(call.Text());
    return out;
}

// These two build the text that TRecordedCall::Text() is compared with, so the spelling must match
// exactly: Move(3, 7) is "MoveTo(3,7)", with no space after the comma.
std::string Move(int x, int y) { return "MoveTo(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
std::string Line(int x, int y) { return "LineTo(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// A chart of the given width whose axes are fixed to 0 .. maxX and 0 .. 100.
struct TFastLineChart {
    explicit TFastLineChart(int width = 400, double maxX = 100)
    {
        chart.SetBounds(0, 0, width, 300);
        series.SetParentChart(&chart);
        // Fixed axes keep the scale independent of the points, so two charts of the same size and
        // range can be compared pixel by pixel, and adding or deleting points does not move the
        // others.
        chart.BottomAxis()->SetMinMax(0, maxX);
        chart.LeftAxis()->SetMinMax(0, 100);
    }
    // A fixed-seed random walk with X = 0, 1, 2 ...
    void AddWalk(int count, unsigned seed = 7)
    {
        // The same count and seed give two charts the same walk. The sequence of the generator is
        // set by the C++ standard but that of the distribution is not, so tests should take
        // expected pixels from the series, not from written-down numbers.
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> step(-1.5, 1.5);
        std::vector<double> xs, ys;
        double y = 50;
        for (int i = 0; i < count; ++i) {
            xs.push_back(i);
            // The clamp keeps the walk on the left axis, 0 .. 100: from 99.5 a step of 1.2 gives
            // 100, not 100.7.
            y = std::clamp(y + step(random), 0.0, 100.0);
            ys.push_back(y);
        }
        series.AddXYArrays(xs, ys);
    }
    // The value whose pixel on the left axis is y (the chart must have been drawn).
    double ValueAtY(int y) { return chart.LeftAxis()->CalcPosPoint(y); }
    // Pixel positions that a test compares with are read after this call, because the drawing is
    // what settles the axis positions.
    std::vector<std::string> Draw()
    {
        chart.Draw();
        return LineCalls(chart);
    }

    // The chart must be declared before the series: members are built in this order and destroyed
    // in reverse, so the chart exists when the series takes its address and outlives it.
    TTestChart chart;
    TScopedComponent<TFastLineSeries> series{&chart};
};

// ---------------------------------------------------------------- defaults and settings

TEST_F(FastLineTest, NewSeriesHasItsDefaults)
{
    // The series has no chart here, so the settings must be readable without one.
    TFastLineSeries series;
    EXPECT_TRUE(series.AutoRepaint());
    EXPECT_TRUE(series.GetDrawAllPoints());
    EXPECT_TRUE(series.IgnoreNulls());
    EXPECT_EQ(series.TreatNulls(), tnIgnore);
    EXPECT_EQ(series.DrawAllPointsStyle(), daFirst);
    EXPECT_EQ(series.DrawStyle(), flSegments);
    EXPECT_EQ(series.LinePen().Color(), clDefault);
    EXPECT_FALSE(series.GetSelected()->Hover()->Visible());
    EXPECT_TRUE(series.IncludePointPastEnd);
    EXPECT_FALSE(series.SingleResultAsPoint);
    EXPECT_EQ(series.GetEditorClassName(), "TFastLineSeriesEditor");
    std::vector<std::string> styles;
    series.ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "Marks", "Dotted", "Stairs"}));
}

// The link is checked in both directions: a new series colour must reach the pen, and a pen
// assigned as a whole must pass its colour to the series as well as bring its width.
TEST_F(FastLineTest, SeriesColourAndLinePenFollowEachOther)
{
    TFastLineSeries series;
    series.SetSeriesColor(clRed);
    EXPECT_EQ(series.LinePen().Color(), clRed);
    TDuvPen pen;
    pen.SetColor(clBlue);
    pen.SetWidth(3);
    series.SetLinePen(&pen);
    EXPECT_EQ(series.GetSeriesColor(), clBlue);
    EXPECT_EQ(series.LinePen().Width(), 3);
}

TEST_F(FastLineTest, PublishedPropertiesStreamAndDefaultsStayOut)
{
    TTestChart chart;
    // The chart is passed as the owner, so the test does not delete the series itself.
    auto* series = new TFastLineSeries(&chart);
    series->SetName("Fast1");
    series->SetParentChart(&chart);
    const std::string plain = ComponentTextOf(chart);
    // The " =" ends the property name, so "DrawAllPoints =" does not match "DrawAllPointsStyle =".
    // At the front the match is open: "Stairs =" would also be found in "InvertedStairs =", so
    // this entry covers both.
    for (const char* name : {"AutoRepaint", "DrawAllPoints", "DrawStyle", "FastPen", "IgnoreNulls", "Stairs", "TreatNulls"})
        EXPECT_EQ(plain.find(std::string(name) + " ="), std::string::npos) << name;

    // Properties left at their defaults are not written, so a value has to differ from its default
    // to prove that it makes the trip through the text.
    series->SetAutoRepaint(false);
    series->SetClickTolerance(4);
    series->SetDrawAllPointsStyle(daMinMax);
    series->SetDrawAllPoints(false);
    series->SetDrawStyle(flAll);
    series->SetFastPen(true);
    series->SetIgnoreNulls(false);
    series->SetInvertedStairs(true);
    series->SetStairs(true);
    series->SetTreatNulls(tnSkip);
    series->LinePen().SetWidth(3);
    const std::string text = ComponentTextOf(chart);

    TTestChart copy;
    ReadComponentText(copy, text);
    // The copy starts without series, so a count of 1 means that the series came from the text.
    // The two ASSERTs stop the test before a missing series or one of another class is
    // dereferenced.
    ASSERT_EQ(copy.CountSeries(), 1);
    auto* read = dynamic_cast<TFastLineSeries*>(copy.GetSeries(0));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->AutoRepaint());
    EXPECT_EQ(read->ClickTolerance(), 4);
    EXPECT_EQ(read->DrawAllPointsStyle(), daMinMax);
    EXPECT_FALSE(read->GetDrawAllPoints());
    EXPECT_EQ(read->DrawStyle(), flAll);
    EXPECT_TRUE(read->FastPen());
    EXPECT_FALSE(read->IgnoreNulls());
    EXPECT_TRUE(read->InvertedStairs());
    EXPECT_TRUE(read->Stairs());
    EXPECT_EQ(read->TreatNulls(), tnSkip);
    EXPECT_EQ(read->LinePen().Width(), 3);
    // Writing the copy again must give the same text, which also covers streamed properties that
    // have no check of their own above, such as the name.
    EXPECT_EQ(ComponentTextOf(copy), text);
}

TEST_F(FastLineTest, AssignCopiesTheFastLineSettings)
{
    // The target keeps its defaults until Assign. Draw-all, its style and the null treatment are
    // set to values other than those checked in NewSeriesHasItsDefaults, so finding them in the
    // target shows that they were copied.
    TFastLineSeries source, target;
    source.SetDrawAllPoints(false);
    source.SetDrawAllPointsStyle(daMinMax);
    source.SetStairs(true);
    source.SetClickTolerance(5);
    source.SetTreatNulls(tnDontPaint);
    target.Assign(&source);
    EXPECT_FALSE(target.GetDrawAllPoints());
    EXPECT_EQ(target.DrawAllPointsStyle(), daMinMax);
    EXPECT_TRUE(target.Stairs());
    EXPECT_EQ(target.ClickTolerance(), 5);
    EXPECT_EQ(target.TreatNulls(), tnDontPaint);
}

// ---------------------------------------------------------------- reduction per pixel column

TEST_F(FastLineTest, FirstPointOfEachColumnDrawsAtMostOneSegmentPerColumn)
{
    // 10000 points over at most 500 columns make 20 or more per column on average, so the
    // reduction has real work to do.
    TFastLineChart f(500, 9999);
    f.AddWalk(10000);
    f.series.SetDrawAllPoints(false);
    const std::vector<std::string> calls = f.Draw();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], Move(f.series.GetPointScreenX(0), f.series.GetPointScreenY(0)));
    // Each line goes to the first point of a new column.
    std::vector<std::string> expected{calls[0]};
    // The expected lines are worked out from the pixel positions alone: a point counts when its
    // column differs from that of the point before. With X ascending, that is the first point of
    // its column.
    for (int i = 1; i < 10000; ++i)
        if (f.series.GetPointScreenX(i) != f.series.GetPointScreenX(i - 1))
            expected.push_back(Line(f.series.GetPointScreenX(i), f.series.GetPointScreenY(i)));
    EXPECT_EQ(calls, expected);
    std::set<std::string> columns;
    // "LineTo(" has 7 characters, so the text from there to the comma is the x pixel: in
    // "LineTo(35,120)" the comma is at 9, and 9 - 7 = 2 characters give "35". The set is as large
    // as the number of lines only if no column was drawn to twice.
    for (std::size_t i = 1; i < calls.size(); ++i) columns.insert(calls[i].substr(7, calls[i].find(',') - 7));
    EXPECT_EQ(columns.size(), calls.size() - 1);
    EXPECT_LE(calls.size() - 1, 500u);
}

// Points of one pixel column with the given y pixels, between a point before and one after.
struct TColumnCase {
    const char* name;
    std::vector<int> ys;
    // False makes this the last column of the line. No later point then triggers the drawing of
    // its span, which must come out when the drawing ends.
    bool nextColumn;
    // Lines after the one into the column's first point (which goes to the largest y).
    std::vector<int> spanYs;
};

TEST_F(FastLineTest, MinMaxDrawsTheSpanOfEveryColumn)
{
    // For {40, 10, 25} the line enters the column at 40, then draws 40 and 10, and 25 leaves no
    // trace. For {10, 40} it still enters at 40, not at the first point's 10. A single point has
    // no span, so only the entering line remains.
    const TColumnCase cases[] = {
        {"span before the next column", {40, 10, 25}, true, {40, 10}},
        {"first point above the rest", {10, 40}, true, {40, 10}},
        {"last column", {40, 10, 25}, false, {40, 10}},
        {"one point", {30}, true, {}},
    };
    for (const TColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFastLineChart f(400, 100);
        f.series.SetDrawAllPoints(false);
        f.series.SetDrawAllPointsStyle(daMinMax);
        // These two points exist only for a first drawing, which gives ValueAtY the axis positions
        // it needs. They are cleared before the real points are added, and the fixed axes keep the
        // scale the same.
        f.series.AddPointXY(0, 50);
        f.series.AddPointXY(100, 50);
        f.Draw();
        f.series.ClearPoints();
        f.series.AddPointXY(0, 50);
        // The X values differ by 0.001, while a chart 400 pixels wide with 100 units has at most 4
        // pixels per unit. Three points thus spread over less than 0.01 pixel and share a column.
        for (std::size_t k = 0; k < c.ys.size(); ++k) f.series.AddPointXY(50 + 0.001 * k, f.ValueAtY(c.ys[k]));
        if (c.nextColumn) f.series.AddPointXY(100, 50);
        const std::vector<std::string> calls = f.Draw();
        const int column = f.series.GetPointScreenX(1);
        // Guards the test data: each pixel turned into a value must come back as the same pixel,
        // otherwise the spans expected below would be wrong.
        for (std::size_t k = 0; k < c.ys.size(); ++k) ASSERT_EQ(f.series.GetPointScreenY(1 + static_cast<int>(k)), c.ys[k]);
        std::vector<std::string> expected{Move(f.series.GetPointScreenX(0), f.series.GetPointScreenY(0)),
                                          Line(column, *std::max_element(c.ys.begin(), c.ys.end()))};
        for (int y : c.spanYs) expected.push_back(Line(column, y));
        if (c.nextColumn) {
            const int last = f.series.PointCount() - 1;
            expected.push_back(Line(f.series.GetPointScreenX(last), f.series.GetPointScreenY(last)));
        }
        EXPECT_EQ(calls, expected);
    }
}

// With no nulls a column is reduced apart from the others; the same series with a null point
// after its end (and nulls not painted) is drawn point by point, and both must agree. Long
// columns are nearly always pending; plateaus of few points per column often are not.
TEST_F(FastLineTest, ColumnReductionMatchesPointByPointDrawing)
{
    // Uneven X gives runs of very different lengths, which the search for a run's end must find
    // from the length of the run before; a NaN takes its column point by point.
    struct TData {
        const char* name;
        int count;
        // One entry is picked at random for each point, so repeated entries weigh more: in
        // "plateaus" four of six are 0, and Y stays put in about two steps out of three.
        std::vector<double> steps;
        bool unevenX = false;
        // 0 means no NaN at all. With 997 the points 498, 1495, 2492 and so on get one.
        int nanEvery = 0;
    };
    const TData datasets[] = {{"walk", 20000, {-1.2, -0.4, 0.3, 1.1}},
                              {"plateaus", 1500, {-1, 0, 0, 0, 0, 1}},
                              {"uneven", 20000, {-1.2, -0.4, 0.3, 1.1}, true},
                              {"NaN", 20000, {-1.2, -0.4, 0.3, 1.1}, false, 997}};
    for (const TData& data : datasets)
    // X in order is reduced by searching the columns, X in any order point by point.
    for (TChartListOrder order : {loAscending, loNone})
    for (TDrawAllPointsStyle style : {daFirst, daMinMax}) {
        SCOPED_TRACE(std::string(data.name) + (style == daFirst ? " daFirst" : " daMinMax") + (order == loNone ? " unordered" : ""));
        TFastLineChart whole(500, data.count), pointwise(500, data.count);
        std::mt19937 random(5);
        std::uniform_int_distribution<std::size_t> pick(0, data.steps.size() - 1);
        std::vector<double> xs, ys;
        double x = 0, y = 50;
        // The gaps run from 0.01 to 400, so one column may hold a long run of points while a
        // single step elsewhere jumps over several columns.
        const double gaps[] = {0.01, 0.2, 1, 1, 3, 40, 400};
        std::uniform_int_distribution<std::size_t> gap(0, std::size(gaps) - 1);
        for (int i = 0; i < data.count; ++i) {
            xs.push_back(x);
            x += data.unevenX ? gaps[gap(random)] : 1;
            y = std::clamp(y + data.steps[pick(random)], 0.0, 100.0);
            // Testing nanEvery first avoids a remainder by zero. Only the stored value becomes
            // NaN; y keeps its number, so the walk goes on undisturbed at the next point.
            ys.push_back(data.nanEvery && i % data.nanEvery == data.nanEvery / 2 ? std::nan("") : y);
        }
        // The X values span the axis, 0 .. count.
        for (double& v : xs) v *= data.count / x;
        for (TFastLineChart* f : {&whole, &pointwise}) {
            // The order is set before the values are added, so that they go into a list that
            // already has it.
            f->series.XValues()->SetOrder(order);
            f->series.AddXYArrays(xs, ys);
            f->series.SetDrawAllPoints(false);
            f->series.SetDrawAllPointsStyle(style);
        }
        pointwise.series.SetTreatNulls(tnDontPaint);
        pointwise.series.AddNullPointXY(data.count, 50);
        const std::vector<std::string> reduced = whole.Draw();
        // The null point must not share a column with the last real point, or it could affect how
        // that column is reduced and the two charts would no longer be comparable.
        ASSERT_NE(whole.series.GetPointScreenX(data.count - 1), pointwise.series.GetPointScreenX(data.count));
        EXPECT_EQ(reduced, pointwise.Draw());
        // Two empty drawings would also be equal; this makes sure that a full line was compared.
        EXPECT_GT(reduced.size(), 400u);
    }
}

// Two charts with the same points differ only in their thread count, so any difference in the
// calls or the prepared points comes from splitting the work. The reduced styles and the full
// polyline are each tried with X ordered and unordered.
TEST_F(FastLineTest, WorkerThreadsDrawTheSameReductionAndPreparedPoints)
{
    struct TCase {
        const char* name;
        bool drawAll;
        TDrawAllPointsStyle style;
    };
    for (TChartListOrder order : {loAscending, loNone})
    for (const TCase& c : {TCase{"daFirst", false, daFirst}, TCase{"daMinMax", false, daMinMax}, TCase{"prepared", true, daFirst}}) {
        SCOPED_TRACE(std::string(c.name) + (order == loNone ? " unordered" : ""));
        // X runs to 99999 but the axis ends at 75000, so about a quarter of the points lie past
        // the visible end and must stay out of the work shared among the threads.
        TFastLineChart one(600, 75000), four(600, 75000);
        for (TFastLineChart* f : {&one, &four}) {
            f->series.XValues()->SetOrder(order);
            f->AddWalk(100000, 11);
            f->series.SetDrawAllPoints(c.drawAll);
            f->series.SetDrawAllPointsStyle(c.style);
            f->series.SetDrawStyle(flAll);
        }
        one.chart.ThreadCount = 1;
        four.chart.ThreadCount = 4;
        EXPECT_EQ(one.Draw(), four.Draw());
        EXPECT_EQ(one.series.PreparedPoints(), four.series.PreparedPoints());
        if (c.drawAll) {
            // The first visible point is point 0, so the prepared points run from 0 to
            // LastVisibleIndex, one for each index: 0 .. 9 would be 10 points.
            EXPECT_EQ(four.series.PreparedPoints().size(), static_cast<std::size_t>(four.series.LastVisibleIndex + 1));
        }
    }
}

// A drawing keeps what it learnt of the values for the next over the same values (a scroll, a
// pager's band). After each kind of change, drawn at both ranges again, the line is the one a
// chart made afresh with the changed points draws.
TEST_F(FastLineTest, ADrawingAfterAChangeOfThePointsDrawsAsAFreshChart)
{
    constexpr int n = 20000;
    // This walk uses another seed than the reused chart's, so the cases that load or copy it
    // change the Y values while X and the count stay the same.
    TFastLineChart source(500, n);
    source.AddWalk(n, 21);
    struct Case {
        const char* name;
        std::function<void(TFastLineSeries&)> change;
    };
    const Case cases[] = {
        {"a point added within", [](TFastLineSeries& s) { s.AddPointXY(7000.5, 99); }},
        {"a point added at the end", [](TFastLineSeries& s) { s.AddPointXY(n, 1); }},
        {"the first point deleted", [](TFastLineSeries& s) { s.DeletePoint(0); }},
        {"points deleted", [](TFastLineSeries& s) { s.DeletePoints(5000, 3000); }},
        {"one value changed", [](TFastLineSeries& s) { s.YValues()->SetValueAt(9001, 2); }},
        {"cleared and filled again", [&](TFastLineSeries& s) {
             s.ClearPoints();
             s.AddXYArrays(source.series.XValues()->Values(), source.series.YValues()->Values(), n);
         }},
        {"sorted the other way", [](TFastLineSeries& s) {
             s.XValues()->SetOrder(loDescending);
             s.XValues()->SortOwnerPoints();
         }},
        {"loaded", [&](TFastLineSeries& s) {
             TMemoryStream stream;
             source.series.WriteData(stream);
             // Writing leaves the stream at its end, so it must go back to the start before it is
             // read.
             stream.SetPosition(0);
             s.ReadDataStream(stream);
         }},
        {"copied from another series", [&](TFastLineSeries& s) { s.LoadFromSourceSeries(&source.series); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFastLineChart reused(500, n), fresh(500, n);
        for (TFastLineChart* f : {&reused, &fresh}) {
            f->series.SetDrawAllPoints(false);
            f->series.SetDrawAllPointsStyle(daMinMax);
        }
        // Drawing the whole range and then the middle third gives the series something to remember
        // for both before the change is made. Without these drawings the reused chart would be as
        // fresh as the other.
        reused.AddWalk(n);
        reused.Draw();
        reused.chart.BottomAxis()->SetMinMax(n / 3.0, 2 * n / 3.0);
        reused.Draw();
        c.change(reused.series);
        // The order must be set before the values go in. After the sorting case the reused series
        // is descending, and arrays added to an ascending list could be put in another order.
        fresh.series.XValues()->SetOrder(reused.series.XValues()->Order());
        fresh.series.AddXYArrays(reused.series.XValues()->Values(), reused.series.YValues()->Values(),
                                 reused.series.PointCount());
        fresh.chart.BottomAxis()->SetMinMax(n / 3.0, 2 * n / 3.0);
        EXPECT_EQ(reused.Draw(), fresh.Draw());
        reused.chart.BottomAxis()->SetMinMax(0, n);
        fresh.chart.BottomAxis()->SetMinMax(0, n);
        EXPECT_EQ(reused.Draw(), fresh.Draw());
    }
}

// With the axis at -10 .. 0 only the point at X = 0 is in range, and IncludePointPastEnd = false
// keeps out the next one at 100. One point makes no segment, so not even a MoveTo may remain.
TEST_F(FastLineTest, OnlyPointZeroVisibleDrawsNothingWhenReduced)
{
    TFastLineChart f(400, 10);
    f.series.SetDrawAllPoints(false);
    f.series.AddPointXY(0, 50);
    f.series.AddPointXY(100, 60);
    f.chart.BottomAxis()->SetMinMax(-10, 0);
    f.series.IncludePointPastEnd = false;
    EXPECT_TRUE(f.Draw().empty());
}

// ---------------------------------------------------------------- nulls

TEST_F(FastLineTest, NullPointsFollowTreatNulls)
{
    struct TCase {
        TTreatNullsStyle nulls;
        int nullIndex;
        std::vector<std::string> kinds;  // M move, L line, per point drawn
        std::vector<int> points;
    };
    // With point 2 null, tnIgnore draws it like any other, tnDontPaint ends the line at 1 and
    // moves to 3, and tnSkip draws straight from 1 to 3. With point 0 null, the line has to move
    // again at point 1.
    const TCase cases[] = {
        {tnIgnore, 2, {"M", "L", "L", "L", "L"}, {0, 1, 2, 3, 4}},
        {tnDontPaint, 2, {"M", "L", "M", "L"}, {0, 1, 3, 4}},
        {tnSkip, 2, {"M", "L", "L", "L"}, {0, 1, 3, 4}},
        // A line never starts at a null point, bridged or not.
        {tnSkip, 0, {"M", "M", "L", "L", "L"}, {0, 1, 2, 3, 4}},
    };
    // Five points on a chart 400 pixels wide fall into separate columns, so the reduction drops
    // none and both ways of drawing must give the same calls.
    for (bool drawAll : {true, false})
        for (const TCase& c : cases) {
            SCOPED_TRACE("nulls " + std::to_string(static_cast<int>(c.nulls)) + " null " + std::to_string(c.nullIndex) + (drawAll ? "" : " reduced"));
            TFastLineChart f(400, 4);
            f.series.SetDrawAllPoints(drawAll);
            f.series.SetTreatNulls(c.nulls);
            for (int i = 0; i < 5; ++i) f.series.AddPointXY(i, 10 + 20 * (i % 2));
            f.series.SetNull(c.nullIndex);
            std::vector<std::string> expected;
            const std::vector<std::string> calls = f.Draw();
            for (std::size_t k = 0; k < c.points.size(); ++k) {
                const int x = f.series.GetPointScreenX(c.points[k]), y = f.series.GetPointScreenY(c.points[k]);
                expected.push_back(c.kinds[k] == "M" ? Move(x, y) : Line(x, y));
            }
            EXPECT_EQ(calls, expected);
        }
}

// ---------------------------------------------------------------- prepared polyline

TEST_F(FastLineTest, PreparedPolylineEqualsPointByPointDrawing)
{
    TFastLineChart segments(400, 600), polyline(400, 600);
    for (TFastLineChart* f : {&segments, &polyline}) {
        f->AddWalk(1000, 3);
        // The limits lie between points: the first X inside is 101 and the last is 600. The points
        // next to them outside, 100 and 601, are needed for the line to reach both edges.
        f->chart.BottomAxis()->SetMinMax(100.5, 600.5);
    }
    polyline.series.SetDrawStyle(flAll);
    ASSERT_TRUE(polyline.series.UsesPreparedPolyline());
    const std::vector<std::string> pointwise = segments.Draw(), prepared = polyline.Draw();
    ASSERT_EQ(prepared.size(), 1u);
    std::string joined;
    for (const std::string& call : pointwise) {
        // Takes the text between the brackets. "MoveTo(12,34)" has 13 characters with the bracket
        // at 6, so 13 - 6 - 2 = 5 characters from 7 give "12,34", which becomes "12:34", the way a
        // recorded polyline writes its points.
        const std::string args = call.substr(call.find('(') + 1, call.size() - call.find('(') - 2);
        joined += (joined.empty() ? "" : " ") + args.substr(0, args.find(',')) + ":" + args.substr(args.find(',') + 1);
    }
    EXPECT_EQ(prepared[0], "Polyline([" + joined + "])");
    // The line starts at the point before the first visible one and reaches past the end.
    EXPECT_EQ(polyline.series.FirstVisibleIndex, 101);
    EXPECT_EQ(polyline.series.LastVisibleIndex, 601);
    // The polyline holds points 100 to 601, one before the first visible index: 601 - 100 + 1 =
    // 502.
    EXPECT_EQ(polyline.series.PreparedPoints().size(), 502u);
}

// Each case starts from flAll, where the prepared polyline is allowed, and then changes at most
// one setting, so a false answer can be traced to that setting. No points are added and nothing is
// drawn, so the answers rest on the settings alone.
TEST_F(FastLineTest, PreparedPolylineOnlyWhereItDrawsTheSame)
{
    struct TCase {
        const char* name;
        std::function<void(TFastLineSeries&, TTestChart&)> change;
        bool prepared;
    };
    const TCase cases[] = {
        {"all points as one polyline", [](TFastLineSeries&, TTestChart&) {}, true},
        {"stairs", [](TFastLineSeries& s, TTestChart&) { s.SetStairs(true); }, false},
        {"nulls not ignored", [](TFastLineSeries& s, TTestChart&) { s.SetTreatNulls(tnSkip); }, false},
        {"reduced", [](TFastLineSeries& s, TTestChart&) { s.SetDrawAllPoints(false); }, false},
        {"3D", [](TFastLineSeries&, TTestChart& c) { c.SetView3D(true); }, false},
        {"segments", [](TFastLineSeries& s, TTestChart&) { s.SetDrawStyle(flSegments); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFastLineChart f;
        f.series.SetDrawStyle(flAll);
        c.change(f.series, f.chart);
        EXPECT_EQ(f.series.UsesPreparedPolyline(), c.prepared);
        EXPECT_EQ(f.series.CanPrepareInParallel(), c.prepared);
    }
}

// A recording canvas that also notes the fast line mode and the fast line calls.
class TFastModeCanvas : public TRecordingCanvas {
public:
    // The overrides only record. Under its own name FastLineTo can be told apart from LineTo,
    // which is what the order of calls in the next test depends on.
    void SetFastLineMode(bool on) override { Record("SetFastLineMode", on ? "true" : "false"); }
    void FastLineTo(int x, int y) override { Record("FastLineTo", std::to_string(x) + "," + std::to_string(y)); }
};

TEST_F(FastLineTest, FastPenDrawsInTheCanvasFastLineMode)
{
    struct TCase {
        const char* name;
        bool fastPen;
        TFastLineDrawStyle style;
        std::vector<std::string> expected;  // call names in order
    };
    // With segments the move comes first and the mode is switched on just for the lines; a
    // polyline lies wholly inside the mode. In both cases a second SetFastLineMode follows the
    // last line.
    const TCase cases[] = {
        {"ordinary pen", false, flSegments, {"MoveTo", "LineTo", "LineTo"}},
        {"fast pen", true, flSegments, {"MoveTo", "SetFastLineMode", "FastLineTo", "FastLineTo", "SetFastLineMode"}},
        {"fast pen, one polyline", true, flAll, {"SetFastLineMode", "Polyline", "SetFastLineMode"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFastLineChart f(400, 2);
        f.chart.ReplaceCanvas(std::make_unique<TFastModeCanvas>(), "TRecordingCanvas");
        for (int i = 0; i < 3; ++i) f.series.AddPointXY(i, 10 * i);
        f.series.SetFastPen(c.fastPen);
        f.series.SetDrawStyle(c.style);
        f.chart.Draw();
        std::vector<std::string> names;
        // The search for "Line" finds SetFastLineMode, LineTo and FastLineTo. "Polyline" has a
        // small l and would be missed, so it is named separately, as is MoveTo.
        for (const TRecordedCall& call : enginetest::GroupCalls(f.chart.Recording().Calls, "Series"))
            if (call.Name.find("Line") != std::string::npos || call.Name == "MoveTo" || call.Name == "Polyline")
                names.push_back(call.Name);
        EXPECT_EQ(names, c.expected);
    }
}

// ---------------------------------------------------------------- incremental drawing

TEST_F(FastLineTest, AddedPointWithoutAutoRepaintDrawsOneSegment)
{
    TFastLineChart f(400, 10);
    for (int i = 0; i < 5; ++i) f.series.AddPointXY(i, 10 * i);
    // A full drawing has to come first: the added point is drawn onto it, using the axis positions
    // it left behind.
    f.Draw();
    int added = 0;
    struct TCounter {
        int* count;
        void On(TChartSeries*, int) { ++*count; }
    } counter{&added};
    f.series.OnAfterAdd = TSeriesOnAfterAdd(&counter, &TCounter::On);
    f.series.SetAutoRepaint(false);
    // Clearing the recording here leaves only the calls made by AddPointXY. All of them are then
    // searched, not just a "Series" group as in LineCalls, because no chart drawing surrounds this
    // segment.
    f.chart.Recording().Clear();
    f.series.AddPointXY(5, 70);
    std::vector<std::string> calls;
    for (const TRecordedCall& call : f.chart.Recording().Calls)
        if (call.Name == "MoveTo" || call.Name == "LineTo") calls.push_back(call.Text());
    EXPECT_EQ(calls, (std::vector<std::string>{Move(f.series.GetPointScreenX(4), f.series.GetPointScreenY(4)),
                                               Line(f.series.GetPointScreenX(5), f.series.GetPointScreenY(5))}));
    EXPECT_EQ(added, 1);
}

// Two fast lines sharing a depth slot in 3D are drawn a point at a time, taking turns with the
// canvas: each must draw the pixels it draws as the only series of its slot. (The chart handed
// them no canvas and crashed; drawn from the canvas' last position, each line joined the other's.)
TEST_F(FastLineTest, LinesSharingADepthSlotIn3DDrawAsEachAlone)
{
    struct TCase {
        const char* name;
        std::function<void(TFastLineSeries&)> change;
    };
    const TCase cases[] = {
        {"plain", [](TFastLineSeries&) {}},
        {"nulls bridged", [](TFastLineSeries& s) { s.SetTreatNulls(tnSkip); }},
        {"nulls break the line", [](TFastLineSeries& s) { s.SetTreatNulls(tnDontPaint); }},
        {"stairs", [](TFastLineSeries& s) { s.SetStairs(true); }},
        {"reduced", [](TFastLineSeries& s) { s.SetDrawAllPoints(false); }},
    };
    const TColor colors[] = {clRed, clBlue};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TChart chart;
        chart.SetBounds(0, 0, 420, 300);
        // Legend symbols in the series colours would be counted as pixels of the lines, and would
        // change when a series is switched off.
        chart.Legend()->SetVisible(false);
        chart.SetView3D(true);
        chart.BottomAxis()->SetMinMax(0, 20);
        chart.LeftAxis()->SetMinMax(0, 100);
        std::vector<TFastLineSeries*> lines;
        for (int s = 0; s < 2; ++s) {
            auto* line = AddSeriesTo<TFastLineSeries>(chart);
            // The same ZOrder puts both lines into one depth slot, which is the condition under
            // test.
            line->ZOrder = 0;
            line->SetSeriesColor(colors[s]);
            c.change(*line);
            // The first line above the second: their pixels never meet.
            for (int i = 0; i <= 20; ++i) line->AddPointXY(i, (s == 0 ? 60 : 10) + 30 * ((i * (s + 3)) % 7) / 7.0);
            // The nulls are at 7 and 8, so where nulls matter the two lines break or bridge at
            // different points, and one taking over the other's state would show.
            line->SetNull(7 + s);
            lines.push_back(line);
        }
        const std::unique_ptr<QImage> shared = chart.CreatePanelBitmap();
        ASSERT_TRUE(shared);
        for (int s = 0; s < 2; ++s) {
            // Hiding the other line gives the picture to compare with. It is shown again straight
            // after the bitmap is made, so the next round starts with both lines active. The fixed
            // axes keep the scale the same throughout.
            lines[1 - s]->SetActive(false);
            const std::unique_ptr<QImage> alone = chart.CreatePanelBitmap();
            lines[1 - s]->SetActive(true);
            ASSERT_TRUE(alone);
            const QRgb rgb = ToQColor(colors[s]).rgb();
            int inShared = 0, differing = 0;
            for (int y = 0; y < shared->height(); ++y)
                for (int x = 0; x < shared->width(); ++x) {
                    // A pixel belongs to the line only if it has exactly the series colour. The
                    // flags add up as 0 or 1: inShared counts the line's pixels in the shared
                    // picture, differing those found in just one of the two.
                    const bool a = shared->pixel(x, y) == rgb, b = alone->pixel(x, y) == rgb;
                    inShared += a;
                    differing += a != b;
                }
            // If the line were missing from both pictures, no pixel would differ either, so a
            // minimum number of pixels shows that it was drawn.
            EXPECT_GT(inShared, 100) << "series " << s;
            EXPECT_EQ(differing, 0) << "series " << s;
        }
    }
}

// ---------------------------------------------------------------- legend, margins, mouse

TEST_F(FastLineTest, LegendSymbolIsALineThroughTheMiddle)
{
    TFastLineChart f;
    f.series.SetSeriesColor(clGreen);
    // The whole recording is compared below, so it must hold nothing from the set-up. The
    // rectangle runs from 10 to 30 across and 20 to 30 down, which puts the line at y = (20 + 30)
    // / 2 = 25.
    f.chart.Recording().Clear();
    f.series.PaintLegendSymbol(0, TRect{10, 20, 30, 30});
    EXPECT_EQ(f.chart.Recording().Texts(), (std::vector<std::string>{Move(10, 25), Line(30, 25)}));
}

TEST_F(FastLineTest, MarginsGrowWithThePenWidth)
{
    // Indexed by width - 1. From width 2 on the numbers equal (width + 1) / 2 + 1 in whole
    // numbers: 3 and 4 both give 3, 5 and 6 both give 4. Width 1 stands apart with a margin of 1.
    const int expected[] = {1, 2, 3, 3, 4, 4};
    for (int width = 1; width <= 6; ++width) {
        TFastLineChart f;
        f.series.AddPointXY(0, 0);
        f.series.AddPointXY(100, 100);
        f.series.LinePen().SetWidth(width);
        // The margins come back through these variables, which start at 0 so that the result is
        // the series' own share.
        int left = 0, right = 0, top = 0, bottom = 0;
        f.series.GetHorizMargins(left, right);
        f.series.GetVertMargins(top, bottom);
        EXPECT_EQ(left, expected[width - 1]) << width;
        EXPECT_EQ(right, expected[width - 1]) << width;
        EXPECT_EQ(top, expected[width - 1]) << width;
        EXPECT_EQ(bottom, expected[width - 1]) << width;
    }
}

TEST_F(FastLineTest, SegmentsAnswerClicksWithinTheTolerance)
{
    struct TCase {
        const char* name;
        bool stairs, inverted;
        int tolerance;
        int dx, dy;  // from the middle of the segment between points 1 and 2, or from the corner
        bool atCorner;
        int expected;
    };
    // A segment answers with the index of the point it starts from, so a hit between points 1 and
    // 2 is 1 and a miss is -1. Three pixels below the line count as a hit only with a tolerance of
    // 3.
    const TCase cases[] = {
        {"on the segment", false, false, 0, 0, 0, false, 1},
        {"beside it, no tolerance", false, false, 0, 0, 3, false, -1},
        {"beside it, within tolerance", false, false, 3, 0, 3, false, 1},
        {"stairs corner", true, false, 0, 0, 0, true, 1},
        {"inverted stairs corner", true, true, 0, 0, 0, true, 1},
        {"far away", false, false, 3, 0, 60, false, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFastLineChart f(400, 3);
        for (int i = 0; i < 4; ++i) f.series.AddPointXY(i, i == 2 ? 80 : 20);
        f.series.SetStairs(c.stairs);
        f.series.SetInvertedStairs(c.inverted);
        f.series.SetClickTolerance(c.tolerance);
        f.Draw();
        const int x1 = f.series.GetPointScreenX(1), y1 = f.series.GetPointScreenY(1);
        const int x2 = f.series.GetPointScreenX(2), y2 = f.series.GetPointScreenY(2);
        int x = (x1 + x2) / 2, y = (y1 + y2) / 2;
        if (c.atCorner) {
            // Plain stairs go across at the height of point 1 and then up or down at point 2, so
            // the corner is (x2, y1). Inverted stairs change height first, at point 1, and the
            // corner is (x1, y2).
            x = c.inverted ? x1 : x2;
            y = c.inverted ? y2 : y1;
        } else if (!c.stairs) {
            // A point on the slanted segment itself.
            x = x1 + (x2 - x1) / 2;
            // Y is interpolated for the rounded x, so the click stays on the line. With points
            // (100, 200) and (201, 80), x is 150 and y is 200 - 120 * 50 / 101 = 200 - 59 = 141.
            y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
        }
        EXPECT_EQ(f.series.PointAtScreen(x + c.dx, y + c.dy), c.expected);
        // Point 2 ends one segment and starts the next; the click must answer 2, not 1. This holds
        // in every case, whatever the stairs and the tolerance.
        EXPECT_EQ(f.series.PointAtScreen(x2, y2), 2);
    }
}

}  // namespace
