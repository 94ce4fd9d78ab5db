// Chart files written by an earlier build still load with the look they had: one file per kind
// of chart part (series, functions, tools, animations, the chart itself), each holding every
// registered class of that kind with every option set to another value. Beside each file lie
// the options as that build read them back and, where that differs, as they were set; a value
// read now must be one of the two (reading now may give back what the earlier build lost,
// never anything else).
// With QB_WRITE_CHART_FIXTURES naming a folder, the test writes the files there instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/output/DuvStore.h"
#include "chart/output/support_ChartRoundTrip.h"
#include "chart/output/support_DuvStoreTest.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

using namespace roundtrip;

// The kind of chart part a class is, by the base it comes from; empty for other classes.
std::string KindOf(const TClassInfo& info)
{
    if (info.InheritsFrom(std::string("TDuvCustomAnimation")) || info.InheritsFrom(std::string("TDuvAnimation")))
        return "animations";
    if (info.InheritsFrom(std::string("TChartSeries"))) return "series";
    if (info.InheritsFrom(std::string("TDuvFunction"))) return "functions";
    if (info.InheritsFrom(std::string("TDuvCustomTool"))) return "tools";
    return {};
}

// Animations of the fixture all play in one animation tool.
TComponent* PlaceFixtureAnimation(const TClassInfo& info, TCustomAxisPanel& chart, const std::string& name)
{
    if (!info.InheritsFrom(TDuvAnimation::StaticClass())) return nullptr;
    auto* tool = dynamic_cast<TDuvAnimationTool*>(chart.FindComponent("Animations"));
    if (!tool) {
        tool = new TDuvAnimationTool(&chart);
        tool->SetName("Animations");
        tool->SetParentChart(&chart);
    }
    auto* animation = dynamic_cast<TDuvAnimation*>(info.Create(&chart));
    if (!animation) return nullptr;
    animation->SetName(name);
    animation->SetAnimate(tool->Animate());
    return animation;
}

// A value on one line: line breaks as "\n".
std::string OneLine(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// "Name path=value" of every part of the chart named in names, the chart itself as "Chart".
std::vector<std::string> DescribedParts(TCustomAxisPanel& chart, const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& line : Described(chart)) out.push_back("Chart " + OneLine(line));
    for (const std::string& name : names) {
        TComponent* part = FindDeep(chart, name);
        if (!part) {
            out.push_back(name + " missing");
            continue;
        }
        for (const std::string& line : Described(*part)) out.push_back(name + " " + OneLine(line));
    }
    return out;
}

struct TFixtureChart {
    TComponentPtr<TCustomAxisPanel> Chart;
    std::vector<std::string> Names;
};

// A chart with every registered class of the kind, each set to other values; "chart" is the
// chart alone.
TFixtureChart FixtureChart(const std::string& kind)
{
    TFixtureChart fixture;
    fixture.Chart.reset(new TChart(nullptr));
    TWalk walk;
    if (kind == "chart") {
        Perturb(*fixture.Chart, 0, walk);
        PerturbDefined(*fixture.Chart);
        return fixture;
    }
    for (const std::string& className : RegisteredClassNames()) {
        const TClassInfo& info = FindClass(className);
        if (info.IsAbstract() || NotInChartFiles().count(className) || KindOf(info) != kind) continue;
        const std::string name = className.substr(1) + "1";
        TComponent* part = PlaceInto(info, *fixture.Chart, name, &PlaceFixtureAnimation);
        if (!part) continue;
        fixture.Names.push_back(name);
        walk.Seen.clear();
        Perturb(*part, 0, walk);
        PerturbDefined(*part);
        if (auto* series = dynamic_cast<TChartSeries*>(part)) series->SortByOrder();
    }
    return fixture;
}

const std::vector<std::string>& FixtureKinds()
{
    static const std::vector<std::string> kinds{"chart", "series", "functions", "tools", "animations"};
    return kinds;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << '\n';
}

std::vector<std::string> NamesOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        const std::string name = line.substr(0, line.find(' '));
        if (name != "Chart" && (names.empty() || names.back() != name)) names.push_back(name);
    }
    return names;
}

class ChartFileFixturesTest : public testing::Test {
protected:
    ChartFileFixturesTest() { demostest::StartDemoModules(); }
};

TEST_F(ChartFileFixturesTest, FilesOfAnEarlierBuildLoadWithTheLookTheyHad)
{
    if (const char* folder = std::getenv("QB_WRITE_CHART_FIXTURES")) {
        for (const std::string& kind : FixtureKinds()) {
            TFixtureChart fixture = FixtureChart(kind);
            const std::string bytes = storetest::SavedChart(*fixture.Chart);
            std::ofstream(std::string(folder) + "/" + kind + ".qbchart", std::ios::binary) << bytes;
            TScopedComponent<TChart> loaded(nullptr);
            TMemoryStream stream(bytes);
            EXPECT_EQ(LoadChartFromStream(loaded, stream), std::vector<std::string>{});
            const std::vector<std::string> read = DescribedParts(loaded, fixture.Names);
            WriteLines(std::string(folder) + "/" + kind + "-read.txt", read);
            // Of the values set, those read otherwise.
            const std::set<std::string> same(read.begin(), read.end());
            std::vector<std::string> lost;
            for (const std::string& line : DescribedParts(*fixture.Chart, fixture.Names))
                if (!same.count(line)) lost.push_back(line);
            WriteLines(std::string(folder) + "/" + kind + "-set.txt", lost);
        }
        GTEST_SKIP() << "fixtures written to " << folder;
    }
    for (const std::string& kind : FixtureKinds()) {
        SCOPED_TRACE(kind);
        const std::string base = qbtest::DataPath("chart/files/" + kind);
        const std::vector<std::string> setLines = ReadLines(base + "-set.txt");
        const std::vector<std::string> readLines = ReadLines(base + "-read.txt");
        ASSERT_FALSE(readLines.empty());
        TScopedComponent<TChart> loaded(nullptr);
        TMemoryStream stream(ReadWhole(base + ".qbchart"));
        EXPECT_EQ(LoadChartFromStream(loaded, stream), std::vector<std::string>{});
        const std::map<std::string, std::string> set = ValuesByPath(setLines), before = ValuesByPath(readLines);
        const std::map<std::string, std::string> now = ValuesByPath(DescribedParts(loaded, NamesOf(readLines)));
        int compared = 0;
        for (const auto& [path, value] : before) {
            auto found = now.find(path);
            if (found == now.end()) {
                // What a mark tip shows while the mouse passes is no part of a chart any more.
                static const std::set<std::string> passing = {"Format.Left", "Format.Top", "Format.Text",
                                                              "Format.Visible"};
                if (path.rfind("MarksTipTool", 0) == 0 && passing.count(path.substr(path.find(' ') + 1))) continue;
                // A value that has become its class's default is described no more, yet read as before.
                const std::string name = path.substr(0, path.find(' '));
                TCustomAxisPanel& chart = loaded;
                TObject* part = name == "Chart" ? &chart : FindDeep(chart, name);
                const TVariant read = part ? GetPropValue(part, path.substr(path.find(' ') + 1)) : TVariant();
                if (!read.IsNull() && read.AsString() == value) continue;
                ADD_FAILURE() << path << " is no longer read";
                continue;
            }
            ++compared;
            auto given = set.find(path);
            if (found->second != value && (given == set.end() || found->second != given->second))
                ADD_FAILURE() << path << " read " << value << " before and " << found->second << " now";
        }
        EXPECT_GT(compared, 0);
    }
}

}  // namespace
