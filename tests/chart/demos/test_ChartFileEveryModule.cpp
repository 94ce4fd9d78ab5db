// Every registered class of every chart module, started as the program starts them, keeps in a
// chart file every option a user sets: each published writable property of the instance and of
// its published parts is set to another valid value, the chart is saved and loaded into a fresh
// chart, and both are compared property path by property path. A copy of each instance (Assign)
// streams the same bytes as the original.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/engine/RuRazazi.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/output/DuvStore.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/PropertyCopy.h"
#include "chart/demos/support_DemosTest.h"
#include "chart/output/support_ChartRoundTrip.h"
#include "chart/output/support_DuvStoreTest.h"

namespace {

using namespace roundtrip;

// Values a file leaves out on purpose, by the class that holds them and the property path.
struct TNotKept {
    const char* ClassName;
    const char* Path;  // a path or the start of paths ("Frame." for all of the picture)
    const char* Reason;
};
const std::vector<TNotKept>& NotKeptOnPurpose()
{
    static const std::vector<TNotKept> list{
        {"TDuvAnimationTool", "Loop",
         "the player's settings are not stored: a loaded tool's player has Speed 60 and Loop off"},
        {"TDuvAnimationTool", "Speed",
         "the player's settings are not stored: a loaded tool's player has Speed 60 and Loop off"},
        {"TPropertyAnimation", "Instance",
         "stored property animations are bound to the tool's chart after loading"},
        {"TFrameTool", "Frame.",
         "a built-in frame stores only its number; the picture is loaded from the resources"},
    };
    return list;
}

bool KeptOnPurposeOut(const TClassInfo& info, const std::string& path,
                      const std::vector<TNotKept>& onPurpose = NotKeptOnPurpose())
{
    for (const TNotKept& entry : onPurpose) {
        if (!info.InheritsFrom(std::string(entry.ClassName))) continue;
        const std::string prefix = entry.Path;
        if (prefix.back() == '.' ? path.rfind(prefix, 0) == 0 : path == prefix) return true;
    }
    return false;
}

// Classes that stand outside a chart file, beyond those of the output modules' round trip.
const std::map<std::string, std::string>& NotInChartFilesHere()
{
    static const std::map<std::string, std::string> reasons{
        {"TDuvAnimate", "the animation player: a chart file holds it only inside its animation tool"},
        {"TChartEditor", "the chart editor dialog sits on a form beside the chart"},
        {"TChartPreviewer", "the print preview dialog sits on a form beside the chart"},
        {"TLegendGrid", "the custom legend's grid sits on a form; the legend tool keeps its own"},
    };
    return reasons;
}

// Animations live in an animation tool of the chart, with another animation as their parent.
// Series whose items stand for their points get points first: an item is added with its point.
TComponent* PlaceSubject(const TClassInfo& info, TCustomAxisPanel& chart, const std::string& name)
{
    if (info.InheritsFrom(std::string("TCustomOrgSeries")) || info.InheritsFrom(std::string("TTreeMapSeries"))) {
        auto* series = dynamic_cast<TChartSeries*>(info.Create(&chart));
        if (!series) return nullptr;
        series->SetName(name);
        series->SetParentChart(&chart);
        series->FillSampleValues(3);
        return series;
    }
    if (!info.InheritsFrom(TDuvAnimation::StaticClass())) return nullptr;
    auto* tool = new TDuvAnimationTool(&chart);
    tool->SetName(name + "Player");
    tool->SetParentChart(&chart);
    auto* parent = new TNumberAnimation(&chart);
    parent->SetName(name + "Leader");
    parent->SetAnimate(tool->Animate());
    auto* animation = dynamic_cast<TDuvAnimation*>(info.Create(&chart));
    if (!animation) return nullptr;
    animation->SetName(name);
    animation->SetAnimate(tool->Animate());
    animation->SetParent(parent);
    // The editor makes a chart's animations for the chart they are in.
    if (auto* chartAnimation = dynamic_cast<TCustomAnimationChart*>(animation)) chartAnimation->SetChart(&chart);
    return animation;
}

// One registered class through a file, under its name.
struct TNamedTrip {
    std::string Name;
    const TClassInfo* Info;
    TClassTrip Trip;
};

class ChartFileEveryModuleTest : public testing::Test {
protected:
    ChartFileEveryModuleTest() { demostest::StartDemoModules(); }
    static void TearDownTestSuite() { trips.reset(); }

