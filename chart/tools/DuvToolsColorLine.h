#pragma once
// Value lines and value bands across an axis: a line at one value that the user drags, and a
// band between two values, filled with a colour, gradient or picture, whose edges are two hidden
// lines the user may drag to resize it.
//
// What always holds: a band owns its two edge lines from construction to destruction; they are
// in no chart's tool list and draw into the band's chart with the band's axis, which the band
// hands them before every use. A line draws and hit-tests at its value clamped into the visible
// range when it may be dragged within it, and never stores that clamp: only a drag or the
// program changes Value.
#include <memory>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentRef.h"

class TAnnotationTool;
class TDuvGradient;
class TDuvPicture;

QB_ENUM(TColorLineStyle, clCustom, clMaximum, clCenter, clMinimum)

class TColorLineTool;
class TColorBandTool;
using TColorLineToolOnDrag = TEvent<void(TColorLineTool* sender)>;

class TColorLineTool : public TDuvCustomToolAxis {
    QB_CLASS(TColorLineTool, TDuvCustomToolAxis)
public:
    explicit TColorLineTool(TComponent* owner = nullptr);
    ~TColorLineTool() override;
    static void DeclareProperties(TPropertyDeclarer<TColorLineTool>& p);

    bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool value) { ChangeBoolean(allowDrag_, value); }
    // Made on first read (with the tools' annotation factory, then shown); none frees it,
    // another annotation is copied.
    TAnnotationTool* GetAnnotation();
    TAnnotationTool* PeekAnnotation() const { return annotation_.Get(); }
    void SetAnnotation(const TAnnotationTool* value);
    bool AnnotationValue() const { return annotationValue_; }
    // Turned on by hand, it makes the annotation that shows the value.
    void SetAnnotationValue(bool value);
    int ClickTolerance() const { return clickTolerance_; }
    void SetClickTolerance(int value) { ChangeAndAnnounce(this, clickTolerance_, value); }
    bool DragRepaint() const { return dragRepaint_; }
    void SetDragRepaint(bool value) { ChangeBoolean(dragRepaint_, value); }
    bool Draw3D() const { return draw3D_; }
    void SetDraw3D(bool value) { ChangeBoolean(draw3D_, value); }
    bool DrawBehind() const { return drawBehind_; }
    void SetDrawBehind(bool value) { ChangeBoolean(drawBehind_, value); }
    bool NoLimitDrag() const { return noLimitDrag_; }
    void SetNoLimitDrag(bool value) { ChangeBoolean(noLimitDrag_, value); }
    TColorLineStyle Style() const { return style_; }
    void SetStyle(TColorLineStyle value);
    double Value() const { return value_; }
    // Also makes Style clCustom (not while reading).
    void SetValue(double value);
    TDuvPen* GetPen() const { return &Pen(); }

    TColorLineToolOnDrag OnBeginDragLine;
    TColorLineToolOnDrag OnDragLine;
    TColorLineToolOnDrag OnEndDragLine;

    // ---------------------------------------------------- operations
    // The value Style names: Value, or the axis' maximum, centre or minimum.
    double EffectiveValue() const;
    // The value, or the axis value at the end pixel its pixel lies beyond.
    double LimitValue(double value) const;
    // Where the line stands on screen: EffectiveValue, clamped into the visible range when the
    // line may be dragged only within it.
    double DrawnValue() const;
    // Within ClickTolerance of the line (strictly) and inside the chart rectangle across it.
    bool LineAt(int x, int y) const;
    bool Dragging() const { return dragging_; }
    // The chart the line draws into and hit-tests on: its parent chart unless a band set another.
    TCustomAxisPanel* DrawChart() const { return drawChart_ ? drawChart_ : ParentChart(); }
    virtual void SetDrawChart(TCustomAxisPanel* chart);
    // The band's end-of-drag handler, then OnEndDragLine.
    virtual void EndDrag();
    // One drawing pass: the parts behind the series (behind) or in front of them.
    void DrawColorLine(bool behind);
    // The line is drawn plainly, not with the inverting pen.
    bool DrawsByRepaint() const;
    bool ShowsAnnotation() const;

    void SetParentChart(TCustomAxisPanel* value) override;
    void SetParentComponent(TComponent* parent) override;
    void RequestRepaint() override;
    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetEditorClassName() const override { return "TColorLineToolEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    // The line's settings and annotation, then the axis tool's fields.
    void Assign(const TPersistent* source) override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    void ReadState(TReader& reader) override;

private:
    friend class TColorBandTool;
    void AdoptAnnotation(TAnnotationTool* annotation);
    void AttachAnnotation();
    // Loaded for a line its band takes out of the stream's owner before the reader gets to it.
    void FinishLoading();
    void FreeAnnotation();
    void DrawFrontLine(TCustomAxisPanel& chart, const TRect& r, int p);
    void DragTo(int x, int y);
    // Nothing of the line is drawn before the end of the paint: moving it changes that layer only.
    bool InLiveLayer() const;
    // The line drawn with the inverting pen (not a band's edge) lies on the panel's overlay: a
    // drag draws that alone again.
    bool OnOverlay() const;
    void JoinOverlay();

    void PaintLine();
    TOwnedPainter<TColorLineTool> linePainter_{*this, &TColorLineTool::PaintLine};

    TComponentRef<TAnnotationTool> annotation_{this};
    TComponentRef<TCustomAxisPanel> drawChart_{this};
    // The band's drag-step and end-of-drag handlers when the line is one of its edges.
    TColorBandTool* band_ = nullptr;
    bool allowDrag_ = true;
    bool annotationValue_ = false;
    int clickTolerance_ = 3;
    bool dragRepaint_ = false;
    bool draw3D_ = true;
    bool drawBehind_ = false;
    bool noLimitDrag_ = false;
    TColorLineStyle style_ = clCustom;
    double value_ = 0;
    bool dragging_ = false;
};

