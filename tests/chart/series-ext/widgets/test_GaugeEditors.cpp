// The gauge, needle gauge and pyramid editors inside the chart editor's series page: what each
// control shows and writes, text that is no number, the lists of markers, ranges and hands, the
// pages shown per kind of gauge, and the tabs the editors add and take with them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvCircledEdit.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFrames.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvKnobGauge.h"
#include "chart/series-ext/widgets/DuvCircularGaugeEditor.h"
#include "chart/series-ext/widgets/DuvGaugeEditor.h"
#include "chart/series-ext/widgets/DuvKnobGaugeEditor.h"
#include "chart/series-ext/widgets/DuvLinearGaugeEditor.h"
#include "chart/series-ext/widgets/DuvNumericGaugeEditor.h"
#include "chart/series-ext/widgets/DuvPyramidEdit.h"
#include "chart/series-ext/widgets/support_SeriesPageEditors.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

using namespace seriesexteditortest;
using editortest::Change;
using editortest::Reveal;
using editortest::TabShown;

// The tests' fixture: it opens a series in the chart editor's series page and scripts the dialogs
// the editors bring up. Add is made public because the tables below hold lambdas that call it
// through a GaugeEditors reference; a test body belongs to a derived class, and a protected member
// can be reached there only through that derived type.
class GaugeEditors : public SeriesPageFixture {
public:
    using SeriesPageFixture::Add;

protected:
    // Types text into each edit in turn: the chart's file stays as it was.
    void ExpectTextIgnored(TDuvEditorForm& editor, const std::vector<const char*>& edits, const std::string& text)
    {
        // The whole saved chart is compared, not just the edit's own property, so a write that
        // lands anywhere else in the file fails too. The copy is taken again for each edit, which
        // ties a failure to the control named in the trace.
        for (const char* name : edits) {
            SCOPED_TRACE(name);
            QWidget* edit = Control(editor, name);
            const std::string before = Saved();
            Change(edit, text);
            EXPECT_EQ(Saved(), before);
        }
    }
    // Declared before the scope that holds a reference to it: members are destroyed in reverse
    // order, so the scope ends while the scripted services still exist.
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

// ---------------------------------------------------------------- numeric gauge

TEST_F(GaugeEditors, NumericEditorShowsAndWritesEachControl)
{
    auto* gauge = Add<TNumericGauge>("Gauge1");
    gauge->SetValue(12.5);
    // Neither of the two fonts driven below, so both radio buttons start out unchecked, as their
    // rows expect.
    gauge->SetDigitalFont(dfDot);
    Open(gauge);
    auto& editor = Editor<TNumericGaugeEditor>();
    // Each row gives the control, what it shows at first, what is entered, the property to look at
    // and the text that property then stores. The rows work on one gauge, so a later row starts
    // from what an earlier one left.
    Drive(*gauge, {
        {"EValue", "12.5", "40.25", "Value", "40.25"},
        {"RBCustom", "0", "1", "DigitalFont", "dfCustom"},
        {"RBBar", "0", "1", "DigitalFont", "dfBar"},
    });
    EXPECT_TRUE(editor.Built().Get<QRadioButton>("RBBar")->isChecked());
    // The buttons step by one and show the new value.
    const struct {
        // The driven rows left the value at 40.25, so two clicks up give 41.25 and 42.25, and one
        // click down returns to 41.25.
        QToolButton* Button;
        double Value;
    } steps[] = {{editor.SpeedButton1, 41.25}, {editor.SpeedButton1, 42.25}, {editor.SpeedButton2, 41.25}};
    for (const auto& step : steps) {
        // Counted again before each click, so a repaint from an earlier step can't satisfy this
        // one.
        const int repaints = Repaints();
        step.Button->click();
        EXPECT_EQ(gauge->Value(), step.Value);
        EXPECT_EQ(editor.Built().Get<QLineEdit>("EValue")->text().toDouble(), step.Value);
        EXPECT_GT(Repaints(), repaints);
    }
    // The text is dropped without a message, and the gauge keeps 41.25, the value of the last
    // button step.
    ExpectTextIgnored(editor, {"EValue"}, "ten");
    EXPECT_EQ(gauge->Value(), 41.25);
    EXPECT_TRUE(ui.Log().empty()) << "no number is no error either";
}

// The box lists two gauge schemes first and the chart palettes after them, so line n stands for
// palette n - 2. Choosing a line by its text must give the gauge exactly that scheme's colours.
TEST_F(GaugeEditors, NumericEditorPaletteBoxSetsTheSchemes)
{
    auto* gauge = Add<TNumericGauge>("Gauge1");
    Open(gauge);
    auto& editor = Editor<TNumericGaugeEditor>();
    ASSERT_TRUE(ChartPaletteNames);
    ASSERT_EQ(editor.CBPalette->count(), 2 + ChartPaletteNames->Count());
    const struct {
        int Line;
        const char* Text;
        TGaugeColors Colors;
    } lines[] = {
        {0, "LCD", GaugeSchemeColors(TGaugeScheme::NumericDefault)},
        {1, "LED", GaugeSchemeColors(TGaugeScheme::NumericDot)},
        {2, nullptr, DefaultColorPalette},
        {5, nullptr, TColorPalettes::BuiltInPalette(3)},
        {2 + BuiltInPaletteCount, nullptr, TColorPalettes::BuiltInPalette(BuiltInPaletteCount)},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.Line);
        const std::string text =
            line.Text ? line.Text : (*ChartPaletteNames)[line.Line - 2];
        EXPECT_EQ(editor.CBPalette->itemText(line.Line).toStdString(), text);
        Change(editor.CBPalette, text);
        EXPECT_EQ(gauge->Colors(), line.Colors);
    }
}

