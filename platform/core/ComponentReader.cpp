/*
 * Reads a component tree from a binary stream in three phases. ReadRootComponent first walks the
 * tree depth first: for a component, ReadData takes a list of named properties and then a list of
 * children, for which it recurses through ReadComponent. References to other components are only
 * recorded during that walk. ResolveFixups sets them once the tree exists, and CallLoaded then
 * runs Loaded in reading order. Bytes come from one window, buffer_ between bufPos_ and bufEnd_,
 * with streamLeft_ counting what lies behind it. Problems a handler may accept go through Error.
 * When one is accepted, the value or component concerned must still be consumed to its last byte.
 */
#include "platform/core/ComponentReader.h"

#include <QString>
#include <typeinfo>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/ClassRegistry.h"
#include "platform/core/CodePage.h"
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StreamWindow.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"

// Finds the component named before the first dot of a reference when that name is not the root's.
// It may stay empty; such references are then left unset.
std::function<TComponent*(const std::string& name)> FindGlobalComponent;

namespace {

[[noreturn]] void BadStream(const std::string& detail)
{
    throw EReadError("Invalid stream format: " + detail);
}

// Must match the tags ReadInteger decodes: callers test with this and then rely on ReadInteger not
// to refuse.
bool IsIntegerTag(TValueType t)
{
    return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64;
}

bool IsStringTag(TValueType t)
{
    return t == vaString || t == vaLString || t == vaWString || t == vaUTF8String;
}

// Names and captions are mostly ASCII, which reads the same in every code page: no converter
// is opened for them.
std::string AnsiTextToUtf8(std::string bytes)
{
    // The cast matters where char is signed: byte 0xE9 would compare as -23 and pass for ASCII.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return AnsiToUtf8(bytes);
    return bytes;
}

// Property names are short: a plain loop finds their dots sooner than a library call.
std::size_t FindDot(std::string_view path, std::size_t start)
{
    for (std::size_t i = start; i < path.size(); ++i)
        if (path[i] == '.') return i;
    return std::string_view::npos;
}

// Equal bytes. Property names are short: two overlapping loads compare most of them without a
// library call.
bool SameBytes(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    // memcpy reads from any address, while a cast pointer would need aligned data.
    const auto load8 = [](const char* p) { std::uint64_t v; std::memcpy(&v, p, 8); return v; };
    const auto load4 = [](const char* p) { std::uint32_t v; std::memcpy(&v, p, 4); return v; };
    // For n = 11 the two loads cover bytes 0-7 and 3-10; the overlap leaves no byte uncompared.
    if (n >= 8 && n <= 16)
        return load8(a.data()) == load8(b.data()) && load8(a.data() + n - 8) == load8(b.data() + n - 8);
    // The same with four-byte loads: n = 5 compares bytes 0-3 and 1-4.
    if (n >= 4 && n < 8)
        return load4(a.data()) == load4(b.data()) && load4(a.data() + n - 4) == load4(b.data() + n - 4);
    return std::memcmp(a.data(), b.data(), n) == 0;
}

// Whether ConvertPropValue would hand back the value as it is.
bool AlreadyConverted(TPropKind kind, const TVariant& value)
{
    switch (kind) {
    case TPropKind::Boolean: return value.Type() == TVariant::vtBoolean;
    case TPropKind::Int64: return value.Type() == TVariant::vtInteger;
    case TPropKind::Integer: {
        // Integers of both widths travel as a 64-bit variant, so the range is tested here; a value
        // outside 32 bits is left to ConvertPropValue.
        if (value.Type() != TVariant::vtInteger) return false;
        const long long v = value.AsInteger();
        return v >= INT32_MIN && v <= INT32_MAX;
    }
    case TPropKind::Float: return value.Type() == TVariant::vtFloat;
    case TPropKind::String: return value.Type() == TVariant::vtString;
    default: return false;
    }
}

// A set of pointers in one open table: the components still there once setters have run (a
// setter may free one), asked about every component read.
class TPointerSet {
public:
    void Assign(const std::vector<TComponent*>& items, TComponent* extra)
    {
        // The size is a power of two so that a mask can replace the remainder, and at least twice
        // the entries: 10 items plus the extra one need 22 slots and get 32. The empty slots are
        // what ends the probe loops below.
        std::size_t size = 16;
        while (size < (items.size() + 1) * 2) size *= 2;
        slots_.assign(size, nullptr);
        for (TComponent* item : items) Insert(item);
        Insert(extra);
    }
    // Compares addresses and never follows the pointer, so it may be asked about a component that
    // has been freed.
    bool Contains(const TComponent* item) const
    {
        // Before the first Assign the table is empty and size() - 1 would wrap round.
        if (!item || slots_.empty()) return false;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Home(item) & mask; slots_[i]; i = (i + 1) & mask)
            if (slots_[i] == item) return true;
        return false;
    }

private:
    static std::size_t Home(const TComponent* item)
    {
        // The low four bits of heap addresses hardly differ and are dropped. The multiplication
        // spreads the rest upwards, and the last shift brings those mixed bits down to where the
        // mask takes them.
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(item) >> 4) * 0x9E3779B97F4A7C15ull >> 20);
    }
    void Insert(TComponent* item)
    {
        if (!item) return;
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Home(item) & mask;
        // Linear probing. An item met again is stored once, as happens when the extra one is also
        // in the list.
        for (; slots_[i]; i = (i + 1) & mask)
            if (slots_[i] == item) return;
        slots_[i] = item;
    }
    std::vector<TComponent*> slots_;
};

}  // namespace

