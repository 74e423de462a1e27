// Characters and their pictures. Characters are selected, updated and removed by `characterId`;
// `characters[0]` is the current character of play. A picture is an image text: a data URL, or
// bare Base64 when it was picked from the card's asset library.
import type { Character } from "../records/records.gen";
import { removeById } from "./lists";

/** A new character: exactly the six keys a created character carries. */
export function newCharacter(characterId: string, name: string): Character {
  return { characterId, name, personality: "", appearance: "", initialRelationship: "", avatar: "" };
}

/**
 * The list without the character, and the selection after it: the first remaining character
 * when the selected one was removed, else the selection as it was.
 */
export function removeCharacter(
  characters: readonly Character[],
  characterId: string,
  selectedId: string | null,
): { characters: Character[]; selectedId: string | null } {
  const rest = removeById(characters, "characterId", characterId);
  const selectedGone = !rest.some((c) => c.characterId === selectedId);
  return { characters: rest, selectedId: selectedGone ? (rest[0]?.characterId ?? null) : selectedId };
}

export function addMultiAngle(c: Character, pictures: readonly string[]): Character {
  return { ...c, multiAnglePortraits: [...(c.multiAnglePortraits ?? []), ...pictures] };
}

export function removeMultiAngle(c: Character, index: number): Character {
  return { ...c, multiAnglePortraits: (c.multiAnglePortraits ?? []).filter((_, i) => i !== index) };
}

/** The size of the avatar cut: a square PNG of this many pixels, clipped to its circle. */
export const AVATAR_SIZE = 200;

/** The largest centred square of a picture: its top-left corner and side, in source pixels. */
export function centredSquare(width: number, height: number): { x: number; y: number; side: number } {
  const side = Math.min(width, height);
  return { x: (width - side) / 2, y: (height - side) / 2, side };
}