// The frame page holds a border editor on the gauge's frame, the back page a shape editor on its
// face. A page's editor is made on the first visit, which is why TabBack gives null before it is
// revealed and an editor afterwards.
TEST_F(GaugeEditors, NumericEditorFramesAndBackPagesEditTheGauge)
{
    auto* gauge = Add<TNumericGauge>("Gauge1");
    Open(gauge);
    auto& editor = Editor<TNumericGaugeEditor>();
    EXPECT_TRUE(TabShown(editor.PageControl1, "Markers"));
    EXPECT_TRUE(editor.RGFont->isVisibleTo(&editor));
    // This visits the page and so creates its editor; the cast on the next line relies on that.
    ExpectSubEditors(editor, {{"TabFrame", gauge->Frame()}});
    EXPECT_NE(dynamic_cast<TFramedBorderEditor*>(editor.PageEditor("TabFrame")), nullptr);
    EXPECT_EQ(editor.PageEditor("TabBack"), nullptr);
    Reveal(editor.TabBack, page.get());
    auto* shape = dynamic_cast<TFormDuvShape*>(editor.PageEditor("TabBack"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Shape(), &gauge->Face());
    // The shape editor is shared with other shapes; for the gauge's face its page of children is
    // hidden.
    EXPECT_FALSE(shape->Pages()->isTabVisible(shape->Pages()->indexOf(shape->TabChildren)));
}

// "Frame Brush..." runs the pattern editor on the frame's brush: a colour chosen there reaches
// the frame on OK, Cancel gives the brush back; the chart repaints.
TEST_F(GaugeEditors, NumericEditorFrameBrushButtonEditsTheFramesBrush)
{
    auto* gauge = Add<TNumericGauge>("Gauge1");
    Open(gauge);
    auto& editor = Editor<TNumericGaugeEditor>();
    // The address is kept to prove that the dialog works on the frame's own brush, and to read the
    // colour after the dialog has gone.
    TDuvBrush* brush = &gauge->Frame()->Brush();
    const TColor original = brush->Color();
    // If the frame already had the scripted colour, neither case could tell a change from no
    // change.
    ASSERT_NE(original, TColor(0x00AA00));
    // Cancel comes first, while the brush still has its own colour to go back to; OK then changes
    // it for good.
    const struct {
        const char* Name;
        const char* Button;
        TColor Expected;
    } cases[] = {{"cancelled", "Button3", original}, {"OK", "BOK", 0x00AA00}};
    auto* button = static_cast<QPushButton*>(Control(editor, "BBrush"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPersistent* edited = nullptr;
        // Set up before the click below, because the click opens a modal dialog and returns only
        // when that dialog has closed. The callback does the user's part inside it.
        qbtest::WhenModal([&](QWidget* window) {
            auto* dialog = dynamic_cast<TBrushDialog*>(window);
            if (!dialog) {
                ADD_FAILURE() << "no pattern editor";
                // A window left open would keep the click below from returning, so the test would
                // hang instead of failing.
                if (window) window->close();
                return;
            }
            edited = dialog->Tag();
            // The answer must be queued before the colour button is clicked, since the click asks
            // for it at once. Closing the dialog with the case's button then decides whether the
            // colour stays.
            ui.Push(TUiAnswer::ChooseColor(0x00AA00));
            dialog->BColor->Click();
            dialog->Built().Get<QPushButton>(c.Button)->click();
        });
        const int repaints = Repaints();
        button->click();
        EXPECT_EQ(edited, brush);
        // Nothing left in the queue means the colour dialog was really asked for, so the cancelled
        // case did have a change to take back.
        EXPECT_EQ(ui.Pending(), 0);
        EXPECT_EQ(brush->Color(), c.Expected);
        // Expected after Cancel as well as after OK, although Cancel ends with the same colour.
        EXPECT_GT(Repaints(), repaints);
    }
}

// The markers' texts in the order the chart draws them.
std::vector<std::string> DrawnOrder(TChart& chart, const std::vector<std::string>& texts)
{
    // The cast to a reference throws when the chart draws on another kind of canvas, so the test
    // fails at once instead of reading an empty record.
    auto& canvas = dynamic_cast<TRecordingCanvas&>(chart.Canvas());
    // Drops the calls recorded by earlier paints; only the drawing on the next line counts.
    canvas.Clear();
    chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    const std::vector<std::string> calls = canvas.Texts("TextOut");
    std::vector<std::pair<std::size_t, std::string>> found;
    // Looks up the first TextOut call that writes each text. The comma, both quotes and the
    // closing bracket are part of the search, so "A" matches only a whole text and not a longer
    // one that contains it. A text that was not drawn is left out, and the shorter result then
    // differs from the expected list.
    for (const std::string& text : texts)
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].find(",\"" + text + "\")") != std::string::npos) {
                // The call's index goes first in the pair because pairs compare by their first
                // member.
                found.emplace_back(i, text);
                break;
            }
    // Sorting by call index turns the order in which the texts were asked for into the order in
    // which they were drawn.
    std::sort(found.begin(), found.end());
    std::vector<std::string> order;
    for (const auto& f : found) order.push_back(f.second);
    return order;
}

// Reads the texts in list order. DrawnOrder reads them off the canvas instead, and the marker test
// expects the two to agree.
std::vector<std::string> MarkerTexts(const TNumericGauge& gauge)
{
    std::vector<std::string> texts;
    for (int i = 0; i < gauge.Markers().Count(); ++i) texts.push_back(gauge.Markers().Marker(i)->Text());
    return texts;
}

