#pragma once

// A serial port opened for a line protocol: raw, 115200 baud, 8 data bits, no parity, one
// stop bit, VMIN 0 and VTIME 1, and reads that wait at most 100 ms for a byte. The waits are
// polls on a non-blocking descriptor, so they hold even when another program changes the
// line settings.
//
// The port is taken exclusively (TIOCEXCL) while open, so a second opener is refused (except
// a process with CAP_SYS_ADMIN, which the terminal layer lets through); Close gives the
// exclusivity back and drops unsent output before it closes. Writes wait at most 100 ms plus 100 ms
// per byte for room in the output queue. While the port stays open, one thread may read and another
// write at the same time; Open, Close and moves need the object to themselves. The object is
// movable, not copyable, and closes the port when destroyed.

#include <atomic>
#include <string>

class SerialPort {
  public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens path (closing what was open) and sets the line up. Returns 0, or the errno value
    // of the step that failed; on failure nothing stays open.
    int Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Reads one byte. 1 when a byte came, 0 when none came within 100 ms, -1 on an error or
    // when the other end hung up (LastError tells which errno).
    int ReadByte(char& byte);
    // Writes the text's bytes. Returns the count written (fewer when the queue stayed full),
    // or -1 on an error.
    long Write(const std::string& text);
    // The number of bytes still waiting in the output queue, -1 on an error.
    int OutputQueued();

    int LastError() const { return lastError_.load(); }

  private:
    int fd_ = -1;
    std::atomic<int> lastError_{0};
};
