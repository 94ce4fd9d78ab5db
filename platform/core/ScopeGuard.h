#pragma once
// Restores state when a scope ends, also after an exception.
//
// A guard never lets an exception out: its destructor may run while another failure unwinds,
// and a second exception then would end the program. When the restore fails while another
// failure unwinds, that first failure is the one the user hears of; when it fails after the
// scope ended normally, its failure goes to the program's message road.
#include <exception>
#include <utility>

// Where a guard's failure after a normal end of its scope is told. The program sets its message
// road; until then the standard error output. Returns the one it replaces.
using TGuardFailureReport = void (*)(std::exception_ptr error);
TGuardFailureReport SetGuardFailureReport(TGuardFailureReport report);
void ReportGuardFailure(std::exception_ptr error) noexcept;

// Runs a restore as a guard does, for a class whose destructor restores. unwinding: the
// exceptions under way when its scope began (std::uncaught_exceptions()); 0 for an object that
// lives longer than one scope.
template <class F>
void RunRestore(F&& restore, int unwinding = 0) noexcept
{
    try {
        restore();
    } catch (...) {
        if (std::uncaught_exceptions() <= unwinding) ReportGuardFailure(std::current_exception());
    }
}

template <class F>
class TScopeGuard {
public:
    explicit TScopeGuard(F action) : action_(std::move(action)), unwinding_(std::uncaught_exceptions()) {}
    ~TScopeGuard() noexcept { RunRestore(action_, unwinding_); }
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;

private:
    F action_;
    int unwinding_;  // exceptions already under way when the scope began
};
