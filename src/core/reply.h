// A handler's successful result and its JSON encoding for the page.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/command_table.h"

namespace velmora {

class Reply {
 public:
  static Reply text(std::string value) { return Reply(ReplyKind::kText, std::move(value)); }
  // `compact_json` is the record writer's output, passed on unchanged.
  static Reply list(std::string compact_json) { return Reply(ReplyKind::kList, std::move(compact_json)); }
  static Reply record(std::string compact_json) { return Reply(ReplyKind::kRecord, std::move(compact_json)); }
  static Reply number(std::uint64_t value) { return Reply(ReplyKind::kNumber, std::to_string(value)); }
  static Reply boolean(bool value) { return Reply(ReplyKind::kBoolean, value ? "true" : "false"); }
  static Reply null() { return Reply(ReplyKind::kNull, "null"); }

  ReplyKind kind() const { return kind_; }

  // The reply as JSON text. A text becomes one JSON string (ill-formed UTF-8 as U+FFFD); the
  // other kinds are already JSON. Never throws except for allocation.
  std::string encode() &&;

 private:
  Reply(ReplyKind kind, std::string body) : kind_(kind), body_(std::move(body)) {}
  ReplyKind kind_;
  std::string body_;
};

// A handler's outcome: its reply, or its error text for the page, passed on unchanged.
using Outcome = std::expected<Reply, std::string>;

}  // namespace velmora
