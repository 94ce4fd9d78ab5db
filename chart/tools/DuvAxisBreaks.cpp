/*
 * Takes spans of values out of a chart axis and leaves a pixel gap where they were, by hooking
 * into the axis, its chart and its series. Sync brings the installed hooks in line with the tool's
 * axis and chart, so whatever changes either must end in it. Conversions start from the axis'
 * standard pixel and correct it by a shift read from table_, which PrepareTable builds before
 * drawing; when that table no longer fits, a local one serves the call. HookedRuns and DrawPoint
 * share the spans CollectSpans finds for one series. AdjustLabelValue leaves a value behind that
 * FilterAxisLabel uses once.
 */
#include "chart/tools/DuvAxisBreaks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ScopeGuard.h"

namespace {

int AxisBreaksStarts = 0;

// Bound on both sides of zero for the pixels the conversions return.
constexpr int kPixelLimit = 32767;
// Amplitudes of the two zig-zag styles, the flat start of the wave and the ticks' reach.
constexpr int kSmallAmplitude = 5, kLargeAmplitude = 15, kWaveStart = 10, kTickReach = 5;

// Takes 64 bits so that a pixel and a shift can be added without overflow before the sum is cut to
// the limit.
int ClampPixel(std::int64_t p) { return static_cast<int>(std::clamp<std::int64_t>(p, -kPixelLimit, kPixelLimit)); }

// Pixel length of a value span, on the axis' current factor; never through the axis' conversion,
// which is the tool's own while it is attached.
int SpanPixels(const TChartAxis& axis, double span)
{
    // The absolute value makes the length independent of direction; callers put the sign on
    // themselves.
    return SaturatedPixel(std::nearbyint(std::fabs(span) * axis.PixelsPerValue));
}

// The gap of a break next to pixel p: after it on a horizontal normal or vertical inverted axis.
bool GapAfter(const TChartAxis& axis) { return axis.Horizontal() != axis.Inverted(); }

// What a break takes off values at and beyond its end: E - S inside the range, E - Min for a
// break partly below the minimum, nothing for one wholly below.
double FullSpan(const TAxisBreak& item, double minimum)
{
    // With a minimum of 10, a break 20..50 takes off 30, a break 5..30 only the 20 above the
    // minimum, and a break 2..8 nothing.
    if (item.StartValue() > minimum) return item.EndValue() - item.StartValue();
    if (item.EndValue() > minimum) return item.EndValue() - minimum;
    return 0;
}

// The runs of indices whose value lies inside one of N spans (start < v < end), in one pass.
constexpr std::size_t kUnrolledSpans = 4;
template <std::size_t N>
void RunsInside(const double* v, int n, const double* startsIn, const double* endsIn,
                std::vector<std::pair<int, int>>& runs)
{
    // Local arrays of a fixed size let the compiler unroll the search and keep the limits at hand
    // while runs grows.
    double starts[N], ends[N];
    std::copy_n(startsIn, N, starts);
    std::copy_n(endsIn, N, ends);
    // A run opens or closes only where the flag changes from the point before.
    bool was = false;
    int first = 0;
    // Flags 0 1 1 0 1 give the runs (1, 2) and (4, 4), both ends included; the second is still
    // open when the loop ends and is closed after it.
    for (int i = 0; i < n; ++i) {
        const double x = v[i];
        bool inside = false;
        // Plain & and |= evaluate every comparison and so avoid branches. A value that is not a
        // number compares false and counts as outside.
        for (std::size_t j = 0; j < N; ++j) inside |= (starts[j] < x) & (x < ends[j]);
        if (inside == was) continue;
        if (inside)
            first = i;
        else
            runs.emplace_back(first, i - 1);
        was = inside;
    }
    if (was) runs.emplace_back(first, n - 1);
}

// The triangle wave's offset at t pixels from the band's start.
int WaveOffset(int t, int amplitude)
{
    // With amplitude 5 the offset is 0 up to t = 10, 5 at t = 15, 2 at t = 18 and 0 again at t =
    // 20.
    if (t <= kWaveStart || amplitude <= 0) return 0;
    const int phase = (t - kWaveStart) % (2 * amplitude);
    return phase <= amplitude ? phase : 2 * amplitude - phase;
}

}  // namespace

// ---------------------------------------------------------------- breaks

TAxisBreak::TAxisBreak(TCollection* collection) : TCollectionItem(collection) {}

void TAxisBreak::DeclareProperties(TPropertyDeclarer<TAxisBreak>& p)
{
    using B = TAxisBreak;
    p.Enum("AxisBreakStyle", &B::AxisBreakStyle, &B::SetAxisBreakStyle).Default(tabZigZag);
    p.Boolean("Enabled", &B::Enabled, &B::SetEnabled).Default(true);
    // Written even at 0, as files of the original program have them.
    p.Float("EndValue", &B::EndValue, &B::SetEndValue).Stored([](B&) { return true; });
    p.Float("StartValue", &B::StartValue, &B::SetStartValue).Stored([](B&) { return true; });
}

TAxisBreaks::TAxisBreaks(TAxisBreaksTool* tool) : TCollection(TAxisBreak::StaticClass(), tool)
{
    // The callback holds a bare pointer to the tool, so the tool's destructor clears it before the
    // collection goes.
    OnUpdate = [tool](TCollection*, TCollectionItem*) { tool->RequestRepaint(); };
}

