// Benchmark probes of the play view: a long history (route entry, the reload after a turn), a
// streamed reply of 10,000 deltas, paging back through 5,000 messages, and the prompt of a card
// with 500 world-book entries. The benchmark seeds the card, its history and a model pointing at
// its fake provider; each baseline is measured in the same page.
import type { ChatMessage } from "../../src/records/records.gen";
import { $, $$, call, fill, frame, post, query, sleep, waitFor, whenDom } from "../driver";
import { frameIntervals, median, p95 } from "./common";

/** The card the benchmark seeds. */
export type PlayCard = { cardId: string };

const inPlay = (cardId: string) => query("play-view")?.dataset.cardId === cardId && query("chat-input");
const rendered = () => $$("chat-message");

// Waits (up to a minute) for `fn`; a timeout names what the page shows instead.
async function waitOrReport(what: string, fn: () => unknown) {
  try {
    await waitFor(what, fn, 60000);
  } catch (e) {
    throw new Error(`${(e as Error).message}: ${document.getElementById("app")?.textContent?.slice(0, 300)}`);
  }
}

// whenDom(fn), failing after a minute instead of hanging.
function settled(what: string, fn: () => unknown) {
  return Promise.race([
    whenDom(fn),
    sleep(60000).then(() => {
      throw new Error("never: " + what);
    }),
  ]);
}

async function openPlay(cardId: string) {
  location.hash = "#/play/" + cardId;
  await waitOrReport("the play view", () => inPlay(cardId));
}

// Sends `text` through the composer; resolves when the log ends on the turn's stored messages:
// the player's `text`, then a reply, neither of them shown before. The log renders a bounded run,
// so how many messages it shows says nothing about the turn.
async function turn(text: string) {
  const before = new Set(rendered().map((m) => m.dataset.messageId));
  const fresh = (m: HTMLElement | undefined, role: string) => m?.dataset.role === role && !before.has(m.dataset.messageId);
  await fill("chat-input", text);
  $("send").click();
  await settled("the turn's messages", () => {
    const [player, reply] = rendered().slice(-2);
    return !query("live-reply") && fresh(player, "user") && player!.textContent!.includes(text) && fresh(reply, "assistant");
  });
}

type StreamPayload = { type: string; content?: string };
// Calls fn(payload) for every "chat-stream" event, beside the page's own listener.
async function onStream(fn: (p: StreamPayload) => void) {
  const bridge = window.__VELMORA_BRIDGE__;
  if (!bridge) throw new Error("the desktop shell's bridge is missing");
  const handler = bridge.transformCallback((v) => fn((v as { payload: StreamPayload }).payload));
  await post("plugin:event|listen", { event: "chat-stream", target: { kind: "Any" }, handler });
}

// The most commits the live reply counted while it showed, until stop() is called.
function liveCommits() {
  let most = 0;
  const seen = new MutationObserver(() => {
    const l = query("live-reply");
    if (l) most = Math.max(most, Number(l.dataset.commits));
  });
  seen.observe(document.body, { subtree: true, attributes: true, attributeFilter: ["data-commits"] });
  return {
    stop: () => {
      seen.disconnect();
      return most;
    },
  };
}

const history = async (cardId: string, offset = 0): Promise<ChatMessage[]> => JSON.parse(await call("get_chat_history", { cardId, limit: -1, offset }));

/**
 * Route entry into a history of 2,000 messages, to the last one laid out (`ms`), against the same
 * contents as plain paragraphs (`baseline_ms`); and after a turn, from the command's reply (the
 * view's mark) to the reloaded history shown (`reload_ms`).
 */
