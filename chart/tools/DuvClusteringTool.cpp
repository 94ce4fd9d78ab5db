/*
 * Runs one of three clustering methods over a series and shows the outcome as point colours and as
 * markers and outlines. The three method objects read their points through one shared provider,
 * and each keeps its own last result, so a change of method shows another result without
 * calculating. RunClustering fills the selected result; colouring, drawing and CurrentClusters
 * then read it. A change of series drops the results, since their items refer to points by index.
 * Drawing converts data values to screen positions afresh each time, so it follows the axes.
 */
#include "chart/tools/DuvClusteringTool.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

// ---------------------------------------------------------------- tool

namespace {

// Both markers start hidden, so a new tool draws only the outlines until one of them is made
// visible.
std::unique_ptr<TSeriesPointer> MarkerPointer(TColor color)
{
    auto pointer = std::make_unique<TSeriesPointer>();
    pointer->InitVisible(false);
    pointer->SetStyle(psCircle);
    pointer->SetHorizSize(4);
    pointer->SetVertSize(4);
    pointer->Brush().SetColor(color);
    pointer->Pen().InitVisible(false);
    return pointer;
}

}  // namespace

// The provider must exist before the three methods, which receive its plain pointer. The members
// are declared in that order too, so on destruction the methods go before the provider.
TClusteringTool::TClusteringTool(TComponent* owner)
    : TDuvCustomToolSeries(owner),
      centers_(MarkerPointer(clRed)),
      centroids_(MarkerPointer(clLime)),
      provider_(std::make_unique<TSeriesProvider>()),
      hierarchical_(std::make_unique<THierarchicalClustering>(provider_.get())),
      kmeans_(std::make_unique<TKMeansClustering>(provider_.get())),
      qt_(std::make_unique<TQTClustering>(provider_.get()))
{
    Brush().SetColor(clWhite);
    provider_->SetLambda(3);
}

TClusteringTool::~TClusteringTool() = default;

void TClusteringTool::DeclareProperties(TPropertyDeclarer<TClusteringTool>& p)
{
    using T = TClusteringTool;
    using E = TCustomChartElement;
    p.Object("Brush", &E::Brush, &E::SetBrush);
    p.Object("Centers", &T::Centers, &T::SetCenters);
    p.Object("Centroids", &T::Centroids, &T::SetCentroids);
    p.Boolean("ColorEach", &T::ColorEach, &T::SetColorEach).Default(true);
    p.Enum("Distance", &T::Distance, &T::SetDistance).Default(dmEuclidean);
    p.Object("Hierarchical", &T::Hierarchical, &T::SetHierarchical);
    p.Object("KMeans", &T::KMeans, &T::SetKMeans);
    p.Enum("Linkage", &T::Linkage, &T::SetLinkage).Default(lmNone);
    p.Enum("Method", &T::Method, &T::SetMethod).Default(cmKMeans);
    p.Float("MinkowskiLambda", &T::MinkowskiLambda, &T::SetMinkowskiLambda).Default(3.0);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Object("QTClustering", &T::QTClustering, &T::SetQTClustering);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Boolean("ShowBounds", &T::ShowBounds, &T::SetShowBounds).Default(true);
    p.Integer("Transparency", &T::Transparency, &T::SetTransparency).Default(75);
}

TBaseClustering& TClusteringTool::Selected() const
{
    switch (method_) {
    case cmHierarchical: return *hierarchical_;
    case cmQT: return *qt_;
    case cmKMeans: break;
    }
    // K-means is also the answer for a method value outside the enumeration.
    return *kmeans_;
}

TCluster* TClusteringTool::CurrentClusters() const { return Selected().ClusterList(); }

TCluster* TClusteringTool::RunClustering()
{
    provider_->SetSeries(Series());
    TCluster* result = Selected().Calculate();
    // ColorPoints reads the selected method's stored result, so it has to follow Calculate.
    if (colorEach_) ColorPoints();
    RequestRepaint();
    return result;
}

