#include "chart/demos/DuvToolsGalleryDemos.h"

void AddChartToolDemos(std::vector<TToolDemoRow>& rows) { (void)rows; }
