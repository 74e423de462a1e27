// Recovery prompts answering from queued choices, for end-to-end flows: they record each question
// and notice, and answer a question from the queue, or hold it open for answer(). Main thread
// only.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shell/gtk/recovery_prompts.h"

namespace velmora::e2e {

class ScriptedPrompts final : public shell::gtk::RecoveryPrompts {
 public:
  using Clock = std::chrono::steady_clock;

  // The answer to the next question; a question that finds none stays open.
  void queue(Choice choice) { queued_.push_back(choice); }
  // Answers the open question; false when none is open.
  bool answer(Choice choice);

  bool open() const { return static_cast<bool>(done_); }
  std::size_t asked() const { return asked_; }
  std::size_t withdrawn() const { return withdrawn_; }
  // When the last question came; the epoch before the first.
  Clock::time_point last_asked() const { return last_asked_; }
  // The texts of the notices, in order.
  const std::vector<std::string>& told() const { return told_; }

  // Starts a flow: drops the queue, the open question and the records.
  void reset() { *this = ScriptedPrompts(); }

  void ask_unresponsive(GtkWindow* parent, std::function<void(Choice)> done) override;
  void withdraw() override;
  void tell_reloaded(GtkWindow*, const std::string& text) override { told_.push_back(text); }

 private:
  std::deque<Choice> queued_;
  std::function<void(Choice)> done_;
  std::size_t asked_ = 0;
  std::size_t withdrawn_ = 0;
  Clock::time_point last_asked_{};
  std::vector<std::string> told_;
};

}  // namespace velmora::e2e
