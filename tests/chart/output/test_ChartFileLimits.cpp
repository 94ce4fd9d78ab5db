// Chart files built to exhaust the loader: nested chart pictures, many chart pictures, many
// components. Each loads within the loader's counts and a memory bound or is refused with the
// limit named, and a refused file leaves the chart as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "chart/output/DuvEditPro.h"
#include "chart/output/DuvStore.h"
#include "chart/output/DuvURL.h"
#include "chart/series/SeriesShape.h"
#include "chart/series/Series.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"
#include "support_DuvStoreTest.h"

namespace {

using namespace storetest;

std::string LengthBytes(std::uint32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// The bomb's shape, taken from the small file: each level is a chart whose background picture
// is the next level's chart file, then a run of properties.
struct TNestedCharts {
    std::string Head;  // the chart's first properties up to the picture's data value
    std::string Tail;  // the properties after it and the two end markers

    explicit TNestedCharts(const std::string& sample)
    {
        const std::size_t picture = sample.find("\x0e" "BackImage.Data\x0a");
        EXPECT_NE(picture, std::string::npos);
        Head = sample.substr(0, picture);
        const std::size_t canvas = sample.rfind("\x0d" "DefaultCanvas");
        Tail = sample.substr(canvas);
    }
    // Built outside in with the lengths worked out inside out, so a deep file costs linear time.
    std::string Build(int depth) const
    {
        const std::string marker = "\x0e" "BackImage.Data\x0a";
        const std::string kind = "\x0b" "TChartImage";
        std::vector<std::uint32_t> sizes(std::size_t(depth) + 1);
        sizes[0] = std::uint32_t(Head.size() + Tail.size());
        for (int i = 1; i <= depth; ++i)
            sizes[std::size_t(i)] = std::uint32_t(Head.size() + marker.size() + 4 + kind.size() + sizes[std::size_t(i) - 1] + Tail.size());
        std::string bytes;
        bytes.reserve(sizes.back());
        for (int i = depth; i >= 1; --i) bytes += Head + marker + LengthBytes(std::uint32_t(kind.size() + sizes[std::size_t(i) - 1])) + kind;
        bytes += Head;
        for (int i = 0; i <= depth; ++i) bytes += Tail;
        return bytes;
    }
};

// The bytes as the component text writes binary data.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        hex += digits[std::uint8_t(c) >> 4];
        hex += digits[std::uint8_t(c) & 15];
    }
    return hex;
}

// A chart picture's data: an empty chart's file.
std::string SmallChartPicture()
{
    TChart small;
    TMemoryStream stream;
    SaveChartToStream(small, stream, false, false);
    return "\x0b" "TChartImage" + stream.Bytes();
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class ChartFileLimitsTest : public testing::Test {
protected:
    ChartFileLimitsTest()
    {
        StartStoreModules();
        // A series with a brush, whose picture may be a chart file.
        RegisterClassForStreaming(TChartShape::StaticClass());
        FillSampleChart(chart_);
        before_ = DescribeChart(chart_);
    }
    // The message of a load that must be refused, after checking the chart is unchanged.
    std::string Refused(const std::string& bytes)
    {
        TMemoryStream stream(bytes);
        std::string message = "loaded";
        try {
            LoadChartFromStream(chart_, stream);
        } catch (const EChartTooComplex& e) {
            message = e.Message();
        }
        EXPECT_EQ(DescribeChart(chart_), before_);
        return message;
    }
    TChart chart_;
    std::string before_;
};

}  // namespace

