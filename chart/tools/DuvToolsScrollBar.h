#pragma once
// A scroll bar that the chart draws inside its own canvas and drives with its own mouse events,
// and the tool that puts one beside an axis to scroll and zoom it over the extent of its data.
//
// What always holds: the bar's geometry, thumb and the part under a point are functions of the
// bounds, the size, the arrows and the model values, which drawing and the mouse both read; the
// model is Position, PageSize and Max in whole units, and a scroll never leaves 0 .. Max - PageSize.
#include <memory>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvShape.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"

class QTimer;
class TDuvGradient;
class TDuvPicture;
class TDuvScrollBar;

QB_ENUM(TDuvScrollBarDrawStyle, dsAlways, dsWhenNeeded)
QB_ENUM(TScrollThumbStyle, stsCustom, stsThumb1, stsThumb2, stsThumb3, stsThumb4)

using TSetPositionEvent = TEvent<void(TDuvScrollBar* sender, int value)>;

// ---------------------------------------------------------------- geometry

// The rectangles of a bar drawn along r (under its bottom edge when horizontal, inside its right
// edge when vertical), size pixels thick.
struct TScrollBarGeometry {
    TRect Bar, Track, Decrease, Increase;
    TPointArray DecreaseTriangle, IncreaseTriangle;
};
TScrollBarGeometry ScrollBarGeometry(const TRect& r, int size, bool horizontal, bool arrows);

// Where the thumb lies along the bar, in pixels; Length is its length before the one pixel the
// end adds.
struct TThumbSpan {
    int Start = 0, End = 0, Length = 0;
};
// thumbSize 0: a thumb as long as the page (never below minThumbSize), else a fixed length whose
// travel covers max - pageSize + 1 positions.
TThumbSpan ScrollThumbSpan(const TRect& r, int size, bool horizontal, bool arrows, int position, int pageSize,
                           int max, int thumbSize, int minThumbSize);
TRect ScrollThumbRect(const TRect& r, int size, bool horizontal, const TThumbSpan& span);

// What a point of the bar is on; the first six are the parts a press holds.
enum TScrollBarHit {
    sbhNone = 0,
    sbhThumb = 1,
    sbhIncrease = 2,
    sbhDecrease = 3,
    sbhThumbEnd = 4,
    sbhThumbStart = 5,
    sbhTrackBefore = 6,
    sbhTrackAfter = 7,
};
TScrollBarHit ScrollBarHitAt(const TRect& r, int size, bool horizontal, bool arrows, bool allowResize,
                             const TThumbSpan& span, int x, int y);

// ---------------------------------------------------------------- thumb

class TScrollBarThumb : public TDuvCustomShapeBrushPen {
    QB_CLASS(TScrollBarThumb, TDuvCustomShapeBrushPen)
public:
    explicit TScrollBarThumb(TDuvScrollBar* bar = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TScrollBarThumb>& p);

    TDuvBrush* GetBrush() const { return &Brush(); }
    TDuvPen* GetPen() const { return &Pen(); }
    TDuvGradient* GetGradient() const;
    void SetGradient(const TDuvGradient* value);
    TDuvPicture* GetImage() const;
    TDuvPicture* PeekImage() const;
    void SetImage(const TDuvPicture* value);
    int Size() const { return size_; }
    void SetSize(int value);
    TScrollThumbStyle Style() const { return style_; }
    // A picture style loads its picture and takes its size (the bar its height); custom clears it.
    void SetStyle(TScrollThumbStyle value);
    void InvalidateParent() override;

private:
    TDuvScrollBar* bar_;
    int size_ = 0;
    TScrollThumbStyle style_ = stsCustom;
};

// ---------------------------------------------------------------- the bar

class TDuvScrollBar : public TDuvCustomTool {
    QB_CLASS(TDuvScrollBar, TDuvCustomTool)
public:
    explicit TDuvScrollBar(TComponent* owner = nullptr);
    ~TDuvScrollBar() override;
    static void DeclareProperties(TPropertyDeclarer<TDuvScrollBar>& p);

    // ---------------------------------------------------- the added slots
    // b - a pixels along the bar in units; 0 while the track has no length.
    virtual double PixelsToUnits(int a, int b);
    virtual int GetPageSize() { return pageSize_; }
    // A press on the track moves by this much.
    virtual int GetScrollStep() { return GetPageSize() / 4; }
    virtual int GetPosition() { return position_; }
    virtual void ChangeSize(bool fromEnd, double delta);
    virtual void SetPosition(int value);
    virtual void SetSize(int value);
    // Whether the bar shows now, and along which rectangle.
    virtual bool CalcBounds(TRect& r);
    virtual int GetMax() { return max_; }

    // ---------------------------------------------------- properties
    bool AllowResize() const { return allowResize_; }
    void SetAllowResize(bool value) { ChangeAndAnnounce(this, allowResize_, value); }
    TDuvBrush* ArrowBrush() const { return arrowBrush_.get(); }
    void SetArrowBrush(const TDuvBrush* value);
    bool Arrows() const { return arrows_; }
    void SetArrows(bool value) { ChangeBoolean(arrows_, value); }
    bool AutoRepeat() const { return autoRepeat_; }
    void SetAutoRepeat(bool value) { ChangeAndAnnounce(this, autoRepeat_, value); }
    TColor BackColor() const;
    void SetBackColor(TColor value);
    TBevelCut Bevel() const { return bevel_; }
    void SetBevel(TBevelCut value);
    TDuvBrush* GetBrush() const { return &Brush(); }
    TDuvBrush* DisabledArrow() const { return disabledArrow_.get(); }
    void SetDisabledArrow(const TDuvBrush* value);
    TDuvScrollBarDrawStyle DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(TDuvScrollBarDrawStyle value);
    TDuvGradient* Gradient() const;
    void SetGradient(const TDuvGradient* value);
    int InitialDelay() const { return initialDelay_; }
    void SetInitialDelay(int value) { ChangeAndAnnounce(this, initialDelay_, value); }
    int MinThumbSize() const { return minThumbSize_; }
    void SetMinThumbSize(int value) { ChangeInteger(minThumbSize_, value); }
    TDuvPen* GetPen() const { return &Pen(); }
    int RoundSize() const { return roundSize_; }
    void SetRoundSize(int value) { ChangeInteger(roundSize_, value); }
    int Size() const { return size_; }
    TScrollBarThumb* Thumb() const { return thumb_.get(); }
    void SetThumb(const TScrollBarThumb* value);
    TDuvBrush* ThumbBrush() const { return &thumb_->Brush(); }
    void SetThumbBrush(const TDuvBrush* value);
    int ThumbSize() const { return thumb_->Size(); }
    void SetThumbSize(int value) { thumb_->SetSize(value); }

