/*
 * Draws circular series: roses whose points are wedges, a wind rose with compass names around the
 * circle, and a clock face with three hands. A rose gets its corners from CalcWedge for both
 * drawing and hit testing, and in stacked mode asks the chart for the series before it. The wind
 * rose mainly mirrors angles and labels on top of the flat polar base. The clock holds one dummy
 * point, works out its hands from GetTime at each paint, repaints by a one-second timer while it
 * shows the real time, and hides the chart's axes while it is active.
 */
#include "chart/series-ext/DuvRose.h"

#include <algorithm>
#include <cmath>

#include <QTimer>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvTypes.h"
#include "chart/graphics/DuvGradient.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

// ================================================================= rose

TRoseSeries::TRoseSeries(TComponent* owner) : TPolarSeries(owner) { Brush().SetStyle(bsSolid); }

// Relation counts in both directions, so a rose joins active series of its derived classes and
// also of its base classes. The argument must not be null.
bool TRoseSeries::SameFamily(const TCustomChartSeries* other) const
{
    return other->Active() && (other->ClassType().InheritsFrom(ClassType()) || ClassType().InheritsFrom(other->ClassType()));
}

// First means first in the chart's series order among the active relatives; without a chart, or
// with no active relative, the answer is true.
bool TRoseSeries::IsFirstOfFamily() const
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return true;
    for (int i = 0; i < chart->CountSeries(); ++i)
        if (SameFamily(chart->GetSeries(i))) return chart->GetSeries(i) == this;
    return true;
}

void TRoseSeries::SetMultiRose(TMultiRose value)
{
    if (multiRose_ == value) return;
    multiRose_ = value;
    if (TCustomAxisPanel* chart = ParentChart()) {
        // The mode belongs to all roses of a chart together, since each stacks on the others. The
        // fields are written directly, because going through the setter would make every rose walk
        // the chart again.
        for (int i = 0; i < chart->CountSeries(); ++i)
            if (auto* rose = dynamic_cast<TRoseSeries*>(chart->GetSeries(i))) rose->multiRose_ = value;
    }
    RequestRepaint();
}

// Adds up the values of the relatives that come before this series in the chart. With 5, 3 and 4
// at the same point, the third rose gets 8 without itself and 12 with itself. Outside stacked mode
// the result is the series' own value, whatever includeSelf says.
double TRoseSeries::StackedRadius(int a, int v, bool includeSelf) const
{
    TCustomAxisPanel* chart = ParentChart();
    if (multiRose_ != TMultiRose::mrStacked || !chart) return GetYValue(v);
    double sum = 0;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* other = chart->GetSeries(i);
        if (other == this) {
            if (includeSelf) sum += GetYValue(v);
            break;
        }
        if (!SameFamily(other)) continue;
        auto* series = dynamic_cast<TChartSeries*>(other);
        // A companion with fewer points has no wedge here; the value index may pass the angle
        // index on the closing wedge, so both must lie within its points.
        if (!series || series->PointCount() <= std::max(a, v)) continue;
        sum += series->GetYValue(v);
    }
    return sum;
}

// Takes X from the horizontal radius and Y from the vertical one, each with its own axis, so the
// wedges also fit an ellipse.
TPoint TRoseSeries::RadiusToScreen(double radius, int angleIndex) const
{
    const double angle = GetAngleValue(angleIndex);
    return {AxisPolarToScreen(XRadius, AngleAxis(), radius, angle).X,
            AxisPolarToScreen(YRadius, RadiusAxis(), radius, angle).Y};
}

// The wedge of the last point closes the circle at the first visible point, or at point 0 when
// none is visible.
int TRoseSeries::NextAngleIndex(int index) const
{
    if (index + 1 < PointCount()) return index + 1;
    return FirstVisibleIndex >= 0 ? FirstVisibleIndex : 0;
}

