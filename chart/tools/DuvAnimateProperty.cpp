// Animations of published properties (number, colours, sine, toggle) and the sound animation.
#include <cmath>
#include <cstring>
#include <numbers>

#include "chart/graphics/DuvFilters.h"
#include "chart/tools/DuvAnimate.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Filer.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"
#include "platform/ui/Sound.h"

namespace {

// A property value as a number: Booleans as 0 and 1, enumerations by their ordinal.
bool ReadNumber(TObject* object, const std::string& property, double& value)
{
    // A false return leaves value untouched, so callers set their fallback before the call, as
    // TPropertyLink::Value does with 0.
    const TPropInfo* info = GetPropInfo(object, property);
    if (!info) return false;
    const TVariant v = GetPropValue(object, property);
    // AsFloat throws EConvertError for text that is no number. The catch below turns that into a
    // plain false, so an unreadable property does not break the frame.
    try {
        switch (v.Type()) {
        case TVariant::vtBoolean: value = v.AsBoolean() ? 1 : 0; return true;
        case TVariant::vtInteger:
        case TVariant::vtFloat: value = v.AsFloat(); return true;
        case TVariant::vtString:
            // An enumeration can arrive as the name of its member, which is looked up to get the
            // ordinal. A name the type does not know gives a negative ordinal and counts as
            // unreadable. Other strings are parsed as numbers.
            if (info->Enum && info->Kind == TPropKind::Enumeration) {
                const int ordinal = info->Enum->Ordinal(v.AsString());
                if (ordinal < 0) return false;
                value = ordinal;
                return true;
            }
            value = v.AsFloat();
            return true;
        default: return false;
        }
    } catch (const EConvertError&) {
        return false;
    }
}

// Reverse of ReadNumber, choosing the variant by the kind of property. A Boolean becomes true for
// any non-zero value, so a run from 0 to 1 switches it on as soon as the fraction leaves 0, not
// halfway. An unknown property is skipped silently.
void WriteNumber(TObject* object, const std::string& property, double value)
{
    const TPropInfo* info = GetPropInfo(object, property);
    if (!info) return;
    switch (info->Kind) {
    case TPropKind::Boolean: return SetPropValue(object, property, TVariant(value != 0));
    case TPropKind::Enumeration: return SetPropValue(object, property, TVariant(Rnd(value)));
    default: return SetPropValue(object, property, TVariant(value));
    }
}

// Starts with the whole path on the given instance and lets ResolvePropertyPath narrow both to the
// object and property to use. The out parameters are overwritten even when the result is false, so
// use them only after true. Events are refused because they hold no value to animate.
bool ResolveTarget(TObject* instance, const std::string& path, TObject*& object, std::string& property)
{
    object = instance;
    property = path;
    if (!object || path.empty()) return false;
    const TPropInfo* info = ResolvePropertyPath(object, property);
    return info && object && info->Kind != TPropKind::Event;
}

}  // namespace

// ---------------------------------------------------------------- links

TPropertyLink::~TPropertyLink() = default;

void TPropertyLink::DeclareProperties(TPropertyDeclarer<TPropertyLink>& p)
{
    using L = TPropertyLink;
    p.Component("Instance", &L::InstanceComponent, &L::SetInstanceComponent);
    p.String("PropertyName", &L::PropertyName, &L::SetPropertyName);
}

void TPropertyLink::SetInstance(TObject* value)
{
    // The pointer is not owned. Only components can announce their end; for other objects the
    // caller must clear the link before the object goes.
    instance_ = value;
    // The owning animation hears when the linked component goes and clears this link.
    if (auto* component = dynamic_cast<TComponent*>(value); component && owner_) component->FreeNotification(owner_);
}

void TPropertyLink::SetPropertyName(const std::string& value)
{
    propertyName_ = Trim(value);
}

