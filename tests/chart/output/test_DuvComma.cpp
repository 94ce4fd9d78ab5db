// The chart toolbar's model: layout, enabled states, labels and the drag steps of its modes on
// real charts (a pie chart and a bar chart), driven through the charts' own mouse entries.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/DuvViewAngles.h"
#include "chart/engine/support_EditorServices.h"
#include "chart/output/DuvComma.h"
#include "chart/output/support_DuvStoreTest.h"
#include "chart/output/support_FullRotationCanvas.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"

namespace {

// Draws the panel once into a scratch image, so its layout is in place.
void PaintOnce(TCustomDuvPanel& panel)
{
    // The scratch image has the panel's own size. The picture is thrown away; what counts is the
    // side effect, since geometry such as a pie's circle is only worked out while drawing and
    // later tests read it to aim the mouse.
    QImage image(panel.Width(), panel.Height(), QImage::Format_RGB32);
    QPainter painter(&image);
    panel.DrawToCanvas(&painter, panel.GetPanelRect());
}

// A flat pie of three slices, 30, 30 and 40, painted once so that CircleXCenter, XRadius and the
// like are already valid when a test reads them. The series is created with the chart as owner, so
// pie is a borrowed pointer and must not be deleted here.
struct PieChart {
    PieChart()
    {
        chart.SetBounds(0, 0, 400, 300);
        pie = new TPieSeries(&chart);
        pie->SetParentChart(&chart);
        for (double v : {30.0, 30.0, 40.0}) pie->AddYWithIndexX(v);
        // Switched to 2D before painting, so the stored circle is the flat one. Tests that want 3D
        // turn it on themselves.
        chart.SetView3D(false);
        PaintOnce(chart);
    }
    TScopedComponent<TChart> chart;
    TPieSeries* pie = nullptr;
};

// Unlike PieChart this leaves the 3D state at the chart's default, so a test that depends on it
// sets it or reads it first.
struct BarChart {
    BarChart()
    {
        chart.SetBounds(0, 0, 400, 300);
        auto* bars = new TBarSeries(&chart);
        bars->SetParentChart(&chart);
        for (double v : {3.0, 5.0, 2.0}) bars->AddYWithIndexX(v);
        PaintOnce(chart);
    }
    TScopedComponent<TChart> chart;
};

// A plain panel with a gradient, neither chart nor axis panel.
class TPlainPanel : public TCustomDuvPanelExtended {
public:
    TPlainPanel() : TCustomDuvPanelExtended(nullptr) { SetBounds(0, 0, 300, 200); }
};

// A whole drag with a single move step, so the bar sees the full distance from one point to the
// other at once. The same shift state goes with press, move and release. Tests that need several
// moves under one press call the mouse entries themselves.
void Drag(TCustomDuvPanel& panel, TPoint from, TPoint to, TShiftState shift = {}, TMouseButton button = mbLeft)
{
    panel.MouseDown(button, shift, from.X, from.Y);
    panel.MouseMove(shift, to.X, to.Y);
    panel.MouseUp(button, shift, to.X, to.Y);
}

// Changes the label text in place through the reference, which shows that the bar displays what
// the handler leaves behind and not its own wording.
struct LabelBracket {
    void On(TDuvCommander*, std::string& text) { text = "<" + text + ">"; }
};

// Writes into the vector that the service callbacks also fill, so one list shows the order of
// service calls and events. Heard must be set before the event can fire.
struct EditedLog {
    std::vector<std::string>* Heard = nullptr;
    void On(TDuvCommander*, TCustomChart*) { Heard->push_back("edited"); }
};

class CommanderTest : public ::testing::Test {
protected:
    void SetUp() override { storetest::StartStoreModules(); }
};

}  // namespace

