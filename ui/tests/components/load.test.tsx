// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { invoke } from "../../src/bridge/client";
import { DialogHost } from "../../src/components/dialogs";
import { useAction, useLoad, type Action } from "../../src/components/load";
import type { Loadable } from "../../src/stores/store";
import { byTestId, click, dialogs, mount, settle, stubDialogs, unmount } from "../support/dom";
import { deferred, FakeBridge } from "../support/fakeBridge";

let bridge: FakeBridge;
beforeEach(() => {
  stubDialogs();
  bridge = new FakeBridge().install();
});
afterEach(() => {
  document.body.innerHTML = "";
});

const logged = () => bridge.calls.filter((c) => c.cmd === "write_log").map((c) => [c.args.level, c.args.message]);

/** Renders `useLoad(read)` and hands out what it returns. */
async function loadWith<T>(read: () => Promise<T>, initial?: T) {
  const seen: { state: Loadable<T>; reload: () => Promise<void> }[] = [];
  function Probe() {
    const [state, reload] = useLoad(read, [], initial);
    seen.push({ state, reload });
    return <p>{state.state}</p>;
  }
  const root = await mount(<Probe />);
  return { root, last: () => seen[seen.length - 1]! };
}

describe("useLoad", () => {
  it("is loading until the answer, then ready with it", async () => {
    const answer = deferred<string[]>();
    const { root, last } = await loadWith(() => answer.promise);
    expect(last().state).toEqual({ state: "loading" });
    answer.resolve(["a"]);
    await settle();
    expect(last().state).toEqual({ state: "ready", value: ["a"] });
    await unmount(root);
  });

  it("a failed read shows the back end's text and writes it to the log with its command", async () => {
    bridge.answer = (c) => (c.cmd === "list_cards" ? Promise.reject("查询卡片索引失败: disk I/O error") : null);
    const { root, last } = await loadWith(() => invoke("list_cards"));
    await settle();
    expect(last().state).toEqual({ state: "error", message: "查询卡片索引失败: disk I/O error" });
    expect(logged()).toEqual([["ERROR", "shown to the user (list_cards): 查询卡片索引失败: disk I/O error"]]);
    await unmount(root);
  });

  it("a reload keeps the shown value until its answer; an older answer arriving later is dropped", async () => {
    const answers = [deferred<string>(), deferred<string>()];
    let n = 0;
    const { root, last } = await loadWith(() => answers[n++]!.promise, "kept");
    expect(last().state).toEqual({ state: "ready", value: "kept" });
    void last().reload();
    await settle();
    expect(last().state).toEqual({ state: "ready", value: "kept" });
    answers[1]!.resolve("newest");
    await settle();
    answers[0]!.resolve("stale");
    await settle();
    expect(last().state).toEqual({ state: "ready", value: "newest" });
    await unmount(root);
  });

  it("an answer that arrives after the view has gone is neither applied nor logged", async () => {
    const answer = deferred<string>();
    const { root } = await loadWith(() => answer.promise);
    await unmount(root);
    answer.reject(new Error("late"));
    await settle();
    expect(logged()).toEqual([]);
  });
});

/** Renders `useAction(options)` beside the dialog host and hands out the action. */
async function actionWith(options: Parameters<typeof useAction>[0]) {
  let action!: Action;
  function Probe() {
    action = useAction(options);
    return <p data-busy={String(action.busy)}>{action.error}</p>;
  }
  const root = await mount(
    <>
      <Probe />
      <DialogHost />
    </>,
  );
  return { root, action: () => action, busy: () => root.querySelector("p")!.dataset.busy, shown: () => root.querySelector("p")!.textContent };
}

describe("useAction", () => {
  it("is busy while the work and the reread after it run; success resolves true", async () => {
    const work = deferred<void>();
    const after = deferred<void>();
    const a = await actionWith({ after: () => after.promise });
    const done = a.action().run(() => work.promise);
    await settle();
    expect(a.busy()).toBe("true");
    work.resolve();
    await settle();
    expect(a.busy()).toBe("true");
    after.resolve();
    expect(await done).toBe(true);
    await settle();
    expect(a.busy()).toBe("false");
    await unmount(a.root);
  });

  it("a failure is shown in the error dialog, logged, and the reread still follows", async () => {
    let rereads = 0;
    const a = await actionWith({ after: async () => void rereads++ });
    const ok = await a.action().run(() => Promise.reject(new Error("卡片正被使用")));
    await settle();
    expect(ok).toBe(false);
    expect(rereads).toBe(1);
    expect(byTestId(dialogs(), "error-dialog").textContent).toContain("卡片正被使用");
    expect(logged()).toEqual([["ERROR", "shown to the user: 卡片正被使用"]]);
    await click(byTestId(dialogs(), "dialog-close"));
    await unmount(a.root);
  });

  it("inline: the failure is kept for the view (logged with its command, no dialog) and cleared by the next run", async () => {
    bridge.answer = (c) => (c.cmd === "diagnose_card" ? Promise.reject("未配置 AI 模型") : null);
    const a = await actionWith({ inline: true });
    await a.action().run(() => invoke("diagnose_card", { messagesJson: "[]" }));
    await settle();
    expect(a.shown()).toBe("未配置 AI 模型");
    expect(dialogs().querySelector('[data-testid="error-dialog"]')).toBeNull();
    expect(logged()).toEqual([["ERROR", "shown to the user (diagnose_card): 未配置 AI 模型"]]);
    const next = deferred<void>();
    void a.action().run(() => next.promise);
    await settle();
    expect(a.shown()).toBe("");
    next.resolve();
    await unmount(a.root);
  });
});
