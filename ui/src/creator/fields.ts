// Player fields: appended, then edited and removed by `fieldId`.
import type { PlayerCustomField } from "../records/records.gen";
import { choicesWith } from "./lists";

export const FIELD_TYPES = ["text", "number", "textarea"] as const;

export function newField(fieldId: string): PlayerCustomField {
  return { fieldId, fieldName: "", fieldType: "text", defaultValue: "", required: false };
}

/** The types offered for a field: the three known ones, and its own type when it is another. */
export function fieldTypeOptions(current: string): string[] {
  return choicesWith(FIELD_TYPES, current);
}
