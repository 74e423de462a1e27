// An in-page modal dialog: a <dialog> shown with showModal(), titled by its heading, rendered into
// the dialog layer (dialogLayer.ts), where no card stylesheet reaches it. Never the browser's
// alert/confirm/prompt, which WebKitGTK shows as blocking native dialogs. Escape (the dialog's
// "cancel") calls `onCancel`.
import { render, type ComponentChildren } from "preact";
import { useEffect, useId, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { TestId } from "../testIds";
import { dialogLayer } from "./dialogLayer";

export interface ModalProps {
  title: ComponentChildren;
  onCancel: () => void;
  children: ComponentChildren;
  testId?: TestId;
  wide?: boolean;
  /** Announce the dialog's content to assistive technology as an alert. */
  alert?: boolean;
  /** The ids (space-separated) of the elements inside the dialog whose text describes it: read when it opens. */
  describedBy?: string;
  /** Further classes of the <dialog>. */
  class?: string;
}

/**
 * Renders `children` into a slot of its own in the dialog layer, as a separate render root: hooks
 * and events work as anywhere, but useId inside is unique only within the slot, and an error
 * thrown there by a later update of its own does not reach the page's error boundary.
 */
function InLayer({ children }: { children: ComponentChildren }) {
  const [slot] = useState(() => document.createElement("div"));
  useLayoutEffect(() => {
    dialogLayer().append(slot);
    return () => {
      render(null, slot);
      slot.remove();
    };
  }, [slot]);
  useLayoutEffect(() => render(<>{children}</>, slot));
  return null;
}

export function Modal({ title, onCancel, children, testId, wide, alert, describedBy, class: extra }: ModalProps) {
  const ref = useRef<HTMLDialogElement>(null);
  const headingId = useId();
  useEffect(() => {
    const dialog = ref.current!;
    if (!dialog.open) dialog.showModal();
    return () => {
      if (dialog.open) dialog.close();
    };
  }, []);
  return (
    <InLayer>
      <dialog
        ref={ref}
        class={`${wide ? "modal modal-wide" : "modal"}${extra ? ` ${extra}` : ""}`}
        aria-labelledby={headingId}
        aria-describedby={describedBy}
        role={alert ? "alertdialog" : undefined}
        data-testid={testId}
        onCancel={(e) => {
          e.preventDefault();
          onCancel();
        }}
      >
        <h2 id={headingId} class="modal-title">
          {title}
        </h2>
        {children}
      </dialog>
    </InLayer>
  );
}
