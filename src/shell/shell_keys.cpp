/*
 * Classifies a key press as a shell key, then maps that key to a fixed page script.
 */
#include "shell/shell_keys.h"

namespace velmora::shell {

ShellKey shell_key(const KeyPress& p) {
  // Ctrl, Shift or Super rule out both keys, so Ctrl+Escape gives none.
  if (p.ctrl || p.shift || p.super) return ShellKey::none;
  if (p.keysym == kKeysymEscape && !p.alt) return ShellKey::escape;
  // Alt is required here but must be absent for Escape.
  if ((p.keysym == kKeysymHome || p.keysym == kKeysymKeypadHome) && p.alt) return ShellKey::home;
  return ShellKey::none;
}

std::string_view shell_key_script(ShellKey key) {
  switch (key) {
    case ShellKey::escape:
      return "window.__VELMORA_SHELL_KEYS__?.escape() === true;";
    case ShellKey::home:
      return "window.__VELMORA_SHELL_KEYS__?.home(); false;";
    case ShellKey::none:
      break;
  }
  return "false;";
}

}  // namespace velmora::shell
