#pragma once
// Where a panel's window lies on the screen: windows that show a panel implement this beside
// IPanelWindow, so a chart model can open a pop-up menu at a point of its own.
#include "chart/graphics/DuvTypes.h"

class IPanelScreenMapping {
public:
    virtual ~IPanelScreenMapping() = default;
    // A client point in screen coordinates.
    virtual TPoint ClientToScreen(const TPoint& p) const = 0;
};
