#include "chart/series-ext/DuvTriSurface.h"

#include <QPainter>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <utility>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvPen.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {

double Cross(double ax, double az, double bx, double bz) { return ax * bz - az * bx; }

double SquaredDistance(double ax, double az, double bx, double bz)
{
    const double dx = ax - bx, dz = az - bz;
    return dx * dx + dz * dz;
}

// Monotonic in the angle of (dx, dz), in [0, 1): no trigonometry for the hull hash.
double PseudoAngle(double dx, double dz)
{
    const double sum = std::abs(dx) + std::abs(dz);
    if (!(sum > 0)) return 0;
    const double p = dx / sum;
    return (dz > 0 ? 3 - p : 1 + p) / 4;
}

}  // namespace

bool TTriangulator::SwapPreferred(const double p1[2], const double p2[2], const double p3[2], const double p4[2])
{
    const double L = Cross(p1[0] - p4[0], p1[1] - p4[1], p2[0] - p4[0], p2[1] - p4[1]);
    const double M = Cross(p2[0] - p3[0], p2[1] - p3[1], p1[0] - p3[0], p1[1] - p3[1]);
    if (!(L * M > 0)) return false;
    const double s13 = SquaredDistance(p3[0], p3[1], p1[0], p1[1]);
    const double s14 = SquaredDistance(p1[0], p1[1], p4[0], p4[1]);
    const double s24 = SquaredDistance(p4[0], p4[1], p2[0], p2[1]);
    const double s23 = SquaredDistance(p2[0], p2[1], p3[0], p3[1]);
    const double e = SquaredDistance(p4[0], p4[1], p3[0], p3[1]);
    const double c = SquaredDistance(p2[0], p2[1], p1[0], p1[1]);
    const double D = Cross(p4[0] - p2[0], p4[1] - p2[1], p3[0] - p2[0], p3[1] - p2[1]);
    const double F = Cross(p3[0] - p1[0], p3[1] - p1[1], p4[0] - p1[0], p4[1] - p1[1]);
    const double current = std::min(D * D / (std::max(s24, s23) * e), F * F / (std::max(s13, s14) * e));
    const double candidate = std::min(M * M / (std::max(s23, s13) * c), L * L / (std::max(s14, s24) * c));
    return candidate > current;
}

void TTriangulator::Clear()
{
    vertices_.clear();
    hull_.clear();
}

