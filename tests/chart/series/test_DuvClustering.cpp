// The three clustering methods on series points, judged by SciPy and by a plain reference where
// an outside program does the same work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "chart/series/SeriesProvider.h"
#include "platform/core/Random.h"
#include "support/VectorState.h"
#include "support_ClusteringTest.h"

namespace {

using namespace clustertest;
using seriestest::TTestSeries;
using seriestest::TThreeListSeries;

// Loads points into a series, groups them with three clustering methods through one provider, and
// compares the groups with hand-made lists, SciPy or a plain reference. Load fills the flat
// series, or the deep one when Z values are given, and the provider serves the points as items. A
// method is built on the provider, and its Calculate returns a tree of nodes whose items carry
// point indices, which the helpers turn into comparable lists. K-means draws its first centres
// from a generator seeded outside the method, so a test that relies on the draw calls SetRandSeed
// just before Calculate.
class ClusteringTest : public testing::Test {
protected:
    void SetUp() override { seriestest::StartSeriesModules(); }
    // The provider reads the points, with Z when given.
    void Load(const std::vector<TXY>& points, const std::vector<double>& zs = {})
    {
        // The cast gives both branches the common base type; without it the conditional would mix
        // two unrelated series classes.
        FillSeries(zs.empty() ? static_cast<TChartSeries&>(flat) : deep, points, zs);
        // Detaching first makes the next assignment a change of series even when the same object
        // is loaded again, as in the loop over the distance cases.
        provider.SetSeries(nullptr);
        provider.SetSeries(zs.empty() ? static_cast<TChartSeries*>(&flat) : &deep);
    }
    std::vector<TXY> OnXAxis(const std::vector<double>& xs)
    {
        std::vector<TXY> points;
        for (double x : xs) points.push_back({x, 0});
        return points;
    }

