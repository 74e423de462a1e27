// The line side of a streamed chat-completions body: byte chunks in, the payload of each data line
// out. Pure and synchronous; an instance is used by one thread at a time.
//
// Only LF ends a line (a lone CR stays inside it). Each line is decoded as UTF-8 with every maximal
// ill-formed subsequence replaced by U+FFFD, then trimmed of Unicode White_Space at both ends
// (U+FEFF, U+200B and U+180E are not white space). A trimmed line starting with "data: " (one
// space) is a data line; "data: [DONE]" is skipped and reading goes on. A trimmed line starting
// with "error:" goes to the error-line hook, when there is one. Every other line ("event:", "id:",
// ":" comments, "data:" without the space, blank lines) is passed over. Bytes after the last LF are
// dropped by finish().
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::services {

class SseLineReader {
 public:
  // Receives the text after "data: " of each data line, valid UTF-8, trimmed at its end. The view
  // is valid only during the call. Called synchronously from feed(), in line order.
  using DataLineHook = std::function<void(std::string_view payload)>;
  // Receives the text after "error:" of each error line, valid UTF-8, trimmed at both ends; same
  // lifetime and order as a data line's payload.
  using ErrorLineHook = std::function<void(std::string_view rest)>;

  explicit SseLineReader(DataLineHook on_data_line, ErrorLineHook on_error_line = {});

  // Cuts every line completed by `chunk` and hands each data line to the hook before the next line
  // is cut. Only the new bytes are scanned; pending bytes hold at most one unfinished line.
  // Ignored after finish() or stop(); a hook may call stop(), and no further line is cut.
  void feed(std::string_view chunk);

  // The stream ended: the unfinished last line is dropped unread.
  void finish();
  // The reply was stopped: pending bytes are dropped and later chunks are ignored.
  void stop();

  bool ended() const { return ended_; }
  // Bytes of the unfinished line waiting for its LF.
  std::size_t pending_size() const { return pending_.size(); }

 private:
  void take_line(std::string_view line);
  // Hands `text` to `hook` as valid UTF-8.
  void deliver(const std::function<void(std::string_view)>& hook, std::string_view text);

  DataLineHook on_data_line_;
  ErrorLineHook on_error_line_;
  std::string pending_;  // an unfinished line, without LF
  std::string decoded_;  // scratch for a line that is not valid UTF-8
  bool ended_ = false;
};

}  // namespace velmora::services
