/*
 * Shows a value as a bar on a scale whose line, title and labels take their look from one of the
 * chart's axes. CalcInnerBounds derives Range from the limits; DrawAllPoints then runs DrawScale,
 * which works out BarRect, and the ticks, ranges, hand and highest-value indicator are placed from
 * those two. LinearTickSteps holds the tick arithmetic apart from the gauge classes. The axis
 * belongs to the chart, so SetupAxis is called here only where AxisIsOwn allows it, and Horizontal
 * decides which axis that is. Gradient changes needed for one drawing go to the canvas and leave
 * the stored pointers as they are.
 */
#include "chart/series-ext/DuvLinearGauge.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/PixelRange.h"
#include "chart/series/RuRazaziMarks.h"
#include "platform/core/NumText.h"
#include "platform/core/Random.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {
// Starts not yet matched by a finalization. Registration happens on the step from 0 to 1 and is
// undone on the step back to 0, so nested starts share one registration.
int linearGaugeStarted = 0;
}  // namespace

// ---------------------------------------------------------------- pointers

void TGaugeSeriesPointer::DeclareProperties(TPropertyDeclarer<TGaugeSeriesPointer>& p)
{
    p.Enum("GaugeStyle", &TGaugeSeriesPointer::GaugeStyle, &TGaugeSeriesPointer::SetGaugeStyle).Default(gpHand);
}

void TGaugeSeriesPointer::DrawGaugePointer(const TGaugeTickCorners& c)
{
    // Without a panel there is no canvas to draw on, so an unattached pointer draws nothing.
    TCustomDuvPanel* panel = Panel();
    if (!Visible() || !panel) return;
    TCanvas3D& canvas = panel->Canvas();
    PreparePen(canvas, Brush().Color());
    // No colour: the pointer is only outlined.
    if (Brush().Color() == clNone) {
        canvas.Brush().SetStyle(bsClear);
        canvas.ApplyBrush(canvas.Brush());
    }
    switch (gaugeStyle_) {
    // A and B lie on one end of the tick, C and D on the other. The order D, C, A, B walks round
    // the outline; A, B, C, D would cross itself like a bow tie.
    case gpTick: canvas.Polygon({c.D, c.C, c.A, c.B}); break;
    case gpMinorTick: DrawFlatAt(c.E.X, c.E.Y, psCircle); break;
    default: DrawFlatAt(c.E.X, c.E.Y, Style()); break;
    }
}

void TGaugeSeriesPointer::DrawFlatAt(int x, int y, TSeriesPointerStyle style)
{
    DrawFlatAt(x, y, HorizSize(), VertSize(), style);
}

void TGaugeSeriesPointer::DrawFlatAt(int x, int y, int h, int v, TSeriesPointerStyle style)
{
    if (TCustomDuvPanel* panel = Panel()) DrawStyled(panel->Canvas(), false, x, y, h, v, GetColor(), style);
}

void TGaugePointerRange::DeclareProperties(TPropertyDeclarer<TGaugePointerRange>& p)
{
    using R = TGaugePointerRange;
    p.Float("EndValue", &R::EndValue, &R::SetEndValue).Default(TVariant(0.0));
    p.Integer("Position", &R::Position, &R::SetPosition).Default(50);
    p.Boolean("Spiralled", &R::Spiralled, &R::SetSpiralled).Default(true);
    p.Float("StartValue", &R::StartValue, &R::SetStartValue).Default(TVariant(0.0));
}

// Builds a polygon with one point per degree: out along the rim, then back along the inner edge.
// Angles are turned by 90, so startAngle 0 begins at the bottom of rect. With startAngle 0 and
// endAngle 90, f is 90 and g is 180, m is 90 and the polygon has 180 points.
void TGaugePointerRange::DrawBand(TCanvas3D& canvas, const TRect& rect, double endAngle, double startAngle, int depth)
{
    if (!Visible()) return;
    PreparePen(canvas, Brush().Color());
    const double f = startAngle + 90;
    // The sweep's sign is dropped, so the band runs towards growing angles from startAngle, even
    // when endAngle is the smaller one.
    const double g = f + std::fabs(static_cast<double>(Rnd(endAngle - startAngle)));
    const long long from = Rnd(f), to = Rnd(g);
    const long long m = to - from;
    // A sweep of one degree or less would give two points at most, which enclose nothing. The
    // upper limit of 3600 keeps the polygon to 7200 points.
    if (!std::isfinite(g) || m <= 1 || m > 3600) return;
    const double d = std::min(rect.Right - rect.Left, rect.Bottom - rect.Top);
    const double cx = (rect.Left + rect.Right) * 0.5, cy = (rect.Top + rect.Bottom) * 0.5;
    const double outer = d * 0.5;
    constexpr double rad = std::numbers::pi / 180;
    TPointFloatArray points;
    points.reserve(static_cast<std::size_t>(2 * m));
    for (long long u = from; u < to; ++u)
        points.push_back({static_cast<float>(cx + std::cos(u * rad) * outer), static_cast<float>(cy + std::sin(u * rad) * outer)});
    // The inner edge runs backwards so that the outline closes without crossing. Spiralled, its
    // radius shrinks as the angle grows: with depth 10 it is about 0.85 of outer at 90 degrees and
    // 0.73 at 179. Otherwise it stays depth pixels inside the rim.
    for (long long u = to - 1; u >= from; --u) {
        const double inner = spiralled_ ? std::exp(u * rad * (-depth * 0.01)) * outer : outer - depth;
        points.push_back({static_cast<float>(cx + std::cos(u * rad) * inner), static_cast<float>(cy + std::sin(u * rad) * inner)});
    }
    // The band turns the canvas' copy of its gradient: its own angle stays as the user set it.
    if (GetGradient()->Visible()) canvas.GetBrushGradient()->SetAngle(static_cast<int>(Rnd(startAngle - 90)));
    canvas.PolygonFloat(points);
}

