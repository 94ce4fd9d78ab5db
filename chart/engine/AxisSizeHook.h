#pragma once
// The sizing step a special series takes on an axis it holds (the equi-volume boxes): asked once
// per paint when the axis' range is final and before any position is taken. It answers the pixels
// to keep free at the axis' start and end; 0 and 0 leave the range as it is. The hooks live beside
// the axes, so a chart whose axes have none pays nothing for them.
#include <functional>

class TChartAxes;
class TChartAxis;

using TAxisSizeHook = std::function<void(TChartAxis* axis, int& startPixels, int& endPixels)>;

// Installs the axis' hook (an empty one removes it); the hook goes with its axis.
void SetAxisSizeHook(const TChartAxis* axis, TAxisSizeHook hook);
// Whether any axis has a hook: a chart without one skips the asking.
bool AxisSizeHooksInstalled();
// The installed hook; none without one.
const TAxisSizeHook* AxisSizeHook(const TChartAxis* axis);
// Asks the hooks of the chart's axes in list order and keeps free what they answer.
void AskAxisSizeHooks(const TChartAxes& axes);
