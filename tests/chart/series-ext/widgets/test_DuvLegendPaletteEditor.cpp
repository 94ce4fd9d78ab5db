// The legend palette tool's editor: the series it offers, the controls writing the scale's
// settings, percent positions capped at the whole, and the pages editing the scale chart's own
// panel, axis, titles, lines, border and marker.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvEdiTitl.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/series-ext/DuvLegendPalette.h"
#include "chart/series-ext/DuvPolarGrid.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/widgets/DuvLegendPaletteEditor.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "chart/series/Series.h"
#include "chart/tools/support_ToolEditorTest.h"

namespace {

// Holds two charts, each with a palette tool: the editor under test is opened on the first, and
// the second is passed along to ExpectControlsWrite. The reference to the tool points into the
// first chart, so that chart must stay declared before it.
class LegendPaletteEditor : public testing::Test {
protected:
    // Runs after the tools are constructed but before a test body opens an editor, so the modules
    // are started by the time a form is asked for.
    LegendPaletteEditor() { seriesexteditortest::StartSeriesExtEditorModules(); }

    template <class S>
    S* Add(toolstest::TToolOnChart& on, const char* name)
    {
        // The chart is passed as owner and then as parent, so the caller merely uses the returned
        // pointer and does not delete it.
        auto* series = new S(&on.chart);
        series->SetName(name);
        series->SetParentChart(&on.chart);
        return series;
    }
    TLegendPaletteEditor& Form(toolstest::TEmbeddedToolEditor& e) { return e.As<TLegendPaletteEditor>(); }

