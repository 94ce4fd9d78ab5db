#include "chart/output/DuvStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"

namespace {

constexpr unsigned char kHeader[4] = {0x60, 0x30, 0x57, 0x01};
constexpr int kHeaderSize = 4;
constexpr int kFilerBufferSize = 4096;

[[noreturn]] void WrongFormat() { throw ChartException(DuvMsgWrongChartFileFormat); }

// The read budget counts a chart file's components and chart pictures.
static_assert(ReadLimit(TReadItem::Components).All == kMaxChartFileComponents);
static_assert(ReadLimit(TReadItem::ChartPictures).All == kMaxChartFilePictures);

constexpr const char* kTooComplex = "The chart file is too complex to load: ";

// How deep the chart pictures of the load in progress are nested.
thread_local int pictureDepth = 0;

// Joins the read in progress (a chart picture's chart) or starts one; the outermost owns the
// budget every reader of the load spends from.
class TLoadScope {
public:
    TLoadScope()
    {
        if (budget_.Outermost()) return;
        TReadBudget::Spend(TReadItem::ChartPictures, 1);
        if (pictureDepth + 1 > kMaxChartPictureDepth)
            TReadBudget::Refuse("it nests chart pictures more than " + std::to_string(kMaxChartPictureDepth) + " deep");
        ++pictureDepth;
        nested_ = true;
    }
    ~TLoadScope()
    {
        if (nested_) --pictureDepth;
    }
    // Runs a read; whatever a passed limit made the readers raise comes out as that limit.
    template <class TRead>
    auto Run(TRead read)
    {
        try {
            return read();
        } catch (...) {
            if (budget_.Outermost() && !budget_.Exceeded().empty())
                throw EChartTooComplex(kTooComplex + budget_.Exceeded());
            throw;
        }
    }
    // The counts start again for a second read of the same stream.
    void Restart() { budget_.Restart(); }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;

private:
    TReadBudget budget_;
    bool nested_ = false;
};

// Up to count bytes from the stream's position; the position is put back.
std::string PeekBytes(TStream& stream, int count)
{
    const std::int64_t start = stream.Position();
    std::string bytes(static_cast<std::size_t>(count), '\0');
    const std::int64_t got = stream.Read(bytes.data(), count);
    stream.SetPosition(start);
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    return bytes;
}

void CopyRest(TStream& source, TStream& destination)
{
    const std::int64_t rest = source.Remaining();
    if (rest > 0) destination.CopyFrom(source, rest);
}

// The class name of the root object of a binary component stream at the position; empty when
// the bytes do not get that far (the reader then says what is wrong).
std::string RootClassName(TStream& stream)
{
    const std::string bytes = PeekBytes(stream, 4 + 1 + 9 + 256);
    std::size_t at = 4;
    if (bytes.size() < at + 1 || std::memcmp(bytes.data(), kFilerSignature, 4) != 0) return {};
    auto flags = static_cast<unsigned char>(bytes[at]);
    if ((flags & 0xF0) == 0xF0) {
        ++at;
        if (flags & ffChildPos) {
            if (at >= bytes.size()) return {};
            const int tag = static_cast<unsigned char>(bytes[at++]);
            const int size = tag == vaInt8 ? 1 : tag == vaInt16 ? 2 : tag == vaInt32 ? 4 : tag == vaInt64 ? 8 : -1;
            if (size < 0) return {};
            at += static_cast<std::size_t>(size);
        }
    }
    if (at >= bytes.size()) return {};
    const std::size_t length = static_cast<unsigned char>(bytes[at++]);
    if (at + length > bytes.size()) return {};
    return bytes.substr(at, length);
}

// A chart file's root object must be a chart: the receiving chart's own class or an ancestor
// of it, or a registered chart class.
void CheckRootClass(const TCustomAxisPanel& chart, TStream& stream)
{
    const std::string name = RootClassName(stream);
    if (name.empty() || chart.ClassType().InheritsFrom(name)) return;
    const TClassInfo* info = GetClass(name);
    if (!info) throw EClassNotFound("Class " + name + " not found");
    if (!info->InheritsFrom(TCustomAxisPanel::StaticClass())) WrongFormat();
}

void SetSaveFlags(TCustomAxisPanel& chart, bool includeData)
{
    for (int i = 0; i < chart.CountSeries(); ++i)
        if (auto* series = dynamic_cast<TChartSeries*>(chart.GetSeries(i))) {
            series->ForceSaveData = includeData;
            series->DontSaveData = !includeData;
        }
}

void ClearSaveFlags(TCustomAxisPanel& chart)
{
    for (int i = 0; i < chart.CountSeries(); ++i)
        if (auto* series = dynamic_cast<TChartSeries*>(chart.GetSeries(i))) {
            series->ForceSaveData = false;
            series->DontSaveData = false;
        }
}

// Reads the component stream at the position into chart, then the appended series data.
std::vector<std::string> ReadChart(TCustomAxisPanel& chart, TStream& binary, bool readAppendedData,
                                   const TChartReadError& onError)
{
    std::vector<std::string> skipped;
    {
        TChartReader reader(binary, kFilerBufferSize);
        reader.OnReadError = onError;
        // Handler names the receiving root does not have leave their events unassigned.
        reader.OnFindMethod = [](TReader&, const std::string&, TMethod&, bool& error) { error = false; };
        reader.ReadRootComponent(&chart);
        skipped = std::move(reader.Skipped);
    }
    if (readAppendedData && binary.Position() < binary.Size()) ReadAppendedSeriesData(chart, binary);
    return skipped;
}

}  // namespace

