// The creator's header, with its save bar, stays in view below the app bar while a tab scrolls.
import type { RefObject } from "preact";
import { useLayoutEffect } from "preact/hooks";

/**
 * Follows the height of `header` (a long card name wraps it) in the document's `--creator-bar`,
 * which places the tab list below it, and keeps the document's scroll padding below it, so that
 * focus and scrolling into view never leave a field under the header. `shown`: the header is
 * rendered.
 */
export function useStickyHeader(header: RefObject<HTMLElement>, shown: boolean): void {
  useLayoutEffect(() => {
    const element = header.current;
    if (!shown || !element) return;
    const root = document.documentElement.style;
    const follow = () => root.setProperty("--creator-bar", `${element.offsetHeight}px`);
    follow();
    root.scrollPaddingTop = "var(--creator-top)";
    const observer = new ResizeObserver(follow);
    observer.observe(element);
    return () => {
      observer.disconnect();
      root.removeProperty("--creator-bar");
      root.scrollPaddingTop = "";
    };
  }, [header, shown]);
}
