// The custom legend: where its grid's cells land inside the box (recording canvas), the grid an
// application hands it and frees, and its chart files.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/tools/DuvCustomLegendTool.h"
#include "chart/tools/support_MouseChart.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/ComponentRef.h"
#include "support/TestSupport.h"

namespace {

// Joins the four edges with commas and no spaces, the form in which the recorded calls print them.
// The tests compare whole strings, so 25, 34, 217, 148 has to come out as "25,34,217,148".
std::string RectText(int left, int top, int right, int bottom)
{
    return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
           std::to_string(bottom);
}

TEST(LegendGrid, KeepsItsCellsWhenItGrowsOrShrinks)
{
    TScopedComponent<TLegendGrid> grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetCell(0, 0, "a");
    grid.SetCell(1, 1, "d");
    // Widening comes after the cells are filled because stored texts could slip here: counted row
    // by row, cell (1,1) is number 3 in a grid of two columns but number 4 in one of three.
    grid.SetColCount(3);
    EXPECT_EQ(grid.Cell(0, 0), "a");
    EXPECT_EQ(grid.Cell(1, 1), "d");
    EXPECT_EQ(grid.Cell(2, 1), "");
    EXPECT_EQ(grid.ColWidth(2), 64);
    grid.SetColCount(1);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Cell(0, 0), "a");
    // Column 1 went with the shrink, so this reads outside the grid and has to give an empty text,
    // not the old "d".
    EXPECT_EQ(grid.Cell(1, 1), "");
    EXPECT_EQ(grid.RowHeight(2), 24);
    // Outside the grid nothing is read or written.
    grid.SetCell(5, 0, "x");
    grid.SetCell(-1, 0, "x");
    EXPECT_EQ(grid.Cell(5, 0), "");
    // A negative count is expected to act as zero, which leaves even cell (0,0) outside the grid.
    grid.SetColCount(-4);
    EXPECT_EQ(grid.ColCount(), 0);
    EXPECT_EQ(grid.Cell(0, 0), "");
}

// Draws the tool alone on a recording canvas, so a test can compare each drawing call and its
// coordinates as text without a window.
class CustomLegendTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetName("Chart1");
        chart.SetBounds(0, 0, 400, 300);
        chart.SetView3D(false);
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        // Set by hand because the tests draw the tool directly, without a full chart drawing.
        // Percent positions are measured against it: 10 percent of 400 is 40, and 20 percent of
        // 300 is 60.
        chart.PanelBounds = {0, 0, 400, 300};
        tool->SetName("CustomLegend1");
        // Without the name as text: every text drawn is the grid's.
        tool->SetText("");
        tool->SetParentChart(&chart);
    }
    // The cast holds only because SetUp put a recording canvas into the chart; a test that
    // replaces the canvas with another kind must not call this.
    TRecordingCanvas& Canvas() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    // Clears the record first, so the result holds exactly one drawing. It is returned as a copy
    // and stays valid when a later call clears the canvas again.
    std::vector<TRecordedCall> Drawn()
    {
        Canvas().Clear();
        tool->DrawAnnotation(&chart);
        return Canvas().Calls;
    }
    // Keeps the drawing order and returns each call with its arguments, such as
    // TextOut(22,32,"a"), not just the text that was written.
    static std::vector<std::string> Texts(const std::vector<TRecordedCall>& calls, const std::string& name)
    {
        std::vector<std::string> texts;
        for (const TRecordedCall& call : calls)
            if (call.Name == name) texts.push_back(call.Text());
        return texts;
    }
    // A 2 x 3 grid with columns 30 and 40 wide and rows 10, 12 and 14 high, texts a to f.
    void FillGrid(TLegendGrid& grid)
    {
        grid.SetColCount(2);
        grid.SetRowCount(3);
        grid.SetColWidth(0, 30);
        grid.SetColWidth(1, 40);
        for (int row = 0; row < 3; ++row) {
            grid.SetRowHeight(row, 10 + 2 * row);
            for (int col = 0; col < 2; ++col) grid.SetCell(col, row, std::string(1, static_cast<char>('a' + row * 2 + col)));
        }
    }
    // The place of the first cell, from its filling.
    static std::string FirstCell(const std::vector<TRecordedCall>& calls)
    {
        const std::vector<std::string> fills = Texts(calls, "FillRect");
        // Without any filling the result is an empty string, so a comparison fails cleanly instead
        // of reading the front of an empty vector.
        return fills.empty() ? std::string() : fills.front();
    }
    // Members are built in this order and destroyed in reverse: the modules and the configuration
    // folder must be there before the chart, and the chart before the tool that is given its
    // address.
    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
    // The fixture never deletes this pointer, and one test frees the tool itself, so a teardown
    // must not touch it.
    TCustomLegendTool* tool = new TCustomLegendTool(&chart);
};

