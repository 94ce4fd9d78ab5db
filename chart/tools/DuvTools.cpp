/*
 * Draws and steers chart tools: a text box with an optional pointer line, a box the mouse can move
 * and resize, turning the view by dragging, and a paint counter. The chart sends paint and mouse
 * events to each tool, and the box and the counter build on the annotation by calling its handlers
 * first. Text, size and custom place live in the annotation's shape; one calculation turns them
 * into a rectangle on the panel, shared by painting, hit testing, dragging and resizing. Mouse
 * work spans several events, so the grip, the turning deltas and the chart's saved repaint setting
 * are kept in the tool from press to release. The tool classes are listed with the chart at the
 * first start of the unit and taken out at its last stop.
 */
#include "chart/tools/DuvTools.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/DuvViewAngles.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/PixelRange.h"
#include "chart/output/DBChart.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/DuvToolsClip.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/DuvToolsImage.h"
#include "chart/tools/DuvToolsMarks.h"
#include "chart/tools/DuvToolsNearest.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ScopeGuard.h"

namespace {

// Margin between the panel edge and an automatically placed annotation.
constexpr int AnnotationMargin = 10;
// The smallest size a resize leaves, and how near to an edge a handle is.
constexpr int MinimumBoxSize = 3;
constexpr int BoxEdgeReach = 4;

// Halves to even; stored sizes and places may be anything, so the result is kept in range.
int RoundHalfEven(double value)
{
    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(std::clamp(value, -2147483648.0, 2147483647.0)));
}

// The comparison is strict, so a point up to 3 pixels on either side of an edge is near it and one
// 4 pixels away is not.
bool Near(int a, int b) { return std::abs(a - b) < BoxEdgeReach; }

}  // namespace

// One operand is widened first, so the addition is done in 64 bits and cannot overflow before
// SaturatedInt brings it back to int.
int SaturatedSum(int a, int b) { return SaturatedInt(std::int64_t{a} + b); }

// ---------------------------------------------------------------- callout

TAnnotationCallout::TAnnotationCallout(TChartSeries* series) : TCallout(series)
{
    // Both the arrow and the callout start hidden, so DrawAnnotation leaves the callout out until
    // one of them is shown.
    Arrow().InitVisible(false);
    InitVisible(false);
}

void TAnnotationCallout::DeclareProperties(TPropertyDeclarer<TAnnotationCallout>& p)
{
    using C = TAnnotationCallout;
    p.Integer("XPosition", &C::XPosition, &C::SetXPosition).Default(0);
    p.Integer("YPosition", &C::YPosition, &C::SetYPosition).Default(0);
    p.Integer("ZPosition", &C::ZPosition, &C::SetZPosition).Default(0);
}

// Shared by the three position setters. An equal value returns early and costs no repaint;
// otherwise the field is stored before the parent is told, so a repaint sees the new place.
void TAnnotationCallout::ChangePosition(int& field, int value)
{
    if (field == value) return;
    field = value;
    InvalidateParent();
}

void TAnnotationCallout::SetXPosition(int value) { ChangePosition(xPosition_, value); }
void TAnnotationCallout::SetYPosition(int value) { ChangePosition(yPosition_, value); }
void TAnnotationCallout::SetZPosition(int value) { ChangePosition(zPosition_, value); }

// Picks the point of the box where the callout line starts, each axis on its own: the edge facing
// the target, or the middle when the target lies within the box on that axis. For a box from 10,10
// to 60,60 and a target at 100,30, X is 60 and Y is 35. A target inside the box gives its centre.
TPoint CalloutAnchor(const TRect& rect, const TPoint& target)
{
    TPoint anchor;
    if (target.X > rect.Right) anchor.X = rect.Right;
    else if (target.X < rect.Left) anchor.X = rect.Left;
    else anchor.X = (rect.Left + rect.Right) / 2;
    if (target.Y > rect.Bottom) anchor.Y = rect.Bottom;
    else if (target.Y < rect.Top) anchor.Y = rect.Top;
    else anchor.Y = (rect.Top + rect.Bottom) / 2;
    return anchor;
}

// With no distance the line ends exactly on the target; otherwise PointBackFrom places the end
// from the line's two points and the distance.
TPoint CalloutEnd(const TPoint& anchor, const TPoint& target, int distance)
{
    if (distance == 0) return target;
    return PointBackFrom(anchor, target, distance);
}

// ---------------------------------------------------------------- annotation

TAnnotationTool::TAnnotationTool(TComponent* owner)
    : TDuvCustomTool(owner), callout_(std::make_unique<TAnnotationCallout>()),
      selected_(std::make_unique<TDuvSelected>(this))
{
    // A call made in a constructor runs this class's CreateShape, even if a derived class has its
    // own. Until this line shape_ is null.
    shape_ = CreateShape();
}

TAnnotationTool::~TAnnotationTool()
{
    // Hover settings, callout, then shape; then the tool leaves its chart.
    selected_.reset();
    callout_.reset();
    shape_.reset();
    // The shape is already gone here, so SetParentChart returns after the base class's part and
    // does not touch the deleted shape and callout.
    SetParentChart(nullptr);
}

void TAnnotationTool::DeclareProperties(TPropertyDeclarer<TAnnotationTool>& p)
{
    using A = TAnnotationTool;
    p.Boolean("AutoSize", &A::AutoSize, &A::SetAutoSize).Stored(&A::IsAutoSizeStored);
    p.Object("Callout", &A::Callout, &A::SetCallout);
    p.Boolean("ClipText", &A::ClipText, &A::SetClipText).Default(true);
    p.Integer("Cursor", &A::Cursor, &A::SetCursor).Stored(&A::IsCursorStored);
    p.Boolean("Draw3D", &A::Draw3D, &A::SetDraw3D).Default(false);
    p.Enum("Position", &A::Position, &A::SetPosition).Default(ppLeftTop);
    p.Enum("PositionUnits", &A::PositionUnits, &A::SetPositionUnits).Default(muPixels);
    p.Object("Selected", &A::Selected, &A::SetSelected);
    p.Object("Shape", &A::Shape, &A::SetShape);
    p.String("Text", &A::Text, &A::SetText).Default(std::string());
    p.Enum("TextAlignment", &A::TextAlignment, &A::SetTextAlignment).Default(taLeftJustify);
    // Left and Top are stored only for a custom place. An automatic position moves the shape's
    // bounds while painting, and that passing result does not belong in a file.
    p.Integer("Left", &A::Left, &A::SetLeft).Stored(&A::IsCustomPosition);
    p.Integer("Top", &A::Top, &A::SetTop).Stored(&A::IsCustomPosition);
    p.Integer("Width", &A::Width, &A::SetWidth).Stored(&A::IsSizeStored);
    p.Integer("Height", &A::Height, &A::SetHeight).Stored(&A::IsSizeStored);
    p.Integer("Z", &A::Z, &A::SetZ).Default(0);
    p.Event("OnBeforeDraw", &A::OnBeforeDraw);
    p.Event("OnAfterDraw", &A::OnAfterDraw);
    p.Event("OnClick", &A::OnClick);
    p.Event("OnDblClick", &A::OnDblClick);
}

