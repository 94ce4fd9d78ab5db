/*
 * Draws a dial with a needle that shows a single number, held as the first point of the series.
 * AngleOf turns values into dial angles, and the ticks, labels, arc and needle all take their
 * places from it. DrawAllPoints paints the dial and then decides whether the needle belongs to
 * that picture or to a live layer above it; the answer stays in needleOnLayer_. SetValue reads
 * that flag to redraw the layer alone where it can, and otherwise asks for a full repaint.
 * PrepareToDraw clears the flag before a new drawing, so it has to run ahead of DrawAllPoints.
 */
#include "chart/series-ext/DuvGauges.h"

#include "chart/graphics/DuvTypes.h"
#include "chart/series-ext/DuvCircularGauge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/PixelRange.h"
#include "chart/series/RuRazaziMarks.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/NumText.h"
#include "platform/core/Random.h"
#include "platform/core/PropertyCopy.h"

namespace {

int gaugesStarted = 0;

// Both offsets are subtracted, so angle 0 points left, 90 up, 180 right and 270 down: dial angles
// grow clockwise on the screen. Code that passes angles to the canvas converts them with 180 minus
// the angle.
TPoint AtAngle(int cx, int cy, double angle, double rx, double ry)
{
    return {cx - GaugeRound(std::cos(angle * GaugeDegree) * rx), cy - GaugeRound(std::sin(angle * GaugeDegree) * ry)};
}

// Pixels a pointer takes along the needle: nothing when hidden.
int PointerSize(const TSeriesPointer& pointer)
{
    if (!pointer.Visible()) return 0;
    // VertSize counts from the middle, hence the doubling. The sum is made in 64 bits and clamped,
    // so extreme sizes cannot overflow an int.
    long long size = 2LL * pointer.VertSize();
    if (pointer.Pen().Visible()) size += pointer.Pen().Width();
    return static_cast<int>(std::clamp<long long>(size, -DrawingCoordinateLimit, DrawingCoordinateLimit));
}

// Distance from p to the segment a-b.
double DistanceToSegment(const TPoint& p, const TPoint& a, const TPoint& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length = dx * dx + dy * dy;
    // t is the place of the nearest point along the line, 0 at a and 1 at b; the clamp keeps it on
    // the segment. When a and b coincide t is 0 and the result is the distance to a.
    double t = length > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

}  // namespace

double NeedleAngle(double value, double minimum, double maximum, double totalAngle, double rotation)
{
    // An empty range would divide by zero below, so the needle gets a fixed angle.
    if (maximum == minimum) return rotation + 90;
    // The maximum lands on 360 + rotation and the minimum totalAngle before it. With a range of 0
    // to 100, a total of 90 and a rotation of 135, the value 0 gives 405, 50 gives 450 (straight
    // up) and 100 gives 495. The result is not brought below 360, which sine and cosine do not
    // mind but comparisons do.
    return 360 - (totalAngle - totalAngle * (value - minimum) / (maximum - minimum)) + rotation;
}

TGaugeSeries::TGaugeSeries(TComponent* owner)
    : TCircledSeries(owner), center_(std::make_unique<TSeriesPointer>(this)),
      circlePen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      endPoint_(std::make_unique<TSeriesPointer>(this))
{
    center_->Brush().SetStyle(bsSolid);
    center_->SetColor(clBlack);
    center_->SetStyle(psCircle);
    center_->SetBothSizes(8);
    center_->GetGradient()->SetVisible(true);
    endPoint_->Brush().SetStyle(bsSolid);
    endPoint_->SetColor(clWhite);
    endPoint_->SetStyle(psCircle);
    endPoint_->SetBothSizes(3);
    endPoint_->InitVisible(false);
    SetCircled(true);
    SetShowInLegend(false);
    Shadow().SetDefaultValues(false, Shadow().Color(), Shadow().HorizSize());
    // Together with a total angle of 90 this centres the dial's arc on the top.
    SetRotationAngle(135);
    // The needle reads point 0, so a new gauge starts with one.
    AddPointY(0);
}

TGaugeSeries::~TGaugeSeries() = default;

void TGaugeSeries::DeclareProperties(TPropertyDeclarer<TGaugeSeries>& p)
{
    using G = TGaugeSeries;
    p.Float("TotalAngle", &G::TotalAngle, &G::SetTotalAngle).Default(TVariant(90.0));
    p.Object("Center", &G::Center, &G::SetCenter);
    p.Object("CirclePen", [](const G& g) { return &g.CirclePen(); }, &G::SetCirclePen);
    p.Object("CircleGradient", &G::CircleGradient, &G::SetCircleGradient);
    p.Integer("HandDistance", &G::HandDistance, &G::SetHandDistance).Default(3);
    p.Object("EndPoint", &G::EndPoint, &G::SetEndPoint);
    p.Boolean("FullRepaint", &G::FullRepaint, &G::SetFullRepaint).Default(false);
    p.Integer("HandWidth", &G::HandWidth, &G::SetHandWidth).Default(0);
    p.Boolean("LabelsInside", &G::LabelsInside, &G::SetLabelsInside).Default(true);
    p.Float("Maximum", &G::Maximum, &G::SetMaximum).Default(TVariant(100.0));
    p.Float("Minimum", &G::Minimum, &G::SetMinimum).Default(TVariant(0.0));
    p.Integer("MinorTickDistance", &G::MinorTickDistance, &G::SetMinorTickDistance).Default(0);
    p.Enum("ShapeStyle", &G::ShapeStyle, &G::SetShapeStyle).Default(gsSlice);
    p.Enum("HandStyle", &G::HandStyle, &G::SetHandStyle).Default(hsLine);
    p.Event("OnChange", &G::OnChange);
    // The same 135 is set in the constructor; the two have to agree.
    p.Integer("RotationAngle", &G::RotationAngle, &G::SetRotationAngle).Default(135);
    p.Object("Pen", [](const G& g) { return &g.Pen(); }, &G::SetPen);
    // The first point, which the data copy takes.
    p.Float("Value", &G::Value, &G::SetValue).Default(TVariant(0.0)).ViewOfState();
}

void TGaugeSeries::SetShapeStyle(TGaugeShapeStyle value)
{
    if (shapeStyle_ == value) return;
    shapeStyle_ = value;
    RequestRepaint();
}

void TGaugeSeries::SetHandStyle(THandStyle value)
{
    if (handStyle_ == value) return;
    handStyle_ = value;
    RequestRepaint();
}

double TGaugeSeries::Value()
{
    // Reading the value of an emptied series puts a point of 0 back, which is why this method is
    // not const.
    if (YValues()->Count() == 0) AddPointY(0);
    return YValues()->GetValueAt(0);
}

void TGaugeSeries::SetMaximum(double value)
{
    ChangeDouble(maximum_, value);
    // Pulls the value down to the new maximum: with a value of 80, a maximum of 50 leaves 50.
    // SetValue itself does not hold values to the range, so a later call may still go past it.
    SetValue(std::min(Value(), value));
}

void TGaugeSeries::SetMinimum(double value)
{
    ChangeDouble(minimum_, value);
    SetValue(std::max(Value(), value));
}

double TGaugeSeries::AngleOf(double value) const
{
    return NeedleAngle(value, minimum_, maximum_, totalAngle_, RotationAngle());
}

TChartAxis* TGaugeSeries::Axis() const { return VertAxisObject(); }

bool TGaugeSeries::FastMode() const
{
    TCustomAxisPanel* chart = ParentChart();
    return !fullRepaint_ && chart && chart->Canvas().CanDrawDirect();
}

void TGaugeSeries::SetValue(double value)
{
    if (YValues()->Count() > 0) {
        const double current = YValues()->GetValueAt(0);
        // Comparing the bytes rather than the numbers lets a NaN count as unchanged when the same
        // NaN is set again, while 0 and -0 count as different. An unchanged value causes neither a
        // repaint nor OnChange.
        if (std::memcmp(&current, &value, sizeof value) == 0) return;
    }
    if (YValues()->Count() == 0)
        AddPointY(value);
    else
        YValues()->SetValueAt(0, value);
    // Where the last paint drew the needle on the live layer and a paint now would too, that
    // layer alone is drawn again.
    TCustomAxisPanel* chart = ParentChart();
    // The old needle must be on the layer too: one painted into the dial's picture would stay
    // visible if the layer alone were redrawn.
    if (chart && needleOnLayer_ && NeedleOnLayerAt(value) && chart->RepaintLayer())
        AnnounceChange(this);
    else
        RequestRepaint();
    if (OnChange) OnChange(this);
}

void TGaugeSeries::PointAdded(TChartSeries* sender, int index)
{
    // A point added to the series is its new value.
    const double value = YValues()->GetValueAt(index);
    // Writes the list directly instead of calling SetValue, so OnChange is not raised from here.
    // Adding 40 to a gauge that already has its first point makes 40 the value.
    if (index > 0) YValues()->SetValueAt(0, value);
    TCircledSeries::PointAdded(sender, index);
}

TPoint TGaugeSeries::NeedleTip() { return NeedleTipAt(Value()); }

TPoint TGaugeSeries::NeedleTipAt(double value)
{
    const double angle = AngleOf(value);
    const TPoint outer = AtAngle(CircleXCenter, CircleYCenter, angle, XRadius, YRadius);
    // d is how far the tip stays inside the circle: the end point's size, the hand distance and,
    // with labels inside, a line of text. A hidden end point, a distance of 3 and a font height of
    // 13 give 16.
    long long d = static_cast<long long>(PointerSize(*endPoint_)) + handDistance_;
    TChartAxis* axis = Axis();
    if (labelsInside_ && axis && axis->Labels().Visible() && ParentChart()) {
        TCanvas3D& canvas = ParentChart()->Canvas();
        // The font has to be set before FontHeight is asked, and it stays set on the canvas
        // afterwards.
        canvas.AssignFont(*axis->Labels().Font());
        d += canvas.FontHeight();
    }
    if (d <= 0) return outer;
    const double dx = outer.X - CircleXCenter, dy = outer.Y - CircleYCenter;
    // The length is measured along this angle because the two radii may differ. With a length of
    // 100 and d of 16 the tip lies at 0.84 of the way out.
    const double length = std::hypot(dx, dy);
    if (length == 0) return outer;
    const double k = (length - static_cast<double>(d)) / length;
    return {CircleXCenter + GaugeRound(dx * k), CircleYCenter + GaugeRound(dy * k)};
}

// The cast is needed because Value may add the missing first point.
TPoint TGaugeSeries::NeedleStart() const { return NeedleStartAt(const_cast<TGaugeSeries*>(this)->Value()); }

TPoint TGaugeSeries::NeedleStartAt(double value) const
{
    const TPoint centre{CircleXCenter, CircleYCenter};
    // Only a visible circle lets the needle start at its rim; with other shapes it starts at the
    // dial's centre.
    if (!center_->Visible() || center_->Style() != psCircle) return centre;
    const double angle = AngleOf(value);
    const double half = PointerSize(*center_) * 0.5;
    return {centre.X - GaugeRound(std::cos(angle * GaugeDegree) * half), centre.Y - GaugeRound(std::sin(angle * GaugeDegree) * half)};
}

TRect TGaugeSeries::NeedlePlace(double value)
{
    const TPoint start = NeedleStartAt(value), tip = NeedleTipAt(value);
    // The pen, the triangle's half width at the start and the end point reach past the line.
    long long reach = 1LL + std::abs(Pen().Width()) + PointerSize(*endPoint_);
    // These width rules repeat those in DrawNeedle and have to change with them, or the needle
    // could reach outside the rectangle tested for the layer.
    if (handStyle_ == hsTriangle) reach += handWidth_ != 0 ? std::abs(handWidth_) : center_->Visible() ? center_->GetMaxSize() : 4;
    const int r = static_cast<int>(std::clamp<long long>(reach, 0, DrawingCoordinateLimit));
    return {std::min(start.X, tip.X) - r, std::min(start.Y, tip.Y) - r, std::max(start.X, tip.X) + r,
            std::max(start.Y, tip.Y) + r};
}

bool TGaugeSeries::NeedleOnLayerAt(double value)
{
    TCustomAxisPanel* chart = ParentChart();
    // The needle may go on the layer when it is visible, the chart can draw directly and the chart
    // reports the needle's rectangle as being on top.
    return chart && Pen().Visible() && FastMode() && chart->FigureOnTop(*this, NeedlePlace(value));
}

void TGaugeSeries::PaintNeedleLayer()
{
    // DrawAllPoints draws the needle when the flag is false and this method when it is true, so it
    // is not painted twice.
    if (needleOnLayer_ && Active()) DrawNeedle();
}

void TGaugeSeries::DrawNeedle()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignPen(Pen());
    const TPoint start = NeedleStart(), tip = NeedleTip();
    if (handStyle_ == hsLine) {
        canvas.LinePoints(start, tip);
    } else {
        int w = handWidth_;
        if (w == 0) w = center_->Visible() ? center_->GetMaxSize() : 4;
        w = std::clamp(w, -DrawingCoordinateLimit, DrawingCoordinateLimit);
        // A quarter turn from the needle gives the direction of the triangle's base. The base
        // reaches w to both sides of the start, so it is 2 * w wide.
        const double angle = AngleOf(Value()) + 90;
        const int dx = GaugeRound(std::cos(angle * GaugeDegree) * w);
        const int dy = GaugeRound(std::sin(angle * GaugeDegree) * w);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Pen().Color());
        canvas.ApplyBrush(canvas.Brush());
        canvas.Polygon({{start.X + dx, start.Y + dy}, {start.X - dx, start.Y - dy}, tip});
    }
    if (endPoint_->Visible()) {
        endPoint_->PreparePen(canvas, endPoint_->GetColor());
        const double half = PointerSize(*endPoint_) * 0.5;
        const double angle = AngleOf(Value());
        // NeedleTipAt left room for the end point's full size, so its middle goes half that size
        // further out. The end point then touches the tip and keeps the hand distance from the
        // circle.
        const TPoint at{tip.X - GaugeRound(std::cos(angle * GaugeDegree) * half), tip.Y - GaugeRound(std::sin(angle * GaugeDegree) * half)};
        endPoint_->DrawStyled(canvas, false, at.X, at.Y, endPoint_->HorizSize(), endPoint_->VertSize(), endPoint_->GetColor(),
                              endPoint_->Style());
    }
}

int TGaugeSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return -1;
    TPoint p{x, y};
    // In 3D the mouse position is first brought back to the plane of the series, since the
    // needle's ends are in flat coordinates.
    if (chart->View3D()) chart->Canvas().Unproject(p.X, p.Y, StartZ);
    // One pixel is added to the pen width so that a thin needle can still be hit.
    const double tolerance = std::clamp(Pen().Width(), 0, DrawingCoordinateLimit) + 1.0;
    return DistanceToSegment(p, NeedleStart(), NeedleTip()) <= tolerance ? 0 : -1;
}

// The gauge has one value, so the requested count plays no part.
void TGaugeSeries::AddRandomSamples(int, bool) { SetValue(minimum_ + Random() * (maximum_ - minimum_)); }

void TGaugeSeries::SetGalleryView3D(bool value)
{
    TCircledSeries::SetGalleryView3D(value);
    if (ParentChart()) ParentChart()->SetView3D(false);
    SetCircled(true);
}

void TGaugeSeries::SetGalleryLook()
{
    TCircledSeries::SetGalleryLook();
    if (TChartAxis* axis = Axis()) {
        axis->SetMinorTickCount(1);
        axis->SetTickLength(4);
        axis->SetMinorTickLength(2);
    }
    SetHandDistance(3);
    center_->SetBothSizes(2);
    SetFullRepaint(true);
    Pen().SetColor(static_cast<TColor>(0xFF0000));
    GetFrame()->SetVisible(true);
    // Makes FireBeforeDrawValues enlarge the dial to fill its small picture.
    fitDial_ = true;
}

void TGaugeSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* gauge = dynamic_cast<const TGaugeSeries*>(source)) {
        // Minimum, Maximum and Value are not in the list, since they are data rather than look. A
        // source of another type goes straight to the base class.
        AssignPublishedNamed(*this, *gauge,
                             {"TotalAngle", "Center", "CirclePen", "HandDistance", "EndPoint", "HandWidth",
                              "LabelsInside", "MinorTickDistance", "HandStyle", "ShapeStyle"});
    }
    TCircledSeries::AssignFormat(source);
}

void TGaugeSeries::PrepareChart()
{
    TCustomAxisPanel* chart = ParentChart();
    // Among series drawn against the axes the chart and its axes stay as the user has them.
    if (Axis() && !chart->SeriesScalesAxis(this, Axis())) return;
    chart->SetView3DWalls(false);
    chart->SetView3D(false);
    if (auto* full = dynamic_cast<TCustomChart*>(chart)) full->Frame()->SetVisible(false);
    if (TChartAxis* axis = Axis()) {
        axis->SetTickLength(14);
        axis->SetMinorTickLength(6);
    }
    // Remembered so that SetActive does not prepare the same chart again and undo settings made
    // since. The early return above skips this, so a later activation tries again.
    prepared_ = chart;
}

void TGaugeSeries::SetParentChart(TCustomAxisPanel* value)
{
    // The base call comes first because PrepareChart works on ParentChart, which must already be
    // the new chart.
    TCircledSeries::SetParentChart(value);
    if (HasState(csDestroying)) return;
    center_->AttachToPanel(value);
    endPoint_->AttachToPanel(value);
    needlePainter_.Join(value, TPanelLayer::Live);
    if (Active() && value) PrepareChart();
}

