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

/** Why the page would leave: for another route, or because the window closes. */
export type LeaveReason = "leave" | "close";

/**
 * Asked before the page leaves the current route or the window closes; resolves true to go. A
 * view with unsaved work registers one while it has such work.
 */
export type LeaveGuard = (reason: LeaveReason) => Promise<boolean>;

let leaveGuard: LeaveGuard | null = null;
let question: Promise<boolean> | null = null;

/** Registers the guard (one at a time); returns the function that removes it again. */
export function setLeaveGuard(guard: LeaveGuard): () => void {
  leaveGuard = guard;
  return () => {
    if (leaveGuard === guard) leaveGuard = null;
  };
}

/** Whether leaving now would ask first: a guard is registered, or its question is open. */
export function leaveAsks(): boolean {
  return leaveGuard !== null || question !== null;
}

/**
 * The guard's answer to leaving for `reason`; true at once when none is registered. One question
 * at a time: asking while one is open gets that question's answer.
 */
export function askToLeave(reason: LeaveReason): Promise<boolean> {
  if (question) return question;
  const guard = leaveGuard;
  if (!guard) return Promise.resolve(true);
  const asked = (async () => {
    try {
      return await guard(reason);
    } finally {
      question = null;
    }
  })();
  question = asked;
  return asked;
}

/**
 * Calls `show` with the route of every hash change. While leaving would ask, a change first puts
 * the current address back (no history entry, no event), asks the guard, and shows the new route
 * only when it answers true; a change while the question is open is dropped. Returns the function
 * that stops following.
 */
export function followRoutes(show: (route: Route) => void): () => void {
  let current = location.hash;
  const changed = async () => {
    const target = location.hash;
    if (target === current) return;
    if (leaveAsks()) {
      const open = question !== null;
      history.replaceState(history.state, "", current || "#");
      if (open) return;
      if (!(await askToLeave("leave"))) return;
      history.replaceState(history.state, "", target);
    }
    current = target;
    show(parseRoute(target));
  };
  const listener = () => void changed();
  window.addEventListener("hashchange", listener);
  return () => window.removeEventListener("hashchange", listener);
}
