/*
 * Checks how a grid model turns a chart, or a single series, into header rows and cells, and how
 * typed texts, appended rows and deleted rows go back into the points. The tests fill series, hand
 * them over with SetChart or SetSeries, and read cells by column and row. With the default header
 * of two rows, point i stands in row i + 2, so row 2 is point 0. Column 0 holds the row number and
 * the label and value columns follow; in the 3D grid the columns are X positions and the rows Z
 * positions instead.
 */
#include <functional>
#include <vector>

#include "chart/graphics/DuvConst.h"
#include "chart/output/ChartGridModel.h"
#include "chart/output/support_ChartGridTest.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"

using namespace gridtest;
using Texts = std::vector<std::string>;

namespace {

class ChartGridModelTest : public testing::Test {
protected:
    // Members are built before a constructor's body runs, so the modules start when the chart and
    // the model already exist.
    ChartGridModelTest() { StartGridModules(); }
    // Declared before the model, so it is destroyed after it: the model can still let go of a
    // living chart.
    TGridChart chart_;
    TChartGridModel model_;
};

// Reads the series title through its own role in header row 0, because the plain text of that row
// is empty even where a title stands.
std::string SeriesTitleAt(const TChartGridModel& model, int col)
{
    return model.data(model.index(0, col), TChartGridModel::SeriesTitleRole).toString().toStdString();
}

}  // namespace

