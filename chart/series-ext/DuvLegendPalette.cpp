/*
 * Draws the palette of a linked series as a small chart of coloured bands over a host chart, with
 * an optional marker. When the host reports AfterDraw, the tool refills its band series from the
 * linked series, has its inner chart draw on the host's device inside PaletteRect, and then draws
 * the marker from the axis positions. Look settings such as border, title and colour are held by
 * the inner chart, so the tool's accessors pass straight through to it. Changes to the inner chart
 * reach the host through Invalidate, which AutoRepaint silences while the scale is being drawn.
 */
#include "chart/series-ext/DuvLegendPalette.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series-ext/DuvPolarGrid.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {

int LegendPaletteStarts = 0;

// The four axes in the order their settings are applied.
std::vector<TChartAxis*> FourAxes(const TChart& chart)
{
    // The left axis comes first, and Inverted reads that one on behalf of all four. The pointers
    // belong to the chart.
    return {chart.LeftAxis(), chart.TopAxis(), chart.RightAxis(), chart.BottomAxis()};
}

}  // namespace

// ---------------------------------------------------------------- marker

void TLegendPointer::DeclareProperties(TPropertyDeclarer<TLegendPointer>& p)
{
    p.Float("Value", &TLegendPointer::Value, &TLegendPointer::SetValue);
}

void TLegendPointer::SetValue(double value)
{
    // An unchanged value asks for no repaint, so setting 0 on a new marker does nothing.
    if (value == value_) return;
    value_ = value;
    InvalidateParent();
}

// ---------------------------------------------------------------- palette chart and series

