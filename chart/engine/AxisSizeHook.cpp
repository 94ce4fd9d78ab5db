#include "chart/engine/AxisSizeHook.h"

#include <unordered_map>

#include "chart/engine/RuRazaziAxis.h"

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

const TAxisSizeHook* AxisSizeHook(const TChartAxis* axis)
{
    const auto found = Hooks().find(axis);
    return found == Hooks().end() ? nullptr : &found->second;
}

void AskAxisSizeHooks(const TChartAxes& axes)
{
    if (Hooks().empty()) return;
    for (TChartAxis* axis : axes) {
        const TAxisSizeHook* hook = AxisSizeHook(axis);
        if (!hook) continue;
        int start = 0, end = 0;
        // A copy: the hook may replace itself.
        const TAxisSizeHook ask = *hook;
        ask(axis, start, end);
        if (start == 0 && end == 0) continue;
        if (axis->Horizontal())
            ExtendRangeByPixels(axis, start, 0, end, 0);
        else
            ExtendRangeByPixels(axis, 0, start, 0, end);
    }
}
