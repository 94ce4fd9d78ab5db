#pragma once
// The price bars of the financial benchmarks: a fixed-seed random walk at x = i, each open the
// previous close, high and low beyond both by a random amount.
#include <algorithm>
#include <initializer_list>
#include <random>
#include <vector>

#include <QImage>

namespace benchbars {

struct TBars {
    std::vector<double> Keys, Open, High, Low, Close;
};

inline TBars RandomWalkBars(int count)
{
    TBars b;
    for (std::vector<double>* list : {&b.Keys, &b.Open, &b.High, &b.Low, &b.Close})
        list->resize(static_cast<std::size_t>(count));
    std::mt19937 random(20261211);
    std::normal_distribution<double> step(0.0, 1.0);
    std::uniform_real_distribution<double> beyond(0.0, 2.0);
    double previous = 1000;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        b.Keys[i] = static_cast<double>(i);
        b.Open[i] = previous;
        b.Close[i] = previous + step(random);
        b.High[i] = std::max(b.Open[i], b.Close[i]) + beyond(random);
        b.Low[i] = std::min(b.Open[i], b.Close[i]) - beyond(random);
        previous = b.Close[i];
    }
    return b;
}

// Pixels of one of the bar colours or of the bars' black outline (thin bars are outline alone).
inline long BarPixels(const QImage& image, std::initializer_list<QRgb> fills)
{
    long count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (const QRgb p = rgb.pixel(x, y) | 0xFF000000u;
                p == qRgb(0, 0, 0) || std::find(fills.begin(), fills.end(), p) != fills.end())
                ++count;
    return count;
}

}  // namespace benchbars