std::unique_ptr<TTextShape> TAnnotationTool::CreateShape() { return std::make_unique<TTextShape>(); }

// DrawAnnotation copies this text into the shape before each paint, which is how TRepaintMonitor
// gets its counted text drawn.
std::string TAnnotationTool::GetText() const { return shape_->Text(); }

bool TAnnotationTool::AutoSize() const { return shape_->AutoSize(); }
// The shape keeps these for the tool: the tool tells its own watchers.
void TAnnotationTool::SetAutoSize(bool value)
{
    SetThroughPart(this, [this] { return AutoSize(); }, [&] { shape_->SetAutoSize(value); });
}

void TAnnotationTool::SetCallout(const TAnnotationCallout* value) { callout_->Assign(value); }
bool TAnnotationTool::ClipText() const { return shape_->ClipText(); }
void TAnnotationTool::SetClipText(bool value) { shape_->SetClipText(value); }
TCursor TAnnotationTool::Cursor() const { return shape_->Cursor(); }
// The cursor shows only under the mouse: nothing to repaint.
void TAnnotationTool::SetCursor(TCursor value) { shape_->SetCursor(value); }
void TAnnotationTool::SetSelected(const TDuvSelected* value) { selected_->Assign(value); }
void TAnnotationTool::SetShape(const TTextShape* value) { shape_->Assign(value); }
void TAnnotationTool::SetText(const std::string& value) { shape_->SetText(value); }
TAlignment TAnnotationTool::TextAlignment() const { return shape_->TextAlignment(); }
void TAnnotationTool::SetTextAlignment(TAlignment value) { shape_->SetTextAlignment(value); }
int TAnnotationTool::Left() const { return shape_->Left(); }
void TAnnotationTool::SetLeft(int value)
{
    SetThroughPart(this, [this] { return Left(); }, [&] { shape_->SetLeft(value); });
}

int TAnnotationTool::Top() const { return shape_->Top(); }
void TAnnotationTool::SetTop(int value)
{
    SetThroughPart(this, [this] { return Top(); }, [&] { shape_->SetTop(value); });
}

int TAnnotationTool::Width() const { return shape_->BoundsWidth(); }
int TAnnotationTool::Height() const { return shape_->BoundsHeight(); }
bool TAnnotationTool::IsCustomPosition() const { return shape_->CustomPosition(); }

// Keeps the left edge and moves the right one: with Left at 10, a width of 50 puts Right at 60.
// Automatic sizing goes off first, since a fixed width contradicts it. Asking for the width the
// shape already has changes nothing and leaves automatic sizing as it was.
void TAnnotationTool::SetWidth(int value)
{
    if (value == Width()) return;
    shape_->SetAutoSize(false);
    shape_->Bounds.Right = SaturatedSum(shape_->Bounds.Left, value);
    RequestRepaint();
}

// Works as SetWidth does, with the top edge kept. Automatic sizing is one setting for both
// directions, so fixing the height also fixes the width.
void TAnnotationTool::SetHeight(int value)
{
    if (value == Height()) return;
    shape_->SetAutoSize(false);
    shape_->Bounds.Bottom = SaturatedSum(shape_->Bounds.Top, value);
    RequestRepaint();
}

// There is no early return for an equal value: choosing the current position again must still end
// a custom place.
void TAnnotationTool::SetPosition(TAnnotationPosition value)
{
    position_ = value;
    // A stored position is read before the shape: it must not undo the shape's custom place.
    if (!HasState(csLoading | csReading)) shape_->SetCustomPosition(false);
    RequestRepaint();
}

// Left and Top are not converted. A custom Left of 50 pixels is read as 50 percent after the
// switch.
void TAnnotationTool::SetPositionUnits(TDuvUnits value)
{
    positionUnits_ = value;
    RequestRepaint();
}

// Watchers are told first, then the chart is repainted. Without a chart the request goes to the
// shape's own parent; the shape is tested because it does not exist yet early in construction.
void TAnnotationTool::RequestRepaint()
{
    AnnounceChange(this);
    if (ParentChart()) ParentChart()->Invalidate();
    else if (shape_) shape_->InvalidateParent();
}

void TAnnotationTool::SetActive(bool value)
{
    TDuvCustomTool::SetActive(value);
    // Switching the tool shows or hides its shape for the user; a file gives the shape's own.
    if (!HasState(csLoading)) shape_->SetVisible(value);
}

// Shape and callout have to follow the same panel. A null chart is passed on to both when the tool
// leaves its chart.
void TAnnotationTool::AttachParts(TCustomAxisPanel* chart)
{
    shape_->AttachToPanel(chart);
    callout_->AttachToPanel(chart);
}

void TAnnotationTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomTool::SetParentChart(value);
    // A tool being destroyed, or one without a shape, has no parts to attach; only the base
    // class's part runs then.
    if (HasState(csDestroying) || !shape_) return;
    AttachParts(value);
    if (value) value->Invalidate();
}

// Gives a helper annotation its chart without a repaint. It calls the element's SetParentChart
// directly, so the Invalidate in this class's version is skipped, and AutoRepaint is off while the
// parts attach. The guard puts the chart's own setting back on leaving, also after an exception.
void TAnnotationTool::AttachForDrawing(TCustomAxisPanel* chart)
{
    if (!chart) return;
    const bool saved = chart->AutoRepaint;
    chart->AutoRepaint = false;
    const TScopeGuard restore([chart, saved] { chart->AutoRepaint = saved; });
    TCustomChartElement::SetParentChart(chart);
    AttachParts(chart);
}

