/*
 * Lays out and frames the circle that a family of circled chart series draws in, and converts
 * between screen pixels and angles or axis values. Before the values are drawn, the layout starts
 * from the chart's rectangle, makes room for marks, squares the circle for the device and leaves
 * the result in the shared centre, radii and CircleRect. The drawing helpers and the pixel
 * conversions read those fields, so they depend on that layout having run. The optional frame is
 * painted as nested bands around the circle, which is then shrunk to fit inside it. Several
 * setters write through to related series on the same chart, and an active series may replace the
 * chart's 3D view, keeping a copy to put back later.
 */
#include "chart/series/SeriesCircled.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvBasePath.h"
#include "chart/series/CircleAspect.h"
#include "chart/series/RuRazaziCallout.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

namespace {

constexpr TColor kCircleShadowColor = static_cast<TColor>(0xA0A0A0);

int RndInt(double value) { return static_cast<int>(Rnd(value)); }

// Takes dx off both the left and the right, so the width falls by twice dx, and likewise for the
// height. Nothing stops the edges from crossing; for the circle, CalcCircleSizes restores a
// minimum size afterwards.
void Shrink(TRect& r, int dx, int dy)
{
    r.Left += dx;
    r.Right -= dx;
    r.Top += dy;
    r.Bottom -= dy;
}

void SetBandGradient(TFrameBrush& brush, TColor start, TColor middle, TColor end)
{
    TDuvGradient* gradient = brush.GetGradient();
    gradient->SetStartColor(start);
    gradient->SetMidColor(middle);
    gradient->SetEndColor(end);
    gradient->InitVisible(true);
}

}  // namespace

// ---------------------------------------------------------------- frame brush

void TFrameBrush::DeclareProperties(TPropertyDeclarer<TFrameBrush>& p)
{
    p.Float("Size", &TFrameBrush::Size, &TFrameBrush::SetSize).Stored(&TFrameBrush::IsSizeStored);
}

// The callback is optional, so a brush built without one simply keeps the new size.
void TFrameBrush::SetSize(float value)
{
    if (SetIfChanged(size_, value) && changed_) changed_(this);
}

// ---------------------------------------------------------------- framed border

TFramedBorder::TFramedBorder()
{
    // The brushes and effects are owned by this border and all report through this one callback,
    // so a change to any of them ends in the border's own Changed.
    auto changed = [this](TObject*) { Changed(); };
    auto band = [&](float size, TColor back) {
        auto brush = std::make_unique<TFrameBrush>(changed);
        brush->InitSize(size);
        brush->InitBackColor(back);
        brush->GetGradient()->SetEndColor(back);
        return brush;
    };
    // The sizes are percentages of the border's thickness, not pixels; 70, 10 and 20 together use
    // up the whole of it.
    inner_ = band(70, static_cast<TColor>(0x0000FF));
    middle_ = band(10, static_cast<TColor>(0x00FFFF));
    outer_ = band(20, static_cast<TColor>(0x008000));
    emboss_ = std::make_unique<TDuvEmboss>(changed);
    shadow_ = std::make_unique<TDuvShadow>(changed);
    InitVisible(true);
}

TFramedBorder::~TFramedBorder() = default;

void TFramedBorder::DeclareProperties(TPropertyDeclarer<TFramedBorder>& p)
{
    using F = TFramedBorder;
    p.Boolean("Circled", &F::Circled, &F::SetCircled).Stored(&F::IsCircledStored);
    p.Integer("Width", &F::Width, &F::SetWidth).Default(10);
    p.Object("InnerBrush", [](const F& f) { return &f.InnerBrush(); }, &F::SetInnerBrush);
    p.Object("MiddleBrush", [](const F& f) { return &f.MiddleBrush(); }, &F::SetMiddleBrush);
    p.Object("OuterBrush", [](const F& f) { return &f.OuterBrush(); }, &F::SetOuterBrush);
    p.Object("Emboss", [](const F& f) { return &f.Emboss(); }, &F::SetEmboss);
    p.Object("Shadow", [](const F& f) { return &f.Shadow(); }, &F::SetShadow);
    p.Object("Brush", [](const F& f) { return &f.Brush(); }, &F::SetBrush);
    p.Object("Pen", &F::Frame, &F::SetPen);
    p.Boolean("Visible", &F::Visible, &F::SetVisible).Stored(&F::IsVisibleStored);
}

