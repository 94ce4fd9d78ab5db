/*
 * Lays out and paints a chart's legend and maps mouse points and clicks back to its items.
 * CalcLegend does the measuring: it settles the style, counts the items, builds and measures their
 * texts, sets Bounds and, unless told otherwise, takes the legend's room from the chart rectangle.
 * PaintLegend draws from the fields CalcLegend left behind (the shown range, rows, columns, text
 * caches and x positions), so it has to run after it. ItemAtPoint reads the same fields, and
 * ClickItem turns an item index into a change of active series or groups.
 */
#include "chart/engine/ChartLegend.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"

// ---------------------------------------------------------------- symbol

TLegendSymbol::TLegendSymbol(TCustomDuvPanel* panel, std::function<int()> rowHeight)
    : panel_(panel), rowHeight_(std::move(rowHeight)), emboss_(std::make_unique<TDuvEmboss>([this](TObject*) { Repaint(); })),
      gradient_(std::make_unique<TDuvGradient>([this](TObject*) { Repaint(); })),
      pen_(std::make_unique<TDuvPen>([this](TObject*) { Repaint(); })),
      shadow_(std::make_unique<TDuvShadow>([this](TObject*) { Repaint(); }))
{
    shadow_->SetDefaultValues(false, clBlack, 1);
    emboss_->SetDefaultValues(false, clBlack, 1);
}

TLegendSymbol::~TLegendSymbol() = default;
void TLegendSymbol::DeclareProperties(TPropertyDeclarer<TLegendSymbol>& p)
{
    using S = TLegendSymbol;
    p.Boolean("Continuous", &S::Continuous, &S::SetContinuous).Default(false);
    p.Boolean("DefaultPen", &S::DefaultPen, &S::SetDefaultPen).Default(true);
    p.Object("Emboss", &S::Emboss, &S::SetEmboss);
    p.Object("Gradient", &S::Gradient, &S::SetGradient);
    p.Integer("Height", &S::Height, &S::SetHeight).Default(100);
    p.Enum("HeightUnits", &S::HeightUnits, &S::SetHeightUnits).Default(lcsPercent);
    p.Object("Pen", &S::Pen, &S::SetPen);
    p.Enum("Position", &S::Position, &S::SetPosition).Default(spLeft);
    p.Object("Shadow", &S::Shadow, &S::SetShadow);
    p.Boolean("Squared", &S::Squared, &S::SetSquared).Default(true);
    p.Boolean("Visible", &S::Visible, &S::SetVisible).Default(true);
    p.Integer("Width", &S::Width, &S::SetWidth).Default(20);
    p.Enum("WidthUnits", &S::WidthUnits, &S::SetWidthUnits).Default(lcsPercent);
    p.Event("OnDraw", &S::OnDraw);
}
// The setters copy into the objects the symbol owns and never adopt the one passed in, so the
// owned objects stay the same for the symbol's whole life.
void TLegendSymbol::SetEmboss(const TDuvEmboss* value) { emboss_->Assign(value); }
void TLegendSymbol::SetGradient(const TDuvGradient* value) { gradient_->Assign(value); }
void TLegendSymbol::SetPen(const TDuvPen* value) { pen_->Assign(value); }
void TLegendSymbol::SetShadow(const TDuvShadow* value) { shadow_->Assign(value); }
// A percentage up to 100 is taken of the row height less 4 pixels: a row of 20 and a height of 50
// give (20 - 4) * 0.5 = 8. Above 100 the answer is the plain text height, because CalcItemHeight
// has already stretched the row by that percentage.
int TLegendSymbol::PixelHeight() const
{
    if (heightUnits_ == lcsPixels) return height_;
    if (height_ <= 100) return static_cast<int>(std::nearbyint(((rowHeight_ ? rowHeight_() : 0) - 4) * height_ * 0.01));
    return panel_ ? panel_->Canvas().TextHeight("W") : 0;
}

// base is the width the percentage is taken of, for example 120 * 20 % = 24. Squared wins over
// both width units, and a hidden symbol takes no width at all, which the layout sums rely on.
int TLegendSymbol::PixelWidth(int base) const
{
    if (!visible_) return 0;
    if (squared_) return PixelHeight();
    if (widthUnits_ == lcsPixels) return width_;
    return static_cast<int>(std::nearbyint(base * width_ * 0.01));
}

void TLegendSymbol::PaintSymbol(TColor color, const TRect& r)
{
    if (!panel_) return;
    TCanvas3D& canvas = panel_->Canvas();
    // Shadow and emboss are drawn first so that the symbol's rectangle lies on top of them.
    if (shadow_->Visible()) shadow_->DrawRect(canvas, r);
    if (emboss_->Visible()) emboss_->DrawRect(canvas, r);
    // With the default pen the canvas keeps the pen the caller has put there.
    if (!defaultPen_) canvas.AssignPen(*pen_);
    // The item's colour becomes the end colour of the symbol's gradient. Without a symbol
    // gradient, one left on the canvas brush is switched off first, so that the item is filled
    // with its plain colour.
    if (gradient_->Visible()) {
        gradient_->SetEndColor(color);
        canvas.Brush().GetGradient()->Assign(gradient_.get());
    } else {
        if (canvas.Brush().PeekGradient()) canvas.Brush().PeekGradient()->SetVisible(false);
        canvas.Brush().SetColor(color);
    }
    canvas.ApplyBrush(canvas.Brush());
    // Without an outline the fill takes one more pixel to the right and below. If the brush is
    // clear too, nothing is drawn.
    if (canvas.Pen().Style() == psClear) {
        if (canvas.Brush().Style() != bsClear) canvas.Rectangle(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
        return;
    }
    auto* chart = dynamic_cast<TCustomAxisPanel*>(panel_);
    // A black symbol on a black legend would vanish, so its outline turns white. This happens only
    // with the default pen; a pen the user chose is left alone.
    if (defaultPen_ && color == clBlack && chart && chart->LegendColor == clBlack) {
        canvas.Pen().SetColor(clWhite);
        canvas.ApplyPen();
    }
    // The rectangle shrinks by the pen width on each side, so that a wide outline stays within r:
    // a pen of 2 turns 10..30 into 12..28.
    const int w = canvas.Pen().Width();
    canvas.Rectangle(r.Left + w, r.Top + w, r.Right - w, r.Bottom - w);
}

void TLegendSymbol::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}
// The change callbacks of emboss, gradient, pen and shadow all end here. A symbol without a panel
// still announces the change but has nothing to repaint.
void TLegendSymbol::Repaint()
{
    AnnounceChange(this);
    if (panel_) panel_->Invalidate();
}

// ---------------------------------------------------------------- items

TLegendItem::~TLegendItem() = default;
void TLegendItem::SetAlign(int value)
{
    align_ = value;
    Changed(false);
}
// The item's own font is made on first request as a copy of the legend's font. From then on the
// item no longer follows the legend, which is why DrawItem looks with PeekFont instead of calling
// this.
TDuvFont* TLegendItem::GetFont()
{
    if (!font_) {
        font_ = std::make_unique<TDuvFont>();
        if (legend_) font_->Assign(legend_->Font());
    }
    return font_.get();
}
// Null drops the item's own font, and the item is drawn in the legend's font again.
void TLegendItem::SetFont(const TDuvFont* value)
{
    if (!value) font_.reset();
    else GetFont()->Assign(value);
}
void TLegendItem::SetLeft(int value)
{
    left_ = value;
    Changed(true);
}
void TLegendItem::SetTop(int value)
{
    top_ = value;
    Changed(true);
}
void TLegendItem::SetText(const std::string& value)
{
    text_ = value;
    Changed(false);
}
void TLegendItem::SetText2(const std::string& value)
{
    text2_ = value;
    Changed(false);
}
// Painting stores here what it drew. It writes the fields directly because the setters would call
// Changed, which would mark the list as custom and ask for another repaint.
void TLegendItem::Record(int left, int top, int align, const std::string& text, const std::string& text2)
{
    left_ = left;
    top_ = top;
    align_ = align;
    text_ = text;
    text2_ = text2;
}
// An edit from outside makes the list custom: the texts then come from the items, and PaintLegend
// no longer empties the list. Only a change of Left or Top also sets CustomPositioned, which makes
// DrawItem use the items' stored places. An item without a legend just keeps its values.
void TLegendItem::Changed(bool positioned)
{
    if (!legend_) return;
    legend_->Items().Custom = true;
    if (positioned) legend_->Items().CustomPositioned = true;
    legend_->InvalidateParent();
}

