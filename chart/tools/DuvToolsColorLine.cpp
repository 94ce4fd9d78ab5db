/*
 * Draws a line at an axis value and a band between two values, both movable by mouse. A line turns
 * its value into a pixel to draw itself, and the pointer back into a value when dragged. The band
 * owns two such lines as its edges and offers them mouse events first; a dragged edge reports
 * through LineDragged, which sets the band's value, and the band copies its values back into both
 * lines. An edge gets its axis and chart from the band, so AttachLines has to run after either
 * changes.
 */
#include "chart/tools/DuvToolsColorLine.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ScopeGuard.h"

namespace {

constexpr int kTransparentBack = 1;
// Room between the chart rectangle's side and an annotation aligned to it.
constexpr int kAnnotationInset = 4;

bool DrawableAxis(const TChartAxis* axis, const TCustomAxisPanel* chart) { return axis && chart; }

}  // namespace

// ---------------------------------------------------------------- colour line

TColorLineTool::TColorLineTool(TComponent* owner) : TDuvCustomToolAxis(owner)
{
    // A flat cap ends the line exactly at the sides of the chart rectangle; a round or square one
    // would reach half a pen width beyond.
    Pen().InitEndStyle(esFlat);
}

TColorLineTool::~TColorLineTool()
{
    FreeAnnotation();
    // A band's edge may go while the band's chart goes: it asks nothing of that chart.
    drawChart_ = nullptr;
    // The band's destructor deletes its edge lines, so nothing from here on may reach back into
    // it.
    band_ = nullptr;
    SetParentChart(nullptr);
}

void TColorLineTool::DeclareProperties(TPropertyDeclarer<TColorLineTool>& p)
{
    using L = TColorLineTool;
    p.Boolean("AllowDrag", &L::AllowDrag, &L::SetAllowDrag).Default(true);
    p.Boolean("AnnotationValue", &L::AnnotationValue, &L::SetAnnotationValue).Default(false);
    p.Integer("ClickTolerance", &L::ClickTolerance, &L::SetClickTolerance).Default(3);
    p.Boolean("DragRepaint", &L::DragRepaint, &L::SetDragRepaint).Default(false);
    p.Boolean("Draw3D", &L::Draw3D, &L::SetDraw3D).Default(true);
    p.Boolean("DrawBehind", &L::DrawBehind, &L::SetDrawBehind).Default(false);
    p.Boolean("NoLimitDrag", &L::NoLimitDrag, &L::SetNoLimitDrag).Default(false);
    p.Object("Pen", &L::GetPen, &L::SetPen);
    p.Enum("Style", &L::Style, &L::SetStyle).Default(clCustom);
    p.Float("Value", &L::Value, &L::SetValue);
    p.Event("OnBeginDragLine", &L::OnBeginDragLine);
    p.Event("OnDragLine", &L::OnDragLine);
    p.Event("OnEndDragLine", &L::OnEndDragLine);
}

TAnnotationTool* TColorLineTool::GetAnnotation()
{
    if (!annotation_) {
        TAnnotationTool* annotation = CreateToolAnnotation(this, DrawChart());
        // CreateToolAnnotation hides the shape. Left hidden, it would make DrawFrontLine draw the
        // plain line without a label.
        annotation->Shape().SetVisible(true);
        annotation_ = annotation;
    }
    return annotation_;
}

void TColorLineTool::SetAnnotationValue(bool value)
{
    // Clearing the flag keeps the annotation; DrawFrontLine then just stops renewing its text.
    ChangeBoolean(annotationValue_, value);
    // A file brings its own annotation, if any, after this flag.
    if (value && !LoadingOrOwnerLoading()) GetAnnotation();
}

void TColorLineTool::SetAnnotation(const TAnnotationTool* value)
{
    if (!value) {
        FreeAnnotation();
        RequestRepaint();
        return;
    }
    // The settings are copied into the line's own annotation, which is made if needed, and value
    // stays the caller's. Passing the line's own annotation copies nothing.
    if (value != annotation_.Get()) GetAnnotation()->Assign(value);
    RequestRepaint();
}

void TColorLineTool::FreeAnnotation()
{
    TAnnotationTool* annotation = annotation_;
    // Cleared before the object is freed, so that code running during its destruction finds no
    // annotation here.
    annotation_ = nullptr;
    FreeComponent(annotation);
}

void TColorLineTool::AdoptAnnotation(TAnnotationTool* annotation)
{
    annotation->NotStreamed = true;
    annotation->ShowInEditor = false;
    annotation_ = annotation;
    // Attached without joining the chart's tool list: the line places and draws the annotation
    // itself in DrawFrontLine.
    annotation->AttachForDrawing(DrawChart());
}

void TColorLineTool::SetStyle(TColorLineStyle value)
{
    if (style_ == value) return;
    style_ = value;
    RequestRepaint();
}

void TColorLineTool::SetValue(double value)
{
    // A value set by hand ends a style that follows the axis. Not while reading: Style is declared
    // before Value, so a stored clMaximum would at once be turned back into clCustom.
    if (!HasState(csReading | csLoading)) style_ = clCustom;
    // A drag on the overlay shows the line itself.
    if (dragging_ && OnOverlay()) {
        value_ = value;
        return;
    }
    ChangeDouble(value_, value);
}

