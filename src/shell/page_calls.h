// What the shell asks the page's main world, through the object the page installs at boot under
// "__VELMORA_SHELL_CALLS__": whether the window may close, and what the page keeps with the shell
// (kept_texts.h). Each script is harmless before the page has installed the object (and in a
// page that has none): it then answers as a page with nothing to lose or keep. Pure.
#pragma once

#include <string>
#include <string_view>

namespace velmora::shell {

// A script: "close" or "ask" (close_flow.h).
inline constexpr std::string_view kCloseRequestScript = "window.__VELMORA_SHELL_CALLS__?.closeRequested() ?? 'close';";

// The body of an async function: true once the user chose to close, false when they kept the
// window open.
inline constexpr std::string_view kCloseDecisionBody =
    "return (await window.__VELMORA_SHELL_CALLS__?.closeDecision()) !== false;";

// A script whose value is null (nothing changed, or no page yet) or an object with an entry
// {version, text} for each slot whose version differs from `versions_json` (KeptTexts); text
// null: the slot is empty now.
std::string keep_take_script(std::string_view versions_json);

// The body of an async function with the arguments `drafts` and `creator` (the kept texts, ""
// for an empty slot): true once the page has taken them.
inline constexpr std::string_view kKeepRestoreBody =
    "return window.__VELMORA_SHELL_CALLS__?.restore({ drafts, creator }) === true;";

}  // namespace velmora::shell