// The columns the grid shows for the settings and series, read in its last header row.
TEST_F(ChartGridModelTest, ColumnLayouts)
{
    // Setup receives a model that is already attached to the chart, so both the series and the
    // settings reach it as later changes. Titles is the complete expected row, so a missing, extra
    // or misplaced column fails the case.
    struct Case {
        const char* Name;
        std::function<void(TGridChart&, TChartGridModel&)> Setup;
        Texts Titles;
    };
    // AddSeries with bare values places them at X 0, 1, 2, which the automatic setting treats as
    // mere numbering and gives no column.
    auto plain = [](TGridChart& chart, TChartGridModel&) { chart.AddSeries({4, 5, 6}); };
    // Positions 0, 5, 10 are not the plain numbering 0, 1, 2, so the automatic setting shows them.
    auto spaced = [](TGridChart& chart, TChartGridModel&) {
        TChartSeries* series = chart.AddSeries({});
        for (double x : {0, 5, 10}) series->AddPointXY(x, x * 2);
    };
    // Each series decides about its own X column. In the last case the spaced series gives X and Y
    // and the plain one a single Y, while the colour and text columns stand once, before both
    // series.
    const Case cases[] = {
        {"X 0, 1, 2 hidden", plain, {"#", "Text", "Y"}},
        {"X 0, 5, 10 shown", spaced, {"#", "Text", "X", "Y"}},
        {"X never",
         [&](TGridChart& chart, TChartGridModel& model) {
             spaced(chart, model);
             model.SetShowXValues(cgsNo);
         },
         {"#", "Text", "Y"}},
        {"X always",
         [&](TGridChart& chart, TChartGridModel& model) {
             plain(chart, model);
             model.SetShowXValues(cgsYes);
         },
         {"#", "Text", "X", "Y"}},
        {"X hidden from grids",
         [&](TGridChart& chart, TChartGridModel& model) {
             spaced(chart, model);
             model.Chart()->GetSeries(0)->XValues()->HiddenFromGrids = true;
             model.RecalcDimensions();
         },
         {"#", "Text", "Y"}},
        {"colours",
         [&](TGridChart& chart, TChartGridModel& model) {
             plain(chart, model);
             model.SetShowColors(true);
         },
         {"#", "Colors", "Text", "Y"}},
        {"no labels",
         [&](TGridChart& chart, TChartGridModel& model) {
             plain(chart, model);
             model.SetShowLabels(false);
         },
         {"#", "Y"}},
        {"no titles",
         [&](TGridChart& chart, TChartGridModel& model) {
             plain(chart, model);
             model.SetShowSeriesTitles(false);
         },
         {"#", "Text", ""}},
        {"visuals",
         [&](TGridChart& chart, TChartGridModel& model) {
             plain(chart, model);
             model.SetShowVisuals(cgsYes);
         },
         {"#", "Text", "Y", "Visuals"}},
        {"several series",
         [&](TGridChart& chart, TChartGridModel& model) {
             spaced(chart, model);
             plain(chart, model);
             model.SetShowColors(true);
         },
         {"#", "Colors", "Text", "X", "Y", "Y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh chart and model for each case, so no setting of one case reaches the next.
        TGridChart chart;
        TChartGridModel model;
        model.SetChart(&chart.Chart);
        c.Setup(chart, model);
        // Setup may have changed series or value lists directly, so the columns are worked out
        // again before they are read.
        model.RecalcDimensions();
        EXPECT_EQ(RowTexts(model, model.HeaderRowCount() - 1), c.Titles);
        chart.Chart.SeriesList();  // the chart outlives the model's reads
        model.SetChart(nullptr);
    }
}

TEST_F(ChartGridModelTest, DefaultHeaderHoldsSeriesTitlesAboveTheirFirstColumn)
{
    TChartSeries* first = chart_.AddSeries({1, 2});
    // The line separator inside the title must come back as a blank, since a grid header shows the
    // title as one line.
    first->SetTitle(std::string("Sales") + LibraryLineSeparator + "2026");
    TChartSeries* second = chart_.AddSeries({});
    for (double x : {0, 5}) second->AddPointXY(x, 1);
    model_.SetChart(&chart_.Chart);

    EXPECT_EQ(model_.HeaderRowCount(), 2);
    // Five empty strings, one per column. The round brackets matter: they choose the constructor
    // that takes a count and a value.
    EXPECT_EQ(RowTexts(model_, 0), Texts(5, ""));
    // The first series lies at X 0, 1 and gets just a Y column; the second lies at 0, 5 and gets X
    // and Y. Its title therefore belongs to column 3, its X column.
    EXPECT_EQ(RowTexts(model_, 1), (Texts{"#", "Text", "Y", "X", "Y"}));
    EXPECT_EQ(SeriesTitleAt(model_, 2), "Sales 2026");
    EXPECT_EQ(SeriesTitleAt(model_, 3), second->Name());  // no title: its display name
    EXPECT_EQ(SeriesTitleAt(model_, 4), "");              // not the series' first column
    // Two header rows and two points in each series.
    EXPECT_EQ(model_.RowCount(), 4);
    EXPECT_EQ(RowTexts(model_, 2), (Texts{"0", "", "1", "0", "1"}));
    EXPECT_EQ(RowTexts(model_, 3), (Texts{"1", "", "2", "5", "1"}));
}

TEST_F(ChartGridModelTest, WithoutChartAndSeriesOneEmptyDataRow)
{
    // Two header rows and one data row. The row stays although there is no point, so a grid has a
    // place for the first value to be typed.
    EXPECT_EQ(model_.RowCount(), 3);
    EXPECT_EQ(model_.ColCount(), 2);
    // Without a chart even the titles "#" and "Text" are blank, though both columns are counted.
    EXPECT_EQ(RowTexts(model_, 1), (Texts{"", ""}));
    EXPECT_FALSE(model_.HasData());
    model_.SetChart(&chart_.Chart);
    EXPECT_EQ(model_.RowCount(), 3);  // an empty chart: one data row as well
}

TEST_F(ChartGridModelTest, CellTextsForDatesTimesAndFormats)
{
    // The expected texts use a comma for thousands and a point for decimals, so the format
    // settings are pinned for this scope and the machine's own do not matter.
    ScopedFormatSettings invariant(TFormatSettings::Invariant());
    // Four values but three labels: the last point simply has none.
    TChartSeries* series = chart_.AddSeries({1234.5, 0.25, 45000.75, -2}, {"a\rb", "", "c"});
    model_.SetSeries(series);
    // X is hidden here, which makes column 2 the Y column. The header height is asked for, so
    // index 0 is the first point.
    auto y = [&](int index) { return model_.CellText(2, model_.HeaderRowCount() + index); };
    EXPECT_EQ(y(0), "1,234.5");
    series->SetValueFormat("0.00");
    EXPECT_EQ(y(0), "1234.50");
    // From here the same numbers read as dates: 0.25 has no whole day and shows as a time alone,
    // while 45000.75 shows date and time.
    series->YValues()->SetDateTime(true);
    EXPECT_EQ(y(1), TimeToStr(0.25));
    EXPECT_EQ(y(2), DateTimeToStr(45000.75));
    EXPECT_EQ(model_.CellText(1, 2), "a b");  // the line separator shows as a blank
    EXPECT_EQ(model_.CellText(1, 4), "c");
    // Points 0 to 3 fill rows 2 to 5, so row 6 lies beyond them.
    EXPECT_EQ(model_.CellText(2, 6), "");  // past the points
}

// X positions closer than the format's digits show all theirs, so neighbouring rows never read
// alike; positions the format tells apart, and the values, keep the format.
TEST_F(ChartGridModelTest, NeighbouringPositionsReadApart)
{
    ScopedFormatSettings invariant(TFormatSettings::Invariant());
    TChartSeries* series = chart_.AddSeries({5.00001, 5.00002, 7, 8});
    const double xs[] = {1.0001, 1.0002, 2.5, 4};
    // Moving the points off 0, 1, 2, 3 brings up the X column, which the test needs to read.
    for (int i = 0; i < 4; ++i) series->XValues()->SetValueAt(i, xs[i]);
    // At most three decimals: 1.0001 and 1.0002 would both read "1". The Y values 5.00001 and
    // 5.00002 do both read "5", which is wanted for values.
    series->SetValueFormat("#,##0.###");
    model_.SetSeries(series);
    ASSERT_EQ(RowTexts(model_, model_.HeaderRowCount() - 1), (Texts{"#", "Text", "X", "Y"}));
    const int first = model_.HeaderRowCount();
    EXPECT_EQ(RowTexts(model_, first), (Texts{"0", "", "1.0001", "5"}));
    EXPECT_EQ(RowTexts(model_, first + 1), (Texts{"1", "", "1.0002", "5"}));
    // 2.5 and 4 differ within three decimals, so they follow the format and gain no further
    // digits.
    EXPECT_EQ(RowTexts(model_, first + 2), (Texts{"2", "", "2.5", "7"}));
    EXPECT_EQ(RowTexts(model_, first + 3), (Texts{"3", "", "4", "8"}));
}

// Texts are kept for the rows painted last; a cell shows its point's value and format of the
// moment, whatever changed and whether or not the grid heard of it.
TEST_F(ChartGridModelTest, KeptTextsFollowEveryChange)
{
    ScopedFormatSettings invariant(TFormatSettings::Invariant());
    // 600 points let the steps reach rows 0, 256 and 512. Value i is i + 0.5, so every row has a
    // text of its own and a text kept for another row is noticed.
    std::vector<double> values(600);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i) + 0.5;
    TChartSeries* series = chart_.AddSeries(values);
    model_.SetSeries(series);
    const int first = model_.HeaderRowCount();
    auto y = [&](int index) { return model_.CellText(2, first + index); };
    // The steps build on one another: each Change acts on the same series and stays in force for
    // the steps after it, so their order cannot be altered freely.
    struct Step {
        const char* Name;
        std::function<void()> Change;
        int Index;
        std::string Text;
    };
    // An empty Change means that only the row looked at differs. Row 512 is first read after the
    // format became "0.00", hence "512.50", and the last step reads row 1, whose value is still
    // 1.5.
    const Step steps[] = {
        {"first look", [] {}, 0, "0.5"},
        {"same again", [] {}, 0, "0.5"},
        {"a row that shares its place", [] {}, 256, "256.5"},
        {"back to the first", [] {}, 0, "0.5"},
        {"value set", [&] { series->SetYValue(0, 1234); }, 0, "1,234"},
        {"format", [&] { series->SetValueFormat("0.00"); }, 0, "1234.00"},
        {"other row after the format", [] {}, 512, "512.50"},
        {"dates", [&] { series->YValues()->SetDateTime(true); }, 1, DateTimeToStr(1.5)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change();
        EXPECT_EQ(y(step.Index), step.Text);
    }
}

TEST_F(ChartGridModelTest, ChartModeLabelComesFromTheFirstSeriesHoldingOne)
{
    // The first series has a single point, so from the second row on the label must come from the
    // other series. Row 3 stays blank because that series' label there is empty.
    chart_.AddSeries({1}, {"one"});
    chart_.AddSeries({1, 2, 3}, {"", "", "three"});
    model_.SetChart(&chart_.Chart);
    EXPECT_EQ(model_.CellText(1, 2), "one");
    EXPECT_EQ(model_.CellText(1, 3), "");
    EXPECT_EQ(model_.CellText(1, 4), "three");
}

TEST_F(ChartGridModelTest, ColourCellsShowThePointColourOfTheSeriesNextToThem)
{
    TChartSeries* series = chart_.AddSeries({1, 2, 3});
    // The top byte 0x7F is no part of the red, green and blue value. The cell must return the
    // colour without it.
    series->SetPointColor(0, static_cast<TColor>(0x7F0000FF));
    series->SetNull(1);
    model_.SetChart(&chart_.Chart);
    model_.SetShowColors(true);
    // The argument is a grid row, so row 2 asks for point 0. Rows 3 and 5 give clNone for two
    // different reasons: a null point and no point.
    EXPECT_EQ(model_.CellPointColor(2), static_cast<TColor>(0x000000FF));  // top byte cleared
    EXPECT_EQ(model_.CellPointColor(3), clNone);                           // null point
    EXPECT_EQ(model_.CellPointColor(4), series->GetPointColor(2) & 0xFFFFFF);
    EXPECT_EQ(model_.CellPointColor(5), clNone);  // past the points
}

TEST_F(ChartGridModelTest, VisualsColumnShowsDotsForExistingPoints)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    model_.SetChart(&chart_.Chart);
    EXPECT_EQ(model_.ColCount(), 3);  // automatic: the series has no visuals
    model_.SetShowVisuals(cgsYes);
    ASSERT_EQ(model_.ColCount(), 4);
    EXPECT_EQ(model_.Column(3).Kind, TGridColumnKind::Visuals);
    EXPECT_EQ(model_.CellText(3, 2), "...");
    // The first series now has three points and the new one four. Row 5 is point 3, which the grid
    // has but the first series lacks, so its visuals cell loses the dots.
    series->AddPointY(3);
    chart_.AddSeries({1, 2, 3, 4});
    EXPECT_EQ(model_.CellText(3, 5), "");
    EXPECT_FALSE(model_.CellEditable(3, 2));
}

TEST_F(ChartGridModelTest, Grid3DShowsYByXAndZ)
{
    auto* series = new TGridTestSeries(nullptr);
    series->SetParentChart(&chart_.Chart);
    // Three X positions by two Z positions make six points. Each Y is 10 * X + Z, so 21 can only
    // be the point at X 2, Z 1.
    series->FillGrid(3, 2);
    chart_.AddSeries({1});  // not a 3D series: passed over
    ASSERT_TRUE(IsGrid3DSeries(series));
    model_.SetChart(&chart_.Chart);
    model_.SetGrid3D(true);

    // One column for the row numbers and one for each of the three X positions; below, two header
    // rows and one row for each of the two Z positions.
    EXPECT_EQ(model_.ColCount(), 4);
    EXPECT_EQ(model_.RowCount(), 4);
    EXPECT_EQ(model_.LabelColumn(), -1);
    EXPECT_EQ(model_.ColorColumn(), -1);
    // The last header row carries the X positions where the flat grid has column titles.
    EXPECT_EQ(RowTexts(model_, 1), (Texts{"#", "1", "2", "3"}));
    EXPECT_EQ(RowTexts(model_, 2), (Texts{"1", "11", "21", "31"}));
    EXPECT_EQ(RowTexts(model_, 3), (Texts{"2", "12", "22", "32"}));
    TChartValueList* list = nullptr;
    EXPECT_EQ(model_.SeriesOfColumn(2, list), series);
    // A column of the 3D grid stands for one X position, not for a value list, so the series comes
    // back without a list.
    EXPECT_EQ(list, nullptr);

    // Column 2 is X 2 and row 3 is Z 2, so this overwrites the existing point whose value was 22.
    // The count of six below shows that nothing was added.
    model_.SetEditText(2, 3, "99", false);
    EXPECT_EQ(series->YValues()->GetValueAt(model_.Grid3DPointAt(2, 3)), 99);
    EXPECT_EQ(model_.CellText(2, 3), "99");
    EXPECT_EQ(series->PointCount(), 6);
    EXPECT_FALSE(model_.IsNewPointCell(1, 3));
    // Row 4 is the first one past the two Z rows, where a typed value would make a new point.
    EXPECT_TRUE(model_.IsNewPointCell(1, 4));
    EXPECT_EQ(model_.AppendNullRow(1), -1);  // no rows are appended to a grid of positions
}

// A row of the 3D grid is one Z value: deleting it takes the points at that Z and nothing of
// other series; the last row deleted leaves one empty row.
TEST_F(ChartGridModelTest, Grid3DDeleteRowTakesThatZRow)
{
    auto* series = new TGridTestSeries(nullptr);
    series->SetParentChart(&chart_.Chart);
    series->FillGrid(3, 3);
    TChartSeries* plain = chart_.AddSeries({1, 2, 3, 4});
    model_.SetChart(&chart_.Chart);
    model_.SetGrid3D(true);

    // Rows 2, 3 and 4 hold Z 1, 2 and 3, so this removes the three points at Z 2 and leaves six of
    // nine.
    ASSERT_TRUE(model_.DeleteRow(3));
    EXPECT_EQ(series->PointCount(), 6);
    for (int i = 0; i < series->PointCount(); ++i) EXPECT_NE(series->Z->GetValueAt(i), 2) << i;
    EXPECT_EQ(plain->PointCount(), 4);
    EXPECT_EQ(model_.RowCount(), 4);
    EXPECT_EQ(RowTexts(model_, 2), (Texts{"1", "11", "21", "31"}));
    // The leading "2" counts rows, it is not the Z value: the points shown are those of Z 3, moved
    // up by one row.
    EXPECT_EQ(RowTexts(model_, 3), (Texts{"2", "13", "23", "33"}));

    EXPECT_FALSE(model_.DeleteRow(4));  // no Z value there
    EXPECT_EQ(series->PointCount(), 6);
    // Row 2 is deleted twice because the remaining row moves up into its place.
    ASSERT_TRUE(model_.DeleteRow(2));
    ASSERT_TRUE(model_.DeleteRow(2));
    EXPECT_EQ(series->PointCount(), 0);
    EXPECT_EQ(plain->PointCount(), 4);
    EXPECT_EQ(model_.RowCount(), 3);
    EXPECT_TRUE(model_.IsNewPointCell(1, 2));
}

// A typed text goes into the series; the table lists cell, text and what the series then holds.
TEST_F(ChartGridModelTest, WritingTypedTexts)
{
    struct Case {
        const char* Name;
        int Col, Row;
        std::string Text;
        Texts Ys;
        Texts Labels;
    };
    // Every case starts from the values 1, null, 3. Row 6 is point 4, so writing there first fills
    // the gap with a null point 3; the label in row 5 creates point 3, which stays null as it got
    // no value.
    const Case cases[] = {
        {"a value", 2, 2, "7.5", {"7.5", "null", "3"}, {"", "", ""}},
        {"a null point gets a value", 2, 3, "12.5", {"1", "12.5", "3"}, {"", "", ""}},
        {"cleared to null", 2, 4, "  ", {"1", "null", "null"}, {"", "", ""}},
        {"past the points", 2, 6, "9", {"1", "null", "3", "null", "9"}, {"", "", "", "", ""}},
        {"a label past the points", 1, 5, "far", {"1", "null", "3", "null"}, {"", "", "", "far"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridChart chart;
        TChartSeries* series = chart.AddSeries({1, 2, 3});
        series->SetNull(1);
        TChartGridModel model;
        model.SetChart(&chart.Chart);
        model.SetEditText(c.Col, c.Row, c.Text, false);
        EXPECT_EQ(YTexts(*series), c.Ys);
        Texts labels;
        for (int i = 0; i < series->PointCount(); ++i) labels.push_back(series->Labels().GetLabelText(i));
        EXPECT_EQ(labels, c.Labels);
        EXPECT_TRUE(series->DataLoaded);
        // Singles out the case that writes into the null point. With a value it must also be back
        // at the default colour, or it would keep the mark of a null point.
        if (c.Text == "12.5") {
            EXPECT_EQ(series->StoredPointColor(1), clDefault);
        }
        EXPECT_EQ(model.RowCount(), 2 + series->PointCount());
        model.SetChart(nullptr);
    }
}

TEST_F(ChartGridModelTest, BlankTextWhileTheEditorIsOpenLeavesThePoint)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    model_.SetChart(&chart_.Chart);
    // The last argument says that the editor is still open. The same blank text with false there
    // clears the point to null, as the table above shows for two spaces.
    model_.SetEditText(2, 2, "", true);
    EXPECT_EQ(YTexts(*series), (Texts{"1", "2"}));
}

TEST_F(ChartGridModelTest, TextThatIsNoNumberChangesNothing)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    // With X as dates and its column forced on, column 2 parses dates and column 3 numbers, so
    // both ways of reading a text are tried.
    series->XValues()->SetDateTime(true);
    model_.SetChart(&chart_.Chart);
    model_.SetShowXValues(cgsYes);
    EXPECT_THROW(model_.SetEditText(3, 2, "abc", false), EConvertError);
    // Row 5 is point 3, while the series ends at point 1. The text must be parsed before any point
    // is added, or a failed entry would leave null points behind.
    EXPECT_THROW(model_.SetEditText(3, 5, "1e", false), EConvertError);  // past the points: none added
    EXPECT_THROW(model_.SetEditText(2, 2, "31.31.2020", false), EConvertError);
    EXPECT_EQ(YTexts(*series), (Texts{"1", "2"}));
    EXPECT_EQ(series->PointCount(), 2);
}

TEST_F(ChartGridModelTest, AppendRowAddsANullPointToEverySeries)
{
    TChartSeries* vertical = chart_.AddSeries({1, 2});
    TChartSeries* horizontal = chart_.AddSeries({});
    // A horizontal series keeps its values in X and its positions in Y, so the appended point must
    // be filled the other way round.
    horizontal->MakeHorizontal();
    model_.SetChart(&chart_.Chart);
    ASSERT_TRUE(model_.AppendRow());
    ASSERT_EQ(vertical->PointCount(), 3);
    EXPECT_TRUE(vertical->IsNullPoint(2));
    // The new point continues the numbering 0, 1 with position 2, and its value is 0 under the
    // null mark.
    EXPECT_EQ(vertical->XValues()->GetValueAt(2), 2);
    EXPECT_EQ(vertical->YValues()->GetValueAt(2), 0);
    ASSERT_EQ(horizontal->PointCount(), 1);
    EXPECT_EQ(horizontal->XValues()->GetValueAt(0), 0);
    EXPECT_EQ(horizontal->YValues()->GetValueAt(0), 0);
    // The longest series sets the height: two header rows and three points.
    EXPECT_EQ(model_.RowCount(), 5);
    model_.ReadOnly = true;
    EXPECT_FALSE(model_.AppendRow());
}

TEST_F(ChartGridModelTest, DeleteRowRenumbersHiddenXValues)
{
    TChartSeries* numbered = chart_.AddSeries({10, 20, 30});
    TChartSeries* spaced = chart_.AddSeries({});
    for (double x : {0, 5}) spaced->AddPointXY(x, x);
    model_.SetChart(&chart_.Chart);
    // Row 2 is point 0 in both series. What remains of the first lies at X 1, 2 and is numbered 0,
    // 1 again, because the user cannot see or mend a hidden X.
    ASSERT_TRUE(model_.DeleteRow(2));
    EXPECT_EQ(YTexts(*numbered), (Texts{"20", "30"}));
    EXPECT_EQ(numbered->XValues()->GetValueAt(0), 0);
    EXPECT_EQ(numbered->XValues()->GetValueAt(1), 1);
    EXPECT_EQ(spaced->PointCount(), 1);
    EXPECT_EQ(spaced->XValues()->GetValueAt(0), 5);  // its X column shows: kept
    model_.DeleteRow(4);                              // past every series' points: nothing
    EXPECT_EQ(numbered->PointCount(), 2);
    model_.DeleteRow(2);
    model_.DeleteRow(2);
    EXPECT_EQ(model_.RowCount(), 3);  // one empty row stays
}

// Up takes back only the point Down appended, never one the user made null.
TEST_F(ChartGridModelTest, OnlyTheAppendedPointIsTakenBack)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    model_.SetChart(&chart_.Chart);
    // This leaves a null point at the end of the series, which looks just like one that was
    // appended. The model has to remember which point it added and cannot go by the null mark.
    model_.SetEditText(2, 3, "", false);  // the user clears the last value
    ASSERT_TRUE(series->IsNullPoint(1));
    EXPECT_FALSE(model_.TakeBackAppendedPoint(2, 3));
    EXPECT_EQ(series->PointCount(), 2);

    // Returns the index of the new point: two points were there, so it is 2, shown in row 4.
    EXPECT_EQ(model_.AppendNullRow(2), 2);
    EXPECT_TRUE(model_.TakeBackAppendedPoint(2, 4));
    EXPECT_EQ(series->PointCount(), 2);
    EXPECT_EQ(model_.RowCount(), 4);

    model_.AppendNullRow(2);
    model_.SetEditText(2, 4, "5", false);  // worked on: it is the user's point now
    // The point is null once more, but the value written before has already ended its time as an
    // appended one.
    model_.SetEditText(2, 4, "", false);
    EXPECT_FALSE(model_.TakeBackAppendedPoint(2, 4));
    EXPECT_EQ(series->PointCount(), 3);
}

