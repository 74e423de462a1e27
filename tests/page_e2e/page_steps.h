// Steps that several groups of page flows share.
#pragma once

#include <gtk/gtk.h>
#include <algorithm>
#include <chrono>
#include <functional>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cairo.h>
#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include "driver.h"
#include "real_input.h"
#include "suite.h"

namespace velmora::e2e {

// A real pointer click (real_input.h) where the page step `where` says: it resolves to {x, y},
// e.g. the centre of an element (ui/e2e/driver.ts: centreOf).
inline void real_click_at(Suite& s, std::string name, const PageStep& where) {
  real_click(s.h, std::move(name), s.step_body(where));
}

// The pixels of a rectangle of the view's snapshot, row by row ({x, y, width, height} in CSS
// pixels, which the suite's window shows at scale 1).
inline void snapshot_area(Suite& s, std::shared_ptr<nlohmann::json> rect, std::shared_ptr<std::string> out) {
  s.h.add([&s, rect, out](Harness::Next next) {
    struct Shot {
      std::shared_ptr<nlohmann::json> rect;
      std::shared_ptr<std::string> out;
      Harness::Next next;
    };
    webkit_web_view_get_snapshot(
        s.shell.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* shot = static_cast<Shot*>(data);
          cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          shot->out->clear();
          if (surface) {
            cairo_surface_flush(surface);
            const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            const nlohmann::json& r = *shot->rect;
            const int x0 = std::max(0, r.value("x", 0)), y0 = std::max(0, r.value("y", 0));
            const int x1 = std::min(width, r.value("x", 0) + r.value("width", 0));
            const int y1 = std::min(height, r.value("y", 0) + r.value("height", 0));
            for (int y = y0; y < y1 && x1 > x0; ++y)
              shot->out->append(reinterpret_cast<const char*>(data + y * stride + x0 * 4),
                                static_cast<size_t>(x1 - x0) * 4);
            cairo_surface_destroy(surface);
          }
          auto next = shot->next;
          delete shot;
          next();
        },
        new Shot{rect, out, next});
  });
}

// The steps `steps` adds end the run by closing the window: the program's loop ends and main()
// counts the checks. A group's last steps.
inline void ending_run(Suite& s, const std::string& name, const std::function<void()>& steps) {
  s.h.add([&s](Harness::Next next) {
    s.closing = true;
    next();
  });
  steps();
  s.h.wait_until(name + ": the window closes and the program ends", [] { return false; });
}

// Lets `ms` pass on the shell's side (the page may be frozen meanwhile).
inline void pause_shell(Suite& s, int ms) {
  auto until = std::make_shared<std::chrono::steady_clock::time_point>();
  s.h.add([until, ms](Harness::Next next) {
    *until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    next();
  });
  s.h.wait_until("a pause of " + std::to_string(ms) + " ms",
                 [until] { return std::chrono::steady_clock::now() >= *until; });
}

// Dismisses the first-run notice of a fresh run.
inline void dismiss_welcome(Suite& s) { s.do_page("dismiss the first-run notice", step("common.dismissWelcome")); }

// Dismisses the first-run notice and brings the window to its smallest size, 1024 × 680.
inline void narrow_window(Suite& s) {
  dismiss_welcome(s);
  s.h.add([&s](Harness::Next next) {
    gtk_window_resize(s.shell.window(), 1024, 680);
    next();
  });
  s.expect_page("the window is 1024 by 680", step("common.windowIs", {{"width", 1024}, {"height", 680}}),
                nlohmann::json{{"width", 1024}, {"height", 680}});
}

// Answers the page's next file request with `file`.
inline void choose_file(Suite& s, std::filesystem::path file) {
  s.h.add([&s, file = std::move(file)](Harness::Next next) {
    s.chooser.queue_open(std::vector<std::string>{file.string()});
    next();
  });
}

// Queues `response` at the fake provider, for the next request that finds none queued.
inline void script(Suite& s, testing::ScriptedResponse response) {
  s.h.add([&s, response = std::move(response)](Harness::Next next) {
    s.provider().script(response);
    next();
  });
}

// Opens the fake provider's gate `gate`.
inline void release(Suite& s, std::string gate) {
  s.h.add([&s, gate = std::move(gate)](Harness::Next next) {
    s.provider().release(gate);
    next();
  });
}

// Writes `patch` (keys of the settings record) over the stored settings behind the page's back,
// then reloads so that the page boots with them: the page writes its own whole copy with every
// change.
inline void plant(Suite& s, const std::string& what, nlohmann::ordered_json patch) {
  s.do_page("plant " + what, step("common.plantSettings", std::move(patch)));
  s.h.reload("reload with " + what);
  s.do_page("the page booted again", step("common.booted"));
}

// A chat model entry of the settings record: `id` and `alias` at `base_url`, with a test key, the
// fake provider's model name and no prices.
inline nlohmann::ordered_json model_entry(const std::string& id, const std::string& alias,
                                          const std::string& base_url) {
  return {{"modelId", id},
          {"alias", alias},
          {"apiKey", "sk-test"},
          {"apiBaseUrl", base_url},
          {"modelName", "fake-model"},
          {"inputPricePerMillion", 0},
          {"outputPricePerMillion", 0},
          {"contextWindowSize", 0},
          {"enableAdvancedTokenStats", false},
          {"provider", nullptr}};
}

// Points the settings' one model, the default, at the fake provider (and reloads, as plant() does).
inline void plant_fake_model(Suite& s) {
  plant(s, "a model pointing at the fake provider",
        {{"models", {model_entry("fake", "本地", s.provider().base_url())}}, {"defaultModelId", "fake"}});
}

}  // namespace velmora::e2e
