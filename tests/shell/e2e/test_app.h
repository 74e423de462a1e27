// The application the end-to-end test hosts: the real set-up and command bridge, plus two test
// commands: "e2e_echo" {value} answers value, and "e2e_emit" {count} emits that many
// "chat-stream" delta events from a thread of its own, then answers "done".
#pragma once

#include "shell/gtk/shell_app.h"

namespace velmora::e2e {

shell::gtk::ShellParts test_parts();

}  // namespace velmora::e2e
