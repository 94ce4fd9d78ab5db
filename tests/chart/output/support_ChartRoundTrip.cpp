/*
 * Sends one class through a chart file and describes it on both sides. RoundTripClass places an
 * instance in a fresh chart, changes it with Perturb and PerturbDefined, lets SaveAndOpen write
 * and reload the chart, and has Described turn both the original and the reloaded object into
 * lines to compare. Changing and describing walk the property table of each class to the same
 * depth, with a set of visited objects to end cycles. SetToLeftOutValues works the other way
 * round: it looks for values that a file would not hold, and ValueAtPath reads a value back by its
 * path.
 */
#include "support_ChartRoundTrip.h"

#include <cstdio>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/output/DuvStore.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/Series.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Collection.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"
#include "support_DuvStoreTest.h"

namespace roundtrip {

namespace {

// How deep nested objects are followed.
constexpr int kTripDepth = 4;

// Null gets a word of its own, so it reads differently from an empty string. An object becomes a
// fixed word because the instances on the two sides are never the same one.
std::string TripValueText(const TVariant& value)
{
    if (value.IsNull()) return "null";
    if (value.Type() == TVariant::vtObject) return "object";
    return value.AsString();
}

void TripPerturbCollection(TCollection& collection, int depth, TWalk& walk)
{
    // Perturb is called for the items but not for the collection itself, so its class is recorded
    // here.
    walk.Reached.insert(collection.ClassType().Name());
    // A picture's filter list names the class of each item: it gets one filter of every
    // registered class. Other collections store items of their own class only.
    if (collection.Count() == 0 && collection.ClassType().Name() == "TFilterItems") {
        // The plain item class is passed over, so only its concrete registered descendants are
        // added. If there are none, the collection is still empty and gets a default item below.
        for (const std::string& name : RegisteredClassNames())
            if (const TClassInfo& item = FindClass(name); item.InheritsFrom(collection.ItemClass()) && !item.IsAbstract() &&
                                                          &item != &collection.ItemClass())
                collection.AddItem(item);
    }
    // Without an item there would be no item properties to change. A collection that already has
    // items keeps their number.
    if (collection.Count() == 0) collection.Add();
    for (int i = 0; i < collection.Count(); ++i) Perturb(*collection.Items(i), depth + 1, walk);
}

// Sets the first of the values the property takes.
void TripSetOneOf(TPersistent& object, const TPropInfo& info, std::initializer_list<TVariant> values)
{
    // Only an exception counts as a refusal, whether from the conversion or from the setter, and
    // moves on to the next value. When every value is refused the property keeps what it had,
    // without any report.
    for (const TVariant& value : values) {
        try {
            info.Set(object, ConvertPropValue(info, value));
            return;
        } catch (const Exception&) {
        }
    }
}

void TripPerturbProperty(TPersistent& object, const TPropInfo& info, int depth, TWalk& walk)
{
    // The filters of a picture are not published for files: the picture writes them itself.
    const bool filters = info.Kind == TPropKind::Object && SameIdent(info.Name, "Filters");
    // Name must stay as it is, since SaveAndOpen looks for the subject in the loaded chart by the
    // name "Subject".
    if ((info.NeverStored && !filters) || SameIdent(info.Name, "Name")) return;
    switch (info.Kind) {
    case TPropKind::Boolean:
        if (info.Set) TripSetOneOf(object, info, {!info.Get(object).AsBoolean()});
        return;
    case TPropKind::Integer:
    case TPropKind::Int64:
        // The step down serves a property at its upper limit: at 10 of a range that ends at 10, 11
        // is refused and 9 is taken.
        if (info.Set) TripSetOneOf(object, info, {info.Get(object).AsInteger() + 1, info.Get(object).AsInteger() - 1});
        return;
    case TPropKind::Float:
        if (info.Set) TripSetOneOf(object, info, {info.Get(object).AsFloat() + 0.5, info.Get(object).AsFloat() - 0.5});
        return;
    case TPropKind::Enumeration:
        // With a single identifier there is no other value to give.
        if (info.Set && info.Enum->Count() > 1) {
            // The next identifier is tried first, then the one after it, wrapping at the end: at
            // ordinal 2 of 3 the candidates are 0 and 1. With two identifiers the second candidate
            // is the held value again, so a refusal of the first leaves the property unchanged.
            const int ordinal = info.Enum->Ordinal(info.Get(object).AsString());
            TripSetOneOf(object, info, {info.Enum->Name((ordinal + 1) % info.Enum->Count()),
                                    info.Enum->Name((ordinal + 2) % info.Enum->Count())});
        }
        return;
    case TPropKind::Set:
        // A set is handled as a bit mask. Flipping one bit always gives another set: 5 becomes 4,
        // or 7 if 4 is refused.
        if (info.Set) TripSetOneOf(object, info, {info.Get(object).AsInteger() ^ 1, info.Get(object).AsInteger() ^ 2});
        return;
    case TPropKind::String:
        // Appending, rather than replacing, gives a different text whatever the property holds,
        // the empty string included.
        if (info.Set) TripSetOneOf(object, info, {info.Get(object).AsString() + "Q"});
        return;
    case TPropKind::Color:
        // Two colours are enough: red turns blue and everything else turns red, so the new value
        // differs in each case.
        if (info.Set)
            TripSetOneOf(object, info, {info.Get(object).AsInteger() == clRed ? static_cast<long long>(clBlue) : static_cast<long long>(clRed)});
        return;
    case TPropKind::Strings:
        if (auto* list = dynamic_cast<TStringList*>(info.Object(object, true))) {
            list->Add("First line");
            list->Add("Second line");
            // The lines went straight into the list and not through a setter, so the owner is told
            // here if the property has a way to tell it.
            if (info.Changed) info.Changed(object);
        }
        return;
    case TPropKind::Object:
    case TPropKind::Collection:
        // The subject is at depth 0, so objects at depth 4 still get their simple values changed
        // but their own parts are not entered. TripDescribe stops at the same level; the two
        // limits have to agree, or changed values would go uncompared.
        if (depth >= kTripDepth) return;
        // The collection is asked for first because its items have to be walked, which the plain
        // object branch does not do.
        if (auto* collection = dynamic_cast<TCollection*>(info.Object(object, true)))
            TripPerturbCollection(*collection, depth, walk);
        else if (auto* nested = dynamic_cast<TPersistent*>(info.Object(object, true)))
            Perturb(*nested, depth + 1, walk);
        return;
    // References to other components and event handlers stay as they are; TripDescribe still
    // compares the references by name.
    case TPropKind::Component:
    case TPropKind::Event:
        return;
    }
}

}  // namespace

void Perturb(TPersistent& object, int depth, TWalk& walk)
{
    // Recorded before the check for a repeated visit, so Reached does not depend on which walk met
    // the object first.
    walk.Reached.insert(object.ClassType().Name());
    // Besides ending cycles, this keeps an object reached by two paths from being changed twice: a
    // Boolean flipped a second time would be back at its first value.
    if (!walk.Seen.insert(&object).second) return;
    for (const TPropInfo* info : object.ClassType().Properties()) {
        // The guard is around one property at a time, so a refusal does not keep the remaining
        // properties from being changed.
        try {
            // A property whose stored rule says no whatever its value (the orientation of the
            // standard axes, say) is not part of the file; it keeps its value.
            const bool simple = info->Get && info->Set && info->Kind != TPropKind::Object;
            // Both have to be read before the change. A property at its default is usually not
            // stored yet, so being unstored now does not settle the matter; only being unstored
            // after the change as well does.
            const bool storedBefore = info->IsStored(object);
            const TVariant before = simple ? info->Get(object) : TVariant();
            TripPerturbProperty(object, *info, depth, walk);
            // A property that goes from unstored to stored keeps its new value. One that is
            // unstored both times gets the old value back, since a file would lose the new one and
            // the two sides would differ.
            if (simple && !storedBefore && !info->IsStored(object)) info->Set(object, ConvertPropValue(*info, before));
        } catch (const Exception&) {
            // A value the property refuses leaves it as it was; that still has to come back.
        }
    }
}

// "path=value" of every published property, nested objects and collection items included.
// Objects made on first read are made here on both sides: one that holds only defaults is not
// written, and is made anew when read.
void TripDescribe(TPersistent& object, const std::string& path, int depth, std::set<const TObject*>& seen,
              std::vector<std::string>& out)
{
    // An object reached by several paths is described under the first one only. Both sides walk
    // the properties in the same order, so they settle on the same path.
    if (!seen.insert(&object).second) return;
    for (const TPropInfo* info : object.ClassType().Properties()) {
        // What a file leaves out (an automatic axis' computed ends, say) is not compared.
        const bool held = info->Kind == TPropKind::Object || info->Kind == TPropKind::Collection;
        if (info->NeverStored || (!held && !info->IsStored(object))) continue;
        const std::string name = path + info->Name;
        switch (info->Kind) {
        case TPropKind::Event:
            continue;
        case TPropKind::Component: {
            auto* component = dynamic_cast<TComponent*>(info->Get(object).AsObject());
            // The two charts hold different instances, so a reference can only be compared by the
            // name of what it points to.
            out.push_back(name + "=" + (component ? component->Name() : std::string("nil")));
            continue;
        }
        case TPropKind::Strings:
            // The whole list becomes one entry, line breaks included, so an entry is not always a
            // single line of text.
            if (auto* list = dynamic_cast<TStringList*>(info->Object(object, true)))
                out.push_back(name + "=" + list->Text());
            continue;
        case TPropKind::Object:
            if (depth < kTripDepth)
                if (auto* nested = dynamic_cast<TPersistent*>(info->Object(object, true)))
                    TripDescribe(*nested, name + ".", depth + 1, seen, out);
            continue;
        case TPropKind::Collection:
            if (depth < kTripDepth)
                if (auto* collection = dynamic_cast<TCollection*>(info->Object(object, true))) {
                    // The count goes before the items, so a lost or added item shows up as such
                    // even if it has no lines of its own.
                    out.push_back(name + ".Count=" + std::to_string(collection->Count()));
                    for (int i = 0; i < collection->Count(); ++i)
                        TripDescribe(*collection->Items(i), name + "[" + std::to_string(i) + "].", depth + 1, seen, out);
                }
            continue;
        default:
            try {
                out.push_back(name + "=" + TripValueText(info->Get(object)));
            } catch (const Exception& e) {
                // A getter that raises is part of the description too. The entry has no "=" of its
                // own before the message, and the walk goes on with the next property.
                out.push_back(name + " raises " + e.Message());
            }
        }
    }
}

// Seventeen significant digits tell any two different doubles apart: 0.1 + 0.2 gives
// 0.30000000000000004 and not 0.3. The longest such text, with sign and three-digit exponent, has
// 24 characters and fits the buffer.
std::string TripExactText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// State a file keeps besides the published properties: the custom labels of every axis (one
// with a format of its own, one with neither text nor value) and the smoothing of a series.
void PerturbDefined(TComponent& subject)
{
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(&subject)) {
        // Each axis gets a text and a value of its own, "Label 2" at 2.25 for axis 2, so labels
        // that end up on the wrong axis are noticed. Quarters are exact in binary.
        for (int a = 0; a < chart->AxesList().Count(); ++a)
            chart->AxesList().GetAxis(a)->Items().Add("Label " + std::to_string(a), a + 0.25);
        TAxisItems& left = chart->LeftAxis()->Items();
        // The line break inside the text and the very large negative value are edge cases for the
        // writer and the reader.
        TAxisItem* formatted = left.Add("High\nline", -1e300);
        formatted->GetFormat()->Font()->SetColor(clRed);
        formatted->GetFormat()->SetTransparent(false);
        left.Add("", 0);
    }
    if (auto* series = dynamic_cast<TCustomSeries*>(&subject)) series->SetLineFlag(true);
}

