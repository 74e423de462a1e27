// The page's root: the navigation bar, the current route's view, and the dialogs.
import { useEffect, useState } from "preact/hooks";
import { DialogHost } from "./components/dialogs";
import { ErrorBoundary } from "./components/ErrorBoundary";
import { lazy } from "./components/lazy";
import { Shield, shieldKind } from "./components/shield";
import { language, t } from "./i18n";
import { followRoutes, parseRoute, routeHref, type Route } from "./routes";
import { useStore } from "./stores/store";
import { CardList } from "./views/CardList";
import { NotFound } from "./views/NotFound";
import { onboardingDone, Welcome } from "./views/Welcome";

// Views that a start does not show are chunks of their own, loaded when first opened: the play
// view, the creator studio, the settings and the asset library.
const Loading = () => <main class="page" aria-busy="true" />;
const PlayView = lazy(() => import("./views/play/PlayView").then((m) => m.PlayView), Loading);
const Creator = lazy(() => import("./views/creator/Creator").then((m) => m.Creator), Loading);
const Settings = lazy(() => import("./views/Settings").then((m) => m.Settings), Loading);
const AssetLibrary = lazy(() => import("./views/AssetLibrary").then((m) => m.AssetLibrary), Loading);

function useRoute(): Route {
  const [route, setRoute] = useState(() => parseRoute(location.hash));
  useEffect(() => {
    const stop = followRoutes(setRoute);
    // A change between the first render and this effect fired no listener of ours.
    setRoute(parseRoute(location.hash));
    return stop;
  }, []);
  return route;
}

function View({ route }: { route: Route }) {
  switch (route.name) {
    case "cards":
      return <CardList />;
    case "create":
      return <Creator key={route.cardId} cardId={route.cardId} />;
    case "play":
      return <PlayView key={route.cardId} cardId={route.cardId} />;
    case "settings":
      return <Settings />;
    case "assets":
      return <AssetLibrary key={route.cardId} cardId={route.cardId} />;
    case "notFound":
      return <NotFound hash={route.hash} />;
  }
}

// The navigation bar is shielded: no card stylesheet in force while a card plays can hide or
// move it, or lay one of its links over the play view's controls.
const NAV_BAR = shieldKind({ display: "block", position: "sticky", top: "0", "z-index": "10" });

function NavBar({ route }: { route: Route }) {
  const link = (name: "cards" | "settings") => (
    <a class="nav-link" href={routeHref({ name })} aria-current={route.name === name ? "page" : undefined} data-testid={`nav-${name}`}>
      {t(`common.nav.${name}`)}
    </a>
  );
  return (
    <Shield kind={NAV_BAR}>
      <header class="app-bar">
        <span class="brand">{t("common.appName")}</span>
        <nav aria-label={t("common.nav.label")} class="nav">
          {link("cards")}
          {link("settings")}
        </nav>
      </header>
    </Shield>
  );
}

export function App() {
  useStore(language);
  const route = useRoute();
  const [welcomed, setWelcomed] = useState(onboardingDone);
  return (
    <ErrorBoundary>
      {welcomed ? (
        <div class="app">
          <NavBar route={route} />
          <View route={route} />
        </div>
      ) : (
        <Welcome onDone={() => setWelcomed(true)} />
      )}
      <DialogHost />
    </ErrorBoundary>
  );
}
