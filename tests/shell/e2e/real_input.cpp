/*
 * Sends pointer and keyboard events through XTEST on GDK's own X display and wraps each gesture as
 * a Harness step. A step focuses the view's window, fakes its events, then hands its Next to
 * after_sent, which syncs with the X server and waits 30 ms so GDK reads the events before the
 * next step runs. key_for maps a keysym to a key code and says whether Shift is needed, and tap
 * holds Shift around the key when it is. Pointer positions are screen coordinates: the toplevel's
 * screen origin plus the widget's offset inside it.
 */
#include "real_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace velmora::e2e {
namespace {

Display* x_display() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// Gives the view's window the keyboard focus, as a click of the user would.
void focus_window(WebKitWebView* view) {
  // gtk_window_present and gtk_widget_grab_focus set GTK's focus; XSetInputFocus also makes the X
  // server send key events to this X window, which is where XTEST keys go. The X call is skipped
  // when the toplevel has no X window yet.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  gtk_window_present(GTK_WINDOW(top));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  if (GdkWindow* window = gtk_widget_get_window(top))
    XSetInputFocus(x_display(), gdk_x11_window_get_xid(window), RevertToParent, CurrentTime);
}

// Calls `then` once the X server has handled what was sent and GDK had a moment to read it.
void after_sent(Harness::Next then) {
  // XSync returns once the server has processed every request so far, the fake events included;
  // the 30 ms timeout then gives GDK time to read the events before `then` runs. The heap-held
  // Next is deleted by the destroy notify after it ran.
  XSync(x_display(), False);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 30,
      [](gpointer data) -> gboolean {
        (*static_cast<Harness::Next*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Harness::Next(std::move(then)), [](gpointer data) { delete static_cast<Harness::Next*>(data); });
}

// The key code of `keysym` and whether the US layout needs Shift for it; 0 when unknown.
struct Key {
  KeyCode code = 0;
  bool shift = false;
};

// Shift is needed only when the keysym is not the key's level 0 of group 0 but is its level 1. For
// example, 'A' gets the key code of 'a'; level 0 of that key is 'a', so shift becomes true. An
// unknown keysym gives code 0, and shift stays false.
Key key_for(KeySym sym) {
  Display* d = x_display();
  Key key{XKeysymToKeycode(d, sym), false};
  if (key.code != 0)
    key.shift = XkbKeycodeToKeysym(d, key.code, 0, 0) != sym && XkbKeycodeToKeysym(d, key.code, 0, 1) == sym;
  return key;
}

// Fakes a press or release with no delay; the events go out with the next flush or sync.
void press(KeyCode code, bool down) { XTestFakeKeyEvent(x_display(), code, down ? True : False, CurrentTime); }

// Shift goes down before the key and comes up after it, so the key is read at its shifted level.
void tap(Key key) {
  const KeyCode shift = XKeysymToKeycode(x_display(), XK_Shift_L);
  if (key.shift) press(shift, true);
  press(key.code, true);
  press(key.code, false);
  if (key.shift) press(shift, false);
}

// Maps one byte of text to a keysym. Anything outside printable ASCII becomes NoSymbol, which
// key_for turns into code 0 and real_type then rejects before typing anything.
KeySym char_keysym(char c) {
  if (c == ' ') return XK_space;
  if (c == '\n') return XK_Return;
  // Printable Latin-1 characters have keysyms equal to their code.
  return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f ? static_cast<KeySym>(c)
                                                                                       : NoSymbol;
}

// Moves the pointer to (x, y) of the screen and clicks the primary button.
void click_at(int x, int y, Harness::Next next) {
  // Screen -1 means the pointer's current screen and button 1 is the primary button; the press and
  // release are queued together, and after_sent flushes them.
  Display* d = x_display();
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  after_sent(std::move(next));
}

}  // namespace

void real_click(Harness& h, std::string name, std::string where) {
  // kCentreOf is prepended, so `where` can call centreOf. The step holds `h` by reference, so the
  // harness must outlive the run.
  h.add([&h, name = std::move(name), where = std::string(kCentreOf) + where](Harness::Next next) {
    h.evaluate(where, [&h, name, next](std::optional<nlohmann::json> at, std::string error) {
      // The result must be an object with numeric x and y. Otherwise the step records a failure
      // and moves on without clicking; on success the detail carries the resolved value.
      const bool ok = at && at->is_object() && (*at)["x"].is_number() && (*at)["y"].is_number();
      h.expect(name, ok, at ? "where to click: " + at->dump() : "script failed: " + error);
      if (!ok) return next();
      WebKitWebView* view = h.view();
      GtkWidget* widget = GTK_WIDGET(view);
      GtkWidget* top = gtk_widget_get_toplevel(widget);
      int wx = 0, wy = 0, ox = 0, oy = 0;
      gtk_widget_translate_coordinates(widget, top, 0, 0, &wx, &wy);
      gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
      // CSS pixels are scaled by the view's zoom, then added to the view's offset in the toplevel
      // and the toplevel's screen origin. For example, zoom 1.5 and centre (100, 40), with the
      // view at (0, 0) in a window at (320, 140), clicks the screen at (470, 200).
      const double zoom = webkit_web_view_get_zoom_level(view);
      const int x = ox + wx + static_cast<int>((*at)["x"].get<double>() * zoom);
      const int y = oy + wy + static_cast<int>((*at)["y"].get<double>() * zoom);
      focus_window(view);
      click_at(x, y, next);
    });
  });
}

void real_click_widget(Harness& h, std::string name, std::function<GtkWidget*()> find) {
  h.add([&h, name = std::move(name), find = std::move(find)](Harness::Next next) {
    // `find` runs when the step runs, not when it is added, so it can find a dialog that an
    // earlier step opened.
    GtkWidget* widget = find();
    GdkWindow* top = widget ? gtk_widget_get_window(gtk_widget_get_toplevel(widget)) : nullptr;
    h.expect(name, top != nullptr, "no such widget on the screen");
    if (!top) return next();
    // The click lands on the middle of the widget's allocation: the toplevel's screen origin, plus
    // the widget's offset in it, plus half its width and height.
    int wx = 0, wy = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &wx, &wy);
    gdk_window_get_origin(top, &ox, &oy);
    click_at(ox + wx + gtk_widget_get_allocated_width(widget) / 2,
             oy + wy + gtk_widget_get_allocated_height(widget) / 2, std::move(next));
  });
}

