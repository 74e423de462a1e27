/*
 * Checks the application context built from the generated constants: window and bundle settings,
 * and the icon's pixels. It also checks the errors for a malformed URL, version or glob pattern.
 * Finally, building on its own thread must get a large stack and turn any failure into exit code
 * 101 with a single line.
 */
#include "shell/context.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <gtest/gtest.h>

#include "shell/startup.h"

namespace velmora::shell {
namespace {

TEST(Context, BuildsFromTheConstants) {
  auto ctx = build_generated_context({});
  ASSERT_TRUE(ctx) << ctx.error();
  const auto& w = ctx->config.windows.at(0);
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Velmora  Velmora");
  EXPECT_EQ(std::pair(w.width, w.height), std::pair(1280, 800));
  EXPECT_EQ(std::pair(w.min_width, w.min_height), std::pair(1024, 680));
  EXPECT_EQ(ctx->config.identifier, "com.orvantis.velmora");
  EXPECT_EQ(ctx->config.build.dev_url.port, 1420);
  EXPECT_EQ(ctx->package.version.minor, 3u);
  EXPECT_TRUE(ctx->package.version.pre.empty() && ctx->package.version.build.empty());
  EXPECT_EQ(ctx->config.bundle.icons.front(), "icons/32x32.png");
  EXPECT_EQ(ctx->grants.allowed.size(), 82u);
}

TEST(Context, IconIsOpaque32By32Rgba) {
  const Icon icon = default_window_icon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  // 32 × 32 pixels × 4 bytes (RGBA) = 4096. Every fourth byte is alpha, and a red channel under
  // 128 counts as a dark pixel.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  size_t dark = 0;
  for (size_t i = 0; i < icon.rgba.size(); i += 4) {
    EXPECT_EQ(icon.rgba[i + 3], 255);
    dark += icon.rgba[i] < 128;
  }
  EXPECT_GT(dark, 50u);  // the wordmark is there
}

TEST(Context, BadConstantsFail) {
  struct Case {
    ContextConstants constants;
    std::string error;
  };
  // The version cases fail for a missing patch number, a leading zero, and an empty pre-release
  // after '-'. The last field holds glob patterns, and ma[in leaves a bracket open.
  const Case cases[] = {
      {{"localhost:1420", "0.3.0", {"main"}}, "invalid URL `localhost:1420`: no scheme"},
      {{"http://:1420/", "0.3.0", {"main"}}, "invalid URL `http://:1420/`: empty host"},
      {{"http://localhost:99999/", "0.3.0", {"main"}}, "invalid URL `http://localhost:99999/`: bad port"},
      {{"http://localhost:1420/", "0.3", {"main"}}, "invalid version `0.3`"},
      {{"http://localhost:1420/", "0.03.0", {"main"}}, "invalid version `0.03.0`"},
      {{"http://localhost:1420/", "0.3.0-", {"main"}}, "invalid version `0.3.0-`"},
      {{"http://localhost:1420/", "0.3.0", {"ma[in"}}, "invalid glob pattern `ma[in`: unclosed `[`"},
  };
  for (const auto& c : cases) EXPECT_EQ(build_generated_context({}, c.constants).error(), c.error);
  // A valid version splits after '-' into pre-release and after '+' into build metadata:
  // 1.2.3-rc.1+b5 gives rc.1 and b5.
  auto pre = parse_semver("1.2.3-rc.1+b5");
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->pre, "rc.1");
  EXPECT_EQ(pre->build, "b5");
}

TEST(ContextThread, HasAnEightMebibyteStack) {
  size_t stack = 0;
  AppContext ctx = build_context_on_thread([&]() {
    pthread_attr_t attr;
    // Reads the stack size of the thread the builder runs on, from inside that thread.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return build_generated_context({});
  });
  EXPECT_GE(stack, kContextThreadStack);
  EXPECT_EQ(ctx.config.windows.size(), 1u);
}

// Has pthread_create's signature and always returns EAGAIN. Passing it to build_context_on_thread
// exercises the path where the thread cannot start; glibc renders EAGAIN as the message expected
// below.
int refuse_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

TEST(ContextThreadDeathTest, FailuresExit101WithOneLine) {
  // The threadsafe style re-executes the test binary for each death check, as the code under test
  // starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_context_on_thread([] { return build_generated_context({}, {.version = "x"}); }),
              ::testing::ExitedWithCode(101), "^building the application context failed: \"invalid version `x`\"\n$");
  EXPECT_EXIT(
      build_context_on_thread([]() -> std::expected<AppContext, std::string> { throw std::runtime_error("boom"); }),
      ::testing::ExitedWithCode(101), "^building the application context failed: \"boom\"\n$");
  EXPECT_EXIT(build_context_on_thread([] { return build_generated_context({}); }, &refuse_thread),
              ::testing::ExitedWithCode(101),
              "^unable to create thread with 8MiB stack: \"Resource temporarily unavailable\"\n$");
}

}  // namespace
}  // namespace velmora::shell
