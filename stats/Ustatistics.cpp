/*
 * Chooses among three ways of computing distribution probabilities, fits polynomial regressions to
 * a set of points and draws them, and holds the linear solver and correlation helpers behind the
 * fit. The settings file fills the global LibraryModes, which the Alpha functions read at each
 * call, and a mode of 2 has the external library loaded into the shared vf_ pointers. Calculate
 * runs the fit in a fixed order: sums, moments, normal equations, solution, then checks of the
 * result. Estimates, residuals and drawing read what it leaves behind, so it has to run again
 * after Points change.
 */
#include "stats/Ustatistics.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <filesystem>
#include <utility>

#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/series/Series.h"
#include "stats/UStatDistributions.h"
#include "stats/UStatDistributionsVer0.h"

TLibraryModes LibraryModes;

const char* const StatDistribLibraryName = "libStatDistrib.so";
const char* const StatisticsSettingsFileName = "ORUStatistics.ini";

namespace {
// Set by EnsureStatDistrib and cleared by UnloadStatDistrib; LoadStatDistrib by itself changes the
// handle and the entries but not this flag.
bool statDistribLoaded = false;
void* statDistribHandle = nullptr;
}  // namespace

// ---- Distribution library modes -------------------------------------------------------------

long double Alpha_n(long double x)
{
    // Mode 0 inverts the approximated quantiles, 1 uses the F probability and 2 the external
    // entry. Another mode gives MissingValue.
    switch (LibraryModes.N) {
    case 0: return NormalProbability(x);
    case 1: return ST_Alpha_n(x);
    case 2: {
        // Mode 2 without the entry works like mode 1, so a library that can't be loaded still
        // leaves a result.
        if (vf_Nalpha == nullptr) return ST_Alpha_n(x);
        const float xf = static_cast<float>(x);
        return EntryResult(vf_Nalpha(&xf));
    }
    default: return MissingValue;
    }
}

long double Alpha_t(int df, long double x)
{
    switch (LibraryModes.T) {
    case 0: return StudentProbability(df, x);
    case 1: return ST_Alpha_t(df, x);
    case 2: {
        if (vf_Talpha == nullptr) return ST_Alpha_t(df, x);
        const float xf = static_cast<float>(x);
        const std::int32_t d = df;
        return EntryResult(vf_Talpha(&xf, &d));
    }
    default: return MissingValue;
    }
}

long double Alpha_F(int df1, int df2, long double x)
{
    switch (LibraryModes.F) {
    case 0: return FisherProbability(df1, df2, x);
    case 1: return ST_Alpha_F(df1, df2, x);
    case 2: {
        if (vf_Falpha == nullptr) return ST_Alpha_F(df1, df2, x);
        const float xf = static_cast<float>(x);
        // The entries take addresses of 32-bit values, hence the local copies. This entry wants x
        // first, while vf_PROB wants it last.
        const std::int32_t d1 = df1, d2 = df2;
        return EntryResult(vf_Falpha(&xf, &d1, &d2));
    }
    default: return MissingValue;
    }
}

// ---- External library and settings file ------------------------------------------------------

std::string ProgramDirectory()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // The error code keeps the call from throwing. An empty result tells LoadStatDistrib that the
    // folder is unknown, and it then gives up instead of trying a relative path.
    if (error) return {};
    return program.parent_path().string() + "/";
}

namespace {
template <class TEntry>
void LookUp(void* library, const char* name, TEntry& entry)
{
    // dlsym gives null for a name the library lacks, and that null is stored too. The callers test
    // for it and fall back.
    entry = reinterpret_cast<TEntry>(dlsym(library, name));
}
}  // namespace

bool LoadStatDistrib(const std::string& directory)
{
    const std::string folder = directory.empty() ? ProgramDirectory() : directory;
    if (folder.empty()) return false;
    // A path with a folder in it keeps dlopen from searching anywhere else.
    const std::string path = (std::filesystem::path(folder) / StatDistribLibraryName).string();
    // RTLD_NOW resolves the library's functions here, so one that can't be resolved fails the load
    // and not a later call. RTLD_LOCAL keeps its names from serving libraries loaded afterwards.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Nothing has been changed yet: after a failed load the earlier library and its entries stay
    // in use.
    if (library == nullptr) return false;
    LookUp(library, "vf_N", vf_N);
    LookUp(library, "vf_Nalpha", vf_Nalpha);
    LookUp(library, "vf_T", vf_T);
    LookUp(library, "vf_Talpha", vf_Talpha);
    LookUp(library, "vf_Chi2", vf_Chi2);
    LookUp(library, "vf_Chi2alpha", vf_Chi2alpha);
    LookUp(library, "vf_F", vf_F);
    LookUp(library, "vf_Falpha", vf_Falpha);
    LookUp(library, "vf_PROB", vf_PROB);
    // The earlier library is closed after the entries have been replaced, so none of them points
    // into it. If it was the same file, this gives back the extra reference that dlopen took.
    if (statDistribHandle != nullptr) dlclose(statDistribHandle);
    statDistribHandle = library;
    return true;  // loaded for the rest of the run
}

