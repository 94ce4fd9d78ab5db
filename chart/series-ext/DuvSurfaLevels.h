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
// end is merged in; points within 0.0001 of a grid step in both coordinates are the same point.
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
    void ContourCell(Emit&& take, double level) const;

    // take(const TLevelValuedPoint* points, int high) for each polygon of the band
    // [lower, upper] in the cell; needs a cell loaded with valued points.
    template <class Emit>
    void BandCell(Emit&& take, double upper, double lower) const;

private:
    const double *x_, *y_, *z_;
    double values_[5] = {};  // centre, then corners 1..4
};

template <class Emit>
void TLevelDifs::ContourCell(Emit&& take, double level) const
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
        case 1: take(Flat[m1], Flat[m2]); break;
        case 2: take(Flat[m2], Flat[m3]); break;
        case 3: take(Flat[m3], Flat[m1]); break;
        case 4: take(Flat[m1], cross(m2, m3)); break;
        case 5: take(Flat[m2], cross(m3, m1)); break;
        case 6: take(Flat[m3], cross(m1, m2)); break;
        case 7: take(cross(m1, m2), cross(m2, m3)); break;
        case 8: take(cross(m2, m3), cross(m3, m1)); break;
        case 9: take(cross(m3, m1), cross(m1, m2)); break;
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

// Joins the pieces of one level into polylines. The ends of the polylines are indexed in
// buckets of the joining distance, so a piece finds the polylines it meets without a scan.
class TLevelJoiner {
public:
    // The joining distance in grid steps.
    static constexpr double Tolerance = 0.0001;

    // Empties the joiner for a grid whose steps are stepX and stepZ (taken as 1 when not a
    // positive number): the joining distance follows the grid, so fine grids keep their
    // crossings apart.
    void Clear(double stepX = 1, double stepZ = 1);
    bool SamePoint(const TLevelPoint& a, const TLevelPoint& b) const
    {
        return a.X - b.X <= toleranceX_ && b.X - a.X <= toleranceX_ && a.Z - b.Z <= toleranceZ_ &&
               b.Z - a.Z <= toleranceZ_;
    }
    void AddSegment(const TLevelPoint& a, const TLevelPoint& b);
    // The polylines in list order; the joiner is empty afterwards.
    void TakeSegments(TLevelSegments& segments);
    int ChainCount() const { return live_; }

private:
    // A polyline kept as a reversed head and a tail, so both ends grow in place.
    struct TChain {
        std::vector<TLevelPoint> Head, Tail;
        bool Live = true;
        const TLevelPoint& First() const { return Head.empty() ? Tail.front() : Head.back(); }
        const TLevelPoint& Last() const { return Tail.empty() ? Head.front() : Tail.back(); }
        std::size_t Size() const { return Head.size() + Tail.size(); }
    };
    struct TSlot {
        std::int64_t Bx = 0, Bz = 0;
        int Chain = -1;  // -1 empty, -2 removed
        int End = 0;     // 0 first, 1 last
    };
    static std::int64_t BucketOf(double v, double perUnit);
    std::int64_t BucketX(double v) const { return BucketOf(v, bucketsPerX_); }
    std::int64_t BucketZ(double v) const { return BucketOf(v, bucketsPerZ_); }
    std::size_t Home(std::int64_t bx, std::int64_t bz) const;
    void Insert(const TLevelPoint& p, int chain, int end);
    void Erase(const TLevelPoint& p, int chain, int end);
    void Grow();
    // The first polyline other than skip with an end at p; end tells which (first one first).
    int FindEnd(const TLevelPoint& p, int skip, int& end) const;
    void MergeInto(int target, bool atStart, int other, int otherEnd);
    void Reset();

    std::vector<TChain> chains_;
    std::vector<TSlot> slots_;
    std::size_t used_ = 0;  // slots not empty (removed ones included)
    int live_ = 0;
    std::vector<TLevelPoint> scratch_;
    double toleranceX_ = Tolerance, toleranceZ_ = Tolerance;
    double bucketsPerX_ = 1 / (Tolerance * (1 + 1e-6)), bucketsPerZ_ = bucketsPerX_;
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