// Fills the corners in drawing order: inner start, outer start, outer end, inner end. Both outer
// corners use the value of this point, the next point only lends its angle, which is why fewer
// than two points make no wedge.
bool TRoseSeries::CalcWedge(int index, std::array<TPoint, 4>& corners)
{
    if (PointCount() < 2 || index < 0 || index >= PointCount()) return false;
    const int next = NextAngleIndex(index);
    const double outer = StackedRadius(index, index, true);
    corners[1] = RadiusToScreen(outer, index);
    corners[2] = RadiusToScreen(outer, next);
    if (multiRose_ == TMultiRose::mrNone || IsFirstOfFamily()) {
        // A wedge with nothing below it is a triangle, its two inner corners falling together at
        // the centre.
        corners[0] = corners[3] = Centre();
    } else {
        const double base = StackedRadius(index, index, false);
        corners[0] = RadiusToScreen(base, index);
        corners[3] = RadiusToScreen(base, next);
    }
    return true;
}

int TRoseSeries::GetPointScreenX(int index) { return RadiusToScreen(StackedRadius(index, index, true), index).X; }

int TRoseSeries::GetPointScreenY(int index) { return RadiusToScreen(StackedRadius(index, index, true), index).Y; }

void TRoseSeries::DrawPoint(int index)
{
    if (!ShowsPoint(index)) return;
    if (!CalcWedge(index, wedge_)) return;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignPen(Pen());
    canvas.AssignBrushBack(Brush(), DrawColor(index));
    const TPointArray polygon(wedge_.begin(), wedge_.end());
    TDuvBlend* blend = nullptr;
    // A canvas that blends natively needs no help here; otherwise the blend gets the smallest
    // rectangle around the centre and the corners, projected in 3D.
    if (Transparency() > 0 && !canvas.NativeBlending) {
        TRect r{Centre().X, Centre().Y, Centre().X, Centre().Y};
        for (const TPoint& p : wedge_) {
            r.Left = std::min(r.Left, p.X);
            r.Top = std::min(r.Top, p.Y);
            r.Right = std::max(r.Right, p.X);
            r.Bottom = std::max(r.Bottom, p.Y);
        }
        if (chart->View3D()) canvas.ProjectRect(r, StartZ, r);
        blend = canvas.BeginBlending(r, Transparency());
    }
    canvas.PolygonWithZ(polygon, StartZ);
    if (blend) canvas.EndBlending(blend);
}

int TRoseSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || FirstVisibleIndex < 0) return -1;
    // Done once before the loop: it brings the mouse position back to the plane at StartZ, where
    // DrawPoint puts the wedges.
    if (chart->View3D()) chart->Canvas().Unproject(x, y, StartZ);
    std::array<TPoint, 4> corners;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        // Leaving at once is enough: CalcWedge fails here only for fewer than two points or an
        // index past the end, and then it fails for the later indexes too.
        if (!CalcWedge(i, corners)) return -1;
        if (PointInPolygon({x, y}, TPointArray(corners.begin(), corners.end()))) return i;
    }
    return -1;
}

// Needs a parent chart, which both callers check first. Maxima of 5 and 8 give 13 even if they lie
// at different angles, so the axis has room for the highest possible stack.
double TRoseSeries::SumOfMaxima(bool yValues)
{
    TCustomAxisPanel* chart = ParentChart();
    double sum = 0;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* other = chart->GetSeries(i);
        if (!SameFamily(other)) continue;
        // Each series' own maximum; a rose's, not its stacked one.
        if (auto* rose = dynamic_cast<TRoseSeries*>(other))
            sum += yValues ? rose->TPolarSeries::MaxYValue() : rose->TPolarSeries::MaxXValue();
        else
            sum += yValues ? other->MaxYValue() : other->MaxXValue();
    }
    return sum;
}

double TRoseSeries::MaxXValue()
{
    if (multiRose_ != TMultiRose::mrStacked || !ParentChart()) return TPolarSeries::MaxXValue();
    return SumOfMaxima(false);
}

double TRoseSeries::MaxYValue()
{
    if (multiRose_ != TMultiRose::mrStacked || !ParentChart()) return TPolarSeries::MaxYValue();
    return SumOfMaxima(true);
}

