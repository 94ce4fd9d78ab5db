/*
 * Keeps a pen, a brush and a font and expresses frames, arrows, arcs by angle and text sizes
 * through the virtual calls a concrete canvas supplies. A change to one of the three objects
 * reaches the device through its change handler and ApplyPen, ApplyBrush or ApplyFont; the Assign
 * methods hold that handler back, make their changes together and apply them once. BeginBlending
 * and EndBlending have to be paired, since they share the transparency stack. The rest is the
 * counted start-up of the module's fonts and small services for editor forms.
 */
#include "chart/graphics/DuvCanvas.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBasePath.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvCorners.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/ResourceFonts.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/NumText.h"
#include "platform/core/Streams.h"

// While this is null, TextOutFormatted passes markup text to TextOut unchanged.
TDrawHtmlText DrawHtmlTextHook = nullptr;

// ---------------------------------------------------------------- blend

TDuvBlend::TDuvBlend(TDuvCanvas& canvas, const TRect& rect) : canvas_(canvas) { SetRectangle(rect); }

// The base constructor calls this, and virtual dispatch stops at the base there: a derived class
// that saves pixels has to call its own version from its own constructor.
void TDuvBlend::SetRectangle(const TRect& rect)
{
    const TRect& b = canvas_.Bounds;
    const TRect r = OrientRect(rect);
    // Clipping can turn a rectangle inside out: with bounds from 0 to 100, one from 150 to 200
    // gets Left 150 and Right 100. The base stores it like that.
    rect_ = {std::max(r.Left, b.Left), std::max(r.Top, b.Top), std::min(r.Right, b.Right),
             std::min(r.Bottom, b.Bottom)};
}

void TDuvBlend::BlendOnto(int) {}

// ---------------------------------------------------------------- construction and handlers

namespace {

// The canvas's own pen takes a pen per figure, and the property table's copy would cost more
// than the figure. A pen without a fill whose class holds the chart pen's own table is taken
// value by value: what the table would set, told as one change as the table tells it.
class TCanvasPen final : public TDuvPen {
public:
    using TDuvPen::TDuvPen;

    // A null source or one that is no chart pen goes to the inherited Assign, as does a pen with a
    // fill, whose contents these setters would not copy.
    void Assign(const TPersistent* source) override
    {
        const auto* pen = dynamic_cast<const TDuvPen*>(source);
        if (!pen || pen->PeekFill() || !Plain(pen->ClassType())) return TDuvPen::Assign(source);
        AsOneChange([&] {
            // The source has no fill at this point, so one left from an earlier pen must go, or it
            // would stay in force under the new values.
            SetFill(nullptr);
            SetColor(pen->Color());
            SetMode(pen->Mode());
            SetStyle(pen->Style());
            SetWidth(pen->Width());
            SetEndStyle(pen->EndStyle());
            SetJoinStyle(pen->JoinStyle());
            SetSmallDots(pen->SmallDots());
            SetSmallSpace(pen->SmallSpace());
            SetVisible(pen->Visible());
        });
    }

private:
    // Whether the class publishes the chart pen's entries themselves (none declared again).
    bool Plain(const TClassInfo& type)
    {
        // Remembers up to four classes that passed, so the walk over the properties is not
        // repeated for each figure. Unused entries are null and match no class.
        if (std::find(plain_.begin(), plain_.end(), &type) != plain_.end()) return true;
        const auto& own = TDuvPen::StaticClass().Properties();
        // Compares the entries by address: a class that declares a property again has another
        // entry under the same name, and its pens then take the slower way through the table.
        if (!std::all_of(own.begin(), own.end(), [&](const TPropInfo* info) { return type.FindProperty(info->Name) == info; }))
            return false;
        // Replaces the oldest entry in turn; a class pushed out is merely checked again.
        plain_[next_] = &type;
        next_ = (next_ + 1) % plain_.size();
        return true;
    }

    std::array<const TClassInfo*, 4> plain_{};
    std::size_t next_ = 0;
};

}  // namespace

// TDuvBrush sets its first colour before it takes the handler, so BrushChanged cannot run while
// brush_ is still null.
TDuvCanvas::TDuvCanvas()
    : brush_(std::make_unique<TDuvBrush>([this](TObject* s) { BrushChanged(s); })),
      font_(std::make_unique<TDuvFont>([this](TObject* s) { FontChanged(s); })),
      pen_(std::make_unique<TCanvasPen>([this](TObject* s) { PenChanged(s); }))
{
}

