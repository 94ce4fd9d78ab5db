/*
 * Gives the pen, brush and font one way to change: a property setter stores a value that differs
 * and then calls Changed, which announces the object and runs its handler. Assign copies through
 * these setters while they are held quiet and tells a single change at the end. The font keeps its
 * size in points and works out the pixel height from it.
 */
#include "chart/graphics/Graphics.h"

#include <cmath>
#include "platform/core/ChangeNotice.h"

void TGraphicsObject::Changed()
{
    // During a copy quiet_ is above zero, so the setters it calls stop here. AsOneChange calls
    // again once the count has dropped back, and that call goes through.
    if (quiet_) return;
    AnnounceChange(this);
    if (OnChange) OnChange(this);
}

// The product is formed in double, so a * b cannot overflow an int before the division. A zero
// divisor gives -1, which is also a possible ordinary result. MulDiv(8, 96, 72) is 10.67 and gives
// 11.
int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

// ---------------------------------------------------------------- pen

void TPen::DeclareProperties(TPropertyDeclarer<TPen>& p)
{
    p.Color("Color", &TPen::Color, &TPen::SetColor).Default(clBlack);
    p.Enum("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
    p.Enum("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
    p.Integer("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::SetColor(TColor value)
{
    if (SetIfChanged(color_, value)) Changed();
}

void TPen::SetMode(TPenMode value)
{
    if (SetIfChanged(mode_, value)) Changed();
}

void TPen::SetStyle(TPenStyle value)
{
    if (SetIfChanged(style_, value)) Changed();
}

void TPen::SetWidth(int value)
{
    // A negative width is dropped without a change being told; zero is accepted.
    if (value >= 0 && SetIfChanged(width_, value)) Changed();
}

void TPen::Assign(const TPersistent* source)
{
    auto* pen = dynamic_cast<const TPen*>(source);
    if (!pen) return TPersistent::Assign(source);
    AssignAsOneChange(const_cast<TPen&>(*pen), [] {});
}

// ---------------------------------------------------------------- brush

void TBrush::DeclareProperties(TPropertyDeclarer<TBrush>& p)
{
    p.Color("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite);
    p.Enum("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

void TBrush::SetColor(TColor value)
{
    if (SetIfChanged(color_, value)) Changed();
}

void TBrush::SetStyle(TBrushStyle value)
{
    if (SetIfChanged(style_, value)) Changed();
}

void TBrush::SetBitmap(const QImage* value)
{
    // The brush keeps its own image object; a null pointer or a null image removes the pattern.
    // Nothing is compared, so a change is told even for the same bitmap.
    bitmap_ = value && !value->isNull() ? std::make_unique<QImage>(*value) : nullptr;
    Changed();
}

void TBrush::Assign(const TPersistent* source)
{
    auto* brush = dynamic_cast<const TBrush*>(source);
    if (!brush) return TPersistent::Assign(source);
    AssignAsOneChange(const_cast<TBrush&>(*brush), [&] {
        // The bitmap is not in the property table, so it has to be copied here.
        bitmap_ = brush->bitmap_ ? std::make_unique<QImage>(*brush->bitmap_) : nullptr;
    });
}

// ---------------------------------------------------------------- font

void TFont::DeclareProperties(TPropertyDeclarer<TFont>& p)
{
    p.Integer("Charset", &TFont::Charset, &TFont::SetCharset).Default(DEFAULT_CHARSET);
    p.Color("Color", &TFont::Color, &TFont::SetColor);
    p.Integer("Height", &TFont::Height, &TFont::SetHeight);
    p.String("Name", &TFont::Name, &TFont::SetName);
    p.Integer("Size", &TFont::Size, &TFont::SetSize).NotStored();
    p.Set("Style", &TFont::Style, &TFont::SetStyle);
}

void TFont::SetCharset(TFontCharset value)
{
    if (SetIfChanged(charset_, value)) Changed();
}

void TFont::SetColor(TColor value)
{
    if (SetIfChanged(color_, value)) Changed();
}

int TFont::Height() const { return -MulDiv(size_, pixelsPerInch_, 72); }

// Only the size is stored, so a height can come back different: at 96 dpi -10 is 7.5 points, is
// kept as 8 and reads back as -11.
void TFont::SetHeight(int value) { SetSize(-MulDiv(value, 72, pixelsPerInch_)); }

void TFont::SetName(const std::string& value)
{
    if (!value.empty() && SetIfChanged(name_, value)) Changed();
}

void TFont::SetSize(int value)
{
    if (SetIfChanged(size_, value)) Changed();
}

void TFont::SetStyle(TFontStyles value)
{
    if (SetIfChanged(style_, value)) Changed();
}

void TFont::Assign(const TPersistent* source)
{
    auto* font = dynamic_cast<const TFont*>(source);
    if (!font) return TPersistent::Assign(source);
    // The table copy leaves every Name to its owner (a component's is its place); a font's is
    // its value.
    AssignAsOneChange(const_cast<TFont&>(*font), [&] { SetName(font->Name()); });
}