void TRoseSeries::DeclareProperties(TPropertyDeclarer<TRoseSeries>& p)
{
    p.Enum("MultiRose", &TRoseSeries::MultiRose, &TRoseSeries::SetMultiRose).Default(TMultiRose::mrNone);
}

// ================================================================= flat polar base

void TCustom2DPolarSeries::SetGalleryView3D(bool)
{
    // The requested view is ignored: the series is flat in the gallery, and the whole chart is
    // switched to 2D with it.
    TCustomPolarSeries::SetGalleryView3D(false);
    if (TCustomAxisPanel* chart = ParentChart()) chart->SetView3D(false);
}

void TCustom2DPolarSeries::SetGalleryLook()
{
    TCustomPolarSeries::SetGalleryLook();
    CircleLabelsFont()->SetSize(6);
    Pointer().SetHorizSize(2);
    Pointer().SetVertSize(2);
}

// ================================================================= wind rose

std::string CompassLabel(double degrees)
{
    static const char* const named[] = {"N",   "NNNW", "NNW", "NW",  "NWW", "NWWW", "W",   "SWWW",
                                        "SWW", "SW",   "SSW", "SSSW", "S",  "SSSE", "SSE", "SE",
                                        "SEE", "SEEE", "E",   "NEEE", "NEE", "NE",  "NNE", "NNNE"};
    if (!std::isfinite(degrees)) return {};
    // Rounding first lets an angle such as 89.6 still find its name. The half-way angles never
    // round to a multiple of 15, so they fall through to the second table.
    const double whole = static_cast<double>(Rnd(degrees));
    if (whole >= 0 && whole <= 360 && std::fmod(whole, 15) == 0) {
        // The names run from north over west, one per 15 degrees: 90 gives step 6, W, and 360
        // gives step 24, which wraps to N.
        const int step = static_cast<int>(whole) / 15;
        return named[step % 24];
    }
    struct THalfWay {
        double Angle;
        const char* Text;
    };
    static const THalfWay halfWays[] = {{22.5, "NNW"},  {67.5, "WNW"},  {112.5, "WSW"}, {157.5, "SSW"},
                                        {202.5, "SSE"}, {247.5, "ESE"}, {292.5, "ENE"}, {337.5, "NNE"}};
    // Exact comparison works because multiples of 22.5 have no rounding error in a double.
    for (const THalfWay& h : halfWays)
        if (degrees == h.Angle) return h.Text;
    return {};
}

TWindRoseSeries::TWindRoseSeries(TComponent* owner) : TCustom2DPolarSeries(owner)
{
    SetCircleLabels(true);
    SetRotationAngle(90);
}

double TWindRoseSeries::GetXValue(int index) const
{
    const double x = TCustom2DPolarSeries::GetXValue(index);
    // Mirroring happens on reading and leaves the stored values as they are: a point at 90 reports
    // 270.
    return mirrorAngles_ ? 360 - x : x;
}

void TWindRoseSeries::CalcPixels(int first, int last, TPoint* out)
{
    if (!mirrorAngles_) {
        TCustom2DPolarSeries::CalcPixels(first, last, out);
        return;
    }
    // With mirrored angles each point is placed on its own through the screen getters. The caller
    // must provide room for last - first + 1 entries.
    for (int i = first; i <= last; ++i) *out++ = {GetPointScreenX(i), GetPointScreenY(i)};
}

// Mirrors the names independently of the points: with MirrorLabels the angle 90 reads E instead of
// W.
std::string TWindRoseSeries::AngleLabelText(int, double angle) { return CompassLabel(mirrorLabels_ ? 360 - angle : angle); }

void TWindRoseSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustom2DPolarSeries::ListSubGalleryStyles(callback);
    // Must stay the entry right behind the inherited ones, because ApplySubGalleryStyle recognises
    // it by that position.
    callback(DuvMsgSubMirrored);
}

