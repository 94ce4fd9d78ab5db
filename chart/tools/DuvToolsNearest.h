#pragma once
// The tool that follows the mouse and marks the nearest point of its series (a figure around it
// or the point drawn again in the tool's pen, a line from the mouse, a hint with its text), and
// the nearest-point search it uses.
//
// What always holds: the mark is shown exactly when the index is not -1 and the picture was drawn
// since; it lies on the panel's overlay (inverted), or with FullRepaint or the series' own look
// on the live layer, so a move draws that layer again and nothing under it.
#include <memory>
#include <string>

#include "chart/engine/DuvPanel.h"
#include "chart/tools/DuvToolsMarks.h"
#include "platform/core/ChangeNotice.h"

QB_ENUM(TNearestToolStyle, hsNone, hsCircle, hsRectangle, hsDiamond, hsSeries)

// The index of the point drawn under (x, y), else of the visible point nearest to it in whole
// pixels, closer than maximum (0: no limit); ties keep the lower index; -1 when none. Null points
// count only when asked; in 2D only points inside the chart rectangle count, while points of a
// series with a "Z" list are taken at their depth and always count.
int NearestPointIndex(TCustomChartSeries& series, int x, int y, int maximum, bool includeNulls);

class TNearestTool : public TDuvCustomToolSeries {
    QB_CLASS(TNearestTool, TDuvCustomToolSeries)
public:
    explicit TNearestTool(TComponent* owner = nullptr);
    ~TNearestTool() override;
    static void DeclareProperties(TPropertyDeclarer<TNearestTool>& p);

    int Distance() const { return distance_; }
    void SetDistance(int value) { ChangeAndAnnounce(this, distance_, value); }
    // The line from the mouse to the point is LinePen's visibility.
    bool DrawLine() const;
    void SetDrawLine(bool value);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool value) { ChangeAndAnnounce(this, fullRepaint_, value); }
    bool Hint() const { return hint_; }
    void SetHint(bool value) { ChangeAndAnnounce(this, hint_, value); }
    TSeriesMarksStyle HintStyle() const { return hintStyle_; }
    void SetHintStyle(TSeriesMarksStyle value) { ChangeAndAnnounce(this, hintStyle_, value); }
    TDuvPen& LinePen() const { return *linePen_; }
    TDuvPen* GetLinePen() const { return linePen_.get(); }
    void SetLinePen(const TDuvPen* value);
    int Size() const { return size_; }
    void SetSize(int value) { ChangeInteger(size_, value); }
    TNearestToolStyle Style() const { return style_; }
    void SetStyle(TNearestToolStyle value);

    TNotifyEvent OnChange;
    TMarksTipGetText OnGetHint;

    // The marked point, -1 for none; the mouse point of the last move.
    int Point() const { return point_; }
    TPoint MousePoint() const { return mouse_; }

    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    void HandleChartEvent(TChartEventCode code) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    std::string GetEditorClassName() const override { return "TNearestToolEdit"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

private:
    // inverted: the pens invert what is under them.
    void DrawMark(bool inverted);
    bool MarkOnOverlay() const { return !fullRepaint_ && style_ != hsSeries; }
    TPanelLayer MarkLayer() const { return MarkOnOverlay() ? TPanelLayer::Overlay : TPanelLayer::Live; }

    void PaintMark();
    TOwnedPainter<TNearestTool> markPainter_{*this, &TNearestTool::PaintMark};

    std::unique_ptr<TDuvPen> linePen_;
    int distance_ = 0;
    bool fullRepaint_ = true;
    bool hint_ = false;
    TSeriesMarksStyle hintStyle_ = smsLabelValue;
    int size_ = 20;
    TNearestToolStyle style_ = hsCircle;
    int point_ = -1;
    TPoint mouse_;
};
