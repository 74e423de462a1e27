import { afterEach, describe, expect, it } from "vitest";
import { pageWork, PlayController } from "../../src/play/controller";
import { OPENING_REQUEST } from "../../src/play/prompt";
import type { PlayState } from "../../src/play/state";
import type { RpCard } from "../../src/records/records.gen";
import { card, entry, message } from "../support/cards";
import { FakePlay, settle } from "../support/fakePlay";

/** The state as the view shows it, in short. */
function shown(s: PlayState) {
  return {
    history: s.history.map((m) => `${m.role}:${m.content}`),
    turn: s.turn && {
      phase: s.turn.phase,
      user: s.turn.userText,
      live: s.turn.live
        .shown()
        .map((m) => m.content)
        .join("|"),
    },
    draft: s.draft,
    errors: s.errors.map((e) => e.text),
    broken: s.broken && s.broken.modules.map((m) => m.content).join("|"),
  };
}

async function open(c: RpCard = card(), stored: [string, string][] = []) {
  const fx = new FakePlay(c);
  fx.history = stored.map(([role, content]) => message(role as "user" | "assistant", content));
  const ctl = new PlayController(c.cardId, fx);
  ctl.attach();
  await settle();
  fx.take();
  return { fx, ctl, view: () => shown(ctl.state.get()) };
}

afterEach(() => pageWork.set(null));

