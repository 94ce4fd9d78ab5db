/*
 * Fits polynomials and trends to a series and writes the results into a function's output series.
 * Polynomial fitting maps x onto [-1, 1], gathers sums of Chebyshev polynomials, solves the normal
 * equations by elimination and evaluates the result with Clenshaw's recurrence; powers of x are
 * derived afterwards for callers who want plain coefficients. Trends and correlation share one
 * pass that collects means and sums of products. A trend keeps those sums, so its values can be
 * computed only after a successful CalculateTrend. A polynomial that cannot be determined raises
 * an exception, while a trend without a slope adds nothing.
 */
#include "chart/series/CurvFitt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziSeries.h"

namespace {

// Gallery captions of this unit; the chart editor's text table will hold them once it exists.
std::string CurveFittingText = "Curve Fitting";
std::string TrendText = "Trend";
// Filled in by CurvFittInitialization. Registration takes the addresses of these captions, so they
// must stay in place while the functions are registered.
std::string ExpTrendText;
std::string CorrelationText = "Correlation";

// Smallest pivot accepted as nonzero. It suits a matrix scaled to one point, whose entries are
// averages of values within [-1, 1].
constexpr long double kFitTolerance = 1e-15L;

[[noreturn]] void CannotFit() { throw Exception("Cannot process fitting"); }

// Whether x(0) .. x(count - 1) hold at least wanted distinct values; stops once they do.
template <class X>
bool HasDistinct(int count, int wanted, X x)
{
    // The array has room for MaxPolyTerms values, so wanted must not exceed that; the caller
    // checks it first.
    std::array<long double, MaxPolyTerms> seen{};
    int found = 0;
    // For 1, 1, 2, 2, 3 and three wanted values the loop ends after the fifth; 1, 1, 2 finds two
    // and fails. No points at all fail as well.
    for (int i = 0; i < count && found < wanted; ++i) {
        const long double v = x(i);
        if (std::find(seen.begin(), seen.begin() + found, v) == seen.begin() + found) seen[static_cast<std::size_t>(found++)] = v;
    }
    return found >= wanted;
}

// The span of x and the checks every fit starts with: the fit with its Middle and HalfSpan set.
template <class X>
TChebyshevFit ChebyshevSpan(int count, int terms, X x)
{
    // The order of the tests matters: the limits on terms protect the array in HasDistinct, and
    // its success proves there is at least one point for x(0) below. With fewer distinct x than
    // terms, many polynomials would fit equally well.
    if (terms < 1 || terms > MaxPolyTerms || !HasDistinct(count, terms, x)) CannotFit();
    TChebyshevFit fit;
    fit.Terms = terms;
    long double low = x(0), high = x(0);
    for (int i = 1; i < count; ++i) {
        const long double v = x(i);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // For x from 2 to 10 the middle is 6 and the half span 4, so 2 maps to -1 and 10 to 1.
    fit.Middle = (low + high) / 2;
    // A span of zero can occur with a single term only; 1 then avoids dividing by zero.
    fit.HalfSpan = high > low ? (high - low) / 2 : 1;
    fit.InverseHalfSpan = 1 / fit.HalfSpan;
    return fit;
}

// The normal equations need only the sums of T_0 .. T_(2 terms - 2), since
// T_j T_k = (T_(j+k) + T_|j-k|) / 2.
void SolveChebyshev(TChebyshevFit& fit, int count, const TChebyshevSums& sums)
{
    const int terms = fit.Terms;
    const auto& s = sums.Terms;
    // A copy, because the elimination overwrites its right-hand side while the sums are passed as
    // constant.
    TFitVector b = sums.Values;
    // Scaled to one point, so the pivot tolerance means the same for any number of points.
    TFitMatrix a{};
    const long double scale = 1.0L / count;
    // The entry for j = 1, k = 2 is (s[3] + s[1]) / 2 before scaling. The highest index used is 2
    // terms - 2, which is the last sum gathered.
    for (int j = 0; j < terms; ++j) {
        for (int k = 0; k < terms; ++k)
            a[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] =
                (s[static_cast<std::size_t>(j + k)] + s[static_cast<std::size_t>(std::abs(j - k))]) * scale / 2;
        b[static_cast<std::size_t>(j)] *= scale;
    }
    if (GaussianSolve(terms, a, b, kFitTolerance, fit.Chebyshev) == 0) CannotFit();
}

// The least-squares fit of terms Chebyshev polynomials over the span of x, in extended precision
// throughout.
template <class X, class Y>
TChebyshevFit FitChebyshev(int count, int terms, X x, Y y)
{
    TChebyshevFit fit = ChebyshevSpan(count, terms, x);
    // Three terms need T_0 to T_4, five sums, as products of two polynomials reach twice the
    // highest degree.
    const int sums = 2 * terms - 1;
    TChebyshevSums totals;
    auto& s = totals.Terms;
    auto& b = totals.Values;
    std::array<long double, 2 * MaxPolyTerms - 1> t{};
    // T_0 is 1 for every point, so it is set once outside the loop; the entries above it are
    // overwritten for each point.
    t[0] = 1;
    for (int i = 0; i < count; ++i) {
        const long double u = (x(i) - fit.Middle) * fit.InverseHalfSpan;
        const long double w = y(i);
        if (sums > 1) t[1] = u;
        // For u = 0.5 this gives T_2 = 2 * 0.5 * 0.5 - 1 = -0.5 and T_3 = 2 * 0.5 * -0.5 - 0.5 =
        // -1.
        for (int l = 2; l < sums; ++l) t[static_cast<std::size_t>(l)] = 2 * u * t[static_cast<std::size_t>(l - 1)] - t[static_cast<std::size_t>(l - 2)];
        for (int l = 0; l < sums; ++l) s[static_cast<std::size_t>(l)] += t[static_cast<std::size_t>(l)];
        for (int j = 0; j < terms; ++j) b[static_cast<std::size_t>(j)] += t[static_cast<std::size_t>(j)] * w;
    }
    SolveChebyshev(fit, count, totals);
    return fit;
}

// The same fit of a series' doubles. Its middle is a double, so that the sums and every later
// value take the same u.
TChebyshevFit FitChebyshev(const double* xs, const double* ys, int count, int terms, double yOffset)
{
    TChebyshevFit fit = ChebyshevSpan(count, terms, [xs](int i) { return static_cast<long double>(xs[i]); });
    fit.Middle = static_cast<double>(fit.Middle);
    // The offset is taken off each y before summing, so the fit describes y - yOffset and whoever
    // evaluates it has to add the offset back.
    SolveChebyshev(fit, count,
                   ChebyshevSums(xs, ys, count, terms, static_cast<double>(fit.Middle),
                                 static_cast<double>(fit.InverseHalfSpan), yOffset));
    return fit;
}

// The number of lanes is also written out in the lambda that adds them up in ChebyshevSums; change
// both together.
constexpr int SumLanes = 4;
// Points summed in doubles before their sums join the extended totals: the rounding of a
// million additions stays that of a block.
constexpr int SumBlock = 256;
using TLaneSums = double[SumLanes];

// Adds the terms of n points, side by side in lanes (n <= SumLanes), to the lane sums.
template <int N>
void AddChebyshevTerms(const double* xs, const double* ys, int sums, int terms, double middle, double inverse,
                       double yOffset, TLaneSums* s, TLaneSums* b)
{
    // Each point has its own slot and no slot reads another, so the short fixed loops can be done
    // in parallel by vector instructions.
    double u[N], w[N], previous[N], current[N];
    for (int k = 0; k < N; ++k) {
        u[k] = (xs[k] - middle) * inverse;
        w[k] = ys[k] - yOffset;
        // The recurrence starts from T_0 = 1 and T_1 = u; after each later step previous and
        // current hold the two newest polynomials.
        previous[k] = 1;
        current[k] = u[k];
        s[0][k] += 1;
        b[0][k] += w[k];
    }
    // With one term there is a single sum, and the rows from 1 on have not been cleared by the
    // caller.
    if (sums < 2) return;
    for (int k = 0; k < N; ++k) s[1][k] += u[k];
    if (terms > 1)
        for (int k = 0; k < N; ++k) b[1][k] += u[k] * w[k];
    for (int l = 2; l < sums; ++l) {
        for (int k = 0; k < N; ++k) {
            const double next = 2 * u[k] * current[k] - previous[k];
            previous[k] = current[k];
            current[k] = next;
            s[l][k] += next;
        }
        // The sums with y are needed for the fitted terms only, while those of the polynomials
        // alone run on to almost twice as many.
        if (l < terms)
            for (int k = 0; k < N; ++k) b[l][k] += current[k] * w[k];
    }
}

}  // namespace

// ---------------------------------------------------------------- plain routines

TChebyshevSums ChebyshevSums(const double* xs, const double* ys, int count, int terms, double middle,
                             double inverseHalfSpan, double yOffset)
{
    TChebyshevSums totals;
    // No points or a number of terms out of range give sums of zero rather than an exception.
    if (count <= 0 || terms < 1 || terms > MaxPolyTerms) return totals;
    const int sums = 2 * terms - 1;
    TLaneSums s[2 * MaxPolyTerms - 1], b[MaxPolyTerms];
    for (int first = 0; first < count; first += SumBlock) {
        const int n = std::min(SumBlock, count - first);
        // The lane arrays start uninitialised and are reused, so the rows in use are cleared for
        // each block.
        std::fill(&s[0][0], &s[0][0] + sums * SumLanes, 0.0);
        std::fill(&b[0][0], &b[0][0] + terms * SumLanes, 0.0);
        int i = 0;
        // 1003 points make blocks of 256, 256, 256 and 235; the last one is 58 groups of four and
        // three single points, which go into lane 0.
        for (; i + SumLanes <= n; i += SumLanes)
            AddChebyshevTerms<SumLanes>(xs + first + i, ys + first + i, sums, terms, middle, inverseHalfSpan, yOffset, s, b);
        for (; i < n; ++i)
            AddChebyshevTerms<1>(xs + first + i, ys + first + i, sums, terms, middle, inverseHalfSpan, yOffset, s, b);
        // Widening the first lane makes the whole addition run in extended precision.
        const auto total = [](const TLaneSums& lanes) {
            return static_cast<long double>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
        };
        for (int l = 0; l < sums; ++l) totals.Terms[static_cast<std::size_t>(l)] += total(s[l]);
        for (int j = 0; j < terms; ++j) totals.Values[static_cast<std::size_t>(j)] += total(b[j]);
    }
    return totals;
}

// Gaussian elimination with partial pivoting. It destroys a and b, puts the solution in x and
// returns the determinant; 0 means that a pivot was below the tolerance, and x is then left
// untouched.
long double GaussianSolve(int n, TFitMatrix& a, TFitVector& b, long double tolerance, TFitVector& x)
{
    const auto at = [&a](int r, int c) -> long double& { return a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; };
    const auto v = [](TFitVector& vec, int i) -> long double& { return vec[static_cast<std::size_t>(i)]; };
    int swaps = 0;
    for (int i = 0; i < n - 1; ++i) {
        int pivot = i;
        // The largest entry of the column becomes the pivot, which keeps the factors f at most 1
        // in size and the rounding errors small.
        for (int p = i + 1; p < n; ++p)
            if (std::abs(at(p, i)) > std::abs(at(pivot, i))) pivot = p;
        if (pivot != i) {
            // Columns left of i are already eliminated and not read again, so the swap starts at
            // i.
            for (int k = i; k < n; ++k) std::swap(at(i, k), at(pivot, k));
            std::swap(v(b, i), v(b, pivot));
            ++swaps;
        }
        if (std::abs(at(i, i)) < tolerance) return 0;
        for (int j = i + 1; j < n; ++j) {
            const long double f = at(j, i) / at(i, i);
            // The entry in column i would become zero; it is not written, since nothing reads it
            // later.
            for (int k = i + 1; k < n; ++k) at(j, k) -= f * at(i, k);
            v(b, j) -= f * v(b, i);
        }
    }
    // The loop above stops before the last row, so the last pivot is tested here, before anything
    // divides by it. An empty system counts as unsolvable.
    if (n < 1 || std::abs(at(n - 1, n - 1)) < tolerance) return 0;
    long double determinant = 1;
    // Back substitution from the last row up: each unknown needs those after it. The determinant
    // is the product of the pivots.
    for (int j = n - 1; j >= 0; --j) {
        long double sum = v(b, j);
        for (int k = j + 1; k < n; ++k) sum -= at(j, k) * v(x, k);
        v(x, j) = sum / at(j, j);
        determinant *= at(j, j);
    }
    // Each exchange of two rows flips the sign of the determinant.
    return swaps % 2 ? -determinant : determinant;
}

long double PolynomialValue(int numTerms, const TFitVector& coefficients, long double x)
{
    long double result = 0;
    // Horner's scheme: coefficients 1, 2, 3 at x = 2 give 3, then 3 * 2 + 2 = 8, then 8 * 2 + 1 =
    // 17.
    for (int k = numTerms - 1; k >= 0; --k) result = result * x + coefficients[static_cast<std::size_t>(k)];
    return result;
}

void PolynomialFit(int numPoints, int numTerms, const long double* x, TFitVector& coefficients, const long double* y)
{
    const TChebyshevFit fit = FitChebyshev(numPoints, numTerms, [x](int i) { return x[i]; }, [y](int i) { return y[i]; });
    // Origin 0 gives the powers of x itself; entries from numTerms on are zero.
    coefficients = fit.Powers(0);
}

long double TChebyshevFit::Value(long double x) const
{
    // Clenshaw's recurrence.
    const long double u = (x - Middle) * InverseHalfSpan;
    long double b1 = 0, b2 = 0;
    // With three terms the loop leaves b1 = c1 + 2u c2 and b2 = c2, so the result is c0 + c1 u +
    // c2 (2u² - 1), which is the sum of the polynomials without computing any of them.
    for (int k = Terms - 1; k >= 1; --k) {
        const long double b0 = Chebyshev[static_cast<std::size_t>(k)] + 2 * u * b1 - b2;
        b2 = b1;
        b1 = b0;
    }
    return Chebyshev[0] + u * b1 - b2;
}

TFitVector TChebyshevFit::Powers(long double origin) const
{
    // First the powers of u = (x - Middle) / HalfSpan, through T_(j+1) = 2 u T_j - T_(j-1).
    TFitVector inU{};
    TFitVector previous{}, current{};
    current[0] = 1;
    // On entry to each turn current holds the power coefficients of T_j and previous those of
    // T_(j-1).
    for (int j = 0; j < Terms; ++j) {
        for (int k = 0; k <= j; ++k) inU[static_cast<std::size_t>(k)] += Chebyshev[static_cast<std::size_t>(j)] * current[static_cast<std::size_t>(k)];
        TFitVector next{};
        // T_1 is u, not 2u, hence the factor 1 in the first turn. The bound on k + 1 keeps the
        // unused polynomial after the last term inside the array.
        for (int k = 0; k <= j && k + 1 < MaxPolyTerms; ++k) next[static_cast<std::size_t>(k + 1)] = (j == 0 ? 1 : 2) * current[static_cast<std::size_t>(k)];
        for (int k = 0; k < MaxPolyTerms; ++k) next[static_cast<std::size_t>(k)] -= previous[static_cast<std::size_t>(k)];
        previous = current;
        current = next;
    }
    // Then u = (v - d) / HalfSpan with v = x - origin, by Horner's scheme on polynomials in v.
    const long double d = Middle - origin;
    TFitVector result{};
    // Take Middle 6, HalfSpan 4, origin 2 and inU = 5, 3. The result starts as 3, is multiplied by
    // (v - 4) / 4 to -3 + 0.75 v, and adding 5 gives 2 + 0.75 v. At x = 2, where u is -1, both
    // forms give 2.
    result[0] = inU[static_cast<std::size_t>(Terms - 1)];
    for (int k = Terms - 2; k >= 0; --k) {
        // Runs downwards because the result is updated in place: entry i needs the old entry i -
        // 1.
        for (int i = Terms - 1; i >= 0; --i)
            result[static_cast<std::size_t>(i)] =
                ((i > 0 ? result[static_cast<std::size_t>(i - 1)] : 0) - d * result[static_cast<std::size_t>(i)]) / HalfSpan;
        result[0] += inU[static_cast<std::size_t>(k)];
    }
    return result;
}

// ---------------------------------------------------------------- curve fitting

TCustomFittingFunction::TCustomFittingFunction(TComponent* owner) : TDuvFunction(owner)
{
    PeriodEditable = false;
    SingleSourceOnly = true;
    StorePeriod(1);
}

void TCurveFittingFunction::DeclareProperties(TPropertyDeclarer<TCurveFittingFunction>& p)
{
    using T = TCustomFittingFunction;
    // For the point properties -1 leaves the range open at that end: a first point then counts
    // from 0 and a last one runs to the end of the source.
    p.Integer("Factor", &T::Factor, &T::SetFactor).Default(1);
    p.Integer("FirstCalcPoint", &T::FirstCalcPoint, &T::SetFirstCalcPoint).Default(-1);
    p.Integer("FirstPoint", &T::FirstPoint, &T::SetFirstPoint).Default(-1);
    p.Integer("LastCalcPoint", &T::LastCalcPoint, &T::SetLastCalcPoint).Default(-1);
    p.Integer("LastPoint", &T::LastPoint, &T::SetLastPoint).Default(-1);
    p.Integer("PolyDegree", &T::PolyDegree, &T::SetPolyDegree).Default(5);
    p.Enum("TypeFitting", &T::TypeFitting, &T::SetTypeFitting).Default(cfPolynomial);
}

void TCustomFittingFunction::Change(int& field, int value)
{
    // Setting the same value again must not cost a new calculation.
    if (field == value) return;
    field = value;
    Recalculate();
}

// The factor is used as a divisor when points are placed between those of the source, so it is
// held at 1 or more.
void TCustomFittingFunction::SetFactor(int value) { Change(factor_, std::max(1, value)); }
void TCustomFittingFunction::SetFirstPoint(int value) { Change(firstPoint_, value); }
void TCustomFittingFunction::SetFirstCalcPoint(int value) { Change(firstCalcPoint_, value); }
void TCustomFittingFunction::SetLastPoint(int value) { Change(lastPoint_, value); }
void TCustomFittingFunction::SetLastCalcPoint(int value) { Change(lastCalcPoint_, value); }

void TCustomFittingFunction::SetPolyDegree(int value)
{
    if (value == polyDegree_) return;
    // The value is passed on as the number of terms, so 2 gives a straight line and 5 reaches the
    // fourth power. The upper limit is the size of the fixed arrays.
    if (value < 1 || value > MaxPolyTerms) throw Exception("Polynomial degree must be between 1 and 20");
    polyDegree_ = value;
    Recalculate();
}

void TCustomFittingFunction::SetTypeFitting(TTypeFitting value)
{
    if (value == typeFitting_) return;
    typeFitting_ = value;
    Recalculate();
}

void TCustomFittingFunction::Assign(const TPersistent* source)
{
    TDuvFunction::Assign(source);
    const auto* other = dynamic_cast<const TCustomFittingFunction*>(source);
    if (!other) return;
    typeFitting_ = other->typeFitting_;
}

double TCustomFittingFunction::FittedValue(double x) const
{
    return static_cast<double>(fit_.Value(x) + valueOffset_);
}

void TCustomFittingFunction::TakeOffsets(TChartSeries* source)
{
    // The offsets are the smallest x and y of the source. Measuring from them keeps numbers small
    // when the values are large but close together.
    x0_ = source->SecondaryList()->GetMinimum();
    valueOffset_ = SourceValues(source)->GetMinimum();
}

void TCustomFittingFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (!output || !source || RecalcSuspended) return;
    // Cleared before the tests below, so a source with too few points leaves an empty output
    // instead of old results.
    output->ClearPoints();
    const int count = source->PointCount();
    if (count < polyDegree_) return;
    TakeOffsets(source);
    const int first = std::max(0, firstCalcPoint_);
    const int last = lastCalcPoint_ == -1 ? count - 1 : std::min(count - 1, lastCalcPoint_);
    if (first > last) return;
    // Both pointers start at the first point of the range, so the fit counts from 0; a range from
    // 3 to 9 passes 7 points. A range with fewer distinct x than terms makes the fit throw.
    const double* xs = source->SecondaryList()->Values() + first;
    const double* ys = SourceValues(source)->Values() + first;
    fit_ = FitChebyshev(xs, ys, last - first + 1, polyDegree_, valueOffset_);
    // These coefficients belong to powers of x - x0_ and give y - valueOffset_; both offsets are
    // needed to use them.
    coefficients_ = fit_.Powers(x0_);
    AddFittedPoints(source);
}

