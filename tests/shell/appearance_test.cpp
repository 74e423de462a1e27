/*
 * Checks the appearance helpers against tables: when a theme name or the dark preference counts as
 * dark, which page background follows from that, and how the hardware-acceleration setting's text
 * maps to a mode or to an error message.
 */
#include "shell/appearance.h"

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

TEST(Appearance, DarkThemes) {
  struct Case {
    bool prefer_dark;
    std::string_view theme;
    bool dark;
  };
  // Only an exact "-dark" or ":dark" ending makes a theme dark. A dark word inside the name, a
  // further suffix after it, or "Dark" in capitals stays light. The preference flag alone is
  // enough.
  const Case cases[] = {
      {false, "Adwaita", false},  {true, "Adwaita", true},        {false, "Adwaita-dark", true},
      {false, "Yaru:dark", true}, {false, "Darkly", false},       {false, "Adwaita-dark-hc", false},
      {false, "", false},         {false, "Adwaita-Dark", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prefers_dark(c.prefer_dark, c.theme), c.dark) << c.theme;
    EXPECT_EQ(page_background(prefers_dark(c.prefer_dark, c.theme)),
              c.dark ? kPageBackgroundDark : kPageBackgroundLight);
  }
}

TEST(Appearance, HardwareAccelerationNames) {
  EXPECT_EQ(hardware_acceleration("default"), HardwareAcceleration::webkit_default);
  EXPECT_EQ(hardware_acceleration("never"), HardwareAcceleration::never);
  EXPECT_EQ(hardware_acceleration("always"), HardwareAcceleration::always);
  EXPECT_TRUE(hardware_acceleration(nullptr));
}

TEST(Appearance, HardwareAccelerationErrors) {
  // The match is exact: no case folding and no trimming. An empty value is rejected too, and the
  // error quotes the value as given.
  for (const char* bad : {"", "NEVER", "never ", "off", "0"})
    EXPECT_EQ(
        hardware_acceleration(bad).error(),
        "VELMORA_HARDWARE_ACCELERATION must be \"default\", \"never\" or \"always\", not \"" + std::string(bad) + "\"")
        << bad;
}

}  // namespace
}  // namespace velmora::shell
