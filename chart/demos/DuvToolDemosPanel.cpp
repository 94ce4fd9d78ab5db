// The demos of the tools that draw over or around the whole chart: boxes, light, frames, banners,
// fades, full screen and the tools that rearrange the chart's data.
#include "chart/demos/DuvToolsGalleryDemos.h"

#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series-ext/DuvLegendPalette.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvTransposeTool.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvBannerTool.h"
#include "chart/tools/DuvFaderTool.h"
#include "chart/tools/DuvFrameTool.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvLighting.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/DuvText3D.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsClip.h"
#include "chart/tools/DuvTransposeSeries.h"
#include "platform/core/Colors.h"

namespace {

// Adds a rotate tool through the chart's own tool list. Most callers ignore the result;
// SetUpText3D casts it to TRotateTool to set its inertia.
TDuvCustomTool* AddRotateTool(TChart& chart) { return chart.Tools()->CreateTool(TRotateTool::StaticClass()); }

void SetUpRectangle(TToolDemos&, TChart&, TDuvCustomTool& tool)
{
    auto& box = static_cast<TRectangleTool&>(tool);
    box.SetAutoSize(true);
    // The separator breaks the text into two lines. No width or height is given, because automatic
    // sizing is on and the box takes its size from the text.
    box.SetText("Drag and" + LibraryLineSeparator + "resize me ");
    box.Shape().SetColor(clRed);
    box.Shape().Font()->SetSize(16);
    box.Shape().SetTransparency(30);
    box.SetLeft(80);
    box.SetTop(90);
}

void SetUpAntiAlias(TToolDemos&, TChart& chart, TDuvCustomTool&)
{
    // The cast relies on this demo's row, which names TAreaSeries. The tool itself needs no
    // settings, so its parameter is unnamed.
    auto& area = static_cast<TAreaSeries&>(*chart.GetSeries(0));
    area.SetSeriesColor(0xFF00FF);
    area.AreaLinesPen().SetVisible(false);
}

void SetUpLight(TToolDemos&, TChart& chart, TDuvCustomTool& tool)
{
    auto& light = static_cast<TLightTool&>(tool);
    TToolDemosBase::SetDemoView3D(chart);
    light.SetFollowMouse(true);
    light.SetStyle(lsSpotLight);
    AddRotateTool(chart);
}

// Shows a surface whose data is transposed by a button. The series is assigned to the tool before
// the button is added, so a click has data to work on. The callback keeps a reference to the tool,
// which must live as long as the button can be clicked.
void SetUpGridTranspose(TToolDemos& demos, TChart& chart, TDuvCustomTool& tool)
{
    auto& transpose = static_cast<TGridTransposeTool&>(tool);
    auto& surface = static_cast<TSurfaceSeries&>(*chart.GetSeries(0));
    surface.SetHideCells(true);
    transpose.SetSeries(&surface);
    TToolDemosBase::SetDemoView3D(chart);
    chart.DepthAxis()->SetVisible(true);
    AddRotateTool(chart);
    demos.AddButton(chart, &tool, "&Transpose !", [&transpose] { transpose.Transpose(); });
}

void SetUpLegendScrollBar(TToolDemos&, TChart& chart, TDuvCustomTool& tool)
{
    auto& bar = static_cast<TLegendScrollBar&>(tool);
    chart.GetSeries(0)->FillSampleValues(50);
    chart.Legend()->SetVisible(true);
    bar.Gradient()->SetVisible(true);
    // A reference to the thumb's own gradient, separate from the gradient of the bar set just
    // above.
    TDuvGradient& thumb = *bar.Thumb()->GetGradient();
    thumb.SetVisible(true);
    thumb.SetStartColor(clRed);
    thumb.SetEndColor(clGreen);
}

void SetUpFrame(TToolDemos&, TChart&, TDuvCustomTool& tool)
{
    auto& frame = static_cast<TFrameTool&>(tool);
    frame.SetResizeChart(true);
    frame.SetSize(30);
}

void SetUpLegendPalette(TToolDemos&, TChart& chart, TDuvCustomTool& tool)
{
    auto& palette = static_cast<TLegendPaletteTool&>(tool);
    // The row creates a TIsoSurfaceSeries, and this cast is valid because that class is a kind of
    // TSurfaceSeries. A row with an unrelated series class would break it without a compile error.
    auto& surface = static_cast<TSurfaceSeries&>(*chart.GetSeries(0));
    TToolDemosBase::SetDemoView3D(chart);
    chart.SetMarginLeft(20);
    surface.SetHideCells(true);
    surface.SetPaletteStyle(psRainbow);
    surface.FillSampleValues(20);
    // The chart's colour is taken as it is now, so the palette blends in; a later change of the
    // chart's colour is not followed.
    palette.SetColor(chart.Color());
    palette.Gradient()->SetVisible(true);
    palette.Shadow()->SetVisible(true);
    palette.Shadow()->SetSize(5);
    palette.SetSeries(&surface);
    palette.SetTop(100);
    palette.SetSmooth(true);
    for (TChartAxis* axis : {palette.PaletteChart().LeftAxis(), palette.PaletteChart().RightAxis()}) {
        // The units are switched to pixels, so the -2 below means two pixels and not two percent,
        // although the setter's name says percent.
        axis->SetPositionUnits(muPixels);
        axis->SetPositionPercent(-2);
    }
}

void SetUpTransposeSeries(TToolDemos& demos, TChart& chart, TDuvCustomTool& tool)
{
    auto& transpose = static_cast<TTransposeSeriesTool&>(tool);
    chart.SetChart3DPercent(75);
    // A second bar series is added so that there is a table of series by points to swap. The
    // transpose button works on both.
    CreateChartSeries(demos.Owner(), &chart, TBarSeries::StaticClass())->FillSampleValues(0);
    static_cast<TBarSeries&>(*chart.GetSeries(0)).SetMultiBar(mbNone);
    demos.AddButton(chart, &tool, "&Transpose !", [&transpose] { transpose.Transpose(); });
}

void SetUpBanner(TToolDemos&, TChart& chart, TDuvCustomTool& tool)
{
    chart.GetSeries(0)->SetSeriesColor(0xC0C0C0);
    static_cast<TBannerTool&>(tool).SetText("Scrolling text");
    // The supplied banner scrolls; this second one blinks in place. Scrolling is turned off for it
    // explicitly and it is moved to the bottom left, clear of the first.
    auto& blinking = static_cast<TBannerTool&>(*chart.Tools()->CreateTool(TBannerTool::StaticClass()));
    blinking.SetText("Blinking Text");
    blinking.SetBlink(true);
    blinking.SetScroll(false);
    blinking.SetBlinkDelayOff(300);
    blinking.SetPosition(ppLeftBottom);
}

// The button's handler needs the button's pointer before AddButton has returned it. A shared slot
// solves this: the handler copies the shared pointer, the slot is filled by the assignment, and it
// outlives this function because the handler still holds it.
void SetUpFullScreen(TToolDemos& demos, TChart& chart, TDuvCustomTool& tool)
{
    // The button lives in the chart's window, so it goes to full screen with the chart: hidden
    // there, it does not cover the maximized chart.
    auto button = std::make_shared<QPushButton*>(nullptr);
    *button = demos.AddButton(chart, &tool, "&Full Screen !", [&chart, &tool, button] {
        tool.SetActive(true);
        chart.Title()->Lines().SetText("Press ESC key or Alt + F4 to reset");
        (*button)->hide();
    });
}

// The demo's text at its full size is wider than the gallery's demo chart: it is made smaller
// until its outline ends inside the chart, a little short of its edge.
void FitTextToChart(TText3DTool& text, const TChart& chart)
{
    constexpr int kEdgeRoom = 10;
    // Position, text, style and size must already be set on the tool, since the measuring below
    // depends on all of them.
    const int x = RndToInt(text.Position()->X()), y = RndToInt(text.Position()->Y());
    const int room = chart.Width() - x - kEdgeRoom;
    TDuvFont& font = *text.Font();
    // Each pass measures the outline and scales the size by room over width, then measures again
    // because glyph widths do not scale exactly. With a room of 380 and a text 500 wide at size
    // 36, the next size is 36 * 380 / 500 = 27. Integer division rounds down, so the size shrinks
    // on every pass that does not fit, and the loop ends at 8 at the latest. Size 8 is accepted
    // without measuring.
    while (font.Size() > 8) {
        int right = x;
        for (const TPointArray& polygon : RecordTextOutline(font, text.Text(), x, y, text.Angle()))
            for (const TPoint& p : polygon) right = std::max(right, p.X);
        if (right - x <= room) return;
        font.SetSize(std::max(8, font.Size() * room / (right - x)));
    }
}

void SetUpText3D(TToolDemos&, TChart& chart, TDuvCustomTool& tool)
{
    auto& text = static_cast<TText3DTool&>(tool);
    text.SetText("Text with 3D Font");
    text.Font()->SetStyle(TFontStyles{fsBold});
    text.Font()->SetSize(36);
    text.Font()->GetOutLine()->SetColor(clGreen);
    // Called after the bold style and the size of 36 are set, because it measures the text with
    // them and may reduce the size.
    FitTextToChart(text, chart);
    static_cast<TRotateTool&>(*AddRotateTool(chart)).SetInertia(75);
    // The wheel is taken away from panning and from the zoom settings, which leaves the chart's
    // own wheel zoom set below as its one use.
    chart.Panning().SetMouseWheel(pmwNone);
    chart.Zoom().SetMouseWheel(pmwNone);
    chart.SetZoomWheel(pmwNormal);
    TToolDemosBase::SetDemoView3D(chart);
}

void SetUpMagnify(TToolDemos&, TChart& chart, TDuvCustomTool& tool)
{
    auto& magnify = static_cast<TMagnifyTool&>(tool);
    magnify.SetWidth(100);
    magnify.SetHeight(100);
    // At its corner the glass hid the demo's title. It goes over the middle of the line instead,
    // in percent so it stays there whatever size the demo is given: the chart's plot takes
    // about the part between these fractions of the demo.
    constexpr double kPlotLeft = 0.12, kPlotRight = 0.97, kPlotTop = 0.12, kPlotBottom = 0.88;
    // Both are fractions of the plot, from left to right and from bottom to top. The middle stays
    // in force when the chart has no suitable series, fewer than two points or a flat line.
    double along = 0.5, up = 0.5;
    if (auto* series = chart.CountSeries() > 0 ? dynamic_cast<TChartSeries*>(chart.GetSeries(0)) : nullptr) {
        TChartValueList& values = *series->YValues();
        const int n = values.Count();
        const double low = values.GetMinimum(), high = values.GetMaximum();
        if (n > 1 && high > low) {
            // The middle point's place along the line: n points have n - 1 gaps, so with 8 points
            // index 4 lies at 4/7, about 0.57. The tests above keep both divisors from being zero.
            // For a value of 30 between 10 and 50, up is 0.5.
            along = static_cast<double>(n / 2) / (n - 1);
            up = (values.GetValueAt(n / 2) - low) / (high - low);
        }
    }
    // At least 1, because both are used as divisors and a chart may not have its size yet.
    const int width = std::max(1, chart.Width()), height = std::max(1, chart.Height());
    // The fraction is mapped into the plot and half the glass, 50 of its 100 pixels, is subtracted
    // to centre it. At a width of 400 and along 0.5, x is 0.12 + 0.425 - 0.125 = 0.42, so the left
    // becomes 42 percent. Vertically the fraction is reversed, since screen coordinates grow
    // downwards.
    const double x = kPlotLeft + along * (kPlotRight - kPlotLeft) - 50.0 / width;
    const double y = kPlotTop + (1 - up) * (kPlotBottom - kPlotTop) - 50.0 / height;
    magnify.SetPositionUnits(muPercent);
    // The upper limits leave out the glass's own size, so its far edge stays within the plot too.
    // At a height of 250 and up 0.75, y is 0.11, which is raised to 0.12, and the top becomes 12
    // percent.
    magnify.SetLeft(static_cast<int>(std::lround(100 * std::clamp(x, kPlotLeft, kPlotRight - 100.0 / width))));
    magnify.SetTop(static_cast<int>(std::lround(100 * std::clamp(y, kPlotTop, kPlotBottom - 100.0 / height))));
}

void SetUpFader(TToolDemos& demos, TChart& chart, TDuvCustomTool& tool)
{
    auto& fader = static_cast<TFaderTool&>(tool);
    // With a shadow the chart stands on its parent, whose colour is what shows around it.
    TColor color = chart.Color();
    // The parent's colour is taken just when there is a window and it reports a real background
    // colour; otherwise the chart's own colour stays.
    if (chart.Shadow().Visible() && chart.Window() && chart.Window()->ParentBackground() != clNone)
        color = chart.Window()->ParentBackground();
    fader.SetColor(color);
    fader.SetSpeed(2);
    fader.SetInitialDelay(750);
    demos.AddButton(chart, &tool, "&Fade !", [&fader] { fader.Start(); });
}

}  // namespace