void TCustomFittingFunction::AddFittedPoints(TChartSeries* source)
{
    TakeOffsets(source);
    factor_ = std::max(1, factor_);
    const int count = source->PointCount();
    // The display range is kept within the source.
    const int first = std::max(0, firstPoint_);
    const int last = lastPoint_ == -1 ? count - 1 : std::min(count - 1, lastPoint_);
    if (first > last) return;
    const double* positions = source->SecondaryList()->Values();
    const int factor = factor_;
    // The fitted values in doubles: within the fitted span u lies in [-1, 1], where Clenshaw's
    // recurrence loses no more than the rounding of the value it gives.
    const int terms = fit_.Terms;
    std::array<double, MaxPolyTerms> chebyshev{};
    for (int k = 0; k < terms; ++k) chebyshev[static_cast<std::size_t>(k)] = static_cast<double>(fit_.Chebyshev[static_cast<std::size_t>(k)]);
    const double middle = static_cast<double>(fit_.Middle), inverse = static_cast<double>(fit_.InverseHalfSpan);
    const double offset = valueOffset_;
    const auto fitted = [&](double x) {
        const double u = (x - middle) * inverse;
        double b1 = 0, b2 = 0;
        for (int k = terms - 1; k >= 1; --k) {
            const double b0 = chebyshev[static_cast<std::size_t>(k)] + 2 * u * b1 - b2;
            b2 = b1;
            b1 = b0;
        }
        return chebyshev[0] + u * b1 - b2 + offset;
    };
    // factor X per source point (the point's own and the steps to the next), then the last
    // point's: straight into the output's lists.
    const long long total = static_cast<long long>(last - first) * factor + 1;
    if (total > INT_MAX) CannotFit();
    FillFunctionResults(*OutputSeries(), OutputSeries()->YMandatory(), static_cast<int>(total), TNoNumber::Value,
                        [&](int from, int n, double* xs, double* values) {
                            for (int r = 0; r < n; ++r) {
                                // Results are numbered across the whole output, and from is the
                                // number of the first in this portion. With factor 5, result 7
                                // lies after the second point of the range, two fifths of the way
                                // to the next.
                                const int k = from + r;
                                const int i = first + k / factor;
                                const int e = k % factor;
                                double x = positions[i];
                                // The last result has e = 0, so the position after the last point
                                // is never read.
                                if (e > 0) x += e * ((positions[i + 1] - x) / factor);
                                xs[r] = x;
                                values[r] = fitted(x);
                            }
                        });
}

