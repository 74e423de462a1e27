#include "shell/embedded.h"

#include <brotli/encode.h>

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

std::vector<std::uint8_t> compress(std::string_view text) {
  size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(BrotliEncoderCompress(11, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

class SchemeRouter : public ::testing::Test {
 protected:
  const std::string html_ = "<!doctype html><meta charset=\"utf-8\"><title>t</title>";
  const std::string js_ = "export const x = 1;";
  const std::vector<std::uint8_t> html_z_ = compress(html_);
  const std::vector<std::uint8_t> js_z_ = compress(js_);
  const EmbeddedFile files_[2] = {
      {"/assets/app.js", js_z_, js_.size(), {}, {}},
      {"/index.html", html_z_, html_.size(), {}, {}},
  };
};

TEST_F(SchemeRouter, ServesFilesByPath) {
  struct Case {
    std::string_view host, path, file, mime;
    bool html;
  };
  const Case cases[] = {
      {"localhost", "/", "/index.html", "text/html", true},
      {"localhost", "", "/index.html", "text/html", true},
      {"localhost", "/index.html", "/index.html", "text/html", true},
      {"localhost", "/assets/app.js", "/assets/app.js", "text/javascript", false},
  };
  for (const auto& c : cases) {
    auto a = route_request(files_, c.host, c.path);
    ASSERT_NE(a.file, nullptr) << c.path;
    EXPECT_EQ(a.file->path, c.file);
    EXPECT_EQ(a.mime, c.mime);
    EXPECT_EQ(a.is_html, c.html);
  }
  EXPECT_EQ(*decompress(*route_request(files_, "localhost", "/").file), html_);
  EXPECT_EQ(*decompress(*route_request(files_, "localhost", "/assets/app.js").file), js_);
}

TEST_F(SchemeRouter, UnknownPathOrHostIsNotFound) {
  EXPECT_EQ(route_request(files_, "localhost", "/missing.js").file, nullptr);
  EXPECT_EQ(route_request(files_, "localhost", "/index.html/").file, nullptr);
  EXPECT_EQ(route_request(files_, "evil", "/index.html").file, nullptr);
  EXPECT_EQ(route_request(files_, "", "/index.html").file, nullptr);
}

TEST_F(SchemeRouter, CorruptOrWrongLengthEntryIsAnError) {
  EmbeddedFile longer = files_[1];
  longer.raw_length += 1;
  EXPECT_FALSE(decompress(longer));
  EmbeddedFile shorter = files_[1];
  shorter.raw_length -= 1;
  EXPECT_FALSE(decompress(shorter));
  std::vector<std::uint8_t> garbage(html_z_.begin(), html_z_.end());
  garbage.resize(garbage.size() / 2);
  EmbeddedFile truncated = files_[1];
  truncated.brotli = garbage;
  EXPECT_FALSE(decompress(truncated));
}

}  // namespace
}  // namespace velmora::shell
