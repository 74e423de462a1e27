// The characters: a list to select from (by `characterId`), and the selected one's editor.
import { useState } from "preact/hooks";
import { confirmDialog } from "../../components/dialogs";
import { tx, UserText } from "../../components/Text";
import { newCharacter, removeCharacter } from "../../creator/characters";
import { moveItem, updateById } from "../../creator/lists";
import { shownName } from "../../format";
import { t } from "../../i18n";
import type { Character } from "../../records/records.gen";
import { CharacterPictures } from "./CharacterPictures";
import { TextArea, TextField } from "./controls";
import type { TabProps } from "./edit";

export function CharactersTab({ card, edit }: TabProps) {
  const [selectedId, setSelectedId] = useState<string | null>(card.characters[0]?.characterId ?? null);
  const characters = card.characters;
  const selected = characters.find((c) => c.characterId === selectedId) ?? null;

  const add = () => {
    const c = newCharacter(crypto.randomUUID(), t("creatorCast.characters.newName"));
    edit("characters", (list) => [...list, c]);
    setSelectedId(c.characterId);
  };
  const update = (id: string, change: (c: Character) => Character) => edit("characters", (list) => updateById(list, "characterId", id, change));
  const remove = async (c: Character) => {
    const ok = await confirmDialog({
      title: t("creatorCast.characters.remove"),
      message: tx("creatorCast.characters.removeBody", { name: shownName(c.name) }),
      confirmLabel: t("common.delete"),
      danger: true,
      testId: "delete-character-dialog",
    });
    if (!ok) return;
    const id = c.characterId;
    const after = removeCharacter(characters, id, selectedId);
    edit("characters", (list) => removeCharacter(list, id, selectedId).characters);
    setSelectedId(after.selectedId);
  };
  const move = (from: number, to: number) => edit("characters", (list) => moveItem(list, from, to));

  return (
    <div class="tab-body split">
      <nav class="side-list" aria-label={t("creatorCast.characters.list")}>
        <button type="button" class="button button-primary" onClick={add} data-testid="character-add">
          {t("creatorCast.characters.add")}
        </button>
        {characters.length === 0 ? (
          <p class="empty">{t("creatorCast.characters.empty")}</p>
        ) : (
          <ul class="column-list select-list" data-testid="character-list">
            {characters.map((c, i) => (
              <li key={c.characterId}>
                <button
                  type="button"
                  class="select-item"
                  aria-current={c.characterId === selectedId ? "true" : undefined}
                  onClick={() => setSelectedId(c.characterId)}
                  data-testid="character-item"
                >
                  <UserText text={shownName(c.name)} />
                  {i === 0 && <span class="tag small">{t("creatorCast.characters.first")}</span>}
                </button>
              </li>
            ))}
          </ul>
        )}
        <p class="muted small">{t("creatorCast.characters.firstHint")}</p>
      </nav>
      {selected && (
        <CharacterEditor
          key={selected.characterId}
          character={selected}
          index={characters.indexOf(selected)}
          count={characters.length}
          cardId={card.cardId}
          onChange={(change) => update(selected.characterId, change)}
          onRemove={() => void remove(selected)}
          onMove={move}
        />
      )}
    </div>
  );
}

function CharacterEditor({
  character: c,
  index,
  count,
  cardId,
  onChange,
  onRemove,
  onMove,
}: {
  character: Character;
  index: number;
  count: number;
  cardId: string;
  onChange: (change: (c: Character) => Character) => void;
  onRemove: () => void;
  onMove: (from: number, to: number) => void;
}) {
  const set = (key: "name" | "personality" | "appearance" | "initialRelationship") => (v: string) => onChange((x) => ({ ...x, [key]: v }));
  return (
    <div class="editor-panel" data-testid="character-editor">
      <div class="toolbar">
        <button type="button" class="button" disabled={index === 0} onClick={() => onMove(index, index - 1)} data-testid="character-up">
          {t("creatorCast.characters.moveUp")}
        </button>
        <button type="button" class="button" disabled={index === count - 1} onClick={() => onMove(index, index + 1)} data-testid="character-down">
          {t("creatorCast.characters.moveDown")}
        </button>
        <button type="button" class="button button-danger-quiet" onClick={onRemove} data-testid="character-remove">
          {t("creatorCast.characters.remove")}
        </button>
      </div>
      <TextField label={t("creatorCast.characters.name")} value={c.name} onValue={set("name")} testId="character-name" />
      <TextArea label={t("creatorCast.characters.personality")} value={c.personality} onValue={set("personality")} testId="character-personality" />
      <TextArea label={t("creatorCast.characters.appearance")} value={c.appearance} onValue={set("appearance")} testId="character-appearance" />
      <TextField
        label={t("creatorCast.characters.relationship")}
        value={c.initialRelationship}
        onValue={set("initialRelationship")}
        testId="character-relationship"
      />
      <CharacterPictures character={c} cardId={cardId} onChange={onChange} />
    </div>
  );
}
