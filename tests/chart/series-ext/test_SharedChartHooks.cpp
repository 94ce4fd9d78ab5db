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
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvFont.h"
#include "chart/output/support_FullRotationCanvas.h"
#include "chart/series-ext/DuvCircularGauge.h"
#include "chart/series-ext/DuvEquiVolume.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/DuvDataTableTool.h"
#include "platform/core/DateTime.h"
#include "platform/core/Properties.h"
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

// What a hook does with a point it takes: nothing, draw it through the series' drawing of a point
// in an axis break, or put a pen and brush (or a font, as for a label) of its own on the canvas
// and draw nothing.
enum class TTakenPoint { Left, DrawnInBreak, CanvasChanged, FontChanged };

// A point hook that takes the runs it is given (every point, or none) of every series and does
// with each point as asked; it counts how often it is handed each point.
class TTakingHook : public TDrawPointHook {
public:
    explicit TTakingHook(std::vector<std::pair<int, int>> runs, TTakenPoint does = TTakenPoint::Left)
        : runs_(std::move(runs)), does_(does)
    {
    }
    void HookedRuns(TCustomChartSeries* series, std::vector<std::pair<int, int>>& runs) override
    {
        if (series->GetPointCount() > 0) runs.insert(runs.end(), runs_.begin(), runs_.end());
    }
    void DrawPoint(TCustomChartSeries* series, int index) override
    {
        ++handed_[{series, index}];
        if (does_ == TTakenPoint::CanvasChanged) {
            TCanvas3D& canvas = series->ParentChart()->Canvas();
            TDuvPen pen;
            pen.SetWidth(5);
            pen.SetStyle(psDot);
            canvas.AssignPenColor(pen, clLime);
            TDuvBrush brush;
            brush.SetStyle(bsDiagCross);
            canvas.AssignBrushColor(brush, clYellow, clFuchsia);
            return;
        }
        if (does_ == TTakenPoint::FontChanged) {
            TDuvFont font;
            font.SetName("Courier New");
            font.SetSize(19);
            font.SetStyle(TFontStyles{fsBold, fsItalic});
            font.SetColor(clLime);
            font.SetInterCharSize(3);
            series->ParentChart()->Canvas().AssignFont(font);
            return;
        }
        auto* values = dynamic_cast<TChartSeries*>(series);
        if (does_ != TTakenPoint::DrawnInBreak || !values || !values->VertAxisObject()) return;
        const TChartAxis* axis = values->VertAxisObject();
        const double middle = (axis->Minimum() + axis->Maximum()) / 2;
        values->DrawPointShape(index, 6, middle, middle + (axis->Maximum() - axis->Minimum()) / 10, axis);
    }
    bool HandedAnyTwice() const
    {
        return std::any_of(handed_.begin(), handed_.end(), [](const auto& each) { return each.second > 1; });
    }

private:
    std::vector<std::pair<int, int>> runs_;
    TTakenPoint does_;
    std::map<std::pair<const TCustomChartSeries*, int>, int> handed_;
};

const std::vector<std::pair<int, int>> kEveryPoint = {{0, std::numeric_limits<int>::max()}};

enum class THookUse { None, TakesNone, TakesEvery };

// How the series of a class are drawn: flat, or in 3D alone or two sharing one depth slot (which
// the chart draws point index by point index across the pair); on the chart's own canvas, or on
// one that turns freely (recording only: it gives no picture), where a line draws each point's
// pointer with the point instead of with the next segment.
struct TSeriesDrawing {
    const char* Name;
    bool View3D;
    int SeriesCount;
    bool TurnsFreely = false;
};
const TSeriesDrawing kSeriesDrawings[] = {{"2D", false, 1}, {"3D", true, 2}, {"3D alone", true, 1}};
const TSeriesDrawing kTurningDrawings[] = {{"2D turning freely", false, 1, true}, {"3D turning freely", true, 2, true}};

struct THookedPicture {
    QImage Picture;
    bool HandedAnyTwice = false;
};

// Series of the class with the same sample points, drawn as asked, in that colour, with marks or
// without. The chart has no owner to give the series to: made lists them for the caller to free.
void AddSeriesOfClass(TChart& chart, const TClassInfo& seriesClass, const TSeriesDrawing& drawing, TColor color,
                      std::vector<TCustomChartSeries*>& made, bool marks = false)
{
    SetRandSeed(5);
    if (drawing.TurnsFreely) chart.ReplaceCanvas(std::make_unique<outputtest::FullRotationCanvas>(), "FullRotationCanvas");
    chart.SetBounds(0, 0, 360, 260);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
    chart.SetView3D(drawing.View3D);
    for (int k = 0; k < drawing.SeriesCount; ++k) {
        TCustomChartSeries* series = chart.NewSeriesOfClass(seriesClass);
        made.push_back(series);
        series->FillSampleValues(6);
        series->ZOrder = 0;
        if (auto* values = dynamic_cast<TChartSeries*>(series)) {
            values->SetColorEachPoint(false);
            values->SetSeriesColor(color);
            values->Marks().SetVisible(marks);
        }
    }
}

