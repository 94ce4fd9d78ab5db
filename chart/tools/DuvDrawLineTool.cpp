/*
 * Keeps each figure as two ends in axis values and turns them into pixels again at every AfterDraw
 * event. A mouse press goes to MouseDown, which starts either a drag of the line it hits (part_)
 * or a new figure (drawing_). MouseMove then keeps from_ and to_, the two ends in pixels, up to
 * date, and MouseUp writes them back as axis values through ScreenToValue. The mouse handlers and
 * the pen and figure drawing take a parent chart for granted; HandleMouseEvent and
 * HandleChartEvent test for it before calling them.
 */
#include "chart/tools/DuvDrawLineTool.h"

#include <algorithm>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Half the side of a handle square, and the squares drawn over a selected line's ends.
constexpr int HandleReach = 3;
// Used on a black chart, where the usual black handles would not show.
constexpr TColor SilverHandle = 0xC0C0C0;

// The area that counts as a handle in hit tests: an end at (10, 20) gives 7 to 13 across and 17 to
// 23 down.
TRect HandleAround(const TPoint& p) { return {p.X - HandleReach, p.Y - HandleReach, p.X + HandleReach, p.Y + HandleReach}; }

// The rectangle of two corners, whichever way it was drawn.
TRect Ordered(const TPoint& a, const TPoint& b)
{
    // Corners (50, 10) and (20, 40) give left 20, top 10, right 50, bottom 40.
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

}  // namespace

// ---------------------------------------------------------------- one line

TDrawLine::TDrawLine(TCollection* collection) : TCollectionItem(collection) {}

TDrawLine::~TDrawLine()
{
    // The tool may hold this line as its selection, and that pointer must go before the line does.
    // The base destructor has not run yet, so the collection can still lead to the tool.
    if (TDrawLineTool* tool = Tool()) tool->ForgetLine(this);
}

void TDrawLine::DeclareProperties(TPropertyDeclarer<TDrawLine>& p)
{
    using L = TDrawLine;
    // Pen() makes a pen when there is none, so Peek offers a way to look without making one, and
    // Stored ties saving to a line that has its own.
    p.Object("Pen", &L::Pen, &L::SetPen).Peek(&L::PeekPen).Stored(&L::HasOwnPen);
    p.Enum("Style", &L::Style, &L::SetStyle).Default(dlLine);
    p.Float("X0", &L::X0, &L::SetX0);
    p.Float("Y0", &L::Y0, &L::SetY0);
    p.Float("X1", &L::X1, &L::SetX1);
    p.Float("Y1", &L::Y1, &L::SetY1);
}

TDrawLineTool* TDrawLine::Tool() const
{
    // Null for a line without a collection or in a collection that another kind of object owns, so
    // callers test the result.
    return Collection() ? dynamic_cast<TDrawLineTool*>(Collection()->GetOwner()) : nullptr;
}

void TDrawLine::Repaint() const
{
    if (TDrawLineTool* tool = Tool()) tool->RequestRepaint();
}

void TDrawLine::Change(float& field, float value)
{
    // An unchanged value asks for no repaint, so the mouse code can write all four coordinates
    // even when one end stays put.
    if (field == value) return;
    field = value;
    Repaint();
}

void TDrawLine::SetStyle(TDrawLineStyle value)
{
    if (style_ == value) return;
    style_ = value;
    Repaint();
}

TDuvPen* TDrawLine::Pen()
{
    // The copy is taken once: after this, changes to the tool's pen no longer reach the line.
    // Drawing therefore goes through HasOwnPen and PeekPen, which leave a line without a pen as it
    // is. The callback holds a bare this, which is sound because the line owns the pen.
    if (!pen_) {
        pen_ = std::make_unique<TDuvPen>([this](TObject*) { Repaint(); });
        if (TDrawLineTool* tool = Tool()) pen_->Assign(&tool->Pen());
    }
    return pen_.get();
}

void TDrawLine::SetPen(const TDuvPen* value)
{
    // Without its own pen the line is drawn with the tool's again from the next paint.
    if (!value) {
        pen_.reset();
        Repaint();
        return;
    }
    Pen()->Assign(value);
}

void TDrawLine::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TCollectionItem::Assign(source);
}

