#pragma once
// Texts that several extended series show and the editor's text table does not hold: gallery
// page names, legend words and sub-gallery captions. Each is defined once here rather than in
// every unit that shows it.
#include <string>

inline const std::string SeriesExtGalleryFinancial = "Financial";
inline const std::string SeriesExtGalleryStats = "Stats";
inline const std::string SeriesExtLegendUp = "Up";
inline const std::string SeriesExtLegendDown = "Down";
inline const std::string SeriesExtSubLines = "Lines";