// Worked out anew on each call, so a line with a style follows the axis as it scrolls or zooms:
// clCenter on an axis from 10 to 30 gives 20, and 25 once the axis runs from 15 to 35. Without an
// axis the stored value serves.
double TColorLineTool::EffectiveValue() const
{
    const TChartAxis* axis = Axis();
    switch (style_) {
    case clMaximum: return axis ? axis->Maximum() : value_;
    case clCenter: return axis ? (axis->Maximum() + axis->Minimum()) * 0.5 : value_;
    case clMinimum: return axis ? axis->Minimum() : value_;
    case clCustom: break;
    }
    return value_;
}

// Compares pixels and not values, so an inverted axis needs no case of its own. With the axis on
// pixels 50 to 250, a value at pixel 270 becomes the value of pixel 250; one inside the range
// comes back unchanged, without rounding to a pixel.
double TColorLineTool::LimitValue(double value) const
{
    const TChartAxis* axis = Axis();
    if (!axis) return value;
    const int p = axis->CalcPosValue(value);
    const int first = std::min(axis->PixelStart, axis->PixelEnd), last = std::max(axis->PixelStart, axis->PixelEnd);
    if (p < first) return axis->CalcPosPoint(first);
    if (p > last) return axis->CalcPosPoint(last);
    return value;
}

double TColorLineTool::DrawnValue() const
{
    const double value = EffectiveValue();
    // A draggable line with limits is shown at the end of the axis when its value lies beyond,
    // where the user can still catch it; the stored value stays. Other lines keep their true
    // place, and DrawColorLine leaves them out when that is off the axis.
    return allowDrag_ && !noLimitDrag_ ? LimitValue(value) : value;
}

// The distance must be less than the tolerance: 3 accepts two pixels to either side of the line,
// and 0 accepts none.
bool TColorLineTool::LineAt(int x, int y) const
{
    const TChartAxis* axis = Axis();
    const TCustomAxisPanel* chart = DrawChart();
    if (!DrawableAxis(axis, chart)) return false;
    const TRect& r = chart->ChartRect;
    const int p = axis->CalcPosValue(DrawnValue());
    if (axis->Horizontal()) return std::abs(x - p) < clickTolerance_ && y >= r.Top && y <= r.Bottom;
    return std::abs(y - p) < clickTolerance_ && x >= r.Left && x <= r.Right;
}

bool TColorLineTool::ShowsAnnotation() const
{
    const TAnnotationTool* annotation = annotation_;
    return annotation && annotation->Active() && annotation->Shape().Visible();
}

// Chooses between the ordinary pen of a full paint and the inverting pen. DrawColorLine and
// OnOverlay both ask here, so that the pen and the layer agree.
bool TColorLineTool::DrawsByRepaint() const
{
    if (dragRepaint_) return true;
    const TCustomAxisPanel* chart = DrawChart();
    if (chart && !chart->Canvas().CanDrawDirect()) return true;
    return ShowsAnnotation();
}

void TColorLineTool::AttachAnnotation()
{
    TAnnotationTool* annotation = annotation_;
    if (!annotation || annotation->ParentChart() == DrawChart()) return;
    // Nothing else lets go of a chart the line no longer draws into.
    if (DrawChart())
        annotation->AttachForDrawing(DrawChart());
    else
        annotation->SetParentChart(nullptr);
}

void TColorLineTool::SetDrawChart(TCustomAxisPanel* chart)
{
    // Set first, because both calls below read the chart through DrawChart.
    drawChart_ = chart;
    AttachAnnotation();
    JoinOverlay();
}

void TColorLineTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomToolAxis::SetParentChart(value);
    // Also needed during destruction, when JoinOverlay joins no chart and so takes the painter off
    // the old one. The steps after the test are for a living line only.
    JoinOverlay();
    if (HasState(csDestroying)) return;
    AttachAnnotation();
    RequestRepaint();
}

void TColorLineTool::SetParentComponent(TComponent* parent)
{
    // A line read as a child of a band does not become a tool of the chart; the band keeps it
    // aside until Loaded makes it an edge.
    if (auto* band = dynamic_cast<TColorBandTool*>(parent)) {
        band->TakeReadLine(this);
        return;
    }
    TDuvCustomToolAxis::SetParentComponent(parent);
}

void TColorLineTool::RequestRepaint()
{
    AnnounceChange(this);
    // A band shows its edges' state as its own.
    if (band_) AnnounceChange(band_);
    if (TCustomAxisPanel* chart = DrawChart()) chart->Invalidate();
}

void TColorLineTool::EndDrag()
{
    if (band_) band_->LineDragEnded(this);
    if (OnEndDragLine) OnEndDragLine(this);
}