// ---------------------------------------------------------------- the lines

TDrawLines::TDrawLines(TDrawLineTool* tool) : TCollection(TDrawLine::StaticClass(), tool) {}

TDrawLine* TDrawLines::AddLine(double x0, double y0, double x1, double y1)
{
    // The cast holds because the constructor gave the collection TDrawLine as its item class. The
    // values are narrowed to float, the precision in which a line keeps them.
    auto* line = static_cast<TDrawLine*>(Add());
    line->SetX0(static_cast<float>(x0));
    line->SetY0(static_cast<float>(y0));
    line->SetX1(static_cast<float>(x1));
    line->SetY1(static_cast<float>(y1));
    return line;
}

// ---------------------------------------------------------------- tool

const TClassInfo* DrawLineToolClassInfo() { return &TDrawLineTool::StaticClass(); }

// The collection gets this tool as its owner, which is how TDrawLine::Tool() finds its way back.
TDrawLineTool::TDrawLineTool(TComponent* owner)
    : TDuvCustomToolSeries(owner), lines_(std::make_unique<TDrawLines>(this))
{
}

TDrawLineTool::~TDrawLineTool()
{
    // With no selection left, ForgetLine returns at once for each line destroyed below.
    selected_ = nullptr;
    // The lines go while the tool is still whole: each asks it about the selection.
    lines_->Clear();
    SetParentChart(nullptr);
}

// The defaults repeat the initial values of the fields in the class, so change the two together.
void TDrawLineTool::DeclareProperties(TPropertyDeclarer<TDrawLineTool>& p)
{
    using D = TDrawLineTool;
    using E = TCustomChartElement;
    p.Enum("Button", &D::Button, &D::SetButton).Default(mbLeft);
    p.Integer("ClickTolerance", &D::ClickTolerance, &D::SetClickTolerance).Default(0);
    p.Boolean("EnableDraw", &D::EnableDraw, &D::SetEnableDraw).Default(true);
    p.Boolean("EnableSelect", &D::EnableSelect, &D::SetEnableSelect).Default(true);
    p.Boolean("FullRepaint", &D::FullRepaint, &D::SetFullRepaint).Default(false);
    p.Collection("Lines", &D::Lines);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Boolean("SelectNewLines", &D::SelectNewLines, &D::SetSelectNewLines).Default(true);
    p.Component("Series", &TDuvCustomToolSeries::Series, &D::SetSeries);
    p.Enum("Style", &D::Style, &D::SetStyle).Default(dlLine);
    p.Event("OnDraggedLine", &D::OnDraggedLine);
    p.Event("OnDragLine", &D::OnDragLine);
    p.Event("OnNewLine", &D::OnNewLine);
    p.Event("OnSelect", &D::OnSelect);
    p.Event("OnSelecting", &D::OnSelecting);
}

std::string TDrawLineTool::GetDescription() const { return DuvMsgToolDrawLine; }
std::string TDrawLineTool::GetSummary() const { return DuvMsgToolDrawLineSummary; }

void TDrawLineTool::Assign(const TPersistent* source)
{
    // The selection points at one of this tool's own lines, which the copy may replace, so it is
    // dropped first.
    if (dynamic_cast<const TDrawLineTool*>(source)) selected_ = nullptr;
    TDuvCustomToolSeries::Assign(source);
}

void TDrawLineTool::SetEnableSelect(bool value)
{
    // Turning selection off also drops the selected line, and the repaint takes its handles away.
    // Turning it on changes nothing on screen.
    enableSelect_ = value;
    if (value) return;
    selected_ = nullptr;
    RequestRepaint();
}

void TDrawLineTool::SetSelectedLine(TDrawLine* value)
{
    // Raises neither OnSelecting nor OnSelect; those come from a mouse press. The value must be
    // null or one of this tool's lines, because a line reports its end only to the tool that owns
    // it.
    selected_ = value;
    RequestRepaint();
}

void TDrawLineTool::ForgetLine(TDrawLine* line)
{
    if (selected_ != line) return;
    selected_ = nullptr;
    // A drag of the line that goes has nothing left to move.
    part_ = TDrawLinePart::None;
}

// ---------------------------------------------------------------- coordinates

