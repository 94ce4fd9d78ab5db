/*
 * Draws arrowheads at one or both ends of a chart axis and scrolls the axis when an arrow is
 * pressed. Painting happens on the chart's AfterDraw event, and mouse events are hit-tested
 * against the same pixel ends, so both depend on the same position, length and head width
 * settings. A press turns a percentage of the visible range into an offset, which goes through the
 * chart's scroll check, then to the axis, and then to its opposite axis when a series is tied to
 * both.
 */
#include "chart/tools/DuvAxisArrowTool.h"

#include <algorithm>
#include <cstdlib>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/tools/DuvArrowTool.h"

// One series on this axis that is set to both axes of its direction is enough. When the result is
// false, paired is null.
bool FindPairedAxis(const TChartAxis* axis, TChartAxis*& paired)
{
    paired = nullptr;
    TCustomAxisPanel* chart = axis ? axis->ParentChart() : nullptr;
    if (!chart) return false;
    bool found = false;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        const TCustomChartSeries* series = chart->GetSeries(i);
        if (!series->UsesAxis(axis)) continue;
        if (axis->Horizontal() ? series->HorizAxis() == aBothHorizAxis : series->VertAxis() == aBothVertAxis)
            found = true;
    }
    if (!found) return false;
    if (axis->Horizontal()) paired = axis == chart->TopAxis() ? chart->BottomAxis() : chart->TopAxis();
    else paired = axis == chart->LeftAxis() ? chart->RightAxis() : chart->LeftAxis();
    return true;
}

TAxisArrowTool::TAxisArrowTool(TComponent* owner) : TDuvCustomToolAxis(owner) {}

TAxisArrowTool::~TAxisArrowTool() { SetParentChart(nullptr); }

void TAxisArrowTool::DeclareProperties(TPropertyDeclarer<TAxisArrowTool>& p)
{
    using A = TAxisArrowTool;
    using E = TCustomChartElement;
    p.Object("Brush", &E::Brush, &E::SetBrush);
    p.Integer("HeadWidth", &A::HeadWidth, &A::SetHeadWidth).Default(8);
    p.Integer("Length", &A::Length, &A::SetLength).Default(16);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Enum("Position", &A::Position, &A::SetPosition).Default(aaBoth);
    p.Boolean("ScrollInverted", &A::ScrollInverted, &A::SetScrollInverted).Default(false);
    p.Integer("ScrollPercent", &A::ScrollPercent, &A::SetScrollPercent).Default(10);
    p.Integer("SizePercent", &A::SizePercent, &A::SetSizePercent).Default(50);
    p.Event("OnClick", &A::OnClick);
}

std::string TAxisArrowTool::GetDescription() const { return DuvMsgToolAxisArrows; }
std::string TAxisArrowTool::GetSummary() const { return DuvMsgToolAxisArrowsSummary; }

void TAxisArrowTool::SetPosition(TAxisArrowToolPosition value)
{
    if (position_ == value) return;
    position_ = value;
    RequestRepaint();
}

// The sign of length sets the direction: the tip sits at position and the tail at position +
// length. With length 16, a start at 100 has its tail at 116, and an end at 300, drawn with -16,
// at 284. The caller has already checked axis and chart.
void TAxisArrowTool::DrawArrow(int position, int length, int z)
{
    const TChartAxis& axis = *Axis();
    const int across = axis.AxisPos;
    const TPoint tail = axis.Horizontal() ? TPoint{position + length, across} : TPoint{across, position + length};
    const TPoint tip = axis.Horizontal() ? TPoint{position, across} : TPoint{across, position};
    ParentChart()->Canvas().Arrow3D(true, tail, tip, headWidth_, headWidth_, z - ToolArrowHalfDepth,
                                    z + ToolArrowHalfDepth, sizePercent_);
}

