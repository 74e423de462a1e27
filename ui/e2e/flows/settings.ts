// The settings screen: chat models and the connection test, image models kept as planted, the
// preset library, and interface languages translated, applied, kept and deleted.
import type { TestId } from "../../src/testIds";
import { $, $$, activeElement, call, click, el, fill, frame, query, sleep, texts, until, waitFor } from "../driver";

/** The stored image models and their default as JSON text, in the back end's key order. */
async function storedImages() {
  const st = await call("get_settings");
  return { st, images: JSON.stringify([st.imageGenModels, st.defaultImageGenModel]) };
}

export async function open() {
  await click("nav-settings");
  await el("settings-view");
}

/** Brings `id` into view, for the flow's screenshot. */
export async function show({ id }: { id: TestId }) {
  (await el(id)).scrollIntoView({ block: "center" });
  await frame();
}

/**
 * Adds a model at `baseUrl` and fills its fields: whether the alias had the focus, the key field's
 * type, the title, the stored entry's values and how many keys it has.
 */
export async function addModel({ baseUrl }: { baseUrl: string }) {
  await click("model-add");
  const item = await el("model-item");
  const focused = await waitFor("the focus", () => activeElement() === $("model-alias", item));
  await fill("model-alias", "测试模型", item);
  await fill("model-base-url", baseUrl, item);
  await fill("model-name", "m-1", item);
  await fill("model-api-key", "sk-e2e", item);
  await fill("model-input-price", "2.5", item);
  await fill("model-context-window", "8192.7", item);
  const st = await until("the last field stored", async () => {
    const v = await call("get_settings");
    return v.models[0] && v.models[0].contextWindowSize === 8192 && v;
  });
  const m = st.models[0]!;
  return [
    focused,
    $<HTMLInputElement>("model-api-key", item).type,
    $("model-title", item).textContent,
    [m.alias, m.apiBaseUrl, m.modelName, m.apiKey, m.inputPricePerMillion, m.outputPricePerMillion, m.provider],
    Object.keys(m).length,
  ];
}

/** Types an output price without leaving the field, then leaves it: the price stored after each. */
export async function outputPriceOnLeave() {
  const f = $<HTMLInputElement>("model-output-price");
  f.focus();
  f.value = "10";
  f.dispatchEvent(new Event("input", { bubbles: true }));
  await sleep(300);
  const typed = (await call("get_settings")).models[0]?.outputPricePerMillion;
  f.blur();
  f.dispatchEvent(new Event("change", { bubbles: true }));
  const left = await until("stored", async () => (await call("get_settings")).models[0]?.outputPricePerMillion === 10);
  return [typed, !!left];
}

/** Runs the entry's connection test: the result's state, text and role once it is no longer "testing". */
export async function testConnection() {
  await click("model-test");
  const r = await waitFor("the result", () => {
    const e = query("model-test-result");
    return e && e.dataset.state !== "testing" && e;
  });
  return [r.dataset.state, r.textContent, r.getAttribute("role")];
}

/** Makes the entry the default: whether it is stored and shown so, and the image models as stored. */
export async function chooseDefault() {
  await click("model-default");
  const chosen = await until("the default stored", async () => {
    const v = await call("get_settings");
    return v.defaultModelId !== "" && v;
  });
  const { images } = await storedImages();
  return [chosen.defaultModelId === chosen.models[0]?.modelId, $<HTMLInputElement>("model-default").checked, images];
}

const builtin = (id: string) => $$("preset-builtin-item").find((i) => i.dataset.presetId === id);

/** Hides the status bar preset: the hidden ids stored, and whether it offers "unhide". */
export async function hidePreset() {
  await click($("preset-hide", builtin("preset-status-bar")));
  await until("stored", async () => (await call("get_settings")).hiddenPresetModuleIds.length === 1);
  return [(await call("get_settings")).hiddenPresetModuleIds, !!query("preset-unhide", builtin("preset-status-bar"))];
}

/** The presets a new card's creator offers, back on the settings after. */
export async function creatorPresets() {
  const card = JSON.parse(await call("create_card", { name: "预设卡" }));
  location.hash = "#/create/" + card.cardId;
  await click("tab-modules");
  await waitFor("the library", () => $$("preset-entry").length > 0);
  const ids = $$("preset-entry").map((e) => e.dataset.presetId);
  location.hash = "#/settings";
  await el("preset-custom-list");
  return ids;
}