TEST_F(CustomLegendTest, ANewLegendIsAnEmptyBox)
{
    ASSERT_NE(tool->Grid(), nullptr);
    EXPECT_TRUE(tool->OwnsGrid());
    EXPECT_EQ(tool->Grid()->ColCount(), 0);
    EXPECT_EQ(tool->Grid()->RowCount(), 0);
    EXPECT_EQ(tool->Shape().Margins()->Left(), 0);
    EXPECT_EQ(tool->Shape().Margins()->Bottom(), 0);
    const std::vector<TRecordedCall> box = Drawn();
    EXPECT_FALSE(box.empty());
    EXPECT_TRUE(Texts(box, "TextOut").empty());
    // With no grid at all the tool must still draw its box, in as many calls as with an empty
    // grid.
    tool->SetGrid(nullptr);
    EXPECT_EQ(Drawn().size(), box.size());
}

TEST_F(CustomLegendTest, CellsLieWhereTheColumnWidthsAndRowHeightsPutThemInsideTheMargins)
{
    tool->SetLeft(20);
    tool->SetTop(30);
    tool->SetWidth(200);
    tool->SetHeight(120);
    // A visible frame would move the grid in and upset the coordinates below; the frame has its
    // own test.
    tool->Shape().Pen().SetVisible(false);
    TMargins& margins = *tool->Shape().Margins();
    margins.SetUnits(maPixels);
    margins.SetLeft(5);
    margins.SetTop(4);
    margins.SetRight(3);
    margins.SetBottom(2);
    tool->Shape().SetColor(clYellow);
    FillGrid(*tool->Grid());
    tool->Grid()->SetFixedRows(1);
    const std::vector<TRecordedCall> calls = Drawn();
    // The grid inside the margins: x 25, y 34, 200 - 8 wide, 120 - 6 high.
    const auto clip = std::find_if(calls.begin(), calls.end(), [](const TRecordedCall& c) {
        // The right edge is 25 + 192 = 217 and the bottom edge 34 + 114 = 148.
        return c.Text() == "ClipToRect(" + RectText(25, 34, 217, 148) + ")";
    });
    EXPECT_NE(clip, calls.end());
    // One expected cell. For "d" the left edge is 25 + 30 + 1 = 56 and the top 34 + 10 + 1 = 45;
    // adding its width 40 and height 12 gives 96 and 57.
    struct TCell {
        int Left, Top, Right, Bottom;
        const char* Text;
        TColor Color;
    };
    // Each column and row is followed by a grid line of 1 pixel.
    const TCell cells[] = {
        {25, 34, 55, 44, "a", clBtnFace}, {56, 34, 96, 44, "b", clBtnFace}, {25, 45, 55, 57, "c", clYellow},
        {56, 45, 96, 57, "d", clYellow},  {25, 58, 55, 72, "e", clYellow},  {56, 58, 96, 72, "f", clYellow},
    };
    std::vector<TRecordedCall> fills;
    // Counting starts at the clip, which leaves out anything filled for the box before it. If the
    // clip was not found the range is empty, and the size check below stops the test before an
    // element is read.
    std::copy_if(clip, calls.end(), std::back_inserter(fills), [](const TRecordedCall& c) { return c.Name == "FillRect"; });
    ASSERT_GE(fills.size(), 6u);
    const std::vector<std::string> texts = Texts(calls, "TextOut");
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        const TCell& c = cells[i];
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(fills[i].Text(), "FillRect(" + RectText(c.Left, c.Top, c.Right, c.Bottom) + ")");
        EXPECT_EQ(fills[i].BrushColor, c.Color);
        // Texts start 2 pixels in from the cell's left and top, so "a" stands at 27,36.
        const std::string text =
            "TextOut(" + std::to_string(c.Left + 2) + "," + std::to_string(c.Top + 2) + ",\"" + c.Text + "\")";
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    // The lines: after each column over the rows' height, after each row over the columns' width.
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> all;
        // The first six fillings are the cells, so all later ones must be grid lines; an extra
        // filling would break the comparison below.
        for (std::size_t i = 6; i < fills.size(); ++i) all.push_back(fills[i].Text());
        return all;
    }();
    // The lines span the whole grid, lines included: down to 34 + 11 + 13 + 15 = 73 and across to
    // 25 + 31 + 41 = 97.
    const std::vector<std::string> expectedLines = {
        "FillRect(" + RectText(55, 34, 56, 73) + ")", "FillRect(" + RectText(96, 34, 97, 73) + ")",
        "FillRect(" + RectText(25, 44, 97, 45) + ")", "FillRect(" + RectText(25, 57, 97, 58) + ")",
        "FillRect(" + RectText(25, 72, 97, 73) + ")"};
    EXPECT_EQ(lines, expectedLines);
}

