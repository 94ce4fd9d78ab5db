// What the chart does with the mouse, the wheel, keys and drag-and-drop: the hit test and the
// click events, the zoom rectangle, panning, wheel zoom and scroll, the saved axis scales and the
// zoom history. Tools (then animations) hear every event first, by the road RuRazaziLists.h
// describes, and may answer CancelChart to keep the chart from its own handling.
//
// What always holds: SavedScales holds the axis settings from before the first zoom, pan or
// wheel scroll exactly while ScalesNotSaved is false; the zoom history holds zoomed states only.
#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/CanvasHelpers.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {

// The wheel's turns add up until they reach this amount, and each full amount makes one step. Two
// turns of 60 make one step, and a single turn of 300 makes two and leaves 60 for later.
constexpr int kWheelStep = 120;

// All four edges count as inside, so a point exactly on Right or Bottom is a hit.
bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom; }

// Further keys or buttons held do no harm, and an empty wanted set is met by every state.
bool HoldsAll(TShiftState shift, TShiftState wanted) { return (shift.Mask() & wanted.Mask()) == wanted.Mask(); }

// Calls a handler of the chart's own click events with the event's answer preset; true when the
// handler's answer takes the click. The road's answer so far comes back afterwards.
template <class Call>
bool AskClickHandler(TDuvMouseEvent& event, TEventReply preset, Call&& call)
{
    const TEventReply road = event.Reply;
    // The preset is the answer of a handler that leaves Reply alone. The caller thus chooses
    // whether a silent handler takes the click or lets it go on.
    event.Reply = preset;
    call();
    const bool handled = event.Taken();
    event.Reply = road;
    return handled;
}

// Minimum and maximum straight into the axis (no range check): the order that never crosses.
void StoreMinMax(TChartAxis& axis, double minimum, double maximum)
{
    // An axis at 0..10 that gets 20..30 must raise its maximum first, passing through 0..30; a
    // minimum of 20 would otherwise stand above 10 for a moment. Going from 20..30 to 0..10 the
    // minimum goes first, again through 0..30. The caller must pass minimum <= maximum.
    if (minimum > axis.Maximum()) {
        axis.SetMaximum(maximum);
        axis.SetMinimum(minimum);
    } else {
        axis.SetMinimum(minimum);
        axis.SetMaximum(maximum);
    }
}

// The range, and the axis' current range and conversions at once: the next mouse move may come
// before the next drawing and must start from where this one left the axis.
void SetAxisRange(TChartAxis& axis, double minimum, double maximum)
{
    axis.SetRange(minimum, maximum);
    axis.UpdateInternalRange();
}

}  // namespace

// ---------------------------------------------------------------- hit test

void TCustomChart::FindClickedPart(const TPoint& p, bool onlyClickable, TChartHitResult& part)
{
    // The first hit wins, so the order of the tests is the order of precedence: a legend with a
    // custom position, the series, each axis and its title, any other legend, the titles, and last
    // the chart rectangle. With no hit the part stays as reset here.
    part = {};
    TChartLegend* legend = Legend();
    // Writes to the part only on a hit, so a miss leaves it untouched for the tests that follow.
    auto legendItem = [&] {
        const int index = legend->ItemAtPoint(p);
        if (index == -1) return false;
        part.Part = cpLegend;
        part.PointIndex = index;
        return true;
    };
    if (legend->Visible() && legend->CustomPosition() && legendItem()) return;

    // Backwards, so that where series overlap the later one in the list gets the click.
    for (int i = SeriesList().Count() - 1; i >= 0; --i) {
        TCustomChartSeries* series = SeriesList().GetSeries(i);
        if (!series->Active()) continue;
        // A series nobody listens to is skipped for a press, and the click falls through to
        // whatever lies beneath it.
        if (onlyClickable && !series->HasClickHandlers() && !OnClickSeries) continue;
        if (series->MarksVisible()) {
            // A series' marks are tested before its own points, but not before the marks or points
            // of a later series.
            const int mark = series->MarkIndexAtPoint(p);
            if (mark != -1) {
                part = {cpSeriesMarks, mark, series, nullptr};
                return;
            }
        }
        const int index = series->PointIndexAtPoint(p);
        if (index == -1) continue;
        part = {cpSeries, index, series, nullptr};
        // The series is hit already; this pass only finds out whether the mouse is on a point's
        // pointer. The first such point replaces the index found above, and without one the part
        // stays cpSeries with that index.
        for (int n = 0; n < series->GetPointCount(); ++n)
            if (series->IsPointHitAt(n, p.X, p.Y)) {
                part.Part = cpSeriesPointer;
                part.PointIndex = n;
                break;
            }
        return;
    }

    for (TChartAxis* axis : AxesList()) {
        if (axis->HitTest(p.X, p.Y)) {
            part.Part = cpAxis;
            part.AAxis = axis;
            return;
        }
        // An axis may have no title object, hence the null test before the title is asked.
        if (TChartAxisTitle* title = axis->PeekTitle(); title && title->HitTest(p.X, p.Y)) {
            part.Part = cpAxisTitle;
            part.AAxis = axis;
            return;
        }
    }

    if (legend->Visible() && !legend->CustomPosition() && legendItem()) return;

    const std::pair<TChartTitle*, TChartClickedPartStyle> titles[] = {
        {Title(), cpTitle}, {SubTitle(), cpSubTitle}, {Foot(), cpFoot}, {SubFoot(), cpSubFoot}};
    for (const auto& [title, style] : titles)
        if (title->Clicked(p)) {
            part.Part = style;
            return;
        }

    // Without an active series the rectangle is not a part, so a press there goes the way of a
    // press on nothing.
    if (Inside(ChartRect, p.X, p.Y) && CountActiveSeries() > 0) part.Part = cpChartRect;
}

