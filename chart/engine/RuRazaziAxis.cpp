/*
 * Turns data values into pixel positions along a chart axis and back, and holds the settings,
 * pens, labels and title the axis draws with. UpdateInternalRange fetches the automatic ends and
 * fills CurMinimum and CurMaximum, CalcPixelRange places the axis on the chart, and RecalcFactors
 * derives the scale factors from both. UpdateConversions then packs those factors into small
 * conversion records, which do the actual work for single values and arrays. A setter that touches
 * orientation, inversion or the logarithmic flag has to rebuild those records, since they hold
 * copies of the factors. Margins are applied afterwards by widening the value range instead of
 * moving the pixels. Sub-axes belong to a master axis and take their range from it, while
 * top-level axes sit in the chart's own list.
 */
#include "chart/engine/RuRazaziAxis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/PixelRange.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"

// Farthest pixel from zero, in either direction, that LinearGuarded returns while clamping is on.
// It is read at each conversion, so a new value acts without rebuilding the conversions.
int AxisPixelClampLimit = 32767;

// ---------------------------------------------------------------- pens

TChartAxisPen::TChartAxisPen(TChangeHandler changed) : TDuvPen(std::move(changed))
{
    // The handler is set aside while the starting width goes in, so that building the pen cannot
    // call back into an axis that is itself still under construction.
    TChangeHandler saved = std::move(OnChange);
    OnChange = nullptr;
    SetWidth(2);
    OnChange = std::move(saved);
    InitEndStyle(esFlat);
}

void TChartAxisPen::DeclareProperties(TPropertyDeclarer<TChartAxisPen>& p)
{
    // The default must match the width set in the constructor; otherwise a pen left at its
    // starting width would be taken for a changed one.
    p.Integer("Width", &TPen::Width, &TPen::SetWidth).Default(2);
    p.Enum("LineMode", &TChartAxisPen::LineMode, &TChartAxisPen::SetLineMode).Default(lmLine);
}

void TChartAxisPen::SetLineMode(TPenLineMode value)
{
    if (SetIfChanged(lineMode_, value)) Changed();
}

TAxisGridPen::TAxisGridPen(TChangeHandler changed) : TDuvPen(std::move(changed))
{
    // As in the axis pen, the starting colour is set with no handler in place, and the handler is
    // put back afterwards.
    TChangeHandler saved = std::move(OnChange);
    OnChange = nullptr;
    SetColor(clSilver);
    OnChange = std::move(saved);
}

void TAxisGridPen::DeclareProperties(TPropertyDeclarer<TAxisGridPen>& p)
{
    using G = TAxisGridPen;
    p.Color("Color", &TPen::Color, &TPen::SetColor).Default(clSilver);
    p.Boolean("Centered", &G::Centered, &G::SetCentered).Default(false);
    p.Boolean("DrawAlways", &G::DrawAlways, &G::SetDrawAlways).Default(false);
    p.Integer("DrawEvery", &G::DrawEvery, &G::SetDrawEvery).Default(1);
    p.Float("ZPosition", &G::ZPosition, &G::SetZPosition).Stored(&G::IsZPositionStored);
}

void TAxisGridPen::SetDrawAlways(bool value)
{
    if (SetIfChanged(drawAlways_, value)) Changed();
}

void TAxisGridPen::SetDrawEvery(int value)
{
    if (SetIfChanged(drawEvery_, value)) Changed();
}

void TAxisGridPen::SetZPosition(double value)
{
    if (SetIfChanged(zPosition_, value)) Changed();
}

void TAxisGridPen::SetCentered(bool value)
{
    if (SetIfChanged(centered_, value)) Changed();
}

// Sets the position and its default together, without announcing a change. DefineProperties
// compares against this default.
void TAxisGridPen::InitZPosition(double value)
{
    zPosition_ = value;
    defaultZ_ = value;
}

void TAxisGridPen::DefineProperties(TFiler& filer)
{
    TDuvPen::DefineProperties(filer);
    // A position of zero gets its own marker when the default is something else. With a default of
    // 100 and a position of 0, ZZero is written as true, and reading it calls SetZPosition(0).
    // With a default of 0 no marker is needed.
    filer.DefineProperty(
        "ZZero",
        [this](TReader& reader) {
            if (reader.ReadBoolean()) SetZPosition(0);
        },
        [](TWriter& writer) { writer.WriteBoolean(true); }, defaultZ_ != 0 && zPosition_ == 0);
}

// ---------------------------------------------------------------- shapes

TAxisBackShape::TAxisBackShape(TCustomDuvPanel* panel) : TDuvShape(panel) { InitVisible(false); }

void TAxisBackShape::InitShadow(TDuvShadow& shadow) { shadow.SetDefaultValues(false, clBlack, 3); }

TChartAxisTitle::TChartAxisTitle(TCustomDuvPanel* panel) : TCustomTextShape(panel)
{
    SetDefaultTextAlignment(taCenter);
    SetDefaultTransparent(true);
}

void TChartAxisTitle::DeclareProperties(TPropertyDeclarer<TChartAxisTitle>& p)
{
    using T = TChartAxisTitle;
    // The default comes from the object because it differs between titles: GetTitle starts the
    // left axis at 90 and the right one at 270.
    p.Integer("Angle", &TDuvCustomShape::Angle, &TDuvCustomShape::SetAngle).DefaultFrom(&T::DefaultAngle);
    DeclareShapeProperties(p, {"Bevel", "BevelWidth", "Brush", "Color", "Emboss", "Font", "Frame", "Gradient",
                               "Picture", "Shadow", "ShapeCallout", "ShapeStyle", "Transparency", "Transparent",
                               "Visible"});
    // Not stored because it is derived from Text, which is declared below and carries the full
    // content.
    p.String("Caption", &T::Caption, &T::SetCaption).NotStored();
    DeclareTextShapeProperties(p, {"ClipText", "Margins", "Text", "TextAlignment", "TextFormat", "VertTextAlign"});
    p.Enum("Position", &T::Position, &T::SetPosition).Default(tpCenter);
}

// Gives the first line of the text, so "Speed", separator, "km/h" yields "Speed". Text without a
// separator is returned whole, because substr accepts npos as a length.
std::string TChartAxisTitle::Caption() const
{
    const std::string& text = Text();
    // An empty separator is ruled out first: searching for an empty string succeeds at position 0
    // and would make each caption empty.
    const std::size_t end = LibraryLineSeparator.empty() ? std::string::npos : text.find(LibraryLineSeparator);
    return text.substr(0, end);
}

// Moves the default along with the angle, so that a title nobody has turned still counts as
// unchanged.
void TChartAxisTitle::InitTitleAngle(int value)
{
    InitAngle(value);
    defaultAngle_ = value;
}

// ---------------------------------------------------------------- labels

TAxisLabels::TAxisLabels(TChartAxis* axis)
    : axis_(axis), format_(std::make_unique<TAxisLabelsFormat>()),
      autoText_(std::make_unique<TAutomaticText>([this](TObject*) { Repaint(); }))
{
    format_->SetDefaultTextAlignment(taCenter);
    format_->SetDefaultTransparent(true);
    // The chart is looked up through the axis, so the axis must know its chart before it creates
    // its labels. Both the axis and its chart may be missing.
    if (axis_ && axis_->ParentChart()) format_->AttachToPanel(axis_->ParentChart());
    autoText_->SetTrim(false);
}