// The base gets no collection, and the range joins the collection only after format_ exists, so
// whatever joining sets off finds a usable Format. With a null or different kind of collection the
// format has no series.
TGaugeRange::TGaugeRange(TCollection* collection) : TCollectionItem(nullptr)
{
    auto* ranges = dynamic_cast<TGaugeRanges*>(collection);
    format_ = std::make_unique<TGaugePointerRange>(ranges ? ranges->Series() : nullptr);
    if (collection) SetCollection(collection);
}

TGaugeRange::~TGaugeRange() = default;

void TGaugeRange::DeclareProperties(TPropertyDeclarer<TGaugeRange>& p)
{
    p.Object("Format", &TGaugeRange::Format, &TGaugeRange::SetFormat);
}

void TGaugeRange::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TCollectionItem::Assign(source);
}

TGaugeRanges::TGaugeRanges(TChartSeries* series)
    : TCollection(TGaugeRange::StaticClass(), series), series_(series)
{
}

TGaugeRange* TGaugeRanges::AddRange(TColor color, double start, double end)
{
    auto* range = static_cast<TGaugeRange*>(Add());
    TGaugePointerRange* format = range->Format();
    // Count already includes the new range, so the first one has nothing to copy. The copy must
    // come before the setters below, or it would overwrite the values and colour asked for.
    if (Count() > 1) format->Assign(Range(0)->Format());
    format->SetStartValue(start);
    format->SetEndValue(end);
    format->SetColor(color);
    format->GetGradient()->SetStartColor(color);
    return range;
}

void TGaugeRanges::AttachToChart(TCustomAxisPanel* chart)
{
    for (int i = 0; i < Count(); ++i) Range(i)->Format()->AttachToPanel(chart);
}

// ---------------------------------------------------------------- min/max gauge

TCustomGaugeMinMax::TCustomGaugeMinMax(TComponent* owner)
    : TCustomGauge(owner), axisLineRanges_(std::make_unique<TGaugeRanges>(this)),
      hand_(std::make_unique<TGaugeSeriesPointer>(this)), minorTicks_(std::make_unique<TGaugeSeriesPointer>(this)),
      ranges_(std::make_unique<TGaugeRanges>(this)), ticks_(std::make_unique<TGaugeSeriesPointer>(this))
{
    hand_->SetGaugeStyle(gpHand);
    hand_->SetColor(static_cast<TColor>(0x0000FF));
    hand_->SetTransparency(70);
    minorTicks_->SetGaugeStyle(gpMinorTick);
    minorTicks_->SetColor(clNone);
    minorTicks_->SetHorizSize(1);
    minorTicks_->SetVertSize(1);
    ticks_->SetGaugeStyle(gpTick);
    ticks_->Brush().SetStyle(bsClear);
    ticks_->SetVertSize(10);
    GreenLine();
    RedLine();
    SetShowInLegend(false);
    // This comes after the pointers and both ranges are made, because it colours them. The call is
    // qualified: during construction no override of a derived class can be reached.
    TCustomGaugeMinMax::SetColors(GaugeSchemeColors(TGaugeScheme::MinMax));
}

TCustomGaugeMinMax::~TCustomGaugeMinMax() = default;

void TCustomGaugeMinMax::DeclareProperties(TPropertyDeclarer<TCustomGaugeMinMax>& p)
{
    using G = TCustomGaugeMinMax;
    // The defaults declared here equal the initial values of the members in the header; change the
    // two together.
    p.Boolean("AllowDrag", &G::AllowDrag, &G::SetAllowDrag).Default(true);
    p.Object("Hand", &G::Hand, &G::SetHand);
    p.Float("Maximum", &G::Maximum, &G::SetMaximum).Default(TVariant(100.0));
    p.Float("Minimum", &G::Minimum, &G::SetMinimum).Default(TVariant(0.0));
    p.Integer("MinorTickDistance", &G::MinorTickDistance, &G::SetMinorTickDistance).Default(0);
    p.Object("MinorTicks", &G::MinorTicks, &G::SetMinorTicks);
    p.Collection("Ranges", &G::Ranges);
    p.Object("Ticks", &G::Ticks, &G::SetTicks);
    // Both lines are items 0 and 1 of Ranges, which is declared above, so they are not stored a
    // second time.
    p.Object("GreenLine", &G::GreenLine, &G::SetGreenLine).NotStored();
    p.Object("RedLine", &G::RedLine, &G::SetRedLine).NotStored();
}

