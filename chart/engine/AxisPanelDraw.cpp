// The axis panel's drawing: one pass from the background to the zoom rectangle, in a fixed order
// that tools (stage codes), the chart (its slots) and the series (their protocol) rely on.
//
// Series and axes are walked by index: an event handler may add or remove series while a drawing
// runs, and a range-for over the list would then read a moved vector.
#include <algorithm>
#include <climits>
#include <cmath>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/CanvasHelpers.h"
#include "platform/core/ScopeGuard.h"

// Draws the chart panel in one pass and settles the layout just before it draws. DrawContents
// prepares the series, assigns depth slots, and lays out the axes in the current chart rectangle
// before walls, axes, series and marks are drawn. The steps hand results on through members:
// ChartRect is narrowed by the axes, MaxZOrder and DepthSlot place series in depth, and
// seriesClipped_ tells whether a clip is open. Layout has to precede drawing, because projection
// and pixel ranges depend on the final ChartRect. On a flat 3D canvas, series sharing a z order
// are drawn together, point index by point index.
void TCustomAxisPanel::BroadcastStage(TChartEventCode code)
{
    tools_->BroadcastChartEvent(code);
    animations_->BroadcastChartEvent(code);
}

void TCustomAxisPanel::DrawContents(const TRect& r)
{
    // Changes made by handlers and tools while drawing must not start another drawing.
    const bool savedAutoRepaint = AutoRepaint, savedDrawing = drawing_;
    AutoRepaint = false;
    drawing_ = true;
    // Raised at the start and again at the end, so a stamp taken during a drawing differs from one
    // taken before or after it.
    ++drawingStamp_;
    // Runs when a handler throws as well. It puts back the saved values, not constants, so a
    // nested drawing leaves the outer one still marked as drawing.
    const TScopeGuard restore([this, savedAutoRepaint, savedDrawing] {
        AutoRepaint = savedAutoRepaint;
        drawing_ = savedDrawing;
        ++drawingStamp_;
    });

    // A drawing that failed half-way may have left it set.
    seriesClipped_ = false;
    CalcView3DTurned();
    TCanvas3D& canvas = Canvas();
    const bool fullRotation = canvas.SupportsFullRotation();
    // A flat canvas gets its background first, so that whatever tools and handlers draw at the
    // next stage lands on top of it. A fully rotating canvas has to wait until its projection is
    // set further down.
    if (!fullRotation) DrawPanelBackground(r);
    BroadcastStage(TChartEventCode::BeforeDraw);
    FireBeforeDrawChart();
    for (int i = 0; i < seriesList_->Count(); ++i)
        if (TCustomChartSeries* series = seriesList_->GetSeries(i); series->Active()) series->PrepareToDraw();
    if (fullRotation) {
        CalcSeriesZOrder();
        AdjustChartRectFor3D();
        canvas.SetProjection(DepthWidth, PanelBounds, ChartRect);
        DrawPanelBackground(r);
    }
    DrawTitlesAndLegend(true);
    if (!fullRotation) {
        CalcSeriesZOrder();
        AdjustChartRectFor3D();
    }
    // Runs after the depth slots are settled and before the room is recorded, so a change a series
    // makes to ChartRect here still counts for the layout.
    for (int i = 0; i < seriesList_->Count(); ++i)
        if (TCustomChartSeries* series = seriesList_->GetSeries(i); series->Active()) series->PrepareAxes();
    // ChartRect shrinks during the layout. This copy keeps the limits from before the axes took
    // their share, which FitTurnedCube and FitTurnedLabels measure against, and ChartRoom keeps
    // them for ChartRoomInBounds.
    const TRect room = ChartRect;
    ChartRoom = room;
    LayOutAxes(room, fullRotation);
    if (!fullRotation) FitTurnedLabels(room);
    DrawSeriesAndAxes();
    DrawTitlesAndLegend(false);
    KeepPictureUnderLayer();
    DrawLayerFigures(TPanelLayer::Live);
}

// Runs once per drawing and again for each relayout pass of FitTurnedLabels, starting from the
// ChartRect the caller has set. Sizes come first because the value ranges are worked out for the
// rectangle they leave. A fully rotating canvas stops after the ranges, since DrawContents has
// already set its projection.
void TCustomAxisPanel::LayOutAxes(const TRect& room, bool fullRotation)
{
    CalcAxisSizes();
    if (!fullRotation) FitTurnedCube(room);
    for (int i = 0; i < seriesList_->Count(); ++i)
        if (TCustomChartSeries* series = seriesList_->GetSeries(i); series->Active())
            series->CalcDepthPositions(SeriesDepthWidth);
    CalcAxisRanges();
    if (fullRotation) return;
    // The flat canvases project with the final chart rectangle.
    Canvas().SetProjection(DepthWidth, PanelBounds, ChartRect);
    // Each axis' title and a data table stand beyond the labels as projected, and no axis
    // draws labels into a table's rows: all are measured before the first axis draws.
    for (int a = 0; a < axes_->Count(); ++a)
        if (TChartAxis* axis = axes_->GetAxis(a); axis->AxisIsVisible) axis->MeasureLabelsOnScreen();
}

