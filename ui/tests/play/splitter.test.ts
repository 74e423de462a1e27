import { describe, expect, it } from "vitest";
import { ReplySplitter, splitReply } from "../../src/play/splitter";
import { module } from "../support/cards";

const modules = [module("a", "正文"), module("b", "心声"), module("c", "状态")];
const brief = (text: string, ms = modules) => splitReply(text, ms).map((p) => `${p.moduleId}:${p.content}`);

describe("splitter", () => {
  it.each([
    ["no marker at all", "just a story", ["narrative:just a story"]],
    ["modules out of list order", "【心声开始】想【心声结束】【正文开始】走【正文结束】", ["b:想", "a:走"]],
    ["a repeat joins its first entry", "【正文开始】一【正文结束】【心声开始】二【心声结束】【正文开始】三【正文结束】", ["a:一\n三", "b:二"]],
    ["unterminated runs to the end", "【正文开始】走着【心声结束】", ["a:走着【心声结束】"]],
    ["text outside markers is dropped", "前言【状态开始】HP 3【状态结束】后记", ["c:HP 3"]],
    ["a start marker inside a module is content", "【正文开始】他说【心声开始】【正文结束】", ["a:他说【心声开始】"]],
    ["end marker without start is outside text", "【正文结束】独白", ["narrative:【正文结束】独白"]],
    ["content is kept untrimmed", "【正文开始】\n 走 \n【正文结束】", ["a:\n 走 \n"]],
  ])("%s", (_name, text, want) => {
    expect(brief(text)).toEqual(want);
  });

  it("of two modules with one title only the first is filled", () => {
    const dup = [module("x", "同"), module("y", "同")];
    expect(brief("【同开始】1【同结束】【同开始】2【同结束】", dup)).toEqual(["x:1\n2"]);
  });

  it("on a marker that begins inside another's title the earliest position wins, then list order", () => {
    const nested = [module("long", "甲【乙开始】丙"), module("short", "乙")];
    expect(brief("【甲【乙开始】丙开始】x", nested)).toEqual(["long:x"]);
    expect(brief("【甲【乙开始】x", nested)).toEqual(["short:x"]);
  });

  // A small deterministic generator, so a failure names its seed.
  function rng(seed: number) {
    let s = seed >>> 0;
    return () => (s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 2 ** 32;
  }

  const reply = "开头【心声开始】我🌊想【心声结束】【正文开始】雨夜，【正文】【正文结" + "【正文结束】【状态开始】HP 3【状态结束】尾【正文开始】续写【心声开";

  it("200 random chunkings agree with the one-shot result after every push", () => {
    const whole = Array.from(reply);
    const nested = [...modules, module("long", "甲【乙开始】丙"), module("short", "乙")];
    for (let seed = 1; seed <= 200; seed++) {
      const next = rng(seed);
      const ms = seed % 2 ? modules : nested;
      const text = seed % 4 === 0 ? whole.join("") + "【甲【乙开始】丙开始】z【乙开始】q" : whole.join("");
      const s = new ReplySplitter(ms);
      let acc = "";
      for (let i = 0; i < text.length;) {
        const n = 1 + Math.floor(next() * 6);
        const piece = text.slice(i, i + n);
        i += n;
        acc += piece;
        s.push(piece);
        expect(s.result(), `seed ${seed} at ${acc.length}`).toEqual(splitReply(acc, ms));
      }
    }
  });

  it("while streaming holds back a tail that may still become a marker", () => {
    const s = new ReplySplitter(modules);
    s.push("叙述【正");
    expect(s.display()).toEqual([{ moduleId: "narrative", title: "叙事内容", content: "叙述" }]);
    s.push("文开始】走【正文结");
    expect(s.display()).toEqual([{ moduleId: "a", title: "正文", content: "走" }]);
    expect(s.result()[0]!.content).toBe("走【正文结");
    s.push("x");
    expect(s.display()[0]!.content).toBe("走【正文结x");
  });
});