TAxisLabels::~TAxisLabels() = default;

void TAxisLabels::Repaint()
{
    // Announces the labels themselves first; the axis then announces its own change and
    // invalidates the chart.
    AnnounceChange(this);
    if (axis_) axis_->Repaint();
}

// Brings any angle into 0 to 359. The remainder of a negative number is negative in C++, hence the
// added 360: -90 becomes 270, and 450 becomes 90.
void TAxisLabels::SetAngle(int value) { Change(angle_, ((value % 360) + 360) % 360); }

void TAxisLabels::SetSeparation(int value)
{
    if (value < 0) throw AxisException(DuvMsgAxisLabelsSeparation);
    Change(separation_, value);
}

// ---------------------------------------------------------------- conversions

namespace {

// Chooses the formula in UpdateConversions. The guarded and fast kinds share one set of factors
// there and differ in the function that applies them.
enum TCalcKind { ckGuarded = 0, ckFast = 1, ckLog = 2, ckDepth = 3 };

// Halves to even, as nearbyint does in the default rounding mode, but without a library call,
// so that converting a whole array runs at memory speed: below 2^51 adding and taking away
// 1.5 * 2^52 leaves exactly the rounded value.
inline double RoundDistance(double v)
{
    constexpr double kShift = 6755399441055744.0;
    // The trick needs the addition and subtraction done exactly as written, so this must not be
    // built with options that let the compiler reorder floating point. Halves go to the even side:
    // 2.5 gives 2 and 3.5 gives 4. Larger magnitudes, infinities and NaN fail the test and take
    // the library call.
    if (std::fabs(v) < 2251799813685248.0) return (v + kShift) - kShift;
    return std::nearbyint(v);
}

// base + sign * R((v - origin) * scale): the rounding is of the distance alone, as the pixel
// rule has it; the sum is formed in floating point so that a far zoom saturates.
[[gnu::always_inline]] inline int LinearFast(const TAxisConversion& c, double value)
{
    // With Origin 0, Scale 2, Base 220 and Sign -1, the value 25.2 is 50.4 pixels away, rounded to
    // 50, and lands on pixel 170.
    double r = RoundDistance((value - c.Origin) * c.Scale);
    // True for NaN alone, which arises from a NaN value or from an infinite value times a zero
    // scale. Such a point is put on Base.
    if (r != r) r = 0;
    return SaturatedPixel(c.Base + c.Sign * r);
}

// Same formula as LinearFast with an optional limit. Convert relies on the two agreeing whenever
// clamping is off, so a change to one belongs in the other.
[[gnu::always_inline]] inline int LinearGuarded(const TAxisConversion& c, double value)
{
    double r = RoundDistance((value - c.Origin) * c.Scale);
    if (r != r) r = 0;
    const double p = c.Base + c.Sign * r;
    // Clamp points to a flag, so switching the flag acts on the next conversion. The comparison is
    // made in floating point, before narrowing to int: with a limit of 32767, a position of 40000
    // becomes 32767 and -40000 becomes -32767.
    if (*c.Clamp) {
        const double limit = AxisPixelClampLimit;
        if (p > limit) return AxisPixelClampLimit;
        if (p < -limit) return -AxisPixelClampLimit;
    }
    return SaturatedPixel(p);
}

int LogScale(const TAxisConversion& c, double value)
{
    // Zero, negative values and NaN have no logarithm to place. They go to Edge, which
    // UpdateConversions sets to the pixel of the axis minimum, or to the centre when the range is
    // empty.
    if (!(value > 0)) return c.Edge;
    double r = std::nearbyint((std::log(value) - c.Origin) * c.Scale);
    if (r != r) r = 0;
    return SaturatedPixel(c.Base + c.Sign * r);
}

// Hands the value to the converter together with the standard conversion, so that the converter
// can build on the ordinary result.
int Converted(const TAxisConversion& c, double value)
{
    return c.Converter->ValueToPixel(*c.Axis, *c.Standard, c.Horizontal, value);
}

// The standard conversion a converter wraps never clamps: the converter clamps its own result.
const bool kNoClamp = false;

// The tolerance is relative to the larger magnitude, so it scales with the numbers. Two zeros
// compare as equal because the test includes equality.
bool SameWithin(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance * std::max(std::fabs(a), std::fabs(b));
}

// Values without a logarithm count as 1, whose logarithm is 0. This keeps RecalcFactors free of
// infinities and NaN on linear axes that reach zero or below.
double ZeroLog(double value) { return value > 0 ? std::log(value) : 0; }

}  // namespace

// ---------------------------------------------------------------- the axis

TChartAxis::TChartAxis(TCollection* collection) : TCollectionItem(collection)
{
    // An axis made by a collection finds its chart and its master through it. The master stays
    // null when the collection belongs to the chart directly.
    if (auto* axes = dynamic_cast<TChartCustomAxes*>(collection)) {
        MasterAxis = axes->OwnerAxis();
        chart_ = axes->Chart();
    }
    // Chart and master must be set by now: the labels attach to the chart, and the choice of
    // calculator asks the chart's list about fast calculation.
    Construct();
    // A sub-axis stays out of the chart's list, so loops over that list, such as
    // SetFastCalculation, do not visit it; it is reached through its master.
    if (chart_ && !MasterAxis) chart_->AxesList().Append(this);
}

TChartAxis::TChartAxis(TCustomAxisPanel* chart) : TCollectionItem(nullptr), chart_(chart)
{
    Construct();
    if (chart_) chart_->AxesList().Append(this);
}

void TChartAxis::Construct()
{
    // The pens keep this handler, and with it a plain pointer to the axis, so the axis must stay
    // at one address for as long as it owns them.
    auto repaint = [this](TObject*) { Repaint(); };
    axisPen_ = std::make_unique<TChartAxisPen>(repaint);
    grid_ = std::make_unique<TAxisGridPen>(repaint);
    minorGrid_ = std::make_unique<TDuvHiddenPen>(repaint);
    ticks_ = std::make_unique<TTicks>(repaint);
    ticksInner_ = std::make_unique<TTicks>(repaint);
    minorTicks_ = std::make_unique<TTicks>(repaint);
    labels_ = std::make_unique<TAxisLabels>(this);
    items_ = std::make_unique<TAxisItems>(this);
    horiz_.Clamp = vert_.Clamp = active_.Clamp = &ClampPositions;
    SelectPositionCalculators();
}

