/*
 * Polls the page every kTickMs once a load has committed, with at most one call into the page in
 * flight. After each committed load, the first calls hand the kept texts back through
 * kKeepRestoreBody until the page answers true; only then do calls switch to keep_take_script,
 * whose answer object take() stores slot by slot in kept_. Each call carries the load count it was
 * made for, and its answer is dropped when a newer load has committed since.
 */
#include "shell/gtk/page_keeper.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "shell/page_calls.h"

namespace velmora::shell::gtk {
namespace {

// Allocated per call into the page and freed by its callback; `load` ties the answer to the page
// it was asked of.
struct Call {
  PageKeeper* keeper;
  std::uint64_t load;
};

// The slots read from an answer; take() skips any the answer does not name.
constexpr const char* kSlotNames[] = {"drafts", "creator"};

// Gives nullopt when the property is missing or not a string, so put() can tell an absent text
// from an empty one.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  if (value && jsc_value_is_string(value)) {
    char* s = jsc_value_to_string(value);
    text = s;
    g_free(s);
  }
  if (value) g_object_unref(value);
  return text;
}

// A GVariant text from the kept bytes; they came from the page as UTF-8.
GVariant* variant_text(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return g_variant_new_string(std::string(text).c_str());
  // A GVariant string must be valid UTF-8, so bad sequences are replaced and the text is not
  // refused.
  char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  GVariant* v = g_variant_new_string(valid);
  g_free(valid);
  return v;
}

}  // namespace

PageKeeper::PageKeeper(WebKitWebView* view) : view_(view) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(&PageKeeper::on_load_changed), this);
  // The timer runs from construction, but on_tick does nothing until the first load commits.
  tick_ = g_timeout_add(kTickMs, &PageKeeper::on_tick, this);
}

PageKeeper::~PageKeeper() {
  if (tick_) g_source_remove(tick_);
  g_signal_handlers_disconnect_by_data(view_, this);
}

void PageKeeper::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<PageKeeper*>(data);
  ++self->load_;
  // A new page starts without the kept texts, so the restore step runs again before any take.
  self->restored_ = false;
  self->outstanding_ = false;  // an answer of the old page is dropped when it comes
}

gboolean PageKeeper::on_tick(gpointer data) {
  auto* self = static_cast<PageKeeper*>(data);
  // One call at a time: a tick while an answer is awaited, or before any commit, does nothing.
  if (self->outstanding_ || self->load_ == 0) return G_SOURCE_CONTINUE;
  // With nothing kept there is nothing to hand back, so the restore step is skipped and taking
  // starts at once.
  if (!self->restored_ && self->kept_.empty()) self->restored_ = true;
  self->outstanding_ = true;
  if (!self->restored_) {
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert_value(&args, "drafts", variant_text(self->kept_.text("drafts")));
    g_variant_dict_insert_value(&args, "creator", variant_text(self->kept_.text("creator")));
    // Both slots go to the page as one dictionary argument; outstanding_ stays set until
    // on_restored answers for this load.
    webkit_web_view_call_async_javascript_function(
        self->view_, kKeepRestoreBody.data(), static_cast<gssize>(kKeepRestoreBody.size()), g_variant_dict_end(&args),
        nullptr, nullptr, nullptr, &PageKeeper::on_restored, new Call{self, self->load_});
    return G_SOURCE_CONTINUE;
  }
  // The kept versions go with the script so the page can tell which slots changed.
  const std::string script = keep_take_script(self->kept_.versions_json());
  webkit_web_view_evaluate_javascript(self->view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, &PageKeeper::on_taken, new Call{self, self->load_});
  return G_SOURCE_CONTINUE;
}

void PageKeeper::on_restored(GObject* view, GAsyncResult* result, gpointer data) {
  // The unique_ptr frees the Call on every path, including an answer for an older load.
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool taken = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  PageKeeper* self = call->keeper;
  // An older page's answer leaves outstanding_ alone, since on_load_changed already cleared it for
  // the new page.
  if (call->load != self->load_) return;
  self->outstanding_ = false;
  // A page that has not installed its calls yet answers false: asked again at the next tick.
  if (taken) self->restored_ = true;
}

void PageKeeper::on_taken(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  PageKeeper* self = call->keeper;
  if (call->load == self->load_) {
    self->outstanding_ = false;
    if (value && jsc_value_is_object(value)) self->take(value);
  }
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
}

void PageKeeper::take(JSCValue* answer) {
  for (const char* name : kSlotNames) {
    if (!jsc_value_object_has_property(answer, name)) continue;
    JSCValue* slot = jsc_value_object_get_property(answer, name);
    if (slot && jsc_value_is_object(slot)) {
      const auto version = string_property(slot, "version");
      const auto text = string_property(slot, "text");
      // A slot without a version is ignored; a text that put() refuses is only reported on stderr,
      // with its size.
      if (version && kept_.put(name, *version, text) == KeptTexts::Put::refused)
        std::fprintf(stderr, "velmora: the page's %s (%zu bytes) is over what the shell keeps\n", name,
                     text ? text->size() : 0);
    }
    if (slot) g_object_unref(slot);
  }
}

}  // namespace velmora::shell::gtk
