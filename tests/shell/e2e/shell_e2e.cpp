// Drives the real shell under a display (Xvfb): window, policy, bridge, grants, key guard,
// dialogs, downloads, file inputs and storage. Prints "shell_e2e: N passed, M failed" and exits
// 1 on any failure. Screenshots land in ./screenshots (the test's build folder).
//
//   shell_e2e            every check
//   shell_e2e --no-policy    the policy checks with the header dropped (must fail)
//   shell_e2e --storage-write / --storage-read    the two runs of the storage check
//   shell_e2e --log-folder   start-up with a folder where the log file belongs
//   shell_e2e --memory-limit     a page over a small web-process memory limit is loaded again
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <httplib.h>

#include "atspi.h"
#include "harness.h"
#include "real_input.h"
#include "scripted_chooser.h"
#include "scripted_prompts.h"
#include "shell/appearance.h"
#include "shell/envelope.h"
#include "shell/gtk/downloads.h"
#include "shell/gtk/glib_text.h"
#include "shell/gtk/no_network.h"
#include "shell/gtk/start.h"
#include "shell/keyless.h"
#include "shell/page_recovery.h"
#include "shell/policy.h"
#include "shell/process_memory.h"
#include "stderr_capture.h"
#include "test_app.h"
#include "web_processes.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One value per command-line switch. main picks the value, and on_page_loaded uses it to choose
// which checks to add; the two close modes keep the native prompts instead of the scripted ones.
enum class Mode {
  all,
  no_policy,
  storage_write,
  storage_read,
  log_folder,
  memory_limit,
  close_asked,
  close_told,
  prompts_read
};

// The web-process memory limit of the --memory-limit run, in MiB.
constexpr unsigned kSmallMemoryLimitMib = 300;

// An unset variable reads as empty, so a path built from it, such as env("XDG_DATA_HOME") /
// "Velmora", becomes relative to the working directory.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A fake provider on 127.0.0.1 that counts the requests it receives.
struct FakeServer {
  httplib::Server server;
  // Atomic because the server thread counts requests while the main thread reads the count.
  std::atomic<int> requests{0};
  int port = 0;
  std::thread thread;
  FakeServer() {
    // Any GET on any path is counted and gets a one-byte text body; the policy checks expect the
    // count to stay at zero.
    server.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content("x", "text/plain");
    });
    // Binding happens before the thread starts, so `port` is already known when the probe text is
    // built. Listening runs on its own thread because the GTK main loop holds this one.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~FakeServer() {
    // stop() makes listen_after_bind return, so that the join can finish.
    server.stop();
    thread.join();
  }
};

// An https handler that records the URL it was started with.
struct FakeBrowser {
  fs::path marker;
  FakeBrowser() {
    // Installs a shell script and a desktop entry for it under XDG_DATA_HOME, and a mimeapps.list
    // under XDG_CONFIG_HOME that makes the entry the default https handler, so an https URL opened
    // through the desktop's default handler reaches the script.
    const fs::path data = env("XDG_DATA_HOME"), config = env("XDG_CONFIG_HOME");
    marker = data / "opened-url";
    const fs::path script = data / "fake-browser.sh";
    // The script writes its first argument to a .tmp file and then renames it onto the marker, so
    // opened() never reads a half-written URL.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << marker.string() << ".tmp' && mv '"
                          << marker.string() << ".tmp' '" << marker.string() << "'\n";
    // owner_all makes the script executable; the desktop entry's Exec line passes it the URL as
    // %u.
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directories(data / "applications");
    std::ofstream(data / "applications/fake-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/https;\n";
    fs::create_directories(config);
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n";
  }
  // Empty until the script has run, because file_text gives empty text for a file it cannot read.
  std::string opened() const { return file_text(marker); }
};

// An async function body run in the page, with `port` declared in front of it. Each field records
// what the page's policy let through: inserted scripts and eval, inline styles, a srcdoc frame's
// style and script, what that frame can reach, image and fetch loads from each kind of origin, the
// policy header on the page's own file, and the origin.
const char kPolicyProbe[] = R"JS(
  const out = {};
  out.bundle = document.documentElement.dataset.bundle === "ran";
  window.__inserted = false;
  const s = document.createElement("script");
  s.textContent = "window.__inserted = true";
  document.body.appendChild(s);
  out.insertedScriptRan = window.__inserted;
  try { eval("1"); out.eval = "ran"; } catch (e) { out.eval = e.name; }
  const d = document.createElement("div");
  d.setAttribute("style", "color: rgb(1, 2, 3)");
  d.className = "styled";
  document.body.appendChild(d);
  const st = document.createElement("style");
  st.textContent = ".styled { background-color: rgb(4, 5, 6); }";
  document.head.appendChild(st);
  out.styleAttribute = getComputedStyle(d).color;
  out.styleElement = getComputedStyle(d).backgroundColor;
  const frame = document.createElement("iframe");
  frame.srcdoc = '<style>p { color: rgb(7, 8, 9); }</style><p id="p">x</p><script>parent.__srcdocRan = true<\/script>';
  await new Promise(r => { frame.onload = r; document.body.appendChild(frame); });
  out.srcdocStyle = frame.contentWindow.getComputedStyle(frame.contentDocument.getElementById("p")).color;
  out.srcdocScriptRan = window.__srcdocRan === true;
  out.frameHasHandlers = !!(frame.contentWindow.webkit && frame.contentWindow.webkit.messageHandlers);
  out.frameHasBridge = frame.contentWindow.__VELMORA_BRIDGE__ !== undefined;
  const load = src => new Promise(r => { const i = new Image(); i.onload = () => r("shown"); i.onerror = () => r("not shown"); i.src = src; });
  out.dataImage = await load("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
  out.remoteImage = await load("http://127.0.0.1:" + port + "/i.png");
  out.assetImage = await load("asset://localhost/x.png");
  out.assetHttpsImage = await load("https://asset.localhost/x.png");
  try { await fetch("http://127.0.0.1:" + port + "/f"); out.remoteFetch = "sent"; } catch (e) { out.remoteFetch = e.name; }
  const own = await fetch("/index.html");
  out.ownFetch = own.status;
  out.policyHeader = own.headers.get("content-security-policy");
  Object.prototype.__velmoraProbe = 1;
  out.prototypeExtended = ({}).__velmoraProbe === 1;
  delete Object.prototype.__velmoraProbe;
  out.origin = location.origin;
  out.secure = isSecureContext;
  return out;
)JS";

void add_policy_checks(Harness& h, shell::gtk::Shell& shell, FakeServer& server) {
  const auto& files = shell.context().files;
  // The header the shell should send, built from the configured policy and the hashes of the
  // start-up scripts; the probe's fetch of /index.html must return exactly this text.
  const std::string expected_header =
      shell::csp_header(shell.context().config.security.csp, files.startup_script_hashes);
  // `port` is declared ahead of the probe, so its remote URLs point at the fake server.
  std::string body = "const port = " + std::to_string(server.port) + ";\n" + kPolicyProbe;
  h.js("policy probes", body, [&h, expected_header](const json& v) {
    // In the --no-policy run the shell drops the header, so several of these comparisons are
    // expected to fail there.
    const json expected = {
        {"bundle", true},
        {"insertedScriptRan", false},
        {"eval", "EvalError"},
        {"styleAttribute", "rgb(1, 2, 3)"},
        {"styleElement", "rgb(4, 5, 6)"},
        {"srcdocStyle", "rgb(7, 8, 9)"},
        {"srcdocScriptRan", false},
        {"frameHasHandlers", true},
        {"frameHasBridge", false},
        {"dataImage", "shown"},
        {"remoteImage", "not shown"},
        {"assetImage", "not shown"},
        {"assetHttpsImage", "not shown"},
        {"remoteFetch", "TypeError"},
        {"ownFetch", 200},
        {"policyHeader", expected_header},
        {"prototypeExtended", true},
        {"origin", "velmora://localhost"},
        {"secure", true},
    };
    for (auto& [key, want] : expected.items()) {
      // A key the probe did not return compares as JSON null, so a missing field fails with "got
      // null" in its detail.
      const json got = v.contains(key) ? v[key] : json();
      h.expect("policy: " + key, got == want, "got " + got.dump() + ", expected " + want.dump());
    }
  });
  // Runs after the probe step, so any remote image or fetch that got through would already show in
  // the server's count.
  h.add([&h, &server](Harness::Next next) {
    h.expect("policy: the outside server got no request", server.requests == 0,
             std::to_string(server.requests.load()) + " requests");
    next();
  });
}

std::string rejects(std::string_view call) {
  // Wraps a call so that a rejection resolves to [typeof error, error] and a call that resolves
  // gives "resolved"; a test then sees both the reason and that it is a string.
  return "try { await velmora.invoke(" + std::string(call) +
         "); return 'resolved'; } "
         "catch (e) { return [typeof e, e]; }";
}

void add_data_root_checks(Harness& h) {
  const fs::path root = fs::path(env("XDG_DATA_HOME")) / "Velmora";
  h.add([&h, root](Harness::Next next) {
    std::set<std::string> names;
    // The names go into a sorted set, which std::ranges::includes needs.
    for (const auto& e : fs::directory_iterator(root)) names.insert(e.path().filename().string());
    const std::set<std::string> folders = {"cards", "备份", "logs", "i18n", "exports", "assets"};
    // Each listed folder and data.db must exist; the loop below then admits nothing else besides
    // data.db-wal and data.db-shm.
    bool ok = std::ranges::includes(names, folders) && names.contains("data.db");
    std::string listing;
    for (const auto& n : names) {
      listing += n + " ";
      ok = ok && (folders.contains(n) || n == "data.db" || n == "data.db-wal" || n == "data.db-shm");
    }
    h.expect("data root: only data.db and the six folders", ok, listing);
    next();
  });
  h.add([&h, root](Harness::Next next) {
    const std::string log = file_text(root / "logs/error.log");
    // regex_match needs the whole log to be this one timestamped line. The log is read before this
    // function's own write_log runs, so any earlier line, such as one from the keyless write_log
    // of the key checks, fails the check.
    static const std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[INFO\] 日志系统已初始化\n)");
    h.expect("data root: the log holds its start-up line", std::regex_match(log, line), log);
    // Of the file's permission bits only owner read and write may be set, as in mode 0600.
    h.expect("data root: data.db is private", (fs::status(root / "data.db").permissions() & fs::perms::all) ==
                                                  (fs::perms::owner_read | fs::perms::owner_write));
    next();
  });
  h.expect_js("data root: write_log through the command bridge",
              "return await velmora.invoke('write_log', {level: 'info', message: 'e2e'});", nullptr);
  h.expect_js(
      "data root: a command's invalid args arrive as a string", rejects("'write_log', {level: 1}"),
      json{"string", "invalid args `level` for command `write_log`: invalid type: integer `1`, expected a string"});
  h.js("data root: get_app_paths under the temporary root", "return await velmora.invoke('get_app_paths');",
       [&h, root](const json& v) {
         // Every path in the reply must start with the test's data root; a reply that is empty or
         // not an object fails.
         bool ok = v.is_object() && !v.empty();
         for (const auto& [key, value] : v.items())
           ok = ok && value.is_string() && value.get<std::string>().starts_with(root.string());
         h.expect("data root: get_app_paths under the temporary root", ok, v.dump());
       });
}

