// Drawing a series' marks: measuring, placing off earlier marks, callouts and symbols.
//
// While marks are drawn the chart does not repaint itself: texts, fonts and shadow settings of
// the mark formats change for each mark and must not ask for another paint.
#include <algorithm>
#include <cmath>

#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/PixelRange.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ScopeGuard.h"

namespace {

// Touching edges do not overlap.
bool Overlaps(const TRect& a, const TRect& b)
{
    // The common part must have a positive size both ways: a box ending at 10 and one starting at
    // 10 compare 10 < 10 and stay apart. A box of no width overlaps nothing.
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// MarkIndexAt divides by the result, so zero and negative settings become 1.
int EveryNth(int drawEvery) { return std::max(1, drawEvery); }

}  // namespace

// ---------------------------------------------------------------- marks

// The marks own their callout: made, copied and freed where the callout's class is known.

TSeriesMarks::TSeriesMarks(TCustomChartSeries* series)
    : series_(series), automatic_(std::make_unique<TAutomaticText>([this](TObject*) { RepaintSeries(); }, this))
{
    // The marks are their own owner, which lets the inherited SetStyle find the series to repaint.
    SetOwnerMarks(this);
    SetDefaultTextAlignment(taCenter);
    Margins()->InitHorizontal(20);
    SetRoundSize(4);
    SetColor(kMarksColor);
    // While this constructor runs, the call reaches this class's own InitShadow, so the marks get
    // their own shadow defaults.
    InitShadow(*GetShadow());
    TDuvGradient& gradient = *GetGradient();
    gradient.InitDirection(gdRightLeft);
    gradient.InitColors(static_cast<TColor>(12632256), clWhite);
    InitVisible(false);
}

void TSeriesMarks::DeclareProperties(TPropertyDeclarer<TSeriesMarks>& p)
{
    using M = TSeriesMarks;
    using S = TDuvCustomShape;
    using T = TCustomTextShape;
    p.Integer("Angle", &M::MarksAngle, &M::SetMarksAngle).Default(0);
    // The callout's own settings are written under "Callout"; these two only read old files.
    p.Object("Arrow", &M::GetArrow, &M::SetArrow).NotStored();
    p.Integer("ArrowLength", &M::ArrowLength, &M::SetArrowLength).NotStored();
    p.Boolean("AutoPosition", &M::AutoPosition, &M::SetAutoPosition).Default(true);
    // BackColor and Color further down read and write the same colour, so either name can load it.
    p.Color("BackColor", &S::Color, &S::SetColor).Default(kMarksColor);
    // Peek gives access to the callout without making one; the plain getter would create it just
    // by being read.
    p.Object("Callout", &M::GetCalloutObject, &M::SetCallout).Peek(&M::PeekCallout);
    p.Boolean("Clip", &M::Clip, &M::SetClip).Default(false);
    p.Integer("DrawEvery", &M::DrawEvery, &M::SetDrawEvery).Default(1);
    p.Boolean("MultiLine", &M::MultiLine, &M::SetMultiLine).Default(false);
    p.Boolean("SoftClip", &M::SoftClip, &M::SetSoftClip).Default(false);
    p.Object("Symbol", &M::GetSymbol, &M::SetSymbol).Peek(&M::PeekSymbol);
    p.Enum("TextAlign", &T::TextAlignment, &T::SetTextAlignment).Default(taCenter);
    p.Boolean("UseSeriesTransparency", &M::UseSeriesTransparency, &M::SetUseSeriesTransparency).Default(true);
    p.Color("Color", &S::Color, &S::SetColor).Default(kMarksColor);
    p.Integer("RoundSize", &S::RoundSize, &S::SetRoundSize).Default(4);
    // Always written, so that a file says whether the marks show.
    p.Boolean("Visible", &TDuvCustomShapeBrushPen::Visible, &TDuvCustomShapeBrushPen::SetVisible);
}


TSeriesMarks::~TSeriesMarks()
{
    // Freeing the items must not repaint a series that is going away.
    items_.Detach();
}

// Made once and then kept, so the reference holds until SetCallout gets nullptr or the marks are
// freed. The repaint hold covers the setup.
TMarksCallout& TSeriesMarks::Callout()
{
    if (!callout_) {
        const TRepaintHold hold(Parent());
        callout_ = std::make_unique<TMarksCallout>(dynamic_cast<TChartSeries*>(series_));
        callout_->AttachToPanel(Parent());
    }
    return *callout_;
}

void TSeriesMarks::AttachToPanel(TCustomDuvPanel* panel)
{
    // Parts made on first use may not exist yet; those made later take the panel from Parent.
    TSeriesMarkShape::AttachToPanel(panel);
    if (callout_) callout_->AttachToPanel(panel);
    if (symbol_) symbol_->AttachToPanel(panel);
}

void TSeriesMarks::SetCallout(const TMarksCallout* value)
{
    // The settings are copied into the marks' own callout, so the caller keeps the object it
    // passed.
    if (value)
        Callout().Assign(value);
    else
        callout_.reset();
}

void TSeriesMarks::ApplyCalloutLength(TSeriesMarkPosition& position) const
{
    if (callout_) callout_->OffsetPosition(position);
}

TWhitePen* TSeriesMarks::GetArrow() { return &Callout().Arrow(); }

void TSeriesMarks::SetArrow(const TWhitePen* value) { Callout().SetArrow(value); }

// Reading the length may have to make the callout, hence the cast in a const method.
int TSeriesMarks::ArrowLength() const { return const_cast<TSeriesMarks*>(this)->Callout().Length(); }

void TSeriesMarks::SetArrowLength(int value) { Callout().SetLength(value); }

// Width and Height must be set before. For x 100, y 50, width 41 and height 20 the box starts at
// 80 and 31, so its 20 rows run from 31 to 50 and the last one lies on y.
void TSeriesMarks::PlaceAt(TSeriesMarkPosition& position, int x, int y)
{
    position.ArrowTo = {x, y};
    position.ArrowFrom = {x, y};
    // A point's pixel and a mark's size may both lie near the ends of int.
    position.LeftTop = {SaturatedInt(std::int64_t{x} - position.Width / 2),
                        SaturatedInt(std::int64_t{y} - position.Height + 1)};
    if (symbol_)
        symbol_->MoveBoundsTo(SaturatedInt(std::int64_t{position.LeftTop.X} + 2),
                              SaturatedInt(std::int64_t{position.LeftTop.Y} + 2));
}

// Only the arrow end is projected and the box keeps its distance from it. With the end at (100,
// 50), the box at (80, 31) and a projected end of (110, 45), the result is (90, 26).
TPoint TSeriesMarks::ScreenLeftTop(const TSeriesMarkPosition& position) const
{
    TCustomDuvPanel* panel = Parent();
    // Without a 3D view, or on a canvas that projects text itself, moving the box here is not
    // needed.
    if (!panel || !panel->View3D() || panel->Canvas().ProjectsText()) return position.LeftTop;
    TPoint end;
    panel->Canvas().Project(position.ArrowTo.X, position.ArrowTo.Y, MarksZ, end);
    return {end.X + position.LeftTop.X - position.ArrowTo.X, end.Y + position.LeftTop.Y - position.ArrowTo.Y};
}

// The box covers what is drawn of the mark: its frame, and its shadow and emboss on the side
// they are thrown to.
TRect TSeriesMarks::OverlapRect(int index, const TSeriesMarkPosition& position)
{
    TRect r = position.GetBounds();
    TCustomTextShape* format = FormatFor(index);
    // A transparent format adds nothing to the plain bounds.
    if (!format->Transparent()) {
        if (format->Pen().Visible()) {
            r.Right += format->Pen().Width();
            r.Bottom += format->Pen().Width();
        }
        // The sign picks the side: a horizontal size of 3 moves the right edge out by 3, and -3
        // moves the left edge out by 3. The emboss below works the other way round.
        if (const TDuvShadow* shadow = format->PeekShadow(); shadow && shadow->Visible()) {
            (shadow->HorizSize() > 0 ? r.Right : r.Left) += shadow->HorizSize();
            (shadow->VertSize() > 0 ? r.Bottom : r.Top) += shadow->VertSize();
        }
        if (const TDuvEmboss* emboss = PeekEmboss(); emboss && emboss->Visible()) {
            (emboss->HorizSize() > 0 ? r.Left : r.Right) -= emboss->HorizSize();
            (emboss->VertSize() > 0 ? r.Top : r.Bottom) -= emboss->VertSize();
        }
    }
    // The edges are widened in chart coordinates first, then the whole box is shifted to its
    // screen place.
    const TPoint screen = ScreenLeftTop(position);
    const int dx = screen.X - position.LeftTop.X, dy = screen.Y - position.LeftTop.Y;
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// Goes back from the nearest earlier mark to the first, moving the position past each one it hits.
// False means that the caller must not draw the mark; the position may already have been moved by
// then.
bool TSeriesMarks::AvoidOverlap(int first, int index, TSeriesMarkPosition& position)
{
    if (first >= index) return true;
    auto* series = dynamic_cast<TChartSeries*>(series_);
    if (!series) return true;
    TRect box = OverlapRect(index, position);
    for (int i = index - 1; i >= first; --i) {
        const TSeriesMarkPosition* earlier = positions_.PositionAt(i);
        // No entry means that no place is held for that point, so there is nothing to dodge.
        if (!earlier) continue;
        const TRect other = earlier->GetBounds();
        if (!Overlaps(box, other)) continue;
        TPoint shift;
        series->CalcMarkShift(index, box, other, shift);
        position.MoveBy(shift);
        // Only the edges facing away move: a box that still overlaps has no room here.
        box.Left += shift.X;
        box.Top += shift.Y;
        // With the shift from CalcMarkShift, an earlier mark on rows 0 to 25 and a box on 20 to 40
        // give 5: the top becomes 25 and the test passes. An earlier mark on 30 to 50 gives -10:
        // the bottom stays at 40, the boxes still overlap and the mark is given up.
        if (Overlaps(box, other)) return false;
    }
    return true;
}

void TSeriesMarks::StorePosition(int index, TSeriesMarkPosition& position)
{
    TSeriesMarkPosition* stored = positions_.PositionAt(index);
    // With no place chosen by the user, the computed one is stored for later marks to avoid and
    // for MarkIndexAt to find.
    if (!stored || !stored->Custom) {
        positions_.StorePosition(index, position);
        positions_.PositionAt(index)->Custom = false;
        return;
    }
    // Saved before the stored position overwrites it, so that a fixed arrow can still start at the
    // point's present pixel.
    const TPoint onPoint = position.ArrowFrom;
    const bool keepOnPoint = stored->ArrowFix || position.ArrowFix;
    position = *stored;
    if (keepOnPoint) position.ArrowFrom = onPoint;
    // Clears the flag in the caller's copy only; the stored entry stays custom. DrawMarkShape
    // would otherwise add the panel's offset.
    position.Custom = false;
}

void TSeriesMarks::ForgetComputedPositions()
{
    // Old computed entries would make AvoidOverlap dodge, and MarkIndexAt report, marks that the
    // new pass leaves out.
    for (int i = 0; i < positions_.Count(); ++i)
        if (const TSeriesMarkPosition* p = positions_.PositionAt(i); p && !p->Custom) positions_.DropEntry(i);
}

void TSeriesMarks::DrawMark(int index, TColor color, TSeriesMarkPosition& position)
{
    // Has to come before drawing, since it may replace the position with the one the user chose.
    StorePosition(index, position);
    DrawMarkShape(*FormatFor(index), color, position);
}

void TSeriesMarks::DrawMarkShape(TCustomTextShape& shape, TColor color, TSeriesMarkPosition& position)
{
    TCustomDuvPanel* panel = Parent();
    if (!panel) return;
    TCanvas3D& canvas = panel->Canvas();
    // The callout is drawn before the box, so the box covers the arrow where they meet.
    if (callout_ && (callout_->Visible() || callout_->Arrow().Visible())) {
        TDuvBlend* blend = nullptr;
        if (callout_->Transparency() > 0) {
            const TRect span = canvas.NativeBlending
                                   ? TRect{}
                                   : TRect{std::min(position.ArrowTo.X, position.ArrowFrom.X),
                                           std::min(position.ArrowTo.Y, position.ArrowFrom.Y),
                                           std::max(position.ArrowTo.X, position.ArrowFrom.X),
                                           std::max(position.ArrowTo.Y, position.ArrowFrom.Y)};
            blend = canvas.BeginBlending(span, callout_->Transparency());
        }
        // Ends the blending when this block is left, so the callout's transparency does not reach
        // the box.
        const TScopeGuard endBlend([&] {
            if (blend) canvas.EndBlending(blend);
        });
        callout_->DrawCallout(panel, color, position.HasMidPoint, MarksZ, position.ArrowTo, position.MidPoint,
                              position.ArrowFrom);
    }
    // The callout above took chart coordinates and a depth. From here on the position holds the
    // screen place, also for the caller.
    position.LeftTop = ScreenLeftTop(position);
    if (position.Custom) {
        const TRect outer = panel->GetPanelRect();
        position.LeftTop = {position.LeftTop.X + outer.Left, position.LeftTop.Y + outer.Top};
    }
    const TRect box = position.GetBounds();
    TDuvShadow* const shadow = shape.PeekShadow();
    TDuvShadow* const emboss = shape.PeekEmboss();
    // The clip setting is lent to the shape's shadow and emboss for this one drawing, and the
    // guard takes it back. Either part may be missing.
    for (TDuvShadow* part : {shadow, emboss})
        if (part) part->SetDrawClip(clip_);
    const TScopeGuard lendClip([&] {
        for (TDuvShadow* part : {shadow, emboss})
            if (part) part->SetDrawClip(std::nullopt);
    });
    // The format can be shared by many points, so its colour is saved here and put back by the
    // guard.
    const TColor fontColor = shape.Font()->Color();
    if (fontSeriesColor_) shape.Font()->SetColor(color);
    const TScopeGuard restoreFont([&] {
        if (fontSeriesColor_) shape.Font()->SetColor(fontColor);
    });
    // A full turn is dropped and the sign kept: 450 becomes 90, and -30 stays -30.
    const int angle = Angle() % 360;
    shape.Bounds = box;
    shape.DrawInPanel(panel, box, MarksZ, angle);
    if (symbol_ && symbol_->ShouldDraw()) {
        symbol_->Brush().SetColor(color);
        symbol_->SetColor(color);
        symbol_->SetTransparent(false);
        const int h = canvas.TextHeight("W");
        // Halves are whole numbers: pens of width 3 and 2 give 1 + 1 = 2, while two pens of width
        // 1 give 0.
        const int d = (shape.Pen().Visible() ? shape.Pen().Width() / 2 : 0) +
                      (symbol_->Pen().Visible() ? symbol_->Pen().Width() / 2 : 0);
        // The symbol is a square with sides of d + h - 5. For a box at (80, 31), d 0 and h 13 it
        // runs from (84, 34) to (92, 42).
        symbol_->Bounds = {box.Left + d + 4, box.Top + d + 3, box.Left + 2 * d + h - 1, box.Top + 2 * d + h - 2};
        symbol_->DrawInPanel(panel, symbol_->Bounds, MarksZ, angle);
    }
}

int TSeriesMarks::MarkIndexAt(int x, int y)
{
    const int every = EveryNth(drawEvery_);
    for (int i = positions_.Count() - 1; i >= 0; --i) {
        // Points left out by DrawEvery show no mark, so an entry held for one cannot be hit.
        if (i % every != 0) continue;
        const TSeriesMarkPosition* p = positions_.PositionAt(i);
        if (!p) continue;
        // Uses the same conversion as drawing, so the pixel is compared with where the box
        // appears.
        const TPoint lt = ScreenLeftTop(*p);
        if (ContainsPoint({x, y}, {lt.X, lt.Y, lt.X + p->Width, lt.Y + p->Height})) return i;
    }
    return -1;
}

void TSeriesMarks::ResetPositions()
{
    // Only the flags change here; the old places go when the next drawing pass forgets computed
    // positions.
    for (int i = 0; i < positions_.Count(); ++i)
        if (TSeriesMarkPosition* p = positions_.PositionAt(i)) p->Custom = false;
    RepaintSeries();
}

int TSeriesMarks::TextWidth(int index)
{
    TCustomDuvPanel* panel = Parent();
    if (!panel || !series_) return 0;
    TCanvas3D& canvas = panel->Canvas();
    // The font must be on the canvas before TextWidth is asked, or the width would belong to
    // another font.
    canvas.AssignFont(*FormatFor(index)->Font());
    const std::string text = series_->MarkTextOf(index);
    int widest = 0;
    std::size_t start = 0;
    // The test includes the end of the text, so an empty text or an empty last line is still
    // measured once. For "ab\rcd" the lines start at 0 and 3, and the next start, 6, ends the
    // loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\r', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Line feeds are dropped, so a carriage return with a line feed counts as one break.
        std::erase(line, '\n');
        widest = std::max(widest, canvas.TextWidth(line));
        start = end + 1;
    }
    return widest;
}

// ---------------------------------------------------------------- the series' side

int TChartSeries::MaxMarkExtent()
{
    // Looks at each point with a visible format, also those that DrawEvery or the chart rectangle
    // would leave out.
    int widest = 0;
    for (int i = 0; i < PointCount(); ++i)
        if (marks_.FormatFor(i)->Visible()) widest = std::max(widest, marks_.TextWidth(i));
    return widest;
}

void TChartSeries::MeasureMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    TCustomAxisPanel* chart = ParentChart();
    TCustomTextShape& format = *marks_.FormatFor(index);
    // The size is computed from the text held by the format, so the text goes in first.
    SetMarkFormatText(format, text);
    format.CalcSize(chart);
    position.Width = format.BoundsWidth();
    position.Height = format.BoundsHeight();
    if (TSeriesMarksSymbol* symbol = marks_.PeekSymbol(); symbol && symbol->ShouldDraw()) {
        // Makes room for the symbol beside the text: a box 20 high becomes 16 wider.
        position.Width += position.Height - 4;
        const int pen = symbol->Pen().Visible() ? symbol->Pen().Width() : 0;
        if (pen >= 2) {
            position.Width += pen;
            position.Height += pen;
        }
        const int textHeight = chart ? chart->Canvas().TextHeight("W") : 0;
        // PlaceAt moves these bounds, so they need their size before it is called.
        symbol->Bounds = {0, 0, textHeight, textHeight};
    }
    // Comes last because the placing is computed from the final width and height.
    marks_.PlaceAt(position, GetPointScreenX(index), GetPointScreenY(index));
}

