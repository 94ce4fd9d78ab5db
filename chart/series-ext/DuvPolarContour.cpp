/*
 * Draws a grid's contour lines and bands around a circle by holding the grid in an inner contour
 * series and bending its coordinates through a polar mapping. The fill series asks the inner
 * contour for that mapping and the inner contour asks the polar series, so lines and bands use one
 * placement. Loading, clearing and sampling change the grid and the outer null points together.
 * Drawing runs the polar base first, then passes looks, chart and axes to the inner series before
 * drawing it.
 */
#include "chart/series-ext/DuvPolarContour.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series-ext/DuvSurfa.h"
#include "platform/core/ScopeGuard.h"

// ---------------------------------------------------------------- inner series

TInnerContour::TInnerContour(TPolarContourSeries* polar) : TContourSeries(nullptr), polar_(polar) {}

TLevelMapping TInnerContour::LevelMapping() const
{
    // Without a polar owner, which the constructor allows, the points keep the plain contour
    // mapping.
    return polar_ ? polar_->PolarMapping() : TContourSeries::LevelMapping();
}

std::unique_ptr<TIsoSurfaceSeries> TInnerContour::CreateFillSeries() { return std::make_unique<TPolarIso>(this); }

TLevelMapping TPolarIso::IsoMapping() const { return contour_ ? contour_->LevelMapping() : TIsoSurfaceSeries::IsoMapping(); }

// ---------------------------------------------------------------- polar contour

TPolarContourSeries::TPolarContourSeries(TComponent* owner)
    : TPolarSeries(owner), contour_(new TInnerContour(this))
{
    SetTreatNulls(tnDontPaint);
    Pointer().SetVisible(false);
}

TPolarContourSeries::~TPolarContourSeries() = default;

void TPolarContourSeries::DeclareProperties(TPropertyDeclarer<TPolarContourSeries>& p)
{
    using S = TPolarContourSeries;
    p.Boolean("AutomaticLevels", &S::AutomaticLevels, &S::SetAutomaticLevels).Default(true);
    p.Collection("Levels", &S::GetLevels).Stored(&S::LevelsStored);
    p.Integer("NumLevels", &S::NumLevels, &S::SetNumLevels).Default(10);
}

double TPolarContourSeries::DegreesPerX() const
{
    const int columns = contour_->NumXValues();
    // Five columns leave four gaps, so one unit of X spans 360 / 4 = 90 degrees. The test also
    // keeps a single column from dividing by zero.
    return columns > 1 ? 360.0 / (columns - 1) : 0;
}

TLevelMapping TPolarContourSeries::PolarMapping() const
{
    // Every call rebuilds the shared scale from the current radius axis, replacing the one an
    // earlier mapping was made with.
    scale_ = TPolarScale(RadiusAxis());
    return TLevelMapping::Polar(*this, scale_, DegreesPerX());
}

void TPolarContourSeries::SetParentChart(TCustomAxisPanel* value)
{
    TPolarSeries::SetParentChart(value);
    // Bound to the chart without joining its series list.
    contour_->TCustomChartElement::SetParentChart(ParentChart());
}

void TPolarContourSeries::AddGridNullPoints()
{
    const double* y = contour_->YValues()->Values();
    // This appends, so callers empty the polar points first to keep one null point per grid point.
    for (int i = 0; i < contour_->PointCount(); ++i) AddNullPointXY(0, y[i]);
}

void TPolarContourSeries::LoadFromSourceSeries(TCustomChartSeries* source)
{
    auto* grid = dynamic_cast<TCustom3DSeries*>(source);
    // A source that is not a 3D series, null included, is left to the polar base.
    if (!grid) {
        TPolarSeries::LoadFromSourceSeries(source);
        return;
    }
    contour_->RefreshFromSeries(grid);
    // The base version is named on purpose: the override would also empty the grid that was just
    // loaded.
    TPolarSeries::ClearPoints();
    AddGridNullPoints();
    RequestRepaint();
}

void TPolarContourSeries::DrawAllPoints()
{
    TPolarSeries::DrawAllPoints();
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TInnerContour& contour = *contour_;
    // Outside the series list: the chart's listeners hear nothing of it.
    const bool locked = chart->SeriesEventsLocked;
    chart->SeriesEventsLocked = true;
    // Restores the value found on entry, not plain false, on every way out, so a lock set by a
    // caller survives this drawing.
    const TScopeGuard unlock([chart, locked] { chart->SeriesEventsLocked = locked; });
    {
        // Handing over the looks is part of this drawing, not a change to repaint for.
        const TRepaintHold hold(chart);
        if (contour.ColorEachPoint() != ColorEachPoint()) contour.SetColorEachPoint(ColorEachPoint());
        contour.Pen().Assign(&Pen());
        contour.Brush().Assign(&Brush());
        contour.SetSeriesColor(GetSeriesColor());
        contour.TCustomChartElement::SetParentChart(chart);
        contour.BindAxes();
    }
    // The levels are prepared only now, with the chart and axes bound.
    contour.PrepareToDraw();
    contour.DrawAllPoints();
}

void TPolarContourSeries::ClearPoints()
{
    TPolarSeries::ClearPoints();
    contour_->ClearPoints();
}

// The null points all sit at X 0, so the ranges have to come from the grid.
double TPolarContourSeries::MaxXValue() { return contour_->XValues()->GetMaximum(); }

double TPolarContourSeries::MinXValue() { return contour_->XValues()->GetMinimum(); }

// Z is the radius here, so the grid's Z range serves as the Y range.
double TPolarContourSeries::MaxYValue() { return contour_->ZValues()->GetMaximum(); }

double TPolarContourSeries::MinYValue() { return contour_->ZValues()->GetMinimum(); }

void TPolarContourSeries::AddRandomSamples(int count, bool valuesOnly)
{
    // The polar samples are made and dropped so that the random sequence runs as it always has.
    TPolarSeries::AddRandomSamples(count, valuesOnly);
    TPolarSeries::ClearPoints();
    // The count given shapes only the dropped polar samples; the grid asks for 10 whatever it is.
    contour_->FillSampleValues(10);
    AddGridNullPoints();
}

namespace {
int duvPolarContourStarted = 0;
}  // namespace

void DuvPolarContourInitialization()
{
    if (duvPolarContourStarted++ != 0) return;
    RegisterClassForStreaming(TPolarContourSeries::StaticClass());
    RegisterSeriesType(&TPolarContourSeries::StaticClass(), &DuvMsgGalleryPolarContour, &DuvMsgGallery3D, 1);
}

void DuvPolarContourFinalization()
{
    // Only the call that brings the count back to zero unregisters, matching the first start.
    if (--duvPolarContourStarted != 0) return;
    UnregisterSeriesClasses({&TPolarContourSeries::StaticClass()});
}
