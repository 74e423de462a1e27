// The card list: first-run notice, create, clone, delete, export, import, search and sort, and
// the onboarding key across a restart.
#include <filesystem>
#include <fstream>

#include "suite.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Dismisses the first-run notice (fresh data root and storage).
void welcome(Suite& s) {
  s.expect_page("the first-run notice names the settings", step("cards.welcomeNotice"), json{true, true});
  s.expect_page("starting leaves the notice for the card list", step("cards.startFromWelcome"), "true");
}

json named(const std::string& name) { return {{"name", name}}; }

}  // namespace

VELMORA_PAGE_FLOWS(cards) {
  s.flow("welcome", [&] { welcome(s); });

  s.flow("create-clone-delete", [&] {
    s.expect_page("create through the name dialog", step("cards.create", {{"names", {"雾港"}}}), json{"雾港"});
    s.expect_page("the list shows the character count", step("cards.characterCounts"), json{"0 个角色"});
    s.expect_page("clone names the copy", step("cards.clone", named("雾港")), json{"雾港 - 副本", "雾港"});
    s.expect_page("cancelling the delete keeps the card", step("cards.cancelDelete", named("雾港 - 副本")),
                  json{{"named", true}, {"listKept", true}});
    s.expect_page("delete after the confirmation", step("cards.confirmDelete", named("雾港 - 副本")),
                  json{{"listed", {"雾港"}}, {"stored", {"雾港"}}});
  });

  s.flow("export-import", [&] {
    auto exported = std::make_shared<std::string>();
    s.page("export shows the path as selectable text", step("cards.exportCard", named("雾港")),
           [&s, exported](const json& v) {
             *exported = v.is_string() ? v.get<std::string>() : "";
             const fs::path path(*exported);
             s.h.expect("export: the path is shown and the file exists",
                        path.parent_path() == Suite::data_root() / "exports" && fs::is_regular_file(path), v.dump());
           });
    s.h.add([&s, exported](Harness::Next next) {
      s.chooser.queue_open(std::nullopt);                         // the user cancels
      s.chooser.queue_open(std::vector<std::string>{*exported});  // then picks the export
      next();
    });
    s.expect_page("a cancelled import changes nothing", step("cards.importCancelled"), json{"雾港"});
    s.expect_page("the imported card sorts first", step("cards.importCard"),
                  json{{"listed", {"雾港", "雾港"}}, {"newFirst", true}, {"oldNext", true}});
    s.h.add([&s](Harness::Next next) {
      const auto& opens = s.chooser.opens();
      s.h.expect("import: the chooser was asked for one JSON file",
                 opens.size() == 2 && !opens[0].multiple && describe_filters(opens[0].filters) == "JSON [json] []",
                 opens.empty() ? "no request" : describe_filters(opens[0].filters));
      // A file that is no card: the back end's text is shown as it is.
      const fs::path bad = Suite::scratch() / "not-a-card.json";
      std::ofstream(bad) << "not json";
      s.chooser.queue_open(std::vector<std::string>{bad.string()});
      next();
    });
    s.expect_page("a failed import shows the back end's text", step("cards.importFails"),
                  json{{"explained", true}, {"alert", true}, {"listKept", true}});
  });

  s.flow("search-sort", [&] {
    s.expect_page("cards named in Chinese and English", step("cards.create", {{"names", {"Alpha", "bravo"}}}),
                  json{"bravo", "Alpha", "雾港", "雾港"});
    s.expect_page("search is a case-insensitive part of the name", step("cards.search"),
                  json{{"Alpha"}, {"雾港", "雾港"}, true, 4});
    s.expect_page("sort by name, then back to recently saved", step("cards.sort"),
                  json{{"雾港", "雾港", "Alpha", "bravo"}, {"bravo", "Alpha", "雾港", "雾港"}});
    s.expect_page("the keyboard moves the selection and Enter plays the card", step("cards.keyboard"),
                  json{"bravo", "Alpha", "雾港", true});
  });
}

// A restart keeps the onboarding key: the first run dismisses the notice, the second starts on
// the card list (run by CTest as a fixture pair over one kept state folder).
VELMORA_PAGE_FLOWS(storage_write) {
  s.flow("dismiss", [&] { welcome(s); });
}

VELMORA_PAGE_FLOWS(storage_read) {
  s.flow("kept", [&] {
    s.expect_page("the second start shows the card list, not the notice", step("cards.startsOnTheList"),
                  json{false, "true"});
  });
}

}  // namespace velmora::e2e