/** Deletes the user's preset after confirming: the user presets and hidden ids stored. */
export async function deletePreset() {
  await click("preset-delete");
  await click("dialog-confirm", await el("delete-preset-dialog"));
  await el("preset-custom-empty");
  const st = await call("get_settings");
  return [st.customPresetModules, st.hiddenPresetModuleIds];
}

/** A code with a full stop: the refusal shown, and the languages cached (none called for). */
export async function refuseCode() {
  await fill("translate-code", " pt.BR ");
  await click("translate-start");
  return [(await el("translate-refused")).textContent, await call("list_cached_languages")];
}

/**
 * Translates the page into `code` (typed with blanks around it): whether the progress showed
 * "n / m", the languages listed, and the page's language (unchanged).
 */
export async function translate({ code }: { code: string }) {
  await fill("translate-code", ` ${code} `);
  // The fake answers at once: the progress may come and go between two polls.
  let progress = false;
  const seen = new MutationObserver(() => {
    const p = query("translate-progress");
    if (p && /\d+ \/ \d+$/.test(p.textContent ?? "")) progress = true;
  });
  seen.observe(document.body, { subtree: true, childList: true, characterData: true });
  await click("translate-start");
  await el("translate-done");
  seen.disconnect();
  await waitFor("listed", () => $$("cached-language-item").length === 1);
  return [progress, $$("cached-language-item").map((i) => i.dataset.lang), document.documentElement.lang];
}

/** Applies language `code`, whose texts start with `prefix`: the settings link, the page's language, the choice shown. */
export async function applyLanguage({ code, prefix }: { code: string; prefix: string }) {
  const item = $$("cached-language-item").find((i) => i.dataset.lang === code);
  await click($("cached-language-use", item));
  await waitFor("the new labels", () => $("nav-settings").textContent?.startsWith(prefix));
  await until("stored", async () => (await call("get_settings")).language === code);
  return [$("nav-settings").textContent, document.documentElement.lang, $<HTMLSelectElement>("language-select").value];
}

/** After a restart: the card list's settings link, the page's language, whether an error shows. */
export async function languageKept() {
  await el("card-list-view");
  return [$("nav-settings").textContent, document.documentElement.lang, !!query("error-view")];
}

/** After a restart: the model entry's alias, name and default mark, the models stored, the image models. */
export async function modelKept() {
  const item = await el("model-item");
  const { st, images } = await storedImages();
  return [
    $<HTMLInputElement>("model-alias", item).value,
    $<HTMLInputElement>("model-name", item).value,
    $<HTMLInputElement>("model-default", item).checked,
    st.models.length,
    images,
  ];
}

export const cachedPack = ({ code }: { code: string }) => call("get_cached_translation", { lang: code });

/** Points the model at `url` and waits until it is stored. */
export async function setBaseUrl({ url }: { url: string }) {
  await fill("model-base-url", url);
  await until("stored", async () => (await call("get_settings")).models[0]?.apiBaseUrl === url);
}

/** Translates `code` again, failing: the error's text, any restore error, its role, the pack cached, the settings link. */
export async function retranslateFails({ code }: { code: string }) {
  await fill("translate-code", code);
  await click("translate-start");
  const box = await el("translate-error");
  return [
    $("translate-error-text", box).textContent,
    !!query("translate-restore-error", box),
    box.getAttribute("role"),
    await call("get_cached_translation", { lang: code }),
    $("nav-settings").textContent,
  ];
}

/** Deletes the language in use: the page's language, the languages cached, the choice shown. */
export async function deleteLanguage() {
  await click("cached-language-delete");
  await click("dialog-confirm", await el("delete-language-dialog"));
  await waitFor("zh-CN", () => $("nav-settings").textContent === "设置");
  await until("stored", async () => (await call("get_settings")).language === "zh-CN");
  await el("cached-language-empty");
  return [document.documentElement.lang, await call("list_cached_languages"), $<HTMLSelectElement>("language-select").value];
}
