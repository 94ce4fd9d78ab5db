// The data table tool: which series it shows, the room it asks of each axis, where its rows,
// cells and legend land on the recording canvas for each orientation and side, and its file.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <memory>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvDataTableTool.h"
#include "chart/tools/DuvToolsScrollBar.h"
#include "chart/tools/support_ToolsTest.h"
#include "support/TestSupport.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/Streams.h"

namespace {

struct TText {
    int X = 0, Y = 0;
    std::string Text;
};

// The texts a drawing wrote, with their anchors.
std::vector<TText> TextsOf(const std::vector<TRecordedCall>& calls)
{
    std::vector<TText> texts;
    for (const TRecordedCall& call : calls) {
        if (call.Name != "TextOut") continue;
        TText t;
        char quoted[256] = {};
        if (std::sscanf(call.Args.c_str(), "%d,%d,\"%255[^\"]", &t.X, &t.Y, quoted) >= 2) {
            t.Text = quoted;
            texts.push_back(t);
        }
    }
    return texts;
}

const TText* Find(const std::vector<TText>& texts, const std::string& text)
{
    const auto it = std::find_if(texts.begin(), texts.end(), [&](const TText& t) { return t.Text == text; });
    return it == texts.end() ? nullptr : &*it;
}

// A recording canvas that counts the texts measured on it.
struct TCountingCanvas : TRecordingCanvas {
    int Measured = 0;
    int TextWidth(const std::string& text) override
    {
        ++Measured;
        return TRecordingCanvas::TextWidth(text);
    }
};

// Widths that follow the font's size and weight, as a real canvas' do.
struct TFontWidthCanvas : TCountingCanvas {
    TSize TextExtent(const std::string& text) override
    {
        const TSize plain = TCountingCanvas::TextExtent(text);
        const int perCharacter = Font().Size() + (Font().Style().Contains(fsBold) ? 2 : 0);
        return {plain.cx / CharWidth * perCharacter, plain.cy};
    }
};

struct TAccept {
    std::string Refused;
    void Filter(TDataTableTool*, TChartSeries* series, bool& accept)
    {
        if (series->Name() == Refused) accept = false;
    }
};

class DataTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolstest::PlainChart(chart, 600, 400);
        chart.SetName("Chart1");
        const double values[3][4] = {{11.1, 12.2, 13.3, 14.4}, {21.1, 22.2, 23.3, 24.4}, {31.1, 32.2, 33.3, 34.4}};
        for (int s = 0; s < 3; ++s) {
            series[s] = new TBarSeries(&chart);
            series[s]->SetName("Bar" + std::to_string(s + 1));
            series[s]->SetParentChart(&chart);
            // Marks would write the same numbers as the cells.
            series[s]->Marks().SetVisible(false);
            for (double v : values[s]) series[s]->AddPointY(v);
        }
        tool->SetName("Table1");
        // The legend column shows by default; most cases look at the values alone.
        tool->Legend().SetVisible(false);
        tool->SetParentChart(&chart);
    }
    TRecordingCanvas& Canvas() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    // A canvas of that kind put in the chart's, to count what the table measures.
    template <class C>
    C& CountingCanvas()
    {
        auto canvas = std::make_unique<C>();
        C& kept = *canvas;
        chart.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
        return kept;
    }
    // A horizontal bar series in place of the bars: the table stands beside the left axis.
    THorizBarSeries* AloneHorizontal()
    {
        for (TBarSeries* s : series) s->SetParentChart(nullptr);
        auto* horizontal = new THorizBarSeries(&chart);
        horizontal->SetName("HBar");
        horizontal->SetParentChart(&chart);
        horizontal->Marks().SetVisible(false);
        return horizontal;
    }
    std::vector<TText> Draw()
    {
        Canvas().Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        return TextsOf(Canvas().Calls);
    }
    toolstest::TModulesStarted started;
    TChart chart;
    TBarSeries* series[3] = {};
    TDataTableTool* tool = new TDataTableTool(&chart);
};

}  // namespace

TEST_F(DataTableTest, EachSeriesHasARowUnderTheAxisLabels)
{
    const std::vector<TText> texts = Draw();
    const TText* first = Find(texts, "11.1");
    const TText* second = Find(texts, "21.1");
    const TText* third = Find(texts, "31.1");
    ASSERT_TRUE(first && second && third);
    // One row per series, in order down from the axis, each cell under its point's pixel.
    EXPECT_LT(chart.BottomAxis()->AxisPos, first->Y);
    EXPECT_EQ(second->Y - first->Y, third->Y - second->Y);
    EXPECT_GT(second->Y, first->Y);
    EXPECT_EQ(first->X, chart.BottomAxis()->ValueToPixel(series[0]->XValues()->GetValueAt(0)));
    EXPECT_EQ(Find(texts, "14.4")->X, Find(texts, "34.4")->X);
    // AutoPosition wrote back where the table went.
    EXPECT_EQ(tool->Top(), chart.BottomAxis()->AxisPos);
    EXPECT_EQ(tool->Left(), 0);
}

