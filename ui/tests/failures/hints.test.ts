import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";
import { HINT_ROWS, readFailure, type HintKey } from "../../src/failures/hints";
import { fill, holes } from "../../src/failures/parts";
import { ASSET_MIME_TYPES, CURL_TEXTS, CURL_WORDS, FAILURE_TEXTS } from "../../src/failures/texts.gen";
import { applyLanguage, t } from "../../src/i18n";
import { enUS } from "../../src/i18n/en-US";
import { zhCN } from "../../src/i18n/zh-CN";

describe("a back-end text's parts", () => {
  it.each<[string, readonly [string, ...string[]], string, string[] | null]>([
    ["an exact text", FAILURE_TEXTS.badKey, "API Key 无效或已过期", []],
    ["an exact text with more after it", FAILURE_TEXTS.badKey, "API Key 无效或已过期 (x)", null],
    ["two holes, the last taking the rest", FAILURE_TEXTS.requestFailed, "请求失败 (400 Bad Request): a): b", ["400 Bad Request", "a): b"]],
    ["an empty body", FAILURE_TEXTS.requestFailed, "请求失败 (404 Not Found): ", ["404 Not Found", ""]],
    ["a closing part", FAILURE_TEXTS.serviceDown, "AI 服务暂时不可用 (502 Bad Gateway)", ["502 Bad Gateway"]],
    ["another opening", FAILURE_TEXTS.serviceDown, "诊断请求失败 (502 Bad Gateway): x", null],
    ["a closing part missing", FAILURE_TEXTS.modelMissing, "模型不存在或 Base URL 错误 (404 Not Found", null],
  ])("%s", (_, parts, text, found) => {
    expect(holes(text, parts)).toEqual(found);
    if (found) expect(fill(parts, ...found)).toBe(text);
  });

  it("fills the back end's size refusal as it writes it", () => {
    expect(fill(FAILURE_TEXTS.fileTooLarge, "60.00", "图片", 2)).toBe("文件大小 60.00MB 超出图片类型限制 2MB");
  });
});

const network = (cause: string) => fill(FAILURE_TEXTS.networkFailed, cause);

// Each row: a failure as the back end words it, the hint it gets, whether "前往设置" is offered, and
// the hint line in Chinese and in English.
const ROWS: [string, HintKey | null, boolean, string, string][] = [
  [
    network(CURL_TEXTS.unsupportedProtocol),
    "noScheme",
    true,
    "Base URL 必须以 http:// 或 https:// 开头。",
    "The Base URL must start with http:// or https://.",
  ],
  // The card review and the translation put their own words in front of the same causes.
  [
    `诊断请求失败: ${CURL_TEXTS.unsupportedProtocol}`,
    "noScheme",
    true,
    "Base URL 必须以 http:// 或 https:// 开头。",
    "The Base URL must start with http:// or https://.",
  ],
  [
    network(`Failed to connect to 127.0.0.1 port 9 after 0 ms: ${CURL_TEXTS.couldntConnect}`),
    "noServer",
    true,
    "这个地址上没有服务在应答：请确认服务器已经启动、端口填写正确。",
    "Nothing answers at that address: check that the server is running and that the port is right.",
  ],
  [
    network(CURL_WORDS.sslTimeout),
    "plainHttp",
    true,
    "这台服务器可能只支持普通的 http：请把 Base URL 改成以 http:// 开头再试。",
    "The server may speak plain http: try a Base URL that starts with http://.",
  ],
  [
    network(`OpenSSL/3.0.19: error:0A00010B:SSL routines::${CURL_WORDS.wrongVersion}`),
    "plainHttp",
    true,
    "这台服务器可能只支持普通的 http：请把 Base URL 改成以 http:// 开头再试。",
    "The server may speak plain http: try a Base URL that starts with http://.",
  ],
  [
    fill(FAILURE_TEXTS.streamBroken, `${CURL_WORDS.transferClosed}991 bytes remaining to read`),
    "streamCut",
    false,
    "回复途中连接断开了：请检查网络或服务器，然后重试。",
    "The connection broke during the reply: check the network or the server, then try again.",
  ],
  [
    fill(FAILURE_TEXTS.badKey),
    "badKey",
    true,
    "服务商拒绝了这个 API Key：请在设置中检查或更换。",
    "The provider refused the API key: check or replace it in the settings.",
  ],
  [
    fill(FAILURE_TEXTS.quota),
    "quota",
    true,
    "额度已用完或请求太频繁：请稍等片刻再试，或查看服务商账户的额度。",
    "Out of credit or too many requests: wait a moment and try again, or check the credit on the provider's account.",
  ],
  [
    fill(FAILURE_TEXTS.modelMissing, "404 Not Found"),
    "notFound",
    true,
    "服务器上没有这个模型或地址：请检查 Base URL 和模型名称。",
    "The server has no such model or address: check the Base URL and the model name.",
  ],
  [
    fill(FAILURE_TEXTS.requestFailed, "404 Not Found", "model 'x' not found"),
    "notFound",
    true,
    "服务器上没有这个模型或地址：请检查 Base URL 和模型名称。",
    "The server has no such model or address: check the Base URL and the model name.",
  ],
  [
    fill(FAILURE_TEXTS.serviceDown, "503 Service Unavailable"),
    "serviceDown",
    false,
    "AI 服务在它那一端出了问题，与你的设置无关：请稍后再试。",
    "The AI service failed on its side, not because of your settings: try again later.",
  ],
  [
    fill(FAILURE_TEXTS.unsupportedMime, "text/plain"),
    "unsupportedMime",
    false,
    `素材库只接受这些类型：${ASSET_MIME_TYPES.join(", ")}。`,
    `The asset library takes these types only: ${ASSET_MIME_TYPES.join(", ")}.`,
  ],
];

