/*
 * Draws a round gauge, its hands, scale and colour bands, and builds a clock on top of it. Sizes
 * come first: the bounds are made round, the frame is taken off them, and the radii, centre and
 * start angle follow, which the later drawing steps read. Values turn into angles through these
 * numbers and angles into pixels through DialPoint. Drawing works out hand tips and read-out
 * places afresh, leaving the hands' own settings as they are. The clock feeds the same hands from
 * a one-second timer, or from a fixed time, as values on a scale from 1 to 13.
 */
#include "chart/series-ext/DuvCircularGauge.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBasePath.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/DuvTypes.h"
#include "chart/graphics/PixelRange.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/CircleAspect.h"
#include "chart/series/SeriesCircled.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/NumText.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Counts start-up calls, so nested pairs of initialization and finalization register and
// unregister the two series types once.
int circularGaugeStarted = 0;

TPoint Rounded(double x, double y) { return {GaugeRound(x), GaugeRound(y)}; }

}  // namespace

// ---------------------------------------------------------------- dial geometry

double TDialAngles::Factor() const { return Range == 0 ? 1 : TotalAngle / Range; }

// Angle 0 points left and angles grow clockwise on the screen, where Y runs down. With centre
// (200, 200) and both radii 100, angle 0 gives (100, 200), 90 gives (200, 100) and 180 gives (300,
// 200). Unequal radii put the point on an ellipse.
TPoint DialPoint(const TPoint& centre, double angle, double xRadius, double yRadius)
{
    return {centre.X - GaugeRound(std::cos(angle * GaugeDegree) * xRadius),
            centre.Y - GaugeRound(std::sin(angle * GaugeDegree) * yRadius)};
}

// Builds the outline in walking order, so the sides do not cross for a usual width. The tail lies
// behind the centre, opposite the tip. With the default shape, centre (100, 100), tip (100, 20),
// angle 90, tail 10 and half width 5, the points are (95, 110), (105, 110), (103, 32), the tip and
// (97, 32).
TPointArray GaugeHandPolygon(TSeriesPointerStyle style, const TPoint& centre, const TPoint& tip, int tail,
                             double angle, int halfWidth, int headLength)
{
    // Away from the tip along the hand, and across it.
    const double ax = std::cos(angle * GaugeDegree), ay = std::sin(angle * GaugeDegree);
    // A quarter turn from the hand's direction, so adding and subtracting the half width along it
    // gives the two sides.
    const double ux = std::cos((angle + 90) * GaugeDegree), uy = std::sin((angle + 90) * GaugeDegree);
    const double sx = centre.X + ax * tail, sy = centre.Y + ay * tail;
    const double w = halfWidth;
    if (style == psTriangle) return {Rounded(sx + w * ux, sy + w * uy), Rounded(sx - w * ux, sy - w * uy), tip};
    if (style == psArrow) {
        TPointArray points;
        const TPoint from = Rounded(sx, sy);
        const double length = std::hypot(tip.X - from.X, tip.Y - from.Y);
        // The head may not be longer than the whole arrow: a head of 18 on an arrow of 10 pixels
        // becomes 10, and a negative head becomes 0.
        const int head = static_cast<int>(std::min<double>(std::max(headLength, 0), length));
        CalcArrowPoints(from, tip, points, DrawingCoordinate(2 * std::clamp(halfWidth, 0, DrawingCoordinateLimit)), head,
                        50);
        return points;
    }
    // The shoulder lies 12 pixels back from the tip and is 2 pixels narrower on either side than
    // the tail, so the hand tapers slightly and then comes to a point.
    const double mx = tip.X + ax * 12, my = tip.Y + ay * 12;
    const double n = w - 2;
    return {Rounded(sx + w * ux, sy + w * uy), Rounded(sx - w * ux, sy - w * uy), Rounded(mx - n * ux, my - n * uy), tip,
            Rounded(mx + n * ux, my + n * uy)};
}

// Length of the scale's arc, taking the root mean square of the two radii as the radius of an
// ellipse. Radii of 100 over 300 degrees give about 524 pixels. The sign of the angle does not
// matter.
int DialArcPixels(double xRadius, double yRadius, double totalAngle)
{
    return GaugeRound(std::sqrt((xRadius * xRadius + yRadius * yRadius) * 0.5) * std::fabs(totalAngle) * GaugeDegree);
}

// Steps count from 0, not from the gauge's minimum. On a clock the range is 12 and the increment
// 1, so the step at 12 is dropped and 0 to 11 remain, labelled 1 to 12. With a range of 10 and an
// increment of 3 the last step is 9, which falls short of the end and stays.
TLinearScaleSteps DialTickSteps(double range, double increment, double totalAngle, int arcPixels)
{
    TLinearScaleSteps steps = LinearTickSteps(0, range, increment, arcPixels, false);
    // A full circle's last tick would fall on its first.
    if (totalAngle >= 360 && steps.Count > 0 && !(steps.Value(steps.Count - 1) < range)) --steps.Count;
    return steps;
}

// Places the read-out below the centre in shares of the inner rectangle. For 200 by 200 pixels the
// horizontal one is 56 wide and runs from 69 to 93 below the centre; the vertical one is 40 wide
// and runs from 40 to 100, down to the inner edge.
TRect EmbeddedLinearGaugeRect(const TPoint& centre, const TRect& inner, bool horizontal)
{
    const int w = inner.Right - inner.Left, h = inner.Bottom - inner.Top;
    if (horizontal) {
        const int a = w / 7;
        return {centre.X - a, centre.Y + GaugeRound(h / 2.9), centre.X + a, centre.Y + GaugeRound(h / 2.15)};
    }
    const int a = w / 10;
    return {centre.X - a, centre.Y + GaugeRound(h / 5.0), centre.X + a, centre.Y + GaugeRound(h * 0.5)};
}

// For an inner rectangle of 200 by 200 this is 50 wide and runs from 73 to 93 below the centre.
TRect EmbeddedNumericGaugeRect(const TPoint& centre, const TRect& inner)
{
    const int a = (inner.Right - inner.Left) / 8, h = inner.Bottom - inner.Top;
    return {centre.X - a, centre.Y + GaugeRound(h / 2.75), centre.X + a, centre.Y + GaugeRound(h / 2.15)};
}

// ---------------------------------------------------------------- hands

TGaugeHand::TGaugeHand(TChartSeries* series) : TGaugeSeriesPointer(series)
{
    SetGaugeStyle(gpHand);
    SetHorizSize(5);
    // The tail length doubles as the initial vertical size, so the distance has to hold its
    // default by now.
    SetVertSize(distance_);
    Brush().SetStyle(bsSolid);
    SetColor(clBlack);
    Pen().InitVisible(false);
    Pen().SetWidth(1);
    TDuvGradient* gradient = GetGradient();
    gradient->InitVisible(true);
    gradient->InitDirection(gdLeftRight);
    GetShadow()->SetDefaultValues(true, clBlack, 5);
}