// Outside loading the text follows the name, so a later rename replaces a text set before it.
// While loading, the text read from the file must survive.
void TAnnotationTool::SetName(const std::string& name)
{
    TDuvCustomTool::SetName(name);
    if (!LoadingOrOwnerLoading()) SetText(name);
}

// Returns the shape's rectangle on the panel and its corner in left and top. The size is worked
// out first because the right, bottom and centred positions depend on it. An automatic position
// also moves the shape's bounds; a custom one leaves them alone, as they hold the user's offsets.
TRect TAnnotationTool::CalcShapeBounds(TCustomDuvPanel* panel, const TRect& r, int& left, int& top)
{
    TTextShape& shape = *shape_;
    shape.CalcSize(panel);
    // Both edge pixels count, so a panel from 0 to 399 is 400 wide. The 64-bit type keeps extreme
    // rectangles from overflowing.
    const std::int64_t a = std::int64_t{r.Right} - r.Left + 1, b = std::int64_t{r.Bottom} - r.Top + 1;
    const int w = shape.BoundsWidth(), h = shape.BoundsHeight();
    // A custom place is relative to the corner of r and the result is absolute. In percent, a Left
    // of 25 on a width of 400 becomes 100 pixels; the width and height stay in pixels.
    if (shape.CustomPosition()) {
        int x = shape.Left(), y = shape.Top();
        if (positionUnits_ == muPercent) {
            x = RoundHalfEven(static_cast<double>(a) * x * 0.01);
            y = RoundHalfEven(static_cast<double>(b) * y * 0.01);
        }
        left = SaturatedSum(x, r.Left);
        top = SaturatedSum(y, r.Top);
        return {left, top, SaturatedSum(left, w), SaturatedSum(top, h)};
    }
    int x = 0, y = 0;
    const std::int64_t left0 = r.Left, top0 = r.Top;
    std::int64_t px = 0, py = 0;
    // Positions at the right and bottom count back from the far side by the size and the margin.
    // With a panel 400 wide starting at 0 and a shape 80 wide, the right-hand x is 400 - 80 - 10 =
    // 310.
    switch (position_) {
    case ppLeftTop: px = left0 + AnnotationMargin; py = top0 + AnnotationMargin; break;
    case ppLeftBottom: px = left0 + AnnotationMargin; py = top0 + b - h - AnnotationMargin; break;
    case ppRightTop: px = left0 + a - w - AnnotationMargin; py = top0 + AnnotationMargin; break;
    case ppRightBottom: px = left0 + a - w - AnnotationMargin; py = top0 + b - h - AnnotationMargin; break;
    case ppCenter: px = (left0 + r.Right - w) / 2; py = (top0 + r.Bottom - h) / 2; break;
    }
    x = SaturatedInt(px);
    y = SaturatedInt(py);
    shape.MoveBoundsTo(x, y);
    left = x;
    top = y;
    return shape.Bounds;
}

// Without a chart there is no panel to measure from and the result is an empty rectangle. The call
// is not a plain read: it recalculates the size and may move the shape.
TRect TAnnotationTool::GetBounds()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return {};
    int left = 0, top = 0;
    return CalcShapeBounds(chart, chart->PanelBounds, left, top);
}

// Looks for a spot that no other active annotation covers. The present place is kept if it is
// free; otherwise the candidates are tried in order and the first free one stays. If none is free,
// a custom shape in pixels returns to where it began and an automatic one goes to the top left.
void TAnnotationTool::PlaceAmongOtherTools()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    std::vector<TRect> taken;
    for (int i = 0; i < chart->Tools()->Count(); ++i) {
        // The cast also accepts classes derived from the annotation, such as TRectangleTool, so
        // their boxes count as taken too. Inactive tools take no room.
        auto* other = dynamic_cast<TAnnotationTool*>(chart->Tools()->GetTool(i));
        if (other && other != this && other->Active()) taken.push_back(other->GetBounds());
    }
    // The comparisons are strict, so boxes that only touch are free of each other: one ending at
    // 60 and one starting at 60 do not overlap.
    const auto free = [&taken](const TRect& r) {
        return std::none_of(taken.begin(), taken.end(), [&r](const TRect& t) {
            return r.Left < t.Right && t.Left < r.Right && r.Top < t.Bottom && t.Top < r.Bottom;
        });
    };
    const TRect start = GetBounds();
    if (free(start)) return;
    // A shape at a custom place moves as the automatic positions would put it, in pixels.
    const bool custom = IsCustomPosition();
    const TRect& panel = chart->PanelBounds;
    const int w = start.Right - start.Left, h = start.Bottom - start.Top;
    const int a = panel.Right - panel.Left + 1, b = panel.Bottom - panel.Top + 1;
    const struct {
        TAnnotationPosition Position;
        int X, Y;
    } places[] = {
        {ppLeftTop, 10, 10},
        {ppRightTop, a - w - 10, 10},
        {ppLeftBottom, 10, b - h - 10},
        {ppRightBottom, a - w - 10, b - h - 10},
        {ppCenter, (a - w) / 2, (b - h) / 2},
    };
    for (const auto& place : places) {
        if (custom) {
            // The candidate places are in pixels, so a custom place kept in percent is left where
            // it is.
            if (positionUnits_ != muPixels) break;
            SetLeft(place.X);
            SetTop(place.Y);
        } else {
            SetPosition(place.Position);
        }
        if (free(GetBounds())) return;
    }
    if (custom) {
        if (positionUnits_ == muPixels) {
            // GetBounds gave an absolute rectangle while Left and Top count from the panel's
            // corner, so the corner is taken off before putting the shape back.
            SetLeft(start.Left - panel.Left);
            SetTop(start.Top - panel.Top);
        }
    } else {
        SetPosition(ppLeftTop);
    }
}

// With clipped text the rectangle of the last paint is used, so a hit agrees with what is on
// screen; before the first paint, or without clipping, it is calculated now. In 3D the rectangle
// is projected at the tool's depth first. The const is cast away because GetBounds may move the
// shape.
bool TAnnotationTool::HitTest(int x, int y) const
{
    auto* self = const_cast<TAnnotationTool*>(this);
    TRect r = shape_->ClipText() && drawnBounds_ ? *drawnBounds_ : self->GetBounds();
    if (draw3D_ && ParentChart()) {
        TRect projected;
        ParentChart()->Canvas().ProjectRect(r, z_, projected);
        r = projected;
    }
    return PointInRect(r, x, y);
}