    // Every class a chart file holds, placed and taken through a file once for the suite and
    // shared by the tests that read the trips. A copy test may make a subject's parts that are
    // made on first read (and give an empty picture filters); the next compares the subject as
    // it then stands, original and copy alike.
    static const std::vector<TNamedTrip>& Trips()
    {
        if (trips) return *trips;
        trips = std::make_unique<std::vector<TNamedTrip>>();
        TWalk walk;
        for (const std::string& name : RegisteredClassNames()) {
            const TClassInfo& info = FindClass(name);
            if (info.IsAbstract() || NotInChartFiles().count(name) || NotInChartFilesHere().count(name)) continue;
            trips->push_back({name, &info, RoundTripClass(info, walk, &PlaceSubject)});
        }
        return *trips;
    }

private:
    static std::unique_ptr<std::vector<TNamedTrip>> trips;
};
std::unique_ptr<std::vector<TNamedTrip>> ChartFileEveryModuleTest::trips;

TEST_F(ChartFileEveryModuleTest, EveryOptionOfEveryRegisteredClassComesBack)
{
    int classes = 0, paths = 0;
    std::vector<std::string> losses, notPlaced;
    for (const auto& [name, classInfo, trip] : Trips()) {
        const TClassInfo& info = *classInfo;
        if (!trip.Placed) {
            if (info.InheritsFrom(TComponent::StaticClass())) notPlaced.push_back(name);
            continue;
        }
        SCOPED_TRACE(name);
        ++classes;
        EXPECT_EQ(trip.LoadProblems, std::vector<std::string>{});
        if (!trip.Back) {
            losses.push_back(name + ": not read back");
            continue;
        }
        const std::map<std::string, std::string> written = ValuesByPath(trip.Written), read = ValuesByPath(trip.Read);
        paths += static_cast<int>(written.size());
        for (const auto& [path, value] : written) {
            if (KeptOnPurposeOut(info, path)) continue;
            auto back = read.find(path);
            if (back == read.end()) losses.push_back(name + " " + path + "=" + value + " is missing");
            else if (back->second != value) losses.push_back(name + " " + path + "=" + value + " came back as " + back->second);
        }

    }
    std::string lost;
    for (const std::string& line : losses) lost += line + "\n";
    EXPECT_EQ(losses.size(), 0u) << lost;
    EXPECT_EQ(notPlaced, std::vector<std::string>{});
    std::printf("round trip: %d classes, %d property paths, %zu losses\n", classes, paths, losses.size());
    // The modules of the whole program are here: far more classes than the output modules hold.
    EXPECT_GT(classes, 150);
}


// Values a file leaves out that a new object does not hold, where the file must not keep them,
// by the class that holds them and the property path (as NotKeptOnPurpose).
const std::vector<TNotKept>& DefaultsNotKeptOnPurpose()
{
    static const std::vector<TNotKept> list{};
    return list;
}

// A file leaves out a value equal to its declared default (or to what its stored rule takes for
// one). Where a new object holds another value, a user who chose the default would open a chart
// showing the new object's value instead: each such value, set on a new instance of every class
// and on its parts, must come back from a file.
TEST_F(ChartFileEveryModuleTest, EveryValueAFileLeavesOutIsWhatANewObjectHolds)
{
    int classes = 0, disagreements = 0;
    std::vector<std::string> losses;
    for (const std::string& name : RegisteredClassNames()) {
        const TClassInfo& info = FindClass(name);
        if (info.IsAbstract() || NotInChartFiles().count(name) || NotInChartFilesHere().count(name)) continue;
        TClassTrip trip;
        trip.Subject = PlaceInChart(info, trip.Chart, &PlaceSubject);
        if (!trip.Subject) continue;
        ++classes;
        const std::vector<TLeftOut> leftOut = SetToLeftOutValues(*trip.Subject);
        if (leftOut.empty()) continue;
        SCOPED_TRACE(name);
        SaveAndOpen(trip);
        EXPECT_EQ(trip.LoadProblems, std::vector<std::string>{});
        if (!trip.Back) {
            losses.push_back(name + ": not read back");
            continue;
        }
        for (const TLeftOut& value : leftOut) {
            ++disagreements;
            if (KeptOnPurposeOut(info, value.Path) || KeptOnPurposeOut(info, value.Path, DefaultsNotKeptOnPurpose())) continue;
            const std::string set = ValueAtPath(*trip.Subject, value.Path), back = ValueAtPath(*trip.Back, value.Path);
            if (set != back)
                losses.push_back(name + " " + value.Path + "=" + set + " came back as " + back + " (a new object holds " +
                                 value.Fresh + ")");
        }
    }
    std::string lost;
    for (const std::string& line : losses) lost += line + "\n";
    EXPECT_EQ(losses.size(), 0u) << lost;
    std::printf("left out values: %d classes, %d values a new object does not hold, %zu losses\n", classes,
                disagreements, losses.size());
    EXPECT_GT(classes, 150);
}


// What a copy leaves out because that is what copying means, by the class that holds it and the
// property path: the copy is given the original's value there before the files are compared.
const std::vector<TNotKept>& CopiesLeaveOutOnPurpose()
{
    static const std::string control =
        "a chart's copy takes the chart's settings, not the control's place, size, look on its form, cursor, hint or Tag";
    static const std::vector<TNotKept> list{
        {"TCustomAxisPanel", "Tag", control.c_str()},
        {"TCustomAxisPanel", "Left", control.c_str()},
        {"TCustomAxisPanel", "Top", control.c_str()},
        {"TCustomAxisPanel", "Width", control.c_str()},
        {"TCustomAxisPanel", "Height", control.c_str()},
        {"TCustomAxisPanel", "Align", control.c_str()},
        {"TCustomAxisPanel", "Anchors", control.c_str()},
        {"TCustomAxisPanel", "BorderWidth", control.c_str()},
        {"TCustomAxisPanel", "ParentColor", control.c_str()},
        {"TCustomAxisPanel", "Locked", control.c_str()},
        {"TCustomAxisPanel", "Cursor", control.c_str()},
        {"TCustomAxisPanel", "Hint", control.c_str()},
        {"TCustomAxisPanel", "ShowHint", control.c_str()},
        {"TCustomAxisPanel", "TabStop", control.c_str()},
        {"TInnerChart", "Visible", control.c_str()},
        {"TCustomAxisPanel", "Panning.MouseWheel", "a chart's copy takes only InsideBounds of the panning"},
        {"TCustomAxisPanel", "ZoomWheel", "a chart's copy takes AllowPanning, ScrollMouseButton and Zoom, not ZoomWheel"},
        {"TCustomAxisPanel", "SeriesGroups", "series groups name series, which a chart's copy does not take"},
    };
    return list;
}

// The object the dotted path leads to from object, and the last name of the path.
TPersistent* CopyPathOwner(TPersistent& object, const std::string& path, std::string& last)
{
    TPersistent* at = &object;
    std::size_t start = 0;
    for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
        const TPropInfo* info = at->ClassType().FindProperty(path.substr(start, dot - start));
        at = info ? dynamic_cast<TPersistent*>(info->Object(*at, true)) : nullptr;
        if (!at) return nullptr;
        start = dot + 1;
    }
    last = path.substr(start);
    return at;
}

