import { describe, expect, it } from "vitest";
import { fileRefusal, uploadRefusal } from "../../src/assets/limits";
import { mib } from "../../src/assets/size";

const MIB = 1048576;

describe("an upload the page refuses before reading, with the back end's texts", () => {
  it.each([
    ["an image at its limit", "image/png", 2 * MIB, 0, null],
    ["an image one byte over", "image/png", 2 * MIB + 1, 0, "文件大小 2.00MB 超出图片类型限制 2MB"],
    ["a 3,000,000-byte image", "image/jpeg", 3_000_000, 0, "文件大小 2.86MB 超出图片类型限制 2MB"],
    ["a 45 MB picture", "image/png", 45_000_000, 0, "文件大小 42.92MB 超出图片类型限制 2MB"],
    ["a video at its limit", "video/mp4", 15 * MIB, 0, null],
    ["a video one byte over", "video/webm", 15 * MIB + 1, 0, "文件大小 15.00MB 超出视频类型限制 15MB"],
    ["an audio file at its limit", "audio/wav", 5 * MIB, 0, null],
    ["an audio file one byte over", "audio/mpeg", 5 * MIB + 1, 0, "文件大小 5.00MB 超出音频类型限制 5MB"],
    ["a type of no known kind", "application/pdf", 10, 0, "不支持的 MIME 类型: application/pdf"],
    ["an empty type", "", 10, 0, "不支持的 MIME 类型: "],
    ["a kind in capitals", "IMAGE/PNG", 10, 0, "不支持的 MIME 类型: IMAGE/PNG"],
    ["a kind the back end refuses later, size first", "image/tiff", 3_000_000, 0, "文件大小 2.86MB 超出图片类型限制 2MB"],
    ["a kind the back end refuses later, left to it", "image/tiff", 10, 0, null],
    ["a total of exactly 50 MiB", "image/png", 10, 50 * MIB - 10, null],
    ["a total one byte over", "image/png", 11, 50 * MIB - 10, "卡片素材总大小 50.00MB 超出限制 50MB"],
    ["the kind's limit before the total", "image/png", 2 * MIB + 1, 50 * MIB, "文件大小 2.00MB 超出图片类型限制 2MB"],
    ["an unknown total: left to the back end", "video/mp4", 15 * MIB, null, null],
  ])("%s", (_name, type, size, total, refusal) => {
    expect(uploadRefusal(type, size, total)).toBe(refusal);
  });

  it("a file alone is checked by its kind only", () => {
    expect(fileRefusal("image/webp", 60 * MIB)).toBe("文件大小 60.00MB 超出图片类型限制 2MB");
    expect(fileRefusal("image/webp", MIB)).toBeNull();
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
