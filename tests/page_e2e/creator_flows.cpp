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

// Helpers of the creator's page bodies, on top of the page driver.
constexpr const char kCreator[] = R"JS(
const newCard = async (name) => JSON.parse(await call("create_card", { name })).cardId;
const loadCard = async (id) => JSON.parse(await call("load_card", { cardId: id }));
// Opens the card in the creator, discarding the edits of the card open before.
const openCreator = async (id) => {
  location.hash = "#/create/" + encodeURIComponent(id);
  await frame();
  const leave = $("leave-dialog");
  if (leave) await click("leave-discard", leave);
  await waitFor("the creator", () => $("creator-view")?.dataset.cardId === id && $("card-name"));
};
const tab = async (id) => { await click("tab-" + id); await el("panel-" + id); };
const last = (id, root) => $$(id, root).at(-1);
const saveCard = async () => {
  await click("creator-save");
  await waitFor("the save", () => !$("creator-save").disabled && $("creator-status").dataset.dirty === "false"
    && $("creator-status").textContent !== "");
};
// Records the cardJson of every save_card the page sends (the bridge serialises its calls with
// the page's JSON.stringify).
function captureSaves() {
  const original = JSON.stringify;
  const sent = [];
  JSON.stringify = function (value, ...rest) {
    if (value && value.cmd === "save_card") sent.push(value.args.cardJson);
    return original.call(this, value, ...rest);
  };
  return { sent, stop: () => { JSON.stringify = original; } };
}
// A card as the back end reads it back: absent optional keys take their defaults.
function withDefaults(c) {
  return {
    ...c,
    characters: c.characters.map((x) => ({ portrait: "", multiAnglePortraits: [], ...x })),
    outputFormat: { ...c.outputFormat, modules: c.outputFormat.modules.map((m) => ({ showInSidebar: false, ...m })) },
    customVariables: c.customVariables ?? [],
    coverImage: c.coverImage ?? "",
  };
}
// Compares two records whatever their key order, lastSavedAt aside.
const canonical = (v) => JSON.stringify(v, (k, x) => (k === "lastSavedAt" ? undefined
  : x && typeof x === "object" && !Array.isArray(x) ? Object.fromEntries(Object.entries(x).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) : x));
const sameCard = (a, b) => canonical(withDefaults(a)) === canonical(withDefaults(b));
// The live preview's frame loads so far.
const previewLoads = () => Number($("intro-preview").dataset.rendered ?? 0);
)JS";

std::string creator(const std::string& body) { return std::string(kCreator) + body; }

// Clicks the cover's file input first thing in its step, while the step still counts as the
// user's gesture (the web view opens a file chooser for nothing else), and gives what came of it:
// the start of the cover's data URL, or the refusal.
constexpr const char kPickCover[] = R"JS(
  const before = $("cover-image")?.getAttribute("src"), refusedBefore = $("cover-error");
  $("cover-upload").click();
  const shown = await waitFor("the cover or its refusal", () => ($("cover-image")?.getAttribute("src") !== before && $("cover-image"))
    || ($("cover-error") && $("cover-error") !== refusedBefore && $("cover-error")));
  return shown.getAttribute("src")?.slice(0, shown.getAttribute("src").indexOf(",") + 1) ?? shown.textContent;
)JS";

