#pragma once
// Towers: every grid node is a solid (cube, rectangle, lid, cylinder, arrow, cone, pyramid,
// slanted cube or a visual object of its own) from a base up to its value, optionally stacked
// with the chart's other tower series.
//
// What always holds: a tower's place in a stack is its grid node, the cell at its X and Z, so
// series that hold their nodes in different orders still stack the values of the same cell; a
// series without a node at a cell takes no place in that cell's stack. Only the first tower
// series of the chart draws a stack, for all of its series, over the cells of them all.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "chart/series-ext/DuvSurfaGrid.h"

QB_ENUM(TTowerStyle, tsCube, tsRectangle, tsCover, tsCylinder, tsArrow, tsCone, tsPyramid, tsSlantCube, tsVisual)
// Scoped: the animations' scale names a tsNone too. Files hold the same identifiers.
enum class TTowerStacked { tsNone, tsStacked, tsStacked100 };
inline const TEnumInfo& EnumTypeInfo(TTowerStacked)
{
    static const TEnumInfo info = TEnumInfo::FromList("TTowerStacked", "tsNone, tsStacked, tsStacked100");
    return info;
}

class TDuvBlend;

class TTowerSeries : public TCustom3DGridSeries {
    QB_CLASS(TTowerSeries, TCustom3DGridSeries)
public:
    explicit TTowerSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TTowerSeries>& p);

    TTowerStyle TowerStyle() const { return towerStyle_; }
    void SetTowerStyle(TTowerStyle value);
    int PercentWidth() const { return percentWidth_; }
    void SetPercentWidth(int value) { ChangeInteger(percentWidth_, value); }
    int PercentDepth() const { return percentDepth_; }
    void SetPercentDepth(int value) { ChangeInteger(percentDepth_, value); }
    bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { ChangeBoolean(dark3D_, value); }
    TTowerStacked Stacked() const { return stacked_; }
    void SetStacked(TTowerStacked value);
    bool UseOrigin() const { return useOrigin_; }
    void SetUseOrigin(bool value) { ChangeBoolean(useOrigin_, value); }
    double Origin() const { return origin_; }
    void SetOrigin(double value) { ChangeDouble(origin_, value); }

    // In X and Z units.
    double HalfWidth() const { return percentWidth_ * 0.005; }
    double HalfDepth() const { return percentDepth_ * 0.005; }

    struct TTowerBounds {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        int Front = 0, Back = 0;  // depth positions, Front <= Back
    };
    TTowerBounds CalcTowerBounds(int index);
    int TowerBase(int index);
    // Sum of the absolute values at the point's grid node over the chart's active tower series
    // before this one (all of them with all).
    double StackedSum(int index, bool all);
    // No active tower series comes before this one in the chart.
    bool FirstInStack() const;
    // The point at the grid node of X and Z, -1 when none.
    int NodeAt(double x, double z);
    // Every series of the chart that belongs to the tower family (either class descends from
    // the other) takes the setting, without a repaint each.
    void ShareStacked();

    std::string GetEditorClassName() const override { return "TTowerSeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void DrawAllPoints() override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void ApplySubGalleryStyle(int index) override;
    void NotifyDependents(TDependentChange code, int index) override;
    double MinXValue() override;
    double MaxXValue() override;
    double MinYValue() override;
    double MaxYValue() override;
    double MinZValue() override;
    double MaxZValue() override;
    int GetPointScreenY(int index) override;
    int PointAtScreen(int x, int y) override;
    void SetGalleryLook() override;

private:
    void EnsureNodes();
    bool InFamily(const TCustomChartSeries* other) const;
    std::vector<TTowerSeries*> StackSeries() const;
    void DrawStacks(TCanvas3D& canvas, const std::vector<TTowerSeries*>& stack, TDuvBlend* blend);
    void DrawStack(TCanvas3D& canvas, double x, double z, const std::vector<TTowerSeries*>& stack, TDuvBlend* blend);
    void DrawTower(TCanvas3D& canvas, int index, TDuvBlend* blend, bool brushInUse);
    bool TowerHit(TCanvas3D& canvas, int index, const TPoint& p);

    TTowerStyle towerStyle_ = tsCube;
    int percentWidth_ = 100, percentDepth_ = 100;
    bool dark3D_ = true;
    TTowerStacked stacked_ = TTowerStacked::tsNone;
    bool useOrigin_ = false;
    double origin_ = 0;
    struct TNodeKeyHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const
        {
            return std::hash<std::uint64_t>()(key.first * 0x9E3779B97F4A7C15ULL ^ key.second);
        }
    };
    // The point of every grid node that holds one (the last of equal nodes, as the grid index).
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, int, TNodeKeyHash> nodes_;
    bool nodesStale_ = true;
};

void DuvSurfaTowerInitialization();
