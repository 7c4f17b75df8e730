/*
 * Checks that MutexGuard takes, re-enters, times out on and gives back an RHMutex, and what it
 * logs when that fails. A Holder keeps the mutex busy where a test needs a lock to fail. Since the
 * thread that has the mutex may lock it again, whether it is free can only be asked from another
 * thread, which FreeForOtherThread does. Lock returns 0 on success, and only then does the guard
 * have something to release.
 */
#include "weblib/mutexguard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "testlib/lockholder.h"
#include "testlib/testfiles.h"

namespace {

using Holder = testenv::LockHolder<RHMutex>;

bool FreeForOtherThread(RHMutex* mutex) {
    bool free = false;
    std::thread other([&] {
        // A timeout of 0 tries without waiting. If the lock succeeds, this guard gives it back
        // before the thread ends, so asking changes nothing.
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
    // The log must name the file without its folders, so a path with backslashes is cut to
    // "roominfo.cpp".
    int result = guard.Lock(100, "c:\\src\\roominfo.cpp", line);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(258, result);
    EXPECT_FALSE(guard.IsLocked());
    // A little under 100, so that a timer ending slightly early does not fail the test.
    EXPECT_GE(waited, std::chrono::milliseconds(95));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("CRITICAL mutexguard.cpp"));
    EXPECT_NE(std::string::npos, log.find("\nDevice: 0 Locking Mutex failed rtc=258 roominfo.cpp " +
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
            // The long timeout makes a wait visible: a mutex that did not let its own thread in
            // again would take 5 seconds and not under 100 ms.
            ASSERT_EQ(0, inner.Lock(5000, __FILE__, __LINE__));
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        }
        // The inner guard has given back one level only, so the outer lock must still keep others
        // out.
        EXPECT_FALSE(FreeForOtherThread(&mutex));
    }
    EXPECT_TRUE(FreeForOtherThread(&mutex));
}

TEST(MutexGuard, ExceptionReleasesTheMutex) {
    RHMutex mutex;
    try {
        MutexGuard guard(&mutex, 0);
        ASSERT_EQ(0, guard.Lock(100, __FILE__, __LINE__));
        // Unwinding destroys the guard before the handler runs, so the mutex is free after the try
        // block.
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
            // This guard never got the mutex, so its destructor must not touch the lock that the
            // holder has.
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
    // The folder is dropped before the cut, so 259 of the 300 letters remain. The search for 260
    // below shows that no more were logged.
    std::string path = "dir\\" + std::string(300, 'f');
    size_t mark = testenv::LogMark();
    MutexGuard guard(&mutex, 3);
    EXPECT_NE(0, guard.Lock(1, path.c_str(), 9));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos,
              log.find("Device: 3 Locking Mutex failed rtc=258 " + std::string(259, 'f') + " 9"));
    EXPECT_EQ(std::string::npos, log.find(std::string(260, 'f')));
}

TEST(MutexGuard, ReleaseByAThreadThatDoesNotHoldTheMutexIsLogged) {
    // A guard released on another thread than the one that locked it: the release fails, is
    // logged with the guard's own words.
    struct Case {
        bool early;  // Unlock, else the destructor
        const char* line;
    } cases[] = {
        {true, "Device: 4 Release mutex failed rtc=0 locker.cpp 77"},
        {false, "Device: 4 Release Mutex failed rtc=0 err=1"},
    };
    for (const Case& c : cases) {
        RHMutex mutex;
        // Created with new because one thread locks it and another destroys it, which no single
        // scope could do.
        auto* guard = new MutexGuard(&mutex, 4);
        std::promise<void> locked;
        std::promise<void> released;
        // The locking thread lives on until the release is over, so that the releasing thread
        // cannot be given its id.
        std::thread locker([&] {
            EXPECT_EQ(0, guard->Lock(100, "src\\locker.cpp", 77));
            locked.set_value();
            released.get_future().wait();
        });
        locked.get_future().wait();
        // Taken once the lock is held, so the log read later covers the release alone.
        size_t mark = testenv::LogMark();
        std::thread releaser([&] {
            if (c.early) {
                guard->Unlock();
                // The guard counts as unlocked even though the release failed. That keeps its
                // destructor from trying again, which would add a second "Release" line.
                EXPECT_FALSE(guard->IsLocked());
            }
            delete guard;
        });
        releaser.join();
        // The locking thread may end only after the releasing one is joined; joining locker before
        // this line would wait forever.
        released.set_value();
        locker.join();
        std::string log = testenv::LogSince(mark);
        EXPECT_EQ(1, testenv::CountOf(log, "Release")) << log;
        EXPECT_NE(std::string::npos, log.find(c.line)) << log;
    }
}

TEST(MutexGuard, NoMutexFails) {
    MutexGuard guard(nullptr, 0);
    // No mutex at all gives -1, which a caller can tell from the 258 of a timeout.
    EXPECT_EQ(-1, guard.Lock(10, __FILE__, __LINE__));
}

}  // namespace
