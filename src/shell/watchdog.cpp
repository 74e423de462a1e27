/*
 * Tracks silence from two witnesses. Each update marks when a silence starts or ends, and settle()
 * keeps every ended silence of at least kLate in a trimmed deque. poll() combines deadline() and
 * late_within() to decide whether to ask or withdraw. waited() moves both the patience start and
 * the window start to the moment of the wait.
 */
#include "shell/watchdog.h"

#include <algorithm>

namespace velmora::shell {

void Watchdog::engine_reported(bool responsive, Time now) {
  // The silence start is read before the change so that settle can tell whether this change ended
  // a silence.
  const auto before = silent_since();
  if (responsive)
    engine_since_.reset();
  else if (!engine_since_)
    engine_since_ = now;
  settle(before, now);
}

void Watchdog::probe_sent(Time now) {
  if (!probe_since_) probe_since_ = now;
}

void Watchdog::probe_answered(Time now) {
  const auto before = silent_since();
  probe_since_.reset();
  settle(before, now);
}

void Watchdog::settle(std::optional<Time> silent_before, Time now) {
  // Continues only when a silence was going on and this change ended it. The deque is trimmed only
  // here, but late_within clips any older entries to its range.
  if (!silent_before || silent()) return;
  if (now - *silent_before >= kLate) late_.emplace_back(*silent_before, now);
  while (!late_.empty() && late_.front().second < now - kWindow) late_.pop_front();
}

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

Watchdog::Duration Watchdog::late_within(Time from, Time now) const {
  Duration total{};
  const auto add = [&](Time start, Time end) {
    const Time a = std::max(start, from), b = std::min(end, now);
    if (b > a) total += b - a;
  };
  for (const auto& [start, end] : late_) add(start, end);
  if (const auto since = silent_since(); since && now - *since >= kLate) add(*since, now);
  return total;
}

Watchdog::Action Watchdog::poll(Time now) {
  if (asking_) {
    // The question stays while the page is silent, or until kSteady has passed since the last
    // lateness ended; lateness ending at t=3 s keeps it open until t=5 s.
    if (silent() || (!late_.empty() && now - late_.back().second < kSteady)) return Action::none;
    asking_ = false;
    return Action::withdraw;
  }
  const auto due = deadline();
  // The window starts at the later of the last wait and kWindow before now, so lateness from
  // before a wait never counts.
  const Time window_start = waited_at_ ? std::max(*waited_at_, now - kWindow) : now - kWindow;
  if ((due && now >= *due) || late_within(window_start, now) >= kStalled) {
    asking_ = true;
    return Action::ask;
  }
  return Action::none;
}

void Watchdog::waited(Time now) {
  asking_ = false;
  waited_at_ = now;
}

}  // namespace velmora::shell
