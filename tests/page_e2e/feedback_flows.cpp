// What the page tells the user, at the window's smallest size (1024×680), in Chinese and then in
// English: an import names the card it brought and selects it; the card list keeps its selection
// across play and the creator; the connection test refuses a blank base URL or model name without
// sending; a translation says how many texts the language has; uploads over the asset store's
// limits are refused before the file is read; the creator refuses to save a card without a name.
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "page_steps.h"
#include "translation_echo.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The texts each flow expects, in the interface's language. Back-end texts stay as they are.
struct Texts {
  std::string lang;
  std::string imported;  // the import notice for the card "{lang}导入"
  std::string need_base_url;
  std::string need_model_name;
  std::string coverage;  // a regular expression with the two figures as groups
  std::string blank_name;
  std::string name_check;
  std::string unnamed;
  std::string too_large;   // the 45,000,000-byte picture refused by its kind's limit
  std::string over_quota;  // a file that brings the card's total to 52,429,790 bytes
};

// Byte counts in the upload messages are shown in MiB: 45,000,000 / 1,048,576 ≈ 42.92.
const Texts kZh{"zh",
                "已导入：zh导入",
                "请填写 Base URL",
                "请填写模型名称",
                "^已翻译 (\\d+) / (\\d+) 条$",
                "卡片名称不能为空，未保存。",
                "卡片名称为空，无法保存",
                "（未命名）",
                "这个文件有 42.92 MiB，超过了图片每个 2 MiB 的上限。",
                "上传后这张卡片的素材共 50.01 MiB，超过了每张卡片 50 MiB 的上限。"};
// In the English coverage pattern, "texts?" also matches a singular count, as in "1 of 1 text
// translated".
const Texts kEn{"en",
                "Imported: en导入",
                "Enter the base URL",
                "Enter the model name",
                "^(\\d+) of (\\d+) texts? translated$",
                "The card needs a name; it was not saved.",
                "The card has no name, so it cannot be saved",
                "(unnamed)",
                "The file is 42.92 MiB, over the 2 MiB limit for images.",
                "The card's assets would come to 50.01 MiB, over the 50 MiB limit per card."};

void open_cards(Suite& s) { s.do_page("the card list", step("feedback.openCards")); }

// A file of `size` zero bytes (sparse) under the scratch folder, named `name`.
fs::path zero_file(const std::string& name, std::uintmax_t size) {
  // Called directly in a flow body, so the file exists before that flow's queued steps run.
  const fs::path path = Suite::scratch() / name;
  std::ofstream(path, std::ios::binary).close();
  // resize_file extends the empty file with zero bytes, so no data has to be written to reach
  // 45,000,000.
  fs::resize_file(path, size);
  return path;
}

void import_flow(Suite& s, const Texts& x) {
  s.flow(x.lang + "-import", [&s, x] {
    const std::string name = x.lang + "导入", other = x.lang + "Alpha";
    // Shared pointers carry values from one queued step to a later one. The flow body only queues
    // steps, and each callback fills or reads the value when its step runs.
    auto exported = std::make_shared<std::string>();
    s.do_page("two cards", step("feedback.createCards", {{"names", {name, other}}}));
    open_cards(s);
    s.page("export the first, so that its banner shows", step("feedback.exportNamed", {{"name", name}}),
           [exported](const json& v) { *exported = v.is_string() ? v.get<std::string>() : ""; });
    // Queued as a step so that the chooser is given the path only after the export step has filled
    // it in.
    s.h.add([&s, exported](Harness::Next next) {
      s.chooser.queue_open(std::vector<std::string>{*exported});
      next();
    });
    // The search for the other card hides the imported one, so the import must clear it for the
    // card to be selected and shown.
    s.expect_page("the import names the card, selects it, and clears the export banner and a search hiding it",
                  step("feedback.importWhileSearching", {{"search", other}}),
                  json{x.imported, "status", false, "", name, "true"});
  });
}

