// The shell's own keys, taken before the web view receives them, so that nothing in the page can
// swallow them (a card's intro page holding the focus in its frame, a card script stopping every
// key): Escape closes the intro page's overlay, and Alt+Home goes back to the card list from any
// view. The shell hands each to the page's main world as a script; the page's own leave guards
// still apply. Pure.
#pragma once

#include <string_view>

namespace velmora::shell {

enum class ShellKey {
  none,
  escape,  // held back: the page says whether it took it; if not, the web view gets it after all
  home,    // the page goes to the card list; the web view never gets the key
};

// A key press: its keysym (X/GDK values) and the modifiers held.
struct KeyPress {
  unsigned keysym = 0;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
};

inline constexpr unsigned kKeysymEscape = 0xff1b;
inline constexpr unsigned kKeysymHome = 0xff50;
inline constexpr unsigned kKeysymKeypadHome = 0xff95;

// Escape with no modifier; Alt+Home (either Home key) with no other modifier; else none.
ShellKey shell_key(const KeyPress& press);

// The script the shell runs in the page's main world for `key`. For escape its value is true
// when the page took the key. Harmless (false) before the page has installed its keys.
std::string_view shell_key_script(ShellKey key);

}  // namespace velmora::shell
