// Mark texts of the fifteen styles and which points get a mark.
#include <gtest/gtest.h>

#include "chart/engine/RuRazaziAxis.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

// StartSeriesModules runs before each test body, so it has been called before a chart or series is
// constructed there.
class SeriesMarksTest : public ::testing::Test {
protected:
    void SetUp() override { StartSeriesModules(); }
};

// Values 10, 30, 60 at X 0, 1, 2; point 0 labelled "a", point 2 "c".
void AddMarkedPoints(TChartSeries& series)
{
    // The formats are set explicitly so that the expected strings don't rest on defaults. The
    // values add up to 100, so a point's share of the total has the same digits as its value: 30
    // gives "30" as a value and "30.0" as a percent.
    series.SetValueFormat("0");
    series.SetPercentFormat("0.0");
    series.AddPointXY(0, 10, "a");
    series.AddPointXY(1, 30);
    series.AddPointXY(2, 60, "c");
}

}  // namespace

// Percent styles divide by the total of 100, while smsPercentRelative divides by the first point,
// so point 1 gives 30 / 10 = "300.0". Where a label is wanted and the point has none, the combined
// styles put the value in its place. Multi-line texts join their parts with a carriage return
// instead of a space.
TEST_F(SeriesMarksTest, EachStyleGivesItsText)
{
    TTestSeries series;
    series.SetName("Series1");
    AddMarkedPoints(series);
    struct Case {
        TSeriesMarksStyle style;
        int index;
        bool multiLine;
        const char* text;
    } const cases[] = {
        {smsValue, 1, false, "30"},
        {smsPercent, 1, false, "30.0"},
        {smsLabel, 1, false, ""},
        {smsLabel, 0, false, "a"},
        {smsLabelPercent, 1, false, "30 30.0"},
        {smsLabelPercent, 0, true, "a\r10.0"},
        {smsLabelValue, 1, false, "30"},
        {smsLabelValue, 0, false, "a 10"},
        {smsLabelValue, 0, true, "a\r10"},
        {smsPercentTotal, 1, false, "30.0 of 100"},
        {smsPercentTotal, 1, true, "30.0\rof 100"},
        {smsLabelPercentTotal, 2, false, "c 60.0 of 100"},
        {smsXValue, 2, false, "2"},
        {smsXY, 2, false, "2 60"},
        {smsXY, 2, true, "2\r60"},
        {smsSeriesTitle, 1, false, "Series1"},
        {smsPointIndex, 2, false, "2"},
        {smsPercentRelative, 0, false, "100.0"},
        {smsPercentRelative, 1, false, "300.0"},
        {smsLabelPercentValue, 2, false, "c 60.0 60"},
        {smsLabelPercentValue, 1, true, "30\r30.0\r30"},
        {smsLabelOrValue, 0, false, "a"},
        {smsLabelOrValue, 1, false, "30"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(series.MarkTextForStyle(k.multiLine, k.index, k.style), k.text)
            << "style " << static_cast<int>(k.style) << " point " << k.index << (k.multiLine ? " multi-line" : "");

    series.SetTitle("Rain");
    EXPECT_EQ(series.MarkTextForStyle(false, 0, smsSeriesTitle), "Rain");
    // Spaces alone count as no title, so the text falls back to the series name set above.
    series.SetTitle("   ");
    EXPECT_EQ(series.MarkTextForStyle(false, 0, smsSeriesTitle), "Series1") << "a blank title gives the name";
}

// With a total of 0 a share would be 0 / 0. The rule kept here is 100 percent for a share of the
// total, and for the relative style 100 for the first point and 0 for a later one.
TEST_F(SeriesMarksTest, ZeroValuesGiveFullAndZeroPercents)
{
    TTestSeries series;
    series.SetPercentFormat("0.0");
    for (int i = 0; i < 3; ++i) series.AddPointXY(i, 0);
    EXPECT_EQ(series.MarkTextForStyle(false, 1, smsPercent), "100.0");
    EXPECT_EQ(series.MarkTextForStyle(false, 0, smsPercentRelative), "100.0");
    EXPECT_EQ(series.MarkTextForStyle(false, 2, smsPercentRelative), "0.0");
}

TEST_F(SeriesMarksTest, LegendTextLosesColumnSeparatorsOnOneLine)
{
    TTestSeries series;
    AddMarkedPoints(series);
    std::string legend;
    series.GetLegendText(0, ltsLeftValue, legend);
    // Without this check the two comparisons below could pass on a legend text that has no
    // separator to replace.
    ASSERT_NE(legend.find('\x06'), std::string::npos) << legend;
    std::string single = legend;
    for (char& c : single)
        if (c == '\x06') c = ' ';
    EXPECT_EQ(series.MarkTextForStyle(false, 0, smsLegend), single);
    EXPECT_EQ(series.MarkTextForStyle(true, 0, smsLegend), legend);
}

TEST_F(SeriesMarksTest, TheMarkTextEventHasTheLastWord)
{
    TTestSeries series;
    AddMarkedPoints(series);
    series.Marks().SetStyle(smsValue);
    struct TRenamer : TObject {
        // The text arrives by reference already computed, so the handler adds to "30" instead of
        // building the text itself.
        void Rename(TChartSeries*, int index, std::string& text) { text += index == 1 ? " mm" : ""; }
    } renamer;
    series.OnGetMarkText = TSeriesOnGetMarkText(&renamer, &TRenamer::Rename);
    EXPECT_EQ(series.MarkTextOf(1), "30 mm");
    EXPECT_EQ(series.MarkTextOf(0), "10");
}

TEST_F(SeriesMarksTest, DrawEveryNullPointsAndSoftClipChooseThePoints)
{
    TTestChart chart;
    TTestSeries& series = *new TTestSeries(&chart);
    series.SetParentChart(&chart);
    for (int i = 0; i < 10; ++i) series.AddPointXY(i, i);
    series.Marks().SetDrawEvery(3);
    // Asks the series again at each call, so the same lambda shows the effect of each setting
    // changed between calls.
    auto shown = [&] {
        std::vector<int> indexes;
        for (int i = 0; i < series.PointCount(); ++i)
            if (series.MarkShown(i)) indexes.push_back(i);
        return indexes;
    };
    EXPECT_EQ(shown(), (std::vector<int>{0, 3, 6, 9}));
    series.SetNull(6);
    EXPECT_EQ(shown(), (std::vector<int>{0, 3, 9})) << "a null point has no mark";
    // Undoes the null point and the step of 3, leaving soft clipping as the one rule that can drop
    // a mark.
    series.SetNull(6, false);
    series.Marks().SetDrawEvery(1);
    series.Marks().SetSoftClip(true);
    chart.BottomAxis()->SetAutomatic(false);
    chart.BottomAxis()->SetMaximum(5);
    chart.BottomAxis()->SetMinimum(2);
    // The draw comes before the question, so the points are tested against the axis range 2 to 5
    // just set; both ends count as inside.
    chart.Draw();
    EXPECT_EQ(shown(), (std::vector<int>{2, 3, 4, 5})) << "only points inside the chart rectangle";
}

TEST_F(SeriesMarksTest, AnItemBeforeTheFirstIsRefusedAndTheItemsStay)
{
    TTestSeries series;
    AddMarkedPoints(series);
    series.Marks().Items().Item(1)->SetTransparency(30);
    // Item makes missing entries on demand and so must refuse a negative index, while ItemIfAny
    // just looks and answers null. The count of 2 afterwards, entry 0 and the item made above,
    // shows that the refused call added nothing.
    EXPECT_THROW(series.Marks().Items().Item(-1), EListError);
    ASSERT_EQ(series.Marks().Items().Count(), 2);
    EXPECT_EQ(series.Marks().Items().ItemIfAny(1)->Transparency(), 30);
    EXPECT_EQ(series.Marks().Items().ItemIfAny(-1), nullptr);
}
