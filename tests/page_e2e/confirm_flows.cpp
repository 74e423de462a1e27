// Confirmations before something is deleted: each opens with the focus on the safe choice, so a
// person's Enter (a real key) deletes nothing; the creator asks before it drops a character or a
// world-book entry.
#include <string>

#include "page_steps.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

// A person presses Enter in the confirmation `dialog_id`: the dialog closes and `still` (a step
// that waits for that) shows that nothing was deleted.
void enter_keeps(Suite& s, const std::string& dialog_id, const std::string& still, const json& expected) {
  real_key(s.h, "Enter in " + dialog_id, "Return");
  s.expect_page("Enter in " + dialog_id + " deleted nothing", step(still), expected);
}

}  // namespace

VELMORA_PAGE_FLOWS(confirm) {
  s.flow("welcome", [&s] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });

  s.flow("card", [&s] {
    s.expect_page("deleting a card starts on Cancel", step("confirm.cardDelete"), "dialog-cancel");
    s.h.screenshot("confirm-card-delete");
    enter_keeps(s, "delete-card-dialog", "confirm.cardsKept", json{"灯塔"});
  });

  s.flow("model", [&s] {
    s.expect_page("deleting a model starts on Cancel", step("confirm.modelDelete"), "dialog-cancel");
    enter_keeps(s, "delete-model-dialog", "confirm.modelsKept", json{1, 1});
  });

  s.flow("save", [&s] {
    s.expect_page("deleting a save starts on Cancel", step("confirm.saveDelete"), "dialog-cancel");
    enter_keeps(s, "delete-save-dialog", "confirm.savesKept", json{1, 1});
  });

  s.flow("creator", [&s] {
    s.expect_page("deleting a character asks first, starting on Cancel", step("confirm.characterDelete"),
                  "dialog-cancel");
    s.h.screenshot("confirm-character-delete");
    enter_keeps(s, "delete-character-dialog", "confirm.charactersKept", json{"林当前角色"});
    s.expect_page("deleting a world-book entry asks first, starting on Cancel", step("confirm.entryDelete"),
                  "dialog-cancel");
    enter_keeps(s, "delete-entry-dialog", "confirm.entriesKept", 1);
    s.expect_page("confirmed, the entry goes", step("confirm.entryConfirmed"), true);
  });
}

}  // namespace velmora::e2e