    TTestSeries flat;
    TThreeListSeries deep;
    // Declared after both series, so it is destroyed before the series it was given; the methods
    // are locals of the tests and go earlier still.
    TSeriesProvider provider;
};

// ---------------------------------------------------------------- distances

struct DistanceCase {
    TDistanceMethod method;
    bool withZ;
    // The exponent for dmMinkowski: with 3 the 2D case is the cube root of 27 + 64 = 91, with 2 it
    // equals the Euclidean 5.
    float lambda;
    double expected;
};

// Sorensen shows the effect of signs: in 2D 7 / (3 - 4) = -7, in 3D 19 / (3 - 4 + 12) = 19 / 11,
// so a distance can be negative.
TEST_F(ClusteringTest, SixDistancesIn2DAnd3D)
{
    // (0, 0, 0) to (3, -4, 12); Sorensen divides by the plain coordinate sum.
    const DistanceCase cases[] = {
        {dmEuclidean, false, 3, 5},          {dmEuclidean, true, 3, 13},
        {dmSquaredEuclidean, false, 3, 25},  {dmSquaredEuclidean, true, 3, 169},
        {dmManhattan, false, 3, 7},          {dmManhattan, true, 3, 19},
        {dmMinkowski, false, 3, 4.497941445275415}, {dmMinkowski, true, 3, 12.207054953820636},
        {dmMinkowski, false, 2, 5},          {dmMinkowski, true, 2, 13},
        {dmSorensen, false, 3, -7},          {dmSorensen, true, 3, 19.0 / 11},
        {dmChebyshev, false, 3, 4},          {dmChebyshev, true, 3, 12},
    };
    for (const DistanceCase& c : cases) {
        if (c.withZ)
            Load({{0, 0}, {3, -4}}, {0, 12});
        else
            Load({{0, 0}, {3, -4}});
        provider.SetDistance(c.method);
        provider.SetLambda(c.lambda);
        ASSERT_EQ(provider.HasZ(), c.withZ);
        // The expected value is narrowed to float because the provider returns Single;
        // EXPECT_FLOAT_EQ then allows four units in the last place.
        EXPECT_FLOAT_EQ(provider.DistanceByIndex(0, 1), static_cast<float>(c.expected))
            << EnumTypeInfo(c.method).Name(c.method) << (c.withZ ? " 3D" : " 2D") << " lambda " << c.lambda;
    }
}

TEST_F(ClusteringTest, SorensenOfTheOriginWithItselfIsZero)
{
    Load({{0, 0}, {0, 0}});
    // Both the differences and the coordinate sum are 0 here, and a bare 0 / 0 would be NaN, which
    // equals nothing and would fail the check.
    provider.SetDistance(dmSorensen);
    EXPECT_EQ(provider.DistanceByIndex(0, 1), 0.0f);
}

TEST_F(ClusteringTest, RowsAndBlocksGiveTheSameDistancesAsPairs)
{
    // The constant Z of 0.5 cancels in the differences but still enters the sum that Sorensen
    // divides by.
    Load(RandomPoints(40, 3, 10), std::vector<double>(40, 0.5));
    for (TDistanceMethod m : {dmEuclidean, dmSquaredEuclidean, dmManhattan, dmMinkowski, dmSorensen, dmChebyshev}) {
        provider.SetDistance(m);
        std::vector<float> row(40);
        // The bounds here are first and last index, so 0 to 39 fills 40 floats; DistancesToItem
        // below gets 40 for the same span.
        provider.DistanceRow(17, 0, 39, row.data());
        for (int j = 0; j < 40; ++j)
            if (j != 17) {
                // The pair is asked with the lower index first and point 17 itself is left out.
                // Equality is exact: a row has to yield the same float as the single call.
                EXPECT_EQ(row[static_cast<std::size_t>(j)], j > 17 ? provider.DistanceByIndex(17, j) : provider.DistanceByIndex(j, 17));
            }
        // The node stands on item 5, so DistanceToNode measures to the same coordinates as
        // DistancesToItem, including point 5 to itself.
        const TCluster node(provider.ItemAt(5), false);
        provider.DistancesToItem(*provider.ItemAt(5), 0, 40, row.data());
        for (int j = 0; j < 40; ++j) EXPECT_EQ(row[static_cast<std::size_t>(j)], provider.DistanceToNode(j, node));
    }
}

// ---------------------------------------------------------------- hierarchical

TEST_F(ClusteringTest, HierarchicalOfOnePointMakesNoCluster)
{
    Load({{1, 1}});
    THierarchicalClustering method(&provider);
    // With a single point there is no pair to merge; the result is still a tree, only without
    // clusters.
    EXPECT_EQ(method.Calculate()->Count(), 0);
}

TEST_F(ClusteringTest, HierarchicalMergesAtLeastOnce)
{
    Load(OnXAxis({0, 10, 11}));
    THierarchicalClustering method(&provider);
    // Five clusters are more than the three points, yet the nearest pair, 10 and 11, is still
    // merged, which leaves two.
    method.NumClusters = 5;
    EXPECT_EQ(Partition(*method.Calculate()), (std::vector<std::vector<int>>{{0}, {1, 2}}));
}

TEST_F(ClusteringTest, HierarchicalMergedCentreIsTheMeanOfTheTwo)
{
    Load(OnXAxis({0, 2, 10}));
    THierarchicalClustering method(&provider);
    method.NumClusters = 2;
    const TCluster& list = *method.Calculate();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Cluster(0)->Count(), 2);
    EXPECT_DOUBLE_EQ(list.Cluster(0)->Item->X, 1);
    EXPECT_DOUBLE_EQ(list.Cluster(0)->Item->Y, 0);
    // A merged centre is no point of the series, so it has no index of its own and carries -1.
    EXPECT_EQ(list.Cluster(0)->Item->Index, -1);
    // (1 + 10) / 2 = 5.5 weighs the clusters equally; the mean of the three points would be 4.
    EXPECT_DOUBLE_EQ(list.Item->X, (1 + 10) / 2.0) << "the root's centre from the clusters' centres";
}