void TWindRoseSeries::ApplySubGalleryStyle(int index)
{
    // Counts the inherited styles by listing them, so a style added to the base does not shift the
    // meaning of the index here.
    int inherited = 0;
    TCustom2DPolarSeries::ListSubGalleryStyles([&](const std::string&) { ++inherited; });
    // The entry after the polar styles is the one the list offers as "Mirrored".
    if (index == inherited)
        SetMirrorAngles(true);
    else
        TCustom2DPolarSeries::ApplySubGalleryStyle(index);
}

void TWindRoseSeries::SetGalleryLook()
{
    TCustom2DPolarSeries::SetGalleryLook();
    SetAngleIncrement(45);
}

void TWindRoseSeries::DeclareProperties(TPropertyDeclarer<TWindRoseSeries>& p)
{
    using S = TWindRoseSeries;
    DeclarePolarProperties(p, 0);
    // 90 matches the angle the constructor sets, so an untouched wind rose does not write it.
    p.Integer("RotationAngle", &S::RotationAngle, &S::SetRotationAngle).Default(90);
    p.Boolean("MirrorAngles", &S::MirrorAngles, &S::SetMirrorAngles).Default(false);
    p.Boolean("MirrorLabels", &S::MirrorLabels, &S::SetMirrorLabels).Default(false);
}

// ================================================================= clock

TClockHand::TClockHand(TClockSeries* clock) : clock_(clock) {}

// Sets the current sizes and the defaults together. Each hand has defaults of its own, which
// DeclareProperties compares with through DefaultFrom instead of a fixed number.
void TClockHand::InitSizes(int width, int height, int size)
{
    width_ = defaultWidth_ = width;
    height_ = defaultHeight_ = height;
    size_ = defaultSize_ = size;
}

void TClockHand::Change(int& field, int value)
{
    if (field == value) return;
    field = value;
    InvalidateParent();
}

void TClockHand::SetHandVisible(bool value)
{
    if (Visible() == value) return;
    SetVisible(value);
    InvalidateParent();
}

void TClockHand::InvalidateParent()
{
    // A hand made without a clock has nothing to repaint.
    if (clock_) clock_->RequestRepaint();
}

void TClockHand::DeclareProperties(TPropertyDeclarer<TClockHand>& p)
{
    using H = TClockHand;
    p.Integer("Arrow", &H::Arrow, &H::SetArrow).Default(50);
    p.Integer("Height", &H::Height, &H::SetHeight).DefaultFrom(&H::DefaultHeight);
    p.Integer("Size", &H::Size, &H::SetSize).DefaultFrom(&H::DefaultSize);
    p.Integer("Width", &H::Width, &H::SetWidth).DefaultFrom(&H::DefaultWidth);
    p.Object("Brush", [](const H& h) { return &h.Brush(); }, &H::SetBrush);
    p.Object("Pen", [](const H& h) { return &h.Pen(); }, &H::SetPen);
    p.Boolean("Visible", &H::HandVisible, &H::SetHandVisible).Default(true);
}

