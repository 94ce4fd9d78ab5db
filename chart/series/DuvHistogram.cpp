#include "chart/series/DuvHistogram.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/engine/ChartRegistry.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/engine/DuvProcs.h"

THistogramFunction::THistogramFunction(TComponent* owner) : TDuvFunction(owner)
{
    PeriodEditable = false;
    SingleSourceOnly = true;
    StorePeriod(1);
}

void THistogramFunction::DeclareProperties(TPropertyDeclarer<THistogramFunction>& p)
{
    using T = THistogramFunction;
    p.Boolean("Cumulative", &T::Cumulative, &T::SetCumulative).Default(false);
    p.Integer("NumBins", &T::NumBins, &T::SetNumBins).Default(20);
    p.Boolean("IncludeNulls", &TDuvFunction::IncludeNulls, &TDuvFunction::SetIncludeNulls).Default(true);
    p.Enum("DataStyle", &T::DataStyle, &T::SetDataStyle).Default(hdsTruncate);
}

void THistogramFunction::SetCumulative(bool value)
{
    if (value == cumulative_) return;
    cumulative_ = value;
    Recalculate();
}

void THistogramFunction::SetNumBins(int value)
{
    value = std::clamp(value, 1, MaxNumBins);
    if (value == numBins_) return;
    numBins_ = value;
    Recalculate();
}

void THistogramFunction::SetDataStyle(TDataStyle value)
{
    if (value == dataStyle_) return;
    dataStyle_ = value;
    Recalculate();
}

namespace {

struct THistogramBins {
    std::vector<double> Centres;
    std::vector<double> Counts;
};

// Counts values[0 .. count - 1] into counts[0 .. numBins - 1] as the general loop below does (a
// position at numBins or beyond goes into the last bin, one below 0 or no number into none), four
// counters per bin so that runs of one bin do not wait on each other, two positions at a time.
void CountPositions(const double* values, int count, double scale, double low, double span, int numBins,
                    bool divideLast, TDataStyle style, std::vector<long long>& counts)
{
    // Each lane has numBins + 2 counters: numBins takes what lies beyond, numBins + 1 what falls
    // into no bin.
    const std::size_t perLane = static_cast<std::size_t>(numBins) + 2;
    std::vector<long long> lanes(4 * perLane, 0);
    long long* lane[4] = {lanes.data(), lanes.data() + perLane, lanes.data() + 2 * perLane, lanes.data() + 3 * perLane};
    const double bins = numBins;
    // Adding and taking away 2^52 rounds a small number to the nearest integer, halves to even,
    // as nearbyint does in the default rounding mode.
    constexpr double kRounder = 4503599627370496.0;
    const bool round = style == hdsRound;
    const auto slot = [&](int index) {
        // A negative index (below -1, or no number) reads as a large unsigned one.
        const unsigned u = static_cast<unsigned>(index);
        return u <= static_cast<unsigned>(numBins) ? u : static_cast<unsigned>(numBins) + 1;
    };
    int i = 0;
#if defined(__SSE2__)
    const __m128d vScale = _mm_set1_pd(scale), vLow = _mm_set1_pd(low), vSpan = _mm_set1_pd(span);
    const __m128d vBins = _mm_set1_pd(bins), vRounder = _mm_set1_pd(kRounder);
    const auto positions = [&](const double* at) {
        const __m128d offset = _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(at), vScale), vLow);
        __m128d position = divideLast ? _mm_div_pd(_mm_mul_pd(offset, vBins), vSpan)
                                      : _mm_mul_pd(_mm_div_pd(offset, vSpan), vBins);
        // Beyond numBins is numBins (a NaN stays NaN: the minimum answers its second operand
        // then); the conversion truncates and turns NaN and what is out of range into INT_MIN.
        position = _mm_min_pd(vBins, position);
        if (round) position = _mm_sub_pd(_mm_add_pd(position, vRounder), vRounder);
        return _mm_cvttpd_epi32(position);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i a = positions(values + i), b = positions(values + i + 2);
        ++lane[0][slot(_mm_cvtsi128_si32(a))];
        ++lane[1][slot(_mm_cvtsi128_si32(_mm_shuffle_epi32(a, 1)))];
        ++lane[2][slot(_mm_cvtsi128_si32(b))];
        ++lane[3][slot(_mm_cvtsi128_si32(_mm_shuffle_epi32(b, 1)))];
    }
#endif
    for (; i < count; ++i) {
        const double offset = values[i] * scale - low;
        double position = divideLast ? offset * numBins / span : offset / span * numBins;
        if (!(position >= -1)) {
            ++lane[0][numBins + 1];
            continue;
        }
        position = std::min(position, bins);
        if (round) position = (position + kRounder) - kRounder;
        ++lane[0][slot(static_cast<int>(position))];
    }
    for (int b = 0; b <= numBins; ++b) {
        const std::size_t k = static_cast<std::size_t>(b);
        const long long n = lane[0][k] + lane[1][k] + lane[2][k] + lane[3][k];
        counts[std::min(k, counts.size() - 1)] += n;
    }
}