// ---------------------------------------------------------------- trends

std::optional<TTrendSums> TCustomTrendFunction::CalculateTrendSums(TChartSeries* source, int first, int last) const
{
    const TChartValueList* xs = source->SecondaryList();
    const TChartValueList* ys = SourceValues(source);
    // A first point of -1 asks for the whole source and overrides last.
    if (first == -1) {
        first = 0;
        last = source->PointCount() - 1;
    }
    first = std::max(0, first);
    // Both lists are read by the same index, so the range ends with the shorter one.
    last = std::min({last, xs->Count() - 1, ys->Count() - 1});
    const bool exponential = kind_ == 2;
    // Means first, then the sums of products about them (Welford's updates in one pass).
    TTrendSums sums;
    for (int i = first; i <= last; ++i) {
        const long double x = xs->GetValueAt(i);
        long double y = ys->GetValueAt(i);
        if (exponential) {
            // The logarithm exists only for positive values.
            if (!(y > 0)) continue;
            y = std::log(y);
        }
        ++sums.Count;
        // The differences are taken before the means move and multiplied by differences after it.
        // For x of 2 and 4, the second point has dx = 2 and the mean becomes 3, so Sxx = 2 * (4 -
        // 3) = 2, the sum of squares about 3.
        const long double dx = x - sums.MeanX;
        const long double dy = y - sums.MeanY;
        sums.MeanX += dx / sums.Count;
        sums.MeanY += dy / sums.Count;
        sums.Sxx += dx * (x - sums.MeanX);
        sums.Syy += dy * (y - sums.MeanY);
        sums.Sxy += dx * (y - sums.MeanY);
    }
    if (sums.Count < 2) return std::nullopt;
    return sums;
}