// The chart's picture with the series of the class in that colour, with the hook (if any) in the
// chart's point hooks.
QImage PictureWith(const TClassInfo& seriesClass, const TSeriesDrawing& drawing, TColor color, TTakingHook* hook,
                   bool marks = false)
{
    TScopedComponent<TChart> chart(nullptr);
    std::vector<TCustomChartSeries*> made;
    const TScopeGuard freeSeries([&made] {
        for (TCustomChartSeries* series : made) series->Free();
    });
    AddSeriesOfClass(chart, seriesClass, drawing, color, made, marks);
    if (hook) chart.DrawPointHooks.Add(hook, hook);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    if (hook) chart.DrawPointHooks.Remove(hook);
    return picture ? picture->convertToFormat(QImage::Format_RGB32) : QImage();
}

// The chart's picture with the series of the class in that colour, with the hook as asked.
THookedPicture PictureWithHook(const TClassInfo& seriesClass, const TSeriesDrawing& drawing, TColor color, THookUse use)
{
    TTakingHook hook(use == THookUse::TakesEvery ? kEveryPoint : std::vector<std::pair<int, int>>{});
    QImage picture = PictureWith(seriesClass, drawing, color, use == THookUse::None ? nullptr : &hook);
    return {std::move(picture), hook.HandedAnyTwice()};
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

// Every registered series draws the points after one a hook took as it would had the hook left
// the canvas alone: a hook that puts a pen and brush of its own on the canvas for its points (as
// the axis breaks do, with the line pen or a clear one), or a font of its own (as for a label,
// with the marks shown), and draws nothing changes no pixel that a hook taking the same points
// and changing nothing leaves.
TEST(PointHooks, EverySeriesDrawsThePointsAfterAHookInItsOwnPen)
{
    seriesexttest::StartSeriesExtModules();
    const TSteadyClocks steady;
    using TRuns = std::vector<std::pair<int, int>>;
    // The font matters only to the text after a taken point: one taking in the middle shows it.
    struct TChange {
        TTakenPoint Does;
        bool Marks;
        const char* Name;
        std::vector<TRuns> Takings;
    };
    const TChange changes[] = {{TTakenPoint::CanvasChanged, false, "pen and brush", {{{2, 2}}, {{0, 0}, {3, 3}}}},
                               {TTakenPoint::FontChanged, true, "font", {{{2, 2}}}}};
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    std::vector<std::string> changed;
    int walked = 0;
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType& type = *types.TypeAt(i);
        if (!type.SeriesClass || type.FunctionClass || type.SubIndex != 0) continue;
        ++walked;
        for (const TSeriesDrawing& drawing : kSeriesDrawings)
            for (const TChange& change : changes)
                for (const TRuns& runs : change.Takings) {
                    TTakingHook leaving(runs), changing(runs, change.Does);
                    const QImage left = PictureWith(*type.SeriesClass, drawing, clRed, &leaving, change.Marks);
                    const QImage afterChange = PictureWith(*type.SeriesClass, drawing, clRed, &changing, change.Marks);
                    ASSERT_FALSE(left.isNull());
                    if (left != afterChange)
                        changed.push_back(type.SeriesClass->Name() + " " + drawing.Name + " taken from " +
                                          std::to_string(runs.front().first) + ", " + change.Name);
                }
    }
    EXPECT_GT(walked, 40);
    EXPECT_EQ(changed, std::vector<std::string>{});
}