// The old value is read and dropped because the reader has to move past it to reach the next
// property. With no writer and a false flag, the name is not written back.
void TFramedBorder::DefineProperties(TFiler& filer)
{
    TDuvCustomShapeBrushPen::DefineProperties(filer);
    // Older files name the series the frame belonged to; the owner says that now.
    filer.DefineProperty("ParentSeries", [](TReader& reader) { reader.ReadIdent(); }, nullptr, false);
}

void TFramedBorder::SetCircled(bool value)
{
    if (SetIfChanged(circled_, value)) Changed();
}

void TFramedBorder::SetWidth(int value)
{
    if (SetIfChanged(width_, value)) Changed();
}

// The width is a percentage of the shorter side: a 300 by 200 rectangle with width 10 gives 20
// pixels.
float TFramedBorder::Thickness(const TRect& rect) const
{
    return static_cast<float>(std::min(rect.Right - rect.Left, rect.Bottom - rect.Top) * width_ * 0.01);
}

// Paints from the outside in, each band covering the middle of the one before, with the centre
// brush last. A band's inset is taken before it is filled. With the default sizes and a 200 pixel
// square, the thickness is 20 and the outer inset 4; the thickness is then measured again on the
// remaining 192 pixels as 19.2, giving insets of 2 and 13 for the other two bands.
void TFramedBorder::Draw(TCanvas3D& canvas, const TRect& rect)
{
    TRect r = rect;
    float t = Thickness(r);
    // The cast gives both list elements the same pointer type. The effects come before the bands
    // so that the frame covers the part of them that lies beneath it.
    for (TDuvShadow* effect : {shadow_.get(), static_cast<TDuvShadow*>(emboss_.get())}) {
        if (!effect->IsActive()) continue;
        if (circled_)
            effect->DrawEllipse(canvas, r, 0, 360, 0);
        else
            effect->DrawRect(canvas, r);
    }
    canvas.Pen().SetStyle(psClear);
    // A frame brush paints its back colour; without one (clNone, the centre's default), a
    // gradient or a picture it leaves the area to what lies below.
    auto fill = [&](TDuvBrush& brush) {
        if (brush.Style() == bsClear) return;
        if (brush.BackColor() == clNone && !brush.HasGradient() && !brush.HasImage() && !brush.Bitmap()) return;
        canvas.AssignBrush(brush);
        if (circled_)
            canvas.EllipseRect(r);
        else
            canvas.RectangleRect(r);
    };
    bool first = true;
    for (TFrameBrush* band : {outer_.get(), middle_.get(), inner_.get()}) {
        const int step = RndInt(t * band->Size() * 0.01);
        Shrink(r, step, step);
        fill(*band);
        // Measured again only after the outer band; the middle and inner bands share this second
        // thickness.
        if (first) t = Thickness(r);
        first = false;
    }
    fill(Brush());
}

// ---------------------------------------------------------------- circular frame

TCircularFrame::TCircularFrame()
{
    // These sizes replace the ones set by the base constructor and again add up to 100, so Draw
    // uses them without rescaling.
    InnerBrush().InitSize(25);
    MiddleBrush().InitSize(60);
    OuterBrush().InitSize(15);
    for (TFrameBrush* band : {&InnerBrush(), &MiddleBrush(), &OuterBrush()})
        SetBandGradient(*band, band->Color(), clWhite, band->Color());
}

