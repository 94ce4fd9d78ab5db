// The page number tool: its text from a format read from chart files, the box that widens for
// its buttons, the buttons that page a chart shown in a window, and its chart files.
#include <gtest/gtest.h>

#include <QTest>

#include "chart/editor/DuvEdiPage.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvPageNumTool.h"
#include "chart/tools/support_MouseChart.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Old points are cleared first, so the series ends with exactly count points. The values cycle
// through 1 to 7: i = 6 gives 7 and i = 7 gives 1 again.
void Fill(TBarSeries& bars, int count)
{
    bars.ClearPoints();
    for (int i = 0; i < count; ++i) bars.AddPointY(1 + i % 7);
}

// A count of 0 is allowed and gives an empty series on the chart, which a test can fill later.
TBarSeries* AddBars(TChart& chart, int count)
{
    auto* bars = new TBarSeries(&chart);
    bars->SetParentChart(&chart);
    Fill(*bars, count);
    return bars;
}

TEST(PageNumFormat, OnlyTheTwoPlaceholdersAreFilledAndNothingElseIsInterpreted)
{
    struct TCase {
        const char* Format;
        const char* Text;
    };
    // Two percent signs are not folded into one: "100%% %d" keeps both. In "%%d" the first sign
    // stays as text and the rest is a placeholder, which gives "%2".
    const TCase cases[] = {
        {"Page %d of %d", "Page 2 of 3"},
        {"%d/%d", "2/3"},
        {"no numbers", "no numbers"},
        {"", ""},
        // Files are outside input: other conversions stay as written and a third %d is left alone.
        {"%s%n%x %d", "%s%n%x 2"},
        {"%d %d %d", "2 3 %d"},
        {"100%% %d", "100%% 2"},
        {"%%d", "%2"},
        {"%", "%"},
    };
    for (const TCase& c : cases) EXPECT_EQ(FillPageFormat(c.Format, 2, 3), c.Text) << c.Format;
}

class PageNumToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetName("Chart1");
        chart.SetBounds(0, 0, 400, 300);
        chart.SetView3D(false);
        // A recording canvas stands in for a window here, and the panel bounds are given directly,
        // so the tool can work out its box without the chart being shown.
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.PanelBounds = {0, 0, 400, 300};
        tool->SetName("PageNum1");
        tool->SetParentChart(&chart);
    }
    // The modules are declared before the chart, so they start before it is built and, as members
    // are destroyed in reverse, stop only after it has gone.
    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
    TPageNumTool* tool = new TPageNumTool(&chart);
};

TEST_F(PageNumToolTest, TheTextShowsTheCurrentPageAndThePageCount)
{
    struct TCase {
        int Points, PerPage, Page;
        const char* Text;
    };
    // A last page that is partly filled counts: 25 points at 10 a page make 3. A page size of 0
    // means no paging, and a chart without points still has one page.
    const TCase cases[] = {
        {25, 10, 1, "Page 1 of 3"},
        {25, 10, 2, "Page 2 of 3"},
        {25, 10, 3, "Page 3 of 3"},
        {25, 0, 1, "Page 1 of 1"},
        {0, 10, 1, "Page 1 of 1"},
    };
    TBarSeries* bars = AddBars(chart, 0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // Points and page size are set before the current page, so that the page asked for exists
        // when it is chosen.
        Fill(*bars, c.Points);
        chart.Pages()->SetMaxPointsPerPage(c.PerPage);
        chart.Pages()->SetCurrent(c.Page);
        EXPECT_EQ(tool->GetText(), c.Text);
    }
    // The last case left the chart on page 1 of 1; the %s after the placeholders must come out as
    // written.
    tool->SetFormat("%d-%d%s");
    EXPECT_EQ(tool->GetText(), "1-1%s");
}

TEST_F(PageNumToolTest, AutoSizeWidensTheBoxForTheButtonsTowardsTheFreeSide)
{
    struct TCase {
        const char* Name;
        TAnnotationPosition Position;
        bool Custom;
        int LeftMoves, RightMoves;
    };
    // 2 x ButtonWidth (12) + 8.
    const TCase cases[] = {
        {"right top", ppRightTop, false, -32, 0},
        {"right bottom", ppRightBottom, false, -32, 0},
        {"centre", ppCenter, false, -32, 0},
        {"left top", ppLeftTop, false, 0, 32},
        {"left bottom", ppLeftBottom, false, 0, 32},
        {"custom", ppRightTop, true, 0, 32},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tool->SetPosition(c.Position);
        // The custom flag is set on the shape explicitly, after the position and the coordinates.
        if (c.Custom) {
            tool->SetLeft(40);
            tool->SetTop(50);
            tool->Shape().SetCustomPosition(true);
        }
        // The box is measured without and then with buttons, so the checks compare differences and
        // do not depend on the width of the text in the font at hand.
        tool->SetShowButtons(false);
        const TRect plain = tool->GetBounds();
        tool->SetShowButtons(true);
        const TRect widened = tool->GetBounds();
        // Only one edge may move. For right top the left edge goes 32 to the left and the right
        // edge stays; for left top it is the other way round.
        EXPECT_EQ(widened.Left - plain.Left, c.LeftMoves);
        EXPECT_EQ(widened.Right - plain.Right, c.RightMoves);
        EXPECT_EQ(widened.Top, plain.Top);
        EXPECT_EQ(widened.Bottom, plain.Bottom);
        // The buttons sit inside the widened box.
        EXPECT_EQ(tool->PreviousButton()[0].X, widened.Left + 3);
        EXPECT_EQ(tool->NextButton()[0].X, widened.Right - 4);
    }
    // A box of fixed size keeps it.
    tool->SetPosition(ppRightTop);
    // The buttons are still shown from the last case, so a box that ignored AutoSize would be
    // wider than the 100 set here.
    tool->SetAutoSize(false);
    tool->SetWidth(100);
    EXPECT_EQ(tool->GetBounds().Right - tool->GetBounds().Left, 100);
}

