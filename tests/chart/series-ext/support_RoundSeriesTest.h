#pragma once
// What the round series tests share: the recorded calls of one series and a chart whose own grid
// and scales stay out of the way of the points.
#include <string>
#include <vector>

#include "chart/series/support_SeriesTest.h"

namespace roundtest {

// The calls of the series' canvas group, from its start to its end (inner groups included).
std::vector<TRecordedCall> SeriesCalls(seriestest::TTestChart& chart, const std::string& name);
// "Name(args)" of the calls; only those of one name when given.
std::vector<std::string> Texts(const std::vector<TRecordedCall>& calls, const std::string& name = {});
// How many texts start with prefix.
int Count(const std::vector<std::string>& texts, const std::string& prefix);
// "x:y", as the tests compare screen points.
std::string Pt(const TPoint& p);
// No scales, spokes, ticks or rings: what a round series draws then is its points.
void HideGrid(TChart& chart);
// Pixels within one of each other.
void ExpectNear(const TPoint& actual, const TPoint& expected, const std::string& what);
// The picture tests' chart: 320 x 300, flat, without legend.
void PreparePicture(TChart& chart);
// The chart's picture looks like the fixture chart/series-ext/<name>.png.
void ExpectPicture(TChart& chart, const std::string& name);

}  // namespace roundtest
