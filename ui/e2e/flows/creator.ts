// The creator studio: every tab of a new card saved and read back, pictures (upload, cut, asset
// library), the live preview's isolation and fallbacks, the cover's limits, the AI review and
// leaving with unsaved edits.
import type { AiModelConfig, RpCard } from "../../src/records/records.gen";
import type { IdsAfter, TestId } from "../../src/testIds";
import { $, $$, activeElement, call, click, closed, el, fill, frame, query, steady, texts, waitFor } from "../driver";

const newCard = async (name: string): Promise<string> => JSON.parse(await call("create_card", { name })).cardId;
const loadCard = async (id: string): Promise<RpCard> => JSON.parse(await call("load_card", { cardId: id }));

/** Opens card `id` in the creator, discarding the edits of the card open before. */
async function openCreator(id: string) {
  location.hash = "#/create/" + encodeURIComponent(id);
  await frame();
  const leave = query("leave-dialog");
  if (leave) await click("leave-discard", leave);
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === id && query("card-name"));
}

async function tab(id: IdsAfter<"tab-"> & IdsAfter<"panel-">) {
  await click(`tab-${id}`);
  await el(`panel-${id}`);
}

const last = <E extends HTMLElement = HTMLElement>(id: TestId, scope?: Element) => $$<E>(id, scope).at(-1);

async function saveCard() {
  await click("creator-save");
  await waitFor(
    "the save",
    () => !$<HTMLButtonElement>("creator-save").disabled && $("creator-status").dataset.dirty === "false" && $("creator-status").textContent !== "",
  );
}

/**
 * Records the cardJson of every save_card the page sends (the bridge serialises its calls with
 * the page's JSON.stringify).
 */
function captureSaves() {
  const original = JSON.stringify;
  const sent: string[] = [];
  JSON.stringify = function (this: unknown, value: unknown, ...rest: unknown[]) {
    const call = value as { cmd?: string; args?: { cardJson: string } } | null;
    if (call && call.cmd === "save_card" && call.args) sent.push(call.args.cardJson);
    return (original as (...a: unknown[]) => string).call(this, value, ...rest);
  } as typeof JSON.stringify;
  return { sent, stop: () => (JSON.stringify = original) };
}

/** A card as the back end reads it back: absent optional keys take their defaults. */
function withDefaults(c: RpCard) {
  return {
    ...c,
    characters: c.characters.map((x) => ({ portrait: "", multiAnglePortraits: [], ...x })),
    outputFormat: { ...c.outputFormat, modules: c.outputFormat.modules.map((m) => ({ showInSidebar: false, ...m })) },
    customVariables: c.customVariables ?? [],
    coverImage: c.coverImage ?? "",
  };
}

/** Compares two records whatever their key order, lastSavedAt aside. */
const canonical = (v: unknown) =>
  JSON.stringify(v, (k, x) =>
    k === "lastSavedAt"
      ? undefined
      : x && typeof x === "object" && !Array.isArray(x)
        ? Object.fromEntries(Object.entries(x).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)))
        : x,
  );
const sameCard = (a: RpCard, b: RpCard) => canonical(withDefaults(a)) === canonical(withDefaults(b));

/** The live preview's frame loads so far. */
const previewLoads = () => Number($("intro-preview").dataset.rendered ?? 0);

// The cards the flows work on, by flow.
let everyTabCard = "";
let pictureCard = "";
let pickedData = "";
let coverCard = "";
let leaveCard = "";

// Every tab.

export async function basics() {
  everyTabCard = await newCard("雾港");
  await openCreator(everyTabCard);
  await fill("card-name", "雾港夜话");
  await fill("opening-message", "  开始吧  ");
  return $("creator-status").dataset.dirty;
}

/**
 * Clicks the cover's file input first thing, while the step still counts as the user's gesture
 * (the web view opens a file chooser for nothing else), and gives what came of it: the start of the
 * cover's data URL, or the refusal.
 */
