/*
 * Tests how a file input's accept list and multiple flag become open-dialog options.
 */
#include "shell/file_input.h"

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

// A comparable copy of a dialog filter, so whole filter lists can be checked with one EXPECT_EQ.
struct Filter {
  std::string name;
  std::vector<std::string> extensions, mime_types;
  bool operator==(const Filter&) const = default;
};

std::vector<Filter> filters_of(const OpenDialogOptions& o) {
  std::vector<Filter> out;
  for (const auto& f : o.filters) out.push_back({f.name, f.extensions, f.mime_types});
  return out;
}

TEST(FileInput, AcceptMakesOneFilter) {
  struct Case {
    std::vector<std::string> accept;
    std::vector<Filter> filters;
  };
  // All usable tokens fold into one filter named by them joined with ", "; MIME types keep their
  // text, ".json" becomes extension "json", and empty tokens, a lone dot or bare words like "png"
  // are dropped, leaving no filter if none remain.
  const Case cases[] = {
      {{}, {}},
      {{"image/png"}, {{"image/png", {}, {"image/png"}}}},
      {{"image/png", "image/*", ".json"}, {{"image/png, image/*, .json", {"json"}, {"image/png", "image/*"}}}},
      {{"", ".", "png", "audio"}, {}},
      {{"png", ".png"}, {{".png", {"png"}, {}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filters_of(file_input_options(c.accept, false)), c.filters) << ::testing::PrintToString(c.accept);
  }
}

TEST(FileInput, MultipleIsKept) {
  EXPECT_TRUE(file_input_options({}, true).multiple);
  EXPECT_FALSE(file_input_options({}, false).multiple);
  // Title and default path stay unset.
  EXPECT_FALSE(file_input_options({}, false).title);
  EXPECT_FALSE(file_input_options({}, false).default_path);
}

}  // namespace
}  // namespace velmora::shell