// Chooses between two modes that last for the reader's life: borrowed_, where buffer_ points into
// the memory stream's own bytes, and buffered, where Fill copies pieces into storage_. The typeid
// test is exact because a class derived from TMemoryStream may read differently.
TReader::TReader(TStream& stream, int bufferSize) : stream_(stream)
{
    // A memory stream is read where its bytes stand, without copying them into a buffer first.
    if (auto* memory = typeid(stream) == typeid(TMemoryStream) ? static_cast<TMemoryStream*>(&stream) : nullptr) {
        // The bytes are not copied, so the stream must neither change its contents nor go while
        // this reader is in use.
        const std::string& bytes = memory->Bytes();
        borrowed_ = true;
        buffer_ = bytes.data();
        bufCap_ = bufEnd_ = bytes.size();
        // A position outside the data is pulled to its edge; otherwise bufEnd_ - bufPos_ would
        // wrap to a huge count.
        bufPos_ = static_cast<std::size_t>(std::clamp<std::int64_t>(stream.Position(), 0, memory->Size()));
        return;
    }
    storage_.resize(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 4096));
    buffer_ = storage_.data();
    bufCap_ = storage_.size();
    // Taken once and counted down from then on. Code that moves the stream itself has to adjust
    // this count too.
    streamLeft_ = std::max<std::int64_t>(0, stream.Size() - stream.Position());
}

TReader::~TReader()
{
    // Give back what was buffered but not used, so data after the component stream can follow.
    if (borrowed_) stream_.Seek(static_cast<std::int64_t>(bufPos_), TSeekOrigin::soBeginning);
    else if (bufEnd_ > bufPos_) stream_.Seek(-static_cast<std::int64_t>(bufEnd_ - bufPos_), TSeekOrigin::soCurrent);
}

// ---------------------------------------------------------------- bytes

void TReader::Fill()
{
    // Overwrites the buffer from its start, so it may be called only when everything in it has
    // been used.
    std::int64_t want = std::min<std::int64_t>(streamLeft_, static_cast<std::int64_t>(bufCap_));
    // A borrowed buffer already holds all there is, so running out of it is the end of the data.
    if (want <= 0 || borrowed_) throw EReadError("Stream read error");
    // A short read is fine: bufEnd_ marks what came, and the next call asks for the rest.
    std::int64_t got = stream_.Read(storage_.data(), want);
    if (got <= 0) throw EReadError("Stream read error");
    streamLeft_ -= got;
    bufPos_ = 0;
    bufEnd_ = static_cast<std::size_t>(got);
}

std::int64_t TReader::BytesLeft() const
{
    return static_cast<std::int64_t>(bufEnd_ - bufPos_) + streamLeft_;
}

// Guards lengths taken from the stream before anyone allocates or skips by them. The bytes left
// are divided instead of multiplying the count, which cannot overflow: 5 two-byte units with 9
// bytes left give 9 / 2 = 4 and are refused. unitSize must not be zero.
void TReader::CheckCount(std::int64_t count, std::int64_t unitSize)
{
    if (count < 0) BadStream("negative length " + std::to_string(count));
    if (count > BytesLeft() / unitSize)
        BadStream("length " + std::to_string(count) + " exceeds the " + std::to_string(BytesLeft()) + " bytes left");
}

void TReader::ReadSlow(void* data, std::int64_t count)
{
    auto* out = static_cast<char*>(data);
    while (count > 0) {
        if (bufPos_ == bufEnd_) {
            // Large blocks go straight from the stream.
            if (count >= static_cast<std::int64_t>(bufCap_)) {
                // Checked before reading, so a block that runs past the end fails without a
                // partial read.
                if (count > streamLeft_) throw EReadError("Stream read error");
                stream_.ReadBuffer(out, count);
                streamLeft_ -= count;
                return;
            }
            Fill();
        }
        // Takes what is buffered and goes round again: 10 bytes with 4 buffered are copied as 4,
        // then after a Fill as 6.
        std::size_t n = std::min<std::size_t>(bufEnd_ - bufPos_, static_cast<std::size_t>(count));
        std::memcpy(out, buffer_ + bufPos_, n);
        bufPos_ += n;
        out += n;
        count -= static_cast<std::int64_t>(n);
    }
}

void TReader::SkipBytes(std::int64_t count)
{
    // The whole count is checked before anything moves, so the seek below cannot pass the end of
    // the data.
    CheckCount(count);
    while (count > 0) {
        if (bufPos_ == bufEnd_) {
            // The buffer is used up here, so the stream stands exactly at the next unread byte and
            // can seek over the rest.
            stream_.Seek(count, TSeekOrigin::soCurrent);
            streamLeft_ -= count;
            return;
        }
        std::size_t n = std::min<std::size_t>(bufEnd_ - bufPos_, static_cast<std::size_t>(count));
        bufPos_ += n;
        count -= static_cast<std::int64_t>(n);
    }
}

// Returns a number of units, not bytes. It is checked against the data left, so a made-up length
// is refused before a caller allocates memory for it.
std::int32_t TReader::ReadLength(std::int64_t unitSize)
{
    std::int32_t length = 0;
    Read(&length, 4);
    CheckCount(length, unitSize);
    return length;
}

// Bounds the recursion of nested values and components, which would otherwise be as deep as the
// stream says. Each normal path pairs it with Leave().
void TReader::Enter()
{
    if (++depth_ > kMaxStreamDepth) {
        // The exception skips the pending Leave() calls, so the counter is reset by hand.
        depth_ = 0;
        BadStream("nesting deeper than " + std::to_string(kMaxStreamDepth) + " levels");
    }
}

// ---------------------------------------------------------------- values

void TReader::BadTag(std::uint8_t tag)
{
    BadStream("unknown value tag " + std::to_string(tag));
}

// Consumes the tag even when it is the wrong one; a caller that wants to skip the value instead
// has to peek with NextValue first.
void TReader::CheckValue(TValueType expected)
{
    TValueType tag = ReadValue();
    if (tag != expected)
        BadStream("value tag " + std::to_string(tag) + " where " + std::to_string(expected) + " was expected");
}

