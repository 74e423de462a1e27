// The page's event listeners. Not thread-safe: the shell uses it on the main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::shell {

struct Listener {
  std::uint64_t id;
  std::uint64_t handler;  // the page's callback number
};

class ListenerTable {
 public:
  // Ids count up from 1 and are never reused, not even after reset().
  std::uint64_t listen(std::string event, std::uint64_t handler);
  void unlisten(std::string_view event, std::uint64_t id);
  // The listeners of `event`, in the order they were added.
  std::vector<Listener> listeners_of(std::string_view event) const;
  void reset() { entries_.clear(); }

 private:
  struct Entry {
    std::string event;
    Listener listener;
  };
  std::vector<Entry> entries_;
  std::uint64_t next_id_ = 1;
};

// The script that runs one listener's callback with {"event":…,"id":…,"payload":…}.
// `payload_json` must be valid JSON text; it is spliced in unchanged.
std::string event_script(std::string_view event, const Listener& listener, std::string_view payload_json);

}  // namespace velmora::shell
