// A failure shown in place and announced: a heading of ours, then what went wrong (the back
// end's text as it is) and any way out.
import type { ComponentChildren } from "preact";
import type { TestId } from "../testIds";

export function ErrorBox({ title, testId, children }: { title: ComponentChildren; testId: TestId; children: ComponentChildren }) {
  return (
    <div class="error-box" role="alert" data-testid={testId}>
      <strong>{title}</strong>
      {children}
    </div>
  );
}
