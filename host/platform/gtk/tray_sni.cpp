#include "tray_sni.hpp"

#include <unistd.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include "accelerator.hpp"
#include "glib_ptr.hpp"
#include "host/detail/mnemonic_label.hpp"
#include "popup_menu.hpp"
#include "session_bus.hpp"

namespace host::gtk {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kNoMenuPath = "/NO_DBUSMENU";  // what hosts expect when there is no menu
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// The icon on the program's shared session connection, if any: the one with the menu
// exported; and how many icons the program has made, for their bus names.
const void* g_shared_item = nullptr;
int g_items_made = 0;

constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>
)xml";

// dbusmenu's "shortcut": one key combination, modifiers first, then the key's name.
GVariant* shortcut_variant(const Accelerator& accel) {
  GVariantBuilder combo;
  g_variant_builder_init(&combo, G_VARIANT_TYPE("as"));
  if (accel.mods & GDK_CONTROL_MASK) g_variant_builder_add(&combo, "s", DBUSMENU_MENUITEM_SHORTCUT_CONTROL);
  if (accel.mods & GDK_MOD1_MASK) g_variant_builder_add(&combo, "s", DBUSMENU_MENUITEM_SHORTCUT_ALT);
  if (accel.mods & GDK_SHIFT_MASK) g_variant_builder_add(&combo, "s", DBUSMENU_MENUITEM_SHORTCUT_SHIFT);
  if (accel.mods & GDK_SUPER_MASK) g_variant_builder_add(&combo, "s", DBUSMENU_MENUITEM_SHORTCUT_SUPER);
  g_variant_builder_add(&combo, "s", gdk_keyval_name(accel.key));
  GVariantBuilder all;
  g_variant_builder_init(&all, G_VARIANT_TYPE("aas"));
  g_variant_builder_add_value(&all, g_variant_builder_end(&combo));
  return g_variant_builder_end(&all);
}

// SNI pixmaps are ARGB32 in network byte order.
GVariant* pixmap_array(const Icon& icon) {
  std::vector<uint8_t> argb(icon.rgba.size());
  for (size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
    argb[i] = icon.rgba[i + 3];
    argb[i + 1] = icon.rgba[i];
    argb[i + 2] = icon.rgba[i + 1];
    argb[i + 3] = icon.rgba[i + 2];
  }
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  g_variant_builder_add(&pixmaps, "(ii@ay)", static_cast<gint32>(icon.width),
                        static_cast<gint32>(icon.height), bytes);
  return g_variant_builder_end(&pixmaps);
}

}  // namespace

struct SniTray::State {
  std::shared_ptr<TrayCore> tray;
  std::function<void(const MenuItem&)> on_menu_item;
  std::function<void(const TrayEvent&)> on_event;

  GObjectPtr<GDBusConnection> connection;
  GDBusNodeInfoPtr introspection;
  GObjectPtr<GCancellable> cancellable;
  guint object_id = 0;
  guint watch_id = 0;
  std::string bus_name;
  bool owns_name = false;
  // Later icons of the program are items on a connection of their own, so that each has a
  // name hosts see come and go; their menu is shown by the item itself (ContextMenu),
  // since the exported menu lives on the shared connection.
  bool own_connection = false;

  GObjectPtr<DbusmenuServer> server;
  GObjectPtr<DbusmenuMenuitem> root;
  std::unordered_map<DbusmenuMenuitem*, MenuItem> items;          // the leaves, as shown
  std::unordered_multimap<std::string, DbusmenuMenuitem*> by_id;  // the leaves with an id
  OwnedWidgetPtr popup;

  ~State();

  bool has_menu() const { return tray->spec.menu.has_value(); }
  bool exports_menu() const { return has_menu() && !own_connection; }
  GVariant* property(const char* name) const;
  void method(const char* name, GVariant* parameters, GDBusMethodInvocation* invocation);

  GObjectPtr<DbusmenuMenuitem> build_item(const MenuItem& item);
  void apply(DbusmenuMenuitem* mi, const MenuItem& item);
  void forget_subtree(DbusmenuMenuitem* mi);
  void rebuild_children(DbusmenuMenuitem* mi, const MenuItem& submenu);
  void item_activated(DbusmenuMenuitem* mi);
  void chose(const MenuItem& item);

  void show_popup(int x, int y);

  void register_with_watcher(const char* owner);
  // On the bus (the item, its name, the watcher's registration) or off it; hosts drop an
  // item whose name goes.
  Result<void> publish();
  void withdraw();
  Result<void> emit(const char* signal, GVariant* parameters = nullptr);
  void export_menu();
};

namespace {

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  static_cast<SniTray::State*>(data)->method(method, parameters, invocation);
}

GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                          GError** error, gpointer data) {
  GVariant* value = static_cast<SniTray::State*>(data)->property(name);
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return value;
}

