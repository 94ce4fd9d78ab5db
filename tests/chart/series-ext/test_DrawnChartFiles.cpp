// The text a mark format takes for each mark drawn is no part of its chart: a chart saved after
// drawing has the texts it had before, for every series type of the gallery with its sample
// values, gallery look and marks shown.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/RuRazaziSeries.h"

namespace {

std::string SavedAsText(TChart& chart)
{
    TMemoryStream stream;
    SaveChartToStream(chart, stream, true, true);
    return stream.Bytes();
}

// The lines of the text form that one saving has and the other has not, with their object's path.
std::set<std::string> LinesOf(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    std::vector<std::string> path;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        const std::string body = line.substr(start);
        if (body.rfind("object ", 0) == 0) {
            path.push_back(body.substr(7, body.find(':') - 7));
            continue;
        }
        if (body == "end") {
            if (!path.empty()) path.pop_back();
            continue;
        }
        std::string owner;
        for (const std::string& part : path) owner += part + ".";
        lines.insert(owner + body);
    }
    return lines;
}

bool IsText(const std::string& line)
{
    const std::size_t equals = line.find(" = ");
    return equals != std::string::npos && (line.compare(0, 5, "Text ") == 0 || line.rfind(".Text", equals) == equals - 5);
}

std::string TextDifferences(const std::string& before, const std::string& after)
{
    const std::set<std::string> a = LinesOf(before), b = LinesOf(after);
    std::string text;
    for (const std::string& line : a)
        if (IsText(line) && !b.count(line)) text += "\n  - " + line;
    for (const std::string& line : b)
        if (IsText(line) && !a.count(line)) text += "\n  + " + line;
    return text;
}

TEST(DrawnChartFiles, DrawingLeavesTheSavedTextsAsBefore)
{
    seriesexttest::StartSeriesExtModules();
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    int walked = 0;
    for (int t = 0; t < types.Count(); ++t) {
        const TDuvSeriesType& type = *types.TypeAt(t);
        if (!type.SeriesClass || type.FunctionClass) continue;
        const std::string name = type.SeriesClass->Name() + " " + std::to_string(type.SubIndex);
        SCOPED_TRACE(name);
        TChart chart;
        chart.SetBounds(0, 0, 300, 200);
        seriesexttest::ShowGalleryType(chart, type);
        for (int i = 0; i < chart.CountSeries(); ++i)
            if (auto* series = dynamic_cast<TChartSeries*>(chart.GetSeries(i))) series->Marks().SetVisible(true);
        const std::string before = SavedAsText(chart);
        ASSERT_TRUE(chart.CreatePanelBitmap());
        const std::string after = SavedAsText(chart);
        EXPECT_EQ(TextDifferences(before, after), "") << name;
        ++walked;
    }
    EXPECT_GT(walked, 50);
}

}  // namespace
