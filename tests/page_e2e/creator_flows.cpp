// The creator studio: every tab of a new card saved and read back, pictures (upload, cut, asset
// library), the live preview's isolation and fallbacks, the cover's limits, the AI review against
// the fake provider, and leaving with unsaved edits.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "db_rows.h"
#include "page_steps.h"
#include "translation_echo.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Writes raw bytes in binary mode so no line endings are translated. The size is cast to
// streamsize for ostream::write.
void write_bytes(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A 300 × 200 opaque PNG: a warm left half and a cool right half.
fs::path portrait_png() {
  const fs::path path = Suite::scratch() / "portrait.png";
  // Unlike a plain RGB image, this one has an alpha channel, so each pixel is four bytes and the
  // row stride gives each row's start.
  GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 300, 200);
  guchar* pixels = gdk_pixbuf_get_pixels(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      guchar* p = pixels + y * stride + x * 4;
      // Columns 0–149 take the warm colour and columns 150–299 the cool one. Alpha is 255
      // everywhere, so the picture is fully opaque.
      const bool left = x < 150;
      p[0] = left ? 224 : 60, p[1] = left ? 122 : 110, p[2] = left ? 95 : 200, p[3] = 255;
    }
  gdk_pixbuf_save(image, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(image);
  return path;
}

// A 1 × 1 lossless WebP.
constexpr unsigned char kWebp[] = {0x52, 0x49, 0x46, 0x46, 0x1a, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50,
                                   0x56, 0x50, 0x38, 0x4c, 0x0d, 0x00, 0x00, 0x00, 0x2f, 0x00, 0x00, 0x00,
                                   0x10, 0x07, 0x10, 0x11, 0x11, 0x88, 0x88, 0xfe, 0x07, 0x00};

// A fixture card file holding none of the optional keys (`customVariables`, `coverImage`,
// `portrait`, `multiAnglePortraits`, `showInSidebar`).
fs::path fixture_card() {
  // The card holds only required keys, and some values sit at edges. The stm maxCount is
  // 4294967295, the largest unsigned 32-bit value, and the stm maxLength is 0. The outputFormat
  // order names "gone", an id that no module has. The import step expects a card like this to save
  // unchanged.
  const json card = {
      {"version", "1.0.0"},
      {"cardId", "0b7a8c1e-6f2d-4d7a-9c3e-5a1b2c3d4e5f"},
      {"cardName", "旧卡"},
      {"createdAt", "2025-06-01T08:00:00+00:00"},
      {"lastSavedAt", "2025-06-01T08:00:00+00:00"},
      {"openingMessage", "醒来"},
      {"basePrompt", {{"blocks", {{{"blockId", "b1"}, {"blockName", "设定"}, {"content", "雨夜。"}, {"order", 3}}}}}},
      {"characters",
       {{{"characterId", "c1"},
         {"name", "沈默"},
         {"personality", "寡言"},
         {"appearance", ""},
         {"initialRelationship", "邻居"},
         {"avatar", ""}}}},
      {"playerCustomFields", json::array()},
      {"outputFormat",
       {{"modules",
         {{{"moduleId", "narrative"},
           {"title", "正文叙述"},
           {"contentTemplate", ""},
           {"defaultCollapsed", false},
           {"maxWords", 0},
           {"isCustom", false}}}},
        {"order", {"narrative", "gone"}}}},
      {"memorySystem",
       {{"enabled", false},
        {"stm", {{"maxLength", 0}, {"maxCount", 4294967295u}, {"enableAiSummary", true}, {"aiSummaryPrompt", "短"}}},
        {"ltm", {{"maxLength", 500}, {"enableAiSummary", false}, {"aiSummaryPrompt", ""}}},
        {"cm", {{"enableAiSummary", false}, {"aiSummaryPrompt", ""}}},
        {"consolidationCycle", 5},
        {"loadConfig", {{"stmLoadCount", 0}, {"ltmLoadCount", 5}, {"cmLoadAll", false}}}}},
      {"worldBooks",
       {{{"worldBookId", "w1"},
         {"enabled", true},
         {"keywords", {"雨"}},
         {"triggerAreas", {"system"}},
         {"mode", "xor"},
         {"priority", 7},
         {"regexEnabled", true},
         {"regexPattern", ""},
         {"content", "雨不会停。"}}}},
      {"customUi", {{"detailedIntroHtml", ""}, {"customCss", ""}, {"customJs", ""}}},
      {"settings",
       {{"integrityCheck", false},
        {"aiDiagnosis", true},
        {"newGameResetStrategy", "wipe"},
        {"contextHistoryRounds", 0}}},
      {"recentDialogueSummary", {"上回"}},
  };
  const fs::path path = Suite::scratch() / "old-card.json";
  // The card is dumped with an indent of two, and the import step reads it through the path it is
  // given.
  std::ofstream(path) << card.dump(2);
  return path;
}

// One assistant message of the card in the chat history, straight into data.db.
void seed_reply(const std::string& card_id) {
  // Bypasses the page and writes the row into data.db directly. The card id is bound as ?1, while
  // the message id is a fixed literal.
  insert_rows(Suite::data_root(),
              "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) "
              "VALUES ('e2e-reply', ?1, 'assistant', '雾散了。', '2026-01-01T00:00:00+00:00')",
              {{card_id}});
}

}  // namespace