TChartAxis::~TChartAxis()
{
    if (!chart_) return;
    // Leaves the list first, so that the loop over the remaining axes below no longer meets this
    // one. For a sub-axis, which was not listed, Remove does nothing.
    chart_->AxesList().Remove(this);
    // The cast gives both lists a common pointer type, as the braced list requires. Either may be
    // null.
    for (const TChartTools* tools : {static_cast<TChartTools*>(chart_->Animations()), chart_->Tools()})
        if (tools) tools->ForgetAxis(this);
    // Series that were drawn against this axis go back to the standard bottom or left axis;
    // otherwise they would keep a pointer to a destroyed object.
    for (TCustomChartSeries* series : chart_->SeriesList()) {
        if (series->CustomHorizAxis() == this) series->SetHorizAxis(aBottomAxis);
        if (series->CustomVertAxis() == this) series->SetVertAxis(aLeftAxis);
    }
    for (TChartAxis* axis : chart_->AxesList())
        if (axis->partnerAxis_ == this) axis->partnerAxis_ = nullptr;
}

TChartAxis* TChartAxis::CreateInChart(TCustomAxisPanel* chart)
{
    // The collection creates the axis and owns it, and the axis constructor picks up the chart
    // from the collection.
    return static_cast<TChartAxis*>(chart->CustomAxes()->Add());
}

void TChartAxis::DeclareProperties(TPropertyDeclarer<TChartAxis>& p)
{
    using A = TChartAxis;
    p.Boolean("Automatic", &A::Automatic, &A::SetAutomatic).Default(true);
    p.Boolean("AutomaticMaximum", &A::AutomaticMaximum, &A::SetAutomaticMaximum).Default(true);
    p.Boolean("AutomaticMinimum", &A::AutomaticMinimum, &A::SetAutomaticMinimum).Default(true);
    p.Object("Axis", &A::Axis, &A::SetAxis);
    p.String("AxisValuesFormat", &A::AxisValuesFormat, &A::SetAxisValuesFormat).Default("#,##0.###");
    p.String("DateTimeFormat", &A::DateTimeFormat, &A::SetDateTimeFormat).Default(std::string());
    p.Float("EndPosition", &A::EndPosition, &A::SetEndPosition).Default(100.0);
    p.Boolean("ExactDateTime", &A::ExactDateTime, &A::SetExactDateTime).Default(true);
    p.Object("Grid", &A::Grid, &A::SetGrid);
    p.Boolean("GridCentered", &A::GridCentered, &A::SetGridCentered).Default(false);
    p.Boolean("Horizontal", &A::Horizontal, &A::SetHorizontal).Default(false).Stored(&A::IsHorizontalStored);
    p.Float("Increment", &A::Increment, &A::SetIncrement).Default(0.0);
    p.Boolean("Inverted", &A::Inverted, &A::SetInverted).Default(false);
    // The label settings live in TAxisLabels but are published here as flat properties of the
    // axis, so these accessors just forward. Assign copies separately the label settings that are
    // not published this way.
    p.Boolean("Labels", [](const A& a) { return a.Labels().Visible(); },
              [](A& a, bool v) { a.Labels().SetVisible(v); }).Default(true);
    p.Enum("LabelsAlign", [](const A& a) { return a.Labels().Align(); },
           [](A& a, TAxisLabelAlign v) { a.Labels().SetAlign(v); }).Default(alDefault);
    p.Boolean("LabelsAlternate", [](const A& a) { return a.Labels().Alternate(); },
              [](A& a, bool v) { a.Labels().SetAlternate(v); }).Default(false);
    p.Integer("LabelsAngle", [](const A& a) { return a.Labels().Angle(); },
              [](A& a, int v) { a.Labels().SetAngle(v); }).Default(0);
    p.Boolean("LabelsBehind", [](const A& a) { return a.Labels().Behind(); },
              [](A& a, bool v) { a.Labels().SetBehind(v); }).Default(false);
    p.Boolean("LabelsExponent", [](const A& a) { return a.Labels().Exponent(); },
              [](A& a, bool v) { a.Labels().SetExponent(v); }).Default(false);
    p.Object("LabelsFont", [](const A& a) { return a.Labels().Font(); },
             [](A& a, const TDuvFont* v) { a.Labels().SetFont(v); });
    p.Object("LabelsFormat", [](const A& a) { return a.Labels().Format(); },
             [](A& a, const TAxisLabelsFormat* v) { a.Labels().SetFormat(v); });
    p.Boolean("LabelsGridIgnoresLabelSize", [](const A& a) { return a.Labels().GridIgnoresLabelSize(); },
              [](A& a, bool v) { a.Labels().SetGridIgnoresLabelSize(v); }).Default(false);
    p.Boolean("LabelsMultiLine", [](const A& a) { return a.Labels().MultiLine(); },
              [](A& a, bool v) { a.Labels().SetMultiLine(v); }).Default(false);
    p.Boolean("LabelsOnAxis", [](const A& a) { return a.Labels().OnAxis(); },
              [](A& a, bool v) { a.Labels().SetOnAxis(v); }).Default(true);
    p.Integer("LabelsSeparation", [](const A& a) { return a.Labels().Separation(); },
              [](A& a, int v) { a.Labels().SetSeparation(v); }).Default(10);
    p.Integer("LabelsSize", [](const A& a) { return a.Labels().Size(); },
              [](A& a, int v) { a.Labels().SetSize(v); }).Default(0);
    p.Enum("LabelStyle", [](const A& a) { return a.Labels().Style(); },
           [](A& a, TAxisLabelStyle v) { a.Labels().SetStyle(v); }).Default(talAuto);
    p.Boolean("Logarithmic", &A::Logarithmic, &A::SetLogarithmic).Default(false);
    p.Float("LogarithmicBase", &A::LogarithmicBase, &A::SetLogarithmicBase).Default(10.0);
    p.Float("Maximum", &A::Maximum, &A::SetMaximum).Stored(&A::IsMaximumStored);
    p.Integer("MaximumOffset", &A::MaximumOffset, &A::SetMaximumOffset).Default(0);
    p.Boolean("MaximumRound", &A::MaximumRound, &A::SetMaximumRound).Default(false);
    p.Float("Minimum", &A::Minimum, &A::SetMinimum).Stored(&A::IsMinimumStored);
    p.Integer("MinimumOffset", &A::MinimumOffset, &A::SetMinimumOffset).Default(0);
    p.Boolean("MinimumRound", &A::MinimumRound, &A::SetMinimumRound).Default(false);
    p.Object("MinorGrid", &A::MinorGrid, &A::SetMinorGrid);
    p.Integer("MinorTickCount", &A::MinorTickCount, &A::SetMinorTickCount).Default(3);
    p.Integer("MinorTickLength", &A::MinorTickLength, &A::SetMinorTickLength).Default(2);
    p.Object("MinorTicks", &A::MinorTicks, &A::SetMinorTicks);
    // The default depends on the axis: InitOrientation records for each one which side counts as
    // its normal side.
    p.Boolean("OtherSide", &A::OtherSide, &A::SetOtherSide).DefaultFrom(&A::DefaultOtherSide);
    p.Float("PositionPercent", &A::PositionPercent, &A::SetPositionPercent).Default(0.0);
    p.Enum("PositionUnits", &A::PositionUnits, &A::SetPositionUnits).Default(muPercent);
    p.Boolean("RoundFirstLabel", [](const A& a) { return a.Labels().RoundFirst(); },
              [](A& a, bool v) { a.Labels().SetRoundFirst(v); }).Default(true);
    p.Object("Shape", &A::GetShape, &A::SetShape).Peek(&A::PeekShape).Stored(&A::IsShapeStored);
    p.Float("StartPosition", &A::StartPosition, &A::SetStartPosition).Default(0.0);
    // GetSubAxes creates the collection when it is missing. PeekSubAxes is declared beside it for
    // callers that must cope with there being none, as ExtendRangeByPixels does.
    p.Collection("SubAxes", &A::GetSubAxes).Peek(&A::PeekSubAxes).Stored(&A::IsSubAxesStored);
    p.Integer("TickInnerLength", &A::TickInnerLength, &A::SetTickInnerLength).Default(0);
    p.Integer("TickLength", &A::TickLength, &A::SetTickLength).Default(4);
    p.Boolean("TickOnLabelsOnly", &A::TickOnLabelsOnly, &A::SetTickOnLabelsOnly).Default(true);
    p.Object("Ticks", &A::Ticks, &A::SetTicks);
    p.Object("TicksInner", &A::TicksInner, &A::SetTicksInner);
    p.Object("Title", &A::GetTitle, &A::SetTitle).Peek(&A::PeekTitle);
    p.Integer("TitleSize", &A::TitleSize, &A::SetTitleSize).Default(0);
    p.Boolean("Visible", &A::Visible, &A::SetVisible).DefaultFrom(&A::DefaultVisible);
    p.Float("ZPosition", &A::ZPosition, &A::SetZPosition).Stored(&A::IsZPositionStored);
    p.Event("OnDrawLabel", &A::OnDrawLabel);
}

