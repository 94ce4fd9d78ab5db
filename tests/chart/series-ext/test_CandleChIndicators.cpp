// The candle unit's indicators: ADX, ATR and RSI against a pandas judge on random bars, the
// short sources and edge cases, compression by calendar, clock and point count, the setters'
// recalculation, the ADX's helper lines and the gallery set-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/CandleChIndicators.h"
#include "chart/series-ext/support_RefillCounting.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/SeriesGalleryPages.h"
#include "chart/series/StatChar.h"
#include "chart/series/StatCharIndicators.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/DateTime.h"
#include "platform/core/WideVectors.h"
#include "support/TestSupport.h"
#include "support/VectorState.h"

using seriestest::TTestChart;

namespace {

// The field order is relied on by the brace initialisers throughout the tests and matches the
// argument order of AddCandle: X, open, high, low, close.
struct TBar {
    double X, Open, High, Low, Close;
};

// A random walk of bars at X 0, 1, 2 ...; every 61st bar does not move at all.
std::vector<TBar> RandomBars(int count, unsigned seed)
{
    // A seed gives the same bars on each run with one standard library. The distributions may
    // differ between libraries, so tests on these bars compare two computations and do not hold
    // expected prices as constants.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> step(-2, 2), wick(0, 3);
    std::vector<TBar> bars;
    double open = 100;
    for (int i = 0; i < count; ++i) {
        const double close = open + step(generator);
        // The wicks are added outside the body, so low <= open and close <= high. Braced
        // initialisers are evaluated left to right, which settles that the upper wick is drawn
        // before the lower one.
        TBar bar{static_cast<double>(i), open, std::max(open, close) + wick(generator),
                 std::min(open, close) - wick(generator), close};
        // Bars 7, 68, 129 and so on collapse to their close. Their own range is 0, but their true
        // range need not be, since the close of the bar before can lie elsewhere.
        if (i % 61 == 7) bar.High = bar.Low = bar.Open = bar.Close;
        bars.push_back(bar);
        // The next open is moved up to 0.5 from this close. These gaps make the distance to the
        // previous close matter in the true range.
        open = close + step(generator) * 0.25;
    }
    return bars;
}

// Line name -> points (x, values...) in order.
using TJudged = std::map<std::string, std::vector<std::vector<double>>>;

// Hands the bars and the period to a Python script through a CSV file and reads its answer from a
// second one. One run returns the lines of all the indicators for that period, keyed by name. Both
// files live in a temporary directory held by `dir`, so it has to outlast the reading below.
TJudged Judge(const std::vector<TBar>& bars, double period)
{
    qbtest::TempDir dir;
    const std::string in = dir.file("bars.csv"), out = dir.file("judged.csv");
    {
        // The inner block closes the stream before the script starts; otherwise part of the bars
        // could still sit in the buffer.
        std::ofstream file(in);
        file << "x,open,high,low,close\n";
        char line[200];
        for (const TBar& b : bars) {
            // Seventeen significant digits bring a double back exactly, so the script calculates
            // from the same numbers as the chart.
            std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g,%.17g\n", b.X, b.Open, b.High, b.Low, b.Close);
            file << line;
        }
    }
    char periodText[40];
    std::snprintf(periodText, sizeof periodText, "%.17g", period);
    enginetest::Run({"/usr/bin/python3", qbtest::DataPath("chart/series-ext/financial_judge.py"), in, out, periodText});
    TJudged judged;
    std::ifstream file(out);
    // A line is a name followed by its numbers, and lines of the same name are gathered in file
    // order. For example "atr,13,2.5" would append the point {13, 2.5} to judged["atr"].
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string name, word;
        std::getline(words, name, ',');
        std::vector<double> values;
        while (std::getline(words, word, ',')) values.push_back(std::strtod(word.c_str(), nullptr));
        judged[name].push_back(values);
    }
    return judged;
}

std::vector<std::vector<double>> PointsOf(const TChartSeries& series)
{
    std::vector<std::vector<double>> points;
    for (int i = 0; i < series.PointCount(); ++i) points.push_back({series.GetXValue(i), series.GetYValue(i)});
    return points;
}

// Five numbers per bar in the order date, open, high, low, close. The judge's "compress" lines and
// the expected bars written out in the compression test must use that same order.
std::vector<std::vector<double>> BarsOf(const TOHLCSeries& series)
{
    std::vector<std::vector<double>> points;
    for (int i = 0; i < series.PointCount(); ++i)
        points.push_back({series.DateValues()->GetValueAt(i), series.OpenValues()->GetValueAt(i),
                          series.HighValues()->GetValueAt(i), series.LowValues()->GetValueAt(i),
                          series.CloseValues()->GetValueAt(i)});
    return points;
}

// Same points, every number within 1e-9 relative (1e-9 absolute near 0).
void ExpectSame(const std::string& name, const std::vector<std::vector<double>>& ours,
                const std::vector<std::vector<double>>& judge)
{
    SCOPED_TRACE(name);
    // A fatal assertion leaves this helper alone, and the calling test goes on. Comparing the
    // sizes first keeps the loops from reading past the end of the shorter list.
    ASSERT_EQ(ours.size(), judge.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(ours[i].size(), judge[i].size());
        // The allowance grows with the judge's value: 2.5e-7 for 250, but still 1e-9 for 0.001. A
        // value that is no number on either side fails the comparison.
        for (std::size_t k = 0; k < ours[i].size(); ++k)
            ASSERT_NEAR(ours[i][k], judge[i][k], 1e-9 * std::max(1.0, std::fabs(judge[i][k]))) << "point " << i;
    }
}

// unordered: the bars keep the order given, whatever their X.
TCandleSeries* CandlesIn(TCustomAxisPanel& chart, const std::vector<TBar>& bars, bool unordered = false)
{
    auto* series = new TCandleSeries(&chart);
    series->SetParentChart(&chart);
    // This has to come before the first bar: with the list's usual order the bars would be placed
    // by X as they are added.
    if (unordered) series->XValues()->SetOrder(loNone);
    for (const TBar& b : bars) series->AddCandle(b.X, b.Open, b.High, b.Low, b.Close);
    return series;
}

// An output series of the class in the chart, fed by the function from the source.
template <class S = TFastLineSeries>
S* OutputIn(TCustomAxisPanel& chart, TDuvFunction* function, TChartSeries* source)
{
    auto* output = new S(&chart);
    output->SetParentChart(&chart);
    output->SetFunction(function);
    // Attaching the source fills the output at once, so callers set period, style and alignment on
    // the function beforehand. A function whose recalculation is suspended waits for
    // ResumeRecalculation instead.
    output->SetDataSource(source);
    return output;
}

class IndicatorTest : public ::testing::Test {
protected:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }

    TCandleSeries* Candles(const std::vector<TBar>& bars) { return CandlesIn(chart, bars); }
    template <class S = TFastLineSeries>
    S* Output(TDuvFunction* function, TChartSeries* source)
    {
        return OutputIn<S>(chart, function, source);
    }
    TTestChart chart;
};

// Bars whose closes rise by one, with highs and lows around them.
std::vector<TBar> RisingBars(int n)
{
    std::vector<TBar> bars;
    // Bar 0 is 10, 12, 8, 11 and bar 1 is 11, 14, 9, 12 (open, high, low, close). The highs carry
    // an extra 0, 1 or 2 in turn, so the range of the bars is 4, 5 or 6, while closes and lows
    // rise by one each bar.
    for (int i = 0; i < n; ++i) bars.push_back({double(i), 10.0 + i, 12.0 + i + (i % 3), 8.0 + i, 11.0 + i});
    return bars;
}

}  // namespace

// ---------------------------------------------------------------- against the judge

TEST_F(IndicatorTest, AllIndicatorsMatchPandasForEveryPeriodAndAlignment)
{
    const std::vector<TBar> bars = RandomBars(500, 20261212);
    TCandleSeries* prices = Candles(bars);
    const std::pair<TFunctionPeriodAlign, const char*> aligns[] = {
        {paFirst, "first"}, {paCenter, "center"}, {paLast, "last"}};
    // The period is a double, and 14.4 makes sure that the fraction has the same effect here as in
    // the script. The script runs once per period, and all comparisons of that round draw on its
    // answer.
    for (const double period : {2.0, 3.0, 14.0, 14.4}) {
        SCOPED_TRACE(period);
        const TJudged judge = Judge(bars, period);
        std::vector<TChartSeries*> outputs;
        auto* adx = new TADXFunction;
        adx->SetPeriod(period);
        // Filling the output also fills the function's two directional lines, so the three
        // comparisons below come after this call. `at` throws when the script returned no line of
        // that name, so an absent line cannot pass for an empty one.
        TChartSeries* adxOutput = outputs.emplace_back(Output(adx, prices));
        ExpectSame("adx", PointsOf(*adxOutput), judge.at("adx"));
        ExpectSame("+DI", PointsOf(*adx->UpLine()), judge.at("plusdi"));
        ExpectSame("-DI", PointsOf(*adx->DownLine()), judge.at("minusdi"));
        auto* atr = new TATRFunction;
        atr->SetPeriod(period);
        ExpectSame("atr", PointsOf(*outputs.emplace_back(Output(atr, prices))), judge.at("atr"));
        // Three alignments times two styles make six lines per period, named like
        // "rsi_close_last". The alignment decides at which bar of the window a result is placed,
        // so the X values are what differ between them.
        for (const auto& [align, alignName] : aligns)
            for (const auto& [style, styleName] : {std::pair{rsiOpenClose, "openclose"}, std::pair{rsiClose, "close"}}) {
                auto* rsi = new TRSIFunction;
                rsi->SetPeriod(period);
                rsi->SetPeriodAlign(align);
                rsi->SetStyle(style);
                const std::string name = std::string("rsi_") + styleName + "_" + alignName;
                ExpectSame(name, PointsOf(*outputs.emplace_back(Output(rsi, prices))), judge.at(name));
            }
        auto* compress = new TCompressFunction;
        compress->SetPeriod(period);
        auto* compressed = Output<TCandleSeries>(compress, prices);
        outputs.push_back(compressed);
        ExpectSame("compress", BarsOf(*compressed), judge.at("compress"));
        // Freeing the outputs leaves the chart with the source alone, so the next period does not
        // recalculate or carry along the earlier ones.
        for (TChartSeries* output : outputs) FreeComponent(output);
    }
}

// The slid sums agree with sums taken afresh over every window, also over long runs of bars.
TEST(RSISlidingSums, EveryWindowAgreesWithAFreshSum)
{
    const std::vector<TBar> bars = RandomBars(20000, 7);
    std::vector<double> open, close;
    for (const TBar& b : bars) {
        // RSI rests on a quotient of sums, so scaling the prices by a million leaves its value the
        // same but for rounding. The sums themselves get large, which gives a running sum more
        // room to drift.
        open.push_back(b.Open * 1e6);
        close.push_back(b.Close * 1e6);
    }
    for (const TRSIStyle style : {rsiOpenClose, rsiClose})
        // Windows of up to a block of moves (513 points) and longer ones take different roads.
        for (const int points : {1, 2, 14, 333, 513, 514, 700}) {
            const TIndicatorLine slid = CalcRSI(open.data(), close.data(), 20000, points, style);
            // There is one result for each bar that ends a full window: 20000 bars and a window of
            // 14 give 19987.
            ASSERT_EQ(slid.Index.size(), std::size_t(20000 - points + 1));
            // Every 97th window is compared, which for a window of 14 means 207 of the 19987,
            // spread to the end of the run where drift would be largest.
            for (std::size_t k = 0; k < slid.Index.size(); k += 97) {
                const int e = slid.Index[k];
                // The fresh calculation sees the window's bars and nothing else, so it yields
                // exactly one value. For e = 20 and 14 points the pointers start at bar 7 and the
                // window covers bars 7 to 20.
                const TIndicatorLine fresh = CalcRSI(open.data() + e - points + 1, close.data() + e - points + 1, points,
                                                     points, style);
                ASSERT_NEAR(slid.Value[k], fresh.Value[0], 1e-12 * fresh.Value[0]) << points << " " << e;
            }
        }
}

