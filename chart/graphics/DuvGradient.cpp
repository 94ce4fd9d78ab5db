/*
 * Keeps a gradient's colour stops and settings, reports their changes and paints whole-rectangle,
 * radial and rotated fills. The stop list is made on demand; until then the start, middle and end
 * colours are answered from the stored defaults. Changes arrive at DoChanged, which announces them
 * and calls OnChange, while Quietly holds OnChange back during edits of several steps. Draw copies
 * the gradient into the canvas's brush and lets the canvas fill, DrawRadial paints its own rings,
 * and DrawRotated paints into a bitmap that is then turned. A visible sub-gradient is blended over
 * the result through DrawSub.
 */
#include "chart/graphics/DuvGradient.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "chart/graphics/CanvasHelpers.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"

TGradientRotate GradientRotateHook = nullptr;

// ---------------------------------------------------------------- stops

void TDuvGradientColor::DeclareProperties(TPropertyDeclarer<TDuvGradientColor>& p)
{
    using C = TDuvGradientColor;
    p.Color("Color", &C::Color, &C::SetColor);
    p.Float("Offset", &C::Offset, &C::SetOffset);
    p.Integer("Transparency", &C::Transparency, &C::SetTransparency).Default(0);
}

// Reports even an equal value; a caller that cares compares first, as SetMidColor does.
void TDuvGradientColor::SetColor(TColor value)
{
    color_ = value;
    Changed(false);
}

void TDuvGradientColor::SetOffset(double value)
{
    offset_ = value;
    Changed(false);
}

// Writes the fields directly and reports nothing; SetColors wraps its copies in BeginUpdate and
// EndUpdate instead.
void TDuvGradientColor::CopyFrom(const TDuvGradientColor& source)
{
    color_ = source.color_;
    offset_ = source.offset_;
    transparency_ = source.transparency_;
}

void TDuvGradientColor::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TCollectionItem::Assign(source);
}

TDuvGradientColors::TDuvGradientColors(TCustomDuvGradient* owner)
    : TCollection(TDuvGradientColor::StaticClass(), owner), gradient_(owner)
{
}

// Stops added here are black at offset 0, the initial values of their fields. SetStartColor relies
// on this to give an emptied list a first stop.
TDuvGradientColor* TDuvGradientColors::ItemAt(int index)
{
    while (Count() <= index) Add();
    return Stop(index);
}

TDuvGradientColor* TDuvGradientColors::AddStop(TColor color, int transparency, double offset)
{
    // The negated comparison also turns NaN into 0.
    if (!(offset >= 0)) offset = 0;
    offset = std::min(offset, 1.0);
    // Passes stops of equal offset too: with stops at 0, 0.5 and 1, a new one at 0.5 gets index 2.
    int at = 0;
    while (at < Count() && Stop(at)->Offset() <= offset) ++at;
    // Groups the insertion and the three settings into one update.
    BeginUpdate();
    auto* stop = static_cast<TDuvGradientColor*>(Insert(at));
    stop->SetOffset(offset);
    stop->SetColor(color);
    stop->SetTransparency(transparency);
    EndUpdate();
    return stop;
}

// Needed after SetTransparency of a stop, which stores its value without reporting. A list without
// an owner tells nobody.
void TDuvGradientColors::NotifyOwner()
{
    if (gradient_) gradient_->DoChanged();
}

void TDuvGradientColors::Update(TCollectionItem* item)
{
    TCollection::Update(item);
    if (gradient_) gradient_->DoChanged();
}

// ---------------------------------------------------------------- gradient

TCustomDuvGradient::TCustomDuvGradient(TChangeHandler changed)
{
    ResetDefaults();
    // Stored last, so that nothing done by ResetDefaults can reach the handler of an owner still
    // being built.
    OnChange = std::move(changed);
}

// Defined here because the header declares the class while TSubGradient is still incomplete, and
// unique_ptr needs the full type to delete it.
TCustomDuvGradient::~TCustomDuvGradient() = default;