void selection_flow(Suite& s, const Texts& x) {
  s.flow(x.lang + "-selection-kept", [&s, x] {
    // Thirty more rows make the list taller than the narrow window, so End has to scroll to reach
    // the last card.
    s.do_page("thirty more cards, so that the list scrolls", step("feedback.thirtyCards", {{"prefix", x.lang}}));
    open_cards(s);
    real_click_at(s, "a real click on the first row",
                  step("common.centreOfId", {{"id", "card-item"}, {"scroll", "center"}}));
    // End is sent as a real key press, so the list must hold focus first.
    s.expect_page("the click focused the list", step("common.focusedId"), "card-list");
    real_key(s.h, "End moves the selection to the last card", "End");
    auto chosen = std::make_shared<std::string>();
    s.page("the last card is selected", step("feedback.lastSelected"),
           [chosen](const json& v) { *chosen = v.is_string() ? v.get<std::string>() : ""; });
    // In each pair, the first id is the button that leaves the list and the second is the view
    // that must then show. The selection is checked after each return.
    for (const auto& [away, ready] : {std::pair{"card-play", "play-view"}, std::pair{"card-edit", "creator-view"}}) {
      real_click_at(s, std::string("a real click on ") + away,
                    step("common.centreOfId", {{"id", away}, {"scroll", "nearest"}}));
      s.do_page(std::string("the ") + ready + " is shown", step("feedback.shown", {{"id", ready}}));
      real_click_at(s, "a real click back to the cards", step("common.centreOfId", {{"id", "nav-cards"}}));
      s.page(std::string("back from ") + ready + ": the same card is selected and in view",
             step("feedback.selectionBack"), [&s, chosen, ready = std::string(ready)](const json& v) {
               // The value must be exactly [name, name, true], with the name read by
               // feedback.lastSelected before leaving.
               s.h.expect(ready + ": the selection came back", v == json{*chosen, *chosen, true}, v.dump());
             });
    }
  });
}

void connection_flow(Suite& s, const Texts& x) {
  s.flow(x.lang + "-connection-refused", [&s, x] {
    // The count is taken inside a step, when the flow runs, so requests from earlier flows are not
    // counted.
    auto before = std::make_shared<std::size_t>(0);
    s.h.add([&s, before](Harness::Next next) {
      *before = s.provider().request_count();
      next();
    });
    s.do_page("a new model entry with nothing filled in", step("feedback.newModelEntry"));
    s.expect_page("an empty base URL is refused", step("feedback.testLastModel"), json{x.need_base_url, "alert"});
    s.expect_page("a base URL and a blank model name: the model name is asked for",
                  step("feedback.blankModelName", {{"baseUrl", s.provider().base_url()}}),
                  json{x.need_model_name, "alert"});
    s.h.add([&s, before](Harness::Next next) {
      // Neither refusal may send a request: the count must be where it was before the model entry
      // was made.
      s.h.expect("nothing reached the provider", s.provider().request_count() == *before,
                 std::to_string(s.provider().request_count() - *before) + " requests");
      next();
    });
  });
}

void translation_flow(Suite& s, const Texts& x) {
  s.flow(x.lang + "-translation-coverage", [&s, x] {
    auto before = std::make_shared<std::size_t>(0);
    s.h.add([&s, before](Harness::Next next) {
      // The model leaves the first text of every batch out.
      s.provider().answer_with([](const testing::RecordedRequest& r) {
        nlohmann::ordered_json batch = translation_batch(r);
        // A request without a non-empty object gets an empty object back.
        if (!batch.is_object() || batch.empty()) return completion("{}");
        batch.erase(batch.begin());
        for (auto& [key, value] : batch.items()) value = "译:" + value.get<std::string>();
        return completion(batch.dump());
      });
      *before = s.provider().request_count();
      next();
    });
    s.page("a translation that misses one text per batch says so, in view",
           step("feedback.partialTranslation", {{"code", x.lang + "部分"}}), [&s, x, before](const json& v) {
             // Every request since the count was taken is one batch, and each batch misses one
             // text.
             const std::size_t batches = s.provider().request_count() - *before;
             std::smatch m;
             const std::string coverage = v.is_array() && v[0].is_string() ? v[0].get<std::string>() : "";
             const bool matched = std::regex_match(coverage, m, std::regex(x.coverage));
             // Total minus translated must equal the batch count. For example, 25 texts in 3
             // batches come back as 22, and 25 − 22 = 3. At least two batches are required.
             const bool counted = matched && std::stoul(m[2]) - std::stoul(m[1]) == batches && batches >= 2;
             // The second value must contain the batch count as text.
             s.h.expect("the coverage counts every text but one per batch, and the missing ones are named",
                        counted && v[1].get<std::string>().find(std::to_string(batches)) != std::string::npos,
                        v.dump());
           });
  });
}