bool TTriangulator::Triangulate(int m)
{
    Clear();
    x_.clear();
    z_.clear();
    number_.clear();
    if (m <= 1 || !GetX || !GetZ) return true;
    for (int i = 1; i < m; ++i) {
        const double x = GetX(i), z = GetZ(i);
        if (!std::isfinite(x) || !std::isfinite(z)) continue;
        x_.push_back(x);
        z_.push_back(z);
        number_.push_back(i);
    }
    // A power of two keeps every comparison exact and every product finite.
    double largest = 0;
    for (std::size_t i = 0; i < x_.size(); ++i) largest = std::max({largest, std::abs(x_[i]), std::abs(z_[i])});
    if (largest > 0) {
        int exponent = 0;
        std::frexp(largest, &exponent);
        for (std::size_t i = 0; i < x_.size(); ++i) {
            x_[i] = std::ldexp(x_[i], -exponent);
            z_[i] = std::ldexp(z_[i], -exponent);
        }
    }
    const int n = static_cast<int>(x_.size());

    // Identical points next to each other, the lowest-numbered first; the sweep for the nearest
    // pair runs over the same order.
    std::vector<int> byX(static_cast<std::size_t>(n));
    std::iota(byX.begin(), byX.end(), 0);
    std::sort(byX.begin(), byX.end(), [this](int a, int b) {
        if (x_[a] != x_[b]) return x_[a] < x_[b];
        if (z_[a] != z_[b]) return z_[a] < z_[b];
        return a < b;
    });
    std::vector<char> active(static_cast<std::size_t>(n), 1);
    std::vector<int> distinct;
    distinct.reserve(byX.size());
    for (std::size_t k = 0; k < byX.size(); ++k) {
        const int i = byX[k];
        if (!distinct.empty() && x_[distinct.back()] == x_[i] && z_[distinct.back()] == z_[i]) {
            active[static_cast<std::size_t>(i)] = 0;
            continue;
        }
        distinct.push_back(i);
    }
    if (distinct.size() < 3) return true;

    // Nearest pair; of equally near pairs the one with the lowest numbers.
    double best = std::numeric_limits<double>::infinity();
    int bestI = -1, bestJ = -1;
    {
        std::set<std::pair<double, int>> band;
        std::size_t left = 0;
        for (const int k : distinct) {
            while (left < distinct.size()) {
                const int l = distinct[left];
                const double dx = x_[k] - x_[l];
                if (!(dx * dx > best)) break;
                band.erase({z_[l], l});
                ++left;
            }
            const double reach = std::isinf(best) ? best : std::sqrt(best) * (1 + 1e-9) + 1e-300;
            for (auto it = band.lower_bound({z_[k] - reach, -1}); it != band.end() && it->first <= z_[k] + reach; ++it) {
                const int j = it->second;
                const double d = SquaredDistance(x_[k], z_[k], x_[j], z_[j]);
                const int a = std::min(j, k), b = std::max(j, k);
                if (d < best || (d == best && (a < bestI || (a == bestI && b < bestJ)))) {
                    best = d;
                    bestI = a;
                    bestJ = b;
                }
            }
            band.insert({z_[k], k});
        }
    }

    // The others in order of their distance from the pair's midpoint, ties by number.
    const double mx = (x_[bestI] + x_[bestJ]) / 2, mz = (z_[bestI] + z_[bestJ]) / 2;
    std::vector<int> order;
    order.reserve(distinct.size());
    order.push_back(bestI);
    order.push_back(bestJ);
    for (int i = 0; i < n; ++i)
        if (active[static_cast<std::size_t>(i)] && i != bestI && i != bestJ) order.push_back(i);
    std::vector<double> radius(static_cast<std::size_t>(n), 0);
    for (const int i : order) radius[static_cast<std::size_t>(i)] = SquaredDistance(x_[i], z_[i], mx, mz);
    std::stable_sort(order.begin() + 2, order.end(), [&radius](int a, int b) { return radius[a] < radius[b]; });

    // The first point off the pair's line closes the first triangle.
    const double pairLength = best;
    const double ax = x_[bestI], az = z_[bestI], bx = x_[bestJ], bz = z_[bestJ];
    std::size_t third = 0;
    for (std::size_t k = 2; k < order.size(); ++k) {
        const int i = order[k];
        if (std::abs(Cross(bx - ax, bz - az, x_[i] - ax, z_[i] - az)) > 1e-6 * pairLength) {
            third = k;
            break;
        }
    }
    if (third == 0) return false;
    std::rotate(order.begin() + 2, order.begin() + static_cast<std::ptrdiff_t>(third),
                order.begin() + static_cast<std::ptrdiff_t>(third) + 1);
    if (Cross(bx - ax, bz - az, x_[order[2]] - ax, z_[order[2]] - az) < 0) std::swap(order[0], order[1]);

    tri_.clear();
    twin_.clear();
    tri_.reserve(6 * order.size());
    twin_.reserve(6 * order.size());
    hullNext_.assign(static_cast<std::size_t>(n), -1);
    hullPrev_.assign(static_cast<std::size_t>(n), -1);
    hullTri_.assign(static_cast<std::size_t>(n), -1);
    hullHash_.assign(static_cast<std::size_t>(std::max(1.0, std::ceil(std::sqrt(static_cast<double>(order.size()))))), -1);
    const int i0 = order[0], i1 = order[1], i2 = order[2];
    hashX_ = (x_[i0] + x_[i1] + x_[i2]) / 3;
    hashZ_ = (z_[i0] + z_[i1] + z_[i2]) / 3;
    hullStart_ = i0;
    hullNext_[i0] = hullPrev_[i2] = i1;
    hullNext_[i1] = hullPrev_[i0] = i2;
    hullNext_[i2] = hullPrev_[i1] = i0;
    hullTri_[i0] = 0;
    hullTri_[i1] = 1;
    hullTri_[i2] = 2;
    for (const int i : {i0, i1, i2}) hullHash_[static_cast<std::size_t>(HashKey(x_[i], z_[i]))] = i;
    AddTriangle(i0, i1, i2, -1, -1, -1);

    // p lies outside the hull edge a -> b (the hull runs counter-clockwise).
    const auto outside = [this](int p, int a, int b) {
        return Cross(x_[b] - x_[a], z_[b] - z_[a], x_[p] - x_[a], z_[p] - z_[a]) < 0;
    };
    const int hashSize = static_cast<int>(hullHash_.size());
    for (std::size_t k = 3; k < order.size(); ++k) {
        const int i = order[k];
        const int key = HashKey(x_[i], z_[i]);
        int start = 0;
        for (int j = 0; j < hashSize; ++j) {
            start = hullHash_[static_cast<std::size_t>((key + j) % hashSize)];
            if (start != -1 && start != hullNext_[start]) break;
        }
        start = hullPrev_[start];
        int e = start;
        bool found = true;
        while (!outside(i, e, hullNext_[e])) {
            e = hullNext_[e];
            if (e == start) {
                found = false;
                break;
            }
        }
        // Only rounding puts a point of the radial order inside the hull: it is left out.
        if (!found) continue;

        int t = AddTriangle(e, i, hullNext_[e], -1, -1, hullTri_[e]);
        hullTri_[i] = t + 1;
        hullTri_[e] = t;
        Legalize(t + 2);
        int next = hullNext_[e];
        while (outside(i, next, hullNext_[next])) {
            const int q = hullNext_[next];
            t = AddTriangle(next, i, q, hullTri_[i], -1, hullTri_[next]);
            hullTri_[i] = t + 1;
            Legalize(t + 2);
            hullNext_[next] = next;  // off the hull
            next = q;
        }
        if (e == start) {
            while (outside(i, hullPrev_[e], e)) {
                const int q = hullPrev_[e];
                t = AddTriangle(q, i, e, -1, hullTri_[e], hullTri_[q]);
                hullTri_[q] = t;
                Legalize(t + 2);
                hullNext_[e] = e;
                e = q;
            }
        }
        hullStart_ = hullPrev_[i] = e;
        hullNext_[e] = hullPrev_[next] = i;
        hullNext_[i] = next;
        hullHash_[static_cast<std::size_t>(HashKey(x_[i], z_[i]))] = i;
        hullHash_[static_cast<std::size_t>(HashKey(x_[e], z_[e]))] = e;
    }
    if (RefineTriangles) RefinePasses();

    vertices_.resize(tri_.size());
    for (std::size_t h = 0; h < tri_.size(); ++h) vertices_[h] = number_[static_cast<std::size_t>(tri_[h])];
    int e = hullStart_;
    do {
        assert(twin_[static_cast<std::size_t>(hullTri_[e])] == -1);
        hull_.push_back({hullTri_[e] / 3 + 1, number_[e], number_[hullNext_[e]]});
        e = hullNext_[e];
    } while (e != hullStart_ && hull_.size() <= order.size());
    return true;
}

