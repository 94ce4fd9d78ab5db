// Axis increments and labels: how far apart the labels of an axis lie, which values they show and
// what text each carries. Nothing here paints; the label pass hands its labels to the drawing.
#include <algorithm>
#include <bit>
#include <cmath>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {
// Declared ahead because TLabelMeasurer::Measure calls it before its body appears. Both unnamed
// namespace blocks are one namespace within this source, so the later definition is this same
// function.
std::vector<std::string> SplitLines(const std::string& text);

// Label sizes of a pass: the axis font is taken once, and again only when something else took the
// canvas font in between; taking it for every label of a long series cost more than measuring.
class TLabelMeasurer {
public:
    // Canvas and font are held by reference, so both must outlive the measurer. The font is taken
    // at construction, which makes the first Measure valid without further setup.
    TLabelMeasurer(TCanvas3D& canvas, TDuvFont& font) : canvas_(canvas), font_(font) { Take(); }
    void Measure(const std::string& text, int& width, int& lines)
    {
        if (canvas_.FontChanges() != taken_) Take();
        const std::vector<std::string> parts = SplitLines(text);
        lines = static_cast<int>(parts.size());
        // The width is that of the widest line, not a sum. SplitLines returns at least one part,
        // so an empty text counts as one line.
        width = 0;
        for (const std::string& line : parts) width = std::max(width, canvas_.TextWidth(line));
    }

private:
    void Take()
    {
        canvas_.AssignFont(font_);
        // The count is read after AssignFont, so that the measurer's own assignment is not taken
        // for a foreign one at the next Measure.
        taken_ = canvas_.FontChanges();
    }
    TCanvas3D& canvas_;
    TDuvFont& font_;
    unsigned taken_ = 0;
};
}  // namespace

namespace {

// a and b are the same value within max(floor, tolerance x the smaller magnitude).
bool NearlyEqual(double a, double b, double floor, double tolerance)
{
    // Taking the smaller magnitude means that next to 0 the tolerance vanishes and the floor alone
    // decides. With both at 1e-12, two values near 1000 are equal up to a difference of 1e-9.
    const double smaller = std::min(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= std::max(floor, tolerance * smaller);
}

// Relative slack for the ends of value loops, so that a value computed as 1 + 70 x 0.1 still
// counts as 8.
constexpr double kEndSlack = 1e-12;

// The slack grows with the size of the limit, and fabs keeps it pointing outwards for negative
// limits too. At a limit of 0 there is no slack at all.
bool AtMost(double value, double limit) { return value <= limit + std::fabs(limit) * kEndSlack; }
bool AtLeast(double value, double limit) { return value >= limit - std::fabs(limit) * kEndSlack; }

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    const std::string& separator = LibraryLineSeparator;
    // An empty separator would be found at the start position again and again without moving on,
    // so the loop below would never end.
    if (separator.empty()) return {text};
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        lines.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // The rest after the last separator is added even when it is empty, so a text ending in a
    // separator yields a last blank line and the result is never empty.
    lines.push_back(text.substr(start));
    return lines;
}

// One character off the end of UTF-8 text, never half of one.
void DropLastCharacter(std::string& text)
{
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    // The loop has removed the continuation bytes; this takes the lead byte or a plain ASCII
    // character. A three-byte character such as E2 82 AC loses AC and 82 above and E2 here.
    if (!text.empty()) text.pop_back();
}

// The series is drawn along the axis: its independent values lie on it.
bool IsIndependentAxisOf(const TChartAxis* axis, const TCustomChartSeries* series)
{
    // YMandatory means that the values are measured vertically, so the independent ones run along
    // the horizontal axis; otherwise the roles are swapped.
    return series->YMandatory() ? series->HorizAxisObject() == axis : series->VertAxisObject() == axis;
}

}  // namespace

// ---------------------------------------------------------------- items

TAxisItem::~TAxisItem() = default;

void TAxisItem::DeclareProperties(TPropertyDeclarer<TAxisItem>& p)
{
    using I = TAxisItem;
    p.Object("Format", &I::GetFormat, &I::SetFormat).Peek(&I::PeekFormat);
    p.String("Text", &I::Text, &I::SetText);
    p.Float("Value", &I::Value, &I::SetValue);
}

// The pointer passed in is not kept: its content goes through Assign into the item's own format.
// Null drops that format, after which EffectiveFormat falls back to the one shared by the labels.
void TAxisItem::SetFormat(const TAxisLabelsFormat* value)
{
    if (value)
        GetFormat()->Assign(value);
    else
        format_.reset();
}

void TAxisItem::SetValue(double value)
{
    if (value_ == value) return;
    value_ = value;
    if (owner_) owner_->Repaint();
}

void TAxisItem::SetText(const std::string& value)
{
    if (text_ == value) return;
    text_ = value;
    if (owner_) owner_->Repaint();
}

// Creates the item's own format on first use, and from then on EffectiveFormat returns it instead
// of the shared one. Calling this merely to look something up therefore detaches the item from the
// labels' format; use EffectiveFormat for reading.
TAxisLabelsFormat* TAxisItem::GetFormat()
{
    if (!format_) {
        format_ = std::make_unique<TAxisLabelsFormat>();
        format_->SetDefaultTransparent(true);
        if (owner_ && owner_->Axis() && owner_->Axis()->ParentChart())
            format_->AttachToPanel(owner_->Axis()->ParentChart());
    }
    return format_.get();
}

// May return null, for an item without an owner or a list without an axis. Callers have to check,
// as CustomLabels and WidestLabelWidth do.
TAxisLabelsFormat* TAxisItem::EffectiveFormat() const
{
    if (format_) return format_.get();
    return owner_ ? owner_->Format() : nullptr;
}

TAxisItems::TAxisItems(TChartAxis* axis) : axis_(axis) {}

TAxisItems::~TAxisItems() = default;

TAxisLabelsFormat* TAxisItems::Format() const { return axis_ ? axis_->Labels().Format() : nullptr; }

void TAxisItems::Repaint() const
{
    if (axis_) axis_->Repaint();
}