void TripDescribeDefined(TPersistent& object, std::vector<std::string>& out)
{
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(&object))
        for (int a = 0; a < chart->AxesList().Count(); ++a) {
            const TAxisItems& items = chart->AxesList().GetAxis(a)->Items();
            const std::string name = "Axis" + std::to_string(a) + ".Items";
            out.push_back(name + (items.AutomaticLabels ? " automatic" : " custom"));
            // Automatic labels are not listed one by one; that they are automatic is all that is
            // compared.
            if (items.AutomaticLabels) continue;
            for (int i = 0; i < items.Count(); ++i) {
                const TAxisItem& item = *items.Item(i);
                const std::string at = name + "[" + std::to_string(i) + "]";
                out.push_back(at + "=" + item.Text() + " at " + TripExactText(item.Value()));
                // Items without a format add no line here. Each format gets its own visited set,
                // so one item cannot hide another's lines, and the walk starts at depth 1 because
                // the format is already a part of the chart.
                if (TAxisLabelsFormat* format = item.PeekFormat()) {
                    std::set<const TObject*> seen;
                    TripDescribe(*format, at + ".Format.", 1, seen, out);
                }
            }
        }
    if (auto* series = dynamic_cast<TCustomSeries*>(&object))
        out.push_back(std::string("Smoothed=") + (series->Smoothed() ? "yes" : "no"));
}

