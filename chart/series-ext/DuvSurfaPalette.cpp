/*
 * Colours the points of a 3D series by value, either by blending between range colours or by
 * looking the value up in a list of thresholds kept in ascending order. Changes of data only mark
 * that list stale; PrepareToDraw rebuilds it when needed and measures the value range, so it has
 * to run before point colours are asked for. Entries coloured by hand or loaded from a file are
 * guarded by userColored_ against the stale rebuild. The same list feeds the legend, the binary
 * stream property and the palette text files. TSeriesColorPalette offers all this to another
 * series through a hidden chart that holds a palette series of its own.
 */
#include "chart/series-ext/DuvSurfaPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "platform/core/CodePage.h"
#include "platform/core/Filer.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Streams.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"

TCustom3DPaletteSeries::TCustom3DPaletteSeries(TComponent* owner) : TCustom3DSeries(owner) {}

// The names and defaults here are repeated in TSeriesColorPalette::DeclareProperties, so a change
// to one table belongs in the other as well.
void TCustom3DPaletteSeries::DeclareProperties(TPropertyDeclarer<TCustom3DPaletteSeries>& p)
{
    using S = TCustom3DPaletteSeries;
    p.Color("EndColor", &S::EndColor, &S::SetEndColor).Default(0xFFFFFF);
    p.Integer("LegendEvery", &S::LegendEvery, &S::SetLegendEvery).Default(1);
    p.Color("MidColor", &S::MidColor, &S::SetMidColor).Default(clNone);
    p.Float("PaletteMin", &S::PaletteMin, &S::SetPaletteMin).Default(0.0);
    p.Float("PaletteStep", &S::PaletteStep, &S::SetPaletteStep).Default(0.0);
    p.Integer("PaletteSteps", &S::PaletteSteps, &S::SetPaletteSteps).Default(32);
    p.Enum("PaletteStyle", &S::PaletteStyle, &S::SetPaletteStyle).Default(psPale);
    p.Color("StartColor", &S::StartColor, &S::SetStartColor).Default(0x800000);
    p.Boolean("UseColorRange", &S::UseColorRange, &S::SetUseColorRange).Default(true);
    p.Boolean("UsePalette", &S::UsePalette, &S::SetUsePalette).Default(false);
    p.Boolean("UsePaletteMin", &S::UsePaletteMin, &S::SetUsePaletteMin).Default(false);
}

// ---------------------------------------------------------------- setters

void TCustom3DPaletteSeries::SetRangeColor(TColor& field, TColor value)
{
    // field refers to the member to change, so the comparison must come before the assignment. An
    // equal colour costs no repaint.
    if (field == value) return;
    field = value;
    PaletteChanged();
    RequestRepaint();
}

void TCustom3DPaletteSeries::SetUseColorRange(bool value)
{
    if (useColorRange_ == value) return;
    useColorRange_ = value;
    // Switching the range on leaves "Color each" off for the user; a file gives both as saved.
    if (value && !HasState(csLoading)) SetColorEachPoint(false);
    PaletteChanged();
    RequestRepaint();
}

void TCustom3DPaletteSeries::SetUsePalette(bool value)
{
    if (usePalette_ == value) return;
    usePalette_ = value;
    if (value) {
        if (!HasState(csLoading)) SetColorEachPoint(false);
        // Builds entries only if the series already has points; otherwise PrepareToDraw does it
        // once there are some.
        CheckPaletteEmpty();
    }
    PaletteChanged();
    RequestRepaint();
}

void TCustom3DPaletteSeries::SetPaletteSteps(int value)
{
    paletteSteps_ = value;
    // There is no test for an unchanged value: setting the same number again also rebuilds the
    // entries and drops the hand-coloured mark. A negative number gives an empty palette.
    CreateDefaultPalette(paletteSteps_);
}

void TCustom3DPaletteSeries::SetPaletteStyle(TDuvPaletteStyle value)
{
    if (paletteStyle_ == value) return;
    paletteStyle_ = value;
    // The entries of a generated style are worthless under another one, so they are dropped and
    // made again by CheckPaletteEmpty. Changing to psCustom keeps them as the starting point for
    // editing.
    if (value != psCustom) palette_.clear();
    PaletteChanged();
    RequestRepaint();
}

