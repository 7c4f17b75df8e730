#pragma once

// Processor faults of the worker threads turned into an exception with a text report.
//
// The web server thread and the job thread call InstallStructuredExceptionTranslator at
// their start. From then on an access violation, an integer division by zero or another
// processor fault on that thread throws an SException out of the faulting code (destructors
// of the scopes it leaves run, so MutexGuards release their mutexes); the thread catches it
// around each unit of work, logs GetText() and goes on. A fault on a thread without the
// translator is not translated and ends the process. So does a fault inside a noexcept
// function (destructors among them), or a second fault while a report is being built: the
// exception cannot leave those.
//
// The report, line by line:
//   "Exception Code 0x<code>"                (0xc0000005 access violation,
//                                              0xc0000094 integer divide by zero, ...)
//   "Exception IP Address 0x<instruction>"
//   "Write Address 0x<address>"              (only for an access violation by a write)
//   "Context Record", "--------------"
//   the registers at the fault
//   "", "Call stack:", "Address   Frame     Logical addr  Module", one line per frame
//   "", "Raw Stack", rows of six 32-bit words from 512 bytes below the stack pointer
//
// Thread safety: the translator runs on the faulting thread and keeps no state.

#include <cstddef>
#include <cstdint>
#include <string>

struct FaultContext;

class SException {
  public:
    explicit SException(std::string text);
    std::string GetText() const { return text_; }

  private:
    std::string text_;
};

// Whether this build translates faults. The thread-sanitizer build (RH_NO_FAULT_TRANSLATION)
// does not: its runtime cannot follow an exception thrown out of a signal handler, so there a
// fault ends the process like on a thread without the translator.
#ifdef RH_NO_FAULT_TRANSLATION
inline constexpr bool kFaultTranslation = false;
#else
inline constexpr bool kFaultTranslation = true;
#endif

// Makes processor faults of the calling thread throw SException. Returns false (and logs
// CRITICAL) when the thread's signal stack or the fault handlers cannot be set up. Without
// kFaultTranslation it installs nothing and returns true.
bool InstallStructuredExceptionTranslator();

// The translator: logs the fault, builds the report and throws an SException holding it.
// Runs inside the fault's signal handler; never returns.
[[noreturn]] void TranslateStructuredException(uint32_t code, const FaultContext& context);

// The call-stack part of the report for the fault being handled.
std::string WalkStack(const FaultContext& context);

// The module holding address: its file name (cut to fit nameSize bytes with its NUL), the
// number (from 1) of its loadable segment holding the address and the offset within it.
// False, with an empty name and zeros, when no module holds the address.
bool GetLogicalAddress(const void* address, char* moduleName, size_t nameSize, uint32_t& section,
                       uintptr_t& offset);
