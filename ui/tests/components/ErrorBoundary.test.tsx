// @vitest-environment jsdom
import { expect, it } from "vitest";
import { ErrorBoundary } from "../../src/components/ErrorBoundary";
import { mount } from "../support/dom";
import { FakeBridge } from "../support/fakeBridge";

function Broken(): never {
  throw new Error("kaputt");
}

it("logs a render error once at ERROR and shows the error view", async () => {
  const bridge = new FakeBridge().install();
  const root = await mount(
    <ErrorBoundary>
      <Broken />
    </ErrorBoundary>,
  );
  await Promise.resolve();
  const logs = bridge.calls.filter((c) => c.cmd === "write_log");
  expect(logs).toHaveLength(1);
  expect(logs[0]!.args.level).toBe("ERROR");
  expect(String(logs[0]!.args.message)).toMatch(/^Error: kaputt\n/);
  expect(root.querySelector('[data-testid="error-view"]')?.getAttribute("role")).toBeNull();
  expect(root.querySelector('[role="alert"] h1')?.textContent).toBe("界面出现错误");
});