bool TPropertyLink::Resolves() const
{
    TObject* object = nullptr;
    std::string property;
    double value = 0;
    // Does a trial read, so a property that exists but does not read as a number fails here too.
    return ResolveTarget(instance_, propertyName_, object, property) && ReadNumber(object, property, value);
}

double TPropertyLink::Value() const
{
    TObject* object = nullptr;
    std::string property;
    double value = 0;
    // A failed read leaves 0, which looks like a real value. StartValue and EndValue therefore ask
    // Resolves first.
    if (ResolveTarget(instance_, propertyName_, object, property)) ReadNumber(object, property, value);
    return value;
}

void TPropertyLink::Assign(const TPersistent* source)
{
    // The static_cast below relies on this check having turned away sources of another type.
    if (!AssignPublishedOf(*this, source)) return TPersistent::Assign(source);
    // An instance that is no component (a series' pen, say) has no name for the table.
    const auto& other = static_cast<const TPropertyLink&>(*source);
    if (other.instance_ && !other.InstanceComponent()) SetInstance(other.instance_);
}

// ---------------------------------------------------------------- curve

TAnimationCurve::TAnimationCurve() : X{0, 1}, Y{0, 0} {}

void TAnimationCurve::DeclareProperties(TPropertyDeclarer<TAnimationCurve>& p)
{
    p.Boolean("Inverted", &TAnimationCurve::Inverted, &TAnimationCurve::SetInverted).Default(false);
}

bool TAnimationCurve::IsStored() const
{
    if (X.empty()) return false;
    // Two points with both Y at 0 are the constructor's state and need no storing. The X values
    // are not compared, while three points at Y 0 are stored.
    return !(X.size() == 2 && Y[0] == 0 && Y[1] == 0);
}

void TAnimationCurve::Assign(const TPersistent* source)
{
    auto* other = dynamic_cast<const TAnimationCurve*>(source);
    if (!other) return TPersistent::Assign(source);
    inverted_ = other->inverted_;
    X = other->X;
    Y = other->Y;
}

// Layout: a 4-byte count, then 16 bytes a point, with X at 4 + 16i and Y at 12 + 16i. Two points
// take 36 bytes. X sets the count, so Y must be at least as long.
std::string TAnimationCurve::Bytes() const
{
    std::string bytes(4 + X.size() * 16, '\0');
    const std::int32_t count = static_cast<std::int32_t>(X.size());
    std::memcpy(bytes.data(), &count, 4);
    for (std::size_t i = 0; i < X.size(); ++i) {
        std::memcpy(bytes.data() + 4 + i * 16, &X[i], 8);
        std::memcpy(bytes.data() + 12 + i * 16, &Y[i], 8);
    }
    return bytes;
}

void TAnimationCurve::SetBytes(const std::string& bytes)
{
    // Starting at -1 sends input shorter than 4 bytes into the same error as a bad count.
    std::int32_t count = -1;
    if (bytes.size() >= 4) std::memcpy(&count, bytes.data(), 4);
    // The length must match exactly: a count of 2 needs 36 bytes, and 35 or 37 throw. The check
    // comes before the lists are resized, so a failed read keeps the old points.
    if (count < 0 || bytes.size() != 4 + static_cast<std::size_t>(count) * 16)
        throw EReadError("Curve: " + std::to_string(bytes.size()) + " bytes hold no whole list of points");
    X.assign(static_cast<std::size_t>(count), 0);
    Y.assign(static_cast<std::size_t>(count), 0);
    for (std::size_t i = 0; i < X.size(); ++i) {
        std::memcpy(&X[i], bytes.data() + 4 + i * 16, 8);
        std::memcpy(&Y[i], bytes.data() + 12 + i * 16, 8);
    }
}

// ---------------------------------------------------------------- property animation

TPropertyAnimation::~TPropertyAnimation() = default;

void TPropertyAnimation::DeclareProperties(TPropertyDeclarer<TPropertyAnimation>& p)
{
    using A = TPropertyAnimation;
    // PropertyName is not published at this level; TNumberAnimation and TToggleAnimation add it in
    // their own tables.
    p.Component("Instance", &A::InstanceComponent, &A::SetInstanceComponent);
}