TPoint TDrawLineTool::AxisPoint(double x, double y) const
{
    TChartAxis* h = ToolHorizAxis(*this);
    TChartAxis* v = ToolVertAxis(*this);
    // Without both axes the result is the point (0, 0).
    if (!h || !v) return {};
    return {h->CalcPosValue(x), v->CalcPosValue(y)};
}

void TDrawLineTool::ScreenToValue(const TPoint& p, float& x, float& y) const
{
    TChartAxis* h = ToolHorizAxis(*this);
    TChartAxis* v = ToolVertAxis(*this);
    // Without both axes x and y keep what they held, so callers fill them with usable values
    // before the call.
    if (!h || !v) return;
    x = static_cast<float>(h->CalcPosPoint(p.X));
    y = static_cast<float>(v->CalcPosPoint(p.Y));
}

TPoint TDrawLineTool::Unprojected(int x, int y) const
{
    TCustomAxisPanel* chart = ParentChart();
    // In 3D the mouse point is taken back to depth 0, the plane the figures are drawn on;
    // Unproject changes x and y in place. In 2D the point is returned as it came.
    if (chart && chart->View3D()) chart->Canvas().Unproject(x, y, 0);
    return {x, y};
}

bool TDrawLineTool::Hits(TDrawLine& line, THit kind, const TPoint& p) const
{
    // The test is made in pixels, so handles and tolerance keep their size on screen at any zoom.
    const TPoint s = AxisPoint(line.X0(), line.Y0());
    const TPoint e = AxisPoint(line.X1(), line.Y1());
    switch (kind) {
    case THit::Start: return PointInRect(HandleAround(s), p.X, p.Y);
    case THit::End: return PointInRect(HandleAround(e), p.X, p.Y);
    case THit::Body: break;
    }
    // The tolerance widens only the thin figures. With ends (10, 20) and (60, 80), a horizontal
    // pair is tested as (10, 20)-(60, 20) and (10, 80)-(60, 80), and a vertical pair as (10,
    // 20)-(10, 80) and (60, 20)-(60, 80). Rectangles and ellipses are hit anywhere within their
    // bounding rectangle.
    const int t = clickTolerance_;
    switch (line.Style()) {
    case dlLine: return PointOnSegmentTolerance(p, s, e, t);
    case dlHorizParallel:
        return PointOnSegmentTolerance(p, s, {e.X, s.Y}, t) || PointOnSegmentTolerance(p, {s.X, e.Y}, e, t);
    case dlVertParallel:
        return PointOnSegmentTolerance(p, s, {s.X, e.Y}, t) || PointOnSegmentTolerance(p, {e.X, s.Y}, e, t);
    case dlRectangle:
    case dlEllipse:
        // Drawn from any corner: the stored corners stay, the test orders them.
        return PointInRect(Ordered(s, e), p.X, p.Y);
    }
    return false;
}

TDrawLine* TDrawLineTool::FindHit(THit kind, const TPoint& p)
{
    // The selected line wins where figures overlap, so a second press drags it rather than a
    // neighbour. After it, the lowest index wins.
    if (selected_ && Hits(*selected_, kind, p)) return selected_;
    for (int i = 0; i < lines_->Count(); ++i)
        if (Hits(*lines_->Line(i), kind, p)) return lines_->Line(i);
    return nullptr;
}

TDrawLine* TDrawLineTool::LineAt(int x, int y)
{
    const TPoint p = Unprojected(x, y);
    // The kind is the outer loop, so a body hit on one line beats a handle hit on another. The
    // handle passes still matter: a point two pixels beyond the end of a plain line misses its
    // body but lies within the handle.
    for (THit kind : {THit::Body, THit::Start, THit::End})
        if (TDrawLine* line = FindHit(kind, p)) return line;
    return nullptr;
}

// ---------------------------------------------------------------- drawing

void TDrawLineTool::ClipToArea()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !chart->ClippingAllowed()) return;
    TRect r = chart->ChartRect;
    // With a series the area is the rectangle its two axes span. Ordered is needed because an axis
    // may start at the larger pixel, as a vertical one does when it runs upwards.
    if (Series()) {
        TChartAxis* h = ToolHorizAxis(*this);
        TChartAxis* v = ToolVertAxis(*this);
        if (h && v) r = Ordered({h->PixelStart, v->PixelStart}, {h->PixelEnd, v->PixelEnd});
    }
    chart->Canvas().ClipCube(r, 0, chart->DepthWidth);
}