// A move that is no finite number takes the number from the windows holding it and from no other,
// in whichever block of windows it falls (at a block's edges too), also where two finite closes
// are so far apart that their move overflows; flat stretches and windows without a fall stay 100.
// The same for a close that is no finite number in the RSI of open against close, where each
// bar's close is its own contribution.
TEST(RSISlidingSums, MovesThatAreNoNumberSpoilOnlyTheirWindows)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<TBar> bars = RandomBars(3000, 8);
    const struct {
        // Each fixture lists (bar, close) pairs that replace closes of the random walk. The opens
        // are shared by all fixtures and stay as generated.
        const char* What;
        std::vector<std::pair<int, double>> Closes;
    } fixtures[] = {
        {"clean", {}},
        {"no number in later blocks and at their edges", {{600, nan}, {1036, nan}, {1037, nan}, {2059, nan}}},
        {"infinite closes", {{525, inf}, {1549, -inf}}},
        {"finite closes whose move overflows", {{1200, 1.5e308}, {1201, -1.5e308}}},
        {"a flat stretch", {{700, 5}, {701, 5}, {702, 5}, {703, 5}, {704, 5}, {705, 5}, {706, 5}}},
    };
    std::vector<double> open;
    for (const TBar& b : bars) open.push_back(b.Open);
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.What);
        std::vector<double> close;
        for (const TBar& b : bars) close.push_back(b.Close);
        for (const auto& [at, value] : fixture.Closes) close[static_cast<std::size_t>(at)] = value;
        for (const TRSIStyle style : {rsiClose, rsiOpenClose}) {
            SCOPED_TRACE(style == rsiClose ? "close" : "open-close");
            // Bar i's contribution: its move from the bar before, or its close.
            const auto spoils = [&](int i) {
                // In the close style bar i reads close[i - 1], so i must be at least 1; the loop
                // below sees to that by starting at s + 1. Closes of 1.5e308 and -1.5e308 side by
                // side make a move of -3e308, which overflows, while the other style looks at each
                // finite close by itself and finds nothing spoiled.
                return style == rsiClose ? !std::isfinite(close[i] - close[i - 1]) : !std::isfinite(close[i]);
            };
            for (const int points : {2, 14, 333, 513}) {
                SCOPED_TRACE(points);
                const TIndicatorLine slid = CalcRSI(open.data(), close.data(), 3000, points, style);
                ASSERT_EQ(slid.Index.size(), std::size_t(3000 - points + 1));
                for (std::size_t k = 0; k < slid.Index.size(); ++k) {
                    const int e = slid.Index[k], s = e - points + 1;
                    bool spoiled = false;
                    // A window of n points holds n - 1 moves but n closes, hence the two starting
                    // points. With 14 points a close that is no number at bar 600 spoils the
                    // windows ending at bars 600 to 613 in both styles.
                    for (int i = style == rsiClose ? s + 1 : s; i <= e; ++i) spoiled |= spoils(i);
                    if (spoiled) {
                        ASSERT_TRUE(std::isnan(slid.Value[k])) << e;
                        continue;
                    }
                    // Unspoiled windows are compared with a calculation over their own bars, so a
                    // sum that still carried something from a spoiled neighbour would show up
                    // here.
                    const double fresh = CalcRSI(open.data() + s, close.data() + s, points, points, style).Value[0];
                    ASSERT_NEAR(slid.Value[k], fresh, 1e-12 * std::max(1.0, fresh)) << e;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- refills in place

namespace {

// Accepts every point, and so makes the output take its points one at a time.
struct TAcceptAll {
    bool Accept(TChartSeries*) { return true; }
};

// The points of a line as bits (X, Y, null), so that equal means bit for bit.
// The widths of lanes this processor runs: one, two and four where it has them.
std::vector<int> LaneWidths()
{
    std::vector<int> widths;
    // The widths come in ascending order, so the first entry is the one-lane version that the
    // tests take as their reference. A processor whose widest is two lanes gets 1 and 2.
    for (const int width : {1, 2, 4})
        if (width <= lanes::WidestLanes()) widths.push_back(width);
    return widths;
}

std::vector<std::array<std::uint64_t, 3>> BitsOf(const TChartSeries& series)
{
    std::vector<std::array<std::uint64_t, 3>> points;
    // Bits are compared because == would call 0.0 and -0.0 equal and would call a value that is no
    // number different from itself.
    for (int i = 0; i < series.PointCount(); ++i)
        points.push_back({std::bit_cast<std::uint64_t>(series.GetXValue(i)),
                          std::bit_cast<std::uint64_t>(series.GetYValue(i)), series.IsNullPoint(i) ? 1u : 0u});
    return points;
}

}  // namespace

// The refill writes straight into the output's lists; an output whose handler sees each point gets
// them one at a time as ever. Both give the same points, bit for bit, whatever the bars hold.
TEST_F(IndicatorTest, RefillsInPlaceGiveThePointsAddedOneAtATime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Works on its own copy of the bars and keeps the X of the replaced bar. The 0 given as X in
    // the fixtures below is therefore just a placeholder.
    const auto withBar = [](std::vector<TBar> bars, int at, TBar bar) {
        bar.X = bars[static_cast<std::size_t>(at)].X;
        bars[static_cast<std::size_t>(at)] = bar;
        return bars;
    };
    std::vector<TBar> backwards = RandomBars(80, 3);
    // X runs down from 1000 to 921. The source keeps that order, so the output has to sort every
    // point it receives.
    for (std::size_t i = 0; i < backwards.size(); ++i) backwards[i].X = 1000.0 - double(i);
    // Past the first step of results, which go straight into the lists.
    std::vector<TBar> stepBack = RandomBars(1300, 4);
    // X climbs to 999, drops to 600.5 for one bar and then goes on at 1001. The results up to
    // there can be written in order; this one belongs between 600 and 601.
    stepBack[1000].X = 600.5;
    const struct {
        const char* What;
        std::vector<TBar> Bars;
        bool Unordered = false;
    } fixtures[] = {
        {"random bars, some flat", RandomBars(300, 11)},
        {"long enough for fresh sums", RandomBars(9000, 12)},
        {"a bar whose prices are no numbers", withBar(RandomBars(120, 13), 40, {0, nan, nan, nan, nan})},
        {"an infinite close", withBar(RandomBars(120, 14), 70, {0, 5, inf, 4, inf})},
        {"an infinite high", withBar(RandomBars(120, 15), 50, {0, 5, inf, 4, 5})},
        {"fewer bars than periods", RandomBars(9, 16)},
        {"one bar", RandomBars(1, 17)},
        {"no bars", {}},
        {"X that the output sorts", backwards, true},
        {"an X that goes back, far from the first bar", stepBack, true},
    };
    struct TMaker {
        std::string Name;
        std::function<TDuvFunction*()> Make;
    };
    std::vector<TMaker> makers;
    // Five periods with one ADX, one ATR and six RSI variants each give 40 makers. Periods of 100
    // and 600 exceed many of the fixtures, so outputs without points are compared as well.
    for (const double period : {1.0, 2.0, 14.0, 100.0, 600.0}) {
        const std::string p = std::to_string(int(period));
        makers.push_back({"ADX " + p, [period] {
                              auto* f = new TADXFunction;
                              f->SetPeriod(period);
                              return static_cast<TDuvFunction*>(f);
                          }});
        makers.push_back({"ATR " + p, [period] {
                              auto* f = new TATRFunction;
                              f->SetPeriod(period);
                              return static_cast<TDuvFunction*>(f);
                          }});
        for (const TRSIStyle style : {rsiOpenClose, rsiClose})
            for (const TFunctionPeriodAlign align : {paFirst, paCenter, paLast})
                makers.push_back({"RSI " + p + " style " + std::to_string(int(style)) + " align " +
                                      std::to_string(int(align)),
                                  [period, style, align] {
                                      auto* f = new TRSIFunction;
                                      f->SetPeriod(period);
                                      f->SetStyle(style);
                                      f->SetPeriodAlign(align);
                                      return static_cast<TDuvFunction*>(f);
                                  }});
    }
    TAcceptAll accept;
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.What);
        TTestChart fresh;
        TCandleSeries* prices = CandlesIn(fresh, fixture.Bars, fixture.Unordered);
        for (const TMaker& maker : makers) {
            SCOPED_TRACE(maker.Name);
            // One maker builds both functions, so they have the same class and settings and differ
            // in nothing but the road their points take.
            TDuvFunction* inPlace = maker.Make();
            TDuvFunction* oneByOne = maker.Make();
            auto* slow = new TFastLineSeries(&fresh);
            // The handler is in place before the source is attached, so even the first fill goes
            // point by point.
            slow->OnBeforeAdd = TSeriesOnBeforeAdd(&accept, &TAcceptAll::Accept);
            // The ADX writes to three series. Without handlers on its two own lines these would
            // take the same road in both functions, and comparing them would show nothing.
            auto* adx = dynamic_cast<TADXFunction*>(oneByOne);
            if (adx)
                for (TChartSeries* line : {adx->UpLine(), adx->DownLine()})
                    line->OnBeforeAdd = TSeriesOnBeforeAdd(&accept, &TAcceptAll::Accept);
            slow->SetParentChart(&fresh);
            slow->SetFunction(oneByOne);
            slow->SetDataSource(prices);
            TChartSeries* fast = OutputIn(fresh, inPlace, prices);
            // Twice: the second refill goes into the storage the first left.
            for (int refill = 0; refill < 2; ++refill) {
                if (refill == 1) {
                    // Just the fast output is cleared and filled again. The slow one keeps the
                    // points of its first fill and serves as the reference for both rounds.
                    fast->ClearPoints();
                    inPlace->Recalculate();
                }
                EXPECT_EQ(BitsOf(*fast), BitsOf(*slow)) << "refill " << refill;
                if (adx) {
                    // The cast holds because both functions came from the same maker: if oneByOne
                    // is an ADX, inPlace is one too.
                    auto& theirs = *static_cast<TADXFunction*>(inPlace);
                    EXPECT_EQ(BitsOf(*theirs.UpLine()), BitsOf(*adx->UpLine()));
                    EXPECT_EQ(BitsOf(*theirs.DownLine()), BitsOf(*adx->DownLine()));
                }
            }
            FreeComponent(fast);
            FreeComponent(slow);
        }
    }
}

namespace {

// Every value of every list of a line, each point's own colour and its label: equal means the
// same points bit for bit.
struct TLineContents {
    std::vector<std::vector<std::uint64_t>> Lists;
    std::vector<TColor> Colors;
    std::vector<std::string> Labels;
    bool operator==(const TLineContents&) const = default;
};

TLineContents ContentsOf(const TChartSeries& line)
{
    TLineContents contents;
    // All value lists are walked, not just X and Y, so for price bars the open, high and low are
    // compared as well.
    for (int l = 0; l < line.ValueLists().Count(); ++l) {
        const TChartValueList* list = line.ValueLists()[l];
        std::vector<std::uint64_t>& bits = contents.Lists.emplace_back();
        for (int i = 0; i < list->Count(); ++i) bits.push_back(std::bit_cast<std::uint64_t>(list->GetValueAt(i)));
    }
    for (int i = 0; i < line.PointCount(); ++i) {
        contents.Colors.push_back(line.StoredPointColor(i));
        contents.Labels.push_back(line.Labels().GetLabelText(i));
    }
    return contents;
}

// GoogleTest picks this function up when it reports a failed comparison. It prints a short "60
// points" instead of every bit of both lines.
void PrintTo(const TLineContents& contents, std::ostream* out)
{
    *out << (contents.Lists.empty() ? 0 : contents.Lists[0].size()) << " points";
}

// The lines a function fills: its output and the series it owns.
std::vector<TChartSeries*> LinesOf(TDuvFunction& function)
{
    // The output comes first, then the series among the function's components in their own order.
    // Two functions of one class give the same order, which lets the test pair their lines by
    // index.
    std::vector<TChartSeries*> lines{function.OutputSeries()};
    for (int i = 0; i < function.ComponentCount(); ++i)
        if (auto* line = dynamic_cast<TChartSeries*>(function.Components(i))) lines.push_back(line);
    return lines;
}

// The functions of the financial galleries and the moving functions they build on.
std::vector<const TClassInfo*> FinancialAndMovingFunctions()
{
    std::vector<const TClassInfo*> classes;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType& type = *types.TypeAt(i);
        const TClassInfo* cls = type.FunctionClass;
        // Gallery entries without a function are passed over, and a function listed under several
        // entries is taken once.
        if (!cls || std::find(classes.begin(), classes.end(), cls) != classes.end()) continue;
        // The gallery page is a pointer that can be null, so it is tested before its text is
        // compared.
        const bool financialPage = type.GalleryPage && *type.GalleryPage == SeriesGalleryFinancial;
        if (financialPage || cls->InheritsFrom(TFinancialFunction::StaticClass()) ||
            cls->InheritsFrom(TDuvMovingFunction::StaticClass()) || cls->InheritsFrom(TExpMovAveFunction::StaticClass()))
            classes.push_back(cls);
    }
    return classes;
}

}  // namespace

