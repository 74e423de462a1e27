/*
 * Checks the UTC RFC 3339 formatter, the local log-time formatter and version-4 UUID generation.
 */
#include "util/clock.h"

#include <ctime>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace velmora::util {
namespace {

TEST(Rfc3339, FractionUsesFewestExactDigits) {
  struct Case {
    std::uint32_t nanos;
    const char* text;
  };
  // 1709251198 is 2024-02-29T23:59:58 UTC; the fraction takes 3, 6 or 9 digits, the fewest that
  // hold the nanoseconds exactly: 120'000'000 needs only .120, 5'000 needs .000005, and 0 drops
  // the fraction.
  const Case cases[] = {
      {0, "2024-02-29T23:59:58+00:00"},
      {120'000'000, "2024-02-29T23:59:58.120+00:00"},
      {123'456'000, "2024-02-29T23:59:58.123456+00:00"},
      {1, "2024-02-29T23:59:58.000000001+00:00"},
      {999'999'999, "2024-02-29T23:59:58.999999999+00:00"},
      {5'000, "2024-02-29T23:59:58.000005+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::format_rfc3339(1709251198, c.nanos), c.text) << c.nanos;
  EXPECT_EQ(util::format_rfc3339(0, 0), "1970-01-01T00:00:00+00:00");
}

TEST(Rfc3339, NowIsUtcWithOffset) {
  static const std::regex pattern(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)");
  EXPECT_TRUE(std::regex_match(util::now_rfc3339(), pattern));
}

TEST(LogTime, LocalTimeUnderFixedZone) {
  // POSIX TZ offsets are signed the other way round, so CST-8 is eight hours east of UTC and the
  // same instant reads 07:59:58 the next day; tzset makes the C library reread TZ after each
  // change.
  testing::ScopedEnv tz("TZ", "CST-8");
  ::tzset();
  EXPECT_EQ(util::format_log_time(1709251198), "2024-03-01 07:59:58");
  testing::ScopedEnv utc("TZ", "UTC0");
  ::tzset();
  EXPECT_EQ(util::format_log_time(1709251198), "2024-02-29 23:59:58");
}

TEST(Uuid, VersionFourLowerCaseAndUnique) {
  static const std::regex pattern("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string id = util::new_uuid();
    ASSERT_TRUE(std::regex_match(id, pattern)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace velmora::util
