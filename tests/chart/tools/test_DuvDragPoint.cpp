// The drag point tool under a real mouse: which values follow the mouse in each drag style, a
// refused start, an axis of no range, a series freed during a drag, and a series that places
// dragged points itself.
#include <gtest/gtest.h>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesPointDrag.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/support_MouseChart.h"

namespace {

using toolstest::TAfterEvent;

// A point series that takes dragged points itself and says how it was asked.
class TOwnDragSeries : public TPointSeries, public ISeriesPointDrag {
public:
    // The chart passed in as owner is what AddPoints hands to whichever series class it makes, so
    // this class needs the same one-argument constructor as TPointSeries.
    explicit TOwnDragSeries(TComponent* owner) : TPointSeries(owner) {}
    std::vector<std::string> Asked;
    void DragPoint(int x, int y, bool moveRadius, bool moveAngle, int index) override
    {
        // One string per request, such as "75,40 radius #1". A flag adds its word only when true,
        // so a single comparison checks position, both flags and index.
        Asked.push_back(std::to_string(x) + "," + std::to_string(y) + (moveRadius ? " radius" : "") +
                        (moveAngle ? " angle" : "") + " #" + std::to_string(index));
    }
};

// Receives the tool's events as text in the order they come. The fixture binds drag and end in
// SetUp, while start stays unbound until a test binds it.
struct TDragPointLog {
    std::vector<std::string> Heard;
    bool Refuse = false;
    void OnStart(TDragPointTool*, int index, bool& start)
    {
        Heard.push_back("start " + std::to_string(index));
        // The start is logged before it is refused, so a refused press still leaves "start 2" in
        // Heard.
        if (Refuse) start = false;
    }
    void OnDrag(TDragPointTool*, int index) { Heard.push_back("drag " + std::to_string(index)); }
    void OnEnd(TDragPointTool*, int index) { Heard.push_back("end " + std::to_string(index)); }
};

class DragPointToolTest : public toolstest::MouseChartTest {
protected:
    void SetUp() override
    {
        MouseChartTest::SetUp();
        // Fixed ranges keep the points, x 10 to 40 and y 2 to 8, inside the axes and stop a
        // dragged point from rescaling them.
        chart.BottomAxis()->SetMinMax(0, 50);
        chart.LeftAxis()->SetMinMax(0, 10);
        tool = new TDragPointTool(&chart);
        tool->SetParentChart(&chart);
        tool->OnDragPoint = {&log, &TDragPointLog::OnDrag};
        tool->OnEndDrag = {&log, &TDragPointLog::OnEnd};
    }
    // Adds (10,2), (20,4), (30,6) and (40,8), y being x / 5, and makes the series the tool's own.
    // The chart is passed as owner, so tests don't delete the result.
    template <class S = TPointSeries>
    S* AddPoints()
    {
        auto* series = new S(&chart);
        series->SetParentChart(&chart);
        for (double x : {10.0, 20.0, 30.0, 40.0}) series->AddPointXY(x, x / 5);
        tool->SetSeries(series);
        return series;
    }
    static QPoint PointOf(TChartSeries& series, int index)
    {
        return {series.GetPointScreenX(index), series.GetPointScreenY(index)};
    }