std::int64_t TReader::ReadInteger()
{
    switch (ReadValue()) {
    // The signed locals extend the sign: the single byte 0xFF comes back as -1.
    case vaInt8: { std::int8_t v; Read(&v, 1); return v; }
    case vaInt16: { std::int16_t v; Read(&v, 2); return v; }
    case vaInt32: { std::int32_t v; Read(&v, 4); return v; }
    case vaInt64: { std::int64_t v; Read(&v, 8); return v; }
    default: BadStream("integer value expected");
    }
}

bool TReader::ReadBoolean()
{
    TValueType tag = ReadValue();
    if (tag != vaTrue && tag != vaFalse) BadStream("Boolean value expected");
    return tag == vaTrue;
}

double TReader::ReadFloat()
{
    // Only peeked at, because ReadInteger wants to read the tag itself. Whole numbers are accepted
    // wherever a float is.
    TValueType tag = NextValue();
    if (IsIntegerTag(tag)) return static_cast<double>(ReadInteger());
    ReadValue();
    switch (tag) {
    case vaExtended: { unsigned char b[10]; Read(b, 10); return ExtendedToDouble(b); }
    case vaSingle: { float v; Read(&v, 4); return v; }
    // Currency is a whole number of ten-thousandths: 12345 stands for 1.2345.
    case vaCurrency: { std::int64_t v; Read(&v, 8); return static_cast<double>(v) / 10000.0; }
    case vaDate:
    case vaDouble: { double v; Read(&v, 8); return v; }
    default: BadStream("float value expected");
    }
}

// Returns the bytes as they stand, without code page conversion; DecodeString converts those that
// are text. One length byte limits them to 255.
std::string TReader::ReadStr()
{
    std::uint8_t length = ReadByte();
    if (bufEnd_ - bufPos_ >= length) {  // the usual case: the whole text is buffered
        std::string text(buffer_ + bufPos_, length);
        bufPos_ += length;
        return text;
    }
    CheckCount(length);
    std::string text(length, '\0');
    Read(text.data(), length);
    return text;
}

// Consumes the string only on a full match. On false nothing has moved and the caller reads it the
// usual way; false also covers a string that is not wholly buffered.
bool TReader::SkipStrEqualTo(const std::string& expected)
{
    if (bufPos_ == bufEnd_ || expected.empty()) return false;
    const std::size_t length = static_cast<std::uint8_t>(buffer_[bufPos_]);
    // The length byte needs room as well: a 5-byte name takes 6 bytes, so 5 left in the buffer are
    // too few.
    if (length != expected.size() || bufEnd_ - bufPos_ <= length) return false;
    if (std::memcmp(buffer_ + bufPos_ + 1, expected.data(), length) != 0) return false;
    bufPos_ += length + 1;
    return true;
}

// Expects the tag to be consumed already. Whatever the stored form, the result is UTF-8.
std::string TReader::DecodeString(TValueType tag)
{
    switch (tag) {
    case vaString: return AnsiTextToUtf8(ReadStr());
    case vaLString: {
        std::string bytes(static_cast<std::size_t>(ReadLength(1)), '\0');
        Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        return AnsiTextToUtf8(std::move(bytes));
    }
    case vaUTF8String: {
        std::string bytes(static_cast<std::size_t>(ReadLength(1)), '\0');
        Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        return bytes;
    }
    case vaWString: {
        // The stored length counts UTF-16 units: 3 units are 6 bytes, and ReadLength checks for
        // that many.
        std::u16string units(static_cast<std::size_t>(ReadLength(2)), u'\0');
        Read(units.data(), static_cast<std::int64_t>(units.size() * 2));
        return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
    }
    default: BadStream("string value expected");
    }
}

std::string TReader::ReadString()
{
    return DecodeString(ReadValue());
}

// Some identifiers have a tag of their own and no text in the stream; giving their text here lets
// callers treat them all alike.
std::string TReader::ReadIdent()
{
    switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: BadStream("identifier expected");
    }
}