void UnloadStatDistrib()
{
    // The entries are emptied before dlclose, since their code may be unmapped by it and a call
    // through a leftover pointer would crash.
    for (void** entry : {&vf_N, &vf_T, &vf_Chi2, &vf_Chi2alpha, &vf_F}) *entry = nullptr;
    vf_Nalpha = nullptr;
    vf_Talpha = nullptr;
    vf_Falpha = nullptr;
    vf_PROB = nullptr;
    statDistribLoaded = false;
    if (statDistribHandle != nullptr) dlclose(statDistribHandle);
    statDistribHandle = nullptr;
}

bool EnsureStatDistrib(const std::string& directory)
{
    // A failed load is tried again at the next call. Once loaded, the directory argument no longer
    // matters.
    if (!statDistribLoaded) statDistribLoaded = LoadStatDistrib(directory);
    return statDistribLoaded;
}

bool StatDistribLoaded() { return statDistribLoaded; }

namespace {
// A whole number from the settings; a missing key or an empty value gives the default.
int IntSetting(const TStringList& lines, const std::string& fileName, const std::string& name, int defaultValue)
{
    const std::string text = lines.Values(name);
    if (text.empty()) return defaultValue;
    try {
        return StrToInt(text);
    } catch (const EConvertError& error) {
        // Read from the current folder: the full path tells the user which file it was.
        std::error_code ignored;
        const std::string path = std::filesystem::absolute(fileName, ignored).string();
        throw EConvertError("The statistics settings file " + path + " can't be used: in the line " + name + "=" +
                            text + ", " + error.Message() + ". Correct the value or remove the line.");
    }
}

std::uint8_t ModeSetting(const TStringList& lines, const std::string& fileName, const std::string& name)
{
    // Only the low byte is kept: 258 becomes mode 2, and -1 becomes 255, for which the Alpha
    // functions give MissingValue.
    return static_cast<std::uint8_t>(IntSetting(lines, fileName, name, 1) & 0xFF);
}
}  // namespace

void LoadStatisticsSettings(const std::string& fileName)
{
    TStringList lines;
    lines.LoadFromFile(fileName);
    // The modes are collected in a local and published after every value has been read, so a bad
    // number throws without leaving LibraryModes half changed.
    TLibraryModes modes;
    modes.N = ModeSetting(lines, fileName, "LibraryMode-N");
    modes.T = ModeSetting(lines, fileName, "LibraryMode-T");
    modes.C = ModeSetting(lines, fileName, "LibraryMode-C");
    modes.F = ModeSetting(lines, fileName, "LibraryMode-F");
    const int ensureLibrary = IntSetting(lines, fileName, "EnsureVFdll", 0);
    LibraryModes = modes;
    const bool anyExternal = modes.N == 2 || modes.T == 2 || modes.C == 2 || modes.F == 2;
    // The outcome is not needed here, because mode 2 falls back to mode 1 while its entry is null.
    if (ensureLibrary > 0 || anyExternal) EnsureStatDistrib("");
}

void InitializeStatisticsModule()
{
    std::error_code error;
    // A missing file is no error: the default modes apply. A value that is no whole number does
    // throw, and the exception passes on to the caller.
    if (std::filesystem::is_regular_file(StatisticsSettingsFileName, error)) {
        LoadStatisticsSettings();
        return;
    }
    LibraryModes = TLibraryModes{};
}

// ---- Regression engine ------------------------------------------------------------------------

std::string RegressionStatusText(TRegressionStatus status)
{
    switch (status) {
    case TRegressionStatus::NotCalculated: return "Regression was not calculated";
    case TRegressionStatus::ZeroDegree: return "Zero degree of regression";
    case TRegressionStatus::EqualX: return "All X values are equal: no regression line can be drawn";
    case TRegressionStatus::NotFinite:
        return "A value of the data is not a finite number: no regression was calculated";
    case TRegressionStatus::TooFewX:
        return "Too few different X values for the degree of regression: the mean of Y stands in (degree 0)";
    case TRegressionStatus::ImpreciseCoefficients:
        return "The coefficients of X lose precision (X lies far from 0 beside its range); the curve is exact";
    case TRegressionStatus::Ok: break;
    }
    return {};
}