// Takes one list through add, clone, delete and move, each step starting from the result of the
// one before, then checks the final order in the list, on the canvas and in a chart read back from
// the saved file.
TEST_F(GaugeEditors, MarkerListAddsDeletesReordersAndClones)
{
    toolstest::PlainChart(*chart, 400, 300);
    auto* gauge = Add<TNumericGauge>("Gauge1");
    // Leaves the two markers added next as the whole list, so the row numbers below are known.
    gauge->Markers().Clear();
    for (const char* text : {"A", "B"}) gauge->Markers().AddMarker(text, 12, 4, 20, taLeftJustify, ppCenter);
    Open(gauge);
    auto& editor = Editor<TNumericGaugeEditor>();
    // The markers editor doesn't exist until its tab is first shown.
    EXPECT_EQ(editor.MarkersEditor(), nullptr);
    Reveal(editor.TabMarkers, page.get());
    TMarkersEditor* markers = editor.MarkersEditor();
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->Tools(), &gauge->Markers());
    ASSERT_EQ(markers->LBTools->count(), 2);

    // A new marker goes to the end, gets the text "Marker", is tied to this gauge and becomes the
    // selected row.
    markers->BAddClick();
    EXPECT_EQ(MarkerTexts(*gauge), (std::vector<std::string>{"A", "B", "Marker"}));
    EXPECT_EQ(gauge->Markers().Marker(2)->Gauge(), gauge);
    EXPECT_EQ(markers->LBTools->currentRow(), 2);

    // Cloning copies the selected marker, so row 0 is chosen first; the copy of "A" lands at the
    // end, as marker 3.
    markers->LBTools->setCurrentRow(0);
    markers->BCloneClick();
    ASSERT_EQ(gauge->Markers().Count(), 4);
    TNumericMarker* clone = gauge->Markers().Marker(3);
    EXPECT_NE(clone, gauge->Markers().Marker(0));
    EXPECT_EQ(clone->Text(), "A");
    EXPECT_EQ(clone->Gauge(), gauge);
    // The clone must have the same owner as the marker it was copied from, and must not turn up
    // among the chart's tools, which the next check covers.
    EXPECT_EQ(clone->Owner(), gauge->Markers().Marker(0)->Owner());
    EXPECT_EQ(chart->Tools()->Count(), 0) << "markers stay out of the chart's tool list";
    // Gives the copy a text of its own; with two markers called "A" the checks of deleting and
    // moving could not tell them apart.
    clone->SetText("C");

    // Deleting asks for confirmation, so the Yes is queued before the click. Row 2 is "Marker" in
    // the list A, B, Marker, C.
    ui.Push(TUiAnswer::Press(mrYes));
    markers->LBTools->setCurrentRow(2);
    markers->BDeleteClick();
    EXPECT_EQ(MarkerTexts(*gauge), (std::vector<std::string>{"A", "B", "C"}));

    // Row 2 is now "C". The first click gives A, C, B and the second C, A, B, which works only if
    // the selection moves along with the marker.
    markers->LBTools->setCurrentRow(2);
    markers->BMoveUpClick();
    markers->BMoveUpClick();
    EXPECT_EQ(MarkerTexts(*gauge), (std::vector<std::string>{"C", "A", "B"}));
    // The texts are passed in another order than the one expected, so the result can only come
    // from the canvas.
    EXPECT_EQ(DrawnOrder(*chart, {"A", "B", "C"}), (std::vector<std::string>{"C", "A", "B"}));

    // The loaded chart owns the gauge read from it, so it has to stay alive until the last check.
    const std::unique_ptr<TChart> loaded = toolstest::Loaded(Saved());
    ASSERT_EQ(loaded->CountSeries(), 1);
    auto* read = dynamic_cast<TNumericGauge*>(loaded->GetSeries(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(MarkerTexts(*read), (std::vector<std::string>{"C", "A", "B"}));
}

// ---------------------------------------------------------------- linear gauge

TEST_F(GaugeEditors, LinearEditorShowsAndWritesEachControl)
{
    auto* gauge = Add<TLinearGauge>("Gauge1");
    gauge->SetMaximum(80);
    gauge->SetMinimum(10);
    gauge->SetValueFormat("0.0");
    gauge->SetMinorTickDistance(2);
    gauge->Ticks()->SetVertSize(7);
    Open(gauge);
    auto& editor = Editor<TLinearGaugeEditor>();
    // The default length of the minor ticks is read from the gauge, not written down here. The
    // temporary string behind its c_str() lives until the Drive call ends, which is long enough
    // for the row to use it.
    Drive(*gauge, {
        {"EMax", "80", "90", "Maximum", "90"},
        {"EMin", "10", "-5", "Minimum", "-5"},
        {"EFormat", "0.0", "0.00", "ValueFormat", "0.00"},
        {"CBUseColorPalette", "0", "1", "UseValueColorPalette", "True"},
        {"ETicks", "7", "9", "Ticks.VertSize", "9"},
        {"ETicksDist", "2", "4", "MinorTickDistance", "4"},
        {"EMinLength", std::to_string(gauge->MinorTicks()->HorizSize()).c_str(), "6", "MinorTicks.VertSize", "6"},
    });
    // One edit sets both sizes of the minor ticks: its row checks the vertical one, this line the
    // horizontal one.
    EXPECT_EQ(gauge->MinorTicks()->HorizSize(), 6);
    // The axis holds the scale's increment, labels and minor ticks; the title belongs to the
    // horizontal axis.
    TChartAxis* axis = gauge->GetAxis();
    ASSERT_NE(axis, nullptr);
    // The caption is changed past the editor, so the controls have to be refreshed before the edit
    // can show it.
    axis->GetTitle()->SetCaption("Volts");
    editor.RefreshControls(gauge);
    EXPECT_EQ(editor.EAxisTitle->text(), "Volts");
    // These settings are kept by the axis and not by the gauge, so each row checks its result with
    // a function instead of a property path.
    const struct {
        const char* Control;
        const char* Value;
        std::function<bool()> Holds;
    } axisCases[] = {
        {"EIncr", "12.5", [&] { return axis->Increment() == 12.5; }},
        {"CBLabels", "0", [&] { return !axis->Labels().Visible(); }},
        {"EMinor", "5", [&] { return axis->MinorTickCount() == 5; }},
        {"EAxisTitle", "Amps", [&] { return gauge->HorizAxisObject()->GetTitle()->Caption() == "Amps"; }},
    };
    for (const auto& c : axisCases) {
        SCOPED_TRACE(c.Control);
        const int repaints = Repaints();
        Change(Control(editor, c.Control), c.Value);
        EXPECT_TRUE(c.Holds());
        EXPECT_GT(Repaints(), repaints);
    }
    ExpectTextIgnored(editor, {"EMax", "EMin", "EIncr", "EStartRange", "EEndRange"}, "ten");
    // Here the text is a number, but a negative increment is not taken either, and the axis keeps
    // the one it had.
    ExpectTextIgnored(editor, {"EIncr"}, "-3");
    EXPECT_TRUE(ui.Log().empty());
}

// "Font..." on the labels page runs the font editor on the axis labels' font: the font dialog's
// choice reaches the labels (and the page's own font editor) on OK, Cancel gives the font back.
TEST_F(GaugeEditors, LinearEditorLabelsFontButtonEditsTheAxisLabelsFont)
{
    auto* gauge = Add<TLinearGauge>("Gauge1");
    Open(gauge);
    auto& editor = Editor<TLinearGaugeEditor>();
    TChartAxis* axis = gauge->GetAxis();
    ASSERT_NE(axis, nullptr);
    // The font's address and its first settings are read before any dialog opens; the cancelled
    // case has to end with exactly these.
    TFont* font = axis->Labels().Font();
    const std::string original = font->Name();
    const int originalSize = font->Size();
    const bool originalBold = font->Style().Contains(fsBold);
    // The page is visited first so that its own font editor exists; it can then be checked to
    // follow what the separate dialog does.
    Reveal(editor.Built().Control("TabLabelsFont"), page.get());
    auto* fontPage = dynamic_cast<TDuvFontEditor*>(editor.PageEditor("TabLabelsFont"));
    ASSERT_NE(fontPage, nullptr);
    auto* button = static_cast<QPushButton*>(Control(editor, "BLabelsFont"));
    // Cancel runs first, while the font still has its first settings. Bold is the opposite of what
    // it was, so the OK case changes it whatever the default is.
    const struct {
        const char* Name;
        const char* Button;
        std::string FontName;
        int Size;
        bool Bold;
    } cases[] = {{"cancelled", "Button2", original, originalSize, originalBold},
                 {"OK", "Button1", "Zz Scripted", 17, !originalBold}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFont* edited = nullptr;
        // The font button is used the same way as the brush button above: the callback is ready
        // before the click, queues the font to choose, then closes the dialog with the case's
        // button.
        qbtest::WhenModal([&](QWidget* window) {
            auto* dialog = dynamic_cast<TDuvFontEditor*>(window);
            if (!dialog) {
                ADD_FAILURE() << "no font editor";
                if (window) window->close();
                return;
            }
            edited = dialog->EditedFont();
            ui.Push(TUiAnswer::ChooseFont({"Zz Scripted", 17, !originalBold, false, false, false, 0}));
            dialog->BFont->click();
            dialog->Built().Get<QPushButton>(c.Button)->click();
        });
        const int repaints = Repaints();
        button->click();
        // The dialog edits the labels' font object itself, not a copy, so Cancel has to put the
        // old settings back into it.
        EXPECT_EQ(edited, font);
        EXPECT_EQ(ui.Pending(), 0);
        EXPECT_EQ(font->Name(), c.FontName);
        EXPECT_EQ(font->Size(), c.Size);
        EXPECT_EQ(font->Style().Contains(fsBold), c.Bold);
        EXPECT_EQ(fontPage->CBName->currentText().toStdString(), c.FontName);
        // A repaint is asked for only where the size ends up different; the cancelled case leaves
        // it as it was.
        if (c.Size != originalSize) {
            EXPECT_GT(Repaints(), repaints);
        }
    }
}

// A linear gauge starts with two ranges, the green line in row 0 and the red line in row 1, and
// these can't be deleted. The range controls and the format page work on the selected row.
TEST_F(GaugeEditors, LinearEditorListsAddsAndDeletesRanges)
{
    auto* gauge = Add<TLinearGauge>("Gauge1");
    gauge->RedLine()->SetStartValue(70);
    gauge->RedLine()->SetEndValue(95);
    gauge->RedLine()->SetSpiralled(false);
    gauge->RedLine()->SetPosition(30);
    Open(gauge);
    auto& editor = Editor<TLinearGaugeEditor>();
    Reveal(editor.LBRanges, page.get());
    ASSERT_EQ(editor.LBRanges->count(), 2);
    EXPECT_EQ(editor.LBRanges->item(0)->text(), "0");
    EXPECT_EQ(editor.LBRanges->item(1)->text(), "1");
    EXPECT_FALSE(editor.BDeleteRange->isEnabled());

    // The format page stays on the page that was open while another range is chosen.
    Reveal(editor.Built().Control("TabRangeFormat"), page.get());
    TSeriesPointerEditor* format = editor.RangeEditor();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Pointer(), gauge->GreenLine());
    // Moves the format editor off its first page, so that staying on page 1 below can be told from
    // starting again at page 0.
    format->PageControl1->setCurrentIndex(1);
    // The same format editor is pointed at the other range; it is not made anew.
    editor.LBRanges->setCurrentRow(1);
    EXPECT_EQ(format->Pointer(), gauge->RedLine());
    EXPECT_EQ(format->PageControl1->currentIndex(), 1);
    EXPECT_FALSE(editor.BDeleteRange->isEnabled());
    // Row 1 is selected, so the range controls show and write the red line. The green line would
    // be written if the selection had not taken effect.
    Drive(*gauge, {
        {"EStartRange", "70", "65", "RedLine.StartValue", "65"},
        {"EEndRange", "95", "99", "RedLine.EndValue", "99"},
        {"CBSpiralled", "0", "1", "RedLine.Spiralled", "True"},
        {"ERangePos", "30", "45", "RedLine.Position", "45"},
    });

    // The new range becomes row 2 and is selected. It starts empty, from 0 to 0, and the controls
    // switch to it at once.
    editor.SBAddRange->click();
    ASSERT_EQ(gauge->Ranges()->Count(), 3);
    EXPECT_EQ(editor.LBRanges->count(), 3);
    EXPECT_EQ(editor.LBRanges->currentRow(), 2);
    const TGaugePointerRange* added = gauge->Ranges()->Range(2)->Format();
    EXPECT_EQ(added->GetColor(), TColor(0x00FFFF));
    EXPECT_EQ(added->StartValue(), 0);
    EXPECT_EQ(added->EndValue(), 0);
    EXPECT_EQ(editor.EStartRange->text(), "0");
    // Row 2 is past the two fixed ranges, so the delete button becomes available.
    EXPECT_TRUE(editor.BDeleteRange->isEnabled());
    editor.BDeleteRange->click();
    EXPECT_EQ(gauge->Ranges()->Count(), 2);
    // With the last row gone, the selection falls back to the new last row, from 2 to 1.
    EXPECT_EQ(editor.LBRanges->currentRow(), 1);
    // The first two stay whatever the list shows.
    editor.BDeleteRangeClick();
    // The handler is called directly because the disabled button would swallow a click; the count
    // of 2 shows that the handler refuses by itself as well.
    EXPECT_EQ(gauge->Ranges()->Count(), 2);
}