// Unlike a mouse press, this also finds active series that have no click handlers.
TChartHitResult TCustomChart::LocateChartPart(const TPoint& p)
{
    TChartHitResult part;
    FindClickedPart(p, false, part);
    return part;
}

// ---------------------------------------------------------------- tool broadcasts

TEventReply TCustomChart::BroadcastMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x,
                                              int y)
{
    // There may be no current event, in which case nothing counts as taken. Both drag holders are
    // read before the first broadcast, so a drag that a tool starts or ends during this event does
    // not change what the animations are told about the state before it.
    TDuvMouseEvent* current = CurrentMouseEvent();
    const bool taken = current && current->Taken();
    const bool toolsHold = Tools()->DragHolder() != nullptr;
    const bool animationsHold = Animations()->DragHolder() != nullptr;
    const TEventReply reply = Tools()->BroadcastMouseEvent(kind, button, shift, x, y, taken || animationsHold);
    const TEventReply later = Animations()->BroadcastMouseEvent(kind, button, shift, x, y,
                                                                taken || toolsHold || reply != TEventReply::PassOn);
    // The tools' answer comes first; that of the animations counts only when the tools passed the
    // event on.
    return reply != TEventReply::PassOn ? reply : later;
}

TEventReply TCustomChart::BroadcastMouseWheel(TWheelEventKind kind, int delta, int x, int y)
{
    // Wheel, key and drag events go to the tools alone; only the mouse broadcast above asks the
    // animations too.
    return Tools()->BroadcastMouseWheel(kind, delta, x, y);
}

TEventReply TCustomChart::BroadcastKeyEvent(TKeyEventKind kind, int& key, TShiftState shift, char& keyChar)
{
    return Tools()->BroadcastKeyEvent(kind, key, shift, keyChar);
}

void TCustomChart::BroadcastDragEvent(TDragEventKind kind, TObject* source, bool& accept, int x, int y)
{
    Tools()->BroadcastDragEvent(kind, source, accept, x, y);
}

void TCustomChart::RouteMouse(TDuvMouseEvent& event)
{
    // The base class goes first, so the event may already carry an answer when the chart's own
    // methods below see it.
    TCustomAxisPanel::RouteMouse(event);
    switch (event.Event) {
    case TMouseEventKind::Down: ChartMouseDown(event); break;
    case TMouseEventKind::Move: ChartMouseMove(event); break;
    case TMouseEventKind::Up: ChartMouseUp(event); break;
    }
}

// ---------------------------------------------------------------- mouse down

bool TCustomChart::AllowScroll(TChartAxis* axis, double& minimum, double& maximum)
{
    // Scrolling is allowed unless someone objects. The hooks run after the event and receive the
    // limits and the verdict as it left them. Callers must use the two limits as they stand after
    // the call, not the ones they passed in.
    bool allow = true;
    if (OnAllowScroll) OnAllowScroll(axis, minimum, maximum, allow);
    AllowScrollHooks.Call(axis, minimum, maximum, allow);
    return allow;
}

bool TCustomChart::ClickBackground(TDuvMouseEvent& event)
{
    if (!OnClickBackground) return false;
    // With Handled as the preset, merely having a background handler takes the click, and
    // ChartMouseDown then starts no zoom or pan on the chart rectangle unless the handler changes
    // the answer.
    return AskClickHandler(event, TEventReply::Handled,
                           [&] { OnClickBackground(this, event.Button, event.Shift, event.X, event.Y); });
}

bool TCustomChart::ClickTitle(TChartTitle* title, TDuvMouseEvent& event)
{
    if (!OnClickTitle) return false;
    return AskClickHandler(event, TEventReply::Handled,
                           [&] { OnClickTitle(this, title, event.Button, event.Shift, event.X, event.Y); });
}

TChartTitle* TCustomChart::TitleOfPart(TChartClickedPartStyle part)
{
    // The counterpart of the title table in FindClickedPart: a new kind of title needs an entry in
    // both. ClickPart asks only for the four title parts, so it does not meet the null answer.
    switch (part) {
    case cpTitle: return Title();
    case cpSubTitle: return SubTitle();
    case cpFoot: return Foot();
    case cpSubFoot: return SubFoot();
    default: return nullptr;
    }
}