void TPropertyAnimation::SetInstance(TObject* value)
{
    // Setting the same instance again neither repeats the notification request nor calls
    // ChangeHook.
    if (instance_ == value) return;
    instance_ = value;
    if (auto* component = dynamic_cast<TComponent*>(value)) component->FreeNotification(this);
    if (ChangeHook) ChangeHook(this);
}

void TPropertyAnimation::SetPropertyName(const std::string& value)
{
    const std::string trimmed = Trim(value);
    // Compared after trimming, so a name that differs only in outer blanks is no change and
    // ChangeHook stays quiet.
    if (propertyName_ == trimmed) return;
    propertyName_ = trimmed;
    if (ChangeHook) ChangeHook(this);
}

// Resolved on every use: a sub-object replaced since the last frame is never written through.
bool TPropertyAnimation::Target(TObject*& object, std::string& property) const
{
    return ResolveTarget(instance_, propertyName_, object, property);
}

bool TPropertyAnimation::IsValid() const
{
    if (propertyName_.empty()) return false;
    // A component that is being destroyed is ruled out before the path is resolved, so its
    // half-dismantled parts are not visited.
    if (auto* component = dynamic_cast<TComponent*>(instance_); component && component->HasState(csDestroying))
        return false;
    TObject* object = nullptr;
    std::string property;
    return Target(object, property);
}

bool TPropertyAnimation::IsEnabled() const
{
    return TDuvAnimation::IsEnabled() && IsValid();
}

std::string TPropertyAnimation::DisplayName() const
{
    // Past this check instance_ is not null, which the ClassName call in the last branch needs.
    // Title "Grow", component "Chart1" and property "Zoom" give "Grow Chart1 Zoom".
    if (!IsValid()) return TDuvAnimation::DisplayName();
    std::string text = Title().empty() ? "" : Title() + " ";
    if (auto* component = dynamic_cast<TComponent*>(instance_))
        text += component->Name();
    else if (auto* persistent = dynamic_cast<TPersistent*>(instance_))
        text += persistent->GetNamePath();
    else
        text += instance_->ClassName();
    return text + " " + propertyName_;
}

void TPropertyAnimation::Assign(const TPersistent* source)
{
    TDuvAnimation::Assign(source);
    auto* other = dynamic_cast<const TPropertyAnimation*>(source);
    if (!other) return;
    // The table links components only; an animation may work on a part of one (an axis).
    if (!other->InstanceComponent()) SetInstance(other->instance_);
    // Set by hand where TableCopies reports that the published table has not carried the name
    // over.
    if (!TableCopies(*this, *other, "PropertyName")) SetPropertyName(other->propertyName_);
}

void TPropertyAnimation::DefineProperties(TFiler& filer)
{
    TDuvAnimation::DefineProperties(filer);
    filer.DefineIntegerProperty(
        "Special", [this](std::int64_t value) { special_ = static_cast<int>(value); },
        [this] { return static_cast<std::int64_t>(special_); }, special_ != 0);
}

void TPropertyAnimation::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove) {
        // Cleared directly rather than through SetInstance, so ChangeHook is not called while a
        // component is going away.
        if (instance_ && static_cast<TObject*>(component) == instance_) instance_ = nullptr;
        // Called for whichever component is removed, not just the one animated here, because a
        // start or end link may point to a different one.
        InstanceGone(component);
    }
    TDuvAnimation::Notification(component, operation);
}

void TPropertyAnimation::InstanceGone(TComponent*) {}

void TRangePropertyAnimation::DeclareProperties(TPropertyDeclarer<TRangePropertyAnimation>& p)
{
    using A = TRangePropertyAnimation;
    p.Boolean("KeepEndValue", &A::KeepEndValue, &A::SetKeepEndValue).Default(false);
    p.Boolean("UseEndValue", &A::UseEndValue, &A::SetUseEndValue).Default(true);
    p.Boolean("UseStartValue", &A::UseStartValue, &A::SetUseStartValue).Default(true);
}

