// What the page says about what it does, in Chinese and in English, at the window's smallest
// size: the new-card dialog's blank name, the empty play log without a model, the memory panel,
// the save list, the intro page tab's playerData keys with the card check, the built-in presets,
// and the name of a file input. Each screen is shot in both languages.
#include "atspi.h"
#include "page_steps.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

// Two texts as a JSON array: a braced pair of strings would read as an object.
json pair(const std::string& a, const std::string& b) { return json::array({a, b}); }

struct Texts {
  std::string lang;
  json new_card;      // the blank-name note, Create disabled, the note naming both
  json no_model;      // the empty log's text, New game disabled
  json memory;        // what the panel says, each empty tier's text
  std::string saves;  // the save list's note
  std::string intro_fields;
  std::string intro_none;
  json check_none;  // the card check's rows for an intro page without player fields
  json presets;     // the built-ins' titles and descriptions
  json file_input;  // type, aria-label, label text
};

const Texts kZh{
    "zh",
    {"卡片需要名称：填写名称后才能“创建”。", true, true},
    {"还没有对话。先在设置中添加 AI 模型，才能开始新游戏。", true},
    {{"本卡设置：每次对话带入最新 3 条短期记忆、最新 5 条长期记忆和全部核心记忆。",
      "AI 总结（本卡设置）：短期关闭，长期关闭，核心关闭。固化按规则合并文字，不调用模型。"},
     {"还没有短期记忆。对话不会自动生成短期记忆。",
      "还没有长期记忆。短期记忆达到 5 条后，点击“固化短期记忆”，最早的几条（最多 3 条）合并为一条长期记忆，最长 500 "
      "字。",
      "还没有核心记忆。在长期记忆旁点击“升为核心”，它就会在每次对话中带入。"}},
    "存档只供查看：它记下保存时的对话和记忆，但不能读取回来继续游戏。",
    "playerData "
    "的键必须是本卡玩家字段的名称：“\u2068姓名\u2069”和“\u2068年龄\u2069”。名称不符的键到达模型时没有任何内容。",
    "本卡没有玩家字段：介绍页发送的 playerData 不会进入提示词。请先在“玩家字段”页添加字段，再以字段名称作为 playerData "
    "的键。",
    json::array({pair("warning", "卡片有介绍页却没有玩家字段：介绍页发送的 playerData 不会进入提示词")}),
    json::array({pair("内心独白", "角色此刻没有说出口的想法，以第一人称写一到三句。"),
                 pair("状态栏", "当前的时间、地点，以及角色对主角的好感度和身体状况，每项一行。"),
                 pair("行动选项", "主角接下来可以采取的三个行动，每项一行，以数字编号。")}),
    {"file", "上传文件", "上传文件"},
};

const Texts kEn{
    "en",
    {"A card needs a name: enter one to enable \"Create\".", true, true},
    {"No conversation yet. Add an AI model in the settings first; then you can start a new game.", true},
    {{"This card's settings: each request carries the newest 3 short-term memories, the newest 5 long-term memories "
      "and every "
      "core memory.",
      "AI summary (this card's setting): short-term off, long-term off, core off. Consolidation merges the texts by "
      "rule and does "
      "not ask the model."},
     {"No short-term memories yet. Chatting does not create short-term memories by itself.",
      "No long-term memories yet. Once there are 5 short-term memories, \"Consolidate short-term\" merges the oldest "
      "(at most 3) "
      "into one long-term memory of at most 500 characters.",
      "No core memories yet. \"Make core\" beside a long-term memory puts it into every request."}},
    "Saves are for viewing only: a save keeps the chat and memories as they were, but cannot be loaded to go on "
    "playing.",
    "The keys of playerData must be the names of this card's player fields: \"\u2068姓名\u2069\" and "
    "\"\u2068年龄\u2069\". A key "
    "that names no field reaches the model with nothing.",
    "This card has no player fields, so the playerData the intro page sends reaches no prompt. Add fields on the "
    "\"Player "
    "fields\" tab first, and use their names as the keys of playerData.",
    json::array({pair("warning",
                      "The card has an intro page but no player fields: the playerData it sends reaches no prompt")}),
    json::array(
        {pair("Inner voice",
              "What the character is thinking but does not say, in one to three sentences in the first person."),
         pair("Status bar",
              "The current time and place, and the character's affection for the protagonist and physical state, one "
              "per line."),
         pair("Choices", "Three actions the protagonist could take next, one per line, numbered.")}),
    {"file", "Upload files", "Upload files"},
};

