// The Chinese pack: the default language and the complete one. Keys never hold ".".
import { cards } from "./cards";
import { common } from "./common";
import { onboarding } from "./onboarding";
import { play } from "./play";

export const zhCN = { common, cards, onboarding, play };