// Mutes AutoRepaint as DrawContents does, but leaves drawing_ and drawingStamp_ alone.
void TCustomAxisPanel::DrawLiveLayer()
{
    const bool savedAutoRepaint = AutoRepaint;
    AutoRepaint = false;
    const TScopeGuard restore([this, savedAutoRepaint] { AutoRepaint = savedAutoRepaint; });
    BroadcastStage(TChartEventCode::AfterDraw);
    // Tools may leave their own pens and brushes behind; the reset keeps those from reaching the
    // user's handler.
    Canvas().ResetState();
    FireAfterDraw();
}

void TCustomAxisPanel::PaintZoomFrame()
{
    if (Zoom().Active) DrawZoomRect();
}

// A tool is on top when no active tool follows it in the list. With three active tools only the
// third gets true. Passing null starts the search at index 0, so any active tool gives false.
bool TCustomAxisPanel::FigureOnTop(const TDuvCustomTool* tool) const
{
    // The tools draw in list order and none tells where. What OnAfterDraw draws is the user's
    // own: it is drawn over inverted figures as it always was.
    const int index = tool ? tools_->IndexOf(tool) : -1;
    // A tool that is not in the list has no known place in the drawing order, so the cautious
    // answer is given.
    if (tool && index < 0) return false;
    for (int i = index + 1; i < tools_->Count(); ++i)
        if (tools_->GetTool(i)->Active()) return false;
    return true;
}

bool TCustomAxisPanel::FigureOnTop(const TCustomChartSeries& series, const TRect& place) const
{
    for (int i = 0; i < seriesList_->Count(); ++i)
        if (const TCustomChartSeries* other = seriesList_->GetSeries(i); other != &series && other->Active()) return false;
    // Axes drawn behind come before the series in DrawSeriesAndAxes and cannot cover them. Only
    // axes drawn afterwards count here, wherever they stand.
    if (!axisBehind_)
        for (int a = 0; a < axes_->Count(); ++a)
            if (axes_->GetAxis(a)->AxisIsVisible) return false;
    if (DrawsOverSeriesIn(place) || Zoom().Active) return false;
    return FigureOnTop(nullptr);
}

void TCustomAxisPanel::CalcView3DTurned()
{
    View3DTurned = false;
    if (!View3D()) return;
    const TView3DOptions& options = View3DOptions();
    // Each projection has its own threshold: an orthogonal angle of 45 is not turned and 135 is,
    // while a rotation of 345 is not turned and 15 is. A flat chart has already left with false.
    View3DTurned = options.Orthogonal() ? options.OrthoAngle() > 90 : options.Rotation() < 180;
}

// ---------------------------------------------------------------- depth and axes

void TCustomAxisPanel::CalcSeriesZOrder()
{
    MaxZOrder = 0;
    const bool zSlots = ZOrderEnabled && View3D();
    auto takesPart = [](const TCustomChartSeries* series) { return series->Active() && !series->HiddenFromLists; };
    if (zSlots) {
        MaxZOrder = -1;
        // A series that takes no slot (a pie) must not read the slot of an earlier drawing below.
        for (int i = 0; i < seriesList_->Count(); ++i)
            if (TCustomChartSeries* series = seriesList_->GetSeries(i); takesPart(series)) series->DepthSlot = 0;
        for (int i = 0; i < seriesList_->Count(); ++i)
            if (TCustomChartSeries* series = seriesList_->GetSeries(i); takesPart(series)) series->CalcZOrder();
    }
    // An inverted depth axis keeps the slots in the order they were taken.
    if (depthAxis_->Inverted()) return;
    for (int i = 0; i < seriesList_->Count(); ++i) {
        TCustomChartSeries* series = seriesList_->GetSeries(i);
        if (!takesPart(series)) continue;
        // Turns the order around: with a MaxZOrder of 2, the orders 0, 1 and 2 become slots 2, 1
        // and 0. Without 3D or z ordering, each series that takes part gets slot 0.
        series->DepthSlot = zSlots ? MaxZOrder - series->GetEffectiveZOrder() : 0;
    }
}

void TCustomAxisPanel::RecalcAxisPixelRanges()
{
    for (int a = 0; a < axes_->Count(); ++a) axes_->GetAxis(a)->CalcPixelRange();
}