using TBandMouseEvent = TEvent<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;

class TColorBandTool : public TDuvCustomToolAxis {
    QB_CLASS(TColorBandTool, TDuvCustomToolAxis)
public:
    explicit TColorBandTool(TComponent* owner = nullptr);
    ~TColorBandTool() override;
    static void DeclareProperties(TPropertyDeclarer<TColorBandTool>& p);

    bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool value) { ChangeBoolean(allowDrag_, value); }
    TColor Color() const { return color_; }
    void SetColor(TColor value) { ChangeColor(color_, value); }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value) { ChangeAndAnnounce(this, cursor_, value); }
    bool DrawBehind() const { return drawBehind_; }
    void SetDrawBehind(bool value) { ChangeBoolean(drawBehind_, value); }
    bool DrawBehindAxes() const { return drawBehindAxes_; }
    void SetDrawBehindAxes(bool value) { ChangeBoolean(drawBehindAxes_, value); }
    double StartValue() const { return startValue_; }
    void SetStartValue(double value);
    double EndValue() const { return endValue_; }
    void SetEndValue(double value);
    TDuvPen* StartLinePen() const { return &startLine_->Pen(); }
    void SetStartLinePen(const TDuvPen* value);
    TDuvPen* EndLinePen() const { return &endLine_->Pen(); }
    void SetEndLinePen(const TDuvPen* value);
    TDuvGradient* Gradient() const;
    void SetGradient(const TDuvGradient* value);
    bool NoLimitDrag() const { return noLimitDrag_; }
    void SetNoLimitDrag(bool value) { ChangeBoolean(noLimitDrag_, value); }
    // Made on first read; none frees it.
    TDuvPicture* GetPicture();
    TDuvPicture* PeekPicture() const { return picture_.get(); }
    void SetPicture(const TDuvPicture* value);
    bool ResizeStart() const;
    void SetResizeStart(bool value);
    bool ResizeEnd() const;
    void SetResizeEnd(bool value);
    int Transparency() const { return transparency_; }
    // Kept within 0 .. 100.
    void SetTransparency(int value);
    TDuvPen* GetPen() const { return &Pen(); }
    TDuvBrush* GetBrush() const { return &Brush(); }

    TColorLineTool& StartLine() const { return *startLine_; }
    TColorLineTool& EndLine() const { return *endLine_; }

    TBandMouseEvent OnClick;
    TNotifyEvent OnDragging;
    TNotifyEvent OnResized;
    TNotifyEvent OnResizing;
    // Whenever StartValue or EndValue actually changes.
    TNotifyEvent OnBandChange;

    // ---------------------------------------------------- operations
    // The band in pixels: the chart rectangle between the two values, cut to the axis; empty
    // without an axis or when the band lies outside the axis range.
    TRect BandRect() const;
    // Inside the band rectangle projected at the band's depth.
    bool BandAt(int x, int y) const;
    bool Dragging() const { return dragging_; }
    // The drawing stage the band draws at.
    TChartEventCode DrawStage() const;
    void DrawColorBand();

    void SetAxis(TChartAxis* value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetEditorClassName() const override { return "TColorBandToolEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    void Assign(const TPersistent* source) override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    void ReadState(TReader& reader) override;

protected:
    void Loaded() override;

private:
    friend class TColorLineTool;
    void LineDragged(TColorLineTool* line);
    void LineDragEnded(TColorLineTool* line);
    // The edge lines take the band's axis, chart and handlers.
    void AttachLines();
    void CopyValuesToLines();
    void TakeReadLine(TColorLineTool* line);
    // The read line replaces the edge line; it stops loading here, out of the stream's owner.
    void ReplaceLine(TComponentPtr<TColorLineTool>& edge, TColorLineTool* line);
    void DragBandTo(int x, int y);
    // A band drawn at the end of the paint moves without the chart being drawn again.
    bool MovesInLiveLayer() const;
    double AxisValueAt(int x, int y) const;
    int Depth() const;

    TComponentPtr<TColorLineTool> startLine_, endLine_;
    // Edge lines read from a stream as the band's children, in reading order; they belong to
    // the stream's owner until Loaded takes them.
    std::vector<TComponentRef<TColorLineTool>> readLines_;
    std::unique_ptr<TDuvPicture> picture_;
    bool allowDrag_ = true;
    TColor color_ = clWhite;
    TCursor cursor_ = crDefault;
    bool drawBehind_ = true;
    bool drawBehindAxes_ = false;
    bool noLimitDrag_ = true;
    double startValue_ = 0;
    double endValue_ = 0;
    int transparency_ = 0;
    bool dragging_ = false;
    double dragOffset_ = 0;
};
