/*
 * Tests the page-recovery helpers. web_memory_limit_mib sizes the web process's memory limit from
 * physical memory, and memory_size_text and reloaded_text build the notice shown after a reload.
 * recovered_page_url picks the URL to reload, pausing a card that was playing.
 */
#include "shell/page_recovery.h"

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

// The ull suffix keeps 64 * kGib from overflowing int arithmetic.
constexpr std::uint64_t kGib = 1024ull * 1024 * 1024;

TEST(PageRecovery, MemoryLimitIsAQuarterOfTheMachineUpToTwoGib) {
  const struct {
    std::uint64_t physical;
    unsigned mib;
  } cases[] = {
      {64 * kGib, 2048}, {8 * kGib, 2048}, {8 * kGib - 1, 2047}, {6 * kGib, 1536}, {4 * kGib, 1024},
      {1 * kGib, 256},   {0, 2048},
  };
  for (const auto& c : cases) EXPECT_EQ(web_memory_limit_mib(c.physical), c.mib) << c.physical;
}

TEST(PageRecovery, NoticeNamesWhatEndedTheProcess) {
  // Whole GiB are shown in GiB; 1536 is not a multiple of 1024 and stays in MiB.
  EXPECT_EQ(memory_size_text(2048), "2 GiB");
  EXPECT_EQ(memory_size_text(1536), "1536 MiB");
  EXPECT_NE(reloaded_text(ProcessEnd::memory_limit, 1024).find("内存超过了上限（1 GiB）"), std::string::npos);
  EXPECT_NE(reloaded_text(ProcessEnd::crashed, 1024).find("意外结束"), std::string::npos);
  // A crash notice must not contain the memory wording that the limit notice carries.
  EXPECT_EQ(reloaded_text(ProcessEnd::crashed, 1024).find("内存"), std::string::npos);
}

TEST(PageRecovery, AReloadFromThePlayViewPausesThatCard) {
  // A play route keeps its card id exactly as written, percent escapes included, replaces any
  // existing query and returns to #/cards. Any other route, an empty id, or an id holding &, # or
  // / falls back to kRecoveredPageUrl.
  const std::string list = kRecoveredPageUrl;
  const std::string paused = "velmora://localhost/index.html?recovered=1&paused=";
  const struct {
    const char* current;
    std::string expected;
  } cases[] = {
      {"velmora://localhost/index.html#/play/c-123", paused + "c-123#/cards"},
      {"velmora://localhost/index.html?recovered=1#/play/%E5%8D%A1", paused + "%E5%8D%A1#/cards"},
      {"velmora://localhost/index.html#/create/c-123", list},
      {"velmora://localhost/index.html#/cards", list},
      {"velmora://localhost/index.html", list},
      {"", list},
      {"velmora://localhost/index.html#/play/", list},
      {"velmora://localhost/index.html#/play/a&b=c", list},
      {"velmora://localhost/index.html#/play/a#b", list},
      {"velmora://localhost/index.html#/play/a/b", list},
  };
  for (const auto& c : cases) EXPECT_EQ(recovered_page_url(c.current), c.expected) << c.current;
}

}  // namespace
}  // namespace velmora::shell
