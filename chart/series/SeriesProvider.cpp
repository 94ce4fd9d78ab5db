/*
 * Feeds a series' points to the clustering code. Loading copies the values twice, into items_ for
 * clusters to point at and into column vectors for the distance loops, and ReadValues fills both
 * in one pass so they stay equal. Prepare refreshes the copies; the distance methods then read
 * only those copies and spec_, not the series.
 */
#include "chart/series/SeriesProvider.h"

#include "chart/series/RuRazaziSeries.h"

TSeriesProvider::~TSeriesProvider() { ReleaseItems(); }

void TSeriesProvider::SetSeries(TCustomChartSeries* series)
{
    // Setting the same series again reloads nothing; Prepare picks up its later edits.
    if (series == series_) return;
    series_ = series;
    Load();
}

void TSeriesProvider::ForgetSeries()
{
    series_ = nullptr;
    ClearItems();
}

void TSeriesProvider::SetLambda(float value)
{
    spec_.Lambda = value;
    spec_.InverseLambda = 1.0f / value;
}

void TSeriesProvider::ClearItems()
{
    ReleaseItems();
    items_.clear();
    xs_.clear();
    ys_.clear();
    zs_.clear();
}

void TSeriesProvider::Load()
{
    // Emptied first, so a missing series or value list leaves no items and HasZ false.
    ClearItems();
    spec_.HasZ = false;
    if (!series_ || !series_->XValues() || !series_->YValues()) return;
    const auto n = static_cast<std::size_t>(series_->PointCount());
    spec_.HasZ = series_->ValueLists().Count() > 2;
    items_.resize(n);
    xs_.resize(n);
    ys_.resize(n);
    // Without a third list zs_ stays empty, and the distance loops get a null Z pointer instead.
    zs_.resize(spec_.HasZ ? n : 0);
    ReadValues();
}

void TSeriesProvider::ReadValues()
{
    const TChartValueList& xv = *series_->XValues();
    const TChartValueList& yv = *series_->YValues();
    const TChartValueList* zv = spec_.HasZ ? series_->ValueLists()[2] : nullptr;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const int at = static_cast<int>(i);
        TClusterItem& item = items_[i];
        item.X = xs_[i] = xv.GetValueAt(at);
        item.Y = ys_[i] = yv.GetValueAt(at);
        item.Z = zv ? (zs_[i] = zv->GetValueAt(at)) : 0.0;
        item.Index = at;
    }
}

void TSeriesProvider::Prepare()
{
    // Same count: the values are read in place, so earlier results keep valid items.
    if (series_ && series_->PointCount() == static_cast<int>(items_.size()) &&
        (series_->ValueLists().Count() > 2) == spec_.HasZ)
        ReadValues();
    else if (series_)
        Load();
}

// May reload, which replaces the item storage: pointers taken from ItemAt before a change of point
// count do not hold afterwards.
int TSeriesProvider::Count()
{
    if (!series_) return 0;
    if (series_->PointCount() != static_cast<int>(items_.size())) Load();
    return static_cast<int>(items_.size());
}

float TSeriesProvider::DistanceByIndex(int i, int j)
{
    const TClusterItem& a = items_[static_cast<std::size_t>(i)];
    const TClusterItem& b = items_[static_cast<std::size_t>(j)];
    return PointDistance(spec_, a.X, a.Y, a.Z, b.X, b.Y, b.Z);
}

float TSeriesProvider::DistanceBetween(const TCluster& a, const TCluster& b)
{
    return PointDistance(spec_, a.Item->X, a.Item->Y, a.Item->Z, b.Item->X, b.Item->Y, b.Item->Z);
}

float TSeriesProvider::DistanceToNode(int i, const TCluster& node)
{
    const TClusterItem& a = items_[static_cast<std::size_t>(i)];
    return PointDistance(spec_, a.X, a.Y, a.Z, node.Item->X, node.Item->Y, node.Item->Z);
}

// Writes the distances from item i to items first to last. For i = 3, first = 0 and last = 5 the
// lower run fills out[0] to out[2] and the upper run starts at out[4]; out[3], the item itself, is
// not written. When i lies outside the range, one run is empty and the other fills the whole
// output.
void TSeriesProvider::DistanceRow(int i, int first, int last, float* out)
{
    const TClusterItem& a = items_[static_cast<std::size_t>(i)];
    const double* zs = spec_.HasZ ? zs_.data() : nullptr;
    // The lower index is the first operand: items before i, then items after it.
    const int before = std::min(last, i - 1);
    if (before >= first)
        PointDistances(spec_, a.X, a.Y, a.Z, false, xs_.data() + first, ys_.data() + first, zs ? zs + first : nullptr,
                       before - first + 1, out);
    const int after = std::max(first, i + 1);
    if (after <= last)
        PointDistances(spec_, a.X, a.Y, a.Z, true, xs_.data() + after, ys_.data() + after, zs ? zs + after : nullptr,
                       last - after + 1, out + (after - first));
}

void TSeriesProvider::DistancesToItem(const TClusterItem& centre, int first, int count, float* out)
{
    const double* zs = spec_.HasZ ? zs_.data() + first : nullptr;
    PointDistances(spec_, centre.X, centre.Y, centre.Z, false, xs_.data() + first, ys_.data() + first, zs, count, out);
}

bool TSeriesProvider::Columns(TClusterColumns& columns)
{
    // These point into the provider's own vectors and hold only until the next load.
    columns.Xs = xs_.data();
    columns.Ys = ys_.data();
    columns.Zs = spec_.HasZ ? zs_.data() : nullptr;
    columns.Spec = spec_;
    return true;
}
