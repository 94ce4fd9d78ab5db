// The chart image tool's editor: its button loads a picture chosen in the open dialog and clears
// it again, saving is offered only while there is a picture and goes through the save dialog, a
// file that is no picture changes nothing, and the frame's pen is edited on "Border".
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvToolsImage.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvImageToolEdit.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

using namespace toolstest;

namespace {

// Drives the image tool's editor with real button clicks while scripted services answer its file
// dialogs and messages. The constructor writes two files: a 24 by 16 picture with one pixel of
// another colour, and plain text under a picture's name. Tests then compare the tool's picture,
// the editor's buttons and preview, and the number of repaints the chart was asked for. Answers
// must be queued before the click that uses them.
class ImageEditor : public testing::Test {
protected:
    ImageEditor()
    {
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(QColor(10, 200, 30));
        picture.setPixel(3, 5, qRgb(250, 0, 0));
        EXPECT_TRUE(picture.save(QString::fromStdString(png)));
        qbtest::WriteFileBytes(broken, "no picture at all");
    }

    // The order of these members matters: the paths need the directory, the tool reference needs
    // its chart, and the services must exist before they are installed.
    qbtest::TempDir dir;
    const std::string png = dir.file("picture.png");
    const std::string broken = dir.file("broken.png");
    TToolOnChart edited{TChartImageTool::StaticClass()};
    TChartImageTool& tool = edited.Tool<TChartImageTool>();
    TScriptedUiServices ui;
    const TScopedUiServices install{ui};
};

TEST_F(ImageEditor, TheButtonBrowsesForAPictureAndClearsItAgain)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TChartImageToolEditor>();
    EXPECT_EQ(editor.Button1->text(), "B&rowse...");
    EXPECT_FALSE(editor.BSave->isEnabled());
    // Drops the repaints counted so far, so the next count covers the clicks alone.
    edited.TakeRepaints();

    // Cancelled, then a file that is no picture: nothing changes, and the user is told.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    // Three answers serve two clicks: the first click is cancelled, the second takes the broken
    // file and then needs an answer for the message.
    ui.Push(TUiAnswer::OpenFile(broken));
    ui.Push(TUiAnswer::Press(mrOk));
    editor.Button1->click();
    editor.Button1->click();
    EXPECT_FALSE(tool.Picture()->HasGraphic());
    EXPECT_EQ(ui.Log().back().Kind, TUiCallKind::Message);
    EXPECT_EQ(editor.Button1->text(), "B&rowse...");
    EXPECT_EQ(edited.TakeRepaints(), 0);

    ui.Push(TUiAnswer::OpenFile(png));
    editor.Button1->click();
    ASSERT_TRUE(tool.Picture()->HasGraphic());
    EXPECT_EQ(tool.Picture()->Graphic()->size(), QSize(24, 16));
    EXPECT_EQ(editor.Button1->text(), "Clea&r");
    EXPECT_TRUE(editor.BSave->isEnabled());
    EXPECT_FALSE(editor.Image1->pixmap().isNull());
    EXPECT_EQ(edited.TakeRepaints(), 1);

    // Saved through the save dialog, in the picture's own kind.
    const std::string saved = dir.file("saved.png");
    ui.Push(TUiAnswer::SaveFile(saved));
    editor.BSave->click();
    EXPECT_NE(ui.Log().back().Text.find("png"), std::string::npos) << ui.Log().back().Text;
    const QImage written(QString::fromStdString(saved));
    EXPECT_EQ(written.size(), QSize(24, 16));
    // The odd pixel shows that the content was saved, not just an image of the right size.
    EXPECT_EQ(written.pixel(3, 5), qRgb(250, 0, 0));

    editor.Button1->click();
    EXPECT_FALSE(tool.Picture()->HasGraphic());
    EXPECT_EQ(editor.Button1->text(), "B&rowse...");
    EXPECT_FALSE(editor.BSave->isEnabled());
    EXPECT_TRUE(editor.Image1->pixmap().isNull());
    EXPECT_EQ(edited.TakeRepaints(), 1);
    // No answer is left over, so every expected dialog really appeared.
    EXPECT_EQ(ui.Pending(), 0);
}

TEST_F(ImageEditor, AToolWithAPictureOpensInTheClearState)
{
    tool.Picture()->LoadFromFile(png);
    edited.TakeRepaints();
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TChartImageToolEditor>();
    EXPECT_EQ(editor.Button1->text(), "Clea&r");
    EXPECT_TRUE(editor.BSave->isEnabled());
    EXPECT_EQ(editor.Image1->pixmap().size(), QSize(24, 16));
    EXPECT_EQ(edited.TakeRepaints(), 0);
}

TEST_F(ImageEditor, TheFiltersEditorShowsAndItsCancelChangesNothing)
{
    tool.Picture()->LoadFromFile(png);
    edited.TakeRepaints();
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TChartImageToolEditor>();
    bool shown = false;
    // Set up before the click, because the timer fires while the click is still waiting on the
    // filters window. The flag catches the case where no such window opens.
    QTimer::singleShot(0, [&shown] {
        if (auto* filters = ShownWindow<TFiltersEditor>()) {
            shown = true;
            filters->reject();
        }
    });
    editor.Button2->click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(tool.Picture()->HasFilters());
    EXPECT_EQ(edited.TakeRepaints(), 0);
}

TEST_F(ImageEditor, TheBorderPageEditsTheFramePenOnFirstSight)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TChartImageToolEditor>();
    // The pen editor does not exist until its page is shown, and its Tag then points to the tool's
    // own pen.
    EXPECT_EQ(editor.BorderEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor()->Tag(), tool.GetPen());
}

TEST_F(ImageEditor, EveryPageFitsItsControls)
{
    TEmbeddedToolEditor editor(edited.tool, {320, 230});
    ExpectPagesFit(editor, "image");
}

}  // namespace
