// The command table: every command the page can call, with the shared state it takes, its
// arguments in extraction order, where it runs and the kind of its reply. Fixed at build time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

enum class ArgType : std::uint8_t { kText, kTextList, kInteger, kBoolean };

// How a successful reply travels: text as one JSON string, list/record as the handler's compact
// JSON, number as decimal digits (u64), boolean as true/false, null as null.
enum class ReplyKind : std::uint8_t { kText, kList, kRecord, kNumber, kBoolean, kNull };

enum class Runs : std::uint8_t {
  kAtOnce,  // inside dispatch_command, on the calling thread
  kTask,    // on a detached thread of its own
};

// Shared state, taken before the arguments in this order: window, db, gen.
enum StateBits : std::uint8_t { kNoState = 0, kWindow = 1, kDb = 2, kGen = 4 };

struct ArgSpec {
  std::string_view key;
  ArgType type = ArgType::kText;
};

inline constexpr std::size_t kMaxArgs = 5;

struct CommandRow {
  std::string_view name;
  std::uint8_t state;
  std::array<ArgSpec, kMaxArgs> arg_slots;  // in extraction order; unused slots have no key
  Runs runs;
  ReplyKind reply;

  bool takes(StateBits bit) const { return (state & bit) != 0; }
  std::span<const ArgSpec> args() const;
};

// All 47 rows.
std::span<const CommandRow> command_table();

// The row named exactly `name` (byte for byte; no trimming, no case folding), or null.
const CommandRow* find_command(std::string_view name);

const char* reply_kind_name(ReplyKind kind);

}  // namespace velmora
