// Small hostile files that asked the program for minutes and gigabytes: chart pictures of
// 20000 x 20000 (made at the size they are drawn), sixteen 8192 x 8192 bitmaps, a contour of a
// million levels, a surface of 4000 points on a diagonal, 20,000 inner charts, 10,000 gauge
// hands, an animated cursor of 4000 steps, videos whose super index names one standard index
// over and over. Each goes through the program's own loader: it is refused with the file and
// the limit named, the chart unchanged, or it loads and draws on a real canvas with its work
// bounded by what can be seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include <QImage>

#include "chart/editor/DuvMouseCursor.h"
#include "chart/engine/Chart.h"
#include "chart/graphics/GraphicClasses.h"
#include "chart/output/DuvEditPro.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvAviFile.h"
#include "chart/tools/DuvToolsImage.h"
#include "platform/core/ReadBudget.h"
#include "support/TestSupport.h"

namespace {

void PutU16(std::string& out, std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void PutU32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutU64(std::string& out, std::uint64_t v) { out.append(reinterpret_cast<const char*>(&v), 8); }

std::string Chunk(const char* id, const std::string& data)
{
    std::string out(id, 4);
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() % 2) out += '\0';
    return out;
}

std::string List(const char* type, const std::string& data)
{
    std::string out("LIST", 4);
    PutU32(out, static_cast<std::uint32_t>(data.size() + 4));
    return out + std::string(type, 4) + data;
}

// The start of an index of the frames of stream 0.
std::string IndexHead(std::uint16_t longsPerEntry, char type, std::uint32_t entries)
{
    std::string out;
    PutU16(out, longsPerEntry);
    out += '\0';
    out += type;
    PutU32(out, entries);
    return out + "00db";
}

// An AVI whose OpenDML super index lists `listed` standard indexes of `entries` frames each; the
// indexes are one and the same unless `distinct`. All frames show one 2 x 2 picture.
std::string SuperIndexAvi(std::uint32_t listed, std::uint32_t entries, bool distinct)
{
    std::string strh("vidsDIB ", 8);
    PutU32(strh, 0);  // flags
    PutU32(strh, 0);  // priority, language
    for (std::uint32_t v : {0u, 1u, 25u, 0u, listed * entries, 16u, 0u, 0u}) PutU32(strh, v);
    for (std::uint16_t v : {0, 0, 2, 2}) PutU16(strh, v);
    std::string strf;
    PutU32(strf, 40);
    PutU32(strf, 2);
    PutU32(strf, 2);
    PutU16(strf, 1);
    PutU16(strf, 32);
    for (int i = 0; i < 6; ++i) PutU32(strf, i == 1 ? 16 : 0);
    const std::uint32_t indexes = distinct ? listed : 1;
    const auto build = [&](std::uint64_t ixAt, std::uint32_t frameAt, std::uint64_t& hdrlSize, std::uint64_t& moviSize) {
        std::string indx = IndexHead(4, 0, listed) + std::string(12, '\0');
        const std::uint64_t ixSize = 8 + 32 - 8 + 8 * std::uint64_t(entries);
        for (std::uint32_t i = 0; i < listed; ++i) {
            PutU64(indx, ixAt + (distinct ? i * ixSize : 0));
            PutU32(indx, static_cast<std::uint32_t>(ixSize));
            PutU32(indx, 0);
        }
        const std::string hdrl = List("hdrl", List("strl", Chunk("strh", strh) + Chunk("strf", strf) + Chunk("indx", indx)));
        const std::string movi = List("movi", Chunk("00db", std::string(16, '\x11')));
        std::string ix = IndexHead(2, 1, entries);
        PutU64(ix, 0);
        PutU32(ix, 0);
        for (std::uint32_t k = 0; k < entries; ++k) {
            PutU32(ix, frameAt);
            PutU32(ix, 16);
        }
        std::string ixs;
        for (std::uint32_t i = 0; i < indexes; ++i) ixs += Chunk("ix00", ix);
        hdrlSize = hdrl.size();
        moviSize = movi.size();
        const std::string body = "AVI " + hdrl + movi + ixs;
        std::string riff("RIFF", 4);
        PutU32(riff, static_cast<std::uint32_t>(body.size()));
        return riff + body;
    };
    std::uint64_t hdrl = 0, movi = 0;
    build(0, 0, hdrl, movi);
    return build(12 + hdrl + movi, static_cast<std::uint32_t>(12 + hdrl + 12 + 8), hdrl, movi);
}

// The component text of binary data, as chart files hold it.
std::string HexLines(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "{\n";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 32 == 0) out += "      ";
        out += digits[std::uint8_t(bytes[i]) >> 4];
        out += digits[std::uint8_t(bytes[i]) & 15];
        if (i % 32 == 31 || i + 1 == bytes.size()) out += '\n';
    }
    return out + "    }";
}

