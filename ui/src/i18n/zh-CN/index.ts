// The Chinese pack: the default language and the complete one. Keys never hold ".".
import { assets } from "./assets";
import { cards } from "./cards";
import { common } from "./common";
import { onboarding } from "./onboarding";
import { play } from "./play";
import { settings } from "./settings";
import { tokens } from "./tokens";

export const zhCN = { common, cards, onboarding, play, settings, assets, tokens };
