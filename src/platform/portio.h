#pragma once

// Byte transfers to and from processor I/O ports, behind an interface a test can replace.
//
// Port access is a right of the calling thread on Linux: each thread that transfers bytes
// first asks for its ports with Grant. The system implementation uses ioperm for ports below
// 0x400 and iopl above; a process without the right (CAP_SYS_RAWIO) is refused with EPERM.
// A transfer to a port the calling thread was not granted does nothing and reads 0xFF, so a
// refused grant can never fault the process.

#include <cstdint>

class PortIo {
  public:
    virtual ~PortIo() = default;
    // Makes count ports from first usable by the calling thread. Returns 0, or the errno
    // value of the refusal.
    virtual int Grant(uint16_t first, int count) = 0;
    virtual void Write(uint16_t port, uint8_t value) = 0;
    virtual uint8_t Read(uint16_t port) = 0;
};

// The processor's port instructions (x86 only; elsewhere every grant fails with ENOSYS).
// One shared object; safe on any thread.
PortIo& SystemPortIo();