// The pointer belongs to the range in the collection, so fetch it again after the collection
// changes. An emptied collection gets its first range back on the next call.
TGaugePointerRange* TCustomGaugeMinMax::GreenLine()
{
    if (ranges_->Count() == 0) ranges_->AddRange(static_cast<TColor>(0x008000), 0, 0);
    return ranges_->Range(0)->Format();
}

TGaugePointerRange* TCustomGaugeMinMax::RedLine()
{
    // Index 0 has to be filled first. On an empty collection the range added below would otherwise
    // become item 0, and Range(1) would ask for an item that is not there.
    GreenLine();
    if (ranges_->Count() < 2) ranges_->AddRange(static_cast<TColor>(0x0000FF), 0, 0);
    return ranges_->Range(1)->Format();
}

// Role k serves twice, as the plain colour and as the gradient's end. For the green line, roles 9,
// 10 and 11 become start, middle and end, and 11 is also the plain colour.
void TCustomGaugeMinMax::ColorRange(TGaugePointerRange& range, int i, int j, int k)
{
    range.SetGaugeStyle(gpColorLine);
    range.SetVertSize(5);
    range.Brush().SetStyle(bsSolid);
    range.SetColor(GetColor(k));
    TDuvGradient* gradient = range.GetGradient();
    gradient->SetVisible(true);
    gradient->SetDirection(Horizontal() ? gdLeftRight : gdBottomTop);
    gradient->SetStartColor(GetColor(i));
    gradient->SetMidColor(GetColor(j));
    gradient->SetEndColor(GetColor(k));
}

void TCustomGaugeMinMax::SetColors(const TGaugeColors& colors)
{
    // The base takes the colours first, since the GetColor calls below are meant to read the new
    // ones.
    TCustomGauge::SetColors(colors);
    ColorRange(*GreenLine(), 9, 10, 11);
    ColorRange(*RedLine(), 6, 7, 8);
    minorTicks_->Pen().SetColor(GetColor(23));
    ticks_->Pen().SetColor(GetColor(22));
    hand_->Pen().SetColor(GetColor(12));
}

bool TCustomGaugeMinMax::IsLoading() const
{
    // The chart counts too: while it is being read, its axes are still being filled, even if the
    // gauge itself is finished.
    TCustomAxisPanel* chart = ParentChart();
    return HasState(csReading | csLoading) || (chart && chart->HasState(csReading | csLoading));
}

bool TCustomGaugeMinMax::AxisIsOwn() const
{
    const TCustomAxisPanel* chart = ParentChart();
    // The axis is looked up only when there is a chart. A true result therefore means that both
    // the chart and the axis exist.
    const TChartAxis* axis = chart ? GetAxis() : nullptr;
    return axis && chart->SeriesScalesAxis(this, axis);
}

bool TCustomGaugeMinMax::ScaleShowsTicks(const TChartAxis& axis) const
{
    // The scale's ticks are the gauge's own (Ticks): drawn with its pen and length, not handed to
    // the axis, so a drawing writes nothing into the saved chart.
    return ticks_->Pen().Visible() || axis.Labels().Visible();
}

bool TCustomGaugeMinMax::CanSetupAxis() const
{
    // AxisInitialized limits the set-up on attaching to one run, so moving the gauge to another
    // chart does not set it up again. SetHorizontal calls SetupAxis directly, because the axis
    // turned to has not been dressed yet.
    return ParentChart() && !AxisInitialized && !IsLoading() && AxisIsOwn();
}

void TCustomGaugeMinMax::SetupAxis()
{
    TChartAxis* axis = GetAxis();
    // Leaving here keeps AxisInitialized false, so a later attach can still do the set-up.
    if (!axis) return;
    axis->Axis()->SetVisible(true);
    TChartAxisTitle* title = axis->GetTitle();
    title->SetVisible(true);
    title->Font()->SetColor(GetColor(21));
    axis->Labels().SetVisible(true);
    TDuvFont* font = axis->Labels().Font();
    font->SetColor(GetColor(20));
    font->SetName(DuvMsgDefaultFontName);
    font->SetStyle(TFontStyles{fsBold});
    AxisInitialized = true;
}

