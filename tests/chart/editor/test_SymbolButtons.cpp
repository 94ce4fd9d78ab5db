/*
 * Tests the pen and gradient buttons in two ways: their symbols are drawn on a recording canvas
 * and compared call by call, and their clicks run against scripted dialogs that answer at once.
 * The click tests share static state in TAnsweringDialog (answer, change to apply, counts made and
 * freed) and counters in this namespace. The fixture resets the dialog state and the pen counters,
 * then installs the dialog services before each test. A dialog factory tags its form with the
 * edited object, which the scripted change then modifies.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/support_EditorDialogs.h"
#include "chart/editor/support_EditorForms.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/RecordingCanvas.h"

using editortest::TAnsweringDialog;

namespace {

// The recording canvas, also noting the pen width of every line drawn.
class TWidthCanvas : public TRecordingCanvas {
public:
    std::vector<int> LineWidths;
    void LineTo(int x, int y) override
    {
        // Taken at the moment of drawing, so a width that applies only during the draw is seen,
        // whatever the pen holds afterwards.
        LineWidths.push_back(Pen().Width());
        TRecordingCanvas::LineTo(x, y);
    }
};

// Joins with commas and no spaces, the way the canvas writes its arguments: 5 and 13 give "5,13".
std::string Args(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

struct PenDrawCase {
    const char* Name;
    int Width;
    bool WithHandler;
    bool Enabled;
    bool Linked;
    int DrawnWidth;  // 0: nothing drawn
};

TEST(ButtonPen, DrawsTheLinkedPenAsOneLineAcrossTheSymbol)
{
    // Widths up to 6 are drawn as they are and wider ones at 6, so 3 stays 3 and 10 becomes 6.
    const PenDrawCase cases[] = {
        {"thin pen", 3, true, true, true, 3},
        {"wide pen with a handler", 10, true, true, true, 6},
        {"wide pen without a handler", 10, false, true, true, 6},
        {"six wide", 6, true, true, true, 6},
        {"disabled", 3, true, false, true, 0},
        {"unlinked", 3, true, true, false, 0},
    };
    for (const PenDrawCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int changes = 0;
        TDuvPen pen;
        pen.SetColor(0x3366CC);
        pen.SetWidth(c.Width);
        // Attached after the colour and width are set, so the count starts at zero and any rise
        // before the check comes from linking or drawing.
        if (c.WithHandler) pen.OnChange = [&](TObject*) { ++changes; };
        TButtonPen button;
        button.setText("Border...");
        button.resize(90, 26);
        button.setEnabled(c.Enabled);
        if (c.Linked) button.LinkPen(&pen);
        TWidthCanvas canvas;
        button.DrawSymbol(canvas);

        // Drawing a 10 wide pen at 6 must leave the linked pen at 10 and tell its handler nothing.
        EXPECT_EQ(pen.Width(), c.Width);
        EXPECT_EQ(changes, 0);
        if (c.DrawnWidth == 0) {
            EXPECT_TRUE(canvas.Calls.empty());
            continue;
        }
        const TRect symbol = button.GetSymbolRect();
        const int y = button.height() / 2;
        const std::vector<std::string> expected = {"MoveTo(" + Args({symbol.Left, y}) + ")",
                                                   "LineTo(" + Args({symbol.Right, y}) + ")"};
        // The whole call list is compared, so an extra call on the canvas fails too. With a height
        // of 26 the line runs at y 13.
        EXPECT_EQ(canvas.Texts(), expected);
        EXPECT_EQ(canvas.Calls.back().PenColor, 0x3366CC);
        EXPECT_EQ(canvas.LineWidths, std::vector<int>{c.DrawnWidth});
        if (c.WithHandler) {  // the handler is back in place
            // No case uses width 2, so this is a real change and must reach the handler exactly
            // once.
            pen.SetWidth(2);
            EXPECT_EQ(changes, 1);
        }
    }
}

// ---------------------------------------------------------------- clicks

// Counts its paintings.
class TCountingPenButton : public TButtonPen {
public:
    using TButtonPen::TButtonPen;
    int Paintings = 0;
    void DrawSymbol(TDuvCanvas& canvas) override
    {
        ++Paintings;
        TButtonPen::DrawSymbol(canvas);
    }
};

int penDialogCalls = 0;
int previousOnDestroyCalls = 0;

// Stands in for the pen dialog. It sets its own OnDestroy before handing the form over, so the
// button has to keep that handler working when it tracks the form's end.
TDuvEditorForm* AnsweringPenDialog(QWidget* control, TPen& pen, bool)
{
    ++penDialogCalls;
    auto* dialog = CreateEditorForm<TAnsweringDialog>(control);
    dialog->SetTag(&pen);
    dialog->OnDestroy = [](TDuvEditorForm*) { ++previousOnDestroyCalls; };
    return dialog;
}

class ButtonClicks : public testing::Test {
protected:
    void SetUp() override
    {
        editortest::StartEditorModules();
        TAnsweringDialog::Reset();
        // Set after Reset, so that the reset cannot undo it.
        TAnsweringDialog::Change = [](TPersistent* object) { static_cast<TPen*>(object)->SetWidth(4); };
        penDialogCalls = previousOnDestroyCalls = 0;
        dialogs_.PenDialog = &AnsweringPenDialog;
        installed_.emplace(dialogs_);
        window_.resize(200, 100);
        window_.show();
    }
    // Uninstalls the services while the dialogs they were built from still exist.
    void TearDown() override { installed_.reset(); }

    TScriptedEditorDialogs dialogs_;
    std::optional<TScopedChartEditorServices> installed_;
    QWidget window_;
};

struct ClickCase {
    const char* Name;
    int Answer;
    bool Linked;
    int ExpectedWidth;
    std::vector<int> ExpectedClicks;  // the pen width each OnClick saw
    int ExpectedDialogs;
    // False means the repaint is not checked, not that none may happen.
    bool Repainted;
};

TEST_F(ButtonClicks, APenButtonRunsItsDialogAndFreesIt)
{
    // OK applies width 4 and then runs OnClick; Cancel leaves width 1 and skips OnClick. Without a
    // pen no dialog opens, yet OnClick still runs.
    const ClickCase cases[] = {
        {"OK", mrOk, true, 4, {4}, 1, true},
        {"Cancel", mrCancel, true, 1, {}, 1, false},
        {"no pen", mrOk, false, 1, {1}, 0, false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The counts are static and each case expects its own, so they start again here; the
        // change is then set anew.
        TAnsweringDialog::Reset();
        TAnsweringDialog::Change = [](TPersistent* object) { static_cast<TPen*>(object)->SetWidth(4); };
        TAnsweringDialog::Answer = c.Answer;
        penDialogCalls = previousOnDestroyCalls = 0;
        TDuvPen pen;
        auto* button = new TCountingPenButton(&window_);
        button->setText("Border...");
        button->show();
        if (c.Linked) button->LinkPen(&pen);
        // Lets the first paint after show happen now, so it is not mistaken for the repaint caused
        // by the click.
        QApplication::processEvents();
        std::vector<int> clicks;
        int paintedBefore = 0;
        // Records the state at the moment of the call: width 4 here shows that the edit was
        // already in the pen when OnClick ran.
        button->OnClick = [&] {
            clicks.push_back(pen.Width());
            paintedBefore = button->Paintings;
        };
        const int painted = button->Paintings;

        button->Click();
        if (c.Repainted) {
            EXPECT_GT(paintedBefore, painted);  // repainted before OnClick ran
        }
        EXPECT_EQ(pen.Width(), c.ExpectedWidth);
        EXPECT_EQ(clicks, c.ExpectedClicks);
        EXPECT_EQ(TAnsweringDialog::Made, c.ExpectedDialogs);
        EXPECT_EQ(TAnsweringDialog::Freed, c.ExpectedDialogs);
        EXPECT_EQ(previousOnDestroyCalls, c.ExpectedDialogs);  // the dialog's own handler still ran
        // The button must not keep a pointer to the freed dialog.
        EXPECT_EQ(button->Dialog(), nullptr);
        // Deleted while its linked pen is still alive, and before the next case adds another
        // button to the same window.
        delete button;
    }
}

// No answer is set here, so the two expected OnClick runs rely on the one left by SetUp being an
// accepting one.
TEST_F(ButtonClicks, EachClickMakesANewDialog)
{
    TDuvPen pen;
    auto* button = new TButtonPen(&window_);
    button->LinkPen(&pen);
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    button->Click();
    button->Click();
    EXPECT_EQ(penDialogCalls, 2);
    EXPECT_EQ(TAnsweringDialog::Made, 2);
    EXPECT_EQ(TAnsweringDialog::Freed, 2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonClicks, WithoutAPenDialogAClickRunsOnlyTheButtonsOwnClick)
{
    TChartEditorServices none;
    // Covers the fixture's services with an empty set until the test ends, when this inner scope
    // closes before TearDown removes the outer one.
    TScopedChartEditorServices noDialogs(none);
    TDuvPen pen;
    TButtonPen button(&window_);
    button.LinkPen(&pen);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    button.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TAnsweringDialog::Made, 0);
}

// ---------------------------------------------------------------- the gradient button

struct GradientDrawCase {
    const char* Name;
    bool Visible;
    bool SubVisible;
    int Fills;
    TColor Frame;
};

TEST(ButtonGradient, FillsTheSymbolAndFramesIt)
{
    // A hidden gradient is still filled once, but its frame changes from clBlack to 0x808080. A
    // visible sub-gradient adds a second fill over the same rectangle.
    const GradientDrawCase cases[] = {
        {"visible", true, false, 1, clBlack},
        {"hidden", false, false, 1, 0x808080},
        {"with a visible sub-gradient", true, true, 2, clBlack},
    };
    for (const GradientDrawCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDuvGradient gradient;
        gradient.SetVisible(c.Visible);
        gradient.SetStartColor(0x0000FF);
        gradient.SetEndColor(0xFF0000);
        if (c.SubVisible) gradient.GetSubGradient()->SetVisible(true);
        TButtonGradient button;
        button.setText("Gradient...");
        button.resize(90, 26);
        button.LinkGradient(&gradient);
        TRecordingCanvas canvas;
        button.DrawSymbol(canvas);

        const TRect symbol = button.GetSymbolRect();
        const std::string rect = Args({symbol.Left, symbol.Top, symbol.Right, symbol.Bottom});
        const std::vector<std::string> fills = canvas.Texts("FillRect");
        EXPECT_EQ(fills, std::vector<std::string>(c.Fills, "FillRect(" + rect + ")"));
        // Stops here when nothing was drawn, since back() on an empty list is undefined.
        ASSERT_FALSE(canvas.Calls.empty());
        // The frame has to be the last call, so that no fill covers it.
        const TRecordedCall& frame = canvas.Calls.back();
        EXPECT_EQ(frame.Text(), "Rectangle(" + rect + ")");
        EXPECT_EQ(frame.PenColor, c.Frame);
        EXPECT_TRUE(frame.PenVisible);
        // A clear brush keeps the rectangle from painting over the gradient inside it.
        EXPECT_EQ(frame.BrushStyle, bsClear);
    }
}

// Each button has just one reason to stay blank, and both draw on one canvas, so a single check
// covers the two.
TEST(ButtonGradient, DrawsNothingDisabledOrUnlinked)
{
    TDuvGradient gradient;
    TButtonGradient linked, unlinked;
    linked.LinkGradient(&gradient);
    linked.setEnabled(false);
    TRecordingCanvas canvas;
    linked.DrawSymbol(canvas);
    unlinked.DrawSymbol(canvas);
    EXPECT_TRUE(canvas.Calls.empty());
}

int gradientEditorCalls = 0;

TDuvEditorForm* AnsweringGradientEditor(QWidget* control, TCustomDuvGradient& gradient, bool endHidden)
{
    ++gradientEditorCalls;
    EXPECT_FALSE(endHidden);
    auto* editor = CreateEditorForm<TAnsweringDialog>(control);
    editor->SetTag(&gradient);
    return editor;
}

TEST_F(ButtonClicks, AGradientButtonRunsItsEditorAndFreesIt)
{
    // Set after SetUp installed the services, so the test relies on them reading this object
    // rather than an earlier copy.
    dialogs_.GradientEditor = &AnsweringGradientEditor;
    // Replaces the fixture's change, which casts its object to a pen and would be wrong for a
    // gradient.
    TAnsweringDialog::Change = [](TPersistent* object) {
        static_cast<TCustomDuvGradient*>(object)->SetStartColor(0x00FF00);
    };
    for (int answer : {mrOk, mrCancel}) {
        SCOPED_TRACE(answer);
        TAnsweringDialog::Answer = answer;
        TDuvGradient gradient;
        gradient.SetStartColor(0x0000FF);
        TButtonGradient button(&window_);
        button.LinkGradient(&gradient);
        std::vector<TColor> clicks;
        button.OnClick = [&] { clicks.push_back(gradient.StartColor()); };
        button.Click();
        // After OK, OnClick already sees the new start colour; after Cancel the old colour stands
        // and OnClick stays silent.
        if (answer == mrOk) {
            EXPECT_EQ(gradient.StartColor(), 0x00FF00);
            EXPECT_EQ(clicks, std::vector<TColor>{0x00FF00});
        } else {
            EXPECT_EQ(gradient.StartColor(), 0x0000FF);
            EXPECT_TRUE(clicks.empty());
        }
        EXPECT_EQ(button.Editor(), nullptr);
    }
    // Nothing is reset between the two answers, so the totals cover both: one editor each, freed
    // even after Cancel.
    EXPECT_EQ(gradientEditorCalls, 2);
    EXPECT_EQ(TAnsweringDialog::Made, 2);
    EXPECT_EQ(TAnsweringDialog::Freed, 2);
}

}  // namespace
