#pragma once
// The start-up count of a unit that lists its own tool classes: the first start lists them in
// the chart's tool class list, the last stop takes them out again, however often the unit starts.
#include <vector>

#include "chart/engine/ChartRegistry.h"

inline void StartToolUnit(int& starts, const std::vector<const TClassInfo*>& classes)
{
    if (starts++ == 0) RegisterToolClasses(classes);
}

inline void StopToolUnit(int& starts, const std::vector<const TClassInfo*>& classes)
{
    if (starts > 0 && --starts == 0) UnregisterToolClasses(classes);
}
