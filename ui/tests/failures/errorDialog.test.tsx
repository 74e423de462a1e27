// @vitest-environment jsdom
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DialogHost, errorDialog } from "../../src/components/dialogs";
import { fill } from "../../src/failures/parts";
import { FAILURE_TEXTS } from "../../src/failures/texts.gen";
import { applyLanguage } from "../../src/i18n";
import { enUS } from "../../src/i18n/en-US";
import { zhCN } from "../../src/i18n/zh-CN";
import { byTestId, click, dialogs, mount, settle, stubDialogs, unmount } from "../support/dom";
import { FakeBridge } from "../support/fakeBridge";

let bridge: FakeBridge;
let root: HTMLElement;
beforeEach(async () => {
  stubDialogs();
  bridge = new FakeBridge().install();
  root = await mount(<DialogHost />);
});
afterEach(async () => {
  for (const close of dialogs().querySelectorAll<HTMLElement>('[data-testid="dialog-close"]')) await click(close);
  await unmount(root);
  applyLanguage("zh-CN", zhCN);
});

const logged = () => bridge.calls.filter((c) => c.cmd === "write_log").map((c) => c.args.message);

describe("the error dialog", () => {
  it("shows a JSON error's message and the hint, logs the text as it came, and follows the language", async () => {
    const text = fill(FAILURE_TEXTS.requestFailed, "404 Not Found", '{"error":{"message":"no such model"}}');
    void errorDialog(text);
    await settle();
    const d = byTestId(dialogs(), "error-dialog");
    expect(byTestId(d, "dialog-message").textContent).toBe(fill(FAILURE_TEXTS.requestFailed, "404 Not Found", "no such model"));
    expect(byTestId(d, "dialog-hint").textContent).toBe("服务器上没有这个模型或地址：请检查 Base URL 和模型名称。");
    expect(logged()).toEqual([`shown to the user: ${text}`]);
    await act(() => applyLanguage("en-US", enUS));
    await settle();
    expect(byTestId(d, "dialog-hint").textContent).toBe("The server has no such model or address: check the Base URL and the model name.");
  });

  it("is described by its message and its hint, which assistive technology reads as it opens", async () => {
    void errorDialog(fill(FAILURE_TEXTS.requestFailed, "404 Not Found", '{"error":{"message":"no such model"}}'));
    await settle();
    const d = byTestId(dialogs(), "error-dialog");
    const described = d
      .getAttribute("aria-describedby")!
      .split(" ")
      .map((id) => dialogs().getElementById(id)?.textContent);
    expect(described).toEqual([byTestId(d, "dialog-message").textContent, byTestId(d, "dialog-hint").textContent]);
  });

  it("adds no line under a failure it does not recognise", async () => {
    void errorDialog("插入聊天消息失败: FOREIGN KEY constraint failed");
    await settle();
    const d = byTestId(dialogs(), "error-dialog");
    expect(byTestId(d, "dialog-message").textContent).toBe("插入聊天消息失败: FOREIGN KEY constraint failed");
    expect(d.querySelector('[data-testid="dialog-hint"]')).toBeNull();
  });
});