TDuvCanvas::~TDuvCanvas() = default;

void TDuvCanvas::PenChanged(TObject*)
{
    // While the flag is set the change is dropped, not queued: whoever holds it calls ApplyPen
    // afterwards.
    if (!penHeld_) ApplyPen();
}

void TDuvCanvas::BrushChanged(TObject*)
{
    if (!brushHeld_) ApplyBrush(*brush_);
}

void TDuvCanvas::FontChanged(TObject*)
{
    // Counted even while AssignFontSize holds the application back, so that FontChanges misses no
    // change.
    ++fontChanges_;
    if (!ApplyingFont) ApplyFont();
}

template <class F>
void TDuvCanvas::WithoutHandler(bool& held, F action)
{
    // The flag does not count its holders: a nested call with the same flag would release it for
    // the outer one too. The guard clears it even when action throws, as otherwise later changes
    // would never reach the device.
    held = true;
    const TScopeGuard release([&held] { held = false; });
    action();
}

// ---------------------------------------------------------------- base behaviour

void TDuvCanvas::SetCanvas(QPainter* device) { referenceCanvas_ = device; }

// A solid brush with a back colour falls through both cases and leaves the device's back mode and
// colour as they were; only hatches show what lies behind them.
void TDuvCanvas::ApplyBrush(TDuvBrush& brush)
{
    if (brush.BackColor() == clNone || brush.Style() == bsClear) {
        SetBackMode(TRANSPARENT);
    } else if (brush.Style() != bsSolid) {
        SetBackMode(OPAQUE);
        SetBackColor(brush.BackColor());
    }
}

void TDuvCanvas::ApplyFont() { SetCharacterSpacing(font_->InterCharSize()); }

void TDuvCanvas::ApplyPen() {}

void TDuvCanvas::FastLineTo(int x, int y) { LineTo(x, y); }

// Keeps the given order, which is one of those allowed. With a count of 0 the position does not
// move.
void TDuvCanvas::LinesInAnyOrder(const TLineEnds* lines, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        MoveTo(lines[k].From.X, lines[k].From.Y);
        LineTo(lines[k].To.X, lines[k].To.Y);
    }
}

void TDuvCanvas::LinesInOrder(const TLineEnds* lines, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        MoveTo(lines[k].From.X, lines[k].From.Y);
        LineTo(lines[k].To.X, lines[k].To.Y);
    }
}

// Draws every line and does not rely on what the caller claims about them.
void TDuvCanvas::TakeLinesInOrder(std::vector<TLineEnds>& lines, const TLinesKnown&)
{
    LinesInOrder(lines.data(), lines.size());
    lines.clear();
}

void TDuvCanvas::SetSmoothing(bool) {}

void TDuvCanvas::ApplyPenMode(TDuvPen&) {}

void TDuvCanvas::ReleaseFloatPoints(TPointFloatArray& points) { points.clear(); }

// On a monochrome canvas only the painting colour turns white; backColor is taken as given. The
// brush handed in is not changed.
void TDuvCanvas::AssignBrushColor(TDuvBrush& brush, TColor color, TColor backColor)
{
    WithoutHandler(brushHeld_, [&] {
        if (GetMonochrome()) color = clWhite;
        // A figure at a time takes a brush: a plain one differs in its colours at most, and a
        // copy through the property table would cost more than the figure.
        if (brush_->SameButColors(brush))
            brush_->SetColor(brush.Color());
        else
            brush_->Assign(&brush);
        // A clear brush keeps the colour copied from the source; the colour asked for is not set.
        if (brush.Style() != bsClear) brush_->SetColor(color);
        brush_->SetBackColor(backColor);
    });
    ApplyBrush(*brush_);
}

// An invisible pen is not copied: the canvas pen keeps its old colour and width and only turns
// invisible and clear.
void TDuvCanvas::AssignPenColor(TDuvPen& pen, TColor color)
{
    WithoutHandler(penHeld_, [&] {
        if (pen.Visible()) {
            // As for brushes: most figures' pens differ from the last in colour only.
            if (!pen_->SameButColor(pen)) pen_->Assign(&pen);
            pen_->SetColor(GetMonochrome() ? clBlack : color);
        } else {
            pen_->SetVisible(false);
            if (pen_->Style() != psClear) pen_->SetStyle(psClear);
        }
    });
    ApplyPen();
}

