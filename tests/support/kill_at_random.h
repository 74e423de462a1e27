// For tests that a kill at any moment leaves the files whole: a forked child repeats a step until
// it is killed with SIGKILL at a random moment after its first step.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>

namespace velmora::testing {

// Forks a child that calls `step(0)`, `step(1)`, … until killed; `step` answers false on a
// failure, which ends the child with status 2. Waits for the first step to finish, spins for a
// random moment of up to 20 ms (not a sleep: the kill should land anywhere in the loop), kills
// the child and reaps it. Answers "" when the child died of the kill, else what went wrong. Call
// only where no other thread runs (fork).
inline std::string kill_at_random(std::mt19937& rng, const std::function<bool(unsigned)>& step) {
  int ready[2];
  if (::pipe(ready) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(ready[0]);
    for (unsigned i = 0;; ++i) {
      if (!step(i)) ::_exit(2);
      if (i == 0) (void)!::write(ready[1], "r", 1);
    }
  }
  ::close(ready[1]);
  char byte;
  const bool started = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 20000);
  while (started && std::chrono::steady_clock::now() < until) {
  }
  ::kill(child, SIGKILL);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return "waitpid failed";
  if (!started || !WIFSIGNALED(status)) return "the child's step failed";
  return "";
}

}  // namespace velmora::testing
