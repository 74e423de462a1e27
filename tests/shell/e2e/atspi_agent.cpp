// velmora_atspi_agent REQUEST: one question to the accessibility bus (AT-SPI), asked from outside
// the program as a screen reader asks it. REQUEST is a JSON object (atspi.h documents its keys);
// the answer is one JSON object on standard output. Exit status 0 with an answer, 2 on a request
// it cannot read. A separate process because the program answers the bus from its own main loop,
// which a synchronous question asked from inside it would block.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A node of the tree, owned (one reference).
struct Node {
  AtspiAccessible* a = nullptr;
  Node() = default;
  explicit Node(AtspiAccessible* a) : a(a) {}
  Node(const Node& o) : a(o.a ? static_cast<AtspiAccessible*>(g_object_ref(o.a)) : nullptr) {}
  Node& operator=(Node o) {
    std::swap(a, o.a);
    return *this;
  }
  ~Node() {
    if (a) g_object_unref(a);
  }
};

std::string take(gchar* text) {
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

std::string role_of(AtspiAccessible* a) { return take(atspi_accessible_get_role_name(a, nullptr)); }
std::string name_of(AtspiAccessible* a) { return take(atspi_accessible_get_name(a, nullptr)); }

std::vector<std::string> states_of(AtspiAccessible* a) {
  std::vector<std::string> out;
  AtspiStateSet* set = atspi_accessible_get_state_set(a);
  if (!set) return out;
  GArray* states = atspi_state_set_get_states(set);
  GEnumClass* kind = static_cast<GEnumClass*>(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
  for (guint i = 0; states && i < states->len; ++i) {
    GEnumValue* v = g_enum_get_value(kind, g_array_index(states, AtspiStateType, i));
    if (v) out.emplace_back(v->value_nick);
  }
  g_type_class_unref(kind);
  if (states) g_array_free(states, TRUE);
  g_object_unref(set);
  return out;
}

// The node's own text (its Text interface), when it has one.
std::string text_of(AtspiAccessible* a) {
  AtspiText* text = atspi_accessible_get_text_iface(a);
  if (!text) return {};
  std::string s = take(atspi_text_get_text(text, 0, -1, nullptr));
  g_object_unref(text);
  return s;
}

std::vector<std::string> actions_of(AtspiAccessible* a) {
  std::vector<std::string> out;
  AtspiAction* action = atspi_accessible_get_action_iface(a);
  if (!action) return out;
  const int n = atspi_action_get_n_actions(action, nullptr);
  for (int i = 0; i < n; ++i) out.push_back(take(atspi_action_get_action_name(action, i, nullptr)));
  g_object_unref(action);
  return out;
}

json describe(AtspiAccessible* a) {
  json d = {{"role", role_of(a)}, {"name", name_of(a)}, {"states", states_of(a)}};
  if (std::string text = text_of(a); !text.empty()) d["text"] = text;
  if (std::string description = take(atspi_accessible_get_description(a, nullptr)); !description.empty())
    d["description"] = description;
  return d;
}

bool has_state(AtspiAccessible* a, const std::string& nick) {
  for (const auto& s : states_of(a))
    if (s == nick) return true;
  return false;
}

// Whether `a` matches `pattern`: {"role", "name", "name_has", "states": [...], "text"}, each optional.
bool matches(AtspiAccessible* a, const json& pattern) {
  if (pattern.contains("role") && role_of(a) != pattern["role"].get<std::string>()) return false;
  if (pattern.contains("name") && name_of(a) != pattern["name"].get<std::string>()) return false;
  if (pattern.contains("name_has") && name_of(a).find(pattern["name_has"].get<std::string>()) == std::string::npos)
    return false;
  if (pattern.contains("text") && text_of(a).find(pattern["text"].get<std::string>()) == std::string::npos)
    return false;
  for (const auto& s : pattern.value("states", json::array()))
    if (!has_state(a, s.get<std::string>())) return false;
  return true;
}

// Visits the subtree under `root` depth first (root excluded); `visit` returns false to stop.
bool walk(AtspiAccessible* root, int depth, const std::function<bool(AtspiAccessible*)>& visit) {
  if (depth > 200) return true;
  const int n = atspi_accessible_get_child_count(root, nullptr);
  for (int i = 0; i < n; ++i) {
    Node child(atspi_accessible_get_child_at_index(root, i, nullptr));
    if (!child.a) continue;
    if (!visit(child.a) || !walk(child.a, depth + 1, visit)) return false;
  }
  return true;
}

std::vector<Node> find_all(AtspiAccessible* root, const json& pattern, size_t limit) {
  std::vector<Node> found;
  walk(root, 0, [&](AtspiAccessible* a) {
    if (matches(a, pattern)) found.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(a)));
    return found.size() < limit;
  });
  return found;
}

