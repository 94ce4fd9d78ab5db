#include "chart/series/DuvSpline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/WideVectors.h"

// ---------------------------------------------------------------- control points

void TBSpline::Clear()
{
    points_.clear();
    knuckles_.clear();
    knuckleCount_ = 0;
    interpolating_ = false;
    fragments_ = 100;
    MarkStale();
}

void TBSpline::MarkStale()
{
    built_ = false;
    vertices_.clear();
    vertexCount_ = 0;
}

void TBSpline::AppendPoint(double x, double y)
{
    // The vectors grow geometrically; the flags of earlier points stay as they were.
    points_.push_back({x, y});
    knuckles_.push_back(0);
    MarkStale();
}

void TBSpline::Reserve(int count)
{
    points_.reserve(static_cast<std::size_t>(std::max(0, count)));
    knuckles_.reserve(points_.capacity());
}

bool TBSpline::Knuckle(int i) const
{
    if (i <= 1 || i >= PointCount()) return false;
    return knuckles_[static_cast<std::size_t>(i - 1)] != 0;
}

void TBSpline::SetKnuckleFlag(int i, bool flag)
{
    if (i < 1 || i > PointCount()) return;
    std::uint8_t& stored = knuckles_[static_cast<std::size_t>(i - 1)];
    knuckleCount_ += (flag ? 1 : 0) - stored;
    stored = flag ? 1 : 0;
    MarkStale();
}

void TBSpline::SetInterpolating(bool flag)
{
    if (flag == interpolating_) return;
    interpolating_ = flag;
    MarkStale();
}

void TBSpline::SetFragmentCount(int count)
{
    // A sampler divides by the count: no fewer than one fragment.
    fragments_ = std::clamp(count, 1, MaxFragments);
}

int TBSpline::NumberOfVertices()
{
    if (!built_) Rebuild();
    return vertexCount_;
}

const std::vector<T2DPoint>& TBSpline::Vertices()
{
    if (!built_) Rebuild();
    return vertices_;
}

// ---------------------------------------------------------------- building