void TCustomDuvGradient::DeclareProperties(TPropertyDeclarer<TCustomDuvGradient>& p)
{
    using G = TCustomDuvGradient;
    p.Integer("Angle", &G::Angle, &G::SetAngle).Default(0);
    p.Integer("Balance", &G::Balance, &G::SetBalance).Default(50);
    // Peek looks at the list without making it, which GetColors would do. The list is written just
    // when the three colour properties can't describe it.
    p.Collection("Colors", &G::GetColors).Peek(&G::PeekColors).Stored(&G::IsColorsStored);
    // Defaults are those the owner gave (the Init calls); a value equal to one that a new owner
    // does not share is still written, as the writer compares it with a new owner's.
    p.Enum("Direction", &G::Direction, &G::SetDirection).DefaultFrom(&G::defaultDirection_);
    p.Color("EndColor", &G::EndColor, &G::SetEndColor).DefaultFrom(&G::defaultEnd_);
    p.Color("MidColor", &G::MidColor, &G::SetMidColor).DefaultFrom(&G::defaultMid_);
    p.Integer("RadialX", &G::RadialX, &G::SetRadialX).Default(0);
    p.Integer("RadialY", &G::RadialY, &G::SetRadialY).Default(0);
    p.Color("StartColor", &G::StartColor, &G::SetStartColor).DefaultFrom(&G::defaultStart_);
    p.Boolean("Visible", &G::Visible, &G::SetVisible).DefaultFrom(&G::defaultVisible_);
}

void TSubGradient::DeclareProperties(TPropertyDeclarer<TSubGradient>& p)
{
    p.Integer("Transparency", &TSubGradient::Transparency, &TSubGradient::SetTransparency).Default(50);
}

void TDuvGradient::DeclareProperties(TPropertyDeclarer<TDuvGradient>& p)
{
    p.Object("SubGradient", &TDuvGradient::GetSubGradient, &TDuvGradient::SetSubGradient)
        .Peek(&TDuvGradient::PeekSubGradient);
}

// Resets the values together with the defaults they are stored against. StartSameAsEnd and the
// sub-gradient stay as they are.
void TCustomDuvGradient::ResetDefaults()
{
    visible_ = defaultVisible_ = false;
    direction_ = defaultDirection_ = gdTopBottom;
    defaultStart_ = clWhite;
    // Yellow, as a colour holds red in its lowest byte, then green, then blue.
    defaultEnd_ = 0x00FFFF;
    defaultMid_ = clNone;
    rememberedMid_ = clWhite;
    balance_ = 50;
    angle_ = radialX_ = radialY_ = 0;
    // Must come after the default colours are set, since the stops are rebuilt from them.
    ResetColors();
}

void TCustomDuvGradient::ResetColors()
{
    // Without a list the colour getters answer from the defaults, so there is nothing to rebuild.
    if (!colors_) return;
    Quietly([&] {
        colors_->Clear();
        colors_->AddStop(defaultStart_, 0, 0);
        colors_->AddStop(defaultEnd_, 0, 1);
    });
}

// Runs action with OnChange taken out; the guard puts it back even when action throws. Calls may
// nest: the inner one takes out and puts back an empty handler. A handler assigned to OnChange
// during action is overwritten at the end. AnnounceChange is not held back, as DoChanged calls it
// before looking at OnChange.
template <class F>
void TCustomDuvGradient::Quietly(F action)
{
    TChangeHandler handler = std::exchange(OnChange, nullptr);
    const TScopeGuard restore([&] { OnChange = std::move(handler); });
    action();
}

void TCustomDuvGradient::DoChanged()
{
    AnnounceChange(this);
    if (OnChange) OnChange(this);
}

TDuvGradientColors* TCustomDuvGradient::GetColors()
{
    if (!colors_) {
        colors_ = std::make_unique<TDuvGradientColors>(this);
        // Fills the list with the default start and end colours, so the colours read the same
        // before and after its creation, and OnChange is not called.
        ResetColors();
    }
    return colors_.get();
}

// Null drops the list, and the colours fall back to the defaults. An empty source leaves an empty
// list, for which the three colour getters answer clNone.
void TCustomDuvGradient::SetColors(const TDuvGradientColors* value)
{
    if (!value) {
        colors_.reset();
        return;
    }
    TDuvGradientColors* own = GetColors();
    own->BeginUpdate();
    own->Clear();
    for (int i = 0; i < value->Count(); ++i) static_cast<TDuvGradientColor*>(own->Add())->CopyFrom(*value->Stop(i));
    own->EndUpdate();
}

// Reports real changes only, like the other plain setters below. The angle is not brought into any
// range.
void TCustomDuvGradient::SetAngle(int value)
{
    if (SetIfChanged(angle_, value)) DoChanged();
}

void TCustomDuvGradient::SetBalance(int value)
{
    if (SetIfChanged(balance_, value)) DoChanged();
}

