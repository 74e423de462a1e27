/*
 * Drives a CloseFlow through scripted timelines and checks the action each call returns. A close
 * request asks the page. The page's answer either starts closing or waits for the user's decision.
 * A page that does not answer within 1.5 s is closed anyway. Once closing has begun, a poll
 * destroys the window, held back up to 2 s while a reply is still streaming. Each case starts from
 * a fresh CloseFlow, so one case's events never carry into the next.
 */
#include "shell/close_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_events.h"

namespace velmora::shell {
namespace {

using A = CloseFlow::Action;
using P = CloseFlow::PageAnswer;

// Events: "close", "page close", "page ask", "page none", "keep", "decide close", "poll",
// "poll streaming"; each must answer `expect`.
using Event = testing::Event<A>;
using Case = testing::Case<A>;
CloseFlow::Time at(int ms) { return testing::at<CloseFlow::Time>(ms); }

void play(const Case& c) {
  CloseFlow w;
  for (const Event& e : c.events) {
    SCOPED_TRACE(c.name + " at " + std::to_string(e.ms) + " ms: " + e.what);
    A got = A::none;
    // Each event name maps to exactly one CloseFlow call. FAIL() returns from play, so a misspelt
    // event ends the case before any comparison.
    if (e.what == "close")
      got = w.requested(at(e.ms));
    else if (e.what == "page close")
      got = w.page_answered(P::close, at(e.ms));
    else if (e.what == "page ask")
      got = w.page_answered(P::ask, at(e.ms));
    else if (e.what == "page none")
      got = w.page_answered(std::nullopt, at(e.ms));
    else if (e.what == "keep")
      got = w.decided(false, at(e.ms));
    else if (e.what == "decide close")
      got = w.decided(true, at(e.ms));
    else if (e.what == "poll")
      got = w.poll(at(e.ms), false);
    else if (e.what == "poll streaming")
      got = w.poll(at(e.ms), true);
    else
      FAIL() << "unknown event";
    EXPECT_EQ(got, e.expect);
  }
}

TEST(CloseFlow, ThePageDecides) {
  // The patience stops once the page answers "ask": a poll a minute later still returns none, and
  // only the user's decision moves on. A second close while the page has not answered returns none
  // and keeps the first deadline: 0 + 1500, not 500 + 1500.
  const Case cases[] = {
      {"nothing to lose: closes at once",
       {{0, "close", A::ask_page}, {10, "page close", A::begin_closing}, {20, "poll", A::destroy}}},
      {"a page without the hook closes at once",
       {{0, "close", A::ask_page}, {10, "page none", A::begin_closing}, {20, "poll", A::destroy}}},
      {"the user keeps the window: open again, and a new close asks again",
       {{0, "close", A::ask_page},
        {10, "page ask", A::await_decision},
        {60000, "poll", A::none},
        {61000, "keep", A::none},
        {62000, "poll", A::none},
        {63000, "close", A::ask_page}}},
      {"the user closes after a long while: no patience runs while the user is asked",
       {{0, "close", A::ask_page},
        {10, "page ask", A::await_decision},
        {30000, "poll", A::none},
        {30000, "decide close", A::begin_closing},
        {30010, "poll", A::destroy}}},
      {"a second close while the request is out changes nothing",
       {{0, "close", A::ask_page}, {500, "close", A::none}, {1499, "poll", A::none}, {1500, "poll", A::begin_closing}}},
  };
  for (const Case& c : cases) play(c);
}

TEST(CloseFlow, AFrozenPageClosesAfterItsPatience) {
  // The patience runs 1.5 s from the request and is checked on poll: 1499 gives none, 1500 begins
  // closing. A close while the user is being asked restarts it, so 5000 + 1500 = 6500. An answer
  // after closing began returns none.
  const Case cases[] = {
      {"no answer: closes at 1.5 s, not before",
       {{0, "close", A::ask_page},
        {1499, "poll", A::none},
        {1500, "poll", A::begin_closing},
        {1510, "poll", A::destroy}}},
      {"frozen while asking the user: the next close gets the patience again",
       {{0, "close", A::ask_page},
        {10, "page ask", A::await_decision},
        {5000, "close", A::ask_page},
        {6499, "poll", A::none},
        {6500, "poll", A::begin_closing}}},
      {"an answer after the patience is too late",
       {{0, "close", A::ask_page},
        {1500, "poll", A::begin_closing},
        {2000, "page ask", A::none},
        {2010, "poll", A::destroy}}},
  };
  for (const Case& c : cases) play(c);
}

TEST(CloseFlow, AStreamingReplyGetsItsGrace) {
  // While a reply streams, polls return none until streaming stops or 2 s have passed since
  // closing began: 10 + 2000 = 2010. destroy comes once; later polls, requests and decisions
  // return none.
  const Case cases[] = {
      {"the reply's command ends: the window goes then",
       {{0, "close", A::ask_page},
        {10, "page close", A::begin_closing},
        {20, "poll streaming", A::none},
        {900, "poll streaming", A::none},
        {950, "poll", A::destroy}}},
      {"a command that does not end: the window goes after 2 s",
       {{0, "close", A::ask_page},
        {10, "page close", A::begin_closing},
        {2009, "poll streaming", A::none},
        {2010, "poll streaming", A::destroy},
        {3000, "poll streaming", A::none}}},
      {"closing ignores further requests and decisions",
       {{0, "close", A::ask_page},
        {10, "page close", A::begin_closing},
        {20, "close", A::none},
        {30, "keep", A::none},
        {40, "poll", A::destroy},
        {50, "close", A::none}}},
  };
  for (const Case& c : cases) play(c);
}

TEST(CloseFlow, ReadsThePagesAnswer) {
  // Only the exact strings "close" and "ask" count. Any other text, including case or space
  // variants, gives no answer, which the flow treats like a page without the hook.
  EXPECT_EQ(close_answer_of("close"), P::close);
  EXPECT_EQ(close_answer_of("ask"), P::ask);
  for (const char* other : {"", "Close", "ask ", "true", "undefined"})
    EXPECT_EQ(close_answer_of(other), std::nullopt) << other;
}

}  // namespace
}  // namespace velmora::shell