void TGaugeHand::DeclareProperties(TPropertyDeclarer<TGaugeHand>& p)
{
    p.Integer("Distance", &TGaugeHand::Distance, &TGaugeHand::SetDistance).Default(30);
    p.Integer("Offset", &TGaugeHand::Offset, &TGaugeHand::SetOffset).Default(80);
    p.Float("Value", &TGaugeHand::Value, &TGaugeHand::SetValue).Default(TVariant(0.0)).Stored(&TGaugeHand::IsValueStored);
}

// A clock's hands show the time of day unless it has a time of its own.
bool TGaugeHand::IsValueStored() const
{
    const auto* clock = dynamic_cast<const TClockGauge*>(Series());
    return !clock || clock->IsTimeStored();
}

// Comparing bits lets the same NaN be set twice without a second repaint, which == would not,
// while going from 0.0 to -0.0 counts as a change.
void TGaugeHand::SetValue(double value)
{
    // Any difference in the bits counts, as for the series' own values.
    if (std::memcmp(&value_, &value, sizeof value) == 0) return;
    value_ = value;
    InvalidateParent();
}

// The base gets no collection at first. The item joins as the last step, so the collection never
// holds an item whose hand does not exist yet, and the read budget is charged before the hand is
// made. In a collection of another kind the hand has no series.
TGaugeHandItem::TGaugeHandItem(TCollection* collection) : TCollectionItem(nullptr)
{
    auto* hands = dynamic_cast<TGaugeHands*>(collection);
    // Every hand is drawn with its own polygon and shadow: a file may not ask for thousands.
    if (hands) TReadBudget::Spend(TReadItem::GaugeHands, 1, std::int64_t{hands->Count()} + 1);
    format_ = std::make_unique<TGaugeHand>(hands ? hands->Series() : nullptr);
    if (collection) SetCollection(collection);
}

TGaugeHandItem::~TGaugeHandItem() = default;

void TGaugeHandItem::DeclareProperties(TPropertyDeclarer<TGaugeHandItem>& p)
{
    p.Object("Format", &TGaugeHandItem::Format, &TGaugeHandItem::SetFormat);
    // A shortcut to the value inside Format, which already writes it; storing both would put one
    // number in the file twice.
    p.Float("Value", &TGaugeHandItem::Value, &TGaugeHandItem::SetValue).NotStored();
}

void TGaugeHandItem::Assign(const TPersistent* source)
{
    const auto* item = dynamic_cast<const TGaugeHandItem*>(source);
    if (!item) return TCollectionItem::Assign(source);
    // The value is the hand's own, which comes with its format.
    AssignPublishedPropertiesExcept(*this, const_cast<TGaugeHandItem&>(*item), {"Value"});
}

TGaugeHands::TGaugeHands(TChartSeries* series) : TCollection(TGaugeHandItem::StaticClass(), series), series_(series) {}

// A hand added to a gauge that is already on a chart needs its panel here, because AttachToChart
// otherwise runs when the gauge changes chart or is assigned to. Gradient colours are not set
// here; the gauge's SetColors gives them to the hands present when it runs.
TGaugeHandItem* TGaugeHands::AddHand(double value)
{
    auto* item = static_cast<TGaugeHandItem*>(Add());
    TGaugeHand* hand = item->Format();
    hand->SetGaugeStyle(gpHand);
    hand->SetColor(static_cast<TColor>(0x0000FF));
    hand->SetTransparency(70);
    hand->SetDistance(25);
    hand->SetValue(value);
    if (series_) hand->AttachToPanel(series_->ParentChart());
    return item;
}

void TGaugeHands::AttachToChart(TCustomAxisPanel* chart)
{
    for (int i = 0; i < Count(); ++i) Hand(i)->Format()->AttachToPanel(chart);
}

// ---------------------------------------------------------------- circular gauge

TCircularGauge::TCircularGauge(TComponent* owner)
    : TCustomGaugeMinMax(owner), center_(std::make_unique<TGaugeSeriesPointer>(this)),
      endPoint_(std::make_unique<TSeriesPointer>(this)), hands_(std::make_unique<TGaugeHands>(this)), linear_(this),
      numeric_(this)
{
    center_->SetGaugeStyle(gpCenter);
    center_->SetBothSizes(16);
    center_->GetGradient()->SetVisible(true);
    center_->Pen().InitVisible(false);
    center_->SetStyle(psCircle);
    center_->GetShadow()->SetVisible(true);
    center_->GetShadow()->SetSize(2);
    endPoint_->SetStyle(psCircle);
    endPoint_->SetColor(static_cast<TColor>(0xFFFFFF));
    // The first hand must exist before the colours are applied at the end of this constructor, and
    // Hand() returns this one.
    hands_->AddHand(0);
    IsCircled = true;
    SetMinorTickDistance(3);
    Face().SetShapeStyle(fosEllipse);
    GreenLine()->SetStartValue(0);
    GreenLine()->SetEndValue(70);
    RedLine()->SetStartValue(80);
    RedLine()->SetEndValue(100);
    GreenLine()->Pen().SetVisible(false);
    RedLine()->Pen().SetVisible(false);
    // The cast relies on CreateFrame below making a TCircularFrame; a change of the frame's type
    // there has to be followed here.
    auto* frame = static_cast<TCircularFrame*>(Frame());
    frame->SetCircled(true);
    frame->SetWidth(6);
    auto band = [](TFrameBrush& brush, TColor start, TColor end) {
        TDuvGradient* gradient = brush.GetGradient();
        gradient->SetStartColor(start);
        gradient->SetMidColor(clWhite);
        gradient->SetEndColor(end);
    };
    band(frame->OuterBrush(), static_cast<TColor>(0xC0C0C0), static_cast<TColor>(0x404040));
    band(frame->MiddleBrush(), static_cast<TColor>(0x808080), static_cast<TColor>(0x828282));
    band(frame->InnerBrush(), static_cast<TColor>(0x404040), static_cast<TColor>(0x808080));
    frame->SetTotalAngle(360);
    frame->SetRotationAngle(0);
    TCircularGauge::SetColors(Colors());
}

TCircularGauge::~TCircularGauge() { FreeEmbeddedGauges(); }

// Releases the read-outs while the gauge is still whole. The destructor calls the same method
// again and then finds the references and axes already empty.
void TCircularGauge::BeforeDestruction()
{
    FreeEmbeddedGauges();
    TCustomGaugeMinMax::BeforeDestruction();
}

