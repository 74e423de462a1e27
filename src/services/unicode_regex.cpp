#include "services/unicode_regex.h"

#include <re2/re2.h>

#include <fmt/format.h>

#include "services/utf8_lossy.h"

namespace velmora::services {

namespace {

// Unicode White_Space (25 code points) and its complement, as class items. Inside a class every
// expansion must end with a range or a \p item: RE2 would read "[\s-z]" with a trailing single
// code point as the range "\x{3000}-z".
constexpr std::string_view kSpace =
    R"(\t-\r\x{20}\x{85}\x{A0}\x{1680}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{2000}-\x{200A})";
constexpr std::string_view kNotSpace =
    R"(\x{0}-\x{8}\x{E}-\x{1F}\x{21}-\x{84}\x{86}-\x{9F}\x{A1}-\x{167F}\x{1681}-\x{1FFF}\x{200B}-\x{2027})"
    R"(\x{202A}-\x{202E}\x{2030}-\x{205E}\x{2060}-\x{2FFF}\x{3001}-\x{10FFFF})";
// Unicode's word class: Alphabetic (L, Nl, the Other_Alphabetic marks within M, and the enclosed
// letters below), Mark, Decimal_Number, Connector_Punctuation and Join_Control.
constexpr std::string_view kWord =
    R"(\x{200C}\x{200D}\x{24B6}-\x{24E9}\x{1F130}-\x{1F149}\x{1F150}-\x{1F169}\x{1F170}-\x{1F189})"
    R"(\p{L}\p{Nl}\p{M}\p{Nd}\p{Pc})";

RE2::Options quiet_options() {
  RE2::Options options;
  options.set_log_errors(false);
  return options;
}

// The complement of kWord as explicit ranges, computed from RE2's own tables: RE2 cannot negate a
// union inside a class, and "[^\W\d_]" is common. Every item is a range "a-b".
std::string build_not_word() {
  const RE2 word(fmt::format("[{}]", kWord), quiet_options());
  std::string out;
  std::string one;
  char32_t start = 0;
  bool open = false;
  auto close = [&](char32_t end) {
    out += fmt::format("\\x{{{:X}}}-\\x{{{:X}}}", static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
    open = false;
  };
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) {  // not scalar values: never in UTF-8 text
      if (open) close(0xD7FF);
      cp = 0xDFFF;
      continue;
    }
    one.clear();
    append_code_point(one, cp);
    const bool in_word = word.Match(one, 0, one.size(), RE2::ANCHOR_BOTH, nullptr, 0);
    if (!in_word && !open) {
      start = cp;
      open = true;
    } else if (in_word && open) {
      close(cp - 1);
    }
  }
  if (open) close(0x10FFFF);
  return out;
}

const std::string& not_word() {
  static const std::string ranges = build_not_word();  // thread-safe, built at first use
  return ranges;
}

// Length of the \p or \P item at the start of `rest` ("\pL" or "\p{Name}").
std::size_t property_length(std::string_view rest) {
  if (rest.size() > 2 && rest[2] == '{') {
    const std::size_t close = rest.find('}', 3);
    return close == std::string_view::npos ? rest.size() : close + 1;
  }
  return std::min<std::size_t>(rest.size(), 3);
}

// Appends the translation of the escape "\{e}" and returns true, or returns false when `e` is not
// one of d D s S w W.
bool append_class_escape(std::string& out, char e, bool in_class) {
  std::string_view items;
  bool negated = false;
  switch (e) {
    case 'd':
      out += R"(\p{Nd})";
      return true;
    case 'D':
      out += R"(\P{Nd})";
      return true;
    case 's':
      items = kSpace;
      break;
    case 'S':
      items = in_class ? kNotSpace : kSpace;
      negated = true;
      break;
    case 'w':
      items = kWord;
      break;
    case 'W':
      items = in_class ? std::string_view(not_word()) : kWord;
      negated = true;
      break;
    default:
      return false;
  }
  if (in_class) {
    out += items;
  } else {
    out += negated ? "[^" : "[";
    out += items;
    out += ']';
  }
  return true;
}

}  // namespace

std::string translate_unicode_classes(std::string_view p) {
  std::string out;
  out.reserve(p.size());
  bool in_class = false;
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\' && i + 1 < p.size()) {
      const char e = p[i + 1];
      if (!in_class && e == 'Q') {  // literal text up to \E or the end
        const std::size_t end = p.find("\\E", i + 2);
        const std::size_t stop = end == std::string_view::npos ? p.size() : end + 2;
        out.append(p.substr(i, stop - i));
        i = stop;
        continue;
      }
      if (e == 'p' || e == 'P') {
        const std::size_t n = property_length(p.substr(i));
        out.append(p.substr(i, n));
        i += n;
        continue;
      }
      if (!append_class_escape(out, e, in_class)) out.append(p.substr(i, 2));  // any other pair, "\\" included
      i += 2;
      continue;
    }
    if (!in_class && c == '[') {
      in_class = true;
      std::size_t n = 1;
      if (i + n < p.size() && p[i + n] == '^') ++n;
      if (i + n < p.size() && p[i + n] == ']') ++n;  // a literal "]"
      out.append(p.substr(i, n));
      i += n;
      continue;
    }
    if (in_class && c == '[' && i + 1 < p.size() && p[i + 1] == ':') {
      const std::size_t end = p.find(":]", i + 2);
      if (end != std::string_view::npos) {
        out.append(p.substr(i, end + 2 - i));
        i = end + 2;
        continue;
      }
    }
    if (in_class && c == ']') in_class = false;
    out.push_back(c);
    ++i;
  }
  return out;
}

std::expected<bool, std::string> unicode_regex_search(std::string_view text, std::string_view pattern) {
  const RE2::Options options = quiet_options();
  {
    const RE2 as_given(pattern, options);
    if (!as_given.ok()) return std::unexpected(fmt::format("正则表达式无效: {}", as_given.error()));
  }
  const RE2 re(translate_unicode_classes(pattern), options);
  if (!re.ok()) {
    // An accepted pattern's translation fails only on RE2's size limit, whose message quotes
    // nothing. Any other failure would be a fault of the translation: never show its text.
    if (re.error_code() == RE2::ErrorPatternTooLarge)
      return std::unexpected(fmt::format("正则表达式无效: {}", re.error()));
    return std::unexpected(std::string("正则表达式无效: translation failed"));
  }
  return RE2::PartialMatch(text, re);
}

}  // namespace velmora::services