void TCustom3DPaletteSeries::SetPaletteMin(double value)
{
    paletteMin_ = value;
    CreateDefaultPalette(paletteSteps_);
}

void TCustom3DPaletteSeries::SetPaletteStep(double value)
{
    // A step of 0 makes CreateDefaultPalette derive the step from the range of the data.
    paletteStep_ = value;
    CreateDefaultPalette(paletteSteps_);
}

void TCustom3DPaletteSeries::SetUsePaletteMin(bool value)
{
    usePaletteMin_ = value;
    CreateDefaultPalette(paletteSteps_);
}

// Held at 1 or more, since GetPointCount divides the palette length by it.
void TCustom3DPaletteSeries::SetLegendEvery(int value) { ChangeInteger(legendEvery_, std::max(1, value)); }

// ---------------------------------------------------------------- colours

void TCustom3DPaletteSeries::UpdateValueRange()
{
    const double range = PaletteValueList()->GetSpan();
    // 0 stands for "all values equal" and avoids a division by zero; RangeColorOf tests for it and
    // answers with endColor_.
    inverseRange_ = range == 0 ? 0 : 1 / range;
}

namespace {

std::uint8_t ByteOf(TColor color, int byte) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(color) >> (8 * byte)); }

// Red lies in the lowest byte: red 255, green 128, blue 0 pack to 0x0080FF. Each part must be
// within 0 to 255 or it spills into its neighbour.
TColor PackRgb(int red, int green, int blue) { return static_cast<TColor>(red | (green << 8) | (blue << 16)); }

TColor Recombine(const long long bytes[4])
{
    std::uint32_t result = 0;
    // Masking keeps a part that left 0 to 255 from changing the other bytes.
    for (int b = 0; b < 4; ++b) result |= static_cast<std::uint32_t>(bytes[b] & 0xFF) << (8 * b);
    return static_cast<TColor>(result);
}

TColor Blend(TColor from, TColor to, double s)
{
    long long bytes[4];
    // Each byte moves on its own, and the difference may be negative: from 200 to 100 at s = 0.5
    // gives 200 - 50 = 150. At s = 0 the result is from, at s = 1 it is to.
    for (int b = 0; b < 4; ++b) bytes[b] = ByteOf(from, b) + Rnd(s * (ByteOf(to, b) - ByteOf(from, b)));
    return Recombine(bytes);
}

}  // namespace

TColor TCustom3DPaletteSeries::RangePercentColor(double t) const
{
    // t runs from endColor_ at 0 to startColor_ at 1, so low values take the end colour. With a
    // middle colour each half is stretched to a full blend: t = 0.75 lies halfway between
    // midColor_ and startColor_, t = 0.25 halfway between endColor_ and midColor_.
    if (midColor_ == clNone) return Blend(endColor_, startColor_, t);
    // The half-range factor is held in single precision, as stored palettes were made with it.
    if (t >= 0.5) return Blend(midColor_, startColor_, static_cast<float>((t - 0.5) * 2));
    return Blend(endColor_, midColor_, static_cast<float>(t * 2));
}

TColor TCustom3DPaletteSeries::RangeColorOf(double value) const
{
    if (inverseRange_ == 0) return endColor_;
    TChartValueList* list = PaletteValueList();
    const double d = value - list->GetMinimum();
    if (d < 0) return endColor_;
    if (value > list->GetMaximum()) return startColor_;
    // inverseRange_ comes from the last UpdateValueRange, while minimum and maximum are read now,
    // so the product is capped at 1. With values from 10 to 20 and an up-to-date inverse of 0.1,
    // the value 15 gives 0.5.
    return RangePercentColor(std::min(d * inverseRange_, 1.0));
}

