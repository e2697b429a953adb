// Owning handles for everything of GLib, GObject, GTK and WebKit the backend holds, so that
// every reference has exactly one release and no destructor or signal handler writes one.
//
//   auto bytes = GBytesPtr::adopt(g_bytes_new(data, size));     // a "transfer full" value
//   auto ctx = GObjectPtr<JSCContext>::ref(context);              // a reference of its own
//   GCharPtr text;  GErrorPtr err;  g_file_get_contents(path, text.out(), nullptr, err.out());
//   webkit_uri_scheme_response_set_http_headers(response, headers.steal());  // handed over
#pragma once

#include <glib-object.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace host::gtk {

// A unique handle on a T released with Free. With Ref, the type is reference-counted: the
// handle can take a reference of its own (ref) and copies take one each.
template <class T, auto Free, auto Ref = nullptr>
class GHandle {
  static constexpr bool kCounted = !std::is_same_v<decltype(Ref), std::nullptr_t>;

 public:
  GHandle() = default;
  // Takes over what the caller owns: a "transfer full" return value.
  [[nodiscard]] static GHandle adopt(T* p) { return GHandle(p); }
  // Takes a new reference of its own on what the caller only borrows.
  [[nodiscard]] static GHandle ref(T* p) requires kCounted { return GHandle(take_ref(p)); }

  GHandle(const GHandle& o) requires kCounted : p_(take_ref(o.p_)) {}
  GHandle(GHandle&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GHandle& operator=(GHandle o) noexcept {
    swap(o);
    return *this;
  }
  ~GHandle() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void swap(GHandle& o) noexcept { std::swap(p_, o.p_); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) Free(p);
  }
  // Hands what it holds over to a call that takes it ("transfer full" in), and lets go.
  [[nodiscard]] T* steal() { return std::exchange(p_, nullptr); }
  // The place a "transfer full" out parameter fills (a GError**, a gchar**), emptied first.
  T** out() {
    reset();
    return &p_;
  }

  // A GError's text, or a stand-in when there is none.
  const char* message() const requires std::is_same_v<T, GError> {
    return p_ && p_->message ? p_->message : "unknown error";
  }

 private:
  explicit GHandle(T* p) : p_(p) {}
  static T* take_ref(T* p) { return p ? static_cast<T*>(Ref(p)) : nullptr; }

  T* p_ = nullptr;
};

namespace detail {
// A widget nothing else contains (a popup menu) is destroyed, not only released.
inline void destroy_widget(GtkWidget* widget) {
  gtk_widget_destroy(widget);
  g_object_unref(widget);
}
}  // namespace detail

template <class T>
using GObjectPtr = GHandle<T, &g_object_unref, &g_object_ref>;
// Memory from g_malloc: strings, arrays of structs.
template <class T>
using GFreePtr = GHandle<T, &g_free>;
using GCharPtr = GFreePtr<gchar>;
using GErrorPtr = GHandle<GError, &g_error_free>;
using GBytesPtr = GHandle<GBytes, &g_bytes_unref, &g_bytes_ref>;
// Only for values that are not floating (a call's reply); floating ones go straight to the
// call that sinks them.
using GVariantPtr = GHandle<GVariant, &g_variant_unref, &g_variant_ref>;
using GDBusNodeInfoPtr = GHandle<GDBusNodeInfo, &g_dbus_node_info_unref, &g_dbus_node_info_ref>;
// The list's cells only: it holds no references on what they point to.
using GListPtr = GHandle<GList, &g_list_free>;
using GdkEventPtr = GHandle<GdkEvent, &gdk_event_free>;
// A widget of our own, on a reference taken with g_object_ref_sink; destroyed with it.
using OwnedWidgetPtr = GHandle<GtkWidget, &detail::destroy_widget>;
using SoupMessageHeadersPtr =
    GHandle<SoupMessageHeaders, &soup_message_headers_unref, &soup_message_headers_ref>;
using WebKitUserScriptPtr = GHandle<WebKitUserScript, &webkit_user_script_unref, &webkit_user_script_ref>;
using WebKitUserContentFilterPtr =
    GHandle<WebKitUserContentFilter, &webkit_user_content_filter_unref, &webkit_user_content_filter_ref>;
using WebKitScriptMessageReplyPtr =
    GHandle<WebKitScriptMessageReply, &webkit_script_message_reply_unref, &webkit_script_message_reply_ref>;

}  // namespace host::gtk
