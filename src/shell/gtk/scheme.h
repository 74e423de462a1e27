// The velmora:// scheme: serves the embedded files, each HTML file with its policy header (the
// main policy, or the path's own).
// Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/context.h"

namespace velmora::shell::gtk {

// Answers the request from `context`'s embedded files: the decompressed file with its MIME
// type, a 404 with an empty body for an unknown path or host, or an error for a corrupt entry.
// `with_policy` false (tests only) leaves out the Content-Security-Policy header.
void serve_embedded(WebKitURISchemeRequest* request, const AppContext& context, bool with_policy);

}  // namespace velmora::shell::gtk