void write_bytes(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A 300 × 200 opaque PNG: a warm left half and a cool right half.
fs::path portrait_png() {
  const fs::path path = Suite::scratch() / "portrait.png";
  GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 300, 200);
  guchar* pixels = gdk_pixbuf_get_pixels(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      guchar* p = pixels + y * stride + x * 4;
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

// The pixels of a rectangle of the view's snapshot, row by row ({x, y, width, height} in CSS
// pixels, which the suite's window shows at scale 1).
void snapshot_area(Suite& s, std::shared_ptr<json> rect, std::shared_ptr<std::string> out) {
  s.h.add([&s, rect, out](Harness::Next next) {
    struct Shot {
      std::shared_ptr<json> rect;
      std::shared_ptr<std::string> out;
      Harness::Next next;
    };
    webkit_web_view_get_snapshot(
        s.shell.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* shot = static_cast<Shot*>(data);
          cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          shot->out->clear();
          if (surface) {
            cairo_surface_flush(surface);
            const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            const json& r = *shot->rect;
            const int x0 = std::max(0, r.value("x", 0)), y0 = std::max(0, r.value("y", 0));
            const int x1 = std::min(width, r.value("x", 0) + r.value("width", 0));
            const int y1 = std::min(height, r.value("y", 0) + r.value("height", 0));
            for (int y = y0; y < y1 && x1 > x0; ++y)
              shot->out->append(reinterpret_cast<const char*>(data + y * stride + x0 * 4), static_cast<size_t>(x1 - x0) * 4);
            cairo_surface_destroy(surface);
          }
          auto next = shot->next;
          delete shot;
          next();
        },
        new Shot{rect, out, next});
  });
}

// The preview frame's box, once it has loaded `loads` times, scrolled into view.
constexpr const char kFrameBox[] = R"JS(
  await waitFor("the preview loads", () => previewLoads() >= loads);
  const f = $("preview-frame");
  f.scrollIntoView({ block: "center" });
  await frame(); await sleep(200);
  const r = f.getBoundingClientRect();
  return { x: Math.round(r.x) + 2, y: Math.round(r.y) + 2, width: Math.round(r.width) - 4, height: Math.round(Math.min(r.height, innerHeight - r.y)) - 4 };
)JS";

// A fixture card file holding none of the optional keys (`customVariables`, `coverImage`,
// `portrait`, `multiAnglePortraits`, `showInSidebar`).
fs::path fixture_card() {
  const json card = {
      {"version", "1.0.0"},
      {"cardId", "0b7a8c1e-6f2d-4d7a-9c3e-5a1b2c3d4e5f"},
      {"cardName", "旧卡"},
      {"createdAt", "2025-06-01T08:00:00+00:00"},
      {"lastSavedAt", "2025-06-01T08:00:00+00:00"},
      {"openingMessage", "醒来"},
      {"basePrompt", {{"blocks", {{{"blockId", "b1"}, {"blockName", "设定"}, {"content", "雨夜。"}, {"order", 3}}}}}},
      {"characters",
       {{{"characterId", "c1"}, {"name", "沈默"}, {"personality", "寡言"}, {"appearance", ""}, {"initialRelationship", "邻居"}, {"avatar", ""}}}},
      {"playerCustomFields", json::array()},
      {"outputFormat",
       {{"modules",
         {{{"moduleId", "narrative"}, {"title", "正文叙述"}, {"contentTemplate", ""}, {"defaultCollapsed", false}, {"maxWords", 0}, {"isCustom", false}}}},
        {"order", {"narrative", "gone"}}}},
      {"memorySystem",
       {{"enabled", false},
        {"stm", {{"maxLength", 0}, {"maxCount", 4294967295u}, {"enableAiSummary", true}, {"aiSummaryPrompt", "短"}}},
        {"ltm", {{"maxLength", 500}, {"enableAiSummary", false}, {"aiSummaryPrompt", ""}}},
        {"cm", {{"enableAiSummary", false}, {"aiSummaryPrompt", ""}}},
        {"consolidationCycle", 5},
        {"loadConfig", {{"stmLoadCount", 0}, {"ltmLoadCount", 5}, {"cmLoadAll", false}}}}},
      {"worldBooks",
       {{{"worldBookId", "w1"}, {"enabled", true}, {"keywords", {"雨"}}, {"triggerAreas", {"system"}}, {"mode", "xor"},
         {"priority", 7}, {"regexEnabled", true}, {"regexPattern", ""}, {"content", "雨不会停。"}}}},
      {"customUi", {{"detailedIntroHtml", ""}, {"customCss", ""}, {"customJs", ""}}},
      {"settings", {{"integrityCheck", false}, {"aiDiagnosis", true}, {"newGameResetStrategy", "wipe"}, {"contextHistoryRounds", 0}}},
      {"recentDialogueSummary", {"上回"}},
  };
  const fs::path path = Suite::scratch() / "old-card.json";
  std::ofstream(path) << card.dump(2);
  return path;
}

