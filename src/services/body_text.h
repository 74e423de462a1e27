// Reading a response body as text: the charset named by Content-Type, looked up in the WHATWG
// label table (unknown or absent: UTF-8), a leading byte-order mark overriding it, malformed input
// as U+FFFD. Pure and thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::services {

// The raw value of the first "charset" parameter of a Content-Type header value. Nothing when the
// value holds a byte outside visible ASCII, space and TAB, when it does not parse as a media type
// (type "/" subtype tokens, ";" parameters with token or quoted-string values), or when it names
// no charset. A quoted value comes back unquoted.
std::optional<std::string> content_type_charset(std::string_view content_type);

// The body as UTF-8 text. `content_type` is the header's value ("" when absent). The charset label
// is trimmed of ASCII white space, lower-cased and looked up in the WHATWG label table: the
// GBK labels decode as GB18030, latin1/ascii labels as windows-1252, "utf-16" as UTF-16LE, a
// replacement label gives one U+FFFD for a non-empty body, "x-user-defined" maps 0x80-0xFF to
// U+F780-U+F7FF. A BOM (EF BB BF, FF FE, FE FF) overrides the label and is removed.
std::string decode_body_text(std::string_view content_type, std::string_view body);

}  // namespace velmora::services
