#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/ChangeNotice.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"

#include "platform/core/Collection.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/StringList.h"

// ---------------------------------------------------------------- TPersistent

const TClassInfo& TPersistent::StaticClass()
{
    static const TClassInfo info("TPersistent", nullptr, nullptr, nullptr);
    return info;
}

TPersistent::~TPersistent() { AnnounceGone(this); }

std::string TPersistent::ClassName() const
{
    return ClassType().Name();
}

void TPersistent::Assign(const TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertError("Cannot assign a nil to a " + ClassName() + ".");
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest->ClassName() + ".");
}

std::string TPersistent::GetNamePath() const
{
    TPersistent* owner = GetOwner();
    std::string ownerPath = owner ? owner->GetNamePath() : std::string();
    return ownerPath.empty() ? ClassName() : ownerPath + "." + ClassName();
}

namespace {

// asRead: a nested object takes the source's values into the one it has, as a reader fills it,
// instead of going through the owner's setter (which may also change the owner). from is the
// source's entry: info itself, or one that declares the same property again.
void CopyProperty(TPersistent& dest, TPersistent& source, const TPropInfo& info, const TPropInfo& from,
                  bool asRead = false)
{
    switch (info.Kind) {
    case TPropKind::Strings: {
        auto* held = static_cast<TStringList*>(from.Object(source, false));
        auto* to = static_cast<TStringList*>(info.Object(dest, true));
        if (held && to) to->Assign(*held);
        else if (to) to->Clear();
        if (to && info.Changed) info.Changed(dest);
        return;
    }
    case TPropKind::Collection:
    case TPropKind::Object: {
        auto* held = dynamic_cast<TPersistent*>(from.Object(source, false));
        if (info.Kind == TPropKind::Object && info.Set && !(asRead && held)) {
            info.Set(dest, TVariant(static_cast<TObject*>(held)));
            return;
        }
        auto* to = dynamic_cast<TPersistent*>(info.Object(dest, held != nullptr));
        if (held && to) to->Assign(held);
        return;
    }
    case TPropKind::Event:
        if (info.SetMethod) info.SetMethod(dest, from.GetMethod(source));
        return;
    default:
        if (&from == &info && info.CopyValue) info.CopyValue(dest, source);
        else if (info.Set) info.Set(dest, from.Get(source));
    }
}

}  // namespace

void AssignPublishedProperties(TPersistent& dest, TPersistent& source)
{
    AssignPublishedPropertiesExcept(dest, source, {});
}

namespace {

// Only what both classes share: one entry, or entries that declare one property again (a
// pen of the chart gives the class library's pen its width). Two objects of one class share
// every entry, without a look-up by name. A view of state its class copies comes with that state.
template <class TEach>
void ForSharedProperties(TPersistent& dest, TPersistent& source, std::initializer_list<const char*> skip, TEach each)
{
    static const std::string componentName = "Name";
    const TClassInfo& sourceClass = source.ClassType();
    const bool sameClass = &dest.ClassType() == &sourceClass;
    for (const TPropInfo* info : dest.ClassType().Properties()) {
        if (info->ViewOfState || SameIdent(info->Name, componentName)) continue;
        if (std::any_of(skip.begin(), skip.end(), [&](const char* name) { return SameIdent(info->Name, name); })) continue;
        const TPropInfo* from = sameClass ? info : sourceClass.FindProperty(info->Name);
        if (from != info && (!from || from->Kind != info->Kind || &from->FirstDeclaration() != &info->FirstDeclaration()))
            continue;
        each(*info, *from);
    }
}

// A value that neither object would write as things stand is one a reader never sets; its
// setter may switch others (setting a shape's Left makes its place custom). A value never
// written shows what its owner keeps elsewhere (a series' view of its chart's axis), which a
// copy into another place takes along.
bool NeitherWritesNow(const TPropInfo& info, const TPropInfo& entry, TPersistent& dest, TPersistent& source)
{
    auto ruledOut = [](const TPropInfo& at, TPersistent& object) { return !at.NeverStored && at.StoredIf && !at.StoredIf(object); };
    return ruledOut(info, dest) && ruledOut(entry, source);
}

// What a part's own Assign leaves out, taken as a reader takes it: only values that still differ
// are set, so the part's own copy stays as it made it. Linked components are not followed.
void TakeMissedValues(TPersistent& dest, TPersistent& source, int depth = 0)
{
    if (depth > 8 || &dest == &source || dynamic_cast<TComponent*>(&source)) return;  // no owned part goes this deep
    if (auto* from = dynamic_cast<TCollection*>(&source)) {
        auto* to = dynamic_cast<TCollection*>(&dest);
        if (!to || to->Count() != from->Count()) return;
        for (int i = 0; i < to->Count(); ++i) TakeMissedValues(*to->Items(i), *from->Items(i), depth + 1);
        return;
    }
    ForSharedProperties(dest, source, {}, [&](const TPropInfo& info, const TPropInfo& entry) {
        // What a part never writes is its view of what its owner copies itself.
        if (info.NeverStored || NeitherWritesNow(info, entry, dest, source)) return;
        switch (info.Kind) {
        case TPropKind::Object:
        case TPropKind::Collection: {
            auto* from = dynamic_cast<TPersistent*>(entry.Object(source, false));
            auto* to = from ? dynamic_cast<TPersistent*>(info.Object(dest, true)) : nullptr;
            if (to) TakeMissedValues(*to, *from, depth + 1);
            return;
        }
        case TPropKind::Strings:
        case TPropKind::Event:
        case TPropKind::Component: return;
        default:
            if (!entry.Get || !info.Get || !info.Set) return;
            if (TVariant value = entry.Get(source); !(info.Get(dest) == value)) info.Set(dest, value);
        }
    });
}

}  // namespace

