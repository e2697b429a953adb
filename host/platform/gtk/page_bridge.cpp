#include "page_bridge.hpp"

#include <jsc/jsc.h>

#include <atomic>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "backend_gtk.hpp"
#include "bridge_scripts.hpp"
#include "glib_ptr.hpp"
#include "host/local_origin.hpp"
#include "main_loop.hpp"
#include "window_state.hpp"

namespace host::gtk {
namespace {

bool on_default_context_thread() {
  return g_main_context_is_owner(g_main_context_default());
}

// A page call waiting for its answer, which may come later and from any thread. The
// reply object is only touched on the UI thread.
class PendingReply : public std::enable_shared_from_this<PendingReply> {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(WebKitScriptMessageReplyPtr::ref(reply)), context_(GObjectPtr<JSCContext>::ref(context)) {}

  ~PendingReply() {
    // Off the UI thread, the references move there to be released (the task is moved, never
    // copied); on it, they go with the members.
    if (!on_default_context_thread())
      post_to_main_loop([reply = std::move(reply_), context = std::move(context_)] {});
  }

  void answer(bool ok, const nlohmann::json& value) {
    if (answered_.exchange(true)) return;
    std::string text = ok ? value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                          : (value.is_string() ? value.get<std::string>() : value.dump());
    if (on_default_context_thread()) {
      send(ok, text);
      return;
    }
    post_to_main_loop([self = shared_from_this(), ok, text = std::move(text)] { self->send(ok, text); });
  }

 private:
  void send(bool ok, const std::string& text) {
    if (ok) {
      auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), text.c_str()));
      webkit_script_message_reply_return_value(reply_.get(), value.get());
    } else {
      webkit_script_message_reply_return_error_message(reply_.get(), text.c_str());
    }
  }

  WebKitScriptMessageReplyPtr reply_;
  GObjectPtr<JSCContext> context_;
  std::atomic<bool> answered_{false};
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  auto window = state->core.lock();
  if (!window || !state->alive()) {
    webkit_script_message_reply_return_error_message(reply, "the window is closing");
    return TRUE;
  }
  nlohmann::json call;
  if (jsc_value_is_string(value)) {
    auto text = GCharPtr::adopt(jsc_value_to_string(value));
    call = nlohmann::json::parse(text.get(), nullptr, false);
  }
  if (!call.is_object() || !call["cmd"].is_string() || !call["origin"].is_string() ||
      !call["top"].is_boolean()) {
    webkit_script_message_reply_return_error_message(reply, "malformed bridge call");
    return TRUE;
  }
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  Responder responder = [pending](bool ok, const nlohmann::json& v) { pending->answer(ok, v); };
  // A page call is an event like the others: in order, and not before set-up has finished.
  state->backend->core().page_call(window, call["origin"].get<std::string>(), call["top"].get<bool>(),
                                   call["cmd"].get<std::string>(), std::move(call["args"]),
                                   std::move(responder));
  return TRUE;
}

void add_script(WebKitUserContentManager* content, const char* source, const char* world, bool local_only) {
  // The bridge exists only in local-origin documents.
  const std::string pattern = std::string(kLocalOrigin) + "/*";
  const char* const allow[] = {pattern.c_str(), nullptr};
  const auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  const auto when = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  const char* const* allowed = local_only ? allow : nullptr;
  auto script = WebKitUserScriptPtr::adopt(
      world ? webkit_user_script_new_for_world(source, frames, when, world, allowed, nullptr)
            : webkit_user_script_new(source, frames, when, allowed, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

// The bridge's scripts are functions of the local origin, which they check the page
// against before setting anything up.
std::string called_with_local_origin(std::string_view function) {
  return "(" + std::string(function) + "\n)(" + nlohmann::json(kLocalOrigin).dump() + ");";
}

}  // namespace

void install_page_bridge(WebKitUserContentManager* content, WindowState* state,
                         const std::vector<std::string>& page_scripts) {
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), state);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler,
                                                                         kBridgeWorld);

  add_script(content, called_with_local_origin(bridge_scripts::relay()).c_str(), kBridgeWorld, true);
  add_script(content, called_with_local_origin(bridge_scripts::page()).c_str(), nullptr, true);
  for (const auto& script : page_scripts) add_script(content, script.c_str(), nullptr, false);
}

}  // namespace host::gtk
