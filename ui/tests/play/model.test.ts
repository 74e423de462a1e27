import { describe, expect, it } from "vitest";
import { chooseModel, settingsFault } from "../../src/play/model";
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

describe("a turn's failure the settings can mend", () => {
  it.each([
    ["API Key 无效或已过期", true],
    ["API 额度不足或请求过于频繁", true],
    ["请求失败 (404 Not Found): model 'x' not found", true],
    ["模型不存在或 Base URL 错误 (404 Not Found)", true],
    ["网络请求失败: Couldn't connect to server", true],
    ["请求失败 (400 Bad Request): context too long", false],
    ["AI 服务暂时不可用 (503 Service Unavailable)", false],
    ["流读取错误: connection reset", false],
    ["模型返回错误: the request exceeds the available context size", false],
    ["插入聊天消息失败: FOREIGN KEY constraint failed", false],
  ])("%s: %s", (text, fault) => {
    expect(settingsFault(text)).toBe(fault);
  });
});
