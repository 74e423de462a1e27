// The token statistics in the play view's sidebar: after two turns they are the sums of the
// history's counts with their cost at the playing model's prices; a new game empties them.
#include <string>

#include "page_steps.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

// A streamed reply of one text piece whose usage reports `in` and `out` tokens.
testing::ScriptedResponse reply(const std::string& text, long long in, long long out, std::string gate = {}) {
  const std::string body = "data: " + json{{"choices", {{{"delta", {{"content", text}}}}}}}.dump() + "\n\n" +
                           "data: " + json{{"choices", json::array()}, {"usage", {{"prompt_tokens", in}, {"completion_tokens", out}}}}.dump() +
                           "\n\ndata: [DONE]\n\n";
  return {.headers = {{"Content-Type", "text/event-stream"}}, .head_gate = std::move(gate), .steps = {testing::Step::write(body)}};
}

// The sidebar's figures: input, output, total and cost.
constexpr const char kFigures[] = "[$('tokens-input').textContent, $('tokens-output').textContent, $('tokens-total').textContent, $('tokens-cost').textContent]";

// Starts a new game from the play view ("full" reset).
constexpr const char kNewGame[] = "await click('new-game'); await click('strategy-full', await el('new-game-dialog'));";

}  // namespace

VELMORA_PAGE_FLOWS(tokens) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("two-turns-and-a-new-game", [&] {
    const std::string model = json{{"modelId", "m-play"},
                                   {"alias", "计价模型"},
                                   {"apiKey", "sk-e2e"},
                                   {"apiBaseUrl", s.provider().base_url()},
                                   {"modelName", "m-1"},
                                   {"inputPricePerMillion", 2.5},
                                   {"outputPricePerMillion", 10},
                                   {"contextWindowSize", 8192},
                                   {"enableAdvancedTokenStats", false},
                                   {"provider", nullptr}}
                                  .dump();
    plant(s, "a priced model and a card",
          "await call('create_card', { name: '雾港' }); st.models = [" + model + "]; st.defaultModelId = 'm-play';");
    s.expect_page("a new card's game counts nothing",
                  "await click('card-play'); const stats = await el('token-stats');"
                  "return [!!$('token-stats', $('play-sidebar-tokens')), " + std::string(kFigures) + "];",
                  json{true, {"0", "0", "0", "0.0000"}});
    script(s, reply("雾气散开。", 1200, 340));
    s.expect_page("the opening's counts",
                  std::string(kNewGame) +
                      "await waitFor('the opening', () => $$('chat-message').length === 2 && !$('live-reply') && $('tokens-input').dataset.value === '1200');"
                      "return " + kFigures + ";",
                  json{"1,200", "340", "1,540", "0.0064"});
    script(s, reply("你沿着码头走去。", 1800, 410));
    s.expect_page("after two turns: the sums of the history's counts and their cost",
                  "await fill('chat-input', '向前走'); await click('send');"
                  "await waitFor('the reply', () => $$('chat-message').length === 4 && !$('live-reply') && $('tokens-input').dataset.value === '3000');"
                  "const history = await call('get_chat_history', { cardId: location.hash.split('/')[2], limit: -1, offset: 0 });"
                  "const parsed = JSON.parse(history);"
                  "const sum = (k) => parsed.filter((m) => m.role === 'assistant').reduce((n, m) => n + m.tokenUsage[k], 0);"
                  "return [sum('inputTokens'), sum('outputTokens'), " + std::string(kFigures) + "];",
                  json{3000, 750, {"3,000", "750", "3,750", "0.0150"}});
    s.h.screenshot("tokens-two-turns");
    script(s, reply("新的一天。", 600, 100, "opening"));
    s.expect_page("a new game empties them",
                  std::string(kNewGame) +
                      "await waitFor('the emptied history', () => $$('chat-message').length === 0);"
                      "return " + kFigures + ";",
                  json{"0", "0", "0", "0.0000"});
    release(s, "opening");
    s.expect_page("the new opening counts from zero",
                  "await waitFor('the opening', () => $$('chat-message').length === 2 && !$('live-reply') && $('tokens-input').dataset.value === '600');"
                  "return " + std::string(kFigures) + ";",
                  json{"600", "100", "700", "0.0025"});
  });
}

}  // namespace velmora::e2e