std::string UndefinedCorrelationText(const TStatRes& results)
{
    const bool constantX = results.MinX == results.MaxX, constantY = results.MinY == results.MaxY;
    // An empty text means that the correlation is defined or that nothing was calculated.
    if (!results.Calculated || (!constantX && !constantY)) return {};
    if (constantX && constantY) return "undefined: all X and all Y values are equal";
    return constantX ? "undefined: all X values are equal" : "undefined: all Y values are equal";
}

int TStatistics::FilterX(long double min, long double max)
{
    // Both bounds belong to the range. An X that is NaN fails both comparisons and stays, to be
    // reported by AccumulatePoints. Results are not updated here.
    std::erase_if(Points, [min, max](const TStatPoint& point) { return point.X < min || point.X > max; });
    return PointCount();
}

void TStatistics::ResetSums()
{
    // The extremes start at the first point, not at 0; otherwise data from 5 to 9 would keep a
    // minimum of 0.
    const TStatPoint first = Points.empty() ? TStatPoint{} : Points.front();
    TStatRes& r = Results;
    r.Count = r.CountY = 0;
    r.MeanX = r.StdDevX = r.MeanY = r.StdDevY = r.Correlation = 0;
    r.MinX = r.MaxX = first.X;
    r.MinY = r.MaxY = first.Y;
    r.Degree = 0;
    r.Calculated = false;
}

void TStatistics::AccumulatePoint(const TStatPoint& point)
{
    TStatRes& r = Results;
    ++r.Count;
    ++r.CountY;
    // MeanX and MeanY hold plain sums until FinishMoments divides them by the count.
    r.MeanX += point.X;
    r.MeanY += point.Y;
    if (point.X < r.MinX) r.MinX = point.X;
    if (point.X > r.MaxX) r.MaxX = point.X;
    if (point.Y < r.MinY) r.MinY = point.Y;
    if (point.Y > r.MaxY) r.MaxY = point.Y;
}

// A NaN or an infinity (a dBase number field may hold "nan") would make every sum and result
// NaN, and the comparisons after it false, so the fit would look fine.
bool TStatistics::AccumulatePoints()
{
    TStatRes& r = Results;
    // -1 stands for no problem point; otherwise it is the index from 0, which CalculationMessage
    // shows counted from 1.
    problemPoint_ = -1;
    long double sumX = 0, sumY = 0;
    double minX = r.MinX, maxX = r.MaxX, minY = r.MinY, maxY = r.MaxY;
    const std::size_t count = Points.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TStatPoint p = Points[i];
        if (!(std::isfinite(p.X) && std::isfinite(p.Y))) {
            problemPoint_ = static_cast<int>(i);
            return false;
        }
        sumX += p.X;
        sumY += p.Y;
        minX = p.X < minX ? p.X : minX;
        maxX = p.X > maxX ? p.X : maxX;
        minY = p.Y < minY ? p.Y : minY;
        maxY = p.Y > maxY ? p.Y : maxY;
    }
    // The running values are written back once all points have proved finite, so a false return
    // leaves Results as ResetSums made them.
    r.Count += static_cast<int>(count);
    r.CountY += static_cast<int>(count);
    r.MeanX += sumX;
    r.MeanY += sumY;
    r.MinX = minX;
    r.MaxX = maxX;
    r.MinY = minY;
    r.MaxY = maxY;
    return true;
}

namespace {
long double ProbabilityOfR(int count, long double r)
{
    // Fewer than three points leave no degree of freedom (count - 2 is below 1), and the
    // probability is given as 0.
    if (count < 3) return 0;
    if (RealAbs(1 - r * r) > 1e-6L) return CorrelationProbability(count - 2, r);
    // With r² within 1e-6 of 1 the t value grows very large, so the limit is used: 1 for a rising
    // line and 0 for a falling one.
    return r > 0 ? 1 : 0;
}

long double Clamped(long double value, long double low, long double high)
{
    return value < low ? low : value > high ? high : value;
}
}  // namespace