describe("the hints", () => {
  afterEach(() => applyLanguage("zh-CN", zhCN));

  it.each(ROWS)("%s → %s", (text, key, settings, zh, en) => {
    const reading = readFailure(text);
    expect(reading.hint?.key ?? null).toBe(key);
    expect(reading.settings).toBe(settings);
    const line = () => (reading.hint ? t(`failures.${reading.hint.key}`, reading.hint.params) : null);
    expect(line()).toBe(zh);
    applyLanguage("en-US", enUS);
    expect(line()).toBe(en);
  });

  it("has a row for every hint of the table", () => {
    const keys = new Set(ROWS.map((r) => r[1]));
    for (const row of HINT_ROWS) if (row.hint) expect(keys).toContain(row.hint);
  });
});

describe("failures without a hint", () => {
  it.each<[string, boolean]>([
    // A request that could not be made for another cause: no line, but the settings may mend it.
    [network("Could not resolve host: nowhere.invalid"), true],
    [fill(FAILURE_TEXTS.requestFailed, "400 Bad Request", "context too long"), false],
    [fill(FAILURE_TEXTS.modelError, "the request exceeds the available context size"), false],
    ["插入聊天消息失败: FOREIGN KEY constraint failed", false],
    // The opening words only: the same words inside another text are not the back end's failure.
    [`诊断请求失败: ${fill(FAILURE_TEXTS.badKey)}x`, false],
  ])("%s", (text, settings) => {
    const reading = readFailure(text);
    expect(reading.hint).toBeNull();
    expect(reading.settings).toBe(settings);
    expect(reading.shown).toBe(text);
  });
});

describe("a failed status whose body is a JSON error", () => {
  it.each<[string, string, string]>([
    ["an OpenAI error object", '{"error":{"message":"The model `gpt-9` does not exist","type":"invalid_request_error"}}', "The model `gpt-9` does not exist"],
    ["an error text", '{"error":"no such route"}', "no such route"],
    ["a bare message", '{"message":"Not Found","status":404}', "Not Found"],
  ])("shows the message of %s, not the JSON", (_, body, message) => {
    const reading = readFailure(fill(FAILURE_TEXTS.requestFailed, "404 Not Found", body));
    expect(reading.shown).toBe(fill(FAILURE_TEXTS.requestFailed, "404 Not Found", message));
    expect(reading.hint?.key).toBe("notFound");
  });

  it.each([
    ["not JSON", "<html>404</html>"],
    ["JSON without a message", '{"error":{"code":404}}'],
    ["a blank message", '{"message":"  "}'],
  ])("keeps a body that is %s as it is", (_, body) => {
    const text = fill(FAILURE_TEXTS.requestFailed, "404 Not Found", body);
    expect(readFailure(text).shown).toBe(text);
  });
});

// Every back-end text the page recognises or writes reaches it through the generated table: no
// other file of the page holds its words, so a reworded text cannot leave a stale copy behind.
describe("the page's own files", () => {
  const root = fileURLToPath(new URL("../../src", import.meta.url));
  const files = (readdirSync(root, { recursive: true }) as string[])
    .filter((f) => /\.tsx?$/.test(f) && !f.endsWith(".gen.ts"))
    .map((f) => [f, readFileSync(join(root, f), "utf8")] as const);
  const words = [...Object.values(FAILURE_TEXTS).flat(), ...Object.values(CURL_TEXTS), ...Object.values(CURL_WORDS)].filter((w) => w.length >= 4);

  it.each(words)("hold no copy of %j", (word) => {
    expect(files.filter(([, text]) => text.includes(word)).map(([f]) => f)).toEqual([]);
  });
});