// Gives the copy the original's values that copying leaves out on purpose.
void TakeWhatCopiesLeaveOut(const TClassInfo& info, TPersistent& copy, TPersistent& original)
{
    for (const TNotKept& entry : CopiesLeaveOutOnPurpose()) {
        if (!info.InheritsFrom(std::string(entry.ClassName))) continue;
        std::string name;
        TPersistent* to = CopyPathOwner(copy, entry.Path, name);
        TPersistent* from = CopyPathOwner(original, entry.Path, name);
        const TPropInfo* property = to ? to->ClassType().FindProperty(name) : nullptr;
        ASSERT_TRUE(property && from) << info.Name() << " " << entry.Path;
        if (property->Kind == TPropKind::Collection || property->Kind == TPropKind::Object)
            dynamic_cast<TPersistent*>(property->Object(*to, true))->Assign(dynamic_cast<TPersistent*>(property->Object(*from, true)));
        else
            property->Set(*to, property->Get(*from));
    }
}

// Copies that take less than a file keeps because that is what copying them means.
const std::map<std::string, std::string>& CopiesTakeLessOnPurpose()
{
    const std::string timing =
        "an animation's copy takes only its timing settings: not its Tag, timing style, parent or events";
    static const std::map<std::string, std::string> reasons{
        {"TColorsAnimation", timing},
        {"TCustomExpandAnimation", timing},
        {"TLineAnimation", timing},
        {"TNumberAnimation", timing},
        {"TPlaySoundAnimation", timing + "; of its own settings the sound animation's copy takes the file name only"},
        {"TRandomPointsAnimation", timing},
        {"TRotate3DAnimation", timing},
        {"TSeriesAnimation", timing},
        {"TSeriesTransitionAnimation", timing},
        {"TSinusAnimation", timing},
        {"TToggleAnimation", timing},
        {"TTransformAnimation", timing},
    };
    return reasons;
}

