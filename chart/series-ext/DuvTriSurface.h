#pragma once
// Triangulation of scattered points in the X/Z plane: the nearest pair starts a triangle, the
// other points join it in order of their distance from that pair's midpoint, each one outside
// the hull built so far, and diagonals are swapped where the other diagonal of a quadrilateral
// gives it larger smallest angles. With refinement the result is the Delaunay triangulation.
//
// What always holds: the points are read once into contiguous arrays; each triangle keeps its
// three neighbours (-1 across a hull edge), so a swap finds both triangles of an edge at once.
// The results use the caller's point numbers; triangles are numbered from 1.
#include <functional>
#include <vector>

class TTriangulator {
public:
    using TPointValue = std::function<double(int point)>;

    struct THullEdge {
        int Triangle = 0;  // from 1
        int First = 0, Second = 0;
    };

    // Points 1 .. m - 1 of a call Triangulate(m).
    TPointValue GetX, GetZ;
    bool RefineTriangles = false;

    // False when three or more distinct points all lie on one line (no triangle can be made).
    // Fewer than three distinct points give an empty result and True. A point with a
    // coordinate that is not a finite number takes no part; of identical points the
    // lowest-numbered does.
    bool Triangulate(int m);

    int TriangleCount() const { return static_cast<int>(vertices_.size() / 3); }
    // Vertex k (0 .. 2) of triangle t (1 .. TriangleCount), counter-clockwise.
    int Vertex(int t, int k) const { return vertices_[static_cast<std::size_t>(3 * (t - 1) + k)]; }
    const std::vector<int>& TriangleVertices() const { return vertices_; }
    int HullEdgeCount() const { return static_cast<int>(hull_.size()); }
    const std::vector<THullEdge>& HullEdges() const { return hull_; }
    void Clear();

    // True when P1-P2 is the better diagonal of the quadrilateral whose diagonal is P3-P4.
    static bool SwapPreferred(const double p1[2], const double p2[2], const double p3[2], const double p4[2]);

private:
    void Build();
    int AddTriangle(int a, int b, int c, int ab, int bc, int ca);
    void Link(int a, int b);
    bool Flip(int a);
    void Legalize(int a);
    void RefinePasses();
    int HashKey(double x, double z) const;

    // Working state in compact numbering 0 .. n - 1.
    std::vector<double> x_, z_;
    std::vector<int> number_;  // caller's number of each compact point
    std::vector<int> tri_, twin_;
    std::vector<int> hullNext_, hullPrev_, hullTri_, hullHash_;
    std::vector<int> stack_;
    double hashX_ = 0, hashZ_ = 0;
    int hullStart_ = 0;

    std::vector<int> vertices_;
    std::vector<THullEdge> hull_;
};