std::string ClockRoman(int hour)
{
    static const char* const numerals[] = {"XII", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI"};
    // The double remainder also brings negative hours into the table: -1 becomes 11, XI, while 0,
    // 12 and 24 all give XII.
    return numerals[((hour % 12) + 12) % 12];
}

TClockSeries::TClockSeries(TComponent* owner)
    : TCustom2DPolarSeries(owner),
      hours_(std::make_unique<TClockHand>(this)),
      minutes_(std::make_unique<TClockHand>(this)),
      seconds_(std::make_unique<TClockHand>(this)),
      center_(std::make_unique<TSeriesPointer>(this)),
      timer_(std::make_unique<QTimer>())
{
    // The third number sets the length: CalcHands turns 30, 70 and 80 into 65, 85 and 90 percent
    // of the radius.
    hours_->InitSizes(14, 20, 30);
    minutes_->InitSizes(10, 16, 70);
    seconds_->InitSizes(0, 0, 80);
    center_->SetStyle(psCircle);
    Pointer().SetVisible(false);
    Brush().SetStyle(bsSolid);
    SetCircleLabels(true);
    SetRotationAngle(90);
    SetShowInLegend(false);
    // Never empty: the clock draws one thing, its face.
    AddPointXY(0, 0);
    timer_->setInterval(1000);
    // Capturing this is sound because the clock owns the timer, and the connection ends with it.
    // Ticks arrive only while the thread runs a Qt event loop.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Tick(); });
    timer_->start();
}

TClockSeries::~TClockSeries() { timer_->stop(); }

bool TClockSeries::TimerRunning() const { return timer_->isActive(); }

// The timer runs only while the clock is active and shows the real time; every change of either
// condition has to come through here.
void TClockSeries::SwitchTimer()
{
    if (Active() && !customTime_)
        timer_->start();
    else
        timer_->stop();
}

void TClockSeries::Tick()
{
    // Stopped during the repaint request and started again afterwards, so the next second counts
    // from here and ticks cannot pile up. The condition is checked anew, as the clock may have
    // been switched off meanwhile.
    timer_->stop();
    RequestRepaint();
    if (Active() && !customTime_) timer_->start();
}

void TClockSeries::SetStyle(TClockSeriesStyle value)
{
    if (style_ == value) return;
    style_ = value;
    RequestRepaint();
}

void TClockSeries::SetCustomTime(bool value)
{
    if (customTime_ == value) return;
    customTime_ = value;
    SwitchTimer();
    RequestRepaint();
}

void TClockSeries::SetTime(TDateTime value)
{
    // Custom time has to be on, since GetTime would otherwise replace the stored value with the
    // current time.
    SetCustomTime(true);
    time_ = value;
    RequestRepaint();
}

// Refreshes the stored time although the method is const. A handler of OnGetTime changes only the
// returned copy, so its value is not kept.
TDateTime TClockSeries::GetTime() const
{
    if (!customTime_) time_ = Now();
    TDateTime result = time_;
    if (OnGetTime) OnGetTime(const_cast<TClockSeries*>(this), result);
    return result;
}

// Angles count down from 360 as the hands move clockwise. At 15:30:15 the hour hand is at 255, the
// minute hand at 180 and the second hand at 270. The hour hand moves on with the minutes, while
// the minute hand jumps once per full minute.
void TClockSeries::HandAngles(TDateTime time, double& hours, double& minutes, double& seconds)
{
    // The time of day is the fraction's absolute value, also before the zero day.
    double fraction = std::fabs(time - std::trunc(time));
    // An infinite time or one that is not a number shows as midnight.
    if (!std::isfinite(fraction)) fraction = 0;
    // Just before midnight the rounding can reach a full 86400000 milliseconds; the remainder
    // turns that into 0.
    const long long msOfDay = Rnd(fraction * 86400000.0) % 86400000;
    const int h = static_cast<int>(msOfDay / 3600000) % 12;
    const int m = static_cast<int>(msOfDay / 60000 % 60);
    const int s = static_cast<int>(msOfDay / 1000 % 60);
    const int ms = static_cast<int>(msOfDay % 1000);
    hours = 360 - (60.0 * h + m) * 360 / 720;
    minutes = 360 - m * 360.0 / 60;
    seconds = 360 - (s + ms / 1000.0) * 360 / 60;
}

// The places come in the order hours, minutes, seconds, which DrawAllPoints relies on when it
// pairs them with the hands.
std::array<TClockHandPlace, 3> TClockSeries::CalcHands(TDateTime time) const
{
    std::array<TClockHandPlace, 3> places;
    HandAngles(time, places[0].Angle, places[1].Angle, places[2].Angle);
    const TClockHand* hands[] = {hours_.get(), minutes_.get(), seconds_.get()};
    for (int i = 0; i < 3; ++i) {
        // Size is a percentage added to half the radius: 0 ends the hand half-way out, 100 on the
        // circle.
        const double f = 1 + hands[i]->Size() / 100.0;
        places[i].Tip = PointAtAngle(places[i].Angle * M_PI / 180, f * XRadius / 2, f * YRadius / 2);
    }
    return places;
}

void TClockSeries::TakeAxes()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // The visibility is saved only on the first take. Saving it again while the axes are hidden
    // would store false, and they would never come back.
    if (!axesTaken_) {
        savedAxisVisible_ = chart->AxisVisible();
        chart->SetAxisVisible(false);
        axesTaken_ = true;
    }
    // Twelve steps of 30 degrees, one label per hour.
    SetAngleIncrement(30);
}