void TAxisBreaks::Update(TCollectionItem* item)
{
    // Raised before the base class handles the update, so that anything it sets off already sees
    // the prepared table as out of date.
    ++version_;
    TCollection::Update(item);
}

TAxisBreak* TAxisBreaks::AddBreak(double startValue, double endValue)
{
    // Groups the new item and its two values into one update; the guard closes it even when a
    // setter throws.
    BeginUpdate();
    const TScopeGuard end([this] { EndUpdate(); });
    auto* item = static_cast<TAxisBreak*>(Add());
    item->SetStartValue(startValue);
    item->SetEndValue(endValue);
    return item;
}

// Returns the outline of the band: one side from start to end, then the other side, gap pixels
// across, back to the start. With edge 100, gap 5, amplitude 15 and 0 to 40 along, the wave turns
// at 0, 10, 25 and 40; the first side lies at 100, 100, 115, 100 and the way back at 105, 120,
// 105, 105.
TPointArray ZigZagBand(bool horizontalAxis, int edge, int gap, int from, int to, int amplitude)
{
    // Positions along the band where the wave turns, from its start to its end.
    const int length = std::abs(to - from);
    const int direction = to >= from ? 1 : -1;
    std::vector<int> turns{0};
    // Without an amplitude the step is the whole length, so at most one turn is added. The loop is
    // entered only when length exceeds kWaveStart, so that step cannot be zero.
    for (int t = kWaveStart; t < length; t += amplitude > 0 ? amplitude : length) turns.push_back(t);
    // Adds the end only when the wave does not turn exactly there, which avoids a doubled point;
    // for a length of 0 the single turn at 0 is enough.
    if (turns.back() != length) turns.push_back(length);
    const auto at = [&](int t, int side) {
        const int across = edge + side + WaveOffset(t, amplitude);
        const int along = from + direction * t;
        return horizontalAxis ? TPoint{across, along} : TPoint{along, across};
    };
    TPointArray points;
    points.reserve(turns.size() * 2);
    for (int t : turns) points.push_back(at(t, 0));
    // Running backwards keeps the outline from crossing itself.
    for (auto it = turns.rbegin(); it != turns.rend(); ++it) points.push_back(at(*it, gap));
    return points;
}

// ---------------------------------------------------------------- the tool

TAxisBreaksTool::TAxisBreaksTool(TComponent* owner)
    : TDuvCustomToolAxis(owner), breaks_(std::make_unique<TAxisBreaks>(this))
{
    Pen().SetEndStyle(esFlat);
}

TAxisBreaksTool::~TAxisBreaksTool()
{
    // Leaving the chart here takes the hooks off while the members they use still exist.
    SetParentChart(nullptr);
    // Destroying the items may still update the collection, which must not call back into a tool
    // that is going away.
    breaks_->OnUpdate = nullptr;
}

void TAxisBreaksTool::DeclareProperties(TPropertyDeclarer<TAxisBreaksTool>& p)
{
    using T = TAxisBreaksTool;
    using E = TCustomChartElement;
    p.Collection("Breaks", &T::Breaks);
    p.Object("Brush", &E::Brush, &E::SetBrush);
    p.Integer("GapSize", &T::GapSize, &T::SetGapSize).Default(5);
    p.Object("Pen", &E::Pen, &E::SetPen);
    // Stored answers true whatever the value, as it does for the two ends of a break.
    p.Float("ScaleAdjustment", &T::ScaleAdjustment, &T::SetScaleAdjustment).Stored([](T&) { return true; });
}

std::string TAxisBreaksTool::GetDescription() const { return DuvMsgToolAxisBreaks; }
std::string TAxisBreaksTool::GetSummary() const { return DuvMsgToolAxisBreaksSummary; }

void TAxisBreaksTool::Assign(const TPersistent* source)
{
    TDuvCustomToolAxis::Assign(source);
    // The base class may have changed the axis or the chart, so the hooks are compared with them
    // again.
    Sync();
}

void TAxisBreaksTool::SetAxis(TChartAxis* value)
{
    TDuvCustomToolAxis::SetAxis(value);
    // Must follow the base call, as Sync reads the new axis through Axis().
    Sync();
}

void TAxisBreaksTool::SetParentChart(TCustomAxisPanel* value)
{
    // Leaving a chart takes the pieces off its axis while that axis is still the tool's.
    if (value != ParentChart()) Release();
    // From here on ParentChart() gives the new chart, which is the one Sync hooks. Setting the
    // same chart again skips Release and leaves hooks that still match in place.
    TDuvCustomToolAxis::SetParentChart(value);
    Sync();
}

// With no axis given, everything is let go, the chart's hooks too. With an axis, only the pieces
// on it are removed, and only if it is the one they were installed on.
void TAxisBreaksTool::ForgetAxis(const TChartAxis* axis)
{
    if (!axis) {
        Release();
        return;
    }
    if (axis == installedAxis_) RemoveFromAxis();
}

void TAxisBreaksTool::Sync()
{
    // An axis counts only while it belongs to the tool's own chart. If the axis is set first and
    // the chart later, nothing is installed until SetParentChart runs Sync and the two agree.
    TChartAxis* axis = Axis() && Axis()->ParentChart() == ParentChart() ? Axis() : nullptr;
    // Comparing with what is installed makes repeated calls harmless: hooks are neither added
    // twice nor taken off and put back.
    if (axis != installedAxis_) {
        RemoveFromAxis();
        if (axis) InstallOnAxis(axis);
    }
    if (ParentChart() != hookedChart_) {
        UnhookChart();
        if (ParentChart()) HookChart(ParentChart());
    }
}