TEST_F(ChartGridModelTest, FollowsTheChartAndForgetsWhatIsFreed)
{
    model_.SetChart(&chart_.Chart);
    // The series is added after the chart was handed over, so the model must learn of it from the
    // chart.
    TChartSeries* first = chart_.AddSeries({1, 2});
    EXPECT_EQ(model_.ColCount(), 3);
    EXPECT_EQ(model_.RowCount(), 4);
    first->AddPointY(3);
    first->NotifyDataChanged();
    EXPECT_EQ(model_.RowCount(), 5);
    // The model held a view of this series. Its column and its three rows must go, leaving the two
    // fixed columns and one empty row.
    FreeComponent(first);
    EXPECT_EQ(model_.ColCount(), 2);
    EXPECT_EQ(model_.RowCount(), 3);

    TChartSeries* single = chart_.AddSeries({1});
    model_.SetSeries(single);
    EXPECT_EQ(model_.Chart(), &chart_.Chart);
    FreeComponent(single);
    EXPECT_EQ(model_.Series(), nullptr);
    {
        // Destroyed at the closing brace while the model is still attached to it, so the pointer
        // read below must have been cleared by then.
        TScopedComponent<TChart> gone;
        model_.SetChart(&gone);
    }
    EXPECT_EQ(model_.Chart(), nullptr);
    EXPECT_EQ(model_.RowCount(), 3);
}

TEST_F(ChartGridModelTest, SeriesWithADataSourceAreNotEdited)
{
    TChartSeries* source = chart_.AddSeries({1, 2});
    TChartSeries* dependent = chart_.AddSeries({});
    // The points of this series come from the other one, so a typed value could be overwritten by
    // the next copy. The source itself stays editable.
    dependent->SetDataSource(source);
    model_.SetSeries(dependent);
    EXPECT_FALSE(model_.CellEditable(2, 2));
    model_.SetSeries(source);
    EXPECT_TRUE(model_.CellEditable(2, 2));
    // The row number column, and in the next check a header row, refuse editing even in an
    // editable series.
    EXPECT_FALSE(model_.CellEditable(0, 2));
    EXPECT_FALSE(model_.CellEditable(2, 1));
    model_.ReadOnly = true;
    EXPECT_FALSE(model_.CellEditable(2, 2));
}
