#pragma once
// The gallery's template charts that need the financial and grid series: after the four plain
// templates, "Financial Stocks" (candles, volume on the right axis, a moving average of the
// closes) and "XYZ Data" (a surface with its filled contour). Registered at start-up, once those
// series are, the gallery uses it by its class name; after shut-down the plain builder serves.
#include "chart/editor/DuvGally.h"

class TDuvProTemplate : public TDuvTemplate {
    QB_CLASS(TDuvProTemplate, TDuvTemplate)
public:
    void AddTemplates() override;
};

void DuvProTemplateInitialization();
void DuvProTemplateFinalization();