    TNotifyEvent OnChangeSize;
    TNotifyEvent OnScrolled;
    TSetPositionEvent OnSetPosition;

    // ---------------------------------------------------- model and operations
    int Max() const { return max_; }
    void SetMax(int value) { ChangeInteger(max_, value); }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int value) { ChangeInteger(pageSize_, value); }
    int Position() const { return position_; }
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool value) { ChangeBoolean(horizontal_, value); }
    // The size without a repaint or OnChangeSize (a thumb picture's height).
    void StoreSize(int value) { size_ = value; }
    // Moves by delta units within 0 .. Max - PageSize; startTimer: a press that repeats while held.
    void ScrollBy(bool startTimer, double delta);
    // The bounds of the last drawing and the thumb drawn there.
    const TRect& Bounds() const { return bounds_; }
    const TThumbSpan& DrawnThumb() const { return thumb_span_; }
    // The geometry and thumb for the current model along r.
    TScrollBarGeometry Geometry(const TRect& r) const { return ScrollBarGeometry(r, size_, horizontal_, arrows_); }
    TThumbSpan ThumbAt(const TRect& r);
    // The held part (a TScrollBarHit from 0 to 5).
    int PressedPart() const { return pressed_; }
    bool DecreaseHot() const { return hotDecrease_; }
    bool IncreaseHot() const { return hotIncrease_; }
    QTimer* RepeatTimer() const { return timer_.get(); }
    void DrawScrollBar();

    bool HitTest(int x, int y) const override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetEditorClassName() const override { return "TScrollBarEditor"; }
    std::string GetDescription() const override;

private:
    void StopTimer();
    void RepeatTick();
    TEventReply MouseDown(int x, int y);
    TEventReply MouseMove(int x, int y);
    // The arrow under the mouse is outlined with an inverting pen on the panel's overlay.
    void ToggleHot(bool decrease, bool wanted);
    void OutlineHotArrows(const TScrollBarGeometry& g);

    void PaintHotArrows();
    TOwnedPainter<TDuvScrollBar> hotPainter_{*this, &TDuvScrollBar::PaintHotArrows};

    bool allowResize_ = false;
    std::unique_ptr<TDuvBrush> arrowBrush_;
    bool arrows_ = true;
    bool autoRepeat_ = true;
    TBevelCut bevel_ = bvRaised;
    std::unique_ptr<TDuvBrush> disabledArrow_;
    TDuvScrollBarDrawStyle drawStyle_ = dsAlways;
    int initialDelay_ = 250;
    int minThumbSize_ = 4;
    int roundSize_ = 0;
    int size_ = 18;
    std::unique_ptr<TScrollBarThumb> thumb_;

    int max_ = 0;
    int pageSize_ = 0;
    int position_ = 0;
    bool horizontal_ = true;

    int pressed_ = sbhNone;
    int lastX_ = 0, lastY_ = 0;
    bool hotDecrease_ = false, hotIncrease_ = false;
    bool shown_ = false;
    TRect bounds_;
    TThumbSpan thumb_span_;
    std::unique_ptr<QTimer> timer_;
};

// ---------------------------------------------------------------- the axis bar

// A scroll bar beside an axis: the thumb is the axis' visible range within its data, 1000 units
// for the whole; dragging scrolls the axis, dragging the thumb's ends changes the range.
class TAxisScrollBarTool : public TDuvScrollBar {
    QB_CLASS(TAxisScrollBarTool, TDuvScrollBar)
public:
    explicit TAxisScrollBarTool(TComponent* owner = nullptr);
    ~TAxisScrollBarTool() override;
    static void DeclareProperties(TPropertyDeclarer<TAxisScrollBarTool>& p);

    TChartAxis* Axis() const { return axis_; }
    void SetAxis(TChartAxis* value);
    int Margin() const { return margin_; }
    void SetMargin(int value);

    // The lowest and highest value of the series on the axis, along its direction.
    void DataExtent(double& lo, double& hi) const;
    // The position the axis' range stands at, without changing the axis.
    void UpdatePositionFromAxis();

    int GetPageSize() override;
    void SetPosition(int value) override;
    void ChangeSize(bool fromEnd, double delta) override;
    void SetSize(int value) override;
    bool CalcBounds(TRect& r) override;
    void SetActive(bool value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void ForgetAxis(const TChartAxis* axis) override;
    void HandleChartEvent(TChartEventCode code) override;
    std::string GetEditorClassName() const override { return "TAxisScrollBarEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

private:
    void ReserveSpace();
    // The range on the axis, and on the opposite axis when a series is drawn on both.
    void ApplyRange(double minimum, double maximum);

    TChartAxis* axis_ = nullptr;
    int margin_ = 5;
};
