// Creating, duplicating, cloning and converting series, and painting a series' legend symbol.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

// Exercises the helpers that create, duplicate, convert and clone chart series, and checks what
// the result keeps: name, owner, place, points, events, function and links. SetUp starts the
// series modules before each test. Series are made through CreateChartSeries, changed and passed
// to a helper; the result is then compared with the source by address, by property and through
// Describe, which writes points as x:y. Class identity is compared by the address of the class
// record. Tools are followed too, since they hold pointers to series that may be replaced or
// freed.
class SeriesCopyTest : public ::testing::Test {
protected:
    void SetUp() override { StartSeriesModules(); }
};

// Supplies handlers to bind to a series' events, so a test can check that they survive a
// conversion by comparing object and method. Refuse answers false to the before-add event.
struct TClickCounter : TObject {
    int Clicks = 0;
    void Click(TObject*, int, TMouseButton, TShiftState, int, int) { ++Clicks; }
    bool Refuse(TChartSeries*) { return false; }
};

}  // namespace

TEST_F(SeriesCopyTest, DuplicatingTakesTheNextFreeNameClassFunctionAndSettings)
{
    TComponent form(nullptr);
    TScopedComponent<TTestChart> chart(&form);
    chart.SetName("Chart1");
    std::vector<TChartSeries*> made;
    // Three series take Series1 to Series3 on the form, so the duplicate below gets Series4.
    // Function names are counted separately, from DuvFunction1 to DuvFunction2.
    for (int i = 0; i < 3; ++i) made.push_back(CreateChartSeries(&form, &chart, TTestSeries::StaticClass()));
    EXPECT_EQ(made[2]->Name(), "Series3");
    TChartSeries* first = made[0];
    AttachNewFunction(first, TCountingFunction::StaticClass());
    EXPECT_EQ(first->Function()->Name(), "DuvFunction1");
    first->SetSeriesColor(0x336699);
    first->SetTitle("Rain");
    first->SetValueFormat("0.00");

    TChartSeries* copy = DuplicateSeries(first);
    EXPECT_EQ(copy->Name(), "Series4");
    EXPECT_EQ(copy->Owner(), &form);
    EXPECT_EQ(copy->ParentChart(), &chart);
    EXPECT_EQ(&copy->ClassType(), &TTestSeries::StaticClass());
    // Asserted, as the lines below read through it. The copy has a function of the same class but
    // a separate object, so changing one leaves the other alone.
    ASSERT_NE(copy->Function(), nullptr);
    EXPECT_EQ(&copy->Function()->ClassType(), &TCountingFunction::StaticClass());
    EXPECT_NE(copy->Function(), first->Function());
    EXPECT_EQ(copy->Function()->Name(), "DuvFunction2");
    EXPECT_EQ(copy->SeriesColor(), 0x336699);
    EXPECT_EQ(copy->Title(), "Rain");
    EXPECT_EQ(copy->ValueFormat(), "0.00");
    EXPECT_EQ(Describe(*copy), "0:1 1:2 2:3");
}

