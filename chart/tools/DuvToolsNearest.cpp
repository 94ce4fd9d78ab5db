/*
 * Finds the point of a series nearest to the mouse and marks it in the chart. A mouse move stores
 * the point's index and the mouse place, then asks for the mark's layer to be painted again; the
 * drawing happens later, from those stored values. The mark is drawn in one of two places, never
 * in both: by the overlay painter, or after the chart's own drawing when FullRepaint is on or the
 * series draws the point itself. A hint with the point's text can follow the same move.
 */
#include "chart/tools/DuvToolsNearest.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/Series.h"
#include "platform/core/ScopeGuard.h"

namespace {

// Farther than any chart: such a point is never found.
constexpr int NoDistance = 10000;

// The depth pixel of the point: of its Z value on the depth axis for series with a "Z" list.
int PointDepth(TCustomChartSeries& series, const TChartValueList* zList, int index)
{
    // Without a chart or a depth axis there is nothing to convert a Z value with, so the series'
    // start depth serves here too.
    TCustomAxisPanel* chart = series.ParentChart();
    if (zList && chart && chart->DepthAxis()) return chart->DepthAxis()->CalcPosValue(zList->GetValueAt(index));
    return series.StartZ;
}

// The series' "Z" list; none when it has no list of that name.
const TChartValueList* ZListOf(const TCustomChartSeries& series)
{
    // The name is compared again, so a list found under another name does not count as depth
    // values.
    const TChartValueList* list = series.FindValueList("Z");
    return list && (list->Name() == "Z" || list->Name() == "z") ? list : nullptr;
}

// The cap comes before the cast, so a huge distance cannot overflow int. A point 3 across and 4
// down gives 5; one 20000 pixels away gives 10000, which is not below the search's starting value
// and so is not taken.
int DistancePixels(double distance)
{
    // Halves to even, as everywhere else in the charts.
    return static_cast<int>(std::nearbyint(std::min(distance, static_cast<double>(NoDistance))));
}

}  // namespace

int NearestPointIndex(TCustomChartSeries& series, int x, int y, int maximum, bool includeNulls)
{
    // A direct hit wins at once, whatever maximum and includeNulls say; only without one are the
    // visible points measured.
    const int hit = series.PointAtScreen(x, y);
    if (hit != -1) return hit;
    const int count = series.PointCount();
    TCustomAxisPanel* chart = series.ParentChart();
    if (count == 0 || !chart) return -1;
    // The visible range is worked out before its two indexes are read. The clamps keep the loop
    // inside the point list, and when last lies below first the loop does not run and the answer
    // is -1.
    series.CalcFirstLastVisible();
    const int first = std::max(0, series.FirstVisibleIndex);
    const int last = std::min(series.LastVisibleIndex, count - 1);
    const TChartValueList* zList = ZListOf(series);
    const TRect& r = chart->ChartRect;
    int best = -1, smallest = NoDistance;
    for (int i = first; i <= last; ++i) {
        if (!includeNulls && series.IsNullPoint(i)) continue;
        TPoint p{series.GetPointScreenX(i), series.GetPointScreenY(i)};
        if (zList) {
            chart->Canvas().Project(p.X, p.Y, PointDepth(series, zList, i), p);
        } else if (p.X < r.Left || p.X > r.Right || p.Y < r.Top || p.Y > r.Bottom) {
            continue;
        }
        const double dx = static_cast<double>(x) - p.X, dy = static_cast<double>(y) - p.Y;
        const int d = DistancePixels(std::sqrt(dx * dx + dy * dy));
        // With maximum 6 and distances 7, 5, 5 at indexes 0, 1, 2, the 7 fails the limit, the
        // first 5 is taken and the second is not smaller, so index 1 is returned.
        if ((maximum == 0 || d < maximum) && d < smallest) {
            smallest = d;
            best = i;
        }
    }
    return best;
}

