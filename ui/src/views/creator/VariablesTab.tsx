// The card's own template variables: added with trimmed texts, deleted by id.
import { useState } from "preact/hooks";
import { UserText } from "../../components/Text";
import { removeById } from "../../creator/lists";
import { customToken, newVariable } from "../../creator/variables";
import { isolate } from "../../format";
import { t } from "../../i18n";
import { TextField } from "./controls";
import type { TabProps } from "./edit";

export function VariablesTab({ card, edit }: TabProps) {
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [refused, setRefused] = useState(false);
  const variables = card.customVariables ?? [];

  const add = (e: Event) => {
    e.preventDefault();
    const v = newVariable(crypto.randomUUID(), name, description);
    if (!v) {
      setRefused(true);
      return;
    }
    edit("customVariables", (list) => [...(list ?? []), v]);
    setName("");
    setDescription("");
    setRefused(false);
  };

  return (
    <div class="tab-body">
      <p class="muted">{t("creatorWorld.variables.intro")}</p>
      <form class="inline-form" onSubmit={add}>
        <TextField label={t("creatorWorld.variables.name")} value={name} onValue={setName} testId="variable-name" />
        <TextField class="grow" label={t("creatorWorld.variables.description")} value={description} onValue={setDescription} testId="variable-description" />
        <button type="submit" class="button button-primary" data-testid="variable-add">
          {t("creatorWorld.variables.add")}
        </button>
      </form>
      {refused && (
        <p class="error-box" role="alert" data-testid="variable-error">
          {t("creatorWorld.variables.emptyName")}
        </p>
      )}
      {variables.length === 0 ? (
        <p class="empty">{t("creatorWorld.variables.empty")}</p>
      ) : (
        <ul class="column-list item-list" data-testid="variable-list">
          {variables.map((v) => (
            <li key={v.id} class="item-card variable-row" data-testid="variable-item">
              <code class="token">{customToken(v.name)}</code>
              <UserText class="grow" text={v.description || v.name} />
              <button
                type="button"
                class="button button-danger-quiet"
                aria-label={t("creatorWorld.variables.remove", { name: isolate(v.name) })}
                onClick={() => edit("customVariables", (list) => removeById(list ?? [], "id", v.id))}
                data-testid="variable-remove"
              >
                {t("creator.controls.remove")}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
