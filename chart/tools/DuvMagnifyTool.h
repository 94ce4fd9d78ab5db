#pragma once
// A magnifying glass over the chart: a box, or a circle, that shows the chart under it enlarged.
// The user drags and resizes it like a rectangle tool, or lets it follow the mouse, and turns the
// mouse wheel over it to change the enlargement.
//
// What always holds: the glass draws only the enlarged picture and its border, never the text,
// frame or shadow of its box, and nothing at all into a metafile or onto a printer.
#include "chart/tools/DuvTools.h"
#include "platform/core/ChangeNotice.h"

class TMagnifyTool : public TRectangleTool {
    QB_CLASS(TMagnifyTool, TRectangleTool)
public:
    explicit TMagnifyTool(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TMagnifyTool>& p);

    // Clips the picture to the ellipse of the box and draws the border as an ellipse.
    bool Circled() const { return circled_; }
    void SetCircled(bool value) { ChangeBoolean(circled_, value); }
    // The glass centres itself on the mouse at every move and cannot be dragged or resized.
    bool FollowMouse() const { return followMouse_; }
    void SetFollowMouse(bool value) { ChangeAndAnnounce(this, followMouse_, value); }
    // The part of the picture cut away before enlarging: 50 doubles it, 75 makes it four times.
    double Percent() const { return percent_; }
    void SetPercent(double value) { ChangeDouble(percent_, value); }
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool value) { ChangeBoolean(smooth_, value); }
    // Percent added per wheel turn up (taken away per turn down); 0: the wheel does nothing.
    int WheelZoom() const { return wheelZoom_; }
    void SetWheelZoom(int value) { ChangeAndAnnounce(this, wheelZoom_, value); }

    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    TEventReply HandleMouseWheel(TWheelEventKind kind, int wheelDelta, int x, int y) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TMagnifyToolEditor"; }
    void Assign(const TPersistent* source) override;

private:
    void DrawGlass(TCustomAxisPanel& chart);

    bool circled_ = false;
    bool followMouse_ = false;
    double percent_ = 50;
    bool smooth_ = false;
    int wheelZoom_ = 5;
};

void DuvMagnifyToolInitialization();
void DuvMagnifyToolFinalization();
