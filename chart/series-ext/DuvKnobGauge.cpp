/*
 * Draws a circular gauge as a knob with a highlighted cap, and lets the user turn the cap with the
 * mouse. DrawAllPoints first settles the square Bounds and the ring width AxisSpace, which the
 * overridden drawing steps then read; cap and hand sizes are derived from Bounds each time. The
 * gauge listens to its chart for mouse events: PanelEvent passes them on, MouseDown tests the
 * cap's ellipse in KnobRect, which DrawCenter stores with the highlights, and MouseMove turns the
 * direction found by KnobTurn into a change of value.
 */
#include "chart/series-ext/DuvKnobGauge.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/PixelRange.h"
#include "chart/output/DBChart.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/SeriesCircled.h"

namespace {

int knobGaugeStarted = 0;

// A negative d makes the rectangle larger, which DrawRange makes use of.
TRect Shrunk(const TRect& r, int d) { return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

}  // namespace

// The outline runs along the ellipse in rect from first to last, then back along a larger, shifted
// ellipse from last - 20 to first + 20, so the ends taper. Angles count anticlockwise from the
// right, because sin is subtracted from a y that grows downwards. An empty array means there is
// nothing to draw.
TPointFloatArray KnobCrescent(const TRect& rect, int first, int last, double shift)
{
    TPointFloatArray points;
    // Whole degrees only: a crescent wider than one turn is a drawing of nothing useful.
    if (last - first > 720 || last < first) return points;
    // The way back needs a span of at least 40 degrees. From 90 to 180 there are 91 points out and
    // 51 back, from 160 down to 110, which is the count reserved below.
    const bool inner = last - 20 >= first + 20;
    points.reserve(static_cast<std::size_t>((last - first + 1) + (inner ? last - first - 39 : 0)));
    TRect r = rect;
    double rw = (r.Right - r.Left) * 0.5, rh = (r.Bottom - r.Top) * 0.5;
    double cx = r.Left + rw, cy = r.Top + rh;
    for (int t = first; t <= last; ++t)
        points.push_back({static_cast<float>(cx + std::cos(t * GaugeDegree) * rw), static_cast<float>(cy - std::sin(t * GaugeDegree) * rh)});
    if (!inner) return points;
    // The second ellipse is a quarter larger. For a rect from 0 to 100 the radius grows from 50 to
    // 62.5; a shift of 0.02 then moves it by 1 pixel and puts its centre at 61.5.
    r.Right += GaugeRound(rw * 0.5);
    r.Bottom += GaugeRound(rh * 0.5);
    rw = (r.Right - r.Left) * 0.5;
    rh = (r.Bottom - r.Top) * 0.5;
    const int dx = GaugeRound(rw * shift), dy = GaugeRound(rh * shift);
    r = {r.Left - dx, r.Top - dy, r.Right - dx, r.Bottom - dy};
    cx = r.Left + rw;
    cy = r.Top + rh;
    for (int t = last - 20; t >= first + 20; --t)
        points.push_back({static_cast<float>(cx + std::cos(t * GaugeDegree) * rw), static_cast<float>(cy - std::sin(t * GaugeDegree) * rh)});
    return points;
}

// Returns 1 for a clockwise move, -1 for the other way and 0 when either coordinate has not
// changed. Within a quadrant one fitting coordinate is enough for clockwise: around (50, 50),
// going from (70, 20) to (75, 25) gives 1, and going back gives -1.
int KnobTurn(const TPoint& centre, const TPoint& last, const TPoint& now)
{
    const int x = now.X, y = now.Y, lx = last.X, ly = last.Y, cx = centre.X, cy = centre.Y;
    if (x == lx || y == ly) return 0;
    const bool clockwise = (x > cx && y < cy && (x > lx || y > ly)) || (x > cx && y > cy && (x < lx || y > ly)) ||
                           (x < cx && y > cy && (x < lx || y < ly)) || (x < cx && y < cy && (x > lx || y < ly));
    return clockwise ? 1 : -1;
}

TKnobGauge::TKnobGauge(TComponent* owner) : TCircularGauge(owner), highlight_(std::make_unique<TDuvGradient>([this](TObject*) { RequestRepaint(); }))
{
    TGaugeHand& hand = *Hand();
    hand.SetDistance(0);
    hand.SetOffset(100);
    hand.SetStyle(psTriangle);
    hand.GetShadow()->SetTransparency(50);
    hand.GetShadow()->SetSize(1);
    hand.GetGradient()->SetVisible(false);
    // The colours come before the lines below: SetColors gives visible range gradients a middle
    // and an end colour, which the loop then clears, and it sets the cap colour that the highlight
    // starts and ends with.
    TKnobGauge::SetColors(GaugeSchemeColors(TGaugeScheme::Knob));
    for (TGaugePointerRange* range : {GreenLine(), RedLine()}) {
        range->GetGradient()->SetMidColor(clNone);
        range->GetGradient()->SetEndColor(clNone);
        range->Pen().SetStyle(psClear);
        range->SetSpiralled(false);
    }
    Frame()->InitVisible(false);
    EndPoint()->InitVisible(false);
    Center()->SetBothSizes(50);
    // Shown by default, so a hidden highlight is what a file keeps.
    highlight_->InitVisible(true);
    highlight_->SetStartColor(Center()->GetColor());
    highlight_->SetEndColor(Center()->GetColor());
    highlight_->SetMidColor(static_cast<TColor>(0xFDF5E6));
    highlight_->SetDirection(gdLeftRight);
}

TKnobGauge::~TKnobGauge()
{
    // The chart must not keep a listener that no longer exists.
    if (TCustomAxisPanel* chart = listened_.Get()) chart->RemoveListener(this);
}

void TKnobGauge::DeclareProperties(TPropertyDeclarer<TKnobGauge>& p)
{
    using G = TKnobGauge;
    p.Boolean("ActiveCenter", &G::ActiveCenter, &G::SetActiveCenter).Default(false);
    p.Boolean("AxisInside", &G::AxisInside, &G::SetAxisInside).Default(false);
    p.Object("HighlightGradient", &G::HighlightGradient, &G::SetHighlightGradient);
}

void TKnobGauge::SetHighlightGradient(const TDuvGradient* value) { highlight_->Assign(value); }

void TKnobGauge::SetColors(const TGaugeColors& colors)
{
    TCircularGauge::SetColors(colors);
    // Ranges and hands are touched only when the collections hold them, so the colours can also be
    // set on a gauge with fewer. Gradient colours change only where the gradient is shown.
    if (Ranges()->Count() > 0) {
        TDuvGradient* gradient = GreenLine()->GetGradient();
        gradient->SetDirection(gdRightLeft);
        if (gradient->Visible()) {
            gradient->SetStartColor(GetColor(9));
            gradient->SetMidColor(GetColor(10));
            gradient->SetEndColor(GetColor(11));
        }
    }
    if (Ranges()->Count() > 1) {
        TDuvGradient* gradient = RedLine()->GetGradient();
        gradient->SetDirection(gdLeftRight);
        if (gradient->Visible()) {
            gradient->SetStartColor(GetColor(6));
            gradient->SetMidColor(GetColor(7));
            gradient->SetEndColor(GetColor(8));
        }
    }
    Center()->SetColor(GetColor(17));
    Center()->GetGradient()->SetVisible(false);
    if (Hands()->Count() > 0) {
        Hand()->Pen().SetColor(GetColor(12));
        Hand()->SetColor(GetColor(15));
    }
}

void TKnobGauge::SetupAxis()
{
    TCircularGauge::SetupAxis();
    if (TChartAxis* axis = GetAxis()) axis->Labels().Font()->SetSize(12);
}

void TKnobGauge::CalcGaugeBounds()
{
    TCircularGauge::CalcGaugeBounds();
    TChartAxis* axis = GetAxis();
    if (axis && axis->Labels().Visible()) {
        TCanvas3D& canvas = ParentChart()->Canvas();
        // The font has to be on the canvas before its height is measured. Half a line is kept free
        // at the top for the labels.
        canvas.AssignFont(*axis->Labels().Font());
        Bounds.Top += GaugeRound(canvas.FontHeight() * 0.5);
    }
    // The longer side is cut equally at both ends to make a square: 300 by 200 loses 50 on the
    // left and 50 on the right. With an odd difference one extra pixel remains.
    const int w = Bounds.Right - Bounds.Left, h = Bounds.Bottom - Bounds.Top;
    if (h < w) {
        Bounds.Left += (w - h) / 2;
        Bounds.Right -= (w - h) / 2;
    } else {
        Bounds.Top += (h - w) / 2;
        Bounds.Bottom -= (h - w) / 2;
    }
}

// The cap and hand 0 follow the knob's size at every drawing; they are drawn at it, not
// written into the pointers, so a drawing leaves the saved chart as it was.
TSize TKnobGauge::CenterSize() const
{
    TSize size = TCircularGauge::CenterSize();
    // These are half sizes, since DrawCenter measures them from the middle: a knob 200 wide gets
    // 50, a cap 100 across. Before Bounds has a size, the base class's value stands.
    const int w = Bounds.Right - Bounds.Left, h = Bounds.Bottom - Bounds.Top;
    if (w > 0) size.cx = std::max(1, w / 4);
    if (h > 0) size.cy = std::max(1, h / 4);
    return size;
}

int TKnobGauge::HandWidth(int index) const
{
    const int w = Bounds.Right - Bounds.Left;
    // Only hand 0 scales with the knob, to 40 for a width of 200; other hands keep the width the
    // base class gives them.
    return index == 0 && w > 0 ? std::max(1, w / 5) : TCircularGauge::HandWidth(index);
}

void TKnobGauge::DrawFace()
{
    if (axisInside_) return TCircularGauge::DrawFace();
    const TRect inner = InnerRect;
    // The face is drawn smaller to leave room for the scale around it. InnerRect is put back
    // afterwards because DrawScale takes off the same AxisSpace itself.
    InnerRect = Shrunk(inner, AxisSpace);
    TCircularGauge::DrawFace();
    InnerRect = inner;
}

void TKnobGauge::DrawRange(TGaugePointerRange& range)
{
    if (!range.Visible() || !ParentChart()) return;
    // The green and red lines fill the scale's ring; further ranges keep their own width.
    const bool line = (Ranges()->Count() > 0 && &range == Ranges()->Range(0)->Format()) ||
                      (Ranges()->Count() > 1 && &range == Ranges()->Range(1)->Format());
    // The negative distance grows InnerRect by AxisSpace - 1. For the first two ranges that is
    // also the band's width: with an AxisSpace of 11, 10 pixels out and 10 wide.
    DrawBandIn(range, Shrunk(InnerRect, -(AxisSpace - 1)), line ? std::max(1, AxisSpace - 1) : range.VertSize());
}

void TKnobGauge::DrawScale()
{
    // The scale's ring lies outside the face; the hands keep to the face.
    if (!axisInside_) InnerRect = Shrunk(InnerRect, AxisSpace);
    TCircularGauge::DrawScale();
}

void TKnobGauge::DrawCrescent(const TRect& rect, int first, int last, double shift)
{
    const TPointFloatArray points = KnobCrescent(rect, first, last, shift);
    if (points.empty()) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.Pen().SetStyle(psClear);
    canvas.ApplyPen();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().GetGradient()->Assign(highlight_.get());
    canvas.ApplyBrush(canvas.Brush());
    canvas.PolygonFloat(points);
    // The canvas brush is shared, so the gradient is switched off again; otherwise later fills
    // would carry the highlight.
    canvas.Brush().GetGradient()->SetVisible(false);
}

void TKnobGauge::DrawCenter()
{
    TCircularGauge::DrawCenter();
    if (!Center()->Visible() || !highlight_->Visible()) return;
    const int cx = (Bounds.Left + Bounds.Right) / 2, cy = (Bounds.Top + Bounds.Bottom) / 2;
    const TSize size = CenterSize();
    const TRect k{cx - size.cx, cy - size.cy, cx + size.cx, cy + size.cy};
    // The crescents sit a little inside the cap's edge: a cap 100 across is inset by 6 on each
    // side.
    const int dx = (k.Right - k.Left) / 15, dy = (k.Bottom - k.Top) / 15;
    const TRect r{k.Left + dx, k.Top + dy, k.Right - dx, k.Bottom - dy};
    // 90 to 180 degrees is the upper left of the cap and 270 to 360 the lower right; the larger
    // shift moves the second inner arc up and to the left.
    DrawCrescent(r, 90, 180, 0.02);
    DrawCrescent(r, 270, 360, 0.38);
    KnobRect = k;
}

void TKnobGauge::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    CalcGaugeBounds();
    // AxisSpace is rebuilt for every drawing, before the base class starts the steps that use it.
    // Visible minor ticks of 4 and ticks of 8 give 13; without an axis it stays 1. Ticks with a
    // hidden pen take no room.
    AxisSpace = 1;
    // The scale draws with the gauge's own tick pens and lengths.
    if (GetAxis()) {
        const TGaugeSeriesPointer& minor = *MinorTicks();
        const TGaugeSeriesPointer& ticks = *Ticks();
        if (minor.Pen().Visible()) AxisSpace += std::clamp(minor.VertSize(), -DrawingCoordinateLimit, DrawingCoordinateLimit);
        if (ticks.Pen().Visible()) AxisSpace += std::clamp(ticks.VertSize(), -DrawingCoordinateLimit, DrawingCoordinateLimit);
    }
    TCircularGauge::DrawAllPoints();
}

