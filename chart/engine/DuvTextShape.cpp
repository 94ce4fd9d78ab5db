/*
 * Gives chart shapes a text: measures it, sizes the shape around it, draws it line by line and
 * keeps a line list in step with it. CalcSize comes first, because it sets the line count and,
 * with AutoSize, the pixel margins and bounds that drawing and child placement read afterwards.
 * DrawShapeRect then paints the body through the base class and walks the lines over it, skipping
 * those outside the panel. Positioned shapes add a place that counts as custom once an edge is
 * set. In TStringsShape text and lines feed each other, and two flags stop that exchange from
 * looping or asking for a second drawing.
 */
#include "chart/engine/DuvTextShape.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <string_view>

#include "chart/engine/DuvProcs.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"

namespace {
// Whether a line anchored at (x, y) and turned by angle degrees either way around center can reach
// into the area: a turn keeps distances, so its glyphs lie within reach of the turned anchor.
bool TurnedLineMayShow(const TRect& area, const TPoint& center, int x, int y, int angle, int reach)
{
    // Both turning senses are tried, so the answer does not depend on which way the canvas turns.
    // With center (0, 0), anchor (10, 0) and 90 degrees the two candidates are (0, -10) and (0,
    // 10); one of them near the area is enough.
    const double radians = angle * std::numbers::pi / 180, c = std::cos(radians), s = std::sin(radians);
    const double dx = x - center.X, dy = y - center.Y;
    for (const double sign : {1.0, -1.0}) {
        const double px = center.X + dx * c + sign * dy * s, py = center.Y - sign * dx * s + dy * c;
        // The area is widened by reach on all four sides, edges included. The test therefore errs
        // towards drawing a line that turns out to be hidden, not towards losing a visible one.
        if (px >= area.Left - reach && px <= area.Right + reach && py >= area.Top - reach && py <= area.Bottom + reach)
            return true;
    }
    return false;
}
}  // namespace

// ---------------------------------------------------------------- text shape

TCustomTextShape::TCustomTextShape(TCustomDuvPanel* panel)
    : TDuvCustomShape(panel), margins_(std::make_unique<TMargins>(this))
{
    // A virtual call in a constructor resolves to this class's version, even while a descendant is
    // being built. A descendant with another child class has to set ShapeClass again in its own
    // constructor.
    Children()->ShapeClass = &GetChildShapeClass();
}

TCustomTextShape::~TCustomTextShape() = default;

const TClassInfo& TCustomTextShape::GetChildShapeClass() const { return TCustomTextShape::StaticClass(); }

void TCustomTextShape::SetText(const std::string& value)
{
    // Cleared even when the text is the same, so setting a passing text again through here makes
    // it a lasting one.
    textPasses_ = false;
    if (SetIfChanged(text_, value)) TextChanged();
}

void TCustomTextShape::SetPassingText(const std::string& value)
{
    SetText(value);
    // Has to follow SetText, which clears the flag. TextChanged therefore still runs with the flag
    // off.
    textPasses_ = true;
}

void TCustomTextShape::SetDefaultTextAlignment(TAlignment value)
{
    // Value and default move together, and the fields are written directly, so no repaint is
    // requested.
    textAlignment_ = value;
    defaultTextAlignment_ = value;
}

void TCustomTextShape::Assign(const TPersistent* source)
{
    using S = TCustomTextShape;
    // The entries write the fields directly, so a text copied here does not call TextChanged. The
    // margins are copied into the existing object, which stays tied to this shape as its owner.
    static constexpr TKeptValue<S> values[] = {
        {"ClipText", [](S& d, const S& s) { d.clipText_ = s.clipText_; }},
        {"Cursor", [](S& d, const S& s) { d.cursor_ = s.cursor_; }},
        {"Margins", [](S& d, const S& s) { d.margins_->Assign(s.margins_.get()); }},
        {"Text", [](S& d, const S& s) { d.text_ = s.text_; }},
        {"TextAlignment", [](S& d, const S& s) { d.textAlignment_ = s.textAlignment_; }},
        {"TextFormat", [](S& d, const S& s) { d.textFormat_ = s.textFormat_; }},
        {"VertTextAlign", [](S& d, const S& s) { d.vertTextAlign_ = s.vertTextAlign_; }},
    };
    TDuvCustomShape::Assign(source);
    const auto* other = dynamic_cast<const TCustomTextShape*>(source);
    // A source that is a shape without text still gives its base values; the text values then stay
    // as they are.
    if (!other) return;
    CopyValuesTheTableLeaves(*this, *other, values);
    // After the text: setting a text makes it a lasting one.
    textPasses_ = other->textPasses_;
}

