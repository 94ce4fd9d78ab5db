// 10,000 bars growing from 0 over 120 frames in a 1000 x 600 picture: a series animation tool on the
// hand-driven animation clock, each frame writing the values in place and drawing the whole panel
// into the canvas' RGB32 picture, against QCustomPlot's bars whose data each frame sets to the same
// share of the values in place, replotted at once and rendered into an image of the same size.
// Both run the same 120 fractions; at frames 30, 60 and 120 the tops of 20 sample bars must agree
// within a pixel.
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <qcustomplot.h>

#include "BenchStart.h"
#include "BenchShapes.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvAnimations.h"

namespace {
// Sample bars are Bars / Samples = 500 apart: bars 0, 500, 1000 and so on up to 9500.
constexpr int Bars = 10000, Width = 1000, Height = 600, Frames = 120, Samples = 20;
// Frame numbers counted from 1, in rising order. Both sides store their tops in this order, so the
// same index means the same frame in both.
constexpr int Checked[] = {30, 60, 120};

// Sorts its own copy, so the caller's order survives. An even count gives the upper of the two
// middle values: with 120 times it is index 60. The list must not be empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The time the animation sees. Only main moves it, so the fractions don't depend on how long a
// frame takes to draw.
std::int64_t Clock = 0;

// Records each applied fraction and, at the checked frames, the tops of the sample bars.
struct TFrameLog {
    // Must be set before the first checked frame, because OnFrame uses it without a test.
    TBarSeries* Series = nullptr;
    std::vector<float> Fractions;
    std::vector<std::vector<int>> Tops;
    // The frame number is the count of fractions after this one is stored, so the first call is
    // frame 1. Unchecked frames only store their fraction, which keeps the logging inside the
    // timed call small.
    void OnFrame(TDuvAnimation*, float fraction)
    {
        Fractions.push_back(fraction);
        const int frame = static_cast<int>(Fractions.size());
        if (std::find(std::begin(Checked), std::end(Checked), frame) == std::end(Checked)) return;
        std::vector<int> tops;
        for (int s = 0; s < Samples; ++s) {
            TRect r;
            Series->CalcBarBounds(s * (Bars / Samples), r);
            // Pixel rows count downward, so the smaller of the two edges is the upper one,
            // whichever way round the rectangle is given.
            tops.push_back(std::min(r.Top, r.Bottom));
        }
        Tops.push_back(tops);
    }
};
}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToTools();
    SetAnimationClock([] { return Clock; });

    std::mt19937 random(20261211);
    std::uniform_int_distribution<int> value(1, 1000);
    std::vector<double> values(Bars);
    for (double& v : values) v = value(random);

    TScopedComponent<TChart> chart;
    chart.SetBounds(0, 0, Width, Height);
    // The cast to TDuvCanvas3D that fetches the picture after the run relies on this canvas.
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.LeftAxis()->SetMinMax(0, 1000);
    auto* series = new TBarSeries(&chart);
    series->SetParentChart(&chart);
    series->Marks().SetVisible(false);
    series->AddValueArray(values);
    auto* tool = new TSeriesAnimationTool(&chart);
    tool->SetParentChart(&chart);
    tool->SetDrawEvery(0);
    // Growing from 0 makes a bar's value at fraction f equal to f times its final value, which is
    // what the peer's loop computes.
    tool->SetStartValue(0);
    tool->SetStartAtMin(false);
    TFrameLog log;
    log.Series = series;
    // The handler gets log's address, so log must stay in place for as long as frames run.
    tool->SeriesAnimation()->OnFrame = TAnimationFrameEvent(&log, &TFrameLog::OnFrame);
    // An untimed full drawing comes before ChartRect is read; the peer's margins are worked out
    // from that rectangle.
    chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    const TRect area = chart.ChartRect;

    // The frames of a 1000 ms animation: the start, then 120 steps of the clock.
    std::vector<double> ourTimes;
    Clock = 0;
    tool->Play();
    TDuvAnimate* player = tool->Animate();
    player->NextFrame(nullptr);
    for (int k = 1; k <= Frames && player->IsPlaying(); ++k) {
        // Computed from k each time so that rounding doesn't add up: frame 1 is at 8, frame 30 at
        // 250 and frame 120 at exactly 1000, whereas adding a rounded step of 8 would end at 960.
        Clock = std::llround(k * 1000.0 / Frames);
        ourTimes.push_back(benchshapes::Seconds([&] { player->NextFrame(nullptr); }));
    }
    const QImage* ourPicture = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap();
    // The peer's loop reads Frames fractions and the comparison reads one set of tops per checked
    // frame, so a short run must stop here. The format test keeps both sides on the same kind of
    // picture.
    if (static_cast<int>(log.Fractions.size()) < Frames || log.Tops.size() != std::size(Checked) || !ourPicture ||
        ourPicture->format() != QImage::Format_RGB32) {
        std::printf("ours ran %zu frames, %zu checked\n", log.Fractions.size(), log.Tops.size());
        return 1;
    }

    QCustomPlot plot;
    plot.resize(Width, Height);
    plot.setNotAntialiasedElements(QCP::aeAll);
    plot.axisRect()->setAutoMargins(QCP::msNone);
    // Margins are distances from the picture's edges, so the right and bottom ones are what
    // remains beyond the area. Automatic margins are off, or the axis labels could move them.
    plot.axisRect()->setMargins(QMargins(area.Left, area.Top, Width - area.Right, Height - area.Bottom));
    auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
    bars->setAntialiased(false);
    QVector<double> keys(Bars), start(Bars, 0.0);
    for (int i = 0; i < Bars; ++i) keys[i] = i;
    bars->setData(keys, start, true);
    // Half a unit on each side gives the bars at keys 0 and 9999 a full slot of their own.
    plot.xAxis->setRange(-0.5, Bars - 0.5);
    plot.yAxis->setRange(0, 1000);
    QImage peerPicture(Width, Height, QImage::Format_RGB32);
    std::vector<double> peerTimes;
    std::vector<std::vector<int>> peerTops;
    for (int k = 0; k < Frames; ++k) {
        // Entry k holds the fraction of frame k + 1.
        const double f = log.Fractions[static_cast<std::size_t>(k)];
        peerTimes.push_back(benchshapes::Seconds([&] {
            int i = 0;
            // Only values change. The keys stay sorted, so i keeps step with the iterator and no
            // new sort is needed.
            for (auto it = bars->data()->begin(); it != bars->data()->end(); ++it, ++i) it->value = f * values[i];
            // A queued replot would wait for the event loop, which never runs here, and would fall
            // outside the timed work.
            plot.replot(QCustomPlot::rpImmediateRefresh);
            QCPPainter painter(&peerPicture);
            plot.toPainter(&painter, Width, Height);
        }));
        if (std::find(std::begin(Checked), std::end(Checked), k + 1) == std::end(Checked)) continue;
        std::vector<int> tops;
        for (int s = 0; s < Samples; ++s) {
            const auto at = bars->data()->at(s * (Bars / Samples));
            tops.push_back(static_cast<int>(std::lround(plot.yAxis->coordToPixel(at->value))));
        }
        peerTops.push_back(tops);
    }
    if (peerTops.size() != std::size(Checked) || peerPicture.isNull()) {
        std::printf("peer checked %zu frames\n", peerTops.size());
        return 1;
    }
    for (std::size_t c = 0; c < std::size(Checked); ++c)
        for (int s = 0; s < Samples; ++s) {
            const int ours = log.Tops[c][static_cast<std::size_t>(s)], peer = peerTops[c][static_cast<std::size_t>(s)];
            // One pixel allows for the two sides rounding differently. With 1000 units over at
            // most 600 rows, it stands for at least 1.6 units.
            if (std::abs(ours - peer) > 1) {
                std::printf("frame %d, bar %d: top %d here, %d in the peer\n", Checked[c], s * (Bars / Samples), ours, peer);
                return 1;
            }
        }
    const double ourMedian = Median(ourTimes), peerMedian = Median(peerTimes);
    // Medians are in seconds: 0.004 prints as 4.00 ms and 250 frames/s.
    std::printf("%d bars, %d frames, %d x %d: series animation %.2f ms a frame (%.0f frames/s), "
                "QCustomPlot %.2f ms a frame (%.0f frames/s), medians\n",
                Bars, Frames, Width, Height, ourMedian * 1000, 1 / ourMedian, peerMedian * 1000, 1 / peerMedian);
    std::printf("ratio: %.3f\n", ourMedian / peerMedian);
    return 0;
}