// ---------------------------------------------------------------- reader

TChartReader::TChartReader(TStream& stream, int bufferSize) : TReader(stream, bufferSize) {}

void TChartReader::ComponentCreated(TComponent*) { TReadBudget::Spend(TReadItem::Components, 1); }

void TChartReader::SetChildName(TComponent* component, const std::string& name)
{
    TComponent* owner = component->Owner();
    TComponent* existing = owner && !name.empty() ? owner->FindComponent(name) : nullptr;
    if (!existing || existing == component) return component->SetName(name);
    // Named when every name of the stream is known, so that it takes none of a later child's.
    std::size_t stem = name.size();
    while (stem > 1 && name[stem - 1] >= '0' && name[stem - 1] <= '9') --stem;
    duplicates_.emplace_back(component, name.substr(0, stem));
}

void TChartReader::ChildrenRead()
{
    TComponent* owner = Owner();
    if (owner && !duplicates_.empty()) {
        // One pass over the owner's components and one counter per stem: a file with many copies
        // of a name costs as much as its components, not their square.
        std::unordered_set<const TComponent*> alive;
        alive.reserve(static_cast<std::size_t>(owner->ComponentCount()));
        for (int i = 0; i < owner->ComponentCount(); ++i) alive.insert(owner->Components(i));
        TFreeNames names([owner](const std::string& name) { return owner->FindComponent(name) != nullptr; });
        for (const auto& [component, stem] : duplicates_) {
            // Still loading: a tool that shows its name keeps the text the file gave it.
            if (alive.count(component) && component->Name().empty()) component->SetName(names.Next(stem));
        }
    }
    duplicates_.clear();
}

bool TChartReader::Error(const std::string& message)
{
    if (!TReadBudget::ExceededMessage().empty()) return false;
    const bool skip = OnReadError ? OnReadError(*this, message) : true;
    if (skip) Skipped.push_back(message);
    return skip;
}

// ---------------------------------------------------------------- header and forms

void WriteChartStreamHeader(TStream& stream) { stream.WriteBuffer(kHeader, kHeaderSize); }

bool IsBinaryChartStream(TStream& stream)
{
    const std::string bytes = PeekBytes(stream, kHeaderSize);
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == kHeader[0] &&
           static_cast<unsigned char>(bytes[1]) == kHeader[1];
}

bool IsChartStream(TStream& stream)
{
    if (IsBinaryChartStream(stream)) return true;
    const std::string bytes = PeekBytes(stream, 1);
    return !bytes.empty() && (bytes[0] == 'O' || bytes[0] == 'o');
}

