// The player fields: appended, edited and removed by `fieldId`.
import { fieldTypeOptions, FIELD_TYPES, newField } from "../../creator/fields";
import { isOneOf, removeById, updateById } from "../../creator/lists";
import { t } from "../../i18n";
import type { PlayerCustomField } from "../../records/records.gen";
import { AddBar, SelectField, Switch, TextField } from "./controls";
import type { TabProps } from "./edit";

const typeLabel = (type: string) => (isOneOf(FIELD_TYPES, type) ? t(`creatorCast.fields.types.${type}`) : type);

export function FieldsTab({ card, edit }: TabProps) {
  const fields = card.playerCustomFields;
  const update = (id: string, change: Partial<PlayerCustomField>) =>
    edit("playerCustomFields", (list) => updateById(list, "fieldId", id, (f) => ({ ...f, ...change })));
  return (
    <div class="tab-body">
      <AddBar
        label={t("creatorCast.fields.add")}
        onAdd={() => edit("playerCustomFields", (list) => [...list, newField(crypto.randomUUID())])}
        testId="field-add"
      />
      {fields.length === 0 ? (
        <p class="empty">{t("creatorCast.fields.empty")}</p>
      ) : (
        <ul class="column-list item-list" data-testid="field-list">
          {fields.map((f, i) => (
            <li key={f.fieldId} class="item-card field-row" data-testid="field-item" aria-label={t("creatorCast.fields.item", { n: i + 1 })}>
              <TextField label={t("creatorCast.fields.name")} value={f.fieldName} onValue={(v) => update(f.fieldId, { fieldName: v })} testId="field-name" />
              <SelectField
                label={t("creatorCast.fields.type")}
                value={f.fieldType}
                options={fieldTypeOptions(f.fieldType).map((type) => ({ value: type, label: typeLabel(type) }))}
                onValue={(v) => update(f.fieldId, { fieldType: v })}
                testId="field-type"
              />
              <TextField
                label={t("creatorCast.fields.defaultValue")}
                value={f.defaultValue}
                onValue={(v) => update(f.fieldId, { defaultValue: v })}
                testId="field-default"
              />
              <div class="row-end">
                <Switch
                  label={t("creatorCast.fields.required")}
                  checked={f.required}
                  onChange={(v) => update(f.fieldId, { required: v })}
                  testId="field-required"
                />
                <button
                  type="button"
                  class="button button-danger-quiet"
                  onClick={() => edit("playerCustomFields", (list) => removeById(list, "fieldId", f.fieldId))}
                  data-testid="field-remove"
                >
                  {t("creatorCast.fields.remove")}
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
