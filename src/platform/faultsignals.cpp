#include "platform/faultsignals.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFaultSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

// Room for the report, the log and the unwinder, also in sanitizer builds.
constexpr size_t kSignalStackSize = 512 * 1024;

struct sigaction gPrevious[kFaultSignalCount];

// Plain pointer: read inside the signal handler.
thread_local FaultHandler tHandler = nullptr;

// The thread's signal stack; given back when the thread ends, restoring the stack the thread
// had before (a sanitizer may own one and free it itself later).
struct ThreadSignalStack {
    void* memory = nullptr;
    stack_t previous{};
    ~ThreadSignalStack() {
        if (memory == nullptr) return;
        tHandler = nullptr;
        stack_t current;
        if (previous.ss_sp != nullptr && !(previous.ss_flags & SS_DISABLE)) {
            current = previous;
            current.ss_flags = 0;
        } else {
            current = stack_t{};
            current.ss_flags = SS_DISABLE;
        }
        sigaltstack(&current, nullptr);
        munmap(memory, kSignalStackSize);
    }
};

thread_local ThreadSignalStack tSignalStack;

int IndexOf(int signal) {
    for (int i = 0; i < kFaultSignalCount; ++i) {
        if (kFaultSignals[i] == signal) return i;
    }
    return -1;
}

uint32_t CodeOf(int signal, int signalCode) {
    switch (signal) {
        case SIGSEGV:
            return kFaultAccessViolation;
        case SIGBUS:
            return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV:
                    return kFaultIntegerDivideByZero;
                case FPE_INTOVF:
                    return 0xC0000095;
                case FPE_FLTDIV:
                    return 0xC000008E;
                case FPE_FLTOVF:
                    return 0xC0000091;
                case FPE_FLTUND:
                    return 0xC0000093;
                case FPE_FLTRES:
                    return 0xC000008F;
                case FPE_FLTSUB:
                    return 0xC000008C;
                default:
                    return 0xC0000090;
            }
        case SIGILL:
            return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? 0xC0000096 : 0xC000001D;
        default:
            return 0;
    }
}

FaultContext MakeContext(int signal, const siginfo_t* info, const void* uc) {
    FaultContext context;
    context.signal = signal;
    context.signalCode = info->si_code;
    context.code = CodeOf(signal, info->si_code);
    context.faultAddress = reinterpret_cast<uintptr_t>(info->si_addr);
    context.machineContext = uc;
    const auto* ucontext = static_cast<const ucontext_t*>(uc);
#if defined(__x86_64__)
    const greg_t* regs = ucontext->uc_mcontext.gregs;
    context.instruction = static_cast<uintptr_t>(regs[REG_RIP]);
    context.stackPointer = static_cast<uintptr_t>(regs[REG_RSP]);
    context.framePointer = static_cast<uintptr_t>(regs[REG_RBP]);
    // A page fault (trap 14) reports a write in bit 1 of its error code.
    context.writeAccess = signal == SIGSEGV && regs[REG_TRAPNO] == 14 && (regs[REG_ERR] & 2);
#elif defined(__aarch64__)
    context.instruction = static_cast<uintptr_t>(ucontext->uc_mcontext.pc);
    context.stackPointer = static_cast<uintptr_t>(ucontext->uc_mcontext.sp);
    context.framePointer = static_cast<uintptr_t>(ucontext->uc_mcontext.regs[29]);
    // The write flag stays unknown (false) here.
#else
    (void)ucontext;
#endif
    return context;
}

// Hands the fault on as if this program had no handler for it.
void PassOn(int signal, siginfo_t* info, void* uc) {
    int index = IndexOf(signal);
    const struct sigaction& previous = gPrevious[index];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, uc);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
        previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    // Default action: returning re-runs the faulting instruction, which now ends the
    // process; a signal sent by another process is raised again instead.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    if (info->si_code <= 0) raise(signal);
}

// Set while the thread's handler runs: a fault inside the handler itself is not handed back
// to it (that would recurse until the signal stack overflows) but passed on.
thread_local bool tInHandler = false;

struct HandlerRunning {
    HandlerRunning() { tInHandler = true; }
    ~HandlerRunning() { tInHandler = false; }  // also when the handler throws
};

void OnFault(int signal, siginfo_t* info, void* uc) {
    FaultHandler handler = tHandler;
    if (handler != nullptr && !tInHandler && info->si_code > 0) {
        HandlerRunning running;
        FaultContext context = MakeContext(signal, info, uc);
        // The handler leaves by an exception, not through sigreturn: the signal must not
        // stay blocked for the rest of the thread's life.
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, signal);
        pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
        handler(context);
    }
    PassOn(signal, info, uc);
}

bool InstallProcessHandlers() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        installed = true;
        for (int i = 0; i < kFaultSignalCount; ++i) {
            if (sigaction(kFaultSignals[i], &action, &gPrevious[i]) != 0) installed = false;
        }
    });
    return installed;
}

bool GiveThreadSignalStack() {
    if (tSignalStack.memory != nullptr) return true;
    void* memory = mmap(nullptr, kSignalStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return false;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kSignalStackSize;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, &tSignalStack.previous) != 0) {
        munmap(memory, kSignalStackSize);
        return false;
    }
    tSignalStack.memory = memory;
    return true;
}

struct WalkState {
    const FaultContext* context;
    FrameVisitor visit;
    void* data;
    bool started = false;
    int frames = 0;
};

constexpr int kMaxFrames = 256;

