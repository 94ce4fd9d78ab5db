/*
 * Shows the chart's current page and page count as an annotation, with a triangular button on
 * either side for turning pages. The text is not stored but built from the format and the chart's
 * pages whenever it is asked for. CalcShapeBounds widens the box for the buttons and leaves the
 * result in the shape's bounds. Both the drawing and the mouse handling derive the triangles from
 * those bounds, so what is painted and what reacts to a press agree once the bounds have been
 * calculated.
 */
#include "chart/tools/DuvPageNumTool.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/tools/DuvToolUnitStart.h"

namespace {

int PageNumToolStarts = 0;

void InitButtonGradient(TDuvBrush& brush, TColor start)
{
    TDuvGradient& gradient = *brush.GetGradient();
    gradient.InitColors(start, clSilver);
    gradient.InitVisible(true);
    // The stops made now: a copy of a gradient without them falls back to the plain defaults.
    gradient.GetColors();
}

}  // namespace

// Replaces the first two "%d" from left to right, the current page first and the count second.
// "Page %d of %d" with 2 and 5 gives "Page 2 of 5". A third "%d" and any other percent sign stay
// as written, and a format without "%d" comes back unchanged.
std::string FillPageFormat(const std::string& format, int current, int count)
{
    // The format comes from chart files: it is filled textually and never handed to a formatter.
    std::string text;
    const int values[] = {current, count};
    std::size_t next = 0, from = 0;
    while (true) {
        // After two replacements the search stops, which also keeps next from running past the end
        // of values.
        const std::size_t at = next < 2 ? format.find("%d", from) : std::string::npos;
        if (at == std::string::npos) break;
        text.append(format, from, at - from);
        text += std::to_string(values[next++]);
        // Searching goes on behind the two characters of the marker in the format, so inserted
        // digits are never searched.
        from = at + 2;
    }
    text.append(format, from, std::string::npos);
    return text;
}

TPageNumTool::TPageNumTool(TComponent* owner)
    : TAnnotationTool(owner), format_(DuvMsgPageOfPages),
      buttonPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      enabledBrush_(std::make_unique<TDuvBrush>([this](TObject*) { RequestRepaint(); })),
      disabledBrush_(std::make_unique<TDuvBrush>([this](TObject*) { RequestRepaint(); }))
{
    InitButtonGradient(*enabledBrush_, clBlack);
    InitButtonGradient(*disabledBrush_, clWhite);
    // Must stay in step with the default declared for TextAlignment in DeclareProperties.
    Shape().SetDefaultTextAlignment(taCenter);
}

TPageNumTool::~TPageNumTool() = default;

void TPageNumTool::DeclareProperties(TPropertyDeclarer<TPageNumTool>& p)
{
    using T = TPageNumTool;
    p.Integer("ButtonWidth", &T::ButtonWidth, &T::SetButtonWidth).Default(12);
    p.Object("ButtonPen", [](T& t) { return &t.ButtonPen(); }, &T::SetButtonPen);
    p.Object("DisabledButton", &T::DisabledButton, &T::SetDisabledButton);
    p.Object("EnabledButton", &T::EnabledButton, &T::SetEnabledButton);
    // Written only when it differs from the built-in text, so a chart with the standard format
    // takes whatever DuvMsgPageOfPages holds when it is loaded.
    p.String("Format", &T::Format, &T::SetFormat).Stored(&T::IsFormatStored);
    p.Boolean("ShowButtons", &T::ShowButtons, &T::SetShowButtons).Default(true);
    p.Enum("TextAlignment", &T::TextAlignment, &T::SetTextAlignment).Default(taCenter);
    // The text follows the format and the chart's pages: nothing of it is kept in files.
    p.String("Text", &T::Text, &T::SetText).Stored([](T&) { return false; });
}

void TPageNumTool::SetFormat(const std::string& value)
{
    if (value == format_) return;
    format_ = value;
    RequestRepaint();
}

bool TPageNumTool::IsFormatStored() const { return format_ != DuvMsgPageOfPages; }
void TPageNumTool::SetShowButtons(bool value) { ChangeBoolean(showButtons_, value); }
void TPageNumTool::SetButtonWidth(int value) { ChangeInteger(buttonWidth_, value); }
// Assigns into the existing pen instead of replacing it, so the object that carries the repaint
// callback stays in place. The brush setters work the same way.
void TPageNumTool::SetButtonPen(const TDuvPen* value) { buttonPen_->Assign(value); }
void TPageNumTool::SetEnabledBrush(const TDuvBrush* value) { enabledBrush_->Assign(value); }
void TPageNumTool::SetDisabledBrush(const TDuvBrush* value) { disabledBrush_->Assign(value); }
TDuvGradient* TPageNumTool::EnabledButton() const { return enabledBrush_->GetGradient(); }
// The button property is the gradient inside the brush; setting it leaves the brush's other
// settings alone.
void TPageNumTool::SetEnabledButton(const TDuvGradient* value) { enabledBrush_->GetGradient()->Assign(value); }
TDuvGradient* TPageNumTool::DisabledButton() const { return disabledBrush_->GetGradient(); }
void TPageNumTool::SetDisabledButton(const TDuvGradient* value) { disabledBrush_->GetGradient()->Assign(value); }

// Without a chart both the page and the count are 1, so the text can still be built and neither
// button counts as enabled.
int TPageNumTool::CurrentPage() const { return ParentChart() ? ParentChart()->Pages()->Current() : 1; }
int TPageNumTool::PageCount() const { return ParentChart() ? ParentChart()->Pages()->Count() : 1; }