namespace {

constexpr double kSide = 1.0 / 6.0;
constexpr double kMiddle = 2.0 / 3.0;
// A vertex's X and Y as one value of two lanes, where the build has them.
#if defined(__SSE2__)
using TPair = lanes::TDoubles<2>;
inline TPair PairOf(const T2DPoint& p) { return TPair::Of(p.X, p.Y); }
#else
struct TPair {
    double X, Y;
    static TPair Broadcast(double value) { return {value, value}; }
    static TPair Load(const double* from) { return {from[0], from[1]}; }
    void Store(double* to) const
    {
        to[0] = X;
        to[1] = Y;
    }
};
inline TPair operator-(TPair a, TPair b) { return {a.X - b.X, a.Y - b.Y}; }
inline TPair operator*(TPair a, TPair b) { return {a.X * b.X, a.Y * b.Y}; }
inline TPair PairOf(const T2DPoint& p) { return {p.X, p.Y}; }
#endif

// Rows further than this from the last identity row share the settled multipliers.
constexpr int kSettled = 40;

// upper[d], scale[d]: the entry right of the diagonal and 1 / pivot of a row d rows after an
// identity row in the forward sweep; the last entries have settled to their limits.
struct TSweepTable {
    std::array<double, kSettled> Upper{}, Scale{};
    TSweepTable()
    {
        Scale[0] = 1;
        for (std::size_t d = 1; d < kSettled; ++d) {
            const double pivot = kMiddle - kSide * Upper[d - 1];
            Scale[d] = 1 / pivot;
            Upper[d] = kSide / pivot;
        }
    }
};

const TSweepTable& SweepTable()
{
    static const TSweepTable table;
    return table;
}

// The identity rows of n rows in ascending order: the first, the last, and the three rows around
// a point given three times in a row. point(k) answers point k (from 1).
template <class Point>
void FindIdentityRows(int n, const Point& point, std::vector<int>& identity)
{
    const auto near = [&](int a, int b) {
        const T2DPoint p = point(a);
        const T2DPoint q = point(b);
        return std::abs(p.X - q.X) <= 1e-5 && std::abs(p.Y - q.Y) <= 1e-5;
    };
    identity.assign(1, 1);
    for (int j = 3; j < n - 1;) {
        if (near(j, j - 1) && near(j, j + 1)) {
            for (int row = j - 1; row <= j + 1; ++row)
                if (identity.back() < row) identity.push_back(row);
            j += 2;
        } else {
            ++j;
        }
    }
    if (identity.back() < n) identity.push_back(n);
}

// Solves the (1/6, 2/3, 1/6) system whose identity rows are those found above, for X and Y
// together, in one forward sweep and one back substitution. The rows are diagonally dominant, so
// the sweep needs no pivoting. Between identity rows every row is the same, so the multipliers of
// the sweep depend only on the distance from the last identity row and settle within a few rows:
// a small table holds them instead of a list as long as the points.
//
// vertices holds n + 2 entries; point(k) is the right-hand side of row k (it may read vertex k
// itself), and vertices 1 .. n become the solution.
template <class Point>
void SolveVertices(std::vector<T2DPoint>& vertices, int n, Point point)
{
    std::vector<int> identity;
    FindIdentityRows(n, point, identity);
    const TSweepTable& table = SweepTable();
    const auto scale = [&table](int d) { return table.Scale[static_cast<std::size_t>(std::min(d, kSettled - 1))]; };
    const auto upper = [&table](int d) { return table.Upper[static_cast<std::size_t>(std::min(d, kSettled - 1))]; };
    // The vertex just solved stays in a register, X and Y side by side: read back from memory,
    // each row would wait for the store of the one before it.
    const TPair side = TPair::Broadcast(kSide);
    T2DPoint* v = vertices.data();
    for (std::size_t r = 0; r < identity.size(); ++r) {
        // An identity row keeps its point; the rows up to the next identity row are swept.
        const int from = identity[r];
        const int to = r + 1 < identity.size() ? identity[r + 1] : from + 1;
        TPair xy = PairOf(point(from));
        xy.Store(&v[from].X);
        for (int i = from + 1; i < to; ++i) {
            xy = (PairOf(point(i)) - side * xy) * TPair::Broadcast(scale(i - from));
            xy.Store(&v[i].X);
        }
    }
    // The stretches from the last one down, each from its last row up.
    for (std::size_t r = identity.size() - 1; r > 0; --r) {
        const int from = identity[r - 1], to = identity[r];
        TPair xy = PairOf(v[to]);
        for (int i = to - 1; i > from; --i) {
            double* at = &v[static_cast<std::size_t>(i)].X;
            xy = TPair::Load(at) - TPair::Broadcast(upper(i - from)) * xy;
            xy.Store(at);
        }
    }
}

// The phantom vertices 0 and n + 1 continue the first and the last segment.
void SetPhantoms(std::vector<T2DPoint>& vertices, int n)
{
    vertices[0] = {2 * vertices[1].X - vertices[2].X, 2 * vertices[1].Y - vertices[2].Y};
    const std::size_t last = static_cast<std::size_t>(n);
    vertices[last + 1] = {2 * vertices[last].X - vertices[last - 1].X, 2 * vertices[last].Y - vertices[last - 1].Y};
}

}  // namespace

void SplineVertices(const double* xs, const double* ys, int count, bool interpolating, std::vector<T2DPoint>& vertices)
{
    if (count < 2) {
        vertices.clear();
        return;
    }
    // Every vertex is written below: a list of the same length from the last time is not
    // cleared first.
    vertices.resize(static_cast<std::size_t>(count) + 2);
    if (interpolating && count > 2) {
        // Straight from the arrays: no copy of the points first.
        SolveVertices(vertices, count, [xs, ys](int k) { return T2DPoint{xs[k - 1], ys[k - 1]}; });
    } else {
        for (int i = 0; i < count; ++i) vertices[static_cast<std::size_t>(i) + 1] = {xs[i], ys[i]};
    }
    SetPhantoms(vertices, count);
}

void TBSpline::Rebuild()
{
    built_ = true;
    vertices_.clear();
    vertexCount_ = 0;
    const int count = PointCount();
    if (count < 2) return;
    int n = count;
    if (knuckleCount_ > 0)
        for (int i = 2; i < count; ++i) n += Knuckle(i) ? 2 : 0;
    vertexCount_ = n;
    vertices_.reserve(static_cast<std::size_t>(n) + 2);
    vertices_.push_back({});
    if (n == count)
        vertices_.insert(vertices_.end(), points_.begin(), points_.end());
    else
        for (int i = 1; i <= count; ++i) vertices_.insert(vertices_.end(), Knuckle(i) ? 3 : 1, Point(i));
    vertices_.push_back({});
    if (interpolating_ && n > 2) {
        const T2DPoint* v = vertices_.data();
        SolveVertices(vertices_, n, [v](int k) { return v[k]; });
    }
    SetPhantoms(vertices_, n);
}

