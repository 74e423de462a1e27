// The one way a view reads its data and runs a user's actions. A read is a `Loadable`: loading
// until the first answer, then ready or failed with the text to show in place. An action runs
// with the view's buttons marked busy; its failure is shown (in the error dialog, or in place)
// and, like a failed read, written to the log. Answers that arrive after the view has gone, or
// after a newer read started, are dropped.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { errorText } from "../errors";
import { logShown } from "../log";
import type { Loadable } from "../stores/store";
import { errorDialog } from "./dialogs";

const LOADING: Loadable<never> = { state: "loading" };

/**
 * Reads with `read` when mounted and again whenever `deps` change (showing "loading" meanwhile).
 * Returns the read's state and `reload`, which reads again while the last answer stays shown; a
 * failed reload replaces it with the failure. `initial`, when given, is shown as ready at once
 * while the first read runs (a list as it was last read). An answer equal by identity to the
 * shown value leaves the state as it is, so nothing that depends on it renders again.
 */
export function useLoad<T>(read: () => Promise<T>, deps: readonly unknown[], initial?: T): [Loadable<T>, () => Promise<void>] {
  const [state, setState] = useState<Loadable<T>>(() => (initial === undefined ? LOADING : { state: "ready", value: initial }));
  const latest = useRef({ read, reads: 0, first: true });
  latest.current.read = read;

  const reload = useCallback(async () => {
    const own = ++latest.current.reads;
    try {
      const value = await latest.current.read();
      if (own === latest.current.reads) setState((s) => (s.state === "ready" && Object.is(s.value, value) ? s : { state: "ready", value }));
    } catch (e) {
      if (own !== latest.current.reads) return;
      logShown(e);
      setState({ state: "error", message: errorText(e) });
    }
  }, []);

  // Started before the first paint, so that a view does not wait a frame for its data.
  useLayoutEffect(() => {
    if (!latest.current.first) setState(LOADING);
    latest.current.first = false;
    void reload();
    return () => void latest.current.reads++;
  }, deps);

  return [state, reload];
}

export interface Action {
  /** True while a run (or the `after` that follows it) is under way. */
  busy: boolean;
  /** The last run's failure, for views that show it in place (`inline`); null otherwise. */
  error: string | null;
  /** Runs `work`; resolves true when it succeeded. A stable function. */
  run(work: () => Promise<unknown>): Promise<boolean>;
}

/**
 * Runs a view's actions. A failure is shown in the error dialog, or with `inline` kept in `error`
 * (cleared when the next run starts) for the view to show, and written to the log either way.
 * `after` (reading the view's data again) follows every run, failed or not.
 */
export function useAction(options: { after?: () => Promise<unknown>; inline?: boolean } = {}): Action {
  const [running, setRunning] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(options);
  latest.current = options;
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const run = useCallback(async (work: () => Promise<unknown>) => {
    const { after, inline } = latest.current;
    setRunning((n) => n + 1);
    if (inline) setError(null);
    let ok = true;
    try {
      await work();
    } catch (e) {
      ok = false;
      // A failure outlives the view that started it: when the view has gone, the dialog tells.
      if (inline && mounted.current) {
        logShown(e);
        setError(errorText(e));
      } else void errorDialog(e);
    }
    try {
      if (after && mounted.current) await after();
    } finally {
      if (mounted.current) setRunning((n) => n - 1);
    }
    return ok;
  }, []);

  return { busy: running > 0, error, run };
}