void TClusteringTool::ColorPoints()
{
    auto* series = dynamic_cast<TChartSeries*>(Series());
    if (!series) return;
    // Resetting first clears the colours of an earlier result from points that the present
    // clusters don't contain. With no clusters at all, the reset is the whole effect.
    RestorePointColors();
    const TCluster& clusters = *CurrentClusters();
    // The result may be older than the series' present contents. If 10 points were clustered and 7
    // remain, the items with index 7 to 9 are passed over.
    const int count = series->PointCount();
    for (int c = 0; c < clusters.Count(); ++c) {
        const TColor color = ParentChart() ? ParentChart()->ColorFromPalette(c) : DefaultPaletteColor(c);
        for (const TClusterItem* item : clusters.Cluster(c)->Points())
            if (item->Index < count && !series->IsNullPoint(item->Index)) series->SetPointColor(item->Index, color);
    }
}

void TClusteringTool::RestorePointColors()
{
    auto* series = dynamic_cast<TChartSeries*>(Series());
    if (!series) return;
    // Null points stay null: their colour is their mark.
    for (int i = 0; i < series->PointCount(); ++i)
        if (!series->IsNullPoint(i)) series->SetPointColor(i, clDefault);
}

void TClusteringTool::SetShowBounds(bool value) { ChangeBoolean(showBounds_, value); }

void TClusteringTool::SetTransparency(int value) { ChangeInteger(transparency_, value); }

void TClusteringTool::SetCenters(const TSeriesPointer* value)
{
    // The properties are copied into the tool's own marker, so the caller keeps its object. Null
    // or the marker itself changes nothing but still repaints.
    if (value && value != centers_.get()) AssignPublishedProperties(*centers_, *const_cast<TSeriesPointer*>(value));
    RequestRepaint();
}

void TClusteringTool::SetCentroids(const TSeriesPointer* value)
{
    if (value && value != centroids_.get()) AssignPublishedProperties(*centroids_, *const_cast<TSeriesPointer*>(value));
    RequestRepaint();
}

void TClusteringTool::SetMethod(TClusteringMethod value)
{
    ChangeAndAnnounce(this, method_, value);
    // A chart being read has no result yet: its stored point colours stay.
    if (ComponentState() & csLoading) return;
    // The points take the colours of the new method's last result; nothing is calculated here.
    if (colorEach_) ColorPoints();
    if (showBounds_ || centers_->Visible() || centroids_->Visible()) RequestRepaint();
}

void TClusteringTool::SetColorEach(bool value)
{
    if (!ChangeAndAnnounce(this, colorEach_, value)) return;
    if (ComponentState() & csLoading) return;
    if (value)
        ColorPoints();
    else
        RestorePointColors();
}

void TClusteringTool::SetLinkage(TLinkageMethod value)
{
    // Linkage() reads the k-means object alone, so the three are written together to keep that
    // answer true for whichever method is selected.
    SetThroughPart(this, [this] { return Linkage(); }, [&] {
        hierarchical_->Linkage = value;
        kmeans_->Linkage = value;
        qt_->Linkage = value;
    });
}

void TClusteringTool::SetMinkowskiLambda(float value)
{
    // The Minkowski distance takes a root of order lambda, an exponent of 1 / lambda, which 0
    // would leave undefined.
    if (value == 0) throw Exception("Minkowski Lambda cannot be zero");
    provider_->SetLambda(value);
}

void TClusteringTool::AttachPointers()
{
    TCustomAxisPanel* chart = ParentChart();
    // A tool without a chart of its own borrows the chart of its series; with neither, the markers
    // are attached to null.
    if (!chart && Series()) chart = Series()->ParentChart();
    centers_->AttachToPanel(chart);
    centroids_->AttachToPanel(chart);
}

void TClusteringTool::SetSeries(TCustomChartSeries* value)
{
    // Compared before the base call, after which Series() would already answer the new one.
    // Setting the same series again keeps the results.
    const bool changed = value != Series();
    TDuvCustomToolSeries::SetSeries(value);
    if (changed) {
        hierarchical_->ClearResult();
        kmeans_->ClearResult();
        qt_->ClearResult();
        provider_->ClearItems();
    }
    AttachPointers();
    provider_->SetSeries(value);
}

void TClusteringTool::Notification(TComponent* component, TOperation operation)
{
    // The provider must not read a series that is going away.
    if (operation == TOperation::opRemove && component == Series()) provider_->ForgetSeries();
    TDuvCustomToolSeries::Notification(component, operation);
}