void TChartAxis::Repaint() const
{
    // Counted even without a chart, so the counter moves whenever a repaint is asked for. The
    // method is const, which lets it be called from const code.
    ++changes_;
    AnnounceChange(this);
    if (chart_) chart_->Invalidate();
}

// Tells the setters whether a file is being read. Properties then arrive one by one, so
// cross-checks and the passing of values between axes have to wait.
bool TChartAxis::ChartLoading() const
{
    constexpr unsigned loading = csLoading | csReading;
    if (chart_) return (chart_->ComponentState() & loading) != 0;
    // Without a chart the nearest component up the owner chain answers. If there is none, the axis
    // counts as not loading.
    for (TPersistent* owner = GetOwner(); owner; owner = owner->GetOwner())
        if (auto* component = dynamic_cast<TComponent*>(owner)) return (component->ComponentState() & loading) != 0;
    return false;
}

void TChartAxis::FreeSeriesDrawCaches()
{
    if (!chart_) return;
    for (TCustomChartSeries* series : chart_->SeriesList()) series->FreeDrawCache(this);
}

void TChartAxis::SetAutomatic(bool value)
{
    automatic_ = value;
    // While loading, the two per-end flags are left alone, because the file holds them separately.
    // Were they set here, an AutomaticMaximum of false could be overwritten by the Automatic flag
    // read next to it.
    if (!ChartLoading()) {
        automaticMinimum_ = value;
        automaticMaximum_ = value;
    }
    Repaint();
}

void TChartAxis::SetAutomaticMaximum(bool value)
{
    Change(automaticMaximum_, value);
    // The overall flag means that both ends are automatic. Turning one end off clears it, and
    // turning that end on again restores it provided the other end is on too.
    if (!value)
        automatic_ = false;
    else if (automaticMinimum_)
        automatic_ = true;
}

void TChartAxis::SetAutomaticMinimum(bool value)
{
    Change(automaticMinimum_, value);
    if (!value)
        automatic_ = false;
    else if (automaticMaximum_)
        automatic_ = true;
}

void TChartAxis::ChangeMinMax(double& field, double value)
{
    // An unchanged end costs nothing: the series keep their draw caches and no repaint is asked
    // for.
    if (field == value) return;
    field = value;
    FreeSeriesDrawCaches();
    Repaint();
}

void TChartAxis::SetMaximum(double value)
{
    // Equal ends are accepted. Outside loading, moving the ends one at a time needs the right
    // order: from 0..10 to 20..30 the maximum goes first, since a minimum of 20 would be refused
    // above a maximum of 10. SetRange moves both at once.
    if (!ChartLoading() && value < minimum_) throw AxisException(DuvMsgAxisMaxMin);
    ChangeMinMax(maximum_, value);
}

void TChartAxis::SetMinimum(double value)
{
    if (!ChartLoading() && value > maximum_) throw AxisException(DuvMsgAxisMinMax);
    ChangeMinMax(minimum_, value);
}

void TChartAxis::SetRange(double minimum, double maximum)
{
    // The automatic flags go off first; with them on, the next UpdateInternalRange would replace
    // these ends with the ones the chart calculates.
    automatic_ = automaticMinimum_ = automaticMaximum_ = false;
    if (minimum > maximum) std::swap(minimum, maximum);
    // A range such as 5 to 5 is opened by 1e-10 on each side. The resulting width of about 2e-10
    // is above the 1e-12 that RecalcFactors treats as zero, so the axis keeps a usable scale.
    if (SameWithin(minimum, maximum, 1e-12)) {
        minimum -= 1e-10;
        maximum += 1e-10;
    }
    minimum_ = minimum;
    maximum_ = maximum;
    FreeSeriesDrawCaches();
    Repaint();
    // Sub-axes follow through their own SetRange, which carries the range on to their sub-axes in
    // turn.
    if (subAxes_) subAxes_->UpdateSubAxesRange(this);
}

void TChartAxis::ScrollBy(double offset, bool checkLimits)
{
    if (checkLimits) {
        if (offset == 0 || !chart_) return;
        // Scrolling is refused unless the data reaches past the new end. With a maximum of 100 and
        // an offset of 10, data up to 105 blocks the move and data up to 120 allows it.
        if (offset > 0 && !(chart_->CalcMinMax(this, false, horizontal_) > maximum_ + offset)) return;
        if (offset < 0 && !(chart_->CalcMinMax(this, true, horizontal_) < minimum_ + offset)) return;
    }
    // A scrolled range is a fixed one; automatic ends would spring back on the next update.
    // Without the limit check, this happens even for an offset of zero.
    automatic_ = automaticMaximum_ = automaticMinimum_ = false;
    maximum_ += offset;
    minimum_ += offset;
    Repaint();
}

void TChartAxis::SetIncrement(double value)
{
    if (value < 0) throw AxisException(DuvMsgAxisIncrementNegative);
    Change(increment_, value);
}

void TChartAxis::SetLogarithmic(bool value)
{
    // While a chart is read its range is not known yet: a file holding a logarithmic axis over
    // negative values must still load.
    if (value && !ChartLoading()) {
        // The current ends may lag behind the data, so they are refreshed before the test. The
        // exception leaves the axis linear. An end of exactly zero passes, since ZeroLog copes
        // with it.
        UpdateInternalRange();
        if (CurMinimum < 0 || CurMaximum < 0) throw AxisException(DuvMsgAxisLogNotPositive);
    }
    Change(logarithmic_, value);
    // A file holds the master's own setting; a sub-axis read after it must not overwrite it.
    if (MasterAxis && !ChartLoading()) MasterAxis->SetLogarithmic(value);
    // Comes after the flag has changed, because the choice of formula depends on it.
    SelectPositionCalculators();
}