void TGaugeSeries::SetActive(bool value)
{
    TCircledSeries::SetActive(value);
    if (Active() && ParentChart() && ParentChart() != prepared_.Get()) PrepareChart();
}

void TGaugeSeries::PrepareToDraw()
{
    TCircledSeries::PrepareToDraw();
    // A drawing that does not draw the dial leaves no needle on the layer either.
    needleOnLayer_ = false;
}

void TGaugeSeries::FireBeforeDrawValues()
{
    TCustomAxisPanel* chart = ParentChart();
    TChartAxis* axis = Axis();
    if (chart && axis) {
        const TDuvPen& pen = *axis->Axis();
        // Half of a thick axis pen falls outside the circle, so the room shrinks by that much: a
        // width of 5 takes 2 pixels from each side. Labels outside the dial take a line of text
        // more.
        long long a = pen.Visible() && pen.Width() >= 2 ? pen.Width() / 2 : 0;
        if (!labelsInside_ && axis->Labels().Visible()) {
            chart->Canvas().AssignFont(*axis->Labels().Font());
            a += chart->Canvas().FontHeight();
        }
        const int d = static_cast<int>(std::clamp<long long>(a, -DrawingCoordinateLimit, DrawingCoordinateLimit));
        if (d != 0) chart->ChartRect = {chart->ChartRect.Left + d, chart->ChartRect.Top + d, chart->ChartRect.Right - d,
                                        chart->ChartRect.Bottom - d};
    }
    TCircledSeries::FireBeforeDrawValues();
    // Comes after the base call because the fit compares its radius with XRadius and then replaces
    // the circle.
    if (fitDial_) FitDialToChartRect();
}

