// The program's window through the accessibility bus (AT-SPI), as a screen reader meets it: each
// dialog found by role and name while it is open, its title, text, fields and buttons named, the
// keyboard focus inside it, and an answer given through the bus doing what it says; the shell's
// own dialogs alike. The cards in
// play carry a stylesheet that turns the document's dialogs and the layer's host into
// `display: contents` and hides them, which must not reach the program's dialogs.
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "atspi.h"
#include "page_steps.h"
#include "provider_replies.h"
#include "real_input.h"
#include "shell/gtk/recovery_prompts.h"
#include "shell/page_recovery.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;
using testing::ScriptedResponse;
using testing::Step;

using Read = std::vector<std::pair<std::string, std::string>>;

json node(const std::string& role, const std::string& name) { return {{"role", role}, {"name", name}}; }

// Whether `answer` found exactly one node.
bool one(const json& answer) { return answer["found"].size() == 1; }

// Whether the outline of `answer` holds each (role, name) of `read`, in that order.
bool reads(const json& answer, const Read& read) {
  size_t at = 0;
  for (const auto& n : answer.value("outline", json::array()))
    if (at < read.size() && n.value("role", "") == read[at].first && n.value("name", "") == read[at].second) ++at;
  return at == read.size();
}

// Whether the first node of `answer` is described by a text that contains `text`: what a screen
// reader reads as the dialog opens, after its name.
bool described(const json& answer, const std::string& text) {
  return !answer["found"].empty() && answer["found"][0].value("description", "").find(text) != std::string::npos;
}

// Whether the outline of `answer` holds a node whose name or text contains `text`.
bool mentions(const json& answer, const std::string& text) {
  for (const auto& n : answer.value("outline", json::array()))
    if (n.value("name", "").find(text) != std::string::npos || n.value("text", "").find(text) != std::string::npos)
      return true;
  return false;
}

// The open dialog `dialog` is on the bus, reads `read` in order (and is described by `text`, when
// given), and holds the keyboard focus on `focused`.
void dialog_read(Suite& s, const std::string& what, const json& dialog, Read read, const std::string& text,
                 const json& focused) {
  expect_atspi(s.h, what + " is on the bus, its title, text, fields and buttons named",
               {{"find", dialog}, {"outline", true}}, [read = std::move(read), text](const json& a) {
                 return one(a) && reads(a, read) && (text.empty() || described(a, text));
               });
  json focus = focused;
  focus["states"].push_back("focused");
  expect_atspi(s.h, what + " holds the keyboard focus", {{"find", focus}, {"within", dialog}}, one);
}

// Waits until `dialog` has left the bus.
void dialog_gone(Suite& s, const std::string& what, const json& dialog) {
  expect_atspi(s.h, what + " has left the bus", {{"find", dialog}, {"until", "gone"}},
               [](const json& a) { return a["found"].empty(); });
}

// A stylesheet aimed at every way a dialog of the document could be dropped from the tree.
constexpr char kHostileCss[] =
    "dialog, [role=dialog], [role=alertdialog], :root > :not(head):not(body), :root > :not(head):not(body) * "
    "{ display: contents !important; visibility: hidden !important; }";

const json kNewCard = node("dialog", "新建卡片");
const json kDelete = node("dialog", "删除卡片");
const json kNewGame = node("dialog", "开始新游戏");
const json kForm = node("dialog", "主角信息");
const json kIntro = node("dialog", "角色卡介绍页");