// Every function of the financial galleries and every moving function fills its lines in one
// batch; a line whose handler sees each point takes them one at a time. Both roads give the same
// points, colours and labels, bit for bit, whatever the source holds, whatever the period and
// whether the output is a line or price bars (which the compression fills).
TEST_F(IndicatorTest, EveryFinancialAndMovingFunctionFillsInBulkWhatItAddsOneAtATime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<TBar> withNaN = RandomBars(60, 41);
    withNaN[30] = {withNaN[30].X, nan, nan, nan, nan};
    std::vector<TBar> backwards = RandomBars(60, 42);
    // X runs down from 500 to 441, so that the output has to put the points in order.
    for (std::size_t i = 0; i < backwards.size(); ++i) backwards[i].X = 500.0 - double(i);
    const struct {
        const char* What;
        std::vector<TBar> Bars;
        bool Unordered = false, Nulls = false, Labelled = false;
    } fixtures[] = {
        {"random bars, some flat", RandomBars(60, 40)},
        {"a bar whose prices are no numbers", withNaN},
        {"null points", RandomBars(60, 43), false, true},
        {"labelled bars", RandomBars(60, 46), false, false, true},
        {"X that the output sorts", backwards, true},
        {"one bar", RandomBars(1, 44)},
        {"no bars", {}},
    };
    const std::pair<const char*, const TClassInfo*> outputClasses[] = {{"a line", &TFastLineSeries::StaticClass()},
                                                                       {"price bars", &TCandleSeries::StaticClass()}};
    // The classes come from the registered gallery types, so a new financial or moving function is
    // covered without a change here. The loop below guards the other way: if a known class dropped
    // out of the list, the test would otherwise pass by testing less.
    const std::vector<const TClassInfo*> classes = FinancialAndMovingFunctions();
    // Some of every kind the walk is to cover.
    for (const TClassInfo* cls : {&TMACDFunction::StaticClass(), &TGatorFunction::StaticClass(), &TOBVFunction::StaticClass(),
                                  &TADXFunction::StaticClass(), &TMovingAverageFunction::StaticClass(),
                                  &TCompressFunction::StaticClass()})
        EXPECT_NE(std::find(classes.begin(), classes.end(), cls), classes.end()) << cls->Name();
    TAcceptAll accept;
    std::mt19937 generator(45);
    std::uniform_real_distribution<double> volume(100, 5000);
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.What);
        TTestChart fresh;
        TCandleSeries* prices = CandlesIn(fresh, fixture.Bars, fixture.Unordered);
        // Colour clNone makes a bar null. In 60 bars these are 5, 16, 27, 38 and 49, so windows
        // with and without a null both occur.
        if (fixture.Nulls)
            for (int i = 5; i < prices->PointCount(); i += 11) prices->SetPointColor(i, clNone);
        // Labels go on bars 1, 4, 7 and so on, leaving unlabelled bars between them: a bulk fill
        // has to keep each label with its own point.
        if (fixture.Labelled)
            for (int i = 1; i < prices->PointCount(); i += 3) prices->Labels().SetLabelText(i, "bar " + std::to_string(i));
        auto* volumes = dynamic_cast<TChartSeries*>(VolumeBarClass().Create(&fresh));
        ASSERT_NE(volumes, nullptr);
        volumes->SetParentChart(&fresh);
        // One volume series serves both roads, so the random volumes are drawn once per fixture
        // and cannot cause a difference between them.
        for (const TBar& b : fixture.Bars) volumes->AddPointXY(b.X, std::round(volume(generator)));
        for (const TClassInfo* cls : classes) {
            for (const auto& [outputName, outputClass] : outputClasses) {
                // Zero and one test the lower end, and 200 is longer than any of the sources,
                // which have at most 60 bars.
                for (const double period : {0.0, 1.0, 2.0, 5.0, 13.0, 200.0}) {
                    SCOPED_TRACE(std::string(cls->Name()) + " into " + outputName + ", period " + std::to_string(period));
                    TChartSeries* outputs[2] = {};
                    TDuvFunction* functions[2] = {};
                    for (int road = 0; road < 2; ++road) {
                        auto* function = dynamic_cast<TDuvFunction*>(cls->Create());
                        ASSERT_NE(function, nullptr);
                        // Suspended until everything is set, because the source, the volume and
                        // the period could each start a fill. On the second road such an early
                        // fill would also run before the handlers are attached.
                        function->SuspendRecalculation();
                        functions[road] = function;
                        auto* output = dynamic_cast<TChartSeries*>(outputClass->Create(&fresh));
                        ASSERT_NE(output, nullptr);
                        output->SetParentChart(&fresh);
                        output->SetFunction(function);
                        output->SetDataSource(prices);
                        outputs[road] = output;
                        if (auto* linked = dynamic_cast<TVolumeLinkedFunction*>(function)) linked->SetVolume(volumes);
                        function->SetPeriod(period);
                        // The second road: every line's handler sees each point.
                        if (road == 1)
                            for (TChartSeries* line : LinesOf(*function))
                                line->OnBeforeAdd = TSeriesOnBeforeAdd(&accept, &TAcceptAll::Accept);
                        // The one fill being compared happens here, with the same settings on both
                        // roads and the handlers as the sole difference.
                        function->ResumeRecalculation();
                    }
                    const std::vector<TChartSeries*> bulk = LinesOf(*functions[0]), oneByOne = LinesOf(*functions[1]);
                    // The loop below uses one index for both vectors, so they must be equally
                    // long.
                    ASSERT_EQ(bulk.size(), oneByOne.size());
                    for (std::size_t l = 0; l < bulk.size(); ++l)
                        EXPECT_EQ(ContentsOf(*bulk[l]), ContentsOf(*oneByOne[l])) << "line " << l;
                    for (TChartSeries* output : outputs) FreeComponent(output);
                }
            }
        }
    }
}

// A refill whose output cannot grow one of its lists fails and leaves the output empty, also when
// a handler sees each point (every list gets its room before the first point): no list
// keeps entries the refill reserved and never wrote, and all are as long as each other.
TEST_F(IndicatorTest, ARefillThatCannotGrowALineLeavesItsListsEmptyAndOfOneLength)
{
    const std::vector<TBar> bars = RandomBars(300, 21);
    auto* prices = new TCandleSeries(&chart);
    prices->SetParentChart(&chart);
    for (const TBar& b : bars) prices->AddCandle(b.X, b.Open, b.High, b.Low, b.Close);
    const struct {
        const char* Name;
        std::function<TDuvFunction*()> Make;
        int Line;  // 0 the output, 1 the up line, 2 the down line
    } cases[] = {
        {"ATR", [] { return new TATRFunction; }, 0},
        {"RSI", [] { return new TRSIFunction; }, 0},
        {"ADX", [] { return new TADXFunction; }, 0},
        {"ADX up line", [] { return new TADXFunction; }, 1},
        {"ADX down line", [] { return new TADXFunction; }, 2},
    };
    TAcceptAll accept;
    for (const auto& c : cases) {
        for (const bool handled : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (handled ? ", a handler sees each point" : ""));
            TDuvFunction* function = c.Make();
            // Without this, attaching the source would fill the lines before the capped list is in
            // place, and nothing would fail.
            function->SuspendRecalculation();
            auto* output = OutputIn(chart, function, prices);
            auto* adx = dynamic_cast<TADXFunction*>(function);
            TChartSeries* lines[] = {output, adx ? adx->UpLine() : nullptr, adx ? adx->DownLine() : nullptr};
            for (TChartSeries* line : lines)
                if (line && handled) line->OnBeforeAdd = TSeriesOnBeforeAdd(&accept, &TAcceptAll::Accept);
            // The list goes in last, after the lines and handlers are ready, so the resumed
            // recalculation is the first fill to meet it. The 300 bars yield far more than 10
            // results on each of these lines, so room for them cannot be had.
            new seriestest::TCappedList(lines[c.Line], 10);
            EXPECT_THROW(function->ResumeRecalculation(), std::bad_alloc);
            for (TChartSeries* line : lines) {
                if (!line) continue;
                EXPECT_EQ(line->PointCount(), 0);
                // The lists are counted one by one because PointCount gives a single number and
                // would not show one list longer than the others.
                for (int i = 0; i < line->ValueLists().Count(); ++i) EXPECT_EQ(line->ValueLists()[i]->Count(), 0);
            }
            FreeComponent(output);
        }
    }
}

