/*
 * Turns a tree of components into the binary stream form: a signature, then for each component its
 * class name, name, changed properties and children. Writes gather in a buffer that
 * WriteRootComponent empties at the end. WriteComponent passes the writer to the component's
 * WriteState, while WriteData lays out one component and comes back to WriteComponent for its
 * children. A property is left out when it holds its declared default and a newly made object of
 * the same class, kept in a cache shared by all writers, holds that value too. PropPath carries
 * the dotted prefix of nested objects, and Root must be set before references and event handlers
 * can be named.
 */
#include "platform/core/ComponentWriter.h"

#include <QString>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StreamWindow.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"

// A size of zero or less becomes 4096, so the buffer always has room to work with.
TWriter::TWriter(TStream& stream, int bufferSize)
    : stream_(stream), bufferSize_(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 4096))
{
    buffer_.reserve(bufferSize_);
}

// Nothing is flushed here: bytes still in the buffer are dropped unless FlushBuffer ran first, as
// WriteRootComponent does at its end.
TWriter::~TWriter() = default;

void TWriter::FlushBuffer()
{
    if (buffer_.empty()) return;
    // The bytes are moved out before the write, so if the stream raises, a later flush does not
    // send them a second time. The swap also gives away the reserved space, which is why it is
    // reserved again below.
    std::string pending;
    pending.swap(buffer_);
    stream_.WriteBuffer(pending.data(), static_cast<std::int64_t>(pending.size()));
    buffer_.reserve(bufferSize_);
}

void TWriter::Write(const void* data, std::int64_t count)
{
    if (count <= 0) return;
    // Counts bytes accepted, whether they are still buffered or already in the stream. Code that
    // writes to stream_ directly has to add its own share.
    written_ += count;
    auto n = static_cast<std::size_t>(count);
    // With a size of 4096 and 4000 bytes held, 200 more flush the 4000 and are then buffered; 5000
    // more flush and go straight to the stream. The flush has to come first in both cases to keep
    // the bytes in order.
    if (buffer_.size() + n > bufferSize_) {
        FlushBuffer();
        if (n >= bufferSize_) {
            stream_.WriteBuffer(data, count);
            return;
        }
    }
    buffer_.append(static_cast<const char*>(data), n);
}

void TWriter::WriteValue(TValueType value)
{
    auto byte = static_cast<std::uint8_t>(value);
    Write(&byte, 1);
}