void TAnnotationTool::DrawAnnotation(TCustomAxisPanel* panel)
{
    if (!panel) return;
    TTextShape& shape = *shape_;
    // The text goes in before the bounds are calculated, because an automatically sized shape is
    // measured by it.
    shape.SetText(GetText());
    int left = 0, top = 0;
    const TRect rect = CalcShapeBounds(panel, panel->PanelBounds, left, top);
    // Kept for HitTest, and set even when the shape itself is hidden.
    drawnBounds_ = rect;
    TCanvas3D& canvas = panel->Canvas();
    shape.DrawFlat = !draw3D_;
    if (!draw3D_) canvas.BeginNoRotation();
    // The function can return early when there is no callout to draw, so a guard ends the
    // unrotated drawing on each way out.
    const TScopeGuard flat([&canvas, this] {
        if (!draw3D_) canvas.EndNoRotation();
    });
    shape.TextOffset = GetTextOffset();
    std::unique_ptr<TDuvPen> savedFrame;
    TDuvHover* hover = selected_->Hover();
    // While the mouse is over the shape, its pen is replaced by the hover pen for this one paint.
    // The old pen is copied aside, and the guard below puts it back, or the hover frame would
    // become the shape's lasting frame. An empty savedFrame means nothing was replaced.
    if (selected_->HoverIndex() == 0 && hover && hover->Visible()) {
        savedFrame = std::make_unique<TDuvPen>();
        savedFrame->Assign(&shape.Pen());
        shape.Pen().Assign(&hover->Pen());
    }
    const TScopeGuard restorePen([&shape, &savedFrame] {
        if (savedFrame) shape.Pen().Assign(savedFrame.get());
    });
    if (shape.Visible()) shape.DrawInPanel(panel, rect, z_, shape.Angle());
    TAnnotationCallout& callout = *callout_;
    if (!callout.Visible() && !callout.Arrow().Visible()) return;
    // The target is an absolute point, not an offset from the shape: moving the annotation leaves
    // the callout pointing at the same spot. The callout is drawn even if the shape is hidden.
    const TPoint target{callout.XPosition(), callout.YPosition()};
    const TPoint anchor = CalloutAnchor(rect, target);
    const TPoint end = CalloutEnd(anchor, target, callout.Distance());
    callout.DrawCallout(panel, clNone, false, callout.ZPosition(), anchor, anchor, end);
}

// The annotation is painted once the chart is done, so it lies on top. OnBeforeDraw comes before
// the text and bounds are worked out, so changes made in it show in the same paint. When the mouse
// leaves the chart the hover item is cleared here, as HandleMouseEvent only clears it on a move.
void TAnnotationTool::HandleChartEvent(TChartEventCode code)
{
    if (code == TChartEventCode::AfterDraw) {
        if (OnBeforeDraw) OnBeforeDraw(this);
        DrawAnnotation(ParentChart());
        if (OnAfterDraw) OnAfterDraw(this);
    } else if (code == TChartEventCode::MouseLeave) {
        selected_->SetHoverItem(-1);
    }
}

TEventReply TAnnotationTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x,
                                              int y)
{
    if (kind == TMouseEventKind::Down) {
        if (OnClick && HitTest(x, y)) OnClick(this, button, shift, x, y);
        // A double press on the shape raises OnClick and then OnDblClick. The hit is tested again
        // because the first handler may have moved the shape.
        if (shift.Contains(ssDouble) && OnDblClick && HitTest(x, y)) OnDblClick(this, button, shift, x, y);
        return TEventReply::PassOn;
    }
    if (kind != TMouseEventKind::Move) return TEventReply::PassOn;
    const bool inside = HitTest(x, y);
    TDuvHover* hover = selected_->Hover();
    // Index 0 stands for the shape and -1 for nothing under the mouse; DrawAnnotation compares
    // with 0 to choose the hover pen.
    selected_->SetHoverItem(inside && hover && hover->Visible() ? 0 : -1);
    if (!inside || shape_->Cursor() == crDefault) return TEventReply::PassOn;
    // A derived tool that sets HandlesOwnCursor chooses the cursor itself, but the event is still
    // kept from the chart.
    if (!HandlesOwnCursor && ParentChart()) ParentChart()->SetCursor(shape_->Cursor());
    return TEventReply::CancelChart;
}

std::string TAnnotationTool::GetDescription() const { return DuvMsgToolAnnotation; }
std::string TAnnotationTool::GetSummary() const { return DuvMsgToolAnnotationSummary; }

// Makes a helper annotation for another tool. Its shape starts hidden, so the caller has to show
// it before anything of it is drawn, and AttachForDrawing joins it to the chart without causing a
// repaint.
TAnnotationTool* CreateToolAnnotation(TDuvCustomTool* owner, TCustomAxisPanel* chart)
{
    auto* annotation = new TAnnotationTool(owner);
    annotation->NotStreamed = true;
    annotation->ShowInEditor = false;
    annotation->Shape().SetVisible(false);
    annotation->Shape().GetShadow()->SetVisible(false);
    annotation->Shape().SetTextAlignment(taCenter);
    annotation->AttachForDrawing(chart);
    return annotation;
}

// ---------------------------------------------------------------- rectangle

TRectangleTool::TRectangleTool(TComponent* owner) : TAnnotationTool(owner)
{
    // Stops the annotation's move handling from setting the cursor, so ClaimCursor can choose
    // between the sizing cursors and the hand.
    HandlesOwnCursor = true;
    defaultAutoSize_ = false;
    defaultCursor_ = crHandPoint;
    TTextShape& shape = Shape();
    shape.SetAutoSize(false);
    // With a custom place the bounds below are used as offsets from the panel's corner: a box 50
    // by 50, 10 pixels in from the left and top.
    shape.InitCustomPosition(true);
    shape.GetEmboss()->SetSize(0);
    shape.GetShadow()->SetSize(0);
    shape.SetTransparency(75);
    shape.Bounds = {10, 10, 60, 60};
    shape.SetCursor(crHandPoint);
}

void TRectangleTool::DeclareProperties(TPropertyDeclarer<TRectangleTool>& p)
{
    using R = TRectangleTool;
    p.Boolean("AllowDrag", &R::AllowDrag, &R::SetAllowDrag).Default(true);
    p.Boolean("AllowResize", &R::AllowResize, &R::SetAllowResize).Default(true);
    p.Event("OnDragging", &R::OnDragging);
    p.Event("OnDragged", &R::OnDragged);
    p.Event("OnResizing", &R::OnResizing);
    p.Event("OnResized", &R::OnResized);
}