bool TableCopies(const TPersistent& dest, const TPersistent& source, const char* name)
{
    const TPropInfo* info = dest.ClassType().FindProperty(name);
    return info && !info->ViewOfState && !SameIdent(info->Name, "Name") && info == source.ClassType().FindProperty(name);
}

void AssignPublishedPropertiesExcept(TPersistent& dest, TPersistent& source, std::initializer_list<const char*> skip)
{
    ForSharedProperties(dest, source, skip, [&](const TPropInfo& info, const TPropInfo& from) {
        if (!TPropertyCopyWatch::Took(dest, source, info)) CopyProperty(dest, source, info, from);
    });
}

namespace {
// Two entries carry one value: one property declared again, or a property that each class of a
// family declares for a field they share, which has one kind and one type of value in both.
bool CarryOneValue(const TPropInfo& a, const TPropInfo& b)
{
    if (&a.FirstDeclaration() == &b.FirstDeclaration()) return true;
    if (a.Kind != b.Kind || a.Enum != b.Enum || !a.ClassOf != !b.ClassOf) return false;
    return !a.ClassOf || &a.ClassOf() == &b.ClassOf();
}
}  // namespace

void AssignPublishedNamed(TPersistent& dest, const TPersistent& source, std::initializer_list<const char*> names,
                          const char* listFile, int listLine)
{
    const TNamedList list{listFile, listLine};
    auto& from = const_cast<TPersistent&>(source);
    for (const char* name : names) {
        const TPropInfo* info = dest.ClassType().FindProperty(name);
        const TPropInfo* entry = source.ClassType().FindProperty(name);
        TNamedCopyResult result = TNamedCopyResult::Copied;
        if (!info || !entry)
            result = TNamedCopyResult::NotPublished;
        else if (!CarryOneValue(*info, *entry))
            result = TNamedCopyResult::PublishedUnlike;
        else if (!TPropertyCopyWatch::Took(dest, from, *info))
            CopyProperty(dest, from, *info, *entry);
        TNamedCopyWatch::Tell(dest, source, name, result, list);
    }
}

void AssignPublishedSettingsExcept(TPersistent& dest, TPersistent& source, std::initializer_list<const char*> skip)
{
    ForSharedProperties(dest, source, skip, [&](const TPropInfo& info, const TPropInfo& from) {
        if (info.Kind == TPropKind::Event || info.Kind == TPropKind::Component || info.OfTheControl) return;
        if (!TPropertyCopyWatch::Took(dest, source, info)) CopyProperty(dest, source, info, from);
    });
}

void AssignPublishedPropertiesAsRead(TComponent& dest, TPersistent& source, std::initializer_list<const char*> skip)
{
    if (dest.HasState(csLoading)) return AssignPublishedPropertiesExcept(dest, source, skip);
    // Loading but not reading: no stream follows with the parts a reader would take from it.
    const TScopeGuard done([&] { dest.SetStateFlags(csLoading, false); });
    ForSharedProperties(dest, source, skip, [&](const TPropInfo& info, const TPropInfo& entry) {
        // A part no file holds a reader never sets: such a part is one of another's (a gauge's
        // red line is one of its ranges), and reading it may make that one.
        if (info.NeverStored && info.Kind == TPropKind::Object) return;
        const bool part = info.Kind == TPropKind::Object || info.Kind == TPropKind::Collection;
        if (!part && NeitherWritesNow(info, entry, dest, source)) return;
        if (TPropertyCopyWatch::Took(dest, source, info)) return;
        // A link to another component is set as a user sets it: what the link brings along
        // (a copy of the linked series, say) a reader makes from the file's own parts.
        dest.SetStateFlags(csLoading, info.Kind != TPropKind::Component);
        CopyProperty(dest, source, info, entry, true);
        // A part's own Assign may list fewer values than the part publishes.
        auto* from = part ? dynamic_cast<TPersistent*>(entry.Object(source, false)) : nullptr;
        if (auto* to = from ? dynamic_cast<TPersistent*>(info.Object(dest, false)) : nullptr) TakeMissedValues(*to, *from);
    });
}

// ---------------------------------------------------------------- TComponent

TComponent* AsComponentOwner(TPersistent* owner)
{
    // The class information tells as surely as a dynamic_cast, for less (the reader creates
    // every component through here).
    return owner && owner->InheritsFrom(TComponent::StaticClass()) ? static_cast<TComponent*>(owner) : nullptr;
}

TComponent::TComponent(TComponent* owner)
{
    if (owner) owner->InsertComponent(this);
}

