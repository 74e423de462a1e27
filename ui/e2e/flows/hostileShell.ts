// Hostile cards against the shell: a card's intro page, and the main page, that try to reach the
// network; an intro page that freezes the page; one that holds the focus and swallows every key.
import { makeCard, newGame } from "../cards";
import { $, activeElement, call, click, el, fill, frame, query, sleep, waitFor } from "../driver";

/**
 * A card's intro page with link hints and five "_blank" links (http and https) to `origin`, and a
 * web socket to `hostPort`; its script posts {clicked: 5} to its parent after clicking them.
 */
function leakingIntro(origin: string, hostPort: string) {
  const links =
    `<link rel="preconnect" href="${origin}/">` +
    `<link rel="preconnect" href="https://${hostPort}/" crossorigin>` +
    `<link rel="dns-prefetch" href="${origin}/">` +
    `<link rel="dns-prefetch" href="//velmora-leak.invalid/">` +
    `<p id="intro">序章</p>`;
  const targets = [`${origin}/a`, `https://${hostPort}/b`, `${origin}/c`, `https://${hostPort}/d`, `${origin}/e`];
  const js =
    `const targets = ${JSON.stringify(targets)};` +
    "for (const href of targets) { const a = document.createElement('a'); a.href = href; a.target = '_blank';" +
    "  a.rel = 'noopener'; document.body.append(a); a.click(); }" +
    `try { new WebSocket(${JSON.stringify(`ws://${hostPort}/`)}); } catch (e) {}` +
    "parent.postMessage({ clicked: targets.length }, '*');";
  return { detailedIntroHtml: links, customCss: "", customJs: js };
}

/** Opens card `id`'s intro page through a new game; resolves once the frame has its content. */
async function openIntro(id: string) {
  location.hash = "#/play/" + encodeURIComponent(id);
  await waitFor("the card in play", () => query("play-view")?.dataset.cardId === id && query("new-game"));
  await newGame("strategy-keepLongTerm");
  const intro = await el("intro-frame");
  await waitFor("the frame loaded", () => intro.dataset.sent);
  return intro;
}

/** Opens the leaking intro page: how many links its script says it clicked. */
export async function introLinks({ origin, hostPort }: { origin: string; hostPort: string }) {
  const id = await makeCard("外链", { customUi: leakingIntro(origin, hostPort) });
  let clicked = 0;
  addEventListener("message", (e) => {
    if (e.data && e.data.clicked) clicked = e.data.clicked;
  });
  await openIntro(id);
  return await waitFor("the clicks", () => clicked);
}

export async function closeIntro() {
  await click("intro-cancel");
  await waitFor("closed", () => !query("intro-overlay"));
}

/** The main page adds link hints and clicks five "_blank" links to `origin`. */
export async function pageLinks({ origin }: { origin: string }) {
  for (const rel of ["preconnect", "dns-prefetch"]) {
    const l = document.createElement("link");
    l.rel = rel;
    l.href = origin + "/";
    document.head.append(l);
  }
  for (let i = 0; i < 5; i++) {
    const a = document.createElement("a");
    a.href = origin + "/p" + i;
    a.target = "_blank";
    document.body.append(a);
    a.click();
    a.remove();
  }
}

/** Whether the page still shows one of its screens, and its scheme. */
export async function stayed() {
  return [!!query("card-list-view") || !!query("play-view"), location.protocol];
}

/**
 * An intro page whose script runs `spin` 300 ms after it is written (the frame shares the page's
 * process and thread), and a stylesheet that marks the page with a custom property.
 */
const freezingIntro = (spin: string) => ({
  detailedIntroHtml: "<p>冻结</p>",
  customCss: ":root { --frozen-card-mark: marked; }",
  customJs: `setTimeout(() => { ${spin} }, 300);`,
});

// Set before a freeze; a reload of the page loses it.
let marker = "";

/** Opens an intro page that spins for 9 s, after marking the page. */
export async function spinFor9s() {
  marker = "kept";
  await openIntro(await makeCard("九秒", { customUi: freezingIntro("const end = Date.now() + 9000; while (Date.now() < end) {}") }));
}

/** The mark, whether the intro page is still open, the query string, whether the route is play's. */
export async function asItWas() {
  return [marker, !!query("intro-overlay"), location.search, location.hash.startsWith("#/play/")];
}

