// Every function class of the basic, histogram, cumulative and count units: a round trip through
// the component stream's text form, its gallery registration and its gallery preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/DuvCount.h"
#include "chart/series/DuvCumu.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/DuvHistogram.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesFastLine.h"
#include "support/TestSupport.h"
#include "support_FunctionTest.h"

using namespace functiontest;
using seriestest::ComponentTextOf;
using seriestest::ReadComponentText;
using seriestest::TTestChart;

namespace {

// Runs the chart's function classes inside real charts and compares what their output series show.
// One table of ready-made functions drives the text round trip and the preview test, while another
// test walks the whole gallery type list and borrows the table's settings where a class has a
// case. Charts are built with the source at index 0 and the output at index 1, and later look-ups
// rely on that order. The series modules are started before each test, ahead of any use of the
// gallery list or the stream. The gallery fixture inherits that set-up and adds a chart of its
// own.
struct TFunctionCase {
    const char* name;
    // Builds a new object on each call, so one case can serve several charts. A caller that does
    // not hand the function to a series has to delete it.
    std::function<TDuvFunction*()> make;
};

// Each class with settings of its own (none left at their defaults where it has any).
const std::vector<TFunctionCase>& FunctionCases()
{
    // Built on the first call and kept, so separate calls refer to the same vector. The find_if
    // further down pairs begin() and end() from two calls and depends on this.
    static const std::vector<TFunctionCase> cases{
        {"Add", [] { return new TAddDuvFunction; }},
        {"Subtract", [] { return new TSubtractDuvFunction; }},
        {"Multiply", [] { return new TMultiplyDuvFunction; }},
        {"Divide", [] { return new TDivideDuvFunction; }},
        {"High",
         [] {
             auto* f = new THighDuvFunction;
             f->StorePeriod(3);
             f->SetPeriodAlign(paLast);
             return f;
         }},
        {"Low",
         [] {
             auto* f = new TLowDuvFunction;
             // A fractional period shows that the text form keeps more than whole numbers.
             f->StorePeriod(2.5);
             f->SetPeriodStyle(psRange);
             f->SetPeriodAlign(paFirst);
             return f;
         }},
        {"Average",
         [] {
             auto* f = new TAverageDuvFunction;
             f->SetIncludeNulls(false);
             f->StorePeriod(4);
             return f;
         }},
        {"y = f(x)",
         [] {
             auto* f = new TCustomDuvFunction;
             f->NumPoints = 7;
             f->StartX = -2;
             f->StorePeriod(0.25);
             return f;
         }},
        {"Median",
         [] {
             auto* f = new TMedianDuvFunction;
             f->StorePeriod(5);
             return f;
         }},
        {"Mode",
         [] {
             auto* f = new TModeDuvFunction;
             f->StorePeriod(6);
             return f;
         }},
        {"Subset",
         [] {
             auto* f = new TSubsetDuvFunction;
             // With Fill's x values 0 to 11 this range covers x from 3 to 9, seven points, one of
             // them the null point at 5.
             f->SetStartValue(2.5);
             f->SetEndValue(9);
             return f;
         }},
        {"Pareto", [] { return new TParetoDuvFunction; }},
        {"Histogram",
         [] {
             auto* f = new THistogramFunction;
             f->SetNumBins(6);
             f->SetCumulative(true);
             f->SetDataStyle(hdsRound);
             f->SetIncludeNulls(false);
             return f;
         }},
        {"Cumulative",
         [] {
             auto* f = new TCumulative;
             f->StorePeriod(2);
             f->SetCalcByValue(false);
             return f;
         }},
        {"Count",
         [] {
             auto* f = new TCountDuvFunction;
             f->StorePeriod(3);
             return f;
         }},
    };
    return cases;
}

// The helpers are static and keep no state, so a test can build as many charts as it needs.
class DuvFunctionStreamsTest : public ::testing::Test {
protected:
    void SetUp() override { seriestest::StartSeriesModules(); }