const GDBusInterfaceVTable kVTable = {on_method_call, on_get_property, nullptr, {}};

void on_item_activated(DbusmenuMenuitem* mi, guint /*timestamp*/, gpointer data) {
  static_cast<SniTray::State*>(data)->item_activated(mi);
}

void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
  static_cast<SniTray::State*>(data)->register_with_watcher(owner);
}

void on_registered(GObject* source, GAsyncResult* result, gpointer) {
  GErrorPtr error;
  auto reply =
      GVariantPtr::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  if (!reply && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
    g_warning("tray: StatusNotifierWatcher refused the item: %s", error.message());
}

}  // namespace

GVariant* SniTray::State::property(const char* name) const {
  const TraySpec& spec = tray->spec;
  std::string n = name;
  if (n == "Category") return g_variant_new_string("ApplicationStatus");
  if (n == "Id") return g_variant_new_string(g_get_prgname() ? g_get_prgname() : "talvo");
  if (n == "Title")
    return g_variant_new_string(spec.title.empty() ? spec.tooltip.c_str() : spec.title.c_str());
  if (n == "Status") return g_variant_new_string("Active");
  if (n == "WindowId") return g_variant_new_int32(0);
  if (n == "IconThemePath" || n == "IconName" || n == "OverlayIconName" || n == "AttentionIconName" ||
      n == "AttentionMovieName")
    return g_variant_new_string("");
  if (n == "IconPixmap") return pixmap_array(spec.icon);
  if (n == "OverlayIconPixmap" || n == "AttentionIconPixmap")
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
  if (n == "ToolTip")
    return g_variant_new("(s@a(iiay)ss)", "", pixmap_array(spec.icon), spec.tooltip.c_str(), "");
  if (n == "ItemIsMenu") return g_variant_new_boolean(spec.menu_on_left_click && has_menu());
  if (n == "Menu") return g_variant_new_object_path(exports_menu() ? kMenuPath : kNoMenuPath);
  return nullptr;
}

void SniTray::State::method(const char* name, GVariant* parameters, GDBusMethodInvocation* invocation) {
  std::string m = name;
  gint32 x = 0;
  gint32 y = 0;
  if (m != "Scroll") g_variant_get(parameters, "(ii)", &x, &y);
  // The host gets its answer before the shell acts on the click.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (m == "Activate") {
    if (on_event) on_event(TrayEvent{TrayEventKind::click, MouseButton::left, ButtonState::up});
  } else if (m == "SecondaryActivate") {
    if (on_event) on_event(TrayEvent{TrayEventKind::click, MouseButton::middle, ButtonState::up});
  } else if (m == "ContextMenu") {
    // Hosts that do not read the exported menu ask the item to show it itself.
    show_popup(x, y);
  }
}

void SniTray::State::apply(DbusmenuMenuitem* mi, const MenuItem& item) {
  if (item.kind == MenuKind::separator) {
    dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
    return;
  }
  dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_LABEL, mnemonic_label(item.text).c_str());
  dbusmenu_menuitem_property_set_bool(mi, DBUSMENU_MENUITEM_PROP_ENABLED, item.enabled);
  // The same parser judged the accelerators when the menu was installed.
  const auto accel = item.accelerator ? parse_accelerator(*item.accelerator) : std::nullopt;
  if (accel) {
    dbusmenu_menuitem_property_set_variant(mi, DBUSMENU_MENUITEM_PROP_SHORTCUT, shortcut_variant(*accel));
  } else {
    dbusmenu_menuitem_property_remove(mi, DBUSMENU_MENUITEM_PROP_SHORTCUT);
  }
  // dbusmenu carries an item's image as a PNG file's bytes (the menu's check let only
  // well-formed pixels in, so encoding fails for none).
  std::optional<std::vector<uint8_t>> png;
  if (item.icon)
    if (auto bytes = encode_png(*item.icon)) png = std::move(*bytes);
  if (png) {
    dbusmenu_menuitem_property_set_byte_array(mi, DBUSMENU_MENUITEM_PROP_ICON_DATA, png->data(), png->size());
  } else {
    dbusmenu_menuitem_property_remove(mi, DBUSMENU_MENUITEM_PROP_ICON_DATA);
  }
  if (item.kind == MenuKind::check) {
    dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE, DBUSMENU_MENUITEM_TOGGLE_CHECK);
    dbusmenu_menuitem_property_set_int(
        mi, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
        item.checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
  }
  if (item.kind == MenuKind::submenu)
    dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                   DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
}