bool TCustomTrendFunction::CalculateTrend(TChartSeries* source, int first, int last, double& m, double& b) const
{
    const std::optional<TTrendSums> sums = CalculateTrendSums(source, first, last);
    // Sxx is zero when all x are equal, and no slope exists then. The method returns false and
    // leaves m, b and the stored sums as they were.
    if (!sums || !(sums->Sxx > 0)) return false;
    // TrendValue reads these sums, so it answers for the last successful calculation.
    sums_ = *sums;
    const long double slope = sums->Sxy / sums->Sxx;
    // For the exponential kind the line was fitted to the logarithm of y, so the curve is m *
    // exp(b * x); otherwise it is m * x + b.
    if (kind_ == 2) {
        m = static_cast<double>(std::exp(sums->MeanY - slope * sums->MeanX));
        b = static_cast<double>(slope);
    } else {
        m = static_cast<double>(slope);
        b = static_cast<double>(sums->MeanY - slope * sums->MeanX);
    }
    return true;
}

double TCustomTrendFunction::TrendValue(double x) const
{
    // Working from the means instead of m and b avoids subtracting two large, nearly equal numbers
    // when x is far from zero.
    const long double slope = sums_.Sxy / sums_.Sxx;
    const long double value = sums_.MeanY + slope * (x - sums_.MeanX);
    return static_cast<double>(kind_ == 2 ? std::exp(value) : value);
}

