// An in-page modal dialog: a <dialog> shown with showModal(), titled by its heading. Never the
// browser's alert/confirm/prompt, which WebKitGTK shows as blocking native dialogs. Escape (the
// dialog's "cancel") calls `onCancel`.
import type { ComponentChildren } from "preact";
import { useEffect, useId, useRef } from "preact/hooks";

export interface ModalProps {
  title: string;
  onCancel: () => void;
  children: ComponentChildren;
  testId?: string;
  wide?: boolean;
  /** Announce the dialog's content to assistive technology as an alert. */
  alert?: boolean;
  /** Further classes of the <dialog>. */
  class?: string;
}

export function Modal({ title, onCancel, children, testId, wide, alert, class: extra }: ModalProps) {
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
    <dialog
      ref={ref}
      class={`${wide ? "modal modal-wide" : "modal"}${extra ? ` ${extra}` : ""}`}
      aria-labelledby={headingId}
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
  );
}
