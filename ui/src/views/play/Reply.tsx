// A reply's body: its modules as collapsible blocks (all open at first), or plain text when it
// is the narrative alone. Text is split into lines, one element each, in groups that are drawn
// again only when their own text changes: a growing reply touches its last group alone.
import { memo } from "../../components/memo";
import { messageModules, plainText } from "../../play/display";
import type { ParsedModule } from "../../play/splitter";

const GROUP = 40;

const LineGroup = memo(function LineGroup({ text }: { text: string }) {
  return (
    <>
      {text.split("\n").map((line, i) => (
        <p key={i} class="chat-line">
          {line}
        </p>
      ))}
    </>
  );
});

export const Lines = memo(function Lines({ text }: { text: string }) {
  const lines = text.trim().split("\n");
  const groups: string[] = [];
  for (let i = 0; i < lines.length; i += GROUP) groups.push(lines.slice(i, i + GROUP).join("\n"));
  return (
    <div class="chat-text">
      {groups.map((g, i) => (
        <LineGroup key={i} text={g} />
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
