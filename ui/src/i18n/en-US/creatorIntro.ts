import type { Pack } from "../pack";

export const creatorIntro: Pack["creatorIntro"] = {
  html: "Intro page HTML",
  htmlHint: "Shown before a new game. The page starts the game by posting {action: \"startGame\", playerData}.",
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
  blankCss: "The stylesheet is empty: the preview uses the “Default” theme.",
  replaceTitle: "Replace the stylesheet",
  replaceBody: "The current stylesheet is your own. A preset theme replaces it.",
  replace: "Replace",
  preview: "Live preview",
  previewFrame: "Intro page preview",
  previewNote: "“Start game” in the preview starts no game.",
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