void TCustomGaugeMinMax::SetParentChart(TCustomAxisPanel* value)
{
    // The base goes first, because CanSetupAxis at the end asks for the parent chart. A gauge
    // being destroyed stops after that and touches neither its pointers nor the axis.
    TCustomGauge::SetParentChart(value);
    if (HasState(csDestroying)) return;
    axisLineRanges_->AttachToChart(value);
    ranges_->AttachToChart(value);
    for (TGaugeSeriesPointer* pointer : {hand_.get(), minorTicks_.get(), ticks_.get()}) pointer->AttachToPanel(value);
    if (CanSetupAxis()) SetupAxis();
}

void TCustomGaugeMinMax::BeforeDestruction()
{
    // The axis title named the gauge's scale; the axis outlives the gauge.
    TCustomAxisPanel* chart = ParentChart();
    // A chart that is itself being destroyed is left alone. AxisIsOwn keeps the gauge from
    // clearing the title of an axis that other series use.
    if (TChartAxis* axis = chart && !chart->HasState(csDestroying) && AxisIsOwn() ? GetAxis() : nullptr;
        axis && axis->PeekTitle()) {
        axis->PeekTitle()->SetVisible(false);
        axis->PeekTitle()->SetCaption({});
    }
    // The base comes last because the clean-up above still needs the parent chart and its axis.
    TCustomGauge::BeforeDestruction();
}

void TCustomGaugeMinMax::CalcInnerBounds()
{
    TCustomGauge::CalcInnerBounds();
    // The setters of Minimum and Maximum do not touch Range; it is renewed here, so this must run
    // before pixel positions are worked out from changed limits.
    Range = maximum_ - minimum_;
}

// The four corners matter only if the pointer is given the gpTick style; as a gpMinorTick it is
// drawn at e alone. The half width is an integer division, so a HorizSize of 1 gives 0.
void TCustomGaugeMinMax::DrawMinorTick(const TPoint& p, const TPoint& e)
{
    const int h = DrawingCoordinate(minorTicks_->HorizSize() / 2), v = DrawingCoordinate(minorTicks_->VertSize());
    minorTicks_->DrawGaugePointer({{p.X - h, p.Y}, {p.X + h, p.Y}, {p.X - h, p.Y + v}, {p.X + h, p.Y + v}, e});
}

void TCustomGaugeMinMax::DrawTick(const TGaugeTickCorners& corners) { ticks_->DrawGaugePointer(corners); }

void TCustomGaugeMinMax::DrawAllPoints()
{
    if (!ParentChart()) return;
    // The order matters: in the linear gauge DrawScale works out the BarRect that DrawHand reads,
    // and the hand has to lie over the scale.
    TCustomGauge::DrawAllPoints();
    DrawScale();
    DrawHand();
}

void TCustomGaugeMinMax::SetGalleryLook()
{
    TCustomGauge::SetGalleryLook();
    if (TChartAxis* axis = GetAxis()) axis->Labels().Font()->SetSize(6);
    SetValue(Random(100));
}

void TCustomGaugeMinMax::AddRandomSamples(int, bool)
{
    // The sample count is ignored, as the gauge shows one value. The span is clamped before the
    // cast to int: limits of 50 and 20 give -30, which becomes 0, and a huge span stops at
    // INT_MAX.
    SetValue(minimum_ + Random(static_cast<int>(std::clamp<long long>(Rnd(maximum_ - minimum_), 0, INT_MAX))));
}

void TCustomGaugeMinMax::Assign(const TPersistent* source)
{
    if (const auto* gauge = dynamic_cast<const TCustomGaugeMinMax*>(source)) {
        // AxisLineRanges is not among the declared properties, so a copy of the property table
        // would miss it.
        axisLineRanges_->Assign(gauge->axisLineRanges_.get());
        // The linear gauge's table takes the hand from its own class; the circular gauge names
        // its hand without storing it, which a table copy leaves out.
        if (&gauge->ClassType() != &ClassType() || !dynamic_cast<const TLinearGauge*>(this)) hand_->Assign(gauge->hand_.get());
        axisLineRanges_->AttachToChart(ParentChart());
        ranges_->AttachToChart(ParentChart());
    }
    TCustomGauge::Assign(source);
}

// ---------------------------------------------------------------- linear scale steps

int TLinearScaleSteps::Pixel(int d) const { return GaugeRound(d * PixelStep); }

// Works without a gauge or a canvas. From 0 to 100 by 30 on 200 pixels there are 3 whole
// intervals, so 4 ticks at pixels 0, 60, 120 and 180, with the values 0, 30, 60, 90, or 100, 70,
// 40, 10 when counted from the maximum.
TLinearScaleSteps LinearTickSteps(double minimum, double maximum, double increment, int length, bool fromMaximum)
{
    TLinearScaleSteps steps;
    const double range = maximum - minimum;
    // Only a positive range and increment reach the far end of the scale.
    if (!(range > 0) || !(increment > 0) || !std::isfinite(range) || !std::isfinite(increment)) return steps;
    // The quotient stays a double until it has been compared with length, because a tiny increment
    // can give a number too large for an int.
    const double intervals = std::floor(range / increment);
    // More steps than pixels would make a solid scale, and a loop too long to wait for.
    if (!(intervals <= std::max(length, 0))) return steps;
    // The division may round to the wrong side of a whole number. The two loops below settle the
    // count with the products themselves, so the last tick does not pass the maximum and one that
    // just fits is kept.
    auto n = static_cast<int>(intervals);
    while (n > 0 && minimum + n * increment > maximum) --n;
    while (n < length && minimum + (n + 1) * increment <= maximum) ++n;
    steps.Count = n + 1;
    steps.First = fromMaximum ? maximum : minimum;
    steps.Increment = fromMaximum ? -increment : increment;
    // Kept as a fraction and positive in both directions; Pixel rounds only the finished product.
    // Three steps on 100 pixels end at 100, where adding up a rounded 33 would end at 99.
    steps.PixelStep = increment * length / range;
    return steps;
}