bool TDrawLineTool::DrawsDirectly() const
{
    TCustomAxisPanel* chart = ParentChart();
    return !fullRepaint_ && chart && chart->Canvas().CanDrawDirect();
}

void TDrawLineTool::PreparePen(TDuvPen& pen)
{
    TCustomAxisPanel& chart = *ParentChart();
    TCanvas3D& canvas = chart.Canvas();
    // A clear brush leaves rectangles and ellipses as outlines, with the chart showing through.
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    // The inverting pen affects later drawing too, so callers set the pen mode back to pmCopy when
    // their figure is done.
    if (DrawsDirectly()) chart.ApplyInvertingPen(pen);
    else canvas.AssignPen(pen);
}

// The two points are opposite corners in any order. A pair takes one coordinate from each: from
// (10, 20) to (60, 80), the horizontal lines run from 10 to 60 at heights 20 and 80.
void TDrawLineTool::DrawFigure(TDrawLineStyle style, const TPoint& from, const TPoint& to)
{
    TCustomAxisPanel& chart = *ParentChart();
    TCanvas3D& canvas = chart.Canvas();
    const bool is3D = chart.View3D();
    switch (style) {
    case dlLine:
        if (is3D) {
            canvas.MoveTo3D(from.X, from.Y, 0);
            canvas.LineTo3D(to.X, to.Y, 0);
        } else {
            canvas.Line(from.X, from.Y, to.X, to.Y);
        }
        break;
    case dlHorizParallel:
        for (int y : {from.Y, to.Y}) {
            if (is3D) canvas.HorizLine3D(from.X, to.X, y, 0);
            else canvas.HorizLine(from.X, to.X, y);
        }
        break;
    case dlVertParallel:
        for (int x : {from.X, to.X}) {
            if (is3D) canvas.VertLine3D(x, from.Y, to.Y, 0);
            else canvas.VertLine(x, from.Y, to.Y);
        }
        break;
    case dlRectangle:
        if (is3D) canvas.RectangleWithZ({from.X, from.Y, to.X, to.Y}, 0);
        else canvas.Rectangle(from.X, from.Y, to.X, to.Y);
        break;
    case dlEllipse:
        if (is3D) canvas.EllipseWithZ(from.X, from.Y, to.X, to.Y, 0);
        else canvas.Ellipse(from.X, from.Y, to.X, to.Y);
        break;
    }
}

void TDrawLineTool::DrawLine(TDrawLine& line)
{
    PreparePen(line.HasOwnPen() ? *line.PeekPen() : Pen());
    DrawFigure(line.Style(), AxisPoint(line.X0(), line.Y0()), AxisPoint(line.X1(), line.Y1()));
    ParentChart()->Canvas().Pen().SetMode(pmCopy);
}

void TDrawLineTool::DrawDragged()
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    if (drawing_) {
        // A figure still being drawn takes the tool's style and pen, just as the line stored by
        // MouseUp will, so it looks the same before and after the release.
        PreparePen(Pen());
        DrawFigure(style_, from_, to_);
    } else if (selected_) {
        PreparePen(selected_->HasOwnPen() ? *selected_->PeekPen() : Pen());
        DrawFigure(selected_->Style(), from_, to_);
    }
    canvas.Pen().SetMode(pmCopy);
    canvas.ApplyPen();
}

