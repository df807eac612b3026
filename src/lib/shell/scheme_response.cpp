/*
 * Turns a SchemeResponse into a WebKit scheme reply. The body moves into heap Bytes that a GBytes
 * frees through its free function, and a memory stream reads from those Bytes. Status, content
 * type and extra headers are set before the request is finished.
 */
#include "shell/scheme_response.hpp"

namespace ov::shell {

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response) {
    // The body is moved, not copied. The Bytes outlive this call until the GBytes free function
    // deletes them.
    auto* body = new Bytes(std::move(response.body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<Bytes*>(p); }, body));
    GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GPtr<WebKitURISchemeResponse> reply(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
    webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
    // Without the header itself the page's fetch sees no Content-Type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
    for (const auto& [name, value] : response.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace ov::shell
