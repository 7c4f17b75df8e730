/*
 * Checks that a recursive lock counts levels for its owner, keeps other threads out until the last
 * level is released, and ignores a release by a thread that does not own it. The helper threads
 * are joined before their results are read, so the plain variables they share need no lock of
 * their own.
 */
#include "weblib/recursivetimedmutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(RecursiveTimedMutex, ExcludesOtherThreadsAndCountsLevels) {
    RecursiveTimedMutex mutex;
    mutex.lock();
    ASSERT_TRUE(mutex.try_lock());  // second level, same thread
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = mutex.try_lock_for(std::chrono::milliseconds(20)); }).join();
    EXPECT_FALSE(otherGotIt);
    mutex.unlock();
    std::thread([&] { otherGotIt = mutex.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);  // one level still held
    mutex.unlock();
    std::thread([&] {
        otherGotIt = mutex.try_lock();
        // The thread that got the lock has to release it itself, as a release from the main thread
        // would be ignored.
        if (otherGotIt) mutex.unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(RecursiveTimedMutex, ReleaseByAnotherThreadIsIgnored) {
    RecursiveTimedMutex mutex;
    mutex.lock();
    std::thread([&] { mutex.unlock(); }).join();
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = mutex.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);
    mutex.unlock();
}

TEST(RecursiveTimedMutex, ContendedCounterLosesNoIncrement) {
    RecursiveTimedMutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // Takes two levels through two different entry points. Four threads with 2000
                // rounds reach 8000 only if the inner unlock keeps the lock held.
                ASSERT_TRUE(mutex.try_lock_for(std::chrono::seconds(10)));
                mutex.lock();
                ++counter;
                mutex.unlock();
                mutex.unlock();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(8000, counter);
}

}  // namespace