void TCircularGauge::DeclareProperties(TPropertyDeclarer<TCircularGauge>& p)
{
    using G = TCircularGauge;
    p.Object("Center", &G::Center, &G::SetCenter);
    p.Object("EndPoint", &G::EndPoint, &G::SetEndPoint);
    // Written also when empty: the gauge starts with a hand a reader must not keep.
    p.Collection("Hands", &G::Hands).Stored([](const G&) { return true; });
    p.Boolean("LabelsInside", &G::LabelsInside, &G::SetLabelsInside).Default(true);
    p.Boolean("RotateLabels", &G::RotateLabels, &G::SetRotateLabels).Default(true);
    p.Float("TotalAngle", &G::TotalAngle, &G::SetTotalAngle).Default(TVariant(300.0));
    p.Boolean("Circled", &G::Circled, &G::SetCircled).Default(true);
    p.Float("RotationAngle", &G::RotationAngle, &G::SetRotationAngle).Default(TVariant(0.0));
    p.Boolean("AutoPositionNumericGauge", &G::AutoPositionNumericGauge, &G::SetAutoPositionNumericGauge).Default(true);
    p.Boolean("AutoValueNumericGauge", &G::AutoValueNumericGauge, &G::SetAutoValueNumericGauge).Default(true);
    p.Boolean("AutoPositionLinearGauge", &G::AutoPositionLinearGauge, &G::SetAutoPositionLinearGauge).Default(true);
    p.Boolean("AutoValueLinearGauge", &G::AutoValueLinearGauge, &G::SetAutoValueLinearGauge).Default(true);
    p.Boolean("FillToSemiCircle", &G::FillToSemiCircle, &G::SetFillToSemiCircle).Default(true);
    p.Integer("MinorTickDistance", &G::MinorTickDistance, &G::SetMinorTickDistance).Default(3);
    // Kept in the frame, which is written with them.
    p.Object("Hand", &G::Hand, &G::SetHand).NotStored();
    p.Integer("HandOffset", &G::HandOffset, &G::SetHandOffset).NotStored();
    p.Integer("DisplayTotalAngle", &G::DisplayTotalAngle, &G::SetDisplayTotalAngle).NotStored();
    p.Integer("DisplayRotationAngle", &G::DisplayRotationAngle, &G::SetDisplayRotationAngle).NotStored();
}

// Reading can change the gauge: when the hands were cleared, a new hand with value 0 is added, so
// the caller gets a hand to work on. SetHand does not do this and ignores the value when there is
// none.
TGaugeHand* TCircularGauge::Hand()
{
    if (hands_->Count() == 0) hands_->AddHand(0);
    return hands_->Hand(0)->Format();
}

void TCircularGauge::SetHand(const TGaugeHand* value)
{
    if (hands_->Count() > 0) hands_->Hand(0)->Format()->Assign(value);
}

// 450 becomes 360 and -10 becomes 0. A NaN is passed on unclamped.
void TCircularGauge::SetTotalAngle(double value)
{
    ChangeDouble(totalAngle_, std::isnan(value) ? value : std::clamp(value, 0.0, 360.0));
}

// Two flags carry the same state: circled_ steers CalcGaugeBounds here and IsCircled belongs to
// the base, so they must change together.
void TCircularGauge::SetCircled(bool value)
{
    ChangeBoolean(circled_, value);
    IsCircled = value;
}

// The angle of the face and frame lives in the frame, apart from totalAngle_, which spans the
// scale. A frame of another class counts as a full circle, and setting the angle then has no
// effect.
int TCircularGauge::DisplayTotalAngle()
{
    auto* frame = dynamic_cast<TCircularFrame*>(Frame());
    return frame ? frame->TotalAngle() : 360;
}

void TCircularGauge::SetDisplayTotalAngle(int value)
{
    SetThroughPart(this, [this] { return DisplayTotalAngle(); }, [&] {
        if (auto* frame = dynamic_cast<TCircularFrame*>(Frame())) frame->SetTotalAngle(value);
    });
}

int TCircularGauge::DisplayRotationAngle()
{
    auto* frame = dynamic_cast<TCircularFrame*>(Frame());
    return frame ? frame->RotationAngle() : 0;
}

void TCircularGauge::SetDisplayRotationAngle(int value)
{
    SetThroughPart(this, [this] { return DisplayRotationAngle(); }, [&] {
        if (auto* frame = dynamic_cast<TCircularFrame*>(Frame())) frame->SetRotationAngle(value);
    });
}

// Uses the Init calls so that a circled, visible frame counts as the default state and not as a
// change made by the user.
std::unique_ptr<TFramedBorder> TCircularGauge::CreateFrame()
{
    auto frame = std::make_unique<TCircularFrame>();
    frame->InitCircled(true);
    frame->InitVisible(true);
    return frame;
}

TChartAxis* TCircularGauge::GetAxis() const { return HorizAxisObject(); }

// An increment of 0 asks DrawScale to work out a fitting one at each drawing; the clock replaces
// it with 1 afterwards.
void TCircularGauge::SetupAxis()
{
    TCustomGaugeMinMax::SetupAxis();
    TChartAxis* axis = GetAxis();
    if (!axis) return;
    axis->GetTitle()->SetCaption({});
    axis->SetIncrement(0);
    axis->Labels().Font()->SetColor(static_cast<TColor>(0xC0C0C0));
}

// Raising the minimum past the value lifts the value with it: a value of 10 becomes 20 when the
// minimum is set to 20. Lowering the minimum leaves the value alone.
void TCircularGauge::SetMinimum(double value)
{
    TCustomGaugeMinMax::SetMinimum(value);
    if (Value() < value) SetValue(value);
}

// Applies the palette to the hands that exist now; a hand added later keeps its own colours until
// the next call. Before hands_ exists just the base's colours are set.
void TCircularGauge::SetColors(const TGaugeColors& colors)
{
    TCustomGaugeMinMax::SetColors(colors);
    if (!hands_) return;
    for (int i = 0; i < hands_->Count(); ++i) {
        TGaugeHand* hand = hands_->Hand(i)->Format();
        hand->Pen().SetColor(GetColor(12));
        TDuvGradient* gradient = hand->GetGradient();
        gradient->SetEndColor(GetColor(13));
        gradient->SetMidColor(GetColor(14));
        gradient->SetStartColor(GetColor(15));
    }
}

void TCircularGauge::SetParentChart(TCustomAxisPanel* value)
{
    // The read-outs and their axes belong to the chart the gauge leaves.
    if (value != ParentChart()) FreeEmbeddedGauges();
    TCustomGaugeMinMax::SetParentChart(value);
    // During destruction the hands, centre and end point are not attached to the panel again.
    if (HasState(csDestroying)) return;
    hands_->AttachToChart(value);
    center_->AttachToPanel(value);
    endPoint_->AttachToPanel(value);
}

// Gathers the numbers that the angle conversions need. A range of 100 over 300 degrees gives 3
// degrees for one unit, and a range of 0 gives a factor of 1 in place of a division by zero.
// ScaleAngle is called with distances from the minimum, AngleOfValue with plain values; mixing
// them up shifts the drawing whenever the minimum is not 0.
TDialAngles TCircularGauge::Angles() const
{
    TDialAngles angles;
    angles.Minimum = Minimum();
    angles.Range = Range;
    angles.TotalAngle = totalAngle_;
    angles.StartAngle = StartAngle;
    return angles;
}

