/*
 * Runs an end-to-end suite as a queue of asynchronous steps against a WebKit view on the GLib main
 * loop. Each step receives a continuation and calls it once its work has finished, whether a
 * script result, a poll, a page load or a snapshot. next() then schedules the following step from
 * an idle callback; after the last step it hands the pass and fail counts to the finish callback.
 * Per-step state travels in heap structs through C callbacks and is deleted there before the
 * continuation runs.
 */
#include "harness.h"

#include <chrono>
#include <fstream>
#include <iterator>

namespace velmora::e2e {
namespace {

// Boxes the callback so it can travel through WebKit's gpointer user data.
struct JsCall {
  std::function<void(std::optional<nlohmann::json>, std::string)> done;
};

void on_js_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<JsCall*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    call->done(std::nullopt, error ? error->message : "no value");
    if (error) g_error_free(error);
  } else {
    // An undefined result becomes JSON null. Text that fails to parse becomes a discarded value.
    nlohmann::json v;
    if (!jsc_value_is_undefined(value)) {
      char* text = jsc_value_to_json(value, 0);
      v = text ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
      g_free(text);
    }
    g_object_unref(value);
    call->done(std::move(v), {});
  }
  delete call;
}

}  // namespace

void Harness::expect(std::string name, bool ok, const std::string& detail) {
  if (ok) {
    ++passed_;
    std::printf("  ok    %s\n", name.c_str());
  } else {
    ++failed_;
    std::printf("  FAIL  %s %s\n", name.c_str(), detail.c_str());
  }
  std::fflush(stdout);
}

void Harness::evaluate(const std::string& body, std::function<void(std::optional<nlohmann::json>, std::string)> done) {
  // body is a function body run with no arguments. With a null world it runs in the page's default
  // world.
  webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 &on_js_done, new JsCall{std::move(done)});
}

void Harness::js(std::string name, std::string body, std::function<void(const nlohmann::json&)> check) {
  add([this, name = std::move(name), body = std::move(body), check = std::move(check)](Next next) {
    evaluate(body, [this, name, check, next](std::optional<nlohmann::json> v, std::string error) {
      // A failed script fails the step without calling check. Either way, next() advances the
      // suite.
      if (!v)
        expect(name, false, "script failed: " + error);
      else
        check(*v);
      next();
    });
  });
}

void Harness::expect_js(std::string name, std::string body, nlohmann::json expected) {
  js(name, std::move(body), [this, name, expected = std::move(expected)](const nlohmann::json& v) {
    expect(name, v == expected, "got " + v.dump() + ", expected " + expected.dump());
  });
}

void Harness::wait_until(std::string name, std::function<bool()> done, unsigned limit_ms) {
  add([this, name = std::move(name), done = std::move(done), limit_ms](Next next) {
    struct Poll {
      Harness* h;
      std::string name;
      std::function<bool()> done;
      Next next;
      std::chrono::steady_clock::time_point deadline;
    };
    // The deadline counts from when the step starts, not from when it was added: limit_ms = 2000
    // on a step starting at t gives up at t + 2 s.
    auto* poll =
        new Poll{this, name, done, next, std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms)};
    // Polls on every idle turn at low priority, so other sources such as script results are served
    // first. The check made after the deadline decides the verdict.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
          auto* p = static_cast<Poll*>(data);
          const bool ok = p->done();
          if (!ok && std::chrono::steady_clock::now() < p->deadline) return G_SOURCE_CONTINUE;
          p->h->expect(p->name, ok, "timed out");
          auto next = p->next;
          delete p;
          next();
          return G_SOURCE_REMOVE;
        },
        poll, nullptr);
  });
}

