// When the shell asks the user about a page that stopped answering. Two witnesses report on the
// web process: the engine's responsiveness flag (it turns false when the process leaves one of
// the engine's own checks unanswered, which only some input events start), and the shell's
// heartbeat, a trivial script the shell sends while none is outstanding. The page counts as
// silent from the earlier of "the engine says unresponsive" and "the oldest heartbeat is still
// unanswered". Pure: every moment is handed in. Not thread-safe; the shell uses it on the main
// thread.
#pragma once

#include <chrono>
#include <optional>

namespace velmora::shell {

class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  // How long the page may be silent before the user is asked.
  static constexpr std::chrono::seconds kPatience{5};

  enum class Action {
    none,
    ask,       // show the question; the watchdog counts it as open until answered() or withdraw
    withdraw,  // the page answers again: take the open question away, unanswered
  };

  void engine_reported(bool responsive, Time now);
  // The heartbeat: a probe sent (ignored while one is outstanding) and its answer.
  void probe_sent(Time now);
  void probe_answered();
  bool probe_outstanding() const { return probe_since_.has_value(); }

  // What to do at `now`. After ask it answers none until the question is answered or withdrawn.
  Action poll(Time now);
  // The user chose to wait: the page gets a full patience again from `now`.
  void waited(Time now);
  // A new web process (after a reload or a crash): nothing of the old one counts.
  void restart() { *this = Watchdog(); }

  bool silent() const { return silent_since().has_value(); }
  bool asking() const { return asking_; }
  // When poll() will answer ask if nothing changes; nullopt while the page answers or a question
  // is open.
  std::optional<Time> deadline() const;

 private:
  std::optional<Time> silent_since() const;

  std::optional<Time> engine_since_;  // the engine says unresponsive since then
  std::optional<Time> probe_since_;   // a probe sent then is still unanswered
  std::optional<Time> waited_at_;     // the user's last "wait"
  bool asking_ = false;
};

}  // namespace velmora::shell