    // A source of twelve points (one of them null) and an output fed through the function.
    static void Fill(TTestChart& chart, TDuvFunction* function)
    {
        // Added first and therefore series 0, which leaves index 1 to the output even when the
        // function takes no source.
        auto* source = new TLineSeries(&chart);
        source->SetName("Source1");
        source->SetParentChart(&chart);
        const double values[] = {4, 8, -1, 8, 3, 0, 7, 7, 2, 9, 5, 8};
        for (int i = 0; i < 12; ++i) source->AddPointXY(i, values[i]);
        source->SetNull(5);
        // The copy recalculates from the source's points, so the points have to be in the written
        // text.
        source->ForceSaveData = true;
        auto* output = new TLineSeries(&chart);
        output->SetName("Output1");
        output->SetParentChart(&chart);
        function->SetName("Function1");
        if (!function->NeedsNoSource) output->SetDataSource(source);
        // Attached last, with the source already in place, since the round trip asks for another
        // calculation only from TCustomDuvFunction before it reads the output.
        output->SetFunction(function);
    }

    // Relies on the order in which Fill adds its series, so call it only on such a chart or on a
    // copy read from its text.
    static TChartSeries* OutputOf(TTestChart& chart) { return dynamic_cast<TChartSeries*>(chart.GetSeries(1)); }
};

TEST_F(DuvFunctionStreamsTest, EachFunctionSurvivesATextStreamRoundTrip)
{
    for (const TFunctionCase& c : FunctionCases()) {
        TTestChart chart;
        TDuvFunction* function = c.make();
        Fill(chart, function);
        // Lends its GalleryCalculate as the handler to both the original and the copy, so the two
        // outputs come from the same formula. It belongs to neither chart.
        TCustomDuvFunction squares;
        auto* custom = dynamic_cast<TCustomDuvFunction*>(function);
        if (custom) {
            custom->OnCalculate = TCalculateEvent(&squares, &TCustomDuvFunction::GalleryCalculate);
            // Fill attached the function before it had this handler, so its output has to be
            // computed again before it is recorded.
            custom->Recalculate();
        }
        const Texts before = Shown(*OutputOf(chart));
        // Two empty outputs would compare equal further down and prove nothing.
        EXPECT_FALSE(before.empty()) << c.name;
        const std::string text = ComponentTextOf(chart);
        EXPECT_NE(text.find("object Function1: " + function->ClassName()), std::string::npos) << text;

        TTestChart copy;
        ReadComponentText(copy, text);
        // Writing the copy out again catches a setting that was lost or altered in reading. This
        // comes before the handler is assigned and the function recalculated, so the text reflects
        // only what was read.
        EXPECT_EQ(ComponentTextOf(copy), text) << c.name;
        ASSERT_EQ(copy.CountSeries(), 2) << c.name;
        TDuvFunction* read = OutputOf(copy)->Function();
        ASSERT_NE(read, nullptr) << c.name;
        // Compares the addresses of the class records, so a base or derived class in its place
        // fails.
        EXPECT_EQ(&read->ClassType(), &function->ClassType());
        if (auto* readCustom = dynamic_cast<TCustomDuvFunction*>(read)) {
            EXPECT_EQ(readCustom->NumPoints, custom->NumPoints);
            EXPECT_EQ(readCustom->StartX, custom->StartX);
            readCustom->OnCalculate = TCalculateEvent(&squares, &TCustomDuvFunction::GalleryCalculate);
        }
        read->Recalculate();
        EXPECT_EQ(Shown(*OutputOf(copy)), before) << c.name;
    }
}

TEST_F(DuvFunctionStreamsTest, TheFuzzSeedsHoldAFunctionOfEachClass)
{
    // One file for each case of FunctionCases, in the same order; a function added there needs a
    // seed here to be covered.
    const char* seeds[] = {"add",    "subtract", "multiply", "divide", "high",   "low",       "average",  "y-from-x",
                           "median", "mode",     "subset",   "pareto", "histogram", "cumulative", "count"};
    for (const char* seed : seeds) {
        std::ifstream in(qbtest::DataPath(std::string("fuzz/fuzz_DuvFunctions/") + seed + ".txt"));
        std::stringstream text;
        text << in.rdbuf();
        TChart chart;
        ReadComponentText(chart, text.str());
        // Guards the look-up of series 1. ASSERT ends the test at the first bad seed, so the seeds
        // after it are not tried.
        ASSERT_EQ(chart.CountSeries(), 2) << seed;
        auto* output = dynamic_cast<TChartSeries*>(chart.GetSeries(1));
        ASSERT_NE(output->Function(), nullptr) << seed;
        EXPECT_EQ(output->Function()->OutputSeries(), output) << seed;
    }
}

TEST_F(DuvFunctionStreamsTest, RegisteredWithTheirCaptionsPagesAndPreviewSeries)
{
    // The first twelve rows are the basic functions in their order of registration, and the last
    // loop depends on that; rows for other functions belong after them.
    const struct {
        const TClassInfo* cls;
        const char* caption;
        const char* page;
        int series;
    } expected[] = {
        {&TAddDuvFunction::StaticClass(), "Add", "Standard", 2},
        {&TSubtractDuvFunction::StaticClass(), "Subtract", "Standard", 2},
        {&TMultiplyDuvFunction::StaticClass(), "Multiply", "Standard", 2},
        {&TDivideDuvFunction::StaticClass(), "Divide", "Standard", 2},
        {&THighDuvFunction::StaticClass(), "High", "Standard", 2},
        {&TLowDuvFunction::StaticClass(), "Low", "Standard", 2},
        {&TAverageDuvFunction::StaticClass(), "Average", "Standard", 2},
        {&TCustomDuvFunction::StaticClass(), "y = f(x)", "Standard", 2},
        {&TMedianDuvFunction::StaticClass(), "Median", "Standard", 2},
        {&TModeDuvFunction::StaticClass(), "Mode", "Standard", 2},
        {&TSubsetDuvFunction::StaticClass(), "Subset", "Standard", 2},
        {&TParetoDuvFunction::StaticClass(), "Pareto", "Standard", 2},
        {&THistogramFunction::StaticClass(), "Histogram", "Extended", 1},
        {&TCumulative::StaticClass(), "Cumulative", "Extended", 2},
        {&TCountDuvFunction::StaticClass(), "Count", "Standard", 2},
    };
    std::vector<const TDuvSeriesType*> found;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    // With the table outside and the gallery inside, found lines up with expected by index
    // whatever the order of registration. A class registered twice adds an entry and a missing one
    // leaves a gap, so either alone moves the size away from fifteen.
    for (const auto& e : expected)
        for (int i = 0; i < types.Count(); ++i)
            if (types.TypeAt(i)->FunctionClass == e.cls) found.push_back(types.TypeAt(i));
    // Has to stop the test on a mismatch, because the next loop uses one index for both lists.
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(*found[i]->Description, expected[i].caption);
        EXPECT_EQ(*found[i]->GalleryPage, expected[i].page) << expected[i].caption;
        EXPECT_EQ(found[i]->NumGallerySeries, expected[i].series) << expected[i].caption;
        EXPECT_EQ(found[i]->SeriesClass, nullptr);
    }
    // The basic functions keep the order of registration.
    int previous = -1;
    // Entries of other classes may stand between the basic ones. After Add and Subtract, previous
    // is 1 and Multiply, row 2, fits; Divide in its place would give 3 against 2 and fail.
    for (int i = 0; i < types.Count(); ++i)
        for (std::size_t e = 0; e < 12; ++e)
            if (types.TypeAt(i)->FunctionClass == expected[e].cls) {
                EXPECT_EQ(static_cast<int>(e), previous + 1) << expected[e].caption;
                previous = static_cast<int>(e);
            }
}