// Gives each axis its room in list order, every one working on the rectangle the earlier ones
// left. Visibility and ranges are settled for all axes first. FitTurnedCube and LayOutAxes call
// this repeatedly, so ChartRect must include the axes' room on entry; it is taken off here.
void TCustomAxisPanel::CalcAxisSizes()
{
    for (int a = 0; a < axes_->Count(); ++a) {
        TChartAxis* axis = axes_->GetAxis(a);
        axis->AxisIsVisible = AxisShown(axis);
        axis->UpdateInternalRange();
    }
    // Placing the axes needs pixel ranges that match the current rectangle. They are worked out
    // again at the end, because the rectangle has changed by then.
    RecalcAxisPixelRanges();
    TRect r = ChartRect;
    for (int a = 0; a < axes_->Count(); ++a) {
        TChartAxis* axis = axes_->GetAxis(a);
        if (axis->AxisIsVisible) {
            // Bottom, Top, Left, Right and Depth take their room; the others only place themselves.
            TRect r2 = r;
            axis->PlaceInRect(r2, a < 5);
            // The new rectangle is taken only if it shares some area with the old one. If r runs
            // from 0 to 100 and an axis would leave 110 to 100, then 110 < 100 fails and r stays,
            // so one oversized axis cannot turn the chart rectangle inside out.
            const bool overlaps = std::max(r.Left, r2.Left) < std::min(r.Right, r2.Right) &&
                                  std::max(r.Top, r2.Top) < std::min(r.Bottom, r2.Bottom);
            if (overlaps) r = r2;
        } else if (!axes_->LabelSizeHooks.Empty()) {
            // A hidden axis takes no room of its own, but a label size hook can still reserve some
            // on its side.
            axis->ShrinkRectOnSide(r, axes_->LabelSize(axis, 0));
        }
    }
    ChartRect = r;
    NormalizeChartRect();
    RecalcAxisPixelRanges();
}

// Projects the eight corners of the cube, wall thickness included, and returns their bounding box
// relative to the projected centre. It leaves the canvas projecting with the current ChartRect, so
// the final projection must be set after it, as LayOutAxes does.
TRect TCustomAxisPanel::TurnedCubeExtent()
{
    TCanvas3D& canvas = Canvas();
    canvas.SetProjection(DepthWidth, PanelBounds, ChartRect);
    TPoint origin;
    canvas.Project(canvas.XCenter, canvas.YCenter, canvas.ZCenter, origin);
    // Measured at a zoom of 100 % and without the offsets: those the user asks for on purpose.
    const double zoom = std::max(View3DOptions().ZoomValue() * 0.01, 0.01);
    const int left = ChartRect.Left - GetAxisWallSize(LeftAxis()), bottom = ChartRect.Bottom + GetAxisWallSize(BottomAxis());
    const int back = DepthWidth + GetAxisWallSize(DepthAxis());
    // Starts inside out, so the first corner projected sets all four sides.
    TRect extent{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const int x : {left, ChartRect.Right})
        for (const int y : {ChartRect.Top, bottom})
            for (const int z : {0, back}) {
                TPoint p;
                canvas.Project(x, y, z, p);
                const int px = RndToInt((p.X - origin.X) / zoom), py = RndToInt((p.Y - origin.Y) / zoom);
                extent = {std::min(extent.Left, px), std::min(extent.Top, py), std::max(extent.Right, px),
                          std::max(extent.Bottom, py)};
            }
    return extent;
}

// Shrinks and moves the chart rectangle until the projected cube fits where the flat one would
// stand. Flat charts, orthogonal views and fixed rectangles are left as they are.
void TCustomAxisPanel::FitTurnedCube(const TRect& room)
{
    if (!View3D() || View3DOptions().Orthogonal() || ChartRectFixed()) return;
    // Where the flat cube would stand, and the room the axes took around it.
    const TRect target = ChartRect;
    // The space the axes took on each side. With a room from 0 to 500 and a target from 40 to 480,
    // the left margin is 40 and the right one 20.
    const TRect margins{target.Left - room.Left, target.Top - room.Top, room.Right - target.Right, room.Bottom - target.Bottom};
    const int tw = std::max(target.Width(), 1), th = std::max(target.Height(), 1);
    // A few passes: the depth follows the width, and the axes' room follows their labels.
    for (int pass = 0; pass < 3; ++pass) {
        const TRect inner = ChartRect;
        const TRect extent = TurnedCubeExtent();
        const int ew = std::max(extent.Width(), 1), eh = std::max(extent.Height(), 1);
        const int ox = (inner.Left + inner.Right) / 2, oy = (inner.Top + inner.Bottom) / 2;
        // The extent is relative to the projection's centre, so the middle of the rectangle is
        // added before comparing. A cube that fits already ends the passes with the rectangle
        // unchanged.
        if (ox + extent.Left >= target.Left && ox + extent.Right <= target.Right && oy + extent.Top >= target.Top &&
            oy + extent.Bottom <= target.Bottom)
            return;
        // The tighter direction decides for both, which keeps the proportions. A cube 600 wide for
        // a target of 400 gives about 0.67; the limit of 1.0 means a small cube is not enlarged.
        const double shrink = std::min({static_cast<double>(tw) / ew, static_cast<double>(th) / eh, 1.0});
        // The projection stands around the middle of the rectangle: that moves so the
        // projection's middle comes to the target's.
        const double cx = (target.Left + target.Right) * 0.5 - (extent.Left + extent.Right) * 0.5 * shrink;
        const double cy = (target.Top + target.Bottom) * 0.5 - (extent.Top + extent.Bottom) * 0.5 * shrink;
        const int w = std::max(static_cast<int>(inner.Width() * shrink), 1);
        const int h = std::max(static_cast<int>(inner.Height() * shrink), 1);
        const int l = RndToInt(cx - w * 0.5), t = RndToInt(cy - h * 0.5);
        // The margins are added back because CalcAxisSizes below takes the axes' room off again.
        // Labels may need a different amount at the new size, which is why the next pass measures
        // afresh.
        ChartRect = {l - margins.Left, t - margins.Top, l + w + margins.Right, t + h + margins.Bottom};
        NormalizeChartRect();
        CalcSize3D();
        CalcAxisSizes();
    }
}

