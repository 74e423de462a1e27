// The application the end-to-end test hosts: the real set-up and command bridge when the core
// is built in, plus two test commands: "e2e_echo" {value} answers value, and "e2e_emit"
// {count} emits that many "chat-stream" delta events from a worker thread, then answers "done".
#pragma once

#include "shell/gtk/shell_app.h"

namespace velmora::e2e {

shell::gtk::ShellParts test_parts();
// Must be called with the shell before any command arrives (the window hook does it).
void set_test_shell(shell::gtk::Shell* shell);
bool has_core();

}  // namespace velmora::e2e