// Deviations about the means in a second pass: sums of squares taken about 0 lose every digit
// when the values lie far from 0 (X = 2000.3 three times gave a negative deviation). The means
// are corrected by the mean deviation first, and a range of one value has no spread at all.
void TStatistics::FinishMoments()
{
    TStatRes& r = Results;
    const long double n = r.Count;
    long double mx = r.MeanX / n, my = r.MeanY / n;
    long double dx = 0, dy = 0;
    for (const TStatPoint& p : Points) {
        dx += p.X - mx;
        dy += p.Y - my;
    }
    mx += dx / n;
    my += dy / n;
    long double sxx = 0, syy = 0, sxy = 0;
    for (const TStatPoint& p : Points) {
        const long double ex = p.X - mx, ey = p.Y - my;
        sxx += ex * ex;
        syy += ey * ey;
        sxy += ex * ey;
    }
    r.MeanX = mx;
    r.MeanY = my;
    // The sum is divided by n, not n - 1: X values 1, 2 and 3 give sqrt(2 / 3), about 0.816.
    r.StdDevX = r.MinX == r.MaxX ? 0 : std::sqrt(sxx / n);
    r.StdDevY = r.MinY == r.MaxY ? 0 : std::sqrt(syy / n);
    const bool spread = r.StdDevX > 0 && r.StdDevY > 0;
    // Rounding can carry the quotient slightly past 1 or -1, hence the clamp. Without spread the
    // division would be 0 / 0, so 0 is stored and UndefinedCorrelationText explains it.
    r.Correlation = spread ? Clamped(sxy / std::sqrt(sxx * syy), -1, 1) : 0;
    r.ProbabilityR = ProbabilityOfR(r.Count, r.Correlation);
}

int TStatistics::DistinctXCount() const
{
    // Works on a sorted copy, as the order of Points must stay. Values count as the same only when
    // exactly equal.
    std::vector<long double> xs;
    xs.reserve(Points.size());
    for (const TStatPoint& p : Points) xs.push_back(p.X);
    std::sort(xs.begin(), xs.end());
    return static_cast<int>(std::unique(xs.begin(), xs.end()) - xs.begin());
}

// The coefficients of X reproduce the curve at both ends of the range (where the terms cancel
// most) to within a millionth of the spread of Y.
bool TStatistics::CoefficientsHoldTheCurve() const
{
    const TStatRes& r = Results;
    // The measure is the largest of the range of Y and the sizes of its two ends. For Y from 1000
    // to 1002 it is 1002, so about 0.001 is allowed; when every Y is 0 it is taken as 1.
    const long double spread = std::max(r.MaxY - r.MinY, std::max(RealAbs(r.MaxY), RealAbs(r.MinY)));
    const long double tolerance = 1e-6L * (spread > 0 ? spread : 1);
    for (const long double x : {r.MinX, r.MaxX}) {
        long double sum = 0;
        for (int i = r.Degree; i >= 0; --i) sum = sum * x + r.Coefficients[i];
        // Compares the sum from the coefficients of X with the curve from centred X. Written as a
        // negated test so that a NaN, for which every comparison is false, counts as a failure.
        if (!(RealAbs(sum - Polynomial(x)) <= tolerance)) return false;
    }
    return true;
}

std::string TStatistics::CalculationMessage() const
{
    switch (calculationStatus_) {
    case TRegressionStatus::NotFinite: {
        // problemPoint_ refers to Points as they were during Calculate. If points were removed
        // since, at() can throw or the wrong point may be named.
        const TStatPoint& p = Points.at(static_cast<std::size_t>(problemPoint_));
        return "Point " + IntToStr(problemPoint_ + 1) + " (X = " + FloatToStr(static_cast<double>(p.X)) +
               ", Y = " + FloatToStr(static_cast<double>(p.Y)) +
               ") is not a finite number: no regression was calculated. Remove or correct it.";
    }
    case TRegressionStatus::TooFewX:
        // The status has two causes. Degree 2 with three different X values has enough of them, so
        // the solver must have refused the system; with two values the data themselves are too
        // few.
        if (DistinctXCount() > askedDegree_)
            return "The equations of the regression of degree " + IntToStr(askedDegree_) +
                   " can't be solved exactly enough for these X values. The mean of Y stands in for the regression "
                   "(degree 0); try a lower degree.";
        return "A regression of degree " + IntToStr(askedDegree_) + " needs at least " + IntToStr(askedDegree_ + 1) +
               " different X values; the data have " + IntToStr(DistinctXCount()) + " (" + IntToStr(PointCount()) +
               " points). The mean of Y stands in for the regression (degree 0).";
    case TRegressionStatus::ImpreciseCoefficients:
        return "X lies far from 0 beside its range, so the coefficients of X can't be written exactly enough to "
               "rebuild the curve from them. The curve, its values and R2 are computed from centred X and are sound.";
    default: return RegressionStatusText(calculationStatus_);
    }
}

