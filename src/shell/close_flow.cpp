/*
 * Moves the close state machine between phases. requested starts a page question, page_answered
 * and decided settle it, and poll enforces the two time limits. Each call returns the one action
 * the shell must take next.
 */
#include "shell/close_flow.h"

namespace velmora::shell {

CloseFlow::Action CloseFlow::requested(Time now) {
  switch (phase_) {
    case Phase::open:
    case Phase::page_asks_user:  // the page shows its question again; a frozen page closes
      phase_ = Phase::asking_page;
      since_ = now;
      ++request_;
      return Action::ask_page;
    case Phase::asking_page:
    case Phase::closing:
    case Phase::gone:
      return Action::none;
  }
  return Action::none;
}

CloseFlow::Action CloseFlow::page_answered(std::optional<PageAnswer> answer, Time now) {
  if (phase_ != Phase::asking_page) return Action::none;
  if (answer == PageAnswer::ask) {
    phase_ = Phase::page_asks_user;
    return Action::await_decision;
  }
  // A "close" answer and no usable answer both close the window.
  return begin_closing(now);
}

CloseFlow::Action CloseFlow::decided(bool close, Time now) {
  // A decision that arrives while still in asking_page is honoured too, even though the page's
  // first answer has not been recorded.
  if (phase_ != Phase::page_asks_user && phase_ != Phase::asking_page) return Action::none;
  if (close) return begin_closing(now);
  phase_ = Phase::open;
  return Action::none;
}

CloseFlow::Action CloseFlow::poll(Time now, bool streaming) {
  switch (phase_) {
    case Phase::asking_page:
      return now - since_ >= kPagePatience ? begin_closing(now) : Action::none;
    case Phase::closing:
      // With closing begun at t, a streaming reply at t+1.9 s still waits; at t+2.0 s, or with
      // nothing streaming, the window goes at once.
      if (streaming && now - since_ < kStreamGrace) return Action::none;
      phase_ = Phase::gone;
      return Action::destroy;
    case Phase::open:
    case Phase::page_asks_user:
    case Phase::gone:
      return Action::none;
  }
  return Action::none;
}

CloseFlow::Action CloseFlow::begin_closing(Time now) {
  phase_ = Phase::closing;
  since_ = now;
  return Action::begin_closing;
}

std::optional<CloseFlow::PageAnswer> close_answer_of(std::string_view text) {
  if (text == "close") return CloseFlow::PageAnswer::close;
  if (text == "ask") return CloseFlow::PageAnswer::ask;
  return std::nullopt;
}

}  // namespace velmora::shell
