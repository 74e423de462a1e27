// What every tab of the creator is given.
import type { RpCard } from "../../records/records.gen";

/** Replaces one key of the open card by `change` of its current value; the card turns dirty. */
export type Edit = <K extends keyof RpCard>(key: K, change: (value: RpCard[K]) => RpCard[K]) => void;

export interface TabProps {
  card: RpCard;
  edit: Edit;
}