// The indicators over many bars against their formulas taken literally in long double: the
// rearranged arithmetic (decays four bars a step, sums that slide, quotients of the unscaled sums)
// stays within rounding of them.
TEST(IndicatorAccuracy, EveryIndicatorStaysWithinRoundingOfALongDoubleReference)
{
    using Real = long double;
    // The run is long so that errors which build up from bar to bar, as in the decays and the
    // sliding sums, have time to become visible.
    const std::vector<TBar> bars = RandomBars(200000, 31);
    const int n = static_cast<int>(bars.size());
    std::vector<double> open, high, low, close;
    for (const TBar& b : bars) {
        open.push_back(b.Open);
        high.push_back(b.High);
        low.push_back(b.Low);
        close.push_back(b.Close);
    }
    // Prices are widened before they are subtracted, so the reference does not inherit rounding
    // from double. It reads the close before bar i and needs i >= 1; the ATR loop treats bar 0
    // apart, as high less low.
    const auto trueRange = [&](int i) -> Real {
        return std::max({Real(high[i]) - low[i], std::fabs(Real(high[i]) - close[i - 1]),
                         std::fabs(Real(low[i]) - close[i - 1])});
    };
    const auto expectNear = [](const TIndicatorLine& ours, const std::vector<std::pair<int, Real>>& reference) {
        ASSERT_EQ(ours.Value.size(), reference.size());
        double worst = 0;
        for (std::size_t k = 0; k < reference.size(); ++k) {
            ASSERT_EQ(ours.Index[k], reference[k].first);
            const Real r = reference[k].second;
            // The error is relative, but absolute for values below 1, so that results near 0 do
            // not blow it up. The worst one is kept and checked after the loop, giving one message
            // per line of results.
            worst = std::max(worst, static_cast<double>(std::fabs(ours.Value[k] - r) / std::max<Real>(1, std::fabs(r))));
        }
        EXPECT_LT(worst, 1e-12);
    };
    for (const double period : {2.0, 14.0, 14.5, 100.0}) {
        SCOPED_TRACE(period);
        // Two numbers are in play: p, a whole count of bars, decides where results start, while
        // the period keeps its fraction and is used as divisor and weight. The period 14.5 tells
        // the two apart.
        const int p = static_cast<int>(IndicatorPoints(period));
        {
            std::vector<std::pair<int, Real>> reference;
            Real s = 0;
            for (int k = 0; k < n; ++k) {
                const Real tr = k == 0 ? Real(high[0]) - low[0] : trueRange(k);
                // The first p true ranges are summed, and the last of them gives the first result.
                // With period 2 and true ranges 4, 5, 6 the sum starts at 4, bar 1 gives (4 + 5) /
                // 2 = 4.5 and bar 2 gives (1 * 4.5 + 6) / 2 = 5.25.
                if (k < p - 1) {
                    s += tr;
                    continue;
                }
                // From the second result on, s holds an average and is weighted with period - 1
                // before the new range joins. At k = p - 1 it is still the plain sum and must not
                // be weighted.
                if (k > p - 1) s = (period - 1) * s;
                s = (s + tr) / period;
                reference.emplace_back(k, s);
            }
            SCOPED_TRACE("ATR");
            expectNear(CalcATR(high.data(), low.data(), close.data(), n, period), reference);
        }
        {
            std::vector<std::pair<int, Real>> up, down, adx;
            Real sTR = 0, sPlus = 0, sMinus = 0, value = 0;
            for (int k = 1; k < n; ++k) {
                const Real upMove = Real(high[k]) - high[k - 1], downMove = Real(low[k - 1]) - low[k];
                // Just the larger of the two moves counts, and a tie counts for neither. A high up
                // by 3 with a low down by 1 gives plus 3 and minus 0; when both moves are negative
                // both are 0.
                const Real plus = downMove >= upMove ? 0 : std::max<Real>(upMove, 0);
                const Real minus = upMove >= downMove ? 0 : std::max<Real>(downMove, 0);
                // Bars 1 to p are summed; bar 0 has no bar before it and is left out. After that
                // each sum loses its period-th part and gains the new value: 140 with period 14
                // and a true range of 12 becomes 140 - 10 + 12 = 142.
                if (k <= p) {
                    sTR += trueRange(k);
                    sPlus += plus;
                    sMinus += minus;
                } else {
                    sTR = sTR - sTR / period + trueRange(k);
                    sPlus = sPlus - sPlus / period + plus;
                    sMinus = sMinus - sMinus / period + minus;
                }
                if (k < p) continue;
                // A true range sum of 0 means prices that did not move; both lines are then set to
                // 0, which avoids dividing by zero.
                const Real a = sTR == 0 ? 0 : 100 * sPlus / sTR, b = sTR == 0 ? 0 : 100 * sMinus / sTR;
                up.emplace_back(k, a);
                down.emplace_back(k, b);
                const Real dx = a + b == 0 ? 0 : std::fabs(a - b) * 100 / (a + b);
                // The ADX needs p - 1 index values before its first result. For p = 14 those are
                // bars 14 to 26: the first 12 are added up, bar 26 completes the mean over 13, and
                // from bar 27 on the value is smoothed with weight period - 1.
                if (k < 2 * p - 2) {
                    value += dx;
                    continue;
                }
                value = k == 2 * p - 2 ? (value + dx) / (period - 1) : (dx + (period - 1) * value) / period;
                adx.emplace_back(k, value);
            }
            const TADXResult ours = CalcADX(high.data(), low.data(), close.data(), n, period);
            SCOPED_TRACE("ADX");
            expectNear(ours.Up, up);
            expectNear(ours.Down, down);
            expectNear(ours.ADX, adx);
        }
        for (const TRSIStyle style : {rsiOpenClose, rsiClose}) {
            std::vector<std::pair<int, Real>> reference;
            for (int e = p - 1; e < n; ++e) {
                Real gains = 0, losses = 0;
                // In the close style the first bar of the window serves as the base of the first
                // move, so summing starts one bar later. In the other style each close counts
                // whole, as a loss where the open is above it and as a gain otherwise.
                for (int j = e - p + 1 + (style == rsiClose ? 1 : 0); j <= e; ++j) {
                    if (style == rsiClose) {
                        const Real d = Real(close[j]) - close[j - 1];
                        (d >= 0 ? gains : losses) += std::fabs(d);
                    } else {
                        (open[j] > close[j] ? losses : gains) += close[j];
                    }
                }
                // Gains of 3 against losses of 1 give 100 - 100 / (3 + 1) = 75. A window without
                // losses is set to 100 instead of dividing by zero.
                gains /= p;
                losses /= p;
                reference.emplace_back(
                    e, losses == 0 ? 100 : std::clamp<Real>(100 - 100 / (std::fabs(gains / losses) + 1), 0, 100));
            }
            SCOPED_TRACE(style == rsiClose ? "RSI close" : "RSI open-close");
            expectNear(CalcRSI(open.data(), close.data(), n, p, style), reference);
        }
    }
}

// The ADX and the ATR give the same numbers, bit for bit, at every width of lanes, and a refill
// straight into the lines (at the widest) gives them at their bars' X, whatever the bars hold:
// flat runs, prices that are no number or infinite, moves past the largest number and moves so
// small that 100 / true range overflows (the directional lines then take the quotients as they
// are, and still have numbers).
TEST_F(IndicatorTest, EveryWidthOfLanesGivesTheSameADXAndATR)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<TBar> spoilt = RandomBars(1500, 61);
    // Each bad price sits hundreds of bars from the next, at 300, 700 and 1100, and touches a
    // different column: close, high and low.
    spoilt[300].Close = nan;
    spoilt[700].High = inf;
    spoilt[1100].Low = -inf;
    std::vector<TBar> huge = RandomBars(1500, 62), tiny = RandomBars(1500, 63);
    for (std::size_t i = 0; i < huge.size(); ++i) {
        const double sign = i % 2 ? 1 : -1;
        // On odd bars high less low is 1.8e308, just past the largest double of about 1.798e308,
        // so it overflows upwards. On even bars the signs are swapped and it overflows downwards.
        huge[i].High = sign * 0.9e308;
        huge[i].Low = -sign * 0.9e308;
        huge[i].Close = sign * 0.5e308;
    }
    // Each bar a few steps of the smallest number from 0.
    for (std::size_t i = 0; i < tiny.size(); ++i) {
        // High, low and close are whole multiples of the smallest positive double. True ranges,
        // and the sums of them, stay so small that 100 divided by them is infinite, though the
        // quotients of the sums themselves are ordinary numbers.
        const double step = std::numeric_limits<double>::denorm_min(), at = double(i % 5);
        tiny[i] = {tiny[i].X, at * step, (at + 2) * step, at * step, (at + 1) * step};
    }
    const struct {
        const char* What;
        std::vector<TBar> Bars;
        // Marks the fixtures whose results must all be finite numbers. For the others the test
        // checks agreement between the roads and makes no claim about the values.
        bool Finite = false;
    } fixtures[] = {{"random bars, some flat", RandomBars(1500, 60), true},
                    {"prices that are no number or infinite", spoilt},
                    {"moves past the largest number", huge},
                    {"moves whose reciprocal overflows", tiny, true},
                    {"a few bars", RandomBars(9, 64), true}};
    // (X, Y, null) of each point: X is the bar's index (the fixtures' X), a value that is no
    // number a null point, whose Y is not compared.
    using TBits = std::vector<std::array<std::uint64_t, 3>>;
    // Brings a calculated line into the form BitsOf gives for a series. The index can stand for X
    // because RandomBars numbers its bars from 0, so both sides hold the same double.
    const auto arrays = [](const TIndicatorLine& line) {
        TBits bits;
        for (std::size_t i = 0; i < line.Value.size(); ++i) {
            const bool none = std::isnan(line.Value[i]);
            bits.push_back({std::bit_cast<std::uint64_t>(double(line.Index[i])),
                            none ? 0 : std::bit_cast<std::uint64_t>(line.Value[i]), none ? 1u : 0u});
        }
        return bits;
    };
    const auto points = [](const TChartSeries& series) {
        TBits bits = BitsOf(series);
        for (auto& point : bits)
            if (point[2] != 0) point[1] = 0;
        return bits;
    };
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.What);
        std::array<std::vector<double>, 3> hlc;
        // The columns are high, low and close, in the order in which the calculations take them.
        for (const TBar& b : fixture.Bars)
            for (std::size_t c = 0; c < 3; ++c) hlc[c].push_back(c == 0 ? b.High : c == 1 ? b.Low : b.Close);
        const int n = static_cast<int>(fixture.Bars.size());
        for (const double period : {2.0, 3.0, 14.0, 14.5, 100.0}) {
            SCOPED_TRACE(testing::Message() << "period " << period);
            // The ADX's three lines and the ATR at each width.
            std::vector<std::vector<TBits>> widths;
            for (const int width : LaneWidths()) {
                SCOPED_TRACE(testing::Message() << "width " << width);
                std::vector<TBits> lines;
                const TADXResult adx = CalcADXOfWidth(width, hlc[0].data(), hlc[1].data(), hlc[2].data(), n, period);
                // Up, down, ADX and then the ATR: the refilled lines further down are gathered in
                // the same order, because the two lists are compared as wholes.
                for (const TIndicatorLine* line : {&adx.Up, &adx.Down, &adx.ADX}) lines.push_back(arrays(*line));
                lines.push_back(arrays(CalcATROfWidth(width, hlc[0].data(), hlc[1].data(), hlc[2].data(), n, period)));
                widths.push_back(lines);
                // The result is stored first, so the front exists even in the first round, where
                // width 1 is compared with itself. Later widths are measured against that one-lane
                // result.
                EXPECT_EQ(lines, widths.front());
            }
            TTestChart fresh;
            TCandleSeries* prices = CandlesIn(fresh, fixture.Bars);
            auto* adxFunction = new TADXFunction;
            adxFunction->SetPeriod(period);
            auto* atrFunction = new TATRFunction;
            atrFunction->SetPeriod(period);
            // These calls fill the lines through the functions. Afterwards the points must match
            // the bare calculation, which ties the filling code to the arithmetic tested above.
            const TChartSeries* adxLine = OutputIn(fresh, adxFunction, prices);
            const TChartSeries* atrLine = OutputIn(fresh, atrFunction, prices);
            const TChartSeries* lines[] = {adxFunction->UpLine(), adxFunction->DownLine(), adxLine, atrLine};
            std::vector<TBits> refilled;
            for (const TChartSeries* line : lines) refilled.push_back(points(*line));
            EXPECT_EQ(refilled, widths.front());
            if (!fixture.Finite) continue;
            for (const TBits& line : widths.front())
                for (const auto& point : line)
                    ASSERT_TRUE(point[2] == 0 && std::isfinite(std::bit_cast<double>(point[1])));
        }
    }
}