void TGaugeSeries::FitDialToChartRect()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || shapeStyle_ == gsEllipse || !(totalAngle_ > 0 && totalAngle_ < 360)) return;
    // What the dial spans on a circle of radius 1: the centre (the needle's foot) and its arc.
    constexpr int unit = 1000, steps = 64;
    const double from = AngleOf(minimum_), to = AngleOf(maximum_);
    if (!std::isfinite(from) || !std::isfinite(to)) return;
    // Starting from an empty box at 0, 0 keeps the dial's centre inside the span even when the arc
    // does not surround it.
    TRect span{0, 0, 0, 0};
    for (int k = 0; k <= steps; ++k) {
        const TPoint p = AtAngle(0, 0, from + (to - from) * k / steps, unit, unit);
        span = {std::min(span.Left, p.X), std::min(span.Top, p.Y), std::max(span.Right, p.X), std::max(span.Bottom, p.Y)};
    }
    const TRect& room = chart->ChartRect;
    const double width = room.Right - room.Left, height = room.Bottom - room.Top;
    const int spanWidth = std::max(1, span.Right - span.Left), spanHeight = std::max(1, span.Bottom - span.Top);
    // Takes the largest radius whose span fits both ways. An arc from 405 to 495 spans 1414 by
    // 1000 units, so a room of 200 by 100 allows 141 across and 100 down, and the radius is 100.
    const double radius = std::min(width * unit / spanWidth, height * unit / spanHeight);
    // Never smaller than the whole circle would be drawn, nor wider than the room allows for.
    if (!(radius > XRadius) || !(radius < DrawingCoordinateLimit)) return;
    const int r = GaugeRound(radius);
    const int cx = GaugeRound((room.Left + room.Right) / 2.0 - radius * (span.Left + span.Right) / (2.0 * unit));
    // Centres the span, not the circle, in the room. In that example the span runs from -1000 to 0
    // vertically, which puts the circle's centre 50 below the middle, on the room's bottom edge.
    const int cy = GaugeRound((room.Top + room.Bottom) / 2.0 - radius * (span.Top + span.Bottom) / (2.0 * unit));
    SetCircleRect({cx - r, cy - r, cx + r, cy + r});
}