void TCustomDuvGradient::SetDirection(TGradientDirection value)
{
    if (SetIfChanged(direction_, value)) DoChanged();
}

// Value and default move together, so after InitVisible(true) IsVisibleStored answers false until
// the value is set to false.
void TCustomDuvGradient::InitVisible(bool value) { visible_ = defaultVisible_ = value; }

void TCustomDuvGradient::InitDirection(TGradientDirection value) { direction_ = defaultDirection_ = value; }

// An existing list is rebuilt as two opaque stops at 0 and 1, losing any middle stop; without a
// list just the defaults change.
void TCustomDuvGradient::InitColors(TColor start, TColor end)
{
    defaultStart_ = start;
    defaultEnd_ = end;
    ResetColors();
}

// Moves the ring centre sideways from the middle of the rectangle, to the left when negative; see
// DrawRadialRings.
void TCustomDuvGradient::SetRadialX(int value)
{
    if (SetIfChanged(radialX_, value)) DoChanged();
}

void TCustomDuvGradient::SetRadialY(int value)
{
    if (SetIfChanged(radialY_, value)) DoChanged();
}

void TCustomDuvGradient::SetVisible(bool value)
{
    if (SetIfChanged(visible_, value)) DoChanged();
}

void TSubGradient::SetTransparency(int value)
{
    // Clamped before it is compared, so setting 150 when the value is 100 is no change.
    if (SetIfChanged(transparency_, std::clamp(value, 0, 100))) DoChanged();
}

TColor TCustomDuvGradient::StartColor() const
{
    if (!colors_) return defaultStart_;
    return colors_->Count() == 0 ? clNone : colors_->Stop(0)->Color();
}

// In a list of one stop, start and end are the same stop.
TColor TCustomDuvGradient::EndColor() const
{
    if (!colors_) return defaultEnd_;
    return colors_->Count() == 0 ? clNone : colors_->Stop(colors_->Count() - 1)->Color();
}

// Two stops have no middle, which reads as clNone; with more than three the second stop counts.
TColor TCustomDuvGradient::MidColor() const
{
    if (!colors_) return defaultMid_;
    return colors_->Count() < 3 ? clNone : colors_->Stop(1)->Color();
}

void TCustomDuvGradient::SetStartColor(TColor value)
{
    TDuvGradientColors* colors = GetColors();
    // The stop's own report is held back, so the handler runs once, from DoChanged below.
    Quietly([&] { colors->ItemAt(0)->SetColor(value); });
    DoChanged();
}

void TCustomDuvGradient::SetEndColor(TColor value)
{
    TDuvGradientColors* colors = GetColors();
    Quietly([&] {
        colors->Stop(colors->Count() - 1)->SetColor(value);
        if (StartSameAsEnd) colors->Stop(0)->SetColor(value);
    });
    DoChanged();
}

// clNone removes the second stop, if there are more than two; a real colour sets it, making it
// first where needed.
void TCustomDuvGradient::SetMidColor(TColor value)
{
    TDuvGradientColors* colors = GetColors();
    if (value == clNone) {
        if (colors->Count() <= 2) return;
        Quietly([&] { colors->Delete(1); });
        DoChanged();
        return;
    }
    // 0.5 is the offset IsColorsStored expects of a middle stop, so the colour properties alone
    // still describe the list.
    if (colors->Count() < 3) Quietly([&] { static_cast<TDuvGradientColor*>(colors->Insert(1))->SetOffset(0.5); });
    if (colors->Stop(1)->Color() == value) return;
    Quietly([&] { colors->Stop(1)->SetColor(value); });
    // Lets RestoreMidColor bring the colour back after clNone has removed the stop.
    rememberedMid_ = value;
    DoChanged();
}

// The sub-gradient gets a copy of the handler set at this moment and reports its own later changes
// through it.
TSubGradient* TCustomDuvGradient::GetSubGradient()
{
    if (!subGradient_) subGradient_ = std::make_unique<TSubGradient>(OnChange);
    return subGradient_.get();
}

// Null still creates the sub-gradient but leaves its values alone.
void TDuvGradient::SetSubGradient(const TSubGradient* value)
{
    TSubGradient* own = GetSubGradient();
    if (!value) return;
    own->Assign(value);
    own->SetTransparency(value->Transparency());
}

