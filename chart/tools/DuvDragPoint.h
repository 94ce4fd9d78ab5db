#pragma once
// The tool that moves a point of its series with the mouse: the press picks the point under
// the mouse, each move gives it the axis values of the mouse position (or lets a series that
// places dragged points itself do it), the release ends the drag.
//
// What always holds: the dragged index is -1 or a point the press found on the tool's series;
// without a series (gone while dragging) the tool hears nothing.
#include <string>

#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"

QB_ENUM(TDragPointStyle, dsX, dsY, dsBoth)

class TDragPointTool;
using TDragPointToolEvent = TEvent<void(TDragPointTool* sender, int index)>;
using TDragPointStartEvent = TEvent<void(TDragPointTool* sender, int index, bool& start)>;

class TDragPointTool : public TDuvCustomToolSeries {
    QB_CLASS(TDragPointTool, TDuvCustomToolSeries)
public:
    explicit TDragPointTool(TComponent* owner = nullptr);
    ~TDragPointTool() override;
    static void DeclareProperties(TPropertyDeclarer<TDragPointTool>& p);

    TDragPointStyle DragStyle() const { return dragStyle_; }
    void SetDragStyle(TDragPointStyle value) { ChangeAndAnnounce(this, dragStyle_, value); }

    TDragPointToolEvent OnDragPoint;
    TDragPointToolEvent OnEndDrag;
    TDragPointStartEvent OnStartDrag;

    // The point being dragged; -1 when none.
    int DraggedIndex() const { return index_; }

    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetEditorClassName() const override { return "TDragPointToolEdit"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

private:
    TEventReply Press(int x, int y);
    void MoveTo(int x, int y);

    TDragPointStyle dragStyle_ = dsBoth;
    int index_ = -1;
};

void DuvDragPointInitialization();
void DuvDragPointFinalization();
