/*
 * Opens URIs with the default application and reveals files in a file manager. reveal_item passes
 * a heap RevealCall through two async steps: getting the session bus, then calling ShowItems with
 * the file's URI. When either step fails, the parent folder is opened instead. Each path through
 * these steps calls reply once and deletes the RevealCall.
 */
#include "shell/gtk/launcher.h"

#include <gio/gio.h>

#include "shell/gtk/glib_text.h"

namespace velmora::shell::gtk {
namespace {

// Asks the file manager over D-Bus to show the item; when that fails, opens its folder.
struct RevealCall {
  std::string uri, parent_uri;
  AnswerFn reply;

  // Answers "null" when the folder opened, and the launch error otherwise.
  void fall_back() {
    if (auto error = open_uri(parent_uri))
      reply(std::unexpected(std::move(*error)));
    else
      reply("null");
    delete this;
  }
  static void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<RevealCall*>(data);
    GVariant* out = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    // Any D-Bus error, such as no file manager owning the name, takes the fallback.
    if (!out) return call->fall_back();
    g_variant_unref(out);
    call->reply("null");
    delete call;
  }
  static void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<RevealCall*>(data);
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) return call->fall_back();
    const char* uris[] = {call->uri.c_str(), nullptr};
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &RevealCall::on_shown, call);
    // The pending call keeps its own reference to the connection, so this reference can be
    // dropped.
    g_object_unref(bus);
  }
};

}  // namespace

void reveal_item(const std::string& path, AnswerFn reply) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFile* parent = g_file_get_parent(file);
  auto* call = new RevealCall{take_string(g_file_get_uri(file)), "", std::move(reply)};
  // A path with no parent, such as the root, opens itself as the fallback.
  call->parent_uri = parent ? take_string(g_file_get_uri(parent)) : call->uri;
  if (parent) g_object_unref(parent);
  g_object_unref(file);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, &RevealCall::on_bus, call);
}

std::optional<std::string> open_uri(const std::string& uri) {
  GError* error = nullptr;
  // nullopt means the launch succeeded; otherwise the error's message is returned.
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace velmora::shell::gtk