TColor TCustom3DPaletteSeries::ValueColor(double value) const
{
    if (useColorRange_) return RangeColorOf(value);
    if (usePalette_ && !palette_.empty()) {
        // Finds the first entry whose UpToValue is not below the value, which relies on ascending
        // order. With entries at 10, 20 and 30, the value 20 takes the second, 21 the third, and
        // 35 falls past the end and takes the last colour.
        const auto it = std::lower_bound(palette_.begin(), palette_.end(), value,
                                         [](const TGridPalette& entry, double v) { return entry.UpToValue < v; });
        return it == palette_.end() ? palette_.back().Color : it->Color;
    }
    return GetSeriesColor();
}

TColor TCustom3DPaletteSeries::GetPointColor(int index) const
{
    // A colour stored for the point goes before range and palette; clDefault means that none was
    // stored.
    TColor color = StoredPointColor(index);
    if (color == clDefault) {
        const TChartValueList* values = PaletteValueList();
        // A point past the data (an empty series' legend symbol) has no value to colour by.
        if (ColorEachPoint() || (!useColorRange_ && !usePalette_) || index < 0 || index >= values->Count())
            color = TCustom3DSeries::GetPointColor(index);
        else
            color = ValueColor(values->GetValueAt(index));
    }
    // The handler is called last, whichever way the colour was chosen, stored colours included.
    if (OnGetColor) OnGetColor(const_cast<TCustom3DPaletteSeries*>(this), index, color);
    return color;
}

void TCustom3DPaletteSeries::ColorEachPointChanged(int index) { TCustom3DSeries::ColorEachPointChanged(index); }

// ---------------------------------------------------------------- palette

int TCustom3DPaletteSeries::AddPaletteEntry(double upToValue, TColor color)
{
    // Inserting at the upper bound keeps the list ascending and puts an equal value after those
    // already there. The index returned is the place in this order, and later insertions may shift
    // it.
    const auto it = std::upper_bound(palette_.begin(), palette_.end(), upToValue,
                                     [](double v, const TGridPalette& entry) { return v < entry.UpToValue; });
    const auto at = palette_.insert(it, TGridPalette{upToValue, color, {}});
    stale_ = false;
    return static_cast<int>(at - palette_.begin());
}

int TCustom3DPaletteSeries::AddPalette(TColor color, double upToValue)
{
    const int index = AddPaletteEntry(upToValue, color);
    // Keeps CheckPaletteEmpty from replacing the entry when the data changes. It must follow
    // AddPaletteEntry alone, not CreateDefaultPalette, which takes the mark away again.
    userColored_ = true;
    return index;
}

// An empty palette is filled with default entries at the next drawing if there are points, so a
// caller's own entries should be added before that.
void TCustom3DPaletteSeries::ClearPalette() { palette_.clear(); }

void TCustom3DPaletteSeries::PaletteValueRange(double& minimum, double& range)
{
    minimum = PaletteValueList()->GetMinimum();
    range = PaletteValueList()->GetSpan();
}