void TChartAxis::SetLogarithmicBase(double value)
{
    // Written as a negated comparison so that NaN is refused too. Base 1 is excluded because its
    // logarithm is zero and cannot serve as a divisor.
    if (!(value > 0) || value == 1) throw AxisException(DuvMsgAxisLogBase);
    Change(logarithmicBase_, value);
}

void TChartAxis::SetInverted(bool value)
{
    Change(inverted_, value);
    // Through the master's setter, so that the depth axes stay inverted alike.
    if (MasterAxis && MasterAxis->inverted_ != value && !ChartLoading()) MasterAxis->SetInverted(value);
    // Inversion changes the origin, sign and edge of the conversions but not the kind of formula,
    // so rebuilding the factors is enough.
    UpdateConversions();
}

void TChartAxis::SetHorizontal(bool value)
{
    Change(horizontal_, value);
    // Orientation decides which of the two prepared conversions becomes the active one.
    SelectPositionCalculators();
}

// Sets up a new axis without announcing a change. The side also becomes the default, so that an
// axis left on its normal side is not seen as altered.
void TChartAxis::InitOrientation(bool horizontal, bool otherSide)
{
    horizontal_ = horizontal;
    otherSide_ = defaultOtherSide_ = otherSide;
    SelectPositionCalculators();
}

// Zero is replaced by 0.01. IsZPositionStored relies on this: its threshold of 0.011 lets that
// replacement value pass as unchanged.
void TChartAxis::SetZPosition(double value) { Change(zPosition_, value == 0 ? 0.01 : value); }

bool TChartAxis::IsZPositionStored() const
{
    if (IsDepthAxis) return false;
    // An axis on the other side has its normal position at 100, and one on the near side at the
    // very front, where 0.01 stands for zero.
    return otherSide_ ? zPosition_ != 100 : zPosition_ > 0.011;
}

// The partner is not owned. When it is destroyed, its destructor clears this pointer in the axes
// listed by the chart.
void TChartAxis::SetPartnerAxis(TChartAxis* value) { Change(partnerAxis_, value); }

TDuvTransform* TChartAxis::GetTransform()
{
    if (!transform_) transform_ = std::make_unique<TDuvTransform>();
    return transform_.get();
}

TChartAxisTitle* TChartAxis::GetTitle()
{
    // Created on first request. The chart's own left and right axes get a turned title, set
    // through InitTitleAngle so that 90 and 270 count as their defaults.
    if (!title_) {
        title_ = std::make_unique<TChartAxisTitle>(chart_);
        if (chart_ && this == chart_->LeftAxis()) title_->InitTitleAngle(90);
        if (chart_ && this == chart_->RightAxis()) title_->InitTitleAngle(270);
    }
    return title_.get();
}

void TChartAxis::SetTitle(const TChartAxisTitle* value)
{
    // Null drops the title altogether. Anything else is copied into this axis' own title, so the
    // caller keeps its object; shape and sub-axes work the same way.
    if (!value) {
        title_.reset();
        Repaint();
        return;
    }
    GetTitle()->Assign(value);
}

TAxisBackShape* TChartAxis::GetShape()
{
    if (!shape_) shape_ = std::make_unique<TAxisBackShape>(chart_);
    return shape_.get();
}

void TChartAxis::SetShape(const TAxisBackShape* value)
{
    if (!value) {
        shape_.reset();
        Repaint();
        return;
    }
    GetShape()->Assign(value);
}

TChartCustomAxes* TChartAxis::GetSubAxes()
{
    if (!subAxes_) subAxes_ = std::make_unique<TChartCustomAxes>(this);
    return subAxes_.get();
}

void TChartAxis::SetSubAxes(const TChartCustomAxes* value)
{
    if (!value) {
        subAxes_.reset();
        Repaint();
        return;
    }
    GetSubAxes()->Assign(value);
}

bool TChartAxis::IsSubAxesStored() const { return subAxes_ && subAxes_->Count() > 0; }

// ---- range

void TChartAxis::GetAutoMinMax()
{
    if (!chart_) return;
    // Each end can be automatic by itself, so a fixed minimum survives next to a calculated
    // maximum.
    if (automatic_ || automaticMaximum_) maximum_ = chart_->CalcMinMax(this, false, horizontal_);
    if (automatic_ || automaticMinimum_) minimum_ = chart_->CalcMinMax(this, true, horizontal_);
}

double TChartAxis::RangeTakenOut()
{
    double total = 0;
    RangeHooks.ForEach([&](const TAxisRangeHook& hook) { total += hook(this); });
    return total;
}

// The order matters: the automatic ends come first, then the working copies, then the hooks'
// share, then the factors, and rounding last because it needs a known pixel size and range. The
// hooks shorten CurMaximum, while maximum_ keeps the full value: with 100 set and 20 taken out,
// the axis scales to 80.
void TChartAxis::UpdateInternalRange()
{
    GetAutoMinMax();
    CurMaximum = maximum_;
    CurMinimum = minimum_;
    CurMaximum -= RangeTakenOut();
    RecalcFactors();
    RoundRange();
}

void TChartAxis::RecalcFactors()
{
    CurRange = CurMaximum - CurMinimum;
    RangeIsZero = std::fabs(CurRange) <= 1e-12;
    // A range of 0 to 50 over 400 pixels gives 8 pixels per value. An empty range gets factor 0
    // instead of a division by zero, and the conversions then put values at the centre.
    PixelsPerValue = RangeIsZero ? 0 : PixelSize / CurRange;
    // Kept current on linear axes too, so that turning an axis logarithmic needs no new pass.
    LogMinimum = ZeroLog(CurMinimum);
    LogMaximum = ZeroLog(CurMaximum);
    LogRange = LogMaximum - LogMinimum;
    PixelsPerLogValue = std::fabs(LogRange) <= 1e-12 ? 0 : PixelSize / LogRange;
    if (chart_) {
        // The position is a percentage of the extent the axis is moved across: 50 with a depth of
        // 80 gives 40. A depth axis moves along the chart's height instead.
        const int depth = IsDepthAxis ? chart_->ChartHeight : chart_->DepthWidth;
        DepthPos = static_cast<int>(Rnd(zPosition_ * depth * 0.01));
    }
    // Has to come last, as the conversions copy the factors computed above.
    UpdateConversions();
}

// Start and end are percentages of the chart area. With a left edge of 50, a width of 400 and
// positions 25 and 75, the axis runs from pixel 150 to 350. On a vertical axis PixelStart is the
// upper end. A depth axis counts from 0, and without a chart the length is zero.
void TChartAxis::CalcPixelRange()
{
    int base = 0, size = 0;
    if (chart_) {
        if (IsDepthAxis) {
            size = chart_->DepthWidth;
        } else if (horizontal_) {
            base = chart_->ChartRect.Left;
            size = chart_->ChartWidth;
        } else {
            base = chart_->ChartRect.Top;
            size = chart_->ChartHeight;
        }
    }
    PixelStart = base + static_cast<int>(Rnd(startPosition_ * 0.01 * size));
    PixelEnd = base + static_cast<int>(Rnd(endPosition_ * 0.01 * size));
    PixelSize = PixelEnd - PixelStart;
    PixelCentre = (PixelStart + PixelEnd) / 2;
    RecalcFactors();
}