    toolstest::TToolOnChart edited{TLegendPaletteTool::StaticClass()};
    toolstest::TToolOnChart coded{TLegendPaletteTool::StaticClass()};
    TLegendPaletteTool& tool = edited.Tool<TLegendPaletteTool>();
};

TEST_F(LegendPaletteEditor, TheChooserListsThePaletteSeriesThenThePolarGrids)
{
    // The polar grid is added first and yet expected last, which shows that the chooser groups by
    // kind and keeps the order of adding within a group. The line series has no palette and drops
    // out.
    Add<TPolarGridSeries>(edited, "Polar1");
    Add<TLineSeries>(edited, "Line1");
    Add<TContourSeries>(edited, "Contour1");
    auto* contour = Add<TContourSeries>(edited, "Contour2");
    tool.SetSeries(contour);
    // Resets the repaint count after the set-up. Together with the copied property values it lets
    // the end of the test show that opening the editor changed and repainted nothing.
    edited.TakeRepaints();
    const std::vector<std::string> before = toolstest::PublishedValues(tool);
    toolstest::TEmbeddedToolEditor e(edited.tool);
    QStringList items;
    for (int i = 0; i < Form(e).CBSeries->count(); ++i) items << Form(e).CBSeries->itemText(i);
    EXPECT_EQ(items, QStringList({"Contour1", "Contour2", "Polar1"}));
    EXPECT_EQ(Form(e).CBSeries->currentText(), "Contour2");
    EXPECT_EQ(toolstest::ChangedValues(before, toolstest::PublishedValues(tool)), std::vector<std::string>{});
    EXPECT_EQ(edited.TakeRepaints(), 0);
}

TEST_F(LegendPaletteEditor, EachControlWritesItsProperty)
{
    toolstest::TEmbeddedToolEditor editor(edited.tool);
    // Each row names a control, the action on it, and the property with the value expected
    // afterwards. The transparency row negates the current value, so it holds whatever the default
    // is, whereas the other check boxes state the value one click must give.
    toolstest::ExpectControlsWrite(editor, edited, coded,
                                   {
                                       {"RBOther", toolstest::Click(), "Axis", "laOther"},
                                       {"RBBoth", toolstest::Click(), "Axis", "laBoth"},
                                       {"CBTransp", toolstest::Click(), "Transparent", !tool.Transparent()},
                                       {"CBSmooth", toolstest::Click(), "Smooth", true},
                                       {"CBVertical", toolstest::Click(), "Vertical", false},
                                       {"CBInverted", toolstest::Click(), "Inverted", true},
                                       {"UDLeft", toolstest::SpinTo(35), "Left", 35},
                                       {"UDTop", toolstest::SpinTo(-15), "Top", -15},
                                       {"UDWidth", toolstest::SpinTo(60), "Width", 60},
                                       {"UDHeight", toolstest::SpinTo(250), "Height", 250},
                                   });
}

TEST_F(LegendPaletteEditor, PercentCapsThePositionAtTheWhole)
{
    // The cap works on the upper side alone: 300 becomes 100, while -40 passes through, since a
    // position may lie outside the chart to the left or above.
    EXPECT_EQ(TLegendPaletteEditor::CappedPercent(300), 100);
    EXPECT_EQ(TLegendPaletteEditor::CappedPercent(100), 100);
    EXPECT_EQ(TLegendPaletteEditor::CappedPercent(-40), -40);
    // Both are set as pixels before the editor opens. Left is beyond 100 and gets capped on the
    // change of units, while Top at 40 shows that a smaller value is kept.
    tool.SetLeft(300);
    tool.SetTop(40);
    toolstest::TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(editor.CBUnits->currentText(), "Pixels");
    // Index 0 is percent and index 1 is pixels.
    editor.CBUnits->setCurrentIndex(0);
    EXPECT_EQ(tool.PositionUnits(), muPercent);
    EXPECT_EQ(tool.Left(), 100);
    EXPECT_EQ(tool.Top(), 40);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDLeft")->value(), 100);
    editor.CBUnits->setCurrentIndex(1);
    EXPECT_EQ(tool.PositionUnits(), muPixels);
    // The way back does not restore 300: the cap was written to the tool, so the old position is
    // gone.
    EXPECT_EQ(tool.Left(), 100);
}

TEST_F(LegendPaletteEditor, ThePagesEditTheScaleChartsOwnObjects)
{
    toolstest::TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    auto& scale = tool.PaletteChart();
    struct Case {
        QWidget* Page;
        TPersistent* Edited;
    };
    // These three pages hand their object straight to the page editor as its tag, so one loop
    // covers them. The panel, axis and title pages are checked separately because they are given
    // the chart or a part of it through their own accessors.
    const Case cases[] = {
        {editor.TabLines, &tool.Pen()},
        {editor.TabBorder, tool.Border()},
        {editor.TabPointer, tool.Pointer()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page->objectName().toStdString());
        // A page's editor is created when its tab is first selected, so it must be null before and
        // set after.
        EXPECT_EQ(editor.PageEditor(c.Page), nullptr);
        editor.PageControl1->setCurrentWidget(c.Page);
        ASSERT_NE(editor.PageEditor(c.Page), nullptr);
        EXPECT_EQ(editor.PageEditor(c.Page)->Tag(), c.Edited);
    }
    editor.PageControl1->setCurrentWidget(editor.TabPanel);
    ASSERT_NE(editor.PageEditor(editor.TabPanel), nullptr);
    // Casting to a reference throws if the editor has another type, whereas the pointer casts
    // below give null, which the assertions catch.
    EXPECT_EQ(dynamic_cast<TFormDuvPanel&>(*editor.PageEditor(editor.TabPanel)).Tag(), &scale);
    editor.PageControl1->setCurrentWidget(editor.TabAxes);
    auto* axis = dynamic_cast<TFormDuvAxis*>(editor.PageEditor(editor.TabAxes));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->Axis(), scale.LeftAxis());
    editor.PageControl1->setCurrentWidget(editor.TabTitles);
    auto* titles = dynamic_cast<TFormDuvTitle*>(editor.PageEditor(editor.TabTitles));
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->Title(), scale.Title());
}

TEST_F(LegendPaletteEditor, EveryPageFitsItsControls)
{
    // The form gets a fixed size, so whether the controls fit is judged against the same room on
    // each run.
    toolstest::TEmbeddedToolEditor editor(edited.tool, {420, 329});
    toolstest::ExpectPagesFit(editor, "legend-palette");
}

}  // namespace