// Each page is checked to be absent before its visit, to exist after it, and to edit the right
// part of the gauge. Most of these editors give their object as the tag; pointer and shape editors
// are asked for it through their own methods.
TEST_F(GaugeEditors, LinearEditorPagesEditTheirObjects)
{
    auto* gauge = Add<TLinearGauge>("Gauge1");
    Open(gauge);
    auto& editor = Editor<TLinearGaugeEditor>();
    TChartAxis* axis = gauge->GetAxis();
    // Builds a check for one pointer. The pointer is captured by value, because the returned
    // function outlives this call's parameter. The cast is unchecked, so this suits only sheets
    // that hold a pointer editor.
    auto pointing = [](const TSeriesPointer* pointer) {
        return [pointer](TDuvEditorForm* f) { return static_cast<TSeriesPointerEditor*>(f)->Pointer() == pointer; };
    };
    const struct {
        const char* Sheet;
        std::function<bool(TDuvEditorForm*)> Edits;
    } pages[] = {
        {"TabLabelsFont", [&](TDuvEditorForm* f) { return f->Tag() == axis->Labels().Font(); }},
        {"TabTitle", [&](TDuvEditorForm* f) { return f->Tag() == axis; }},
        {"TabAxis", [&](TDuvEditorForm* f) { return f->Tag() == axis->Axis(); }},
        {"TabTicksFormat", pointing(gauge->Ticks())},
        {"TabMinorFormat", pointing(gauge->MinorTicks())},
        {"TabArea", [&](TDuvEditorForm* f) { return static_cast<TFormDuvShape*>(f)->Shape() == gauge->ValueArea(); }},
        {"TabMaxIndicator", pointing(gauge->MaxValueIndicator())},
        {"TabHand", pointing(gauge->Hand())},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.Sheet);
        EXPECT_EQ(editor.PageEditor(p.Sheet), nullptr) << "made before its visit";
        Reveal(editor.Built().Control(p.Sheet), page.get());
        // Has to stop the test on null, since the check on the next line reads through the
        // pointer.
        ASSERT_NE(editor.PageEditor(p.Sheet), nullptr);
        EXPECT_TRUE(p.Edits(editor.PageEditor(p.Sheet)));
    }
    // The title page holds a full axis editor, opened on its own title page, which is why its tag
    // is the axis and not the title.
    auto* title = dynamic_cast<TFormDuvAxis*>(editor.PageEditor("TabTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->PageAxis->currentWidget(), title->Built().Control("TabTitle"));
}

// Which parts of the editors a kind of gauge sees.
TEST_F(GaugeEditors, EachGaugeSeesItsOwnPages)
{
    // One row for each kind of gauge, with the parts its editor should show. Markers also covers
    // the digital font group, which appears and disappears together with the markers tab.
    const struct {
        const char* Name;
        std::function<TChartSeries*(GaugeEditors&)> Make;
        bool Markers, Linear;
    } gauges[] = {
        {"numeric", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TNumericGauge>("Gauge1"); }, true, false},
        {"linear", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TLinearGauge>("Gauge1"); }, false, true},
        {"circular", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TCircularGauge>("Gauge1"); }, false, false},
        {"clock", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TClockGauge>("Gauge1"); }, false, false},
        {"knob", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TKnobGauge>("Gauge1"); }, false, false},
    };
    for (const auto& g : gauges) {
        SCOPED_TRACE(g.Name);
        TChartSeries* series = g.Make(*this);
        Open(series);
        // Each of the five kinds is fetched as a numeric gauge editor, so their editors must all
        // derive from it; the shared controls are then hidden or shown by kind.
        auto& editor = Editor<TNumericGaugeEditor>();
        EXPECT_EQ(TabShown(editor.PageControl1, "Markers"), g.Markers);
        EXPECT_EQ(editor.RGFont->isVisibleTo(&editor), g.Markers);
        // Passes over an editor that is no linear editor and so lacks these controls. Where the
        // cast succeeds, a gauge that isn't linear must have them hidden.
        if (auto* linear = dynamic_cast<TLinearGaugeEditor*>(&editor)) {
            EXPECT_EQ(TabShown(editor.PageControl1, "Area"), g.Linear);
            EXPECT_EQ(TabShown(editor.PageControl1, "Max. Indicator"), g.Linear);
            // isHidden looks only at the control's own state, so the control does not count as
            // hidden merely because its tab isn't the current one.
            EXPECT_EQ(!linear->CBUseColorPalette->isHidden(), g.Linear);
            EXPECT_EQ(!linear->EAxisTitle->isHidden(), g.Linear);
        }
        // The page goes before the series it shows, and the series is freed before the next row
        // adds another with the same name.
        page.reset();
        series->Free();
    }
}

