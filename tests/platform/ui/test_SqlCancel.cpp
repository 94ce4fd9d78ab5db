/*
 * Runs statements on an engine over a temporary folder and checks when the modal cancel window
 * comes up. The fixture installs that window before each test and removes it afterwards. Database
 * errors come back as text through one helper, so an empty string stands for success.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <string>

#include "platform/db/DbError.h"
#include "platform/db/SqlEngine.h"
#include "platform/ui/SqlCancel.h"
#include "support/TestSupport.h"

namespace {

// The recursion has no WHERE to end it, so the count never sees a last row and the statement ends
// only by being interrupted.
const char* const kEndless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";

std::string ErrorOfSelect(TSqlEngine& engine, const std::string& sql)
{
    try {
        engine.Select(sql);
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "";
}

class SqlCancelWindow : public testing::Test {
protected:
    void SetUp() override { InstallSqlCancelWindow(200); }
    void TearDown() override { RemoveSqlCancelWindow(); }
    qbtest::TempDir dir;
};

TEST_F(SqlCancelWindow, AShortQueryShowsNoWindow)
{
    TSqlEngine engine(dir.path().string());
    EXPECT_EQ(ErrorOfSelect(engine, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) SELECT count(*) FROM c"), "");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SqlCancelWindow, ALongQueryOffersCancelAndStopsWhenPressed)
{
    TSqlEngine engine(dir.path().string());
    bool offered = false;
    // Set up before the query, because Select holds this thread until the statement ends and the
    // click has to happen during that call.
    qbtest::WhenModal([&](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        offered = modal->objectName() == "SqlCancelWindow";
        auto* cancel = modal->findChild<QPushButton*>("BtnCancel");
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->accessibleName(), "Cancel");
        cancel->click();
    });
    {
        // Without the window's cancel the statement runs on to the engine's bound of minutes.
        const qbtest::HangGuard guard("an endless query offered for cancelling");
        EXPECT_EQ(ErrorOfSelect(engine, kEndless), "The query was cancelled.");
    }
    // Still false if no modal window came up, a case the checks inside the callback cannot report.
    EXPECT_TRUE(offered);

    // The window goes with its statement; the next statement runs as usual.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(ErrorOfSelect(engine, "SELECT 1"), "");
}

}  // namespace
