/*
 * Calculates statistics and derived curves from source series: moving averages, deviations and
 * moments, changes between points, crossings, a convex outline and a centre point. Functions that
 * reduce a range to one number implement CalculateRange or CalculateArray; those that build their
 * own points clear the output series first and then add to it. The sums behind the averages and
 * moments go through a compensated running sum, so long windows do not drift. Property setters
 * recalculate only on a real change. One table of gallery rows drives both registration and its
 * removal, and it has to outlive the registration because pointers into it are handed out.
 */
#include "chart/series/StatChar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesGalleryPages.h"
#include "platform/core/NumText.h"
#include "platform/core/Random.h"
#include "platform/core/WideVectors.h"

namespace {

// Neumaier's compensated sum: adding and taking away values of 10^8 and more keeps the digits
// a plain running sum loses, so a window's sum stays the one computed afresh.
struct TRunningSum {
    // Sum is the ordinary rounded sum and Carry what the rounding lost. Neither is the result
    // alone, so code that copies or stores the state must take both.
    double Sum = 0, Carry = 0;
    void Add(double value)
    {
        // The smaller operand is the one that loses digits, so the comparison picks the order that
        // recovers them. With Sum 1e16 and value 1, t is still 1e16 and Carry gains the missing 1.
        const double t = Sum + value;
        if (std::fabs(Sum) >= std::fabs(value))
            Carry += (Sum - t) + value;
        else
            Carry += (value - t) + Sum;
        Sum = t;
    }
    double Value() const { return Sum + Carry; }
    // Value after Add(value), the sum itself unchanged.
    double ValueWith(double value) const
    {
        TRunningSum with = *this;
        with.Add(value);
        return with.Value();
    }
    // Adds in - out in one step of the sum: the difference's own rounding error is kept apart
    // exactly, so a window that moves on waits for one addition, not two.
    void Replace(double in, double out)
    {
        // The bracketed terms are zero in exact arithmetic and hold just the rounding error of in
        // - out, so they must not be simplified or regrouped. For in 1 and out 1e16 the difference
        // rounds to -1e16 and Carry receives the lost 1.
        const double difference = in - out;
        const double part = difference - in;
        Carry += (in - (difference - part)) + (-out - part);
        Add(difference);
    }
};

// Centre means halfway between the two end positions, not the position of the middle point: for
// positions 1, 2 and 9 it is 5.
double AlignedX(TFunctionPeriodAlign align, const double* xs, int first, int last)
{
    if (align == paFirst) return xs[first];
    if (align == paLast) return xs[last];
    return (xs[first] + xs[last]) * 0.5;
}

// values[i] / divisor for every value, the divisions two at a time where the build has vector
// registers: a division waits for the one before it, the arithmetic around it does not.
void DivideAll(double* values, int count, double divisor)
{
    // W is 2 where the lanes allow it and 1 otherwise. The second loop takes what is left over,
    // for example the last of five values.
    constexpr int W = std::min(2, lanes::kWidest);
    const lanes::TDoubles<W> by = lanes::TDoubles<W>::Broadcast(divisor);
    int i = 0;
    for (; i + W <= count; i += W) (lanes::TDoubles<W>::Load(values + i) / by).Store(values + i);
    for (; i < count; ++i) values[i] /= divisor;
}

// TRunningSum{sum, carry}.ValueWith(value), W sums at a time: the choice of the compensation is
// a mask, not a jump, and every lane computes what the one-wide sum would.
template <int W>
QB_LANE lanes::TDoubles<W> ValueWith(lanes::TDoubles<W> sum, lanes::TDoubles<W> carry, lanes::TDoubles<W> value)
{
    // Both candidates for the lost part are computed and the mask picks one per lane. Adding carry
    // and lost first matches the one-wide sum, where Carry is updated before Value adds it to Sum.
    const lanes::TDoubles<W> t = sum + value;
    const lanes::TDoubles<W> lost = lanes::Blend(lanes::Abs(sum) >= lanes::Abs(value), (sum - t) + value, (value - t) + sum);
    return t + (carry + lost);
}

// sums[r] becomes the sum of sums[r] and carries[r] with newest[r] added, divided by divisor.
void AddNewestAndDivide(double* sums, const double* carries, const double* newest, int count, double divisor)
{
    // The odd value at the end goes through the same formula with one lane, so a result does not
    // depend on whether it fell into a pair.
    constexpr int W = std::min(2, lanes::kWidest);
    using D = lanes::TDoubles<W>;
    using One = lanes::TDoubles<1>;
    const D by = D::Broadcast(divisor);
    int i = 0;
    for (; i + W <= count; i += W)
        (ValueWith<W>(D::Load(sums + i), D::Load(carries + i), D::Load(newest + i)) / by).Store(sums + i);
    for (; i < count; ++i)
        (ValueWith<1>(One::Load(sums + i), One::Load(carries + i), One::Load(newest + i)) / One::Broadcast(divisor))
            .Store(sums + i);
}

// Points both the value list and the position list hold.
int CommonCount(const TChartSeries* source, const TChartValueList* values)
{
    // The loops below read the lists through raw pointers, so the shortest list sets the limit: 10
    // points with 8 positions count as 8.
    return std::min({source->PointCount(), values->Count(), source->SecondaryList()->Count()});
}

void ClearOutput(TDuvFunction& function)
{
    // An output that is missing or already empty is left untouched.
    if (TChartSeries* output = function.OutputSeries(); output && output->PointCount() > 0) output->ClearPoints();
}

}  // namespace