// ---------------------------------------------------------------- circular gauge and knob

TEST_F(GaugeEditors, CircularEditorShowsAndWritesEachControl)
{
    auto* gauge = Add<TCircularGauge>("Gauge1");
    // Start values are set here so that each control has to show something known and each row
    // makes a real change.
    gauge->SetTotalAngle(270);
    gauge->SetRotationAngle(30);
    gauge->SetCircled(false);
    gauge->SetRotateLabels(false);
    Open(gauge);
    auto& editor = Editor<TCircularGaugeEditor>();
    // The display angles start from the gauge's own defaults, read at run time, and must accept
    // negative values such as -120 and -300.
    Drive(*gauge, {
        {"ETotalAngle", "270", "180", "TotalAngle", "180"},
        {"Edit4", "30", "45", "RotationAngle", "45"},
        {"CBCircled", "0", "1", "Circled", "True"},
        {"CBRotateLabels", "0", "1", "RotateLabels", "True"},
        {"CBLabelsInside", "1", "0", "LabelsInside", "False"},
        {"EDisplayTotalAngle", std::to_string(gauge->DisplayTotalAngle()).c_str(), "-120", "DisplayTotalAngle",
         "-120"},
        {"EDisplayRotationAngle", std::to_string(gauge->DisplayRotationAngle()).c_str(), "-300",
         "DisplayRotationAngle", "-300"},
    });
    const int repaints = Repaints();
    // Setting the editor's colour has to reach the face of the gauge and repaint the chart.
    editor.SetColor(0x123456);
    EXPECT_EQ(gauge->Face().Color(), TColor(0x123456));
    EXPECT_GT(Repaints(), repaints);
}

// Hand 0 is the gauge's own hand: it carries the gauge's value and can't be deleted. The edits,
// the style box and the format page follow the row selected in the list.
TEST_F(GaugeEditors, CircularEditorListsAddsAndDeletesHands)
{
    auto* gauge = Add<TCircularGauge>("Gauge1");
    // More digits than the edit shows: 12.34567 appears as 12.3457, that is, with six significant
    // digits.
    gauge->Hand()->SetValue(12.34567);
    gauge->Hand()->SetDistance(-40);
    gauge->Hand()->SetOffset(20);
    gauge->Hand()->SetStyle(psTriangle);
    Open(gauge);
    auto& editor = Editor<TCircularGaugeEditor>();
    ASSERT_EQ(editor.LBHands->count(), gauge->Hands()->Count());
    EXPECT_EQ(editor.LBHands->currentRow(), 0);
    EXPECT_FALSE(editor.BDeleteHand->isEnabled());
    Drive(*gauge, {
        {"EHandValue", "12.3457", "20.5", "Hand.Value", "20.5"},
        {"EHandDistance", "-40", "25", "Hand.Distance", "25"},
        {"EHandOffset", "20", "-31000", "Hand.Offset", "-31000"},
        {"CBHandStyle", "Needle", "Arrow", "Hand.Style", "psArrow"},
    });
    EXPECT_EQ(gauge->Value(), 20.5) << "hand 0 is the gauge's value";

    // The added hand is selected at once, so the value typed next goes to hand 1 and not to the
    // gauge.
    editor.BAddHand->click();
    ASSERT_EQ(gauge->Hands()->Count(), 2);
    EXPECT_EQ(editor.LBHands->currentRow(), 1);
    EXPECT_TRUE(editor.BDeleteHand->isEnabled());
    Change(editor.EHandValue, "7");
    EXPECT_EQ(gauge->Hands()->Hand(1)->Value(), 7);
    EXPECT_EQ(gauge->Value(), 20.5) << "only hand 0 moves the gauge's value";
    // The style box shows three lines; any other style shows as the last.
    const struct {
        TSeriesPointerStyle Style;
        int Line;
    } styles[] = {{psRectangle, 0}, {psTriangle, 1}, {psArrow, 2}, {psCircle, 2}, {psDiamond, 2}};
    for (const auto& s : styles) {
        SCOPED_TRACE(s.Line);
        // The style is changed past the editor, so the list's click handler is called to read the
        // selected hand again.
        gauge->Hands()->Hand(1)->Format()->SetStyle(s.Style);
        editor.LBHandsClick();
        EXPECT_EQ(editor.Built().Get<QComboBox>("CBHandStyle")->currentIndex(), s.Line);
    }
    // The hand's format page has no style page of its own.
    Reveal(editor.Built().Control("TabHandFormat"), page.get());
    // The format editor is made on this visit and starts on the selected hand, number 1.
    ASSERT_NE(editor.HandEditor(), nullptr);
    EXPECT_EQ(editor.HandEditor()->Pointer(), gauge->Hands()->Hand(1)->Format());
    EXPECT_FALSE(editor.HandEditor()->PageControl1->isTabVisible(
        editor.HandEditor()->PageControl1->indexOf(editor.HandEditor()->TabStyle)));
    // The button removes the selected hand 1. The handler is then called directly, past the
    // button, to show that it keeps the last hand by itself.
    editor.BDeleteHand->click();
    EXPECT_EQ(gauge->Hands()->Count(), 1);
    editor.BDeleteHandClick();
    EXPECT_EQ(gauge->Hands()->Count(), 1) << "the first hand stays";
    // The format page must let go of the deleted hand and turn to the one that remains.
    EXPECT_EQ(editor.HandEditor()->Pointer(), gauge->Hands()->Hand(0)->Format());
}

// A clock gauge is opened here in the circular editor, so the centre and end point pages are
// checked for a derived kind of gauge too.
TEST_F(GaugeEditors, CircularEditorPagesEditTheirObjects)
{
    auto* gauge = Add<TClockGauge>("Clock1");
    Open(gauge);
    auto& editor = Editor<TCircularGaugeEditor>();
    ExpectSubEditors(editor, {{"TabFace", &gauge->Face().Brush()}});
    const struct {
        const char* Sheet;
        const TSeriesPointer* Pointer;
    } pointers[] = {{"TabCenter", gauge->Center()}, {"TabEndPoint", gauge->EndPoint()}};
    for (const auto& p : pointers) {
        SCOPED_TRACE(p.Sheet);
        Reveal(editor.Built().Control(p.Sheet), page.get());
        auto* pointer = dynamic_cast<TSeriesPointerEditor*>(editor.PageEditor(p.Sheet));
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(pointer->Pointer(), p.Pointer);
    }
}

