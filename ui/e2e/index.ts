// The page's end-to-end steps, built into one classic script (scripts/build-steps.mjs) that the
// page suite (tests/page_e2e) and the page benchmark (bench/page) inject at document start into
// the page they drive; the program's own page never holds it. A C++ flow runs a step by its path,
// "group.name" (a function exported by flows/GROUP.ts), with one JSON argument:
// `velmoraE2e.run("cards.create", {names: ["雾港"]})`. The benchmark's probes are steps too, under
// "probes" (probes/GROUP.ts): `velmoraE2e.run("probes.cards.list2000")`.
import { watchShadowRoots } from "./driver";
import * as a11y from "./flows/a11y";
import * as assets from "./flows/assets";
import * as cards from "./flows/cards";
import * as common from "./flows/common";
import * as confirm from "./flows/confirm";
import * as creator from "./flows/creator";
import * as creatorView from "./flows/creatorView";
import * as explain from "./flows/explain";
import * as exportPath from "./flows/exportPath";
import * as feedback from "./flows/feedback";
import * as frame from "./flows/frame";
import * as hostile from "./flows/hostile";
import * as hostileControls from "./flows/hostileControls";
import * as hostileShell from "./flows/hostileShell";
import * as keep from "./flows/keep";
import * as layout from "./flows/layout";
import * as longNames from "./flows/longNames";
import * as pictures from "./flows/pictures";
import * as play from "./flows/play";
import * as playCard from "./flows/playCard";
import * as playLog from "./flows/playLog";
import * as settings from "./flows/settings";
import * as shell from "./flows/shell";
import * as stop from "./flows/stop";
import * as tokens from "./flows/tokens";
import * as cardsProbes from "./probes/cards";
import * as commonProbes from "./probes/common";
import * as creatorProbes from "./probes/creator";
import * as playProbes from "./probes/play";
import * as settingsProbes from "./probes/settings";

/** A step: one JSON argument (or none) in, a promise of a JSON value out. */
type Step = (args: never) => Promise<unknown>;
type Group = Readonly<Record<string, Step>>;

const groups = {
  a11y,
  assets,
  cards,
  common,
  confirm,
  creator,
  creatorView,
  explain,
  exportPath,
  feedback,
  frame,
  hostile,
  hostileControls,
  hostileShell,
  keep,
  layout,
  longNames,
  pictures,
  play,
  playCard,
  playLog,
  settings,
  shell,
  stop,
  tokens,
} satisfies Record<string, Group>;

const probes = {
  cards: cardsProbes,
  common: { booted: commonProbes.booted },
  creator: creatorProbes,
  play: playProbes,
  settings: settingsProbes,
} satisfies Record<string, Group>;

function find(path: string): Step | undefined {
  let at: unknown = { ...groups, probes };
  for (const part of path.split(".")) {
    if (typeof at !== "object" || at === null || !Object.hasOwn(at, part)) return undefined;
    at = (at as Record<string, unknown>)[part];
  }
  return typeof at === "function" ? (at as Step) : undefined;
}

/** Runs the step at `path` with `args`. */
export function run(path: string, args?: unknown): Promise<unknown> {
  const step = find(path);
  if (!step) return Promise.reject(new Error(`no page step "${path}" (ui/e2e/index.ts)`));
  return (step as (args: unknown) => Promise<unknown>)(args);
}

/** The paths of `paths` that name no step. */
export const missing = (paths: readonly string[]): string[] => paths.filter((p) => !find(p));

watchShadowRoots();