void TStatistics::Calculate(std::uint8_t degree)
{
    // Kept apart from Results.Degree, which falls back to 0 when the fit fails, so that the
    // message can still name the degree asked for.
    askedDegree_ = degree;
    calculationStatus_ = TRegressionStatus::NotCalculated;
    if (Points.empty()) {
        Results.Calculated = false;
        return;
    }
    ResetSums();
    if (!AccumulatePoints()) {
        // Clears the results once more, so a failed run shows zeros and the first point's values,
        // with Calculated false.
        ResetSums();
        calculationStatus_ = TRegressionStatus::NotFinite;
        return;
    }
    FinishMoments();
    TStatRes& r = Results;
    r.Degree = degree;
    calculationStatus_ = TRegressionStatus::Ok;
    if (degree == 0) {
        r.Calculated = true;
        return;
    }
    // Reads Degree, MinX and MaxX from Results, so the degree and the sums must be in place before
    // it.
    BuildNormalEquations();
    if (!SolveNormalEquations(r.Degree)) {
        // The fit still counts as calculated: with degree 0 Polynomial returns the mean of Y for
        // each x.
        r.Degree = 0;
        calculationStatus_ = TRegressionStatus::TooFewX;
    }
    // Must be set before ResidualSumOfSquares is called for the determination below, as that
    // returns MissingValue while Calculated is false.
    r.Calculated = true;
    if (r.Degree > 0 && !CoefficientsHoldTheCurve()) calculationStatus_ = TRegressionStatus::ImpreciseCoefficients;
    // With Y constant the share of explained variance is undefined; it counts as none, like r².
    if (r.Degree <= 1 || r.StdDevY <= 0)
        r.Determination = r.Correlation * r.Correlation;
    else
        r.Determination = Clamped(1 - (ResidualSumOfSquares() / r.CountY) / (r.StdDevY * r.StdDevY), 0, 1);
}

namespace {
// One point's powers added to the sums of a degree known here: every sum is a variable of its
// own that can stay in a register (summing into an array waited on each store).
template <int Degree, std::size_t... K>
inline void AddPowers(long double t, long double y, std::array<long double, 2 * Degree + 1>& powers,
                      std::array<long double, Degree + 1>& rights, std::index_sequence<K...>)
{
    long double power = 1;
    // The power index arrives as a type so that it is a constant and if constexpr can drop the
    // right-hand side above Degree. The calls run from k = 0 upwards, which the running power
    // relies on.
    const auto add = [&]<std::size_t k>(std::integral_constant<std::size_t, k>) {
        powers[k] += power;
        if constexpr (k <= Degree) rights[k] += y * power;
        power *= t;
    };
    (add(std::integral_constant<std::size_t, K>{}), ...);
}

template <int Degree>
void PowerSumsOf(const TStatPoint* points, int count, long double centre, long double scale, long double* powerSums,
                 long double* rightSums)
{
    std::array<long double, 2 * Degree + 1> powers{};
    std::array<long double, Degree + 1> rights{};
    for (int i = 0; i < count; ++i)
        AddPowers<Degree>((points[i].X - centre) * scale, points[i].Y, powers, rights,
                          std::make_index_sequence<2 * Degree + 1>{});
    // Added to the caller's sums, not assigned: the caller has to clear them first and may gather
    // points over several calls.
    for (int k = 0; k <= 2 * Degree; ++k) powerSums[k] += powers[static_cast<std::size_t>(k)];
    for (int k = 0; k <= Degree; ++k) rightSums[k] += rights[static_cast<std::size_t>(k)];
}

template <int... Degrees>
bool PowerSumsOfDegree(int degree, const TStatPoint* points, int count, long double centre, long double scale,
                       long double* powerSums, long double* rightSums, std::integer_sequence<int, Degrees...>)
{
    // Turns a degree known at run time into a template argument. The chain stops at the first
    // match, and the comma with true makes that match end it; false means that no prepared degree
    // fits.
    return ((degree == Degrees && (PowerSumsOf<Degrees>(points, count, centre, scale, powerSums, rightSums), true)) || ...);
}
}  // namespace

void PowerSums(const TStatPoint* points, int count, int degree, long double centre, long double scale,
               long double* powerSums, long double* rightSums)
{
    // Without points or with a negative degree the sums stay as they were.
    if (count <= 0 || degree < 0) return;
    if (PowerSumsOfDegree(degree, points, count, centre, scale, powerSums, rightSums,
                          std::make_integer_sequence<int, MaxRegressionDegree + 1>{}))
        return;
    // Above the degrees the windows offer.
    for (int i = 0; i < count; ++i) {
        const long double t = (points[i].X - centre) * scale;
        long double power = 1;
        for (int k = 0; k <= 2 * degree; ++k, power *= t) {
            powerSums[k] += power;
            if (k <= degree) rightSums[k] += points[i].Y * power;
        }
    }
}

