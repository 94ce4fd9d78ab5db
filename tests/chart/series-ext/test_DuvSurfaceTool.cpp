// The surface nearest tool under a real mouse: a window shows a surface seen from above, QTest
// moves the mouse, and the points' colours and the tool's event tell what happened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaceTool.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsWindow.h"

namespace {

// Counts how often the tool reports a change of selection. The sender is ignored, as the tests
// have one tool.
struct TSelectLog {
    int Count = 0;
    void On(TObject*) { ++Count; }
};

class SurfaceToolTest : public toolstest::ChartWindowTest {
protected:
    // Puts the surface and the tool on the chart. The tool gets its series here, so a test can
    // start moving the mouse at once.
    void Fill() override
    {
        seriesexttest::StartSeriesExtModules();
        surface = seriestest::AddSeriesTo<TSurfaceSeries>(chart);
        // Z is the outer loop, so the point index is 3 * (z - 1) + (x - 1). Index 8, used by
        // several tests, is the node X 3, Z 3.
        for (int z = 1; z <= 3; ++z)
            for (int x = 1; x <= 3; ++x) surface->AddXYZ(x, x + 3 * z, z);
        tool = new TSurfaceNearestTool(&chart);
        tool->SetParentChart(&chart);
        tool->SetSeries(surface);
        tool->OnSelectCell = {&log, &TSelectLog::On};
    }
    // The middle of the cell between columns c, c + 1 and rows r, r + 1 on screen.
    QPoint CellMiddle(int column, int row) const
    {
        const TGridIndex& index = surface->GridIndex();
        // Averages the screen positions of two opposite corners of the cell. Columns and rows
        // count from 1, so cell 1, 1 lies between X 1..2 and Z 1..2. The screen positions must be
        // up to date, which is why the tests call PrepareAxisCache first.
        const int a = index.At(column, row), b = index.At(column + 1, row + 1);
        return {(surface->ScreenX()[static_cast<std::size_t>(a)] + surface->ScreenX()[static_cast<std::size_t>(b)]) / 2,
                (surface->ScreenY()[static_cast<std::size_t>(a)] + surface->ScreenY()[static_cast<std::size_t>(b)]) / 2};
    }
    // Waits after moving, so that the tool has handled the mouse event before the test looks at
    // its state.
    void MoveTo(QPoint p)
    {
        QTest::mouseMove(host.get(), p);
        Settle();
    }
    TSurfaceSeries* surface = nullptr;
    TSurfaceNearestTool* tool = nullptr;
    TSelectLog log;
};

TEST_F(SurfaceToolTest, HoveredCellItsRowAndColumnTakeTheToolColours)
{
    // Point 8 lies outside the row and the column of the hovered cell, so its colour has to
    // survive both the hover and the return to the old colours.
    surface->SetPointColor(8, 0x123456);  // a colour the user gave
    surface->PrepareAxisCache();
    MoveTo(CellMiddle(1, 1));
    ASSERT_NE(tool->SelectedIndex(), -1);
    EXPECT_EQ(log.Count, 1);
    // The cell between X 1..2 and Z 1..2 shows the node X 1, Z 2 (smaller column, larger row).
    std::map<std::pair<int, int>, TColor> colours;
    // Keys the colours by X and Z, so the checks below name nodes by their position instead of by
    // point index.
    for (int i = 0; i < surface->PointCount(); ++i)
        colours[{static_cast<int>(surface->XValues()->GetValueAt(i)), static_cast<int>(surface->ZValues()->GetValueAt(i))}] =
            surface->StoredPointColor(i);
    EXPECT_EQ((colours[{1, 2}]), tool->CellColor());
    // Nodes sharing X 1 with the selected node take the row colour, and those sharing Z 2 take the
    // column colour. The node X 2, Z 1 shares neither and stays as it was.
    EXPECT_EQ((colours[{1, 1}]), tool->RowColor());
    EXPECT_EQ((colours[{1, 3}]), tool->RowColor());
    EXPECT_EQ((colours[{2, 2}]), tool->ColumnColor());
    EXPECT_EQ((colours[{3, 2}]), tool->ColumnColor());
    EXPECT_EQ((colours[{2, 1}]), clDefault);
    EXPECT_EQ((colours[{3, 3}]), static_cast<TColor>(0x123456)) << "other nodes keep their own colour";

    // Inside the same cell: nothing changes and the event does not fire again.
    MoveTo(CellMiddle(1, 1) + QPoint(2, 1));
    EXPECT_EQ(log.Count, 1);

    // Off the surface: every point has its colour from before.
    MoveTo({2, 2});
    EXPECT_EQ(tool->SelectedIndex(), -1);
    // Losing the selection counts as a change too, so the event fires a second time.
    EXPECT_EQ(log.Count, 2);
    for (int i = 0; i < surface->PointCount(); ++i)
        EXPECT_EQ(surface->StoredPointColor(i), i == 8 ? static_cast<TColor>(0x123456) : clDefault) << i;
}

TEST_F(SurfaceToolTest, OnlySurfacesAreKeptAndWithoutOneTheMouseIsIgnored)
{
    auto* line = seriestest::AddSeriesTo<TLineSeries>(chart);
    // A series of another kind is not just ignored: it leaves the tool without a series, so the
    // surface set before is gone as well.
    tool->SetSeries(line);
    EXPECT_EQ(tool->Series(), nullptr);
    surface->PrepareAxisCache();
    MoveTo(CellMiddle(1, 1));
    EXPECT_EQ(log.Count, 0);
    EXPECT_EQ(tool->SelectedIndex(), -1);
}

TEST_F(SurfaceToolTest, LeavingTheSeriesPutsItsColoursBack)
{
    surface->PrepareAxisCache();
    MoveTo(CellMiddle(2, 2));
    ASSERT_NE(tool->SelectedIndex(), -1);
    // The series is taken away while a cell is still coloured. The old colours must be put back at
    // this moment, since the tool no longer knows the surface afterwards.
    tool->SetSeries(nullptr);
    for (int i = 0; i < surface->PointCount(); ++i) EXPECT_EQ(surface->StoredPointColor(i), clDefault) << i;
}

// The tool remembers colours by point. If it kept those of a freed surface, it would write them
// into the next one, whose points have the same indexes.
TEST_F(SurfaceToolTest, AFreedSeriesLeavesNoColoursForTheNext)
{
    surface->PrepareAxisCache();
    MoveTo(CellMiddle(1, 1));
    ASSERT_NE(tool->SelectedIndex(), -1);
    surface->Free();
    EXPECT_EQ(tool->Series(), nullptr);
    // Built with the same nodes as the first surface, so that remembered colours, if there were
    // any, would fit it exactly.
    surface = seriestest::AddSeriesTo<TSurfaceSeries>(chart);
    for (int z = 1; z <= 3; ++z)
        for (int x = 1; x <= 3; ++x) surface->AddXYZ(x, x + 3 * z, z);
    surface->SetPointColor(8, 0x654321);  // node X 3, Z 3: neither row nor column of cell 1, 1
    tool->SetSeries(surface);
    Settle();
    surface->PrepareAxisCache();
    // The offset of one pixel stays in the same cell but makes the mouse really move, as it may
    // already rest on the middle.
    MoveTo(CellMiddle(1, 1) + QPoint(1, 0));
    ASSERT_NE(tool->SelectedIndex(), -1);
    // Colours left over from the first surface would have turned this point back to clDefault.
    EXPECT_EQ(surface->StoredPointColor(8), static_cast<TColor>(0x654321));
}

TEST_F(SurfaceToolTest, GalleryNamesAndRegistration)
{
    EXPECT_EQ(tool->GetDescription(), "Surface Nearest");
    EXPECT_EQ(tool->GetSummary(),
              "Displays a visual indication of selecting a Surface cell when the user moves the mouse over a surface series.");
    EXPECT_EQ(tool->GetEditorClassName(), "TSurfaceNearest");
    EXPECT_GE(GetToolClassList().IndexOf(&TSurfaceNearestTool::StaticClass()), 0);
    // The surface rows of the series gallery.
    std::vector<std::string> captions;
    // Rows without a series class are skipped; the rest must appear in exactly this order.
    for (const TDuvSurfaRow& row : DuvSurfaRows())
        if (row.SeriesClass) captions.push_back(*row.Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Surface", "Contour", "Water Fall", "Color Grid", "Vector 3D", "Tower", "Iso-Surface", "Bubble Cloud"}));
}

// The tool refers to its surface by name in the written text, so the components need names before
// they are written.
TEST_F(SurfaceToolTest, ChartFilesKeepTheToolWithItsSeries)
{
    chart.SetName("Chart1");
    surface->SetName("Surface1");
    tool->SetName("Nearest1");
    tool->SetCellColor(0x00FFFF);
    const std::string text = seriestest::ComponentTextOf(chart);
    EXPECT_NE(text.find("Series = Surface1"), std::string::npos) << text;
    TChart copy;
    seriestest::ReadComponentText(copy, text);
    // Writing the copy again must give the same text, which covers the properties in it without
    // naming them one by one.
    EXPECT_EQ(seriestest::ComponentTextOf(copy), text);
}

}  // namespace