void TKnobGauge::SetParentChart(TCustomAxisPanel* value)
{
    // Leaving the old chart first means the gauge listens to one chart at most, even when the same
    // chart is set twice. A gauge being destroyed, or one set to no chart, ends up listening to
    // none.
    if (TCustomAxisPanel* chart = listened_.Get()) chart->RemoveListener(this);
    listened_ = nullptr;
    TCircularGauge::SetParentChart(value);
    if (HasState(csDestroying) || !value) return;
    value->AddListener(this);
    listened_ = value;
}

void TKnobGauge::RestoreCursor()
{
    // A release can arrive without a press before it, and then there is no cursor to put back.
    if (cursorSaved_) SetScreenCursor(savedCursor_);
}

void TKnobGauge::MouseDown(int x, int y)
{
    // When the hand cursor is already showing from an earlier press, it is not saved again;
    // otherwise the release would restore the hand instead of the cursor from before.
    if (!cursorSaved_ || ScreenCursor() != crHandPoint) {
        savedCursor_ = ScreenCursor();
        cursorSaved_ = true;
    }
    Dragging = PointInsideEllipseRect({x, y}, KnobRect);
    if (Dragging)
        SetScreenCursor(crHandPoint);
    else
        RestoreCursor();
}

void TKnobGauge::MouseUp()
{
    Dragging = false;
    // RestoreCursor reads cursorSaved_, so the flag is cleared only after it.
    RestoreCursor();
    cursorSaved_ = false;
}