// Returns the sum of (value - mean) squared and gives the mean back through its parameter, which
// is set to 0 for an empty array. For 2, 4 and 9 the mean is 5 and the result 9 + 1 + 16 = 26. The
// callers choose the divisor.
double SumOfSquaredDeviations(const double* values, int count, double& mean)
{
    mean = 0;
    if (count <= 0) return 0;
    TRunningSum sum;
    for (int i = 0; i < count; ++i) sum.Add(values[i]);
    mean = sum.Value() / count;
    TRunningSum squares;
    TRunningSum residue;
    for (int i = 0; i < count; ++i) {
        const double d = values[i] - mean;
        squares.Add(d * d);
        residue.Add(d);
    }
    // The residue corrects for a mean that is itself rounded.
    return squares.Value() - residue.Value() * residue.Value() / count;
}

// ---------------------------------------------------------------- moving average

void TMovingAverageFunction::DeclareProperties(TPropertyDeclarer<TMovingAverageFunction>& p)
{
    using T = TMovingAverageFunction;
    p.Boolean("Weighted", &T::Weighted, &T::SetWeighted);
    p.Boolean("WeightedIndex", &T::WeightedIndex, &T::SetWeightedIndex);
}

// Both weighting flags may be on at once; the calculations test Weighted first, so it wins over
// WeightedIndex.
void TMovingAverageFunction::SetWeighted(bool value)
{
    if (value == weighted_) return;
    weighted_ = value;
    Recalculate();
}

void TMovingAverageFunction::SetWeightedIndex(bool value)
{
    if (value == weightedIndex_) return;
    weightedIndex_ = value;
    Recalculate();
}

double TMovingAverageFunction::CalculateRange(TChartSeries* source, int first, int last)
{
    const TChartValueList* list = SourceValues(source);
    // A first of -1 asks for the whole source.
    if (first == -1) {
        first = 0;
        last = source->PointCount() - 1;
    }
    last = std::min(last, CommonCount(source, list) - 1);
    const double* v = list->Values();
    const int n = last - first + 1;
    // Each value is weighted by its X. Values 10 and 20 at X 1 and 3 give (10 + 60) / 4 = 17.5.
    // Weights that add up to 0 give 0 instead of a division by zero.
    if (weighted_) {
        const double* xs = source->XValues()->Values();
        TRunningSum sum, weights;
        for (int k = first; k <= last; ++k) {
            sum.Add(v[k] * xs[k]);
            weights.Add(xs[k]);
        }
        return weights.Value() == 0 ? 0 : sum.Value() / weights.Value();
    }
    // The weights are 1, 2, 3 and so on from the oldest point of the range to the newest: 10, 20
    // and 30 give (10 + 40 + 90) / 6, about 23.33.
    if (weightedIndex_) {
        TRunningSum sum;
        double weights = 0;
        for (int k = first; k <= last; ++k) {
            const double w = k - first + 1;
            sum.Add(v[k] * w);
            weights += w;
        }
        return weights == 0 ? 0 : sum.Value() / weights;
    }
    TRunningSum sum;
    for (int k = first; k <= last; ++k) sum.Add(v[k]);
    // An empty range has added nothing, so the untouched sum of 0 is returned without dividing.
    return n > 0 ? sum.Value() / n : sum.Value();
}

