// The Chinese pack: the default language and the complete one. Keys never hold ".".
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

export const zhCN = {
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