void TKnobGauge::MouseMove(int x, int y)
{
    if (Dragging) {
        const TPoint centre{(Bounds.Left + Bounds.Right) / 2, (Bounds.Top + Bounds.Bottom) / 2};
        // Each move event that counts as a turn changes the value by a hundredth of the scale,
        // however far the mouse went: by 1 on a scale from 0 to 100.
        const double step = (Maximum() - Minimum()) * 0.01;
        switch (KnobTurn(centre, last_, {x, y})) {
        case 1: SetValue(Value() < Maximum() ? Value() + step : Maximum()); break;
        case -1: SetValue(Value() > Minimum() ? Value() - step : Minimum()); break;
        default: break;
        }
    }
    last_ = {x, y};
}

void TKnobGauge::PanelEvent(TDuvEvent& event)
{
    auto* mouse = dynamic_cast<TDuvMouseEvent*>(&event);
    // Events of other kinds or other buttons are left alone, as is everything while the centre is
    // not active.
    if (!mouse || !activeCenter_ || mouse->Button != mbLeft) return;
    switch (mouse->Event) {
    case TMouseEventKind::Down: MouseDown(mouse->X, mouse->Y); break;
    case TMouseEventKind::Up: MouseUp(); break;
    case TMouseEventKind::Move: MouseMove(mouse->X, mouse->Y); break;
    }
    // A turn of the knob is the knob's: the chart under it neither zooms nor pans.
    if (Dragging) mouse->Reply = TEventReply::CancelChart;
}

void TKnobGauge::SetGalleryLook()
{
    TCustomGaugeMinMax::SetGalleryLook();
    Hand()->SetDistance(0);
    if (TChartAxis* axis = GetAxis()) axis->Labels().Font()->SetColor(static_cast<TColor>(0x808080));
}

void DuvKnobGaugeInitialization()
{
    // Counted like the other series' start-up: the first call registers, and the finalization
    // matching it, the last one, unregisters.
    if (knobGaugeStarted++ != 0) return;
    RegisterSeriesType(&TKnobGauge::StaticClass(), &DuvMsgGalleryKnobGauge, &DuvMsgGalleryGauges, 1);
}

void DuvKnobGaugeFinalization()
{
    if (--knobGaugeStarted != 0) return;
    UnregisterSeriesClasses({&TKnobGauge::StaticClass()});
}