std::string TReader::ReadBinary()
{
    CheckValue(vaBinary);
    std::string bytes(static_cast<std::size_t>(ReadLength(1)), '\0');
    Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

// Has to consume exactly the bytes the matching reader would take, because the next property name
// starts right behind the value. A new tag needs a case here as well as in its reader.
void TReader::SkipValue()
{
    TValueType tag = ReadValue();
    switch (tag) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: return;
    case vaInt8: SkipBytes(1); return;
    case vaInt16: SkipBytes(2); return;
    case vaInt32: case vaSingle: SkipBytes(4); return;
    case vaInt64: case vaCurrency: case vaDate: case vaDouble: SkipBytes(8); return;
    case vaExtended: SkipBytes(10); return;
    case vaString: case vaIdent: SkipBytes(ReadByte()); return;
    case vaBinary: case vaLString: case vaUTF8String: SkipBytes(ReadLength(1)); return;
    // Widened before doubling: a length above 1073741823 would overflow 32 bits.
    case vaWString: SkipBytes(std::int64_t{ReadLength(2)} * 2); return;
    // Member names follow one another until an empty one, whose zero length byte ends the loop.
    case vaSet:
        while (std::uint8_t length = ReadByte()) SkipBytes(length);
        return;
    case vaList:
        Enter();
        while (!EndOfList()) SkipValue();
        ReadListEnd();
        Leave();
        return;
    case vaCollection:
        Enter();
        while (!EndOfList()) {
            if (IsIntegerTag(NextValue())) ReadInteger();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        Leave();
        return;
    }
}

// Identifiers and strings both come back as text, so the caller needs tag to tell them apart.
// Values without a variant form, such as lists and binary data, are skipped and give an empty
// variant, which keeps the stream in step.
TVariant TReader::ReadAnyValue(TValueType& tag)
{
    tag = NextValue();
    if (IsIntegerTag(tag)) return TVariant(static_cast<long long>(ReadInteger()));
    switch (tag) {
    case vaExtended: case vaSingle: case vaCurrency: case vaDate: case vaDouble: return TVariant(ReadFloat());
    case vaFalse: case vaTrue: return TVariant(ReadBoolean());
    case vaIdent: return TVariant(ReadIdent());
    case vaString: case vaLString: case vaWString: case vaUTF8String: return TVariant(ReadString());
    default: SkipValue(); return TVariant();
    }
}

// ---------------------------------------------------------------- components

void TReader::ReadSignature()
{
    char signature[4] = {};
    if (BytesLeft() < 4) BadStream("no signature");
    Read(signature, 4);
    if (std::memcmp(signature, kFilerSignature, 4) != 0) BadStream("the signature TPF0 is missing");
}

// The prefix byte is optional. 0xF1 has the high half set and yields flags 1, while 0x07 is the
// length of the class name that follows: it is left unread and the flags are 0.
std::uint8_t TReader::ReadPrefix()
{
    if (bufPos_ == bufEnd_) Fill();
    auto first = static_cast<std::uint8_t>(buffer_[bufPos_]);
    if ((first & 0xF0) != 0xF0) return 0;
    ++bufPos_;
    std::uint8_t flags = first & 0x0F;
    if (flags & ffChildPos) {
        if (!IsIntegerTag(NextValue())) BadStream("child position expected");
        // The position is consumed but not used; children keep the order in which they are read.
        ReadInteger();
    }
    return flags;
}

// True means carry on. Without a handler the answer is false, so by default the first problem ends
// the read.
bool TReader::Error(const std::string& message)
{
    return OnError ? OnError(*this, message) : false;
}

// Returns only when the handler accepted the problem. valuePending must say whether the value is
// still unread: a wrong answer would leave the value in place or skip the property after it.
void TReader::PropertyProblem(std::string_view path, const std::string& message, bool valuePending)
{
    // Builds the place for the message, such as "Chart1.Axes.ITEM2.Width": component name,
    // collection path, then the name as read.
    std::string where = current_ && !current_->Name().empty() ? current_->Name() + "." : std::string();
    std::string text = "Error reading " + where + readPath_ + std::string(path) + ": " + message;
    if (!Error(text)) throw EReadError(text);
    if (valuePending) SkipValue();
}

// Fills the given root, or creates one from the class name in the stream when root is null; a
// given root is not checked against that name. Components read below it belong to owner, or to the
// root when no owner is given.
TComponent* TReader::ReadRootComponent(TComponent* root, TComponent* owner)
{
    ReadSignature();
    ReadPrefix();
    std::string className = ReadStr();
    std::string name = ReadStr();
    TComponent* createdRoot = nullptr;
    if (!root) {
        TPersistent* instance = FindClass(className).Create(nullptr);
        root = dynamic_cast<TComponent*>(instance);
        if (!root) {
            delete instance;
            throw EReadError("Invalid stream format: " + className + " is not a component class");
        }
        createdRoot = root;
    }
    SetRoot(root);
    owner_ = owner ? owner : root;
    parent_ = root;
    loaded_.assign(1, root);
    // Components already owned come before this index, so CallLoaded starts looking behind them.
    ownerStart_ = owner_->components_.size();
    try {
        root->SetStateFlags(csLoading | csReading, true);
        root->SetName(name);
        root->ReadState(*this);
        // csReading ends with the component's own data, while csLoading stays on until CallLoaded
        // reaches it.
        root->SetStateFlags(csReading, false);
        ChildrenRead();
        // References are set before Loaded runs, so a Loaded override finds them in place.
        ResolveFixups();
        CallLoaded();
    } catch (...) {
        // A root passed in by the caller survives the failure and must not stay marked as loading.
        root->SetStateFlags(csLoading | csReading, false);
        FreeCreated(createdRoot);
        throw;
    }
    // From here the owner holds the components; keeping the pointers would only leave them to go
    // stale.
    created_.clear();
    loaded_.clear();
    return root;
}

// Components freed while the stream was read (a setter may replace one) are left out. Read
// components usually stand in the owner's list in reading order: each is looked for where the
// last one was, and the set of all the owner's components is made only when one is not there.
void TReader::CallLoaded()
{
    const auto& list = owner_->components_;
    std::size_t next = ownerStart_;
    TPointerSet alive;
    // -1 means that no set has been made and the quick path in list order still holds.
    int knownCount = -1;
    for (std::size_t i = 0; i < loaded_.size(); ++i) {
        // Components read long ago are out of the cache by now: ask for those a few ahead.
        if (i + 8 < loaded_.size()) __builtin_prefetch(loaded_[i + 8]);
        TComponent* component = loaded_[i];
        // The root need not stand in the owner's list, so it is not looked for there.
        if (component != Root()) {
            if (knownCount < 0 && next < list.size() && list[next] == component) {
                ++next;
            } else {
                // A Loaded handler may free or add components, so the set is rebuilt when the
                // owner's count differs from the one it was made with.
                if (owner_->ComponentCount() != knownCount) {
                    alive.Assign(list, Root());
                    knownCount = owner_->ComponentCount();
                }
                if (!alive.Contains(component)) continue;
            }
        }
        component->Loaded();
        component->SetStateFlags(csLoading, false);
    }
}

// Undoes a failed read: frees what this reader created and leaves what the owner had before.
void TReader::FreeCreated(TComponent* createdRoot)
{
    std::unordered_set<TComponent*> created(created_.begin(), created_.end());
    created_.clear();
    loaded_.clear();
    // The fixups hold pointers to components about to be freed.
    fixups_.clear();
    auto& list = owner_->components_;
    {
        // Each removal would reach every other component of the owner: a refused file of many
        // components would take time along their square.
        const bool dropping = owner_->ComponentState() & csDroppingRead;
        owner_->SetStateFlags(csDroppingRead, true);
        const TScopeGuard restore([this, dropping] { owner_->SetStateFlags(csDroppingRead, dropping); });
        // Walks the owner's list instead of created_, because a created component may already be
        // gone and only the list tells. Going backwards keeps the lower indexes valid while
        // entries drop out.
        for (std::size_t i = list.size(); i-- > 0;) {
            // One freed component may take others with it. If freeing index 9 leaves 7 entries,
            // index 8 is past the end and is passed over.
            if (i >= list.size() || !created.count(list[i])) continue;
            FreeComponent(list[i]);
        }
    }
    // Comes after the inner block because the created root may itself be owner_: the guard has to
    // restore its flag while it still exists. A root given by the caller arrives here as null.
    FreeComponent(createdRoot);
}

// Calls nest, one per level of the tree, so current_, readPath_ and parent_ are saved and put
// back. The path starts empty because paths are relative to the component being read.
void TReader::ReadData(TComponent* component)
{
    TComponent* savedCurrent = current_;
    std::string savedPath;
    savedPath.swap(readPath_);
    current_ = component;
    KnownOf(*component);  // the class's property order, asked for each property below
    while (!EndOfList()) ReadProperty(component);
    ReadValue();  // the end marker EndOfList saw
    current_ = savedCurrent;
    readPath_.swap(savedPath);
    TComponent* savedParent = parent_;
    // Set only for the child list: CreateChild hands parent_ to the components it makes.
    parent_ = component;
    while (!EndOfList()) ReadComponent();
    ReadValue();
    parent_ = savedParent;
}

// Returns null when a handler accepted that there is nothing to read into; the caller must then
// skip the component's body.
TComponent* TReader::CreateChild(const std::string& className, const std::string& name, std::uint8_t flags)
{
    // An inherited entry changes a component that already exists, so it is looked up by name and
    // never created.
    if (flags & ffInherited) {
        TComponent* existing = owner_->FindComponent(name);
        if (!existing && !Error("Ancestor for '" + name + "' not found")) throw EReadError("Ancestor for '" + name + "' not found");
        return existing;
    }
    // A stream holds runs of one class: the last class found is asked first.
    if (!lastClass_ || className != lastClassName_) {
        // A class that was not found leaves null here and is asked for again next time, even under
        // the same name.
        lastClass_ = GetClass(className);
        lastClassName_ = className;
    }
    const TClassInfo* info = lastClass_;
    // The ancestry test is what makes the static_cast below valid.
    if (!info || !info->InheritsFrom(TComponent::StaticClass()) || info->IsAbstract()) {
        std::string message = "Class " + className + " not found";
        if (!Error(message)) throw EClassNotFound(message);
        return nullptr;
    }
    auto* component = static_cast<TComponent*>(info->Create(owner_));
    // Recorded before anything else can fail, so that FreeCreated finds it.
    created_.push_back(component);
    // A constructor need not pass its owner on. Without ownership the component would be missing
    // from the list that CallLoaded, ResolveFixups and FreeCreated go by.
    if (component->Owner() != owner_) owner_->InsertComponent(component);
    ComponentCreated(component);
    // Set before the name and the parent, so code reacting to those can tell that a stream is
    // being read.
    component->SetStateFlags(csLoading | csReading, true);
    try {
        SetChildName(component, name);
    } catch (const EComponentError& e) {
        // When the handler accepts the name problem, the component stays and its properties are
        // still read.
        if (!Error(e.Message())) throw;
    }
    if (component->HasParent()) component->SetParentComponent(parent_);
    return component;
}

TComponent* TReader::ReadComponent()
{
    Enter();
    std::uint8_t flags = ReadPrefix();
    // A stream holds runs of one class: its name is compared where it stands.
    const bool sameClass = SkipStrEqualTo(lastClassName_);
    const std::string className = sameClass ? std::string() : ReadStr();
    const std::string& classNameRead = sameClass ? lastClassName_ : className;
    std::string name = ReadStr();
    TComponent* component = CreateChild(classNameRead, name, flags);
    if (!component) {
        // The properties and children of a component that was not made are still in the stream and
        // have to be passed over.
        SkipComponentBody();
        Leave();
        return nullptr;
    }
    // One stream may mention an inherited component more than once; it is listed once so that
    // Loaded runs once. New components skip the search.
    bool known = (flags & ffInherited) && std::find(loaded_.begin(), loaded_.end(), component) != loaded_.end();
    if (!known) loaded_.push_back(component);
    component->ReadState(*this);
    component->SetStateFlags(csReading, false);
    Leave();
    return component;
}

// Follows the same layout as ReadComponent and must change together with it.
void TReader::SkipComponent()
{
    Enter();
    ReadPrefix();
    ReadStr();
    ReadStr();
    SkipComponentBody();
    Leave();
}

void TReader::SkipComponentBody()
{
    while (!EndOfList()) {
        ReadStr();
        SkipValue();
    }
    ReadListEnd();
    while (!EndOfList()) SkipComponent();
    ReadListEnd();
}

// ---------------------------------------------------------------- properties

void TReader::ReadProperties(TPersistent* instance)
{
    while (!EndOfList()) ReadProperty(instance);
    ReadListEnd();
}

void TReader::ReadProperty(TPersistent* instance)
{
    // The name is copied out of the buffer, which reading the value may refill. Names are at most
    // 255 bytes: the copy stays on the stack, and a short one is copied in one fixed-size move.
    constexpr std::size_t kQuick = 32;
    // Room for the longest name plus the fixed-size move, which writes 32 bytes however short the
    // name is.
    char text[256 + kQuick];
    const std::size_t length = ReadByte();
    // The name must be wholly buffered, but the 32 bytes moved only have to lie within the
    // buffer's capacity. For a 5-byte name the other 27 are ignored.
    if (length <= kQuick && length <= bufEnd_ - bufPos_ && bufCap_ - bufPos_ >= kQuick) {
        std::memcpy(text, buffer_ + bufPos_, kQuick);
        bufPos_ += length;
    } else {
        CheckCount(static_cast<std::int64_t>(length));
        Read(text, static_cast<std::int64_t>(length));
    }
    const std::string_view path(text, length);
    // Most names are the one this class's last object gave next: no dots to look for then.
    if (const TPropInfo* info = ExpectedProperty(*instance, path)) return ReadPropValue(instance, *info, path);
    // Walks a dotted name one element at a time: "Title.Font.Size" looks up Title, goes on in that
    // object with Font, then stores Size in the object Font gave.
    TPersistent* object = instance;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = FindDot(path, start);
        const std::string_view element = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        const TPropInfo* info = FindPropertyOf(*object, element);
        if (dot == std::string_view::npos) {
            if (info) return ReadPropValue(object, *info, path);
            // A name that is not published may still be one the object declares through
            // DefineProperties. Only the last element gets this chance.
            if (ReadDefinedProperty(object, std::string(element))) return;
            return PropertyProblem(path, "Property " + std::string(element) + " does not exist", true);
        }
        start = dot + 1;
        // A string list may be written as a property of its own: "Lines.Strings" fills the list
        // that Lines holds.
        if (info && info->Kind == TPropKind::Strings && SameIdent(std::string(path.substr(start)), "Strings")) {
            if (NextValue() != vaList) return PropertyProblem(path, "Invalid property value", true);
            ReadStringsValue(static_cast<TStringList*>(info->Object(*object, true)));
            // The list was filled in place and no setter ran, so the object has to be told.
            if (info->Changed) info->Changed(*object);
            return;
        }
        TPersistent* next = nullptr;
        // Only nested objects are stepped into; a path that leads through a component reference is
        // reported as not existing.
        if (info && info->Kind == TPropKind::Object) next = dynamic_cast<TPersistent*>(info->Object(*object, true));
        if (!next) return PropertyProblem(path, "Property " + std::string(element) + " does not exist", true);
        object = next;
    }
}

