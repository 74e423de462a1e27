#include "core/export_name.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/clock.h"

namespace velmora {

namespace {

bool keeps(UChar32 c) {
  if (c < 0) return false;  // ill-formed byte
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  }
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(c)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string sanitize_export_name(std::string_view card_name) {
  std::string out;
  out.reserve(card_name.size());
  const auto* s = reinterpret_cast<const uint8_t*>(card_name.data());
  const auto length = static_cast<int32_t>(card_name.size());
  int32_t i = 0;
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (keeps(c)) {
      out.append(card_name.data() + start, static_cast<std::size_t>(i - start));
    } else {
      out.push_back('_');
    }
  }
  return out;
}

std::string format_export_timestamp(std::int64_t unix_seconds) { return format_local_time(unix_seconds, "%Y%m%d_%H%M%S"); }

}  // namespace velmora
