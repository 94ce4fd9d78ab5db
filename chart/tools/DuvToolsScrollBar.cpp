/*
 * Draws scroll bars inside a chart and turns mouse actions on them into a position and page size
 * or, for an axis, into its shown range. Free functions work out the parts of the bar from plain
 * numbers, so drawing and mouse handling agree on them. A draw stores the bounds and thumb span,
 * and the mouse code works from these, so a bar not yet drawn does not react. Scrolling goes
 * through ScrollBy to SetPosition, where the axis tool also moves its axis; before a draw that
 * tool reads its position back from the axis.
 */
#include "chart/tools/DuvToolsScrollBar.h"

#include <QImage>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "platform/ui/Controls.h"

namespace {

// The system's window-frame colour.
constexpr TColor WindowFrameColor = static_cast<TColor>(0xFF000006);
// How near to a thumb end a point resizes, and the repeat interval after the first.
constexpr int EdgeReach = 3;
constexpr int RepeatInterval = 50;
// The whole data extent of an axis maps onto this many units.
constexpr int AxisUnits = 1000;

// The clamp comes first because casting a double outside the int range is undefined. Halves go to
// the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(std::clamp(value, -2147483648.0, 2147483647.0))); }

// Right and bottom edges are outside, so a pixel where an arrow box meets the track belongs to one
// of them only.
bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// A brush whose colour is clDefault fills with its back colour instead.
TColor BrushFill(const TDuvBrush& brush) { return brush.Color() == clDefault ? brush.BackColor() : brush.Color(); }

}  // namespace

// ---------------------------------------------------------------- geometry

TScrollBarGeometry ScrollBarGeometry(const TRect& r, int size, bool horizontal, bool arrows)
{
    // A horizontal bar hangs below the bottom edge of r, while a vertical one lies inside its
    // right edge and is one pixel wider than size. For r = (0, 0, 200, 100) and size 18 the bars
    // are (0, 100, 200, 118) and (181, 0, 200, 100). The arrow boxes are filled in even without
    // arrows, so callers test that flag themselves.
    TScrollBarGeometry g;
    const int s = size / 6;
    if (horizontal) {
        g.Bar = {r.Left, r.Bottom, r.Right, r.Bottom + size};
        g.Decrease = {r.Left, r.Bottom, r.Left + size, r.Bottom + size};
        g.Increase = {r.Right - size, r.Bottom, r.Right, r.Bottom + size};
        g.Track = g.Bar;
        if (arrows) {
            g.Track.Left += size;
            g.Track.Right -= size;
        }
        const TRect& d = g.Decrease;
        // The tip points outwards, a sixth of the size from the box's edge. With size 18 and a box
        // at (0, 100) the corners are (3, 109), (15, 103) and (15, 115).
        g.DecreaseTriangle = {{d.Left + s, d.Top + size / 2}, {d.Left + size - s, d.Top + s}, {d.Left + size - s, d.Bottom - s}};
        const TRect& i = g.Increase;
        g.IncreaseTriangle = {{i.Right - s, i.Top + size / 2}, {i.Right + s - size, i.Top + s}, {i.Right + s - size, i.Bottom - s}};
    } else {
        g.Bar = {r.Right - size - 1, r.Top, r.Right, r.Bottom};
        g.Decrease = {r.Right - size - 1, r.Top, r.Right, r.Top + size};
        g.Increase = {r.Right - size - 1, r.Bottom - size, r.Right, r.Bottom};
        g.Track = g.Bar;
        if (arrows) {
            g.Track.Top += size;
            g.Track.Bottom -= size;
        }
        const TRect& d = g.Decrease;
        // The vertical arrows are flatter: in a box at (181, 0) with size 18 the base lies at y 12
        // and the tip at (190, 3).
        g.DecreaseTriangle = {{d.Left + s, d.Top + size - 2 * s}, {d.Left + size / 2, d.Top + s}, {d.Left + size - s, d.Top + size - 2 * s}};
        const TRect& i = g.Increase;
        g.IncreaseTriangle = {{i.Left + s, i.Bottom + 2 * s - size}, {i.Left + size / 2, i.Bottom - s}, {i.Left + size - s, i.Bottom + 2 * s - size}};
    }
    return g;
}

TThumbSpan ScrollThumbSpan(const TRect& r, int size, bool horizontal, bool arrows, int position, int pageSize, int max,
                           int thumbSize, int minThumbSize)
{
    // Arrows take one size off each end of the track: from 0 to 236 with size 18 leaves 200
    // pixels.
    const int n = arrows ? size : 0;
    const int from = horizontal ? r.Left : r.Top;
    const int to = horizontal ? r.Right : r.Bottom;
    const int len = to - from - 2 * n;
    TThumbSpan span;
    double ratio = 0;
    // A fixed thumb keeps its length, and the track is divided among the possible positions
    // instead of the units. The lower limit of 1 keeps the divisor positive when the page is
    // larger than the whole.
    if (thumbSize != 0) {
        span.Length = thumbSize;
        ratio = static_cast<double>(len) / std::max(1, max - pageSize + 1);
    } else {
        // The ratio is pixels per unit. With 200 pixels, max 1000, page 250 and position 500 it is
        // 0.2, so the thumb is 50 long and runs from 18 + 100 = 118 to 169. A max of 0 gives ratio
        // 0 and a thumb of the smallest length at the start.
        ratio = max != 0 ? static_cast<double>(len) / max : 0;
        span.Length = std::max(RoundEven(pageSize * ratio), minThumbSize);
    }
    span.Start = from + n + RoundEven(position * ratio);
    // The end is taken from the start before clipping, so a thumb reaching over the track's
    // beginning is cut short and not pushed along. In the example above, position -100 gives -2 to
    // 49, clipped to 18 to 49.
    span.End = span.Start + span.Length + 1;
    span.Start = std::max(span.Start, from + n);
    span.End = std::min(span.End, to - n);
    return span;
}

