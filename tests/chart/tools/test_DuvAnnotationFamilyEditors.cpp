// The editors derived from the annotation editor: link, banner, page number and custom legend.
// Each adds its pages to the annotation's, opens on its own page, and its controls write the
// tool's properties as setting them in code would.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvBannerTool.h"
#include "chart/tools/DuvCustomLegendTool.h"
#include "chart/tools/DuvLinkTool.h"
#include "chart/tools/DuvPageNumTool.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvBannerToolEditor.h"
#include "chart/tools/widgets/DuvCustomLegendToolEditor.h"
#include "chart/tools/widgets/DuvLinkToolEditor.h"
#include "chart/tools/widgets/DuvPageNumToolEditor.h"

using namespace toolstest;

namespace {

TEST(LinkToolEditor, OpensOnTheLinkPageAndWritesAddressHintAndText)
{
    // Both links lose their text, the edited one and its twin. If just one did, the address would
    // become the text of that one alone and the two would no longer agree.
    TToolOnChart edited(TLinkTool::StaticClass()), coded(TLinkTool::StaticClass());
    edited.Tool<TLinkTool>().SetText("");
    coded.Tool<TLinkTool>().SetText("");
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TLinkToolEditor>();
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabLink);
    ASSERT_NE(editor.ShapeEditor(), nullptr);
    // An address given to a link without text becomes its text, which the form shows at once.
    ExpectControlsWrite(e, edited, coded,
                        {
                            {"EURL", Type("https://example.org/"), "URL", "https://example.org/"},
                            {"EText", Type("Example"), "Text", "Example"},
                            {"EHint", Type("Opens the example"), "Hint", "Opens the example"},
                            {"EURL", Type("https://example.org/a"), "URL", "https://example.org/a"},
                        });
    // A link with a text keeps it when its address changes.
    EXPECT_EQ(edited.Tool<TLinkTool>().Text(), "Example");
    // The first row made the address the text, and the second replaced it with "Example". When the
    // fourth row changes the address, the link has a text, so neither the tool nor the box may
    // change it.
    EXPECT_EQ(editor.Built().Get<QLineEdit>("EText")->text(), "Example");
}

TEST(LinkToolEditor, ShowsTheTextAnAddressGaveTheLink)
{
    TToolOnChart on(TLinkTool::StaticClass());
    // The text is cleared before the form opens, because a link takes its address as text only
    // while it has none.
    on.Tool<TLinkTool>().SetText("");
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TLinkToolEditor>();
    // Only the address box is touched and no refresh is asked for, so the form itself has to bring
    // the text box up to date.
    Type("www.example.org")(editor.Built().Get<QLineEdit>("EURL"));
    EXPECT_EQ(editor.Built().Get<QLineEdit>("EText")->text(), "www.example.org");
}

TEST(BannerEditor, ItsPageComesFirstAndOpens)
{
    TToolOnChart on(TBannerTool::StaticClass());
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TBannerEditor>();
    // The page is looked up by its index and not just by being current, since a page added at the
    // end could also be opened first.
    EXPECT_EQ(editor.PageControl1->widget(0), editor.TabBanner);
    EXPECT_EQ(editor.PageControl1->tabText(0), "Banner");
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabBanner);
    // The annotation's pages follow in their order.
    EXPECT_EQ(editor.PageControl1->widget(1), editor.TabShape);
    // These are a new banner's own delay and step, so the boxes must have been filled from the
    // tool.
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDDelay")->value(), 50);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDStep")->value(), 5);
}

TEST(BannerEditor, EachControlWritesItsProperty)
{
    TToolOnChart edited(TBannerTool::StaticClass()), coded(TBannerTool::StaticClass());
    TEmbeddedToolEditor e(edited.tool);
    // Scrolling is on at first, so the click switches it off, and the delay, step and direction
    // must still be written while the banner stands still. The last row returns the direction to
    // the first choice, which shows that the list works both ways.
    ExpectControlsWrite(e, edited, coded,
                        {
                            {"CBScroll", Click(), "Scroll", false},
                            {"UDDelay", SpinTo(120), "ScrollDelay", 120},
                            {"UDStep", SpinTo(9), "ScrollStep", 9},
                            {"CBDirection", Choose(1), "ScrollDirection", "sdLeftRight"},
                            {"CBBlink", Click(), "Blink", true},
                            {"UDBlinkOn", SpinTo(700), "BlinkDelayOn", 700},
                            {"UDBlinkOff", SpinTo(200), "BlinkDelayOff", 200},
                            {"CBDirection", Choose(0), "ScrollDirection", "sdRightLeft"},
                        });
    // Blinking and scrolling are stopped again before the charts go.
    edited.Tool<TBannerTool>().SetBlink(false);
    // The twin was given the same settings as the edited banner, so it blinks as well and has to
    // be stopped separately.
    coded.Tool<TBannerTool>().SetBlink(false);
}