void TColorLineTool::DrawFrontLine(TCustomAxisPanel& chart, const TRect& r, int p)
{
    TCanvas3D& canvas = chart.Canvas();
    const bool horizontal = Axis()->Horizontal();
    TAnnotationTool* annotation = annotation_;
    // Has to come before the test for an empty text: the value may be the only text the annotation
    // gets.
    if (annotation && annotationValue_) annotation->SetText(Axis()->FormatLabelValue(EffectiveValue()));
    if (!annotation || !annotation->Active() || !annotation->Shape().Visible() || annotation->Text().empty()) {
        if (horizontal)
            canvas.VertLine3D(p, r.Top, r.Bottom, 0);
        else
            canvas.HorizLine3D(r.Left, r.Right, p, 0);
        return;
    }
    TTextShape& shape = annotation->Shape();
    // The size must follow the text set above, since it decides the gap in the line and the place
    // of the label.
    shape.CalcSize(&chart);
    const int w = shape.BoundsWidth(), h = shape.BoundsHeight();
    const TAlignment alignment = annotation->TextAlignment();
    int c = 0, top = 0;
    if (!horizontal) {
        if (alignment == taLeftJustify)
            c = r.Left + kAnnotationInset;
        else if (alignment == taRightJustify)
            c = r.Right - w - kAnnotationInset;
        else
            c = r.Left + (r.Right - r.Left - w) / 2;
        // The line is drawn in two pieces that leave room for the label. With sides 50 and 250 and
        // a centred label 40 wide, c is 50 + (200 - 40) / 2 = 130, and the pieces run from 50 to
        // 130 and from 170 to 250.
        canvas.HorizLine3D(r.Left, c, p, 0);
        canvas.HorizLine3D(c + w, r.Right, p, 0);
        // A line at an end of the range keeps its label inside the chart, off the axis beyond.
        top = std::clamp(p - h / 2, r.Top, std::max(r.Top, r.Bottom - h));
    } else {
        if (alignment == taLeftJustify)
            c = p;
        else if (alignment == taRightJustify)
            c = p - w;
        else
            c = p - w / 2;
        // Keeps the label inside the chart: with sides 50 and 250, a centred label 40 wide at p =
        // 245 starts at 225 and is moved to 210. The inner max keeps the upper bound from falling
        // below the lower one, so a label wider than the chart starts at the left side.
        c = std::clamp(c, r.Left, std::max(r.Left, r.Right - w));
        const int m = (r.Top + r.Bottom) / 2;
        canvas.VertLine3D(p, r.Top, m - h / 2, 0);
        canvas.VertLine3D(p, m + h / 2, r.Bottom, 0);
        top = m - h / 2;
    }
    // The annotation places itself relative to the panel's corner.
    annotation->SetLeft(c - chart.PanelBounds.Left);
    annotation->SetTop(top - chart.PanelBounds.Top);
    annotation->DrawAnnotation(&chart);
}

// Runs once before the series, with behind set, for the parts on the walls and the back plane, and
// once after them for the front. In each pass the line is left out when its pixel is off the axis.
void TColorLineTool::DrawColorLine(bool behind)
{
    TCustomAxisPanel* chart = DrawChart();
    TChartAxis* axis = Axis();
    if (!DrawableAxis(axis, chart)) return;
    const int p = axis->CalcPosValue(DrawnValue());
    if (p < std::min(axis->PixelStart, axis->PixelEnd) || p > std::max(axis->PixelStart, axis->PixelEnd)) return;
    TCanvas3D& canvas = chart->Canvas();
    const bool inverting = !DrawsByRepaint();
    if (inverting) {
        chart->ApplyInvertingPen(Pen());
    } else {
        canvas.AssignPenColor(Pen(), Pen().Color());
        canvas.Pen().SetMode(pmCopy);
        canvas.ApplyPen();
    }
    // The inverting mode must not stay on the canvas for whatever is drawn next; the guard
    // restores it on each way out, including the early return of the behind pass.
    const TScopeGuard copyMode([&canvas, inverting] {
        if (!inverting) return;
        canvas.Pen().SetMode(pmCopy);
        canvas.ApplyPen();
    });
    canvas.SetBackMode(kTransparentBack);
    const TRect r = chart->ChartRect;
    const int z = chart->DepthWidth;
    const bool horizontal = axis->Horizontal();
    const bool is3D = chart->View3D();
    if (behind) {
        // In 3D this pass draws the depth line along the bottom or left side and the line at full
        // depth. DrawBehind alone still gets the line at full depth, without the depth line.
        if (is3D) {
            if (horizontal) {
                if (draw3D_) canvas.ZLine3D(p, r.Bottom, 0, z);
                if (drawBehind_ || draw3D_) canvas.VertLine3D(p, r.Top, r.Bottom, z);
            } else {
                if (draw3D_) canvas.ZLine3D(r.Left, p, 0, z);
                if (drawBehind_ || draw3D_) canvas.HorizLine3D(r.Left, r.Right, p, z);
            }
        } else if (drawBehind_) {
            // Without depth, drawing behind just means drawing the same line, label included,
            // before the series.
            DrawFrontLine(*chart, r, p);
        }
        return;
    }
    // Closes the frame around the chart's depth: the behind pass drew the bottom or left edge,
    // this one the top or right.
    if (is3D && draw3D_) {
        if (horizontal)
            canvas.ZLine3D(p, r.Top, 0, z);
        else
            canvas.ZLine3D(r.Right, p, 0, z);
    }
    // With DrawBehind set, the behind pass has already drawn the line.
    if (!drawBehind_) DrawFrontLine(*chart, r, p);
}