TRect ScrollThumbRect(const TRect& r, int size, bool horizontal, const TThumbSpan& span)
{
    // Clipping may leave almost nothing, so the thumb is kept at least two pixels long and can
    // still be seen and hit. The span itself is not changed.
    const int end = std::max(span.End, span.Start + 2);
    return horizontal ? TRect{span.Start, r.Bottom + 1, end, r.Bottom + size - 1}
                      : TRect{r.Right - size, span.Start, r.Right, end};
}

TScrollBarHit ScrollBarHitAt(const TRect& r, int size, bool horizontal, bool arrows, bool allowResize,
                             const TThumbSpan& span, int x, int y)
{
    const TScrollBarGeometry g = ScrollBarGeometry(r, size, horizontal, arrows);
    // The order of the tests decides where parts overlap: arrows first, then the thumb's ends,
    // then the thumb, then the track.
    if (arrows && Inside(g.Decrease, x, y)) return sbhDecrease;
    if (arrows && Inside(g.Increase, x, y)) return sbhIncrease;
    const TRect thumb = ScrollThumbRect(r, size, horizontal, span);
    const int along = horizontal ? x : y;
    const int across = horizontal ? y : x;
    const int acrossFrom = horizontal ? thumb.Top : thumb.Left;
    const int acrossTo = horizontal ? thumb.Bottom : thumb.Right;
    if (allowResize && across > acrossFrom && across < acrossTo) {
        // An end is caught up to two pixels to either side, also outside the thumb. The far end is
        // tested first, so on a very short thumb it wins over the near one.
        if (std::abs(along - span.End) < EdgeReach) return sbhThumbEnd;
        if (std::abs(along - span.Start) < EdgeReach) return sbhThumbStart;
    }
    if (Inside(thumb, x, y)) return sbhThumb;
    if (!Inside(g.Bar, x, y)) return sbhNone;
    if (along < span.Start) return sbhTrackBefore;
    if (along > span.End) return sbhTrackAfter;
    // What remains is the thin edge of the bar beside the thumb, which is neither thumb nor track.
    return sbhNone;
}

// ---------------------------------------------------------------- thumb

TScrollBarThumb::TScrollBarThumb(TDuvScrollBar* bar) : bar_(bar)
{
    // With no outline and both brush colours alike, the thumb starts as a plain silver block.
    Brush().InitColor(clSilver);
    Brush().SetBackColor(clSilver);
    Pen().SetVisible(false);
}

void TScrollBarThumb::DeclareProperties(TPropertyDeclarer<TScrollBarThumb>& p)
{
    using T = TScrollBarThumb;
    p.Object("Brush", &T::GetBrush, &T::SetBrush);
    p.Object("Pen", &T::GetPen, &T::SetPen);
    p.Boolean("Visible", &T::Visible, &T::SetVisible).Default(true);
    // The brush carries its gradient and picture in the stream.
    p.Object("Gradient", &T::GetGradient, &T::SetGradient).NotStored();
    p.Object("Image", &T::GetImage, &T::SetImage).Peek(&T::PeekImage).NotStored();
    p.Integer("Size", &T::Size, &T::SetSize).Default(0);
    p.Enum("Style", &T::Style, &T::SetStyle).Default(stsCustom);
}

TDuvGradient* TScrollBarThumb::GetGradient() const { return Brush().GetGradient(); }
void TScrollBarThumb::SetGradient(const TDuvGradient* value) { Brush().SetGradient(value); }
TDuvPicture* TScrollBarThumb::GetImage() const { return Brush().GetImage(); }
// May be null, unlike GetImage, whose result SetStyle fills without a test; drawing therefore uses
// this one.
TDuvPicture* TScrollBarThumb::PeekImage() const { return Brush().PeekImage(); }
void TScrollBarThumb::SetImage(const TDuvPicture* value) { Brush().SetImage(value); }

// Zero lets the length follow the page size; ScrollThumbSpan takes another value as a fixed length
// in pixels.
void TScrollBarThumb::SetSize(int value)
{
    if (size_ == value) return;
    size_ = value;
    InvalidateParent();
}

