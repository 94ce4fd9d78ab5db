/*
 * Adds two sample charts to those the base builder makes. In both, the series that supplies data
 * is filled before another series is linked to it.
 */
#include "chart/series-ext/widgets/DuvProTemplate.h"

#include <memory>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/StatChar.h"
#include "platform/core/ClassRegistry.h"

namespace {

template <class S>
S* AddTemplateSeries(TGalleryChart* chart)
{
    auto* series = new S(chart);
    series->SetParentChart(chart);
    return series;
}

}  // namespace

void TDuvProTemplate::AddTemplates()
{
    TDuvTemplate::AddTemplates();

    TGalleryChart* stocks = NewChart("Financial Stocks");
    auto* candle = AddTemplateSeries<TCandleSeries>(stocks);
    candle->FillSampleValues(40);
    candle->SetTitle("Candle");
    auto* volume = AddTemplateSeries<TVolumeSeries>(stocks);
    volume->FillSampleValues(40);
    volume->SetTitle("Volume");
    volume->SetVertAxis(aRightAxis);
    auto* average = AddTemplateSeries<TFastLineSeries>(stocks);
    average->SetTitle("Moving" + LibraryLineSeparator + "Average");
    auto* moving = new TMovingAverageFunction(Templates->ChartOwner());
    moving->SetPeriod(6);
    average->SetFunction(moving);
    average->SetDataSource(candle);
    // Axis positions are percentages of the chart height from the top: prices on the left axis use
    // 0 to 70 and volume on the right axis 70 to 100, so they do not overlap.
    stocks->LeftAxis()->SetEndPosition(70);
    stocks->RightAxis()->SetStartPosition(70);

    TGalleryChart* xyz = NewChart("XYZ Data");
    auto* contour = AddTemplateSeries<TContourSeries>(xyz);
    auto* surface = AddTemplateSeries<TSurfaceSeries>(xyz);
    // The surface must be filled before the contour is linked and placed, since both steps depend
    // on its values.
    surface->FillSampleValues(20);
    contour->SetDataSource(surface);
    // Lays the contour just above the lowest surface point: a minimum of -1 puts it at -0.9.
    contour->SetYPosition(surface->YValues()->GetMinimum() + 0.1);
    contour->Brush().SetStyle(bsSolid);
}

// The gallery finds the builder by its class name while it is registered.
void DuvProTemplateInitialization() { RegisterClass(TDuvProTemplate::StaticClass()); }

void DuvProTemplateFinalization() { UnregisterClass(TDuvProTemplate::StaticClass()); }
