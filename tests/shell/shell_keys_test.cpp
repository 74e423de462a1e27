/*
 * Tests shell_key, which picks out the few presses the shell handles itself from a KeyPress made
 * of a keysym and four modifier flags. Escape counts only with no modifier at all. Home and keypad
 * Home count only with the third flag alone.
 */
#include "shell/shell_keys.h"

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

TEST(ShellKeys, WhichPressesTheShellTakes) {
  // A plain letter keysym checks that ordinary keys never count, with or without modifiers.
  constexpr unsigned kA = 'a';
  const struct {
    KeyPress press;
    ShellKey key;
  } cases[] = {
      {{kKeysymEscape}, ShellKey::escape},
      {{kKeysymEscape, true}, ShellKey::none},
      {{kKeysymEscape, false, true}, ShellKey::none},
      {{kKeysymEscape, false, false, true}, ShellKey::none},
      {{kKeysymHome, false, false, true}, ShellKey::home},
      {{kKeysymKeypadHome, false, false, true}, ShellKey::home},
      {{kKeysymHome}, ShellKey::none},
      {{kKeysymHome, true, false, true}, ShellKey::none},
      {{kKeysymHome, false, true, true}, ShellKey::none},
      {{kKeysymHome, false, false, true, true}, ShellKey::none},
      {{kA, false, false, true}, ShellKey::none},
      {{kA}, ShellKey::none},
  };
  // The message prints every field, so a failing row can be identified.
  for (const auto& c : cases) {
    EXPECT_EQ(shell_key(c.press), c.key) << c.press.keysym << " ctrl " << c.press.ctrl << " shift " << c.press.shift
                                         << " alt " << c.press.alt << " super " << c.press.super;
  }
}

}  // namespace
}  // namespace velmora::shell