// The knob's editor is the circular one with options added. A knob has no use of the Circled box
// in its editor, so the box must be hidden, not merely disabled.
TEST_F(GaugeEditors, KnobEditorAddsItsOptionsAndHidesCircled)
{
    auto* gauge = Add<TKnobGauge>("Knob1");
    Open(gauge);
    auto& editor = Editor<TKnobGaugeEditor>();
    EXPECT_FALSE(editor.Built().Get<QCheckBox>("CBCircled")->isVisibleTo(&editor));
    EXPECT_EQ(editor.PageControl1->currentIndex(), 0);
    Drive(*gauge, {
        {"CBActiveCenter", "0", "1", "ActiveCenter", "True"},
        {"CBAxisInside", "0", "1", "AxisInside", "True"},
    });
    ExpectSubEditors(editor, {{"TabHighlight", gauge->HighlightGradient()}});
    // Shown again, it opens on its first page.
    editor.hide();
    editor.show();
    EXPECT_EQ(editor.PageControl1->currentIndex(), 0);
}

// ---------------------------------------------------------------- needle gauge

TEST_F(GaugeEditors, NeedleGaugeEditorShowsAndWritesEachControl)
{
    auto* gauge = Add<TGaugeSeries>("Gauge1");
    // Each setting gets a value that differs from the one its row enters later, so a control that
    // shows nothing or writes nothing is noticed.
    gauge->SetMinimum(-10);
    gauge->SetMaximum(60);
    gauge->SetValue(25);
    gauge->SetTotalAngle(200);
    gauge->SetRotationAngle(90);
    gauge->SetHandDistance(12);
    gauge->SetHandStyle(hsTriangle);
    gauge->SetLabelsInside(false);
    gauge->SetValueFormat("0.0");
    gauge->SetMinorTickDistance(5);
    gauge->SetShapeStyle(gsEllipse);
    TChartAxis* axis = gauge->VertAxisObject();
    ASSERT_NE(axis, nullptr);
    axis->SetIncrement(10);
    axis->SetMinorTickCount(2);
    axis->SetTickLength(6);
    axis->SetMinorTickLength(3);
    axis->Labels().SetVisible(false);
    Open(gauge);
    auto& editor = Editor<TGaugeSeriesEditor>();
    EXPECT_EQ(editor.PageControl1->currentIndex(), 0);
    EXPECT_EQ(editor.Built().Get<QLabel>("LTotal")->text(), "200");
    EXPECT_EQ(editor.Built().Get<QLabel>("LRot")->text(), "90");
    // The pen buttons must hold the axis's own pens, so the pens are compared by address.
    EXPECT_EQ(editor.BTicks->LinkedPen(), axis->Ticks());
    EXPECT_EQ(editor.BMinor->LinkedPen(), axis->MinorTicks());
    // The limits move while the value is already 30, which lies inside both the old range of -10
    // to 60 and the new one of 5 to 90.
    Drive(*gauge, {
        {"UDValue", "25", "30", "Value", "30"},
        {"UDMin", "-10", "5", "Minimum", "5"},
        {"UDMax", "60", "90", "Maximum", "90"},
        {"TBTotal", "200", "240", "TotalAngle", "240"},
        {"TBRot", "90", "120", "RotationAngle", "120"},
        {"UDDist", "12", "-20", "HandDistance", "-20"},
        {"CBHandStyle", "Triangle", "Line", "HandStyle", "hsLine"},
        {"CBInside", "0", "1", "LabelsInside", "True"},
        {"Edit1", "0.0", "0.##", "ValueFormat", "0.##"},
        {"UpDown2", "5", "8", "MinorTickDistance", "8"},
        {"RBPolygon", "0", "1", "ShapeStyle", "gsPolygon"},
    });
    // The labels beside the sliders have to follow the new angles, not just show the ones read on
    // opening.
    EXPECT_EQ(editor.Built().Get<QLabel>("LTotal")->text(), "240");
    EXPECT_EQ(editor.Built().Get<QLabel>("LRot")->text(), "120");
    // Full repaint changes where the hand is drawn (the live layer or the dial): the gauge is drawn again.
    const int beforeFull = Repaints();
    Change(Control(editor, "CheckBox4"), "1");
    EXPECT_TRUE(gauge->FullRepaint());
    EXPECT_GT(Repaints(), beforeFull);
    // Settings kept by the axis, which Drive's property paths on the gauge don't cover; each row
    // also gives the text the control shows at first.
    const struct {
        const char* Control;
        const char* Shown;
        const char* Value;
        std::function<bool()> Holds;
    } axisCases[] = {
        {"CheckBox1", "0", "1", [&] { return axis->Labels().Visible(); }},
        {"UDIncrement", "10", "15", [&] { return axis->Increment() == 15; }},
        {"UpDown1", "2", "4", [&] { return axis->MinorTickCount() == 4; }},
        {"UpDown3", "6", "9", [&] { return axis->TickLength() == 9; }},
        {"UpDown4", "3", "5", [&] { return axis->MinorTickLength() == 5; }},
    };
    for (const auto& c : axisCases) {
        SCOPED_TRACE(c.Control);
        QWidget* control = Control(editor, c.Control);
        EXPECT_EQ(Shown(control), c.Shown);
        const int repaints = Repaints();
        Change(control, c.Value);
        EXPECT_TRUE(c.Holds());
        EXPECT_GT(Repaints(), repaints);
    }
}

// Each spin box uses the other's value as its limit, so the minimum can't pass the maximum. Equal
// values are allowed.
TEST_F(GaugeEditors, NeedleGaugeEditorKeepsMinimumAndMaximumApart)
{
    auto* gauge = Add<TGaugeSeries>("Gauge1");
    Open(gauge);
    auto& editor = Editor<TGaugeSeriesEditor>();
    Change(Control(editor, "UDMin"), "20");
    EXPECT_EQ(gauge->Minimum(), 20);
    EXPECT_EQ(editor.UDMax->minimum(), 20);
    // The box now starts at 20, so entering 5 is raised to 20.
    editor.UDMax->setValue(5);
    EXPECT_EQ(editor.UDMax->value(), 20);
    Change(Control(editor, "UDMax"), "80");
    EXPECT_EQ(gauge->Maximum(), 80);
    EXPECT_EQ(editor.UDMin->maximum(), 80);
    // The maximum is 80, so 95 is cut to 80, and the gauge's minimum ends up equal to its maximum.
    editor.UDMin->setValue(95);
    EXPECT_EQ(editor.UDMin->value(), 80);
    EXPECT_EQ(gauge->Minimum(), 80);
}

