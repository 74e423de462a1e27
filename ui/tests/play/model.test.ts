import { describe, expect, it } from "vitest";
import { chooseModel } from "../../src/play/model";
import { chatModel as model } from "../support/settings";

describe("model choice", () => {
  it.each([
    ["the named default", [model("a"), model("b"), model("b")], "b", 1],
    ["an unknown id falls back to the first", [model("a"), model("b")], "c", 0],
    ["the id compared byte for byte", [model("a"), model("B")], "b", 0],
    ["no models", [], "a", -1],
  ])("%s", (_name, models, defaultModelId, want) => {
    const got = chooseModel({ models, defaultModelId });
    expect(got === null ? -1 : models.indexOf(got)).toBe(want);
  });
});