TEST_F(DataTableTest, InvertedAndOtherSideOrderTheRows)
{
    const struct {
        const char* name;
        bool inverted, otherSide;
        bool firstBelowThird;
    } cases[] = {
        {"below the axis", false, false, false},
        {"inverted", true, false, true},
        {"above the top axis", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tool->SetInverted(c.inverted);
        chart.BottomAxis()->SetOtherSide(c.otherSide);
        const std::vector<TText> texts = Draw();
        const TText* first = Find(texts, "11.1");
        const TText* third = Find(texts, "31.1");
        ASSERT_TRUE(first && third);
        EXPECT_EQ(first->Y > third->Y, c.firstBelowThird);
        if (c.otherSide)
            EXPECT_LT(third->Y, chart.BottomAxis()->AxisPos);
        else
            EXPECT_GT(first->Y, chart.BottomAxis()->AxisPos);
    }
}

TEST_F(DataTableTest, TheLegendColumnStandsBesideTheTable)
{
    tool->Legend().SetVisible(true);
    for (const bool otherSide : {false, true}) {
        SCOPED_TRACE(otherSide ? "other side" : "left");
        tool->Legend().SetOtherSide(otherSide);
        const std::vector<TText> texts = Draw();
        const TText* title = Find(texts, "Bar1");
        const TText* firstCell = Find(texts, "11.1");
        const TText* lastCell = Find(texts, "14.4");
        ASSERT_TRUE(title && firstCell && lastCell);
        // On the series' row, left of the first cell or right of the last.
        EXPECT_EQ(title->Y, firstCell->Y);
        if (otherSide)
            EXPECT_GT(title->X, lastCell->X);
        else
            EXPECT_LT(title->X, firstCell->X);
    }
}

TEST_F(DataTableTest, AVerticalTableStandsLeftOfAVerticalAxis)
{
    THorizBarSeries* horizontal = AloneHorizontal();
    for (double v : {5.123, 6.321, 7.777}) horizontal->AddPointXY(v, horizontal->PointCount());
    const std::vector<TText> texts = Draw();
    const TText* cell = Find(texts, "5.123");
    ASSERT_NE(cell, nullptr);
    EXPECT_LT(cell->X, chart.LeftAxis()->AxisPos);
    const TDataTableTool::TLayout layout = tool->CalcLayout();
    EXPECT_EQ(layout.Axis, chart.LeftAxis());
    EXPECT_FALSE(layout.Horizontal);
    EXPECT_EQ(tool->Left(), chart.LeftAxis()->AxisPos);
}

TEST_F(DataTableTest, RoomGrowsByARowPerShownSeries)
{
    TAccept accept;
    const TDataTableTool::TLayout layout = tool->CalcLayout();
    ASSERT_EQ(layout.Shown.size(), 3u);
    TChartAxis* bottom = chart.BottomAxis();
    EXPECT_EQ(tool->RoomFor(bottom, 20), 20 + 3 * layout.Cell + 10);
    EXPECT_EQ(tool->RoomFor(chart.LeftAxis(), 20), 20);
    EXPECT_EQ(tool->RoomFor(chart.DepthAxis(), 20), 20);
    // A refused series leaves no row and the others close up.
    tool->OnFilterSeries = {&accept, &TAccept::Filter};
    accept.Refused = "Bar2";
    EXPECT_EQ(tool->RoomFor(bottom, 20), 20 + 2 * layout.Cell + 10);
    const std::vector<TText> texts = Draw();
    EXPECT_EQ(Find(texts, "21.1"), nullptr);
    ASSERT_TRUE(Find(texts, "11.1") && Find(texts, "31.1"));
    EXPECT_EQ(Find(texts, "31.1")->Y - Find(texts, "11.1")->Y, layout.Cell);
    // With the legend on, the left axis keeps room for its widest title.
    tool->Legend().SetVisible(true);
    const TDataTableTool::TLayout withLegend = tool->CalcLayout();
    EXPECT_EQ(tool->RoomFor(chart.LeftAxis(), 0), withLegend.LegendWidth);
    EXPECT_EQ(tool->RoomFor(chart.LeftAxis(), 1000), 1000);
    EXPECT_EQ(tool->RoomFor(chart.RightAxis(), 0), 0);
    // Inactive, without AutoPosition or with nothing shown: the band as it was.
    tool->SetAutoPosition(false);
    EXPECT_EQ(tool->RoomFor(bottom, 20), 20);
    tool->SetAutoPosition(true);
    for (TBarSeries* s : series) s->SetActive(false);
    EXPECT_EQ(tool->RoomFor(bottom, 20), 20);
    const std::vector<TText> none = Draw();
    EXPECT_EQ(Find(none, "11.1"), nullptr);
    EXPECT_EQ(Find(none, "Bar1"), nullptr);
}

TEST_F(DataTableTest, NullPointsAndPointsWithoutMarkTextsLeaveTheirCellsEmpty)
{
    series[1]->SetNull(2);
    // No series has a mark text for point 3.
    struct TNoMark {
        void Text(TChartSeries*, int index, std::string& text)
        {
            if (index == 3) text.clear();
        }
    } noMark;
    for (TBarSeries* s : series) s->OnGetMarkText = {&noMark, &TNoMark::Text};
    const std::vector<TText> texts = Draw();
    EXPECT_EQ(Find(texts, "23.3"), nullptr);
    EXPECT_NE(Find(texts, "13.3"), nullptr);
    for (const char* gone : {"14.4", "24.4", "34.4"}) EXPECT_EQ(Find(texts, gone), nullptr) << gone;
}

// Two labels at the axis' ends: half a gap beyond each would carry the rows off the axis, on
// whichever side its ticks begin.
TEST_F(DataTableTest, TheRowsEndWhereTheAxisEnds)
{
    for (TBarSeries* s : series) s->SetParentChart(nullptr);
    auto* labelled = new TLineSeries(&chart);
    labelled->SetParentChart(&chart);
    labelled->Marks().SetVisible(false);
    labelled->AddPointXY(0, 5, "First");
    labelled->AddPointXY(10, 6, "Last");
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted axis" : "plain axis");
        chart.BottomAxis()->SetInverted(inverted);
        Draw();
        TChartAxis& axis = *chart.BottomAxis();
        ASSERT_EQ(axis.TickPositions.size(), 2u);
        Canvas().Clear();
        tool->HandleChartEvent(TChartEventCode::AfterDraw);
        int lines = 0;
        for (const TRecordedCall& call : Canvas().Calls) {
            int x = 0, y = 0;
            if ((call.Name != "MoveTo" && call.Name != "LineTo") || std::sscanf(call.Args.c_str(), "%d,%d", &x, &y) != 2)
                continue;
            ++lines;
            EXPECT_GE(x, std::min(axis.PixelStart, axis.PixelEnd)) << call.Name << " " << call.Args;
            EXPECT_LE(x, std::max(axis.PixelStart, axis.PixelEnd)) << call.Name << " " << call.Args;
        }
        EXPECT_GT(lines, 0);
    }
}