// Two copies of one source feed the function (the first copy alone where it takes one source),
// and a plain series copies its result. A change to the source reaches the function along both
// paths: it computes once, from copies already up to date, as a fresh function does.
TEST_F(DuvFunctionStreamsTest, EveryFunctionComputesOnceFromSourcesUpToDate)
{
    // Taken from the gallery instead of FunctionCases, so function classes without a case are
    // covered as soon as they are registered.
    std::vector<const TClassInfo*> registered;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i)
        if (const TClassInfo* cls = types.TypeAt(i)->FunctionClass) registered.push_back(cls);
    ASSERT_FALSE(registered.empty());
    // Each change starts from a new chart with twelve points at x 0 to 11: x = 12 adds a
    // thirteenth, index 3 removes a value of 8, and index 1 goes from 8 to 11.
    const struct {
        const char* name;
        std::function<void(TChartSeries&)> change;
    } changes[] = {
        {"a point added", [](TChartSeries& s) { s.AddPointXY(12, 6); }},
        {"a point deleted", [](TChartSeries& s) { s.DeletePoint(3); }},
        {"a value changed", [](TChartSeries& s) { s.SetYValue(1, 11); }},
        {"points added in one batch", [](TChartSeries& s) { s.AddXYArrays({20, 21}, {3, 4}); }},
    };
    for (const TClassInfo* cls : registered) {
        // The settings of its case where it has one, else its defaults.
        const auto found = std::find_if(FunctionCases().begin(), FunctionCases().end(), [cls](const TFunctionCase& c) {
            const std::unique_ptr<TDuvFunction> probe(c.make());
            return &probe->ClassType() == cls;
        });
        const std::string name = cls->Name();
        // Called for the function under test and again for the fresh one, so both carry the same
        // settings.
        const auto make = [&]() -> TDuvFunction* {
            if (found != FunctionCases().end()) return found->make();
            return dynamic_cast<TDuvFunction*>(cls->Create(nullptr));
        };
        for (const auto& c : changes) {
            TTestChart chart;
            auto* source = new TLineSeries(&chart);
            source->SetParentChart(&chart);
            const double values[] = {4, 8, -1, 8, 3, 0, 7, 7, 2, 9, 5, 8};
            for (int i = 0; i < 12; ++i) source->AddPointXY(i, values[i]);
            // Sources go in before the function, so it meets its full set of inputs when it is
            // attached. A null function gives a plain series, used for the copies.
            const auto add = [&chart](const std::vector<TChartSeries*>& sources, TDuvFunction* function) {
                auto* series = new seriestest::TTestSeries(&chart);
                series->SetParentChart(&chart);
                for (TChartSeries* s : sources) series->AddDataSource(s);
                if (function) series->SetFunction(function);
                return series;
            };
            auto* left = add({source}, nullptr);
            auto* right = add({source}, nullptr);
            TDuvFunction* function = make();
            ASSERT_NE(function, nullptr) << name;
            if (function->NeedsNoSource) {
                // No series has been given the function yet, so it is deleted by hand.
                delete function;
                break;  // computes without sources: no change reaches it
            }
            const std::vector<TChartSeries*> inputs =
                function->SingleSourceOnly ? std::vector<TChartSeries*>{left} : std::vector<TChartSeries*>{left, right};
            auto* output = add(inputs, function);
            auto* after = add({output}, nullptr);
            // Cleared after the chain is built, so that Heard counts only what the change causes.
            output->Heard.clear();
            after->Heard.clear();
            c.change(*source);
            // A function that ran once for each path would leave two entries here, the first made
            // while one copy was still old.
            EXPECT_EQ(output->Heard.size(), 1u) << name << ", " << c.name;
            EXPECT_EQ(after->Heard.size(), 1u) << name << ", " << c.name;
            // Built after the change from the same inputs, it supplies the expected result without
            // a table of values for each class.
            auto* fresh = add(inputs, make());
            EXPECT_EQ(Shown(*output), Shown(*fresh)) << name << ", " << c.name;
            EXPECT_EQ(Shown(*after), Shown(*output)) << name << ", " << c.name;
        }
    }
}

