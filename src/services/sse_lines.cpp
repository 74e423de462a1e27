/*
 * Splits a byte stream into LF-ended lines and hands each data or error line's text to a hook.
 * feed() scans only the new bytes and reads whole lines in place, carrying at most one unfinished
 * line across calls in pending_. take_line() filters each line by its prefix, and deliver()
 * repairs invalid UTF-8 into the decoded_ scratch before calling the hook. finish() and stop()
 * both set ended_ and drop pending bytes, after which feed() returns at once.
 */
#include "services/sse_lines.h"

#include <cstring>
#include <utility>

#include "services/utf8_lossy.h"
#include "util/unicode_space.h"

namespace velmora::services {
namespace {

constexpr std::string_view kDataPrefix = "data: ";
constexpr std::string_view kErrorField = "error:";
constexpr std::string_view kDone = "[DONE]";

}  // namespace

SseLineReader::SseLineReader(DataLineHook on_data_line, ErrorLineHook on_error_line)
    : on_data_line_(std::move(on_data_line)), on_error_line_(std::move(on_error_line)) {}

void SseLineReader::feed(std::string_view chunk) {
  if (ended_ || chunk.empty()) return;
  const char* lf = static_cast<const char*>(std::memchr(chunk.data(), '\n', chunk.size()));
  if (lf == nullptr) {
    pending_.append(chunk);
    return;
  }
  // With pending_ "x" and chunk "a\nb", pos is 1: "xa" is taken, the loop finds no LF after index
  // 2, and "b" waits in pending_.
  std::size_t pos = static_cast<std::size_t>(lf - chunk.data());
  if (!pending_.empty()) {
    // Finish the line the earlier chunks started; only this one is ever copied.
    pending_.append(chunk.substr(0, pos));
    take_line(pending_);
    // Emptied only after take_line returns, because the line's view points into pending_.
    pending_.clear();
  } else {
    take_line(chunk.substr(0, pos));
  }
  // Lines wholly inside this chunk are read in place.
  for (;;) {
    if (ended_) return;  // a hook stopped the reader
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
  line = util::trim_unicode_space_start(line);
  if (!line.starts_with("data:")) {  // cheap exit for every other line
    if (on_error_line_ && line.starts_with(kErrorField))
      deliver(on_error_line_, util::trim_unicode_space(line.substr(kErrorField.size())));
    return;
  }
  // Trimming the end here also removes a CRLF line's CR, so "data: [DONE]\r" still matches kDone.
  line = util::trim_unicode_space_end(line);
  if (!line.starts_with(kDataPrefix)) return;
  std::string_view payload = line.substr(kDataPrefix.size());
  if (payload == kDone) return;
  deliver(on_data_line_, payload);
}

void SseLineReader::deliver(const std::function<void(std::string_view)>& hook, std::string_view text) {
  if (util::is_valid_utf8(text)) {
    hook(text);
    return;
  }
  decoded_.clear();
  util::append_utf8_lossy(decoded_, text);
  hook(decoded_);
}

}  // namespace velmora::services