// Must run again after each change of InnerRect, since hands, ticks and bands read the radii and
// centre and not the rectangle alone. Halves are whole pixels: a width of 201 gives a radius of
// 100.
void TCircularGauge::CalcRadii()
{
    XRadius = (InnerRect.Right - InnerRect.Left) / 2;
    YRadius = (InnerRect.Bottom - InnerRect.Top) / 2;
    CenterPoint = {InnerRect.Left + XRadius, InnerRect.Top + YRadius};
}

// An uncircled gauge keeps the base's bounds and may be an ellipse. Otherwise the radii are
// computed twice: first from the full bounds, which the aspect correction needs to make them
// round, then from what the frame leaves. Without the second pass the scale would be laid out over
// the frame.
void TCircularGauge::CalcGaugeBounds()
{
    TCustomGaugeMinMax::CalcGaugeBounds();
    if (!circled_) return;
    InnerRect = Bounds;
    CalcRadii();
    AdjustCircleRectToAspect(DevicePixelAspect(ParentChart()->Canvas()), XRadius, Bounds, YRadius);
    InnerRect = Bounds;
    if (TFramedBorder* frame = PeekFrame(); frame && frame->Visible()) {
        const int d = GaugeRound(frame->Thickness(InnerRect));
        InnerRect = {InnerRect.Left + d, InnerRect.Top + d, InnerRect.Right - d, InnerRect.Bottom - d};
    }
    CalcRadii();
}

void TCircularGauge::CalcInnerBounds()
{
    TCustomGaugeMinMax::CalcInnerBounds();
    // Splits the part of the circle left free by the scale evenly between both ends, then turns
    // it. A total of 300 gives 30, the clock's 360 with a rotation of 210 gives 210.
    StartAngle = (360 - totalAngle_) * 0.5 + rotationAngle_;
    CalcRadii();
}

// A change of InnerRect made during the base call reaches the radii before the values are drawn.
void TCircularGauge::FireBeforeDrawValues()
{
    TCustomGaugeMinMax::FireBeforeDrawValues();
    CalcRadii();
}

// Takes the smaller radius, less the tick length if the axis is visible, so hands stay inside the
// ticks. Radii of 100 and 80 with ticks of 10 give 35 for 50 percent. Zero, negative and NaN
// percentages give 0.
int TCircularGauge::PercentOfRadius(double percent) const
{
    if (!(percent > 0)) return 0;
    double r = std::min(XRadius, YRadius);
    if (const TChartAxis* axis = GetAxis(); axis && axis->Visible())
        r -= ScaleShowsTicks(*axis) ? Ticks()->VertSize() : axis->TickLength();
    return GaugeRound(percent * r * 0.01);
}

// Starts from the point on the dial's edge and pulls it towards the centre until it is no farther
// than the given percentage; a point that is already nearer is kept. With radii of 100 and ticks
// of 10, 80 percent is 72 pixels, so the edge point's offsets are scaled by 0.72.
TPoint TCircularGauge::HandPoint(double percent, double angle) const
{
    if (!(percent > 0)) return CenterPoint;
    const TPoint p = DialPoint(CenterPoint, angle, XRadius, YRadius);
    const double dx = p.X - CenterPoint.X, dy = p.Y - CenterPoint.Y;
    const double distance = std::hypot(dx, dy);
    const double most = PercentOfRadius(percent);
    if (!(distance > most) || distance == 0) return p;
    const double k = most / distance;
    return {CenterPoint.X + GaugeRound(dx * k), CenterPoint.Y + GaugeRound(dy * k)};
}

void TCircularGauge::DrawFace()
{
    TDuvShape& face = Face();
    if (face.Visible()) {
        // The base draws the face of a full circle. A smaller display angle needs a pie: from the
        // middle of the rectangle out to the arc and back, with a clear pen so that its straight
        // sides show no lines.
        if (DisplayTotalAngle() > 359) {
            TCustomGaugeMinMax::DrawFace();
        } else {
            TCanvas3D& canvas = ParentChart()->Canvas();
            const TRect& r = InnerRect;
            canvas.AssignBrushColor(face.Brush(), face.Color(), face.Color());
            canvas.Pen().SetStyle(psClear);
            canvas.ApplyPen();
            const std::unique_ptr<TDuvBasePath> path = canvas.CreatePath();
            path->MoveTo((r.Left + r.Right) * 0.5f, (r.Top + r.Bottom) * 0.5f);
            path->AddArc(static_cast<float>(r.Left), static_cast<float>(r.Top), static_cast<float>(r.Right - r.Left),
                         static_cast<float>(r.Bottom - r.Top), static_cast<float>(DisplayRotationAngle() + 135),
                         static_cast<float>(DisplayTotalAngle()));
            path->CloseFigure();
            path->Draw(canvas);
        }
    }
    // Outside the test for the face, so the bands also appear on a gauge whose face is hidden, and
    // after it, so the face does not cover them.
    for (int i = 0; i < Ranges()->Count(); ++i) DrawRange(*Ranges()->Range(i)->Format());
}

// A band from 80 to 100 on a scale that ends at 50 is clipped to start 80 and end 50, which leaves
// nothing to draw. The end angle is passed before the start angle, and that order has to stay.
void TCircularGauge::DrawBandIn(TGaugePointerRange& range, const TRect& rect, int depth)
{
    // Clipped for this drawing only: the range keeps the values its user gave it.
    const double start = std::max(range.StartValue(), Minimum());
    const double end = std::min(range.EndValue(), Maximum());
    if (!(start < end)) return;
    range.DrawBand(ParentChart()->Canvas(), rect, AngleOfValue(end), AngleOfValue(start), depth);
}

void TCircularGauge::DrawRange(TGaugePointerRange& range)
{
    if (!range.Visible() || !ParentChart()) return;
    // Position is a share of the smaller radius measured inwards from the edge: at a radius of
    // 100, a position of 20 moves the band's rectangle in by 20 pixels on each side.
    const int d = GaugeRound(std::min(XRadius, YRadius) * range.Position() * 0.01);
    DrawBandIn(range, {InnerRect.Left + d, InnerRect.Top + d, InnerRect.Right - d, InnerRect.Bottom - d}, range.VertSize());
}

