// The token statistics in the play view's sidebar: after two turns they are the sums of the
// history's counts with their cost at the playing model's prices; a new game empties them.
#include <string>

#include "page_steps.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

// A streamed reply of one text piece whose usage reports `in` and `out` tokens.
testing::ScriptedResponse reply(const std::string& text, long long in, long long out, std::string gate = {}) {
  const std::string body =
      "data: " + json{{"choices", {{{"delta", {{"content", text}}}}}}}.dump() + "\n\n" + "data: " +
      json{{"choices", json::array()}, {"usage", {{"prompt_tokens", in}, {"completion_tokens", out}}}}.dump() +
      "\n\ndata: [DONE]\n\n";
  return {.headers = {{"Content-Type", "text/event-stream"}},
          .head_gate = std::move(gate),
          .steps = {testing::Step::write(body)}};
}

}  // namespace

VELMORA_PAGE_FLOWS(tokens) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("two-turns-and-a-new-game", [&] {
    const json model = {{"modelId", "m-play"},
                        {"alias", "计价模型"},
                        {"apiKey", "sk-e2e"},
                        {"apiBaseUrl", s.provider().base_url()},
                        {"modelName", "m-1"},
                        {"inputPricePerMillion", 2.5},
                        {"outputPricePerMillion", 10},
                        {"contextWindowSize", 8192},
                        {"enableAdvancedTokenStats", false},
                        {"provider", nullptr}};
    s.do_page("a card", step("common.createCard", {{"name", "雾港"}}));
    plant(s, "a priced model", {{"models", json::array({model})}, {"defaultModelId", "m-play"}});
    s.expect_page("a new card's game counts nothing", step("tokens.playTheCard"),
                  json{true, {"0", "0", "0", "0.0000"}});
    script(s, reply("雾气散开。", 1200, 340));
    s.expect_page("the opening's counts", step("tokens.newGameOpening", {{"input", "1200"}}),
                  json{"1,200", "340", "1,540", "0.0064"});
    script(s, reply("你沿着码头走去。", 1800, 410));
    s.expect_page("after two turns: the sums of the history's counts and their cost", step("tokens.secondTurn"),
                  json{3000, 750, {"3,000", "750", "3,750", "0.0150"}});
    s.h.screenshot("tokens-two-turns");
    script(s, reply("新的一天。", 600, 100, "opening"));
    s.expect_page("a new game empties them", step("tokens.newGameEmpties"), json{"0", "0", "0", "0.0000"});
    release(s, "opening");
    s.expect_page("the new opening counts from zero", step("tokens.openingCounted", {{"input", "600"}}),
                  json{"600", "100", "700", "0.0025"});
  });
}

}  // namespace velmora::e2e
