// The gallery's thumbnails of series on a date axis show the dates of their sample points, not
// their index read as a day counted from the date origin.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"

namespace {

struct DrawnLabels {
    std::vector<std::string> Texts;
    void Drawn(TObject*, int, int, int, std::string& text, bool&) { Texts.push_back(text); }
};

TEST(GalleryThumbnails, DateAxesShowTheDatesOfTheSamplePoints)
{
    seriesexteditortest::StartSeriesExtEditorModules();
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    TChartGalleryPanel panel;
    int dated = 0;
    for (int t = 0; t < types.Count(); ++t) {
        const TDuvSeriesType& type = *types.TypeAt(t);
        if (!type.SeriesClass || type.FunctionClass) continue;
        SCOPED_TRACE(type.SeriesClass->Name() + " " + std::to_string(type.SubIndex));
        TGalleryChart* chart = panel.CreateChart(type);
        chart->SetBounds(0, 0, 300, 200);
        DrawnLabels drawn;
        chart->BottomAxis()->OnDrawLabel = TAxisDrawLabelEvent(&drawn, &DrawnLabels::Drawn);
        ASSERT_TRUE(chart->CreatePanelBitmap());
        if (!chart->BottomAxis()->IsDateTimeAxis) continue;
        ++dated;
        ASSERT_FALSE(drawn.Texts.empty());
        for (const std::string& label : drawn.Texts)
            EXPECT_TRUE(label.find("1899") == std::string::npos && label.find("1900") == std::string::npos) << label;
    }
    EXPECT_GE(dated, 3);  // the candles, Darvas boxes and equi-volume at least
}

}  // namespace
