// The sidebar: the latest reply's sidebar modules (the streamed one while a turn runs), and the
// token statistics of the history and the running turn.
import { useMemo } from "preact/hooks";
import { TokenStats } from "../../components/TokenStats";
import { t } from "../../i18n";
import type { PlayController } from "../../play/controller";
import { sidebarModules } from "../../play/display";
import type { LiveReply } from "../../play/liveReply";
import { splitReply, type ParsedModule } from "../../play/splitter";
import type { ChatMessage, OutputModule, RpCard } from "../../records/records.gen";
import { useStore } from "../../stores/store";
import { Lines } from "./Reply";
import { useSlice } from "../../components/useSlice";

function Modules({ parsed, modules }: { parsed: readonly ParsedModule[]; modules: readonly OutputModule[] }) {
  const shown = sidebarModules(parsed, modules);
  if (shown.length === 0)
    return (
      <p class="muted small" data-testid="sidebar-empty">
        {t("play.sidebarEmpty")}
      </p>
    );
  return (
    <>
      {shown.map((m) => (
        <section key={m.moduleId} class="sidebar-module" data-testid="sidebar-module" data-module-id={m.moduleId}>
          <h3 class="sidebar-module-title">{m.title}</h3>
          <Lines text={m.content} />
        </section>
      ))}
    </>
  );
}

function LiveModules({ live, modules }: { live: LiveReply; modules: readonly OutputModule[] }) {
  return <Modules parsed={useStore(live.view).modules} modules={modules} />;
}

function LatestModules({ history, modules }: { history: readonly ChatMessage[]; modules: readonly OutputModule[] }) {
  let latest = null;
  for (let i = history.length - 1; i >= 0 && !latest; i--) if (history[i]!.role === "assistant") latest = history[i]!;
  const parsed = useMemo(() => (latest ? splitReply(latest.content, modules) : []), [latest, modules]);
  return <Modules parsed={parsed} modules={modules} />;
}

export function Sidebar({ ctl, card }: { ctl: PlayController; card: RpCard }) {
  const { history, live, done } = useSlice(ctl.state, (s) => ({ history: s.history, live: s.turn?.live ?? null, done: s.turn?.done ?? null }));
  const modules = card.outputFormat.modules;
  const any = modules.some((m) => m.showInSidebar === true);
  return (
    <aside class="play-sidebar" aria-label={t("play.sidebar")} data-testid="play-sidebar">
      {any && (
        <div class="sidebar-modules" data-testid="sidebar-modules">
          {live ? <LiveModules live={live} modules={modules} /> : <LatestModules history={history} modules={modules} />}
        </div>
      )}
      <div class="sidebar-tokens" data-testid="play-sidebar-tokens">
        <TokenStats history={history} pending={done} />
      </div>
    </aside>
  );
}