// Opacities multiply: 50 percent inside 50 percent leaves 50 * 50 * 0.01 = 25 percent opacity, so
// Transparency becomes 75. The blend belongs to the caller until it goes to EndBlending.
TDuvBlend* TDuvCanvas::BeginBlending(const TRect& rect, int transparency)
{
    // Pushed before the new value is worked out, so that EndBlending returns to the outer
    // percentage.
    PushTransparency();
    Transparency = 100 - static_cast<int>(Rnd((100 - Transparency) * (100 - transparency) * 0.01));
    return CreateBlend(rect);
}

TDuvBlend* TDuvCanvas::CreateBlend(const TRect& rect) { return new TDuvBlend(*this, rect); }

// Deletes the blend, so the pointer is dead afterwards. None is accepted and just ends the level.
void TDuvCanvas::EndBlending(TDuvBlend* blend)
{
    if (blend) {
        // Has to come before the pop, which puts back the outer percentage.
        blend->BlendOnto(Transparency);
        delete blend;
    }
    PopTransparency();
}

namespace {
// Subtracts the sine because y grows downwards: at 90 degrees with cy 50 and hy 20 the point lies
// at y 30.
TPoint PointAtAngle(int cx, int cy, int hx, int hy, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {static_cast<int>(Rnd(std::cos(a) * hx)) + cx, cy - static_cast<int>(Rnd(std::sin(a) * hy))};
}
}  // namespace

// Swapped angles give the same arc. An arc across 0 degrees needs an end above 360: 350 and 10
// draw the long way from 10 to 350, while 350 and 370 draw the short one.
void TDuvCanvas::ArcAngles(int left, int top, int right, int bottom, double startAngle, double endAngle)
{
    const int hx = (right - left) / 2, hy = (bottom - top) / 2;
    const int cx = left + hx, cy = top + hy;
    const TPoint from = PointAtAngle(cx, cy, hx, hy, std::min(startAngle, endAngle));
    const TPoint to = PointAtAngle(cx, cy, hx, hy, startAngle < endAngle ? endAngle : startAngle);
    Arc(left, top, right, bottom, from.X, from.Y, to.X, to.Y);
}

// The canvas pen is left solid, 1 wide and in bottomColor; a caller that needs the old pen has to
// put it back. A width of 0 or less touches neither pen nor rectangle.
void TDuvCanvas::Frame3D(TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    if (width <= 0) return;
    WithoutHandler(penHeld_, [&] {
        pen_->SetWidth(1);
        pen_->SetStyle(psSolid);
        pen_->GetFill()->GetGradient()->SetVisible(false);
    });
    ApplyPen();
    // Right and Bottom name the last pixels while the frame is drawn and are moved back
    // afterwards: a rectangle from 0 to 10 with width 1 draws its edges at 0 and 9 and returns as
    // 1 to 9.
    --rect.Bottom;
    --rect.Right;
    for (int i = 0; i < width; ++i) {
        pen_->SetColor(topColor);
        Polyline({{rect.Left, rect.Bottom}, {rect.Left, rect.Top}, {rect.Right, rect.Top}});
        pen_->SetColor(bottomColor);
        // Runs one pixel past Left, so the corner is covered even where a line leaves out its end
        // point.
        Polyline({{rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left - 1, rect.Bottom}});
        InflateRectBy(rect, -1, -1);
    }
    ++rect.Bottom;
    ++rect.Right;
}

void TDuvCanvas::LineToFloat(const TPointFloat& p)
{
    LineTo(static_cast<int>(Rnd(p.X)), static_cast<int>(Rnd(p.Y)));
}

void TDuvCanvas::MoveToFloat(const TPointFloat& p)
{
    MoveTo(static_cast<int>(Rnd(p.X)), static_cast<int>(Rnd(p.Y)));
}

// A shadow to the left takes as much room as one to the right, and both effects add up: sizes of
// -3 and 2 give 5. Peeking avoids creating a shadow or emboss just to measure.
float TDuvCanvas::ShadowWidth() const
{
    float extra = 0;
    if (TDuvShadow* s = font_->PeekShadow(); s && s->Visible()) extra += std::abs(s->HorizSize());
    if (TDuvEmboss* e = font_->PeekEmboss(); e && e->Visible()) extra += std::abs(e->HorizSize());
    return extra;
}

