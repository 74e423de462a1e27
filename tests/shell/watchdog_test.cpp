/*
 * Tests Watchdog, a clocked state machine that decides when to ask the user about a page that has
 * stopped responding. It has two witnesses: heartbeat probes sent and answered, and the engine's
 * own responsiveness flag. poll answers ask, withdraw or none, and deadline gives the moment an
 * ask would fall due. play runs tables of timed events through one machine, and watch_busy_page
 * imitates the shell's 500 ms probing of a page that is busy for part of every period.
 */
#include "shell/watchdog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scripted_events.h"

namespace velmora::shell {
namespace {

using A = Watchdog::Action;

// Events: "engine down", "engine up", "sent", "answered", "wait", "restart", or "poll", which
// must answer `expect`.
using Event = testing::Event<A>;
using Case = testing::Case<A>;
// Tables speak in plain milliseconds; this builds the machine's time points from them.
Watchdog::Time at(int ms) { return testing::at<Watchdog::Time>(ms); }

void play(const Case& c) {
  Watchdog w;
  for (const Event& e : c.events) {
    SCOPED_TRACE(c.name + " at " + std::to_string(e.ms) + " ms: " + e.what);
    // Each event name calls one method; an unrecognized name fails the case instead of being
    // skipped.
    if (e.what == "engine down")
      w.engine_reported(false, at(e.ms));
    else if (e.what == "engine up")
      w.engine_reported(true, at(e.ms));
    else if (e.what == "sent")
      w.probe_sent(at(e.ms));
    else if (e.what == "answered")
      w.probe_answered(at(e.ms));
    else if (e.what == "wait")
      w.waited(at(e.ms));
    else if (e.what == "restart")
      w.restart();
    else if (e.what == "poll")
      EXPECT_EQ(w.poll(at(e.ms)), e.expect);
    else
      FAIL() << "unknown event";
  }
}

TEST(Watchdog, AsksAfterFiveSilentSeconds) {
  // Silence starts at the earlier of an unanswered probe or engine-down, and a repeated probe or
  // report does not move it. The ask comes at exactly 5000 ms. Silence ends only when both
  // witnesses are fine: in the last row the probe sent at 1000 is still open after the engine
  // recovers, so the ask comes at 6000.
  const Case cases[] = {
      {"an answered heartbeat is never silence",
       {{0, "sent"}, {20, "answered"}, {1000, "sent"}, {1010, "answered"}, {9000, "poll", A::none}}},
      {"an unanswered heartbeat: asked at five seconds, not before",
       {{0, "sent"}, {4999, "poll", A::none}, {5000, "poll", A::ask}}},
      {"a second probe while one is outstanding does not move the start",
       {{0, "sent"}, {3000, "sent"}, {5000, "poll", A::ask}}},
      {"the engine's flag alone", {{1000, "engine down"}, {5999, "poll", A::none}, {6000, "poll", A::ask}}},
      {"the earlier witness counts", {{1000, "sent"}, {3000, "engine down"}, {6000, "poll", A::ask}}},
      {"the engine saying down twice keeps the first moment",
       {{0, "engine down"}, {4000, "engine down"}, {5000, "poll", A::ask}}},
      {"silence that ends in time is forgotten",
       {{0, "sent"}, {2000, "answered"}, {4500, "sent"}, {9000, "poll", A::none}, {9500, "poll", A::ask}}},
      {"an engine that recovers while a probe is unanswered: still silent",
       {{0, "engine down"}, {1000, "sent"}, {2000, "engine up"}, {5000, "poll", A::none}, {6000, "poll", A::ask}}},
  };
  for (const Case& c : cases) play(c);
}

TEST(Watchdog, OneQuestionAtATime) {
  // The ask is given once. The withdrawal comes 2000 ms after both witnesses are fine, so an
  // answer at 7000 gives a withdrawal at 9000. A probe answered within 500 ms does not delay it.
  // The probe open from 7100 to 8500 restarts the two seconds from 8500, giving 10500.
  const Case cases[] = {
      {"asked once while the question is open",
       {{0, "sent"}, {5000, "poll", A::ask}, {6000, "poll", A::none}, {60000, "poll", A::none}}},
      {"the page answers while the question is open: withdrawn once, after two steady seconds",
       {{0, "sent"},
        {5000, "poll", A::ask},
        {7000, "answered"},
        {7000, "poll", A::none},
        {8999, "poll", A::none},
        {9000, "poll", A::withdraw},
        {10000, "poll", A::none}}},
      {"withdrawn only when both witnesses answer",
       {{0, "engine down"},
        {0, "sent"},
        {5000, "poll", A::ask},
        {6000, "answered"},
        {8000, "poll", A::none},
        {8500, "engine up"},
        {10499, "poll", A::none},
        {10500, "poll", A::withdraw}}},
      {"a short silence does not hold the withdrawal back",
       {{0, "sent"},
        {5000, "poll", A::ask},
        {7000, "answered"},
        {8000, "sent"},
        {8500, "answered"},
        {9000, "poll", A::withdraw}}},
      {"a page late again within the two seconds keeps the question",
       {{0, "sent"},
        {5000, "poll", A::ask},
        {7000, "answered"},
        {7100, "sent"},
        {8000, "poll", A::none},
        {8500, "answered"},
        {10000, "poll", A::none},
        {10500, "poll", A::withdraw}}},
  };
  for (const Case& c : cases) play(c);
}

TEST(Watchdog, WaitGivesAnotherFullPatience) {
  // A wait at 6000 moves the next ask to 11000, a full five seconds on, and an answer after the
  // wait clears the silence for good.
  const Case cases[] = {
      {"asked again five seconds after the wait",
       {{0, "sent"}, {5000, "poll", A::ask}, {6000, "wait"}, {10999, "poll", A::none}, {11000, "poll", A::ask}}},
      {"a page that answers after the wait is not asked again",
       {{0, "sent"}, {5000, "poll", A::ask}, {5200, "wait"}, {8000, "answered"}, {20000, "poll", A::none}}},
      {"a later silence is measured from its own start, not from the old wait",
       {{0, "sent"},
        {5000, "poll", A::ask},
        {5100, "wait"},
        {6000, "answered"},
        {30000, "sent"},
        {34999, "poll", A::none},
        {35000, "poll", A::ask}}},
  };
  for (const Case& c : cases) play(c);
}

TEST(Watchdog, RestartForgetsTheOldProcess) {
  // Restart discards both witnesses' state, and a probe after it is timed from its own send.
  const Case cases[] = {
      {"nothing of the old process counts",
       {{0, "sent"}, {0, "engine down"}, {5000, "poll", A::ask}, {5500, "restart"}, {20000, "poll", A::none}}},
      {"a new silence after the restart is measured afresh",
       {{0, "sent"},
        {5000, "poll", A::ask},
        {5500, "restart"},
        {6000, "sent"},
        {10999, "poll", A::none},
        {11000, "poll", A::ask}}},
  };
  for (const Case& c : cases) play(c);
}

// A page busy for `busy_ms` of every `period_ms` (from 0 on), watched as the shell does: a probe
// on every 500 ms tick while none is outstanding, answered at the first free moment, and a poll
// after each tick and each answer. The actions other than none, with their moments.
std::vector<std::pair<int, A>> watch_busy_page(int busy_ms, int period_ms, int until_ms) {
  // The page is busy during the first busy_ms of each period, counting from 0.
  const auto busy = [&](int ms) { return ms % period_ms < busy_ms; };
  Watchdog w;
  std::vector<std::pair<int, A>> seen;
  std::optional<int> sent;
  // Stepping one millisecond at a time, an outstanding probe is answered at the first free
  // millisecond before the tick's own probe. A new probe goes out only on 500 ms ticks with none
  // open.
  for (int ms = 0; ms <= until_ms; ++ms) {
    if (sent && !busy(ms)) {
      w.probe_answered(at(ms));
      sent.reset();
      if (const A a = w.poll(at(ms)); a != A::none) seen.emplace_back(ms, a);
    }
    if (ms % 500 != 0) continue;
    if (!sent) {
      w.probe_sent(at(ms));
      sent = ms;
    }
    if (const A a = w.poll(at(ms)); a != A::none) seen.emplace_back(ms, a);
  }
  return seen;
}

TEST(Watchdog, AsksAboutAMostlyStalledPage) {
  // Never five silent seconds in a row, yet answering only every 4.5 s.
  const auto seen = watch_busy_page(4500, 4530, 60000);
  // At 4500 busy of every 4530 ms, no probe stays open for five seconds, so the ask must come from
  // the lateness summed over the last ten seconds. It arrives within the first ten seconds and is
  // never repeated.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().second, A::ask);
  EXPECT_LE(seen.front().first, 10000);
  EXPECT_EQ(seen.size(), 1u) << "the question stays open while the page keeps stalling";
}

TEST(Watchdog, LeavesAPageThatIsOnlySometimesLateAlone) {
  struct Busy {
    int busy_ms, period_ms;
  };
  // None of these patterns may ever produce an ask.
  const Busy cases[] = {
      {2000, 10000},  // late a fifth of the time
      {3000, 6000},   // late half the time
      {900, 930},     // always answering within a second
  };
  for (const Busy& b : cases) {
    SCOPED_TRACE(std::to_string(b.busy_ms) + " ms of every " + std::to_string(b.period_ms));
    EXPECT_TRUE(watch_busy_page(b.busy_ms, b.period_ms, 60000).empty());
  }
}

TEST(Watchdog, MostlyStalledCountsTheLastTenSeconds) {
  // The unanswered stretches add up to 3000 + 3000 + 1400 = 7400 ms at 7800 and 7500 ms at 7900,
  // when the answer turns to ask. In the second row only 500 + 4000 + 400 = 4900 ms fall within
  // 3500–13500. After the wait, 3900 + 3499 = 7399 ms at 15699 and 3900 + 3600 = 7500 ms at 15800.
  const Case cases[] = {
      {"three late stretches add up",
       {{0, "sent"},
        {3000, "answered"},
        {3200, "sent"},
        {6200, "answered"},
        {6400, "sent"},
        {7800, "poll", A::none},
        {7900, "poll", A::ask}}},
      {"lateness older than ten seconds is forgotten",
       {{0, "sent"},
        {4000, "answered"},
        {9000, "sent"},
        {13000, "answered"},
        {13100, "sent"},
        {13500, "poll", A::none}}},
      {"a wait gives a fresh window",
       {{0, "sent"},
        {4000, "answered"},
        {4100, "sent"},
        {8000, "poll", A::ask},
        {8000, "wait"},
        {8100, "answered"},
        {8200, "sent"},
        {12100, "answered"},
        {12200, "sent"},
        {15699, "poll", A::none},
        {15800, "poll", A::ask}}},
  };
  for (const Case& c : cases) play(c);
}

// deadline is the moment poll would ask: 5000 ms after the earliest silence, so a probe at 1000
// gives 6000. An engine report dated 500 pulls that back to 5500. Once asked, there is no deadline
// until a wait at 7000 sets 12000.
TEST(Watchdog, Deadline) {
  Watchdog w;
  EXPECT_EQ(w.deadline(), std::nullopt);
  w.probe_sent(at(1000));
  EXPECT_EQ(w.deadline(), at(6000));
  w.engine_reported(false, at(500));
  EXPECT_EQ(w.deadline(), at(5500));
  EXPECT_EQ(w.poll(at(5500)), A::ask);
  EXPECT_EQ(w.deadline(), std::nullopt);
  w.waited(at(7000));
  EXPECT_EQ(w.deadline(), at(12000));
}

}  // namespace
}  // namespace velmora::shell
