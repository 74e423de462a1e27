// The card list of 2,000 cards: route entry to the last row laid out, against the same names
// as 2,000 plain rows in one assignment and one layout read.
#include "probe.h"

VELMORA_PAGE_PROBE(card_list_2000) {
  return {.seed = [](const std::filesystem::path& root) { velmora::bench::seed_cards(root, 2000); },
          .body = std::string(velmora::bench::kPlainRows) + R"JS(
    const items = () => document.querySelectorAll('[data-testid="card-item"]').length;
    await waitFor("the first list", () => items() === 2000, 60000);
    const names = texts("card-name");
    const runs = [], baselines = [];
    for (let i = 0; i < 5; i++) {
      location.hash = "#/settings";
      await whenDom(() => items() === 0);
      await frame();
      let t = performance.now();
      location.hash = "#/cards";
      await whenDom(() => items() === 2000);
      document.querySelector('[data-testid="card-list"]').lastElementChild.getBoundingClientRect();
      runs.push(performance.now() - t);

      baselines.push(plainRowsMs(names));
    }
    return { ms: median(runs), baseline_ms: median(baselines) };
  )JS"};
}