TEST_F(CustomLegendTest, AFrameMovesTheGridInByHalfItsWidthAndShrinksItByTheWidth)
{
    tool->SetLeft(20);
    tool->SetTop(30);
    tool->SetWidth(200);
    tool->SetHeight(120);
    FillGrid(*tool->Grid());
    struct TCase {
        bool Visible;
        int Width;
        const char* Area;
    };
    // A hidden frame takes no room whatever its width. At width 2 the left edge moves by 1 and the
    // grid loses 2, giving 21 to 219; at width 1 the half rounds down to 0, giving 20 to 219.
    const TCase cases[] = {
        {false, 2, "ClipToRect(20,30,220,150)"},
        {true, 2, "ClipToRect(21,31,219,149)"},
        {true, 1, "ClipToRect(20,30,219,149)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Area);
        tool->Shape().Pen().SetVisible(c.Visible);
        tool->Shape().Pen().SetWidth(c.Width);
        const std::vector<TRecordedCall> calls = Drawn();
        const std::vector<std::string> clips = Texts(calls, "ClipToRect");
        EXPECT_NE(std::find(clips.begin(), clips.end(), c.Area), clips.end());
        const int shift = c.Visible ? c.Width / 2 : 0;
        const std::vector<std::string> texts = Texts(calls, "TextOut");
        // The base 22,32 is the box corner 20,30 plus the 2 pixels between a cell's edge and its
        // text.
        const std::string first = "TextOut(" + std::to_string(22 + shift) + "," + std::to_string(32 + shift) + ",\"a\")";
        EXPECT_NE(std::find(texts.begin(), texts.end(), first), texts.end()) << first;
    }
}

// The box of a percent legend lies at percents of the panel; its grid goes into that box.
TEST_F(CustomLegendTest, TheGridFollowsTheBoxInPixelAndPercentUnits)
{
    FillGrid(*tool->Grid());
    tool->Shape().Pen().SetVisible(false);
    struct TCase {
        TDuvUnits Units;
        int Left, Top;
    };
    // Both cases name the same pixel corner, 40,60, so the bounds and the first cell, 30 by 10,
    // must agree.
    for (const TCase& c : {TCase{muPixels, 40, 60}, TCase{muPercent, 10, 20}}) {
        SCOPED_TRACE(c.Units);
        // The units come first, so that the two positions after them are given in those units.
        tool->SetPositionUnits(c.Units);
        tool->SetLeft(c.Left);
        tool->SetTop(c.Top);
        EXPECT_EQ(tool->GetBounds().Left, 40);
        EXPECT_EQ(tool->GetBounds().Top, 60);
        EXPECT_EQ(FirstCell(Drawn()), "FillRect(" + RectText(40, 60, 70, 70) + ")");
    }
}

TEST_F(CustomLegendTest, AnApplicationsGridIsShownUntilItIsFreed)
{
    // This reference reads null once the grid is freed, where a plain pointer would dangle and
    // could not be checked.
    TComponentRef<TLegendGrid> own;
    own = tool->Grid();
    auto* grid = new TLegendGrid(&chart);
    FillGrid(*grid);
    tool->SetGrid(grid);
    // The tool's own grid goes; the application's stays the application's.
    EXPECT_EQ(own.Get(), nullptr);
    EXPECT_FALSE(tool->OwnsGrid());
    EXPECT_EQ(Texts(Drawn(), "TextOut").size(), 6u);
    const std::size_t withGrid = Drawn().size();
    // Freed while the tool still shows it: the tool has to let go of the pointer by itself, or the
    // next drawing would use a dead grid.
    grid->Free();
    EXPECT_EQ(tool->Grid(), nullptr);
    // Only the box is drawn.
    const std::vector<TRecordedCall> box = Drawn();
    EXPECT_LT(box.size(), withGrid);
    EXPECT_TRUE(Texts(box, "TextOut").empty());
    // Setting the same grid again changes nothing; a grid freed with the tool is its own only.
    auto* other = new TLegendGrid(&chart);
    tool->SetGrid(other);
    // A repeated set must not be handled as a replacement that lets go of the grid just given.
    tool->SetGrid(other);
    EXPECT_EQ(tool->Grid(), other);
    tool->Free();
    // Reading the grid after the tool has gone shows that the tool did not free it.
    EXPECT_EQ(other->ColCount(), 0);
}

TEST_F(CustomLegendTest, ChartFilesKeepTheBoxButNotTheGrid)
{
    FillGrid(*tool->Grid());
    tool->SetLeft(25);
    tool->SetWidth(140);
    tool->Shape().SetColor(clAqua);
    const std::string text = toolstest::Saved(chart, true);
    EXPECT_EQ(text.find("ColCount"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"a\""), std::string::npos) << text;
    const std::string first = toolstest::Saved(chart);
    const auto loaded = toolstest::Loaded(first);
    ASSERT_EQ(loaded->Tools()->Count(), 1);
    auto* back = dynamic_cast<TCustomLegendTool*>(loaded->Tools()->GetTool(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Left(), 25);
    EXPECT_EQ(back->Width(), 140);
    EXPECT_EQ(back->Shape().Color(), clAqua);
    ASSERT_NE(back->Grid(), nullptr);
    // The saved legend had two columns, but the loaded one starts with an empty grid of its own.
    EXPECT_EQ(back->Grid()->ColCount(), 0);
    EXPECT_EQ(toolstest::Saved(*loaded), first);
    toolstest::ExpectSeedsHoldChart(chart, "custom_legend");

    tool->SetAllowResize(false);
    TCustomLegendTool copy;
    // Copying follows the same rule as the file: settings such as AllowResize are carried over,
    // the grid's cells are not.
    copy.Assign(tool);
    EXPECT_FALSE(copy.AllowResize());
    EXPECT_EQ(copy.Grid()->ColCount(), 0);
    EXPECT_EQ(copy.GetDescription(), "Custom Legend");
    EXPECT_EQ(copy.GetSummary(), "Allows to customize a Grid for custom legend purpose.");
}

// On the real canvas in a window: headers, cells, lines and texts where the layout puts them.
class CustomLegendWindowTest : public toolstest::MouseChartTest {};

TEST_F(CustomLegendWindowTest, TheGridPaintsItsCellsInTheBoxsColour)
{
    auto* legend = new TCustomLegendTool(&chart);
    legend->SetParentChart(&chart);
    legend->SetLeft(50);
    legend->SetTop(40);
    legend->SetWidth(160);
    legend->SetHeight(90);
    // An opaque box, so that the pixels can be compared with exact colours.
    legend->Shape().SetTransparency(0);
    legend->Shape().SetColor(clYellow);
    legend->Shape().Pen().SetVisible(false);
    TLegendGrid& grid = *legend->Grid();
    grid.SetColCount(2);
    grid.SetRowCount(3);
    grid.SetFixedRows(1);
    grid.SetCell(0, 0, "Series");
    grid.SetCell(1, 0, "Value");
    grid.SetCell(0, 1, "Bars");
    grid.SetCell(1, 1, "12");
    Show();
    // The chart must have been painted before its buffer is read below.
    host->repaint();
    const QImage picture = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->convertToFormat(QImage::Format_RGB32);
    // The picture is written only when this variable names a folder; the checks do not depend on
    // it.
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    if (!shots.isEmpty()) picture.save(shots + "/custom_legend.png");
    // Columns 64 wide, rows 24 high, each followed by a line of 1 pixel.
    struct TPixel {
        const char* Name;
        int X, Y;
        QRgb Color;
    };
    // The grid starts at 50,40, so the first column line is at x 50 + 64 = 114 and the header's
    // line at y 40 + 24 = 64. The grid ends at x 180, so x 200 shows only the box.
    const TPixel pixels[] = {
        {"header", 110, 60, ToQColor(clBtnFace).rgb()},
        {"cell", 60, 84, qRgb(255, 255, 0)},
        {"last row", 150, 110, qRgb(255, 255, 0)},
        {"line after a cell", 114, 80, qRgb(0xC0, 0xC0, 0xC0)},
        {"line under the header", 70, 64, qRgb(0, 0, 0)},
        {"beside the grid", 200, 80, qRgb(255, 255, 0)},
    };
    for (const TPixel& p : pixels) EXPECT_EQ(picture.pixel(p.X, p.Y), p.Color) << p.Name;
    // The header's text is drawn inside its cell.
    int dark = 0;
    // The loops stop short of the lines at x 114 and y 64, since the black header line would
    // otherwise count as dark text.
    for (int y = 40; y < 64; ++y)
        for (int x = 50; x < 114; ++x) dark += qGray(picture.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);
}

}  // namespace
