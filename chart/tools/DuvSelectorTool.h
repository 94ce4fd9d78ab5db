#pragma once
// The tool that selects the chart part under a click and shows small square handles around it,
// drags the legend, the titles and annotations with the mouse, and optionally resizes the whole
// chart by dragging its bottom-right corner.
//
// What always holds: the selection never refers to a series, annotation or axis that is gone
// (the tool hears of each going and lets go); the selection is run-time state only, never
// stored; a resize leaves the chart at least one pixel wide and high.
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentRef.h"

class TChartWall;
class TDuvCustomShapePosition;

class TSelectorTool : public TDuvCustomTool, public IPanelEventListener {
    QB_CLASS(TSelectorTool, TDuvCustomTool)
public:
    explicit TSelectorTool(TComponent* owner = nullptr);
    ~TSelectorTool() override;
    static void DeclareProperties(TPropertyDeclarer<TSelectorTool>& p);

    // ---------------------------------------------------- properties
    bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool value) { ChangeAndAnnounce(this, allowDrag_, value); }
    bool AllowResizeChart() const { return allowResizeChart_; }
    void SetAllowResizeChart(bool value) { ChangeAndAnnounce(this, allowResizeChart_, value); }
    // crDefault: hovering changes nothing.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value) { ChangeAndAnnounce(this, cursor_, value); }
    // Half the side of a handle, in pixels.
    int HandleSize() const { return handleSize_; }
    void SetHandleSize(int value) { ChangeInteger(handleSize_, value); }

    TNotifyEvent OnDragged;
    TNotifyEvent OnDragging;
    TNotifyEvent OnResized;
    TNotifyEvent OnResizing;
    TNotifyEvent OnSelected;

    // ---------------------------------------------------- the selection (run time)
    // The clicked part; code may set it (a style alone selects that part).
    TChartHitResult Part;
    bool ShowHandles = true;
    TAnnotationTool* Annotation() const { return annotation_.Get(); }
    // The selected movable shape: an annotation's, the legend or a title.
    TDuvCustomShapePosition* Shape() const;
    TChartWall* Wall() const { return wall_; }
    TCustomChartSeries* Series() const { return Part.ASeries; }
    // Selects the series (style cpSeries, no point); none leaves cpSeries selecting nothing.
    void SetSeries(TCustomChartSeries* value);
    bool Dragging() const { return dragging_; }
    bool Resizing() const { return resizing_; }
    // Style cpNone, no series, axis, annotation, shape or wall.
    void ClearSelection();
    // The selection changed: repaint and OnSelected.
    virtual void SelectionChanged();

    // The handles, as drawn at the end of each drawing: one square per handle.
    std::vector<TRect> HandleRects();

    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    void HandleChartEvent(TChartEventCode code) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void ForgetAxis(const TChartAxis* axis) override;
    void PanelEvent(TDuvEvent& event) override;
    std::string GetEditorClassName() const override { return "TSelectorToolEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

private:
    TCustomChart* Chart() const;
    bool Selected() const;
    void Select(int x, int y);
    TEventReply Press(int x, int y);
    TEventReply Move(int x, int y);
    void Release();
    void DragShape(int x, int y);
    void ResizeChart(int x, int y);
    // Each handle in turn as it is drawn: flat, or a 3D rectangle at depth z.
    void WalkHandles(const std::function<void(const TRect&, bool flat, int z)>& handle);
    void WalkPoints(const std::function<void(int)>& visit) const;
    // Keeps the free notification on the series of Part.
    void WatchSeries();

    bool allowDrag_ = true;
    bool allowResizeChart_ = false;
    TCursor cursor_ = crHandPoint;
    int handleSize_ = 3;

    TComponentRef<TAnnotationTool> annotation_{this};
    TComponentRef<TCustomChartSeries> series_{this};
    // The selected shape by its part (cpLegend, a title part; the annotation's when
    // annotation_ is set), looked up at each use: a title freed by SetTitle is never read.
    TChartClickedPartStyle shapePart_ = cpNone;
    TChartWall* wall_ = nullptr;
    TComponentRef<TCustomAxisPanel> listening_{this};
    bool dragging_ = false;
    bool dragged_ = false;
    int offsetX_ = 0;
    int offsetY_ = 0;
    bool resizing_ = false;
    bool resized_ = false;
};

void DuvSelectorToolInitialization();
void DuvSelectorToolFinalization();
