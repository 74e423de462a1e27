// The root error boundary: a render error is logged once at ERROR with its component stack, and
// the error view replaces the page.
import { Component, type ComponentChildren } from "preact";
import { t } from "../i18n";
import { describeError, logError } from "../log";

interface State {
  error: unknown;
}

export class ErrorBoundary extends Component<{ children: ComponentChildren }, State> {
  override state: State = { error: null };

  override componentDidCatch(error: unknown, info?: { componentStack?: string }): void {
    logError(describeError(error, info?.componentStack || null));
    this.setState({ error: error ?? new Error("unknown error") });
  }

  override render() {
    if (this.state.error === null) return this.props.children;
    return (
      <main class="page page-center" data-testid="error-view">
        <section class="panel" role="alert">
          <h1>{t("common.boundary.title")}</h1>
          <p>{t("common.boundary.body")}</p>
          <p class="muted mono">{describeError(this.state.error).split("\n")[0]}</p>
          <button type="button" class="button button-primary" onClick={() => location.reload()}>
            {t("common.boundary.reload")}
          </button>
        </section>
      </main>
    );
  }
}
