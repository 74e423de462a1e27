// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startChatStream, type ChatStreamEvent } from "../../../src/bridge/events";
import type { ChatMessage } from "../../../src/records/records.gen";
import { DialogHost } from "../../../src/components/dialogs";
import { forgetCard } from "../../../src/play/controllers";
import { settings } from "../../../src/stores/settings";
import { MOST, PAGE } from "../../../src/play/logWindow";
import { PlayView } from "../../../src/views/play/PlayView";
import { applyLanguage } from "../../../src/i18n";
import { enUS } from "../../../src/i18n/en-US";
import { zhCN } from "../../../src/i18n/zh-CN";
import { useCardStyle } from "../../../src/views/play/cardStyle";
import { card, message, module } from "../../support/cards";
import { deepQuery, deepQueryAll, dialogs, isolation, REVERSING, stubDialogs, typeInto } from "../../support/dom";
import { deferred, FakeBridge } from "../../support/fakeBridge";
import { chatModel, storedSettings } from "../../support/settings";

stubDialogs();

const model = chatModel("m1");

let root: HTMLElement;
let frames: (() => void)[];

beforeEach(() => {
  root = document.createElement("div");
  document.body.append(root);
  frames = [];
  globalThis.requestAnimationFrame = (fn: FrameRequestCallback) => frames.push(() => fn(0));
  settings.set({ state: "ready", value: { ...storedSettings, models: [model], defaultModelId: "m1" } });
});

afterEach(() => {
  render(null, root);
  root.remove();
  forgetCard("card-1");
});

const $ = (id: string) => deepQuery(root, `[data-testid="${id}"]`);
/** The focused element, inside shadow roots too. */
function focused(): Element | null {
  let e = document.activeElement;
  while (e?.shadowRoot?.activeElement) e = e.shadowRoot.activeElement;
  return e;
}
const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));
const runFrames = () =>
  act(() => {
    const due = frames;
    frames = [];
    due.forEach((f) => f());
  });

/** Opens the play view of `c` against a bridge whose turn command answers with `turn`. */
async function openPlay(c: ReturnType<typeof card>, turn: () => Promise<unknown>, stored: () => ChatMessage[] = () => []) {
  const bridge = new FakeBridge((call) => {
    switch (call.cmd) {
      case "plugin:event|listen":
        return 1;
      case "load_card":
        return JSON.stringify(c);
      case "get_chat_history":
        return JSON.stringify(stored());
      case "get_memories":
        return JSON.stringify({ stm: [], ltm: [], cm: [] });
      case "send_message":
      case "regenerate_last":
        return turn();
      default:
        return null;
    }
  }).install();
  await startChatStream();
  const emit = (payload: ChatStreamEvent) => bridge.callbacks.get(1)!({ event: "chat-stream", id: 1, payload });
  await act(() =>
    render(
      <>
        <PlayView cardId={c.cardId} />
        <DialogHost />
      </>,
      root,
    ),
  );
  await flush();
  return { bridge, emit };
}

async function typeAndSend(text: string) {
  await typeInto($("chat-input") as HTMLTextAreaElement, text);
  await act(() => $("send")!.click());
  await flush();
}