export async function pickCover() {
  const before = query("cover-image")?.getAttribute("src");
  const refusedBefore = query("cover-error");
  $("cover-upload").click();
  const shown = await waitFor(
    "the cover or its refusal",
    () =>
      (query("cover-image")?.getAttribute("src") !== before && query("cover-image")) ||
      (query("cover-error") && query("cover-error") !== refusedBefore && query("cover-error")),
  );
  const src = shown.getAttribute("src");
  return src?.slice(0, src.indexOf(",") + 1) ?? shown.textContent;
}

/** Two characters and a player field: the characters listed, the fields. */
export async function charactersAndField() {
  await tab("characters");
  await click("character-add");
  await fill("character-name", "林雾");
  await fill("character-personality", "冷静");
  await click("character-add");
  await fill("character-name", "阿岚");
  const characters = texts("character-item");
  await tab("fields");
  await click("field-add");
  await fill("field-name", "姓名");
  await fill("field-default", "林");
  await fill("field-type", "textarea");
  return [characters, $$("field-item").length];
}

/** Three blocks, the last dragged to the top by pointer events: whether the drop was marked, the names after. */
export async function blocksDragged() {
  await tab("blocks");
  for (const [name, content] of [
    ["甲", "一"],
    ["乙", "二"],
    ["丙", "三"],
  ] as const) {
    await click("block-add");
    const row = last("block-list-item");
    await fill($("block-name", row), name);
    await fill($("block-content", row), content);
  }
  const rows = $$("block-list-item");
  const handle = $("drag-handle", rows[2]);
  const h = handle.getBoundingClientRect();
  const top = rows[0]?.getBoundingClientRect().top ?? 0;
  const ev = (type: string, y: number) =>
    new PointerEvent(type, {
      bubbles: true,
      cancelable: true,
      pointerId: 1,
      pointerType: "mouse",
      isPrimary: true,
      button: 0,
      buttons: type === "pointerup" ? 0 : 1,
      clientX: h.x + 4,
      clientY: y,
    });
  handle.dispatchEvent(ev("pointerdown", h.y + 4));
  await frame();
  document.dispatchEvent(ev("pointermove", top + 4));
  await frame();
  const marked = !!document.querySelector(".drop-before");
  document.dispatchEvent(ev("pointerup", top + 4));
  await frame();
  return [marked, $$<HTMLInputElement>("block-name").map((e) => e.value)];
}

/** The prompt preview: how many sections are blocks, whether the first one's jump focuses its block. */
export async function promptPreview() {
  await click("prompt-preview-toggle");
  await el("prompt-preview");
  const sections = $$("prompt-section").filter((e) => e.dataset.kind === "block");
  await click($("prompt-section-jump", sections[0]));
  return [sections.length, activeElement() === $$("block-content")[0]];
}

/** The status bar preset and a custom module: the titles, whether the preset can be added again. */
export async function modules() {
  await tab("modules");
  const statusBar = () => $$("preset-entry").find((e) => e.dataset.presetId === "preset-status-bar");
  await click($("preset-add", statusBar()));
  await click("module-add-custom");
  await fill(last("module-title")!, "旁白");
  await fill(last("module-max-words")!, "2.5");
  return [$$<HTMLInputElement>("module-title").map((e) => e.value), $<HTMLButtonElement>("preset-add", statusBar()).disabled];
}

/** Memory values, some of them malformed: the short-term length as shown. */
export async function memory() {
  await tab("memory");
  await fill("stm-max-length", "-1");
  await fill("ltm-max-length", "800");
  await fill("consolidation-cycle", "1e12");
  await fill("stm-load", "abc");
  return $<HTMLInputElement>("stm-max-length").value;
}

/** Two world-book entries, the second tested by its pattern: the keywords, whether the test fired. */
export async function worldBook() {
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
  return [$$("entry-keyword").map((k) => k.firstChild?.textContent), result.dataset.fired];
}

