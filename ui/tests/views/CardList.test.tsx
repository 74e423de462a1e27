// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DialogHost } from "../../src/components/dialogs";
import type { CardListItem } from "../../src/records/records.gen";
import { CardList } from "../../src/views/CardList";
import { card } from "../support/cards";
import { allByTestId, byTestId, click, dialogs, isolation, mount, REVERSING, settle, stubDialogs, typeInto, unmount } from "../support/dom";
import { FakeBridge, type Call } from "../support/fakeBridge";

stubDialogs();
// jsdom lays nothing out: record which rows were brought into view.
let scrolled: string[] = [];
Element.prototype.scrollIntoView = function (this: Element) {
  scrolled.push((this as HTMLElement).dataset.cardId ?? "");
};

const item = (cardId: string, cardName: string): CardListItem => ({ cardId, cardName, lastSavedAt: "2025-01-01T00:00:00Z", characterCount: 1 });

let list: CardListItem[];
let bridge: FakeBridge;
let root: HTMLElement;
const answer = (c: Call): unknown => {
  switch (c.cmd) {
    case "list_cards":
      return list;
    case "plugin:dialog|open":
      return "/home/u/新卡.json";
    case "import_card":
      list = [item("c3", "新卡"), ...list];
      return JSON.stringify(card({ cardId: "c3", cardName: "新卡" }));
    case "export_card":
      return "/home/u/导出/灯塔.json";
    case "delete_card":
      return Promise.reject("删除卡片失败: database is locked");
    default:
      return null;
  }
};

const $ = <E extends Element = HTMLElement>(id: string) => byTestId<E>(root, id);
const rowOf = (cardId: string) => allByTestId(root, "card-item").find((r) => r.dataset.cardId === cardId)!;
const shownCard = () => $("card-details").dataset.cardId;
const show = async () => {
  root = await mount(
    <>
      <CardList />
      <DialogHost />
    </>,
  );
  await settle();
};

beforeEach(async () => {
  list = [item("c1", "雾港"), item("c2", "灯塔")];
  scrolled = [];
  bridge = new FakeBridge(answer).install();
  await show();
});
afterEach(() => unmount(root));

describe("the card list", () => {
  it("an import names the card, selects it and brings it into view; the export banner and a search hiding it are cleared", async () => {
    await click(rowOf("c2"));
    await click($("card-export"));
    await settle();
    expect($("export-path").textContent).toBe("/home/u/导出/灯塔.json");
    await typeInto($<HTMLInputElement>("card-search"), "灯");

    await click($("import-card"));
    await settle();
    expect($("import-notice").textContent).toContain("已导入：新卡");
    expect(root.querySelector('[data-testid="export-notice"]')).toBeNull();
    expect($<HTMLInputElement>("card-search").value).toBe("");
    expect(shownCard()).toBe("c3");
    expect(scrolled).toEqual(["c3"]);
  });

  it("keeps the selected card when the view is left and entered again, and brings it into view", async () => {
    await click(rowOf("c2"));
    expect(shownCard()).toBe("c2");
    await unmount(root);
    scrolled = [];
    await show();
    expect(shownCard()).toBe("c2");
    expect(scrolled).toEqual(["c2"]);
  });

  it("the new-card dialog says why Create is disabled while the name is blank, and stops saying it once one is typed", async () => {
    await click($("new-card"));
    const dialog = byTestId(dialogs(), "new-card-dialog");
    const create = byTestId<HTMLButtonElement>(dialog, "dialog-confirm");
    const note = byTestId(dialog, "dialog-blank-note");
    expect(create.disabled).toBe(true);
    expect(note.textContent).toBe("卡片需要名称：填写名称后才能“创建”。");
    expect(create.getAttribute("aria-describedby")).toBe(note.id);
    expect(byTestId(dialog, "dialog-input").getAttribute("aria-describedby")).toBe(note.id);
    await typeInto(byTestId<HTMLInputElement>(dialog, "dialog-input"), "  ");
    expect(dialog.querySelector('[data-testid="dialog-blank-note"]')).not.toBeNull();
    await typeInto(byTestId<HTMLInputElement>(dialog, "dialog-input"), "雾港");
    expect(create.disabled).toBe(false);
    expect(dialog.querySelector('[data-testid="dialog-blank-note"]')).toBeNull();
    expect(create.hasAttribute("aria-describedby")).toBe(false);
    await click(byTestId(dialog, "dialog-cancel"));
  });

  it("a failed change is shown as the back end wrote it and written to the log at ERROR", async () => {
    await click($("card-delete"));
    await click(byTestId(dialogs(), "dialog-confirm"));
    await settle();
    expect(byTestId(dialogs(), "error-dialog").textContent).toContain("删除卡片失败: database is locked");
    const logged = bridge.calls.filter((c) => c.cmd === "write_log").map((c) => c.args);
    expect(logged).toEqual([{ level: "ERROR", message: "shown to the user (delete_card): 删除卡片失败: database is locked" }]);
    await click(byTestId(dialogs(), "dialog-close"));
  });

  it("isolates a card name in the list, the details and the delete dialog", async () => {
    await unmount(root);
    list = [item("c9", REVERSING)];
    await show();
    await click($("card-delete"));
    expect(isolation(REVERSING, root, dialogs())).toEqual({ isolated: 4, bare: [] });
    await click(byTestId(dialogs(), "dialog-cancel"));
  });
});