// Fills the gap up to index with empty slots and makes an item only in the slot asked for: with 2
// slots, index 4 adds three and creates one item. The list owns the item. A negative index is not
// checked here.
TLegendItem* TLegendItems::ItemAt(int index)
{
    while (Count() <= index) items_.push_back(nullptr);
    if (!items_[index]) items_[index] = std::make_unique<TLegendItem>(legend_);
    return items_[index].get();
}

// Unlike ItemAt this creates nothing; it answers null both for an index out of range and for a
// slot that was never filled.
TLegendItem* TLegendItems::Peek(int index) const
{
    return index >= 0 && index < Count() ? items_[index].get() : nullptr;
}

// Custom keeps its value, so clearing a custom list leaves a legend with no items, while an
// automatic list is filled again at the next painting.
void TLegendItems::Clear()
{
    items_.clear();
    if (legend_) legend_->InvalidateParent();
}

// The items behind the deleted one move down by one index; an index out of range is ignored.
void TLegendItems::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    if (legend_) legend_->InvalidateParent();
}

void TLegendItems::SetCustom(bool value)
{
    Custom = value;
    if (legend_) legend_->InvalidateParent();
}

void TLegendItems::SetCustomPosition(bool value)
{
    CustomPositioned = value;
    if (legend_) legend_->InvalidateParent();
}

// ---------------------------------------------------------------- title

TLegendTitle::TLegendTitle(TCustomDuvPanel* chart) : TStringsShape(chart)
{
    DrawFlat = true;
    SetDefaultTransparent(true);
    SetTransparent(true);
    Font()->InitStyle(TFontStyles{fsBold});
}

void TLegendTitle::DeclareProperties(TPropertyDeclarer<TLegendTitle>&) {}
// The present visibility is handed back in, so a title differs from other shapes here only in the
// default colour and size.
void TLegendTitle::InitShadow(TDuvShadow& shadow) { shadow.SetDefaultValues(shadow.Visible(), clSilver, 2); }
void TLegendTitle::InitEmboss(TDuvEmboss& emboss) { emboss.SetDefaultValues(emboss.Visible(), clSilver, 2); }

// ---------------------------------------------------------------- legend

namespace {
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
// integer divisions elsewhere in the layout truncate instead, so swapping one for the other moves
// things by a pixel.
int RoundPixels(double value) { return static_cast<int>(std::nearbyint(value)); }

// Both column texts of an item.
void SplitColumns(const std::string& text, std::string& first, std::string& second)
{
    // Only the first separator splits the text; a later one stays in the second column. Text
    // without a separator belongs wholly to the first column.
    const std::size_t at = text.find(LegendColumnSeparator);
    if (at == std::string::npos) {
        first = text;
        second.clear();
    } else {
        first = text.substr(0, at);
        second = text.substr(at + 1);
    }
}

// Tells whether the first column is drawn against its right edge. DrawItem doesn't ask for the
// lsSeries style, whose columns are both left-aligned.
bool RightAlignsFirst(TLegendTextStyle style)
{
    switch (style) {
    case ltsLeftValue: case ltsLeftPercent: case ltsXValue: case ltsValue: case ltsPercent: case ltsXAndValue:
    case ltsXAndPercent: return true;
    default: return false;
    }
}

// ltsXAndValue and ltsXAndPercent are in the first list as well, so with those two styles both
// columns are right-aligned.
bool RightAlignsSecond(TLegendTextStyle style)
{
    return style == ltsRightValue || style == ltsRightPercent || style == ltsXAndValue || style == ltsXAndPercent;
}
}  // namespace

TCustomChartLegend::TCustomChartLegend(TCustomChart* chart)
    : TDuvCustomShapePosition(chart), chart_(chart),
      dividingLines_(std::make_unique<TDuvHiddenPen>([this](TObject*) { InvalidateParent(); })),
      symbol_(std::make_unique<TLegendSymbol>(chart, [this] { return rowHeight_; }))
{
    DrawFlat = true;
}

TCustomChartLegend::~TCustomChartLegend() = default;

// A panel that is no chart leaves chart_ null, a state that CalcLegend, PaintLegend and
// ItemAtPoint check for. The title follows only if it exists already; one made later gets its
// chart in GetTitle.
void TCustomChartLegend::AttachToPanel(TCustomDuvPanel* panel)
{
    TDuvCustomShapePosition::AttachToPanel(panel);
    chart_ = dynamic_cast<TCustomChart*>(panel);
    symbol_->AttachToPanel(panel);
    if (title_) title_->AttachToPanel(panel);
}

void TCustomChartLegend::SetCheckBoxes(bool value)
{
    if (!SetIfChanged(checkBoxes_, value)) return;
    // Check boxes turn an automatic style into lsSeries, so the remembered style may no longer
    // hold. Zero means that none is remembered.
    resolvedStyle_ = 0;
    InvalidateParent();
    if (chart_) {
        chart_->BroadcastEvent<TChartLegendEvent>();
    }
}

// Radio buttons allow one choice, so switching to them keeps the first active series or group and
// turns the later ones off. Switching back to check boxes turns nothing on again.
void TCustomChartLegend::SetCheckBoxesStyle(TCheckBoxesStyle value)
{
    if (!SetIfChanged(checkBoxesStyle_, value)) return;
    if (value == cbsRadio && chart_) {
        if (ResolveStyle() == lsSeriesGroups) {
            bool first = true;
            TSeriesGroups* groups = chart_->SeriesGroups();
            for (int g = 0; g < groups->Count(); ++g) {
                TSeriesGroup* group = groups->GetGroup(g);
                // Any state other than gaNo counts as active, so a group that is only partly
                // active can be the one that stays, and it is left in that state.
                if (group->GetActive() == gaNo) continue;
                if (first) first = false;
                else group->SetActive(gaNo);
            }
        } else {
            bool first = true;
            // The lookup lists active series only, so the index moves on just once, past the one
            // kept. With A, B and C active, A stays at 0, B goes off at 1, C moves to 1 and goes
            // off, and the lookup then answers null. The loop ends only because each switched-off
            // series leaves this list.
            for (int i = 0; TCustomChartSeries* series = chart_->SeriesInLegend(i, true);) {
                if (first) {
                    first = false;
                    ++i;
                } else {
                    series->SetActive(false);  // the next active one moves into place i
                }
            }
        }
    }
    InvalidateParent();
    if (chart_) {
        chart_->BroadcastEvent<TChartLegendEvent>();
    }
}

void TCustomChartLegend::SetDividingLines(const TDuvPen* value) { dividingLines_->Assign(value); }

void TCustomChartLegend::SetFirstValue(int value)
{
    // A negative value throws before the field changes, so the legend keeps its former first
    // value.
    if (value < 0) throw LegendException(DuvMsgLegendFirstValue);
    ChangeValue(firstValue_, value);
}

