// Nothing typed is lost: the window's close button with unsaved edits in the creator, a close
// while a reply streams (a restart pair), and the page loaded again after a freeze or a crash of
// its web process, with a draft in one card's message box and unsaved edits of another card.
#include <signal.h>

#include <string>

#include "page_steps.h"
#include "provider_replies.h"
#include "shell/page_recovery.h"
#include "web_processes.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;
using testing::ScriptedResponse;
using testing::Step;
using Choice = shell::gtk::RecoveryPrompts::Choice;

// A reply that streams "雨还在下" and then a "。" every 100 ms for a minute.
ScriptedResponse trickling_reply() {
  ScriptedResponse r;
  r.headers = {{"Content-Type", "text/event-stream"}};
  r.steps = {Step::write(sse("雨还在下"))};
  for (int i = 0; i < 600; ++i) {
    r.steps.push_back(Step::pause_for(std::chrono::milliseconds(100)));
    r.steps.push_back(Step::write(sse("。")));
  }
  r.steps.push_back(Step::write("data: [DONE]\n\n"));
  return r;
}

// Waits until the shell holds, in slot `slot`, a text that contains `part`.
void expect_kept(Suite& s, const std::string& name, const std::string& slot, const std::string& part) {
  s.h.wait_until(name, [&s, slot, part] {
    const auto* kept = s.shell.kept();
    return kept && kept->text(slot).find(part) != std::string_view::npos;
  });
}

void expect_window_shown(Suite& s, const std::string& name) {
  s.h.add([&s, name](Harness::Next next) {
    s.h.expect(name, gtk_widget_get_visible(GTK_WIDGET(s.shell.window())));
    next();
  });
}

// The close question as a person sees it: title, buttons in order, the focused one.
json question(const std::string& title, const json& buttons) { return json{title, buttons, "dialog-cancel"}; }

// A draft in card 甲, unsaved edits of card 乙, both held by the shell.
void draft_and_edits(Suite& s) {
  s.do_page("a draft in card 甲's message box", step("keep.draftIn", {{"name", "甲"}, {"text", "还没发出的话"}}));
  expect_kept(s, "the shell keeps the draft", "drafts", "还没发出的话");
  s.do_page("unsaved edits of card 乙 in the creator",
            step("keep.creatorWithEdit", {{"name", "乙"}, {"edit", "乙（未保存）"}}));
  expect_kept(s, "the shell keeps the unsaved card", "creator", "乙（未保存）");
}

// Waits until the page is loaded again at the recovered address.
void expect_reloaded(Suite& s, const std::string& name) {
  s.h.wait_until(name, [&s] {
    const char* uri = webkit_web_view_get_uri(s.shell.view());
    return uri && std::string(uri).starts_with(shell::kRecoveredPageUrl) && !webkit_web_view_is_loading(s.shell.view());
  });
}

// After the reload: the creator shows 乙's edits with the notice; discarding them brings the saved
// card; 甲's message box has the draft.
void expect_given_back(Suite& s, const std::string& name, const std::string& script_part, const std::string& notice) {
  s.expect_page(name + ": the creator opens the recovered edits with a notice, its script waiting",
                step("keep.recoveredCreator", {{"name", "乙"}}),
                json{true, "乙（未保存）", notice, "true", !script_part.empty()});
  s.h.screenshot("keep-" + name + "-recovered");
  if (!script_part.empty()) expect_kept(s, name + ": the shell still keeps the card", "creator", script_part);
  s.expect_page(name + ": discarding brings the saved card back; 甲's message box holds the draft",
                step("keep.draftBack", {{"name", "甲"}}), json{"乙", "还没发出的话"});
  s.h.screenshot("keep-" + name + "-draft");
}

}  // namespace

