// The program's stylesheet text as a shadow root of the program holds it (the dialog layer, the
// shielded parts of a view). Inside a shadow root three things of a stylesheet would still depend
// on the document around it, which a card's stylesheet can change; the copy cuts each of them
// loose:
// - `:root` matches nothing there: its rules (the custom properties, the font, the colours) go to
//   the layer element instead;
// - `rem` measures the document's root element: it becomes the layer's own `--rem`, which the
//   `:root` rule sets;
// - custom properties inherit into the shadow tree through its host, and `@property` registers a
//   name for the whole document (a registration can turn the program's value invalid): every
//   custom property is renamed with `prefix`, which the caller draws at random per page load.
//   Names that start with `keep` (a card theme's `--chat-` properties, which the play view lets
//   through on purpose) are left as they are.

/** The element of the shadow root that takes the rules written for `:root`. */
export const LAYER_CLASS = "dialog-layer";

export function layerCss(css: string, prefix: string, keep?: string): string {
  return css
    .replace(/(^|[^\w.-])(-?(?:\d+\.?\d*|\.\d+))rem\b/g, "$1calc($2 * var(--rem))")
    .replace(/:root\b/g, `.${LAYER_CLASS}`)
    .replace(/(^|[^\w-])--([A-Za-z_][\w-]*)/g, (all, before: string, name: string) =>
      keep !== undefined && name.startsWith(keep) ? all : `${before}--${prefix}${name}`,
    );
}
