/*
 * Holds at most one open question's callback, answers it at once from the queue or later through
 * answer(), and withdraw() drops it unanswered and counts that.
 */
#include "scripted_prompts.h"

#include <utility>

namespace velmora::e2e {

bool ScriptedPrompts::answer(Choice choice) {
  // The callback is taken out before it runs, so an answer given from inside it finds no open
  // question.
  auto done = std::exchange(done_, nullptr);
  if (!done) return false;
  done(choice);
  return true;
}

void ScriptedPrompts::ask_unresponsive(GtkWindow*, std::function<void(Choice)> done) {
  ++asked_;
  last_asked_ = Clock::now();
  done_ = std::move(done);
  if (queued_.empty()) return;
  const Choice choice = queued_.front();
  queued_.pop_front();
  answer(choice);
}

void ScriptedPrompts::withdraw() {
  if (done_) ++withdrawn_;
  done_ = nullptr;
}

}  // namespace velmora::e2e
