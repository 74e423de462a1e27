// The program's window through the accessibility bus (AT-SPI), as a screen reader meets it: each
// node found by role and name, and answered by the action a screen reader takes.
#include <string>

#include "atspi.h"
#include "page_steps.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

json node(const std::string& role, const std::string& name) { return {{"role", role}, {"name", name}}; }

// Whether `answer` found exactly one node.
bool one(const json& answer) { return answer["found"].size() == 1; }

}  // namespace

VELMORA_PAGE_FLOWS(a11y) {
  s.flow("card list", [&s] {
    dismiss_welcome(s);
    expect_atspi(s.h, "the card list's heading is read", {{"find", node("heading", "我的卡片")}}, one);
    expect_atspi(s.h, "its buttons are named", {{"find", {{"role", "push button"}}}}, [](const json& a) {
      return names_of(a) == json{"新建卡片", "导入卡片"};
    });
    atspi_act(s.h, "a screen reader presses 新建卡片", node("push button", "新建卡片"));
    s.expect_page("the new-card dialog opened", step("a11y.shown", {{"id", "new-card-dialog"}}), true);
  });
}

}  // namespace velmora::e2e