// Tells which handle is under the mouse: 0 left, 1 top, 2 right, 3 bottom, 4 top left, 5 bottom
// left, 6 top right, 7 bottom right, -1 none. ResizeBox and the cursor table rely on these
// numbers. For a box from 10,10 to 60,60 the point 12,30 gives 0 and 58,58 gives 7. The hit test
// comes first, so points outside the box have no handle, and the left edge wins in a box too small
// to tell its edges apart.
int TRectangleTool::EdgeAt(int x, int y)
{
    if (!HitTest(x, y)) return -1;
    const TRect r = GetBounds();
    if (Near(x, r.Left)) return Near(y, r.Top) ? 4 : Near(y, r.Bottom) ? 5 : 0;
    if (Near(y, r.Top)) return Near(x, r.Right) ? 6 : 1;
    if (Near(x, r.Right)) return Near(y, r.Bottom) ? 7 : 2;
    if (Near(y, r.Bottom)) return 3;
    return -1;
}

void TRectangleTool::DragTo(int x, int y)
{
    TTextShape& shape = Shape();
    shape.SetCustomPosition(true);
    // Taking off the grip measured at the press keeps the box from jumping to the mouse: pressed
    // 20 pixels in from the left, a move to x 50 gives 30.
    x -= dx_;
    y -= dy_;
    if (PositionUnits() == muPercent) {
        // Percent of nothing has no place to go.
        TCustomAxisPanel* chart = ParentChart();
        if (!chart || chart->Width() <= 0 || chart->Height() <= 0) return;
        // Whole percents make the box move in steps: on a chart 400 wide, 100 pixels is 25 percent
        // and the next step is 4 pixels on.
        x = RoundHalfEven(x * 100.0 / chart->Width());
        y = RoundHalfEven(y * 100.0 / chart->Height());
    }
    {
        // The box is drawn at the end of the paint: only that is redrawn.
        const TLayerChangeScope layer(ParentChart());
        shape.MoveBoundsTo(x, y);
    }
    // The layer scope has ended by now, so changes made by the handler are not counted as part of
    // the box's own.
    if (OnDragging) OnDragging(this);
}

// The work is in a method of its own so that its layer scope closes before OnResizing runs.
void TRectangleTool::ResizeTo(int x, int y)
{
    ResizeBox(x, y);
    if (OnResizing) OnResizing(this);
}

void TRectangleTool::ResizeBox(int x, int y)
{
    const TLayerChangeScope layer(ParentChart());
    TTextShape& shape = Shape();
    shape.SetAutoSize(false);
    TRect r = GetBounds();
    const int h = handle_;
    // A corner handle moves two edges, so each corner number appears in one horizontal and one
    // vertical group.
    const bool left = h == 0 || h == 4 || h == 5, right = h == 2 || h == 6 || h == 7;
    const bool top = h == 1 || h == 4 || h == 6, bottom = h == 3 || h == 5 || h == 7;
    // The opposite edge stays put and limits the move: with Right at 60, Left goes no further than
    // 57, so the box cannot turn inside out.
    if (left) r.Left = std::min(r.Right - MinimumBoxSize, x - dx_);
    if (top) r.Top = std::min(r.Bottom - MinimumBoxSize, y - dy_);
    if (right) r.Right = std::max(r.Left + MinimumBoxSize, x - dx_);
    if (bottom) r.Bottom = std::max(r.Top + MinimumBoxSize, y - dy_);
    if (PositionUnits() == muPixels) {
        shape.Bounds = r;
    } else {
        // The corner in percent of the chart, the size in pixels: a percent box resizes too.
        TCustomAxisPanel* chart = ParentChart();
        if (!chart || chart->Width() <= 0 || chart->Height() <= 0) return;
        const TRect& panel = chart->PanelBounds;
        const int x0 = RoundHalfEven((r.Left - panel.Left) * 100.0 / chart->Width());
        const int y0 = RoundHalfEven((r.Top - panel.Top) * 100.0 / chart->Height());
        // The size is measured from where the percent corner lands, so the edges the mouse
        // does not hold stay where they are.
        const int leftPixel =
            SaturatedSum(panel.Left, RoundHalfEven((std::int64_t{panel.Right} - panel.Left + 1) * x0 * 0.01));
        const int topPixel =
            SaturatedSum(panel.Top, RoundHalfEven((std::int64_t{panel.Bottom} - panel.Top + 1) * y0 * 0.01));
        // The corner is in percent and the far edges are that number plus a size in pixels. On a
        // chart 400 wide with its panel from 0 to 399, a left edge at 101 rounds to 25 percent and
        // lands on pixel 100; with the right edge at 201 the size is 101, and Bounds.Right becomes
        // 126.
        shape.Bounds = {x0, y0, SaturatedSum(x0, r.Right - leftPixel), SaturatedSum(y0, r.Bottom - topPixel)};
    }
    RequestRepaint();
}

// Sets the cursor for the point and tells whether the tool took it. On an edge with resizing off
// it gives up at once instead of showing the inner cursor. The caller must have checked that there
// is a chart.
bool TRectangleTool::ClaimCursor(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    // Indexed by the numbers EdgeAt returns; the order of both must stay the same.
    static constexpr TCursor HandleCursors[8] = {crSizeWE, crSizeNS, crSizeWE, crSizeNS,
                                                 crSizeNWSE, crSizeNESW, crSizeNESW, crSizeNWSE};
    const int handle = EdgeAt(x, y);
    if (handle >= 0) {
        if (!allowResize_) return false;
        chart->SetCursor(HandleCursors[handle]);
        return true;
    }
    if (HitTest(x, y) && Cursor() != crDefault) {
        chart->SetCursor(Cursor());
        return true;
    }
    return false;
}