float TDuvCanvas::ShadowHeight() const
{
    float extra = 0;
    if (TDuvShadow* s = font_->PeekShadow(); s && s->Visible()) extra += std::abs(s->VertSize());
    if (TDuvEmboss* e = font_->PeekEmboss(); e && e->Visible()) extra += std::abs(e->VertSize());
    return extra;
}

int TDuvCanvas::TextHeight(const std::string& text)
{
    // Drops a fraction of the effects' size; TextSizeFloat keeps it.
    return TextExtent(text).cy + static_cast<int>(ShadowHeight());
}

int TDuvCanvas::TextWidth(const std::string& text)
{
    return TextExtent(text).cx + static_cast<int>(ShadowWidth());
}

void TDuvCanvas::TextSizeFloat(const std::string& text, TPointFloat& size)
{
    const TSize extent = TextExtent(text);
    size = {static_cast<float>(extent.cx) + ShadowWidth(), static_cast<float>(extent.cy) + ShadowHeight()};
}

// The base has neither depth nor curves, so z and tension go unused.
void TDuvCanvas::PolygonOrPolyline(const TPointArray& points, bool filled, int, double)
{
    if (filled)
        Polygon(points);
    else
        Polyline(points);
}

void TDuvCanvas::HorizLine(int x0, int x1, int y)
{
    MoveTo(x0, y);
    LineTo(x1, y);
}

void TDuvCanvas::VertLine(int x, int y0, int y1)
{
    MoveTo(x, y0);
    LineTo(x, y1);
}

void TDuvCanvas::Line(int x0, int y0, int x1, int y1)
{
    MoveTo(x0, y0);
    LineTo(x1, y1);
}

void TDuvCanvas::PolygonArray(const TPointArray& points) { Polygon(points); }

QImage* TDuvCanvas::DrawingImage()
{
    QPainter* device = ReferenceCanvas();
    // The type check is what makes the downcast below valid: a painter may also draw on a widget,
    // a printer or a pixmap.
    if (!device || !device->device() || device->device()->devType() != QInternal::Image) return nullptr;
    return static_cast<QImage*>(device->device());
}

bool TDuvCanvas::PointVisible(int, int) { return true; }

std::unique_ptr<TDuvCanvas> TDuvCanvas::CreateImageCanvas(QImage&) { return nullptr; }

// ---------------------------------------------------------------- plain operations

int TDuvCanvas::FontHeight() { return TextHeight("W"); }

// Creates the gradient on first use; UsesGradient asks without creating one.
TDuvGradient* TDuvCanvas::GetBrushGradient() { return brush_->GetGradient(); }

bool TDuvCanvas::UsesGradient() const { return brush_->Style() != bsClear && brush_->HasGradient(); }

void TDuvCanvas::ResetState()
{
    pen_->SetColor(clBlack);
    pen_->SetWidth(1);
    pen_->SetStyle(psSolid);
    brush_->SetColor(clWhite);
    brush_->SetStyle(bsSolid);
    // Picture and gradient are reset only if they exist, so a reset creates neither.
    if (TDuvPicture* image = brush_->PeekImage()) image->SetGraphic(nullptr);
    font_->SetColor(clBlack);
    font_->SetStyle({});
    font_->SetCharset(DEFAULT_CHARSET);
    font_->SetName(DefaultFontName);
    font_->SetSize(DefaultFontSize);
    if (TDuvGradient* gradient = brush_->PeekGradient()) {
        const TDuvGradient defaults;
        gradient->Assign(&defaults);
    }
    // Comes after the brush, because changing a brush that is still hatched can run ApplyBrush and
    // turn the back mode opaque.
    SetBackColor(clWhite);
    SetBackMode(TRANSPARENT);
    SetTextAlign(TA_LEFT);
}

// The two colours trade places on purpose: a red brush with a white back colour makes the canvas
// brush white with red as its back colour.
void TDuvCanvas::AssignBrush(TDuvBrush& brush) { AssignBrushColor(brush, brush.BackColor(), brush.Color()); }

void TDuvCanvas::AssignBrushBack(TDuvBrush& brush, TColor color) { AssignBrushColor(brush, color, brush.Color()); }

void TDuvCanvas::AssignPen(TDuvPen& pen) { AssignPenColor(pen, pen.Color()); }

void TDuvCanvas::AssignFont(TDuvFont& font) { AssignFontSize(font, font.GetSizeFloat()); }