// The published properties come first and the other state after them, in the same order for both
// objects, so two results can be compared entry by entry.
std::vector<std::string> Described(TPersistent& object)
{
    std::set<const TObject*> seen;
    std::vector<std::string> out;
    TripDescribe(object, "", 0, seen, out);
    TripDescribeDefined(object, out);
    return out;
}

const std::map<std::string, std::string>& NotInChartFiles()
{
    const std::string beside = "sits on a form beside the chart; a chart file names it at most";
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The keys are class names as ClassType().Name() gives them.
    static const std::map<std::string, std::string> reasons{
        {"TCustomChartElement", "the plain base of series and tools: a chart holds only those"},
        {"TDuvCommander", "the chart toolbar " + beside},
        {"TDuvExcelSource", "a series data source " + beside},
        {"TDuvGDIPlus", "the canvas switch " + beside},
        {"TDuvPreviewPanel", "the print preview's own window, not part of a chart"},
        {"TDuvSeriesSource", "a series data source " + beside},
        {"TDuvSeriesSourceFile", "a series data source " + beside},
        {"TPreviewChartPen", "a pen of the print preview's window"},
        {"TAutomaticText", "the automatic placement options of marks and labels are not published"},
        {"TLegendItem", "the legend's items are made anew at every drawing"},
        {"TMarksItem", "per-point mark formats travel in the marks' own \"Items\" block"},
        {"TChartWall", "the base of the four walls, each published under its own class"},
        {"TChartWalls", "the holder of the walls; the chart publishes each wall itself"},
        {"TSeriesMarkShape", "the base of the marks; every series publishes its TSeriesMarks"},
        {"TDuvCustomShapePosition", "no chart part holds a plain positioned shape"},
        {"TTextShape", "no chart part holds a plain positioned shape"},
        {"TStringsShape", "no chart part holds a plain positioned shape"},
        {"TFramedBorder", "made only by its circled series, which compares it as its Frame"},
    };
    return reasons;
}

