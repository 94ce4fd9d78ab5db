/*
 * Keeps tests apart from each other and from the user's own files, and gives them helpers for
 * files, dialogs, menus, child programs and pictures. The environment points the configuration and
 * temporary folders at fresh ones for the run, and the listener compares fonts, palettes and open
 * windows around each test, reporting and undoing what was left changed. The globals below hold
 * those starting states, so the listener's start callbacks must have run before its end callbacks
 * compare.
 */
#include "support/TestSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace qbtest {

namespace {
std::filesystem::path MakeUniqueDir(const std::string& prefix)
{
    std::random_device rd;
    for (;;) {
        auto p = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()));
        // create_directory answers false when the name already exists, and the loop then draws
        // another number; other errors throw. So the caller gets a folder made by this very call.
        if (std::filesystem::create_directory(p))
            return p;
    }
}
std::filesystem::path g_configDir;
std::filesystem::path g_tempDir;

// What the program started with, and what the current test started with.
QFont g_startFont;
QPalette g_startPalette;
QFont g_testFont;
QPalette g_testPalette;
// QPointer turns null when its widget is deleted, so a new window at a reused address is not taken
// for an earlier one.
std::vector<QPointer<QWidget>> g_shownAtTestStart;

std::vector<QWidget*> ShownWindows()
{
    std::vector<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !widget->inherits("QDesktopScreenWidget")) shown.push_back(widget);
    return shown;
}

// Fails the test (or, with no test running, the suite) and gives the state back.
void CheckAppState(const QFont& font, const QPalette& palette, const std::string& who)
{
    if (!(QApplication::font() == font)) {
        ADD_FAILURE() << who << " left the application font changed: " << QApplication::font().toString().toStdString();
        QApplication::setFont(font);
    }
    if (!(QApplication::palette() == palette)) {
        ADD_FAILURE() << who << " left the application palette changed";
        QApplication::setPalette(palette);
    }
}

constexpr const char* kFreshProcessVariable = "QB_TEST_IN_FRESH_PROCESS";

std::size_t g_threadsAtStart = 0;

std::size_t ThreadsNow()
{
    // Linux lists one entry per thread of the process here. An error ends the count early instead
    // of throwing.
    std::error_code ec;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator task("/proc/self/task", ec), end; !ec && task != end; task.increment(ec))
        ++count;
    return count;
}
}  // namespace

void LeftStateListener::OnTestProgramStart(const testing::UnitTest&)
{
    g_startFont = QApplication::font();
    g_startPalette = QApplication::palette();
    g_threadsAtStart = ThreadsNow();
}

void LeftStateListener::OnTestStart(const testing::TestInfo&)
{
    // GoogleTest calls this before it constructs the fixture, so what a fixture's constructor
    // leaves changed counts against its test.
    g_testFont = QApplication::font();
    g_testPalette = QApplication::palette();
    g_shownAtTestStart.clear();
    for (QWidget* widget : ShownWindows()) g_shownAtTestStart.emplace_back(widget);
}

void LeftStateListener::OnTestEnd(const testing::TestInfo& test)
{
    // Windows closed with deleteLater go now, as they would on the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::string who = std::string("the test ") + test.test_suite_name() + "." + test.name();
    CheckAppState(g_testFont, g_testPalette, who);
    for (QWidget* widget : ShownWindows()) {
        bool before = false;
        for (const QPointer<QWidget>& earlier : g_shownAtTestStart) before = before || earlier == widget;
        if (before) continue;
        ADD_FAILURE() << who << " left a window open: " << widget->metaObject()->className() << " \""
                      << widget->windowTitle().toStdString() << "\"";
        // Closed after the report, so that the window does not stay on screen into the next test.
        widget->close();
    }
}

void LeftStateListener::OnTestSuiteEnd(const testing::TestSuite& suite)
{
    // Compared with the program's start, not the test's: a change made in suite-wide set-up is
    // already part of each test's own starting state and would not show there.
    CheckAppState(g_startFont, g_startPalette, std::string("the suite ") + suite.name());
}

