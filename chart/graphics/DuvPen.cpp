/*
 * Keeps the pen's own values beside those of the base pen, makes its fill on demand and presets
 * three pen variants. The setters here store through SetIfChanged and call Changed only when the
 * value differs. The Init functions move a value together with its default field, which
 * DeclareProperties hands to the streaming table, so a pen is compared with what its owner gave
 * it.
 */
#include "chart/graphics/DuvPen.h"

#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvGradient.h"

TDuvPen::TDuvPen(TChangeHandler changed) { OnChange = std::move(changed); }

// Defined here because the header only forward declares TDuvBrush, and destroying fill_ needs the
// complete type.
TDuvPen::~TDuvPen() = default;

void TDuvPen::DeclareProperties(TPropertyDeclarer<TDuvPen>& p)
{
    // Defaults are what the owner gave (the Init calls): a value equal to one that a new owner
    // does not share is still written, as the writer compares it with a new owner's.
    p.Integer("Width", &TDuvPen::Width, &TDuvPen::SetWidth).DefaultFrom(&TDuvPen::defaultWidth_);
    p.Enum("EndStyle", &TDuvPen::EndStyle, &TDuvPen::SetEndStyle).DefaultFrom(&TDuvPen::defaultEndStyle_);
    // Peek returns null while no fill exists, where GetFill would create one just by being asked.
    p.Object("Fill", &TDuvPen::GetFill, &TDuvPen::SetFill).Peek(&TDuvPen::PeekFill);
    p.Enum("JoinStyle", &TDuvPen::JoinStyle, &TDuvPen::SetJoinStyle).DefaultFrom(&TDuvPen::defaultJoinStyle_);
    p.Boolean("SmallDots", &TDuvPen::SmallDots, &TDuvPen::SetSmallDots).Default(false);
    p.Integer("SmallSpace", &TDuvPen::SmallSpace, &TDuvPen::SetSmallSpace).Default(0);
    p.Boolean("Visible", &TDuvPen::Visible, &TDuvPen::SetVisible).DefaultFrom(&TDuvPen::defaultVisible_);
}

void TDuvPen::SetEndStyle(TPenEndStyle value)
{
    if (SetIfChanged(endStyle_, value)) Changed();
}

void TDuvPen::SetJoinStyle(TPenJoinStyle value)
{
    if (SetIfChanged(joinStyle_, value)) Changed();
}

void TDuvPen::SetSmallDots(bool value)
{
    if (SetIfChanged(smallDots_, value)) Changed();
}

void TDuvPen::SetSmallSpace(int value)
{
    if (SetIfChanged(smallSpace_, value)) Changed();
}

void TDuvPen::SetVisible(bool value)
{
    if (SetIfChanged(visible_, value)) Changed();
}

TDuvBrush* TDuvPen::GetFill()
{
    // The fill receives the handler the pen has at this moment, so OnChange should be set before
    // the first read.
    if (!fill_) fill_ = std::make_unique<TDuvBrush>(OnChange);
    return fill_.get();
}

void TDuvPen::SetFill(const TDuvBrush* brush)
{
    if (!brush) {
        // Pointers obtained earlier from GetFill or PeekFill dangle from here on.
        fill_.reset();
        return;
    }
    GetFill()->Assign(brush);
}

bool TDuvPen::SameButColor(const TDuvPen& other) const
{
    // Fills are not compared: one on either side gives false, even if both would look alike.
    return !fill_ && !other.fill_ && Mode() == other.Mode() && Style() == other.Style() && Width() == other.Width() &&
           endStyle_ == other.endStyle_ && joinStyle_ == other.joinStyle_ && smallDots_ == other.smallDots_ &&
           smallSpace_ == other.smallSpace_ && visible_ == other.visible_;
}

// Integer division rounds down: width 5 gives 2, width 1 gives 0.
int TDuvPen::HalfWidth() const { return !visible_ || Width() < 2 ? 0 : Width() / 2; }

bool TDuvPen::HasGradientFill() const { return fill_ && fill_->HasGradient(); }

void TDuvPen::InitEndStyle(TPenEndStyle value) { endStyle_ = defaultEndStyle_ = value; }

void TDuvPen::InitVisible(bool value) { visible_ = defaultVisible_ = value; }

void TDuvPen::InitWidth(int value)
{
    // SetWidth may notify, so the handler is set aside during the call.
    TChangeHandler saved = std::move(OnChange);
    OnChange = nullptr;
    SetWidth(value);
    OnChange = std::move(saved);
    // Read back from the pen, so the default matches what SetWidth really kept.
    defaultWidth_ = Width();
}

TDuvHiddenPen::TDuvHiddenPen(TChangeHandler changed) : TDuvPen(std::move(changed)) { InitVisible(false); }

namespace {
// Keeps a preset colour from calling the owner's handler while the pen is still being constructed.
template <class Pen>
void ChangeColorQuietly(Pen& pen, TColor color)
{
    TChangeHandler saved = std::move(pen.OnChange);
    pen.OnChange = nullptr;
    pen.ChangeColor(color);
    pen.OnChange = std::move(saved);
}
}  // namespace

TDarkGrayPen::TDarkGrayPen(TChangeHandler changed) : TDuvPen(std::move(changed)) { ChangeColorQuietly(*this, clGray); }

void TDarkGrayPen::DeclareProperties(TPropertyDeclarer<TDarkGrayPen>& p)
{
    // Must match the colour the constructor sets, or an untouched pen would no longer count as
    // default.
    p.Color("Color", &TPen::Color, &TPen::SetColor).Default(clGray);
}

TWhitePen::TWhitePen(TChangeHandler changed) : TDuvPen(std::move(changed)) { ChangeColorQuietly(*this, clWhite); }

void TWhitePen::DeclareProperties(TPropertyDeclarer<TWhitePen>& p)
{
    p.Color("Color", &TPen::Color, &TPen::SetColor).Default(clWhite);
}
