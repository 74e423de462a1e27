import { afterEach, describe, expect, it } from "vitest";
import { fileRefusal, uploadRefusal } from "../../src/assets/limits";
import { mib, mibText } from "../../src/assets/size";
import { applyLanguage } from "../../src/i18n";
import { enUS } from "../../src/i18n/en-US";
import { zhCN } from "../../src/i18n/zh-CN";

const MIB = 1048576;

describe("an upload the page refuses before reading: sizes in MiB as the limits are stated", () => {
  it.each([
    ["an image at its limit", "image/png", 2 * MIB, 0, null],
    ["an image one byte over", "image/png", 2 * MIB + 1, 0, "这个文件有 2.01 MiB，超过了图片每个 2 MiB 的上限。"],
    ["a 3,000,000-byte image", "image/jpeg", 3_000_000, 0, "这个文件有 2.87 MiB，超过了图片每个 2 MiB 的上限。"],
    ["a 45 MB picture", "image/png", 45_000_000, 0, "这个文件有 42.92 MiB，超过了图片每个 2 MiB 的上限。"],
    ["a video at its limit", "video/mp4", 15 * MIB, 0, null],
    ["a video one byte over", "video/webm", 15 * MIB + 1, 0, "这个文件有 15.01 MiB，超过了视频每个 15 MiB 的上限。"],
    ["an audio file at its limit", "audio/wav", 5 * MIB, 0, null],
    ["an audio file one byte over", "audio/mpeg", 5 * MIB + 1, 0, "这个文件有 5.01 MiB，超过了音频每个 5 MiB 的上限。"],
    ["a type of no known kind", "application/pdf", 10, 0, "不支持的 MIME 类型: application/pdf"],
    ["an empty type", "", 10, 0, "不支持的 MIME 类型: "],
    ["a kind in capitals", "IMAGE/PNG", 10, 0, "不支持的 MIME 类型: IMAGE/PNG"],
    ["a kind the back end refuses later, size first", "image/tiff", 3_000_000, 0, "这个文件有 2.87 MiB，超过了图片每个 2 MiB 的上限。"],
    ["a kind the back end refuses later, left to it", "image/tiff", 10, 0, null],
    ["a total of exactly 50 MiB", "image/png", 10, 50 * MIB - 10, null],
    ["a total one byte over", "image/png", 11, 50 * MIB - 10, "上传后这张卡片的素材共 50.01 MiB，超过了每张卡片 50 MiB 的上限。"],
    ["the kind's limit before the total", "image/png", 2 * MIB + 1, 50 * MIB, "这个文件有 2.01 MiB，超过了图片每个 2 MiB 的上限。"],
    ["an unknown total: left to the back end", "video/mp4", 15 * MIB, null, null],
  ])("%s", (_name, type, size, total, refusal) => {
    expect(uploadRefusal(type, size, total)).toBe(refusal);
  });

  it("a file alone is checked by its kind only", () => {
    expect(fileRefusal("image/webp", 60 * MIB)).toBe("这个文件有 60 MiB，超过了图片每个 2 MiB 的上限。");
    expect(fileRefusal("image/webp", MIB)).toBeNull();
  });
});

describe("the same refusals in English", () => {
  afterEach(() => applyLanguage("zh-CN", zhCN));

  it.each([
    ["image", "image/png", 45_000_000, 0, "The file is 42.92 MiB, over the 2 MiB limit for images."],
    ["video", "video/mp4", 15 * MIB + 1, 0, "The file is 15.01 MiB, over the 15 MiB limit for videos."],
    ["audio", "audio/ogg", 6 * MIB, 0, "The file is 6 MiB, over the 5 MiB limit for audio."],
    ["the card's total", "image/png", 11, 50 * MIB - 10, "The card's assets would come to 50.01 MiB, over the 50 MiB limit per card."],
    ["a type of no known kind: the back end's text", "text/plain", 1, 0, "不支持的 MIME 类型: text/plain"],
  ])("%s", (_name, type, size, total, refusal) => {
    applyLanguage("en-US", enUS);
    expect(uploadRefusal(type, size, total)).toBe(refusal);
  });
});

describe("a size named beside a limit", () => {
  it.each([
    [2 * MIB, "nearest", "2 MiB"],
    [50 * MIB, "up", "50 MiB"],
    [2 * MIB + 1, "nearest", "2.00 MiB"],
    [2 * MIB + 1, "up", "2.01 MiB"],
    [3_000_000, "nearest", "2.86 MiB"],
    [3_000_000, "up", "2.87 MiB"],
    [131_072, "up", "0.13 MiB"],
    [0, "nearest", "0 MiB"],
  ] as const)("%d bytes, rounded %s", (bytes, round, text) => {
    expect(mibText(bytes, round)).toBe(text);
  });
});

describe("MiB with two decimals, rounded as the back end rounds", () => {
  it.each([
    [0, "0.00"],
    [131_072, "0.12"],
    [393_216, "0.38"],
    [3_000_000, "2.86"],
    [2 * MIB + 1, "2.00"],
    [52_428_801, "50.00"],
    [MIB - 1, "1.00"],
  ])("%d bytes", (bytes, text) => {
    expect(mib(bytes)).toBe(text);
  });
});
