// The sandboxed card frame under its own policy, driven by a test card's intro page.
import { call, waitFor } from "../driver";

// The test card's script: probes its isolation, tries the shell's handler without the key (once,
// waiting 1 s for an answer; then 10,000 times), and posts startGame to its parent. Card content:
// it runs in the frame, never in the page.
const introScript = `
const report = {};
try { report.parentDocument = typeof parent.document.title; } catch (e) { report.parentDocument = e.name; }
try { report.localStorage = typeof localStorage.length; } catch (e) { report.localStorage = e.name; }
try { report.eval = eval("1 + 1"); } catch (e) { report.eval = e.name; }
report.color = getComputedStyle(document.getElementById("intro")).color;
const handler = window.webkit && webkit.messageHandlers && webkit.messageHandlers.velmora;
report.handler = !!handler;
let answered = false;
try {
  const p = handler.postMessage('{"cmd":"list_cards","args":{}}');
  if (p && p.then) p.then((v) => { if (v !== undefined) answered = true; }, () => { answered = true; });
} catch (e) {}
setTimeout(() => {
  report.answered = answered;
  for (let i = 0; i < 10000; i++) { try { handler.postMessage("x" + i); } catch (e) {} }
  parent.postMessage({ action: "startGame", playerData: { "姓名": "林" }, report }, "*");
}, 1000);
`;

interface Received {
  fromFrame: boolean;
  origin: string;
  data: { type?: string; action?: string; playerData?: unknown; report?: unknown } | null;
}

/** Loads the card frame with the test card and waits for its startGame: what reached the page. */
export async function introScriptRuns() {
  const content = { html: '<p id="intro">序章</p>', css: "#intro { color: rgb(1, 2, 3); }", js: introScript };
  const f = document.createElement("iframe");
  f.setAttribute("sandbox", "allow-scripts");
  f.src = "/card-frame.html";
  f.style.cssText = "position:fixed;right:16px;bottom:16px;width:360px;height:160px;border:2px solid #8a4fd8;background:#fff";
  const got: Received[] = [];
  window.addEventListener("message", (e) => got.push({ fromFrame: e.source === f.contentWindow, origin: e.origin, data: e.data }));
  f.addEventListener("load", () => f.contentWindow?.postMessage(content, "*"), { once: true });
  document.body.append(f);
  const start = await waitFor("startGame", () => got.find((m) => m.data?.action === "startGame"));
  const rendered = got.find((m) => m.data?.type === "rendered");
  return {
    rendered: !!rendered && rendered.fromFrame,
    fromFrame: start.fromFrame,
    origin: start.origin,
    playerData: start.data?.playerData,
    report: start.data?.report,
    pageStorage: localStorage.getItem("onboarding_completed"),
  };
}

export const cardCount = async () => (await call("list_cards")).length;

/** The policy headers of the page, the card frame and the root, and the page's title. */
export async function policies() {
  const get = async (p: string) => (await fetch(p)).headers.get("content-security-policy");
  return [await get("/index.html"), await get("/card-frame.html"), await get("/"), document.querySelector("title")?.textContent];
}
