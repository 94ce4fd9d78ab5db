// The series page's Data Source tab calls a series' values "Random" only while they are the
// sample values made up for it, for every series class the gallery offers: points the program
// writes or changes are the series' own ("Manual"), whatever filled the series before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/engine/Chart.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesPie.h"
#include "platform/core/Component.h"
#include "platform/core/Random.h"

namespace {

// The series page, as the chart editor keeps it: made for the first series, then given each
// other series to show, back on the tab it opened on, as a user picks another series.
class TSeriesPageOnSeries {
public:
    // What the Data Source tab's kind box shows for the series, the tab entered as a user enters
    // it; nothing when the page has no such tab for the series.
    std::string SourceKindShown(TChartSeries* series)
    {
        if (!page_) {
            page_ = editortest::SeriesEditors::Page(series);
            openedOn_ = page_->PageSeries->currentIndex();
        } else {
            page_->PageSeries->setCurrentIndex(openedOn_);
            page_->SetEditedSeries(series);
            page_->RefreshSeries();
            QApplication::processEvents();
        }
        if (!page_->PageSeries->isTabVisible(page_->PageSeries->indexOf(page_->TabDataSource))) return {};
        page_->SetActiveTab(TSeriesPageTab::DataSource);
        return page_->CBDataSourcestyle->currentText().toStdString();
    }

private:
    std::unique_ptr<TFormDuvSeries> page_;
    int openedOn_ = 0;
};

struct TFilling {
    const char* About;
    // Fills (or changes) the series on its chart; may answer another series to look at.
    std::function<TChartSeries*(TComponent& owner, TChart& chart, TChartSeries& series)> Fill;
    const char* Shown;
};

const std::vector<TFilling>& Fillings()
{
    static const std::vector<TFilling> fillings = {
        {"sample values", [](TComponent&, TChart&, TChartSeries& s) { return &s; }, "Random"},
        {"sample values, the chart drawn twice",
         [](TComponent&, TChart& chart, TChartSeries& s) {
             chart.CreatePanelBitmap();
             chart.CreatePanelBitmap();
             return &s;
         },
         "Random"},
        {"sample values, the small ones grouped into one slice where the class groups them, the chart drawn",
         [](TComponent&, TChart& chart, TChartSeries& s) {
             if (auto* pie = dynamic_cast<TPieSeries*>(&s)) {
                 pie->OtherSlice().SetStyle(poBelowPercent);
                 pie->OtherSlice().SetValue(30);
             }
             chart.CreatePanelBitmap();
             return &s;
         },
         "Random"},
        {"a copy of sample values (clone, another type)",
         [](TComponent& owner, TChart& chart, TChartSeries& s) { return DuplicateSeriesInto(&s, &owner, &chart); },
         "Random"},
        {"sample values, the series changed to points (Change type)",
         [](TComponent&, TChart&, TChartSeries& s) {
             TChartSeries* series = &s;
             ConvertSeriesClass(series, TPointSeries::StaticClass());
             return series;
         },
         "Random"},
        {"sample values, then one value written by the program",
         [](TComponent&, TChart&, TChartSeries& s) {
             TChartValueList* values = s.MandatoryList();
             values->SetValueAt(0, values->GetValueAt(0) + 1);
             return &s;
         },
         "Manual"},
        {"sample values, then a point added by the program",
         [](TComponent&, TChart&, TChartSeries& s) {
             s.AddPointY(5);
             return &s;
         },
         "Manual"},
        {"emptied and filled point by point by the program",
         [](TComponent&, TChart&, TChartSeries& s) {
             s.ClearPoints();
             for (int i = 0; i < 6; ++i) s.AddPointY(10 + i % 3);
             return &s;
         },
         "Manual"},
        {"a copy of points written by the program",
         [](TComponent& owner, TChart& chart, TChartSeries& s) {
             s.ClearPoints();
             for (int i = 0; i < 6; ++i) s.AddPointY(10 + i % 3);
             return DuplicateSeriesInto(&s, &owner, &chart);
         },
         "Manual"},
        {"written by the program, then sample values asked for",
         [](TComponent&, TChart&, TChartSeries& s) {
             s.ClearPoints();
             s.AddPointY(3);
             s.FillSampleValues(6);
             return &s;
         },
         "Random"},
    };
    return fillings;
}

class DataSourceEverySeries : public testing::Test {
protected:
    DataSourceEverySeries() { demostest::StartDemoModules(); }
};

}  // namespace

TEST_F(DataSourceEverySeries, OnlySampleValuesShowAsRandom)
{
    const std::vector<const TClassInfo*> classes = demostest::GallerySeriesClasses();
    ASSERT_GT(classes.size(), 30u);
    TSeriesPageOnSeries page;
    for (const TClassInfo* cls : classes) {
        for (const TFilling& filling : Fillings()) {
            SCOPED_TRACE(std::string(cls->Name()) + ": " + filling.About);
            TComponent owner(nullptr);
            auto* chart = new TChart(&owner);
            chart->SetBounds(0, 0, 400, 300);
            TChartSeries* series = CreateChartSeries(&owner, chart, *cls);
            SetRandSeed(7);
            series->FillSampleValues(6);
            // A class that makes no points of its own has nothing random to show.
            if (series->PointCount() == 0) continue;
            TChartSeries* shown = filling.Fill(owner, *chart, *series);
            // A type that takes none of the points has nothing to show.
            if (shown->PointCount() == 0) continue;
            const std::string kind = page.SourceKindShown(shown);
            if (!kind.empty()) {
                EXPECT_EQ(kind, filling.Shown);
            }
        }
    }
}