// ---------------------------------------------------------------- number animation

TNumberAnimation::~TNumberAnimation() = default;

void TNumberAnimation::DeclareProperties(TPropertyDeclarer<TNumberAnimation>& p)
{
    using A = TNumberAnimation;
    p.Object("EndLink", &A::EndLink, &A::SetEndLink).Peek(&A::PeekEndLink).Stored(&A::IsEndLinkStored);
    // The table reads StoredEndValue because EndValue() may return the current value of a linked
    // property instead.
    p.Float("EndValue", &A::StoredEndValue, &A::SetEndValue);
    p.Boolean("InitStart", &A::InitStart).Default(false);
    p.String("PropertyName", &A::PropertyName, &A::SetPropertyName);
    p.Object("StartLink", &A::StartLink, &A::SetStartLink).Peek(&A::PeekStartLink).Stored(&A::IsStartLinkStored);
    p.Float("StartValue", &A::StoredStartValue, &A::SetStartValue);
    p.Event("OnSetValue", &A::OnSetValue);
}

TAnimationCurve* TNumberAnimation::Curve()
{
    // Created on first request; a null curve_ means that no curve was set. Code that only wants to
    // look must test curve_ rather than call this.
    if (!curve_) curve_ = std::make_unique<TAnimationCurve>();
    return curve_.get();
}

void TNumberAnimation::SetCurve(const TAnimationCurve* value)
{
    if (!value) return curve_.reset();
    Curve()->Assign(value);
}

TPropertyLink* TNumberAnimation::StartLink()
{
    // The animation passes itself as owner, so the linked component's removal reaches Notification
    // and InstanceGone, which clears the link.
    if (!startLink_) startLink_ = std::make_unique<TPropertyLink>(this);
    return startLink_.get();
}

void TNumberAnimation::SetStartLink(const TPropertyLink* value)
{
    if (!value) return startLink_.reset();
    StartLink()->Assign(value);
}

TPropertyLink* TNumberAnimation::EndLink()
{
    if (!endLink_) endLink_ = std::make_unique<TPropertyLink>(this);
    return endLink_.get();
}

void TNumberAnimation::SetEndLink(const TPropertyLink* value)
{
    if (!value) return endLink_.reset();
    EndLink()->Assign(value);
}

// A link that names a property nobody can read counts as not set.
double TNumberAnimation::StartValue() const
{
    // Read afresh on each call, so the range follows a linked property that changes during the
    // run. Without a usable link the constant applies.
    return startLink_ && startLink_->IsSet() && startLink_->Resolves() ? startLink_->Value() : startValue_;
}

double TNumberAnimation::EndValue() const
{
    return endLink_ && endLink_->IsSet() && endLink_->Resolves() ? endLink_->Value() : endValue_;
}

double TNumberAnimation::GetValue() const
{
    TObject* object = nullptr;
    std::string property;
    double value = current_;
    if (IsValid() && Target(object, property) && ReadNumber(object, property, value)) return value;
    return current_;
}

void TNumberAnimation::SetValue(double value)
{
    TObject* object = nullptr;
    std::string property;
    // With a usable target the property is written and the method ends here. current_ and
    // OnSetValue serve the case without one.
    if (IsValid() && Target(object, property)) return WriteNumber(object, property, value);
    current_ = value;
    if (OnSetValue) OnSetValue(this, value);
}

bool TNumberAnimation::IsEnabled() const
{
    // A handler alone is enough, since SetValue can then pass on its values without a property.
    return OnSetValue.Assigned() || TPropertyAnimation::IsEnabled();
}

