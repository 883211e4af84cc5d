/*
 * Carries a custom-scheme request from WebKit to the web view's events and back.
 * handle_scheme_request checks the view, copies the URI, method and headers into an
 * IncomingRequest, and then reads the body. read_next_chunk and on_chunk_read alternate, handing
 * the IncomingRequest through the GIO callback's user data until an empty read calls deliver.
 * deliver wraps the request in a shared PendingReply whose responder may be called on any thread;
 * it posts to the main queue when needed, and finish_with answers at most once.
 */
#include "platform/gtk/gtk_scheme_request.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <strings.h>

#include <memory>
#include <utility>

#include "platform/gtk/gtk_object_ref.h"
#include "platform/gtk/gtk_webview.h"

namespace zelvar::platform::gtk {
namespace {

// The request as the reply will need it. The WebKit request object may only be touched (and
// released) on the main thread, also when the responder is dropped on a worker thread.
struct PendingReply {
  ObjectRef<WebKitURISchemeRequest> request;
  std::weak_ptr<WebViewCore> view;
  std::shared_ptr<MainQueue> queue;
  bool answered = false;

  ~PendingReply() {
    // On the main thread the ObjectRef releases the request as usual; elsewhere the raw pointer is
    // moved into a task for the main queue.
    if (!request || queue->on_main_thread()) return;
    WebKitURISchemeRequest* raw = request.release();
    // When the loop is gone the request leaks with the ending process; that beats releasing
    // a WebKit object on the wrong thread.
    queue->post([raw] { g_object_unref(raw); });
  }
};

void finish_with(PendingReply& pending, const SchemeResponse& reply) {
  // The flag is set before the liveness check, so a second call of a responder, or of a copy of
  // it, never finishes the request twice, even if the first call found the page gone.
  if (pending.answered) return;
  pending.answered = true;
  const std::shared_ptr<WebViewCore> view = pending.view.lock();
  if (!view || !view->alive()) return;  // the page is gone: nobody waits for this reply

  // The body is copied into GBytes; the memory stream keeps its own reference to them, so this one
  // can be dropped at once.
  auto* body = g_bytes_new(reply.body.data(), reply.body.size());
  ObjectRef<GInputStream> stream =
      ObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body));
  g_bytes_unref(body);
  ObjectRef<WebKitURISchemeResponse> response = ObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(reply.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status),
                                        nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const Header& header : reply.headers) {
    // The name is matched without regard to case, so "content-type" also sets WebKit's content
    // type; every header, this one included, is still appended to the response headers.
    if (strcasecmp(header.name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response.get(), header.value.c_str());
    }
    soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(pending.request.get(), response.get());
}

SchemeResponder make_responder(std::shared_ptr<PendingReply> pending) {
  // Each copy of the responder shares the PendingReply, so it lives until the last copy and any
  // posted task are gone.
  return [pending = std::move(pending)](SchemeResponse reply) {
    if (pending->queue->on_main_thread()) {
      finish_with(*pending, reply);
      return;
    }
    // Off the main thread the reply is moved into the posted task, and finish_with runs later on
    // the main thread.
    pending->queue->post(
        [pending, reply = std::move(reply)] { finish_with(*pending, reply); });
  };
}

Headers read_headers(WebKitURISchemeRequest* request) {
  Headers headers;
  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!soup_headers) return headers;
  // Headers are appended in the order soup reports them, so duplicated names stay as separate
  // entries.
  soup_message_headers_foreach(
      soup_headers,
      [](const char* name, const char* value, gpointer data) {
        static_cast<Headers*>(data)->push_back(Header{name, value});
      },
      &headers);
  return headers;
}

void fail_request(WebKitURISchemeRequest* request, const char* message) {
  // ErrorPtr frees the GError after WebKit has been told.
  ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// A request whose head is read; the body follows chunk by chunk.
struct IncomingRequest {
  ObjectRef<WebKitURISchemeRequest> request;
  ObjectRef<GInputStream> body_stream;
  std::string scheme;
  SchemeRequest parsed;
  std::weak_ptr<WebViewCore> view;
};

void deliver(std::unique_ptr<IncomingRequest> incoming) {
  const std::shared_ptr<WebViewCore> view = incoming->view.lock();
  // If the view was dropped or detached while the body was read, the request is not handed on.
  if (!view || !view->alive() || !view->events()) return;
  auto pending = std::make_shared<PendingReply>();
  pending->request = incoming->request;
  pending->view = view;
  pending->queue = view->queue();
  view->events()->on_scheme_request(incoming->scheme, std::move(incoming->parsed),
                                    make_responder(std::move(pending)));
}

void read_next_chunk(std::unique_ptr<IncomingRequest> incoming);

void on_chunk_read(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back ownership of the IncomingRequest that read_next_chunk released; every return below
  // frees it and its request reference.
  std::unique_ptr<IncomingRequest> incoming(static_cast<IncomingRequest*>(data));
  GError* raw_error = nullptr;
  BytesPtr chunk(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &raw_error));
  ErrorPtr error(raw_error);
  if (error) {
    webkit_uri_scheme_request_finish_error(incoming->request.get(), error.get());
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk.get(), &size));
  // A zero-byte read is the end of the stream: the body is complete.
  if (size == 0) {
    deliver(std::move(incoming));
    return;
  }
  // The check comes before appending. With the 128 MiB limit, a body 10 bytes short of it followed
  // by a 64 KiB chunk fails instead of growing past the limit.
  if (incoming->parsed.body.size() + size > kMaxSchemeBodyBytes) {
    fail_request(incoming->request.get(), "request body too large");
    return;
  }
  incoming->parsed.body.append(bytes, size);
  read_next_chunk(std::move(incoming));
}

void read_next_chunk(std::unique_ptr<IncomingRequest> incoming) {
  GInputStream* stream = incoming->body_stream.get();
  // Ownership travels as user data until on_chunk_read adopts it again; nothing here may touch
  // incoming after the release.
  g_input_stream_read_bytes_async(stream, kSchemeBodyChunkBytes, G_PRIORITY_DEFAULT, nullptr,
                                  on_chunk_read, incoming.release());
}

}  // namespace

void handle_scheme_request(WebKitURISchemeRequest* request, const std::string& scheme) {
  const std::shared_ptr<WebViewCore> view =
      WebViewCore::of(webkit_uri_scheme_request_get_web_view(request));
  // The context is shared by all web views, so a scheme registered for one view can be asked for
  // by another that does not serve it.
  if (!view || !view->alive() || !view->events() || !view->serves_scheme(scheme)) {
    fail_request(request, "no handler for this scheme");
    return;
  }
  auto incoming = std::make_unique<IncomingRequest>();
  // The request is borrowed from the signal, so a reference is added here; the body stream below
  // is adopted as returned.
  incoming->request = ObjectRef<WebKitURISchemeRequest>::share(request);
  incoming->scheme = scheme;
  incoming->view = view;
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  incoming->parsed.uri = uri ? uri : "";
  // A missing method counts as GET and a missing URI as empty.
  incoming->parsed.method = method ? method : "GET";
  incoming->parsed.headers = read_headers(request);
  incoming->body_stream =
      ObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  // Without a body stream there is nothing to read, and the request is delivered at once.
  if (!incoming->body_stream) {
    deliver(std::move(incoming));
    return;
  }
  read_next_chunk(std::move(incoming));
}

}  // namespace zelvar::platform::gtk
