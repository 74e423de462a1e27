/*
 * Answers the shell's open and save requests from two queues and records the options of each
 * request. open and save both call `done` before they return, with the front queued answer, or
 * with a cancel when the queue is empty, which is also counted. describe_filters flattens a filter
 * list into one text that tests can compare.
 */
#include "scripted_chooser.h"

namespace velmora::e2e {
namespace {

// The front answer of `queue`, or nullopt (cancel) when it is empty.
template <typename T>
std::optional<T> take(std::deque<std::optional<T>>& queue, std::size_t& unanswered) {
  // An empty queue leaves `answer` as nullopt, which looks like a queued cancel, but it also bumps
  // `unanswered` so a test can tell the two apart. Otherwise swap moves the answer out before
  // pop_front destroys its slot.
  std::optional<T> answer;
  if (queue.empty())
    ++unanswered;
  else
    answer.swap(queue.front()), queue.pop_front();
  return answer;
}

void append_list(std::string& out, const std::vector<std::string>& items) {
  out += " [";
  // Items are joined by single spaces; an empty list gives " []".
  for (size_t i = 0; i < items.size(); ++i) out += (i ? " " : "") + items[i];
  out += "]";
}

}  // namespace

void ScriptedChooser::reset() {
  opens_queued_.clear();
  saves_queued_.clear();
  opens_.clear();
  saves_.clear();
  unanswered_ = 0;
}

void ScriptedChooser::open(GtkWindow*, const shell::OpenDialogOptions& options,
                           std::function<void(std::optional<std::vector<std::string>>)> done) {
  opens_.push_back(options);
  done(take(opens_queued_, unanswered_));
}

void ScriptedChooser::save(GtkWindow*, const shell::SaveDialogOptions& options,
                           std::function<void(std::optional<std::string>)> done) {
  saves_.push_back(options);
  done(take(saves_queued_, unanswered_));
}

// Filters are joined by "; ", each written as its name, then its extensions list, then its MIME
// list. For example, one filter named JSON with extension json and no MIME types gives "JSON
// [json] []".
std::string describe_filters(const std::vector<shell::FileFilter>& filters) {
  std::string out;
  for (const auto& f : filters) {
    if (!out.empty()) out += "; ";
    out += f.name;
    append_list(out, f.extensions);
    append_list(out, f.mime_types);
  }
  return out;
}

}  // namespace velmora::e2e
