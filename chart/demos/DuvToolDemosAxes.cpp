// The demos of the cursor, marks, line, band and axis tools.
#include <cmath>

#include "chart/demos/DuvToolsGalleryDemos.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/ChartSeriesCopy.h"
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

// Returns the first series as a TCustomSeries for the demos that need its line pen or pointer,
// which they reach through this type. The cast is unchecked and the index is not tested, so the
// chart must already hold a series and its class must derive from TCustomSeries.
TCustomSeries& FirstLine(TChart& chart) { return *static_cast<TCustomSeries*>(chart.GetSeries(0)); }

// The axis shows the middle half of its data: 50 % of the range, starting at 25 %.
void ShowMiddleHalf(TChart& chart, TChartAxis& axis)
{
    // The second argument picks the end: true gives the lowest value on the axis, false the
    // highest. With data from 0 to 200 the range is 200 and the axis is set to 50..150. The limits
    // are computed once from the data present now, so a caller that fills or adds series must do
    // so before calling this.
    const double lowest = chart.CalcMinMax(&axis, true, axis.Horizontal());
    const double highest = chart.CalcMinMax(&axis, false, axis.Horizontal());
    const double range = highest - lowest;
    axis.SetMinMax(lowest + 0.25 * range, lowest + 0.75 * range);
}

}  // namespace

