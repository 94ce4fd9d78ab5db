#pragma once
// Gallery pages that series and functions of several modules share. The gallery keeps pointers
// to these texts and groups its entries by their words.
#include <string>

inline std::string SeriesGalleryFinancial = "Financial";
inline std::string SeriesGalleryStats = "Stats";