// ---------------------------------------------------------------- linear gauge

TLinearGauge::TLinearGauge(TComponent* owner)
    : TCustomGaugeMinMax(owner), maxValueIndicator_(std::make_unique<TGaugeSeriesPointer>(this)),
      valueArea_(std::make_unique<TDuvShape>())
{
    maxValueIndicator_->SetStyle(psTriangle);
    maxValueIndicator_->SetColor(static_cast<TColor>(0x0000FF));
    maxValueIndicator_->SetVertSize(5);
    maxValueIndicator_->SetDraw3D(false);
    valueArea_->SetDefaultTransparent(true);
    valueArea_->SetTransparent(true);
    SetValue(Random(100));
    MaxValueReached = 100;
    // The two ranges are given in scale values and fit the default limits of 0 and 100.
    GreenLine()->SetStartValue(0);
    GreenLine()->SetEndValue(40);
    RedLine()->SetStartValue(80);
    RedLine()->SetEndValue(100);
}

TLinearGauge::~TLinearGauge() = default;

void TLinearGauge::DeclareProperties(TPropertyDeclarer<TLinearGauge>& p)
{
    using G = TLinearGauge;
    p.Boolean("Horizontal", &G::Horizontal, &G::SetHorizontal).Default(true);
    p.Object("MaxValueIndicator", &G::MaxValueIndicator, &G::SetMaxValueIndicator);
    p.Boolean("UseValueColorPalette", &G::UseValueColorPalette, &G::SetUseValueColorPalette).Default(false);
    p.Object("ValueArea", &G::ValueArea, &G::SetValueArea);
}

// The result changes with Horizontal, so a pointer fetched before a turn belongs to the other axis
// afterwards.
TChartAxis* TLinearGauge::GetAxis() const { return Horizontal() ? HorizAxisObject() : VertAxisObject(); }

void TLinearGauge::SetHorizontal(bool value)
{
    if (value == Horizontal()) return;
    // A file holds the axes as they were set up: reading one only takes the flag.
    const bool loading = IsLoading();
    // This must run before the flag changes, while GetAxis still returns the axis being left.
    // After the change AxisIsOwn is asked again, now about the new axis.
    if (TChartAxis* axis = GetAxis(); axis && !loading && AxisIsOwn()) axis->GetTitle()->SetCaption({});
    TCustomGaugeMinMax::SetHorizontal(value);
    if (ParentChart() && !loading && AxisIsOwn()) SetupAxis();
}

void TLinearGauge::SetValue(double value)
{
    // The mark only rises here: from 100, a value of 120 lifts it to 120, and a later 50 leaves it
    // there. To start again, MaxValueReached has to be set directly.
    if (value > MaxValueReached) MaxValueReached = value;
    TCustomGaugeMinMax::SetValue(value);
}

void TLinearGauge::CalcInnerBounds()
{
    // Bounds is read on the next line, so it is worked out first. The base call at the end sets
    // Range.
    CalcGaugeBounds();
    InnerRect = Bounds;
    TCustomGaugeMinMax::CalcInnerBounds();
}

// The bar takes 80 percent of the inner rectangle's length, centred both ways, and is as thick as
// the ticks are long. In a rectangle of 300 by 100 at the origin, with a VertSize of 10, it
// becomes 30, 45, 270, 55.
void TLinearGauge::CalcBarRect()
{
    const TRect& r = InnerRect;
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    const int thickness = std::min(Ticks()->VertSize(), DrawingCoordinateLimit);
    if (Horizontal()) {
        const int length = GaugeRound(w * 0.8);
        const int left = r.Left + w / 2 - length / 2, top = r.Top + (h - thickness) / 2;
        BarRect = {left, top, left + length, top + thickness};
    } else {
        const int length = GaugeRound(h * 0.8);
        const int top = r.Top + h / 2 - length / 2, left = r.Left + (w - thickness) / 2;
        BarRect = {left, top, left + thickness, top + length};
    }
}

int TLinearGauge::BarLength() const
{
    return Horizontal() ? BarRect.Right - BarRect.Left : BarRect.Bottom - BarRect.Top;
}

