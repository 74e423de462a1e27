// The token statistics of the game on screen: input, output and total tokens and their cost at
// the playing model's prices (four decimals, no currency: the prices carry no unit). The play
// view's sidebar shows them for the loaded history and the turn in progress.
import { language, t } from "../i18n";
import { chooseModel } from "../play/model";
import type { ChatMessage } from "../records/records.gen";
import { useSettings } from "../stores/settings";
import { useStore } from "../stores/store";
import "../styles/tokens.css";
import { formatCost, tokenCost, tokenTotals, type TokenCounts } from "../tokens/stats";

/**
 * The statistics of `history` and the running turn's counts (`pending`, from its "done" event
 * until the history holds its reply), at the playing model's prices.
 */
export function TokenStats({ history, pending }: { history: readonly ChatMessage[]; pending: TokenCounts | null }) {
  const lang = useStore(language).locale;
  const model = chooseModel(useSettings());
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
