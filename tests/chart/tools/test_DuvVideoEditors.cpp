// The editors of the video recorder and player tools, driven offscreen with scripted file dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsImage.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_VideoPlayerTest.h"
#include "chart/tools/support_VideoTest.h"
#include "chart/tools/widgets/DuvVideoEditor.h"
#include "chart/tools/widgets/DuvVideoPlayerEditor.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

// Counts calls of Frame, which the tests install as a tool's own frame handler. An editor hooks
// the same event while it records or plays, so the count shows that it still passes frames on to
// the handler it displaced.
struct TFrameLog {
    int Frames = 0;
    void Frame(TObject*) { ++Frames; }
};

class VideoEditorsTest : public videotest::ChartWindowTest {
protected:
    void SetUp() override { ShowChart(200, 150); }

    TFrameLog log;
};

TEST_F(VideoEditorsTest, TheRecorderEditorChoosesTheCompressorAndRecords)
{
    auto* tool = new TVideoTool(&chart);
    tool->SetParentChart(&chart);
    tool->OnNewFrame = TNotifyEvent(&log, &TFrameLog::Frame);
    // The editor replaces OnNewFrame while it records, so this copy is what later shows whether
    // the original handler was put back.
    const TNotifyEvent own = tool->OnNewFrame;
    // The form is looked up by its registered name and owned here; editor is a plain view of it
    // and must not be used after form.reset(). If the lookup yields another class, the cast gives
    // null and the test ends at the assertion.
    std::unique_ptr<TDuvEditorForm> form(CreateEditorFormByName("TVideoToolEditor", nullptr));
    auto* editor = dynamic_cast<TVideoToolEditor*>(form.get());
    ASSERT_NE(editor, nullptr);
    editor->SetTag(tool);
    editor->show();
    // Until the list is opened it holds a single entry. Edit is off because no codec is chosen,
    // and Start because no file name is set.
    EXPECT_EQ(editor->CBCompress->count(), 1);
    EXPECT_EQ(editor->CBCompress->currentText(), "No Compression");
    EXPECT_FALSE(editor->BEdit->isEnabled());
    EXPECT_FALSE(editor->BStart->isEnabled());
    EXPECT_FALSE(editor->BStop->isEnabled());
    EXPECT_EQ(editor->CBQuality->currentText(), "High");

    // Opening the list the first time fills it.
    QTest::mouseClick(editor->CBCompress, Qt::LeftButton);
    editor->CBCompress->hidePopup();
    ASSERT_EQ(editor->CBCompress->count(), 2);
    EXPECT_EQ(editor->CBCompress->currentIndex(), 0);
    // Row 1 is the codec that filling the list added, and row 0 stands for no codec, which the
    // tool keeps as an empty string.
    editor->CBCompress->setCurrentIndex(1);
    EXPECT_EQ(tool->Compression(), "MJPG");
    EXPECT_FALSE(editor->BEdit->isEnabled()) << "the codec has no settings to show";
    editor->CBCompress->setCurrentIndex(0);
    EXPECT_EQ(tool->Compression(), "");
    EXPECT_FALSE(editor->BEdit->isEnabled());

    // The rows of CBQuality and the VideoQualities table must keep the same order, because a row
    // number is used as the index into the table.
    for (int i = 0; i < editor->CBQuality->count(); ++i) {
        editor->CBQuality->setCurrentIndex(i);
        EXPECT_EQ(tool->CompressionQuality(), VideoQualities[i]);
    }
    editor->Built().Get<QScrollBar>("SBMsec")->setValue(100);
    EXPECT_EQ(tool->FrameDuration(), 100);
    EXPECT_EQ(editor->Built().Get<QLabel>("Label2")->text(), "100");

    const std::string file = dir.file("editor.avi");
    // The answer has to be queued before the click, since the click opens the dialog and takes it
    // at once.
    ui.Push(TUiAnswer::SaveFile(file));
    editor->SpeedButton1->click();
    EXPECT_EQ(ui.Log().back().Caption, "Select AVI file to store video");
    EXPECT_EQ(ui.Log().back().Text, "AVI file|*.avi");
    EXPECT_EQ(tool->FileName(), file);
    EXPECT_TRUE(editor->BStart->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);  // the form shows the tool's announced change
    EXPECT_EQ(editor->Built().Get<QLineEdit>("EFile")->text().toStdString(), file);

    editor->BStart->click();
    EXPECT_TRUE(tool->IsRecording());
    EXPECT_FALSE(editor->BStart->isEnabled());
    EXPECT_TRUE(editor->BStop->isEnabled());
    // Three paints give three frames. The label shows the editor's own count, and log.Frames shows
    // that the displaced handler was called for the same three.
    for (int i = 0; i < 3; ++i) Paint();
    EXPECT_EQ(editor->LFrame->text(), "3");
    EXPECT_EQ(log.Frames, 3);
    editor->BStop->click();
    EXPECT_FALSE(tool->IsRecording());
    EXPECT_TRUE(editor->BStart->isEnabled());
    EXPECT_TRUE(tool->OnNewFrame == own);

    // Going while hooked gives the handler back too.
    editor->BStart->click();
    EXPECT_FALSE(tool->OnNewFrame == own);
    // Freeing the form during a recording must restore the handler, or the tool would go on
    // calling into a deleted form. From here on only the tool may be examined.
    form.reset();
    EXPECT_TRUE(tool->OnNewFrame == own);
    // The test ends the recording itself and does not count on the form's destruction to have done
    // it.
    tool->StopRecording();
}