void TColorLineTool::HandleChartEvent(TChartEventCode code)
{
    if (!Axis()) return;
    if (code == TChartEventCode::BeforeDrawSeries)
        DrawColorLine(true);
    else if (code == TChartEventCode::AfterDraw && !OnOverlay())
        DrawColorLine(false);
}

// A band's edge is not on the overlay, since DrawColorBand draws it together with the band.
bool TColorLineTool::OnOverlay() const { return !band_ && InLiveLayer() && !DrawsByRepaint(); }

void TColorLineTool::JoinOverlay() { linePainter_.Join(HasState(csDestroying) ? nullptr : DrawChart(), TPanelLayer::Overlay); }

void TColorLineTool::PaintLine()
{
    // The painter stays joined when a property change takes the line off the overlay, so the
    // condition is asked at each paint. HandleChartEvent tests the opposite, and the front line is
    // drawn by one of the two.
    if (Active() && Axis() && OnOverlay()) DrawColorLine(false);
}

// True when the whole line is drawn after the series. DrawBehind, or Draw3D in a 3D view, puts
// part of it before them, and moving that part needs the series drawn again.
bool TColorLineTool::InLiveLayer() const
{
    const TCustomAxisPanel* chart = DrawChart();
    return chart && !drawBehind_ && !(chart->View3D() && draw3D_);
}

void TColorLineTool::DragTo(int x, int y)
{
    TChartAxis* axis = Axis();
    double v = axis->CalcPosPoint(axis->Horizontal() ? x : y);
    if (!noLimitDrag_) v = LimitValue(v);
    {
        // A band's edge line is drawn where the band is.
        TLayerChangeScope layer(DrawChart(), band_ ? band_->MovesInLiveLayer() : InLiveLayer());
        SetValue(v);
    }
    // On the overlay SetValue stores without asking for a repaint, so the layer is refreshed here.
    // The band is told before OnDragLine runs, so a handler finds the band's values already moved.
    if (OnOverlay()) DrawChart()->RepaintLayer(TPanelLayer::Overlay);
    if (band_) band_->LineDragged(this);
    if (OnDragLine) OnDragLine(this);
}

TEventReply TColorLineTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState, int x, int y)
{
    TCustomAxisPanel* chart = DrawChart();
    if (!allowDrag_ || !DrawableAxis(Axis(), chart)) return TEventReply::PassOn;
    switch (kind) {
    case TMouseEventKind::Down:
        if (button != mbLeft) return TEventReply::PassOn;
        // Taken from the hit test, so a press beside the line also ends a drag whose release did
        // not arrive.
        dragging_ = LineAt(x, y);
        if (!dragging_) return TEventReply::PassOn;
        if (OnBeginDragLine) OnBeginDragLine(this);
        return TEventReply::CancelChart;
    case TMouseEventKind::Move:
        if (dragging_) {
            DragTo(x, y);
            return TEventReply::CancelChart;
        }
        if (!LineAt(x, y)) return TEventReply::PassOn;
        // The split cursor matches the direction of the drag: a line on a horizontal axis stands
        // upright and moves sideways.
        chart->SetCursor(Axis()->Horizontal() ? crHSplit : crVSplit);
        return TEventReply::CancelChart;
    case TMouseEventKind::Up:
        if (!dragging_) return TEventReply::PassOn;
        // The end handlers see the drag over; the layers show the line where it was left.
        dragging_ = false;
        if (OnOverlay()) chart->RepaintLayer();
        EndDrag();
        return TEventReply::CancelChart;
    }
    return TEventReply::PassOn;
}

std::string TColorLineTool::GetDescription() const { return DuvMsgToolColorLine; }
std::string TColorLineTool::GetSummary() const { return DuvMsgToolColorLineSummary; }

void TColorLineTool::Assign(const TPersistent* source)
{
    // The annotation is not a declared property, so it is copied by hand; a source without one
    // removes this line's. Assigning a line to itself must skip this.
    if (const auto* other = dynamic_cast<const TColorLineTool*>(source); other && other != this) {
        if (const TAnnotationTool* annotation = other->annotation_)
            GetAnnotation()->Assign(annotation);
        else
            FreeAnnotation();
        style_ = other->style_;
    }
    TDuvCustomToolAxis::Assign(source);
}

void TColorLineTool::GetChildren(const TGetChildProc& proc, TComponent*)
{
    if (TAnnotationTool* annotation = annotation_) proc(annotation);
}

void TColorLineTool::ReadState(TReader& reader)
{
    // The stream's annotation, if any, takes the place of one made before.
    FreeAnnotation();
    TComponent* owner = reader.Owner();
    const int before = owner ? owner->ComponentCount() : 0;
    TDuvCustomToolAxis::ReadState(reader);
    // Children are made in the stream's owner in reading order: the first one made since is the
    // line's first child.
    if (!owner || owner->ComponentCount() <= before) return;
    auto* annotation = dynamic_cast<TAnnotationTool*>(owner->Components(before));
    // An annotation that already has a chart or a tool list belongs there and is left alone.
    if (annotation && !annotation->ParentChart() && !annotation->ToolList()) AdoptAnnotation(annotation);
}