bool TCustomChart::ClickPart(const TChartHitResult& part, TDuvMouseEvent& event)
{
    const TMouseButton button = event.Button;
    const TShiftState shift = event.Shift;
    const int x = event.X, y = event.Y;
    // Returns whether the click was taken. An untaken click on an axis, a series or a title starts
    // the zoom or pan at the end of this method. The legend and the chart rectangle return before
    // that, the latter because ChartMouseDown starts the drag itself. Marks, axis titles and empty
    // space start none.
    bool handled = false;
    switch (part.Part) {
    case cpLegend:
        // The item's own click always runs. When OnClickLegend is set, its answer replaces that of
        // the item.
        handled = Legend()->ClickItem(part.PointIndex);
        if (OnClickLegend)
            handled = AskClickHandler(event, TEventReply::Handled, [&] { OnClickLegend(this, button, shift, x, y); });
        return handled;
    case cpAxis:
        if (OnClickAxis)
            handled = AskClickHandler(event, TEventReply::Handled,
                                      [&] { OnClickAxis(this, part.AAxis, button, shift, x, y); });
        break;
    case cpSeries:
    case cpSeriesPointer:
        // The series' own handlers let the click go on unless they take it.
        handled = AskClickHandler(event, TEventReply::PassOn, [&] {
            part.ASeries->FireClick(part.PointIndex, button, shift, x, y, part.Part == cpSeriesPointer);
        });
        // The chart's event is called even when the series' own handlers took the click, and its
        // answer is then the one that counts.
        if (OnClickSeries)
            handled = AskClickHandler(event, TEventReply::Handled, [&] {
                OnClickSeries(this, part.ASeries, part.PointIndex, button, shift, x, y);
            });
        break;
    case cpTitle:
    case cpSubTitle:
    case cpFoot:
    case cpSubFoot: handled = ClickTitle(TitleOfPart(part.Part), event); break;
    case cpChartRect: return ClickBackground(event);
    default: return false;
    }
    if (!handled) StartZoomOrPan(button, shift, x, y);
    return handled;
}

void TCustomChart::ChartMouseDown(TDuvMouseEvent& event)
{
    // A second button pressed during a drag is ignored altogether; not even the tools hear of it.
    if (Zoom().Active || Panning().Active) return;
    // A press that already has a taker is not broadcast at all, whereas moves and releases are
    // broadcast in any case.
    if (!event.Taken())
        event.Reply = BroadcastMouseEvent(TMouseEventKind::Down, event.Button, event.Shift, event.X, event.Y);
    // Only CancelChart ends the press here. An event that is merely Handled still goes on to the
    // hit test and the click events.
    if (event.Reply == TEventReply::CancelChart) return;
    TChartHitResult part;
    FindClickedPart({event.X, event.Y}, true, part);
    const bool handled = ClickPart(part, event);
    if (part.Part == cpChartRect) {
        if (!handled) StartZoomOrPan(event.Button, event.Shift, event.X, event.Y);
        // The press on the chart rectangle has asked the background handler already: once is enough.
        return;
    }
    // Reached for every part but the chart rectangle. A drag begun by ClickPart is already running
    // when the background handler is asked.
    if (!handled) ClickBackground(event);
}

void TCustomChart::StartZoomOrPan(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!ActiveSeriesCanZoom()) return;
    TDuvZoom& zoom = Zoom();
    bool started = false;
    // Zoom and pan are tested apart, so one press may activate both. ChartMouseMove then serves
    // the zoom and leaves the pan waiting.
    if (zoom.Allow() && button == zoom.MouseButton() && HoldsAll(shift, zoom.KeyShift())) {
        // A zoom in one direction spans the whole chart rectangle in the other. A vertical zoom
        // runs from Left to Right whatever the x of the press, and only its height follows the
        // mouse.
        if (zoom.Direction() == tzdVertical) x = ChartRect.Left;
        else if (zoom.Direction() == tzdHorizontal) y = ChartRect.Top;
        zoom.Activate(x, y);
        if (zoom.Direction() == tzdVertical) zoom.X1 = ChartRect.Right;
        else if (zoom.Direction() == tzdHorizontal) zoom.Y1 = ChartRect.Bottom;
        // A frame without any extent is not worth drawing, while a zoom in one direction normally
        // has one from the press on.
        if (zoom.X0 != zoom.X1 || zoom.Y0 != zoom.Y1) RefreshZoomFrame();
        started = true;
    }
    if (AllowPanning() != pmNone && button == ScrollMouseButton()) {
        // The window keeps the mouse while a button is down, so the drag may leave it.
        Panning().Activate(x, y);
        started = true;
    }
    if (!started) return;
    SetCursor(SavedCursor);
    // The mouse leaves the point it pressed on without a hover move until the drag ends.
    ClearHoverMarks();
}

// ---------------------------------------------------------------- mouse move

void TCustomChart::RefreshZoomFrame(bool showAtOnce)
{
    // The frame is on the overlay; drawn by the whole repaint when asked so.
    if (Zoom().FullRepaint) Invalidate();
    else RepaintLayer(TPanelLayer::Overlay, showAtOnce);
}

