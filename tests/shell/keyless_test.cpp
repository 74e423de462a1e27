#include "shell/keyless.h"

#include <gtest/gtest.h>

#include "shell/envelope.h"

namespace velmora::shell {
namespace {

TEST(KeylessLog, OneLinePerLoadThenTheCountAtTheNext) {
  KeylessLog log;
  EXPECT_EQ(log.page_loaded(), std::nullopt);  // a quiet load leaves nothing to report
  EXPECT_EQ(log.dropped(), std::string(kUnkeyedLine));
  for (int i = 0; i < 9'999; ++i) ASSERT_EQ(log.dropped(), std::nullopt);
  EXPECT_EQ(log.page_loaded(), "velmora: the last page load sent 10000 bridge messages without the invocation key");
  EXPECT_EQ(log.page_loaded(), std::nullopt);           // counted once
  EXPECT_EQ(log.dropped(), std::string(kUnkeyedLine));  // a new load writes its own first line
  EXPECT_EQ(log.page_loaded(), "velmora: the last page load sent 1 bridge message without the invocation key");
}

}  // namespace
}  // namespace velmora::shell