void TCustom3DPaletteSeries::CreateDefaultPalette(int steps)
{
    // 0 asks for the number in paletteSteps_, and a negative count becomes 0.
    const int n = std::max(0, steps == 0 ? paletteSteps_ : steps);
    userColored_ = false;
    double minimum = 0, range = 0;
    PaletteValueRange(minimum, range);
    // n entries have n - 1 gaps, so the last one lands on the maximum: values from 0 to 62 with 32
    // entries give a step of 2 and a last entry of 31 * 2 = 62. A single entry stands at the
    // minimum.
    const double step = paletteStep_ != 0 ? paletteStep_ : range / std::max(1, n - 1);
    const double first = usePaletteMin_ ? paletteMin_ : minimum;
    if (paletteStyle_ == psCustom) {
        const std::size_t old = palette_.size();
        palette_.resize(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            palette_[i].UpToValue = first + static_cast<double>(i) * step;
            // A custom palette keeps its colours and labels and only has its values laid out anew.
            // Added entries repeat the old colours in turn: growing from 3 to 5, entries 3 and 4
            // take the colours of 0 and 1.
            if (i >= old && old > 0) palette_[i].Color = palette_[i % old].Color;
        }
    } else {
        palette_.clear();
        const double pi = std::acos(-1.0);
        for (int i = 0; i < n; ++i) {
            TColor color = 0;
            switch (paletteStyle_) {
            case psRainbow:
                // This continues the for loop, not the switch: without a chart no entry is added,
                // and the empty palette lets CheckPaletteEmpty try again later.
                if (!ParentChart()) continue;
                color = RainbowPalette[i % 25];
                break;
            case psGrayScale:
            case psInvGray: {
                // Dividing by n and not n - 1 stops short of the far end: with 32 steps the greys
                // run from 0 to 247, or from 255 down to 8 when inverted.
                long long v = Rnd(i * (255.0 / n));
                if (paletteStyle_ == psInvGray) v = 255 - v;
                color = PackRgb(static_cast<int>(v), static_cast<int>(v), static_cast<int>(v));
                break;
            }
            default: {
                const double a = i * ((paletteStyle_ == psPale ? pi : 2 * pi) / n);
                // Adding 1 to a sine or cosine and multiplying by 127 keeps each part within 0 to
                // 254. The first entry, at a = 0, has red 127, green 127 and blue 254.
                color = PackRgb(static_cast<int>((std::sin(a / 2.0) + 1) * 127), static_cast<int>((std::sin(a / 1.0) + 1) * 127),
                            static_cast<int>((std::cos(a / 1.0) + 1) * 127));
            }
            }
            // Goes through the sorted insertion, so the list stays ascending even when a negative
            // paletteStep_ makes the values fall.
            AddPaletteEntry(first + step * i, color);
        }
    }
    PaletteChanged();
    stale_ = false;
    RequestRepaint();
}

void TCustom3DPaletteSeries::CheckPaletteEmpty()
{
    // Without points there is no range to build from. A stale palette is rebuilt only if nobody
    // coloured it, but an empty one is rebuilt in either case.
    if (PointCount() > 0 && (palette_.empty() || (stale_ && !userColored_))) CreateDefaultPalette(paletteSteps_);
}

void TCustom3DPaletteSeries::ApplyColorsToPalette(const std::vector<TColor>& colors)
{
    if (colors.empty()) return;
    // Rebuilding comes first because it fixes the number of entries and clears userColored_, which
    // is set again below to protect the new colours.
    CreateDefaultPalette(paletteSteps_);
    const std::size_t count = std::min(palette_.size(), static_cast<std::size_t>(std::max(0, paletteSteps_)));
    for (std::size_t i = 0; i < count; ++i) palette_[i].Color = colors[i % colors.size()];
    userColored_ = true;
    RequestRepaint();
}

void TCustom3DPaletteSeries::ColorRangeToPalette()
{
    // The range is otherwise measured only when drawing: a series never drawn has none yet.
    UpdateValueRange();
    // Only the colours change; each entry keeps its threshold and label.
    for (TGridPalette& entry : palette_) entry.Color = RangeColorOf(entry.UpToValue);
    PaletteChanged();
    RequestRepaint();
}

// Takes the entries as given, without sorting, repainting or touching the flags, so the caller
// must pass them in ascending order.
void TCustom3DPaletteSeries::AssignPaletteArray(const TCustom3DPalette& palette) { palette_ = palette; }

void InvertPalette(TCustom3DPaletteSeries* series)
{
    TCustom3DPalette palette = series->Palette();
    const std::size_t count = palette.size();
    // Only colours are swapped, so thresholds stay ascending and labels stay with their values. Of
    // five entries, 0 and 4 then 1 and 3 trade colours, and the middle one stays.
    for (std::size_t i = 0; i < count / 2; ++i) std::swap(palette[i].Color, palette[count - 1 - i].Color);
    series->AssignPaletteArray(palette);
    series->RequestRepaint();
}

// ---------------------------------------------------------------- series protocol

void TCustom3DPaletteSeries::PrepareToDraw()
{
    // Draw-time colours depend on both steps: ValueColor reads the entries made here, and
    // RangeColorOf the inverse range measured next.
    CheckPaletteEmpty();
    UpdateValueRange();
}