TEST(DataTableValues, DateTimesShowTheShortTimeUpToADayAndTheShortDateAbove)
{
    toolstest::StartToolsModules();
    TChart chart;
    auto* series = new TLineSeries(&chart);
    series->YValues()->SetDateTime(true);
    series->AddPointY(0.75);
    series->AddPointY(45000);
    series->AddPointY(1);
    EXPECT_EQ(TDataTableTool::FormattedValue(*series, 0), FormatDateTime(FormatSettings().ShortTimeFormat, 0.75));
    EXPECT_EQ(TDataTableTool::FormattedValue(*series, 1), FormatDateTime(FormatSettings().ShortDateFormat, 45000));
    EXPECT_EQ(TDataTableTool::FormattedValue(*series, 2), FormatDateTime(FormatSettings().ShortTimeFormat, 1));
    series->YValues()->SetDateTime(false);
    series->SetValueFormat("0.00");
    EXPECT_EQ(TDataTableTool::FormattedValue(*series, 0), "0.75");
}

TEST_F(DataTableTest, AVerticalTableMeasuresItsValuesAgainAfterAChange)
{
    auto* horizontal = new THorizBarSeries(&chart);
    horizontal->SetName("HBar");
    for (TBarSeries* s : series) s->SetParentChart(nullptr);
    horizontal->SetParentChart(&chart);
    horizontal->Marks().SetVisible(false);
    for (double v : {5.5, 6.5}) horizontal->AddPointXY(v, horizontal->PointCount());
    const int before = tool->CalcLayout().Cell;
    horizontal->XValues()->SetValueAt(0, 123456789);
    EXPECT_GT(tool->CalcLayout().Cell, before);
    horizontal->XValues()->SetValueAt(0, 5.5);
    EXPECT_EQ(tool->CalcLayout().Cell, before);
    horizontal->SetValueFormat("0.00000");
    EXPECT_GT(tool->CalcLayout().Cell, before);
}

// A vertical table beside a zoomed axis of many points measures the values its rows can show,
// not every point's: a wide value out of sight leaves the cells as they are until it scrolls in.
TEST_F(DataTableTest, AVerticalTableMeasuresOnlyTheValuesItsAxisShows)
{
    TCountingCanvas& canvas = CountingCanvas<TCountingCanvas>();
    THorizBarSeries* horizontal = AloneHorizontal();
    constexpr int kPoints = 1000;
    for (int i = 0; i < kPoints; ++i) horizontal->AddPointXY(5.5, i);
    chart.LeftAxis()->SetMinMax(10, 19);
    Draw();
    const int cell = tool->CalcLayout().Cell;
    horizontal->XValues()->SetValueAt(900, 123456789);
    canvas.Measured = 0;
    EXPECT_EQ(tool->CalcLayout().Cell, cell) << "the wide value is out of sight";
    EXPECT_LE(canvas.Measured, 10) << "the ten points in sight";
    chart.LeftAxis()->SetMinMax(895, 904);
    Draw();
    EXPECT_GT(tool->CalcLayout().Cell, cell);
}

// A change of a vertical table's data measures the values that changed, not every value in the
// axis' range; the cells still follow the widest value, whichever way it went.
TEST_F(DataTableTest, ADataChangeMeasuresOnlyTheChangedValues)
{
    TCountingCanvas& canvas = CountingCanvas<TCountingCanvas>();
    THorizBarSeries* horizontal = AloneHorizontal();
    constexpr int kPoints = 200;
    for (int i = 0; i < kPoints; ++i) horizontal->AddPointXY(5.5, i);
    Draw();
    const int cell = tool->CalcLayout().Cell;
    const struct {
        const char* name;
        std::function<void()> change;
        int measured;  // -1: every value in sight
        bool wider;
    } cases[] = {
        {"one value made wider", [&] { horizontal->XValues()->SetValueAt(100, 123456789); }, 1, true},
        {"that value back", [&] { horizontal->XValues()->SetValueAt(100, 5.5); }, 1, false},
        {"two values changed", [&] { horizontal->XValues()->SetValueAt(3, 6.5), horizontal->XValues()->SetValueAt(7, 7.5); }, 2, false},
        {"a point added beyond the axis' range", [&] { horizontal->AddPointXY(5.5, kPoints); }, 0, false},
        {"a value changed to what it was", [&] { horizontal->XValues()->SetValueAt(3, 6.5); }, 0, false},
        {"another value format", [&] { horizontal->SetValueFormat("0.0"); }, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.Measured = 0;
        c.change();
        EXPECT_EQ(tool->CalcLayout().Cell > cell, c.wider);
        if (c.measured >= 0) {
            EXPECT_EQ(canvas.Measured, c.measured);
        } else {
            EXPECT_GE(canvas.Measured, kPoints);
        }
    }
}

// The layout is asked for at every repaint, once for each axis and once for the drawing: with
// nothing changed it measures no text, and a change of a title, a value or a font measures
// again and moves the column edges.
TEST_F(DataTableTest, ARepaintMeasuresOnlyAfterAChange)
{
    TFontWidthCanvas& canvas = CountingCanvas<TFontWidthCanvas>();
    THorizBarSeries* horizontal = AloneHorizontal();
    for (double v : {5.5, 6.5}) horizontal->AddPointXY(v, horizontal->PointCount());
    tool->Legend().SetVisible(true);
    const struct {
        const char* name;
        std::function<void()> change;
        bool legendWider, cellWider;
    } cases[] = {
        {"a longer title", [&] { horizontal->SetTitle("A much longer title"); }, true, false},
        {"a bold legend font", [&] { tool->Legend().Font()->SetStyle(TFontStyles{fsBold}); }, true, false},
        {"a wider value", [&] { horizontal->XValues()->SetValueAt(0, 123456789); }, false, true},
        {"a larger table font", [&] { tool->Font().SetSize(tool->Font().Size() + 6); }, false, true},
        {"a bold table font", [&] { tool->Font().SetStyle(TFontStyles{fsBold}); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw();
        const TDataTableTool::TLayout before = tool->CalcLayout();
        canvas.Measured = 0;
        for (TChartAxis* axis : {chart.LeftAxis(), chart.BottomAxis(), chart.RightAxis(), chart.TopAxis()})
            tool->RoomFor(axis, 0);
        tool->CalcLayout();
        EXPECT_EQ(canvas.Measured, 0) << "nothing changed";
        c.change();
        const TDataTableTool::TLayout after = tool->CalcLayout();
        EXPECT_GT(canvas.Measured, 0);
        EXPECT_EQ(after.LegendWidth > before.LegendWidth, c.legendWider);
        EXPECT_EQ(after.Cell > before.Cell, c.cellWider);
    }
}

TEST_F(DataTableTest, TheToolTravelsInChartFiles)
{
    tool->SetAutoPosition(false);
    tool->SetLeft(12);
    tool->SetTop(300);
    tool->SetInverted(true);
    tool->SetClipText(false);
    tool->Font().SetSize(11);
    tool->ColumnPen().SetColor(clRed);
    tool->RowPen().SetColor(clBlue);
    tool->Legend().SetVisible(true);
    tool->Legend().SetOtherSide(true);
    tool->Legend().SetFontSeriesColor(true);
    tool->Legend().Symbol().SetPosition(spRight);
    tool->Legend().Symbol().SetWidth(30);
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        ASSERT_EQ(loaded.Tools()->Count(), 1);
        auto* read = dynamic_cast<TDataTableTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Left(), 12);
        EXPECT_TRUE(read->Inverted());
        EXPECT_EQ(read->Legend().Symbol().Position(), spRight);
        EXPECT_TRUE(read->Legend().FontSeriesColor());
        EXPECT_TRUE(loaded.AxesList().LabelSizeHooks.Contains(read));
    });
    toolstest::ExpectSeedsHoldChart(chart, "data_table");
    // Leaving the chart takes the room back.
    tool->SetParentChart(nullptr);
    EXPECT_TRUE(chart.AxesList().LabelSizeHooks.Empty());
}