void TAxisBreaksTool::Release()
{
    // Both steps return early or find empty lists when nothing is installed, so Release may be
    // called at any time.
    RemoveFromAxis();
    UnhookChart();
}

void TAxisBreaksTool::InstallOnAxis(TChartAxis* axis)
{
    // The hooks below are keyed by this and capture it as a bare pointer, so each one added here
    // needs its counterpart in RemoveFromAxis.
    installedAxis_ = axis;
    axis->RangeHooks.Add(this, [this](TChartAxis* a) { return RangeReduction(a); });
    axis->DrawLineHooks.Add(this, [this](TChartAxis* a, int from, int to) { DrawLine(a, from, to); });
    axis->LabelValueHooks.Add(this, [this](TChartAxis* a, double& value, bool& skip) { AdjustLabelValue(a, value, skip); });
    axis->AddConverter(this);
    axis->Items().IgnoreRange = true;
    // Series that come later get no filter until the axis is set again.
    TCustomAxisPanel* chart = axis->ParentChart();
    if (!chart) return;
    const TSeriesOnGetMarkText filter(this, &TAxisBreaksTool::FilterMarkText);
    for (TCustomChartSeries* each : chart->SeriesList()) {
        auto* series = dynamic_cast<TChartSeries*>(each);
        if (!series) continue;
        series->MarkTextHooks.Add(this, filter);
        filtered_.emplace_back(this);
        filtered_.back() = series;
    }
}

void TAxisBreaksTool::RemoveFromAxis()
{
    // Done before the test for an axis, so the filters come off in any case. A reference that no
    // longer gives a series is passed over.
    for (TComponentRef<TChartSeries>& series : filtered_)
        if (TChartSeries* alive = series.Get()) alive->MarkTextHooks.Remove(this);
    filtered_.clear();
    TChartAxis* axis = installedAxis_;
    if (!axis) return;
    // Cleared before the pieces come off, so that a call back into the tool from the steps below
    // finds no axis installed.
    installedAxis_ = nullptr;
    axis->RangeHooks.Remove(this);
    axis->DrawLineHooks.Remove(this);
    axis->LabelValueHooks.Remove(this);
    axis->RemoveConverter(this);
    axis->Items().IgnoreRange = false;
    // RangeReduction, which normally sets this space, no longer runs for the axis, so its last
    // value would otherwise stay.
    axis->BreakSpace = 0;
    axis->Repaint();
}

void TAxisBreaksTool::HookChart(TCustomAxisPanel* chart)
{
    hookedChart_ = chart;
    chart->AxisLabelHooks.Add(this, [this](TChartAxis* axis, TCustomChartSeries* series, int index, std::string& text) {
        FilterAxisLabel(axis, series, index, text);
    });
    // The scroll hook exists only on a TCustomChart; on another panel the tool works without
    // adjusting scrolls.
    if (auto* full = dynamic_cast<TCustomChart*>(chart))
        full->AllowScrollHooks.Add(this, [this](TChartAxis* axis, double& minimum, double& maximum, bool& allow) {
            AdjustScroll(axis, minimum, maximum, allow);
        });
    // The key is the address of the TDrawPointHook part, which can differ from that of the tool
    // itself, so removal has to use the same cast.
    chart->DrawPointHooks.Add(static_cast<TDrawPointHook*>(this), this);
}

void TAxisBreaksTool::UnhookChart()
{
    TCustomAxisPanel* chart = hookedChart_;
    if (!chart) return;
    hookedChart_ = nullptr;
    chart->AxisLabelHooks.Remove(this);
    if (auto* full = dynamic_cast<TCustomChart*>(chart)) full->AllowScrollHooks.Remove(this);
    chart->DrawPointHooks.Remove(static_cast<TDrawPointHook*>(this));
    // Catches a key that differs between adding and removing, which would leave a hook pointing at
    // this tool.
    assert(!chart->AxisLabelHooks.Contains(this) && !chart->DrawPointHooks.Contains(static_cast<TDrawPointHook*>(this)));
}

// Asks only for an active tool with at least one break. Whether a single break has an effect is
// tested in the loops with Effective().
[[gnu::always_inline]] inline bool TAxisBreaksTool::Working() const { return Active() && breaks_->Count() > 0; }

[[gnu::always_inline]] inline bool TAxisBreaksTool::ShiftsOn(const TChartAxis& axis, bool horizontal) const
{
    // A conversion asked for the other direction than the axis' own is left unshifted.
    return Working() && horizontal == axis.Horizontal();
}

// ---------------------------------------------------------------- conversions

double TAxisBreaksTool::RangeReduction(TChartAxis* axis) const
{
    // The space is reset here as well, or an axis whose tool was switched off would keep the room
    // of its former gaps.
    if (!Working()) {
        axis->BreakSpace = 0;
        return 0;
    }
    double taken = 0;
    int count = 0;
    for (int i = 0; i < breaks_->Count(); ++i) {
        const TAxisBreak& item = *breaks_->Break(i);
        // Only breaks strictly inside the range shorten it. On an axis 0..100 with breaks 20..50
        // and 60..70 and a gap of 5, the result is 40 and BreakSpace is 10; a break that starts at
        // 0 or ends at 100 adds to neither.
        if (!item.Effective() || !(axis->Minimum() < item.StartValue() && item.EndValue() < axis->Maximum())) continue;
        taken += item.EndValue() - item.StartValue();
        ++count;
    }
    // Multiplied in 64 bits and then capped, as many breaks with a large gap could overflow an
    // int.
    axis->BreakSpace = static_cast<int>(std::min<std::int64_t>(std::int64_t{count} * Gap(), INT_MAX));
    return taken;
}

