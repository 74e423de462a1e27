/*
 * Keeps the page's named text slots in a map keyed by name. put() checks the name and its bound,
 * versions_json() reports every known slot, and text() hands a slot back unchanged.
 */
#include "shell/kept_texts.h"

#include <nlohmann/json.hpp>

namespace velmora::shell {
namespace {

// These are the slots versions_json() reports. Each name here needs a bound in max_bytes(), or
// put() refuses it.
constexpr std::string_view kSlotNames[] = {"drafts", "creator"};

}  // namespace

std::size_t KeptTexts::max_bytes(std::string_view name) {
  if (name == "drafts") return kDraftsMaxBytes;
  if (name == "creator") return kCreatorMaxBytes;
  return 0;
}

KeptTexts::Put KeptTexts::put(std::string_view name, std::string version, std::optional<std::string> text) {
  const std::size_t bound = max_bytes(name);
  // Unknown names are refused here, before the slot map is touched.
  if (bound == 0) return Put::refused;
  if (!text) {
    if (auto it = slots_.find(name); it != slots_.end()) slots_.erase(it);
    return Put::dropped;
  }
  // For "drafts", a text of 8 MiB plus one byte is refused, while one of exactly 8 MiB is kept.
  if (text->size() > bound) {
    // Held as empty under the page's version, so that the page does not send it again unchanged.
    slots_.insert_or_assign(std::string(name), Slot{std::move(version), std::string()});
    return Put::refused;
  }
  slots_.insert_or_assign(std::string(name), Slot{std::move(version), std::move(*text)});
  return Put::kept;
}

std::string KeptTexts::versions_json() const {
  nlohmann::json versions = nlohmann::json::object();
  for (std::string_view name : kSlotNames) {
    auto it = slots_.find(name);
    versions[std::string(name)] = it == slots_.end() ? std::string() : it->second.version;
  }
  // Invalid UTF-8 in a version is replaced instead of throwing.
  return versions.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string_view KeptTexts::text(std::string_view name) const {
  auto it = slots_.find(name);
  return it == slots_.end() ? std::string_view() : std::string_view(it->second.text);
}

}  // namespace velmora::shell
