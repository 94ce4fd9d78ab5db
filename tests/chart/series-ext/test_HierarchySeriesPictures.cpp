// Organisation charts with squared and diagonal lines, tree maps coloured by level and by value,
// and a tag cloud on the real canvas, compared with pictures a person has looked at. Rerun with
// QB_UPDATE_PICTURES set to write the pictures anew after a deliberate change, and look at them
// before committing.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/DuvOrgSeries.h"
#include "chart/series-ext/DuvTagCloud.h"
#include "chart/series-ext/DuvTreeMapSeries.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "support/TestSupport.h"

namespace {

void Prepare(TChart& chart, int width, int height)
{
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetBounds(0, 0, width, height);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
}

template <class S>
S* Add(TChart& chart)
{
    auto* series = new S(&chart);
    series->SetParentChart(&chart);
    return series;
}

void Expect(TChart& chart, const std::string& name)
{
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/" + name + ".png", 100)) << name;
}

TEST(HierarchySeriesPictures, OrganisationChartsSquaredAndDiagonal)
{
    seriesexttest::StartSeriesExtModules();
    for (const TOrgLineStyle style : {lsSquared, lsDiagonal}) {
        TChart chart;
        Prepare(chart, 480, 300);
        auto* org = Add<TOrgSeries>(chart);
        org->AddOrgItem("Alma Novak\rPresident", -1);
        org->AddOrgItem("Bruno Berger\rSales", 0);
        org->AddOrgItem("Greta Sato\rProducts", 0);
        org->AddOrgItem("Hugo Oduya\rFinance", 0);
        org->AddOrgItem("Irena Ferrer\rAsia", 1);
        org->AddOrgItem("Filip Brandt\rEurope", 1);
        org->AddOrgItem("Edith Kowal\rAudit", 3);
        org->Format()->SetColor(0xF0E8D8);
        org->Item(0)->GetFormat()->SetColor(0x80C0FF);
        org->Pen().SetColor(0x404040);
        org->SetLineStyle(style);
        Expect(chart, style == lsSquared ? "orgchart-squared" : "orgchart-diagonal");
    }
}

TEST(HierarchySeriesPictures, TreeMapsByLevelAndByValue)
{
    seriesexttest::StartSeriesExtModules();
    for (const TTreeMapColorStyle style : {csByLevel, csByValue}) {
        TChart chart;
        Prepare(chart, 560, 420);
        auto* map = Add<TTreeMapSeries>(chart);
        const struct {
            const char* Text;
            int Superior;
            double Value;
        } items[] = {{"Europe", -1, 60}, {"Asia", -1, 90}, {"Americas", -1, 50}, {"North", 0, 30}, {"South", 0, 20},
                     {"West", 0, 10},    {"China", 1, 50}, {"India", 1, 40},    {"USA", 2, 35},   {"Brazil", 2, 15},
                     {"Oslo", 3, 12},    {"Bergen", 3, 18}};
        for (const auto& item : items) map->AddTreeMapItem(item.Text, item.Superior, item.Value);
        map->SetColorStyle(style);
        Expect(chart, style == csByLevel ? "treemap-by-level" : "treemap-by-value");
    }
}

TEST(HierarchySeriesPictures, TagCloud)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    Prepare(chart, 480, 240);
    auto* cloud = Add<TTagCloudSeries>(chart);
    const struct {
        const char* Word;
        double Value;
    } words[] = {{"survey", 90}, {"field", 40}, {"dBase", 25}, {"chart", 100}, {"query", 55}, {"export", 30},
                 {"panel", 15},  {"record", 70}, {"FTP", 10},  {"regression", 60}, {"histogram", 45}, {"legend", 20}};
    for (const auto& w : words) cloud->AddTag(w.Word, w.Value);
    cloud->Font()->SetSize(28);
    Expect(chart, "tagcloud");
}

}  // namespace