TEST_F(CommanderTest, StandardBarLaysItsControlsOutInARowOrAColumn)
{
    TDuvCommander bar;
    EXPECT_EQ(bar.Width(), 400);
    EXPECT_EQ(bar.Height(), 33);
    struct Place {
        int code;
        int left, top, width, height;
    };
    // Each button takes 25 pixels plus a gap of 4: the first starts at 4, so the next control
    // starts at 4 + 25 + 4 = 33. That is a separator 2 wide, and the following button starts at 33
    // + 2 + 4 = 39. The label comes last, at 277 + 25 + 4 = 306, and has no size while its text is
    // empty.
    const Place horizontal[] = {
        {dcNormal, 4, 4, 25, 25},   {dcSeparator, 33, 2, 2, 29}, {dcRotate, 39, 4, 25, 25},
        {dcMove, 68, 4, 25, 25},    {dcZoom, 97, 4, 25, 25},     {dcDepth, 126, 4, 25, 25},
        {dc3D, 155, 4, 25, 25},     {dcSeparator, 184, 2, 2, 29}, {dcEdit, 190, 4, 25, 25},
        {dcPrint, 219, 4, 25, 25},  {dcCopy, 248, 4, 25, 25},    {dcSave, 277, 4, 25, 25},
        {dcLabel, 306, 12, 0, 0},
    };
    // Stops the test on a different count, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(bar.Controls().size(), std::size(horizontal));
    for (std::size_t i = 0; i < std::size(horizontal); ++i) {
        SCOPED_TRACE(i);
        const TCommanderControl& c = *bar.Controls()[i];
        EXPECT_EQ(c.Code, horizontal[i].code);
        // TRect only carries four numbers to compare in one go here; the last two are width and
        // height, on both sides.
        EXPECT_EQ((TRect{c.Left, c.Top, c.Width, c.Height}),
                  (TRect{horizontal[i].left, horizontal[i].top, horizontal[i].width, horizontal[i].height}));
    }
    EXPECT_EQ(bar.Button(dcSave)->Glyph, "DuvSave");
    EXPECT_EQ(bar.Button(dc3D)->Hint, "3D");
    // The mode buttons share group 1, so pressing one releases the others. 3D has a group of its
    // own and can be down together with a mode, and Print in group 0 belongs to no group.
    EXPECT_EQ(bar.Button(dcRotate)->GroupIndex, 1);
    EXPECT_EQ(bar.Button(dc3D)->GroupIndex, 2);
    EXPECT_EQ(bar.Button(dcPrint)->GroupIndex, 0);

    // Aligned to the top first, so that the change to alLeft below can only come from SetVertical.
    bar.SetAlign(alTop);
    bar.SetBounds(0, 0, 33, 400);
    bar.SetVertical(true);
    EXPECT_EQ(bar.Align(), alLeft);
    const TCommanderControl& separator = *bar.Controls()[1];
    // A separator in a column is a flat line as wide as a button, 25 by 2, and lies at the same
    // distance along the bar, 33, as in the row.
    EXPECT_EQ((TRect{separator.Left, separator.Top, separator.Width, separator.Height}), (TRect{4, 33, 25, 2}));
    EXPECT_EQ(bar.Button(dcSave)->Top, 277);
    EXPECT_EQ(bar.Button(dcSave)->Left, 4);
    bar.SetLabelText("hidden");
    EXPECT_FALSE(bar.ValueLabel()->Visible) << "a vertical bar hides the value label";
}

TEST_F(CommanderTest, EnabledStatesFollowThePanel)
{
    PieChart pie;
    TPlainPanel plain;
    struct Case {
        const char* name;
        TCustomDuvPanel* panel;
        bool rotate, edit, depth, save, print;
    };
    // The edit column tells what holds once an editor is installed; the loop combines it with
    // installed. A plain panel can be rotated, printed and have its gradient edited, but depth and
    // saving need a chart.
    const Case cases[] = {
        {"no panel", nullptr, false, false, false, false, false},
        {"a chart", &pie.chart, true, true, true, true, true},
        {"a panel that is no chart", &plain, true, true, false, false, true},
    };
    // Edit opens the chart editor or the gradient editor: without one installed it stays off.
    TTestEditorServices editor;
    // Neither callback runs in this test, as nothing is clicked. Having them installed is enough
    // to enable Edit.
    editor.Edit = [](TComponent*, TCustomChart&) {};
    editor.Gradient = [](TComponent*, TDuvGradient&) { return true; };
    for (const bool installed : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (installed ? ", editor installed" : ", no editor"));
        // Declared before the bar, so the bar is destroyed first and the services stay installed
        // for its whole life.
        std::unique_ptr<TScopedChartEditorServices> scope;
        if (installed) scope = std::make_unique<TScopedChartEditorServices>(editor);
        TDuvCommander bar;
        bar.SetPanel(c.panel);
        EXPECT_EQ(bar.Button(dcRotate)->Enabled, c.rotate);
        EXPECT_EQ(bar.Button(dcNormal)->Enabled, c.rotate);
        EXPECT_EQ(bar.Button(dcEdit)->Enabled, installed && c.edit);
        EXPECT_EQ(bar.Button(dcDepth)->Enabled, c.depth);
        EXPECT_EQ(bar.Button(dcSave)->Enabled, c.save);
        EXPECT_EQ(bar.Button(dcPrint)->Enabled, c.print);
        EXPECT_TRUE(bar.Button(dcNormal)->Down);
        // With no panel there is no 3D state to compare the button with.
        if (c.panel) {
            EXPECT_EQ(bar.Button(dc3D)->Down, c.panel->View3D());
        }
    }
}