// ---------------------------------------------------------------- the tool

TNearestTool::TNearestTool(TComponent* owner)
    : TDuvCustomToolSeries(owner), linePen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); }))
{
    // A clear brush keeps the figure from covering the point it surrounds.
    Brush().SetStyle(bsClear);
    TDuvPen& pen = Pen();
    pen.InitWidth(3);
    pen.SetStyle(psDot);
    pen.SetColor(clWhite);
}

// The tool leaves the chart while markPainter_ still exists, so the panel is not left with a
// painter whose owner is gone.
TNearestTool::~TNearestTool() { SetParentChart(nullptr); }

// The defaults of the plain fields repeat their initial values in the class; change both together.
void TNearestTool::DeclareProperties(TPropertyDeclarer<TNearestTool>& p)
{
    using T = TNearestTool;
    using E = TCustomChartElement;
    p.Object("Brush", &E::Brush, &E::SetBrush);
    p.Integer("Distance", &T::Distance, &T::SetDistance).Default(0);
    p.Boolean("DrawLine", &T::DrawLine, &T::SetDrawLine).Default(true);
    p.Boolean("FullRepaint", &T::FullRepaint, &T::SetFullRepaint).Default(true);
    p.Boolean("Hint", &T::Hint, &T::SetHint).Default(false);
    p.Enum("HintStyle", &T::HintStyle, &T::SetHintStyle).Default(smsLabelValue);
    p.Object("LinePen", &T::GetLinePen, &T::SetLinePen);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Integer("Size", &T::Size, &T::SetSize).Default(20);
    p.Enum("Style", &T::Style, &T::SetStyle).Default(hsCircle);
    p.Event("OnChange", &T::OnChange);
    p.Event("OnGetHint", &T::OnGetHint);
}

bool TNearestTool::DrawLine() const { return linePen_->Visible(); }
void TNearestTool::SetDrawLine(bool value) { linePen_->SetVisible(value); }
void TNearestTool::SetLinePen(const TDuvPen* value) { linePen_->Assign(value); }

void TNearestTool::SetStyle(TNearestToolStyle value)
{
    if (style_ == value) return;
    style_ = value;
    RequestRepaint();
}

void TNearestTool::DrawMark(bool inverted)
{
    TCustomChartSeries* series = Series();
    TCustomAxisPanel* chart = ParentChart();
    // The index dates from an earlier mouse move; since then the series may have lost points or
    // been switched off.
    if (!series || !chart || !series->Active() || point_ == -1 || point_ >= series->PointCount()) return;
    TCanvas3D& canvas = chart->Canvas();
    auto usePen = [&](TDuvPen& pen) {
        if (inverted) chart->ApplyInvertingPen(pen);
        else canvas.AssignPenColor(pen, pen.Color());
    };
    // The inverting pens leave the canvas in their mode; the next drawing copies again.
    const TScopeGuard copyMode([&canvas, inverted] {
        if (!inverted) return;
        canvas.Pen().SetMode(pmCopy);
        canvas.ApplyPen();
    });
    const int x = series->GetPointScreenX(point_), y = series->GetPointScreenY(point_);
    const int z = PointDepth(*series, ZListOf(*series), point_);
    const bool is3D = chart->View3D();
    if (style_ != hsNone && style_ != hsSeries) {
        usePen(Pen());
        // Size counts from the centre outwards: 20 around (100, 50) gives a box from (80, 30) to
        // (120, 70).
        const TRect r{x - size_, y - size_, x + size_, y + size_};
        chart->ApplyBrush(Brush().Color(), Brush(), clNone);
        canvas.SetBackMode(TRANSPARENT);
        switch (style_) {
        case hsCircle:
            if (is3D) canvas.EllipseWithZ(r.Left, r.Top, r.Right, r.Bottom, z);
            else canvas.EllipseRect(r);
            break;
        case hsRectangle:
            if (is3D) canvas.RectangleWithZ(r, z);
            else canvas.RectangleRect(r);
            break;
        case hsDiamond: {
            const TPoint top{x, r.Top}, right{r.Right, y}, bottom{x, r.Bottom}, left{r.Left, y};
            if (is3D) canvas.PlaneFour3D(top, right, bottom, left, z);
            else canvas.Polygon({top, right, bottom, left});
            break;
        }
        default: break;
        }
    } else if (style_ == hsSeries) {
        // The series draws the point in the tool's pen; its own pen comes back whatever happens,
        // and the swap does not repaint the chart.
        const TRepaintHold hold(chart);
        TDuvPen saved;
        saved.Assign(&series->Pen());
        // Locals go in reverse order: the series' pen is restored first, while its saved copy
        // still exists and the repaint hold still stands.
        const TScopeGuard restore([series, &saved] { series->Pen().Assign(&saved); });
        series->Pen().Assign(&Pen());
        if (auto* lines = dynamic_cast<TCustomSeries*>(series)) lines->DrawPointAlone(point_);
        else series->DrawPoint(point_);
    }
    if (!linePen_->Visible()) return;
    usePen(*linePen_);
    if (is3D) {
        canvas.LineWithZ(mouse_.X, mouse_.Y, x, y, z);
    } else {
        canvas.MoveTo(mouse_.X, mouse_.Y);
        canvas.LineTo(x, y);
    }
}