// The RSI's loops give the same numbers, bit for bit, at every width of lanes, whatever the window
// and whatever the closes hold: flat runs, a close that is no number or infinite, and moves so
// large that their sums pass the largest number (a window gets a number all the same, on either
// road: only a close that is no finite number spoils one).
TEST(IndicatorVectors, EveryWidthOfLanesGivesTheSameRSI)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const auto columns = [](const std::vector<TBar>& bars) {
        std::array<std::vector<double>, 2> openClose;
        for (const TBar& b : bars) {
            openClose[0].push_back(b.Open);
            openClose[1].push_back(b.Close);
        }
        return openClose;
    };
    std::vector<TBar> huge = RandomBars(700, 41);
    // Closes alternate between 0.4e308 and -0.4e308, so each move is 0.8e308 and still finite,
    // while three of them already sum to 2.4e308 and overflow. Open and close are equal, so in the
    // open-close style no bar counts as a loss.
    for (std::size_t i = 0; i < huge.size(); ++i) huge[i].Close = huge[i].Open = (i % 2 ? 1 : -1) * 0.4e308;
    std::vector<TBar> spoilt = RandomBars(1500, 42);
    spoilt[300].Close = nan;
    // A close that is no number is followed directly by an infinite one, so some windows hold both
    // and others just one of them.
    spoilt[301].Close = inf;
    spoilt[900].Close = -inf;
    const struct {
        const char* What;
        std::vector<TBar> Bars;
    } fixtures[] = {{"random bars, some flat", RandomBars(3000, 43)}, {"sums past the largest number", huge},
                    {"closes that are no finite number", spoilt}, {"a few bars", RandomBars(7, 44)}};
    struct TResult {
        std::vector<int> Index;
        std::vector<std::uint64_t> Bits;
        bool operator==(const TResult&) const = default;
    };
    const auto run = [](int width, const std::array<std::vector<double>, 2>& openClose, int points, TRSIStyle style) {
        const TIndicatorLine line = CalcRSIOfWidth(width, openClose[0].data(), openClose[1].data(),
                                                   static_cast<int>(openClose[1].size()), points, style);
        TResult result{line.Index, {}};
        for (const double v : line.Value) result.Bits.push_back(std::bit_cast<std::uint64_t>(v));
        return result;
    };
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.What);
        const auto openClose = columns(fixture.Bars);
        // The sizes sit around powers of two and their neighbours, where blocks and lanes end. In
        // the close style 513 points hold 512 moves and 514 hold 513, which puts them on different
        // roads. Sizes above the seven bars of the last fixture check windows that do not fit.
        for (const int points : {1, 2, 3, 5, 14, 64, 65, 255, 256, 257, 258, 300, 511, 512, 513, 514, 600})
            for (const TRSIStyle style : {rsiOpenClose, rsiClose}) {
                SCOPED_TRACE(testing::Message() << "points " << points << " style " << int(style));
                const TResult one = run(1, openClose, points, style);
                for (const int width : LaneWidths()) EXPECT_EQ(run(width, openClose, points, style), one) << width;
                // Every window has a number, on either road (the block road up to 512 moves, the
                // sliding one past it).
                if (std::string(fixture.What) == "sums past the largest number") {
                    // The position of the first value that is not finite is compared with the
                    // length. When all are finite, find_if returns the end and the two agree; when
                    // not, the message shows which window failed.
                    const auto noNumber = std::find_if(one.Bits.begin(), one.Bits.end(), [](std::uint64_t bits) {
                        return !std::isfinite(std::bit_cast<double>(bits));
                    });
                    EXPECT_EQ(noNumber - one.Bits.begin(), one.Bits.end() - one.Bits.begin());
                }
            }
    }
}

