// Users that share the chart's drawing and layout hooks: the data table and the equi-volume
// series both widen the bottom axis' label band, the equi-volume series and the axis breaks
// both filter axis labels and take over an axis' conversion, and the breaks filter the marks of
// the series. Added, freed, taken off the chart and switched off in every order, each leaves the
// others' entries alone and nothing of its own behind.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvEquiVolume.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/DuvDataTableTool.h"
#include "platform/core/DateTime.h"
#include "platform/core/Random.h"
#include "platform/core/ScopeGuard.h"

namespace {

enum TUser { uTable, uEquiVolume, uBreaks, kUserCount };
const char* const kUserNames[] = {"data table", "equi-volume", "axis breaks"};

enum TGoing { gFreed, gOffTheChart, gSwitchedOff, kGoingCount };
const char* const kGoingNames[] = {"freed", "taken off the chart", "switched off"};

// One chart with a bar series the data table shows, and the three users made and dropped one by
// one. The users' owner goes before the chart, as a form's components do.
class THookUsers {
public:
    THookUsers()
    {
        chart.SetBounds(0, 0, 500, 400);
        chart.Legend()->SetVisible(false);
        chart.SetView3D(false);
        chart.LeftAxis()->SetMinMax(0, 20);
        bars = new TBarSeries(&chart);
        bars->SetParentChart(&chart);
        bars->Marks().SetVisible(false);
        for (int i = 0; i < 4; ++i) bars->AddPointXY(i, 11.37 + i);
    }

    void Add(TUser user)
    {
        switch (user) {
        case uTable:
            table = new TDataTableTool(&owner);
            table->SetParentChart(&chart);
            break;
        case uEquiVolume: {
            equi = new TEquiVolumeSeries(&owner);
            equi->SetParentChart(&chart);
            const double first = EncodeDate(2023, 1, 2);
            for (int i = 0; i < 4; ++i) equi->AddVolumeCandle(first + i, 100.0 * (i + 1), 10, 16, 7, 12);
            break;
        }
        case uBreaks:
            breaks = new TAxisBreaksTool(&owner);
            breaks->SetParentChart(&chart);
            breaks->Breaks()->AddBreak(14, 15);
            breaks->SetAxis(chart.LeftAxis());
            break;
        default: break;
        }
        on[user] = true;
    }

    void Drop(TUser user, TGoing going)
    {
        TCustomChartElement* element = user == uTable ? static_cast<TCustomChartElement*>(table)
                                       : user == uEquiVolume ? static_cast<TCustomChartElement*>(equi)
                                                             : static_cast<TCustomChartElement*>(breaks);
        switch (going) {
        case gFreed:
            FreeComponent(element);
            if (user == uTable) table = nullptr;
            if (user == uEquiVolume) equi = nullptr;
            if (user == uBreaks) breaks = nullptr;
            break;
        case gOffTheChart: element->SetParentChart(nullptr); break;
        case gSwitchedOff: element->SetActive(false); break;
        default: break;
        }
        on[user] = false;
    }

    std::vector<std::string> Draw()
    {
        chart.Draw();
        return chart.Recording().Texts("TextOut");
    }

    // Each user's effect shows exactly while it is on the chart and active.
    void ExpectEffects()
    {
        const std::vector<std::string> texts = Draw();
        const bool tableCell =
            std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.find("\"11.37\"") != t.npos; });
        EXPECT_EQ(tableCell, on[uTable]) << "the table's cells";

        TChartAxis* bottom = chart.BottomAxis();
        std::string text = "5";
        bottom->FireGetAxisLabel(nullptr, -1, text);
        EXPECT_EQ(text, on[uEquiVolume] ? " " : "5") << "the held axis' labels";
        EXPECT_EQ(bottom->Converter(), on[uEquiVolume] ? static_cast<const TAxisConverter*>(equi) : nullptr);

        TChartAxis* left = chart.LeftAxis();
        EXPECT_EQ(left->RangeTakenOut(), on[uBreaks] ? 1.0 : 0.0) << "the break's range";
        if (!breaks || !breaks->ParentChart()) {
            EXPECT_EQ(left->Converter(), nullptr);
        }
    }

    // With every user gone from the chart its lists hold nothing of theirs.
    void ExpectNothingLeft()
    {
        EXPECT_TRUE(chart.AxisLabelHooks.Empty());
        EXPECT_TRUE(chart.DrawPointHooks.Empty());
        EXPECT_TRUE(chart.AllowScrollHooks.Empty());
        EXPECT_TRUE(chart.AxesList().LabelSizeHooks.Empty());
        for (TChartAxis* axis : chart.AxesList()) {
            EXPECT_EQ(axis->Converter(), nullptr);
            EXPECT_TRUE(axis->SizeHooks.Empty() && axis->RangeHooks.Empty() && axis->LabelValueHooks.Empty() &&
                        axis->DrawLineHooks.Empty());
        }
        EXPECT_TRUE(bars->MarkTextHooks.Empty());
    }

    seriestest::TTestChart chart;
    TComponent owner{nullptr};
    TBarSeries* bars = nullptr;
    TDataTableTool* table = nullptr;
    TEquiVolumeSeries* equi = nullptr;
    TAxisBreaksTool* breaks = nullptr;
    std::array<bool, kUserCount> on{};
};

