// The text side of the smooth canvas: the canvas font as a painter font (by name, with the
// generic sans-serif face when the name is unknown), its rendering quality, measuring, and text
// drawn with alignment, rotation, background, shadow, emboss, outline and filled glyphs.
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvHtml.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/output/DuvGDIPOBJ.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/output/OutputUnits.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {
QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Charts made one after another (a gallery's mini charts, a chart opened again) measure the same
// texts in the same fonts on canvases of their own: what the font database answered is kept for
// all of them, for one application and until its fonts change.
struct TFontMeasures {
    double Height = 0, Ascent = 0;
    std::string Key;
};
struct TSharedMeasures {
    std::mutex Lock;
    QPointer<QGuiApplication> App;  // cleared when that application goes
    std::unordered_map<std::string, TFontMeasures> Fonts;  // by name, size and style
    std::unordered_map<std::string, double> Advances;      // by font key and text
    std::atomic<int> Asked{0};
};

TSharedMeasures& SharedMeasures()
{
    static TSharedMeasures measures;
    return measures;
}

// The shared measures, emptied first when the application or its fonts changed; called with
// the lock held.
TSharedMeasures& CurrentMeasures(TSharedMeasures& shared)
{
    if (shared.App != qGuiApp) {
        shared.App = qGuiApp;
        shared.Fonts.clear();
        shared.Advances.clear();
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
                TSharedMeasures& all = SharedMeasures();
                const std::lock_guard clear(all.Lock);
                all.Fonts.clear();
                all.Advances.clear();
            });
    }
    // A bound on what is kept: charts use a few fonts and a few thousand texts.
    if (shared.Advances.size() >= 65536) shared.Advances.clear();
    return shared;
}

std::string FontDescription(const std::string& name, float size, int style)
{
    std::string description = name;
    description += '\0';
    description.append(reinterpret_cast<const char*>(&size), sizeof size);
    description.append(reinterpret_cast<const char*>(&style), sizeof style);
    return description;
}

constexpr TFontQuality kStoredQuality[] = {fqBest, fqDefault, fqClearType, fqNormal};

TTextRenderingHint HintOf(TFontQuality quality)
{
    switch (quality) {
    case fqBest: return trhAntiAlias;
    case fqNormal: return trhSingleBitPerPixelGridFit;
    case fqClearType: return trhClearTypeGridFit;
    default: return trhSystemDefault;
    }
}

// A visible effect's size along one axis, 0 for none.
float EffectSize(const TDuvShadow* effect, bool horizontal)
{
    if (!effect || !effect->Visible()) return 0;
    return static_cast<float>(std::abs(horizontal ? effect->HorizSize() : effect->VertSize()));
}
}  // namespace

// ---------------------------------------------------------------- quality

TGDIPlusFontQuality TGDIPlusCanvas::GetTextQuality() const
{
    for (int i = 0; i < 4; ++i)
        if (kStoredQuality[i] == TextQuality) return static_cast<TGDIPlusFontQuality>(i);
    return gpfDefault;
}

void TGDIPlusCanvas::SetTextQuality(TGDIPlusFontQuality value)
{
    if (GetTextQuality() == value) return;
    TextQuality = kStoredQuality[std::clamp(static_cast<int>(value), 0, 3)];
    if (View3DOptions) View3DOptions->Repaint();
    ApplyTextHint();
}

void TGDIPlusCanvas::ApplyTextHint()
{
    const TFontQuality quality = Font().Quality();
    if (quality != fqDefault) {
        textHint_ = HintOf(quality);
    } else if (TextQuality != fqDefault) {
        textHint_ = HintOf(static_cast<TFontQuality>(TextQuality));
    } else {
        // Large text looks best smoothed, small text sharpened to the pixel grid.
        textHint_ = fontSize_ >= 20 ? trhAntiAlias : trhClearTypeGridFit;
    }
}

// ---------------------------------------------------------------- font

