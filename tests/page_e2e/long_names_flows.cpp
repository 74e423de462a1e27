// A card named with 100,000 characters, in the real window: the list, the details, the delete
// dialog and the play view's heading show a bounded part of the name, the details offer the
// whole of it, nothing reaches past the window, and the list lays out as quickly as one of short
// names (the figure is printed; speed goals live in the page benchmark).
#include <cstdio>

#include "page_steps.h"

namespace velmora::e2e {

using nlohmann::json;

VELMORA_PAGE_FLOWS(long_names) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("list", [&] {
    s.expect_page("twenty short names and one of 100,000 characters", step("longNames.cards"), 100'000);
    s.h.reload("the card list again");
    s.page("the list comes back from another screen", step("longNames.listMs"), [](const json& v) {
      std::printf("the card list with a 100,000-character name laid out in %s ms (median of five)\n", v.dump().c_str());
    });
    s.expect_page(
        "the row and the heading show 121 characters, the tooltip 2,001; the whole name is behind the disclosure",
        step("longNames.listShown"),
        json{{"row", 121}, {"tip", 2001}, {"heading", 121}, {"whole", true}, {"closedHeight", true}, {"fits", true}});
    s.h.screenshot("long_names-details-open");
    s.expect_page("the delete dialog shows the bounded name", step("longNames.deleteDialog"), true);
    s.expect_page("the play view's heading is bounded, with the tooltip", step("longNames.playHeading"),
                  json{true, 2001});
  });
}

}  // namespace velmora::e2e
