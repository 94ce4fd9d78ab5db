// Pairs of chart parts that point at each other: whichever goes, the other is left without a
// dangling pointer, and a handler that heard of it saw the going part whole.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <string>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/output/DBChart.h"
#include "chart/output/DuvComma.h"
#include "chart/output/support_ChartGridTest.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/widgets/DuvNavigator.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/DuvFunci.h"
#include "platform/db/Table.h"
#include "support/TestSupport.h"

using namespace gridtest;

namespace {

// A tool that follows one series, like a cursor: it reads the series' title and its points
// (members of the series' own classes) when the series goes.
class TFollowTool : public TDuvCustomToolSeries {
    QB_CLASS(TFollowTool, TDuvCustomToolSeries)
public:
    explicit TFollowTool(TComponent* owner = nullptr) : TDuvCustomToolSeries(owner) {}
    std::string HeardTitle;
    // Minus one means the tool never heard of a going series, which a count of 0 could not tell
    // from an empty one.
    int HeardPoints = -1;

protected:
    // Reads first and calls the base last: the comparison needs Series() to still name the going
    // component, and the base call may drop that link.
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation == TOperation::opRemove && component == Series())
            if (auto* series = dynamic_cast<TChartSeries*>(Series())) {
                HeardTitle = series->Title();
                HeardPoints = series->PointCount();
            }
        TDuvCustomToolSeries::Notification(component, operation);
    }
};

// A source a series reads from, with a member of its own class.
class TOriginSource : public TDuvSeriesSource {
    QB_CLASS(TOriginSource, TDuvSeriesSource)
public:
    explicit TOriginSource(TComponent* owner = nullptr) : TDuvSeriesSource(owner) {}
    // This string belongs to the most derived class, so it is destroyed before the base
    // destructors run. A listener can read it only if the notice goes out earlier than that.
    std::string Origin = "survey";
};

// A series fed by others: it reads what the going source's own class holds.
class TFedSeries : public TChartSeries {
    QB_CLASS(TFedSeries, TChartSeries)
public:
    explicit TFedSeries(TComponent* owner = nullptr) : TChartSeries(owner) {}
    std::string HeardTitle, HeardOrigin;
    int HeardPoints = -1;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        // The list can be null for a series without sources, so it is tested before the search.
        // Components that are not in the list are ignored, even though their removal is announced
        // here too.
        if (operation == TOperation::opRemove && PeekDataSources() && PeekDataSources()->IndexOf(component) >= 0) {
            if (auto* series = dynamic_cast<TChartSeries*>(component)) {
                HeardTitle = series->Title();
                HeardPoints = series->PointCount();
            }
            // The two kinds of source leave different traces: a going series fills HeardTitle and
            // HeardPoints, a going TOriginSource fills HeardOrigin only.
            if (auto* source = dynamic_cast<TOriginSource*>(component)) HeardOrigin = source->Origin;
        }
        TChartSeries::Notification(component, operation);
    }
};

// Adds no behavior of its own, so the axis cases test the link handling of the base class as it
// stands.
class TAxisFollowTool : public TDuvCustomToolAxis {
    QB_CLASS(TAxisFollowTool, TDuvCustomToolAxis)
public:
    explicit TAxisFollowTool(TComponent* owner = nullptr) : TDuvCustomToolAxis(owner) {}
};

// The owner and the chart are passed separately, so a case can choose whether the series belongs
// to the form or goes with its chart. The two points are what the checks for a count of 2 rely on.
TChartSeries* TitledSeries(TCustomAxisPanel* chart, TComponent* owner, const std::string& title)
{
    auto* series = new TChartSeries(owner);
    series->SetTitle(title);
    series->SetParentChart(chart);
    series->AddPointY(1);
    series->AddPointY(2);
    return series;
}

// The function is set before the source, so the result is expected as soon as the source is
// linked: a source holding the points 1 and 2 gives a sum series with one point. The owner also
// owns the function.
TFedSeries* SumOf(TCustomAxisPanel* chart, TComponent* owner, TChartSeries* source)
{
    auto* sum = new TFedSeries(owner);
    sum->SetParentChart(chart);
    sum->SetFunction(new TAddDuvFunction(owner));
    sum->SetDataSource(source);
    return sum;
}

