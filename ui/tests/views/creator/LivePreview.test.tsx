// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { keeper } from "../../../src/keep/page";
import { LivePreview } from "../../../src/views/creator/LivePreview";
import { card } from "../../support/cards";
import { mount, settle, unmount } from "../../support/dom";

let root: HTMLElement;
afterEach(async () => {
  await unmount(root);
  keeper.dropCard("c1");
});

const ui = { detailedIntroHtml: "<p>序章</p>", customCss: "", customJs: "while (true) {}" };
const frame = () => root.querySelector('[data-testid="preview-frame"]');
const pass = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe("the live preview", () => {
  it("runs the saved script at once", async () => {
    root = await mount(<LivePreview ui={ui} title="" replyName="" savedJs={ui.customJs} />);
    expect(frame()).not.toBeNull();
  });

  it("runs a changed script only once the shell holds the card", async () => {
    keeper.keepCard("c1", card({ cardId: "c1", customUi: ui }));
    root = await mount(<LivePreview ui={ui} title="" replyName="" savedJs="" />);
    await pass(400);
    await settle();
    expect(frame()).toBeNull();
    expect(keeper.take({})?.creator?.text).toContain("while (true) {}");
    await settle();
    expect(frame()).not.toBeNull();
  });
});