// Computes the windows in one pass instead of calling CalculateRange for each, so the cost does
// not grow with the period. The formulas must stay in step with CalculateRange.
void TMovingAverageFunction::AddResults(TChartSeries* source, TChartValueList* list)
{
    const TChartValueList* values = SourceValues(source);
    const int count = std::min(CommonCount(source, values), list->Count());
    const int p = PeriodPoints();
    if (count < p) return;
    const double* v = values->Values();
    const double* at = list->Values();
    const double* xs = source->XValues()->Values();
    // One result for each full window: 10 points with a period of 3 give 8.
    const int results = count - p + 1;
    const TFunctionPeriodAlign align = PeriodAlign();
    // Each window takes the newest value in and the oldest out of compensated sums.
    TRunningSum sum, weighted, weights;
    // The sum of the weights 1 to p, for example 10 for a period of 4.
    const double fullWeights = 0.5 * p * (p + 1.0);
    // Loads the first p - 1 values only. Each window then begins by adding its newest value, the
    // first window included.
    for (int k = 0; k < p - 1; ++k) {
        sum.Add(v[k]);
        if (weighted_) {
            weighted.Add(v[k] * xs[k]);
            weights.Add(xs[k]);
        } else if (weightedIndex_) {
            weighted.Add(v[k] * (k + 1));
        }
    }
    // The state that passes from one call of the lambda to the next. Each call copies it, moves it
    // over n windows and stores it back, so the blocks have to arrive in rising order without
    // gaps.
    TRunningSum sumKept = sum, weightedKept = weighted, weightsKept = weights;
    // Straight into the output's lists, window by window.
    FillFunctionResults(*OutputSeries(), source->YMandatory(), results, TNoNumber::NullPoint,
                        [&](int from, int n, double* outX, double* outY) {
                            // The sums in locals: the results' stores could otherwise reach them.
                            TRunningSum sum = sumKept, weighted = weightedKept, weights = weightsKept;
                            if (weighted_) {
                                for (int r = 0; r < n; ++r) {
                                    const int first = from + r;
                                    const int i = first + p - 1;
                                    weighted.Add(v[i] * xs[i]);
                                    weights.Add(xs[i]);
                                    // Read between adding the newest point and taking out the
                                    // oldest, the one moment when the sums cover exactly this
                                    // window.
                                    const double w = weights.Value();
                                    outY[r] = w == 0 ? 0 : weighted.Value() / w;
                                    // The product is formed from the same two factors as when it
                                    // went in, so it has the same rounding and cancels what was
                                    // added.
                                    weighted.Add(-v[first] * xs[first]);
                                    weights.Add(-xs[first]);
                                }
                            } else if (weightedIndex_) {
                                // The newest value weighs p; every older one loses one weight as the window moves.
                                for (int r = 0; r < n; ++r) {
                                    const int first = from + r;
                                    const int i = first + p - 1;
                                    // With a period of 3 and values 1, 2, 3, 4, the start is
                                    // weighted 5 and sum 3. The first window makes weighted 14 and
                                    // sum 6. Taking 6 off leaves 8, which is 2 * 1 + 3 * 2, and
                                    // the next window adds 4 * 3 for 20.
                                    weighted.Add(v[i] * p);
                                    sum.Add(v[i]);
                                    outY[r] = weighted.Value();
                                    // Subtracting the plain sum lowers every weight by one, which
                                    // also drops the oldest value, whose weight was 1. The sum
                                    // must still contain that value here, so it is removed from it
                                    // on the next line.
                                    weighted.Add(-sum.Value());
                                    sum.Add(-v[first]);
                                }
                                // The loop stores undivided sums, and the division by the common
                                // weight follows in one go.
                                DivideAll(outY, n, fullWeights);
                            } else {
                                // The sums move on alone; each window's newest value is added to
                                // its sum afterwards, two windows at a time (outX holds the carries
                                // meanwhile).
                                for (int r = 0; r < n; ++r) {
                                    const int first = from + r;
                                    const int i = first + p - 1;
                                    // Holds the window without its newest value. For a period of 3
                                    // and values 1, 2, 3 this stores 1 + 2 = 3, and Replace moves
                                    // the sum on to 2 + 3 = 5.
                                    outY[r] = sum.Sum;
                                    outX[r] = sum.Carry;
                                    sum.Replace(v[i], v[first]);
                                }
                                // The third argument points at the newest value of the block's
                                // first window. This call has to come before outX receives the
                                // positions, since it still reads the carries from there.
                                AddNewestAndDivide(outY, outX, v + from + p - 1, n, p);
                            }
                            // From here on outX holds positions. A centred window needs a
                            // calculation for each result; the other alignments copy a run of
                            // positions, for paLast starting p - 1 further on.
                            if (align == paCenter)
                                for (int r = 0; r < n; ++r) outX[r] = AlignedX(align, at, from + r, from + r + p - 1);
                            else
                                std::memcpy(outX, at + from + (align == paLast ? p - 1 : 0), sizeof(double) * static_cast<std::size_t>(n));
                            sumKept = sum;
                            weightedKept = weighted;
                            weightsKept = weights;
                        });
}

void TMovingAverageFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvMovingFunction::SetUpInGallery(chart);
    SetPeriod(10);
}

// ---------------------------------------------------------------- exponential average

void TExpAverageFunction::DeclareProperties(TPropertyDeclarer<TExpAverageFunction>& p)
{
    using T = TExpAverageFunction;
    p.Float("Weight", &T::Weight, &T::SetWeight).Default(0.2);
}

void TExpAverageFunction::SetWeight(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(value >= 0) || value > 1) throw ChartException("ExpAverage Weight must be between 0 and 1");
    if (value == weight_) return;
    weight_ = value;
    Recalculate();
}