void TCustomChart::MoveZoomCorner(int x, int y)
{
    TDuvZoom& zoom = Zoom();
    // Keeps the locked coordinate at the far edge that StartZoomOrPan gave it, so a mouse moving
    // only in that direction changes nothing and the next test returns without a redraw.
    if (zoom.Direction() == tzdVertical) x = ChartRect.Right;
    else if (zoom.Direction() == tzdHorizontal) y = ChartRect.Bottom;
    if (x == zoom.X1 && y == zoom.Y1) return;
    if (zoom.KeepAspectRatio()) {
        // r is width to height of the chart rectangle, q the same for the drag. A zero height or a
        // drag still level with its start would divide by zero, so 1 stands in.
        const double r = ChartRect.Top == ChartRect.Bottom
                             ? 1.0
                             : static_cast<double>(ChartRect.Right - ChartRect.Left) / (ChartRect.Bottom - ChartRect.Top);
        const double q = y == zoom.Y0 ? 1.0 : std::fabs(static_cast<double>(x - zoom.X0)) / std::fabs(static_cast<double>(y - zoom.Y0));
        // The side that is long for the ratio leads and the other is worked out from it. In a 400
        // x 200 rectangle r is 2: a drag of 100 x 20 has q = 5 and becomes 100 x 50, while one of
        // 50 x 100 has q = 0.5 and becomes 200 x 100.
        if (q >= r) {
            const int dy = RndToInt((x - zoom.X0) / r);
            zoom.Y1 = dy + zoom.Y0;
            zoom.X1 = RndToInt(dy * r) + zoom.X0;
        } else {
            const int dx = RndToInt(r * (y - zoom.Y0));
            zoom.X1 = dx + zoom.X0;
            zoom.Y1 = RndToInt(dx / r) + zoom.Y0;
        }
    } else {
        zoom.X1 = x;
        zoom.Y1 = y;
    }
    RefreshZoomFrame();
}

void TCustomChart::HoverAndCursor(int x, int y)
{
    TChartLegend* legend = Legend();
    const TCursor cursor = legend->MouseCursor();
    // A hidden legend keeps the bounds of its last drawing: nothing of it lies under the mouse.
    int item = legend->Visible() ? legend->ItemAtPoint({x, y}) : -1;
    if (item != -1) {
        if (cursor != crDefault) SetCursor(cursor);
    } else {
        // Kept in a variable so that both hover calls run on every move. Written as one condition,
        // a hit on the series would skip the axis labels and leave their hover state behind.
        const bool claimed = HoverSeries(x, y);
        if (!(HoverAxisLabels(x, y) || claimed)) SetCursor(SavedCursor);
    }
    if (!Hover() || !Hover()->Visible()) return;
    // From here on the legend and the series share their highlight. In this style the items are
    // the points of one series: off the legend the item follows the hovered point, and on the
    // legend the point follows the item.
    if (legend->ResolvedStyle() == lsValues) {
        TCustomChartSeries* series = legend->LegendSeries();
        TDuvSelected* selected = series ? series->GetSelected() : nullptr;
        if (!series) item = -1;
        else if (selected && item == -1) item = selected->HoverIndex();
        else if (selected) selected->SetHoverItem(item);
    } else if (item == -1) {
        // In the other styles an item index is used as a series index. With the mouse off the
        // legend, the last active series that has a hovered point gives the item: series 2 lights
        // up item 2.
        for (int i = SeriesList().Count() - 1; i >= 0; --i) {
            TCustomChartSeries* series = SeriesList().GetSeries(i);
            TDuvSelected* selected = series->Active() ? series->GetSelected() : nullptr;
            if (selected && selected->HoverIndex() != -1) {
                item = i;
                break;
            }
        }
    }
    legend->GetSelected()->SetHoverItem(item);
}

void TCustomChart::ChartMouseMove(TDuvMouseEvent& event)
{
    // The tools and animations hear the move even when it is already taken, but their answer does
    // not replace the earlier one.
    const TEventReply reply = BroadcastMouseEvent(TMouseEventKind::Move, event.Button, event.Shift, event.X, event.Y);
    if (!event.Taken()) event.Reply = reply;
    if (event.Reply == TEventReply::CancelChart) return;
    const int x = event.X, y = event.Y;
    if (Zoom().Active) {
        MoveZoomCorner(x, y);
        return;
    }
    TDuvPanning& panning = Panning();
    if (!panning.Active) {
        HoverAndCursor(x, y);
        return;
    }
    // Leaving the rectangle ends the pan rather than pausing it: coming back does nothing until
    // the next press. The ranges reached so far stay.
    if (panning.InsideBounds() && !Inside(ChartRect, x, y)) {
        panning.Active = false;
        return;
    }
    if (x == panning.X1 && y == panning.Y1) return;
    SaveScalesOnce();
    // PanDirection sets this when at least one axis moved, so OnScroll fires once per mouse move
    // however many axes took part.
    panned_ = false;
    PanDirection(true, x, panning.X1);
    PanDirection(false, y, panning.Y1);
    // Each move pans from the previous position, not from the press. The position advances even
    // when every axis refused, so a refused stretch is not made up later.
    panning.X1 = x;
    panning.Y1 = y;
    if (panned_) {
        if (OnScroll) OnScroll(this);
        Invalidate();
    }
}