void TScrollBarThumb::SetStyle(TScrollThumbStyle value)
{
    if (style_ == value) return;
    style_ = value;
    if (value == stsCustom) {
        Brush().SetImage(nullptr);
    } else {
        // Own drawings in the program's resources, "DuvThumb1" .. "DuvThumb4".
        const QImage picture(QStringLiteral(":/rcdata/DuvThumb%1").arg(static_cast<int>(value)));
        // The number of the enum value is part of the resource name, so the order of the styles
        // must stay in step with the pictures.
        Brush().GetImage()->SetGraphic(&picture);
    }
    // The size follows the style's picture for a user; a copy gives the size itself.
    const TDuvPicture* image = Brush().PeekImage();
    if (image && image->Graphic() && !Copying()) {
        // Width becomes the thumb's length and height the bar's size: a picture of 30 by 16 gives
        // a thumb of 30 on a bar of 16. The field is written directly because the repaint below
        // serves the whole change.
        size_ = image->Graphic()->width();
        if (bar_) bar_->StoreSize(image->Graphic()->height());
    }
    InvalidateParent();
}

void TScrollBarThumb::InvalidateParent()
{
    // A thumb made without a bar has nothing to repaint.
    if (bar_) bar_->RequestRepaint();
}

// ---------------------------------------------------------------- the bar

TDuvScrollBar::TDuvScrollBar(TComponent* owner)
    : TDuvCustomTool(owner),
      arrowBrush_(std::make_unique<TDuvBrush>([this](TObject*) { RequestRepaint(); })),
      disabledArrow_(std::make_unique<TDuvBrush>([this](TObject*) { RequestRepaint(); })),
      thumb_(std::make_unique<TScrollBarThumb>(this))
{
    // For the arrow brushes the back colour is what BrushFill uses as long as the brush's own
    // colour is clDefault.
    arrowBrush_->SetBackColor(clGray);
    disabledArrow_->SetBackColor(clWhite);
    Brush().InitColor(clWhite);
    Brush().SetBackColor(0xF0F0F0);
    Pen().SetColor(PanelColorToRGB(WindowFrameColor));
}

TDuvScrollBar::~TDuvScrollBar()
{
    // The timer goes first because its callback runs RepeatTick on this object.
    timer_.reset();
    SetParentChart(nullptr);
}

void TDuvScrollBar::DeclareProperties(TPropertyDeclarer<TDuvScrollBar>& p)
{
    using B = TDuvScrollBar;
    p.Boolean("AllowResize", &B::AllowResize, &B::SetAllowResize).Default(false);
    p.Object("ArrowBrush", &B::ArrowBrush, &B::SetArrowBrush);
    p.Boolean("Arrows", &B::Arrows, &B::SetArrows).Default(true);
    p.Boolean("AutoRepeat", &B::AutoRepeat, &B::SetAutoRepeat).Default(true);
    // Brush carries its back colour and gradient, Thumb its brush and size.
    p.Color("BackColor", &B::BackColor, &B::SetBackColor).NotStored();
    p.Enum("Bevel", &B::Bevel, &B::SetBevel).Default(bvRaised);
    p.Object("Brush", &B::GetBrush, &B::SetBrush);
    p.Object("DisabledArrow", &B::DisabledArrow, &B::SetDisabledArrow);
    p.Enum("DrawStyle", &B::DrawStyle, &B::SetDrawStyle).Default(dsAlways);
    p.Object("Gradient", &B::Gradient, &B::SetGradient).NotStored();
    p.Integer("InitialDelay", &B::InitialDelay, &B::SetInitialDelay).Default(250);
    p.Integer("MinThumbSize", &B::MinThumbSize, &B::SetMinThumbSize).Default(4);
    p.Object("Pen", &B::GetPen, &B::SetPen);
    p.Integer("RoundSize", &B::RoundSize, &B::SetRoundSize).Default(0);
    p.Integer("Size", &B::Size, &B::SetSize).Default(18);
    p.Object("Thumb", &B::Thumb, &B::SetThumb);
    p.Object("ThumbBrush", &B::ThumbBrush, &B::SetThumbBrush).NotStored();
    p.Integer("ThumbSize", &B::ThumbSize, &B::SetThumbSize).NotStored();
    p.Event("OnChangeSize", &B::OnChangeSize);
    p.Event("OnScrolled", &B::OnScrolled);
    p.Event("OnSetPosition", &B::OnSetPosition);
}

void TDuvScrollBar::SetArrowBrush(const TDuvBrush* value)
{
    // Null leaves the present brush as it is. The brush object stays and only takes over values,
    // so pointers to it remain valid; the setters for the disabled arrow, the thumb and its brush
    // work alike.
    if (value) arrowBrush_->Assign(value);
}

void TDuvScrollBar::SetDisabledArrow(const TDuvBrush* value)
{
    if (value) disabledArrow_->Assign(value);
}

TColor TDuvScrollBar::BackColor() const { return Brush().BackColor(); }
void TDuvScrollBar::SetBackColor(TColor value) { Brush().SetBackColor(value); }

void TDuvScrollBar::SetBevel(TBevelCut value)
{
    if (bevel_ == value) return;
    bevel_ = value;
    RequestRepaint();
}

void TDuvScrollBar::SetDrawStyle(TDuvScrollBarDrawStyle value)
{
    if (drawStyle_ == value) return;
    drawStyle_ = value;
    RequestRepaint();
}

TDuvGradient* TDuvScrollBar::Gradient() const { return Brush().GetGradient(); }
void TDuvScrollBar::SetGradient(const TDuvGradient* value) { Brush().SetGradient(value); }