export async function history2000({ cardId }: PlayCard) {
  const stored = await history(cardId);
  const lastId = stored.at(-1)?.messageId;
  // The view shows the newest messages first: the measure ends at the last one laid out.
  const full = () => inPlay(cardId) && rendered().at(-1)?.dataset.messageId === lastId;
  location.hash = "#/play/" + cardId;
  await waitOrReport("the first entry", full);
  const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const html = stored.map((m) => "<p>" + esc(m.content) + "</p>").join("");
  const runs: number[] = [],
    baselines: number[] = [];
  for (let i = 0; i < 5; i++) {
    location.hash = "#/cards";
    await settled("the card list", () => !query("play-view") && query("card-list-view"));
    await frame();
    let t = performance.now();
    location.hash = "#/play/" + cardId;
    await settled("the last message", full);
    $("chat-log").lastElementChild?.getBoundingClientRect();
    runs.push(performance.now() - t);

    const host = document.createElement("div");
    document.body.append(host);
    t = performance.now();
    host.innerHTML = html;
    host.lastElementChild?.getBoundingClientRect();
    baselines.push(performance.now() - t);
    host.remove();
  }
  const reloads: number[] = [];
  for (let i = 0; i < 5; i++) {
    await turn("继续");
    const replied = performance.getEntriesByName("velmora:turn-replied").at(-1);
    if (!replied) throw new Error("the view marked no reply");
    reloads.push(performance.now() - replied.startTime);
  }
  return { ms: median(runs), baseline_ms: median(baselines), reload_ms: median(reloads) };
}

/**
 * A streamed reply of 10,000 deltas: the turn through the view (`ms`) against send_message
 * straight through the bridge (`baseline_ms`); the live reply's most `commits` and the `frames`
 * drawn meanwhile. Medians of three.
 */
export async function stream10000({ cardId }: PlayCard) {
  await openPlay(cardId);
  const model = (await call("get_settings")).models[0];
  if (!model) throw new Error("no model is stored");
  const messagesJson = JSON.stringify([{ role: "user", content: "开始" }]);
  let text = "";
  await onStream((p) => {
    if (p.type === "delta") text += p.content;
  });
  const raw: number[] = [],
    view: number[] = [],
    commits: number[] = [],
    frames: number[] = [];
  for (let i = 0; i < 3; i++) {
    text = "";
    let t = performance.now();
    await call("send_message", { messagesJson, apiKey: model.apiKey, apiBaseUrl: model.apiBaseUrl, modelName: model.modelName, cardId });
    raw.push(performance.now() - t);
    if (text.length < 10000) throw new Error("the baseline got " + text.length + " characters");

    const seen = liveCommits();
    await fill("chat-input", "开始");
    const intervals = frameIntervals();
    t = performance.now();
    await turn("开始");
    view.push(performance.now() - t);
    intervals.stop();
    commits.push(seen.stop());
    frames.push(intervals.out.length + 1);
  }
  return { ms: median(view), baseline_ms: median(raw), commits: median(commits), frames: median(frames) };
}

/**
 * About two seconds of streaming into a log of 200 messages: the 95th percentile of the frame
 * intervals meanwhile (`p95_ms`) against two idle seconds before (`idle_p95_ms`); the frames drawn
 * and the live reply's most commits.
 */
export async function streamFrames({ cardId }: PlayCard) {
  await openPlay(cardId);
  // The idle window is measured after the view has settled.
  await sleep(500);
  const idle = frameIntervals();
  await sleep(2000);
  idle.stop();
  const seen = liveCommits();
  const streaming = frameIntervals();
  await turn("开始");
  streaming.stop();
  const most = seen.stop();
  return { p95_ms: p95(streaming.out), idle_p95_ms: p95(idle.out), streaming_frames: streaming.out.length + 1, commits: most };
}

/**
 * Typing, a turn and leaving the view, each with the log as it opens (its newest page, figures
 * `*_opened`) and after paging back through all 5,000 stored messages to the oldest (`*_back`);
 * the pages: the median (`page_ms`), the first (`first_page_ms`), how many and the most rows
 * rendered at once.
 */
