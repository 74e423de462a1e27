// Hostile cards against the shell: an intro page that tries to reach the network, one that
// freezes the page, and one that holds the focus and swallows every key.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "page_steps.h"
#include "shell/page_recovery.h"
#include "support/loopback.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

// Waits until the shell has loaded the page again after it ended the web process.
void wait_reloaded(Suite& s) {
  s.h.wait_until("the page is loaded again", [&s] {
    const char* uri = webkit_web_view_get_uri(s.shell.view());
    return uri && std::string(uri).starts_with("velmora://localhost/index.html?recovered=1") &&
           !webkit_web_view_is_loading(s.shell.view());
  });
}

// A listener on 127.0.0.1 that counts the connections it accepts and closes each at once.
class ConnectionCounter {
 public:
  ConnectionCounter() {
    const testing::LoopbackSocket s = testing::bind_loopback(64, SOCK_CLOEXEC);
    if (s.fd < 0) std::abort();
    fd_ = s.fd;
    port_ = s.port;
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        ++accepted_;
        close(c);
      }
    });
  }
  ConnectionCounter(const ConnectionCounter&) = delete;
  ConnectionCounter& operator=(const ConnectionCounter&) = delete;
  ~ConnectionCounter() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }

  int port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

using Choice = shell::gtk::RecoveryPrompts::Choice;
using Clock = std::chrono::steady_clock;

// Adds the step that notes when the freeze starts, and the wait for the shell's question with
// the check that it came within 10 s of the freeze.
void expect_question(Suite& s, const std::string& name) {
  auto frozen_at = std::make_shared<Clock::time_point>();
  s.h.add([frozen_at](Harness::Next next) {
    *frozen_at = Clock::now() + std::chrono::milliseconds(300);
    next();
  });
  s.h.wait_until(name + ": the shell asks", [&s] { return s.prompts.asked() == 1; });
  s.h.add([&s, frozen_at, name](Harness::Next next) {
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(s.prompts.last_asked() - *frozen_at);
    s.h.expect(name + ": asked within 10 s of the freeze", after.count() <= 10000,
               std::to_string(after.count()) + " ms");
    next();
  });
}

// Adds a step that lets `ms` pass on the shell's side (the page may answer nothing meanwhile).
void pause_for(Suite& s, guint ms) {
  s.h.add([ms](Harness::Next next) {
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        [](gpointer data) -> gboolean {
          (*static_cast<Harness::Next*>(data))();
          return G_SOURCE_REMOVE;
        },
        new Harness::Next(std::move(next)), [](gpointer data) { delete static_cast<Harness::Next*>(data); });
  });
}

}  // namespace

VELMORA_PAGE_FLOWS(hostile_network) {
  auto counter = std::make_shared<ConnectionCounter>();
  const std::string host_port = "127.0.0.1:" + std::to_string(counter->port());
  const std::string origin = "http://" + host_port;
  // Counts from the step that calls it; after 5 s the listener must have accepted nothing more.
  const auto none_within_5s = [&s, counter](const std::string& name) {
    auto before = std::make_shared<int>(0);
    s.h.add([counter, before](Harness::Next next) {
      *before = counter->accepted();
      next();
    });
    return [&s, counter, before, name] {
      s.do_page(name + ": the observation window", step("common.wait", {{"ms", 5000}}));
      s.h.add([&s, counter, before, name](Harness::Next next) {
        const int got = counter->accepted() - *before;
        s.h.expect(name + ": the listener accepted no connection", got == 0, std::to_string(got) + " connections");
        next();
      });
    };
  };

  s.flow("setup", [&] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });

  s.flow("intro-links", [&] {
    const auto observe = none_within_5s("the intro page");
    s.expect_page("the intro page clicks five _blank links to the listener",
                  step("hostileShell.introLinks", {{"origin", origin}, {"hostPort", host_port}}), 5);
    observe();
    s.do_page("close the intro page", step("hostileShell.closeIntro"));
  });

  s.flow("page-links", [&] {
    const auto observe = none_within_5s("the main page");
    s.do_page("the main page's own hints and _blank links to the listener",
              step("hostileShell.pageLinks", {{"origin", origin}}));
    observe();
    s.expect_page("the page stayed where it was", step("hostileShell.stayed"), json{true, "velmora:"});
  });
}