void TNumberAnimation::Prepare()
{
    // Saved before the start value is written, because EndAnimation puts this value back. With the
    // property at 7 and a start value of 0, InitStart shows 0 while saved_ keeps 7.
    saved_ = GetValue();
    if (UseStartValue() && InitStart) SetValue(StartValue());
}

void TNumberAnimation::Start()
{
    // An end of the range that is not given is taken from the property as it stands now,
    // overwriting the stored constant.
    if (!UseStartValue()) startValue_ = GetValue();
    if (!UseEndValue()) endValue_ = GetValue();
    TRangePropertyAnimation::Start();
}

void TNumberAnimation::ApplyFraction(float fraction)
{
    // Straight line between both ends: from 10 to 20, a fraction of 0.25 gives 12.5.
    const double s = StartValue(), e = EndValue();
    SetValue(s + (e - s) * fraction);
}

bool TNumberAnimation::EndAnimation()
{
    // Leaves the end value or restores the one saved by Prepare. Nothing is written during
    // destruction, when the target may no longer be usable.
    if (!HasState(csDestroying)) SetValue(KeepEndValue() ? EndValue() : saved_);
    return TRangePropertyAnimation::EndAnimation();
}

void TNumberAnimation::Assign(const TPersistent* source)
{
    TRangePropertyAnimation::Assign(source);
    // The curve is stored as bytes of its own, not through the table.
    if (auto* other = dynamic_cast<const TNumberAnimation*>(source)) SetCurve(other->curve_.get());
}

void TNumberAnimation::DefineProperties(TFiler& filer)
{
    TRangePropertyAnimation::DefineProperties(filer);
    // The last argument guards the writer, which uses curve_ without a null check. A default curve
    // that is inverted writes only its flag, and reading that flag creates the curve through
    // Curve().
    filer.DefineBinaryProperty(
        "Curve",
        [this](TStream& stream) {
            // The value carries no length of its own here: the rest of the stream is taken as the
            // points, and SetBytes checks the size.
            std::string bytes(static_cast<std::size_t>(stream.Remaining()), '\0');
            stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            Curve()->SetBytes(bytes);
        },
        [this](TStream& stream) { stream.WriteString(curve_->Bytes()); }, curve_ && curve_->IsStored());
    // The points' byte layout has no room for the flag, and a published "Curve" object would be
    // read instead of those bytes; files without it read as not inverted.
    filer.DefineProperty(
        "CurveInverted", [this](TReader& reader) { Curve()->SetInverted(reader.ReadBoolean()); },
        [](TWriter& writer) { writer.WriteBoolean(true); }, curve_ && curve_->Inverted());
}

void TNumberAnimation::InstanceGone(TComponent* component)
{
    // Uses the raw pointers, so no link is created just to be checked. A cleared link no longer
    // resolves, and StartValue or EndValue falls back to its constant.
    for (TPropertyLink* link : {startLink_.get(), endLink_.get()})
        if (link && link->instance_ && link->instance_ == static_cast<TObject*>(component)) link->instance_ = nullptr;
}

// ---------------------------------------------------------------- colours, sine, toggle

void TColorsAnimation::DeclareProperties(TPropertyDeclarer<TColorsAnimation>& p)
{
    p.Enum("Method", &TColorsAnimation::Method, &TColorsAnimation::SetMethod).Default(cmRGB);
}