// The matrix of the normal equations depends only on i + j: one sum per power of t, 2 * Degree + 1
// of them, and one per power times y.
void TStatistics::BuildNormalEquations()
{
    const int degree = Results.Degree;
    // X is mapped to t from -1 to 1, which keeps high powers of large values from swamping the
    // equations. X from 2000 to 2010 has centre 2005 and half span 5, so 2010 becomes t = 1.
    const long double halfSpan = (Results.MaxX - Results.MinX) / 2;
    scaleCentre_ = Results.MinX + halfSpan;
    // A half span of 0 is stored as 1 because Polynomial and UnscaledCoefficients divide by it.
    scaleHalfSpan_ = halfSpan > 0 ? halfSpan : 1;
    scaleInverse_ = 1 / scaleHalfSpan_;
    // All X equal: every t is 0 and the system is singular, as it should be.
    const long double scale = halfSpan > 0 ? 1 / halfSpan : 0;
    std::vector<long double> powerSums(2 * degree + 1, 0), rightSums(degree + 1, 0);
    PowerSums(Points.data(), PointCount(), degree, scaleCentre_, scale, powerSums.data(), rightSums.data());
    // One row per coefficient, with the right-hand side as the last column. For degree 1 the rows
    // are (n, sum t, sum y) and (sum t, sum t², sum t * y).
    NormalMatrix.assign(degree + 1, std::vector<long double>(degree + 2, 0));
    for (int i = 0; i <= degree; ++i) {
        for (int j = 0; j <= degree; ++j) NormalMatrix[i][j] = powerSums[i + j];
        NormalMatrix[i][degree + 1] = rightSums[i];
    }
}

namespace {
// c(j) of X from a(k) of t = (X - centre) / halfSpan: the binomial expansion of each power.
std::vector<long double> UnscaledCoefficients(const std::vector<long double>& a, long double centre,
                                              long double halfSpan)
{
    // Example: a = (3, 2) with centre 10 and half span 5 means 3 + 2 * (X - 10) / 5. The term k =
    // 0 puts 3 into c[0]; k = 1 adds 2 * 0.2 * -10 = -4 to it and 0.4 to c[1], giving -1 + 0.4 *
    // X.
    const int degree = static_cast<int>(a.size()) - 1;
    std::vector<long double> c(a.size(), 0);
    long double scale = 1;  // halfSpan^-k
    for (int k = 0; k <= degree; ++k) {
        // (X - centre)^k = sum over j of binomial(k, j) X^j (-centre)^(k - j)
        long double binomial = 1, shift = 1;
        std::vector<long double> terms(k + 1);
        for (int j = k; j >= 0; --j) {
            terms[j] = binomial * shift;
            // Steps from binomial(k, j) to binomial(k, j - 1): for k = 2 the values are 1, then 1
            // * 2 / 1 = 2, then 2 * 1 / 2 = 1.
            binomial = binomial * j / (k - j + 1);
            shift *= -centre;
        }
        for (int j = 0; j <= k; ++j) c[j] += a[k] * scale * terms[j];
        scale /= halfSpan;
    }
    return c;
}
}  // namespace

bool TStatistics::SolveNormalEquations(int degree)
{
    // SolveError describes a matrix of the wrong shape. A singular system also returns false but
    // leaves the text empty.
    SolveError.clear();
    const int rows = static_cast<int>(NormalMatrix.size());
    if (rows < degree + 1) {
        SolveError = "LinearExuations: low number of exuations: " + IntToStr(rows - 1);
        return false;
    }
    for (int i = 0; i <= degree; ++i) {
        if (static_cast<int>(NormalMatrix[i].size()) < degree + 2) {
            SolveError = "LinearExuations: error of exuation [" + IntToStr(i) + "]";
            return false;
        }
    }
    // Solves in place, so NormalMatrix no longer holds the equations afterwards; the solution
    // stands in its last column.
    if (!SolveGaussJordan(degree, NormalMatrix)) return false;
    std::vector<long double> scaled(degree + 1);
    for (int i = 0; i <= degree; ++i) scaled[i] = NormalMatrix[i][degree + 1];
    for (const long double a : scaled)
        if (!std::isfinite(a)) return false;
    // Both sets of coefficients are replaced together, after the solution has proved finite.
    // Results get those of X, while scaledCoefficients_ keeps those of t for Polynomial.
    Results.Coefficients = UnscaledCoefficients(scaled, scaleCentre_, scaleHalfSpan_);
    scaledCoefficients_ = std::move(scaled);
    return true;
}

long double TStatistics::Polynomial(long double x) const
{
    if (Results.Degree == 0) return Results.MeanY;
    long double sum = 0;
    if (scaledCoefficients_.size() <= Results.Degree) {  // coefficients given from outside
        for (int i = Results.Degree; i >= 0; --i) sum = sum * x + Results.Coefficients[static_cast<std::size_t>(i)];
        return sum;
    }
    // Evaluated from the highest power down in the same t as the fit, which avoids the
    // cancellation that the coefficients of X suffer when X lies far from 0.
    const long double t = (x - scaleCentre_) * scaleInverse_;
    for (int i = Results.Degree; i >= 0; --i) sum = sum * t + scaledCoefficients_[static_cast<std::size_t>(i)];
    return sum;
}

