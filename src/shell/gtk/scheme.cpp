#include "shell/gtk/scheme.h"

#include <libsoup/soup.h>

#include <string>

namespace velmora::shell::gtk {

void serve_embedded(WebKitURISchemeRequest* request, const AppContext& context, bool with_policy) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  SchemeAnswer answer;
  if (uri) {
    const char* host = g_uri_get_host(uri);
    answer = route_request(context.files.files, context.config.security.path_policies, host ? host : "",
                           g_uri_get_path(uri));
    g_uri_unref(uri);
  }
  if (!answer.file) {
    GInputStream* empty = g_memory_input_stream_new();
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(empty, 0);
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(empty);
    return;
  }
  const EmbeddedFile& file = *answer.file;
  // At least one byte is allocated, so an empty file still gets a buffer for GBytes to take.
  auto* body = static_cast<std::uint8_t*>(g_malloc(file.raw_length ? file.raw_length : 1));
  if (auto ok = decompress_into(file, body); !ok) {
    g_free(body);
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, ok.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // GBytes takes over the buffer and the memory stream holds its own reference to it, so the unref
  // below leaves the body alive while the response is read.
  GBytes* bytes = g_bytes_new_take(body, file.raw_length);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(file.raw_length));
  // With with_policy false no header is asked for, whatever the file.
  const auto policy = with_policy
                          ? policy_header(answer, context.config.security.csp, context.files.startup_script_hashes)
                          : std::nullopt;
  if (policy) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  }
  // The MIME type is a string_view, so it is copied to get the terminating nul.
  webkit_uri_scheme_response_set_content_type(response, std::string(answer.mime).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace velmora::shell::gtk
