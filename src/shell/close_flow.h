// What happens when the user closes the window. The page is asked first whether closing would
// lose anything (an unsaved card in the creator): it answers at once, "close" or "ask"; after
// "ask" it puts the question to the user and later gives the decision. A page that gives no
// answer within kPagePatience counts as frozen, and the window closes. Closing hides the window,
// stops a reply that is still streaming and gives its command up to kStreamGrace to store it
// (a stopped reply is stored like a finished one), then the window goes.
//
// Pure: every moment and what is streaming are handed in. Not thread-safe; the shell uses it on
// the main thread.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace velmora::shell {

class CloseFlow {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  static constexpr std::chrono::milliseconds kPagePatience{1500};
  static constexpr std::chrono::milliseconds kStreamGrace{2000};

  enum class PageAnswer { close, ask };

  enum class Action {
    none,
    ask_page,        // send the close request to the page
    await_decision,  // wait for the page's decision
    begin_closing,   // hide the window; stop what streams
    destroy,         // the window goes
  };

  enum class Phase { open, asking_page, page_asks_user, closing, gone };

  // The window manager asks to close the window.
  Action requested(Time now);
  // The page's immediate answer to the request; nullopt when it gave none that counts (an error,
  // or a page without the close hook: nothing there can be lost).
  Action page_answered(std::optional<PageAnswer> answer, Time now);
  // The page's decision after it asked the user: true closes, false keeps the window open.
  Action decided(bool close, Time now);
  // Called often while a request or the closing is under way; `streaming` says whether a reply's
  // command still runs.
  Action poll(Time now, bool streaming);

  Phase phase() const { return phase_; }
  // Counts close requests sent to the page: answers to an older one are dropped.
  unsigned request() const { return request_; }

 private:
  Action begin_closing(Time now);

  Phase phase_ = Phase::open;
  Time since_{};
  unsigned request_ = 0;
};

// The page's answer to the close request as the shell reads it: "close", "ask", or nullopt.
std::optional<CloseFlow::PageAnswer> close_answer_of(std::string_view text);

}  // namespace velmora::shell