void TDrawLineTool::HandleChartEvent(TChartEventCode code)
{
    TCustomAxisPanel* chart = ParentChart();
    if (code != TChartEventCode::AfterDraw || !chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // Keeps the gaps of dashed pens from being filled with a background colour.
    canvas.SetBackMode(TRANSPARENT);
    ClipToArea();
    for (int i = 0; i < lines_->Count(); ++i) DrawLine(*lines_->Line(i));
    // DrawLine sets the pen mode back but does not apply it; this does, before anything else is
    // drawn.
    canvas.ApplyPen();
    // Handles are left out while a line is being dragged and come back once MouseUp clears part_.
    if (selected_ && part_ == TDrawLinePart::None) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(chart->Color() == clBlack ? SilverHandle : clBlack);
        canvas.ApplyBrush(canvas.Brush());
        canvas.Pen().SetStyle(psClear);
        canvas.ApplyPen();
        // An end at (10, 20) gives a rectangle from 7 to 15 across, of which pixels 7 to 13 are
        // filled, the same span that HandleAround tests.
        for (const TPoint& p : {AxisPoint(selected_->X0(), selected_->Y0()), AxisPoint(selected_->X1(), selected_->Y1())}) {
            // Seven pixels a side: without a pen GDI fills one pixel short of the right and
            // bottom edges, which it leaves out anyway.
            const TRect r{p.X - HandleReach, p.Y - HandleReach, p.X + HandleReach + 2, p.Y + HandleReach + 2};
            if (chart->View3D()) canvas.RectangleWithZ(r, 0);
            else canvas.RectangleRect(r);
        }
        canvas.Pen().SetStyle(psSolid);
    }
    // Comes after the stored lines, so the new figure lies on top, and before Unclip, so it is
    // clipped like them.
    if (drawing_) DrawDragged();
    // Same condition as in ClipToArea, so each clip is matched by one unclip.
    if (chart->ClippingAllowed()) canvas.Unclip();
}

// ---------------------------------------------------------------- mouse

TEventReply TDrawLineTool::MouseDown(int x, int y)
{
    TCustomAxisPanel& chart = *ParentChart();
    TDrawLine* line = enableSelect_ ? LineAt(x, y) : nullptr;
    if (line) {
        // A line that is already selected goes straight to dragging, without events. Without an
        // OnSelecting handler, allow stays true.
        if (line != selected_) {
            bool allow = true;
            if (OnSelecting) OnSelecting(this, line, allow);
            // A refused line is not the selection: dragging it would move the selected one.
            if (!allow) return TEventReply::CancelChart;
            selected_ = line;
            if (OnSelect) OnSelect(this);
        }
        // The drag starts from the line's own ends, not from the mouse, so a press slightly off
        // the line does not make it jump.
        from_ = AxisPoint(line->X0(), line->Y0());
        to_ = AxisPoint(line->X1(), line->Y1());
        last_ = {x, y};
        part_ = TDrawLinePart::Whole;
        // LineAt tries bodies first and doesn't say what was hit, so the handles are tested again
        // here. Where both handles cover the point, the start wins.
        const TPoint p = Unprojected(x, y);
        if (line == selected_ && Hits(*line, THit::Start, p)) part_ = TDrawLinePart::Start;
        else if (line == selected_ && Hits(*line, THit::End, p)) part_ = TDrawLinePart::End;
        chart.RepaintLayer();
        return TEventReply::CancelChart;
    }
    if (selected_) SetSelectedLine(nullptr);
    // Passing the press on leaves it to the chart when the tool may not draw.
    if (!enableDraw_) return TEventReply::PassOn;
    drawing_ = true;
    // Both ends start at the press, so a click without movement leaves them equal and MouseUp
    // stores nothing.
    from_ = to_ = {x, y};
    chart.RepaintLayer();
    return TEventReply::CancelChart;
}

TEventReply TDrawLineTool::MouseMove(int x, int y)
{
    TCustomAxisPanel& chart = *ParentChart();
    if (drawing_) {
        to_ = {x, y};
    } else if (part_ == TDrawLinePart::Start) {
        from_ = {x, y};
    } else if (part_ == TDrawLinePart::End) {
        to_ = {x, y};
    } else {
        // Moving a whole figure shifts both ends by the step since the last event: from (100, 50)
        // to (104, 47) adds 4 and -3. This keeps its size in pixels, even on an axis that is not
        // linear.
        const int dx = x - last_.X, dy = y - last_.Y;
        from_ = {from_.X + dx, from_.Y + dy};
        to_ = {to_.X + dx, to_.Y + dy};
        last_ = {x, y};
    }
    if (selected_ && !drawing_) {
        // The stored values follow without repainting for each of them.
        float x0 = selected_->X0(), y0 = selected_->Y0(), x1 = selected_->X1(), y1 = selected_->Y1();
        ScreenToValue(from_, x0, y0);
        ScreenToValue(to_, x1, y1);
        // The old setting is put back rather than true, as the chart may have had repainting off
        // already.
        const bool saved = chart.AutoRepaint;
        chart.AutoRepaint = false;
        selected_->SetX0(x0);
        selected_->SetY0(y0);
        selected_->SetX1(x1);
        selected_->SetY1(y1);
        chart.AutoRepaint = saved;
    }
    // The figure is drawn at the end of the paint: only that layer is drawn again.
    chart.RepaintLayer();
    // Set for new figures and moved ones alike, and OnDragLine is raised for both. When a line is
    // moved, the handler already sees its new values.
    dragged_ = true;
    if (OnDragLine) OnDragLine(this);
    return TEventReply::CancelChart;
}