// The three colour properties fully describe opaque stops at 0 and 1, or at 0, 0.5 and 1, and such
// lists need no writing. A middle stop at 0.3, a transparency or any other number of stops does.
bool TCustomDuvGradient::IsColorsStored() const
{
    if (!colors_) return false;
    auto differs = [this](int index, double offset) {
        const TDuvGradientColor* stop = colors_->Stop(index);
        return stop->Offset() != offset || stop->Transparency() != 0;
    };
    switch (colors_->Count()) {
    case 2: return differs(0, 0) || differs(1, 1);
    case 3: return differs(0, 0) || differs(1, 0.5) || differs(2, 1);
    default: return true;
    }
}

void TCustomDuvGradient::Assign(const TPersistent* source)
{
    auto* g = dynamic_cast<const TCustomDuvGradient*>(source);
    if (!g) return TPersistent::Assign(source);
    if (g == this) return;
    Quietly([&] {
        // Not a published property, so the table would not copy it.
        StartSameAsEnd = g->StartSameAsEnd;
        // The table keeps a list the source lacks, and the colours by name are views of the list.
        if (!g->colors_) colors_.reset();
        AssignPublishedPropertiesExcept(*this, const_cast<TCustomDuvGradient&>(*g), {"StartColor", "MidColor", "EndColor"});
        // Only a full gradient publishes its sub-gradient; a lacking one goes for every class.
        if (!g->subGradient_) subGradient_.reset();
        else if (!dynamic_cast<TDuvGradient*>(this)) GetSubGradient()->Assign(g->subGradient_.get());
    });
}

// ---------------------------------------------------------------- painting

void TCustomDuvGradient::Draw(TDuvCanvas& canvas, const TRect& rect, int cornerSize)
{
    // The canvas fills with its brush's gradient, so this one is copied there first; if it is that
    // very object, Assign returns at once.
    canvas.GetBrushGradient()->Assign(this);
    if (cornerSize < 1)
        canvas.FillRect(rect);
    else
        canvas.RoundRectCorners(rect, cornerSize, cornerSize, nullptr);
    if (subGradient_ && subGradient_->Visible()) DrawSub(canvas, rect, cornerSize);
}

void TCustomDuvGradient::DrawSub(TDuvCanvas& canvas, const TRect& rect, int cornerSize)
{
    TDuvBlend* blend = canvas.BeginBlending(rect, subGradient_->Transparency());
    // Ends the blending even when the painting throws.
    const TScopeGuard endBlending([&] { canvas.EndBlending(blend); });
    if (subGradient_->Direction() == gdRadial)
        subGradient_->DrawRadial(canvas, rect);
    else
        subGradient_->Draw(canvas, rect, cornerSize);
}

void TCustomDuvGradient::DrawRadial(TDuvCanvas& canvas, const TRect& rect)
{
    // The ring sizes come from right minus left and bottom minus top, which must not be negative.
    const TRect r = OrientRect(rect);
    canvas.ClipToRect(r);
    TDuvGradient* brushGradient = canvas.GetBrushGradient();
    const bool wasVisible = brushGradient->Visible();
    // Rings need the plain brush colour; a visible brush gradient would take its place.
    brushGradient->SetVisible(false);
    {
        // Undone before the sub-gradient is painted, which needs the brush gradient and sets its
        // own clipping where it wants one.
        const TScopeGuard restore([&] {
            brushGradient->SetVisible(wasVisible);
            canvas.Unclip();
        });
        DrawRadialRings(canvas, r);
    }
    if (subGradient_ && subGradient_->Visible()) DrawSub(canvas, rect, 0);
}

