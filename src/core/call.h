// One call of a command as its handler sees it: the shared state and the arguments of its table
// row, already extracted and checked.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_table.h"

namespace velmora {

class DbState;
class EventSink;
class GenerationFlag;
class StateRegistry;

using ArgValue = std::variant<std::string, std::vector<std::string>, std::int64_t, bool>;

// Not thread-safe; owned by the one task that runs the call. Asking for state or an argument
// that the command's row does not declare (or with another type) is a bug: throws logic_error.
class Call {
 public:
  const CommandRow& command() const { return *row_; }

  EventSink& window() const;
  DbState& db() const;
  const GenerationFlag& gen() const;

  const std::string& text(std::string_view key) const;
  // Moves the text out, for large arguments; the argument is empty afterwards.
  std::string take_text(std::string_view key);
  const std::vector<std::string>& texts(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;
  bool boolean(std::string_view key) const;

 private:
  friend std::expected<Call, std::string> extract_call(const CommandRow&, nlohmann::json&&, std::shared_ptr<EventSink>,
                                                       const StateRegistry&);
  explicit Call(const CommandRow& row) : row_(&row) {}
  template <class T>
  const T& arg(std::string_view key) const;

  const CommandRow* row_;
  std::shared_ptr<EventSink> window_;
  std::shared_ptr<DbState> db_;
  std::shared_ptr<GenerationFlag> gen_;
  std::vector<ArgValue> values_;  // in the row's argument order
};

// Takes the row's state (window, db, gen) and then its arguments in table order from `args`;
// a non-object `args` has no keys. Texts are moved out of `args`, never copied, so a 20 MiB
// argument exists once; `args` is consumed either way. The first failing argument gives
// "invalid args `{key}` for command `{name}`: {cause}". State that is not registered is a bug:
// throws logic_error.
std::expected<Call, std::string> extract_call(const CommandRow& row, nlohmann::json&& args,
                                              std::shared_ptr<EventSink> window, const StateRegistry& state);

}  // namespace velmora