// On a bar of 240 pixels with limits 0 and 100, the value 40 gives 96. Nothing is clamped: 120
// gives 288, past the end. Vertical callers subtract the result from BarRect.Bottom, since larger
// values lie higher.
int TLinearGauge::ValueToPixels(double value) const
{
    return Range == 0 ? 0 : GaugeRound((value - Minimum()) * BarLength() / Range);
}

double TLinearGauge::ScaleIncrement(TChartAxis& axis)
{
    double increment = axis.Increment();
    // A negative increment is passed on as it is; LinearTickSteps then returns no steps.
    if (increment != 0) return increment;
    // Only a scale with a length and a range has steps for the axis to find.
    if (!(Range > 0) || !std::isfinite(Range) || BarLength() <= 0) return Range * 0.1;
    // The label widths are measured with the canvas' current font, so the labels' font is set
    // first. The chart is not tested here: DrawScale has already done so.
    ParentChart()->Canvas().AssignFont(*axis.Labels().Font());
    // The bar's own scale: the axis is the chart's and keeps its range for the other series.
    increment = axis.IncrementFromLabelWidthsOver(Minimum(), Maximum(), BarLength());
    return increment != 0 ? increment : Range * 0.1;
}

void TLinearGauge::DrawScale()
{
    TChartAxis* axis = GetAxis();
    TCustomAxisPanel* chart = ParentChart();
    if (axis && axis->Visible() && chart) {
        // This comes before ScaleIncrement, which needs the length of the bar.
        CalcBarRect();
        const double increment = ScaleIncrement(*axis);
        TCanvas3D& canvas = chart->Canvas();
        canvas.AssignPen(*axis->Axis());
        const int penWidth = axis->Axis()->Visible() ? std::clamp(axis->Axis()->Width(), 0, DrawingCoordinateLimit) : 0;
        {
            const TRect bar = BarRect;
            // BarRect is widened only while the value area is drawn; the guard puts the bare bar
            // back on leaving the block, even through an exception. With a pen of 3, shift is 1
            // and 30, 45, 270, 55 becomes 28, 43, 274, 59.
            const TScopeGuard restore([this, bar] { BarRect = bar; });
            if (penWidth > 0) {
                const int shift = penWidth / 2;
                BarRect = {bar.Left - penWidth + shift, bar.Top - penWidth + shift, bar.Right + penWidth + shift,
                           bar.Bottom + penWidth + shift};
            }
            valueArea_->AttachToPanel(chart);
            valueArea_->DrawInPanel(chart, BarRect, 0, 0);
        }
        TChartAxisTitle* title = axis->PeekTitle();
        if (title && title->Visible() && !title->Caption().empty()) {
            canvas.AssignFont(*title->Font());
            const int fh = canvas.TextHeight("W");
            const int half = GaugeRound(BarLength() * 0.5);
            if (Horizontal())
                axis->PaintTitle(BarRect.Left + half, BarRect.Bottom + fh / 2);
            else
                axis->PaintTitle(BarRect.Right + fh + 10, BarRect.Top + half);
        }
        if (ScaleShowsTicks(*axis) && Range != 0 && increment != 0)
            DrawTicksAndLabels(*axis, increment, penWidth);
        if (Range != 0 && MinorTicks()->Visible() && axis->MinorTickCount() > 0 && increment != 0)
            DrawMinorTicks(*axis, increment, penWidth);
    }
    // The ranges are drawn whether or not the axis is visible, and after BarRect has been
    // restored, since they are placed against its edges.
    for (int i = 0; i < Ranges()->Count(); ++i) DrawRange(*Ranges()->Range(i)->Format());
}

void TLinearGauge::DrawTicksAndLabels(TChartAxis& axis, double increment, int)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    TGaugeSeriesPointer& ticks = *Ticks();
    const bool horizontal = Horizontal();
    // A vertical scale counts down from the maximum because pixels grow downwards. From 0 to 100
    // by 25 on 200 pixels, the label 100 stands at pixel 0, the top, and 75 at pixel 50.
    const TLinearScaleSteps steps = LinearTickSteps(Minimum(), Maximum(), increment, BarLength(), !horizontal);
    const int v = GaugeRound(ticks.HorizSize() * 0.5);
    for (int d = 0; d < steps.Count; ++d) {
        canvas.AssignPen(ticks.Pen());
        const std::string label = FormatFloat(ValueFormat(), steps.Value(d));
        if (horizontal) {
            canvas.AssignFont(*axis.Labels().Font());
            const int fh = canvas.TextHeight("W");
            // p lies on the bar's top edge and q on its bottom edge, so the tick crosses the whole
            // bar. The label is placed one line height above p.
            const TPoint p{steps.Pixel(d) + BarRect.Left, BarRect.Top};
            const TPoint q{p.X, p.Y + (BarRect.Bottom - BarRect.Top)};
            DrawTick({{p.X - v, p.Y}, {p.X + v, p.Y}, {q.X - v, q.Y}, {q.X + v, q.Y}, q});
            if (axis.Labels().Visible()) axis.PaintLabel(p.X, p.Y - fh, 0, nullptr, label, axis.Labels().Angle(), false);
        } else {
            const TPoint p{BarRect.Left, steps.Pixel(d) + BarRect.Top};
            const TPoint q{p.X + (BarRect.Right - BarRect.Left), p.Y};
            DrawTick({{p.X, p.Y - v}, {p.X, p.Y + v}, {q.X, q.Y - v}, {q.X, q.Y + v}, q});
            if (axis.Labels().Visible()) axis.PaintLabel(p.X - 2, p.Y, 0, nullptr, label, axis.Labels().Angle(), false);
        }
    }
}