void TChartSeries::DrawAllMarks()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // Texts, fonts and styles of the formats change for each mark below; each change could
    // otherwise ask for another paint.
    const TRepaintHold hold(chart);
    marks_.ForgetComputedPositions();
    TDuvBlend* blend = nullptr;
    if (marks_.UseSeriesTransparency() && Transparency() > 0) blend = canvas.BeginBlending({}, Transparency());
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    // Old positions are already forgotten at this point, so a series with no visible points keeps
    // only user-chosen places. The guard still ends the blending.
    if (FirstVisibleIndex == -1) return;
    TSeriesMarkPosition position;
    const bool hover = HoverEnabled();
    for (int index = FirstVisibleIndex; index <= LastVisibleIndex && index < PointCount(); ++index) {
        if (!MarkShown(index)) continue;
        const std::string text = MarkTextOf(index);
        if (text.empty() || !AllValuesFinite(index)) continue;
        TCustomTextShape& format = *marks_.FormatFor(index);
        if (!format.Visible()) continue;
        // Each child box gets a text made from its own style, not the text of the main box.
        for (int c = 0; c < marks_.Children()->Count(); ++c)
            if (auto* child = dynamic_cast<TSeriesMarkShape*>(marks_.Children()->Get(c)->Shape()))
                SetMarkFormatText(*child, MarkTextForStyle(marks_.MultiLine(), index, child->Style()));
        const TFontStyles style = format.Font()->Style();
        const bool hovered = hover && index == GetSelected()->HoverIndex();
        if (hovered) format.Font()->SetStyle(GetSelected()->Hover()->Font()->Style());
        // Runs at the end of each turn, also when drawing throws. The format may be shared, so a
        // hover style left on it would spread to the next points.
        const TScopeGuard restoreStyle([&] {
            if (hovered) format.Font()->SetStyle(style);
        });
        // Starts afresh, so a middle point or a moved box from the last mark does not carry over.
        position = TSeriesMarkPosition();
        MeasureMark(index, text, position);
        DrawPointMark(index, text, position);
    }
}