void TCircularFrame::DeclareProperties(TPropertyDeclarer<TCircularFrame>& p)
{
    p.Integer("RotationAngle", &TCircularFrame::RotationAngle, &TCircularFrame::SetRotationAngle).Default(0);
    p.Integer("TotalAngle", &TCircularFrame::TotalAngle, &TCircularFrame::SetTotalAngle).Default(360);
}

void TCircularFrame::SetRotationAngle(int value)
{
    if (SetIfChanged(rotationAngle_, value)) Changed();
}

void TCircularFrame::SetTotalAngle(int value)
{
    if (SetIfChanged(totalAngle_, value)) Changed();
}

// Unlike the base version, this fills each band before taking its inset, so the outer band reaches
// the edge of the rectangle, and it measures the thickness once for all three bands.
void TCircularFrame::Draw(TCanvas3D& canvas, const TRect& rect)
{
    TRect r = rect;
    const float t = Thickness(r);
    double widths[3] = {OuterBrush().Size(), MiddleBrush().Size(), InnerBrush().Size()};
    const double sum = widths[0] + widths[1] + widths[2];
    // Sizes that don't add up to 100 are scaled so that the bands fill exactly the thickness: 50,
    // 50 and 100 become 25, 25 and 50. A sum of zero is left alone, which avoids the division and
    // leaves every inset at zero.
    if (sum != 100 && sum > 0)
        for (double& w : widths) w = w * 100 / sum;
    TFrameBrush* bands[3] = {&OuterBrush(), &MiddleBrush(), &InnerBrush()};
    for (int i = 0; i < 3; ++i) {
        TFrameBrush& band = *bands[i];
        if (band.Style() != bsClear) {
            canvas.AssignBrush(band);
            canvas.Pen().SetStyle(psClear);
            if (!Circled()) {
                canvas.RectangleRect(r);
            } else if (totalAngle_ == 360) {
                canvas.EllipseRect(r);
            } else {
                std::unique_ptr<TDuvBasePath> path = canvas.CreatePath();
                path->AddArc(static_cast<float>(r.Left), static_cast<float>(r.Top), static_cast<float>(r.Right - r.Left),
                             static_cast<float>(r.Bottom - r.Top), static_cast<float>(rotationAngle_ + 135),
                             static_cast<float>(totalAngle_));
                // Below a half turn the outline runs from the end of the arc through the centre,
                // making a wedge. From 180 degrees up, CloseFigure alone joins the ends with a
                // straight line.
                if (totalAngle_ < 180) {
                    const double end = (rotationAngle_ + 135 + totalAngle_) * std::numbers::pi / 180;
                    const double cx = (r.Left + r.Right) * 0.5, cy = (r.Top + r.Bottom) * 0.5;
                    path->LineTo(static_cast<float>(cx + std::cos(end) * (r.Right - r.Left) * 0.5),
                                  static_cast<float>(cy - std::sin(end) * (r.Bottom - r.Top) * 0.5));
                    path->LineTo(static_cast<float>(cx), static_cast<float>(cy));
                }
                path->CloseFigure();
                path->Draw(canvas);
            }
        }
        // The inset is taken even when the band's style is clear, so a hidden band still keeps its
        // share of the thickness.
        const int step = RndInt(widths[i] * 0.01 * t);
        Shrink(r, step, step);
    }
}

// ---------------------------------------------------------------- pie bevel

void TPieBevel::DeclareProperties(TPropertyDeclarer<TPieBevel>& p)
{
    p.Integer("Bright", &TPieBevel::Bright, &TPieBevel::SetBright).Default(32);
    p.Integer("Percent", &TPieBevel::Percent, &TPieBevel::SetPercent).Default(0);
    p.Boolean("UseBorder", &TPieBevel::UseBorder, &TPieBevel::SetUseBorder).Default(true);
}

// A bevel without a series just stores the value, as there is nothing to repaint.
template <class V>
void TPieBevel::Change(V& field, V value)
{
    if (SetIfChanged(field, value) && series_) series_->RequestRepaint();
}