void TDuvScrollBar::SetThumb(const TScrollBarThumb* value)
{
    if (value) thumb_->Assign(value);
}

void TDuvScrollBar::SetThumbBrush(const TDuvBrush* value)
{
    if (value) thumb_->Brush().Assign(value);
}

double TDuvScrollBar::PixelsToUnits(int a, int b)
{
    if (a == b) return 0;
    const int n = arrows_ ? size_ : 0;
    const int len = (horizontal_ ? bounds_.Right - bounds_.Left : bounds_.Bottom - bounds_.Top) - 2 * n;
    // A bar shorter than its two arrows has no track to measure against.
    if (len <= 0) return 0;
    // The result is positive when a lies beyond b. With max 1000 on a track of 200 pixels, moving
    // from 100 to 105 gives 25 units, and moving back gives -25.
    const double units = static_cast<double>(GetMax()) * std::abs(a - b) / len;
    return a < b ? -units : units;
}

// The plain bar has only a page size to change, so both ends count alike, and the page does not
// fall below one unit. The axis tool moves one end of its range instead.
void TDuvScrollBar::ChangeSize(bool, double delta) { pageSize_ = std::max(1, pageSize_ + RoundEven(delta)); }

void TDuvScrollBar::SetPosition(int value)
{
    // The value is not limited here; ScrollBy does that for mouse scrolling. The event is sent
    // even when the position stays the same, so a handler must not take it as proof of a change.
    ChangeInteger(position_, value);
    if (OnSetPosition) OnSetPosition(this, value);
}

void TDuvScrollBar::SetSize(int value)
{
    if (size_ == value) return;
    size_ = value;
    // The new size is already stored when the event comes, so a handler can read it.
    RequestRepaint();
    if (OnChangeSize) OnChangeSize(this);
}

// The rectangle is left as it was: the plain bar keeps the bounds it has and shows only when there
// is something to scroll.
bool TDuvScrollBar::CalcBounds(TRect&) { return GetMax() > 0; }

TThumbSpan TDuvScrollBar::ThumbAt(const TRect& r)
{
    return ScrollThumbSpan(r, size_, horizontal_, arrows_, GetPosition(), GetPageSize(), GetMax(), thumb_->Size(),
                           minThumbSize_);
}

void TDuvScrollBar::ScrollBy(bool startTimer, double delta)
{
    const int position = GetPosition();
    // The last position is the one where the page ends at max. With max 100 and page 10 it is 90:
    // from 85 a step of 3 gives 88, while a step of 10 stops at 90 and counts as the end.
    const int last = GetMax() - GetPageSize();
    double target = 0;
    bool atEnd = false;
    if (delta >= 0) {
        if (last > position + delta - 1) {
            target = position + delta;
        } else {
            // A page larger than the whole leaves nowhere to go: never below the first unit.
            target = std::max(last, 0);
            atEnd = true;
        }
    } else {
        // A step back is shortened so that it ends at 0: from 5, a step of -10 becomes -5. The
        // test below holds just when the position is already 0 or less, and then nothing is left
        // to scroll.
        delta = std::max(delta, -static_cast<double>(position));
        if (delta + 1 >= position) {
            StopTimer();
            return;
        }
        target = position + delta;
    }
    if (atEnd) {
        StopTimer();
        // At the end already: neither SetPosition nor OnScrolled is called again.
        if (RoundEven(target) == position) return;
    }
    SetPosition(RoundEven(target));
    if (OnScrolled) OnScrolled(this);
    // Thumb drags pass false for startTimer, since repeating them would scroll on while the mouse
    // rests.
    if (atEnd || !startTimer || !autoRepeat_) return;
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { RepeatTick(); });
    }
    // Set anew at each start, because RepeatTick has shortened the interval during an earlier
    // press.
    timer_->setInterval(initialDelay_);
    timer_->start();
}

void TDuvScrollBar::StopTimer()
{
    if (timer_) timer_->stop();
}

void TDuvScrollBar::RepeatTick()
{
    // The press is played again at its stored point and acts on what lies there now. Once paging
    // has drawn the thumb under that point, the press becomes a thumb press and scrolls no
    // further.
    MouseDown(lastX_, lastY_);
    // MouseDown has just set the initial delay again through ScrollBy, so the short interval must
    // come after it. With a delay of 250 the first wait is 250 milliseconds and later ones are 50.
    // On a timer stopped at the end this changes the interval without starting it.
    if (timer_ && timer_->interval() > RepeatInterval) timer_->setInterval(RepeatInterval);
}

bool TDuvScrollBar::HitTest(int x, int y) const
{
    return shown_ && Inside(ScrollBarGeometry(bounds_, size_, horizontal_, arrows_).Bar, x, y);
}

void TDuvScrollBar::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomTool::SetParentChart(value);
    // A bar being destroyed does not join again, or the panel would be left with a painter of an
    // object that is gone.
    hotPainter_.Join(HasState(csDestroying) ? nullptr : value, TPanelLayer::Overlay);
    if (value) value->Invalidate();
}

void TDuvScrollBar::HandleChartEvent(TChartEventCode code)
{
    if (code == TChartEventCode::AfterDraw) DrawScrollBar();
}

