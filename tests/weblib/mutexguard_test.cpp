#include "weblib/mutexguard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "testlib/lockholder.h"
#include "testlib/testfiles.h"

namespace {

using Holder = testenv::LockHolder<RHMutex>;

bool FreeForOtherThread(RHMutex* mutex) {
    bool free = false;
    std::thread other([&] {
        MutexGuard guard(mutex, 0);
        free = guard.Lock(0, __FILE__, __LINE__) == 0;
    });
    other.join();
    return free;
}

TEST(MutexGuard, TimeOutReturns258AndLogsTheLockSite) {
    RHMutex mutex;
    Holder holder(&mutex);
    size_t mark = testenv::LogMark();
    MutexGuard guard(&mutex, 0);
    auto start = std::chrono::steady_clock::now();
    int line = __LINE__ + 1;
    int result = guard.Lock(100, "c:\\src\\roominfo.cpp", line);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(258, result);
    EXPECT_FALSE(guard.IsLocked());
    EXPECT_GE(waited, std::chrono::milliseconds(95));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos,
              log.find("CRITICAL mutexguard.cpp"));
    EXPECT_NE(std::string::npos,
              log.find("\nDevice: 0 Locking Mutex failed rtc=258 roominfo.cpp " +
                       std::to_string(line)))
        << log;
}

TEST(MutexGuard, SameThreadReentersAndReleasesFully) {
    RHMutex mutex;
    {
        MutexGuard outer(&mutex, 0);
        ASSERT_EQ(0, outer.Lock(100, __FILE__, __LINE__));
        {
            MutexGuard inner(&mutex, 0);
            auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(0, inner.Lock(5000, __FILE__, __LINE__));
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        }
        EXPECT_FALSE(FreeForOtherThread(&mutex));
    }
    EXPECT_TRUE(FreeForOtherThread(&mutex));
}

TEST(MutexGuard, ExceptionReleasesTheMutex) {
    RHMutex mutex;
    try {
        MutexGuard guard(&mutex, 0);
        ASSERT_EQ(0, guard.Lock(100, __FILE__, __LINE__));
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(FreeForOtherThread(&mutex));
}

TEST(MutexGuard, FailedLockReleasesNothing) {
    RHMutex mutex;
    {
        Holder holder(&mutex);
        {
            MutexGuard guard(&mutex, 0);
            EXPECT_EQ(258, guard.Lock(10, __FILE__, __LINE__));
        }
        // The holder still has it.
        EXPECT_FALSE(FreeForOtherThread(&mutex));
    }
    EXPECT_TRUE(FreeForOtherThread(&mutex));
}

TEST(MutexGuard, UnlockThenLockAgain) {
    RHMutex mutex;
    MutexGuard guard(&mutex, 0);
    ASSERT_EQ(0, guard.Lock(100, __FILE__, __LINE__));
    guard.Unlock();
    EXPECT_FALSE(guard.IsLocked());
    EXPECT_TRUE(FreeForOtherThread(&mutex));
    ASSERT_EQ(0, guard.Lock(100, __FILE__, __LINE__));
    EXPECT_FALSE(FreeForOtherThread(&mutex));
    guard.Unlock();
    guard.Unlock();  // a second release does nothing
    EXPECT_TRUE(FreeForOtherThread(&mutex));
}

TEST(MutexGuard, LongLockSiteIsCutTo259Characters) {
    RHMutex mutex;
    Holder holder(&mutex);
    std::string path = "dir\\" + std::string(300, 'f');
    size_t mark = testenv::LogMark();
    MutexGuard guard(&mutex, 3);
    EXPECT_NE(0, guard.Lock(1, path.c_str(), 9));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos,
              log.find("Device: 3 Locking Mutex failed rtc=258 " + std::string(259, 'f') + " 9"));
    EXPECT_EQ(std::string::npos, log.find(std::string(260, 'f')));
}

TEST(MutexGuard, NoMutexFails) {
    MutexGuard guard(nullptr, 0);
    EXPECT_EQ(-1, guard.Lock(10, __FILE__, __LINE__));
}

}  // namespace
