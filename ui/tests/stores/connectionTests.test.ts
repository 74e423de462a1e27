import { beforeEach, describe, expect, it } from "vitest";
import type { AiModelConfig } from "../../src/records/records.gen";
import { clearConnectionResult, connectionResults, resultFor, testConnection } from "../../src/stores/connectionTests";
import { newModel } from "../../src/settings/models";
import { deferred, FakeBridge } from "../support/fakeBridge";

const entry: AiModelConfig = { ...newModel("m"), alias: "A", apiKey: "sk-1", apiBaseUrl: "http://127.0.0.1:9/v1", modelName: "m-1" };
const shown = (e: AiModelConfig) => resultFor(connectionResults.get(), e);

let bridge: FakeBridge;
beforeEach(() => {
  connectionResults.set(new Map());
  bridge = new FakeBridge(() => "连接成功: m-1").install();
});

describe("connection test", () => {
  it("sends the entry's key, base URL (as baseUrl) and model name, and shows the answer", async () => {
    const answer = deferred<string>();
    bridge.answer = () => answer.promise;
    const running = testConnection(entry);
    expect(shown(entry)?.state).toBe("testing");
    answer.resolve("连接成功: m-1");
    await running;
    expect(bridge.calls).toEqual([{ cmd: "test_api_connection", args: { apiKey: "sk-1", baseUrl: "http://127.0.0.1:9/v1", modelName: "m-1" } }]);
    expect(shown(entry)).toMatchObject({ state: "ok", text: "连接成功: m-1" });
  });

  it("shows the back end's error text unchanged", async () => {
    bridge.answer = () => Promise.reject("API Key 无效或已过期");
    await testConnection(entry);
    expect(shown(entry)).toMatchObject({ state: "failed", text: "API Key 无效或已过期" });
  });

  it.each([
    ["an empty base URL", { apiBaseUrl: "" }, "请填写 Base URL"],
    ["a blank base URL", { apiBaseUrl: " \n" }, "请填写 Base URL"],
    ["an empty model name", { modelName: "" }, "请填写模型名称"],
    ["a blank model name", { modelName: "\u3000" }, "请填写模型名称"],
    ["both empty: the base URL first", { apiBaseUrl: "", modelName: "" }, "请填写 Base URL"],
  ])("%s is refused in the page: nothing is sent", async (_name, change, text) => {
    const refused = { ...entry, ...change };
    await testConnection(refused);
    expect(bridge.calls).toEqual([]);
    expect(shown(refused)).toMatchObject({ state: "failed", text });
  });

  it("a result is not shown for changed values, and one arriving after a clear is dropped", async () => {
    await testConnection(entry);
    expect(shown({ ...entry, modelName: "m-2" })).toBeNull();
    expect(shown({ ...entry, alias: "renamed" })).not.toBeNull();

    const late = deferred<string>();
    bridge.answer = () => late.promise;
    const running = testConnection(entry);
    clearConnectionResult(entry.modelId);
    late.resolve("连接成功: m-1");
    await running;
    expect(shown(entry)).toBeNull();
  });

  it("of two tests of one entry, only the later one's answer stays", async () => {
    const first = deferred<string>();
    bridge.answer = () => (bridge.calls.length === 1 ? first.promise : Promise.reject("网络请求失败: refused"));
    const a = testConnection(entry);
    await testConnection(entry);
    first.resolve("连接成功: m-1");
    await a;
    expect(shown(entry)).toMatchObject({ state: "failed", text: "网络请求失败: refused" });
  });
});
