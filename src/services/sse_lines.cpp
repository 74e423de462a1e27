#include "services/sse_lines.h"

#include <cstring>
#include <utility>

#include "services/utf8_lossy.h"

namespace velmora::services {
namespace {

// Length of the Unicode White_Space character at the start of `s`, or 0. Works on raw bytes: a
// white-space character is one well-formed sequence, and the lossy decoder never merges its lead
// byte into a preceding ill-formed subsequence, so trimming bytes equals trimming decoded text.
std::size_t leading_space(std::string_view s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
  if (b0 == 0xC2 && s.size() >= 2) {
    const auto b1 = static_cast<unsigned char>(s[1]);
    return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
  }
  if (s.size() < 3 || b0 < 0xE1 || b0 > 0xE3) return 0;
  const auto b1 = static_cast<unsigned char>(s[1]);
  const auto b2 = static_cast<unsigned char>(s[2]);
  if (b0 == 0xE1) return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;  // U+1680
  if (b0 == 0xE3) return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;  // U+3000
  if (b1 == 0x80) {
    // U+2000–U+200A, U+2028, U+2029, U+202F
    return ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) ? 3 : 0;
  }
  return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;  // U+205F
}

// Length of the Unicode White_Space character at the end of `s`, or 0.
std::size_t trailing_space(std::string_view s) {
  if (s.empty()) return 0;
  const auto last = static_cast<unsigned char>(s.back());
  if (last < 0x80) return ((last >= 0x09 && last <= 0x0D) || last == 0x20) ? 1 : 0;
  if (s.size() >= 2 && leading_space(s.substr(s.size() - 2)) == 2) return 2;
  if (s.size() >= 3 && leading_space(s.substr(s.size() - 3)) == 3) return 3;
  return 0;
}

constexpr std::string_view kDataPrefix = "data: ";
constexpr std::string_view kDone = "[DONE]";

}  // namespace

SseLineReader::SseLineReader(DataLineHook on_data_line) : on_data_line_(std::move(on_data_line)) {}

void SseLineReader::feed(std::string_view chunk) {
  if (ended_ || chunk.empty()) return;
  const char* lf = static_cast<const char*>(std::memchr(chunk.data(), '\n', chunk.size()));
  if (lf == nullptr) {
    pending_.append(chunk);
    return;
  }
  std::size_t pos = static_cast<std::size_t>(lf - chunk.data());
  if (!pending_.empty()) {
    // Finish the line the earlier chunks started; only this one is ever copied.
    pending_.append(chunk.substr(0, pos));
    take_line(pending_);
    pending_.clear();
  } else {
    take_line(chunk.substr(0, pos));
  }
  // Lines wholly inside this chunk are read in place.
  for (;;) {
    const std::size_t start = pos + 1;
    lf = static_cast<const char*>(std::memchr(chunk.data() + start, '\n', chunk.size() - start));
    if (lf == nullptr) {
      pending_.append(chunk.substr(start));
      return;
    }
    pos = static_cast<std::size_t>(lf - chunk.data());
    take_line(chunk.substr(start, pos - start));
  }
}

void SseLineReader::finish() {
  ended_ = true;
  pending_.clear();
}

void SseLineReader::stop() {
  ended_ = true;
  pending_.clear();
}

void SseLineReader::take_line(std::string_view line) {
  while (std::size_t n = leading_space(line)) line.remove_prefix(n);
  if (!line.starts_with("data:")) return;  // cheap exit for every other line
  while (std::size_t n = trailing_space(line)) line.remove_suffix(n);
  if (!line.starts_with(kDataPrefix)) return;
  std::string_view payload = line.substr(kDataPrefix.size());
  if (payload == kDone) return;
  if (is_valid_utf8(payload)) {
    on_data_line_(payload);
    return;
  }
  decoded_.clear();
  append_utf8_lossy(decoded_, payload);
  on_data_line_(decoded_);
}

}  // namespace velmora::services