// Ends loading for a line that ReplaceLine has taken from the stream's owner. While csLoading
// stays set, SetValue leaves the style alone.
void TColorLineTool::FinishLoading()
{
    Loaded();
    SetStateFlags(csLoading, false);
}

// ---------------------------------------------------------------- colour band

namespace {

// An edge starts inactive, so a new band shows no edge lines. DragRepaint makes DrawsByRepaint
// true, which gives the edges the ordinary pen and not the inverting one.
TComponentPtr<TColorLineTool> MakeEdgeLine()
{
    auto line = MakeComponent<TColorLineTool>(nullptr);
    line->SetActive(false);
    line->SetDragRepaint(true);
    return line;
}

}  // namespace

TColorBandTool::TColorBandTool(TComponent* owner)
    : TDuvCustomToolAxis(owner), startLine_(MakeEdgeLine()), endLine_(MakeEdgeLine())
{
    AttachLines();
}

TColorBandTool::~TColorBandTool()
{
    // The lines go before the chart is let go: SetParentChart then finds both pointers empty and
    // skips AttachLines.
    readLines_.clear();
    startLine_.reset();
    endLine_.reset();
    SetParentChart(nullptr);
}

void TColorBandTool::DeclareProperties(TPropertyDeclarer<TColorBandTool>& p)
{
    using B = TColorBandTool;
    p.Boolean("AllowDrag", &B::AllowDrag, &B::SetAllowDrag).Default(true);
    p.Object("Brush", &B::GetBrush, &B::SetBrush);
    p.Color("Color", &B::Color, &B::SetColor).Default(clWhite);
    p.Integer("Cursor", &B::Cursor, &B::SetCursor).Default(crDefault);
    p.Boolean("DrawBehind", &B::DrawBehind, &B::SetDrawBehind).Default(true);
    p.Boolean("DrawBehindAxes", &B::DrawBehindAxes, &B::SetDrawBehindAxes).Default(false);
    p.Float("EndValue", &B::EndValue, &B::SetEndValue);
    // The edge lines carry their pens, and the brush its gradient, in the stream.
    p.Object("EndLinePen", &B::EndLinePen, &B::SetEndLinePen).NotStored();
    p.Object("Gradient", &B::Gradient, &B::SetGradient).NotStored();
    p.Boolean("NoLimitDrag", &B::NoLimitDrag, &B::SetNoLimitDrag).Default(true);
    p.Object("Pen", &B::GetPen, &B::SetPen);
    p.Object("Picture", &B::GetPicture, &B::SetPicture).Peek(&B::PeekPicture);
    // The edge lines' dragging, and the lines are copied whole.
    p.Boolean("ResizeEnd", &B::ResizeEnd, &B::SetResizeEnd).Default(false).ViewOfState();
    p.Boolean("ResizeStart", &B::ResizeStart, &B::SetResizeStart).Default(false).ViewOfState();
    p.Float("StartValue", &B::StartValue, &B::SetStartValue);
    p.Object("StartLinePen", &B::StartLinePen, &B::SetStartLinePen).NotStored();
    p.Integer("Transparency", &B::Transparency, &B::SetTransparency).Default(0);
    p.Event("OnClick", &B::OnClick);
    p.Event("OnDragging", &B::OnDragging);
    p.Event("OnResized", &B::OnResized);
    p.Event("OnResizing", &B::OnResizing);
}

void TColorBandTool::SetStartValue(double value)
{
    // An equal value stops here, so neither a repaint nor OnBandChange follows. Otherwise the
    // lines are brought up to date before OnBandChange, and its handler sees band and edges agree.
    if (startValue_ == value) return;
    startValue_ = value;
    RequestRepaint();
    CopyValuesToLines();
    if (OnBandChange) OnBandChange(this);
}

void TColorBandTool::SetEndValue(double value)
{
    if (endValue_ == value) return;
    endValue_ = value;
    RequestRepaint();
    CopyValuesToLines();
    if (OnBandChange) OnBandChange(this);
}

// Writes the fields directly: the lines' SetValue would ask for another repaint, and the band's
// setters have already done so. The style is reset because a line with clMaximum would ignore the
// copied value.
void TColorBandTool::CopyValuesToLines()
{
    startLine_->value_ = startValue_;
    startLine_->style_ = clCustom;
    endLine_->value_ = endValue_;
    endLine_->style_ = clCustom;
}

void TColorBandTool::SetStartLinePen(const TDuvPen* value)
{
    if (value) startLine_->Pen().Assign(value);
}

void TColorBandTool::SetEndLinePen(const TDuvPen* value)
{
    if (value) endLine_->Pen().Assign(value);
}

TDuvGradient* TColorBandTool::Gradient() const { return Brush().GetGradient(); }

void TColorBandTool::SetGradient(const TDuvGradient* value)
{
    if (value) Brush().GetGradient()->Assign(value);
    RequestRepaint();
}

