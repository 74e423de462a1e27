// The application context: the program's constant configuration (identity, the main window,
// the security record, build and packaging data), package information, the default window
// icon, the page's grant table and the embedded interface files.
//
// Assembled once on the start-up thread; read-only afterwards, so any thread may read it
// without a lock.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/embedded.h"
#include "shell/grants.h"
#include "shell/policy.h"

namespace velmora::shell {

struct WindowConfig {
  std::string label = "main";
  bool create = true;
  std::string page = "index.html";
  std::string title = "Velmora  Velmora";  // two blanks; never copied from the page
  int width = 1280, height = 800;          // inner size at start
  int min_width = 1024, min_height = 680;
  bool center = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true, shadow = true, visible = true, focus = true, focusable = true;
  bool fullscreen = false, maximized = false, transparent = false;
  bool always_on_top = false, always_on_bottom = false, skip_taskbar = false;
  bool content_protected = false;
  bool file_drop_handling = true;  // the shell withholds drops from the page
  bool zoom_hotkeys = false;
  bool scripts = true;
  bool incognito = false;  // browser storage persists
};

struct Url {
  std::string scheme, host, path;
  std::optional<std::uint16_t> port;
};
// Absolute "scheme://host[:port][/path]" URLs only.
std::expected<Url, std::string> parse_url(std::string_view text);

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre, build;
};
std::expected<SemVer, std::string> parse_semver(std::string_view text);

// The application's name and version, as the page and automation sessions see them.
inline constexpr std::string_view kAppName = "velmora";
inline constexpr std::string_view kAppVersion = "0.3.0";

struct BuildConfig {
  Url dev_url;  // data only: the page always comes from the embedded files
  std::string frontend_dist = "../dist";
};

struct BundleConfig {
  bool active = true;
  std::vector<std::string> icons;
};

struct AppConfig {
  std::string product_name = std::string(kAppName);
  std::string version;
  std::string identifier = "com.orvantis.velmora";
  std::vector<WindowConfig> windows;
  SecurityRecord security;
  bool tray_icon = false;
  bool global_scripting_object = false;
  bool macos_private_api = false;
  bool windows_additional_browser_args = false;
  BuildConfig build;
  BundleConfig bundle;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors, description, crate_name;
};

struct Icon {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, 4 bytes per pixel
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  Icon default_window_icon;
  PageGrantTable grants;
  EmbeddedFiles files;
};

// The texts the assembly parses, taken as input so that every failure path can be reached.
struct ContextConstants {
  std::string_view dev_url = "http://localhost:1420/";
  std::string_view version = kAppVersion;
  std::vector<std::string_view> window_patterns = {"main"};
};

// The 32×32 wordmark: dark letters on white, every alpha 255.
Icon default_window_icon();

// Reads no file, setting or environment variable. Fails with the parse error of a constant.
std::expected<AppContext, std::string> build_generated_context(EmbeddedFiles files,
                                                               const ContextConstants& constants = {});

}  // namespace velmora::shell