TAxisItem* TAxisItems::Add(const std::string& text, double value)
{
    // The labels a drawing recorded are no custom labels.
    if (AutomaticLabels) items_.clear();
    // From here on the list counts as custom: CalcLabels shows these items instead of working out
    // its own, and the next Add appends rather than clearing first.
    AutomaticLabels = false;
    items_.push_back(std::make_unique<TAxisItem>(this));
    TAxisItem* item = items_.back().get();
    item->text_ = text;
    item->value_ = value;
    Repaint();
    // The list keeps ownership. The pointer survives further additions, since the vector moves its
    // unique_ptrs and not the items, but it dangles once the list is cleared or read anew.
    return item;
}

// Used while drawing and copying, so unlike Add it neither touches AutomaticLabels nor asks for a
// repaint. PlaceLabel calls it for each label it records, and a repaint request there would come
// from within the label pass itself.
TAxisItem* TAxisItems::AddInternal(const std::string& text, double value, int pos)
{
    items_.push_back(std::make_unique<TAxisItem>(this));
    TAxisItem* item = items_.back().get();
    item->text_ = text;
    item->value_ = value;
    item->LabelPos = pos;
    return item;
}

// AutomaticLabels stays as it was. A custom list that has been cleared is still custom, and
// CalcLabels then returns no labels rather than going back to automatic ones.
void TAxisItems::Clear()
{
    items_.clear();
    Repaint();
}

TDuvSelected* TAxisItems::GetSelected()
{
    if (!selected_) {
        selected_ = std::make_unique<TDuvSelected>(axis_);
        if (TAxisLabelsFormat* format = Format()) selected_->Hover()->Assign(format);
        // Bold is set after the labels' format has been assigned, because that assignment may
        // bring a font style of its own.
        selected_->Hover()->Font()->SetStyle(TFontStyles{fsBold});
    }
    return selected_.get();
}

void TAxisItems::CopyFrom(const TAxisItems& source)
{
    // The shared format is the labels' own, which the axis copies with its table.
    if (&source == this) return;
    if (source.selected_) GetSelected()->Assign(source.selected_.get());
    // Items of an automatic list are the record of the source's last drawing, so they are not
    // copied; the label pass of this axis makes its own. The selection is assigned before this
    // return because it applies to both kinds of list.
    if (source.AutomaticLabels) return;
    items_.clear();
    AutomaticLabels = false;
    for (const auto& from : source.items_) {
        TAxisItem* item = AddInternal(from->text_, from->value_, from->LabelPos);
        // GetFormat is called just for items whose source has its own format. Calling it for the
        // others would create one and cut them off from the shared format.
        if (from->format_) item->GetFormat()->Assign(from->format_.get());
    }
}

// Writes a collection marker, then for each item a list holding its properties, then the end of
// the collection. ReadCustom expects exactly this order, so the two have to change together.
void TAxisItems::WriteCustom(TWriter& writer)
{
    writer.WriteValue(vaCollection);
    {
        // Item properties are named from the item, not from the axis.
        const std::string path = writer.PropPath;
        writer.PropPath.clear();
        // The guard puts the path back at the end of the block, also when writing an item throws,
        // so the properties written after the labels keep their full names.
        const TScopeGuard restore([&] { writer.PropPath = path; });
        for (const auto& item : items_) {
            writer.WriteListBegin();
            writer.WriteProperties(item.get());
            writer.WriteListEnd();
        }
    }
    writer.WriteListEnd();
}

void TAxisItems::ReadCustom(TReader& reader)
{
    reader.CheckValue(vaCollection);
    // The items are read into a local list and swapped in after the closing marker. If the reader
    // throws halfway, the present labels stay untouched.
    std::vector<std::unique_ptr<TAxisItem>> read;
    while (!reader.EndOfList()) {
        reader.ReadListBegin();
        read.push_back(std::make_unique<TAxisItem>(this));
        reader.ReadProperties(read.back().get());
    }
    reader.ReadListEnd();
    items_.swap(read);
    AutomaticLabels = false;
    Repaint();
}

// ---------------------------------------------------------------- increments

double NextLabelStep(double x)
{
    // Multiplying infinity by 0.1 leaves infinity, so the first scaling loop would never end.
    if (std::isinf(x)) return 1;
    // The negated comparison catches NaN as well as zero and negative values. Zero would keep the
    // second scaling loop running forever.
    if (!(x > 0)) return 1;
    int decades = 0;
    while (x >= 10) {
        x *= 0.1;
        ++decades;
    }
    while (x < 1) {
        x *= 10;
        --decades;
    }
    // The result is strictly larger than x, which the search loops rely on to make progress: 2
    // leads to 5 and 5 to 10. For 30, x is scaled to 3 with one decade, 5 is chosen, and the
    // result is 50.
    double result = x < 2 ? 2 : x < 5 ? 5 : 10;
    for (; decades > 0; --decades) result *= 10;
    for (; decades < 0; ++decades) result *= 0.1;
    return result;
}

// The exponent is rounded, not the value, so the switch between two powers lies at their geometric
// middle. With base 10, 300 has exponent 2.48 and gives 100, while 400 has 2.60 and gives 1000. A
// base of 1 or less, or a value not above 0, is returned unchanged.
double TChartAxis::NearestLogPower(double value) const
{
    if (!(logarithmicBase_ > 1) || !(value > 0)) return value;
    const double base = std::log(logarithmicBase_);
    return std::pow(logarithmicBase_, static_cast<double>(Rnd(std::log(value) / base)));
}

// A series with exactly count points also qualifies, in spite of the name. Just active series
// whose independent values lie on this axis are considered.
bool TChartAxis::AnySeriesFewerPoints(int count) const
{
    if (!chart_) return false;
    for (TCustomChartSeries* series : chart_->SeriesList())
        if (series->Active() && IsIndependentAxisOf(this, series) && series->GetPointCount() <= count) return true;
    return false;
}

double TChartAxis::LabelsIncrementFor(int maxLabels)
{
    // Without room for a single label the finest step is returned, the same floor the two
    // calculations keep, and neither of them has to deal with a count below 1.
    if (maxLabels < 1) return IsDateTimeAxis ? DateTimeSteps[0] : 1e-12;
    return IsDateTimeAxis ? DateTimeLabelsIncrement(maxLabels) : NumericLabelsIncrement(maxLabels);
}