// Narrows the room until the visible axes' labels, as measured by LayOutAxes, lie inside the
// panel's border and clear of titles and legend. Each pass repeats the whole axis layout, so it
// must run before anything is drawn with those positions.
void TCustomAxisPanel::FitTurnedLabels(const TRect& room)
{
    // Zoomed in, the cube and its labels reach past the panel on purpose.
    if (!View3D() || View3DOptions().Orthogonal() || ChartRectFixed() || View3DOptions().ZoomValue() > 100) return;
    const int b = BorderAndBevelWidth();
    const TRect panel = PanelBounds.IsEmpty() ? GetPanelRect() : PanelBounds;
    const TRect inner{panel.Left + b, panel.Top + b, panel.Right - b, panel.Bottom - b};
    TRect fit = room;
    // Each pass moves the labels by about what the room gave up; a few are enough.
    for (int pass = 0; pass < 6; ++pass) {
        TRect reach;
        bool clear = true;
        for (int a = 0; a < axes_->Count(); ++a) {
            const TChartAxis* axis = axes_->GetAxis(a);
            const TRect& labels = axis->LabelsOnScreen;
            if (!axis->AxisIsVisible || labels.IsEmpty()) continue;
            // The first rectangle with any labels is taken as it is. Joining it with the empty
            // starting one would pull the reach towards the origin.
            reach = reach.IsEmpty() ? labels : TRect{std::min(reach.Left, labels.Left), std::min(reach.Top, labels.Top),
                                                     std::max(reach.Right, labels.Right), std::max(reach.Bottom, labels.Bottom)};
            clear = clear && labels.Left >= inner.Left && labels.Top >= inner.Top && labels.Right <= inner.Right &&
                    labels.Bottom <= inner.Bottom && !TitlesOrLegendIn(labels);
        }
        if (clear) return;
        // The overshoot is measured against the original room but added to what was given up so
        // far. With a room starting at 10 and labels at -5, the left side moves by 15 to 25; if
        // they then start at 7, it moves 3 more to 28.
        const TRect next{fit.Left + std::max(room.Left - reach.Left, 0), fit.Top + std::max(room.Top - reach.Top, 0),
                         fit.Right - std::max(reach.Right - room.Right, 0),
                         fit.Bottom - std::max(reach.Bottom - room.Bottom, 0)};
        // Nothing left to give, or no room left to lay out in.
        if (next == fit || next.Right - next.Left < 2 || next.Bottom - next.Top < 2) return;
        fit = next;
        ChartRect = fit;
        AdjustChartRectFor3D();
        LayOutAxes(fit, false);
    }
}

// The loops stay apart so that every axis has its margins applied before a series adjusts the
// limits of any axis. The hooks come last and see the result of both.
void TCustomAxisPanel::CalcAxisRanges()
{
    for (int a = 0; a < axes_->Count(); ++a) CalcAxisMargins(axes_->GetAxis(a));
    for (int a = 0; a < axes_->Count(); ++a) ApplySeriesAxisLimits(axes_->GetAxis(a));
    AskAxisSizeHooks(*axes_);
}

