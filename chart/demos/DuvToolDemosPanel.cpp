#include "chart/demos/DuvToolsGalleryDemos.h"

void AddPanelToolDemos(std::vector<TToolDemoRow>& rows) { (void)rows; }
