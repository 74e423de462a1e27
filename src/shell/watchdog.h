// When the shell asks the user about a page that stopped answering. Two witnesses report on the
// web process: the engine's responsiveness flag (it turns false when the process leaves one of
// the engine's own checks unanswered, which only some input events start), and the shell's
// heartbeat, a trivial script the shell sends while none is outstanding. The page counts as
// silent from the earlier of "the engine says unresponsive" and "the oldest heartbeat is still
// unanswered"; a silence of at least kLate is lateness.
//
// The user is asked when the page has been silent for kPatience without a break, or when it has
// been late for kStalled of the last kWindow (a page that answers now and then between long
// stretches of work). Pure: every moment is handed in. Not thread-safe; the shell uses it on the
// main thread.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <utility>

namespace velmora::shell {

class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;
  using Duration = Clock::duration;

  // How long the page may be silent without a break before the user is asked.
  static constexpr std::chrono::seconds kPatience{5};
  // A silence this long or longer is lateness; shorter ones are the page's ordinary work.
  static constexpr std::chrono::seconds kLate{1};
  // The recent past looked at, and how much of it spent late asks.
  static constexpr std::chrono::seconds kWindow{10};
  static constexpr std::chrono::milliseconds kStalled{7500};
  // An open question is withdrawn once the page has answered without lateness this long.
  static constexpr std::chrono::seconds kSteady{2};

  enum class Action {
    none,
    ask,       // show the question; the watchdog counts it as open until answered() or withdraw
    withdraw,  // the page answers again: take the open question away, unanswered
  };

  void engine_reported(bool responsive, Time now);
  // The heartbeat: a probe sent (ignored while one is outstanding) and its answer.
  void probe_sent(Time now);
  void probe_answered(Time now);
  bool probe_outstanding() const { return probe_since_.has_value(); }

  // What to do at `now`. After ask it answers none until the question is answered or withdrawn.
  Action poll(Time now);
  // The user chose to wait: the page gets a full patience, and a fresh window, from `now`.
  void waited(Time now);
  // A new web process (after a reload or a crash): nothing of the old one counts.
  void restart() { *this = Watchdog(); }

  bool silent() const { return silent_since().has_value(); }
  bool asking() const { return asking_; }
  // When poll() will answer ask for an unbroken silence if nothing changes; nullopt while the
  // page answers or a question is open.
  std::optional<Time> deadline() const;
  // How long the page was late within [from, now], the silence still going on included.
  Duration late_within(Time from, Time now) const;

 private:
  std::optional<Time> silent_since() const;
  // Called after a witness changed: a silence that just ended is kept if it was lateness.
  void settle(std::optional<Time> silent_before, Time now);

  std::optional<Time> engine_since_;        // the engine says unresponsive since then
  std::optional<Time> probe_since_;         // a probe sent then is still unanswered
  std::optional<Time> waited_at_;           // the user's last "wait"
  std::deque<std::pair<Time, Time>> late_;  // ended lateness, oldest first, within kWindow of the last end
  bool asking_ = false;
};

}  // namespace velmora::shell
