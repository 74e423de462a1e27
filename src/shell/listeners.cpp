/*
 * Keeps the page's listeners as a flat list of event and listener pairs, searched linearly. It
 * also builds the callback script that delivers one event to one listener.
 */
#include "shell/listeners.h"

#include <algorithm>

#include "json/found.h"

namespace velmora::shell {

std::uint64_t ListenerTable::listen(std::string event, std::uint64_t handler) {
  const auto id = next_id_++;
  entries_.push_back({std::move(event), {id, handler}});
  return id;
}

void ListenerTable::unlisten(std::string_view event, std::uint64_t id) {
  // Both id and event must match, so an id given with another event's name removes nothing.
  std::erase_if(entries_, [&](const Entry& e) { return e.listener.id == id && e.event == event; });
}

std::vector<Listener> ListenerTable::listeners_of(std::string_view event) const {
  std::vector<Listener> out;
  for (const auto& e : entries_)
    if (e.event == event) out.push_back(e.listener);
  return out;
}

std::string event_script(std::string_view event, const Listener& listener, std::string_view payload_json) {
  std::string s = "window.__VELMORA_BRIDGE__.callback(";
  // For handler 7, listener 3, event "x" and payload {}, this builds
  // window.__VELMORA_BRIDGE__.callback(7,{"event":"x","id":3,"payload":{}});
  s += std::to_string(listener.handler);
  s += ",{\"event\":";
  json::append_json_string(s, event);
  s += ",\"id\":";
  s += std::to_string(listener.id);
  s += ",\"payload\":";
  s += payload_json;
  s += "});";
  return s;
}

}  // namespace velmora::shell