// With no axis, the axis controls show 0, write nothing, open no dialog and make no pages, while
// the gauge's own controls go on working.
TEST_F(GaugeEditors, NeedleGaugeWithoutAxisLeavesTheAxisControlsAlone)
{
    // Off a chart the series has no axis objects.
    auto* gauge = new TGaugeSeries(&owner);
    gauge->SetName("Gauge1");
    ASSERT_EQ(gauge->VertAxisObject(), nullptr);
    // Made without the series page, so the test hands over the gauge as the tag and shows the form
    // itself.
    TGaugeSeriesEditor editor;
    editor.SetTag(gauge);
    editor.resize(440, 300);
    editor.show();
    QApplication::processEvents();
    // With no axis to read from, the four boxes show 0. Entering 7 afterwards is therefore a real
    // change that fires their handlers.
    const struct {
        QSpinBox* Box;
        int Shown;
    } boxes[] = {{editor.UDIncrement, 0}, {editor.UpDown1, 0}, {editor.UpDown3, 0}, {editor.UpDown4, 0}};
    // The gauge as its file holds it.
    auto stored = [gauge] {
        TMemoryStream binary;
        WriteComponentToStream(binary, gauge);
        // Writing leaves the stream at its end; without going back to the start the conversion
        // would find nothing to read.
        binary.SetPosition(0);
        TMemoryStream text;
        ObjectBinaryToText(binary, text);
        return text.Bytes();
    };
    // Taken after the editor has opened, so only what the controls do from here on is compared.
    const std::string before = stored();
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.Box->objectName().toStdString());
        EXPECT_EQ(b.Box->value(), b.Shown);
        b.Box->setValue(7);
    }
    editor.CheckBox1->click();
    // Null links show that the buttons aren't left with a pen from elsewhere.
    EXPECT_EQ(editor.BTicks->LinkedPen(), nullptr);
    EXPECT_EQ(editor.BMinor->LinkedPen(), nullptr);
    // Without a pen the buttons open no dialog.
    editor.BTicks->Click();
    editor.BMinor->Click();
    Reveal(editor.Built().Control("TabLabelsFont"), &editor);
    Reveal(editor.Built().Control("TabAxis"), &editor);
    // These pages edit objects of the axis, so even a visit makes no editor for them.
    EXPECT_EQ(editor.PageEditor("TabLabelsFont"), nullptr);
    EXPECT_EQ(editor.PageEditor("TabAxis"), nullptr);
    EXPECT_EQ(stored(), before) << "the axis controls wrote to the gauge";
    EXPECT_TRUE(ui.Log().empty());
    // The gauge's own settings still take effect.
    editor.Built().Get<QSpinBox>("UDValue")->setValue(12);
    // Shows that the editor is still connected to the gauge: the silence above comes from the
    // absent axis, not from an editor that ignores all input.
    EXPECT_EQ(gauge->Value(), 12);
}

// Pens and brushes of the gauge, the label font and line of its axis, and its two pointers each
// have a page, and each page must hold the very object, compared by address.
TEST_F(GaugeEditors, NeedleGaugeEditorPagesEditTheirObjects)
{
    auto* gauge = Add<TGaugeSeries>("Gauge1");
    Open(gauge);
    auto& editor = Editor<TGaugeSeriesEditor>();
    ExpectSubEditors(editor, {{"PanelHandPen", &gauge->Pen()},
                              {"TabBackBorder", &gauge->CirclePen()},
                              {"TabBackBrush", &gauge->CircleBrush()}});
    TChartAxis* axis = gauge->VertAxisObject();
    const struct {
        const char* Sheet;
        const TPersistent* Edited;
    } pages[] = {{"TabLabelsFont", axis->Labels().Font()},
                 {"TabAxis", axis->Axis()},
                 {"TabEndPoint", gauge->EndPoint()},
                 {"TabCenter", gauge->Center()}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.Sheet);
        Reveal(editor.Built().Control(p.Sheet), page.get());
        TDuvEditorForm* made = editor.PageEditor(p.Sheet);
        ASSERT_NE(made, nullptr);
        auto* pointer = dynamic_cast<TSeriesPointerEditor*>(made);
        // A pointer editor names its object through Pointer(), the others through their tag. Both
        // are brought to the same base type so that one comparison serves all rows.
        EXPECT_EQ(pointer ? static_cast<const TPersistent*>(pointer->Pointer()) : made->Tag(), p.Edited);
    }
}

// A page's editor made on one gauge edits the next gauge the editor is refreshed for.
template <class G, class E>
void ExpectPagesFollowTheRefresh(TFormDuvSeries& page, E& editor, G* b,
                                 const std::vector<std::pair<const char*, std::function<const TPersistent*(G*)>>>& pages)
{
    // Visits the pages while the first gauge is shown, so their editors exist and point at that
    // gauge's parts before the refresh.
    for (const auto& [sheet, of] : pages) Reveal(editor.Built().Control(sheet), &page);
    // Only the editor is told about the other gauge. Editors already made must be moved over to it
    // or made again; one left on the old gauge would write to the wrong series.
    editor.RefreshControls(b);
    for (const auto& [sheet, of] : pages) {
        SCOPED_TRACE(sheet);
        Reveal(editor.Built().Control(sheet), &page);
        TDuvEditorForm* made = editor.PageEditor(sheet);
        ASSERT_NE(made, nullptr);
        auto* pointer = dynamic_cast<TSeriesPointerEditor*>(made);
        // The expected object is worked out from the second gauge, so an editor still on the first
        // one has another address and fails.
        EXPECT_EQ(pointer ? static_cast<const TPersistent*>(pointer->Pointer()) : made->Tag(), of(b));
    }
}

// Runs the same check on two editors. Each block adds its own pair of gauges under new names,
// since the earlier ones are still in the chart.
TEST_F(GaugeEditors, PagesMadeOnOneGaugeFollowTheGaugeRefreshedTo)
{
    {
        SCOPED_TRACE("needle gauge");
        auto* a = Add<TGaugeSeries>("A");
        auto* b = Add<TGaugeSeries>("B");
        Open(a);
        ExpectPagesFollowTheRefresh<TGaugeSeries>(
            *page, Editor<TGaugeSeriesEditor>(), b,
            {{"TabEndPoint", [](TGaugeSeries* g) -> const TPersistent* { return g->EndPoint(); }},
             {"TabCenter", [](TGaugeSeries* g) -> const TPersistent* { return g->Center(); }},
             {"TabAxis", [](TGaugeSeries* g) -> const TPersistent* { return g->VertAxisObject()->Axis(); }}});
    }
    {
        SCOPED_TRACE("linear gauge");
        auto* a = Add<TLinearGauge>("C");
        auto* b = Add<TLinearGauge>("D");
        Open(a);
        ExpectPagesFollowTheRefresh<TLinearGauge>(
            *page, Editor<TLinearGaugeEditor>(), b,
            {{"TabHand", [](TLinearGauge* g) -> const TPersistent* { return g->Hand(); }},
             {"TabMaxIndicator", [](TLinearGauge* g) -> const TPersistent* { return g->MaxValueIndicator(); }},
             {"TabAxis", [](TLinearGauge* g) -> const TPersistent* { return g->GetAxis()->Axis(); }}});
    }
}

// ---------------------------------------------------------------- pyramid

TEST_F(GaugeEditors, PyramidEditorDefaultColourBox)
{
    auto* pyramid = Add<TPyramidSeries>("Pyramid1");
    // Puts the pyramid on the default colour, so the box starts out checked. It is disabled then,
    // because there is no colour of its own to drop.
    pyramid->ResetSeriesColor();
    Open(pyramid);
    auto& editor = Editor<TPyramidSeriesEditor>();
    EXPECT_TRUE(editor.CBDefColor->isChecked());
    EXPECT_FALSE(editor.CBDefColor->isEnabled());

    // The cancel answer is queued before the click, and the saved chart is compared to show that
    // the question alone writes nothing.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::Color));
    const std::string before = Saved();
    editor.BColor->Click();
    EXPECT_EQ(Saved(), before) << "a cancelled dialog changes nothing";
    EXPECT_FALSE(editor.CBDefColor->isEnabled());

    // A colour of its own unchecks the box and makes it available, so the user can go back to the
    // default.
    ui.Push(TUiAnswer::ChooseColor(0x0000C0));
    editor.BColor->Click();
    EXPECT_EQ(pyramid->SeriesColor(), TColor(0x0000C0));
    EXPECT_TRUE(editor.CBDefColor->isEnabled());
    EXPECT_FALSE(editor.CBDefColor->isChecked());

    const int repaints = Repaints();
    // Checking the box restores the default colour and disables the box again, so a user can't
    // uncheck it by hand; only choosing a colour does that.
    Change(editor.CBDefColor, "1");
    EXPECT_EQ(pyramid->SeriesColor(), clDefault);
    EXPECT_FALSE(editor.CBDefColor->isEnabled());
    EXPECT_TRUE(editor.CBDefColor->isChecked());
    EXPECT_GT(Repaints(), repaints);
}

