// The bridge: calls that pages post to the script message handler, answered through its reply;
// their routing is the shared protocol's (platform/page_calls.h).
#include <webkit2/webkit2.h>

#include <cstdio>

#include "core/json_bounded.h"
#include "platform/linux/linux_shell.h"

namespace purrlin::platform::gtk {

namespace {

std::string base64(std::string_view bytes) {
  gchar* s = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(s);
  g_free(s);
  return out;
}

}  // namespace

// Answers a message-handler call on the main thread.
struct LinuxShell::MessageSink final : Reply::Sink {
  LinuxShell* shell;
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  ~MessageSink() override {
    auto* r = reply;
    auto* c = js;
    // The last copy may go on any thread; WebKit objects are released on the main one.
    shell->post([r, c] {
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    });
  }
  void answer(bool ok, std::string body, bool raw) override {
    auto* r = reply;
    auto* c = js;
    webkit_script_message_reply_ref(r);
    g_object_ref(c);
    std::string text = ok ? (raw ? "b" + base64(body) : "j" + body) : body;
    shell->on_main([r, c, ok, text] {
      if (ok) {
        JSCValue* v = jsc_value_new_string(c, text.c_str());
        webkit_script_message_reply_return_value(r, v);
        g_object_unref(v);
      } else {
        webkit_script_message_reply_return_error_message(r, text.c_str());
      }
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    });
  }
};

gboolean LinuxShell::on_message(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer win) {
  auto* w = static_cast<Win*>(win);
  LinuxShell* self = w->shell;
  auto sink = std::make_shared<MessageSink>();
  sink->shell = self;
  sink->reply = webkit_script_message_reply_ref(reply);
  sink->js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  Reply r(sink);
  if (!jsc_value_is_string(value)) {
    r.error("malformed call");
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  auto msg = json::parse_value(text).value_or(nullptr);
  g_free(text);
  if (!msg.is_object() || !msg.contains("c") || !msg["c"].is_string()) {
    r.error("malformed call");
    return TRUE;
  }
  const auto* token =
      msg.contains("t") && msg["t"].is_string() ? msg["t"].get_ptr<const std::string*>() : nullptr;
  if (!token || *token != w->token) {
    std::fprintf(stderr,
                 "[purrlin] refused a call of %s from a frame of \"%s\" that is not its page\n",
                 msg["c"].get<std::string>().c_str(), w->label.c_str());
    r.error("forbidden");
    return TRUE;
  }
  Call call;
  call.window = w->label;
  call.command = msg["c"].get<std::string>();
  call.args_json = msg.contains("a") ? msg["a"].dump() : std::string("{}");
  call.reply = r;
  self->route(std::move(call));
  return TRUE;
}

}  // namespace purrlin::platform::gtk