TEST_F(ChartFileEveryModuleTest, CopyOfEveryRegisteredClassStreamsAsItsOriginal)
{
    std::vector<std::string> copies, nowAlike;
    for (const auto& [name, classInfo, trip] : Trips()) {
        const TClassInfo& info = *classInfo;
        if (!trip.Placed) continue;
        TComponentPtr<TCustomAxisPanel> other;
        TComponent* copy = PlaceInChart(info, other, &PlaceSubject);
        if (!copy) continue;
        std::string difference;
        try {
            // Describing the subject made what is made on first read (a contour level's pen, in
            // the level's colour): the copy is held against the original as it stands now.
            const std::string original = storetest::SavedChart(*trip.Chart);
            copy->Assign(trip.Subject);
            TakeWhatCopiesLeaveOut(info, *copy, *trip.Subject);
            if (auto* series = dynamic_cast<TChartSeries*>(copy)) series->SortByOrder();
            const std::string copied = storetest::SavedChart(*other);
            if (copied != original) difference = FirstDifference(original, copied);
        } catch (const Exception& e) {
            difference = "Assign raises " + e.Message();
        }
        const bool known = CopiesTakeLessOnPurpose().count(name) > 0;
        if (!difference.empty() && !known) copies.push_back(name + ": " + difference);
        if (difference.empty() && known) nowAlike.push_back(name);
    }
    std::string copyText;
    for (const std::string& line : copies) copyText += line + "\n";
    EXPECT_EQ(copies.size(), 0u) << copyText;
    EXPECT_EQ(nowAlike, std::vector<std::string>{});
    std::printf("copies: %zu classes take less on purpose, %zu paths are left out on purpose\n",
                CopiesTakeLessOnPurpose().size(), CopiesLeaveOutOnPurpose().size());
}

// Published values a class's Assign still sets by hand, by the class that holds them and the
// property ("*": every one), with the reason they may.
struct THandCopy {
    const char* ClassName;
    const char* Property;
    const char* Reason;
};
const std::vector<THandCopy>& CopiedByHandStill()
{
    static const std::vector<THandCopy> list{
        {"TOrgItem", "Format",
         "setting a format shows the item's own text; the copy then gives it the text of the source's format"},
    };
    return list;
}

const THandCopy* AllowedHandCopy(const TClassInfo& info, const std::string& property)
{
    for (const THandCopy& entry : CopiedByHandStill())
        if (info.InheritsFrom(std::string(entry.ClassName)) && (entry.Property == std::string("*") || property == entry.Property))
            return &entry;
    return nullptr;
}

// The published property a described path starts with ("Pen" of "Pen.Width", "Levels" of
// "Levels[0].Color"); none for what a file keeps besides them.
const TPropInfo* PathHead(const TPersistent& object, const std::string& path)
{
    return object.ClassType().FindProperty(path.substr(0, path.find_first_of(".[")));
}

// The class whose table declares the property first.
std::string DeclaredBy(const TClassInfo& info, const std::string& property)
{
    const TClassInfo* at = &info;
    const TPropInfo* found = info.FindProperty(property);
    while (at->Parent() && at->Parent()->FindProperty(property) == found) at = at->Parent();
    return at->Name();
}

// Copies source into dest with dest's own table copy silenced (parts still copy themselves): a
// published value that reaches dest all the same was set by a line of dest's Assign. Where the
// table would set that property too it is set twice; where the Assign never asks the table at
// all, its published values take a road of their own. Answers what is not allowed, or nothing;
// counts the allowances that were needed.
std::string HandRoads(TPersistent& dest, TPersistent& source, std::set<const THandCopy*>& needed)
{
    const std::map<std::string, std::string> before = ValuesByPath(Described(dest)), from = ValuesByPath(Described(source));
    std::set<std::string> table;
    try {
        const TPropertyCopyWatch watch([&](TPersistent& to, TPersistent&, const TPropInfo& info) {
            if (&to != &dest) return false;
            table.insert(info.Name);
            return true;
        });
        dest.Assign(&source);
    } catch (const Exception& e) {
        return "Assign raises " + e.Message();
    }
    std::set<std::string> byHand;
    for (const auto& [path, value] : ValuesByPath(Described(dest))) {
        const TPropInfo* head = PathHead(dest, path);
        auto was = before.find(path), wanted = from.find(path);
        if (!head || was == before.end() || wanted == from.end()) continue;
        if (was->second != wanted->second && value == wanted->second) byHand.insert(head->Name);
    }
    std::string found;
    for (const std::string& name : byHand) {
        if (!table.empty() && !table.count(name)) continue;
        if (const THandCopy* allowed = AllowedHandCopy(dest.ClassType(), name)) {
            needed.insert(allowed);
            continue;
        }
        found += (found.empty() ? "" : ", ") + name + " (" + DeclaredBy(dest.ClassType(), name) + ")";
    }
    if (found.empty()) return found;
    return (table.empty() ? "copied by hand only: " : "set by hand and by the table: ") + found;
}

