// The magnifier's and the frame tool's editors: each control writes its property as code would;
// the magnifier's box is edited on pages borrowed from an annotation editor; the frame's picture
// comes from a built-in style or a file, and its colour shift survives being switched off.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvFrameTool.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvFrameToolEditor.h"
#include "chart/tools/widgets/DuvMagnifyToolEditor.h"
#include "platform/ui/ScriptedUiServices.h"

using namespace toolstest;

namespace {

// Two tools of the same class, each on its own chart: the editor works on the first, and the
// second serves as the one changed by code. The reference points into the first holder, so it has
// to be declared after it.
class MagnifyEditor : public testing::Test {
protected:
    TToolOnChart edited{TMagnifyTool::StaticClass()};
    TToolOnChart coded{TMagnifyTool::StaticClass()};
    TMagnifyTool& tool = edited.Tool<TMagnifyTool>();
};

TEST_F(MagnifyEditor, ShowsTheToolsSettings)
{
    // Set before the editor is built, so the controls can only have these values by reading them
    // from the tool.
    tool.SetPercent(75);
    tool.SetWheelZoom(-8);
    tool.SetCircled(true);
    tool.SetCursor(crCross);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TMagnifyToolEditor>();
    EXPECT_EQ(editor.Built().Get<QSlider>("TBFactor")->value(), 75);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDWheel")->value(), -8);
    EXPECT_TRUE(editor.Built().Get<QCheckBox>("CBCircled")->isChecked());
    // Nothing above touches dragging, so this tick shows the default of a new magnifier.
    EXPECT_TRUE(editor.Built().Get<QCheckBox>("CBDrag")->isChecked());
    EXPECT_EQ(editor.CBCursor->currentText(), "Cross");
}

TEST_F(MagnifyEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    // Each row names a control, what is done to it, the property and the value expected. All rows
    // run on one open editor, and a click flips the current state: following goes from off to on,
    // dragging and resizing from on to off. The units come last, so the four box numbers are
    // entered before the units change to percent.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBCursor", Choose(editor.Control<QComboBox>("CBCursor")->findText("IBeam")), "Cursor",
                             static_cast<int>(crIBeam)},
                            {"CBFollow", Click(), "FollowMouse", true},
                            {"TBFactor", SlideTo(80), "Percent", 80.0},
                            {"CBCircled", Click(), "Circled", true},
                            {"CBDrag", Click(), "AllowDrag", false},
                            {"CBResize", Click(), "AllowResize", false},
                            {"UDWheel", SpinTo(-20), "WheelZoom", -20},
                            // The borrowed pages edit the glass' box.
                            {"UDLeft", SpinTo(33), "Left", 33},
                            {"UDTop", SpinTo(44), "Top", 44},
                            {"UDWidth", SpinTo(90), "Width", 90},
                            {"UDHeight", SpinTo(70), "Height", 70},
                            {"CBUnits", Choose(0), "PositionUnits", "muPercent"},
                        });
}

TEST_F(MagnifyEditor, ThePositionAndSizePagesAreBorrowedAndGoWithTheForm)
{
    // A QPointer turns null when its widget is destroyed. That lets the checks after the block see
    // whether the borrowed pages and their editor went away with the form.
    QPointer<QWidget> position, size;
    QPointer<TAnnotationToolEdit> box;
    {
        // The inner block ends the form's life while the tool and the pointers live on.
        TEmbeddedToolEditor e(edited.tool);
        auto& editor = e.As<TMagnifyToolEditor>();
        QStringList tabs;
        for (int i = 0; i < editor.PageControl1->count(); ++i) tabs << editor.PageControl1->tabText(i);
        EXPECT_EQ(tabs, QStringList({"Options", "Border", "Position", "Size"}));
        box = editor.BoxEditor();
        ASSERT_NE(box, nullptr);
        // Without a parent widget, Qt's parent and child ownership does not delete this editor, so
        // the form has to do it. The null check after the block proves that.
        EXPECT_EQ(box->parentWidget(), nullptr) << "made without owner";
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(box->ShapeEditor(), nullptr) << "the box editor's text page is never used";
        // isVisibleTo asks whether the box would show if its page were shown. A plain isVisible
        // would be false for anything on a page that is not in front and would prove nothing.
        EXPECT_FALSE(box->Built().Get<QCheckBox>("CBAutoSize")->isVisibleTo(box->TabSize));
        // Kept while the form is alive, because these pages now sit in the form's own tab control
        // although the editor they come from is never visible.
        position = box->TabPosition;
        size = box->TabSize;
        EXPECT_EQ(editor.PageControl1->indexOf(position), 2);
        // Left and Top come on with the custom position, which a rectangle has from the start.
        EXPECT_TRUE(box->Built().Get<QSpinBox>("UDLeft")->isEnabled());
        EXPECT_TRUE(box->Built().Get<QSpinBox>("UDWidth")->isEnabled());
        // Shown again, the form borrows no second set.
        editor.hide();
        editor.show();
        Settle();
        EXPECT_EQ(editor.PageControl1->count(), 4);
        EXPECT_EQ(editor.BoxEditor(), box);
    }
    // Editor and pages are checked separately, since the pages had moved to another parent and
    // could have outlived the editor or the form.
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(position.isNull());
    EXPECT_TRUE(size.isNull());
}