void TClockSeries::ReleaseAxes()
{
    if (!axesTaken_) return;
    axesTaken_ = false;
    if (TCustomAxisPanel* chart = ParentChart()) chart->SetAxisVisible(savedAxisVisible_);
}

void TClockSeries::SetActive(bool value)
{
    // The base goes first, so that Active below already gives the new state.
    TCustom2DPolarSeries::SetActive(value);
    if (Active())
        TakeAxes();
    else
        ReleaseAxes();
    SwitchTimer();
}

void TClockSeries::SetParentChart(TCustomAxisPanel* value)
{
    // Must happen before the base changes the parent: ReleaseAxes restores the axes of whatever
    // chart ParentChart returns, which here still has to be the old one.
    if (value != ParentChart()) ReleaseAxes();
    TCustom2DPolarSeries::SetParentChart(value);
    if (value && Active()) TakeAxes();
}

void TClockSeries::AssignFormat(const TCustomChartSeries* source)
{
    TCustom2DPolarSeries::AssignFormat(source);
    if (auto* other = dynamic_cast<const TClockSeries*>(source)) {
        // Only the look is named here; CustomTime and Time are not in the list.
        AssignPublishedNamed(*this, *other, {"Hours", "Minutes", "Seconds", "Style", "Center"});
    }
}

void TClockSeries::FireBeforeDrawValues()
{
    TCustomAxisPanel* chart = ParentChart();
    TDuvBlend* blend = chart && Transparency() > 0 ? chart->Canvas().BeginBlending(chart->ChartRect, Transparency()) : nullptr;
    const TScopeGuard endBlend([&] {
        if (blend) chart->Canvas().EndBlending(blend);
    });
    TCustom2DPolarSeries::FireBeforeDrawValues();
}

void TClockSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(chart->ChartRect, Transparency()) : nullptr;
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    // The time is read once for all three hands, so they show the same moment and OnGetTime is not
    // called per hand.
    const std::array<TClockHandPlace, 3> places = CalcHands(GetTime());
    const TClockHand* hands[] = {hours_.get(), minutes_.get(), seconds_.get()};
    const TPoint centre = Centre();
    for (int i = 0; i < 3; ++i) {
        const TClockHand& hand = *hands[i];
        if (!hand.Visible()) continue;
        // A hand without a colour of its own takes the series' colour.
        const auto own = [&](TColor color) { return color == clDefault || color == clNone ? GetSeriesColor() : color; };
        canvas.AssignBrushBack(hand.Brush(), own(hand.Brush().Color()));
        canvas.AssignPenColor(hand.Pen(), own(hand.Pen().Color()));
        canvas.Arrow(true, centre, places[i].Tip, hand.Width(), hand.Height(), hand.Arrow());
    }
    const auto drawPointer = [&](TSeriesPointer& pointer, const TPoint& at) {
        if (!pointer.Visible()) return;
        const TColor color = pointer.GetColor() != clDefault ? pointer.GetColor() : GetSeriesColor();
        pointer.PreparePen(canvas, color);
        pointer.DrawStyled(canvas, chart->View3D(), at.X, at.Y, pointer.HorizSize(), pointer.VertSize(), color,
                           pointer.Style());
    };
    // Drawn after the hands, so the pointer lies on the tip of the second hand and the centre
    // covers the point where the hands meet.
    drawPointer(Pointer(), places[2].Tip);
    drawPointer(*center_, centre);
}