TEST_F(ChartFileLimitsTest, NestedChartPicturesLoadOnceOrAreRefused)
{
    const std::string sample = qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_DuvStore/picture_bomb_20.duv"));
    const TNestedCharts shape(sample);
    ASSERT_EQ(shape.Build(20), sample) << "the generator makes the sample's shape";

    // Within the depth limit the nested charts load.
    {
        TChart chart;
        TMemoryStream stream(shape.Build(kMaxChartPictureDepth));
        EXPECT_NO_THROW(LoadChartFromStream(chart, stream));
    }
    // Each once: the loader counts every chart picture it reads, and nested ones beside flat
    // ones up to the picture limit still load; one more flat picture is refused.
    const auto nestedAndFlat = [&](int flat) {
        const std::string nested = Hex("\x0b" "TChartImage" + shape.Build(kMaxChartPictureDepth - 1));
        const std::string small = Hex(SmallChartPicture());
        std::string text = "object TChart\r\n  BackImage.Data = {" + nested + "}\r\n";
        for (int i = 0; i < flat; ++i) text += "  object TChartShape\r\n    Brush.Image.Data = {" + small + "}\r\n  end\r\n";
        return text + "end\r\n";
    };
    {
        TChart chart;
        TMemoryStream stream(nestedAndFlat(kMaxChartFilePictures - kMaxChartPictureDepth));
        EXPECT_NO_THROW(LoadChartFromStream(chart, stream));
        EXPECT_EQ(chart.CountSeries(), kMaxChartFilePictures - kMaxChartPictureDepth);
    }
    EXPECT_EQ(Refused(nestedAndFlat(kMaxChartFilePictures - kMaxChartPictureDepth + 1)),
              "The chart file is too complex to load: it holds more than " + std::to_string(kMaxChartFilePictures) + " chart pictures");

    EXPECT_EQ(Refused(sample), "The chart file is too complex to load: it nests chart pictures more than " +
                                   std::to_string(kMaxChartPictureDepth) + " deep");
    // 100,000 levels, 13 MB: refused within 256 MB more than before.
    const std::string deep = shape.Build(100'000);
    EXPECT_GT(deep.size(), 13'000'000u);
    const long peakBefore = PeakKilobytes();
    {
        const qbtest::HangGuard guard("refusing 100,000 nested chart pictures");
        EXPECT_NE(Refused(deep), "loaded");
    }
    EXPECT_LT(PeakKilobytes() - peakBefore, 256 * 1024);
}

TEST_F(ChartFileLimitsTest, ComponentsAndPicturesAreCounted)
{
    const std::string hex = Hex(SmallChartPicture());
    const auto shapes = [&](int count) {
        std::string text = "object TChart\r\n";
        for (int i = 0; i < count; ++i) text += "  object TChartShape\r\n    Brush.Image.Data = {" + hex + "}\r\n  end\r\n";
        return text + "end\r\n";
    };
    const auto sources = [](int count) {
        std::string text = "object TChart\r\n";
        for (int i = 0; i < count; ++i) text += "  object TDuvSeriesSourceFile\r\n  end\r\n";
        return text + "end\r\n";
    };
    struct Case {
        const char* Name;
        std::string Text;
        std::string Message;
    } const cases[] = {
        {"pictures at the limit", shapes(kMaxChartFilePictures), "loaded"},
        {"one picture more", shapes(kMaxChartFilePictures + 1),
         "The chart file is too complex to load: it holds more than " + std::to_string(kMaxChartFilePictures) + " chart pictures"},
        {"components over the limit", sources(kMaxChartFileComponents + 1),
         "The chart file is too complex to load: it creates more than " + std::to_string(kMaxChartFileComponents) + " components"},
    };
    for (const Case& c : cases) {
        const qbtest::HangGuard guard(c.Name);
        if (c.Message == "loaded") {
            TChart chart;
            TMemoryStream stream(c.Text);
            EXPECT_NO_THROW(LoadChartFromStream(chart, stream)) << c.Name;
        } else {
            EXPECT_EQ(Refused(c.Text), c.Message) << c.Name;
        }
    }
}

// Loading from a file names the file in the message.
TEST_F(ChartFileLimitsTest, TheFileIsNamed)
{
    const TNestedCharts shape(qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_DuvStore/picture_bomb_20.duv")));
    qbtest::TempDir dir;
    const std::string path = dir.file("deep.duv");
    qbtest::WriteFileBytes(path, shape.Build(kMaxChartPictureDepth + 1));
    try {
        LoadChartFromFile(chart_, path);
        ADD_FAILURE() << "loaded";
    } catch (const EChartTooComplex& e) {
        EXPECT_EQ(e.Message(), "The chart file \"" + path + "\" is too complex to load: it nests chart pictures more than " +
                                   std::to_string(kMaxChartPictureDepth) + " deep");
    }
    EXPECT_EQ(DescribeChart(chart_), before_);
}

// Freeing a chart of many components costs in proportion to them: sixteen times as many take
// far less than the square's 256 times as long.
TEST_F(ChartFileLimitsTest, FreeingManyComponentsTakesTimeAlongTheirNumber)
{
    // Line series with two points each, and a source beside every tenth.
    const auto seconds = [](int count) {
        auto* chart = new TChart(nullptr);
        for (int i = 0; i < count; ++i) {
            auto* line = new TLineSeries(chart);
            line->SetParentChart(chart);
            line->AddPointXY(i, i % 7);
            line->AddPointXY(i + 1, i % 5);
            if (i % 10 == 0) new TDuvSeriesSourceFile(chart);
        }
        // The thread's own time: a busy machine taking the processor away mid-way does not count.
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        chart->Free();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    };
    const auto best = [&](int count) { return std::min({seconds(count), seconds(count), seconds(count)}); };
    const int small = 600, large = small * 16;
    const qbtest::HangGuard guard("freeing many components", 600);
    seconds(small);  // warm
    const double few = std::max(best(small), 1e-3), many = best(large);
    EXPECT_LT(many / few, 64) << few << " s for " << small << ", " << many << " s for " << large;
}

// A chart file of many components loads, draws and frees in time along their number: sixteen
// times as many components cost far less than the square's 256 times as much work at any stage.
TEST_F(ChartFileLimitsTest, LoadingDrawingAndFreeingManyComponentsTakesTimeAlongTheirNumber)
{
    struct TStages {
        double Load = 0, Draw = 0, Free = 0;
    };
    const auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    // Line series with two points each, and a source beside every tenth, as a file holds them.
    const auto stages = [&](int count) {
        RegisterClassForStreaming(TLineSeries::StaticClass());
        std::string bytes;
        {
            TChart made;
            for (int i = 0; i < count; ++i) {
                auto* line = new TLineSeries(&made);
                line->SetName("Line" + std::to_string(i + 1));
                line->SetParentChart(&made);
                line->AddPointXY(i, i % 7);
                line->AddPointXY(i + 1, i % 5);
                if (i % 10 == 0) new TDuvSeriesSourceFile(&made);
            }
            bytes = SavedChart(made);
        }
        TStages spent;
        auto* chart = new TChart(nullptr);
        chart->SetBounds(0, 0, 800, 600);
        TMemoryStream stream(bytes);
        double start = cpuSeconds();
        EXPECT_EQ(LoadChartFromStream(*chart, stream), std::vector<std::string>{});
        spent.Load = cpuSeconds() - start;
        EXPECT_EQ(chart->CountSeries(), count);
        QImage image(chart->Width(), chart->Height(), QImage::Format_RGB32);
        start = cpuSeconds();
        {
            QPainter painter(&image);
            chart->DrawToCanvas(&painter, chart->GetPanelRect());
        }
        spent.Draw = cpuSeconds() - start;
        start = cpuSeconds();
        chart->Free();
        spent.Free = cpuSeconds() - start;
        return spent;
    };
    const int small = 400, large = small * 16;
    const qbtest::HangGuard guard("loading, drawing and freeing many components", 600);
    stages(small);  // warm
    const TStages few = stages(small), many = stages(large);
    const auto ratio = [](double many, double few) { return many / std::max(few, 1e-3); };
    const std::string seconds = std::to_string(small) + ": load " + std::to_string(few.Load) + " s, draw " +
                                std::to_string(few.Draw) + " s, free " + std::to_string(few.Free) + " s; " +
                                std::to_string(large) + ": load " + std::to_string(many.Load) + " s, draw " +
                                std::to_string(many.Draw) + " s, free " + std::to_string(many.Free) + " s";
    EXPECT_LT(ratio(many.Load, few.Load), 64) << seconds;
    EXPECT_LT(ratio(many.Draw, few.Draw), 64) << seconds;
    EXPECT_LT(ratio(many.Free, few.Free), 64) << seconds;
    std::printf("%s\n", seconds.c_str());
}

// Saving writes what the chart pictures hold without drawing them.
TEST_F(ChartFileLimitsTest, SavingDrawsNoHeldChartPicture)
{
    const std::string hex = Hex(SmallChartPicture());
    std::string text = "object TChart\r\n";
    for (int i = 0; i < 5; ++i) text += "  object TChartShape\r\n    Brush.Image.Data = {" + hex + "}\r\n  end\r\n";
    TChart chart;
    TMemoryStream stream(text + "end\r\n");
    LoadChartFromStream(chart, stream);
    struct TDrawCount {
        int Count = 0;
        void Drawn(TObject*) { ++Count; }
    } draws;
    int pictures = 0;
    for (int i = 0; i < chart.CountSeries(); ++i) {
        const TDuvPicture* image = chart.GetSeries(i)->Brush().PeekImage();
        auto* picture = image ? dynamic_cast<TChartImage*>(image->GetGraphic()) : nullptr;
        ASSERT_TRUE(picture && picture->PeekChart());
        picture->PeekChart()->OnBeforeDrawChart = {&draws, &TDrawCount::Drawn};
        ++pictures;
    }
    EXPECT_EQ(pictures, 5);
    for (const bool data : {true, false}) SavedChart(chart, data);
    EXPECT_EQ(draws.Count, 0);
}