void TCustom3DPaletteSeries::NotifyDependents(TDependentChange code, int index)
{
    TCustom3DSeries::NotifyDependents(code, index);
    // Only marks the palette, so a run of changes leads to one rebuild at the next
    // CheckPaletteEmpty. A plain data change leaves the mark alone unless the series has linked
    // series.
    if (code != TDependentChange::DataChanged || !GetLinkedSeries().empty()) stale_ = true;
}

void TCustom3DPaletteSeries::ClearPoints()
{
    TCustom3DSeries::ClearPoints();
    // Emptying the list makes the next points get thresholds of their own, even where the old
    // entries were coloured by hand. A custom palette survives.
    if (usePalette_ && paletteStyle_ != psCustom) palette_.clear();
}

void TCustom3DPaletteSeries::LoadFromSourceSeries(TCustomChartSeries* source)
{
    TCustom3DSeries::LoadFromSourceSeries(source);
    // Must follow the base call, since the default thresholds are measured from the points just
    // loaded.
    CreateDefaultPalette(paletteSteps_);
}

void TCustom3DPaletteSeries::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TCustom3DPaletteSeries*>(source)) {
        palette_ = other->palette_;
    }
    TCustom3DSeries::Assign(source);
}

void TCustom3DPaletteSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TCustom3DPaletteSeries*>(source)) {
        // Copies how colours are chosen but not the entries themselves; Assign is the method that
        // copies those.
        AssignPublishedNamed(*this, *other, {"StartColor", "MidColor", "EndColor", "LegendEvery"});
        // Their setters switch "Color each" off and make the palette anew.
        usePalette_ = other->usePalette_;
        useColorRange_ = other->useColorRange_;
        paletteSteps_ = other->paletteSteps_;
        paletteStyle_ = other->paletteStyle_;
    }
    TCustom3DSeries::AssignFormat(source);
}

// ---------------------------------------------------------------- "CustomPalette"

void TCustom3DPaletteSeries::DefineProperties(TFiler& filer)
{
    TCustom3DSeries::DefineProperties(filer);
    // Only a custom palette is offered for writing, because the entries of the other styles can be
    // generated again from the published properties.
    filer.DefineBinaryProperty(
        "CustomPalette", [this](TStream& stream) { ReadPalette(stream); },
        [this](TStream& stream) { WritePalette(stream); }, paletteStyle_ == psCustom);
}

void TCustom3DPaletteSeries::WritePalette(TStream& stream) const
{
    // The layout is a 4-byte count, then 12 bytes for each entry: an 8-byte threshold and a 4-byte
    // colour. Two entries take 28 bytes. Labels are not stored, and ReadPalette relies on exactly
    // this layout.
    const std::int32_t count = static_cast<std::int32_t>(palette_.size());
    stream.WriteBuffer(&count, 4);
    for (const TGridPalette& entry : palette_) {
        stream.WriteBuffer(&entry.UpToValue, 8);
        const std::int32_t color = entry.Color;
        stream.WriteBuffer(&color, 4);
    }
}

void TCustom3DPaletteSeries::ReadPalette(TStream& stream)
{
    // The count is checked against the bytes present before anything is kept.
    std::int32_t count = 0;
    stream.ReadBuffer(&count, 4);
    // The count is widened before multiplying, as 200 million entries times 12 would overflow 32
    // bits. The sizes must match exactly: 3 entries need 36 remaining bytes, no more and no less.
    if (count < 0 || static_cast<std::int64_t>(count) * 12 != stream.Remaining())
        throw EReadError("CustomPalette of " + Name() + ": " + std::to_string(count) + " entries do not fit " +
                         std::to_string(stream.Remaining()) + " bytes");
    // Filled aside and moved in at the end, so a failing read leaves the present palette as it
    // was.
    TCustom3DPalette palette(static_cast<std::size_t>(count));
    for (TGridPalette& entry : palette) {
        stream.ReadBuffer(&entry.UpToValue, 8);
        std::int32_t color = 0;
        stream.ReadBuffer(&color, 4);
        entry.Color = color;
    }
    palette_ = std::move(palette);
    // The points read before it marked the palette stale: the palette saved with them is the one
    // to draw, not one the first drawing would build anew.
    stale_ = false;
}

// ---------------------------------------------------------------- legend