describe("a turn", () => {
  it("streams into the live reply, then shows the stored reply read again with the tail", async () => {
    const { fx, ctl, view } = await open(card(), [
      ["user", "早"],
      ["assistant", "早安"],
    ]);
    void ctl.send("你好");
    await settle();
    expect(view().turn).toEqual({ phase: "waiting", user: "你好", live: "" });
    expect(
      fx
        .lastRequest()
        .map((m) => m.content)
        .slice(1),
    ).toEqual(["早", "早安", "你好"]);
    fx.delta("雨", "夜");
    expect(view().turn).toEqual({ phase: "streaming", user: "你好", live: "雨夜" });
    fx.emit({ type: "done", full_content: "雨夜", input_tokens: 3, output_tokens: 4 });
    expect(ctl.state.get().turn?.done).toEqual({ inputTokens: 3, outputTokens: 4 });
    fx.answer();
    await settle();
    expect(view()).toEqual({ history: ["user:早", "assistant:早安", "user:你好", "assistant:雨夜"], turn: null, draft: "", errors: [], broken: null });
    expect(fx.take()).toEqual(["send_message", "get_chat_history"]);
    expect(fx.calls).toEqual([]);
  });

  it.each([
    ["before the first delta: the stop goes again with it", ["stop", "delta a", "delta b"], 2, "a|b"],
    ["after the first delta: once", ["delta a", "stop", "delta b"], 1, "a|b"],
  ])("stop %s", async (_name, steps, stops, stored) => {
    const { fx, ctl } = await open();
    void ctl.send("走");
    await settle();
    for (const step of steps) {
      if (step === "stop") ctl.stop();
      else fx.delta(step.slice(6));
      await settle();
    }
    expect(fx.calls.filter((c) => c.cmd === "stop_generation")).toHaveLength(stops);
    fx.answer();
    await settle();
    expect(ctl.state.get().history.map((m) => m.content)).toEqual(["走", stored.replace("|", "")]);
  });

  it("a stop while the prompt is still put together sends nothing and gives the text back", async () => {
    const { fx, ctl, view } = await open(card({ worldBooks: [entry({ regexEnabled: true, regexPattern: "x", keywords: [] })] }));
    fx.holdPatterns = true;
    const turn = ctl.send("等等");
    await settle();
    expect(view().turn?.phase).toBe("assembling");
    ctl.stop();
    await turn;
    fx.patternsDone();
    await settle();
    expect(fx.take()).toEqual([]);
    expect(view()).toMatchObject({ turn: null, draft: "等等", errors: [] });
    expect(ctl.state.get().stopped).toBe(true);
    expect(pageWork.get()).toBeNull();
  });

  it.each([
    ["a send: the player's message comes back into the message box", "send", ["user:早", "assistant:早安"], "出发"],
    ["a regeneration: the history as stored shows", "regenerate", ["user:早"], ""],
    ["a new game's opening: nothing comes back", "opening", [], ""],
  ] as const)("stopped before the model sent anything, the failing command is no error: %s", async (_name, kind, history, draft) => {
    const { fx, ctl, view } = await open(card(), [
      ["user", "早"],
      ["assistant", "早安"],
    ]);
    if (kind === "send") void ctl.send("出发");
    else if (kind === "regenerate") void ctl.regenerate();
    else void ctl.newGame("full");
    await settle();
    expect(ctl.state.get().turn?.phase).toBe("waiting");
    ctl.stop();
    await settle();
    fx.emit({ type: "error", message: "网络请求失败: Callback aborted" });
    fx.answer("网络请求失败: Callback aborted");
    await settle();
    expect(view()).toEqual({ history, turn: null, draft, errors: [], broken: null });
    expect(ctl.state.get().stopped).toBe(true);
  });

  it("says a stopped turn stopped until the view has shown it; the next turn clears it", async () => {
    const { fx, ctl } = await open();
    void ctl.send("一");
    await settle();
    fx.delta("半");
    ctl.stop();
    fx.answer();
    await settle();
    expect(ctl.state.get()).toMatchObject({ stopped: true, errors: [] });
    expect(ctl.state.get().history.map((m) => m.content)).toEqual(["一", "半"]);
    ctl.stopShown();
    expect(ctl.state.get().stopped).toBe(false);
    ctl.stop();
    void ctl.send("二");
    await settle();
    fx.answer("网络请求失败: connection refused");
    await settle();
    expect(ctl.state.get()).toMatchObject({ stopped: false, errors: [{ text: "网络请求失败: connection refused" }] });
  });

  it("regenerate hides the newest reply and asks again with the player message before it", async () => {
    const { fx, ctl, view } = await open(card(), [
      ["user", "问"],
      ["assistant", "旧答"],
    ]);
    const old = ctl.state.get().history[1]!.messageId;
    void ctl.regenerate();
    await settle();
    expect(ctl.state.get().turn).toMatchObject({ kind: "regenerate", userText: null, hides: old });
    expect(
      fx
        .lastRequest()
        .map((m) => m.content)
        .slice(1),
    ).toEqual(["问"]);
    fx.delta("新答");
    fx.answer();
    await settle();
    expect(view().history).toEqual(["user:问", "assistant:新答"]);
  });

  it.each([
    [
      "an error event: the partial reply goes, the error shows once, the text comes back",
      (fx: FakePlay) => {
        fx.emit({ type: "error", message: "AI 服务暂时不可用 (500 Internal Server Error)" });
        fx.answer("AI 服务暂时不可用 (500 Internal Server Error)");
      },
      { errors: ["AI 服务暂时不可用 (500 Internal Server Error)"], broken: null },
    ],
    [
      "a connection that broke off: what was shown stays, marked",
      (fx: FakePlay) => fx.answer("流读取错误: connection reset"),
      { errors: ["流读取错误: connection reset"], broken: "半句" },
    ],
    [
      "a failure after done (nothing stored): the reply goes",
      (fx: FakePlay) => {
        fx.emit({ type: "done", full_content: "半句", input_tokens: 1, output_tokens: 1 });
        fx.answer("插入聊天消息失败: FOREIGN KEY constraint failed");
      },
      { errors: ["插入聊天消息失败: FOREIGN KEY constraint failed"], broken: null },
    ],
  ])("%s", async (_name, fail, want) => {
    const { fx, ctl, view } = await open(card(), [
      ["user", "早"],
      ["assistant", "早安"],
    ]);
    void ctl.send("出发");
    await settle();
    fx.delta("半句");
    fail(fx);
    await settle();
    expect(view()).toEqual({ history: ["user:早", "assistant:早安"], turn: null, draft: "出发", ...want });
  });

  it("a request that could not be sent shows its error; text typed meanwhile is kept after the restored one", async () => {
    const { fx, ctl, view } = await open();
    void ctl.send("出发");
    await settle();
    ctl.setDraft("再想想");
    fx.answer("网络请求失败: connection refused");
    await settle();
    expect(view()).toMatchObject({ draft: "出发\n再想想", errors: ["网络请求失败: connection refused"], broken: null });
  });

  it("the next send clears a broken reply", async () => {
    const { fx, ctl, view } = await open();
    void ctl.send("一");
    await settle();
    fx.delta("半");
    fx.answer("流读取错误: eof");
    await settle();
    expect(view().broken).toBe("半");
    void ctl.send("二");
    await settle();
    expect(view().broken).toBeNull();
  });
});