TEventReply TNearestTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    TCustomChartSeries* series = Series();
    TCustomAxisPanel* chart = ParentChart();
    if (kind != TMouseEventKind::Move || !series || !chart) return TEventReply::PassOn;
    // Index and mouse place are both stored before OnChange, so its handler reads the new values.
    // The event comes with every handled move, even when the index stays the same.
    point_ = NearestPointIndex(*series, x, y, distance_, false);
    mouse_ = {x, y};
    if (OnChange) OnChange(this);
    // Only the mark's layer is drawn again (after OnChange, which may change the chart).
    chart->RepaintLayer(MarkLayer());
    if (!hint_) return TEventReply::PassOn;
    // The mark font comes from a TChartSeries; for another kind of series, or with no point found,
    // the hint is cleared.
    auto* marked = dynamic_cast<TChartSeries*>(series);
    if (point_ == -1 || !marked)
        HidePointHint(chart);
    else
        ShowPointHint(*marked, point_, hintStyle_, *marked->Marks().Font(), Brush().Color(), this, OnGetHint, {x, y});
    return TEventReply::PassOn;
}

void TNearestTool::HandleChartEvent(TChartEventCode code)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    if (code == TChartEventCode::AfterDraw) {
        // The overlay case is left to PaintMark. Here the pens invert only without FullRepaint,
        // which means the series' own look, and only when the canvas can draw direct.
        if (!MarkOnOverlay()) DrawMark(!fullRepaint_ && chart->Canvas().CanDrawDirect());
        return;
    }
    if (code != TChartEventCode::MouseLeave || point_ == -1) return;
    // The index is cleared before the repaint, so DrawMark finds nothing to draw and the old mark
    // disappears.
    point_ = -1;
    chart->RepaintLayer(MarkLayer());
}

void TNearestTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomToolSeries::SetParentChart(value);
    markPainter_.Join(HasState(csDestroying) ? nullptr : value, TPanelLayer::Overlay);
}

void TNearestTool::PaintMark()
{
    TCustomAxisPanel* chart = ParentChart();
    // The painter stays joined whatever the style, so the place of the mark is tested at each
    // paint; without that, a mark on the live layer would be drawn a second time here.
    if (Active() && chart && MarkOnOverlay()) DrawMark(chart->Canvas().CanDrawDirect());
}

std::string TNearestTool::GetDescription() const { return DuvMsgToolNearestPoint; }
std::string TNearestTool::GetSummary() const { return DuvMsgToolNearestPointSummary; }