TEST_F(CommanderTest, ModeButtonsShowTheirHints)
{
    PieChart pie;
    TPlainPanel plain;
    struct Case {
        const char* name;
        TCustomDuvPanel* panel;
        bool exploding;
        int code;
        const char* label;
    };
    const Case cases[] = {
        {"normal on a pie", &pie.chart, true, dcNormal, "Drag a Pie Slice to Explode it"},
        {"normal without exploding", &pie.chart, false, dcNormal, "Drag Left button to Zoom, Right button to Scroll"},
        {"normal on a panel", &plain, true, dcNormal, "Drag Left button to Zoom, Right button to Scroll"},
        {"rotate a chart", &pie.chart, true, dcRotate, "Drag Chart to Rotate"},
        {"rotate a panel", &plain, true, dcRotate, "Drag Panel to Rotate"},
        {"move", &pie.chart, true, dcMove, "Drag Chart to Move"},
        {"zoom", &pie.chart, true, dcZoom, "Drag Chart to Zoom"},
        {"depth", &pie.chart, true, dcDepth, "Drag Chart to resize 3D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDuvCommander bar;
        bar.SetPanel(c.panel);
        bar.EnablePieExploding = c.exploding;
        // A new bar already has Normal down, and a click on a mode button that is down releases
        // it, as the end of this test shows. Going through Rotate first makes the click on Normal
        // a real press.
        if (c.code == dcNormal) bar.ClickButton(dcRotate);
        bar.ClickButton(c.code);
        EXPECT_EQ(bar.ValueLabel()->Caption, c.label);
        EXPECT_TRUE(bar.Button(c.code)->Down);
        for (int other : {dcNormal, dcRotate, dcMove, dcZoom, dcDepth})
            if (other != c.code) {
                EXPECT_FALSE(bar.Button(other)->Down);
            }
    }
    TDuvCommander bar;
    bar.SetPanel(&pie.chart);
    LabelBracket bracket;
    // The event is an object and method pair, so bracket has to outlive the clicks that follow.
    bar.OnSetLabel = {&bracket, &LabelBracket::On};
    bar.ClickButton(dcZoom);
    EXPECT_EQ(bar.ValueLabel()->Caption, "<Drag Chart to Zoom>");
    // The second click on the same button lets it up without pressing another, so the bar can be
    // left with no mode button down.
    bar.ClickButton(dcZoom);
    EXPECT_FALSE(bar.Button(dcZoom)->Down) << "the mode buttons may all be up";
    bar.SetLabelValues(false);
    EXPECT_FALSE(bar.ValueLabel()->Visible);
}

TEST_F(CommanderTest, RotateModeTurnsTheChartByNinetyDegreesPerPanelWidth)
{
    BarChart bars;
    TChart& chart = bars.chart;
    TDuvCommander bar;
    bar.SetPanel(&chart);
    bar.ClickButton(dcRotate);
    // Starts flat, to show that the drag itself switches 3D on and that the 3D button follows.
    chart.SetView3D(false);
    TView3DOptions& view = chart.View3DOptions();
    view.SetRotation(345);
    view.SetElevation(345);
    Drag(chart, {0, 150}, {400, 150});
    EXPECT_TRUE(chart.View3D());
    EXPECT_TRUE(bar.Button(dc3D)->Down);
    EXPECT_FALSE(view.Orthogonal());
    EXPECT_DOUBLE_EQ(view.RotationValue(), NextRotationAngle(false, 90, 345));
    // The drag covers all 400 pixels of the width, which is 90 degrees: 345 + 90 = 435, one full
    // turn more than 75. The elevation stays at 345 because the pointer did not move vertically.
    EXPECT_DOUBLE_EQ(view.RotationValue(), 75);
    EXPECT_EQ(bar.ValueLabel()->Caption, "Rotation: 75\u00b0 Elevation: 345\u00b0");
    EXPECT_FALSE(chart.Zoom().Active) << "the chart's own zoom stays off";

    // Upward by the whole height: the elevation stops at 360 without full rotation.
    Drag(chart, {200, 300}, {200, 0});
    // The height of 300 also stands for 90 degrees, so 345 + 90 would give 435; the angle is held
    // at the limit instead of wrapping as the rotation does.
    EXPECT_DOUBLE_EQ(view.ElevationValue(), 360);

    struct Case {
        const char* name;
        TShiftState shift;
        TMouseButton button;
        bool rotates, moves, zooms;
    };
    // In rotate mode, Shift, Ctrl and the right button borrow the other modes for one drag.
    // Exactly one of the three values may change in each case.
    const Case cases[] = {
        {"plain drag rotates", {}, mbLeft, true, false, false},
        {"shift moves", TShiftState{ssShift}, mbLeft, false, true, false},
        {"ctrl zooms", TShiftState{ssCtrl}, mbLeft, false, false, true},
        {"right button moves", {}, mbRight, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view is not reset between cases, so each one compares with the values just before
        // its own drag. The drag goes 40 right and 40 up, which gives the horizontal steps and the
        // zoom something to work with.
        const double rotation = view.RotationValue();
        const int offset = view.HorizOffset();
        const double zoom = view.ZoomValue();
        Drag(chart, {100, 200}, {140, 160}, c.shift, c.button);
        EXPECT_EQ(view.RotationValue() != rotation, c.rotates);
        EXPECT_EQ(view.HorizOffset() != offset, c.moves);
        EXPECT_EQ(view.ZoomValue() != zoom, c.zooms);
    }
}

TEST_F(CommanderTest, ZoomAndDepthModesKeepTheirRanges)
{
    BarChart bars;
    TChart& chart = bars.chart;
    TDuvCommander bar;
    bar.SetPanel(&chart);
    TView3DOptions& view = chart.View3DOptions();

    bar.ClickButton(dcZoom);
    view.SetZoom(100);
    // One pixel out of 300 is well under one percent, so without a minimum step this drag would
    // hardly change the zoom.
    Drag(chart, {200, 150}, {200, 149});
    EXPECT_GE(view.ZoomValue(), 101) << "any upward drag zooms in by at least 1";
    // Twenty drags over the whole height push far past the lower limit, so the check below catches
    // a floor that only holds for a single drag.
    for (int i = 0; i < 20; ++i) Drag(chart, {200, 0}, {200, 300});
    EXPECT_GE(view.ZoomValue(), 1) << "a downward drag never brings the zoom below 1";
    EXPECT_EQ(bar.ValueLabel()->Caption, "Zoom: " + std::to_string(view.Zoom()) + " %");

    bar.ClickButton(dcDepth);
    chart.SetChart3DPercent(15);
    // Corner to corner is the longest drag the chart allows, enough to run into the upper limit
    // from 15.
    Drag(chart, {0, 0}, {400, 300});
    EXPECT_EQ(chart.Chart3DPercent(), 100) << "never above 100";
    chart.SetChart3DPercent(15);
    // Sent by hand and not through Drag, because the button must stay down while the pointer goes
    // out and returns to the point of the press.
    chart.MouseDown(mbLeft, {}, 100, 100);
    chart.MouseMove({}, 200, 100);
    const int deeper = chart.Chart3DPercent();
    EXPECT_GT(deeper, 15);
    chart.MouseMove({}, 100, 100);
    EXPECT_EQ(chart.Chart3DPercent(), deeper) << "back at the start (d = 0) changes nothing";
    chart.MouseUp(mbLeft, {}, 100, 100);
    // The label still shows the value of the last move that had an effect.
    EXPECT_EQ(bar.ValueLabel()->Caption, "3D: " + std::to_string(deeper) + " %");
}

TEST_F(CommanderTest, NormalModeExplodesTheGrabbedPieSlice)
{
    PieChart fixture;
    TChart& chart = fixture.chart;
    TPieSeries& pie = *fixture.pie;
    TDuvCommander bar;
    bar.SetPanel(&chart);
    // Half a radius to the right of the centre lies inside the pie. The coordinates come from the
    // painting done in the fixture.
    const int x = pie.CircleXCenter + pie.XRadius / 2, y = pie.CircleYCenter;
    const int slice = pie.PointAtScreen(x, y);
    ASSERT_NE(slice, -1);

    chart.MouseDown(mbLeft, {}, x, y);
    EXPECT_EQ(bar.GrabbedSlice(), slice);
    // The bar takes the press for itself, so the chart does not start its own zoom rectangle.
    EXPECT_FALSE(chart.Zoom().Active);
    // A tenth of the circle's width gives a partial explosion strictly between 0 and 100, while
    // the move of 2000 pixels below must end at the cap of 100.
    chart.MouseMove({}, x + pie.CircleWidth / 10, y);
    const int small = pie.ExplodedSlice.Get(slice);
    EXPECT_GT(small, 0);
    EXPECT_LT(small, 100);
    chart.MouseMove({}, x + 2000, y);
    EXPECT_EQ(pie.ExplodedSlice.Get(slice), 100);
    EXPECT_EQ(bar.ValueLabel()->Caption, "Slice: " + std::to_string(slice) + " Exploded: 100 %");
    chart.MouseUp(mbLeft, {}, x + 2000, y);
    // The release lets go of the slice; -1 means that none is held.
    EXPECT_EQ(bar.GrabbedSlice(), -1);

    // Without pie exploding the chart's own zoom takes the drag (a bar series lets it zoom).
    auto* bars = new TBarSeries(&chart);
    bars->SetParentChart(&chart);
    bars->AddYWithIndexX(1);
    bar.EnablePieExploding = false;
    chart.MouseDown(mbLeft, {}, x, y);
    // The press is at the same point as before, still in normal mode, so only EnablePieExploding
    // decides whether the bar or the chart gets it.
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_TRUE(chart.Zoom().Active);
    chart.MouseUp(mbLeft, {}, x, y);
}

TEST_F(CommanderTest, APieSpinsByTheAngleThePointerSweeps)
{
    PieChart fixture;
    TChart& chart = fixture.chart;
    TPieSeries& pie = *fixture.pie;
    TDuvCommander bar;
    bar.SetPanel(&chart);
    bar.ClickButton(dcRotate);
    chart.SetView3D(false);
    // Half the radius keeps every pointer position inside the pie, and equal distances from the
    // centre make the swept angles exact quarter turns.
    const int cx = pie.CircleXCenter, cy = pie.CircleYCenter, r = pie.XRadius / 2;
    ASSERT_EQ(pie.RotationAngle(), 0);
    // Right of the centre, then above, left, below and right again: a quarter turn each.
    chart.MouseDown(mbLeft, {}, cx + r, cy);
    // Screen y grows downward, so cy - r is above the centre and the path runs counterclockwise.
    // Angles add up in that direction, and the fourth quarter brings 270 + 90 back to 0.
    const TPoint path[] = {{cx, cy - r}, {cx - r, cy}, {cx, cy + r}, {cx + r, cy}};
    const int expected[] = {90, 180, 270, 0};
    for (int i = 0; i < 4; ++i) {
        chart.MouseMove({}, path[i].X, path[i].Y);
        EXPECT_EQ(pie.RotationAngle(), expected[i]) << "step " << i;
    }
    chart.MouseUp(mbLeft, {}, cx + r, cy);
    EXPECT_FALSE(chart.View3D()) << "a flat pie spins without switching 3D on";
}

TEST_F(CommanderTest, RotateModeOnA3DPieTurnsTheSlices)
{
    PieChart fixture;
    TChart& chart = fixture.chart;
    TDuvCommander bar;
    bar.SetPanel(&chart);
    bar.ClickButton(dcRotate);
    chart.SetView3D(true);
    Drag(chart, {0, 150}, {200, 150});
    // Half the width, 200 of 400 pixels, is 45 degrees. The turn goes into the pie's own angle,
    // while the view ends at rotation 360 without perspective.
    EXPECT_EQ(fixture.pie->RotationAngle(), 45);
    EXPECT_DOUBLE_EQ(chart.View3DOptions().RotationValue(), 360);
    EXPECT_EQ(chart.View3DOptions().Perspective(), 0);
}

TEST_F(CommanderTest, StepsThatWouldDivideByZeroDoNothing)
{
    // A chart never painted has an empty chart rectangle and circle; one of no size has no width.
    TChart chart;
    auto* pie = new TPieSeries(&chart);
    pie->SetParentChart(&chart);
    pie->AddYWithIndexX(1);
    TDuvCommander bar;
    bar.SetPanel(&chart);
    TView3DOptions& view = chart.View3DOptions();
    chart.SetView3D(false);

    bar.ClickButton(dcZoom);
    Drag(chart, {10, 10}, {10, 0});
    // The drag would zoom in if the chart rectangle had a height to divide by; instead the zoom
    // stays at 100.
    EXPECT_DOUBLE_EQ(view.ZoomValue(), 100);
    bar.ClickButton(dcDepth);
    Drag(chart, {10, 10}, {40, 40});
    EXPECT_EQ(chart.Chart3DPercent(), 15);

    bar.EnablePieExploding = false;
    // Even the panel's width and height are now 0, and these are what a rotate step divides by.
    chart.SetBounds(0, 0, 0, 0);
    bar.ClickButton(dcRotate);
    const double rotation = view.RotationValue();
    Drag(chart, {0, 0}, {30, 30});
    EXPECT_DOUBLE_EQ(view.RotationValue(), rotation);
    // The skipped step must not switch 3D on either.
    EXPECT_FALSE(chart.View3D());
}

TEST_F(CommanderTest, ButtonsReachTheInstalledServices)
{
    PieChart fixture;
    TChart& chart = fixture.chart;
    std::vector<std::string> heard;
    TTestEditorServices services;
    // Compares addresses, so the log tells whether the bar passed on its own panel and not just
    // some panel.
    services.Preview = [&](TComponent*, TCustomDuvPanel& panel) { heard.push_back(&panel == &chart ? "preview" : "?"); };
    services.Edit = [&](TComponent*, TCustomChart& edited) {
        heard.push_back(&edited == &chart ? "edit" : "?");
        // Changes the chart as a real editor might. The fixture starts flat, so the 3D button can
        // only be down afterwards if the bar reads the chart again.
        edited.SetView3D(true);
    };
    services.Save = [&](TCustomChart&) {
        heard.push_back("save");
        return std::string();
    };
    services.Execute = [&](TComponent& component) { heard.push_back("execute " + component.Name()); };
    // Installs services by reference: the Gradient callback assigned further down still takes
    // effect. The object must therefore outlive this scope.
    TScopedChartEditorServices installed(services);
    TScopedComponent<TDuvCommander> bar;
    bar.SetPanel(&chart);
    EditedLog edited{&heard};
    bar.OnEditedChart = {&edited, &EditedLog::On};

    bar.ClickButton(dcPrint);
    bar.ClickButton(dcEdit);
    EXPECT_TRUE(bar.Button(dc3D)->Down) << "the 3D button follows the edited chart";
    bar.ClickButton(dcSave);
    {
        // Linked components take over from the services: Print and Edit now run Execute on them.
        // Both are destroyed at the end of the block, after which the bar must have dropped its
        // pointers.
        TScopedComponent<TComponent> previewer(nullptr);
        previewer.SetName("Previewer1");
        TScopedComponent<TComponent> editor(nullptr);
        editor.SetName("Editor1");
        bar.SetPreviewer(&previewer);
        bar.SetChartEditor(&editor);
        bar.ClickButton(dcPrint);
        bar.ClickButton(dcEdit);
    }
    EXPECT_EQ(bar.Previewer(), nullptr);
    EXPECT_EQ(bar.ChartEditor(), nullptr);
    // The full order of events. "edited" follows only the edit through the service; running the
    // linked Editor1 does not raise OnEditedChart.
    EXPECT_EQ(heard, (std::vector<std::string>{"preview", "edit", "edited", "save", "execute Previewer1",
                                               "execute Editor1"}));

    // The edit callback left 3D on, so this click turns it off.
    bar.ClickButton(dc3D);
    EXPECT_FALSE(chart.View3D());
    // Emptied first, so an image left from before cannot satisfy the check. The copied picture has
    // the chart's bounds, 400 by 300.
    QGuiApplication::clipboard()->clear();
    bar.ClickButton(dcCopy);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(400, 300));

    TScopedComponent<TPlainPanel> plain;
    bool gradient = false;
    // Assigns and returns in one expression: the flag records that the bar handed over this
    // panel's gradient, and the same value is the callback's result.
    services.Gradient = [&](TComponent*, TDuvGradient& edited) { return gradient = &edited == plain.PeekGradient(); };
    bar.SetPanel(&plain);
    bar.ClickButton(dcEdit);
    EXPECT_TRUE(gradient);
}

TEST_F(CommanderTest, AFreedPanelLeavesTheBarDisabled)
{
    // Lives outside the block, so the chart is destroyed while the bar still points at it.
    TScopedComponent<TDuvCommander> bar;
    {
        BarChart bars;
        bar.SetPanel(&bars.chart);
        EXPECT_TRUE(bar.Button(dcRotate)->Enabled);
        // Switched on the chart itself and not through the bar, so the button only follows if the
        // bar is told of the change.
        bars.chart.SetView3D(!bars.chart.View3D());
        EXPECT_EQ(bar.Button(dc3D)->Down, bars.chart.View3D()) << "the panel's 3D switch reaches the button";
    }
    EXPECT_EQ(bar.Panel(), nullptr);
    EXPECT_FALSE(bar.Button(dcRotate)->Enabled);
    // With no panel left the click must simply return; reaching the end of the test is the check.
    bar.ClickButton(dcPrint);
}

// Without editor services Edit is off and a click on it does nothing; a linked chart editor
// component turns it on until that component goes.
TEST_F(CommanderTest, EditWaitsForAnEditor)
{
    PieChart fixture;
    TScopedComponent<TDuvCommander> bar;
    bar.SetPanel(&fixture.chart);
    EXPECT_FALSE(ChartEditorServices().CanEditChart());
    EXPECT_FALSE(bar.Button(dcEdit)->Enabled);
    // The clicks below have no service to reach. None of them may throw or alter the chart, and
    // the 3D state stands as the sample for that.
    const bool view3D = fixture.chart.View3D();
    bar.ClickButton(dcEdit);
    bar.ClickButton(dcPrint);
    bar.ClickButton(dcSave);
    EXPECT_EQ(fixture.chart.View3D(), view3D);
    {
        // A bare component is enough: the bar only looks at whether a chart editor is linked.
        TScopedComponent<TComponent> editor(nullptr);
        bar.SetChartEditor(&editor);
        EXPECT_TRUE(bar.Button(dcEdit)->Enabled);
        bar.ClickButton(dcEdit);
    }
    EXPECT_EQ(bar.ChartEditor(), nullptr);
    EXPECT_FALSE(bar.Button(dcEdit)->Enabled);
}

TEST_F(CommanderTest, ACanvasThatTurnsFreelyWrapsTheAnglesAndTiltsWithShift)
{
    BarChart bars;
    TChart& chart = bars.chart;
    chart.ReplaceCanvas(std::make_unique<outputtest::FullRotationCanvas>(), "FullRotationCanvas");
    TDuvCommander bar;
    bar.SetPanel(&chart);
    bar.ClickButton(dcRotate);
    TView3DOptions& view = chart.View3DOptions();
    view.SetRotation(350);
    view.SetElevation(10);
    // A quarter of the width right and a third of the height down.
    Drag(chart, {0, 0}, {100, 100});
    // 100 of 400 pixels is a quarter of 90 degrees, 22.5, and 350 + 22.5 passes the full turn.
    EXPECT_DOUBLE_EQ(view.RotationValue(), WrapAngle(350 + 22.5));
    // 100 of 300 pixels is 30 degrees, taken off because the drag goes down. 10 - 30 falls below
    // zero, where this canvas wraps.
    EXPECT_DOUBLE_EQ(view.ElevationValue(), WrapAngle(10 - 30));
    EXPECT_DOUBLE_EQ(view.TiltValue(), 0);
    // Shift in move mode turns instead, and on such a canvas turning with Shift tilts.
    bar.ClickButton(dcMove);
    Drag(chart, {0, 100}, {0, 0}, TShiftState{ssShift});
    // 100 pixels up is again 30 degrees, now added to the tilt. The rotation keeps the value of
    // the first drag.
    EXPECT_DOUBLE_EQ(view.TiltValue(), 30);
    EXPECT_DOUBLE_EQ(view.RotationValue(), WrapAngle(350 + 22.5));
}