void Harness::reload(std::string name) {
  add([this, name = std::move(name)](Next next) {
    struct Wait {
      Harness* h;
      std::string name;
      Next next;
      gulong handler = 0;
    };
    auto* wait = new Wait{this, name, next};
    // Connected before the reload starts, so the finish event cannot be missed. The handler
    // disconnects itself and acts only on the first finished load; the step always passes once
    // that load arrives.
    wait->handler = g_signal_connect(view_, "load-changed",
                                     G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                                       if (event != WEBKIT_LOAD_FINISHED) return;
                                       auto* w = static_cast<Wait*>(data);
                                       g_signal_handler_disconnect(view, w->handler);
                                       w->h->expect(w->name, true);
                                       auto next = w->next;
                                       delete w;
                                       next();
                                     }),
                                     wait);
    webkit_web_view_reload(view_);
  });
}

void Harness::screenshot(std::string file_name) {
  add([this, file_name = std::move(file_name)](Next next) {
    struct Shot {
      Harness* h;
      std::filesystem::path file;
      Next next;
    };
    std::error_code ec;
    // A folder that cannot be made is not reported here. The PNG write then fails and reports the
    // path.
    std::filesystem::create_directories(screenshot_folder(), ec);
    webkit_web_view_get_snapshot(
        view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* shot = static_cast<Shot*>(data);
          GError* error = nullptr;
          cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
          std::string detail = shot->file.string();
          bool ok = false;
          if (surface) {
            ok = cairo_surface_write_to_png(surface, shot->file.c_str()) == CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(surface);
          } else {
            detail = error ? error->message : "no snapshot";
          }
          if (error) g_error_free(error);
          shot->h->expect("screenshot " + shot->file.filename().string(), ok, detail);
          auto next = shot->next;
          delete shot;
          next();
        },
        new Shot{this, screenshot_folder() / (file_name + ".png"), next});
  });
}

void Harness::screenshot_screen(std::string file_name) {
  add([this, file_name = std::move(file_name)](Next next) {
    std::error_code ec;
    std::filesystem::create_directories(screenshot_folder(), ec);
    const std::filesystem::path file = screenshot_folder() / (file_name + ".png");
    GdkWindow* root = gdk_get_default_root_window();
    // Grabs the whole root window synchronously, so unlike screenshot it also shows windows
    // outside the web view; the step completes within this call.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    GError* error = nullptr;
    const bool ok = shot && gdk_pixbuf_save(shot, file.c_str(), "png", &error, nullptr);
    expect("screenshot " + file.filename().string(), ok, error ? error->message : file.string());
    if (error) g_error_free(error);
    if (shot) g_object_unref(shot);
    next();
  });
}

void Harness::expect_violations(std::string name, std::size_t count) {
  // Passes when the page's recorded violations form an array of exactly count entries. The failure
  // detail is the array itself.
  js(name, kReadViolations,
     [this, name, count](const nlohmann::json& v) { expect(name, v.is_array() && v.size() == count, v.dump()); });
}

std::string violation_counter_script() {
  // Listens in the capture phase and records each violation as its directive plus the blocked URI.
  // The property is defined with only a value, so the page cannot overwrite or remove it, and each
  // call returns a copy.
  return R"JS((() => {
  const seen = [];
  window.addEventListener("securitypolicyviolation",
                          e => seen.push(e.violatedDirective + " " + (e.blockedURI || "")), true);
  Object.defineProperty(window, "__velmoraE2eViolations", {value: () => seen.slice()});
})();)JS";
}

std::filesystem::path screenshot_folder() { return std::filesystem::current_path() / "screenshots"; }

std::string file_text(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Harness::run(WebKitWebView* view, std::function<void(int, int)> finish) {
  view_ = view;
  finish_ = std::move(finish);
  index_ = 0;
  next();
}

void Harness::next() {
  // Past the last step, hands the totals to finish instead of scheduling anything.
  if (index_ >= steps_.size()) {
    finish_(passed_, failed_);
    return;
  }
  auto& step = steps_[index_++];
  // Each step starts from a fresh loop iteration so that callbacks never nest deeply.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* h = static_cast<Harness*>(data);
        // Runs the step at index_ - 1, since index_ was advanced before scheduling. The
        // continuation handed to the step calls next().
        h->steps_[h->index_ - 1]([h] { h->next(); });
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  (void)step;
}

}  // namespace velmora::e2e
