#pragma once

// Processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) delivered to a handler of the faulting
// thread, and the memory, module and stack queries that describe such a fault.
//
// A thread that calls SetThreadFaultHandler gets its own signal stack, and its faults call
// its handler there, inside the signal handler, on the faulting thread. The handler is meant
// to throw: the program is built with -fnon-call-exceptions and unwind tables, so the
// exception unwinds out of the faulting instruction and runs the destructors on its way.
// Faults on every other thread go to whatever handled them before the first installation
// (a sanitizer's report, or the default action, which ends the process).

#include <cstddef>
#include <cstdint>
#include <string>

struct FaultContext {
    int signal = 0;
    int signalCode = 0;  // si_code
    // The fault's code in the numbering of the report: 0xC0000005 for an access violation,
    // 0xC0000094 for an integer division by zero, and so on.
    uint32_t code = 0;
    // The address whose access faulted (SIGSEGV, SIGBUS) or the faulting instruction.
    uintptr_t faultAddress = 0;
    uintptr_t instruction = 0;
    uintptr_t stackPointer = 0;
    uintptr_t framePointer = 0;
    // An access violation caused by a write, as far as the processor reports it.
    bool writeAccess = false;
    // The interrupted machine context (ucontext_t); valid only while the handler runs.
    const void* machineContext = nullptr;
};

// The fault codes that the report's rules single out.
constexpr uint32_t kFaultAccessViolation = 0xC0000005;
constexpr uint32_t kFaultIntegerDivideByZero = 0xC0000094;

// Runs on the faulting thread inside the signal handler; normally throws. When it returns,
// the fault is passed on as on a thread without handler.
using FaultHandler = void (*)(const FaultContext& context);

// Routes the calling thread's faults to handler. Installs the process's fault signal handlers
// on the first call and gives the thread a signal stack (freed when the thread ends).
// Returns false when either cannot be set up.
bool SetThreadFaultHandler(FaultHandler handler);

// Lines naming the registers at the fault with their values.
std::string DescribeFaultRegisters(const FaultContext& context);

// Copies length bytes at address into out when all of them can be read; false (and nothing
// read) otherwise. Never faults.
bool ReadMemorySafely(uintptr_t address, void* out, size_t length);

// The module holding address: its file name, the number (from 1) of its loadable segment
// that holds the address, and the offset within that segment. False when no module holds
// the address.
bool FindModuleOfAddress(uintptr_t address, std::string& module, uint32_t& segment,
                         uintptr_t& offset);

// Calls visit for each frame of the faulting thread's call stack, from the faulting
// instruction outwards, with the frame's program counter and its frame address (the
// unwinder's canonical frame address). Only meaningful while the fault handler runs; when
// the unwinder cannot pass the fault, visits the faulting instruction alone.
using FrameVisitor = void (*)(uintptr_t pc, uintptr_t frame, void* data);
void WalkFaultStack(const FaultContext& context, FrameVisitor visit, void* data);
