// The English pack. Its type is the Chinese pack's shape, so every key exists here too.
import type { Pack } from "../pack";
import { assets } from "./assets";
import { cards } from "./cards";
import { common } from "./common";
import { creator } from "./creator";
import { creatorCast } from "./creatorCast";
import { creatorIntro } from "./creatorIntro";
import { creatorPrompt } from "./creatorPrompt";
import { creatorReview } from "./creatorReview";
import { creatorWorld } from "./creatorWorld";
import { failures } from "./failures";
import { onboarding } from "./onboarding";
import { play } from "./play";
import { settings } from "./settings";
import { tokens } from "./tokens";

export const enUS: Pack = {
  common,
  cards,
  onboarding,
  play,
  creator,
  creatorCast,
  creatorPrompt,
  creatorWorld,
  creatorIntro,
  creatorReview,
  settings,
  assets,
  tokens,
  failures,
};