void LeftStateListener::OnTestProgramEnd(const testing::UnitTest&)
{
    // Pool threads are detached and outlive the pool's wait: one still ending when the program
    // exits holds its thread data, which the leak check then counts as lost. Let them end first.
    QThreadPool::globalInstance()->waitForDone();
    // The wait is bounded, because a thread may stay for good; after 2 s the program ends anyway,
    // without a failure.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (ThreadsNow() > g_threadsAtStart && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RestoreApplicationFont() { QApplication::setFont(g_startFont); }

// Called from inside a running test, this answers true in the child process, where the test should
// do its work, and false in the parent, which has by then run the child and checked its exit code.
// The child recognises itself by finding its own test name in the environment variable.
bool InAFreshProcess()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    if (const char* alone = std::getenv(kFreshProcessVariable); alone && name == alone) return true;
    setenv(kFreshProcessVariable, name.c_str(), 1);
    int exitCode = -1;
    const std::string output = RunProgram(
        {QCoreApplication::applicationFilePath().toStdString(), "--gtest_filter=" + name}, exitCode);
    // Left set, the variable would make a repeat of this test in the parent believe it was already
    // running alone.
    unsetenv(kFreshProcessVariable);
    EXPECT_EQ(exitCode, 0) << "run alone in a fresh process:\n" << output;
    return false;
}

void IsolatedConfigEnvironment::SetUp()
{
    g_configDir = MakeUniqueDir("qb-config-");
    setenv("QUELLBROOK_CONFIG_DIR", g_configDir.c_str(), 1);
    // Folders the program keeps until its modules stop (mail attachments) would pile up in the
    // shared temporary folder, one per test process: the run gets a folder of its own.
    g_tempDir = MakeUniqueDir("qb-tmp-");
    // From here on temp_directory_path answers this folder, so later TempDir objects are made
    // inside it, and TearDown also removes what they leave.
    setenv("TMPDIR", g_tempDir.c_str(), 1);
}

void IsolatedConfigEnvironment::TearDown()
{
    std::error_code ec;
    std::filesystem::remove_all(g_configDir, ec);
    std::filesystem::remove_all(g_tempDir, ec);
}

TempDir::TempDir() : path_(MakeUniqueDir("qb-test-")) {}

ScopedConfigDir::ScopedConfigDir()
{
    if (const char* old = std::getenv("QUELLBROOK_CONFIG_DIR")) {
        // The text is copied because setenv may invalidate the pointer getenv gave. The flag tells
        // a variable that was empty from one that was not set.
        saved_ = old;
        hadSaved_ = true;
    }
    setenv("QUELLBROOK_CONFIG_DIR", dir_.path().c_str(), 1);
}

ScopedConfigDir::~ScopedConfigDir()
{
    if (hadSaved_) setenv("QUELLBROOK_CONFIG_DIR", saved_.c_str(), 1);
    else unsetenv("QUELLBROOK_CONFIG_DIR");
}

