/*
 * Tests decide_navigation, which maps a NavigationRequest (a kind, a URI and up to four positional
 * flags) to use, ignore or open_externally. It also tests download_response, which says whether a
 * response should become a download. The tables fix which URIs load in the page, which leave for
 * the desktop, and which are dropped.
 */
#include "shell/navigation.h"

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

TEST(Navigation, Decisions) {
  using K = NavigationKind;
  using V = NavigationVerdict;
  // Trailing flags left out of a request's initializer take the struct's defaults.
  struct Case {
    NavigationRequest request;
    V verdict;
  };
  const Case cases[] = {
      {{K::navigation, "velmora://localhost/index.html"}, V::use},
      {{K::navigation, "velmora://localhost/"}, V::use},
      {{K::navigation, "about:blank"}, V::use},
      {{K::navigation, "about:srcdoc"}, V::use},
      {{K::navigation, "file:///home/u/card.json"}, V::ignore},
      {{K::navigation, "https://example.com/"}, V::ignore},
      {{K::navigation, "https://example.com/", true}, V::ignore},
      {{K::navigation, "velmora://other/index.html"}, V::ignore},
      {{K::navigation, "blob:velmora://localhost/3f2a9c1e-0b7d-4e55-9a61-2c8e7f1d0a44"}, V::use},
      {{K::navigation, "blob:velmora://localhost/3f2a", true, false, false, true}, V::use},
      {{K::navigation, "blob:velmora://localhost.evil/3f2a"}, V::ignore},
      {{K::navigation, "blob:velmora://other/3f2a"}, V::ignore},
      {{K::navigation, "blob:null/3f2a"}, V::ignore},
      {{K::navigation, "blob:https://example.com/3f2a", true, true, false, true}, V::ignore},
      {{K::navigation, "BLOB:velmora://localhost/3f2a"}, V::ignore},
      {{K::new_window, "blob:velmora://localhost/3f2a", true, false, false, true}, V::ignore},
      {{K::navigation, "https://example.com/", true, true, false, true}, V::open_externally},
      {{K::navigation, "mailto:a@b.c", true, false, true, true}, V::open_externally},
      {{K::navigation, "ftp://example.com/", true, true, false, true}, V::ignore},
      {{K::new_window, "https://example.com/", true, false, false, true}, V::open_externally},
      {{K::new_window, "tel:+1", true, false, false, true}, V::open_externally},
      {{K::new_window, "https://example.com/", false, false, false, false}, V::ignore},
      {{K::new_window, "ftp://example.com/", true, false, false, true}, V::ignore},
      {{K::new_window, "velmora://localhost/index.html", true, false, false, true}, V::ignore},
  };
  // Streaming the URI names the failing row, since the table runs inside one test.
  for (const auto& c : cases) EXPECT_EQ(decide_navigation(c.request), c.verdict) << c.request.uri;
}

// A response is a download only when it is a blob of the app's own origin loaded as the main
// resource.
TEST(Navigation, OnlyThePageBlobsInTheMainFrameDownload) {
  struct Case {
    std::string_view uri;
    bool main_resource;
    bool download;
  };
  // The same own blob outside the main resource is not downloaded, and neither are blobs of other
  // origins or ordinary app files.
  const Case cases[] = {
      {"blob:velmora://localhost/3f2a", true, true},
      {"blob:velmora://localhost/3f2a", false, false},
      {"blob:null/3f2a", true, false},
      {"blob:https://example.com/3f2a", true, false},
      {"velmora://localhost/index.html", true, false},
      {"velmora://localhost/assets/a.bin", true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(download_response(c.uri, c.main_resource), c.download) << c.uri;
}

}  // namespace
}  // namespace velmora::shell