/** A variable, then the intro page: the variables listed. */
export async function variableAndIntro() {
  await tab("variables");
  await fill("variable-name", " 天气 ");
  await fill("variable-description", "当前天气");
  await click("variable-add");
  const variables = texts("variable-item");
  await tab("intro");
  await fill("intro-html", '<h1 id="t">雾港</h1>');
  await fill("intro-css", "h1 { color: rgb(1, 2, 3); }");
  await fill("intro-js", 'document.getElementById("t").dataset.ok = "1";');
  await waitFor("the preview", () => previewLoads() >= 2);
  return variables;
}

/** The card's settings, then the card check: its rows. */
export async function settingsAndCheck() {
  await tab("settings");
  await fill("settings-strategy", "keepLongTerm");
  await fill("settings-rounds", "20");
  await click("settings-integrity");
  await click("check-run");
  return texts("check-row");
}

/** Saves: what load_card returns against what the page sent, and the values that went through a parse. */
export async function savedAsSent() {
  const capture = captureSaves();
  await saveCard();
  capture.stop();
  const sent: RpCard = JSON.parse(capture.sent[0] ?? "null");
  const loaded = await loadCard(everyTabCard);
  const settings = await call("get_settings");
  return {
    sends: capture.sent.length,
    same: sameCard(sent, loaded),
    blocks: [...loaded.basePrompt.blocks].sort((a, b) => a.order - b.order).map((b) => b.blockName),
    modules: loaded.outputFormat.order.map((id) => loaded.outputFormat.modules.find((m) => m.moduleId === id)?.title),
    maxWords: loaded.outputFormat.modules.map((m) => m.maxWords),
    stm: loaded.memorySystem.stm.maxLength,
    ltm: loaded.memorySystem.ltm.maxLength,
    cycle: loaded.memorySystem.consolidationCycle,
    stmLoad: loaded.memorySystem.loadConfig.stmLoadCount,
    characters: loaded.characters.map((c) => Object.keys(c).length),
    field: [loaded.playerCustomFields[0]?.fieldName, loaded.playerCustomFields[0]?.fieldType],
    areas: loaded.worldBooks.map((w) => w.triggerAreas),
    variable: (loaded.customVariables ?? []).map((v) => [v.name, v.description]),
    settings: [loaded.settings.newGameResetStrategy, loaded.settings.contextHistoryRounds, loaded.settings.integrityCheck],
    opening: loaded.openingMessage,
    presets: settings.customPresetModules.map((p) => [p.title, p.defaultContentTemplate]),
  };
}

/** Imports `filePath` (a card without the optional keys) and saves it: the saves sent, whether one named the cover, whether it loads back unchanged. */
export async function importedSavesUnchanged({ filePath }: { filePath: string }) {
  const imported: RpCard = JSON.parse(await call("import_card", { filePath }));
  await openCreator(imported.cardId);
  const capture = captureSaves();
  await saveCard();
  capture.stop();
  const loaded = await loadCard(imported.cardId);
  return [capture.sent.length, Object.keys(JSON.parse(capture.sent[0] ?? "{}")).includes("coverImage"), sameCard(imported, loaded)];
}

// Pictures.

export async function characterToPicture() {
  pictureCard = await newCard("画像");
  await openCreator(pictureCard);
  await tab("characters");
  await click("character-add");
  await fill("character-name", "林雾");
  return true;
}

/** Uploads the chooser's portrait and cuts the avatar: its kind, size and the alpha at a corner, the far corner and the centre. */
export async function cutPortrait() {
  $("portrait-upload").click();
  await el("portrait-img");
  await click("portrait-cut");
  const avatar = await waitFor("the avatar", () => query("avatar-img"));
  const img = new Image();
  img.src = avatar.getAttribute("src") ?? "";
  await img.decode();
  const c = document.createElement("canvas");
  c.width = img.naturalWidth;
  c.height = img.naturalHeight;
  const g = c.getContext("2d");
  if (!g) throw new Error("no canvas");
  g.drawImage(img, 0, 0);
  const alpha = (x: number, y: number) => g.getImageData(x, y, 1, 1).data[3];
  avatar.scrollIntoView({ block: "center" });
  return [img.src.startsWith("data:image/png;base64,"), c.width, c.height, alpha(0, 0), alpha(199, 199), alpha(100, 100)];
}