    TDragPointTool* tool = nullptr;
    TDragPointLog log;
};

TEST_F(DragPointToolTest, EachStyleMovesOnlyItsValues)
{
    TPointSeries* points = AddPoints();
    Show();
    const struct {
        TDragPointStyle Style;
        bool X, Y;
    } cases[] = {{dsX, true, false}, {dsY, false, true}, {dsBoth, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        // The case before may have moved point 1, so it goes back to (20,4) and the chart settles
        // before its pixel position is read.
        points->XValues()->SetValueAt(1, 20);
        points->YValues()->SetValueAt(1, 4);
        Settle();
        log.Heard.clear();
        tool->SetDragStyle(c.Style);
        const QPoint from = PointOf(*points, 1), to = from + QPoint(60, -80);
        // The tool takes the press, but the moves below are not cancelled although they drag the
        // point.
        EXPECT_EQ(Press(from), (TAfterEvent{true, crDefault}));
        EXPECT_EQ(tool->DraggedIndex(), 1);
        EXPECT_FALSE(Move(from + QPoint(30, -40)).Cancelled);
        EXPECT_FALSE(Move(to).Cancelled);
        Release(to);
        EXPECT_EQ(tool->DraggedIndex(), -1);
        // Two moves give two drag events and the release gives one end event. No start is heard
        // because this test does not bind OnStartDrag.
        EXPECT_EQ(log.Heard, (std::vector<std::string>{"drag 1", "drag 1", "end 1"}));
        // The value that does not follow stays exactly as it was.
        EXPECT_EQ(points->XValues()->GetValueAt(1), c.X ? chart.BottomAxis()->CalcPosPoint(to.x()) : 20.0);
        // Exact equality holds because the axis range is fixed: the pixel of the last move
        // converts to the same value now as during the drag.
        EXPECT_EQ(points->YValues()->GetValueAt(1), c.Y ? chart.LeftAxis()->CalcPosPoint(to.y()) : 4.0);
    }
}

TEST_F(DragPointToolTest, APressBesideThePointsOrARefusedStartLeavesThePressToTheChart)
{
    TPointSeries* points = AddPoints();
    tool->OnStartDrag = {&log, &TDragPointLog::OnStart};
    log.Refuse = true;
    Show();
    const struct {
        const char* Name;
        QPoint At;
        std::vector<std::string> Heard;
    } cases[] = {
        {"refused", PointOf(*points, 2), {"start 2"}},
        {"beside", PointOf(*points, 2) + QPoint(0, 40), {}},
    };
    // The pixel positions in the table were taken before this loop, so each pass must leave the
    // axes as it found them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        log.Heard.clear();
        EXPECT_FALSE(Press(c.At).Cancelled);
        EXPECT_EQ(tool->DraggedIndex(), -1);
        // The chart's zoom took the press.
        EXPECT_TRUE(chart.Zoom().Active);
        Move(c.At + QPoint(30, 30));
        Release(c.At + QPoint(30, 30));
        EXPECT_EQ(log.Heard, c.Heard);
        // Point 2 was added as (30, 30 / 5), so 6 means it has not moved.
        EXPECT_EQ(points->YValues()->GetValueAt(2), 6);
        // The 30 by 30 pixel drag went to the zoom, so the zoom is undone and the ranges set again
        // before the next case.
        chart.UndoZoom();
        chart.BottomAxis()->SetMinMax(0, 50);
        chart.LeftAxis()->SetMinMax(0, 10);
        Settle();
    }
}

TEST_F(DragPointToolTest, AnAxisOfNoRangeIsWidenedByAHairWithItsMaximumFixed)
{
    // Points all at 5 on an automatic axis: its ends meet.
    TPointSeries* points = AddPoints();
    for (int i = 0; i < points->PointCount(); ++i) points->YValues()->SetValueAt(i, 5);
    chart.LeftAxis()->SetAutomatic(true);
    tool->SetDragStyle(dsY);
    Show();
    // Without equal ends the drag would not reach the case under test, so this is an ASSERT.
    ASSERT_EQ(chart.LeftAxis()->Minimum(), chart.LeftAxis()->Maximum());
    ASSERT_TRUE(chart.LeftAxis()->AutomaticMaximum());
    // Read before the press, since the drag itself changes the maximum.
    const double ends = chart.LeftAxis()->Maximum();
    const QPoint from = PointOf(*points, 0);
    ASSERT_TRUE(Press(from).Cancelled);
    Move(from + QPoint(0, -20));
    Release(from + QPoint(0, -20));
    EXPECT_FALSE(chart.LeftAxis()->AutomaticMaximum());
    // With all points at 5 the maximum becomes 5 + 1e-13. Doubles near 5 lie about 9e-16 apart, so
    // the sum really differs from 5.
    EXPECT_EQ(chart.LeftAxis()->Maximum(), ends + 1e-13);
    // Turning a pixel into a value over a range of zero could give infinity or NaN, which the
    // widening prevents.
    EXPECT_TRUE(std::isfinite(points->YValues()->GetValueAt(0)));
}

TEST_F(DragPointToolTest, ASeriesFreedDuringADragEndsIt)
{
    TPointSeries* points = AddPoints();
    Show();
    const QPoint from = PointOf(*points, 3);
    Press(from);
    Move(from + QPoint(10, 10));
    // The pointer dangles from here on, so the checks below go through the tool and the log.
    FreeComponent(points);
    EXPECT_EQ(tool->Series(), nullptr);
    EXPECT_FALSE(Move(from + QPoint(20, 20)).Cancelled);
    Release(from + QPoint(20, 20));
    // One drag from the move before the series went, and no "end 3": the later move and the
    // release find nothing to drag.
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"drag 3"}));
    EXPECT_EQ(tool->DraggedIndex(), -1);
}

TEST_F(DragPointToolTest, ASeriesThatPlacesPointsItselfIsAskedByStyle)
{
    auto* own = AddPoints<TOwnDragSeries>();
    Show();
    const QPoint from = PointOf(*own, 1), to = from + QPoint(15, -25);
    const std::string at = std::to_string(to.x()) + "," + std::to_string(to.y());
    const struct {
        TDragPointStyle Style;
        std::string Asked;
    } cases[] = {{dsX, at + " angle #1"}, {dsY, at + " radius #1"}, {dsBoth, at + " radius angle #1"}};
    // Horizontal dragging is passed on as the angle and vertical dragging as the radius; dsBoth
    // sets both flags.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        own->Asked.clear();
        tool->SetDragStyle(c.Style);
        Press(from);
        Move(to);
        Release(to);
        // One request for the one move: neither the press nor the release asks the series for
        // anything.
        EXPECT_EQ(own->Asked, std::vector<std::string>{c.Asked});
        // The series did not move the point: the tool did not either.
        EXPECT_EQ(own->XValues()->GetValueAt(1), 20);
        EXPECT_EQ(own->YValues()->GetValueAt(1), 4);
    }
}

}  // namespace