// Collects the largest margin the active series on this axis ask for on each side; two series
// wanting 5 and 8 yield 8, not 13. Only automatic ends collect anything, so an end the user fixed
// gets a margin of 0.
void TCustomAxisPanel::CalcAxisMargins(TChartAxis* axis)
{
    if (axis->IsDepthAxis && !View3D()) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    const bool automaticMinimum = axis->AutomaticMinimum(), automaticMaximum = axis->AutomaticMaximum();
    if (automaticMinimum || automaticMaximum)
        for (int i = 0; i < seriesList_->Count(); ++i) {
            TCustomChartSeries* series = seriesList_->GetSeries(i);
            if (!series->Active() || !SeriesUsesAxis(series, axis)) continue;
            if (axis->Horizontal()) {
                int l = 0, rt = 0;
                series->GetHorizMargins(l, rt);
                if (automaticMinimum) left = std::max(left, l);
                if (automaticMaximum) right = std::max(right, rt);
            } else {
                int t = 0, b = 0;
                series->GetVertMargins(t, b);
                // On a vertical axis the minimum belongs to the bottom and the maximum to the top,
                // regardless of the order in which GetVertMargins returns them.
                if (automaticMinimum) bottom = std::max(bottom, b);
                if (automaticMaximum) top = std::max(top, t);
            }
        }
    axis->ApplyMarginsToRange(left, top, right, bottom);
}

void TCustomAxisPanel::ApplySeriesAxisLimits(TChartAxis* axis)
{
    if (!axis->AutomaticMinimum() && !axis->AutomaticMaximum()) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    // Every active series is asked, including those not on this axis. They share the same four
    // values, so each one sees what the earlier ones requested.
    for (int i = 0; i < seriesList_->Count(); ++i)
        if (TCustomChartSeries* series = seriesList_->GetSeries(i); series->Active())
            series->AdjustAxisLimits(axis, left, top, right, bottom);
    if (left != 0 || top != 0 || right != 0 || bottom != 0) ExtendRangeByPixels(axis, left, top, right, bottom);
}

// ---------------------------------------------------------------- draw stage

void TCustomAxisPanel::DrawSeriesAndAxes()
{
    DrawWalls();
    // Just one of the two axis branches runs, so tools get BeforeDrawAxes once per drawing, before
    // or after the series stages. They get it even when DrawAxes then returns because axes are
    // switched off.
    if (axisBehind_) {
        BroadcastStage(TChartEventCode::BeforeDrawAxes);
        DrawAxes();
    }
    BroadcastStage(TChartEventCode::BeforeDrawSeries);
    if (ThreadCount > 1) PrepareSeriesInParallel();
    FireBeforeDrawSeries();
    DrawAllSeries();
    BroadcastStage(TChartEventCode::AfterDrawSeries);
    if (!axisBehind_) {
        BroadcastStage(TChartEventCode::BeforeDrawAxes);
        DrawAxes();
    }
}

void TCustomAxisPanel::DrawAxes()
{
    if (!axisVisible_) return;
    TCanvasGroup group(Canvas(), "Axes");
    FireBeforeDrawAxes();
    // The walls draw the top and bottom axes on a visible front plane of a 3D chart; drawn here
    // as well they would show twice, and left out otherwise they would not show at all.
    const bool wallsDrawHorizontal = View3D() && view3DWalls_ && IsPlaneVisible(0);
    for (int a = 0; a < axes_->Count(); ++a) {
        TChartAxis* axis = axes_->GetAxis(a);
        if (!axis->AxisIsVisible) continue;
        if (wallsDrawHorizontal && (axis == bottomAxis_.get() || axis == topAxis_.get())) continue;
        axis->Draw(true);
    }
}

void TCustomAxisPanel::PrepareSeriesInParallel()
{
    const int count = seriesList_->Count();
    // Looks for one series that can use the pre-pass, so that no parallel run is started for
    // nothing.
    bool any = false;
    for (int i = 0; i < count && !any; ++i) {
        const TCustomChartSeries* series = seriesList_->GetSeries(i);
        any = series->Active() && series->CanPrepareInParallel();
    }
    if (!any) return;
    TDuvCPU::RunParallelRange(
        0, count - 1, tpHigher, [this](TObject*, int index) { PrepareSeriesAt(index); }, nullptr, ThreadCount);
}

// The parallel range covers every index, so the test is repeated here for each series. DrawSeries
// relies on the same CanPrepareInParallel condition to skip the work done here; change both
// together.
void TCustomAxisPanel::PrepareSeriesAt(int index)
{
    TCustomChartSeries* series = seriesList_->GetSeries(index);
    if (series->Active() && series->CanPrepareInParallel()) series->DrawAllPointsFast();
}