void TAxisBreaksTool::BuildTable(const TChartAxis& axis, TBreakTable& table) const
{
    // The vectors are cleared and not replaced, so table_ keeps its memory from one drawing to the
    // next.
    table.Entries.clear();
    table.Passed.clear();
    table.Starts.clear();
    table.After.clear();
    const double minimum = axis.Minimum();
    const std::int64_t sign = axis.Inverted() ? -1 : 1;
    for (int i = 0; i < breaks_->Count(); ++i) {
        const TAxisBreak& item = *breaks_->Break(i);
        if (!item.Effective()) continue;
        const double full = FullSpan(item, minimum);
        // Full is the shift for values at or past the end: the pixels of the span less the gap
        // that stays visible. At 2 pixels per value a span of 30 with a gap of 5 gives 60 - 5 =
        // 55. A span narrower than the gap gives a negative shift, which moves the values apart. A
        // span of zero gets no shift at all, not even the gap.
        table.Entries.push_back({item.StartValue(), item.EndValue(),
                                 std::fabs(full) > 0 ? sign * (SpanPixels(axis, full) - Gap()) : 0,
                                 item.StartValue() > minimum || item.EndValue() > minimum});
    }
    // The shift is a sum, so the order of the breaks does not change it.
    std::stable_sort(table.Entries.begin(), table.Entries.end(),
                     [](const TBreakTable::TEntry& a, const TBreakTable::TEntry& b) { return a.Start < b.Start; });
    table.Disjoint = true;
    // Passed holds the sum of the shifts before a break, After the sum including it. Shifts of 55
    // and 20 give 0 and 55 for Passed, 55 and 75 for After.
    std::int64_t passed = 0;
    // The furthest end so far. Breaks 10..20 and 20..30 still count as disjoint, since the second
    // starts where the first stops; 10..30 and 20..25 do not.
    double reach = -HUGE_VAL;
    for (const TBreakTable::TEntry& e : table.Entries) {
        // A value past a later start is at or past the end of every earlier break.
        if (!(e.Start >= reach)) table.Disjoint = false;
        reach = std::max({reach, e.Start, e.End});
        table.Passed.push_back(passed);
        passed += e.Full;
        table.Starts.push_back(e.Start);
        table.After.push_back(passed);
    }
    // What the shifts were computed from. TableFits compares each of these, so a new input to the
    // shifts has to be stored here and compared there.
    table.Axis = &axis;
    table.Minimum = minimum;
    table.PerValue = axis.PixelsPerValue;
    table.Inverted = axis.Inverted();
    table.Gap = Gap();
    table.Version = breaks_->Version();
}

// Both run for every value converted: kept in line.
[[gnu::always_inline]] inline bool TAxisBreaksTool::TableFits(const TBreakTable& table, const TChartAxis& axis) const
{
    // During a grouped update the breaks can change before the version moves, so no prepared table
    // is accepted until the update has closed.
    return table.Axis == &axis && table.Version == breaks_->Version() && breaks_->UpdateCount() == 0 &&
           table.Minimum == axis.Minimum() && table.PerValue == axis.PixelsPerValue &&
           table.Inverted == axis.Inverted() && table.Gap == Gap();
}

// Gives the signed shift of a value, not yet clamped: nothing up to and including a break's start,
// a part of it inside, all of it from the end on. A value that is not a number lies past no start
// and gets 0.
[[gnu::always_inline]] inline std::int64_t TAxisBreaksTool::ShiftOf(const TBreakTable& table, double value)
{
    // Inside a break the shift grows with the value, so the whole inside lands on the far edge of
    // the gap. At 2 pixels per value, start 20 and gap 5, the value 30 is shifted by 20 - 5 = 15
    // and lands 5 pixels past the start, where the end of the break lands too.
    const auto inside = [&](const TBreakTable::TEntry& e) -> std::int64_t {
        if (!e.Partial) return 0;
        const std::int64_t sign = table.Inverted ? -1 : 1;
        return sign * (SaturatedPixel(std::nearbyint((value - e.Start) * table.PerValue)) - table.Gap);
    };
    const auto& entries = table.Entries;
    if (table.Disjoint) {
        // The breaks that start below the value: all but the last are passed. A count without
        // branches, as a chart has few breaks and the values come in any order.
        std::size_t k = 0;
        if (entries.size() <= 16)
            for (const TBreakTable::TEntry& e : entries) k += e.Start < value;
        else
            k = static_cast<std::size_t>(std::lower_bound(entries.begin(), entries.end(), value,
                                                          [](const TBreakTable::TEntry& e, double v) { return e.Start < v; }) -
                                         entries.begin());
        // The value is at or below the first start, so there is no break before it to look up.
        if (k == 0) return 0;
        const TBreakTable::TEntry& last = entries[k - 1];
        return table.Passed[k - 1] + (value >= last.End ? last.Full : inside(last));
    }
    // Overlapping breaks each add their own part, so every entry has to be looked at.
    std::int64_t shift = 0;
    for (const TBreakTable::TEntry& e : entries) {
        if (!(e.Start < value)) continue;
        shift += value >= e.End ? e.Full : inside(e);
    }
    return shift;
}