// A bar chart with its data table and legend column on the real canvas.
TEST(DataTablePicture, ABarChartWithItsTableLooksAsReviewed)
{
    toolstest::StartToolsModules();
    TChart chart;
    toolstest::PlainChart(chart, 420, 300, false);
    const double values[2][5] = {{12, 17, 9, 21, 15}, {8, 11, 14, 10, 19}};
    const char* names[] = {"North", "South"};
    for (int s = 0; s < 2; ++s) {
        auto* bars = new TBarSeries(&chart);
        bars->SetName(names[s]);
        bars->SetTitle(names[s]);
        bars->SetParentChart(&chart);
        bars->Marks().SetVisible(false);
        for (double v : values[s]) bars->AddPointY(v);
    }
    auto* table = new TDataTableTool(&chart);
    table->Legend().SetVisible(true);
    table->SetParentChart(&chart);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/tools/data_table_bars.png", 200));
}

namespace {

// The screen box of everything drawn inside the canvas groups of that name: lines, rectangles
// and texts (texts as wide as the recording canvas measures them, centred or not).
struct TGroupBoxes {
    std::vector<TRect> Texts, Lines;
};

TGroupBoxes DrawnInGroup(const TRecordingCanvas& canvas, const std::string& name)
{
    TGroupBoxes boxes;
    int depth = 0;
    TPoint pen;
    for (const TRecordedCall& call : canvas.Calls) {
        if (call.Name == "PushTransform") {
            if (depth > 0 || call.Args == "\"" + name + "\"") ++depth;
            continue;
        }
        if (call.Name == "PopTransform") {
            if (depth > 0) --depth;
            continue;
        }
        if (depth == 0) continue;
        int x = 0, y = 0, x2 = 0, y2 = 0;
        char quoted[256] = {};
        if (call.Name == "TextOut" && std::sscanf(call.Args.c_str(), "%d,%d,\"%255[^\"]", &x, &y, quoted) == 3) {
            const int w = canvas.CharWidth * static_cast<int>(std::strlen(quoted));
            boxes.Texts.push_back({x - w / 2, y, x + w, y + canvas.LineHeight});
        } else if (call.Name == "MoveTo" && std::sscanf(call.Args.c_str(), "%d,%d", &x, &y) == 2) {
            pen = {x, y};
        } else if (call.Name == "LineTo" && std::sscanf(call.Args.c_str(), "%d,%d", &x, &y) == 2) {
            boxes.Lines.push_back({std::min(pen.X, x), std::min(pen.Y, y), std::max(pen.X, x), std::max(pen.Y, y)});
            pen = {x, y};
        } else if (call.Name == "Rectangle" && std::sscanf(call.Args.c_str(), "%d,%d,%d,%d", &x, &y, &x2, &y2) == 4) {
            boxes.Lines.push_back({x, y, x2, y2});
        }
    }
    return boxes;
}

TRect Around(const std::vector<TRect>& boxes)
{
    TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const TRect& b : boxes) r = {std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
                                      std::max(r.Bottom, b.Bottom)};
    return r;
}

bool Overlap(const TRect& a, const TRect& b)
{
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

}  // namespace

