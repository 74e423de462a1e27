import type { Pack } from "../pack";

export const creatorIntro: Pack["creatorIntro"] = {
  html: "Intro page HTML",
  htmlHint: 'Shown before a new game. The page starts the game by posting {action: "startGame", playerData}.',
  playerData: "The keys of playerData must be the names of this card's player fields: {names}. A key that names no field reaches the model with nothing.",
  playerDataNoFields:
    'This card has no player fields, so the playerData the intro page sends reaches no prompt. Add fields on the "Player fields" tab first, and use their names as the keys of playerData.',
  quoted: '"{name}"',
  css: "Stylesheet (CSS)",
  js: "Script (JavaScript)",
  appendPicture: "Insert asset picture",
  theme: "Chat theme",
  themes: {
    default: "Default",
    retro: "Retro",
    cyberpunk: "Cyberpunk",
    warm: "Warm",
    ink: "Ink",
    custom: "Own stylesheet",
  },
  blankCss: 'The stylesheet is empty: the preview uses the "Default" theme.',
  replaceTitle: "Replace the stylesheet",
  replaceBody: "The current stylesheet is your own. A preset theme replaces it.",
  replace: "Replace",
  preview: "Live preview",
  previewFrame: "Intro page preview",
  previewNote: '"Start game" in the preview starts no game.',
  previewPaused:
    "The page has just recovered from a freeze or crash, so the card script in the preview is paused. You can fix or remove the script and save before running the preview.",
  previewRun: "Run preview",
  sample: {
    title: "Chat preview",
    character: "Character",
    ai1: "The fog has not lifted. You came at last; I have waited here a long time.",
    user: "I was held up on the way. Where do we begin?",
    ai2: "Sit down first. The story begins with the lighthouse that went dark.",
    placeholder: "Type your action…",
    send: "Send",
  },
};