void TChartAxis::AddAxisOffsets(int& minSide, int& maxSide) const
{
    // Sums in 64 bits and saturates, so that large offsets cannot overflow an int.
    const auto add = [](int& side, int offset) { side = SaturatedInt(std::int64_t{side} + offset); };
    // The sides name places on the screen and the offsets name ends of the range; inversion swaps
    // which end lies on which side.
    add(minSide, inverted_ ? maximumOffset_ : minimumOffset_);
    add(maxSide, inverted_ ? minimumOffset_ : maximumOffset_);
}

void TChartAxis::ApplyMarginsToRange(int left, int top, int right, int bottom)
{
    // These refer to the method's own parameters, so the additions below flow into the call to
    // ExtendRangeByPixels. The minimum normally lies at the left or at the bottom.
    int& minSide = horizontal_ ? left : bottom;
    int& maxSide = horizontal_ ? right : top;
    if (minimumOffset_ != 0 || maximumOffset_ != 0) AddAxisOffsets(minSide, maxSide);
    if (BreakSpace > 0) {
        // The break space belongs at the end holding the maximum, which is the minimum side once
        // the axis is inverted. A horizontal axis with margins of 5, a minimum offset of 10 and a
        // BreakSpace of 20 ends up with 15 on the left and 25 on the right.
        int& side = inverted_ ? minSide : maxSide;
        side = SaturatedInt(std::int64_t{side} + BreakSpace);
    }
    ExtendRangeByPixels(this, left, top, right, bottom);
    // Rounding is repeated because the extension has just moved the ends off their round values.
    RoundRange();
}

// Makes room by widening the value range. The pixel span is narrowed for a moment, the values at
// the old ends are read off under that scale, and they become the new range. For 0 to 100 over
// pixels 0 to 120 with margins of 10, the span becomes 10 to 110, pixel 0 reads -10 and pixel 120
// reads 110. Drawn over the full span again, 0 falls on pixel 10 and 100 on pixel 110.
void ExtendRangeByPixels(TChartAxis* axis, int left, int top, int right, int bottom)
{
    const int startMargin = axis->Horizontal() ? left : top;
    const int endMargin = axis->Horizontal() ? right : bottom;
    if (startMargin == 0 && endMargin == 0) return;
    const int oldStart = axis->PixelStart, oldEnd = axis->PixelEnd;
    // Margins of pointers read from files reach INT_MAX.
    axis->PixelStart = SaturatedInt(std::int64_t{oldStart} + startMargin);
    axis->PixelEnd = SaturatedInt(std::int64_t{oldEnd} - endMargin);
    axis->PixelSize = SaturatedInt(std::int64_t{axis->PixelEnd} - axis->PixelStart);
    const double atStart = axis->StandardPixelToValue(oldStart);
    const double atEnd = axis->StandardPixelToValue(oldEnd);
    // Restores the real pixel span, but not before both values have been read, as they depend on
    // the narrowed one.
    axis->CalcPixelRange();
    axis->CurMaximum = atStart;
    axis->CurMinimum = atEnd;
    // The upper end of a vertical axis reads the larger value, while the left end of a horizontal
    // one reads the smaller, and inversion reverses both. Sorting covers all four cases.
    if (axis->CurMinimum > axis->CurMaximum) std::swap(axis->CurMinimum, axis->CurMaximum);
    axis->RecalcFactors();
    if (TChartCustomAxes* subAxes = axis->PeekSubAxes())
        for (int i = 0; i < subAxes->Count(); ++i) {
            // Sub-axes take the widened values directly, leaving their set minimum and maximum as
            // they were, and then work out their own pixel span.
            TChartAxis* sub = subAxes->GetAxis(i);
            sub->CurMinimum = axis->CurMinimum;
            sub->CurMaximum = axis->CurMaximum;
            sub->RecalcFactors();
            sub->CalcPixelRange();
        }
}

void TChartAxis::RoundRange()
{
    // Without a pixel length or a range there is nothing to derive an increment from.
    if (PixelSize == 0 || RangeIsZero) return;
    double increment = 0;
    bool applied = false;
    if (maximumRound_ && (automatic_ || automaticMaximum_)) {
        increment = IncrementFromLabelWidths();
        if (increment != 0) {
            // Rounds outwards to a multiple of the increment: with 20, a maximum of 87 becomes 100
            // and a minimum of 13 becomes 0. Ends that are not automatic stay where they were put.
            CurMaximum = increment * std::ceil(CurMaximum / increment);
            applied = true;
        }
    }
    if (minimumRound_ && (automatic_ || automaticMinimum_)) {
        // Both ends share one increment when the maximum has already found it, so that they fall
        // on the same grid.
        if (increment == 0) increment = IncrementFromLabelWidths();
        if (increment != 0) {
            CurMinimum = increment * std::floor(CurMinimum / increment);
            applied = true;
        }
    }
    if (applied) RecalcFactors();
}

bool TChartAxis::ShowsDateTime() const
{
    // Series refer to the topmost axis, so a sub-axis asks on behalf of its outermost master. The
    // first active series with values on that axis decides.
    const TChartAxis* top = this;
    while (top->MasterAxis) top = top->MasterAxis;
    if (!chart_) return false;
    for (TCustomChartSeries* series : chart_->SeriesList()) {
        if (!series->Active()) continue;
        if (const TChartValueList* list = series->GetAxisValueList(top)) return list->DateTime();
    }
    return false;
}

// ---- conversions

void TChartAxis::SelectPositionCalculators()
{
    // Depth takes precedence over logarithmic, and logarithmic over the chart-wide fast setting.
    // Whoever changes one of these inputs directly must call this again.
    if (IsDepthAxis)
        calcKind_ = ckDepth;
    else if (logarithmic_)
        calcKind_ = ckLog;
    else if (chart_ && chart_->AxesList().FastCalculation())
        calcKind_ = ckFast;
    else
        calcKind_ = ckGuarded;
    UpdateConversions();
}

