// A reply's body: its modules as collapsible blocks (all open at first), or plain text when it
// is the narrative alone. Text is split into lines, one element each, so that a growing reply
// changes only its last lines.
import { memo } from "preact/compat";
import { messageModules, plainText } from "../../play/display";
import type { ParsedModule } from "../../play/splitter";

export const Lines = memo(function Lines({ text }: { text: string }) {
  const lines = text.trim().split("\n");
  return (
    <div class="chat-text">
      {lines.map((line, i) => (
        <p key={i} class="chat-line">
          {line}
        </p>
      ))}
    </div>
  );
});

export function ReplyBody({ parsed, sidebar }: { parsed: readonly ParsedModule[]; sidebar: ReadonlySet<string> }) {
  const plain = plainText(parsed);
  if (plain !== null) return <Lines text={plain} />;
  return (
    <>
      {messageModules(parsed, sidebar).map((m, i) => (
        <details key={`${m.moduleId}\u0000${i}`} class="reply-module" open data-testid="reply-module" data-module-id={m.moduleId}>
          <summary class="reply-module-title">{m.title}</summary>
          <Lines text={m.content} />
        </details>
      ))}
    </>
  );
}