void TDuvScrollBar::DrawScrollBar()
{
    TCustomAxisPanel* chart = ParentChart();
    // Cleared first, so that an early return leaves a bar the mouse code ignores.
    shown_ = false;
    if (!chart) return;
    // CalcBounds gets a copy, and the bounds are stored only when the bar is to be shown; hit
    // tests and drags then measure against what was drawn.
    TRect r = bounds_;
    if (!CalcBounds(r)) return;
    bounds_ = r;
    shown_ = true;
    TCanvas3D& canvas = chart->Canvas();
    const TScrollBarGeometry g = Geometry(r);
    canvas.AssignPen(Pen());
    chart->ApplyBrush(Brush().Color(), Brush(), Brush().BackColor());
    if (roundSize_ > 0) canvas.RoundRect(g.Bar.Left, g.Bar.Top, g.Bar.Right, g.Bar.Bottom, roundSize_, roundSize_);
    else canvas.Rectangle(g.Bar.Left, g.Bar.Top, g.Bar.Right, g.Bar.Bottom);
    const int max = GetMax();
    const int position = GetPosition();
    if (arrows_) {
        canvas.Rectangle(g.Decrease.Left, g.Decrease.Top, g.Decrease.Right, g.Decrease.Bottom);
        canvas.Rectangle(g.Increase.Left, g.Increase.Top, g.Increase.Right, g.Increase.Bottom);
        // The style is changed on the canvas pen, so the triangles get no outline while the tool's
        // own pen stays as it is.
        canvas.Pen().SetStyle(psClear);
        canvas.ApplyPen();
        // An arrow looks disabled while it is pressed as well as when the position has reached its
        // end.
        const bool decreaseOff = pressed_ == sbhDecrease || position == 0;
        TDuvBrush& decrease = decreaseOff ? *disabledArrow_ : *arrowBrush_;
        chart->ApplyBrush(BrushFill(decrease), decrease, decrease.BackColor());
        canvas.Polygon(g.DecreaseTriangle);
        const bool increaseOff = pressed_ == sbhIncrease || position == max - GetPageSize();
        TDuvBrush& increase = increaseOff ? *disabledArrow_ : *arrowBrush_;
        chart->ApplyBrush(BrushFill(increase), increase, increase.BackColor());
        canvas.Polygon(g.IncreaseTriangle);
    }
    if (max == 0) return;
    // Kept for the mouse code, which finds the thumb by this span until the next draw.
    thumb_span_ = ThumbAt(r);
    TRect thumb = ScrollThumbRect(r, size_, horizontal_, thumb_span_);
    TDuvPicture* image = thumb_->Brush().PeekImage();
    const QImage* picture = image ? image->GetFiltered(thumb.Right - thumb.Left, thumb.Bottom - thumb.Top) : nullptr;
    if (picture && !picture->isNull()) {
        canvas.StretchDraw(thumb, *picture);
    } else {
        TDuvPen& pen = thumb_->Pen();
        canvas.AssignPen(pen);
        TDuvBrush& brush = thumb_->Brush();
        chart->ApplyBrush(brush.Color(), brush, brush.BackColor());
        TRect box = thumb;
        if (pen.Visible()) {
            // The box shrinks by half the pen width, so that the outline stays within the thumb's
            // rectangle; a pen of 3 takes 1 pixel off each side.
            const int half = pen.Width() / 2;
            box = {box.Left + half, box.Top + half, box.Right - half, box.Bottom - half};
        }
        if (!arrows_ && roundSize_ > 0) canvas.RoundRect(box.Left, box.Top, box.Right, box.Bottom, roundSize_, roundSize_);
        else canvas.Rectangle(box.Left, box.Top, box.Right, box.Bottom);
    }
    if (bevel_ != bvNone) chart->DrawBevelFrame(canvas, bevel_, thumb, 0, 1);
}

TEventReply TDuvScrollBar::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    if (!ParentChart()) return TEventReply::PassOn;
    switch (kind) {
    case TMouseEventKind::Down: return MouseDown(x, y);
    case TMouseEventKind::Move: return MouseMove(x, y);
    case TMouseEventKind::Up:
        // A press on the track leaves pressed_ at sbhNone, so only the running timer shows that
        // such a press is still being repeated.
        if (pressed_ == sbhNone && !(timer_ && timer_->isActive())) return TEventReply::PassOn;
        pressed_ = sbhNone;
        StopTimer();
        ParentChart()->Invalidate();
        return TEventReply::CancelChart;
    }
    return TEventReply::PassOn;
}

TEventReply TDuvScrollBar::MouseDown(int x, int y)
{
    if (!shown_) return TEventReply::PassOn;
    // The point is stored before the hit test: it is the base from which drags are measured and
    // the place where RepeatTick presses again.
    lastX_ = x;
    lastY_ = y;
    const TScrollBarHit hit = ScrollBarHitAt(bounds_, size_, horizontal_, arrows_, allowResize_, thumb_span_, x, y);
    switch (hit) {
    // A press on the bar that meets no part is still kept from the chart, so it does not act on
    // what lies behind the bar.
    case sbhNone: return HitTest(x, y) ? TEventReply::CancelChart : TEventReply::PassOn;
    case sbhDecrease:
        // Set before scrolling, so that a repaint caused by the step already shows the arrow as
        // pressed.
        pressed_ = hit;
        ScrollBy(true, -1);
        break;
    case sbhIncrease:
        pressed_ = hit;
        ScrollBy(true, 1);
        break;
    case sbhTrackBefore: ScrollBy(true, -GetScrollStep()); break;
    case sbhTrackAfter: ScrollBy(true, GetScrollStep()); break;
    // The thumb and its two ends only note the press; the work is done in MouseMove.
    default: pressed_ = hit; break;
    }
    return TEventReply::CancelChart;
}

