/*
 * Creates the per-run invocation key and checks incoming bridge messages against it. generate
 * hex-encodes 16 bytes from getrandom, and key_script hands that text to the page. open_envelope
 * compares a message's prefix with the key, then parses the rest as JSON into a BridgeCall or an
 * InvalidMessage.
 */
#include "shell/envelope.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include <fmt/format.h>

#include "json/foreign_text.h"

namespace velmora::shell {

InvocationKey InvocationKey::generate() {
  std::array<unsigned char, 16> bits{};
  size_t got = 0;
  // getrandom may fill fewer bytes than asked or be interrupted, so this loops until all 16 are
  // filled, retrying on EINTR and throwing on any other error.
  while (got < bits.size()) {
    const ssize_t n = getrandom(bits.data() + got, bits.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("getrandom failed");
    got += static_cast<size_t>(n);
  }
  InvocationKey k;
  // Two lower-case hex digits per byte, so 16 bytes give the 32 characters that kLength requires.
  for (unsigned char b : bits) k.text_ += fmt::format("{:02x}", b);
  return k;
}

InvocationKey InvocationKey::from_text(std::string_view hex) {
  if (hex.size() != kLength) throw std::invalid_argument("invocation key must be 32 characters");
  InvocationKey k;
  k.text_ = hex;
  return k;
}

Envelope open_envelope(const InvocationKey& key, const std::optional<std::string>& message) {
  // A message shorter than kLength cannot carry the key; past this check the comparison loop reads
  // only in range.
  if (!message || message->size() < InvocationKey::kLength) return Unkeyed{};
  // Constant time over the key's length.
  unsigned char diff = 0;
  for (size_t i = 0; i < InvocationKey::kLength; ++i) diff |= static_cast<unsigned char>((*message)[i] ^ key.text()[i]);
  if (diff != 0) return Unkeyed{};

  const std::string_view body = std::string_view(*message).substr(InvocationKey::kLength);
  auto read = json::parse_foreign_text(body);
  if (!read) return InvalidMessage{fmt::format("invalid IPC message: {}", read.error())};
  nlohmann::json& parsed = *read;
  if (!parsed.is_object()) return InvalidMessage{"invalid IPC message: not an object"};
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return InvalidMessage{"invalid IPC message: missing command name"};
  BridgeCall call{cmd->get<std::string>(), nlohmann::json::object()};
  // A missing or null args becomes an empty object, so handlers always receive an object; any
  // other non-object is rejected.
  if (auto args = parsed.find("args"); args != parsed.end() && !args->is_null()) {
    if (!args->is_object()) return InvalidMessage{"invalid IPC message: arguments are not an object"};
    call.args = std::move(*args);
  }
  return call;
}

std::string key_script(const InvocationKey& key) {
  return fmt::format("window.__VELMORA_BRIDGE__.setKey(\"{}\");", key.text());
}

}  // namespace velmora::shell
