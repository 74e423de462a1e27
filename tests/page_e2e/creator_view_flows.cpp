// The creator at the window's smallest size (1024×680) on a tab taller than the window: the
// header with its save bar stays in view and takes real clicks while the tab scrolls, and a tab
// switched to shows from its top.
#include "page_steps.h"

namespace velmora::e2e {

VELMORA_PAGE_FLOWS(creator_view) {
  s.flow("narrow-window", [&s] { narrow_window(s); });

  s.flow("save-bar", [&s] {
    s.expect_page(
        "a tall tab scrolled to its end",
        step("creatorView.openTall",
             {{"name", "雾港夜话：在灯塔熄灭之前，沿着潮湿的码头一路寻找那封被海风吹散的旧信与钥匙的漫长故事"}}),
        true);
    s.expect_page("the title, the save button and the tabs stay in view", step("creatorView.headerClear"),
                  nlohmann::json{true, true, true, true});
    s.do_page("an edit in the last block", step("creatorView.editLastBlock"));
    real_click_at(s, "a real click on the save button", step("common.centreOfId", {{"id", "creator-save"}}));
    s.expect_page("the card is saved, still scrolled to the end", step("creatorView.savedAtEnd"),
                  nlohmann::json{"块39字", true});
  });

  s.flow("tab-from-top", [&s] {
    s.expect_page("scrolled to the blocks' end", step("creatorView.scrolledToEnd"), true);
    real_click_at(s, "a real click on the modules tab", step("common.centreOfId", {{"id", "tab-modules"}}));
    s.expect_page("the modules tab shows from its top", step("creatorView.modulesFromTop"),
                  nlohmann::json{0, true, true});
    s.do_page("back on the blocks tab, scrolled to its end", step("creatorView.blocksAtEnd"));
    real_key(s.h, "ArrowDown to the next tab", "Down");
    s.expect_page("the tab the key chose shows from its top", step("creatorView.keyTabFromTop"),
                  nlohmann::json{0, "tab-modules"});
  });
}

}  // namespace velmora::e2e