void TAxisArrowTool::HandleChartEvent(TChartEventCode code)
{
    if (code != TChartEventCode::AfterDraw || !Axis() || !ParentChart()) return;
    TCustomAxisPanel& chart = *ParentChart();
    TCanvas3D& canvas = chart.Canvas();
    canvas.AssignBrush(Brush());
    canvas.AssignPen(Pen());
    const int z = chart.View3D() && Axis()->OtherSide() ? chart.DepthWidth : 0;
    if (position_ == aaStart || position_ == aaBoth) DrawArrow(Axis()->PixelStart, length_, z);
    if (position_ == aaEnd || position_ == aaBoth) DrawArrow(Axis()->PixelEnd, -length_, z);
}

// Answers 0 for the start arrow, 1 for the end arrow and -1 for neither; where the two overlap,
// the start wins. Bounds are exclusive: a start at 100 with length 16 is hit from 101 to 115.
int TAxisArrowTool::ArrowAt(int x, int y) const
{
    const TChartAxis* axis = Axis();
    if (!axis) return -1;
    const int along = axis->Horizontal() ? x : y;
    const int across = axis->Horizontal() ? y : x;
    // A head width of 8 accepts up to 3 pixels either side of the axis line; the minimum of 3
    // keeps thin arrows clickable.
    const int tolerance = std::max(3, headWidth_ / 2);
    if (std::abs(across - axis->AxisPos) >= tolerance) return -1;
    const int s = axis->PixelStart, e = axis->PixelEnd;
    if ((position_ == aaStart || position_ == aaBoth) && s < along && along < s + length_) return 0;
    if ((position_ == aaEnd || position_ == aaBoth) && e - length_ < along && along < e) return 1;
    return -1;
}

void TAxisArrowTool::ScrollAxis(double offset)
{
    TChartAxis& axis = *Axis();
    auto* chart = dynamic_cast<TCustomChart*>(ParentChart());
    const double oldMinimum = axis.Minimum(), oldMaximum = axis.Maximum();
    double minimum = oldMinimum + offset, maximum = oldMaximum + offset;
    // A refusal returns before the scales are saved, so nothing has changed.
    if (chart && !chart->AllowScroll(&axis, minimum, maximum)) return;
    if (chart) chart->SaveScalesOnce();
    // The handler may keep the axis inside limits of its own; the pair moves as far as the axis.
    double moved = offset;
    // Exact comparison works here because the same sums are computed again; a difference means the
    // handler changed the limits.
    if (minimum == oldMinimum + offset && maximum == oldMaximum + offset) {
        axis.ScrollBy(offset, false);
    } else {
        axis.SetRange(minimum, maximum);
        // Read back from the axis: if 0..100 with offset 10 was limited to 5..105, the pair moves
        // by 5.
        moved = axis.Minimum() - oldMinimum;
    }
    TChartAxis* paired = nullptr;
    if (FindPairedAxis(&axis, paired) && paired && moved != 0) paired->ScrollBy(moved, false);
    if (chart && chart->OnScroll) chart->OnScroll(chart);
}

TEventReply TAxisArrowTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    TChartAxis* axis = Axis();
    if (!axis || !axis->Visible() || !ParentChart()) return TEventReply::PassOn;
    if (kind == TMouseEventKind::Move) {
        if (ArrowAt(x, y) == -1) return TEventReply::PassOn;
        ParentChart()->SetCursor(crHandPoint);
        return TEventReply::CancelChart;
    }
    if (kind != TMouseEventKind::Down || scrollPercent_ == 0) return TEventReply::PassOn;
    const int part = ArrowAt(x, y);
    if (part == -1) return TEventReply::PassOn;
    // A range of 0..200 at 10 percent gives 20: the start arrow moves it to 20..220, the end arrow
    // to -20..180, and inversion swaps them.
    double delta = (axis->Maximum() - axis->Minimum()) * scrollPercent_ / 100.0;
    if (scrollInverted_) delta = -delta;
    ScrollAxis(part == 0 ? delta : -delta);
    if (OnClick) OnClick(this, part == 0);
    return TEventReply::CancelChart;
}
