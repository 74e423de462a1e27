/*
 * Turns a card name and a time into an export file name: sanitize_export_name keeps the code
 * points keeps() accepts and replaces the rest with "_", format_export_timestamp formats the local
 * stamp, and export_file_name joins the two, cutting the name so the whole fits kMaxFileNameBytes.
 */
#include "core/export_name.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "util/clock.h"

namespace velmora {

namespace {

bool keeps(UChar32 c) {
  // U8_NEXT yields a negative value for an ill-formed sequence, so whatever it stepped over
  // becomes one "_".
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
      // A kept code point is copied as its own bytes, i - start of them, so "Ab c!" gives "Ab_c_".
      out.append(card_name.data() + start, static_cast<std::size_t>(i - start));
    } else {
      out.push_back('_');
    }
  }
  return out;
}

std::string format_export_timestamp(std::int64_t unix_seconds) {
  return util::format_local_time(unix_seconds, "%Y%m%d_%H%M%S");
}

std::string export_file_name(std::string_view card_name, std::string_view stamp) {
  std::string name = sanitize_export_name(card_name);
  const std::size_t rest = stamp.size() + std::string_view("_.json").size();
  // With a 15-byte stamp, rest is 21, so the name may keep 234 bytes; a stamp of 250 bytes or more
  // leaves room 0 and an empty name.
  const std::size_t room = kMaxFileNameBytes > rest ? kMaxFileNameBytes - rest : 0;
  if (name.size() > room) {
    // The sanitized name is well-formed UTF-8: step back over continuation bytes to a lead byte.
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  name += '_';
  name += stamp;
  name += ".json";
  return name;
}

}  // namespace velmora
