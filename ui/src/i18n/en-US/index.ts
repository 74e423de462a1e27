// The English pack. Its type is the Chinese pack's shape, so every key exists here too.
import type { Pack } from "../pack";
import { cards } from "./cards";
import { common } from "./common";
import { creator } from "./creator";
import { creatorCast } from "./creatorCast";
import { creatorIntro } from "./creatorIntro";
import { creatorPrompt } from "./creatorPrompt";
import { creatorReview } from "./creatorReview";
import { creatorWorld } from "./creatorWorld";
import { onboarding } from "./onboarding";
import { play } from "./play";

export const enUS: Pack = { common, cards, onboarding, play, creator, creatorCast, creatorPrompt, creatorWorld, creatorIntro, creatorReview };
