/*
 * Lets the mouse drag series marks and shows hints for the points under it. The drag tool
 * remembers the grabbed series, mark and last mouse place from Down to Up and moves the mark by
 * the difference at each Move. The tip tool looks up the point under the mouse and hands it to
 * ShowPointHint, which uses either the application's hint or the tool's own text shape; the shape
 * is only made visible there and gets painted later, on AfterDraw. CancelHint takes back either
 * kind, called by the mouse, the timer or a setter.
 */
#include "chart/tools/DuvToolsMarks.h"

#include <QTimer>
#include <algorithm>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/HintSettings.h"

namespace {

// Takes null, so the result of a failed cast can be passed straight in.
bool MarksShown(const TChartSeries* series) { return series && series->Active() && series->MarksVisible(); }

// The window that shows the series' hints: its chart's, else the chart's owner when that is a
// chart on a window (a chart drawn inside another one).
TCustomAxisPanel* HintControlOf(const TChartSeries& series)
{
    TCustomAxisPanel* chart = series.ParentChart();
    if (!chart) return nullptr;
    if (chart->HasParentWindow()) return chart;
    // Null when the owner is not a chart; ShowPointHint then shows nothing.
    return dynamic_cast<TCustomChart*>(chart->Owner());
}

}  // namespace

// ---------------------------------------------------------------- drag marks

TDragMarksTool::TDragMarksTool(TComponent* owner) : TDuvCustomToolSeries(owner) {}

void TDragMarksTool::DeclareProperties(TPropertyDeclarer<TDragMarksTool>& p)
{
    using T = TDragMarksTool;
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Event("OnDraggedMark", &T::OnDraggedMark);
    p.Event("OnDraggingMark", &T::OnDraggingMark);
}

// With a series set only that one is asked, otherwise the shown ones from last to first. index is
// -1 whenever null comes back. Without a series set it needs a parent chart, which
// HandleMouseEvent has checked.
TChartSeries* TDragMarksTool::SeriesWithMarkAt(int x, int y, int& index) const
{
    index = -1;
    if (Series()) {
        auto* series = dynamic_cast<TChartSeries*>(Series());
        if (!MarksShown(series)) return nullptr;
        index = series->Marks().MarkIndexAt(x, y);
        return index == -1 ? nullptr : series;
    }
    const TChartSeriesList& list = ParentChart()->SeriesList();
    // Later series draw their marks on top.
    for (int i = list.Count() - 1; i >= 0; --i) {
        auto* series = dynamic_cast<TChartSeries*>(list.GetSeries(i));
        if (!MarksShown(series)) continue;
        index = series->Marks().MarkIndexAt(x, y);
        if (index != -1) return series;
    }
    return nullptr;
}

TEventReply TDragMarksTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x,
                                             int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return TEventReply::PassOn;
    switch (kind) {
    case TMouseEventKind::Down: {
        int index = -1;
        TChartSeries* series = SeriesWithMarkAt(x, y, index);
        if (!series) return TEventReply::PassOn;
        // From here until Up, Move drags this mark instead of testing what lies under the mouse.
        grabbed_ = series;
        index_ = index;
        lastX_ = x;
        lastY_ = y;
        return TEventReply::CancelChart;
    }
    case TMouseEventKind::Move: {
        // Nothing is held: a mark under the mouse only changes the cursor.
        if (index_ == -1 || !grabbed_) {
            int index = -1;
            if (!SeriesWithMarkAt(x, y, index)) return TEventReply::PassOn;
            chart->SetCursor(crHandPoint);
            return TEventReply::CancelChart;
        }
        TSeriesMarkPosition* position = grabbed_->Marks().Positions().PositionAt(index_);
        // The mark has no position to move, but the grab goes on, so the event is still kept from
        // the chart.
        if (!position) return TEventReply::CancelChart;
        // A custom place survives the next drawing; the arrow stays on its point.
        position->Custom = true;
        position->ArrowFix = true;
        // Moves by the step since the last event, so the last place has to follow each time: 100,
        // 104, 110 gives steps of 4 and 6. Measuring from the Down place would add 4 and then 10.
        position->MoveBy({x - lastX_, y - lastY_});
        lastX_ = x;
        lastY_ = y;
        chart->Invalidate();
        if (OnDraggingMark) OnDraggingMark(this, index_, button, shift, x, y);
        return TEventReply::CancelChart;
    }
    case TMouseEventKind::Up:
        if (index_ == -1) return TEventReply::PassOn;
        // Fires while index_ still names the mark; clearing both fields afterwards returns Move to
        // hovering.
        if (OnDraggedMark) OnDraggedMark(this, index_, button, shift, x, y);
        index_ = -1;
        grabbed_ = nullptr;
        return TEventReply::CancelChart;
    }
    return TEventReply::PassOn;
}