// The table stands outside the axis as the screen shows it, flat or turned: below the floor and
// the axis labels, and the axis scroll bar beyond the table, on the bottom and the top axis.
TEST_F(DataTableTest, TheTableAndTheAxisScrollBarLeaveTheFloorAndLabelsFree)
{
    auto* bar = new TAxisScrollBarTool(&chart);
    bar->SetParentChart(&chart);
    bar->SetSize(12);
    chart.BottomAxis()->GetTitle()->SetCaption("Hours");
    chart.TopAxis()->GetTitle()->SetCaption("Hours");
    const struct {
        const char* Name;
        bool View3D, Orthogonal;
        int Rotation, Elevation;
    } views[] = {
        {"flat", false, true, 0, 0},
        {"orthogonal 3D", true, true, 0, 0},
        {"rotated 3D", true, false, 330, 340},
        {"rotated the other way", true, false, 20, 340},
    };
    for (const bool top : {false, true}) {
        for (TBarSeries* s : series) s->SetHorizAxis(top ? aTopAxis : aBottomAxis);
        TChartAxis& axis = top ? *chart.TopAxis() : *chart.BottomAxis();
        bar->SetAxis(&axis);
        for (const auto& view : views) {
            SCOPED_TRACE(std::string(view.Name) + (top ? ", top axis" : ", bottom axis"));
            chart.SetView3D(view.View3D);
            chart.View3DOptions().SetOrthogonal(view.Orthogonal);
            chart.View3DOptions().SetRotation(view.Rotation);
            chart.View3DOptions().SetElevation(view.Elevation);
            Draw();
            const TGroupBoxes table = DrawnInGroup(Canvas(), "DataTable");
            ASSERT_FALSE(table.Texts.empty());
            std::vector<TRect> all = table.Texts;
            all.insert(all.end(), table.Lines.begin(), table.Lines.end());
            const TRect tableBox = Around(all);
            const TRect drawnBar = bar->Geometry(bar->Bounds()).Bar;
            EXPECT_FALSE(Overlap(tableBox, drawnBar))
                << "table " << tableBox.Left << "," << tableBox.Top << "," << tableBox.Right << "," << tableBox.Bottom
                << " bar " << drawnBar.Left << "," << drawnBar.Top << "," << drawnBar.Right << "," << drawnBar.Bottom;
            // Flat, the column lines start at the axis line between the labels, as the table's
            // head; turned, the labels do not stand on the columns and the table keeps below.
            std::vector<TRect> rows = table.Texts;
            for (const TRect& line : table.Lines)
                if (line.Top == line.Bottom) rows.push_back(line);
            const TRect rowsBox = view.View3D ? tableBox : Around(rows);
            const TGroupBoxes labels = DrawnInGroup(Canvas(), axis.AxisGroupName());
            ASSERT_FALSE(labels.Texts.empty());
            // The labels and the axis title; the title stands beyond the scroll bar.
            for (const TRect& text : labels.Texts)
                EXPECT_FALSE(Overlap(text, drawnBar)) << "text at " << text.Left << "," << text.Top;
            for (TRect label : labels.Texts) {
                // The last pixel row of a line is the space under its letters, where the flat
                // table's first row line has always stood.
                --label.Bottom;
                EXPECT_FALSE(Overlap(rowsBox, label)) << "label at " << label.Left << "," << label.Top << " rows " << rowsBox.Top << "-" << rowsBox.Bottom;
            }
            // The floor (or the ceiling) from the front to the back.
            const TRect& cr = chart.ChartRect;
            const int y = top ? cr.Top : cr.Bottom;
            for (const int x : {cr.Left, cr.Right})
                for (const int z : {0, chart.DepthWidth}) {
                    if (!view.View3D && z > 0) continue;
                    TPoint corner;
                    Canvas().Project(x, y, z, corner);
                    if (top)
                        EXPECT_LE(tableBox.Bottom, corner.Y) << "corner " << x << "," << z;
                    else
                        EXPECT_GE(tableBox.Top, corner.Y) << "corner " << x << "," << z;
                }
        }
    }
}

// The legend column's names and the values beside them stand apart, whether the first value
// stands at the axis' start or the table's rows follow a sparse axis.
TEST_F(DataTableTest, TheLegendsNamesDoNotRunIntoTheFirstValues)
{
    tool->Legend().SetVisible(true);
    for (TBarSeries* s : series) s->SetTitle(s->Name() == "Bar1" ? "TEMPERATURE" : s->Name());
    const struct {
        const char* Name;
        bool Automatic;
    } ranges[] = {{"the axis starting at the first bar", false}, {"the automatic range", true}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.Name);
        if (range.Automatic)
            chart.BottomAxis()->SetAutomatic(true);
        else
            chart.BottomAxis()->SetRange(0, 3);
        Draw();
        const auto& canvas = Canvas();
        std::vector<TRect> names, values;
        for (const TText& t : TextsOf(canvas.Calls)) {
            const int w = canvas.CharWidth * static_cast<int>(t.Text.size());
            if (t.Text == "TEMPERATURE" || t.Text.starts_with("Bar"))
                names.push_back({t.X, t.Y, t.X + w, t.Y + canvas.LineHeight});
            else if (std::isdigit(static_cast<unsigned char>(t.Text[0])) && t.Text.find('.') != std::string::npos)
                values.push_back({t.X - w / 2, t.Y, t.X + w - w / 2, t.Y + canvas.LineHeight});
        }
        ASSERT_EQ(names.size(), 3u);
        ASSERT_FALSE(values.empty());
        for (const TRect& name : names)
            for (const TRect& value : values)
                EXPECT_FALSE(Overlap(name, value)) << "name at " << name.Left << "-" << name.Right << ", value at "
                                                   << value.Left << "-" << value.Right << " row " << value.Top;
    }
}