void TDuvCanvas::AssignFontSize(TDuvFont& font, float size)
{
    // The zoom is applied to the size given, so 10 at a FontZoom of 150 becomes 15. The caller's
    // font keeps its own size.
    if (FontZoomActive && FontZoom != 100) size = static_cast<float>(FontZoom * size * 0.01);
    ApplyingFont = true;
    // A text at a time takes a font, most of them the last one's in another size at most: a copy
    // through the property table would cost more than the text.
    if (!font_->SameButSize(font)) font_->Assign(&font);
    // Set after the copy, which would bring back the font's unzoomed size.
    font_->SetSizeFloat(size);
    if (GetMonochrome()) font_->SetColor(clBlack);
    ApplyingFont = false;
    ApplyFont();
}

void TDuvCanvas::RoundRectCorners(const TRect& rect, int cornerWidth, int cornerHeight, const TDuvCorners* corners)
{
    if (!corners) {
        RoundRect(rect.Left, rect.Top, rect.Right, rect.Bottom, cornerWidth, cornerHeight);
        return;
    }
    corners->BuildPath(*this, rect, cornerWidth, cornerHeight)->Draw(*this);
}

void TDuvCanvas::TextOutFormatted(int x, int y, bool markup, const std::string& text)
{
    if (markup && DrawHtmlTextHook)
        DrawHtmlTextHook(*this, x, y, text);
    else
        TextOut(x, y, text);
}

// Stored as a byte, which is enough for percentages from 0 to 100.
void TDuvCanvas::PushTransparency() { TransparencyStack.push_back(static_cast<std::uint8_t>(Transparency)); }

void TDuvCanvas::PopTransparency()
{
    // A pop without a push leaves the percentage alone.
    if (TransparencyStack.empty()) return;
    Transparency = TransparencyStack.back();
    TransparencyStack.pop_back();
}

// Gives angles from 0 up to 360, counterclockwise from the right: in a box from 0 to 100, the
// point (50, 0) is at 90 and (50, 100) at 270. They are true directions, whereas ArcAngles scales
// cosine and sine by the radii: its 45 degrees in a 200 x 100 box is the point read here as about
// 26. The start may exceed the end.
void TDuvCanvas::PointsToAngles(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, double& startAngle,
                                double& endAngle)
{
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    auto degrees = [&](int x, int y) {
        double a = std::atan2(cy - y, x - cx);
        if (a < 0) a += 2 * std::numbers::pi;
        return a * 180 / std::numbers::pi;
    };
    startAngle = degrees(x3, y3);
    endAngle = degrees(x4, y4);
}

namespace {

// A system colour's top byte says what it is, not how transparent: it is opaque.
bool IsSystemColorCode(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    return value >= 0xFF000000u && value <= 0xFF00001Eu;
}

}  // namespace

std::uint8_t TDuvCanvas::ColorAlpha(TColor color)
{
    return IsSystemColorCode(color) ? 0 : static_cast<std::uint32_t>(color) >> 24;
}

// Replaces any alpha already there: 0x00336699 with 0x80 gives 0x80336699.
TColor TDuvCanvas::ColorWithAlpha(TColor color, std::uint8_t alpha)
{
    if (IsSystemColorCode(color)) {
        if (alpha == 0) return color;
        // A system code's low byte is an index, so it is resolved to a real colour before the top
        // byte is overwritten.
        color = FromQRgb(ToQColor(color).rgb());
    }
    return static_cast<TColor>((static_cast<std::uint32_t>(alpha) << 24) | (static_cast<std::uint32_t>(color) & 0xFFFFFF));
}

// Works in turned coordinates, u along the arrow and v across it, and turns the corners back. From
// (0, 0) to (100, 0) with a head 20 wide and 20 long and a body of 40 percent, the points are (0,
// 4), (0, -4), (80, -4), (80, -10), (100, 0), (80, 10), (80, 4).
void CalcArrowPoints(const TPoint& from, const TPoint& to, TPointArray& points, int headWidth, int headLength,
                     float bodyPercent)
{
    const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(from.Y) - to.Y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // No direction can be worked out here, and the divisions below would be by zero.
    if (!(length > 0)) {
        points.clear();
        return;
    }
    // A head longer than the arrow is cut to its length, so it does not reach back past the start.
    const double h = std::min<double>(headLength, static_cast<double>(Rnd(length)));
    const double sinA = dy / length, cosA = dx / length;
    const double uT = to.X * cosA - to.Y * sinA, vT = to.X * sinA + to.Y * cosA;
    const double uF = from.X * cosA - from.Y * sinA;
    // Half the body's width: 0.005 turns the percentage into a fraction and halves it.
    const double m = headWidth * static_cast<double>(bodyPercent) * 0.005;
    auto back = [&](double u, double v) {
        return TPoint{static_cast<int>(Rnd(u * cosA + v * sinA)), static_cast<int>(Rnd(-u * sinA + v * cosA))};
    };
    // Arrow picks the head's corners by position, 3 and 5 on either side of the tip at 4, so this
    // order must stay.
    points = {back(uF, vT + m),        back(uF, vT - m),        back(uT - h, vT - m),
              back(uT - h, vT - headWidth / 2.0), to, back(uT - h, vT + headWidth / 2.0),
              back(uT - h, vT + m)};
}