void TAxisBreaksTool::PrepareTable()
{
    // Built ahead because the conversions are const: they read table_ but never refresh it, and
    // would build a local table on every call if it did not fit.
    if (installedAxis_ && Working()) BuildTable(*installedAxis_, table_);
}

int TAxisBreaksTool::PixelShift(const TChartAxis& axis, double value) const
{
    TBreakTable local;
    const TBreakTable* table = &table_;
    if (!TableFits(table_, axis)) {
        BuildTable(axis, local);
        table = &local;
    }
    // The sum over many breaks is kept in 64 bits and can exceed an int.
    return static_cast<int>(std::clamp<std::int64_t>(ShiftOf(*table, value), INT_MIN, INT_MAX));
}

int TAxisBreaksTool::ValueToPixel(const TChartAxis& axis, const TAxisConversion& standard, bool horizontal,
                                  double value) const
{
    // Runs for every point a series draws one at a time: the prepared table is read in line.
    const std::int64_t p = standard(value);
    // Even a pixel without a shift is clamped, so results keep to the same bounds whether or not
    // breaks apply.
    if (horizontal != axis.Horizontal() || !Working()) return ClampPixel(p);
    std::int64_t shift;
    if (TableFits(table_, axis)) {
        shift = ShiftOf(table_, value);
        // The same bounds as in PixelShift, so both branches give the same pixel.
        shift = shift < INT_MIN ? INT_MIN : shift > INT_MAX ? INT_MAX : shift;
    } else {
        shift = PixelShift(axis, value);
    }
    // Horizontal pixels grow with the value and vertical ones shrink, so the same shift is
    // subtracted on one and added on the other. An inverted axis is already covered by the sign in
    // the table.
    return ClampPixel(horizontal ? p - shift : p + shift);
}

void TAxisBreaksTool::ValuesToPixels(const TChartAxis& axis, const TAxisConversion& standard, bool horizontal,
                                     const double* values, int* pixels, std::size_t count) const
{
    // Fills pixels with the standard positions first; the rest of the method corrects them in
    // place.
    standard.Convert(values, pixels, count);
    if (!ShiftsOn(axis, horizontal)) {
        for (std::size_t i = 0; i < count; ++i) pixels[i] = ClampPixel(pixels[i]);
        return;
    }
    TBreakTable local;
    const TBreakTable* table = &table_;
    if (!TableFits(table_, axis)) {
        BuildTable(axis, local);
        table = &local;
    }
    const std::int64_t direction = horizontal ? -1 : 1;
    if (table->Disjoint) {
        // A chart has a few breaks: their count fixed at compile time unrolls the search.
        switch (table->Starts.size()) {
            case 1: ShiftDisjoint<1>(*table, direction, values, pixels, count); return;
            case 2: ShiftDisjoint<2>(*table, direction, values, pixels, count); return;
            case 3: ShiftDisjoint<3>(*table, direction, values, pixels, count); return;
            case 4: ShiftDisjoint<4>(*table, direction, values, pixels, count); return;
            // No breaks, or five and more, go on to the general loop below, as overlapping ones
            // do.
            default: break;
        }
    }
    // The shift clamped as one value's conversion clamps it, so that both give the same pixels.
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = ClampPixel(pixels[i] + direction * std::clamp<std::int64_t>(ShiftOf(*table, values[i]), INT_MIN, INT_MAX));
}

template <std::size_t N>
void TAxisBreaksTool::ShiftDisjoint(const TBreakTable& table, std::int64_t direction, const double* values,
                                    int* pixels, std::size_t count)
{
    // Gives what ShiftOf gives for disjoint breaks. Slot k holds what follows the k-th start:
    // the end of that break and the shift of values at or past it, already turned and clamped
    // for this direction; slot 0, before every start, ends at -inf and shifts nothing. Most
    // values lie outside every break and take the first branch.
    double starts[N], ends[N + 1];
    std::int64_t shifts[N + 1];
    ends[0] = -HUGE_VAL;
    shifts[0] = 0;
    for (std::size_t k = 0; k < N; ++k) {
        starts[k] = table.Starts[k];
        ends[k + 1] = table.Entries[k].End;
        // Clamped before it is added, in the same way as for a single value, or the two
        // conversions could differ for extreme shifts.
        shifts[k + 1] = direction * std::clamp<std::int64_t>(table.After[k], INT_MIN, INT_MAX);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double v = values[i];
        std::size_t k = 0;
        // The starts are sorted, so the count of those below v is also its slot. With breaks
        // 20..50 and 60..70, the value 55 gets slot 1, is past 50 and takes the first shift; 65
        // gets slot 2, is short of 70 and goes to ShiftOf.
        for (std::size_t j = 0; j < N; ++j) k += starts[j] < v;
        if (v >= ends[k]) {
            pixels[i] = ClampPixel(pixels[i] + shifts[k]);
            continue;
        }
        // Inside a break, or not a number (no start below it: no shift).
        pixels[i] = ClampPixel(pixels[i] + direction * std::clamp<std::int64_t>(ShiftOf(table, v), INT_MIN, INT_MAX));
    }
}