describe("one card's work", () => {
  it("goes on while the view is away: coming back shows the turn, Stop works, the end shows the stored reply", async () => {
    const { fx, ctl, view } = await open();
    void ctl.send("你好");
    await settle();
    fx.delta("雨");
    ctl.detach();
    expect(view().turn).toEqual({ phase: "streaming", user: "你好", live: "雨" });
    ctl.attach();
    await settle();
    expect(fx.take()).toEqual(["send_message"]);
    fx.delta("夜");
    ctl.stop();
    await settle();
    expect(fx.take()).toEqual(["stop_generation"]);
    fx.answer();
    await settle();
    expect(view()).toMatchObject({ history: ["user:你好", "assistant:雨夜"], turn: null });
  });

  it("that ends while the view is away leaves nothing loaded; the draft and answers stay", async () => {
    const { fx, ctl } = await open();
    void ctl.send("你好");
    await settle();
    ctl.detach();
    ctl.setDraft("下一句");
    fx.answer();
    await settle();
    expect(fx.take()).toEqual(["send_message"]);
    expect(ctl.state.get()).toMatchObject({ status: "idle", card: null, history: [], turn: null, draft: "下一句" });
    ctl.attach();
    await settle();
    expect(fx.take()).toEqual(["load_card", "get_chat_history", "get_memories"]);
    expect(ctl.state.get()).toMatchObject({ status: "ready", draft: "下一句" });
  });

  it("is the only one in the page: another card cannot start meanwhile", async () => {
    const a = await open(card({ cardId: "a" }));
    const b = await open(card({ cardId: "b" }));
    void a.ctl.send("一");
    await settle();
    expect([a.ctl.canStart(), b.ctl.canStart()]).toEqual([false, false]);
    await b.ctl.send("二");
    expect(b.fx.take()).toEqual([]);
    a.fx.answer();
    await settle();
    expect(b.ctl.canStart()).toBe(true);
  });

  it("stopAndWait stops the turn, asking again until it ends, and resolves after its reply is stored", async () => {
    const { fx, ctl } = await open();
    void ctl.send("你好");
    await settle();
    let over = false;
    void ctl.stopAndWait().then(() => (over = true));
    await settle();
    fx.tick();
    await settle();
    expect(fx.calls.filter((c) => c.cmd === "stop_generation")).toHaveLength(2);
    fx.delta("半");
    fx.answer();
    await settle();
    expect(over).toBe(true);
    expect(fx.history.map((m) => m.content)).toEqual(["你好", "半"]);
  });

  it("stopAndWait during a new game's reset: the opening is not asked for", async () => {
    const { fx, ctl } = await open();
    fx.held.add("new_game");
    void ctl.newGame("full");
    await settle();
    const waiting = ctl.stopAndWait();
    fx.held.delete("new_game");
    fx.answer();
    await waiting;
    expect(fx.take()).toEqual(["new_game", "get_memories"]);
  });

  it("stopAndWait resolves at once when nothing runs", async () => {
    const { ctl } = await open();
    await ctl.stopAndWait();
  });
});

