#pragma once
// Lines, parallel pairs, rectangles and ellipses the user draws on a chart by dragging, then
// selects, moves and reshapes. Each figure is held in axis values (32-bit floats, as stored),
// so it follows zooming and scrolling, and the figures are stored with the chart.
//
// What always holds: a figure drawn between paints is drawn with the inverting pen, and paints
// draw the stored figures with the same pen, so drawing one twice erases it exactly.
#include <memory>

#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/Collection.h"

class TDrawLineTool;

QB_ENUM(TDrawLineStyle, dlLine, dlHorizParallel, dlVertParallel, dlRectangle, dlEllipse)

enum class TDrawLinePart { None, Start, End, Whole };

// One drawn figure; its tool owns the collection it is in.
class TDrawLine : public TCollectionItem {
    QB_CLASS(TDrawLine, TCollectionItem)
public:
    explicit TDrawLine(TCollection* collection = nullptr);
    ~TDrawLine() override;
    static void DeclareProperties(TPropertyDeclarer<TDrawLine>& p);

    float X0() const { return x0_; }
    void SetX0(float value) { Change(x0_, value); }
    float Y0() const { return y0_; }
    void SetY0(float value) { Change(y0_, value); }
    float X1() const { return x1_; }
    void SetX1(float value) { Change(x1_, value); }
    float Y1() const { return y1_; }
    void SetY1(float value) { Change(y1_, value); }
    TDrawLineStyle Style() const { return style_; }
    void SetStyle(TDrawLineStyle value);
    // The line's own pen, made on first read as a copy of the tool's; nil gives it up.
    TDuvPen* Pen();
    TDuvPen* PeekPen() const { return pen_.get(); }
    void SetPen(const TDuvPen* value);
    bool HasOwnPen() const { return pen_ != nullptr; }

    TDrawLineTool* Tool() const;
    void Assign(const TPersistent* source) override;

private:
    void Change(float& field, float value);
    void Repaint() const;

    float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    TDrawLineStyle style_ = dlLine;
    std::unique_ptr<TDuvPen> pen_;
};

// The "Lines" of a draw line tool.
class TDrawLines : public TCollection {
    QB_CLASS(TDrawLines, TCollection)
public:
    explicit TDrawLines(TDrawLineTool* tool);
    TDrawLine* Line(int index) const { return static_cast<TDrawLine*>(Items(index)); }
    TDrawLine* AddLine(double x0, double y0, double x1, double y1);
};

class TDrawLineTool;
using TDrawLineSelecting = TEvent<void(TDrawLineTool* sender, TDrawLine* line, bool& allowSelect)>;

class TDrawLineTool : public TDuvCustomToolSeries {
    QB_CLASS(TDrawLineTool, TDuvCustomToolSeries)
public:
    explicit TDrawLineTool(TComponent* owner = nullptr);
    ~TDrawLineTool() override;
    static void DeclareProperties(TPropertyDeclarer<TDrawLineTool>& p);

    TMouseButton Button() const { return button_; }
    void SetButton(TMouseButton value) { ChangeAndAnnounce(this, button_, value); }
    int ClickTolerance() const { return clickTolerance_; }
    void SetClickTolerance(int value) { ChangeAndAnnounce(this, clickTolerance_, value); }
    bool EnableDraw() const { return enableDraw_; }
    void SetEnableDraw(bool value) { ChangeAndAnnounce(this, enableDraw_, value); }
    bool EnableSelect() const { return enableSelect_; }
    void SetEnableSelect(bool value);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool value) { ChangeBoolean(fullRepaint_, value); }
    TDrawLines& Lines() const { return *lines_; }
    void SetLines(const TDrawLines* value) { lines_->Assign(value); }
    bool SelectNewLines() const { return selectNewLines_; }
    void SetSelectNewLines(bool value) { ChangeAndAnnounce(this, selectNewLines_, value); }
    TDrawLineStyle Style() const { return style_; }
    void SetStyle(TDrawLineStyle value) { ChangeAndAnnounce(this, style_, value); }

    TNotifyEvent OnDraggedLine;
    TNotifyEvent OnDragLine;
    TNotifyEvent OnNewLine;
    TNotifyEvent OnSelect;
    TDrawLineSelecting OnSelecting;

    TDrawLine* SelectedLine() const { return selected_; }
    void SetSelectedLine(TDrawLine* value);
    bool Drawing() const { return drawing_; }
    TDrawLinePart DraggedPart() const { return part_; }

    // The first line hit: bodies, then start handles, then end handles.
    TDrawLine* LineAt(int x, int y);
    // Screen point of axis values, and back.
    TPoint AxisPoint(double x, double y) const;
    void ScreenToValue(const TPoint& p, float& x, float& y) const;
    virtual void ClipToArea();

    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetEditorClassName() const override { return "TDrawLineEdit"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    void Assign(const TPersistent* source) override;

private:
    friend class TDrawLine;
    enum class THit { Body, Start, End };
    bool Hits(TDrawLine& line, THit kind, const TPoint& p) const;
    TDrawLine* FindHit(THit kind, const TPoint& p);
    TPoint Unprojected(int x, int y) const;
    // Whether the figures are drawn with inverting pens (not with FullRepaint).
    bool DrawsDirectly() const;
    // Pen for a line (or the tool's for a new one).
    void PreparePen(TDuvPen& pen);
    void DrawFigure(TDrawLineStyle style, const TPoint& from, const TPoint& to);
    void DrawLine(TDrawLine& line);
    // The figure being drawn.
    void DrawDragged();
    TEventReply MouseDown(int x, int y);
    TEventReply MouseMove(int x, int y);
    void MouseUp();
    void ForgetLine(TDrawLine* line);

    TMouseButton button_ = mbLeft;
    int clickTolerance_ = 0;
    bool enableDraw_ = true;
    bool enableSelect_ = true;
    bool fullRepaint_ = false;
    bool selectNewLines_ = true;
    TDrawLineStyle style_ = dlLine;
    std::unique_ptr<TDrawLines> lines_;

    TDrawLine* selected_ = nullptr;
    bool drawing_ = false;
    TDrawLinePart part_ = TDrawLinePart::None;
    bool dragged_ = false;
    TPoint from_{}, to_{}, last_{};
};