TEventReply TDuvScrollBar::MouseMove(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    const int along = horizontal_ ? x : y;
    const int lastAlong = horizontal_ ? lastX_ : lastY_;
    if (pressed_ == sbhThumbEnd || pressed_ == sbhThumbStart) {
        const double units = PixelsToUnits(along, lastAlong);
        // The last point moves on only after a whole unit, so small moves add up. On 200 pixels
        // for 100 units, one pixel is half a unit and the second pixel brings the change.
        if (std::abs(units) >= 1) {
            ChangeSize(pressed_ == sbhThumbEnd, units);
            lastX_ = x;
            lastY_ = y;
            chart->Invalidate();
        }
        return TEventReply::CancelChart;
    }
    if (pressed_ == sbhThumb) {
        // Smaller moves keep the last point and so add up until they reach a unit.
        const double units = PixelsToUnits(along, lastAlong);
        if (std::abs(units) >= 1) {
            ScrollBy(false, units);
            lastX_ = x;
            lastY_ = y;
        }
        return TEventReply::CancelChart;
    }
    // While an arrow is held its highlight stays as it was, and the move goes on to the chart.
    if (pressed_ != sbhNone || !shown_) return TEventReply::PassOn;
    const TScrollBarGeometry g = Geometry(bounds_);
    const bool overDecrease = arrows_ && Inside(g.Decrease, x, y);
    const bool overIncrease = arrows_ && Inside(g.Increase, x, y);
    // An arrow lights up only while it can still scroll: at position 0 the decrease arrow stays
    // plain.
    ToggleHot(true, overDecrease && GetPosition() >= 1);
    ToggleHot(false, overIncrease && GetPosition() < GetMax() - GetPageSize());
    if (overDecrease || overIncrease || !allowResize_) return TEventReply::PassOn;
    // Only the thumb's ends change the cursor and hold back the move; over other parts of the bar
    // the chart still gets it.
    const TScrollBarHit hit = ScrollBarHitAt(bounds_, size_, horizontal_, arrows_, true, thumb_span_, x, y);
    if (hit != sbhThumbEnd && hit != sbhThumbStart) return TEventReply::PassOn;
    chart->SetCursor(horizontal_ ? crHSplit : crVSplit);
    return TEventReply::CancelChart;
}

void TDuvScrollBar::ToggleHot(bool decrease, bool wanted)
{
    bool& hot = decrease ? hotDecrease_ : hotIncrease_;
    // Moves that change nothing cost no repaint; a change draws only the overlay, not the chart
    // under it.
    if (hot == wanted) return;
    hot = wanted;
    if (TCustomAxisPanel* chart = ParentChart()) chart->RepaintLayer(TPanelLayer::Overlay);
}

void TDuvScrollBar::PaintHotArrows()
{
    // The arrows are placed by the bounds of the last draw, so the outline fits the bar on the
    // screen. The chart is tested here because OutlineHotArrows uses it without a test.
    if (Active() && ParentChart() && shown_ && arrows_) OutlineHotArrows(Geometry(bounds_));
}

void TDuvScrollBar::OutlineHotArrows(const TScrollBarGeometry& g)
{
    if (!hotDecrease_ && !hotIncrease_) return;
    TCustomAxisPanel& chart = *ParentChart();
    TCanvas3D& canvas = chart.Canvas();
    TDuvPen pen;
    pen.SetColor(clSilver);
    pen.SetWidth(2);
    chart.ApplyInvertingPen(pen);
    // Without a fill only the outlines are inverted, and the arrow's own colour stays visible.
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    if (hotDecrease_) canvas.Polygon(g.DecreaseTriangle);
    if (hotIncrease_) canvas.Polygon(g.IncreaseTriangle);
    // The canvas is shared, so the pen goes back to copying; otherwise later drawing would still
    // invert.
    canvas.Pen().SetMode(pmCopy);
    canvas.ApplyPen();
}

std::string TDuvScrollBar::GetDescription() const { return DuvMsgToolScrollbar; }

// ---------------------------------------------------------------- the axis bar

TAxisScrollBarTool::TAxisScrollBarTool(TComponent* owner) : TDuvScrollBar(owner)
{
    // An axis has no unit count of its own, so positions and pages are thousandths of its data
    // extent.
    SetAllowResize(true);
    SetMax(AxisUnits);
}

TAxisScrollBarTool::~TAxisScrollBarTool()
{
    // The axis gets its room back before the pointer is dropped. With axis_ already null,
    // SetParentChart has no axis left to deal with.
    if (axis_) axis_->ExtraSpace = 0;
    axis_ = nullptr;
    SetParentChart(nullptr);
}

