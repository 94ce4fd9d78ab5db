// Users that share the chart's drawing and layout hooks: the data table and the equi-volume
// series both widen the bottom axis' label band, the equi-volume series and the axis breaks
// both filter axis labels and take over an axis' conversion, and the breaks filter the marks of
// the series. Added, freed, taken off the chart and switched off in every order, each leaves the
// others' entries alone and nothing of its own behind.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvCircularGauge.h"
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

// Clocks show the same time in every picture while it lives.
class TSteadyClocks {
public:
    TSteadyClocks() : clock_(TClockGauge::Clock) { TClockGauge::Clock = [] { return 45000.5; }; }
    ~TSteadyClocks() { TClockGauge::Clock = clock_; }
    TSteadyClocks(const TSteadyClocks&) = delete;
    TSteadyClocks& operator=(const TSteadyClocks&) = delete;

private:
    std::function<TDateTime()> clock_;
};

// A point hook that takes every point of every series, or none, and draws none of them; it counts
// how often it is handed each point.
class TTakingHook : public TDrawPointHook {
public:
    explicit TTakingHook(bool takes) : takes_(takes) {}
    void HookedRuns(TCustomChartSeries* series, std::vector<std::pair<int, int>>& runs) override
    {
        if (takes_ && series->GetPointCount() > 0) runs.emplace_back(0, series->GetPointCount() - 1);
    }
    void DrawPoint(TCustomChartSeries* series, int index) override { ++handed_[{series, index}]; }
    bool HandedAnyTwice() const
    {
        return std::any_of(handed_.begin(), handed_.end(), [](const auto& each) { return each.second > 1; });
    }

private:
    bool takes_;
    std::map<std::pair<const TCustomChartSeries*, int>, int> handed_;
};

enum class THookUse { None, TakesNone, TakesEvery };

// How the series of a class are drawn: flat, or in 3D alone or two sharing one depth slot (which
// the chart draws point index by point index across the pair).
struct TSeriesDrawing {
    const char* Name;
    bool View3D;
    int SeriesCount;
};
const TSeriesDrawing kSeriesDrawings[] = {{"2D", false, 1}, {"3D", true, 2}, {"3D alone", true, 1}};

struct THookedPicture {
    QImage Picture;
    bool HandedAnyTwice = false;
};

// The chart's picture with the series of the class in that colour, with the hook as asked.
THookedPicture PictureWithHook(const TClassInfo& seriesClass, const TSeriesDrawing& drawing, TColor color, THookUse use)
{
    SetRandSeed(5);
    TScopedComponent<TChart> chart(nullptr);
    chart.SetBounds(0, 0, 360, 260);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
    chart.SetView3D(drawing.View3D);
    std::vector<TCustomChartSeries*> made;
    // The chart has no owner to give the series to.
    const TScopeGuard freeSeries([&made] {
        for (TCustomChartSeries* series : made) series->Free();
    });
    for (int k = 0; k < drawing.SeriesCount; ++k) {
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
    TTakingHook hook(use == THookUse::TakesEvery);
    if (use != THookUse::None) chart.DrawPointHooks.Add(&hook, &hook);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    chart.DrawPointHooks.Remove(&hook);
    return {picture ? picture->convertToFormat(QImage::Format_RGB32) : QImage(), hook.HandedAnyTwice()};
}

}  // namespace

// Every registered series hands the points a point hook takes to that hook, once, and draws none
// of them itself, drawn alone or sharing a depth slot with another of its kind: with every point
// taken, its picture does not change with its colour. (The axis breaks draw points inside a break
// so.) A hook that takes no point changes nothing.
TEST(PointHooks, EverySeriesLeavesThePointsAHookTakesToTheHook)
{
    seriesexttest::StartSeriesExtModules();
    const TSteadyClocks steady;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    std::vector<std::string> drawnThemselves, handedTwice, changedByHook;
    int walked = 0;
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType& type = *types.TypeAt(i);
        if (!type.SeriesClass || type.FunctionClass || type.SubIndex != 0) continue;
        ++walked;
        for (const TSeriesDrawing& drawing : kSeriesDrawings) {
            const std::string name = type.SeriesClass->Name() + " " + drawing.Name;
            const THookedPicture red = PictureWithHook(*type.SeriesClass, drawing, clRed, THookUse::TakesEvery);
            const THookedPicture blue = PictureWithHook(*type.SeriesClass, drawing, clBlue, THookUse::TakesEvery);
            ASSERT_FALSE(red.Picture.isNull());
            if (red.Picture != blue.Picture) drawnThemselves.push_back(name);
            if (red.HandedAnyTwice) handedTwice.push_back(name);
            const THookedPicture plain = PictureWithHook(*type.SeriesClass, drawing, clRed, THookUse::None);
            const THookedPicture takesNone = PictureWithHook(*type.SeriesClass, drawing, clRed, THookUse::TakesNone);
            if (plain.Picture != takesNone.Picture) changedByHook.push_back(name);
        }
    }
    EXPECT_GT(walked, 40);
    EXPECT_EQ(drawnThemselves, std::vector<std::string>{});
    EXPECT_EQ(handedTwice, std::vector<std::string>{});
    EXPECT_EQ(changedByHook, std::vector<std::string>{});
}