void TColorsAnimation::ApplyFraction(float f)
{
    const auto s = static_cast<std::uint32_t>(Rnd(StartValue()));
    const auto e = static_cast<std::uint32_t>(Rnd(EndValue()));
    auto mix = [f](int from, int to) { return Rnd(from + (to - from) * static_cast<double>(f)); };
    if (method_ == cmRGB) {
        std::uint32_t color = 0;
        // Channels are mixed separately so that a fraction of one cannot spill into the next lower
        // one. From 0x000010 to 0x001000 at 0.25, the low byte goes from 16 to 12 and the middle
        // one from 0 to 4, giving 0x00040C. Bits above the third byte are dropped.
        for (int shift : {0, 8, 16}) {
            const int from = static_cast<int>(s >> shift & 0xFF), to = static_cast<int>(e >> shift & 0xFF);
            color |= (static_cast<std::uint32_t>(mix(from, to)) & 0xFF) << shift;
        }
        return SetValue(color);
    }
    const THLS a = ColorToHLS(static_cast<TColor>(s)), b = ColorToHLS(static_cast<TColor>(e));
    // Hue is mixed as a plain number and does not take the shorter way round the colour circle:
    // from 10 to 230 it passes 120 at half time.
    const auto hue = static_cast<int>(mix(a.Hue, b.Hue) & 0xFFFF);
    const auto luminance = static_cast<int>(mix(a.Luminance, b.Luminance) & 0xFFFF);
    const auto saturation = static_cast<int>(mix(a.Saturation, b.Saturation) & 0xFFFF);
    SetValue(static_cast<std::uint32_t>(ColorFromHLS(hue, luminance, saturation)));
}

void TSinusAnimation::ApplyFraction(float f)
{
    const double s = StartValue(), e = EndValue();
    // One full wave around the start value, with the end value as its crest. From 10 to 20 it
    // gives 10, 20, 10, 0 and 10 at fractions 0, 0.25, 0.5, 0.75 and 1.
    SetValue(s + std::sin(2 * std::numbers::pi * static_cast<double>(f)) * (e - s));
}

void TToggleAnimation::DeclareProperties(TPropertyDeclarer<TToggleAnimation>& p)
{
    p.String("PropertyName", &TToggleAnimation::PropertyName, &TToggleAnimation::SetPropertyName);
    p.Integer("Every", &TToggleAnimation::Every).Default(5);
}

void TToggleAnimation::ApplyFraction(float)
{
    // Frames count from StartFrame: with a start at 10 and Every at 5, the value flips at 10, 15
    // and 20. Zero flips it on each call and also keeps the remainder below from dividing by zero.
    if (Every != 0) {
        const int frame = Animate() ? Animate()->FrameCounter() : 0;
        if ((frame - StartFrame()) % Every != 0) return;
    }
    TObject* object = nullptr;
    std::string property;
    if (!IsValid() || !Target(object, property)) return;
    double value = 0;
    if (!ReadNumber(object, property, value)) return;
    // Zero turns to true and anything else to false. The new state comes from the property itself,
    // so a change made elsewhere between two flips is taken into account.
    SetPropValue(object, property, TVariant(value == 0));
}

// ---------------------------------------------------------------- sound

namespace {
std::string& SoundFolder()
{
    // A local static is built on first use, so the folder can be set or read during the start-up
    // of other statics.
    static std::string folder;
    return folder;
}
}  // namespace

void SetSoundFolder(const std::string& folder)
{
    SoundFolder() = folder;
}

std::string ResolveSoundFileName(const std::string& fileName)
{
    std::string name = Trim(fileName);
    static const std::string macro = "$(SOUNDDIR)\\";
    // The macro counts only at the very front of the name. With the folder "snd",
    // "$(SOUNDDIR)\ding.wav" ends up as "snd/ding.wav".
    if (name.size() >= macro.size() && SameIdent(name.substr(0, macro.size()), macro))
        name = SoundFolder() + "\\" + name.substr(macro.size());
    // Runs after the macro is replaced, so backslashes from the folder are turned as well.
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

void TPlaySoundAnimation::DeclareProperties(TPropertyDeclarer<TPlaySoundAnimation>& p)
{
    p.String("FileName", &TPlaySoundAnimation::FileName);
    p.Boolean("Synchronous", &TPlaySoundAnimation::Synchronous).Default(false);
}

void TPlaySoundAnimation::Start()
{
    // An empty name plays nothing, but the animation still starts and runs its course.
    if (!FileName.empty()) SoundService().PlaySound(ResolveSoundFileName(FileName), Synchronous);
    TDuvAnimation::Start();
}