bool TCustom3DPaletteSeries::LegendListsPalette() const
{
    return (useColorRange_ || usePalette_) && PointCount() > 0 && !LegendListsPoints;
}

int TCustom3DPaletteSeries::GetPointCount() const
{
    if (!LegendListsPalette()) return TCustom3DSeries::GetPointCount();
    const int length = static_cast<int>(palette_.size());
    // Rounded up: every item then names an entry of the palette.
    return legendEvery_ < 2 ? length : (length + legendEvery_ - 1) / legendEvery_;
}

TColor TCustom3DPaletteSeries::GetLegendItemColor(int index) const
{
    if (!LegendListsPalette()) return TCustom3DSeries::GetLegendItemColor(index);
    const int entry = LegendPaletteIndex(index);
    const bool inside = entry >= 0 && entry < static_cast<int>(palette_.size());
    // The range goes before the palette, as in ValueColor, so legend and points agree when both
    // are switched on.
    if (useColorRange_ && inside) return RangeColorOf(palette_[static_cast<std::size_t>(entry)].UpToValue);
    if (usePalette_ && inside) return palette_[static_cast<std::size_t>(entry)].Color;
    return GetSeriesColor();
}

void TCustom3DPaletteSeries::BuildMarkText(int index, TLegendTextStyle style, std::string& text) const
{
    if (!LegendListsPalette()) {
        TCustom3DSeries::BuildMarkText(index, style, text);
        return;
    }
    text.clear();
    // A row outside the list yields an empty text, as the string was cleared first.
    if (index < 0 || index >= GetPointCount()) return;
    const int entry = LegendPaletteIndex(index);
    if (entry < 0 || entry >= static_cast<int>(palette_.size())) return;
    const TGridPalette& item = palette_[static_cast<std::size_t>(entry)];
    const std::string value = FormatFloat(ValueFormat(), item.UpToValue);
    const std::string number = std::to_string(entry);
    const std::string sep(1, LegendColumnSeparator);
    switch (style) {
    case ltsPlain: text = item.Label; break;
    case ltsLeftValue:
    // Palette entries carry no percentage, so the percent styles show the threshold just as the
    // value styles do.
    case ltsLeftPercent: text = value + sep + item.Label; break;
    case ltsRightValue:
    case ltsRightPercent: text = item.Label + sep + value; break;
    case ltsXValue: text = number; break;
    case ltsXAndValue:
    case ltsXAndPercent: text = number + sep + value; break;
    case ltsXAndText: text = number + sep + item.Label; break;
    case ltsValue:
    case ltsPercent: text = value; break;
    }
}

void TCustom3DPaletteSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    TCustomAxisPanel* chart = ParentChart();
    // Only index -1 with the colour range on gets the gradient; other symbols are left to the base
    // class.
    if (index != -1 || !useColorRange_ || !chart) {
        TCustom3DSeries::PaintLegendSymbol(index, rect);
        return;
    }
    TCanvas3D& canvas = chart->Canvas();
    canvas.Brush().SetStyle(bsClear);
    canvas.RectangleRect(rect);
    TDuvGradient gradient;
    gradient.SetVisible(true);
    // The ends look exchanged but match RangePercentColor, where the lowest value has endColor_.
    // The gradient is drawn one pixel inside rect, so the outline drawn above stays visible.
    gradient.SetStartColor(endColor_);
    gradient.SetMidColor(midColor_);
    gradient.SetEndColor(startColor_);
    gradient.Draw(canvas, TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1});
}

// ---------------------------------------------------------------- gallery

void TCustom3DPaletteSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustom3DSeries::ListSubGalleryStyles(callback);
    // ApplySubGalleryStyle knows this style as index 1, which holds only while the base class
    // lists exactly one style before it.
    callback(DuvMsgSubColorRange);
}

void TCustom3DPaletteSeries::ApplySubGalleryStyle(int index)
{
    if (index != 1) {
        TCustom3DSeries::ApplySubGalleryStyle(index);
        return;
    }
    SetUseColorRange(true);
    SetUsePalette(false);
}