namespace DuvLegendPalette {

TPaletteChart::TPaletteChart(TComponent* owner) : TChart(owner)
{
    SetBufferedDisplay(false);
    // The tool forwards the host's mouse events to this chart, so zooming and panning are switched
    // off or a drag over the scale would move it.
    Zoom().SetAllow(false);
    SetAllowPanning(pmNone);
    SetView3D(false);
    SetClipPoints(false);
    // Must stay equal to the default declared for the tool's Color property, and to the colour
    // SetTransparent(false) puts back.
    SetColor(clWhite);
    SetBevelOuter(bvNone);
    SetMarginLeft(8);
    SetMarginTop(8);
    SetMarginRight(8);
    SetMarginBottom(8);
    for (TChartAxis* axis : FourAxes(*this)) {
        axis->Axis()->SetWidth(1);
        axis->Axis()->SetEndStyle(esSquare);
        axis->Grid()->SetVisible(false);
    }
    // The scale starts vertical, so the horizontal pair is hidden; SetVertical exchanges the pairs
    // later.
    BottomAxis()->SetVisible(false);
    TopAxis()->SetVisible(false);
    Legend()->SetVisible(false);
}

// The change is announced even while AutoRepaint is off, but the host is asked to repaint only
// when it is on and a host is set. Without that test, refilling the series during a host drawing
// would request the next drawing, without end.
void TPaletteChart::Invalidate()
{
    AnnounceChange(this);
    if (AutoRepaint && host_) host_->Invalidate();
}

// ---------------------------------------------------------------- palette series

TRect TPaletteSeries::BandRect(int a)
{
    // Band a lies between the values of points a - 1 and a. With points at pixel rows 180, 100 and
    // 20 on an upright axis, band 1 covers 100 to 180 and band 2, the last, 21 to 100. Band 0 has
    // no lower neighbour and begins at the low end of the axis.
    TCustomAxisPanel& chart = *ParentChart();
    const TChartAxis& horiz = *HorizAxisObject();
    const TChartAxis& vert = *VertAxisObject();
    TRect r;
    if (tool_->Vertical()) {
        // The bands start beside the left axis line so as not to paint over it; a scale on the
        // right axis alone needs no such room.
        r.Left = horiz.PixelStart + (VertAxis() == aRightAxis ? 0 : chart.LeftAxis()->Axis()->Width());
        r.Right = horiz.PixelEnd;
        r.Top = GetPointScreenY(a);
        if (a == PointCount() - 1 && !vert.Inverted()) ++r.Top;
        r.Bottom = a > 0 ? GetPointScreenY(a - 1) : (vert.Inverted() ? vert.PixelStart : vert.PixelEnd);
        // On an inverted axis that starts at the first value, band 0 is empty and band 1 is the
        // topmost. With points 0 and 1 at rows 20 and 100 it becomes 21 to 100, leaving one row
        // free as the line for the last band does when upright.
        if (a == 1 && vert.Inverted()) ++r.Bottom;
    } else {
        r.Top = vert.PixelStart + (HorizAxis() == aBottomAxis ? 0 : chart.BottomAxis()->Axis()->Width());
        r.Bottom = vert.PixelEnd;
        r.Left = GetPointScreenX(a);
        // The low end is PixelStart here and PixelEnd when inverted, the reverse of the vertical
        // case, because screen rows grow downwards while values grow upwards.
        r.Right = a > 0 ? GetPointScreenX(a - 1) : (horiz.Inverted() ? horiz.PixelEnd : horiz.PixelStart);
    }
    // Top and Bottom, or Left and Right, may be the wrong way round up to here, depending on the
    // inversion.
    return OrientRect(r);
}

void TPaletteSeries::DrawBand(TCanvas3D& canvas, int a)
{
    const TRect r = BandRect(a);
    const TColor color = GetPointColor(a);
    // The fill gets no outline of its own; the edges are stroked further down with the series'
    // Pen.
    canvas.Pen().SetStyle(psClear);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    if (tool_->Smooth()) {
        // The normalised rectangle no longer tells which edge has the lower value, so the
        // direction must be taken from the axis.
        const bool inverted = tool_->Vertical() ? VertAxisObject()->Inverted() : HorizAxisObject()->Inverted();
        const TGradientDirection direction = tool_->Vertical() ? (inverted ? gdBottomTop : gdTopBottom)
                                                               : (inverted ? gdLeftRight : gdRightLeft);
        // Blends between the previous entry's colour and this one's. Band 0 has no previous entry
        // and uses its own colour for both ends, which gives a flat fill.
        canvas.GradientFill(r, a > 0 ? GetPointColor(a - 1) : color, color, direction, 50, 0, 0);
    } else {
        canvas.FillRect(r);
    }
    if (!Pen().Visible()) return;
    canvas.AssignPen(Pen());
    if (tool_->Vertical()) {
        canvas.HorizLine(r.Left, r.Right, r.Top);
        // On an upright axis each band strokes the edge at its own value, and band 1 adds the edge
        // it shares with band 0.
        if (a == 1) canvas.HorizLine(r.Left, r.Right, r.Bottom);
        // Strokes the side that has no axis line. With axes on both sides neither test holds and
        // the axis lines close the bands.
        if (VertAxis() == aLeftAxis) canvas.VertLine(r.Right, r.Top, r.Bottom);
        if (VertAxis() == aRightAxis) canvas.VertLine(r.Left, r.Top, r.Bottom);
    } else {
        canvas.VertLine(r.Right, r.Top, r.Bottom);
        if (a == 1) canvas.VertLine(r.Left, r.Top, r.Bottom);
        if (HorizAxis() == aTopAxis) canvas.HorizLine(r.Left, r.Right, r.Top);
        if (HorizAxis() == aBottomAxis) canvas.HorizLine(r.Left, r.Right, r.Bottom);
    }
}

void TPaletteSeries::DrawAllPoints()
{
    // The constructor allows a null tool, and BandRect and DrawBand use the tool, the chart and
    // both axes unchecked, so this test has to come first.
    if (!tool_ || !ParentChart() || !HorizAxisObject() || !VertAxisObject()) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    // Blending wraps all bands together and is ended only if it was begun.
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(TRect{}, Transparency()) : nullptr;
    for (int a = 0; a < PointCount(); ++a) DrawBand(canvas, a);
    if (blend) canvas.EndBlending(blend);
}

}  // namespace DuvLegendPalette

// ---------------------------------------------------------------- tool

using DuvLegendPalette::TPaletteChart;

TLegendPaletteTool::TLegendPaletteTool(TComponent* owner)
    : TDuvCustomToolSeries(owner), chart_(MakeComponent<TPaletteChart>())
{
    // The tool is the owner, so the raw pointer is never deleted directly; DestroyComponents in
    // the destructor takes care of it.
    series_ = new DuvLegendPalette::TPaletteSeries(this, this);
    series_->ComputeVisiblePoints = false;
    series_->SetVertAxis(aBothVertAxis);
    series_->SetHorizAxis(aBothHorizAxis);
    series_->SetParentChart(chart_.get());
    // The field is already true, so width and height are not swapped here; the call just sets
    // which axes are visible.
    SetVertical(true);
}

TLegendPaletteTool::~TLegendPaletteTool()
{
    // The order matters. SetParentChart still reaches into chart_, and the marker was made for the
    // series and attached to the chart, so it goes before both.
    SetParentChart(nullptr);
    pointer_.reset();
    // The scale's series goes while the scale it is drawn on is still there.
    DestroyComponents();
    chart_.reset();
}