void TGDIPlusCanvas::MakeFont()
{
    TDuvFont& font = Font();
    const float size = std::max(font.GetSizeFloat(), 0.1f);
    const int style = static_cast<int>(font.Style().Mask());
    if (!fontMade_ || font.Name() != fontName_ || size != fontSize_ || style != fontStyle_) {
        const auto made = std::find_if(madeFonts_.begin(), madeFonts_.end(), [&](const TMadeFont& m) {
            return m.Size == size && m.Style == style && m.Name == font.Name();
        });
        if (made != madeFonts_.end()) {
            currentFont_ = static_cast<std::size_t>(made - madeFonts_.begin());
        } else {
            // A few dozen kept: the oldest goes first.
            if (madeFonts_.size() >= 32) madeFonts_.erase(madeFonts_.begin());
            // Chart text is measured at 96 dots per inch whatever the device.
            TMadeFont fresh;
            fresh.Name = font.Name();
            fresh.Size = size;
            fresh.Style = style;
            fresh.Font = CreateFontByName(font.Name(), size, style);
            madeFonts_.push_back(std::move(fresh));
            currentFont_ = madeFonts_.size() - 1;
            ++FontsMade;
        }
        gdiFont_ = madeFonts_[currentFont_].Font;
        drawingFontMade_ = false;
        fontName_ = font.Name();
        fontSize_ = size;
        fontStyle_ = style;
        fontMade_ = true;
        fontMeasured_ = false;
    }
    ApplyTextHint();
}

void TGDIPlusCanvas::ApplyFont()
{
    TDuvCanvas::ApplyFont();
    MakeFont();
}

