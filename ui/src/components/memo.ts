// memo(render): the component `render`, skipped when its owner re-renders it with props shallowly
// equal to the last ones (the same keys, each value ===). The inner component still re-renders on
// its own state, and on context it reads. Handlers and objects passed down must be stable for the
// skip to happen.
import { Component, createElement, type ComponentType, type FunctionComponent } from "preact";

export function shallowEqual(a: object, b: object): boolean {
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  for (const key in x) if (!(key in y) || x[key] !== y[key]) return false;
  for (const key in y) if (!(key in x)) return false;
  return true;
}

export function memo<P extends object>(render: FunctionComponent<P>): ComponentType<P> {
  class Memo extends Component<P> {
    static override displayName = `Memo(${render.displayName ?? render.name})`;
    override shouldComponentUpdate(next: P): boolean {
      return !shallowEqual(this.props, next);
    }
    override render(props: P) {
      return createElement(render, props);
    }
  }
  return Memo;
}
