#pragma once
// Fixtures every test program shares.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace qbtest {

// Points QUELLBROOK_CONFIG_DIR and TMPDIR at fresh folders, so no test touches the user's settings
// or leaves files in the shared temporary folder.
class IsolatedConfigEnvironment : public testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// Process-wide state a test may change for itself but must give back: the application's font and
// palette, and its shown top-level windows. A test that leaves one changed fails, and the state is
// put back, so the tests after it run as they would alone (in any order, in one process or many).
class LeftStateListener : public testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const testing::UnitTest&) override;
    void OnTestStart(const testing::TestInfo&) override;
    void OnTestEnd(const testing::TestInfo&) override;
    void OnTestSuiteEnd(const testing::TestSuite&) override;
    void OnTestProgramEnd(const testing::UnitTest&) override;
};

// Back to the font the test program started with (QFont() is the font set last, not that one).
void RestoreApplicationFont();

// Whether this run is the test alone in a fresh process. Otherwise runs the current test again
// in a process of its own and fails when that run fails; a test that checks what holds before
// anything else of the process ran (a list made on first use) starts with
// `if (!qbtest::InAFreshProcess()) return;`.
bool InAFreshProcess();

// A fresh folder removed with the fixture.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Points QUELLBROOK_CONFIG_DIR at an empty folder of its own for its life, then back.
class ScopedConfigDir {
public:
    ScopedConfigDir();
    ~ScopedConfigDir();
    ScopedConfigDir(const ScopedConfigDir&) = delete;
    ScopedConfigDir& operator=(const ScopedConfigDir&) = delete;

private:
    TempDir dir_;
    std::string saved_;
    bool hadSaved_ = false;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string DataPath(const std::string& name);  // a fixture under tests/data
const char* TestDataRoot();                     // tests/data of the checkout that was built

// Whether the picture matches the fixture picture under tests/data: same size, and at most one
// pixel in `share` differs by more than 8 in a colour channel. With QB_UPDATE_PICTURES set the
// fixture is written anew first (after a deliberate change; a person looks at it then).
testing::AssertionResult LooksLikePicture(const QImage& picture, const std::string& name, int share);

// Runs a program with its arguments as given, through no shell, so any path reaches it unchanged;
// answers its output and error output together. exitCode: its exit status, -1 when it could not
// start or did not end normally.
std::string RunProgram(const std::vector<std::string>& arguments, int& exitCode);

// Runs action on the modal window once the next exec() shows it (nullptr when none shows within
// a few seconds); tests drive modal dialogs this way.
void WhenModal(std::function<void(QWidget*)> action);

// Ends the test program with a message naming the work when its scope is still running after
// `seconds`: work that would run for hours (a lost bound, an endless loop) fails at once and
// says what hung. Not a speed judgement: the time is far beyond any slow machine's.
class HangGuard {
public:
    explicit HangGuard(std::string what, int seconds = 120);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

// The item reached through the captions of a menu path; nullptr when one is missing.
QAction* MenuItem(QMenu* menu, std::initializer_list<const char*> path);

}  // namespace qbtest

// tests/data, for paths relative to the checkout.
#define QB_TEST_DATA (::qbtest::TestDataRoot())
