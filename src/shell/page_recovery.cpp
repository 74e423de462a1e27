/*
 * Builds the recovery notice, the reload address and the memory limit from plain arguments, and
 * keeps no state.
 */
#include "shell/page_recovery.h"

#include <algorithm>

#include <fmt/format.h>

namespace velmora::shell {
namespace {

constexpr unsigned kMaxLimitMib = 2048;
constexpr std::uint64_t kMib = 1024 * 1024;

constexpr char kAfterReload[] =
    "未发送的消息已放回各自卡片的输入框，创作工坊中尚未保存的编辑已找回。卡片的脚本不会再自动运行，需要时可在预览中手动"
    "运行。";

}  // namespace

std::string reloaded_text(ProcessEnd end, unsigned memory_limit_mib) {
  switch (end) {
    case ProcessEnd::crashed:
      return std::string("页面进程意外结束。") + kAfterReload;
    case ProcessEnd::memory_limit:
      return fmt::format("页面占用的内存超过了上限（{}），页面进程已被结束。{}", memory_size_text(memory_limit_mib),
                         kAfterReload);
  }
  // A ProcessEnd outside the two listed values gets only the shared text.
  return kAfterReload;
}

std::string recovered_page_url(std::string_view current_uri) {
  constexpr std::string_view kPlay = "#/play/";
  const auto at = current_uri.find(kPlay);
  if (at == std::string_view::npos) return kRecoveredPageUrl;
  const std::string_view id = current_uri.substr(at + kPlay.size());
  // An id as the page writes it into the address (encodeURIComponent): safe in a query as it is.
  constexpr std::string_view kIdChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()%";
  // An empty id, or any character outside kIdChars, falls back to the plain address, so only these
  // characters ever enter the query.
  if (id.empty() || id.find_first_not_of(kIdChars) != std::string_view::npos) return kRecoveredPageUrl;
  std::string url = kRecoveredPageUrl;
  // kRecoveredPageUrl contains a '#', so the parameter lands before it: an id abc gives
  // ...?recovered=1&paused=abc#/cards.
  url.insert(url.find('#'), fmt::format("&paused={}", id));
  return url;
}

unsigned web_memory_limit_mib(std::uint64_t physical_bytes) {
  if (physical_bytes == 0) return kMaxLimitMib;
  // 16 GiB of memory gives 4096 MiB, capped to 2048; 4 GiB gives 1024.
  return static_cast<unsigned>(std::min<std::uint64_t>(kMaxLimitMib, physical_bytes / 4 / kMib));
}

std::string memory_size_text(unsigned mib) {
  if (mib != 0 && mib % 1024 == 0) return fmt::format("{} GiB", mib / 1024);
  return fmt::format("{} MiB", mib);
}

}  // namespace velmora::shell