void TAxisScrollBarTool::DeclareProperties(TPropertyDeclarer<TAxisScrollBarTool>& p)
{
    using A = TAxisScrollBarTool;
    // Declared again because this tool's constructor switches resizing on, unlike the plain bar's
    // default.
    p.Boolean("AllowResize", &A::AllowResize, &A::SetAllowResize).Default(true);
    p.Integer("Margin", &A::Margin, &A::SetMargin).Default(5);
}

void TAxisScrollBarTool::SetMargin(int value)
{
    if (margin_ == value) return;
    margin_ = value;
    ReserveSpace();
    RequestRepaint();
}

void TAxisScrollBarTool::ReserveSpace()
{
    // With size 18 and margin 5 the axis leaves 23 pixels; an inactive tool takes none. Size,
    // margin, activity and axis all enter here, so their setters call this after the change.
    if (axis_) axis_->ExtraSpace = Active() ? Size() + margin_ : 0;
}

void TAxisScrollBarTool::SetAxis(TChartAxis* value)
{
    // The same axis counts as a change when it now belongs to another chart than the tool.
    if (value == axis_ && (!axis_ || axis_->ParentChart() == ParentChart())) return;
    if (axis_) axis_->ExtraSpace = 0;
    axis_ = value;
    // The chart follows the axis, so a null axis also takes the tool off its chart. The base
    // version is named so that this class's own handling, which may choose an axis, does not run.
    TDuvScrollBar::SetParentChart(value ? value->ParentChart() : nullptr);
    if (axis_) SetHorizontal(axis_->Horizontal());
    ReserveSpace();
}

void TAxisScrollBarTool::SetParentChart(TCustomAxisPanel* value)
{
    // An axis of another chart cannot be kept; it gets its room back first. A tool that then has a
    // chart but no axis takes the bottom one.
    if (axis_ && axis_->ParentChart() != value) {
        axis_->ExtraSpace = 0;
        axis_ = nullptr;
    }
    TDuvScrollBar::SetParentChart(value);
    if (axis_ || !value) {
        if (axis_) SetHorizontal(axis_->Horizontal());
        return;
    }
    SetAxis(value->BottomAxis());
}

void TAxisScrollBarTool::ForgetAxis(const TChartAxis* axis)
{
    // Only the pointer is cleared and the axis itself is not touched, unlike in SetAxis. Null
    // forgets whatever axis is held.
    if (!axis || axis == axis_) axis_ = nullptr;
}

void TAxisScrollBarTool::SetActive(bool value)
{
    TDuvScrollBar::SetActive(value);
    ReserveSpace();
}

void TAxisScrollBarTool::SetSize(int value)
{
    TDuvScrollBar::SetSize(value);
    ReserveSpace();
}

void TAxisScrollBarTool::DataExtent(double& lo, double& hi) const
{
    // Both ends stay 0 without an axis or chart, so callers see an empty extent and must not
    // divide by it.
    lo = hi = 0;
    TCustomAxisPanel* chart = ParentChart();
    if (!axis_ || !chart) return;
    const bool horizontal = axis_->Horizontal();
    lo = chart->CalcMinMax(axis_, true, horizontal);
    hi = chart->CalcMinMax(axis_, false, horizontal);
}

int TAxisScrollBarTool::GetPageSize()
{
    if (!axis_) return 0;
    double lo = 0, hi = 0;
    DataExtent(lo, hi);
    if (hi - lo == 0) return 0;
    // The shown share of the data: an axis from 50 to 100 over data from 0 to 200 gives 250. An
    // axis showing more than the data gives over 1000, which ScrollBy allows for.
    return RoundEven(AxisUnits * (axis_->Maximum() - axis_->Minimum()) / (hi - lo));
}

void TAxisScrollBarTool::UpdatePositionFromAxis()
{
    if (!axis_) return;
    const double range = axis_->Maximum() - axis_->Minimum();
    if (range == 0) return;
    double lo = 0, hi = 0;
    DataExtent(lo, hi);
    const double d = hi - lo;
    // For data from 0 to 200 and an axis from 50 to 100, a horizontal bar stands at 250. A
    // vertical one counts down from the top, so it measures 200 - 100 and stands at 500. An axis
    // reaching beyond the data gives a negative position.
    int position = 0;
    if (d != 0)
        position = RoundEven(AxisUnits * (Horizontal() ? axis_->Minimum() - lo : hi - axis_->Maximum()) / d);
    // Only the position follows the axis: writing the range back would snap a fixed range to
    // the nearest unit merely by drawing it.
    TDuvScrollBar::SetPosition(position);
}

void TAxisScrollBarTool::SetPosition(int value)
{
    TDuvScrollBar::SetPosition(value);
    if (!axis_) return;
    // The width of the shown range is kept; scrolling only shifts it.
    const double range = axis_->Maximum() - axis_->Minimum();
    if (range == 0) return;
    double lo = 0, hi = 0;
    DataExtent(lo, hi);
    // The reverse of UpdatePositionFromAxis: with data from 0 to 200 and a range of 50, position
    // 250 gives 50 to 100 on a horizontal bar, and on a vertical one position 500 gives 200 - 100
    // - 50 = 50 as the minimum.
    const double p = Position() * (hi - lo) / AxisUnits;
    const double minimum = Horizontal() ? lo + p : hi - p - range;
    // An automatic axis already showing exactly this range is left alone, so a step that moves
    // nothing writes no fixed range to it.
    if (axis_->Automatic() && axis_->Minimum() == minimum && axis_->Maximum() == minimum + range) return;
    ApplyRange(minimum, minimum + range);
}