void PartRoads(TPersistent& fresh, TPersistent& original, const std::string& path, int depth,
               std::set<std::string>& partsSeen, std::set<const THandCopy*>& needed, std::vector<std::string>& found);

// The items of a collection (levels, polygons, lines, filters), each class of item once over the
// walk: an item added to the fresh instance's collection takes the original's item, and so do
// the parts of the item.
void ItemRoads(TCollection& fresh, TCollection& original, const std::string& path, int depth,
               std::set<std::string>& partsSeen, std::set<const THandCopy*>& needed, std::vector<std::string>& found)
{
    for (int i = 0; i < original.Count(); ++i) {
        TCollectionItem& from = *original.Items(i);
        if (partsSeen.count(from.ClassName())) continue;
        // An item met too deep for its own parts is copied here but walked where it is met higher.
        const bool whole = depth + 1 <= 3;
        TCollectionItem* to = nullptr;
        try {
            to = &from.ClassType() == &fresh.ItemClass() ? fresh.Add() : fresh.AddItem(from.ClassType());
        } catch (const Exception& e) {
            found.push_back(from.ClassName() + " (" + path + "): a fresh item is refused: " + e.Message());
            continue;
        }
        if (&to->ClassType() != &from.ClassType()) continue;
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (whole) {
            partsSeen.insert(from.ClassName());
            PartRoads(*to, from, at + ".", depth + 1, partsSeen, needed, found);
        }
        const std::string road = HandRoads(*to, from, needed);
        if (!road.empty()) found.push_back(from.ClassName() + " (" + at + "): " + road);
    }
}

// The parts a class publishes (pens, legends, walls) and the items of its collections, each
// class of part once over the walk: a fresh instance's part takes the original's part.
void PartRoads(TPersistent& fresh, TPersistent& original, const std::string& path, int depth,
               std::set<std::string>& partsSeen, std::set<const THandCopy*>& needed, std::vector<std::string>& found)
{
    if (depth > 3) return;
    for (const TPropInfo* info : original.ClassType().Properties()) {
        if ((info->Kind != TPropKind::Object && info->Kind != TPropKind::Collection) || info->NeverStored) {
            // A picture's filters are written by the picture itself, yet they are items a user sets.
            if (!(info->Kind == TPropKind::Object && SameIdent(info->Name, "Filters"))) continue;
        }
        auto* from = dynamic_cast<TPersistent*>(info->Object(original, true));
        auto* to = from ? dynamic_cast<TPersistent*>(info->Object(fresh, true)) : nullptr;
        if (!to || dynamic_cast<TComponent*>(to) || &to->ClassType() != &from->ClassType()) continue;
        // A picture holds no filter until a user adds one: one of each class, so that their parts are walked.
        if (auto* filters = dynamic_cast<TFilterItems*>(from); filters && filters->Count() == 0)
            for (const std::string& name : RegisteredClassNames())
                if (const TClassInfo& filter = FindClass(name); !filter.IsAbstract() && filter.InheritsFrom(TDuvFilter::StaticClass()))
                    filters->AddFilter(filter);
        if (auto* items = dynamic_cast<TCollection*>(from))
            ItemRoads(*dynamic_cast<TCollection*>(to), *items, path + info->Name, depth, partsSeen, needed, found);
        if (info->Kind == TPropKind::Collection || partsSeen.count(to->ClassName())) continue;
        // A part met at the deepest level is copied here, and walked whole where it is met higher.
        if (depth < 3) {
            partsSeen.insert(to->ClassName());
            PartRoads(*to, *from, path + info->Name + ".", depth + 1, partsSeen, needed, found);
        } else if (std::none_of(to->ClassType().Properties().begin(), to->ClassType().Properties().end(), [](const TPropInfo* p) {
                       return p->Kind == TPropKind::Object || p->Kind == TPropKind::Collection;
                   })) {
            partsSeen.insert(to->ClassName());  // a part without parts is walked whole here
        }
        const std::string road = HandRoads(*to, *from, needed);
        if (!road.empty()) found.push_back(to->ClassName() + " (" + path + info->Name + "): " + road);
    }
}

