// The data exports of a whole chart holding one series of every class the gallery offers: each
// heading stands over its own column, whatever the value lists are called (or not called).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/Series.h"
#include "platform/core/Random.h"

namespace {

// The lines of a text export without its closing empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Cells of a line split at the delimiter outside double quotes.
int CellCount(const std::string& line, char delimiter)
{
    int cells = 1;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == delimiter && !quoted) ++cells;
    }
    return cells;
}

int CountOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// One chart of every series class, each filled with its own samples, after a line whose X
// values are not 0, 1, 2, ..., so that every series writes its X column too.
struct TEverySeriesChart {
    TComponent owner{nullptr};
    TChart* chart = new TChart(&owner);
    std::vector<std::string> classes;

    TEverySeriesChart()
    {
        auto* first = new TLineSeries(&owner);
        first->SetParentChart(chart);
        for (int i = 0; i < 5; ++i) first->AddPointXY(1.5 * i, i);
        SetRandSeed(11);
        for (const TClassInfo* cls : demostest::GallerySeriesClasses()) {
            CreateChartSeries(&owner, chart, *cls)->FillSampleValues(5);
            classes.push_back(cls->Name());
        }
    }
};

}  // namespace

TEST(DataExportEverySeries, TextHeadingsStandOverTheirColumns)
{
    demostest::StartDemoModules();
    TEverySeriesChart every;
    ASSERT_GT(every.classes.size(), 40u);
    const struct {
        const char* name;
        bool index, labels, colors;
        char delimiter;
        const char* quotes;
    } cases[] = {
        {"values only", false, false, false, '\t', ""},
        {"index, labels and colours", true, true, true, '\t', ""},
        {"semicolons and quotes", true, false, true, ';', "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSeriesDataText text(every.chart, nullptr);
        text.IncludeHeader = true;
        text.IncludeIndex = c.index;
        text.IncludeLabels = c.labels;
        text.IncludeColors = c.colors;
        text.TextDelimiter = c.delimiter;
        text.TextQuotes = c.quotes;
        const std::vector<std::string> lines = Lines(text.AsString());
        ASSERT_GE(lines.size(), 2u);
        const int header = CellCount(lines.front(), c.delimiter);
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(CellCount(lines[i], c.delimiter), header) << "line " << i;
    }
}

TEST(DataExportEverySeries, HtmlHeadingsStandOverTheirColumns)
{
    demostest::StartDemoModules();
    TEverySeriesChart every;
    TSeriesDataHTML html(every.chart, nullptr);
    html.IncludeHeader = true;
    html.IncludeIndex = true;
    const std::string table = html.AsString();
    const std::size_t headerEnd = table.find("</tr>");
    ASSERT_NE(headerEnd, std::string::npos);
    const int headings = CountOf(table.substr(0, headerEnd), "<th>");
    const int rows = CountOf(table, "<tr>") - 1;
    ASSERT_GT(rows, 0);
    EXPECT_EQ(CountOf(table, "<td>"), headings * rows);
}