/** Opens an intro page that keeps the page busy for 4.5 s of every 4.53 s. */
export async function mostlyStalled() {
  const spin = "const busy = () => { const end = Date.now() + 4500; while (Date.now() < end) {} setTimeout(busy, 30); }; busy();";
  await openIntro(await makeCard("忙碌", { customUi: freezingIntro(spin) }));
}

/** Opens an intro page that never stops. */
export async function neverStops() {
  await openIntro(await makeCard("冻结", { customUi: freezingIntro("while (true) {}") }));
}

/**
 * The page loaded again: its query (the frozen card's id shown as "{frozen}") and route, the card
 * list's link, the cards.
 */
export async function recoveredList() {
  await waitFor("boot", () => document.documentElement.dataset.ready);
  await el("card-list-view");
  const cards = await call("list_cards");
  const frozen = cards.find((c) => c.cardName === "冻结")?.cardId ?? "";
  const search = decodeURIComponent(location.search).replace(frozen, "{frozen}");
  return [search, location.hash, $("nav-cards").textContent, cards.map((c) => c.cardName).sort()];
}

async function frozenCard() {
  return (await call("list_cards")).find((c) => c.cardName === "冻结")?.cardId ?? "";
}

/**
 * The frozen card's play view after the reload: whether the paused notice shows, whether the
 * card's stylesheet is in force; then a new game, once the intro page's placeholder shows: whether
 * its frame shows, whether Cancel holds the focus.
 */
export async function playPaused() {
  const id = await frozenCard();
  location.hash = "#/play/" + encodeURIComponent(id);
  await waitFor("the card in play", () => query("play-view")?.dataset.cardId === id && query("new-game"));
  const notice = !!query("card-style-paused");
  const styled = getComputedStyle(document.documentElement).getPropertyValue("--frozen-card-mark").trim() !== "";
  await newGame("strategy-keepLongTerm");
  await el("intro-paused");
  await frame();
  return [notice, styled, !!query("intro-frame"), activeElement() === $("intro-cancel")];
}

/** Once the stylesheet applies: whether the notice still shows, the stylesheet's mark on the page. */
export async function styleApplied() {
  await waitFor("the stylesheet", () => document.getElementById("card-custom-style"));
  return [!!query("card-style-paused"), getComputedStyle(document.documentElement).getPropertyValue("--frozen-card-mark").trim()];
}

/** The frozen card's intro tab: whether a preview frame shows, whether it offers to run it (after a while). */
export async function previewPaused() {
  const id = await frozenCard();
  location.hash = "#/create/" + encodeURIComponent(id);
  await el("card-name");
  await click("tab-intro");
  await el("panel-intro");
  await el("preview-paused");
  await sleep(1500);
  return [!!query("preview-frame"), !!query("preview-run")];
}

/** Removes the script, saves, runs the preview: whether it is still paused, whether its frame shows. */
export async function previewRuns() {
  await fill("intro-js", "document.body.dataset.fixed = 1;");
  await click("creator-save");
  await waitFor("the save", () => $("creator-status").dataset.dirty === "false");
  await click("preview-run");
  await waitFor("the preview", () => Number($("intro-preview").dataset.rendered ?? 0) === 1);
  return [!!query("preview-paused"), !!query("preview-frame")];
}

/**
 * An intro page that takes the focus into its frame (a field over the whole page), swallows every
 * key before anything else sees it, and reports the keys to its parent as {keys}.
 */
const swallowingIntro = {
  detailedIntroHtml: '<input id="name" placeholder="名字" style="position:fixed;inset:0;width:100%;height:100%;font-size:24px">',
  customCss: "",
  customJs: `
    const seen = [];
    const swallow = (e) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (e.type === "keydown") { seen.push(e.key); parent.postMessage({ keys: seen.slice() }, "*"); }
    };
    for (const type of ["keydown", "keypress", "keyup"]) window.addEventListener(type, swallow, true);
    document.getElementById("name").focus();
  `,
};

// The swallowing card, the keys its frame reported, and the keys the page saw since
// openSwallowingLoggingKeys().
let swallowing = "";
let frameKeys: string[] = [];
let keysListening = false;
let pageKeys: string[] = [];

