/*
 * Produces the {found} texts of type errors and writes strings out as JSON literals.
 * describe_found switches on the node type and hands numbers and strings to the describe_*
 * helpers. describe_float depends on format_float_plain, which rewrites the shortest scientific
 * text from std::to_chars in positional form. append_json_string and closing_quote both let
 * detail::scan_string skip runs of ordinary bytes, and deal only with the byte where each scan
 * stops.
 */
#include "json/found.h"

#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "json/scan.h"

namespace velmora::json {

std::string describe_integer(std::int64_t v) { return fmt::format("integer `{}`", v); }
std::string describe_integer(std::uint64_t v) { return fmt::format("integer `{}`", v); }

// Takes the shortest round-trip scientific text and moves its point. For 100.0, "1e+02" gives
// digits "1" and exp 2, so point 3 ≥ n 1 and the result is "1" + "00" + ".0". For 0.001, "1e-03"
// gives point -2 and "0." + "00" + "1". For 1.5, "1.5e+00" gives digits "15", point 1 and "1.5".
std::string format_float_plain(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string out;
  std::size_t i = 0;
  if (sci[0] == '-') {
    out.push_back('-');
    i = 1;
  }
  // sci is d[.ddd]e±XX
  std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t k = i; k < e; ++k)
    if (sci[k] != '.') digits.push_back(sci[k]);
  int exp = 0;
  // std::from_chars accepts a leading '-' but not '+', so a '+' after the 'e' is stepped over.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp);
  // Value = 0.d1d2d3... × 10^(exp+1); the point falls after (exp + 1) digits.
  int point = exp + 1;
  int n = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

std::string describe_float(double v) { return fmt::format("floating point `{}`", format_float_plain(v)); }

std::string describe_string(std::string_view s) {
  std::string out = "string \"";
  out.reserve(s.size() + 10);
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += fmt::format("\\u{{{:x}}}", c);
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(s[i + 1]));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

std::string describe_found(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::null:
      return "null";
    case T::boolean:
      return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case T::number_integer:
      return describe_integer(v.get<std::int64_t>());
    case T::number_unsigned:
      return describe_integer(v.get<std::uint64_t>());
    case T::number_float:
      return describe_float(v.get<double>());
    case T::string:
      return describe_string(v.get_ref<const std::string&>());
    case T::array:
      return "sequence";
    case T::object:
      return "map";
    // Binary values are described as sequences and discarded ones as null.
    case T::binary:
      return "sequence";
    case T::discarded:
      return "null";
  }
  return "null";
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size();
  out.reserve(out.size() + n + 2);
  out.push_back('"');
  std::size_t i = 0;
  for (;;) {
    std::size_t j = detail::scan_string<true>(p, i, n);
    out.append(p + i, j - i);
    if (j >= n) break;
    auto c = static_cast<unsigned char>(p[j]);
    i = j + 1;
    if (c >= 0x80) {
      // A run of non-ASCII bytes: copy its well-formed sequences, U+FFFD for each bad byte.
      std::size_t k = j;
      while (k < n && static_cast<unsigned char>(p[k]) >= 0x80) {
        std::size_t len = detail::utf8_sequence_length(p, k, n);
        if (len != 0) {
          k += len;
          continue;
        }
        // On an ill-formed byte, the well-formed bytes pending since j are copied, then U+FFFD is
        // written, and j restarts after the bad byte; e.g. C3 A9 FF copies C3 A9, then writes EF
        // BF BD.
        out.append(p + j, k - j);
        out += "\xEF\xBF\xBD";
        j = ++k;
      }
      out.append(p + j, k - j);
      i = k;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(esc, 6);
      }
    }
  }
  out.push_back('"');
}

// Skipping two bytes at a backslash keeps an escaped quote from ending the string. A backslash as
// the last byte pushes i past n, so the loop ends with npos.
std::size_t closing_quote(std::string_view text, std::size_t open) {
  const char* p = text.data();
  const std::size_t n = text.size();
  for (std::size_t i = open + 1; i < n;) {
    i = detail::scan_string<false>(p, i, n);
    if (i >= n) break;
    if (p[i] == '"') return i;
    i += p[i] == '\\' ? 2 : 1;  // an escape, or a control byte that only the reader refuses
  }
  return std::string_view::npos;
}

}  // namespace velmora::json
