/*
 * Runs this same test program again as a child process, once for each kind of state left behind,
 * and checks its exit code and output. In the child, one disabled test leaves a window or a
 * changed font, and the next looks at the state it finds. g_startPointSize links the two.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include "support/TestSupport.h"

// A test that leaves process-wide state behind fails, and the test after it finds the state as
// the program started with it. The leaving tests are disabled: they run only in a child process.
namespace {

// Zero means the font test has not run in this process, and the font comparison is skipped.
int g_startPointSize = 0;

TEST(LeftState, DISABLED_LeavesAWindowOpen)
{
    // Nothing closes the window here, so it is still open when the test body ends.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Forgotten");
    window->show();
}

TEST(LeftState, DISABLED_LeavesTheFontChanged)
{
    g_startPointSize = QApplication::font().pointSize();
    QFont larger = QApplication::font();
    larger.setPointSize(g_startPointSize + 7);
    QApplication::setFont(larger);
}

TEST(LeftState, DISABLED_RunsAfterwards)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(widget->isVisible()) << widget->windowTitle().toStdString();
    }
    if (g_startPointSize > 0) {
        EXPECT_EQ(QApplication::font().pointSize(), g_startPointSize);
    }
}

TEST(LeftState, ATestThatLeavesStateBehindFailsAndTheNextFindsItGivenBack)
{
    struct Case {
        const char* leaving;
        const char* message;
    };
    const Case cases[] = {
        {"DISABLED_LeavesAWindowOpen", "left a window open: QWidget \"Forgotten\""},
        {"DISABLED_LeavesTheFontChanged", "left the application font changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaving);
        int exitCode = -1;
        const std::string output = qbtest::RunProgram(
            {QCoreApplication::applicationFilePath().toStdString(), "--gtest_also_run_disabled_tests",
             std::string("--gtest_filter=LeftState.") + c.leaving + ":LeftState.DISABLED_RunsAfterwards"},
            exitCode);
        // Google Test exits with 1 when a test fails. That failure has to come from the leaving
        // test, since the one after it must report OK.
        EXPECT_EQ(exitCode, 1) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_NE(output.find("[       OK ] LeftState.DISABLED_RunsAfterwards"), std::string::npos) << output;
    }
}

}  // namespace
