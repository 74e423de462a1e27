import { describe, expect, it } from "vitest";
import { appendPicture, previewContent, sampleChatHtml, type SampleChatTexts } from "../../src/creator/preview";
import { THEMES } from "../../src/creator/themes";

const sample: SampleChatTexts = { title: "预览", replyName: "林<雾>", ai1: "a1", user: "u", ai2: "a2", placeholder: "p", send: "s" };

describe("preview content", () => {
  it.each<[string, { detailedIntroHtml: string; customCss: string; customJs: string }, { html: string; css: string; js: string }]>([
    ["the card's own page", { detailedIntroHtml: "<p>hi</p>", customCss: "p{}", customJs: "go()" }, { html: "<p>hi</p>", css: "p{}", js: "go()" }],
    [
      "a blank stylesheet takes the default theme",
      { detailedIntroHtml: "<p>hi</p>", customCss: " \n", customJs: "go()" },
      { html: "<p>hi</p>", css: THEMES.default, js: "go()" },
    ],
    [
      "a blank page shows the sample chat and runs no script",
      { detailedIntroHtml: "\n ", customCss: "p{}", customJs: "go()" },
      { html: sampleChatHtml(sample), css: "p{}", js: "" },
    ],
  ])("%s", (_, ui, expected) => {
    expect(previewContent(ui, sample)).toEqual(expected);
  });

  it("draws the sample chat with the chat classes, the reply labelled by the character, as text", () => {
    const html = sampleChatHtml(sample);
    for (const c of [
      "chat-container",
      "chat-header",
      "chat-message chat-message-user",
      "chat-message chat-message-ai",
      "chat-bubble chat-bubble-user",
      "chat-bubble chat-bubble-ai",
      "chat-input-area",
      "chat-input",
      "chat-send-btn",
    ])
      expect(html).toContain(c);
    expect(html).toContain("林&#60;雾&#62;");
    expect(html).not.toContain("林<雾>");
  });
});

describe("appendPicture", () => {
  it.each([
    ["", '<img src="data:image/png;base64,AAA">'],
    ["<p>x</p>", '<p>x</p>\n<img src="data:image/png;base64,AAA">'],
  ])("appends to %j", (html, expected) => {
    expect(appendPicture(html, "image/png", "AAA")).toBe(expected);
  });
});
