/*
 * Turns mouse events into changes of a Gantt series' start and end values. A press picks a bar and
 * the part held, each move shifts that part by the distance since the previous event, and the
 * release lets go. bar_, part_ and previous_ carry the drag between events, with bar_ at -1
 * meaning that nothing is held and moves only set the cursor. Pixels become axis values through
 * the series' horizontal axis, so every path first needs a series that has its axes.
 */
#include "chart/tools/DuvGanttTool.h"

#include <cstdlib>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/GanttCh.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/tools/DuvToolUnitStart.h"

namespace {

int GanttToolStarts = 0;

}  // namespace

TGanttBarGeometry GanttBarGeometry(TGanttSeries& series, int index)
{
    TGanttBarGeometry bar;
    bar.Row = series.VertAxisObject()->CalcPosValue(series.YValues()->GetValueAt(index));
    // The half is a whole number and OnRow includes both edges: a size of 8 gives 4, so the row
    // accepts nine pixels, from Row - 4 to Row + 4.
    bar.HalfHeight = series.Pointer().VertSize() / 2;
    bar.Start = series.HorizAxisObject()->CalcPosValue(series.StartValues()->GetValueAt(index));
    bar.End = series.HorizAxisObject()->CalcPosValue(series.EndValues()->GetValueAt(index));
    return bar;
}

TGanttTool::TGanttTool(TComponent* owner) : TDuvCustomToolSeries(owner) {}

TGanttTool::~TGanttTool() { SetParentChart(nullptr); }

void TGanttTool::DeclareProperties(TPropertyDeclarer<TGanttTool>& p)
{
    using T = TGanttTool;
    p.Boolean("AllowDrag", &T::AllowDrag, &T::SetAllowDrag).Default(true);
    p.Boolean("AllowResize", &T::AllowResize, &T::SetAllowResize).Default(true);
    p.Integer("CursorDrag", &T::CursorDrag, &T::SetCursorDrag).Default(crHandPoint);
    p.Integer("CursorResize", &T::CursorResize, &T::SetCursorResize).Default(crSizeWE);
    p.Integer("MinPixels", &T::MinPixels, &T::SetMinPixels).Default(5);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Event("OnDragBar", &T::OnDragBar);
    p.Event("OnResizeBar", &T::OnResizeBar);
}

// Yields null for a series of another kind too, and callers then treat the tool as having nothing
// to move.
TGanttSeries* TGanttTool::Gantt() const
{
    auto* gantt = dynamic_cast<TGanttSeries*>(Series());
    // A Gantt series off any chart has no axes to measure with.
    return gantt && gantt->ParentChart() && gantt->HorizAxisObject() && gantt->VertAxisObject() ? gantt : nullptr;
}

int TGanttTool::EndAt(int x, int y, TGanttToolBarPart& part)
{
    TGanttSeries* gantt = Gantt();
    if (!gantt) return -1;
    for (int i = 0; i < gantt->PointCount(); ++i) {
        const TGanttBarGeometry bar = GanttBarGeometry(*gantt, i);
        if (!bar.OnRow(y)) continue;
        // The comparison is strict, so with MinPixels 5 a distance of 4 hits and 5 misses, and 0
        // never hits. The start is tested first and wins on a short bar: with ends at 100 and 106,
        // x = 103 takes the start. part is left unchanged when nothing is hit.
        if (std::abs(x - bar.Start) < minPixels_) {
            part = pbStart;
            return i;
        }
        if (std::abs(x - bar.End) < minPixels_) {
            part = pbEnd;
            return i;
        }
    }
    return -1;
}

TEventReply TGanttTool::Press(TGanttSeries& gantt, int x, int y)
{
    bar_ = -1;
    // Stored in axis units as the base for the first move's delta; MoveBar relies on a press
    // having set it.
    previous_ = gantt.HorizAxisObject()->CalcPosPoint(x);
    if (allowResize_) bar_ = EndAt(x, y, part_);
    // The body is tried only when no end was taken, so a press near an end resizes the bar even
    // where the body is under the mouse as well.
    if (bar_ == -1 && allowDrag_) {
        bar_ = gantt.PointAtScreen(x, y);
        part_ = pbAll;
    }
    // A taken bar keeps the press from the chart: a bar dragged down and right would zoom it too.
    return bar_ == -1 ? TEventReply::PassOn : TEventReply::CancelChart;
}

