/*
 * Turns mouse events into a selection, a drag or a chart resize, and draws the handles once the
 * chart itself has been drawn. A left press either arms a resize or selects what lies under it and
 * perhaps arms a drag. Later moves act on whichever was armed, and the release clears those flags
 * before it fires the closing events. The selection is spread over Part, annotation_, shapePart_
 * and wall_, which are emptied together; the handles are worked out from them at each drawing.
 * Panel events and the free notifications of the held references end a selection whose target is
 * hidden or goes.
 */
#include "chart/tools/DuvSelectorTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/PixelRange.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolUnitStart.h"

namespace {

// How near the chart's bottom-right corner a press starts a resize.
constexpr int ResizeReach = 8;
// Pixels the mouse may travel before a drag moves anything.
constexpr int DragThreshold = 2;
// At most about this many handles along a selected series.
constexpr int SeriesHandles = 20;

int SelectorToolStarts = 0;

// Handle sizes and positions read from files reach the ends of int.
TRect Shrunk(const TRect& r, int by)
{
    // The sums are made in 64 bits and then brought back into int. In plain int, an edge of
    // 2147483647 plus 3 would overflow, which is undefined.
    const std::int64_t b = by;
    return {SaturatedInt(r.Left + b), SaturatedInt(r.Top + b), SaturatedInt(r.Right - b), SaturatedInt(r.Bottom - b)};
}

// The square reaches half to each side of the point: x 100 with half 3 runs from 97 to 103.
TRect Around(int x, int y, int half)
{
    const std::int64_t h = half;
    return {SaturatedInt(x - h), SaturatedInt(y - h), SaturatedInt(x + h), SaturatedInt(y + h)};
}

// The bounding box of r turned by angle degrees about its centre, Right and Bottom one past
// the extreme corners.
TRect TurnedBounds(const TRect& r, int angle)
{
    // Screen y grows downwards, so with these signs a positive angle turns counter-clockwise as
    // seen. A box from 0,0 to 40,10 turned by 90 has its centre at 20,5 and its corners land on x
    // 15 and 25, y -15 and 25, which gives the box 15,-15 to 26,26.
    const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const TPoint corners[4] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Left, r.Bottom}, {r.Right, r.Bottom}};
    TRect box{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const double dx = corners[i].X - cx, dy = corners[i].Y - cy;
        const int x = cx + static_cast<int>(std::lround(dx * c + dy * s));
        const int y = cy + static_cast<int>(std::lround(dy * c - dx * s));
        // The first corner sets all four edges, so the zeros the box starts with do not count as a
        // point.
        if (i == 0 || x < box.Left) box.Left = x;
        if (i == 0 || y < box.Top) box.Top = y;
        if (i == 0 || x + 1 > box.Right) box.Right = x + 1;
        if (i == 0 || y + 1 > box.Bottom) box.Bottom = y + 1;
    }
    return box;
}

}  // namespace

TSelectorTool::TSelectorTool(TComponent* owner) : TDuvCustomTool(owner)
{
    // A selected series that goes leaves the tool selecting none.
    series_.OnGone = [this](TComponent*) { SetSeries(nullptr); };
    // An annotation is selected with Part left at cpNone, so its going has to empty the selection
    // here; the series handler above does not cover it.
    annotation_.OnGone = [this](TComponent*) {
        ClearSelection();
        SelectionChanged();
    };
}

TSelectorTool::~TSelectorTool()
{
    SetSeries(nullptr);
    // Takes the tool off the panel's listener list while its members still exist.
    SetParentChart(nullptr);
}

void TSelectorTool::DeclareProperties(TPropertyDeclarer<TSelectorTool>& p)
{
    using T = TSelectorTool;
    using E = TCustomChartElement;
    // The defaults given here repeat the initial values of the members in the class, so the two
    // have to be changed together.
    p.Boolean("AllowDrag", &T::AllowDrag, &T::SetAllowDrag).Default(true);
    p.Boolean("AllowResizeChart", &T::AllowResizeChart, &T::SetAllowResizeChart).Default(false);
    p.Object("Brush", &E::Brush, &E::SetBrush);
    p.Integer("Cursor", &T::Cursor, &T::SetCursor).Default(crHandPoint);
    p.Integer("HandleSize", &T::HandleSize, &T::SetHandleSize).Default(3);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Event("OnDragged", &T::OnDragged);
    p.Event("OnDragging", &T::OnDragging);
    p.Event("OnResized", &T::OnResized);
    p.Event("OnResizing", &T::OnResizing);
    p.Event("OnSelected", &T::OnSelected);
}

