/*
 * Serves the local origin's scheme on a web context from the embedded asset set.
 * register_local_scheme hands the context a heap SchemeData holding the shared asset set, and the
 * context frees it with free_scheme_data. For each request, on_request parses the address and
 * refuses any address off the local origin with a not-found error. Otherwise it turns
 * serve_asset's answer into a scheme response, copying its status, content type and headers, with
 * the body streamed from a GBytes that owns it.
 */
#include "local_scheme.hpp"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "glib_ptr.hpp"
#include "host/asset_serving.hpp"
#include "host/local_origin.hpp"
#include "host/url.hpp"

namespace host::gtk {
namespace {

// The scheme's user data: holding the shared pointer keeps the asset set alive for as long as the
// context keeps the scheme registered.
struct SchemeData {
  std::shared_ptr<const EmbeddedAssetSet> assets;
};

// Every refusal, whatever its cause, reaches the page as G_IO_ERROR_NOT_FOUND with this message.
void finish_with_error(WebKitURISchemeRequest* request, const char* message) {
  auto error = GErrorPtr::adopt(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void free_body(gpointer body) {
  delete static_cast<Bytes*>(body);
}

// The scheme serves exactly one origin: any other address of the scheme (another host, a
// port, user information) is no origin of ours, so it gets no page of the front.
std::optional<url::Url> served_address(const char* address) {
  auto parsed = url::parse(address ? address : "");
  if (!parsed || !on_local_origin(*parsed)) return std::nullopt;
  return parsed;
}

void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* data = static_cast<const SchemeData*>(user_data);
  const auto address = served_address(webkit_uri_scheme_request_get_uri(request));
  // A missing asset set is refused the same way as a foreign origin.
  if (!address || !data->assets) {
    finish_with_error(request, "no such origin");
    return;
  }

  // Only the path of the address picks the asset.
  AssetResponse answer = serve_asset(*data->assets, address->pathname(), kLocalOrigin);
  const gsize size = answer.body.size();
  // The body moves to the heap so that its storage outlives this call.
  auto* body = new Bytes(std::move(answer.body));
  // The bytes own the body from here and free it with themselves.
  auto bytes = GBytesPtr::adopt(g_bytes_new_with_free_func(body->data(), size, free_body, body));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));

  auto response =
      GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), gint64(size)));
  webkit_uri_scheme_response_set_status(response.get(), guint(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  auto headers = SoupMessageHeadersPtr::adopt(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  // Replaced rather than appended, so the headers carry exactly one Content-Type.
  soup_message_headers_replace(headers.get(), "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : answer.headers)
    soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.steal());  // the response takes them
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void free_scheme_data(gpointer data) {
  delete static_cast<SchemeData*>(data);
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, std::shared_ptr<const EmbeddedAssetSet> assets) {
  webkit_web_context_register_uri_scheme(context, kLocalScheme, on_request, new SchemeData{std::move(assets)},
                                         free_scheme_data);
}

}  // namespace host::gtk
