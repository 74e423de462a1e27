import type { Pack } from "../pack";

export const tokens: Pack["tokens"] = {
  title: "Tokens",
  input: "Input",
  output: "Output",
  total: "Total",
  cost: "Cost",
  noModel: "no model chosen",
};