// The applications on the bus whose process is `pid` (the program's window; its web content hangs
// under it), or every application when pid is 0.
std::vector<Node> applications(int pid) {
  std::vector<Node> apps;
  Node desktop(atspi_get_desktop(0));
  const int n = atspi_accessible_get_child_count(desktop.a, nullptr);
  for (int i = 0; i < n; ++i) {
    Node app(atspi_accessible_get_child_at_index(desktop.a, i, nullptr));
    if (app.a && (pid == 0 || static_cast<int>(atspi_accessible_get_process_id(app.a, nullptr)) == pid))
      apps.push_back(app);
  }
  return apps;
}

// The scope of the search: the program's applications, narrowed by each pattern of `within` in
// turn to the first node that matches it.
std::vector<Node> scope(const json& request) {
  std::vector<Node> roots = applications(request.value("pid", 0));
  json within = request.value("within", json::array());
  if (within.is_object()) within = json::array({within});
  for (const auto& pattern : within) {
    std::vector<Node> inner;
    for (const auto& root : roots) {
      if (auto found = find_all(root.a, pattern, 1); !found.empty()) {
        inner.push_back(found.front());
        break;
      }
    }
    roots = std::move(inner);
  }
  return roots;
}

std::vector<Node> search(const json& request) {
  std::vector<Node> found;
  const size_t limit = request.value("limit", 50);
  for (const auto& root : scope(request)) {
    for (auto& n : find_all(root.a, request.value("find", json::object()), limit - found.size())) found.push_back(n);
    if (found.size() >= limit) break;
  }
  return found;
}

// The named or text-bearing nodes under `a`, in reading order: what a screen reader reads out.
json outline(AtspiAccessible* a) {
  json out = json::array();
  walk(a, 0, [&](AtspiAccessible* n) {
    json d = {{"role", role_of(n)}};
    if (std::string name = name_of(n); !name.empty()) d["name"] = name;
    if (atspi_accessible_get_child_count(n, nullptr) == 0)
      if (std::string text = text_of(n); !text.empty()) d["text"] = text;
    if (d.size() > 1) out.push_back(std::move(d));
    return true;
  });
  return out;
}

// Performs `act` on `a`: an action by name ("click", "press", …; "default" is the first) or
// "focus". (The web view offers no editable-text interface: text goes in by real keys.)
std::optional<std::string> perform(AtspiAccessible* a, const json& act) {
  const std::string name = act.get<std::string>();
  if (name == "focus") {
    AtspiComponent* component = atspi_accessible_get_component_iface(a);
    if (!component) return "the node has no component";
    const bool ok = atspi_component_grab_focus(component, nullptr);
    g_object_unref(component);
    return ok ? std::nullopt : std::optional<std::string>("grabbing the focus failed");
  }
  const auto names = actions_of(a);
  for (size_t i = 0; i < names.size(); ++i) {
    if (name != "default" && names[i] != name) continue;
    AtspiAction* action = atspi_accessible_get_action_iface(a);
    const bool ok = atspi_action_do_action(action, static_cast<int>(i), nullptr);
    g_object_unref(action);
    return ok ? std::nullopt : std::optional<std::string>("the action failed");
  }
  return "no action \"" + name + "\" among " + json(names).dump();
}

json answer(const json& request) {
  const bool until_gone = request.value("until", "found") == "gone";
  const auto deadline = Clock::now() + std::chrono::milliseconds(request.value("timeout_ms", 10000));
  std::vector<Node> found;
  for (;;) {
    found = search(request);
    if (found.empty() == until_gone || Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  json reply = {{"found", json::array()}};
  for (const auto& n : found) reply["found"].push_back(describe(n.a));
  if (found.empty() == until_gone) reply["waited"] = true;
  if (!found.empty() && request.value("outline", false)) reply["outline"] = outline(found.front().a);
  if (!found.empty() && request.contains("act")) {
    if (auto error = perform(found.front().a, request["act"]))
      reply["error"] = *error;
    else
      reply["acted"] = true;
  }
  return reply;
}

// The outline of each root of the scope.
json whole_tree(const json& request) {
  json all = json::array();
  for (const auto& root : scope(request)) all.push_back(outline(root.a));
  return {{"outline", all}};
}

}  // namespace

int main(int argc, char** argv) {
  json request = argc == 2 ? json::parse(argv[1], nullptr, false) : json();
  if (!request.is_object()) {
    std::fprintf(stderr, "usage: velmora_atspi_agent '{\"find\": {\"role\": \"dialog\"}, ...}'\n");
    return 2;
  }
  if (atspi_init() < 0) {
    std::printf("%s\n", json{{"error", "no accessibility bus"}}.dump().c_str());
    return 0;
  }
  atspi_set_timeout(5000, 15000);
  const json reply = request.value("tree", false) ? whole_tree(request) : answer(request);
  std::printf("%s\n", reply.dump().c_str());
  return 0;
}
