// @vitest-environment jsdom
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DialogHost } from "../../../src/components/dialogs";
import type { GlobalSettings, RpCard } from "../../../src/records/records.gen";
import { followRoutes, type Route } from "../../../src/routes";
import { loadSettings, settings } from "../../../src/stores/settings";
import { Creator } from "../../../src/views/creator/Creator";
import { serializeCard } from "../../../src/creator/serialize";
import { keeper } from "../../../src/keep/page";
import { creatorText } from "../../../src/keep/texts";
import { createShellCalls } from "../../../src/shellCalls";
import { applyLanguage } from "../../../src/i18n";
import { enUS } from "../../../src/i18n/en-US";
import { zhCN } from "../../../src/i18n/zh-CN";
import { fixtureCard } from "../../support/cards";
import { allByTestId, byTestId, click, dialogs, isolation, mount, REVERSING, settle, stubDialogs, typeInto, unmount } from "../../support/dom";
import { FakeBridge } from "../../support/fakeBridge";
import { storedSettings } from "../../support/settings";

let bridge: FakeBridge;
let root: HTMLElement;
let stored: RpCard;

const saved = (): RpCard[] => bridge.calls.filter((c) => c.cmd === "save_card").map((c) => JSON.parse(c.args.cardJson as string) as RpCard);

async function open(): Promise<void> {
  root = await mount(
    <>
      <Creator cardId={stored.cardId} />
      <DialogHost />
    </>,
  );
  await settle();
}

const tab = (id: string) => click(byTestId(root, `tab-${id}`));

beforeEach(async () => {
  stubDialogs();
  stored = fixtureCard();
  bridge = new FakeBridge((c) => {
    if (c.cmd === "load_card") return JSON.stringify(stored);
    if (c.cmd === "save_card") return "/cards/x.rp-card.json";
    if (c.cmd === "get_settings") return storedSettings;
    return null;
  }).install();
  await loadSettings();
  bridge.calls = [];
});

afterEach(async () => {
  await unmount(root);
  settings.set({ state: "loading" });
});

