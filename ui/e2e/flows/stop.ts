// A stop before the model sent anything, and where the focus goes in the play view: after Stop,
// after an edit box closes, after an intro page starts the game.
import { makeCard, newGame, openPlay } from "../cards";
import { $, $$, activeElement, call, el, query, rootsIn, sleep, waitFor } from "../driver";

const focused = () => (activeElement() as HTMLElement | null)?.dataset?.testid ?? activeElement()?.tagName ?? null;
const cardId = () => decodeURIComponent(location.hash.split("/")[2] ?? "");
const turnOver = () =>
  waitFor("the end of the turn", () => !query("live-reply") && !query("pending-message") && $("play-view").getAttribute("aria-busy") !== "true");
const shownText = () => [document.body, ...rootsIn()].map((r) => r.textContent).join("");

/** Opens a new card in play: the focused element's test id. */
export async function openCard({ name }: { name: string }) {
  await openPlay(await makeCard(name));
  await waitFor("the focus in the message box", () => focused() === "chat-input");
  return focused();
}

/** Once the turn is pending at the provider: whether the message shows as pending and Stop is enabled. */
export async function pending() {
  await waitFor("the pending message", () => query("pending-message"));
  return [!!query("pending-message"), !$<HTMLButtonElement>("stop").disabled];
}

/**
 * After Stop: once the turn is over, the message box's text, what the status says, the focused
 * element, whether an error dialog or the command's failure shows, the messages shown and stored.
 */
export async function afterStop() {
  await turnOver();
  await sleep(300);
  const stored = JSON.parse(await call("get_chat_history", { cardId: cardId(), limit: -1, offset: 0 })) as unknown[];
  return [
    $<HTMLTextAreaElement>("chat-input").value,
    $("composer-status").textContent,
    focused(),
    !!query("error-dialog") || shownText().includes("Callback aborted"),
    $$("chat-message").length,
    stored.length,
  ];
}

/** Once "stopped" is no longer said: the status text. */
export async function statusCleared() {
  await waitFor("the status cleared", () => $("composer-status").textContent === "", 6000);
  return $("composer-status").textContent;
}

/** Once `count` messages show: the focused element. */
export async function shown({ count }: { count: number }) {
  await turnOver();
  await waitFor("the messages", () => $$("chat-message").length === count);
  return focused();
}

/**
 * Once the focus has settled on an element (a box takes it when its effects run, a frame or two
 * after the click that opened it): the focused element, and whether an edit box is open.
 */
export async function focus() {
  await waitFor("the focus on an element", () => focused() !== "BODY", 3000).catch(() => undefined);
  await sleep(100);
  return [focused(), !!query("edit-input")];
}

/** A card with an intro page whose button starts the game; a new game: the overlay open, the frame loaded. */
export async function introCard({ name }: { name: string }) {
  const id = await makeCard(name, {
    customUi: {
      detailedIntroHtml: '<button id="go" style="font-size:24px">开始冒险</button>',
      customCss: "",
      customJs:
        'addEventListener("message", (e) => { if (e.data && e.data.go) parent.postMessage({ action: "startGame", playerData: {} }, "*"); });' +
        'document.getElementById("go").addEventListener("click", () => parent.postMessage({ action: "startGame", playerData: {} }, "*"));',
    },
  });
  await openPlay(id);
  await newGame("strategy-full");
  const frame = await el<HTMLIFrameElement>("intro-frame");
  await waitFor("the frame loaded", () => frame.dataset.sent);
  return !!query("intro-overlay");
}

/** The intro page's frame holds the focus, and its script starts the game: the focused element once the opening is shown. */
export async function introStarts() {
  const frame = $<HTMLIFrameElement>("intro-frame");
  frame.focus();
  await waitFor("the start", () => {
    if (query("intro-overlay")) frame.contentWindow?.postMessage({ go: true }, "*");
    return !query("intro-overlay");
  });
  await turnOver();
  await waitFor("the opening", () => $$("chat-message").length === 2);
  return focused();
}

/** Once the edit box has closed (a save answers after a round trip): the focused element, whether an edit box is open. */
export async function editClosed() {
  await waitFor("the edit box closed", () => !query("edit-input"));
  return [focused(), !!query("edit-input")];
}
