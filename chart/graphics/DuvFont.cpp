/*
 * Implements a font that adds to the base font a brush, fractional size, depth, character spacing,
 * quality and three optional parts: outline, shadow and emboss. The brush is made with the font
 * and also holds the gradient and picture that the font offers as its own. The optional parts are
 * made the first time their getter is called. Brush and parts report changes through one
 * forwarding handler, which passes them to whatever handler the font has at that moment. The
 * default name and size are globals read by each constructor, so InitDefaultFont must run before
 * the fonts that should follow it.
 */
#include "chart/graphics/DuvFont.h"

#include <QLocale>
#include <cmath>

#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/core/NumText.h"

std::string DefaultFontName = "Arial";
int DefaultFontSize = 8;

void InitDefaultFont()
{
    DefaultFontName = DuvMsgDefaultFontName;
    DefaultFontSize = StrToInt(DuvMsgDefaultFontSize);
    // The swaps below apply on a Japanese system only, and each tests its own value: a size of 10
    // from the message text stays 10 even if the name is replaced.
    if (QLocale::system().language() != QLocale::Japanese) return;
    if (DefaultFontSize == 8) DefaultFontSize = 9;
    if (DefaultFontName == "Arial") DefaultFontName = "\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
}

TDuvFont::TDuvFont(TChangeHandler changed) : brush_(std::make_unique<TDuvBrush>())
{
    InitColor(clBlack);
    SetCharset(DEFAULT_CHARSET);
    SetSize(DefaultFontSize);
    SetName(DefaultFontName);
    // The owner's handler is set last, so the initial values above are not reported to it. The
    // forwarder looks OnChange up when called, so the brush can be connected first.
    brush_->OnChange = Forwarder();
    OnChange = std::move(changed);
}

// The parts tell whoever the font tells now, also after its handler is replaced or silenced;
// during a copy the font tells once for all.
TChangeHandler TDuvFont::Forwarder()
{
    // The handler captures this font's address, so a part holding it must not outlive the font.
    // The sender passed on is the part that changed, not the font.
    return [this](TObject* sender) {
        if (OnChange && !Quiet()) OnChange(sender);
    };
}

// Defined here, where the part types are complete, as unique_ptr needs to delete them.
TDuvFont::~TDuvFont() = default;

void TDuvFont::DeclareProperties(TPropertyDeclarer<TDuvFont>& p)
{
    // A default size, or the colour the owner gave, is still written where a new owner's font
    // differs: the writer compares it with a new owner's.
    p.Integer("Height", &TFont::Height, &TFont::SetHeight).DefaultFrom([](TDuvFont& font) {
        // Size 8 at 96 pixels per inch gives 8 * 96 / 72 = 10.67, rounded and negated to -11.
        return -MulDiv(DefaultFontSize, font.PixelsPerInch(), 72);
    });
    // The default is per font: InitColor records it in defaultColor_.
    p.Color("Color", &TFont::Color, &TFont::SetColor).DefaultFrom(&TDuvFont::defaultColor_);
    p.String("Name", &TFont::Name, &TFont::SetName).Stored(&TDuvFont::IsNameStored);
    p.Float("SizeFloat", &TDuvFont::GetSizeFloat, &TDuvFont::SetSizeFloat).Stored(&TDuvFont::IsSizeFloatStored);
    p.Object("Brush", &TDuvFont::Brush, &TDuvFont::SetBrush);
    p.Float("Depth", &TDuvFont::Depth, &TDuvFont::SetDepth).Stored(&TDuvFont::IsDepthStored);
    p.Object("Emboss", &TDuvFont::GetEmboss, &TDuvFont::SetEmboss).Peek(&TDuvFont::PeekEmboss);
    // The brush's, under the font's name: a copy or a look must not make them.
    p.Object("Gradient", &TDuvFont::GetGradient, &TDuvFont::SetGradient).Peek(&TDuvFont::PeekGradient).NotStored();
    p.Integer("InterCharSize", &TDuvFont::InterCharSize, &TDuvFont::SetInterCharSize).Default(0);
    p.Object("OutLine", &TDuvFont::GetOutLine, &TDuvFont::SetOutLine).Peek(&TDuvFont::PeekOutLine);
    p.Object("Picture", &TDuvFont::GetPicture, &TDuvFont::SetPicture).Peek(&TDuvFont::PeekPicture).NotStored();
    p.Enum("Quality", &TDuvFont::Quality, &TDuvFont::SetQuality).Default(fqDefault);
    p.Object("Shadow", &TDuvFont::GetShadow, &TDuvFont::SetShadow).Peek(&TDuvFont::PeekShadow);
    p.Set("Style", &TFont::Style, &TFont::SetStyle).Stored(&TDuvFont::IsStyleStored);
}

// Runs action with no handler set, which silences the brush and parts as well, since their
// forwarder tests OnChange. A handler that action itself assigns is overwritten by the saved one.
template <class F>
void TDuvFont::Quietly(F action)
{
    TChangeHandler saved = std::move(OnChange);
    OnChange = nullptr;
    action();
    OnChange = std::move(saved);
}

void TDuvFont::SetBrush(const TDuvBrush* value) { brush_->Assign(value); }

void TDuvFont::SetDepth(double value)
{
    if (SetIfChanged(depth_, value)) Changed();
}

