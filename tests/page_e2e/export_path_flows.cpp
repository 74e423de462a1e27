// The chat export says where the shell saved the file, after the shell's " (1)" naming.
#include <filesystem>

#include "db_rows.h"
#include "page_steps.h"
#include "shell/gtk/downloads.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

}  // namespace

VELMORA_PAGE_FLOWS(export_path) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("chat-export", [&] {
    // Each saved path must sit directly in this folder.
    const fs::path folder = shell::gtk::download_folder();
    s.do_page("a card with a history, in play", step("exportPath.createCard"));
    // The step's value is the new card's id, which both rows take as their card_id.
    s.page("two messages of history, written straight into data.db", step("exportPath.cardId"), [](const json& id) {
      insert_rows(
          Suite::data_root(),
          "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
          {{"00000000-0000-4000-8000-000000000001", id.get<std::string>(), "user", "看灯塔",
            "2026-01-01T00:00:01+00:00"},
           {"00000000-0000-4000-8000-000000000002", id.get<std::string>(), "assistant", "灯塔亮了。",
            "2026-01-01T00:00:02+00:00"}});
    });
    // Every export of this flow gets the same moment, so the second TXT takes the same name.
    s.do_page("open it in play", step("exportPath.openWithFixedClock"));
    // A suffix of ".json" picks the JSON button and format; any other suffix, such as ".txt" or "
    // (1).txt", picks TXT.
    const auto exports = [&s, folder](const std::string& name, const std::string& suffix) {
      s.page(name,
             step("exportPath.exportWith", {{"button", suffix == ".json" ? "export-json" : "export-txt"},
                                            {"format", suffix == ".json" ? "json" : "txt"}}),
             [&s, folder, name, suffix](const json& v) {
               // Anything but a four-item array with a string path leaves the path empty, so the
               // checks below fail. The fourth item must match the saved file's contents exactly.
               const std::string path = v.size() == 4 && v[1].is_string() ? v[1].get<std::string>() : "";
               const bool ok = v[0] == "已导出到：" && fs::path(path).parent_path() == folder &&
                               fs::path(path).filename().string().starts_with("雾港-") && path.ends_with(suffix) &&
                               v[2].is_string() && v[2] != "none" && v[3].is_string() &&
                               file_text(path) == v[3].get<std::string>();
               // At most 400 characters of the value go into the report.
               s.h.expect(name, ok, v.dump().substr(0, 400));
             });
    };
    exports("TXT: the notice shows the saved file's path, selectable, and the file holds the export", ".txt");
    s.h.screenshot("export_path-chat-export-notice");
    // The fixed clock gives this export the first one's name, so the shell saves it with " (1)"
    // before the extension.
    exports("TXT again under the same name: the path the shell chose, with \" (1)\"", " (1).txt");
    exports("JSON: its own path", ".json");
    s.do_page("the notice closes", step("exportPath.closeNotice"));
  });
}

}  // namespace velmora::e2e