void TCustomChartLegend::SetLegendStyle(TLegendStyle value)
{
    legendStyle_ = value;
    resolvedStyle_ = 0;
    // Resolved at once, so that ResolvedStyle already answers the new style before the next
    // layout.
    ResolveStyle();
    InvalidateParent();
}

// Made on first request. Painting and clicking test selected_ itself, so a legend whose selection
// was never asked for stays without one.
TDuvSelected* TCustomChartLegend::GetSelected()
{
    if (!selected_) selected_ = std::make_unique<TDuvSelected>(chart_);
    return selected_.get();
}

void TCustomChartLegend::SetSelected(const TDuvSelected* value)
{
    if (!value) selected_.reset();
    else GetSelected()->Assign(value);
}

void TCustomChartLegend::SetSymbol(const TLegendSymbol* value) { symbol_->Assign(value); }
// ColorWidth has no field of its own; it is another name for the symbol's width, and setting
// either changes both.
int TCustomChartLegend::ColorWidth() const { return symbol_->Width(); }
void TCustomChartLegend::SetColorWidth(int value) { symbol_->SetWidth(value); }

TLegendTitle* TCustomChartLegend::GetTitle()
{
    if (!title_) title_ = std::make_unique<TLegendTitle>(chart_);
    return title_.get();
}

void TCustomChartLegend::SetTitle(const TLegendTitle* value)
{
    if (!value) title_.reset();
    else GetTitle()->Assign(value);
}

// With check boxes the legend counts as filled even when no series is active; otherwise the boxes
// needed to turn a series back on would disappear with the last one.
bool TCustomChartLegend::HasContent() const
{
    return Visible() && chart_ && (checkBoxes_ || chart_->CountActiveSeries() > 0);
}

// A list of values has no boxes, because its rows are points and not series that could be
// switched. The call resolves the style anew and so also refreshes the remembered one.
bool TCustomChartLegend::CheckBoxesShown() { return checkBoxes_ && ResolveStyle() != lsValues; }

// An automatic style lists series when there are check boxes or more than one active series shows
// in the legend, and lists values otherwise. Two active series of which one is kept out of the
// legend count as one, so the other's values are listed. The result is remembered one higher than
// its enum value, which leaves 0 free for "not resolved".
TLegendStyle TCustomChartLegend::ResolveStyle()
{
    if (legendStyle_ != lsAuto) {
        resolvedStyle_ = static_cast<int>(legendStyle_) + 1;
        return legendStyle_;
    }
    int own = 0;
    if (chart_)
        for (int i = 0; i < chart_->CountSeries(); ++i) {
            TCustomChartSeries* series = chart_->GetSeries(i);
            if (series->Active() && series->ShowInLegend()) ++own;
        }
    const TLegendStyle style = checkBoxes_ || own > 1 ? lsSeries : lsValues;
    resolvedStyle_ = static_cast<int>(style) + 1;
    return style;
}

// Answers the remembered style without walking the series; lsAuto means that none has been
// resolved since the last reset.
TLegendStyle TCustomChartLegend::ResolvedStyle() const
{
    return resolvedStyle_ == 0 ? lsAuto : static_cast<TLegendStyle>(resolvedStyle_ - 1);
}

// A series set by hand wins, whether active or not. Otherwise it is the first active series that
// shows in the legend, then the first active one of all, and null when none is active.
TCustomChartSeries* TCustomChartLegend::LegendSeries() const
{
    if (series_) return series_;
    if (!chart_) return nullptr;
    TCustomChartSeries* firstActive = nullptr;
    for (int i = 0; i < chart_->CountSeries(); ++i) {
        TCustomChartSeries* series = chart_->GetSeries(i);
        if (!series->Active()) continue;
        if (!firstActive) firstActive = series;
        if (series->ShowInLegend()) return series;
    }
    return firstActive;
}

void TCustomChartLegend::ItemText(int index, std::string& text)
{
    text.clear();
    if (!chart_) return;
    // While a layout or painting holds the series list, the style it has already resolved is good
    // enough. Outside of that the style is resolved again for each call. An index with no series
    // or group behind it leaves the text empty.
    switch (itemSeriesTaken_ ? ResolvedStyle() : ResolveStyle()) {
    case lsSeries:
        if (const TCustomChartSeries* series = ItemSeries(index)) text = TCustomAxisPanel::LegendTitleOf(*series);
        break;
    case lsValues: chart_->GetLegendItemText(LegendSeries(), index, text); break;
    case lsLastValues:
        if (TCustomChartSeries* series = ItemSeries(index))
            chart_->GetLegendItemText(series, series->GetPointCount() - 1, text);
        break;
    case lsSeriesGroups:
        if (index >= 0 && index < chart_->SeriesGroups()->Count()) text = chart_->SeriesGroups()->GetGroup(index)->Name;
        break;
    default: break;
    }
}

// Each '\r' in the mark text becomes a space, because an item has a single row to stand in. No
// series or a negative index gives an empty text.
void TCustomChartLegend::SeriesValueText(TCustomChartSeries* series, int valueIndex, std::string& text) const
{
    text.clear();
    if (!series || valueIndex < 0) return;
    series->BuildMarkText(valueIndex, textStyle_, text);
    std::replace(text.begin(), text.end(), '\r', ' ');
}

// Needs the legend font on the canvas, since the row is measured from a "W". A text height of 12
// and a symbol of 150 percent give 18; with check boxes the row is at least 17 before spacing and,
// in a vertical legend, the dividing line are added.
int TCustomChartLegend::CalcItemHeight()
{
    TCanvas3D& canvas = chart_->Canvas();
    int h = canvas.TextHeight("W");
    if (symbol_->Visible()) {
        if (symbol_->HeightUnits() == lcsPixels) h = std::max(h, symbol_->Height());
        else if (symbol_->Height() > 100) h = RoundPixels(h * symbol_->Height() * 0.01);
    }
    if (CheckBoxesShown()) h = std::max(17, h);
    h += vertSpacing_;
    if (IsVertical() && dividingLines_->Visible()) h += dividingLines_->Width();
    return h;
}

int TCustomChartLegend::FrameWidth() const
{
    int fw = Pen().Visible() ? Pen().Width() : 0;
    if (Bevel() != bvNone) fw += BevelWidth();
    return fw;
}

// The title counts only when titleDrawn_ is set, so this is right only after CalcLegend has
// decided that and measured the title.
int TCustomChartLegend::ItemsTop() const
{
    int top = Top() + FrameWidth() / 2;
    if (titleDrawn_ && title_) top += title_->BoundsHeight() + 4;
    return top;
}

// Two reversals cancel out: a series that lists its points backwards in an inverted legend appears
// in plain order.
bool TCustomChartLegend::IsReversed() const
{
    TCustomChartSeries* series = LegendSeries();
    const bool seriesReverses = ResolvedStyle() == lsValues && series && series->ReversesLegendOrder();
    return inverted_ != seriesReverses;
}

void TCustomChartLegend::ApplyLegendFont()
{
    TCanvas3D& canvas = chart_->Canvas();
    canvas.AssignFont(*Font());
}

