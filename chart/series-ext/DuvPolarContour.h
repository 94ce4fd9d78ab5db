#pragma once
// Level lines and filled bands of a grid drawn round a circle: the grid's X value runs round the
// circle as the angle and its Z value is the radius. The grid lives in an inner contour series
// whose level points (and, filled, whose inner iso-surface's band points) go through the polar
// mapping; the polar base draws the circle, grid, labels and scales. The polar series' own points
// are null points, one per grid point, kept for its bookkeeping and never painted.
//
// What always holds: the inner contour and its fill series never join the chart's series list;
// the polar contour binds them to its chart before each drawing. The last grid column lies at 360
// degrees, the direction of the first; a grid of one column lies at angle 0.
#include <memory>

#include "chart/series-ext/DuvPolar.h"
#include "chart/series-ext/DuvSurfaContour.h"

class TPolarContourSeries;

// The grid of a polar contour, drawn round its centre.
class TInnerContour : public TContourSeries {
    QB_CLASS(TInnerContour, TContourSeries)
public:
    explicit TInnerContour(TPolarContourSeries* polar = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TInnerContour>&) {}

    TPolarContourSeries* Polar() const { return polar_; }
    TLevelMapping LevelMapping() const override;
    std::unique_ptr<TIsoSurfaceSeries> CreateFillSeries() override;

private:
    TPolarContourSeries* polar_;
};

// The filled bands of an inner contour, placed as its level points are.
class TPolarIso : public TIsoSurfaceSeries {
    QB_CLASS(TPolarIso, TIsoSurfaceSeries)
public:
    explicit TPolarIso(TInnerContour* contour = nullptr) : TIsoSurfaceSeries(nullptr), contour_(contour) {}
    static void DeclareProperties(TPropertyDeclarer<TPolarIso>&) {}

    TLevelMapping IsoMapping() const override;

private:
    TInnerContour* contour_;
};

class TPolarContourSeries : public TPolarSeries {
    QB_CLASS(TPolarContourSeries, TPolarSeries)
public:
    explicit TPolarContourSeries(TComponent* owner = nullptr);
    ~TPolarContourSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TPolarContourSeries>& p);

    TInnerContour& Contour() const { return *contour_; }
    bool AutomaticLevels() const { return contour_->AutomaticLevels(); }
    void SetAutomaticLevels(bool value) { contour_->SetAutomaticLevels(value); }
    TContourLevels* GetLevels() const { return contour_->GetLevels(); }
    bool LevelsStored() const { return contour_->LevelsStored(); }
    int NumLevels() const { return contour_->NumLevels(); }
    void SetNumLevels(int value) { contour_->SetNumLevels(value); }

    // Degrees per unit of X: the grid's last column at 360, one column at 0.
    double DegreesPerX() const;
    // Level point (x, z) round the centre, through the radius axis.
    TLevelMapping PolarMapping() const;

    std::string GetEditorClassName() const override { return "TPolarContourSeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void LoadFromSourceSeries(TCustomChartSeries* source) override;
    void DrawAllPoints() override;
    // Its null points only span the radius; the inner contour shows the values.
    bool ShowsNothing() const override { return false; }
    void ClearPoints() override;
    double MaxXValue() override;
    double MaxYValue() override;
    double MinXValue() override;
    double MinYValue() override;
    void AddRandomSamples(int count, bool valuesOnly) override;

private:
    // One null point per grid point, holding its Y value.
    void AddGridNullPoints();

    // Freed as a component: an editor on the inner contour hears that it goes.
    TComponentPtr<TInnerContour> contour_;
    // The radius scale of the mapping in use.
    mutable TPolarScale scale_{nullptr};
};

void DuvPolarContourInitialization();
void DuvPolarContourFinalization();
