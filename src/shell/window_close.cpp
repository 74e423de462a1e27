/*
 * Drives the closing of a window through its phases. requested asks the page; page_answered and
 * decided move on to closing or back to open; poll closes if the page has not replied within
 * kPagePatience and, while streaming, holds back destroy for up to kStreamGrace. since_ holds when
 * the current asking or closing phase began, and request_ counts the requests that were sent to
 * the page.
 */
#include "shell/window_close.h"

namespace velmora::shell {

WindowClose::Action WindowClose::requested(Time now) {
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

WindowClose::Action WindowClose::page_answered(std::optional<PageAnswer> answer, Time now) {
  if (phase_ != Phase::asking_page) return Action::none;
  // A nullopt answer, such as an unrecognised reply text, begins closing just as close does.
  if (answer == PageAnswer::ask) {
    phase_ = Phase::page_asks_user;
    return Action::await_decision;
  }
  return begin_closing(now);
}

WindowClose::Action WindowClose::decided(bool close, Time now) {
  // A decision is also accepted while the page is still being asked; deciding not to close returns
  // the window to open.
  if (phase_ != Phase::page_asks_user && phase_ != Phase::asking_page) return Action::none;
  if (close) return begin_closing(now);
  phase_ = Phase::open;
  return Action::none;
}

WindowClose::Action WindowClose::poll(Time now, bool streaming) {
  switch (phase_) {
    case Phase::asking_page:
      return now - since_ >= kPagePatience ? begin_closing(now) : Action::none;
    case Phase::closing:
      // Without streaming, destroy comes at the first poll after closing begins.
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

WindowClose::Action WindowClose::begin_closing(Time now) {
  phase_ = Phase::closing;
  since_ = now;
  return Action::begin_closing;
}

std::optional<WindowClose::PageAnswer> close_answer_of(std::string_view text) {
  if (text == "close") return WindowClose::PageAnswer::close;
  if (text == "ask") return WindowClose::PageAnswer::ask;
  return std::nullopt;
}

}  // namespace velmora::shell
