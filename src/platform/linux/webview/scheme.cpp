// The app scheme: page files from the asset source, and calls with a binary body posted to
// /__ipc/<command>.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "platform/linux/linux_shell.h"

namespace purrlin::platform::gtk {

namespace {

void finish(WebKitURISchemeRequest* req, int status, const std::string& type, std::string bytes) {
  auto* held = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer d) { delete static_cast<std::string*>(d); }, held);
  gint64 size = gint64(held->size());
  GInputStream* in = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(in, size);
  webkit_uri_scheme_response_set_status(resp, guint(status), nullptr);
  webkit_uri_scheme_response_set_content_type(resp, type.c_str());
  // Without explicit headers the page sees none, not even the content type.
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(h, "Content-Type", type.c_str());
  soup_message_headers_append(h, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(resp, h);
  webkit_uri_scheme_request_finish_with_response(req, resp);
  g_object_unref(resp);
  g_object_unref(in);
}

}  // namespace

// Answers a binary call on the main thread.
struct LinuxShell::SchemeSink final : Reply::Sink {
  LinuxShell* shell;
  WebKitURISchemeRequest* req;
  ~SchemeSink() override {
    auto* r = req;
    shell->post([r] { g_object_unref(r); });
  }
  void answer(bool ok, std::string body, bool raw) override {
    auto* r = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(req));
    shell->on_main([r, ok, raw, body = std::move(body)]() mutable {
      std::string type = !ok   ? "text/plain; charset=utf-8"
                         : raw ? "application/octet-stream"
                               : "application/json";
      finish(r, ok ? 200 : 400, type, std::move(body));
      g_object_unref(r);
    });
  }
};

void LinuxShell::on_scheme(WebKitURISchemeRequest* req, gpointer p) {
  auto* self = static_cast<LinuxShell*>(p);
  std::string path = webkit_uri_scheme_request_get_path(req);
  if (path.starts_with("/__ipc/")) {
    self->binary_call(req, path.substr(std::strlen("/__ipc/")));
    return;
  }
  AssetSource src = self->asset_source();
  auto asset = src ? src(path) : std::unexpected("asset not found: " + path);
  if (!asset) {
    GError* e =
        g_error_new_literal(g_quark_from_static_string("purrlin"), 404, asset.error().c_str());
    webkit_uri_scheme_request_finish_error(req, e);
    g_error_free(e);
    return;
  }
  finish(req, 200, asset->content_type, std::move(asset->bytes));
}

void LinuxShell::binary_call(WebKitURISchemeRequest* req, const std::string& encoded) {
  auto sink = std::make_shared<SchemeSink>();
  sink->shell = this;
  sink->req = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(req));
  Call call;
  call.reply = Reply(sink);
  gchar* name = g_uri_unescape_string(encoded.c_str(), nullptr);
  call.command = name ? name : "";
  g_free(name);
  if (Win* w = win_of_view(webkit_uri_scheme_request_get_web_view(req))) call.window = w->label;
  std::string body;
  if (GInputStream* in = webkit_uri_scheme_request_get_http_body(req)) {
    char buf[65536];
    gssize n;
    while ((n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr)) > 0) {
      body.append(buf, size_t(n));
    }
    g_object_unref(in);
  }
  call.body = std::move(body);
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(req)) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, h);
    const char *k, *v;
    while (soup_message_headers_iter_next(&it, &k, &v)) {
      gchar* lower = g_ascii_strdown(k, -1);
      call.headers[lower] = v;
      g_free(lower);
    }
  }
  Win* w = win_of_view(webkit_uri_scheme_request_get_web_view(req));
  auto token = call.headers.find("x-purrlin-token");
  if (!w || token == call.headers.end() || token->second != w->token) {
    std::fprintf(stderr,
                 "[purrlin] refused a binary call of %s from a frame that is not its page\n",
                 call.command.c_str());
    call.reply.error("forbidden");
    return;
  }
  route(std::move(call));
}

}  // namespace purrlin::platform::gtk