// A copy takes each published value once, through the property table: the class's own Assign
// adds only what the table cannot say (unpublished state, links, owned parts it does not publish).
TEST_F(ChartFileEveryModuleTest, CopyOfEveryRegisteredClassSetsEachPublishedValueOnce)
{
    std::set<std::string> partsSeen;
    std::set<const THandCopy*> needed;
    std::vector<std::string> found;
    int classes = 0;
    for (const auto& [name, classInfo, trip] : Trips()) {
        const TClassInfo& info = *classInfo;
        if (!trip.Placed) continue;
        TComponentPtr<TCustomAxisPanel> first, second;
        TComponent* copy = PlaceInChart(info, first, &PlaceSubject);
        TComponent* partsCopy = PlaceInChart(info, second, &PlaceSubject);
        if (!copy || !partsCopy) continue;
        ++classes;
        const std::string road = HandRoads(*copy, *trip.Subject, needed);
        if (!road.empty()) found.push_back(name + ": " + road);
        PartRoads(*partsCopy, *trip.Subject, "", 0, partsSeen, needed, found);
    }
    std::string text;
    for (const std::string& line : std::set<std::string>(found.begin(), found.end())) text += line + "\n";
    EXPECT_EQ(text, "");
    std::vector<std::string> notNeeded;
    for (const THandCopy& entry : CopiedByHandStill())
        if (!needed.count(&entry)) notNeeded.push_back(std::string(entry.ClassName) + "." + entry.Property);
    EXPECT_EQ(notNeeded, std::vector<std::string>{});
    EXPECT_GT(classes, 150);
    // The items of collections are walked too: contour levels, map polygons, drawn lines, ...
    for (const char* item : {"TContourLevel", "TDuvPolygon", "TDrawLine", "TFibonacciItem", "TGaugeRange", "TOrgItem", "TFilterRegion"})
        EXPECT_TRUE(partsSeen.count(item)) << item << " was not walked";
}

// A change of series class keeps the look by copying values listed by name. Every series class
// takes the format of every other: each name of each list is copied between two classes that
// publish it as one value at least once, and no pair publishes a listed name as values of two
// kinds, so that a renamed or retyped property cannot drop out of the copy unseen.
TEST_F(ChartFileEveryModuleTest, EveryNameAFormatCopyListsIsPublishedByBothSeries)
{
    std::vector<TComponentPtr<TCustomAxisPanel>> charts;
    std::vector<TCustomChartSeries*> series;
    std::vector<std::string> notPlaced;
    for (const std::string& name : RegisteredClassNames()) {
        const TClassInfo& info = FindClass(name);
        if (info.IsAbstract() || !info.InheritsFrom(TCustomChartSeries::StaticClass())) continue;
        charts.emplace_back();
        if (auto* placed = dynamic_cast<TCustomChartSeries*>(PlaceInChart(info, charts.back(), &PlaceSubject)))
            series.push_back(placed);
        else
            notPlaced.push_back(name);
    }
    EXPECT_EQ(notPlaced, std::vector<std::string>{});
    std::map<std::string, int> copies;  // "file:line name" of each list's names: pairs that copied it
    std::set<std::string> unlike;
    const TNamedCopyWatch watch([&](const TPersistent& dest, const TPersistent& source, const char* name,
                                    TNamedCopyResult result, const TNamedList& list) {
        const std::string file = list.File;
        const std::string at = file.substr(std::min(file.find("chart/"), file.size())) + ":" + std::to_string(list.Line) + " " + name;
        copies[at] += result == TNamedCopyResult::Copied;
        if (result == TNamedCopyResult::PublishedUnlike)
            unlike.insert(at + ": " + dest.ClassName() + " and " + source.ClassName() + " publish values of two kinds");
    });
    for (TCustomChartSeries* dest : series)
        for (TCustomChartSeries* source : series) dest->AssignFormat(source);
    std::string text;
    for (const auto& [at, copied] : copies)
        if (copied == 0) text += at + ": no two series publish it alike\n";
    for (const std::string& line : unlike) text += line + "\n";
    EXPECT_EQ(text, "");
    EXPECT_GT(series.size(), 80u);
    EXPECT_GT(copies.size(), 150u);  // the names of every list, not of a few
}

}  // namespace