namespace {

// What the table drew: its value texts with the rectangles they fill (centred beside a
// horizontal axis, left-aligned beside a vertical one) and its lines.
struct TValueText {
    std::string Text;
    TRect Box;
};
struct TTableDrawing {
    std::vector<TValueText> Values;
    std::vector<TRect> Lines;
    std::vector<TRect> Texts;  // every text, the legend's titles included
};

TTableDrawing TableDrawing(const TRecordingCanvas& canvas, bool horizontal)
{
    TTableDrawing drawing;
    const TGroupBoxes boxes = DrawnInGroup(canvas, "DataTable");
    drawing.Lines = boxes.Lines;
    int depth = 0;
    for (const TRecordedCall& call : canvas.Calls) {
        if (call.Name == "PushTransform") {
            if (depth > 0 || call.Args == "\"DataTable\"") ++depth;
            continue;
        }
        if (call.Name == "PopTransform") {
            if (depth > 0) --depth;
            continue;
        }
        if (depth == 0 || call.Name != "TextOut") continue;
        int x = 0, y = 0;
        char quoted[256] = {};
        if (std::sscanf(call.Args.c_str(), "%d,%d,\"%255[^\"]", &x, &y, quoted) != 3) continue;
        const std::string text = quoted;
        const int w = canvas.CharWidth * static_cast<int>(text.size());
        // Values are numbers; the legend's titles are names.
        const bool value = std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-';
        const int left = value && horizontal ? x - w / 2 : x;
        const TRect box{left, y, left + w, y + canvas.LineHeight};
        drawing.Texts.push_back(box);
        if (value) drawing.Values.push_back({text, box});
    }
    return drawing;
}

// A line crosses a text when it runs through the text's inside: its outermost pixels are the
// space around the letters.
bool Crosses(const TRect& line, const TRect& text)
{
    return std::max(line.Left, text.Left + 1) <= std::min(line.Right, text.Right - 2) &&
           std::max(line.Top, text.Top + 1) <= std::min(line.Bottom, text.Bottom - 2);
}

std::string Describe(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" + std::to_string(r.Right) + "," + std::to_string(r.Bottom);
}

// A fresh chart with a data table on the recording canvas, for the tables of cases.
struct TTableChart {
    TChart chart;
    TDataTableTool* tool = new TDataTableTool(&chart);
    TTableChart()
    {
        toolstest::PlainChart(chart, 600, 400);
        tool->SetParentChart(&chart);
    }
    TRecordingCanvas& Canvas() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    template <class S>
    S* Add()
    {
        auto* series = new S(&chart);
        series->SetParentChart(&chart);
        series->Marks().SetVisible(false);
        return series;
    }
    void Draw()
    {
        Canvas().Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    }
};

}  // namespace

