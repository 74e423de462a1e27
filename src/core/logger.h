// The error log: one file "logs/error.log" under the data root, one line per entry
// "[local time] [LEVEL] message\n", rotated to "error.log.bak" at start-up once it reaches 5 MiB.
//
// The logger never fails its caller: its own problems go to the report sink (standard error).
// Thread-safety: init_logger() is meant for set-up; append_log_line() and log_with_level() may be
// called from any thread. The path cell is written once and never changed.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::uint64_t kLogRotateBytes = 5'242'880;

class Logger {
 public:
  using ReportSink = std::function<void(std::string_view)>;

  // Reports go to standard error.
  Logger();
  explicit Logger(ReportSink report);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Creates `root`/logs (0700), rotates a full log, fills the path cell (a repeated call keeps
  // the first path) and appends the INFO line "日志系统已初始化".
  void init_logger(const std::string& root);

  // Appends "[time] [level] message\n"; drops the line with a report when the logger is off or
  // the file cannot be opened or written.
  void append_log_line(std::string_view level, std::string_view message);

  // Upper-cases `level`; appends for "ERROR", "WARN" or "INFO" and succeeds whatever became of
  // the line; any other level fails with "未知的日志级别: {level as given}".
  std::expected<void, std::string> log_with_level(std::string_view level, std::string_view message);

  // The log file's path, or empty while the logger is off.
  std::string path() const;

 private:
  void report(std::string_view text) const;

  ReportSink report_;
  std::atomic<const std::string*> path_{nullptr};
};

// The program's logger. Never destroyed, so detached command threads may use it until exit.
Logger& global_logger();

}  // namespace velmora