VELMORA_PAGE_FLOWS(creator) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("every-tab", [&] {
    // Queues the portrait for the scripted chooser before the step whose file button opens it.
    choose_file(s, portrait_png());
    s.expect_page("name, opening and cover", step("creator.basics"), "true");
    // The step yields only the start of the cover's value, so what is checked is that a PNG data
    // URL was made, not its bytes.
    s.expect_page("a cover picked with the file button", step("creator.pickCover"), "data:image/png;base64,");
    s.h.screenshot("creator-every-tab-basic");
    s.expect_page("two characters and a field", step("creator.charactersAndField"), json{{"林雾当前角色", "阿岚"}, 1});
    s.h.screenshot("creator-every-tab-fields");
    // The third block, 丙, moved to the front. The same order must reappear in the saved card that
    // savedAsSent reads back.
    s.expect_page("three blocks, the last dragged to the top by pointer events", step("creator.blocksDragged"),
                  json{true, {"丙", "甲", "乙"}});
    s.expect_page("the prompt preview tags the blocks' sections", step("creator.promptPreview"), json{3, true});
    s.h.screenshot("creator-every-tab-blocks");
    s.expect_page("a preset module and a custom one", step("creator.modules"),
                  json{{"正文叙述", "状态栏", "旁白"}, true});
    s.h.screenshot("creator-every-tab-modules");
    s.expect_page("memory values, with the mended number parse", step("creator.memory"), "-1");
    s.h.screenshot("creator-every-tab-memory");
    s.expect_page("two world-book entries, one tested by its pattern", step("creator.worldBook"),
                  json{{"灯塔", "雾港"}, "true"});
    s.h.screenshot("creator-every-tab-worldbook");
    s.expect_page("a variable and the intro page", step("creator.variableAndIntro"),
                  json::array({"{{自定义_天气}}当前天气删除"}));
    s.h.screenshot("creator-every-tab-intro");
    // The character's name is wrapped in U+2068 and U+2069, the Unicode first-strong isolate and
    // pop directional isolate marks. They keep a name written in another script direction from
    // reordering the surrounding message.
    s.expect_page("the settings", step("creator.settingsAndCheck"),
                  json::array({"提示\u2068阿岚\u2069未填写性格",
                               "警告记忆设置“短期记忆每条最大字数”为 0，记忆系统将无法正常工作"}));
    s.h.screenshot("creator-every-tab-settings");
    // Compares what load_card returns with what the page sent in its one save. This covers the
    // block and module order from the earlier steps, a cycle at the unsigned 32-bit maximum, and
    // an opening whose surrounding spaces survive.
    s.expect_page("saved, load_card returns the card the page sent", step("creator.savedAsSent"),
                  json{{"sends", 1},
                       {"same", true},
                       {"blocks", {"丙", "甲", "乙"}},
                       {"modules", {"正文叙述", "状态栏", "旁白"}},
                       {"maxWords", {0, 0, 2}},
                       {"stm", 0},
                       {"ltm", 800},
                       {"cycle", 4294967295u},
                       {"stmLoad", 3},
                       {"characters", {8, 8}},
                       {"field", {"姓名", "textarea"}},
                       {"areas", {{"user", "ai"}, {"user", "ai", "system"}}},
                       {"variable", json::array({json::array({"天气", "当前天气"})})},
                       {"settings", {"keepLongTerm", 20, false}},
                       {"opening", "  开始吧  "},
                       {"presets", json::array({json::array({"新模块", ""})})}});
    // The fixture is written as the flow body runs, and its path is passed to the step as
    // filePath.
    const fs::path fixture = fixture_card();
    s.expect_page("an imported card without the optional keys saves unchanged",
                  step("creator.importedSavesUnchanged", {{"filePath", fixture.string()}}), json{1, false, true});
  });

  s.flow("pictures", [&] {
    choose_file(s, portrait_png());
    s.expect_page("a character to picture", step("creator.characterToPicture"), true);
    s.expect_page("the uploaded portrait cut to a round 200 × 200 PNG avatar", step("creator.cutPortrait"),
                  json{true, 200, 200, 0, 0, 255});
    s.h.screenshot("creator-pictures-cut");
    // The card's id is only known from the page's answer. It is kept in a shared string so the
    // queued step that seeds the chat can read it.
    auto card_id = std::make_shared<std::string>();
    s.page("the card's asset library offers its picture", step("creator.libraryOffers"), [&s, card_id](const json& v) {
      *card_id = v.value("id", "");
      s.h.expect("asset pick: the library lists the picture", v.value("asset", "") == "蓝.png", v.dump());
    });
    s.h.screenshot("creator-pictures-library");
    s.expect_page("an avatar from the asset library is stored without \"data:\"", step("creator.pickFromLibrary"),
                  json{true, false});
    // This runs after the library step, so *card_id already holds the id when the reply is
    // inserted.
    s.h.add([card_id](Harness::Next next) {
      seed_reply(*card_id);
      next();
    });
    s.expect_page("play shows the picked avatar beside the reply", step("creator.avatarInPlay"), json{true, 64});
  });

  s.flow("preview-isolation", [&] {
    // From inside the preview, touching the parent document and touching storage must both raise
    // SecurityError, and the intro script's marker must appear only in its own document.
    s.expect_page("the intro script marks only its own document", step("creator.previewIsolation"),
                  json{{{"marker", 1}, {"parentDoc", "SecurityError"}, {"storage", "SecurityError"}}, 0, true, true});
  });

  s.flow("preview-fallbacks", [&] {
    s.expect_page("a blank stylesheet previews the default theme", step("creator.defaultTheme"), "rgb(246, 244, 239)");
    // The sample chat: the same pixels each time it is drawn, others than an empty page's.
    auto box = std::make_shared<json>();
    // Each snapshot lands in its own string, while box is shared and overwritten by every
    // frame_box call.
    auto first = std::make_shared<std::string>(), again = std::make_shared<std::string>(),
         empty = std::make_shared<std::string>();
    // Stores the page's answer, the area to capture, in box. Each frame_box call comes right
    // before its snapshot_area, so the snapshot is handed the box just set.
    const auto frame_box = [&s, box](const std::string& name, const std::string& fn) {
      s.page(name, step(fn), [box](const json& v) { *box = v; });
    };
    frame_box("a blank page previews the sample chat", "creator.sampleChatBox");
    snapshot_area(s, box, first);
    s.h.screenshot("creator-preview-sample");
    frame_box("drawn again in a fresh frame", "creator.freshFrameBox");
    snapshot_area(s, box, again);
    frame_box("an intro page that shows nothing", "creator.emptyPageBox");
    snapshot_area(s, box, empty);
    s.h.add([&s, first, again, empty, box](Harness::Next next) {
      // More than 4000 bytes is taken as the sign that something was drawn, rather than a blank
      // area.
      s.h.expect("the sample chat drew something", !first->empty() && first->size() > 4000, box->dump());
      s.h.expect("the sample chat draws the same pixels twice", *first == *again,
                 std::to_string(first->size()) + " / " + std::to_string(again->size()));
      // Equal sizes show the same area was captured, and differing bytes show its content changed.
      s.h.expect("an empty page draws other pixels", first->size() == empty->size() && *first != *empty,
                 std::to_string(empty->size()));
      next();
    });
  });

  s.flow("cover-limits", [&] {
    // 2,097,153 bytes is one more than 2 MiB (2,097,152). The expected message reads 2.01 MiB for
    // that single extra byte.
    const fs::path big = Suite::scratch() / "big.png";
    {
      std::string bytes(2'097'153, '\0');
      // Only the eight-byte PNG signature is real and the rest stays zero, so the refusal has to
      // come from the size.
      std::memcpy(bytes.data(), "\x89PNG\r\n\x1a\n", 8);
      write_bytes(big, bytes.data(), bytes.size());
    }
    const fs::path small = Suite::scratch() / "small.webp";
    write_bytes(small, kWebp, sizeof kWebp);
    choose_file(s, big);
    s.expect_page("a card for the cover", step("creator.coverCardOpened"), true);
    s.expect_page("a PNG of 2,097,153 bytes is refused", step("creator.pickCover"),
                  "封面图片为 2.01 MiB，不能超过 2 MiB。");
    s.expect_page("the refusal is announced", step("creator.coverRefusal"), json{"alert", false});
    s.h.screenshot("creator-cover-refused");
    s.h.add([&s](Harness::Next next) {
      const auto& opens = s.chooser.opens();
      // So far this flow has made one chooser request, the refused pick. Its filters must name
      // JPEG and WebP among the image types.
      s.h.expect("the cover chooser got the three image types",
                 opens.size() == 1 && describe_filters(opens[0].filters).find("image/jpeg") != std::string::npos &&
                     describe_filters(opens[0].filters).find("image/webp") != std::string::npos,
                 opens.empty() ? "no request" : describe_filters(opens[0].filters));
      next();
    });
    choose_file(s, small);
    // The WebP is only sizeof kWebp bytes, far under the limit, so the cover becomes a WebP data
    // URL.
    s.expect_page("a WebP under the limit is taken", step("creator.pickCover"), "data:image/webp;base64,");
    s.expect_page("and saved", step("creator.coverSaved"), json{false, true});
    s.h.screenshot("creator-cover-webp");
    s.expect_page("a removed cover leaves coverImage out of the text sent", step("creator.coverRemoved"),
                  json{1, false, "", true});
  });

  s.flow("ai-review", [&] {
    auto& provider = s.provider();
    // The fake provider is given one completion. Its text, line break included, is what the review
    // must show.
    provider.script(completion("一、开场太短。\n二、补充世界书。"));
    // The model points at the fake provider's base URL and charges nothing, so the review request
    // goes to the local fake.
    const json model = {{"modelId", "m-fake"},
                        {"alias", "测试模型"},
                        {"apiKey", "sk-test"},
                        {"apiBaseUrl", provider.base_url()},
                        {"modelName", "fake-reviewer"},
                        {"inputPricePerMillion", 0.0},
                        {"outputPricePerMillion", 0.0},
                        {"contextWindowSize", 8192},
                        {"enableAdvancedTokenStats", false},
                        {"provider", nullptr}};
    // pre-wrap is the white-space value that keeps the answer's line break visible.
    s.expect_page("the answer is shown with its line breaks", step("creator.review", {{"model", model}}),
                  json{"一、开场太短。\n二、补充世界书。", "pre-wrap"});
    s.h.add([&s](Harness::Next next) {
      // The recorded requests are copied. The first body is parsed without exceptions, so a
      // malformed body becomes a discarded value rather than an object. Every later lookup then
      // falls back to its default and the checks fail with the dump.
      const auto requests = s.provider().requests();
      json body = requests.empty() ? json() : json::parse(requests[0].body, nullptr, false);
      const json messages = body.is_object() ? body.value("messages", json::array()) : json::array();
      // The summary is the user message's content, read only when exactly two messages were sent.
      const std::string summary = messages.size() == 2 ? messages[1].value("content", "") : "";
      s.h.expect("the review went to the default model with the instruction and the summary",
                 requests.size() == 1 && body.value("model", "") == "fake-reviewer" && messages.size() == 2 &&
                     messages[0].value("role", "") == "system" && messages[1].value("role", "") == "user",
                 body.dump());
      // Checks fixed lines of the summary text, including the memory line with its 5 entries of
      // 200 characters each.
      s.h.expect("the summary carries the card's lines",
                 summary.find("卡片名称：审阅") != std::string::npos &&
                     summary.find("## 世界观\n港口终年起雾。") != std::string::npos &&
                     summary.find("- 正文叙述（最大0字）：无模板") != std::string::npos &&
                     summary.find("启用：是\n短期记忆：最多 5 条，每条 200 字") != std::string::npos,
                 summary);
      next();
    });
  });

  s.flow("leave-unsaved", [&] {
    // Stay keeps both the edited name and the dirty flag, and Discard then shows the saved name
    // again.
    s.expect_page("Stay keeps the creator and the edit", step("creator.stayOnLeave"),
                  json{{"asked", true}, {"stayed", true}, {"name", "改名"}, {"dirty", "true"}});
    s.expect_page("Discard leaves, and the creator shows the saved card again", step("creator.discardOnLeave"),
                  json{true, "原名", "false", "原名"});
  });
}

}  // namespace velmora::e2e
