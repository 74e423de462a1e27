// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { FileButton } from "../../src/components/FileButton";
import { applyLanguage, t } from "../../src/i18n";
import { enUS } from "../../src/i18n/en-US";
import { zhCN } from "../../src/i18n/zh-CN";
import { byTestId, mount, unmount } from "../support/dom";

afterEach(() => applyLanguage("zh-CN", zhCN));

describe("a file button", () => {
  it.each([
    ["zh-CN", zhCN, "上传文件"],
    ["en-US", enUS, "Upload files"],
  ] as const)("names its file input by its label in the interface's language (%s)", async (code, pack, name) => {
    applyLanguage(code, pack);
    const root = await mount(<FileButton label={t("assets.upload")} multiple onFiles={() => undefined} testId="asset-file-input" />);
    const input = byTestId<HTMLInputElement>(root, "asset-file-input");
    expect(input.type).toBe("file");
    expect(input.getAttribute("aria-label")).toBe(name);
    expect(input.closest("label")!.textContent).toBe(name);
    await unmount(root);
  });
});