double TAxisBreaksTool::PixelToValue(const TChartAxis& axis, int pixel) const
{
    double v = axis.StandardPixelToValue(pixel);
    if (!Working()) return v;
    const bool after = GapAfter(axis);
    double sum = 0;
    int visited = 0, skipped = 0;
    // Goes through the breaks in the order of the collection and stops at the first one starting
    // at or beyond v, so it relies on ascending starts. BuildTable sorts its own copy and does
    // not.
    for (int i = 0; i < breaks_->Count(); ++i) {
        const TAxisBreak& item = *breaks_->Break(i);
        if (!item.Effective()) continue;
        ++visited;
        // A break wholly at or below the minimum takes no room on the visible axis, so its gap
        // must not be counted in k.
        if (item.EndValue() <= axis.Minimum()) {
            ++skipped;
            continue;
        }
        if (item.StartValue() >= v) break;
        sum += item.EndValue() - item.StartValue();
        // Converted through the axis and so through this tool, which means that the shifts of
        // earlier breaks are already in p.
        const int p = axis.ValueToPixel(item.StartValue());
        const int k = visited - skipped;
        // With value 0 at pixel 0, 2 pixels per value, a break 20..50 and a gap of 5, pixel 60
        // lies past the gap at 40..45: it becomes pixel 55, or 27.5, plus 30, which is 57.5. Pixel
        // 42 lies in the gap and keeps its standard value 21.
        if (after) {
            if (p + Gap() >= pixel) break;
            v = axis.StandardPixelToValue(ClampPixel(std::int64_t{pixel} - std::int64_t{k} * Gap())) + sum;
        } else if (p - Gap() > pixel) {
            // Beyond the gap the values are larger by what the breaks took out, on this side too.
            v = axis.StandardPixelToValue(ClampPixel(std::int64_t{pixel} + std::int64_t{k} * Gap())) + sum;
        }
    }
    return v;
}

std::vector<std::pair<int, int>> TAxisBreaksTool::Gaps() const
{
    std::vector<std::pair<int, int>> gaps;
    const TChartAxis* axis = installedAxis_;
    if (!axis || !Working()) return gaps;
    for (int i = 0; i < breaks_->Count(); ++i) {
        const TAxisBreak& item = *breaks_->Break(i);
        // Only the start decides: a break that starts below the minimum shows no gap, even if it
        // ends inside the range.
        if (!item.Effective() || item.StartValue() < axis->Minimum() || item.StartValue() > axis->Maximum()) continue;
        const int p = axis->ValueToPixel(item.StartValue());
        // The lower pixel comes first on either side: with the start at pixel 40 and a gap of 5
        // the pair is 40, 45 or 35, 40.
        gaps.push_back(GapAfter(*axis) ? std::pair{p, p + Gap()} : std::pair{p - Gap(), p});
    }
    return gaps;
}

// ---------------------------------------------------------------- axis hooks

void TAxisBreaksTool::DrawLine(TChartAxis* axis, int from, int to)
{
    std::vector<std::pair<int, int>> gaps = Gaps();
    std::sort(gaps.begin(), gaps.end());
    int at = from;
    for (const auto& [first, last] : gaps) {
        if (first > at) axis->PaintAxisLine(at, std::min(first, to));
        // Never moves back, so a gap lying inside an earlier one does not reopen the line.
        at = std::max(at, last);
        if (at >= to) return;
    }
    axis->PaintAxisLine(at, to);
}

void TAxisBreaksTool::AdjustLabelValue(TChartAxis* axis, double& value, bool&)
{
    // Cleared first, so that an early return leaves no value of an earlier label for
    // FilterAxisLabel.
    labelPending_ = false;
    if (!Active() || value > axis->Maximum()) return;
    // Breaks below the value are passed by; the first one beyond it ends the scan.
    for (int i = 0; i < breaks_->Count(); ++i) {
        const TAxisBreak& item = *breaks_->Break(i);
        if (item.StartValue() >= value) break;
        if (item.Effective() && value < item.EndValue() && item.StartValue() > axis->Minimum()) {
            // A label inside a break is moved to its start, the last value before the gap. For a
            // break 20..50 the value 30 becomes 20, while 50 stays as it is.
            value = item.StartValue();
            break;
        }
    }
    // Records the value after the move, which is what FilterAxisLabel then tests.
    labelValue_ = value;
    labelPending_ = true;
}

void TAxisBreaksTool::FilterAxisLabel(TChartAxis* axis, TCustomChartSeries* series, int index, std::string& text)
{
    // Only the text that follows a recorded value, with no series and index -1, is taken for that
    // label; the flag is used up by whichever text comes next.
    const bool valueLabel = labelPending_ && series == nullptr && index == -1;
    labelPending_ = false;
    if (!valueLabel || !Active() || axis != installedAxis_ || text.empty()) return;
    for (int i = 0; i < breaks_->Count(); ++i) {
        const TAxisBreak& item = *breaks_->Break(i);
        // The start is left out and the end included: a label moved to the start keeps its text,
        // while one exactly at the end, on the far edge of the gap, loses it.
        if (item.Effective() && item.StartValue() < labelValue_ && labelValue_ <= item.EndValue()) {
            text.clear();
            return;
        }
    }
}