// Every step of the indicators' loops gives, at every width of lanes, the bits of its formula
// taken one value at a time, on lengths that end inside and at the ends of the lanes and of the
// blocks, over values that take every choice of the formulas: zeros of both signs, ties, numbers
// so small that their reciprocal overflows (either way), infinities and values that are no number.
TEST(IndicatorVectors, EveryStepGivesTheBitsOfItsFormulaAtEveryWidth)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double awkward[] = {0.0, -0.0, 1.0, -1.0, 2.5, 100.0, 1e308, -1e308, tiny, -tiny, inf, -inf, nan};
    std::mt19937 generator(71);
    // There are 13 awkward values, so k runs from 0 to 25 and the upper half of that range falls
    // through to the small numbers.
    std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(awkward)) - 1);
    std::uniform_int_distribution<int> small(-2, 2);
    // Half of the values awkward, the others small whole numbers, so that ties are common.
    const auto column = [&] {
        // The length has to cover the farthest read below: windows of 4 pairs with 513 results
        // read the pair at 2 * (5 + 512), so index 1035. Raise it together with the largest n or
        // window.
        std::vector<double> values(1200);
        for (double& v : values) {
            const int k = pick(generator);
            v = k < static_cast<int>(std::size(awkward)) ? awkward[k] : small(generator);
        }
        return values;
    };
    const std::vector<double> a = column(), b = column(), c = column();
    std::vector<double> rises(a.size()), none(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // These columns are masks as lane comparisons produce them, all bits set or all clear. A
        // full mask read as a double is no number, so or-ing `none` into a result replaces it by
        // one, while a clear mask leaves the result as it is.
        rises[i] = std::bit_cast<double>(pick(generator) % 2 ? ~std::uint64_t(0) : 0);
        none[i] = std::bit_cast<double>(pick(generator) % 5 == 0 ? ~std::uint64_t(0) : 0);
    }
    using TBits = std::vector<std::uint64_t>;
    const auto bits = [](const std::vector<double>& values) {
        TBits result;
        for (const double v : values) result.push_back(std::bit_cast<std::uint64_t>(v));
        return result;
    };
    const auto trueRange = [](double h, double l, double previous) {
        // The nesting and the order of the arguments belong to the formula. std::max returns its
        // first argument when either one is no number, so swapping operands would change which
        // awkward inputs reach the result.
        return std::max(std::max(h - l, std::fabs(h - previous)), std::fabs(l - previous));
    };
    const auto rsiOf = [](double gains, double losses) {
        if (losses == 0) return 100.0;
        // The clamping is spelled out as comparisons that are false for a value that is no number,
        // so such a value passes through unchanged. Gains 3 and losses 1 give 75.
        const double rsi = 100 - 100 / (std::fabs(gains / losses) + 1), atLeast0 = 0 > rsi ? 0 : rsi;
        return atLeast0 > 100 ? 100 : atLeast0;
    };
    const auto closeRSI = [](double net, double sum, bool rise) {
        // The same index from the net move and the sum of absolute moves. Gains 3 and losses 1
        // make net 2 and sum 4, so 50 + 50 * 2 / 4 = 75. `rise` forces 100 for a window without a
        // fall, which also covers a sum of 0.
        const double rsi = 50 + 50 * (net / sum), atLeast0 = 0 > rsi ? 0 : rsi;
        return rise ? 100 : atLeast0 > 100 ? 100 : atLeast0;
    };
    for (const int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 255, 256, 257, 511, 512, 513})
        for (const int width : LaneWidths()) {
            SCOPED_TRACE(testing::Message() << n << " values, width " << width);
            const auto size = static_cast<std::size_t>(n);
            std::vector<double> x(size), y(size), z(size), ex(size), ey(size), ez(size);

            // The range starts at bar 1, because bar 0 has no previous close. Result j therefore
            // belongs to bar j + 1 and uses close c[j]. The last number before the output is a
            // factor applied to each true range.
            TrueRangesOfWidth(width, a.data(), b.data(), c.data(), 1, n, 0.25, x.data());
            for (int j = 0; j < n; ++j) ex[j] = trueRange(a[j + 1], b[j + 1], c[j]) * 0.25;
            EXPECT_EQ(bits(x), bits(ex)) << "true ranges";

            DirectionalBarsOfWidth(width, a.data(), b.data(), c.data(), 1, n, x.data(), y.data(), z.data());
            for (int j = 0; j < n; ++j) {
                const int i = j + 1;
                const double up = a[i] - a[i - 1], down = b[i - 1] - b[i];
                ex[j] = trueRange(a[i], b[i], c[i - 1]);
                // The move stands first in std::max, so a move that is no number is kept and not
                // turned into 0. The comparison before it is false in that case and lets it
                // through.
                ey[j] = down >= up ? 0 : std::max(up, 0.0);
                ez[j] = up >= down ? 0 : std::max(down, 0.0);
            }
            EXPECT_EQ(bits(x), bits(ex)) << "directional bars: true range";
            EXPECT_EQ(bits(y), bits(ey)) << "directional bars: plus";
            EXPECT_EQ(bits(z), bits(ez)) << "directional bars: minus";

            PercentagesOfWidth(width, a.data(), b.data(), x.data(), n);
            // Multiplying before dividing is part of what is checked, since a[j] * (100 / b[j])
            // can round differently. A divisor of either zero gives 0.
            for (int j = 0; j < n; ++j) ex[j] = b[j] == 0 ? 0 : a[j] * 100 / b[j];
            EXPECT_EQ(bits(x), bits(ex)) << "percentages";

            const bool overflows = DirectionalIndexesOfWidth(width, a.data(), b.data(), c.data(), x.data(), y.data(),
                                                             z.data(), n);
            bool overflowed = false;
            for (int j = 0; j < n; ++j) {
                // One reciprocal of the true range serves both lines, and the return value reports
                // whether any reciprocal became infinite. A divisor of 0 is no overflow: its
                // reciprocal is taken as 0.
                const double r = a[j] == 0 ? 0 : 100 / a[j], sum = b[j] + c[j];
                overflowed |= std::isinf(r);
                ex[j] = b[j] * r;
                ey[j] = c[j] * r;
                // The index comes from the sums b and c themselves and not from the two lines, so
                // an overflowed reciprocal does not reach it.
                ez[j] = a[j] == 0 || sum == 0 ? 0 : std::fabs(b[j] - c[j]) * 100 / sum;
            }
            EXPECT_EQ(overflows, overflowed) << "directional indexes: overflow";
            EXPECT_EQ(bits(x), bits(ex)) << "directional indexes: up";
            EXPECT_EQ(bits(y), bits(ey)) << "directional indexes: down";
            EXPECT_EQ(bits(z), bits(ez)) << "directional indexes: dx";
            // The only reciprocal that overflows, downwards, at any place of the lanes.
            for (int at = 0; at < n && at < 9; ++at) {
                std::vector<double> ranges(size, 1.0);
                // 100 / -tiny is minus infinity, and the other ranges of 1.0 cannot overflow.
                // Moving this one value through places 0 to 8 puts it in each lane of two
                // four-wide steps and in the remainder behind them.
                ranges[at] = -tiny;
                EXPECT_TRUE(DirectionalIndexesOfWidth(width, ranges.data(), b.data(), c.data(), x.data(), y.data(),
                                                      z.data(), n))
                    << "overflow at " << at;
            }

            RSIsOfWidth(width, a.data(), b.data(), x.data(), n);
            for (int j = 0; j < n; ++j) ex[j] = rsiOf(a[j], b[j]);
            EXPECT_EQ(bits(x), bits(ex)) << "RSIs";

            // The loop works in place: x holds the net moves on entry and the indexes on return.
            // That is why `a` is copied and the expected values are taken from `a`.
            std::copy_n(a.begin(), n, x.begin());
            CloseRSIsOfWidth(width, x.data(), b.data(), rises.data(), none.data(), n);
            for (int j = 0; j < n; ++j)
                ex[j] = std::bit_cast<double>(
                    std::bit_cast<std::uint64_t>(closeRSI(a[j], b[j], std::bit_cast<std::uint64_t>(rises[j]) != 0)) |
                    std::bit_cast<std::uint64_t>(none[j]));
            EXPECT_EQ(bits(x), bits(ex)) << "close RSIs";

            for (const int lo : {0, 3}) {
                std::vector<double> pairs(2 * size), expected(2 * size);
                CloseMovesOfWidth(width, a.data(), lo, lo + n, pairs.data());
                for (int i = lo; i < lo + n; ++i) {
                    // A move becomes a pair: its size and a 1 if it is a fall. Bar 0 has no move
                    // and gives 0, 0. Summing the second half of the pairs counts the falls, and a
                    // count of 0 marks a window whose index is 100.
                    const double d = i == 0 ? 0 : a[i] - a[i - 1];
                    expected[2 * (i - lo)] = i == 0 ? 0 : std::fabs(d);
                    expected[2 * (i - lo) + 1] = d < 0 ? 1 : 0;
                }
                EXPECT_EQ(bits(pairs), bits(expected)) << "close moves from " << lo;
                GainLossPairsOfWidth(width, a.data(), b.data(), lo, lo + n, pairs.data());
                for (int i = lo; i < lo + n; ++i) {
                    // The close b goes whole into one half of the pair: the loss half if the open
                    // a is above it, the gain half otherwise. A tie, or a value that is no number,
                    // counts as a gain.
                    expected[2 * (i - lo)] = a[i] > b[i] ? 0 : b[i];
                    expected[2 * (i - lo) + 1] = a[i] > b[i] ? b[i] : 0;
                }
                EXPECT_EQ(bits(pairs), bits(expected)) << "gain and loss pairs from " << lo;
            }

            for (int j = 0; j < n; ++j) {
                // These choose between two values by a comparison. When a or b is no number the
                // comparison is false and the last argument is returned; equal values, zeros of
                // both signs among them, are what separate the two functions.
                x[j] = IfAboveOfWidth(width, a[j], b[j], c[j], a[j]);
                y[j] = IfNotBelowOfWidth(width, a[j], b[j], c[j], a[j]);
                ex[j] = a[j] > b[j] ? c[j] : a[j];
                ey[j] = a[j] >= b[j] ? c[j] : a[j];
            }
            EXPECT_EQ(bits(x), bits(ex)) << "chosen if above";
            EXPECT_EQ(bits(y), bits(ey)) << "chosen if not below";

            // Pairs (a, b) summed in blocks of w from place 0: four blocks side by side, then
            // the rest one at a time.
            for (const int w : {1, 3, 64}) {
                std::vector<double> moves(2 * size), prefix(2 * size), suffix(2 * size);
                for (int i = 0; i < n; ++i) moves[2 * i] = a[i], moves[2 * i + 1] = b[i];
                std::vector<double> expectedPrefix(2 * size), expectedSuffix(2 * size);
                bool noNumber = false;
                for (int start = 0; start < n; start += w)
                    for (int lane = 0; lane < 2; ++lane) {
                        const int end = std::min(start + w, n);
                        // Within a block the forward sums run from its first pair and the backward
                        // sums from its last. For a block 1, 2, 3 the forward sums are 1, 3, 6 and
                        // the backward sums 0, 5, 3.
                        double sum = 0, back = 0;
                        for (int i = start; i < end; ++i) expectedPrefix[2 * i + lane] = sum += moves[2 * i + lane];
                        for (int k = end - 1; k >= start; --k) expectedSuffix[2 * k + lane] = back += moves[2 * k + lane];
                        // A window adds the backward sum at its first bar to the forward sum at
                        // its last. A window that fills one block exactly already has everything
                        // in the forward sum, so the backward sum at the block's start is 0 to
                        // keep it from counting twice.
                        expectedSuffix[2 * start + lane] = 0;
                        // `sum` now covers the whole block, and an infinity or a value that is no
                        // number stays in it to the end. Testing the final sum is therefore enough
                        // to know whether any step of the block lost its number.
                        noNumber |= !std::isfinite(sum);
                    }
                EXPECT_EQ(BlockSumsOfWidth(width, moves.data(), n, w, prefix.data(), suffix.data()), noNumber)
                    << "block sums of " << w << ": no number";
                // Which of two no-numbers a sum keeps is the order of its operands, which the
                // compiler may swap: any no-number is as good as another here.
                const auto numberBits = [&](std::vector<double> values) {
                    for (double& v : values)
                        if (std::isnan(v)) v = nan;
                    return bits(values);
                };
                EXPECT_EQ(numberBits(prefix), numberBits(expectedPrefix)) << "block sums of " << w << ": forwards";
                EXPECT_EQ(numberBits(suffix), numberBits(expectedSuffix)) << "block sums of " << w << ": backwards";
            }

            // Windows of w pairs from prefix b and suffix c, their last bars from first on.
            for (const int w : {1, 4}) {
                // With w = 4 the first window ends at bar 5: e = 10 and s = 4 address the pairs of
                // bars 5 and 2, and the net move is a[5] - a[1]. Starting at w + 1 keeps all these
                // indexes within the columns. b and c stand in for the sums, so awkward values
                // reach the formula directly.
                const int first = w + 1;
                CloseRSIWindowsOfWidth(width, a.data(), first, n, w, 0, b.data(), c.data(), x.data());
                RSIWindowsOfWidth(width, first, n, w, 0, b.data(), c.data(), y.data());
                for (int j = 0; j < n; ++j) {
                    const int e = 2 * (first + j), s = e - 2 * (w - 1);
                    const double sum = c[s] + b[e], second = c[s + 1] + b[e + 1];
                    // The second half of the pairs counts falls, so a total of 0 means the window
                    // has none and the index is forced to 100.
                    ex[j] = closeRSI(a[first + j] - a[first + j - w], sum, second == 0);
                    ey[j] = rsiOf(sum, second);
                }
                EXPECT_EQ(bits(x), bits(ex)) << "close RSI windows of " << w;
                EXPECT_EQ(bits(y), bits(ey)) << "RSI windows of " << w;
            }
        }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four-wide loops leave the upper halves of the vector registers in use unless they clear them,
// and until something does, the two-wide code after them (the rest of the program) runs several
// times slower on some processors. Every function leaves them clear, on every road of its
// indicators: straight into the line, through a scratch block where a close is no number, and
// sliding sums past 512 bars.
TEST_F(IndicatorTest, EveryFunctionLeavesTheUpperHalvesOfTheVectorRegistersClear)
{
    if (!vectorstate::Tells()) GTEST_SKIP() << "the processor has no four-wide vectors or cannot tell their state";
    std::vector<TBar> spoilt = RandomBars(3000, 52);
    spoilt[1000].Close = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* What;
        std::vector<TBar> Bars;
    } fixtures[] = {{"random bars", RandomBars(3000, 51)}, {"a close that is no number", spoilt}};
    std::set<const TClassInfo*> walked;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TClassInfo* functionClass = types.TypeAt(i)->FunctionClass;
        // A function can appear under several gallery entries; inserting it into the set tells
        // whether it has been tested already.
        if (!functionClass || !walked.insert(functionClass).second) continue;
        for (const auto& fixture : fixtures)
            for (const double period : {0.0, 14.0, 600.0})
                for (const TRSIStyle style : {rsiOpenClose, rsiClose}) {
                    SCOPED_TRACE(std::string(functionClass->Name()) + ", " + fixture.What + ", period " +
                                 std::to_string(period) + ", style " + std::to_string(int(style)));
                    auto* function = dynamic_cast<TDuvFunction*>(functionClass->Create());
                    ASSERT_NE(function, nullptr);
                    auto* rsi = dynamic_cast<TRSIFunction*>(function);
                    // The style concerns the RSI alone, so other functions skip the second round.
                    // The function has no output yet at this point and is deleted directly.
                    if (!rsi && style != rsiOpenClose) {
                        delete function;
                        continue;
                    }
                    TTestChart fresh;
                    TCandleSeries* prices = CandlesIn(fresh, fixture.Bars);
                    function->SuspendRecalculation();
                    OutputIn(fresh, function, prices);
                    // Period 0 stands for leaving the function at the period its constructor gave
                    // it.
                    if (period > 0) function->SetPeriod(period);
                    if (rsi) rsi->SetStyle(style);
                    // The registers are cleared right before the recalculation and looked at right
                    // after it. Code placed between these three lines could use the registers
                    // itself and blur the result.
                    vectorstate::ClearUpperHalves();
                    function->ResumeRecalculation();
                    EXPECT_FALSE(vectorstate::UpperHalvesInUse());
                }
    }
    // The walk depends on what the gallery lists, so this makes sure that the three indicators
    // with lane loops were really among the functions tested.
    for (const TClassInfo* cls : {&TADXFunction::StaticClass(), &TATRFunction::StaticClass(), &TRSIFunction::StaticClass()})
        EXPECT_EQ(walked.count(cls), 1u) << cls->Name();
}
#endif

// A cleared output keeps its storage, and every function's refill writes into it: a refill of
// millions of points costs no fresh memory.
TEST_F(IndicatorTest, EveryFunctionRefillsIntoTheStorageItsClearedOutputKept)
{
    std::set<const TClassInfo*> walked;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TClassInfo* functionClass = types.TypeAt(i)->FunctionClass;
        if (!functionClass || walked.count(functionClass)) continue;
        SCOPED_TRACE(functionClass->Name());
        TTestChart fresh;
        TCandleSeries* prices = CandlesIn(fresh, RandomBars(60, 21));
        auto* function = dynamic_cast<TDuvFunction*>(functionClass->Create());
        ASSERT_NE(function, nullptr);
        TChartSeries* output = OutputIn(fresh, function, prices);
        const int count = output->PointCount();
        // A function that gives no points into a plain line, as the compression does, has no
        // storage to compare. It is passed over before being recorded, so the check at the end
        // counts just the functions really tested.
        if (count == 0) continue;
        walked.insert(functionClass);
        // The addresses of the value arrays are noted before clearing. Finding the same addresses
        // after the refill shows that the lists did not move to a new allocation; equal capacity
        // alone would not.
        const double* xs = output->XValues()->Values();
        const double* ys = output->YValues()->Values();
        output->ClearPoints();
        EXPECT_GE(output->XValues()->Capacity(), count);
        EXPECT_GE(output->YValues()->Capacity(), count);
        function->Recalculate();
        EXPECT_EQ(output->PointCount(), count);
        EXPECT_EQ(output->XValues()->Values(), xs);
        EXPECT_EQ(output->YValues()->Values(), ys);
    }
    // Every indicator of this unit is among them.
    for (const TClassInfo* cls : {&TADXFunction::StaticClass(), &TATRFunction::StaticClass(), &TRSIFunction::StaticClass()})
        EXPECT_EQ(walked.count(cls), 1u) << cls->Name();
}

