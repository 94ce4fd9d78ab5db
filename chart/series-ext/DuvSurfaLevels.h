#pragma once
// The geometry of level lines and colour bands over one grid cell, shared by the contour and
// the iso-surface series. A cell is split into four triangles about its centre (the centre
// value is the mean of the corners); a level crosses each triangle along at most one straight
// piece, and a band between two levels covers a polygon of 3 to 5 points of each triangle.
//
// What always holds: TLevelDifs keeps nothing between cells and draws nothing; it reads the
// series' value arrays in place. A cell with a value, X or Z that is not finite is never loaded,
// so every crossing it reports lies between two distinct heights of finite points.
// TLevelJoiner joins the pieces of one level into polylines: a piece extends the first polyline
// (in list order) one of whose ends it meets, then at most one other polyline that meets the new
// end is merged in. Two points are the same when they are the same crossing of the same edge of
// the mesh (or the same node or cell centre), never by their distance: crossings however close
// stay apart, at any grid step.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/graphics/DuvTypes.h"

class TChartAxis;
class TCustom3DSeries;
class TCustomPolarSeries;
struct TPolarScale;

struct TLevelPoint {
    double X = 0, Z = 0;
};

// Which point of the mesh a level point is: a node, a cell centre, or the crossing of a cell
// edge (between two nodes) or of a half diagonal (between a cell's centre and one of its nodes).
// Nodes are point indexes; a cell is known by the index of its first corner.
struct TLevelKey {
    std::uint64_t A = 0, B = 0;
    bool operator==(const TLevelKey&) const = default;
};

struct TLevelValuedPoint {
    double X = 0, Z = 0, Value = 0;
};

using TLevelPoints = std::vector<TLevelPoint>;

// One polyline of a level.
struct TLevelSegment {
    int Count = 0;
    TLevelPoints Points;
};
using TLevelSegments = std::vector<TLevelSegment>;

class TLevelDifs {
public:
    TLevelDifs(const double* x, const double* y, const double* z, double minLevel, double maxLevel);
    TLevelDifs(const TCustom3DSeries& series, double minLevel, double maxLevel);

    // The CONREC case of a triangle by the signs (+1) of its first corner, centre, second corner.
    static const std::int8_t Case[3][3][3];

    const double MinLevel, MaxLevel;
    double CellMin = 0, CellMax = 0;
    // Point 0 is the centre, points 1..4 the corners.
    TLevelPoint Flat[5];
    TLevelValuedPoint Valued[5];

    // Loads the cell of the four point indexes (corner 1 and 2 give the X values, 1 and 4 the Z
    // values). False when the cell lies wholly outside [MinLevel, MaxLevel] or is not finite.
    bool LoadCell(int corner1, int corner2, int corner3, int corner4, bool linesOnly);

    // take(const TLevelPoint& a, const TLevelPoint& b) for each piece of the level in the cell.
    template <class Emit>
    void ContourCell(Emit&& take, double level) const
    {
        ContourCellKeyed([&take](const TLevelPoint& a, const TLevelKey&, const TLevelPoint& b, const TLevelKey&) { take(a, b); },
                         level);
    }
    // The same with the mesh point of each end: take(a, keyA, b, keyB).
    template <class Emit>
    void ContourCellKeyed(Emit&& take, double level) const;

    // take(const TLevelValuedPoint* points, int high) for each polygon of the band
    // [lower, upper] in the cell; needs a cell loaded with valued points.
    template <class Emit>
    void BandCell(Emit&& take, double upper, double lower) const;

private:
    enum : std::uint64_t { kNode = 0, kCentre = 1, kEdge = 2, kHalfDiagonal = 3 };
    static TLevelKey Key(std::uint64_t kind, std::uint64_t a, std::uint64_t b) { return {kind << 62 | a, b}; }
    // Point 0 is the cell's centre, 1..4 its corners.
    TLevelKey PointKey(int p) const { return p == 0 ? Key(kCentre, corners_[1], 0) : Key(kNode, corners_[p], 0); }
    TLevelKey CrossingKey(int p, int q) const
    {
        if (p == 0 || q == 0) return Key(kHalfDiagonal, corners_[1], corners_[p + q]);
        return Key(kEdge, std::min(corners_[p], corners_[q]), std::max(corners_[p], corners_[q]));
    }

