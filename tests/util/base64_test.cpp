/*
 * Checks base64 encode and decode: known vectors in both directions, round trips over every byte
 * value at lengths up to 64, and the exact reason text decode gives for each refusal. Decode
 * returns an expected-style value whose error() is that reason, so each refusal case pins both the
 * rejection and its wording. The refusal table runs in the order decode judges faults when one
 * text holds several, so a change in that order shows up as a changed reason.
 */
#include "util/base64.h"

#include <string>

#include <gtest/gtest.h>

namespace velmora::util::base64 {
namespace {

TEST(Base64, Rfc4648VectorsBothWays) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode(bytes), text);
    auto back = decode(text);
    ASSERT_TRUE(back.has_value()) << text << ": " << back.error();
    EXPECT_EQ(*back, bytes);
  }
}

TEST(Base64, EveryByteAndLengthRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (std::size_t len = 0; len <= 64; ++len) {
    // Windows of the 256-byte string start every 37 bytes while start + len stays within 256, so
    // each length is tried at several offsets; at len 64 the starts are 0, 37, …, 185.
    for (std::size_t start = 0; start + len <= all.size(); start += 37) {
      std::string bytes = all.substr(start, len);
      std::string text = encode(bytes);
      // Output is four symbols per started group of three bytes, padding included: len 4 gives (4
      // + 2) / 3 * 4 = 8.
      EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
      auto back = decode(text);
      ASSERT_TRUE(back.has_value()) << back.error();
      EXPECT_EQ(*back, bytes);
    }
  }
}

// The number in a reason is the ASCII code of the offending byte (58 is ':', 33 is '!', 61 is
// '='), and the offset counts from the start of the whole text. In "QR==" the one decoded byte
// takes only the top two of R's six bits, and R's low bits are not zero, so it is refused.
TEST(Base64, RefusalsInPrecedenceOrder) {
  const std::pair<std::string, std::string> cases[] = {
      // a lone trailing byte is judged first, even before an earlier bad group
      {"QU:DQ!", "Invalid symbol 58, offset 2."},
      {"QUJD!", "Invalid symbol 33, offset 4."},
      {"Q:JDQ!", "Invalid symbol 58, offset 1."},  // len 6: no lone trailing byte
      {"QU:D!!!!!", "Invalid symbol 33, offset 8."},
      // non-terminal groups, "=" included
      {"QQ==QQ==", "Invalid symbol 61, offset 2."},
      {"data:image/png;base64,iVBORw0KGgo=", "Invalid symbol 58, offset 4."},
      {"QUJD\nQUJD", "Invalid symbol 10, offset 4."},
      {" QUJD", "Invalid symbol 32, offset 0."},
      {"QUJD-_==", "Invalid symbol 45, offset 4."},
      // terminal group
      {"=QQ=", "Invalid symbol 61, offset 0."},
      {"Q===", "Invalid symbol 61, offset 1."},
      {"QQ=Q", "Invalid symbol 61, offset 2."},
      {"QUJDQQ=a", "Invalid symbol 61, offset 6."},
      {"QUJDQ!==", "Invalid symbol 33, offset 5."},
      {"QUJD=", "Invalid symbol 61, offset 4."},
      // length, padding, unused bits
      {"QUJDQ", "Invalid input length: 5"},
      {"Q", "Invalid input length: 1"},
      {"QQ", "Invalid padding"},
      {"QQ=", "Invalid padding"},
      {"QUJDQUI", "Invalid padding"},
      {"QR==", "Invalid last symbol 82, offset 1."},
      {"QUJ=", "Invalid last symbol 74, offset 2."},
      {"QUJDQR==", "Invalid last symbol 82, offset 5."},
  };
  for (const auto& [text, reason] : cases) {
    auto r = decode(text);
    ASSERT_FALSE(r.has_value()) << "accepted: " << text;
    EXPECT_EQ(r.error(), reason) << text;
  }
}

TEST(Base64, PlantedByteInLargeTextNamesItsOffset) {
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
  bytes.resize(bytes.size() - 1);  // leave a padded terminal group
  const std::string text = encode(bytes);
  ASSERT_EQ(decode(text).value(), bytes);
  const std::size_t n = text.size();
  // The first symbol, one deep inside, and the second symbol of each of the last two groups; '*'
  // is ASCII 42, and the reason must give its absolute offset even in a text of over a million
  // symbols.
  for (std::size_t at : {std::size_t{0}, std::size_t{12345}, n - 8 + 1, n - 4 + 1}) {
    std::string bad = text;
    bad[at] = '*';
    auto r = decode(bad);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Invalid symbol 42, offset " + std::to_string(at) + ".");
  }
}

}  // namespace
}  // namespace velmora::util::base64