// Gives the record kept for the object's class: the order in which an earlier object's properties
// came, and the names looked up so far. Objects of one class tend to repeat that order, so the
// next name can be guessed.
TReader::KnownProperties& TReader::KnownOf(const TPersistent& instance)
{
    const TClassInfo& type = instance.ClassType();
    if (&type != lastType_) {
        // The pointer outlives this call, so the map must keep its elements in place when it
        // grows.
        lastKnown_ = &knownProperties_[&type];
        lastType_ = &type;
    }
    KnownProperties& known = *lastKnown_;
    // A different object starts again at the first remembered name. Returning to an earlier object
    // does too, which costs lookups but changes no result.
    if (known.instance != &instance) {
        known.instance = &instance;
        known.next = 0;
    }
    return known;
}

// Null means only that the guess failed. Nothing has advanced, and ReadProperty goes on with the
// full search.
const TPropInfo* TReader::ExpectedProperty(const TPersistent& instance, std::string_view name)
{
    // The component being read was looked up last when ReadData began (it cannot have gone and
    // been replaced since): its class need not be asked again.
    const bool current = &instance == static_cast<const TPersistent*>(current_) && lastKnown_ && lastKnown_->instance == &instance;
    KnownProperties& known = current ? *lastKnown_ : KnownOf(instance);
    if (known.next >= known.order.size()) return nullptr;
    const auto& [expected, info] = known.order[known.next];
    // A name remembered as not published has no info; it takes the long way so that
    // DefineProperties is asked again.
    if (!info || !SameBytes(expected, name)) return nullptr;
    ++known.next;
    return info;
}