void upload_flow(Suite& s, const Texts& x) {
  s.flow(x.lang + "-upload-limits", [&s, x] {
    // 45,000,000 bytes is 42.92 MiB, over the 2 MiB limit for one picture.
    const fs::path big = zero_file(x.lang + "-big.png", 45'000'000);
    // 1000 bytes is within a picture's limit, so only the card's total can refuse it.
    const fs::path small = zero_file(x.lang + "-small.png", 1000);
    auto card = std::make_shared<std::string>();
    s.page("a card whose assets add up to just under 50 MiB", step("common.createCard", {{"name", x.lang + "素材"}}),
           [card](const json& v) { *card = v.is_string() ? v.get<std::string>() : ""; });
    // Runs after the card step has set the card's id, and writes the asset index straight into the
    // data root instead of uploading.
    s.h.add([card](Harness::Next next) {
      const fs::path dir = Suite::data_root() / "assets" / *card;
      fs::create_directories(dir);
      const json index = {{"assets",
                           {{{"assetId", "7d3f5a2e-0c1b-4e8a-9f6d-2b4c6e8a0f13"},
                             {"cardId", *card},
                             {"fileName", "旧视频.mp4"},
                             {"mimeType", "video/mp4"},
                             {"assetType", "video"},
                             {"fileSize", 52'428'790},
                             {"tags", json::array()},
                             {"createdAt", "2026-01-01T00:00:00+00:00"}}}}};
      std::ofstream(dir / "metadata.json") << index.dump(2);
      next();
    });
    s.do_page("open its asset library", step("feedback.openAssetsCounting", {{"card", x.lang + "素材"}}));
    choose_file(s, big);
    s.expect_page("a 45 MB picture is refused at once, in MiB as the limits are stated, unread",
                  step("feedback.uploadRefusedUnread"), json{{x.too_large}, false, 0, 1});
    choose_file(s, small);
    s.expect_page("a small picture over the card's total is refused the same way", step("feedback.totalRefusedUnread"),
                  json{{x.over_quota}, 0, 1});
    s.h.screenshot("feedback-" + x.lang + "-upload-refused");
    s.do_page("a character in the creator", step("feedback.characterInCreator"));
    choose_file(s, big);
    s.expect_page(
        "the creator refuses the 45 MB picture as its avatar, unread", step("feedback.avatarRefusedUnread"),
        json{(x.lang == "zh" ? "“" + x.lang + "-big.png”：" : "\"" + x.lang + "-big.png\": ") + x.too_large, 0, false});
    s.h.screenshot("feedback-" + x.lang + "-picture-refused");
    s.do_page("leave without saving", step("feedback.leaveUnsaved"));
  });
}

void blank_name_flow(Suite& s, const Texts& x) {
  s.flow(x.lang + "-blank-name", [&s, x] {
    const std::string name = x.lang + "有名";
    s.do_page("a card in the creator with its name cleared", step("feedback.nameCleared", {{"name", name}}));
    real_click_at(s, "a real click on save", step("common.centreOfId", {{"id", "creator-save"}}));
    s.expect_page("the save is refused", step("feedback.refusal"), x.blank_name);
    s.h.screenshot("feedback-" + x.lang + "-blank-name-refused");
    s.expect_page("nothing is written", step("feedback.nothingWritten"), json{x.blank_name, name, x.unnamed, "true"});
    s.expect_page("the card check lists the blank name first, as an error", step("feedback.nameCheck"),
                  json{"error", x.name_check});
    s.h.screenshot("feedback-" + x.lang + "-name-check");
    s.do_page("leave without saving", step("feedback.leaveUnsaved"));
  });
}

// Each flow and each card it makes is named with the language's prefix, so the Chinese and English
// passes register distinct flows and their cards do not clash.
void flows(Suite& s, const Texts& x) {
  import_flow(s, x);
  selection_flow(s, x);
  connection_flow(s, x);
  translation_flow(s, x);
  upload_flow(s, x);
  blank_name_flow(s, x);
}

}  // namespace

// The narrow window and the fake model are set up once and serve both passes. The English
// interface is planted between the passes, so every flow built from kEn runs after the switch.
VELMORA_PAGE_FLOWS(feedback) {
  s.flow("narrow-window", [&s] {
    narrow_window(s);
    plant_fake_model(s);
  });
  flows(s, kZh);
  s.flow("english", [&s] {
    plant(s, "the English interface", {{"language", "en-US"}});
    s.expect_page("the page speaks English", step("layout.language"), "en-US");
  });
  flows(s, kEn);
}

}  // namespace velmora::e2e