void TChartAxis::UpdateConversions()
{
    // For an empty range: a scale of 0 makes each distance 0, so values land on the centre pixel.
    auto centre = [this](TAxisConversion& c) {
        c.Origin = 0;
        c.Scale = 0;
        c.Base = PixelCentre;
        c.Sign = 1;
        c.Edge = PixelCentre;
    };
    auto set = [](TAxisConversion& c, double origin, double scale, double base, double sign, int edge) {
        c.Origin = origin;
        c.Scale = scale;
        c.Base = base;
        c.Sign = sign;
        c.Edge = edge;
    };
    switch (calcKind_) {
    case ckDepth:
        horiz_.Calc = &LinearFast;
        // Depth positions count from 0 and do not depend on orientation, so one conversion serves
        // both directions. When inverted, the maximum lies at 0 and the minimum at the far end.
        if (RangeIsZero)
            centre(horiz_);
        else if (inverted_)
            set(horiz_, CurMaximum, PixelsPerValue, 0, -1, 0);
        else
            set(horiz_, CurMinimum, PixelsPerValue, 0, 1, 0);
        vert_ = horiz_;
        break;
    case ckLog:
        // Edge is always the pixel of the minimum, as that is where values without a logarithm go.
        // On an inverted axis the formula starts from the maximum, so Edge is the end opposite
        // Base.
        horiz_.Calc = vert_.Calc = &LogScale;
        if (LogRange == 0) {
            centre(horiz_);
            centre(vert_);
        } else if (inverted_) {
            set(horiz_, LogMaximum, PixelsPerLogValue, PixelStart, -1, PixelEnd);
            set(vert_, LogMaximum, PixelsPerLogValue, PixelEnd, 1, PixelStart);
        } else {
            set(horiz_, LogMinimum, PixelsPerLogValue, PixelStart, 1, PixelStart);
            set(vert_, LogMinimum, PixelsPerLogValue, PixelEnd, -1, PixelEnd);
        }
        break;
    default:
        // Pixels grow downwards, so a vertical axis starts at PixelEnd and subtracts. For 0 to 100
        // over pixels 20 to 220 the scale is 2: the value 25 gives 220 - 50 = 170, or 20 + 50 = 70
        // when inverted.
        horiz_.Calc = vert_.Calc = calcKind_ == ckFast ? &LinearFast : &LinearGuarded;
        if (RangeIsZero) {
            centre(horiz_);
            centre(vert_);
        } else if (inverted_) {
            set(horiz_, CurMinimum, PixelsPerValue, PixelEnd, -1, 0);
            set(vert_, CurMinimum, PixelsPerValue, PixelStart, 1, 0);
        } else {
            set(horiz_, CurMinimum, PixelsPerValue, PixelStart, 1, 0);
            set(vert_, CurMinimum, PixelsPerValue, PixelEnd, -1, 0);
        }
        break;
    }
    // With a converter in force the ordinary conversions are kept aside in members, and the public
    // ones point to them. Those pointers lead into this axis, so they hold only while it exists at
    // the same address.
    if (converter_) {
        standardHoriz_ = horiz_;
        standardVert_ = vert_;
        standardHoriz_.Clamp = standardVert_.Clamp = &kNoClamp;
        const auto wrap = [this](TAxisConversion& c, const TAxisConversion& standard, bool horizontal) {
            c = standard;
            c.Calc = &Converted;
            c.Converter = converter_;
            c.Axis = this;
            c.Standard = &standard;
            c.Horizontal = horizontal;
        };
        wrap(horiz_, standardHoriz_, true);
        wrap(vert_, standardVert_, false);
    }
    // Copied last, so that the active conversion includes any converter wrapping.
    active_ = horizontal_ ? horiz_ : vert_;
}

void TChartAxis::AddConverter(const TAxisConverter* value)
{
    // Converters may be stacked, and the last in the list acts. The conversions are rebuilt only
    // when that one changes.
    converters_.Add(value, value);
    if (converter_ == *converters_.Last()) return;
    converter_ = *converters_.Last();
    UpdateConversions();
}

void TChartAxis::RemoveConverter(const TAxisConverter* value)
{
    converters_.Remove(value);
    // Removing the acting converter hands over to the last one remaining. With none left,
    // UpdateConversions skips its wrapping step.
    const TAxisConverter* acting = converters_.Empty() ? nullptr : *converters_.Last();
    if (converter_ == acting) return;
    converter_ = acting;
    UpdateConversions();
}

void TAxisConverter::ValuesToPixels(const TChartAxis& axis, const TAxisConversion& standard, bool horizontal,
                                    const double* values, int* pixels, std::size_t count) const
{
    // Goes through ValueToPixel for each value, so that arrays and single values give the same
    // pixels.
    for (std::size_t i = 0; i < count; ++i) pixels[i] = ValueToPixel(axis, standard, horizontal, values[i]);
}

void TChartAxis::CalcPosValues(const double* values, int* pixels, std::size_t count) const
{
    active_.Convert(values, pixels, count);
}

void TAxisConversion::Convert(const double* values, int* pixels, std::size_t count) const
{
    // A local copy: the loops below then keep the factors in registers.
    const TAxisConversion c = *this;
    // Recognising the formula once per array lets the loops below inline it. What remains, the
    // logarithmic one, goes through the function pointer for each value.
    if (c.Calc == &Converted) {
        c.Converter->ValuesToPixels(*c.Axis, *c.Standard, c.Horizontal, values, pixels, count);
        return;
    }
    if (c.Calc == &LinearFast) {
        for (std::size_t i = 0; i < count; ++i) pixels[i] = LinearFast(c, values[i]);
        return;
    }
    if (c.Calc == &LinearGuarded) {
        // The clamp flag is tested once for the whole array; without clamping both linear formulas
        // give the same result, so the faster loop serves.
        if (!*c.Clamp) {
            for (std::size_t i = 0; i < count; ++i) pixels[i] = LinearFast(c, values[i]);
            return;
        }
        for (std::size_t i = 0; i < count; ++i) pixels[i] = LinearGuarded(c, values[i]);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) pixels[i] = c.Calc(c, values[i]);
}

// The inverse of the ordinary conversion, taking no account of a converter. It works from the
// pixel and range fields directly, which ExtendRangeByPixels uses by changing the pixel fields
// before calling it.
double TChartAxis::StandardPixelToValue(int pixel) const
{
    if (logarithmic_) {
        // The two ends return the exact limits, because going through a logarithm and back could
        // miss them by a rounding error.
        if (pixel == PixelStart) return horizontal_ != inverted_ ? CurMinimum : CurMaximum;
        if (pixel == PixelEnd) return horizontal_ != inverted_ ? CurMaximum : CurMinimum;
        if (LogRange == 0 || PixelSize == 0) return CurMinimum;
        // The distance is a share of the logarithmic range: on a horizontal axis from 1 to 100
        // over 200 pixels, 100 pixels from the start is half of it and gives 10.
        const double c = static_cast<double>(inverted_ ? PixelEnd - pixel : pixel - PixelStart) * LogRange / PixelSize;
        return horizontal_ ? std::exp(LogMinimum + c) : std::exp(LogMaximum - c);
    }
    if (PixelSize < 1) return 0;
    // For a vertical axis from 0 to 100 over pixels 20 to 220, pixel 170 lies 150 pixels from the
    // top, which is 75 in value, and gives 100 - 75 = 25.
    const double b = static_cast<double>(inverted_ ? PixelEnd - pixel : pixel - PixelStart) * CurRange / PixelSize;
    return horizontal_ ? CurMinimum + b : CurMaximum - b;
}

