/*
 * Builds one large card from a fixed-seed generator, so every call returns identical content. A
 * small 64-bit mixing generator feeds three helpers: data_url for Base64-looking image payloads,
 * prose for mixed Chinese and English text with line breaks, and id for UUID-shaped identifiers.
 * generate_card draws from a single Rng in a fixed order, so reordering or adding any draw changes
 * every later value and the card's size.
 */
#include "card_generator.h"

#include <cstdint>
#include <string>

namespace velmora::bench {
namespace {

// The state advances by a constant on each call and the result is mixed by shifts and multiplies;
// a fresh Rng always starts from the same state, which is why generate_card repeats.
class Rng {
 public:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Reduces by modulo, so n must be nonzero.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

 private:
  std::uint64_t state_ = 20240101;
};

std::string data_url(Rng& rng, std::string_view type, std::size_t bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s = "data:" + std::string(type) + ";base64,";
  // The payload is bytes rounded down to a multiple of four, the last two of which are the padding
  // appended on return: bytes 10 gives 6 drawn characters plus ==.
  std::size_t end = s.size() + bytes / 4 * 4 - 2;
  s.reserve(end + 2);
  while (s.size() < end) {
    std::uint64_t r = rng.next();
    // Each draw supplies ten 6-bit indices (60 of its 64 bits).
    for (int k = 0; k < 10 && s.size() < end; ++k, r >>= 6) s.push_back(kAlphabet[r & 63]);
  }
  return s + "==";
}

constexpr std::string_view kZh[] = {
    "雾气笼罩着港口，", "灯塔的光在海面上摇晃。", "她推开酒馆的门，", "木地板吱呀作响。",
    "“你终于来了。”",   "老船长低声说道，",       "窗外传来汽笛声。", "没有人知道那封信来自哪里，",
    "夜色像墨一样浓。", "他把地图摊在桌上。",
};
constexpr std::string_view kEn[] = {
    "The fog rolled in over the harbor, ", "and the lighthouse blinked twice. ",      "\"You're late,\" she said, ",
    "pulling the map closer.\t",           "Nobody trusted the old captain, ",        "but everyone feared the sea. ",
    "A bell rang somewhere below deck. ",  "Rain tapped on the glass like fingers. ",
};

std::string prose(Rng& rng, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + 64);
  // Stops once the size reaches bytes, so the text can overshoot by one fragment plus line breaks;
  // the reserve leaves room for that.
  while (s.size() < bytes) {
    // About half the fragments are Chinese; a line break follows roughly one in nine, and a blank
    // line roughly one in forty.
    if (rng.below(2) == 0)
      s += kZh[rng.below(std::size(kZh))];
    else
      s += kEn[rng.below(std::size(kEn))];
    if (rng.below(9) == 0) s += "\n";
    if (rng.below(40) == 0) s += "\n\n";
  }
  return s;
}

std::string id(Rng& rng) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The string is 36 characters, with dashes kept at 8, 13, 18 and 23 and hex digits elsewhere;
  // position 14 is forced to 4, as in a version-4 UUID string.
  std::string s(36, '-');
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i != 8 && i != 13 && i != 18 && i != 23) s[i] = kHex[rng.below(16)];
  s[14] = '4';
  return s;
}

}  // namespace

RpCard generate_card() {
  Rng rng;
  RpCard c;
  c.version = "1.0.0";
  c.card_id = id(rng);
  c.card_name = "雾港谜案 · The Harbor Mystery";
  c.created_at = "2024-03-01T08:00:00.123+00:00";
  c.last_saved_at = "2024-03-09T21:17:45.987654+00:00";
  c.opening_message = prose(rng, 600);
  for (std::uint32_t i = 0; i < 12; ++i)
    c.base_prompt.blocks.push_back({id(rng), "规则 " + std::to_string(i), prose(rng, 18'000), i});
  for (int i = 0; i < 4; ++i) {
    Character ch{id(rng),
                 "角色 " + std::to_string(i),
                 prose(rng, 6'000),
                 prose(rng, 3'000),
                 prose(rng, 800),
                 data_url(rng, "image/png", 60'000),
                 data_url(rng, "image/jpeg", 500'000),
                 {}};
    ch.multi_angle_portraits = {data_url(rng, "image/jpeg", 250'000), data_url(rng, "image/webp", 250'000)};
    c.characters.push_back(std::move(ch));
  }
  for (const char* name : {"姓名", "年龄", "背景故事"})
    c.player_custom_fields.push_back({id(rng), name, name[0] == '\xe5' ? "text" : "textarea", "", true});
  c.output_format.modules = {{"narrative", "正文叙述", "", false, 0, false, false},
                             {id(rng), "状态栏", prose(rng, 300), true, 200, true, true}};
  c.output_format.order = {"narrative", c.output_format.modules[1].module_id};
  c.memory_system = {true, {200, 5, true, prose(rng, 400)}, {500, true, prose(rng, 400)}, {false, ""}, 5, {3, 5, true}};
  for (std::uint32_t i = 0; i < 40; ++i)
    c.world_books.push_back({id(rng),
                             i % 7 != 0,
                             {"港口", "灯塔", "captain"},
                             {"user", "ai"},
                             i % 3 ? "or" : "and",
                             50 + i,
                             i % 10 == 0,
                             i % 10 == 0 ? "雾(港|城)" : "",
                             prose(rng, 14'000)});
  // Each custom UI part is a short fixed prefix followed by tens of kilobytes of prose.
  c.custom_ui = {"<div class=\"intro\">\n  <h1>雾港</h1>\n  <p>" + prose(rng, 60'000) + "</p>\n</div>",
                 ".chat-bubble-ai {\n\tcolor: #e0e0e0;\n\tfont-family: \"Noto Serif SC\";\n}\n" + prose(rng, 20'000),
                 "window.parent.postMessage({action: \"startGame\", playerData: {}}, \"*\");\n" + prose(rng, 40'000)};
  c.settings = {true, true, "keepLongTerm", 10};
  for (int i = 0; i < 30; ++i) c.recent_dialogue_summary.push_back(prose(rng, 3'000));
  for (int i = 0; i < 10; ++i) c.custom_variables.push_back({id(rng), "变量" + std::to_string(i), prose(rng, 200)});
  c.cover_image = data_url(rng, "image/jpeg", 2'500'000);
  return c;
}

}  // namespace velmora::bench