// A surface of count points whose X and Z are all distinct: a count x count grid.
std::string DiagonalSurfaceFile(int count)
{
    std::string data(1, '\x01');
    PutU32(data, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i)
        for (const double v : {i * 1.37, double(i % 7), i * 2.11}) data.append(reinterpret_cast<const char*>(&v), 8);
    return "object TChart\n  Width = 400\n  Height = 300\n  View3D = False\n"
           "  object S1: TSurfaceSeries\n    IrregularGrid = True\n    XValues.Name = 'X'\n"
           "    YValues.Name = 'Y'\n    ZValues.Name = 'Z'\n    Data = " +
           HexLines(data) + "\n  end\nend\n";
}

std::string ShortText(const std::string& text) { return std::string(1, char(text.size())) + text; }
std::string Int16Property(const std::string& name, std::int16_t v)
{
    std::string out = ShortText(name) + '\x03';
    out.append(reinterpret_cast<const char*>(&v), 2);
    return out;
}

// A sub-chart tool holding count empty inner charts.
std::string ManyInnerChartsFile(int count)
{
    const std::string inner = "TPF0" + ShortText("TInnerChart") + ShortText("") + Int16Property("Width", 200) +
                              Int16Property("Height", 150) + '\0' + '\0';
    std::string item = '\x01' + ShortText("InnerChart") + '\x0a';
    PutU32(item, static_cast<std::uint32_t>(inner.size()));
    item += inner + '\0';
    std::string items;
    for (int i = 0; i < count; ++i) items += item;
    const std::string tool = ShortText("TSubChartTool") + ShortText("Sub0") + ShortText("Charts") + '\x0e' + items +
                             '\0' + '\0' + '\0';
    return std::string("`0W\x01", 4) + "TPF0" + ShortText("TChart") + ShortText("") + Int16Property("Width", 400) +
           Int16Property("Height", 300) + '\0' + tool + '\0';
}

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    qbtest::TempDir dir;
};

TEST_F(HostileFiles, ChartFilesOverTheBudgetAreRefusedNamedAndChangeNothing)
{
    struct TCase {
        std::string Path;
        const char* Limit;
    };
    const TCase cases[] = {
        {qbtest::DataPath("blowups/05-pictures-16x-rle8-8192.duv.txt"), "it holds a picture of more than 16777216 pixels"},
        {qbtest::DataPath("blowups/02-contour-1e6-levels-3x3.duv.txt"), "it asks a contour for more than 10000 levels"},
        {qbtest::DataPath("blowups/02b-contour-1e6-levels-10x10.duv.txt"), "it asks a contour for more than 10000 levels"},
        {qbtest::DataPath("blowups/07-circular-gauge-10000-hands.duv"), "it gives a gauge more than 100 hands"},
        {dir.file("diagonal-surface.duv"), "it spans a surface over more than 4194304 grid cells"},
        {dir.file("inner-charts.duv"), "it creates more than 100000 components"},
    };
    qbtest::WriteFileBytes(dir.file("diagonal-surface.duv"), DiagonalSurfaceFile(4000));
    qbtest::WriteFileBytes(dir.file("inner-charts.duv"), ManyInnerChartsFile(20000));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        TChart chart;
        chart.SetBounds(0, 0, 800, 600);
        auto* kept = seriesexttest::AddNamedSeriesTo<TContourSeries>(chart, "Kept");
        kept->AddXYZ(1, 2, 3);
        std::string message;
        try {
            LoadChartFromFile(chart, c.Path);
        } catch (const EChartTooComplex& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "The chart file \"" + c.Path + "\" is too complex to load: " + c.Limit);
        ASSERT_EQ(chart.CountSeries(), 1);
        EXPECT_EQ(chart.GetSeries(0), kept);
        EXPECT_EQ(kept->PointCount(), 1);
        EXPECT_FALSE(TReadBudget::Reading());
    }
}