TEventReply TRectangleTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x,
                                             int y)
{
    // The annotation handles the event first, so clicks and hovering work here too. Its reply is
    // returned wherever the rectangle has nothing of its own to say.
    TEventReply reply = TAnnotationTool::HandleMouseEvent(kind, button, shift, x, y);
    if (!Active()) return reply;
    switch (kind) {
    case TMouseEventKind::Down: {
        if (button != mbLeft) return reply;
        // Handles are tried before dragging, so a press near an edge resizes and one further
        // inside moves the box.
        handle_ = allowResize_ ? EdgeAt(x, y) : -1;
        const TRect r = GetBounds();
        if (handle_ != -1) {
            // The grip is measured from the edge being held. Pressing at 58 with Right at 60
            // stores -2, and a move to 80 then puts Right at 82.
            dx_ = x - (handle_ == 2 || handle_ == 6 || handle_ == 7 ? r.Right : r.Left);
            dy_ = y - (handle_ == 3 || handle_ == 5 || handle_ == 7 ? r.Bottom : r.Top);
            return TEventReply::CancelChart;
        }
        if (allowDrag_ && HitTest(x, y)) {
            dx_ = x - r.Left;
            dy_ = y - r.Top;
            dragging_ = true;
            return TEventReply::CancelChart;
        }
        return reply;
    }
    case TMouseEventKind::Move:
        // No hit test is made while a drag or resize runs, so the box keeps following when the
        // mouse gets ahead of it.
        if (dragging_) {
            DragTo(x, y);
            return TEventReply::CancelChart;
        }
        if (handle_ != -1) {
            ResizeTo(x, y);
            return TEventReply::CancelChart;
        }
        // With a chart, ClaimCursor's answer replaces the annotation's reply.
        if (ParentChart()) return ClaimCursor(x, y) ? TEventReply::CancelChart : TEventReply::PassOn;
        return reply;
    // The state is cleared before the event is raised, so a handler finds the move already
    // finished. The button is not compared: releasing another one ends it too.
    case TMouseEventKind::Up:
        if (dragging_) {
            dragging_ = false;
            if (OnDragged) OnDragged(this);
        } else if (handle_ != -1) {
            handle_ = -1;
            if (OnResized) OnResized(this);
        }
        return reply;
    }
    return reply;
}

// Copies the part of the chart picture that lies under the box. The result is at least 1 by 1
// pixel and stays white when there is no chart or no picture to copy. With fresh set the chart is
// rendered anew; otherwise the canvas buffer is used, and the chart is drawn first if there is
// none.
std::unique_ptr<QImage> TRectangleTool::CaptureBitmap(bool fresh)
{
    const int w = std::max(Shape().BoundsWidth(), 1), h = std::max(Shape().BoundsHeight(), 1);
    auto result = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    result->fill(Qt::white);
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return result;
    QImage source;
    if (fresh) {
        const bool wasActive = Active();
        // The tool is switched off so that its own box is not in the picture. The guard switches
        // it back at the end of this block, before the bounds are read.
        SetActive(false);
        const TScopeGuard restore([this, wasActive] { SetActive(wasActive); });
        const TRect panel = chart->Window() ? chart->Window()->ClientRect() : chart->GetPanelRect();
        std::unique_ptr<QImage> picture = chart->RenderBitmap(0x20000000, panel, 0);
        if (!picture) return result;
        source = picture->convertToFormat(QImage::Format_RGB32);
    } else {
        auto* buffered = dynamic_cast<TDuvCanvas3D*>(&chart->Canvas());
        if (!buffered) return result;
        auto& gdi = *buffered;
        if (!gdi.BufferBitmap()) chart->DrawToCanvas(nullptr, chart->Window() ? chart->Window()->ClientRect() : chart->GetPanelRect());
        if (!gdi.BufferBitmap()) return result;
        source = gdi.BufferBitmap()->convertToFormat(QImage::Format_RGB32);
    }
    const TRect r = GetBounds();
    QPainter painter(result.get());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), source, QRect(r.Left, r.Top, w, h));
    return result;
}

std::string TRectangleTool::GetDescription() const { return DuvMsgToolRectangle; }
std::string TRectangleTool::GetSummary() const { return DuvMsgToolRectangleSummary; }

// ---------------------------------------------------------------- rotate

TRotateTool::TRotateTool(TComponent* owner) : TDuvCustomTool(owner)
{
    // A hidden pen means a drag turns the chart itself. Once the pen is shown, MouseMove draws a
    // box outline in the chart's place.
    Pen().InitVisible(false);
    Pen().SetMode(pmXor);
    Pen().SetColor(clWhite);
}

TRotateTool::~TRotateTool()
{
    // The timer's callback uses this tool, so the timer goes before the tool leaves its chart.
    inertiaTimer_.reset();
    SetParentChart(nullptr);
}

void TRotateTool::DeclareProperties(TPropertyDeclarer<TRotateTool>& p)
{
    using R = TRotateTool;
    p.Enum("Button", &R::Button, &R::SetButton).Default(mbLeft);
    p.Integer("Cursor", &R::Cursor, &R::SetCursor).Default(crHandPoint);
    p.Integer("Inertia", &R::Inertia, &R::SetInertia).Default(0);
    p.Boolean("Inverted", &R::Inverted, &R::SetInverted).Default(false);
    p.Integer("Speed", &R::Speed, &R::SetSpeed).Default(50);
    p.Enum("Style", &R::Style, &R::SetStyle).Default(rsAll);
    p.Object("Pen", &R::GetPen, &R::SetPen);
    p.Event("OnRotate", &R::OnRotate);
}

// Turns the view by the given degrees on the axes the style allows. Elevation comes first in the
// argument list; both are doubles, so the compiler will not notice a swap. A canvas with full
// rotation wraps the angles, the others get them from NextRotationAngle and NextElevationAngle.
void TRotateTool::RotateBy(double elevationDelta, double rotationDelta)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TView3DOptions& view = chart->View3DOptions();
    view.SetOrthogonal(false);
    const bool rotation = style_ == rsAll || style_ == rsRotation;
    const bool elevation = style_ == rsAll || style_ == rsElevation;
    if (chart->Canvas().SupportsFullRotation()) {
        if (rotation) view.SetRotation(WrapAngle(view.RotationValue() + rotationDelta));
        if (elevation) view.SetElevation(WrapAngle(view.ElevationValue() + elevationDelta));
    } else {
        if (rotation) view.SetRotation(NextRotationAngle(false, rotationDelta, view.RotationValue()));
        if (elevation) view.SetElevation(NextElevationAngle(false, elevationDelta, view.ElevationValue()));
    }
}

bool TRotateTool::InertiaRunning() const { return inertiaTimer_ && inertiaTimer_->isActive(); }