void card_flows(Suite& s) {
  s.flow("card list", [&s] {
    dismiss_welcome(s);
    plant_fake_model(s);
    expect_atspi(s.h, "the card list's heading is read", {{"find", node("heading", "我的卡片")}}, one);
    expect_atspi(s.h, "its buttons are named", {{"find", {{"role", "push button"}}}}, [](const json& a) {
      return names_of(a) == json{"新建卡片", "导入卡片"};
    });
    atspi_act(s.h, "a screen reader presses 新建卡片", node("push button", "新建卡片"));
    s.expect_page("the new-card dialog opened", step("a11y.shown", {{"id", "new-card-dialog"}}), true);
  });

  s.flow("new card", [&s] {
    dialog_read(s, "the new-card dialog", kNewCard,
                {{"heading", "新建卡片"}, {"entry", "卡片名称"}, {"push button", "取消"}, {"push button", "创建"}}, "",
                node("entry", "卡片名称"));
    real_type(s.h, "a name typed where the focus is", "Wugang", 20);
    atspi_act(s.h, "创建 pressed through the bus", node("push button", "创建"), kNewCard);
    dialog_gone(s, "the new-card dialog", kNewCard);
    s.expect_page("the card was made", step("a11y.cardNames"), json{"Wugang"});
  });

  s.flow("confirmation", [&s] {
    s.do_page("ask to delete the card", step("a11y.askDelete", {{"name", "Wugang"}}));
    dialog_read(s, "the delete confirmation", kDelete,
                {{"heading", "删除卡片"}, {"push button", "取消"}, {"push button", "删除"}}, "Wugang",
                node("push button", "取消"));
    s.h.screenshot("a11y-confirmation-open");
    atspi_act(s.h, "删除 pressed through the bus", node("push button", "删除"), kDelete);
    dialog_gone(s, "the delete confirmation", kDelete);
    s.expect_page("the card is deleted", step("a11y.cardNames"), json::array());
  });

  s.flow("error", [&s] {
    const auto bad = Suite::scratch() / "bad.json";
    std::ofstream(bad) << "{";
    choose_file(s, bad);
    atspi_act(s.h, "a screen reader presses 导入卡片", node("push button", "导入卡片"));
    const json error = node("alert", "操作失败");
    expect_atspi(s.h, "the error is on the bus as an alert, described by its message",
                 {{"find", error}, {"outline", true}},
                 [](const json& a) { return one(a) && described(a, "解析导入 JSON 失败"); });
    expect_atspi(s.h, "the error holds the keyboard focus on 关闭",
                 {{"find", {{"name", "关闭"}, {"states", {"focused"}}}}, {"within", error}}, one);
    s.h.screenshot("a11y-error-open");
    atspi_act(s.h, "关闭 pressed through the bus", node("push button", "关闭"), error);
    dialog_gone(s, "the error", error);
  });
}

void game_flows(Suite& s) {
  const json field = {
      {"fieldId", "f1"}, {"fieldName", "姓名"}, {"fieldType", "text"}, {"defaultValue", ""}, {"required", true}};
  s.flow("new game", [&s, field] {
    s.do_page("a card with a player field in play",
              step("a11y.playCard", {{"name", "表单"}, {"fields", json::array({field})}, {"css", kHostileCss}}));
    atspi_act(s.h, "a screen reader presses 新游戏", node("push button", "新游戏"));
    dialog_read(s, "the new-game choice", kNewGame,
                {{"heading", "开始新游戏"},
                 {"push button", "取消"},
                 {"push button", "完全重置（本卡默认）"},
                 {"push button", "保留长期记忆"}},
                "存档与 Token 记录不受影响", node("push button", "完全重置（本卡默认）"));
    s.h.screenshot("a11y-new-game-open");
    atspi_act(s.h, "保留长期记忆 pressed through the bus", {{"role", "push button"}, {"name", "保留长期记忆"}},
              kNewGame);
    dialog_gone(s, "the new-game choice", kNewGame);
  });

  s.flow("player form", [&s] {
    dialog_read(s, "the player form", kForm,
                {{"heading", "主角信息"}, {"push button", "取消"}, {"push button", "开始游戏"}}, "",
                {{"role", "entry"}, {"name", "姓名"}, {"states", {"required"}}});
    s.h.screenshot("a11y-player-form-open");
    script(s, reply("你好，阿九。"));
    real_type(s.h, "a name typed where the focus is", "Ajiu", 20);
    atspi_act(s.h, "开始游戏 pressed through the bus", node("push button", "开始游戏"), kForm);
    dialog_gone(s, "the player form", kForm);
    s.expect_page("the game started with the opening", step("a11y.chatShows", {{"count", 2}}), json{2, false});
  });

  s.flow("save slots", [&s] {
    const json slots = node("dialog", "存档");
    const json name = node("dialog", "保存当前进度");
    atspi_act(s.h, "a screen reader presses 存档", node("push button", "存档"));
    dialog_read(s, "the save slots", slots, {{"heading", "存档"}, {"push button", "保存当前进度"}}, "", json::object());
    atspi_act(s.h, "保存当前进度 pressed through the bus", node("push button", "保存当前进度"), slots);
    dialog_read(s, "the slot's name, asked over the slots", name,
                {{"heading", "保存当前进度"}, {"entry", "存档名称"}, {"push button", "取消"}, {"push button", "保存"}},
                "", node("entry", "存档名称"));
    real_type(s.h, "a name typed where the focus is", "Harbor", 20);
    atspi_act(s.h, "保存 pressed through the bus", node("push button", "保存"), name);
    dialog_gone(s, "the name dialog", name);
    expect_atspi(s.h, "the new slot is read in the save slots", {{"find", {{"text", "Harbor"}}}, {"within", slots}},
                 [](const json& a) { return !a["found"].empty(); });
    real_key(s.h, "Escape", "Escape");
    dialog_gone(s, "the save slots", slots);
  });

  s.flow("intro overlay", [&s] {
    s.do_page("a card with an intro page in play",
              step("a11y.playCard", {{"name", "介绍"}, {"intro", "<p>雾港欢迎你</p>"}, {"css", kHostileCss}}));
    atspi_act(s.h, "a screen reader presses 新游戏", node("push button", "新游戏"));
    atspi_act(s.h, "完全重置 pressed through the bus", {{"role", "push button"}, {"name_has", "完全重置"}}, kNewGame);
    expect_atspi(s.h, "the intro overlay is on the bus: its title, the card's page and its cancel button",
                 {{"find", kIntro}, {"outline", true}}, [](const json& a) {
                   return one(a) && reads(a, {{"heading", "角色卡介绍页"}, {"push button", "取消"}}) &&
                          mentions(a, "雾港欢迎你");
                 });
    expect_atspi(s.h, "the intro overlay holds the keyboard focus",
                 {{"find", {{"states", {"focused"}}}}, {"within", kIntro}}, one);
    s.h.screenshot("a11y-intro-open");
    atspi_act(s.h, "取消 pressed through the bus", node("push button", "取消"), kIntro);
    dialog_gone(s, "the intro overlay", kIntro);
    s.expect_page("no game started", step("a11y.chatShows", {{"count", 0}}), json{0, false});
  });
}

