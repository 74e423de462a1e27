import { describe, expect, it } from "vitest";
import { DOWNLOAD_FINISHED, listenDownloads, whenSaved } from "../../src/bridge/downloads";
import { FakeBridge } from "../support/fakeBridge";

// One bridge for the file: the listener, like the page's, is registered once.
const bridge = new FakeBridge(() => 7).install();

/** Delivers a report as the shell does: through the listener's callback. */
function report(url: string, path: string | null, error: string | null) {
  const [handler] = bridge.callbacks.values();
  handler!({ event: DOWNLOAD_FINISHED, id: 7, payload: { url, path, error } });
}

describe("the shell's download reports", () => {
  it("listen once for the page's life", async () => {
    await listenDownloads();
    await listenDownloads();
    expect(bridge.calls.filter((c) => c.cmd === "plugin:event|listen").map((c) => c.args.event)).toEqual([DOWNLOAD_FINISHED]);
  });

  it.each([
    ["a saved file answers its final path", "/home/u/下载/雾港 (1).txt", null, { saved: "/home/u/下载/雾港 (1).txt" }],
    ["a failed download answers the shell's reason", null, "No space left on device", { failed: "No space left on device" }],
  ])("%s", async (_name, path, error, expected) => {
    await listenDownloads();
    const got = whenSaved("blob:velmora://localhost/b").then(
      (saved) => ({ saved }),
      (failed: unknown) => ({ failed }),
    );
    report("blob:velmora://localhost/a", "/elsewhere", null);
    report("blob:velmora://localhost/b", path, error);
    expect(await got).toEqual(expected);
  });
});
