/*
 * Drives the gradient editor dialog through its own widgets and mouse handlers and checks what
 * reaches the gradient it edits. A typical test prepares a TDuvGradient, opens a shown editor on
 * it, changes one control, and reads the gradient back at once, because edits are applied live and
 * reject() has to undo them. The strip's geometry and marker drawing are checked separately as
 * free functions with fixed rectangles, so those tests need no window. Later tests enter by the
 * routes the program uses: a gradient button, the editor services, and embedding in a page. Modal
 * routes queue their actions on a timer before opening the dialog, since the opening call does not
 * return until it closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>

#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/RecordingCanvas.h"
#include "support/TestSupport.h"

namespace {

// SetUp runs before each TEST_F, so tests do not depend on order. The GradientStrip tests use
// plain TEST because they open no editor.
class GradientEditor : public testing::Test {
protected:
    void SetUp() override
    {
        editortest::StartEditorModules();
        DuvEdiGradInitialization();  // another test may have cleared the button's hook
    }
};

// A shown editor on gradient, as a gradient button opens it.
std::unique_ptr<TDuvGradientEditor> ShownEditor(TCustomDuvGradient& gradient, bool endColorHidden = false)
{
    // The editor gets no Qt parent, so the unique_ptr is its sole owner. The gradient is passed by
    // address and must outlive the editor, which is why callers declare it first.
    std::unique_ptr<TDuvGradientEditor> editor(CreateGradientEditor(nullptr, &gradient, endColorHidden, false));
    editor->show();
    // Lets the events queued by show() run, so tests read geometry and control states after the
    // window has settled.
    QApplication::processEvents();
    return editor;
}

// Everything Cancel promises to give back, as text.
std::string Described(const TCustomDuvGradient& gradient)
{
    // The cast is there to call the accessors; nothing is set through it. A property added to this
    // text is at once covered by each row of the Cancel table below.
    auto& g = const_cast<TCustomDuvGradient&>(gradient);
    std::string text = std::to_string(g.Visible()) + " dir " + std::to_string(g.Direction()) + " bal " +
                       std::to_string(g.Balance()) + " angle " + std::to_string(g.Angle()) + " radial " +
                       std::to_string(g.RadialX()) + "," + std::to_string(g.RadialY()) + " stops";
    // Stops are written in index order, so a stop that was added, removed, moved or swapped makes
    // the text differ. std::to_string prints six decimals, so offsets closer than that compare
    // equal.
    for (int i = 0; i < g.GetColors()->Count(); ++i) {
        const TDuvGradientColor* stop = g.GetColors()->Stop(i);
        text += " " + std::to_string(stop->Color()) + "@" + std::to_string(stop->Offset()) + "/" +
                std::to_string(stop->Transparency());
    }
    TSubGradient* sub = g.GetSubGradient();
    return text + " sub " + std::to_string(sub->Visible()) + "/" + std::to_string(sub->Transparency());
}

// One row of the Cancel table: Change acts on the editor as a user would, and Changed looks at the
// gradient alone, so a control that merely updates itself does not pass.
struct GradientChangeCase {
    const char* Name;
    std::function<void(TDuvGradientEditor&)> Change;
    std::function<bool(TDuvGradient&)> Changed;
};

}  // namespace

// One control at a time: the gradient changes at once, and Cancel gives every change back --
// the angle edit and the sub-gradient's controls included.
TEST_F(GradientEditor, EachControlChangesTheGradientAndCancelGivesItBack)
{
    // Each row has to move the gradient away from its starting state, or Changed would prove
    // nothing. A fresh gradient has balance 50 and two stops, white to 0x00FFFF. So "swap" expects
    // those two exchanged, and "no middle off" unchecks a box that starts checked, which raises
    // the count from 2 to 3.
    const GradientChangeCase cases[] = {
        {"visible", [](TDuvGradientEditor& e) { e.CBVisible->click(); }, [](TDuvGradient& g) { return !g.Visible(); }},
        {"direction", [](TDuvGradientEditor& e) { e.CBDirection->setCurrentIndex(3); },
         [](TDuvGradient& g) { return g.Direction() == gdRightLeft; }},
        {"balance", [](TDuvGradientEditor& e) { e.TBBalance->setValue(80); },
         [](TDuvGradient& g) { return g.Balance() == 80; }},
        {"radial x", [](TDuvGradientEditor& e) { e.TrackBar1->setValue(-120); },
         [](TDuvGradient& g) { return g.RadialX() == -120; }},
        {"radial y", [](TDuvGradientEditor& e) { e.TrackBar2->setValue(44); },
         [](TDuvGradient& g) { return g.RadialY() == 44; }},
        {"angle edit", [](TDuvGradientEditor& e) { e.EAngle->setValue(45); },
         [](TDuvGradient& g) { return g.Angle() == 45; }},
        {"angle bar", [](TDuvGradientEditor& e) { e.TBAngle->setValue(90); },
         [](TDuvGradient& g) { return g.Angle() == 90; }},
        {"sub transparency", [](TDuvGradientEditor& e) { e.SBTransp->setValue(20); },
         [](TDuvGradient& g) { return g.GetSubGradient()->Transparency() == 20; }},
        {"sub visible", [](TDuvGradientEditor& e) { e.CBSubVisible->click(); },
         [](TDuvGradient& g) { return g.GetSubGradient()->Visible(); }},
        {"swap", [](TDuvGradientEditor& e) { e.BSwap->click(); },
         [](TDuvGradient& g) { return g.StartColor() == TColor(0x00FFFF) && g.EndColor() == clWhite; }},
        {"no middle off", [](TDuvGradientEditor& e) { e.CBMid->click(); },
         [](TDuvGradient& g) { return g.GetColors()->Count() == 3; }},
        {"stop transparency", [](TDuvGradientEditor& e) { e.TrackTransp->setValue(30); },
         [](TDuvGradient& g) { return g.GetColors()->Stop(0)->Transparency() == 30; }},
        {"preset", [](TDuvGradientEditor& e) { e.ApplyPreset(5); },
         [](TDuvGradient& g) { return g.Balance() == 55 && g.Direction() == gdBottomTop; }},
        {"added stop", [](TDuvGradientEditor& e) { e.ColorsMouseUp(100, 10); },
         [](TDuvGradient& g) { return g.GetColors()->Count() == 3; }},
    };
    for (const GradientChangeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Gradient and editor are new for each row, so no row can pass on a change left by the one
        // before.
        TDuvGradient gradient;
        gradient.SetVisible(true);
        // Taken before the editor opens, so a change made merely by opening it would also show up
        // in the final comparison.
        const std::string before = Described(gradient);
        auto editor = ShownEditor(gradient);
        c.Change(*editor);
        // Checked before the dialog is closed: the edit must already be in the gradient without OK
        // or any apply step.
        EXPECT_TRUE(c.Changed(gradient)) << Described(gradient);
        EXPECT_TRUE(editor->Modified());
        editor->reject();
        EXPECT_EQ(Described(gradient), before);
    }
}

// Cancelling an untouched editor must not fire OnChange, while cancelling after several edits must
// fire it once for the whole restore, not once per restored property.
TEST_F(GradientEditor, CancelTellsTheOwnerOnlyAfterChanges)
{
    TDuvGradient gradient;
    gradient.SetVisible(true);
    int told = 0;
    gradient.OnChange = [&](TObject*) { ++told; };
    {
        auto editor = ShownEditor(gradient);
        editor->reject();
        EXPECT_EQ(told, 0);
    }
    auto editor = ShownEditor(gradient);
    editor->ApplyPreset(0);
    editor->TBBalance->setValue(12);
    // The preset and the balance change may have notified the owner themselves; the reset leaves
    // just the notification from reject() to be counted.
    told = 0;
    editor->reject();
    EXPECT_EQ(told, 1);
    // 50, white and two stops are what the gradient had when the editor opened, so both the preset
    // and the later balance change are undone together.
    EXPECT_EQ(gradient.Balance(), 50);
    EXPECT_EQ(gradient.StartColor(), clWhite);
    EXPECT_EQ(gradient.GetColors()->Count(), 2);
}

// Two stops are the minimum, so neither can go. With three, just the inner one can, which leaves
// the two ends. With four, even an end stop can be deleted.
TEST_F(GradientEditor, TheDeleteButtonShowsForInnerStopsOrWhenMoreThanThreeRemain)
{
    const struct {
        int Stops;
        // Rows shorter than four leave the remaining entries false; the loop below stops at
        // c.Stops and never reads them.
        bool Shown[4];
    } cases[] = {
        {2, {false, false}},
        {3, {false, true, false}},
        {4, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stops);
        TDuvGradient gradient;
        gradient.SetVisible(true);
        // Setting a middle colour on a two-stop gradient inserts a third stop at 0.5. The
        // four-stop row then adds one at 0.7.
        if (c.Stops >= 3) gradient.SetMidColor(clRed);
        if (c.Stops == 4) gradient.GetColors()->AddStop(clBlue, 0, 0.7);
        auto editor = ShownEditor(gradient);
        for (int i = 0; i < c.Stops; ++i) {
            editor->SelectStop(i);
            // isHidden() reports the widget's own state, whereas isVisible() would also depend on
            // its parents being shown. The button and CanDeleteGradientStop are held to the same
            // table, so the two cannot drift apart.
            EXPECT_EQ(!editor->BDeleteColor->isHidden(), c.Shown[i]) << "stop " << i;
            EXPECT_EQ(CanDeleteGradientStop(i, c.Stops), c.Shown[i]);
        }
        // Index -1 means no selection, and both the delete button and the colour button must
        // disappear with it.
        editor->SelectStop(-1);
        EXPECT_TRUE(editor->BDeleteColor->isHidden());
        EXPECT_TRUE(editor->BColor->isHidden());
    }
    // "-" takes the selected stop away and selects none.
    TDuvGradient gradient;
    gradient.SetVisible(true);
    gradient.SetMidColor(clRed);
    auto editor = ShownEditor(gradient);
    editor->SelectStop(1);
    editor->BDeleteColor->click();
    EXPECT_EQ(gradient.GetColors()->Count(), 2);
    EXPECT_EQ(editor->SelectedStop(), -1);
}

TEST_F(GradientEditor, DraggingMovesOnlyInnerStopsAndClampsToTheStrip)
{
    TDuvGradient gradient;
    gradient.SetVisible(true);
    gradient.SetMidColor(clRed);  // stops at 0, 0.5, 1
    auto editor = ShownEditor(gradient);
    // Targets are computed from the strip as laid out in the shown editor, so they stay right if
    // the dialog's width changes.
    const TRect strip = editor->Draw3D1->Strip();
    const struct {
        const char* Name;
        int Stop;
        int ToX;
        double Offset;
    } cases[] = {
        {"first stays", 0, strip.Left + 100, 0.0},
        {"last stays", 2, strip.Left + 10, 1.0},
        {"inner to the middle", 1, strip.Left + strip.Width() / 2, 0.5},
        {"inner past the end", 1, strip.Right + 80, 1.0},
    };
    // The rows share one gradient and run in order, so each starts from the offsets the previous
    // one left. The marker is therefore worked out again from the stop's current offset.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRect marker = GradientStopMarker(strip, gradient.GetColors()->Stop(c.Stop)->Offset());
        // A marker is 6 pixels square, so adding 3 to its left and top presses its centre.
        editor->Draw3D1MouseDown(marker.Left + 3, marker.Top + 3);
        // End stops can be selected by a press even though the drag that follows must leave them
        // at 0 and 1.
        EXPECT_EQ(editor->SelectedStop(), c.Stop);
        editor->Draw3D1MouseMove(c.ToX, marker.Top + 3);
        editor->Draw3D1MouseUp(c.ToX, marker.Top + 3);
        EXPECT_NEAR(gradient.GetColors()->Stop(c.Stop)->Offset(), c.Offset, 1e-9);
    }
    // A press beside every marker selects none.
    editor->Draw3D1MouseDown(strip.Left + 1, strip.Bottom + 40);
    EXPECT_EQ(editor->SelectedStop(), -1);
}

// The radial offsets are usable just for the radial direction. Choosing it normally disables the
// middle colour controls, but an editor opened with the end colour hidden keeps them enabled.
TEST_F(GradientEditor, RadialEnablesItsOffsetsAndDisablesTheMiddleColour)
{
    for (const bool endColorHidden : {false, true}) {
        SCOPED_TRACE(endColorHidden ? "end colour hidden" : "normal");
        TDuvGradient gradient;
        gradient.SetVisible(true);
        auto editor = ShownEditor(gradient, endColorHidden);
        EXPECT_FALSE(editor->TrackBar1->isEnabled());
        EXPECT_TRUE(editor->CBMid->isEnabled());
        // The combo box index is the numeric value of the direction, so the enum's order and the
        // list's order must stay the same.
        editor->CBDirection->setCurrentIndex(static_cast<int>(gdRadial));
        EXPECT_EQ(gradient.Direction(), gdRadial);
        EXPECT_TRUE(editor->TrackBar1->isEnabled());
        EXPECT_TRUE(editor->TrackBar2->isEnabled());
        EXPECT_TRUE(editor->LRadialX->isEnabled());
        EXPECT_EQ(editor->CBMid->isEnabled(), endColorHidden);
        EXPECT_EQ(editor->BMid->isEnabled(), endColorHidden);
    }
}

TEST_F(GradientEditor, UncheckingNoMiddleGivesAWhiteMiddleStop)
{
    TDuvGradient gradient;
    gradient.SetVisible(true);
    auto editor = ShownEditor(gradient);
    // The clicks below toggle the box, so their meaning depends on it starting checked, as it does
    // for a gradient of two stops.
    ASSERT_TRUE(editor->CBMid->isChecked());
    editor->CBMid->click();
    ASSERT_EQ(gradient.GetColors()->Count(), 3);
    EXPECT_EQ(gradient.MidColor(), clWhite);
    EXPECT_DOUBLE_EQ(gradient.GetColors()->Stop(1)->Offset(), 0.5);
    editor->CBMid->click();
    EXPECT_EQ(gradient.GetColors()->Count(), 2);
}

TEST_F(GradientEditor, EveryPresetGivesExactlyItsRow)
{
    // A changed number of presets stops the test here. The gallery test expects the same 18, so
    // both have to be updated together.
    ASSERT_EQ(GradientPresets.size(), 18u);
    for (std::size_t i = 0; i < GradientPresets.size(); ++i) {
        SCOPED_TRACE(i);
        const TGradientPreset& row = GradientPresets[i];
        TDuvGradient gradient;
        gradient.SetVisible(true);
        // Starts from a four-stop radial gradient so that a preset which merely recoloured
        // existing stops would fail: the extra stop must go and the direction must be replaced.
        gradient.SetMidColor(clRed);
        gradient.GetColors()->AddStop(clBlue, 0, 0.8);  // four stops before
        gradient.SetDirection(gdRadial);
        auto editor = ShownEditor(gradient);
        editor->ApplyPreset(static_cast<int>(i));
        EXPECT_EQ(gradient.StartColor(), row.Start);
        EXPECT_EQ(gradient.EndColor(), row.End);
        // For a row without a middle colour this expects MidColor() to return clNone, which
        // matches the stop count of 2 on the next line.
        EXPECT_EQ(gradient.MidColor(), row.Middle);
        EXPECT_EQ(gradient.GetColors()->Count(), row.Middle == clNone ? 2 : 3);
        EXPECT_EQ(gradient.Balance(), row.Balance);
        EXPECT_EQ(gradient.Direction(), row.Direction);
        EXPECT_EQ(editor->CBDirection->currentIndex(), static_cast<int>(row.Direction));
    }
    // The rows the editor's behaviour depends on.
    EXPECT_EQ(GradientPresets[7].Direction, gdFromTopLeft);
    EXPECT_EQ(GradientPresets[2].Middle, clNone);
}

TEST_F(GradientEditor, PickingAPresetInTheGalleryAppliesIt)
{
    TDuvGradient gradient;
    gradient.SetVisible(true);
    auto editor = ShownEditor(gradient);
    editor->PageControl1->setCurrentWidget(editor->TabDefault);
    ASSERT_EQ(editor->Gallery->Charts().Count(), 18);
    // A thumbnail's position in the gallery is its preset's index, so chart 7 must apply row 7,
    // the one whose direction is gdFromTopLeft.
    editor->Gallery->SelectChart(editor->Gallery->GetChart(7));
    EXPECT_EQ(gradient.Direction(), gdFromTopLeft);
    EXPECT_EQ(gradient.StartColor(), TColor(0xA50320));
    // Each thumbnail shows its preset on its back wall.
    EXPECT_EQ(editor->Gallery->GetChart(3)->BackWall()->GetGradient()->Balance(), 74);
}

TEST_F(GradientEditor, TheDirectionsGalleryFollowsAndSetsTheDirection)
{
    TDuvGradient gradient;
    gradient.SetVisible(true);
    gradient.SetStartColor(clRed);
    auto editor = ShownEditor(gradient);
    editor->PageControl1->setCurrentWidget(editor->TabDirections);
    ASSERT_EQ(editor->Directions->Charts().Count(), 10);
    // Opening the page fills ten thumbnails, and that must not count as an edit.
    EXPECT_FALSE(editor->Modified());
    for (int i = 0; i < 10; ++i) {
        // Thumbnail i shows direction i but borrows its colours from the edited gradient, which is
        // why the start colour was set to red before the editor opened.
        const TDuvGradient* wall = editor->Directions->GetChart(i)->BackWall()->GetGradient();
        EXPECT_EQ(wall->Direction(), static_cast<TGradientDirection>(i));
        EXPECT_EQ(wall->StartColor(), clRed);
    }
    // Selecting a thumbnail has to update the gradient and the combo box on the other page
    // together; both are expected to be at 6.
    editor->Directions->SelectChart(editor->Directions->GetChart(6));
    EXPECT_EQ(gradient.Direction(), gdFromBottomLeft);
    EXPECT_EQ(editor->CBDirection->currentIndex(), 6);
    EXPECT_TRUE(editor->Modified());
}

TEST_F(GradientEditor, TheEndColourHiddenModeHidesEndAndSwap)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        // Left invisible on purpose: a fresh gradient is not visible, and that is what separates
        // the two modes in the check on BStart below.
        TDuvGradient gradient;
        auto editor = ShownEditor(gradient, hidden);
        EXPECT_EQ(editor->BEnd->isHidden(), hidden);
        EXPECT_EQ(editor->BSwap->isHidden(), hidden);
        EXPECT_EQ(editor->CBSameAsEnd->isHidden(), hidden);
        // An invisible gradient still offers its colours in that mode.
        EXPECT_EQ(editor->BStart->isEnabled(), hidden);
        if (!hidden) {
            // Shown clear of the colour row, where pages narrower than the dialog still show it.
            const QRect same = editor->CBSameAsEnd->geometry();
            // geometry() is relative to the parent widget, so these comparisons mean something
            // just while the check box and the others share one parent.
            for (const QWidget* other : std::initializer_list<const QWidget*>{editor->BStart, editor->BMid, editor->BEnd,
                                                                               editor->BSwap, editor->CBMid, editor->Draw3D1})
                EXPECT_FALSE(same.intersects(other->geometry())) << other->objectName().toStdString();
            EXPECT_LE(same.right(), editor->Draw3D1->geometry().right());
        }
    }
    // The form made without its buttons is shorter by the OK button.
    TDuvGradient gradient;
    TDuvGradientEditor withButtons;
    TDuvGradientEditor without(nullptr, true, &gradient);
    // Both forms are built without being shown; the difference in height must equal the OK
    // button's size hint, not its current height.
    EXPECT_EQ(without.height(), withButtons.height() - without.BOK->sizeHint().height());
    EXPECT_TRUE(without.PanelButtons->isHidden());
    EXPECT_EQ(without.Gradient(), &gradient);
    EXPECT_EQ(without.Tag(), &gradient);
}

// The link lives in the gradient, not in the editor: while StartSameAsEnd is set, SetEndColor also
// sets the start colour, even when called from code as here.
TEST_F(GradientEditor, SameAsEndMakesTheEndColourSetTheStart)
{
    TDuvGradient gradient;
    gradient.SetVisible(true);
    auto editor = ShownEditor(gradient);
    editor->CBSameAsEnd->click();
    EXPECT_TRUE(gradient.StartSameAsEnd);
    EXPECT_FALSE(editor->BStart->isEnabled());
    gradient.SetEndColor(clNavy);
    EXPECT_EQ(gradient.StartColor(), clNavy);
    editor->CBSameAsEnd->click();
    gradient.SetEndColor(clRed);
    // Unchecking ends the link but does not bring back the earlier white start; it keeps navy, the
    // last colour copied, while the end turns red.
    EXPECT_EQ(gradient.StartColor(), clNavy);
}

TEST_F(GradientEditor, ChangesWhileLoadingReachNothing)
{
    TDuvGradient gradient;
    gradient.SetVisible(true);
    // Values other than the defaults make sure the controls were really loaded, and they are set
    // before OnChange is attached so they are not counted.
    gradient.SetBalance(30);
    gradient.SetAngle(20);
    int told = 0;
    gradient.OnChange = [&](TObject*) { ++told; };
    auto editor = ShownEditor(gradient);
    // Loading sets sliders and spin boxes, whose change signals must not be taken for user edits.
    // Otherwise merely opening the editor would notify the owner and mark it modified.
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->TBBalance->value(), 30);
    EXPECT_EQ(editor->LBalance->text(), "30 %");
    EXPECT_EQ(editor->EAngle->value(), 20);
    // Rebinding a shown editor loads another gradient without touching it.
    TDuvGradient other;
    other.SetBalance(70);
    int otherTold = 0;
    other.OnChange = [&](TObject*) { ++otherTold; };
    editor->RefreshControls(&other);
    EXPECT_EQ(otherTold, 0);
    EXPECT_EQ(editor->TBBalance->value(), 70);
    EXPECT_EQ(gradient.Balance(), 30);
}

// ---------------------------------------------------------------- the colour strip

TEST(GradientStrip, WidthFollowsThePanelUpToItsDesign)
{
    // The strip is the panel's width less 24, capped at 334: 200 gives 176, 358 gives exactly 334,
    // and 500 stays at 334.
    const struct {
        int Panel, Strip;
    } cases[] = {{200, 176}, {358, 334}, {500, 334}};
    for (const auto& c : cases) EXPECT_EQ(GradientStripWidth(c.Panel), c.Strip) << c.Panel;
}

TEST(GradientStrip, MarkersAndTheOffsetAReleaseAdds)
{
    // A strip 176 wide from x 12, bottom 30 (a panel 200 wide).
    const TRect strip{12, 8, 12 + 176, 30};
    // A marker is centred on left + offset * width, rounded, and reaches 3 pixels to each side,
    // from 1 to 7 below the strip. For 0.25: 12 + 44 = 56, so it spans 53 to 59.
    const struct {
        double Offset;
        TRect Marker;
    } markers[] = {
        {0.0, {9, 31, 15, 37}},
        {0.5, {97, 31, 103, 37}},
        {0.25, {53, 31, 59, 37}},
        {1.0, {185, 31, 191, 37}},
        {0.3, {62, 31, 68, 37}},  // 12 + 52.8 rounds to 65
    };
    for (const auto& c : markers) {
        const TRect marker = GradientStopMarker(strip, c.Offset);
        EXPECT_EQ(marker.Left, c.Marker.Left) << c.Offset;
        EXPECT_EQ(marker.Top, c.Marker.Top);
        EXPECT_EQ(marker.Right, c.Marker.Right);
        EXPECT_EQ(marker.Bottom, c.Marker.Bottom);
    }
    // The reverse mapping is (x - 12) / 176, clamped to 0..1: 56 gives 44 / 176 = 0.25, while 0
    // and 400 lie outside the strip and give the nearest end.
    const struct {
        int X;
        double Offset;
    } offsets[] = {{12, 0.0}, {100, 0.5}, {188, 1.0}, {0, 0.0}, {400, 1.0}, {56, 0.25}};
    for (const auto& c : offsets) EXPECT_DOUBLE_EQ(GradientStripOffset(strip, c.X), c.Offset) << c.X;

    TDuvGradient gradient;
    gradient.SetMidColor(clRed);
    TDuvGradientColors& stops = *gradient.GetColors();
    // The marker's left and top edges belong to it, unlike its right edge, so (9, 31) is the first
    // pixel that hits.
    EXPECT_EQ(GradientStopAt(strip, stops, 9, 31), 0);
    EXPECT_EQ(GradientStopAt(strip, stops, 102, 36), 1);
    EXPECT_EQ(GradientStopAt(strip, stops, 103, 36), -1);  // right edge excluded
    EXPECT_EQ(GradientStopAt(strip, stops, 100, 20), -1);  // on the strip, not a marker
}

TEST_F(GradientEditor, AReleaseOnTheStripAddsAGreenStopThere)
{
    TDuvGradient gradient;
    gradient.SetVisible(true);
    auto editor = ShownEditor(gradient);
    // A panel 200 wide gives a strip of 176, which makes the release at 44 land on exactly 0.25.
    // The assertion on the width guards that arithmetic.
    editor->Draw3D1->resize(200, editor->Draw3D1->height());
    const TRect strip = editor->Draw3D1->Strip();
    ASSERT_EQ(strip.Width(), 176);
    editor->ColorsMouseUp(strip.Left + 44, 15);
    ASSERT_EQ(gradient.GetColors()->Count(), 3);
    // The new stop is expected at index 1 because stops are kept in order of offset: 0.25 falls
    // between 0 and 1.
    const TDuvGradientColor* added = gradient.GetColors()->Stop(1);
    EXPECT_DOUBLE_EQ(added->Offset(), 0.25);
    EXPECT_EQ(added->Color(), TColor(0x008000));
    EXPECT_EQ(added->Transparency(), 0);
    // The added stop becomes the selected one, and the colour button takes over its colour, so the
    // user can recolour it straight away.
    EXPECT_EQ(editor->SelectedStop(), 1);
    EXPECT_EQ(editor->BColor->GetSymbolColor(), TColor(0x008000));
}

TEST(GradientStrip, MarkersOfAFourStopGradientWithTheSecondSelected)
{
    TDuvGradient gradient;
    gradient.SetMidColor(clRed);                  // 0, 0.5, 1
    gradient.GetColors()->AddStop(clBlue, 0, 0.75);  // 0, 0.5, 0.75, 1
    const TRect strip{12, 8, 12 + 200, 30};
    TRecordingCanvas canvas;
    DrawGradientStopMarkers(canvas, strip, *gradient.GetColors(), 1);
    // With a strip 200 wide from x 12 the centres are 12, 112, 162 and 212, and each rectangle
    // starts 3 pixels to the left.
    const std::vector<std::string> expected = {
        "Rectangle(9,31,15,37)", "Rectangle(109,31,115,37)", "Rectangle(159,31,165,37)", "Rectangle(209,31,215,37)"};
    EXPECT_EQ(canvas.Texts("Rectangle"), expected);
    std::vector<TColor> colours;
    // The pen colour is recorded with each call, so this shows which marker was drawn as selected:
    // index 1 has its own colour and the others are black.
    for (const TRecordedCall& call : canvas.Calls)
        if (call.Name == "Rectangle") colours.push_back(call.PenColor);
    EXPECT_EQ(colours, (std::vector<TColor>{clBlack, TColor(0x0000FF), clBlack, clBlack}));
}

// ---------------------------------------------------------------- reached from outside

TEST_F(GradientEditor, AGradientButtonOpensTheEditorThroughItsHook)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TDuvGradient gradient;
        gradient.SetVisible(true);
        TButtonGradient button;
        button.LinkGradient(&gradient);
        int clicks = 0;
        button.OnClick = [&] { ++clicks; };
        bool opened = false;
        // Click() runs the dialog modally and blocks, so the user's actions are queued first and
        // run inside the dialog's event loop. Capturing by reference works because the locals
        // outlive that call.
        QTimer::singleShot(0, [&] {
            auto* editor = dynamic_cast<TDuvGradientEditor*>(button.Editor());
            if (!editor) return;
            opened = true;
            editor->TBBalance->setValue(10);
            if (ok) editor->SetModalResult(mrOk);
            else editor->reject();
        });
        button.Click();
        // Without this check a timer that found no editor would go unnoticed in the Cancel case,
        // where an unchanged balance of 50 and no click are the expected result anyway.
        EXPECT_TRUE(opened);
        EXPECT_EQ(gradient.Balance(), ok ? 10 : 50);
        // The button's OnClick reports an accepted edit, so it must stay silent after Cancel.
        EXPECT_EQ(clicks, ok ? 1 : 0);
    }
}

TEST_F(GradientEditor, TheEditorServicesRunTheEditorOnAPanelsGradient)
{
    ASSERT_TRUE(ChartEditorServices().CanEditGradient());
    TDuvGradient gradient;
    gradient.SetVisible(true);
    QTimer::singleShot(0, [] {
        // The service hands out no pointer to its dialog, so the callback looks for a visible
        // gradient editor among the top-level windows.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* editor = dynamic_cast<TDuvGradientEditor*>(window); editor && editor->isVisible()) {
                editor->ApplyPreset(1);
                editor->SetModalResult(mrOk);
            }
    });
    EXPECT_TRUE(ChartEditorServices().EditGradient(nullptr, gradient));
    EXPECT_EQ(gradient.StartColor(), TColor(0xC0C0C0));
}

TEST_F(GradientEditor, EmbeddedItFillsItsPageWithoutButtons)
{
    QWidget sheet;
    sheet.resize(440, 280);
    sheet.show();
    TDuvGradient gradient;
    gradient.SetVisible(true);
    // The sheet becomes the editor's Qt parent and deletes it, so the test holds a plain pointer
    // and must not delete it.
    auto* editor = TDuvGradientEditor::Embed(&gradient, &sheet);
    EXPECT_EQ(editor->parentWidget(), &sheet);
    EXPECT_EQ(editor->geometry(), sheet.rect());
    EXPECT_TRUE(editor->PanelButtons->isHidden());
    // An embedded editor has no OK button to press, so the gradient must follow its controls
    // directly here too.
    editor->TBBalance->setValue(33);
    EXPECT_EQ(gradient.Balance(), 33);
}

// ---------------------------------------------------------------- pictures

// The ten directions of a three-colour gradient and the 18 presets, as a person looked at them.
TEST_F(GradientEditor, GalleryPictures)
{
    const struct {
        const char* Page;
        const char* Picture;
    } cases[] = {{"Directions", "chart/editor/gradient_directions.png"},
                 {"Default", "chart/editor/gradient_presets.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        TDuvGradient gradient;
        gradient.SetVisible(true);
        gradient.SetStartColor(TColor(0x0000FF));
        gradient.SetMidColor(TColor(0xFFFFFF));
        gradient.SetEndColor(TColor(0x800000));
        auto editor = ShownEditor(gradient);
        // Dialog and gallery get fixed sizes so the grabbed image has the same layout as the
        // stored picture, whatever size the dialog would choose.
        editor->resize(430, 300);
        // Page is a char pointer; wrapping it in std::string compares the text rather than the
        // addresses.
        QWidget* page = std::string(c.Page) == "Default" ? editor->TabDefault : editor->TabDirections;
        editor->PageControl1->setCurrentWidget(page);
        TChartGalleryPanel* gallery = std::string(c.Page) == "Default" ? editor->Gallery : editor->Directions;
        gallery->resize(410, 176);
        // The thumbnails are laid out again for the new gallery size, and pending events are run
        // before the grab so that it shows the final layout.
        gallery->ArrangeCharts();
        QApplication::processEvents();
        EXPECT_TRUE(qbtest::LooksLikePicture(gallery->grab().toImage(), c.Picture, 100));
    }
}