// A chart picture of 20000 x 20000 costs the pixels of the area it is drawn into: in a chart of
// 800 x 600 (as its back image or through a chart image tool), or as a picture file of its own.
TEST_F(HostileFiles, AChartPictureIsMadeAtTheSizeItIsDrawn)
{
    struct TCase {
        const char* File;
        std::function<TGraphic*(TChart&)> Picture;
    };
    const TCase cases[] = {
        {"blowups/01-backimage-chart-picture-20000x20000.duv",
         [](TChart& chart) { return chart.GetBackImage()->GetGraphic(); }},
        {"blowups/01-chart-picture-20000x20000.duv",
         [](TChart& chart) {
             auto* tool = chart.Tools()->Count() > 0 ? dynamic_cast<TChartImageTool*>(chart.Tools()->GetTool(0)) : nullptr;
             return tool ? tool->Picture()->GetGraphic() : nullptr;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TChart chart;
        LoadChartFromFile(chart, qbtest::DataPath(c.File));
        chart.SetBounds(0, 0, 800, 600);
        auto* picture = dynamic_cast<TChartImage*>(c.Picture(chart));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->PeekChart(), nullptr);
        EXPECT_EQ(picture->PeekChart()->Width(), 20000);
        ASSERT_NE(chart.CreatePanelBitmap(), nullptr);
        const TRect made = picture->PeekChart()->PanelBounds;
        EXPECT_GT(made.Right - made.Left, 0);
        EXPECT_LE(std::int64_t{made.Right - made.Left} * (made.Bottom - made.Top), 800 * 600);
    }

    // As a picture file of its own: the file's chart of 400 x 300 holds the large one.
    const std::string path = dir.file("big.duv");
    qbtest::WriteFileBytes(path, qbtest::ReadFileBytes(qbtest::DataPath(cases[0].File)));
    const std::unique_ptr<TGraphic> file = LoadGraphicFile(path);
    auto* outer = dynamic_cast<TChartImage*>(file.get());
    ASSERT_NE(outer, nullptr);
    auto* inner = dynamic_cast<TChartImage*>(outer->Chart().GetBackImage()->GetGraphic());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(file->Image().size(), QSize(400, 300));
    const TRect made = inner->PeekChart()->PanelBounds;
    EXPECT_GT(made.Right - made.Left, 0);
    EXPECT_LE(std::int64_t{made.Right - made.Left} * (made.Bottom - made.Top), 400 * 300);
}

TEST_F(HostileFiles, AVideoIndexesEachStandardIndexOnceAndWithinTheFrameBudget)
{
    struct TCase {
        std::string Name;
        std::string Bytes;
        int Frames;       // -1: refused
    };
    const TCase cases[] = {
        {"03-avi-superindex-3000x3000.avi", qbtest::ReadFileBytes(qbtest::DataPath("blowups/03-avi-superindex-3000x3000.avi")), 3000},
        {"03b-avi-superindex-1x3.avi", qbtest::ReadFileBytes(qbtest::DataPath("blowups/03b-avi-superindex-1x3.avi")), 3},
        {"1e8 frames", SuperIndexAvi(10000, 10000, false), 10000},
        // 2^32 frames asked for: more than Length() could say.
        {"2^32 frames", SuperIndexAvi(65536, 65536, false), 65536},
        {"a million and more frames in distinct indexes", SuperIndexAvi(2, 500001, true), -1},
        {"a million frames in distinct indexes", SuperIndexAvi(2, 500000, true), 1000000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.file("video.avi");
        qbtest::WriteFileBytes(path, c.Bytes);
        TAviReader reader;
        const TAviResult result = reader.Open(path);
        if (c.Frames < 0) {
            EXPECT_EQ(result, TAviResult::Memory);
            EXPECT_FALSE(reader.IsOpen());
            EXPECT_EQ(reader.TooLarge(), "The video file \"" + path + "\" is too large to read: it holds more than 1000000 video frames");
            continue;
        }
        ASSERT_EQ(result, TAviResult::Ok);
        EXPECT_TRUE(reader.TooLarge().empty());
        EXPECT_EQ(reader.Length(), c.Frames);
        EXPECT_GE(reader.Start() + reader.Length() - 1, reader.Start());
        EXPECT_FALSE(reader.Frame(reader.Start() + reader.Length() - 1).isNull());
    }
}

TEST_F(HostileFiles, ACursorOfThousandsOfStepsIsRefusedNamed)
{
    const std::string path = qbtest::DataPath("blowups/04-cursor-ani-4000-steps.ani");
    std::string message;
    try {
        LoadCursorFile(path);
    } catch (const EInvalidGraphic& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Invalid cursor file: \"" + path + "\" is too large to read: it animates more than 1000 cursor steps");
}

// Built by the program rather than read, a contour of a million levels and a surface of 4000
// points on a diagonal draw only what can be seen.
TEST_F(HostileFiles, DrawingWorkFollowsWhatCanBeSeen)
{
    TChart chart;
    chart.SetBounds(0, 0, 400, 300);
    auto* contour = seriesexttest::AddNamedSeriesTo<TContourSeries>(chart, "Contour");
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) contour->AddXYZ(x, x * z, z);
    contour->SetNumLevels(1'000'000);
    ASSERT_NE(chart.CreatePanelBitmap(), nullptr);
    EXPECT_EQ(contour->Levels().Count(), 400);  // one per pixel of the chart's width
    contour->SetNumLevels(100);
    ASSERT_NE(chart.CreatePanelBitmap(), nullptr);
    EXPECT_EQ(contour->Levels().Count(), 100);

    TChart view;
    view.SetBounds(0, 0, 400, 300);
    view.SetView3D(true);
    view.View3DOptions().SetRotation(345);
    auto* diagonal = seriesexttest::AddNamedSeriesTo<TSurfaceSeries>(view, "Diagonal");
    diagonal->SetIrregularGrid(true);
    for (int i = 0; i < 4000; ++i) diagonal->AddXYZ(i * 1.37, i % 7, i * 2.11);
    ASSERT_NE(view.CreatePanelBitmap(), nullptr);
    EXPECT_TRUE(diagonal->CalcHiddenCells().empty());  // no cell has four corners
    auto* full = seriesexttest::AddNamedSeriesTo<TSurfaceSeries>(view, "Full");
    for (int z = 1; z <= 30; ++z)
        for (int x = 1; x <= 30; ++x) full->AddXYZ(x, x + z, z);
    ASSERT_NE(view.CreatePanelBitmap(), nullptr);
    EXPECT_EQ(full->CalcHiddenCells().size(), 29u * 29u);
}

}  // namespace