void TCustomTrendFunction::AddSingleResult(TChartSeries* source, TChartValueList* list)
{
    AddRangeResult(source, 0, 0, std::min(source->PointCount(), list->Count()) - 1);
}

void TCustomTrendFunction::AddRangeResult(TChartSeries* source, double, int first, int last)
{
    double m = 0, b = 0;
    if (!CalculateTrend(source, first, last, m, b)) return;
    TChartValueList* list = source->SecondaryList();
    // In a sorted list the ends of the range are its first and last points; in an unsorted one
    // they can be anywhere, so the extremes of the list are used.
    const bool ordered = list->Order() != loNone;
    const double from = ordered ? list->GetValueAt(first) : list->GetMinimum();
    const double to = ordered ? list->GetValueAt(last) : list->GetMaximum();
    const bool asGiven = OutputSeries()->YMandatory();
    AddOutputPoint(asGiven, from, TrendValue(from));
    AddOutputPoint(asGiven, to, TrendValue(to));
}

// ---------------------------------------------------------------- correlation

std::optional<double> TCorrelationFunction::Correlation(TChartSeries* source, int first, int last) const
{
    const std::optional<TTrendSums> sums = CalculateTrendSums(source, first, last);
    if (!sums) return std::nullopt;
    const long double product = sums->Sxx * sums->Syy;
    // If all x or all y are equal there is no correlation to speak of, and dividing would fail.
    // For (1,2), (2,4), (3,6) the sums are 2, 8 and 4, giving 4 / sqrt(16) = 1.
    if (!(product > 0)) return std::nullopt;
    return static_cast<double>(sums->Sxy / std::sqrt(product));
}

