/*
 * Writes the error log: init_logger creates the logs folder, rotates a full log to ".bak" and
 * publishes the path once through an atomic pointer; append_log_line then opens, appends to and
 * closes the file for every line, and log_with_level checks the level first. Every failure goes to
 * the report sink instead of the caller.
 */
#include "core/logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <fmt/format.h>

#include "util/clock.h"
#include "util/fs.h"
#include "util/system_error.h"

namespace velmora {

namespace {

void write_stderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// ASCII upper-casing plus U+0131 (dotless i) -> "I": the only non-ASCII code point whose full
// Unicode upper case falls within the letters of "ERROR", "WARN" and "INFO".
std::string upper_level(std::string_view level) {
  std::string out;
  out.reserve(level.size());
  for (std::size_t i = 0; i < level.size(); ++i) {
    char c = level[i];
    // U+0131 is the byte pair C4 B1 in UTF-8; both bytes are consumed and give one "I", so "ınfo"
    // passes as "INFO".
    if (c == '\xC4' && i + 1 < level.size() && level[i + 1] == '\xB1') {
      out.push_back('I');
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      out.push_back(static_cast<char>(c - 'a' + 'A'));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

Logger::Logger() : Logger(write_stderr) {}
Logger::Logger(ReportSink report) : report_(std::move(report)) {}
Logger::~Logger() { delete path_.load(); }

void Logger::report(std::string_view text) const { report_(text); }

void Logger::init_logger(const std::string& root) {
  std::string dir = util::join_path(root, "logs");
  if (auto made = util::make_dirs(dir); !made) {
    report(fmt::format("[Logger] 创建日志目录失败: {}\n", util::system_error_text(made.error())));
    return;
  }
  std::string log_path = util::join_path(dir, "error.log");
  struct stat st;
  if (::stat(log_path.c_str(), &st) != 0) {
    if (errno != ENOENT) report(fmt::format("[Logger] 读取日志文件元数据失败: {}\n", util::system_error_text(errno)));
  } else if (static_cast<std::uint64_t>(st.st_size) >= kLogRotateBytes) {
    std::string bak = log_path + ".bak";
    ::unlink(bak.c_str());
    if (::rename(log_path.c_str(), bak.c_str()) != 0)
      report(fmt::format("[Logger] 日志轮转失败: {}\n", util::system_error_text(errno)));
  }
  auto* fresh = new std::string(std::move(log_path));
  const std::string* expected = nullptr;
  // Only the first call installs its path; a later one frees its own string, and the installed
  // pointer is freed only by the destructor.
  if (!path_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
    delete fresh;
    report("[Logger] 日志系统已初始化，重复调用忽略\n");
  }
  append_log_line("INFO", "日志系统已初始化");
}

void Logger::append_log_line(std::string_view level, std::string_view message) {
  const std::string* path = path_.load(std::memory_order_acquire);
  if (path == nullptr) {
    report(fmt::format("[Logger] 日志系统未初始化，丢弃: [{}] {}\n", level, message));
    return;
  }
  std::string line = fmt::format("[{}] [{}] {}\n", util::local_log_time(), level, message);
  // Opening for each line with O_APPEND puts every write at the file's current end, and a file
  // removed meanwhile is created again.
  int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    report(fmt::format("[Logger] 打开日志文件失败: {}\n", util::system_error_text(errno)));
    return;
  }
  if (int err = util::write_all(fd, line); err != 0)
    report(fmt::format("[Logger] 写入日志失败: {}\n", util::system_error_text(err)));
  ::close(fd);
}

std::expected<void, std::string> Logger::log_with_level(std::string_view level, std::string_view message) {
  std::string upper = upper_level(level);
  // The check uses the upper-cased level, while the error text quotes the level as given.
  if (upper != "ERROR" && upper != "WARN" && upper != "INFO")
    return std::unexpected(fmt::format("未知的日志级别: {}", level));
  append_log_line(upper, message);
  return {};
}

std::string Logger::path() const {
  const std::string* p = path_.load(std::memory_order_acquire);
  return p != nullptr ? *p : std::string();
}

Logger& global_logger() {
  static Logger* logger = new Logger();
  return *logger;
}

}  // namespace velmora