// Null without a parent, and also when the parent is an axis panel but not a full chart.
// HandleMouseEvent tests this once, and Press, Move and Select rely on that test.
TCustomChart* TSelectorTool::Chart() const { return dynamic_cast<TCustomChart*>(ParentChart()); }

// ---------------------------------------------------------------- the selection

void TSelectorTool::ClearSelection()
{
    // Everything that Selected and Shape read is emptied here. A leftover in one of them would
    // make the tool count as holding a selection after the rest had gone.
    Part = {};
    annotation_ = nullptr;
    series_ = nullptr;
    shapePart_ = cpNone;
    wall_ = nullptr;
}

TDuvCustomShapePosition* TSelectorTool::Shape() const
{
    // An annotation takes precedence over shapePart_. A selected axis, series or wall gives null
    // here, and that is what keeps Press from dragging it.
    if (TAnnotationTool* annotation = annotation_) return &annotation->Shape();
    TCustomChart* chart = Chart();
    if (!chart) return nullptr;
    switch (shapePart_) {
    case cpLegend: return chart->Legend();
    case cpTitle: return chart->PeekTitle();
    case cpFoot: return chart->PeekFoot();
    case cpSubTitle: return chart->PeekSubTitle();
    case cpSubFoot: return chart->PeekSubFoot();
    default: return nullptr;
    }
}

bool TSelectorTool::Selected() const { return Part.Part != cpNone || annotation_ || Shape() || wall_; }

// Part holds a plain pointer, so it needs series_ beside it to hear of the series going. Call this
// after each change of Part made here.
void TSelectorTool::WatchSeries() { series_ = Part.ASeries; }

void TSelectorTool::SelectionChanged()
{
    // While the tool is being destroyed, an OnSelected handler would be given a half-dead object.
    if (HasState(csDestroying)) return;
    RequestRepaint();
    if (OnSelected) OnSelected(this);
}

void TSelectorTool::SetSeries(TCustomChartSeries* value)
{
    // Selecting the same series again is silent: no repaint and no OnSelected.
    if (Part.Part == cpSeries && Part.ASeries == value) return;
    ClearSelection();
    Part.Part = cpSeries;
    Part.ASeries = value;
    WatchSeries();
    // A series of another chart takes the tool along to that chart. With no series the tool stays
    // where it is.
    if (value && value->ParentChart() != ParentChart()) SetParentChart(value->ParentChart());
    Part.PointIndex = -1;
    SelectionChanged();
}

void TSelectorTool::ForgetAxis(const TChartAxis* axis)
{
    // A null axis matches whichever axis is selected. A selection that holds no axis is left as it
    // was.
    if (!Part.AAxis || (axis && axis != Part.AAxis)) return;
    ClearSelection();
    SelectionChanged();
}

void TSelectorTool::SetParentChart(TCustomAxisPanel* value)
{
    // The old panel is left before the new one is joined, so the tool listens to one panel at a
    // time. A panel that is being destroyed is not asked to change its listener list.
    if (listening_ && listening_ != value) {
        if (!listening_->HasState(csDestroying)) listening_->RemoveListener(this);
        listening_ = nullptr;
    }
    TDuvCustomTool::SetParentChart(value);
    // The comparison with listening_ keeps a repeated call with the same panel from adding the
    // tool twice.
    if (value && value != listening_ && !value->HasState(csDestroying)) {
        value->AddListener(this);
        listening_ = value;
    }
}

void TSelectorTool::PanelEvent(TDuvEvent& event)
{
    auto* seriesEvent = dynamic_cast<TDuvSeriesEvent*>(&event);
    if (!seriesEvent || HasState(csDestroying)) return;
    if (seriesEvent->Event != TSeriesEventKind::ActiveChanged || !seriesEvent->Series) return;
    // Events about other series are ignored, and so is one that arrives when nothing is selected.
    if (seriesEvent->Series != Part.ASeries || !Selected()) return;
    // The selected series was shown or hidden.
    ClearSelection();
    SelectionChanged();
}