T2DPoint SplineAt(const std::vector<T2DPoint>& vertices, double t)
{
    const int n = static_cast<int>(vertices.size()) - 2;
    if (n < 2) return {};
    const double s = (n - 1) * t + 1;
    const double start = std::floor(s - 1);
    if (!std::isfinite(start)) return {};
    const int first = static_cast<int>(std::clamp(start, 0.0, static_cast<double>(n + 1)));
    T2DPoint result;
    // Only the phantoms and the vertices exist: a parameter beyond 0 .. 1 reads no further.
    const int last = std::min(first + 3, n + 1);
    for (int i = first; i <= last; ++i) {
        const double d = std::abs(i - s);
        if (d >= 2) continue;
        const double weight = d < 1 ? 2.0 / 3.0 - d * d + d * d * d / 2 : (2 - d) * (2 - d) * (2 - d) / 6;
        result.X += weight * vertices[static_cast<std::size_t>(i)].X;
        result.Y += weight * vertices[static_cast<std::size_t>(i)].Y;
    }
    return result;
}

T2DPoint TBSpline::Evaluate(double t)
{
    if (!built_) Rebuild();
    return SplineAt(vertices_, t);
}

// ---------------------------------------------------------------- smoothing function

TSmoothingFunction::TSmoothingFunction(TComponent* owner) : TDuvFunction(owner)
{
    PeriodEditable = false;
    SingleSourceOnly = true;
    StorePeriod(1);
}

void TSmoothingFunction::DeclareProperties(TPropertyDeclarer<TSmoothingFunction>& p)
{
    using T = TSmoothingFunction;
    p.Integer("Factor", &T::Factor, &T::SetFactor).Default(4);
    p.Boolean("Interpolate", &T::Interpolate, &T::SetInterpolate).Default(true);
}

void TSmoothingFunction::SetInterpolate(bool value)
{
    if (value == interpolate_) return;
    interpolate_ = value;
    Recalculate();
}

void TSmoothingFunction::SetFactor(int value)
{
    value = std::max(1, value);
    if (value == factor_) return;
    factor_ = value;
    Recalculate();
}

int TSmoothingFunction::FragmentsFor(int points, int factor)
{
    const long long wanted = static_cast<long long>(points) * std::max(1, factor);
    return static_cast<int>(std::clamp<long long>(wanted, 1, TBSpline::MaxFragments));
}

void TSmoothingFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvFunction::SetUpInGallery(chart);
    const TChartSeriesList& list = chart->SeriesList();
    if (list.Count() == 0) return;
    list.GetSeries(0)->FillSampleValues(10);
    if (auto* output = dynamic_cast<TChartSeries*>(list.GetLastSeries())) {
        output->SetTransparency(70);
        output->Pen().SetWidth(10);
    }
    SetFactor(8);
}

void TSmoothingFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (!output || RecalcSuspended) return;
    output->ClearPoints();
    if (!output->HasZValues) {
        // Keeps the sampled curve in its own order on the axis it runs along.
        const bool sameWay = source && output->YMandatory() == source->YMandatory();
        output->SecondaryList()->SetOrder(sameWay ? loAscending : loNone);
        output->MandatoryList()->SetOrder(sameWay ? loNone : loAscending);
        output->ComputeVisiblePoints = sameWay;
    }
    if (!source || source->PointCount() == 0) return;
    const bool vertical = output->YMandatory();
    const TChartValueList* values = SourceValues(source);
    const TChartValueList* positions = vertical ? source->XValues() : source->YValues();
    const int count = std::min({source->PointCount(), values->Count(), positions->Count()});
    if (count == 1) {
        // One point makes no curve; the point itself is the smoothed series.
        AddOutputPoint(vertical, positions->GetValueAt(0), values->GetValueAt(0));
        return;
    }
    // Straight from the source's lists: the points are not copied first.
    SplineVertices(positions->Values(), values->Values(), count, interpolate_, vertices_);
    const int fragments = FragmentsFor(count, factor_);
    std::vector<double> xs(static_cast<std::size_t>(fragments) + 1);
    std::vector<double> ys(xs.size());
    for (int k = 0; k <= fragments; ++k) {
        const T2DPoint p = SplineAt(vertices_, static_cast<double>(k) / fragments);
        xs[static_cast<std::size_t>(k)] = vertical ? p.X : p.Y;
        ys[static_cast<std::size_t>(k)] = vertical ? p.Y : p.X;
    }
    output->AddXYArrays(xs, ys);
}

void DuvSplineInitialization()
{
    RegisterClassForStreaming(TSmoothingFunction::StaticClass());
    RegisterFunctionType(&TSmoothingFunction::StaticClass(), &DuvMsgFunctionSmoothing, &DuvMsgGalleryExtended, 1);
}

void DuvSplineFinalization() { UnregisterFunctionClasses({&TSmoothingFunction::StaticClass()}); }