double TChartAxis::DateTimeLabelsIncrement(int maxLabels)
{
    constexpr double oneSecond = 1.0 / 86400;
    double s = std::max(DateTimeSteps[0], increment_);
    // A very fine increment over a long range would need a great many steps to grow; starting at a
    // millionth of the range skips them.
    if (s > 0 && CurRange / s > 1000000) s = CurRange / 1000000;
    // Each pass at least doubles s, so a finite range ends long before the guard.
    for (int guard = 0; guard < 4000 && std::isfinite(s); ++guard) {
        const double count = CurRange / s;
        // Labels fit once the rounded count is within the maximum, so 10.4 steps pass for 10
        // labels. The negated comparison also stops on NaN.
        if (!(count > maxLabels) || static_cast<double>(maxLabels) >= static_cast<double>(Rnd(count))) break;
        // Steps are in days and grow by three rules: from 365 up they double, from one second up
        // they follow the table of calendar steps, and below a second they take the 1-2-5
        // sequence.
        if (s >= 365)
            s *= 2;
        else if (s >= oneSecond)
            s = NextLargerDateTimeStep(s);
        else
            s = NextLabelStep(s);
    }
    return std::max(DateTimeSteps[0], s);
}

// Finds a step at which at most maxLabels steps, rounded, fit the range. For a range of 100 and 9
// labels on a linear axis the start is 10; that gives 10 steps, one too many, so NextLabelStep
// raises it to 20, and 5 steps fit.
double TChartAxis::NumericLabelsIncrement(int maxLabels)
{
    constexpr double intLimit = 2147483647.0;
    double s;
    if (increment_ > 0) {
        s = increment_;
    } else if (RangeIsZero) {
        s = 1;
    } else {
        s = std::fabs(CurRange) / (maxLabels + 1);
        if (logarithmic_) s = NearestLogPower(s);
        // With no more points than labels, steps below 1 would put labels between the few points,
        // so the step is held at 1 or more. Ranges under 1.1 are excepted, since a step of 1 would
        // leave them hardly a label.
        if (!(CurRange < 1.1) && AnySeriesFewerPoints(maxLabels)) s = std::max(1.0, s);
    }
    for (int guard = 0; guard < 4000; ++guard) {
        const double c = CurRange / s;
        // The quotient is handed to Rnd only while it fits a 32-bit integer; a larger one counts
        // as too many labels without being rounded.
        const bool small = std::fabs(c) < intLimit;
        if (small && Rnd(c) <= maxLabels) break;
        if (c != c) break;
        if (logarithmic_ && logarithmicBase_ > 1)
            s *= logarithmicBase_;
        else if (increment_ > 0 && small)
            s *= 2;
        else
            s = NextLabelStep(s);
        if (s > CurRange || std::isinf(s)) break;
    }
    if (std::isinf(s)) return CurRange;
    return std::max(1e-12, s);
}

// Turns a label size in pixels into a step. With size 40, separation 10 and an axis of 400 pixels,
// the band is 44 and 400 / 44 rounds to 9 labels. A size or axis length of 0 or less asks for a
// single label.
double IncrementForLabelSize(TChartAxis* axis, int size)
{
    int n = 1;
    if (size > 0 && axis->PixelSize > 0) {
        const int separation = axis->Labels().Separation();
        const double band = separation > 0 ? size + static_cast<double>(Rnd(separation * 0.01 * size)) : size;
        n = static_cast<int>(Rnd(axis->PixelSize / band));
    }
    return axis->LabelsIncrementFor(n);
}

// Works out the step as if the axis had another range and length, by lending it those values and
// putting its own back afterwards. RecalcFactors follows both changes, so the factors match the
// lent state during measuring and the axis' own state on return.
double TChartAxis::IncrementFromLabelWidthsOver(double minimum, double maximum, int pixels)
{
    const double keptMinimum = CurMinimum, keptMaximum = CurMaximum;
    const int keptSize = PixelSize;
    if (minimum > maximum) std::swap(minimum, maximum);
    CurMinimum = minimum;
    CurMaximum = maximum;
    PixelSize = pixels;
    RecalcFactors();
    const double increment = IncrementFromLabelWidths();
    CurMinimum = keptMinimum;
    CurMaximum = keptMaximum;
    PixelSize = keptSize;
    RecalcFactors();
    return increment;
}

double TChartAxis::IncrementFromLabelWidths()
{
    double lo = CurMinimum, hi = CurMaximum;
    if (labels_->RoundFirst() && increment_ != 0) {
        // Measures values the labels will show rather than the raw ends. With an increment of 0.25
        // and a range of 0.1 to 0.9, the lower end becomes 0 and the upper 0.75.
        lo = increment_ * static_cast<double>(Rnd(CurMinimum / increment_));
        hi = increment_ * std::trunc(CurMaximum / increment_);
    }
    // The middle value with the most decimals is the widest one to measure.
    double mid = (lo + hi) / 2;
    // A whole middle value is halved until it has a fraction: for 0 to 100 it goes 50, 25, 12.5.
    // Zero is excluded because halving never changes it.
    for (int guard = 0; guard < 2100 && std::isfinite(mid) && mid != 0 && mid == std::trunc(mid); ++guard) mid /= 2;
    int widest = std::max({LabelExtentOfValue(mid), LabelExtentOfValue(hi), LabelExtentOfValue(lo)});
    if (increment_ != 0)
        widest = std::max({widest, LabelExtentOfValue(hi - increment_), LabelExtentOfValue(lo + increment_)});
    // The separation's share of a short label is a pixel or two: a blank at least keeps "0.8 0.9"
    // from reading as one text.
    const int least = LeastLabelRoom();
    auto spaced = [&](int extent) {
        // Tops up the extent when its share of separation is less than a blank. With an extent of
        // 20, separation 10 and a blank of 4, the share is 2, so 22 is returned;
        // IncrementForLabelSize adds another 2, giving the full 24.
        const int share = static_cast<int>(Rnd(labels_->Separation() * 0.01 * extent));
        return extent + std::max(0, least - share);
    };
    // Alternate rows spread the labels of one row over two, so that wide ones stand apart; they do
    // not add labels (halving the step placed twice as many, at steps off the 1-2-5 sequence).
    // The count of labels is rounded to the nearest, which may bring them closer than their
    // width and room: then one fewer.
    auto stepFor = [&](int extent) {
        const int size = spaced(extent);
        const double increment = IncrementForLabelSize(this, size);
        // The last condition compares the distance in pixels between two labels with the extent
        // plus the least room. Logarithmic axes are let through, since their labels are not evenly
        // spaced by the increment.
        if (logarithmic_ || !(CurRange > 0) || size <= 0 || PixelSize <= 0 ||
            increment * PixelSize / CurRange >= extent + least)
            return increment;
        const int separation = labels_->Separation();
        const double band = separation > 0 ? size + static_cast<double>(Rnd(separation * 0.01 * size)) : size;
        // The count is cut off here instead of rounded: 420 pixels over a band of 44 give 9
        // labels, where IncrementForLabelSize took 10. It stays at 1 or more, so the finest step
        // is not returned for lack of room.
        return LabelsIncrementFor(std::max(1, static_cast<int>(PixelSize / band)));
    };
    double increment = stepFor(widest);
    // The step found may place labels wider than those measured ("0.98" where "0.5" was measured):
    // measured again at that step until the step holds. Widths only grow, so this ends soon.
    for (int pass = 0; pass < 8; ++pass) {
        const int placed = WidestLabelAtStep(increment);
        if (placed <= widest) break;
        widest = placed;
        increment = stepFor(widest);
    }
    return increment;
}

