#pragma once
// The gallery's template charts that need the financial and grid series: after the four plain
// templates, "Financial Stocks" (candles, volume on the right axis, a moving average of the
// closes) and "XYZ Data" (a surface with its filled contour). Installed as the gallery's template
// builder once those series are registered; the plain builder comes back at shut-down.

void DuvProTemplateInitialization();
void DuvProTemplateFinalization();