TEST(PageNumToolEdit, OpensOnItsButtonsPageAndWritesItsSettings)
{
    TToolOnChart edited(TPageNumTool::StaticClass()), coded(TPageNumTool::StaticClass());
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TPageNumToolEdit>();
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabButtons);
    ASSERT_NE(editor.ShapeEditor(), nullptr);
    // A new tool's button width is 12, so the 20 set below is a real change.
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDButtonWidth")->value(), 12);
    // The buttons are hidden first and shown again last, so the width in between is written while
    // they are hidden.
    ExpectControlsWrite(e, edited, coded,
                        {
                            {"CBButtons", Click(), "ShowButtons", false},
                            {"UDButtonWidth", SpinTo(20), "ButtonWidth", 20},
                            {"CBButtons", Click(), "ShowButtons", true},
                        });
}

TEST(PageNumToolEdit, TheInnerPagesEmbedTheirBrushAndPenEditorsOnFirstSight)
{
    TToolOnChart on(TPageNumTool::StaticClass());
    auto& tool = on.Tool<TPageNumTool>();
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TPageNumToolEdit>();
    // The active inner page is prepared when the form shows.
    ASSERT_NE(editor.EnabledEditor(), nullptr);
    // The form edits the tool's own brush, so the tag must be that brush's address and not a copy
    // with equal values.
    EXPECT_EQ(editor.EnabledEditor()->Tag(), &tool.EnabledBrush());
    EXPECT_EQ(editor.DisabledEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor(), nullptr);
    // The visit ends on the enabled page, where it also started. A second visit therefore begins
    // from the same place, and each of its steps is a real change of page.
    const auto visit = [&editor] {
        for (QWidget* page : {editor.TabDisabled, editor.TabButtonBorder, editor.TabEnabled})
            editor.PageButtons->setCurrentWidget(page);
    };
    visit();
    ASSERT_NE(editor.DisabledEditor(), nullptr);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.DisabledEditor()->Tag(), &tool.DisabledBrush());
    EXPECT_EQ(editor.BorderEditor()->Tag(), &tool.ButtonPen());
    // Coming back embeds nothing more.
    const TBrushDialog* disabled = editor.DisabledEditor();
    // The pointer above would show a dialog that was replaced, and this count a dialog that was
    // added beside it. The search goes through all levels below the tab control, so it covers the
    // three pages at once.
    const int forms = static_cast<int>(editor.PageButtons->findChildren<TDuvEditorForm*>().size());
    visit();
    EXPECT_EQ(editor.DisabledEditor(), disabled);
    EXPECT_EQ(static_cast<int>(editor.PageButtons->findChildren<TDuvEditorForm*>().size()), forms);
}

// The edited legend gets the form, and coded is its twin for the comparison with settings made in
// code. The tool reference needs edited to be built first.
class CustomLegendEditor : public testing::Test {
protected:
    TToolOnChart edited{TCustomLegendTool::StaticClass()};
    TToolOnChart coded{TCustomLegendTool::StaticClass()};
    TCustomLegendTool& tool = edited.Tool<TCustomLegendTool>();
};

TEST_F(CustomLegendEditor, TheOptionsWriteDragAndResize)
{
    TEmbeddedToolEditor e(edited.tool);
    // Dragging and resizing are both allowed at first, so the first two clicks switch them off.
    // The last click switches dragging on again and must leave resizing off.
    ExpectControlsWrite(e, edited, coded,
                        {
                            {"CBDrag1", Click(), "AllowDrag", false},
                            {"CBResize1", Click(), "AllowResize", false},
                            {"CBDrag1", Click(), "AllowDrag", true},
                        });
}