void TLegendPaletteTool::DeclareProperties(TPropertyDeclarer<TLegendPaletteTool>& p)
{
    using T = TLegendPaletteTool;
    using E = TCustomChartElement;
    // The views are the scale chart's settings: the tool's copy takes the chart whole.
    p.Enum("Axis", &T::Axis, &T::SetAxis).Default(laBoth);
    p.Object("Border", &T::Border, &T::SetBorder).ViewOfState();
    p.Color("Color", &T::Color, &T::SetColor).Default(clWhite).ViewOfState();
    p.Object("Emboss", &T::Emboss, &T::SetEmboss).ViewOfState();
    p.Object("Foot", &T::Foot, &T::SetFoot).ViewOfState();
    p.Object("Gradient", &T::Gradient, &T::SetGradient).ViewOfState();
    // The defaults for size and position must match the field initialisers in the class.
    p.Integer("Height", &T::Height, &T::SetHeight).Default(200);
    p.Boolean("Inverted", &T::Inverted, &T::SetInverted).Default(false).ViewOfState();
    p.Integer("Left", &T::Left, &T::SetLeft).Default(10);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Enum("PositionUnits", &T::PositionUnits, &T::SetPositionUnits).Default(muPixels);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Object("Shadow", &T::Shadow, &T::SetShadow).ViewOfState();
    p.Boolean("Smooth", &T::Smooth, &T::SetSmooth).Default(false);
    p.Object("SubFoot", &T::SubFoot, &T::SetSubFoot).ViewOfState();
    p.Object("SubTitle", &T::SubTitle, &T::SetSubTitle).ViewOfState();
    p.Object("Title", &T::Title, &T::SetTitle).ViewOfState();
    p.Integer("Top", &T::Top, &T::SetTop).Default(10);
    // Color carries it; writing both would read back in either order.
    p.Boolean("Transparent", &T::Transparent, &T::SetTransparent).NotStored().ViewOfState();
    p.Boolean("Vertical", &T::Vertical, &T::SetVertical).Default(true);
    p.Integer("Width", &T::Width, &T::SetWidth).Default(100);
}

std::string TLegendPaletteTool::GetDescription() const { return DuvMsgToolLegendPalette; }
std::string TLegendPaletteTool::GetSummary() const { return DuvMsgToolLegendPaletteSummary; }

TLegendPaletteAxis TLegendPaletteTool::Axis() const
{
    // The vertical setting is enough, since SetAxis sets both directions from the same index.
    if (series_->VertAxis() == aLeftAxis) return laDefault;
    return series_->VertAxis() == aRightAxis ? laOther : laBoth;
}

void TLegendPaletteTool::SetAxis(TLegendPaletteAxis value)
{
    // Both tables are indexed by the enum, so their order must follow it: laOther gives the right
    // and the top axis. Setting both directions at once means SetVertical need not touch this
    // choice.
    static constexpr TVertAxis vertical[] = {aLeftAxis, aRightAxis, aBothVertAxis};
    static constexpr THorizAxis horizontal[] = {aBottomAxis, aTopAxis, aBothHorizAxis};
    series_->SetVertAxis(vertical[value]);
    series_->SetHorizAxis(horizontal[value]);
    RequestRepaint();
}

TDuvHiddenPen* TLegendPaletteTool::Border() const { return &chart_->Border(); }
void TLegendPaletteTool::SetBorder(const TDuvHiddenPen* value) { chart_->SetBorder(value); }
TColor TLegendPaletteTool::Color() const { return chart_->Color(); }
void TLegendPaletteTool::SetColor(TColor value) { chart_->SetColor(value); }
TDuvEmboss* TLegendPaletteTool::Emboss() const { return &chart_->Emboss(); }
void TLegendPaletteTool::SetEmboss(const TDuvEmboss* value) { chart_->SetEmboss(value); }
TChartTitle* TLegendPaletteTool::Foot() const { return chart_->Foot(); }
void TLegendPaletteTool::SetFoot(const TChartTitle* value) { chart_->SetFoot(value); }
TDuvGradient* TLegendPaletteTool::Gradient() const { return chart_->GetGradient(); }
void TLegendPaletteTool::SetGradient(const TDuvGradient* value) { chart_->SetGradient(value); }
TDuvShadow* TLegendPaletteTool::Shadow() const { return &chart_->Shadow(); }
void TLegendPaletteTool::SetShadow(const TDuvShadow* value) { chart_->SetShadow(value); }
TChartTitle* TLegendPaletteTool::SubFoot() const { return chart_->SubFoot(); }
void TLegendPaletteTool::SetSubFoot(const TChartTitle* value) { chart_->SetSubFoot(value); }
TChartTitle* TLegendPaletteTool::SubTitle() const { return chart_->SubTitle(); }
void TLegendPaletteTool::SetSubTitle(const TChartTitle* value) { chart_->SetSubTitle(value); }
TChartTitle* TLegendPaletteTool::Title() const { return chart_->Title(); }
void TLegendPaletteTool::SetTitle(const TChartTitle* value) { chart_->SetTitle(value); }

