/*
 * Raises real processor faults on worker threads and checks that they arrive as a catchable
 * SException whose text holds the code, the expected sections and a named stack frame.
 * RunTranslated installs the translator on a new thread, runs the faulting work there and hands
 * the result back in an Outcome. Other tests check that a guard in the faulting scope lets go of
 * its mutex, that one thread can fault repeatedly, that code addresses resolve to a module, and
 * that a fault on a thread without the translator still ends the process.
 */
#include "weblib/sexception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "testlib/testfiles.h"
#include "weblib/mutexguard.h"

namespace {

// Kept in a volatile so that the compiler cannot see the null pointers coming.
volatile uintptr_t gZero = 0;
// Results of faulting calls go here so that they are not optimised away.
volatile int gSink = 0;

// The sanitizer's own null and division checks would report these before the processor
// faults; the faults themselves are what is under test.
__attribute__((noinline, no_sanitize_undefined)) int ReadAt(uintptr_t address) {
    // The volatile access must be carried out even when the caller drops the result, so the load
    // really reaches the processor.
    return *reinterpret_cast<volatile int*>(address);
}

__attribute__((noinline, no_sanitize_undefined)) void WriteAt(uintptr_t address) {
    *reinterpret_cast<volatile int*>(address) = 1;
}

__attribute__((noinline, no_sanitize_undefined)) int Divide(int dividend, int divisor) {
    // The function is not inlined, so the compiler cannot fold the division at the call; on x86 a
    // zero divisor then traps.
    return dividend / divisor;
}

// The fault happens in the guard's own scope, not in a callee: leaving it needs the
// exception tables that -fnon-call-exceptions gives to faulting instructions.
__attribute__((noinline, no_sanitize_undefined)) int ReadUnderLock(RHMutex* mutex,
                                                                   uintptr_t address) {
    MutexGuard guard(mutex, 0);
    // A failed lock returns without faulting, so the test sees that nothing was caught instead of
    // passing without a held mutex.
    if (guard.Lock(1000, __FILE__, __LINE__) != 0) return -1;
    return *reinterpret_cast<volatile int*>(address);
}

// Written by the worker thread and read after the join. The flags start as false, so work that
// ends without a fault shows up as not caught.
struct Outcome {
    bool installed = false;
    bool caught = false;
    std::string report;
};

// Runs work on a new thread that has installed the translator.
Outcome RunTranslated(const std::function<void()>& work) {
    Outcome outcome;
    std::thread thread([&] {
        // Installation counts for the calling thread only, so it has to happen on the thread that
        // is going to fault.
        outcome.installed = InstallStructuredExceptionTranslator();
        try {
            work();
        } catch (SException caught) {
            outcome.caught = true;
            // Copied into a string because the caught object ends with the handler.
            outcome.report = caught.GetText();
        }
    });
    thread.join();
    return outcome;
}

// The field code is the text the report must open with, and writeLine tells whether the report
// must name the address written to.
struct FaultCase {
    const char* name;
    std::function<void()> fault;
    std::string code;
    bool writeLine;
};

TEST(SException, FaultsBecomeReportsWithTheirCodes) {
    if (!kFaultTranslation) GTEST_SKIP() << "this build does not translate faults";
    // The third case reads address 64 instead of 0, which shows that translation is not tied to
    // the null address itself.
    const FaultCase cases[] = {
        {"null read", [] { ReadAt(gZero); }, "0xc0000005", false},
        {"null write", [] { WriteAt(gZero); }, "0xc0000005", true},
        {"read of an unmapped page", [] { ReadAt(gZero + 64); }, "0xc0000005", false},
        {"integer divide by zero", [] { gSink = Divide(7, static_cast<int>(gZero)); }, "0xc0000094",
         false},
    };
    // Listed in report order. The search position moves forward with each hit, so a heading that
    // comes too early counts as missing.
    const std::string headings[] = {
        "Exception IP Address 0x",
        "Context Record\n--------------\n",
        "\nCall stack:\nAddress   Frame     Logical addr  Module\n",
        "\nRaw Stack\n",
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the fault, so the log checks below see only text from this case.
        size_t mark = testenv::LogMark();
        Outcome outcome = RunTranslated(c.fault);
        ASSERT_TRUE(outcome.installed);
        ASSERT_TRUE(outcome.caught);
        const std::string& report = outcome.report;
        // With start position 0, rfind can match only at the beginning, which makes this a prefix
        // check.
        EXPECT_EQ(report.rfind("Exception Code " + c.code + "\n", 0), 0u) << report;
        size_t at = 0;
        for (const auto& heading : headings) {
            size_t found = report.find(heading, at);
            EXPECT_NE(found, std::string::npos) << heading << "\n" << report;
            if (found != std::string::npos) at = found;
        }
        EXPECT_EQ(report.find("Write Address 0x0\n") != std::string::npos, c.writeLine) << report;
        // The check above looks for address 0x0 only; this one rules out a write line with any
        // other address.
        if (!c.writeLine) {
            EXPECT_EQ(report.find("Write Address"), std::string::npos);
        }
        // the faulting frame is named with this test program as its module
        EXPECT_TRUE(std::regex_search(
            report, std::regex("Module\n[0-9A-F]{8,}  [0-9A-F]{8,}  [0-9A-F]{4}:[0-9A-F]{8,} "
                               "[^\n]*weblib_tests\n")))
            << report;
        // At least one raw stack line must show an address followed by six words of eight hex
        // digits, five from the repeated group and one after it.
        EXPECT_TRUE(std::regex_search(
            report, std::regex("0x[0-9a-f]{8,} : ([0-9a-f]{8} ){5}[0-9a-f]{8}\n")))
            << report;
        std::string log = testenv::LogSince(mark);
        EXPECT_NE(log.find("Exception Code: " + c.code + " Address 0x"), std::string::npos) << log;
        EXPECT_NE(log.find("Doing Stackwalk"), std::string::npos);
        EXPECT_NE(log.find("Exception Evaluate pFrame=0x"), std::string::npos);
        EXPECT_NE(log.find("After Stackwalk"), std::string::npos);
    }
}

TEST(SException, GuardInFaultingScopeIsReleased) {
    if (!kFaultTranslation) GTEST_SKIP() << "this build does not translate faults";
    RHMutex mutex;
    Outcome outcome = RunTranslated([&] { gSink = ReadUnderLock(&mutex, gZero); });
    ASSERT_TRUE(outcome.caught);
    bool free = false;
    // The guard's destructor must have run while the fault unwound ReadUnderLock; a lock left
    // behind would make this try from another thread fail.
    std::thread other([&] {
        free = mutex.try_lock();
        if (free) mutex.unlock();
    });
    other.join();
    EXPECT_TRUE(free);
}

TEST(SException, ThreadGoesOnAfterEachFault) {
    if (!kFaultTranslation) GTEST_SKIP() << "this build does not translate faults";
    int caught = 0;
    int finished = 0;
    std::thread thread([&] {
        // A failed ASSERT leaves only the lambda. The counters then stay at zero, and the checks
        // after the join fail as well.
        ASSERT_TRUE(InstallStructuredExceptionTranslator());
        // Rounds 0 and 2 write to null and round 1 divides by zero, so the same kind of fault
        // comes back after a different one.
        for (int round = 0; round < 3; ++round) {
            try {
                if (round == 1) {
                    gSink = Divide(1, static_cast<int>(gZero));
                } else {
                    WriteAt(gZero);
                }
            } catch (SException) {
                ++caught;
            }
            ++finished;
        }
    });
    thread.join();
    EXPECT_EQ(caught, 3);
    EXPECT_EQ(finished, 3);
}

TEST(SException, LogicalAddressOfCodeAndOfNothing) {
    char module[260];
    uint32_t section = 99;
    uintptr_t offset = 99;
    EXPECT_TRUE(GetLogicalAddress(reinterpret_cast<const void*>(&ReadAt), module, sizeof module,
                                  section, offset));
    EXPECT_NE(std::string(module).find("weblib_tests"), std::string::npos) << module;
    EXPECT_GE(section, 1u);
    // Address 16 belongs to no module. The variables still hold the first call's results, a module
    // name and a section of at least 1, so the empty and zero values checked next show that a
    // failed lookup clears its outputs.
    EXPECT_FALSE(GetLogicalAddress(reinterpret_cast<const void*>(gZero + 16), module, sizeof module,
                                   section, offset));
    EXPECT_EQ(std::string(module), "");
    EXPECT_EQ(section, 0u);
    EXPECT_EQ(offset, 0u);
}

// With AddressSanitizer the fault reaches its report, which ends the process; without it
// the default action does.
#if defined(__SANITIZE_ADDRESS__)
const char kFaultReport[] = "SEGV";
#else
const char kFaultReport[] = "";
#endif

// EXPECT_DEATH runs the block in a child process. There the translator is installed on one thread
// and the fault raised on another, so the process dies only if the installation does not carry
// over to threads started later.
TEST(SExceptionDeathTest, FaultOnThreadWithoutTranslatorEndsProcess) {
    EXPECT_DEATH(
        {
            InstallStructuredExceptionTranslator();
            std::thread plain([] { ReadAt(gZero); });
            plain.join();
        },
        kFaultReport);
}

}  // namespace