_Unwind_Reason_Code VisitUnwoundFrame(struct _Unwind_Context* unwind, void* argument) {
    auto* state = static_cast<WalkState*>(argument);
    int beforeInstruction = 0;
    uintptr_t pc = _Unwind_GetIPInfo(unwind, &beforeInstruction);
    if (!state->started) {
        // The first frame interrupted by a signal at the faulting instruction is where the
        // faulting code's own stack begins; the frames before it are the handler's.
        if (!beforeInstruction || pc != state->context->instruction) return _URC_NO_REASON;
        state->started = true;
    }
    if (pc == 0) return _URC_END_OF_STACK;  // the outermost frame has no caller
    state->visit(pc, _Unwind_GetCFA(unwind), state->data);
    return ++state->frames < kMaxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

struct ModuleSearch {
    uintptr_t address;
    uint32_t segment = 0;
    uintptr_t offset = 0;
};

int FindSegment(struct dl_phdr_info* info, size_t, void* argument) {
    auto* search = static_cast<ModuleSearch*>(argument);
    uint32_t loadable = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        ++loadable;
        uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (search->address >= start && search->address < start + header.p_memsz) {
            search->segment = loadable;
            search->offset = search->address - start;
            return 1;
        }
    }
    return 0;
}

}  // namespace

bool SetThreadFaultHandler(FaultHandler handler) {
    if (!InstallProcessHandlers() || !GiveThreadSignalStack()) return false;
    tHandler = handler;
    return true;
}

std::string DescribeFaultRegisters(const FaultContext& context) {
    char text[1024];
    const auto* ucontext = static_cast<const ucontext_t*>(context.machineContext);
    if (ucontext == nullptr) return std::string();
#if defined(__x86_64__)
    const greg_t* r = ucontext->uc_mcontext.gregs;
    auto u = [r](int index) { return static_cast<unsigned long long>(r[index]); };
    // REG_CSGSFS packs the segment selectors cs, gs, fs (and ss) in 16-bit fields.
    unsigned long long selectors = u(REG_CSGSFS);
    snprintf(text, sizeof text,
             "RAX = %16.16llx RBX = %16.16llx RCX = %16.16llx RDX = %16.16llx\n"
             "RSI = %16.16llx RDI = %16.16llx RIP = %16.16llx RSP = %16.16llx\n"
             "RBP = %16.16llx EFL = %8.8llx CS = %4.4llx SS = %4.4llx FS = %4.4llx "
             "GS = %4.4llx\n"
             "R8 = %16.16llx R9 = %16.16llx R10 = %16.16llx R11 = %16.16llx\n"
             "R12 = %16.16llx R13 = %16.16llx R14 = %16.16llx R15 = %16.16llx\n",
             u(REG_RAX), u(REG_RBX), u(REG_RCX), u(REG_RDX), u(REG_RSI), u(REG_RDI), u(REG_RIP),
             u(REG_RSP), u(REG_RBP), u(REG_EFL), selectors & 0xffff, (selectors >> 48) & 0xffff,
             (selectors >> 32) & 0xffff, (selectors >> 16) & 0xffff, u(REG_R8), u(REG_R9),
             u(REG_R10), u(REG_R11), u(REG_R12), u(REG_R13), u(REG_R14), u(REG_R15));
    return text;
#elif defined(__aarch64__)
    std::string lines;
    const auto& m = ucontext->uc_mcontext;
    for (int i = 0; i < 31; ++i) {
        snprintf(text, sizeof text, "X%d = %16.16llx%s", i,
                 static_cast<unsigned long long>(m.regs[i]), (i % 4 == 3) ? "\n" : " ");
        lines += text;
    }
    snprintf(text, sizeof text, "SP = %16.16llx PC = %16.16llx PSTATE = %16.16llx\n",
             static_cast<unsigned long long>(m.sp), static_cast<unsigned long long>(m.pc),
             static_cast<unsigned long long>(m.pstate));
    return lines + text;
#else
    snprintf(text, sizeof text, "PC = %16.16llx SP = %16.16llx\n",
             static_cast<unsigned long long>(context.instruction),
             static_cast<unsigned long long>(context.stackPointer));
    return text;
#endif
}

// The kernel copies the bytes into a pipe and reports an unreadable address as an error
// instead of a fault. The raw system call keeps sanitizers from checking memory (the stack
// around a fault holds their poisoned guard zones on purpose).
bool ReadMemorySafely(uintptr_t address, void* out, size_t length) {
    if (length == 0) return true;
    if (length > 4096 || address + length < address) return false;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    bool read = false;
    long written = syscall(SYS_write, pipeEnds[1], reinterpret_cast<const void*>(address), length);
    if (written == static_cast<long>(length)) {
        read = syscall(SYS_read, pipeEnds[0], out, length) == static_cast<long>(length);
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return read;
}

bool FindModuleOfAddress(uintptr_t address, std::string& module, uint32_t& segment,
                         uintptr_t& offset) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    module = info.dli_fname;
    ModuleSearch search{address};
    if (dl_iterate_phdr(FindSegment, &search) == 0) return false;
    segment = search.segment;
    offset = search.offset;
    return true;
}

void WalkFaultStack(const FaultContext& context, FrameVisitor visit, void* data) {
    WalkState state{&context, visit, data};
    _Unwind_Backtrace(VisitUnwoundFrame, &state);
    if (!state.started) visit(context.instruction, context.stackPointer, data);
}