// Appends the rows of this group, each pointing to a named set-up function above with the common
// signature. Where a function casts the first series to a specific class, the third field must
// name that class or one derived from it, because the casts are unchecked. SetUpMagnify is the
// exception: it tests its series with dynamic_cast and has a fallback.
void AddPanelToolDemos(std::vector<TToolDemoRow>& rows)
{
    rows.push_back({"TRectangleTool", "Annotations that can be\ndragged and resized", "", SetUpRectangle});
    rows.push_back({"TAntiAliasTool", "Smooth line edges", "TAreaSeries", SetUpAntiAlias});
    rows.push_back({"TLightTool", "2D Lighting", "TIsoSurfaceSeries", SetUpLight});
    rows.push_back({"TGridTransposeTool", "Swaps 3D Series data, rows by columns", "TSurfaceSeries", SetUpGridTranspose});
    rows.push_back({"TLegendScrollBar", "Displays scrollbar at Legend", "", SetUpLegendScrollBar});
    rows.push_back({"TFrameTool", "Displays a frame around Chart", "", SetUpFrame});
    rows.push_back({"TLegendPaletteTool", "Displays legend of Series color palettes", "TIsoSurfaceSeries",
                    SetUpLegendPalette});
    rows.push_back({"TTransposeSeriesTool", "Swaps rows by columns", "TBarSeries", SetUpTransposeSeries});
    rows.push_back({"TBannerTool", "Text scrolling and blinking", "", SetUpBanner});
    rows.push_back({"TFullScreenTool", "Maximizes a Chart to full desktop size", "", SetUpFullScreen});
    rows.push_back({"TText3DTool", "Adds 3D text annotations", "", SetUpText3D});
    rows.push_back({"TMagnifyTool", "Magnify a Chart portion under the mouse", "", SetUpMagnify});
    rows.push_back({"TFaderTool", "Fade in/out a Chart", "", SetUpFader});
}