void ChartTextToBinary(TStream& source, TStream& destination)
{
    if (!IsChartStream(source)) WrongFormat();
    if (IsBinaryChartStream(source)) return CopyRest(source, destination);
    WriteChartStreamHeader(destination);
    ObjectTextToBinary(source, destination);
}

void ChartBinaryToText(TStream& source, TStream& destination, const TConvertStep& step)
{
    if (!IsChartStream(source)) WrongFormat();
    if (!IsBinaryChartStream(source)) return CopyRest(source, destination);
    source.Seek(kHeaderSize, TSeekOrigin::soCurrent);
    ObjectBinaryToText(source, destination, step);
}

// ---------------------------------------------------------------- saving

namespace {

void Report(const TSaveProgress& progress, long long done)
{
    if (progress && !progress(done, kSaveSteps)) throw EAbort();
}

// The steps of one stage of a save, as its share (from..to) of the whole save.
TConvertStep StageSteps(const TSaveProgress& progress, long long from, long long to)
{
    if (!progress) return nullptr;
    return [&progress, from, to](std::int64_t done, std::int64_t total) {
        Report(progress, from + (total > 0 ? (to - from) * std::clamp<std::int64_t>(done, 0, total) / total : 0));
    };
}

// The chart in binary or text form; its progress reaches `to` of kSaveSteps. Writing the binary
// form takes about a fifth of the time of turning it into text.
void WriteChart(TCustomAxisPanel& chart, TStream& stream, bool includeData, bool textForm,
                const TSaveProgress& progress, long long to)
{
    TMemoryStream text;
    TStream& target = textForm ? static_cast<TStream&>(text) : stream;
    WriteChartStreamHeader(target);
    {
        // A stored chart never carries the name of the chart it came from.
        const bool designing = chart.HasState(csDesigning);
        const std::string name = chart.Name();
        if (!designing) chart.SetName("");
        SetSaveFlags(chart, includeData);
        const TScopeGuard restore([&] {
            ClearSaveFlags(chart);
            if (!designing) chart.SetName(name);
        });
        TWriter writer(target, kFilerBufferSize);
        writer.SetRoot(chart.Owner() ? chart.Owner() : &chart);
        writer.WriteSignature();
        writer.WriteComponent(&chart);
        writer.FlushBuffer();
    }
    const long long written = textForm ? to / 5 : to;
    Report(progress, written);
    if (!textForm) return;
    text.SetPosition(0);
    ChartBinaryToText(text, stream, StageSteps(progress, written, to));
    Report(progress, to);
}

}  // namespace

void SaveChartToStream(TCustomAxisPanel& chart, TStream& stream, bool includeData, bool textForm,
                       const TSaveProgress& progress)
{
    WriteChart(chart, stream, includeData, textForm, progress, kSaveSteps);
}

void SaveChartToFile(TCustomAxisPanel& chart, const std::string& fileName, bool includeData, bool textForm,
                     const TSaveProgress& progress)
{
    TFileStream file(AddChartFileExtension(fileName), fmCreate);
    SaveChartToStream(chart, file, includeData, textForm, progress);
    file.Commit();
}

void SaveChartToXMLStream(TCustomAxisPanel& chart, TStream& stream, bool includeData, bool withDeclaration,
                          const TSaveProgress& progress)
{
    // Converted on the side, so what the stream held before its position stays. The XML takes
    // longer than the text it is made of.
    constexpr long long kTextDone = kSaveSteps * 2 / 5;
    TMemoryStream xml;
    WriteChart(chart, xml, includeData, true, progress, kTextDone);
    xml.SetPosition(0);
    ConvertTextStreamToXml(xml, withDeclaration, StageSteps(progress, kTextDone, kSaveSteps));
    stream.WriteString(xml.Bytes());
    Report(progress, kSaveSteps);
}

void SaveChartToXMLFile(TCustomAxisPanel& chart, const std::string& fileName, bool includeData, bool withDeclaration,
                        const TSaveProgress& progress)
{
    TFileStream file(AddChartFileExtension(fileName), fmCreate);
    SaveChartToXMLStream(chart, file, includeData, withDeclaration, progress);
    file.Commit();
}

// ---------------------------------------------------------------- loading

