// The page's one keeper (keeper.ts), reaching the play controllers' message boxes and the routes.
import { allDrafts, placeDraft } from "../play/controllers";
import { navigate } from "../routes";
import { Keeper } from "./keeper";

export const keeper = new Keeper({
  drafts: allDrafts,
  placeDraft,
  openCreator: (cardId) => navigate({ name: "create", cardId }),
  now: () => Date.now(),
});
