// A file picker that looks like a button: a label around a visually hidden <input type="file">,
// answered by the shell's chooser with the `accept` MIME list. The input stays focusable and is
// named by the label's text in the interface's language, given as its own aria-label as well:
// the web engine otherwise names a file input by its own button's words ("Choose File(s)").
import { t } from "../i18n";
import type { TestId } from "../testIds";

export function FileButton({
  label,
  accept,
  multiple,
  onFiles,
  testId,
  disabled,
  primary,
}: {
  label: string;
  accept?: string;
  multiple?: boolean;
  onFiles: (files: File[]) => void;
  testId: TestId;
  disabled?: boolean;
  /** Drawn as the screen's primary button. */
  primary?: boolean;
}) {
  const look = `button${primary ? " button-primary" : ""} file-button${disabled ? " disabled" : ""}`;
  return (
    <label class={look} title={t("common.chooseFile")}>
      <input
        type="file"
        class="visually-hidden"
        accept={accept}
        multiple={multiple}
        disabled={disabled}
        aria-label={label}
        data-testid={testId}
        onChange={(e) => {
          const input = e.currentTarget;
          const files = Array.from(input.files ?? []);
          input.value = "";
          if (files.length) onFiles(files);
        }}
      />
      {label}
    </label>
  );
}
