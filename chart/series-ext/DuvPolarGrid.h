#pragma once
// The polar grid: the circle cut into NumSectors sectors and NumTracks rings, each cell filled
// with the colour of its value through a palette of its own, which the legend lists.
//
// What always holds: a cell's corners are computed in one place (CalcCell) for drawing and hit
// testing; with fewer than one sector there is no cell and no ring (the sector step would divide
// by zero), and rings of more sectors than a circle shows corners are drawn as the circle.
#include <array>
#include <memory>
#include <string>

#include "chart/series-ext/DuvPolar.h"

class TSeriesColorPalette;

class TPolarGridSeries : public TCustomPolarSeries {
    QB_CLASS(TPolarGridSeries, TCustomPolarSeries)
public:
    explicit TPolarGridSeries(TComponent* owner = nullptr);
    ~TPolarGridSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TPolarGridSeries>& p);

    int NumSectors() const { return numSectors_; }
    void SetNumSectors(int value) { numSectors_ = value; }
    int NumTracks() const { return numTracks_; }
    void SetNumTracks(int value) { numTracks_ = value; }
    bool Centered() const { return centered_; }
    void SetCentered(bool value) { ChangeBoolean(centered_, value); }
    TChartValueList* CellValues() const { return cellValues_; }
    void SetCellValues(const TChartValueList* value) { AssignValueList(cellValues_, value); }
    TSeriesColorPalette& Palette() const { return *palette_; }

    int AddSectorValue(int sector, int track, double value);
    // The angle (degrees) where point index's sector starts.
    double SectorAngle(int index) const;
    // The corners of point index's cell: outer start, outer end, inner end, inner start; false
    // without sectors or for a point out of range.
    bool CalcCell(int index, std::array<TPoint, 4>& corners) const;
    // The colour a cell of this value takes from the palette.
    TColor ValueColor(double value) const;

    std::string GetEditorClassName() const override { return "TPolarGridEditor"; }
    void AssignFormat(const TCustomChartSeries* source) override;
    void PrepareToDraw() override;
    void FireAfterDrawValues() override;
    void DrawPoint(int index) override;
    int GetPointCount() const override;
    TColor GetLegendItemColor(int index) const override;
    void BuildMarkText(int index, TLegendTextStyle style, std::string& text) const override;
    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    int PointAtScreen(int x, int y) override;
    void DrawRingShape(int xRadius, int yRadius, int z) override;
    std::string AngleLabelText(int index, double angle) override;
    bool AcceptsSourceSeries(const TChartSeries* source) const override;
    // X holds sector numbers, which turning the labels clockwise must leave alone.
    bool StoresAngles() const override { return false; }
    void SetGalleryLook() override;
    void AddRandomSamples(int count, bool valuesOnly) override;

protected:
    void CalcPixels(int first, int last, TPoint* out) override;

private:
    TPoint TrackAt(double track, double angle) const;
    double Offset() const { return centered_ ? 0.5 : 0; }

    TChartValueList* cellValues_;
    std::unique_ptr<TSeriesColorPalette> palette_;
    int numSectors_ = 10, numTracks_ = 10;
    bool centered_ = true;
};

void DuvPolarGridInitialization();
void DuvPolarGridFinalization();