TEST_F(MagnifyEditor, TheCursorButtonStoresTheCursorEditorsAnswer)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TMagnifyToolEditor>();
    // Queued before the click because the click returns only after the cursor window is closed.
    // The timer fires while that window is open, picks an entry and closes it; started after the
    // click, it would come too late.
    QTimer::singleShot(0, [] {
        if (auto* cursors = ShownWindow<TMouseCursorEdit>()) {
            cursors->CBCursor->setCurrentIndex(cursors->CBCursor->findText("SizeAll"));
            cursors->close();
        }
    });
    editor.SpeedButton2->click();
    // Both the tool and the form's own list must take the answer, otherwise the list would go on
    // showing the old cursor.
    EXPECT_EQ(tool.Cursor(), crSizeAll);
    EXPECT_EQ(editor.CBCursor->currentText(), "SizeAll");
    EXPECT_EQ(ShownWindow<TMouseCursorEdit>(), nullptr);
}

TEST_F(MagnifyEditor, TheBorderPageEditsTheGlassPen)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TMagnifyToolEditor>();
    // The pen editor does not exist until its page is first opened.
    EXPECT_EQ(editor.BorderEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    editor.PageControl1->setCurrentWidget(editor.TabOptions);
    // Opening the page a second time must reuse the first pen editor; the count at the end would
    // be 2 if each visit built another.
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    // Compares addresses: the page works on the tool's own pen, not on a copy, so changes there
    // reach the glass directly.
    EXPECT_EQ(editor.BorderEditor()->Tag(), &tool.Pen());
    EXPECT_EQ(editor.TabBorder->findChildren<TPenDialog*>().size(), 1u);
}

// The same pairing as for the magnifier: one frame tool edited through the form, one set by code,
// and a reference that depends on the first holder being built before it.
class FrameEditor : public testing::Test {
protected:
    TToolOnChart edited{TFrameTool::StaticClass()};
    TToolOnChart coded{TFrameTool::StaticClass()};
    TFrameTool& tool = edited.Tool<TFrameTool>();
};

TEST_F(FrameEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    // The position in the style list is the style number itself, as 7 and 2 show. Style is tried
    // once before the paspartou size and once after it, on the same open editor.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"SBSize", SlideTo(24), "Size", 24},
                            {"CBStyle", Choose(7), "Style", 7},
                            {"CBResize", Click(), "ResizeChart", false},
                            {"SBPasSize", SlideTo(30), "Paspartou", 30},
                            {"CBStyle", Choose(2), "Style", 2},
                        });
    // The labels are not in the table because they write no property; they only have to follow
    // their sliders to the last value.
    EXPECT_EQ(editor.Control<QLabel>("LSize")->text(), "24");
    EXPECT_EQ(editor.Control<QLabel>("LPasSize")->text(), "30");
}

TEST_F(FrameEditor, WoodLoadsTheFourthBuiltInPictureAndDisablesBrowse)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TFrameToolEditor>();
    // Browse is off for a new tool because its style is a built-in one. It is available only while
    // the style is 0, the user's own.
    EXPECT_FALSE(editor.BBrowse->isEnabled());
    // Found by its name, so the test ties the word Wood to style 4 and not merely to a position.
    editor.CBStyle->setCurrentIndex(editor.CBStyle->findText("Wood"));
    EXPECT_EQ(tool.Style(), 4);
    ASSERT_NE(tool.Frame()->Graphic(), nullptr);
    // The size serves as the picture's fingerprint, so no pixels need comparing.
    EXPECT_EQ(tool.Frame()->Graphic()->size(), QSize(133, 271));
    EXPECT_FALSE(editor.BBrowse->isEnabled());
    // Going to style 0 enables Browse but loads nothing, so the wood picture is still there.
    editor.CBStyle->setCurrentIndex(0);
    EXPECT_TRUE(editor.BBrowse->isEnabled());
    EXPECT_EQ(tool.Frame()->Graphic()->size(), QSize(133, 271)) << "Custom keeps the picture";
}