bool TLegendPaletteTool::Inverted() const { return chart_->LeftAxis()->Inverted(); }

void TLegendPaletteTool::SetInverted(bool value)
{
    SetThroughPart(this, [this] { return Inverted(); }, [&] {
        // The hidden pair is turned too, so the scale keeps its direction when SetVertical shows
        // the other axes.
        for (TChartAxis* axis : FourAxes(*chart_)) axis->SetInverted(value);
    });
}

void TLegendPaletteTool::SetPositionUnits(TDuvUnits value)
{
    if (value == positionUnits_) return;
    // Left and Top keep their numbers and are merely read differently: 10 pixels becomes 10
    // percent.
    positionUnits_ = value;
    RequestRepaint();
}

bool TLegendPaletteTool::Transparent() const { return chart_->Color() == clNone; }

void TLegendPaletteTool::SetTransparent(bool value)
{
    // The earlier colour is not remembered: a red scale made transparent and then opaque again is
    // white.
    SetThroughPart(this, [this] { return Transparent(); }, [&] { chart_->SetColor(value ? clNone : clWhite); });
}

void TLegendPaletteTool::SetVertical(bool value)
{
    // Swaps only on a real change: 100 by 200 becomes 200 by 100, and repeating the call leaves it
    // so. The visibility below is set every time because the constructor relies on it.
    if (value != vertical_) {
        vertical_ = value;
        std::swap(width_, height_);
    }
    chart_->BottomAxis()->SetVisible(!vertical_);
    chart_->TopAxis()->SetVisible(!vertical_);
    chart_->LeftAxis()->SetVisible(vertical_);
    chart_->RightAxis()->SetVisible(vertical_);
    RequestRepaint();
}

TLegendPointer* TLegendPaletteTool::Pointer()
{
    // Reading creates the marker, so code that just wants to know whether there is one should use
    // PeekPointer. DrawPointer looks at the field for the same reason.
    if (!pointer_) {
        pointer_ = std::make_unique<TLegendPointer>(series_);
        pointer_->SetBothSizes(8);
        pointer_->SetStyle(psDonut);
        pointer_->AttachToPanel(chart_.get());
    }
    return pointer_.get();
}

void TLegendPaletteTool::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TLegendPaletteTool*>(source)) {
        chart_->Assign(other->chart_.get());
        // Pointer() is not const because it may create the marker, so copying can give the source
        // one as well.
        TLegendPointer* otherPointer = const_cast<TLegendPaletteTool*>(other)->Pointer();
        Pointer()->Assign(otherPointer);
        // TLegendPointer has no Assign of its own, so its value is carried over explicitly.
        pointer_->SetValue(otherPointer->Value());
    }
    TDuvCustomToolSeries::Assign(source);
}

void TLegendPaletteTool::SetSeries(TCustomChartSeries* value)
{
    TDuvCustomToolSeries::SetSeries(value);
    RequestRepaint();
}

void TLegendPaletteTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomToolSeries::SetParentChart(value);
    // Keeps the repaint target in step with the parent; null detaches it and Invalidate then
    // reaches no host.
    chart_->SetHost(value);
}

TRect TLegendPaletteTool::PaletteRect() const
{
    TPoint at{left_, top_};
    // Percent applies to the position alone; the size stays in pixels. With Left 10 on a host 640
    // wide, the scale starts at 64 and, 100 wide, ends at 164. Without a parent the numbers are
    // taken as pixels.
    if (positionUnits_ == muPercent && ParentChart()) {
        at.X = static_cast<int>(Rnd(left_ * ParentChart()->Width() * 0.01));
        at.Y = static_cast<int>(Rnd(top_ * ParentChart()->Height() * 0.01));
    }
    return {at.X, at.Y, at.X + width_, at.Y + height_};
}