double TCorrelationFunction::CalculateRange(TChartSeries* source, int first, int last)
{
    // A plain number has to be returned here, so an undefined correlation becomes 0, while
    // AddRangeResult shows it as a null point.
    return Correlation(source, first, last).value_or(0);
}

void TCorrelationFunction::AddRangeResult(TChartSeries* source, double, int first, int last)
{
    const std::optional<double> r = Correlation(source, first, last);
    TChartSeries* output = OutputSeries();
    const bool asGiven = output->YMandatory();
    const auto add = [&](double x) {
        if (r)
            AddOutputPoint(asGiven, x, *r);
        else
            AddOutputNull(asGiven, x);
    };
    if (output->SingleResultAsPoint) {
        // As a single point the result goes to the next free position of the output.
        add(output->PointCount());
        return;
    }
    TChartValueList* list = source->SecondaryList();
    // The same value at both extremes of x draws a level line across the source.
    add(list->GetMinimum());
    add(list->GetMaximum());
}

void TCorrelationFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TCustomTrendFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
    // A correlation lies between -1 and 1, so the axis shows the full range whatever the sample
    // gives.
    chart->RightAxis()->SetMinMax(-1, 1);
}

// ---------------------------------------------------------------- registration

void CurvFittInitialization()
{
    ExpTrendText = "Exponential" + LibraryLineSeparator + "Trend";
    for (const TClassInfo* cls : {&TCurveFittingFunction::StaticClass(), &TTrendFunction::StaticClass(),
                                  &TExpTrendFunction::StaticClass(), &TCorrelationFunction::StaticClass()})
        RegisterClassForStreaming(*cls);
    RegisterFunctionType(&TCurveFittingFunction::StaticClass(), &CurveFittingText, &DuvMsgGalleryExtended, 1);
    RegisterFunctionType(&TTrendFunction::StaticClass(), &TrendText, &DuvMsgGalleryExtended, 1);
    RegisterFunctionType(&TExpTrendFunction::StaticClass(), &ExpTrendText, &DuvMsgGalleryExtended, 1);
    RegisterFunctionType(&TCorrelationFunction::StaticClass(), &CorrelationText, &DuvMsgGalleryExtended, 1);
}

void CurvFittFinalization()
{
    // The same four classes as registered above; a function added there has to be added here too.
    UnregisterFunctionClasses({&TCurveFittingFunction::StaticClass(), &TTrendFunction::StaticClass(),
                               &TExpTrendFunction::StaticClass(), &TCorrelationFunction::StaticClass()});
}
