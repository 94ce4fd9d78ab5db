#include "chart/demos/DuvToolsGalleryDemos.h"

void AddSeriesToolDemos(std::vector<TToolDemoRow>& rows) { (void)rows; }