int TGaugeSeries::ArcPixels() const { return DialArcPixels(XRadius, YRadius, totalAngle_); }

void TGaugeSeries::DrawBackground()
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    DrawCircleShadow();
    canvas.AssignBrushColor(CircleBrush(), EffectiveBackColor(), EffectiveBackColor());
    canvas.AssignPen(*circlePen_);
    // A full turn would make the pie's two angles coincide, so it is drawn as an ellipse.
    if (shapeStyle_ == gsEllipse || totalAngle_ == 360) {
        canvas.EllipseWithZ(CircleRect.Left, CircleRect.Top, CircleRect.Right, CircleRect.Bottom, StartZ);
        return;
    }
    // Canvas angles run the other way round, so the pie goes from the maximum to the minimum. A
    // maximum at 495 gives -315, raised to 45.
    double from = 180 - AngleOf(maximum_);
    if (from < 0) from += 360;
    canvas.PieAngles(CircleRect, from, 180 - AngleOf(minimum_));
}

void TGaugeSeries::DrawTicksAndLabels(TChartAxis& axis, double increment)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignFont(*axis.Labels().Font());
    canvas.AssignPen(*axis.Ticks());
    canvas.SetBackMode(TRANSPARENT);
    const int length = axis.TickLength();
    const double rtx = XRadius - length, rty = YRadius - length;
    const int fh = canvas.FontHeight();
    // Neither an empty range nor a step of 0 can be divided into ticks.
    if (maximum_ == minimum_ || increment == 0) return;
    TLinearScaleSteps steps = LinearTickSteps(minimum_, maximum_, increment, ArcPixels(), false);
    // A full circle's last tick and label would fall on its first.
    if (totalAngle_ >= 360 && steps.Count > 0 && !(steps.Value(steps.Count - 1) < maximum_)) --steps.Count;
    for (int k = 0; k < steps.Count; ++k) {
        const double v = steps.Value(k);
        double angle = AngleOf(v);
        const TPoint in = AtAngle(CircleXCenter, CircleYCenter, angle, rtx, rty);
        if (axis.Ticks()->Visible()) {
            canvas.AssignPen(*axis.Ticks());
            canvas.LinePoints(in, AtAngle(CircleXCenter, CircleYCenter, angle, XRadius, YRadius));
        }
        if (!axis.Labels().Visible()) continue;
        std::string text = FormatFloat(ValueFormat(), v);
        if (chart->OnGetAxisLabel) chart->OnGetAxisLabel(&axis, nullptr, k, text);
        TPoint anchor = labelsInside_ ? in : AtAngle(CircleXCenter, CircleYCenter, angle, XRadius + fh, YRadius + fh);
        if (labelsInside_) {
            // Angles can pass 360, as 495 does for the default maximum. A turn is taken off so
            // that the test for the lower half below sees 135.
            if (angle > 360) angle -= 360;
            if (angle < 0) angle += 360;
            // Moves the text sideways towards the middle of the dial: right on the left side, left
            // on the right side, and not at all at the top.
            anchor.X += GaugeRound(canvas.TextWidth(text) * 0.5 * std::cos(angle * GaugeDegree));
        }
        // In the lower half the sine is negative, so the text moves up, by a full line at 270
        // degrees.
        if (angle > 180 && angle < 360) anchor.Y += GaugeRound(fh * std::sin(angle * GaugeDegree));
        canvas.AssignFont(*axis.Labels().Font());
        canvas.TextOut(anchor.X, anchor.Y, text);
    }
}

