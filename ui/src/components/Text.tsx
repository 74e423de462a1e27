// A user's text inside the interface's words, isolated so that it reorders only itself.
import type { JSX, VNode } from "preact";
import { balancedBidi } from "../format";
import { textParts, type Params, type TextKey } from "../i18n";

type UserTextProps = Omit<JSX.HTMLAttributes<HTMLElement>, "children"> & { text: string };

/**
 * A user's text (a card, asset or model name, a tag, a language code …) in a <bdi>, its own
 * direction controls balanced: right-to-left letters or an override in it reorder only itself,
 * never the interface's words around it (a stray closer in the text would end the <bdi>'s
 * isolation early). The attributes go on the <bdi>.
 */
export function UserText({ text, ...attributes }: UserTextProps) {
  return <bdi {...attributes}>{balancedBidi(text)}</bdi>;
}

/** t() for a sentence shown in the page: each parameter's value stands as a UserText. */
export function tx(key: TextKey, params: Params): VNode {
  return <>{textParts(key, params).map((p, i) => (p.param ? <UserText key={i} text={p.text} /> : p.text))}</>;
}