void add_window_checks(Harness& h, shell::gtk::Shell& shell) {
  h.add([&h, &shell](Harness::Next next) {
    GtkWindow* w = shell.window();
    h.expect("window: title", std::string(gtk_window_get_title(w)) == "Velmora  Velmora");
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(w, &width, &height);
    h.expect("window: inner size 1280x800", width == 1280 && height == 800,
             std::to_string(width) + "x" + std::to_string(height));
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(w)), &x, &y);
    // The expected origin is where a 1280x800 window is centred on a 1920x1080 screen: (1920 −
    // 1280) / 2 = 320 and (1080 − 800) / 2 = 140.
    h.expect("window: centred at 320,140", x == 320 && y == 140, std::to_string(x) + "," + std::to_string(y));
    GList* icons = gtk_window_get_default_icon_list();
    // There must be exactly one default icon: 32×32 with alpha and a row stride of 128 bytes (32 ×
    // 4), so 4096 bytes in all. Each fourth byte from index 3 is an alpha byte, and each must be
    // 255.
    bool icon_ok = icons && g_list_length(icons) == 1;
    if (icon_ok) {
      auto* p = GDK_PIXBUF(icons->data);
      icon_ok = gdk_pixbuf_get_width(p) == 32 && gdk_pixbuf_get_height(p) == 32 && gdk_pixbuf_get_has_alpha(p) &&
                gdk_pixbuf_get_rowstride(p) == 128;
      const guchar* px = gdk_pixbuf_read_pixels(p);
      for (int i = 3; icon_ok && i < 4096; i += 4) icon_ok = px[i] == 255;
    }
    // g_list_free frees only the list's nodes.
    g_list_free(icons);
    h.expect("window: default icon 32x32 RGBA, opaque", icon_ok);
    h.expect("window: the web view takes no drops", gtk_drag_dest_get_target_list(GTK_WIDGET(shell.view())) == nullptr);
    GdkRGBA background{};
    webkit_web_view_get_background_color(shell.view(), &background);
    // Channels are doubles from 0 to 1; multiplying by 255 and rounding gives the byte, so 1.0
    // becomes 255.
    const auto byte = [](double channel) { return static_cast<std::uint8_t>(std::lround(channel * 255)); };
    const shell::Rgb shown{byte(background.red), byte(background.green), byte(background.blue)};
    h.expect("window: before its first frame the view shows the page's light background",
             shown == shell::kPageBackgroundLight && background.alpha == 1.0,
             shell::gtk::take_string(gdk_rgba_to_string(&background)));
    WebKitFeatureList* features = webkit_settings_get_all_features();
    std::string hints_on;
    // Goes through every WebKit feature and records each one that is both in the shell's
    // network-hint list and enabled in the view's settings; the list must end up empty.
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
      WebKitFeature* f = webkit_feature_list_get(features, i);
      const std::string id = webkit_feature_get_identifier(f);
      if (std::ranges::find(shell::gtk::kNetworkHintFeatures, id) != std::end(shell::gtk::kNetworkHintFeatures) &&
          webkit_settings_get_feature_enabled(webkit_web_view_get_settings(shell.view()), f))
        hints_on += id + " ";
    }
    webkit_feature_list_unref(features);
    h.expect("window: link preconnect and DNS prefetch are off", hints_on.empty(), hints_on);
    h.expect("window: hardware acceleration is off",
             webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(shell.view())) ==
                 WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    next();
  });
  h.expect_js("window: title query", "return await velmora.invoke('plugin:window|title');", "Velmora  Velmora");
  h.expect_js("window: inner size query", "return await velmora.invoke('plugin:window|inner_size');",
              json{{"width", 1280}, {"height", 800}});
  // nlohmann reads this as [["main"], ["main"], true]: two one-element lists and a boolean.
  h.expect_js(
      "window: lists",
      "return [await velmora.invoke('plugin:window|get_all_windows'), "
      "await velmora.invoke('plugin:webview|get_all_webviews'), await velmora.invoke('plugin:window|is_resizable')];",
      json{{"main"}, {"main"}, true});
  h.add([&shell](Harness::Next next) {
    // Asks for 600×400. The next step waits for the size to settle, since GTK applies a resize
    // asynchronously.
    gtk_window_resize(shell.window(), 600, 400);
    next();
  });
  h.wait_until("window: a resize is clamped to 1024x680", [&shell] {
    int width = 0, height = 0;
    gtk_window_get_size(shell.window(), &width, &height);
    GtkAllocation a{};
    gtk_widget_get_allocation(GTK_WIDGET(shell.view()), &a);
    // Both the window and the view's allocation must reach 1024x680 before the wait ends.
    return width == 1024 && height == 680 && a.width == 1024 && a.height == 680;
  });
}

