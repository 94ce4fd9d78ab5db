// The rotate tool's editor: each control stores its setting without repainting the chart, the
// button list maps its items to the mouse buttons, the inertia bar shows its number, and the
// cursor list names every cursor and previews the chosen one.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/DuvPanel.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvRotateToolEditor.h"

using namespace toolstest;

namespace {

// The editors are built on the tool of "edited"; "coded" is a second tool of the same class,
// handed to ExpectControlsWrite beside it.
class RotateEditor : public testing::Test {
protected:
    TRotateToolEditor& Form(TEmbeddedToolEditor& e) { return e.As<TRotateToolEditor>(); }

    TToolOnChart edited{TRotateTool::StaticClass()};
    TToolOnChart coded{TRotateTool::StaticClass()};
    // Refers into "edited", which therefore has to be declared, and so constructed, before it.
    TRotateTool& tool = edited.Tool<TRotateTool>();
};

TEST_F(RotateEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    EXPECT_EQ(Form(editor).PageControl1->currentWidget(), Form(editor).TabOptions);
    // The cursor's item is looked up by its text, so the test doesn't depend on the order of the
    // list.
    auto* cursors = editor.Control<QComboBox>("CBCursor");
    // Each row names a control, the action on it, the property it must reach and the value
    // expected there. Item 1 of CBButton has to give mbMiddle, which is not second in the buttons'
    // own order.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBInverted", Click(), "Inverted", true},
                            {"CBStyle", Choose(2), "Style", "rsElevation"},
                            {"CBButton", Choose(1), "Button", "mbMiddle"},
                            {"UDSpeed", SpinTo(75), "Speed", 75},
                            {"SBInertia", SlideTo(30), "Inertia", 30},
                            {"CBCursor", Choose(cursors->findText("Cross")), "Cursor", static_cast<int>(crCross)},
                        });
}

TEST_F(RotateEditor, NothingRepaintsTheChart)
{
    TEmbeddedToolEditor editor(edited.tool);
    auto* cursors = editor.Control<QComboBox>("CBCursor");
    // The last number in a row is the count of repaints allowed: storing any of these settings has
    // to leave the chart undrawn.
    ExpectRepaints(editor, edited,
                   {{"CBInverted", Click(), 0}, {"CBStyle", Choose(1), 0}, {"CBButton", Choose(2), 0},
                    {"UDSpeed", SpinTo(10), 0}, {"SBInertia", SlideTo(90), 0},
                    {"CBCursor", Choose(cursors->findText("IBeam")), 0}});
}

// The list reads Left, Middle, Right; the buttons' own order is left, right, middle.
TEST_F(RotateEditor, TheButtonItemsStandForTheMouseButtons)
{
    struct Case {
        int Item;
        TMouseButton Button;
        const char* Text;
    };
    for (const Case& c : {Case{0, mbLeft, "Left"}, Case{1, mbMiddle, "Middle"}, Case{2, mbRight, "Right"}}) {
        SCOPED_TRACE(c.Text);
        {
            // The inner scope closes the first editor before the second is built. The text checked
            // below can then come only from the tool's stored button, which tests the way back
            // from button to item as well.
            tool.SetButton(mbLeft);
            TEmbeddedToolEditor e(edited.tool);
            Form(e).CBButton->setCurrentIndex(c.Item);
            EXPECT_EQ(tool.Button(), c.Button);
        }
        TEmbeddedToolEditor e(edited.tool);
        EXPECT_EQ(Form(e).CBButton->currentText().toStdString(), c.Text) << "a tool's button shows as its item";
    }
}

TEST_F(RotateEditor, TheInertiaLabelShowsTheBarsNumber)
{
    // Set before the editor exists, so bar and label must pick up 7 while it is built; moving the
    // bar to 42 then tests the other direction.
    tool.SetInertia(7);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(editor.Built().Get<QScrollBar>("SBInertia")->value(), 7);
    EXPECT_EQ(editor.Built().Get<QLabel>("LabelInertia")->text(), "7");
    editor.Built().Get<QScrollBar>("SBInertia")->setValue(42);
    EXPECT_EQ(tool.Inertia(), 42);
    EXPECT_EQ(editor.Built().Get<QLabel>("LabelInertia")->text(), "42");
}

