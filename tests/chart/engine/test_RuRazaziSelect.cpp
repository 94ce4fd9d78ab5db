/*
 * Tests the hover and selection highlights of a chart element: their default look, which changes
 * repaint, what Assign copies and what streaming writes. The repaint tests hang a panel on a
 * counting window, bind a TDuvSelected to an element and compare the repaint count before and
 * after one action, so the baseline has to be read once the setup is done. The streaming test
 * wraps a selection in a small component with a published property, writes it as text and reads
 * that text into a second holder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/DuvCanvas.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

using enginetest::ComponentTextOf;
using enginetest::ReadComponentText;
using enginetest::TCountingWindow;
using enginetest::TTestSeries;

namespace {

class SelectTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test and calls this before the body, so
    // StartChartModules runs again for every test here and must bear repeated calls in one
    // process.
    void SetUp() override { enginetest::StartChartModules(); }
};

TEST_F(SelectTest, NewHighlightsHaveTheirOwnLook)
{
    TDuvHover hover;
    EXPECT_TRUE(hover.Visible());
    EXPECT_TRUE(hover.Font()->Style().Contains(fsBold));
    EXPECT_EQ(hover.Pen().Color(), TDuvCanvas::ColorWithAlpha(clRed, 128));
    EXPECT_EQ(hover.Pen().Width(), 3);

    TDuvSelected selected;
    EXPECT_FALSE(selected.Visible());
    EXPECT_EQ(selected.Pen().Color(), clRed);
    EXPECT_EQ(selected.Pen().Width(), 2);
    // -1 stands for no item, which leaves 0 free for the first one.
    EXPECT_EQ(selected.HoverIndex(), -1);
    EXPECT_EQ(selected.ItemIndex(), -1);
    EXPECT_TRUE(selected.Hover()->Visible());
}

struct ShownChangeRepaintCase {
    const char* name;
    bool hoverVisible, selectionVisible;
    std::function<void(TDuvSelected&)> act;  // on a state with hover item 2 and selected item 5
    // Counted as the difference around act alone, so repaints from the setup do not matter.
    int repaints;
};

TEST_F(SelectTest, HoverAndSelectionRepaintOnlyAChangeThatShows)
{
    const ShownChangeRepaintCase cases[] = {
        {"hover moves, hover visible", true, false, [](TDuvSelected& s) { s.SetHoverItem(3); }, 1},
        {"hover stays", true, true, [](TDuvSelected& s) { s.SetHoverItem(2); }, 0},
        {"hover moves, hover hidden", false, true, [](TDuvSelected& s) { s.SetHoverItem(-1); }, 0},
        {"selection moves, visible", false, true, [](TDuvSelected& s) { s.SelectItem(0); }, 1},
        {"selection stays", true, true, [](TDuvSelected& s) { s.SelectItem(5); }, 0},
        {"selection moves, hidden", true, false, [](TDuvSelected& s) { s.SelectItem(-1); }, 0},
    };
    for (const ShownChangeRepaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCountingWindow window;
        TCustomAxisPanel chart(nullptr);
        chart.SetWindow(&window);
        TTestSeries series;
        series.SetParentChart(&chart);
        TDuvSelected selected(&series);
        // Both indexes are set before the visibility flags, so each case starts from the same
        // state. A case that passes 2 or 5 again therefore asks for no change.
        selected.SetHoverItem(2);
        selected.SelectItem(5);
        selected.Hover()->SetVisible(c.hoverVisible);
        selected.SetVisible(c.selectionVisible);
        const int before = window.Repaints;
        c.act(selected);
        EXPECT_EQ(window.Repaints - before, c.repaints);
        // The links are cut while all objects still live. The locals then go in reverse order:
        // selection, series, panel, window.
        series.SetParentChart(nullptr);
        chart.SetWindow(nullptr);
    }
}

TEST_F(SelectTest, TheElementsOwnerRepaints)
{
    TCountingWindow window;
    TCustomAxisPanel chart(nullptr);
    chart.SetWindow(&window);
    TTestSeries series;
    series.SetParentChart(&chart);
    TDuvShape shape(&chart);
    // A series, a shape and the panel itself reach the selection as plain TObject pointers, so
    // RepaintElement has to find the way to the window for each kind.
    const std::pair<const char*, TObject*> elements[] = {{"series", &series}, {"shape", &shape}, {"panel", &chart}};
    for (const auto& [name, element] : elements) {
        SCOPED_TRACE(name);
        TDuvSelected selected(element);
        const int before = window.Repaints;
        selected.RepaintElement();
        EXPECT_EQ(window.Repaints - before, 1);
    }
    TDuvSelected alone;
    alone.RepaintElement();  // no element: nothing to repaint
    series.SetParentChart(nullptr);
    chart.SetWindow(nullptr);
}

TEST_F(SelectTest, AssignCopiesTheHoverAndTheTextSettings)
{
    TDuvSelected source;
    source.Hover()->SetVisible(false);
    source.Hover()->Pen().SetWidth(5);
    source.SetText("Picked");
    source.SetVisible(true);
    // Gives the source a state that differs from a new object's -1, so a copied hover index would
    // show below.
    source.SetHoverItem(4);
    TDuvSelected copy;
    copy.Assign(&source);
    EXPECT_FALSE(copy.Hover()->Visible());
    EXPECT_EQ(copy.Hover()->Pen().Width(), 5);
    EXPECT_EQ(copy.Text(), "Picked");
    EXPECT_TRUE(copy.Visible());
    EXPECT_EQ(copy.HoverIndex(), -1) << "the state is not a setting";

    TDuvSelected viaSetter;
    viaSetter.SetHover(source.Hover());
    EXPECT_FALSE(viaSetter.Hover()->Visible());
    // The setter copies the settings into the hover object the selection already has, so the two
    // pointers stay different.
    EXPECT_NE(viaSetter.Hover(), source.Hover());
}

// Publishes a selection the way chart elements do.
class TSelectionHolder : public TComponent {
    QB_CLASS(TSelectionHolder, TComponent)
public:
    explicit TSelectionHolder(TComponent* owner) : TComponent(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TSelectionHolder>& p)
    {
        p.Object("Selected", &TSelectionHolder::Get, &TSelectionHolder::Set);
    }
    // The getter is const yet hands out a pointer that can change the selection, which is why the
    // field is mutable.
    TDuvSelected* Get() const { return &selected; }
    // Copies the settings, so the holder keeps its own object and the caller keeps the one passed
    // in.
    void Set(const TDuvSelected* value) { selected.Assign(value); }
    mutable TDuvSelected selected;
};

TEST_F(SelectTest, TheHoverStreamsOnlyWhenChanged)
{
    TSelectionHolder holder(nullptr);
    holder.SetName("Holder1");
    // With every setting at its default the selection writes no line at all, not even an empty
    // entry.
    EXPECT_EQ(ComponentTextOf(holder), "object Holder1: TSelectionHolder\r\nend\r\n");
    holder.selected.Hover()->SetVisible(false);
    const std::string changed = ComponentTextOf(holder);
    EXPECT_NE(changed.find("  Selected.Hover.Visible = False\r\n"), std::string::npos) << changed;
    TSelectionHolder copy(nullptr);
    ReadComponentText(copy, changed);
    EXPECT_FALSE(copy.selected.Hover()->Visible());
    // Writing the copy again gives the same text, including the name Holder1, which the copy can
    // have got from reading alone.
    EXPECT_EQ(ComponentTextOf(copy), changed);
}

}  // namespace