TEST_F(SeriesCopyTest, ConvertingAClassKeepsNamePlaceEventsDependentsAndToolLinks)
{
    TTestChart chart;
    TChartSeries* before = CreateChartSeries(nullptr, &chart, TTestSeries::StaticClass());
    TChartSeries* series = CreateChartSeries(nullptr, &chart, TTestSeries::StaticClass());
    TChartSeries* dependent = CreateChartSeries(nullptr, &chart, TTestSeries::StaticClass());
    EXPECT_EQ(series->Name(), "Series2");
    series->AddPointXY(0, 5);
    series->DataLoaded = true;
    dependent->SetDataSource(series);
    TClickCounter counter;
    series->OnClick = TSeriesClick(&counter, &TClickCounter::Click);
    // Bound after the point was added, since the handler answers false to new points. The
    // converted series still shows 0:5 below, so its points have to arrive before or without this
    // handler.
    series->OnBeforeAdd = TSeriesOnBeforeAdd(&counter, &TClickCounter::Refuse);
    auto* tool = new TDuvCustomToolSeries(&chart);
    tool->SetParentChart(&chart);
    tool->SetSeries(series);

    // Keeps the old address for comparison only: ConvertSeriesClass takes series by reference and
    // replaces it, and old must not be read through afterwards.
    TChartSeries* old = series;
    TChartSeries* converted = ConvertSeriesClass(series, TThreeListSeries::StaticClass());
    EXPECT_EQ(converted, series);
    EXPECT_NE(series, old);
    EXPECT_EQ(&series->ClassType(), &TThreeListSeries::StaticClass());
    EXPECT_EQ(series->Name(), "Series2");
    ASSERT_EQ(chart.CountSeries(), 3);
    EXPECT_EQ(chart.GetSeries(0), before);
    EXPECT_EQ(chart.GetSeries(1), series) << "keeps its place in the list";
    EXPECT_EQ(chart.GetSeries(2), dependent);
    EXPECT_EQ(series->OnClick, TSeriesClick(&counter, &TClickCounter::Click));
    EXPECT_EQ(series->OnBeforeAdd, TSeriesOnBeforeAdd(&counter, &TClickCounter::Refuse));
    ASSERT_EQ(dependent->DataSourceCount(), 1);
    EXPECT_EQ(dependent->DataSource(), series);
    // The back link is checked too: one entry, the dependent, and nothing doubled by the change of
    // object.
    EXPECT_EQ(series->GetLinkedSeries(), std::vector<TCustomChartSeries*>{dependent});
    EXPECT_EQ(tool->Series(), series);
    EXPECT_EQ(Describe(*series), "0:5");
    EXPECT_EQ(Describe(*dependent), "0:5");

    TChartSeries* same = series;
    EXPECT_EQ(ConvertSeriesClass(series, TThreeListSeries::StaticClass()), same) << "same class: nothing happens";
}

// A series of another kind turned into points or areas takes that kind's look; a copy of a point
// or area series keeps the pointer, line clicks and area its user set.
TEST_F(SeriesCopyTest, ConvertingGivesTheKindsLookAndCopyingKeepsTheUsers)
{
    struct TLookCase {
        const char* What;
        const TClassInfo& From;
        const TClassInfo& To;
        bool UserLook;  // the source's pointer hidden, line clicks on, area off before the copy
        const char* Look;
    };
    const TLookCase cases[] = {
        {"line to point", TLineSeries::StaticClass(), TPointSeries::StaticClass(), false, "pointer clicks-off area-off"},
        {"point copied", TPointSeries::StaticClass(), TPointSeries::StaticClass(), true, "no-pointer clicks-on area-off"},
        {"line to area", TLineSeries::StaticClass(), TAreaSeries::StaticClass(), false, "area-on"},
        {"area copied", TAreaSeries::StaticClass(), TAreaSeries::StaticClass(), true, "area-off"},
    };
    for (const TLookCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTestChart chart;
        TChartSeries* series = CreateChartSeries(nullptr, &chart, c.From);
        auto* source = dynamic_cast<TCustomSeries*>(series);
        ASSERT_NE(source, nullptr);
        // Hiding the pointer and turning line clicks on is the reverse of what a converted point
        // gets, and turning the area off the reverse of a converted area, so a copy that put the
        // kind's look back would show.
        if (c.UserLook) {
            source->Pointer().SetVisible(false);
            source->SetClickableLine(true);
            source->SetDrawArea(false);
        }
        // The row picks the helper: equal class addresses mean a duplicate, different ones a
        // conversion.
        TChartSeries* result = &c.From == &c.To ? DuplicateSeries(series) : ConvertSeriesClass(series, c.To);
        auto* made = dynamic_cast<TCustomSeries*>(result);
        ASSERT_NE(made, nullptr);
        const std::string area = made->DrawArea() ? "area-on" : "area-off";
        // An area is judged by its area switch alone; the other rows spell out pointer, clicks and
        // area, as in no-pointer clicks-on area-off for the copied point.
        const std::string look = &c.To == &TAreaSeries::StaticClass()
                                     ? area
                                     : std::string(made->Pointer().Visible() ? "pointer" : "no-pointer") +
                                           (made->ClickableLine() ? " clicks-on " : " clicks-off ") + area;
        EXPECT_EQ(look, c.Look);
    }
}

