// Line and point series under a real mouse: a window shows the chart, QTest clicks on a
// segment and on a pointer, and things are dragged onto the chart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

namespace {

// Shows a chart with a three-point line in a real window and drives it with Qt mouse and drop
// events. The fixture pins both axes to 0 to 4, so At can turn axis values into pixels, and Settle
// lets queued events run before the next check. TSeriesClicks, hooked to the events of the chart
// and the line, and TDragTool each write what they hear into Heard, so tests compare whole
// sequences, order and repeats included.
struct TSeriesClicks {
    std::vector<std::string> Heard;
    void OnClick(TObject*, int index, TMouseButton, TShiftState, int, int) { Heard.push_back("click " + std::to_string(index)); }
    void OnPointer(TCustomSeries*, int index, int, int) { Heard.push_back("pointer " + std::to_string(index)); }
    void OnBackground(TCustomChart* chart, TMouseButton, TShiftState, int, int)
    {
        Heard.push_back("background");
        chart->ReplyToMouse(TEventReply::CancelChart);
    }
};

// Notes the drag events it hears and accepts what is dragged over.
class TDragTool : public TDuvCustomTool {
public:
    explicit TDragTool(TComponent* owner) : TDuvCustomTool(owner) {}
    std::vector<std::string> Heard;
    void HandleDragEvent(TDragEventKind kind, TObject* source, bool& accept, int x, int y) override
    {
        // A null source is written as none, so kind 0 at 120, 80 without a source reads "0 none
        // 120,80".
        Heard.push_back(std::to_string(static_cast<int>(kind)) + (source ? " chart " : " none ") + std::to_string(x) + "," + std::to_string(y));
        accept = true;
    }
};

class SeriesMouseTest : public testing::Test {
protected:
    void SetUp() override
    {
        seriestest::StartSeriesModules();
        chart.SetBounds(0, 0, 400, 300);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.BottomAxis()->SetMinMax(0, 4);
        chart.LeftAxis()->SetMinMax(0, 4);
        line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        for (const auto& [x, y] : {std::pair{0.0, 1.0}, {2.0, 1.0}, {4.0, 3.0}}) line->AddPointXY(x, y);
        line->Pointer().SetVisible(true);
        host = std::make_unique<TDuvPanelHost>(chart);
        host->show();
        Settle();
    }
    // The window is built on the chart, so it has to go before the chart does.
    void TearDown() override { host.reset(); }

    static void Settle()
    {
        // Handling one event can post others, such as a repaint, so one round may not be enough.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void Click(QPoint at)
    {
        QTest::mouseClick(host.get(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
    QPoint At(double x, double y) const { return {chart.BottomAxis()->CalcXPosValue(x), chart.LeftAxis()->CalcYPosValue(y)}; }

    qbtest::ScopedConfigDir config_;
    TChart chart;
    TLineSeries* line = nullptr;
    std::unique_ptr<TDuvPanelHost> host;
};

TEST_F(SeriesMouseTest, ASegmentClickNamesItsFirstPointAndAPointerClickFiresOnClickPointer)
{
    TSeriesClicks clicks;
    line->OnClick = {&clicks, &TSeriesClicks::OnClick};
    line->OnClickPointer = {&clicks, &TSeriesClicks::OnPointer};
    chart.OnClickBackground = {&clicks, &TSeriesClicks::OnBackground};

    // Half way along the second segment, away from both pointers.
    const QPoint middle = (At(2, 1) + At(4, 3)) / 2;
    // The middle is (3, 2) in axis values, on the segment from point 1 to point 2, so the line
    // reports index 1.
    Click(middle);
    EXPECT_EQ(chart.LocateChartPart({middle.x(), middle.y()}).Part, cpSeries);
    Click(At(2, 1));
    EXPECT_EQ(chart.LocateChartPart({At(2, 1).x(), At(2, 1).y()}).Part, cpSeriesPointer);
    // Well off the line only the background hears it.
    Click(At(1, 3));
    // The first click gives two entries, the pointer click three, as the line's own click comes
    // before the pointer's, and the last click one. The background handler hears all three.
    EXPECT_EQ(clicks.Heard, (std::vector<std::string>{"click 1", "background", "click 1", "pointer 1", "background",
                                                      "background"}));
    EXPECT_FALSE(chart.Zoomed);
}

// A drag that starts on a hovered point zooms or unzooms; the point's hover mark goes with the
// drag's start, not at the next move of the mouse.
TEST_F(SeriesMouseTest, AZoomDragTakesTheHoverMarkAway)
{
    line->GetSelected();
    for (const bool unzoom : {true, false}) {
        SCOPED_TRACE(unzoom ? "unzoom" : "zoom");
        // Both ends are worked out again in each pass, from the axes as they then are. Unzoom goes
        // first and leaves Zoomed false, so the zoom pass starts from an unzoomed chart. The zoom
        // drag runs right and up, the unzoom drag left and down.
        const QPoint from = unzoom ? At(4, 3) : At(2, 1), to = unzoom ? At(1, 0.2) : At(3.8, 2.8);
        QTest::mouseMove(host.get(), from);
        Settle();
        ASSERT_EQ(line->GetSelected()->HoverIndex(), unzoom ? 2 : 1);
        QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, from);
        ASSERT_TRUE(chart.Zoom().Active) << "the press on the point starts the chart's drag";
        QTest::mouseMove(host.get(), (from + to) / 2);
        QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, to);
        Settle();
        EXPECT_EQ(chart.Zoomed, !unzoom);
        // An index of -1 means that no point is hovered.
        EXPECT_EQ(line->GetSelected()->HoverIndex(), -1);
    }
}

TEST_F(SeriesMouseTest, ThingsDraggedOntoTheChartReachItsTools)
{
    auto* tool = new TDragTool(&chart);
    tool->SetParentChart(&chart);
    // Qt brings real drops only to widgets that accept them, but sendEvent skips that check, so
    // the flag is tested by itself.
    EXPECT_TRUE(host->acceptDrops());

    // Both events keep only a pointer to the data, so it must outlive them.
    QMimeData data;
    data.setText("0.5");
    const QPoint at(120, 80);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host.get(), &drop);
    EXPECT_EQ(tool->Heard, (std::vector<std::string>{"0 none 120,80", "1 none 120,80"}));
}

}  // namespace