TEST_F(ClusteringTest, HierarchicalWithoutLinkageFollowsMedianLinkage)
{
    const std::vector<TXY> points = RandomPoints(300, 11, 100);
    Load(points);
    // Median linkage also puts a merged centre halfway between its two parts, whatever their
    // sizes. One cluster needs the whole chain of merges, 40 stop it early.
    for (int k : {1, 7, 40}) {
        THierarchicalClustering method(&provider);
        method.NumClusters = k;
        const std::vector<std::string> judged = Judge("median", points, {std::to_string(k)});
        ASSERT_EQ(judged.size(), 1u);
        EXPECT_EQ(LowestMember(*method.Calculate(), 300), Integers(judged[0])) << k << " clusters";
        EXPECT_EQ(method.ClusterCount(), k);
    }
}

struct LinkageCase {
    TLinkageMethod linkage;
    int clusters;
    std::vector<std::vector<int>> expected;
};

TEST_F(ClusteringTest, LinkagesOnAHandMadeSet)
{
    // Four groups along a line and one point above it; the linkages part them differently.
    Load({{0, 0}, {1, 0}, {2.2, 0}, {3.5, 0}, {4.9, 0}, {9, 0}, {9.5, 0}, {10, 3}, {4.9, 2.5}});
    // Single linkage shows how the rows arise: the gaps 0.5, 1, 1.2, 1.3 and 1.4 close first and
    // leave four clusters; next comes point 8, 2.5 above point 4, before point 7, about 3.04 from
    // point 6. Complete linkage joins 4 and 8 at 2.5 instead, since 2, 3 and 4 together would span
    // 2.7.
    const LinkageCase cases[] = {
        {lmNone, 3, {{0, 1}, {2, 3, 4, 8}, {5, 6, 7}}},
        {lmNone, 4, {{0, 1}, {2, 3, 4, 8}, {5, 6}, {7}}},
        {lmSingle, 3, {{0, 1, 2, 3, 4, 8}, {5, 6}, {7}}},
        {lmSingle, 4, {{0, 1, 2, 3, 4}, {5, 6}, {7}, {8}}},
        {lmComplete, 3, {{0, 1, 2, 3}, {4, 8}, {5, 6, 7}}},
        {lmComplete, 4, {{0, 1}, {2, 3}, {4, 8}, {5, 6, 7}}},
        {lmAverage, 3, {{0, 1}, {2, 3, 4, 8}, {5, 6, 7}}},
        {lmAverage, 4, {{0, 1}, {2, 3, 4, 8}, {5, 6}, {7}}},
        {lmWard, 3, {{0, 1, 2, 3}, {4, 8}, {5, 6, 7}}},
        {lmWard, 4, {{0, 1, 2, 3}, {4, 8}, {5, 6}, {7}}},
    };
    for (const LinkageCase& c : cases) {
        THierarchicalClustering method(&provider);
        method.Linkage = c.linkage;
        method.NumClusters = c.clusters;
        EXPECT_EQ(Partition(*method.Calculate()), c.expected)
            << EnumTypeInfo(c.linkage).Name(c.linkage) << " to " << c.clusters;
    }
}

TEST_F(ClusteringTest, NoClustersAskedGiveAnEmptyResult)
{
    Load(RandomPoints(20, 5, 10));
    // Zero and negative counts are not raised to one: the merge that hierarchical clustering
    // otherwise makes at least once does not happen either.
    for (int asked : {0, -3}) {
        THierarchicalClustering hierarchical(&provider);
        hierarchical.NumClusters = asked;
        EXPECT_EQ(hierarchical.Calculate()->Count(), 0);
        TKMeansClustering kmeans(&provider);
        kmeans.NumClusters = asked;
        EXPECT_EQ(kmeans.Calculate()->Count(), 0);
    }
}

// ---------------------------------------------------------------- k-means