// Made on the first call. DrawColorBand reads the field instead, so drawing a band without a
// picture does not create one.
TDuvPicture* TColorBandTool::GetPicture()
{
    if (!picture_) {
        picture_ = std::make_unique<TDuvPicture>();
        picture_->OnChange = [this](TObject*) { RequestRepaint(); };
    }
    return picture_.get();
}

void TColorBandTool::SetPicture(const TDuvPicture* value)
{
    if (!value)
        picture_.reset();
    else if (value != picture_.get())
        GetPicture()->Assign(value);
    RequestRepaint();
}

bool TColorBandTool::ResizeStart() const { return startLine_->Active() && startLine_->AllowDrag(); }
bool TColorBandTool::ResizeEnd() const { return endLine_->Active() && endLine_->AllowDrag(); }

void TColorBandTool::SetResizeStart(bool value)
{
    // The edge lines in the stream carry this.
    if (HasState(csReading | csLoading)) return;
    // Turning resizing on also shows the edge line, since an inactive edge gets no mouse events.
    // Turning it off only stops the dragging, and the line stays visible.
    if (value) startLine_->SetActive(true);
    startLine_->SetAllowDrag(value);
    RequestRepaint();
}

void TColorBandTool::SetResizeEnd(bool value)
{
    if (HasState(csReading | csLoading)) return;
    if (value) endLine_->SetActive(true);
    endLine_->SetAllowDrag(value);
    RequestRepaint();
}

void TColorBandTool::SetTransparency(int value) { ChangeInteger(transparency_, std::clamp(value, 0, 100)); }

// Costs little and can be repeated; drawing, mouse handling and streaming call it first, so the
// edges work with the band's present axis and chart.
void TColorBandTool::AttachLines()
{
    for (TColorLineTool* line : {startLine_.get(), endLine_.get()}) {
        line->band_ = this;
        line->StoreAxis(Axis());
        line->SetDrawChart(ParentChart());
    }
}

void TColorBandTool::SetAxis(TChartAxis* value)
{
    TDuvCustomToolAxis::SetAxis(value);
    // Skipped while reading, as the edges may yet be replaced by lines from the stream; Loaded
    // attaches the final ones.
    if (!HasState(csReading)) AttachLines();
}

void TColorBandTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomToolAxis::SetParentChart(value);
    if (startLine_ && endLine_) AttachLines();
}

void TColorBandTool::TakeReadLine(TColorLineTool* line)
{
    // Held as a reference and not as a plain pointer, so that Loaded can pass over a line that has
    // gone in the meantime.
    readLines_.emplace_back(this);
    readLines_.back() = line;
}

void TColorBandTool::ReadState(TReader& reader)
{
    readLines_.clear();
    TDuvCustomToolAxis::ReadState(reader);
}

void TColorBandTool::ReplaceLine(TComponentPtr<TColorLineTool>& edge, TColorLineTool* line)
{
    // The line leaves the stream's owner before the edge pointer takes it; with two owners it
    // would be freed twice. The reset at the end frees the edge it replaces.
    if (TComponent* owner = line->Owner()) owner->RemoveComponent(line);
    line->FinishLoading();
    edge.reset(line);
}

void TColorBandTool::Loaded()
{
    TDuvCustomToolAxis::Loaded();
    std::vector<TColorLineTool*> read;
    for (const TComponentRef<TColorLineTool>& ref : readLines_)
        if (TColorLineTool* line = ref) read.push_back(line);
    readLines_.clear();
    // The first child line is the start edge, the second the end edge; a stream with more
    // gives the rest no place.
    if (read.size() > 0) ReplaceLine(startLine_, read[0]);
    if (read.size() > 1) ReplaceLine(endLine_, read[1]);
    for (std::size_t i = 2; i < read.size(); ++i) FreeComponent(read[i]);
    // Lines from the stream do not know their band until now. The band's own values then replace
    // those the lines were read with.
    AttachLines();
    CopyValuesToLines();
}

void TColorBandTool::GetChildren(const TGetChildProc& proc, TComponent*)
{
    // A freed custom axis is taken from the band only: the lines get the band's axis back.
    AttachLines();
    proc(startLine_.get());
    proc(endLine_.get());
}

TRect TColorBandTool::BandRect() const
{
    const TChartAxis* axis = Axis();
    const TCustomAxisPanel* chart = ParentChart();
    if (!axis || !chart) return {};
    double s = startValue_, e = endValue_;
    // Orders the values so that s has the smaller pixel on a horizontal axis and the larger on a
    // vertical one, whichever way the axis or the band runs. Start 30 and end 10 on a plain axis
    // give s = 10 and e = 30; an inverted axis keeps 30 and 10.
    if ((s > e) != axis->Inverted()) std::swap(s, e);
    const double low = std::min(s, e), high = std::max(s, e);
    // Wholly outside the axis range there is no band; callers recognise the empty rectangle by its
    // sides.
    if (high < axis->Minimum() || low > axis->Maximum()) return {};
    TRect r = chart->ChartRect;
    const bool penVisible = Pen().Visible();
    if (axis->Horizontal()) {
        // Cuts the band to the axis: with 0 to 100 on pixels 50 to 250, values 10 to 30 give 70 to
        // 110, and -20 to 30 give 50 to 110. A visible pen adds one pixel on the right.
        r.Left = std::max(axis->PixelStart, axis->CalcPosValue(s));
        r.Right = std::min(axis->PixelEnd, axis->CalcPosValue(e));
        if (penVisible) ++r.Right;
    } else {
        // On a vertical axis the larger pixel is lower on the screen, so the top comes from e and
        // the bottom from s.
        r.Top = std::max(axis->PixelStart, axis->CalcPosValue(e));
        r.Bottom = std::min(axis->PixelEnd, axis->CalcPosValue(s)) + 1;
        ++r.Left;
        if (!penVisible) {
            ++r.Bottom;
            ++r.Right;
        }
    }
    return r;
}