GObjectPtr<DbusmenuMenuitem> SniTray::State::build_item(const MenuItem& item) {
  auto built = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
  DbusmenuMenuitem* mi = built.get();
  apply(mi, item);
  if (item.kind == MenuKind::submenu) {
    rebuild_children(mi, item);
  } else if (item.kind != MenuKind::separator) {
    items.emplace(mi, item);
    if (!item.id.empty()) by_id.emplace(item.id, mi);
    g_signal_connect(mi, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated), this);
  }
  return built;
}

void SniTray::State::forget_subtree(DbusmenuMenuitem* mi) {
  for (GList* c = dbusmenu_menuitem_get_children(mi); c; c = c->next)
    forget_subtree(DBUSMENU_MENUITEM(c->data));
  auto found = items.find(mi);
  if (found == items.end()) return;
  auto range = by_id.equal_range(found->second.id);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == mi) {
      by_id.erase(it);
      break;
    }
  }
  g_signal_handlers_disconnect_by_data(mi, this);
  items.erase(found);
}

void SniTray::State::rebuild_children(DbusmenuMenuitem* mi, const MenuItem& submenu) {
  std::vector<DbusmenuMenuitem*> old;
  for (GList* c = dbusmenu_menuitem_get_children(mi); c; c = c->next)
    old.push_back(DBUSMENU_MENUITEM(c->data));
  for (DbusmenuMenuitem* child : old) {
    forget_subtree(child);
    dbusmenu_menuitem_child_delete(mi, child);
  }
  for (const MenuItem& child : submenu.children) {
    if (auto built = build_item(child)) dbusmenu_menuitem_child_append(mi, built.get());
  }
}

void SniTray::State::item_activated(DbusmenuMenuitem* mi) {
  auto found = items.find(mi);
  if (found == items.end()) return;
  chose(found->second);
}

void SniTray::State::chose(const MenuItem& item) {
  // A host may send a click to an item it shows greyed out; a disabled item does nothing.
  // A check item's new mark comes back from the core (menu_item_changed).
  if (item.enabled && on_menu_item) on_menu_item(item);
}

void SniTray::State::show_popup(int x, int y) {
  if (!has_menu()) return;
  GdkWindow* root = gdk_get_default_root_window();
  if (!root) return;
  // Kept until the next popup: the chosen item is activated after the menu closes.
  popup.reset();
  popup = build_popup_menu(tray->spec.menu->items, [this](const MenuItem& item) { chose(item); });
  show_popup_menu(popup.get(), root, x, y);
}

void SniTray::State::register_with_watcher(const char* owner) {
  g_dbus_connection_call(connection.get(), owner, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         cancellable.get(), on_registered, nullptr);
}

