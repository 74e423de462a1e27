/*
 * Decodes an HTTP response body into UTF-8 text. The charset comes from a leading byte-order mark
 * if there is one, otherwise from the Content-Type header. MediaTypeParser pulls the first charset
 * parameter out of that header, and encoding_for_label maps the label through kLabelGroups to an
 * Encoding. decode_body_text then sends the bytes to one decoder, chosen by Kind. UTF-16,
 * windows-1252 and x-user-defined are decoded by hand here, and other legacy charsets go through
 * glibc's iconv. Each decoder appends to one output string and turns bad input into U+FFFD instead
 * of failing.
 */
#include "services/body_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "services/utf8_lossy.h"
#include "util/ascii.h"

namespace velmora::services {
namespace {

// Selects the decoder branch in decode_body_text's switch; only kIconv needs the converter name
// carried alongside.
enum class Kind : std::uint8_t {
  kUtf8,
  kUtf16Le,
  kUtf16Be,
  kWindows1252,
  kUserDefined,
  kReplacement,
  kIconv,  // decoded by glibc's iconv under `iconv_name`
};

// A decoder choice; iconv_name is non-null exactly for Kind::kIconv and is the name handed to
// iconv_open.
struct Encoding {
  Kind kind;
  const char* iconv_name;
};

struct LabelGroup {
  Encoding encoding;
  std::string_view labels;  // separated by single spaces
};

// The label table of the WHATWG Encoding Standard.
constexpr LabelGroup kLabelGroups[] = {
    {{Kind::kUtf8, nullptr}, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {{Kind::kIconv, "IBM866"}, "866 cp866 csibm866 ibm866"},
    {{Kind::kIconv, "ISO-8859-2"},
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {{Kind::kIconv, "ISO-8859-3"},
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {{Kind::kIconv, "ISO-8859-4"},
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {{Kind::kIconv, "ISO-8859-5"},
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
     "iso_8859-5:1988"},
    {{Kind::kIconv, "ISO-8859-6"},
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
     "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {{Kind::kIconv, "ISO-8859-7"},
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
     "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {{Kind::kIconv, "ISO-8859-8"},
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
     "iso_8859-8 iso_8859-8:1988 visual"},
    {{Kind::kIconv, "ISO-8859-8"}, "csiso88598i iso-8859-8-i logical"},
    {{Kind::kIconv, "ISO-8859-10"}, "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {{Kind::kIconv, "ISO-8859-13"}, "iso-8859-13 iso8859-13 iso885913"},
    {{Kind::kIconv, "ISO-8859-14"}, "iso-8859-14 iso8859-14 iso885914"},
    {{Kind::kIconv, "ISO-8859-15"}, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {{Kind::kIconv, "ISO-8859-16"}, "iso-8859-16"},
    {{Kind::kIconv, "KOI8-R"}, "cskoi8r koi koi8 koi8-r koi8_r"},
    {{Kind::kIconv, "KOI8-U"}, "koi8-ru koi8-u"},
    {{Kind::kIconv, "MACINTOSH"}, "csmacintosh mac macintosh x-mac-roman"},
    {{Kind::kIconv, "CP874"}, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {{Kind::kIconv, "CP1250"}, "cp1250 windows-1250 x-cp1250"},
    {{Kind::kIconv, "CP1251"}, "cp1251 windows-1251 x-cp1251"},
    {{Kind::kWindows1252, nullptr},
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {{Kind::kIconv, "CP1253"}, "cp1253 windows-1253 x-cp1253"},
    {{Kind::kIconv, "CP1254"},
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
     "latin5 windows-1254 x-cp1254"},
    {{Kind::kIconv, "CP1255"}, "cp1255 windows-1255 x-cp1255"},
    {{Kind::kIconv, "CP1256"}, "cp1256 windows-1256 x-cp1256"},
    {{Kind::kIconv, "CP1257"}, "cp1257 windows-1257 x-cp1257"},
    {{Kind::kIconv, "CP1258"}, "cp1258 windows-1258 x-cp1258"},
    {{Kind::kIconv, "MAC-CYRILLIC"}, "x-mac-cyrillic x-mac-ukrainian"},
    {{Kind::kIconv, "GB18030"}, "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {{Kind::kIconv, "GB18030"}, "gb18030"},
    {{Kind::kIconv, "BIG5-HKSCS"}, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {{Kind::kIconv, "EUC-JP"}, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {{Kind::kIconv, "ISO-2022-JP"}, "csiso2022jp iso-2022-jp"},
    {{Kind::kIconv, "CP932"}, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {{Kind::kIconv, "CP949"},
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949"},
    {{Kind::kReplacement, nullptr}, "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {{Kind::kUtf16Be, nullptr}, "unicodefffe utf-16be"},
    {{Kind::kUtf16Le, nullptr}, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {{Kind::kUserDefined, nullptr}, "x-user-defined"},
};

// The fallback for an absent charset, an unknown label, a header that does not parse, or a UTF-8
// BOM.
constexpr Encoding kUtf8{Kind::kUtf8, nullptr};

// Exact whole-word match over the space-separated list, so "l" does not match "l1". An empty label
// never matches because no token is empty.
bool has_label(std::string_view labels, std::string_view label) {
  while (!labels.empty()) {
    const std::size_t space = labels.find(' ');
    if (labels.substr(0, space) == label) return true;
    if (space == std::string_view::npos) break;
    labels.remove_prefix(space + 1);
  }
  return false;
}

// Groups are scanned in table order and the first hit wins. For example, " Latin1\n" is trimmed
// and lowered to "latin1" and yields kWindows1252; anything not in the table yields UTF-8.
Encoding encoding_for_label(std::string_view raw_label) {
  auto is_ascii_ws = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
  while (!raw_label.empty() && is_ascii_ws(raw_label.front())) raw_label.remove_prefix(1);
  while (!raw_label.empty() && is_ascii_ws(raw_label.back())) raw_label.remove_suffix(1);
  std::string label(raw_label);
  for (char& c : label) c = util::ascii_lower(c);
  for (const LabelGroup& group : kLabelGroups) {
    if (has_label(group.labels, label)) return group.encoding;
  }
  return kUtf8;
}

// --- media type parsing ---

bool is_tchar(char c) {
  // RFC 9110 token characters: ASCII letters, digits and the listed punctuation; anything else
  // ends a token.
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Single-pass cursor over one header value; s_ must outlive the parser, since token() returns
// views into it.
class MediaTypeParser {
 public:
  explicit MediaTypeParser(std::string_view text) : s_(text) {}

  // Parses the whole value; false when it is no media type.
  bool parse(std::optional<std::string>& charset) {
    skip_ows();
    // Both type and subtype must be non-empty tokens with no white space around the "/".
    if (token().empty() || !consume('/') || token().empty()) return false;
    for (;;) {
      skip_ows();
      if (at_end()) return true;
      // After the subtype or a parameter, only white space, the end, or ";" is allowed.
      if (!consume(';')) return false;
      skip_ows();
      // An empty parameter, as in "text/html;;charset=x" or a trailing ";", is skipped rather than
      // rejected.
      if (at_end() || peek() == ';') continue;
      const std::string_view name = token();
      // No white space is allowed around "=": "charset = x" fails the whole parse, so the caller
      // falls back to UTF-8.
      if (name.empty() || !consume('=')) return false;
      std::string value;
      if (!parameter_value(value)) return false;
      // The name is matched case-insensitively and the first charset wins, but later parameters
      // are still parsed and can still fail the value.
      if (!charset && util::equals_ascii_nocase(name, "charset")) charset = std::move(value);
    }
  }

 private:
  bool at_end() const { return pos_ >= s_.size(); }
  // Precondition: !at_end(); every caller checks first.
  char peek() const { return s_[pos_]; }
  bool consume(char c) {
    if (at_end() || peek() != c) return false;
    ++pos_;
    return true;
  }
  void skip_ows() {
    while (!at_end() && (peek() == ' ' || peek() == '\t')) ++pos_;
  }
  std::string_view token() {
    const std::size_t start = pos_;
    while (!at_end() && is_tchar(peek())) ++pos_;
    return s_.substr(start, pos_ - start);
  }
  // An unquoted value must be a non-empty token. A quoted one may be empty, and a backslash
  // escapes the next byte, so "utf\-8" in quotes gives utf-8.
  bool parameter_value(std::string& out) {
    if (!consume('"')) {
      out = token();
      return !out.empty();
    }
    while (!at_end()) {
      const char c = s_[pos_++];
      if (c == '"') return true;
      if (c == '\\') {
        // A backslash as the last byte leaves the quoted string unterminated, which is a parse
        // failure.
        if (at_end()) return false;
        out += s_[pos_++];
      } else {
        out += c;
      }
    }
    return false;  // unterminated quoted string
  }
  std::string_view s_;
  std::size_t pos_ = 0;
};

// --- decoders ---

void append_utf16(std::string& out, std::string_view in, bool big_endian) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  // Assembles one 16-bit unit from the two bytes at i in the chosen byte order; the caller
  // guarantees i + 1 < n.
  auto unit = [&](std::size_t i) -> char32_t {
    return big_endian ? (char32_t{p[i]} << 8 | p[i + 1]) : (char32_t{p[i + 1]} << 8 | p[i]);
  };
  std::size_t i = 0;
  // Runs while at least two bytes remain; an odd final byte is handled after the loop.
  while (i + 1 < n) {
    const char32_t u = unit(i);
    i += 2;
    if (u < 0xD800 || u > 0xDFFF) {
      append_code_point(out, u);
    } else if (u <= 0xDBFF && i + 1 < n && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
      // Surrogate pair: lead 0xD83D with trail 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // U+1F600, and both units are consumed.
      append_code_point(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i) - 0xDC00));
      i += 2;
    } else if (u <= 0xDBFF && i + 1 == n) {
      // A lead surrogate and one lone byte end the input: one error for both.
      i = n;
      // Jumping i to n keeps the final odd-byte check from adding a second U+FFFD.
      out.append(util::kReplacementCharacter);
    } else {
      // A lone trail, or a lead not followed by a trail, costs only its own two bytes, so the next
      // unit is judged afresh and a real pair that follows still decodes.
      out.append(util::kReplacementCharacter);
    }
  }
  // A single leftover byte after the loop becomes one U+FFFD.
  if (i < n) out.append(util::kReplacementCharacter);
}

// Code points for bytes 0x80-0x9F, indexed by byte minus 0x80, so byte 0x85 takes entry 5.
constexpr std::array<char16_t, 32> kWindows1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void append_windows_1252(std::string& out, std::string_view in) {
  for (unsigned char b : in) {
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // Bytes 0xA0-0xFF are their own code points, so 0xE9 becomes U+00E9.
      append_code_point(out, b < 0xA0 ? kWindows1252High[b - 0x80] : char32_t{b});
    }
  }
}

void append_user_defined(std::string& out, std::string_view in) {
  for (unsigned char b : in) {
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // Byte 0x80 becomes U+F780 and 0xFF becomes U+F7FF.
      append_code_point(out, 0xF780 + (b - 0x80));
    }
  }
}

// glibc's iconv has no replacement mode: every EILSEQ or EINVAL becomes U+FFFD and decoding goes
// on after the offending byte.
void append_iconv(std::string& out, const char* from, std::string_view in) {
  iconv_t cd = iconv_open("UTF-8", from);
  // A converter glibc cannot open makes the body decode as lossy UTF-8 instead of failing.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    util::append_utf8_lossy(out, in);
    return;
  }
  const bool gb18030 = std::string_view(from) == "GB18030";
  // POSIX iconv takes a non-const char** for its input, but it only reads the bytes.
  char* in_ptr = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char buffer[4096];
  for (;;) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    // Once the input is used up, a null-input call asks the converter to flush its shift state,
    // for example the trailing reset of ISO-2022-JP.
    const std::size_t done = in_left > 0 ? iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left)
                                         : iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
    // errno is saved before out.append, which may itself change errno.
    const int error = errno;
    // Output made before an error is kept, so the U+FFFD lands in its proper place.
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    if (done != static_cast<std::size_t>(-1)) {
      // The loop ends only when no input remains and a flush produced nothing. An empty body
      // therefore ends after one flush.
      if (in_left == 0 && out_ptr == buffer) break;  // input and shift state flushed
      continue;
    }
    // The 4096-byte buffer filled up; the bytes were appended, so the next pass starts with an
    // empty buffer.
    if (error == E2BIG) continue;
    if (error == EILSEQ && in_left > 0) {
      // The GB18030 decoder of the Encoding Standard reads a lone 0x80 as the euro sign.
      if (gb18030 && static_cast<unsigned char>(*in_ptr) == 0x80) {
        out.append("\xE2\x82\xAC");
      } else {
        out.append(util::kReplacementCharacter);
      }
      // Skipping exactly one byte lets the rest of a bad sequence resynchronise on the following
      // bytes.
      ++in_ptr;
      --in_left;
      continue;
    }
    // EINVAL: the input ends inside a sequence.
    out.append(util::kReplacementCharacter);
    // Dropping the truncated tail sends the next pass into the flush branch.
    in_left = 0;
  }
  iconv_close(cd);
}

}  // namespace

std::optional<std::string> content_type_charset(std::string_view content_type) {
  for (char c : content_type) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes below 0x20 other than TAB, DEL, and any non-ASCII byte reject the whole header, and
    // the decoder then uses UTF-8.
    if (b != '\t' && (b < 0x20 || b > 0x7E)) return std::nullopt;
  }
  std::optional<std::string> charset;
  if (!MediaTypeParser(content_type).parse(charset)) return std::nullopt;
  return charset;
}

std::string decode_body_text(std::string_view content_type, std::string_view body) {
  Encoding encoding = kUtf8;
  // Checked in this order, a BOM beats any header charset; the UTF-8 BOM keeps kUtf8 and is only
  // stripped.
  if (body.starts_with("\xEF\xBB\xBF")) {
    body.remove_prefix(3);
  } else if (body.starts_with("\xFF\xFE")) {
    encoding = {Kind::kUtf16Le, nullptr};
    body.remove_prefix(2);
  } else if (body.starts_with("\xFE\xFF")) {
    encoding = {Kind::kUtf16Be, nullptr};
    body.remove_prefix(2);
  } else if (auto label = content_type_charset(content_type)) {
    encoding = encoding_for_label(*label);
  }

  std::string text;
  // Reserves one output byte per input byte; decoders that expand bytes simply grow the string.
  text.reserve(body.size());
  switch (encoding.kind) {
    case Kind::kUtf8:
      util::append_utf8_lossy(text, body);
      break;
    case Kind::kUtf16Le:
      append_utf16(text, body, false);
      break;
    case Kind::kUtf16Be:
      append_utf16(text, body, true);
      break;
    case Kind::kWindows1252:
      append_windows_1252(text, body);
      break;
    case Kind::kUserDefined:
      append_user_defined(text, body);
      break;
    case Kind::kReplacement:
      // Replacement labels map all non-empty input to a single U+FFFD and an empty body to "".
      if (!body.empty()) text.append(util::kReplacementCharacter);
      break;
    case Kind::kIconv:
      append_iconv(text, encoding.iconv_name, body);
      break;
  }
  return text;
}

}  // namespace velmora::services
