/*
 * Maps a scroll bar's maximum, page size and position onto either the legend's items or the
 * chart's pages, with Paged choosing between them at each call. CalcBounds decides whether the bar
 * is shown and where, and the hook placed in the legend uses the same answer to reserve room for
 * it. SetParentChart moves that hook from one chart's legend to the next, and hooked_ remembers
 * where it must be removed.
 */
#include "chart/tools/DuvLegendScrollBar.h"

#include <cassert>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"

TLegendScrollBar::TLegendScrollBar(TComponent* owner) : TDuvScrollBar(owner) {}

TLegendScrollBar::~TLegendScrollBar()
{
    Unhook();
    SetParentChart(nullptr);
}

TCustomChart* TLegendScrollBar::Chart() const { return dynamic_cast<TCustomChart*>(ParentChart()); }

TCustomChartLegend* TLegendScrollBar::Legend() const
{
    TCustomChart* chart = Chart();
    return chart ? chart->Legend() : nullptr;
}

bool TLegendScrollBar::Paged() const
{
    const TCustomAxisPanel* chart = ParentChart();
    return chart && chart->Pages()->MaxPointsPerPage() > 0;
}

int TLegendScrollBar::GetMax()
{
    TCustomChart* chart = Chart();
    TCustomChartLegend* legend = Legend();
    if (!legend) return 0;
    if (Paged()) return chart->GetPageCount();
    // Items that are not custom have the first value added: 20 items with first value 5 give 25,
    // custom ones 20.
    return legend->TotalItems() + (legend->Items().Custom ? 0 : legend->FirstValue());
}

int TLegendScrollBar::GetPageSize()
{
    TCustomChartLegend* legend = Legend();
    if (!legend) return 0;
    if (Paged()) return 1;
    // Both indexes are included: first 5 and last 14 make 10 items.
    return legend->LastShownIndex() - legend->FirstValue() + 1;
}

int TLegendScrollBar::GetPosition()
{
    TCustomChartLegend* legend = Legend();
    if (!legend) return 0;
    // Positions count from 0 but pages from 1, so page 3 is position 2; SetPosition adds the 1
    // back.
    return Paged() ? Chart()->Pages()->Current() - 1 : legend->FirstValue();
}

int TLegendScrollBar::GetScrollStep() { return Paged() ? 1 : TDuvScrollBar::GetScrollStep(); }

void TLegendScrollBar::SetPosition(int value)
{
    TCustomChartLegend* legend = Legend();
    if (!legend) return;
    if (Paged()) Chart()->Pages()->SetCurrent(value + 1);
    else legend->SetFirstValue(value);
}

bool TLegendScrollBar::CalcBounds(TRect& r)
{
    if (!Legend()) return false;
    const TCustomChartLegend& legend = *Legend();
    if (!legend.HasContent() || legend.TotalItems() <= 0 || legend.LastShownIndex() < 0) return false;
    // Both ends matter. Of 10 items, showing 0 to 9 is everything, but 3 to 9 is not, and the bar
    // must stay so that the user can scroll back.
    const bool allShown = legend.LastShownIndex() + 1 >= legend.TotalItems() && legend.FirstValue() < 1;
    if (DrawStyle() == dsWhenNeeded && allShown) return false;
    SetHorizontal(!legend.IsVertical());
    r = legend.Bounds;
    return true;
}

void TLegendScrollBar::AddLegendSpace(int& size)
{
    TRect r;
    // Asking CalcBounds keeps the legend from growing for a bar that will not be drawn. The extra
    // 1 is added to the bar's thickness.
    if (Active() && CalcBounds(r)) size += Size() + 1;
}

void TLegendScrollBar::Unhook()
{
    if (hooked_ && hooked_->Legend()) hooked_->Legend()->ExtraSizeHooks.Remove(this);
    hooked_ = nullptr;
}

void TLegendScrollBar::SetParentChart(TCustomAxisPanel* value)
{
    // Must precede the base call and the new hook: hooked_ still names the old chart here. Setting
    // the same chart again therefore leaves one hook, not two.
    Unhook();
    TDuvScrollBar::SetParentChart(value);
    if (TCustomChart* chart = Chart()) {
        hooked_ = chart;
        chart->Legend()->ExtraSizeHooks.Add(this, [this](TCustomChartLegend*, int& size) { AddLegendSpace(size); });
        assert(chart->Legend()->ExtraSizeHooks.Contains(this));
    }
}

void TLegendScrollBar::ForgetAxis(const TChartAxis* axis)
{
    // For a real axis there is nothing to forget. With none, the reference is dropped without
    // calling Remove, because the legend holding the hook is going too.
    if (axis) return;
    hooked_ = nullptr;
}

std::string TLegendScrollBar::GetDescription() const { return DuvMsgToolLegendScrollbar; }
std::string TLegendScrollBar::GetSummary() const { return DuvMsgToolLegendScrollbarSummary; }

namespace {
int LegendScrollBarStarts = 0;
}

void DuvLegendScrollBarInitialization()
{
    if (LegendScrollBarStarts++ > 0) return;
    RegisterToolClasses({&TLegendScrollBar::StaticClass()});
}

void DuvLegendScrollBarFinalization()
{
    // Only the finalization matching the first start unregisters the class, and a surplus one does
    // nothing, so the count cannot fall below 0.
    if (LegendScrollBarStarts == 0 || --LegendScrollBarStarts > 0) return;
    UnregisterToolClasses({&TLegendScrollBar::StaticClass()});
}