/** Uploads a blue picture to the card's library and opens the avatar's picker: the card's id and the picture's name. */
export async function libraryOffers() {
  const c = document.createElement("canvas");
  c.width = 64;
  c.height = 64;
  const g = c.getContext("2d");
  if (!g) throw new Error("no canvas");
  g.fillStyle = "#3c6ec8";
  g.fillRect(0, 0, 64, 64);
  const data = c.toDataURL("image/png").split(",")[1] ?? "";
  const asset = JSON.parse(await call("upload_asset", { cardId: pictureCard, fileData: data, fileName: "蓝.png", mimeType: "image/png", tags: [] }));
  await click("avatar-library");
  const picker = await el("asset-picker");
  await waitFor("the thumbnail", () => query("asset-choice", picker)?.querySelector("img")?.complete);
  pickedData = data;
  return { id: pictureCard, asset: asset.fileName };
}

/** Picks the library's picture and saves: whether the stored avatar is its bare Base64. */
export async function pickFromLibrary() {
  await click($("asset-choice", $("asset-picker")));
  await waitFor("the picked avatar", () => !query("asset-picker") && $("avatar-img").getAttribute("src") === "data:image/png;base64," + pickedData);
  await saveCard();
  const avatar = (await loadCard(pictureCard)).characters[0]?.avatar ?? "";
  return [avatar === pickedData, avatar.startsWith("data:")];
}

/** Plays the card: whether the reply's avatar is the picked picture, and its width. */
export async function avatarInPlay() {
  location.hash = "#/play/" + encodeURIComponent(pictureCard);
  const img = await waitFor("the reply's avatar", () => document.querySelector<HTMLImageElement>('[data-role="assistant"] .chat-avatar'));
  await img.decode();
  return [img.getAttribute("src") === "data:image/png;base64," + pickedData, img.naturalWidth];
}

// The live preview.

interface Marker {
  marker: number;
  parentDoc: string;
  storage: string;
}

/** An intro script that marks its document and tries its parent and storage: its report, and what the page kept. */
export async function previewIsolation() {
  const id = await newCard("隔离");
  await openCreator(id);
  await tab("intro");
  const got: Marker[] = [];
  window.addEventListener("message", (e) => {
    if (e.data && e.data.marker !== undefined) got.push(e.data);
  });
  const storage = Object.keys(localStorage).sort();
  await fill("intro-html", '<p id="p">预览</p>');
  await fill(
    "intro-js",
    `
        document.body.setAttribute("data-creator-marker", "in-frame");
        let parentDoc, storage;
        try { parentDoc = typeof parent.document.title; } catch (e) { parentDoc = e.name; }
        try { localStorage.setItem("creator-marker", "1"); storage = "written"; } catch (e) { storage = e.name; }
        parent.postMessage({ marker: document.querySelectorAll("[data-creator-marker]").length, parentDoc, storage }, "*");
        parent.postMessage({ action: "startGame", playerData: {} }, "*");
      `,
  );
  const m = await waitFor("the frame's report", () => got[0]);
  await el("preview-start-note");
  return [
    m,
    document.querySelectorAll("[data-creator-marker]").length,
    Object.keys(localStorage).sort().join() === storage.join(),
    location.hash.startsWith("#/create/"),
  ];
}

/** A blank stylesheet: the background the default theme gives the intro page's chat container. */
export async function defaultTheme() {
  await openCreator(await newCard("样式"));
  await tab("intro");
  const got: string[] = [];
  window.addEventListener("message", (e) => {
    if (e.data && e.data.background) got.push(e.data.background);
  });
  await fill("intro-html", '<div class="chat-container" id="c">雾</div>');
  await fill("intro-js", 'parent.postMessage({ background: getComputedStyle(document.getElementById("c")).backgroundColor }, "*");');
  return await waitFor("the background", () => got[0]);
}