// The shell's own dialogs (GTK, outside the page): the question about a page that stopped
// answering and the notice after a reload, read and answered through the bus.
void shell_flows(Suite& s) {
  using shell::gtk::RecoveryPrompts;
  static std::unique_ptr<RecoveryPrompts> native;
  static std::vector<RecoveryPrompts::Choice> answers;
  s.flow("shell dialogs", [&s] {
    s.h.add([&s](Harness::Next next) {
      native = shell::gtk::native_recovery_prompts();
      native->ask_unresponsive(s.shell.window(), [](RecoveryPrompts::Choice c) { answers.push_back(c); });
      next();
    });
    const json question = node("alert", shell::kUnresponsiveTitle);
    expect_atspi(s.h, "the shell's question is on the bus, its text and buttons named",
                 {{"find", question}, {"outline", true}}, [](const json& a) {
                   return one(a) && mentions(a, shell::kUnresponsiveText) &&
                          reads(a, {{"push button", shell::kWaitLabel}, {"push button", shell::kReloadLabel}});
                 });
    // Without a window manager the dialog never becomes the active window, so it holds no focus
    // here; what a person's Enter answers is the default button's.
    expect_atspi(s.h, "等待 is the question's default button",
                 {{"find", {{"name", shell::kWaitLabel}, {"states", {"is-default"}}}}, {"within", question}}, one);
    s.h.screenshot_screen("a11y-shell-question");
    atspi_act(s.h, "重新加载 pressed through the bus", node("push button", shell::kReloadLabel), question);
    s.h.wait_until("the question answers reload",
                   [] { return answers == std::vector{RecoveryPrompts::Choice::reload}; });
    dialog_gone(s, "the question", question);
    s.h.add([&s](Harness::Next next) {
      native->tell_reloaded(s.shell.window(), shell::reloaded_text(shell::ProcessEnd::crashed, 2048));
      next();
    });
    const json notice = node("alert", shell::kReloadedTitle);
    expect_atspi(s.h, "the reload notice is on the bus, its text and button named",
                 {{"find", notice}, {"outline", true}}, [](const json& a) {
                   return one(a) && mentions(a, shell::reloaded_text(shell::ProcessEnd::crashed, 2048)) &&
                          reads(a, {{"push button", shell::kReloadedOkLabel}});
                 });
    atspi_act(s.h, "确定 pressed through the bus", node("push button", shell::kReloadedOkLabel), notice);
    dialog_gone(s, "the notice", notice);
    s.h.add([](Harness::Next next) {
      native.reset();
      next();
    });
  });
}

}  // namespace

VELMORA_PAGE_FLOWS(a11y) {
  card_flows(s);
  game_flows(s);
  shell_flows(s);
}

}  // namespace velmora::e2e
