/*
 * Scrolls an axis by dragging on it. A press records the axis under the pointer and the position;
 * each later move turns the distance from the last position into a shift of that axis's range,
 * then shifts the parallel axes that share a series with it. The release forgets the axis, and
 * without a pressed axis a move only sets the cursor.
 */
#include "chart/tools/DuvToolsAxisScroll.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/ui/Controls.h"

TAxisScrollTool::TAxisScrollTool(TComponent* owner) : TDuvCustomToolAxis(owner) {}

TAxisScrollTool::~TAxisScrollTool() { SetParentChart(nullptr); }

void TAxisScrollTool::DeclareProperties(TPropertyDeclarer<TAxisScrollTool>& p)
{
    using A = TAxisScrollTool;
    p.Enum("Limit", &A::Limit, &A::SetLimit).Default(slNone);
    p.Boolean("ScrollInverted", &A::ScrollInverted, &A::SetScrollInverted).Default(false);
}

TChartAxis* TAxisScrollTool::AxisAt(int x, int y) const
{
    if (Axis() && Axis()->Visible() && Axis()->HitTest(x, y)) return Axis();
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return nullptr;
    const TChartAxes& axes = chart->AxesList();
    for (int i = 0; i < axes.Count(); ++i) {
        TChartAxis* axis = axes.GetAxis(i);
        if (axis->Visible() && axis->HitTest(x, y)) return axis;
    }
    return nullptr;
}

void TAxisScrollTool::ScrollAxis(TChartAxis* axis, int pixels)
{
    const int length = axis->PixelSize;
    if (length == 0) return;
    // The distance is scaled by the axis's own range: on a 200 pixel axis from 0 to 50, 20 pixels
    // give 50 * 20 / 200 = 5. The test above keeps the division from a length of zero.
    const double delta = (axis->Maximum() - axis->Minimum()) * pixels / length;
    auto* chart = dynamic_cast<TCustomChart*>(ParentChart());
    if (chart && chart->AsksAllowScroll()) {
        double minimum = axis->Minimum() + delta, maximum = axis->Maximum() + delta;
        // The axis being moved, so that a handler can tell which of the shared axes it is asked about.
        if (!chart->AllowScroll(axis, minimum, maximum)) return;
    }
    // Only the end towards which the axis moves is checked: a positive delta looks at slMaximum, a
    // negative one at slMinimum, and slBoth covers either.
    const bool check = delta > 0 ? limit_ == slMaximum || limit_ == slBoth : limit_ == slMinimum || limit_ == slBoth;
    TCustomAxisPanel* panel = ParentChart();
    if (panel) panel->SaveScalesOnce();
    axis->ScrollBy(delta, check);
    if (panel && panel->OnScroll) panel->OnScroll(panel);
}

TEventReply TAxisScrollTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !Active()) return TEventReply::PassOn;
    switch (kind) {
    case TMouseEventKind::Down:
        dragged_ = AxisAt(x, y);
        lastX_ = x;
        lastY_ = y;
        return dragged_ ? TEventReply::CancelChart : TEventReply::PassOn;
    case TMouseEventKind::Move: {
        if (!dragged_) {
            if (!AxisAt(x, y)) return TEventReply::PassOn;
            chart->SetCursor(crHandPoint);
            return TEventReply::CancelChart;
        }
        const bool horizontal = dragged_->Horizontal();
        int d = horizontal ? lastX_ - x : lastY_ - y;
        if (dragged_->Inverted()) d = -d;
        // Flips a horizontal axis when ScrollInverted is set and a vertical one when it is not,
        // since screen y grows downwards. Dragging a plain vertical axis down by 10 gives -10,
        // turned into 10, which raises its range.
        if (horizontal == scrollInverted_) d = -d;
        TChartAxis* dragged = dragged_;
        ScrollAxis(dragged, d);
        const TChartAxes& axes = chart->AxesList();
        for (int i = 0; i < axes.Count(); ++i) {
            TChartAxis* other = axes.GetAxis(i);
            if (other == dragged || other->IsDepthAxis || other->Horizontal() != horizontal) continue;
            for (int s = 0; s < chart->CountSeries(); ++s) {
                TCustomChartSeries* series = chart->GetSeries(s);
                if (chart->SeriesUsesAxis(series, dragged) && chart->SeriesUsesAxis(series, other)) {
                    ScrollAxis(other, d);
                    // One shared series is enough; without the break an axis sharing two series
                    // would scroll twice for one move.
                    break;
                }
            }
        }
        lastX_ = x;
        lastY_ = y;
        return TEventReply::CancelChart;
    }
    case TMouseEventKind::Up: dragged_ = nullptr; return TEventReply::PassOn;
    }
    return TEventReply::PassOn;
}

void TAxisScrollTool::ForgetAxis(const TChartAxis* axis)
{
    // Null forgets whichever axis is being dragged.
    if (!axis || axis == dragged_) dragged_ = nullptr;
}

std::string TAxisScrollTool::GetDescription() const { return DuvMsgToolAxisScroll; }
std::string TAxisScrollTool::GetSummary() const { return DuvMsgToolAxisScrollSummary; }

