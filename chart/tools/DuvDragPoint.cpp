/*
 * Turns mouse events into value changes on one series. HandleMouseEvent sends a press to Press,
 * which stores the hit point in index_. Moves go to MoveTo while that index is set, and the
 * release clears it. Events let handlers refuse the start, follow each move and learn of the end.
 */
#include "chart/tools/DuvDragPoint.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/SeriesPointDrag.h"
#include "platform/core/ScopeGuard.h"
#include "chart/tools/DuvToolUnitStart.h"

namespace {

// An axis of no range cannot turn a pixel into a value: it is widened by a hair first.
void WidenZeroRange(TChartAxis* axis)
{
    // Equal limits of 0 and 0, for example, become 0 and 1e-13.
    if (!axis || axis->Maximum() != axis->Minimum()) return;
    axis->SetAutomaticMaximum(false);
    axis->SetMaximum(axis->Maximum() + 0.1 * 1e-12);
    // The next move may come before the next drawing.
    axis->UpdateInternalRange();
}

int DragPointStarts = 0;

}  // namespace

TDragPointTool::TDragPointTool(TComponent* owner) : TDuvCustomToolSeries(owner) {}

TDragPointTool::~TDragPointTool() { SetParentChart(nullptr); }

void TDragPointTool::DeclareProperties(TPropertyDeclarer<TDragPointTool>& p)
{
    using T = TDragPointTool;
    p.Enum("DragStyle", &T::DragStyle, &T::SetDragStyle).Default(dsBoth);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Event("OnDragPoint", &T::OnDragPoint);
    p.Event("OnEndDrag", &T::OnEndDrag);
    p.Event("OnStartDrag", &T::OnStartDrag);
}

TEventReply TDragPointTool::Press(int x, int y)
{
    index_ = Series()->PointAtScreen(x, y);
    if (index_ == -1) return TEventReply::PassOn;
    // With no handler to ask, a hit on a point always starts the drag and keeps the press from the
    // chart.
    if (!OnStartDrag) return TEventReply::CancelChart;
    bool start = true;
    OnStartDrag(this, index_, start);
    if (start) return TEventReply::CancelChart;
    // Refused: the press stays the chart's (zoom, panning).
    index_ = -1;
    return TEventReply::PassOn;
}

void TDragPointTool::MoveTo(int x, int y)
{
    TCustomChartSeries* series = Series();
    const bool moveX = dragStyle_ != dsY, moveY = dragStyle_ != dsX;
    // The flags are passed swapped: dsX gives moveX true and moveY false, so the series receives
    // false, then true.
    if (auto* own = dynamic_cast<ISeriesPointDrag*>(series)) {
        // Across a polar chart x turns the angle and y the radius.
        own->DragPoint(x, y, moveY, moveX, index_);
    } else if (auto* values = dynamic_cast<TChartSeries*>(series)) {
        values->SuspendUpdates();
        // The guard resumes updates when this branch ends, even by an exception, and so before
        // OnDragPoint runs.
        const TScopeGuard resume([values] { values->ResumeUpdates(); });
        if (moveX) {
            TChartAxis* axis = GetHorizAxis();
            WidenZeroRange(axis);
            if (axis) values->SetXValue(index_, axis->CalcPosPoint(x));
        }
        if (moveY) {
            TChartAxis* axis = GetVertAxis();
            WidenZeroRange(axis);
            if (axis) values->SetYValue(index_, axis->CalcPosPoint(y));
        }
    }
    if (OnDragPoint) OnDragPoint(this, index_);
}

TEventReply TDragPointTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    // Dropping the index here keeps a series assigned later from being dragged by an old press.
    // OnEndDrag does not fire in this case.
    if (!Series()) {
        index_ = -1;
        return TEventReply::PassOn;
    }
    switch (kind) {
    case TMouseEventKind::Down: return Press(x, y);
    case TMouseEventKind::Move:
        // The index comes from an earlier press; the series may have lost points since.
        if (index_ != -1 && index_ < Series()->GetPointCount()) MoveTo(x, y);
        break;
    case TMouseEventKind::Up:
        if (index_ == -1) break;
        {
            const int index = index_;
            // Cleared before the event, so the handler reads -1 from DraggedIndex and gets the
            // released point only as its argument.
            index_ = -1;
            if (OnEndDrag) OnEndDrag(this, index);
        }
        break;
    }
    return TEventReply::PassOn;
}

std::string TDragPointTool::GetDescription() const { return DuvMsgToolDragPoint; }
std::string TDragPointTool::GetSummary() const { return DuvMsgToolDragPointSummary; }

// Start and stop share one counter and name the same class, so change both lists together.
void DuvDragPointInitialization() { StartToolUnit(DragPointStarts, {&TDragPointTool::StaticClass()}); }

void DuvDragPointFinalization() { StopToolUnit(DragPointStarts, {&TDragPointTool::StaticClass()}); }