TEST_F(FrameEditor, BrowseLoadsTheChosenPictureAsTheUsersOwnFrame)
{
    qbtest::TempDir dir;
    // 21 by 57 matches neither built-in size used in these tests, 70 by 278 and 133 by 271, so the
    // size alone tells which picture the frame holds.
    QImage picture(21, 57, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("strip.png"))));
    // The name looks like a picture and only the content is wrong, so the failure comes while
    // loading and not while choosing.
    qbtest::WriteFileBytes(dir.file("broken.png"), "no picture at all");
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TFrameToolEditor>();
    // Style 0 must come first: a disabled Browse button ignores click().
    editor.CBStyle->setCurrentIndex(0);
    edited.TakeRepaints();
    TScriptedUiServices ui;
    const TScopedUiServices install(ui);
    // Cancelled, then a file that is no picture: the frame stays as it was, with a message.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    // Answers are used up in the order they were pushed. The first click takes the Cancel; the
    // second takes this file and then the OK for the message that follows. A missing or extra
    // dialog would shift everything behind it.
    ui.Push(TUiAnswer::OpenFile(dir.file("broken.png")));
    ui.Push(TUiAnswer::Press(mrOk));
    editor.BBrowse->click();
    editor.BBrowse->click();
    // Still the picture a new tool starts with, because choosing style 0 did not replace it.
    EXPECT_EQ(tool.Frame()->Graphic()->size(), QSize(70, 278));
    EXPECT_EQ(ui.Log().back().Kind, TUiCallKind::Message);
    // A picture: loaded, the style is the user's own, and the chart repaints.
    editor.CBStyle->setCurrentIndex(3);
    edited.TakeRepaints();
    editor.CBStyle->setCurrentIndex(0);
    ui.Push(TUiAnswer::OpenFile(dir.file("strip.png")));
    editor.BBrowse->click();
    // No answer for a message was queued this time, and none may be left over: a good picture asks
    // for the file and nothing else.
    EXPECT_EQ(ui.Pending(), 0);
    ASSERT_NE(tool.Frame()->Graphic(), nullptr);
    EXPECT_EQ(tool.Frame()->Graphic()->size(), QSize(21, 57));
    EXPECT_EQ(tool.Style(), 0);
    EXPECT_EQ(editor.CBStyle->currentIndex(), 0);
    EXPECT_TRUE(editor.BBrowse->isEnabled());
    EXPECT_GE(edited.TakeRepaints(), 1);
    // The picture now travels with the chart, as one loaded in code does.
    coded.Tool<TFrameTool>().Frame()->LoadFromFile(dir.file("strip.png"));
    coded.Tool<TFrameTool>().SetStyle(0);
    // Compares the two whole charts as saved text, so the picture data and the style must match
    // what loading in code gives, and the editor may leave no other trace in the file.
    EXPECT_EQ(Saved(edited.chart), Saved(coded.chart));
}

