#include <QApplication>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/ComboAccessible.h"
#include "platform/ui/FocusKeys.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/ui/TextAccessible.h"
#include "platform/ui/WindowAccessible.h"
#include "support/TestSupport.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    InstallComboAccessibility();  // as the program's application object does
    InstallFocusKeys();           // likewise: widgets made by the tests get the program's keys
    InstallGuardFailureRoad();    // likewise: a guard's failure reaches the message road
    InstallWindowAccessibility();
    InstallTextAccessibility();
    // A death test's child starts the program anew: a forked copy would inherit the threads and
    // caches the tests before it left (in some orders it hangs on a lock a thread held).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new qbtest::IsolatedConfigEnvironment);
    // Appended after the printer, so it ends each test before the printer reports it.
    testing::UnitTest::GetInstance()->listeners().Append(new qbtest::LeftStateListener);
    // A test whose scripted UI kept answers it never needed or met a dialog it did not expect fails.
    TScriptedUiServices::SetLeftoverHandler([](const std::string& report) { ADD_FAILURE() << report; });
    return RUN_ALL_TESTS();
}