    const double *x_, *y_, *z_;
    double values_[5] = {};  // centre, then corners 1..4
    std::uint64_t corners_[5] = {};  // the point indexes of corners 1..4
};

template <class Emit>
void TLevelDifs::ContourCellKeyed(Emit&& take, double level) const
{
    double h[5];
    int s[5];
    for (int k = 0; k < 5; ++k) {
        h[k] = values_[k] - level;
        s[k] = h[k] > 0 ? 2 : (h[k] < 0 ? 0 : 1);
    }
    auto cross = [&](int p, int q) {
        const double d = h[q] - h[p];
        return TLevelPoint{(h[q] * Flat[p].X - h[p] * Flat[q].X) / d, (h[q] * Flat[p].Z - h[p] * Flat[q].Z) / d};
    };
    for (int k = 1; k <= 4; ++k) {
        const int m1 = k, m2 = 0, m3 = k == 4 ? 1 : k + 1;
        switch (Case[s[m1]][s[m2]][s[m3]]) {
        case 1: take(Flat[m1], PointKey(m1), Flat[m2], PointKey(m2)); break;
        case 2: take(Flat[m2], PointKey(m2), Flat[m3], PointKey(m3)); break;
        case 3: take(Flat[m3], PointKey(m3), Flat[m1], PointKey(m1)); break;
        case 4: take(Flat[m1], PointKey(m1), cross(m2, m3), CrossingKey(m2, m3)); break;
        case 5: take(Flat[m2], PointKey(m2), cross(m3, m1), CrossingKey(m3, m1)); break;
        case 6: take(Flat[m3], PointKey(m3), cross(m1, m2), CrossingKey(m1, m2)); break;
        case 7: take(cross(m1, m2), CrossingKey(m1, m2), cross(m2, m3), CrossingKey(m2, m3)); break;
        case 8: take(cross(m2, m3), CrossingKey(m2, m3), cross(m3, m1), CrossingKey(m3, m1)); break;
        case 9: take(cross(m3, m1), CrossingKey(m3, m1), cross(m1, m2), CrossingKey(m1, m2)); break;
        default: break;
        }
    }
}

template <class Emit>
void TLevelDifs::BandCell(Emit&& take, double upper, double lower) const
{
    int cls[5];
    for (int k = 0; k < 5; ++k) cls[k] = Valued[k].Value < lower ? 0 : (Valued[k].Value > upper ? 2 : 1);
    auto cross = [&](const TLevelValuedPoint& p, const TLevelValuedPoint& q, double level) {
        const double hp = p.Value - level, hq = q.Value - level, d = hq - hp;
        return TLevelValuedPoint{(hq * p.X - hp * q.X) / d, (hq * p.Z - hp * q.Z) / d, level};
    };
    TLevelValuedPoint polygon[5];
    for (int k = 1; k <= 4; ++k) {
        const int next = k == 4 ? 1 : k + 1;
        const int code = cls[k] + 3 * cls[next] + 9 * cls[0];
        if (code == 0 || code == 26) continue;
        // Along the boundary centre -> corner k -> corner k+1 -> centre: each point inside the
        // band, then where the edge leaves it or enters it, in the order met.
        const int order[3] = {0, k, next};
        int n = 0;
        for (int e = 0; e < 3; ++e) {
            const int p = order[e], q = order[(e + 1) % 3];
            if (cls[p] == 1) polygon[n++] = Valued[p];
            if (cls[p] == cls[q]) continue;
            const TLevelValuedPoint &a = Valued[p], &b = Valued[q];
            if (cls[p] < cls[q]) {
                if (cls[p] == 0) polygon[n++] = cross(a, b, lower);
                if (cls[q] == 2) polygon[n++] = cross(a, b, upper);
            } else {
                if (cls[p] == 2) polygon[n++] = cross(a, b, upper);
                if (cls[q] == 0) polygon[n++] = cross(a, b, lower);
            }
        }
        take(static_cast<const TLevelValuedPoint*>(polygon), n - 1);
    }
}