void TDrawLineTool::MouseUp()
{
    TCustomAxisPanel& chart = *ParentChart();
    if (part_ != TDrawLinePart::None) {
        {
            // The lines are drawn at the end of the paint: only that is redrawn.
            const TLayerChangeScope layer(&chart);
            if (selected_) {
                float x0 = selected_->X0(), y0 = selected_->Y0(), x1 = selected_->X1(), y1 = selected_->Y1();
                // Only the dragged end is converted, and Whole passes both tests. An end that did
                // not move is written back with the value it had, so it gathers no rounding from
                // pixels.
                if (part_ != TDrawLinePart::End) ScreenToValue(from_, x0, y0);
                if (part_ != TDrawLinePart::Start) ScreenToValue(to_, x1, y1);
                selected_->SetX0(x0);
                selected_->SetY0(y0);
                selected_->SetX1(x1);
                selected_->SetY1(y1);
            }
            part_ = TDrawLinePart::None;
            chart.Invalidate();
        }
        // A press and release without movement only selects, so no OnDraggedLine follows. By this
        // point part_ is cleared and the layer scope has closed, so the handler finds the drag
        // finished.
        if (dragged_) {
            dragged_ = false;
            if (OnDraggedLine) OnDraggedLine(this);
        }
        return;
    }
    if (!drawing_) return;
    // Cleared before the line is added, so that a paint from here on shows the stored line without
    // the trial figure over it.
    drawing_ = false;
    dragged_ = false;
    // Only the final ends count: a drag that returns to its starting point stores nothing, like a
    // plain click.
    if (from_ != to_) {
        {
            const TLayerChangeScope layer(&chart);
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            ScreenToValue(from_, x0, y0);
            ScreenToValue(to_, x1, y1);
            TDrawLine* line = lines_->AddLine(x0, y0, x1, y1);
            line->SetStyle(style_);
            // Set directly, so a new line becomes the selection without OnSelecting or OnSelect.
            if (selectNewLines_) selected_ = line;
            chart.Invalidate();
        }
        if (OnNewLine) OnNewLine(this);
        return;
    }
    // Nothing was stored, so the layer is redrawn to remove the trial figure.
    chart.RepaintLayer();
}

TEventReply TDrawLineTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState, int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return TEventReply::PassOn;
    switch (kind) {
    case TMouseEventKind::Down: return button == button_ ? MouseDown(x, y) : TEventReply::PassOn;
    case TMouseEventKind::Up:
        // A release counts only if this tool began something with the press; others are left to
        // the chart.
        if (button != button_ || (!drawing_ && part_ == TDrawLinePart::None)) return TEventReply::PassOn;
        MouseUp();
        return TEventReply::CancelChart;
    case TMouseEventKind::Move: break;
    }
    if (drawing_ || part_ != TDrawLinePart::None) return MouseMove(x, y);
    if (!enableSelect_) return TEventReply::PassOn;
    const TPoint p = Unprojected(x, y);
    // Asked before LineAt, which tries bodies first and would give the hand over a handle that
    // lies on its own line.
    if (selected_ && (Hits(*selected_, THit::Start, p) || Hits(*selected_, THit::End, p))) {
        chart->SetCursor(crCross);
        return TEventReply::CancelChart;
    }
    if (LineAt(x, y)) {
        chart->SetCursor(crHandPoint);
        return TEventReply::CancelChart;
    }
    return TEventReply::PassOn;
}
