#pragma once
// A chart file's round trip over registered classes: every published property a file may store
// is given another value (nested objects and collection items too), the chart is saved, loaded
// into a fresh chart, and both are described property path by property path.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"

namespace roundtrip {

// The objects met on the way (a chart reaches itself through its parts) and their classes.
struct TWalk {
    std::set<const TObject*> Seen;
    std::set<std::string> Reached;
};

// Gives every published property that a file may store a value other than the one it holds.
void Perturb(TPersistent& object, int depth, TWalk& walk);
// The same for what a file keeps besides published properties (axis labels, smoothing).
void PerturbDefined(TComponent& subject);
// "path=value" of every published property, nested objects and collection items included.
std::vector<std::string> Described(TPersistent& object);
// Such lines by what stands before "="; a line without "=" stands for itself.
std::map<std::string, std::string> ValuesByPath(const std::vector<std::string>& lines);

// Registered classes that no chart file holds on their own, with the reason.
const std::map<std::string, std::string>& NotInChartFiles();

// Places classes the chart modules up to the output one do not know (tools' animations, say);
// answers the instance, or none to leave the class to the standard placement.
using TPlacer = std::function<TComponent*(const TClassInfo& info, TCustomAxisPanel& chart, const std::string& name)>;

// An instance of a class other than a chart's, named name, placed in chart: one of its series or
// tools, or a function computing a series of its own (named name + "Host").
TComponent* PlaceInto(const TClassInfo& info, TCustomAxisPanel& chart, const std::string& name, const TPlacer& placer = {});

// Where an instance of the class stands in a fresh chart: the chart itself or, as PlaceInto puts
// it, an instance named "Subject".
TComponent* PlaceInChart(const TClassInfo& info, TComponentPtr<TCustomAxisPanel>& chart,
                         const TPlacer& placer = {});

// The first line where the text forms of two chart files part.
std::string FirstDifference(const std::string& a, const std::string& b);
TComponent* FindDeep(TComponent& owner, const std::string& name);

// One class through a file: what was written, what the load said, and both descriptions.
struct TClassTrip {
    bool Placed = false;
    TComponentPtr<TCustomAxisPanel> Chart, Loaded;
    TComponent* Subject = nullptr;
    TPersistent* Back = nullptr;  // the subject in the loaded chart
    std::string First, Second;    // the file and the loaded chart saved again
    std::vector<std::string> LoadProblems;
    std::vector<std::string> Written, Read;
};
TClassTrip RoundTripClass(const TClassInfo& info, TWalk& walk, const TPlacer& placer = {});
// Saves the trip's chart, loads the file into a fresh chart and finds the subject there.
void SaveAndOpen(TClassTrip& trip);

// A value a file leaves out, set where a new object holds another: the property's path as
// GetPropValue takes it ("Pen.Width", "Levels.ITEM0.Color") and the new object's value.
struct TLeftOut {
    std::string Path;
    std::string Fresh;
};
// Sets each published property of a new object and of its parts (one item added to an empty
// collection) whose file leaves out a value other than the one it holds: its declared default,
// or a value its stored rule leaves out (the other truth value, another identifier, the value
// a part of that class holds when made alone, 0 or "").
std::vector<TLeftOut> SetToLeftOutValues(TPersistent& object);
// The value at such a path, as text; parts made on first use are made.
std::string ValueAtPath(TPersistent& object, const std::string& path);

}  // namespace roundtrip