// One assistant message of the card in the chat history, straight into data.db.
void seed_reply(const std::string& card_id) {
  insert_rows(Suite::data_root(),
              "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) "
              "VALUES ('e2e-reply', ?1, 'assistant', '雾散了。', '2026-01-01T00:00:00+00:00')",
              {{card_id}});
}

}  // namespace

VELMORA_PAGE_FLOWS(creator) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("every-tab", [&] {
    choose_file(s, portrait_png());
    s.expect_page("name, opening and cover", creator(R"JS(
      window.cid = await newCard("雾港");
      await openCreator(cid);
      await fill("card-name", "雾港夜话");
      await fill("opening-message", "  开始吧  ");
      return $("creator-status").dataset.dirty;
    )JS"),
                  "true");
    s.expect_page("a cover picked with the file button", creator(kPickCover), "data:image/png;base64,");
    s.h.screenshot("creator-every-tab-basic");
    s.expect_page("two characters and a field", creator(R"JS(
      await tab("characters");
      await click("character-add"); await fill("character-name", "林雾"); await fill("character-personality", "冷静");
      await click("character-add"); await fill("character-name", "阿岚");
      const characters = texts("character-item");
      await tab("fields");
      await click("field-add"); await fill("field-name", "姓名"); await fill("field-default", "林"); await fill("field-type", "textarea");
      return [characters, $$("field-item").length];
    )JS"),
                  json{{"林雾当前角色", "阿岚"}, 1});
    s.h.screenshot("creator-every-tab-fields");
    s.expect_page("three blocks, the last dragged to the top by pointer events", creator(R"JS(
      await tab("blocks");
      for (const [name, content] of [["甲", "一"], ["乙", "二"], ["丙", "三"]]) {
        await click("block-add");
        const row = last("block-list-item");
        await fill($("block-name", row), name);
        await fill($("block-content", row), content);
      }
      const rows = $$("block-list-item");
      const handle = $("drag-handle", rows[2]);
      const h = handle.getBoundingClientRect(), top = rows[0].getBoundingClientRect().top;
      const ev = (type, y) => new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, pointerType: "mouse",
        isPrimary: true, button: 0, buttons: type === "pointerup" ? 0 : 1, clientX: h.x + 4, clientY: y });
      handle.dispatchEvent(ev("pointerdown", h.y + 4));
      await frame();
      document.dispatchEvent(ev("pointermove", top + 4));
      await frame();
      const marked = !!document.querySelector(".drop-before");
      document.dispatchEvent(ev("pointerup", top + 4));
      await frame();
      return [marked, $$("block-name").map((e) => e.value)];
    )JS"),
                  json{true, {"丙", "甲", "乙"}});
    s.expect_page("the prompt preview tags the blocks' sections", creator(R"JS(
      await click("prompt-preview-toggle");
      await el("prompt-preview");
      const sections = $$("prompt-section").filter((e) => e.dataset.kind === "block");
      await click($("prompt-section-jump", sections[0]));
      return [sections.length, document.activeElement === $$("block-content")[0]];
    )JS"),
                  json{3, true});
    s.h.screenshot("creator-every-tab-blocks");
    s.expect_page("a preset module and a custom one", creator(R"JS(
      await tab("modules");
      await click($("preset-add", $$("preset-entry").find((e) => e.dataset.presetId === "preset-status-bar")));
      await click("module-add-custom");
      await fill(last("module-title"), "旁白");
      await fill(last("module-max-words"), "2.5");
      return [$$("module-title").map((e) => e.value), $("preset-add", $$("preset-entry").find((e) => e.dataset.presetId === "preset-status-bar")).disabled];
    )JS"),
                  json{{"正文叙述", "状态栏", "旁白"}, true});
    s.h.screenshot("creator-every-tab-modules");
    s.expect_page("memory values, with the mended number parse", creator(R"JS(
      await tab("memory");
      await fill("stm-max-length", "-1");
      await fill("ltm-max-length", "800");
      await fill("consolidation-cycle", "1e12");
      await fill("stm-load", "abc");
      return $("stm-max-length").value;
    )JS"),
                  "-1");
    s.h.screenshot("creator-every-tab-memory");
    s.expect_page("two world-book entries, one tested by its pattern", creator(R"JS(
      await tab("worldBook");
      await click("entry-add");
      let e = last("entry-item");
      await fill($("entry-keyword-input", e), "灯塔，雾港, 灯塔");
      await click($("entry-keyword-add", e));
      await fill($("entry-content", e), "灯塔已熄灭十年。");
      await click("entry-add");
      e = last("entry-item");
      await click($("entry-regex", e));
      await fill(await el("entry-pattern", e), "旧.+事");
      await fill($("entry-content", e), "不提旧事。");
      await click($("entry-area-system", e));
      await fill($("entry-test-text", e), "那件旧年的事");
      await click($("entry-test-run", e));
      const result = await el("entry-test-result", e);
      return [$$("entry-keyword").map((k) => k.firstChild.textContent), result.dataset.fired];
    )JS"),
                  json{{"灯塔", "雾港"}, "true"});
    s.h.screenshot("creator-every-tab-worldbook");
    s.expect_page("a variable and the intro page", creator(R"JS(
      await tab("variables");
      await fill("variable-name", " 天气 "); await fill("variable-description", "当前天气");
      await click("variable-add");
      const variables = texts("variable-item");
      await tab("intro");
      await fill("intro-html", '<h1 id="t">雾港</h1>');
      await fill("intro-css", "h1 { color: rgb(1, 2, 3); }");
      await fill("intro-js", 'document.getElementById("t").dataset.ok = "1";');
      await waitFor("the preview", () => previewLoads() >= 2);
      return variables;
    )JS"),
                  json::array({"{{自定义_天气}}当前天气删除"}));
    s.h.screenshot("creator-every-tab-intro");
    s.expect_page("the settings", creator(R"JS(
      await tab("settings");
      await fill("settings-strategy", "keepLongTerm");
      await fill("settings-rounds", "20");
      await click("settings-integrity");
      await click("check-run");
      return texts("check-row");
    )JS"),
                  json::array({"提示阿岚未填写性格", "警告记忆设置“短期记忆每条最大字数”为 0，记忆系统将无法正常工作"}));
    s.h.screenshot("creator-every-tab-settings");
    s.expect_page("saved, load_card returns the card the page sent", creator(R"JS(
      const capture = captureSaves();
      await saveCard();
      capture.stop();
      const sent = JSON.parse(capture.sent[0]);
      const loaded = await loadCard(cid);
      const settings = await call("get_settings");
      return {
        sends: capture.sent.length,
        same: sameCard(sent, loaded),
        blocks: [...loaded.basePrompt.blocks].sort((a, b) => a.order - b.order).map((b) => b.blockName),
        modules: loaded.outputFormat.order.map((id) => loaded.outputFormat.modules.find((m) => m.moduleId === id).title),
        maxWords: loaded.outputFormat.modules.map((m) => m.maxWords),
        stm: loaded.memorySystem.stm.maxLength, ltm: loaded.memorySystem.ltm.maxLength,
        cycle: loaded.memorySystem.consolidationCycle, stmLoad: loaded.memorySystem.loadConfig.stmLoadCount,
        characters: loaded.characters.map((c) => Object.keys(c).length),
        field: [loaded.playerCustomFields[0].fieldName, loaded.playerCustomFields[0].fieldType],
        areas: loaded.worldBooks.map((w) => w.triggerAreas),
        variable: loaded.customVariables.map((v) => [v.name, v.description]),
        settings: [loaded.settings.newGameResetStrategy, loaded.settings.contextHistoryRounds, loaded.settings.integrityCheck],
        opening: loaded.openingMessage,
        presets: settings.customPresetModules.map((p) => [p.title, p.defaultContentTemplate]),
      };
    )JS"),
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
    const fs::path fixture = fixture_card();
    s.expect_page("an imported card without the optional keys saves unchanged", creator(R"JS(
      const imported = JSON.parse(await call("import_card", { filePath: )JS" + json(fixture.string()).dump() + R"JS( }));
      await openCreator(imported.cardId);
      const capture = captureSaves();
      await saveCard();
      capture.stop();
      const loaded = await loadCard(imported.cardId);
      return [capture.sent.length, Object.keys(JSON.parse(capture.sent[0])).includes("coverImage"), sameCard(imported, loaded)];
    )JS"),
                  json{1, false, true});
  });

  s.flow("pictures", [&] {
    choose_file(s, portrait_png());
    s.expect_page("a character to picture", creator(R"JS(
      window.pid = await newCard("画像");
      await openCreator(pid);
      await tab("characters");
      await click("character-add");
      await fill("character-name", "林雾");
      return true;
    )JS"),
                  true);
    s.expect_page("the uploaded portrait cut to a round 200 × 200 PNG avatar", creator(R"JS(
      $("portrait-upload").click();
      await el("portrait-img");
      await click("portrait-cut");
      const avatar = await waitFor("the avatar", () => $("avatar-img"));
      const img = new Image();
      img.src = avatar.getAttribute("src");
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.naturalWidth; c.height = img.naturalHeight;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const alpha = (x, y) => g.getImageData(x, y, 1, 1).data[3];
      avatar.scrollIntoView({ block: "center" });
      return [img.src.startsWith("data:image/png;base64,"), c.width, c.height, alpha(0, 0), alpha(199, 199), alpha(100, 100)];
    )JS"),
                  json{true, 200, 200, 0, 0, 255});
    s.h.screenshot("creator-pictures-cut");
    auto card_id = std::make_shared<std::string>();
    s.page("the card's asset library offers its picture", creator(R"JS(
      const c = document.createElement("canvas");
      c.width = 64; c.height = 64;
      const g = c.getContext("2d");
      g.fillStyle = "#3c6ec8"; g.fillRect(0, 0, 64, 64);
      const data = c.toDataURL("image/png").split(",")[1];
      const asset = JSON.parse(await call("upload_asset", { cardId: pid, fileData: data, fileName: "蓝.png", mimeType: "image/png", tags: [] }));
      await click("avatar-library");
      const picker = await el("asset-picker");
      await waitFor("the thumbnail", () => $("asset-choice", picker)?.querySelector("img")?.complete);
      window.pickedData = data;
      return { id: pid, asset: asset.fileName };
    )JS"),
           [&s, card_id](const json& v) {
             *card_id = v.value("id", "");
             s.h.expect("asset pick: the library lists the picture", v.value("asset", "") == "蓝.png", v.dump());
           });
    s.h.screenshot("creator-pictures-library");
    s.expect_page("an avatar from the asset library is stored without \"data:\"", creator(R"JS(
      const data = pickedData;
      await click($("asset-choice", $("asset-picker")));
      await waitFor("the picked avatar", () => !$("asset-picker") && $("avatar-img").getAttribute("src") === "data:image/png;base64," + data);
      await saveCard();
      const avatar = (await loadCard(pid)).characters[0].avatar;
      return [avatar === data, avatar.startsWith("data:")];
    )JS"),
                  json{true, false});
    s.h.add([card_id](Harness::Next next) {
      seed_reply(*card_id);
      next();
    });
    s.expect_page("play shows the picked avatar beside the reply", creator(R"JS(
      location.hash = "#/play/" + encodeURIComponent(pid);
      const img = await waitFor("the reply's avatar", () => document.querySelector('[data-role="assistant"] .chat-avatar'));
      await img.decode();
      return [img.getAttribute("src") === "data:image/png;base64," + pickedData, img.naturalWidth];
    )JS"),
                  json{true, 64});
  });

  s.flow("preview-isolation", [&] {
    s.expect_page("the intro script marks only its own document", creator(R"JS(
      const id = await newCard("隔离");
      await openCreator(id);
      await tab("intro");
      const got = [];
      window.addEventListener("message", (e) => { if (e.data && e.data.marker !== undefined) got.push(e.data); });
      const storage = Object.keys(localStorage).sort();
      await fill("intro-html", '<p id="p">预览</p>');
      await fill("intro-js", `
        document.body.setAttribute("data-creator-marker", "in-frame");
        let parentDoc, storage;
        try { parentDoc = typeof parent.document.title; } catch (e) { parentDoc = e.name; }
        try { localStorage.setItem("creator-marker", "1"); storage = "written"; } catch (e) { storage = e.name; }
        parent.postMessage({ marker: document.querySelectorAll("[data-creator-marker]").length, parentDoc, storage }, "*");
        parent.postMessage({ action: "startGame", playerData: {} }, "*");
      `);
      const m = await waitFor("the frame's report", () => got[0]);
      await el("preview-start-note");
      return [m, document.querySelectorAll("[data-creator-marker]").length, Object.keys(localStorage).sort().join() === storage.join(),
              location.hash.startsWith("#/create/")];
    )JS"),
                  json{{{"marker", 1}, {"parentDoc", "SecurityError"}, {"storage", "SecurityError"}}, 0, true, true});
  });

  s.flow("preview-fallbacks", [&] {
    s.expect_page("a blank stylesheet previews the default theme", creator(R"JS(
      window.fid = await newCard("样式");
      await openCreator(fid);
      await tab("intro");
      const got = [];
      window.addEventListener("message", (e) => { if (e.data && e.data.background) got.push(e.data.background); });
      await fill("intro-html", '<div class="chat-container" id="c">雾</div>');
      await fill("intro-js", 'parent.postMessage({ background: getComputedStyle(document.getElementById("c")).backgroundColor }, "*");');
      return await waitFor("the background", () => got[0]);
    )JS"),
                  "rgb(246, 244, 239)");
    // The sample chat: the same pixels each time it is drawn, others than an empty page's.
    auto box = std::make_shared<json>();
    auto first = std::make_shared<std::string>(), again = std::make_shared<std::string>(), empty = std::make_shared<std::string>();
    const auto frame_box = [&s, box](const std::string& name, const std::string& before) {
      s.page(name, creator(before + kFrameBox), [box](const json& v) { *box = v; });
    };
    frame_box("a blank page previews the sample chat", R"JS(
      let loads = previewLoads() + 1;
      await fill("intro-html", "  ");
      await fill("intro-js", "");
    )JS");
    snapshot_area(s, box, first);
    s.h.screenshot("creator-preview-sample");
    frame_box("drawn again in a fresh frame", R"JS(
      await tab("basic");
      await tab("intro");
      const loads = 1;
    )JS");
    snapshot_area(s, box, again);
    frame_box("an intro page that shows nothing", R"JS(
      let loads = previewLoads() + 1;
      await fill("intro-html", "<div></div>");
    )JS");
    snapshot_area(s, box, empty);
    s.h.add([&s, first, again, empty, box](Harness::Next next) {
      s.h.expect("the sample chat drew something", !first->empty() && first->size() > 4000, box->dump());
      s.h.expect("the sample chat draws the same pixels twice", *first == *again,
                 std::to_string(first->size()) + " / " + std::to_string(again->size()));
      s.h.expect("an empty page draws other pixels", first->size() == empty->size() && *first != *empty,
                 std::to_string(empty->size()));
      next();
    });
  });

  s.flow("cover-limits", [&] {
    const fs::path big = Suite::scratch() / "big.png";
    {
      std::string bytes(2'097'153, '\0');
      std::memcpy(bytes.data(), "\x89PNG\r\n\x1a\n", 8);
      write_bytes(big, bytes.data(), bytes.size());
    }
    const fs::path small = Suite::scratch() / "small.webp";
    write_bytes(small, kWebp, sizeof kWebp);
    choose_file(s, big);
    s.expect_page("a card for the cover", creator(R"JS(
      window.kid = await newCard("封面");
      await openCreator(kid);
      return true;
    )JS"),
                  true);
    s.expect_page("a PNG of 2,097,153 bytes is refused", creator(kPickCover), "封面图片不能超过 2 MB（2,097,152 字节）。");
    s.expect_page("the refusal is announced", "return [$('cover-error').getAttribute('role'), !!$('cover-image')];", json{"alert", false});
    s.h.screenshot("creator-cover-refused");
    s.h.add([&s](Harness::Next next) {
      const auto& opens = s.chooser.opens();
      s.h.expect("the cover chooser got the three image types",
                 opens.size() == 1 && describe_filters(opens[0].filters).find("image/jpeg") != std::string::npos &&
                     describe_filters(opens[0].filters).find("image/webp") != std::string::npos,
                 opens.empty() ? "no request" : describe_filters(opens[0].filters));
      next();
    });
    choose_file(s, small);
    s.expect_page("a WebP under the limit is taken", creator(kPickCover), "data:image/webp;base64,");
    s.expect_page("and saved", creator(R"JS(
      await saveCard();
      return [!!$("cover-error"), (await loadCard(kid)).coverImage.startsWith("data:image/webp;base64,")];
    )JS"),
                  json{false, true});
    s.h.screenshot("creator-cover-webp");
    s.expect_page("a removed cover leaves coverImage out of the text sent", creator(R"JS(
      await click("cover-remove");
      const capture = captureSaves();
      await saveCard();
      capture.stop();
      return [capture.sent.length, capture.sent[0].includes('"coverImage"'), (await loadCard(kid)).coverImage, !!$("cover-empty")];
    )JS"),
                  json{1, false, "", true});
  });

  s.flow("ai-review", [&] {
    auto& provider = s.provider();
    provider.script(completion("一、开场太短。\n二、补充世界书。"));
    const std::string model = json{{"modelId", "m-fake"},
                                   {"alias", "测试模型"},
                                   {"apiKey", "sk-test"},
                                   {"apiBaseUrl", provider.base_url()},
                                   {"modelName", "fake-reviewer"},
                                   {"inputPricePerMillion", 0.0},
                                   {"outputPricePerMillion", 0.0},
                                   {"contextWindowSize", 8192},
                                   {"enableAdvancedTokenStats", false},
                                   {"provider", nullptr}}
                                  .dump();
    s.expect_page("the answer is shown with its line breaks", creator(R"JS(
      const settings = await call("get_settings");
      await call("update_settings", { settingsJson: JSON.stringify({ ...settings, models: [)JS" + model + R"JS(], defaultModelId: "m-fake" }) });
      const id = await newCard("审阅");
      await openCreator(id);
      await tab("blocks");
      await click("block-add");
      await fill("block-name", "世界观");
      await fill("block-content", "港口终年起雾。");
      await tab("settings");
      await click("review-run");
      const answer = await el("review-answer");
      return [answer.textContent, getComputedStyle(answer).whiteSpace];
    )JS"),
                  json{"一、开场太短。\n二、补充世界书。", "pre-wrap"});
    s.h.add([&s](Harness::Next next) {
      const auto requests = s.provider().requests();
      json body = requests.empty() ? json() : json::parse(requests[0].body, nullptr, false);
      const json messages = body.is_object() ? body.value("messages", json::array()) : json::array();
      const std::string summary = messages.size() == 2 ? messages[1].value("content", "") : "";
      s.h.expect("the review went to the default model with the instruction and the summary",
                 requests.size() == 1 && body.value("model", "") == "fake-reviewer" && messages.size() == 2 &&
                     messages[0].value("role", "") == "system" && messages[1].value("role", "") == "user",
                 body.dump());
      s.h.expect("the summary carries the card's lines",
                 summary.find("卡片名称：审阅") != std::string::npos && summary.find("## 世界观\n港口终年起雾。") != std::string::npos &&
                     summary.find("- 正文叙述（最大0字）：无模板") != std::string::npos &&
                     summary.find("启用：是\n短期记忆：最多 5 条，每条 200 字") != std::string::npos,
                 summary);
      next();
    });
  });

  s.flow("leave-unsaved", [&] {
    s.expect_page("Stay keeps the creator and the edit", creator(R"JS(
      window.lid = await newCard("原名");
      await openCreator(lid);
      await fill("card-name", "改名");
      await click("nav-cards");
      const dialog = await el("leave-dialog");
      const asked = dialog.textContent.includes("未保存");
      await click("dialog-cancel", dialog);
      await sleep(100);
      return [asked, location.hash === "#/create/" + lid, $("card-name").value, $("creator-status").dataset.dirty];
    )JS"),
                  json{true, true, "改名", "true"});
    s.expect_page("Discard leaves, and the creator shows the saved card again", creator(R"JS(
      await click("nav-cards");
      await click("leave-discard", await el("leave-dialog"));
      const listed = !!(await waitFor("the card list", () => $("card-list-view") && texts("card-name").includes("原名")));
      await openCreator(lid);
      return [listed, $("card-name").value, $("creator-status").dataset.dirty, (await loadCard(lid)).cardName];
    )JS"),
                  json{true, "原名", "false", "原名"});
  });
}

}  // namespace velmora::e2e