TClusterStatistics TClusteringTool::ClusterStatistics(const TCluster& node) const
{
    TClusterStatistics result;
    const std::vector<const TClusterItem*> points = node.Points();
    // A single point or an empty node has nothing to correlate: Correlation is 0 here, not empty,
    // and both sums stay 0.
    if (node.IsLeaf() || points.empty()) {
        result.Correlation = 0;
        return result;
    }
    double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
    for (const TClusterItem* p : points) {
        sx += p->X;
        sy += p->Y;
        sxy += p->X * p->Y;
        sxx += p->X * p->X;
        syy += p->Y * p->Y;
    }
    const double n = static_cast<double>(points.size());
    // This is the sum of the products of the deviations, not divided by n; the correlation needs
    // no division either, as n cancels out. For (1,2), (2,4), (3,6) it is 28 - 6 * 12 / 3 = 4, the
    // spread is 2 * 8 = 16 and the correlation 4 / 4 = 1.
    result.Covariance = sxy - sx * sy / n;
    // Without spread in X or Y there is no correlation to tell.
    const double spread = (sxx - sx * sx / n) * (syy - sy * sy / n);
    if (spread > 0) result.Correlation = result.Covariance / std::sqrt(spread);
    // The cluster's own centre, in data values like its points.
    const TClusterItem centre = ClusterCenter(node);
    for (const TClusterItem* p : points) {
        // The distance follows the provider's settings, so the sum changes with the chosen
        // distance method.
        const double d = PointDistance(provider_->Spec(), p->X, p->Y, p->Z, centre.X, centre.Y, centre.Z);
        result.SumOfSquares += d * d;
    }
    return result;
}

// ---------------------------------------------------------------- drawing

void TClusteringTool::HandleChartEvent(TChartEventCode code)
{
    if (code == TChartEventCode::AfterDraw) DrawClusters();
}

void TClusteringTool::DrawClusters()
{
    auto* series = dynamic_cast<TChartSeries*>(Series());
    TCustomAxisPanel* chart = ParentChart();
    // Positions come from the series' two axes, so without both there is nowhere to draw. The
    // helpers below rely on this check and use ParentChart() without testing it.
    if (!series || !chart || !series->HorizAxisObject() || !series->VertAxisObject()) return;
    const TCluster& clusters = *CurrentClusters();
    if (clusters.Count() == 0) return;
    // Repeated at each drawing, because the tool may have come to another chart since its series
    // was set.
    AttachPointers();
    const bool view3D = chart->View3D();
    for (int c = 0; c < clusters.Count(); ++c) {
        const TCluster& cluster = *clusters.Cluster(c);
        // Such a group gets no marker and no outline, though ColorPoints still colours its points.
        if (cluster.Unclustered) continue;
        if (provider_->HasZ())
            DrawCluster3D(*series, cluster, view3D);
        else
            DrawCluster2D(*series, cluster, view3D);
    }
}

void TClusteringTool::DrawPointer(TSeriesPointer& pointer, bool view3D, int x, int y, int z)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const TColor color = pointer.Brush().Color();
    // DrawStyled takes only x and y; the depth reaches the marker through this field and must be
    // set before the call.
    pointer.OwnDepth = z;
    pointer.PreparePen(canvas, color);
    pointer.DrawStyled(canvas, view3D, x, y, pointer.HorizSize(), pointer.VertSize(), color, pointer.Style());
}

void TClusteringTool::DrawCluster2D(TChartSeries& series, const TCluster& cluster, bool view3D)
{
    if (centers_->Visible() && cluster.Item)
        DrawPointer(*centers_, view3D, series.ValueToScreenX(cluster.Item->X), series.ValueToScreenY(cluster.Item->Y), 0);
    if (!centroids_->Visible() && !showBounds_) return;
    TPointArray hull;
    for (const TClusterItem* p : cluster.Points()) hull.push_back({series.ValueToScreenX(p->X), series.ValueToScreenY(p->Y)});
    if (hull.empty()) return;
    // From here hull holds only the outline. The centroid below is therefore that of the outline's
    // area on the screen, not the mean of the points: many points crowded in one corner don't pull
    // it there.
    ConvexHull(hull);
    if (centroids_->Visible()) {
        const TPointFloat centroid = PolygonCentroid(hull);
        DrawPointer(*centroids_, view3D, static_cast<int>(Rnd(centroid.X)), static_cast<int>(Rnd(centroid.Y)), 0);
    }
    if (!showBounds_) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.AssignPen(Pen());
    canvas.AssignBrushColor(Brush(), Brush().Color(), Brush().BackColor());
    TRect area{};
    // Only a canvas without blending of its own needs the screen area; otherwise the empty
    // rectangle is passed on.
    if (!canvas.NativeBlending) canvas.ProjectedBounds(PolygonBounds(hull.data(), static_cast<int>(hull.size())), 0, area);
    TDuvBlend* blend = canvas.BeginBlending(area, transparency_);
    // Ends the blending on every way out, also when drawing the polygon throws.
    TScopeGuard close([&canvas, blend] { canvas.EndBlending(blend); });
    canvas.PolygonWithZ(hull, 0);
}

