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
