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
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "support/TestSupport.h"

namespace {

using seriestest::AddSeriesTo;
using specialtest::ExpectChartPicture;

// Builds charts of fixed size from fixed items and passes each to ExpectChartPicture under its own
// picture name. Where a test covers two styles, it makes a new chart per style from the same
// items, so the two pictures differ by the style alone. Labels, values, colours and sizes all go
// into the pictures, and changing one calls for new pictures.
void PrepareHierarchyPicture(TChart& chart, int width, int height)
{
    specialtest::PreparePictureChart(chart, width, height, false);
}

TEST(HierarchySeriesPictures, OrganisationChartsSquaredAndDiagonal)
{
    seriesexttest::StartSeriesExtModules();
    for (const TOrgLineStyle style : {lsSquared, lsDiagonal}) {
        TChart chart;
        PrepareHierarchyPicture(chart, 480, 300);
        auto* org = AddSeriesTo<TOrgSeries>(chart);
        org->AddOrgItem("Alma Novak\rPresident", -1);
        org->AddOrgItem("Bruno Berger\rSales", 0);
        org->AddOrgItem("Greta Sato\rProducts", 0);
        org->AddOrgItem("Hugo Oduya\rFinance", 0);
        // Superiors are indices in the order of adding: 1 is Bruno Berger and 3 is Hugo Oduya.
        // Greta Sato (2) has nobody below, so the row holds boxes with two, no and one
        // subordinate.
        org->AddOrgItem("Irena Ferrer\rAsia", 1);
        org->AddOrgItem("Filip Brandt\rEurope", 1);
        org->AddOrgItem("Edith Kowal\rAudit", 3);
        org->Format()->SetColor(0xF0E8D8);
        // The top box gets a format of its own, so its colour stands out from the one just set for
        // the whole series.
        org->Item(0)->GetFormat()->SetColor(0x80C0FF);
        org->Pen().SetColor(0x404040);
        org->SetLineStyle(style);
        ExpectChartPicture(chart, style == lsSquared ? "orgchart-squared" : "orgchart-diagonal");
    }
}

TEST(HierarchySeriesPictures, TreeMapsByLevelAndByValue)
{
    seriesexttest::StartSeriesExtModules();
    for (const TTreeMapColorStyle style : {csByLevel, csByValue}) {
        TChart chart;
        PrepareHierarchyPicture(chart, 560, 420);
        auto* map = AddSeriesTo<TTreeMapSeries>(chart);
        // Superior is the row number of the parent, so rows must not be reordered alone. Parents
        // carry the sum of their children: Europe 60 is 30 + 20 + 10, and North 30 is Oslo 12 +
        // Bergen 18.
        const struct {
            const char* Text;
            int Superior;
            double Value;
        } items[] = {{"Europe", -1, 60}, {"Asia", -1, 90}, {"Americas", -1, 50}, {"North", 0, 30}, {"South", 0, 20},
                     {"West", 0, 10},    {"China", 1, 50}, {"India", 1, 40},    {"USA", 2, 35},   {"Brazil", 2, 15},
                     {"Oslo", 3, 12},    {"Bergen", 3, 18}};
        for (const auto& item : items) map->AddTreeMapItem(item.Text, item.Superior, item.Value);
        map->SetColorStyle(style);
        ExpectChartPicture(chart, style == csByLevel ? "treemap-by-level" : "treemap-by-value");
    }
}

TEST(HierarchySeriesPictures, TagCloud)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    PrepareHierarchyPicture(chart, 480, 240);
    auto* cloud = AddSeriesTo<TTagCloudSeries>(chart);
    const struct {
        const char* Word;
        double Value;
    } words[] = {{"survey", 90}, {"field", 40}, {"dBase", 25}, {"chart", 100}, {"query", 55}, {"export", 30},
                 {"panel", 15},  {"record", 70}, {"FTP", 10},  {"regression", 60}, {"histogram", 45}, {"legend", 20}};
    // The words go in sorted neither by text nor by value, with weights from 10 to 100.
    for (const auto& w : words) cloud->AddTag(w.Word, w.Value);
    cloud->Font()->SetSize(28);
    ExpectChartPicture(chart, "tagcloud");
}

}  // namespace
