// @vitest-environment jsdom
import { Component, type ComponentChildren } from "preact";
import { describe, expect, it } from "vitest";
import { lazy } from "../../src/components/lazy";
import { deferred } from "../support/fakeBridge";
import { mount, settle, unmount } from "../support/dom";

function Greeting({ name }: { name: string }) {
  return <p>hello {name}</p>;
}
const Waiting = () => <p aria-busy="true">…</p>;

class Boundary extends Component<{ children: ComponentChildren }, { error: unknown }> {
  override state = { error: null as unknown };
  override componentDidCatch(error: unknown) {
    this.setState({ error });
  }
  override render() {
    return this.state.error ? <p>caught {String(this.state.error)}</p> : this.props.children;
  }
}

describe("lazy", () => {
  it("shows the fallback until the load resolves; later mounts render at once and load nothing", async () => {
    const chunk = deferred<typeof Greeting>();
    let loads = 0;
    const Lazy = lazy(() => (loads++, chunk.promise), Waiting);
    const first = await mount(<Lazy name="ann" />);
    expect(first.innerHTML).toBe('<p aria-busy="true">…</p>');
    chunk.resolve(Greeting);
    await settle();
    expect(first.textContent).toBe("hello ann");
    const second = await mount(<Lazy name="bob" />);
    expect(second.textContent).toBe("hello bob");
    expect(loads).toBe(1);
    await unmount(first);
    await unmount(second);
  });

  it("throws a failed load to the error boundary, for this mount and later ones, without loading again", async () => {
    const chunk = deferred<typeof Greeting>();
    let loads = 0;
    const Lazy = lazy(() => (loads++, chunk.promise), Waiting);
    const first = await mount(
      <Boundary>
        <Lazy name="ann" />
      </Boundary>,
    );
    chunk.reject(new Error("chunk missing"));
    await settle();
    expect(first.textContent).toBe("caught Error: chunk missing");
    const second = await mount(
      <Boundary>
        <Lazy name="bob" />
      </Boundary>,
    );
    expect(second.textContent).toBe("caught Error: chunk missing");
    expect(loads).toBe(1);
    await unmount(first);
    await unmount(second);
  });
});