void add_bridge_checks(Harness& h) {
  h.expect_js("bridge: the first call succeeds", "return await velmora.invoke('plugin:app|version');", "0.3.0");
  h.expect_js("bridge: a text reply is a string",
              "const v = await velmora.invoke('e2e_echo', {value: 'x'}); return [typeof v, v];", json{"string", "x"});
  h.expect_js("bridge: not found", rejects("'no_such_command'"), json{"string", "Command no_such_command not found"});
  h.expect_js(
      "bridge: invalid args", rejects("'plugin:path|join', {}"),
      json{"string",
           "invalid args `paths` for command `plugin:path|join`: command plugin:path|join missing required key paths"});
  // A lone high surrogate in the value makes the keyed message fail to parse, and the rejection
  // text must start with the IPC prefix.
  h.expect_js("bridge: a keyed message that does not parse gets an error",
              "try { await velmora.invoke('e2e_echo', {value: '\\ud800'}); return 'resolved'; } "
              "catch (e) { return [typeof e, e.startsWith('invalid IPC message: ')]; }",
              json{"string", true});
  h.expect_js("bridge: path join", "return await velmora.invoke('plugin:path|join', {paths: ['/a', 'b/c.png']});",
              "/a/b/c.png");
  // The raw text holds JS escapes and is pasted into a JS double-quoted literal below: a quote, a
  // backslash, U+2028, a closing script tag, a CJK character, an emoji written both literally and
  // as a surrogate pair, and a NUL. The echo must return it unchanged.
  const std::string tricky = R"(\" \\ \u2028 </script> 丁 😀 \u0000 \ud83d\ude00)";
  h.expect_js("bridge: unicode echo",
              "const v = \"" + tricky + "\"; return (await velmora.invoke('e2e_echo', {value: v})) === v;", true);
  // Fifty calls are in flight at once, and each reply must match its own call.
  h.expect_js(
      "bridge: 50 concurrent calls",
      "const all = await Promise.all([...Array(50).keys()].map(i => velmora.invoke('e2e_echo', {value: 'n' + i})));"
      "return all.every((v, i) => v === 'n' + i);",
      true);
  // All 201 events must arrive in order before the reply. The 5 events emitted after unlisten must
  // not reach the array, so got.length stays 201.
  h.expect_js("bridge: events arrive in order before the reply, none after unlisten", R"JS(
      const got = [];
      const unlisten = await velmora.listen("chat-stream", e => got.push(e));
      const reply = await velmora.invoke("e2e_emit", {count: 201});
      const before = got.length;
      const ordered = got.every((e, i) => e.event === "chat-stream" && e.payload.type === "delta" && e.payload.content === String(i));
      await unlisten();
      await velmora.invoke("e2e_emit", {count: 5});
      return [reply, before, ordered, got.length];
    )JS",
              json{"done", 201, true, 201});
  // The faulty listener throws once, on event 3, and the other listener must still receive all ten
  // events.
  h.expect_js("bridge: a listener that throws keeps every later event and listener", R"JS(
      const got = [];
      let thrown = 0;
      const offFaulty = await velmora.listen("chat-stream", e => {
        if (e.payload.content === "3") { thrown++; throw new Error("listener fault"); }
      });
      const offGood = await velmora.listen("chat-stream", e => got.push(e.payload.content));
      await velmora.invoke("e2e_emit", {count: 10});
      await offFaulty();
      await offGood();
      return [thrown, got.join(",")];
    )JS",
              json{1, "0,1,2,3,4,5,6,7,8,9"});
  // nlohmann reads the triple braces as an array that holds the one payload object {n: 1}.
  h.expect_js("bridge: a page emit reaches page listeners", R"JS(
      const got = [];
      const unlisten = await velmora.listen("e2e-ping", e => got.push(e.payload));
      await velmora.invoke("plugin:event|emit", {event: "e2e-ping", payload: {n: 1}});
      await unlisten();
      return got;
    )JS",
              json{{{"n", 1}}});
}

void add_grant_checks(Harness& h, shell::gtk::Shell& shell, FakeBrowser& browser) {
  h.expect_js("grants: set_title refused", rejects("'plugin:window|set_title', {value: 'x'}"),
              json{"string", "Command plugin:window|set_title not allowed by ACL"});
  h.add([&h, &shell](Harness::Next next) {
    // The refused set_title must have left the native window title unchanged.
    h.expect("grants: title unchanged", std::string(gtk_window_get_title(shell.window())) == "Velmora  Velmora");
    next();
  });
  h.expect_js("grants: granted but not implemented", rejects("'plugin:app|shell_version'"),
              json{"string", "Command plugin:app|shell_version not found"});
  h.expect_js("grants: opener refuses file URLs", rejects("'plugin:opener|open_url', {url: 'file:///etc/passwd'}"),
              json{"string", "Not allowed to open url file:///etc/passwd"});
  h.expect_js("grants: opener refuses a named program",
              rejects("'plugin:opener|open_url', {url: 'https://x.test/', with: 'firefox'}"),
              json{"string", "Not allowed to open url https://x.test/ with firefox"});
  h.expect_js("grants: open_url admitted",
              "return await velmora.invoke('plugin:opener|open_url', {url: 'https://example.test/p?q=1'});", nullptr);
  // Waits for the fake browser's marker to hold the exact URL, query included.
  h.wait_until("grants: the default https handler got the URL",
               [&browser] { return browser.opened() == "https://example.test/p?q=1"; });
}

void add_scheme_checks(Harness& h) {
  // The module client's loading (checked with the policy) shows the script's type.
  h.expect_js("scheme: files, 404 and the query", R"JS(
      const js = await fetch("/assets/client.js");
      const missing = await fetch("/missing.js");
      const queried = await fetch("/index.html?x=1#y");
      const root = await fetch("/");
      return [js.status, js.headers.get("content-security-policy"), missing.status, (await missing.text()).length,
              queried.status, root.status, root.headers.get("content-security-policy") !== null];
    )JS",
              json{200, nullptr, 404, 0, 200, 200, true});
}