void TClusteringTool::DrawCluster3D(TChartSeries& series, const TCluster& cluster, bool view3D)
{
    TCustomAxisPanel& chart = *ParentChart();
    const TChartAxis* depth = chart.DepthAxis();
    // Without a depth axis everything lies at depth 0.
    auto depthOf = [depth](double z) { return depth ? depth->CalcPosValue(z) : 0; };
    if (centers_->Visible() && cluster.Item)
        DrawPointer(*centers_, view3D, series.ValueToScreenX(cluster.Item->X), series.ValueToScreenY(cluster.Item->Y),
                    depthOf(cluster.Item->Z));
    if (!showBounds_ && !centroids_->Visible()) return;
    const std::vector<const TClusterItem*> points = cluster.Points();
    if (points.empty()) return;
    // Both corners start from a real point, so the box never takes in an origin that no point has.
    TClusterItem low = *points.front(), high = low;
    for (const TClusterItem* p : points) {
        low.X = std::min(low.X, p->X), high.X = std::max(high.X, p->X);
        low.Y = std::min(low.Y, p->Y), high.Y = std::max(high.Y, p->Y);
        low.Z = std::min(low.Z, p->Z), high.Z = std::max(high.Z, p->Z);
    }
    const int x1 = series.ValueToScreenX(low.X), x2 = series.ValueToScreenX(high.X);
    const int y1 = series.ValueToScreenY(low.Y), y2 = series.ValueToScreenY(high.Y);
    const int z1 = depthOf(low.Z), z2 = depthOf(high.Z);
    if (showBounds_) {
        TCanvas3D& canvas = chart.Canvas();
        canvas.AssignPen(Pen());
        canvas.AssignBrushColor(Brush(), Brush().Color(), Brush().BackColor());
        // Every corner of the box counts: the part of the box outside the blended area would
        // stay opaque.
        TRect area{};
        if (!canvas.NativeBlending) {
            TPointArray corners;
            for (int x : {x1, x2})
                for (int y : {y1, y2})
                    for (int z : {z1, z2}) {
                        TPoint p;
                        canvas.Project(x, y, z, p);
                        corners.push_back(p);
                    }
            area = PolygonBounds(corners.data(), static_cast<int>(corners.size()));
        }
        TDuvBlend* blend = canvas.BeginBlending(area, transparency_);
        TScopeGuard close([&canvas, blend] { canvas.EndBlending(blend); });
        // Low values need not give low pixels: on a usual vertical axis low.Y may lie at 300 and
        // high.Y at 100. Each pair is put in order for the cube.
        canvas.Cube(std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2), std::min(z1, z2),
                    std::max(z1, z2), true, 0);
    }
    // In 3D the centroid is the middle of the box, whatever the spread of the points inside: x
    // from 100 to 300 gives 200. It is drawn after the box, so the see-through faces don't cover
    // it.
    if (centroids_->Visible()) DrawPointer(*centroids_, view3D, (x1 + x2) / 2, (y1 + y2) / 2, (z1 + z2) / 2);
}

// ---------------------------------------------------------------- registration

namespace {

// Handed to both the start and the stop helper, so the two work on one state; both must name the
// same class.
int ClusteringStarts = 0;

}  // namespace

void DuvClusteringToolInitialization() { StartToolUnit(ClusteringStarts, {&TClusteringTool::StaticClass()}); }

void DuvClusteringToolFinalization() { StopToolUnit(ClusteringStarts, {&TClusteringTool::StaticClass()}); }
