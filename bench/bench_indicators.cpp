// 10,000,000 price bars (the candle benchmark's random walk, x = i) in a candle series; ours: the
// full refill of an RSI (Period 14, close to close), an ATR (14) and an ADX (14) series, each the
// median of three runs. The peer is pandas reading the same bars from a binary file and computing
// the same three from their definitions: the RSI from rolling sums over Period - 1 differences,
// the ATR and the ADX's sums as exponential means (alpha 1 / Period, not adjusted) seeded with the
// first window's mean, DX, and the ADX as the same mean seeded with the mean of the first
// Period - 1 DX values; only its computation is timed. Both results are compared point by point
// (1e-9 relative, 1e-9 absolute on the 0 .. 100 scales), and each of our points must sit at its
// bar's X. Beside ours the bench prints the memory floor: a plain loop that reads the same high,
// low and close arrays and writes one array of as many values (in value list memory), the median
// of three runs; each of ours should stay within three times that. Both sides keep their storage
// between runs (the first run of each pays for fresh pages); ours writes more than the floor: X
// and Y of each line, and the ADX has three lines (its two directional lines too), so a second
// floor writes as many arrays as each of ours (2 for the RSI and the ATR, 6 for the ADX), reading
// the inputs once, and again with its stores past the cache (as ours streams its results).
#include <QGuiApplication>
#include <QDir>
#include <QTemporaryDir>
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchStart.h"
#include "BenchBars.h"
#include "BenchPython.h"
#include "BenchWalk.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/CandleChIndicators.h"
#include "chart/series/SeriesFastLine.h"

namespace {

constexpr int Bars = 10000000, Runs = 3, Period = 14;

const char* kPeer = R"(
import sys, time, json
import numpy as np
import pandas as pd

folder, n, p = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
raw = np.fromfile(folder + '/bars.f64', dtype='<f8').reshape(4, n)
bars = pd.DataFrame({'open': raw[0], 'high': raw[1], 'low': raw[2], 'close': raw[3]})

def seeded_mean(values, start, seed, alpha):
    s = pd.Series(values[start:].copy())
    s.iloc[0] = seed
    return s.ewm(alpha=alpha, adjust=False).mean().to_numpy()

def rsi(b):
    d = b['close'].diff()
    gains = d.clip(lower=0).rolling(p - 1).sum() / p
    losses = (-d).clip(lower=0).rolling(p - 1).sum() / p
    value = 100.0 - 100.0 / ((gains / losses).abs() + 1.0)
    value = value.where(losses != 0, 100.0).clip(0.0, 100.0)
    return value.to_numpy()[p - 1:]

def true_range(b):
    previous = b['close'].shift(1)
    tr = pd.concat([b['high'] - b['low'], (b['high'] - previous).abs(), (b['low'] - previous).abs()], axis=1).max(axis=1)
    return tr.to_numpy()

def atr(b):
    tr = true_range(b)
    tr[0] = b['high'].iloc[0] - b['low'].iloc[0]
    return seeded_mean(tr, p - 1, tr[:p].mean(), 1.0 / p)

def adx(b):
    tr = true_range(b)
    up = b['high'].diff().to_numpy()
    down = -b['low'].diff().to_numpy()
    plus = np.where((up > down) & (up > 0), up, 0.0)
    minus = np.where((down > up) & (down > 0), down, 0.0)
    s_tr = seeded_mean(tr, p, tr[1:p + 1].mean(), 1.0 / p)
    s_plus = seeded_mean(plus, p, plus[1:p + 1].mean(), 1.0 / p)
    s_minus = seeded_mean(minus, p, minus[1:p + 1].mean(), 1.0 / p)
    with np.errstate(divide='ignore', invalid='ignore'):
        a = np.where(s_tr == 0, 0.0, 100.0 * s_plus / s_tr)
        m = np.where(s_tr == 0, 0.0, 100.0 * s_minus / s_tr)
        dx = np.where(a + m == 0, 0.0, np.abs(a - m) * 100.0 / (a + m))
    return seeded_mean(dx, p - 2, dx[:p - 1].mean(), 1.0 / p)

times = {}
for name, work in (('rsi', rsi), ('atr', atr), ('adx', adx)):
    runs = []
    for _ in range(3):
        start = time.perf_counter()
        result = work(bars)
        runs.append((time.perf_counter() - start) * 1000.0)
    times[name] = sorted(runs)[1]
    result.astype('<f8').tofile(folder + '/' + name + '.f64')
print(json.dumps(times))
)";

