/*
 * Keeps the one process-wide function that is told of guard failures, swapped through an atomic
 * pointer, with the standard error output as both its default and its fallback.
 */
#include "platform/core/ScopeGuard.h"

#include <atomic>
#include <cstdio>

namespace {

void WriteToStandardError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception\n");
    }
}

std::atomic<TGuardFailureReport> g_report{WriteToStandardError};

}  // namespace

TGuardFailureReport SetGuardFailureReport(TGuardFailureReport report)
{
    // Null puts the default back, so the stored pointer can be called without a check.
    return g_report.exchange(report ? report : WriteToStandardError);
}

void ReportGuardFailure(std::exception_ptr error) noexcept
{
    try {
        g_report.load()(error);
    } catch (...) {
        WriteToStandardError(error);  // the road itself failed: the console is the last place
    }
}
