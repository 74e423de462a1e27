/*
 * Tests the embedded-file scheme router: which file, MIME type and policy kind a host and path
 * resolve to, how the Content-Security-Policy header is built from the main policy, start-up
 * hashes and per-file hashes, and that a wrong length or broken Brotli stream fails to decompress.
 */
#include "shell/embedded.h"

#include <brotli/encode.h>

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

std::vector<std::uint8_t> compress(std::string_view text) {
  // The encoder's bound plus a margin sizes the buffer; size is then updated in place to the bytes
  // written, and the vector is cut to that.
  size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<std::uint8_t> out(size);
  // Quality 11 is Brotli's highest; a failure is reported through the test instead of being
  // thrown.
  EXPECT_TRUE(BrotliEncoderCompress(11, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

class SchemeRouter : public ::testing::Test {
 protected:
  const std::string html_ = "<!doctype html><meta charset=\"utf-8\"><title>t</title>";
  const std::string js_ = "export const x = 1;";
  // Members are initialised in declaration order, so html_ and js_ exist before they are
  // compressed here.
  const std::vector<std::uint8_t> html_z_ = compress(html_);
  const std::vector<std::uint8_t> js_z_ = compress(js_);
  const std::string_view index_scripts_[1] = {"'sha256-index'"};
  const std::string_view frame_scripts_[1] = {"'sha256-frame'"};
  // frame.html and index.html share one compressed page but carry different inline-script hashes,
  // and other.html carries none.
  const EmbeddedFile files_[4] = {
      {"/assets/app.js", js_z_, js_.size(), {}, {}},
      {"/frame.html", html_z_, html_.size(), frame_scripts_, {}},
      {"/index.html", html_z_, html_.size(), index_scripts_, {}},
      {"/other.html", html_z_, html_.size(), {}, {}},
  };
  // Only /frame.html has a policy of its own, so only it should route with PolicyKind::own.
  const PathPolicy own_[1] = {{"/frame.html", {{"default-src", {"'none'"}}, {"script-src", {"'unsafe-inline'"}}}}};
  const std::vector<CspDirective> main_ = {{"default-src", {"'self'"}}, {"script-src", {"'self'"}}};
  const std::vector<std::string> startup_ = {"'sha256-a'", "'sha256-b'"};

  SchemeAnswer route(std::string_view host, std::string_view path) const {
    return route_request(files_, own_, host, path);
  }
};

TEST_F(SchemeRouter, ServesFilesByPath) {
  struct Case {
    std::string_view host, path, file, mime;
    PolicyKind policy;
  };
  // An empty path and '/' both resolve to /index.html, and the JavaScript file gets no policy at
  // all.
  const Case cases[] = {
      {"localhost", "/", "/index.html", "text/html", PolicyKind::main},
      {"localhost", "", "/index.html", "text/html", PolicyKind::main},
      {"localhost", "/index.html", "/index.html", "text/html", PolicyKind::main},
      {"localhost", "/other.html", "/other.html", "text/html", PolicyKind::main},
      {"localhost", "/frame.html", "/frame.html", "text/html", PolicyKind::own},
      {"localhost", "/assets/app.js", "/assets/app.js", "text/javascript", PolicyKind::none},
  };
  for (const auto& c : cases) {
    auto a = route(c.host, c.path);
    ASSERT_NE(a.file, nullptr) << c.path;
    EXPECT_EQ(a.file->path, c.file);
    EXPECT_EQ(a.mime, c.mime);
    EXPECT_EQ(a.policy, c.policy) << c.path;
    // own_policy points into own_ only for the own kind and is null for every other.
    EXPECT_EQ(a.own_policy, c.policy == PolicyKind::own ? &own_[0] : nullptr) << c.path;
  }
  EXPECT_EQ(*decompress(*route("localhost", "/").file), html_);
  EXPECT_EQ(*decompress(*route("localhost", "/assets/app.js").file), js_);
}

TEST_F(SchemeRouter, PolicyHeaders) {
  struct Case {
    std::string_view path;
    std::optional<std::string> header;
  };
  const Case cases[] = {
      // The main policy gains the start-up hashes, then the file's own inline-script hashes.
      {"/index.html", "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b' 'sha256-index'"},
      {"/other.html", "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'"},
      // A path's own policy goes out as written, its file's inline-script hashes left out.
      {"/frame.html", "default-src 'none'; script-src 'unsafe-inline'"},
      {"/assets/app.js", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(policy_header(route("localhost", c.path), main_, startup_), c.header) << c.path;
}

TEST_F(SchemeRouter, UnknownPathOrHostIsNotFound) {
  // A trailing slash is not stripped, and only host localhost is served; an empty host is refused
  // too.
  EXPECT_EQ(route("localhost", "/missing.js").file, nullptr);
  EXPECT_EQ(route("localhost", "/index.html/").file, nullptr);
  EXPECT_EQ(route("localhost", "/frame.html/").file, nullptr);
  EXPECT_EQ(route("evil", "/index.html").file, nullptr);
  EXPECT_EQ(route("evil", "/frame.html").file, nullptr);
  EXPECT_EQ(route("", "/index.html").file, nullptr);
}

TEST_F(SchemeRouter, CorruptOrWrongLengthEntryIsAnError) {
  EmbeddedFile longer = files_[1];
  // A raw length one byte off in either direction must fail, so decompress checks the exact
  // decoded size.
  longer.raw_length += 1;
  EXPECT_FALSE(decompress(longer));
  EmbeddedFile shorter = files_[1];
  shorter.raw_length -= 1;
  EXPECT_FALSE(decompress(shorter));
  std::vector<std::uint8_t> garbage(html_z_.begin(), html_z_.end());
  // Half of a valid stream is an incomplete Brotli stream, which must fail instead of yielding
  // partial text.
  garbage.resize(garbage.size() / 2);
  EmbeddedFile truncated = files_[1];
  truncated.brotli = garbage;
  EXPECT_FALSE(decompress(truncated));
}

}  // namespace
}  // namespace velmora::shell
