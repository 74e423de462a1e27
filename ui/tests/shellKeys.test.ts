// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { choiceDialog } from "../src/components/dialogs";
import { installShellKeys, onShellEscape, SHELL_KEYS_NAME, shellKeys } from "../src/shellKeys";

const removers: (() => void)[] = [];
afterEach(() => {
  removers.splice(0).forEach((r) => r());
  location.hash = "";
});

describe("the shell's Escape", () => {
  it.each([
    ["nothing registered: nothing happens", [], [], []],
    ["one registration is called", ["a"], [], ["a"]],
    ["the newest registration alone is called", ["a", "b"], [], ["b"]],
    ["a removed registration gives way to the one before", ["a", "b"], ["b"], ["a"]],
    ["removing an older one keeps the newest", ["a", "b"], ["a"], ["b"]],
  ])("%s", (_name, registered: string[], removed: string[], expected: string[]) => {
    const calls: string[] = [];
    const remove = new Map(registered.map((name) => [name, onShellEscape(() => calls.push(name))]));
    removers.push(...remove.values());
    for (const name of removed) remove.get(name)!();
    expect(shellKeys.escape()).toBe(expected.length > 0);
    expect(calls).toEqual(expected);
  });
});

describe("the shell's Alt+Home", () => {
  it.each(["", "#/play/c1", "#/create/c1", "#/settings"])("from %j goes to the card list", (from) => {
    location.hash = from;
    shellKeys.home();
    expect(location.hash).toBe("#/cards");
  });

  it("closes the view's open dialogs as Escape would", async () => {
    location.hash = "#/play/c1";
    const answer = choiceDialog({ title: "新游戏", message: "m", choices: [{ value: "full", label: "全部" }] });
    shellKeys.home();
    expect(await answer).toBeNull();
    expect(location.hash).toBe("#/cards");
  });
});

it("is installed under the shell's name, read-only", () => {
  const target = {} as Record<string, unknown>;
  installShellKeys(target);
  expect(target[SHELL_KEYS_NAME]).toBe(shellKeys);
  expect(() => {
    target[SHELL_KEYS_NAME] = { escape: vi.fn(), home: vi.fn() };
  }).toThrow(TypeError);
});
