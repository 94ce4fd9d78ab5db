/*
 * Checks that the shape editor form and the margins editor load an object's state into their
 * controls and write control changes back to that same object. The shape tests go through a small
 * struct that shows a parent widget, creates the editor on a shape and lets events run. Frame,
 * font, shadow and similar sub-editors exist only once their page has been shown, so tests switch
 * pages before asking for them. Questions the editor asks are answered from a scripted queue that
 * has to be filled before the click that raises them. Editor classes are looked up in a registry
 * shared by the whole process, so the test that changes it ends by running an initialization
 * again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/DuvShape.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/DuvCorners.h"
#include "platform/ui/ScriptedUiServices.h"

namespace {

// StartEditorModules runs before each test body, so a test run alone finds the same setup as one
// run after others.
class ShapeEditor : public testing::Test {
protected:
    void SetUp() override { editortest::StartEditorModules(); }
};

// The editor inside a shown page, as CreateForShape makes it for a parent.
struct EmbeddedShapeEditor {
    // The shape is only referenced, and the editor keeps working on it, so callers declare the
    // shape first. Locals are destroyed in reverse order, which means the sheet goes while the
    // shape still exists.
    QWidget sheet;
    TFormDuvShape* editor = nullptr;
    explicit EmbeddedShapeEditor(TDuvCustomShape& shape)
    {
        sheet.resize(460, 340);
        sheet.show();
        editor = TFormDuvShape::CreateForShape(&sheet, &shape, &sheet);
        // Delivers the pending show and layout events, so the checks that follow see the form in
        // its settled state.
        QApplication::processEvents();
    }
    void ShowPage(QWidget* page)
    {
        // Making a page current is what brings its sub-editor into being, so a test calls this
        // before using accessors such as FrameEditor or ChildEditor, which give null until then.
        editor->PC1->setCurrentWidget(page);
        QApplication::processEvents();
    }
};

// Collects the texts in row order, so that content and order are compared in a single expectation.
QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

}  // namespace

TEST_F(ShapeEditor, CornerCombosShowStoredCornersAndKeepTheirDesignOtherwise)
{
    TDuvShape plain;
    EmbeddedShapeEditor unstored(plain);
    // A shape that has no corners object shows index 0 in each of the four combos.
    for (QComboBox* combo : unstored.editor->CBCorner) EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(plain.PeekCorners(), nullptr);  // showing them makes no corners

    TDuvShape stored;
    stored.SetShapeStyle(fosRoundRectangle);
    // GetCorners can be dereferenced on a new shape, while PeekCorners gives null as long as
    // nobody has asked for the corners. That difference lets the check above detect an editor that
    // creates them just by showing them.
    stored.GetCorners()->LeftBottom()->SetStyle(cosBevel);
    stored.GetCorners()->RightTop()->SetStyle(cosNone);
    EmbeddedShapeEditor e(stored);
    // Index 1 stands for cosBevel and index 2 for cosNone. The left-top and right-bottom corners
    // were not set and so show 0.
    const int expected[] = {0, 1, 2, 0};  // left-top, left-bottom, right-top, right-bottom
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.editor->CBCorner[i]->currentIndex(), expected[i]) << i;
    EXPECT_TRUE(e.editor->GBCorners->isEnabled());
    // The write direction uses the same numbering as the display: combo 3 is right-bottom, and
    // index 1 stores cosBevel there.
    e.editor->CBCorner[3]->setCurrentIndex(1);
    EXPECT_EQ(stored.GetCorners()->RightBottom()->Style(), cosBevel);
}

TEST_F(ShapeEditor, RoundFrameEnablesCornersAndSize)
{
    TDuvShape shape;
    shape.SetShapeStyle(fosRoundRectangle);
    EmbeddedShapeEditor e(shape);
    e.ShowPage(e.editor->TabBorder);
    // The corners tab sits in a page control nested in the border page, so the outer page has to
    // be current before the inner one can show.
    e.editor->PageBorder->setCurrentWidget(e.editor->TabCorners);
    EXPECT_TRUE(e.editor->CBRound->isChecked());
    EXPECT_TRUE(e.editor->ERoundSize->isEnabled());
    // The box toggles between two shape styles. Unchecking gives fosRectangle and disables both
    // the corner group and the size, and the second click restores fosRoundRectangle and enables
    // the two again.
    e.editor->CBRound->click();
    EXPECT_EQ(shape.ShapeStyle(), fosRectangle);
    EXPECT_FALSE(e.editor->GBCorners->isEnabled());
    EXPECT_FALSE(e.editor->ERoundSize->isEnabled());
    e.editor->CBRound->click();
    EXPECT_EQ(shape.ShapeStyle(), fosRoundRectangle);
    EXPECT_TRUE(e.editor->GBCorners->isEnabled());
    e.editor->ERoundSize->setValue(33);
    EXPECT_EQ(shape.RoundSize(), 33);
}

TEST_F(ShapeEditor, EachControlWritesItsProperty)
{
    // Each row pairs an action on the form with a question to the shape. An expected value has to
    // differ from that of a new shape, otherwise the row would pass even if the control wrote
    // nothing.
    const struct {
        const char* Name;
        std::function<void(TFormDuvShape&)> Change;
        // Size and width are checked against each other as well: setting size to 61 must leave
        // width at 20, and setting width to 70 must leave size at 25. A bar tied to the wrong
        // property would fail here.
        std::function<bool(TDuvShape&)> Changed;
    } cases[] = {
        {"visible", [](TFormDuvShape& e) { e.CBVisible->click(); }, [](TDuvShape& s) { return !s.Visible(); }},
        {"transparent", [](TFormDuvShape& e) { e.CBTransparent->click(); }, [](TDuvShape& s) { return s.Transparent(); }},
        {"transparency", [](TFormDuvShape& e) { e.TBTransp->setValue(45); },
         [](TDuvShape& s) { return s.Transparency() == 45; }},
        {"callout side", [](TFormDuvShape& e) { e.CBSide->setCurrentIndex(3); },
         [](TDuvShape& s) { return s.GetShapeCallout()->Side() == csRight; }},
        {"callout size", [](TFormDuvShape& e) { e.TBSize->setValue(61); },
         [](TDuvShape& s) { return s.GetShapeCallout()->Size() == 61 && s.GetShapeCallout()->Width() == 20; }},
        {"callout position", [](TFormDuvShape& e) { e.TBPosition->setValue(12); },
         [](TDuvShape& s) { return s.GetShapeCallout()->Position() == 12; }},
        {"callout width", [](TFormDuvShape& e) { e.TBWidth->setValue(70); },
         [](TDuvShape& s) { return s.GetShapeCallout()->Width() == 70 && s.GetShapeCallout()->Size() == 25; }},
        {"bevel raised", [](TFormDuvShape& e) { e.RBBevel[2]->click(); }, [](TDuvShape& s) { return s.Bevel() == bvRaised; }},
        {"layout", [](TFormDuvShape& e) { e.CBLayout->setCurrentIndex(1); },
         [](TDuvShape& s) { return s.ChildLayout() == slLeftRight; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh shape for each row, because several actions are clicks that flip a value and so
        // depend on where it starts.
        TDuvShape shape;
        EmbeddedShapeEditor e(shape);
        c.Change(*e.editor);
        EXPECT_TRUE(c.Changed(shape));
    }
}

TEST_F(ShapeEditor, CalloutLabelsFollowTheirBars)
{
    TDuvShape shape;
    // Both values are set before the editor is made, so the first two checks cover loading. The
    // later setValue on the position bar covers the label following a change.
    shape.GetShapeCallout()->SetSide(csBottom);
    shape.GetShapeCallout()->SetSize(40);
    EmbeddedShapeEditor e(shape);
    EXPECT_EQ(e.editor->CBSide->currentText(), "Bottom");
    EXPECT_EQ(e.editor->LSizeValue->text(), "40");
    e.editor->TBPosition->setValue(77);
    EXPECT_EQ(e.editor->LPositionValue->text(), "77");
}

TEST_F(ShapeEditor, BevelSizeIsEnabledOnlyWithABevel)
{
    TDuvShape shape;
    shape.SetBevel(bvLowered);
    shape.SetBevelWidth(6);
    EmbeddedShapeEditor e(shape);
    // The radio buttons are indexed 0 for none, 1 for lowered and 2 for raised. The width box is
    // enabled for the last two and disabled for none.
    EXPECT_TRUE(e.editor->RBBevel[1]->isChecked());
    EXPECT_EQ(e.editor->EBevWidth->value(), 6);
    EXPECT_TRUE(e.editor->EBevWidth->isEnabled());
    e.editor->RBBevel[0]->click();
    EXPECT_EQ(shape.Bevel(), bvNone);
    EXPECT_FALSE(e.editor->EBevWidth->isEnabled());
    e.editor->RBBevel[2]->click();
    EXPECT_TRUE(e.editor->EBevWidth->isEnabled());
    e.editor->EBevWidth->setValue(9);
    EXPECT_EQ(shape.BevelWidth(), 9);
}

TEST_F(ShapeEditor, ChoosingAColourClearsTransparent)
{
    TDuvShape shape;
    shape.SetTransparent(true);
    EmbeddedShapeEditor e(shape);
    EXPECT_TRUE(e.editor->CBTransparent->isChecked());
    // The handler is called directly and not through a button. Both the shape and the check box
    // are tested, since clearing only the shape would leave the form showing a stale state.
    e.editor->BColorClick();
    EXPECT_FALSE(shape.Transparent());
    EXPECT_FALSE(e.editor->CBTransparent->isChecked());
}

TEST_F(ShapeEditor, EachSubEditorPageEditsTheShapesOwnObject)
{
    TDuvShape shape;
    EmbeddedShapeEditor e(shape);
    TFormDuvShape& ed = *e.editor;
    const struct {
        const char* Name;
        QWidget* Page;
        // Gives the address of the object the sub-editor works on, or null while there is no
        // sub-editor.
        std::function<const void*()> Bound;
        // Addresses are compared as untyped pointers, and the address of a base part can differ
        // from that of the whole object. That is why the picture is first cast to TDuvPicture, to
        // match what the picture editor is expected to return.
        const void* Own;
    } cases[] = {
        {"frame", ed.TabBorder, [&] { return ed.FrameEditor() ? ed.FrameEditor()->Pen() : nullptr; }, &shape.Pen()},
        {"font", ed.TabFont, [&] { return ed.FontEditor() ? ed.FontEditor()->EditedFont() : nullptr; }, shape.Font()},
        {"pattern", ed.TabPattern, [&] { return ed.PatternEditor() ? ed.PatternEditor()->Tag() : nullptr; },
         &shape.Brush()},
        {"shadow", ed.TabShadow, [&] { return ed.ShadowEditor() ? ed.ShadowEditor()->Shadow() : nullptr; },
         shape.GetShadow()},
        {"emboss", ed.TabEmboss, [&] { return ed.EmbossEditor() ? ed.EmbossEditor()->Shadow() : nullptr; },
         shape.GetEmboss()},
        {"picture", ed.TabPicture, [&] { return ed.PictureEditor() ? ed.PictureEditor()->Picture() : nullptr; },
         static_cast<TDuvPicture*>(shape.GetPicture())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Null before the page is shown proves that the sub-editor is made on demand. The same
        // address afterwards proves that it edits the shape's own part and not a copy.
        EXPECT_EQ(c.Bound(), nullptr);
        e.ShowPage(c.Page);
        EXPECT_EQ(c.Bound(), c.Own);
    }
}

TEST_F(ShapeEditor, ChildrenLinesKeepTheirNumbersAndEachChildGetsItsEditor)
{
    TDuvShape shape;
    for (int i = 0; i < 3; ++i) shape.Children()->Add();
    EmbeddedShapeEditor e(shape);
    e.ShowPage(e.editor->TabChildren);
    TFormDuvShape& ed = *e.editor;
    // The number in a caption belongs to the child and not to its row. Deleting the middle one of
    // three leaves "Item 0" and "Item 2", with no renumbering.
    EXPECT_EQ(Lines(ed.LBChildren), (QStringList{"Item 0", "Item 1", "Item 2"}));
    EXPECT_EQ(ed.LBChildren->currentRow(), 0);
    ASSERT_NE(ed.ChildEditor(), nullptr);
    EXPECT_EQ(ed.ChildEditor()->Tag(), shape.Children()->Get(0)->Shape());
    EXPECT_TRUE(ed.BDelete->isEnabled());

    // Answers are queued here, and each press of the delete button uses one up, so a Push has to
    // come before each such click.
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    // Keeps the child itself, because its index moves from 2 to 1 when the one before it is
    // deleted.
    TDuvCustomShape* third = shape.Children()->Get(2)->Shape();
    ed.LBChildren->setCurrentRow(1);
    // Answering No must leave the count at three. The same click answered Yes then deletes the
    // child in row 1.
    ui.Push(TUiAnswer::Press(mrNo));
    ed.BDelete->click();
    EXPECT_EQ(shape.Children()->Count(), 3);
    ui.Push(TUiAnswer::Press(mrYes));
    ed.BDelete->click();
    EXPECT_EQ(Lines(ed.LBChildren), (QStringList{"Item 0", "Item 2"}));
    ASSERT_EQ(shape.Children()->Count(), 2);
    EXPECT_EQ(shape.Children()->Get(1)->Shape(), third);
    EXPECT_EQ(ed.ChildEditor()->Tag(), third);  // the line now selected is the one after

    // Deleting the last line selects the new last one.
    ed.LBChildren->setCurrentRow(1);
    ui.Push(TUiAnswer::Press(mrYes));
    ed.BDelete->click();
    EXPECT_EQ(Lines(ed.LBChildren), (QStringList{"Item 0"}));
    EXPECT_EQ(ed.LBChildren->currentRow(), 0);

    // The new child is captioned "Item 1" although that number was used by a child deleted
    // earlier, and its line becomes the selected one.
    ed.BAdd->click();
    EXPECT_EQ(Lines(ed.LBChildren), (QStringList{"Item 0", "Item 1"}));
    EXPECT_EQ(ed.LBChildren->currentRow(), 1);
    EXPECT_EQ(shape.Children()->Count(), 2);
    EXPECT_EQ(ed.ChildEditor()->Tag(), shape.Children()->Get(1)->Shape());
    // The child editor writes the child.
    auto* childEditor = dynamic_cast<TFormDuvShape*>(ed.ChildEditor());
    // The cast must succeed before the next line dereferences it. A plain shape child is edited by
    // the same form class as its parent.
    ASSERT_NE(childEditor, nullptr);
    childEditor->TBTransp->setValue(30);
    EXPECT_EQ(shape.Children()->Get(1)->Shape()->Transparency(), 30);
}

TEST_F(ShapeEditor, AChildWhoseEditorIsNotRegisteredGetsThePlainShapeEditor)
{
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        TDuvShape shape;
        // Makes Add create a text shape, whose editor name differs from the class that serves as
        // the fallback.
        shape.Children()->ShapeClass = &TTextShape::StaticClass();
        shape.Children()->Add();
        const std::string name = shape.Children()->Get(0)->Shape()->GetEditorClassName();
        // A stand-in registered under the child's editor name, or none.
        if (registered) RegisterEditorFormClass(name, &CreateEditorFormOf<TMarginsEditor>);
        else UnregisterEditorFormClass(name);
        EmbeddedShapeEditor e(shape);
        e.ShowPage(e.editor->TabChildren);
        TDuvEditorForm* child = e.editor->ChildEditor();
        // Exactly one of the two casts succeeds in each pass: the registered class when there is
        // one, otherwise the plain shape editor.
        EXPECT_EQ(dynamic_cast<TMarginsEditor*>(child) != nullptr, registered);
        EXPECT_EQ(dynamic_cast<TFormDuvShape*>(child) != nullptr, !registered);
        UnregisterEditorFormClass(name);
    }
    // The loop leaves the name unregistered, and the registry outlives this test, so the text
    // shape editor's initialization runs again for the tests that come later.
    DuvTextShapeEditorInitialization();
}

TEST_F(ShapeEditor, ItsPagesMoveIntoAnotherPageControlInOrder)
{
    TDuvShape shape;
    QTabWidget target;
    target.addTab(new QWidget, "Own");
    target.resize(460, 340);
    target.show();
    target.setCurrentIndex(0);
    TFormDuvShape* editor = AddShapeEditorTabs(&target, &shape);
    editor->RefreshControls(&shape);
    // The pages are moved and not copied, so the editor's own page control ends up empty and the
    // target holds them after the tab it already had.
    EXPECT_EQ(editor->PC1->count(), 0);
    QStringList captions;
    for (int i = 0; i < target.count(); ++i) captions << target.tabText(i);
    EXPECT_EQ(captions, (QStringList{"Own", "Format", "Border", "Font", "Pattern", "Shadow", "Emboss", "Picture",
                                     "Children"}));
    EXPECT_EQ(target.currentIndex(), 0);
    EXPECT_EQ(editor->parentWidget(), &target);
    // The moved pages still edit the shape, and their sub-editors come on demand.
    editor->TBTransp->setValue(20);
    EXPECT_EQ(shape.Transparency(), 20);
    target.setCurrentWidget(editor->TabShadow);
    // The pages no longer sit in PC1, so the test calls its change handler itself after switching
    // the target's page.
    editor->PC1Change();
    ASSERT_NE(editor->ShadowEditor(), nullptr);
    EXPECT_EQ(editor->ShadowEditor()->Shadow(), shape.GetShadow());
}

// ---------------------------------------------------------------- margins

TEST(MarginsEditor, TheUnitShowsAndWritesEachChoice)
{
    // These tests use no fixture, so each starts the modules itself.
    editortest::StartEditorModules();
    const struct {
        TMarginUnits Units;
        const char* Shown;
    } cases[] = {{maPercentFont, "Percent &Font"}, {maPercentSize, "P&ercent Size"}, {maPixels, "P&ixels"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        TMargins margins;
        margins.SetUnits(c.Units);
        QWidget sheet;
        sheet.show();
        auto* editor = TDuvEditorForm::Embed<TMarginsEditor>(&margins, &sheet);
        // The names stand in the same order as the cases above, because one index is used for both
        // arrays. With maPixels shown, checked is 2, the button clicked is (2 + 1) % 3 = 0, and
        // the units expected are those of case 0, maPercentFont.
        const char* const buttons[] = {"RBFont", "RBSize", "RBPixels"};
        int checked = -1;
        for (int i = 0; i < 3; ++i)
            if (editor->Built().Get<QRadioButton>(buttons[i])->isChecked()) checked = i;
        ASSERT_GE(checked, 0);
        // Qt returns a button's text with its mnemonic ampersand, so the expected captions contain
        // it.
        EXPECT_EQ(editor->Built().Get<QRadioButton>(buttons[checked])->text(), c.Shown);
        editor->Built().Get<QRadioButton>(buttons[(checked + 1) % 3])->click();
        EXPECT_EQ(margins.Units(), cases[(checked + 1) % 3].Units);
    }
}

TEST(MarginsEditor, EachBarWritesItsMarginOnlyWhileShowing)
{
    editortest::StartEditorModules();
    const struct {
        const char* Name;
        const char* Bar;
        // Pointers to members let one loop body serve four sides: Value picks the label in the
        // editor and Get reads the margin.
        QLabel* TMarginsEditor::*Value;
        int (TMargins::*Get)() const;
    } cases[] = {
        {"left", "TBLeft", &TMarginsEditor::LLeftValue, &TMargins::Left},
        {"top", "TBTop", &TMarginsEditor::LTopValue, &TMargins::Top},
        {"right", "TBRight", &TMarginsEditor::LRightValue, &TMargins::Right},
        {"bottom", "TBBottom", &TMarginsEditor::LBottomValue, &TMargins::Bottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMargins margins;
        // This editor is loaded but not shown. Moving its bar must leave the margin alone, while
        // the same move in the shown editor below writes 42.
        TMarginsEditor hidden;
        hidden.RefreshControls(&margins);
        const int before = (margins.*c.Get)();
        hidden.Built().Get<QSlider>(c.Bar)->setValue(42);
        EXPECT_EQ((margins.*c.Get)(), before);

        QWidget sheet;
        sheet.show();
        auto* editor = TDuvEditorForm::Embed<TMarginsEditor>(&margins, &sheet);
        EXPECT_EQ((editor->*c.Value)->text().toInt(), before);
        editor->Built().Get<QSlider>(c.Bar)->setValue(42);
        EXPECT_EQ((margins.*c.Get)(), 42);
        EXPECT_EQ((editor->*c.Value)->text(), "42");
    }
}
