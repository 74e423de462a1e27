// The page's one "chat-stream" listener, registered at boot and kept for the page's life (the
// shell drops listeners when the page loads again). Subscribers get each payload in order.
import type { ChatStreamEvent } from "./commands.gen";
import { primitive } from "./primitive";
import { listen, type ShellEvent } from "./shell";

export type { ChatStreamEvent };

type Subscriber = (event: ChatStreamEvent) => void;
const subscribers = new Set<Subscriber>();

export async function startChatStream(): Promise<void> {
  const handler = primitive().transformCallback((value) => {
    const payload = (value as ShellEvent).payload as ChatStreamEvent;
    for (const fn of subscribers) fn(payload);
  });
  await listen("chat-stream", handler);
}

/** Adds a subscriber; returns the function that removes it. */
export function onChatStream(fn: Subscriber): () => void {
  subscribers.add(fn);
  return () => subscribers.delete(fn);
}