TRegressionStatus TStatistics::EstimateStatus() const
{
    if (!Results.Calculated) return TRegressionStatus::NotCalculated;
    return Results.Degree == 0 ? TRegressionStatus::ZeroDegree : TRegressionStatus::Ok;
}

long double TStatistics::Estimate(long double x) const
{
    if (!Results.Calculated) return MissingY;
    return Polynomial(x);
}

long double TStatistics::ResidualSumOfSquares() const
{
    // Polynomial would otherwise return numbers from an unfinished fit. Degree 0 is allowed and
    // measures the deviations from the mean of Y.
    if (!Results.Calculated) return MissingValue;
    long double sum = 0;
    for (const TStatPoint& point : Points) {
        const long double e = point.Y - Polynomial(point.X);
        sum += e * e;
    }
    return sum;
}

TRegressionStatus TStatistics::DrawRegression(TCustomAxisPanel* chart, bool withData, int colour, int width,
                                              int penStyle, int extentPercent)
{
    // The points are added before the regression is checked, so they appear even when no line can
    // be drawn.
    if (withData) {
        auto* data = new TPointSeries(chart);
        data->SetSeriesColor(clBlack);
        data->Pointer().SetStyle(psCircle);
        data->SetTitle("Data");
        for (const TStatPoint& p : Points)
            data->AddPointXY(static_cast<double>(p.X), static_cast<double>(p.Y), {}, clDefault);
        data->SetParentChart(chart);
    }
    const TStatRes& r = Results;
    if (!r.Calculated) return TRegressionStatus::NotCalculated;
    const long double span = r.MaxX - r.MinX;
    // The negated test also refuses a span that is NaN.
    if (!(span > 0)) return TRegressionStatus::EqualX;

    auto* line = new TLineSeries(chart);
    const TColor penColour = colour == -1 ? clRed : static_cast<TColor>(colour);
    line->LinePen().SetColor(penColour);
    // A style outside the known range is drawn solid, so an unchecked number never reaches the
    // cast.
    const bool knownStyle = penStyle >= psSolid && penStyle <= psInsideFrame;
    line->LinePen().SetStyle(knownStyle ? static_cast<TPenStyle>(penStyle) : psSolid);
    line->LinePen().SetWidth(width);
    line->SetSeriesColor(penColour);
    line->SetTitle("Regression (" + IntToStr(r.Degree) + ")");

    // The line runs past the data by a share of their range, but not below 0 when every X is
    // positive. X from 2 to 12 with 30 percent gives -1, raised to 0, and an end of 15.
    long double start = r.MinX - extentPercent * span / 100;
    if (r.MinX > 0 && start < 0) start = 0;
    const long double end = r.MaxX + extentPercent * span / 100;
    // Each x from its index, so no rounding builds up and the last point is the end itself.
    const int steps = r.Degree <= 1 ? 1 : 100;
    line->SuspendUpdates();
    for (int i = 0; i <= steps; ++i) {
        const long double x = i == steps ? end : start + i * (end - start) / steps;
        line->AddPointXY(static_cast<double>(x), static_cast<double>(Polynomial(x)), {}, clDefault);
    }
    line->ResumeUpdates();
    line->SetParentChart(chart);
    // The line is named in the legend by its title. Left to choose by itself, a legend whose only
    // series is the line (the data kept out of it, as the frequency graph's bars are) would list
    // the line's end values instead, as close as "1.01" and "1.01".
    if (auto* withLegend = dynamic_cast<TCustomChart*>(chart); withLegend && withLegend->Legend()->LegendStyle() == lsAuto)
        withLegend->Legend()->SetLegendStyle(lsSeries);
    return EstimateStatus();
}

// ---- Free routines ------------------------------------------------------------------------------

