import { describe, expect, it } from "vitest";
import { boundedName, isolate, NAME_SHOWN, NAME_TIP, nameTip, shownName } from "../src/format";

// LRE RLE PDF LRO RLO, LRI RLI FSI PDI
const [LRE, PDF, RLO, RLI, FSI, PDI] = ["\u202a", "\u202c", "\u202e", "\u2067", "\u2068", "\u2069"];

describe("a user's text isolated", () => {
  it.each([
    ["plain text", "灯塔", `${FSI}灯塔${PDI}`],
    ["an override left open is closed", `${RLO}港雾`, `${FSI}${RLO}港雾${PDF}${PDI}`],
    ["a closer that closes nothing is dropped", `${PDI}${RLO}雾港`, `${FSI}${RLO}雾港${PDF}${PDI}`],
    ["a stray embedding closer is dropped", `${PDF}a`, `${FSI}a${PDI}`],
    ["closed pairs stay", `${LRE}x${PDF}y`, `${FSI}${LRE}x${PDF}y${PDI}`],
    ["an isolate closes the embeddings opened in it", `${RLI}x${RLO}y${PDI}z`, `${FSI}${RLI}x${RLO}y${PDI}z${PDI}`],
    ["a PDF cannot close an embedding outside its isolate", `${RLO}x${RLI}y${PDF}`, `${FSI}${RLO}x${RLI}y${PDI}${PDF}${PDI}`],
    ["empty", "", `${FSI}${PDI}`],
  ])("%s", (_, text, shown) => {
    expect(isolate(text)).toBe(shown);
  });
});

describe("a name as lists, headings and dialogs show it", () => {
  const long = "雾".repeat(100_000);
  it.each([
    ["a short name stays whole", "灯塔", "灯塔"],
    ["a name of exactly the bound stays whole", "a".repeat(NAME_SHOWN), "a".repeat(NAME_SHOWN)],
    ["one character more is cut with an ellipsis", "a".repeat(NAME_SHOWN + 1), "a".repeat(NAME_SHOWN) + "…"],
    ["100,000 characters show the first ones", long, "雾".repeat(NAME_SHOWN) + "…"],
    ["a character outside the BMP is never split", "a".repeat(NAME_SHOWN - 1) + "😀😀", "a".repeat(NAME_SHOWN - 1) + "😀…"],
    ["characters outside the BMP count once", "😀".repeat(NAME_SHOWN), "😀".repeat(NAME_SHOWN)],
    ["blank is the unnamed mark", "  ", "（未命名）"],
  ])("%s", (_, name, shown) => {
    expect(shownName(name)).toBe(shown);
  });

  it("gives a bounded tooltip only to a name it cuts", () => {
    expect(nameTip("灯塔")).toBeUndefined();
    expect(nameTip(long)).toBe("雾".repeat(NAME_TIP) + "…");
    expect(boundedName(long, 3)).toBe("雾雾雾…");
  });

  it("closes direction controls a cut leaves open when the name is isolated", () => {
    expect(isolate(boundedName(RLO + "x".repeat(NAME_SHOWN) + PDF))).toBe(`${FSI}${RLO}${"x".repeat(NAME_SHOWN - 1)}…${PDF}${PDI}`);
  });
});