// Runs only while no bar is held. Off every bar it leaves the chart's cursor alone and passes the
// move on. Which end was found does not matter here, as both use the same cursor.
TEventReply TGanttTool::Hover(TGanttSeries& gantt, int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return TEventReply::PassOn;
    TEventReply reply = TEventReply::PassOn;
    TGanttToolBarPart part = pbAll;
    if (allowResize_ && EndAt(x, y, part) != -1) {
        chart->SetCursor(cursorResize_);
        reply = TEventReply::CancelChart;
    }
    if (allowDrag_ && gantt.PointAtScreen(x, y) != -1) {
        chart->SetCursor(cursorDrag_);
        reply = TEventReply::CancelChart;
    }
    return reply;
}

void TGanttTool::MoveBar(TGanttSeries& gantt, int x)
{
    TChartValueList& starts = *gantt.StartValues();
    TChartValueList& ends = *gantt.EndValues();
    const double value = gantt.HorizAxisObject()->CalcPosPoint(x);
    const double delta = value - previous_;
    const double start = starts.GetValueAt(bar_), end = ends.GetValueAt(bar_);
    // Through the lists' own setter: it marks them changed, so their extent is taken again.
    switch (part_) {
    // An end dragged past the other stops on it: for a bar from 10 to 14, moving the start by 6
    // gives 14, not 16, and moving the end by -6 gives 10, not 8. A whole bar needs no limit,
    // since both values shift by the same delta.
    case pbStart: starts.SetValueAt(bar_, std::min(start + delta, end)); break;
    case pbAll:
        starts.SetValueAt(bar_, start + delta);
        ends.SetValueAt(bar_, end + delta);
        break;
    case pbEnd: ends.SetValueAt(bar_, std::max(end + delta, start)); break;
    }
    // The events come after the values are stored, so a handler reads the bar's new position.
    if (part_ == pbAll) {
        if (OnDragBar) OnDragBar(this, bar_);
    } else if (OnResizeBar) {
        OnResizeBar(this, bar_, part_);
    }
    // Makes the next delta cover only the new step: a press at 20 followed by moves to 23 and 25
    // adds 3 and then 2.
    previous_ = value;
    gantt.RequestRepaint();
}

TEventReply TGanttTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    TGanttSeries* gantt = Gantt();
    if (!gantt) {
        // Without this, a drag begun on a series that has since gone would resume with an old
        // index once a series is set again.
        bar_ = -1;
        return TEventReply::PassOn;
    }
    switch (kind) {
    case TMouseEventKind::Down: return Press(*gantt, x, y);
    case TMouseEventKind::Move:
        if (bar_ == -1) return Hover(*gantt, x, y);
        // The bar may have gone since the press.
        if (bar_ >= gantt->PointCount()) {
            bar_ = -1;
            return TEventReply::PassOn;
        }
        MoveBar(*gantt, x);
        return TEventReply::CancelChart;
    case TMouseEventKind::Up:
        // A release is kept from the chart only if this tool had taken the press that began it.
        if (bar_ == -1) return TEventReply::PassOn;
        bar_ = -1;
        return TEventReply::CancelChart;
    }
    return TEventReply::PassOn;
}

std::string TGanttTool::GetDescription() const { return DuvMsgToolGanttDrag; }
std::string TGanttTool::GetSummary() const { return DuvMsgToolGanttDragSummary; }

void DuvGanttToolInitialization() { StartToolUnit(GanttToolStarts, {&TGanttTool::StaticClass()}); }

void DuvGanttToolFinalization() { StopToolUnit(GanttToolStarts, {&TGanttTool::StaticClass()}); }
