/*
 * Draws tasks as horizontal bars from a start to an end value, with optional lines leading from a
 * task to the one that follows it. The start is the point's X; the end and the index of the next
 * task sit in two further lists under the same point index. Those two values are left as pending
 * values before a point is added, and adding the point stores them. Drawing a point paints its
 * bar, then its connector, then a callout at the linked task. Because links are point indices, the
 * order of the points must not change.
 */
#include "chart/series/GanttCh.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/series/RuRazaziMarks.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {
// Screen coordinates handed to the canvas stay within this range; a task end beyond it lies off
// the chart and is drawn at its edge.
int ScreenRange(int pixel) { return std::clamp(pixel, -32767, 32767); }
}  // namespace

TGanttSeries::TGanttSeries(TComponent* owner)
    : TPointSeries(owner),
      endValues_(new TChartValueList(this, DuvMsgValuesGanttEnd)),
      nextTask_(new TChartValueList(this, DuvMsgValuesGanttNextTask))
{
    // -1 means no next task; it fails the range test in DrawConnector, so no line is drawn.
    nextTask_->PendingValue = -1;
    MakeHorizontal();
    XValues()->SetName(DuvMsgValuesGanttStart);
    XValues()->SetDateTimeDefault(true);
    endValues_->SetDateTimeDefault(true);
    // Sorting the tasks by start would leave NextTask naming other tasks than it did.
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loNone);
    InitClickableLine(false);
    // With unsorted starts the visible points do not form one run of indices, and a task that
    // starts before the visible range can still reach into it.
    ComputeVisiblePoints = false;
    InitColorEachPoint(true);
    Pointer().SetStyle(psRectangle);
}

TGanttSeries::~TGanttSeries() = default;

void TGanttSeries::DeclareProperties(TPropertyDeclarer<TGanttSeries>& p)
{
    using G = TGanttSeries;
    p.Object("Callout", &G::Callout, &G::SetCallout).Peek(&G::PeekCallout);
    p.Object("ConnectingPen", [](const G& s) { return &s.ConnectingPen(); }, &G::SetConnectingPen);
    p.Object("EndValues", &G::EndValues, &G::SetEndValues);
    p.Object("NextTask", &G::NextTask, &G::SetNextTask);
    // The start list is X, stored there.
    p.Object("StartValues", &G::StartValues, &G::SetStartValues).NotStored();
}

// Built on first request with marker and arrow hidden, so merely asking for it shows nothing new.
// Drawing tests callout_ directly and so never creates one.
TMarksCallout* TGanttSeries::Callout()
{
    if (!callout_) {
        const TRepaintHold hold(ParentChart());
        callout_ = std::make_unique<TMarksCallout>(this);
        callout_->SetStyle(psRightTriangle);
        callout_->InitVisible(false);
        callout_->Arrow().InitVisible(false);
    }
    return callout_.get();
}

// Null discards the callout; a later call to Callout() builds a new one with the initial settings.
void TGanttSeries::SetCallout(const TMarksCallout* value)
{
    if (value)
        Callout()->Assign(value);
    else
        callout_.reset();
    RequestRepaint();
}

int TGanttSeries::AddGanttColor(double start, double end, double y, const std::string& label, TColor color)
{
    // Must be set before the point is added, since the new entry of the end list takes its value
    // from here.
    endValues_->PendingValue = end;
    return AddPointXY(start, y, label, color);
}

int TGanttSeries::AddPointXY(double x, double y, const std::string& label, TColor color)
{
    // Reset after the point, not before it: a stored chart's reader sets the pending value of
    // each point it reads, and its links would otherwise be lost on loading.
    const int index = TPointSeries::AddPointXY(x, y, label, color);
    nextTask_->PendingValue = -1;
    return index;
}

void TGanttSeries::GetVertMargins(int& top, int& bottom)
{
    TPointSeries::GetVertMargins(top, bottom);
    // Both terms are limited before they are added, so the sum stays within 65534 in size and
    // cannot overflow.
    const int size = ScreenRange(Pointer().VertSize());
    top = ScreenRange(top) + size;
    bottom = ScreenRange(bottom) + size;
}

void TGanttSeries::DrawPoint(int index)
{
    // Leaving here, or below for clNone, skips the connector as well as the bar.
    if (!Pointer().Visible()) return;
    const TColor color = GetPointColor(index);
    if (color == clNone) return;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    Pointer().PreparePen(canvas, color);
    // Comes after PreparePen so that the hover settings are applied on top of the pointer's pen.
    ApplyHoverPen(index);
    const int x0 = ScreenRange(GetPointScreenX(index));
    const int x1 = ScreenRange(ValueToScreenX(endValues_->GetValueAt(index)));
    // The pointer is drawn from a centre and a half width: x0 = 100 and x1 = 160 give half 30 and
    // centre 130. The limits on both ends also keep the subtraction from overflowing.
    const int half = (x1 - x0) / 2;
    const int y = ScreenRange(GetPointScreenY(index));
    Pointer().DrawStyled(canvas, chart->View3D(), x0 + half, y, half, Pointer().VertSize(), color, PointerStyleOf(index));
    DrawConnector(index, x1, y);
}

