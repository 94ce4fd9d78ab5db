/*
 * Sets up a pie series that begins with a hole of 50 and registers it for streaming and as a
 * series type. Drawing is left to the pie base; a start counter lets nested initialization and
 * finalization calls pair up.
 */
#include "chart/series-ext/DuvDonut.h"

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/PropertyCopy.h"

namespace {
// The constructor, the declared default and the fallback in AssignFormat share this value, so they
// agree.
constexpr int kDefaultHole = 50;
}  // namespace

TDonutSeries::TDonutSeries(TComponent* owner) : TPieSeries(owner) { SetDonutPercent(kDefaultHole); }

void TDonutSeries::DeclareProperties(TPropertyDeclarer<TDonutSeries>& p)
{
    using S = TDonutSeries;
    p.Integer("DonutPercent", &S::DonutPercent, &S::SetDonutPercent).Default(kDefaultHole);
}

void TDonutSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TDonutSeries*>(source)) AssignPublishedNamed(*this, *other, {"DonutPercent"});
    TPieSeries::AssignFormat(source);
    // Runs after the base copy to judge the final value: 0 becomes 50, 30 stays.
    if (DonutPercent() <= 0) SetDonutPercent(kDefaultHole);
}

// ---------------------------------------------------------------- start-up

namespace {
int donutStarted = 0;
}  // namespace

void DuvDonutInitialization()
{
    if (donutStarted++ != 0) return;
    RegisterClassForStreaming(TDonutSeries::StaticClass());
    RegisterSeriesType(&TDonutSeries::StaticClass(), &DuvMsgGalleryDonut, &DuvMsgGalleryExtended, 1);
}

void DuvDonutFinalization()
{
    if (--donutStarted != 0) return;
    UnregisterSeriesClasses({&TDonutSeries::StaticClass()});
}
