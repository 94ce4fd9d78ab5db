/*
 * Drives the real dialogs of TQtUiServices from inside and checks what each call hands back. Such
 * a call blocks until its dialog closes, so a test first queues a callback with qbtest::WhenModal
 * and only then makes the call. The callback receives the open dialog, inspects it, acts as the
 * user would and has to close it, or the call would not return. What it captures by reference is
 * checked after the call. The filter and font tests open no dialog and call the conversion helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QTest>
#include <QFontDatabase>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include "platform/ui/QtUiServices.h"
#include "platform/ui/WindowFit.h"
#include "support/TestSupport.h"

namespace {

TEST(QtUiServices, FilterTextBecomesNameFilters)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // The text alternates descriptions and masks, split at '|'. Masks go into parentheses with
    // blanks in place of ';', and "*.*" becomes "*". A last description without masks, such as
    // "Dangling", is dropped, and empty text gives an empty list. The "(ini)" in the first row
    // stays because it is not the mask "*.ini".
    const Case cases[] = {
        {"Setting file (ini)|*.ini|All files|*.*", {"Setting file (ini) (*.ini)", "All files (*)"}},
        {"dBase/FoxPro table|*.dbf", {"dBase/FoxPro table (*.dbf)"}},
        {"Tables|*.dbf;*.db", {"Tables (*.dbf *.db)"}},
        {"Text|*.txt|Dangling", {"Text (*.txt)"}},
        // Descriptions that name their masks themselves show them once.
        {"Chart files (*.duv)|*.duv", {"Chart files (*.duv)"}},
        {"All pictures (*.bmp;*.jpg)|*.bmp;*.jpg|All files (*.*)|*.*", {"All pictures (*.bmp *.jpg)", "All files (*)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterToNameFilters(c.filter), c.expected) << c.filter;
}

// A face the program draws with a substitute opens the font dialog on that substitute, not on
// whatever family the dialog lists first, and staying on it keeps the face name asked for.
TEST(QtUiServices, TheFontDialogOpensOnTheFaceThePageShows)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    // Taking the last family rather than the first tells the substitute apart from a dialog that
    // merely falls back to the top of its list, provided more than one family is installed.
    const QString installed = families.last();
    QFont::insertSubstitution("Quellbrook Test Face", installed);
    EXPECT_EQ(FontDialogFamily("Quellbrook Test Face"), installed);
    EXPECT_EQ(FontDialogFamily(installed), installed);
    EXPECT_EQ(FontChoiceName("Quellbrook Test Face", installed), "Quellbrook Test Face");
    // Picking any other family gives that family's own name. With a single family installed there
    // is no other to pick, so the name "Other" serves as the different choice.
    EXPECT_EQ(FontChoiceName("Quellbrook Test Face", families.first() == installed ? "Other" : families.first()),
              (families.first() == installed ? QString("Other") : families.first()).toStdString());
    // Qt keeps substitutions for the whole application, so this one would otherwise still apply in
    // later tests.
    QFont::removeSubstitutions("Quellbrook Test Face");
}

// Presses the message box button with the given text.
void PressButton(const QString& text)
{
    // The text is captured by value because the callback runs only after PressButton has returned,
    // when a reference to its argument could dangle.
    qbtest::WhenModal([text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        // Qt marks the shortcut letter with '&', so a caption such as "&Yes" has to lose it before
        // it can equal "Yes". text() returns a copy, so the button keeps its own caption.
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&') == text)
                return button->click();
        // Without a match the box is still closed, so that the waiting MessageDlg returns and the
        // test fails instead of hanging.
        ADD_FAILURE() << "no button " << text.toStdString();
        box->reject();
    });
}

TEST(QtUiServices, MessageBoxReturnsThePressedButton)
{
    struct Case {
        TMsgDlgButtons buttons;
        const char* press;
        int expected;
    };
    const Case cases[] = {
        {mbYesNo, "Yes", mrYes},
        {mbYesNo, "No", mrNo},
        {mbOKCancel, "Cancel", mrCancel},
        {mbOK, "OK", mrOk},
    };
    TQtUiServices ui;
    for (const Case& c : cases) {
        // Has to come before MessageDlg, which does not return until a button has been pressed.
        PressButton(c.press);
        EXPECT_EQ(ui.MessageDlg("Question", TMsgDlgType::mtConfirmation, c.buttons), c.expected) << c.press;
    }
}

// Enter presses the default button: the one the question names, else the first it offers.
TEST(QtUiServices, EnterPressesTheDefaultButton)
{
    struct Case {
        TMsgDlgButtons buttons;
        int defaultButton;  // 0: none named
        int expected;
    };
    const Case cases[] = {
        {mbYesNo, mbNo, mrNo},
        {mbYesNo, mbYes, mrYes},
        {mbOKCancel, mbCancel, mrCancel},
        {mbYesNo, 0, mrYes},
        {mbOKCancel, 0, mrOk},
    };
    TQtUiServices ui;
    for (const Case& c : cases) {
        qbtest::WhenModal([](QWidget* modal) {
            // The key goes to the box itself and not to a focused button, so the dialog's own
            // handling of Return chooses the button.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(modal, &enter);
            // sendEvent returns after the key has been handled, so a box that is still visible
            // means that no button took it. Rejecting it lets MessageDlg return.
            if (modal->isVisible()) {
                ADD_FAILURE() << "Enter pressed no button";
                static_cast<QDialog*>(modal)->reject();
            }
        });
        // With 0 the argument is left out altogether, so the service has to choose: mbOKCancel
        // then gives mrOk, while naming mbCancel for the same buttons gives mrCancel.
        const int pressed = c.defaultButton ? ui.MessageDlg("Delete all records?", TMsgDlgType::mtConfirmation, c.buttons,
                                                            static_cast<TMsgDlgBtn>(c.defaultButton))
                                            : ui.MessageDlg("Go on?", TMsgDlgType::mtConfirmation, c.buttons);
        EXPECT_EQ(pressed, c.expected) << c.buttons << " " << c.defaultButton;
    }
}

// A box asked at a point opens with its top-left corner there; the answer comes back as ever.
TEST(QtUiServices, MessageBoxAtAPointOpensThere)
{
    TQtUiServices ui;
    QPoint opened;
    qbtest::WhenModal([&](QWidget* modal) {
        // The position has to be read before the click, while the box is still open.
        opened = modal->pos();
        // Presses No although the call names Yes as the default, so mrNo can only come from the
        // click.
        static_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ui.MessageDlgAt("Delete Series1 ?", TMsgDlgType::mtConfirmation, mbYesNo, mbYes, 120, 90), mrNo);
    EXPECT_EQ(opened, QPoint(120, 90));
}

// The caller of ShowWarning passes only the text; caption, icon and the single button come from
// the service.
TEST(QtUiServices, MessageBoxShowsKindCaptionAndOnlyTheAskedButtons)
{
    TQtUiServices ui;
    qbtest::WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Warning");
        EXPECT_EQ(box->text(), "Close opened file firstly");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->buttons().size(), 1);
        box->buttons().constFirst()->click();
    });
    ui.ShowWarning("Close opened file firstly");
}

TEST(QtUiServices, InputBoxGivesTheTypedTextOnlyOnOk)
{
    TQtUiServices ui;
    qbtest::WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Select case");
        EXPECT_EQ(box->labelText(), "Add item");
        EXPECT_EQ(box->textValue(), "start");
        box->setTextValue("Delete");
        box->accept();
    });
    // The string is both the proposal and the result: "start" goes in and is shown, and OK
    // replaces it with "Delete".
    std::string value = "start";
    EXPECT_TRUE(ui.InputQuery("Select case", "Add item", value));
    EXPECT_EQ(value, "Delete");

    qbtest::WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(box, nullptr);
        // The text is changed before the box is rejected, so the unchanged value afterwards shows
        // that cancelling discards what was typed.
        box->setTextValue("ignored");
        box->reject();
    });
    EXPECT_FALSE(ui.InputQuery("Select case", "Add item", value));
    EXPECT_EQ(value, "Delete");
}

// A checked box refuses OK with a warning above it and stays open until the answer is taken.
TEST(QtUiServices, CheckedInputBoxStaysOpenUntilTheAnswerIsTaken)
{
    TQtUiServices ui;
    std::vector<std::string> warnings;
    bool stayedOpen = false;
    qbtest::WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->width(), CaptionWidth(box->windowTitle())) << "the caption fits";
        // Queued before accept(), because accepting "abc" opens the warning and waits there until
        // this inner callback closes it.
        qbtest::WhenModal([&](QWidget* warning) {
            auto* message = qobject_cast<QMessageBox*>(warning);
            ASSERT_NE(message, nullptr);
            warnings.push_back(message->text().toStdString());
            message->buttons().constFirst()->click();
        });
        box->setTextValue("abc");
        box->accept();
        // Read between the two attempts: the first accept() must have left the box open, and the
        // second, with "7", closes it.
        stayedOpen = box->isVisible();
        box->setTextValue("7");
        box->accept();
    });
    // An empty result means that the answer is taken; any other result is the text of the warning.
    // So "abc" gives "\"abc\" is not seven." and "7" gives nothing.
    const auto check = [](const std::string& answer) {
        return answer == "7" ? std::string() : "\"" + answer + "\" is not seven.";
    };
    std::string value = "5";
    EXPECT_TRUE(ui.InputQueryChecked("Quantile calculation", "Probability 0.01 .. 49.99 %", value, check));
    EXPECT_EQ(value, "7");
    EXPECT_TRUE(stayedOpen);
    // Exactly one entry is expected: "abc" is refused once, and "7" must not raise a second
    // warning.
    EXPECT_EQ(warnings, std::vector<std::string>{"\"abc\" is not seven."});
}

// Boxes open above a window of the program that stays on top, and the colour dialog starts at
// the colour it is given.
TEST(QtUiServices, BoxesOpenAboveAWindowThatStaysOnTop)
{
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    // Shown before any dialog is asked for, so the program already has such a window on the screen
    // when the boxes open.
    onTop.show();
    TQtUiServices ui;
    qbtest::WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The number packs blue, green and red from the highest byte down: 0x123456 has red 0x56,
        // green 0x34 and blue 0x12, while QColor takes red first.
        EXPECT_EQ(box->currentColor(), QColor(0x56, 0x34, 0x12));
        box->reject();
    });
    std::uint32_t colour = 0x123456;
    EXPECT_FALSE(ui.ColorDialog(colour));
    qbtest::WhenModal([](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        EXPECT_TRUE(modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        static_cast<QDialog*>(modal)->reject();
    });
    std::string text;
    EXPECT_FALSE(ui.InputQuery("Rename", "Series title [0]", text));
}

// Types into the name field, as a user does: selectFile leaves that field alone while it has the
// focus, and an open file dialog gives it the focus.
void TypeFileName(QFileDialog* box, const QString& name)
{
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Closing comes before the assertions because a failed ASSERT leaves this function at once,
    // and the dialog would stay open. It leaves only this function, which is why callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    if (!field || !box->isAncestorOf(field))
        box->reject();  // a failure, not a hang
    ASSERT_NE(field, nullptr) << "the file dialog waits in its name field";
    ASSERT_TRUE(box->isAncestorOf(field));
    field->setText(name);
}

TEST(QtUiServices, FileDialogsReportFileAndFilterIndex)
{
    qbtest::TempDir dir;
    qbtest::WriteFileBytes(dir.file("a.ini"), "[S]\n");
    TQtUiServices ui;

    qbtest::WhenModal([&dir](QWidget* modal) {
        auto* box = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Open definition");
        EXPECT_EQ(box->selectedNameFilter(), "All files (*)");
        ASSERT_NO_FATAL_FAILURE(TypeFileName(box, QString::fromStdString(dir.file("a.ini"))));
        // accept() is protected in QFileDialog, but it is virtual, so calling it through QDialog
        // still reaches the override.
        static_cast<QDialog*>(box)->accept();  // runs the file dialog's own checks
    });
    // The fields are title, filter text, filter index, folder, file name and default extension.
    // The index counts from 1, so 2 starts the dialog on "All files".
    TFileDialogOptions open{"Open definition", "Setting file (ini)|*.ini|All files|*.*", 2, dir.path().string(), "", ""};
    ASSERT_TRUE(ui.OpenFileDialog(open));
    EXPECT_EQ(open.FileName, dir.file("a.ini"));
    EXPECT_EQ(open.FilterIndex, 2);

    qbtest::WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(box, nullptr);
        ASSERT_NO_FATAL_FAILURE(TypeFileName(box, "result"));
        static_cast<QDialog*>(box)->accept();  // runs the file dialog's own checks
    });
    TFileDialogOptions save{"Save", "Text|*.csv", 1, dir.path().string(), "", "csv"};
    ASSERT_TRUE(ui.SaveFileDialog(save));
    EXPECT_EQ(save.FileName, dir.file("result.csv")) << "the default extension is added";
}

// A name typed without an extension takes the extension of the entry the user switched to.
TEST(QtUiServices, ATypedNameTakesTheExtensionOfTheEntryChosen)
{
    qbtest::TempDir dir;
    TQtUiServices ui;
    qbtest::WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(box, nullptr);
        // This is the object name inside Qt's own file dialog; a native dialog would have no such
        // child, and the lookup would give null.
        auto* types = box->findChild<QComboBox*>("fileTypeCombo");
        if (!types) box->reject();
        ASSERT_NE(types, nullptr);
        // A key press makes the combo box report a choice by the user, which setting its index
        // from code would not do. One step down leads from entry 1 to entry 2.
        QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(box->selectedNameFilter(), "Metafiles (*.wmf)");
        ASSERT_NO_FATAL_FAILURE(TypeFileName(box, "chart"));
        static_cast<QDialog*>(box)->accept();
    });
    // The default extension is "bmp" and the starting entry is Bitmaps, so "chart.wmf" shows that
    // the entry chosen later outweighs both.
    TFileDialogOptions save{"Save", "Bitmaps|*.bmp|Metafiles|*.wmf|All files|*.*", 1, dir.path().string(), "", "bmp"};
    ASSERT_TRUE(ui.SaveFileDialog(save));
    EXPECT_EQ(save.FilterIndex, 2);
    EXPECT_EQ(save.FileName, dir.file("chart.wmf"));
}

// A dialog given no folder starts where a file was last chosen, also in a later run of the
// program, not in the working folder.
TEST(QtUiServices, AFileDialogWithoutAFolderStartsInTheLastOneUsed)
{
    // Declared first, so it is in force for the services that remember the folder as well as for
    // those that look it up again.
    const qbtest::ScopedConfigDir config;
    qbtest::TempDir dir;
    qbtest::WriteFileBytes(dir.file("a.ini"), "[S]\n");
    // Both sides are compared in canonical form, since a temporary folder may be reached through a
    // symbolic link.
    const QString folder = QDir(QString::fromStdString(dir.path().string())).canonicalPath();
    // Were the two folders the same, starting in the working folder would pass unnoticed.
    ASSERT_NE(folder, QDir::current().canonicalPath());
    {
        // The inner block destroys these services, so the folder can reach the later ones only
        // through something kept outside the object.
        TQtUiServices ui;
        qbtest::WhenModal([&dir](QWidget* modal) {
            auto* box = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(box, nullptr);
            ASSERT_NO_FATAL_FAILURE(TypeFileName(box, QString::fromStdString(dir.file("a.ini"))));
            static_cast<QDialog*>(box)->accept();
        });
        TFileDialogOptions open{"Open", "All files|*.*", 1, dir.path().string(), "", ""};
        ASSERT_TRUE(ui.OpenFileDialog(open));
    }
    // Only an open dialog has chosen a file so far, yet the save dialog must start in that folder
    // too. Each pass cancels its dialog after reading the folder.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        TQtUiServices ui;  // as in the next run
        QString shown;
        qbtest::WhenModal([&shown](QWidget* modal) {
            auto* box = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(box, nullptr);
            shown = QDir(box->directory()).canonicalPath();
            box->reject();
        });
        TFileDialogOptions dialog{"Open", "All files|*.*", 1, "", "", ""};
        EXPECT_FALSE(save ? ui.SaveFileDialog(dialog) : ui.OpenFileDialog(dialog));
        EXPECT_EQ(shown, folder);
    }
}

}  // namespace
