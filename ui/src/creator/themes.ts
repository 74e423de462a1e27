// The five preset chat themes, starting points for a card's `customCss`. Each sets the ten chat
// properties on :root and styles the seven chat classes. The texts are byte-stable: a card whose
// `customCss` is a preset's text (ends trimmed) shows as that preset, so changing a text here
// turns every saved card that used it into the author's own stylesheet.

export const THEME_IDS = ["default", "retro", "cyberpunk", "warm", "ink"] as const;
export type ThemeId = (typeof THEME_IDS)[number];

interface Palette {
  bg: string;
  surface: string;
  bubbleUser: string;
  bubbleAi: string;
  text: string;
  textSecondary: string;
  accent: string;
  border: string;
  radius: string;
  font: string;
  /** Text on the user's bubble and on the send button. */
  onAccent: string;
  /** Extra declarations of the bubbles, the header and the send button. */
  bubble: string;
  header: string;
  button: string;
}

function theme(p: Palette): string {
  return `:root {
  --chat-bg: ${p.bg};
  --chat-surface: ${p.surface};
  --chat-bubble-user: ${p.bubbleUser};
  --chat-bubble-ai: ${p.bubbleAi};
  --chat-text: ${p.text};
  --chat-text-secondary: ${p.textSecondary};
  --chat-accent: ${p.accent};
  --chat-border: ${p.border};
  --chat-radius: ${p.radius};
  --chat-font: ${p.font};
}

.chat-container {
  background: var(--chat-bg);
  color: var(--chat-text);
  font-family: var(--chat-font);
}

.chat-header {
  background: var(--chat-surface);
  color: var(--chat-text);
  border-bottom: 1px solid var(--chat-border);
  padding: 12px 16px;
  font-weight: 600;${p.header}
}

.chat-bubble-user {
  background: var(--chat-bubble-user);
  color: ${p.onAccent};
  border-radius: var(--chat-radius);
  padding: 10px 14px;${p.bubble}
}

.chat-bubble-ai {
  background: var(--chat-bubble-ai);
  color: var(--chat-text);
  border: 1px solid var(--chat-border);
  border-radius: var(--chat-radius);
  padding: 10px 14px;${p.bubble}
}

.chat-input-area {
  background: var(--chat-surface);
  border-top: 1px solid var(--chat-border);
  padding: 12px 16px;
  display: flex;
  gap: 8px;
}

.chat-input {
  flex: 1;
  background: var(--chat-bg);
  color: var(--chat-text);
  border: 1px solid var(--chat-border);
  border-radius: var(--chat-radius);
  padding: 8px 12px;
  font-family: var(--chat-font);
}

.chat-input::placeholder {
  color: var(--chat-text-secondary);
}

.chat-send-btn {
  background: var(--chat-accent);
  color: ${p.onAccent};
  border: none;
  border-radius: var(--chat-radius);
  padding: 8px 18px;
  font-family: var(--chat-font);
  cursor: pointer;${p.button}
}
`;
}

const SANS = `system-ui, "Noto Sans CJK SC", "Microsoft YaHei", sans-serif`;

export const THEMES: Readonly<Record<ThemeId, string>> = {
  default: theme({
    bg: "#f6f4ef",
    surface: "#ffffff",
    bubbleUser: "#8a4fd8",
    bubbleAi: "#ffffff",
    text: "#1f2328",
    textSecondary: "#5b6068",
    accent: "#8a4fd8",
    border: "#ddd8ce",
    radius: "14px",
    font: SANS,
    onAccent: "#ffffff",
    bubble: "",
    header: "",
    button: "",
  }),
  retro: theme({
    bg: "#efe3c8",
    surface: "#f7eed9",
    bubbleUser: "#3f5e4a",
    bubbleAi: "#fbf5e6",
    text: "#3b2f22",
    textSecondary: "#7a6a55",
    accent: "#b5532e",
    border: "#3b2f22",
    radius: "4px",
    font: `"Courier New", "Noto Serif CJK SC", "SimSun", monospace`,
    onAccent: "#fbf5e6",
    bubble: "\n  box-shadow: 3px 3px 0 var(--chat-border);",
    header: "\n  letter-spacing: 0.08em;\n  text-transform: uppercase;",
    button: "\n  box-shadow: 2px 2px 0 var(--chat-border);",
  }),
  cyberpunk: theme({
    bg: "#0b0d17",
    surface: "#141827",
    bubbleUser: "#ff2e88",
    bubbleAi: "#101a2e",
    text: "#e8f7ff",
    textSecondary: "#7f8db3",
    accent: "#00e5ff",
    border: "#1f6f8b",
    radius: "2px",
    font: `"Share Tech Mono", "Noto Sans Mono CJK SC", ui-monospace, monospace`,
    onAccent: "#0b0d17",
    bubble: "\n  box-shadow: 0 0 10px rgb(0 229 255 / 25%);",
    header: "\n  color: var(--chat-accent);\n  text-shadow: 0 0 8px var(--chat-accent);",
    button: "\n  box-shadow: 0 0 12px var(--chat-accent);",
  }),
  warm: theme({
    bg: "#fff4e8",
    surface: "#fffaf3",
    bubbleUser: "#e07a5f",
    bubbleAi: "#fffdf9",
    text: "#4a3328",
    textSecondary: "#8c6d5e",
    accent: "#e07a5f",
    border: "#f1d9c4",
    radius: "20px",
    font: SANS,
    onAccent: "#ffffff",
    bubble: "\n  box-shadow: 0 2px 6px rgb(224 122 95 / 15%);",
    header: "",
    button: "",
  }),
  ink: theme({
    bg: "#f3f1ea",
    surface: "#faf9f5",
    bubbleUser: "#2b2b2b",
    bubbleAi: "#fbfaf6",
    text: "#222222",
    textSecondary: "#6f6a60",
    accent: "#8c2f24",
    border: "#bdb6a8",
    radius: "0",
    font: `"Noto Serif CJK SC", "Source Han Serif SC", "SimSun", serif`,
    onAccent: "#f3f1ea",
    bubble: "\n  border-left: 3px solid var(--chat-accent);",
    header: "\n  letter-spacing: 0.2em;\n  font-weight: 400;",
    button: "",
  }),
};

/** The preset whose text `css` is (ends trimmed), or "custom". */
export function detectTheme(css: string): ThemeId | "custom" {
  const trimmed = css.trim();
  return THEME_IDS.find((id) => THEMES[id].trim() === trimmed) ?? "custom";
}