void TCustomAxisPanel::DrawAllSeries()
{
    TCanvasGroup group(Canvas(), "Series");
    const int count = seriesList_->Count();
    if (count == 0) return;
    // One direction holds for the whole list, and on a flat canvas the first series decides it,
    // active or not.
    const bool forward = Canvas().SupportsFullRotation() || seriesList_->GetSeries(0)->DrawForwardInDepth();
    // Last is inclusive, so the loops run until one step past it: three series drawn backwards
    // visit 2, 1, 0 and stop at -1.
    const int first = forward ? 0 : count - 1, last = forward ? count - 1 : 0, step = forward ? 1 : -1;
    zOrderShares_.clear();
    zOrderMembers_.clear();
    for (int i = 0; i < count; ++i) {
        const TCustomChartSeries* series = seriesList_->GetSeries(i);
        if (!series->Active() || !series->DrawsPointByPoint()) continue;
        const int zOrder = series->GetEffectiveZOrder();
        TZOrderShare& share = zOrderShares_[zOrder];
        ++share.Count;
        // The list is walked upwards whatever the drawing direction, so First is the member with
        // the lowest index.
        if (!share.First) share.First = series;
        zOrderMembers_[zOrder].push_back(i);
    }
    zOrderSharesKnown_ = true;
    {
        // The tables describe the list as it was before the series loop, so they are valid only
        // during it. The guard withdraws them after an exception too.
        const TScopeGuard forget([this] { zOrderSharesKnown_ = false; });
        for (int i = first; i != last + step; i += step) {
            if (i >= seriesList_->Count()) break;
            TCustomChartSeries* series = seriesList_->GetSeries(i);
            if (series->Active()) DrawSeries(series);
        }
    }
    // Marks on top come after every series, free of any series' clipping.
    for (int i = first; i != last + step; i += step) {
        if (i >= seriesList_->Count()) break;
        TCustomChartSeries* series = seriesList_->GetSeries(i);
        if (!series->Active() || !series->MarksOnTop()) continue;
        UnclipSeriesArea();
        DrawSeriesMarks(series);
    }
}

// Cuts the room to the panel. Before any room is recorded, the panel itself is the answer.
TRect TCustomAxisPanel::ChartRoomInBounds() const
{
    const TRect panel = PanelBounds.IsEmpty() ? GetPanelRect() : PanelBounds;
    if (ChartRoom.IsEmpty()) return panel;
    return {std::max(ChartRoom.Left, panel.Left), std::max(ChartRoom.Top, panel.Top),
            std::min(ChartRoom.Right, panel.Right), std::min(ChartRoom.Bottom, panel.Bottom)};
}

// The result tells whether the table is usable, not whether the order was found: an order without
// members gives an empty share and true. On false the caller's share is left untouched.
bool TCustomAxisPanel::ZOrderShareWhileDrawing(int zOrder, TZOrderShare& share) const
{
    if (!zOrderSharesKnown_) return false;
    const auto found = zOrderShares_.find(zOrder);
    share = found == zOrderShares_.end() ? TZOrderShare{} : found->second;
    return true;
}

// Asked again at each step of a group's drawing, because a handler may have switched a member off
// or changed its depth since the list was made.
bool TCustomAxisPanel::InSameZGroup(const TCustomChartSeries* first, const TCustomChartSeries* other) const
{
    return other->Active() && other->DrawsPointByPoint() && other->GetEffectiveZOrder() == first->GetEffectiveZOrder();
}

// Notes for each point which hook takes it: 0 means none, otherwise the hook's position plus one.
// The first hook to claim a point keeps it. If one claims 0 to 4 and the next 3 to 8, points 3 and
// 4 stay with the first. A null series leaves everything empty.
THookedPoints::THookedPoints(TCustomChartSeries* series)
{
    TCustomAxisPanel* chart = series ? series->ParentChart() : nullptr;
    if (!chart) return;
    const int count = series->GetPointCount();
    chart->DrawPointHooks.ForEach([&](TDrawPointHook* hook) {
        std::vector<std::pair<int, int>> runs;
        hook->HookedRuns(series, runs);
        // Marks are 16 bits wide, so no more hooks are accepted once 0xFFFF are stored.
        if (runs.empty() || hooks_.size() >= 0xFFFF) return;
        hooks_.push_back(hook);
        // Allocated at the first claim, so a series without hooked points costs no memory.
        if (taker_.empty()) taker_.assign(static_cast<std::size_t>(count), 0);
        const auto mark = static_cast<std::uint16_t>(hooks_.size());
        for (const auto& [first, last] : runs)
            for (int i = std::max(first, 0); i <= last && i < count; ++i)
                if (taker_[static_cast<std::size_t>(i)] == 0) taker_[static_cast<std::size_t>(i)] = mark;
    });
}

struct THookedPoints::TKeptCanvas {
    TDuvPen Pen;
    TDuvBrush Brush;
    TDuvFont Font;
    int BackMode = 0;
    TColor BackColor = clNone;
};

// The move operations and the destructor are defined here, where TKeptCanvas is complete, since
// destroying the kept state needs the full type.
THookedPoints::THookedPoints(THookedPoints&&) noexcept = default;
THookedPoints& THookedPoints::operator=(THookedPoints&&) noexcept = default;
THookedPoints::~THookedPoints() = default;