// Each class of lines, points and areas declares these in its own table, so a change of class
// takes them by hand; a copy of the same class takes them from the table.
TEST_F(SeriesCopyTest, ChangingOrCopyingALineKeepsItsClicksNullsAndDrawing)
{
    const struct {
        const char* What;
        const TClassInfo& To;
    } cases[] = {
        {"copied", TLineSeries::StaticClass()},
        {"to area", TAreaSeries::StaticClass()},
        {"to point", TPointSeries::StaticClass()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTestChart chart;
        TChartSeries* series = CreateChartSeries(nullptr, &chart, TLineSeries::StaticClass());
        auto* line = dynamic_cast<TCustomSeries*>(series);
        ASSERT_NE(line, nullptr);
        line->SetClickTolerance(7);
        line->SetTreatNulls(tnSkip);
        line->SetDrawStyle(dsCurve);
        line->SetStacked(cssStack);
        // The first row names the line's own class and is duplicated; the other two are converted.
        // The four settings made above have to come through either way.
        TChartSeries* result = &c.To == &TLineSeries::StaticClass() ? DuplicateSeries(series) : ConvertSeriesClass(series, c.To);
        auto* made = dynamic_cast<TCustomSeries*>(result);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClickTolerance(), 7);
        EXPECT_EQ(made->TreatNulls(), tnSkip);
        EXPECT_EQ(made->DrawStyle(), dsCurve);
        EXPECT_EQ(made->Stacked(), cssStack);
    }
}

// A series joining a chart takes the look of the style chart's series, which may be of another
// kind: it takes what both kinds publish, though each declares it in a table of its own, and
// leaves what the model keeps unpublished (a point's area switch is no area's look).
TEST_F(SeriesCopyTest, TakingTheLookOfAnotherKindTakesWhatBothPublishAndNoHiddenValue)
{
    struct TCase {
        const char* What;
        const TClassInfo& Model;
        void (*Style)(TCustomSeries& model);
        const char* Look;
    };
    // A line publishes its stairs and the area takes them over; a point does not, so the third row
    // stays flat although stairs were set on the model. The first row keeps area-on, since the
    // point's own area switch is not passed on.
    const TCase cases[] = {
        {"area after a plain point", TPointSeries::StaticClass(), [](TCustomSeries&) {}, "area-on flat"},
        {"area after a line on stairs", TLineSeries::StaticClass(), [](TCustomSeries& m) { m.SetStairs(true); }, "area-on stairs"},
        {"area after a point on stairs", TPointSeries::StaticClass(), [](TCustomSeries& m) { m.SetStairs(true); }, "area-on flat"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTestChart chart;
        auto style = MakeComponent<TTestChart>();
        auto* model = dynamic_cast<TCustomSeries*>(CreateChartSeries(nullptr, style.get(), c.Model));
        ASSERT_NE(model, nullptr);
        // The model has to be styled and its chart handed over before the area is created, because
        // the look is taken when the series joins the chart.
        c.Style(*model);
        chart.StyleTemplate = std::move(style);
        auto* area = dynamic_cast<TCustomSeries*>(CreateChartSeries(nullptr, &chart, TAreaSeries::StaticClass()));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(std::string(area->DrawArea() ? "area-on" : "area-off") + (area->Stairs() ? " stairs" : " flat"), c.Look);
    }
}

TEST_F(SeriesCopyTest, CloningRelinksTheCopyOfAComputedSeries)
{
    TComponent form(nullptr);
    TScopedComponent<TTestChart> source(&form);
    TChartSeries* rain = CreateChartSeries(&form, &source, TTestSeries::StaticClass());
    TChartSeries* doubled = CreateChartSeries(&form, &source, TTestSeries::StaticClass(), &TDoublingFunction::StaticClass());
    rain->AddPointXY(0, 1);
    rain->AddPointXY(1, 4);
    doubled->SetDataSource(rain);
    auto* tool = new TDuvCustomToolSeries(&form);
    tool->SetParentChart(&source);
    TScopedComponent<TTestChart> destination(&form);
    CreateChartSeries(&form, &destination, TTestSeries::StaticClass());  // freed by the clone

    // The series already on the destination goes, so the count below is 2 and not 3.
    CloneChartContents(&destination, &source, &form, true);
    ASSERT_EQ(destination.CountSeries(), 2);
    auto* rainCopy = dynamic_cast<TChartSeries*>(destination.GetSeries(0));
    auto* doubledCopy = dynamic_cast<TChartSeries*>(destination.GetSeries(1));
    ASSERT_TRUE(rainCopy && doubledCopy);
    EXPECT_EQ(Describe(*rainCopy), "0:1 1:4");
    // The link has to lead to the copied rain series. A copy still fed by rain would pass the
    // first point check but miss the 5 added below, which doubles to 10.
    EXPECT_EQ(doubledCopy->DataSource(), rainCopy);
    ASSERT_NE(doubledCopy->Function(), nullptr);
    EXPECT_EQ(Describe(*doubledCopy), "0:2 1:8");
    rainCopy->AddPointXY(2, 5);
    EXPECT_EQ(Describe(*doubledCopy), "0:2 1:8 2:10") << "the copy follows the copy";
    EXPECT_EQ(Describe(*doubled), "0:2 1:8") << "the original is left alone";
    EXPECT_EQ(destination.Tools()->Count(), 1);
    EXPECT_FALSE(rain->DataLoaded) << "the stored-data flag is put back";
}

TEST_F(SeriesCopyTest, PaintingTheSymbolOfAChartlessSeriesLeavesItChartless)
{
    TTestSeries series;
    // TColor keeps red in its low byte, so 0x0000FF is red and matches qRgb(255, 0, 0) below.
    series.SetSeriesColor(0x0000FF);
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        PaintSeriesSymbol(&series, &painter, {5, 5, 25, 15});
    }
    EXPECT_EQ(series.ParentChart(), nullptr);
    // The rectangle runs from (5, 5) to (25, 15): (15, 10) is its middle and (35, 10) lies 10
    // pixels to its right.
    EXPECT_EQ(image.pixel(15, 10), qRgb(255, 0, 0)) << "the symbol in the series colour";
    EXPECT_EQ(image.pixel(35, 10), qRgb(255, 255, 255)) << "nothing outside the rectangle";
}