void TRotateTool::StopInertia()
{
    if (inertiaTimer_) inertiaTimer_->stop();
}

// One step of the spin after a release. The timer rests while the view turns, so slow turns do not
// pile up. During a drag it stays stopped until MouseUp starts it again. The deltas shrink in
// HandleChartEvent, not here.
void TRotateTool::InertiaTick()
{
    inertiaTimer_->stop();
    if (dragging_) return;
    RotateBy(elevationDelta_, rotationDelta_);
    inertiaTimer_->start();
}

// Draws the twelve edges of the chart's box: a rectangle at the front, one at full depth and four
// lines joining their corners. The clear brush keeps the faces from covering the chart, and the
// pen goes back to copy mode so later drawing does not invert. A chart must be present.
void TRotateTool::DrawBox()
{
    TCustomAxisPanel& chart = *ParentChart();
    TCanvas3D& canvas = chart.Canvas();
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    chart.ApplyInvertingPen(Pen());
    const TRect& r = chart.ChartRect;
    const int depth = chart.DepthWidth;
    canvas.RectangleAtZ(r, 0);
    canvas.RectangleAtZ(r, depth);
    for (const TPoint& corner : {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Left, r.Bottom},
                                 TPoint{r.Right, r.Bottom}}) {
        canvas.MoveTo3D(corner.X, corner.Y, 0);
        canvas.LineTo3D(corner.X, corner.Y, depth);
    }
    canvas.Pen().SetMode(pmCopy);
    canvas.ApplyPen();
}

// Repaints the overlay under the chart's own AutoRepaint setting, then turns it off again for the
// rest of the drag. A false result tells MouseMove that the box could not be shown this way.
bool TRotateTool::ShowBox(TCustomAxisPanel& chart)
{
    chart.AutoRepaint = savedAutoRepaint_;
    const TScopeGuard hold([&chart] { chart.AutoRepaint = false; });
    return chart.RepaintLayer(TPanelLayer::Overlay);
}

void TRotateTool::PaintBox()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!boxShown_ || !Active() || !chart) return;
    // The view has turned without a repaint of the chart, so the projection has to be recalculated
    // or the box would be drawn at the old angles.
    chart->Canvas().RecomputeProjection(&chart->View3DOptions(), true, chart->DepthWidth, chart->PanelBounds,
                                        chart->ChartRect);
    DrawBox();
}

void TRotateTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomTool::SetParentChart(value);
    // A tool being destroyed joins no chart, so it is not asked to paint its box any more.
    box_.Join(HasState(csDestroying) ? nullptr : value, TPanelLayer::Overlay);
}

// A press also halts a running spin. The box is not shown yet: that waits for the first move, so a
// plain click leaves the picture alone.
TEventReply TRotateTool::MouseDown(int x, int y)
{
    StopInertia();
    dragging_ = true;
    lastX_ = x;
    lastY_ = y;
    firstMove_ = true;
    boxShown_ = false;
    if (cursor_ != crDefault) {
        savedCursor_ = ScreenCursor();
        SetScreenCursor(cursor_);
        cursorChanged_ = true;
    }
    return TEventReply::CancelChart;
}

void TRotateTool::MouseMove(int x, int y)
{
    TCustomAxisPanel& chart = *ParentChart();
    // Speed 50 gives a factor of 1, speed 0 gives 0.5 and speed 100 gives 1.5. At factor 1 a drag
    // across the whole chart turns it 90 degrees, so 40 pixels on a width of 400 is 9 degrees.
    const double f = (speed_ - 50) * 0.01 + 1;
    const int width = chart.Width(), height = chart.Height();
    // A chart without size has no scale to turn by.
    rotationDelta_ = width > 0 ? (x - lastX_) * 90.0 / width * f : 0;
    elevationDelta_ = height > 0 ? (lastY_ - y) * 90.0 / height * f : 0;
    if (inverted_) {
        rotationDelta_ = -rotationDelta_;
        elevationDelta_ = -elevationDelta_;
    }
    // Done once per drag: AutoRepaint is off from here on, and saving it on a later move would
    // keep false as the chart's own setting.
    if (Pen().Visible() && firstMove_) {
        firstMove_ = false;
        // The box stands for the chart while the drag lasts: the turns do not repaint.
        savedAutoRepaint_ = chart.AutoRepaint;
        chart.AutoRepaint = false;
        boxShown_ = true;
    }
    chart.SetView3D(true);
    RotateBy(elevationDelta_, rotationDelta_);
    lastX_ = x;
    lastY_ = y;
    // After a failure firstMove_ stays false, so the box is not tried again until the next drag.
    if (boxShown_ && !ShowBox(chart)) {
        // Only a current picture can take the box; otherwise the chart repaints each step.
        boxShown_ = false;
        chart.AutoRepaint = savedAutoRepaint_;
        chart.Invalidate();
    }
    if (OnRotate) OnRotate(this);
}

// Ends the drag and gives the chart its repaint setting back. boxShown_ is cleared before the
// overlay is repainted, so PaintBox draws nothing and the box disappears. With inertia the spin
// goes on with the deltas of the last move.
void TRotateTool::MouseUp()
{
    dragging_ = false;
    TCustomAxisPanel* chart = ParentChart();
    if (boxShown_ && chart) {
        // The box goes at once; the whole repaint shows the chart turned.
        boxShown_ = false;
        chart->AutoRepaint = savedAutoRepaint_;
        chart->RepaintLayer(TPanelLayer::Overlay);
        chart->Invalidate();
    }
    firstMove_ = true;
    if (inertia_ > 0) {
        // The timer is made at the first release that needs it and then reused, so its callback is
        // connected only once.
        if (!inertiaTimer_) {
            inertiaTimer_ = std::make_unique<QTimer>();
            QObject::connect(inertiaTimer_.get(), &QTimer::timeout, [this] { InertiaTick(); });
        }
        inertiaTimer_->setInterval(1);
        inertiaTimer_->start();
    }
    if (cursorChanged_) {
        SetScreenCursor(savedCursor_);
        cursorChanged_ = false;
    }
}