// Lets the hook draw one point and then restores pen, brush, font and background, also after an
// exception, so the next point starts from the same state. The storage is shared by all points of
// this object, so hand-overs must not nest.
void THookedPoints::Hand(TDrawPointHook& hook, TCustomChartSeries* series, int index) const
{
    TCustomAxisPanel* chart = series->ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // Kept across the points so that handing one over allocates nothing.
    if (!kept_) kept_ = std::make_unique<TKeptCanvas>();
    TKeptCanvas& kept = *kept_;
    kept.Pen.Assign(&canvas.Pen());
    kept.Brush.Assign(&canvas.Brush());
    kept.BackMode = canvas.GetBackMode();
    kept.BackColor = canvas.GetBackColor();
    kept.Font.Assign(&canvas.Font());
    const unsigned fontChanges = canvas.FontChanges();
    const TScopeGuard putBack([&] {
        canvas.Pen().Assign(&kept.Pen);
        canvas.Brush().Assign(&kept.Brush);
        // Only a hook that changed the font pays for realising it again.
        if (canvas.FontChanges() != fontChanges) canvas.Font().Assign(&kept.Font);
        canvas.SetBackColor(kept.BackColor);
        canvas.SetBackMode(kept.BackMode);
    });
    series->HandPointToHook(hook, index);
}

void THookedPoints::Draw(TCustomChartSeries* series, int index) const
{
    if (TDrawPointHook* hook = TakerOf(index))
        Hand(*hook, series, index);
    else
        series->DrawPoint(index);
}

void TCustomAxisPanel::DrawSeries(TCustomChartSeries* series)
{
    if (!Canvas().SupportsFullRotation() && View3D() && series->DrawsPointByPoint() && series->SharesZOrder()) {
        // The group is drawn by its first member, point index by point index.
        if (series->IsFirstAtZOrder()) DrawSharedZGroup(series);
        return;
    }
    series->CalcFirstLastVisible();
    // A series with no visible points ends here, with neither values events nor marks.
    if (series->FirstVisibleIndex == -1) return;
    if (series->UsesAxes() && clipPoints_) ClipSeriesArea();
    series->OutputTitleText();
    // The guards run in reverse order: EndDrawValues comes before the transform is popped, even
    // when a handler throws.
    const TScopeGuard popTitle([this] { Canvas().PopTransform(); });
    const TScopeGuard endValues([series] { series->EndDrawValues(); });
    series->FireBeforeDrawValues();
    // The parallel pre-pass has done this already.
    if (ThreadCount <= 1 || !series->CanPrepareInParallel()) series->DrawAllPointsFast();
    series->DrawAllPoints();
    // The clip is closed first because DrawSeriesMarks opens its own when the marks want one.
    UnclipSeriesArea();
    if (!series->MarksOnTop()) DrawSeriesMarks(series);
    series->FireAfterDrawValues();
}

// Returns list indices from the given series onwards, leaving out earlier members: with members 1,
// 4 and 6 and the series at 4, the result is 4 and 6. Outside the series loop the tables are not
// valid, so the list is searched directly.
std::vector<int> TCustomAxisPanel::SharedZGroupMembers(const TCustomChartSeries* series) const
{
    std::vector<int> members;
    if (zOrderSharesKnown_) {
        // Listed once per drawing: each group walking the rest of the list made many small groups N^2.
        const auto found = zOrderMembers_.find(series->GetEffectiveZOrder());
        if (found == zOrderMembers_.end()) return members;
        const std::vector<int>& all = found->second;
        const auto from = std::find_if(all.begin(), all.end(), [&](int i) { return seriesList_->GetSeries(i) == series; });
        members.assign(from, all.end());
        return members;
    }
    const int start = seriesList_->IndexOf(const_cast<TCustomChartSeries*>(series));
    if (start < 0) return members;
    for (int i = start; i < seriesList_->Count(); ++i)
        if (InSameZGroup(series, seriesList_->GetSeries(i))) members.push_back(i);
    return members;
}

