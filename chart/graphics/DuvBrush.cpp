#include "chart/graphics/DuvBrush.h"

#include "chart/graphics/BrushPattern.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"

TDuvBrush::TDuvBrush(TChangeHandler changed)
{
    InitColor(clDefault);
    OnChange = std::move(changed);
}

TDuvBrush::~TDuvBrush() = default;

void TDuvBrush::DeclareProperties(TPropertyDeclarer<TDuvBrush>& p)
{
    // Left out only when it is the back colour the owner gave: a fixed default of none would
    // drop a cleared back colour from the stream of an owner that starts with another one.
    p.Color("BackColor", &TDuvBrush::BackColor, &TDuvBrush::SetBackColor).DefaultFrom(&TDuvBrush::DefaultBackColor);
    // Written whenever it differs from the colour the owner gave, or from a new owner's: a
    // declared default of white would drop a white brush from the stream and reload it in the
    // owner's colour.
    p.Color("Color", &TBrush::Color, &TBrush::SetColor).DefaultFrom(&TDuvBrush::defaultColor_);
    // Written whenever it differs from the style the owner gave, for the same reason.
    p.Enum("Style", &TBrush::Style, &TBrush::SetStyle).DefaultFrom(&TDuvBrush::defaultStyle_);
    p.Object("Gradient", &TDuvBrush::GetGradient, &TDuvBrush::SetGradient).Peek(&TDuvBrush::PeekGradient);
    p.Object("Image", &TDuvBrush::GetImage, &TDuvBrush::SetImage).Peek(&TDuvBrush::PeekImage);
}

void TDuvBrush::SetBackColor(TColor value)
{
    if (SetIfChanged(backColor_, value)) Changed();
}

bool TDuvBrush::SameButColors(const TDuvBrush& other) const
{
    return !gradient_ && !other.gradient_ && !image_ && !other.image_ && !Bitmap() && !other.Bitmap() &&
           Style() == other.Style();
}

TDuvGradient* TDuvBrush::GetGradient()
{
    if (!gradient_) gradient_ = std::make_unique<TDuvGradient>(OnChange);
    return gradient_.get();
}

void TDuvBrush::SetGradient(const TDuvGradient* value)
{
    if (value)
        GetGradient()->Assign(value);
    else
        gradient_.reset();
    Changed();
}

TDuvPicture* TDuvBrush::GetImage()
{
    if (!image_) {
        image_ = std::make_unique<TDuvPicture>();
        image_->OnChange = OnChange;
    }
    return image_.get();
}

void TDuvBrush::SetImage(const TDuvPicture* value)
{
    if (value) {
        GetImage()->Assign(value);
    } else {
        if (!image_) return;
        image_.reset();
    }
    Changed();
}

bool TDuvBrush::HasImage() const { return image_ && image_->HasGraphic(); }

bool TDuvBrush::HasGradient() const { return gradient_ && gradient_->Visible(); }

void TDuvBrush::InitColor(TColor value)
{
    TChangeHandler saved = std::move(OnChange);
    OnChange = nullptr;
    SetColor(value);
    defaultColor_ = value;
    OnChange = std::move(saved);
}

void TDuvBrush::InitStyle(TBrushStyle value)
{
    TChangeHandler saved = std::move(OnChange);
    OnChange = nullptr;
    SetStyle(value);
    defaultStyle_ = value;
    OnChange = std::move(saved);
}

void TDuvBrush::InitBackColor(TColor value)
{
    backColor_ = value;
    defaultBackColor_ = value;
}

namespace {
// Ink is opaque black; anything else than ink or see-through makes the picture a real one.
bool IsTwoColourPattern(const QImage& picture)
{
    if (picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB) return true;
    if (!picture.hasAlphaChannel()) return false;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    bool ink = false;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            if (row[x] != qRgb(0, 0, 0)) return false;
            ink = true;
        }
    }
    return ink;
}
}  // namespace

const QImage& PatternInBrushColors(const QImage& picture, TColor color, TColor backColor, QImage& store)
{
    if (picture.isNull() || !IsTwoColourPattern(picture)) return picture;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // A 1-bit picture's ink is its darker colour.
    const bool mono = !picture.hasAlphaChannel();
    const QRgb ink = ToQColor(color).rgb();
    const QRgb back = backColor == clNone ? qRgba(0, 0, 0, 0) : ToQColor(backColor).rgb();
    store = QImage(argb.size(), QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(store.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const bool isInk = mono ? qGray(from[x]) < 128 : qAlpha(from[x]) != 0;
            to[x] = isInk ? ink : back;
        }
    }
    return store;
}