std::string TDragMarksTool::GetDescription() const { return DuvMsgToolDragMarks; }
std::string TDragMarksTool::GetSummary() const { return DuvMsgToolDragMarksSummary; }

// ---------------------------------------------------------------- marks tip

TMarksTipTool::TMarksTipTool(TComponent* owner) : TDuvCustomToolSeries(owner), format_(std::make_unique<TTextShape>())
{
    // Stays hidden until ShowPointHint gives it a text and a place.
    format_->InitVisible(false);
    format_->SetDefaultTextAlignment(taCenter);
    format_->InitCustomPosition(true);
    // The tip shows the text of the point under the mouse: a file keeps its look, not the tip.
    format_->PassingState = true;
}

TMarksTipTool::~TMarksTipTool()
{
    // The timer's callback uses this tool, so the timer goes before the rest is taken apart.
    hideTimer_.reset();
    SetParentChart(nullptr);
}

void TMarksTipTool::DeclareProperties(TPropertyDeclarer<TMarksTipTool>& p)
{
    using T = TMarksTipTool;
    p.Object("Font", &T::Font, &T::SetFont);
    p.Object("Format", &T::GetFormat, &T::SetFormat);
    p.Integer("HideDelay", &T::HideDelay, &T::SetHideDelay).Default(2500);
    p.Enum("MouseAction", &T::MouseAction, &T::SetMouseAction).Default(mtmMove);
    p.Integer("MouseDelay", &T::MouseDelay, &T::SetMouseDelay).Default(500);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Enum("Style", &T::Style, &T::SetStyle).Default(smsLabelOrValue);
    p.Boolean("SystemHints", &T::SystemHints, &T::SetSystemHints).Default(true);
    p.Event("OnCancelHint", &T::OnCancelHint);
    p.Event("OnGetText", &T::OnGetText);
}

int TMarksTipTool::HideDelay() const { return systemHints_ ? ApplicationHints().HintHidePause : hideDelay_; }

int TMarksTipTool::MouseDelay() const { return systemHints_ ? ApplicationHints().HintPause : mouseDelay_; }

// A file may hold the pauses before SystemHints: while reading they stay with the tool, so a tip
// with hints of its own neither loses them nor changes the application's.
void TMarksTipTool::StorePause(int& own, bool& read, int& application, int value)
{
    if (HasState(csLoading | csReading)) {
        own = value;
        read = true;
    } else if (systemHints_) {
        application = value;
    } else {
        own = value;
    }
}

void TMarksTipTool::SetHideDelay(int value)
{
    SetThroughPart(this, [this] { return HideDelay(); },
                   [&] { StorePause(hideDelay_, hideDelayRead_, ApplicationHints().HintHidePause, value); });
}

void TMarksTipTool::SetMouseDelay(int value)
{
    SetThroughPart(this, [this] { return MouseDelay(); },
                   [&] { StorePause(mouseDelay_, mouseDelayRead_, ApplicationHints().HintPause, value); });
}