// ---------------------------------------------------------------- mouse

void TSelectorTool::Select(int x, int y)
{
    TCustomChart* chart = Chart();
    resizing_ = false;
    ClearSelection();
    // Annotations are asked before the parts of the chart, so one lying over the legend or a title
    // wins. Where annotations overlap, the first in the tool list is taken.
    TChartTools& tools = *chart->Tools();
    for (int i = 0; i < tools.Count(); ++i) {
        auto* annotation = dynamic_cast<TAnnotationTool*>(tools.GetTool(i));
        if (!annotation || !annotation->HitTest(x, y)) continue;
        annotation_ = annotation;
        break;
    }
    if (!annotation_) {
        Part = chart->LocateChartPart({x, y});
        // Parts that can be dragged are remembered in shapePart_, and the chart rectangle selects
        // the back wall. Axes and series need nothing beyond Part.
        switch (Part.Part) {
        case cpLegend:
        case cpTitle:
        case cpFoot:
        case cpSubTitle:
        case cpSubFoot: shapePart_ = Part.Part; break;
        case cpChartRect: wall_ = chart->BackWall(); break;
        default: break;
        }
        WatchSeries();
    }
    SelectionChanged();
}

TEventReply TSelectorTool::Press(int x, int y)
{
    TCustomChart* chart = Chart();
    // Both distances count: on a chart of 400 by 300, a press at 392,292 starts a resize and one
    // at 391,292 does not. The present selection is kept, because Select is not reached.
    if (allowResizeChart_ && std::abs(x - chart->Width()) <= ResizeReach &&
        std::abs(y - chart->Height()) <= ResizeReach) {
        resizing_ = true;
        resized_ = false;
        return TEventReply::PassOn;
    }
    Select(x, y);
    TDuvCustomShapePosition* shape = Shape();
    dragging_ = allowDrag_ && shape;
    if (!dragging_) return TEventReply::PassOn;
    // The offset keeps the grabbed spot under the mouse. With the shape's left at 50 and a press
    // at 60 it is -10, so a move to 75 puts the left at 65.
    offsetX_ = shape->Left() - x;
    offsetY_ = shape->Top() - y;
    dragged_ = false;
    return TEventReply::CancelChart;
}

void TSelectorTool::DragShape(int x, int y)
{
    TDuvCustomShapePosition& shape = *Shape();
    const int left = x + offsetX_;
    // Before the drag has begun, a distance of 2 is ignored and 3 moves the shape. Once dragged_
    // is set, a single pixel is enough, and that holds at once for the vertical step below when
    // the horizontal one has just set it.
    if (left != shape.Left() && (dragged_ || std::abs(left - shape.Left()) > DragThreshold)) {
        shape.SetLeft(left);
        dragged_ = true;
    }
    const int top = y + offsetY_;
    if (top != shape.Top() && (dragged_ || std::abs(top - shape.Top()) > DragThreshold)) {
        shape.SetTop(top);
        dragged_ = true;
    }
    // An annotation's shape may not know the chart: the chart repaints for it.
    if (dragged_) RequestRepaint();
    // Fired for each move of a drag, even one under the threshold; OnDragged, by contrast, needs
    // the shape to have moved.
    if (OnDragging) OnDragging(this);
}

void TSelectorTool::ResizeChart(int x, int y)
{
    TCustomChart* chart = Chart();
    // An aligned chart gets its size from its parent, so the alignment is dropped before the new
    // size is set.
    if (chart->Align() != alNone) chart->SetAlign(alNone);
    // A chart of no size could not be grabbed again.
    const int width = std::max(1, x), height = std::max(1, y);
    if (width != chart->Width()) chart->SetWidth(width);
    if (height != chart->Height()) chart->SetHeight(height);
    // The window follows the size read back from the chart, not the one asked for.
    if (IPanelWindow* window = chart->Window()) window->ResizeWindow(chart->Width(), chart->Height());
    resized_ = true;
    if (OnResizing) OnResizing(this);
}

