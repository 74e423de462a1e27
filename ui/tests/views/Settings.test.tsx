// @vitest-environment jsdom
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DialogHost } from "../../src/components/dialogs";
import type { GlobalSettings } from "../../src/records/settings";
import { connectionResults } from "../../src/settings/connection";
import { loadSettings } from "../../src/stores/settings";
import { Settings } from "../../src/views/Settings";
import { byTestId, click, mount, settle, stubDialogs, typeInto, unmount } from "../support/dom";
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

beforeEach(async () => {
  connectionResults.set(new Map());
  answer = (c) => {
    if (c.cmd === "get_settings") return { ...storedSettings, models: [model], defaultModelId: "m-1" };
    if (c.cmd === "list_cached_languages") return [];
    return null;
  };
  bridge = new FakeBridge((c) => answer(c)).install();
  await loadSettings();
  root = await mount(
    <>
      <Settings />
      <DialogHost />
    </>,
  );
  await settle();
  bridge.calls = [];
});
afterEach(() => unmount(root));

describe("settings screen", () => {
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
    await click($("dialog-confirm", document));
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
});