// ---------------------------------------------------------------- short sources and edge cases

TEST_F(IndicatorTest, ShortSourcesAndEdgeCases)
{
    struct TCase {
        const char* What;
        std::function<TDuvFunction*()> Make;
        std::vector<TBar> Bars;
        // (index of the first result, count of results) of the output; -1: none at all.
        int First, Count;
        // May be null for cases where the count and first X say enough; the loop below tests it
        // before calling.
        std::function<void(TDuvFunction&, TChartSeries&)> Check;
    };
    auto adx = [](double period) {
        return [period] {
            auto* f = new TADXFunction;
            f->SetPeriod(period);
            return static_cast<TDuvFunction*>(f);
        };
    };
    auto atr = [](double period) {
        return [period] {
            auto* f = new TATRFunction;
            f->SetPeriod(period);
            return static_cast<TDuvFunction*>(f);
        };
    };
    auto rsi = [](double period, TRSIStyle style) {
        return [period, style] {
            auto* f = new TRSIFunction;
            f->SetPeriod(period);
            f->SetStyle(style);
            return static_cast<TDuvFunction*>(f);
        };
    };
    const std::vector<TBar> flat(20, TBar{0, 5, 5, 5, 5});
    std::vector<TBar> flatAtX = flat;
    // The copies in `flat` all stand at X 0. They are spread to 0, 1, 2 ... so that the X of a
    // result can be read as its bar index.
    for (std::size_t i = 0; i < flatAtX.size(); ++i) flatAtX[i].X = double(i);
    // First and Count follow from the formulas. The ADX of period p starts at bar 2p - 2, so
    // period 3 on 20 bars gives bars 4 to 19, which is 16 results. For period 14 that bar is 26,
    // yet 27 bars still give nothing: the function asks for twice the period, 28 bars.
    const TCase cases[] = {
        {"ADX 14 on 27 points gives nothing", adx(14), RisingBars(27), -1, 0,
         [](TDuvFunction& f, TChartSeries&) { EXPECT_EQ(static_cast<TADXFunction&>(f).UpLine()->PointCount(), 0); }},
        {"ADX 14 on 28 points: lines from 14, ADX at 26 and 27", adx(14), RisingBars(28), 26, 2,
         [](TDuvFunction& f, TChartSeries&) {
             auto& a = static_cast<TADXFunction&>(f);
             // The directional lines run from bar 14 to bar 27, so they have 14 points and the one
             // at index 13 stands at X 27.
             ASSERT_EQ(a.UpLine()->PointCount(), 14);
             EXPECT_EQ(a.UpLine()->GetXValue(0), 14);
             EXPECT_EQ(a.DownLine()->GetXValue(13), 27);
         }},
        {"ADX below 2 gives nothing", adx(1.9), RisingBars(40), -1, 0, nullptr},
        {"ADX over prices that never move rests at 0", adx(3), flatAtX, 4, 16,
         [](TDuvFunction& f, TChartSeries& out) {
             auto& a = static_cast<TADXFunction&>(f);
             for (TChartSeries* s : {&out, a.UpLine(), a.DownLine()})
                 for (int i = 0; i < s->PointCount(); ++i) {
                     // A range of 0 must give the value 0 and not a null point, so both are
                     // checked.
                     EXPECT_FALSE(s->IsNullPoint(i));
                     EXPECT_EQ(s->GetYValue(i), 0);
                 }
         }},
        {"ATR starts with the mean of the first true ranges", atr(3), RisingBars(6), 2, 4,
         [](TDuvFunction&, TChartSeries& out) {
             // TR[0] = 4; TR[1] = max(5, |14 - 11|, |9 - 11|) = 5; TR[2] = 6.
             EXPECT_DOUBLE_EQ(out.GetYValue(0), (4.0 + 5 + 6) / 3);
         }},
        {"ATR with Period 1 is the true range", atr(1), RisingBars(4), 0, 4,
         [](TDuvFunction&, TChartSeries& out) {
             EXPECT_DOUBLE_EQ(out.GetYValue(0), 4);
             // Bar 3 has high 15, low 11 and a previous close of 13, so its true range is max(4,
             // 2, 2) = 4.
             EXPECT_DOUBLE_EQ(out.GetYValue(3), 4);
         }},
        {"ATR longer than the source gives nothing", atr(7), RisingBars(6), -1, 0, nullptr},
        {"RSI without losses is 100", rsi(5, rsiClose), RisingBars(8), 4, 4,
         [](TDuvFunction&, TChartSeries& out) {
             for (int i = 0; i < out.PointCount(); ++i) EXPECT_EQ(out.GetYValue(i), 100);
         }},
        {"RSI stays within 0 .. 100", rsi(2, rsiOpenClose), {{0, 5, 6, 1, -3}, {1, 5, 6, 1, -4}, {2, 1, 6, 1, 2}},
         1, 2,
         [](TDuvFunction&, TChartSeries& out) {
             // The closes -3 and -4 lie below their opens, so they enter the losses as negative
             // amounts. In the second window gains 2 and losses -4 have a quotient of -0.5; taken
             // as 0.5 it gives about 33.3, whereas with its sign 100 - 100 / 0.5 would be -100.
             for (int i = 0; i < out.PointCount(); ++i) {
                 EXPECT_GE(out.GetYValue(i), 0);
                 EXPECT_LE(out.GetYValue(i), 100);
             }
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTestChart local;
        TDuvFunction* function = c.Make();
        TChartSeries* output = OutputIn(local, function, CandlesIn(local, c.Bars));
        if (c.First < 0) {
            EXPECT_EQ(output->PointCount(), 0);
        } else {
            ASSERT_EQ(output->PointCount(), c.Count);
            EXPECT_EQ(output->GetXValue(0), c.First);
        }
        if (c.Check) c.Check(*function, *output);
    }
}

TEST_F(IndicatorTest, ANonPriceSourceIsRefused)
{
    auto* line = new TFastLineSeries(&chart);
    line->SetParentChart(&chart);
    for (int i = 0; i < 40; ++i) line->AddPointXY(i, i % 7);
    for (TDuvFunction* function :
         std::initializer_list<TDuvFunction*>{new TADXFunction, new TATRFunction, new TRSIFunction}) {
        EXPECT_FALSE(function->AcceptsSource(line)) << function->ClassName();
        auto* output = new TFastLineSeries(&chart);
        output->SetParentChart(&chart);
        output->SetFunction(function);
        // The function is already on the output when the line is offered as source, so the refusal
        // comes out of SetDataSource as an exception. The output must not have taken any points by
        // then.
        EXPECT_THROW(output->SetDataSource(line), Exception) << function->ClassName();
        EXPECT_EQ(output->PointCount(), 0) << function->ClassName();
    }
}

// ---------------------------------------------------------------- compression

namespace {

// count points from start, one every step (days), closes 1, 2, 3 ...
std::vector<TBar> Regular(double start, double step, int count)
{
    std::vector<TBar> bars;
    for (int i = 0; i < count; ++i) bars.push_back({start + i * step, i + 1.0, i + 1.5, i + 0.5, i + 1.0});
    return bars;
}

std::vector<TBar> AtDates(const std::vector<double>& dates)
{
    std::vector<TBar> bars;
    for (std::size_t i = 0; i < dates.size(); ++i) bars.push_back({dates[i], i + 1.0, i + 1.5, i + 0.5, i + 1.0});
    return bars;
}

// X counts days, so these are fractions of a day.
constexpr double kSecond = 1.0 / 86400, kMinute = 1.0 / 1440, kHour = 1.0 / 24;

}  // namespace

TEST_F(IndicatorTest, CompressionGroupsByEveryPeriod)
{
    // 2 January 2023 is a Monday, and the week cases depend on it. Three daily bars from monday -
    // 2 are Saturday, Sunday and Monday, so they fall into two weeks.
    const double monday = EncodeDate(2023, 1, 2);
    struct TCase {
        const char* What;
        TCompressionPeriod Period;
        std::vector<TBar> Bars;
        int Expected;
    };
    // The expected counts are the length of the data over the period: 120 seconds in tens give 12
    // bars, 48 hours in threes give 16. The regular series start at midnight, and those for months
    // and longer on 1 January, so no group is cut at the front.
    const TCase cases[] = {
        {"seconds", ocSecond, Regular(monday, kSecond, 120), 120},
        {"ten seconds", ocTenSecond, Regular(monday, kSecond, 120), 12},
        {"minutes", ocMinute, Regular(monday, 10 * kSecond, 60), 10},
        {"two minutes", ocTwoMinutes, Regular(monday, kMinute, 60), 30},
        {"five minutes", ocFiveMinutes, Regular(monday, kMinute, 60), 12},
        {"ten minutes", ocTenMinutes, Regular(monday, kMinute, 60), 6},
        {"fifteen minutes", ocFifteenMinutes, Regular(monday, kMinute, 60), 4},
        {"twenty minutes", ocTwentyMinutes, Regular(monday, kMinute, 60), 3},
        {"half hours", ocHalfHour, Regular(monday, kMinute, 60), 2},
        {"hours", ocHour, Regular(monday, kMinute, 180), 3},
        {"two hours", ocTwoHours, Regular(monday, kHour, 48), 24},
        {"three hours", ocThreeHour, Regular(monday, kHour, 48), 16},
        {"six hours", ocSixHour, Regular(monday, kHour, 48), 8},
        {"twelve hours", ocTwelveHour, Regular(monday, kHour, 48), 4},
        {"days of hourly data", ocDay, Regular(monday, kHour, 48), 2},
        {"weeks of daily data", ocWeek, Regular(monday, 1, 28), 4},
        {"months", ocMonth, Regular(EncodeDate(2023, 1, 1), 1, 365), 12},
        {"two months", ocBiMonth, Regular(EncodeDate(2023, 1, 1), 1, 365), 6},
        {"quarters", ocQuarter, Regular(EncodeDate(2023, 1, 1), 1, 365), 4},
        {"years", ocYear, Regular(EncodeDate(2023, 1, 1), 1, 730), 2},
        {"a week starts on Monday", ocWeek, Regular(monday - 2, 1, 3), 2},
        {"a week with missing days stays one bar", ocWeek, AtDates({monday, monday + 2, monday + 4, monday + 8}), 2},
        {"January 2023 and January 2024 are two months", ocMonth,
         AtDates({EncodeDate(2023, 1, 5), EncodeDate(2024, 1, 5)}), 2},
        {"the same weekday a week later is another week", ocWeek, AtDates({monday + 1, monday + 8}), 2},
        {"the same hour a day later is another hour", ocHour, AtDates({monday + 10 * kHour, monday + 1 + 10 * kHour}), 2},
        {"the same minute an hour later is another minute", ocMinute,
         AtDates({monday + 5 * kMinute, monday + kHour + 5 * kMinute}), 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTestChart local;
        auto* compress = new TCompressFunction;
        // A period above 0 groups by number of points, and the calendar setting then has no say.
        // It has to be 0 for SetCompress to matter here.
        compress->SetPeriod(0);
        compress->SetCompress(c.Period);
        auto* output = OutputIn<TCandleSeries>(local, compress, CandlesIn(local, c.Bars));
        EXPECT_EQ(output->PointCount(), c.Expected);
    }
}

TEST_F(IndicatorTest, CompressionOfALineByPointsFollowsTheGroupsAndTheirLastLabel)
{
    auto* line = new TFastLineSeries(&chart);
    line->SetParentChart(&chart);
    const double values[] = {5, 9, 1, 7, 3, 8, 2, 6, 4, 10, 11, 0};
    for (int i = 0; i < 12; ++i) line->AddPointXY(i, values[i], "p" + std::to_string(i));
    auto* compress = new TCompressFunction;
    compress->SetPeriod(5);
    auto* output = Output<TCandleSeries>(compress, line);
    ASSERT_EQ(output->PointCount(), 3);
    // A group keeps its first value as open, its extremes as high and low, and its last value as
    // close, at the X of its last point. The first five values 5, 9, 1, 7, 3 thus give {4, 5, 9,
    // 1, 3}; the two left over at the end form a bar of their own.
    const std::vector<std::vector<double>> expected = {{4, 5, 9, 1, 3}, {9, 8, 10, 2, 10}, {11, 11, 11, 0, 0}};
    ExpectSame("bars", BarsOf(*output), expected);
    std::string label;
    output->GetStoredLabel(1, label);
    // The second group covers points 5 to 9, and its bar takes the label of the last one.
    EXPECT_EQ(label, "p9");
}

namespace {
// Moves every date of the second half a year on.
class TDateMover : public TComponent {
public:
    TDateMover() : TComponent(nullptr) {}
    // The date arrives by reference, and what the handler leaves in it decides the group of the
    // point at that index.
    void GetDate(TDuvFunction*, TChartSeries*, int index, double& date)
    {
        if (index >= 3) date += 366;
    }
};
}  // namespace

TEST_F(IndicatorTest, OnGetDateIsAskedOnlyWithoutAPointCountAndMovesTheGroups)
{
    TCandleSeries* prices = Candles(Regular(EncodeDate(2023, 3, 1), 1, 6));
    auto* compress = new TCompressFunction;
    compress->SetPeriod(0);
    compress->SetCompress(ocMonth);
    TDateMover mover;
    compress->OnGetDate = {&mover, &TDateMover::GetDate};
    auto* output = Output<TCandleSeries>(compress, prices);
    // The bars are 1 to 6 March 2023 and would form one month. The handler moves the last three by
    // 366 days into March 2024, which makes a second group.
    EXPECT_EQ(output->PointCount(), 2);
    compress->SetPeriod(2);
    // With a count of 2 the six bars form three groups, whatever the handler would do to their
    // dates.
    EXPECT_EQ(output->PointCount(), 3);
}

TEST_F(IndicatorTest, CompressionIntoAPlainLineDoesNothing)
{
    TCandleSeries* prices = Candles(RisingBars(10));
    auto* compress = new TCompressFunction;
    // Output makes a TFastLineSeries unless told otherwise. Attaching the source then raises no
    // exception and leaves the line without points.
    TChartSeries* output = Output(compress, prices);
    EXPECT_EQ(output->PointCount(), 0);
}

// ---------------------------------------------------------------- setters and helper lines


TEST_F(IndicatorTest, SettersRecalculateOncePerRealChange)
{
    TCandleSeries* prices = Candles(RandomBars(60, 3));
    auto* rsi = new TRSIFunction;
    auto* rsiOutput = Output<seriesexttest::TRefillCounting<TFastLineSeries>>(rsi, prices);
    auto* compress = new TCompressFunction;
    auto* compressOutput = Output<seriesexttest::TRefillCounting<TCandleSeries>>(compress, prices);
    auto* adx = new TADXFunction;
    auto* adxOutput = Output<seriesexttest::TRefillCounting<TFastLineSeries>>(adx, prices);
    struct TStep {
        const char* What;
        // Points at the refill counter of the output concerned, so one loop can serve three
        // functions on three outputs.
        int* Refills;
        std::function<void()> Change;
        int Expected;
    };
    // The steps build on each other: an "again" step sets the value that the step before it has
    // just set, and must not cause a refill. Changing the order changes the expected counts.
    const TStep steps[] = {
        {"RSI style", &rsiOutput->Refills, [&] { rsi->SetStyle(rsiClose); }, 1},
        {"RSI style again", &rsiOutput->Refills, [&] { rsi->SetStyle(rsiClose); }, 0},
        {"RSI period", &rsiOutput->Refills, [&] { rsi->SetPeriod(9); }, 1},
        {"compress", &compressOutput->Refills, [&] { compress->SetCompress(ocMonth); }, 1},
        {"compress again", &compressOutput->Refills, [&] { compress->SetCompress(ocMonth); }, 0},
        {"ADX period", &adxOutput->Refills, [&] { adx->SetPeriod(5); }, 1},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        *step.Refills = 0;
        step.Change();
        EXPECT_EQ(*step.Refills, step.Expected);
    }
}

TEST_F(IndicatorTest, TheADXLinesTakeThePensAndFollowTheOutputAndGoWithTheFunction)
{
    TCandleSeries* prices = Candles(RandomBars(60, 5));
    auto* adx = new TADXFunction;
    TChartSeries* output = Output(adx, prices);
    EXPECT_EQ(adx->UpLinePen()->Color(), 0x8000);
    EXPECT_EQ(adx->DownLinePen()->Color(), 0xFF);
    TDuvPen pen;
    pen.SetColor(0x123456);
    pen.SetWidth(3);
    adx->SetUpLinePen(&pen);
    EXPECT_EQ(adx->UpLine()->Pen().Color(), 0x123456);
    EXPECT_EQ(adx->UpLine()->Pen().Width(), 3);
    pen.SetColor(0x654321);
    adx->SetDownLinePen(&pen);
    EXPECT_EQ(adx->DownLine()->Pen().Color(), 0x654321);

    output->SetVertAxis(aRightAxis);
    prices->XValues()->SetDateTime(false);
    // The axis was changed on the output and the date flag on the source. The recalculation is
    // what the test relies on to bring both over to the function's own lines.
    adx->Recalculate();
    for (TChartSeries* line : {adx->UpLine(), adx->DownLine()}) {
        EXPECT_EQ(line->ParentChart(), &chart);
        EXPECT_EQ(line->VertAxis(), aRightAxis);
        EXPECT_FALSE(line->XValues()->DateTime());
        EXPECT_FALSE(line->ShowInLegend());
        EXPECT_FALSE(line->ShowInEditor);
    }
    TTestChart other;
    // Moving the output to another chart does not by itself have to move the helper lines; they
    // are checked after the next recalculation.
    output->SetParentChart(&other);
    adx->Recalculate();
    EXPECT_EQ(adx->UpLine()->ParentChart(), &other);
    // The output returns to the fixture's chart because `other` is a local that goes out of scope
    // at the end of this test.
    output->SetParentChart(&chart);

    // These references turn null when the series they point to is destroyed, so they can be asked
    // afterwards, which plain pointers could not.
    TComponentRef<TChartSeries> up, down;
    up = adx->UpLine();
    down = adx->DownLine();
    // Taking the function off the output destroys it together with its two lines. `adx` must not
    // be used after this.
    output->SetFunction(nullptr);
    EXPECT_EQ(up.Get(), nullptr);
    EXPECT_EQ(down.Get(), nullptr);
}

// ---------------------------------------------------------------- gallery

TEST_F(IndicatorTest, GallerySetUpsOnATwoSeriesChart)
{
    struct TCase {
        const char* What;
        std::function<TDuvFunction*()> Make;
        std::function<void(TTestChart&, TDuvFunction&)> Check;
    };
    const TCase cases[] = {
        {"ADX", [] { return new TADXFunction; },
         [](TTestChart&, TDuvFunction& f) {
             auto& adx = static_cast<TADXFunction&>(f);
             EXPECT_EQ(f.OutputSeries()->VertAxis(), aRightAxis);
             EXPECT_EQ(adx.UpLine()->VertAxis(), aRightAxis);
             EXPECT_EQ(adx.DownLine()->VertAxis(), aRightAxis);
         }},
        {"ATR", [] { return new TATRFunction; },
         [](TTestChart&, TDuvFunction& f) { EXPECT_EQ(f.OutputSeries()->VertAxis(), aRightAxis); }},
        {"RSI", [] { return new TRSIFunction; },
         [](TTestChart& c, TDuvFunction& f) {
             // The set-up gives the RSI a period of 10 and pins the right axis to 0 to 100, the
             // range the index can take.
             EXPECT_EQ(f.Period(), 10);
             EXPECT_EQ(f.OutputSeries()->VertAxis(), aRightAxis);
             EXPECT_FALSE(c.RightAxis()->Automatic());
             EXPECT_EQ(c.RightAxis()->Minimum(), 0);
             EXPECT_EQ(c.RightAxis()->Maximum(), 100);
             EXPECT_EQ(c.RightAxis()->AxisValuesFormat(), "0%");
         }},
        {"compression", [] { return new TCompressFunction; },
         [](TTestChart& c, TDuvFunction& f) {
             // The chart still has two series after the set-up, and the second one is the candle
             // series that the compression fills from the first.
             ASSERT_EQ(c.SeriesList().Count(), 2);
             auto* candles = dynamic_cast<TCandleSeries*>(c.SeriesList().GetSeries(1));
             ASSERT_NE(candles, nullptr);
             EXPECT_EQ(f.OutputSeries(), candles);
             EXPECT_EQ(candles->VertAxis(), aRightAxis);
             EXPECT_EQ(candles->GetDataSource(), c.SeriesList().GetSeries(0));
             EXPECT_GT(candles->PointCount(), 0);
             // The two axes share the height of the chart: the left one ends at 50 and the right
             // one starts there, so source and compressed bars do not overlap.
             EXPECT_EQ(c.LeftAxis()->EndPosition(), 50);
             EXPECT_EQ(c.RightAxis()->StartPosition(), 50);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The gallery's chart has an owner, which takes the series a set-up makes.
        TComponent owner(nullptr);
        // The chart is on the heap and belongs to `owner`, which is destroyed at the end of the
        // round, so nothing here deletes it.
        auto& gallery = *new TTestChart(&owner);
        for (int i = 0; i < 2; ++i) {
            auto* series = new TCandleSeries(&gallery);
            series->SetParentChart(&gallery);
            series->FillSampleValues(30);
        }
        TDuvFunction* function = c.Make();
        // The function arrives without output or source. Connecting it to the chart's series is
        // the job of the set-up, and the assertion below stops before the checks would use a null
        // output.
        function->SetUpInGallery(&gallery);
        ASSERT_NE(function->OutputSeries(), nullptr);
        c.Check(gallery, *function);
    }
}