// A point holding a value that is not finite has no place for its mark.
bool TChartSeries::AllValuesFinite(int index) const
{
    // A list too short to hold this index is passed over and does not count against the point.
    const TChartValueLists& lists = ValueLists();
    for (int i = 0; i < lists.Count(); ++i)
        if (index < lists[i]->Count() && !std::isfinite(lists[i]->GetValueAt(index))) return false;
    return true;
}

void TChartSeries::DrawPointMark(int index, const std::string&, TSeriesMarkPosition& position)
{
    // With AutoPosition off, marks are drawn even where they overlap. A mark given up here never
    // reaches StorePosition, so later marks do not avoid it.
    if (marks_.AutoPosition() && !marks_.AvoidOverlap(FirstVisibleIndex, index, position)) return;
    marks_.DrawMark(index, GetPointColor(index), position);
}

// Moves along the value direction only. Boxes with equal tops take the second branch and go down:
// an earlier mark on rows 20 to 40 and a box on 20 to 35 give a shift of 20.
void TChartSeries::CalcMarkShift(int, const TRect& box, const TRect& other, TPoint& shift) const
{
    shift = {0, 0};
    if (YMandatory()) {
        shift.Y = other.Top > box.Top ? other.Top - box.Bottom : other.Bottom - box.Top;
    } else {
        shift.X = other.Left > box.Left ? other.Left - box.Right : other.Right - box.Left;
    }
}

void TChartSeries::MarksDeletePoint(int index, bool withItem)
{
    // Positions are listed by point index, so the entry goes with its point; the caller decides
    // whether the format goes too.
    marks_.Positions().Delete(index);
    if (withItem) marks_.Items().Delete(index);
}

// Removes positions only; the per-point formats are left as they are.
void TChartSeries::MarksDeleteRange(int start, int quantity) { marks_.Positions().Delete(start, quantity); }