// Only the chosen button starts a drag, but a release of any button ends it. Moves and releases
// outside a drag are passed on.
TEventReply TRotateTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState, int x, int y)
{
    if (!ParentChart()) return TEventReply::PassOn;
    switch (kind) {
    case TMouseEventKind::Down:
        return button == button_ ? MouseDown(x, y) : TEventReply::PassOn;
    case TMouseEventKind::Move:
        if (!dragging_) return TEventReply::PassOn;
        MouseMove(x, y);
        return TEventReply::CancelChart;
    case TMouseEventKind::Up:
        if (!dragging_) return TEventReply::PassOn;
        MouseUp();
        return TEventReply::CancelChart;
    }
    return TEventReply::PassOn;
}

// Slows the spin on each chart event, whatever its code. With inertia 90 a delta loses 1 percent
// each time, so 9 degrees becomes 8.91; with 100 nothing is lost and the spin does not slow down.
// A delta of 0.01 or less becomes 0, and when both are that small the timer stops.
void TRotateTool::HandleChartEvent(TChartEventCode)
{
    if (inertia_ <= 0) return;
    if (std::fabs(rotationDelta_) <= 0.01 && std::fabs(elevationDelta_) <= 0.01) {
        StopInertia();
        return;
    }
    const double k = (100 - inertia_) * 0.001;
    rotationDelta_ = std::fabs(rotationDelta_) > 0.01 ? rotationDelta_ - rotationDelta_ * k : 0;
    elevationDelta_ = std::fabs(elevationDelta_) > 0.01 ? elevationDelta_ - elevationDelta_ * k : 0;
}

std::string TRotateTool::GetDescription() const { return DuvMsgToolRotate; }
std::string TRotateTool::GetSummary() const { return DuvMsgToolRotateSummary; }

// ---------------------------------------------------------------- repaint monitor

TRepaintMonitor::TRepaintMonitor(TComponent* owner) : TAnnotationTool(owner)
{
    Shape().GetShadow()->SetVisible(false);
    Shape().SetColor(clGray);
    Shape().Font()->SetColor(clWhite);
    Shape().SetTransparency(20);
}

void TRepaintMonitor::DeclareProperties(TPropertyDeclarer<TRepaintMonitor>& p)
{
    // The text is counted while painting: nothing of it is kept in files.
    p.String("Text", &TRepaintMonitor::Text, &TRepaintMonitor::SetText).Stored([](TRepaintMonitor&) {
        return false;
    });
}

// For example 24fps 310: the last measured rate, then the number of paints counted so far.
std::string TRepaintMonitor::GetText() const { return rate_ + "fps " + std::to_string(frames_); }

void TRepaintMonitor::HandleChartEvent(TChartEventCode code)
{
    // The text is drawn before the counter goes up, so it shows the paints completed before this
    // one.
    TAnnotationTool::HandleChartEvent(code);
    if (code != TChartEventCode::AfterDraw) return;
    ++frames_;
    // The 64-bit clock: a single-precision one steps by many milliseconds after hours of uptime.
    const std::int64_t now = AnimationClockMs();
    // A new count is taken at the first paint more than 1000 ms after the last one: 310 frames now
    // and 286 then give 24. Without paints the old rate stays.
    if (now - measuredAt_ > 1000) {
        rate_ = std::to_string(frames_ - measuredFrames_);
        measuredAt_ = now;
        measuredFrames_ = frames_;
    }
}

std::string TRepaintMonitor::GetDescription() const { return DuvMsgToolRepaintMonitor; }
std::string TRepaintMonitor::GetSummary() const { return DuvMsgToolRepaintMonitorSummary; }

// ---------------------------------------------------------------- registration

namespace {

// The unit's tools in their registration order; a class still to be built has no entry yet.
struct TToolsUnitEntry {
    const char* Name;
    // A function and not a pointer to the class, so the class information is fetched when the list
    // is built and not while static objects are still being set up.
    const TClassInfo* (*Class)();
};

// Wraps a class's StaticClass, which gives a reference, in a plain function returning a pointer,
// the form the table needs.
template <class T>
const TClassInfo* ClassOf()
{
    return &T::StaticClass();
}

const TToolsUnitEntry ToolsUnitTable[] = {
    {"TCursorTool", &CursorToolClassInfo},
    {"TDragMarksTool", &ClassOf<TDragMarksTool>},
    {"TAxisArrowTool", &ClassOf<TAxisArrowTool>},
    {"TDrawLineTool", &DrawLineToolClassInfo},
    {"TNearestTool", &ClassOf<TNearestTool>},
    {"TColorBandTool", &ClassOf<TColorBandTool>},
    {"TColorLineTool", &ClassOf<TColorLineTool>},
    {"TRotateTool", &ClassOf<TRotateTool>},
    {"TChartImageTool", &ClassOf<TChartImageTool>},
    {"TMarksTipTool", &ClassOf<TMarksTipTool>},
    {"TAnnotationTool", &ClassOf<TAnnotationTool>},
    {"TGridBandTool", &ClassOf<TGridBandTool>},
    {"TAxisScrollTool", &ClassOf<TAxisScrollTool>},
    {"TRectangleTool", &ClassOf<TRectangleTool>},
    {"TClipSeriesTool", &ClassOf<TClipSeriesTool>},
    {"TFullScreenTool", &ClassOf<TFullScreenTool>},
    {"TRepaintMonitor", &ClassOf<TRepaintMonitor>},
    {"TAxisScrollBarTool", &ClassOf<TAxisScrollBarTool>},
};

// Starts not yet matched by a stop; the tool classes are listed while it is above 0.
int ToolsUnitStarts = 0;

}  // namespace

// Builds the list anew in table order, leaving out entries without a class function. Start and
// stop both use it, so the same classes are put in and taken out.
std::vector<const TClassInfo*> DuvToolsClasses()
{
    std::vector<const TClassInfo*> classes;
    for (const TToolsUnitEntry& entry : ToolsUnitTable)
        if (entry.Class) classes.push_back(entry.Class());
    return classes;
}

// Only the first start does the work. The callout is a part of a tool and not a tool itself, so it
// is registered for streaming on its own and is not in the table.
void DuvToolsInitialization()
{
    if (ToolsUnitStarts++ > 0) return;
    RegisterClassForStreaming(TAnnotationCallout::StaticClass());
    RegisterToolClasses(DuvToolsClasses());
}

// A stop without a start is ignored and keeps the count from going below 0. After two starts the
// first stop leaves the classes listed and the second takes them out.
void DuvToolsFinalization()
{
    if (ToolsUnitStarts == 0 || --ToolsUnitStarts > 0) return;
    UnregisterToolClasses(DuvToolsClasses());
}