TEST_F(VideoEditorsTest, ThePlayerEditorPlaysAndChoosesEveryDisplayTarget)
{
    // The annotation and the image tool exist before the editor opens, so that displays 0 and 1
    // each have an item to offer in the cases below.
    auto* annotation = new TAnnotationTool(&chart);
    annotation->SetName("Annotation1");
    annotation->SetParentChart(&chart);
    auto* image = new TChartImageTool(&chart);
    image->SetName("ChartImageTool1");
    image->SetParentChart(&chart);
    auto* player = new TVideoPlayerTool(&chart);
    player->SetParentChart(&chart);
    player->OnFrame = TNotifyEvent(&log, &TFrameLog::Frame);
    const TNotifyEvent own = player->OnFrame;
    std::unique_ptr<TDuvEditorForm> form(CreateEditorFormByName("TVideoPlayerEditor", nullptr));
    auto* editor = dynamic_cast<TVideoPlayerEditor*>(form.get());
    ASSERT_NE(editor, nullptr);
    editor->SetTag(player);
    editor->show();
    // With no picture chosen the player counts as playing into the back image, so the list of
    // other targets is off. Play waits for a file name.
    EXPECT_TRUE(editor->RBBack->isChecked());
    EXPECT_FALSE(editor->CBDisplay->isEnabled());
    EXPECT_FALSE(editor->BPlay->isEnabled());
    EXPECT_EQ(editor->LFrame->text(), "Frame: 0");

    const std::string file = videoplayertest::Videos().File("bgra");
    ui.Push(TUiAnswer::OpenFile(file));
    editor->SpeedButton1->click();
    EXPECT_EQ(ui.Log().back().Text, "AVI file|*.avi") << "only what the reader plays";
    EXPECT_EQ(player->FileName(), file);
    // The form shows the player's announced change from the event loop. Only the queued refresh
    // runs here: an activated window would leave the file edit focused, and freeing the form
    // then tells its binder, already gone, that the edit lost focus.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(editor->Built().Get<QLineEdit>("EName")->text().toStdString(), file);
    ASSERT_TRUE(editor->BPlay->isEnabled());
    editor->Built().Get<QCheckBox>("CBLoop")->click();
    EXPECT_TRUE(player->Loop());
    editor->Built().Get<QSpinBox>("UDDelay")->setValue(30);
    EXPECT_EQ(player->Delay(), 30);

    editor->BPlay->click();
    EXPECT_TRUE(player->Playing());
    EXPECT_EQ(editor->BPlay->text(), "Stop");
    // Ticks are made by hand, so the frame number is exact: the first shows frame 0 and the second
    // frame 1, and 99 is the last index of a clip of 100 frames.
    player->Tick();
    player->Tick();
    // The frame shown: the second.
    EXPECT_EQ(editor->LFrame->text(), "1 / 99");
    EXPECT_EQ(log.Frames, 2);
    // The same button stops the player. Stopping clears the frame label and puts back the handler
    // that Play displaced.
    editor->BPlay->click();
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(editor->BPlay->text(), "&Play");
    EXPECT_EQ(editor->LFrame->text(), "");
    EXPECT_TRUE(player->OnFrame == own);

    // Display is a row of CBDisplay and Item a row of CBItem, with -1 for a display that has no
    // items to choose from. Picture is what the player must point to after both choices.
    struct TCase {
        int Display;
        int Item;
        TDuvPicture* Picture;
    };
    // The rows depend on the order in which the editor fills its lists: {3, 2} is the third title,
    // the foot, and {4, 2} the third wall, the left one. A reordered list breaks these numbers.
    const TCase cases[] = {
        {0, 0, annotation->Shape().GetPicture()}, {1, 0, image->Picture()},
        {2, -1, chart.Legend()->GetPicture()},    {3, 0, chart.Title()->GetPicture()},
        {3, 1, chart.SubTitle()->GetPicture()},   {3, 2, chart.Foot()->GetPicture()},
        {3, 3, chart.SubFoot()->GetPicture()},    {4, 0, chart.BackWall()->GetPicture()},
        {4, 1, chart.BottomWall()->GetPicture()}, {4, 2, chart.LeftWall()->GetPicture()},
        {4, 3, chart.RightWall()->GetPicture()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Display) + "/" + std::to_string(c.Item));
        editor->RBOther->click();
        EXPECT_TRUE(editor->CBDisplay->isEnabled());
        editor->CBDisplay->setCurrentIndex(c.Display);
        // Calling the handler directly makes it run even when the row stays the same. From {3, 0}
        // to {3, 1} the display remains 3, and Qt signals no index change for that.
        editor->CBDisplayChange();
        if (c.Item >= 0) {
            // Choosing a display that has items drops the previous target, so the player has no
            // picture until an item is picked. The legend has no items and becomes the target at
            // once.
            EXPECT_EQ(player->Picture(), nullptr);
            editor->CBItem->setCurrentIndex(c.Item);
            editor->CBItemChange();
        } else {
            EXPECT_FALSE(editor->CBItem->isEnabled());
        }
        EXPECT_EQ(player->Picture(), c.Picture);
        // The editor shown again finds the target.
        TVideoPlayerEditor again;
        // The second editor has only the player to go by, so it must work out both rows from the
        // picture the player points to.
        again.SetTag(player);
        again.show();
        EXPECT_TRUE(again.RBOther->isChecked());
        EXPECT_EQ(again.CBDisplay->currentIndex(), c.Display);
        if (c.Item >= 0) {
            EXPECT_EQ(again.CBItem->currentIndex(), c.Item);
        }
    }
    // The last case left the walls in the item list, so row 0 is the back wall.
    EXPECT_EQ(editor->CBItem->itemText(0), "Back");
    editor->RBBack->click();
    EXPECT_EQ(player->Picture(), chart.PeekBackImage());
    EXPECT_FALSE(chart.BackImageInside());
    EXPECT_FALSE(editor->CBDisplay->isEnabled());

    // Played and then gone: the handler comes back.
    editor->BPlay->click();
    form.reset();
    EXPECT_TRUE(player->OnFrame == own);
    player->Stop();
}

}  // namespace