/** The preview frame's box, once it has loaded `loads` times, scrolled into view. */
async function frameBox(loads: number) {
  await waitFor("the preview loads", () => previewLoads() >= loads);
  const f = $("preview-frame");
  f.scrollIntoView({ block: "center" });
  await steady("the preview frame", f);
  const r = f.getBoundingClientRect();
  return {
    x: Math.round(r.x) + 2,
    y: Math.round(r.y) + 2,
    width: Math.round(r.width) - 4,
    height: Math.round(Math.min(r.height, innerHeight - r.y)) - 4,
  };
}

/** A blank page: the frame's box once it shows the sample chat. */
export async function sampleChatBox() {
  const loads = previewLoads() + 1;
  await fill("intro-html", "  ");
  await fill("intro-js", "");
  return frameBox(loads);
}

/** Away from the intro tab and back: the fresh frame's box once it has loaded. */
export async function freshFrameBox() {
  await tab("basic");
  await tab("intro");
  return frameBox(1);
}

/** An intro page that shows nothing: the frame's box once it has loaded. */
export async function emptyPageBox() {
  const loads = previewLoads() + 1;
  await fill("intro-html", "<div></div>");
  return frameBox(loads);
}

// The cover.

export async function coverCardOpened() {
  coverCard = await newCard("封面");
  await openCreator(coverCard);
  return true;
}

/** The cover's refusal: its role, and whether a cover shows. */
export async function coverRefusal() {
  return [$("cover-error").getAttribute("role"), !!query("cover-image")];
}

/** Saves: whether a refusal shows, whether the stored cover is the WebP. */
export async function coverSaved() {
  await saveCard();
  return [!!query("cover-error"), ((await loadCard(coverCard)).coverImage ?? "").startsWith("data:image/webp;base64,")];
}

/** Removes the cover and saves: the saves sent, whether one named the cover, the stored cover, the empty cover shown. */
export async function coverRemoved() {
  await click("cover-remove");
  const capture = captureSaves();
  await saveCard();
  capture.stop();
  return [capture.sent.length, !!capture.sent[0]?.includes('"coverImage"'), (await loadCard(coverCard)).coverImage, !!query("cover-empty")];
}

// The AI review.

/** Makes `model` the only and default model, then reviews a card with one block: the answer and its white-space. */
export async function review({ model }: { model: AiModelConfig }) {
  const settings = await call("get_settings");
  await call("update_settings", { settingsJson: JSON.stringify({ ...settings, models: [model], defaultModelId: model.modelId }) });
  await openCreator(await newCard("审阅"));
  await tab("blocks");
  await click("block-add");
  await fill("block-name", "世界观");
  await fill("block-content", "港口终年起雾。");
  await tab("settings");
  await click("review-run");
  const answer = await el("review-answer");
  return [answer.textContent, getComputedStyle(answer).whiteSpace];
}

// Leaving with unsaved edits.

/**
 * Renames a new card and asks to leave, then stays: whether the dialog spoke of unsaved edits,
 * and once it is closed, whether the creator still shows the card, the name shown, the dirty mark.
 */
export async function stayOnLeave() {
  leaveCard = await newCard("原名");
  await openCreator(leaveCard);
  await fill("card-name", "改名");
  await click("nav-cards");
  const dialog = await el("leave-dialog");
  const asked = !!dialog.textContent?.includes("未保存");
  await click("dialog-cancel", dialog);
  await closed("the dialog closes", dialog);
  return {
    asked,
    stayed: location.hash === "#/create/" + leaveCard,
    name: $<HTMLInputElement>("card-name").value,
    dirty: $("creator-status").dataset.dirty,
  };
}

/** Leaves discarding, then opens the card again: whether the list showed it, the name shown, the dirty mark, the stored name. */
export async function discardOnLeave() {
  await click("nav-cards");
  await click("leave-discard", await el("leave-dialog"));
  const listed = !!(await waitFor("the card list", () => query("card-list-view") && texts("card-name").includes("原名")));
  await openCreator(leaveCard);
  return [listed, $<HTMLInputElement>("card-name").value, $("creator-status").dataset.dirty, (await loadCard(leaveCard)).cardName];
}