// Draws the arc of the scale and shrinks the caller's radii, so the ticks begin inside the line. A
// width of 4 takes off 3 pixels. Where line ranges exist they replace the single arc, and the
// widest pen among them decides the shrinking.
void TCircularGauge::DrawAxisLine(TChartAxis& axis, int& xRadius, int& yRadius)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const TRect& r = InnerRect;
    int n = 0;
    if (AxisLineRanges().Count() == 0) {
        // StartAngle already contains the rotation once. Taking it off twice leaves it with the
        // opposite sign, because the canvas' arc angles run against the dial's.
        const double o = 270 - 2 * rotationAngle_;
        canvas.AssignPen(*axis.Axis());
        canvas.ArcAngles(r.Left, r.Top, r.Right, r.Bottom, StartAngle + o, StartAngle + o + totalAngle_);
        n = std::clamp(axis.Axis()->Width(), 0, DrawingCoordinateLimit) / 2 + 1;
    } else {
        const double o = -2 * rotationAngle_;
        for (int i = 0; i < AxisLineRanges().Count(); ++i) {
            TGaugePointerRange& range = *AxisLineRanges().Range(i)->Format();
            canvas.AssignPen(range.Pen());
            // Measured back from the maximum for the same reason: on a scale from 0 to 100 a range
            // from 70 to 100 is passed as 0 to 30, its end first.
            canvas.ArcAngles(r.Left, r.Top, r.Right, r.Bottom, ScaleAngle(Maximum() - range.EndValue()) + o,
                             ScaleAngle(Maximum() - range.StartValue()) + o);
            n = std::max(n, std::clamp(range.Pen().Width(), 0, DrawingCoordinateLimit) / 2 + 1);
        }
    }
    xRadius -= n;
    yRadius -= n;
}

// The axis line goes first because it reduces rx and ry, which the title, increment, ticks and
// minor ticks then use.
void TCircularGauge::DrawScale()
{
    TChartAxis* axis = GetAxis();
    TCustomAxisPanel* chart = ParentChart();
    if (!axis || !axis->Visible() || !chart) return;
    TCanvas3D& canvas = chart->Canvas();
    int rx = XRadius, ry = YRadius;
    if (axis->Axis()->Visible()) DrawAxisLine(*axis, rx, ry);
    TChartAxisTitle* title = axis->PeekTitle();
    if (title && title->Visible() && !title->Caption().empty()) {
        title->CalcSize(chart);
        const int cx = (Bounds.Left + Bounds.Right) / 2, cy = (Bounds.Top + Bounds.Bottom) / 2;
        // Centres the title to the left of the dial's middle by the radius over 2.5. With a radius
        // of 100 and a title 40 wide, its left edge lies 60 pixels left of the middle.
        title->MoveBoundsTo(cx - GaugeRound(title->BoundsWidth() * 0.5 + rx / 2.5), cy - GaugeRound(title->BoundsHeight() * 0.5));
        title->DrawAtBounds();
    }
    double increment = axis->Increment();
    canvas.AssignFont(*axis->Labels().Font());
    const int arc = DialArcPixels(rx, ry, totalAngle_);
    // Zero means automatic. The lower bound of a thousandth of the range keeps the number of steps
    // near a thousand at most: a range of 500 gets no increment below 0.5. The fallback covers an
    // empty or infinite range and a dial without length.
    if (increment == 0) {
        if (Range > 0 && std::isfinite(Range) && arc > 0) {
            // The dial's own scale: the axis is the chart's and keeps its range for the other series.
            increment = std::max(Range / 1000, axis->IncrementFromLabelWidthsOver(Minimum(), Maximum(), arc));
        } else {
            increment = Range / 1000;
        }
    }
    if (ScaleShowsTicks(*axis)) DrawTicksAndLabels(*axis, increment, rx, ry);
    if (Range != 0 && MinorTicks()->Visible() && axis->MinorTickCount() > 0 && increment != 0)
        DrawMinorTicks(*axis, increment, rx, ry);
}

// Ticks run inwards from rx to rtx, and labels are placed from the inner or outer end. Steps count
// from 0, so the minimum is added back for the text: the clock's step 0 reads as 1.
void TCircularGauge::DrawTicksAndLabels(TChartAxis& axis, double increment, int rx, int ry)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    TGaugeSeriesPointer& ticks = *Ticks();
    canvas.AssignPen(ticks.Pen());
    const int length = ticks.VertSize();
    const int rtx = rx - length, rty = ry - length;
    const bool labels = axis.Labels().Visible();
    canvas.AssignFont(*axis.Labels().Font());
    const int fh = labels ? canvas.FontHeight() : 0;
    const int arc = DialArcPixels(rx, ry, totalAngle_);
    const TLinearScaleSteps steps = DialTickSteps(Range, increment, totalAngle_, arc);
    const double h = ticks.HorizSize();
    for (int d = 0; d < steps.Count; ++d) {
        const double v = steps.Value(d);
        const double angle = ScaleAngle(v);
        canvas.AssignPen(ticks.Pen());
        const TPoint po = DialPoint(CenterPoint, angle, rx, ry);
        // Half widths in degrees, so a tick grows with the dial and narrows inwards: a horizontal
        // size of 5 gives half a degree to either side at the inner end and one degree at the
        // outer.
        DrawTick({DialPoint(CenterPoint, angle - 0.1 * h, rtx, rty), DialPoint(CenterPoint, angle + 0.1 * h, rtx, rty),
                  DialPoint(CenterPoint, angle - 0.2 * h, rx, ry), DialPoint(CenterPoint, angle + 0.2 * h, rx, ry), po});
        if (!labels) continue;
        const std::string text = GetLabelText(v + Minimum());
        canvas.AssignFont(*axis.Labels().Font());
        canvas.SetBackMode(TRANSPARENT);
        if (rotateLabels_) {
            const TPoint anchor = labelsInside_ ? DialPoint(CenterPoint, angle, rtx - fh * 0.25, rty - fh * 0.25)
                                                : DialPoint(CenterPoint, angle, rx + fh, ry + fh);
            // Follows the dial: the label at the top, angle 90, is upright, and one at the far
            // left, angle 0, is turned by 90 degrees.
            canvas.RotateLabel(anchor.X, anchor.Y, text, 90 - angle, false);
        } else {
            TPoint anchor = labelsInside_ ? DialPoint(CenterPoint, angle, rtx - fh * 0.5, rty - fh * 0.5)
                                          : DialPoint(CenterPoint, angle, rx + fh, ry + fh * 0.5);
            // Upright text is raised by half the font height to bring its middle level with the
            // anchor.
            anchor.Y -= fh / 2;
            canvas.TextOut(anchor.X, anchor.Y, text);
        }
    }
}

// Uses LinearTickSteps directly because DialTickSteps drops a full circle's last step. The clock
// needs its 13 steps to get 12 gaps; with 12 the last gap would stay bare.
void TCircularGauge::DrawMinorTicks(TChartAxis& axis, double increment, int rx, int ry)
{
    TGaugeSeriesPointer& minor = *MinorTicks();
    ParentChart()->Canvas().AssignPen(minor.Pen());
    const int n = axis.MinorTickCount();
    const int arc = DialArcPixels(rx, ry, totalAngle_);
    // Every step but one that reaches the end of the scale gets its minor ticks.
    const TLinearScaleSteps steps = LinearTickSteps(0, Range, increment, arc, false);
    const int sets = std::max(steps.Count - 1, 0);
    // Gives up when the marks would outnumber the arc's pixels. The clock has 12 gaps of 5 parts,
    // so an arc shorter than 60 pixels shows no minor ticks.
    if (static_cast<double>(sets) * (n + 1.0) > arc) return;
    // With the clock's increment of 1 and 4 minor ticks this is 0.2, or 6 degrees, the minute
    // hand's move in one minute.
    const double s = increment / (n + 1.0);
    const int distance = DrawingCoordinate(MinorTickDistance());
    for (int d = 0; d < sets; ++d)
        for (int k = 1; k <= n; ++k) {
            const TPoint p = DialPoint(CenterPoint, ScaleAngle(k * s + steps.Value(d)), rx - distance, ry - distance);
            DrawMinorTick(p, p);
        }
}