namespace {

// Calls that draw with the pen only, and pictures that draw with neither: the brush (and pen)
// left over from an earlier figure does not colour them.
const std::set<std::string> kStrokes = {"Arc", "ArcTo", "LineTo", "MoveTo", "Polyline", "PolylineFloat"};
const std::set<std::string> kPictures = {"DrawGraphic", "StretchDraw"};

// The figures (canvas calls by name) a recorded drawing made in colour, sorted: a group drawn
// point index by point index across its series draws them in another order than series drawn
// one by one, and no other figures.
std::vector<std::string> FiguresInColour(const TRecordingCanvas& canvas, TColor colour)
{
    std::vector<std::string> figures;
    for (const TRecordedCall& call : canvas.Calls) {
        if (call.Name.find("Transform") != std::string::npos || call.Name.find("lip") != std::string::npos) continue;
        if (kPictures.count(call.Name)) continue;
        const bool filled = call.BrushStyle != bsClear && !kStrokes.count(call.Name);
        if ((call.PenVisible && call.PenColor == colour) || (filled && call.BrushColor == colour))
            figures.push_back(call.Name);
    }
    std::sort(figures.begin(), figures.end());
    return figures;
}

// The colours of the series: none of them a default colour of some series' parts.
const std::vector<TColor> kPairColours = {0x123456, 0x654321};

// The figures of two series with the same sample points, each in its colour, in a 3D chart on the
// recording canvas: in one depth slot, or each in its own.
std::vector<std::vector<std::string>> PairFigures(const std::array<const TClassInfo*, 2>& classes, bool oneSlot)
{
    seriestest::TTestChart chart;
    chart.SetBounds(0, 0, 360, 260);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
    chart.SetView3D(true);
    std::vector<TCustomChartSeries*> made;
    const TScopeGuard freeSeries([&made] {
        for (TCustomChartSeries* series : made) series->Free();
    });
    for (std::size_t k = 0; k < classes.size(); ++k) {
        SetRandSeed(5);
        TCustomChartSeries* series = chart.NewSeriesOfClass(*classes[k]);
        made.push_back(series);
        series->FillSampleValues(6);
        if (oneSlot) series->ZOrder = 0;
        if (auto* values = dynamic_cast<TChartSeries*>(series)) {
            values->SetColorEachPoint(false);
            values->SetSeriesColor(kPairColours[k]);
            values->Marks().SetVisible(false);
        }
    }
    chart.Draw();
    std::vector<std::vector<std::string>> figures;
    for (const TColor colour : kPairColours) figures.push_back(FiguresInColour(chart.Recording(), colour));
    return figures;
}

// Compares the figures of each series of the pair in one slot against their own slots; names the
// series drawn in neither or in other figures.
void ComparePair(const std::array<const TClassInfo*, 2>& classes, int& walked, std::vector<std::string>& missing,
                 std::vector<std::string>& changed)
{
    const auto own = PairFigures(classes, false);
    const auto shared = PairFigures(classes, true);
    for (std::size_t k = 0; k < own.size(); ++k) {
        if (own[k].empty()) continue;
        const std::string name =
            classes[k]->Name() + (k == 0 ? " first" : " second") + " beside " + classes[1 - k]->Name();
        ++walked;
        if (shared[k].empty())
            missing.push_back(name);
        else if (shared[k] != own[k])
            changed.push_back(name);
    }
}

}  // namespace

// Two series of a class in one depth slot of a 3D chart (which the chart draws point index by
// point index across them) draw the figures they draw each in a slot of its own: a series that
// draws one shape through all its points (a curve, a pipe, a dial) draws it whole, and a point's
// drawing sets the canvas state it needs, whatever the other series drew before it.
TEST(SharedDepthSlot, EverySeriesDrawsItsFiguresInASlotItShares)
{
    seriesexttest::StartSeriesExtModules();
    const TSteadyClocks steady;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    std::vector<std::string> missing, changed;
    int walked = 0;
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType& type = *types.TypeAt(i);
        if (!type.SeriesClass || type.FunctionClass || type.SubIndex != 0) continue;
        ComparePair({type.SeriesClass, type.SeriesClass}, walked, missing, changed);
    }
    EXPECT_GT(walked, 60);
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(changed, std::vector<std::string>{});
}

// A series of any class shares a slot with a series drawn point by point, before it or after it:
// one that draws whole at its turn neither hides the other nor is drawn twice.
TEST(SharedDepthSlot, EverySeriesBesideAPointSeriesDrawsItsFigures)
{
    seriesexttest::StartSeriesExtModules();
    const TSteadyClocks steady;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    const TClassInfo* points = &TPointSeries::StaticClass();
    std::vector<std::string> missing, changed;
    int walked = 0;
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType& type = *types.TypeAt(i);
        if (!type.SeriesClass || type.FunctionClass || type.SubIndex != 0) continue;
        ComparePair({type.SeriesClass, points}, walked, missing, changed);
        ComparePair({points, type.SeriesClass}, walked, missing, changed);
    }
    EXPECT_GT(walked, 150);
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(changed, std::vector<std::string>{});
}
