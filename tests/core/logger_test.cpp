/*
 * Drives Logger through init_logger, log_with_level and append_log_line against a temporary root,
 * reading back logs/error.log and collecting what the logger reports through its callback. The
 * tests pin down the start line, the 0700 log folder and rotation to error.log.bak at exactly 5
 * MiB. They also cover the accepted level spellings and the fallback when the folder or file
 * cannot be made: writes are dropped and reported, yet log_with_level still returns a value.
 */
#include "core/logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::exists;
using testing::read_file;

// A logger whose reports are collected, over a fresh temporary root.
struct LoggerFixture : ::testing::Test {
  testing::TempDir root;
  std::string reports;
  // reports is declared before logger, so it is constructed before the callback that appends to it
  // can run.
  Logger logger{[this](std::string_view text) { reports += text; }};

  std::string log_path() const { return root / "logs/error.log"; }
  std::string log() const { return read_file(log_path()).value_or("<missing>"); }
};

// Strips the "[YYYY-MM-DD HH:MM:SS] " prefix of every entry.
std::string without_times(const std::string& log) {
  static const std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )");
  return std::regex_replace(log, stamp, "");
}

// Creates or truncates the file and extends it to size bytes with ftruncate, giving that length
// without writing data. A failed ASSERT only returns from this void helper, so the caller carries
// on.
void make_sparse(const std::string& path, off_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

TEST_F(LoggerFixture, InitWritesStartLine) {
  logger.init_logger(root.path());
  static const std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[INFO\] 日志系统已初始化\n)");
  EXPECT_TRUE(std::regex_match(log(), line)) << log();
  EXPECT_EQ(testing::file_mode(root / "logs"), 0700);
  EXPECT_EQ(reports, "");
}

TEST_F(LoggerFixture, RotatesAtExactlyFiveMebibytes) {
  // 5'242'880 is 5 * 1024 * 1024. One byte below it the file is kept, while at exactly that size
  // it moves to .bak, replacing the 7-byte "old bak".
  for (off_t size : {off_t{5'242'879}, off_t{5'242'880}}) {
    testing::TempDir r;
    Logger l{[](std::string_view) {}};
    ASSERT_EQ(::mkdir((r / "logs").c_str(), 0700), 0);
    make_sparse(r / "logs/error.log", size);
    testing::write_file(r / "logs/error.log.bak", "old bak");
    l.init_logger(r.path());
    struct stat st;
    ASSERT_EQ(::stat((r / "logs/error.log").c_str(), &st), 0);
    bool rotated = size == 5'242'880;
    // After rotation the fresh log holds only the start line, well under 100 bytes.
    EXPECT_EQ(st.st_size < 100, rotated) << size;
    ASSERT_EQ(::stat((r / "logs/error.log.bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, rotated ? size : 7) << size;
  }
}

// A non-empty folder named error.log.bak makes rotation fail; the failure is reported and the
// logger keeps appending to the oversized file.
TEST_F(LoggerFixture, RotationBlockedKeepsAppending) {
  ASSERT_EQ(::mkdir((root / "logs").c_str(), 0700), 0);
  make_sparse(log_path(), 5'242'880);
  ASSERT_EQ(::mkdir((root / "logs/error.log.bak").c_str(), 0700), 0);
  testing::write_file(root / "logs/error.log.bak/keep", "x");
  logger.init_logger(root.path());
  EXPECT_EQ(reports, "[Logger] 日志轮转失败: Is a directory\n");
  struct stat st;
  ASSERT_EQ(::stat(log_path().c_str(), &st), 0);
  EXPECT_GT(st.st_size, 5'242'880);
}

TEST_F(LoggerFixture, Levels) {
  logger.init_logger(root.path());
  struct Case {
    const char* level;
    const char* written;
  };
  // "ınfo" begins with a dotless i and is accepted as INFO, while "ﬁnfo" in the next test, with
  // the fi ligature, is rejected.
  const Case accepted[] = {{"warn", "WARN"}, {"Warn", "WARN"},   {"wArN", "WARN"},
                           {"ınfo", "INFO"}, {"error", "ERROR"}, {"INFO", "INFO"}};
  std::string expected = "[INFO] 日志系统已初始化\n";
  for (const auto& c : accepted) {
    EXPECT_TRUE(logger.log_with_level(c.level, "m").has_value()) << c.level;
    expected += std::string("[") + c.written + "] m\n";
  }
  EXPECT_EQ(without_times(log()), expected);
}

TEST_F(LoggerFixture, UnknownLevelsWriteNothing) {
  logger.init_logger(root.path());
  std::string before = log();
  // Leading or trailing spaces, an empty level and unlisted names fail with the level quoted back
  // in the error, and none of them writes a line.
  for (const char* level : {" WARN", "DEBUG", "", "WARN ", "ﬁnfo"}) {
    auto r = logger.log_with_level(level, "m");
    ASSERT_FALSE(r.has_value()) << level;
    EXPECT_EQ(r.error(), std::string("未知的日志级别: ") + level);
  }
  EXPECT_EQ(log(), before);
}

TEST_F(LoggerFixture, MessageWrittenUnchanged) {
  logger.init_logger(root.path());
  // The message bytes go out unchanged, with no escaping of newlines, carriage returns or tabs,
  // followed by one newline.
  logger.append_log_line("ERROR", "first\nsecond\r\n\tthird");
  EXPECT_EQ(without_times(log()), "[INFO] 日志系统已初始化\n[ERROR] first\nsecond\r\n\tthird\n");
}

// A second init_logger keeps the first path but still writes a second start line into the first
// log; the other root gets no log file.
TEST_F(LoggerFixture, RepeatedInitKeepsFirstPath) {
  logger.init_logger(root.path());
  testing::TempDir other;
  logger.init_logger(other.path());
  EXPECT_EQ(reports, "[Logger] 日志系统已初始化，重复调用忽略\n");
  EXPECT_EQ(logger.path(), log_path());
  EXPECT_EQ(without_times(log()), "[INFO] 日志系统已初始化\n[INFO] 日志系统已初始化\n");
  EXPECT_FALSE(exists(other / "logs/error.log"));
}

TEST_F(LoggerFixture, OffWhenFolderCannotBeMade) {
  testing::write_file(root / "logs", "a file");
  logger.init_logger(root.path());
  // With the folder blocked by a file the logger stays uninitialized; log_with_level still returns
  // a value, and the line is reported as dropped.
  EXPECT_TRUE(logger.log_with_level("warn", "lost").has_value());
  EXPECT_EQ(reports,
            "[Logger] 创建日志目录失败: File exists\n"
            "[Logger] 日志系统未初始化，丢弃: [WARN] lost\n");
}

TEST_F(LoggerFixture, LogFileThatIsAFolder) {
  ASSERT_EQ(::mkdir((root / "logs").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(log_path().c_str(), 0700), 0);
  logger.init_logger(root.path());
  EXPECT_TRUE(logger.log_with_level("ERROR", "x").has_value());
  // The open failure is reported twice, once from init_logger and once from the log_with_level
  // call.
  EXPECT_EQ(reports,
            "[Logger] 打开日志文件失败: Is a directory\n"
            "[Logger] 打开日志文件失败: Is a directory\n");
}

}  // namespace
}  // namespace velmora