void TMarksTipTool::Loaded()
{
    TDuvCustomToolSeries::Loaded();
    // Only now is SystemHints known for sure. A HideDelay of 1000 read from a file waits in
    // hideDelay_ and reaches the application here, or stays with the tool if SystemHints was read
    // as false. Pauses the file did not hold leave the application's alone.
    if (systemHints_) {
        if (hideDelayRead_) ApplicationHints().HintHidePause = hideDelay_;
        if (mouseDelayRead_) ApplicationHints().HintPause = mouseDelay_;
    }
    hideDelayRead_ = mouseDelayRead_ = false;
}

void TMarksTipTool::SetMouseAction(TMarkToolMouseAction value)
{
    mouseAction_ = value;
    CancelHint();
}

void TMarksTipTool::SetActive(bool value)
{
    TDuvCustomToolSeries::SetActive(value);
    if (!value) CancelHint();
}

void TMarksTipTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomToolSeries::SetParentChart(value);
    if (format_ && !HasState(csDestroying)) format_->AttachToPanel(value);
}

// Counts other tip tools whether active or not. The caller makes sure there is a chart.
bool TMarksTipTool::AnotherTipToolOnChart() const
{
    const TChartTools* tools = ParentChart()->Tools();
    for (int i = 0; i < tools->Count(); ++i) {
        const TDuvCustomTool* tool = tools->GetTool(i);
        if (tool != this && dynamic_cast<const TMarksTipTool*>(tool)) return true;
    }
    return false;
}

void TMarksTipTool::StartHideTimer()
{
    if (!hideTimer_) {
        hideTimer_ = std::make_unique<QTimer>();
        hideTimer_->setSingleShot(true);
        QObject::connect(hideTimer_.get(), &QTimer::timeout, [this] {
            hideTimer_->stop();
            CancelHint();
        });
    }
    // The delay is read anew each time, and starting a running timer begins its count again, so
    // moving over a point keeps the tip open.
    hideTimer_->setInterval(HideDelay());
    hideTimer_->start();
}

// Answers PassOn on each path, so showing a tip takes no mouse event away from the chart or other
// tools.
TEventReply TMarksTipTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    const TMouseEventKind heard = mouseAction_ == mtmMove ? TMouseEventKind::Move : TMouseEventKind::Down;
    TCustomAxisPanel* chart = ParentChart();
    if (kind != heard || !chart) return TEventReply::PassOn;
    TChartSeries* series = nullptr;
    int index = -1;
    if (Series()) {
        series = dynamic_cast<TChartSeries*>(Series());
        if (series) index = series->PointAtScreen(x, y);
    } else {
        series = dynamic_cast<TChartSeries*>(chart->SeriesList().SeriesAtPixel(x, y, index));
    }
    if (series && index != -1) {
        ShowPointHint(*series, index, style_, *Font(), Brush().Color(), this, OnGetText, {x, y});
        // A delay of 0 starts no timer; HandleChartEvent then closes the tip when the mouse
        // leaves.
        if (!systemHints_ && HideDelay() > 0) StartHideTimer();
    } else if (!AnotherTipToolOnChart()) {
        // Another tip tool may be showing its own tip for this move.
        CancelHint();
    }
    return TEventReply::PassOn;
}