const TPropInfo* TReader::FindPropertyOf(const TPersistent& instance, std::string_view name)
{
    KnownProperties& known = KnownOf(instance);
    const TClassInfo& type = instance.ClassType();
    if (known.next < known.order.size() && SameBytes(known.order[known.next].first, name))
        return known.order[known.next++].second;
    const std::string key(name);
    auto found = known.byName.find(key);
    // Names the class does not publish are kept too, with null, so each spelling is searched for
    // once per class.
    if (found == known.byName.end()) found = known.byName.emplace(key, type.FindProperty(key)).first;
    // This object's order replaces the last one's from here on (bounded: a stream of endless
    // made-up names grows only the map above).
    constexpr std::size_t kMostRemembered = 1024;
    // Corrects the guess where it went wrong. With Left, Top, Width remembered and Left, Width
    // read, Width replaces Top, and the next object like this one matches at once.
    if (known.next < known.order.size()) known.order[known.next++] = *found;
    else if (known.order.size() < kMostRemembered) {
        known.order.push_back(*found);
        known.next = known.order.size();
    }
    return found->second;
}

// Asks the object to declare its extra values with this reader as the filer. It calls back
// DefineProperty or DefineBinaryProperty for each, and the one whose name equals propName_ reads
// the value. False means the value is still unread.
bool TReader::ReadDefinedProperty(TPersistent* instance, const std::string& name)
{
    propName_ = name;
    definedFound_ = false;
    {
        // The guard empties the name even if the object throws, so a later declaration cannot
        // match it.
        const TScopeGuard clear([this] { propName_.clear(); });
        instance->DefineProperties(*this);
    }
    return definedFound_;
}

