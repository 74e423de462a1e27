// The card list: first-run notice, create, clone, delete, export, import, search and sort, and
// the onboarding key across a restart.
#include <filesystem>
#include <fstream>

#include "suite.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char kNames[] = "return texts('card-name');";

// Dismisses the first-run notice (fresh data root and storage).
void welcome(Suite& s) {
  s.expect_page("the first-run notice names the settings",
                "const v = await el('welcome-view'); return [!!$('welcome-settings'), v.textContent.includes('设置')];",
                json{true, true});
  s.expect_page("starting leaves the notice for the card list",
                "await click('welcome-start'); await el('card-list-empty'); return localStorage.getItem('onboarding_completed');",
                "true");
}

// Creates a card through the name dialog.
std::string create(const std::string& name) {
  return "{ await click('new-card'); const d = await el('new-card-dialog'); await fill('dialog-input', " + json(name).dump() +
         ", d); await click('dialog-confirm', d); await waitFor('the new card', () => texts('card-name').includes(" +
         json(name).dump() + ")); }";
}

// Selects the card whose name is `name` (the first such row) and runs `action` (a testid) in
// its details.
std::string on_card(const std::string& name, const std::string& action) {
  return "{ const row = $$('card-item').find((i) => $('card-name', i).textContent === " + json(name).dump() +
         "); await click(row); await waitFor('its details', () => $('card-details')?.dataset.cardId === "
         "row.dataset.cardId); await click('" + action + "', $('card-details')); }";
}

}  // namespace

VELMORA_PAGE_FLOWS(cards) {
  s.flow("welcome", [&] { welcome(s); });

  s.flow("create-clone-delete", [&] {
    s.expect_page("create through the name dialog", create("雾港") + kNames, json{"雾港"});
    s.expect_page("the list shows the character count", "return texts('card-characters');", json{"0 个角色"});
    s.expect_page("clone names the copy", on_card("雾港", "card-clone") +
                      "await waitFor('the copy', () => texts('card-name').includes('雾港 - 副本'));" + kNames,
                  json{"雾港 - 副本", "雾港"});
    s.expect_page("cancelling the delete keeps the card",
                  on_card("雾港 - 副本", "card-delete") +
                      "const d = await el('delete-card-dialog'); const asked = d.textContent.includes('雾港 - 副本');"
                      "await click('dialog-cancel', d); await sleep(100); return [asked, texts('card-name').length];",
                  json{true, 2});
    s.expect_page("delete after the confirmation",
                  on_card("雾港 - 副本", "card-delete") +
                      "await click('dialog-confirm', await el('delete-card-dialog'));"
                      "await waitFor('the copy gone', () => texts('card-name').length === 1);"
                      "return [texts('card-name'), (await call('list_cards')).map((c) => c.cardName)];",
                  json{{"雾港"}, {"雾港"}});
  });

  s.flow("export-import", [&] {
    auto exported = std::make_shared<std::string>();
    s.page("export shows the path as selectable text",
           on_card("雾港", "card-export") + "return (await el('export-path')).textContent;",
           [&s, exported](const json& v) {
             *exported = v.is_string() ? v.get<std::string>() : "";
             const fs::path path(*exported);
             s.h.expect("export: the path is shown and the file exists",
                        path.parent_path() == Suite::data_root() / "exports" && fs::is_regular_file(path), v.dump());
           });
    s.h.add([&s, exported](Harness::Next next) {
      s.chooser.queue_open(std::nullopt);                          // the user cancels
      s.chooser.queue_open(std::vector<std::string>{*exported});  // then picks the export
      next();
    });
    s.expect_page("a cancelled import changes nothing",
                  "await click('import-card'); await sleep(300); return texts('card-name');", json{"雾港"});
    s.expect_page("the imported card sorts first",
                  "const before = $$('card-item').map((i) => i.dataset.cardId);"
                  "await click('import-card'); await waitFor('the import', () => texts('card-name').length === 2);"
                  "const ids = $$('card-item').map((i) => i.dataset.cardId);"
                  "return [texts('card-name'), !before.includes(ids[0]), ids[1] === before[0]];",
                  json{{"雾港", "雾港"}, true, true});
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
    s.expect_page("a failed import shows the back end's text",
                  "await click('import-card'); const d = await el('error-dialog');"
                  "const text = $('dialog-message', d).textContent;"
                  "const alert = !!d.querySelector('[role=alert]'); await click('dialog-close', d);"
                  "return [text.startsWith('解析导入 JSON 失败: '), alert, texts('card-name').length];",
                  json{true, true, 2});
  });

  s.flow("search-sort", [&] {
    s.expect_page("cards named in Chinese and English", create("Alpha") + create("bravo") + kNames,
                  json{"bravo", "Alpha", "雾港", "雾港"});
    s.expect_page("search is a case-insensitive part of the name",
                  "await fill('card-search', 'ALP'); const a = texts('card-name');"
                  "await fill('card-search', '雾'); const b = texts('card-name');"
                  "await fill('card-search', 'zzz'); const none = !!$('card-list-no-match');"
                  "await fill('card-search', ''); return [a, b, none, texts('card-name').length];",
                  json{{"Alpha"}, {"雾港", "雾港"}, true, 4});
    s.expect_page("sort by name, then back to recently saved",
                  "await fill('card-sort', 'name'); const byName = texts('card-name');"
                  "await fill('card-sort', 'recent'); return [byName, texts('card-name')];",
                  json{{"雾港", "雾港", "Alpha", "bravo"}, {"bravo", "Alpha", "雾港", "雾港"}});
    s.expect_page("the keyboard moves the selection and Enter plays the card",
                  "const list = await el('card-list'); list.focus();"
                  "const key = async (k) => { list.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true })); await frame(); };"
                  "const selected = () => $('card-details-name').textContent;"
                  "await key('Home'); const first = selected(); await key('ArrowDown'); const second = selected();"
                  "await key('End'); const last = selected(); const id = $('card-details').dataset.cardId;"
                  "await key('Enter'); const hash = location.hash; location.hash = '#/cards'; await el('card-list');"
                  "return [first, second, last, hash === '#/play/' + id];",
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
    s.expect_page("the second start shows the card list, not the notice",
                  "await el('card-list-view'); return [!!$('welcome-view'), localStorage.getItem('onboarding_completed')];",
                  json{false, "true"});
  });
}

}  // namespace velmora::e2e
