/*
 * Checks how a directory is asked for: cutting a proposed path back to a part that exists, the
 * form with its two pickers, and the modal AskDirectory that joins them. The modal test registers
 * its action before the call, as AskDirectory returns only after the dialog closes. The picker
 * tests call the click handlers on a form that is not shown and take the picked folders from
 * scripted answers, used in the order they were pushed. Real folders are made below a temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "app/FSelectDirectory.h"
#include "platform/ui/ScriptedUiServices.h"
#include "app/support_Dialogs.h"
#include "support/TestSupport.h"

namespace {

TEST(ExistingDirectoryPart, CutsComponentsUntilAnExistingDirectory)
{
    qbtest::TempDir temp;
    const std::string root = temp.path().string();
    std::filesystem::create_directories(temp.path() / "a" / "b");
    struct Case {
        std::string path;
        std::string expected;
    };
    // A path that exists comes back as given, with or without its last slash. A shortened one
    // keeps the slash after the last part left: of a/b/c/d only a/b/ remains, and of a/x/y/ only
    // a/. When nothing that exists remains, the result is empty.
    const Case cases[] = {
        {root + "/a/b", root + "/a/b"},
        {root + "/a/b/", root + "/a/b/"},
        {root + "/a/b/c/d", root + "/a/b/"},
        {root + "/a/x/y/", root + "/a/"},
        {root + "/a/b/c.txt", root + "/a/b/"},
        {"", ""},
        {"no-such-relative-folder/x", ""},
        // the root itself is never proposed: the first character is no place to cut
        {"/no-such-folder-quellbrook/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExistingDirectoryPart(c.path), c.expected) << c.path;
}

TEST(FormSelectDirectory, ControlsCarryNamesAndCaptions)
{
    TFormSelectDirectory form;
    EXPECT_EQ(form.windowTitle(), "Select directory");
    struct Control {
        QWidget* widget;
        const char* name;
        const char* accessible;
    };
    const Control controls[] = {
        {form.btnSelect1, "btnSelect1", "Select local"},
        {form.btnSelect2, "btnSelect2", "Select in network"},
        {form.btnOK, "btnOK", "OK"},
        {form.btnCancel, "btnCancel", "Cancel"},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->objectName(), c.name);
        EXPECT_EQ(c.widget->accessibleName(), c.accessible);
    }
    EXPECT_EQ(form.btnSelect1->toolTip(), "Select local");
    EXPECT_EQ(form.btnSelect2->toolTip(), "Select in network");
    EXPECT_EQ(form.EditDir->objectName(), "EditDir");
    EXPECT_EQ(form.LabelCaption->objectName(), "LabelCaption");

    // The edit keeps its left edge and stretches with the window; the pickers stay at the right edge.
    form.show();
    // The form is shown before it is resized because Qt holds back the resize events of a hidden
    // widget.
    EXPECT_EQ(form.size(), QSize(393, 97));
    const QRect edit = form.EditDir->geometry();
    // QRect::right() is x + width - 1, so this is one more than the visible gap. The same formula
    // is used after the resize, so the difference cancels out.
    const int pickerGap = form.width() - form.btnSelect2->geometry().right();
    form.resize(600, 97);
    // Lets pending resize and layout events run before the positions are read again.
    QApplication::processEvents();
    EXPECT_EQ(form.EditDir->x(), edit.x());
    // The window grows from 393 to 600, and the edit takes up all 207 pixels.
    EXPECT_EQ(form.EditDir->width(), edit.width() + 207);
    EXPECT_EQ(form.width() - form.btnSelect2->geometry().right(), pickerGap);
    EXPECT_LT(form.EditDir->geometry().right(), form.btnSelect1->x());
}

TEST(AskDirectory, AnswersTheEditedTextOnOkAndNothingOnCancel)
{
    qbtest::TempDir temp;
    // Nothing has been created under this name, so the dialog must propose the temporary
    // directory, ending in a slash.
    const std::string proposal = temp.file("CommonFilesORU");
    qbtest::WhenDirectoryQuestionShows([&](TFormSelectDirectory& form) {
        EXPECT_EQ(form.EditDir->text().toStdString(), temp.path().string() + "/") << "only the existing part";
        EXPECT_EQ(form.LabelCaption->text(), "Common ORU directory");
        EXPECT_EQ(form.EditDir->accessibleName(), "Common ORU directory");
        // The typed path is answered as it stands; it is not cut back to an existing part as the
        // proposal was.
        form.EditDir->setText("/var/srv/common");
        form.btnOK->click();
    });
    EXPECT_EQ(AskDirectory(proposal, "Common ORU directory"), "/var/srv/common");

    qbtest::WhenDirectoryQuestionShows([](TFormSelectDirectory& form) {
        form.EditDir->setText("/var/srv/other");
        form.btnCancel->click();
    });
    // An empty string is how the caller learns of a cancel, even though the edit held another
    // text.
    EXPECT_EQ(AskDirectory(proposal, "Common ORU directory"), "");
}

TEST(FormSelectDirectory, LocalPickerCreatesTheChosenFolderNetworkPickerOnlyChooses)
{
    qbtest::TempDir temp;
    // Neither "new" nor "common" exists yet, so the local picker has to create both levels.
    const std::string created = temp.file("new/common");
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    // One answer for each click below: the local picker, the cancelled network picker, then the
    // network picker again.
    ui.Push(TUiAnswer::Directory(created));
    ui.Push(TUiAnswer::Cancel(TUiCallKind::Directory));
    ui.Push(TUiAnswer::Directory("/var/mnt/share/common"));

    TFormSelectDirectory form;
    form.EditDir->setText(QString::fromStdString(temp.path().string()));
    form.btnSelect1Click();
    EXPECT_EQ(form.EditDir->text().toStdString(), created);
    EXPECT_TRUE(std::filesystem::is_directory(created));

    form.btnSelect2Click();
    EXPECT_EQ(form.EditDir->text().toStdString(), created) << "a cancelled picker leaves the text";
    form.btnSelect2Click();
    EXPECT_EQ(form.EditDir->text(), "/var/mnt/share/common");
    EXPECT_FALSE(std::filesystem::exists("/var/mnt/share/common")) << "the network picker creates nothing";

    // A cancelled picker is logged as well, which makes three entries.
    ASSERT_EQ(ui.Log().size(), 3u);
    EXPECT_EQ(ui.Log()[0].Default, temp.path().string()) << "the picker starts at the edit's text";
    EXPECT_EQ(ui.Log()[1].Caption, "Application data directory");
    // The second picker starts at the folder the first one put into the edit.
    EXPECT_EQ(ui.Log()[1].Default, created);
    EXPECT_TRUE(ui.Failures().empty());
}

TEST(FormSelectDirectory, AFolderThatCannotBeCreatedIsReported)
{
    qbtest::TempDir temp;
    // "file" is a regular file, so no directory can be created below it, whatever rights the test
    // runs with.
    qbtest::WriteFileBytes(temp.file("file"), "x");
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::Directory(temp.file("file/sub")));
    TFormSelectDirectory form;
    form.EditDir->setText("/start");
    try {
        form.btnSelect1Click();
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        // Only the part with the cause and the full path is looked for, so the message may hold
        // more around it.
        EXPECT_NE(error.Message().find("Cannot create directory " + temp.file("file/sub")), std::string::npos)
            << error.Message();
    }
    // The edit is changed only after the folder has been created, so a failure leaves the earlier
    // text.
    EXPECT_EQ(form.EditDir->text(), "/start");
}

}  // namespace
