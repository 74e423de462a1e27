// Hash routes. The custom scheme serves embedded files only, so a History-API path would get a
// 404 on reload; everything after "#" is the page's own.
export type Route =
  | { name: "cards" }
  | { name: "play"; cardId: string }
  | { name: "create"; cardId: string }
  | { name: "assets"; cardId: string }
  | { name: "settings" }
  | { name: "notFound"; hash: string };

export function parseRoute(hash: string): Route {
  const path = hash.replace(/^#/, "");
  if (path === "" || path === "/" || path === "/cards") return { name: "cards" };
  if (path === "/settings") return { name: "settings" };
  const m = /^\/(play|create|assets)\/([^/]+)$/.exec(path);
  if (m) {
    let cardId: string;
    try {
      cardId = decodeURIComponent(m[2]!);
    } catch {
      return { name: "notFound", hash };
    }
    return { name: m[1] as "play" | "create" | "assets", cardId };
  }
  return { name: "notFound", hash };
}

export function routeHref(route: Exclude<Route, { name: "notFound" }>): string {
  switch (route.name) {
    case "cards":
    case "settings":
      return `#/${route.name}`;
    default:
      return `#/${route.name}/${encodeURIComponent(route.cardId)}`;
  }
}

export function navigate(route: Exclude<Route, { name: "notFound" }>): void {
  location.hash = routeHref(route);
}

/**
 * Asked before the page leaves the current route; resolves true to leave. A view with unsaved
 * work registers one while it has such work.
 */
export type LeaveGuard = () => Promise<boolean>;

let leaveGuard: LeaveGuard | null = null;

/** Registers the guard (one at a time); returns the function that removes it again. */
export function setLeaveGuard(guard: LeaveGuard): () => void {
  leaveGuard = guard;
  return () => {
    if (leaveGuard === guard) leaveGuard = null;
  };
}

/**
 * Calls `show` with the route of every hash change. While a guard is registered, a change first
 * puts the current address back (no history entry, no event), asks the guard, and shows the new
 * route only when it answers true. Returns the function that stops following.
 */
export function followRoutes(show: (route: Route) => void): () => void {
  let current = location.hash;
  let asking = false;
  const changed = async () => {
    const target = location.hash;
    if (target === current) return;
    const guard = leaveGuard;
    if (guard || asking) {
      history.replaceState(history.state, "", current || "#");
      if (asking) return;
      asking = true;
      let leave = false;
      try {
        leave = await guard!();
      } finally {
        asking = false;
      }
      if (!leave) return;
      history.replaceState(history.state, "", target);
    }
    current = target;
    show(parseRoute(target));
  };
  const listener = () => void changed();
  window.addEventListener("hashchange", listener);
  return () => window.removeEventListener("hashchange", listener);
}
