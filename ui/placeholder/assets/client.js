// The page's client of the shell's bridge. Calls resolve with the parsed reply value or reject
// with the plain error text.
const bridge = window.__VELMORA_BRIDGE__;

export async function invoke(cmd, args = {}) {
  let text;
  try {
    text = await bridge.post(cmd, args);
  } catch (e) {
    throw e instanceof Error ? e.message : e;
  }
  return JSON.parse(text);
}

// Resolves with a function that removes the listener.
export async function listen(event, callback) {
  const handler = bridge.transformCallback(callback);
  const eventId = await invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler });
  return async () => {
    bridge.unregisterCallback(handler);
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}

window.velmora = Object.freeze({ invoke, listen });
document.documentElement.dataset.bundle = "ran";