void TCustom3DPaletteSeries::GalleryPalette()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) {
        SetPaletteStyle(psRainbow);
        return;
    }
    // The style has to be custom before the colours are applied, because the rebuild in
    // ApplyColorsToPalette keeps entries and labels only for psCustom.
    SetPaletteStyle(psCustom);
    std::vector<TColor> colors;
    for (int i = 0; i < paletteSteps_; ++i) colors.push_back(chart->ColorFromPalette(i));
    ApplyColorsToPalette(colors);
}

void TCustom3DPaletteSeries::SetGalleryLook()
{
    TCustom3DSeries::SetGalleryLook();
    // ValueColor asks the range first, so the palette would not show while the range is on.
    SetUseColorRange(false);
    Pen().SetColor(clBlack);
    SetUsePalette(true);
    GalleryPalette();
}

void TCustom3DPaletteSeries::SetGalleryView3D(bool value)
{
    TCustomAxisPanel* chart = ParentChart();
    if (galleryView3D_ && chart) {
        // The chart stays in 3D mode for both settings; the flat look comes from rotation 0,
        // elevation 270 and no perspective.
        chart->SetView3D(true);
        TView3DOptions& view = chart->View3DOptions();
        view.SetZoom(60);
        view.SetVertOffset(-2);
        view.SetRotation(value ? 335 : 0);
        view.SetElevation(value ? 340 : 270);
        view.SetPerspective(value ? 160 : 0);
    }
    GalleryPalette();
}

// ---------------------------------------------------------------- palette files

std::string PaletteFileText(const TCustom3DPaletteSeries& series)
{
    // The heading starts with "//", which ReadPaletteText skips. Each further line holds a decimal
    // colour, a blank and the threshold. The threshold goes through the series' value format, so
    // digits that format drops are lost in the file, and labels are not written.
    std::string text = "// " + DuvMsgFilterColor + " " + DuvMsgSubUpToValue + "\r\n";
    for (const TGridPalette& entry : series.Palette())
        text += std::to_string(entry.Color) + " " + FormatFloat(series.ValueFormat(), entry.UpToValue) + "\r\n";
    return text;
}

void SavePaletteToFile(const TCustom3DPaletteSeries* series, const std::string& fileName)
{
    WriteFileSafely(fileName, Utf8ToAnsi(PaletteFileText(*series)));
}

TCustom3DPalette ReadPaletteText(const std::string& text)
{
    TCustom3DPalette palette;
    const char thousands = FormatSettings().ThousandSeparator;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string trimmed = Trim(line);
        const std::size_t blank = trimmed.find(' ');
        // Headings, empty lines and lines without a blank between two fields are passed over.
        if (trimmed.rfind("//", 0) == 0 || blank == std::string::npos) continue;
        const TColor color = StrToInt(trimmed.substr(0, blank));
        // Values of 1000 and more are written with group separators.
        std::string number = Trim(trimmed.substr(blank + 1));
        // "1,250.5" becomes "1250.5". When both separators are the same character, erasing it
        // would take the decimal point away too, so the text is left alone.
        if (thousands != FormatSettings().DecimalSeparator) std::erase(number, thousands);
        const double value = StrToFloat(number);
        // The lines may come in any order: each entry is inserted in its sorted place, and equal
        // thresholds keep the order of the file.
        const auto at = std::upper_bound(palette.begin(), palette.end(), value,
                                         [](double v, const TGridPalette& entry) { return v < entry.UpToValue; });
        palette.insert(at, TGridPalette{value, color, {}});
    }
    return palette;
}

void TCustom3DPaletteSeries::LoadPaletteFromFile(const std::string& fileName)
{
    // Parsed completely before palette_ is touched, so an exception on the way keeps the old
    // entries. The two flags set below then protect the loaded ones from a rebuild when the data
    // changes.
    TCustom3DPalette palette = ReadPaletteText(AnsiToUtf8(ReadFileWhole(fileName)));
    palette_ = std::move(palette);
    userColored_ = true;
    stale_ = false;
    PaletteChanged();
    RequestRepaint();
}

// ---------------------------------------------------------------- hidden palette