TEST_F(ClusteringTest, KMeansFollowsSciPyFromTheSameFirstCentres)
{
    // Four separated blobs.
    std::vector<TXY> points = RandomPoints(600, 21, 10);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The index picks the blob: point 1 moves by (100, 0), point 2 by (0, 100), point 3 by
        // both, and point 4 stays like point 0.
        points[i].X += 100 * static_cast<double>(i % 2);
        points[i].Y += 100 * static_cast<double>(i / 2 % 2);
    }
    Load(points);
    // Foretells which points k-means will draw from seed 4242, so SciPy can start from the same
    // centres; seed, point count and cluster count must match the run below.
    const std::vector<int> first = DrawnIndices(4242, 600, 4);
    std::vector<std::string> arguments{"30"};
    for (int i : first) arguments.push_back(std::to_string(i));
    const std::vector<std::string> judged = Judge("kmeans", points, arguments);
    // One line of labels, then one line with the centre of each of the four clusters.
    ASSERT_EQ(judged.size(), 5u);

    TKMeansClustering method(&provider);
    method.NumClusters = 4;
    method.MaxIterations = 30;
    // Seeded after the draw above and directly before Calculate, since another draw in between
    // would give other first centres.
    SetRandSeed(4242);
    const TCluster& list = *method.Calculate();
    ASSERT_EQ(list.Count(), 4);
    // A point that no cluster lists keeps -1, which is no cluster number, and so shows up as a
    // difference.
    std::vector<int> labels(600, -1);
    for (int c = 0; c < 4; ++c)
        for (const TClusterItem* item : list.Cluster(c)->Points()) labels[static_cast<std::size_t>(item->Index)] = c;
    // Labels are compared as numbers, so cluster c has to be the one grown from the c-th drawn
    // centre, not just an equal group.
    EXPECT_EQ(labels, Integers(judged[0]));
    for (int c = 0; c < 4; ++c) {
        std::istringstream line(judged[static_cast<std::size_t>(c) + 1]);
        double x = 0, y = 0;
        line >> x >> y;
        EXPECT_NEAR(list.Cluster(c)->Item->X, x, 1e-9);
        EXPECT_NEAR(list.Cluster(c)->Item->Y, y, 1e-9);
    }
}

TEST_F(ClusteringTest, KMeansWithAClusterPerPointEndsAfterTwoPasses)
{
    Load(RandomPoints(12, 8, 10));
    TKMeansClustering method(&provider);
    method.NumClusters = 12;
    SetRandSeed(1);
    const TCluster& list = *method.Calculate();
    // Each point is itself a first centre, so the first pass gives every cluster its one point and
    // the second finds nothing to move.
    EXPECT_EQ(method.Passes(), 2);
    ASSERT_EQ(list.Count(), 12);
    for (int c = 0; c < 12; ++c) EXPECT_EQ(list.Cluster(c)->Count(), 1);
}

TEST_F(ClusteringTest, KMeansWithMoreClustersThanPointsUsesEveryPoint)
{
    Load(OnXAxis({1, 2, 3}));
    TKMeansClustering method(&provider);
    // Three points cannot supply ten different first centres; the outcome is three clusters of one
    // point, with no empty ones added.
    method.NumClusters = 10;
    SetRandSeed(77);
    EXPECT_EQ(Partition(*method.Calculate()), (std::vector<std::vector<int>>{{0}, {1}, {2}}));
}

TEST_F(ClusteringTest, KMeansClusterThatLosesItsMembersKeepsItsCentre)
{
    // The first centres fall on two equal points (110) and on 130: the second cluster starts
    // without members. From its last centre it wins the pair at 110 back; from the origin it
    // would win nothing and vanish, leaving 101 and 102 with the pair.
    const std::vector<int> first = DrawnIndices(99, 6, 3);
    // 0 marks a place not yet filled. The loop below relies on it, so none of the test values may
    // be 0, and others needs exactly the 6 - 3 values left.
    std::vector<double> xs(6, 0);
    xs[static_cast<std::size_t>(first[0])] = 110;
    xs[static_cast<std::size_t>(first[1])] = 110;
    xs[static_cast<std::size_t>(first[2])] = 130;
    const double others[] = {131, 101, 102};
    int next = 0;
    for (double& x : xs)
        if (x == 0) x = others[next++];
    Load(OnXAxis(xs));
    TKMeansClustering method(&provider);
    method.NumClusters = 3;
    SetRandSeed(99);
    // The drawn indices decide where each value sits, so the groups are compared by value, sorted
    // within and among themselves.
    std::vector<std::vector<double>> groups;
    for (const std::vector<int>& members : Partition(*method.Calculate())) {
        std::vector<double> values;
        for (int i : members) values.push_back(xs[static_cast<std::size_t>(i)]);
        std::sort(values.begin(), values.end());
        groups.push_back(values);
    }
    std::sort(groups.begin(), groups.end());
    // Pass one gives 101, 102 and both 110s to the first centre, which moves to 105.75, while the
    // empty second stays at 110 and the third moves to 130.5. In pass two the pair is at distance
    // 0 from 110 and 4.25 from 105.75, so it changes over, and the first centre settles at 101.5.
    EXPECT_EQ(groups, (std::vector<std::vector<double>>{{101, 102}, {110, 110}, {130, 131}}));
}

