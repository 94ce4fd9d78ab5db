/*
 * These tests choose tool classes in the demo gallery and read the settings back from the charts
 * it shows. One table-driven test covers most of the tools: its loop seeds the generator, selects
 * the class, compares what the rows have in common and then runs the row's own check. The tests
 * after it cover the cursor scope, an empty title, a check box that changes its tool, and the
 * effect of the seed on random settings. The tests share the gallery of the fixture, and a tool is
 * looked up by its position on the chart, so the order in which a demo adds its tools matters.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <functional>

#include "chart/demos/DuvToolsGalleryDemos.h"
#include "chart/demos/support_DemosTest.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvDrawLineTool.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsClip.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/DuvToolsImage.h"
#include "chart/tools/DuvToolsMarks.h"
#include "chart/tools/DuvToolsNearest.h"
#include "platform/core/Random.h"

namespace {

using AxisToolDemos = demostest::DemoFixture;

// The series at that index must exist and derive from TCustomSeries. The cast result is
// dereferenced at once, so callers use this only on demos whose series class they know.
TCustomSeries& Line(TChart& chart, int index = 0) { return *dynamic_cast<TCustomSeries*>(chart.GetSeries(index)); }

// The axis shows 50 % of its data range, starting at 25 %.
void ExpectMiddleHalf(TChart& chart, TChartAxis& axis)
{
    // The second argument of CalcMinMax picks the lower (true) or upper (false) end of the axis'
    // data. With data from 0 to 200 the axis must run from 50 to 150. The limits are worked out
    // from the chart itself, so random series values do not disturb the check.
    const double lowest = chart.CalcMinMax(&axis, true, axis.Horizontal());
    const double highest = chart.CalcMinMax(&axis, false, axis.Horizontal());
    EXPECT_FALSE(axis.Automatic());
    EXPECT_DOUBLE_EQ(axis.Minimum(), lowest + 0.25 * (highest - lowest));
    EXPECT_DOUBLE_EQ(axis.Maximum(), lowest + 0.75 * (highest - lowest));
}

// One row of the table: the values the loop compares for every demo, and a function for the
// settings only that demo has.
struct TDemoCase {
    const char* ToolClass;
    int Tools;    // tools on the chart, the demo's own first
    int Series;
    // A negative value makes the loop skip the comparison.
    int Points;   // of the first series; -1 for the series' default
    bool View3D;
    // Runs last in the loop. A failed ASSERT inside it leaves only this function, so the rows that
    // follow are still tested.
    std::function<void(TChart&)> Check;
};

// Each row's settings read back from the chart the gallery shows when its class is chosen.
TEST_F(AxisToolDemos, EachRowSetsUpItsChart)
{
    const TDemoCase cases[] = {
        {"TClipSeriesTool", 1, 1, -1, false,
         [](TChart& chart) {
             EXPECT_EQ(chart.AllowPanning(), pmBoth);
             EXPECT_EQ(chart.ScrollMouseButton(), mbLeft);
             EXPECT_FALSE(chart.Zoom().Allow());
             EXPECT_EQ(chart.LeftAxis()->StartPosition(), 20);
             EXPECT_EQ(chart.LeftAxis()->EndPosition(), 80);
             EXPECT_EQ(chart.BottomAxis()->StartPosition(), 25);
             EXPECT_EQ(chart.BottomAxis()->EndPosition(), 70);
             EXPECT_EQ(ToolAt<TClipSeriesTool>(chart, 0)->Series(), chart.GetSeries(0));
         }},
        {"TAnnotationTool", 2, 1, -1, true,
         [](TChart& chart) {
             EXPECT_EQ(ToolAt<TAnnotationTool>(chart, 0)->Text(), "This is an Annotation tool");
             auto* another = ToolAt<TAnnotationTool>(chart, 1);
             // The loop has checked only the first tool for null, so a row that reads a second one
             // has to do so itself before using it.
             ASSERT_NE(another, nullptr);
             // The line break is the library's own separator constant, so the expected text
             // follows whatever that constant holds.
             EXPECT_EQ(another->Text(), "Another Annotation" + std::string(LibraryLineSeparator) + "multi-line");
             EXPECT_EQ(another->Left(), 150);
             EXPECT_EQ(another->Top(), 80);
             EXPECT_EQ(another->Shape().Font()->Size(), 18);
             EXPECT_TRUE(another->Shape().GetGradient()->Visible());
         }},
        {"TRotateTool", 1, 1, -1, true,
         [](TChart& chart) {
             EXPECT_EQ(ToolAt<TRotateTool>(chart, 0)->Inertia(), 75);
             EXPECT_FALSE(chart.View3DOptions().Orthogonal());
             EXPECT_EQ(chart.View3DOptions().Perspective(), 100);
             EXPECT_EQ(chart.Chart3DPercent(), 75);
         }},
        {"TDragMarksTool", 1, 1, 5, true,
         [](TChart& chart) {
             TSeriesMarks& marks = Line(chart).Marks();
             EXPECT_TRUE(marks.Visible());
             EXPECT_EQ(marks.Font()->Size(), 14);
             EXPECT_EQ(marks.Callout().Arrow().Color(), clBlack);
             EXPECT_EQ(ToolAt<TDragMarksTool>(chart, 0)->Series(), chart.GetSeries(0));
             // Both axes must have the same offset of 20 at either end.
             for (TChartAxis* axis : {chart.LeftAxis(), chart.BottomAxis()}) {
                 EXPECT_EQ(axis->MinimumOffset(), 20);
                 EXPECT_EQ(axis->MaximumOffset(), 20);
             }
         }},
        {"TDrawLineTool", 1, 1, -1, true,
         [](TChart& chart) {
             auto* tool = ToolAt<TDrawLineTool>(chart, 0);
             ASSERT_EQ(tool->Lines().Count(), 1);
             TDrawLine* line = tool->Lines().Line(0);
             // The line's height follows the series' values, so the expected ends are computed
             // from them. With values from 10 to 30 the middle is 20: the line starts at height 20
             // and ends at 0.75 * 20 = 15. The results are cast to float because EXPECT_FLOAT_EQ
             // compares floats.
             const double middle = (Line(chart).MinYValue() + Line(chart).MaxYValue()) / 2;
             EXPECT_FLOAT_EQ(line->X0(), 1.5f);
             EXPECT_FLOAT_EQ(line->Y0(), static_cast<float>(middle));
             EXPECT_FLOAT_EQ(line->X1(), 2.8f);
             EXPECT_FLOAT_EQ(line->Y1(), static_cast<float>(0.75 * middle));
             // A comparison of pointers: the selected line is the very object held in the tool's
             // list, not an equal one.
             EXPECT_EQ(tool->SelectedLine(), line);
         }},
        {"TChartImageTool", 1, 1, -1, false,
         [](TChart& chart) {
             EXPECT_EQ(Line(chart).SeriesColor(), clGreen);
             EXPECT_EQ(Line(chart).LinePen().Width(), 4);
             EXPECT_EQ(chart.AllowPanning(), pmBoth);
             EXPECT_TRUE(chart.Zoom().Allow());
             EXPECT_EQ(chart.Zoom().GetBrush()->Style(), bsSolid);
             auto* image = ToolAt<TChartImageTool>(chart, 0);
             EXPECT_EQ(image->Series(), chart.GetSeries(0));
             EXPECT_TRUE(image->Pen().Visible());
             // Graphic() is dereferenced on the next line, so an empty picture has to end the
             // check here.
             ASSERT_TRUE(image->Picture()->HasGraphic());
             // The images are compared by value, not by address.
             EXPECT_EQ(*image->Picture()->Graphic(), ImageFire());
         }},
        {"TNearestTool", 1, 1, 8, true,
         [](TChart& chart) {
             TSeriesPointer& pointer = Line(chart).Pointer();
             EXPECT_TRUE(pointer.Visible());
             const TDuvShadow* shadow = pointer.PeekShadow();
             // The shadow is reached through a pointer, so a missing one ends the check before its
             // settings are read.
             ASSERT_NE(shadow, nullptr);
             EXPECT_TRUE(shadow->Visible());
             EXPECT_EQ(shadow->Color(), 0x808080);
             EXPECT_EQ(shadow->HorizSize(), 8);
             EXPECT_EQ(shadow->VertSize(), 4);
             auto* nearest = ToolAt<TNearestTool>(chart, 0);
             EXPECT_EQ(nearest->Series(), chart.GetSeries(0));
             EXPECT_EQ(nearest->Pen().Color(), clBlue);
             EXPECT_EQ(nearest->Pen().Width(), 2);
         }},
        {"TMarksTipTool", 1, 1, 5, true,
         [](TChart& chart) {
             EXPECT_TRUE(Line(chart).Pointer().Visible());
             EXPECT_EQ(Line(chart).Cursor(), crHandPoint);
             auto* tip = ToolAt<TMarksTipTool>(chart, 0);
             EXPECT_EQ(tip->Series(), chart.GetSeries(0));
             EXPECT_EQ(tip->MouseAction(), mtmMove);
             EXPECT_EQ(chart.BottomAxis()->MinimumOffset(), 20);
             EXPECT_EQ(chart.BottomAxis()->MaximumOffset(), 20);
         }},
        {"TColorLineTool", 2, 1, -1, true,
         [](TChart& chart) {
             auto* first = ToolAt<TColorLineTool>(chart, 0);
             auto* second = ToolAt<TColorLineTool>(chart, 1);
             ASSERT_NE(second, nullptr);
             for (TColorLineTool* line : {first, second}) {
                 EXPECT_EQ(line->Axis(), chart.LeftAxis());
                 // The value is drawn at random, so the test only requires it to lie within the
                 // range of the series.
                 EXPECT_GE(line->Value(), Line(chart).MinYValue());
                 EXPECT_LE(line->Value(), Line(chart).MaxYValue());
                 EXPECT_EQ(line->Pen().Width(), 2);
             }
             ASSERT_NE(first->PeekAnnotation(), nullptr);
             EXPECT_EQ(first->PeekAnnotation()->Text(), "Text");
             // The two lines differ in their annotation: the first shows a fixed text, the second
             // has AnnotationValue switched on.
             EXPECT_FALSE(first->AnnotationValue());
             EXPECT_TRUE(second->AnnotationValue());
         }},
        {"TColorBandTool", 3, 1, -1, false,
         [](TChart& chart) {
             const double lowest = Line(chart).MinYValue();
             // Start and length of a band are random, each up to a fifth of the value range, with
             // 0.5 of slack. With values from 100 to 200 a fifth is 20: a band starts between 100
             // and 120.5, and one starting at 110 ends between 110 and 130.5.
             const double fifth = (Line(chart).MaxYValue() - lowest) / 5;
             for (int i = 0; i < 3; ++i) {
                 auto* band = ToolAt<TColorBandTool>(chart, i);
                 ASSERT_NE(band, nullptr);
                 EXPECT_EQ(band->Axis(), chart.LeftAxis());
                 EXPECT_GE(band->StartValue(), lowest);
                 EXPECT_LE(band->StartValue(), lowest + fifth + 0.5);
                 EXPECT_GE(band->EndValue(), band->StartValue());
                 EXPECT_LE(band->EndValue(), band->StartValue() + fifth + 0.5);
                 EXPECT_TRUE(band->ResizeStart());
                 EXPECT_TRUE(band->ResizeEnd());
             }
         }},
        {"TGridBandTool", 1, 1, -1, true,
         [](TChart& chart) { EXPECT_EQ(ToolAt<TGridBandTool>(chart, 0)->Axis(), chart.LeftAxis()); }},
        {"TAxisArrowTool", 1, 1, -1, false,
         [](TChart& chart) {
             auto* arrow = ToolAt<TAxisArrowTool>(chart, 0);
             EXPECT_EQ(arrow->HeadWidth(), 30);
             EXPECT_EQ(arrow->Length(), 60);
             EXPECT_EQ(arrow->Axis(), chart.BottomAxis());
             // The cast to an unsigned 32-bit value compares all four bytes, the top one included,
             // without a sign getting in the way.
             EXPECT_EQ(static_cast<std::uint32_t>(arrow->Brush().BackColor()), 0x800000FFu);
         }},
        {"TAxisScrollTool", 2, 1, -1, false,
         [](TChart& chart) {
             EXPECT_EQ(ToolAt<TAxisScrollTool>(chart, 0)->Axis(), chart.LeftAxis());
             ASSERT_NE(ToolAt<TAxisScrollTool>(chart, 1), nullptr);
             EXPECT_EQ(ToolAt<TAxisScrollTool>(chart, 1)->Axis(), chart.BottomAxis());
             ExpectMiddleHalf(chart, *chart.LeftAxis());
             ExpectMiddleHalf(chart, *chart.BottomAxis());
         }},
        {"TAxisScrollBarTool", 2, 2, 500, false,
         [](TChart& chart) {
             // The row's Points value covers only the first series, so the class and size of the
             // second are checked here.
             EXPECT_EQ(chart.GetSeries(1)->ClassType().Name(), "TLineSeries");
             EXPECT_EQ(Line(chart, 1).PointCount(), 500);
             EXPECT_EQ(ToolAt<TAxisScrollBarTool>(chart, 0)->Axis(), chart.LeftAxis());
             ASSERT_NE(ToolAt<TAxisScrollBarTool>(chart, 1), nullptr);
             EXPECT_EQ(ToolAt<TAxisScrollBarTool>(chart, 1)->Axis(), chart.BottomAxis());
             ExpectMiddleHalf(chart, *chart.LeftAxis());
             ExpectMiddleHalf(chart, *chart.BottomAxis());
         }},
        {"TAxisBreaksTool", 1, 1, -1, false,
         [](TChart& chart) {
             auto* breaks = ToolAt<TAxisBreaksTool>(chart, 0);
             EXPECT_EQ(breaks->Axis(), chart.BottomAxis());
             EXPECT_EQ(breaks->Pen().Width(), 1);
             EXPECT_EQ(breaks->Pen().Color(), clBlack);
             const TDuvGradient* gradient = breaks->Brush().PeekGradient();
             ASSERT_NE(gradient, nullptr);
             EXPECT_TRUE(gradient->Visible());
             EXPECT_EQ(static_cast<std::uint32_t>(gradient->EndColor()), 0xFF000011u);
             EXPECT_EQ(breaks->GapSize(), 100);
             // Break(0) is read next, so the list must hold its one entry first.
             ASSERT_EQ(breaks->Breaks()->Count(), 1);
             const TAxisBreak* gap = breaks->Breaks()->Break(0);
             EXPECT_EQ(gap->StartValue(), 5);
             EXPECT_EQ(gap->EndValue(), 20);
             EXPECT_EQ(gap->AxisBreakStyle(), tabSmallZigZag);
         }},
    };
    for (const TDemoCase& demo : cases) {
        SCOPED_TRACE(demo.ToolClass);
        // Seeding before each Select gives every demo the same random numbers whatever the rows
        // before it used up, so adding or moving a row does not change the others.
        SetRandSeed(3);
        TChart* chart = Select(demo.ToolClass);
        // In the test body a failed ASSERT ends the whole test, unlike one inside a row's Check.
        ASSERT_NE(chart, nullptr);
        // This must come before the next line, which uses tool 0 without a check of its own.
        ASSERT_NE(ToolAt<TDuvCustomTool>(*chart, 0), nullptr);
        EXPECT_EQ(chart->Tools()->GetTool(0)->ClassType().Name(), demo.ToolClass);
        EXPECT_EQ(chart->Tools()->Count(), demo.Tools);
        EXPECT_EQ(chart->CountSeries(), demo.Series);
        if (demo.Points >= 0) {
            EXPECT_EQ(chart->GetSeries(0)->PointCount(), demo.Points);
        }
        EXPECT_EQ(chart->View3D(), demo.View3D);
        demo.Check(*chart);
    }
}

TEST_F(AxisToolDemos, CursorScope)
{
    TChart* chart = Select("TCursorTool");
    ASSERT_NE(chart, nullptr);
    // The cast doubles as the check of the class: any other tool gives null and fails the ASSERT
    // below.
    auto* cursor = dynamic_cast<TCursorTool*>(chart->Tools()->GetTool(0));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->ScopeSize(), 20);
    EXPECT_EQ(cursor->Style(), cssScope);
}

// The annotation demo has no title at all.
TEST_F(AxisToolDemos, AnnotationDemoHasAnEmptyTitle)
{
    TChart* chart = Select("TAnnotationTool");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Title()->Lines().Text(), "");
}

// The rotate demo's "Outline" box sits at Left 4 and shows or hides the rotate tool's pen.
TEST_F(AxisToolDemos, RotateOutlineBoxShowsAndHidesThePen)
{
    TChart* chart = Select("TRotateTool");
    ASSERT_NE(chart, nullptr);
    auto* rotate = ToolAt<TRotateTool>(*chart, 0);
    // Without a name, findChild returns the first check box it finds below the panel. A second box
    // in this demo would make it unclear which one is tested.
    auto* box = gallery->PanelDemos->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->accessibleName(), "Outline");
    EXPECT_EQ(box->x(), 4);
    // The box carries its tool as its tag, which ties the click to this pen.
    EXPECT_EQ(TToolDemosBase::TagOf(box), rotate);
    // Box and pen must agree at the start, both off, or the first click would hide the pen instead
    // of showing it.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(rotate->Pen().Visible());
    // mouseClick aims at the widget's centre by default, and a check box reacts only on its
    // indicator and label. A point near the left edge hits it however wide the box is.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_TRUE(rotate->Pen().Visible());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_FALSE(rotate->Pen().Visible());
}

// The random colours and positions come from the program's one generator: the same seed builds
// the same demo, another seed another one.
TEST_F(AxisToolDemos, RandomSettingsFollowTheSeed)
{
    // What one seed produced. The defaulted comparison goes through both vectors element by
    // element, with exact equality for the doubles.
    struct TDrawn {
        std::vector<double> Values;
        std::vector<TColor> Colors;
        bool operator==(const TDrawn&) const = default;
    };
    // Builds the three demos with random settings and collects 8 values (2 lines, 3 bands with two
    // ends each) and 7 colours (2 lines, 3 bands, 2 grid bands). The numbers are copied out before
    // the next Select, so no earlier chart is needed afterwards.
    auto draw = [&](std::uint32_t seed) {
        TDrawn drawn;
        SetRandSeed(seed);
        TChart* lines = Select("TColorLineTool");
        for (int i = 0; i < 2; ++i) {
            drawn.Values.push_back(ToolAt<TColorLineTool>(*lines, i)->Value());
            drawn.Colors.push_back(ToolAt<TColorLineTool>(*lines, i)->Pen().Color());
        }
        // Seeding again makes this demo independent of how many random numbers the previous one
        // drew.
        SetRandSeed(seed);
        TChart* bands = Select("TColorBandTool");
        for (int i = 0; i < 3; ++i) {
            drawn.Values.push_back(ToolAt<TColorBandTool>(*bands, i)->StartValue());
            drawn.Values.push_back(ToolAt<TColorBandTool>(*bands, i)->EndValue());
            drawn.Colors.push_back(ToolAt<TColorBandTool>(*bands, i)->Color());
        }
        SetRandSeed(seed);
        TChart* grid = Select("TGridBandTool");
        drawn.Colors.push_back(ToolAt<TGridBandTool>(*grid, 0)->Band1()->Color());
        drawn.Colors.push_back(ToolAt<TGridBandTool>(*grid, 0)->Band2()->Color());
        return drawn;
    };
    const TDrawn first = draw(11);
    // The second run with seed 11 starts from a gallery already used, so it also shows that
    // nothing left over from the first run affects the result.
    EXPECT_EQ(draw(11), first);
    // One differing value or colour among the 15 is enough to pass.
    EXPECT_NE(draw(12), first);
}

}  // namespace
