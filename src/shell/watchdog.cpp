#include "shell/watchdog.h"

#include <algorithm>

namespace velmora::shell {

void Watchdog::engine_reported(bool responsive, Time now) {
  if (responsive) engine_since_.reset();
  else if (!engine_since_) engine_since_ = now;
}

void Watchdog::probe_sent(Time now) {
  if (!probe_since_) probe_since_ = now;
}

void Watchdog::probe_answered() { probe_since_.reset(); }

std::optional<Watchdog::Time> Watchdog::silent_since() const {
  if (engine_since_ && probe_since_) return std::min(*engine_since_, *probe_since_);
  return engine_since_ ? engine_since_ : probe_since_;
}

std::optional<Watchdog::Time> Watchdog::deadline() const {
  const auto since = silent_since();
  if (!since || asking_) return std::nullopt;
  // A wait counts only within the silence it answered.
  const Time from = waited_at_ && *waited_at_ > *since ? *waited_at_ : *since;
  return from + kPatience;
}

Watchdog::Action Watchdog::poll(Time now) {
  if (asking_) {
    if (silent()) return Action::none;
    asking_ = false;
    return Action::withdraw;
  }
  const auto due = deadline();
  if (!due || now < *due) return Action::none;
  asking_ = true;
  return Action::ask;
}

void Watchdog::waited(Time now) {
  asking_ = false;
  waited_at_ = now;
}

}  // namespace velmora::shell