// Blends the value at first with the source value just before it. With a weight of 0.2, a 10
// followed by a 20 gives 0.2 * 20 + 0.8 * 10 = 12. The first point has nothing before it and is
// returned as it is; an empty list gives 0.
double TExpAverageFunction::CalculateRange(TChartSeries* source, int first, int)
{
    const TChartValueList* list = SourceValues(source);
    if (list->Count() == 0) return 0;
    if (first <= 0) return list->GetValueAt(0);
    return weight_ * list->GetValueAt(first) + (1 - weight_) * list->GetValueAt(first - 1);
}

// ---------------------------------------------------------------- exponential moving average

TExpMovAveFunction::TExpMovAveFunction(TComponent* owner) : TDuvFunction(owner)
{
    StorePeriod(10);
    PeriodEditable = false;
    SingleSourceOnly = true;
}

void TExpMovAveFunction::DeclareProperties(TPropertyDeclarer<TExpMovAveFunction>& p)
{
    using T = TExpMovAveFunction;
    p.Boolean("IgnoreNulls", &T::IgnoreNulls, &T::SetIgnoreNulls).Default(true);
}

void TExpMovAveFunction::SetIgnoreNulls(bool value)
{
    if (value == ignoreNulls_) return;
    ignoreNulls_ = value;
    Recalculate();
}

// Builds the whole curve in one pass, as each result needs the one before it. The output is
// cleared before the size and period are checked, so a source with fewer than two usable points
// leaves it empty.
void TExpMovAveFunction::CalculateFromSources(TChartSeries* source)
{
    if (RecalcSuspended || !source || !OutputSeries()) return;
    ClearOutput(*this);
    const TChartValueList* values = SourceValues(source);
    const int n = CommonCount(source, values);
    if (!(Period() > 0) || n <= 1) return;
    // A period of 3 gives k = 0.5, so the values 10, 20 and 30 become 10, 15 and 22.5.
    const double k = 2 / (Period() + 1);
    const double* v = values->Values();
    const double* xs = source->SecondaryList()->Values();
    // When nulls are respected, the curve starts at the first point that is not null. The search
    // stops at n - 1, so v[s] is a valid read even if all points are null.
    int s = 0;
    if (!ignoreNulls_)
        while (s < n - 1 && source->IsNullPoint(s)) ++s;
    // With IgnoreNulls on, the null marks are disregarded and the values of such points enter the
    // average like others. A source without stored colours takes the same path.
    const std::vector<TColor>* colors = ignoreNulls_ ? nullptr : source->PointColors();
    if (!colors) {
        // Every point from s on gives a result: straight into the output's lists.
        double kept = v[s];
        FillFunctionResults(*OutputSeries(), true, n - s, TNoNumber::NullPoint,
                            [&](int from, int count, double* outX, double* outY) {
                                // In a local: the results' stores could otherwise reach it.
                                double e = kept;
                                int j = s + from;
                                int r = 0;
                                // The seed is the source value itself, written once in the first
                                // block. Later blocks continue from the average left in kept.
                                if (from == 0) {
                                    outX[0] = xs[s];
                                    outY[0] = e;
                                    r = 1;
                                    ++j;
                                }
                                for (; r < count; ++r, ++j) {
                                    e = k * v[j] + (1 - k) * e;
                                    outX[r] = xs[j];
                                    outY[r] = e;
                                }
                                kept = e;
                            });
        return;
    }
    // The number of results is unknown until the nulls are skipped, so the buffers are made for
    // the largest case, n, and written counts the part in use.
    const std::unique_ptr<double[]> outX(new double[static_cast<std::size_t>(n)]);
    const std::unique_ptr<double[]> outY(new double[static_cast<std::size_t>(n)]);
    double e = v[s];
    outX[0] = xs[s];
    outY[0] = e;
    int written = 1;
    // Null points are those whose stored colour is clNone.
    for (int j = s + 1; j < n; ++j) {
        // A skipped point gives no result and leaves e alone, so the average resumes from the last
        // valid point.
        if ((*colors)[static_cast<std::size_t>(j)] == clNone) continue;
        e = k * v[j] + (1 - k) * e;
        outX[static_cast<std::size_t>(written)] = xs[j];
        outY[static_cast<std::size_t>(written++)] = e;
    }
    AddOutputPoints(true, outX.get(), outY.get(), written);
}

// ---------------------------------------------------------------- smoothed moving average

void TSmoothedMovAvgFunction::AddResults(TChartSeries* source, TChartValueList* list)
{
    // The first result is the simple average of the first window.
    const TChartValueList* values = SourceValues(source);
    const int p = PeriodPoints();
    // Set on each run, so a source too short for one window does not reuse the average of an
    // earlier calculation.
    firstAverage_ = 0;
    if (CommonCount(source, values) >= p) {
        TRunningSum sum;
        for (int k = 0; k < p; ++k) sum.Add(values->GetValueAt(k));
        firstAverage_ = sum.Value() / p;
    }
    // Both members must be ready before the base class runs, because CalculateRange reads them.
    previous_ = firstAverage_;
    TDuvMovingFunction::AddResults(source, list);
}