int TColorBandTool::Depth() const
{
    const TCustomAxisPanel* chart = ParentChart();
    return chart && chart->View3D() && drawBehind_ ? chart->DepthWidth : 0;
}

bool TColorBandTool::BandAt(int x, int y) const
{
    const TRect r = BandRect();
    if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
    TPoint corners[4];
    // The corners are projected at the depth the band is drawn at, so the hit test fits a turned
    // 3D view. A filled rectangle from BandRect also means there is a chart.
    ParentChart()->Canvas().ProjectRectCorners(r, Depth(), corners);
    const TPointArray polygon(corners, corners + 4);
    return PointInsidePolygon({x, y}, polygon, 3);
}

// DrawBehindAxes wins over DrawBehind. A band counts as drawn after the series only when both are
// off.
TChartEventCode TColorBandTool::DrawStage() const
{
    if (drawBehindAxes_) return TChartEventCode::BeforeDrawAxes;
    return drawBehind_ ? TChartEventCode::BeforeDrawSeries : TChartEventCode::AfterDraw;
}

bool TColorBandTool::MovesInLiveLayer() const
{
    // A handler of the band's change may change the chart itself.
    return DrawStage() == TChartEventCode::AfterDraw && !OnBandChange;
}

void TColorBandTool::DrawColorBand()
{
    TCustomAxisPanel* chart = ParentChart();
    TChartAxis* axis = Axis();
    if (!chart || !axis) return;
    const TRect r = BandRect();
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignBrushBack(Brush(), color_);
    canvas.AssignPen(Pen());
    const bool is3D = chart->View3D();
    const int z = drawBehind_ ? chart->DepthWidth : 0;
    TRect projected = r;
    if (is3D) canvas.ProjectRect(r, z, projected);
    // A canvas that blends by itself hands out no blend object, but its blending still ends.
    const bool blending = transparency_ > 0;
    TDuvBlend* blend = nullptr;
    if (blending) {
        const TRect area = canvas.SupportsFullRotation() ? TRect{} : projected;
        blend = canvas.BeginBlending(area, transparency_);
    }
    {
        const TScopeGuard endBlend([&canvas, blend, blending] {
            if (blending) canvas.EndBlending(blend);
        });
        // Flat means the band is still an upright rectangle on the screen, in 2D or in an
        // orthogonal view, so picture and gradient can be drawn straight into it. Otherwise they
        // have to follow the projected corners.
        const bool flat = !is3D || chart->View3DOptions().Orthogonal();
        // A picture takes the place of both gradient and brush; a picture object without a graphic
        // falls through to them.
        const QImage* graphic = picture_ && picture_->HasGraphic()
                                   ? picture_->GetFiltered(projected.Right - projected.Left, projected.Bottom - projected.Top)
                                   : nullptr;
        if (graphic && !graphic->isNull()) {
            // The filters are worked out on each call: keep this drawing's result.
            const QImage picture = *graphic;
            if (flat)
                canvas.StretchDraw(projected, picture);
            else
                canvas.DrawImage3D(r, picture, cpZ, z);
        } else {
            const TDuvGradient* gradient = Brush().PeekGradient();
            if (gradient && gradient->Visible() && Brush().Style() != bsClear) {
                // The gradient spans the whole band, also where the axis cuts it off.
                TRect whole = r;
                // Uses the uncut edges: if the band runs from pixel -50 to 150 and the axis starts
                // at 50, the gradient spans 200 pixels and the clip shows the last 100. Its
                // colours then stay with the values while the axis scrolls.
                const int a = axis->CalcPosValue(startValue_), b = axis->CalcPosValue(endValue_);
                if (axis->Horizontal()) {
                    whole.Left = std::min({r.Left, a, b});
                    whole.Right = std::max({r.Right, a, b});
                } else {
                    whole.Top = std::min({r.Top, a, b});
                    whole.Bottom = std::max({r.Bottom, a, b});
                }
                TRect area = whole;
                if (!flat)
                    canvas.ProjectedBounds(whole, z, area);
                else if (is3D)
                    canvas.ProjectRect(whole, z, area);
                if (flat) {
                    canvas.ClipToRect(projected);
                } else {
                    TPoint corners[4];
                    canvas.ProjectRectCorners(r, z, corners);
                    canvas.ClipToPolygon(TPointArray(corners, corners + 4), 4, false);
                }
                Brush().GetGradient()->Draw(canvas, area);
                canvas.Unclip();
                // The rectangle below is then only outlined by the pen; a filled one would cover
                // the gradient.
                canvas.Brush().SetStyle(bsClear);
                canvas.ApplyBrush(canvas.Brush());
            }
            if (is3D)
                canvas.RectangleAtZ(r, z);
            else
                canvas.RectangleRect(r);
        }
    }
    // Blending has ended here, so the band's transparency does not reach the edge lines.
    AttachLines();
    if (endLine_->Active()) {
        endLine_->value_ = endValue_;
        endLine_->DrawColorLine(false);
    }
    if (startLine_->Active()) {
        startLine_->value_ = startValue_;
        startLine_->DrawColorLine(false);
    }
}

