/*
 * Lets an animation test control time and see its workers: the clock reads a field the test sets,
 * the event loop turns until a condition holds, and the kernel's task list tells which threads
 * exist.
 */
#include "chart/tools/support_AnimateTest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <filesystem>
#include <fstream>

#include "chart/tools/DuvAnimate.h"

namespace animtest {

HandClock::HandClock(std::int64_t start) : Now(start)
{
    // The lambda holds this, so the destructor must take the clock out before Now is gone.
    SetAnimationClock([this] { return Now; });
}

HandClock::~HandClock()
{
    SetAnimationClock(nullptr);
}

bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

std::vector<int> TasksNamed(const std::string& name)
{
    std::vector<int> tasks;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string text;
        std::getline(comm, text);
        // Linux cuts comm to 15 characters, so a longer name never matches.
        if (text == name) tasks.push_back(std::stoi(entry.path().filename().string()));
    }
    return tasks;
}

}  // namespace animtest
