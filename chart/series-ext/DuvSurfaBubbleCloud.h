#pragma once
// Bubbles sized by their values and packed into a cloud around the largest: every further bubble
// touches the one before it and an anchor bubble, the anchor moving on to the first earlier
// bubble it would overlap. The cloud is centred in the middle of the plot area.
//
// What always holds: the packed centres are recomputed before every drawing, one per point,
// in the points' descending Y order (equal values in the points' order); drawing, marks and the
// hit test read the same centres. The points themselves stay in the user's order.
#include <vector>

#include "chart/engine/DuvPanel.h"
#include "chart/series-ext/DuvSurfaPalette.h"

class TBubbleCloudSeries : public TCustom3DPaletteSeries {
    QB_CLASS(TBubbleCloudSeries, TCustom3DPaletteSeries)
public:
    explicit TBubbleCloudSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TBubbleCloudSeries>& p);

    double SizeRatio() const { return sizeRatio_; }
    void SetSizeRatio(double value) { ChangeDouble(sizeRatio_, value); }
    bool SizeRatioStored() const { return sizeRatio_ != 1.2; }
    int Separation() const { return separation_; }
    void SetSeparation(int value) { ChangeInteger(separation_, value); }
    TDuvUnits SeparationUnits() const { return separationUnits_; }
    void SetSeparationUnits(TDuvUnits value);
    int Rotation() const { return rotation_; }
    void SetRotation(int value) { ChangeInteger(rotation_, value); }

    // Value share of the bubble (0 .. 1) and its drawn radius in pixels.
    double SizeFactor(int index) const;
    double BubbleSize(int index) const;
    // The radius the packing keeps free around the bubble.
    float BubbleRadius(int index) const;
    // Packs the bubbles into the area (what drawing does before the points).
    void PackBubbles(const TRect& area);
    // The points in packing order; centres, anchors and radii are kept in that order.
    const std::vector<int>& PackingOrder() const { return order_; }
    const std::vector<TPoint>& Centres() const { return centres_; }
    const std::vector<int>& Anchors() const { return anchors_; }
    TRect Area() const { return area_; }
    TRect Bounds() const { return bounds_; }
    // Where the cloud is moved to sit in the middle of the area.
    TPoint Offset() const { return offset_; }

    std::string GetEditorClassName() const override { return "TBubbleCloudEditor"; }
    void FireBeforeDrawValues() override;
    void GetPointDrawOrder(int first, int last, std::vector<int>& order, bool ownOnly) override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void DrawPoint(int index) override;
    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    int PointAtScreen(int x, int y) override;
    bool UsesAxes() const override { return false; }
    void SetGalleryLook() override;

private:
    void OrderDescending();
    TPoint DrawnCentre(int index) const;
    void PlaceTangent(int index, int anchor);
    int FirstOverlap(int index) const;

    double sizeRatio_ = 1.2;
    int separation_ = 0;
    TDuvUnits separationUnits_ = muPercent;
    int rotation_ = 0;
    std::vector<int> order_, rank_;
    std::vector<TPoint> centres_;
    std::vector<int> anchors_;
    std::vector<float> radii_;
    TRect area_, bounds_;
    TPoint offset_;
    // A gallery cell shows its few bubbles grown to fill the plot area, not at the size a full
    // cloud of them would take.
    bool fitCloud_ = false;
    double cloudScale_ = 1;
};

void DuvSurfaBubbleCloudInitialization();
