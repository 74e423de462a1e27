// A reply's body: its modules as collapsible blocks (all open at first), or plain text when it
// is the narrative alone. Text is split into lines, one element each, in groups (one element
// each) that are drawn again only when their own text changes: a growing reply touches its last
// group alone, and splits only the text after its last complete group.
import { useRef } from "preact/hooks";
import { memo } from "../../components/memo";
import { lineGroups, messageModules, plainText, type LineGroups } from "../../play/display";
import type { ParsedModule } from "../../play/splitter";

const LineGroup = memo(function LineGroup({ text }: { text: string }) {
  return (
    <div class="chat-line-group">
      {text.split("\n").map((line, i) => (
        <p key={i} class="chat-line">
          {line}
        </p>
      ))}
    </div>
  );
});

export const Lines = memo(function Lines({ text }: { text: string }) {
  const last = useRef<LineGroups | null>(null);
  const { groups } = (last.current = lineGroups(text.trim(), last.current));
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
