/*
 * Keeps the sizing hooks in one map shared by the whole program and keyed by axis address.
 */
#include "chart/engine/AxisSizeHook.h"

#include <unordered_map>

namespace {

std::unordered_map<const TChartAxis*, TAxisSizeHook>& Hooks()
{
    static std::unordered_map<const TChartAxis*, TAxisSizeHook> hooks;
    return hooks;
}

}  // namespace

void SetAxisSizeHook(const TChartAxis* axis, TAxisSizeHook hook)
{
    if (hook)
        Hooks()[axis] = std::move(hook);
    else
        Hooks().erase(axis);
}

bool AxisSizeHooksInstalled() { return !Hooks().empty(); }

const TAxisSizeHook* AxisSizeHook(const TChartAxis* axis)
{
    const auto found = Hooks().find(axis);
    // The pointer leads into the map, so it holds until that axis' hook is removed.
    return found == Hooks().end() ? nullptr : &found->second;
}