void TMarksTipTool::HandleChartEvent(TChartEventCode code)
{
    if (code == TChartEventCode::MouseLeave) {
        if (HideDelay() == 0) CancelHint();
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    // The application's hint is shown through the panel's window; only the tool's own shape has to
    // be painted with the chart, after the rest so that it lies on top.
    if (code != TChartEventCode::AfterDraw || systemHints_ || !format_->Visible() || !chart) return;
    TCanvas3D& canvas = chart->Canvas();
    format_->DrawFlat = true;
    canvas.BeginNoRotation();
    const TScopeGuard flat([&canvas] { canvas.EndNoRotation(); });
    format_->DrawInPanel(chart, format_->Bounds, 0, format_->Angle());
}

void TMarksTipTool::CancelHint()
{
    TCustomAxisPanel* chart = Series() ? Series()->ParentChart() : ParentChart();
    // Called even when no tip is showing, so the handler can run on each move over an empty part
    // of the chart.
    if (OnCancelHint) OnCancelHint(this);
    if (systemHints_) {
        HidePointHint(chart);
    } else if (format_->Visible()) {
        format_->SetVisible(false);
        if (chart) chart->Invalidate();
    }
}

std::string TMarksTipTool::GetDescription() const { return DuvMsgToolMarkTips; }
std::string TMarksTipTool::GetSummary() const { return DuvMsgToolMarkTipsSummary; }

// ---------------------------------------------------------------- point hints

namespace {

std::string PointHintText(TChartSeries& series, int index, TSeriesMarksStyle style)
{
    // Asking the marks for a text in another style means changing their style for a moment. hold
    // is declared first and so ends last: both the change and the return to the saved style fall
    // within it.
    const TRepaintHold hold(series.ParentChart());
    TSeriesMarks& marks = series.Marks();
    const TSeriesMarksStyle saved = marks.Style();
    const TScopeGuard restore([&marks, saved] { marks.SetStyle(saved); });
    marks.SetStyle(style);
    return series.MarkTextOf(index);
}

// Below and right of the mouse, kept inside the control: one pixel inside its right edge, above
// the mouse when there is no room below, never beyond its left or top.
TPoint ShapeTipPlace(const TCustomAxisPanel& control, const TTextShape& shape, const TPoint& point)
{
    const int width = shape.BoundsWidth(), height = shape.BoundsHeight();
    int left = point.X;
    // A control 300 wide, a tip 80 wide and the mouse at 250: 330 does not fit, so left becomes
    // 219. A tip wider than the control starts at 0.
    if (control.Width() < left + width) left = std::max(0, control.Width() - width - 1);
    int top = point.Y + SystemCursorHeight / 2;
    if (control.Height() < top + height) top = std::max(0, top - height);
    return {left, top};
}

}  // namespace

void ShowPointHint(TChartSeries& series, int index, TSeriesMarksStyle style, const TFont& font, TColor color,
                   TDuvCustomTool* tool, const TMarksTipGetText& getText, const TPoint& point)
{
    std::string text = PointHintText(series, index, style);
    if (getText) getText(tool, text);
    TCustomAxisPanel* control = HintControlOf(series);
    if (!control) return;
    // No tool, or one of another class, also takes the application's hint. font and color matter
    // only on that path; the tool's own shape leaves them unused.
    auto* tip = dynamic_cast<TMarksTipTool*>(tool);
    if (!tip || tip->SystemHints()) {
        // The same text again: the shown hint stays without a flicker.
        if (control->Hint() == text) return;
        IPanelWindow* window = control->Window();
        if (window) window->CancelHint();
        if (color != clDefault) ApplicationHints().HintColor = color;
        control->SetPassingHint(text);
        if (window) window->ActivateHint(text, point, font, ApplicationHints().HintColor);
        return;
    }
    TTextShape& shape = tip->Format();
    if (shape.Visible() && shape.Text() == text) return;
    shape.SetText(text);
    // Sized for this text before it is placed, so that the new size is the one kept inside.
    shape.CalcSize(control);
    const TPoint place = ShapeTipPlace(*control, shape, point);
    shape.MoveBoundsTo(place.X, place.Y);
    shape.SetVisible(true);
    // Nothing is painted here: the drawing that follows reaches HandleChartEvent, which paints the
    // shape.
    control->AutoRepaint = true;
    control->Invalidate();
}

void HidePointHint(TCustomAxisPanel* chart)
{
    if (!chart) return;
    // Read before the hint is cleared. Without a shown hint the colour and the window stay as they
    // are, so repeated calls while the mouse moves do not disturb the hints of others.
    const bool shown = !chart->Hint().empty();
    chart->SetPassingHint({});
    if (!shown) return;
    ApplicationHints().HintColor = clInfoBk;
    if (IPanelWindow* window = chart->Window()) window->CancelHint();
}
