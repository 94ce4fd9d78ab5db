/*
 * Checks the gallery panel of the chart editor in two layers: first the pure layout functions, fed
 * with tables of numbers, then live panels that receive real Qt mouse, key, wheel and enter
 * events. The panel tests share a fixture that starts the editor and series modules and builds
 * filled panels; a panel is filled, arranged and, where focus, scrolling or painting matters,
 * shown before it is probed. Settings such as GalleryRender and SmoothGallery are written before a
 * panel is constructed, because the panel takes them up when it is made. The last tests compare
 * painted output, against stored pictures and between charts drawn together and alone, and depend
 * on a fixed random seed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTest>
#include <QWheelEvent>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/Random.h"
#include "support/TestSupport.h"

namespace {

void StartModules()
{
    // A function-local static runs its initializer once per process, so each test's SetUp can call
    // this and the modules still start a single time. The editor modules come first, then the
    // series modules.
    static const bool started = [] {
        editortest::StartEditorModules();
        InitializeChartSeriesModules();
        return true;
    }();
    (void)started;
}

// ---------------------------------------------------------------- the layout as a table

struct LayoutCase {
    const char* what;
    int charts;
    // Inputs to the layout. A numRows of 0 asks for the rows to be worked out from the charts and
    // columns; otherwise the given number comes back unchanged.
    int numCols, numRows;
    int width, height, frame;
    int hiddenAt;  // -1: all shown
    bool arranged;
    // Expected results. storedRows is what the layout reports in NumRows, which can be less than
    // the rows really filled: 13 charts in 4 columns need 4 rows while 3 stays stored.
    int storedRows, columns, cellWidth, cellHeight;
    bool scrollBar;
};

// The cell width is the panel width less the frame, one pixel and, on overflow, the bar, divided
// by the columns: (401 - 1) / 4 = 100, with a frame of 8 it is 392 / 4 = 98, with the bar 384 / 4
// = 96. Without columns the height decides: (150 - 1) / 3 = 49, and 300 / 49 gives 6 columns.
TEST(GalleryLayout, CellsRowsAndColumns)
{
    const int bar = 16;
    const LayoutCase cases[] = {
        {"10 charts, 4 columns fix 3 rows", 10, 4, 0, 401, 400, 0, -1, true, 3, 4, 100, 100, false},
        {"a later 13 keeps the stored 3 rows", 13, 4, 3, 401, 400, 0, -1, true, 3, 4, 100, 100, false},
        {"no columns and 3 rows on 300 x 150: 6 columns", 5, 0, 3, 300, 150, 0, -1, true, 3, 6, 49, 49, false},
        {"taller than the panel: narrower by the bar", 12, 4, 0, 401, 200, 0, -1, true, 3, 4, 96, 96, true},
        {"single border and bevels shrink the cells", 4, 4, 0, 401, 400, 8, -1, true, 1, 4, 98, 98, false},
        {"no columns: zero cells", 5, 0, 3, 300, 2, 0, -1, true, 3, 0, 0, 0, false},
        {"columns below 1 with no rows become 4", 6, -2, 0, 401, 400, 0, -1, true, 2, 4, 100, 100, false},
        {"an empty panel is not arranged", 0, 4, 0, 401, 400, 0, -1, false, 0, 0, 0, 0, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        TGalleryLayoutInput input;
        input.Visible.assign(static_cast<std::size_t>(c.charts), true);
        if (c.hiddenAt >= 0) input.Visible[static_cast<std::size_t>(c.hiddenAt)] = false;
        input.NumCols = c.numCols;
        input.NumRows = c.numRows;
        input.Width = c.width;
        input.Height = c.height;
        input.Frame = c.frame;
        input.ScrollBarWidth = bar;
        const TGalleryLayout layout = ArrangeGalleryCells(input);
        EXPECT_EQ(layout.Arranged, c.arranged);
        EXPECT_EQ(layout.NumRows, c.storedRows);
        EXPECT_EQ(layout.ScrollBar, c.scrollBar);
        // Only with rows left at 0 does the layout settle NumCols as well: a count below 1, such
        // as -2, turns into 4, and 6 charts then take 2 rows.
        if (c.arranged && c.numRows == 0) {
            EXPECT_EQ(layout.NumCols, c.numCols < 1 ? 4 : c.numCols);
        }
        EXPECT_EQ(layout.Columns, c.columns);
        EXPECT_EQ(layout.CellWidth, c.cellWidth);
        EXPECT_EQ(layout.CellHeight, c.cellHeight);
        // Zero columns or an empty panel must give no rectangles. Leaving here also keeps the
        // modulo and division by c.columns below from dividing by zero.
        if (c.columns == 0 || !c.arranged) {
            EXPECT_TRUE(layout.Rects.empty());
            continue;
        }
        // Fatal on purpose: the loop below indexes Rects by chart number and would read past the
        // end if an entry were lacking.
        ASSERT_EQ(static_cast<int>(layout.Rects.size()), c.charts);
        for (int i = 0; i < c.charts; ++i) {
            const TRect& r = layout.Rects[static_cast<std::size_t>(i)];
            EXPECT_EQ(r.Left, (i % c.columns) * c.cellWidth);
            EXPECT_EQ(r.Top, (i / c.columns) * c.cellHeight);
            // Cells are placed a full cell width apart but filled one pixel short of it, which
            // leaves a one pixel gap: with 100 the first chart spans 0 to 99 and the next starts
            // at 100.
            EXPECT_EQ(r.Right - r.Left, c.cellWidth - 1);
            EXPECT_EQ(r.Bottom - r.Top, c.cellHeight - 1);
        }
    }
}

TEST(GalleryLayout, HiddenChartsTakeNoPlaceAndTheRatioSetsTheHeight)
{
    TGalleryLayoutInput input;
    input.Visible = {true, false, true, true};
    input.NumCols = 2;
    input.Width = 201;
    input.Height = 400;
    // The ratio replaces square cells: (201 - 1) / 2 gives a width of 100, and half of that is the
    // height of 50.
    input.CellHeightRatio = 0.5;
    const TGalleryLayout layout = ArrangeGalleryCells(input);
    EXPECT_EQ(layout.NumRows, 2);
    EXPECT_EQ(layout.CellWidth, 100);
    EXPECT_EQ(layout.CellHeight, 50);
    // The hidden chart sits where the next shown one goes; the third and fourth take places 1 and 2.
    EXPECT_EQ(layout.Rects[1].Left, 100);
    // Rects keeps one entry per chart, hidden ones included, so the index stays the chart's own
    // while the place counts shown charts only. Chart 3 is the third one shown, which puts it at
    // column 0 of the second row, 50 down.
    EXPECT_EQ(layout.Rects[2].Left, 100);
    EXPECT_EQ(layout.Rects[3].Left, 0);
    EXPECT_EQ(layout.Rects[3].Top, 50);
}

// The border width counts only with a single border, and each bevel other than bvNone adds the
// bevel width once: 2 + 3 + 3 = 8 with both. bvSpace draws no edge but takes room all the same,
// hence the 1 in the last case.
TEST(GalleryLayout, FrameFromBorderAndBevels)
{
    struct Case {
        bool single;
        int border;
        TPanelBevel inner, outer;
        int bevelWidth, frame;
    } cases[] = {
        {false, 2, bvNone, bvNone, 3, 0}, {true, 2, bvNone, bvNone, 3, 2},   {true, 2, bvRaised, bvNone, 3, 5},
        {true, 2, bvRaised, bvLowered, 3, 8}, {false, 2, bvNone, bvSpace, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GalleryFrameWidth(c.single, c.border, c.inner, c.outer, c.bevelWidth), c.frame);
}

// The rectangle sits in the lower left corner with its bottom 4 above the chart's height, 90 - 4 =
// 86, whatever the border or shadow. A border of 3 moves left and right by 3 and the top up by 3;
// smoothing halves it in whole numbers, 3 / 2 = 1. A positive shadow size is taken off the top
// alone: 78 - 4 = 74.
TEST(GalleryLayout, TriangleRectangle)
{
    struct Case {
        const char* what;
        int width, height;
        bool border;
        int borderWidth;
        bool smooth;
        int shadow;
        TRect expected;
    } cases[] = {
        {"plain", 120, 90, false, 3, false, 0, {4, 78, 15, 86}},
        {"border", 120, 90, true, 3, false, 0, {7, 75, 18, 86}},
        {"border, smooth halves it", 120, 90, true, 3, true, 0, {5, 77, 16, 86}},
        {"shadow raises the top", 120, 90, false, 3, false, 4, {4, 74, 15, 86}},
        {"a negative shadow size is left out", 120, 90, false, 3, false, -2, {4, 78, 15, 86}},
        {"small chart", 30, 30, true, 1, false, 0, {5, 25, 8, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TRect r = GalleryTriangleRect(c.width, c.height, c.border, c.borderWidth, c.smooth, c.shadow);
        EXPECT_EQ(r.Left, c.expected.Left);
        EXPECT_EQ(r.Top, c.expected.Top);
        EXPECT_EQ(r.Right, c.expected.Right);
        EXPECT_EQ(r.Bottom, c.expected.Bottom);
    }
}

TEST(GalleryLayout, TitleSizeAndFitting)
{
    // The extra points are added after the width has been turned into a size, so they don't grow
    // with the chart: 2 more gives 10 at a width of 75 and 18 at 150.
    struct Case {
        int width, extra, size;
    } cases[] = {{75, 0, 8}, {150, 0, 16}, {75, 2, 10}, {150, 2, 18}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(GalleryTitleSize(c.width, c.extra), c.size) << c.width << " " << c.extra;

    auto tenPerPoint = [](float size) { return static_cast<int>(size * 10); };
    EXPECT_EQ(FitGalleryTitleSize(100, 16, tenPerPoint), 5.0f);  // 50 is no wider than half of 100
    // 4.5 points measure 45, already within 50, so the size comes back with its fraction kept.
    EXPECT_EQ(FitGalleryTitleSize(100, 4.5f, tenPerPoint), 4.5f);
    // A title that never fits stops at 1 point, not at 0.
    EXPECT_EQ(FitGalleryTitleSize(100, 16, [](float) { return 1000; }), 1.0f);
    // The floor of 1 point is not a rounding: a start of 1.5 that doesn't fit is answered as 1.5,
    // neither cut to 1 nor taken below it.
    EXPECT_EQ(FitGalleryTitleSize(100, 1.5f, [](float) { return 1000; }), 1.5f);
    // With no width there is nothing to fit into, and the starting size is returned unchanged
    // however wide the text measures.
    EXPECT_EQ(FitGalleryTitleSize(0, 16, [](float) { return 1000; }), 16.0f);
}

// ---------------------------------------------------------------- the panel

std::string kLineText = "Line";
// A series entry holds a pointer to its description, so these texts live at namespace scope and
// outlast the entries and panels that refer to them.
std::string kBarText = "Bar";
// The separator splits the title into two lines on the chart, while the accessible name joins the
// same text with a space.
std::string kTwoLines = std::string("Two") + kLineSeparator + "lines";

// googletest builds a new fixture object for each test, so panels and stored settings are not
// carried over from one test to the next.
class GalleryPanelTest : public testing::Test {
protected:
    void SetUp() override { StartModules(); }

    // Returns a shown panel with line charts already in place. The default 420 x 330 gives 4
    // columns, and room for 3 rows without a scroll bar; several tests count on that grid.
    std::unique_ptr<TChartGalleryPanel> MakePanel(int count, int width = 420, int height = 330)
    {
        auto panel = std::make_unique<TChartGalleryPanel>();
        panel->resize(width, height);
        Fill(*panel, count);
        panel->show();
        // Not an ASSERT: googletest's fatal checks return without a value and compile only in
        // functions returning void. Waiting matters, as focus and painting need a window that is
        // really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return panel;
    }

    // Adds to the charts already in the panel rather than replacing them; a caller that wants
    // exactly count charts clears the panel first. One arrangement after the loop places them
    // together.
    void Fill(TChartGalleryPanel& panel, int count)
    {
        TDuvSeriesType entry;
        entry.SeriesClass = &TLineSeries::StaticClass();
        entry.Description = &kLineText;
        for (int i = 0; i < count; ++i) panel.CreateChart(entry);
        panel.ArrangeCharts();
    }

    // The middle of a chart, in its own coordinates, is well away from the sub-gallery triangle in
    // the lower left corner, so a click here means the chart and not the triangle.
    static QPoint Center(TGalleryChart* chart) { return QPoint(chart->Width() / 2, chart->Height() / 2); }

    // As a member it exists before SetUp and goes after the test body. Tests that write settings
    // rely on this, and the SmoothGallery one expects to find nothing stored at its start.
    qbtest::ScopedConfigDir config_;
};

// Follows one entry from CreateChart to the finished mini chart: the sub index becomes the tag,
// the number of gallery series becomes real series, and the owner is the panel's own chart owner.
// The panel is never shown, so sizes come from resize and ArrangeCharts alone.
TEST_F(GalleryPanelTest, NewChartsAreNamedTitledPlacedAndHosted)
{
    TChartGalleryPanel panel;
    panel.resize(420, 330);
    TDuvSeriesType entry;
    entry.SeriesClass = &TBarSeries::StaticClass();
    entry.Description = &kTwoLines;
    entry.NumGallerySeries = 2;
    entry.SubIndex = 3;
    TGalleryChart* first = panel.CreateChart(entry);
    TGalleryChart* second = panel.CreateChart(entry);
    panel.ArrangeCharts();
    EXPECT_EQ(first->Name(), "DuvGalleryChart1");
    EXPECT_EQ(second->Name(), "DuvGalleryChart2");
    EXPECT_EQ(first->Owner(), panel.ChartOwner());
    EXPECT_EQ(first->Tag(), 3);
    EXPECT_EQ(first->CountSeries(), 2);
    EXPECT_FALSE(first->Zoom().Allow());
    ASSERT_EQ(first->Title()->Lines().Count(), 2);
    EXPECT_EQ(first->Title()->Lines()[1], "lines");
    ASSERT_NE(first->Host(), nullptr);
    EXPECT_EQ(first->Host()->parentWidget(), panel.ContentWidget());
    EXPECT_EQ(first->Host()->accessibleName(), "Two lines");
    // The host widget fills its cell less the one pixel gap, the same rule the layout table
    // checks.
    EXPECT_EQ(first->Host()->geometry(), QRect(0, 0, panel.CellWidth() - 1, panel.CellHeight() - 1));
    EXPECT_EQ(second->Left(), panel.CellWidth());
    EXPECT_EQ(panel.NumRows(), 1);
    // The gallery look of a mini chart.
    EXPECT_FALSE(first->Legend()->Visible());
    EXPECT_EQ(first->Chart3DPercent(), 100);
    EXPECT_EQ(first->View3DOptions().Rotation(), 335);
    EXPECT_EQ(first->View3DOptions().Elevation(), 350);
    EXPECT_EQ(first->LeftWall()->Size(), 4);
    EXPECT_EQ(first->Cursor(), crHandPoint);
    panel.ClearCharts();
    EXPECT_EQ(panel.Charts().Count(), 0);
    // An empty list alone would not prove that the charts were freed; the owner must hold no
    // components either. The pointers first and second must not be used after ClearCharts.
    EXPECT_EQ(panel.ChartOwner()->ComponentCount(), 0);
}

// Two events are told apart: OnChangeChart for a new selection, OnSelectedChart for a final
// choice. A single click raises only the first, a double click or Enter the second.
TEST_F(GalleryPanelTest, MouseUpSelectsAndDoubleClickOrEnterChoose)
{
    auto panel = MakePanel(6);
    int changes = 0, chosen = 0;
    // TNotifyEvent binds an object and a member function, so each counter needs an object of its
    // own; both point back to plain ints that the checks read.
    struct Counter {
        int* count;
        void Hit(TObject*) { ++*count; }
    } changed{&changes}, selected{&chosen};
    panel->OnChangeChart = TNotifyEvent(&changed, &Counter::Hit);
    panel->OnSelectedChart = TNotifyEvent(&selected, &Counter::Hit);
    TGalleryChart* second = panel->GetChart(1);
    QTest::mouseClick(second->Host(), Qt::LeftButton, Qt::NoModifier, Center(second));
    EXPECT_EQ(panel->SelectedChart, second);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chosen, 0);

    TGalleryChart* third = panel->GetChart(2);
    // The chart was not selected before, so the double click has to select it and choose it in one
    // go, and the choice must be heard once.
    QTest::mouseDClick(third->Host(), Qt::LeftButton, Qt::NoModifier, Center(third));
    EXPECT_EQ(panel->SelectedChart, third);
    EXPECT_EQ(chosen, 1);

    QTest::keyClick(panel.get(), Qt::Key_Return);
    EXPECT_EQ(chosen, 2);
    // Keys pressed on a chart reach the panel too.
    QTest::keyClick(third->Host(), Qt::Key_Enter);
    EXPECT_EQ(chosen, 3);
}

// Arrows pressed on the chart that has the focus choose the chart they reach as a click on it
// does: the window hears each move once.
TEST_F(GalleryPanelTest, AChartReachedByArrowsIsChosenAsByAClick)
{
    auto panel = MakePanel(6);
    int changes = 0;
    struct Counter {
        int* count;
        void Hit(TObject*) { ++*count; }
    } changed{&changes};
    panel->OnChangeChart = TNotifyEvent(&changed, &Counter::Hit);
    // Gives the arrows a known start: chart 1 is selected and the count stands at 1, which the
    // expected counts below build on.
    QTest::mouseClick(panel->GetChart(1)->Host(), Qt::LeftButton, Qt::NoModifier, Center(panel->GetChart(1)));
    ASSERT_EQ(changes, 1);
    struct Case {
        const char* What;
        Qt::Key Key;
        int To;
        int Changes;
    };
    // The steps run on from each other and Changes is a running total, so their order matters. The
    // last step has nowhere to go: the chart stays 0 and the count stays 4.
    const Case cases[] = {{"right", Qt::Key_Right, 2, 2}, {"left", Qt::Key_Left, 1, 3}, {"left", Qt::Key_Left, 0, 4},
                          {"left at the first", Qt::Key_Left, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The host is looked up anew for each key, since the previous move made another chart the
        // selected one.
        QTest::keyClick(panel->SelectedChart->Host(), c.Key);
        EXPECT_EQ(panel->Charts().IndexOf(panel->SelectedChart), c.To);
        EXPECT_EQ(changes, c.Changes);
    }
}

// Place is row * 4 + column, so Down from 5 reaches 9, while Down from 6 would reach 10, one past
// the last chart. A move that cannot land leaves the selection alone: it neither wraps to the next
// row, as from 3 to 4, nor jumps over a disabled chart.
TEST_F(GalleryPanelTest, ArrowKeysMoveWithinTheGrid)
{
    struct Case {
        const char* what;
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {"right", 0, Qt::Key_Right, 1},
        {"right stops at the last column", 3, Qt::Key_Right, 3},
        {"left", 5, Qt::Key_Left, 4},
        {"left stops at the first column", 4, Qt::Key_Left, 4},
        {"up", 5, Qt::Key_Up, 1},
        {"up stops at the first row", 1, Qt::Key_Up, 1},
        {"down", 5, Qt::Key_Down, 9},
        {"down stops at the last row", 9, Qt::Key_Down, 9},
        {"down to a place without a chart", 6, Qt::Key_Down, 6},
        {"right to a place without a chart", 9, Qt::Key_Right, 9},
        {"a disabled chart is not reached from below", 6, Qt::Key_Up, 6},
        {"a disabled chart is not reached from the side", 1, Qt::Key_Right, 1},
    };
    auto panel = MakePanel(10);  // 4 columns, 3 rows, 2 charts in the last row
    // Disabling chart 2 blocks the way up from 6 and to the right from 1, which the last two cases
    // use.
    panel->PrepareChart(panel->GetChart(2), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->SelectChart(panel->GetChart(c.from));
        // Each case starts from a selection set directly, not from where the previous one ended.
        // If the start could not be selected, the key check would prove nothing, so the test
        // stops.
        ASSERT_EQ(panel->SelectedChart, panel->GetChart(c.from));
        QTest::keyClick(panel.get(), c.key);
        EXPECT_EQ(panel->Charts().IndexOf(panel->SelectedChart), c.to);
    }
}

TEST_F(GalleryPanelTest, SubGalleryByAltDownAndByTheTriangle)
{
    auto panel = MakePanel(4);
    int asked = 0;
    struct Counter {
        int* count;
        void Hit(TObject*) { ++*count; }
    } sub{&asked};
    panel->OnShowSubGallery = TNotifyEvent(&sub, &Counter::Hit);
    // Alt+Down acts on the selected chart, so one must be selected before the keys are sent; with
    // no chart disabled this is the first.
    panel->RefreshSelection();
    TGalleryChart* first = panel->GetChart(0);
    const TRect triangle = first->TriangleRect();
    // The middle of the triangle's bounding rectangle, in chart coordinates. The charts share one
    // size, so the same point serves for the second chart below.
    const QPoint inside((triangle.Left + triangle.Right) / 2, (triangle.Top + triangle.Bottom) / 2);

    QTest::keyClick(panel.get(), Qt::Key_Down, Qt::AltModifier);
    QTest::mouseClick(first->Host(), Qt::LeftButton, Qt::NoModifier, inside);
    // While DisplaySub is off, neither the key nor the click in the triangle's place asks for a
    // sub-gallery.
    EXPECT_EQ(asked, 0);

    panel->SetDisplaySub(true);
    QTest::keyClick(panel.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(panel->SelectedChart, first);  // Alt+Down does not move
    QTest::mouseClick(first->Host(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(asked, 2);
    // With the triangle shown, a click elsewhere on the chart is still a plain selection and must
    // not ask.
    QTest::mouseClick(first->Host(), Qt::LeftButton, Qt::NoModifier, Center(first));
    EXPECT_EQ(asked, 2);
    // A click in the triangle's place of another chart selects it and asks as well.
    TGalleryChart* second = panel->GetChart(1);
    QTest::mouseClick(second->Host(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(panel->SelectedChart, second);
    EXPECT_EQ(asked, 3);
}

TEST_F(GalleryPanelTest, WheelScrollsByAFifthOfTheTurn)
{
    auto panel = MakePanel(24, 420, 200);
    QScrollBar* bar = panel->verticalScrollBar();
    // The range must leave room for the 48 pixels scrolled below; a shorter one would clamp the
    // value and hide a wrong step.
    ASSERT_GT(bar->maximum(), 100);
    // 24 charts make 6 rows, too tall for 200, so the bar's extent is taken off along with both
    // frame sides and one pixel before dividing by the 4 columns.
    EXPECT_EQ(panel->CellWidth(), (420 - 2 * panel->frameWidth() - 1 -
                                   panel->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, panel.get())) /
                                      4);
    // Sends a wheel turn with only an angle delta and no pixel delta. sendEvent delivers at once,
    // so the bar can be read on the next line.
    auto turn = [](QWidget* target, int delta) {
        const QPointF at(5, 5);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    };
    turn(panel->viewport(), -120);
    EXPECT_EQ(bar->value(), 24);
    turn(panel->GetChart(0)->Host(), -120);  // over a chart the panel scrolls too
    EXPECT_EQ(bar->value(), 48);
    // A turn of 61 upwards gives 61 / 5 = 12 with the fraction dropped, so 48 goes back to 36.
    turn(panel->viewport(), 61);
    EXPECT_EQ(bar->value(), 36);
}

// One panel filled again and again, as a search or a page change refills it: the scroll bar has a
// range only while the charts of this filling overflow, whatever the filling before held.
TEST_F(GalleryPanelTest, TheScrollRangeFollowsEachFilling)
{
    // At 420 wide a cell is about 104 pixels: 12 charts make 3 rows of some 312 in all and fit
    // into 330, 16 make a fourth row and overflow. Full and nearly empty fillings alternate, so a
    // range left over from the one before would show.
    const struct {
        const char* what;
        int charts;
        bool scrolls;
    } fillings[] = {
        {"more than a screen", 16, true}, {"none after a full grid", 0, false}, {"one", 1, false},
        {"one screen", 12, false},        {"more than a screen again", 16, true}, {"none again", 0, false},
    };
    auto panel = MakePanel(0, 420, 330);
    QScrollBar* bar = panel->verticalScrollBar();
    for (const auto& filling : fillings) {
        SCOPED_TRACE(filling.what);
        panel->ClearCharts();
        Fill(*panel, filling.charts);
        // Lets pending layout and show or hide events run before the bar's range and visibility
        // are read.
        QApplication::processEvents();
        EXPECT_EQ(bar->maximum() > bar->minimum(), filling.scrolls) << "range " << bar->minimum() << ".." << bar->maximum();
        EXPECT_EQ(bar->isVisible(), filling.scrolls);
    }
}

// Tries each way to a disabled chart in turn: the automatic selection, a click, a double click, a
// direct SelectChart call and an arrow key. The selection has to stay on chart 1, the first
// enabled one.
TEST_F(GalleryPanelTest, DisabledChartsAreNeverSelected)
{
    auto panel = MakePanel(4);
    TGalleryChart* first = panel->GetChart(0);
    panel->PrepareChart(first, true);
    EXPECT_TRUE(first->Disabled);
    EXPECT_EQ(first->Cursor(), crNoDrop);
    EXPECT_EQ(first->Host()->cursor().shape(), Qt::ForbiddenCursor);
    panel->RefreshSelection();
    EXPECT_EQ(panel->SelectedChart, panel->GetChart(1));
    QTest::mouseClick(first->Host(), Qt::LeftButton, Qt::NoModifier, Center(first));
    QTest::mouseDClick(first->Host(), Qt::LeftButton, Qt::NoModifier, Center(first));
    EXPECT_EQ(panel->SelectedChart, panel->GetChart(1));
    panel->SelectChart(first);
    EXPECT_EQ(panel->SelectedChart, panel->GetChart(1));
    QTest::keyClick(panel.get(), Qt::Key_Left);
    EXPECT_EQ(panel->SelectedChart, panel->GetChart(1));
}

TEST_F(GalleryPanelTest, TypesThatCannotTakeTheCurrentSeriesAreDisabled)
{
    TChartGalleryPanel panel;
    TChart chart;
    // The chart is passed as the owner of the series, so no delete belongs here. The series and
    // CheckCompatibility are set before ShowPage, which makes the charts and decides which are
    // disabled.
    panel.CurrentSeries = new TLineSeries(&chart);
    panel.CheckCompatibility = true;
    panel.ShowPage(DuvMsgGalleryStandard);
    // Bubble, Gantt and shape series take only their own kind as source.
    std::vector<std::string> disabled;
    for (TGalleryChart* each : panel.Charts())
        if (each->Disabled) disabled.push_back(each->GetSeries(0)->ClassName());
    // Compares the whole list, so a further disabled type fails the test as much as one left out.
    // The names follow the order of the charts on the page.
    EXPECT_EQ(disabled, (std::vector<std::string>{"TBubbleSeries", "TGanttSeries", "TChartShape"}));
    // The current series' type is selected.
    ASSERT_NE(panel.SelectedChart, nullptr);
    // Class infos are compared by address: there is one per class, so equal addresses mean the
    // same series type.
    EXPECT_EQ(&panel.SelectedChart->GetSeries(0)->ClassType(), &TLineSeries::StaticClass());
}

TEST_F(GalleryPanelTest, SelectedAndNormalLooks)
{
    auto panel = MakePanel(3);
    panel->RefreshSelection();
    TGalleryChart* selected = panel->GetChart(0);
    TGalleryChart* other = panel->GetChart(1);
    // The lambdas return nothing, which lets them use ASSERT. A fatal failure leaves only the
    // lambda, and the test body goes on.
    auto expectSelected = [](TGalleryChart* chart) {
        const TDuvGradient* gradient = chart->PeekGradient();
        ASSERT_NE(gradient, nullptr);
        EXPECT_TRUE(gradient->Visible());
        EXPECT_EQ(gradient->Direction(), gdFromTopLeft);
        EXPECT_EQ(gradient->StartColor(), static_cast<TColor>(0xC0C0C0));
        EXPECT_EQ(gradient->EndColor(), clWhite);
        EXPECT_EQ(chart->BevelOuter(), bvRaised);
        TDuvFont& font = *chart->Title()->Font();
        EXPECT_TRUE(font.Style().Contains(fsBold));
        EXPECT_EQ(font.Color(), clBlack);
        ASSERT_NE(font.PeekShadow(), nullptr);
        EXPECT_TRUE(font.PeekShadow()->Visible());
        EXPECT_EQ(font.PeekShadow()->GetSize(), 1);
        EXPECT_EQ(font.PeekShadow()->Color(), static_cast<TColor>(0x808080));
        EXPECT_EQ(font.PeekShadow()->SmoothBlur(), 2);
        EXPECT_EQ(chart->View3DOptions().Rotation(), 345);
        // Two points above the normal size for this width. An exact match also means that the
        // short title was not shrunk further to fit.
        EXPECT_EQ(font.GetSizeFloat(), static_cast<float>(GalleryTitleSize(chart->Width(), 2)));
    };
    auto expectNormal = [](TGalleryChart* chart) {
        const TDuvGradient* gradient = chart->PeekGradient();
        // PeekGradient may answer null for a chart that never had a gradient. One that was
        // selected earlier may still hold the object, hidden; both count as the normal look.
        EXPECT_TRUE(!gradient || !gradient->Visible());
        EXPECT_EQ(chart->BevelOuter(), bvNone);
        TDuvFont& font = *chart->Title()->Font();
        EXPECT_FALSE(font.Style().Contains(fsBold));
        EXPECT_EQ(font.Color(), static_cast<TColor>(0x800000));
        EXPECT_TRUE(!font.PeekShadow() || !font.PeekShadow()->Visible());
        EXPECT_EQ(chart->View3DOptions().Rotation(), 335);
        EXPECT_EQ(font.GetSizeFloat(), static_cast<float>(GalleryTitleSize(chart->Width(), 0)));
    };
    expectSelected(selected);
    expectNormal(other);
    EXPECT_EQ(QApplication::focusWidget(), selected->Host());
    // The two charts swap roles, which shows that losing the selection undoes each part of the
    // selected look and that the keyboard focus moves along.
    panel->SelectChart(other);
    expectSelected(other);
    expectNormal(selected);
    EXPECT_EQ(QApplication::focusWidget(), other->Host());
}

TEST_F(GalleryPanelTest, TitleSizeFollowsTheChartWidthAndStopsAtOnePoint)
{
    struct Case {
        int width;
        const char* title;
        // The first two sizes are what GalleryTitleSize gives with nothing added. The 40 letters
        // on a chart 20 pixels wide cannot fit into 10 pixels at any size, so fitting ends at the
        // floor of 1.
        float size;
    } cases[] = {{75, "Line", 8}, {150, "Line", 16}, {20, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 1}};
    for (const Case& c : cases) {
        TScopedComponent<TGalleryChart> chart(nullptr);
        chart.SetBounds(0, 0, c.width, c.width);
        chart.Title()->AssignText(c.title);
        chart.FitTitleFont(0);
        EXPECT_EQ(chart.Title()->Font()->GetSizeFloat(), c.size) << c.width;
    }
}

// Galleries with wide cells (filters, transforms) hold short and long titles side by side: each
// fits half its chart's width, and all of them come in one size (the selected one 2 points more).
TEST_F(GalleryPanelTest, TitlesOfOnePanelShareOneSize)
{
    // Static because the entry passed to CreateChart holds only the address of the text.
    static std::string texts[] = {"Invert", "Color Replacer", "From Bottom Right", "Zoom In"};
    TChartGalleryPanel panel;
    panel.resize(760, 330);
    TDuvSeriesType entry;
    entry.SeriesClass = &TLineSeries::StaticClass();
    for (std::string& text : texts) {
        entry.Description = &text;
        panel.CreateChart(entry);
    }
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Charts are created directly here, without Fill, so the arrangement has to be asked for
    // before titles can be fitted to a width.
    panel.ArrangeCharts();
    panel.RefreshSelection();
    TGalleryChart* selected = panel.SelectedChart;
    ASSERT_NE(selected, nullptr);
    // 0 stands for not yet known: the first unselected chart sets the shared size and the later
    // ones are held against it.
    float normal = 0;
    for (TGalleryChart* chart : panel.Charts()) {
        SCOPED_TRACE(chart->Caption());
        TDuvFont& font = *chart->Title()->Font();
        // The canvas measures with the font it was last given, so the title's font goes in first;
        // otherwise TextWidth would answer for some other size.
        chart->Canvas().AssignFontSize(font, font.GetSizeFloat());
        EXPECT_LE(chart->Canvas().TextWidth(chart->Title()->ReadFirstLine()), Rnd(chart->Width() * 0.5));
        if (chart == selected) continue;
        if (normal == 0) normal = font.GetSizeFloat();
        EXPECT_EQ(font.GetSizeFloat(), normal);
    }
    // At most 2 points more, not exactly 2: the selected title is bold and must itself stay within
    // half its chart's width, which can hold it lower.
    EXPECT_LE(selected->Title()->Font()->GetSizeFloat(), normal + 2);
}

TEST_F(GalleryPanelTest, TriangleOfARealChart)
{
    struct Case {
        bool border, smooth;
        int shadow;
    } cases[] = {{false, false, 0}, {true, false, 0}, {true, true, 0}, {false, false, 3}, {true, true, 5}};
    for (const Case& c : cases) {
        TScopedComponent<TGalleryChart> chart(nullptr);
        chart.SetBounds(0, 0, 130, 100);
        chart.Border().SetVisible(c.border);
        // The width is set even where the border is hidden, so those cases show that an invisible
        // border of 4 shifts nothing.
        chart.Border().SetWidth(4);
        chart.Shadow().SetSize(c.shadow);
        chart.SetSmooth(c.smooth);
        const TRect r = chart.TriangleRect();
        const TRect expected = GalleryTriangleRect(130, 100, c.border, 4, c.smooth, c.shadow);
        EXPECT_TRUE(r == expected) << c.border << c.smooth << c.shadow;
        // A check by hand beside the shared function: the left edge is 4 with no border, 4 + 4 = 8
        // with one, and 2 + 4 = 6 when smoothing halves it.
        EXPECT_EQ(r.Left, (c.border ? (c.smooth ? 2 : 4) : 0) + 4);
    }
}

TEST_F(GalleryPanelTest, View3DReachesEveryChartAndItsMargins)
{
    TChartGalleryPanel panel;
    Fill(panel, 1);
    // A chart the caller makes joins in three steps: created with the panel's owner, added to the
    // list, then prepared. SetView3D has to reach it just like the panel's own chart.
    auto* own = new TGalleryChart(panel.ChartOwner());
    panel.Charts().Add(own);
    panel.PrepareChart(own, false);
    EXPECT_EQ(panel.GetChart(0)->MarginLeft(), 4);
    panel.SetView3D(false);
    for (TGalleryChart* chart : panel.Charts()) {
        EXPECT_FALSE(chart->View3D());
        // The flat view uses margins of 5 where the 3D view has 4, so switching the view must set
        // the margins again.
        EXPECT_EQ(chart->MarginLeft(), 5);
        EXPECT_EQ(chart->MarginBottom(), 5);
    }
    // Charts made later take the panel's view.
    Fill(panel, 1);
    EXPECT_FALSE(panel.GetChart(2)->View3D());
    EXPECT_EQ(panel.GetChart(2)->MarginTop(), 5);
}

TEST_F(GalleryPanelTest, FocusRotationOffKeepsTheRotation)
{
    auto panel = std::make_unique<TChartGalleryPanel>();
    panel->SetFocusRotation(false);
    panel->resize(420, 330);
    Fill(*panel, 2);
    // 10 differs from both the normal rotation of 335 and the selected one of 345, so a selection
    // that still touched the rotation would be noticed.
    for (TGalleryChart* chart : panel->Charts()) chart->View3DOptions().SetRotation(10);
    panel->RefreshSelection();
    panel->SelectChart(panel->GetChart(1));
    for (TGalleryChart* chart : panel->Charts()) EXPECT_EQ(chart->View3DOptions().Rotation(), 10);
}

TEST_F(GalleryPanelTest, GetSelectionAnswersTheFirstSeriesClassAndTheTag)
{
    TChartGalleryPanel panel;
    const TClassInfo* seriesClass = nullptr;
    // Starts out non-null so that the null expected after a successful call proves the argument
    // was written. The -7 works the other way round: it must survive the failed call.
    const TClassInfo* functionClass = &TLineSeries::StaticClass();
    int index = -7;
    // Nothing is selected yet: the answer is false and the index keeps its value, so callers
    // should look at the result before using the arguments.
    EXPECT_FALSE(panel.GetSelection(seriesClass, functionClass, index));
    EXPECT_EQ(index, -7);
    TDuvSeriesType entry;
    entry.SeriesClass = &TBarSeries::StaticClass();
    entry.Description = &kBarText;
    entry.SubIndex = 3;
    panel.CreateChart(entry);
    panel.RefreshSelection();
    ASSERT_TRUE(panel.GetSelection(seriesClass, functionClass, index));
    EXPECT_EQ(seriesClass, &TBarSeries::StaticClass());
    EXPECT_EQ(functionClass, nullptr);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(panel.ExampleSeriesClass, &TBarSeries::StaticClass());
}

TEST_F(GalleryPanelTest, SubChartsTakeTheirPlaceAsTag)
{
    TChartGalleryPanel panel, target;
    TDuvSeriesType entry;
    entry.SeriesClass = &TBarSeries::StaticClass();
    // With a target set, AddSubChart puts its charts into that panel and leaves the list of the
    // panel it is called on empty. The series class comes from SubGalleryEntry, so both pointers
    // are set first.
    panel.SubGalleryTarget = &target;
    panel.SubGalleryEntry = &entry;
    TGalleryChart* first = panel.AddSubChart("Normal");
    TGalleryChart* second = panel.AddSubChart("Stack");
    EXPECT_EQ(target.Charts().Count(), 2);
    EXPECT_EQ(panel.Charts().Count(), 0);
    EXPECT_EQ(first->Tag(), 0);
    // The tag is the place in the target, counted from 0, not the sub index of the entry.
    EXPECT_EQ(second->Tag(), 1);
    EXPECT_EQ(second->Title()->ReadFirstLine(), "Stack");
    // The titles came in through AddSubChart, yet the caller's entry is left without a pointer to
    // either text.
    EXPECT_EQ(entry.Description, nullptr);
}

TEST_F(GalleryPanelTest, SmoothGalleryIsWrittenOnlyWhenSmoothChanged)
{
    // Reads the setting twice with opposite defaults. A stored value answers the same both times;
    // with none, each read returns its own default, false and true, and the difference gives -1.
    auto stored = [] {
        const bool a = ReadEditorBool("SmoothGallery", false), b = ReadEditorBool("SmoothGallery", true);
        return a == b ? (a ? 1 : 0) : -1;  // -1: not stored
    };
    { TChartGalleryPanel panel; }
    EXPECT_EQ(stored(), -1);
    {
        // Each panel gets a block of its own, so the stored value is read only after that panel is
        // gone.
        TChartGalleryPanel panel;
        panel.SetSmooth(true);
    }
    EXPECT_EQ(stored(), 1);
    {
        // A new panel starts with the stored value, and so do its charts.
        TChartGalleryPanel panel;
        EXPECT_TRUE(panel.Smooth());
        Fill(panel, 1);
        EXPECT_TRUE(panel.GetChart(0)->Smooth());
        panel.SetSmooth(false);
        EXPECT_FALSE(panel.GetChart(0)->Smooth());
        // Off and on again ends at the value the panel started with, so 1 has to remain stored.
        panel.SetSmooth(true);
    }
    EXPECT_EQ(stored(), 1);
    {
        TChartGalleryPanel panel;
        panel.SetSmooth(false);
    }
    EXPECT_EQ(stored(), 0);
}

TEST_F(GalleryPanelTest, GalleryRenderChoosesTheCanvas)
{
    struct Case {
        // 0 picks the plain canvas and any other tested value the GDI+ one; 7 shows that 1 is not
        // the only number to do so.
        int render;
        const char* className;
    } cases[] = {{0, "TDuvCanvas3D"}, {1, "TGDIPlusCanvas"}, {7, "TGDIPlusCanvas"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.render);
        WriteEditorInteger("GalleryRender", c.render);
        TChartGalleryPanel panel;
        ASSERT_NE(panel.CanvasClass(), nullptr);
        EXPECT_EQ(panel.CanvasClass()->ClassName, c.className);
        Fill(panel, 1);
        // Looks at the canvas a chart really draws on, since the right CanvasClass would not prove
        // that the charts took it.
        const bool smooth = dynamic_cast<TGDIPlusCanvas*>(&panel.GetChart(0)->Canvas()) != nullptr;
        EXPECT_EQ(smooth, c.render != 0);
    }
}

TEST_F(GalleryPanelTest, ChartsFreedElsewhereLeaveListAndSelection)
{
    TChartGalleryPanel panel;
    Fill(panel, 3);
    panel.RefreshSelection();
    // Chart 0 is the selected one. Freeing it must take it out of the list and clear SelectedChart
    // to null, not move the selection on, or the panel would keep a pointer to a freed chart.
    FreeComponent(panel.GetChart(0));
    EXPECT_EQ(panel.Charts().Count(), 2);
    EXPECT_EQ(panel.SelectedChart, nullptr);
    // A chart of the caller's own, prepared for the panel, is watched the same way.
    TScopedComponent<TComponent> dialog(nullptr);
    // This chart belongs to the dialog, not to the panel's owner, so the panel only refers to it.
    // The list goes from 2 to 3 and back to 2 when it is freed.
    auto* own = new TGalleryChart(&dialog);
    panel.Charts().Add(own);
    panel.PrepareChart(own, false);
    FreeComponent(own);
    EXPECT_EQ(panel.Charts().Count(), 2);
}

TEST_F(GalleryPanelTest, HoverFrameOnEnabledCharts)
{
    auto panel = MakePanel(2);
    panel->PrepareChart(panel->GetChart(1), true);
    for (int i = 0; i < 2; ++i) {
        QWidget* host = panel->GetChart(i)->Host();
        // The enter event is made by hand, so the test doesn't depend on where the real mouse
        // pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), host->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(host, &enter);
        const QImage shot = host->grab().toImage();
        // The frame is lit from the top left, so the first pixel takes the light colour and the
        // last one the dark; reading both shows that the two sides differ.
        const QRgb corner = shot.pixel(0, 0), far = shot.pixel(shot.width() - 1, shot.height() - 1);
        if (i == 0) {
            // Rebuilding the colour from its three parts drops the alpha of the grabbed pixel,
            // which would otherwise take part in the comparison.
            EXPECT_EQ(qRgb(qRed(corner), qGreen(corner), qBlue(corner)), qRgb(0xC0, 0xC0, 0xC0));
            EXPECT_EQ(qRgb(qRed(far), qGreen(far), qBlue(far)), qRgb(0x80, 0x80, 0x80));
        } else {
            EXPECT_NE(qRgb(qRed(corner), qGreen(corner), qBlue(corner)), qRgb(0xC0, 0xC0, 0xC0));
        }
    }
}

// ---------------------------------------------------------------- pictures on the real canvas

// The standard series, the second selected with its sub-gallery triangle and the last one
// disabled, as a person has looked at them. The Gantt chart's dates start today, so its few date
// labels differ from day to day within the tolerance. Rerun with QB_UPDATE_PICTURES set to write the pictures anew after a deliberate change.
TEST_F(GalleryPanelTest, StandardGalleryLooksAsItsPicture)
{
    struct Case {
        int render;
        bool smooth;
        const char* picture;
    } cases[] = {
        {0, false, "chart/editor/gallery_gdi.png"},
        {0, true, "chart/editor/gallery_gdi_smooth.png"},
        {1, false, "chart/editor/gallery_smooth_canvas.png"},
        {1, true, "chart/editor/gallery_smooth_canvas_smooth.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // Both settings come before the panel is constructed; a panel already made keeps the
        // canvas and smoothing it started with.
        WriteEditorInteger("GalleryRender", c.render);
        WriteEditorBool("SmoothGallery", c.smooth);
        // The sample series draw their values from the random generator, so the seed is set again
        // for each case before ShowPage fills the charts; without it the pictures would differ
        // from run to run.
        SetRandSeed(1234);
        TChartGalleryPanel panel;
        panel.resize(484, 364);
        panel.ShowPage(DuvMsgGalleryStandard);
        ASSERT_EQ(panel.Charts().Count(), 12);
        panel.SetDisplaySub(true);
        panel.PrepareChart(panel.GetChart(11), true);
        panel.SelectChart(panel.GetChart(1));
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // No chart is under the mouse: no hover frame in the picture.
        for (TGalleryChart* chart : panel.Charts()) {
            // The window may open under the real pointer and get an enter event of its own; the
            // leave event takes back the hover frame that would follow.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(chart->Host(), &leave);
        }
        EXPECT_EQ(panel.verticalScrollBar()->isVisible(), false);
        EXPECT_TRUE(qbtest::LooksLikePicture(panel.grab().toImage(), c.picture, 100));
    }
}

// Notes the thread a chart starts drawing on.
struct TDrawNoter : public TObject {
    // Overwritten by each drawing, so it names the thread of the latest one, and stays null until
    // the chart is first drawn.
    QThread* DrawnOn = nullptr;
    void BeforeDraw(TObject*) { DrawnOn = QThread::currentThread(); }
};

// The charts in sight are drawn together, on pool threads, as the gallery paints; each shows
// exactly the picture its first drawing alone on the window's thread gives, on either canvas,
// smooth or not.
TEST_F(GalleryPanelTest, ChartsDrawnTogetherLookAsEachDrawnAlone)
{
    for (const int render : {0, 1})
        for (const bool smooth : {false, true}) {
            SCOPED_TRACE(std::to_string(render) + (smooth ? " smooth" : ""));
            WriteEditorInteger("GalleryRender", render);
            WriteEditorBool("SmoothGallery", smooth);
            TChartGalleryPanel together, alone;
            // Sized once and never grown, so the addresses handed to the events stay valid. Chart
            // i of both panels reports to the same noter, which makes the order of drawing below
            // matter.
            std::vector<TDrawNoter> noters(12);
            for (TChartGalleryPanel* panel : {&together, &alone}) {
                // Seeded again for each panel, so both get the same sample values and their
                // pictures can be compared at all.
                SetRandSeed(1234);
                panel->resize(484, 364);
                panel->ShowPage(DuvMsgGalleryStandard);
                ASSERT_EQ(panel->Charts().Count(), 12);
                for (int i = 0; i < 12; ++i)
                    panel->GetChart(i)->OnBeforeDrawChart =
                        TNotifyEvent(&noters[static_cast<std::size_t>(i)], &TDrawNoter::BeforeDraw);
            }
            std::vector<QImage> each;
            // Grabbing a chart of the panel that is never shown draws it here and now, one after
            // the other on this thread. It also leaves this thread in each noter, which the shared
            // drawing then has to replace.
            for (TGalleryChart* chart : alone.Charts()) each.push_back(chart->Host()->grab().toImage());
            together.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&together));
            QCoreApplication::processEvents();
            // No chart is under the mouse: no hover frame in the pictures.
            for (TGalleryChart* chart : together.Charts()) {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(chart->Host(), &leave);
            }
            for (int i = 0; i < 12; ++i) {
                SCOPED_TRACE(i);
                // Fails if a chart of the shown panel was not drawn yet, as the noter would still
                // name this thread from the drawing alone. It is read before the grab on the next
                // line, which runs on this thread.
                EXPECT_NE(noters[static_cast<std::size_t>(i)].DrawnOn, QThread::currentThread());
                // Compared pixel for pixel with no tolerance, unlike the stored pictures: both
                // sides come from the same run, canvas and seed.
                EXPECT_EQ(together.GetChart(i)->Host()->grab().toImage(), each[static_cast<std::size_t>(i)]);
            }
        }
}

}  // namespace
