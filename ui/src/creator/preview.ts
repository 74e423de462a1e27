// The live preview's document: the same {html, css, js} that play's intro page gets, with two
// fallbacks. A blank stylesheet previews the "default" theme; a blank intro page previews a
// sample chat drawn with the chat classes, and runs no script.
import type { CardFrameContent } from "../components/CardFrame";
import type { CustomUI } from "../records/records.gen";
import { THEMES } from "./themes";

export interface SampleChatTexts {
  title: string;
  /** Who labels the replies: the name of `characters[0]`. */
  replyName: string;
  ai1: string;
  user: string;
  ai2: string;
  placeholder: string;
  send: string;
}

const blank = (s: string) => s.trim() === "";

/** Text as HTML character data and attribute values. */
function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

// Layout only, at zero specificity, so that any stylesheet overrides it.
const SAMPLE_LAYOUT = `<style>
:where(body) { margin: 0; }
:where(.chat-container) { display: flex; flex-direction: column; min-height: 100vh; }
:where(.chat-messages) { flex: 1; padding: 16px; display: flex; flex-direction: column; gap: 12px; }
:where(.chat-message) { display: flex; flex-direction: column; align-items: flex-start; gap: 4px; }
:where(.chat-message-user) { align-items: flex-end; }
:where(.chat-bubble) { max-width: 75%; white-space: pre-wrap; }
:where(.chat-name) { font-size: 0.8em; opacity: 0.75; }
</style>`;

export function sampleChatHtml(x: SampleChatTexts): string {
  const e = escapeHtml;
  const ai = (text: string) =>
    `<div class="chat-message chat-message-ai"><span class="chat-name">${e(x.replyName)}</span>` +
    `<div class="chat-bubble chat-bubble-ai">${e(text)}</div></div>`;
  const user = (text: string) => `<div class="chat-message chat-message-user"><div class="chat-bubble chat-bubble-user">${e(text)}</div></div>`;
  return (
    SAMPLE_LAYOUT +
    `<div class="chat-container"><div class="chat-header">${e(x.title)}</div>` +
    `<div class="chat-messages">${ai(x.ai1)}${user(x.user)}${ai(x.ai2)}</div>` +
    `<div class="chat-input-area"><input class="chat-input" placeholder="${e(x.placeholder)}">` +
    `<button class="chat-send-btn" type="button">${e(x.send)}</button></div></div>`
  );
}

export function previewContent(ui: CustomUI, sample: SampleChatTexts): CardFrameContent {
  const css = blank(ui.customCss) ? THEMES.default : ui.customCss;
  if (blank(ui.detailedIntroHtml)) return { html: sampleChatHtml(sample), css, js: "" };
  return { html: ui.detailedIntroHtml, css, js: ui.customJs };
}

/** The intro page with a picture of the asset store appended, on a new line unless it is empty. */
export function appendPicture(html: string, mimeType: string, data: string): string {
  return `${html}${html === "" ? "" : "\n"}<img src="data:${mimeType};base64,${data}">`;
}
