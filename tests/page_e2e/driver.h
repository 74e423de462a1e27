// The helpers every scripted page body gets, in the page suite and the page benchmark alike.
#pragma once

namespace velmora::e2e {

// Helpers every page body gets. Elements are found by data-testid; waits poll every 20 ms and
// give up after 15 s (a safety net for hangs, never a measure of speed).
inline constexpr char kPageDriver[] = R"JS(
const $ = (id, root = document) => root.querySelector(`[data-testid="${id}"]`);
const $$ = (id, root = document) => [...root.querySelectorAll(`[data-testid="${id}"]`)];
const texts = (id, root) => $$(id, root).map((e) => e.textContent);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
async function waitFor(what, fn, ms = 15000) {
  const end = performance.now() + ms;
  for (;;) {
    let v;
    try { v = fn(); } catch (e) { v = undefined; }
    if (v) return v;
    if (performance.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(20);
  }
}
// waitFor for a condition that needs a call: awaits `fn`, whose errors end the wait.
async function until(what, fn, ms = 15000) {
  const end = performance.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (performance.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(20);
  }
}
const el = (id, root) => waitFor(id, () => $(id, root));
async function click(target, root) {
  const e = typeof target === "string" ? await el(target, root) : target;
  e.click();
  await frame();
  return e;
}
async function fill(target, value, root) {
  const e = typeof target === "string" ? await el(target, root) : target;
  e.value = value;
  e.dispatchEvent(new Event("input", { bubbles: true }));
  e.dispatchEvent(new Event("change", { bubbles: true }));
  await frame();
  return e;
}
// Resolves as soon as a DOM change makes `fn()` true (no polling: for measurements).
function whenDom(fn) {
  if (fn()) return Promise.resolve();
  return new Promise((resolve) => {
    const o = new MutationObserver(() => {
      if (fn()) { o.disconnect(); resolve(); }
    });
    o.observe(document, { childList: true, subtree: true, characterData: true, attributes: true });
  });
}
async function call(cmd, args = {}) {
  return JSON.parse(await window.__VELMORA_BRIDGE__.post(cmd, args));
}
)JS";

}  // namespace velmora::e2e