void TLegendPaletteTool::FillPaletteSeries()
{
    // Cleared before the type is known, so a missing series or one without a palette leaves the
    // scale empty.
    series_->ClearPoints();
    const auto add = [this](int i, double value, TColor color) {
        if (vertical_)
            series_->AddPointXY(i, value, {}, color);
        else
            series_->AddPointXY(value, i, {}, color);
    };
    // Contour is tried before the general 3D grid case, which could otherwise take it and bypass
    // its levels.
    if (auto* contour = dynamic_cast<TContourSeries*>(Series())) {
        const TContourLevels& levels = contour->Levels();
        for (int i = 0; i < levels.Count(); ++i) {
            const TContourLevel& level = *levels.GetLevel(i);
            add(i, level.UpToValue(), level.ActualColorAt(i));
        }
    } else if (auto* grid = dynamic_cast<TCustom3DPaletteSeries*>(Series())) {
        const TCustom3DPalette& palette = grid->Palette();
        for (std::size_t i = 0; i < palette.size(); ++i)
            add(static_cast<int>(i), palette[i].UpToValue,
                grid->UsePalette() ? palette[i].Color : grid->ValueColor(palette[i].UpToValue));
    } else if (auto* polar = dynamic_cast<TPolarGridSeries*>(Series())) {
        const TCustom3DPalette& palette = polar->Palette().GetPalette();
        // Each entry is coloured by asking the series for the colour at the entry's upper value.
        for (std::size_t i = 0; i < palette.size(); ++i)
            add(static_cast<int>(i), palette[i].UpToValue, polar->ValueColor(palette[i].UpToValue));
    }
}

void TLegendPaletteTool::DrawPointer()
{
    TLegendPointer* pointer = pointer_.get();
    // Uses the field, not Pointer(), so that drawing never creates a marker.
    if (!pointer || !pointer->Visible()) return;
    TCanvas3D& canvas = chart_->Canvas();
    pointer->PreparePen(canvas, pointer->Brush().Color());
    // Needs the chart already drawn, as its rectangle and axis positions are used. The marker sits
    // midway across the bands, at 50 for a rectangle from 20 to 80, and at its value along the
    // axis.
    const TRect& r = chart_->ChartRect;
    if (vertical_)
        pointer->DrawAt((r.Left + r.Right) / 2, chart_->LeftAxis()->CalcYPosValue(pointer->Value()));
    else
        pointer->DrawAt(chart_->BottomAxis()->CalcXPosValue(pointer->Value()), (r.Top + r.Bottom) / 2);
}

void TLegendPaletteTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomToolSeries::HandleChartEvent(code);
    if (code != TChartEventCode::AfterDraw || !ParentChart()) return;
    TCustomAxisPanel& host = *ParentChart();
    // Filling and drawing the scale is part of this drawing, not a change to repaint for.
    chart_->AutoRepaint = false;
    // Runs on the early return below as well; otherwise the scale would stop asking for repaints.
    const TScopeGuard resume([this] { chart_->AutoRepaint = true; });
    // Done before the test for a GUI application, so the points are up to date even when nothing
    // is drawn.
    FillPaletteSeries();
    // The scale's texts need the system's fonts, which exist only with a GUI application (a file
    // check draws without one).
    if (!qGuiApp) return;
    // A clip left from the host's drawing could cut off the scale, which may stand anywhere on the
    // host.
    host.Canvas().Unclip();
    series_->SetPen(&Pen());
    // The scale draws straight on the host's device; the host's own drawing state stays.
    QPainter* device = host.Canvas().GetHandle();
    if (device) device->save();
    const TScopeGuard restore([device] {
        if (device) device->restore();
    });
    chart_->DrawToCanvas(device, PaletteRect());
    // Comes after the chart so the marker lies on top of the bands, and before the guard restores
    // the device.
    DrawPointer();
}

TEventReply TLegendPaletteTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x,
                                                 int y)
{
    // The base class's reply is dropped; the position alone decides the answer below.
    TDuvCustomToolSeries::HandleMouseEvent(kind, button, shift, x, y);
    // Events are forwarded wherever they fall, so the inner chart also sees a button released
    // outside the scale. Coordinates need no shift, as the scale is drawn in the host's own.
    if (kind == TMouseEventKind::Down)
        chart_->MouseDown(button, shift, x, y);
    else if (kind == TMouseEventKind::Move)
        chart_->MouseMove(shift, x, y);
    else
        chart_->MouseUp(button, shift, x, y);
    const TRect r = PaletteRect();
    // Inside the scale the host chart is kept from acting on the event. For a scale from 10 to
    // 110, x = 109 is inside and 110 is passed on.
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom ? TEventReply::CancelChart : TEventReply::PassOn;
}

// Start and stop name the same counter and class list; a class added to one must be added to the
// other.
void DuvLegendPaletteInitialization() { StartToolUnit(LegendPaletteStarts, {&TLegendPaletteTool::StaticClass()}); }

void DuvLegendPaletteFinalization() { StopToolUnit(LegendPaletteStarts, {&TLegendPaletteTool::StaticClass()}); }