TEST_F(RotateEditor, LettersTypedIntoTheSpeedKeepIt)
{
    TEmbeddedToolEditor editor(edited.tool);
    auto* speed = editor.Control<QSpinBox>("UDSpeed");
    auto* text = speed->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    // With the whole number selected, any letter the box accepted would replace it.
    text->selectAll();
    QTest::keyClicks(text, "fast");
    // Emitted by hand, as no Enter or loss of focus happens here that would finish the edit.
    emit speed->editingFinished();
    EXPECT_EQ(tool.Speed(), 50);
    // One step from 50 to 55 shows that the box itself still holds the old number, not just the
    // tool.
    speed->stepUp();
    EXPECT_EQ(tool.Speed(), 55);
}

TEST_F(RotateEditor, TheCursorListNamesEveryCursorAndPreviewsTheChosenOne)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    QStringList items;
    for (int i = 0; i < editor.CBCursor->count(); ++i) items << editor.CBCursor->itemText(i);
    // Checked by containment, so the list may hold further items, such as DuvHand, which gets its
    // own check.
    for (const std::string& name : CursorNames()) EXPECT_TRUE(items.contains(QString::fromStdString(name))) << name;
    EXPECT_TRUE(items.contains("DuvHand"));
    // The cursor a new rotate tool comes with.
    EXPECT_EQ(editor.CBCursor->currentText(), "HandPoint");
    struct Case {
        const char* Name;
        int Cursor;
    };
    for (const Case& c : {Case{"Cross", crCross}, Case{"DuvHand", crDuvHand}, Case{"Default", crDefault}}) {
        SCOPED_TRACE(c.Name);
        editor.CBCursor->setCurrentIndex(editor.CBCursor->findText(c.Name));
        EXPECT_EQ(tool.Cursor(), c.Cursor);
        QImage expected;
        // The same call gives the expected picture; where it yields none, the preview has to be
        // empty as well.
        CursorToPicture(c.Cursor, expected);
        const QImage shown = editor.ImageCursor->pixmap().toImage();
        EXPECT_EQ(shown.isNull(), expected.isNull());
        if (!expected.isNull()) {
            // Images in different formats don't compare equal, and a pixmap may hand back another
            // format than it was given.
            EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected);
        }
    }
    // The cursor editor's answer is stored and shown.
    QTimer::singleShot(0, [] {
        if (auto* cursors = ShownWindow<TMouseCursorEdit>()) {
            cursors->CBCursor->setCurrentIndex(cursors->CBCursor->findText("SizeAll"));
            cursors->close();
        }
    });
    editor.SpeedButton1->click();
    EXPECT_EQ(tool.Cursor(), crSizeAll);
    EXPECT_EQ(editor.CBCursor->currentText(), "SizeAll");
    EXPECT_FALSE(editor.ImageCursor->pixmap().isNull());
}

TEST_F(RotateEditor, TheOutlinePageEditsTheBoxPenOnFirstSight)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // The outline editor is created when its page is first shown, so code must expect null here
    // until then.
    EXPECT_EQ(editor.OutlineEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabOutline);
    ASSERT_NE(editor.OutlineEditor(), nullptr);
    // The tag is the tool's own pen and not a copy, so changes on the page reach the tool
    // directly.
    EXPECT_EQ(editor.OutlineEditor()->Tag(), tool.GetPen());
}

TEST_F(RotateEditor, EveryPageFitsItsControls)
{
    // Built at a given size of 300 by 220, against which the fit of each page is checked.
    TEmbeddedToolEditor editor(edited.tool, {300, 220});
    ExpectPagesFit(editor, "rotate");
}

}  // namespace