// Appends one row for each tool. A row holds the tool's class name, its description, a further
// string that is empty here, and a set-up handler that runs later with the gallery, the demo chart
// and the tool. The handlers downcast the tool with static_cast, which checks nothing, so the
// class in the first field and the class in the cast must change together. A demo that needs a
// second tool adds it to the same chart through AddDemoTool.
void AddAxisAndCursorToolDemos(std::vector<TToolDemoRow>& rows)
{
    rows.push_back({"TClipSeriesTool", "Drag chart to scroll Series\nthat does not display outside axes", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        chart.SetView3D(false);
                        chart.SetAllowPanning(pmBoth);
                        // Panning goes to the left button and zoom is switched off, so a left drag
                        // has one meaning here: it scrolls the series.
                        chart.SetScrollMouseButton(mbLeft);
                        chart.Zoom().SetAllow(false);
                        // The axes take just part of the chart, 20 to 80 vertically and 25 to 70
                        // horizontally. That leaves empty space on all sides, where a scrolled
                        // series would show if it were not clipped to its axes.
                        chart.LeftAxis()->SetStartPosition(20);
                        chart.LeftAxis()->SetEndPosition(80);
                        chart.BottomAxis()->SetStartPosition(25);
                        chart.BottomAxis()->SetEndPosition(70);
                        static_cast<TClipSeriesTool&>(tool).SetSeries(chart.GetSeries(0));
                    }});

    rows.push_back({"TCursorTool", "Click and drag cursor lines", "", [](TToolDemos&, TChart&, TDuvCustomTool& tool) {
                        auto& cursor = static_cast<TCursorTool&>(tool);
                        // The scope size belongs to the scope style chosen on the next line, so
                        // the two settings go together.
                        cursor.SetScopeSize(20);
                        cursor.SetStyle(cssScope);
                    }});

    rows.push_back({"TAnnotationTool", "", "", [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        static_cast<TAnnotationTool&>(tool).SetText("This is an Annotation tool");
                        // The second annotation is placed explicitly at 150, 80, while the first
                        // keeps the position it was created with. Its larger font and its gradient
                        // also set it apart from the plain one.
                        auto& another = AddDemoTool<TAnnotationTool>(chart);
                        another.SetText(DemoText("Another Annotation\nmulti-line"));
                        another.SetLeft(150);
                        another.SetTop(80);
                        another.Shape().Font()->SetSize(18);
                        another.Shape().GetGradient()->SetVisible(true);
                    }});

    rows.push_back({"TRotateTool", "Click and drag to rotate", "",
                    [](TToolDemos& demos, TChart& chart, TDuvCustomTool& tool) {
                        auto& rotate = static_cast<TRotateTool&>(tool);
                        rotate.SetInertia(75);
                        // Perspective needs a 3D view that is not orthogonal, so both switches are
                        // set along with the perspective amount. Dropping either one would leave
                        // the value of 100 without visible effect.
                        chart.SetView3D(true);
                        chart.View3DOptions().SetOrthogonal(false);
                        chart.View3DOptions().SetPerspective(100);
                        chart.SetChart3DPercent(75);
                        // The callback refers to the tool object itself, not to the local name, so
                        // it stays valid after this handler returns for as long as the tool
                        // exists. The tool is also passed to AddCheckBox next to the chart.
                        demos.AddCheckBox(chart, &rotate, "Outline", 4,
                                          [&rotate](bool on) { rotate.Pen().SetVisible(on); });
                    }});

    rows.push_back({"TDragMarksTool", "Click Series Marks to drag", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        TChartSeries& series = DemoFirstSeries(chart);
                        // Five points keep the marks few enough to be picked and dragged one by
                        // one, given the enlarged font set below.
                        series.FillSampleValues(5);
                        series.Marks().SetVisible(true);
                        series.Marks().Font()->SetSize(14);
                        series.Marks().Callout().Arrow().SetColor(clBlack);
                        static_cast<TDragMarksTool&>(tool).SetSeries(&series);
                        // An offset of 20 at both ends of both axes keeps the outer points away
                        // from the plot's edges, so that their marks have room.
                        for (TChartAxis* axis : {chart.LeftAxis(), chart.BottomAxis()}) {
                            axis->SetMinimumOffset(20);
                            axis->SetMaximumOffset(20);
                        }
                    }});

    rows.push_back({"TDrawLineTool", "Click and drag to draw lines", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& drawLine = static_cast<TDrawLineTool&>(tool);
                        TChartSeries& series = DemoFirstSeries(chart);
                        // The line is placed from the data's own extremes so that it falls inside
                        // the plot whatever the sample values are. With Y values from 100 to 300
                        // the middle is 200, and the line runs from (1.5, 200) down to (2.8, 150).
                        // The coordinates are axis values, not pixels.
                        const double middle = (series.MinYValue() + series.MaxYValue()) / 2;
                        // AddLine returns the new line, which is made the selected one at once, so
                        // the demo opens with a line already selected.
                        drawLine.SetSelectedLine(drawLine.Lines().AddLine(1.5, middle, 2.8, 0.75 * middle));
                    }});

    rows.push_back({"TChartImageTool", "Drag chart to scroll axes and image", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& image = static_cast<TChartImageTool&>(tool);
                        chart.SetView3D(false);
                        // FirstLine is used instead of DemoFirstSeries because the line pen set
                        // below is reached through TCustomSeries.
                        TCustomSeries& series = FirstLine(chart);
                        series.SetSeriesColor(clGreen);
                        series.LinePen().SetWidth(4);
                        // Panning and zooming are both left on here, unlike in the clip demo,
                        // which turns zoom off.
                        chart.SetAllowPanning(pmBoth);
                        chart.Zoom().SetAllow(true);
                        chart.Zoom().GetBrush()->SetStyle(bsSolid);
                        // The image is tied to the series, which is how it moves along when the
                        // axes are scrolled.
                        image.SetSeries(&series);
                        image.Pen().SetVisible(true);
                        // The texture is the pattern editor's own, shared by its unit: the
                        // form itself is not needed to reach it.
                        image.Picture()->SetGraphic(&ImageFire());
                    }});

    rows.push_back({"TNearestTool", "Move the mouse over Series points", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& nearest = static_cast<TNearestTool&>(tool);
                        TCustomSeries& series = FirstLine(chart);
                        // Eight points leave clear gaps between neighbours, so it is easy to see
                        // the nearest one change as the mouse moves.
                        series.FillSampleValues(8);
                        series.Pointer().SetVisible(true);
                        // This is a reference to the pointer's own shadow, so the settings below
                        // act on the series directly. The shadow is a mid grey, offset by 8
                        // horizontally and 4 vertically, and is made visible last, once it is
                        // complete.
                        TDuvShadow& shadow = *series.Pointer().GetShadow();
                        shadow.SetColor(0x808080);
                        shadow.SetHorizSize(8);
                        shadow.SetVertSize(4);
                        shadow.SetVisible(true);
                        nearest.SetSeries(&series);
                        nearest.Pen().SetColor(clBlue);
                        nearest.Pen().SetWidth(2);
                    }});

    rows.push_back({"TMarksTipTool", "Move mouse over Series points to display hints", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& tip = static_cast<TMarksTipTool&>(tool);
                        TCustomSeries& series = FirstLine(chart);
                        series.FillSampleValues(5);
                        series.Pointer().SetVisible(true);
                        tip.SetSeries(&series);
                        // Hints follow mouse movement instead of waiting for a click, which
                        // matches the description shown for this demo.
                        tip.SetMouseAction(mtmMove);
                        series.SetCursor(crHandPoint);
                        // The extra 20 at each end of the bottom axis moves the first and last
                        // points in from the edge, where they are easier to hit with the mouse.
                        chart.BottomAxis()->SetMinimumOffset(20);
                        chart.BottomAxis()->SetMaximumOffset(20);
                    }});

    rows.push_back({"TColorLineTool", "Several Color lines displayed\nat random positions", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        TChartSeries& series = DemoFirstSeries(chart);
                        // Both values are read once and shared by the two lines, so both are
                        // placed within the same data range.
                        const double lowest = series.MinYValue(), range = series.MaxYValue() - lowest;
                        auto& first = static_cast<TColorLineTool&>(tool);
                        auto& second = AddDemoTool<TColorLineTool>(chart);
                        // The loop takes pointers because an initializer list cannot hold
                        // references. The second tool has to be added before this point so that
                        // both get the same treatment.
                        for (TColorLineTool* line : {&first, &second}) {
                            line->SetAxis(chart.LeftAxis());
                            // Random() gives a fraction of the range, which keeps the line between
                            // the lowest and the highest value. With a lowest value of 100, a
                            // range of 200 and a fraction of 0.25, the line lies at 150.
                            line->SetValue(lowest + Random() * range);
                            line->Pen().SetColor(TToolDemos::RandomColor());
                            line->Pen().SetWidth(2);
                        }
                        // The two lines show the two kinds of label: a fixed text on the first,
                        // the line's own value on the second.
                        first.GetAnnotation()->SetText("Text");
                        second.SetAnnotationValue(true);
                    }});

    rows.push_back({"TColorBandTool", "Color bands to fill axes background", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        chart.SetView3D(false);
                        TChartSeries& series = DemoFirstSeries(chart);
                        const double lowest = series.MinYValue();
                        // Random takes a whole number here, so a fifth of the range is rounded to
                        // the nearest integer first. A range of 103 gives 20.6 and so 21.
                        const int fifth = static_cast<int>(std::nearbyint((series.MaxYValue() - lowest) / 5));
                        for (int i = 0; i < 3; ++i) {
                            // The first pass uses the tool the gallery supplied and the later two
                            // add their own, so the chart ends up with three bands. Adding a tool
                            // on the first pass as well would leave the supplied one without an
                            // axis or values.
                            auto& band =
                                i == 0 ? static_cast<TColorBandTool&>(tool) : AddDemoTool<TColorBandTool>(chart);
                            band.SetAxis(chart.LeftAxis());
                            // The start lies within the first fifth above the lowest value and the
                            // end less than a fifth beyond the start. With a lowest value of 100
                            // and a fifth of 40, a band starts between 100 and 139 and ends at 178
                            // at the latest. The three bands are drawn independently, so they may
                            // overlap.
                            const double start = lowest + Random(fifth);
                            band.SetStartValue(start);
                            band.SetEndValue(start + Random(fifth));
                            band.SetColor(TToolDemos::RandomColor());
                            band.SetResizeStart(true);
                            band.SetResizeEnd(true);
                        }
                    }});

    rows.push_back({"TGridBandTool", "Two bands fill axes grid lines space", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& bands = static_cast<TGridBandTool&>(tool);
                        // The bands lie between the grid lines of one axis, so the tool must be
                        // told which. The two colours are random and chosen separately, so they
                        // differ from one run to the next.
                        bands.SetAxis(chart.LeftAxis());
                        bands.Band1()->SetColor(TToolDemos::RandomColor());
                        bands.Band2()->SetColor(TToolDemos::RandomColor());
                    }});

    rows.push_back({"TAxisArrowTool", "Click axes arrow to scroll", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& arrow = static_cast<TAxisArrowTool&>(tool);
                        chart.SetView3D(false);
                        arrow.SetHeadWidth(30);
                        arrow.SetLength(60);
                        arrow.SetAxis(chart.BottomAxis());
                        // The literal is unsigned so that the OR with the colour is carried out on
                        // unsigned bits, and the result is converted to TColor afterwards.
                        arrow.Brush().SetBackColor(static_cast<TColor>(0x80000000u | clRed));
                    }});

    rows.push_back({"TAxisScrollTool", "Drag axes to scroll", "", [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        chart.SetView3D(false);
                        // A scroll tool serves a single axis, so the supplied one takes the left
                        // axis and a second is added for the bottom axis.
                        static_cast<TAxisScrollTool&>(tool).SetAxis(chart.LeftAxis());
                        AddDemoTool<TAxisScrollTool>(chart).SetAxis(chart.BottomAxis());
                        // With just the middle half in view there is a quarter of the data hidden
                        // on either side, so both axes have somewhere to scroll to in both
                        // directions.
                        ShowMiddleHalf(chart, *chart.LeftAxis());
                        ShowMiddleHalf(chart, *chart.BottomAxis());
                    }});

    rows.push_back({"TAxisScrollBarTool", "Drag scrollbar to scroll axes", "",
                    [](TToolDemos& demos, TChart& chart, TDuvCustomTool& tool) {
                        chart.SetView3D(false);
                        // The additional series is created before the loop so that it is filled
                        // together with the one already in the chart.
                        CreateChartSeries(demos.Owner(), &chart, TLineSeries::StaticClass(), nullptr);
                        for (int i = 0; i < chart.CountSeries(); ++i)
                            static_cast<TChartSeries*>(chart.GetSeries(i))->FillSampleValues(500);
                        static_cast<TAxisScrollBarTool&>(tool).SetAxis(chart.LeftAxis());
                        AddDemoTool<TAxisScrollBarTool>(chart).SetAxis(chart.BottomAxis());
                        // This has to come after the filling above, because the limits are taken
                        // from the data as it stands. Computed earlier, they would describe the
                        // previous values.
                        ShowMiddleHalf(chart, *chart.LeftAxis());
                        ShowMiddleHalf(chart, *chart.BottomAxis());
                    }});

    rows.push_back({"TAxisBreaksTool", "Draws breaks in the axes", "",
                    [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& breaks = static_cast<TAxisBreaksTool&>(tool);
                        chart.SetView3D(false);
                        breaks.SetAxis(chart.BottomAxis());
                        breaks.Pen().SetWidth(1);
                        breaks.Pen().SetColor(clBlack);
                        // A reference to the brush's own gradient, so the changes below reach the
                        // tool without being set back.
                        TDuvGradient& gradient = *breaks.Brush().GetGradient();
                        gradient.SetVisible(true);
                        gradient.SetEndColor(static_cast<TColor>(0xFF000011u));
                        breaks.SetGapSize(100);
                        // The break covers the bottom axis from 5 to 20, given in axis values.
                        // AddBreak returns the new break, so its style is set on this break and
                        // not on the tool.
                        breaks.Breaks()->AddBreak(5, 20)->SetAxisBreakStyle(tabSmallZigZag);
                    }});
}