int TTriangulator::HashKey(double x, double z) const
{
    const int size = static_cast<int>(hullHash_.size());
    const int key = static_cast<int>(std::floor(PseudoAngle(x - hashX_, z - hashZ_) * size));
    return std::clamp(key, 0, size - 1);
}

int TTriangulator::AddTriangle(int a, int b, int c, int ab, int bc, int ca)
{
    const int t = static_cast<int>(tri_.size());
    tri_.insert(tri_.end(), {a, b, c});
    twin_.insert(twin_.end(), {-1, -1, -1});
    Link(t, ab);
    Link(t + 1, bc);
    Link(t + 2, ca);
    return t;
}

void TTriangulator::Link(int a, int b)
{
    twin_[static_cast<std::size_t>(a)] = b;
    if (b != -1) twin_[static_cast<std::size_t>(b)] = a;
}

// Half-edge a runs pr -> pl in triangle (p0, pr, pl); its twin b in (pl, pr, p1). A swap makes
// the triangles (p1, pl, p0) and (p0, pr, p1), keeping a and b in place, and returns true.
bool TTriangulator::Flip(int a)
{
    const int b = twin_[static_cast<std::size_t>(a)];
    if (b < 0) return false;
    const int a0 = a - a % 3, b0 = b - b % 3;
    const int ar = a0 + (a + 2) % 3, al = a0 + (a + 1) % 3, bl = b0 + (b + 2) % 3;
    const int p0 = tri_[ar], pr = tri_[a], pl = tri_[al], p1 = tri_[bl];
    const double P1[2] = {x_[p0], z_[p0]}, P2[2] = {x_[p1], z_[p1]};
    const double P3[2] = {x_[pl], z_[pl]}, P4[2] = {x_[pr], z_[pr]};
    if (!SwapPreferred(P1, P2, P3, P4)) return false;
    tri_[a] = p1;
    tri_[b] = p0;
    const int hbl = twin_[bl], har = twin_[ar];
    // A hull edge that moves to the other triangle keeps being found from its first vertex.
    if (hbl == -1 && hullTri_[p1] == bl) hullTri_[p1] = a;
    if (har == -1 && hullTri_[p0] == ar) hullTri_[p0] = b;
    Link(a, hbl);
    Link(b, har);
    Link(ar, bl);
    return true;
}

