// The play controller's effects in the page: the bridge, the "chat-stream" listener, one
// world-book worker for the page, downloads, the settings store, animation frames and the log.
import { invoke } from "../../bridge/client";
import type { ArgsOf, CommandName, Replies } from "../../bridge/commands";
import { onChatStream } from "../../bridge/events";
import { downloadText } from "../../download";
import { logWarn } from "../../log";
import type { PlayEffects } from "../../play/effects";
import { currentSettings } from "../../stores/settings";
import { RegexTester } from "../../workers/regexTester";

// The worker starts with the first card whose world book has patterns, and serves every card.
let tester: RegexTester | null = null;
const patterns = () => (tester ??= new RegexTester());

export const pageEffects: PlayEffects = {
  call: <C extends CommandName>(cmd: C, args: ArgsOf<C>): Promise<Replies[C]> => (invoke as (cmd: C, args: ArgsOf<C>) => Promise<Replies[C]>)(cmd, args),
  onChatStream,
  patterns: {
    run: (jobs, text) => patterns().run(jobs, text),
    warm: () => patterns().warm(),
  },
  download: downloadText,
  settings: currentSettings,
  frame: (fn) => requestAnimationFrame(() => fn()),
  warn: logWarn,
  wait: (ms, signal) =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(resolve, ms);
      signal.addEventListener("abort", () => {
        clearTimeout(timer);
        reject(signal.reason as unknown);
      });
    }),
};
