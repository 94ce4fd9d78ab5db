#pragma once
// The tools of series marks and point texts: dragging marks to places of their own (kept with
// the series' data), and showing a point's mark text as a hint, either in the window's hint or
// in a text shape drawn inside the chart. The point-hint routines are shared with the nearest
// point tool.
//
// What always holds: a grabbed mark belongs to a series the tool still knows (the reference
// clears when the series goes); a shape tip is drawn only in the chart's after-drawing stage.
#include <memory>
#include <string>

#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentRef.h"

class QTimer;
class TFont;

QB_ENUM(TMarkToolMouseAction, mtmMove, mtmClick)

class TDragMarksTool;
using TDragMarkEvent =
    TEvent<void(TDragMarksTool* sender, int index, TMouseButton button, TShiftState shift, int x, int y)>;
// The tool that shows a point text may change it.
using TMarksTipGetText = TEvent<void(TDuvCustomTool* sender, std::string& text)>;

// Moves the marks of one series, or of any series, by mouse drag.
class TDragMarksTool : public TDuvCustomToolSeries {
    QB_CLASS(TDragMarksTool, TDuvCustomToolSeries)
public:
    explicit TDragMarksTool(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TDragMarksTool>& p);

    TDragMarkEvent OnDraggedMark;
    TDragMarkEvent OnDraggingMark;

    // The grabbed mark and its series; -1 and none between drags.
    int GrabbedIndex() const { return index_; }
    TChartSeries* GrabbedSeries() const { return grabbed_; }

    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetEditorClassName() const override { return "TDragMarksToolEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

private:
    // The series (the tool's, else the last with a hit) whose shown mark lies under the point.
    TChartSeries* SeriesWithMarkAt(int x, int y, int& index) const;

    TComponentRef<TChartSeries> grabbed_{this};
    int index_ = -1;
    int lastX_ = 0;
    int lastY_ = 0;
};

// Shows the mark text of the point under the mouse (moving or pressing) as a hint.
class TMarksTipTool : public TDuvCustomToolSeries {
    QB_CLASS(TMarksTipTool, TDuvCustomToolSeries)
public:
    explicit TMarksTipTool(TComponent* owner = nullptr);
    ~TMarksTipTool() override;
    static void DeclareProperties(TPropertyDeclarer<TMarksTipTool>& p);

    // The tip's font is the shape's.
    TDuvFont* Font() const { return format_->Font(); }
    void SetFont(const TDuvFont* value) { format_->SetFont(value); }
    TTextShape& Format() const { return *format_; }
    TTextShape* GetFormat() const { return format_.get(); }
    void SetFormat(const TTextShape* value) { format_->Assign(value); }
    // With system hints these are the application's hint hide pause and hint pause.
    int HideDelay() const;
    void SetHideDelay(int value);
    int MouseDelay() const;
    void SetMouseDelay(int value);
    TMarkToolMouseAction MouseAction() const { return mouseAction_; }
    void SetMouseAction(TMarkToolMouseAction value);
    TSeriesMarksStyle Style() const { return style_; }
    void SetStyle(TSeriesMarksStyle value) { ChangeAndAnnounce(this, style_, value); }
    bool SystemHints() const { return systemHints_; }
    void SetSystemHints(bool value) { ChangeAndAnnounce(this, systemHints_, value); }

    TNotifyEvent OnCancelHint;
    TMarksTipGetText OnGetText;

    // Hides the tip; OnCancelHint first.
    void CancelHint();
    // The timer that hides a shape tip; none until the first such tip.
    QTimer* HideTimer() const { return hideTimer_.get(); }

    void SetActive(bool value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    void HandleChartEvent(TChartEventCode code) override;
    std::string GetEditorClassName() const override { return "TMarksTipToolEdit"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

protected:
    void Loaded() override;

private:
    bool AnotherTipToolOnChart() const;
    void StorePause(int& own, bool& read, int& application, int value);
    void StartHideTimer();

    std::unique_ptr<TTextShape> format_;
    std::unique_ptr<QTimer> hideTimer_;
    int hideDelay_ = 2500;
    int mouseDelay_ = 0;
    // Pauses read from a file before SystemHints was known: they reach the application at Loaded.
    bool hideDelayRead_ = false;
    bool mouseDelayRead_ = false;
    TMarkToolMouseAction mouseAction_ = mtmMove;
    TSeriesMarksStyle style_ = smsLabelOrValue;
    bool systemHints_ = true;
};

// The height of the mouse cursor at 96 dpi; shape tips go half of it below the mouse.
inline constexpr int SystemCursorHeight = 32;

// Shows the point's mark text (in the given marks style, changed by getText) at the chart point:
// as the window's hint unless tool is a marks tip tool with SystemHints off, then in its Format
// shape. color other than clDefault becomes the application's hint colour.
void ShowPointHint(TChartSeries& series, int index, TSeriesMarksStyle style, const TFont& font, TColor color,
                   TDuvCustomTool* tool, const TMarksTipGetText& getText, const TPoint& point);
// Clears the chart's hint; a hint that was shown goes and the hint colour is the system's again.
void HidePointHint(TCustomAxisPanel* chart);