TComponent* PlaceInto(const TClassInfo& info, TCustomAxisPanel& chart, const std::string& name, const TPlacer& placer)
{
    // The caller's placer goes first and may take over any class; a null answer falls through to
    // the rules below.
    if (placer)
        if (TComponent* placed = placer(info, chart, name)) return placed;
    if (info.InheritsFrom(TCustomChartElement::StaticClass())) {
        auto* element = dynamic_cast<TCustomChartElement*>(info.Create(&chart));
        if (!element) return nullptr;
        element->SetName(name);
        // The chart is already the owner through Create; this second link makes the element one of
        // the chart's series or tools.
        element->SetParentChart(&chart);
        return element;
    }
    if (info.InheritsFrom(TDuvFunction::StaticClass())) {
        // A function needs a series to compute, so one is made for it. For the name "Subject" the
        // series is called "SubjectHost", which leaves "Subject" to the function, the object the
        // caller asked about.
        auto* host = new TLineSeries(&chart);
        host->SetName(name + "Host");
        host->SetParentChart(&chart);
        auto* function = dynamic_cast<TDuvFunction*>(info.Create(&chart));
        if (!function) return nullptr;
        function->SetName(name);
        host->SetFunction(function);
        return function;
    }
    // A class that is neither an element nor a function has no place here; RoundTripClass then
    // returns with Placed still false.
    return nullptr;
}

TComponent* PlaceInChart(const TClassInfo& info, TComponentPtr<TCustomAxisPanel>& chart, const TPlacer& placer)
{
    if (info.InheritsFrom(TCustomAxisPanel::StaticClass())) {
        // The chart is the subject itself and has no owner, so the caller's pointer alone keeps it
        // alive. It is null if the created object is not an axis panel.
        chart.reset(dynamic_cast<TCustomAxisPanel*>(info.Create(nullptr)));
        return chart.get();
    }
    // An element or function made below is owned by this chart, so the returned pointer is good
    // only while the caller keeps the chart.
    chart.reset(new TChart(nullptr));
    return PlaceInto(info, *chart, "Subject", placer);
}