void TAxisBreaksTool::FilterMarkText(TChartSeries* sender, int index, std::string& text)
{
    if (!Active() || !sender || index < 0 || !installedAxis_) return;
    // The value along the broken axis, as the point drawing reads it.
    const TChartValueList* list = installedAxis_->Horizontal() ? sender->XValues() : sender->YValues();
    // The list can be shorter than the index asked for, in which case the text stays.
    if (!list || index >= list->Count()) return;
    const double value = list->GetValueAt(index);
    for (int i = 0; i < breaks_->Count(); ++i) {
        const TAxisBreak& item = *breaks_->Break(i);
        // Both ends count here, unlike in DrawPoint: a point exactly on the edge of a break is
        // drawn as usual but has no mark text.
        if (item.Effective() && item.StartValue() <= value && value <= item.EndValue()) {
            text.clear();
            return;
        }
    }
}

void TAxisBreaksTool::AdjustScroll(TChartAxis* axis, double& minimum, double& maximum, bool& allow)
{
    if (!Active() || !allow || axis != installedAxis_) return;
    // The direction is taken from the minimum alone and decides on which side of a break a limit
    // is put.
    const bool up = minimum > axis->Minimum();
    for (int i = 0; i < breaks_->Count(); ++i) {
        const TAxisBreak& item = *breaks_->Break(i);
        if (!item.Enabled()) continue;
        const double s = item.StartValue(), e = item.EndValue();
        // With a break 20..50 and an adjustment of 1, a limit that would land on 30 goes to 51
        // when scrolling up and to 19 when scrolling down.
        const double edge = up ? e + scaleAdjustment_ : s - scaleAdjustment_;
        if (s < minimum && minimum < e && axis->MinimumOffset() != 0) minimum = edge;
        if (s < maximum && maximum < e && axis->MaximumOffset() != 0) maximum = edge;
    }
}

// ---------------------------------------------------------------- points

void TAxisBreaksTool::CollectSpans(TCustomChartSeries* each)
{
    spans_.clear();
    // Set before the early return below, so that a series without spans is remembered too and
    // DrawPoint does not search again for each of its points.
    spansSeries_ = each;
    auto* series = dynamic_cast<TChartSeries*>(each);
    TCustomAxisPanel* chart = ParentChart();
    if (!series || !chart || !chart->Tools()) return;
    // Every active breaks tool of the chart counts, as the point drawing visits them all.
    for (int t = 0; t < chart->Tools()->Count(); ++t) {
        const auto* tool = dynamic_cast<const TAxisBreaksTool*>(chart->Tools()->GetTool(t));
        if (!tool || !tool->Working() || !tool->Axis()) continue;
        // The list follows the axis of the tool being visited, so one series can have spans over
        // its X and its Y values at once.
        const TChartValueList* list = tool->Axis()->Horizontal() ? series->XValues() : series->YValues();
        if (!list) continue;
        for (int i = 0; i < tool->breaks_->Count(); ++i)
            if (const TAxisBreak& item = *tool->breaks_->Break(i); item.Effective())
                spans_.push_back({tool, list, item.StartValue(), item.EndValue()});
    }
}