void TComponent::DeclareProperties(TPropertyDeclarer<TComponent>& p)
{
    p.String("Name", &TComponent::Name, &TComponent::SetName).NotStored();
    p.Int64("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TPersistent* TComponent::GetOwner() const
{
    return owner_;
}

void TComponent::Destroying()
{
    if (state_ & csDestroying) return;
    state_ |= csDestroying;
    for (TComponent* component : components_) component->Destroying();
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // Only components that others watch need the notification round; the rest go quietly.
        if (!(last->state_ & csFreeNotification)) Remove(last);
        last->Free();
    }
}

namespace {

// Per byte: 1 starts an identifier word (letter, '_'), 2 continues one (digit).
struct TIdentChars {
    unsigned char kind[256] = {};
    constexpr TIdentChars()
    {
        for (int c = 'A'; c <= 'Z'; ++c) kind[c] = kind[c + 32] = 1;
        kind[static_cast<unsigned char>('_')] = 1;
        for (int c = '0'; c <= '9'; ++c) kind[c] = 2;
    }
};
constexpr TIdentChars kIdentChars;

}  // namespace

bool IsValidIdent(const std::string& text, bool allowDots)
{
    if (text.empty()) return false;
    bool wordStart = true;
    for (char ch : text) {
        const unsigned char kind = kIdentChars.kind[static_cast<unsigned char>(ch)];
        if (kind == 1 || (kind == 2 && !wordStart)) {
            wordStart = false;
            continue;
        }
        if (ch == '.' && allowDots && !wordStart) {
            wordStart = true;
            continue;
        }
        return false;
    }
    return !wordStart;
}

void TComponent::ValidateRename(TComponent* component, const std::string& currentName, const std::string& newName) const
{
    if (component && !newName.empty() && !SameIdent(currentName, newName)) {
        TComponent* existing = FindComponent(newName);
        if (existing && existing != component) throw EComponentError("A component named " + newName + " already exists");
    }
}

void TComponent::SetName(const std::string& name)
{
    if (name_ == name) return;
    if (!name.empty() && !IsValidIdent(name)) throw EComponentError("'" + name + "' is not a valid component name");
    if (owner_) {
        owner_->ValidateRename(this, name_, name);
        owner_->UnindexName(this);
    }
    name_ = name;
    if (owner_) owner_->IndexName(this, name_);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!owner_) return -1;
    const auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetComponentIndex(int index)
{
    if (!owner_) return;
    auto& list = owner_->components_;
    int current = ComponentIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (current < 0 || current == index) return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, this);
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    return byName_.Find(name);
}

void TComponent::IndexName(TComponent* component, const std::string&)
{
    byName_.Add(component);
}

void TComponent::UnindexName(TComponent* component)
{
    byName_.Remove(component);
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->owner_ == this) return;
    ValidateRename(component, std::string(), component->name_);
    if (component->owner_) component->owner_->RemoveComponent(component);
    Insert(component);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->owner_ != this) return;
    Notification(component, TOperation::opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    components_.push_back(component);
    component->owner_ = this;
    IndexName(component, component->name_);
}

void TComponent::Remove(TComponent* component)
{
    UnindexName(component);
    if (!components_.empty() && components_.back() == component) components_.pop_back();
    else components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this) return;
    state_ |= csFreeNotification;
    component->state_ |= csFreeNotification;
    if (freeNotifies_.Add(component)) component->freeNotifies_.Add(this);
}

void TComponent::RemoveNotification(TComponent* component)
{
    freeNotifies_.Remove(component);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component) return;
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation != TOperation::opRemove || !component) return;
    RemoveFreeNotification(component);
    // Removals reach everything this component owns (insertions only the owner, so that
    // filling an owner with many components stays linear). An owner freeing all it holds
    // tells only itself: the others go too, and any that watch asked to hear, so freeing
    // stays linear; so does an owner dropping what a failed read made. Iterate by index from
    // the end: a handler may free components of this owner.
    if (state_ & (csDestroying | csDroppingRead)) return;
    for (std::size_t i = components_.size(); i-- > 0;) {
        if (i >= components_.size()) continue;
        components_[i]->Notification(component, operation);
    }
}

void TComponent::Loaded()
{
    state_ &= ~csLoading;
}

void TComponent::SetStateFlags(unsigned flags, bool on)
{
    state_ = on ? (state_ | flags) : (state_ & ~flags);
}

void TComponent::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    if (root != this) return;
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->HasParent()) proc(components_[i]);
}

void TComponent::ReadState(TReader& reader)
{
    reader.ReadData(this);
}

void TComponent::WriteState(TWriter& writer)
{
    writer.WriteData(this);
}

std::string UniqueComponentName(const TComponent* owner, const std::string& base)
{
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!owner || !owner->FindComponent(name)) return name;
    }
}

std::string TFreeNames::Next(const std::string& base)
{
    long long& n = next_.try_emplace(UpperIdent(base), 1).first->second;
    for (;; ++n) {
        std::string name = base + std::to_string(n);
        if (!taken_(name)) {
            ++n;
            return name;
        }
    }
}