// The least gap between neighbouring labels, the width of a blank in the label font. It is 0 where
// the gap has no meaning: without separation, where lines are stacked along the axis, or where
// label sizes are ignored.
int TChartAxis::LeastLabelRoom()
{
    if (labels_->Separation() <= 0 || LabelRunsAcross() || labels_->GridIgnoresLabelSize()) return 0;
    int blank = 0, lines = 1;
    MeasureLabel(" ", blank, lines);
    return blank;
}

int TChartAxis::WidestLabelAtStep(double increment)
{
    // Returning 0 tells IncrementFromLabelWidths that there is nothing wider to allow for and ends
    // its loop. That is the answer for labels whose positions do not follow a constant step, or
    // whose size does not matter.
    if (!(increment > 0) || IsDateTimeAxis || logarithmic_ || HasGetNextAxisLabel() || labels_->GridIgnoresLabelSize())
        return 0;
    const double span = CurMaximum - CurMinimum;
    // As many labels as the axis can hold at most; more would not be drawn either.
    if (!(span >= 0) || !(span / increment < std::max(2, PixelSize))) return 0;
    double v = labels_->RoundFirst() ? std::trunc(CurMaximum / increment) * increment : CurMaximum;
    int widest = 0;
    for (int count = 0; v >= CurMinimum - std::fabs(increment) * 1e-9 && count < 10000; ++count, v -= increment) {
        widest = std::max(widest, LabelExtentOfValue(v));
        // When the step is too small to change v in double precision, the walk would measure the
        // same label until the count runs out.
        if (v - increment == v) break;
    }
    return widest;
}

// ---------------------------------------------------------------- texts and sizes

std::string TChartAxis::FormatLabelValue(double value)
{
    std::string dateFormat;
    // A format set on the axis wins; otherwise one is chosen from the range shown. The chosen text
    // is part of the cache check below, so a zoom that changes the format also discards the stored
    // texts.
    if (IsDateTimeAxis) dateFormat = dateTimeFormat_.empty() ? DateOrTimeFormat(CurRange) : dateTimeFormat_;
    const std::string& format = IsDateTimeAxis ? dateFormat : axisValuesFormat_;
    const bool multiLine = labels_->MultiLine() && !LibraryLineSeparator.empty();
    // A handler may answer by what it heard before (an axis break blanks the label a value hook
    // moved): it is asked each time.
    const unsigned long stamp = chart_ && !HasGetAxisLabel() ? chart_->DrawingStamp() : 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);  // 0 and -0 may print apart
    if (stamp != 0) {
        TLabelTexts& texts = labelTexts_;
        if (texts.Stamp != stamp || texts.DateTime != IsDateTimeAxis || texts.MultiLine != multiLine ||
            texts.Format != format || (multiLine && texts.Separator != LibraryLineSeparator)) {
            texts.Texts.clear();
            texts.Stamp = stamp;
            texts.DateTime = IsDateTimeAxis;
            texts.MultiLine = multiLine;
            texts.Format = format;
            texts.Separator = multiLine ? LibraryLineSeparator : std::string();
        }
        if (const auto at = texts.Texts.find(bits); at != texts.Texts.end()) return at->second;
    }
    // Reached only when the cache had no answer, so the watch hears of a value when its text is
    // really made and not at each repeated request.
    TLabelFormatWatch::Tell(*this, value);
    std::string text = IsDateTimeAxis ? DateTimeText(format, value) : FormatFloat(format, value);
    // A null series and index -1 mark a label that belongs to no point. The handler runs before
    // the blanks are broken into lines, so blanks it adds become line breaks as well.
    FireGetAxisLabel(nullptr, -1, text);
    if (multiLine) {
        std::string broken;
        for (char c : text) {
            if (c == ' ')
                broken += LibraryLineSeparator;
            else
                broken += c;
        }
        text = broken;
    }
    // The stamp is compared again because handlers and watchers ran in between, and the cache may
    // since have been refilled for another drawing.
    if (stamp != 0 && labelTexts_.Stamp == stamp) labelTexts_.Texts.emplace(bits, text);
    return text;
}

// Measures one text with a new measurer, which takes the font on each call. Loops over many points
// hold a TLabelMeasurer of their own instead. Without a chart there is no canvas, so the lines are
// counted and the width is 0.
void TChartAxis::MeasureLabel(const std::string& text, int& width, int& lines)
{
    if (!chart_) {
        lines = static_cast<int>(SplitLines(text).size());
        width = 0;
        return;
    }
    TLabelMeasurer(chart_->Canvas(), *labels_->Font()).Measure(text, width, lines);
}

// True when the lines of text are stacked along the axis, so that font height times lines is the
// extent and not the text width. The angle must match exactly; a label at 45 degrees is measured
// by its width.
bool TChartAxis::LabelRunsAcross() const
{
    const int angle = labels_->Angle();
    return horizontal_ ? angle == 90 || angle == 270 : angle == 0 || angle == 180;
}

// The room a label takes along the axis, which differs from its text width where labels run
// across. The constant 1 for ignored sizes lets nearly as many labels through as the axis has
// pixels.
int TChartAxis::LabelExtentOfValue(double value)
{
    if (labels_->GridIgnoresLabelSize()) return 1;
    int width = 0, lines = 1;
    MeasureLabel(FormatLabelValue(value), width, lines);
    if (LabelRunsAcross()) return chart_ ? chart_->Canvas().FontHeight() * lines : 0;
    return width;
}