void SniTray::State::withdraw() {
  if (watch_id) g_bus_unwatch_name(watch_id);
  watch_id = 0;
  if (cancellable) g_cancellable_cancel(cancellable.get());
  cancellable = {};
  if (!connection) return;
  if (object_id) g_dbus_connection_unregister_object(connection.get(), object_id);
  object_id = 0;
  if (owns_name) {
    g_dbus_connection_call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", bus_name.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }
  owns_name = false;
}

Result<void> SniTray::State::publish() {
  auto fail = [&](const std::string& what, const GErrorPtr& err) -> Result<void> {
    withdraw();
    return error(ErrorKind::io, "tray: " + what + (err ? std::string(": ") + err.message() : std::string()));
  };
  GErrorPtr err;
  object_id = g_dbus_connection_register_object(
      connection.get(), kItemPath, g_dbus_node_info_lookup_interface(introspection.get(), kItemInterface),
      &kVTable, this, nullptr, err.out());
  // Fails only when something else of ours took the path meanwhile.
  if (!object_id) return fail("cannot export the item", err);

  auto reply = GVariantPtr::adopt(g_dbus_connection_call_sync(
      connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", bus_name.c_str(), 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, err.out()));
  if (!reply) return fail("cannot own " + bus_name, err);
  guint32 answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  if (answer != 1 /* DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER */)
    return fail(bus_name + " is taken", GErrorPtr());
  owns_name = true;

  // Registers now when a watcher runs, and again whenever one (re)appears.
  cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  watch_id = g_bus_watch_name_on_connection(connection.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            on_watcher_appeared, nullptr, this, nullptr);
  return {};
}

// What the bus and the menu items still point at is let go of here; the references go
// with the members.
SniTray::State::~State() {
  withdraw();
  if (root) forget_subtree(root.get());
  if (g_shared_item == this) g_shared_item = nullptr;
  // Closing our own connection takes its names off the bus at once.
  if (own_connection && connection) g_dbus_connection_close(connection.get(), nullptr, nullptr, nullptr);
}

SniTray::SniTray(std::unique_ptr<State> state) : state_(std::move(state)) {}

SniTray::~SniTray() = default;

host::Result<std::unique_ptr<SniTray>> SniTray::create(
    const std::shared_ptr<host::TrayCore>& tray, std::function<void(const host::MenuItem&)> on_menu_item,
    std::function<void(const host::TrayEvent&)> on_event) {
  if (!tray) return host::error(host::ErrorKind::not_found, "tray: no tray given");
  auto state = std::make_unique<State>();
  state->tray = tray;
  state->on_menu_item = std::move(on_menu_item);
  state->on_event = std::move(on_event);
  auto fail = [&](const std::string& what, const GErrorPtr& err) -> host::Result<std::unique_ptr<SniTray>> {
    std::string message = "tray: " + what + (err ? std::string(": ") + err.message() : std::string());
    state.reset();
    return host::error(host::ErrorKind::io, message);
  };

  // Without a bus, or with one that does not answer, there is no notification area to
  // reach: the caller may go on without the icon (ErrorKind::unavailable).
  const bool shared = !g_shared_item;
  auto connection = shared ? shared_session_bus() : own_session_bus_connection();
  if (!connection) return host::error(host::ErrorKind::unavailable, "tray: " + connection.error().message);
  state->connection = std::move(connection.value());
  if (shared)
    g_shared_item = state.get();
  else
    state->own_connection = true;

  GErrorPtr err;

  state->introspection = GDBusNodeInfoPtr::adopt(g_dbus_node_info_new_for_xml(kIntrospection, err.out()));
  if (!state->introspection) return fail("bad interface description", err);
  if (state->exports_menu()) state->export_menu();

  state->bus_name =
      "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++g_items_made);
  if (tray->spec.visible) {
    if (auto published = state->publish(); !published) {
      state.reset();
      return published.error();
    }
  }
  return std::unique_ptr<SniTray>(new SniTray(std::move(state)));
}

void SniTray::menu_item_changed(const host::MenuItem& item) {
  // The tray's own copy is shown, since a bar's item with the same id may be of another kind.
  auto range = state_->by_id.equal_range(item.id);
  for (auto it = range.first; it != range.second; ++it) {
    MenuItem& shown = state_->items.at(it->second);
    if (shown.kind != item.kind) continue;
    shown.checked = item.checked;
    shown.text = item.text;
    state_->apply(it->second, shown);
  }
}

Result<void> SniTray::State::emit(const char* signal, GVariant* parameters) {
  GErrorPtr err;
  if (!g_dbus_connection_emit_signal(connection.get(), nullptr, kItemPath, kItemInterface, signal, parameters,
                                     err.out()))
    return error(ErrorKind::io, std::string("tray: cannot tell the host: ") + err.message());
  return {};
}

// The dbusmenu server, made once the tray first has a menu; its root is rebuilt in place
// afterwards, which sends hosts a new layout.
void SniTray::State::export_menu() {
  if (!server) {
    server = GObjectPtr<DbusmenuServer>::adopt(dbusmenu_server_new(kMenuPath));
    root = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
    dbusmenu_server_set_root(server.get(), root.get());
  }
  MenuItem top = MenuItem::submenu("", has_menu() ? tray->spec.menu->items : std::vector<MenuItem>{});
  rebuild_children(root.get(), top);
}

host::Result<void> SniTray::set_menu(const std::optional<host::Menu>& menu) {
  if (!state_->own_connection && (menu || state_->server)) state_->export_menu();
  // Where the menu is, and whether a left click opens it, may have changed with it.
  return left_click_changed();
}

host::Result<void> SniTray::left_click_changed() {
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&changed, "{sv}", "Menu", state_->property("Menu"));
  g_variant_builder_add(&changed, "{sv}", "ItemIsMenu", state_->property("ItemIsMenu"));
  GVariantBuilder none;
  g_variant_builder_init(&none, G_VARIANT_TYPE("as"));
  GErrorPtr err;
  if (!g_dbus_connection_emit_signal(state_->connection.get(), nullptr, kItemPath,
                                     "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                     g_variant_new("(sa{sv}as)", kItemInterface, &changed, &none), err.out()))
    return error(ErrorKind::io, std::string("tray: cannot tell the host: ") + err.message());
  return {};
}

host::Result<void> SniTray::tooltip_changed() {
  // The title is the tooltip's text too.
  HOST_TRY(state_->emit("NewTitle"));
  return state_->emit("NewToolTip");
}

host::Result<void> SniTray::title_changed() {
  return state_->object_id ? state_->emit("NewTitle") : host::Result<void>{};
}

host::Result<void> SniTray::set_visible(bool visible) {
  if (!visible) {
    state_->withdraw();
    return {};
  }
  return state_->object_id ? host::Result<void>{} : state_->publish();
}

host::Result<void> SniTray::icon_changed() {
  // The tooltip carries the image as well.
  HOST_TRY(state_->emit("NewIcon"));
  return state_->emit("NewToolTip");
}

}  // namespace host::gtk
