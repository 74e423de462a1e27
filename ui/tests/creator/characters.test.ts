import { afterEach, describe, expect, it } from "vitest";
import { addMultiAngle, centredSquare, newCharacter, removeCharacter, removeMultiAngle } from "../../src/creator/characters";
import { applyLanguage, t } from "../../src/i18n";
import { enUS } from "../../src/i18n/en-US";
import { avatarSrc } from "../../src/play/display";
import { zhCN } from "../../src/i18n/zh-CN";
import type { Character } from "../../src/records/records.gen";

const c = (id: string) => newCharacter(id, id);
const list = [c("a"), c("b"), c("c")];

afterEach(() => applyLanguage("zh-CN", zhCN));

describe("characters", () => {
  it.each<[string, string, string | null, string[], string | null]>([
    ["the selected one: the first left is selected", "b", "b", ["a", "c"], "a"],
    ["the first while selected: the next becomes first and selected", "a", "a", ["b", "c"], "b"],
    ["another one: the selection stays", "c", "b", ["a", "b"], "b"],
    ["the last one: nothing is selected", "a", "a", [], null],
  ])("removing %s", (_, id, selected, left, nowSelected) => {
    const before = id === "a" && left.length === 0 ? [c("a")] : list;
    const after = removeCharacter(before, id, selected);
    expect(after.characters.map((x) => x.characterId)).toEqual(left);
    expect(after.selectedId).toBe(nowSelected);
  });

  it.each([
    ["zh-CN", "新角色"],
    ["en-US", "New Character"],
  ])("a new character in %s has six keys and the pack's name", (code, name) => {
    applyLanguage(code, { "zh-CN": zhCN, "en-US": enUS }[code]!);
    const made = newCharacter("id-1", t("creatorCast.characters.newName"));
    expect(made).toEqual({ characterId: "id-1", name, personality: "", appearance: "", initialRelationship: "", avatar: "" });
    expect(Object.keys(made)).toHaveLength(6);
  });

  it("multi-angle pictures append in order and are removed by position", () => {
    const base: Character = c("a");
    const two = addMultiAngle(addMultiAngle(base, ["p1"]), ["p2", "p3"]);
    expect(two.multiAnglePortraits).toEqual(["p1", "p2", "p3"]);
    expect(removeMultiAngle(two, 1).multiAnglePortraits).toEqual(["p1", "p3"]);
    expect(base).not.toHaveProperty("multiAnglePortraits");
  });
});

describe("pictures", () => {
  // The avatar cut and the pictures shown read an image text by play's one rule.
  it.each([
    ["data:image/webp;base64,UklGRg==", "data:image/webp;base64,UklGRg=="],
    ["iVBORw0KGgo=", "data:image/png;base64,iVBORw0KGgo="],
    ["", null],
  ])("a cut of %j reads %j", (text, src) => {
    expect(avatarSrc(text)).toBe(src);
  });

  it.each([
    [400, 300, { x: 50, y: 0, side: 300 }],
    [300, 500, { x: 0, y: 100, side: 300 }],
    [7, 7, { x: 0, y: 0, side: 7 }],
  ])("the avatar cut of %d × %d is the largest centred square", (w, h, square) => {
    expect(centredSquare(w, h)).toEqual(square);
  });
});