// The standard-error line a load writes about `count` calls without the key of the load before.
std::string count_line(std::uint64_t count) {
  // Builds the expected line with the shell's own KeylessLog: drop `count` calls, then take the
  // line the next page load would write.
  shell::KeylessLog log;
  for (std::uint64_t i = 0; i < count; ++i) (void)log.dropped();
  return *log.page_loaded();
}

// How a call's promise settled: "no answer" (WebKit resolves a dropped call with undefined),
// ["answered", value] or ["rejected", text]; "pending" until then.
constexpr char kSettle[] = R"JS(
  const settle = (promise, into) => promise.then(v => into(v === undefined ? "no answer" : ["answered", v]),
                                                 e => into(["rejected", String(e)]));
)JS";

// Calls without the key, raw or from a subframe, are dropped at once: nothing runs, no answer
// (WebKit settles a dropped call's promise with undefined), nothing held, one standard-error line
// per load, and the count at the next load. (The data-root checks later find the keyless
// write_log absent from the log.)
void add_key_checks(Harness& h, shell::gtk::Shell& shell) {
  // Static, so the capture outlives this function and the step lambdas can use it without
  // capturing it; its file lies in the data home.
  static StderrCapture capture(fs::path(env("XDG_DATA_HOME")) / "stderr.txt");
  h.add([](Harness::Next next) {
    capture.begin();
    next();
  });
  // The raw postMessage carries no key. The keyed echo that follows must still be answered, and by
  // then the raw call's promise must have settled as "no answer".
  h.expect_js("key: a keyless call runs nothing and gets no answer", std::string(kSettle) + R"JS(
      let settled = "pending";
      settle(window.webkit.messageHandlers.velmora.postMessage(
                 '{"cmd":"write_log","args":{"level":"error","message":"keyless","apiKey":"sk-e2e-secret"}}'),
             s => { settled = s; });
      const v = await velmora.invoke("e2e_echo", {value: "y"});
      return [v, settled];
    )JS",
              json{"y", "no answer"});
  h.expect_js("key: a subframe's call gets no answer", std::string(kSettle) + R"JS(
      const frame = document.createElement("iframe");
      await new Promise(r => { frame.onload = r; document.body.appendChild(frame); });
      let settled = "pending";
      settle(frame.contentWindow.webkit.messageHandlers.velmora.postMessage('{"cmd":"e2e_echo","args":{"value":"f"}}'),
             s => { settled = s; });
      await velmora.invoke("e2e_echo", {value: "y"});
      frame.remove();
      return settled;
    )JS",
              "no answer");
  // `seen` counts each kind of settlement, and all 10,000 must be "no answer".
  h.expect_js("key: 10,000 keyless calls, none answered", std::string(kSettle) + R"JS(
      const seen = {};
      const handler = window.webkit.messageHandlers.velmora;
      for (let i = 0; i < 10000; i++) settle(handler.postMessage("no key " + i), s => { seen[s] = (seen[s] || 0) + 1; });
      await velmora.invoke("e2e_echo", {value: "after"});
      return seen;
    )JS",
              json{{"no answer", 10000}});
  h.add([&h, &shell](Harness::Next next) {
    // held_calls must be zero, because dropped calls keep nothing. The captured standard error
    // must hold exactly one unkeyed line for this load, with neither the key-like text nor the
    // bulk messages' text.
    h.expect("key: no call is held", shell.held_calls() == 0, std::to_string(shell.held_calls()));
    const std::string err = capture.end();
    h.expect("key: one standard-error line for the load, without the message",
             count_lines(err, shell::kUnkeyedLine) == 1 && err.find("sk-e2e") == std::string::npos &&
                 err.find("no key") == std::string::npos,
             err);
    // The capture restarts here, so the next step sees only what the reload writes.
    capture.begin();
    next();
  });
  h.reload("key: the page reloads");
  // The reload step ends when the load finishes, which can be before the client exists, so this
  // polls for it.
  h.expect_js("key: the client is back",
              "while (!window.velmora) await new Promise(r => setTimeout(r, 0)); return true;", true);
  h.add([&h](Harness::Next next) {
    const std::string err = capture.end();
    // 10,002 is the 10,000 bulk calls plus the one raw keyless call and the one subframe call; the
    // capture must hold only that count line.
    h.expect("key: the next load writes the count, and only that", err == count_line(10'002) + "\n", err);
    next();
  });
}

void add_dialog_checks(Harness& h, ScriptedChooser& chooser) {
  h.add([&chooser](Harness::Next next) {
    // Three answers for the three requests below, in order: a path, a cancel, and a save path.
    chooser.reset();
    chooser.queue_open(std::vector<std::string>{"/tmp/card.json"});
    chooser.queue_open(std::nullopt);
    chooser.queue_save("/tmp/saved/image.png");
    next();
  });
  const std::string open =
      "velmora.invoke('plugin:dialog|open', {options: {multiple: false, filters: [{name: 'JSON', extensions: "
      "['json']}]}})";
  // The cancelled open resolves to null, so the expected array has null in the middle.
  h.expect_js("dialogs: open, cancel, save",
              "return [await " + open + ", await " + open +
                  ", await velmora.invoke('plugin:dialog|save', {options: {defaultPath: 'image.png', "
                  "filters: [{name: 'PNG Image', extensions: ['png']}]}})];",
              json{"/tmp/card.json", nullptr, "/tmp/saved/image.png"});
  h.add([&h, &chooser](Harness::Next next) {
    const auto& opens = chooser.opens();
    // The cancelled second open must also be recorded, so there are two in all; the filters are
    // checked on the first.
    h.expect("dialogs: the chooser saw the open options",
             opens.size() == 2 && !opens[0].multiple && describe_filters(opens[0].filters) == "JSON [json] []",
             opens.empty() ? "none" : describe_filters(opens[0].filters));
    h.expect("dialogs: the chooser saw the save options",
             chooser.saves().size() == 1 && chooser.saves()[0].default_path == "image.png" &&
                 describe_filters(chooser.saves()[0].filters) == "PNG Image [png] []");
    // No answer may be left over, and no request may have gone without one.
    h.expect("dialogs: every answer used", chooser.queued() == 0 && chooser.unanswered() == 0);
    next();
  });
}

// Blob downloads land in the run's temporary download folder, never over a file; a blob link
// without "download" leaves the page where it was.
void add_download_checks(Harness& h) {
  const fs::path folder = shell::gtk::download_folder();
  // The download folder must sit directly in the parent of XDG_CONFIG_HOME. Otherwise no download
  // check is added and one failure is recorded.
  const fs::path state = fs::path(env("XDG_CONFIG_HOME")).parent_path();
  if (state.empty() || folder.parent_path() != state) {
    // Never download into a real user's folder: only into run_e2e.sh's temporary one.
    h.expect("downloads: the download folder is the run's own", false, folder.string());
    return;
  }
  // Clicks a blob link of `args` (name, text); true when its URL is a blob of the page's origin.
  const auto save = [](const std::string& args) {
    // Each click also sets __e2eStay, which survives only if the page does not navigate away.
    return std::string(kClickBlobLink) + "window.__e2eStay = 'here'; return clickBlobLink(" + args +
           ").startsWith('blob:velmora://localhost/');";
  };
  // The listener must be in place before the first click, or early reports would be missed.
  h.expect_js("downloads: the page listens for the reports",
              "window.__downloads = [];"
              "await velmora.listen('download-finished', (e) => window.__downloads.push(e.payload)); return true;",
              true);
  h.expect_js("downloads: a blob link with download", save("'a.txt', 'first'"), true);
  h.wait_until("downloads: saved into the download folder",
               [folder] { return file_text(folder / "a.txt") == "first"; });
  h.expect_js("downloads: the same name again", save("'a.txt', 'second'"), true);
  // A second file with the same name must not overwrite the first; it gets " (1)" before the
  // extension.
  h.wait_until("downloads: the second gets \" (1)\"", [folder] { return file_text(folder / "a (1).txt") == "second"; });
  h.expect_js("downloads: a blob link without download", save("null, 'third'"), true);
  // A link without download gives no chosen name, so this searches the folder for any file holding
  // "third".
  h.wait_until("downloads: the linked blob is saved too", [folder] {
    for (const auto& e : fs::directory_iterator(folder))
      if (file_text(e.path()) == "third") return true;
    return false;
  });
  // Polls until three reports have arrived. The third report's path is read back to check that it
  // holds "third", and every error field must be null.
  h.js("downloads: each is reported to the page, with the path it was saved under",
       "while (window.__downloads.length < 3) await new Promise((r) => setTimeout(r, 20));"
       "return window.__downloads.map((d) => [d.url.startsWith('blob:velmora://localhost/'), d.path, d.error]);",
       [&h, folder](const json& v) {
         const bool ok = v.size() == 3 && v[0] == json{true, (folder / "a.txt").string(), nullptr} &&
                         v[1] == json{true, (folder / "a (1).txt").string(), nullptr} && v[2][0] == true &&
                         v[2][1].is_string() && file_text(v[2][1].get<std::string>()) == "third" && v[2][2].is_null();
         h.expect("downloads: each is reported to the page, with the path it was saved under", ok, v.dump());
       });
  // Neither the address nor the marker variable may have changed, so no click navigated.
  h.expect_js("downloads: the page stayed where it was", "return [location.href, window.__e2eStay];",
              json{shell::kPageUrl, "here"});
  h.add([&h, folder](Harness::Next next) {
    // Checked after the second save of the same name, which must have gone elsewhere.
    h.expect("downloads: the first file is unchanged", file_text(folder / "a.txt") == "first");
    next();
  });
}

// A 1×1 PNG and its Base64 text.
constexpr unsigned char kPixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0xf8, 0xcf, 0x50, 0x0f, 0x00, 0x03, 0x86, 0x01, 0x80,
    0x5a, 0x34, 0x7d, 0x6b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};