// The setters in the header call these.
template void TPieBevel::Change<int>(int&, int);
// The template's body is visible only in this source file, so a setter for another value type
// needs its own instantiation here in order to link.
template void TPieBevel::Change<bool>(bool&, bool);

void TPieBevel::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

// ---------------------------------------------------------------- circled series

TCircledSeries::TCircledSeries(TComponent* owner) : TChartSeries(owner)
{
    auto repaint = [this](TObject*) { RequestRepaint(); };
    // The circle's brush starts as clDefault, which EffectiveBackColor takes as a request to look
    // up the colour in the chart.
    ComputeVisiblePoints = false;
    XValues()->SetName("Angle");
    circleBrush_ = std::make_unique<TDuvBrush>(repaint);
    circleBrush_->SetColor(clDefault);
    emboss_ = std::make_unique<TDuvEmboss>(repaint);
    emboss_->SetDefaultValues(false, kCircleShadowColor, 3);
    shadow_ = std::make_unique<TDuvShadow>(repaint);
    shadow_->SetDefaultValues(true, kCircleShadowColor, 3);
}

TCircledSeries::~TCircledSeries() = default;

void TCircledSeries::DeclareProperties(TPropertyDeclarer<TCircledSeries>& p)
{
    using C = TCircledSeries;
    p.Boolean("Circled", &C::Circled, &C::SetCircled).Default(true);
    p.Integer("CustomXRadius", &C::CustomXRadius, &C::SetCustomXRadius).Default(0);
    p.Integer("CustomYRadius", &C::CustomYRadius, &C::SetCustomYRadius).Default(0);
    p.Boolean("UniqueCustomRadius", &C::UniqueCustomRadius, &C::SetUniqueCustomRadius).Default(true);
    // GetFrame creates a frame when there is none, so the stored test peeks instead; a series
    // without a frame then stays without one when it is saved.
    p.Object("Frame", &C::GetFrame, &C::SetFrame).Stored([](const C& c) { return c.PeekFrame() != nullptr; });
    p.Object("Emboss", [](const C& c) { return &c.Emboss(); }, &C::SetEmboss);
    p.Object("Shadow", [](const C& c) { return &c.Shadow(); }, &C::SetShadow);
}

// Visits the circled series on the same chart whose class is this series' class or one of its
// ancestors, this series included. The relation is one way: a derived series reaches those of its
// base class, but not the reverse. Without a chart nothing is visited.
template <class F>
void TCircledSeries::ForEachRelative(F action)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        auto* other = dynamic_cast<TCircledSeries*>(chart->GetSeries(i));
        if (other && ClassType().InheritsFrom(other->ClassType())) action(*other);
    }
}

// The spreading runs even when the value is unchanged, and it clears the custom radii of the
// series it reaches. A series still loading keeps its radii, since they may already have been read
// from the file.
void TCircledSeries::SetCircled(bool value)
{
    if (circled_ != value) {
        circled_ = value;
        RequestRepaint();
    }
    ForEachRelative([value](TCircledSeries& s) {
        s.circled_ = value;
        if (s.ComponentState() & csLoading) return;
        s.customXRadius_ = s.customYRadius_ = 0;
    });
}

// Zero means an automatic radius. The relatives' fields are written directly, because calling
// their setters would make each of them spread the value again.
void TCircledSeries::SetCustomXRadius(int value)
{
    ChangeInteger(customXRadius_, value);
    if (uniqueCustomRadius_) ForEachRelative([value](TCircledSeries& s) { s.customXRadius_ = value; });
}

void TCircledSeries::SetCustomYRadius(int value)
{
    ChangeInteger(customYRadius_, value);
    if (uniqueCustomRadius_) ForEachRelative([value](TCircledSeries& s) { s.customYRadius_ = value; });
}

void TCircledSeries::SetUniqueCustomRadius(bool value)
{
    ChangeBoolean(uniqueCustomRadius_, value);
    ForEachRelative([value](TCircledSeries& s) { s.uniqueCustomRadius_ = value; });
}

