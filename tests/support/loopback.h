// Sockets on 127.0.0.1 for tests that need a port of their own: one that listens, or one that
// refuses every connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::testing {

// A TCP socket bound to 127.0.0.1 on a port the kernel chose, listening with `backlog` (none when
// `backlog` is negative). `fd` is -1 when any step failed; the caller owns and closes it.
struct LoopbackSocket {
  int fd = -1;
  int port = 0;
  sockaddr_in addr{};
};

inline LoopbackSocket bind_loopback(int backlog, int flags = 0) {
  LoopbackSocket s;
  s.fd = ::socket(AF_INET, SOCK_STREAM | flags, 0);
  s.addr.sin_family = AF_INET;
  s.addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof s.addr;
  const bool ok = s.fd >= 0 && ::bind(s.fd, reinterpret_cast<sockaddr*>(&s.addr), sizeof s.addr) == 0 &&
                  ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&s.addr), &len) == 0 &&
                  (backlog < 0 || ::listen(s.fd, backlog) == 0);
  if (!ok) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
  }
  s.port = ntohs(s.addr.sin_port);
  return s;
}

// A loopback port that refuses connections: bound once and let go, never listening. 0 when no
// port could be bound.
inline int refusing_port() {
  const LoopbackSocket s = bind_loopback(-1);
  if (s.fd < 0) return 0;
  ::close(s.fd);
  return s.port;
}

}  // namespace velmora::testing
