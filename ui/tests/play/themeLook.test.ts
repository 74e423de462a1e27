import { describe, expect, it } from "vitest";
import { contrast, parseColour, partLook, sentinelRules, type LookPart } from "../../src/play/themeLook";

// Two stand-ins: `declared` is what the card's rules give both; every other property shows each
// stand-in's own weakest value.
const standIns = (declared: Record<string, string>) => {
  const get = (which: string) => (p: string) => declared[p] ?? `${which}:${p}`;
  return [get("a"), get("b")] as const;
};
const look = (part: LookPart, declared: Record<string, string>) => partLook(part, ...standIns(declared));

describe("what a card's rules give the play view's own parts", () => {
  it.each<[string, LookPart, Record<string, string>, Record<string, string>]>([
    ["nothing declared", "header", {}, {}],
    [
      "a surface's colours and type",
      "header",
      { "background-color": "rgb(20, 24, 39)", "letter-spacing": "1.2px", "text-transform": "uppercase" },
      { "background-color": "rgb(20, 24, 39)", "letter-spacing": "1.2px", "text-transform": "uppercase" },
    ],
    ["padding held to 0–32 px", "header", { "padding-top": "400px", "padding-left": "-20px" }, { "padding-top": "32px", "padding-left": "0px" }],
    ["border widths held to 4 px", "send", { "border-top-width": "90px" }, { "border-top-width": "4px" }],
    ["a shadow that reaches far is dropped", "send", { "box-shadow": "rgb(0, 0, 0) 0px 0px 0px 2000px" }, {}],
    ["a glow close to the box is kept", "send", { "box-shadow": "rgb(0, 229, 255) 0px 0px 12px 0px" }, { "box-shadow": "rgb(0, 229, 255) 0px 0px 12px 0px" }],
    [
      "a readable button's colours",
      "send",
      { color: "rgb(255, 255, 255)", "background-color": "rgb(138, 79, 216)" },
      { color: "rgb(255, 255, 255)", "background-color": "rgb(138, 79, 216)" },
    ],
    [
      "the warm theme's button (2.95:1)",
      "send",
      { color: "rgb(255, 255, 255)", "background-color": "rgb(224, 122, 95)" },
      { color: "rgb(255, 255, 255)", "background-color": "rgb(224, 122, 95)" },
    ],
    ["a label as dark as its button", "send", { color: "rgb(10, 10, 10)", "background-color": "rgb(0, 0, 0)" }, {}],
    ["a transparent label", "send", { color: "rgba(0, 0, 0, 0)", "background-color": "rgb(255, 255, 255)" }, {}],
    ["a transparent header text", "header", { color: "rgba(0, 0, 0, 0)", "background-color": "rgb(0, 0, 0)" }, { "background-color": "rgb(0, 0, 0)" }],
    [
      "a view's text as dark as its background",
      "container",
      { color: "rgb(1, 1, 1)", "background-color": "rgb(0, 0, 0)" },
      { "background-color": "rgb(0, 0, 0)" },
    ],
    ["a view's opaque text alone", "container", { color: "rgb(232, 247, 255)" }, { color: "rgb(232, 247, 255)" }],
    ["a background without a text colour", "input", { "background-color": "rgb(0, 0, 0)" }, {}],
    [
      "properties that place or hide are never taken",
      "send",
      { position: "fixed", opacity: "0", display: "none", width: "9999px", transform: "scale(0)", "z-index": "9" },
      {},
    ],
    ["a picture as a button's background is not taken", "send", { "background-image": "url(data:image/png;base64,AA==)" }, {}],
    [
      "a gradient on a surface is",
      "inputArea",
      { "background-image": "linear-gradient(rgb(0, 0, 0), rgb(1, 1, 1))" },
      { "background-image": "linear-gradient(rgb(0, 0, 0), rgb(1, 1, 1))" },
    ],
  ])("%s", (_, part, declared, expected) => {
    expect(look(part, declared)).toEqual(expected);
  });

  it("reads colours and measures contrast", () => {
    expect(parseColour("rgba(1, 2, 3, 0.5)")).toEqual({ r: 1, g: 2, b: 3, a: 0.5 });
    expect(parseColour("transparent")).toBeNull();
    expect(contrast(parseColour("rgb(0, 0, 0)")!, parseColour("rgb(255, 255, 255)")!)).toBeCloseTo(21);
  });

  it("gives each stand-in of each part a weakest value for every property a part takes", () => {
    const rules = sentinelRules((part, which) => `#${part}-${which}`);
    expect(rules).toContain("#send-0 {");
    expect(rules).toContain("#send-1 {");
    const a = /#send-0 \{([^}]*)\}/.exec(rules)![1]!;
    const b = /#send-1 \{([^}]*)\}/.exec(rules)![1]!;
    const props = (r: string) =>
      r
        .split(";")
        .map((d) => d.split(":")[0]!.trim())
        .filter(Boolean);
    expect(props(a)).toEqual(props(b));
    const values = (r: string) => r.split(";").map((d) => d.slice(d.indexOf(":") + 1).trim());
    values(a).forEach((v, i) => v && expect(v).not.toBe(values(b)[i]));
  });
});
