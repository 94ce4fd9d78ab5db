// Values that are not finite (a computed field dividing by zero, a chart file, a function's result)
// among ordinary ones, on every series class the gallery offers: the chart draws, with its marks,
// legend and data table, and its automatic axes span the ordinary values as if the others were not
// there, on plain and on date-time axes.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/ChartGridModel.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvDataTableTool.h"
#include "platform/core/Random.h"
#include "platform/core/Streams.h"

namespace {

// Built from the sequence of prices, whatever their dates: a point whose date is not finite still
// brings its price, at the sequence's end or start, and so its bricks or turns.
const std::set<std::string> kPriceSequences = {"TRenkoSeries", "TKagiSeries"};

const double kOdd[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()};

// The sample points alone, with copies of some of them after, or with the copies each holding one
// value that is not finite.
enum class TPoints { Samples, Copies, Odd };

struct TOddChart {
    TComponent owner{nullptr};
    TChart* chart = new TChart(&owner);
    TChartSeries* series = nullptr;

    // The odd copies hold, in each value list in turn, each of the odd values.
    TOddChart(const TClassInfo& cls, bool dateTime, TPoints points)
    {
        chart->SetBounds(0, 0, 600, 450);
        chart->SetView3D(false);
        chart->Title()->SetVisible(false);
        chart->Legend()->SetLegendStyle(lsValues);
        series = CreateChartSeries(&owner, chart, cls);
        SetRandSeed(5);
        series->FillSampleValues(12);
        series->Marks().SetVisible(true);
        if (dateTime)
            for (int i = 0; i < series->ValueLists().Count(); ++i) series->ValueLists()[i]->SetDateTime(true);
        if (points == TPoints::Samples) return;
        // The spoilt copies come from an unplaced series of the class, so they go in by the
        // series' own order as any added point does.
        TChartSeries* spoilt = CreateChartSeries(&owner, nullptr, cls);
        const int count = series->PointCount();
        if (count == 0) return;
        int k = 0;
        for (int list = 0; list < series->ValueLists().Count(); ++list)
            for (const double value : kOdd) {
                spoilt->ClearPoints();
                spoilt->AddValuesFromSeries(series, k % count);
                if (points == TPoints::Odd) spoilt->ValueLists()[list]->SetValueAt(0, value);
                series->AddValuesFromSeries(spoilt, 0);
                k += 5;
            }
        auto* table = new TDataTableTool(&owner);
        table->SetParentChart(chart);
    }
    bool Draws() { return static_cast<bool>(chart->CreatePanelBitmap()); }
};

struct TRange {
    double Minimum, Maximum;
};

std::vector<TRange> Ranges(TOddChart& odd)
{
    std::vector<TRange> ranges;
    for (TChartAxis* axis : {odd.series->HorizAxisObject(), odd.series->VertAxisObject()})
        if (axis) ranges.push_back({axis->Minimum(), axis->Maximum()});
    return ranges;
}

}  // namespace

TEST(NotFiniteEverySeries, OddValuesDrawAndLeaveTheAutomaticAxesToTheOrdinaryOnes)
{
    demostest::StartDemoModules();
    const std::vector<const TClassInfo*> classes = demostest::GallerySeriesClasses();
    ASSERT_GT(classes.size(), 40u);
    int throwing = 0;
    for (const bool dateTime : {false, true})
        for (const TClassInfo* cls : classes) {
            SCOPED_TRACE(cls->Name() + (dateTime ? " on date-time axes" : ""));
            TOddChart samples(*cls, dateTime, TPoints::Samples);
            TOddChart copies(*cls, dateTime, TPoints::Copies);
            TOddChart odd(*cls, dateTime, TPoints::Odd);
            bool drawn = false;
            try {
                ASSERT_TRUE(samples.Draws());
                ASSERT_TRUE(copies.Draws());
                drawn = odd.Draws();
            } catch (const std::exception& e) {
                ++throwing;
                ADD_FAILURE() << "drawing threw: " << e.what();
                continue;
            }
            EXPECT_TRUE(drawn);
            for (int j = 0; j < odd.series->PointCount(); ++j)
                EXPECT_NO_THROW(TDataTableTool::FormattedValue(*odd.series, j)) << "point " << j;
            // The data grid shows every cell, and every data export writes every point.
            TChartGridModel grid;
            grid.SetChart(odd.chart);
            for (int row = 0; row < grid.rowCount(); ++row)
                for (int col = 0; col < grid.columnCount(); ++col)
                    EXPECT_NO_THROW(grid.data(grid.index(row, col), Qt::DisplayRole)) << "cell " << row << ", " << col;
            TSeriesDataText text(odd.chart, odd.series);
            TSeriesDataXML xml(odd.chart, odd.series);
            TSeriesDataHTML html(odd.chart, odd.series);
            TSeriesDataJSON json(odd.chart, odd.series);
            for (TSeriesData* data : std::initializer_list<TSeriesData*>{&text, &xml, &html, &json})
                EXPECT_NO_THROW(data->AsString()) << data->ClassName();
            TSeriesDataXLS xls(odd.chart, odd.series);
            TMemoryStream workbook;
            EXPECT_NO_THROW(xls.SaveToStream(workbook));
            if (!odd.series->UsesAxes()) continue;
            const std::vector<TRange> plain = Ranges(samples), copied = Ranges(copies), got = Ranges(odd);
            ASSERT_EQ(got.size(), plain.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE("axis " + std::to_string(i));
                EXPECT_TRUE(std::isfinite(got[i].Minimum) && std::isfinite(got[i].Maximum));
                // Where copies of points already there move the axis, it counts points rather than
                // spanning their values (columns, bricks, slots): finite is all there is to ask.
                if (copied[i].Minimum != plain[i].Minimum || copied[i].Maximum != plain[i].Maximum ||
                    kPriceSequences.count(cls->Name()))
                    continue;
                EXPECT_EQ(got[i].Minimum, plain[i].Minimum);
                EXPECT_EQ(got[i].Maximum, plain[i].Maximum);
            }
        }
    EXPECT_EQ(throwing, 0);
}