export async function pageBack5000({ cardId }: PlayCard) {
  const stored = await history(cardId);
  const open = async () => {
    await openPlay(cardId);
    const newest = () => rendered().at(-1)?.dataset.messageId === stored.at(-1)?.messageId;
    await waitOrReport("the newest message", newest).catch((e: Error) => {
      throw new Error(`${e.message} (stored ${stored.length}, newest ${stored.at(-1)?.messageId}, last shown ${rendered().at(-1)?.dataset.messageId})`);
    });
    // The view settles before the next measure starts.
    await sleep(300);
  };
  // A keystroke in the message box: from its input event to the frame after it.
  const typing = async () => {
    const input = $<HTMLTextAreaElement>("chat-input"),
      out: number[] = [];
    for (let i = 0; i < 30; i++) {
      const t = performance.now();
      input.value += "雾";
      input.dispatchEvent(new Event("input", { bubbles: true }));
      await frame();
      out.push(performance.now() - t);
    }
    await fill("chat-input", "");
    return median(out);
  };
  // A turn: from the stream's "done" event to the stored reply shown.
  let doneAt = 0;
  await onStream((p) => {
    if (p.type === "done") doneAt = performance.now();
  });
  const reply = async () => {
    const before = stored.length,
      known = new Set(stored.map((m) => m.messageId));
    await fill("chat-input", "继续");
    $("send").click();
    await settled("the stored reply", () => {
      const last = rendered().at(-1);
      return !query("live-reply") && last?.dataset.role === "assistant" && !known.has(last.dataset.messageId ?? "");
    });
    const ms = performance.now() - doneAt;
    stored.push(...(await history(cardId, before)));
    return ms;
  };
  // Leaving the view: from the route change to the card list shown.
  const leave = async () => {
    const t = performance.now();
    location.hash = "#/cards";
    await settled("the card list", () => !query("play-view") && query("card-list-view"));
    const ms = performance.now() - t;
    await open();
    return ms;
  };

  await open();
  const opened = { type_ms_opened: await typing(), reply_ms_opened: await reply(), leave_ms_opened: await leave() };
  // Page back: the log scrolled to its top until it renders the oldest message; each page from
  // the scroll to the older messages laid out.
  const log = $("chat-log"),
    pages: number[] = [];
  let most = 0;
  while (rendered()[0]?.dataset.messageId !== stored[0]?.messageId) {
    const oldest = rendered()[0];
    const t = performance.now();
    log.scrollTop = 0;
    await settled("an older page", () => rendered()[0] !== oldest && rendered()[0]?.isConnected);
    rendered()[0]?.getBoundingClientRect();
    pages.push(performance.now() - t);
    most = Math.max(most, rendered().length);
    await frame();
  }
  const type_ms_back = await typing();
  // The turn brings the log back to its newest message; leaving comes last.
  const reply_ms_back = await reply();
  const leave_ms_back = await leave();
  return {
    ...opened,
    type_ms_back,
    reply_ms_back,
    leave_ms_back,
    page_ms: median(pages),
    first_page_ms: pages[0],
    pages: pages.length,
    most_rendered: most,
  };
}

/**
 * The prompt of a card with 500 world-book entries and 200 memories: its assembly as the page
 * marks it (`ms`) against serialising what it assembled (`baseline_ms`, one JSON.stringify of the
 * mark's detail); `json_chars`: that text's length. Medians of seven turns.
 */
export async function prompt500({ cardId }: PlayCard) {
  await openPlay(cardId);
  await waitFor("the history", () => rendered().length === 20);
  const assembly: number[] = [],
    stringify: number[] = [];
  let chars = 0;
  for (let i = 0; i < 7; i++) {
    await turn("灯塔那边的钥匙还在吗？");
    const m = performance.getEntriesByName("velmora:prompt-assembly").at(-1) as PerformanceMeasure | undefined;
    if (!m) throw new Error("the page marked no prompt assembly");
    assembly.push(m.duration);
    const t = performance.now();
    for (let k = 0; k < 20; k++) chars = JSON.stringify(m.detail).length;
    stringify.push((performance.now() - t) / 20);
  }
  return { ms: median(assembly), baseline_ms: median(stringify), json_chars: chars };
}
