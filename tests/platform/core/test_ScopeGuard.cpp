#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"

namespace {

std::vector<std::string> g_reported;

void Record(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        g_reported.push_back(e.what());
    }
}

// Catches what the guards report while it lives.
class ReportedFailures {
public:
    ReportedFailures() : previous_(SetGuardFailureReport(Record)) { g_reported.clear(); }
    ~ReportedFailures() { SetGuardFailureReport(previous_); }
    ReportedFailures(const ReportedFailures&) = delete;
    ReportedFailures& operator=(const ReportedFailures&) = delete;

private:
    TGuardFailureReport previous_;
};

void FailingRestore() { throw Exception("the restore failed"); }
using FailingGuard = TScopeGuard<void (*)()>;
static_assert(std::is_nothrow_destructible_v<FailingGuard>);

}  // namespace

// A restore that fails while another failure unwinds (a copy stopped by a damaged record, whose
// guard shows the panels again and reads the same record) used to end the program: the first
// failure reaches the caller, and the restore's is not told on top of it. After a normal end the
// restore's failure goes to the message road; nothing leaves the guard either way.
TEST(ScopeGuard, AFailingRestoreNeverLeavesTheGuard)
{
    ReportedFailures reported;
    struct Case {
        const char* name;
        bool scopeFails;
        const char* caught;    // what reaches the caller of the scope; "" none
        const char* reported;  // what goes to the message road; "" nothing
    };
    const Case cases[] = {
        {"while the scope's own failure unwinds", true, "the copy failed", ""},
        {"after a normal end", false, "", "the restore failed"},
    };
    for (const Case& c : cases) {
        g_reported.clear();
        std::string caught;
        int restores = 0;
        try {
            const TScopeGuard guard([&restores] {
                ++restores;
                FailingRestore();
            });
            if (c.scopeFails) throw Exception("the copy failed");
        } catch (const Exception& e) {
            caught = e.what();
        }
        EXPECT_EQ(restores, 1) << c.name;
        EXPECT_EQ(caught, c.caught) << c.name;
        EXPECT_EQ(g_reported, c.reported[0] ? std::vector<std::string>{c.reported} : std::vector<std::string>{}) << c.name;
    }
}

// A guard made inside a destructor that runs while a failure unwinds ends normally for itself:
// its own failure is told, and the outer failure still reaches its caller.
TEST(ScopeGuard, AGuardInsideAnUnwindingDestructorCountsFromItsOwnStart)
{
    ReportedFailures reported;
    struct Unwound {
        ~Unwound()
        {
            const FailingGuard inner(FailingRestore);
        }
    };
    std::string caught;
    try {
        const Unwound unwound;
        throw Exception("the outer failure");
    } catch (const Exception& e) {
        caught = e.what();
    }
    EXPECT_EQ(caught, "the outer failure");
    EXPECT_EQ(g_reported, std::vector<std::string>{"the restore failed"});
}
