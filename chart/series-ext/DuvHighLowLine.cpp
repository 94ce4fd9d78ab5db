/*
 * Draws each point as a vertical line from its high to its low value with a pointer at either end,
 * and answers hit tests and margin requests for that same shape. DrawPoint and PointAtScreen both
 * work from the point's screen x and from the two values turned into pixels by the vertical axis,
 * so a change to what is drawn needs a matching change in the hit test. The two pointers belong to
 * the series and follow it from chart to chart. The functions at the end register the class and
 * take it out again.
 */
#include "chart/series-ext/DuvHighLowLine.h"

#include <algorithm>
#include <cstdlib>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/PropertyCopy.h"

THighLowLineSeries::THighLowLineSeries(TComponent* owner)
    : TBaseHighLowSeries(owner),
      highPointer_(std::make_unique<TSeriesPointer>(this)),
      lowPointer_(std::make_unique<TSeriesPointer>(this))
{
}

THighLowLineSeries::~THighLowLineSeries() = default;

void THighLowLineSeries::DeclareProperties(TPropertyDeclarer<THighLowLineSeries>& p)
{
    using S = THighLowLineSeries;
    p.Object("HighPointer", &S::HighPointer, &S::SetHighPointer);
    p.Object("LowPointer", &S::LowPointer, &S::SetLowPointer);
}

// The pointers keep their own link to the panel, so each change of chart, a null one included, is
// passed on to them after the base class has made its move.
void THighLowLineSeries::SetParentChart(TCustomAxisPanel* value)
{
    TBaseHighLowSeries::SetParentChart(value);
    highPointer_->AttachToPanel(value);
    lowPointer_->AttachToPanel(value);
}

void THighLowLineSeries::DrawPoint(int index)
{
    if (IsNullPoint(index)) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    TChartAxis* vert = VertAxisObject();
    const int x = GetPointScreenX(index);
    const int yh = vert->CalcPosValue(HighValues()->GetValueAt(index));
    const int yl = vert->CalcPosValue(LowValues()->GetValueAt(index));
    const TColor color = GetPointColor(index);
    // The hovered point keeps the pen the hover machinery set.
    if (!ApplyHoverPen(index)) canvas.AssignPenColor(Pen(), color);
    if (ParentChart()->View3D())
        canvas.VertLine3D(x, yh, yl, StartZ);
    else
        canvas.VertLine(x, yh, yl);
    const bool is3D = ParentChart()->View3D();
    // The pointers are drawn after the line and so cover its ends; where the two overlap, the low
    // one lies on top.
    for (auto [pointer, y] : {std::pair{highPointer_.get(), yh}, std::pair{lowPointer_.get(), yl}}) {
        if (!pointer->Visible()) continue;
        pointer->PreparePen(canvas, GetSeriesColor());
        pointer->DrawStyled(canvas, is3D, x, y, pointer->HorizSize(), pointer->VertSize(), GetSeriesColor(),
                            pointer->Style());
    }
}

int THighLowLineSeries::PointAtScreen(int x, int y)
{
    const int base = TBaseHighLowSeries::PointAtScreen(x, y);
    // The scan below runs only when the base class finds nothing, and it needs a chart to turn
    // values into pixels.
    if (base != -1 || !ParentChart()) return base;
    CalcFirstLastVisible();
    if (FirstVisibleIndex < 0) return -1;
    TChartAxis* vert = VertAxisObject();
    // Cut at the last existing index, so that a wider visible range reads no value past the end.
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    for (int i = FirstVisibleIndex; i <= last; ++i) {
        if (IsNullPoint(i)) continue;
        const int px = GetPointScreenX(i);
        const int yh = vert->CalcPosValue(HighValues()->GetValueAt(i));
        const int yl = vert->CalcPosValue(LowValues()->GetValueAt(i));
        // The comparison is strict: a pointer with a horizontal size of 4 is hit from px - 3 to px
        // + 3.
        for (auto [pointer, py] : {std::pair{highPointer_.get(), yh}, std::pair{lowPointer_.get(), yl}})
            if (pointer->Visible() && pointer->Style() != psNothing && std::abs(x - px) < pointer->HorizSize() &&
                std::abs(y - py) < pointer->VertSize())
                return i;
        // The line gets one pixel of tolerance on every side: with px 100, yh 40 and yl 90 it is
        // hit for x 99 to 101 and y 39 to 91. Taking min and max keeps this right when the high
        // end lies lower on the screen.
        if (std::abs(x - px) <= 1 && y >= std::min(yh, yl) - 1 && y <= std::max(yh, yl) + 1) return i;
    }
    return -1;
}

void THighLowLineSeries::GetHorizMargins(int& left, int& right)
{
    TBaseHighLowSeries::GetHorizMargins(left, right);
    // m is the largest single need and not a sum: a pen 1 wide with pointers of 4 and 6 gives 6,
    // and a margin of 10 from the base class stays 10.
    int m = Pen().Visible() ? Pen().Width() : 0;
    for (const TSeriesPointer* pointer : {highPointer_.get(), lowPointer_.get()})
        if (pointer->Visible() && pointer->InflateMargins()) m = std::max(m, pointer->HorizSize());
    left = std::max(left, m);
    right = std::max(right, m);
}

void THighLowLineSeries::GetVertMargins(int& top, int& bottom)
{
    TBaseHighLowSeries::GetVertMargins(top, bottom);
    if (highPointer_->Visible() && highPointer_->InflateMargins()) top = std::max(top, highPointer_->VertSize());
    if (lowPointer_->Visible() && lowPointer_->InflateMargins()) bottom = std::max(bottom, lowPointer_->VertSize());
}

void THighLowLineSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const THighLowLineSeries*>(source)) {
        // The properties are found by name, so these strings have to match the ones in
        // DeclareProperties.
        AssignPublishedNamed(*this, *other, {"HighPointer", "LowPointer"});
    }
    TBaseHighLowSeries::AssignFormat(source);
}

void THighLowLineSeries::SetGalleryLook()
{
    TBaseHighLowSeries::SetGalleryLook();
    for (TSeriesPointer* pointer : {highPointer_.get(), lowPointer_.get()}) {
        pointer->SetHorizSize(2);
        pointer->SetVertSize(2);
    }
}

namespace {
int highLowLineStarted = 0;
}  // namespace

void DuvHighLowLineInitialization()
{
    // Starts are counted: only the first one registers and only the finalization that brings the
    // count back to 0 unregisters, so the calls must come in pairs.
    if (highLowLineStarted++ != 0) return;
    RegisterClassForStreaming(THighLowLineSeries::StaticClass());
    RegisterSeriesType(&THighLowLineSeries::StaticClass(), &DuvMsgGalleryHighLowLine, &SeriesExtGalleryStats, 1);
}

void DuvHighLowLineFinalization()
{
    if (--highLowLineStarted != 0) return;
    UnregisterSeriesClasses({&THighLowLineSeries::StaticClass()});
}