QFont TGDIPlusCanvas::DrawingFont() const
{
    // Made once per font and hint: a font made anew is looked up in the font database again.
    if (drawingFontMade_ && drawingFontHint_ == textHint_) return drawingFont_;
    QFont font = gdiFont_;
    switch (textHint_) {
    case trhSingleBitPerPixelGridFit:
        font.setStyleStrategy(QFont::NoAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
        break;
    case trhAntiAlias:
        font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
        font.setHintingPreference(QFont::PreferNoHinting);
        break;
    case trhClearTypeGridFit:
        font.setStyleStrategy(QFont::PreferAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
        break;
    default: break;
    }
    drawingFont_ = font;
    drawingFontHint_ = textHint_;
    drawingFontMade_ = true;
    drawingAscentMeasured_ = false;
    return font;
}

double TGDIPlusCanvas::DrawingAscent() const
{
    const QFont font = DrawingFont();
    if (!drawingAscentMeasured_) {
        drawingAscent_ = QFontMetricsF(font).ascent();
        drawingAscentMeasured_ = true;
    }
    return drawingAscent_;
}

// ---------------------------------------------------------------- measuring

// Measured on first use, not when the font is made: drawing without a GUI application (the
// file readers' checks) makes fonts but must not touch the font database.
void TGDIPlusCanvas::MeasureFont()
{
    if (fontMeasured_) return;
    TMadeFont* made = currentFont_ < madeFonts_.size() ? &madeFonts_[currentFont_] : nullptr;
    if (!made || !made->Measured) {
        TSharedMeasures& shared = SharedMeasures();
        const std::string description = FontDescription(fontName_, fontSize_, fontStyle_);
        std::unique_lock hold(shared.Lock);
        const auto& fonts = CurrentMeasures(shared).Fonts;
        if (const auto found = fonts.find(description); made && found != fonts.end()) {
            fontHeight_ = found->second.Height;
            fontAscent_ = found->second.Ascent;
            fontKey_ = found->second.Key;
        } else {
            hold.unlock();
            ++shared.Asked;
            const QFontMetricsF metrics(gdiFont_);
            fontHeight_ = metrics.height();
            fontAscent_ = metrics.ascent();
            fontKey_ = gdiFont_.key().toStdString();
            fontKey_ += '\0';
            if (made) {
                hold.lock();
                CurrentMeasures(shared).Fonts.insert_or_assign(description, TFontMeasures{fontHeight_, fontAscent_, fontKey_});
            }
        }
        if (made) {
            made->Measured = true;
            made->Height = fontHeight_;
            made->Ascent = fontAscent_;
            made->Key = fontKey_;
        }
    } else {
        fontHeight_ = made->Height;
        fontAscent_ = made->Ascent;
        fontKey_ = made->Key;
    }
    fontMeasured_ = true;
}

double TGDIPlusCanvas::Advance(const std::string& text)
{
    MeasureFont();
    std::string key = fontKey_ + text;
    if (const auto found = advances_.find(key); found != advances_.end()) return found->second;
    // A bound on what is kept: a chart uses a few fonts and a few dozen texts.
    if (advances_.size() >= 4096) advances_.clear();
    TSharedMeasures& shared = SharedMeasures();
    std::unique_lock hold(shared.Lock);
    const auto& advances = CurrentMeasures(shared).Advances;
    double advance = 0;
    if (const auto found = advances.find(key); found != advances.end()) {
        advance = found->second;
    } else {
        hold.unlock();
        ++shared.Asked;
        advance = QFontMetricsF(gdiFont_).horizontalAdvance(ToQString(text));
        hold.lock();
        CurrentMeasures(shared).Advances.insert_or_assign(key, advance);
    }
    hold.unlock();
    advances_.emplace(std::move(key), advance);
    return advance;
}

int TGDIPlusCanvas::MeasuredByFontDatabase() { return SharedMeasures().Asked.load(); }

void TGDIPlusCanvas::TextSizeFloat(const std::string& text, TPointFloat& size)
{
    TDuvFont& font = Font();
    MeasureFont();
    size = {static_cast<float>(Advance(text)) + EffectSize(font.PeekShadow(), true) + EffectSize(font.PeekEmboss(), true),
            static_cast<float>(fontHeight_) + EffectSize(font.PeekShadow(), false) + EffectSize(font.PeekEmboss(), false)};
}

TSize TGDIPlusCanvas::TextExtent(const std::string& text)
{
    const double advance = Advance(text);
    return {NearestInt(advance), NearestInt(fontHeight_ + 0.5)};
}

int TGDIPlusCanvas::TextHeight(const std::string& text)
{
    TDuvFont& font = Font();
    return TextExtent(text).cy + static_cast<int>(EffectSize(font.PeekShadow(), false) + EffectSize(font.PeekEmboss(), false));
}

int TGDIPlusCanvas::TextWidth(const std::string& text)
{
    TDuvFont& font = Font();
    return TextExtent(text).cx + static_cast<int>(EffectSize(font.PeekShadow(), true) + EffectSize(font.PeekEmboss(), true));
}

// ---------------------------------------------------------------- drawing

void TGDIPlusCanvas::TextOut(int x, int y, const std::string& text) { DrawText(x, y, text); }

void TGDIPlusCanvas::RotateLabel(int x, int y, const std::string& text, double angle, bool markup)
{
    textRotation_ = 360 - angle;
    const TScopeGuard back([this] { textRotation_ = 0; });
    TextOutFormatted(x, y, markup, text);
}

void TGDIPlusCanvas::DrawGlyphs(QPainter& painter, double x, double y, const QString& text, TColor color,
                                const QRectF& textRect)
{
    TDuvBrush& brush = Brush();
    brush.SetColor(color);
    QBrush glyphBrush;
    if (brush.HasGradient()) {
        glyphBrush = FillBrush(textRect, nullptr, nullptr);
    } else if (brush.Style() == bsClear) {
        glyphBrush = QBrush(ArgbColor(color));
    } else {
        glyphBrush = PlainBrush(brush, nullptr, textRect.size());
    }
    const QFont font = DrawingFont();
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, textHint_ != trhSingleBitPerPixelGridFit);
    painter.setPen(QPen(glyphBrush, 0));
    // The glyphs' box, with room for overhangs the measured size leaves out.
    const double overhang = textRect.height() / 2;
    ReachesFilled(QRectF(x, y, textRect.width(), textRect.height()).adjusted(-overhang, -overhang, overhang, overhang));
    painter.drawText(QPointF(x, y + DrawingAscent()), text);
}

void TGDIPlusCanvas::DrawText(double x, double y, const std::string& text)
{
    QPainter* painter = Painter();
    if (!painter) return;
    TDuvFont& font = Font();
    const QString qtext = ToQString(text);
    TPointFloat size;
    TextSizeFloat(text, size);
    const double x0 = x, y0 = y;
    // Alignment: centre (6) and right (2) across, bottom (8) and baseline (24) down.
    const int align = textAlign_;
    const bool centre = (align & TA_CENTER) == TA_CENTER;
    if (centre)
        x -= size.X / 2;
    else if (align & TA_RIGHT)
        x -= size.X;
    const bool baseline = (align & TA_BASELINE) == TA_BASELINE;
    if (baseline) {
        MeasureFont();
        y -= fontAscent_;
    } else if (align & TA_BOTTOM) {
        y -= size.Y;
    }

    const QTransform world = painter->transform();
    const bool rotated = textRotation_ != 0 && textRotation_ != 360;
    if (rotated) {
        // The library turns about the placed point (centred text about its middle); bottom and
        // baseline text, placed as the GDI canvas places it, turns about the given point as there.
        const bool placedDown = (align & TA_BOTTOM) != 0 && align != (TA_CENTER | TA_BOTTOM);
        QPointF pivot(centre ? x0 : x, placedDown ? y0 : y);
        if (RotateAroundPoint) pivot = QPointF(RotationPoint.X + 1, RotationPoint.Y);
        painter->translate(pivot);
        painter->rotate(textRotation_);
        painter->translate(-pivot);
    }
    const int savedBackMode = backMode_;
    // The transform in force before the text is given back, not a bare identity.
    const TScopeGuard restore([&] {
        if (TDuvGradient* gradient = Brush().PeekGradient()) gradient->SetVisible(false);
        if (TDuvPicture* image = Brush().PeekImage()) image->SetGraphic(nullptr);
        backMode_ = savedBackMode;
        painter->setTransform(world);
    });
    const QRectF textRect(x, y, size.X, size.Y);
    if (backMode_ != TRANSPARENT && Brush().Style() != bsClear) {
        const QRectF back(QPointF(NearestInt(x), NearestInt(y)), QPointF(NearestInt(x + size.X), NearestInt(y + size.Y)));
        std::optional<QColor> hatchBack;
        const QBrush brush = FillBrush(back, nullptr, &hatchBack);
        ReachesFilled(back);
        if (hatchBack) painter->fillRect(back, *hatchBack);
        painter->fillRect(back, brush);
    }
    auto effect = [&](TDuvShadow* shadow, int sign) {
        if (!shadow || !shadow->Visible() || shadow->GetSize() == 0) return;
        if (TDuvGradient* gradient = Brush().PeekGradient()) gradient->SetVisible(false);
        const double ex = x + shadow->HorizSize(), ey = y + shadow->VertSize();
        DrawGlyphs(*painter, ex, ey, qtext, shadow->Color(), textRect.translated(shadow->HorizSize(), shadow->VertSize()));
        if (shadow->Smooth() && shadow->SmoothBlur() > 0 && GetBufferedDisplay() && BufferBitmap() &&
            painter->device() == BufferBitmap()) {
            // The blur reaches a few pixels beyond the thrown text on the side it was thrown to.
            const QRectF thrown = textRect.translated(shadow->HorizSize(), shadow->VertSize());
            const QRectF reach = thrown.united(textRect.translated(sign * (shadow->HorizSize() + 3), sign * (shadow->VertSize() + 3)));
            BlurBuffer(painter->transform().mapRect(reach).toAlignedRect().adjusted(-3, -3, 3, 3), shadow->SmoothBlur());
        }
    };
    effect(font.PeekShadow(), 1);
    effect(font.PeekEmboss(), -1);
    if (TDuvBrush* fontBrush = font.Brush()) Brush().Assign(fontBrush);
    TDuvHiddenPen* outline = font.PeekOutLine();
    if (!outline || !outline->Visible()) return DrawGlyphs(*painter, x, y, qtext, font.Color(), textRect);
    QPainterPath glyphs;
    const QFont drawing = DrawingFont();
    glyphs.addText(QPointF(x, y + DrawingAscent()), drawing, qtext);
    AssignPenColor(*outline, outline->Color());
    if (PenReady(glyphs.boundingRect())) StrokePath(*painter, glyphs);
    Brush().SetColor(font.Color());
    QBrush glyphBrush = Brush().HasGradient() ? FillBrush(textRect, nullptr, nullptr) : QBrush(ArgbColor(font.Color()));
    ReachesBy([&] { return QRectF(glyphs.controlPointRect()); }, false);
    painter->fillPath(glyphs, glyphBrush);
}

// A box blur of the buffer's pixels (alpha included) inside rect, steps times.
void TGDIPlusCanvas::BlurBuffer(const QRect& rect, int steps)
{
    QImage* buffer = BufferBitmap();
    if (!buffer) return;
    const QRect r = rect.intersected(buffer->rect());
    if (r.isEmpty()) return;
    ReachesPixels(r);
    for (int step = 0; step < steps; ++step) {
        const QImage before = buffer->copy(r);
        for (int y = 0; y < r.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(buffer->scanLine(r.top() + y)) + r.left();
            for (int x = 0; x < r.width(); ++x) {
                int sums[4] = {0, 0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy) {
                    const auto* row = reinterpret_cast<const QRgb*>(before.constScanLine(std::clamp(y + dy, 0, r.height() - 1)));
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QRgb p = row[std::clamp(x + dx, 0, r.width() - 1)];
                        sums[0] += qRed(p), sums[1] += qGreen(p), sums[2] += qBlue(p), sums[3] += qAlpha(p);
                    }
                }
                out[x] = qRgba(sums[0] / 9, sums[1] / 9, sums[2] / 9, sums[3] / 9);
            }
        }
    }
}