describe("history, new game and slots", () => {
  it.each([
    ["accepted", undefined, true, [], "assistant:改过"],
    ["refused", "消息不存在: m", false, ["消息不存在: m"], "assistant:原文"],
  ])("an edit %s", async (_name, failure, ok, errors, last) => {
    const { fx, ctl, view } = await open(card(), [
      ["user", "问"],
      ["assistant", "原文"],
    ]);
    if (failure) fx.failing.set("edit_message", failure);
    expect(await ctl.edit(ctl.state.get().history[1]!.messageId, "改过")).toBe(ok);
    expect(view().errors).toEqual(errors);
    expect(view().history.at(-1)).toBe(last);
  });

  it.each([
    ["full", { stm: 0, ltm: 0 }],
    ["keepLongTerm", { stm: 0, ltm: 1 }],
  ] as const)("a new game (%s) without intro page or fields resets and opens at once", async (strategy, left) => {
    const { fx, ctl, view } = await open(card(), [
      ["user", "问"],
      ["assistant", "答"],
    ]);
    fx.memories = {
      stm: [{ id: "s", cardId: "card-1", content: "短", sourceModuleId: "", createdAt: "", order: 0 }],
      ltm: [{ id: "l", cardId: "card-1", content: "长", consolidatedFrom: [], createdAt: "" }],
      cm: [],
    };
    void ctl.newGame(strategy);
    await settle();
    expect(fx.calls[0]).toEqual({ cmd: "new_game", args: { cardId: "card-1", resetStrategy: strategy } });
    expect(view().history).toEqual([]);
    const { memories } = ctl.state.get();
    expect({ stm: memories.stm.length, ltm: memories.ltm.length }).toEqual(left);
    expect(fx.lastRequest().at(-1)).toEqual({ role: "user", content: OPENING_REQUEST });
    fx.delta("开场");
    fx.answer();
    await settle();
    expect(view().history).toEqual([`user:${OPENING_REQUEST}`, "assistant:开场"]);
  });

  it("a new game through the form or the intro page keeps the answers for the card and its prompts", async () => {
    const fields = [{ fieldId: "f", fieldName: "姓名", fieldType: "text", defaultValue: "", required: true }];
    const { fx, ctl } = await open(card({ playerCustomFields: fields, customUi: { detailedIntroHtml: "<p>序</p>", customCss: "", customJs: "" } }));
    void ctl.newGame("keepLongTerm");
    expect(ctl.state.get().pending).toEqual({ strategy: "keepLongTerm", via: "intro" });
    expect(fx.take()).toEqual([]);
    ctl.introMessage({ action: "startGame", playerData: { 姓名: "林" } });
    await settle();
    expect(ctl.state.get().pending).toBeNull();
    expect([...ctl.state.get().answers]).toEqual([["姓名", "林"]]);
    expect(fx.lastRequest()[0]!.content).toContain("【主角信息】\n姓名：林");
    fx.answer();
    await settle();
    void ctl.send("再来");
    await settle();
    expect(fx.lastRequest()[0]!.content).toContain("【主角信息】\n姓名：林");
  });

  it("a failing reset shows its error and opens nothing", async () => {
    const { fx, ctl, view } = await open();
    fx.failing.set("new_game", "清空对话历史失败: busy");
    await ctl.newGame("full");
    expect(fx.take()).toEqual(["new_game"]);
    expect(view().errors).toEqual(["清空对话历史失败: busy"]);
  });

  it("a slot holds the shown history, memories and answers; viewing and deleting pass through", async () => {
    const { fx, ctl } = await open(card(), [
      ["user", "问"],
      ["assistant", "答"],
    ]);
    const saveId = await ctl.saveGame("灯塔前");
    const snapshot = JSON.parse(await ctl.loadSave(saveId)) as Record<string, unknown>;
    expect(snapshot).toMatchObject({ version: 1, cardId: "card-1", cardName: "雾港", playerData: {} });
    expect((snapshot.messages as { content: string }[]).map((m) => m.content)).toEqual(["问", "答"]);
    expect((await ctl.listSaves()).map((s) => s.slotName)).toEqual(["灯塔前"]);
    await ctl.deleteSave(saveId);
    expect(await ctl.listSaves()).toEqual([]);
    expect(fx.calls.find((c) => c.cmd === "load_game")!.args).toEqual({ saveId, cardId: "card-1" });
  });

  it("the chat export becomes a download named after the card, and answers where it was saved", async () => {
    const { fx, ctl } = await open(card(), [["user", "问"]]);
    const saved = await ctl.exportChat("txt");
    expect(fx.downloads).toHaveLength(1);
    expect(fx.downloads[0]!.fileName).toMatch(/^雾港-\d{8}-\d{6}\.txt$/);
    expect(fx.downloads[0]!.text).toBe("user: 问");
    expect(saved).toBe(`/downloads/${fx.downloads[0]!.fileName}`);
  });

  it("a chat export the shell could not save shows why and answers null", async () => {
    const { fx, ctl, view } = await open(card(), [["user", "问"]]);
    fx.download = () => Promise.reject(new Error("保存文件失败: No space left on device"));
    expect(await ctl.exportChat("json")).toBeNull();
    expect(view().errors).toEqual(["保存文件失败: No space left on device"]);
  });
});
