#include "core/reply.h"

#include "json/found.h"

namespace velmora {

namespace {

// The length of `s` as a JSON string literal when `s` is well-formed UTF-8 (the usual case):
// quotes, one extra byte per `"` or `\`, five per other control character (an upper bound for
// \n and friends). Ill-formed bytes grow by two each and are not counted: they may reallocate.
std::size_t literal_size(std::string_view s) {
  std::size_t extra = 2;
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      extra += 1;
    } else if (c < 0x20) {
      extra += 5;
    }
  }
  return s.size() + extra;
}

}  // namespace

std::string Reply::encode() && {
  if (kind_ != ReplyKind::kText) return std::move(body_);
  // One pass into a buffer sized up front: a reply text can be 20 MiB (an asset as Base64), and
  // growth by doubling would hold twice that.
  std::string out;
  out.reserve(literal_size(body_));
  json::append_json_string(out, body_);
  std::string().swap(body_);
  return out;
}

}  // namespace velmora
