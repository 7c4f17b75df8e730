/*
 * Lets a thread use processor I/O ports once the kernel has granted them to it. Grant asks the
 * kernel and notes the result in thread-local fields; Write and Read check that note before each
 * port instruction, because an instruction without the right would fault. A thread must therefore
 * call Grant itself, even though all threads share one object.
 */
#include "platform/portio.h"

#include <cerrno>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define RH_HAVE_PORT_IO 1
#endif

namespace {

// ioperm covers the ports below this; higher ports need the I/O privilege level.
constexpr int kIopermLimit = 0x400;

class SystemPorts : public PortIo {
  public:
    int Grant(uint16_t first, int count) override {
#ifdef RH_HAVE_PORT_IO
        if (count <= 0) return EINVAL;
        int last = first + count - 1;
        if (last > 0xFFFF) return EINVAL;
        // The noted range has no gaps, so testing both ends covers the ports between.
        if (IsGranted(first) && IsGranted(static_cast<uint16_t>(last))) return 0;
        // 0x3F8 with count 8 ends at 0x3FF and uses ioperm; count 9 ends at 0x400 and needs iopl.
        int result = last < kIopermLimit ? ioperm(first, count, 1) : iopl(3);
        if (result != 0) return errno;
        if (last >= kIopermLimit) {
            everything_ = true;
        } else {
            first_ = first;
            last_ = last;
        }
        return 0;
#else
        return ENOSYS;
#endif
    }

    void Write(uint16_t port, uint8_t value) override {
#ifdef RH_HAVE_PORT_IO
        if (IsGranted(port)) outb(value, port);
#endif
    }

    uint8_t Read(uint16_t port) override {
#ifdef RH_HAVE_PORT_IO
        if (IsGranted(port)) return inb(port);
#endif
        return 0xFF;
    }

  private:
    static bool IsGranted(uint16_t port) {
        return everything_ || (first_ >= 0 && port >= first_ && port <= last_);
    }

    // The calling thread's grant: the last ioperm range, or every port after iopl.
    static thread_local int first_;
    static thread_local int last_;
    static thread_local bool everything_;
};

// -1 means no range yet, as 0 is a valid port.
thread_local int SystemPorts::first_ = -1;
thread_local int SystemPorts::last_ = -1;
thread_local bool SystemPorts::everything_ = false;

}  // namespace

PortIo& SystemPortIo() {
    static SystemPorts ports;
    return ports;
}
