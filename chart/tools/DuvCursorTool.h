#pragma once
// The cross-hair cursor: a horizontal line, a vertical line or both over the chart, held as axis
// values so it stays on the same data when the axes move; the user drags it or it follows the
// mouse, and it may snap to the nearest point of its series.
//
// What always holds: the screen position is derived from XValue and YValue at every paint and
// after every move; the cross-hair is drawn on the panel's overlay only (inverted on the plain
// canvas, plainly elsewhere), so a move draws the overlay again and nothing under it.
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentRef.h"

#include "chart/tools/DuvTools.h"
class TChartAxis;

QB_ENUM(TCursorToolStyle, cssHorizontal, cssVertical, cssBoth, cssScope, cssScopeOnly)
QB_ENUM(TScopeCursorStyle, scsRectangle, scsCircle, scsDiamond, scsEmpty, scsCamera)
QB_ENUM(TSnapStyle, ssDefault, ssHorizontal, ssVertical)

enum class TCursorToolPart { ctpNone, ctpHorizontal, ctpVertical, ctpBoth };

class TCursorTool;
using TCursorToolChangeEvent = TEvent<void(TCursorTool* sender, int x, int y, double xValue, double yValue,
                                           TCustomChartSeries* series, int valueIndex)>;
using TCursorToolCalcBounds = TEvent<void(TCursorTool* sender, TRect& bounds)>;

// The axes a series tool works on: those of its series, else the chart's bottom (top when only
// the top axis has active series) and left (right when only the right axis has) axes.
TChartAxis* ToolHorizAxis(const TDuvCustomToolSeries& tool);
TChartAxis* ToolVertAxis(const TDuvCustomToolSeries& tool);

// The index in first .. last whose value lies nearest to target, the lower one on a tie; -1 for
// an empty range or when no distance is a number. The second asks values to ascend and halves
// the range instead of walking it (same answer).
int NearestIndexScan(const double* values, int first, int last, double target);
int NearestIndexAscending(const double* values, int first, int last, double target);

class TCursorTool : public TDuvCustomToolSeries {
    QB_CLASS(TCursorTool, TDuvCustomToolSeries)
public:
    explicit TCursorTool(TComponent* owner = nullptr);
    ~TCursorTool() override;
    static void DeclareProperties(TPropertyDeclarer<TCursorTool>& p);

    // ---------------------------------------------------- properties
    // Made on first read; nil frees it, another annotation is copied into the tool's own.
    TAnnotationTool* AxisAnnotation();
    TAnnotationTool* PeekAxisAnnotation() const { return annotation_; }
    void SetAxisAnnotation(const TAnnotationTool* value);
    int ClickTolerance() const { return clickTolerance_; }
    void SetClickTolerance(int value) { ChangeAndAnnounce(this, clickTolerance_, value); }
    bool FollowMouse() const { return followMouse_; }
    void SetFollowMouse(bool value) { ChangeAndAnnounce(this, followMouse_, value); }
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool value) { ChangeBoolean(fullRepaint_, value); }
    int HorizSize() const { return horizSize_; }
    void SetHorizSize(int value) { ChangeInteger(horizSize_, value); }
    int ScopeSize() const { return scopeSize_; }
    void SetScopeSize(int value) { ChangeInteger(scopeSize_, value); }
    TScopeCursorStyle ScopeStyle() const { return scopeStyle_; }
    void SetScopeStyle(TScopeCursorStyle value);
    bool Snap() const { return snap_; }
    void SetSnap(bool value) { ChangeAndAnnounce(this, snap_, value); }
    TSnapStyle SnapStyle() const { return snapStyle_; }
    void SetSnapStyle(TSnapStyle value) { ChangeAndAnnounce(this, snapStyle_, value); }
    TCursorToolStyle Style() const { return style_; }
    void SetStyle(TCursorToolStyle value);
    bool UseSeriesZ() const { return useSeriesZ_; }
    void SetUseSeriesZ(bool value) { ChangeBoolean(useSeriesZ_, value); }
    int VertSize() const { return vertSize_; }
    void SetVertSize(int value) { ChangeInteger(vertSize_, value); }
    void SetSeries(TCustomChartSeries* value) override;

    TCursorToolChangeEvent OnChange;
    TCursorToolChangeEvent OnSnapChange;
    // Lets the program change the bounds each time they are computed.
    TCursorToolCalcBounds OnCalcBounds;
    // Bound by the chart rectangle instead of the axes' extent.
    bool BoundToChartRect = false;

    // The position in axis units; setting one repaints.
    double XValue() const { return xValue_; }
    void SetXValue(double value);
    double YValue() const { return yValue_; }
    void SetYValue(double value);
    // Where the cross is on the screen (valid after the first paint).
    TPoint ScreenPosition() const { return {x_, y_}; }
    TCursorToolPart DraggedPart() const { return part_; }

    // ---------------------------------------------------- operations
    TCursorToolPart CursorPartAt(int x, int y);
    // Moves XValue and YValue (the one of the dragged line) to the screen point.
    void RedoPosition(int x, int y);
    // Takes the values of the nearest point of Series by the snap rules; its index or -1.
    int SnapToPoint();
    // The nearest point by the snap rules without moving; -1 when none.
    int NearestPoint() const;
    // The bounds, and the bounds narrowed to HorizSize and VertSize around the cross.
    TRect Bounds();
    TRect NarrowedBounds();
    // The depth the cursor is drawn and hit at in 3D.
    int CursorDepth() const;
    // Whether every move repaints the chart instead of drawing the cursor directly.
    bool NeedsFullRepaint() const;
    virtual void Changed(int valueIndex);

    void SetParentChart(TCustomAxisPanel* value) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    TEventReply HandleKeyEvent(TKeyEventKind kind, int& key, TShiftState shift, char& keyChar) override;
    std::string GetEditorClassName() const override { return "TCursorToolEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    void Assign(const TPersistent* source) override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    void ReadState(TReader& reader) override;

private:
    void CalcScreenPositions();
    void ScreenFromValues();
    void DrawCursor();
    // After a move: the cross drawn again where the values put it, the change told.
    void Moved(int index);
    // The overlay's drawing of the tool: the cross-hair where the values put it now.
    void PaintCross();
    void DrawScope(TCanvas3D& canvas, bool is3D, int z);
    void DrawAnnotation();
    void AdoptAnnotation(TAnnotationTool* annotation);

    TComponentRef<TAnnotationTool> annotation_{this};
    int clickTolerance_ = 3;
    bool followMouse_ = false;
    bool fullRepaint_ = false;
    int horizSize_ = 0;
    int scopeSize_ = 4;
    TScopeCursorStyle scopeStyle_ = scsRectangle;
    bool snap_ = false;
    TSnapStyle snapStyle_ = ssDefault;
    TCursorToolStyle style_ = cssBoth;
    bool useSeriesZ_ = false;
    int vertSize_ = 0;

    double xValue_ = 0;
    double yValue_ = 0;
    bool xKnown_ = false;
    bool yKnown_ = false;
    bool painted_ = false;
    int x_ = 0;
    int y_ = 0;
    TCursorToolPart part_ = TCursorToolPart::ctpNone;
    int lastSnap_ = -1;
    double z_ = 0;

    // The cross-hair goes with the mouse: it is the panel's overlay's, over everything else.
    TOwnedPainter<TCursorTool> cross_{*this, &TCursorTool::PaintCross};
};