TAxisLabelStyle TChartAxis::CalcAutoLabelStyle() const
{
    // A slave axis takes over its master's choice, so that both label in the same style even if no
    // series uses the slave directly.
    if (MasterAxis) return MasterAxis->CalcAutoLabelStyle();
    if (!chart_) return talNone;
    if (IsDepthAxis) {
        for (TCustomChartSeries* series : chart_->SeriesList())
            if (series->Active() && (series->HasZValues || series->MaxZValue() != series->MinZValue())) return talValue;
        return talText;
    }
    TAxisLabelStyle result = talNone;
    for (TCustomChartSeries* series : chart_->SeriesList()) {
        // Series that are inactive or do not scale this axis have no say. If none is left the
        // style is talNone, and CalcLabels returns nothing.
        if (!series->Active() || !series->UsesAxis(this) || !chart_->SeriesScalesAxis(series, this)) continue;
        if (!series->HasZValues && IsIndependentAxisOf(this, series)) {
            // The first series along this axis that skips gaps or has label texts settles the
            // style at once, so the order of the series matters when they differ. The others
            // merely make it talValue.
            if (series->SkipsGaps()) return talPointValue;
            if (series->HasAnyLabel()) return talText;
        }
        result = talValue;
    }
    return result;
}

TAxisLabelStyle TChartAxis::EffectiveLabelStyle() const
{
    const TAxisLabelStyle style = labels_->Style();
    return style == talAuto ? CalcAutoLabelStyle() : style;
}

int TChartAxis::WidestValueLabel()
{
    const double i = IncrementFromLabelWidths();
    double lo = CurMinimum, hi = CurMaximum;
    if (i != 0 && ((IsDateTimeAxis && exactDateTime_) || labels_->RoundFirst())) {
        // Both ends are cut toward zero onto multiples of the step. For 7 to 95 with a step of 20,
        // the values measured run from 80 down to 0.
        lo = i * std::trunc(CurMinimum / i);
        hi = i * std::trunc(CurMaximum / i);
    }
    int widest = 0, lines = 1, width = 0;
    auto measure = [&](double value) {
        MeasureLabel(FormatLabelValue(value), width, lines);
        widest = std::max(widest, width);
    };
    if (i != 0) {
        int count = 0;
        for (double v = hi; v >= lo && count < 5000; v -= i, ++count) {
            measure(v);
            if (v - i == v) break;
        }
    } else {
        measure(hi);
        measure(lo);
    }
    MeasureLabel(" ", width, lines);
    // The blank's width is added as a margin, so this is slightly more than the widest text
    // itself.
    return widest + width;
}

// A handler can replace the text, so each point's label is passed through it with series and index
// before measuring, the same arguments SeriesLabelOf uses. The handler is thus also called outside
// the label pass.
int TChartAxis::WidestEventLabel()
{
    if (!chart_) return 0;
    int widest = 0, width = 0, lines = 1;
    for (TCustomChartSeries* series : chart_->SeriesList())
        for (int index = 0; index < series->GetPointCount(); ++index) {
            std::string text = series->Labels().GetLabelText(index);
            FireGetAxisLabel(series, index, text);
            MeasureLabel(text, width, lines);
            widest = std::max(widest, width);
        }
    return widest;
}