// The Base64 text that the page's FileReader must give for kPixelPng's bytes; the file-input
// checks compare against it.
constexpr char kPixelPngBase64[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// Clicks a new file input (`setup` shapes it) and waits for its change or cancel event; resolves
// to [event, [[name, type, Base64 of the bytes] per file]].
std::string file_input_js(std::string_view setup) {
  // `setup` runs on the input before it is attached and clicked. Each chosen file is returned as
  // its name, its MIME type, and the Base64 part after the data URL's comma.
  return "const input = document.createElement('input'); input.type = 'file';" + std::string(setup) + R"JS(
      document.body.appendChild(input);
      const event = new Promise(r => { input.onchange = () => r("change"); input.oncancel = () => r("cancel"); });
      input.click();
      const got = await event;
      const files = [];
      for (const f of input.files) {
        const url = await new Promise((res, rej) => {
          const r = new FileReader();
          r.onload = () => res(r.result);
          r.onerror = rej;
          r.readAsDataURL(f);
        });
        files.push([f.name, f.type, url.slice(url.indexOf(",") + 1)]);
      }
      input.remove();
      return [got, files];
    )JS";
}

// <input type="file"> goes through the scripted chooser: accept becomes a MIME filter, multiple
// is kept, the chosen files reach the page, a cancel leaves none.
void add_file_input_checks(Harness& h, ScriptedChooser& chooser) {
  const fs::path png = fs::path(env("XDG_DATA_HOME")) / "pixel.png";
  const fs::path notes = fs::path(env("XDG_DATA_HOME")) / "notes.txt";
  const json png_file = {"pixel.png", "image/png", kPixelPngBase64};
  // Adds a step that resets the chooser and queues one answer, so each file-input check starts
  // with empty records.
  auto queue = [&h, &chooser](ScriptedChooser::Paths paths) {
    h.add([&chooser, paths](Harness::Next next) {
      chooser.reset();
      chooser.queue_open(paths);
      next();
    });
  };
  // The files are written in a step, so they exist before the chooser hands their paths to the
  // page.
  h.add([png, notes](Harness::Next next) {
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kPixelPng), sizeof kPixelPng);
    std::ofstream(notes, std::ios::binary) << "notes";
    next();
  });
  queue(std::vector<std::string>{png.string()});
  // accept = 'image/png' must reach the chooser as one filter named image/png and holding that
  // MIME type, as the next step checks.
  h.expect_js("file input: the chosen PNG reaches the page", file_input_js("input.accept = 'image/png';"),
              json{"change", {png_file}});
  h.add([&h, &chooser](Harness::Next next) {
    const auto& opens = chooser.opens();
    h.expect(
        "file input: the chooser saw the MIME filter, one file",
        opens.size() == 1 && !opens[0].multiple && describe_filters(opens[0].filters) == "image/png [] [image/png]",
        opens.empty() ? "none" : describe_filters(opens[0].filters));
    next();
  });
  queue(std::vector<std::string>{png.string(), notes.string()});
  h.expect_js("file input: multiple files", file_input_js("input.multiple = true;"),
              json{"change", {png_file, {"notes.txt", "text/plain", "bm90ZXM="}}});
  h.add([&h, &chooser](Harness::Next next) {
    const auto& opens = chooser.opens();
    h.expect("file input: the chooser saw multiple, no filter",
             opens.size() == 1 && opens[0].multiple && opens[0].filters.empty());
    next();
  });
  queue(std::vector<std::string>{png.string(), notes.string()});
  // A non-multiple input given two paths passes only the first to the page.
  h.expect_js("file input: a single input takes the first of several", file_input_js(""), json{"change", {png_file}});
  queue(std::nullopt);
  // A cancel fires the cancel event and leaves input.files empty.
  h.expect_js("file input: cancel", file_input_js(""), json{"cancel", json::array()});
  h.add([&h, &chooser](Harness::Next next) {
    h.expect("file input: every answer used", chooser.queued() == 0 && chooser.unanswered() == 0);
    next();
  });
}

// The counter sees the main page's violations from document start.
void add_violation_checks(Harness& h) {
  // The counter runs as a user script from document start and must have seen nothing by the time
  // the bridge is ready.
  h.expect_violations("violations: none at load", 0);
  // The inserted script must not run. After one task turn the counter holds one violation, whose
  // directive is script-src-elem.
  h.expect_js("violations: an inserted inline script is counted", R"JS(
      const s = document.createElement("script");
      s.textContent = "window.__e2eInline = true";
      document.body.appendChild(s);
      await new Promise(r => setTimeout(r, 0));
      const seen = window.__velmoraE2eViolations();
      return [window.__e2eInline === true, seen.length, seen[0].split(" ")[0]];
    )JS",
              json{false, 1, "script-src-elem"});
}