TEST_F(CustomLegendEditor, EachGridChangeWritesTheGridAndRepaints)
{
    tool.Grid()->SetColCount(2);
    tool.Grid()->SetRowCount(3);
    // The column comes before the row, counted from zero. In a grid of 2 columns and 3 rows, cell
    // (1, 2) is the last one, so it would be lost first if a change of size rebuilt the grid.
    tool.Grid()->SetCell(1, 2, "kept");
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TCustomLegendToolEditor>();
    EXPECT_EQ(editor.UDColCount->value(), 2);
    EXPECT_EQ(editor.UDRowCount->value(), 3);
    EXPECT_EQ(editor.UDGridWidth->value(), 64);
    // TakeRepaints returns the count and starts it again, as the loop below relies on by expecting
    // 1 each time.
    EXPECT_EQ(edited.TakeRepaints(), 0) << "loading repaints nothing";
    // Each row ties a box to the grid's matching getter through a member function pointer, so one
    // loop checks all six settings.
    const struct {
        QSpinBox* Edit;
        int Value;
        int (TLegendGrid::*Get)() const;
    } cases[] = {
        {editor.UDColCount, 4, &TLegendGrid::ColCount},     {editor.UDRowCount, 5, &TLegendGrid::RowCount},
        {editor.UDFixedCols, 1, &TLegendGrid::FixedCols},   {editor.UDFixedRows, 1, &TLegendGrid::FixedRows},
        {editor.UDGridWidth, 80, &TLegendGrid::DefaultColWidth},
        {editor.UDGridHeight, 18, &TLegendGrid::DefaultRowHeight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edit->objectName().toStdString());
        // The new value must differ from the one shown, as the columns going from 2 to 4 do. Qt
        // sends no change signal for an equal value, and the expected repaint would not come.
        c.Edit->setValue(c.Value);
        EXPECT_EQ((tool.Grid()->*c.Get)(), c.Value);
        EXPECT_EQ(edited.TakeRepaints(), 1);
    }
    EXPECT_EQ(tool.Grid()->Cell(1, 2), "kept");
    // Column 3 did not exist when the form opened; it came with the change from 2 to 4 columns. It
    // must follow the new default width of 80 and not the old 64.
    EXPECT_EQ(tool.Grid()->ColWidth(3), 80);
    // The grid is no part of the chart's file.
    ExpectControlsWrite(e, edited, coded, {});
}

// A legend whose component is being designed.
class TDesignedLegend : public TCustomLegendTool {
public:
    // The flag is set in the constructor, so it already holds when a form is opened on the legend
    // and decides about its grid page.
    explicit TDesignedLegend(TComponent* owner) : TCustomLegendTool(owner) { SetStateFlags(csDesigning, true); }
};

TEST_F(CustomLegendEditor, TheGridPageHidesWhileTheLegendIsDesigned)
{
    // An ordinary legend is checked first. Without it, a grid page that was hidden for every
    // legend would pass the check further down.
    TEmbeddedToolEditor shown(edited.tool);
    auto& plain = shown.As<TCustomLegendToolEditor>();
    EXPECT_TRUE(plain.PageControl1->isTabVisible(plain.PageControl1->indexOf(plain.TabGrid)));
    // The legend is owned by the edited tool's chart, so the test does not delete it. The form on
    // it is declared later than the chart and is gone before it.
    auto* designed = new TDesignedLegend(&edited.chart);
    designed->SetParentChart(&edited.chart);
    TEmbeddedToolEditor e(designed);
    auto& editor = e.As<TCustomLegendToolEditor>();
    EXPECT_FALSE(editor.PageControl1->isTabVisible(editor.PageControl1->indexOf(editor.TabGrid)));
}

TEST_F(CustomLegendEditor, AnApplicationsGridThatWentLeavesThePageDisabled)
{
    auto* grid = new TLegendGrid(nullptr);
    tool.SetGrid(grid);
    // The grid is freed while the tool still has it as its grid. The tool must have let go of it
    // by the time the form opens, or the form would read freed memory.
    grid->Free();
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TCustomLegendToolEditor>();
    EXPECT_FALSE(editor.TabGrid->isEnabled());
    // Repaints counted so far are dropped, so the check below concerns the next call alone.
    edited.TakeRepaints();
    // A user cannot reach the boxes on a disabled page, so the handler is called directly. Without
    // a grid it must neither write nor repaint.
    editor.GridChange(editor.UDColCount);
    EXPECT_EQ(edited.TakeRepaints(), 0);
}

TEST(AnnotationFamilyPages, EveryPageFitsAndShows)
{
    // The name serves both the failure trace and ExpectPagesFit, so a page that does not fit can
    // be traced to its tool.
    for (const auto& [toolClass, name] : {std::pair{&TLinkTool::StaticClass, "link"},
                                          std::pair{&TBannerTool::StaticClass, "banner"},
                                          std::pair{&TPageNumTool::StaticClass, "page-number"},
                                          std::pair{&TCustomLegendTool::StaticClass, "custom-legend"}}) {
        SCOPED_TRACE(name);
        TToolOnChart on(toolClass());
        TEmbeddedToolEditor editor(on.tool, {303, 253});
        ExpectPagesFit(editor, name);
        // A new banner scrolls, so it is stopped at the end of its turn, before the form and then
        // the chart are destroyed.
        if (auto* banner = dynamic_cast<TBannerTool*>(on.tool)) banner->SetScroll(false);
    }
}

}  // namespace