std::vector<double> ReadDoubles(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) benchwalk::Fail("the peer wrote no " + path);
    const auto bytes = static_cast<std::size_t>(file.tellg());
    std::vector<double> values(bytes / sizeof(double));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
    return values;
}

// Each point at the X of its (last) bar.
void Compare(const char* name, const TChartSeries& ours, const std::vector<double>& peer, const TChartSeries& bars)
{
    if (static_cast<std::size_t>(ours.PointCount()) != peer.size())
        benchwalk::Fail(std::string(name) + ": " + std::to_string(ours.PointCount()) + " points, the peer " +
                        std::to_string(peer.size()));
    const double* values = ours.YValues()->Values();
    const double* x = ours.XValues()->Values();
    const double* barX = bars.XValues()->Values() + (bars.PointCount() - ours.PointCount());
    for (std::size_t i = 0; i < peer.size(); ++i) {
        if (x[i] != barX[i])
            benchwalk::Fail(std::string(name) + ": point " + std::to_string(i) + " is not at its bar's X");
        const double tolerance = 1e-9 * std::max(1.0, std::fabs(peer[i]));
        if (!(std::fabs(values[i] - peer[i]) <= tolerance))
            benchwalk::Fail(std::string(name) + " differs at " + std::to_string(i) + ": " + std::to_string(values[i]) +
                            " against " + std::to_string(peer[i]));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchstart::UpToSeries();
    CandleChInitialization();
    CandleChIndicatorsInitialization();

    benchbars::TBars bars = benchbars::RandomWalkBars(Bars);
    QTemporaryDir folder;
    {
        std::ofstream file(QDir(folder.path()).filePath("bars.f64").toStdString(), std::ios::binary);
        for (const std::vector<double>* list : {&bars.Open, &bars.High, &bars.Low, &bars.Close})
            file.write(reinterpret_cast<const char*>(list->data()), static_cast<std::streamsize>(Bars * sizeof(double)));
    }

    TChart chart(nullptr);
    auto* prices = new TCandleSeries(&chart);
    prices->SetParentChart(&chart);
    prices->SuspendUpdates();
    for (int i = 0; i < Bars; ++i) prices->AddCandle(bars.Keys[i], bars.Open[i], bars.High[i], bars.Low[i], bars.Close[i]);
    prices->ResumeUpdates();
    bars = {};

    // A plain loop that reads the high, low and close arrays and writes `written` arrays of as many
    // values (in value list memory, kept between runs as ours keep theirs): the median of three runs.
    const double* high = prices->HighValues()->Values();
    const double* low = prices->LowValues()->Values();
    const double* close = prices->CloseValues()->Values();
    const auto floorOf = [&](int written, bool streamed = false) {
        std::vector<double*> out(static_cast<std::size_t>(written), nullptr);
        std::vector<double> times;
        double check = 0;
        for (int run = 0; run < Runs; ++run) {
            times.push_back(benchwalk::Milliseconds([&] {
                for (double*& to : out)
                    if (!to) to = static_cast<double*>(AllocateValueBlock(sizeof(double) * Bars));
                // In blocks that stay in the cache, so that the inputs are read from memory once.
                for (int first = 0; first < Bars; first += 512) {
                    const int last = std::min(first + 512, Bars);
                    for (int k = 0; k < written; ++k) {
                        double* to = out[static_cast<std::size_t>(k)];
                        if (streamed) {
                            // Blocks of value list memory are 2 MB aligned, the steps even.
                            const __m128d plus = _mm_set1_pd(k);
                            for (int i = first; i < last; i += 2)
                                _mm_stream_pd(to + i, _mm_add_pd(_mm_sub_pd(_mm_loadu_pd(high + i), _mm_loadu_pd(low + i)),
                                                                 _mm_add_pd(_mm_loadu_pd(close + i), plus)));
                            continue;
                        }
                        for (int i = first; i < last; ++i) to[i] = high[i] - low[i] + close[i] + k;
                    }
                }
            }));
            for (double* to : out) check += to[Bars / 2];
        }
        for (double* to : out) FreeValueBlock(to);
        if (!std::isfinite(check)) benchwalk::Fail("the floor loop read no numbers");
        return benchwalk::Median(times);
    };
    const double floorMedian = floorOf(1);

    auto* rsi = new TRSIFunction;
    rsi->SetStyle(rsiClose);
    auto* atr = new TATRFunction;
    auto* adx = new TADXFunction;
    struct TOurs {
        const char* Name;
        TDuvFunction* Function;
        int Written;
        TChartSeries* Output = nullptr;
        double Median = 0;
    } ours[] = {{"rsi", rsi, 2}, {"atr", atr, 2}, {"adx", adx, 6}};
    for (TOurs& o : ours) {
        o.Function->SuspendRecalculation();
        o.Function->StorePeriod(Period);
        o.Output = new TFastLineSeries(&chart);
        o.Output->SetParentChart(&chart);
        o.Output->SetFunction(o.Function);
        o.Output->SetDataSource(prices);
        o.Function->RecalcSuspended = false;
        std::vector<double> times;
        for (int run = 0; run < Runs; ++run) {
            o.Output->ClearPoints();
            times.push_back(benchwalk::Milliseconds([&] { o.Function->Recalculate(); }));
            if (o.Output->PointCount() == 0) benchwalk::Fail(std::string(o.Name) + " gave no points");
        }
        o.Median = benchwalk::Median(times);
    }
    // The floor of each one's own traffic: as many arrays written as it writes.
    std::vector<double> ownFloors, streamedFloors;
    for (const TOurs& o : ours) {
        ownFloors.push_back(floorOf(o.Written));
        streamedFloors.push_back(floorOf(o.Written, true));
    }

    const benchpython::TPeerRun peer = benchpython::RunPython(
        kPeer, {folder.path(), QString::number(Bars), QString::number(Period)}, 110000);
    if (!peer.Ok) benchwalk::Fail("the peer failed: " + peer.Errors);
    const std::string times = peer.Output.toStdString();
    double ourSum = 0, peerSum = 0;
    for (TOurs& o : ours) {
        Compare(o.Name, *o.Output, ReadDoubles(QDir(folder.path()).filePath(QString(o.Name) + ".f64").toStdString()),
                *prices);
        const std::string key = std::string("\"") + o.Name + "\": ";
        const std::size_t at = times.find(key);
        if (at == std::string::npos) benchwalk::Fail("the peer reported no time for " + std::string(o.Name));
        const double peerMedian = std::strtod(times.c_str() + at + key.size(), nullptr);
        std::printf("%s: ours %.1f ms (%d arrays written), pandas %.1f ms, floor %.1f ms (3 arrays read, 1 written) "
                    "(medians of %d runs over %d bars); ours / pandas %.3f, ours / floor %.2f\n",
                    o.Name, o.Median, o.Written, peerMedian, floorMedian, Runs, Bars, o.Median / peerMedian,
                    o.Median / floorMedian);
        const double ownFloor = ownFloors[static_cast<std::size_t>(&o - ours)];
        const double streamedFloor = streamedFloors[static_cast<std::size_t>(&o - ours)];
        std::printf("%s: floor of the same traffic %.1f ms (3 arrays read, %d written), %.1f ms stored past the cache; "
                    "ours / those floors %.2f, %.2f\n",
                    o.Name, ownFloor, o.Written, streamedFloor, o.Median / ownFloor, o.Median / streamedFloor);
        ourSum += o.Median;
        peerSum += peerMedian;
    }
    std::printf("ratio: %.3f\n", ourSum / peerSum);
    return 0;
}