describe("play view", () => {
  it("isolates the card's name in its title and the character's name at its reply", async () => {
    const pixel = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==";
    const c = card({
      cardName: REVERSING,
      characters: [{ characterId: "c1", name: REVERSING, personality: "", appearance: "", initialRelationship: "", avatar: pixel }],
    });
    await openPlay(
      c,
      () => Promise.resolve(""),
      () => [message("user", "你好"), message("assistant", "雾起")],
    );
    // The title, the avatar's text, the reply's author.
    expect(isolation(REVERSING, root)).toEqual({ isolated: 3, bare: [] });
  });

  it("commits the streamed reply at most once per animation frame, then shows the stored reply", async () => {
    const c = card({
      customUi: { detailedIntroHtml: "", customCss: ".chat-bubble{color:red}", customJs: "" },
      outputFormat: { modules: [module("narrative", "正文"), module("status", "状态", { showInSidebar: true })], order: ["narrative", "status"] },
    });
    const reply = deferred<string>();
    let stored: ChatMessage[] = [];
    const { bridge, emit } = await openPlay(
      c,
      () => reply.promise,
      () => stored,
    );
    expect(document.getElementById("card-custom-style")?.textContent).toBe(".chat-bubble{color:red}");

    await typeAndSend("你好");
    expect($("pending-message")?.textContent).toBe("你好");
    expect(bridge.calls.filter((x) => x.cmd === "send_message")).toHaveLength(1);

    const text = "【正文开始】雨夜，港口。【正文结束】【状态开始】HP 3【状态结束】";
    for (const ch of Array.from(text)) emit({ type: "delta", content: ch });
    expect($("live-reply")!.dataset.commits).toBe("0");
    expect(frames).toHaveLength(1);
    await runFrames();
    expect($("live-reply")!.dataset.commits).toBe("1");
    expect($("live-reply")!.querySelector('[data-module-id="narrative"]')?.textContent).toBe("正文雨夜，港口。");
    expect($("live-reply")!.querySelector('[data-module-id="status"]')).toBeNull();
    expect($("sidebar-module")?.textContent).toBe("状态HP 3");

    emit({ type: "delta", content: "【正文开始】又" });
    emit({ type: "delta", content: "一段" });
    expect(frames).toHaveLength(1);
    await runFrames();
    expect($("live-reply")!.dataset.commits).toBe("2");
    expect(frames).toHaveLength(0);

    emit({ type: "done", full_content: text, input_tokens: 3, output_tokens: 4 });
    stored = [message("user", "你好"), message("assistant", text)];
    await act(() => reply.resolve(text));
    await flush();
    expect($("live-reply")).toBeNull();
    expect($("pending-message")).toBeNull();
    const shown = root.querySelectorAll('[data-testid="chat-message"]');
    expect([...shown].map((m) => m.className)).toEqual(["chat-message chat-message-user", "chat-message chat-message-ai"]);
    expect(shown[1]!.querySelector(".chat-bubble-ai [data-module-id='narrative']")?.textContent).toBe("正文雨夜，港口。");

    const request = JSON.parse(bridge.calls.find((x) => x.cmd === "send_message")!.args.messagesJson as string) as { role: string }[];
    expect(request.map((m) => m.role)).toEqual(["system", "user"]);

    render(null, root);
    expect(document.getElementById("card-custom-style")).toBeNull();
  });

  it("a failed turn takes back the player's message and the partial reply, refills the input and shows the error once", async () => {
    const reply = deferred<string>();
    const { bridge, emit } = await openPlay(card(), () => reply.promise);
    await typeAndSend("出发");
    emit({ type: "delta", content: "半句" });
    await runFrames();
    expect($("live-reply")?.textContent).toContain("半句");
    emit({ type: "error", message: "AI 服务暂时不可用 (500)" });
    await act(() => reply.reject("AI 服务暂时不可用 (500)"));
    await flush();
    expect($("pending-message")).toBeNull();
    expect($("live-reply")).toBeNull();
    expect(($("chat-input") as HTMLTextAreaElement).value).toBe("出发");
    expect((document.body.textContent! + dialogs().textContent!).split("AI 服务暂时不可用 (500)")).toHaveLength(2);
    expect(bridge.calls.filter((x) => x.cmd === "get_chat_history")).toHaveLength(2);
  });

  it("a stop asked for before the first delta is sent again once the stream has started", async () => {
    const reply = deferred<string>();
    const { bridge, emit } = await openPlay(card(), () => reply.promise);
    await typeAndSend("出发");
    const stops = () => bridge.calls.filter((x) => x.cmd === "stop_generation").length;
    await act(() => $("stop")!.click());
    expect(stops()).toBe(1);
    emit({ type: "delta", content: "a" });
    emit({ type: "delta", content: "b" });
    await flush();
    expect(stops()).toBe(2);
    emit({ type: "done", full_content: "ab", input_tokens: 1, output_tokens: 1 });
    await act(() => reply.resolve("ab"));
    await flush();
    expect(($("stop") as HTMLButtonElement).disabled).toBe(true);
  });

  it("a stop before the model sent anything: no error, the message back in the box with the focus, and 'stopped' said for a while", async () => {
    const reply = deferred<string>();
    await openPlay(card(), () => reply.promise);
    await typeAndSend("出发");
    await act(() => $("stop")!.click());
    expect(focused()).toBe($("chat-input"));
    await act(() => reply.reject("网络请求失败: Callback aborted"));
    await flush();
    expect(dialogs().textContent).not.toContain("Callback aborted");
    expect(($("chat-input") as HTMLTextAreaElement).value).toBe("出发");
    expect(focused()).toBe($("chat-input"));
    expect($("composer-status")!.textContent).toBe("已停止");
    expect($("composer-status")!.getAttribute("role")).toBe("status");
    await act(() => new Promise((r) => setTimeout(r, 3100)));
    expect($("composer-status")!.textContent).toBe("");
  });

  it.each([
    [
      "zh-CN",
      [
        "本卡设置：每次对话带入最新 2 条短期记忆、全部长期记忆和全部核心记忆。",
        "AI 总结（本卡设置）：短期关闭，长期开启，核心关闭。固化按规则合并文字，不调用模型。",
      ],
      [
        "还没有短期记忆。对话不会自动生成短期记忆。",
        "还没有长期记忆。短期记忆达到 7 条后，点击“固化短期记忆”，最早的几条（最多 3 条）合并为一条长期记忆，最长 300 字。",
        "还没有核心记忆。在长期记忆旁点击“升为核心”，它就会在每次对话中带入。",
      ],
      "存档只供查看：它记下保存时的对话和记忆，但不能读取回来继续游戏。",
    ],
    [
      "en-US",
      [
        "This card's settings: each request carries the newest 2 short-term memories, all long-term memories and every core memory.",
        "AI summary (this card's setting): short-term off, long-term on, core off. Consolidation merges the texts by rule and does not ask the model.",
      ],
      [
        "No short-term memories yet. Chatting does not create short-term memories by itself.",
        'No long-term memories yet. Once there are 7 short-term memories, "Consolidate short-term" merges the oldest (at most 3) into one long-term memory of at most 300 characters.',
        'No core memories yet. "Make core" beside a long-term memory puts it into every request.',
      ],
      "Saves are for viewing only: a save keeps the chat and memories as they were, but cannot be loaded to go on playing.",
    ],
  ])("in %s, the memory panel says how this card's memories fill, and the save list that saves are for viewing", async (code, how, empty, savesNote) => {
    const c = card();
    c.memorySystem = {
      ...c.memorySystem,
      consolidationCycle: 7,
      ltm: { maxLength: 300, enableAiSummary: true, aiSummaryPrompt: "" },
      loadConfig: { stmLoadCount: 2, ltmLoadCount: 0, cmLoadAll: true },
    };
    applyLanguage(code, code === "en-US" ? enUS : zhCN);
    try {
      await openPlay(c, () => Promise.resolve(""));
      await act(() => $("open-memories")!.click());
      const panel = dialogs().querySelector('[data-testid="memory-panel"]')!;
      expect([...panel.querySelectorAll('[data-testid="memory-how"] p')].map((p) => p.textContent)).toEqual(how);
      expect([...panel.querySelectorAll('[data-testid="memory-empty"]')].map((p) => p.textContent)).toEqual(empty);
      await act(() => (panel.querySelector('[data-testid="memory-close"]') as HTMLElement).click());
      await act(() => $("open-saves")!.click());
      await flush();
      expect(dialogs().querySelector('[data-testid="saves-note"]')!.textContent).toBe(savesNote);
      await act(() => (dialogs().querySelector('[data-testid="saves-close"]') as HTMLElement).click());
    } finally {
      applyLanguage("zh-CN", zhCN);
    }
  });

  it("without a model, the empty log does not invite pressing the disabled 新游戏", async () => {
    settings.set({ state: "ready", value: { ...storedSettings, models: [], defaultModelId: "" } });
    await openPlay(card(), () => Promise.resolve(""));
    expect(($("new-game") as HTMLButtonElement).disabled).toBe(true);
    expect($("chat-empty")!.textContent).toBe("还没有对话。先在设置中添加 AI 模型，才能开始新游戏。");
    await act(() => settings.set({ state: "ready", value: { ...storedSettings, models: [model], defaultModelId: "m1" } }));
    expect(($("new-game") as HTMLButtonElement).disabled).toBe(false);
    expect($("chat-empty")!.textContent).toBe("还没有对话。点击“新游戏”开始。");
  });

  it("a card whose memory system is off says requests carry core memories only", async () => {
    const c = card();
    c.memorySystem = { ...c.memorySystem, enabled: false };
    await openPlay(c, () => Promise.resolve(""));
    await act(() => $("open-memories")!.click());
    expect(dialogs().querySelector('[data-testid="memory-how"] p')!.textContent).toBe("本卡的记忆系统已关闭：对话只带入核心记忆。");
    await act(() => (dialogs().querySelector('[data-testid="memory-close"]') as HTMLElement).click());
  });

  it("'edit' puts the focus in its edit box; saving or cancelling hands it to the message box", async () => {
    const stored = [message("user", "早"), message("assistant", "早安")];
    await openPlay(
      card(),
      () => Promise.resolve(""),
      () => stored,
    );
    for (const close of ["edit-save", "edit-cancel"]) {
      await act(() => deepQueryAll(root, '[data-testid="message-edit"]')[1]!.click());
      const box = $("edit-input") as HTMLTextAreaElement;
      expect(focused()).toBe(box);
      expect(box.selectionStart).toBe(box.value.length);
      await act(() => $(close)!.click());
      await flush();
      expect($("edit-input")).toBeNull();
      expect(focused()).toBe($("chat-input"));
    }
  });

  it("Escape in an edit box cancels it", async () => {
    await openPlay(
      card(),
      () => Promise.resolve(""),
      () => [message("assistant", "早安")],
    );
    await act(() => $("message-edit")!.click());
    await typeInto($("edit-input") as HTMLTextAreaElement, "改");
    await act(() => void $("edit-input")!.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect($("edit-input")).toBeNull();
    expect(focused()).toBe($("chat-input"));
  });
});

function Styled({ css }: { css: string }) {
  useCardStyle(css);
  return null;
}

describe("the log over a long history", () => {
  const history = Array.from({ length: 400 }, (_, i) => message(i % 2 ? "assistant" : "user", `第${i}条`));
  const rendered = () => [...root.querySelectorAll<HTMLElement>('[data-testid="chat-message"]')];
  const ids = () => rendered().map((m) => m.dataset.messageId);
  const idsOf = (from: number, to: number) => history.slice(from, to).map((m) => m.messageId);
  const key = (k: string) => act(() => void $("chat-log")!.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true })));

  it("renders a bounded run: paging back reaches the oldest, Home and End jump to either end", async () => {
    await openPlay(
      card({ characters: [{ characterId: "c1", name: "林", personality: "", appearance: "", initialRelationship: "", avatar: "" }] }),
      () => Promise.resolve(""),
      () => history,
    );
    expect(ids()).toEqual(idsOf(400 - PAGE, 400));
    let most = 0;
    for (let pages = 0; $("show-older") && pages < 100; pages++) {
      await act(() => $("show-older")!.click());
      most = Math.max(most, rendered().length);
    }
    expect(ids()).toEqual(idsOf(0, MOST));
    expect(most).toBe(MOST);
    expect($("show-newer")!.textContent).toContain(String(400 - MOST));
    await key("End");
    expect(ids()).toEqual(idsOf(400 - PAGE, 400));
    expect($("show-newer")).toBeNull();
    await key("Home");
    expect(ids()).toEqual(idsOf(0, PAGE));
    // Every rendered message carries its speaker and its text.
    expect(rendered().map((m) => m.textContent!.replace("编辑", ""))).toEqual(history.slice(0, PAGE).map((m) => (m.role === "user" ? "你" : "林") + m.content));
  }, 30_000);
});

describe("card stylesheet", () => {
  it("is one #card-custom-style, replaced when the text changes and removed when blank or left", async () => {
    const all = () => [...document.head.querySelectorAll("#card-custom-style")].map((e) => e.textContent);
    await act(() => render(<Styled css="a{color:red}" />, root));
    expect(all()).toEqual(["a{color:red}"]);
    await act(() => render(<Styled css="b{color:blue}" />, root));
    expect(all()).toEqual(["b{color:blue}"]);
    await act(() => render(<Styled css={" \n"} />, root));
    expect(all()).toEqual([]);
    await act(() => render(<Styled css="c{}" />, root));
    expect(all()).toEqual(["c{}"]);
    await act(() => render(null, root));
    expect(all()).toEqual([]);
  });
});