namespace {

template <class T>
void WriteLE(TWriter& writer, T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // the platform is little-endian
    writer.Write(bytes, sizeof(T));
}

// A newly made instance per class, made on first need and kept for the program's life: what a
// reader's new object holds before it reads anything. Never shown, never changed by the writer
// except for parts made on first use, which a reader would make alike.
TPersistent* PrototypeOf(const TClassInfo& info)
{
    // Recursive, so that a constructor which itself comes back here on the same thread does not
    // deadlock.
    static std::recursive_mutex lock;
    static auto* made = new std::unordered_map<const TClassInfo*, TPersistent*>();
    const std::lock_guard guard(lock);
    auto [at, inserted] = made->try_emplace(&info, nullptr);
    // Abstract classes, collection items and classes whose constructor raises keep the null entry.
    // They are not tried again, and their properties are then judged by declared defaults alone.
    if (inserted && !info.IsAbstract() && !info.InheritsFrom(TCollectionItem::StaticClass())) {
        try {
            at->second = info.Create(nullptr);
        } catch (const Exception&) {
            at->second = nullptr;
        }
    }
    return at->second;
}

// A new item of the collection's class as a reader adds it, kept per item class. It is made in
// the collection of another new owner of the fresh one's class: adding an item may switch the
// owner (a contour's levels stop being automatic), and the fresh object must stay as made.
TPersistent* ItemPrototypeOf(const TPersistent& freshOwner, const TPropInfo& info, const TCollection& freshCollection)
{
    static std::recursive_mutex lock;
    static auto* made = new std::unordered_map<const TClassInfo*, TPersistent*>();
    static auto* spares = new std::vector<TPersistent*>();
    const std::lock_guard guard(lock);
    auto [at, inserted] = made->try_emplace(&freshCollection.ItemClass(), nullptr);
    const TClassInfo& ownerClass = freshOwner.ClassType();
    if (inserted && !ownerClass.IsAbstract() && !ownerClass.InheritsFrom(TCollectionItem::StaticClass())) {
        try {
            TPersistent* spare = ownerClass.Create(nullptr);
            spares->push_back(spare);  // kept as long as its item
            auto* collection = spare ? dynamic_cast<TCollection*>(info.Object(*spare, true)) : nullptr;
            // The spare's collection must hold the same item class as the fresh one, or the item
            // would be compared with the wrong properties; the entry then stays null.
            if (collection && &collection->ItemClass() == &freshCollection.ItemClass()) {
                TCollectionItem* item = collection->Add();
                // Detached from the spare's collection, so the kept item stands alone while it
                // serves for comparison.
                item->SetCollection(nullptr);
                at->second = item;
            }
        } catch (const Exception&) {
            at->second = nullptr;
        }
    }
    return at->second;
}

// The part of a fresh object that the property holds, made as a reader would make it.
TPersistent* FreshPart(TPersistent* fresh, const TPropInfo& info)
{
    // Null in, or a part that cannot be made, gives null, which callers take as having nothing to
    // compare with.
    if (!fresh) return nullptr;
    try {
        return dynamic_cast<TPersistent*>(info.Make ? info.Make(*fresh, true) : info.Object(*fresh, true));
    } catch (const Exception&) {
        return nullptr;
    }
}

// The fresh object only when it is of the instance's class.
TPersistent* Alike(TPersistent* instance, TPersistent* fresh)
{
    // An exact class match is needed, not just a common ancestor, because the same property
    // accessors are then run on both objects.
    return fresh && instance && &fresh->ClassType() == &instance->ClassType() ? fresh : nullptr;
}

// A per-instance default that the instance's owner set apart from a new object's is what
// that owner gives it anew when the file is read; any other default is what a reader's new
// object holds only if the new object says so.
bool SameAsFresh(TPersistent& instance, const TPropInfo& info, TPersistent* fresh)
{
    // True means the property may be left out. Without a fresh object the declared default decides
    // alone, and component references are not compared at all.
    if (!fresh || info.Kind == TPropKind::Component) return true;
    try {
        // If the instance's default is 7 and the fresh object's is 5, the owner is taken to set
        // the 7 again on reading, so the values are not compared.
        if (info.DefaultOf && !(info.DefaultOf(instance) == info.DefaultOf(*fresh))) return true;
        return info.Get(instance) == info.Get(*fresh);
    } catch (const Exception&) {
        // A getter that raises leaves the decision to the declared default.
        return true;
    }
}

int CountOf(const TObject* list)
{
    // A null list, or one of another type, counts as empty.
    if (auto* collection = dynamic_cast<const TCollection*>(list)) return collection->Count();
    if (auto* strings = dynamic_cast<const TStringList*>(list)) return strings->Count();
    return 0;
}

bool IsAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

void TWriter::WriteInteger(std::int64_t value)
{
    // Picks the narrowest type that holds the value: 127 takes one byte, 128 takes two and 40000
    // takes four, each after its type byte.
    if (value >= INT8_MIN && value <= INT8_MAX) {
        WriteValue(vaInt8);
        WriteLE(*this, static_cast<std::int8_t>(value));
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        WriteValue(vaInt16);
        WriteLE(*this, static_cast<std::int16_t>(value));
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteValue(vaInt32);
        WriteLE(*this, static_cast<std::int32_t>(value));
    } else {
        WriteValue(vaInt64);
        WriteLE(*this, value);
    }
}

void TWriter::WriteFloat(double value)
{
    WriteValue(vaExtended);
    unsigned char bytes[10];
    DoubleToExtended(value, bytes);
    Write(bytes, 10);
}

void TWriter::WriteDouble(double value)
{
    WriteValue(vaDouble);
    WriteLE(*this, value);
}

void TWriter::WriteSingle(float value)
{
    WriteValue(vaSingle);
    WriteLE(*this, value);
}

void TWriter::WriteCurrency(std::int64_t valueTimes10000)
{
    WriteValue(vaCurrency);
    WriteLE(*this, valueTimes10000);
}

void TWriter::WriteDate(double value)
{
    WriteValue(vaDate);
    WriteLE(*this, value);
}

void TWriter::WriteString(const std::string& utf8)
{
    std::string bytes = utf8;
    // Plain ASCII skips the code page conversion. Other text is converted there and back, and only
    // an exact match may be stored as code page bytes.
    if (!IsAscii(utf8)) {
        bytes = Utf8ToAnsi(utf8);
        if (AnsiToUtf8(bytes) != utf8) {  // not all of it fits the code page: UTF-16
            QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
            WriteValue(vaWString);
            // The length counts UTF-16 units, not characters: one outside the basic plane counts
            // as two.
            WriteLE(*this, static_cast<std::int32_t>(text.size()));
            for (QChar c : text) WriteLE(*this, static_cast<std::uint16_t>(c.unicode()));
            return;
        }
    }
    // The short form has a one-byte length, so 255 bytes still fit and 256 need the long form with
    // its four-byte length.
    if (bytes.size() <= 255) {
        WriteValue(vaString);
        WriteStr(bytes);
        return;
    }
    WriteValue(vaLString);
    WriteLE(*this, static_cast<std::int32_t>(bytes.size()));
    Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TWriter::WriteStr(const std::string& shortString)
{
    // Writes no type byte, since names and set elements follow a marker or stand in a fixed place.
    // The length must fit in one byte, and cutting a longer name would change what it refers to.
    if (shortString.size() > 255) throw EWriteError("Name too long for the stream: " + shortString.substr(0, 40) + "...");
    auto length = static_cast<std::uint8_t>(shortString.size());
    Write(&length, 1);
    Write(shortString.data(), length);
}

void TWriter::WriteIdent(const std::string& ident)
{
    // These three words have value types of their own and carry no name after them.
    if (SameIdent(ident, "nil")) return WriteValue(vaNil);
    if (SameIdent(ident, "False")) return WriteValue(vaFalse);
    if (SameIdent(ident, "True")) return WriteValue(vaTrue);
    WriteValue(vaIdent);
    WriteStr(ident);
}

void TWriter::WriteBinary(const void* data, std::int64_t count)
{
    if (count > INT32_MAX) throw EWriteError("Binary value too large for the stream");
    WriteValue(vaBinary);
    WriteLE(*this, static_cast<std::int32_t>(count));
    Write(data, count);
}

void TWriter::WritePropName(const std::string& name)
{
    // The 255-byte limit of WriteStr applies to the whole dotted path, not just the last name.
    WriteStr(PropPath + name);
}

// ---------------------------------------------------------------- components

void TWriter::WriteRootComponent(TComponent* component)
{
    // Comes first because reference names, event handlers and the listing of children all depend
    // on the root.
    SetRoot(component);
    WriteSignature();
    WriteComponent(component);
    FlushBuffer();
}

void TWriter::WriteSignature()
{
    Write(kFilerSignature, 4);
}

void TWriter::WriteComponent(TComponent* component)
{
    if (++depth_ > kMaxStreamDepth) {
        // Taken back by hand, because the guard that normally lowers the depth does not exist yet
        // at this point.
        --depth_;
        throw EWriteError("Components nested too deeply to write");
    }
    component->SetStateFlags(csWriting, true);
    const TScopeGuard restore([&] {
        component->SetStateFlags(csWriting, false);
        --depth_;
    });
    component->WriteState(*this);
}

void TWriter::WriteData(TComponent* component)
{
    if (component->HasState(csInline)) {
        // The flags byte stands where the length of the class name would otherwise be; its four
        // high bits set it apart from an ordinary length.
        std::uint8_t flags = 0xF0 | ffInline;
        Write(&flags, 1);
    }
    WriteStr(component->ClassName());
    WriteStr(component->Name());
    WritePropertiesLike(component, PrototypeOf(component->ClassType()));
    // Ends the property list. The end after the children closes their list, and both are written
    // even when the lists are empty.
    WriteListEnd();
    component->GetChildren([this](TComponent* child) { WriteComponent(child); }, Root() ? Root() : component);
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance)
{
    WritePropertiesLike(instance, nullptr);
}

void TWriter::WritePropertiesLike(TPersistent* instance, TPersistent* fresh)
{
    // A fresh object of another class is dropped here, which makes every property below fall back
    // on declared defaults.
    fresh = Alike(instance, fresh);
    for (const TPropInfo* info : instance->ClassType().Properties())
        if (info->IsStored(*instance)) WriteProperty(instance, *info, fresh);
    instance->DefineProperties(*this);
}

void TWriter::WriteNestedObject(TPersistent* object, const std::string& name, TPersistent* fresh)
{
    // A nested object has no value of its own; its properties are written flat under a longer
    // name. Inside "Title.", an object Font gives "Title.Font.Size". The guard puts the old prefix
    // back even if a write raises.
    std::string saved = PropPath;
    PropPath += name + ".";
    const TScopeGuard restore([&] { PropPath = saved; });
    WritePropertiesLike(object, fresh);
}

void TWriter::WriteCollection(TCollection* collection)
{
    WriteCollectionLike(collection, nullptr);
}

void TWriter::WriteCollectionLike(TCollection* collection, TPersistent* freshItem)
{
    WriteValue(vaCollection);
    std::string saved = PropPath;
    // Names inside an item are relative to that item: for a collection under "Legend." an item's
    // Text is written as "Text", not "Legend.Text".
    PropPath.clear();
    {
        const TScopeGuard restore([&] { PropPath = saved; });
        for (int i = 0; i < collection->Count(); ++i) {
            WriteListBegin();
            WritePropertiesLike(collection->Items(i), freshItem);
            WriteListEnd();
        }
    }
    WriteListEnd();
}

std::string TWriter::ReferenceName(const TComponent* target) const
{
    if (!target || target->Name().empty()) return {};
    // The root itself and what it owns go by their bare name. Anything else needs a named owner
    // and becomes "Owner.Name", one level deep. An empty result tells the caller to write nothing.
    if (target == Root() || target->Owner() == Root()) return target->Name();
    const TComponent* owner = target->Owner();
    if (!owner || owner->Name().empty()) return {};
    return owner->Name() + "." + target->Name();
}

bool TWriter::WriteMethodName(TPersistent* instance, const TPropInfo& info)
{
    TMethod method = info.GetMethod(*instance);
    if (!method.Assigned() || !Root()) return false;
    // Finds the handler's name by binding each published method to the root and comparing. The
    // property name is written only after a match, so a handler without one leaves no half-written
    // property.
    for (const TPublishedMethod& published : Root()->ClassType().Methods()) {
        if (!(published.Bind(*Root()) == method)) continue;
        WritePropName(info.Name);
        WriteValue(vaIdent);
        WriteStr(published.Name);
        return true;
    }
    return false;
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo& info, TPersistent* fresh)
{
    switch (info.Kind) {
    case TPropKind::Object:
    case TPropKind::Collection: {
        auto* object = dynamic_cast<TPersistent*>(info.Object(*instance, false));
        TPersistent* freshObject = FreshPart(fresh, info);
        if (auto* collection = dynamic_cast<TCollection*>(object)) {
            // An emptied collection is written when a new object's is not empty: reading it
            // empties the constructor's items.
            const bool emptied = CountOf(freshObject) > 0;
            // An empty collection is skipped unless the fresh object's has items to clear, or it
            // is a Collection property with its own stored condition.
            if (collection->Count() == 0 && !emptied && !(info.Kind == TPropKind::Collection && info.StoredIf)) return;
            auto* freshCollection = dynamic_cast<TCollection*>(Alike(collection, freshObject));
            WritePropName(info.Name);
            WriteCollectionLike(collection, freshCollection ? ItemPrototypeOf(*fresh, info, *freshCollection) : nullptr);
        } else if (info.Kind == TPropKind::Object && object && !dynamic_cast<TComponent*>(object)) {
            WriteNestedObject(object, info.Name, freshObject);
        }
        return;
    }
    case TPropKind::Strings: {
        auto* list = static_cast<TStringList*>(info.Object(*instance, false));
        // An empty list is still written when a new object's list has lines; otherwise reading
        // would leave those lines in place.
        if (!list || (list->Count() == 0 && CountOf(FreshPart(fresh, info)) == 0)) return;
        WritePropName(info.Name + ".Strings");
        WriteListBegin();
        for (int i = 0; i < list->Count(); ++i) WriteString(list->Strings(i));
        WriteListEnd();
        return;
    }
    case TPropKind::Event: WriteMethodName(instance, info); return;
    default: break;
    }
    // Both tests must agree. If the declared default is 0 but the constructor sets 5, an instance
    // holding 0 is written, since a reader's new object would otherwise keep the 5.
    if (info.IsDefault(*instance) && SameAsFresh(*instance, info, fresh)) return;
    TVariant value = info.Get(*instance);
    if (info.Kind == TPropKind::Component) {
        std::string reference = ReferenceName(dynamic_cast<TComponent*>(value.AsObject()));
        // A reference that is nil or cannot be named is left out, before any property name has
        // been written.
        if (reference.empty()) return;
        WritePropName(info.Name);
        WriteValue(vaIdent);
        WriteStr(reference);
        return;
    }
    WritePropName(info.Name);
    switch (info.Kind) {
    case TPropKind::Boolean: WriteBoolean(value.AsBoolean()); break;
    case TPropKind::Integer:
    case TPropKind::Int64: WriteInteger(value.AsInteger()); break;
    case TPropKind::Float: WriteFloat(value.AsFloat()); break;
    case TPropKind::String: WriteString(value.AsString()); break;
    case TPropKind::Enumeration: WriteValue(vaIdent); WriteStr(value.AsString()); break;
    case TPropKind::Set: {
        WriteValue(vaSet);
        auto mask = static_cast<std::uint64_t>(value.AsInteger());
        // Writes the name of each set bit, so mask 5 gives the names at 0 and 2, and an empty name
        // ends the list. The bound of 64 keeps the shift within the mask's width.
        for (int i = 0; i < info.Enum->Count() && i < 64; ++i)
            if (mask & (std::uint64_t{1} << i)) WriteStr(info.Enum->Name(i));
        WriteStr("");
        break;
    }
    case TPropKind::Color: {
        std::string ident;
        auto color = static_cast<TColor>(value.AsInteger());
        if (ColorToIdent(color, ident)) {
            WriteValue(vaIdent);
            WriteStr(ident);
        } else {
            WriteInteger(color);
        }
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------- defined properties

void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& writeData, bool hasData)
{
    // The callback has to write the value itself, type byte included, because only the name goes
    // out here.
    if (!hasData || !writeData) return;
    WritePropName(name);
    writeData(*this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& writeData, bool hasData)
{
    if (!hasData || !writeData) return;
    // The bytes go straight to the stream behind a length that is filled in after them: a
    // large value (a series' points) is not gathered in memory first.
    WritePropName(name);
    WriteValue(vaBinary);
    // Must come before the position is read: buffered bytes, the property name among them, would
    // otherwise land after the data and the length would go to the wrong place.
    FlushBuffer();
    const std::int64_t lengthAt = stream_.Position();
    const std::int32_t unknown = 0;
    stream_.WriteBuffer(&unknown, 4);
    TStreamWindow data(stream_, lengthAt + 4);
    writeData(data);
    data.Flush();
    if (data.Size() > INT32_MAX) throw EWriteError("Binary value too large for the stream");
    const auto length = static_cast<std::uint32_t>(data.Size());
    // Low byte first: a length of 300 is written as 44, 1, 0, 0.
    const unsigned char bytes[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                    static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    stream_.SetPosition(lengthAt);
    stream_.WriteBuffer(bytes, 4);
    // Returns to the end of the data so that later writes follow it. The stream must therefore
    // allow its position to be set.
    stream_.SetPosition(lengthAt + 4 + length);
    // The length and data went around Write, so they are added to the count here.
    written_ += 4 + std::int64_t{length};
}

void WriteComponentToStream(TStream& stream, TComponent* component)
{
    TWriter writer(stream);
    // Also flushes, so everything is in the stream before the local writer goes away.
    writer.WriteRootComponent(component);
}
