/*
 * Builds the constant application context from strict parsers for the dev URL and the version,
 * plus a drawn default icon. build_generated_context parses the constants in order and stops at
 * the first failure, before filling anything.
 */
#include "shell/context.h"

#include <cctype>
#include <charconv>

#include <fmt/format.h>

namespace velmora::shell {
namespace {

// Accepts decimal digits only, with no leading zero except "0" itself. An empty text, a sign,
// trailing characters or a value beyond 64 bits give nullopt.
std::optional<std::uint64_t> parse_number(std::string_view s) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// True for one or more dot-separated parts, each non-empty and made of letters, digits or '-'.
// "rc.1" passes; "rc..1" and "rc." fail.
bool is_identifier_text(std::string_view s) {
  if (s.empty()) return false;
  for (size_t start = 0;;) {
    const size_t dot = s.find('.', start);
    const auto part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// A 3×5 pixel font, enough for the wordmark "VEL". Each row is 3 bits, high bit left.
constexpr std::uint8_t kGlyphV[5] = {0b101, 0b101, 0b101, 0b101, 0b010};
constexpr std::uint8_t kGlyphE[5] = {0b111, 0b100, 0b110, 0b100, 0b111};
constexpr std::uint8_t kGlyphL[5] = {0b100, 0b100, 0b100, 0b100, 0b111};

}  // namespace

std::expected<Url, std::string> parse_url(std::string_view text) {
  const auto fail = [&](std::string_view why) {
    return std::unexpected(fmt::format("invalid URL `{}`: {}", text, why));
  };
  // The scheme is everything before the first "://", so a URL with an empty scheme, or with none,
  // fails.
  const size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return fail("no scheme");
  Url url;
  url.scheme = text.substr(0, colon);
  for (char c : url.scheme)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return fail("bad scheme");
  auto rest = text.substr(colon + 3);
  const size_t slash = rest.find('/');
  auto authority = rest.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // The port is taken after the last colon, so "h:" fails as a bad port, and any earlier colons
  // stay in the host.
  if (const size_t p = authority.rfind(':'); p != std::string_view::npos) {
    auto port = parse_number(authority.substr(p + 1));
    if (!port || *port > 65535) return fail("bad port");
    url.port = static_cast<std::uint16_t>(*port);
    authority = authority.substr(0, p);
  }
  if (authority.empty()) return fail("empty host");
  for (char c : authority)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '@' || c == '[' || c == ']') return fail("bad host");
  url.host = authority;
  return url;
}

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
  const auto fail = [&] { return std::unexpected(fmt::format("invalid version `{}`", text)); };
  SemVer v;
  auto core = text;
  // The build part is split off first, at the first "+", then the pre-release at the first "-" of
  // what remains: "1.2.3-rc.1+b5" gives build "b5", pre "rc.1" and core "1.2.3".
  if (const size_t plus = core.find('+'); plus != std::string_view::npos) {
    v.build = core.substr(plus + 1);
    if (!is_identifier_text(v.build)) return fail();
    core = core.substr(0, plus);
  }
  if (const size_t dash = core.find('-'); dash != std::string_view::npos) {
    v.pre = core.substr(dash + 1);
    if (!is_identifier_text(v.pre)) return fail();
    core = core.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const size_t dot = i < 2 ? core.find('.') : core.size();
    if (dot == std::string_view::npos) return fail();
    auto n = parse_number(core.substr(0, dot));
    if (!n) return fail();
    *parts[i] = *n;
    core = i < 2 ? core.substr(dot + 1) : std::string_view();
  }
  return v;
}

Icon default_window_icon() {
  // Starts all white and opaque; only the colour bytes of letter pixels are changed afterwards.
  Icon icon{32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 0xff)};
  const std::uint8_t* glyphs[] = {kGlyphV, kGlyphE, kGlyphL};
  // Each font pixel is a 2×3 block; the word is 3 glyphs of 3 columns with 1 column between.
  constexpr int kScaleX = 3, kScaleY = 4, kLeft = 1, kTop = 6;
  for (int g = 0; g < 3; ++g)
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        if (!(glyphs[g][row] & (0b100 >> col))) continue;
        for (int dy = 0; dy < kScaleY; ++dy)
          for (int dx = 0; dx < kScaleX; ++dx) {
            // Each glyph advances 4 font columns at 3 pixels each, less one pixel per glyph. So
            // the letters start at x = 1, 12 and 23, the last ends at x = 31, and the rows span y
            // = 6 to 25.
            const int x = kLeft + (g * 4 + col) * kScaleX - g + dx;
            const int y = kTop + row * kScaleY + dy;
            auto* px = &icon.rgba[static_cast<size_t>((y * 32 + x) * 4)];
            px[0] = 0x1f, px[1] = 0x23, px[2] = 0x2b;  // alpha stays 255
          }
      }
  return icon;
}

std::expected<AppContext, std::string> build_generated_context(EmbeddedFiles files, const ContextConstants& constants) {
  auto dev_url = parse_url(constants.dev_url);
  if (!dev_url) return std::unexpected(dev_url.error());
  auto version = parse_semver(constants.version);
  if (!version) return std::unexpected(version.error());
  auto grants = build_page_grant_table(constants.window_patterns);
  if (!grants) return std::unexpected(grants.error());

  AppContext ctx;
  ctx.config.version = constants.version;
  ctx.config.windows.push_back(WindowConfig{});
  ctx.config.security = application_security_record();
  ctx.config.build.dev_url = std::move(*dev_url);
  ctx.config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                             "icons/icon.ico"};
  ctx.package = {std::string(kAppName), std::move(*version), "you", "An application", std::string(kAppName)};
  ctx.default_window_icon = default_window_icon();
  ctx.grants = std::move(*grants);
  ctx.files = std::move(files);
  return ctx;
}

}  // namespace velmora::shell