void TCircledSeries::SetRotationAngle(int value)
{
    // The remainder keeps the sign of the value: 450 becomes 90, while -30 stays -30. The radians
    // are a cached copy used by PointAtAngle and AngleOfPixel, so they must be updated along with
    // the degrees.
    ChangeInteger(rotationAngle_, value % 360);
    rotationRadians_ = rotationAngle_ * std::numbers::pi / 180;
}

void TCircledSeries::SetCircleBackColor(TColor value)
{
    if (circleBrush_->Color() != value) circleBrush_->SetColor(value);
}

// Creates the frame on first use and hands out a pointer that the series still owns. The new frame
// is invisible, so merely asking for it does not change the picture. The chart's automatic repaint
// is switched off during the setup, because SetWidth reports a change, and then returns to its
// earlier setting.
TFramedBorder* TCircledSeries::GetFrame()
{
    if (frame_) return frame_.get();
    auto frame = std::make_unique<TCircularFrame>();
    frame->InitCircled(true);
    TCustomAxisPanel* chart = ParentChart();
    frame->AttachToPanel(chart);
    const bool repaint = chart ? chart->AutoRepaint : false;
    if (chart) chart->AutoRepaint = false;
    frame->SetWidth(4);
    frame->InitVisible(false);
    SetBandGradient(frame->OuterBrush(), static_cast<TColor>(0xC0C0C0), clWhite, static_cast<TColor>(0x404040));
    SetBandGradient(frame->MiddleBrush(), static_cast<TColor>(0x808080), clWhite, static_cast<TColor>(0x828282));
    SetBandGradient(frame->InnerBrush(), static_cast<TColor>(0x404040), clWhite, static_cast<TColor>(0x808080));
    if (chart) chart->AutoRepaint = repaint;
    frame_ = std::move(frame);
    return frame_.get();
}

// Null removes the frame, which invalidates pointers obtained earlier from GetFrame. Any other
// value is assigned to this series' own frame, created if necessary.
void TCircledSeries::SetFrame(const TFramedBorder* value)
{
    if (!value) {
        frame_.reset();
        return;
    }
    GetFrame()->Assign(value);
}

// ---------------------------------------------------------------- circle layout

void TCircledSeries::SetCircleRect(const TRect& rect)
{
    CircleRect = rect;
    CalcCircleSizes();
    CalcRadii();
}

// Makes both sides even, so that the centre is a whole pixel and each radius exactly half a side:
// edges 10 and 111 become 10 and 110, with the centre at 60. A rectangle that insets have made
// tiny or inverted is widened to 4 pixels, which keeps the automatic radii at 2 or more.
void TCircledSeries::CalcCircleSizes()
{
    TRect& r = CircleRect;
    if ((r.Right - r.Left) % 2 != 0) --r.Right;
    if ((r.Bottom - r.Top) % 2 != 0) --r.Bottom;
    if (r.Right - r.Left < 4) r.Right = r.Left + 4;
    if (r.Bottom - r.Top < 4) r.Bottom = r.Top + 4;
    CircleWidth = r.Right - r.Left;
    CircleHeight = r.Bottom - r.Top;
    CircleXCenter = (r.Left + r.Right) / 2;
    CircleYCenter = (r.Top + r.Bottom) / 2;
}

// A custom radius replaces the one taken from the rectangle, and CircleRect is then rebuilt around
// the unchanged centre. With the centre at 100, a custom radius of 80 gives edges 20 and 180, even
// if that reaches beyond the chart's rectangle.
void TCircledSeries::CalcRadii()
{
    if (customXRadius_ != 0) {
        XRadius = customXRadius_;
        CircleWidth = 2 * customXRadius_;
    } else {
        XRadius = CircleWidth / 2;
    }
    if (customYRadius_ != 0) {
        YRadius = customYRadius_;
        CircleHeight = 2 * customYRadius_;
    } else {
        YRadius = CircleHeight / 2;
    }
    CircleRect = {CircleXCenter - XRadius, CircleYCenter - YRadius, CircleXCenter + XRadius, CircleYCenter + YRadius};
}

