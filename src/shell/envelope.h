// The page's bridge messages: "{key}{json body}", the key a fixed-length prefix checked before
// the body is parsed. Pure; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace velmora::shell {

// 128 random bits from the system's CSPRNG, as 32 lower-case hex digits.
class InvocationKey {
 public:
  static constexpr size_t kLength = 32;
  static InvocationKey generate();
  static InvocationKey from_text(std::string_view hex);  // for tests; must be kLength long
  std::string_view text() const { return text_; }

 private:
  std::string text_;
};

struct BridgeCall {
  std::string name;
  nlohmann::json args;  // an object (empty when the body gave none)
};
// Missing or wrong key, or not a string: the call gets no answer at all.
struct Unkeyed {};
// The key was right but the body is unusable: answered with this error text.
struct InvalidMessage {
  std::string message;
};
using Envelope = std::variant<BridgeCall, Unkeyed, InvalidMessage>;

// `message` is nullopt when the page posted something other than a string. Error texts never
// quote the body: it may carry secrets.
Envelope open_envelope(const InvocationKey& key, const std::optional<std::string>& message);

// The one line written to standard error for an unkeyed message.
inline constexpr std::string_view kUnkeyedLine = "velmora: ignored a bridge message without the invocation key";

// The start-up script that hands the key to the bridge primitive.
std::string key_script(const InvocationKey& key);

}  // namespace velmora::shell