void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&, bool)
{
    // At most one declaration takes the value; after that the others are ignored.
    if (definedFound_ || propName_.empty() || !readData || !SameIdent(name, propName_)) return;
    definedFound_ = true;
    // Emptied before reading, so a declaration made from within readData does not match the same
    // name.
    propName_.clear();
    readData(*this);
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&, bool)
{
    if (definedFound_ || propName_.empty() || !readData || !SameIdent(name, propName_)) return;
    definedFound_ = true;
    propName_.clear();
    CheckValue(vaBinary);
    const std::int64_t length = ReadLength(1);
    // A small value is copied out; a large one (a series' points) is read where it stands.
    constexpr std::int64_t kCopiedUpTo = std::int64_t{1} << 16;
    // Up to 65536 bytes are copied. The handler then works on a stream of its own and cannot move
    // this one.
    if (length <= kCopiedUpTo) {
        std::string bytes(static_cast<std::size_t>(length), '\0');
        Read(bytes.data(), length);
        TMemoryStream data(std::move(bytes));
        return readData(data);
    }
    const std::int64_t buffered = static_cast<std::int64_t>(bufEnd_ - bufPos_);
    // Where the value begins in the stream itself. A buffered stream has run ahead: at position
    // 8192 with 1000 bytes unread, the value starts at 7192.
    const std::int64_t start = borrowed_ ? static_cast<std::int64_t>(bufPos_) : stream_.Position() - buffered;
    // Worked out before the handler runs, while the counts still agree with the stream.
    const std::int64_t leftAfter = BytesLeft() - length;
    // Whatever the value's reader did, reading goes on right after the value.
    const TScopeGuard after([&] {
        if (borrowed_) {
            bufPos_ += static_cast<std::size_t>(length);
            return;
        }
        // The handler moved the stream under the buffer, so the buffered bytes are dropped and the
        // position and the count are set together.
        bufPos_ = bufEnd_ = 0;
        streamLeft_ = leftAfter;
        stream_.SetPosition(start + length);
    });
    // Declared after the guard and so destroyed before it: the guard has the last word on the
    // stream's position.
    TStreamWindow data(stream_, start, length);
    readData(data);
}

void TReader::ReadStringsValue(TStringList* list)
{
    ReadListBegin();
    list->Clear();
    while (!EndOfList()) list->Add(ReadString());
    ReadListEnd();
}

// The tag is only peeked at. A case that does not suit it breaks out with the value still unread,
// which is why the problem at the end is reported with valuePending true.
void TReader::ReadPropValue(TPersistent* instance, const TPropInfo& info, std::string_view path)
{
    TValueType tag = NextValue();
    switch (info.Kind) {
    case TPropKind::Strings:
        if (tag != vaList) break;
        ReadStringsValue(static_cast<TStringList*>(info.Object(*instance, true)));
        if (info.Changed) info.Changed(*instance);
        return;
    case TPropKind::Collection:
    case TPropKind::Object: {
        // Both kinds take only a collection value here; properties of other nested objects arrive
        // as dotted names.
        if (tag != vaCollection) break;
        auto* collection = dynamic_cast<TCollection*>(info.Object(*instance, true));
        if (!collection) break;
        return ReadCollection(collection, path);
    }
    case TPropKind::Event: return ReadEvent(instance, info, path);
    case TPropKind::Component:
        if (tag == vaNil) {
            ReadValue();
            if (info.Set) info.Set(*instance, TVariant());
            return;
        }
        if (tag != vaIdent || !current_) break;
        // The named component may come later in the stream, so the reference is only noted, with
        // the full path from the current component, and set by ResolveFixups.
        fixups_.push_back({current_, readPath_ + std::string(path), ReadIdent()});
        return;
    default: return ReadSimpleValue(instance, info, path);
    }
    PropertyProblem(path, "Invalid property value", true);
}

// The members of a set value, up to its empty end name; false when one is no member of the
// property's set (all are read nonetheless).
bool TReader::ReadSetMembers(const TPropInfo& info, std::uint64_t& mask)
{
    bool ok = info.Kind == TPropKind::Set;
    // Goes on after an unknown member, because the remaining names must be consumed to reach the
    // end of the value.
    while (std::uint8_t length = ReadByte()) {
        CheckCount(length);
        std::string member(length, '\0');
        Read(member.data(), length);
        int ordinal = ok ? info.Enum->Ordinal(member) : -1;
        // The mask has 64 bits, and a shift by 64 or more is undefined. Members with ordinals 0
        // and 3 give 1 + 8 = 9.
        if (ordinal < 0 || ordinal >= 64) ok = false;
        else mask |= std::uint64_t{1} << ordinal;
    }
    return ok;
}

// A setter's failure as a problem of the property read; a broken stream stays an error.
template <class F>
void TReader::CallSetter(std::string_view path, F&& set)
{
    try {
        set();
    } catch (const EReadError&) {
        throw;
    } catch (const EPropertyError&) {
        // The value was consumed before the setter ran, so nothing is left to skip.
        PropertyProblem(path, "Invalid property value", false);
    } catch (const Exception& e) {
        PropertyProblem(path, e.Message(), false);
    }
}

