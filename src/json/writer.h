// The JSON writer: one growing buffer, compact or pretty.
//
// Compact text has no white space outside strings. Pretty text indents two spaces per level, puts
// ": " after each key, opens a non-empty object or array on its key's line, writes an empty one
// as "{}" or "[]", separates lines with LF and ends with no LF. Strings are escaped by
// append_json_string. Used by one thread at a time.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/found.h"

namespace velmora::json {

class Writer {
 public:
  Writer(bool pretty, std::size_t reserve) : pretty_(pretty) { out_.reserve(reserve); }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // Before each member of an object: the separator, the key and the colon.
  void key(std::string_view k) {
    separate();
    append_json_string(out_, k);
    if (pretty_)
      out_.append(": ", 2);
    else
      out_.push_back(':');
  }
  // key() for a key that needs no escaping (printable ASCII without `"` and `\`), as every key
  // of a record table is: the key goes out as it is.
  void plain_key(std::string_view k) {
    assert(needs_no_escape(k));
    separate();
    const std::size_t at = out_.size(), tail = pretty_ ? 3 : 2;
    // The operation's second argument is not used: libstdc++ 12 passes the grown capacity there.
    out_.resize_and_overwrite(at + 1 + k.size() + tail, [&](char* p, std::size_t) {
      p[at] = '"';
      std::memcpy(p + at + 1, k.data(), k.size());
      std::memcpy(p + at + 1 + k.size(), "\": ", tail);
      return at + 1 + k.size() + tail;
    });
  }
  // Before each element of an array.
  void element() { separate(); }

  void string(std::string_view s) { append_json_string(out_, s); }
  void boolean(bool b) { b ? out_.append("true", 4) : out_.append("false", 5); }
  void null() { out_.append("null", 4); }
  void unsigned_integer(std::uint64_t v);
  void signed_integer(std::int64_t v);
  // The f64 text of json/f64.h; "null" when not finite.
  void floating(double v);

  std::string take() && { return std::move(out_); }

 private:
  void open(char c) {
    out_.push_back(c);
    ++depth_;
    first_ = true;
  }
  void close(char c) {
    --depth_;
    if (!first_ && pretty_) newline();
    out_.push_back(c);
    first_ = false;
  }
  void separate() {
    if (!first_) out_.push_back(',');
    first_ = false;
    if (pretty_) newline();
  }
  void newline() {
    out_.push_back('\n');
    out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
  }

  static bool needs_no_escape(std::string_view k) {
    for (char c : k)
      if (c < 0x20 || c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 0x7F) return false;
    return true;
  }

  std::string out_;
  bool pretty_;
  int depth_ = 0;
  bool first_ = true;
};

}  // namespace velmora::json
