// @vitest-environment jsdom
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it } from "vitest";
import { pageWork, PlayController } from "../../../src/play/controller";
import type { PlayerCustomField } from "../../../src/records/records.gen";
import { DialogHost } from "../../../src/components/dialogs";
import { askNewGame, PendingGame } from "../../../src/views/play/NewGame";
import { card, message } from "../../support/cards";
import { allByTestId, byTestId, click, dialogs, mount, stubDialogs, typeInto, unmount } from "../../support/dom";
import { FakePlay, settle } from "../../support/fakePlay";

stubDialogs();

const field = (fieldName: string, defaultValue: string, required = false): PlayerCustomField => ({
  fieldId: fieldName,
  fieldName,
  fieldType: "text",
  defaultValue,
  required,
});

let root: HTMLElement | null = null;
afterEach(async () => {
  if (root) await unmount(root);
  root = null;
  pageWork.set(null);
});

/** The player form of a pending new game of a card with `fields`. */
async function openForm(fields: PlayerCustomField[]) {
  const c = card({ playerCustomFields: fields });
  const fx = new FakePlay(c);
  const ctl = new PlayController(c.cardId, fx);
  ctl.attach();
  await settle();
  void ctl.newGame("full");
  root = await mount(<PendingGame ctl={ctl} card={c} />);
  return { fx, ctl, form: byTestId(dialogs(), "player-form") };
}

describe("the player form", () => {
  it("renders fields named like built-in properties with their defaults, and starts with their answers", async () => {
    const names = ["__proto__", "constructor", "toString", "hasOwnProperty", "valueOf"];
    const { fx, form } = await openForm(names.map((n, i) => field(n, `默认${i}`, true)));
    const inputs = allByTestId<HTMLInputElement>(form, "player-field");
    expect(inputs.map((i) => [i.dataset.fieldName, i.value])).toEqual(names.map((n, i) => [n, `默认${i}`]));
    await typeInto(inputs[1]!, "新值");
    await click(byTestId(form, "player-form-start"));
    await settle();
    const system = fx.lastRequest()[0]!.content;
    expect(system).toContain(
      ["【主角信息】", "__proto__：默认0", "constructor：新值", "toString：默认2", "hasOwnProperty：默认3", "valueOf：默认4"].join("\n"),
    );
  });
});

describe("the player form's required fields", () => {
  it("say so once left blank or when Start is pressed, not before; Start then stays in the form", async () => {
    const { fx, form } = await openForm([field("姓名", "", true), field("年龄", "17"), field("出身", "", true)]);
    const inputs = allByTestId<HTMLInputElement>(form, "player-field");
    const required = () => allByTestId(form, "field-required").length;
    expect(required()).toBe(0);
    await typeInto(inputs[0]!, "   ");
    expect(required()).toBe(0);
    await act(() => void inputs[0]!.dispatchEvent(new FocusEvent("blur")));
    expect(required()).toBe(1);
    await typeInto(inputs[0]!, "阿九");
    expect(required()).toBe(0);
    await click(byTestId(form, "player-form-start"));
    expect(required()).toBe(1);
    expect(dialogs().activeElement).toBe(inputs[2]);
    expect(fx.calls.map((c) => c.cmd)).not.toContain("new_game");
    await typeInto(inputs[2]!, "北境");
    await click(byTestId(form, "player-form-start"));
    await settle();
    expect(fx.calls.map((c) => c.cmd)).toContain("new_game");
  });
});

describe("the new-game dialog", () => {
  async function ask(history: number, strategy: string) {
    const c = card({ settings: { ...card().settings, newGameResetStrategy: strategy } });
    const fx = new FakePlay(c);
    fx.history = Array.from({ length: history }, (_, i) => message(i % 2 ? "assistant" : "user", `m${i}`));
    const ctl = new PlayController(c.cardId, fx);
    ctl.attach();
    await settle();
    root = await mount(<DialogHost />);
    void askNewGame(ctl);
    await settle();
    const d = byTestId(dialogs(), "new-game-dialog");
    const focused = d.querySelector("[autofocus]")?.getAttribute("data-testid");
    await click(byTestId(d, "dialog-cancel"));
    return {
      d,
      focused,
      text: byTestId(d, "dialog-message").textContent!,
      labels: [byTestId(d, "strategy-full").textContent, byTestId(d, "strategy-keepLongTerm").textContent],
    };
  }

  it("without history: says nothing of one, and starts on the card's own strategy, marked", async () => {
    const { focused, text, labels } = await ask(0, "keepLongTerm");
    expect(text).not.toContain("对话记录");
    expect(focused).toBe("strategy-keepLongTerm");
    expect(labels).toEqual(["完全重置", "保留长期记忆（本卡默认）"]);
  });

  it("with history: names it, and starts on Cancel, so that Enter deletes nothing", async () => {
    const { focused, text, labels } = await ask(2, "full");
    expect(text.startsWith("新游戏会删除这张卡片的全部对话记录。")).toBe(true);
    expect(focused).toBe("dialog-cancel");
    expect(labels).toEqual(["完全重置（本卡默认）", "保留长期记忆"]);
  });
});
