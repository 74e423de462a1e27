/*
 * Implements the Reader cursor: reading strings, escapes, numbers and literals, skipping values
 * for syntax only, building documents and recording failures. Each reader advances pos_ over what
 * it consumes. On a failure it calls fail, which stores the message and offset that error() later
 * turns into a line and column. Brackets are stepped through first_item, next_item and
 * member_colon, which skip_value, build_value and outside callers share; skip_value keeps its own
 * stack of closing brackets, while build_value recurses and counts depth through enter and leave.
 * Strings are viewed in place until their first backslash, and from there decoded into a buffer.
 */
#include "json/reader.h"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "json/found.h"
#include "json/scan.h"

namespace velmora::json {

namespace {

constexpr std::string_view kControl = "control character (\\u0000-\\u001F) found while parsing a string";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the number text p[0, n) (grammar already checked) that std::from_chars found out of
// range is too large (true) or too small (false). Its decimal magnitude is estimated from the
// position of the first non-zero digit and the exponent; out-of-range values are far from 1.
bool overflows(const char* p, std::size_t n) {
  // Counts integer digits from the first non-zero one. "1e400" gives magnitude 1, and 1 + 400 > 0
  // means too large. "0.0001e-400" finds its first non-zero digit after three fraction zeros,
  // giving magnitude -3 and a sum of -403, which means too small.
  std::size_t i = 0;
  if (p[i] == '-') ++i;
  long long magnitude = 0;
  bool found = false;
  while (i < n && is_digit(p[i])) {
    if (!found && p[i] != '0') {
      found = true;
      magnitude = 0;
    }
    if (found) ++magnitude;
    ++i;
  }
  if (i < n && p[i] == '.') {
    ++i;
    long long zeros = 0;
    while (i < n && is_digit(p[i])) {
      if (!found) {
        if (p[i] == '0')
          ++zeros;
        else {
          found = true;
          magnitude = -zeros;
        }
      }
      ++i;
    }
  }
  long long exp = 0;
  if (i < n && (p[i] == 'e' || p[i] == 'E')) {
    ++i;
    bool neg = false;
    if (p[i] == '+' || p[i] == '-') neg = p[i++] == '-';
    while (i < n && is_digit(p[i])) {
      // Digits past one billion are ignored so exp cannot overflow; an exponent that large already
      // decides the sign of the sum.
      if (exp < 1'000'000'000) exp = exp * 10 + (p[i] - '0');
      ++i;
    }
    if (neg) exp = -exp;
  }
  return magnitude + exp > 0;
}

}  // namespace

std::string describe_number(const Number& n) {
  switch (n.kind) {
    case Number::Kind::u64:
      return describe_integer(n.u);
    case Number::Kind::i64:
      return describe_integer(n.i);
    case Number::Kind::f64:
      return describe_float(n.f);
  }
  return {};
}

// Each call overwrites the recorded message and offset; callers stop at the first false, so the
// first failure is the one error() reports.
bool Reader::fail(std::string message, std::size_t offset) {
  msg_ = std::move(message);
  err_off_ = offset;
  return false;
}

bool Reader::fail_eof(std::string_view what) { return fail(fmt::format("EOF while parsing {}", what), n_); }

bool Reader::fail_invalid(std::string_view kind, std::string_view found, std::string_view expected) {
  return fail(fmt::format("invalid {}: {}, expected {}", kind, found, expected), pos_);
}
bool Reader::fail_invalid_type(std::string_view found, std::string_view expected) {
  return fail_invalid("type", found, expected);
}
bool Reader::fail_invalid_value(std::string_view found, std::string_view expected) {
  return fail_invalid("value", found, expected);
}

bool Reader::fail_type(std::string_view expected) {
  // The byte is read without a bounds check; callers use this with the cursor on a value's first
  // byte, never at the end.
  char c = p_[pos_];
  if (c == '[') return fail_invalid_type("sequence", expected);
  if (c == '{') return fail_invalid_type("map", expected);
  std::string found;
  if (c == '"') {
    std::string s;
    if (!read_string(s)) return false;
    found = describe_string(s);
  } else if (c == 't' || c == 'f' || c == 'n') {
    int v = 0;
    if (!read_literal(v)) return false;
    found = v < 0 ? "null" : v ? "boolean `true`" : "boolean `false`";
  } else if (c == '-' || is_digit(c)) {
    Number num;
    if (!read_number(num)) return false;
    found = describe_number(num);
  } else {
    return fail_here("expected value");
  }
  return fail_invalid_type(found, expected);
}

std::string Reader::error() const {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < err_off_; ++i) {
    if (p_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return fmt::format("{} at line {} column {}", msg_, line, err_off_ - line_start);
}

bool Reader::finish() {
  skip_ws();
  if (!at_end()) return fail_here("trailing characters");
  return true;
}

// An empty container such as "[]" returns end here with its bracket consumed; the EOF message
// names the container by its closing bracket.
Reader::Next Reader::first_item(char close) {
  skip_ws();
  if (at_end()) return fail_eof(close == '}' ? "an object" : "a list"), Next::error;
  if (p_[pos_] != close) return Next::more;
  ++pos_;
  return Next::end;
}

Reader::Next Reader::next_item(char close) {
  skip_ws();
  if (at_end()) return fail_eof(close == '}' ? "an object" : "a list"), Next::error;
  char c = p_[pos_];
  if (c == close) {
    ++pos_;
    return Next::end;
  }
  // Anything other than a comma or the close fails. After the comma a value must start, so "[1,]"
  // is a trailing comma and "[1," ends with EOF while parsing a value.
  if (c != ',') return fail_here(close == '}' ? "expected `,` or `}`" : "expected `,` or `]`"), Next::error;
  ++pos_;
  skip_ws();
  if (at_end()) return fail_eof("a value"), Next::error;
  if (p_[pos_] == close) return fail_here("trailing comma"), Next::error;
  return Next::more;
}

// Leaves the cursor on the value's first byte, so the readers that follow may peek without
// checking for the end.
bool Reader::member_colon() {
  skip_ws();
  if (at_end()) return fail_eof("an object");
  if (p_[pos_] != ':') return fail_here("expected `:`");
  ++pos_;
  skip_ws();
  if (at_end()) return fail_eof("a value");
  return true;
}

// out doubles as the decoding buffer: with escapes the view already points into out, so only an
// escape-free string, viewed in the text, needs copying.
bool Reader::read_string(std::string& out) {
  std::string_view text;
  bool decoded = false;
  if (!read_string_view(out, text, decoded, true)) return false;
  if (!decoded) out.assign(text);
  return true;
}

bool Reader::read_key(std::string_view& key) {
  bool decoded = false;
  return read_string_view(key_buf_, key, decoded, false);
}

// Builds the value most significant digit first, e.g. "00e9" gives 0xE9. Running out of text is an
// EOF failure, and a non-hex byte is an invalid escape at that byte.
bool Reader::read_hex4(std::uint32_t& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (pos_ >= n_) return fail_eof("a string");
    int h = hex_value(p_[pos_]);
    if (h < 0) return fail_here("invalid escape");
    out = out * 16 + static_cast<std::uint32_t>(h);
    ++pos_;
  }
  return true;
}

bool Reader::read_escape(std::string& buf) {
  // The cursor is on the backslash.
  if (++pos_ >= n_) return fail_eof("a string");
  char simple = 0;
  switch (p_[pos_]) {
    case '"':
      simple = '"';
      break;
    case '\\':
      simple = '\\';
      break;
    case '/':
      simple = '/';
      break;
    case 'b':
      simple = '\b';
      break;
    case 'f':
      simple = '\f';
      break;
    case 'n':
      simple = '\n';
      break;
    case 'r':
      simple = '\r';
      break;
    case 't':
      simple = '\t';
      break;
    case 'u':
      break;
    default:
      return fail_here("invalid escape");
  }
  ++pos_;
  if (simple != 0) {
    buf.push_back(simple);
    return true;
  }
  std::uint32_t cp = 0;
  if (!read_hex4(cp)) return false;
  // A code point in the low-surrogate range cannot start a character, so it fails at the offset
  // just past its four digits.
  if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape", pos_);
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (pos_ >= n_) return fail_eof("a string");
    if (p_[pos_] != '\\') return fail_here("unexpected end of hex escape");
    if (++pos_ >= n_) return fail_eof("a string");
    if (p_[pos_] != 'u') return fail_here("unexpected end of hex escape");
    ++pos_;
    std::uint32_t lo = 0;
    if (!read_hex4(lo)) return false;
    if (lo < 0xDC00 || lo > 0xDFFF) return fail("lone leading surrogate in hex escape", pos_);
    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
  }
  char utf8[4];
  buf.append(utf8, detail::encode_utf8(cp, utf8));
  return true;
}

bool Reader::read_string_view(std::string& buf, std::string_view& out, bool& decoded, bool check_utf8) {
  // start is the first byte after the opening quote. The cursor moves again only when the string
  // ends, fails or reaches an escape.
  const std::size_t start = ++pos_;
  std::size_t run = start;  // start of the bytes not yet copied to buf (once decoding)
  std::size_t i = start;
  bool bad_utf8 = false;
  for (;;) {
    i = check_utf8 ? detail::scan_string<true>(p_, i, n_) : detail::scan_string<false>(p_, i, n_);
    if (i >= n_) {
      pos_ = n_;
      return fail_eof("a string");
    }
    auto c = static_cast<unsigned char>(p_[i]);
    if (c == '"') {
      pos_ = i + 1;
      // Ill-formed UTF-8 is reported only once the whole string is consumed, at its closing quote.
      if (bad_utf8) return fail("invalid unicode code point", pos_);
      if (decoded) {
        buf.append(p_ + run, i - run);
        out = buf;
      } else {
        out = std::string_view(p_ + start, i - start);
      }
      return true;
    }
    if (c >= 0x80) {
      // A non-ASCII run is walked one sequence at a time; a bad byte marks the string and advances
      // by one, so the scan still reaches the closing quote.
      do {
        std::size_t len = detail::utf8_sequence_length(p_, i, n_);
        bad_utf8 |= len == 0;
        i += len == 0 ? 1 : len;
      } while (i < n_ && static_cast<unsigned char>(p_[i]) >= 0x80);
      continue;
    }
    if (c != '\\') {
      pos_ = i;
      return fail_here(std::string(kControl));
    }
    // The first escape switches to decoding: buf is cleared. From then on, the bytes from run up
    // to each escape, and up to the closing quote, are appended.
    if (!decoded) {
      decoded = true;
      buf.clear();
    }
    buf.append(p_ + run, i - run);
    pos_ = i;
    if (!read_escape(buf)) return false;
    i = run = pos_;
  }
}

bool Reader::read_number(Number& out) {
  std::size_t start = pos_;
  bool neg = false;
  if (p_[pos_] == '-') {
    neg = true;
    if (++pos_ >= n_) return fail_eof("a value");
  }
  // mag accumulates the integer digits. big records that they no longer fit in 64 bits, after
  // which mag is not used.
  std::uint64_t mag = 0;
  bool big = false;
  bool is_float = false;
  char c = p_[pos_];
  if (c == '0') {
    ++pos_;
    // A leading zero followed by another digit, such as "01", is refused.
    if (pos_ < n_ && is_digit(p_[pos_])) return fail_here("invalid number");
  } else if (is_digit(c)) {
    while (pos_ < n_ && is_digit(p_[pos_])) {
      auto d = static_cast<std::uint64_t>(p_[pos_] - '0');
      // Tests mag * 10 + d > max without overflowing: 18446744073709551615 still fits, while
      // 18446744073709551616 sets big.
      if (mag > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
        big = true;
      else
        mag = mag * 10 + d;
      ++pos_;
    }
  } else {
    return fail_here("invalid number");
  }
  if (pos_ < n_ && p_[pos_] == '.') {
    is_float = true;
    if (++pos_ >= n_) return fail_eof("a value");
    if (!is_digit(p_[pos_])) return fail_here("invalid number");
    while (pos_ < n_ && is_digit(p_[pos_])) ++pos_;
  }
  if (pos_ < n_ && (p_[pos_] == 'e' || p_[pos_] == 'E')) {
    is_float = true;
    if (++pos_ >= n_) return fail_eof("a value");
    if (p_[pos_] == '+' || p_[pos_] == '-') {
      if (++pos_ >= n_) return fail_eof("a value");
    }
    if (!is_digit(p_[pos_])) return fail_here("invalid number");
    while (pos_ < n_ && is_digit(p_[pos_])) ++pos_;
  }
  if (!is_float && !big) {
    if (!neg) {
      out.kind = Number::Kind::u64;
      out.u = mag;
      return true;
    }
    constexpr std::uint64_t kMinMag = std::uint64_t{1} << 63;
    // -0 (mag 0) becomes the f64 -0.0, and magnitudes up to 2^63 fit i64; larger ones fall through
    // to f64. 2^63 itself is written as the minimum directly, since negating it as an int64_t
    // would overflow.
    if (mag != 0 && mag <= kMinMag) {
      out.kind = Number::Kind::i64;
      out.i = mag == kMinMag ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(mag);
      return true;
    }
  }
  double d = 0;
  // Parses the whole token, sign included, for fractions, exponents and integers too big for 64
  // bits.
  auto res = std::from_chars(p_ + start, p_ + pos_, d);
  if (res.ec == std::errc::result_out_of_range) {
    if (overflows(p_ + start, pos_ - start)) return fail("number out of range", pos_);
    // An underflow keeps its sign as a zero: "1e-400" gives 0.0 and "-1e-400" gives -0.0.
    d = neg ? -0.0 : 0.0;
  }
  out.kind = Number::Kind::f64;
  out.f = d;
  return true;
}

// The switch already matched the first letter, so the loop checks the rest and leaves the cursor
// after the word. Any first byte other than 't' or 'f' is taken as null, so callers dispatch on
// 't', 'f' or 'n' first.
bool Reader::read_literal(int& out) {
  std::string_view word;
  switch (p_[pos_]) {
    case 't':
      word = "true", out = 1;
      break;
    case 'f':
      word = "false", out = 0;
      break;
    default:
      word = "null", out = -1;
      break;
  }
  for (std::size_t k = 1; k < word.size(); ++k) {
    if (++pos_ >= n_) return fail_eof("a value");
    if (p_[pos_] != word[k]) return fail_here("expected ident");
  }
  ++pos_;
  return true;
}

bool Reader::skip_string() {
  std::size_t i = pos_ + 1;
  for (;;) {
    i = detail::scan_string<false>(p_, i, n_);
    if (i >= n_) {
      pos_ = n_;
      return fail_eof("a string");
    }
    char c = p_[i];
    if (c == '"') {
      pos_ = i + 1;
      return true;
    }
    if (c != '\\') {
      pos_ = i;
      return fail_here(std::string(kControl));
    }
    if (i + 1 >= n_) {
      pos_ = n_;
      return fail_eof("a string");
    }
    switch (p_[i + 1]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        i += 2;
        break;
      case 'u': {
        pos_ = i + 2;
        std::uint32_t cp = 0;
        if (!read_hex4(cp)) return false;
        i = pos_;
        break;
      }
      default:
        // An unknown escape letter is reported at that letter.
        pos_ = i + 1;
        return fail_here("invalid escape");
    }
  }
}

// Follows read_number's grammar, including the EOF failures after '-', '.', 'e' or a sign, but
// builds no value.
bool Reader::skip_number() {
  // The grammar of read_number; a skipped number is never out of range.
  if (p_[pos_] == '-' && ++pos_ >= n_) return fail_eof("a value");
  char c = p_[pos_];
  if (c == '0') {
    ++pos_;
    if (pos_ < n_ && is_digit(p_[pos_])) return fail_here("invalid number");
  } else if (is_digit(c)) {
    while (pos_ < n_ && is_digit(p_[pos_])) ++pos_;
  } else {
    return fail_here("invalid number");
  }
  if (pos_ < n_ && p_[pos_] == '.') {
    if (++pos_ >= n_) return fail_eof("a value");
    if (!is_digit(p_[pos_])) return fail_here("invalid number");
    while (pos_ < n_ && is_digit(p_[pos_])) ++pos_;
  }
  if (pos_ < n_ && (p_[pos_] == 'e' || p_[pos_] == 'E')) {
    if (++pos_ >= n_) return fail_eof("a value");
    if (p_[pos_] == '+' || p_[pos_] == '-') {
      if (++pos_ >= n_) return fail_eof("a value");
    }
    if (!is_digit(p_[pos_])) return fail_here("invalid number");
    while (pos_ < n_ && is_digit(p_[pos_])) ++pos_;
  }
  return true;
}

bool Reader::skip_value() {
  // Nesting lives in this string rather than the call stack. Since first_item is used instead of
  // enter, depth_ is not counted and kMaxDepth does not apply.
  std::string stack;  // closing brackets of the open arrays and objects
  for (;;) {
    // A value starts under the cursor.
    char c = p_[pos_];
    Next next = Next::end;
    if (c == '{' || c == '[') {
      char close = c == '{' ? '}' : ']';
      ++pos_;
      next = first_item(close);
      // Only a non-empty container is pushed; an empty one returns end and is then treated like a
      // finished scalar.
      if (next == Next::more) stack.push_back(close);
    } else if (c == '"') {
      if (!skip_string()) return false;
    } else if (c == '-' || is_digit(c)) {
      if (!skip_number()) return false;
    } else if (c == 't' || c == 'f' || c == 'n') {
      int v = 0;
      if (!read_literal(v)) return false;
    } else {
      return fail_here("expected value");
    }
    // Up through the levels this value ends, to the next value.
    while (next == Next::end) {
      if (stack.empty()) return true;
      next = next_item(stack.back());
      if (next == Next::end) stack.pop_back();
    }
    if (next == Next::error) return false;
    // Inside an object every item, the first one included, is a member, so its key and colon are
    // skipped before looping back to read its value.
    if (stack.back() == '}') {
      if (p_[pos_] != '"') return fail_here("key must be a string");
      if (!skip_string() || !member_colon()) return false;
    }
  }
}

// Recurses once per nesting level, with enter and leave bounding the depth; on failure, out is
// left partly built.
bool Reader::build_value(nlohmann::json& out) {
  char c = p_[pos_];
  if (c == '{') {
    if (!enter()) return false;
    out = nlohmann::json::object();
    auto& obj = out.get_ref<nlohmann::json::object_t&>();
    for (Next next = first_item('}'); next != Next::end; next = next_item('}')) {
      if (next == Next::error) return false;
      if (p_[pos_] != '"') return fail_here("key must be a string");
      std::string key;
      if (!read_string(key) || !member_colon()) return false;
      if (!build_value(obj[std::move(key)])) return false;  // a repeated key keeps its last value
    }
    leave();
    return true;
  }
  if (c == '[') {
    if (!enter()) return false;
    out = nlohmann::json::array();
    auto& arr = out.get_ref<nlohmann::json::array_t&>();
    for (Next next = first_item(']'); next != Next::end; next = next_item(']')) {
      // The element is appended first and then built in place.
      if (next == Next::error || !build_value(arr.emplace_back())) return false;
    }
    leave();
    return true;
  }
  if (c == '"') {
    std::string s;
    if (!read_string(s)) return false;
    out = std::move(s);
    return true;
  }
  if (c == 't' || c == 'f' || c == 'n') {
    int v = 0;
    if (!read_literal(v)) return false;
    if (v < 0)
      out = nullptr;
    else
      out = v == 1;
    return true;
  }
  if (c == '-' || is_digit(c)) {
    Number num;
    if (!read_number(num)) return false;
    switch (num.kind) {
      case Number::Kind::u64:
        out = num.u;
        break;
      case Number::Kind::i64:
        out = num.i;
        break;
      case Number::Kind::f64:
        out = num.f;
        break;
    }
    return true;
  }
  return fail_here("expected value");
}

}  // namespace velmora::json