void TClockSeries::BuildMarkText(int, TLegendTextStyle, std::string& text) const
{
    try {
        text = TimeToStr(GetTime());
    } catch (const EConvertError&) {
        // A time beyond the calendar (from a file or OnGetTime) has no text; the face still draws.
        text.clear();
    }
}

std::string TClockSeries::AngleLabelText(int, double angle)
{
    // Turns the falling angle back into an hour: 330 gives 1, 270 gives 3 and 0 gives 12.
    const double k = (360 - angle) / 30;
    // Checked before rounding, so that the value fits the integer.
    if (!std::isfinite(k) || std::fabs(k) > 1e9) return {};
    const long long hour = Rnd(k);
    if (style_ == cssDecimal) return std::to_string(hour);
    return ClockRoman(static_cast<int>(hour % 12));
}

void TClockSeries::SetGalleryLook()
{
    TCustom2DPolarSeries::SetGalleryLook();
    Brush().GetGradient()->SetVisible(true);
}

void TClockSeries::DeclareProperties(TPropertyDeclarer<TClockSeries>& p)
{
    using S = TClockSeries;
    DeclarePolarProperties(p, 0);
    p.Integer("RotationAngle", &S::RotationAngle, &S::SetRotationAngle).Default(90);
    p.Object("Hours", [](const S& s) { return &s.Hours(); }, &S::SetHours);
    p.Object("Minutes", [](const S& s) { return &s.Minutes(); }, &S::SetMinutes);
    p.Object("Seconds", [](const S& s) { return &s.Seconds(); }, &S::SetSeconds);
    // The hands hold their pens.
    p.Object("PenHours", [](const S& s) { return &s.Hours().Pen(); }, [](S& s, const TDuvPen* v) { s.Hours().SetPen(v); }).NotStored();
    // The pens are reachable under a second name but not stored there, since each hand already
    // writes its own.
    p.Object("PenMinutes", [](const S& s) { return &s.Minutes().Pen(); }, [](S& s, const TDuvPen* v) { s.Minutes().SetPen(v); }).NotStored();
    p.Object("PenSeconds", [](const S& s) { return &s.Seconds().Pen(); }, [](S& s, const TDuvPen* v) { s.Seconds().SetPen(v); }).NotStored();
    p.Object("Center", [](const S& s) { return &s.Center(); }, &S::SetCenter);
    p.Enum("Style", &S::Style, &S::SetStyle).Default(cssRoman);
    p.Boolean("CustomTime", &S::CustomTime, &S::SetCustomTime).Default(false);
    // Written only with a custom time. Reading it back goes through SetTime, which turns
    // CustomTime on and stops the timer.
    p.Float("Time", &S::Time, &S::SetTime).Stored(&S::CustomTime);
    p.Event("OnGetTime", &S::OnGetTime);
}

// ================================================================= start-up

namespace {
int duvRoseStarted = 0;
}  // namespace

void DuvRoseInitialization()
{
    // Counted like a lock: the first call registers, and the last matching finalization takes the
    // two gallery types out again.
    if (duvRoseStarted++ != 0) return;
    for (const TClassInfo* cls : {&TRoseSeries::StaticClass(), &TWindRoseSeries::StaticClass(),
                                  &TClockHand::StaticClass(), &TClockSeries::StaticClass()})
        RegisterClassForStreaming(*cls);
    RegisterSeriesType(&TWindRoseSeries::StaticClass(), &DuvMsgGalleryWindRose, &DuvMsgGalleryOther, 1);
    RegisterSeriesType(&TRoseSeries::StaticClass(), &DuvMsgGalleryRose, &DuvMsgGalleryOther, 1);
    // The clock comes from chart files and program code only.
}

void DuvRoseFinalization()
{
    if (--duvRoseStarted != 0) return;
    UnregisterSeriesClasses({&TWindRoseSeries::StaticClass(), &TRoseSeries::StaticClass()});
}