class DuvFunctionGalleryTest : public DuvFunctionStreamsTest {
protected:
    // As the gallery does: a sample source, an output series, then the function's own set-up.
    void Preview(TDuvFunction* function)
    {
        auto* source = new TFastLineSeries(&chart);
        source->SetParentChart(&chart);
        source->FillSampleValues(20);
        auto* output = new TFastLineSeries(&chart);
        output->SetParentChart(&chart);
        // Comes after both series are in place. It can change a series into another class, so
        // fetch the series again afterwards instead of keeping older pointers.
        function->SetUpInGallery(&chart);
    }

    TChartSeries* Series(int index) { return dynamic_cast<TChartSeries*>(chart.GetSeries(index)); }

    TTestChart chart;
};

TEST_F(DuvFunctionGalleryTest, EveryFunctionFillsItsPreview)
{
    for (const TFunctionCase& c : FunctionCases()) {
        // One chart for each case, because a set-up also alters axes, legend and titles, which
        // would carry over to the next.
        TTestChart fresh;
        auto* source = new TFastLineSeries(&fresh);
        source->SetParentChart(&fresh);
        source->FillSampleValues(20);
        auto* output = new TFastLineSeries(&fresh);
        output->SetParentChart(&fresh);
        TDuvFunction* function = c.make();
        function->SetUpInGallery(&fresh);
        ASSERT_EQ(fresh.CountSeries(), 2) << c.name;
        auto* last = dynamic_cast<TChartSeries*>(fresh.GetSeries(1));
        EXPECT_EQ(last->Function(), function) << c.name;
        EXPECT_GT(last->PointCount(), 0) << c.name;
    }
}