namespace {

// The pointers a series drew: at each of its points, and in all with the pointer's size.
struct TPointerCounts {
    std::vector<int> AtPoint;
    int All = 0;
};

// The pointers the series of the class drew, series by series, with a hook that takes those runs
// of each (none: no hook). A pointer counts for the point at whose pixel it was drawn with the
// pointer's size; the other figures a series draws with a pointer (a gauge's hand ends, a box)
// count for none.
std::vector<TPointerCounts> PointersPerPoint(const TClassInfo& seriesClass, const TSeriesDrawing& drawing,
                                             const std::vector<std::pair<int, int>>* runs, TTakenPoint does)
{
    TScopedComponent<TChart> chart(nullptr);
    std::vector<TCustomChartSeries*> made;
    const TScopeGuard freeSeries([&made] {
        for (TCustomChartSeries* series : made) series->Free();
    });
    AddSeriesOfClass(chart, seriesClass, drawing, clRed, made);
    for (TCustomChartSeries* series : made) {
        TObject* holder = series;
        std::string path = "Pointer.Visible";
        if (ResolvePropertyPath(holder, path)) SetPropValue(series, "Pointer.Visible", true);
    }
    struct TDrawnPointer {
        const TChartSeries* Series;
        int X, Y;
    };
    std::vector<TDrawnPointer> drawn;
    TSeriesPointer::OnDrawStyled = [&drawn](const TSeriesPointer& pointer, int x, int y, int h, int v) {
        if (h == pointer.HorizSize() && v == pointer.VertSize()) drawn.push_back({pointer.Series(), x, y});
    };
    const TScopeGuard unobserve([] { TSeriesPointer::OnDrawStyled = nullptr; });
    TTakingHook hook(runs ? *runs : std::vector<std::pair<int, int>>{}, does);
    if (runs) chart.DrawPointHooks.Add(&hook, &hook);
    chart.CreatePanelBitmap();
    chart.DrawPointHooks.Remove(&hook);
    std::vector<TPointerCounts> counts;
    for (TCustomChartSeries* each : made) {
        auto* series = dynamic_cast<TChartSeries*>(each);
        if (!series) continue;
        std::vector<TPoint> at(static_cast<std::size_t>(series->GetPointCount()));
        for (std::size_t i = 0; i < at.size(); ++i) series->GetPointScreenXY(static_cast<int>(i), at[i].X, at[i].Y);
        TPointerCounts& count = counts.emplace_back();
        count.AtPoint.assign(at.size(), 0);
        for (const TDrawnPointer& pointer : drawn) {
            if (pointer.Series != series) continue;
            ++count.All;
            // Points that share a pixel cannot be told apart: none of them counts.
            const TPoint where{pointer.X, pointer.Y};
            const auto place = std::find(at.begin(), at.end(), where);
            if (place != at.end() && std::count(at.begin(), at.end(), where) == 1)
                ++count.AtPoint[static_cast<std::size_t>(place - at.begin())];
        }
    }
    return counts;
}

std::string CountsText(const std::vector<int>& counts)
{
    std::string text;
    for (int count : counts) text += std::to_string(count);
    return text;
}

}  // namespace

// Every registered series that draws pointers draws, with a hook that takes some of its points,
// each point it keeps with the one pointer it has without the hook: the pointer of the point
// before a taken one, of the last one and of the first one neither drawn twice nor lost. A
// taken point gets none from a hook that draws nothing of it, and one at most from a hook that
// draws it in an axis break (elsewhere than at its pixel, so it counts in all only). So also on a
// canvas that turns freely, where the pointers go with their points.
TEST(PointHooks, EverySeriesKeepsOnePointerForEachPointAHookLeavesIt)
{
    seriesexttest::StartSeriesExtModules();
    const TSteadyClocks steady;
    const std::vector<std::vector<std::pair<int, int>>> takings = {{{2, 2}}, {{1, 2}, {5, 5}}, {{0, 0}, {4, 5}}};
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    std::vector<TSeriesDrawing> drawings(std::begin(kSeriesDrawings), std::end(kSeriesDrawings));
    drawings.insert(drawings.end(), std::begin(kTurningDrawings), std::end(kTurningDrawings));
    std::vector<std::string> wrong;
    std::set<std::string> judged;
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType& type = *types.TypeAt(i);
        if (!type.SeriesClass || type.FunctionClass || type.SubIndex != 0) continue;
        for (const TSeriesDrawing& drawing : drawings) {
            const auto plain = PointersPerPoint(*type.SeriesClass, drawing, nullptr, TTakenPoint::Left);
            for (const auto& runs : takings)
                for (const bool drawsInBreak : {false, true}) {
                    const auto hooked = PointersPerPoint(*type.SeriesClass, drawing, &runs,
                                                         drawsInBreak ? TTakenPoint::DrawnInBreak : TTakenPoint::Left);
                    for (std::size_t k = 0; k < plain.size() && k < hooked.size(); ++k) {
                        // Series that draw one pointer at each point, told apart by its pixel.
                        const std::vector<int>& ones = plain[k].AtPoint;
                        if (!std::all_of(ones.begin(), ones.end(), [](int n) { return n == 1; })) continue;
                        judged.insert(type.SeriesClass->Name());
                        std::vector<int> expected = ones;
                        int taken = 0;
                        for (const auto& [first, last] : runs)
                            for (int p = first; p <= last && p < static_cast<int>(expected.size()); ++p, ++taken)
                                expected[static_cast<std::size_t>(p)] = 0;
                        // A point may have more pointers than the one at its pixel (a high and a low).
                        const int perPoint = plain[k].All / static_cast<int>(ones.size());
                        const int all = hooked[k].All, own = plain[k].All - perPoint * taken;
                        const bool allRight = all == own || (drawsInBreak && all == own + taken);
                        if (hooked[k].AtPoint != expected || !allRight)
                            wrong.push_back(type.SeriesClass->Name() + " " + drawing.Name + " #" + std::to_string(k) +
                                            (drawsInBreak ? " in a break" : "") + " taken from " +
                                            std::to_string(runs.front().first) + ": " + CountsText(hooked[k].AtPoint) +
                                            " not " + CountsText(expected) + ", " + std::to_string(all) + " in all");
                    }
                }
        }
    }
    // Lines, areas, points, bubbles, curves, error points, the polar family, Smith, ternary.
    EXPECT_GE(judged.size(), 12u);
    EXPECT_EQ(wrong, std::vector<std::string>{});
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