TEST_F(PageNumToolTest, TheTextMovesAwayFromTheButtonOnItsSide)
{
    struct TCase {
        TAlignment Alignment;
        bool Buttons;
        int Offset;
    };
    // A positive offset moves the text right, away from the previous button, and a negative one
    // moves it left, away from the next. The 16 is half of the 32 that the buttons add; centred
    // text needs no shift, nor does text without buttons.
    for (const TCase c : {TCase{taLeftJustify, true, 16}, TCase{taRightJustify, true, -16},
                          TCase{taCenter, true, 0}, TCase{taLeftJustify, false, 0}}) {
        tool->SetTextAlignment(c.Alignment);
        tool->SetShowButtons(c.Buttons);
        EXPECT_EQ(tool->GetTextOffset(), c.Offset) << c.Alignment << " " << c.Buttons;
    }
}

TEST_F(PageNumToolTest, ChartFilesKeepTheToolAndTheLibraryFormatIsNotStored)
{
    AddBars(chart, 25);
    // The search runs over the whole saved chart, so a property of any other component with Format
    // in its name would fail it as well.
    const std::string plain = toolstest::Saved(chart, true);
    EXPECT_EQ(plain.find("Format"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("TextAlignment"), std::string::npos) << plain;

    // The values are changed before saving so that the loaded tool can only show them if the file
    // carried them.
    tool->SetFormat("%d / %d");
    tool->SetButtonWidth(9);
    tool->SetShowButtons(false);
    tool->SetTextAlignment(taRightJustify);
    tool->ButtonPen().SetColor(clRed);
    tool->EnabledButton()->SetStartColor(clBlue);
    tool->SetPosition(ppRightBottom);
    const std::string first = toolstest::Saved(chart);
    EXPECT_NE(toolstest::Saved(chart, true).find("Format = '%d / %d'"), std::string::npos);
    const auto loaded = toolstest::Loaded(first);
    // The count is asserted first because the next line takes tool 0.
    ASSERT_EQ(loaded->Tools()->Count(), 1);
    auto* back = dynamic_cast<TPageNumTool*>(loaded->Tools()->GetTool(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Format(), "%d / %d");
    EXPECT_EQ(back->ButtonWidth(), 9);
    EXPECT_FALSE(back->ShowButtons());
    EXPECT_EQ(back->TextAlignment(), taRightJustify);
    EXPECT_EQ(back->ButtonPen().Color(), clRed);
    EXPECT_EQ(back->EnabledButton()->StartColor(), clBlue);
    // Saving the loaded chart must give the same content again, which also catches stored
    // properties that have no check of their own above.
    EXPECT_EQ(toolstest::Saved(*loaded), first);
    toolstest::ExpectSeedsHoldChart(chart, "pagenum");
}

TEST_F(PageNumToolTest, AssignCopiesTheButtonsAndTheFormat)
{
    tool->SetFormat("%d of %d");
    tool->SetButtonWidth(20);
    tool->DisabledButton()->SetEndColor(clGreen);
    // The copy belongs to no chart, so Assign has to work without one. The alignment was never
    // changed and must still be centred afterwards.
    TPageNumTool copy;
    copy.Assign(tool);
    EXPECT_EQ(copy.Format(), "%d of %d");
    EXPECT_EQ(copy.ButtonWidth(), 20);
    EXPECT_EQ(copy.DisabledButton()->EndColor(), clGreen);
    EXPECT_EQ(copy.TextAlignment(), taCenter);
}

TEST_F(PageNumToolTest, TheUnitOffersItsClassToThePagingPageWhileStarted)
{
    ASSERT_EQ(PageNumToolClass(), &TPageNumTool::StaticClass());
    EXPECT_GE(GetToolClassList().IndexOf(&TPageNumTool::StaticClass()), 0);
    TChart other;
    other.SetName("Chart2");
    // The second chart has no tools yet, so this call has to take the creating path, through the
    // class that the unit registered.
    TDuvCustomTool* made = FindOrCreatePageNumTool(&other);
    EXPECT_NE(dynamic_cast<TPageNumTool*>(made), nullptr);
    // Stopping the unit must withdraw both the paging class and the entry in the tool list, where
    // a negative index means not found.
    DuvPageNumToolFinalization();
    EXPECT_EQ(PageNumToolClass(), nullptr);
    EXPECT_LT(GetToolClassList().IndexOf(&TPageNumTool::StaticClass()), 0);
    // The unit is started again because the registration is shared: the fixture still has to stop
    // the modules, and later code expects the class to be there.
    DuvPageNumToolInitialization();
    EXPECT_EQ(PageNumToolClass(), &TPageNumTool::StaticClass());
}

// In a window on the real canvas: which brush each button has, and what presses and moves do.
class PageNumMouseTest : public toolstest::MouseChartTest {
protected:
    // The base SetUp runs first, then 25 points at 10 a page give three pages: a first, a middle
    // and a last one. Show comes last so that the window opens with the tool in place.
    void SetUp() override
    {
        MouseChartTest::SetUp();
        AddBars(chart, 25);
        chart.Pages()->SetMaxPointsPerPage(10);
        tool = new TPageNumTool(&chart);
        tool->SetParentChart(&chart);
        tool->SetPosition(ppCenter);
        tool->SetButtonWidth(16);
        Show();
    }
    // The average of the three corners lies inside the triangle, clear of its edges, so it serves
    // both as a place to press and as a pixel to sample. For (0, 0), (12, 6) and (0, 12) it is (4,
    // 6).
    static QPoint Centre(const TPointArray& t)
    {
        return {(t[0].X + t[1].X + t[2].X) / 3, (t[0].Y + t[1].Y + t[2].Y) / 3};
    }
    // The enabled gradient runs from black, the disabled one from white, both to silver.
    bool LooksEnabled(const TPointArray& triangle)
    {
        // repaint draws at once, unlike update, so the buffer read next shows the current page.
        // The cast below holds only because this fixture uses the real canvas.
        host->repaint();
        const QImage* buffer = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap();
        // Silver is grey 192, so halfway along the enabled gradient is about 96 and along the
        // disabled one about 224; the limit 0x90 is 144 and lies between them.
        return qGray(buffer->pixel(Centre(triangle))) < 0x90;
    }
    TPageNumTool* tool = nullptr;
};

TEST_F(PageNumMouseTest, ButtonsPageTheChartAndShowTheHandOnlyWhenAvailable)
{
    // This is what a move must report over a button that can be used: the event taken and the hand
    // cursor shown.
    const toolstest::TAfterEvent offered{true, crHandPoint};
    struct TStep {
        const char* Name;
        bool PressNext;  // else the previous button
        int PageAfter;
    };
    // The steps are chained, each starting on the page the one before left: 1, 1, 2, 3, 3, 2.
    // Reordering them changes the expected pages.
    const TStep steps[] = {
        {"previous on page 1 does nothing", false, 1},
        {"next", true, 2},
        {"next", true, 3},
        {"next on the last page does nothing", true, 3},
        {"previous", false, 2},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        const int page = chart.Pages()->Current();
        EXPECT_EQ(tool->GetText(), "Page " + std::to_string(page) + " of 3");
        EXPECT_EQ(LooksEnabled(tool->PreviousButton()), page > 1);
        EXPECT_EQ(LooksEnabled(tool->NextButton()), page < 3);
        // The centres are taken anew in every round, after the repaints above, so they follow the
        // box if its text changes its width.
        const QPoint previous = Centre(tool->PreviousButton()), next = Centre(tool->NextButton());
        // Comparing two conditions checks both directions: the hand must appear when there is a
        // page to go to and must be absent when there is none.
        EXPECT_EQ(Move(previous) == offered, page > 1);
        EXPECT_EQ(Move(next) == offered, page < 3);
        Press(s.PressNext ? next : previous);
        // The release ends the press, so the next step starts with no button held down.
        Release(s.PressNext ? next : previous);
        EXPECT_EQ(chart.Pages()->Current(), s.PageAfter);
    }
    // Without buttons the presses fall to the annotation.
    tool->SetShowButtons(false);
    Settle();
    // The chart is on page 2, where this press would go to page 1 if the hidden button still
    // answered; the triangle can still be asked for its place.
    Press(Centre(tool->PreviousButton()));
    EXPECT_EQ(chart.Pages()->Current(), 2);
}

TEST_F(PageNumMouseTest, AnUnpagedChartShowsOneOfOneWithBothButtonsDisabled)
{
    // A page size of 0 turns paging off, so all 25 points are on one page and neither direction
    // has anywhere to go.
    chart.Pages()->SetMaxPointsPerPage(0);
    EXPECT_EQ(tool->GetText(), "Page 1 of 1");
    EXPECT_FALSE(LooksEnabled(tool->PreviousButton()));
    EXPECT_FALSE(LooksEnabled(tool->NextButton()));
    // The press has to leave the page at 1, which shows that the button is disabled in effect and
    // not only in its colour.
    Press(Centre(tool->NextButton()));
    EXPECT_EQ(chart.Pages()->Current(), 1);
}

}  // namespace