// Centres and counts of numBins bins from the smallest to the largest counted value.
THistogramBins CountInBins(const double* values, int count, const std::vector<TColor>* colors, bool includeNulls,
                           int numBins, TDataStyle style, bool cumulative, const double* knownRange)
{
    THistogramBins bins;
    const int colored = colors ? static_cast<int>(colors->size()) : 0;
    // Every number counts and none is infinite (the list's cached range says so): the range is
    // the list's and the positions go through the kernel.
    const bool plain = knownRange && (includeNulls || colored == 0);
    auto counted = [&](int i) {
        return std::isfinite(values[i]) && (includeNulls || i >= colored || (*colors)[static_cast<std::size_t>(i)] != clNone);
    };
    // Only the counted values set the range: excluded null points and values that are not
    // finite numbers would stretch it (or make it meaningless).
    double minimum = plain ? knownRange[0] : 0;
    double maximum = plain ? knownRange[1] : 0;
    bool any = plain;
    for (int i = 0; i < count && !plain; ++i) {
        if (!counted(i)) continue;
        const double v = values[i];
        if (!any) {
            minimum = maximum = v;
            any = true;
        } else if (v < minimum) {
            minimum = v;
        } else if (v > maximum) {
            maximum = v;
        }
    }
    if (!any) return bins;
    if (minimum == maximum) {
        minimum = minimum - numBins / 2 - 0.5;
        maximum = maximum + (numBins + 1) / 2 + 0.5;
    }
    // Spans near the largest double are measured in halves, and positions are then scaled after
    // the division; a scale of 1 and the usual order change nothing for every other span.
    const double scale = std::isfinite(maximum - minimum) ? 1.0 : 0.5;
    const double low = minimum * scale;
    const double span = maximum * scale - low;
    const bool divideLast = std::isfinite(span * numBins);
    std::vector<long long> counts(static_cast<std::size_t>(numBins), 0);
    long long overflow = 0;
    if (plain) CountPositions(values, count, scale, low, span, numBins, divideLast, style, counts);
    for (int i = 0; i < count && !plain; ++i) {
        if (!counted(i)) continue;
        const double offset = values[i] * scale - low;
        const double position = divideLast ? offset * numBins / span : offset / span * numBins;
        const double index = style == hdsRound ? std::nearbyint(position) : std::trunc(position);
        if (index >= numBins)
            ++overflow;
        else if (index >= 0)
            ++counts[static_cast<std::size_t>(index)];
    }
    counts.back() += overflow;
    if (cumulative)
        for (std::size_t b = 1; b < counts.size(); ++b) counts[b] += counts[b - 1];
    const double width = span / numBins;
    bins.Centres.resize(counts.size());
    bins.Counts.resize(counts.size());
    for (std::size_t b = 0; b < counts.size(); ++b) {
        bins.Centres[b] = (low + (static_cast<double>(b) + 0.5) * width) / scale;
        bins.Counts[b] = static_cast<double>(counts[b]);
    }
    return bins;
}

}  // namespace

void THistogramFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (RecalcSuspended || !source || !output || source->PointCount() == 0) return;
    output->ClearPoints();
    TChartValueList* list = source->MandatoryList();
    const int count = std::min(source->PointCount(), list->Count());
    // The list keeps its range (of its finite values) between changes. With every value finite it
    // is the range of the counted values; else the values are scanned here.
    double range[2] = {0, 0};
    bool known = false;
    if (count == list->Count() && list->AllFinite()) {
        range[0] = list->GetMinimum();
        range[1] = list->GetMaximum();
        known = true;
    }
    const THistogramBins bins = CountInBins(list->Values(), count, source->PointColors(), IncludeNulls(), numBins_,
                                            dataStyle_, cumulative_, known ? range : nullptr);
    // The centres go to the secondary list and the counts to the mandatory one, as whole arrays.
    if (output->YMandatory())
        output->AddXYArrays(bins.Centres, bins.Counts);
    else
        output->AddXYArrays(bins.Counts, bins.Centres);
}

void THistogramFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
}

std::string DuvMsgFunctionHistogram = "Histogram";

void DuvHistogramInitialization()
{
    RegisterClassForStreaming(THistogramFunction::StaticClass());
    RegisterFunctionType(&THistogramFunction::StaticClass(), &DuvMsgFunctionHistogram, &DuvMsgGalleryExtended, 1);
}

void DuvHistogramFinalization() { UnregisterFunctionClasses({&THistogramFunction::StaticClass()}); }
