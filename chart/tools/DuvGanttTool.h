#pragma once
// The tool that moves Gantt bars along the horizontal axis with the mouse, whole or by one end,
// and the bar geometry its hit tests use.
//
// What always holds: a bar the tool moves never ends before it starts; values go through the
// value lists' own path, so the lists' minimum and maximum (and an automatic axis) follow.
#include <string>

#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"

class TGanttSeries;

QB_ENUM(TGanttToolBarPart, pbStart, pbAll, pbEnd)

class TGanttTool;
using TGanttDragEvent = TEvent<void(TGanttTool* sender, int ganttBar)>;
using TGanttResizeEvent = TEvent<void(TGanttTool* sender, int ganttBar, TGanttToolBarPart barPart)>;

// Where bar index lies on the screen: its row, half the bar height, and its two end pixels.
struct TGanttBarGeometry {
    int Row = 0;
    int HalfHeight = 0;
    int Start = 0;
    int End = 0;
    // y lies on the bar's row, edges included.
    bool OnRow(int y) const { return y >= Row - HalfHeight && y <= Row + HalfHeight; }
};
// From the series' axes as the last drawing left them; the series must have its axes.
TGanttBarGeometry GanttBarGeometry(TGanttSeries& series, int index);

class TGanttTool : public TDuvCustomToolSeries {
    QB_CLASS(TGanttTool, TDuvCustomToolSeries)
public:
    explicit TGanttTool(TComponent* owner = nullptr);
    ~TGanttTool() override;
    static void DeclareProperties(TPropertyDeclarer<TGanttTool>& p);

    bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool value) { ChangeAndAnnounce(this, allowDrag_, value); }
    bool AllowResize() const { return allowResize_; }
    void SetAllowResize(bool value) { ChangeAndAnnounce(this, allowResize_, value); }
    TCursor CursorDrag() const { return cursorDrag_; }
    void SetCursorDrag(TCursor value) { ChangeAndAnnounce(this, cursorDrag_, value); }
    TCursor CursorResize() const { return cursorResize_; }
    void SetCursorResize(TCursor value) { ChangeAndAnnounce(this, cursorResize_, value); }
    int MinPixels() const { return minPixels_; }
    void SetMinPixels(int value) { ChangeAndAnnounce(this, minPixels_, value); }

    TGanttDragEvent OnDragBar;
    TGanttResizeEvent OnResizeBar;

    // The bar being moved (-1 when none) and which part of it.
    int Bar() const { return bar_; }
    TGanttToolBarPart BarPart() const { return part_; }
    // The first bar, in index order, with the pixel on its row and one end nearer than
    // MinPixels; -1 when none. part tells which end.
    int EndAt(int x, int y, TGanttToolBarPart& part);

    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetEditorClassName() const override { return "TGanttToolEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

private:
    TGanttSeries* Gantt() const;
    TEventReply Press(TGanttSeries& gantt, int x, int y);
    TEventReply Hover(TGanttSeries& gantt, int x, int y);
    void MoveBar(TGanttSeries& gantt, int x);

    bool allowDrag_ = true;
    bool allowResize_ = true;
    TCursor cursorDrag_ = crHandPoint;
    TCursor cursorResize_ = crSizeWE;
    int minPixels_ = 5;
    int bar_ = -1;
    TGanttToolBarPart part_ = pbAll;
    double previous_ = 0;
};

void DuvGanttToolInitialization();
void DuvGanttToolFinalization();
