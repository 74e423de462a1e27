// Tables of timed events for the shell's clocked state machines (the watchdog, the close flow):
// at `ms` on the machine's clock, `what` happens and, where the machine answers, must answer
// `expect`. Each test file maps `what` to the machine's calls.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace velmora::shell::testing {

template <class Action>
struct Event {
  int ms;
  std::string what;
  Action expect = Action::none;
};

template <class Action>
struct Case {
  std::string name;
  std::vector<Event<Action>> events;
};

// The moment `ms` milliseconds after the clock's epoch.
template <class Time>
Time at(int ms) {
  return Time{} + std::chrono::milliseconds(ms);
}

}  // namespace velmora::shell::testing