// A point nearer to the second centre by less than Single can tell: the distances are Single
// values, so both are equally near and the first centre takes it; a point whose first distance
// is not a number goes to the first centre too. One pass from the first centres shows the pick.
struct NearestCase {
    const char* what;
    TDistanceMethod method;
    TXY point;
    bool firstTakesIt;
};

TEST_F(ClusteringTest, KMeansPicksTheFirstOfCentresEquallyNearInSingle)
{
    const NearestCase cases[] = {
        {"Euclidean, equal in Single", dmEuclidean, {0, 0}, true},
        {"squared, equal in Single", dmSquaredEuclidean, {0, 0}, true},
        {"Manhattan, equal in Single", dmManhattan, {0, 0}, true},
        {"Euclidean, nearer by more", dmEuclidean, {0.01, 0}, false},
        {"Euclidean, first distance not a number", dmEuclidean, {std::nan(""), 0}, true},
        {"squared, first distance not a number", dmSquaredEuclidean, {0, std::nan("")}, true},
    };
    const std::vector<int> first = DrawnIndices(5, 3, 2);
    // The indices 0, 1 and 2 add up to 3, so this is the one not drawn: with 2 and 0 drawn it is
    // 1.
    const int point = 3 - first[0] - first[1];
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TXY> points(3);
        // Floats near 1 lie about 1e-7 apart, so a distance of 1 + 1e-12 rounds to 1. From (0.01,
        // 0) the distances are 1.01 and 0.99, which Single does tell apart.
        points[static_cast<std::size_t>(first[0])] = {-(1 + 1e-12), 0};
        points[static_cast<std::size_t>(first[1])] = {1, 0};
        points[static_cast<std::size_t>(point)] = c.point;
        Load(points);
        provider.SetDistance(c.method);
        TKMeansClustering method(&provider);
        method.NumClusters = 2;
        method.MaxIterations = 1;
        SetRandSeed(5);
        // The lists come in the order of the drawn centres, so list 0 belongs to first[0]. In the
        // NaN cases both distances are NaN, and an ordered comparison with NaN is false.
        const std::vector<std::vector<int>> lists = IndexLists(*method.Calculate());
        ASSERT_EQ(lists.size(), 2u);
        const std::vector<int>& taker = lists[c.firstTakesIt ? 0 : 1];
        EXPECT_NE(std::find(taker.begin(), taker.end(), point), taker.end());
    }
}

// ---------------------------------------------------------------- QT

TEST_F(ClusteringTest, QTLeavesFarPointsUnclustered)
{
    Load(OnXAxis({0, 0.5, 3}));
    TQTClustering method(&provider);
    const TCluster& list = *method.Calculate();
    // The pair spans 0.5, while all three points would span 3. IndexLists marks the unclustered
    // node with a leading -1.
    EXPECT_EQ(IndexLists(list), (std::vector<std::vector<int>>{{0, 1}, {-1, 2}}));
    EXPECT_TRUE(list.Cluster(1)->Unclustered);
    EXPECT_DOUBLE_EQ(list.Cluster(0)->Item->X, 0.25);
    EXPECT_DOUBLE_EQ(list.Cluster(1)->Item->X, 0) << "the unclustered node keeps a zero centre";
}