TEventReply TSelectorTool::Move(int x, int y)
{
    // Shape is looked up again because the annotation or title may have gone since the press, and
    // DragShape dereferences it unchecked.
    if (dragging_ && Shape()) {
        DragShape(x, y);
        return TEventReply::CancelChart;
    }
    if (resizing_) {
        ResizeChart(x, y);
        return TEventReply::PassOn;
    }
    if (cursor_ == crDefault) return TEventReply::PassOn;
    TCustomChart* chart = Chart();
    bool over = false;
    TChartTools& tools = *chart->Tools();
    for (int i = 0; i < tools.Count() && !over; ++i)
        if (auto* annotation = dynamic_cast<TAnnotationTool*>(tools.GetTool(i))) over = annotation->HitTest(x, y);
    if (!over) {
        const TChartClickedPartStyle part = chart->LocateChartPart({x, y}).Part;
        // The chart rectangle does not count as something to click; otherwise the cursor would
        // change over the whole plotting area.
        over = part != cpNone && part != cpChartRect;
    }
    if (!over) return TEventReply::PassOn;
    chart->SetCursor(cursor_);
    return TEventReply::CancelChart;
}

void TSelectorTool::Release()
{
    // The flags are copied and cleared first, so a handler that asks Dragging or Resizing finds
    // the action finished.
    const bool dragged = dragged_, resized = resized_;
    dragging_ = dragged_ = resizing_ = resized_ = false;
    if (dragged && OnDragged) OnDragged(this);
    if (resized && OnResized) OnResized(this);
}

TEventReply TSelectorTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y)
{
    // A double click neither selects nor starts a drag.
    if (shift.Contains(ssDouble) || !Chart()) return TEventReply::PassOn;
    switch (kind) {
    case TMouseEventKind::Down: return button == mbLeft ? Press(x, y) : TEventReply::PassOn;
    case TMouseEventKind::Move: return Move(x, y);
    case TMouseEventKind::Up: Release(); break;
    }
    return TEventReply::PassOn;
}

// ---------------------------------------------------------------- handles

void TSelectorTool::WalkPoints(const std::function<void(int)>& visit) const
{
    TCustomChartSeries* series = Part.ASeries;
    const int count = series->GetPointCount();
    const int first = series->FirstVisibleIndex, last = series->LastVisibleIndex;
    // When both ends are equal, as when both are -1, the step is worked out from the whole point
    // count.
    const int n = first == last ? count : last - first;
    // A visible range of 0 to 100 gives n 100 and step 5, so 21 points are visited.
    const int step = n > SeriesHandles ? n / SeriesHandles : 1;
    // An end of -1 means that no visible range is known, and the walk then runs from or to the end
    // of the series.
    const int from = first == -1 ? 0 : first, to = last == -1 ? count - 1 : last;
    for (int i = from; i <= to && i < count; i += step) visit(i);
}

