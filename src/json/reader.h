// The JSON lexer: a cursor over one text that the record reader and the document builder drive.
//
// Every method that can fail returns false after recording the first failure (its message and the
// byte offset it is reported at); the caller returns false up the chain and finally asks error()
// for "{message} at line {L} column {C}". Positions follow one rule: a failure "at" byte i is
// recorded at offset i + 1, a failure at the end of the text at the text's length. The line and
// column are computed from that offset only when the message is built: the line counts LFs before
// it, the column counts bytes since the last LF (0 right after an LF or at offset 0).
//
// A Reader is used by one thread; it holds no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::json {

// A number as the grammar classifies it: no fraction and no exponent gives u64 (>= 0) or i64
// (< 0) when it fits; everything else, -0 included, is f64.
struct Number {
  enum class Kind { u64, i64, f64 } kind = Kind::u64;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

// "integer `N`" or "floating point `F`".
std::string describe_number(const Number& n);

class Reader {
 public:
  // Opening the 128th nested array or object fails.
  static constexpr int kMaxDepth = 128;

  explicit Reader(std::string_view text) : p_(text.data()), n_(text.size()) {}

  bool at_end() const { return pos_ >= n_; }
  // The byte at the cursor; only when !at_end().
  char peek() const { return p_[pos_]; }
  void advance() { ++pos_; }
  std::size_t pos() const { return pos_; }

  void skip_ws() {
    while (pos_ < n_) {
      char c = p_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
      ++pos_;
    }
  }

  // Records a failure at `offset` (see the file comment); always returns false.
  bool fail(std::string message, std::size_t offset);
  // At the byte under the cursor, or at the end of the text when there is none.
  bool fail_here(std::string message) { return fail(std::move(message), pos_ < n_ ? pos_ + 1 : n_); }
  // "EOF while parsing {what}" at the end of the text.
  bool fail_eof(std::string_view what);
  // Fails with "invalid type: {found}, expected {expected}" for the value under the cursor: an
  // array or object is reported before its bracket (not consumed); a scalar is parsed first (its
  // own syntax errors win) and reported at its last byte.
  bool fail_type(std::string_view expected);
  // "invalid type: {found}, expected {expected}" / "invalid value: …" at the cursor's offset
  // (the last byte consumed).
  bool fail_invalid_type(std::string_view found, std::string_view expected);
  bool fail_invalid_value(std::string_view found, std::string_view expected);

  // The whole message of the recorded failure, with its line and column.
  std::string error() const;
  const std::string& error_message() const { return msg_; }

  // Reads the string under the cursor ('"') into out, escapes resolved; the result is checked to
  // be well-formed UTF-8 ("invalid unicode code point" at the closing quote).
  bool read_string(std::string& out);
  // Reads an object key under the cursor ('"'), escapes resolved but raw bytes not checked. The
  // view stays valid until the next read_key.
  bool read_key(std::string_view& key);
  // Reads the number under the cursor ('-' or a digit).
  bool read_number(Number& out);
  // Reads true, false or null under the cursor ('t', 'f' or 'n'); `out` is 1, 0 or -1.
  bool read_literal(int& out);
  // Reads the value under the cursor (never at the end) for syntax only, to any depth, with no
  // recursion: numbers are not range-checked, surrogates not paired, UTF-8 not checked.
  bool skip_value();
  // Builds the value under the cursor (never at the end) as a document: strings fully checked,
  // numbers range-checked, nesting counted, a repeated key keeping its last value.
  bool build_value(nlohmann::json& out);

  // Consumes the bracket under the cursor and counts one nesting level.
  bool enter() {
    if (++depth_ >= kMaxDepth) return fail_here("recursion limit exceeded");
    ++pos_;
    return true;
  }
  void leave() { --depth_; }

  // After the top-level value: only white space may follow ("trailing characters").
  bool finish();
  // Before a whole-text value: skips white space; an empty text fails with "EOF while parsing a
  // value".
  bool begin_document() {
    skip_ws();
    return !at_end() || fail_eof("a value");
  }

  // Stepping through the members of an object (close '}') or the elements of an array (close
  // ']'). Each returns `more` with the cursor on the next key or value (white space skipped),
  // `end` with the closing bracket consumed (the caller then calls leave()), or `error`.
  enum class Next { more, end, error };
  // Right after the opening bracket.
  Next first_item(char close);
  // After a member or element: a ',' then the next one, or the closing bracket.
  Next next_item(char close);
  // After a key: the ':' and the start of the value.
  bool member_colon();

 private:
  // Reads the string under the cursor. Without escapes `out` views the text itself and `buf` is
  // untouched; with escapes (`decoded`) `buf` holds the decoded bytes and `out` views it.
  bool read_string_view(std::string& buf, std::string_view& out, bool& decoded, bool check_utf8);
  // Decodes the escape under the cursor (on its backslash) into buf.
  bool read_escape(std::string& buf);
  bool read_hex4(std::uint32_t& out);
  bool skip_string();
  bool skip_number();
  bool fail_invalid(std::string_view kind, std::string_view found, std::string_view expected);

  const char* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::string msg_;
  std::size_t err_off_ = 0;
  std::string key_buf_;
};

}  // namespace velmora::json
