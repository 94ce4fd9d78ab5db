#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <climits>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "chart/engine/DuvProcs.h"

namespace {

// How often proc ran for each index of first..last, checked to be exactly once.
void ExpectEachIndexOnce(int first, int last, int threads)
{
    std::vector<int> calls(static_cast<std::size_t>(last - first + 1), 0);
    // Each index writes only its own slot, so the workers share nothing but the counter.
    TDuvCPU::RunParallelRange(first, last, tpHigher, [&](TObject*, int index) { ++calls[index - first]; }, nullptr, threads);
    for (std::size_t i = 0; i < calls.size(); ++i)
        ASSERT_EQ(calls[i], 1) << "index " << first + static_cast<int>(i) << " with " << threads << " threads";
}

}  // namespace

TEST(DuvCPU, EveryIndexExactlyOnce)
{
    for (int round = 0; round < 100; ++round) ExpectEachIndexOnce(0, 9999, 4);
    struct Case {
        int first, last, threads;
    };
    const Case cases[] = {
        {0, 9, 4}, {5, 5, 4}, {0, 2, 8}, {-3, 3, 2}, {INT_MAX - 9, INT_MAX, 4},  // the counter never wraps around
    };
    for (const Case& c : cases) ExpectEachIndexOnce(c.first, c.last, c.threads);
}

TEST(DuvCPU, OneThreadRunsInlineInOrder)
{
    std::vector<int> order;
    std::vector<std::thread::id> where;
    TObject data;
    TDuvCPU::RunParallelRange(3, 5, tpNormal, [&](TObject* d, int index) {
        EXPECT_EQ(d, &data);
        order.push_back(index);
        where.push_back(std::this_thread::get_id());
    }, &data, 1);
    EXPECT_EQ(order, (std::vector<int>{3, 4, 5}));
    for (const std::thread::id& id : where) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_THROW(TDuvCPU::RunParallelRange(0, 3, tpNormal, [](TObject*, int i) { if (i == 2) throw std::runtime_error("inline"); }, nullptr, 1),
                 std::runtime_error);
}

TEST(DuvCPU, EmptyRangeCallsNothing)
{
    std::atomic<int> calls{0};
    for (int threads : {1, 4}) TDuvCPU::RunParallelRange(5, 4, tpNormal, [&](TObject*, int) { ++calls; }, nullptr, threads);
    EXPECT_EQ(calls, 0);
}

TEST(DuvCPU, WorkerExceptionReachesTheCallerAfterAllWorkersEnded)
{
    std::atomic<int> inside{0};
    std::atomic<int> calls{0};
    const auto proc = [&](TObject*, int index) {
        ++inside;
        ++calls;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --inside;
        if (index == 50) throw std::runtime_error("index 50 failed");
    };
    try {
        TDuvCPU::RunParallelRange(0, 999, tpNormal, proc, nullptr, 4);
        ADD_FAILURE() << "the worker's exception was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "index 50 failed");
    }
    EXPECT_EQ(inside, 0);     // no worker still running
    EXPECT_LT(calls, 1000);   // the others stopped taking indexes
}

// Jobs that wait for each other each have a thread of their own, however many wait in the pool;
// the threads are taken again by the next jobs, also by a job starting jobs; join returns when
// the job has ended.
TEST(DuvCPU, PooledThreadsRunTogetherAndAreTakenAgain)
{
    constexpr int jobs = 6;
    std::mutex lock;
    // The threads of the jobs of a round, and of every job so far.
    std::set<std::thread::id> round, seen;
    const auto ranOn = [&](bool outer) {
        const std::lock_guard guard(lock);
        if (outer) round.insert(std::this_thread::get_id());
        seen.insert(std::this_thread::get_id());
    };
    const auto run = [&] {
        round.clear();
        std::barrier<> together(jobs);
        std::atomic<int> ended{0};
        std::vector<TPooledThread> threads;
        for (int k = 0; k < jobs; ++k)
            threads.emplace_back([&] {
                together.arrive_and_wait();
                ranOn(true);
                // A job's own job.
                std::atomic<bool> inner{false};
                TPooledThread([&] {
                    ranOn(false);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    inner = true;
                }).join();
                EXPECT_TRUE(inner);
                ++ended;
            });
        for (TPooledThread& thread : threads) thread.join();
        EXPECT_EQ(ended, jobs);
        EXPECT_EQ(round.size(), static_cast<std::size_t>(jobs));
        EXPECT_EQ(round.count(std::this_thread::get_id()), 0u);
    };
    run();
    const std::set<std::thread::id> before = seen;
    run();
    // Each job of the second round ran on a thread the pool kept.
    EXPECT_TRUE(std::includes(before.begin(), before.end(), round.begin(), round.end()));
}

TEST(DuvCPU, CountProcessorsPrint)
{
    const int count = TDuvCPU::CountProcessors();
    EXPECT_GE(count, 1);
    std::cout << "processors=" << count << std::endl;
}

TEST(DuvCPU, CountProcessorsFollowsTheAffinityMask)
{
    ASSERT_GE(std::thread::hardware_concurrency(), 2u) << "the machine needs two processors for this test";
    QProcess child;
    child.start("/usr/bin/taskset", {"-c", "0,1", QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                                     "--gtest_filter=DuvCPU.CountProcessorsPrint"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
    const QRegularExpressionMatch match = QRegularExpression("processors=(\\d+)").match(output);
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();
    EXPECT_EQ(match.captured(1).toInt(), 2);
}
