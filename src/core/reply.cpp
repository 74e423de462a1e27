#include "core/reply.h"

#include "json/found.h"

namespace velmora {

std::string Reply::encode() && {
  if (kind_ != ReplyKind::kText) return std::move(body_);
  std::string out;
  json::append_json_string(out, body_);
  return out;
}

}  // namespace velmora
