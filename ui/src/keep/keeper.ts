// What the page keeps with the shell, so that the page the shell loads again after this one froze,
// crashed or passed its memory limit gets it back: every card's unsent message box text, and the
// creator's unsaved card (one card). The shell asks a few times a second for what changed since
// the versions it holds (`take`) and hands everything back to the next page (`restore`).
//
// The creator's card goes to the shell once the author has paused typing for CARD_QUIET_MS (a
// card with pictures is megabytes of text), or at once when `keptWithShell` waits for it.
import type { RpCard } from "../records/records.gen";
import { serializeCard } from "../creator/serialize";
import { creatorText, draftsText, parseCreatorCopy, parseDrafts, type CreatorCopy } from "./texts";

export const CARD_QUIET_MS = 1000;
/** How long `keptWithShell` waits for a shell that does not ask. */
export const KEEP_WAIT_MS = 2000;

export type SlotName = "drafts" | "creator";
/** A slot's new version and its text; text null: nothing is kept there any more. */
export interface TakenSlot {
  version: string;
  text: string | null;
}
export type Taken = Partial<Record<SlotName, TakenSlot>>;

/** What the keeper reaches in the rest of the page. */
export interface KeeperHost {
  /** Every card's message box text. */
  drafts(): Iterable<readonly [string, string]>;
  /** Gives a recovered text back to its card's message box. */
  placeDraft(cardId: string, text: string): void;
  /** A recovered unsaved card: the creator should open it. */
  openCreator(cardId: string): void;
  now(): number;
}

interface KeptCard {
  cardId: string;
  card: RpCard;
  version: string;
  editedAt: number;
  /** Came back from the shell and was not opened yet. */
  recovered: boolean;
}

function versionsOf(known: unknown): Record<SlotName, string> {
  const o = typeof known === "object" && known !== null ? (known as Record<string, unknown>) : {};
  const text = (v: unknown) => (typeof v === "string" ? v : "");
  return { drafts: text(o["drafts"]), creator: text(o["creator"]) };
}

export class Keeper {
  readonly #boot = `${Date.now().toString(36)}${Math.random().toString(36).slice(2, 10)}`;
  #n = 0;
  #draftsText: string | null = null;
  #draftsVersion = "";
  #card: KeptCard | null = null;
  /** The creator version the shell holds, as far as the page knows. */
  #shellCard = "";
  #waiters: (() => void)[] = [];
  #hurry = false;

  constructor(private readonly host: KeeperHost) {}

  #version(): string {
    return `${this.#boot}.${++this.#n}`;
  }

  // The creator ------------------------------------------------------------------------------

  /** The creator's card of `cardId` has unsaved edits (called with every edit; cheap). */
  keepCard(cardId: string, card: RpCard): void {
    if (this.#card?.cardId === cardId && this.#card.card === card) return;
    this.#card = { cardId, card, version: this.#version(), editedAt: this.host.now(), recovered: false };
  }

  /** The creator's card of `cardId` was saved, or its edits discarded. */
  dropCard(cardId: string): void {
    if (this.#card?.cardId !== cardId) return;
    this.#card = null;
    this.#settle();
  }

  /** The recovered unsaved card of `cardId`, once: the creator opening it takes it. */
  recoveredCard(cardId: string): RpCard | null {
    const kept = this.#card;
    if (!kept || kept.cardId !== cardId || !kept.recovered) return null;
    kept.recovered = false;
    return kept.card;
  }

  /**
   * Resolves once the shell holds the creator's card as it stands (at once when there is none),
   * or after KEEP_WAIT_MS when the shell does not ask.
   */
  keptWithShell(): Promise<void> {
    if (this.#settled()) return Promise.resolve();
    this.#hurry = true;
    return new Promise((resolve) => {
      const timer = setTimeout(done, KEEP_WAIT_MS);
      function done() {
        clearTimeout(timer);
        resolve();
      }
      this.#waiters.push(done);
    });
  }

  #settled(): boolean {
    return this.#card === null || this.#card.version === this.#shellCard;
  }

  #settle(): void {
    if (!this.#settled()) return;
    this.#hurry = false;
    const waiters = this.#waiters;
    this.#waiters = [];
    for (const w of waiters) w();
  }

  // The shell --------------------------------------------------------------------------------

  /** The slots whose version differs from the shell's (`known`: slot name to version); null: none. */
  take(known: unknown): Taken | null {
    const shell = versionsOf(known);
    const out: Taken = {};
    const drafts = draftsText(this.host.drafts());
    if (drafts !== this.#draftsText) {
      this.#draftsText = drafts;
      this.#draftsVersion = drafts === null ? "" : this.#version();
    }
    if (shell.drafts !== this.#draftsVersion) out.drafts = { version: this.#draftsVersion, text: this.#draftsText };

    const kept = this.#card;
    this.#shellCard = shell.creator;
    if (!kept) {
      if (shell.creator !== "") out.creator = { version: "", text: null };
    } else if (shell.creator !== kept.version && (this.#hurry || this.host.now() - kept.editedAt >= CARD_QUIET_MS)) {
      out.creator = { version: kept.version, text: creatorText(kept.cardId, serializeCard(kept.card)) };
      this.#shellCard = kept.version;
    }
    this.#settle();
    return out.drafts || out.creator ? out : null;
  }

  /** What the shell kept for the page before this one: drafts go back to their cards, a card to the creator. */
  restore(slots: unknown): boolean {
    const o = typeof slots === "object" && slots !== null ? (slots as Record<string, unknown>) : {};
    const drafts = o["drafts"];
    if (typeof drafts === "string" && drafts !== "") for (const [cardId, text] of parseDrafts(drafts)) this.host.placeDraft(cardId, text);
    const creator = o["creator"];
    const copy: CreatorCopy | null = typeof creator === "string" && creator !== "" ? parseCreatorCopy(creator) : null;
    if (copy && this.#card === null) {
      this.#card = { ...copy, version: this.#version(), editedAt: 0, recovered: true };
      this.host.openCreator(copy.cardId);
    }
    return true;
  }
}
