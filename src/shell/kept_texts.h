// What the page keeps with the shell so that the page loaded again after it froze, crashed or
// passed its memory limit gets it back: a few named slots of text ("drafts": every card's unsent
// message; "creator": the creator's unsaved card), each with the page's version of it. The shell
// never reads the texts; it bounds each slot and hands the texts back as they came.
//
// Pure. Not thread-safe; the shell uses it on the main thread.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::shell {

class KeptTexts {
 public:
  struct Slot {
    std::string version;
    std::string text;
  };

  // The slots the page may keep, with the most bytes each may hold.
  static constexpr std::size_t kDraftsMaxBytes = std::size_t{8} << 20;
  static constexpr std::size_t kCreatorMaxBytes = std::size_t{64} << 20;
  // The bound of slot `name`; 0 for a name that is not a slot.
  static std::size_t max_bytes(std::string_view name);

  enum class Put { kept, dropped, refused };
  // The page's answer for slot `name`: a new version with its text, or (text nullopt) nothing to
  // keep there any more. A name that is not a slot is refused and changes nothing; a text over
  // the slot's bound is refused and leaves the slot empty under that version.
  Put put(std::string_view name, std::string version, std::optional<std::string> text);

  // {"drafts":"…","creator":"…"}: the version held of every slot, "" for an empty one. The page
  // answers only for slots whose version differs.
  std::string versions_json() const;

  const std::map<std::string, Slot, std::less<>>& slots() const { return slots_; }
  // The text of slot `name`; "" when it is empty.
  std::string_view text(std::string_view name) const;
  bool empty() const { return slots_.empty(); }

 private:
  std::map<std::string, Slot, std::less<>> slots_;
};

}  // namespace velmora::shell