void TTriangulator::Legalize(int a)
{
    stack_.clear();
    for (;;) {
        const int b = twin_[static_cast<std::size_t>(a)];
        const int br = b < 0 ? -1 : b - b % 3 + (b + 1) % 3;
        if (Flip(a)) {
            if (!RefineTriangles) return;
            // a now holds the outer edge p1 - pl; br the outer edge pr - p1.
            stack_.push_back(br);
            continue;
        }
        if (stack_.empty()) return;
        a = stack_.back();
        stack_.pop_back();
    }
}

// Lawson passes over every inner edge until no swap is made; the insertion leaves nothing to
// swap for points in general position, so this is one pass that only checks.
void TTriangulator::RefinePasses()
{
    for (int pass = 0; pass < 100; ++pass) {
        int swaps = 0;
        for (int h = 0; h < static_cast<int>(tri_.size()); ++h)
            if (twin_[static_cast<std::size_t>(h)] > h && Flip(h)) ++swaps;
        if (swaps == 0) return;
    }
}

// ---------------------------------------------------------------- the series

TCustomTriSurfaceSeries::TCustomTriSurfaceSeries(TComponent* owner)
    : TCustom3DPaletteSeries(owner), border_(std::make_unique<TWhitePen>([this](TObject*) { RequestRepaint(); }))
{
    border_->InitVisible(false);
    triangulator_.RefineTriangles = true;
}

TCustomTriSurfaceSeries::~TCustomTriSurfaceSeries() = default;

void TTriSurfaceSeries::DeclareProperties(TPropertyDeclarer<TTriSurfaceSeries>& p)
{
    using S = TCustomTriSurfaceSeries;
    p.Object("Border", &S::Border, &S::SetBorder);
    p.Boolean("FastBrush", &S::FastBrush, &S::SetFastBrush).Default(false);
    p.Boolean("HideTriangles", &S::HideTriangles, &S::SetHideTriangles).Default(true);
}

void TCustomTriSurfaceSeries::SetBorder(const TWhitePen* value) { border_->Assign(value); }

int TCustomTriSurfaceSeries::PointOfVertex(int vertex) const
{
    const int n = PointCount();
    return n == 0 ? 0 : vertex % n;
}

void TCustomTriSurfaceSeries::CalcTriangles()
{
    const int n = PointCount();
    if (n <= 2) {
        triangulator_.Clear();
        dirty_ = false;
        return;
    }
    if (!dirty_) return;
    const double* x = XValues()->Values();
    const double* z = ZValues()->Values();
    triangulator_.GetX = [x, n](int i) { return x[i % n]; };
    triangulator_.GetZ = [z, n](int i) { return z[i % n]; };
    const bool done = triangulator_.Triangulate(n + 1);
    triangulator_.GetX = nullptr;
    triangulator_.GetZ = nullptr;
    dirty_ = false;
    sorted_.clear();
    sortedDrawn_ = false;
    if (!done) {
        // Asked again when the points change.
        dirty_ = true;
        SetActive(false);
        throw ETriSurfaceException(DuvMsgSimilarPoints);
    }
}