namespace {

TEST_F(VideoEditorsTest, TheToolsPageShowsBothEditorsInsideItsPanel)
{
    auto* recorder = new TVideoTool(&chart);
    recorder->SetName("VideoTool1");
    recorder->SetParentChart(&chart);
    auto* player = new TVideoPlayerTool(&chart);
    player->SetName("VideoPlayerTool1");
    player->SetParentChart(&chart);
    std::unique_ptr<TFormDuvTools> page(static_cast<TFormDuvTools*>(CreateEditorFormByName("TFormDuvTools", nullptr)));
    ASSERT_TRUE(page);
    page->SetTag(&chart);
    page->resize(520, 330);
    page->show();
    // Pending events are run so that the layout has settled before any geometry is measured.
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        // Row i of the list matches tool i of the chart: the recorder was added first and is 0,
        // the player is 1.
        TDuvCustomTool* tool = chart.Tools()->GetTool(i);
        SCOPED_TRACE(tool->ClassName());
        page->LBTools->setCurrentRow(i);
        // Selecting a row from code is not a click, so the click handler that brings up the tool's
        // editor is called as well.
        page->LBToolsClick();
        QApplication::processEvents();
        TDuvEditorForm* editor = page->ToolEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Tag(), tool);
        for (QWidget* control : editor->findChildren<QWidget*>()) {
            // Only direct children are measured, because geometry() is relative to the parent
            // widget and a nested control's rectangle would be in other coordinates.
            if (!control->isVisible() || control->parentWidget() != editor) continue;
            EXPECT_TRUE(QRect(QPoint(0, 0), ScrolledHost(page->PanelToolEditor)->size()).contains(control->geometry()))
                << control->objectName().toStdString();
        }
        // Set QB_EDITOR_SHOTS to an existing folder to get a picture of the page for each tool,
        // named after its class. When it is unset or empty nothing is written.
        const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
        if (!shots.isEmpty()) page->grab().save(shots + "/tools_page_" + QString::fromStdString(tool->ClassName()) + ".png");
    }
}

}  // namespace