VELMORA_PAGE_FLOWS(close_ask) {
  s.flow("setup", [&] { dismiss_welcome(s); });

  s.flow("creator-cancel", [&] {
    s.do_page("a card renamed in the creator, not saved",
              step("keep.creatorWithEdit", {{"name", "关窗"}, {"edit", "关窗（改）"}}));
    real_close(s.h, "the window manager's close");
    s.expect_page("the creator asks, the focus on 取消", step("keep.closeQuestion"),
                  question("关闭窗口", {"取消", "不保存", "保存并关闭"}));
    s.h.screenshot("close_ask-question");
    expect_window_shown(s, "the window stays while the page asks");
    real_click_at(s, "a real click on 取消", step("common.centreOfId", {{"id", "dialog-cancel"}}));
    s.expect_page("取消 keeps the creator and its edit", step("keep.stillEditing"), json{false, "关窗（改）", "true"});
    expect_window_shown(s, "the window is still there");
    s.do_page("leave without saving", step("keep.leaveDiscarding"));
  });

  s.flow("creator-cancel-en", [&] {
    plant(s, "English", {{"language", "en-US"}});
    s.do_page("a card renamed in the creator, not saved",
              step("keep.creatorWithEdit", {{"name", "close"}, {"edit", "close (edited)"}}));
    real_close(s.h, "the window manager's close");
    s.expect_page("the creator asks in English, the focus on Cancel", step("keep.closeQuestion"),
                  question("Close the window", {"Cancel", "Discard", "Save and close"}));
    s.h.screenshot("close_ask-question-en");
    real_key(s.h, "Enter on the focused Cancel", "Return");
    s.expect_page("Cancel keeps the creator and its edit", step("keep.stillEditing"),
                  json{false, "close (edited)", "true"});
    s.do_page("leave without saving", step("keep.leaveDiscarding"));
  });

  // A page that does not answer cannot keep the window open, unsaved edits or not.
  s.flow("frozen", [&] {
    s.do_page("a card renamed in the creator, not saved",
              step("keep.creatorWithEdit", {{"name", "冻住"}, {"edit", "冻住（改）"}}));
    s.do_page("its intro page gets a script that never stops", step("keep.loopingScript"));
    expect_kept(s, "the shell keeps the card before the preview runs the script", "creator", "while (true) {}");
    pause_shell(s, 1000);
    ending_run(s, "the close of a frozen page", [&] { real_close(s.h, "the window manager's close"); });
  });
}

// The window closes while card 甲's reply streams and card 乙 has unsaved edits: "保存并关闭" stores
// 乙, and 甲's turn stops and is stored with its partial reply.
VELMORA_PAGE_FLOWS(close_first) {
  s.flow("setup", [&] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });

  s.flow("stream-and-edit", [&] {
    script(s, trickling_reply());
    s.do_page("card 甲's reply streams",
              step("keep.startTurn", {{"name", "甲"}, {"text", "出发"}, {"shows", "雨还在下"}}));
    s.do_page("card 乙 renamed in the creator while 甲's turn goes on",
              step("keep.creatorWithEdit", {{"name", "乙"}, {"edit", "乙（已改）"}}));
    real_close(s.h, "the window manager's close");
    s.expect_page("the creator asks", step("keep.closeQuestion"),
                  question("关闭窗口", {"取消", "不保存", "保存并关闭"}));
    ending_run(s, "the window goes once the card is saved and the reply stored", [&] {
      real_click_at(s, "a real click on 保存并关闭", step("common.centreOfId", {{"id", "close-save"}}));
    });
  });
}

VELMORA_PAGE_FLOWS(close_second) {
  s.flow("stored", [&] {
    s.page("乙 is stored as renamed; 甲's history holds the player's message and the partial reply",
           step("keep.storedAfterClose", {{"name", "甲"}}), [&s](const json& v) {
             const bool names = v.at(0) == json{"乙（已改）", "甲"};
             const json& history = v.at(1);
             const bool turn = history.size() == 2 && history[0] == json{"user", "出发"} &&
                               history[1][0] == "assistant" && history[1][1].get<std::string>().starts_with("雨还在下");
             s.h.expect("乙 renamed, 甲's turn stored", names && turn, v.dump());
           });
  });
}

VELMORA_PAGE_FLOWS(keep_freeze) {
  s.flow("setup", [&] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });

  // The author's own script loops: the shell has the card before the preview runs it.
  s.flow("reload", [&] {
    draft_and_edits(s);
    s.do_page("乙's intro page gets a script that never stops", step("keep.loopingScript"));
    expect_kept(s, "the shell keeps the card with the script before the preview runs it", "creator", "while (true) {}");
    s.h.wait_until("the shell asks about the frozen page", [&s] { return s.prompts.asked() == 1; });
    s.h.add([&s](Harness::Next next) {
      s.prompts.answer(Choice::reload);
      next();
    });
    expect_reloaded(s, "the page is loaded again");
    expect_given_back(s, "freeze", "while (true) {}", "已恢复未保存的编辑放弃这些编辑");
  });
}

// In English, so that the creator's notice is seen in both languages.
VELMORA_PAGE_FLOWS(keep_crash) {
  s.flow("setup", [&] {
    dismiss_welcome(s);
    plant_fake_model(s);
    plant(s, "English", {{"language", "en-US"}});
  });

  s.flow("killed", [&] {
    draft_and_edits(s);
    s.h.add([&s](Harness::Next next) {
      const auto pids = web_processes();
      s.h.expect("the web process is found", !pids.empty());
      for (pid_t pid : pids) kill(pid, SIGKILL);
      next();
    });
    s.h.wait_until("the notice", [&s] { return s.prompts.told().size() == 1; });
    expect_reloaded(s, "the page is loaded again");
    expect_given_back(s, "crash", "", "Unsaved edits recoveredDiscard these edits");
  });
}

}  // namespace velmora::e2e