// The shadow goes down before the hand so that it lies underneath. Blending covers the polygon's
// own bounds and has to be closed after the polygon is drawn. The tail is the hand's Distance as a
// percentage of the usable radius: 30 percent of 90 gives 27 pixels.
void TCircularGauge::DrawOneHand(TGaugeHand& hand, const TPoint& tip, double angle, int width, int length)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const int tail = PercentOfRadius(hand.Distance());
    const TPointArray points = GaugeHandPolygon(hand.Style(), CenterPoint, tip, tail, angle, width, length);
    if (points.empty()) return;
    if (TDuvShadow* shadow = hand.PeekShadow(); shadow && shadow->Visible())
        shadow->DrawPolygon(canvas, points, static_cast<int>(points.size()) - 1);
    hand.PreparePen(canvas, hand.GetColor());
    if (hand.Transparency() > 0) {
        TDuvBlend* blend = canvas.BeginBlending(PolygonBounds(points.data(), static_cast<int>(points.size())),
                                                hand.Transparency());
        canvas.Polygon(points);
        canvas.EndBlending(blend);
    } else {
        canvas.Polygon(points);
    }
}

// The tip lies at the hand's Offset in percent and the end point at 95 percent on the same line.
// An offset of 80 leaves 20 percent of the radius as the head length. The end point does not
// depend on the hand's visibility, and the centre is drawn last so that it covers the place where
// the hands meet.
void TCircularGauge::DrawHand()
{
    // Hand 0 shows the gauge's value and every hand's length follows the radius: both are the
    // drawing's own, not written into the hands, so a drawing writes nothing into the saved chart.
    for (int i = 0; i < hands_->Count(); ++i) {
        TGaugeHand& hand = *hands_->Hand(i)->Format();
        const double angle = ScaleAngle((i == 0 ? Value() : hand.Value()) - Minimum());
        const TPoint end = HandPoint(95, angle);
        if (hand.Visible())
            DrawOneHand(hand, HandPoint(hand.Offset(), angle), angle, HandWidth(i),
                        std::max(1, PercentOfRadius(100.0 - hand.Offset())));
        if (endPoint_->Visible()) {
            endPoint_->PreparePen(ParentChart()->Canvas(), endPoint_->GetColor());
            endPoint_->DrawStyled(ParentChart()->Canvas(), false, end.X, end.Y, endPoint_->HorizSize(),
                                  endPoint_->VertSize(), endPoint_->GetColor(), endPoint_->Style());
        }
    }
    DrawCenter();
}

void TCircularGauge::DrawCenter()
{
    if (!center_->Visible()) return;
    center_->PreparePen(ParentChart()->Canvas(), center_->GetColor());
    // The centre turns the canvas' copy of its gradient with the value: its own angle stays.
    if (center_->GetGradient()->Visible())
        ParentChart()->Canvas().GetBrushGradient()->SetAngle(GaugeRound(AngleOfValue(Value())) + 90);
    const TSize size = CenterSize();
    center_->DrawFlatAt((Bounds.Left + Bounds.Right) / 2, (Bounds.Top + Bounds.Bottom) / 2, size.cx, size.cy, center_->Style());
}

TSize TCircularGauge::CenterSize() const { return {center_->HorizSize(), center_->VertSize()}; }

int TCircularGauge::HandWidth(int index) const { return hands_->Hand(index)->Format()->HorizSize(); }

std::string TCircularGauge::GetLabelText(double value) { return FormatFloat(ValueFormat(), value); }

// The read-outs come after the base's drawing so that they get the centre and inner rectangle of
// this drawing. The check for a chart stands first because the drawing methods below use the chart
// without asking again.
void TCircularGauge::DrawAllPoints()
{
    if (!ParentChart()) return;
    // The scale adjusts its axis and pointers as it draws; that asks for no new drawing.
    const TRepaintHold hold(ParentChart());
    TCustomGaugeMinMax::DrawAllPoints();
    PlaceEmbeddedGauges();
}

// Value and position have separate switches, so a user can place a read-out by hand while it still
// follows the value, or the reverse. Read-outs that were not made yet are not made here.
void TCircularGauge::PlaceEmbeddedGauges()
{
    if (TLinearGauge* linear = linear_.Get()) {
        if (autoValueLinear_) linear->SetValue(Value());
        if (autoPositionLinear_) linear->CustomBounds = EmbeddedLinearGaugeRect(CenterPoint, InnerRect, linear->Horizontal());
    }
    if (TNumericGauge* numeric = numeric_.Get()) {
        if (autoValueNumeric_) numeric->SetValue(Value());
        if (autoPositionNumeric_) numeric->CustomBounds = EmbeddedNumericGaugeRect(CenterPoint, InnerRect);
    }
}

// Centres the mark under the middle of the bounds, two of its own heights down: a mark of 40 by 15
// around (100, 100) starts at (80, 130).
void TCircularGauge::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    const int cx = (Bounds.Left + Bounds.Right) / 2, cy = (Bounds.Top + Bounds.Bottom) / 2;
    position.LeftTop = {cx - position.Width / 2, cy + 2 * position.Height};
    TCustomGaugeMinMax::DrawPointMark(index, text, position);
}

// Both makers call this before SetParentChart, so the chart first meets the read-out with these
// marks already set.
void TCircularGauge::Embed(TCustomGauge& gauge)
{
    gauge.HiddenFromLists = true;
    gauge.NotStreamed = true;
    gauge.ShowInEditor = false;
    gauge.SetActive(false);
    gauge.Face().SetTransparent(true);
}

// Made on first request and returned again afterwards; null without a chart. Since asking creates
// it, code that just wants to know whether there is one reads linear_.
TLinearGauge* TCircularGauge::LinearGauge()
{
    TCustomAxisPanel* chart = ParentChart();
    if (linear_.Get() || !chart) return linear_.Get();
    // Axes of its own, outside the chart's custom axes: they go with the gauge and no file holds them.
    linearAxes_[0] = std::make_unique<TChartAxis>(chart);
    linearAxes_[0]->SetHorizontal(true);
    linearAxes_[1] = std::make_unique<TChartAxis>(chart);
    linearAxes_[1]->SetHorizontal(false);
    auto* gauge = new TLinearGauge(chart);
    Embed(*gauge);
    gauge->SetHorizontal(false);
    // The gauge gets plain pointers to axes owned by linearAxes_, so the axes must outlive it; the
    // methods that free it do so before resetting them.
    gauge->SetCustomHorizAxis(linearAxes_[0].get());
    gauge->SetCustomVertAxis(linearAxes_[1].get());
    gauge->SetParentChart(chart);
    TChartAxis* axis = gauge->GetAxis();
    axis->GetTitle()->SetVisible(false);
    axis->Labels().Font()->SetSize(7);
    axis->Labels().Font()->SetColor(GetColor(16));
    gauge->RedLine()->SetVisible(false);
    gauge->GreenLine()->SetVisible(false);
    gauge->Frame()->SetVisible(false);
    gauge->MaxValueIndicator()->SetVisible(false);
    gauge->CustomBounds = EmbeddedLinearGaugeRect(CenterPoint, InnerRect, false);
    linear_ = gauge;
    return gauge;
}