void TDuvFont::SetInterCharSize(int value)
{
    if (SetIfChanged(interCharSize_, value)) Changed();
}

void TDuvFont::SetQuality(TFontQuality value)
{
    if (SetIfChanged(quality_, value)) Changed();
}

float TDuvFont::GetSizeFloat() const { return static_cast<float>(Size()) + sizeDecimals_; }

void TDuvFont::SetSizeFloat(float value)
{
    if (value == GetSizeFloat()) return;
    // Rounding down keeps the fraction from 0 up to 1: 10.5 splits into 10 and 0.5, and -8.25 into
    // -9 and 0.75. The fraction is stored before SetSize, so code reading the size during that
    // call already gets the new fraction.
    const float whole = std::floor(value);
    sizeDecimals_ = value - whole;
    // A change of the decimals alone is a change too.
    if (static_cast<int>(whole) == Size())
        Changed();
    else
        SetSize(static_cast<int>(whole));
}

namespace {
// Both without the part, or both with it and the same values.
template <class Part, class Same>
bool SamePart(const Part* a, const Part* b, Same same)
{
    return a == b || (a && b && same(*a, *b));
}
}  // namespace

bool TDuvFont::SameButSize(const TDuvFont& other) const
{
    // Both must be exactly TDuvFont. A derived font gives false even against its own class, as it
    // may hold values not compared here.
    if (&other.ClassType() != &TDuvFont::StaticClass() || &ClassType() != &TDuvFont::StaticClass()) return false;
    if (Charset() != other.Charset() || Color() != other.Color() || Name() != other.Name() || !(Style() == other.Style()) ||
        depth_ != other.depth_ || interCharSize_ != other.interCharSize_ || quality_ != other.quality_)
        return false;
    const TDuvBrush &brush = *brush_, &otherBrush = *other.brush_;
    if (!brush.SameButColors(otherBrush) || brush.Color() != otherBrush.Color() || brush.BackColor() != otherBrush.BackColor())
        return false;
    const auto samePen = [](const TDuvPen& a, const TDuvPen& b) { return a.SameButColor(b) && a.Color() == b.Color(); };
    const auto sameShadow = [](const TDuvShadow& a, const TDuvShadow& b) { return a.SameValues(b); };
    // A part that exists on one side only counts as a difference, even if it has just been made by
    // its getter and never altered.
    return SamePart<TDuvPen>(outLine_.get(), other.outLine_.get(), samePen) &&
           SamePart<TDuvShadow>(shadow_.get(), other.shadow_.get(), sameShadow) &&
           SamePart<TDuvShadow>(emboss_.get(), other.emboss_.get(), sameShadow);
}

TDuvHiddenPen* TDuvFont::GetOutLine()
{
    // Later calls return the same object, which the font owns; GetShadow and GetEmboss work alike.
    if (!outLine_) outLine_ = std::make_unique<TDuvHiddenPen>(Forwarder());
    return outLine_.get();
}

TDuvShadow* TDuvFont::GetShadow()
{
    if (!shadow_) shadow_ = std::make_unique<TDuvShadow>(Forwarder());
    return shadow_.get();
}

TDuvEmboss* TDuvFont::GetEmboss()
{
    if (!emboss_) emboss_ = std::make_unique<TDuvEmboss>(Forwarder());
    return emboss_.get();
}

namespace {
// None frees the sub-object; a value is copied into it (made first).
template <class Owned, class Value, class Make>
void CopyOrFree(std::unique_ptr<Owned>& held, const Value* value, Make make)
{
    if (!value) {
        held.reset();
        return;
    }
    // The getter passed as make returns the existing part if there is one, so pointers to it stay
    // valid across a copy; only a null value ends them.
    make()->Assign(value);
}
}  // namespace

void TDuvFont::SetOutLine(const TDuvHiddenPen* value)
{
    CopyOrFree(outLine_, value, [this] { return GetOutLine(); });
}

void TDuvFont::SetShadow(const TDuvShadow* value)
{
    CopyOrFree(shadow_, value, [this] { return GetShadow(); });
}

void TDuvFont::SetEmboss(const TDuvEmboss* value)
{
    CopyOrFree(emboss_, value, [this] { return GetEmboss(); });
}

TDuvGradient* TDuvFont::GetGradient() { return brush_->GetGradient(); }

void TDuvFont::SetGradient(const TDuvGradient* value) { brush_->SetGradient(value); }

TDuvGradient* TDuvFont::PeekGradient() const { return brush_->PeekGradient(); }

TDuvPicture* TDuvFont::GetPicture() { return brush_->GetImage(); }

TDuvPicture* TDuvFont::PeekPicture() const { return brush_->PeekImage(); }

void TDuvFont::SetPicture(const TDuvPicture* value) { brush_->SetImage(value); }

void TDuvFont::InitColor(TColor value)
{
    // The brush takes the same starting colour as the font, and the value also becomes the default
    // that the Color property is compared with.
    brush_->InitColor(value);
    Quietly([&] { SetColor(value); });
    defaultColor_ = value;
}

void TDuvFont::InitStyle(TFontStyles value)
{
    Quietly([&] { SetStyle(value); });
    defaultStyle_ = value;
}