// The lines between the columns and around the table pass between the values drawn, however
// many points share the axis, however wide their values, with the legend column or without,
// on a plain or inverted axis and beside a vertical one.
TEST(DataTableLines, NoLineOfTheTableCrossesAValue)
{
    toolstest::StartToolsModules();
    const struct {
        const char* Name;
        int Points;  // 0: three rows of four bars
        bool Wide, Legend, Inverted, Vertical;
        bool OtherSide = false;  // the axis on the chart's other side, the legend column too
    } cases[] = {
        {"four bars", 0, false, false, false, false},
        {"four bars with the legend", 0, false, true, false, false},
        {"four bars, inverted axis, legend", 0, false, true, true, false},
        {"four wide bars", 0, true, false, false, false},
        {"12 narrow points", 12, false, false, false, false},
        {"12 wide points with the legend", 12, true, true, false, false},
        {"40 wide points", 40, true, false, false, false},
        {"300 narrow points", 300, false, false, false, false},
        {"300 wide points", 300, true, false, false, false},
        {"300 wide points, inverted axis", 300, true, false, true, false},
        {"300 wide points, inverted axis, legend", 300, true, true, true, false},
        {"a vertical table of 12 points", 12, true, false, false, true},
        {"a vertical table of 300 points with the legend", 300, true, true, false, true},
        {"a vertical table of 300 points, inverted axis", 300, false, false, true, true},
        {"300 wide points over the top axis, the legend on the right", 300, true, true, false, false, true},
        {"a vertical table of 12 points beside the right axis, the legend below", 12, true, true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTableChart table;
        table.tool->Legend().SetVisible(c.Legend);
        std::vector<TChartSeries*> shown;
        if (c.Vertical) {
            auto* bars = table.Add<THorizBarSeries>();
            for (int i = 0; i < c.Points; ++i) bars->AddPointXY(c.Wide ? 123456.789 + i : i % 10, i);
            shown = {bars};
        } else if (c.Points > 0) {
            auto* line = table.Add<TLineSeries>();
            for (int i = 0; i < c.Points; ++i) line->AddPointY(c.Wide ? 123456.789 + i : i % 10);
            shown = {line};
        } else {
            for (int s = 0; s < 3; ++s) {
                auto* bars = table.Add<TBarSeries>();
                for (int i = 0; i < 4; ++i) bars->AddPointY((s + 1) * 10 + i + 0.5 + (c.Wide ? 123456 : 0));
                shown.push_back(bars);
            }
        }
        if (c.Wide)
            for (TChartSeries* s : shown) s->SetValueFormat("#,##0.000");
        TChartAxis& axis = c.Vertical ? *table.chart.LeftAxis() : *table.chart.BottomAxis();
        axis.SetInverted(c.Inverted);
        axis.SetOtherSide(c.OtherSide);
        table.tool->Legend().SetOtherSide(c.OtherSide);
        table.Draw();
        const TTableDrawing drawn = TableDrawing(table.Canvas(), !c.Vertical);
        EXPECT_GE(drawn.Values.size(), 2u);
        if (c.Points > 100) {
            EXPECT_LT(drawn.Values.size(), static_cast<std::size_t>(c.Points)) << "every point drawn";
        }
        for (const TRect& line : drawn.Lines)
            for (const TValueText& value : drawn.Values)
                EXPECT_FALSE(Crosses(line, value.Box)) << "line " << Describe(line) << " crosses " << value.Text << " at " << Describe(value.Box);
        // Nor do the values run into each other.
        for (std::size_t i = 0; i < drawn.Values.size(); ++i)
            for (std::size_t k = i + 1; k < drawn.Values.size(); ++k)
                EXPECT_FALSE(Overlap(drawn.Values[i].Box, drawn.Values[k].Box))
                    << drawn.Values[i].Text << " at " << Describe(drawn.Values[i].Box) << " and " << drawn.Values[k].Text << " at "
                    << Describe(drawn.Values[k].Box);
    }
}

// Zoomed in, by the axis' range or the 3D zoom, flat or turned, each value of the table stands
// at its point's place on the axis as now drawn, and the table shows only what fits inside the
// panel.
TEST(DataTableZoom, EachValueStandsAtItsPointOnTheZoomedAxisInsideThePanel)
{
    toolstest::StartToolsModules();
    const struct {
        const char* Name;
        bool View3D, Orthogonal;
        int Rotation, Zoom;
        double From, To;  // the axis' range; none when equal
        bool ChartZoom, Legend, Vertical;
    } cases[] = {
        {"flat", false, true, 0, 100, 0, 0, false, false, false},
        {"flat, range narrowed", false, true, 0, 100, 31.3, 62.6, false, false, false},
        {"flat, zoomed by the chart", false, true, 0, 100, 0, 0, true, true, false},
        {"3D zoom 125", true, true, 0, 125, 0, 0, false, false, false},
        {"3D zoom 125 with the legend", true, true, 0, 125, 0, 0, false, true, false},
        {"3D zoom 125, range narrowed", true, true, 0, 125, 31.3, 62.6, false, false, false},
        {"rotation 315", true, false, 315, 100, 0, 0, false, true, false},
        {"rotation 315, zoom 125", true, false, 315, 125, 0, 0, false, false, false},
        {"rotation 315, zoom 125, zoomed by the chart", true, false, 315, 125, 0, 0, true, true, false},
        {"vertical, 3D zoom 125", true, true, 0, 125, 0, 0, false, false, true},
        {"vertical, range narrowed", false, true, 0, 100, 31.3, 62.6, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTableChart table;
        TChart& chart = table.chart;
        table.tool->Legend().SetVisible(c.Legend);
        // Values that name their point: value 1000 + i stands at 3 i on the axis.
        TChartSeries* line = c.Vertical ? static_cast<TChartSeries*>(table.Add<THorizLineSeries>()) : table.Add<TLineSeries>();
        for (int i = 0; i < 40; ++i) {
            if (c.Vertical)
                line->AddPointXY(1000 + i, 3 * i);
            else
                line->AddPointXY(3 * i, 1000 + i);
        }
        line->SetValueFormat("0");
        chart.SetView3D(c.View3D);
        chart.View3DOptions().SetOrthogonal(c.Orthogonal);
        chart.View3DOptions().SetRotation(c.Rotation);
        chart.View3DOptions().SetElevation(c.Orthogonal ? 345 : 340);
        chart.View3DOptions().SetZoom(c.Zoom);
        TChartAxis& axis = c.Vertical ? *chart.LeftAxis() : *chart.BottomAxis();
        if (c.From != c.To) axis.SetMinMax(c.From, c.To);
        if (c.ChartZoom) {
            table.Draw();
            chart.ZoomByPercent(140);
        }
        table.Draw();
        const TTableDrawing drawn = TableDrawing(table.Canvas(), !c.Vertical);
        EXPECT_GE(drawn.Values.size(), 3u);
        const auto centreOf = [&](const TValueText& value) {
            return c.Vertical ? (value.Box.Top + value.Box.Bottom) / 2 : (value.Box.Left + value.Box.Right) / 2;
        };
        int lowest = INT_MAX, highest = INT_MIN;
        for (const TValueText& value : drawn.Values) {
            lowest = std::min(lowest, centreOf(value));
            highest = std::max(highest, centreOf(value));
        }
        for (const TValueText& value : drawn.Values) {
            const int x = 3 * (std::atoi(value.Text.c_str()) - 1000);
            int at = axis.ValueToPixel(x);
            if (c.View3D) {
                TPoint q;
                table.Canvas().Project(c.Vertical ? axis.AxisPos : at, c.Vertical ? at : axis.AxisPos, axis.DepthPos, q);
                at = c.Vertical ? q.Y : q.X;
            }
            const int centre = centreOf(value);
            // Only the outer values may stand off their point, toward the table's inside and by
            // no more than half their size: they keep inside the frame at the axis' or panel's end.
            const int half = (c.Vertical ? value.Box.Bottom - value.Box.Top : value.Box.Right - value.Box.Left) / 2 + 2;
            if (centre == lowest && centre > at)
                EXPECT_LE(centre - at, half) << value.Text;
            else if (centre == highest && centre < at)
                EXPECT_LE(at - centre, half) << value.Text;
            else
                EXPECT_NEAR(centre, at, 1) << value.Text;
            EXPECT_GE(x, axis.Minimum()) << value.Text;
            EXPECT_LE(x, axis.Maximum()) << value.Text;
        }
        const TRect panel = chart.GetPanelRect();
        std::vector<TRect> all = drawn.Texts;
        all.insert(all.end(), drawn.Lines.begin(), drawn.Lines.end());
        for (const TRect& r : all)
            EXPECT_TRUE(r.Left >= panel.Left && r.Top >= panel.Top && r.Right <= panel.Right && r.Bottom <= panel.Bottom)
                << Describe(r) << " outside the panel " << Describe(panel);
    }
}

namespace {

// A recording canvas that keeps the rectangle each text fills as drawn: its extent placed by
// the text alignment and turned about its anchor by its angle, as the screen canvas draws it.
struct TTextBoxCanvas : TRecordingCanvas {
    struct TBox {
        std::size_t Call = 0;  // the recorded call that drew it
        std::string Text;
        TRect Box;
    };
    std::vector<TBox> Boxes;
    void TextOut(int x, int y, const std::string& text) override
    {
        TRecordingCanvas::TextOut(x, y, text);
        Keep(x, y, text, 0);
    }
    void RotateLabel(int x, int y, const std::string& text, double angle, bool flag) override
    {
        TRecordingCanvas::RotateLabel(x, y, text, angle, flag);
        Keep(x, y, text, angle);
    }

private:
    void Keep(int x, int y, const std::string& text, double angle)
    {
        const TSize extent = TextExtent(text);
        const int align = GetTextAlign();
        double left = 0, top = 0;
        if ((align & TA_CENTER) == TA_CENTER)
            left = -extent.cx / 2;
        else if (align & TA_RIGHT)
            left = -extent.cx;
        if ((align & TA_BASELINE) == TA_BASELINE)
            top = -extent.cy * 0.8;
        else if (align & TA_BOTTOM)
            top = -extent.cy;
        // The screen turns counter-clockwise by the angle, y growing downward.
        const double turn = angle * std::acos(-1.0) / 180, c = std::cos(turn), s = std::sin(turn);
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const double u : {left, left + extent.cx})
            for (const double v : {top, top + extent.cy}) {
                const double px = x + u * c + v * s, py = y - u * s + v * c;
                x0 = std::min(x0, px);
                y0 = std::min(y0, py);
                x1 = std::max(x1, px);
                y1 = std::max(y1, py);
            }
        Boxes.push_back({Calls.size() - 1, text,
                         {static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), static_cast<int>(std::lround(x1)),
                          static_cast<int>(std::lround(y1))}});
    }
};

// The boxes of the texts drawn inside the canvas groups of that name.
std::vector<TTextBoxCanvas::TBox> TextBoxesInGroup(const TTextBoxCanvas& canvas, const std::string& name)
{
    std::vector<bool> inside(canvas.Calls.size(), false);
    int depth = 0;
    for (std::size_t i = 0; i < canvas.Calls.size(); ++i) {
        const TRecordedCall& call = canvas.Calls[i];
        if (call.Name == "PushTransform") {
            if (depth > 0 || call.Args == "\"" + name + "\"") ++depth;
        } else if (call.Name == "PopTransform") {
            if (depth > 0) --depth;
        } else {
            inside[i] = depth > 0;
        }
    }
    std::vector<TTextBoxCanvas::TBox> boxes;
    for (const auto& box : canvas.Boxes)
        if (inside[box.Call]) boxes.push_back(box);
    return boxes;
}

bool Contains(const TRect& outer, const TRect& inner)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}

}  // namespace