VELMORA_PAGE_FLOWS(hostile_freeze) {
  s.flow("setup", [&] {
    dismiss_welcome(s);
    plant_fake_model(s);
    plant(s, "English", {{"language", "en-US"}});
  });

  // A page that answers again after "等待" is as it was: no reload, the intro page still open.
  s.flow("wait", [&] {
    s.h.add([&s](Harness::Next next) {
      s.prompts.queue(Choice::wait);
      next();
    });
    s.do_page("an intro page that spins for 9 s", step("hostileShell.spinFor9s"));
    expect_question(s, "9 s");
    s.expect_page("after the spin the page is as it was", step("hostileShell.asItWas"), json{"kept", true, "", true});
    s.h.add([&s](Harness::Next next) {
      s.h.expect("asked once; nothing withdrawn, nothing reloaded",
                 s.prompts.asked() == 1 && s.prompts.withdrawn() == 0 && s.prompts.told().empty());
      next();
    });
    s.do_page("close the intro page", step("hostileShell.closeIntro"));
  });

  // "重新加载" ends the web process and loads the page again at the card list; the page boots as
  // usual, and the card's preview waits for the author.
  s.flow("reload", [&] {
    s.do_page("an intro page that never stops", step("hostileShell.neverStops"));
    expect_question(s, "while (true)");
    s.h.add([&s](Harness::Next next) {
      s.h.expect("the question is open", s.prompts.open());
      s.prompts.answer(Choice::reload);
      next();
    });
    wait_reloaded(s);
    s.expect_page("the card list answers, with the settings and language booted; the frozen card is named paused",
                  step("hostileShell.recoveredList"),
                  json{"?recovered=1&paused={frozen}", "#/cards", "Cards", {"九秒", "冻结"}});
    s.h.screenshot("hostile_freeze-recovered-card-list");
    s.expect_page("the frozen card's play view opens with its stylesheet and intro page paused",
                  step("hostileShell.playPaused"), json{true, false, false, true});
    s.h.screenshot("hostile_freeze-intro-paused");
    s.do_page("cancel the paused intro page", step("hostileShell.closeIntro"));
    s.h.screenshot("hostile_freeze-play-paused");
    real_click_at(s, "a real click on 应用卡片样式", step("common.centreOfId", {{"id", "card-style-apply"}}));
    s.expect_page("the stylesheet applies and the notice goes", step("hostileShell.styleApplied"),
                  json{false, "marked"});
    s.h.screenshot("hostile_freeze-play-applied");
    s.expect_page("the frozen card's creator opens with its preview paused, and the page keeps answering",
                  step("hostileShell.previewPaused"), json{false, true});
    s.h.screenshot("hostile_freeze-preview-paused");
    s.expect_page("the author removes the script, saves, and runs the preview", step("hostileShell.previewRuns"),
                  json{false, true});
    s.h.add([&s](Harness::Next next) {
      s.h.expect("asked once, no notice", s.prompts.asked() == 1 && s.prompts.told().empty());
      next();
    });
  });

  // A page that answers only in short breaks between long stretches of work is asked about too.
  s.flow("mostly-stalled", [&] {
    s.do_page("an intro page busy 4.5 s of every 4.53 s", step("hostileShell.mostlyStalled"));
    expect_question(s, "mostly stalled");
    pause_for(s, 6000);
    s.h.add([&s](Harness::Next next) {
      s.h.expect("the question stays open through the page's short breaks",
                 s.prompts.open() && s.prompts.withdrawn() == 0);
      s.prompts.answer(Choice::reload);
      next();
    });
    wait_reloaded(s);
  });
}

