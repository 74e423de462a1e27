/*
 * Tests open_envelope, which accepts a message only when it starts with the exact 32-character key
 * and then parses the rest as a JSON call; it checks the three outcomes, that errors never echo
 * the body, that out-of-range numbers become an invalid message, and key generation.
 */
#include "shell/envelope.h"

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

// A fixed key keeps expected strings stable; generated keys are tested separately at the end.
const InvocationKey kKey = InvocationKey::from_text("0123456789abcdef0123456789abcdef");

TEST(Envelope, RightKeyGivesTheCall) {
  auto e = open_envelope(kKey, std::string(kKey.text()) + R"({"cmd":"get_app_paths","args":{"a":"丁"}})");
  auto* call = std::get_if<BridgeCall>(&e);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->name, "get_app_paths");
  EXPECT_EQ(call->args.dump(), R"({"a":"丁"})");
  // A call with no args still yields an args object.
  auto bare = open_envelope(kKey, std::string(kKey.text()) + R"({"cmd":"x"})");
  ASSERT_TRUE(std::holds_alternative<BridgeCall>(bare));
  EXPECT_TRUE(std::get<BridgeCall>(bare).args.is_object());
}

TEST(Envelope, WithoutTheKeyThereIsNoAnswer) {
  const std::string body = R"({"cmd":"send_message","args":{"apiKey":"sk-secret"}})";
  // Each case must give Unkeyed: the key prefix is absent, wrong in its last character, cut to 31
  // characters, or there is no text at all.
  const std::optional<std::string> cases[] = {
      std::nullopt,                               // not a string
      body,                                       // no key
      "0123456789abcdef0123456789abcdee" + body,  // wrong key
      std::string(kKey.text().substr(0, 31)),     // short
      "",
  };
  for (const auto& m : cases) EXPECT_TRUE(std::holds_alternative<Unkeyed>(open_envelope(kKey, m)));
  // The fixed line for unkeyed messages must not contain "sk-", the prefix of the secret in the
  // body.
  EXPECT_EQ(std::string(kUnkeyedLine).find("sk-"), std::string::npos);
}

TEST(Envelope, KeyedButUnusableBodyIsAnErrorWithoutItsText) {
  // Each body holds a secret and fails differently: a lone surrogate escape, truncated JSON, an
  // array, no cmd, and args that are not an object.
  const std::string bodies[] = {
      R"({"cmd":"x","args":{"apiKey":"sk-secret","s":"\ud800"}})",
      R"({"cmd":"x","args":{"apiKey":"sk-secret")",
      R"(["sk-secret"])",
      R"({"args":{"apiKey":"sk-secret"}})",
      R"({"cmd":"x","args":["sk-secret"]})",
  };
  for (const auto& b : bodies) {
    auto e = open_envelope(kKey, std::string(kKey.text()) + b);
    auto* bad = std::get_if<InvalidMessage>(&e);
    ASSERT_NE(bad, nullptr) << b;
    EXPECT_TRUE(bad->message.starts_with("invalid IPC message: ")) << bad->message;
    EXPECT_EQ(bad->message.find("sk-secret"), std::string::npos) << bad->message;
  }
}

// nlohmann reports a number beyond the double range with an exception of its own, apart from
// its parse errors; the page must not be able to end the shell with one.
TEST(Envelope, NumbersOutOfRangeAreAnInvalidMessage) {
  const std::string bodies[] = {
      R"({"cmd":"get_app_paths","args":{"apiKey":"sk-secret","zzz":1e400}})",
      R"({"cmd":"get_app_paths","args":{"apiKey":"sk-secret","n":[-1e999]}})",
      R"({"id":1e400,"cmd":"get_app_paths","args":{"apiKey":"sk-secret"}})",  // a key nobody reads
      R"({"cmd":"get_app_paths","args":{"apiKey":"sk-secret"},"extra":{"x":-1e999}})",
  };
  for (const auto& b : bodies) {
    auto e = open_envelope(kKey, std::string(kKey.text()) + b);
    auto* bad = std::get_if<InvalidMessage>(&e);
    ASSERT_NE(bad, nullptr) << b;
    EXPECT_EQ(bad->message, "invalid IPC message: number out of range");
  }
  // 1e308 is still inside the double range, so it is accepted as an ordinary call.
  auto next = open_envelope(kKey, std::string(kKey.text()) + R"({"cmd":"get_app_paths","args":{"n":1e308}})");
  EXPECT_TRUE(std::holds_alternative<BridgeCall>(next));
}

TEST(Envelope, GeneratedKeysAreHexAndDiffer) {
  auto a = InvocationKey::generate(), b = InvocationKey::generate();
  EXPECT_EQ(a.text().size(), 32u);
  // Keys are 32 lowercase hex characters, and two generated keys differ.
  EXPECT_EQ(a.text().find_first_not_of("0123456789abcdef"), std::string_view::npos);
  EXPECT_NE(a.text(), b.text());
  EXPECT_EQ(key_script(kKey), "window.__VELMORA_BRIDGE__.setKey(\"0123456789abcdef0123456789abcdef\");");
}

}  // namespace
}  // namespace velmora::shell