// Draws all members of one depth together, so points with the same index are drawn side by side
// before the next index. Members are held as indices and tested again before use, since handlers
// run in between.
void TCustomAxisPanel::DrawSharedZGroup(TCustomChartSeries* series)
{
    const std::vector<int> members = SharedZGroupMembers(series);
    if (members.empty()) return;
    const auto member = [this](int i) { return seriesList_->GetSeries(i); };
    const TScopeGuard endValues([&] {
        for (int i : members)
            if (i < seriesList_->Count() && InSameZGroup(series, member(i))) member(i)->EndDrawValues();
    });
    int first = -1, last = -1;
    for (int i : members) {
        TCustomChartSeries* s = member(i);
        if (!InSameZGroup(series, s)) continue;
        s->CalcFirstLastVisible();
        if (s->FirstVisibleIndex == -1) continue;
        // The range covers all members: visible points 3 to 10 and 5 to 20 give 3 to 20.
        first = first == -1 ? s->FirstVisibleIndex : std::min(first, s->FirstVisibleIndex);
        last = std::max(last, s->LastVisibleIndex);
        s->FireBeforeDrawValues();
        if (clipPoints_ && !seriesClipped_) ClipSeriesArea();
    }
    if (first != -1) {
        // Each member's points go through the point hooks as a series drawn alone would.
        std::vector<THookedPoints> hooked;
        hooked.reserve(members.size());
        // A member that dropped out still gets an empty entry, because DrawPointAcrossGroup finds
        // entries by their position in members.
        for (int i : members) hooked.emplace_back(InSameZGroup(series, member(i)) ? member(i) : nullptr);
        // An empty order means the plain index range is used. The direction applies to both cases,
        // so a supplied order may be walked backwards.
        series->GetPointDrawOrder(first, last, pointOrder_, false);
        const bool forward = series->DrawForwardOnAxis();
        const int orderCount = static_cast<int>(pointOrder_.size());
        if (orderCount > 0) {
            for (int k = 0; k < orderCount; ++k)
                DrawPointAcrossGroup(series, members, pointOrder_[forward ? k : orderCount - 1 - k], hooked);
        } else if (forward) {
            for (int p = first; p <= last; ++p) DrawPointAcrossGroup(series, members, p, hooked);
        } else {
            for (int p = last; p >= first; --p) DrawPointAcrossGroup(series, members, p, hooked);
        }
    }
    UnclipSeriesArea();
    for (int i : members) {
        if (i >= seriesList_->Count()) continue;
        TCustomChartSeries* s = member(i);
        if (!InSameZGroup(series, s) || s->FirstVisibleIndex == -1) continue;
        if (!s->MarksOnTop()) DrawSeriesMarks(s);
        s->FireAfterDrawValues();
    }
}

void TCustomAxisPanel::DrawPointAcrossGroup(TCustomChartSeries* first, const std::vector<int>& members, int pointIndex,
                                            const std::vector<THookedPoints>& hooked)
{
    first->GetMarkDrawOrder(members, seriesOrder_, pointIndex);
    // The first member may have fewer points than the others; it is not asked about an index it
    // does not have.
    const bool forward = pointIndex < first->GetPointCount() ? first->DrawForwardIn3DView(pointIndex) : true;
    const int count = static_cast<int>(members.size());
    auto visit = [&](int k) {
        // The order holds positions in members, not series indices. Positions outside it and
        // series no longer in the list are skipped.
        if (k < 0 || k >= count || members[static_cast<std::size_t>(k)] >= seriesList_->Count()) return;
        TCustomChartSeries* member = seriesList_->GetSeries(members[static_cast<std::size_t>(k)]);
        // Members may differ in length: with 5 and 8 points, index 6 is drawn for the second only.
        if (InSameZGroup(first, member) && member->GetPointCount() > pointIndex)
            hooked[static_cast<std::size_t>(k)].Draw(member, pointIndex);
    };
    const int orderCount = static_cast<int>(seriesOrder_.size());
    if (orderCount > 0) {
        for (int k = 0; k < orderCount; ++k) visit(seriesOrder_[forward ? k : orderCount - 1 - k]);
    } else if (forward) {
        for (int k = 0; k < count; ++k) visit(k);
    } else {
        for (int k = count - 1; k >= 0; --k) visit(k);
    }
}

// Callers close any open clip first, because seriesClipped_ is a single flag and does not count
// nested clips.
void TCustomAxisPanel::DrawSeriesMarks(TCustomChartSeries* series)
{
    if (!series->HasMarks() || series->GetPointCount() == 0 || !series->MarksVisible()) return;
    const bool clip = series->MarksClipped();
    if (clip) ClipSeriesArea();
    Canvas().PushTransform("Marks", series->MarksTransform(), nullptr);
    {
        const TScopeGuard pop([this] { Canvas().PopTransform(); });
        series->DrawAllMarks();
    }
    if (clip) UnclipSeriesArea();
}

void TCustomAxisPanel::ClipSeriesArea()
{
    if (!ClippingAllowed()) return;
    TRect r = ChartRect;
    // One row more above and below: a rectangle from 50 to 200 is clipped from 49 to 201.
    --r.Top;
    ++r.Bottom;
    // A flat cube clip starts one column right of its rectangle; the plot starts at its left.
    if (!View3D()) --r.Left;
    Canvas().ClipCube(r, 0, DepthWidth);
    // The screen clip is the projected cube's outline, which holds more than the cube: 3D drawing
    // is cut to the cube itself before it is projected.
    if (View3D()) Canvas().PushWorldClip(r, 0, DepthWidth);
    // Set only when a clip was really opened. If clipping is not allowed it stays false, and
    // UnclipSeriesArea does nothing.
    seriesClipped_ = true;
}

void TCustomAxisPanel::UnclipSeriesArea()
{
    if (!seriesClipped_) return;
    // Undone in the reverse order of ClipSeriesArea. View3D() has to answer as it did there for
    // push and pop to match.
    if (View3D()) Canvas().PopWorldClip();
    Canvas().Unclip();
    seriesClipped_ = false;
}