void TCustomTriSurfaceSeries::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TCustomTriSurfaceSeries*>(source)) {
        triangulator_.RefineTriangles = other->triangulator_.RefineTriangles;
    }
    TCustom3DPaletteSeries::Assign(source);
}

void TCustomTriSurfaceSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TCustomTriSurfaceSeries*>(source)) AssignPublishedNamed(*this, *other, {"Border"});
    TCustom3DPaletteSeries::AssignFormat(source);
}

void TCustomTriSurfaceSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustom3DPaletteSeries::ListSubGalleryStyles(callback);
    callback(DuvMsgSubWireframe);
    callback(DuvMsgSubNoLine);
    callback(DuvMsgSubBorder);
}

void TCustomTriSurfaceSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 2: Brush().SetStyle(bsClear); break;
    case 3: Pen().SetVisible(false); break;
    case 4: border_->SetVisible(true); break;
    default: TCustom3DPaletteSeries::ApplySubGalleryStyle(index); break;
    }
}

void TCustomTriSurfaceSeries::NotifyDependents(TDependentChange code, int index)
{
    dirty_ = true;
    TCustom3DPaletteSeries::NotifyDependents(code, index);
}

void TCustomTriSurfaceSeries::FireBeforeDrawValues()
{
    TCustom3DPaletteSeries::FireBeforeDrawValues();
    CalcTriangles();
}

TPoint3D TCustomTriSurfaceSeries::VertexScreen(int vertex)
{
    const int i = PointOfVertex(vertex);
    return {GetPointScreenX(i), GetPointScreenY(i), CalcZPos(i)};
}

void TCustomTriSurfaceSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    sorted_.clear();
    sortedDrawn_ = false;
    if (!chart || (!Pen().Visible() && Brush().Style() == bsClear)) {
        StoreDrawnBounds();
        return;
    }
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignBrushColor(Brush(), GetSeriesColor(), Brush().BackColor());
    if (Pen().Visible())
        canvas.AssignPen(Pen());
    else
        canvas.Pen().SetStyle(psClear);
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending({}, Transparency()) : nullptr;
    const int count = triangulator_.TriangleCount();
    if (!hideTriangles_ || canvas.SupportsFullRotation() || Brush().Style() != bsSolid) {
        canvas.Triangles(
            count,
            [this](int t, TPoint3D points[3], TColor colors[3]) {
                for (int k = 0; k < 3; ++k) {
                    const int vertex = triangulator_.Vertex(t, k);
                    points[k] = VertexScreen(vertex);
                    colors[k] = GetPointColor(PointOfVertex(vertex));
                }
            },
            Transparency(), blend);
    } else {
        DrawSorted(canvas, blend);
    }
    if (blend) canvas.EndBlending(blend);
    if (border_->Visible()) {
        canvas.AssignPen(*border_);
        for (const TTriangulator::THullEdge& edge : triangulator_.HullEdges()) {
            const TPoint3D a = VertexScreen(edge.First), b = VertexScreen(edge.Second);
            canvas.MoveTo3D(a.X, a.Y, a.Z);
            canvas.LineTo3D(b.X, b.Y, b.Z);
        }
    }
    StoreDrawnBounds();
}

