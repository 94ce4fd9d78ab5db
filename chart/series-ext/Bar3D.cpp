/*
 * Draws bars whose start value is kept per point in a second list beside the ordinary bar values.
 * AddBar3D stores the start value and adds the point, and the two stacked-value overrides read the
 * start and the end of a bar from the two lists. The start-up pair at the end registers the class
 * for streaming and for the gallery.
 */
#include "chart/series-ext/Bar3D.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/NumText.h"

TBar3DSeries::TBar3DSeries(TComponent* owner) : TBarSeries(owner), offsets_(new TChartValueList(this, "Offset")) {}

void TBar3DSeries::DeclareProperties(TPropertyDeclarer<TBar3DSeries>& p)
{
    using S = TBar3DSeries;
    p.Object("OffsetValues", &S::OffsetValues, &S::SetOffsetValues);
}

int TBar3DSeries::AddBar3D(double x, double y, double offset, const std::string& label, TColor color)
{
    // Set before the point is added, since AddPointXY has no parameter for the offset.
    offsets_->PendingValue = offset;
    return AddPointXY(x, y, label, color);
}

double TBar3DSeries::StackedValue(int valueIndex, bool total) const
{
    // Only a total is left to the base class; otherwise the answer is the offset alone, without
    // the bar's own value.
    if (total) return TBarSeries::StackedValue(valueIndex, total);
    return offsets_->GetValueAt(valueIndex);
}

double TBar3DSeries::GetStackedEndValue(int index) const
{
    return GetMandatoryValue(index) + offsets_->GetValueAt(index);
}

double TBar3DSeries::MaxYValue()
{
    const double result = TBarSeries::MaxYValue();
    if (!OnOwnOffsets() || offsets_->Count() == 0) return result;
    return std::max(result, offsets_->GetMaximum());
}

double TBar3DSeries::MinYValue()
{
    double result = TBarSeries::MinYValue();
    if (!OnOwnOffsets()) return result;
    for (int i = 0; i < PointCount(); ++i)
        if (const double offset = offsets_->GetValueAt(i); offset < 0)
            result = std::min(result, YValues()->GetValueAt(i) + offset);
    return result;
}

void TBar3DSeries::AddRandomSamples(int count, bool)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    // The clamp keeps the cast to int in range when the sample range is huge.
    const int range = static_cast<int>(std::clamp<long long>(Rnd(ranges.YRange), 0, 2147483647));
    double x = ranges.StartX;
    for (int k = 0; k < count; ++k) {
        const double y = std::abs(RandomInt(range)) + 10;
        // The added 1 keeps the divisor from being zero.
        const double offset = std::fabs(ranges.YRange / (RandomInt(5) + 1));
        AddBar3D(x, y, offset, {}, clDefault);
        x += ranges.XStep;
    }
}

// ---------------------------------------------------------------- start-up

namespace {
int bar3DStarted = 0;
}  // namespace

void Bar3DInitialization()
{
    // Calls are counted: the first one registers, and the finalization that brings the count back
    // to zero unregisters.
    if (bar3DStarted++ != 0) return;
    RegisterClassForStreaming(TBar3DSeries::StaticClass());
    RegisterSeriesType(&TBar3DSeries::StaticClass(), &DuvMsgGalleryBar3D, &DuvMsgGalleryOther, 1);
}

void Bar3DFinalization()
{
    if (--bar3DStarted != 0) return;
    UnregisterSeriesClasses({&TBar3DSeries::StaticClass()});
}