TEST_F(ClusteringTest, QTFollowsAPlainReference)
{
    const std::vector<TXY> points = RandomPoints(200, 31, 10);
    Load(points);
    for (int minCount : {1, 3}) {
        TQTClustering method(&provider);
        method.SetMaxDiameter(1.3);
        method.SetMinCount(minCount);
        std::vector<std::vector<int>> expected;
        for (const std::string& line : Judge("qt", points, {"1.3", std::to_string(minCount)})) {
            // The reference writes the leftover points on a line that starts with "rest"; the four
            // letters are cut off before the numbers are read.
            const bool rest = line.rfind("rest", 0) == 0;
            std::vector<int> members = Integers(rest ? line.substr(4) : line);
            // Takes on the leading -1 that IndexLists gives the unclustered node, so both sides
            // compare as plain lists.
            if (rest) members.insert(members.begin(), -1);
            expected.push_back(members);
        }
        EXPECT_EQ(IndexLists(*method.Calculate()), expected) << "MinCount " << minCount;
    }
}

// Returns the number after a field name, colon included, from the process status; stol skips the
// blanks before it and stops at the unit. Without such a line the result is 0.
long ResidentKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

TEST_F(ClusteringTest, QTOnManyPointsKeepsOnlyNeighboursInReach)
{
    // A full table of float distances for 20000 points would take 1.6 GB, and half of it 800 MB,
    // both far above the limit of 300 MB.
    Load(RandomPoints(20000, 41, 1000));
    // Taken after loading, so the points themselves do not count towards the growth.
    const long before = ResidentKilobytes("VmRSS:");
    TQTClustering method(&provider);
    method.SetMaxDiameter(5);
    method.ThreadCount = 4;
    const TCluster& list = *method.Calculate();
    // VmHWM is the highest resident size so far, so memory that Calculate released before
    // returning is counted as well.
    const long peak = ResidentKilobytes("VmHWM:");
    EXPECT_LT(peak - before, 300 * 1024) << "kilobytes above the start";
    int points = 0;
    // The comparison yields 1 for a list with the leading -1 and takes that marker off the count.
    // The total shows that no point is lost or listed twice.
    for (const auto& members : IndexLists(list)) points += static_cast<int>(members.size()) - (members.front() < 0);
    EXPECT_EQ(points, 20000);
}

// ---------------------------------------------------------------- threads and depth

TEST_F(ClusteringTest, FourThreadsGiveWhatOneGives)
{
    Load(RandomPoints(400, 51, 20));
    auto run = [](TBaseClustering& method, int threads) {
        method.ThreadCount = threads;
        // Returned as a copy of the indices, because the next run calculates on the same method
        // object.
        return IndexLists(*method.Calculate());
    };
    THierarchicalClustering hierarchical(&provider);
    hierarchical.NumClusters = 9;
    hierarchical.Linkage = lmAverage;
    EXPECT_EQ(run(hierarchical, 4), run(hierarchical, 1));
    TQTClustering qt(&provider);
    qt.SetMaxDiameter(2);
    EXPECT_EQ(run(qt, 4), run(qt, 1));
}