std::string TPageNumTool::GetText() const { return FillPageFormat(format_, CurrentPage(), PageCount()); }

// Moves aligned text clear of the button on its side: with a width of 12, left-aligned text shifts
// by 16 and right-aligned text by -16. Centred text needs no shift because the box grows by the
// same amount for both buttons.
int TPageNumTool::GetTextOffset()
{
    if (!showButtons_) return 0;
    switch (TextAlignment()) {
    case taLeftJustify: return buttonWidth_ + 4;
    case taRightJustify: return -(buttonWidth_ + 4);
    default: return 0;
    }
}

TRect TPageNumTool::CalcShapeBounds(TCustomDuvPanel* panel, const TRect& reference, int& left, int& top)
{
    TRect r = TAnnotationTool::CalcShapeBounds(panel, reference, left, top);
    if (AutoSize() && showButtons_) {
        // Room for both buttons and their margins: a width of 12 gives 32, twice the 16 that
        // GetTextOffset uses for one side. A box of fixed size is not widened.
        const int extra = 2 * buttonWidth_ + 8;
        // The box grows away from the edge it is anchored to: a custom or left position keeps its
        // left edge, the others keep their right edge.
        if (IsCustomPosition() || Position() == ppLeftTop || Position() == ppLeftBottom)
            r.Right += extra;
        else
            r.Left -= extra;
    }
    // PreviousButton and NextButton read these bounds, so the widened box has to be stored here
    // and not just returned.
    Shape().Bounds = r;
    return r;
}

// The first point is the tip, at half height and pointing left. For a box from 0,0 with a bottom
// of 20 and a width of 12, the points are 3,10 then 15,4 and 15,16.
TPointArray TPageNumTool::PreviousButton() const
{
    const TRect& s = Shape().Bounds;
    const int mid = (s.Top + s.Bottom) / 2;
    return {{s.Left + 3, mid}, {s.Left + 3 + buttonWidth_, s.Top + 4}, {s.Left + 3 + buttonWidth_, s.Bottom - 4}};
}

// Mirrors PreviousButton, with the tip pointing right and measured from the right edge. A box with
// a right edge of 100 and a width of 12 has its tip at 96 and its base at 84.
TPointArray TPageNumTool::NextButton() const
{
    const TRect& s = Shape().Bounds;
    const int mid = (s.Top + s.Bottom) / 2;
    return {{s.Right - 4, mid}, {s.Right - 4 - buttonWidth_, s.Top + 4}, {s.Right - 4 - buttonWidth_, s.Bottom - 4}};
}

void TPageNumTool::DrawButton(TDuvCanvas& canvas, const TPointArray& triangle, TDuvBrush& brush)
{
    canvas.AssignBrush(brush);
    canvas.AssignPen(*buttonPen_);
    canvas.Polygon(triangle);
}

void TPageNumTool::DrawAnnotation(TCustomAxisPanel* panel)
{
    // The annotation goes first; drawn afterwards, its box could cover the buttons.
    TAnnotationTool::DrawAnnotation(panel);
    if (!panel || !showButtons_) return;
    TDuvCanvas& canvas = panel->Canvas();
    const int current = CurrentPage(), count = PageCount();
    // On the first page the left button takes the disabled brush, on the last page the right one
    // does; with a single page both do.
    DrawButton(canvas, PreviousButton(), current > 1 ? *enabledBrush_ : *disabledBrush_);
    DrawButton(canvas, NextButton(), current < count ? *enabledBrush_ : *disabledBrush_);
}

TEventReply TPageNumTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    // Hidden buttons, an inactive tool or a missing chart leave the mouse entirely to the
    // annotation's own handling.
    if (showButtons_ && chart && Active()) {
        const TPoint p{x, y};
        const bool onPrevious = PointInPolygon(p, PreviousButton());
        const bool onNext = PointInPolygon(p, NextButton());
        if (kind == TMouseEventKind::Down && button == mbLeft && (onPrevious || onNext)) {
            // Should the triangles overlap in a very narrow box, the left button wins.
            if (onPrevious)
                chart->Pages()->Previous();
            else
                chart->Pages()->Next();
            // Returns before the inherited handler, so a press on a button does not also reach the
            // annotation's own mouse handling.
            return TEventReply::PassOn;
        }
        // The hand appears only over a button that leads somewhere: on page 1 of 3 that is the
        // right one. CancelChart ends the move here, and elsewhere the inherited handler gets it.
        if (kind == TMouseEventKind::Move &&
            ((onPrevious && CurrentPage() > 1) || (onNext && CurrentPage() < PageCount()))) {
            chart->SetCursor(crHandPoint);
            return TEventReply::CancelChart;
        }
    }
    return TAnnotationTool::HandleMouseEvent(kind, button, shift, x, y);
}

std::string TPageNumTool::GetDescription() const { return DuvMsgToolPageNumber; }
std::string TPageNumTool::GetSummary() const { return DuvMsgToolPageNumberSummary; }

void TPageNumTool::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TPageNumTool*>(source); other && other != this) {
        format_ = other->format_;
    }
    TAnnotationTool::Assign(source);
}

void DuvPageNumToolInitialization()
{
    StartToolUnit(PageNumToolStarts, {&TPageNumTool::StaticClass()});
}

void DuvPageNumToolFinalization()
{
    StopToolUnit(PageNumToolStarts, {&TPageNumTool::StaticClass()});
}
