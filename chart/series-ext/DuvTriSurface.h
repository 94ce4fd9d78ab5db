#pragma once
// A surface over scattered points: the points are triangulated in the X/Z plane, every triangle
// takes the palette colour of a corner's value and the triangles are drawn from the back.
//
// Triangulation of scattered points in the X/Z plane: the nearest pair starts a triangle, the
// other points join it in order of their distance from that pair's midpoint, each one outside
// the hull built so far, and diagonals are swapped where the other diagonal of a quadrilateral
// gives it larger smallest angles. With refinement the result is the Delaunay triangulation.
//
// What always holds: the points are read once into contiguous arrays; each triangle keeps its
// three neighbours (-1 across a hull edge), so a swap finds both triangles of an edge at once.
// The results use the caller's point numbers; triangles are numbered from 1.
#include <functional>
#include <memory>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/series-ext/DuvSurfaPalette.h"

class TWhitePen;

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

class ETriSurfaceException : public ChartException {
public:
    using ChartException::ChartException;
};

// The series never changes its points to triangulate them: vertex v of the triangulation is
// point v mod n of the series (vertex n standing for point 0).
class TCustomTriSurfaceSeries : public TCustom3DPaletteSeries {
    QB_CLASS(TCustomTriSurfaceSeries, TCustom3DPaletteSeries)
public:
    explicit TCustomTriSurfaceSeries(TComponent* owner = nullptr);
    ~TCustomTriSurfaceSeries() override;

    TWhitePen* Border() const { return border_.get(); }
    void SetBorder(const TWhitePen* value);
    bool FastBrush() const { return fastBrush_; }
    void SetFastBrush(bool value) { ChangeBoolean(fastBrush_, value); }
    bool HideTriangles() const { return hideTriangles_; }
    void SetHideTriangles(bool value) { ChangeBoolean(hideTriangles_, value); }

    TTriangulator& Triangulator() { return triangulator_; }
    // The series point of a triangulation vertex.
    int PointOfVertex(int vertex) const;
    // Triangulates when the points changed; ETriSurfaceException (series inactive) when they
    // all lie on one line.
    void CalcTriangles();
    bool TrianglesDirty() const { return dirty_; }

    // One triangle of the sorted drawing, in drawing order.
    struct TDrawnTriangle {
        int Triangle;  // from 1
        TColor Color;
        double Key;
        TPoint Points[3];
    };
    const std::vector<TDrawnTriangle>& SortedTriangles() const { return sorted_; }

    void Assign(const TPersistent* source) override;
    std::string GetEditorClassName() const override { return "TTriSurfaceSeriesEditor"; }
    void AssignFormat(const TCustomChartSeries* source) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void FireBeforeDrawValues() override;
    void DrawAllPoints() override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void NotifyDependents(TDependentChange code, int index) override;
    void ApplySubGalleryStyle(int index) override;
    // The triangle (from 1) under the pixel, -1 when none.
    int PointAtScreen(int x, int y) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void AddRandomSamples(int count) { AddRandomSamples(count, false); }
    void SetGalleryLook() override;
    int DefaultSampleCount() const override { return 15; }

private:
    TPoint3D VertexScreen(int vertex);
    void DrawSorted(TCanvas3D& canvas, TDuvBlend* blend);

    std::unique_ptr<TWhitePen> border_;
    bool fastBrush_ = false, hideTriangles_ = true;
    TTriangulator triangulator_;
    bool dirty_ = true;
    std::vector<TDrawnTriangle> sorted_;
    bool sortedDrawn_ = false;
    TPointArray polygon_;
};

class TTriSurfaceSeries : public TCustomTriSurfaceSeries {
    QB_CLASS(TTriSurfaceSeries, TCustomTriSurfaceSeries)
public:
    using TCustomTriSurfaceSeries::TCustomTriSurfaceSeries;
    static void DeclareProperties(TPropertyDeclarer<TTriSurfaceSeries>& p);
};

void DuvTriSurfaceInitialization();
void DuvTriSurfaceFinalization();
