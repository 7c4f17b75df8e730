/*
 * Turns a processor fault into an SException whose text describes it. The handler installed for a
 * thread is HandleFault, which passes the context to TranslateStructuredException; that function
 * collects the registers, the call stack from WalkStack and the memory dump from RawStack into one
 * string and throws it. WalkStack has AppendFrame called for the frames, and AppendFrame names the
 * code's module through GetLogicalAddress.
 */
#include "weblib/sexception.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/faultsignals.h"
#include "weblib/logger.h"

namespace {

constexpr size_t kModuleNameSize = 260;
constexpr uintptr_t kRawStackBelow = 512;
constexpr uintptr_t kRawStackSpan = 1024;
constexpr uintptr_t kRawStackRow = 24;

void HandleFault(const FaultContext& context) {
    TranslateStructuredException(context.code, context);
}

std::string BadReadLine(uintptr_t address) {
    char line[64];
    snprintf(line, sizeof line, "Bad Read Ptr 0x%08lX\n", static_cast<unsigned long>(address));
    return line;
}

// Callback for WalkFaultStack: data is the std::string that WalkStack passed in, and one line is
// added to it.
void AppendFrame(uintptr_t pc, uintptr_t frame, void* data) {
    auto* text = static_cast<std::string*>(data);
    LogCritical("Exception Evaluate pFrame=0x%08lx pc=0x%08lx", static_cast<unsigned long>(frame),
                static_cast<unsigned long>(pc));
    char module[kModuleNameSize] = "";
    uint32_t section = 0;
    uintptr_t offset = 0;
    // The result can be ignored, because a failed lookup leaves an empty name and zeros, which
    // print as "0000:00000000".
    GetLogicalAddress(reinterpret_cast<const void*>(pc), module, sizeof module, section, offset);
    char line[512];
    snprintf(line, sizeof line, "%08lX  %08lX  %04X:%08lX %s\n", static_cast<unsigned long>(pc),
             static_cast<unsigned long>(frame), section, static_cast<unsigned long>(offset),
             module);
    *text += line;
}

std::string RawStack(uintptr_t stackPointer) {
    std::string text;
    uintptr_t start = stackPointer - kRawStackBelow;
    // Rows start at offsets 0, 24 and so on up to 1008, which makes 43 rows or 1032 bytes: from
    // 512 bytes below the stack pointer to 520 above it.
    for (uintptr_t row = 0; row < kRawStackSpan; row += kRawStackRow) {
        uintptr_t address = start + row;
        uint32_t words[kRawStackRow / sizeof(uint32_t)];
        // The stack may end inside the dumped range, so memory is read through a call that reports
        // failure. The first unreadable row ends the dump with a line of its own.
        if (!ReadMemorySafely(address, words, sizeof words)) {
            text += BadReadLine(address);
            break;
        }
        char line[128];
        snprintf(line, sizeof line, "0x%8.8lx : %8.8x %8.8x %8.8x %8.8x %8.8x %8.8x\n",
                 static_cast<unsigned long>(address), words[0], words[1], words[2], words[3],
                 words[4], words[5]);
        text += line;
    }
    return text;
}

}  // namespace

SException::SException(std::string text) : text_(std::move(text)) {}

bool InstallStructuredExceptionTranslator() {
    // A build without translation reports success, so callers need not tell the two builds apart.
    if (!kFaultTranslation) return true;
    if (SetThreadFaultHandler(HandleFault)) return true;
    LogCritical("Unable to install the fault translator for this thread");
    return false;
}

void TranslateStructuredException(uint32_t code, const FaultContext& context) {
    LogCritical("Exception Code: 0x%8.8x Address 0x%8.8lx", code,
                static_cast<unsigned long>(context.instruction));
    char line[128];
    snprintf(line, sizeof line, "Exception Code 0x%x\nException IP Address 0x%8.8lx\n", code,
             static_cast<unsigned long>(context.instruction));
    std::string report = line;
    // faultAddress is reported for writes alone; for other faults the report goes straight on to
    // the registers.
    if (code == kFaultAccessViolation && context.writeAccess) {
        snprintf(line, sizeof line, "Write Address 0x%lx\n",
                 static_cast<unsigned long>(context.faultAddress));
        report += line;
    }
    report += "Context Record\n--------------\n";
    report += DescribeFaultRegisters(context);
    LogCritical("Doing Stackwalk");
    report += WalkStack(context);
    LogCritical("After Stackwalk");
    report += "\nRaw Stack\n";
    report += RawStack(context.stackPointer);
    throw SException(std::move(report));
}

std::string WalkStack(const FaultContext& context) {
    std::string text = "\nCall stack:\nAddress   Frame     Logical addr  Module\n";
    WalkFaultStack(context, AppendFrame, &text);
    return text;
}

bool GetLogicalAddress(const void* address, char* moduleName, size_t nameSize, uint32_t& section,
                       uintptr_t& offset) {
    // Outputs are cleared before the lookup so that a failed one leaves defined values. A null
    // moduleName or a size of 0 skips the name and still yields section and offset.
    section = 0;
    offset = 0;
    if (moduleName != nullptr && nameSize > 0) moduleName[0] = '\0';
    std::string module;
    if (!FindModuleOfAddress(reinterpret_cast<uintptr_t>(address), module, section, offset)) {
        return false;
    }
    if (moduleName != nullptr && nameSize > 0) snprintf(moduleName, nameSize, "%s", module.c_str());
    return true;
}