void TGaugeSeries::DrawMinorTicks(TChartAxis& axis, double increment)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const int n = axis.MinorTickCount();
    const double range = maximum_ - minimum_;
    if (!(range > 0) || !(increment > 0) || !std::isfinite(range) || !std::isfinite(increment)) return;
    // Every step below the maximum gets its minor ticks, the last one too when it falls short.
    const double sets = std::ceil(range / increment);
    // Draws no minor ticks at all when they would outnumber the arc's pixels. This also keeps sets
    // small enough for the conversion to int below.
    if (!(sets * (n + 1.0) <= ArcPixels())) return;
    canvas.AssignPen(*axis.MinorTicks());
    const int distance = std::clamp(minorTickDistance_, -DrawingCoordinateLimit, DrawingCoordinateLimit);
    const int length = axis.MinorTickLength();
    const double s = increment / (n + 1.0);
    for (int d = 0; d < static_cast<int>(sets); ++d) {
        const double v = minimum_ + d * increment;
        // Guards against a set too many when rounding pushes the quotient just over a whole
        // number.
        if (!(v < maximum_)) break;
        for (int i = 1; i <= n; ++i) {
            const double x = v + i * s;
            // Cuts the last set off at the maximum. A range of 0 to 100 with a step of 30 and one
            // minor tick draws 15, 45 and 75 and leaves out 105.
            if (x > maximum_) break;
            const double angle = AngleOf(x);
            canvas.LinePoints(AtAngle(CircleXCenter, CircleYCenter, angle, XRadius - distance, YRadius - distance),
                              AtAngle(CircleXCenter, CircleYCenter, angle, XRadius - length - distance,
                                      YRadius - length - distance));
        }
    }
}

void TGaugeSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TChartAxis* axis = Axis();
    double increment = axis ? axis->Increment() : 0;
    // Without a step from the axis the range is divided into quarters, so 0 to 100 is marked at 0,
    // 25, 50, 75 and 100.
    if (increment == 0) increment = (maximum_ - minimum_) * 0.25;
    if (Brush().Style() != bsClear) DrawBackground();
    TCanvas3D& canvas = chart->Canvas();
    if (center_->Visible()) {
        center_->PreparePen(canvas, center_->GetColor());
        center_->DrawStyled(canvas, false, CircleXCenter, CircleYCenter, center_->HorizSize(), center_->VertSize(),
                            center_->GetColor(), center_->Style());
    }
    if (axis) {
        if (axis->Ticks()->Visible() || axis->Labels().Visible()) DrawTicksAndLabels(*axis, increment);
        if (axis->MinorTicks()->Visible() && axis->MinorTickCount() > 0) DrawMinorTicks(*axis, increment);
        if (axis->Axis()->Visible()) {
            canvas.AssignPen(*axis->Axis());
            canvas.ArcAngles(CircleRect.Left, CircleRect.Top, CircleRect.Right, CircleRect.Bottom, 180 - AngleOf(maximum_),
                             180 - AngleOf(minimum_));
        }
    }
    // Decided anew in each drawing, after the dial. A needle that stays off the layer is drawn
    // last, on top of ticks and labels.
    needleOnLayer_ = NeedleOnLayerAt(Value());
    if (Pen().Visible() && !needleOnLayer_) DrawNeedle();
}

void DuvGaugesInitialization()
{
    // Repeated start-ups raise the count without registering the series again; as many
    // finalizations are needed before it is removed.
    if (gaugesStarted++ != 0) return;
    RegisterSeriesType(&TGaugeSeries::StaticClass(), &DuvMsgGalleryGauge, &DuvMsgGalleryGauges, 1);
}

void DuvGaugesFinalization()
{
    if (--gaugesStarted != 0) return;
    UnregisterSeriesClasses({&TGaugeSeries::StaticClass()});
}
