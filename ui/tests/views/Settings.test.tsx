// @vitest-environment jsdom
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DialogHost } from "../../src/components/dialogs";
import type { GlobalSettings } from "../../src/records/records.gen";
import { flatten } from "../../src/i18n/flatten";
import { zhCN } from "../../src/i18n/zh-CN";
import { connectionResults } from "../../src/stores/connectionTests";
import { translation } from "../../src/stores/languages";
import { loadSettings } from "../../src/stores/settings";
import { Settings } from "../../src/views/Settings";
import { CacheBackEnd } from "../support/cacheBackEnd";
import { byTestId, click, dialogs, isolation, mount, REVERSING, settle, stubDialogs, typeInto, unmount } from "../support/dom";
import { deferred, FakeBridge, type Call } from "../support/fakeBridge";
import { chatModel, storedSettings } from "../support/settings";

stubDialogs();

const model = chatModel("m-1", { alias: "快", apiKey: "sk-secret", modelName: "m-1" });
let bridge: FakeBridge;
let root: HTMLElement;
let answer: (c: Call) => unknown;

const $ = (id: string, scope: ParentNode = root) => byTestId(scope, id);
const writes = () => bridge.calls.filter((c) => c.cmd === "update_settings").map((c) => JSON.parse(c.args.settingsJson as string) as GlobalSettings);
/** Types `value`; with `commit`, then leaves the field as a blur would ("change"). */
async function type(el: HTMLElement, value: string, commit: boolean) {
  const input = el as HTMLInputElement;
  await typeInto(input, value);
  if (commit) await act(() => void input.dispatchEvent(new Event("change", { bubbles: true })));
  await settle();
}

/** Loads the settings the bridge answers with and shows the screen. */
async function show() {
  await loadSettings();
  root = await mount(
    <>
      <Settings />
      <DialogHost />
    </>,
  );
  await settle();
}

beforeEach(async () => {
  connectionResults.set(new Map());
  translation.set(null);
  answer = (c) => {
    if (c.cmd === "get_settings") return { ...storedSettings, models: [model], defaultModelId: "m-1" };
    if (c.cmd === "list_cached_languages") return [];
    return null;
  };
  bridge = new FakeBridge((c) => answer(c)).install();
  await show();
  bridge.calls = [];
});
afterEach(() => unmount(root));

describe("settings screen", () => {
  it("isolates a model's name and a language's code in their entries, labels and delete dialogs", async () => {
    await unmount(root);
    answer = (c) => {
      if (c.cmd === "get_settings") return { ...storedSettings, models: [{ ...model, alias: REVERSING }], defaultModelId: "m-1" };
      if (c.cmd === "list_cached_languages") return [REVERSING];
      return null;
    };
    await show();
    // The model: its heading and five labels; the language: its option, its entry and two labels.
    expect(isolation(REVERSING, root)).toEqual({ isolated: 10, bare: [] });
    await click($("model-delete"));
    await click($("cached-language-delete"));
    expect(isolation(REVERSING, dialogs())).toEqual({ isolated: 2, bare: [] });
  });

  it("a field commits on change, not on each keystroke; numbers are parsed before sending", async () => {
    const price = $("model-input-price");
    await type(price, "2.5", false);
    expect(writes()).toEqual([]);
    await type(price, "2.5", true);
    await type($("model-context-window"), "8192.7", true);
    expect(($("model-context-window") as HTMLInputElement).value).toBe("8192");
    expect(writes().map((s) => [s.models[0]!.inputPricePerMillion, s.models[0]!.contextWindowSize])).toEqual([
      [2.5, 0],
      [2.5, 8192],
    ]);
  });

  it("adds an entry of 10 keys; the API key is a password field shown only on request", async () => {
    await click($("model-add"));
    await settle();
    const added = writes()[0]!.models[1]!;
    expect(Object.keys(added)).toHaveLength(10);
    expect(added.provider).toBeNull();
    expect(root.querySelectorAll('[data-testid="model-item"]')).toHaveLength(2);
    const key = $("model-api-key") as HTMLInputElement;
    expect(key.type).toBe("password");
    await click($("model-api-key-toggle"));
    expect(key.type).toBe("text");
  });

  it("shows the connection result beside its entry, and drops it when a sent value changes", async () => {
    const result = deferred<string>();
    answer = (c) => (c.cmd === "test_api_connection" ? result.promise : null);
    await click($("model-test"));
    expect($("model-test-result").dataset.state).toBe("testing");
    result.reject("API Key 无效或已过期");
    await settle();
    expect($("model-test-result").textContent).toBe("API Key 无效或已过期");
    expect($("model-test-result").getAttribute("role")).toBe("alert");
    await type($("model-name"), "m-2", true);
    expect(root.querySelector('[data-testid="model-test-result"]')).toBeNull();
  });

  it("deleting the default entry after confirming clears the default", async () => {
    await click($("model-delete"));
    await settle();
    await click($("dialog-confirm", dialogs()));
    await settle();
    expect(writes().at(-1)).toMatchObject({ models: [], defaultModelId: "" });
  });

  it("shows a failed write's text until a write succeeds", async () => {
    answer = (c) => (c.cmd === "update_settings" ? Promise.reject("解析设置 JSON 失败: x") : null);
    await type($("model-alias"), "慢", true);
    expect($("settings-write-error").textContent).toContain("解析设置 JSON 失败: x");
    answer = () => null;
    await type($("model-alias"), "中", true);
    expect(root.querySelector('[data-testid="settings-write-error"]')).toBeNull();
  });

  it("hides and restores a built-in preset", async () => {
    const item = () => root.querySelector<HTMLElement>('[data-preset-id="preset-status-bar"]')!;
    await click($("preset-hide", item()));
    await settle();
    expect(writes().at(-1)!.hiddenPresetModuleIds).toEqual(["preset-status-bar"]);
    await click($("preset-unhide", item()));
    await settle();
    expect(writes().at(-1)!.hiddenPresetModuleIds).toEqual([]);
  });

  it.each([
    ["", "请输入语言名称或代码。"],
    [" pt.BR ", "语言代码不能包含路径分隔符或点号"],
    ["en-US", "“en-US”是内置语言，无需翻译。"],
  ])("refuses the code %j before any call", async (typed, text) => {
    await type($("translate-code"), typed, false);
    await click($("translate-start"));
    expect($("translate-refused").textContent).toBe(text);
    expect(bridge.calls).toEqual([]);
  });

  it("after a translation, says how many texts the language has, warns of the missing ones and brings the result into view", async () => {
    const back = new CacheBackEnd();
    back.leaveOut = 1;
    answer = back.answer;
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push((this as HTMLElement).dataset.testid ?? "");
    };
    await type($("translate-code"), "测试语", false);
    await click($("translate-start"));
    await settle(20);
    const total = Object.keys(flatten(zhCN)).length;
    const batches = Math.ceil(total / 40);
    expect($("translate-coverage").textContent).toBe(`已翻译 ${total - batches} / ${total} 条`);
    expect($("translate-missing").textContent).toBe(`有 ${batches} 条没有译文，这些文字仍以中文显示。`);
    expect(scrolled).toEqual(["translate-done"]);
  });
});