// The chart is set before the series, so the tool already stands on the chart when the link is
// made.
TFollowTool* ToolFollowing(TCustomAxisPanel* chart, TComponent* owner, TChartSeries* series)
{
    auto* tool = new TFollowTool(owner);
    tool->SetParentChart(chart);
    tool->SetSeries(series);
    return tool;
}

class ComponentLifetimeTest : public testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the modules are started before each test
    // body.
    ComponentLifetimeTest() { StartGridModules(); }
};

}  // namespace

// Each case builds its pair, removes one part and returns a closure that inspects the survivor.
// The closure captures survivors only, since a captured pointer to the removed part would itself
// dangle.
TEST_F(ComponentLifetimeTest, NoReferenceDanglesWhicheverPartGoes)
{
    struct Case {
        const char* name;
        // Builds the pair on the chart and returns the check that runs after one part went.
        std::function<std::function<void()>(TCustomAxisPanel& chart, TComponent& form)> run;
    };
    const Case cases[] = {
        {"tool and its series: the series goes",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             TChartSeries* series = TitledSeries(&chart, &form, "Prices");
             // The form owns both parts, so the tool survives its series and stays valid until the
             // check has run.
             TFollowTool* tool = ToolFollowing(&chart, &form, series);
             series->Free();
             return [tool] {
                 EXPECT_EQ(tool->Series(), nullptr);
                 EXPECT_EQ(tool->HeardTitle, "Prices");
                 EXPECT_EQ(tool->HeardPoints, 2);
             };
         }},
        {"tool and its series: the tool goes",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             TChartSeries* series = TitledSeries(&chart, &form, "Prices");
             ToolFollowing(&chart, &form, series)->Free();
             return [series] { EXPECT_EQ(series->Title(), "Prices"); };
         }},
        {"legend and its series",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             TChartSeries* series = TitledSeries(&chart, &form, "Legend");
             // The downcast holds because the loop at the end of this test passes a TChart to each
             // case.
             auto* legend = static_cast<TChart&>(chart).Legend();
             legend->SetSeries(series);
             series->Free();
             return [legend] { EXPECT_EQ(legend->Series(), nullptr); };
         }},
        {"toolbar and its panel",
         [](TCustomAxisPanel&, TComponent& form) -> std::function<void()> {
             auto* bar = new TDuvCommander(&form);
             // Without an owner nothing else will free this panel, so the explicit Free below is
             // its only end.
             auto* panel = new TChart(nullptr);
             bar->SetPanel(panel);
             panel->Free();
             return [bar] { EXPECT_EQ(bar->Panel(), nullptr); };
         }},
        {"navigator and its panel",
         [](TCustomAxisPanel&, TComponent&) -> std::function<void()> {
             // std::function needs a closure that can be copied, which a captured unique_ptr would
             // prevent. The shared pointer keeps the navigator alive until the check is gone.
             auto navigator = std::make_shared<TChartGridNavigator>();
             auto* panel = new TChart(nullptr);
             navigator->SetPanel(panel);
             panel->Free();
             return [navigator] { EXPECT_EQ(navigator->Panel(), nullptr); };
         }},
        {"navigator and its grid",
         [](TCustomAxisPanel& chart, TComponent&) -> std::function<void()> {
             auto navigator = std::make_shared<TChartGridNavigator>();
             // A plain pointer lets the grid be deleted before the navigator that refers to it.
             auto* grid = new TChartGrid;
             grid->SetChart(&chart);
             navigator->SetGrid(grid);
             delete grid;
             return [navigator] { EXPECT_EQ(navigator->Grid(), nullptr); };
         }},
        {"grid and its chart",
         [](TCustomAxisPanel&, TComponent&) -> std::function<void()> {
             auto grid = std::make_shared<TChartGrid>();
             auto* chart = new TChart(nullptr);
             // The chart owns this series, so freeing the chart takes both away, and the grid's
             // model has to let go of two pointers, not one.
             TitledSeries(chart, chart, "Owned");
             grid->SetChart(chart);
             chart->Free();
             return [grid] {
                 EXPECT_EQ(grid->Model().Chart(), nullptr);
                 EXPECT_EQ(grid->Model().Series(), nullptr);
             };
         }},
        {"function and its source series: the source goes",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             TChartSeries* source = TitledSeries(&chart, &form, "Sales");
             TFedSeries* sum = SumOf(&chart, &form, source);
             TDuvFunction* function = sum->Function();
             // Shows that the function really ran over its source before the source goes;
             // otherwise the checks below could pass on a pair that was never linked.
             EXPECT_EQ(sum->PointCount(), 1);
             source->Free();
             return [sum, function] {
                 EXPECT_EQ(sum->DataSourceCount(), 0);
                 // Losing the last source must not cost the series its function: the same object
                 // has to be still in place.
                 EXPECT_EQ(sum->Function(), function);
                 EXPECT_EQ(sum->HeardTitle, "Sales");
                 EXPECT_EQ(sum->HeardPoints, 2);
             };
         }},
        {"function and its source series: the function's series goes",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             TChartSeries* source = TitledSeries(&chart, &form, "Sales");
             SumOf(&chart, &form, source)->Free();
             return [source] {
                 // The source keeps a list of the series fed by it, and this back link has to go
                 // with the fed series. The source's own two points stay.
                 EXPECT_TRUE(source->GetLinkedSeries().empty());
                 EXPECT_EQ(source->PointCount(), 2);
             };
         }},
        {"series and its data source: the source goes",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             auto* series = new TFedSeries(&form);
             series->SetParentChart(&chart);
             auto* source = new TOriginSource(&form);
             source->SetSeries(series);
             // The link is made from the source's side, yet the series must report it too; both
             // directions are cleared when either part goes.
             EXPECT_EQ(series->DataSource(), source);
             source->Free();
             return [series] {
                 EXPECT_EQ(series->DataSourceCount(), 0);
                 EXPECT_EQ(series->HeardOrigin, "survey");
             };
         }},
        {"series and its data source: the series goes",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             auto* series = new TFedSeries(&form);
             series->SetParentChart(&chart);
             auto* source = new TOriginSource(&form);
             source->SetSeries(series);
             series->Free();
             return [source] { EXPECT_EQ(source->Series(), nullptr); };
         }},
        {"axis tool and a custom axis: the axis goes",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             // The chart is new, so this axis is the first custom one and has index 0 below.
             TChartAxis::CreateInChart(&chart);
             auto* tool = new TAxisFollowTool(&form);
             tool->SetAxis(chart.CustomAxes()->GetAxis(0));
             // The tool was never given a chart: taking an axis also puts it on the chart of that
             // axis.
             EXPECT_EQ(tool->ParentChart(), &chart);
             chart.CustomAxes()->Delete(0);
             return [tool, &chart] {
                 EXPECT_EQ(tool->Axis(), nullptr);
                 // Only the axis is forgotten; the tool stays on its chart.
                 EXPECT_EQ(tool->ParentChart(), &chart);
             };
         }},
        {"axis tool moved to another chart: the old chart's axis goes",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             auto* tool = new TAxisFollowTool(&form);
             tool->SetAxis(TChartAxis::CreateInChart(&chart));
             auto* other = new TChart(&form);
             // The move may drop the old axis at once or leave that to the deletion below. The
             // check accepts both, as long as no pointer to the deleted axis remains and the new
             // chart is kept.
             tool->SetParentChart(other);
             chart.CustomAxes()->Delete(0);
             return [tool, other] {
                 EXPECT_EQ(tool->Axis(), nullptr);
                 EXPECT_EQ(tool->ParentChart(), other);
             };
         }},
        {"axis tool copied onto another chart: the first chart goes",
         [](TCustomAxisPanel& chart, TComponent& form) -> std::function<void()> {
             auto* first = new TChart(nullptr);
             auto* tool = new TAxisFollowTool(&form);
             tool->SetAxis(first->RightAxis());
             auto* copy = new TAxisFollowTool(&form);
             copy->SetParentChart(&chart);
             // The copy already stands on its own chart, so it must take that chart's right axis
             // in place of the one the original points at. A plainly copied pointer would dangle
             // once the first chart is freed.
             copy->Assign(tool);
             first->Free();
             return [tool, copy, &chart] {
                 EXPECT_EQ(tool->Axis(), nullptr);
                 EXPECT_EQ(copy->Axis(), chart.RightAxis());
             };
         }},
        {"chart freed with tools linked to its series",
         [](TCustomAxisPanel&, TComponent& form) -> std::function<void()> {
             auto* chart = new TChart(nullptr);
             // The chart owns the series but the form owns the tool, so the tool outlives both. It
             // has to hear of the series while its title and points can still be read, and then
             // lose its chart as well.
             TFollowTool* tool = ToolFollowing(chart, &form, TitledSeries(chart, chart, "Owned"));
             chart->Free();
             return [tool] {
                 EXPECT_EQ(tool->Series(), nullptr);
                 EXPECT_EQ(tool->HeardTitle, "Owned");
                 EXPECT_EQ(tool->HeardPoints, 2);
                 EXPECT_EQ(tool->ParentChart(), nullptr);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScopedComponent<TComponent> form(nullptr);
        TScopedComponent<TChart> chart(nullptr);
        // Locals are destroyed in reverse order: first the check with the navigator or grid it
        // shares, then the chart holder, then the form holder. The check therefore runs while
        // chart and form are both still there.
        const std::function<void()> check = c.run(chart, form);
        check();
    }
}

TEST_F(ComponentLifetimeTest, ClonedToolsFollowTheCopysSeries)
{
    TScopedComponent<TComponent> form(nullptr);
    auto* source = new TChart(&form);
    for (const char* title : {"One", "Two", "Three"}) TitledSeries(source, &form, title);
    // Index 1 is the series titled "Two". Taking the middle one means that a copy linked to the
    // first or the last series by mistake would be noticed.
    TFollowTool* tool = ToolFollowing(source, &form, dynamic_cast<TChartSeries*>(source->GetSeries(1)));
    auto* axisTool = new TAxisFollowTool(&form);
    axisTool->SetAxis(source->RightAxis());

    TScopedComponent<TComponent> copyOwner(nullptr);
    auto* copy = new TChart(&copyOwner);
    CloneChartContents(copy, source, &copyOwner, true);
    ASSERT_EQ(copy->Tools()->Count(), 2);
    // The tools keep the order in which they joined the source chart: the series tool is 0, and
    // the axis tool, which joined through SetAxis, is 1.
    auto* copiedAxisTool = dynamic_cast<TAxisFollowTool*>(copy->Tools()->GetTool(1));
    ASSERT_NE(copiedAxisTool, nullptr);
    EXPECT_EQ(copiedAxisTool->Axis(), copy->RightAxis());
    auto* copiedTool = dynamic_cast<TFollowTool*>(copy->Tools()->GetTool(0));
    ASSERT_NE(copiedTool, nullptr);
    EXPECT_EQ(copiedTool->Series(), copy->GetSeries(1));
    // Equal to the copy's series and different from the source's: the link was translated to the
    // new chart, not copied as a pointer.
    EXPECT_NE(copiedTool->Series(), source->GetSeries(1));

    // The source chart and its series tool go while the copies live on. The source's series belong
    // to the form and still exist, so the copied tool's link is compared with the copy's own
    // series again.
    source->Free();
    FreeComponent(tool);
    EXPECT_EQ(copiedTool->Series(), copy->GetSeries(1));
    EXPECT_EQ(copiedAxisTool->Axis(), copy->RightAxis());
    EXPECT_EQ(axisTool->Axis(), nullptr);
    auto* series = dynamic_cast<TChartSeries*>(copiedTool->Series());
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->Title(), "Two");
    EXPECT_EQ(series->PointCount(), 2);
    // Drawing makes the copied chart use its parts after the source is gone, with no expectation
    // on the picture. The painter is declared after the image so that it ends first, as Qt
    // requires of a painter on an image.
    QImage image(200, 150, QImage::Format_RGB32);
    QPainter painter(&image);
    copy->DrawToCanvas(&painter, TRect{0, 0, 200, 150});
}

