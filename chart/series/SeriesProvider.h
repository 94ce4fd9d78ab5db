#pragma once
// A series as the clustering methods read it.
#include <vector>

#include "chart/series/DuvClustering.h"

class TCustomChartSeries;

// The points of a series: X and Y, and Z from a third value list when the series has one.
class TSeriesProvider : public TClusterProvider {
public:
    TSeriesProvider() = default;
    ~TSeriesProvider() override;

    TCustomChartSeries* Series() const { return series_; }
    // Loads the series when it differs from the current one.
    void SetSeries(TCustomChartSeries* series);
    // Lets go of the series without reading it (it is being freed).
    void ForgetSeries();
    TDistanceMethod Distance() const { return spec_.Method; }
    void SetDistance(TDistanceMethod method) { spec_.Method = method; }
    float Lambda() const { return spec_.Lambda; }
    float InverseLambda() const { return spec_.InverseLambda; }
    // Stores the exponent and its reciprocal.
    void SetLambda(float value);
    bool HasZ() const { return spec_.HasZ; }
    const TDistanceSpec& Spec() const { return spec_; }
    void ClearItems();

    // The series' current values: a series edited since the last load is clustered as it is now.
    void Prepare() override;
    float DistanceByIndex(int i, int j) override;
    float DistanceBetween(const TCluster& a, const TCluster& b) override;
    float DistanceToNode(int i, const TCluster& node) override;
    TClusterItem* ItemAt(int i) override { return &items_[static_cast<std::size_t>(i)]; }
    // Loads the series again when its point count differs from the item count; 0 without series.
    int Count() override;
    void DistanceRow(int i, int first, int last, float* out) override;
    void DistancesToItem(const TClusterItem& centre, int first, int count, float* out) override;
    bool Columns(TClusterColumns& columns) override;

private:
    void Load();
    // Copies the values into the items and the coordinate arrays, which have the right size.
    void ReadValues();
    TCustomChartSeries* series_ = nullptr;
    TDistanceSpec spec_;
    std::vector<TClusterItem> items_;
    // The same coordinates by column, for the distance loops.
    std::vector<double> xs_, ys_, zs_;
};
