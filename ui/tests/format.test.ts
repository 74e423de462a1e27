import { describe, expect, it } from "vitest";
import { isolate } from "../src/format";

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