// Beside a horizontal series and under a vertical one, flat, in 3D, zoomed and turned, with the
// chart's title, footer and legend: every text of the table, turned or straight, lies inside its
// frame as drawn, and the frame inside the room the titles and the legend leave the chart.
TEST(DataTableRoom, EveryTextStandsInsideTheFrameAndTheFrameInsideTheChartRoom)
{
    toolstest::StartToolsModules();
    const struct {
        const char* Name;
        bool Vertical;  // a horizontal series: the table stands upright beside the left axis
        bool View3D, Orthogonal;
        int Rotation, Zoom;
        bool Inverted = false;
    } cases[] = {
        {"upright, flat", true, false, true, 0, 100},
        {"upright, 3D", true, true, true, 0, 100},
        {"upright, 3D zoom 125", true, true, true, 0, 125},
        {"upright, 3D zoom 125, inverted axis", true, true, true, 0, 125, true},
        {"upright, rotation 315, zoom 125", true, true, false, 315, 125},
        {"lying, flat", false, false, true, 0, 100},
        {"lying, 3D zoom 125", false, true, true, 0, 125},
        {"lying, rotation 315, zoom 125", false, true, false, 315, 125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TChart chart;
        toolstest::PlainChart(chart, 1190, 525, false);
        auto owned = std::make_unique<TTextBoxCanvas>();
        TTextBoxCanvas& canvas = *owned;
        chart.ReplaceCanvas(std::move(owned), "TRecordingCanvas");
        chart.Title()->SetVisible(true);
        chart.Title()->SetText("Survey chart");
        chart.Foot()->SetVisible(true);
        chart.Foot()->SetText("Footer");
        chart.Legend()->SetVisible(true);
        auto* tool = new TDataTableTool(&chart);
        tool->SetParentChart(&chart);
        TChartSeries* line = c.Vertical ? static_cast<TChartSeries*>(new THorizLineSeries(&chart)) : new TLineSeries(&chart);
        line->SetParentChart(&chart);
        line->Marks().SetVisible(false);
        line->SetTitle("TEMP");
        for (int i = 0; i < 40; ++i) {
            const double value = 11 + (i * 37 % 130) / 10.0;
            if (c.Vertical)
                line->AddPointXY(value, i);
            else
                line->AddPointXY(i, value);
        }
        chart.SetView3D(c.View3D);
        chart.View3DOptions().SetOrthogonal(c.Orthogonal);
        chart.View3DOptions().SetRotation(c.Rotation);
        chart.View3DOptions().SetElevation(c.Orthogonal ? 345 : 340);
        chart.View3DOptions().SetZoom(c.Zoom);
        (c.Vertical ? chart.LeftAxis() : chart.BottomAxis())->SetInverted(c.Inverted);
        // On the screen, then on a paper twice the panel's size away from its corner, as printed:
        // the table takes the same share of the room there.
        double share[2] = {};
        const TRect panel = chart.GetPanelRect();
        const TRect paper{50, 40, 50 + 2 * (panel.Right - panel.Left), 40 + 2 * (panel.Bottom - panel.Top)};
        for (const bool printed : {false, true}) {
            SCOPED_TRACE(printed ? "printed" : "on the screen");
            canvas.Clear();
            canvas.Boxes.clear();
            chart.IsPrinting = printed;
            chart.DrawToCanvas(nullptr, printed ? paper : panel);
            chart.IsPrinting = false;
            const TRect frame = Around(DrawnInGroup(canvas, "DataTable").Lines);
            const auto texts = TextBoxesInGroup(canvas, "DataTable");
            ASSERT_GE(texts.size(), 4u);
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& t) { return t.Text == "TEMP"; }));
            for (const auto& text : texts)
                EXPECT_TRUE(Contains(frame, text.Box))
                    << text.Text << " at " << Describe(text.Box) << " outside the frame " << Describe(frame);
            const TRect room = chart.ChartRoom;
            EXPECT_TRUE(Contains(room, frame)) << "frame " << Describe(frame) << " outside the chart's room " << Describe(room);
            share[printed] = c.Vertical ? static_cast<double>(frame.Bottom - frame.Top) / (room.Bottom - room.Top)
                                        : static_cast<double>(frame.Right - frame.Left) / (room.Right - room.Left);
        }
        EXPECT_NEAR(share[1], share[0], 0.1) << "the table's share of its room along the axis";
    }
}