// The button for the single colour is usable only while the points don't each have their own, so
// it follows the CBColorEach box in both directions.
TEST_F(GaugeEditors, PyramidEditorShowsAndWritesEachControl)
{
    auto* pyramid = Add<TPyramidSeries>("Pyramid1");
    pyramid->SetSizePercent(70);
    pyramid->SetTransparency(25);
    pyramid->SetColorEachPoint(false);
    Open(pyramid);
    auto& editor = Editor<TPyramidSeriesEditor>();
    EXPECT_EQ(editor.Built().Get<QLabel>("LTransp")->text(), "25");
    EXPECT_TRUE(editor.BColor->isEnabled());
    Drive(*pyramid, {
        {"UDSize", "70", "40", "SizePercent", "40"},
        {"TBTransp", "25", "60", "Transparency", "60"},
        {"CBColorEach", "0", "1", "ColorEachPoint", "True"},
    });
    EXPECT_FALSE(editor.BColor->isEnabled());
    Change(editor.Built().Get<QCheckBox>("CBColorEach"), "0");
    EXPECT_TRUE(editor.BColor->isEnabled());
    ExpectSubEditors(editor, {{"TabBorder", &pyramid->Pen()}, {"TabPattern", &pyramid->Brush()}});
    // Hidden, the editor writes no size or transparency.
    editor.hide();
    const std::string before = Saved();
    // Both values differ from the 40 and 60 left by the rows above. The boxes report a change even
    // when hidden, so the editor itself has to hold back the write.
    editor.Built().Get<QSpinBox>("UDSize")->setValue(10);
    editor.Built().Get<QSlider>("TBTransp")->setValue(90);
    EXPECT_EQ(Saved(), before);
}

// ---------------------------------------------------------------- every editor

// Each editor opened twice with every page visited: each page is named and fits, and closing the
// editor leaves none of the tabs it added behind.
TEST_F(GaugeEditors, EveryPageVisitedAndClosingLeavesNoTabBehind)
{
    // One row for each kind of series whose editor is visited below; the functions take the
    // fixture so that each series is made only when its turn comes.
    const struct {
        const char* Name;
        std::function<TChartSeries*(GaugeEditors&)> Make;
    } editors[] = {
        {"numeric", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TNumericGauge>("Gauge1"); }},
        {"linear", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TLinearGauge>("Gauge1"); }},
        {"circular", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TCircularGauge>("Gauge1"); }},
        {"knob", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TKnobGauge>("Gauge1"); }},
        {"needle", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TGaugeSeries>("Gauge1"); }},
        {"pyramid", [](GaugeEditors& t) -> TChartSeries* { return t.Add<TPyramidSeries>("Gauge1"); }},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.Name);
        TChartSeries* series = e.Make(*this);
        // The same series is opened twice, so tabs or state left over from the first closing would
        // show in the second round.
        for (int round = 0; round < 2; ++round) {
            Open(series);
            TDuvEditorForm* editor = page->SeriesEditor();
            ASSERT_NE(editor, nullptr);
            // Drops the first character of the class name: a name like TGaugeSeriesEditor becomes
            // GaugeSeriesEditor.
            const std::string name = std::string(series->GetEditorClassName()).substr(1);
            VisitEveryPage(*editor, name, round == 0);
            const std::vector<std::string> tabs = PageCaptions();
            // Not each of these editors has to add this tab, so none is accepted; two would mean
            // it was inserted again during the visits.
            EXPECT_LE(std::count(tabs.begin(), tabs.end(), "Circled"), 1);
            // The editor is deleted while the page still stands, so that the page's tabs can be
            // looked at without it. Pending events run first, then the page itself is closed.
            delete editor;
            QApplication::processEvents();
            ExpectOnlyOwnTabs();
            page.reset();
        }
        // Freed only after both rounds, as the second one opens the same series; the next row then
        // reuses the name.
        series->Free();
    }
}

// Hiding, showing and refreshing could each insert the tab again, so after all three there must
// still be exactly one.
TEST_F(GaugeEditors, NeedleGaugeEditorInsertsTheRoundSeriesTabOnce)
{
    auto* gauge = Add<TGaugeSeries>("Gauge1");
    Open(gauge);
    auto& editor = Editor<TGaugeSeriesEditor>();
    ASSERT_NE(editor.CircledEditor(), nullptr);
    EXPECT_EQ(editor.CircledEditor()->Series(), gauge);
    editor.hide();
    editor.show();
    page->RefreshSeries();
    QApplication::processEvents();
    const std::vector<std::string> tabs = PageCaptions();
    EXPECT_EQ(std::count(tabs.begin(), tabs.end(), "Circled"), 1);
}

// The tabs the user was on, from the series page down to the inner pages of a part's editor.
std::vector<int> GaugeCurrentTabs(QWidget* page)
{
    // The search goes through all levels below the page. Tab widgets on a page that isn't current
    // are left out, so the result holds just the tabs a user could see.
    std::vector<int> tabs;
    for (QTabWidget* pages : page->findChildren<QTabWidget*>())
        if (pages->isVisibleTo(page)) tabs.push_back(pages->currentIndex());
    return tabs;
}

// Refreshed for another gauge, the editor stays on the tab shown, inner tabs of a part's editor too.
TEST_F(GaugeEditors, RefreshForAnotherGaugeKeepsTheTabsShown)
{
    auto* a = Add<TLinearGauge>("A");
    auto* b = Add<TLinearGauge>("B");
    Open(a);
    auto& editor = Editor<TLinearGaugeEditor>();
    Reveal(editor.Built().Control("TabHand"), page.get());
    // The hand's editor may have tabs of its own; moving them off the first page makes a reset to
    // the start visible in the comparison.
    TDuvEditorForm* hand = editor.PageEditor("TabHand");
    ASSERT_NE(hand, nullptr);
    // A later tab of the hand's own editor, when it has pages.
    for (QTabWidget* inner : hand->findChildren<QTabWidget*>())
        if (inner->count() > 1) inner->setCurrentIndex(inner->count() - 1);
    QApplication::processEvents();
    // Taken after the pending events, when the tab changes have settled.
    const std::vector<int> before = GaugeCurrentTabs(page.get());
    editor.RefreshControls(b);
    QApplication::processEvents();
    // Comparing the whole list also catches a tab widget that has disappeared or been added, as
    // the lengths then differ.
    EXPECT_EQ(GaugeCurrentTabs(page.get()), before);
    // The editor is looked up again instead of using the earlier pointer, so the check holds
    // whether the refresh kept that editor or made a new one.
    ASSERT_NE(editor.PageEditor("TabHand"), nullptr);
    EXPECT_TRUE(editor.PageEditor("TabHand")->isVisibleTo(page.get()));
}

}  // namespace