int TChartAxis::PixelsBetween(double a, double b) const
{
    // The negated form also catches NaN.
    if (!(std::fabs(a - b) > 0)) return 0;
    // On a logarithmic axis a distance in value has no fixed length, as 1 to 10 is as long as 10
    // to 100, so both positions have to be converted.
    if (logarithmic_) return SaturatedPixel(static_cast<double>(ValueToPixel(a)) - ValueToPixel(b));
    if (CurRange == 0) return 0;
    return SaturatedPixel(std::nearbyint(std::fabs(a - b) * PixelsPerValue));
}

// ---- copies and names

void TChartAxis::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TChartAxis*>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    // A copy sets this axis' own values: as a sub-axis it does not pass them on to its master,
    // which keeps its own.
    TChartAxis* const master = std::exchange(MasterAxis, nullptr);
    // A guard rather than a plain statement, so that the master is restored even when a setter
    // throws.
    const TScopeGuard rejoin([&] { MasterAxis = master; });
    // The ends together and before the table, so that the ordering checks of their setters never
    // see a half-copied range.
    minimum_ = other->minimum_;
    maximum_ = other->maximum_;
    AssignPublishedPropertiesExcept(*this, const_cast<TChartAxis&>(*other), {"Minimum", "Maximum"});
    // The axis publishes its labels' settings as its own; these two it does not.
    labels_->SetPosition(other->labels_->Position());
    labels_->AutoText().Assign(&other->labels_->AutoText());
    items_->CopyFrom(*other->items_);
    IsDepthAxis = other->IsDepthAxis;
    // Needed once the depth flag has been copied directly, since that flag decides the formula.
    SelectPositionCalculators();
}

void TChartAxis::DefineProperties(TFiler& filer)
{
    TCollectionItem::DefineProperties(filer);
    // Written only for custom labels; automatic ones can be worked out again after loading.
    filer.DefineProperty(
        "Items", [this](TReader& reader) { items_->ReadCustom(reader); },
        [this](TWriter& writer) { items_->WriteCustom(writer); }, !items_->AutomaticLabels);
}

std::string TChartAxis::GetDisplayName() const
{
    // Tests the member instead of calling GetTitle, which would create a title just to find out a
    // name.
    if (title_ && !title_->Caption().empty()) return title_->Caption();
    return TCollectionItem::GetDisplayName();
}

// ---------------------------------------------------------------- depth axis

TChartDepthAxis::TChartDepthAxis(TCollection* collection) : TChartAxis(collection) { InitVisible(false); }

TChartDepthAxis::TChartDepthAxis(TCustomAxisPanel* chart) : TChartAxis(chart) { InitVisible(false); }

void TChartDepthAxis::DeclareProperties(TPropertyDeclarer<TChartDepthAxis>& p)
{
    p.Boolean("LabelsAsSeriesTitles", &TChartDepthAxis::LabelsAsSeriesTitles,
              &TChartDepthAxis::SetLabelsAsSeriesTitles).Default(true);
}

void TChartDepthAxis::SetInverted(bool value)
{
    // The own flag changes first. When the other depth axis calls back, it finds this one already
    // at the new value and the exchange ends there.
    TChartAxis::SetInverted(value);
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // Only the chart's own two depth axes are paired; any other gets no counterpart.
    TChartAxis* other = this == chart->DepthAxis() ? chart->DepthTopAxis()
                        : this == chart->DepthTopAxis() ? chart->DepthAxis() : nullptr;
    if (other && other->Inverted() != value) other->SetInverted(value);
}

// ---------------------------------------------------------------- lists

TChartCustomAxes::TChartCustomAxes(TPersistent* owner) : TCollection(TChartAxis::StaticClass(), owner) {}

TChartAxis* TChartCustomAxes::OwnerAxis() const { return dynamic_cast<TChartAxis*>(GetOwner()); }

// The owner is either an axis, for sub-axes, or the chart itself.
TCustomAxisPanel* TChartCustomAxes::Chart() const
{
    if (TChartAxis* axis = OwnerAxis()) return axis->ParentChart();
    return dynamic_cast<TCustomAxisPanel*>(GetOwner());
}

TChartAxis* TChartCustomAxes::AddAxis()
{
    auto* axis = static_cast<TChartAxis*>(Add());
    if (TChartAxis* master = OwnerAxis()) {
        // A new sub-axis takes orientation and side from its master and starts with its own line
        // hidden. The fields are written directly, so the conversions have to be selected again
        // below.
        axis->horizontal_ = master->horizontal_;
        axis->otherSide_ = master->otherSide_;
        axis->Axis()->SetVisible(false);
        axis->SelectPositionCalculators();
    }
    return axis;
}

void TChartCustomAxes::UpdateSubAxesRange(TChartAxis* axis)
{
    // Skips a sub-axis whose MasterAxis is not this axis, such as one that Assign has detached for
    // the moment.
    for (int i = 0; i < Count(); ++i)
        if (GetAxis(i)->MasterAxis == axis) GetAxis(i)->SetRange(axis->Minimum(), axis->Maximum());
}

int TChartAxes::IndexOf(const TChartAxis* axis) const
{
    auto it = std::find(items_.begin(), items_.end(), axis);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Forgets the pointer without destroying the axis; an axis that is not listed is ignored.
void TChartAxes::Remove(const TChartAxis* axis)
{
    auto it = std::find(items_.begin(), items_.end(), axis);
    if (it != items_.end()) items_.erase(it);
}

void TChartAxes::SetFastCalculation(bool value)
{
    fastCalculation_ = value;
    // The setting is built into each axis' choice of formula, so all listed axes must choose
    // again.
    for (TChartAxis* axis : items_) axis->SelectPositionCalculators();
}

void TChartAxes::SetAutomatic(bool value)
{
    for (TChartAxis* axis : items_) axis->SetAutomatic(value);
}

// ---------------------------------------------------------------- start-up

void RuRazaziAxisInitialization()
{
    AxisPixelClampLimit = 32767;
    for (const TClassInfo* info : {&TChartAxisTitle::StaticClass(), &TChartAxis::StaticClass(),
                                   &TChartDepthAxis::StaticClass(), &TChartCustomAxes::StaticClass(),
                                   &TChartAxisPen::StaticClass(), &TAxisGridPen::StaticClass(),
                                   &TTicks::StaticClass(), &TAxisBackShape::StaticClass()})
        RegisterClassForStreaming(*info);
}

// Lets hooks reserve pixels at the ends of their axis. The requests are summed and applied in one
// extension: two hooks asking for 10 and 5 at the start get 15 together. A second, separate
// extension would rescale the room already given to the first.
void AskAxisSizeHooks(const TChartAxes& axes)
{
    for (TChartAxis* axis : axes) {
        if (axis->SizeHooks.Empty()) continue;
        int start = 0, end = 0;
        axis->SizeHooks.ForEach([&](const TAxisSizeHook& hook) {
            // Zeroed for each hook, so one that sets nothing adds nothing and none sees the
            // figures of another.
            int s = 0, e = 0;
            hook(axis, s, e);
            start += s;
            end += e;
        });
        if (start == 0 && end == 0) continue;
        if (axis->Horizontal())
            ExtendRangeByPixels(axis, start, 0, end, 0);
        else
            ExtendRangeByPixels(axis, 0, start, 0, end);
    }
}