// ---------------------------------------------------------------- panning

void TCustomChart::PanDirection(bool horizontal, int current, int previous)
{
    // No movement in this direction means that the scroll handlers are not asked about its axes.
    if (current == previous) return;
    const TPanningMode mode = AllowPanning();
    if (!(mode == pmBoth || (horizontal && mode == pmHorizontal) || (!horizontal && mode == pmVertical))) return;
    for (TChartAxis* axis : AxesList())
        if (!axis->IsDepthAxis && axis->Horizontal() == horizontal && PanAxis(axis, previous, current)) panned_ = true;
}

bool TCustomChart::PanAxis(TChartAxis* axis, int from, int to)
{
    // Each end decides for itself: one with an offset starts from the stored limit, one without
    // from the current range.
    const double m = axis->MinimumOffset() != 0 ? axis->Minimum() : axis->CurMinimum;
    const double big = axis->MaximumOffset() != 0 ? axis->Maximum() : axis->CurMaximum;
    double minimum, maximum;
    if (axis->Logarithmic()) {
        // Each end moves by the pixels of the drag on the log scale, so the range never inverts.
        const int d = to - from;
        // Each end is mirrored off the value d pixels away from it. An end of 10 whose shifted
        // pixel reads 8 becomes 12, and an end of 1000 reading 800 becomes 1200. If the ends cross
        // all the same, the range stays as it was.
        minimum = m + (m - axis->CalcPosPoint(axis->CalcPosValue(m) + d));
        maximum = big + (big - axis->CalcPosPoint(axis->CalcPosValue(big) + d));
        if (minimum > maximum) {
            minimum = m;
            maximum = big;
        }
    } else {
        // The value under the mouse stays under it. On an axis of 0..100, a drag from the pixel of
        // 40 to that of 50 gives a delta of -10 and a range of -10..90, in which the second pixel
        // now reads 40.
        const double delta = axis->CalcPosPoint(from) - axis->CalcPosPoint(to);
        minimum = m + delta;
        maximum = big + delta;
    }
    if (!AllowScroll(axis, minimum, maximum)) return false;
    SetAxisRange(*axis, minimum, maximum);
    return true;
}

// ---------------------------------------------------------------- mouse up

void TCustomChart::ChartMouseUp(TDuvMouseEvent& event)
{
    const TMouseButton button = event.Button;
    const TEventReply reply = BroadcastMouseEvent(TMouseEventKind::Up, button, event.Shift, event.X, event.Y);
    if (!event.Taken()) event.Reply = reply;
    // The chart's own drag ends with its button whatever the answers; only applying it is theirs.
    const bool apply = event.Reply != TEventReply::CancelChart;
    TDuvZoom& zoom = Zoom();
    // Only the zoom's own button ends the zoom; the release of another leaves the frame up.
    if (zoom.Active && button == zoom.MouseButton()) {
        zoom.Active = false;
        // Off the screen at once: the new ranges of a chart of many points take seconds to draw,
        // and a frame kept meanwhile looks as if the release had not been heard.
        RefreshZoomFrame(true);
        Canvas().Pen().SetMode(pmCopy);
        // The release point would spoil a kept aspect ratio, so there the corner from the last
        // move counts. In a zoom of one direction the locked coordinate likewise keeps its edge.
        if (!zoom.KeepAspectRatio()) {
            if (zoom.Direction() != tzdVertical) zoom.X1 = event.X;
            if (zoom.Direction() != tzdHorizontal) zoom.Y1 = event.Y;
        }
        // Each free side must be longer than the minimum, not equal to it: with a minimum of 10, a
        // drag of 10 pixels does nothing and one of 11 zooms. A locked side always passes.
        const bool wide = zoom.Direction() == tzdVertical || std::abs(zoom.X1 - zoom.X0) > zoom.MinimumPixels();
        const bool tall = zoom.Direction() == tzdHorizontal || std::abs(zoom.Y1 - zoom.Y0) > zoom.MinimumPixels();
        if (apply && wide && tall) {
            // Dragging to the right zooms and to the left undoes; for a vertical zoom it is down
            // and up. With UpLeftZooms every direction zooms.
            const bool forward = zoom.UpLeftZooms() || (zoom.Direction() == tzdVertical ? zoom.Y0 < zoom.Y1 : zoom.X0 < zoom.X1);
            if (forward) ApplyZoomRect();
            else UndoZoom();
            Invalidate();
        }
    }
    // Any button's release ends the pan, not just the scroll button's.
    Panning().Active = false;
}

// ---------------------------------------------------------------- zoom