void TAxisScrollBarTool::ApplyRange(double minimum, double maximum)
{
    TCustomAxisPanel* chart = ParentChart();
    // Must come before SetRange, while the axes still have their earlier ranges. The caller has
    // checked that there is an axis.
    if (chart) chart->SaveScalesOnce();
    axis_->SetRange(minimum, maximum);
    if (!chart) return;
    TChartAxis* opposite = nullptr;
    if (axis_ == chart->BottomAxis()) opposite = chart->TopAxis();
    else if (axis_ == chart->TopAxis()) opposite = chart->BottomAxis();
    else if (axis_ == chart->LeftAxis()) opposite = chart->RightAxis();
    else if (axis_ == chart->RightAxis()) opposite = chart->LeftAxis();
    if (!opposite) return;
    // One series using both axes is enough for the opposite axis to take the same range; otherwise
    // that series would be drawn against two different scales. An axis that is none of the four
    // standard ones has no opposite.
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* series = chart->GetSeries(i);
        if (chart->SeriesUsesAxis(series, axis_) && chart->SeriesUsesAxis(series, opposite)) {
            opposite->SetRange(minimum, maximum);
            return;
        }
    }
}

void TAxisScrollBarTool::ChangeSize(bool fromEnd, double delta)
{
    if (!axis_) return;
    const double range = axis_->Maximum() - axis_->Minimum();
    if (range == 0) return;
    double lo = 0, hi = 0;
    DataExtent(lo, hi);
    const double x = delta * (hi - lo) / AxisUnits;
    // Bar units grow downwards on a vertical bar while axis values grow upwards, so the sign
    // turns. Over data from 0 to 200, 100 units are 20 in axis values.
    const double f = Horizontal() ? x : -x;
    double minimum = axis_->Minimum(), maximum = axis_->Maximum();
    // The end edge of a horizontal bar and the top edge of a vertical one move the maximum.
    if (fromEnd == Horizontal()) {
        // A drag that would bring the two ends together or past each other is ignored: from 50 to
        // 100, moving the end by -60 changes nothing.
        if (maximum + f > minimum) maximum += f;
    } else if (minimum + f < maximum) {
        minimum += f;
    }
    ApplyRange(minimum, maximum);
    // Moving an end can shift where the page begins, so the position is read from the axis again.
    UpdatePositionFromAxis();
}

bool TAxisScrollBarTool::CalcBounds(TRect& r)
{
    if (!axis_ || !axis_->Visible()) return false;
    // Beyond everything the axis took, a data table's rows too, where the axis' extra room lies;
    // in 3D beside the axis as the screen shows it.
    r = axis_->ScreenRoomRect(true);
    const int size = Size();
    // The bar's geometry lies below the bounds' bottom edge (horizontal) or left of its right one.
    if (axis_->Horizontal()) {
        // With the room ending at 100, margin 5 and size 18, the bar runs from 105 to 123. On the
        // other side, with the room starting at 40, it runs from 17 to 35, again 5 away.
        const int barTop = axis_->OtherSide() ? r.Top - margin_ - size : r.Bottom + margin_;
        r.Top = barTop - size;
        r.Bottom = barTop;
    } else {
        // The extra pixel matches the vertical bar's width of size + 1: beside a room ending at
        // 300 the bar runs from 305 to 324, so the margin stays 5.
        const int barRight = axis_->OtherSide() ? r.Right + margin_ + size + 1 : r.Left - margin_;
        r.Left = barRight - size - 1;
        r.Right = barRight;
    }
    return true;
}

void TAxisScrollBarTool::HandleChartEvent(TChartEventCode code)
{
    // The axis may have been zoomed or scrolled by other means, so its range is read before each
    // draw and the thumb shows the present state.
    if (code == TChartEventCode::BeforeDraw && axis_) UpdatePositionFromAxis();
    TDuvScrollBar::HandleChartEvent(code);
}

std::string TAxisScrollBarTool::GetDescription() const { return DuvMsgToolAxisScrollBar; }
std::string TAxisScrollBarTool::GetSummary() const { return DuvMsgToolAxisScrollBarSummary; }

void TAxisScrollBarTool::Assign(const TPersistent* source)
{
    if (const auto* tool = dynamic_cast<const TAxisScrollBarTool*>(source)) {
        // The axis is taken over only within the same chart, since SetAxis would otherwise move
        // this tool to the source's chart.
        if (tool->axis_ && tool->axis_->ParentChart() == ParentChart()) SetAxis(tool->axis_);
    }
    TDuvScrollBar::Assign(source);
}

void TAxisScrollBarTool::DefineProperties(TFiler& filer)
{
    TDuvScrollBar::DefineProperties(filer);
    // An axis read back goes through SetAxis, so the chart, the bar's direction and the reserved
    // room follow it.
    DefineAxisIDProperty(filer, *this, axis_, [this](TChartAxis* axis) { SetAxis(axis); });
}
