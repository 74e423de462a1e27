import type { Pack } from "../pack";

export const onboarding: Pack["onboarding"] = {
  title: "Welcome to Velmora",
  what: "Velmora is a workshop for AI role-play cards: design a card in the creator studio — characters, prompts, output modules, memories and a world book — then play it in the chat view with an AI model.",
  local: "Cards, chat histories and settings stay on this computer.",
  model: "Before you play, add an OpenAI-compatible chat model in the settings (base URL, API key and model name).",
  openSettings: "Add a model in the settings",
  start: "Get started",
};