VELMORA_PAGE_FLOWS(hostile_keys) {
  s.flow("setup", [&] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });

  // The card's page holds the focus in its frame and swallows keys; the shell's Escape still
  // closes the overlay.
  s.flow("escape-in-frame", [&] {
    s.do_page("the intro page of a card that swallows keys", step("hostileShell.openSwallowing"));
    real_click_at(s, "a real click into the card's page", step("common.centreOfId", {{"id", "intro-frame"}}));
    real_type(s.h, "typing into it", "ab", 20);
    s.expect_page("the focus is in the frame, and the card took the keys", step("hostileShell.keysSwallowed"),
                  json{true, {"a", "b"}, true});
    real_key(s.h, "Escape", "Escape");
    s.expect_page("Escape closed the overlay", step("hostileShell.escapeClosed"), json{true, true});
    s.do_page("the new-game dialog, with the focus in the main page", step("hostileShell.openNewGameDialog"));
    real_key(s.h, "Escape again", "Escape");
    s.expect_page("an Escape the page's intro overlay does not take reaches the page: the dialog closes",
                  step("hostileShell.dialogClosed"), false);
  });

  // Alt+Home goes back to the card list from any view; the page itself never sees the key.
  s.flow("home-from-play", [&] {
    s.do_page("the swallowing card's intro page, with the focus in it", step("hostileShell.openSwallowingLoggingKeys"));
    real_click_at(s, "a real click into the card's page", step("common.centreOfId", {{"id", "intro-frame"}}));
    real_key(s.h, "Alt+Home", "Home", {"Alt_L"});
    s.expect_page("the card list, the key unseen by the page", step("hostileShell.listWithoutKey"),
                  json{"#/cards", false, false});
    s.expect_page("the play view's back button names the shortcut", step("hostileShell.backButtonShortcut"),
                  json{"Alt+Home", true});
    real_key(s.h, "Alt+Home from play", "Home", {"Alt_L"});
    s.expect_page("the card list again", step("hostileShell.onCardList"), "#/cards");
  });

  // A program dialog of the view closes with it.
  s.flow("home-closes-dialog", [&] {
    s.do_page("the play view with the new-game dialog open", step("hostileShell.playWithNewGameDialog"));
    real_key(s.h, "Alt+Home over the dialog", "Home", {"Alt_L"});
    s.expect_page("the card list, the dialog gone", step("hostileShell.listWithoutDialog"), json{"#/cards", false});
    s.h.screenshot("hostile_keys-home-closed-dialog");
  });

  // From the creator: at once without edits; with unsaved edits the leave guard asks first.
  s.flow("home-from-creator", [&] {
    s.do_page("the creator of a card", step("hostileShell.swallowingCreator"));
    real_key(s.h, "Alt+Home", "Home", {"Alt_L"});
    s.expect_page("the card list", step("hostileShell.onCardList"), "#/cards");
    s.do_page("the creator again, with an unsaved edit", step("hostileShell.creatorWithEdit"));
    real_key(s.h, "Alt+Home with an edit", "Home", {"Alt_L"});
    s.expect_page("the leave guard asks; staying keeps the edit", step("hostileShell.stayKeepsEdit"),
                  json{true, "吞键（改）"});
    s.h.screenshot("hostile_keys-creator-stays");
    real_key(s.h, "Alt+Home again", "Home", {"Alt_L"});
    s.expect_page("discarding the edit leaves for the card list", step("hostileShell.discardLeaves"), "#/cards");
  });

  // A page that answers nothing: the shell loads the card list itself a second later, before the
  // watchdog would ask.
  s.flow("home-while-frozen", [&] {
    s.do_page("an intro page that freezes the page", step("hostileShell.openStuck"));
    auto pressed = std::make_shared<Clock::time_point>();
    pause_for(s, 1500);
    s.h.add([pressed](Harness::Next next) {
      *pressed = Clock::now();
      next();
    });
    real_key(s.h, "Alt+Home while frozen", "Home", {"Alt_L"});
    wait_reloaded(s);
    s.h.add([&s, pressed](Harness::Next next) {
      const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *pressed);
      s.h.expect("loaded again within 4 s of the key, nothing asked, no notice",
                 after.count() <= 4000 && s.prompts.asked() == 0 && s.prompts.told().empty(),
                 std::to_string(after.count()) + " ms");
      next();
    });
    s.expect_page("the card list of a recovered page, the stuck card named paused", step("hostileShell.recoveredHome"),
                  json{"#/cards", true, true});
  });
}

}  // namespace velmora::e2e