// Falls back to 1 when there is no device or it reports no usable resolution. The result is
// therefore positive, as AdjustCircleRectToAspect needs when it divides by it.
double DevicePixelAspect(TCanvas3D& canvas)
{
    // The logical resolution across over down of what is drawn on; a picture or PDF page
    // reports square pixels, so a pie stays round in exports whatever the screen's shape.
    QPainter* painter = canvas.GetHandle();
    const QPaintDevice* device = painter ? painter->device() : nullptr;
    if (!device || device->logicalDpiY() <= 0 || device->logicalDpiX() <= 0) return 1;
    return static_cast<double>(device->logicalDpiX()) / device->logicalDpiY();
}

// Trims the side that is too long and keeps the centre. With aspect 1, radii of 150 and 100 take
// 50 pixels off the left and right; radii of 100 and 150 take 50 off the top and bottom.
void AdjustCircleRectToAspect(double aspect, int xRadius, TRect& rect, int yRadius)
{
    const int e = RndInt(yRadius * aspect);
    if (e < xRadius) {
        const int d = xRadius - e;
        rect.Left += d;
        rect.Right -= d;
    } else {
        const int d = yRadius - RndInt(xRadius / aspect);
        rect.Top += d;
        rect.Bottom -= d;
    }
}

double TCircledSeries::DevicePixelAspect() const
{
    TCustomAxisPanel* chart = ParentChart();
    return chart ? ::DevicePixelAspect(chart->Canvas()) : 1;
}

void TCircledSeries::AdjustCircleRectToAspect() { ::AdjustCircleRectToAspect(DevicePixelAspect(), XRadius, CircleRect, YRadius); }

// Insets the circle on all four sides by the space the marks need. The callout length and twice
// the frame's pen width count in both directions; the mark height is added vertically and the
// widest text plus one letter horizontally. With a length of 8 and a height of 16, the top and
// bottom each move in by 24.
void TCircledSeries::ShrinkForMarks()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TSeriesMarks& marks = Marks();
    int length = marks.PeekCallout() ? marks.PeekCallout()->Length() : 0;
    if (marks.Frame() && marks.Frame()->Visible()) length += 2 * marks.Frame()->Width();
    if (marks.Text() != " ") SetMarkFormatText(marks, " ");
    // BoundsHeight is read only after this call, which measures the marks for the chart.
    marks.CalcSize(chart);
    const int h = marks.BoundsHeight();
    Shrink(CircleRect, 0, length + h);
    TCanvas3D& canvas = chart->Canvas();
    const int w = canvas.TextWidth("W") + chart->WidestMarkText() + length;
    Shrink(CircleRect, w, 0);
    CalcCircleSizes();
}

// Takes over the circle of the first other active series of the same class family that shows
// marks, so that both draw on the same circle. The search covers the whole list, not just later
// series.
void TCircledSeries::RefreshLaterCircled()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    const int self = GetSeriesIndex();
    for (int i = 0; i < chart->CountSeries(); ++i) {
        auto* other = dynamic_cast<TCircledSeries*>(chart->GetSeries(i));
        if (!other || other == this || !other->Active() || !SameClassFamily(*other) || !other->Marks().Visible())
            continue;
        // A series further down the list has not had its turn yet, so its layout is run now,
        // before its rectangle is read.
        if (i > self) other->FireBeforeDrawValues();
        SetCircleRect(other->CircleRect);
        return;
    }
}

