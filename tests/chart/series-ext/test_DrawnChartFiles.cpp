// Drawing is no part of a chart: a chart saved after drawing has the properties it had before,
// for every series type of the gallery with its sample values, gallery look and marks shown. The
// few a series is meant to set as it draws are listed.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvFunnel.h"
#include "chart/series-ext/DuvTernary.h"
#include "chart/series-ext/DuvVolumePipe.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/Streams.h"

namespace {

std::string SavedAsText(TChart& chart)
{
    TMemoryStream stream;
    SaveChartToStream(chart, stream, true, true);
    return stream.Bytes();
}

void LoadedFromText(TChart& chart, const std::string& text)
{
    chart.SetBounds(0, 0, 300, 200);
    TMemoryStream stream;
    stream.Write(text.data(), static_cast<std::int64_t>(text.size()));
    stream.SetPosition(0);
    LoadChartFromStream(chart, stream);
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

// The property a line of the text form sets, with its object's path below the chart; the lines
// of a binary value count as that value.
std::string PropertyOf(const std::string& line)
{
    std::string key = line.substr(0, line.find(" = "));
    if (key == line) key = line.substr(0, line.rfind('.') + 1) + "(data)";
    return key.substr(key.find('.') + 1);
}

// The properties one saving has and the other has not.
std::set<std::string> ChangedProperties(const std::string& before, const std::string& after)
{
    const std::set<std::string> a = LinesOf(before), b = LinesOf(after);
    std::set<std::string> changed;
    for (const std::string& line : a)
        if (!b.count(line)) changed.insert(PropertyOf(line));
    for (const std::string& line : b)
        if (!a.count(line)) changed.insert(PropertyOf(line));
    return changed;
}

struct TSetWhileDrawn {
    const char* seriesClass;
    const char* property;
};

// What a series is meant to set before each drawing: the radar's and the polar grid's angle
// step, the bubbles' pointer sized for the point drawn, the delta point's pointer sized to its
// picture.
const TSetWhileDrawn kMeantToSet[] = {
    {"TRadarSeries", "BottomAxis.Increment"},       {"TPolarGridSeries", "BottomAxis.Increment"},
    {"TBubbleSeries", "Series1.Pointer.HorizSize"}, {"TBubbleSeries", "Series1.Pointer.VertSize"},
    {"TBubble3DSeries", "Series1.Pointer.HorizSize"}, {"TBubble3DSeries", "Series1.Pointer.VertSize"},
    {"TDeltaPointSeries", "Series1.Pointer.HorizSize"}, {"TDeltaPointSeries", "Series1.Pointer.VertSize"},
};

template <std::size_t N>
std::set<std::string> ListedFor(const TSetWhileDrawn (&table)[N], const std::string& seriesClass)
{
    std::set<std::string> listed;
    for (const TSetWhileDrawn& entry : table)
        if (seriesClass == entry.seriesClass) listed.insert(entry.property);
    return listed;
}

std::string Joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += "\n  " + name;
    return text;
}

TEST(DrawnChartFiles, DrawingLeavesTheSavedPropertiesAsBefore)
{
    seriesexttest::StartSeriesExtModules();
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    int walked = 0;
    for (int t = 0; t < types.Count(); ++t) {
        const TDuvSeriesType& type = *types.TypeAt(t);
        if (!type.SeriesClass || type.FunctionClass) continue;
        const std::string seriesClass = type.SeriesClass->Name();
        const std::string name = seriesClass + " " + std::to_string(type.SubIndex);
        SCOPED_TRACE(name);
        TChart chart;
        chart.SetBounds(0, 0, 300, 200);
        seriesexttest::ShowGalleryType(chart, type);
        for (int i = 0; i < chart.CountSeries(); ++i)
            if (auto* series = dynamic_cast<TChartSeries*>(chart.GetSeries(i))) series->Marks().SetVisible(true);
        const std::string before = SavedAsText(chart);
        ASSERT_TRUE(chart.CreatePanelBitmap());
        const std::string after = SavedAsText(chart);
        // What a drawing sets, it sets the same each time: a second drawing saves as the first.
        // The saved chart loaded and drawn again is walked as the first drawing is.
        ASSERT_TRUE(chart.CreatePanelBitmap());
        EXPECT_EQ(Joined(ChangedProperties(after, SavedAsText(chart))), "") << name << " grows with each drawing";
        TChart reloaded;
        LoadedFromText(reloaded, after);
        const std::string loaded = SavedAsText(reloaded);
        ASSERT_TRUE(reloaded.CreatePanelBitmap());
        std::set<std::string> changed = ChangedProperties(before, after);
        changed.merge(ChangedProperties(loaded, SavedAsText(reloaded)));
        const std::set<std::string> meant = ListedFor(kMeantToSet, seriesClass);
        std::set<std::string> unexpected;
        for (const std::string& property : changed)
            if (!meant.count(property)) unexpected.insert(property);
        EXPECT_EQ(Joined(unexpected), "") << name;
        ++walked;
    }
    EXPECT_GT(walked, 50);
}

// What a series turns off in its chart (the funnel's and the volume pipe's vertical axis, the
// ternary's depth) it turns off as it joins the chart or becomes active: a chart saved before
// its first drawing saves as after it, and a file saved with it still on loads with it off.
TEST(DrawnChartFiles, ASeriesSetsItsChartUpAsItJoins)
{
    seriesexttest::StartSeriesExtModules();
    struct TCase {
        const char* Name;
        std::function<void(TChart&)> Add;
        std::function<bool(TChart&)> TurnedOff;
        std::function<void(TChart&)> TurnOn;
    };
    const auto axisOff = [](TChart& chart) { return !chart.LeftAxis()->Visible(); };
    const auto axisOn = [](TChart& chart) { chart.LeftAxis()->SetVisible(true); };
    const TCase cases[] = {
        {"funnel", [](TChart& chart) { (new TFunnelSeries(&chart))->SetParentChart(&chart); }, axisOff, axisOn},
        {"volume pipe", [](TChart& chart) { (new TVolumePipeSeries(&chart))->SetParentChart(&chart); }, axisOff, axisOn},
        {"ternary", [](TChart& chart) { (new TTernarySeries(&chart))->SetParentChart(&chart); },
         [](TChart& chart) { return !chart.View3D(); }, [](TChart& chart) { chart.SetView3D(true); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TChart chart;
        chart.SetBounds(0, 0, 300, 200);
        chart.SetView3D(true);
        c.Add(chart);
        dynamic_cast<TChartSeries*>(chart.GetSeries(0))->FillSampleValues(4);
        EXPECT_TRUE(c.TurnedOff(chart)) << "as it joins";
        c.TurnOn(chart);
        const std::string old = SavedAsText(chart);
        TChart loaded;
        LoadedFromText(loaded, old);
        ASSERT_EQ(loaded.CountSeries(), 1);
        EXPECT_TRUE(c.TurnedOff(loaded)) << "a file saved with it on";
        const std::string before = SavedAsText(loaded);
        ASSERT_TRUE(loaded.CreatePanelBitmap());
        EXPECT_EQ(Joined(ChangedProperties(before, SavedAsText(loaded))), "");
        // An inactive series leaves the chart as it is, also while it is read from a file.
        dynamic_cast<TChartSeries*>(chart.GetSeries(0))->SetActive(false);
        c.TurnOn(chart);
        TChart inactive;
        LoadedFromText(inactive, SavedAsText(chart));
        EXPECT_FALSE(c.TurnedOff(inactive)) << "an inactive series read";
        dynamic_cast<TChartSeries*>(inactive.GetSeries(0))->SetActive(true);
        EXPECT_TRUE(c.TurnedOff(inactive)) << "as it becomes active";
    }
}

}  // namespace