void TColorBandTool::HandleChartEvent(TChartEventCode code)
{
    if (code == DrawStage()) DrawColorBand();
}

double TColorBandTool::AxisValueAt(int x, int y) const
{
    const TChartAxis* axis = Axis();
    return axis->CalcPosPoint(axis->Horizontal() ? x : y);
}

void TColorBandTool::DragBandTo(int x, int y)
{
    const double width = endValue_ - startValue_;
    // The offset keeps the grabbed point under the pointer: a band from 10 to 20 pressed at 13 has
    // offset 3, and the pointer at 50 moves it to 47 and 57.
    double s = AxisValueAt(x, y) - dragOffset_;
    if (!noLimitDrag_) s = startLine_->LimitValue(s);
    const double e = endLine_->LimitValue(s + width);
    // At the upper end the band stops and keeps its width: on an axis from 0 to 100, a start of 95
    // with width 10 wants its end at 105, e becomes 100 and the start goes back to 90.
    if (!noLimitDrag_ && s + width > e) s = e - width;
    // Both edges move before the band is shown again.
    TLayerChangeScope layer(ParentChart(), MovesInLiveLayer());
    SetStartValue(s);
    // Reads the start again, because an OnBandChange handler may have altered it in the line
    // above; the width is kept either way.
    SetEndValue(width + startValue_);
}

TEventReply TColorBandTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x,
                                             int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !Axis()) return TEventReply::PassOn;
    AttachLines();
    TEventReply reply = TEventReply::PassOn;
    // The start edge is asked first, and the end edge only if the start passed the event on. Where
    // both lie at one place, the start edge is the one dragged.
    if (startLine_->Active()) reply = startLine_->HandleMouseEvent(kind, button, shift, x, y);
    if (endLine_->Active() && reply == TEventReply::PassOn) reply = endLine_->HandleMouseEvent(kind, button, shift, x, y);
    const bool lineTook = reply != TEventReply::PassOn;
    switch (kind) {
    case TMouseEventKind::Down:
        if (!BandAt(x, y)) return reply;
        // Comes before the tests below, so a click on the band is reported even when an edge took
        // the press or dragging is off.
        if (OnClick) OnClick(this, button, shift, x, y);
        if (lineTook || !allowDrag_) return reply;
        dragging_ = true;
        dragOffset_ = AxisValueAt(x, y) - startValue_;
        return TEventReply::CancelChart;
    case TMouseEventKind::Move:
        if (dragging_) {
            if (!lineTook) DragBandTo(x, y);
            if (OnDragging) OnDragging(this);
            return TEventReply::CancelChart;
        }
        // A band that cannot be dragged and has no cursor of its own leaves the move to the chart.
        if (lineTook || (!allowDrag_ && cursor_ == crDefault) || !BandAt(x, y)) return reply;
        chart->SetCursor(cursor_ == crDefault ? crHandPoint : cursor_);
        // The chart's own zoom or panning drag keeps the mouse.
        if (chart->Zoom().Active || chart->Panning().Active) return TEventReply::PassOn;
        return TEventReply::CancelChart;
    case TMouseEventKind::Up:
        if (!dragging_) return reply;
        dragging_ = false;
        return TEventReply::CancelChart;
    }
    return reply;
}

// An edge may be dragged past the other: the values are stored as they are, start above end, and
// BandRect orders them for drawing. OnResizing runs once the new value is in place.
void TColorBandTool::LineDragged(TColorLineTool* line)
{
    {
        TLayerChangeScope layer(ParentChart(), MovesInLiveLayer());
        if (line == startLine_.get())
            SetStartValue(line->Value());
        else if (line == endLine_.get())
            SetEndValue(line->Value());
    }
    if (OnResizing) OnResizing(this);
}

void TColorBandTool::LineDragEnded(TColorLineTool*)
{
    if (OnResized) OnResized(this);
}

std::string TColorBandTool::GetDescription() const { return DuvMsgToolColorBand; }
std::string TColorBandTool::GetSummary() const { return DuvMsgToolColorBandSummary; }

void TColorBandTool::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TColorBandTool*>(source); other && other != this) {
        // The edge lines are copied whole, with pens, activity and dragging, which the band's own
        // properties carry in part or as views only.
        endLine_->Assign(other->endLine_.get());
        SetPicture(other->picture_.get());
        startLine_->Assign(other->startLine_.get());
    }
    TDuvCustomToolAxis::Assign(source);
    // The base may have brought another axis, and the copied lines the source's values; both are
    // set again from this band.
    AttachLines();
    CopyValuesToLines();
}
