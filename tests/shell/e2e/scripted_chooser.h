// A file chooser answering from queued answers, for end-to-end flows. The page's dialog|open and
// its <input type="file"> both arrive as open(). Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/file_chooser.h"

namespace velmora::e2e {

class ScriptedChooser final : public shell::gtk::FileChooser {
 public:
  using Paths = std::optional<std::vector<std::string>>;  // nullopt: the user cancels

  // Answers for the next open and save requests, in order. A request that finds none is
  // cancelled and counted in unanswered().
  void queue_open(Paths paths) { opens_queued_.push_back(std::move(paths)); }
  void queue_save(std::optional<std::string> path) { saves_queued_.push_back(std::move(path)); }

  // The options of every request since the last reset(), in order.
  const std::vector<shell::OpenDialogOptions>& opens() const { return opens_; }
  const std::vector<shell::SaveDialogOptions>& saves() const { return saves_; }
  // Answers queued but not used, and requests that found no answer.
  std::size_t queued() const { return opens_queued_.size() + saves_queued_.size(); }
  std::size_t unanswered() const { return unanswered_; }

  // Starts a flow: drops the queued answers and the records.
  void reset();

  void open(GtkWindow* parent, const shell::OpenDialogOptions& options,
            std::function<void(std::optional<std::vector<std::string>>)> done) override;
  void save(GtkWindow* parent, const shell::SaveDialogOptions& options,
            std::function<void(std::optional<std::string>)> done) override;

 private:
  std::deque<Paths> opens_queued_;
  std::deque<std::optional<std::string>> saves_queued_;
  std::vector<shell::OpenDialogOptions> opens_;
  std::vector<shell::SaveDialogOptions> saves_;
  std::size_t unanswered_ = 0;
};

// "name [ext ext] [mime mime]; …": a filter list as one comparable text.
std::string describe_filters(const std::vector<shell::FileFilter>& filters);

}  // namespace velmora::e2e