void real_key(Harness& h, std::string name, std::string keysym, std::vector<std::string> modifiers) {
  h.add([&h, name = std::move(name), keysym = std::move(keysym), modifiers = std::move(modifiers)](Harness::Next next) {
    // Every keysym and modifier is resolved before anything is pressed, so an unknown name fails
    // the step without leaving a modifier held down.
    const KeySym sym = XStringToKeysym(keysym.c_str());
    std::vector<KeyCode> held;
    bool ok = sym != NoSymbol && key_for(sym).code != 0;
    for (const auto& m : modifiers) {
      const KeySym ms = XStringToKeysym(m.c_str());
      const KeyCode code = ms == NoSymbol ? 0 : XKeysymToKeycode(x_display(), ms);
      ok = ok && code != 0;
      held.push_back(code);
    }
    h.expect(name + ": key " + keysym, ok);
    if (!ok) return next();
    focus_window(h.view());
    // Modifiers go down in the given order and come up in reverse order, around one tap of the
    // key.
    for (KeyCode code : held) press(code, true);
    tap(key_for(sym));
    for (auto it = held.rbegin(); it != held.rend(); ++it) press(*it, false);
    after_sent(std::move(next));
  });
}

void real_type(Harness& h, std::string name, std::string text, unsigned interval_ms,
               std::function<void()> on_last_key) {
  h.add([&h, name = std::move(name), text = std::move(text), interval_ms,
         on_last_key = std::move(on_last_key)](Harness::Next next) {
    std::vector<Key> keys;
    // All keys are resolved up front: one character without a key fails the step, and nothing is
    // typed.
    for (char c : text) keys.push_back(key_for(char_keysym(c)));
    bool ok = true;
    for (const Key& k : keys) ok = ok && k.code != 0;
    h.expect(name + ": keys for every character", ok);
    if (!ok) return next();
    focus_window(h.view());
    struct Typing {
      std::vector<Key> keys;
      std::size_t at = 0;
      Harness::Next next;
      std::function<void()> on_last_key;
    };
    // `on_last_key` is copied into the state, not moved. The timeout source owns the Typing state
    // and its destroy notify deletes it once the last key is sent.
    auto* typing = new Typing{std::move(keys), 0, std::move(next), on_last_key};
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, interval_ms,
        [](gpointer data) -> gboolean {
          auto* t = static_cast<Typing*>(data);
          // Each tick sends one key, so even the first key waits one interval; XFlush sends it
          // without waiting for the server to handle it.
          tap(t->keys[t->at++]);
          XFlush(x_display());
          if (t->at < t->keys.size()) return G_SOURCE_CONTINUE;
          // XSync first makes sure the server has handled the last key, so on_last_key runs only
          // after the key has arrived; the step itself still ends through after_sent's delay.
          if (t->on_last_key) {
            XSync(x_display(), False);
            t->on_last_key();
          }
          after_sent(std::move(t->next));
          return G_SOURCE_REMOVE;
        },
        typing, [](gpointer data) { delete static_cast<Typing*>(data); });
  });
}

void wm_close(GtkWindow* window) {
  Display* d = x_display();
  const Window xid = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(window)));
  // A ClientMessage of type WM_PROTOCOLS with WM_DELETE_WINDOW in its first data word is the
  // message a window manager's close button sends. It goes straight to the window with no event
  // mask, and XFlush sends it without waiting.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, xid, False, NoEventMask, &event);
  XFlush(d);
}

void real_close(Harness& h, std::string name) {
  h.add([&h, name = std::move(name)](Harness::Next next) {
    auto* top = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(h.view())));
    // A toplevel without a GdkWindow has no X window to receive the message, so the step records a
    // failure and moves on instead.
    const bool mapped = gtk_widget_get_window(GTK_WIDGET(top)) != nullptr;
    h.expect(name + ": the window is mapped", mapped);
    if (!mapped) return next();
    wm_close(top);
    after_sent(std::move(next));
  });
}

}  // namespace velmora::e2e
