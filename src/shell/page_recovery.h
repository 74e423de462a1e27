// What the shell says and does when the page's web process stops answering or ends: the texts
// of its own dialogs, the address the page is loaded again at, and the web process's memory
// limit. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::shell {

// The question about a page that stopped answering (watchdog.h decides when it is asked).
inline constexpr char kUnresponsiveTitle[] = "页面没有响应";
inline constexpr char kUnresponsiveText[] =
    "页面已有 5 秒没有响应，可能是某张卡片的脚本陷入了死循环，或正在进行大量计算。"
    "可以继续等待；也可以结束页面并重新加载，回到卡片列表（未发送的消息和创作工坊中尚未保存的编辑会找回，卡片的脚本不会"
    "再自动运行）。";
inline constexpr char kWaitLabel[] = "等待";
inline constexpr char kReloadLabel[] = "重新加载";

// The notice after the web process ended on its own and the page was loaded again.
inline constexpr char kReloadedTitle[] = "页面已重新加载";
inline constexpr char kReloadedOkLabel[] = "确定";

enum class ProcessEnd { crashed, memory_limit };

// The notice's text: what ended the process (with the limit, for memory) and what the user finds
// now.
std::string reloaded_text(ProcessEnd end, unsigned memory_limit_mib);

// Where the page is loaded again: the card list, with "recovered" in the query, which tells the
// page to run no card script until the user asks for it.
inline constexpr char kRecoveredPageUrl[] = "velmora://localhost/index.html?recovered=1#/cards";

// Where the page is loaded again after its web process ended while it showed `current_uri`:
// kRecoveredPageUrl; when that was a card's play view, with "paused=" and the card's id (as the
// address had it) in the query too, which tells the page to open that card with its stylesheet
// and intro page paused until the user applies them.
std::string recovered_page_url(std::string_view current_uri);

// The web process's memory limit in MiB: a quarter of the machine's memory, at most 2 GiB; 2 GiB
// when the machine's memory is unknown (0).
unsigned web_memory_limit_mib(std::uint64_t physical_bytes);

// "2 GiB" for whole GiB, else "{n} MiB".
std::string memory_size_text(unsigned mib);

}  // namespace velmora::shell
