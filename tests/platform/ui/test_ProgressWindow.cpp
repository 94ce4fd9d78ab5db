#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

#include "platform/ui/ProgressWindow.h"

namespace {

QWidget* ShownProgressWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "ProgressWindow" && widget->isVisible()) return widget;
    return nullptr;
}

// A window with two edits, the second one holding the focus, as the user left it to start the work.
class ProgressWindowTest : public testing::Test {
protected:
    ProgressWindowTest()
    {
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(first_);
        layout->addWidget(second_);
        window_.show();
        window_.activateWindow();
        second_->setFocus();
        QApplication::processEvents();
    }
    const TProgressTiming immediate_{0, 0};
    QWidget window_;
    QLineEdit* first_ = new QLineEdit;
    QLineEdit* second_ = new QLineEdit;
};

// The work is stopped by Cancel, by Escape and by the window's close button alike; the first
// step shows the window with its Cancel button focused, so Escape and Space reach it at once.
TEST_F(ProgressWindowTest, CancelEscapeAndTheCloseButtonStopTheWork)
{
    const struct {
        const char* name;
        std::function<void(QWidget&)> cancel;
    } cases[] = {
        {"Cancel", [](QWidget& shown) { shown.findChild<QPushButton*>("BtnCancel")->click(); }},
        {"Escape", [](QWidget&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Space on the focused button", [](QWidget&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }},
        {"close button",
         [](QWidget& shown) { shown.windowHandle()->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProgressWindow progress("Work", "Working", second_);
        ASSERT_TRUE(progress.Step(1, 10));
        QWidget* shown = ShownProgressWindow();
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "BtnCancel");
        c.cancel(*shown);
        EXPECT_FALSE(progress.Step(2, 10));
        EXPECT_TRUE(progress.Cancelled());
    }
}

// At the end, also when cancelled, the control the work was started from has the focus again in
// its active window, whether it had the focus at the start or its window only remembers it (the
// dialog that started the work had it). It has it at once, before the window system answers: the
// box telling the work's result comes next, sits over the active window and hands the focus back
// to it when it closes.
TEST_F(ProgressWindowTest, TheFocusGoesBackWhereTheWorkStarted)
{
    QWidget other;
    other.show();
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "done");
        {
            TProgressWindow progress("Work", "Working", first_);
            progress.Step(1, 2);
            ASSERT_NE(ShownProgressWindow(), nullptr);
            if (cancel) ShownProgressWindow()->findChild<QPushButton*>("BtnCancel")->click();
            progress.Step(2, 2);
            // something else took the activation meanwhile
            other.activateWindow();
            QApplication::processEvents();
        }
        EXPECT_EQ(QApplication::activeWindow(), &window_);
        EXPECT_EQ(QApplication::focusWidget(), second_);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &window_);
        EXPECT_EQ(QApplication::focusWidget(), second_);
    }
}

// While the work lets events through, a request to close another window is dropped: the window
// stays open with its data, and the work goes on. The request comes through the window's
// platform window (which the modal block does not stop) or from a timer of the program.
TEST_F(ProgressWindowTest, ACloseRequestOfAnotherWindowIsDropped)
{
    const struct {
        const char* name;
        std::function<void(QWidget&)> close;
    } cases[] = {
        {"platform window", [](QWidget& window) { window.windowHandle()->close(); }},
        {"program", [](QWidget& window) { window.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool closeSeen = false;
        TProgressWindow progress("Work", "Working", second_);
        ASSERT_TRUE(progress.Step(1, 3));
        QTimer::singleShot(0, &window_, [&] {
            closeSeen = true;
            c.close(window_);
        });
        EXPECT_TRUE(progress.Step(2, 3));
        EXPECT_TRUE(closeSeen);
        EXPECT_TRUE(window_.isVisible());
        EXPECT_TRUE(progress.Step(3, 3));
        progress.Close();
        QApplication::processEvents();
        EXPECT_TRUE(window_.isVisible());
    }
}

}  // namespace