void TCustomTextShape::ApplyShapeFont(TCustomDuvPanel* panel)
{
    if (DrawFlat)
        panel->Canvas().AssignFont(*Font());
    else
        panel->AssignPanelFont(*Font());
}

int TCustomTextShape::FrameInset() const
{
    if (Transparent() || !Pen().Visible()) return 0;
    // Half the pen lies inside the outline, plus one pixel of air: width 1 gives 1, width 4 gives
    // 3.
    return Pen().Width() / 2 + 1;
}

void TCustomTextShape::MeasureText(TCustomDuvPanel* panel, const std::string& text, TSize& size, int& lines,
                                   TTextFormat format)
{
    panel->MeasureTextLines(text, format == ttfHtml, size, lines, panel->ShownTextExtent());
}

void TCustomTextShape::CalcSize(TCustomDuvPanel* panel)
{
    // The base runs first because the text is added to the size it leaves for the children.
    TDuvCustomShape::CalcSize(panel);
    // Reset before the early return, so that an empty text draws no lines and does not push the
    // children down with an old count.
    lineCount_ = 0;
    if (text_.empty() || !panel) return;
    ApplyShapeFont(panel);
    TSize size;
    MeasureText(panel, text_, size, lineCount_, textFormat_);
    // A fixed-size shape still needs the line count for drawing, but keeps its bounds and the
    // margins computed earlier.
    if (!AutoSize()) return;
    int tw = size.cx, th = size.cy;
    // The frame is added once for both sides: a pen of width 3 adds 4, which matches two
    // FrameInset values of 2.
    if (!Transparent() && Pen().Visible()) {
        tw += Pen().Width() + 1;
        th += Pen().Width() + 1;
    }
    // A transparent shape has no margins. Otherwise they are computed from the text block with its
    // frame, while the text height goes in without it.
    if (Transparent())
        margins_->ResetComputed();
    else
        margins_->CalcPixels(tw, th, size.cy);
    const TRect& m = margins_->ComputedMargins;
    const int horizontal = m.Left + m.Right;
    if (ChildLayout() == slTopBottom) {
        // Stacked layout: the width is the larger of children and text, the heights add up. A text
        // 60 wide with side margins of 4 and 4 needs 60 + 2 * 8 = 76.
        SetBoundsWidth(std::max(BoundsWidth(), tw + 2 * horizontal));
        SetBoundsHeight(BoundsHeight() + th + m.Top + m.Bottom);
    } else {
        // Side by side the widths add up and the taller part gives the height. Children 40 wide
        // and the same text give 40 + 60 + 3 * 8 = 124.
        SetBoundsHeight(std::max(BoundsHeight(), th));
        SetBoundsWidth(BoundsWidth() + tw + 3 * horizontal);
    }
}

void TCustomTextShape::DrawTextLine(TCustomDuvPanel* panel, int& x, const std::string&, const TRect& rect)
{
    TCanvas3D& canvas = panel->Canvas();
    // The canvas alignment and x belong together: x is the left end, middle or right end of the
    // line. For a rect from 0 to 100 and a right margin of 5, centred text gets 50 and
    // right-aligned text 95.
    switch (textAlignment_) {
    case taLeftJustify:
        canvas.SetTextAlign(TA_LEFT);
        x = rect.Left + margins_->ComputedMargins.Left;
        break;
    case taCenter:
        canvas.SetTextAlign(TA_CENTER);
        x = (rect.Left + rect.Right) / 2;
        break;
    case taRightJustify:
        canvas.SetTextAlign(TA_RIGHT);
        x = rect.Right - margins_->ComputedMargins.Right;
        break;
    }
}