TSpecialChart::TSpecialChart(TCustomChartSeries* ownerSeries) : TCustomChart(nullptr), OwnerSeries(ownerSeries) {}

void TSpecialChart::Invalidate()
{
    // A repaint asked of the hidden chart is passed to the series that owns the palette, if there
    // is one.
    if (OwnerSeries) OwnerSeries->RequestRepaint();
}

TSeriesColorPalette::TSeriesColorPalette(TCustomChartSeries* ownerSeries)
    : chart_(std::make_unique<TSpecialChart>(ownerSeries)), series_(new TPaletteSeries(chart_.get()))
{
    // Besides its use in drawing, the parent chart is what lets CreateDefaultPalette produce
    // rainbow entries.
    series_->SetParentChart(chart_.get());
}

// The destructor's body runs before the members are destroyed, so the series is freed while chart_
// still exists.
TSeriesColorPalette::~TSeriesColorPalette() { FreeComponent(series_); }

void TSeriesColorPalette::DeclareProperties(TPropertyDeclarer<TSeriesColorPalette>& p)
{
    using P = TSeriesColorPalette;
    p.Color("EndColor", &P::EndColor, &P::SetEndColor).Default(0xFFFFFF);
    p.Integer("LegendEvery", &P::LegendEvery, &P::SetLegendEvery).Default(1);
    p.Color("MidColor", &P::MidColor, &P::SetMidColor).Default(clNone);
    p.Float("PaletteMin", &P::PaletteMin, &P::SetPaletteMin).Default(0.0);
    p.Float("PaletteStep", &P::PaletteStep, &P::SetPaletteStep).Default(0.0);
    p.Integer("PaletteSteps", &P::GetPaletteSteps, &P::SetPaletteSteps).Default(32);
    p.Enum("PaletteStyle", &P::PaletteStyle, &P::SetPaletteStyle).Default(psPale);
    p.Color("StartColor", &P::StartColor, &P::SetStartColor).Default(0x800000);
    p.Boolean("UseColorRange", &P::UseColorRange, &P::SetUseColorRange).Default(true);
    p.Boolean("UsePalette", &P::UsePalette, &P::SetUsePalette).Default(false);
    p.Boolean("UsePaletteMin", &P::UsePaletteMin, &P::SetUsePaletteMin).Default(false);
}

// Sets the value range by giving the hidden series two points with first and second as their Y
// values; their order does not matter. Calling PrepareToDraw directly brings entries and inverse
// range up to date at once, and the guard resumes updates even if a step throws.
void TSeriesColorPalette::SetValueRange(TColor color, double first, double second)
{
    series_->SuspendUpdates();
    const TScopeGuard resume([this] { series_->ResumeUpdates(); });
    series_->ClearPoints();
    series_->AddXYZ(0, first, 0);
    series_->AddXYZ(0, second, 0);
    series_->SetSeriesColor(color);
    series_->PrepareToDraw();
}

void TSeriesColorPalette::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TSeriesColorPalette*>(source);
    if (!other) return TPersistent::Assign(source);
    TCustomChartSeries* owner = chart_->OwnerSeries;
    {
        // The hold ends with this block, before the owner is asked for its repaint below.
        const TRepaintHold hold(owner ? owner->ParentChart() : nullptr);
        AssignPublishedProperties(*this, const_cast<TSeriesColorPalette&>(*other));
        // What the table cannot say: the range of values last measured, and the entries made
        // for it (a custom palette, or one a user coloured).
        const TPaletteSeries& from = *other->series_;
        // Two points are what SetValueRange leaves behind, so any other count means no range was
        // set.
        if (from.PointCount() == 2)
            SetValueRange(from.GetSeriesColor(), from.YValues()->GetValueAt(0), from.YValues()->GetValueAt(1));
        // Copied last, because the property setters and SetValueRange above can rebuild or empty
        // the entries.
        series_->AssignPaletteArray(from.Palette());
    }
    if (owner) owner->RequestRepaint();
}

void DuvSurfaPaletteInitialization()
{
    // Has to run before a stream that names this class is read.
    RegisterClassForStreaming(TPaletteSeries::StaticClass());
}