void TAxisBreaksTool::HookedRuns(TCustomChartSeries* series, std::vector<std::pair<int, int>>& runs)
{
    CollectSpans(series);
    if (spans_.empty()) return;
    const int count = series->PointCount();
    const TChartValueList* list = spans_.front().List;
    const bool oneList = std::all_of(spans_.begin(), spans_.end(), [list](const TPointSpan& s) { return s.List == list; });
    if (oneList && spans_.size() <= kUnrolledSpans) {
        // The usual chart: one tool on one axis, a few breaks; one pass finds the runs.
        double starts[kUnrolledSpans], ends[kUnrolledSpans];
        for (std::size_t k = 0; k < spans_.size(); ++k) {
            starts[k] = spans_[k].Start;
            ends[k] = spans_[k].End;
        }
        // The value list and the series may differ in length, so only indices present in both are
        // read.
        const int n = std::min(count, list->Count());
        switch (spans_.size()) {
            case 1: RunsInside<1>(list->Values(), n, starts, ends, runs); return;
            case 2: RunsInside<2>(list->Values(), n, starts, ends, runs); return;
            case 3: RunsInside<3>(list->Values(), n, starts, ends, runs); return;
            default: RunsInside<4>(list->Values(), n, starts, ends, runs); return;
        }
    }
    // A flag per point, span by span over the value arrays, then the runs of flagged points.
    std::vector<unsigned char>& inside = insideScratch_;
    // Refilled with zeros for each series, as the buffer still holds the flags of the one before;
    // a negative count is taken as none.
    inside.assign(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (const TPointSpan& s : spans_) {
        const double* v = s.List->Values();
        const int n = std::min(count, s.List->Count());
        const double start = s.Start, end = s.End;
        unsigned char* flags = inside.data();
        // Combined with |=, so a point inside several spans is flagged once and a later span does
        // not clear it.
        for (int i = 0; i < n; ++i) flags[i] |= static_cast<unsigned char>((start < v[i]) & (v[i] < end));
    }
    // Runs start and end where the flag changes.
    const unsigned char* flags = inside.data();
    int n = 0;
    while (n < count) {
        // The flags are only 0 or 1, so searching for the one and then the other finds both ends:
        // 0 1 1 0 gives first 1, last 2, and the search goes on at 3.
        const unsigned char* at = std::find(flags + n, flags + count, 1);
        if (at == flags + count) break;
        const int first = static_cast<int>(at - flags);
        const int last = static_cast<int>(std::find(at, flags + count, 0) - flags) - 1;
        runs.emplace_back(first, last);
        n = last + 1;
    }
}

void TAxisBreaksTool::DrawPoint(TCustomChartSeries* each, int index)
{
    // The series asked for its runs just before; the spans found then serve each of its points.
    if (each != spansSeries_) CollectSpans(each);
    // The first span that contains the value draws the point and ends the search, so it is drawn
    // once even where breaks overlap.
    for (const TPointSpan& s : spans_) {
        if (index >= s.List->Count()) continue;
        const double v = s.List->Values()[index];
        if (s.Start < v && v < s.End) {
            // Spans are found only for a TChartSeries.
            static_cast<TChartSeries*>(each)->DrawPointShape(index, s.Tool->Gap(), s.Start, s.End, s.Tool->Axis());
            return;
        }
    }
    if (auto* series = dynamic_cast<TChartSeries*>(each)) series->DrawPoint(index);
}

// ---------------------------------------------------------------- gap marks

void TAxisBreaksTool::HandleChartEvent(TChartEventCode code)
{
    // The axes have their scale by now; the spans are found again for each drawing.
    if (code == TChartEventCode::BeforeDrawAxes || code == TChartEventCode::BeforeDrawSeries) PrepareTable();
    // Forgetting the series makes the next DrawPoint collect again, so the tool and list pointers
    // in spans_ are not carried from one drawing into the next.
    if (code == TChartEventCode::BeforeDraw || code == TChartEventCode::AfterDraw) spansSeries_ = nullptr;
    // Drawn last, so that the marks lie over the series.
    if (code == TChartEventCode::AfterDraw) DrawGapMarks();
    TDuvCustomToolAxis::HandleChartEvent(code);
}

void TAxisBreaksTool::DrawGapMarks()
{
    const TChartAxis* axis = installedAxis_;
    TCustomAxisPanel* chart = ParentChart();
    if (!axis || !chart || !Active()) return;
    for (int i = 0; i < breaks_->Count(); ++i) {
        const TAxisBreak& item = *breaks_->Break(i);
        // The same test as in Gaps, so that the marks stand where DrawLine left the axis open.
        if (!item.Effective() || item.StartValue() < axis->Minimum() || item.StartValue() > axis->Maximum()) continue;
        DrawGapMark(item, axis->ValueToPixel(item.StartValue()));
    }
}

// Relies on DrawGapMarks having checked that there is an axis and a chart. Pixel is the converted
// start of the break.
void TAxisBreaksTool::DrawGapMark(const TAxisBreak& item, int pixel)
{
    if (item.AxisBreakStyle() == tabNone) return;
    const TChartAxis& axis = *installedAxis_;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const bool horizontal = axis.Horizontal();
    // The lower pixel of the gap, whichever side of the start it lies on.
    const int edge = GapAfter(axis) ? pixel : pixel - Gap();
    const TRect& r = chart->ChartRect;
    const bool is3D = chart->View3D();
    canvas.AssignPen(Pen());
    // The ticks are drawn before clipping, as they reach to both sides of the axis line and may
    // lie outside the chart rectangle.
    for (int side : {edge, edge + Gap()}) {
        if (horizontal)
            canvas.VertLine(side, axis.AxisPos - kTickReach, axis.AxisPos + kTickReach);
        else
            canvas.HorizLine(axis.AxisPos - kTickReach, axis.AxisPos + kTickReach, side);
    }
    TRect clip{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    // The source is passed as a copy because the result is written into clip itself.
    if (is3D) canvas.ProjectRect(TRect(clip), 0, clip);
    canvas.ClipToRect(clip);
    // Covers the early return of the straight style as well as the end of the method.
    const TScopeGuard unclip([&canvas] { canvas.Unclip(); });
    canvas.AssignBrushColor(Brush(), Brush().Color(), Brush().BackColor());
    canvas.AssignPen(Pen());
    const int penWidth = Pen().Visible() ? Pen().Width() : 0;
    if (item.AxisBreakStyle() == tabLine) {
        // Reaches past the chart rectangle by at least the pen's width, so that the short ends of
        // the outline fall outside the clip and only the two long edges show.
        const TRect band = horizontal ? TRect{edge, r.Top - penWidth, edge + Gap(), r.Bottom + kTickReach + penWidth}
                                      : TRect{axis.AxisPos - kTickReach - penWidth, edge, r.Right + penWidth, edge + Gap()};
        if (is3D)
            canvas.RectangleAtZ(band, 0);
        else
            canvas.Rectangle(band.Left, band.Top, band.Right, band.Bottom);
        return;
    }
    const int amplitude = item.AxisBreakStyle() == tabSmallZigZag ? kSmallAmplitude : kLargeAmplitude;
    // Starts 5 pixels outside the rectangle on the axis side, so of the 10 flat pixels 5 lie
    // inside before the wave begins. For a horizontal axis it runs upwards, from the bottom to the
    // top.
    const TPointArray band = horizontal ? ZigZagBand(true, edge, Gap(), r.Bottom + kTickReach, r.Top, amplitude)
                                        : ZigZagBand(false, edge, Gap(), r.Left - kTickReach, r.Right, amplitude);
    if (is3D)
        canvas.PolygonWithZ(band, 0);
    else
        canvas.Polygon(band);
}

// ---------------------------------------------------------------- unit

void DuvAxisBreaksInitialization() { StartToolUnit(AxisBreaksStarts, {&TAxisBreaksTool::StaticClass()}); }

// Passes the same counter and the same class as the start function, so the two calls belong
// together.
void DuvAxisBreaksFinalization() { StopToolUnit(AxisBreaksStarts, {&TAxisBreaksTool::StaticClass()}); }