// Joins the pieces of one level into polylines. The ends of the polylines are indexed by their
// mesh points, so a piece finds the polylines it meets without a scan.
class TLevelJoiner {
public:
    void Clear() { Reset(); }
    void AddSegment(const TLevelPoint& a, const TLevelKey& keyA, const TLevelPoint& b, const TLevelKey& keyB);
    // The polylines in list order; the joiner is empty afterwards.
    void TakeSegments(TLevelSegments& segments);
    int ChainCount() const { return live_; }

private:
    // A polyline kept as a reversed head and a tail, so both ends grow in place.
    struct TChain {
        std::vector<TLevelPoint> Head, Tail;
        TLevelKey FirstKey, LastKey;
        bool Live = true;
        std::size_t Size() const { return Head.size() + Tail.size(); }
    };
    struct TSlot {
        TLevelKey Key;
        int Chain = -1;  // -1 empty, -2 removed
        int End = 0;     // 0 first, 1 last
    };
    std::size_t Home(const TLevelKey& key) const;
    void Insert(const TLevelKey& key, int chain, int end);
    void Erase(const TLevelKey& key, int chain, int end);
    void Grow();
    // The first polyline other than skip with an end at key; end tells which (first one first).
    int FindEnd(const TLevelKey& key, int skip, int& end) const;
    void MergeInto(int target, bool atStart, int other, int otherEnd);
    void Reset();

    std::vector<TChain> chains_;
    std::vector<TSlot> slots_;
    std::size_t used_ = 0;  // slots not empty (removed ones included)
    int live_ = 0;
    std::vector<TLevelPoint> scratch_;
};

// Pixels the contour and iso-surface series hand to the canvas: +-2^24 lies far beyond any
// screen, and a few of them add up within int.
constexpr int LevelPixelLimit = 1 << 24;
inline int LevelPixel(int pixel) { return std::clamp(pixel, -LevelPixelLimit, LevelPixelLimit); }

// Where the level points (x, z) of one drawing land on the screen. A series that bends the grid
// (round a polar centre) chooses its mapping once per drawing, so the points themselves go
// through plain arithmetic and no call the series chooses.
class TLevelMapping {
public:
    // x through the horizontal axis, z through zAxis (either may be missing: pixel 0).
    static TLevelMapping Straight(const TChartAxis* horiz, const TChartAxis* zAxis);
    // x turned into degreesPerX degrees per unit round the polar series' centre, z a value on
    // scale, the polar series' radius scale; scale must outlive the mapping.
    static TLevelMapping Polar(const TCustomPolarSeries& polar, const TPolarScale& scale, double degreesPerX);

    // Polar points lie in the circle's plane at Depth(), never along the depth axis.
    bool Flat() const { return polar_ != nullptr; }
    int Depth() const { return depth_; }
    // The angle in degrees of an x value (polar mappings).
    double AngleOf(double x) const { return x * degreesPerX_; }
    TPoint Point(double x, double z) const;
    TPointFloat PointFloat(double x, double z) const
    {
        const TPoint p = Point(x, z);
        return {static_cast<float>(p.X), static_cast<float>(p.Y)};
    }

private:
    const TChartAxis *horiz_ = nullptr, *zAxis_ = nullptr;
    const TCustomPolarSeries* polar_ = nullptr;
    const TPolarScale* scale_ = nullptr;
    double degreesPerX_ = 0;
    int depth_ = 0;
};