using TOrder = std::array<TUser, kUserCount>;

std::vector<TOrder> AllOrders()
{
    TOrder order = {uTable, uEquiVolume, uBreaks};
    std::vector<TOrder> orders;
    do orders.push_back(order);
    while (std::next_permutation(order.begin(), order.end()));
    return orders;
}

std::string Described(const TOrder& order, const std::array<TGoing, kUserCount>* goings = nullptr)
{
    std::string text;
    for (TUser user : order) {
        if (!text.empty()) text += ", ";
        text += kUserNames[user];
        if (goings) text += std::string(" ") + kGoingNames[(*goings)[user]];
    }
    return text;
}

class SharedChartHooksTest : public testing::Test {
protected:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
};

}  // namespace

TEST_F(SharedChartHooksTest, EachUserGoesWithItsOwnEntriesInEveryOrder)
{
    const std::vector<TOrder> orders = AllOrders();
    for (const TOrder& added : orders)
        for (const TOrder& dropped : orders)
            // Each user goes each way once over the three turns.
            for (int turn = 0; turn < kGoingCount; ++turn) {
                std::array<TGoing, kUserCount> goings;
                for (int user = 0; user < kUserCount; ++user)
                    goings[user] = static_cast<TGoing>((user + turn) % kGoingCount);
                SCOPED_TRACE("added " + Described(added) + "; then " + Described(dropped, &goings));
                THookUsers users;
                for (TUser user : added) {
                    users.Add(user);
                    users.Draw();
                }
                users.ExpectEffects();
                for (TUser user : dropped) {
                    users.Drop(user, goings[user]);
                    users.ExpectEffects();
                }
                if (std::none_of(goings.begin(), goings.end(), [](TGoing g) { return g == gSwitchedOff; }))
                    users.ExpectNothingLeft();
                if (HasFailure()) return;
            }
}

namespace {

// A point hook that takes every point of every series and draws none of them.
class TTakesEveryPoint : public TDrawPointHook {
public:
    void HookedRuns(TCustomChartSeries* series, std::vector<std::pair<int, int>>& runs) override
    {
        if (series->GetPointCount() > 0) runs.emplace_back(0, series->GetPointCount() - 1);
    }
    void DrawPoint(TCustomChartSeries*, int) override { ++Handed; }
    int Handed = 0;
};

// The chart's picture with the series of the class (two sharing one depth slot in 3D) in that
// colour, their every point taken by a hook that draws nothing.
QImage PictureWithEveryPointTaken(const TClassInfo& seriesClass, bool view3D, TColor color)
{
    SetRandSeed(5);
    TScopedComponent<TChart> chart(nullptr);
    chart.SetBounds(0, 0, 360, 260);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
    chart.SetView3D(view3D);
    std::vector<TCustomChartSeries*> made;
    // The chart has no owner to give the series to.
    const TScopeGuard freeSeries([&made] {
        for (TCustomChartSeries* series : made) series->Free();
    });
    for (int k = 0; k < (view3D ? 2 : 1); ++k) {
        TCustomChartSeries* series = chart.NewSeriesOfClass(seriesClass);
        made.push_back(series);
        series->FillSampleValues(6);
        series->ZOrder = 0;
        if (auto* values = dynamic_cast<TChartSeries*>(series)) {
            values->SetColorEachPoint(false);
            values->SetSeriesColor(color);
            values->Marks().SetVisible(false);
        }
    }
    TTakesEveryPoint hook;
    chart.DrawPointHooks.Add(&hook, &hook);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    chart.DrawPointHooks.Remove(&hook);
    return picture ? picture->convertToFormat(QImage::Format_RGB32) : QImage();
}

}  // namespace

// Every registered series hands the points a point hook takes to that hook and draws none of them
// itself, drawn alone or sharing a depth slot with another of its kind: with every point taken,
// its picture does not change with its colour. (The axis breaks draw points inside a break so.)
TEST(PointHooks, EverySeriesLeavesThePointsAHookTakesToTheHook)
{
    seriesexttest::StartSeriesExtModules();
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    std::vector<std::string> drawnThemselves;
    int walked = 0;
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType& type = *types.TypeAt(i);
        if (!type.SeriesClass || type.FunctionClass || type.SubIndex != 0) continue;
        ++walked;
        for (const bool view3D : {false, true}) {
            const QImage red = PictureWithEveryPointTaken(*type.SeriesClass, view3D, clRed);
            const QImage blue = PictureWithEveryPointTaken(*type.SeriesClass, view3D, clBlue);
            ASSERT_FALSE(red.isNull());
            if (red != blue) drawnThemselves.push_back(type.SeriesClass->Name() + (view3D ? " 3D" : " 2D"));
        }
    }
    EXPECT_GT(walked, 40);
    // Open: these draw one curve, polygon or pipe through all their points on a flat chart.
    const std::vector<std::string> open{"TPolarSeries 2D",   "TRadarSeries 2D", "TPolarBarSeries 2D",
                                        "TSmithSeries 2D",   "TWindRoseSeries 2D", "TRoseSeries 2D",
                                        "TVolumePipeSeries 2D", "TBezierSeries 2D"};
    EXPECT_EQ(drawnThemselves, open);
}