std::string FirstDifference(const std::string& a, const std::string& b)
{
    // Both files are turned into their text form first, so a difference can be read as a property
    // line instead of a byte position. Carriage returns are dropped.
    auto lines = [](const std::string& bytes) {
        TMemoryStream binary(bytes), text;
        ChartBinaryToText(binary, text);
        std::vector<std::string> out;
        std::string line;
        for (char c : text.Bytes()) {
            if (c == '\n') {
                out.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        return out;
    };
    const std::vector<std::string> x = lines(a), y = lines(b);
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        if (x[i] != y[i]) return "line " + std::to_string(i + 1) + ": \"" + x[i] + "\" then \"" + y[i] + "\"";
    // Reached when one text is the beginning of the other, and also when both are equal, so the
    // answer means something only for files already known to differ.
    return "lengths " + std::to_string(x.size()) + " and " + std::to_string(y.size());
}

TComponent* FindDeep(TComponent& owner, const std::string& name)
{
    // A component owned directly is preferred to one of the same name deeper down; after that the
    // first match in depth-first order wins.
    if (TComponent* found = owner.FindComponent(name)) return found;
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (TComponent* found = FindDeep(*owner.Components(i), name)) return found;
    return nullptr;
}


std::map<std::string, std::string> ValuesByPath(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> out;
    for (const std::string& line : lines) {
        // Only the first "=" splits, so a value may contain more of them: "Title=a=b" gives the
        // path "Title" and the value "a=b". If a path occurs twice the later line replaces the
        // earlier.
        const std::size_t at = line.find('=');
        out[line.substr(0, at)] = at == std::string::npos ? "" : line.substr(at + 1);
    }
    return out;
}

TClassTrip RoundTripClass(const TClassInfo& info, TWalk& walk, const TPlacer& placer)
{
    TClassTrip trip;
    trip.Subject = PlaceInChart(info, trip.Chart, placer);
    if (!trip.Subject) return trip;
    trip.Placed = true;
    // Seen holds bare addresses, and a new object may get the address of one from an earlier,
    // destroyed chart and would then be skipped. Reached is kept, so it gathers classes over many
    // trips.
    walk.Seen.clear();
    Perturb(*trip.Subject, 0, walk);
    PerturbDefined(*trip.Subject);
    SaveAndOpen(trip);
    // Described only after the save, because SaveAndOpen may sort the subject's points first. Read
    // stays empty if the subject was not found in the loaded chart.
    trip.Written = Described(*trip.Subject);
    if (trip.Back) trip.Read = Described(*trip.Back);
    return trip;
}

// Needs Chart and Subject set, as RoundTripClass does before calling it, and fills in the
// remaining fields except the descriptions.
void SaveAndOpen(TClassTrip& trip)
{
    // A file's points are added back in the order their lists keep: a series whose order
    // was just changed is sorted first, as its next added point would find it.
    if (auto* series = dynamic_cast<TChartSeries*>(trip.Subject)) series->SortByOrder();
    trip.First = storetest::SavedChart(*trip.Chart);
    trip.Loaded.reset(dynamic_cast<TCustomAxisPanel*>(trip.Chart->ClassType().Create(nullptr)));
    TMemoryStream stream(trip.First);
    trip.LoadProblems = LoadChartFromStream(*trip.Loaded, stream);
    // The loaded chart is saved again so that a caller can compare the bytes of the two files as
    // well as the descriptions.
    trip.Second = storetest::SavedChart(*trip.Loaded);
    trip.Back = trip.Subject == trip.Chart.get() ? trip.Loaded.get() : FindDeep(*trip.Loaded, "Subject");
}

namespace {

// A part of the class made on its own: the values its own constructor gives, which its stored
// rules take for defaults unless its owner gives it others. Kept for the program's life.
TPersistent* MadeAlone(const TClassInfo& info)
{
    static auto* made = new std::map<const TClassInfo*, TPersistent*>();
    // The null entry goes in before the attempt, so a class that cannot be made alone is
    // remembered as null and not tried again. Components and collection items are among those left
    // at null.
    auto [at, inserted] = made->try_emplace(&info, nullptr);
    if (inserted && !info.IsAbstract() && !info.InheritsFrom(TComponent::StaticClass()) &&
        !info.InheritsFrom(TCollectionItem::StaticClass())) {
        try {
            at->second = info.Create(nullptr);
        } catch (const Exception&) {
        }
    }
    return at->second;
}

// Values that a stored rule without a declared default may leave out.
std::vector<TVariant> StoredRuleDefaults(TPersistent& object, const TPropInfo& info, const TVariant& held)
{
    std::vector<TVariant> out;
    switch (info.Kind) {
    // The order is the order of trial: the general candidates first, the value of a part made
    // alone last. For kinds such as integers and colours that last one is the only candidate.
    case TPropKind::Boolean: out.push_back(!held.AsBoolean()); break;
    case TPropKind::Enumeration:
        for (int i = 0; i < info.Enum->Count(); ++i) out.push_back(info.Enum->Name(i));
        break;
    case TPropKind::Float: out.push_back(0.0); break;
    case TPropKind::String: out.push_back(std::string()); break;
    default: break;
    }
    // The object may itself be the kept instance, which would only offer the value it already
    // holds.
    if (TPersistent* alone = MadeAlone(object.ClassType()))
        if (alone != &object) out.push_back(info.Get(*alone));
    return out;
}

// Sets the property to the first value other than the one it holds that a file leaves out.
bool SetToLeftOutValue(TPersistent& object, const TPropInfo& info)
{
    const TVariant held = info.Get(object);
    const bool storedBefore = info.IsStored(object);
    std::vector<TVariant> values;
    // A declared default is the one candidate where there is one. Otherwise the stored rule is
    // searched, and only while the property is stored now; with no candidates the answer is false.
    if (info.HasDefault)
        values.push_back(info.DefaultOf ? info.DefaultOf(object) : info.Default);
    else if (info.StoredIf && storedBefore)
        values = StoredRuleDefaults(object, info, held);
    for (const TVariant& value : values) {
        try {
            info.Set(object, ConvertPropValue(info, value));
        } catch (const Exception&) {
            continue;
        }
        const bool storedAfter = info.IsStored(object);
        // A declared default the stored rule refuses whatever the value is not in a file.
        const bool leftOut = info.HasDefault ? storedBefore || storedAfter : !storedAfter;
        // The value is read back, since a setter may have kept or adjusted it, or the default may
        // equal what was held; neither counts as a change.
        if (leftOut && !(info.Get(object) == held)) return true;
        // Puts the held value back so that the next candidate, or the caller, starts from the
        // object as it was.
        info.Set(object, held);
    }
    return false;
}

void SetLeftOutValues(TPersistent& object, const std::string& path, int depth, std::set<const TObject*>& seen,
                      std::vector<TLeftOut>& out)
{
    if (!seen.insert(&object).second) return;
    for (const TPropInfo* info : object.ClassType().Properties()) {
        if (info->NeverStored || SameIdent(info->Name, "Name")) continue;
        const std::string name = path + info->Name;
        try {
            switch (info->Kind) {
            case TPropKind::Object:
                // Components met as nested objects are not entered, which keeps the walk to the
                // object and its own parts.
                if (depth < kTripDepth)
                    if (auto* nested = dynamic_cast<TPersistent*>(info->Object(object, true)); nested && !dynamic_cast<TComponent*>(nested))
                        SetLeftOutValues(*nested, name + ".", depth + 1, seen, out);
                continue;
            case TPropKind::Collection:
                if (depth < kTripDepth)
                    if (auto* collection = dynamic_cast<TCollection*>(info->Object(object, true))) {
                        if (collection->Count() == 0) collection->Add();
                        for (int i = 0; i < collection->Count(); ++i)
                            SetLeftOutValues(*collection->Items(i), name + ".ITEM" + std::to_string(i) + ".", depth + 1, seen, out);
                    }
                continue;
            case TPropKind::Strings:
            case TPropKind::Component:
            case TPropKind::Event: continue;
            default: break;
            }
            if (!info->Get || !info->Set) continue;
            // Taken before the change, because this is the value a new object would show if the
            // file said nothing about the property.
            const std::string fresh = TripValueText(info->Get(object));
            if (SetToLeftOutValue(object, *info)) out.push_back({name, fresh});
        } catch (const Exception&) {
            // A part or value the object refuses is not set; what was set still has to come back.
        }
    }
}

}  // namespace

std::vector<TLeftOut> SetToLeftOutValues(TPersistent& object)
{
    std::set<const TObject*> seen;
    std::vector<TLeftOut> out;
    SetLeftOutValues(object, "", 0, seen, out);
    return out;
}

std::string ValueAtPath(TPersistent& object, const std::string& path)
{
    return TripValueText(GetPropValue(&object, path));
}

}  // namespace roundtrip
