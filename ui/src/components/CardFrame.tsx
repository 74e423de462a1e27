// A card's own page (HTML, stylesheet, script) in the sandboxed card frame: scripts run, but the
// frame has no origin (no allow-same-origin), so it reaches neither the page's document, nor its
// storage, nor its commands. The frame takes its content once, writes it, and posts
// {type: "rendered"}; new content loads a fresh frame. Messages from the frame's own window (and
// no other) reach `onMessage`; its origin is "null" and is never tested.
import { useEffect, useRef } from "preact/hooks";
import type { TestId } from "../testIds";

export interface CardFrameContent {
  html: string;
  css: string;
  js: string;
}

export interface CardFrameProps {
  content: CardFrameContent;
  title: string;
  class?: string;
  testId?: TestId;
  onMessage?: (data: unknown) => void;
  onRendered?: () => void;
}

export function CardFrame({ content, title, class: className, testId, onMessage, onRendered }: CardFrameProps) {
  const ref = useRef<HTMLIFrameElement>(null);
  const handlers = useRef({ onMessage, onRendered });
  handlers.current = { onMessage, onRendered };

  useEffect(() => {
    const listener = (e: MessageEvent) => {
      const frame = ref.current;
      if (!frame || e.source === null || e.source !== frame.contentWindow) return;
      const data: unknown = e.data;
      if (typeof data === "object" && data !== null && (data as { type?: unknown }).type === "rendered") {
        handlers.current.onRendered?.();
      } else {
        handlers.current.onMessage?.(data);
      }
    };
    window.addEventListener("message", listener);
    return () => window.removeEventListener("message", listener);
  }, []);

  // One frame per content: the frame's bootstrap takes its content once.
  const key = useRef({ content, n: 0 });
  if (key.current.content !== content) key.current = { content, n: key.current.n + 1 };

  return (
    <iframe
      key={key.current.n}
      ref={ref}
      class={className}
      title={title}
      data-testid={testId}
      sandbox="allow-scripts"
      src="/card-frame.html"
      onLoad={(e) => {
        const frame = e.currentTarget;
        if (frame.dataset.sent) return;
        frame.dataset.sent = "1";
        frame.contentWindow?.postMessage({ html: content.html, css: content.css, js: content.js }, "*");
      }}
    />
  );
}
