/*
 * Builds a Call from a command's table row and its JSON arguments, then gives the handler typed
 * access to those arguments and to shared state. extract_call attaches the window and the state
 * objects the row says the command takes, then reads each declared argument in row order into
 * values_, so values_[i] belongs to args()[i]. Call::arg depends on that index match. Bad or
 * missing arguments come back as error text in the JSON reader's style, while asking for anything
 * the row never declared throws logic_error.
 */
#include "core/call.h"

#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "core/channel.h"
#include "core/state.h"
#include "core/state_registry.h"
#include "json/found.h"

namespace velmora {

namespace {

using Json = nlohmann::json;

// Gives text such as "invalid type: <found>, expected a string".
std::string invalid_type(const Json& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", json::describe_found(found), expected);
}

// The value of `found` as `type`, or the JSON reader's message. Texts are moved out of `found`.
std::expected<ArgValue, std::string> read_arg(Json& found, ArgType type) {
  // Texts are moved out, so `args` must not be read again after extraction.
  switch (type) {
    case ArgType::kText:
      if (!found.is_string()) return std::unexpected(invalid_type(found, "a string"));
      return std::move(found.get_ref<std::string&>());
    // The first non-string element fails the whole list.
    case ArgType::kTextList: {
      if (!found.is_array()) return std::unexpected(invalid_type(found, "a sequence"));
      std::vector<std::string> list;
      list.reserve(found.size());
      for (auto& element : found) {
        if (!element.is_string()) return std::unexpected(invalid_type(element, "a string"));
        list.push_back(std::move(element.get_ref<std::string&>()));
      }
      return list;
    }
    case ArgType::kInteger:
      // An unsigned value above the int64 maximum, e.g. 9223372036854775808, is rejected with an
      // "invalid value" text rather than wrapping negative.
      if (found.is_number_unsigned()) {
        auto v = found.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
          return std::unexpected(fmt::format("invalid value: {}, expected i64", json::describe_integer(v)));
        return static_cast<std::int64_t>(v);
      }
      // Negative integers land here; a float such as 1.0 is neither kind of integer and gets the
      // invalid-type text.
      if (found.is_number_integer()) return found.get<std::int64_t>();
      return std::unexpected(invalid_type(found, "i64"));
    case ArgType::kBoolean:
      if (!found.is_boolean()) return std::unexpected(invalid_type(found, "a boolean"));
      return found.get<bool>();
  }
  // Reached only for an ArgType value outside the four cases above.
  throw std::logic_error("unknown argument type");
}

}  // namespace

std::expected<Call, std::string> extract_call(const CommandRow& row, Json&& args, std::shared_ptr<EventSink> window,
                                              const StateRegistry& state) {
  Call call(row);
  // A missing window for a command that takes one is a wiring error, so it throws rather than
  // returning error text.
  if (row.takes(kWindow)) {
    if (!window) throw std::logic_error("command needs the calling window");
    call.window_ = std::move(window);
  }
  if (row.takes(kDb)) call.db_ = state.get<DbState>();
  if (row.takes(kGen)) call.gen_ = state.get<GenerationFlag>();
  auto arg_list = row.args();
  call.values_.reserve(arg_list.size());
  for (const auto& arg : arg_list) {
    Json* found = nullptr;
    // When `args` is not an object (null, an array), every declared argument counts as missing,
    // and the first one gives the missing-key error.
    if (args.is_object()) {
      auto it = args.find(arg.key);
      if (it != args.end()) found = &*it;
    }
    if (found == nullptr)
      return std::unexpected(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}",
                                         arg.key, row.name, row.name, arg.key));
    auto value = read_arg(*found, arg.type);
    if (!value)
      return std::unexpected(fmt::format("invalid args `{}` for command `{}`: {}", arg.key, row.name, value.error()));
    call.values_.push_back(std::move(*value));
  }
  return call;
}

EventSink& Call::window() const {
  if (!window_) throw std::logic_error(fmt::format("command {} takes no window", row_->name));
  return *window_;
}

DbState& Call::db() const {
  if (!db_) throw std::logic_error(fmt::format("command {} takes no db", row_->name));
  return *db_;
}

const GenerationFlag& Call::gen() const {
  if (!gen_) throw std::logic_error(fmt::format("command {} takes no gen", row_->name));
  return *gen_;
}

// The first argument with a matching key decides: a type mismatch breaks out of the loop and
// throws instead of searching further.
template <class T>
const T& Call::arg(std::string_view key) const {
  auto arg_list = row_->args();
  for (std::size_t i = 0; i < arg_list.size(); ++i) {
    if (arg_list[i].key != key) continue;
    if (const T* v = std::get_if<T>(&values_[i])) return *v;
    break;
  }
  throw std::logic_error(fmt::format("command {} has no argument {} of that type", row_->name, key));
}

const std::string& Call::text(std::string_view key) const { return arg<std::string>(key); }
// The const_cast is defined because values_ belongs to this non-const Call; after the move, later
// reads of that key see a moved-from string, so take it at most once.
std::string Call::take_text(std::string_view key) { return std::move(const_cast<std::string&>(arg<std::string>(key))); }
const std::vector<std::string>& Call::texts(std::string_view key) const { return arg<std::vector<std::string>>(key); }
std::int64_t Call::integer(std::string_view key) const { return arg<std::int64_t>(key); }
bool Call::boolean(std::string_view key) const { return arg<bool>(key); }

}  // namespace velmora