void TReader::ReadSimpleValue(TPersistent* instance, const TPropInfo& info, std::string_view path)
{
    TValueType tag = NextValue();
    // Values of the property's own type go straight to its typed store: most of them.
    const bool integerTag = IsIntegerTag(tag);
    if (integerTag && info.SetInteger) {
        const long long v = ReadInteger();
        // Without this test 3000000000 would reach a 32-bit property cut down to another number.
        if (info.Kind == TPropKind::Integer && (v < INT32_MIN || v > INT32_MAX))
            return PropertyProblem(path, "Invalid property value", false);
        return CallSetter(path, [&] { info.SetInteger(*instance, v); });
    }
    if (info.SetFloat && (integerTag || tag == vaExtended || tag == vaSingle || tag == vaCurrency || tag == vaDate || tag == vaDouble)) {
        // ReadFloat takes integer tags too, so a stored 5 arrives as 5.0.
        const double v = ReadFloat();
        return CallSetter(path, [&] { info.SetFloat(*instance, v); });
    }
    if (info.SetText && IsStringTag(tag)) {
        std::string text = DecodeString(ReadValue());
        return CallSetter(path, [&] { info.SetText(*instance, std::move(text)); });
    }
    std::uint64_t mask = 0;
    if (tag == vaSet) {
        ReadValue();
        // ReadSetMembers has read up to the end of the set even when it fails, so no value is
        // pending.
        if (!ReadSetMembers(info, mask)) return PropertyProblem(path, "Invalid property value", false);
    }
    const TVariant value = tag == vaSet ? TVariant(static_cast<long long>(mask)) : ReadAnyValue(tag);
    // The tag is tested and not just the variant, because identifiers and strings look alike by
    // then: an enumeration takes an identifier but not a quoted text of the same letters.
    bool fits = false;
    switch (info.Kind) {
    case TPropKind::Boolean: fits = tag == vaTrue || tag == vaFalse; break;
    case TPropKind::Integer: case TPropKind::Int64: fits = IsIntegerTag(tag); break;
    case TPropKind::Float: fits = IsIntegerTag(tag) || value.Type() == TVariant::vtFloat; break;
    case TPropKind::String: fits = IsStringTag(tag); break;
    case TPropKind::Enumeration: fits = tag == vaIdent; break;
    case TPropKind::Set: fits = tag == vaSet; break;
    case TPropKind::Color: fits = tag == vaIdent || IsIntegerTag(tag); break;
    default: break;
    }
    if (!fits || !info.Set) return PropertyProblem(path, "Invalid property value", false);
    CallSetter(path, [&] {
        // Values already in the form the property takes skip the conversion.
        if (AlreadyConverted(info.Kind, value)) info.Set(*instance, value);
        else info.Set(*instance, ConvertPropValue(info, value));
    });
}

// Binds to a published method of the root, whichever object has the event. OnFindMethod is asked
// only when the root has none of that name.
void TReader::ReadEvent(TPersistent* instance, const TPropInfo& info, std::string_view path)
{
    TValueType tag = NextValue();
    if (tag == vaNil) {
        ReadValue();
        info.SetMethod(*instance, TMethod());
        return;
    }
    if (tag != vaIdent) return PropertyProblem(path, "Invalid property value", true);
    std::string name = ReadIdent();
    TMethod method;
    // Starts as true, so a name that nobody resolves is reported without a handler having to say
    // so.
    bool error = true;
    if (const TPublishedMethod* published = Root() ? Root()->ClassType().FindMethod(name) : nullptr) {
        method = published->Bind(*Root());
        error = false;
    } else if (OnFindMethod) {
        OnFindMethod(*this, name, method, error);
    }
    if (error) return PropertyProblem(path, "Method " + name + " not found", false);
    try {
        info.SetMethod(*instance, method);
    } catch (const Exception& e) {
        PropertyProblem(path, e.Message(), false);
    }
}

void TReader::ReadCollection(TCollection* collection, std::string_view path)
{
    CheckValue(vaCollection);
    Enter();
    std::string savedPath = readPath_;
    collection->BeginUpdate();
    {
        // Runs on every way out, so BeginUpdate is matched even when an item fails to read.
        const TScopeGuard restore([&] {
            readPath_ = savedPath;
            collection->EndUpdate();
        });
        // The items read replace those present, and numbering from 0 fits the emptied collection.
        collection->Clear();
        for (int index = 0; !EndOfList(); ++index) {
            if (IsIntegerTag(NextValue())) ReadInteger();  // an item index some writers put first
            ReadListBegin();
            TCollectionItem* item = collection->Add();
            // Prefixes the names of the item's properties: the third item of Axes gives
            // "Axes.ITEM2.". Messages show this path, and fixups keep it to find the item again.
            readPath_ = savedPath + std::string(path) + ".ITEM" + std::to_string(index) + ".";
            while (!EndOfList()) ReadProperty(item);
            ReadListEnd();
            readPath_ = savedPath;
        }
        ReadListEnd();
    }
    Leave();
}

void TReader::ResolveFixups()
{
    if (fixups_.empty()) return;
    TPointerSet alive;
    // A setter may have freed a component after its reference was noted, so each holder is looked
    // up by address before it is used.
    alive.Assign(owner_->components_, Root());
    std::vector<Fixup> fixups;
    // Works on a list of its own; fixups_ is empty from here on, however the loop ends.
    fixups.swap(fixups_);
    for (const Fixup& fixup : fixups) {
        if (!alive.Contains(fixup.component)) continue;
        std::string target = fixup.target;
        TComponent* found = nullptr;
        std::size_t dot = target.find('.');
        if (dot == std::string::npos) {
            // A plain name is tried as the root itself, then among the owner's components, then
            // among the root's when another component is the owner.
            found = SameIdent(target, Root()->Name()) ? Root() : owner_->FindComponent(target);
            if (!found && owner_ != Root()) found = Root()->FindComponent(target);
        } else {
            // "Main.Timer1" looks for Main first and then for Timer1 among what Main owns.
            std::string head = target.substr(0, dot);
            TComponent* base = SameIdent(head, Root()->Name()) ? Root()
                               : FindGlobalComponent        ? FindGlobalComponent(head)
                                                            : nullptr;
            if (base) found = base->FindComponent(target.substr(dot + 1));
        }
        if (!found) continue;  // unresolved references stay nil
        TObject* holder = fixup.component;
        std::string name = fixup.path;
        // Works on copies of the holder and the path; the property is then set on the object that
        // holder points at afterwards, which may be a nested one.
        const TPropInfo* info = ResolvePropertyPath(holder, name);
        auto* persistent = dynamic_cast<TPersistent*>(holder);
        if (!info || !persistent || info->Kind != TPropKind::Component || !info->Set) continue;
        try {
            info->Set(*persistent, TVariant(static_cast<TObject*>(found)));
        } catch (const Exception& e) {
            if (!Error(e.Message())) throw;
        }
    }
}

TComponent* ReadComponentFromStream(TStream& stream, TComponent* root)
{
    // Destroying the reader on return leaves the stream right behind the component data, so a
    // further component can be read from there.
    TReader reader(stream);
    return reader.ReadRootComponent(root);
}
