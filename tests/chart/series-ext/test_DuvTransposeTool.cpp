// The grid transposition: X and Z swap and swap back, the palette stays, an inactive tool or a
// freed series leaves nothing to do, the setting survives the chart file, and a transposed
// surface before and after, compared with pictures a person has looked at (rerun with
// QB_UPDATE_PICTURES set after a deliberate change, and look at them before committing).
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvTransposeTool.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

using Triples = std::vector<std::tuple<double, double, double>>;

class GridTransposeTest : public testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        chart.SetBounds(0, 0, 360, 260);
        chart.Legend()->SetVisible(false);
        chart.SetName("Chart1");
        surface->SetName("Surface1");
        surface->SetParentChart(&chart);
        // Four columns along X, three rows along Z: a slope that rises along X only.
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 4; ++x) surface->AddXYZ(x, 2 * x + 0.5 * z, z);
        surface->ClearPalette();
        surface->AddPalette(0x3050D0, 2);
        surface->AddPalette(0x40C060, 4);
        surface->AddPalette(0x20A0E0, 8);
        tool->SetName("GridTranspose1");
        tool->SetParentChart(&chart);
        tool->SetSeries(surface);
    }
    Triples Points() const
    {
        Triples points;
        for (int i = 0; i < surface->PointCount(); ++i)
            points.emplace_back(surface->XValues()->GetValueAt(i), surface->YValues()->GetValueAt(i),
                                surface->ZValues()->GetValueAt(i));
        return points;
    }
    static std::vector<std::pair<double, TColor>> PaletteOf(const TCustom3DGridSeries& series)
    {
        std::vector<std::pair<double, TColor>> entries;
        for (const TGridPalette& p : series.Palette()) entries.emplace_back(p.UpToValue, p.Color);
        return entries;
    }

    TChart chart;
    TSurfaceSeries* surface = new TSurfaceSeries(&chart);
    TGridTransposeTool* tool = new TGridTransposeTool(&chart);
};

TEST_F(GridTransposeTest, XAndZSwapAndTwiceRestoreThemWithThePaletteUnchanged)
{
    // Once drawn, the series counts its palette entries for the legend: every point still moves.
    chart.CreatePanelBitmap();
    const Triples before = Points();
    const auto palette = PaletteOf(*surface);
    tool->Transpose();
    Triples swapped;
    for (const auto& [x, y, z] : before) swapped.emplace_back(z, y, x);
    EXPECT_EQ(Points(), swapped);
    EXPECT_EQ(PaletteOf(*surface), palette);
    tool->Transpose();
    EXPECT_EQ(Points(), before);
    EXPECT_EQ(PaletteOf(*surface), palette);
}

TEST_F(GridTransposeTest, AnInactiveToolOrAFreedSeriesChangesNothing)
{
    const Triples before = Points();
    tool->SetActive(false);
    tool->Transpose();
    EXPECT_EQ(Points(), before);
    tool->SetActive(true);
    surface->Free();
    EXPECT_EQ(tool->Series(), nullptr);
    tool->Transpose();
}

TEST_F(GridTransposeTest, TheSettingsRoundTripInTheChartFile)
{
    tool->SetActive(false);
    TChart loaded;
    const auto [first, second] = seriesexttest::BinaryWrittenTwice(chart, loaded);
    EXPECT_EQ(first, second);
    auto* back = dynamic_cast<TGridTransposeTool*>(loaded.Tools()->GetTool(0));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->Series(), nullptr);
    EXPECT_EQ(back->Series()->Name(), "Surface1");
    EXPECT_FALSE(back->Active());
}

TEST_F(GridTransposeTest, ATransposedSurfaceLooksAsReviewed)
{
    for (const char* name : {"grid-transpose-before", "grid-transpose-after"}) {
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        ASSERT_TRUE(picture);
        EXPECT_TRUE(qbtest::LooksLikePicture(*picture, std::string("chart/series-ext/") + name + ".png", 100)) << name;
        tool->Transpose();
    }
}

}  // namespace

namespace {

// A file naming a series of another kind for the tool loads with the tool holding none.
TEST(GridTransposeFile, ASeriesOfAnotherKindIsNotTaken)
{
    seriesexttest::StartSeriesExtModules();
    const std::string text = "object Chart1: TChart\n"
                             "  object Series1: TLineSeries\n"
                             "  end\n"
                             "  object GridTranspose1: TGridTransposeTool\n"
                             "    Series = Series1\n"
                             "  end\n"
                             "end\n";
    TChart chart;
    TMemoryStream stream(text);
    LoadChartFromStream(chart, stream);
    auto* tool = dynamic_cast<TGridTransposeTool*>(chart.Tools()->GetTool(0));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Series(), nullptr);
    tool->Transpose();
}

}  // namespace
