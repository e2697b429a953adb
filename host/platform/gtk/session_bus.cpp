#include "session_bus.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace host::gtk {
namespace {

// How long the program waits for the session bus before it goes on without it.
constexpr std::chrono::seconds kDeadline{5};

using Finish = GDBusConnection* (*)(GAsyncResult*, GError**);

// What the connection's callback fills in. Shared with the callback, which may come after
// the waiter gave up.
struct Pending {
  Finish finish = nullptr;
  GObjectPtr<GDBusConnection> connection;
  GErrorPtr error;
  bool done = false;
};

void on_connected(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Pending>> handle(static_cast<std::shared_ptr<Pending>*>(data));
  Pending& p = **handle;
  p.connection = GObjectPtr<GDBusConnection>::adopt(p.finish(result, p.error.out()));
  p.done = true;
}

gboolean on_deadline(gpointer data) {
  *static_cast<bool*>(data) = true;
  return G_SOURCE_REMOVE;
}

// Runs the context until the attempt ends or the time is up; tells whether it ended.
bool wait_on(GMainContext* context, const Pending& pending, std::chrono::milliseconds limit) {
  bool late = false;
  GSource* timer = g_timeout_source_new(guint(limit.count()));
  g_source_set_callback(timer, on_deadline, &late, nullptr);
  g_source_attach(timer, context);
  while (!pending.done && !late) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  return pending.done;
}

Error no_bus(const std::string& why) {
  return error(ErrorKind::unavailable, "no session bus: " + why);
}

// One attempt, waited for on a main context of its own: nothing else of the program runs
// meanwhile, and the attempt's callback comes back here only.
Result<GObjectPtr<GDBusConnection>> connect(bool shared) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  auto cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  auto pending = std::make_shared<Pending>();
  GErrorPtr err;
  bool started = true;
  if (shared) {
    pending->finish = &g_bus_get_finish;
    g_bus_get(G_BUS_TYPE_SESSION, cancellable.get(), on_connected, new std::shared_ptr<Pending>(pending));
  } else if (auto address =
                 GCharPtr::adopt(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, err.out()))) {
    pending->finish = &g_dbus_connection_new_for_address_finish;
    g_dbus_connection_new_for_address(address.get(),
                                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, cancellable.get(), on_connected,
                                      new std::shared_ptr<Pending>(pending));
  } else {
    started = false;
  }
  const bool in_time = !started || wait_on(context, *pending, kDeadline);
  if (!in_time) {
    g_cancellable_cancel(cancellable.get());
    // A cancelled attempt ends at once; waited for, so that none of it comes back later.
    wait_on(context, *pending, std::chrono::seconds(1));
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);

  if (!started) return no_bus(err.message());
  if (!in_time) {
    // A silent bus would hold every later synchronous caller as well: they are told there is
    // none. Unlike the renderer's variables this cannot be written before the program's
    // threads start (finding it silent takes GIO and the deadline), so it is written here,
    // before GTK and the engine start, while the program's own threads (the task pool, the
    // single-copy listener) read no variable; and only on a silent bus. The engine's
    // processes, started later, inherit it.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
    return no_bus("it did not answer within " + std::to_string(kDeadline.count()) + " s");
  }
  if (!pending->connection) return no_bus(pending->error.message());
  return std::move(pending->connection);
}

// The shared connection's outcome, once known; UI thread only. Kept for the process and
// never released, since GTK goes on using the connection to the end.
std::optional<Result<GObjectPtr<GDBusConnection>>>& shared_outcome() {
  static auto* outcome = new std::optional<Result<GObjectPtr<GDBusConnection>>>();
  return *outcome;
}

}  // namespace

Result<GObjectPtr<GDBusConnection>> shared_session_bus() {
  auto& outcome = shared_outcome();
  if (!outcome) outcome = connect(true);
  return *outcome;
}

Result<GObjectPtr<GDBusConnection>> own_session_bus_connection() {
  if (auto shared = shared_session_bus(); !shared) return shared.error();
  return connect(false);
}

}  // namespace host::gtk
