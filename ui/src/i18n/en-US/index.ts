// The English pack. Its type is the Chinese pack's shape, so every key exists here too.
import type { Pack } from "../pack";
import { assets } from "./assets";
import { cards } from "./cards";
import { common } from "./common";
import { onboarding } from "./onboarding";
import { play } from "./play";
import { settings } from "./settings";
import { tokens } from "./tokens";

export const enUS: Pack = { common, cards, onboarding, play, settings, assets, tokens };