// With check boxes the inactive series are listed too, as they need a box to be switched on again.
// Without the list taken by TakeItemSeries, each call searches the chart.
TCustomChartSeries* TCustomChartLegend::ItemSeries(int index) const
{
    if (!itemSeriesTaken_) return chart_->SeriesInLegend(index, !checkBoxes_);
    return index >= 0 && index < static_cast<int>(itemSeries_.size()) ? itemSeries_[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

// Takes the same series as the lookup in ItemSeries, in chart order. The pointers are not owned,
// so the list is held only during one layout or painting and released by a scope guard.
void TCustomChartLegend::TakeItemSeries()
{
    itemSeries_.clear();
    for (int i = 0; i < chart_->CountSeries(); ++i) {
        TCustomChartSeries* series = chart_->GetSeries(i);
        if (TCustomAxisPanel::ShowsInLegend(*series, !checkBoxes_)) itemSeries_.push_back(series);
    }
    itemSeriesTaken_ = true;
}

void TCustomChartLegend::ReleaseItemSeries()
{
    itemSeries_.clear();
    itemSeriesTaken_ = false;
}

// item counts from the start of the whole list, the caches from firstValue_: with firstValue_ 10,
// item 12 is entry 2. Without a cached width the text is measured, and a text that isn't empty
// also gets textSymbolGap_. An empty text is 0 wide, which is how a missing second column drops
// out of the sums.
int TCustomChartLegend::TextWidthAt(int item, int column)
{
    const int pos = item - firstValue_;
    if (pos >= 0 && pos < static_cast<int>(textWidths_.size())) return textWidths_[static_cast<std::size_t>(pos)][column];
    std::string text;
    TLegendItem* custom = items_.Custom ? items_.Peek(item) : nullptr;
    if (custom) text = column == 0 ? custom->Text() : custom->Text2();
    else if (pos >= 0 && pos < static_cast<int>(texts_.size()))
        text = texts_[static_cast<std::size_t>(pos)][column];
    if (text.empty()) return 0;
    int lines = 0;
    return chart_->TextLinesWidth(text, lines, TextFormat() == ttfHtml) + textSymbolGap_;
}

// Besides text, symbol and gap an item takes 8 pixels, and 15 more for a check box: text 60,
// symbol 20 and gap 2 give 90, or 105 with a box.
int TCustomChartLegend::ItemWidth(int textWidth)
{
    return textWidth + symbolWidth_ + textSymbolGap_ + 8 + (ResolvedChecksShown() ? 15 : 0);
}

int TCustomChartLegend::ItemWidthAt(int item) { return ItemWidth(TextWidthAt(item, 0) + TextWidthAt(item, 1)); }

void TCustomChartLegend::BuildTexts()
{
    // lastShown_ may be one below firstValue_ when there is nothing to show; that gives zero
    // entries.
    texts_.assign(static_cast<std::size_t>(std::max(0, lastShown_ - firstValue_ + 1)), {});
    const bool reversed = IsReversed();
    const int count = static_cast<int>(texts_.size());
    for (int i = 0; i < count; ++i) {
        std::string text;
        chart_->GetLegendTextWithEvent(static_cast<TChartLegend*>(this), firstValue_ + i, text);
        // The texts are asked for in item order but stored by place on screen, because DrawItem
        // reads them by place. Of three items in a reversed legend, the first goes to entry 2.
        const int at = reversed ? count - 1 - i : i;
        SplitColumns(text, texts_[static_cast<std::size_t>(at)][0], texts_[static_cast<std::size_t>(at)][1]);
    }
}

void TCustomChartLegend::CalcColumnWidths()
{
    ApplyLegendFont();
    // Emptied first, or TextWidthAt would answer the widths of the former layout. The new ones are
    // gathered apart and moved in only when all are measured.
    textWidths_.clear();
    std::vector<std::array<int, 2>> widths(static_cast<std::size_t>(std::max(0, lastShown_ - firstValue_ + 1)));
    for (int i = firstValue_; i <= lastShown_; ++i)
        for (int c = 0; c < 2; ++c) widths[static_cast<std::size_t>(i - firstValue_)][c] = TextWidthAt(i, c);
    textWidths_ = std::move(widths);
    // Without automatic widths the columns keep the widths they were given; only their sum is
    // worked out again.
    if (autoColumnWidths_) {
        columnWidths_ = {0, 0};
        for (const auto& item : textWidths_)
            for (int c = 0; c < 2; ++c) columnWidths_[c] = std::max(columnWidths_[c], item[c]);
    }
    // Each column with content adds its width and one blank less a pixel: widths of 50 and 30 with
    // a blank of 4 make 53 + 33 = 86. An empty column adds nothing.
    columnWidthsSum_ = 0;
    for (int c = 0; c < 2; ++c)
        if (columnWidths_[c] > 0) columnWidthsSum_ += columnWidths_[c] + blankWidth_ - 1;
}

// Answers how many items go side by side, at most totalItems_, and also sets justified_ and
// totalWidth_, which the rest of the layout reads. w is the width of one equal column and is used
// only when the columns are justified.
int TCustomChartLegend::ColumnsThatFit(int w, TLegendJustify justify)
{
    if (w <= 0) return 0;
    const int fw = FrameWidth();
    const int drawWidth = chart_->Width();
    // A chart 400 wide with a frame of 2, no border or margin and topPos_ 10 leaves 400 - 4 - 40 =
    // 356 pixels, room for three equal columns of 100.
    const int available = drawWidth - 2 * fw -
                          (chart_->BorderAndBevelWidth() + drawWidth * horizMargin_ / 100 +
                           (CustomPosition() ? 0 : RoundPixels(topPos_ * drawWidth * 0.01)));
    int count = 0;
    if (justify == ljYes) {
        justified_ = true;
        count = available / w;
    } else {
        justified_ = false;
        int left = available;
        totalWidth_ = 0;
        const int extra = dividingLines_->Visible() ? dividingLines_->Width() + 2 : 0;
        // Items that are not justified take their own widths, one after the other, until the next
        // one no longer fits.
        for (int i = firstValue_; i < firstValue_ + totalItems_ && left > 0; ++i) {
            const int width = ItemWidthAt(i) + extra;
            if (width > left) break;
            left -= width;
            totalWidth_ += width;
            ++count;
        }
        // Not even the first item fitted at its own width, so the automatic setting tries equal
        // columns instead.
        if (count == 0 && horizJustify_ == ljAutomatic) {
            justified_ = true;
            count = available / w;
        }
    }
    const int result = std::min(count, totalItems_);
    if (justified_) totalWidth_ = result * (columnWidthsSum_ + textSymbolGap_ + symbolWidth_);
    return result;
}

// A legend with nothing to show returns early and leaves lastShown_ one below firstValue_.
// PaintLegend and ItemAtPoint take that as "no legend", and the chart rectangle keeps its full
// size.
void TCustomChartLegend::CalcLegend()
{
    if (!chart_) return;
    const TLegendStyle style = ResolveStyle();
    // Every item's text asks for its series: the list is walked once, not once per item.
    TakeItemSeries();
    // The guard gives the list back on each way out, the early returns and an exception from an
    // event handler included.
    const TScopeGuard release([this] { ReleaseItemSeries(); });
    const int fw = FrameWidth();
    TRect& r = chart_->ChartRect;
    // A position in percent moves the legend and keeps its size: 25 percent of a chart 400 wide
    // puts the left edge at 100.
    if (CustomPosition() && positionUnits_ == muPercent) {
        const int w = BoundsWidth(), h = BoundsHeight();
        Bounds.Left = RoundPixels(leftPercent_ * chart_->Width() * 0.01);
        Bounds.Top = RoundPixels(topPercent_ * chart_->Height() * 0.01);
        Bounds.Right = Bounds.Left + w;
        Bounds.Bottom = Bounds.Top + h;
    }
    // Paging.
    const int perPage = chart_->Pages()->MaxPointsPerPage();
    // Paging overrides the first value set by the user. Page 3 with 10 points a page starts a list
    // of values at 20; for other styles, or without currentPage_, the list starts at 0.
    if (perPage > 0) firstValue_ = style == lsValues && currentPage_ ? (chart_->Pages()->Current() - 1) * perPage : 0;
    // Item count.
    int count = 0;
    if (items_.Custom) count = items_.Count();
    else if (style == lsSeriesGroups) count = chart_->SeriesGroups()->Count();
    else if (style == lsSeries || style == lsLastValues) {
        count = static_cast<int>(itemSeries_.size()) - firstValue_;
    } else {
        TCustomChartSeries* series = LegendSeries();
        count = series && series->ShowInLegend() ? series->GetPointCount() - firstValue_ : 0;
    }
    // A first value beyond the end makes the count negative, as with 3 series and a firstValue_ of
    // 5.
    count = std::max(0, count);
    if (perPage > 0) count = std::min(count, perPage);
    totalItems_ = count;
    // Fonts and sizes.
    chart_->LegendColor = Color();
    // The blank and the row height are measured next, and both need the legend font on the canvas.
    ApplyLegendFont();
    blankWidth_ = chart_->Canvas().TextWidth(" ");
    rowHeight_ = CalcItemHeight();
    titleDrawn_ = title_ && title_->Visible() && title_->Lines().Count() > 0;
    if (titleDrawn_) {
        title_->SetAutoSize(true);
        title_->CalcSize(chart_);
        // Measuring the title can leave another font on the canvas, and the item texts are
        // measured after it.
        ApplyLegendFont();
    }
    const bool checks = CheckBoxesShown();
    if (IsVertical()) {
        if (!CustomPosition()) {
            const int h = BoundsHeight();
            Bounds.Top = r.Top + RoundPixels(topPos_ * (r.Bottom - r.Top) * 0.01) + fw / 2;
            Bounds.Bottom = Bounds.Top + h;
        }
        columns_ = 1;
        const int top = ItemsTop();
        // Only whole rows count: a bottom edge at 300, a frame of 2, items starting at 31 and rows
        // of 16 give 267 / 16 = 16 rows. The rest of the items is left out.
        rows_ = top < r.Bottom && rowHeight_ > 0 ? std::min((r.Bottom - fw - top) / rowHeight_, count) : 0;
        if (maxNumRows_ > 0) rows_ = std::min(rows_, maxNumRows_);
        // Has to be set before the texts are built, as BuildTexts and CalcColumnWidths both cover
        // just the range up to it.
        lastShown_ = std::min(count, rows_) + firstValue_ - 1;
        BuildTexts();
        CalcColumnWidths();
    } else {
        // A horizontal legend needs the widths of all its items before it knows how many fit, so
        // the texts come first and the range is cut down afterwards.
        lastShown_ = firstValue_ + count - 1;
        BuildTexts();
        CalcColumnWidths();
        symbolWidth_ = symbol_->PixelWidth(columnWidthsSum_);
        if (!CustomPosition()) {
            // A bottom legend is fixed at its lower edge, with room left for its shadow and
            // emboss; any other horizontal one is fixed at its top. The opposite edge follows once
            // the height is known.
            if (alignment_ == laBottom) {
                int gap = fw / 2 + 1;
                if (PeekShadow() && PeekShadow()->Visible()) gap += PeekShadow()->VertSize();
                if (PeekEmboss() && PeekEmboss()->Visible()) gap += PeekEmboss()->VertSize();
                Bounds.Bottom = r.Bottom - gap;
            } else {
                Bounds.Top = r.Top + fw / 2 + 1;
            }
        }
        int w = columnWidthsSum_ + symbolWidth_ + 8;
        if (checks) w += 27;
        if (textSymbolGap_ > 0) w += textSymbolGap_ + 4;
        columns_ = ColumnsThatFit(w, horizJustify_);
        if (columns_ < 1) {
            rows_ = 0;
        } else {
            // Rounded up, so that a started row counts: 7 items in 3 columns need 3 rows. Without
            // a maximum set by the user, 10 is the limit.
            rows_ = count / columns_ + (count % columns_ ? 1 : 0);
            rows_ = std::min(rows_, maxNumRows_ > 0 ? maxNumRows_ : 10);
            // Items at their own widths work in a single row only. As soon as more rows are
            // needed, the columns are counted again with equal widths, so that the rows line up.
            if (!justified_ && rows_ > 1) {
                columns_ = ColumnsThatFit(w, ljYes);
                if (columns_ >= 1) rows_ = std::min(count / columns_ + (count % columns_ ? 1 : 0), maxNumRows_ > 0 ? maxNumRows_ : 10);
            }
        }
        // Equal columns may hold fewer items than there are: 12 items in 3 columns and at most 2
        // rows show 6.
        lastShown_ = justified_ ? std::min(count, columns_ * rows_) + firstValue_ - 1 : firstValue_ + count - 1;
    }
    if (lastShown_ < firstValue_ || rows_ <= 0) {
        lastShown_ = firstValue_ - 1;
        return;
    }
    int extra = 0;
    // Hooks can ask for extra room here. It widens a vertical legend, lifts a bottom one and
    // pushes the chart further down below a top one.
    ExtraSizeHooks.Call(this, extra);
    // Height.
    rowTopMargin_ = RoundPixels(rowHeight_ * 0.1);
    // Three rows of 16 with a frame of 2 and a rounded row margin of 2 make 48 + 2 + 4 + 2 = 56.
    int height = rowHeight_ * rows_ + 2 + 2 * rowTopMargin_ + fw;
    if (titleDrawn_) height += title_->BoundsHeight() + 4;
    if (symbol_->Visible()) {
        // The row already has room for a shadow or emboss up to a sixth of its height; only what
        // goes beyond is added. A row of 18 and a shadow of 5 add 2. The emboss is looked at only
        // when the shadow adds nothing.
        if (symbol_->Shadow()->Visible() && symbol_->Shadow()->VertSize() > rowHeight_ / 6)
            height += symbol_->Shadow()->VertSize() - rowHeight_ / 6;
        else if (symbol_->Emboss()->Visible() && symbol_->Emboss()->VertSize() > rowHeight_ / 6)
            height += symbol_->Emboss()->VertSize() - rowHeight_ / 6;
    }
    if (!IsVertical() && alignment_ == laBottom && !CustomPosition()) Bounds.Bottom -= extra;
    if (alignment_ == laBottom && !CustomPosition()) Bounds.Top = Bounds.Bottom - height;
    else Bounds.Bottom = Bounds.Top + height;
    // Width.
    int itemStart = 0;
    if (IsVertical()) {
        int width = columnWidthsSum_ + textSymbolGap_ + 2;
        // Groups have no symbol, so neither its width nor its shadow counts.
        if (style == lsSeriesGroups) {
            symbolWidth_ = 0;
        } else {
            symbolWidth_ = symbol_->PixelWidth(width);
            if (symbol_->Visible()) {
                width += symbolWidth_ + 4;
                if (symbol_->Shadow()->Visible()) width += std::abs(symbol_->Shadow()->HorizSize());
                if (symbol_->Emboss()->Visible()) width += std::abs(symbol_->Emboss()->HorizSize());
            }
        }
        width += fw;
        if (titleDrawn_) width = std::max(width, TitleWidth());
        width += extra;
        if (CustomPosition() || alignment_ == laLeft) {
            if (!CustomPosition()) Bounds.Left = r.Left + fw + 1;
        } else {
            int right = r.Right;
            if (PeekShadow() && PeekShadow()->Visible()) right -= PeekShadow()->HorizSize();
            // Like the shadow, a visible emboss keeps its room beside the chart.
            if (PeekEmboss() && PeekEmboss()->Visible()) right -= PeekEmboss()->HorizSize();
            right -= fw / 2 + 1;
            // A right-hand legend is placed from its right edge back. The 15 pixels for the boxes
            // come off here because itemStart moves right by the same amount below, which brings
            // Bounds.Right back to right.
            Bounds.Left = right - width - (checks ? 15 : 0);
        }
        itemStart = Bounds.Left;
        if (checks) {
            checkBoxX_ = Bounds.Left + 4;
            itemStart += 15;
        }
        Bounds.Right = itemStart + width;
    } else {
        int a = totalWidth_ + 8;
        if (justified_) {
            // Equal columns need gaps that totalWidth_ doesn't hold: 3 columns with a frame of 2
            // add 16 + 2 + 6 = 24, and with boxes another 49.
            a += 6 * columns_ - 2 + fw + 2 * columns_;
            if (checks) a += 15 * columns_ + 4;
        }
        if (titleDrawn_) a = std::max(a, TitleWidth());
        const int drawWidth = chart_->Width();
        const int c = std::min(drawWidth - RoundPixels(topPos_ * drawWidth * 0.01), a);
        if (!CustomPosition()) Bounds.Left = (r.Left + r.Right) / 2 - c / 2;
        // Halved and doubled to an even width, so that both sides lie equally far from the centre:
        // 101 becomes 100.
        Bounds.Right = Bounds.Left + 2 * (c / 2);
        itemStart = Bounds.Left;
        if (checks) {
            checkBoxX_ = Bounds.Left + 4;
            itemStart += 15;
        }
    }
    // Item positions.
    int s = itemStart + fw / 2 + 6;
    // With the symbol on the right, hidden or missing, the texts start at the left edge and the
    // symbol's place comes after all text columns.
    if (symbol_->Position() == spRight || !symbol_->Visible() || style == lsSeriesGroups) {
        if (!symbol_->Visible()) s += 2;
        textX_ = s;
        symbolX_ = s + columnWidthsSum_ + textSymbolGap_;
    } else {
        symbolX_ = s;
        textX_ = s + symbolWidth_ + textSymbolGap_ + 4;
        if (symbol_->Shadow()->Visible() && symbol_->Shadow()->HorizSize() != 0) {
            textX_ += std::abs(symbol_->Shadow()->HorizSize());
            // A shadow that falls to the left needs its room on that side, so the symbol moves
            // right by it: a size of -3 moves symbol and text by 3 each.
            if (symbol_->Shadow()->HorizSize() < 0) symbolX_ -= symbol_->Shadow()->HorizSize();
        }
    }
    // Called before the chart rectangle is cut, so that changed Bounds count there. The text and
    // symbol positions are already worked out and don't follow.
    if (chart_->OnGetLegendRect) chart_->OnGetLegendRect(chart_, Bounds);
    // The chart rectangle gives up the legend's room.
    if (!resizeChart_ || CustomPosition()) return;
    // A margin of 0 stands for a share of the chart, 3 percent of the width or 4 percent of the
    // height: 12 pixels at a width of 400.
    const int hm = horizMargin_ != 0 ? horizMargin_ : 3 * chart_->ChartWidth / 100;
    const int vm = vertMargin_ != 0 ? vertMargin_ : 4 * chart_->ChartHeight / 100;
    switch (alignment_) {
    case laLeft: r.Left = Bounds.Right + hm; break;
    case laRight: r.Right = Bounds.Left - hm; break;
    case laTop: {
        int bottom = Bounds.Bottom + extra;
        if (chart_->Shadow().Visible()) bottom += chart_->Shadow().VertSize();
        if (chart_->Emboss().Visible()) bottom += chart_->Emboss().VertSize();
        r.Top = bottom + vm;
        break;
    }
    case laBottom: r.Bottom = Bounds.Top - vm; break;
    }
    chart_->NormalizeChartRect();
}

int TCustomChartLegend::TitleWidth() const { return title_ ? title_->BoundsWidth() : 0; }

void TCustomChartLegend::PaintLegend()
{
    // The range is empty when CalcLegend found nothing to show or nothing that fits.
    if (!chart_ || lastShown_ < firstValue_) return;
    TCanvas3D& canvas = chart_->Canvas();
    if (!Transform()) SetTransform(std::make_unique<TDuvTransform>());
    canvas.PushTransform("Legend", Transform(), nullptr);
    // Removes the "Legend" transform on each way out after this point. The "Items" one, pushed
    // later, is taken off by hand before that, as the two have to come off in reverse order.
    const TScopeGuard pop([&] { canvas.PopTransform(); });
    TDuvBlend* blend = globalTransparency_ > 0 ? canvas.BeginBlending(Bounds, globalTransparency_) : nullptr;
    DrawAtBounds();
    if (titleDrawn_) {
        const int width = TitleWidth();
        int x = Bounds.Left + 2;
        if (title_->Alignment() == taCenter) x = (Bounds.Left + Bounds.Right - width) / 2;
        else if (title_->Alignment() == taRightJustify) x = Bounds.Right - width - 2;
        title_->Bounds = {x, Bounds.Top + 2, x + width, Bounds.Top + 2 + title_->BoundsHeight()};
        title_->DrawAtBounds();
        // The title was drawn with its own font, and the widths taken below need the legend's.
        ApplyLegendFont();
    }
    canvas.PushTransform("Items", nullptr, nullptr);
    // An automatic list is built anew at each painting, as DrawItem records every item it draws. A
    // custom list belongs to the user and stays.
    if (!items_.Custom) items_.Clear();
    const bool reversed = IsReversed();
    TakeItemSeries();
    const TScopeGuard release([this] { ReleaseItemSeries(); });
    naturalOffsets_.clear();
    if (!IsVertical() && !justified_) {
        // Natural widths: each item starts where the one before ended.
        const int extra = dividingLines_->Visible() ? dividingLines_->Width() + 2 : 0;
        int offset = 0;
        // Widths of 50, 40 and 60 without dividing lines give the offsets 0, 50 and 90.
        for (int k = firstValue_; k <= lastShown_; ++k) {
            naturalOffsets_.push_back(offset);
            offset += ItemWidthAt(k) + extra;
        }
    }
    // The first argument is the item, the second its place on screen: in a reversed legend showing
    // 0 to 4, item 0 goes to place 4.
    for (int i = firstValue_; i <= lastShown_; ++i) DrawItem(i, reversed ? lastShown_ - i : i - firstValue_);
    canvas.PopTransform();
    if (blend) canvas.EndBlending(blend);
}

// i is the item's index in the whole list, n its place counted from 0 among those shown. Series,
// points and custom items are found by i; texts_, rows and columns go by n.
void TCustomChartLegend::DrawItem(int i, int n)
{
    TCanvas3D& canvas = chart_->Canvas();
    const TLegendStyle style = ResolvedStyle();
    const bool checks = ResolvedChecksShown();
    // Brush, background mode and pen are set again for each item, because the symbol of the item
    // before may have changed them.
    canvas.Brush().SetColor(Color());
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    canvas.SetBackMode(TRANSPARENT);
    ApplySymbolPen();
    int textX = textX_, symbolX = symbolX_;
    int y = ItemsTop() + 1 + rowTopMargin_;
    int row = n, columnOffset = 0;
    if (!IsVertical()) {
        // Places fill a row from left to right before the next row starts: place 7 in 3 columns is
        // row 2, column 1.
        row = columns_ > 0 ? n / columns_ : 0;
        if (justified_ && columns_ > 0) {
            columnOffset = (n % columns_) * ItemWidth(columnWidthsSum_);
            textX += columnOffset;
            symbolX += columnOffset;
        }
    }
    if (!IsVertical() && !justified_) {
        if (n >= 0 && n < static_cast<int>(naturalOffsets_.size())) columnOffset += naturalOffsets_[static_cast<std::size_t>(n)];
        textX += columnOffset;
        symbolX += columnOffset;
    }
    y += rowHeight_ * row + vertSpacing_ / 2;
    // A handler sees the place before anything is drawn there. The check box has its own x
    // position, which isn't passed.
    if (chart_->OnGetLegendPos) chart_->OnGetLegendPos(chart_, i, textX, y, symbolX);
    int p = textX - 2;

    // The series whose colour the text may take.
    TCustomChartSeries* series = nullptr;
    // Stays clNone for groups and for items without a series; their text then keeps the colour of
    // its font.
    TColor seriesColor = clNone;
    if (style == lsSeries || style == lsLastValues) {
        series = ItemSeries(i);
        if (series) seriesColor = series->GetSeriesColor();
    } else if (style == lsValues) {
        series = LegendSeries();
        // The series maps the row to a point itself, since its legend order may differ from its
        // point order.
        if (series) seriesColor = series->GetLegendItemColor(series->LegendToPointIndex(i));
    }
    TLegendItem* custom = items_.Custom ? items_.Peek(i) : nullptr;
    const std::size_t pos = static_cast<std::size_t>(n);
    std::string texts[2];
    for (int c = 0; c < 2; ++c) {
        if (custom) texts[c] = c == 0 ? custom->Text() : custom->Text2();
        else if (pos < texts_.size()) texts[c] = texts_[pos][c];
    }
    const bool hovered = chart_->Hover() && chart_->Hover()->Visible() && selected_ && selected_->Hover() &&
                         selected_->Hover()->Visible() && selected_->HoverIndex() == i;
    int firstLeft = p, align = TA_LEFT;
    for (int c = 0; c < 2; ++c) {
        const bool right = style != lsSeries && (c == 0 ? RightAlignsFirst(textStyle_) : RightAlignsSecond(textStyle_));
        const int columnWidth = columnWidths_[c];
        // A right-aligned text ends where its column ends; the next column starts after it.
        if (right) p += IsVertical() || justified_ ? columnWidth - 4 : TextWidthAt(i, c);
        const int x = p;
        // An empty column draws nothing, yet a left-aligned one still moves p by its width, so
        // that the second texts stay in line.
        if (!texts[c].empty()) {
            // The legend font first; the item's own font and the series colour win over it.
            ApplyLegendFont();
            if (hovered) canvas.Font().SetStyle(selected_->Hover()->Font()->Style());
            if (custom && custom->PeekFont()) canvas.AssignFont(*custom->PeekFont());
            if (fontSeriesColor_ && seriesColor != clNone) {
                canvas.Font().SetColor(seriesColor);
                canvas.ApplyFont();
            }
            align = right ? TA_RIGHT : TA_LEFT;
            canvas.SetTextAlign(align);
            int top = y + (checks ? 1 : 0);
            int left = x;
            // In a list placed by hand the stored place and alignment replace the computed ones.
            if (custom && items_.CustomPositioned) {
                left = custom->Left();
                top = custom->Top();
                canvas.SetTextAlign(custom->Align());
            }
            if (c == 0) firstLeft = left;
            canvas.TextOutFormatted(left, top, TextFormat() == ttfHtml, texts[c]);
            canvas.SetTextAlign(TA_LEFT);
        }
        if (!right) p += columnWidth;
        p += blankWidth_;
    }
    // Also creates the item, so the Peek below finds it and can store the symbol's rectangle.
    // After painting, the items tell what was drawn and where.
    if (!items_.Custom) items_.ItemAt(i)->Record(firstLeft, y + (checks ? 1 : 0), align, texts[0], texts[1]);
    ApplyLegendFont();

    // Symbol.
    TRect rect;
    TLegendItem* item = items_.Peek(i);
    if (custom && items_.CustomPositioned) {
        rect = custom->SymbolRect;
    } else {
        rect = {symbolX, y, symbolX + symbolWidth_, y};
        if (symbol_->HeightUnits() == lcsPixels) {
            rect.Bottom = y + symbol_->Height();
        } else {
            // For y 50, a row of 16 and no spacing, a middle item gets 52 to 64; a height of 50
            // percent then ends it at 58. Continuous drops the trim at the top after the first
            // place, so that neighbouring symbols can touch.
            rect.Bottom = y + rowHeight_ + 1;
            if (!(symbol_->Continuous() && n > 0)) rect.Top += 2;
            if (!(symbol_->Continuous() && i == lastShown_)) rect.Bottom -= vertSpacing_ + 3;
            if (symbol_->Height() <= 100) rect.Bottom = rect.Top + RoundPixels(symbol_->Height() * (rect.Bottom - rect.Top) * 0.01);
        }
        if (item) item->SymbolRect = rect;
    }
    const int boxY = y + (rowHeight_ - vertSpacing_ - 11) / 2 - 1;
    // The box moves with its column, as text and symbol do.
    const int boxX = checkBoxX_ + columnOffset;
    if (style == lsSeriesGroups) {
        if (checkBoxes_ && i < chart_->SeriesGroups()->Count())
            canvas.DrawCheckBox(boxX, boxY, checkBoxesStyle_ == cbsCheck, Color(),
                                chart_->SeriesGroups()->GetGroup(i)->GetActive() != gaNo);
    } else {
        TCustomChartSeries* symbolSeries = nullptr;
        // -1 means the series as a whole; only a list of values names a point.
        int valueIndex = -1;
        if (style == lsValues) {
            symbolSeries = LegendSeries();
            valueIndex = symbolSeries ? symbolSeries->LegendToPointIndex(i) : -1;
        } else {
            symbolSeries = ItemSeries(i);
            if (checkBoxes_ && symbolSeries)
                canvas.DrawCheckBox(boxX, boxY, checkBoxesStyle_ == cbsCheck, Color(), symbolSeries->Active());
        }
        // A handler replaces the built-in symbol altogether and is called even when the symbol has
        // no width.
        if (symbol_->OnDraw) {
            symbol_->OnDraw(this, symbolSeries, valueIndex, rect);
        } else if (symbolWidth_ > 0) {
            // An item without a series, such as a custom one beyond the last series, gets a plain
            // white symbol.
            if (symbolSeries) symbolSeries->DrawLegendItemSymbol(valueIndex, rect);
            else symbol_->PaintSymbol(clWhite, rect);
        }
        // The frame lies one pixel outside the symbol and has a clear brush, so the symbol stays
        // visible inside it.
        if (selected_ && selected_->Visible() && selected_->ItemIndex() == i) {
            canvas.AssignPen(selected_->Pen());
            canvas.Brush().SetStyle(bsClear);
            canvas.ApplyBrush(canvas.Brush());
            canvas.Rectangle(rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1);
        }
    }
    // Dividing lines.
    if (n > 0 && dividingLines_->Visible()) {
        const int d = Pen().Visible() ? (Pen().Width() + 1) / 2 : 0;
        canvas.AssignPen(*dividingLines_);
        if (IsVertical()) canvas.HorizLine(Bounds.Left + d, Bounds.Right - d, y - vertSpacing_ / 2);
        else if (row == 0) canvas.VertLine(Bounds.Left + columnOffset + 2, Bounds.Top + d, Bounds.Bottom - d);
    }
}

// Finds the row first, then the column, and answers the index in the whole list or -1 for a miss.
// It relies on the range, rows and columns of the last CalcLegend.
int TCustomChartLegend::ItemAtPoint(const TPoint& pt)
{
    if (!chart_ || lastShown_ < firstValue_) return -1;
    if (pt.X < Bounds.Left || pt.X > Bounds.Right || pt.Y < Bounds.Top || pt.Y > Bounds.Bottom) return -1;
    ApplyLegendFont();
    rowHeight_ = CalcItemHeight();
    if (rowHeight_ <= 0) return -1;
    const int top = ItemsTop();
    int hit = -1;
    for (int r = 0; r < rows_; ++r) {
        const int rowTop = top + r * rowHeight_ + 1;
        // Neighbouring rows share a border pixel; the search stops at the first match, so the
        // upper row gets it.
        if (pt.Y >= rowTop && pt.Y <= rowTop + rowHeight_) {
            hit = r;
            break;
        }
    }
    if (hit < 0) return -1;
    const bool reversed = IsReversed();
    if (IsVertical()) {
        const int shown = lastShown_ - firstValue_ + 1;
        const int index = reversed ? shown - 1 - hit : hit;
        return index < shown ? index + firstValue_ : -1;
    }
    if (columns_ <= 0) return -1;
    const int columnWidth = (Bounds.Right - Bounds.Left) / columns_;
    for (int h = 0; h < columns_; ++h) {
        const int left = Bounds.Left + h * columnWidth + 1;
        if (pt.X < left || pt.X > left + columnWidth) continue;
        int index = h + hit * columns_;
        if (reversed) {
            int m = (lastShown_ - firstValue_ + 1) % columns_;
            if (m == 0) m = columns_;
            index = hit * columns_ + m - h - 1;
        }
        // The last row may be partly empty: with 7 items in 3 columns, its second column would be
        // index 7 and counts as a miss.
        return index > totalItems_ - 1 || index < 0 ? -1 : index + firstValue_;
    }
    return -1;
}

TCursor TCustomChartLegend::MouseCursor() const
{
    return selected_ && selected_->Visible() ? crHandPoint : Cursor();
}

// Answers true when the click was used to switch series or groups. The selection hears of each
// click first, -1 included, whether or not there are check boxes.
bool TCustomChartLegend::ClickItem(int index)
{
    if (selected_) selected_->SelectItem(index);
    if (!chart_ || !CheckBoxesShown() || index == -1) return false;
    if (ResolvedStyle() == lsSeriesGroups) {
        TSeriesGroups* groups = chart_->SeriesGroups();
        if (index >= groups->Count()) return false;
        if (checkBoxesStyle_ == cbsRadio) {
            for (int g = 0; g < groups->Count(); ++g) groups->GetGroup(g)->SetActive(g == index ? gaYes : gaNo);
        } else {
            TSeriesGroup* group = groups->GetGroup(index);
            // A group in any state but gaNo goes off, so a partly active one needs a second click
            // to come fully on.
            group->SetActive(group->GetActive() == gaNo ? gaYes : gaNo);
        }
        return true;
    }
    // Inactive series count here too, as the drawn list includes them whenever check boxes are on;
    // otherwise the index would point at another series.
    TCustomChartSeries* target = chart_->SeriesInLegend(index, false);
    if (!target) return false;
    if (checkBoxesStyle_ == cbsRadio) {
        // Series kept out of the legend have no button and keep their state. Clicking the chosen
        // one again leaves it on.
        for (int i = 0; i < chart_->CountSeries(); ++i)
            if (TCustomChartSeries* series = chart_->GetSeries(i); series->ShowInLegend()) series->SetActive(series == target);
    } else {
        target->SetActive(!target->Active());
    }
    return true;
}

// Null goes back to the automatic choice made in LegendSeries. The series is not owned.
void TCustomChartLegend::SetSeries(TCustomChartSeries* value)
{
    series_ = value;
    InvalidateParent();
}

// Leaves the pen for the item symbols in a field of the chart; null stands for the default pen.
// The pointer goes to the symbol's own pen and is not handed over.
void TCustomChartLegend::ApplySymbolPen()
{
    if (chart_) chart_->LegendSymbolPen = symbol_->DefaultPen() ? nullptr : symbol_->Pen();
}

void TCustomChartLegend::Assign(const TPersistent* source)
{
    TDuvCustomShapePosition::Assign(source);
    // The copied settings may lead to another style, so the remembered one is dropped.
    resolvedStyle_ = 0;
}

void TChartLegend::DeclareProperties(TPropertyDeclarer<TChartLegend>& p)
{
    using L = TCustomChartLegend;
    p.Enum("Alignment", &L::Alignment, &L::SetAlignment).Default(laRight);
    p.Boolean("CheckBoxes", &L::CheckBoxes, &L::SetCheckBoxes).Default(false);
    p.Enum("CheckBoxesStyle", &L::CheckBoxesStyle, &L::SetCheckBoxesStyle).Default(cbsCheck);
    p.Integer("ColorWidth", &L::ColorWidth, &L::SetColorWidth).Default(20);
    p.Boolean("CurrentPage", &L::CurrentPage, &L::SetCurrentPage).Default(true);
    p.Object("DividingLines", &L::DividingLines, &L::SetDividingLines);
    p.Boolean("DrawBehind", &L::DrawBehind, &L::SetDrawBehind).Default(false);
    p.Integer("FirstValue", &L::FirstValue, &L::SetFirstValue).Default(0);
    p.Boolean("FontSeriesColor", &L::FontSeriesColor, &L::SetFontSeriesColor).Default(false);
    p.Integer("GlobalTransparency", &L::GlobalTransparency, &L::SetGlobalTransparency).Default(0);
    p.Enum("HorizJustify", &L::HorizJustify, &L::SetHorizJustify).Default(ljAutomatic);
    p.Integer("HorizMargin", &L::HorizMargin, &L::SetHorizMargin).Default(0);
    p.Boolean("Inverted", &L::Inverted, &L::SetInverted).Default(false);
    p.Integer("LeftPercent", &L::LeftPercent, &L::SetLeftPercent).Default(0);
    p.Enum("LegendStyle", &L::LegendStyle, &L::SetLegendStyle).Default(lsAuto);
    p.Integer("MaxNumRows", &L::MaxNumRows, &L::SetMaxNumRows).Default(0);
    p.Enum("PositionUnits", &L::PositionUnits, &L::SetPositionUnits).Default(muPixels);
    p.Boolean("ResizeChart", &L::ResizeChart, &L::SetResizeChart).Default(true);
    // The getter creates the object on first use; Peek offers a way to look without creating it.
    // Title is declared the same way.
    p.Object("Selected", &L::GetSelected, &L::SetSelected).Peek(&L::PeekSelected);
    p.Object("Symbol", &L::Symbol, &L::SetSymbol);
    p.Enum("TextStyle", &L::TextStyle, &L::SetTextStyle).Default(ltsLeftValue);
    p.Integer("TextSymbolGap", &L::TextSymbolGap, &L::SetTextSymbolGap).Default(2);
    p.Object("Title", &L::GetTitle, &L::SetTitle).Peek(&L::PeekTitle);
    p.Integer("TopPercent", &L::TopPercent, &L::SetTopPercent).Default(0);
    p.Integer("TopPos", &L::TopPos, &L::SetTopPos).Default(10);
    p.Integer("VertMargin", &L::VertMargin, &L::SetVertMargin).Default(0);
    p.Integer("VertSpacing", &L::VertSpacing, &L::SetVertSpacing).Default(0);
    // The inherited properties are declared one name at a time, and each name is offered to both
    // base declarers.
    for (std::string_view name : {"Bevel", "BevelWidth", "Brush", "Children", "ClipText", "Color", "CustomPosition", "Cursor",
                                  "Emboss", "Font", "Frame", "Gradient", "Left", "Margins", "Picture", "RoundSize",
                                  "Shadow", "ShapeCallout", "ShapeStyle", "TextFormat", "Top", "Transparency",
                                  "Transparent", "Visible"}) {
        DeclareShapeProperties(p, {name});
        DeclareTextShapeProperties(p, {name});
    }
}

// Makes the legend's classes known to the streaming system, so that they can be created by class
// name when a chart is loaded.
void ChartLegendInitialization()
{
    for (const TClassInfo* info : {&TLegendSymbol::StaticClass(), &TLegendItem::StaticClass(),
                                   &TLegendTitle::StaticClass(), &TChartLegend::StaticClass()})
        RegisterClassForStreaming(*info);
}