// K-means splits a pass into shares of points; enough points for several shares, in 2D and in
// depth: the same clusters and the same centres to the last bit.
TEST_F(ClusteringTest, KMeansOnFourThreadsGivesWhatOneGivesBitForBit)
{
    const std::vector<TXY> points = RandomPoints(50000, 61, 100);
    std::vector<double> zs;
    for (std::size_t i = 0; i < points.size(); ++i) zs.push_back(static_cast<double>(i % 17));
    for (bool depth : {false, true}) {
        SCOPED_TRACE(depth ? "X, Y and Z" : "X and Y");
        Load(points, depth ? zs : std::vector<double>{});
        TKMeansClustering method(&provider);
        method.NumClusters = 7;
        method.MaxIterations = 15;
        auto run = [&](int threads) {
            method.ThreadCount = threads;
            // Both runs need the same first centres, so the seed is set anew for each; otherwise
            // the second would go on from where the first left the generator.
            SetRandSeed(606);
            const TCluster& list = *method.Calculate();
            std::vector<double> centres;
            for (int c = 0; c < list.Count(); ++c)
                centres.insert(centres.end(), {list.Cluster(c)->Item->X, list.Cluster(c)->Item->Y, list.Cluster(c)->Item->Z});
            return std::make_pair(IndexLists(list), centres);
        };
        const auto one = run(1);
        const auto four = run(4);
        EXPECT_EQ(four.first, one.first);
        // Has to hold before memcmp, which reads as many bytes from both arrays as the
        // single-thread result has.
        ASSERT_EQ(four.second.size(), one.second.size());
        // Compares bit patterns, which is stricter than ==: 0.0 and -0.0 would count as different.
        EXPECT_EQ(std::memcmp(four.second.data(), one.second.data(), one.second.size() * sizeof(double)), 0);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// K-means measures four points at a time where the processor has four-wide vectors; the rest of
// the program after it runs at full speed only when it leaves their upper halves clear.
TEST_F(ClusteringTest, KMeansLeavesTheUpperHalvesOfTheVectorRegistersClear)
{
    if (!vectorstate::Tells()) GTEST_SKIP() << "the processor has no four-wide vectors or cannot tell their state";
    const std::vector<TXY> points = RandomPoints(3000, 62, 100);
    std::vector<double> zs;
    for (std::size_t i = 0; i < points.size(); ++i) zs.push_back(static_cast<double>(i % 11));
    for (bool depth : {false, true}) {
        SCOPED_TRACE(depth ? "X, Y and Z" : "X and Y");
        Load(points, depth ? zs : std::vector<double>{});
        TKMeansClustering method(&provider);
        method.NumClusters = 5;
        // Register state belongs to a thread, and the check below reads that of the test's own
        // thread, so no other threads are asked for.
        method.ThreadCount = 1;
        // Starts from a clear state, so that halves found in use afterwards stem from Calculate.
        vectorstate::ClearUpperHalves();
        method.Calculate();
        EXPECT_FALSE(vectorstate::UpperHalvesInUse());
    }
}
#endif

TEST_F(ClusteringTest, ThirdValueListClustersInDepth)
{
    // Equal X and Y: only Z tells the two groups apart.
    Load(std::vector<TXY>(6, TXY{1, 1}), {0, 0.1, 0.2, 50, 50.1, 50.2});
    ASSERT_TRUE(provider.HasZ());
    THierarchicalClustering method(&provider);
    method.NumClusters = 2;
    EXPECT_EQ(Partition(*method.Calculate()), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    // 50 and 50.1 merge to 50.05, which with 50.2 gives 50.125; the plain mean would be 50.1.
    EXPECT_NEAR(method.ClusterList()->Cluster(1)->Item->Z, 50.125, 1e-12) << "centres of centres";
}

TEST_F(ClusteringTest, ReloadingTheSeriesDropsResultsOnItsFormerItems)
{
    Load(OnXAxis({0, 0.5, 3}));
    TQTClustering method(&provider);
    method.Calculate();
    // The two are the pair and the node of unclustered points, which counts as well.
    ASSERT_EQ(method.ClusterCount(), 2);
    flat.AddPointXY(4, 0);
    EXPECT_EQ(provider.Count(), 4);
    EXPECT_EQ(method.ClusterCount(), 0);
}

TEST_F(ClusteringTest, EditedValuesAreClusteredAsTheyAreNow)
{
    Load(OnXAxis({0, 0.5, 3}));
    TQTClustering method(&provider);
    // The edit comes after the method is built but before Calculate: 3 becomes 0.7, all three
    // points then fit one cluster, and no unclustered node remains.
    flat.SetXValue(2, 0.7);
    EXPECT_EQ(IndexLists(*method.Calculate()), (std::vector<std::vector<int>>{{0, 1, 2}}));
}

}  // namespace
