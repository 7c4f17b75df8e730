/*
 * Times Wait against the steady clock, once with no signal and once with a signal from a second
 * thread, then checks that no signal is left over.
 */
#include "platform/wakeevent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(WakeEvent, WaitEndsAtTheTimeLimitWithoutSignal) {
    WakeEvent event;
    ASSERT_TRUE(event.IsValid());
    auto start = Clock::now();
    EXPECT_FALSE(event.Wait(100));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));
}

TEST(WakeEvent, SignalFromAnotherThreadEndsTheWaitAndResets) {
    WakeEvent event;
    std::thread signaller([&event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        event.Signal();
    });
    auto start = Clock::now();
    EXPECT_TRUE(event.Wait(10000));
    // Five seconds lies between the 50 ms signal and the 10 s limit, so the signal must have ended
    // the wait.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    signaller.join();
    EXPECT_FALSE(event.Wait(0)) << "the event resets itself";
    event.Signal();
    event.Signal();
    event.Clear();
    EXPECT_FALSE(event.Wait(0));
}

}  // namespace