describe("the creator", () => {
  it("isolates the card's name in its title, a character's name in the list and its dialog, and a keyword", async () => {
    const [first, ...others] = stored.characters;
    const [entry, ...entries] = stored.worldBooks;
    stored = {
      ...stored,
      cardName: REVERSING,
      characters: [{ ...first!, name: REVERSING }, ...others],
      worldBooks: [{ ...entry!, keywords: [REVERSING] }, ...entries],
    };
    await open();
    await tab("characters");
    await click(byTestId(root, "character-remove"));
    // The title, the list's entry, the two pictures' texts, the dialog.
    expect(isolation(REVERSING, root, dialogs())).toEqual({ isolated: 5, bare: [] });
    await click(byTestId(dialogs(), "dialog-cancel"));
    await tab("worldBook");
    // The title, the keyword and its remove button's label.
    expect(isolation(REVERSING, root)).toEqual({ isolated: 3, bare: [] });
  });

  it("edits the loaded card, turns dirty, and saves the edited card", async () => {
    await open();
    expect(byTestId(root, "creator-status").dataset.dirty).toBe("false");
    await typeInto(byTestId(root, "card-name"), "雾港·改");
    expect(byTestId(root, "creator-status").dataset.dirty).toBe("true");
    await click(byTestId(root, "creator-save"));
    await settle();
    expect(saved()).toEqual([{ ...stored, cardName: "雾港·改" }]);
    expect(byTestId(root, "creator-status").dataset.dirty).toBe("false");
  });

  it("stores the mended count: '-1' in a memory field saves as 0", async () => {
    await open();
    await tab("memory");
    await typeInto(byTestId(root, "stm-max-length"), "-1");
    expect(byTestId<HTMLInputElement>(root, "stm-max-length").value).toBe("-1");
    await click(byTestId(root, "creator-save"));
    await settle();
    expect(saved()[0]!.memorySystem.stm.maxLength).toBe(0);
  });

  it("removes the cover key from the card it sends", async () => {
    await open();
    await click(byTestId(root, "cover-remove"));
    await click(byTestId(root, "creator-save"));
    await settle();
    expect(Object.keys(saved()[0]!)).not.toContain("coverImage");
  });

  it("inserts a variable at the caret of the template text focused last", async () => {
    await open();
    await tab("blocks");
    const content = allByTestId<HTMLTextAreaElement>(root, "block-content")[0]!;
    await act(() => {
      content.focus();
      content.setSelectionRange(2, 2);
    });
    await click(byTestId(root, "variable-inserter"));
    const item = allByTestId(dialogs(), "variable-item").find((b) => b.dataset.token === "{{角色_姓名}}")!;
    await click(item);
    await settle();
    // Blocks show by order: 文风 (order 0) first.
    expect(content.value).toBe("克制{{角色_姓名}}，留白。");
    await click(byTestId(root, "creator-save"));
    await settle();
    expect(saved()[0]!.basePrompt.blocks.find((b) => b.blockId === "b-b")!.content).toBe("克制{{角色_姓名}}，留白。");
  });

  it("a new custom module enters the card and, once, the settings' preset library", async () => {
    await open();
    await tab("modules");
    await click(byTestId(root, "module-add-custom"));
    await settle();
    const updates = bridge.calls.filter((c) => c.cmd === "update_settings");
    expect(updates).toHaveLength(1);
    const presets = (JSON.parse(updates[0]!.args.settingsJson as string) as GlobalSettings).customPresetModules;
    expect(presets).toHaveLength(1);
    expect(presets[0]).toMatchObject({ title: "新模块", defaultContentTemplate: "" });
    await typeInto(allByTestId<HTMLInputElement>(root, "module-title").at(-1)!, "旁白");
    await settle();
    expect(bridge.calls.filter((c) => c.cmd === "update_settings")).toHaveLength(1);
    expect(allByTestId(root, "preset-entry").at(-1)!.textContent).toContain("新模块");
  });

  it("renders every tab", async () => {
    await open();
    for (const id of ["basic", "characters", "fields", "blocks", "modules", "memory", "worldBook", "variables", "intro", "settings"]) {
      await tab(id);
      expect(byTestId(root, `panel-${id}`).childElementCount).toBeGreaterThan(0);
    }
    expect(bridge.calls.filter((c) => c.cmd === "write_log")).toEqual([]);
  });

  it("the intro page tab names the keys playerData must use, or says the card has none, in the interface's language", async () => {
    stored.playerCustomFields.push({ fieldId: "f-2", fieldName: "年龄", fieldType: "number", defaultValue: "", required: false });
    await open();
    await tab("intro");
    expect(byTestId(root, "intro-player-data").textContent).toBe(
      "playerData 的键必须是本卡玩家字段的名称：“\u2068姓名\u2069”和“\u2068年龄\u2069”。名称不符的键到达模型时没有任何内容。",
    );
    await unmount(root);
    stored.playerCustomFields = [];
    applyLanguage("en-US", enUS);
    try {
      await open();
      await tab("intro");
      expect(byTestId(root, "intro-player-data").textContent).toMatch(/^This card has no player fields, so the playerData/);
    } finally {
      applyLanguage("zh-CN", zhCN);
    }
  });

  it("makes world-book entries with their new-entry values and split keywords", async () => {
    await open();
    await tab("worldBook");
    await click(byTestId(root, "entry-add"));
    const added = allByTestId(root, "entry-item").at(-1)!;
    await typeInto(byTestId<HTMLInputElement>(added, "entry-keyword-input"), "甲，乙, 甲,,丙");
    await click(byTestId(added, "entry-keyword-add"));
    await click(byTestId(added, "entry-area-system"));
    await click(byTestId(added, "entry-area-user"));
    await click(byTestId(root, "creator-save"));
    await settle();
    const entry = saved()[0]!.worldBooks.at(-1)!;
    expect(entry).toMatchObject({
      enabled: true,
      keywords: ["甲", "乙", "丙"],
      triggerAreas: ["ai", "system"],
      mode: "or",
      priority: 50,
      regexEnabled: false,
      regexPattern: "",
      content: "",
    });
    expect(entry.worldBookId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it("deletes a world-book entry only after asking", async () => {
    await open();
    await tab("worldBook");
    const entries = () => allByTestId(root, "entry-item").length;
    const before = entries();
    await click(allByTestId(root, "entry-remove").at(-1)!);
    const ask = byTestId(dialogs(), "delete-entry-dialog");
    expect(byTestId(ask, "dialog-message").textContent).toBe(`确定删除条目 ${before} 吗？保存卡片后将无法找回。`);
    await click(byTestId(ask, "dialog-cancel"));
    expect(entries()).toBe(before);
    await click(allByTestId(root, "entry-remove").at(-1)!);
    await click(byTestId(dialogs(), "dialog-confirm"));
    await settle();
    expect(entries()).toBe(before - 1);
  });

  it("adds characters named by the pack; deleting one asks first, then selects the first", async () => {
    await open();
    await tab("characters");
    await click(byTestId(root, "character-add"));
    expect(byTestId<HTMLInputElement>(root, "character-name").value).toBe("新角色");
    await click(byTestId(root, "character-remove"));
    const ask = byTestId(dialogs(), "delete-character-dialog");
    expect(byTestId(ask, "dialog-message").textContent).toBe("确定删除角色“新角色”吗？保存卡片后将无法找回。");
    await click(byTestId(ask, "dialog-cancel"));
    expect(byTestId<HTMLInputElement>(root, "character-name").value).toBe("新角色");
    await click(byTestId(root, "character-remove"));
    await click(byTestId(dialogs(), "dialog-confirm"));
    await settle();
    expect(byTestId<HTMLInputElement>(root, "character-name").value).toBe("林雾");
    expect(allByTestId(root, "character-item").map((b) => b.getAttribute("aria-current"))).toEqual(["true", null]);
  });

  it("takes history rounds 1–50 only; other typed values leave the setting", async () => {
    await open();
    await tab("settings");
    const rounds = byTestId<HTMLInputElement>(root, "settings-rounds");
    for (const typed of ["0", "51", "x", "12", "120"]) await typeInto(rounds, typed);
    await click(byTestId(root, "creator-save"));
    await settle();
    expect(saved()[0]!.settings.contextHistoryRounds).toBe(12);
  });
});

describe("leaving with unsaved edits", () => {
  let shown: Route[];
  let stop: () => void;
  beforeEach(() => {
    history.replaceState(null, "", `#/create/${stored.cardId}`);
    shown = [];
    stop = followRoutes((r) => shown.push(r));
  });
  afterEach(() => stop());

  const leave = async () => {
    await act(() => {
      location.hash = "#/cards";
    });
    await settle();
  };

  // Opens the creator, renames the card to "改过" and asks to leave.
  const editThenLeave = async () => {
    await open();
    await typeInto(byTestId(root, "card-name"), "改过");
    await leave();
  };

  it("asks, and Stay keeps the creator and its edits", async () => {
    await editThenLeave();
    expect(byTestId(dialogs(), "leave-dialog")).toBeTruthy();
    await click(byTestId(dialogs(), "dialog-cancel"));
    await settle();
    expect(shown).toEqual([]);
    expect(location.hash).toBe(`#/create/${stored.cardId}`);
    expect(byTestId<HTMLInputElement>(root, "card-name").value).toBe("改过");
  });

  it("Discard leaves without saving", async () => {
    await editThenLeave();
    await click(byTestId(dialogs(), "leave-discard"));
    await settle();
    expect(shown).toEqual([{ name: "cards" }]);
    expect(saved()).toEqual([]);
  });

  it("Save saves, then leaves", async () => {
    await editThenLeave();
    await click(byTestId(dialogs(), "leave-save"));
    await settle();
    expect(saved().map((c) => c.cardName)).toEqual(["改过"]);
    expect(shown).toEqual([{ name: "cards" }]);
  });

  it("a clean card leaves without asking", async () => {
    await open();
    await leave();
    expect(dialogs().querySelector('[data-testid="leave-dialog"]')).toBeNull();
    expect(shown).toEqual([{ name: "cards" }]);
  });
});

describe("closing the window with unsaved edits", () => {
  const calls = () => createShellCalls(keeper);

  it.each([
    ["保存并关闭 saves, then closes", "close-save", true, ["改过"]],
    ["不保存 closes without saving", "close-discard", true, []],
    ["取消 keeps the window and the edit", "dialog-cancel", false, []],
  ] as const)("%s", async (_name, button, closes, savedNames) => {
    await open();
    await typeInto(byTestId(root, "card-name"), "改过");
    const shell = calls();
    expect(shell.closeRequested()).toBe("ask");
    await settle();
    const dialog = byTestId(dialogs(), "close-dialog");
    expect([...dialog.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["取消", "不保存", "保存并关闭"]);
    const decision = shell.closeDecision();
    await click(byTestId(dialogs(), button));
    await settle();
    await expect(decision).resolves.toBe(closes);
    expect(saved().map((c) => c.cardName)).toEqual(savedNames);
    expect(byTestId<HTMLInputElement>(root, "card-name").value).toBe("改过");
  });

  it("a clean card closes without asking", async () => {
    await open();
    expect(calls().closeRequested()).toBe("close");
  });
});

describe("unsaved edits kept with the shell", () => {
  it("keeps the card while it is dirty and drops it once saved", async () => {
    await open();
    await typeInto(byTestId(root, "card-name"), "改过");
    const kept = keeper.keptWithShell();
    const taken = keeper.take({});
    expect(taken?.creator?.text).toContain('"cardName":"改过"');
    await kept;
    await click(byTestId(root, "creator-save"));
    await settle();
    expect(keeper.take({ creator: taken!.creator!.version })?.creator).toEqual({ version: "", text: null });
  });

  it("opens a recovered card with the notice; discarding loads the saved card", async () => {
    // The card shows in the first render, before jsdom would have its layout.
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        disconnect() {}
      },
    );
    keeper.restore({ creator: creatorText(stored.cardId, serializeCard({ ...stored, cardName: "恢复的" })) });
    await open();
    expect(byTestId<HTMLInputElement>(root, "card-name").value).toBe("恢复的");
    expect(byTestId(root, "creator-recovered").textContent).toContain("已恢复未保存的编辑");
    expect(byTestId(root, "creator-status").dataset.dirty).toBe("true");
    expect(bridge.calls.filter((c) => c.cmd === "load_card")).toEqual([]);
    await click(byTestId(root, "creator-recovered-discard"));
    await settle();
    expect(byTestId<HTMLInputElement>(root, "card-name").value).toBe(stored.cardName);
    expect(root.querySelector('[data-testid="creator-recovered"]')).toBeNull();
    expect(byTestId(root, "creator-status").dataset.dirty).toBe("false");
    vi.unstubAllGlobals();
  });
});