void TCustomChart::ApplyZoomRect()
{
    TDuvZoom& zoom = Zoom();
    zoom.Check();
    TCustomChartSeries* zoomer = nullptr;
    // The last active series in the list that can zoom the axes decides how pixels become values.
    for (int i = SeriesList().Count() - 1; i >= 0 && !zoomer; --i) {
        TCustomChartSeries* series = SeriesList().GetSeries(i);
        if (series->Active() && series->CanZoomAxes()) zoomer = series;
    }
    double v[8];  // right, left, bottom, top: minimum and maximum each
    if (zoomer && zoomer->ZoomsByOwnValues) {
        // A series with its own values gives both vertical axes the same range, and both
        // horizontal ones too. As in the branch below, X0 and Y0 supply the minimum and X1 and Y1
        // the maximum.
        v[0] = v[2] = zoomer->ScreenToYValue(zoom.Y0);
        v[1] = v[3] = zoomer->ScreenToYValue(zoom.Y1);
        v[4] = v[6] = zoomer->ScreenToXValue(zoom.X0);
        v[5] = v[7] = zoomer->ScreenToXValue(zoom.X1);
    } else {
        TChartAxis* axes[] = {RightAxis(), LeftAxis(), BottomAxis(), TopAxis()};
        for (int a = 0; a < 4; ++a) {
            const bool vertical = a < 2;
            // Each axis reads the same pixels on its own scale, so a left axis of 0..100 and a
            // right one of 0..1 get different limits from one frame.
            v[2 * a] = axes[a]->CalcPosPoint(vertical ? zoom.Y0 : zoom.X0);
            v[2 * a + 1] = axes[a]->CalcPosPoint(vertical ? zoom.Y1 : zoom.X1);
        }
    }
    ZoomToValues(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    // Taken after the new ranges are set, since a snapshot reads them from the axes. ZoomByPercent
    // does not come this way, so wheel zooms add nothing to the history.
    if (zoom.History()) AddZoomSnapshot();
}

void TCustomChart::SaveScalesOnce()
{
    // A second zoom or pan must not overwrite the first save, or UndoZoom would return to a zoomed
    // state instead of the original scales.
    if (!ScalesNotSaved) return;
    SaveAxisScales(SavedScales);
    ScalesNotSaved = false;
}

void TCustomChart::ZoomToValues(double rightMin, double rightMax, double leftMin, double leftMax, double bottomMin,
                                double bottomMax, double topMin, double topMax)
{
    SaveScalesOnce();
    // Right, left, bottom, top: AnimatedZoomSteps, ApplyZoomRect and ZoomByPercent rely on this
    // same order. The snapshots use another.
    const double targets[8] = {rightMin, rightMax, leftMin, leftMax, bottomMin, bottomMax, topMin, topMax};
    if (Zoom().Animated()) AnimatedZoomSteps(targets);
    const TDuvZoomDirection direction = Zoom().Direction();
    if (direction != tzdHorizontal) {
        // The animation only comes near the targets; the exact limits are set here in any case.
        // Redrawing is left to the caller.
        SetAxisRange(*RightAxis(), rightMin, rightMax);
        SetAxisRange(*LeftAxis(), leftMin, leftMax);
    }
    if (direction != tzdVertical) {
        SetAxisRange(*BottomAxis(), bottomMin, bottomMax);
        SetAxisRange(*TopAxis(), topMin, topMax);
    }
    Zoomed = true;
    if (OnZoom) OnZoom(this);
}

void TCustomChart::AnimatedZoomSteps(const double* targets)
{
    constexpr double kFactor = 3.0;
    TChartAxis* axes[] = {RightAxis(), LeftAxis(), BottomAxis(), TopAxis()};
    const TDuvZoomDirection direction = Zoom().Direction();
    // Each step covers a third of what is left: a limit going from 0 to 90 passes 30, 50 and 63.3.
    // There is one step fewer than AnimatedSteps, so a setting of 1 draws none.
    for (int step = 1; step < Zoom().AnimatedSteps(); ++step) {
        for (int a = 0; a < 4; ++a) {
            const bool vertical = a < 2;
            if ((vertical && direction == tzdHorizontal) || (!vertical && direction == tzdVertical)) continue;
            TChartAxis* axis = axes[a];
            const double minimum = axis->Minimum() + (targets[2 * a] - axis->Minimum()) / kFactor;
            const double maximum = axis->Maximum() + (targets[2 * a + 1] - axis->Maximum()) / kFactor;
            axis->SetRange(minimum, maximum);
        }
        Repaint();
    }
}

void TCustomChart::ZoomByPercent(double percent)
{
    TChartAxis* axes[] = {RightAxis(), LeftAxis(), BottomAxis(), TopAxis()};
    const TDuvZoomDirection direction = Zoom().Direction();
    double v[8];
    for (int a = 0; a < 4; ++a) {
        TChartAxis* axis = axes[a];
        const bool vertical = a < 2;
        double lo = axis->CalcPosPoint(axis->PixelStart), hi = axis->CalcPosPoint(axis->PixelEnd);
        // On a vertical axis the start pixel holds the larger value, so the two are swapped to
        // make lo the minimum.
        if (vertical) std::swap(lo, hi);
        const bool covered = vertical ? direction != tzdHorizontal : direction != tzdVertical;
        // Above 100 zooms in, below zooms out. For 0..100, 110 gives c = 10 and a range of 10..90,
        // and 90 gives -10..110. The percentage must stay below 150, where the two ends would
        // meet. An axis outside the zoom direction keeps its range.
        const double c = covered ? (hi - lo) * (percent - 100) * 0.01 : 0;
        v[2 * a] = lo + c;
        v[2 * a + 1] = hi - c;
    }
    ZoomToValues(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    Invalidate();
}

void TCustomChart::UndoZoom()
{
    TDuvZoom& zoom = Zoom();
    TZoomSnapshots* history = zoom.History() ? &zoom.ZoomHistory() : nullptr;
    // The last snapshot is the state on show, so a step back needs at least two. After zooms A, B
    // and C, three calls lead to B, to A and then to the saved scales.
    if (history && history->Count() > 1) {
        RestorePreviousSnapshot();
        DropLastZoomSnapshot();
    } else {
        if (history && history->Count() == 1) DropLastZoomSnapshot();
        // Once restored, the scales count as not saved, so the next zoom or pan saves afresh.
        // Without a save there is nothing to go back to.
        if (!ScalesNotSaved) {
            RestoreAxisScales(SavedScales);
            ScalesNotSaved = true;
        }
    }
    Zoomed = false;
    TCustomAxisPanel::UndoZoom();
}

void TCustomChart::AddZoomSnapshot()
{
    TZoomSnapshot* snapshot = Zoom().ZoomHistory().Add();
    // The order left, top, right, bottom must match that of RestorePreviousSnapshot.
    TChartAxis* axes[] = {LeftAxis(), TopAxis(), RightAxis(), BottomAxis()};
    for (int a = 0; a < 4; ++a) {
        snapshot->AxisRanges[static_cast<std::size_t>(2 * a)] = axes[a]->Minimum();
        snapshot->AxisRanges[static_cast<std::size_t>(2 * a + 1)] = axes[a]->Maximum();
    }
    const int custom = CustomAxes() ? CustomAxes()->Count() : 0;
    snapshot->CustomAxisCount = custom;
    for (int c = 0; c < custom; ++c) {
        const TChartAxis* axis = CustomAxes()->GetAxis(c);
        snapshot->CustomAxisRanges.push_back({axis->Minimum(), axis->Maximum()});
    }
}

void TCustomChart::RestorePreviousSnapshot()
{
    TZoomSnapshots& history = Zoom().ZoomHistory();
    // The entry before the last; UndoZoom calls this only with two or more, and drops the last one
    // afterwards because this index counts from the end.
    const TZoomSnapshot* snapshot = history.Get(history.Count() - 2);
    TChartAxis* axes[] = {LeftAxis(), TopAxis(), RightAxis(), BottomAxis()};
    for (int a = 0; a < 4; ++a)
        axes[a]->SetRange(snapshot->AxisRanges[static_cast<std::size_t>(2 * a)],
                          snapshot->AxisRanges[static_cast<std::size_t>(2 * a + 1)]);
}

void TCustomChart::DropLastZoomSnapshot()
{
    TZoomSnapshots& history = Zoom().ZoomHistory();
    if (history.Count() > 0) history.Delete(history.Count() - 1);
}

void TCustomChart::SaveAxisScales(TAllAxisSavedScales& scales) const
{
    scales.clear();
    // Depth axes are saved too, though never restored, so that an entry's position stays the axis'
    // position in the list.
    for (const TChartAxis* axis : AxesList())
        scales.push_back({axis->Automatic(), axis->AutomaticMinimum(), axis->AutomaticMaximum(), axis->Minimum(),
                          axis->Maximum()});
}

void TCustomChart::RestoreAxisScales(TAllAxisSavedScales& scales)
{
    // Entries are matched by position. If the number of axes has changed since the save, only the
    // positions present in both are restored.
    const int count = std::min(AxesList().Count(), static_cast<int>(scales.size()));
    for (int a = 0; a < count; ++a) {
        TChartAxis* axis = AxesList().GetAxis(a);
        if (axis->IsDepthAxis) continue;
        const TAxisSavedScales& saved = scales[static_cast<std::size_t>(a)];
        axis->SetAutomatic(saved.Automatic);
        axis->SetAutomaticMinimum(saved.AutomaticMinimum);
        axis->SetAutomaticMaximum(saved.AutomaticMaximum);
        StoreMinMax(*axis, saved.Minimum, saved.Maximum);
    }
    scales.clear();
}

// ---------------------------------------------------------------- wheel

bool TCustomChart::WheelPans() const
{
    // Zooming by wheel goes before panning by wheel, and as the wheel moves only vertical axes, a
    // chart that pans only horizontally does not count.
    return Panning().MouseWheel() != pmwNone && Zoom().MouseWheel() == pmwNone &&
           (AllowPanning() == pmBoth || AllowPanning() == pmVertical);
}

bool TCustomChart::MouseWheel(TShiftState shift, int delta, int x, int y)
{
    // When the base class takes the wheel no steps are made, but the tools still hear the turn
    // below.
    if (!TCustomAxisPanel::MouseWheel(shift, delta, x, y)) {
        // The remainder keeps its sign between calls: 60 left over followed by -120 makes -60,
        // which is no step yet.
        wheelRest_ += delta;
        while (std::abs(wheelRest_) >= kWheelStep) {
            if (wheelRest_ < 0) {
                wheelRest_ += kWheelStep;
                HandleMouseWheelDown(x, y);
            } else {
                wheelRest_ -= kWheelStep;
                HandleMouseWheelUp(x, y);
            }
        }
    }
    BroadcastMouseWheel(TWheelEventKind::Turn, delta, x, y);
    return true;
}

void TCustomChart::HandleWheelStep(int step, int x, int y)
{
    bool up = step > 0;
    if (BroadcastMouseWheel(up ? TWheelEventKind::StepUp : TWheelEventKind::StepDown, step, x, y) ==
        TEventReply::CancelChart)
        return;
    // One step does one thing at most: scroll the axes, else zoom them, else scale the 3D view.
    if (WheelPans()) {
        ScrollVerticalAxesByWheel(up != (Panning().MouseWheel() == pmwInverted));
    } else if (Zoom().Allow() && Zoom().MouseWheel() != pmwNone) {
        if (Zoom().MouseWheel() == pmwInverted) up = !up;
        // One step up and one down do not cancel out: 0..100 becomes 10..90 and then 2..98, since
        // each takes its tenth from the current range.
        ZoomByPercent(up ? 110 : 90);
    } else if (ZoomWheel() != pmwNone && (View3D() || Canvas().SupportsFullRotation())) {
        if (ZoomWheel() == pmwInverted) up = !up;
        View3DOptions().SetZoom(View3DOptions().Zoom() * (up ? 1.1 : 0.9));
    }
}

void TCustomChart::ScrollVerticalAxesByWheel(bool up)
{
    SaveScalesOnce();
    for (TChartAxis* axis : AxesList()) {
        if (axis->Horizontal() || axis->IsDepthAxis) continue;
        // A step moves the axis by 3% of its range: 0..200 goes to 6..206 for up and to -6..194
        // for down.
        double delta = (axis->Maximum() - axis->Minimum()) * 3 * 0.01;
        if (!up) delta = -delta;
        // Copies, because the handler may change them. The comparison below repeats the same sums,
        // so exact equality means that both limits came back untouched.
        double minimum = axis->Minimum() + delta, maximum = axis->Maximum() + delta;
        if (!AllowScroll(axis, minimum, maximum)) continue;
        // The limits the handler gives hold, as they do when dragging.
        if (minimum == axis->Minimum() + delta && maximum == axis->Maximum() + delta) axis->ScrollBy(delta, false);
        else axis->SetRange(minimum, maximum);
        // Neither branch goes through SetAxisRange, so the current range is brought up to date
        // here for a step that comes before the next drawing.
        axis->UpdateInternalRange();
    }
    Invalidate();
}

// ---------------------------------------------------------------- keys and drag

void TCustomChart::KeyDown(int& key, TShiftState shift)
{
    TCustomAxisPanel::KeyDown(key, shift);
    // Key codes come without a character, so the tools get a dummy whose changes are dropped. The
    // key itself is passed by reference, and a change to it reaches the caller.
    char none = 0;
    BroadcastKeyEvent(TKeyEventKind::Down, key, shift, none);
}

void TCustomChart::KeyUp(int& key, TShiftState shift)
{
    TCustomAxisPanel::KeyUp(key, shift);
    char none = 0;
    BroadcastKeyEvent(TKeyEventKind::Up, key, shift, none);
}

void TCustomChart::KeyPress(char& key)
{
    TCustomAxisPanel::KeyPress(key);
    // The reverse of KeyDown: here the code is the dummy and the character goes through to the
    // caller.
    int code = 0;
    BroadcastKeyEvent(TKeyEventKind::Press, code, {}, key);
}

void TCustomChart::HandleDragOver(TObject* source, int x, int y, bool& accept)
{
    // The only one of the four drag events whose accept flag goes back to the caller; the others
    // pass a local one and drop it.
    BroadcastDragEvent(TDragEventKind::DragOver, source, accept, x, y);
}

void TCustomChart::HandleDragDrop(TObject* source, int x, int y)
{
    bool accept = true;
    BroadcastDragEvent(TDragEventKind::Drop, source, accept, x, y);
}

void TCustomChart::HandleStartDrag()
{
    bool accept = true;
    BroadcastDragEvent(TDragEventKind::StartDrag, nullptr, accept, 0, 0);
}

void TCustomChart::HandleEndDrag(TObject* target, int x, int y)
{
    bool accept = true;
    // The drop target travels in the parameter that carries the source in the other drag events.
    BroadcastDragEvent(TDragEventKind::EndDrag, target, accept, x, y);
}