int TChartAxis::WidestLabelWidth()
{
    int widest = 0, width = 0, lines = 1;
    if (!items_->AutomaticLabels) {
        for (int k = 0; k < items_->Count(); ++k) {
            TAxisItem* item = items_->Item(k);
            const std::string text = item->Text().empty() ? FormatLabelValue(item->Value()) : item->Text();
            if (!chart_) continue;
            TCanvas3D& canvas = chart_->Canvas();
            TAxisLabelsFormat* format = item->EffectiveFormat();
            // Custom items may have fonts of their own, so the font is assigned for each item
            // instead of sharing one measurer.
            canvas.AssignFont(format ? *format->Font() : *labels_->Font());
            for (const std::string& line : SplitLines(text)) widest = std::max(widest, canvas.TextWidth(line));
        }
        return widest;
    }
    if (!chart_) return 0;
    switch (EffectiveLabelStyle()) {
    case talValue:
    case talPointValue:
        return WidestValueLabel();
    case talMark: {
        TLabelMeasurer measurer(chart_->Canvas(), *labels_->Font());
        for (TCustomChartSeries* series : chart_->SeriesList()) {
            if (!series->Active()) continue;
            for (int index = 0; index < series->GetPointCount(); ++index) {
                measurer.Measure(series->MarkTextOf(index), width, lines);
                widest = std::max(widest, width);
            }
        }
        return widest;
    }
    case talText: {
        // With a handler present the stored texts say nothing certain about the final width, so
        // they are measured after the handler has answered.
        if (HasGetAxisLabel()) return WidestEventLabel();
        TLabelMeasurer measurer(chart_->Canvas(), *labels_->Font());
        for (TCustomChartSeries* series : chart_->SeriesList())
            for (int index = 0; index < series->Labels().Count(); ++index) {
                measurer.Measure(series->Labels().GetLabelText(index), width, lines);
                widest = std::max(widest, width);
            }
        return widest;
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- the label pass

struct TChartAxis::TLabelPass {
    std::vector<TAxisLabelEntry> Labels;
    // Index into DateTimeSteps when the labels follow the calendar, or NoDateTimeStep when they
    // move by a plain increment.
    int Step = NoDateTimeStep;
    // When false, tick positions are still collected but no label is recorded or returned.
    bool Visible = true;
};

// The increment set on the axis must match a table step. From there the index climbs until its
// step is at least the increment the label widths demand, or the table ends, so labels thin out in
// calendar steps.
int TChartAxis::LabelDateTimeStep(double increment) const
{
    if (!(IsDateTimeAxis && exactDateTime_ && increment_ != 0)) return NoDateTimeStep;
    int step = MatchDateTimeStep(increment_);
    if (step == NoDateTimeStep) return step;
    while (step < DateTimeStepCount - 1 && increment > DateTimeSteps[static_cast<std::size_t>(step)]) ++step;
    return step;
}

// One label pass: it rebuilds TickPositions, clears the labels recorded by the previous pass,
// picks the style and the step and hands over to one of the placing methods. A custom list
// replaces all of this. Ticks come out through TickPositions, labels through the return value.
std::vector<TAxisLabelEntry> TChartAxis::CalcLabels()
{
    ++labelPasses_;
    TLabelPass pass;
    pass.Visible = labels_->Visible();
    TickPositions.clear();
    if (!items_->AutomaticLabels) {
        CustomLabels(pass);
        return std::move(pass.Labels);
    }
    items_->ClearRecorded();
    const TAxisLabelStyle style = EffectiveLabelStyle();
    if (style == talNone) return {};
    const double increment = IncrementFromLabelWidths();
    pass.Step = LabelDateTimeStep(increment);
    const bool calendar = pass.Step >= 20 && pass.Step <= 26;
    // Written as a negation so that NaN in the increment or the range also ends the pass. Calendar
    // steps 20 to 26 move without the increment, so they do not need it above 0.
    if (!((increment > 0 || calendar) && CurMaximum >= CurMinimum)) return {};
    switch (style) {
    case talValue:
        if (HasGetNextAxisLabel())
            EventLabels(pass, increment);
        else if (logarithmic_ && increment_ == 0)
            LogLabels(pass);
        else
            LinearLabels(pass, increment);
        break;
    case talText:
        if (IsDepthAxis && dynamic_cast<TChartDepthAxis*>(this) &&
            static_cast<TChartDepthAxis*>(this)->LabelsAsSeriesTitles())
            SeriesTitleLabels(pass);
        else
            PointLabels(pass, style);
        break;
    case talMark:
    case talPointValue:
        PointLabels(pass, style);
        break;
    default:
        break;
    }
    return std::move(pass.Labels);
}

void TChartAxis::CustomLabels(TLabelPass& pass)
{
    for (int k = 0; k < items_->Count(); ++k) {
        TAxisItem* item = items_->Item(k);
        // The test uses the axis' set minimum and maximum, and both ends are included. IgnoreRange
        // lets items beyond them through.
        if (!items_->IgnoreRange && (item->Value() < minimum_ || item->Value() > maximum_)) continue;
        const int pixel = ValueToPixel(item->Value());
        item->LabelPos = pixel;
        TAxisLabelsFormat* format = item->EffectiveFormat();
        const bool shown = format && format->Visible();
        // A hidden item keeps its tick unless ticks are tied to labels.
        if (!tickOnLabelsOnly_ || shown) TickPositions.push_back(pixel);
        if (!shown) continue;
        TAxisLabelEntry entry;
        entry.Value = item->Value();
        entry.Text = item->Text().empty() ? FormatLabelValue(item->Value()) : item->Text();
        entry.Pixel = entry.Pos = pixel;
        entry.Format = format;
        pass.Labels.push_back(std::move(entry));
    }
}

// Moves the value one step towards the minimum and reports whether it really moved. A change
// within 1e-12, or within that share of the value, counts as standing still, and the calling loops
// then stop instead of placing the same label forever.
bool TChartAxis::StepLabelValue(double& value, int step, double increment) const
{
    const double old = value;
    const bool exact = IsDateTimeAxis && exactDateTime_ && step > 19 && step < DateTimeStepCount;
    IncDecDateTime(exact, false, value, step, increment);
    return !NearlyEqual(old, value, 1e-12, 1e-12);
}

void TChartAxis::PlaceLabel(TLabelPass& pass, int pixel, double value, const std::string& text,
                            TCustomChartSeries* series, int index, TAxisLabelsFormat* format)
{
    // With ticks tied to labels the tick is added here; otherwise the callers have added it
    // already. The two conditions must stay opposite, or ticks would be doubled or lost. It comes
    // before the visibility check because hidden labels still yield ticks.
    if (tickOnLabelsOnly_) TickPositions.push_back(pixel);
    int pos = pixel;
    const TAxisLabelsPosition where = labels_->Position();
    if (where != lpAtTick) {
        int width = 0, lines = 1;
        MeasureLabel(text, width, lines);
        // Shifts the text by half its width and leaves the tick alone: for a width of 40 at pixel
        // 100, the position is 120 after the tick or 80 before it. Pixel keeps 100 and Pos takes
        // the shifted value.
        pos += where == lpAfterTick ? width / 2 : -(width / 2);
    }
    if (!pass.Visible) return;
    items_->AddInternal(text, value, pos);
    TAxisLabelEntry entry;
    entry.Value = value;
    entry.Text = text;
    entry.Pixel = pixel;
    entry.Pos = pos;
    entry.Series = series;
    entry.Index = index;
    entry.Format = format;
    pass.Labels.push_back(std::move(entry));
}

void TChartAxis::LabelAtValue(TLabelPass& pass, double value)
{
    const int pixel = ValueToPixel(value);
    // Room kept for axis breaks may put values beyond the axis; the axis' own ends still get labels.
    if (!((labels_->OnAxis() && BreakSpace == 0) || (PixelStart <= pixel && pixel <= PixelEnd))) return;
    if (!tickOnLabelsOnly_) TickPositions.push_back(pixel);
    // With hidden labels, PlaceLabel is still called when the grid is to be drawn regardless. In
    // the mode where ticks are tied to labels that is how the position reaches TickPositions.
    if (pass.Visible || (grid_->Visible() && grid_->DrawAlways()))
        PlaceLabel(pass, pixel, value, FormatLabelValue(value), nullptr, -1, nullptr);
}

void TChartAxis::LinearLabels(TLabelPass& pass, double increment)
{
    // So many steps could not be told apart on an axis, and the negation also turns away NaN, so
    // the loops below start with a finite count.
    if (!(std::fabs(CurRange / increment) < 10000)) return;
    const bool oneValue = NearlyEqual(CurMinimum, CurMaximum, 1e-12, 1e-12);
    double v;
    if (IsDateTimeAxis && exactDateTime_ && pass.Step >= 16 && pass.Step <= 26)
        v = RoundDateToStep(pass.Step, CurMaximum);
    else if (oneValue || !labels_->RoundFirst())
        v = CurMaximum;
    else
        v = std::trunc(CurMaximum / increment) * increment;
    // Cutting toward zero lands above a negative maximum: with -5 and a step of 10 it gives 0.
    // Stepping down once brings it to -10, inside the upper end.
    for (int guard = 0; v > CurMaximum && guard < 10000; ++guard)
        if (!StepLabelValue(v, pass.Step, increment)) break;
    if (RangeIsZero) {
        LabelAtValue(pass, v);
        return;
    }
    v += RangeTakenOut();
    if (oneValue || NearlyEqual(v - increment, v, 1e-16, 1e-16)) {
        LabelAtValue(pass, v);
        return;
    }
    // Repeated subtraction gathers rounding errors. Lowering the limit a trace keeps the label at
    // the minimum, so with a minimum of 0 a last value of -1e-16 still gets its label.
    const double limit = CurMinimum >= 0 ? (CurMinimum - 1e-12) / (1 + 1e-12) : CurMinimum;
    // Fewer than 10000 increments fit the range; calendar steps are never shorter than the table's.
    for (int guard = 0; v >= limit && guard < 20000; ++guard) {
        bool skip = false;
        if (!LabelValueHooks.Empty()) {
            // A hook may move the value or skip its label. The next step goes on from the moved
            // value, and one moved below the limit ends the labels.
            LabelValueHooks.Call(this, v, skip);
            if (v < limit) break;
        }
        if (!skip) LabelAtValue(pass, v);
        if (!StepLabelValue(v, pass.Step, increment)) break;
    }
}

void TChartAxis::LogLabels(TLabelPass& pass)
{
    if (CurMinimum == CurMaximum) return;
    const double base = logarithmicBase_;
    const bool powers = base > 1;
    const double logBase = powers ? std::log(base) : 1;
    double start;
    if (CurMinimum > 0) {
        // The largest power not above the minimum, so that a range inside one decade (4..8)
        // still gets labels.
        start = CurMinimum;
        if (powers) {
            start = std::pow(base, std::floor(std::log(CurMinimum) / logBase));
            // The logarithm may round just below a whole number: for base 10 and 1000 it yields
            // 2.9999999999999996, and floor gives 100. This line and the loop after it correct the
            // start in either direction.
            if (AtMost(start * base, CurMinimum)) start *= base;
            while (!AtMost(start, CurMinimum) && start > 0) start /= base;
        }
    } else {
        // A logarithmic scale has no place for zero or negative values, so the axis minimum itself
        // is moved: 0 becomes 0.1, a negative one the power nearest 1e-10. The change outlasts
        // this pass.
        CurMinimum = CurMinimum < 0 ? NearestLogPower(1e-10) : 0.1;
        start = CurMinimum;
    }
    const bool minorGrid = minorGrid_->Visible();
    // Adds a tick at a power below the minimum, off the visible range, so that minor lines have
    // something to start from before the first label. With base 10, a minimum of 4 and one of 10
    // both give 1.
    if (minorGrid && powers) {
        const double v = start >= CurMinimum ? std::pow(base, std::log(CurMinimum) / logBase - 1) : start;
        if (v < CurMinimum) TickPositions.push_back(ValueToPixel(v));
    }
    if (powers) {
        bool any = false;
        // A base barely above 1 would take billions of steps across a wide range.
        int count = 0;
        for (double v = start; AtMost(v, CurMaximum) && std::isfinite(v) && count < 10000; v *= base, ++count)
            if (AtLeast(v, CurMinimum)) {
                LabelAtValue(pass, v);
                any = true;
            }
        if (!any) {
            // No power lies inside the range, so finer steps are taken from the power below. For 4
            // to 8 with base 10, start is 1 and d is 0.1, which labels 4, 4.1 and so on up to 8.
            const double d = start / base;
            // A base far above 10 would give a label for every tiny step of a decade.
            for (int k = 0; k <= 10000; ++k) {
                // Multiplying by k instead of adding d repeatedly keeps rounding errors from
                // piling up over many steps.
                const double v = start + k * d;
                if (!AtMost(v, CurMaximum)) break;
                if (AtLeast(v, CurMinimum)) LabelAtValue(pass, v);
            }
        }
    }
    if (minorGrid && start > CurMaximum) TickPositions.push_back(ValueToPixel(start));
}

void TChartAxis::EventLabels(TLabelPass& pass, double increment)
{
    double v = CurMinimum;
    // Starts as true, so a handler that leaves it alone stops at index 0 and the axis falls back
    // to its usual labels. Stopping at a later index just ends the list.
    bool stop = true;
    for (int index = 0; index <= 2000; ++index) {
        FireGetNextAxisLabel(index, v, stop);
        if (stop) {
            if (index == 0) {
                if (logarithmic_ && increment_ == 0)
                    LogLabels(pass);
                else
                    LinearLabels(pass, increment);
            }
            return;
        }
        // A value outside the range ends the labels rather than being skipped, so a handler has to
        // deliver its first value inside it. The value passed in at each call is the one from the
        // call before.
        if (!(v >= CurMinimum - 1e-7 && v <= CurMaximum + 1e-7)) return;
        LabelAtValue(pass, v);
    }
}

void TChartAxis::SeriesTitleLabels(TLabelPass& pass)
{
    if (!chart_) return;
    std::vector<TCustomChartSeries*> active, legend;
    for (TCustomChartSeries* series : chart_->SeriesList())
        if (series->Active()) {
            active.push_back(series);
            if (series->ShowInLegend()) legend.push_back(series);
        }
    if (active.empty()) return;
    const double first = std::trunc(CurMinimum), last = std::trunc(CurMaximum);
    if (!(last - first < 10000)) return;
    for (double k = first; k <= last; ++k) {
        // Puts the label in the middle of its slot, counted from the maximum end. With a maximum
        // of 3, the first title lies at 2.5 and the second at 1.5.
        const double value = CurMaximum - k - 0.5;
        const int pixel = ValueToPixel(value);
        if (!tickOnLabelsOnly_) TickPositions.push_back(pixel);
        // Slots without a legend series still got their tick above; just the title is left out.
        if (!pass.Visible || k < 0 || k >= static_cast<double>(legend.size())) continue;
        const int index = static_cast<int>(k);
        std::string text = SeriesTitleOrName(*legend[static_cast<std::size_t>(index)], true);
        FireGetAxisLabel(nullptr, index, text);
        PlaceLabel(pass, pixel, value, text, nullptr, index, nullptr);
    }
}

// Returns the label's text and sets value to its place on the axis. An empty text means no label,
// and value is then left as it was. The handler runs before that test, so it can supply a text
// where the series has none or suppress one by emptying it.
std::string TChartAxis::SeriesLabelOf(TCustomChartSeries* series, int index, TAxisLabelStyle style, double& value)
{
    if (index < series->FirstVisibleIndex || index > series->LastVisibleIndex) return {};
    std::string text;
    if (style == talMark) {
        text = series->MarkTextOf(index);
    } else if (style == talText) {
        text = series->Labels().GetLabelText(index);
    } else if (const TChartValueList* list = series->GetAxisValueList(this)) {
        if (index < list->Count()) {
            const double v = list->GetValueAt(index);
            text = IsDateTimeAxis || list->DateTime()
                       ? DateTimeText(dateTimeFormat_.empty() ? DateOrTimeFormat(CurRange) : dateTimeFormat_, v)
                       : FormatFloat(axisValuesFormat_, v);
        }
    }
    FireGetAxisLabel(series, index, text);
    if (text.empty()) return text;
    const TChartValueList* list = nullptr;
    if (IsDepthAxis)
        list = series->GetAxisValueList(this);
    else if (series->SkipsGaps()) {
        // A series that skips gaps is laid out by point number, so the index is the position while
        // the text shows the real value.
        value = index;
        return text;
    } else
        list = horizontal_ ? series->XValues() : series->YValues();
    value = list && index < list->Count() ? list->GetValueAt(index) : (IsDepthAxis ? series->MinZValue() : index);
    return text;
}

void TChartAxis::PointLabels(TLabelPass& pass, TAxisLabelStyle style)
{
    if (!chart_) return;
    AxisSeries.clear();
    int first = -1, last = -1;
    for (TCustomChartSeries* series : chart_->SeriesList()) {
        if (!series->Active() || !(IsDepthAxis ? series->UsesAxes() : series->UsesAxis(this))) continue;
        if (!chart_->SeriesScalesAxis(series, this)) continue;
        AxisSeries.push_back(series);
        series->CalcFirstLastVisible();
        if (series->FirstVisibleIndex < 0 || series->LastVisibleIndex < series->FirstVisibleIndex) continue;
        // First and last span the visible points of the series together. SeriesLabelOf turns away
        // an index outside a series' own part, so the loop below can use one range for them.
        first = first < 0 ? series->FirstVisibleIndex : std::min(first, series->FirstVisibleIndex);
        last = std::max(last, series->LastVisibleIndex);
    }
    if (first < 0) return;
    const bool across = LabelRunsAcross();
    const int separation = labels_->Separation();
    const int least = LeastLabelRoom();
    TLabelMeasurer measurer(chart_->Canvas(), *labels_->Font());
    auto extentOf = [&](const std::string& text) {
        int width = 0, lines = 1;
        measurer.Measure(text, width, lines);
        return across ? chart_->Canvas().FontHeight() * lines : width;
    };
    for (TCustomChartSeries* series : AxisSeries) {
        // Starts anew for each series, so the room between labels is checked within one series.
        // Labels of different series meet only in the check for an existing tick at the same
        // pixel.
        bool hasPrevious = false;
        int previousPos = 0, previousHalf = 0;
        for (int index = first; index <= last; ++index) {
            double value = 0;
            std::string text = SeriesLabelOf(series, index, style, value);
            if (text.empty()) continue;
            if (value < CurMinimum || value > CurMaximum) continue;
            const int pixel = ValueToPixel(value);
            const bool ticked =
                std::find(TickPositions.begin(), TickPositions.end(), pixel) != TickPositions.end();
            if (!tickOnLabelsOnly_ && !ticked) TickPositions.push_back(pixel);
            if (!pass.Visible) continue;
            // Without separation nothing is measured and labels may overlap.
            if (separation <= 0) {
                PlaceLabel(pass, pixel, value, text, series, index, nullptr);
                continue;
            }
            // Within the previous label's extent no text fits, however short: 200,000 labels
            // on a few hundred pixels need not be measured.
            if (hasPrevious && pixel > previousPos - previousHalf && pixel < previousPos + previousHalf) continue;
            int half = 0;
            auto fits = [&] {
                const int e = extentOf(text);
                // Rounded up on both sides, so that two neighbours keep the whole room apart.
                const int room = std::max(static_cast<int>(std::trunc(e * 0.02 * separation)), least);
                // Half the label plus half its room. With an extent of 40 and separation 10, room
                // is 8 and half is 24, so equal neighbours end up 48 pixels apart.
                half = (e + 1) / 2 + (room + 1) / 2;
                // Both sides are tested because pixels may rise or fall with the index, as on an
                // inverted axis.
                return !hasPrevious || pixel + half <= previousPos - previousHalf ||
                       pixel - half >= previousPos + previousHalf;
            };
            bool ok = fits();
            // Shortens the text a character at a time until it fits or nothing is left. Each try
            // measures again and updates half, so the value stored below belongs to the shortened
            // text.
            while (!ok && labels_->AutoText().Trim() && !text.empty()) {
                DropLastCharacter(text);
                ok = !text.empty() && fits();
            }
            if (!ok || ticked) continue;
            PlaceLabel(pass, pixel, value, text, series, index, nullptr);
            // Updated only after a label was placed, so one that was dropped takes no room from
            // the next.
            previousPos = pixel;
            previousHalf = half;
            hasPrevious = true;
        }
    }
}

// Has to name the same sources FireGetAxisLabel calls. FormatLabelValue turns off its text cache
// by this answer, and a source left out here would be served stale texts.
bool TChartAxis::HasGetAxisLabel() const
{
    return OnGetAxisLabel || (chart_ && (chart_->OnGetAxisLabel || !chart_->AxisLabelHooks.Empty()));
}

bool TChartAxis::HasGetNextAxisLabel() const
{
    return OnGetNextAxisLabel || (chart_ && chart_->OnGetNextAxisLabel);
}

void TChartAxis::FireGetAxisLabel(TCustomChartSeries* series, int index, std::string& text)
{
    // The axis' own handler takes the place of the chart's; they are not both called. The hooks
    // run afterwards in either case and see the text the handler left.
    if (OnGetAxisLabel)
        OnGetAxisLabel(this, series, index, text);
    else if (chart_ && chart_->OnGetAxisLabel)
        chart_->OnGetAxisLabel(this, series, index, text);
    if (chart_) chart_->AxisLabelHooks.Call(this, series, index, text);
}

// The same precedence as for label texts, but without hooks. With no handler set, value and stop
// are left untouched.
void TChartAxis::FireGetNextAxisLabel(int index, double& value, bool& stop)
{
    if (OnGetNextAxisLabel)
        OnGetNextAxisLabel(this, index, value, stop);
    else if (chart_ && chart_->OnGetNextAxisLabel)
        chart_->OnGetNextAxisLabel(this, index, value, stop);
}