TNumericGauge* TCircularGauge::NumericGauge()
{
    TCustomAxisPanel* chart = ParentChart();
    if (numeric_.Get() || !chart) return numeric_.Get();
    auto* gauge = new TNumericGauge(chart);
    Embed(*gauge);
    gauge->SetParentChart(chart);
    // The read-out needs one marker. The loop drops the others from the end and relies on a freed
    // marker leaving the collection; otherwise the count would not fall.
    TNumericMarkers& markers = gauge->Markers();
    while (markers.Count() > 1) FreeComponent(markers.Marker(markers.Count() - 1));
    gauge->ValueMarker()->Shape().Font()->SetSize(12);
    gauge->CustomBounds = EmbeddedNumericGaugeRect(CenterPoint, InnerRect);
    numeric_ = gauge;
    return gauge;
}

// The linear gauge goes before its axes because it points to them. Clearing the references and
// axes lets this run repeatedly and lets LinearGauge and NumericGauge make new ones later.
void TCircularGauge::FreeEmbeddedGauges()
{
    FreeComponent(linear_.Get());
    FreeComponent(numeric_.Get());
    linear_ = nullptr;
    numeric_ = nullptr;
    for (auto& axis : linearAxes_) axis.reset();
}

void TCircularGauge::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustomGaugeMinMax::ListSubGalleryStyles(callback);
    for (const std::string* style : {&DuvMsgLight, &DuvMsgFlat, &DuvMsgFacts}) callback(*style);
}

// Cases 1 to 3 follow the order of the names added in ListSubGalleryStyles, so both have to change
// together. Other indices go to the base.
void TCircularGauge::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 1: Face().SetTransparent(true); break;
    case 2:
        Frame()->SetVisible(false);
        Face().SetTransparent(true);
        break;
    case 3: {
        Face().SetTransparent(true);
        TDuvGradient* gradient = Frame()->InnerBrush().GetGradient();
        gradient->SetStartColor(static_cast<TColor>(0x0062C4));
        gradient->SetMidColor(clWhite);
        gradient->SetEndColor(static_cast<TColor>(0x006AD5));
        gradient->SetBalance(4);
        gradient->SetVisible(true);
        gradient->SetDirection(gdRadial);
        break;
    }
    default: TCustomGaugeMinMax::ApplySubGalleryStyle(index); break;
    }
}

// Brings the read-outs in line with the source: made where it has them, freed where it has none.
// The source's references are read directly, since its LinearGauge and NumericGauge would create
// what is missing. On a gauge without a chart they return null and the read-outs are not copied.
void TCircularGauge::Assign(const TPersistent* source)
{
    const auto* gauge = dynamic_cast<const TCircularGauge*>(source);
    if (gauge) {
        // The clock declares the angle again, with a default of its own.
        if (&gauge->ClassType() != &ClassType()) totalAngle_ = gauge->totalAngle_;
        if (TLinearGauge* linear = gauge->linear_.Get()) {
            if (LinearGauge()) linear_.Get()->Assign(linear);
        } else if (linear_.Get()) {
            FreeComponent(linear_.Get());
            linear_ = nullptr;
            for (auto& axis : linearAxes_) axis.reset();
        }
        if (TNumericGauge* numeric = gauge->numeric_.Get()) {
            if (NumericGauge()) numeric_.Get()->Assign(numeric);
        } else if (numeric_.Get()) {
            FreeComponent(numeric_.Get());
            numeric_ = nullptr;
        }
    }
    TCustomGaugeMinMax::Assign(source);
    // The hands the table copied draw on this gauge's chart.
    if (gauge) hands_->AttachToChart(ParentChart());
    ResetFrameCircled(source, true);
}

// ---------------------------------------------------------------- clock

namespace {
TDateTime SystemTime() { return Now(); }
}  // namespace

// One time source shared by the clocks, which can be replaced. An empty function makes Time fall
// back to Now().
std::function<TDateTime()> TClockGauge::Clock = SystemTime;

// An empty result tells GetLabelText to write the plain number, as for 0 or 13.
std::string ClockRomanNumeral(long long number)
{
    static const std::array<const char*, 12> numerals = {"I", "II",  "III", "IV", "V",  "VI",
                                                          "VII", "VIII", "IX", "X", "XI", "XII"};
    if (number < 1 || number > 12) return {};
    return numerals[static_cast<std::size_t>(number - 1)];
}

// The order of the hands is a rule UpdateTime depends on: 0 hours, 1 minutes, 2 seconds. The scale
// from 1 to 13 over 360 degrees gives 30 degrees an hour and puts 13 on the place of 1, so twelve
// labels remain. Raising the minimum moves the value to 1 for a moment, until the closing
// UpdateTime sets the time.
TClockGauge::TClockGauge(TComponent* owner) : TCircularGauge(owner), timer_(std::make_unique<QTimer>())
{
    SkipGalleryAnimation = true;
    Face().SetVisible(false);
    // Hidden as its default, so a clock whose end point is shown again keeps it.
    EndPoint()->InitVisible(false);
    Center()->GetGradient()->SetDirection(gdRadial);
    Center()->SetBothSizes(8);
    auto look = [](TGaugeHand& hand) {
        hand.GetGradient()->SetStartColor(static_cast<TColor>(0x800000));
        hand.GetGradient()->SetEndColor(clBlack);
        hand.Pen().SetVisible(false);
        hand.GetShadow()->SetColor(static_cast<TColor>(0xC0C0C0));
        hand.GetShadow()->SetSize(2);
    };
    TGaugeHand& hours = *Hand();
    hours.SetDistance(20);
    hours.SetOffset(60);
    TGaugeHand& minutes = *Hands()->AddHand(0)->Format();
    TGaugeHand& seconds = *Hands()->AddHand(0)->Format();
    seconds.SetStyle(psTriangle);
    seconds.SetBothSizes(2);
    for (TGaugeHand* hand : {&hours, &minutes, &seconds}) look(*hand);
    SetTotalAngle(360);
    SetRotationAngle(210);
    SetRotateLabels(false);
    SetMinimum(1);
    SetMaximum(13);
    Ranges()->Clear();
    timer_->setInterval(1000);
    // The clock owns the timer, so the connection, which holds a plain pointer to the clock, ends
    // with it.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { UpdateTime(); });
    UpdateTime();
}