namespace {
bool FitsSystem(int high, const TwoDimArray& matrix)
{
    // high is the last index, not the count: the system has high + 1 rows, and each needs high + 2
    // columns for the right-hand side.
    if (high < 0 || static_cast<int>(matrix.size()) < high + 1) return false;
    for (int i = 0; i <= high; ++i)
        if (static_cast<int>(matrix[i].size()) < high + 2) return false;
    return true;
}

// Puts the row with the largest element of column i (from row i down) into row i; false when
// that element is zero or lost in rounding beside the column's largest original element.
bool FindPivot(int high, int i, TwoDimArray& matrix, long double columnSize)
{
    int best = i;
    for (int k = i + 1; k <= high; ++k)
        if (RealAbs(matrix[k][i]) > RealAbs(matrix[best][i])) best = k;
    const long double pivot = RealAbs(matrix[best][i]);
    if (pivot == 0 || pivot <= columnSize * 1e-16L) return false;
    // Whole rows change places, right-hand side included, so the order of the unknowns, which
    // belongs to the columns, stays the same.
    if (best != i) std::swap(matrix[i], matrix[best]);
    return true;
}

void EliminateColumn(int high, int i, TwoDimArray& matrix)
{
    const long double pivot = matrix[i][i];
    // Clears the column above the pivot as well as below it, so no back substitution is needed.
    for (int r = 0; r <= high; ++r) {
        if (r == i) continue;
        // Taken before the inner loop, which overwrites the element it comes from.
        const long double f = matrix[r][i] / pivot;
        // A factor this small is skipped, so the column may keep a remainder of up to 1e-14 of the
        // pivot.
        if (RealAbs(f) <= 1e-14L) continue;
        for (int c = 0; c <= high + 1; ++c) matrix[r][c] -= f * matrix[i][c];
    }
}
}  // namespace

bool SolveGaussJordan(int high, TwoDimArray& matrix)
{
    if (!FitsSystem(high, matrix)) return false;
    // Measured before the elimination changes the matrix, so that FindPivot can tell a true pivot
    // from the rounding left where a zero belongs.
    std::vector<long double> columnSizes(high + 1, 0);
    for (int i = 0; i <= high; ++i)
        for (int k = 0; k <= high; ++k) columnSizes[i] = std::max(columnSizes[i], RealAbs(matrix[k][i]));
    // Example: rows (2, 1, 5) and (1, 3, 10). Column 0 has factor 0.5 and turns the second row
    // into (0, 2.5, 7.5); column 1 has factor 0.4 and turns the first into (2, 0, 2). Dividing by
    // the diagonal gives 1 and 3. After a false from here the matrix is partly changed.
    for (int i = 0; i <= high; ++i) {
        if (!FindPivot(high, i, matrix, columnSizes[i])) return false;
        EliminateColumn(high, i, matrix);
    }
    for (int i = 0; i <= high; ++i) {
        // Copied first, because the loop overwrites the diagonal element itself.
        const long double diagonal = matrix[i][i];
        if (diagonal == 0) return false;
        for (int c = 0; c <= high + 1; ++c) matrix[i][c] /= diagonal;
    }
    return true;
}

long double CorrelationProbability(int df, long double r)
{
    // A perfect correlation has no t value: its probability is the limit.
    if (r >= 1) return 1;
    if (r <= -1) return 0;
    // The t value of a correlation: r = 0.6 with 16 degrees of freedom gives 0.6 * 4 / 0.8 = 3.
    // The library mode for t then decides how its probability is found.
    return Alpha_t(df, r * std::sqrt(static_cast<long double>(df)) / std::sqrt(1 - r * r));
}

long double FisherZ(int n, long double r)
{
    if (1 - r < 1e-7L) return 0;
    // The same holds for the other end and for too few points, where the logarithm or the
    // root has no value.
    if (1 + r < 1e-7L || n < 3) return 0;
    // For n = 28 and r = 0.5 this is ln 3 * 5 / 2, about 2.75. With n = 3 the root is 0 and so is
    // the result.
    return std::log((1 + r) / (1 - r)) * std::sqrt(static_cast<long double>(n - 3)) / 2;
}

// ---- Broken-line results ------------------------------------------------------------------------

long double BrokenLineStatistic(const TBreakPointRecord& record, int k)
{
    // The first six values are stored in the record; number 6 is computed below. The numbering
    // must stay in step with the names in BrokenLineStatisticName.
    if (k >= 0 && k < 6) return record.Statistics[k];
    if (k != 6) return MissingValue;
    const int count = record.Count1 + record.Count2;
    if (count <= 0) return MissingValue;
    // The root of the mean squared residual over both parts together: sums 3 and 5 with 4 points
    // each give sqrt(8 / 8) = 1.
    return std::sqrt((record.ResidualSum1 + record.ResidualSum2) / count);
}

std::string BrokenLineStatisticName(int k)
{
    static const char* const names[BrokenLineStatisticCount] = {
        "Difference of estimation in BP", "Common point", "Correlation difference", "Probability of CorrelDiff",
        "F test", "Probability of F", "RMSD"};
    // A number outside the table gives an empty name, where BrokenLineStatistic gives
    // MissingValue.
    return k >= 0 && k < BrokenLineStatisticCount ? names[k] : "";
}