TEST_F(FrameEditor, ChangeColorKeepsTheShiftWhileSwitchedOff)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TFrameToolEditor>();
    // Opening the form adds no filter to the picture; the first tick of the box creates it.
    EXPECT_EQ(editor.ColorFilter(), nullptr);
    EXPECT_FALSE(editor.CBChangeColor->isChecked());
    for (QScrollBar* bar : {editor.SBRed, editor.SBGreen, editor.SBBlue}) EXPECT_FALSE(bar->isEnabled());
    // Drops the repaints counted so far, so that the tick below can be held to exactly one.
    edited.TakeRepaints();
    editor.CBChangeColor->click();
    TColorFilter* filter = editor.ColorFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->Enabled());
    EXPECT_EQ(edited.TakeRepaints(), 1);
    for (QScrollBar* bar : {editor.SBRed, editor.SBGreen, editor.SBBlue}) EXPECT_TRUE(bar->isEnabled());
    // The member pointer lets one loop check all three channels. The values differ, so a bar wired
    // to the wrong channel or label would fail, and -255 shows that a shift may be negative.
    const struct {
        QScrollBar* Bar;
        QLabel* Shown;
        int Value;
        int TColorFilter::*Field;
    } cases[] = {{editor.SBRed, editor.LRed, 120, &TColorFilter::Red},
                 {editor.SBGreen, editor.LGreen, -255, &TColorFilter::Green},
                 {editor.SBBlue, editor.LBlue, 7, &TColorFilter::Blue}};
    for (const auto& c : cases) {
        c.Bar->setValue(c.Value);
        EXPECT_EQ(filter->*c.Field, c.Value);
        EXPECT_EQ(c.Shown->text().toInt(), c.Value);
        // Taking the count also starts it again, so each bar is checked for exactly one repaint of
        // its own.
        EXPECT_EQ(edited.TakeRepaints(), 1);
    }
    editor.CBChangeColor->click();
    // Switching off only disables the filter. The same object stays in the picture with its
    // numbers, which is why 120 is back after the next click.
    EXPECT_EQ(editor.ColorFilter(), filter) << "kept in the picture";
    EXPECT_FALSE(filter->Enabled());
    for (QScrollBar* bar : {editor.SBRed, editor.SBGreen, editor.SBBlue}) EXPECT_FALSE(bar->isEnabled());
    editor.CBChangeColor->click();
    EXPECT_TRUE(filter->Enabled());
    EXPECT_EQ(filter->Red, 120);
    // Off and on again must reuse the filter; a second one would shift the colours twice.
    EXPECT_EQ(tool.Frame()->PeekFilters()->Count(), 1);
    // A new form shows the shift as it is.
    TEmbeddedToolEditor again(edited.tool);
    auto& shown = again.As<TFrameToolEditor>();
    EXPECT_TRUE(shown.CBChangeColor->isChecked());
    EXPECT_EQ(shown.SBGreen->value(), -255);
    EXPECT_EQ(shown.LGreen->text(), "-255");
}

TEST_F(FrameEditor, TheFiltersPageEditsThePicturesFiltersAndRefreshesTheColorPage)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TFrameToolEditor>();
    EXPECT_EQ(editor.FiltersEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabFilters);
    Settle();
    ASSERT_NE(editor.FiltersEditor(), nullptr);
    // The page edits the picture's own list of filters, so a filter added there needs no copying
    // back.
    EXPECT_EQ(editor.FiltersEditor()->Filters(), tool.Frame()->PeekFilters());
    edited.TakeRepaints();
    // The filter is added behind the colour page's back. Its box and bars must follow, though none
    // of them was clicked.
    editor.FiltersEditor()->AddFilterOfClass(TColorFilter::StaticClass());
    EXPECT_GE(edited.TakeRepaints(), 1);
    ASSERT_NE(editor.ColorFilter(), nullptr);
    EXPECT_TRUE(editor.CBChangeColor->isChecked());
    EXPECT_TRUE(editor.SBRed->isEnabled());
    editor.PageControl1->setCurrentWidget(editor.TabFormat);
    editor.PageControl1->setCurrentWidget(editor.TabFilters);
    // Leaving the page and coming back must not build a second filters editor.
    EXPECT_EQ(editor.TabFilters->findChildren<TFiltersEditor*>().size(), 1u);
}

TEST_F(FrameEditor, ThePaspartouPagesEmbedThePenAndBrushEditors)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TFrameToolEditor>();
    editor.PageControl1->setCurrentWidget(editor.TabPaspartou);
    ASSERT_NE(editor.PenEditor(), nullptr);
    EXPECT_EQ(editor.PenEditor()->Tag(), &tool.Pen());
    // Opening the paspartou page builds only the pen editor. The brush editor waits until the
    // inner pattern page is opened.
    EXPECT_EQ(editor.BrushEditor(), nullptr);
    editor.PagePaspartou->setCurrentWidget(editor.TabPasPattern);
    ASSERT_NE(editor.BrushEditor(), nullptr);
    EXPECT_EQ(editor.BrushEditor()->Tag(), &tool.Brush());
}

TEST(MagnifyFramePages, EveryPageFitsAndShows)
{
    TToolOnChart magnify(TMagnifyTool::StaticClass());
    // Each form is embedded at its own size, 326 by 269 here and 674 by 459 for the frame, and
    // every page has to fit into that.
    TEmbeddedToolEditor magnifyEditor(magnify.tool, {326, 269});
    ExpectPagesFit(magnifyEditor, "magnify");
    TToolOnChart frame(TFrameTool::StaticClass());
    TEmbeddedToolEditor frameEditor(frame.tool, {674, 459});
    ExpectPagesFit(frameEditor, "frame");
}

}  // namespace