void TLinearGauge::DrawMinorTicks(TChartAxis& axis, double increment, int penWidth)
{
    TGaugeSeriesPointer& minor = *MinorTicks();
    const bool horizontal = Horizontal();
    const int n = axis.MinorTickCount();
    const int length = BarLength();
    // The counting direction makes no difference here: only Pixel is used, and PixelStep is the
    // same both ways.
    const TLinearScaleSteps steps = LinearTickSteps(Minimum(), Maximum(), increment, length, false);
    // The minor ticks follow every tick but the last; a scale of one tick still gets one set.
    const int sets = std::max(steps.Count - 1, steps.Count > 0 ? 1 : 0);
    // Gives up when there would be more than one mark per pixel. The product is taken in double so
    // that a large tick count cannot overflow an int.
    if (static_cast<double>(sets) * (n + 1.0) > length) return;
    ParentChart()->Canvas().AssignPen(minor.Pen());
    // The distance between minor ticks. With increment 25, 4 minor ticks, 200 pixels and a Range
    // of 100 it is 10, so they stand 10, 20, 30 and 40 pixels after each tick. The caller has made
    // sure that Range is not 0.
    const double pixels = increment / (n + 1.0) * length / Range;
    const int distance = DrawingCoordinate(MinorTickDistance());
    for (int d = 0; d < sets; ++d) {
        for (int k = 1; k <= n; ++k) {
            const int along = steps.Pixel(d) + GaugeRound(k * pixels);
            if (horizontal) {
                const TPoint p{along + BarRect.Left, BarRect.Top + distance};
                DrawMinorTick(p, {p.X, p.Y + (BarRect.Bottom - BarRect.Top - penWidth) / 2});
            } else {
                const TPoint p{BarRect.Left + distance, along + BarRect.Top};
                DrawMinorTick(p, {p.X + (BarRect.Right - BarRect.Left - penWidth) / 2, p.Y});
            }
        }
    }
}

void TLinearGauge::DrawRange(TGaugePointerRange& range)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!range.Visible() || !chart) return;
    TChartAxis* axis = GetAxis();
    const int w = axis && axis->Axis()->Visible() ? std::clamp(axis->Axis()->Width(), 0, DrawingCoordinateLimit) : 0;
    // Ranges lie below a horizontal bar and to the right of a vertical one, clear of the axis
    // line. On the bar 30, 45, 270, 55 with a line width of 1 and a VertSize of 5, the values 0 to
    // 40 fill 30, 56, 126, 61.
    const int start = ValueToPixels(range.StartValue()), end = ValueToPixels(range.EndValue());
    const int size = std::min(range.VertSize(), DrawingCoordinateLimit);
    TRect r;
    if (Horizontal())
        r = {BarRect.Left + start, BarRect.Bottom + w, BarRect.Left + end, BarRect.Bottom + w + size};
    else
        r = {BarRect.Right + w, BarRect.Bottom - end, BarRect.Right + w + size, BarRect.Bottom - start};
    TCanvas3D& canvas = chart->Canvas();
    range.PreparePen(canvas, range.Brush().Color());
    // The direction stored by ColorRange may date from before a turn, so it is set again for this
    // drawing. It has to follow PreparePen, which loads the canvas.
    if (TDuvGradient* gradient = range.PeekGradient(); gradient && gradient->Visible())
        canvas.GetBrushGradient()->SetDirection(Horizontal() ? gdLeftRight : gdBottomTop);
    canvas.RectangleRect(r);
}

