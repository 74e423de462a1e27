import { describe, expect, it } from "vitest";
import { choiceDialog, confirmDialog, dismissDialogs, errorDialog, textDialog } from "../../src/components/dialogs";

describe("closing the open dialogs as Escape would", () => {
  it("answers each open dialog as its Escape does, and leaves none open", async () => {
    const answers = Promise.all([
      choiceDialog({ title: "t", message: "m", choices: [{ value: "a", label: "A" }] }),
      confirmDialog({ title: "t", message: "m", confirmLabel: "删除", danger: true }),
      textDialog({ title: "t", label: "名字", initial: "x", confirmLabel: "确定" }),
      errorDialog("出错了", { title: "错误", action: { label: "前往设置", testId: "error-to-settings" } }),
    ]);
    dismissDialogs();
    expect(await answers).toEqual([null, false, null, false]);
    // Nothing is left to answer: a second close finds nothing.
    dismissDialogs();
  });
});
