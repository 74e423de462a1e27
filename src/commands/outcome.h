// Turning a command body's result into the handler's Outcome.
#pragma once

#include <expected>
#include <string>

#include "core/reply.h"

namespace velmora {

// The text as a text reply, or the error passed on.
inline Outcome text_outcome(std::expected<std::string, std::string>&& text) {
  if (!text) return std::unexpected(std::move(text.error()));
  return Reply::text(std::move(*text));
}

// null, or the error passed on.
inline Outcome null_outcome(std::expected<void, std::string>&& done) {
  if (!done) return std::unexpected(std::move(done.error()));
  return Reply::null();
}

}  // namespace velmora