double TSmoothedMovAvgFunction::CalculateRange(TChartSeries* source, int first, int last)
{
    // The first window restarts the chain from the simple average. The windows that follow depend
    // on previous_, so they must be asked for in rising order.
    if (first <= 0) return previous_ = firstAverage_;
    const double p = Period();
    // Takes one average share out and puts the newest value in: with previous 10, a period of 4
    // and a new value of 18 the result is (40 - 10 + 18) / 4 = 12.
    previous_ = (previous_ * p - previous_ + SourceValues(source)->GetValueAt(last)) / p;
    return previous_;
}

void TSmoothedMovAvgFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvMovingFunction::SetUpInGallery(chart);
    SetPeriod(10);
}

// ---------------------------------------------------------------- momentum

double TMomentumFunction::CalculateRange(TChartSeries* source, int first, int last)
{
    const TChartValueList* v = SourceValues(source);
    // For the whole source the difference runs from the first value to the last. An empty list
    // makes last -1, which the test below turns into 0.
    if (first == -1) {
        first = 0;
        last = v->Count() - 1;
    }
    if (last < 0) return 0;
    return v->GetValueAt(last) - v->GetValueAt(first);
}

// A window of two points compares each point with its neighbour.
TMomentumDivFunction::TMomentumDivFunction(TComponent* owner) : TDuvMovingFunction(owner) { SetPeriod(2); }

double TMomentumDivFunction::CalculateRange(TChartSeries* source, int first, int last)
{
    const TChartValueList* v = SourceValues(source);
    if (first == -1) {
        first = 0;
        last = v->Count() - 1;
    }
    if (last < 0) return 0;
    const double x = v->GetValueAt(first);
    // The last value as a percentage of the first, not the change between them: 50 followed by 60
    // gives 120. A first value of 0 gives 0.
    return x == 0 ? 0 : 100 * v->GetValueAt(last) / x;
}

void TMomentumDivFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvMovingFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
}

// ---------------------------------------------------------------- dispersion

void TStdDeviationFunction::DeclareProperties(TPropertyDeclarer<TStdDeviationFunction>& p)
{
    using T = TStdDeviationFunction;
    p.Boolean("Complete", &T::Complete, &T::SetComplete);
}

void TStdDeviationFunction::SetComplete(bool value)
{
    if (value == complete_) return;
    complete_ = value;
    Recalculate();
}

// Complete divides by n, otherwise by n - 1. For 2, 4 and 9 the squares are 26, which gives about
// 2.94 or 3.61. A single value returns 0 early, which also keeps n - 1 from being 0.
double TStdDeviationFunction::CalculateArray(std::vector<double>& values)
{
    const int n = static_cast<int>(values.size());
    if (n <= 1) return 0;
    double mean;
    const double squares = SumOfSquaredDeviations(values.data(), n, mean);
    const double v = squares / (complete_ ? n : n - 1);
    // The comparison is false for NaN as well, so the function then gives 0 and not an invalid
    // point.
    return v >= 0 ? std::sqrt(v) : 0;
}

void TRMSFunction::DeclareProperties(TPropertyDeclarer<TRMSFunction>& p)
{
    using T = TRMSFunction;
    p.Boolean("Complete", &T::Complete, &T::SetComplete);
}

void TRMSFunction::SetComplete(bool value)
{
    if (value == complete_) return;
    complete_ = value;
    Recalculate();
}

// Squares the values themselves, with no mean taken off. For 3 and 4 the sum is 25, giving about
// 3.54 with Complete and 5 without.
double TRMSFunction::CalculateArray(std::vector<double>& values)
{
    const int n = static_cast<int>(values.size());
    if (n < 2) return 0;
    TRunningSum squares;
    for (double a : values) squares.Add(a * a);
    return std::sqrt(squares.Value() / (complete_ ? n : n - 1));
}

// Divides by n in all cases, so a single value has a variance of 0; 2, 4 and 9 give 26 / 3, about
// 8.67. The lower limit catches a sum that the residue correction took slightly below zero.
double TVarianceFunction::CalculateArray(std::vector<double>& values)
{
    const int n = static_cast<int>(values.size());
    if (n <= 0) return 0;
    double mean;
    return std::max(0.0, SumOfSquaredDeviations(values.data(), n, mean) / n);
}

void TVarianceFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvFunction::SetUpInGallery(chart);
    if (OutputSeries()) OutputSeries()->SetVertAxis(aRightAxis);
}

void TSkewnessFunction::DeclareProperties(TPropertyDeclarer<TSkewnessFunction>& p)
{
    using T = TSkewnessFunction;
    p.Boolean("Complete", &T::Complete, &T::SetComplete);
}

void TSkewnessFunction::SetComplete(bool value)
{
    if (value == complete_) return;
    complete_ = value;
    Recalculate();
}