TClockGauge::~TClockGauge() { timer_->stop(); }

void TClockGauge::DeclareProperties(TPropertyDeclarer<TClockGauge>& p)
{
    using G = TClockGauge;
    p.Boolean("CustomTime", &G::CustomTime, &G::SetCustomTime).Default(false);
    p.Enum("Style", &G::Style, &G::SetStyle).Default(cgsRoman);
    p.Float("Time", &G::Time, &G::SetTime).Stored(&G::IsTimeStored);
    // Without a time of its own the hands show the time of reading.
    p.Float("Value", &G::Value, &G::SetValue).Default(TVariant(0.0)).Stored(&G::IsTimeStored);
    // These defaults repeat what the constructor sets. They must agree, or a value left out of the
    // file as default would come back different.
    p.Float("TotalAngle", &G::TotalAngle, &G::SetTotalAngle).Default(TVariant(360.0));
    p.Float("RotationAngle", &G::RotationAngle, &G::SetRotationAngle).Default(TVariant(210.0));
    p.Boolean("RotateLabels", &G::RotateLabels, &G::SetRotateLabels).Default(false);
    p.Float("Minimum", &G::Minimum, &G::SetMinimum).Default(TVariant(1.0));
    p.Float("Maximum", &G::Maximum, &G::SetMaximum).Default(TVariant(13.0));
}

void TClockGauge::DefineProperties(TFiler& filer)
{
    // Without a time of its own the one point is the time of writing: no file keeps it.
    const bool force = ForceSaveData, refuse = DontSaveData;
    // Puts both flags back on the way out, also when writing throws, so the setting lasts for this
    // one call.
    const TScopeGuard restore([&] {
        ForceSaveData = force;
        DontSaveData = refuse;
    });
    if (!customTime_) {
        ForceSaveData = false;
        DontSaveData = true;
    }
    TCircularGauge::DefineProperties(filer);
}

bool TClockGauge::TimerRunning() const { return timer_->isActive(); }

// Called after changes to the active state, the custom time or a copied clock, so that the timer
// matches them. Starting a running timer restarts its second.
void TClockGauge::RunTimer()
{
    // Only a running program has the event loop a timer ticks in.
    if (Active() && !customTime_ && !HasState(csDestroying) && QCoreApplication::instance())
        timer_->start();
    else
        timer_->stop();
}

// Switching to a custom time freezes the clock at the time last read, which time_ still holds.
// Switching back lets the next tick, within a second, bring the hands up to date.
void TClockGauge::SetCustomTime(bool value)
{
    ChangeBoolean(customTime_, value);
    RunTimer();
}

void TClockGauge::SetStyle(TClockGaugeStyle value)
{
    if (style_ == value) return;
    style_ = value;
    RequestRepaint();
}

// Reading is not passive: without a custom time it stores the current time in time_.
TDateTime TClockGauge::Time()
{
    if (!customTime_) time_ = Clock ? Clock() : Now();
    return time_;
}

void TClockGauge::SetTime(TDateTime value)
{
    // Has to be set before UpdateTime, which reads Time() and would otherwise overwrite the given
    // value with the current time.
    customTime_ = true;
    time_ = value;
    // The hands show the time at once; no tick follows to move them.
    UpdateTime();
    RequestRepaint();
}

// Hands are set as hours on the dial. At 15:30 the hour hand gets 15.5, which is 14.5 hours past
// the scale's 1: one full turn and 75 degrees, the place of half past three. The minute hand gets
// 6. Just after midnight the hour value is below the minimum, which puts the hand before the 1.
void TClockGauge::UpdateTime()
{
    timer_->stop();
    const TDateTime now = Time();
    // Milliseconds of the day, dropped below the second; a time that is no number reads as midnight.
    const double fraction = std::isfinite(now) ? std::fabs(now - std::trunc(now)) : 0;
    // Without the upper limit a fraction just under a whole day could round up to hour 24. A date
    // before day zero uses its fraction without the sign: -1.25 reads as 06:00.
    const long long seconds = std::clamp<long long>(Rnd(fraction * 86400000.0), 0,
                                                    86400000 - 1) / 1000;
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const double minutes = m + s / 60.0;
    // The hands' move is the clock's own: values that were samples stay samples.
    const bool samples = HoldsSamplePoints();
    SetValue(h + minutes / 60);
    if (samples) NoteSamplePoints();
    // A user may have removed hands, so the minute and second hands are set just where they exist.
    if (Hands()->Count() > 1) Hands()->Hand(1)->SetValue(minutes * 12 / 60);
    if (Hands()->Count() > 2) Hands()->Hand(2)->SetValue(s * 12.0 / 60);
    RunTimer();
}

std::string TClockGauge::GetLabelText(double value)
{
    if (style_ == cgsRoman && std::isfinite(value)) {
        // The clamp comes before rounding so that a huge value fits the integer; it then lies
        // outside 1 to 12 and is written as a number.
        const std::string numeral = ClockRomanNumeral(Rnd(std::clamp(value, -1e9, 1e9)));
        if (!numeral.empty()) return numeral;
    }
    return TCircularGauge::GetLabelText(value);
}

void TClockGauge::SetActive(bool value)
{
    TCircularGauge::SetActive(value);
    RunTimer();
}

// Adapts the axis just when it is the gauge's own, so an axis shared with other series keeps its
// settings, and not while loading, so values read from a file are kept. Four minor ticks split
// each hour into five parts.
void TClockGauge::SetParentChart(TCustomAxisPanel* value)
{
    TCircularGauge::SetParentChart(value);
    if (!value || HasState(csDestroying) || IsLoading() || !AxisIsOwn()) return;
    if (TChartAxis* axis = GetAxis()) {
        axis->SetMinorTickCount(4);
        axis->SetIncrement(1);
        axis->Labels().Font()->SetColor(clBlack);
    }
}

void TClockGauge::Assign(const TPersistent* source)
{
    TCircularGauge::Assign(source);
    // The copied clock may differ in its active state or custom time, so the timer is matched to
    // them again.
    RunTimer();
}

// ---------------------------------------------------------------- start-up

void DuvCircularGaugeInitialization()
{
    // Later calls only raise the count; the first one registers both types.
    if (circularGaugeStarted++ != 0) return;
    RegisterSeriesType(&TCircularGauge::StaticClass(), &DuvMsgGalleryCircularGauge, &DuvMsgGalleryGauges, 1);
    RegisterSeriesType(&TClockGauge::StaticClass(), &DuvMsgGalleryClock, &DuvMsgGalleryGauges, 1);
}

void DuvCircularGaugeFinalization()
{
    // Unregisters when the last matching call arrives, so calls must come in pairs with the
    // initialization.
    if (--circularGaugeStarted != 0) return;
    UnregisterSeriesClasses({&TClockGauge::StaticClass(), &TCircularGauge::StaticClass()});
}
