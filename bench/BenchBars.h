#pragma once
// The price bars of the financial benchmarks: a fixed-seed random walk at x = i, each open the
// previous close, high and low beyond both by a random amount.
#include <algorithm>
#include <random>
#include <vector>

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

}  // namespace benchbars