// Starts again from the chart's rectangle each time, so insets from an earlier drawing, such as
// the one ApplyFrame makes, do not add up.
void TCircledSeries::RunCircledLayout()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    CircleRect = chart->ChartRect;
    CalcCircleSizes();
    if (Marks().Visible() && MarksTakeRoom)
        ShrinkForMarks();
    else
        RefreshLaterCircled();
    if (circled_) {
        // Applying the custom radii before squaring lets an automatic radius follow a custom one.
        // In a 400 by 200 area with a custom X radius of 80 and aspect 1, Y starts at 100 and is
        // trimmed to 80. The closing CalcRadii then sets the final radii, where custom values win
        // over the squaring.
        CalcRadii();
        AdjustCircleRectToAspect();
        CalcCircleSizes();
    }
    CalcRadii();
}

void TCircledSeries::FireBeforeDrawValues()
{
    TChartSeries::FireBeforeDrawValues();
    RunCircledLayout();
}

// ---------------------------------------------------------------- 3D view and membership

void TCircledSeries::AdjustChartView(bool restore)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || chart->HasState(csDestroying) || chart->Canvas().SupportsFullRotation()) return;
    if (!restore || (Active() && !HasState(csDestroying))) {
        // A saved view means the takeover has already happened. Saving again would replace the
        // chart's own view with the circled one.
        if (savedView_) return;
        // Among series drawn against the axes the round one takes its place in the chart as it is.
        for (const TCustomChartSeries* other : chart->SeriesList())
            if (other != this && other->Active() && other->UsesAxes()) return;
        savedView_ = std::make_unique<TView3DOptions>();
        TView3DOptions& view = chart->View3DOptions();
        savedView_->Assign(&view);
        SetCircled3DView(view);
        return;
    }
    RestoreChartView();
}

void TCircledSeries::RestoreChartView()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!savedView_ || !chart || chart->HasState(csDestroying)) return;
    chart->View3DOptions().Assign(savedView_.get());
    savedView_.reset();
    chart->Invalidate();
}

// The base setter runs first, and Active() is then read back, so the view follows the state the
// series really ended up in.
void TCircledSeries::SetActive(bool value)
{
    TChartSeries::SetActive(value);
    AdjustChartView(!Active());
}

void TCircledSeries::SetParentChart(TCustomAxisPanel* value)
{
    if (value == ParentChart()) return;
    // The old chart must get its view back while ParentChart() still returns it; after the base
    // call the saved view would be applied to the new chart.
    RestoreChartView();
    TChartSeries::SetParentChart(value);
    if (frame_) frame_->AttachToPanel(value);
    if (Active() && ParentChart()) AdjustChartView(false);
}

void TCircledSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TCircledSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"RotationAngle", "Emboss", "Shadow"});
        // The setters of these give the value to the chart's other circled series too; the
        // circle's brush is published whole by the polar series alone; the frame's getter would
        // make the source a frame it does not have.
        circled_ = other->circled_;
        customXRadius_ = other->customXRadius_;
        customYRadius_ = other->customYRadius_;
        uniqueCustomRadius_ = other->uniqueCustomRadius_;
        circleBrush_->Assign(other->circleBrush_.get());
        SetFrame(other->frame_.get());
    }
    TChartSeries::AssignFormat(source);
}

// ---------------------------------------------------------------- drawing helpers

void TCircledSeries::ApplyFrame()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !frame_ || !frame_->Visible() || chart->View3D()) return;
    shadow_->SetVisible(false);
    frame_->Draw(chart->Canvas(), CircleRect);
    const int step = RndInt(frame_->Thickness(CircleRect));
    TRect r = CircleRect;
    Shrink(r, step, step);
    SetCircleRect(r);
}

