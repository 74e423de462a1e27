// The card list of 2,000 cards: route entry to the last row laid out, against the same names
// as 2,000 plain rows in one assignment and one layout read.
#include <string>

#include "db_rows.h"
#include "driver.h"
#include "probe.h"

VELMORA_PAGE_PROBE(card_list_2000) {
  return {.seed = [](const std::filesystem::path& root) { velmora::bench::seed_cards(root, 2000); },
          .step = velmora::e2e::step("probes.cards.list2000")};
}

// 200 cards of short names: the baseline of card_list_long_name.
VELMORA_PAGE_PROBE(card_list_200) {
  return {.seed = [](const std::filesystem::path& root) { velmora::bench::seed_cards(root, 200); },
          .step = velmora::e2e::step("probes.cards.list200")};
}

// The same 200 cards, one of them named with 100,000 characters and saved last (so listed first
// and selected, its details shown).
VELMORA_PAGE_PROBE(card_list_long_name) {
  return {.seed =
              [](const std::filesystem::path& root) {
                velmora::bench::seed_cards(root, 200);
                std::string name;  // 8,333 × 12 + 4 = 100,000 characters
                for (int i = 0; i < 8'333; ++i) name += "雾港Lighthouse";
                name += "雾港Li";
                velmora::e2e::insert_rows(
                    root,
                    "UPDATE cards SET card_name = ?1, last_saved_at = '2027-01-01T00:00:00+00:00' "
                    "WHERE card_id = ?2",
                    {{name, "00000000-0000-4000-8000-000000000000"}});
              },
          .step = velmora::e2e::step("probes.cards.list200")};
}

// The list with the long name against the list of short names, both measured now.
void BM_CardListLongName(benchmark::State& state) {
  const nlohmann::json long_name = velmora::bench::run_probe("card_list_long_name");
  const nlohmann::json short_names = velmora::bench::run_probe("card_list_200");
  for (auto _ : state)
    velmora::bench::report_ratio(state, long_name.value("ms", 0.0), short_names.value("ms", 0.0), 1.2);
}
BENCHMARK(BM_CardListLongName)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
