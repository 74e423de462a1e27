/*
 * Runs the accessibility agent as a child process for each question, adding the test's own pid as
 * the scope. It reads the agent's single JSON answer asynchronously, so the main loop keeps
 * serving the bus. The answer goes to the step's check. The step fails instead when the agent
 * could not start, printed no JSON object, or reported an error. In every case the harness then
 * moves on to its next step.
 */
#include "atspi.h"

#include <gio/gio.h>
#include <unistd.h>

namespace velmora::e2e {
namespace {

// Carries one question's state through the C callback. It is allocated when the agent starts and
// deleted in on_answer.
struct Ask {
  Harness* h;
  std::string name;
  std::function<void(const nlohmann::json&)> check;
  Harness::Next next;
};

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  auto* ask = static_cast<Ask*>(data);
  GError* error = nullptr;
  char* out = nullptr;
  char* err = nullptr;
  const bool ran = g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, &err, &error);
  // A failed parse yields a discarded value, which is not an object, so garbage output lands in
  // the failure branch without throwing.
  nlohmann::json answer = ran && out ? nlohmann::json::parse(out, nullptr, false) : nlohmann::json();
  if (!answer.is_object()) {
    std::string detail = error ? error->message : std::string(err ? err : "") + (out ? out : "");
    ask->h->expect(ask->name, false, "the accessibility agent gave no answer: " + detail);
  } else if (answer.contains("error")) {
    ask->h->expect(ask->name, false, answer.dump());
  } else {
    ask->check(answer);
  }
  if (error) g_error_free(error);
  g_free(out);
  g_free(err);
  g_object_unref(source);
  // next is copied out first because deleting ask destroys the copy it holds.
  auto next = ask->next;
  delete ask;
  next();
}

}  // namespace

void atspi(Harness& h, std::string name, nlohmann::json question, std::function<void(const nlohmann::json&)> check) {
  h.add([&h, name = std::move(name), question = std::move(question), check = std::move(check)](Harness::Next next) {
    nlohmann::json q = question;
    // Set on a copy, so the stored question stays as written.
    q["pid"] = static_cast<int>(getpid());
    const std::string text = q.dump();
    GError* error = nullptr;
    GSubprocess* agent =
        g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
                         &error, VELMORA_ATSPI_AGENT, text.c_str(), nullptr);
    if (!agent) {
      h.expect(name, false, std::string("the accessibility agent did not start: ") + (error ? error->message : ""));
      if (error) g_error_free(error);
      next();
      return;
    }
    g_subprocess_communicate_utf8_async(agent, nullptr, nullptr, &on_answer, new Ask{&h, name, check, next});
  });
}

void expect_atspi(Harness& h, std::string name, nlohmann::json question,
                  std::function<bool(const nlohmann::json&)> ok) {
  atspi(h, name, std::move(question),
        [&h, name, ok = std::move(ok)](const nlohmann::json& answer) { h.expect(name, ok(answer), answer.dump()); });
}

void atspi_act(Harness& h, std::string name, nlohmann::json find, nlohmann::json within, nlohmann::json act) {
  expect_atspi(h, std::move(name), {{"find", std::move(find)}, {"within", std::move(within)}, {"act", std::move(act)}},
               [](const nlohmann::json& a) { return a.value("acted", false); });
}

nlohmann::json names_of(const nlohmann::json& answer, const std::string& key) {
  nlohmann::json out = nlohmann::json::array();
  // A missing key gives an empty array, and a node without a name gives an empty string.
  for (const auto& n : answer.value(key, nlohmann::json::array())) out.push_back(n.value("name", ""));
  return out;
}

}  // namespace velmora::e2e