// The shell's own dialog, shown for real: its texts, a screenshot, a real click on a button.
GtkWidget* shown_message_dialog() {
  // Returns the last mapped message dialog among the toplevels, or null when none is shown.
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it; it = it->next)
    if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_mapped(GTK_WIDGET(it->data))) found = GTK_WIDGET(it->data);
  g_list_free(all);
  return found;
}

// The labels of the buttons inside `widget`, in order.
void collect_buttons(GtkWidget* widget, std::vector<GtkWidget*>& out) {
  // Walks depth first through containers; gtk_container_forall also visits internal children, such
  // as a dialog's action area.
  if (GTK_IS_BUTTON(widget)) out.push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { collect_buttons(child, *static_cast<std::vector<GtkWidget*>*>(data)); },
        &out);
}

// Searches only the shown message dialog, and gives null when no dialog is up or no button has
// that label.
GtkWidget* button_labelled(const char* label) {
  std::vector<GtkWidget*> buttons;
  if (GtkWidget* dialog = shown_message_dialog()) collect_buttons(dialog, buttons);
  for (GtkWidget* b : buttons)
    if (const char* l = gtk_button_get_label(GTK_BUTTON(b)); l && std::string(l) == label) return b;
  return nullptr;
}

// Builds one text, "title | text | secondary | [button]…", to compare with an expected string.
std::string describe_dialog(GtkWidget* dialog) {
  char* text = nullptr;
  char* secondary = nullptr;
  g_object_get(dialog, "text", &text, "secondary-text", &secondary, nullptr);
  std::vector<GtkWidget*> buttons;
  collect_buttons(dialog, buttons);
  std::string out = std::string(gtk_window_get_title(GTK_WINDOW(dialog))) + " | " + shell::gtk::take_string(text) +
                    " | " + shell::gtk::take_string(secondary) + " |";
  for (GtkWidget* b : buttons) out += std::string(" [") + gtk_button_get_label(GTK_BUTTON(b)) + "]";
  return out;
}

void add_prompt_checks(Harness& h, shell::gtk::Shell& shell) {
  using Choice = shell::gtk::RecoveryPrompts::Choice;
  // Static, so later steps can reach the native prompts and the answers without capturing them;
  // the prompts are created when the first step runs.
  static std::unique_ptr<shell::gtk::RecoveryPrompts> native;
  static std::vector<Choice> answers;
  // Each answer is appended, so the list shows both which button answered and that each question
  // was answered exactly once.
  const auto ask = [&shell] { native->ask_unresponsive(shell.window(), [](Choice c) { answers.push_back(c); }); };
  h.add([&shell, ask](Harness::Next next) {
    native = shell::gtk::native_recovery_prompts();
    ask();
    next();
  });
  h.wait_until("prompts: the question is on the screen", [] { return shown_message_dialog() != nullptr; });
  h.add([&h, &shell](Harness::Next next) {
    GtkWidget* d = shown_message_dialog();
    // The question's title appears twice: once as the window title and once as the dialog's
    // primary text.
    const std::string expected = std::string(shell::kUnresponsiveTitle) + " | " + shell::kUnresponsiveTitle + " | " +
                                 shell::kUnresponsiveText + " | [" + shell::kWaitLabel + "] [" + shell::kReloadLabel +
                                 "]";
    h.expect("prompts: the question's title, text and buttons", d && describe_dialog(d) == expected,
             d ? describe_dialog(d) : "none");
    h.expect("prompts: modal over the main window",
             d && gtk_window_get_modal(GTK_WINDOW(d)) && gtk_window_get_transient_for(GTK_WINDOW(d)) == shell.window());
    next();
  });
  h.screenshot_screen("shell-unresponsive-dialog");
  real_click_widget(h, "prompts: a real click on 重新加载", [] { return button_labelled(shell::kReloadLabel); });
  // Waits until the only answer is reload and no message dialog is shown.
  h.wait_until("prompts: the click answers reload, once, and the dialog goes",
               [] { return answers == std::vector{Choice::reload} && !shown_message_dialog(); });
  h.add([ask](Harness::Next next) {
    ask();
    next();
  });
  h.wait_until("prompts: asked again", [] { return shown_message_dialog() != nullptr; });
  real_click_widget(h, "prompts: a real click on 等待", [] { return button_labelled(shell::kWaitLabel); });
  h.wait_until("prompts: the click answers wait", [] {
    return answers == std::vector{Choice::reload, Choice::wait} && !shown_message_dialog();
  });
  h.add([ask](Harness::Next next) {
    ask();
    next();
  });
  h.wait_until("prompts: asked a third time", [] { return shown_message_dialog() != nullptr; });
  h.add([&h](Harness::Next next) {
    native->withdraw();
    // Withdrawing closes the third question without an answer, so `answers` still holds two.
    h.expect("prompts: a withdrawn question goes unanswered", !shown_message_dialog() && answers.size() == 2);
    next();
  });
  h.add([&shell](Harness::Next next) {
    native->tell_reloaded(shell.window(), shell::reloaded_text(shell::ProcessEnd::crashed, 2048));
    next();
  });
  h.wait_until("prompts: the notice is on the screen", [] { return shown_message_dialog() != nullptr; });
  h.add([&h](Harness::Next next) {
    GtkWidget* d = shown_message_dialog();
    const std::string expected = std::string(shell::kReloadedTitle) + " | " + shell::kReloadedTitle + " | " +
                                 shell::reloaded_text(shell::ProcessEnd::crashed, 2048) + " | [" +
                                 shell::kReloadedOkLabel + "]";
    h.expect("prompts: the notice's title, text and button", d && describe_dialog(d) == expected,
             d ? describe_dialog(d) : "none");
    next();
  });
  h.screenshot_screen("shell-reloaded-notice");
  real_click_widget(h, "prompts: a real click on 确定", [] { return button_labelled(shell::kReloadedOkLabel); });
  h.wait_until("prompts: the notice goes", [] { return !shown_message_dialog(); });
}

// After the web process ended on its own, the page is at the recovered address and answers.
void expect_recovered(Harness& h, ScriptedPrompts& prompts, const std::string& name, const std::string& notice_part) {
  h.wait_until(
      name + ": the page is loaded again at the card list, with a notice",
      [&h, &prompts] {
        const char* uri = webkit_web_view_get_uri(h.view());
        return prompts.told().size() == 1 && uri && std::string(uri) == shell::kRecoveredPageUrl &&
               !webkit_web_view_is_loading(h.view());
      },
      30000);
  h.add([&h, &prompts, name, notice_part](Harness::Next next) {
    const std::string told = prompts.told().empty() ? "" : prompts.told()[0];
    h.expect(name + ": the notice names what happened", told.find(notice_part) != std::string::npos, told);
    // A process that ended on its own must lead only to a notice, never to a question.
    h.expect(name + ": no question was asked", prompts.asked() == 0);
    next();
  });
  // The reloaded page must carry ?recovered=1 and the #/cards route and answer through the bridge
  // again.
  h.expect_js(name + ": the reloaded page answers",
              "while (!window.velmora) await new Promise(r => setTimeout(r, 0));"
              "return [await velmora.invoke('plugin:app|version'), location.search, location.hash];",
              json{"0.3.0", "?recovered=1", "#/cards"});
}

