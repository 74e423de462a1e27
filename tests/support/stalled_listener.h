// A TCP listener on 127.0.0.1 that never completes what a client starts, for tests of the limit on
// connecting. It never accepts, reads or writes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/loopback.h"

namespace velmora::testing {

// What libcurl's texts for a connect time-out hold ("SSL connection timeout", "Connection timed out
// after 200 milliseconds", "… Timeout was reached"; which one depends on where it noticed).
inline constexpr const char* kTimeoutWords = "[Tt]imeout|timed out";

class StalledListener {
 public:
  enum class Stall {
    // The kernel completes TCP on the listener's behalf; nothing is ever sent back, so a TLS
    // handshake (or an HTTP head) never comes.
    kAfterTcp,
    // The one-place accept queue is taken by a connection of its own: a client's SYN is dropped
    // and TCP never completes.
    kDuringTcp,
  };

  explicit StalledListener(Stall stall) {
    LoopbackSocket s = bind_loopback(stall == Stall::kDuringTcp ? 0 : 16);
    if (s.fd < 0) ADD_FAILURE() << "no loopback listener";
    listener_ = s.fd;
    port_ = s.port;
    sockaddr_in& addr = s.addr;
    if (stall == Stall::kDuringTcp) {
      filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
      if (::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "no filler";
    }
  }
  ~StalledListener() {
    if (filler_ >= 0) ::close(filler_);
    ::close(listener_);
  }
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  // "{scheme}://127.0.0.1:{port}"
  std::string url(const std::string& scheme) const { return scheme + "://127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

}  // namespace velmora::testing