void TCustomTriSurfaceSeries::DrawSorted(TCanvas3D& canvas, TDuvBlend* blend)
{
    const int count = triangulator_.TriangleCount();
    const double* z = ZValues()->Values();
    sorted_.resize(static_cast<std::size_t>(count));
    for (int t = 1; t <= count; ++t) {
        TDrawnTriangle& node = sorted_[static_cast<std::size_t>(t - 1)];
        node.Triangle = t;
        node.Key = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < 3; ++k) {
            const int i = PointOfVertex(triangulator_.Vertex(t, k));
            const TPoint3D p = VertexScreen(triangulator_.Vertex(t, k));
            canvas.Project(p.X, p.Y, p.Z, node.Points[k]);
            node.Key = std::max(node.Key, z[i]);
        }
        node.Color = GetPointColor(PointOfVertex(triangulator_.Vertex(t, 0)));
    }
    const TCustomAxisPanel* chart = ParentChart();
    bool descending = !chart->DepthAxis()->Inverted();
    if (chart->View3D() && chart->View3DOptions().ViewFromBack()) descending = !descending;
    // Equal keys keep the triangulation's order.
    if (descending)
        std::stable_sort(sorted_.begin(), sorted_.end(), [](const TDrawnTriangle& a, const TDrawnTriangle& b) { return a.Key > b.Key; });
    else
        std::stable_sort(sorted_.begin(), sorted_.end(), [](const TDrawnTriangle& a, const TDrawnTriangle& b) { return a.Key < b.Key; });

    QPainter* fast = nullptr;
    if (fastBrush_ && dynamic_cast<TDuvCanvas3D*>(&canvas)) fast = canvas.GetHandle();
    canvas.SetSmoothing(false);
    polygon_.resize(3);
    for (const TDrawnTriangle& node : sorted_) {
        if (node.Color == clNone) continue;
        if (fast)
            fast->setBrush(QColor(static_cast<int>(node.Color & 0xFF), static_cast<int>((node.Color >> 8) & 0xFF),
                                  static_cast<int>((node.Color >> 16) & 0xFF)));
        else
            canvas.Brush().SetColor(node.Color);
        polygon_.assign(node.Points, node.Points + 3);
        if (blend && !canvas.NativeBlending) blend->SetRectangle(TriangleBounds(node.Points[0], node.Points[1], node.Points[2]));
        canvas.Polygon(polygon_);
        if (blend) blend->BlendOnto(Transparency());
    }
    // The device's brush was bypassed: it takes the canvas brush back.
    if (fast) canvas.ApplyBrush(canvas.Brush());
    canvas.SetSmoothing(true);
    sortedDrawn_ = true;
}

void TCustomTriSurfaceSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    if (index != -1) MarksSetZ(CalcZPos(index));
    Marks().ApplyCalloutLength(position);
    TCustom3DPaletteSeries::DrawPointMark(index, text, position);
}

int TCustomTriSurfaceSeries::PointAtScreen(int x, int y)
{
    const TPoint pixel{x, y};
    if (sortedDrawn_) {
        for (auto node = sorted_.rbegin(); node != sorted_.rend(); ++node)
            if (PointInPolygon(pixel, TPointArray(node->Points, node->Points + 3))) return node->Triangle;
        return -1;
    }
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || dirty_) return -1;
    TCanvas3D& canvas = chart->Canvas();
    for (int t = 1; t <= triangulator_.TriangleCount(); ++t) {
        TPointArray points(3);
        for (int k = 0; k < 3; ++k) {
            const TPoint3D p = VertexScreen(triangulator_.Vertex(t, k));
            canvas.Project(p.X, p.Y, p.Z, points[static_cast<std::size_t>(k)]);
        }
        if (PointInPolygon(pixel, points)) return t;
    }
    return -1;
}

void TCustomTriSurfaceSeries::AddRandomSamples(int count, bool)
{
    const auto f = [](double x, double z) {
        return 3 * (1 - x) * (1 - x) * std::exp(-x * x - (z + 1) * (z + 1)) -
               10 * (x / 5 - x * x * x - std::pow(z, 5)) * std::exp(-x * x - z * z) -
               std::exp(-(x + 1) * (x + 1) - z * z) / 3;
    };
    for (int i = 0; i < std::max(count, 3); ++i) {
        const int x = RandomInt(1000) - 500, z = RandomInt(1000) - 500;
        AddXYZ(x, f(x / 100.0, z / 100.0), z);
    }
}

void TCustomTriSurfaceSeries::SetGalleryLook()
{
    TCustom3DPaletteSeries::SetGalleryLook();
    FillSampleValues(DefaultSampleCount());
}

namespace {
int duvTriSurfaceStarted = 0;
}  // namespace

void DuvTriSurfaceInitialization()
{
    if (duvTriSurfaceStarted++ != 0) return;
    RegisterClassForStreaming(TTriSurfaceSeries::StaticClass());
    RegisterSeriesType(&TTriSurfaceSeries::StaticClass(), &DuvMsgGalleryTriangleSurf, &DuvMsgGallery3D, 1);
}

void DuvTriSurfaceFinalization()
{
    if (--duvTriSurfaceStarted != 0) return;
    UnregisterSeriesClasses({&TTriSurfaceSeries::StaticClass()});
}