void shot(Suite& s, const Texts& x, const std::string& what) { s.h.screenshot("explain-" + x.lang + "-" + what); }

// Whether the pixels of `area` (BGRA rows) are all one colour.
bool one_colour(const std::string& area) {
  if (area.size() < 4) return false;
  for (std::size_t i = 4; i + 4 <= area.size(); i += 4)
    if (area.compare(i, 4, area, 0, 4) != 0) return false;
  return true;
}

// The pixels of the rectangle `rect` ({x, y, width, height} in the view's CSS pixels, which the
// suite's window shows at scale 1) as the X server shows them, row by row: what a person sees,
// overlay painting included, which a snapshot of the view leaves out.
void screen_area(Suite& s, std::shared_ptr<json> rect, std::shared_ptr<std::string> out) {
  s.h.add([&s, rect, out](Harness::Next next) {
    GtkWidget* view = GTK_WIDGET(s.shell.view());
    GtkWidget* top = gtk_widget_get_toplevel(view);
    int tx = 0, ty = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(view, top, 0, 0, &tx, &ty);
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    const json& r = *rect;
    const int width = r.value("width", 0), height = r.value("height", 0);
    out->clear();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), ox + tx + r.value("x", 0),
                                                 oy + ty + r.value("y", 0), width, height);
    if (shot) {
      const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
      const guchar* pixels = gdk_pixbuf_get_pixels(shot);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          out->append(reinterpret_cast<const char*>(pixels + y * stride + x * channels), 3);
          out->push_back('\xff');
        }
      g_object_unref(shot);
    }
    next();
  });
}

// Reads the rectangle that `where` gives off the screen into `out`.
void area_of(Suite& s, const std::string& name, const std::string& where, std::shared_ptr<std::string> out) {
  auto rect = std::make_shared<json>();
  s.page(name, step(where), [rect](const json& v) { *rect = v; });
  s.h.add([&s](Harness::Next next) {
    // Lets the X server show the frame the last step drew.
    g_timeout_add(
        150,
        [](gpointer data) {
          (*static_cast<Harness::Next*>(data))();
          delete static_cast<Harness::Next*>(data);
          return G_SOURCE_REMOVE;
        },
        new Harness::Next(next));
  });
  screen_area(s, rect, out);
}

// A long chat log and an overflowing message box under the intro page's dialog: where their
// scrollbars and the box's resize grip are, the dialog's flat colours show, and nothing else.
void overflow_flow(Suite& s) {
  s.flow("overflow-under-modal", [&s] {
    plant_fake_model(s);
    std::string text;
    for (int i = 1; i <= 120; ++i) text += "第 " + std::to_string(i) + " 行。\n";
    s.h.add([&s, text](Harness::Next next) {
      testing::ScriptedResponse r;
      r.headers = {{"Content-Type", "text/event-stream"}};
      r.steps = {testing::Step::write(
                     "data: " + json{{"choices", json::array({{{"delta", {{"content", text}}}}})}}.dump() + "\n\n"),
                 testing::Step::write("data: [DONE]\n\n")};
      s.provider().script(r);
      next();
    });
    s.expect_page("a long reply in the log, forty lines in the message box: both overflow",
                  step("explain.overflowing", {{"name", "溢出"}}), json{true, true});
    // Before the dialog the strip shows the log's scrollbar and the corner the box's resize grip;
    // under the dialog both show the frame's or the dialog's flat colour only.
    const auto look = [&s](const std::string& when, const std::string& shot, bool shows) {
      auto log = std::make_shared<std::string>(), corner = std::make_shared<std::string>();
      real_click_at(s, "the pointer over the chat log's scrollbar", step("explain.logStripCentre"));
      area_of(s, "the chat log's scrollbar strip", "explain.logScrollbarStrip", log);
      real_click_at(s, "the pointer over the message box's resize grip", step("explain.boxCornerCentre"));
      area_of(s, "the message box's corner", "explain.boxCorner", corner);
      s.h.screenshot_screen(shot);
      s.h.add([&s, when, shows, log, corner](Harness::Next next) {
        s.h.expect(when + ": the chat log's scrollbar shows: " + (shows ? "yes" : "no"), one_colour(*log) != shows,
                   std::to_string(log->size()));
        s.h.expect(when + ": the message box's resize grip shows: " + (shows ? "yes" : "no"),
                   one_colour(*corner) != shows, std::to_string(corner->size()));
        next();
      });
    };
    look("without a dialog", "explain-overflow-no-modal", true);
    s.do_page("the intro page over the whole view", step("explain.introOver"));
    look("under the intro page's dialog", "explain-overflow-under-modal", false);
  });
}

