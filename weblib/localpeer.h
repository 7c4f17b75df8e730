#pragma once

// Requests that change this machine's own state (the job pages' updates, the quiz re-send)
// come from this machine itself, and the status page shows its sessions to this machine only;
// this tells whether a request's peer is this machine. Only the
// loopback address the machine's own clients use counts, so another local address
// (127.0.0.2) stands for a foreign peer in tests. Any thread.

#include <string>

bool IsLocalPeer(const std::string& address);