TempDir::~TempDir()
{
    // The error code keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string DataPath(const std::string& name) { return std::string(TestDataRoot()) + "/" + name; }

namespace {
// Each try is a one-shot timer that runs from the event loop, including the nested loop of a
// dialog's exec. When the tries run out the action is called all the same, with whatever is there,
// so it must be ready for a null widget.
void PollForModal(std::function<void(QWidget*)> action, int attemptsLeft)
{
    QTimer::singleShot(10, [action = std::move(action), attemptsLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        // Activation arrives later than the dialog; it moves the keyboard focus (a file dialog's
        // name field then keeps what is typed), so the action always meets the box a user meets.
        if ((!modal || !modal->isActiveWindow()) && attemptsLeft > 0)
            return PollForModal(std::move(action), attemptsLeft - 1);
        action(modal);
    });
}
}  // namespace

// Call this before the dialog opens, since exec blocks the caller. 500 tries 10 ms apart give it
// about 5 s.
void WhenModal(std::function<void(QWidget*)> action) { PollForModal(std::move(action), 500); }

struct HangGuard::Watch {
    std::mutex Mutex;
    std::condition_variable Ended;
    bool Done = false;
    std::thread Watcher;
};

HangGuard::HangGuard(std::string what, int seconds) : watch_(std::make_unique<Watch>())
{
    watch_->Watcher = std::thread([watch = watch_.get(), what = std::move(what), seconds] {
        std::unique_lock lock(watch->Mutex);
        // The predicate covers both a guard that ended before this wait began and a spurious
        // wake-up.
        if (watch->Ended.wait_for(lock, std::chrono::seconds(seconds), [watch] { return watch->Done; })) return;
        std::string message = what + " still runs after " + std::to_string(seconds) + " s: it hangs.";
        if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info())
            message = std::string(test->test_suite_name()) + "." + test->name() + ": " + message;
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        // Ends the process without running destructors or exit handlers, which could block on what
        // the hanging thread holds; hence the flush before it.
        std::_Exit(1);
    });
}

HangGuard::~HangGuard()
{
    {
        // Setting Done under the lock keeps the watcher from missing it between its check and its
        // sleep.
        std::lock_guard lock(watch_->Mutex);
        watch_->Done = true;
    }
    watch_->Ended.notify_all();
    // The thread uses the Watch object, so it must have ended before watch_ frees it.
    watch_->Watcher.join();
}

// Follows the captions down through the submenus: {"File", "Open"} finds "File", steps into its
// menu and looks for "Open" there. Captions must equal the action's text exactly, any '&'
// included. The answer is null when a caption is missing or the path is empty.
QAction* MenuItem(QMenu* menu, std::initializer_list<const char*> path)
{
    QAction* found = nullptr;
    for (const char* caption : path) {
        found = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == caption) found = action;
        if (!found) return nullptr;
        if (found->menu()) menu = found->menu();
    }
    return found;
}

// The first argument is the program, looked up in PATH. Standard output and error share one pipe
// and come back as one text. The exit code stays -1 when the program did not start or was ended by
// a signal.
std::string RunProgram(const std::vector<std::string>& arguments, int& exitCode)
{
    exitCode = -1;
    if (arguments.empty()) return "no program given";
    int ends[2];
    if (pipe(ends) != 0) return "cannot make a pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a writing end, the read below never meets the end of the output.
    close(ends[1]);
    std::string output;
    if (spawned != 0) {
        close(ends[0]);
        return "cannot start " + arguments[0];
    }
    // The output is drained before waitpid: a child that fills the pipe would block in its write
    // and never exit.
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(ends[0], chunk, sizeof chunk);
        if (got > 0)
            output.append(chunk, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

}  // namespace qbtest

testing::AssertionResult qbtest::LooksLikePicture(const QImage& picture, const std::string& name, int share)
{
    const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
    const std::string path = DataPath(name);
    // With the variable set, the picture becomes the new expectation and is then compared with
    // what was just saved.
    if (std::getenv("QB_UPDATE_PICTURES")) shown.save(QString::fromStdString(path));
    // A file that cannot be loaded gives an empty image, which fails at the size check.
    const QImage expected = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    if (expected.size() != shown.size()) return testing::AssertionFailure() << path << ": the sizes differ";
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            // A channel may be off by 8; from 9 on the pixel counts as different.
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8)
                ++differing;
        }
    // For 160 x 120 pixels and a share of 100, 19200 / 100 = 192 differing pixels still pass and
    // 193 fail. The share must not be 0.
    if (differing > shown.width() * shown.height() / share)
        return testing::AssertionFailure() << path << ": " << differing << " pixels differ, more than one in " << share;
    return testing::AssertionSuccess();
}