namespace {

// The binary form of the stream, past its header, with the root class checked.
TStream& BinaryChartStream(TCustomAxisPanel& chart, TStream& stream, std::unique_ptr<TMemoryStream>& converted)
{
    if (stream.Size() == 0) throw ChartException(DuvMsgEmptyChartFile);
    if (!IsChartStream(stream)) WrongFormat();
    if (!IsBinaryChartStream(stream)) {
        converted = std::make_unique<TMemoryStream>();
        ChartTextToBinary(stream, *converted);
        converted->SetPosition(0);
    }
    TStream& binary = converted ? *converted : stream;
    binary.Seek(kHeaderSize, TSeekOrigin::soCurrent);
    CheckRootClass(chart, binary);
    return binary;
}

}  // namespace

std::vector<std::string> LoadChartFromStreamEx(TCustomAxisPanel& chart, TStream& stream, bool readAppendedData,
                                               const TChartReadError& onError)
{
    TLoadScope scope;
    std::unique_ptr<TMemoryStream> converted;
    TStream& binary = BinaryChartStream(chart, stream, converted);
    const std::int64_t start = binary.Position();

    // The whole stream is read once into a chart of the same class: only when that succeeds
    // does the receiving chart change. Its content is then replaced by reading the stream again,
    // since moving series between charts would drop their links to their data sources.
    {
        std::unique_ptr<TPersistent> made(chart.ClassType().Create(nullptr));
        auto* trial = dynamic_cast<TCustomAxisPanel*>(made.get());
        if (!trial) WrongFormat();
        scope.Run([&] { return ReadChart(*trial, binary, readAppendedData, onError); });
    }
    binary.SetPosition(start);
    scope.Restart();

    const bool repaint = chart.AutoRepaint;
    const TScopeGuard repaintBack([&] {
        chart.AutoRepaint = repaint;
        chart.Invalidate();
    });
    chart.AutoRepaint = false;
    if (auto* full = dynamic_cast<TCustomChart*>(&chart)) full->ResetToEmpty();
    const std::string name = chart.Name();
    std::vector<std::string> skipped;
    {
        const TScopeGuard nameBack([&] {
            if (!name.empty() && chart.Name() != name) chart.SetName(name);
        });
        // What the trial read skipped the caller has already agreed to.
        skipped = scope.Run([&] { return ReadChart(chart, binary, readAppendedData, nullptr); });
    }
    return skipped;
}

std::vector<std::string> LoadChartFromStream(TCustomAxisPanel& chart, TStream& stream)
{
    return LoadChartFromStreamEx(chart, stream, false, nullptr);
}

void LoadNewChartFromStream(TCustomAxisPanel& chart, TStream& stream)
{
    TLoadScope scope;
    std::unique_ptr<TMemoryStream> converted;
    TStream& binary = BinaryChartStream(chart, stream, converted);
    // A chart picture's pixels are made at the size it is drawn, not counted at its own.
    scope.Run([&] { ReadChart(chart, binary, false, nullptr); });
}

std::vector<std::string> LoadChartFromFileEx(TCustomAxisPanel& chart, const std::string& fileName,
                                             const TChartReadError& onError)
{
    const std::string name = AddChartFileExtension(fileName);
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    try {
        return LoadChartFromStreamEx(chart, file, false, onError);
    } catch (const EChartTooComplex& e) {
        // The same message with the file named.
        const std::string text = e.what();
        const std::string plain = "The chart file ";
        throw EChartTooComplex(plain + "\"" + name + "\" " + text.substr(text.starts_with(plain) ? plain.size() : 0));
    }
}

std::vector<std::string> LoadChartFromFile(TCustomAxisPanel& chart, const std::string& fileName)
{
    return LoadChartFromFileEx(chart, fileName, nullptr);
}

std::string AddChartFileExtension(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return fileName;
    return fileName + "." + ChartFileExtension;
}

// ---------------------------------------------------------------- module

void DuvStoreInitialization()
{
    RegisterClassForStreaming(TChartChart::StaticClass());
    RegisterClassForStreaming(TODBCChart::StaticClass());
}

void DuvStoreFinalization()
{
    UnregisterClass(TODBCChart::StaticClass());
    UnregisterClass(TChartChart::StaticClass());
}