TEST_F(SeriesCopyTest, ADuplicatedToolJoinsAnotherChartAndForgetsAFreedSeries)
{
    TComponent form(nullptr);
    TScopedComponent<TTestChart> first(&form), second(&form);
    TChartSeries* rain = CreateChartSeries(&form, &first, TTestSeries::StaticClass());
    auto* tool = new TDuvCustomToolSeries(&form);
    tool->SetName("ChartTool1");
    // The duplicate will refer to this same series and not to a copy of it, so two tools then
    // point at one series.
    tool->SetSeries(rain);
    tool->SetActive(false);
    tool->SetParentChart(&first);

    TDuvCustomTool* copy = DuplicateTool(tool, &form);
    EXPECT_EQ(&copy->ClassType(), &tool->ClassType());
    EXPECT_EQ(copy->Name(), "ChartTool2");
    EXPECT_EQ(copy->Owner(), &form);
    EXPECT_EQ(copy->ParentChart(), nullptr) << "the caller attaches the copy";
    EXPECT_FALSE(copy->Active());
    auto* seriesCopy = dynamic_cast<TDuvCustomToolSeries*>(copy);
    ASSERT_NE(seriesCopy, nullptr);
    EXPECT_EQ(seriesCopy->Series(), rain);

    // The copy comes back without a chart, so attaching it here puts it on the second chart
    // without moving the original.
    copy->SetParentChart(&second);
    EXPECT_EQ(second.Tools()->Count(), 1);
    EXPECT_EQ(first.Tools()->Count(), 1) << "the original stays on its chart";
    EXPECT_EQ(tool->ParentChart(), &first);

    // Both tools have to clear their pointers when the series goes, or a later use would reach
    // freed memory.
    FreeComponent(rain);
    EXPECT_EQ(tool->Series(), nullptr);
    EXPECT_EQ(seriesCopy->Series(), nullptr) << "the copy no longer points at the freed series";
}