void TCustomDuvGradient::DrawRadialRings(TDuvCanvas& canvas, const TRect& r)
{
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    // At most 255 steps. A 100 by 40 rectangle has n = 100, stepX = 0.5 and stepY = 0.2, so ring
    // 100 reaches 50 sideways and 20 up and down.
    int n = std::min(255, std::max(w, h));
    // An empty rectangle has no rings (and no step size to divide by).
    if (n <= 0) return;
    const double f = 1.0 / n, stepX = f * w * 0.5, stepY = f * h * 0.5;
    const TColor start = StartColor(), end = EndColor();
    const bool linear = balance_ == 50;
    double d[3], s0[3];
    for (int k = 0; k < 3; ++k) {
        s0[k] = ColorChannel(start, 8 * k);
        d[k] = ColorChannel(end, 8 * k) - s0[k];
        // At balance 50 this is the change per ring: from 0 to 200 over 100 rings gives 2, and
        // ring 50 gets 100. Otherwise it stays the whole difference, scaled by the power below.
        if (linear) d[k] *= f;
    }
    const TPenStyle savedStyle = canvas.Pen().Style();
    const TColor savedColor = canvas.Brush().Color();
    const TScopeGuard restore([&] {
        canvas.Pen().SetStyle(savedStyle);
        canvas.Brush().SetColor(savedColor);
    });
    canvas.Pen().SetStyle(psClear);
    // The end colour fills the corners that the largest ellipse does not reach.
    canvas.Brush().SetColor(end);
    canvas.FillRect(r);
    if (w % 2 != 0 || h % 2 != 0) --n;
    const double cx = radialX_ + 1 + (r.Left + r.Right) * 0.5, cy = radialY_ + 1 + (r.Top + r.Bottom) * 0.5;
    // Balance 0, 50 and 100 give exponents 0.5, 1 and 1.5; above 1 the start colour reaches
    // further out.
    const double exponent = balance_ / 100.0 + 0.5;
    // Largest ring first, as each smaller one is painted over the middle of those before.
    for (int i = n; i >= 0; --i) {
        int c[3];
        for (int k = 0; k < 3; ++k) {
            if (linear)
                c[k] = RndToInt(s0[k] + i * d[k]) & 0xFF;
            else
                c[k] = std::clamp(RndToInt(s0[k] + std::pow((i + 1.0) / (n + 1), exponent) * d[k]), 0, 255);
        }
        canvas.Brush().SetColor(static_cast<TColor>(c[0] | (c[1] << 8) | (c[2] << 16)));
        canvas.Ellipse(RndToInt(cx - i * stepX), RndToInt(cy - i * stepY), RndToInt(cx + i * stepX), RndToInt(cy + i * stepY));
    }
}

namespace {
// Turns the bitmap about its centre, keeping its size (the corners outside stay as they were).
void TurnBitmap(TCustomDuvGradient& gradient, QImage& bitmap)
{
    // Larger bitmaps stay unturned: 4096 by 4096 is already one pixel too many. The product is
    // made in long long so it can't overflow.
    if (static_cast<long long>(bitmap.width()) * bitmap.height() > 16777215) return;
    // The painter writes into the bitmap, so it has to read from a copy.
    const QImage source = bitmap.copy();
    QPainter painter(&bitmap);
    // Qt applies the last transformation to the points first: the centre goes to the origin, is
    // turned there and moved back. Its positive angles run clockwise, so a positive Angle turns
    // the other way.
    painter.translate(bitmap.width() / 2.0, bitmap.height() / 2.0);
    painter.rotate(-gradient.Angle());
    painter.translate(-bitmap.width() / 2.0, -bitmap.height() / 2.0);
    painter.drawImage(0, 0, source);
}
}  // namespace

void TCustomDuvGradient::DrawRotated(TDuvCanvas& canvas, const TRect& rect)
{
    // Painted with Angle 0: the canvas's fill would come back here otherwise.
    struct AngleGuard {
        int& angle;
        int saved;
        // Puts the angle back on every way out, exceptions included.
        ~AngleGuard() { angle = saved; }
    } guard{angle_, std::exchange(angle_, 0)};
    const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
    const double theta = (360 - guard.saved) * std::numbers::pi / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    // Picks the sign with which the two parts of each side add up instead of cancelling. For 200
    // by 100 and Angle 90 the bitmap becomes 102 by 202.
    const double sign = s * c > 0 ? 1 : -1;
    const int bw = std::abs(RndToInt(w * c + sign * h * s)) + 2;
    const int bh = std::abs(RndToInt(w * s + sign * h * c)) + 2;
    QImage bitmap(bw, bh, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    std::unique_ptr<TDuvCanvas> painter = canvas.CreateImageCanvas(bitmap);
    if (!painter) {
        canvas.ClipToRect(rect);
        Draw(canvas, rect, 0);
        canvas.Unclip();
        return;
    }
    Draw(*painter, {0, 0, bw, bh}, 0);
    // Ends the painting on the bitmap before it is turned, as Qt allows one painter at a time on
    // an image.
    painter.reset();
    // Needed before the turn, which reads Angle from this gradient.
    angle_ = guard.saved;
    (GradientRotateHook ? GradientRotateHook : &TurnBitmap)(*this, bitmap);
    canvas.ClipToRect(rect);
    canvas.DrawGraphic(rect.Left - (bw - w) / 2, rect.Top - (bh - h) / 2, bitmap);
    canvas.Unclip();
}