void flows(Suite& s, const Texts& x) {
  s.flow(x.lang + "-new-card", [&s, x] {
    s.expect_page("a blank name says why Create is disabled", step("explain.newCardBlank"), x.new_card);
    shot(s, x, "new-card-blank");
    s.do_page("cancel", step("explain.close", {{"dialog", "new-card-dialog"}, {"button", "dialog-cancel"}}));
  });

  s.flow(x.lang + "-play-texts", [&s, x] {
    s.expect_page("without a model the empty log does not point at the disabled New game",
                  step("explain.noModelPlay", {{"name", x.lang + "无模型"}}), x.no_model);
    shot(s, x, "no-model");
    s.expect_page("the memory panel says how this card's memories fill", step("explain.memoryPanel"), x.memory);
    shot(s, x, "memories");
    s.do_page("close it", step("explain.close", {{"dialog", "memory-panel"}, {"button", "memory-close"}}));
    s.expect_page("the save list says saves are for viewing only", step("explain.saveList"), x.saves);
    shot(s, x, "saves");
    s.do_page("close it", step("explain.close", {{"dialog", "save-slots"}, {"button", "saves-close"}}));
  });

  s.flow(x.lang + "-intro", [&s, x] {
    s.expect_page("the intro tab names the player fields playerData must use",
                  step("explain.introTab", {{"name", x.lang + "有字段"}, {"fields", {"姓名", "年龄", "姓名"}}}),
                  x.intro_fields);
    shot(s, x, "intro-fields");
    s.expect_page("the card check has nothing to say of it", step("explain.check"), json::array());
    s.do_page("back to the cards", step("explain.toCards"));
    s.expect_page("without player fields the tab says so",
                  step("explain.introTab", {{"name", x.lang + "无字段"}, {"fields", json::array()}}), x.intro_none);
    shot(s, x, "intro-no-fields");
    s.expect_page("and the card check warns", step("explain.check"), x.check_none);
    shot(s, x, "intro-check");
    s.do_page("back to the cards", step("explain.toCards"));
  });

  s.flow(x.lang + "-presets", [&s, x] {
    s.expect_page("the built-in presets' descriptions are in the interface's language", step("explain.presets"),
                  x.presets);
    shot(s, x, "preset-library");
    json descriptions = json::array();
    for (const auto& p : x.presets) descriptions.push_back(p[1]);
    s.expect_page("so are they in the creator's preset library",
                  step("explain.modulePresets", {{"name", x.lang + "模块"}}), descriptions);
    shot(s, x, "module-presets");
    s.do_page("back to the cards", step("explain.toCards"));
  });

  s.flow(x.lang + "-file-input", [&s, x] {
    s.expect_page("the asset library's file input is named in the interface's language",
                  step("explain.fileInput", {{"name", x.lang + "模块"}}), x.file_input);
    // On the accessibility bus the file input reads by its label, not the web engine's own words.
    const std::string label = x.file_input[1].get<std::string>();
    expect_atspi(s.h, "the file input is on the bus by its label", {{"find", {{"name", label}}}}, [](const json& a) {
      for (const auto& n : a["found"])
        if (n.value("role", "") != "label" && n.value("role", "") != "static") return true;
      return false;
    });
    expect_atspi(s.h, "nothing on the bus is named with the engine's \"Choose File(s)\"",
                 {{"find", {{"name_has", "Choose File"}}}, {"until", "gone"}, {"timeout_ms", 1500}},
                 [](const json& a) { return a["found"].empty(); });
  });
}

}  // namespace

VELMORA_PAGE_FLOWS(explain) {
  s.flow("narrow-window", [&s] { narrow_window(s); });
  flows(s, kZh);
  s.flow("english", [&s] {
    plant(s, "the English interface", {{"language", "en-US"}});
    s.expect_page("the page speaks English", step("layout.language"), "en-US");
  });
  flows(s, kEn);
  overflow_flow(s);
}

}  // namespace velmora::e2e