void TGanttSeries::DrawConnector(int index, int x1, int y)
{
    if (!ConnectingPen().Visible()) return;
    const double next = static_cast<double>(Rnd(nextTask_->GetValueAt(index)));
    // The range is tested before the conversion to int, so an oversized stored value cannot wrap
    // into a valid index.
    if (!(next >= 0 && next < PointCount())) return;
    const int n = static_cast<int>(next);
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.AssignPen(ConnectingPen());
    canvas.Brush().SetStyle(bsClear);
    const int xn = ScreenRange(GetPointScreenX(n)), yn = ScreenRange(GetPointScreenY(n));
    // The line runs level to halfway, then vertically, then level to the next task's start. x1 =
    // 100 and xn = 160 turn at 130; if the next task starts earlier, at 60, the turn is at 80 and
    // the line runs back.
    const int xm = x1 + (xn - x1) / 2;
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(TRect{}, Transparency()) : nullptr;
    // Ends the blending on every way out, including the early return when no callout is shown.
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    canvas.MoveTo3D(x1, y, MiddleZ);
    canvas.LineTo3D(xm, y, MiddleZ);
    canvas.LineTo3D(xm, yn, MiddleZ);
    canvas.LineTo3D(xn, yn, MiddleZ);
    if (!callout_ || !(callout_->Visible() || callout_->Arrow().Visible())) return;
    // The marker blends by its own transparency as it draws.
    const TColor markerColor = callout_->Brush().Color();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(markerColor);
    callout_->DrawStyleAt(xn - callout_->GetMaxSize(), yn, callout_->Style(), markerColor);
}

void TGanttSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    // Moves the mark by half the distance from the arrow's origin to the task's end: 100 and 180
    // shift it 40 to the right. The base draws with the changed position, so this has to come
    // first.
    position.LeftTop.X += (ValueToScreenX(endValues_->GetValueAt(index)) - position.ArrowFrom.X) / 2;
    position.LeftTop.Y += position.Height / 2;
    TPointSeries::DrawPointMark(index, text, position);
}

bool TGanttSeries::IsPointHit(int index, int pointX, int pointY, int mouseX, int mouseY)
{
    // Both ends count as hits, but the vertical limit is exclusive: a size of 5 accepts offsets
    // from -4 to 4. The difference is taken in 64 bits so that it cannot overflow.
    return mouseX >= pointX && mouseX <= ValueToScreenX(endValues_->GetValueAt(index)) &&
           std::abs(static_cast<long long>(mouseY) - pointY) < Pointer().VertSize();
}

// The base is extended by the latest end, or the axis could stop short of it: 50 from the base and
// a last end of 58 give 58.
double TGanttSeries::MaxXValue()
{
    const double inherited = TPointSeries::MaxXValue();
    return PointCount() == 0 ? inherited : std::max(inherited, endValues_->GetMaximum());
}

void TGanttSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TGanttSeries*>(source))
        AssignPublishedNamed(*this, *other, {"ConnectingPen", "Callout"});
    TPointSeries::AssignFormat(source);
}

bool TGanttSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    // A source of another type is refused before the base is asked, since it lacks the end and
    // link lists.
    return dynamic_cast<const TGanttSeries*>(source) && TPointSeries::AcceptsSourceSeries(source);
}

void TGanttSeries::SetGalleryLook()
{
    TPointSeries::SetGalleryLook();
    SetColorEachPoint(true);
    Pointer().SetVertSize(3);
    Pointer().GetGradient()->SetVisible(true);
}

void TGanttSeries::AddRandomSamples(int count, bool)
{
    if (count <= 0) return;
    static const std::string* const kNames[] = {&DuvMsgGanttDesign,     &DuvMsgGanttPrototyping, &DuvMsgGanttDevelopment,
                                                &DuvMsgGanttSales,      &DuvMsgGanttMarketing,   &DuvMsgGanttTesting,
                                                &DuvMsgGanttManufacturing, &DuvMsgGanttDebugging, &DuvMsgNewVersion,
                                                &DuvMsgBanking};
    // The random cap is at least 11 tasks, so a count of 5 gives exactly 5, while a large count
    // gives the cap.
    const int tasks = std::min(count - 1, 10 + RandomInt(20)) + 1;
    const double today = std::floor(Date());
    for (int i = 0; i < tasks; ++i) {
        const double start = today + 3 * i + RandomInt(5);
        const double end = start + 9 + RandomInt(16);
        // Rows and names repeat after ten tasks: task 10 shares row 0 and the first name with task
        // 0.
        const int added = AddGantt(start, end, i % 10, *kNames[i % 10]);
        for (int j = 0; j < PointCount(); ++j) {
            if (j == added) continue;
            // The first task that has no link yet and ended before this start is linked to the new
            // one. The break gives a new task at most one predecessor, and the -1 test keeps
            // existing links.
            if (nextTask_->GetValueAt(j) == -1 && endValues_->GetValueAt(j) < start) {
                nextTask_->SetValueAt(j, added);
                break;
            }
        }
    }
}

void GanttChInitialization()
{
    RegisterClassForStreaming(TGanttSeries::StaticClass());
    RegisterSeriesType(&TGanttSeries::StaticClass(), &DuvMsgGalleryGantt, &DuvMsgGalleryStandard, 1);
}
