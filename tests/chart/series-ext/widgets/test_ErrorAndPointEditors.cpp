/*
 * These tests open the series page on error, high-low, point and related series and check its
 * editors in both directions: controls show the series' values, and changing a control writes back
 * to the series. A test adds a series, sets known values, calls Open, then fetches the typed form
 * with Editor and works its controls through Drive or directly. The page, the chart and the queue
 * of scripted dialog answers are shared fixture state, so a colour answer is pushed before the
 * click that uses it. The last tests go wider: they look up the registered form for a list of
 * series, then visit and close editors to see that their tabs go too.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvErrorPoint.h"
#include "chart/series-ext/DuvHighLowLine.h"
#include "chart/series-ext/DuvPoin3.h"
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaTower.h"
#include "chart/series-ext/DuvSurfaVector.h"
#include "chart/series-ext/ErrorBar.h"
#include "chart/series-ext/ImageBar.h"
#include "chart/series-ext/widgets/DuvErrBarEd.h"
#include "chart/series-ext/widgets/DuvErrorPoint3DEdit.h"
#include "chart/series-ext/widgets/DuvErrorPointEdit.h"
#include "chart/series-ext/widgets/DuvHighLowEdit.h"
#include "chart/series-ext/widgets/DuvHighLowLineEditor.h"
#include "chart/series-ext/widgets/DuvPo3DEdit.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/series-ext/widgets/support_SeriesPageEditors.h"
#include "chart/series/StatCharHistogram.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/WindowChecks.h"

namespace {

using namespace seriesexteditortest;

// The two series of the error editor.
struct TErrorKind {
    // Label for SCOPED_TRACE, so a failure inside a loop says which of the two kinds was open.
    const char* Name;
    // Picks the class AddError creates and flips the expectations that differ between the kinds.
    bool ErrorBar;
};
constexpr TErrorKind kErrorKinds[] = {{"error", false}, {"error bar", true}};

// Fixture for the tests below: on top of the page helpers it keeps the scripted answers in force
// for the length of a test.
class ErrorAndPointEditors : public SeriesPageFixture {
protected:
    // A new error series or error bar series, alone in the chart.
    TCustomErrorSeries* AddError(bool errorBar)
    {
        // The page goes before the series it may be showing are freed. The loop takes index 0 each
        // time because freeing a series shortens the chart's list, so the next one moves to the
        // front.
        page.reset();
        while (chart->CountSeries() > 0) FreeComponent(chart->GetSeries(0));
        // Both classes come back as TCustomErrorSeries, which lets the loops over kErrorKinds
        // treat them alike.
        if (errorBar) return Add<TErrorBarSeries>("Error1");
        return Add<TErrorSeries>("Error1");
    }

    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // scope ends while the answers still exist.
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

TEST_F(ErrorAndPointEditors, ErrorEditorShowsAndWritesEachControl)
{
    auto* series = Add<TErrorSeries>("Error1");
    // Starting values for the second column of the table below: width 60, pixels, left style and a
    // colour for each point.
    series->SetErrorWidth(60);
    series->SetErrorWidthUnits(ewuPixels);
    series->SetErrorStyle(essLeft);
    series->SetColorEachPoint(true);
    Open(series);
    // Left is the starting style, so it is checked here; the style rows below cover the buttons
    // that start unchecked.
    EXPECT_TRUE(Editor<TErrorSeriesEditor>().Built().Get<QRadioButton>("RBLeft")->isChecked());
    // A row holds the control, the value it shows first, the value given to it, the property and
    // that property's text afterwards. Row order matters: the series starts in pixels, so RBPixels
    // can show "0" only because the RBPercent row has already moved the units to ewuPercent.
    Drive(*series, {
        {"UDBarWidth", "60", "80", "ErrorWidth", "80"},
        {"RBPercent", "0", "1", "ErrorWidthUnits", "ewuPercent"},
        {"RBPixels", "0", "1", "ErrorWidthUnits", "ewuPixels"},
        {"RBRight", "0", "1", "ErrorStyle", "essRight"},
        {"RBTopBottom", "0", "1", "ErrorStyle", "essTopBottom"},
        {"CBColorEach", "1", "0", "ColorEachPoint", "False"},
    });
    auto& editor = Editor<TErrorSeriesEditor>();
    // The answer must be queued before the click, since the click itself asks for the colour. One
    // choice sets both the series colour and the error pen's colour.
    ui.Push(TUiAnswer::ChooseColor(0x00AA00));
    editor.BColor->click();
    EXPECT_EQ(series->SeriesColor(), 0x00AA00u);
    EXPECT_EQ(series->ErrorPen()->Color(), 0x00AA00u);
}

// The error bar draws its whisker on top of a bar: no style to choose, and a "Bar" tab.
TEST_F(ErrorAndPointEditors, TheErrorBarHidesTheStyleAndAddsTheBarTab)
{
    // The same checks run for both kinds, with c.ErrorBar turning the expected result round: the
    // error series has the style group and no "Bar" tab, the error bar has the tab and no style
    // group.
    for (const TErrorKind& c : kErrorKinds) {
        SCOPED_TRACE(c.Name);
        TCustomErrorSeries* series = AddError(c.ErrorBar);
        Open(series);
        auto& editor = Editor<TErrorSeriesEditor>();
        EXPECT_EQ(editor.Built().Control("RGStyle")->isVisible(), !c.ErrorBar);
        EXPECT_EQ(editor.Built().Control("RGStyle")->isEnabled(), !c.ErrorBar);
        EXPECT_EQ(editortest::TabCount(page->PageSeries, "Bar"), c.ErrorBar ? 1 : 0);
        if (c.ErrorBar) {
            ASSERT_NE(editor.BarEditor(), nullptr);
            EXPECT_EQ(editor.BarEditor()->Tag(), series);
            EXPECT_NE(dynamic_cast<TBarSeriesEditor*>(editor.BarEditor()), nullptr);
            // The bar's own "Stack" tab follows it.
            EXPECT_EQ(page->PageSeries->indexOf(page->PageByCaption("Bar")), 1);
            // Index 1 for "Bar" and 2 for "Stack" fix the order of the tabs, not just their
            // presence.
            EXPECT_EQ(page->PageSeries->indexOf(page->PageByCaption("Stack")), 2);
        }
    }
}

// A pen change on "Border" gives the error series the pen's colour; the error bar keeps its own.
TEST_F(ErrorAndPointEditors, TheBorderPenColoursTheErrorSeriesOnly)
{
    for (const TErrorKind& c : kErrorKinds) {
        SCOPED_TRACE(c.Name);
        TCustomErrorSeries* series = AddError(c.ErrorBar);
        // A colour unlike the one chosen later, so an untouched series colour can be told from a
        // changed one.
        series->SetSeriesColor(0x101010);
        Open(series);
        auto& editor = Editor<TErrorSeriesEditor>();
        // The pen editor does not exist until the Border page is asked for, so this null check has
        // to come before the Control call.
        EXPECT_EQ(editor.PenEditor(), nullptr);
        Control(editor, "TabBorder");
        ASSERT_NE(editor.PenEditor(), nullptr);
        EXPECT_EQ(editor.PenEditor()->Pen(), series->ErrorPen());
        ui.Push(TUiAnswer::ChooseColor(0x0000C0));
        editor.PenEditor()->BColor->click();
        EXPECT_EQ(series->ErrorPen()->Color(), 0x0000C0u);
        // The pen takes 0x0000C0 for both kinds. The error series follows it, while the error bar
        // stays at the 0x101010 set above.
        EXPECT_EQ(series->SeriesColor(), c.ErrorBar ? 0x101010u : 0x0000C0u);
        editor.PenEditor()->TBSize->setValue(3);
        EXPECT_EQ(series->ErrorPen()->Width(), 3);
    }
}

TEST_F(ErrorAndPointEditors, HighLowEditorShowsAndWritesEachControl)
{
    auto* series = Add<THighLowSeries>("HighLow1");
    series->SetColorEachPoint(true);
    series->SetTransparency(15);
    Open(series);
    auto& editor = Editor<THighLowEditor>();
    // The label beside the slider repeats its value: "15" on opening, and "35" once the table
    // below has moved the slider.
    EXPECT_EQ(editor.LTransp->text(), "15");
    Drive(*series, {
        {"CBColorEach", "1", "0", "ColorEachPoint", "False"},
        {"TBTransp", "15", "35", "Transparency", "35"},
    });
    EXPECT_EQ(editor.LTransp->text(), "35");
    ui.Push(TUiAnswer::ChooseColor(0x345678));
    editor.BColor->click();
    EXPECT_EQ(series->SeriesColor(), 0x345678u);
    // The lines, and the high and low sides' pens and fills, each on its own sub-page.
    ExpectSubEditors(editor, {
        {"TabLines", &series->Pen()},
        {"TabHighBorder", series->HighPen()},
        {"TabHighPattern", series->HighBrush()},
        {"TabLowBorder", series->LowPen()},
        {"TabLowPattern", series->LowBrush()},
    });
}

TEST_F(ErrorAndPointEditors, HighLowLineEditorAddsHighAndLowPointerTabs)
{
    auto* series = Add<THighLowLineSeries>("HighLowLine1");
    series->SetColorEachPoint(true);
    Open(series);
    auto& editor = Editor<THighLowLineEditor>();
    // Compared by address: the button must be linked to the series' own pen, not to one that
    // merely looks the same.
    EXPECT_EQ(editor.BPen->LinkedPen(), &series->Pen());
    Drive(*series, {{"CBColorEach", "1", "0", "ColorEachPoint", "False"}});
    // Pairs a tab caption with the pointer its editor must work on; a swap of high and low would
    // fail the address check in the loop.
    const std::pair<const char*, TSeriesPointer*> tabs[] = {{"High", series->HighPointer()},
                                                            {"Low", series->LowPointer()}};
    for (const auto& [caption, pointer] : tabs) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(editortest::TabCount(page->PageSeries, caption), 1);
        QWidget* tab = page->PageByCaption(caption);
        ASSERT_NE(tab, nullptr);
        auto* pointerEditor = tab->findChild<TSeriesPointerEditor*>();
        ASSERT_NE(pointerEditor, nullptr);
        EXPECT_EQ(pointerEditor->Pointer(), pointer);
        page->PageSeries->setCurrentWidget(tab);
        pointerEditor->Built().Get<QCheckBox>("CBDrawPoint")->click();
        // Compared with the box after the click rather than with a fixed value, so the check holds
        // whether the pointer started visible or hidden.
        EXPECT_EQ(pointer->Visible(), pointerEditor->Built().Get<QCheckBox>("CBDrawPoint")->isChecked());
    }
    EXPECT_EQ(editor.HighEditor()->Tag(), series->HighPointer());
    EXPECT_EQ(editor.LowEditor()->Tag(), series->LowPointer());
}

TEST_F(ErrorAndPointEditors, Point3DEditorShowsAndWritesEachControl)
{
    auto* series = Add<TPoint3DSeries>("Point3D1");
    // A fractional depth shows the rounding: 7.6 appears as "8" in the first row below, where
    // cutting off the fraction would give "7".
    series->SetDepthSize(7.6);
    series->SetColorEachPoint(true);
    series->SetTransparency(10);
    Open(series);
    auto& editor = Editor<TPoint3DSeriesEditor>();
    EXPECT_FALSE(editor.BColor->isEnabled()) << "colour button while every point has its own colour";
    // The CBColorEach row turns the option off, which is what enables the colour button checked
    // right after the table.
    Drive(*series, {
        {"UDPointDepth", "8", "12", "DepthSize", "12"},
        {"CBColorEach", "1", "0", "ColorEachPoint", "False"},
        {"TBTransp", "10", "30", "Transparency", "30"},
    });
    EXPECT_TRUE(editor.BColor->isEnabled());
    // A second change of the same box, back to on, shows that the button follows it in both
    // directions and is not merely enabled once.
    editor.Built().Get<QCheckBox>("CBColorEach")->click();
    EXPECT_TRUE(series->ColorEachPoint());
    EXPECT_FALSE(editor.BColor->isEnabled());
    ExpectSubEditors(editor, {{"TabLine", series->LinePen()}, {"TabBaseLine", series->BaseLine()}});
}

TEST_F(ErrorAndPointEditors, Point3DEditorAddsItsPointTabAndRefreshesItsGridPage)
{
    auto* series = Add<TPoint3DSeries>("Point3D1");
    Open(series);
    auto& editor = Editor<TPoint3DSeriesEditor>();
    EXPECT_EQ(editortest::TabCount(page->PageSeries, "Point"), 1);
    EXPECT_EQ(editortest::TabCount(page->PageSeries, "Grid 3D"), 1);
    auto* pointerEditor = dynamic_cast<TSeriesPointerEditor*>(editor.PointEditor());
    ASSERT_NE(pointerEditor, nullptr);
    EXPECT_EQ(pointerEditor->Pointer(), &series->Pointer());
    TGrid3DSeriesEditor* grid = editor.Grid3DPage();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Series(), series);
    // Shown again on another series: the same pages, now on that one.
    auto* other = Add<TPoint3DSeries>("Point3D2");
    // Hidden first because show() on a widget that is already visible sends no show event. The new
    // tag is set in between, so the editor is shown again with the other series in place.
    editor.hide();
    editor.SetTag(other);
    editor.show();
    // The same grid page must be reused. Together with the tab counts of 1 below, this shows that
    // a second showing adds no further "Point" or "Grid 3D" tab.
    EXPECT_EQ(editor.Grid3DPage(), grid);
    EXPECT_EQ(grid->Series(), other);
    EXPECT_EQ(pointerEditor->Pointer(), &other->Pointer());
    EXPECT_EQ(editortest::TabCount(page->PageSeries, "Point"), 1);
    EXPECT_EQ(editortest::TabCount(page->PageSeries, "Grid 3D"), 1);
}

TEST_F(ErrorAndPointEditors, ErrorPointEditorsShowAndWriteEachControl)
{
    // One table serves the 2D and the 3D series; its dotted names reach the size and units through
    // the series' Errors object.
    const std::vector<TControlCase> cases = {
        {"UDBarWidth", "40", "70", "Errors.Size", "70"},
        {"RBPercent", "0", "1", "Errors.SizeUnits", "ewuPercent"},
        {"CBColorEach", "1", "0", "ColorEachPoint", "False"},
    };
    // Generic because the two series are passed as their own types. It sets what the table expects
    // to see first: size 40, pixels (so RBPercent shows "0") and a colour for each point.
    auto setUp = [](auto& series) {
        series.Errors()->SetSize(40);
        series.Errors()->SetSizeUnits(ewuPixels);
        series.SetColorEachPoint(true);
    };
    {
        SCOPED_TRACE("2D");
        auto* series = Add<TErrorPointSeries>("ErrorPoint1");
        setUp(*series);
        Open(series);
        Drive(*series, cases);
        FreeComponent(series);
    }
    {
        SCOPED_TRACE("3D");
        page.reset();
        auto* series = Add<TErrorPoint3DSeries>("ErrorPoint3D1");
        setUp(*series);
        Open(series);
        EXPECT_EQ(Editor<TErrorPoint3DSeriesEditor>().Pages()->currentIndex(), 0) << "opens on Options";
        Drive(*series, cases);
    }
}

// Each line of the border list edits its own pen; front and back only in 3D.
TEST_F(ErrorAndPointEditors, TheBorderListChoosesThePenEdited)
{
    auto* flat = Add<TErrorPointSeries>("ErrorPoint1");
    auto* deep = Add<TErrorPoint3DSeries>("ErrorPoint3D1");
    // References into the formats held by the two series, so both series must stay alive until the
    // loop ends.
    const TErrorsFormat& f = *flat->Errors()->Format();
    const TErrors3DFormat& d = *deep->Errors()->Format();
    const struct {
        TChartSeries* Series;
        std::vector<std::string> Lines;
        std::vector<TPen*> Pens;
    } cases[] = {
        {flat, {"Left", "Top", "Right", "Bottom"}, {f.Left(), f.Top(), f.Right(), f.Bottom()}},
        {deep,
         {"Left", "Top", "Right", "Bottom", "Front", "Back"},
         {d.Left(), d.Top(), d.Right(), d.Bottom(), d.Front(), d.Back()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Series->ClassName());
        Open(c.Series);
        // Both cases read the editor as TErrorPointSeriesEditor, so the list and pen editor used
        // below serve the flat and the deep series.
        auto& editor = Editor<TErrorPointSeriesEditor>();
        std::vector<std::string> lines;
        for (int i = 0; i < editor.LBBorders->count(); ++i) lines.push_back(editor.LBBorders->item(i)->text().toStdString());
        EXPECT_EQ(lines, c.Lines);
        // The first line is already chosen on opening, yet the pen editor is made only when the
        // Borders page is asked for.
        EXPECT_EQ(editor.LBBorders->currentRow(), 0);
        EXPECT_EQ(editor.PenEditor(), nullptr);
        Control(editor, "TabBorders");
        ASSERT_NE(editor.PenEditor(), nullptr);
        // Lines and Pens run in parallel, so row 2 is "Right" and must select the right-hand pen.
        for (std::size_t row = 0; row < c.Pens.size(); ++row) {
            SCOPED_TRACE(c.Lines[row]);
            editor.LBBorders->setCurrentRow(static_cast<int>(row));
            EXPECT_EQ(editor.PenEditor()->Pen(), c.Pens[row]);
        }
        // The pen editor writes the chosen pen.
        editor.LBBorders->setCurrentRow(3);
        editor.PenEditor()->TBSize->setValue(4);
        EXPECT_EQ(c.Pens[3]->Width(), 4);
        // Row 3 is "Bottom" in both lists. The deep case returns to it from row 5, "Back", and the
        // width of 4 must reach that pen while "Left" in row 0 keeps its own.
        EXPECT_NE(c.Pens[0]->Width(), 4);
    }
}

// Every series of these editors finds its form by the name it gives, in the chart editor's Series tab.
TEST_F(ErrorAndPointEditors, EverySeriesFindsItsEditor)
{
    const std::vector<TChartSeries*> all = {
        Add<TVector3DSeries>("Vector1"),   Add<TTowerSeries>("Tower1"),        Add<TWaterFallSeries>("WaterFall1"),
        Add<TColorGridSeries>("Grid1"),    Add<THistogramSeries>("Histo1"),    Add<THorizHistogramSeries>("Histo2"),
        Add<TImageBarSeries>("ImageBar1"), Add<TErrorSeries>("Error1"),        Add<TErrorBarSeries>("ErrorBar1"),
        Add<THighLowSeries>("HighLow1"),   Add<THighLowLineSeries>("HLL1"),    Add<TPoint3DSeries>("Point3D1"),
        Add<TBubble3DSeries>("Bubble3D1"), Add<TErrorPointSeries>("ErrorPt1"), Add<TErrorPoint3DSeries>("ErrorPt3D1"),
    };
    for (TChartSeries* series : all) {
        SCOPED_TRACE(series->ClassName());
        // The lookup goes by the name the series returns and gives null for one it does not find,
        // so it is asserted before the table is read.
        const TEditorFormClass* form = FindEditorFormClass(series->GetEditorClassName());
        ASSERT_NE(form, nullptr) << series->GetEditorClassName();
        ASSERT_NE(form->Table, nullptr);
        Open(series);
        ASSERT_NE(page->SeriesEditor(), nullptr);
        EXPECT_EQ(page->SeriesEditor()->Tag(), series);
        // Ties the form really opened to the registered one: its object name must equal the name
        // in the table found above.
        EXPECT_EQ(page->SeriesEditor()->objectName().toStdString(), form->Table->Name);
    }
}

// The series of these editors, one of each editor.
std::vector<TChartSeries*> OneOfEach(TComponent& owner, TCustomAxisPanel* chart)
{
    std::vector<TChartSeries*> all;
    // Each series has its name and chart before it is filled. The vector only lists the pointers,
    // in the order they were added.
    auto add = [&](TChartSeries* series, const char* name) {
        series->SetName(name);
        series->SetParentChart(chart);
        series->FillSampleValues(0);
        all.push_back(series);
    };
    add(new TVector3DSeries(&owner), "Vector1");
    add(new TTowerSeries(&owner), "Tower1");
    add(new TWaterFallSeries(&owner), "WaterFall1");
    add(new TColorGridSeries(&owner), "Grid1");
    add(new THistogramSeries(&owner), "Histogram1");
    add(new TImageBarSeries(&owner), "ImageBar1");
    add(new TErrorBarSeries(&owner), "ErrorBar1");
    add(new THighLowSeries(&owner), "HighLow1");
    add(new THighLowLineSeries(&owner), "HighLowLine1");
    add(new TPoint3DSeries(&owner), "Point3D1");
    add(new TErrorPointSeries(&owner), "ErrorPoint1");
    add(new TErrorPoint3DSeries(&owner), "ErrorPoint3D1");
    return all;
}

// Every page the user can reach, then the editor closed: twice for each editor, and every tab the
// editor added to the series page goes with it (the sanitizer build finds what stays behind).
TEST_F(ErrorAndPointEditors, EveryPageVisitedAndClosingLeavesNoTabBehind)
{
    for (TChartSeries* series : OneOfEach(owner, chart)) {
        SCOPED_TRACE(series->ClassName());
        // The second round opens the editor again on the same series, after the first was deleted,
        // so anything left by the first closing would show.
        for (int round = 0; round < 2; ++round) {
            Open(series);
            TDuvEditorForm* editor = page->SeriesEditor();
            ASSERT_NE(editor, nullptr);
            // Drops the first letter of the class name: "TErrorSeriesEditor" would become
            // "ErrorSeriesEditor". The name must not be empty, as substr(1) throws on an empty
            // string. It is a copy, so it does not depend on the editor deleted below.
            const std::string name = std::string(series->GetEditorClassName()).substr(1);
            VisitEveryPage(*editor, name, round == 0);
            // An editor without a PageControl1 in its table gets a single shot of the page, and
            // only in the first round.
            if (round == 0 && !editor->Built().Table().Find("PageControl1")) Shoot(page.get(), name);
            // The editor is deleted while the page lives on, and posted events then run before the
            // tabs are checked. The page is reset only after that check, which needs its tabs.
            delete editor;
            QApplication::processEvents();
            ExpectOnlyOwnTabs();
            page.reset();
        }
    }
}

}  // namespace