TEST_F(DuvFunctionGalleryTest, ArithmeticAndRunningFunctionsGoToTheRightAxis)
{
    // An empty format means that the right axis has the same format as the left one.
    const struct {
        TDuvFunction* function;
        const char* format;
    } cases[] = {
        {new TAddDuvFunction, ""},          {new TSubtractDuvFunction, ""},  {new TMultiplyDuvFunction, "1E+1"},
        {new TDivideDuvFunction, ""},       {new THistogramFunction, ""},    {new TCumulative, ""},
        {new TCountDuvFunction, ""},        {new TParetoDuvFunction, "0%"},
    };
    for (const auto& c : cases) {
        TTestChart fresh;
        for (int i = 0; i < 2; ++i) {
            auto* series = new TFastLineSeries(&fresh);
            series->SetParentChart(&fresh);
            series->FillSampleValues(10);
        }
        c.function->SetUpInGallery(&fresh);
        EXPECT_EQ(c.function->OutputSeries()->VertAxis(), aRightAxis) << c.function->ClassName();
        // The two axes meet at 70, the left one ending where the right one starts.
        EXPECT_EQ(fresh.LeftAxis()->EndPosition(), 70);
        EXPECT_EQ(fresh.RightAxis()->StartPosition(), 70);
        EXPECT_EQ(fresh.RightAxis()->AxisValuesFormat(), c.format == std::string() ? fresh.LeftAxis()->AxisValuesFormat() : c.format);
    }
}

TEST_F(DuvFunctionGalleryTest, YFromXDrawsItsOwnCurve)
{
    auto* function = new TCustomDuvFunction;
    Preview(function);
    EXPECT_FALSE(chart.Legend()->Visible());
    EXPECT_EQ(chart.Title()->ReadFirstLine(), "y = Sqr(Sin(x) + Cos(x))");
    EXPECT_FALSE(Series(0)->Active());
    TChartSeries* output = Series(1);
    ASSERT_EQ(output->PointCount(), 360);
    // The square of sin x + cos x equals 1 + sin 2x. Point 45 stands for 45 degrees and gives 1 +
    // 1 = 2, point 135 gives 1 - 1 = 0; the tolerance takes up the rounding of the sines.
    EXPECT_NEAR(output->GetYValue(45), 2, 1e-12);
    EXPECT_NEAR(output->GetYValue(135), 0, 1e-12);
    EXPECT_EQ(output->VertAxisObject()->GetTitle()->Caption(), "Y");
    EXPECT_EQ(output->VertAxisObject()->GetTitle()->Angle(), 0);
    EXPECT_EQ(output->HorizAxisObject()->GetTitle()->Caption(), "X");
}

TEST_F(DuvFunctionGalleryTest, SubsetBecomesALineOverTheMiddleHalf)
{
    auto* function = new TSubsetDuvFunction;
    Preview(function);
    TChartSeries* output = function->OutputSeries();
    EXPECT_EQ(output->ClassName(), "TLineSeries");
    EXPECT_EQ(chart.CountSeries(), 2);
    // The bounds lie at a quarter and three quarters of the twenty sample points: 20 / 4 = 5 and 3
    // * 20 / 4 = 15.
    EXPECT_EQ(function->StartValue(), 5);
    EXPECT_EQ(function->EndValue(), 15);
    int inside = 0;
    // Both ends count as inside. The && is evaluated before the +=, so each point adds 0 or 1.
    for (int i = 0; i < Series(0)->PointCount(); ++i) inside += Series(0)->GetXValue(i) >= 5 && Series(0)->GetXValue(i) <= 15;
    // Keeps the last comparison from passing with no points on either side.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(output->PointCount(), inside);
}

TEST_F(DuvFunctionGalleryTest, ParetoSortsItsSourceBarsDownwards)
{
    auto* function = new TParetoDuvFunction;
    Preview(function);
    TChartSeries* source = Series(0);
    EXPECT_EQ(source->ClassName(), "TBarSeries");
    for (int i = 1; i < source->PointCount(); ++i) EXPECT_GE(source->GetYValue(i - 1), source->GetYValue(i));
    TChartSeries* output = function->OutputSeries();
    ASSERT_EQ(output->PointCount(), 20);
    // The output adds up shares of the total in percent, so the last of the twenty points holds
    // the whole.
    EXPECT_DOUBLE_EQ(output->GetYValue(19), 100);
}

}  // namespace