void add_crash_checks(Harness& h, ScriptedPrompts& prompts) {
  h.add([&h, &prompts](Harness::Next next) {
    // Resets the scripted prompts so the notice count starts at zero, then kills every web process
    // found with SIGKILL.
    prompts.reset();
    const auto pids = web_processes();
    h.expect("crash: the web process is found", !pids.empty());
    for (pid_t pid : pids) kill(pid, SIGKILL);
    next();
  });
  expect_recovered(h, prompts, "crash", "页面进程意外结束");
}

// Allocates 64 MiB at a time in one synchronous run, up to 1.5 GiB, far over the run's small
// limit: the page never yields until its process is ended.
constexpr char kHog[] = R"JS(
  setTimeout(() => {
    const hog = [];
    for (let i = 0; i < 24; i++) {
      const a = new Uint8Array(64 << 20);
      a.fill(1);
      hog.push(a);
    }
    window.__hog = hog;
  }, 200);
  return true;
)JS";

// The highest resident memory of any web process of this program, sampled every millisecond
// (the kernel's high-water mark and the resident size) while it runs.
class PeakMemory {
 public:
  // The sampler thread starts in the constructor. Every millisecond it walks this process's
  // WebKitWebProcess descendants and keeps the larger of each one's resident size and its VmHWM.
  PeakMemory()
      : thread_([this] {
          while (!stop_) {
            for (pid_t pid : shell::descendants_named(getpid(), "WebKitWebProcess")) {
              std::uint64_t high = shell::resident_bytes(pid).value_or(0);
              std::ifstream status("/proc/" + std::to_string(pid) + "/status");
              for (std::string line; std::getline(status, line);)
                if (line.rfind("VmHWM:", 0) == 0)
                  high = std::max<std::uint64_t>(high, std::stoull(line.substr(6)) * 1024);
              // Only the sampler thread writes peak_; being atomic lets the main thread read it at
              // any time.
              if (high > peak_) peak_ = high;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  // Not copyable, because the thread holds `this`.
  PeakMemory(const PeakMemory&) = delete;
  PeakMemory& operator=(const PeakMemory&) = delete;
  // Stops the loop and joins the thread, so no sample runs after destruction.
  ~PeakMemory() {
    stop_ = true;
    thread_.join();
  }
  std::uint64_t peak_bytes() const { return peak_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> peak_{0};
  std::thread thread_;
};

void add_memory_checks(Harness& h, ScriptedPrompts& prompts) {
  static std::unique_ptr<PeakMemory> peak;
  h.add([](Harness::Next next) {
    // Sampling starts before the page allocates, so the peak covers the whole run up to the kill.
    peak = std::make_unique<PeakMemory>();
    next();
  });
  h.expect_js("memory: a page allocates far over the limit in one run", kHog, true);
  // The notice must name the 300 MiB limit, the value of kSmallMemoryLimitMib.
  expect_recovered(h, prompts, "memory", "内存超过了上限（300 MiB）");
  h.add([&h](Harness::Next next) {
    // The peak is read before reset() stops the sampler.
    const double mib = static_cast<double>(peak->peak_bytes()) / (1024 * 1024);
    peak.reset();
    std::printf("shell_e2e: peak resident memory of the web process %.0f MiB (limit %u MiB)\n", mib,
                kSmallMemoryLimitMib);
    // The peak may exceed the limit by at most a tenth, which is 330 MiB for 300.
    h.expect("memory: the peak stays within the limit and a tenth", mib <= kSmallMemoryLimitMib * 1.1,
             std::to_string(mib) + " MiB");
    next();
  });
}

// The shell's own dialogs as a screen reader finds and answers them (on the accessibility bus).
void add_prompt_reading_checks(Harness& h, shell::gtk::Shell& shell) {
  using Choice = shell::gtk::RecoveryPrompts::Choice;
  static std::unique_ptr<shell::gtk::RecoveryPrompts> native;
  static std::vector<Choice> answers;
  const auto ask = [&shell] { native->ask_unresponsive(shell.window(), [](Choice c) { answers.push_back(c); }); };
  // The question and the notice are told apart on the accessibility bus by the alert role and
  // their titles.
  const json question = {{"role", "alert"}, {"name", shell::kUnresponsiveTitle}};
  const json notice = {{"role", "alert"}, {"name", shell::kReloadedTitle}};
  h.add([ask](Harness::Next next) {
    native = shell::gtk::native_recovery_prompts();
    ask();
    next();
  });
  // The question must be found once, and its outline must hold both button labels and the
  // question's text.
  expect_atspi(h, "read: the question, its text and buttons", {{"find", question}, {"outline", true}},
               [](const json& a) {
                 const std::string outline = a.value("outline", json::array()).dump();
                 return a["found"].size() == 1 && outline.find(shell::kWaitLabel) != std::string::npos &&
                        outline.find(shell::kReloadLabel) != std::string::npos &&
                        outline.find("5 秒没有响应") != std::string::npos;
               });
  // The wait button is found by role and name inside the question and pressed with the "click"
  // action, not with real input.
  atspi_act(h, "read: 等待 pressed through the bus", {{"role", "push button"}, {"name", shell::kWaitLabel}}, question,
            "click");
  h.wait_until("read: the answer is wait",
               [] { return answers == std::vector{Choice::wait} && !shown_message_dialog(); });
  expect_atspi(h, "read: the question is gone from the tree", {{"find", question}, {"until", "gone"}},
               [](const json& a) { return a["found"].empty(); });
  h.add([ask](Harness::Next next) {
    ask();
    next();
  });
  // Asks again so that withdraw has an open question to close.
  expect_atspi(h, "read: asked again", {{"find", question}}, [](const json& a) { return a["found"].size() == 1; });
  h.add([](Harness::Next next) {
    native->withdraw();
    next();
  });
  expect_atspi(h, "read: a withdrawn question is gone from the tree", {{"find", question}, {"until", "gone"}},
               [](const json& a) { return a["found"].empty(); });
  h.add([&shell](Harness::Next next) {
    native->tell_reloaded(shell.window(), shell::reloaded_text(shell::ProcessEnd::memory_limit, 2048));
    next();
  });
  // The notice must be found once, and its outline must hold the memory-limit text.
  expect_atspi(h, "read: the notice and its text", {{"find", notice}, {"outline", true}}, [](const json& a) {
    return a["found"].size() == 1 &&
           a.value("outline", json::array()).dump().find("内存超过了上限") != std::string::npos;
  });
  atspi_act(h, "read: 确定 pressed through the bus", {{"role", "push button"}, {"name", shell::kReloadedOkLabel}},
            notice, "click");
  h.wait_until("read: the notice goes", [] { return !shown_message_dialog(); });
  expect_atspi(h, "read: the notice is gone from the tree", {{"find", notice}, {"until", "gone"}},
               [](const json& a) { return a["found"].empty(); });
}

// The window manager's close while one of the shell's own modal dialogs is up: the last step.
// The program must end by itself (exit status 0); the run fails if it is still there 10 s later.
void add_close_checks(Harness& h, shell::gtk::Shell& shell, const std::string& name) {
  // The screenshot is taken while the modal dialog is still up.
  h.screenshot_screen("shell-close-" + name);
  // This step never calls next, so the harness stops here and the program must end because of the
  // close. If it is still running after 10 s, the timeout prints a failure and exits with 1
  // without cleanup.
  h.add([&shell, name](Harness::Next) {
    std::printf("shell_e2e: closing the window while %s\n", name.c_str());
    std::fflush(stdout);
    wm_close(shell.window());
    g_timeout_add(
        10000,
        +[](gpointer) -> gboolean {
          std::printf("shell_e2e: FAIL the program did not end after the window manager's close\n");
          std::fflush(stdout);
          _exit(1);
        },
        nullptr);
  });
}

void add_close_while_asked(Harness& h, shell::gtk::Shell& shell) {
  // A busy loop from 100 ms on freezes the page, and the step's own answer arrives before it
  // starts.
  h.expect_js("close: the page freezes", "setTimeout(() => { while (true) {} }, 100); return true;", true);
  // In this mode the native prompts are kept, so the shell's real question dialog is what appears.
  h.wait_until(
      "close: the shell asks", [] { return shown_message_dialog() != nullptr; }, 20000);
  add_close_checks(h, shell, "asked");
}

void add_close_while_told(Harness& h, shell::gtk::Shell& shell) {
  h.add([&h](Harness::Next next) {
    // Killing the web process makes the shell reload the page and show its native notice, since
    // the close modes keep the native prompts.
    for (pid_t pid : web_processes()) kill(pid, SIGKILL);
    next();
  });
  h.wait_until(
      "close: the notice after the reload is up", [] { return shown_message_dialog() != nullptr; }, 20000);
  add_close_checks(h, shell, "told");
}

int run(Mode mode) {
  // These are static because on_page_loaded and the harness steps run inside start_application
  // long after setup, and they use these objects without capturing them.
  static FakeServer server;
  static FakeBrowser browser;
  static Harness h;
  shell::gtk::ShellHooks hooks;
  hooks.drop_policy_header = mode == Mode::no_policy;
  hooks.console_to_stdout = true;
  // The raw pointers remain for the checks after the unique_ptrs move into hooks. In the close
  // modes owned_prompts is not handed over, and those checks never use *prompts.
  static ScriptedChooser* chooser = nullptr;
  auto owned_chooser = std::make_unique<ScriptedChooser>();
  chooser = owned_chooser.get();
  hooks.chooser = std::move(owned_chooser);
  static ScriptedPrompts* prompts = nullptr;
  auto owned_prompts = std::make_unique<ScriptedPrompts>();
  prompts = owned_prompts.get();
  // The close runs face the native dialogs.
  if (mode != Mode::close_asked && mode != Mode::close_told) hooks.prompts = std::move(owned_prompts);
  if (mode == Mode::memory_limit) hooks.web_memory_limit_mib = kSmallMemoryLimitMib;
  // The violation counter must run from document start for expect_violations and the violation
  // checks.
  hooks.user_scripts = {violation_counter_script()};
  hooks.on_window = [](shell::gtk::Shell& shell) {
    // Prints each failed load so the run's output shows why a page is missing; returning FALSE
    // leaves WebKit's own handling in place.
    g_signal_connect(shell.view(), "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer) -> gboolean {
                       std::printf("shell_e2e: load of %s failed: %s\n", uri, error->message);
                       return FALSE;
                     }),
                     nullptr);
  };
  hooks.on_page_loaded = [mode](shell::gtk::Shell& shell) {
    // Only the first finished load adds the steps and starts the run; later loads, such as reloads
    // and recoveries, return here.
    static bool started = false;
    if (started) return;
    started = true;
    // The load can finish a moment before the module client has run.
    h.expect_js("page: the bridge client is ready",
                "while (!window.velmora) await new Promise(r => setTimeout(r, 0)); return true;", true);
    switch (mode) {
      case Mode::all:
        add_violation_checks(h);
        add_bridge_checks(h);
        add_window_checks(h, shell);
        h.screenshot("shell-window");
        add_policy_checks(h, shell, server);
        h.screenshot("shell-policy");
        add_grant_checks(h, shell, browser);
        add_scheme_checks(h);
        add_key_checks(h, shell);
        add_dialog_checks(h, *chooser);
        add_download_checks(h);
        h.screenshot("shell-downloads");
        add_file_input_checks(h, *chooser);
        h.screenshot("shell-file-input");
        add_data_root_checks(h);
        // The native prompt checks and the crash check come last, because the crash reloads the
        // page, which later checks would otherwise face.
        add_prompt_checks(h, shell);
        add_crash_checks(h, *prompts);
        break;
      case Mode::memory_limit:
        add_memory_checks(h, *prompts);
        break;
      case Mode::no_policy:
        add_policy_checks(h, shell, server);
        break;
      case Mode::close_asked:
        add_close_while_asked(h, shell);
        break;
      case Mode::close_told:
        add_close_while_told(h, shell);
        break;
      case Mode::prompts_read:
        add_prompt_reading_checks(h, shell);
        break;
      case Mode::log_folder:
        h.expect_js("start-up completes when the log cannot be opened",
                    "return await velmora.invoke('plugin:app|name');", "velmora");
        break;
      case Mode::storage_write:
        h.expect_js("storage: write",
                    "localStorage.setItem('velmora-e2e', 'kept'); return localStorage.getItem('velmora-e2e');", "kept");
        break;
      case Mode::storage_read:
        h.expect_js("storage: read back after a restart", "return localStorage.getItem('velmora-e2e');", "kept");
        h.add([](Harness::Next next) {
          // Local storage must live in its own folder under the data home, apart from the Velmora
          // data root.
          const fs::path dir = fs::path(env("XDG_DATA_HOME")) / "com.orvantis.velmora" / "localstorage";
          h.expect("storage: kept outside the data root", fs::exists(dir) && !fs::is_empty(dir), dir.string());
          next();
        });
        break;
    }
    // On success destroying the window ends the loop; on any failure the process exits with 1 at
    // once.
    h.run(shell.view(), [&shell](int passed, int failed) {
      std::printf("shell_e2e: %d passed, %d failed\n", passed, failed);
      std::fflush(stdout);
      if (failed) _exit(1);
      gtk_widget_destroy(GTK_WIDGET(shell.window()));  // ends the loop; the program exits 0
    });
  };
  shell::gtk::start_application(test_parts(), std::move(hooks));
}

}  // namespace
}  // namespace velmora::e2e

int main(int argc, char** argv) {
  using velmora::e2e::Mode;
  Mode mode = Mode::all;
  // Only the first argument is read; no argument means every check.
  const std::string arg = argc > 1 ? argv[1] : "";
  if (arg == "--no-policy")
    mode = Mode::no_policy;
  else if (arg == "--storage-write")
    mode = Mode::storage_write;
  else if (arg == "--storage-read")
    mode = Mode::storage_read;
  else if (arg == "--memory-limit")
    mode = Mode::memory_limit;
  else if (arg == "--close-while-asked")
    mode = Mode::close_asked;
  else if (arg == "--close-while-told")
    mode = Mode::close_told;
  else if (arg == "--prompts-read")
    mode = Mode::prompts_read;
  else if (arg == "--log-folder") {
    mode = Mode::log_folder;
    // Creates a folder where the log file belongs, so the shell cannot open its log there.
    std::filesystem::create_directories(velmora::e2e::env("XDG_DATA_HOME") + "/Velmora/logs/error.log");
  } else if (!arg.empty()) {
    std::fprintf(stderr,
                 "usage: shell_e2e [--no-policy|--storage-write|--storage-read|--log-folder|--memory-limit|"
                 "--close-while-asked|--close-while-told|--prompts-read]\n");
    // An unknown argument prints the usage and exits with 2, which is distinct from the run's
    // failure status of 1.
    return 2;
  }
  return velmora::e2e::run(mode);
}