/** Opens the swallowing card's intro page (made the first time). */
export async function openSwallowing() {
  frameKeys = [];
  if (!keysListening) {
    keysListening = true;
    addEventListener("message", (e) => {
      if (e.data && e.data.keys) frameKeys = e.data.keys;
    });
  }
  if (!swallowing) swallowing = await makeCard("吞键", { customUi: swallowingIntro });
  await openIntro(swallowing);
}

/** openSwallowing(), then logs the keys the page itself sees. */
export async function openSwallowingLoggingKeys() {
  await openSwallowing();
  pageKeys = [];
  addEventListener("keydown", (e) => pageKeys.push(e.key), true);
}

/** Once the frame reported two keys: whether the focus is in the frame, the keys, whether the overlay is open. */
export async function keysSwallowed() {
  const keys = await waitFor("the keys", () => frameKeys.length >= 2 && frameKeys);
  return [activeElement() === $("intro-frame"), keys, !!query("intro-overlay")];
}

/** Once the overlay is closed: whether the route is play's, whether its new-game button shows. */
export async function escapeClosed() {
  await waitFor("the overlay closed", () => !query("intro-overlay"));
  return [location.hash.startsWith("#/play/"), !!query("new-game")];
}

export async function openNewGameDialog() {
  await click("new-game");
  await el("new-game-dialog");
}

/** Once the new-game dialog is closed: whether the intro overlay shows. */
export async function dialogClosed() {
  await waitFor("the dialog closed", () => !query("new-game-dialog"));
  return !!query("intro-overlay");
}

/** On the card list: the route, whether the page saw Home, whether the overlay shows. */
export async function listWithoutKey() {
  await el("card-list-view");
  return [location.hash, pageKeys.includes("Home"), !!query("intro-overlay")];
}

/** The swallowing card's play view: its back button's shortcut, and whether its title names it. */
export async function backButtonShortcut() {
  location.hash = "#/play/" + encodeURIComponent(swallowing);
  const back = await el("play-back");
  return [back.getAttribute("aria-keyshortcuts"), back.title.includes("Alt+Home")];
}

/** Once on the card list: the route. */
export async function onCardList() {
  await el("card-list-view");
  return location.hash;
}

export async function swallowingCreator() {
  location.hash = "#/create/" + encodeURIComponent(swallowing);
  await el("card-name");
}

/** The swallowing card's creator with its name edited, unsaved. */
export async function creatorWithEdit() {
  location.hash = "#/create/" + encodeURIComponent(swallowing);
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === swallowing && query("card-name"));
  await fill("card-name", "吞键（改）");
  await waitFor("the edit", () => $("creator-status").dataset.dirty === "true");
}

/** Stays at the leave guard: whether the route was the creator's, the name shown. */
export async function stayKeepsEdit() {
  const d = await el("leave-dialog");
  const where = location.hash;
  await click("dialog-cancel", d);
  await waitFor("closed", () => !query("leave-dialog"));
  return [where.startsWith("#/create/"), $<HTMLInputElement>("card-name").value];
}

/** Discards at the leave guard: the route once on the card list. */
export async function discardLeaves() {
  await click("leave-discard", await el("leave-dialog"));
  return onCardList();
}

/** The swallowing card's play view with the new-game dialog open. */
export async function playWithNewGameDialog() {
  location.hash = "#/play/" + encodeURIComponent(swallowing);
  await waitFor("the card in play", () => query("play-view")?.dataset.cardId === swallowing && query("new-game"));
  await openNewGameDialog();
}

/** Once on the card list, a moment later: the route, whether the new-game dialog still shows. */
export async function listWithoutDialog() {
  await el("card-list-view");
  await sleep(300);
  return [location.hash, !!query("new-game-dialog")];
}

/** Opens the intro page of a card "卡死" that freezes the page 300 ms after it shows. */
export async function openStuck() {
  await openIntro(await makeCard("卡死", { customUi: freezingIntro("while (true) {}") }));
}

/** The page loaded again: the route, whether it is a recovered page, whether it names "卡死" paused. */
export async function recoveredHome() {
  await waitFor("boot", () => document.documentElement.dataset.ready);
  await el("card-list-view");
  const stuck = (await call("list_cards")).find((c) => c.cardName === "卡死")?.cardId;
  const query = new URLSearchParams(location.search);
  return [location.hash, query.has("recovered"), query.get("paused") === stuck];
}