// Computes a standardised moment whose order comes from Power: cubes for 3, fourth powers
// otherwise. For 2, 4 and 9 with Complete, sigma is about 2.94, the cubes add up to -27 - 1 + 64 =
// 36, and the result is about 0.47. Nothing is subtracted from the fourth-power result, so
// normally distributed data gives about 3.
double TSkewnessFunction::CalculateRange(TChartSeries* source, int first, int last)
{
    // The source's own values, over the range asked for.
    const TChartValueList* list = source->MandatoryList();
    if (first == -1) {
        first = 0;
        last = source->PointCount() - 1;
    }
    last = std::min(last, list->Count() - 1);
    const int n = last - first + 1;
    if (n <= 1) return 0;
    const double* v = list->Values() + first;
    double mean;
    const double squares = SumOfSquaredDeviations(v, n, mean);
    // Complete takes the population moments: sigma and the divisor over n, not n - 1.
    const int divisor = complete_ ? n : n - 1;
    const double sigma = squares > 0 ? std::sqrt(squares / divisor) : 0;
    const int k = Power();
    const double d = divisor * std::pow(sigma, k);
    // Equal values have no spread and would divide by zero; they give 0.
    if (d == 0) return 0;
    TRunningSum sum;
    for (int i = 0; i < n; ++i) {
        const double dev = v[i] - mean;
        const double dev2 = dev * dev;
        sum.Add(k == 3 ? dev2 * dev : dev2 * dev2);
    }
    return sum.Value() / d;
}

void TSkewnessFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvFunction::SetUpInGallery(chart);
    if (OutputSeries()) OutputSeries()->SetVertAxis(aRightAxis);
}

// ---------------------------------------------------------------- change measures

double TPerformanceFunction::CalculateRange(TChartSeries* source, int, int last)
{
    // Measures each point against the first value of the source, whatever the window: a source
    // that starts at 50 has 20 at a value of 60. A last outside the list, -1 included, means the
    // last point.
    const TChartValueList* v = SourceValues(source);
    if (last < 0 || last >= v->Count()) last = v->Count() - 1;
    if (last < 0) return 0;
    const double x = v->GetValueAt(0);
    return x == 0 ? 0 : 100 * (v->GetValueAt(last) - x) / x;
}

// Compares the end of the window with the point before its start, so a period of 1 compares
// neighbours: 50 followed by 60 gives 20. Where no such point exists, or the base value is 0, the
// result is 0.
double TPercentChangeFunction::CalculateRange(TChartSeries* source, int first, int last)
{
    const TChartValueList* v = SourceValues(source);
    if (first <= 0 || last >= v->Count()) return 0;
    const double x = v->GetValueAt(first - 1);
    return x == 0 ? 0 : 100 * (v->GetValueAt(last) - x) / x;
}

void TPercentChangeFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvMovingFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
    if (chart) chart->RightAxis()->SetAxisValuesFormat("0%");
}

// The rise over the run from the point before the window to its last point. For (1, 10), (2, 12),
// (3, 16) and the window of the last two points it is (16 - 10) / (3 - 1) = 3. Equal positions
// give 0.
double TSlopeFunction::CalculateRange(TChartSeries* source, int first, int last)
{
    const TChartValueList* v = SourceValues(source);
    const TChartValueList* xs = source->SecondaryList();
    if (first <= 0 || last >= v->Count() || last >= xs->Count()) return 0;
    const double dx = xs->GetValueAt(last) - xs->GetValueAt(first - 1);
    return dx == 0 ? 0 : (v->GetValueAt(last) - v->GetValueAt(first - 1)) / dx;
}

// ---------------------------------------------------------------- cross points

TCrossPointsFunction::TCrossPointsFunction(TComponent* owner) : TDuvFunction(owner) { PeriodEditable = false; }

void TCrossPointsFunction::CalculateFromSources(TChartSeries*)
{
    // With fewer than two sources the function returns before ClearOutput, so the output keeps its
    // points.
    if (RecalcSuspended || !OutputSeries()) return;
    const std::vector<TChartSeries*> sources = SourceSeriesList();
    if (sources.size() < 2) return;
    ClearOutput(*this);
    TChartSeries* a = sources[0];
    TChartSeries* b = sources[1];
    const TChartValueList* ay = SourceValues(a);
    const TChartValueList* by = SourceValues(b);
    const int na = CommonCount(a, ay), nb = CommonCount(b, by);
    if (na < 2 || nb < 2) return;
    const double* ax = a->SecondaryList()->Values();
    const double* bx = b->SecondaryList()->Values();
    int i = 0, j = 0;
    // Walks both polylines together and tests the current segment of each. This relies on the
    // positions of both sources rising, and takes at most na + nb - 3 tests instead of trying each
    // pair.
    while (i < na - 1 && j < nb - 1) {
        double x, y;
        if (SegmentsIntersection(ax[i], ay->GetValueAt(i), ax[i + 1], ay->GetValueAt(i + 1), bx[j], by->GetValueAt(j),
                                 bx[j + 1], by->GetValueAt(j + 1), x, y))
            OutputSeries()->AddPointXY(x, y, {}, clDefault);
        // Moves on in the series whose segment ends first, since the longer one may still meet the
        // next. With X 0, 2, 4 against 0, 3, 6 the pairs tested are (0, 0), (1, 0) and (1, 1).
        if (bx[j + 1] >= ax[i + 1])
            ++i;
        else
            ++j;
    }
}

void TCrossPointsFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    // Uses the first two series of the chart as sources and creates the output itself, so with
    // fewer than two series nothing is set up.
    if (!chart || chart->SeriesList().Count() < 2) return;
    auto* first = dynamic_cast<TChartSeries*>(chart->SeriesList().GetSeries(0));
    auto* second = dynamic_cast<TChartSeries*>(chart->SeriesList().GetSeries(1));
    if (!first || !second) return;
    first->SetTitle(DuvMsgData + " 1");
    second->SetTitle(DuvMsgData + " 2");
    second->FillSampleValues(first->PointCount());
    auto* output = CreateChartSeries(chart->GetSeriesOwner(), chart, TPointSeries::StaticClass());
    if (!output) return;
    // Updates are held while the sources are added, and the function is attached last, so the
    // first calculation finds both sources in place.
    output->SuspendUpdates();
    output->AddDataSource(first);
    output->AddDataSource(second);
    output->ResumeUpdates();
    output->SetFunction(this);
    if (auto* points = dynamic_cast<TCustomSeries*>(output)) points->Pointer().SetStyle(psCircle);
    // A preview without a crossing shows nothing; new samples soon cross.
    for (int attempt = 0; attempt < 20 && output->PointCount() == 0; ++attempt)
        second->FillSampleValues(first->PointCount());
}

// ---------------------------------------------------------------- perimeter

TPerimeterFunction::TPerimeterFunction(TComponent* owner) : TDuvFunction(owner)
{
    PeriodEditable = false;
    SingleSourceOnly = true;
}

// Finds the outline in screen space: the points are projected to pixels, reduced to their convex
// hull, and converted back through the output's axes. The result therefore depends on the chart's
// current scale and view.
void TPerimeterFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (RecalcSuspended || !source || !output) return;
    ClearOutput(*this);
    const int n = source->PointCount();
    TCustomAxisPanel* chart = source->ParentChart();
    if (n == 0 || !chart) return;
    // Screen positions need scaled axes. An axis with no pixel size, or with equal limits, has not
    // been laid out yet and is updated first.
    for (TChartAxis* axis : {source->HorizAxisObject(), source->VertAxisObject()})
        if (axis && (axis->PixelSize == 0 || axis->Maximum() == axis->Minimum())) axis->UpdateInternalRange();
    TCanvas3D& canvas = chart->Canvas();
    TPointArray points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        canvas.Project(source->GetPointScreenX(i), source->GetPointScreenY(i), source->MiddleZ,
                       points[static_cast<std::size_t>(i)]);
    // Up to three points already form their own outline.
    if (points.size() > 3) ConvexHull(points);
    // The points must stay in their order around the hull; sorting them by X would make the line
    // zigzag across it.
    output->XValues()->SetOrder(loNone);
    for (const TPoint& p : points)
        output->AddPointXY(output->ScreenToXValue(p.X), output->ScreenToYValue(p.Y), {}, clDefault);
    // Repeats the first corner so that the drawn outline closes.
    if (!points.empty())
        output->AddPointXY(output->ScreenToXValue(points[0].X), output->ScreenToYValue(points[0].Y), {}, clDefault);
}

// ---------------------------------------------------------------- centroid

void TCentroidDuvFunction::CalculateFromSources(TChartSeries* source)
{
    // Gives the middle of the range the points cover, not the average of the points: X values 0, 1
    // and 10 give 5.
    TChartSeries* output = OutputSeries();
    if (RecalcSuspended || !source || !output) return;
    ClearOutput(*this);
    if (source->PointCount() == 0) return;
    // Kept in double precision: a date-time X rounded to single precision moves by minutes.
    const double xc = (source->XValues()->GetMinimum() + source->XValues()->GetMaximum()) / 2;
    const double yc = (source->YValues()->GetMinimum() + source->YValues()->GetMaximum()) / 2;
    // A horizontal output has its two coordinates exchanged.
    if (output->YMandatory())
        output->AddPointXY(xc, yc, {}, clDefault);
    else
        output->AddPointXY(yc, xc, {}, clDefault);
}

const TClassInfo* TCentroidDuvFunction::GetSourceSeriesClass() const { return &TPointSeries::StaticClass(); }

void TCentroidDuvFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvFunction::SetUpInGallery(chart);
    TChartSeries* output = OutputSeries();
    if (!chart || !output) return;
    const TChartSeriesList& list = chart->SeriesList();
    TChartSeries* source = nullptr;
    // The source is taken to be the series just before the output. Counting starts at 1, so an
    // output in first place finds none and source stays null.
    for (int i = 1; i < list.Count(); ++i)
        if (list.GetSeries(i) == output) source = dynamic_cast<TChartSeries*>(list.GetSeries(i - 1));
    if (!output->InheritsFrom(TPointSeries::StaticClass())) {
        // Detached first, so that freeing the former series leaves this function alive.
        AttachToSeries(nullptr);
        // The conversion replaces the series, so output is tested again and the function attached
        // to the new one.
        ConvertSeriesClass(output, TPointSeries::StaticClass());
        if (!output) return;
        output->SetFunction(this);
    }
    if (auto* points = dynamic_cast<TCustomSeries*>(output)) {
        points->Pointer().SetStyle(psCircle);
        points->Pointer().SetBothSizes(8);
    }
    if (!source) return;
    source->ClearPoints();
    for (int i = 0; i < 100; ++i) source->AddPointXY(Random(1000), Random(1000));
    // Leaves 100 units free on each side, so the points at the edge of the cloud are not cut by
    // the chart's frame.
    if (TChartAxis* axis = source->HorizAxisObject())
        axis->SetMinMax(source->XValues()->GetMinimum() - 100, source->XValues()->GetMaximum() + 100);
    if (TChartAxis* axis = source->VertAxisObject())
        axis->SetMinMax(source->YValues()->GetMinimum() - 100, source->YValues()->GetMaximum() + 100);
    if (auto* points = dynamic_cast<TCustomSeries*>(source)) {
        points->Pointer().SetBothSizes(3);
        points->Pointer().Pen().SetVisible(false);
        points->Pointer().SetStyle(psCircle);
    }
}

// ---------------------------------------------------------------- registration

namespace {

// The library's line separator between the two lines of a caption.
std::string Joined(const char* first, const char* second) { return std::string(first) + "\r" + second; }

// Class and Page point to objects that live elsewhere, while Caption belongs to the row.
// Registration passes the address of Caption, so a row must not move afterwards.
struct TGalleryRow {
    const TClassInfo* Class;
    std::string Caption;
    const std::string* Page;
};

// A named string and not a literal, because the rows keep its address.
const std::string GalleryMath = "Math";

// Built once: the gallery keeps pointers to the captions.
const std::vector<TGalleryRow>& GalleryRows()
{
    // Filled on the first call and const from then on, so the vector never reallocates and the
    // caption addresses stay valid. Captions built from a message string are copied at that
    // moment; a later change of the string does not reach them.
    static const std::vector<TGalleryRow> rows = {
        {&TMovingAverageFunction::StaticClass(), Joined("Moving", "Average"), &GalleryMath},
        {&TExpMovAveFunction::StaticClass(), Joined("Exp.Moving", "Average"), &GalleryMath},
        {&TExpAverageFunction::StaticClass(), Joined("Exponential", "Average"), &GalleryMath},
        {&TSmoothedMovAvgFunction::StaticClass(), Joined("Smoothed", "Moving Average"), &GalleryMath},
        {&TMomentumFunction::StaticClass(), "Momentum", &GalleryMath},
        {&TMomentumDivFunction::StaticClass(), Joined("Momentum", "Division"), &GalleryMath},
        {&TStdDeviationFunction::StaticClass(), Joined("Standard", "Deviation"), &SeriesGalleryStats},
        {&TRMSFunction::StaticClass(), Joined("Root Mean", "Square"), &SeriesGalleryStats},
        {&TSkewnessFunction::StaticClass(), "Skewness", &SeriesGalleryStats},
        {&TKurtosisFunction::StaticClass(), "Kurtosis", &SeriesGalleryStats},
        {&TCrossPointsFunction::StaticClass(), "Cross Points", &DuvMsgGalleryExtended},
        {&TPerformanceFunction::StaticClass(), "Performance", &SeriesGalleryStats},
        {&TVarianceFunction::StaticClass(), "Variance", &SeriesGalleryStats},
        {&TPerimeterFunction::StaticClass(), "Perimeter", &DuvMsgGalleryExtended},
        {&TPercentChangeFunction::StaticClass(), Joined("Percentage", "Change"), &SeriesGalleryStats},
        {&TSlopeFunction::StaticClass(), "Slope", &SeriesGalleryStats},
        {&TCentroidDuvFunction::StaticClass(), DuvMsgFunctionCentroid, &SeriesGalleryStats},
    };
    return rows;
}

}  // namespace

void StatCharInitialization()
{
    // Each class is registered for streaming as well as for the gallery. A new function needs just
    // a row in the table, and finalization picks it up too.
    for (const TGalleryRow& row : GalleryRows()) {
        RegisterClassForStreaming(*row.Class);
        RegisterFunctionType(row.Class, &row.Caption, row.Page, 1);
    }
}

void StatCharFinalization()
{
    // Collects the classes from the same rows, so what is removed matches what was registered.
    std::vector<const TClassInfo*> classes;
    for (const TGalleryRow& row : GalleryRows()) classes.push_back(row.Class);
    UnregisterFunctionClasses(classes);
}