void TDuvCanvas::Arrow(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headLength,
                       double bodyPercent)
{
    TPointArray points;
    CalcArrowPoints(from, to, points, headWidth, headLength, static_cast<float>(bodyPercent));
    if (points.empty()) return;
    if (filled) {
        Polygon(points);
        return;
    }
    LinePoints(from, to);
    // Continues from the tip, where the shaft's line ended; the other side of the head starts from
    // the tip anew.
    LineToPoint(points[5]);
    LinePoints(to, points[3]);
}

// For a brush that is not solid only the device's back colour changes, not the brush object, so
// the next ApplyBrush of a hatched brush with a back colour overwrites it.
void TDuvCanvas::SetBrushColorDarker(TColor color, std::uint8_t amount)
{
    const TColor c = DarkenColor(color, amount);
    if (brush_->Style() != bsSolid) {
        SetBackColor(c);
        return;
    }
    brush_->SetColor(c);
}

// ---------------------------------------------------------------- module

namespace {
int canvasModuleCount = 0;
}  // namespace

void DuvCanvasInitialization()
{
    // Only the first of several calls does the work; each needs its own DuvCanvasFinalization, and
    // the last of those removes the fonts.
    if (canvasModuleCount++ != 0) return;
    InitDefaultFont();
    InstallCustomFonts();
}

void DuvCanvasFinalization()
{
    // The test for 0 keeps a surplus call from driving the count negative, which would make a
    // later start-up skip the fonts.
    if (canvasModuleCount == 0 || --canvasModuleCount != 0) return;
    RemoveCustomFonts();
}

// ---------------------------------------------------------------- services for the editors

void ActivateControlClassGroup() {}

const TClassInfo* FindRegisteredClass(const std::string& className)
{
    ActivateControlClassGroup();
    return GetClass(className);
}

void NoOperation() {}

void DrawCheckMark(TDuvCanvas& canvas, int left, int top, bool checkBox, bool ticked)
{
    constexpr int kSide = 13;
    constexpr TColor kFrame = 0x808080;
    // Full copies, because style, width, colour and visibility are all overwritten below.
    // Assigning them back at the end runs the change handlers, so the device follows too.
    TDuvPen savedPen;
    savedPen.Assign(&canvas.Pen());
    TDuvBrush savedBrush;
    savedBrush.Assign(&canvas.Brush());
    canvas.Pen().SetVisible(true);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(kFrame);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clWhite);
    const TRect box{left, top, left + kSide, top + kSide};
    checkBox ? canvas.RectangleRect(box) : canvas.EllipseRect(box);
    // The mark reuses the box's pen and brush in black. The radio button's dot leaves 4 pixels on
    // each side: 4 + 5 + 4 = 13.
    if (ticked) {
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetColor(clBlack);
        if (checkBox)
            canvas.Polyline({{left + 3, top + 6}, {left + 5, top + 9}, {left + 10, top + 3}});
        else
            canvas.Ellipse(left + 4, top + 4, left + 9, top + 9);
    }
    canvas.Pen().Assign(&savedPen);
    canvas.Brush().Assign(&savedBrush);
}

// A resource that exists but is empty gives an empty stream, not none.
std::unique_ptr<TStream> FindResourceStream(const std::string& name)
{
    if (name.empty()) return nullptr;
    QFile resource(QStringLiteral(":/rcdata/") + QString::fromStdString(name));
    if (!resource.open(QIODevice::ReadOnly)) return nullptr;
    // The bytes are copied, zero bytes included, so the stream does not depend on the file, which
    // closes on return.
    return std::make_unique<TMemoryStream>(resource.readAll().toStdString());
}