void TLinearGauge::DrawHand()
{
    TGaugeSeriesPointer& hand = *Hand();
    if (!hand.Visible()) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    hand.PreparePen(canvas, hand.GetColor());
    // The palette's gradient runs along the bar on the canvas' copy of the hand's: the hand keeps
    // its own gradient as its user set it.
    TDuvGradient* drawn = canvas.GetBrushGradient();
    // The hand's gradient shows only with UseValueColorPalette, whatever its own Visible says.
    drawn->SetVisible(UseValueColorPalette());
    if (UseValueColorPalette()) {
        drawn->SetDirection(Horizontal() ? gdLeftRight : gdBottomTop);
        if (!hand.FullGradient()) drawn->SetEndColor(hand.GetColor());
    }
    // Half the length of the bar, because DrawFlatAt takes a centre and half sizes. The value 40
    // on 240 pixels gives 48: the centre is 48 pixels from the start and the hand ends at 96,
    // where ValueToPixels puts 40.
    const int half = Range == 0 ? 0 : GaugeRound((Value() - Minimum()) * BarLength() / Range * 0.5);
    if (half == 0) return;
    // A bar from the scale's start to the value, sized for this drawing only.
    const int across = (Horizontal() ? BarRect.Bottom - BarRect.Top : BarRect.Right - BarRect.Left) / 2;
    if (across == 0) return;
    // A value below Minimum makes half negative, and the hand then shrinks to the smallest size at
    // the start of the scale.
    const int along = std::max(1, half), thick = std::max(1, across);
    if (Horizontal())
        hand.DrawFlatAt(BarRect.Left + along, BarRect.Top + thick, along, thick, psRectangle);
    else
        hand.DrawFlatAt(BarRect.Left + thick, BarRect.Bottom - along, thick, along, psRectangle);
}

TGradientDirection TLinearGauge::FaceGradientDirection(TGradientDirection own) const
{
    return Horizontal() ? own : gdRightLeft;
}

void TLinearGauge::DrawAllPoints()
{
    if (!ParentChart()) return;
    // The scale adjusts its axis and pointers as it draws; that asks for no new drawing.
    const TRepaintHold hold(ParentChart());
    // The base call has to come first: it leaves BarRect ready for the indicator, which is then
    // drawn over the hand and the scale.
    TCustomGaugeMinMax::DrawAllPoints();
    if (!maxValueIndicator_->Visible()) return;
    const int at = ValueToPixels(MaxValueReached);
    maxValueIndicator_->PreparePen(ParentChart()->Canvas(), maxValueIndicator_->GetColor());
    // A vertical bar's indicator points at it from the right, whatever style it is saved with.
    if (Horizontal())
        maxValueIndicator_->DrawFlatAt(BarRect.Left + at, BarRect.Bottom, maxValueIndicator_->Style());
    else
        maxValueIndicator_->DrawFlatAt(BarRect.Right, BarRect.Bottom - at, psLeftTriangle);
}

void TLinearGauge::SetParentChart(TCustomAxisPanel* value)
{
    TCustomGaugeMinMax::SetParentChart(value);
    // Tested again, because the early return in the base method does not end this one.
    if (HasState(csDestroying)) return;
    maxValueIndicator_->AttachToPanel(value);
    valueArea_->AttachToPanel(value);
}

void TLinearGauge::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    // The vertical style is listed after the base's own. ApplySubGalleryStyle takes index 0 as
    // horizontal and every other index as vertical, so it must not come first.
    TCustomGaugeMinMax::ListSubGalleryStyles(callback);
    callback(DuvMsgSubVertical);
}

void TLinearGauge::SetGalleryLook()
{
    TCustomGaugeMinMax::SetGalleryLook();
    if (TChartAxis* axis = GetAxis()) axis->GetTitle()->SetVisible(false);
}

void TLinearGauge::SetGalleryView3D(bool value)
{
    TCustomGaugeMinMax::SetGalleryView3D(value);
    // Whatever value the gallery passes, the chart is set flat after the base has applied it.
    if (ParentChart()) ParentChart()->SetView3D(false);
}

void TLinearGauge::Assign(const TPersistent* source)
{
    // Remembered before the copy, which overwrites the flag without any work on the axes.
    const bool horizontal = Horizontal();
    TCustomGaugeMinMax::Assign(source);
    // The value came with the points, not through its setter: the highest one reached follows it.
    MaxValueReached = std::max(MaxValueReached, Value());
    // The copy took the flag as a file gives it; it turns as a user turns it, on the axes it
    // took, so that the axis it now uses is set up.
    if (Horizontal() == horizontal) return;
    // Puts the old flag back through the base, so that no axis is touched; the next line then
    // makes a real turn. If a horizontal gauge copies a vertical one, the flag goes from false to
    // true here and back to false below, where the vertical axis is set up.
    TCustomGaugeMinMax::SetHorizontal(horizontal);
    SetHorizontal(!horizontal);
}

// ---------------------------------------------------------------- start-up

void DuvLinearGaugeInitialization()
{
    if (linearGaugeStarted++ != 0) return;
    RegisterSeriesType(&TLinearGauge::StaticClass(), &DuvMsgGalleryLinearGauge, &DuvMsgGalleryGauges, 1);
    RegisterGalleryEntry(&TLinearGauge::StaticClass(), nullptr, &DuvMsgGalleryVerticalGauge, 1, 1, &DuvMsgGalleryGauges);
}

void DuvLinearGaugeFinalization()
{
    // After two starts the first call leaves the count at 1 and keeps the registration; the second
    // reaches 0 and removes it.
    if (--linearGaugeStarted != 0) return;
    UnregisterSeriesClasses({&TLinearGauge::StaticClass()});
}