void TCustomTextShape::OutputText(TCustomDuvPanel* panel, int x, const TPoint& center, int angle, bool html,
                                  const std::string& text, int z, int y)
{
    TCanvas3D& canvas = panel->Canvas();
    // DrawShapeRect repeats this test to decide which lines it may skip; the two have to stay in
    // agreement.
    const bool flat = DrawFlat || (z == 0 && !canvas.SupportsFullRotation());
    if (angle != 0) {
        canvas.RotateAroundPoint = true;
        canvas.RotationPoint = center;
        // Cleared on every way out, even by an exception, so that later text is not turned about
        // this centre.
        const TScopeGuard restore([&] { canvas.RotateAroundPoint = false; });
        if (flat)
            canvas.RotateLabel(x, y, text, angle, html);
        else
            canvas.RotateLabel3D(x, y, z, text, angle, html);
        return;
    }
    if (flat)
        canvas.TextOutFormatted(x, y, html, text);
    else
        canvas.TextOut3D(x, y, z, text, false);
}

void TCustomTextShape::DrawShapeRect(TCustomDuvPanel* panel, const TRect& r, int z, int angle)
{
    // The body goes first, or its fill would cover the text.
    TDuvCustomShape::DrawShapeRect(panel, r, z, angle);
    TCanvas3D& canvas = panel->Canvas();
    // Keeps the glyphs from painting their own background over the fill.
    canvas.SetBackMode(TRANSPARENT);
    ApplyShapeFont(panel);
    std::string text = text_;
    // Line feeds go before the walk, which splits at kLineSeparator alone.
    std::erase(text, '\n');
    if (text.empty()) text = " ";
    int y = r.Top + margins_->ComputedMargins.Top + FrameInset();
    int x = 0;
    DrawTextLine(panel, x, text, r);
    x += TextOffset;
    const TPoint center{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    // An auto-sized box already fits its text, so it is clipped only when TextOffset shifts the
    // text. A fixed-size box is clipped when upright, since r is the unturned rectangle.
    const bool clip = clipText_ && (TextOffset != 0 || (!AutoSize() && angle == 0));
    if (clip) canvas.ClipToRect(r);
    // The clip is released after an early break or an exception too.
    const TScopeGuard unclip([&] {
        if (clip) canvas.Unclip();
    });
    const bool html = textFormat_ == ttfHtml;
    const int depth = canvas.SupportsFullRotation() ? z : 0;
    // Only the lines that can show are drawn (and, in markup, measured): the walk over the text
    // is one pass, whatever the number of lines.
    const bool flat = DrawFlat || (depth == 0 && !canvas.SupportsFullRotation());
    // Until the panel has bounds, its whole rectangle serves as the visible area.
    const TRect shown = panel->PanelBounds.IsEmpty() ? panel->GetPanelRect() : panel->PanelBounds;
    const std::string_view all = text;
    std::size_t start = 0;
    int lineHeight = -1;
    for (int i = 1; i <= lineCount_; ++i) {
        // Without a further separator the line runs to the end of the text. With "ab|c", where the
        // bar stands for the separator, the lines end at 2 and 4; start is then 5, past the end,
        // and further counted lines come out empty.
        const std::size_t end = start < all.size() ? std::min(all.find(kLineSeparator, start), all.size()) : all.size();
        const std::string_view line = start < all.size() ? all.substr(start, end - start) : std::string_view();
        start = end + 1;
        const bool several = lineCount_ > 1;
        // Lines only go down from here.
        if (several && flat && angle == 0 && y > shown.Bottom) break;
        int height = 0;
        // Markup can give each line its own height, so each is measured. Plain lines share one
        // height, measured at the first of them.
        if (several && html) {
            TSize size;
            int lines = 0;
            MeasureText(panel, std::string(line), size, lines, ttfHtml);
            height = size.cy;
        } else if (several) {
            if (lineHeight < 0) lineHeight = canvas.TextHeight("W");
            height = lineHeight;
        }
        // A single line is drawn without a test. An upright line is skipped when its bottom lies
        // above the visible area; a turned one is tested with a reach of the width plus two line
        // heights, 124 for width 100 and height 12.
        bool mayShow = true;
        if (several && flat)
            mayShow = angle == 0 ? y + height >= shown.Top
                                 : TurnedLineMayShow(shown, center, x, y, angle, BoundsWidth() + 2 * std::max(height, 1));
        if (mayShow && !line.empty()) OutputText(panel, x, center, angle, html, std::string(line), depth, y);
        // Skipped and empty lines still take up their height, so the following ones keep their
        // place.
        y += height;
    }
}

int TCustomTextShape::GetChildStartPos()
{
    int pos = TDuvCustomShape::GetChildStartPos();
    TCustomDuvPanel* panel = Parent();
    // Without a panel nothing can be measured, so only the base position counts.
    if (!panel) return pos;
    ApplyShapeFont(panel);
    if (!Transparent() && Pen().Visible()) pos += Pen().Width() / 2;
    const bool html = textFormat_ == ttfHtml;
    if (ChildLayout() == slLeftRight) {
        int lines = 0;
        pos += panel->TextLinesWidth(text_, lines, html, panel->ShownTextExtent()) + margins_->ComputedMargins.Left;
    } else {
        // The line count and margins come from the last CalcSize, which has to run before children
        // are placed. Three lines of height 12 and a top margin of 4 add 40.
        pos += panel->Canvas().TextHeight("W") * lineCount_ + margins_->ComputedMargins.Top;
    }
    return pos;
}

// ---------------------------------------------------------------- automatic text

void TAutomaticText::DeclareProperties(TPropertyDeclarer<TAutomaticText>& p)
{
    using A = TAutomaticText;
    p.Boolean("Hide", &A::Hide, &A::SetHide).Default(true);
    p.Boolean("Move", &A::Move, &A::SetMove).Default(true);
    p.Boolean("Resize", &A::Resize, &A::SetResize).Default(true);
    p.Boolean("Rotate", &A::Rotate, &A::SetRotate).Default(true);
    p.Boolean("Trim", &A::Trim, &A::SetTrim).Default(true);
    p.Boolean("Wrap", &A::Wrap, &A::SetWrap).Default(true);
}

void TAutomaticText::SetOption(bool& option, bool value)
{
    // The owner hears only of real changes, and only when a callback is set.
    if (SetIfChanged(option, value) && changed_) changed_(owner_);
}

void TAutomaticText::Assign(const TPersistent* source)
{
    // Copies the fields past SetOption, so the owner gets no notice of the copy.
    if (const auto* other = dynamic_cast<const TAutomaticText*>(source)) {
        hide_ = other->hide_;
        move_ = other->move_;
        resize_ = other->resize_;
        rotate_ = other->rotate_;
        trim_ = other->trim_;
        wrap_ = other->wrap_;
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------- published text shapes

void TSeriesLegend::DeclareProperties(TPropertyDeclarer<TSeriesLegend>& p)
{
    // Separate calls keep the published order Picture, Text, Visible, as Text comes from the other
    // helper.
    DeclareShapeProperties(p, {"Picture"});
    DeclareTextShapeProperties(p, {"Text"});
    DeclareShapeProperties(p, {"Visible"});
}

void TAxisLabelsFormat::DeclareProperties(TPropertyDeclarer<TAxisLabelsFormat>& p)
{
    DeclareShapeProperties(p, {"Bevel", "BevelWidth", "Brush", "Children", "ChildLayout", "Color", "Emboss", "Font",
                               "Frame", "Gradient", "Picture", "Shadow", "ShapeCallout", "ShapeStyle", "Transparency",
                               "Transparent"});
    DeclareTextShapeProperties(p, {"ClipText", "Cursor", "Margins", "TextAlignment", "TextFormat", "VertTextAlign"});
}

// ---------------------------------------------------------------- positioned text shapes

void TDuvCustomShapePosition::MoveEdge(int& edge, int value)
{
    // A copy takes the place only of a shape placed by the user; the layout places the others.
    if (Copying() && !customPosition_) return;
    // Setting an edge to the value it already has still makes the place custom.
    customPosition_ = true;
    if (edge == value) return;
    // Taken before the edge moves, because both sizes are derived from the edges. With Left 10 and
    // Right 60, setting Left to 30 moves Right to 80.
    const int width = BoundsWidth(), height = BoundsHeight();
    edge = value;
    Bounds.Right = Bounds.Left + width;
    Bounds.Bottom = Bounds.Top + height;
    InvalidateParent();
}

void TDuvCustomShapePosition::SetLeft(int value) { MoveEdge(Bounds.Left, value); }

void TDuvCustomShapePosition::SetTop(int value) { MoveEdge(Bounds.Top, value); }

void TDuvCustomShapePosition::Assign(const TPersistent* source)
{
    using P = TDuvCustomShapePosition;
    static constexpr TKeptValue<P> values[] = {
        {"CustomPosition", [](P& d, const P& s) {
             // The flag is copied either way, but the place only when the source was placed by the
             // user; otherwise the bounds stay as the layout left them.
             d.customPosition_ = s.customPosition_;
             if (d.customPosition_) d.MoveBoundsTo(s.Left(), s.Top());
         }},
    };
    // Before the base copy, because MoveEdge consults customPosition_ while that copy is running.
    if (const auto* other = dynamic_cast<const P*>(source)) CopyValuesTheTableLeaves(*this, *other, values);
    TCustomTextShape::Assign(source);
}

void TTextShape::DeclareProperties(TPropertyDeclarer<TTextShape>& p)
{
    // One name at a time goes to both helpers, which keeps this order across them;
    // DeclareShapeProperties ignores names it does not know, so a misspelt one raises no error
    // there. CustomPosition stands before Left and Top, since MoveEdge ignores an edge during a
    // copy until the place is custom.
    for (std::string_view name : {"Alignment", "Angle", "AutoSize", "Bevel", "BevelWidth", "Brush", "Children",
                                  "ChildLayout", "ClipText", "Color", "CustomPosition", "Cursor", "Emboss", "Font",
                                  "Frame", "Gradient", "Left", "Margins", "Picture", "Shadow", "ShapeCallout",
                                  "ShapeStyle", "Text", "TextAlignment", "TextFormat", "Top", "Transparency",
                                  "Transparent", "VertTextAlign", "Visible"}) {
        DeclareShapeProperties(p, {name});
        DeclareTextShapeProperties(p, {name});
    }
}

std::string TrimTrailingLineBreak(const std::string& text)
{
    // Removes one break at most: "a\r\n\r\n" becomes "a\r\n". A text that is nothing but a break
    // is kept, so one empty line stays distinct from no lines.
    if (text.size() > 2 && text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
    return text;
}

void TStringsShape::DeclareProperties(TPropertyDeclarer<TStringsShape>& p)
{
    // The line list takes the place of the string text.
    p.Strings("Text", &TStringsShape::lines_).OnChanged(&TStringsShape::LinesChanged);
}

void TStringsShape::SetLines(const TStringList& value)
{
    // Passing the shape's own list skips the copy but still brings the text up to date.
    if (&value != &lines_) lines_.Assign(value);
    LinesChanged();
}

void TStringsShape::TakeLinesAsText(bool repaint)
{
    // Ends the loop between lines and text: SetText calls TextChanged, which leaves the lines
    // alone while this flag is up.
    if (changingText_) return;
    changingText_ = true;
    const TScopeGuard done([this] { changingText_ = false; });
    // Every line ends in a break; only the last one goes, so a trailing empty line is kept.
    SetText(TrimTrailingLineBreak(lines_.Text()));
    assert(Text() == TrimTrailingLineBreak(lines_.Text()));
    if (repaint) InvalidateParent();
}

void TStringsShape::LinesChanged() { TakeLinesAsText(true); }

void TStringsShape::TextChanged()
{
    // The text was set from outside, so the lines are refilled from it. With the flag up, a
    // TakeLinesAsText call in the meantime returns at once.
    if (!changingText_) {
        changingText_ = true;
        const TScopeGuard done([this] { changingText_ = false; });
        lines_.SetText(Text());
    }
    // Sizing is part of a drawing already under way: no second one.
    if (!sizing_) TTextShape::TextChanged();
}

void TStringsShape::CalcSize(TCustomDuvPanel* panel)
{
    {
        // Lines edited directly reach the text here, before the base measures it. The inner block
        // lowers sizing_ again before that measuring starts.
        sizing_ = true;
        const TScopeGuard sized([this] { sizing_ = false; });
        TakeLinesAsText(false);
    }
    TTextShape::CalcSize(panel);
}

void TStringsShape::AssignText(const std::string& value)
{
    // The value goes through the line list, so Text takes the form the list gives it. LinesChanged
    // asks for a repaint even if the text comes out the same.
    if (value.empty()) lines_.Clear();
    else lines_.SetText(value);
    LinesChanged();
}

void RegisterTextShapeClasses()
{
    // Chart streams refer to these classes by name, so a new streamed text shape class needs an
    // entry here.
    for (const TClassInfo* info : {&TCustomTextShape::StaticClass(), &TAutomaticText::StaticClass(),
                                   &TSeriesLegend::StaticClass(), &TAxisLabelsFormat::StaticClass(),
                                   &TDuvCustomShapePosition::StaticClass(), &TTextShape::StaticClass(),
                                   &TStringsShape::StaticClass()})
        RegisterClassForStreaming(*info);
}