// Datasets and data sources are no components: the database layer's own links clear the DB
// chart's bindings, and the chart hears the dataset close while the dataset is still whole.
TEST_F(ComponentLifetimeTest, DBChartBindingsForgetTheirDatasetAndDataSource)
{
    struct Case {
        const char* name;
        bool dataSetGoes;  // else the data source goes
    };
    for (const Case c : {Case{"the dataset goes", true}, Case{"the data source goes", false}}) {
        SCOPED_TRACE(c.name);
        qbtest::TempDir dir;
        // Table and data source are held by unique pointers so that either can be destroyed alone
        // in the middle of the test. The directory is declared earlier, so it outlives the table
        // whose file it holds.
        auto table = std::make_unique<TTable>();
        table->SetTableName(dir.file("sales.dbf"));
        table->FieldDefs().Add("AMOUNT", ftFloat, 2).Precision = 10;
        table->CreateTable();
        table->Open();
        for (double amount : {10.0, 20.0, 5.0}) {
            table->Append();
            table->FieldByName("AMOUNT").SetAsFloat(amount);
            table->Post();
        }
        // Appending leaves the table on the last record; this moves it back to the first, so the
        // refill starts from a known current record.
        table->First();
        auto source = std::make_unique<TDataSource>();
        source->SetDataSet(table.get());

        // Declared after the table and the data source, so form and chart are destroyed before
        // whichever of the two is left.
        TScopedComponent<TComponent> form(nullptr);
        TScopedComponent<TDBChart> chart(nullptr);
        // Two routes to the same table: one binding names the dataset itself, the other goes
        // through the data source.
        auto* direct = new TDataSetComponent(&form, table.get());
        auto* through = new TDataSourceComponent(&form, source.get());
        auto* all = new TChartSeries(&form);
        auto* current = new TChartSeries(&form);
        for (TChartSeries* series : {all, current}) {
            series->SetParentChart(&chart);
            series->YValues()->SetValueSource("AMOUNT");
        }
        all->SetDataSource(direct);
        current->SetDataSource(through);
        chart.RefreshDataSet(table.get(), nullptr);
        // The route decides what is read: the series bound to the dataset gets a point for each of
        // the three records, the one bound through the data source gets only the current record.
        ASSERT_EQ(all->PointCount(), 3);
        ASSERT_EQ(current->PointCount(), 1);

        if (c.dataSetGoes) {
            table.reset();
            EXPECT_EQ(direct->DataSet(), nullptr);
            EXPECT_EQ(source->DataSet(), nullptr);
            // The chart cleared the series bound to every record while the table said it closed.
            EXPECT_EQ(all->PointCount(), 0);
        } else {
            source.reset();
            EXPECT_EQ(through->DataSource(), nullptr);
            // The direct binding does not pass through the data source, so it must keep its table.
            EXPECT_EQ(direct->DataSet(), table.get());
        }
        // Holds in both cases, because the path runs from the series through its binding and the
        // data source to the table, and losing either end breaks it.
        EXPECT_EQ(TCustomDBChart::BoundDataSet(current), nullptr);
        // The flag sits in the loop condition, so nothing is checked when the data source goes:
        // the table is then still alive and may rightly stay registered.
        for (int i = 0; c.dataSetGoes && i < chart.DataSourceCount(); ++i)
            EXPECT_EQ(chart.RegisteredDataSource(i)->DataSet(), nullptr);
        // Refills and the refresh timer find nothing freed.
        chart.RefreshSeriesData(all);
        chart.RefreshSeriesData(current);
        // Nothing is expected after these calls; they pass by returning without an exception or a
        // crash.
        chart.RefreshTimerTick();
    }
}
