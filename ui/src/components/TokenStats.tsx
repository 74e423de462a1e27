// The token statistics of the game on screen: input, output and total tokens and their cost at
// the playing model's prices (four decimals, no currency: the prices carry no unit). The play
// view's sidebar shows them for the loaded history and the turn in progress.
import { useRef } from "preact/hooks";
import { language, t } from "../i18n";
import { chooseModel } from "../play/model";
import type { ChatMessage } from "../records/chat";
import { play } from "../stores/play";
import { settings } from "../stores/settings";
import { useStore } from "../stores/store";
import "../styles/tokens.css";
import { formatCost, tokenCost, tokenTotals, UncoveredTurn, type Prices, type TokenCounts } from "../tokens/stats";

export interface TokenStatsProps {
  history: readonly ChatMessage[];
  /** The finished turn's counts until the history reload covers them. */
  pending: TokenCounts | null;
  /** The playing model, or null when none is chosen. */
  model: Prices | null;
}

export function TokenStats({ history, pending, model }: TokenStatsProps) {
  const lang = useStore(language).locale;
  const totals = tokenTotals(history, pending);
  const count = (n: number) => n.toLocaleString(lang);
  return (
    <section class="token-stats" aria-labelledby="token-stats-title" data-testid="token-stats">
      <h2 id="token-stats-title" class="token-stats-title">
        {t("tokens.title")}
      </h2>
      <dl>
        <dt>{t("tokens.input")}</dt>
        <dd data-testid="tokens-input" data-value={totals.inputTokens}>
          {count(totals.inputTokens)}
        </dd>
        <dt>{t("tokens.output")}</dt>
        <dd data-testid="tokens-output" data-value={totals.outputTokens}>
          {count(totals.outputTokens)}
        </dd>
        <dt>{t("tokens.total")}</dt>
        <dd data-testid="tokens-total">{count(totals.inputTokens + totals.outputTokens)}</dd>
        <dt>{t("tokens.cost")}</dt>
        <dd data-testid="tokens-cost">{model ? formatCost(tokenCost(totals, model)) : <span class="muted">{t("tokens.noModel")}</span>}</dd>
      </dl>
    </section>
  );
}

/** The statistics of the game in play, from the play store and the playing model. */
export function PlayTokenStats() {
  const { history, turn } = useStore(play);
  const model = chooseModel(useStore(settings));
  const uncovered = useRef(new UncoveredTurn()).current;
  return <TokenStats history={history} pending={uncovered.counts(turn, history)} model={model} />;
}