void TSelectorTool::WalkHandles(const std::function<void(const TRect&, bool, int)>& handle)
{
    TCustomChart* chart = Chart();
    TCanvas3D& canvas = chart->Canvas();
    const int h = handleSize_;
    // Four handles on r, left-top, left-bottom, right-top, right-bottom.
    const auto onRect = [&](const TRect& r) {
        // A rectangle without width gets no handles; its height is not looked at.
        if (r.Right <= r.Left) return;
        handle(Around(r.Left, r.Top, h), true, 0);
        handle(Around(r.Left, r.Bottom, h), true, 0);
        handle(Around(r.Right, r.Top, h), true, 0);
        handle(Around(r.Right, r.Bottom, h), true, 0);
    };
    if (TAnnotationTool* annotation = annotation_) return onRect(annotation->GetBounds());
    // A legend or title picked by a click is dealt with here. Their cases in the switch below
    // serve a Part set by code, which leaves shapePart_ empty.
    if (TDuvCustomShapePosition* shape = Shape()) return onRect(shape->Bounds);
    switch (Part.Part) {
    case cpNone: {
        // With nothing selected the handles mark the whole chart, moved inwards by their half size
        // so that they show in full: at width 400 and half 3 they cover 0 to 6 and 394 to 400.
        const TRect whole = chart->Window() ? chart->Window()->ClientRect() : chart->PanelBounds;
        return onRect(Shrunk(whole, h));
    }
    case cpLegend:
        if (chart->Legend()->Visible()) onRect(chart->Legend()->Bounds);
        return;
    case cpAxis: {
        if (!Part.AAxis) return;
        TRect r = Part.AAxis->OccupiedRect();
        // In 3D the rectangle is projected at the axis's own depth, and the handles are then drawn
        // flat on the projected corners.
        if (chart->View3D()) {
            const int z = Part.AAxis->OtherSide() ? chart->DepthWidth : 0;
            TPoint a, b;
            canvas.Project(r.Left, r.Top, z, a);
            canvas.Project(r.Right, r.Bottom, z, b);
            r = {a.X, a.Y, b.X, b.Y};
        }
        return onRect(r);
    }
    case cpSeries:
        if (!Part.ASeries) return;
        WalkPoints([&](int i) {
            TCustomChartSeries& series = *Part.ASeries;
            handle(Around(series.GetPointScreenX(i), series.GetPointScreenY(i), h), false, series.MiddleZ);
        });
        return;
    case cpSeriesMarks: {
        auto* series = dynamic_cast<TChartSeries*>(Part.ASeries);
        if (!series) return;
        TSeriesMarks& marks = series->Marks();
        WalkPoints([&](int i) {
            const TSeriesMarkPosition* position = marks.Positions().PositionAt(i);
            // Marks without a custom position get no handles.
            if (!position || !position->Custom) return;
            const TRect r = position->GetBounds();
            for (const TPoint& p : {TPoint{r.Left, r.Top}, TPoint{r.Left, r.Bottom}, TPoint{r.Right, r.Top},
                                    TPoint{r.Right, r.Bottom}})
                handle(Around(p.X, p.Y, h), false, marks.MarksZ);
        });
        return;
    }
    case cpTitle: return onRect(chart->Title()->GetBounds());
    case cpSubTitle: return onRect(chart->SubTitle()->GetBounds());
    case cpFoot: return onRect(chart->Foot()->GetBounds());
    case cpSubFoot: return onRect(chart->SubFoot()->GetBounds());
    case cpChartRect: {
        const TRect& r = chart->ChartRect;
        for (const TPoint& p : {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Left, r.Bottom},
                                TPoint{r.Right, r.Bottom}}) {
            TPoint q;
            // The corners are taken at the full depth of the chart, where the back wall selected
            // with this part stands.
            canvas.Project(p.X, p.Y, chart->DepthWidth, q);
            handle(Around(q.X, q.Y, h), true, 0);
        }
        return;
    }
    case cpAxisTitle: {
        TChartAxisTitle* title = Part.AAxis ? Part.AAxis->PeekTitle() : nullptr;
        if (!title) return;
        // The title's bounds are those before turning, so a turned title needs the box around its
        // turned corners.
        return onRect(title->Angle() != 0 ? TurnedBounds(title->Bounds, title->Angle()) : title->Bounds);
    }
    case cpSeriesPointer: return;
    }
}

std::vector<TRect> TSelectorTool::HandleRects()
{
    std::vector<TRect> rects;
    if (!Chart()) return rects;
    // The same walk as the drawing uses, so both agree on the handles. The depth is dropped, so
    // handles of points and marks are given unprojected.
    WalkHandles([&](const TRect& r, bool, int) { rects.push_back(r); });
    return rects;
}

void TSelectorTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomTool::HandleChartEvent(code);
    TCustomChart* chart = Chart();
    if (code != TChartEventCode::AfterDraw || !chart || chart->IsPrinting || !ShowHandles) return;
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignPen(Pen());
    canvas.AssignBrushColor(Brush(), Brush().Color(), Brush().BackColor());
    WalkHandles([&](const TRect& r, bool flat, int z) {
        // Flat handles are already in screen pixels; the others are projected by the canvas at
        // their depth.
        if (flat) canvas.RectangleRect(r);
        else canvas.RectangleAtZ(r, z);
    });
}

std::string TSelectorTool::GetDescription() const { return DuvMsgToolSelector; }
std::string TSelectorTool::GetSummary() const { return DuvMsgToolSelectorSummary; }

// Start and stop name the same class and share one counter, so a class added to one list belongs
// in the other too.
void DuvSelectorToolInitialization() { StartToolUnit(SelectorToolStarts, {&TSelectorTool::StaticClass()}); }

void DuvSelectorToolFinalization() { StopToolUnit(SelectorToolStarts, {&TSelectorTool::StaticClass()}); }