// Draws nothing in a 3D view that is not orthogonal. In an orthogonal one, the rectangle is first
// projected to the depth EndZ.
void TCircledSeries::DrawCircleShadow()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || (!shadow_->Visible() && !emboss_->Visible())) return;
    if (chart->View3D() && !chart->View3DOptions().Orthogonal()) return;
    TRect r{CircleXCenter - CircleWidth / 2, CircleYCenter - CircleHeight / 2, CircleXCenter + CircleWidth / 2,
            CircleYCenter + CircleHeight / 2};
    TCanvas3D& canvas = chart->Canvas();
    if (chart->View3D()) canvas.ProjectRect(r, EndZ, r);
    for (TDuvShadow* effect : {shadow_.get(), static_cast<TDuvShadow*>(emboss_.get())})
        if (effect->Visible()) effect->DrawEllipse(canvas, r, 0, 360, 0);
}

// Angles are in radians, counterclockwise from the right, with the series' rotation added. The
// sine is subtracted because screen y grows downwards: with centre (100, 100), radii of 50 and no
// rotation, a quarter turn gives (100, 50).
TPoint TCircledSeries::PointAtAngle(double angle, double xRadius, double yRadius) const
{
    const double a = rotationRadians_ + angle;
    return {CircleXCenter + RndInt(std::cos(a) * xRadius), CircleYCenter - RndInt(std::sin(a) * yRadius)};
}

// The reverse of PointAtAngle. Dividing by the radii undoes the stretching of an ellipse, and the
// rotation is then taken off. With a rotation of 90 degrees, a pixel straight to the right of the
// centre gives 0 minus a quarter turn, which wraps to three quarters of a turn. The centre itself
// counts as straight up.
double TCircledSeries::AngleOfPixel(int x, int y) const
{
    constexpr double pi = std::numbers::pi;
    double angle;
    if (x == CircleXCenter)
        angle = y > CircleYCenter ? -pi / 2 : pi / 2;
    else if (XRadius == 0 || YRadius == 0)
        angle = 0;
    else
        angle = std::atan2(static_cast<double>(CircleYCenter - y) / YRadius, static_cast<double>(x - CircleXCenter) / XRadius);
    if (angle < 0) angle += 2 * pi;
    angle -= rotationRadians_;
    if (angle < 0) angle += 2 * pi;
    return angle;
}

// Maps the distance from the centre onto the vertical axis, with the minimum at the centre and the
// maximum on the rim. For an axis from 20 to 120 and radii of 50, a pixel 25 to the right gives 50
// + 20 = 70. The result is 0 when there is no axis, its range is zero or a radius is zero.
double TCircledSeries::RadiusValueAt(int x, int y) const
{
    TChartAxis* axis = VertAxisObject();
    if (!axis || XRadius == 0 || YRadius == 0) return 0;
    const double range = axis->Maximum() - axis->Minimum();
    if (range == 0) return 0;
    const double dx = range * (x - CircleXCenter) / XRadius;
    const double dy = range * (y - CircleYCenter) / YRadius;
    return std::sqrt(dx * dx + dy * dy) + axis->Minimum();
}

// The brush's own colour wins, even when printing. Otherwise printing, or having no chart, gives
// white; after that comes a back wall that is not transparent, and last the chart's background,
// which also serves when the wall's colour is itself clDefault.
TColor TCircledSeries::EffectiveBackColor() const
{
    TColor color = circleBrush_->Color();
    if (color != clDefault) return color;
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return clWhite;
    if (chart->IsPrinting) return clWhite;
    if (auto* full = dynamic_cast<TCustomChart*>(chart)) {
        if (TChartBackWall* back = full->BackWall(); back && !back->Transparent()) color = back->Color();
    }
    return color == clDefault ? chart->GetBackgroundColor() : color;
}

void TCircledSeries::PrepareLegendCanvas(int, TColor& backColor, TBrushStyle&) { backColor = EffectiveBackColor(); }

// The reader finds classes by their registered names, so this has to run before a file containing
// these objects is loaded.
void SeriesCircledInitialization()
{
    RegisterClassForStreaming(TCircledSeries::StaticClass());
    RegisterClassForStreaming(TFramedBorder::StaticClass());
    RegisterClassForStreaming(TCircularFrame::StaticClass());
    RegisterClassForStreaming(TPieBevel::StaticClass());
}
